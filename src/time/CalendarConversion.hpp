// Calendar conversion: one instant shown in all eight calendars at once, and a
// date typed in any one of them. This is the logic behind the calendar
// conversion dialog ("Calendars"); the dialog only lays out the rows.
//
// The service owns one calendar of each kind, all at the same JD, time shift
// (seconds; every calendar gets shift / 86400 days) and reform date. Every
// failed setter leaves the JD, the time shift and the reform date as they were.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Constants.hpp"
#include "common/Extended.hpp"
#include "time/Calendars.hpp"

namespace mv {

// The rows of the conversion, in the dialog's order.
enum class TCalendarKind {
    JulianGregorian = 0,
    Gregorian = 1,
    Julian = 2,
    Islamic = 3,
    Hebrew = 4,
    Egyptian = 5,
    Coptic = 6,
    Mayan = 7,
};
inline constexpr int CalendarKindCount = 8;

// One row as the dialog shows it.
struct TCalendarRow {
    TCalendarKind Kind = TCalendarKind::Gregorian;
    std::string Caption;     // "Julian/Gregorian calendar (1582-10-15)", "Islamic calendar", ...
    std::string YearSuffix;  // "AH" for the Islamic row, else empty
    std::int32_t Year = 0;
    std::int32_t Month = 0;  // haab month for the Mayan row
    std::int32_t Day = 0;    // haab day for the Mayan row
    Extended DayFraction = 0;
    std::int32_t MonthsPerYear = 12;
    std::string YearText;   // "2000"
    std::string MonthText;  // the month's name ("January", "Tishri", "EP")
    std::string DayText;    // day with fraction, "1.500"
    std::string DateText;   // the calendar's date text
    std::string Mark;       // "·" leap year; Hebrew "-", "±", "+" (deficient, regular, complete)
    bool Leap = false;
    bool Red = false;  // the mark is drawn in red (Hebrew leap year)
    // Mayan row only.
    std::string LongCount;  // "13.00.00.00.00"
    std::string Haab;       // "3 Kankin"
    std::string Tzolkin;    // "4 Ahau"
};

class TCalendarConversion {
public:
    static constexpr Extended StartJD = kJD2000Jan1;

    TCalendarConversion();

    Extended JD() const { return jd_; }
    // Raises the calendar's range message.
    void SetJD(Extended jd);
    // Seconds, -43200 .. 43200.
    Extended TimeShift() const { return timeShiftSeconds_; }
    void SetTimeShift(Extended seconds);
    // JD of the introduction of the Gregorian calendar for the Julian/Gregorian row.
    Extended Introduction() const;
    void SetIntroduction(Extended jd);

    TCalendarRow Row(TCalendarKind kind) const;
    std::vector<TCalendarRow> Rows() const;
    const TCalendar& Calendar(TCalendarKind kind) const { return *calendars_[static_cast<int>(kind)]; }
    // The calendar's name as used in messages ("Hebrew calendar").
    std::string CalendarName(TCalendarKind kind) const { return Calendar(kind).Name(); }

    // Sets the date from numeric fields; raises the calendar's own messages
    // ("Invalid day number", the range message, ...). Not for the Mayan row.
    void SetDate(TCalendarKind kind, std::int32_t year, std::int32_t month, Extended fraction, std::int32_t day);
    // Sets the date from the fields as typed in a row: the year text, the month
    // number and the day text with an optional fraction ("15" or "15.25").
    // A faulty year raises "Invalid calendar date (year number in <name>).", any
    // other fault "Invalid calendar date (day number in <name>).". Not for the Mayan row.
    void EnterDate(TCalendarKind kind, std::string_view yearText, std::int32_t month, std::string_view dayText);
    // Sets the Mayan long count from its text ("13.0.0.0.0"), keeping the time of
    // day unless a fraction is given. Raises the long count's own messages.
    void SetLongCount(std::string_view text, std::optional<Extended> fraction = std::nullopt);
    // Moves to the next (+1) or previous (-1) month of the same year, wrapping from
    // the last month to the first and back; the day is clamped to the new month.
    void StepMonth(TCalendarKind kind, int delta);

private:
    TCalendar& Cal(TCalendarKind kind) { return *calendars_[static_cast<int>(kind)]; }
    TJulianGregorianCal& JulianGregorian();
    void Apply(Extended jd);

    std::array<std::unique_ptr<TCalendar>, CalendarKindCount> calendars_;
    Extended jd_ = StartJD;
    Extended timeShiftSeconds_ = 0;
};

// The dialog's caption of a row, the Julian/Gregorian one with the reform date.
std::string CalendarCaption(TCalendarKind kind, Extended introduction);

}  // namespace mv
