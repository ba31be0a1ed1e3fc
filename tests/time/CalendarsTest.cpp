/*
 * Tests the calendar classes (Julian, Gregorian, mixed Julian/Gregorian, Islamic, Hebrew,
 * Egyptian, Coptic, Mayan) against two reference tables, a day-by-day sweep over MinJD..MaxJD,
 * worked examples, text formatting and refused input. Each calendar object holds a current JD:
 * SetCalendarJD, SetDate, SetLongCount and SetLongCountText move it, and Year, Month, Day, GetText
 * and the length queries read it, so every test sets a date before reading fields. The table rows
 * are parsed into RefDates, and CheckAgainstTable converts each row's JD to a date per calendar
 * and converts the reference date back through SetDate. The bad-input tests capture exception
 * messages with MessageOf and then check that the JD, the text and the time shift are as before
 * the refused call.
 */
#include "TestSupport.hpp"
#include "time/Calendars.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/Errors.hpp"
#include "time/JulianDate.hpp"

namespace mv {
namespace {

// Quiet NaN and infinity are fed to the setters, which must refuse them; their messages print them
// as "NAN" and "INF".
constexpr Extended kNaN = std::numeric_limits<Extended>::quiet_NaN();
constexpr Extended kInf = std::numeric_limits<Extended>::infinity();

// JD of a civil date at an hour (proleptic Gregorian from 1582 October 15, Julian before).
Extended CivilJD(int y, int m, int d, Extended hour = 0)
{
    // Dates from 1582-10-15 on take the Gregorian day number and earlier ones the Julian one. For
    // example, CivilJD(1752, 9, 14) takes the Gregorian branch and gives 2361221.5, as asserted in
    // JulianGregorianReformIn1752.
    std::int64_t n = (y > 1582 || (y == 1582 && (m > 10 || (m == 10 && d >= 15)))) ? TGregorianCal::DayNumber(y, m, d)
                                                                                   : TJulianCal::DayNumber(y, m, d);
    // A day number minus 0.5 is that day's midnight, because JD days begin at noon. The hour is
    // then added as a fraction of a day, so hour 12 lands exactly on the day number.
    return static_cast<Extended>(n) - 0.5L + hour / 24.0L;
}

using mv::test::MessageOf;

// ------------------------------------------------------------ reference tables

struct RefDates {
    Extended midnight = 0;  // JD of the civil day's midnight
    // Each three-element array is year, month, day in the table's column order. lc holds the five
    // long-count digits from baktun down to kin, haab holds month and day, and tz holds the
    // tzolkin number and name index. The reading loops fill the arrays in this order.
    int greg[3], jul[3], isl[3], heb[3], egy[3], cop[3], lc[5], haab[2], tz[2];
};

// Reads whitespace-separated columns in which the first column is an RD day count. Adding
// 1721424.5 makes RD 1 equal JD 1721425.5, the Gregorian epoch used in EpochsAndDayStarts. A
// missing file gives an empty vector, which CheckAgainstTable's size assertion rejects.
std::vector<RefDates> ReadRdTable()
{
    std::ifstream in(std::string(MV_TEST_DIR) + "/data/calendars_reingold_dershowitz.txt");
    std::vector<RefDates> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        long rd = 0;
        RefDates r;
        s >> rd;
        for (int& v : r.greg) s >> v;
        for (int& v : r.jul) s >> v;
        for (int& v : r.isl) s >> v;
        for (int& v : r.heb) s >> v;
        for (int& v : r.egy) s >> v;
        for (int& v : r.cop) s >> v;
        for (int& v : r.lc) s >> v;
        for (int& v : r.haab) s >> v;
        for (int& v : r.tz) s >> v;
        // Only the Julian column is shifted to astronomical numbering: -1 becomes 0 and -2 becomes
        // -1. Gregorian years are left as read.
        if (r.jul[0] < 0) ++r.jul[0];  // the book's Julian years have no year 0
        r.midnight = static_cast<Extended>(rd) + 1721424.5L;
        rows.push_back(r);
    }
    return rows;
}

// Here the first column is already a JD, stored directly as the midnight, and no year column is
// renumbered. Values ending in .5 are exact in a double.
std::vector<RefDates> ReadConvertdateTable()
{
    std::ifstream in(std::string(MV_TEST_DIR) + "/data/calendars_convertdate.txt");
    std::vector<RefDates> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        RefDates r;
        double jd = 0;
        s >> jd;
        for (int& v : r.greg) s >> v;
        for (int& v : r.jul) s >> v;
        for (int& v : r.isl) s >> v;
        for (int& v : r.heb) s >> v;
        for (int& v : r.egy) s >> v;
        for (int& v : r.cop) s >> v;
        for (int& v : r.lc) s >> v;
        for (int& v : r.haab) s >> v;
        for (int& v : r.tz) s >> v;
        r.midnight = static_cast<Extended>(jd);
        rows.push_back(r);
    }
    return rows;
}

// ymd points into a RefDates row, so a DateCase is only valid while that row exists.
struct DateCase {
    TCalendar* cal;
    const int* ymd;
    Extended hour;      // when in the civil day the calendar's day and the civil day agree
    Extended dayStart;  // the calendar's day start relative to the civil midnight, days
};

// Compares every calendar with a reference table, both ways: JD -> date, and
// date -> JD through SetDate. Prints the largest error in days.
void CheckAgainstTable(const std::vector<RefDates>& rows, const char* source)
{
    // More than 30 rows are required, so a missing or truncated data file fails the test instead
    // of passing with nothing compared.
    ASSERT_GT(rows.size(), 30u) << source;
    TJulianCal jul;
    TGregorianCal greg;
    TJulianGregorianCal jg;
    TMoslemCal isl;
    THebrewCal heb;
    TEgyptianCal egy;
    TCopticCal cop;
    TMayanCal may;
    Extended worstDays = 0;
    int compared = 0;
    for (const auto& r : rows) {
        // 2299160.5 is the midnight of 1582-10-15, the default reform. From then on the mixed
        // calendar is expected to match the Gregorian column.
        const bool gregorian = r.midnight >= 2299160.5L;
        // Julian and Gregorian are read at noon. Islamic and Hebrew are read at noon, with the day
        // start 0.25 before midnight, that is 18h of the previous civil day. Egyptian and Coptic
        // days start at noon (+0.5), so they are read at 18h, when calendar day and civil day
        // coincide.
        const DateCase cases[] = {
            {&jul, r.jul, 12, 0},      {&greg, r.greg, 12, 0},    {&jg, gregorian ? r.greg : r.jul, 12, 0},
            {&isl, r.isl, 12, -0.25L}, {&heb, r.heb, 12, -0.25L}, {&egy, r.egy, 18, 0.5L},
            {&cop, r.cop, 18, 0.5L},
        };
        for (const auto& c : cases) {
            Extended jd = r.midnight + c.hour / 24.0L;
            // Rows outside a calendar's range are skipped for that calendar only.
            if (!c.cal->InRange(jd)) continue;
            c.cal->SetCalendarJD(jd);
            EXPECT_EQ(c.cal->Year(), c.ymd[0]) << source << " " << c.cal->Name() << " JD " << (double)jd;
            EXPECT_EQ(c.cal->Month(), c.ymd[1]) << source << " " << c.cal->Name() << " JD " << (double)jd;
            EXPECT_EQ(c.cal->Day(), c.ymd[2]) << source << " " << c.cal->Name() << " JD " << (double)jd;
            ++compared;
            // Back: the reference date at the start of its day.
            Extended start = r.midnight + c.dayStart;
            // The reverse check needs a date the calendar accepts (CheckCalendarDate returns 0)
            // and a day start inside the range. An Islamic or Hebrew day start lies six hours
            // before the row's midnight.
            if (c.cal->CheckCalendarDate(c.ymd[0], c.ymd[1], c.ymd[2]) != 0 || !c.cal->InRange(start)) continue;
            // The argument order is year, month, day fraction, day; a fraction of 0 asks for the
            // day's start.
            c.cal->SetDate(c.ymd[0], c.ymd[1], 0, c.ymd[2]);
            Extended err = std::fabs(c.cal->JD() - start);
            if (err > worstDays) worstDays = err;
            EXPECT_LT(err, 1e-9L) << source << " " << c.cal->Name() << " SetDate " << c.ymd[0] << "-" << c.ymd[1] << "-"
                                  << c.ymd[2];
        }
        // The Mayan fields are read at noon of the civil day, while the reverse check below
        // expects the long count to give back the midnight.
        Extended jd = r.midnight + 0.5L;
        if (!may.InRange(jd)) continue;
        may.SetCalendarJD(jd);
        EXPECT_EQ(may.Baktun(), r.lc[0]) << source << " JD " << (double)jd;
        EXPECT_EQ(may.Katun(), r.lc[1]) << source << " JD " << (double)jd;
        EXPECT_EQ(may.Tun(), r.lc[2]) << source << " JD " << (double)jd;
        EXPECT_EQ(may.Uinal(), r.lc[3]) << source << " JD " << (double)jd;
        EXPECT_EQ(may.Kin(), r.lc[4]) << source << " JD " << (double)jd;
        EXPECT_EQ(may.HaabMonth(), r.haab[0]) << source << " JD " << (double)jd;
        EXPECT_EQ(may.HaabDay(), r.haab[1]) << source << " JD " << (double)jd;
        EXPECT_EQ(may.TzolkinNumber(), r.tz[0]) << source << " JD " << (double)jd;
        EXPECT_EQ(may.TzolkinNameIndex(), r.tz[1]) << source << " JD " << (double)jd;
        ++compared;
        // Rows with baktun 0 are compared one way only and skip the SetLongCount check.
        if (r.lc[0] >= 1) {
            may.SetLongCount(r.lc[0], r.lc[1], r.lc[2], r.lc[3], r.lc[4], 0);
            Extended err = std::fabs(may.JD() - r.midnight);
            if (err > worstDays) worstDays = err;
            EXPECT_LT(err, 1e-9L) << source << " SetLongCount";
        }
    }
    // compared counts one per calendar date checked in the JD-to-date direction. worstDays is the
    // largest SetDate or SetLongCount error seen in either table.
    std::printf("[ reference ] %s: %d calendar dates compared, largest JD error of SetDate %.3Lg days\n", source,
                compared, worstDays);
}

TEST(CalendarsReference, ReingoldDershowitzSampleData)
{
    CheckAgainstTable(ReadRdTable(), "Reingold & Dershowitz sample data");
}

TEST(CalendarsReference, ConvertdateOverTheWholeRange)
{
    CheckAgainstTable(ReadConvertdateTable(), "convertdate 3000 BC .. AD 3000");
}

// Every day of the valid range: the date advances by exactly one day, month and
// year lengths agree with the day counts, and SetDate gives back the day.
TEST(CalendarsReference, EveryDayOfTheRangeIsContinuousAndRoundTrips)
{
    // The Mayan calendar is left out of this sweep; its fields are checked through the tables and
    // its own tests.
    std::vector<std::unique_ptr<TCalendar>> cals;
    cals.push_back(std::make_unique<TJulianGregorianCal>());
    cals.push_back(std::make_unique<TGregorianCal>());
    cals.push_back(std::make_unique<TJulianCal>());
    cals.push_back(std::make_unique<TMoslemCal>());
    cals.push_back(std::make_unique<THebrewCal>());
    cals.push_back(std::make_unique<TEgyptianCal>());
    cals.push_back(std::make_unique<TCopticCal>());
    for (auto& cal : cals) {
        int failures = 0;
        // Starting at MinJD + 0.5 and stepping whole days keeps every sample at noon of a civil
        // day, which lies inside one calendar day for every calendar listed.
        cal->SetCalendarJD(MinJD + 0.5L);
        int py = cal->Year(), pm = cal->Month(), pd = cal->Day();
        int daysCounted = 1;     // days seen of the current year
        // Starts false because the sweep enters the first year part way through, so that year's
        // count is not checked.
        bool wholeYear = false;  // the current year was seen from its first day
        int lengthOfYear = cal->DaysInYear();
        // The failures < 5 bound stops a broken calendar after five reports instead of one per
        // day.
        for (Extended jd = MinJD + 1.5L; jd <= MaxJD && failures < 5; jd += 1) {
            cal->SetCalendarJD(jd);
            int y = cal->Year(), m = cal->Month(), d = cal->Day();
            bool ok;
            // 2299161.0 is noon of 1582-10-15 in the default mixed calendar. The previous sample
            // must have been October 4.
            if (dynamic_cast<TJulianGregorianCal*>(cal.get()) && jd == 2299161.0L) {
                // The reform: 1582 October 4 is followed by October 15.
                ok = y == 1582 && m == 10 && d == 15 && pd == 4;
            } else if (y == py && m == pm) {
                ok = d == pd + 1;
            } else {
                // A new month begins on day 1, right after the last day of the previous one.
                ok = d == 1 && pd == cal->MonthLength(py, pm);
            }
            // lengthOfYear still holds DaysInYear of the previous day's year here; it is refreshed
            // only after the check. Reading it first would compare the old year's count with the
            // new year's length.
            if (y != py) {
                if (wholeYear && daysCounted != lengthOfYear) {
                    ++failures;
                    ADD_FAILURE() << cal->Name() << " year " << py << " had " << daysCounted << " days, DaysInYear "
                                  << lengthOfYear;
                }
                wholeYear = true;
                daysCounted = 1;
            } else {
                ++daysCounted;
            }
            lengthOfYear = cal->DaysInYear();
            if (!ok) {
                ++failures;
                ADD_FAILURE() << cal->Name() << " JD " << (double)jd << ": " << py << "-" << pm << "-" << pd
                              << " followed by " << y << "-" << m << "-" << d;
            }
            // Round trip through SetDate at the same fraction, every seventh day.
            if (static_cast<std::int64_t>(jd) % 7 == 0 && cal->CheckCalendarDate(y, m, d) == 0) {
                Extended before = cal->JD();
                cal->SetDate(y, m, cal->DayFraction(), d);
                // Keeping DayFraction means SetDate must reproduce the same instant, not just the
                // day's start.
                if (std::fabs(cal->JD() - before) > 1e-8L) {
                    ++failures;
                    ADD_FAILURE() << cal->Name() << " round trip at JD " << (double)before << " gave "
                                  << (double)cal->JD();
                }
            }
            py = y;
            pm = m;
            pd = d;
        }
    }
}

// Year lengths summed from the month lengths agree with the calendar's DaysInYear
// and with the distance between consecutive new years.
TEST(CalendarsReference, YearLengthsAgreeWithMonthLengths)
{
    THebrewCal heb;
    // Each Hebrew year of the range must sum its 12 or 13 month lengths to YearLength. The length
    // must be one of six values, and a year counts as leap exactly when it is longer than 380
    // days.
    for (int y = 762; y <= 6759; ++y) {
        int sum = 0;
        for (int m = 1; m <= heb.MonthCount(y); ++m) sum += heb.MonthLength(y, m);
        ASSERT_EQ(sum, heb.YearLength(y)) << "Hebrew year " << y;
        int len = heb.YearLength(y);
        ASSERT_TRUE(len == 353 || len == 354 || len == 355 || len == 383 || len == 384 || len == 385) << y;
        ASSERT_EQ(len > 380, heb.IsLeap(y)) << y;
    }
    TMoslemCal isl;
    // Islamic years must sum to 355 days when IsLeap holds and to 354 otherwise, over the years
    // -3731..2450.
    for (int y = -3731; y <= 2450; ++y) {
        int sum = 0;
        for (int m = 1; m <= 12; ++m) sum += isl.MonthLength(y, m);
        ASSERT_EQ(sum, isl.IsLeap(y) ? 355 : 354) << "Islamic year " << y;
    }
}

// ------------------------------------------------------------ worked examples

TEST(CalendarsExamples, JulianGregorianReformDefault)
{
    TJulianGregorianCal c;
    c.SetCalendarJD(2299160.5L);
    EXPECT_EQ(c.GetText(), "1582-10-15.000");
    EXPECT_TRUE(c.IsGregorian());
    // 1582 has 355 days in the mixed calendar: 365 minus the ten dropped days. This holds on both
    // sides of the reform.
    EXPECT_EQ(c.DaysInYear(), 355);
    c.SetCalendarJD(2299159.5L);
    EXPECT_EQ(c.GetText(), "1582-10-04.000");
    EXPECT_FALSE(c.IsGregorian());
    EXPECT_EQ(c.DaysInYear(), 355);
    // The ten dropped days are no dates; the day numbers around them are.
    EXPECT_EQ(c.CheckCalendarDate(1582, 10, 5), 3);
    EXPECT_EQ(c.CheckCalendarDate(1582, 10, 14), 3);
    EXPECT_EQ(c.CheckCalendarDate(1582, 10, 4), 0);
    EXPECT_EQ(c.CheckCalendarDate(1582, 10, 15), 0);
    c.SetDate(1582, 10, 0, 15);
    EXPECT_EQ(c.JD(), 2299160.5L);
    c.SetDate(1582, 10, 0, 4);
    EXPECT_EQ(c.JD(), 2299159.5L);
    // A refused SetDate leaves the previous JD in place, as the next line checks.
    EXPECT_EQ(MessageOf([&] { c.SetDate(1582, 10, 0, 10); }), "Invalid day number");
    EXPECT_EQ(c.JD(), 2299159.5L);
    // 1700 is a leap year in the Julian reckoning only.
    EXPECT_FALSE(c.IsLeap(1700));
    EXPECT_TRUE(c.IsLeap(1600));
    EXPECT_TRUE(c.IsLeap(1500));
}

TEST(CalendarsExamples, JulianGregorianReformIn1752)
{
    TJulianGregorianCal c;
    Extended intro = CivilJD(1752, 9, 14);
    ASSERT_EQ(intro, 2361221.5L);
    // Moving the introduction to 1752-09-14 makes the dates between 1582-10-15 and then Julian,
    // shown with a leading "* ".
    c.SetIntroduction(intro);
    c.SetCalendarJD(2361221.5L);
    EXPECT_EQ(c.GetText(), "1752-09-14.000");
    c.SetCalendarJD(2361220.5L);
    EXPECT_EQ(c.GetText(), "* 1752-09-02.000");
    // 1752 is a Julian leap year of 366 days with September 3..13 dropped, 366 - 11 = 355.
    EXPECT_EQ(c.DaysInYear(), 355);
    // From 1582 October 15 to the introduction: marked, Julian dates.
    c.SetCalendarJD(2299160.5L);
    EXPECT_EQ(c.GetText(), "* 1582-10-05.000");
    c.SetCalendarJD(2299159.5L);
    EXPECT_EQ(c.GetText(), "1582-10-04.000");
    c.SetCalendarJD(2361221.5L);
    // Only the century is checked here.
    EXPECT_EQ(c.GetText().substr(0, 2), "17");
    EXPECT_TRUE(c.IsLeap(1700));   // Julian rule before the reform
    EXPECT_FALSE(c.IsLeap(1800));  // Gregorian after it
    // Once the introduction is moved, 1582-10-10 becomes valid and 1752-09-03..13 become invalid.
    // 1700-02-29 exists because 1700 is a Julian leap year.
    EXPECT_EQ(c.CheckCalendarDate(1582, 10, 10), 0);
    EXPECT_EQ(c.CheckCalendarDate(1752, 9, 3), 3);
    EXPECT_EQ(c.CheckCalendarDate(1752, 9, 13), 3);
    EXPECT_EQ(c.CheckCalendarDate(1700, 2, 29), 0);
}

TEST(CalendarsExamples, IntroductionBeforeTheReformIsRefused)
{
    TJulianGregorianCal c;
    c.SetCalendarJD(2361000.5L);
    std::string before = c.GetText();
    // Values before the default reform are refused, including 0, minus infinity and NaN, and
    // Introduction stays at DefaultIntroduction.
    for (Extended bad : {2299160.4L, 0.0L, -kInf, kNaN}) {
        EXPECT_EQ(MessageOf([&] { c.SetIntroduction(bad); }),
                  "Introduction of Gregorian calendar must be after 1582-10-15.");
        EXPECT_EQ(c.Introduction(), TJulianGregorianCal::DefaultIntroduction);
    }
    // Above MaxJD a range message is raised instead; its lower bound is the default reform.
    EXPECT_EQ(MessageOf([&] { c.SetIntroduction(MaxJD + 1); }),
              "2816788.50 is not within the valid range of 2299160.50..2816787.50");
    EXPECT_EQ(c.GetText(), before);
    // The lower bound is inclusive.
    c.SetIntroduction(2299160.5L);  // the range end itself is accepted
    EXPECT_EQ(c.Introduction(), 2299160.5L);
}

TEST(CalendarsExamples, IslamicNewYearBeginsAtSunset)
{
    TMoslemCal c;
    c.SetCalendarJD(1948439.25L);
    // 1948439.25 is 18h on the civil day before JD 1948439.5, where Muharram 1 of year 1 begins.
    EXPECT_EQ(c.GetText(), "1 Muharram 01.000");
    c.SetCalendarJD(1948439.24L);
    EXPECT_EQ(c.Year(), 0);
    EXPECT_EQ(c.Month(), 12);
    EXPECT_EQ(c.Day(), 29);
    // The day began at 1948438.25, so the fraction is 1948439.24 - 1948438.25 = 0.99.
    EXPECT_EQ(c.GetText(), "0 Dhu l-Hijja 29.990");
    c.SetCalendarJD(CivilJD(2008, 1, 10, 12));
    // At noon, 18 hours have passed since the day began at 18h of the previous civil day, giving
    // .750.
    EXPECT_EQ(c.GetText(), "1429 Muharram 01.750");
    c.SetCalendarJD(CivilJD(2007, 9, 13, 12));
    EXPECT_EQ(c.GetText(), "1428 Ramadan 01.750");
    c.SetDate(1, 1, 0, 1);
    EXPECT_EQ(c.JD(), 1948439.25L);
    EXPECT_EQ(c.Epoch(), 1948439.25L);
}

TEST(CalendarsExamples, HebrewYear5768)
{
    THebrewCal c;
    c.SetCalendarJD(CivilJD(2007, 9, 12, 17));
    // The day began at 18h on September 11, so 17h is 23/24 = .958 into it. At 19h the new year is
    // 1/24 = .042 old, which shows that fractions are rounded.
    EXPECT_EQ(c.GetText(), "5767 Elul 29.958");
    c.SetCalendarJD(CivilJD(2007, 9, 12, 19));
    EXPECT_EQ(c.GetText(), "5768 Tishri 01.042");
    c.SetCalendarJD(CivilJD(2007, 9, 13, 12));
    EXPECT_EQ(c.GetText(), "5768 Tishri 01.750");
    EXPECT_TRUE(c.Leap());
    EXPECT_EQ(c.DaysInYear(), 383);
    EXPECT_EQ(c.MonthsPerYear(), 13);
    // The year type is compared as a number only.
    EXPECT_EQ(c.YearType(), 3);
    EXPECT_EQ(c.MonthDays(8), 29);   // Marheshvan
    EXPECT_EQ(c.MonthDays(9), 29);   // Kislev
    EXPECT_EQ(c.MonthDays(12), 30);  // Adar I in a leap year
    EXPECT_EQ(c.MonthDays(13), 29);
    c.SetCalendarJD(CivilJD(2008, 4, 20, 12));
    EXPECT_EQ(c.GetText(), "5768 Nisan 15.750");
    // Year types: 5767 = 355 days (complete), 5769 = 354 (regular), 5770 = 355.
    EXPECT_EQ(c.YearLength(5767), 355);
    EXPECT_EQ(c.YearLength(5769), 354);
    // Month 7 is Tishri, so this asks for the start of 5768 Tishri 1, 18h on the civil day before.
    c.SetDate(5768, 7, 0, 1);
    EXPECT_EQ(c.JD(), CivilJD(2007, 9, 12, 18));
}

TEST(CalendarsExamples, MayanEndOfBaktun13)
{
    TMayanCal c;
    // Long count 13.0.0.0.0 falls on the midnight JD 2456282.5.
    c.SetCalendarJD(2456282.5L);
    EXPECT_EQ(c.LongCountText(), "13.00.00.00.00");
    EXPECT_EQ(c.HaabText(), "3 Kankin");
    EXPECT_EQ(c.TzolkinText(), "4 Ahau");
    EXPECT_EQ(c.GetText(), "13.00.00.00.00 3 Kankin 4 Ahau .000");
    c.SetCalendarJD(2456281.5L);
    EXPECT_EQ(c.TzolkinText(), "3 Cauac");
    EXPECT_EQ(c.LongCountText(), "12.19.19.17.19");
    // The text parser accepts unpadded digits and spaces around the dots.
    c.SetLongCountText("13.0.0.0.0");
    EXPECT_EQ(c.JD(), 2456282.5L);
    c.SetLongCountText(" 12 . 19 . 19 . 17 . 19 ");
    EXPECT_EQ(c.JD(), 2456281.5L);
}

TEST(CalendarsExamples, CopticEpagomeneHasSixDaysWhenYearMod4Is3)
{
    TCopticCal c;
    // Leap years are those whose year is 3 modulo 4 in the floored sense, so -1 counts as 3. Years
    // 0 and -2 are common.
    for (int y : {1723, 1719, -1, 3}) {
        EXPECT_TRUE(c.IsLeap(y)) << y;
        EXPECT_EQ(c.MonthLength(y, 13), 6) << y;
        EXPECT_EQ(c.CheckCalendarDate(y, 13, 6), 0) << y;
    }
    for (int y : {1724, 1720, 0, -2}) {
        EXPECT_FALSE(c.IsLeap(y)) << y;
        EXPECT_EQ(c.MonthLength(y, 13), 5) << y;
        EXPECT_EQ(c.CheckCalendarDate(y, 13, 6), 3) << y;
    }
    c.SetDate(1723, 13, 0, 6);
    EXPECT_EQ(c.Leap(), true);
    EXPECT_EQ(c.DaysInYear(), 366);
    EXPECT_EQ(c.MonthDays(13), 6);
    // The day after Epagomene 6 of leap year 1723 is Thoout 1 of 1724.
    c.SetCalendarJD(c.JD() + 1);
    EXPECT_EQ(c.GetText(), "1724 Thoout 01.000");
}

TEST(CalendarsExamples, EpochsAndDayStarts)
{
    struct Case {
        std::unique_ptr<TCalendar> cal;
        Extended epoch;
        const char* firstDay;
    };
    Case cases[] = {
        {std::make_unique<TJulianCal>(), 1721423.5L, "1-01-01.000"},
        {std::make_unique<TGregorianCal>(), 1721425.5L, "1-01-01.000"},
        {std::make_unique<TMoslemCal>(), 1948439.25L, "1 Muharram 01.000"},
        {std::make_unique<THebrewCal>(), 347997.25L, ""},
        {std::make_unique<TEgyptianCal>(), 1448638.0L, "1 I 01.000"},
        {std::make_unique<TCopticCal>(), 1825030.0L, "1 Thoout 01.000"},
        {std::make_unique<TMayanCal>(), 584282.5L, ""},
    };
    for (auto& c : cases) {
        EXPECT_EQ(c.cal->Epoch(), c.epoch) << c.cal->Name();
        // For each calendar whose epoch is in range and that has an expected first-day text, the
        // epoch must show that text. A millionth of a day earlier must show something else. Hebrew
        // and Mayan have empty texts, so only their epochs are compared.
        if (c.cal->InRange(c.epoch) && *c.firstDay) {
            c.cal->SetCalendarJD(c.epoch);
            EXPECT_EQ(c.cal->GetText(), c.firstDay) << c.cal->Name();
            c.cal->SetCalendarJD(c.epoch - 1e-6L);
            EXPECT_NE(c.cal->GetText(), c.firstDay) << c.cal->Name();
        }
    }
}

// ------------------------------------------------------------ texts and fields

TEST(CalendarsTexts, DateTextsAndFractions)
{
    TGregorianCal g;
    // A default-constructed calendar starts at 2000-01-01 0h, JD 2451544.5.
    EXPECT_EQ(g.JD(), 2451544.5L);
    EXPECT_EQ(g.GetText(), "2000-01-01.000");
    g.SetCalendarJD(2451545.0L);
    EXPECT_EQ(g.GetText(), "2000-01-01.500");
    g.SetShowFraction(false);
    EXPECT_EQ(g.GetText(), "2000-01-01");
    g.SetShowFraction(true);
    g.SetCalendarJD(MinJD);
    // MinJD is -3000-12-08 in the Gregorian reckoning and -2999-01-01 in the Julian one, with
    // astronomical year numbers.
    EXPECT_EQ(g.GetText(), "-3000-12-08.000");
    TJulianCal j;
    j.SetCalendarJD(MinJD);
    EXPECT_EQ(j.GetText(), "-2999-01-01.000");
    // Just before midnight the fraction stays on its own day.
    j.SetCalendarJD(MinJD + 0.99999L);
    // FractionText rounds to three digits but caps at .999, so an instant just before midnight
    // never reads as a full day or as the next date.
    EXPECT_EQ(j.GetText(), "-2999-01-01.999");
    EXPECT_EQ(TCalendar::FractionText(0), ".000");
    EXPECT_EQ(TCalendar::FractionText(0.25L), ".250");
    EXPECT_EQ(TCalendar::FractionText(0.12345L), ".123");
    EXPECT_EQ(TCalendar::FractionText(0.9994L), ".999");
    // Plain rounding would give 1.000 here; the cap keeps .999.
    EXPECT_EQ(TCalendar::FractionText(0.99996L), ".999");

    TEgyptianCal e;
    // JD 2451545.25 is 18h, six hours after the noon start of the Egyptian and Coptic day, giving
    // .250.
    e.SetCalendarJD(2451545.25L);
    EXPECT_EQ(e.GetText(), "2748 IX 13.250");
    TCopticCal c;
    c.SetCalendarJD(2451545.25L);
    EXPECT_EQ(c.GetText(), "1716 Koiak 22.250");
}

TEST(CalendarsTexts, MonthNames)
{
    TJulianGregorianCal jg;
    TMoslemCal isl;
    THebrewCal heb;
    TEgyptianCal egy;
    TCopticCal cop;
    TMayanCal may;
    EXPECT_EQ(jg.MonthName(1), "January");
    EXPECT_EQ(jg.MonthName(12), "December");
    EXPECT_EQ(isl.MonthName(3), "Rabi'al-Awwal");
    EXPECT_EQ(isl.MonthName(12), "Dhu l-Hijja");
    EXPECT_EQ(heb.MonthName(8), "Marheshvan");
    EXPECT_EQ(heb.MonthName(13), "Adar II");
    EXPECT_EQ(egy.MonthName(12), "XII");
    EXPECT_EQ(egy.MonthName(13), "EP");
    EXPECT_EQ(cop.MonthName(7), "Paremotep");
    EXPECT_EQ(cop.MonthName(13), "Epagomene");
    EXPECT_EQ(may.MonthName(1), "Pop");
    EXPECT_EQ(may.MonthName(19), "Uayeb");
    EXPECT_EQ(may.TzolkinName(5), "Chicchan");
    EXPECT_EQ(may.TzolkinName(20), "Ahau");

    // Month-name and month-length queries end their message with a period; the SetDate messages
    // checked later have none.
    for (int m : {0, 13, -1}) {
        EXPECT_EQ(MessageOf([&] { jg.MonthName(m); }), "Invalid month number.") << m;
        EXPECT_EQ(MessageOf([&] { isl.MonthDays(m); }), "Invalid month number.") << m;
    }
    EXPECT_EQ(MessageOf([&] { heb.MonthName(14); }), "Invalid month number.");
    EXPECT_EQ(MessageOf([&] { egy.MonthName(14); }), "Invalid month number.");
    EXPECT_EQ(MessageOf([&] { cop.MonthDays(0); }), "Invalid month number.");
    // Haab months are 1..19 and tzolkin names 1..20, and each uses its own message.
    EXPECT_EQ(MessageOf([&] { may.MonthName(20); }), "Invalid (haab) month number.");
    EXPECT_EQ(MessageOf([&] { may.MonthName(0); }), "Invalid (haab) month number.");
    EXPECT_EQ(MessageOf([&] { may.TzolkinName(21); }), "Invalid (tzolkin) month number.");
    EXPECT_EQ(MessageOf([&] { may.TzolkinName(0); }), "Invalid (tzolkin) month number.");
    // Adar II exists only in a leap year.
    heb.SetDate(5767, 7, 0, 1);  // a common year
    EXPECT_EQ(heb.MonthsPerYear(), 12);
    EXPECT_EQ(MessageOf([&] { heb.MonthDays(13); }), "Invalid month number.");
}

TEST(CalendarsTexts, LeapYearsAndYearLengths)
{
    TGregorianCal g;
    TJulianCal j;
    TMoslemCal isl;
    // Years 0, -4 and -400 are Gregorian leap years, while -100 and -1 are not, so astronomical
    // numbering is in use.
    for (int y : {2000, 1600, 2004, 0, -4, -400}) EXPECT_TRUE(g.IsLeap(y)) << y;
    for (int y : {1900, 2100, 2001, -100, -1}) EXPECT_FALSE(g.IsLeap(y)) << y;
    for (int y : {1900, 0, -4, 4}) EXPECT_TRUE(j.IsLeap(y)) << y;
    for (int y : {1901, -1, -3}) EXPECT_FALSE(j.IsLeap(y)) << y;
    // The 11 leap years of the 30-year cycle: 2, 5, 7, 10, 13, 16, 18, 21, 24, 26, 29.
    std::vector<int> leap;
    for (int y = 1; y <= 30; ++y)
        if (isl.IsLeap(y)) leap.push_back(y);
    EXPECT_EQ(leap, (std::vector<int>{2, 5, 7, 10, 13, 16, 18, 21, 24, 26, 29}));
    // -28 + 30 = 2, and year 2 is leap, so the 30-year cycle runs on below year 1.
    EXPECT_TRUE(isl.IsLeap(-28));  // the cycle continues before the epoch
    // DaysInYear and Leap describe the year of the current date: 1900 is common in the Gregorian
    // reckoning and leap in the Julian one.
    g.SetDate(1900, 6, 0, 1);
    EXPECT_EQ(g.DaysInYear(), 365);
    EXPECT_FALSE(g.Leap());
    j.SetDate(1900, 6, 0, 1);
    EXPECT_EQ(j.DaysInYear(), 366);
    EXPECT_EQ(j.MonthDays(2), 29);
}

TEST(CalendarsTexts, TimeShiftMovesTheLocalDate)
{
    TGregorianCal g;
    g.SetCalendarJD(2451544.5L);  // 2000-01-01 0h UT
    // The shift is in days: minus one hour makes 0h UT read 23h the day before, 23/24 = .958.
    g.SetTimeShift(-3600.0L / 86400.0L);
    EXPECT_EQ(g.GetText(), "1999-12-31.958");
    g.SetTimeShift(0.5L);
    EXPECT_EQ(g.GetText(), "2000-01-01.500");
    // The Islamic day starts at 18h local time.
    TMoslemCal isl;
    isl.SetTimeShift(2.0L / 24.0L);
    // With a shift of two hours, 15.5h UT is 17:30 local, before the 18h start of the Islamic day.
    isl.SetCalendarJD(CivilJD(2008, 1, 9, 15.5L));  // 17:30 local
    EXPECT_EQ(isl.Year(), 1428);
    isl.SetCalendarJD(CivilJD(2008, 1, 9, 16.5L));  // 18:30 local
    // At 18:30 local the new day is half an hour old, 0.5/24 = 0.0208, which rounds to .021.
    EXPECT_EQ(isl.GetText(), "1429 Muharram 01.021");
    // SetDate interprets the fields in local time.
    isl.SetDate(1429, 1, 0, 1);
    // The Islamic day starts at 18h local, which is 16h UT under the two-hour shift.
    EXPECT_NEAR(static_cast<double>(isl.JD()), static_cast<double>(CivilJD(2008, 1, 9, 16)), 1e-9);
}

// ------------------------------------------------------------ bad input

struct CalendarFactory {
    const char* name;
    std::function<std::unique_ptr<TCalendar>()> make;
    // minYear and maxYear are the year limits SetDate accepts, and months is the largest month
    // number.
    int minYear, maxYear, months;
};

TEST(CalendarsBadInput, SettersRefuseAndKeepTheDate)
{
    const CalendarFactory factories[] = {
        {"Julian/Gregorian", [] { return std::make_unique<TJulianGregorianCal>(); }, -2999, 3000, 12},
        {"Gregorian", [] { return std::make_unique<TGregorianCal>(); }, -2999, 3000, 12},
        {"Julian", [] { return std::make_unique<TJulianCal>(); }, -2999, 3000, 12},
        {"Islamic", [] { return std::make_unique<TMoslemCal>(); }, -3732, 2451, 12},
        {"Hebrew", [] { return std::make_unique<THebrewCal>(); }, 761, 6760, 13},
        {"Egyptian", [] { return std::make_unique<TEgyptianCal>(); }, -2254, 3749, 13},
        {"Coptic", [] { return std::make_unique<TCopticCal>(); }, -3283, 2715, 13},
    };
    // The bounds are MinJD and MaxJD, printed with two decimals.
    const std::string range = " is not within the valid range of 625673.50..2816787.50";
    for (const auto& f : factories) {
        auto cal = f.make();
        cal->SetCalendarJD(2451545.25L);
        const std::string text = cal->GetText();
        const int y = cal->Year();
        // After any refused call, the JD, the text and the time shift must be as they were at
        // 2451545.25.
        auto unchanged = [&](const std::string& what) {
            EXPECT_EQ(cal->JD(), 2451545.25L) << f.name << " " << what;
            EXPECT_EQ(cal->GetText(), text) << f.name << " " << what;
            EXPECT_EQ(cal->TimeShift(), 0) << f.name << " " << what;
        };
        struct Bad {
            int year, month, day;
            Extended fraction;
            std::string message;
        };
        // -2147483647 - 1 is the smallest int, written this way because the literal 2147483648
        // does not fit in an int. The day fraction must lie in [0, 1); NaN, 1.0 and -0.1 are
        // refused with the day-number message.
        const Bad bad[] = {
            {f.minYear - 1, 1, 1, 0, "Invalid year number"},
            {f.maxYear + 1, 1, 1, 0, "Invalid year number"},
            {-2147483647 - 1, 1, 1, 0, "Invalid year number"},
            {y, 0, 1, 0, "Invalid month number"},
            {y, f.months + 1, 1, 0, "Invalid month number"},
            {y, 1, 0, 0, "Invalid day number"},
            {y, 1, 32, 0, "Invalid day number"},
            {y, 1, -5, 0, "Invalid day number"},
            {y, 1, 1, kNaN, "Invalid day number"},
            {y, 1, 1, 1.0L, "Invalid day number"},
            {y, 1, 1, -0.1L, "Invalid day number"},
        };
        for (const auto& b : bad) {
            EXPECT_EQ(MessageOf([&] { cal->SetDate(b.year, b.month, b.fraction, b.day); }), b.message)
                << f.name << " " << b.year << "-" << b.month << "-" << b.day;
            unchanged("SetDate");
        }
        // The range ends and one step beyond.
        EXPECT_EQ(MessageOf([&] { cal->SetCalendarJD(MaxJD + 1); }), "2816788.50" + range) << f.name;
        EXPECT_EQ(MessageOf([&] { cal->SetCalendarJD(MinJD - 1); }), "625672.50" + range) << f.name;
        EXPECT_EQ(MessageOf([&] { cal->SetCalendarJD(kNaN); }), "NAN" + range) << f.name;
        EXPECT_EQ(MessageOf([&] { cal->SetCalendarJD(kInf); }), "INF" + range) << f.name;
        // An overshoot of a millionth still prints as 2816787.50 with two decimals, so only the
        // start of the message is compared.
        EXPECT_EQ(MessageOf([&] { cal->SetCalendarJD(MaxJD + 1e-6L); }).substr(0, 10), "2816787.50") << f.name;
        unchanged("SetCalendarJD");
        // Shifts of 0.6 and -0.51 days are refused, while 0.5 is accepted in
        // TimeShiftMovesTheLocalDate.
        for (Extended shift : {kNaN, 0.6L, -0.51L, kInf})
            EXPECT_NE(MessageOf([&] { cal->SetTimeShift(shift); }).find("is not within the valid range"),
                      std::string::npos);
        unchanged("SetTimeShift");
        // A valid date whose instant lies outside the range.
        cal->SetCalendarJD(MinJD);
        cal->SetCalendarJD(MaxJD);
        cal->SetCalendarJD(2451545.25L);
    }
    // Dates at the year range ends whose day falls outside 3000 BC .. AD 3000.
    TJulianCal j;
    // Julian 3000-12-31 is within the year limit, but its JD lies past MaxJD, so the range message
    // is raised and the default JD is kept.
    EXPECT_NE(MessageOf([&] { j.SetDate(3000, 12, 0, 31); }).find(range), std::string::npos);
    EXPECT_EQ(j.JD(), 2451544.5L);
    j.SetDate(-2999, 1, 0, 1);
    EXPECT_EQ(j.JD(), MinJD);
    TGregorianCal g;
    // Gregorian 3000-01-01 0h is MaxJD itself. Half a day more is refused, and the JD stays at
    // MaxJD.
    g.SetDate(3000, 1, 0, 1);
    EXPECT_EQ(g.JD(), MaxJD);
    EXPECT_NE(MessageOf([&] { g.SetDate(3000, 1, 0.5L, 1); }).find(range), std::string::npos);
    EXPECT_EQ(g.JD(), MaxJD);
}

TEST(CalendarsBadInput, LongCount)
{
    TMayanCal m;
    m.SetCalendarJD(2456282.5L);
    const std::string text = m.GetText();
    struct Case {
        int b, k, t, u, ki;
        const char* message;
    };
    // Uinal digits range over 0..17, and each of the other units over 0..19.
    const Case cases[] = {
        {-1, 0, 0, 0, 0, "Invalid date. Baktun number must range between 0 and 19."},
        {20, 0, 0, 0, 0, "Invalid date. Baktun number must range between 0 and 19."},
        {13, -1, 0, 0, 0, "Invalid date. Katun number must range between 0 and 19."},
        {13, 20, 0, 0, 0, "Invalid date. Katun number must range between 0 and 19."},
        {13, 0, -1, 0, 0, "Invalid date. Tun number must range between 0 and 19."},
        {13, 0, 20, 0, 0, "Invalid date. Tun number must range between 0 and 19."},
        {13, 0, 0, -1, 0, "Invalid date. Unial number must range between 0 and 17."},
        {13, 0, 0, 18, 0, "Invalid date. Unial number must range between 0 and 17."},
        {13, 0, 0, 0, -1, "Invalid date. Kin number must range between 0 and 19."},
        {13, 0, 0, 0, 20, "Invalid date. Kin number must range between 0 and 19."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MessageOf([&] { m.SetLongCount(c.b, c.k, c.t, c.u, c.ki); }), c.message);
        EXPECT_EQ(m.GetText(), text);
    }
    // Valid long counts outside 3000 BC .. AD 3000.
    EXPECT_EQ(MessageOf([&] { m.SetLongCount(19, 0, 0, 0, 0); }).substr(0, 10), "3320282.50");
    // 0.0.0.0.0 is the Mayan epoch, 584282.5, below MinJD.
    EXPECT_EQ(MessageOf([&] { m.SetLongCount(0, 0, 0, 0, 0); }),
              "584282.50 is not within the valid range of 625673.50..2816787.50");
    // The upper ends of each unit are accepted.
    m.SetLongCount(12, 19, 19, 17, 19);
    EXPECT_EQ(m.JD(), 2456281.5L);

    struct TextCase {
        const char* text;
        const char* message;
    };
    // A wrong number of fields quotes the whole text, and a field that does not parse as an
    // integer is quoted alone. Fields that parse but are out of range get the unit's range
    // message. 99999999999 exceeds the int range and is refused as not an integer.
    const TextCase texts[] = {
        {"13.0.0.0", "'13.0.0.0' is not a valid long count (five numbers joined by \".\")"},
        {"13.0.0.0.0.0", "'13.0.0.0.0.0' is not a valid long count (five numbers joined by \".\")"},
        {"", "'' is not a valid long count (five numbers joined by \".\")"},
        {"   ", "'   ' is not a valid long count (five numbers joined by \".\")"},
        {"13.0a.0.0.0", "'0a' is not a valid integer value"},
        {"13.0.0.0.", "'' is not a valid integer value"},
        {"13.x.0.0.0", "'x' is not a valid integer value"},
        {"13.0.0.0.\xC3\xA9", "'\xC3\xA9' is not a valid integer value"},
        {"13.0.-1.0.0", "Invalid date. Tun number must range between 0 and 19."},
        {"-13.0.0.0.0", "Invalid date. Baktun number must range between 0 and 19."},
        {"13.0.0.99999999999.0", "'99999999999' is not a valid integer value"},
    };
    m.SetCalendarJD(2456282.5L);
    for (const auto& t : texts) {
        EXPECT_EQ(MessageOf([&] { m.SetLongCountText(t.text); }), t.message) << t.text;
        EXPECT_EQ(m.GetText(), text) << t.text;
    }
    // The parse errors are raised as EConvertError.
    EXPECT_THROW(m.SetLongCountText("13.0.0.0"), EConvertError);
    // SetDate is refused for the Mayan calendar, and the date is kept.
    EXPECT_EQ(MessageOf([&] { m.SetDate(2000, 1, 0, 1); }), "Invalid date. A Mayan date is set by its long count.");
    EXPECT_EQ(m.GetText(), text);
}

}  // namespace
}  // namespace mv
