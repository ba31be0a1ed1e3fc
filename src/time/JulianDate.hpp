// Julian dates, the civil calendar (Julian until 1582 October 4, Gregorian from
// 1582 October 15), historical year numbering and the system clock.
//
// Conversions follow Meeus, Astronomical Algorithms, ch. 7, in 80-bit arithmetic.
#pragma once

#include <cstdint>
#include <ctime>

#include "common/Extended.hpp"

namespace mv {

// Valid range of every instant: 3000 BC January 1, 0h .. AD 3000 January 1, 0h.
inline constexpr Extended MinJD = 625673.5L;
inline constexpr Extended MaxJD = 2816787.5L;
// 1582 October 15, 0h: first day of the Gregorian calendar.
inline constexpr Extended GregorianStartJD = 2299160.5L;

// Broken-down local date and time. Year uses historical numbering (-1 = 1 BC,
// no year 0). The record's JD is its local time minus TimeShift seconds.
struct TDateTimeRec {
    std::int32_t Day = 1;
    std::int32_t Month = 1;
    std::int32_t Year = 2000;
    std::int32_t Hour = 0;
    std::int32_t Minute = 0;
    std::int32_t Second = 0;
    std::int32_t TimeShift = 0;

    bool operator==(const TDateTimeRec&) const = default;
};

// Round to the nearest integer, halves to even.
Extended RoundHalfEven(Extended x);

// A non-negative day count split into whole days and the time of day, the
// seconds rounded to the whole second (halves to even) with carries into
// minutes, hours and days.
struct TDaySplit {
    Extended Days = 0;
    std::int32_t Hour = 0;
    std::int32_t Minute = 0;
    std::int32_t Second = 0;
};
TDaySplit SplitDays(Extended days);

// JD of a record; no validity check.
Extended JulianDay(const TDateTimeRec& rec);
// Record of a JD in local time jd + timeShift, rounded to the whole second.
TDateTimeRec JDToDateTime(Extended jd, std::int32_t timeShift);
// Astronomical year (0 = 1 BC) with fraction.
Extended DecimalYearFromJD(Extended jd);
Extended JDFromDecimalYear(Extended year);

bool IsLeapYear(std::int32_t year);                               // historical year
std::int32_t DaysInMonth(std::int32_t month, std::int32_t year);  // 0 for a bad month

// 0 valid, 2 month out of range, 3 day does not exist, 4 day in the 1582 gap.
std::int32_t CheckDate(const TDateTimeRec& rec);

// Shifts rec by n seconds and checks the valid range; out of range, rec is
// clamped to the nearest bound and EDateUnderflow / EDateOverflow is raised.
void AddSeconds(TDateTimeRec& rec, Extended seconds);

// System clock. The current instant (UT JD) and the JD of the current local
// midnight in time shift s; Tomorrow = Today + 1.
Extended Now(std::int32_t timeShift);
Extended Today(std::int32_t timeShift);
Extended Tomorrow(std::int32_t timeShift);
// The same for a given clock reading (seconds since 1970-01-01 UT).
Extended NowAt(std::time_t utc, std::int32_t timeShift);
Extended TodayAt(std::time_t utc, std::int32_t timeShift);

// Offset of local time from UT in seconds as the operating system reported it
// at start-up (first use), daylight saving included.
std::int32_t SystemTimeShift();
// The operating system's offset at the given instant.
std::int32_t SystemOffsetAt(std::time_t utc);

}  // namespace mv
