/*
 * Converts between Julian dates and dates in several calendars, each a subclass of TCalendar. A
 * setter (SetCalendarJD, SetTimeShift, SetDate, SetIntroduction, SetLongCount) checks its input
 * and throws ECalendarRangeError before storing anything. It then calls Update, which splits the
 * JD into an integer day index and a fraction. The subclass's FromDayIndex fills year, month and
 * day, and UpdateYearData derives the leap flag, month count and year length. The reverse path
 * goes through DayIndex(year, month, day) and DayStartJD. All day counting uses the integer floor
 * helpers, so negative years and indices stay exact.
 */
#include "time/Calendars.hpp"

#include <array>
#include <cmath>
#include <vector>

#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "time/JulianDate.hpp"

namespace mv {

namespace {

// Mathematical floor division and modulus (the result of Mod has the divisor's sign).
constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    // C++ division truncates toward zero, so one is subtracted when there is a remainder and the
    // signs differ. For example, FloorDiv(-7, 2): -7 / 2 is -3 with remainder -1, so the result is
    // -4.
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

constexpr std::int64_t Mod(std::int64_t a, std::int64_t b)
{
    // Mod(-7, 4) = -7 - 4 * (-2) = 1, so the result always lies in 0 .. b-1 for positive b.
    return a - b * FloorDiv(a, b);
}

// Adjusted remainder: the remainder, or the divisor when the remainder is 0.
constexpr std::int64_t AMod(std::int64_t a, std::int64_t b)
{
    // Gives 1 .. b instead of 0 .. b-1, so AMod(20, 20) = 20 and AMod(21, 20) = 1; this is what
    // the tzolkin name (1..20) and number (1..13) need.
    std::int64_t r = Mod(a, b);
    return r == 0 ? b : r;
}

// February is listed with 28 days; each MonthLength adds the leap day itself.
constexpr std::array<std::int32_t, 12> kJulianMonthDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

const std::array<const char*, 12> kEnglishMonths = {"January",   "February", "March",    "April",
                                                    "May",       "June",     "July",     "August",
                                                    "September", "October",  "November", "December"};

const std::array<const char*, 12> kIslamicMonths = {"Muharram",     "Safar",          "Rabi'al-Awwal", "Rabi'al-Ahir",
                                                    "Jumada l-Ula", "Jumada t-Ahira", "Rajab",         "Sha'ban",
                                                    "Ramadan",      "Shawwal",        "Dhu l-Qa'da",   "Dhu l-Hijja"};

const std::array<const char*, 13> kHebrewMonths = {"Nisan",  "Iyyar",  "Sivan",      "Tammuz", "Av",
                                                   "Elul",   "Tishri", "Marheshvan", "Kislev", "Tevet",
                                                   "Shevat", "Adar",   "Adar II"};

const std::array<const char*, 13> kEgyptianMonths = {"I",    "II", "III", "IV", "V",   "VI", "VII",
                                                     "VIII", "IX", "X",   "XI", "XII", "EP"};

const std::array<const char*, 13> kCopticMonths = {"Thoout", "Paope",     "Athor",     "Koiak",   "Tobe",
                                                   "Meshir", "Paremotep", "Paremoute", "Pashons", "Paone",
                                                   "Epep",   "Mesore",    "Epagomene"};

const std::array<const char*, 19> kHaabMonths = {"Pop",  "Uo",   "Zip",   "Zotz",  "Tzec", "Xul", "Yaxkin",
                                                 "Mol",  "Chen", "Yax",   "Zac",   "Ceh",  "Mac", "Kankin",
                                                 "Muan", "Pax",  "Kayab", "Cumku", "Uayeb"};

const std::array<const char*, 20> kTzolkinNames = {"Imix",  "Ik",    "Akbal", "Kan",    "Chicchan", "Cimi", "Manik",
                                                   "Lamat", "Muluk", "Oc",    "Chuen",  "Eb",       "Ben",  "Ix",
                                                   "Men",   "Cib",   "Caban", "Etznab", "Cauac",    "Ahau"};

// Pads to at least two digits and keeps the sign in front: -5 gives "-05", and 123 stays "123".
std::string TwoDigits(std::int64_t v)
{
    std::string s = std::to_string(v < 0 ? -v : v);
    if (s.size() < 2) s.insert(s.begin(), '0');
    return v < 0 ? "-" + s : s;
}

[[noreturn]] void InvalidMonth()
{
    throw ECalendarRangeError("Invalid month number.");
}

// Meeus 7.1: floor(365.25 y) and floor(30.6001 (m + 1)) in exact integer form.
constexpr std::int64_t YearDays(std::int64_t y)
{
    // floor(365.25 y) as floor(1461 y / 4), so no floating rounding enters the day count.
    return FloorDiv(1461 * y, 4);
}
constexpr std::int64_t MonthOffset(std::int64_t mPlus1)
{
    // MonthOffset(4) = floor(1224004 / 10000) = 122.
    return FloorDiv(306001 * mPlus1, 10000);
}

// Meeus 7, from the day number A (after the Gregorian correction) to a date.
void MeeusDate(std::int64_t a, std::int32_t& year, std::int32_t& month, std::int32_t& day)
{
    // Each step is Meeus' B, C, D, E scaled to integers. E of 14 or 15 means January or February,
    // which belong to the year after C's year, hence c - 4715. Worked example: A = 2451558 gives B
    // 2453082, C 6715, D 2452653, E 14, so day 429 - 428 = 1, month 1, year 2000.
    std::int64_t b = a + 1524;
    std::int64_t c = FloorDiv(100 * b - 12210, 36525);  // floor((B - 122.1) / 365.25)
    std::int64_t d = YearDays(c);
    std::int64_t e = FloorDiv((b - d) * 10000, 306001);  // floor((B - D) / 30.6001)
    day = static_cast<std::int32_t>(b - d - MonthOffset(e));
    month = static_cast<std::int32_t>(e < 14 ? e - 1 : e - 13);
    year = static_cast<std::int32_t>(month > 2 ? c - 4716 : c - 4715);
}

}  // namespace

// ---------------------------------------------------------------- TCalendar

TCalendar::TCalendar(std::string name, Extended epoch, Extended dayStart, std::int32_t minYear, std::int32_t maxYear)
    : name_(std::move(name)),
      maxJD_(mv::MaxJD),
      minJD_(mv::MinJD),
      epoch_(epoch),
      dayStart_(dayStart),
      minYear_(minYear),
      maxYear_(maxYear),
      epochIndex_(static_cast<std::int64_t>(std::llround(epoch + 0.5L - dayStart)))
{}

std::int64_t TCalendar::DayIndexOf(Extended jd, Extended& fraction) const
{
    // Adding 0.5 moves the JD's noon boundary to midnight, and subtracting dayStart_ moves it
    // further, so a dayStart_ of 0.75 starts each day at 18:00. The time shift is added in days.
    Extended x = jd + timeShift_ + 0.5L - dayStart_;
    auto n = static_cast<std::int64_t>(x);  // jd is finite and within the valid range
    // Turns the truncation into a floor for negative x: x = -2.3 truncates to -2, which is above
    // x, so n = -3 and the fraction is 0.7.
    if (static_cast<Extended>(n) > x) --n;
    fraction = x - static_cast<Extended>(n);
    return n;
}

// The order matters: FromDayIndex fills year_, and UpdateYearData reads it.
void TCalendar::Update()
{
    Extended f = 0;
    dayIndex_ = DayIndexOf(jd_, f);
    dayFraction_ = f;
    FromDayIndex(dayIndex_);
    UpdateYearData();
}

void TCalendar::UpdateYearData()
{
    leap_ = IsLeap(year_);
    monthsPerYear_ = MonthCount(year_);
    // The year length is the gap between consecutive new years. A calendar whose DayIndex cannot
    // be used, as the Mayan one, has its own UpdateYearData.
    daysInYear_ = static_cast<std::int32_t>(DayIndex(year_ + 1, 1, 1) - DayIndex(year_, 1, 1));
}

std::int32_t TCalendar::MonthCount(std::int32_t) const
{
    return 12;
}

std::int32_t TCalendar::MonthDays(std::int32_t m) const
{
    // The check is against the current year's month count, and the length is for year_, so this
    // answers only for the year now shown.
    if (m < 1 || m > monthsPerYear_) InvalidMonth();
    return MonthLength(year_, m);
}

std::int32_t TCalendar::CheckCalendarDate(std::int32_t year, std::int32_t month, std::int32_t day) const
{
    // The checks run in this order so that MonthLength never sees an out-of-range month, which
    // would throw its own InvalidMonth message instead of returning code 3.
    if (year < minYear_ || year > maxYear_) return 1;
    if (month < 1 || month > MonthCount(year)) return 2;
    if (day < 1 || day > MonthLength(year, month)) return 3;
    return 0;
}

void TCalendar::SetDate(std::int32_t year, std::int32_t month, Extended fraction, std::int32_t day)
{
    switch (CheckCalendarDate(year, month, day)) {
        case 1:
            throw ECalendarRangeError("Invalid year number");
        case 2:
            throw ECalendarRangeError("Invalid month number");
        case 3:
            throw ECalendarRangeError("Invalid day number");
        default:
            break;
    }
    // The fraction belongs to the day: outside [0, 1) it would name another day.
    if (!(fraction >= 0 && fraction < 1)) throw ECalendarRangeError("Invalid day number");
    // The time shift is subtracted here because DayIndexOf adds it back, so the stored JD lands on
    // the requested day and fraction.
    SetCalendarJD(DayStartJD(DayIndex(year, month, day)) + fraction - timeShift_);
}

bool TCalendar::InRange(Extended jd) const
{
    return jd >= minJD_ && jd <= maxJD_;
}

void TCalendar::SetCalendarJD(Extended jd)
{
    // The check comes before the assignment, so a rejected JD leaves jd_ and the derived fields
    // untouched.
    if (!InRange(jd))
        throw ECalendarRangeError(FormatMsg("%f is not within the valid range of %f..%f", {jd, minJD_, maxJD_}));
    jd_ = jd;
    Update();  // sets DayFraction from the calendar's day start
}

void TCalendar::SetTimeShift(Extended days)
{
    // The negated test also rejects NaN. After a change, Update re-derives the date from the
    // unchanged jd_, so the shown day can move by one.
    if (!(days >= -0.5L && days <= 0.5L))
        throw ECalendarRangeError(FormatMsg("%f is not within the valid range of %f..%f", {days, -0.5L, 0.5L}));
    timeShift_ = days;
    Update();
}

std::string TCalendar::FractionText(Extended fraction)
{
    std::string s = FloatToFixedPrec(fraction, 5, 3);
    // Drops the leading zero so the fraction can follow the day digits directly: "0.500" becomes
    // ".500".
    if (s.size() > 1 && s[0] == '0' && s[1] == '.') s.erase(0, 1);
    // A fraction just below 1 rounds to "1.000", which would read as a day digit
    // followed by ".000": keep it on the last thousandth of the day.
    if (s[0] != '.') s = ".999";
    return s;
}

std::string TCalendar::WithFraction(std::string text) const
{
    // Without showFraction_ the text stays the whole-day form.
    if (showFraction_) text += FractionText(dayFraction_);
    return text;
}

std::string TCalendar::NumericDateText() const
{
    // The year is not padded, so year -44 gives "-44-03-15".
    return std::to_string(year_) + "-" + TwoDigits(month_) + "-" + TwoDigits(day_);
}

std::string TCalendar::YearMonthNameDayText() const
{
    return std::to_string(year_) + " " + MonthName(month_) + " " + TwoDigits(day_);
}

std::string TCalendar::DateText() const
{
    return WithFraction(YearMonthNameDayText());
}

// ---------------------------------------------------------------- Julian

TJulianCal::TJulianCal() : TCalendar("Julian calendar", 1721423.5L, 0.0L, -2999, 3000)
{
    // Derives the date fields once at construction from the base's initial JD, so the calendar is
    // readable before any setter runs.
    Update();
}

std::int64_t TJulianCal::DayNumber(std::int32_t year, std::int32_t month, std::int32_t day)
{
    // January and February count as months 13 and 14 of the previous year, which puts the leap day
    // at the end of the counted year. For 2000-01-01: y 1999, m 13, so 2452653 + 428 + 1 - 1524 =
    // 2451558.
    std::int64_t y = month > 2 ? year : year - 1;
    std::int64_t m = month > 2 ? month : month + 12;
    return YearDays(y + 4716) + MonthOffset(m + 1) + day - 1524;
}

void TJulianCal::FromDayNumber(std::int64_t n, std::int32_t& year, std::int32_t& month, std::int32_t& day)
{
    // The Julian inverse passes the day number straight in as Meeus' A, with no Gregorian
    // correction.
    MeeusDate(n, year, month, day);
}

std::string TJulianCal::MonthName(std::int32_t m) const
{
    if (m < 1 || m > 12) InvalidMonth();
    return kEnglishMonths[m - 1];
}

bool TJulianCal::IsLeap(std::int32_t year) const
{
    // Mod keeps negative years right: year 0 and year -4 are leap, and year -1 (Mod 3) is not.
    return Mod(year, 4) == 0;
}

std::int32_t TJulianCal::MonthLength(std::int32_t year, std::int32_t month) const
{
    if (month < 1 || month > 12) InvalidMonth();
    return month == 2 && IsLeap(year) ? 29 : kJulianMonthDays[month - 1];
}

std::string TJulianCal::DateText() const
{
    return WithFraction(NumericDateText());
}

std::int64_t TJulianCal::DayIndex(std::int32_t year, std::int32_t month, std::int32_t day) const
{
    return DayNumber(year, month, day);
}

void TJulianCal::FromDayIndex(std::int64_t n)
{
    FromDayNumber(n, year_, month_, day_);
}

// ---------------------------------------------------------------- Gregorian

TGregorianCal::TGregorianCal() : TCalendar("Gregorian calendar", 1721425.5L, 0.0L, -2999, 3000)
{
    Update();
}

std::int64_t TGregorianCal::DayNumber(std::int32_t year, std::int32_t month, std::int32_t day)
{
    std::int64_t y = month > 2 ? year : year - 1;
    std::int64_t m = month > 2 ? month : month + 12;
    // a is the century; 2 - a + floor(a / 4) is the Gregorian correction. For 1999, a = 19, so the
    // correction is -13, and 2000-01-01 gives 2451545.
    std::int64_t a = FloorDiv(y, 100);
    return YearDays(y + 4716) + MonthOffset(m + 1) + day + 2 - a + FloorDiv(a, 4) - 1524;
}

void TGregorianCal::FromDayNumber(std::int64_t n, std::int32_t& year, std::int32_t& month, std::int32_t& day)
{
    // Worked example: Z = 2451545 gives alpha = floor(58432875 / 3652425) = 15, so A = 2451545 + 1
    // + 15 - 3 = 2451558, which MeeusDate turns into 2000-01-01.
    std::int64_t alpha = FloorDiv(100 * n - 186721625, 3652425);  // floor((Z - 1867216.25) / 36524.25)
    MeeusDate(n + 1 + alpha - FloorDiv(alpha, 4), year, month, day);
}

std::string TGregorianCal::MonthName(std::int32_t m) const
{
    if (m < 1 || m > 12) InvalidMonth();
    return kEnglishMonths[m - 1];
}

bool TGregorianCal::IsLeap(std::int32_t year) const
{
    // 1900 is not leap, and 2000 is leap.
    return Mod(year, 4) == 0 && (Mod(year, 100) != 0 || Mod(year, 400) == 0);
}

std::int32_t TGregorianCal::MonthLength(std::int32_t year, std::int32_t month) const
{
    if (month < 1 || month > 12) InvalidMonth();
    return month == 2 && IsLeap(year) ? 29 : kJulianMonthDays[month - 1];
}

std::string TGregorianCal::DateText() const
{
    return WithFraction(NumericDateText());
}

std::int64_t TGregorianCal::DayIndex(std::int32_t year, std::int32_t month, std::int32_t day) const
{
    return DayNumber(year, month, day);
}

void TGregorianCal::FromDayIndex(std::int64_t n)
{
    FromDayNumber(n, year_, month_, day_);
}

// ---------------------------------------------------------------- Julian/Gregorian

TJulianGregorianCal::TJulianGregorianCal() : TCalendar("Julian/Gregorian calendar", 1721423.5L, 0.0L, -2999, 3000)
{
    Update();
}

// Adding 0.5 turns the noon-based JD into a midnight-based day number. An introduction at
// 2299160.5 gives day 2299161, while one at 2299160.7 gives 2299162.
std::int64_t TJulianGregorianCal::FirstDayOf(Extended introduction)
{
    // The first day whose local midnight is not earlier than the introduction.
    return static_cast<std::int64_t>(std::ceil(introduction + 0.5L));
}

void TJulianGregorianCal::SetIntroduction(Extended jd)
{
    // The negated test also rejects NaN. Both checks come before any assignment, so a failure
    // keeps the old reform date.
    if (!(jd >= DefaultIntroduction))
        throw ECalendarRangeError("Introduction of Gregorian calendar must be after 1582-10-15.");
    if (jd > maxJD_)
        throw ECalendarRangeError(
            FormatMsg("%f is not within the valid range of %f..%f", {jd, DefaultIntroduction, maxJD_}));
    introduction_ = jd;
    firstGregorianDay_ = FirstDayOf(jd);
    // The same jd_ is split again, because the new reform day can switch it between the Julian and
    // the Gregorian reckoning.
    Update();
}

std::string TJulianGregorianCal::MonthName(std::int32_t m) const
{
    if (m < 1 || m > 12) InvalidMonth();
    return kEnglishMonths[m - 1];
}

bool TJulianGregorianCal::IsLeap(std::int32_t year) const
{
    // The rule follows whether March 1 of the year, reckoned in the Gregorian way, falls on or
    // after the first Gregorian day. With the reform at day 2299161, 1582 takes the Julian rule
    // and 1700 the Gregorian one, so 1700 is not leap.
    if (TGregorianCal::DayNumber(year, 3, 1) >= FirstGregorianDay())
        return Mod(year, 4) == 0 && (Mod(year, 100) != 0 || Mod(year, 400) == 0);
    return Mod(year, 4) == 0;
}

std::int32_t TJulianGregorianCal::MonthLength(std::int32_t year, std::int32_t month) const
{
    if (month < 1 || month > 12) InvalidMonth();
    return month == 2 && IsLeap(year) ? 29 : kJulianMonthDays[month - 1];
}

std::int32_t TJulianGregorianCal::CheckCalendarDate(std::int32_t year, std::int32_t month, std::int32_t day) const
{
    std::int32_t code = TCalendar::CheckCalendarDate(year, month, day);
    if (code != 0) return code;
    // Days dropped by the reform exist in neither reckoning.
    std::int64_t first = FirstGregorianDay();
    // With the first Gregorian day at 2299161, 1582-10-10 has Gregorian number 2299156 and Julian
    // number 2299166, so it is rejected. 1582-10-04 (Julian 2299160) stays valid.
    if (TGregorianCal::DayNumber(year, month, day) < first && TJulianCal::DayNumber(year, month, day) >= first)
        return 3;
    return 0;
}

std::int64_t TJulianGregorianCal::DayIndex(std::int32_t year, std::int32_t month, std::int32_t day) const
{
    // A date is read as Gregorian when that reading falls on or after the first Gregorian day, and
    // otherwise as Julian.
    std::int64_t g = TGregorianCal::DayNumber(year, month, day);
    if (g >= FirstGregorianDay()) return g;
    return TJulianCal::DayNumber(year, month, day);
}

std::int64_t TJulianGregorianCal::NewYearIndex(std::int32_t year) const
{
    return DayIndex(year, 1, 1);
}

void TJulianGregorianCal::FromDayIndex(std::int64_t n)
{
    // Remembers which reckoning produced the current fields.
    gregorian_ = n >= FirstGregorianDay();
    if (gregorian_)
        TGregorianCal::FromDayNumber(n, year_, month_, day_);
    else
        TJulianCal::FromDayNumber(n, year_, month_, day_);
}

void TJulianGregorianCal::UpdateYearData()
{
    leap_ = IsLeap(year_);
    monthsPerYear_ = 12;
    // Uses the reform-aware new years, so the reform year comes out shorter: 1582 with the reform
    // at day 2299161 has 365 - 10 = 355 days.
    daysInYear_ = static_cast<std::int32_t>(NewYearIndex(year_ + 1) - NewYearIndex(year_));
}

std::string TJulianGregorianCal::DateText() const
{
    constexpr std::int64_t kReformDay = 2299161;  // 1582 October 15
    std::string text = WithFraction(NumericDateText());
    // Marks days at or after 1582-10-15 that are still shown in the Julian reckoning because the
    // reform date has been set later.
    if (dayIndex_ >= kReformDay && dayIndex_ < FirstGregorianDay()) text = "* " + text;
    return text;
}

// ---------------------------------------------------------------- Islamic

TMoslemCal::TMoslemCal() : TCalendar("Islamic calendar", 1948439.25L, 0.75L, -3732, 2451)
{
    Update();
}

std::string TMoslemCal::MonthName(std::int32_t m) const
{
    if (m < 1 || m > 12) InvalidMonth();
    return kIslamicMonths[m - 1];
}

bool TMoslemCal::IsLeap(std::int32_t year) const
{
    // Eleven leap years in every thirty: year 1 gives 25 (common), and year 2 gives 36 mod 30 = 6
    // (leap).
    return Mod(11 * static_cast<std::int64_t>(year) + 14, 30) <= 10;
}

std::int32_t TMoslemCal::MonthLength(std::int32_t year, std::int32_t month) const
{
    if (month < 1 || month > 12) InvalidMonth();
    // Odd months have 30 days and even months 29. The last month gains a day in a leap year,
    // giving 354 or 355 days.
    if (month % 2 == 1) return 30;
    return month == 12 && IsLeap(year) ? 30 : 29;
}

std::int64_t TMoslemCal::DayIndex(std::int32_t year, std::int32_t month, std::int32_t day) const
{
    std::int64_t y = year, m = month;
    // Checked cases: 1/1/1 maps to EpochIndex() itself, month 2 starts 30 days later, year 2
    // starts 354 days later, and year 3 starts 709 days later because year 2 is leap.
    return EpochIndex() + day + 29 * m + FloorDiv(6 * m - 1, 11) + 354 * y + FloorDiv(11 * y + 3, 30) - 383 - 1;
}

void TMoslemCal::FromDayIndex(std::int64_t n)
{
    std::int64_t k = n - EpochIndex();
    // The year comes from the mean year length: k = 0 gives 10646 / 10631 = 1. The month is
    // estimated from the days since new year: offset 29 gives 649 / 325 = 1, and offset 30 gives
    // 660 / 325 = 2.
    year_ = static_cast<std::int32_t>(FloorDiv(30 * k + 10646, 10631));
    month_ = static_cast<std::int32_t>(FloorDiv((n - DayIndex(year_, 1, 1)) * 11 + 330, 325));
    day_ = static_cast<std::int32_t>(n - DayIndex(year_, month_, 1) + 1);
}

// ---------------------------------------------------------------- Hebrew

namespace {

// Days from the epoch to the molad-based new year of `year`, with the weekday
// postponement (no new year on Sunday, Wednesday or Friday). Exact in parts:
// one month = 29 d 12 h 793 p = 765433 parts, one day = 25920 parts, the molad
// of the epoch year lies 876 parts before the epoch's day start + 12 h.
std::int64_t HebrewElapsedDays(std::int64_t year)
{
    // 235 months in every 19 years; the elapsed months are converted to parts and then to whole
    // days.
    std::int64_t monthsElapsed = FloorDiv(235 * year - 234, 19);
    std::int64_t days = FloorDiv(monthsElapsed * 765433 - 876 + 12960, 25920);
    // The first postponement moves the new year by one day when the weekday test hits.
    if (Mod(3 * (days + 1), 7) < 3) ++days;
    return days;
}

}  // namespace

THebrewCal::THebrewCal() : TCalendar("Hebrew calendar", 347997.25L, 0.75L, 761, 6760)
{
    Update();
}

std::int64_t THebrewCal::NewYear(std::int32_t year) const
{
    std::int64_t ny0 = HebrewElapsedDays(year - 1);
    std::int64_t ny1 = HebrewElapsedDays(year);
    std::int64_t ny2 = HebrewElapsedDays(year + 1);
    std::int64_t delay = 0;
    // Two further postponements correct the gaps of 356 days after this year and 382 days before
    // it.
    if (ny2 - ny1 == 356)
        delay = 2;
    else if (ny1 - ny0 == 382)
        delay = 1;
    return ny1 + delay;
}

std::int32_t THebrewCal::YearLength(std::int32_t year) const
{
    return static_cast<std::int32_t>(NewYear(year + 1) - NewYear(year));
}

std::string THebrewCal::MonthName(std::int32_t m) const
{
    if (m < 1 || m > 13) InvalidMonth();
    return kHebrewMonths[m - 1];
}

bool THebrewCal::IsLeap(std::int32_t year) const
{
    // Seven leap years in every nineteen: year 3 gives 22 mod 19 = 3, which is below 7, so it is
    // leap.
    return Mod(7 * static_cast<std::int64_t>(year) + 1, 19) < 7;
}

std::int32_t THebrewCal::MonthCount(std::int32_t year) const
{
    return IsLeap(year) ? 13 : 12;
}

std::int32_t THebrewCal::MonthLength(std::int32_t year, std::int32_t month) const
{
    if (month < 1 || month > MonthCount(year)) InvalidMonth();
    return MonthLengthIn(month, YearLength(year));
}

// Months are numbered from Nisan (1), with Tishri at 7, Adar at 12 and Adar II at 13. Only Adar,
// Marheshvan and Kislev depend on the year length, and the last digit of that length tells
// deficient, regular or complete years apart.
std::int32_t THebrewCal::MonthLengthIn(std::int32_t month, std::int32_t yearLength)
{
    switch (month) {
        case 2:
        case 4:
        case 6:
        case 10:
        case 13:
            return 29;
        case 12:
            return yearLength > 380 ? 30 : 29;  // Adar I of a leap year has 30 days
        case 8:
            return yearLength % 10 == 5 ? 30 : 29;  // Marheshvan: 30 in a complete year (355, 385)
        case 9:
            return yearLength % 10 == 3 ? 29 : 30;  // Kislev: 29 in a deficient year (353, 383)
        default:
            return 30;
    }
}

std::int64_t THebrewCal::DayIndex(std::int32_t year, std::int32_t month, std::int32_t day) const
{
    std::int64_t newYear = NewYear(year);
    auto length = static_cast<std::int32_t>(NewYear(year + 1) - newYear);
    // Counting starts at the new year, which is day 1 of Tishri (7).
    std::int64_t n = EpochIndex() + newYear + day - 1;
    if (month >= 7) {
        for (std::int32_t m = 7; m < month; ++m) n += MonthLengthIn(m, length);
    } else {
        // Months 1 .. 6 come after the turn of the count, so the whole stretch from Tishri through
        // the last month is added first. Nisan 1 of a 354-day year lies 30 + 29 + 30 + 29 + 30 +
        // 29 = 177 days after the new year.
        std::int32_t last = MonthCount(year);
        for (std::int32_t m = 7; m <= last; ++m) n += MonthLengthIn(m, length);
        for (std::int32_t m = 1; m < month; ++m) n += MonthLengthIn(m, length);
    }
    return n;
}

void THebrewCal::FromDayIndex(std::int64_t n)
{
    std::int64_t e = EpochIndex();
    // The estimate from the mean year length, minus one, starts at or below the right year. The
    // loop steps past it, and the decrement then takes the last year whose new year is not after
    // n.
    auto year = static_cast<std::int32_t>(std::floor(static_cast<Extended>(n - e) / 365.2468222L) - 1);
    while (n >= e + NewYear(year)) ++year;
    --year;
    // Walk the months from Tishri: Tishri .. Adar (II), then Nisan .. Elul.
    std::int64_t first = e + NewYear(year);  // first day of the current month
    auto length = static_cast<std::int32_t>(NewYear(year + 1) - NewYear(year));
    std::int32_t last = MonthCount(year);
    std::int32_t month = 7;
    // Walks month lengths from Tishri, wrapping from the year's last month to Nisan, until n falls
    // inside a month.
    for (;;) {
        std::int32_t days = MonthLengthIn(month, length);
        if (n < first + days) break;
        first += days;
        month = month == last ? 1 : month + 1;
    }
    year_ = year;
    month_ = month;
    day_ = static_cast<std::int32_t>(n - first + 1);
}

void THebrewCal::UpdateYearData()
{
    leap_ = IsLeap(year_);
    monthsPerYear_ = MonthCount(year_);
    daysInYear_ = YearLength(year_);
    // Maps the six possible year lengths 353, 354, 355, 383, 384 and 385 to yearType_ 0 .. 5.
    switch (daysInYear_) {
        case 354:
            yearType_ = 1;
            break;
        case 355:
            yearType_ = 2;
            break;
        case 383:
            yearType_ = 3;
            break;
        case 384:
            yearType_ = 4;
            break;
        case 385:
            yearType_ = 5;
            break;
        default:
            yearType_ = 0;
            break;  // 353
    }
}

// ---------------------------------------------------------------- Egyptian

TEgyptianCal::TEgyptianCal() : TCalendar("Egyptian calendar", 1448638.0L, 0.5L, -2254, 3749)
{
    // The year always has 365 days: twelve months of 30 days and a 13th month ("EP") of 5 days.
    Update();
}

std::string TEgyptianCal::MonthName(std::int32_t m) const
{
    if (m < 1 || m > 13) InvalidMonth();
    return kEgyptianMonths[m - 1];
}

bool TEgyptianCal::IsLeap(std::int32_t) const
{
    return false;
}

std::int32_t TEgyptianCal::MonthCount(std::int32_t) const
{
    return 13;
}

std::int32_t TEgyptianCal::MonthLength(std::int32_t, std::int32_t month) const
{
    if (month < 1 || month > 13) InvalidMonth();
    return month == 13 ? 5 : 30;
}

std::int64_t TEgyptianCal::DayIndex(std::int32_t year, std::int32_t month, std::int32_t day) const
{
    return EpochIndex() + 365 * (static_cast<std::int64_t>(year) - 1) + 30 * (month - 1) + day - 1;
}

void TEgyptianCal::FromDayIndex(std::int64_t n)
{
    std::int64_t k = n - EpochIndex();
    // For k = 400: y = 2 and m = floor(35 / 30) + 1 = 2, so day = 400 - 730 - 60 + 396 = 6.
    std::int64_t y = FloorDiv(k, 365) + 1;
    std::int64_t m = FloorDiv(k - 365 * (y - 1), 30) + 1;
    year_ = static_cast<std::int32_t>(y);
    month_ = static_cast<std::int32_t>(m);
    day_ = static_cast<std::int32_t>(k - 365 * y - 30 * m + 396);
}

// ---------------------------------------------------------------- Coptic

TCopticCal::TCopticCal() : TCalendar("Coptic calendar", 1825030.0L, 0.5L, -3283, 2715)
{
    Update();
}

std::string TCopticCal::MonthName(std::int32_t m) const
{
    if (m < 1 || m > 13) InvalidMonth();
    return kCopticMonths[m - 1];
}

bool TCopticCal::IsLeap(std::int32_t year) const
{
    // Every fourth year is leap (year mod 4 = 3), and the leap day goes into the 13th month.
    return Mod(year, 4) == 3;
}

std::int32_t TCopticCal::MonthCount(std::int32_t) const
{
    return 13;
}

std::int32_t TCopticCal::MonthLength(std::int32_t year, std::int32_t month) const
{
    if (month < 1 || month > 13) InvalidMonth();
    if (month < 13) return 30;
    return IsLeap(year) ? 6 : 5;
}

std::int64_t TCopticCal::DayIndex(std::int32_t year, std::int32_t month, std::int32_t day) const
{
    std::int64_t y = year;
    // FloorDiv(y, 4) counts the leap days before year y. Year 4 starts 1096 = 365 + 365 + 366 days
    // after year 1, because year 3 is leap.
    return EpochIndex() - 1 + FloorDiv(y, 4) + 365 * (y - 1) + 30 * (month - 1) + day;
}

void TCopticCal::FromDayIndex(std::int64_t n)
{
    std::int64_t k = n - EpochIndex();
    // k = 1095 (the last day of leap year 3) gives 5843 / 1461 = 3, and k = 1096 gives 5847 / 1461
    // = 4.
    year_ = static_cast<std::int32_t>(FloorDiv(4 * k + 1463, 1461));
    month_ = static_cast<std::int32_t>(FloorDiv(n - DayIndex(year_, 1, 1), 30) + 1);
    day_ = static_cast<std::int32_t>(n - DayIndex(year_, month_, 1) + 1);
}

// ---------------------------------------------------------------- Mayan

namespace {
// 348 days into the haab puts day 0 of the count at month 348 / 20 + 1 = 18 (Cumku), day 8.
constexpr std::int64_t kHaabOffset = 348;      // the long-count epoch is 8 Cumku
// At k = 0, t = Mod(-100, 260) = 160, so the name is AMod(160, 20) = 20 (Ahau) and the number
// AMod(160, 13) = 4.
constexpr std::int64_t kTzolkinOffset = -100;  // ... and 4 Ahau
}  // namespace

TMayanCal::TMayanCal() : TCalendar("Mayan calendar", 584282.5L, 0.0L, 0, 19)
{
    Update();
}

std::string TMayanCal::MonthName(std::int32_t m) const
{
    if (m < 1 || m > 19) throw ECalendarRangeError("Invalid (haab) month number.");
    return kHaabMonths[m - 1];
}

std::string TMayanCal::TzolkinName(std::int32_t n) const
{
    if (n < 1 || n > 20) throw ECalendarRangeError("Invalid (tzolkin) month number.");
    return kTzolkinNames[n - 1];
}

std::int32_t TMayanCal::MonthDays(std::int32_t m) const
{
    if (m < 1 || m > 19) throw ECalendarRangeError("Invalid (haab) month number.");
    return MonthLength(0, m);
}

bool TMayanCal::IsLeap(std::int32_t) const
{
    return false;
}

std::int32_t TMayanCal::MonthCount(std::int32_t) const
{
    return 19;
}

std::int32_t TMayanCal::MonthLength(std::int32_t, std::int32_t month) const
{
    if (month < 1 || month > 19) throw ECalendarRangeError("Invalid (haab) month number.");
    // 18 months of 20 days and a 19th of 5 days make the 365-day haab.
    return month == 19 ? 5 : 20;
}

std::int32_t TMayanCal::CheckCalendarDate(std::int32_t, std::int32_t month, std::int32_t day) const
{
    if (month < 1 || month > 19) return 2;
    // Haab days run from 0 to length - 1, unlike the other calendars' 1-based days.
    if (day < 0 || day >= MonthLength(0, month)) return 3;
    return 0;
}

void TMayanCal::SetDate(std::int32_t, std::int32_t, Extended, std::int32_t)
{
    // A Mayan date is set only through SetLongCount, so this override always throws.
    throw ECalendarRangeError("Invalid date. A Mayan date is set by its long count.");
}

std::int64_t TMayanCal::DayIndex(std::int32_t, std::int32_t, std::int32_t) const
{
    throw ECalendarRangeError("Invalid date. A Mayan date is set by its long count.");
}

void TMayanCal::FromDayIndex(std::int64_t n)
{
    std::int64_t k = n - EpochIndex();
    // Only the baktun is floored; rest is then non-negative, so plain / and % suffice for the
    // smaller units (7200, 360 and 20 days).
    std::int64_t baktun = FloorDiv(k, 144000);
    std::int64_t rest = k - 144000 * baktun;
    baktun_ = static_cast<std::int32_t>(baktun);
    katun_ = static_cast<std::int32_t>(rest / 7200);
    rest %= 7200;
    tun_ = static_cast<std::int32_t>(rest / 360);
    rest %= 360;
    uinal_ = static_cast<std::int32_t>(rest / 20);
    kin_ = static_cast<std::int32_t>(rest % 20);

    std::int64_t h = Mod(k + kHaabOffset, 365);
    haabMonth_ = static_cast<std::int32_t>(h / 20 + 1);
    haabDay_ = static_cast<std::int32_t>(h % 20);

    std::int64_t t = Mod(k + kTzolkinOffset, 260);
    tzolkinName_ = static_cast<std::int32_t>(AMod(t, 20));
    tzolkinNumber_ = static_cast<std::int32_t>(AMod(t, 13));

    // Fills the generic fields with the baktun and the haab month and day, so shared code sees
    // values in range.
    year_ = baktun_;
    month_ = haabMonth_;
    day_ = haabDay_;
}

void TMayanCal::UpdateYearData()
{
    leap_ = false;
    monthsPerYear_ = 19;
    daysInYear_ = 365;
}

void TMayanCal::SetLongCount(std::int32_t baktun, std::int32_t katun, std::int32_t tun, std::int32_t uinal,
                             std::int32_t kin)
{
    // Passes the current dayFraction_, so the time of day survives the date change.
    SetLongCount(baktun, katun, tun, uinal, kin, dayFraction_);
}

void TMayanCal::SetLongCount(std::int32_t baktun, std::int32_t katun, std::int32_t tun, std::int32_t uinal,
                             std::int32_t kin, Extended fraction)
{
    if (baktun < 0 || baktun > 19)
        throw ECalendarRangeError("Invalid date. Baktun number must range between 0 and 19.");
    if (katun < 0 || katun > 19) throw ECalendarRangeError("Invalid date. Katun number must range between 0 and 19.");
    if (tun < 0 || tun > 19) throw ECalendarRangeError("Invalid date. Tun number must range between 0 and 19.");
    if (uinal < 0 || uinal > 17) throw ECalendarRangeError("Invalid date. Unial number must range between 0 and 17.");
    if (kin < 0 || kin > 19) throw ECalendarRangeError("Invalid date. Kin number must range between 0 and 19.");
    if (!(fraction >= 0 && fraction < 1)) throw ECalendarRangeError("Invalid day number");
    // 13.0.0.0.0 lies 13 * 144000 = 1872000 days after EpochIndex().
    std::int64_t n = EpochIndex() + 144000LL * baktun + 7200LL * katun + 360LL * tun + 20LL * uinal + kin;
    // The same day-start, fraction and time-shift path as TCalendar::SetDate, so the day index
    // round-trips.
    SetCalendarJD(DayStartJD(n) + fraction - timeShift_);
}

void ParseLongCount(std::string_view text, std::int32_t& baktun, std::int32_t& katun, std::int32_t& tun,
                    std::int32_t& uinal, std::int32_t& kin)
{
    // Splits at every dot, keeping empty parts, so "13..0.0.0" still has five parts and the empty
    // one reaches StrToInt.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (parts.size() != 5)
        throw EConvertError(FormatMsg("'%s' is not a valid long count (five numbers joined by \".\")", {text}));
    baktun = StrToInt(parts[0]);
    katun = StrToInt(parts[1]);
    tun = StrToInt(parts[2]);
    uinal = StrToInt(parts[3]);
    kin = StrToInt(parts[4]);
}

void TMayanCal::SetLongCountText(std::string_view text)
{
    std::int32_t b = 0, ka = 0, t = 0, u = 0, ki = 0;
    ParseLongCount(text, b, ka, t, u, ki);
    SetLongCount(b, ka, t, u, ki);
}

std::string TMayanCal::LongCountText() const
{
    // Each unit is padded to two digits, as in "13.00.00.00.00".
    return TwoDigits(baktun_) + "." + TwoDigits(katun_) + "." + TwoDigits(tun_) + "." + TwoDigits(uinal_) + "." +
           TwoDigits(kin_);
}

std::string TMayanCal::HaabText() const
{
    return std::to_string(haabDay_) + " " + MonthName(haabMonth_);
}

std::string TMayanCal::TzolkinText() const
{
    return std::to_string(tzolkinNumber_) + " " + TzolkinName(tzolkinName_);
}

std::string TMayanCal::DateText() const
{
    std::string text = LongCountText() + " " + HaabText() + " " + TzolkinText();
    // Here the fraction follows a space, because the text ends in a tzolkin name rather than a day
    // number.
    if (showFraction_) text += " " + FractionText(dayFraction_);
    return text;
}

}  // namespace mv
