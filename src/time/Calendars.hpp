// Eight calendars: Julian/Gregorian with a movable reform date, proleptic
// Gregorian, Julian, Islamic (arithmetic), Hebrew (arithmetic), Egyptian
// (era Nabonassar), Coptic and the Mayan long count with haab and tzolkin.
//
// A calendar holds one instant (JD, days) and the local date of that instant in
// its own reckoning. The local time is JD + TimeShift (days). Each calendar's
// day begins at midnight, at noon (Egyptian, Coptic) or at 18h on the evening
// before the civil day (Islamic, Hebrew); DayFraction is the part of the day
// elapsed since that start.
//
// Internally every day is identified by an integer day index
//     N = floor(JD + TimeShift + 0.5 - s),  s = 0, 0.5 or 0.75 for the day start,
// so that all calendar arithmetic is exact integer arithmetic; for calendars
// whose day starts at midnight N is the chronological Julian day number.
//
// Sources: Meeus, Astronomical Algorithms (2nd ed.), ch. 7 (Julian and Gregorian);
// Reingold & Dershowitz, Calendrical Calculations (Islamic, Hebrew, Egyptian,
// Coptic and Mayan arithmetic). Conversions are exact over the whole valid
// range 3000 BC January 1 .. AD 3000 January 1.
//
// Errors: every range fault raises ECalendarRangeError with the user-visible
// message; a failed setter leaves the calendar as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/Constants.hpp"
#include "common/Extended.hpp"

namespace mv {

// Abstract calendar: the instant, the local date fields and the operations
// every calendar offers.
class TCalendar {
public:
    virtual ~TCalendar() = default;

    // The date text of the current instant (calls DateText).
    std::string GetText() const { return DateText(); }
    // Recompute the date fields from JD and TimeShift.
    virtual void Update();
    // Name of month m (1 .. the calendar's month count); "Invalid month number." otherwise.
    virtual std::string MonthName(std::int32_t m) const = 0;
    // Days in month m of the current year; "Invalid month number." outside the current year.
    virtual std::int32_t MonthDays(std::int32_t m) const;
    // Leap year rule of the calendar for `year` (the calendar's own year numbering).
    virtual bool IsLeap(std::int32_t year) const = 0;
    // Date text of the current date, with the day fraction when ShowFraction is set.
    virtual std::string DateText() const;
    // Sets the local date (year, month, day) at `fraction` of the day (0 <= fraction < 1)
    // after the calendar's day start. Raises the message of CheckCalendarDate or of
    // SetCalendarJD.
    virtual void SetDate(std::int32_t year, std::int32_t month, Extended fraction, std::int32_t day);
    // 0 valid, 1 year out of range, 2 month out of range, 3 day not in the month.
    virtual std::int32_t CheckCalendarDate(std::int32_t year, std::int32_t month, std::int32_t day) const;

    // True when MinJD <= jd <= MaxJD (false for NaN).
    bool InRange(Extended jd) const;
    // Sets the instant; outside the range raises
    // "%f is not within the valid range of %f..%f".
    void SetCalendarJD(Extended jd);
    // Local time offset in days (-0.5 .. 0.5); recomputes the date.
    void SetTimeShift(Extended days);
    void SetShowFraction(bool show) { showFraction_ = show; }

    Extended JD() const { return jd_; }
    bool Leap() const { return leap_; }
    std::int32_t DaysInYear() const { return daysInYear_; }
    std::int32_t Year() const { return year_; }
    std::int32_t Month() const { return month_; }
    std::int32_t Day() const { return day_; }
    const std::string& Name() const { return name_; }
    Extended MaxJD() const { return maxJD_; }
    Extended MinJD() const { return minJD_; }
    std::int32_t MonthsPerYear() const { return monthsPerYear_; }
    Extended Epoch() const { return epoch_; }
    Extended DayFraction() const { return dayFraction_; }
    Extended TimeShift() const { return timeShift_; }
    bool ShowFraction() const { return showFraction_; }

    // First and last valid year of the calendar.
    std::int32_t MinYear() const { return minYear_; }
    std::int32_t MaxYear() const { return maxYear_; }
    // Number of months of `year` and the length of month m of `year`
    // (m within 1 .. MonthCount(year)).
    virtual std::int32_t MonthCount(std::int32_t year) const;
    virtual std::int32_t MonthLength(std::int32_t year, std::int32_t month) const = 0;

    // The day fraction as written in date texts: fixed point, 5 significant digits,
    // 3 decimals, without the leading "0" (".500").
    static std::string FractionText(Extended fraction);

protected:
    // name, epoch JD and the day start s (0 midnight, 0.5 noon, 0.75 18h).
    TCalendar(std::string name, Extended epoch, Extended dayStart, std::int32_t minYear, std::int32_t maxYear);

    // Day index of the first day of (year, month, day); the date must be valid.
    virtual std::int64_t DayIndex(std::int32_t year, std::int32_t month, std::int32_t day) const = 0;
    // Sets year_, month_, day_ (and any extra fields) from a day index.
    virtual void FromDayIndex(std::int64_t n) = 0;
    // Sets leap_, daysInYear_ and monthsPerYear_ for year_.
    virtual void UpdateYearData();

    // The index of the day that contains the local instant jd + timeShift.
    std::int64_t DayIndexOf(Extended jd, Extended& fraction) const;
    // JD of the start of the day with index n, before the time shift is applied.
    Extended DayStartJD(std::int64_t n) const { return static_cast<Extended>(n) - 0.5L + dayStart_; }
    // Day index of the calendar's epoch.
    std::int64_t EpochIndex() const { return epochIndex_; }

    std::string YearMonthNameDayText() const;  // "1429 Muharram 01"
    std::string NumericDateText() const;       // "2008-01-10"
    std::string WithFraction(std::string text) const;

    std::int64_t dayIndex_ = 0;  // day index of the current date
    Extended jd_ = kJD2000Jan1;
    bool leap_ = false;
    std::int32_t daysInYear_ = 366;
    std::int32_t month_ = 1;
    std::int32_t year_ = 2000;
    std::int32_t day_ = 1;
    std::string name_;
    Extended maxJD_;
    Extended minJD_;
    std::int32_t monthsPerYear_ = 12;
    Extended epoch_;
    Extended dayFraction_ = 0;
    Extended timeShift_ = 0;
    bool showFraction_ = true;
    Extended dayStart_;
    std::int32_t minYear_;
    std::int32_t maxYear_;
    std::int64_t epochIndex_;
};

// Julian calendar (astronomical year numbering; leap every fourth year).
class TJulianCal : public TCalendar {
public:
    TJulianCal();
    std::string MonthName(std::int32_t m) const override;
    bool IsLeap(std::int32_t year) const override;
    std::int32_t MonthLength(std::int32_t year, std::int32_t month) const override;

    // Meeus 7: chronological Julian day number of a Julian calendar date, and back.
    static std::int64_t DayNumber(std::int32_t year, std::int32_t month, std::int32_t day);
    static void FromDayNumber(std::int64_t n, std::int32_t& year, std::int32_t& month, std::int32_t& day);

    std::string DateText() const override;

protected:
    std::int64_t DayIndex(std::int32_t year, std::int32_t month, std::int32_t day) const override;
    void FromDayIndex(std::int64_t n) override;
};

// Proleptic Gregorian calendar.
class TGregorianCal : public TCalendar {
public:
    TGregorianCal();
    std::string MonthName(std::int32_t m) const override;
    bool IsLeap(std::int32_t year) const override;
    std::int32_t MonthLength(std::int32_t year, std::int32_t month) const override;

    // Meeus 7 with the Gregorian correction always applied.
    static std::int64_t DayNumber(std::int32_t year, std::int32_t month, std::int32_t day);
    static void FromDayNumber(std::int64_t n, std::int32_t& year, std::int32_t& month, std::int32_t& day);
    std::string DateText() const override;

protected:
    std::int64_t DayIndex(std::int32_t year, std::int32_t month, std::int32_t day) const override;
    void FromDayIndex(std::int64_t n) override;
};

// Julian calendar before the introduction of the Gregorian calendar, Gregorian
// from the introduction on (default 1582 October 15).
class TJulianGregorianCal : public TCalendar {
public:
    static constexpr Extended DefaultIntroduction = 2299160.5L;

    TJulianGregorianCal();
    std::string MonthName(std::int32_t m) const override;
    // Gregorian rule when March 1 of the year is a Gregorian date, else the Julian rule.
    bool IsLeap(std::int32_t year) const override;
    std::int32_t MonthLength(std::int32_t year, std::int32_t month) const override;
    // "* " in front of dates from 1582 October 15 up to the day before the introduction.
    std::string DateText() const override;
    // Day numbers skipped by the reform are invalid days (3).
    std::int32_t CheckCalendarDate(std::int32_t year, std::int32_t month, std::int32_t day) const override;

    // JD of the first Gregorian day (local midnight); below 2299160.5 raises
    // "Introduction of Gregorian calendar must be after 1582-10-15.".
    void SetIntroduction(Extended jd);
    Extended Introduction() const { return introduction_; }
    // The current date is Gregorian.
    bool IsGregorian() const { return gregorian_; }

protected:
    std::int64_t DayIndex(std::int32_t year, std::int32_t month, std::int32_t day) const override;
    void FromDayIndex(std::int64_t n) override;
    void UpdateYearData() override;

private:
    // Day index of the introduction day.
    std::int64_t FirstGregorianDay() const { return firstGregorianDay_; }
    static std::int64_t FirstDayOf(Extended introduction);
    std::int64_t NewYearIndex(std::int32_t year) const;

    Extended introduction_ = DefaultIntroduction;
    std::int64_t firstGregorianDay_ = FirstDayOf(DefaultIntroduction);
    bool gregorian_ = true;
};

// Islamic arithmetic calendar (30-year cycle with 11 leap years; epoch 622 July 15, 18h).
class TMoslemCal : public TCalendar {
public:
    TMoslemCal();
    std::string MonthName(std::int32_t m) const override;
    bool IsLeap(std::int32_t year) const override;
    std::int32_t MonthLength(std::int32_t year, std::int32_t month) const override;

protected:
    std::int64_t DayIndex(std::int32_t year, std::int32_t month, std::int32_t day) const override;
    void FromDayIndex(std::int64_t n) override;
};

// Hebrew arithmetic calendar: molad of Tishri with the four postponement rules.
// Months are numbered from Nisan (1) to Adar (12) and Adar II (13); the year
// begins with Tishri (7).
class THebrewCal : public TCalendar {
public:
    THebrewCal();
    std::string MonthName(std::int32_t m) const override;
    bool IsLeap(std::int32_t year) const override;
    std::int32_t MonthCount(std::int32_t year) const override;
    std::int32_t MonthLength(std::int32_t year, std::int32_t month) const override;

    // 0 for a year of 353 days, 1..5 for 354, 355, 383, 384, 385 days.
    std::int32_t YearType() const { return yearType_; }
    // Length of `year` in days.
    std::int32_t YearLength(std::int32_t year) const;

protected:
    std::int64_t DayIndex(std::int32_t year, std::int32_t month, std::int32_t day) const override;
    void FromDayIndex(std::int64_t n) override;
    void UpdateYearData() override;

private:
    // Days from the epoch to 1 Tishri of `year`.
    std::int64_t NewYear(std::int32_t year) const;
    // Length of month m in a year of `yearLength` days.
    static std::int32_t MonthLengthIn(std::int32_t month, std::int32_t yearLength);
    std::int32_t yearType_ = 0;
};

// Egyptian calendar: 12 months of 30 days and 5 epagomenal days, no leap years.
class TEgyptianCal : public TCalendar {
public:
    TEgyptianCal();
    std::string MonthName(std::int32_t m) const override;
    bool IsLeap(std::int32_t year) const override;
    std::int32_t MonthCount(std::int32_t year) const override;
    std::int32_t MonthLength(std::int32_t year, std::int32_t month) const override;

protected:
    std::int64_t DayIndex(std::int32_t year, std::int32_t month, std::int32_t day) const override;
    void FromDayIndex(std::int64_t n) override;
};

// Coptic calendar: as the Egyptian, with a sixth epagomenal day when year mod 4 = 3.
class TCopticCal : public TCalendar {
public:
    TCopticCal();
    std::string MonthName(std::int32_t m) const override;
    bool IsLeap(std::int32_t year) const override;
    std::int32_t MonthCount(std::int32_t year) const override;
    std::int32_t MonthLength(std::int32_t year, std::int32_t month) const override;

protected:
    std::int64_t DayIndex(std::int32_t year, std::int32_t month, std::int32_t day) const override;
    void FromDayIndex(std::int64_t n) override;
};

// Mayan long count (epoch 3114 BC September 6 = 13.0.0.0.0 = 4 Ahau 8 Cumku),
// haab (18 months of 20 days and Uayeb of 5, days 0..19) and tzolkin (13 numbers
// x 20 names). Month() and Day() hold the haab month and day, Year() the baktun.
class TMayanCal : public TCalendar {
public:
    TMayanCal();
    // Haab month names; "Invalid (haab) month number." outside 1..19.
    std::string MonthName(std::int32_t m) const override;
    // Tzolkin day names; "Invalid (tzolkin) month number." outside 1..20.
    std::string TzolkinName(std::int32_t n) const;
    std::int32_t MonthDays(std::int32_t m) const override;
    bool IsLeap(std::int32_t year) const override;
    std::int32_t MonthLength(std::int32_t year, std::int32_t month) const override;
    std::int32_t MonthCount(std::int32_t year) const override;
    // Long count, haab and tzolkin texts, then the day fraction.
    std::string DateText() const override;
    // A Mayan date is set through its long count: raises ECalendarRangeError.
    void SetDate(std::int32_t year, std::int32_t month, Extended fraction, std::int32_t day) override;
    // Haab month 1..19 (2) and day 0..19, 0..4 in Uayeb (3); the year is not checked.
    std::int32_t CheckCalendarDate(std::int32_t year, std::int32_t month, std::int32_t day) const override;

    // Sets the long count at the current day fraction. Baktun, katun, tun, kin 0..19,
    // uinal 0..17; each raises its own message.
    void SetLongCount(std::int32_t baktun, std::int32_t katun, std::int32_t tun, std::int32_t uinal, std::int32_t kin);
    void SetLongCount(std::int32_t baktun, std::int32_t katun, std::int32_t tun, std::int32_t uinal, std::int32_t kin,
                      Extended fraction);
    // Parses "baktun.katun.tun.uinal.kin" (five whole numbers, blanks allowed around
    // each) and sets it. A text of another shape raises EConvertError; a part that is
    // not a number raises the number conversion's error.
    void SetLongCountText(std::string_view text);

    std::string LongCountText() const;  // "13.00.00.00.00"
    std::string HaabText() const;       // "3 Kankin"
    std::string TzolkinText() const;    // "4 Ahau"

    std::int32_t Kin() const { return kin_; }
    std::int32_t Uinal() const { return uinal_; }
    std::int32_t Tun() const { return tun_; }
    std::int32_t Katun() const { return katun_; }
    std::int32_t Baktun() const { return baktun_; }
    std::int32_t HaabMonth() const { return haabMonth_; }
    std::int32_t HaabDay() const { return haabDay_; }
    std::int32_t TzolkinNameIndex() const { return tzolkinName_; }
    std::int32_t TzolkinNumber() const { return tzolkinNumber_; }

protected:
    std::int64_t DayIndex(std::int32_t year, std::int32_t month, std::int32_t day) const override;
    void FromDayIndex(std::int64_t n) override;
    void UpdateYearData() override;

private:
    std::int32_t kin_ = 0, uinal_ = 0, tun_ = 0, katun_ = 0, baktun_ = 0;
    std::int32_t haabMonth_ = 1, haabDay_ = 0;
    std::int32_t tzolkinName_ = 1, tzolkinNumber_ = 1;
};

// Parses a long-count text into its five parts (see TMayanCal::SetLongCountText).
void ParseLongCount(std::string_view text, std::int32_t& baktun, std::int32_t& katun, std::int32_t& tun,
                    std::int32_t& uinal, std::int32_t& kin);

}  // namespace mv
