// TDate: one instant with its local date fields, as the result grid, the
// rise/set calculator and the event calculator show it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/Constants.hpp"
#include "common/Extended.hpp"
#include "time/JulianDate.hpp"

namespace mv {

class TValueReader;

class TDate {
public:
    TDate();

    // Raises EMiravelError "Julian date out of range (%f)." outside MinJD..MaxJD (NaN too).
    void SetJD(Extended jd);
    // Raises EMiravelError "Time shift out of range (%d)." outside -43200..43200.
    void SetTimeShift(std::int32_t seconds);
    void SetShowSeconds(bool show);  // fires OnChange even without a change

    Extended JD() const { return jd_; }
    Extended DecimalYear() const { return decimalYear_; }
    std::int32_t Day() const { return day_; }
    std::int32_t Month() const { return month_; }
    std::int32_t Year() const { return year_; }  // astronomical numbering (0 = 1 BC)
    std::int32_t Hour() const { return hour_; }
    std::int32_t Minute() const { return minute_; }
    std::int32_t Second() const { return second_; }
    std::int32_t TimeShift() const { return timeShift_; }
    bool ShowSeconds() const { return showSeconds_; }

    std::string DateTimeStr() const;
    std::string DateStr() const;
    std::string TimeStr() const;
    Extended ET() const;  // UTToET(JD)
    Extended UT() const;  // ETToUT(JD)

    // Values only the stream record fills; kept, never used for output.
    std::uint8_t Layout() const { return layout_; }
    const std::string& DSTRules() const { return dstRules_; }
    const std::string& Marker() const { return marker_; }
    bool ShowMarker() const { return showMarker_; }
    const std::string& Spare() const { return spare_; }

    // Reads the record of the older document formats: TimeShift (no range
    // check), DST rules, layout, ShowSeconds, show-marker flag, marker, spare,
    // JD (through SetJD).
    void ReadData(TValueReader& stream);

    std::function<void(TDate&)> OnChange;

private:
    void Recompute();
    TDateTimeRec Record() const;

    Extended jd_ = kJD2000Jan1;
    Extended decimalYear_ = 2000.0L;
    std::int32_t day_ = 1, month_ = 1, year_ = 2000, hour_ = 0, minute_ = 0, second_ = 0;
    std::int32_t timeShift_ = 0;
    bool showSeconds_ = true;
    std::uint8_t layout_ = 0;
    std::string dstRules_;
    std::string marker_ = " *";
    bool showMarker_ = false;
    std::string spare_;
};

}  // namespace mv
