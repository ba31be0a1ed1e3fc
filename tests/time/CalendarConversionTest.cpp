/*
 * Tests of TCalendarConversion, which holds one Julian Day shared by eight calendar rows. Each
 * setting, such as the time shift or the Gregorian introduction, applies to every row at once. A
 * date can be set as a JD, typed per calendar, given as a Mayan long count or stepped by months.
 * Each change refills every row, and an invalid input raises an error whose text MessageOf
 * captures. That error leaves all rows, the JD and the settings as they were, which the Texts
 * snapshot verifies.
 */
#include "TestSupport.hpp"
#include "time/CalendarConversion.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "common/Errors.hpp"

namespace mv {
namespace {

// Quiet NaN shows that the range checks of SetJD and SetTimeShift reject a value that is no
// number.
constexpr Extended kNaN = std::numeric_limits<Extended>::quiet_NaN();

using mv::test::MessageOf;

// Caption, date text and mark of every row, one line each; comparing two snapshots proves a failed
// call changed nothing.
std::string Texts(const TCalendarConversion& c)
{
    std::string s;
    for (const auto& r : c.Rows()) s += r.Caption + "|" + r.DateText + "|" + r.Mark + "\n";
    return s;
}

TEST(CalendarConversion, RowsAtTheStartDate)
{
    TCalendarConversion c;
    // JD 2451544.5 is 2000 January 1 at midnight, since Julian Days begin at noon.
    EXPECT_EQ(c.JD(), 2451544.5L);
    auto rows = c.Rows();
    ASSERT_EQ(rows.size(), 8u);
    const char* captions[] = {"Julian/Gregorian calendar (1582-10-15)",
                              "Gregorian calendar (proleptic)",
                              "Julian calendar",
                              "Islamic calendar",
                              "Hebrew calendar",
                              "Egyptian calendar",
                              "Coptic calendar",
                              "Mayan calendars"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(rows[i].Caption, captions[i]);
        // Rows come in the order of the TCalendarKind values 0 to 7.
        EXPECT_EQ(rows[i].Kind, static_cast<TCalendarKind>(i));
        EXPECT_EQ(rows[i].DateText, c.Calendar(rows[i].Kind).GetText());
    }
    EXPECT_EQ(rows[1].YearText, "2000");
    EXPECT_EQ(rows[1].MonthText, "January");
    EXPECT_EQ(rows[1].DayText, "1.000");
    EXPECT_EQ(rows[1].Mark, "\xC2\xB7");  // 2000 is a leap year
    EXPECT_TRUE(rows[1].Leap);
    // The Julian date runs 13 days behind the Gregorian one.
    EXPECT_EQ(rows[2].DateText, "1999-12-19.000");
    EXPECT_EQ(rows[2].Mark, "");
    EXPECT_EQ(rows[3].YearSuffix, "AH");
    // At midnight the Islamic and Hebrew rows show .250, so their day is counted from 6 hours
    // earlier. The Egyptian and Coptic rows show .500 and count from noon.
    EXPECT_EQ(rows[3].DateText, "1420 Ramadan 24.250");
    EXPECT_EQ(rows[3].Mark, "\xC2\xB7");  // 1420 AH has 355 days
    // Hebrew 5760: 385 days, a complete leap year.
    EXPECT_EQ(rows[4].DateText, "5760 Tevet 23.250");
    EXPECT_EQ(rows[4].Mark, "+");
    EXPECT_TRUE(rows[4].Red);
    EXPECT_EQ(rows[4].MonthsPerYear, 13);
    EXPECT_EQ(rows[5].DateText, "2748 IX 12.500");
    EXPECT_EQ(rows[6].DateText, "1716 Koiak 21.500");
    EXPECT_EQ(rows[7].LongCount, "12.19.06.15.02");
    EXPECT_EQ(rows[7].Haab, "10 Kankin");
    EXPECT_EQ(rows[7].Tzolkin, "11 Ik");
}

// The expected values show the rule. The mark follows the year length: 353 or 383 days gives "-",
// 354 or 384 gives the middle mark, and 355 or 385 gives "+". Red is set for the 13-month years of
// 383 to 385 days.
TEST(CalendarConversion, HebrewYearMarks)
{
    TCalendarConversion c;
    struct Case {
        int year;
        const char* mark;
        bool red;
    };
    // Year lengths (convertdate): 5765 383 days, 5766 354, 5767 355, 5768 383, 5769 354,
    // 5771 385, 5773 353.
    const Case cases[] = {{5765, "-", true},         {5766, "\xC2\xB1", false}, {5767, "+", false}, {5768, "-", true},
                          {5769, "\xC2\xB1", false}, {5771, "+", true},         {5773, "-", false}};
    for (const auto& k : cases) {
        // SetDate takes kind, year, month, day fraction and whole day.
        c.SetDate(TCalendarKind::Hebrew, k.year, 7, 0.5L, 10);
        auto row = c.Row(TCalendarKind::Hebrew);
        EXPECT_EQ(row.Mark, k.mark) << k.year;
        EXPECT_EQ(row.Red, k.red) << k.year;
    }
}

TEST(CalendarConversion, SettingsApplyToEveryRow)
{
    TCalendarConversion c;
    // 3600 seconds are stored as 1/24 of a day in each calendar, so midnight shows as day 1.042.
    c.SetTimeShift(3600);
    EXPECT_EQ(c.TimeShift(), 3600);
    for (int i = 0; i < CalendarKindCount; ++i)
        EXPECT_EQ(c.Calendar(static_cast<TCalendarKind>(i)).TimeShift(), 3600.0L / 86400.0L);
    EXPECT_EQ(c.Row(TCalendarKind::Gregorian).DayText, "1.042");
    // With the reform moved to JD 2361221.5 (1752-09-14), JD 2299160.5 is still shown as a Julian
    // date in that row.
    c.SetIntroduction(2361221.5L);
    EXPECT_EQ(c.Row(TCalendarKind::JulianGregorian).Caption, "Julian/Gregorian calendar (1752-09-14)");
    c.SetJD(2299160.5L);
    EXPECT_EQ(c.Row(TCalendarKind::JulianGregorian).DateText, "* 1582-10-05.042");

    const std::string before = Texts(c);
    EXPECT_EQ(MessageOf([&] { c.SetJD(kNaN); }), "NAN is not within the valid range of 625673.50..2816787.50");
    // The lower bound 625673.5 itself is accepted; the JD is set back to 2299160.5 next so the
    // snapshot still matches.
    EXPECT_EQ(MessageOf([&] { c.SetJD(625673.5L); }), "(no error)");
    c.SetJD(2299160.5L);
    // The limit is ±43200 seconds, i.e. ±12 hours.
    EXPECT_EQ(MessageOf([&] { c.SetTimeShift(43201); }),
              "43201.00 is not within the valid range of -43200.00..43200.00");
    EXPECT_NE(MessageOf([&] { c.SetTimeShift(kNaN); }), "(no error)");
    EXPECT_EQ(MessageOf([&] { c.SetIntroduction(2299160.4L); }),
              "Introduction of Gregorian calendar must be after 1582-10-15.");
    EXPECT_EQ(Texts(c), before);
    EXPECT_EQ(c.TimeShift(), 3600);
    EXPECT_EQ(c.Introduction(), 2361221.5L);
}

TEST(CalendarConversion, TypedDatesSetEveryRow)
{
    TCalendarConversion c;
    // Year and day are parsed from text and the month is a number. Day 10.5 is noon, so the JD is
    // a whole number.
    c.EnterDate(TCalendarKind::Gregorian, "2008", 1, "10.5");
    EXPECT_EQ(c.JD(), 2454476.0L);
    EXPECT_EQ(c.Row(TCalendarKind::Islamic).DateText, "1429 Muharram 01.750");
    // Surrounding spaces in the year are ignored. Hebrew day 15 at midnight shows as .750 in the
    // Gregorian row because the Hebrew day begins 6 hours earlier.
    c.EnterDate(TCalendarKind::Hebrew, " 5768 ", 1, "15");
    EXPECT_EQ(c.Row(TCalendarKind::Gregorian).DateText, "2008-04-19.750");
    c.EnterDate(TCalendarKind::Julian, "-2999", 1, "1");
    // Julian -2999 January 1 is exactly the lower bound of the JD range.
    EXPECT_EQ(c.JD(), 625673.5L);
    c.SetLongCount("13.0.0.0.0");
    EXPECT_EQ(c.JD(), 2456282.5L);
    EXPECT_EQ(c.Row(TCalendarKind::Gregorian).DateText, "2012-12-21.000");
    c.SetJD(2451545.0L);
    c.SetLongCount("13.0.0.0.0");  // keeps the time of day
    EXPECT_EQ(c.JD(), 2456283.0L);
    // The explicit fraction 0 replaces the kept time of day with midnight.
    c.SetLongCount("13.0.0.0.0", Extended{0});
    EXPECT_EQ(c.JD(), 2456282.5L);
}

// Each invalid input must raise the calendar-specific year or day message and leave every row
// untouched. Month numbers out of range and the days dropped by the reform count as day faults. A
// valid Julian date beyond the upper bound counts as a year fault.
TEST(CalendarConversion, InvalidTypedDatesKeepTheDate)
{
    TCalendarConversion c;
    c.SetJD(2454476.0L);
    const std::string before = Texts(c);
    struct Case {
        TCalendarKind kind;
        const char* year;
        int month;
        const char* day;
        char fault;  // 'y' year message, 'd' day message
    };
    const Case cases[] = {
        {TCalendarKind::Gregorian, "abc", 1, "1", 'y'},
        {TCalendarKind::Gregorian, "", 1, "1", 'y'},
        {TCalendarKind::Gregorian, "3001", 1, "1", 'y'},
        {TCalendarKind::Gregorian, "-3000", 1, "1", 'y'},
        {TCalendarKind::Gregorian, "99999999999", 1, "1", 'y'},
        {TCalendarKind::Julian, "3000", 12, "31", 'y'},  // a valid date after AD 3000 January 1
        {TCalendarKind::Islamic, "2452", 1, "1", 'y'},
        {TCalendarKind::Hebrew, "760", 7, "1", 'y'},
        {TCalendarKind::Egyptian, "\xC3\xA9", 1, "1", 'y'},
        {TCalendarKind::Gregorian, "2000", 2, "30", 'd'},
        {TCalendarKind::Gregorian, "2000", 1, "0", 'd'},
        {TCalendarKind::Gregorian, "2000", 1, "0.5", 'd'},
        {TCalendarKind::Gregorian, "2000", 1, "", 'd'},
        {TCalendarKind::Gregorian, "2000", 1, "  ", 'd'},
        {TCalendarKind::Gregorian, "2000", 1, "x", 'd'},
        {TCalendarKind::Gregorian, "2000", 1, "nan", 'd'},
        {TCalendarKind::Gregorian, "2000", 1, "1e300", 'd'},
        {TCalendarKind::Gregorian, "2000", 13, "1", 'd'},
        {TCalendarKind::Gregorian, "2000", 0, "1", 'd'},
        {TCalendarKind::JulianGregorian, "1582", 10, "10", 'd'},
        {TCalendarKind::Hebrew, "5767", 13, "1", 'd'},  // no Adar II in a common year
        {TCalendarKind::Coptic, "1724", 13, "6", 'd'},
        {TCalendarKind::Mayan, "13", 1, "1", 'd'},
    };
    for (const auto& k : cases) {
        const std::string expected = std::string("Invalid calendar date (") + (k.fault == 'y' ? "year" : "day") +
                                     " number in " + c.CalendarName(k.kind) + ").";
        EXPECT_EQ(MessageOf([&] { c.EnterDate(k.kind, k.year, k.month, k.day); }), expected)
            << k.year << "-" << k.month << "-" << k.day;
        EXPECT_EQ(Texts(c), before) << k.year << "-" << k.month << "-" << k.day;
    }
    EXPECT_EQ(c.CalendarName(TCalendarKind::JulianGregorian), "Julian/Gregorian calendar");
    EXPECT_EQ(MessageOf([&] { c.EnterDate(TCalendarKind::Hebrew, "5767", 13, "1"); }),
              "Invalid calendar date (day number in Hebrew calendar).");
    // The long count keeps its own messages.
    EXPECT_EQ(MessageOf([&] { c.SetLongCount("13.0.0.0"); }),
              "'13.0.0.0' is not a valid long count (five numbers joined by \".\")");
    EXPECT_EQ(MessageOf([&] { c.SetLongCount("13.0.0.18.0"); }),
              "Invalid date. Unial number must range between 0 and 17.");
    EXPECT_EQ(Texts(c), before);
    EXPECT_EQ(c.JD(), 2454476.0L);
}

TEST(CalendarConversion, MonthSteppingStaysInTheYear)
{
    TCalendarConversion c;
    // StepMonth clamps the day to the target month: 31 becomes February 29 in 2000. The clamped
    // day 29 then stays for March.
    c.SetDate(TCalendarKind::Gregorian, 2000, 1, 0.25L, 31);
    c.StepMonth(TCalendarKind::Gregorian, +1);
    EXPECT_EQ(c.Row(TCalendarKind::Gregorian).DateText, "2000-02-29.250");
    c.StepMonth(TCalendarKind::Gregorian, +1);
    EXPECT_EQ(c.Row(TCalendarKind::Gregorian).DateText, "2000-03-29.250");
    c.SetDate(TCalendarKind::Gregorian, 2000, 1, 0.25L, 15);
    // Stepping wraps inside the year, so January minus one month gives December of 2000, not of
    // 1999.
    c.StepMonth(TCalendarKind::Gregorian, -1);
    EXPECT_EQ(c.Row(TCalendarKind::Gregorian).DateText, "2000-12-15.250");
    c.StepMonth(TCalendarKind::Gregorian, +1);
    EXPECT_EQ(c.Row(TCalendarKind::Gregorian).DateText, "2000-01-15.250");
    // Hebrew leap year: Adar II is followed by Nisan of the same year.
    c.SetDate(TCalendarKind::Hebrew, 5768, 13, 0, 29);
    c.StepMonth(TCalendarKind::Hebrew, +1);
    EXPECT_EQ(c.Row(TCalendarKind::Hebrew).DateText, "5768 Nisan 29.000");
    c.StepMonth(TCalendarKind::Hebrew, -1);
    EXPECT_EQ(c.Row(TCalendarKind::Hebrew).DateText, "5768 Adar II 29.000");
    // Egyptian: the epagomenal days.
    c.SetDate(TCalendarKind::Egyptian, 2748, 12, 0, 30);
    // Day 30 of month 12 becomes day 5 of the epagomenal days, the last day of that short period.
    c.StepMonth(TCalendarKind::Egyptian, +1);
    EXPECT_EQ(c.Row(TCalendarKind::Egyptian).DateText, "2748 EP 05.000");
    // Julian/Gregorian: the days dropped by the reform are skipped.
    c.SetDate(TCalendarKind::JulianGregorian, 1582, 9, 0, 10);
    // The target 1582-10-10 falls among the dropped days, so the step lands on 1582-10-15.
    c.StepMonth(TCalendarKind::JulianGregorian, +1);
    EXPECT_EQ(c.Row(TCalendarKind::JulianGregorian).DateText, "1582-10-15.000");
    // Outside the range: the date stays.
    c.SetDate(TCalendarKind::Gregorian, 3000, 1, 0, 1);
    EXPECT_NE(MessageOf([&] { c.StepMonth(TCalendarKind::Gregorian, +1); }), "(no error)");
    EXPECT_EQ(c.Row(TCalendarKind::Gregorian).DateText, "3000-01-01.000");
}

}  // namespace
}  // namespace mv
