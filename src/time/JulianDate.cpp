/*
 * Converts between calendar date-time records and Julian dates, and between Julian dates and
 * decimal years. Dates up to 4 October 1582 use the Julian calendar and dates from 15 October 1582
 * the Gregorian. JulianDay and JDToDateTime are inverses up to whole seconds, which SplitDays
 * rounds with carries into the day; TimeShift, in seconds, offsets a record's clock fields from
 * the Julian date. Years are historical, with no year 0, and become astronomical where the
 * arithmetic needs it. Date arithmetic and the system-clock readers clamp to MinJD .. MaxJD and
 * throw when a date leaves that range.
 */
#include "time/JulianDate.hpp"

#include <cmath>
#include <limits>

#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "time/IntegerParts.hpp"

namespace mv {

namespace {

// The integer parts without x87 rounding-mode switches (IntegerParts.hpp).
inline Extended TruncL(Extended x)
{
    return TruncExact(x);
}
inline Extended FloorL(Extended x)
{
    return FloorExact(x);
}
inline long long ToInt64(Extended integral)
{
    return IntegralToInt64(integral);
}

}  // namespace

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 floors to -3 and then gives
// -2. From 2^53 up, parity comes from fmod because the integer path passes through double.
Extended RoundHalfEven(Extended x)
{
    Extended r = FloorL(x);
    Extended diff = x - r;
    if (diff > 0.5L) return r + 1;
    if (diff < 0.5L) return r;
    if (std::fabs(r) < 0x1p53L) return ToInt64(r) % 2 == 0 ? r : r + 1;
    return std::fmod(r, 2.0L) == 0 ? r : r + 1;
}

// Splits into whole days and a time of day rounded to the nearest second. A fraction worth
// 23:59:59.6 rounds to 60 s and carries through minute and hour into the next whole day.
TDaySplit SplitDays(Extended d)
{
    TDaySplit out;
    Extended Z = TruncL(d);
    Extended F = d - Z;
    Extended h24 = 24.0L * F;
    long long hour = ToInt64(TruncL(h24));
    Extended rm = 60.0L * (h24 - static_cast<Extended>(hour));
    long long minute = ToInt64(TruncL(rm));
    long long second = ToInt64(RoundHalfEven(60.0L * (rm - static_cast<Extended>(minute))));
    if (second >= 60) {
        second = 0;
        ++minute;
    }
    if (minute >= 60) {
        minute = 0;
        ++hour;
    }
    if (hour >= 24) {
        hour = 0;
        Z = Z + 1;
    }
    out.Days = Z;
    out.Hour = static_cast<std::int32_t>(hour);
    out.Minute = static_cast<std::int32_t>(minute);
    out.Second = static_cast<std::int32_t>(second);
    return out;
}

Extended JulianDay(const TDateTimeRec& rec)
{
    long long y = rec.Year;
    if (y < 0) y = y + 1;  // historical to astronomical
    // Months are counted from March of astronomical year -4800, so each leap day falls at the end
    // of its counting year and g stays non-negative from that year on.
    long long g = (y + 4800) * 12 + rec.Month - 3;
    // Integer division in C++ truncates toward zero, as Int does.
    long long n = (2 * (g - 12 * (g / 12)) + 365 * g + 7) / 12 + rec.Day + g / 48 - 32083;
    // Julian-calendar day numbers above 2299170 are dates from 15 October 1582 as written, and
    // they get the Gregorian correction.
    if (n > 2299170) n = n + g / 4800 - g / 1200 + 38;
    Extended time = (static_cast<Extended>(rec.Hour) + static_cast<Extended>(rec.Minute) / 60.0L +
                     static_cast<Extended>(rec.Second) / 3600.0L) /
                    24.0L;
    // A JD day starts at noon, hence the -0.5. Subtracting TimeShift seconds turns clock fields
    // shifted by that much back to the same instant.
    return static_cast<Extended>(n) + time - 0.5L - static_cast<Extended>(rec.TimeShift) / 86400.0L;
}

TDateTimeRec JDToDateTime(Extended jd, std::int32_t s)
{
    TDateTimeRec r;
    Extended d = jd + 0.5L + static_cast<Extended>(s) / 86400.0L;
    if (!std::isfinite(d) || std::fabs(d) > 1e9L) {
        // No calendar date: an all-zero record (never an undefined conversion).
        r.Day = r.Month = r.Year = 0;
        r.TimeShift = s;
        return r;
    }
    TDaySplit split = SplitDays(d);
    Extended Z = split.Days;
    Extended A;
    // From day number 2299161 (15 October 1582) the Gregorian century rule is undone before the
    // Julian-calendar steps.
    if (Z >= 2299161.0L) {
        Extended alpha = TruncL((Z - 1867216.25L) / 36524.25L);
        A = Z + 1 + alpha - TruncL(alpha / 4.0L);
    } else {
        A = Z;
    }
    Extended B = A + 1524;
    Extended C = TruncL((B - 122.1L) / 365.25L);
    Extended D = TruncL(365.25L * C);
    Extended E = TruncL((B - D) / 30.6001L);
    long long day = ToInt64(B - D - TruncL(30.6001L * E));
    long long month = E < 14 ? ToInt64(E) - 1 : ToInt64(E) - 13;
    long long year = month > 2 ? ToInt64(C) - 4716 : ToInt64(C) - 4715;
    // Astronomical year 0 becomes historical -1, and so on down.
    if (year <= 0) year = year - 1;
    r.Day = static_cast<std::int32_t>(day);
    r.Month = static_cast<std::int32_t>(month);
    r.Year = static_cast<std::int32_t>(year);
    r.Hour = split.Hour;
    r.Minute = split.Minute;
    r.Second = split.Second;
    r.TimeShift = s;
    return r;
}

namespace {

Extended NewYearJD(std::int32_t historicalYear)
{
    TDateTimeRec r;
    r.Year = historicalYear;
    r.Month = 1;
    r.Day = 1;
    return JulianDay(r);
}

}  // namespace

Extended DecimalYearFromJD(Extended jd)
{
    if (!std::isfinite(jd) || std::fabs(jd) > 1e9L) return std::numeric_limits<Extended>::quiet_NaN();
    TDateTimeRec r = JDToDateTime(jd, 0);
    Extended J0 = NewYearJD(r.Year);
    // The year after historical -1 is 1 since there is no year 0. base maps historical -1 to 0, so
    // the result is an astronomical decimal year; jd = J0 gives the year exactly.
    std::int32_t next = r.Year == -1 ? 1 : r.Year + 1;
    Extended J1 = NewYearJD(next);
    Extended base = r.Year >= 0 ? static_cast<Extended>(r.Year) : static_cast<Extended>(r.Year + 1);
    return base + (jd - J0) / (J1 - J0);
}

Extended JDFromDecimalYear(Extended x)
{
    if (!std::isfinite(x) || std::fabs(x) > 1e6L) return std::numeric_limits<Extended>::quiet_NaN();
    Extended a = TruncL(x);
    long long year, step;
    // For a <= 0 the astronomical year a is historical a - 1, and J1 is the new year of the year
    // before it (step -1).
    if (a <= 0) {
        year = static_cast<long long>(a) - 1;
        step = -1;
    } else {
        year = static_cast<long long>(a);
        step = 1;
    }
    Extended J0 = NewYearJD(static_cast<std::int32_t>(year));
    Extended J1 = NewYearJD(static_cast<std::int32_t>(year + step));
    Extended frac = x - a;
    return J0 + frac * std::fabs(J1 - J0);
}

bool IsLeapYear(std::int32_t y)
{
    // The Gregorian rule applies after 1582 and the Julian rule before. Historical -1, -5 and so
    // on are leap because they are astronomical 0, -4 and so on.
    if (y > 1582) return y % 4 == 0 && !(y % 100 == 0 && y % 400 != 0);
    if (y >= 1) return y % 4 == 0;
    if (y <= -1) return (static_cast<long long>(y) + 1) % 4 == 0;
    return false;  // there is no year 0
}

std::int32_t DaysInMonth(std::int32_t m, std::int32_t y)
{
    switch (m) {
        case 1:
        case 3:
        case 5:
        case 7:
        case 8:
        case 12:
            return 31;
        case 10:
            // October 1582 lost ten days, leaving 21.
            return y == 1582 ? 21 : 31;
        case 4:
        case 6:
        case 9:
        case 11:
            return 30;
        case 2:
            return IsLeapYear(y) ? 29 : 28;
        default:
            return 0;
    }
}

std::int32_t CheckDate(const TDateTimeRec& rec)
{
    std::int32_t code = 0;
    if (rec.Month < 1 || rec.Month > 12) return 2;  // no month, no day to check
    // Taking 31 as the October 1582 limit makes days 5 to 14 give code 4 rather than code 3. Day 0
    // passes the check.
    std::int32_t last = (rec.Month == 10 && rec.Year == 1582) ? 31 : DaysInMonth(rec.Month, rec.Year);
    if (rec.Day < 0 || rec.Day > last) code = 3;
    if (rec.Year == 1582 && rec.Month == 10 && rec.Day >= 5 && rec.Day <= 14) code = 4;
    return code;
}

namespace {

void RangeCheck(TDateTimeRec& rec)
{
    // The record is clamped to the nearer range end before throwing, so a caller that catches
    // still holds a valid date. A NaN jd fails the first test and counts as underflow.
    Extended jd = JulianDay(rec);
    if (!(jd >= MinJD)) {
        rec = JDToDateTime(MinJD, rec.TimeShift);
        throw EDateUnderflow(FormatMsg("date %g underflows range (%g .. %g)", {jd, MinJD, MaxJD}));
    }
    if (jd > MaxJD) {
        rec = JDToDateTime(MaxJD, rec.TimeShift);
        throw EDateOverflow(FormatMsg("date %g overflows range (%g .. %g)", {jd, MinJD, MaxJD}));
    }
}

}  // namespace

void AddSeconds(TDateTimeRec& rec, Extended n)
{
    Extended target = JulianDay(rec) + n / 86400.0L;
    // Far outside the range (NaN included) there is no record to round: clamp at once.
    if (!(target >= MinJD - 1)) {
        rec = JDToDateTime(MinJD, rec.TimeShift);
        throw EDateUnderflow(FormatMsg("date %g underflows range (%g .. %g)", {target, MinJD, MaxJD}));
    }
    if (target > MaxJD + 1) {
        rec = JDToDateTime(MaxJD, rec.TimeShift);
        throw EDateOverflow(FormatMsg("date %g overflows range (%g .. %g)", {target, MinJD, MaxJD}));
    }
    rec = JDToDateTime(target, rec.TimeShift);
    RangeCheck(rec);
}

std::int32_t SystemOffsetAt(std::time_t utc)
{
    std::tm local{};
    if (!localtime_r(&utc, &local)) return 0;
    // tm_gmtoff is in seconds east of UTC; a failed conversion gives 0.
    return static_cast<std::int32_t>(local.tm_gmtoff);
}

std::int32_t SystemTimeShift()
{
    // The offset is taken once, at the first call, and later changes of the offset are not
    // followed.
    static const std::int32_t shift = SystemOffsetAt(std::time(nullptr));
    return shift;
}

namespace {

TDateTimeRec ShiftedClockRecord(std::time_t utc, std::int32_t s)
{
    std::tm t{};
    gmtime_r(&utc, &t);
    TDateTimeRec rec;
    rec.Year = t.tm_year + 1900;
    // A tm_year giving 0 or below becomes a historical year, with no year 0.
    if (rec.Year <= 0) rec.Year -= 1;
    rec.Month = t.tm_mon + 1;
    rec.Day = t.tm_mday;
    rec.Hour = t.tm_hour;
    rec.Minute = t.tm_min;
    // A leap second of 60 is held at 59 so that the record stays a valid time.
    rec.Second = t.tm_sec > 59 ? 59 : t.tm_sec;
    rec.TimeShift = 0;
    // The record is checked as UT with TimeShift 0 and then shifted by s. AddSeconds moves the
    // clock fields forward by s while JulianDay subtracts TimeShift, so the record's Julian date
    // is still the UT instant.
    RangeCheck(rec);
    rec.TimeShift = s;
    AddSeconds(rec, static_cast<Extended>(s));
    return rec;
}

}  // namespace

Extended NowAt(std::time_t utc, std::int32_t s)
{
    return JulianDay(ShiftedClockRecord(utc, s));
}

Extended TodayAt(std::time_t utc, std::int32_t s)
{
    // Midnight of the shifted date, returned as a UT Julian date because TimeShift stays s.
    TDateTimeRec rec = ShiftedClockRecord(utc, s);
    rec.Hour = 0;
    rec.Minute = 0;
    rec.Second = 0;
    return JulianDay(rec);
}

Extended Now(std::int32_t s)
{
    return NowAt(std::time(nullptr), s);
}
Extended Today(std::int32_t s)
{
    return TodayAt(std::time(nullptr), s);
}
Extended Tomorrow(std::int32_t s)
{
    return Today(s) + 1;
}

}  // namespace mv
