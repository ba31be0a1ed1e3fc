/*
 * Checks the Julian-day conversions in both directions against a table of published dates, over
 * every day from MinJD to MaxJD, across the 1582 calendar reform and with time shifts. Records are
 * built by Rec and compared whole with EXPECT_EQ, so every field, the shift included, must match.
 * Further tests cover rounding of seconds, decimal years and their inverse, leap-year and
 * date-check rules, AddSeconds clamping to the range ends with distinct overflow and underflow
 * errors, and clock readings, most of them at a fixed time_t so the results repeat.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "common/Errors.hpp"
#include "time/JulianDate.hpp"

using namespace mv;

namespace {

// Time defaults to midnight and the shift to 0, so a date-only call describes 00:00:00 UT.
TDateTimeRec Rec(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0, int shift = 0)
{
    TDateTimeRec r;
    r.Year = y;
    r.Month = m;
    r.Day = d;
    r.Hour = hh;
    r.Minute = mm;
    r.Second = ss;
    r.TimeShift = shift;
    return r;
}

// Meeus, Astronomical Algorithms (2nd ed.), ch. 7, the examples and the table of
// p. 62, plus the range ends. Years are historical (Meeus's astronomical year -123
// is 124 BC). Times are whole seconds of the fractional days.
struct JDCase {
    // Civil date and time with historical years (-1 is 1 BC), followed by the expected Julian day.
    int y, m, d, hh, mm, ss;
    long double jd;
};
// The table holds both sides of the reform (October 4 and 15, 1582 are consecutive days), a BC
// February 29, years 1 BC and AD 1 meeting with no year 0, and the MinJD and MaxJD ends.
const JDCase kPublished[] = {
    {2000, 1, 1, 12, 0, 0, 2451545.0L},    {1999, 1, 1, 0, 0, 0, 2451179.5L},
    {1987, 1, 27, 0, 0, 0, 2446822.5L},    {1987, 6, 19, 12, 0, 0, 2446966.0L},
    {1988, 1, 27, 0, 0, 0, 2447187.5L},    {1988, 6, 19, 12, 0, 0, 2447332.0L},
    {1900, 1, 1, 0, 0, 0, 2415020.5L},     {1600, 1, 1, 0, 0, 0, 2305447.5L},
    {1600, 12, 31, 0, 0, 0, 2305812.5L},   {1957, 10, 4, 19, 26, 24, 2436116.31L},
    {333, 1, 27, 12, 0, 0, 1842713.0L},    {837, 4, 10, 7, 12, 0, 2026871.8L},
    {-124, 12, 31, 0, 0, 0, 1676496.5L},   {-123, 1, 1, 0, 0, 0, 1676497.5L},
    {-1001, 7, 12, 12, 0, 0, 1356001.0L},  {-1001, 2, 29, 0, 0, 0, 1355866.5L},
    {-1002, 8, 17, 21, 36, 0, 1355671.4L}, {-585, 5, 28, 15, 7, 12, 1507900.13L},
    {1582, 10, 15, 0, 0, 0, 2299160.5L},   {1582, 10, 4, 0, 0, 0, 2299159.5L},
    {1, 1, 1, 0, 0, 0, 1721423.5L},        {-1, 1, 1, 0, 0, 0, 1721057.5L},
    {-1, 12, 31, 0, 0, 0, 1721422.5L},     {-3000, 1, 1, 0, 0, 0, 625673.5L},
    {3000, 1, 1, 0, 0, 0, 2816787.5L},     {1858, 11, 17, 0, 0, 0, 2400000.5L},  // MJD 0
};

}  // namespace

TEST(JulianDate, PublishedJulianDaysBothWays)
{
    // worst is the largest difference in seconds, only printed; the assertion is the half-second
    // tolerance below.
    long double worst = 0;
    for (const auto& c : kPublished) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
        long double jd = JulianDay(Rec(c.y, c.m, c.d, c.hh, c.mm, c.ss));
        worst = std::max(worst, std::fabs(jd - c.jd) * 86400);
        // Half a second allows for decimal table values such as 2436116.31 not being exact in
        // binary while still catching a wrong second.
        EXPECT_NEAR(static_cast<double>(jd), static_cast<double>(c.jd), 0.5 / 86400);
        // The inverse starts from the table value and must give back the exact record, so it
        // rounds to the nearest second.
        TDateTimeRec back = JDToDateTime(c.jd, 0);
        EXPECT_EQ(back, Rec(c.y, c.m, c.d, c.hh, c.mm, c.ss));
    }
    std::printf("largest JD difference against Meeus ch. 7: %.3Lg s\n", worst);
}

TEST(JulianDate, EveryDayOfTheRangeRoundTripsAndFollowsTheCalendar)
{
    // MinJD is expected to be -3000-01-01 00:00.
    TDateTimeRec prev = JDToDateTime(MinJD, 0);
    EXPECT_EQ(prev, Rec(-3000, 1, 1));
    // Whole-day steps keep jd on exact .5 values, so the walk covers over two million days without
    // drift.
    for (long double jd = MinJD + 1; jd <= MaxJD; jd += 1) {
        TDateTimeRec r = JDToDateTime(jd, 0);
        // ASSERT stops at the first broken day instead of reporting every later one.
        ASSERT_EQ(JulianDay(r), jd);
        ASSERT_EQ(CheckDate(r), 0);
        // The next civil day: same month, or day 1 of the next month/year.
        bool nextDay = r.Year == prev.Year && r.Month == prev.Month && r.Day == prev.Day + 1;
        // A month change needs prev to be the last day of its month; DaysInMonth gives 21 for
        // October 1582, so adding 10 makes October 31 the last day number, and the year after -1
        // is 1 because there is no year 0.
        bool nextMonth =
            r.Day == 1 &&
            prev.Day == DaysInMonth(prev.Month, prev.Year) + (prev.Year == 1582 && prev.Month == 10 ? 10 : 0) &&
            ((r.Month == prev.Month + 1 && r.Year == prev.Year) ||
             (r.Month == 1 && prev.Month == 12 && r.Year == (prev.Year == -1 ? 1 : prev.Year + 1)));
        // The only allowed jump: October 4, 1582 followed directly by October 15.
        bool reform = prev.Year == 1582 && prev.Month == 10 && prev.Day == 4 && r.Day == 15 && r.Month == 10;
        ASSERT_TRUE(nextDay || nextMonth || reform) << r.Year << "-" << r.Month << "-" << r.Day;
        prev = r;
    }
    // After the loop prev holds the record for MaxJD.
    EXPECT_EQ(prev, Rec(3000, 1, 1));
}

TEST(JulianDate, TimeOfDayRoundingAndShift)
{
    // 23:59:59.6 rounds up to the next day.
    EXPECT_EQ(JDToDateTime(2451544.5L + (86399.6L / 86400), 0), Rec(2000, 1, 2));
    // Seconds round to the nearest whole second.
    EXPECT_EQ(JDToDateTime(2451544.5L + 30.4L / 86400, 0).Second, 30);
    // 30.6 s rounds up to 31, while 30.4 s above rounds down to 30.
    EXPECT_EQ(JDToDateTime(2451544.5L + 30.6L / 86400, 0).Second, 31);
    // Rounding 59.6 s to 60 carries into the minutes.
    EXPECT_EQ(JDToDateTime(2451544.5L + 59.6L / 86400, 0), Rec(2000, 1, 1, 0, 1, 0));
    // A shift of 3600 adds one hour to the local fields and is kept in TimeShift; JulianDay
    // subtracts it again, giving back the UT instant.
    TDateTimeRec r = JDToDateTime(2451544.5L, 3600);
    EXPECT_EQ(r, Rec(2000, 1, 1, 1, 0, 0, 3600));
    EXPECT_EQ(JulianDay(r), 2451544.5L);
    // A shift of -12 h moves midnight UT on January 1 back to noon of the previous day and year.
    EXPECT_EQ(JDToDateTime(2451544.5L, -43200), Rec(1999, 12, 31, 12, 0, 0, -43200));
}

TEST(JulianDate, ReformGapReadAsJulian)
{
    // October 5-14, 1582 do not exist; JulianDay reads them as Julian dates.
    EXPECT_EQ(JulianDay(Rec(1582, 10, 5)), JulianDay(Rec(1582, 10, 15)));
    EXPECT_EQ(JulianDay(Rec(1582, 10, 14)), JulianDay(Rec(1582, 10, 24)));
}

TEST(JulianDate, DecimalYears)
{
    // Midnight at the start of January 1 is exactly the whole year.
    EXPECT_EQ(DecimalYearFromJD(2451544.5L), 2000.0L);
    // Noon on January 1, 2000 is half a day into a 366-day leap year.
    EXPECT_NEAR(static_cast<double>(DecimalYearFromJD(2451545.0L)), 2000.0 + 0.5 / 366, 1e-12);
    // Decimal years count astronomically, with a year 0: 1 BC maps into [0, 1) and Year -2 starts
    // at -1.0.
    long double bcJuly2 = JulianDay(Rec(-1, 7, 2));
    long double y = DecimalYearFromJD(bcJuly2);
    EXPECT_GT(y, 0.0L);
    EXPECT_LT(y, 1.0L);
    EXPECT_NEAR(static_cast<double>(DecimalYearFromJD(JulianDay(Rec(-2, 1, 1)))), -1.0, 1e-12);
    // Inverse over the whole range, BC years included.
    long double worst = 0;
    // The non-integral step samples many different times of day across the whole range.
    for (long double jd = MinJD; jd < MaxJD; jd += 1234.567L) {
        long double back = JDFromDecimalYear(DecimalYearFromJD(jd));
        worst = std::max(worst, std::fabs(back - jd));
    }
    std::printf("largest decimal-year round-trip error: %.3Lg days\n", worst);
    EXPECT_LT(worst, 1e-8L);
    EXPECT_EQ(JDFromDecimalYear(2000.0L), 2451544.5L);
    EXPECT_EQ(JDFromDecimalYear(1.0L), 1721423.5L);
    // JDFromDecimalYear(0) is the start of Year -1, the year before AD 1.
    EXPECT_EQ(JDFromDecimalYear(0.0L), 1721057.5L);  // 1 BC January 1
    EXPECT_EQ(JDFromDecimalYear(-1.0L), JulianDay(Rec(-2, 1, 1)));
    // No year for NaN, infinities or absurd values (and no undefined conversions).
    for (long double bad : {std::nanl(""), HUGE_VALL, -HUGE_VALL, 1e300L}) {
        EXPECT_TRUE(std::isnan(DecimalYearFromJD(bad)));
        EXPECT_TRUE(std::isnan(JDFromDecimalYear(bad)));
        EXPECT_EQ(JDToDateTime(bad, 60), Rec(0, 0, 0, 0, 0, 0, 60));
    }
}

// Years before the reform follow the Julian rule (1500 leap, 1582 not), later ones the Gregorian
// rule (1700 and 1900 not, 1600 and 2000 leap); BC years -1 and -5 are leap because historical -1
// is astronomical year 0.
TEST(JulianDate, LeapYearsMonthsAndDateChecks)
{
    struct {
        int y;
        bool leap;
    } leaps[] = {{1500, true}, {1700, false}, {1600, true}, {2000, true}, {1900, false}, {4, true},
                 {1, false},   {-1, true},    {-5, true},   {-4, false},  {1582, false}, {1584, true}};
    for (auto c : leaps) EXPECT_EQ(IsLeapYear(c.y), c.leap) << c.y;

    EXPECT_EQ(DaysInMonth(2, 2000), 29);
    EXPECT_EQ(DaysInMonth(2, 1900), 28);
    // October 1582 has 21 days because of the ten skipped ones.
    EXPECT_EQ(DaysInMonth(10, 1582), 21);
    // Months outside 1..12 give 0 days.
    EXPECT_EQ(DaysInMonth(0, 2000), 0);
    EXPECT_EQ(DaysInMonth(13, 2000), 0);

    // The expected codes are 0 for a valid date, 2 for a bad month, 3 for a bad day and 4 for a
    // day in the reform gap.
    EXPECT_EQ(CheckDate(Rec(1582, 10, 10)), 4);
    EXPECT_EQ(CheckDate(Rec(1582, 10, 25)), 0);
    EXPECT_EQ(CheckDate(Rec(1582, 10, 31)), 0);
    EXPECT_EQ(CheckDate(Rec(1582, 10, 4)), 0);
    EXPECT_EQ(CheckDate(Rec(2001, 2, 29)), 3);
    EXPECT_EQ(CheckDate(Rec(2000, 2, 29)), 0);
    EXPECT_EQ(CheckDate(Rec(2000, 13, 1)), 2);
    EXPECT_EQ(CheckDate(Rec(2000, 0, 1)), 2);
    EXPECT_EQ(CheckDate(Rec(2000, 4, 31)), 3);
    EXPECT_EQ(CheckDate(Rec(2000, 4, -1)), 3);
}

TEST(JulianDate, AddSecondsClampsAtBothEnds)
{
    TDateTimeRec r = Rec(2000, 1, 1, 23, 59, 30);
    // 23:59:30 plus 45 s crosses midnight to 00:00:15 of the next day.
    AddSeconds(r, 45);
    EXPECT_EQ(r, Rec(2000, 1, 2, 0, 0, 15));
    // From 2000-01-02, 365 days reach 1999-01-02 and one more gives 1999-01-01.
    AddSeconds(r, -86400.0L * 366);
    EXPECT_EQ(r, Rec(1999, 1, 1, 0, 0, 15));

    TDateTimeRec hi = Rec(3000, 1, 1);
    // One second past MaxJD is 2816787.5 + 1/86400, which the message shows as 2816787.50001157
    // together with the allowed range.
    try {
        AddSeconds(hi, 1);
        FAIL() << "no overflow";
    } catch (const EDateOverflow& e) {
        EXPECT_STREQ(e.what(), "date 2816787.50001157 overflows range (625673.5 .. 2816787.5)");
    }
    // On overflow the record is set to the range end, which here is its starting value.
    EXPECT_EQ(hi, Rec(3000, 1, 1));

    TDateTimeRec lo = Rec(-3000, 1, 1, 0, 0, 0, 3600);
    EXPECT_THROW(AddSeconds(lo, -3601), EDateUnderflow);
    // After underflow the record holds MinJD as an instant, with its own shift of 3600 kept.
    EXPECT_EQ(JulianDay(lo), MinJD);
    EXPECT_EQ(lo.TimeShift, 3600);
    // Underflow and overflow are different kinds.
    TDateTimeRec lo2 = Rec(-3000, 1, 1);
    EXPECT_THROW(AddSeconds(lo2, -1), EDateUnderflow);
    TDateTimeRec nanRec = Rec(2000, 1, 1);
    // Adding NaN seconds is reported as underflow and leaves the record at MinJD.
    EXPECT_THROW(AddSeconds(nanRec, std::nan("")), EDateUnderflow);
    EXPECT_EQ(JulianDay(nanRec), MinJD);
    TDateTimeRec huge = Rec(2000, 1, 1);
    // A huge positive step overflows and clamps to MaxJD.
    EXPECT_THROW(AddSeconds(huge, 1e30L), EDateOverflow);
    EXPECT_EQ(JulianDay(huge), MaxJD);
}

TEST(JulianDate, ClockReadings)
{
    // 2024-03-10 12:34:56 UT = 1710074096 s after 1970-01-01.
    const std::time_t t = 1710074096;
    // A fixed time_t makes NowAt and TodayAt repeatable, unlike Now and Today.
    long double jdNow = NowAt(t, 0);
    // 2024-03-10 at noon UT is JD 2460380.0; the 34 min 56 s past noon are added as a fraction of
    // a day.
    EXPECT_NEAR(static_cast<double>(jdNow), 2460380.0 + (34 * 60 + 56) / 86400.0, 1e-9);
    // The shift changes the local calendar day, not the instant.
    EXPECT_EQ(NowAt(t, 43200), jdNow);
    // TodayAt returns the UT Julian day of local midnight of the local date, 2460379.5 for shift
    // 0.
    EXPECT_EQ(TodayAt(t, 0), 2460379.5L);
    EXPECT_EQ(TodayAt(t, 43200), 2460380.5L - 0.5L);   // local 00:34 on March 11 -> its midnight
    EXPECT_EQ(TodayAt(t, -43200), 2460379.5L + 0.5L);  // local 00:34 on March 10
    // The real clock gives something in this century.
    EXPECT_GT(Now(0), 2451544.5L);
    EXPECT_EQ(Tomorrow(0) - Today(0), 1.0L);
    // The system shift must lie within plus or minus 14 hours.
    EXPECT_GE(SystemTimeShift(), -14 * 3600);
    EXPECT_LE(SystemTimeShift(), 14 * 3600);
}
