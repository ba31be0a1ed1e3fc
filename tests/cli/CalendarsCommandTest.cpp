#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CliRun.hpp"
#include "cli/Cli.hpp"

namespace {

using mv::test::CliRun;

CliRun Calendars(std::vector<std::string> args)
{
    return mv::test::RunCli(std::move(args), "calendars");
}

TEST(CalendarsCommand, PrintsEveryRowForAJulianDate)
{
    auto r = Calendars({"--jd", "2456282.5"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Checked against convertdate: 1434-02-07 AH, 5773-10-08 AM (a year of 353 days),
    // Egyptian 2761-09-05 and Coptic 1729-04-11 for the day that began at noon on December 20.
    const char* expected =
        "Julian/Gregorian calendar (1582-10-15)  2012-12-21.000     \xC2\xB7\n"
        "Gregorian calendar (proleptic)          2012-12-21.000     \xC2\xB7\n"
        "Julian calendar                         2012-12-08.000     \xC2\xB7\n"
        "Islamic calendar                        1434 Safar 07.250  \xC2\xB7\n"
        "Hebrew calendar                         5773 Tevet 08.250  -\n"
        "Egyptian calendar                       2761 IX 05.500\n"
        "Coptic calendar                         1729 Koiak 11.500\n"
        "Mayan long count                        13.00.00.00.00\n"
        "Haab                                    3 Kankin\n"
        "Tzolkin                                 4 Ahau\n"
        "Julian day number                       2456282.50000\n";
    EXPECT_EQ(r.out, expected);
}

TEST(CalendarsCommand, CsvTimeShiftAndIntroduction)
{
    auto r = Calendars({"--format", "csv", "--jd", "2299160.5", "--time-shift", "3600", "--introduction", "2361221.5"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string header, first;
    std::getline(lines, header);
    std::getline(lines, first);
    EXPECT_EQ(header, "calendar,date,mark");
    EXPECT_EQ(first, "Julian/Gregorian calendar (1752-09-14),* 1582-10-05.042,");
    EXPECT_NE(r.out.find("\nGregorian calendar (proleptic),1582-10-15.042,\n"), std::string::npos);
    EXPECT_NE(r.out.find("\nJulian day number,2299160.50000,\n"), std::string::npos);
}

TEST(CalendarsCommand, ConvertsATypedDate)
{
    struct Case {
        const char* from;
        const char* date;
        const char* jdLine;
    };
    const Case cases[] = {
        {"gregorian", "2012-12-21", "Julian day number                       2456282.50000"},
        {"julian-gregorian", "1582-10-04.5", "Julian day number                       2299160.00000"},
        {"julian", "-2999-01-01", "Julian day number                       625673.50000"},
        {"islamic", "1429-1-1", "Julian day number                       2454475.25000"},  // 2008-01-09 18h
        {"hebrew", "5768-7-1", "Julian day number                       2454356.25000"},   // 2007-09-12 18h
        {"egyptian", "1-1-1", "Julian day number                       1448638.00000"},
        {"coptic", "1-1-1.25", "Julian day number                       1825030.25000"},
        {"mayan", "13.0.0.0.0", "Julian day number                       2456282.50000"},
    };
    for (const auto& c : cases) {
        auto r = Calendars({"--from", c.from, "--date", c.date});
        ASSERT_EQ(r.status, 0) << c.from << " " << r.err;
        EXPECT_NE(r.out.find(c.jdLine), std::string::npos) << c.from << "\n" << r.out;
    }
}

TEST(CalendarsCommand, InvalidDatesAndUsage)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* err;  // start of the error output
    };
    const std::string range = " is not within the valid range of 625673.50..2816787.50\n";
    const Case cases[] = {
        {{"--from", "gregorian", "--date", "2001-02-29"}, 1, "Invalid day number\n"},
        {{"--from", "gregorian", "--date", "2001-13-01"}, 1, "Invalid month number\n"},
        {{"--from", "gregorian", "--date", "3001-01-01"}, 1, "Invalid year number\n"},
        {{"--from", "julian-gregorian", "--date", "1582-10-10"}, 1, "Invalid day number\n"},
        {{"--from", "hebrew", "--date", "5767-13-01"}, 1, "Invalid month number\n"},
        {{"--from", "gregorian", "--date", "2001/02/28"}, 1, "'2001/02/28' is not a valid date (Y-M-D[.fraction])\n"},
        {{"--from", "gregorian", "--date", "2001-x-28"}, 1, "'x' is not a valid integer value\n"},
        {{"--from", "mayan", "--date", "13.0.0.0"},
         1,
         "'13.0.0.0' is not a valid long count (five numbers joined by \".\")\n"},
        {{"--from", "mayan", "--date", "13.0.0.0.0.0"},
         1,
         "'13.0.0.0.0.0' is not a valid long count (five numbers joined by \".\")\n"},
        {{"--from", "mayan", "--date", "13.0.-1.0.0"}, 1, "Invalid date. Tun number must range between 0 and 19.\n"},
        {{"--from", "mayan", "--date", "13.a.0.0.0"}, 1, "'a' is not a valid integer value\n"},
        {{"--jd", "3000000"}, 1, "3000000.00 is not within the valid range of 625673.50..2816787.50\n"},
        {{"--jd", "nan"}, 1, "'nan' is not a valid floating point value\n"},
        {{"--jd", "2451545", "--time-shift", "50000"},
         1,
         "50000.00 is not within the valid range of -43200.00..43200.00\n"},
        {{"--jd", "2451545", "--introduction", "2299160"},
         1,
         "Introduction of Gregorian calendar must be after 1582-10-15.\n"},
        {{}, 2, "mvcli calendars: give --jd, or --from with --date\n"},
        {{"--from", "gregorian"}, 2, "mvcli calendars: give --jd, or --from with --date\n"},
        {{"--jd", "2451545", "--from", "julian", "--date", "1-1-1"}, 2, "mvcli calendars: give either"},
        {{"--from", "aztec", "--date", "1-1-1"}, 2, "mvcli calendars: unknown calendar 'aztec'\n"},
        {{"--jd", "2451545", "--format", "xml"}, 2, "mvcli calendars: unknown format 'xml'\n"},
        {{"--jd"}, 2, "mvcli calendars: option '--jd' needs a value\n"},
        {{"--jd", "2451545", "--bogus", "1"}, 2, "mvcli calendars: unknown option '--bogus'\n"},
    };
    for (const auto& c : cases) {
        auto r = Calendars(c.args);
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        EXPECT_EQ(r.status, c.status) << joined << r.err;
        EXPECT_EQ(r.err.substr(0, std::string(c.err).size()), c.err) << joined;
        EXPECT_EQ(r.out, "") << joined;
    }
    auto help = Calendars({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: mvcli calendars --jd JD"), std::string::npos);
}

}  // namespace
