/*
 * Checks mvcli's help, version and unknown-command handling and its date command, which turns
 * calendar text into a Julian date and a Julian date back into text. RunCli gets no command here,
 * so each argument vector starts with the command itself. Output is compared as exact strings,
 * including eight decimals and two spaces between date and time. Failures must exit 1 with nothing
 * on stdout and the exact message on stderr.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "CliRun.hpp"
#include "cli/Cli.hpp"

namespace {

using mv::test::CliRun;

// Passes no command, so the first argument acts as the command.
CliRun Cli(std::vector<std::string> args)
{
    return mv::test::RunCli(std::move(args));
}

}  // namespace

TEST(CliDate, HelpAndVersion)
{
    CliRun h = Cli({"--help"});
    EXPECT_EQ(h.status, 0);
    EXPECT_NE(h.out.find("date"), std::string::npos);
    CliRun v = Cli({"--version"});
    EXPECT_EQ(v.status, 0);
    // MV_VERSION is a string literal from the build, concatenated with the surrounding literals at
    // compile time.
    EXPECT_EQ(v.out, "mvcli " MV_VERSION "\n");
    CliRun u = Cli({"no-such-command"});
    EXPECT_NE(u.status, 0);
    EXPECT_NE(u.err.find("unknown command"), std::string::npos);
}

TEST(CliDate, TextToJulianDate)
{
    // Meeus ch. 7: 1957 October 4.81 = JD 2436116.31; 333 January 27, 12h = 1842713.0.
    struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"date", "2000-01-01", "12:00"}, "2451545.00000000\n"},
        {{"date", "2000-01-01 12:00"}, "2451545.00000000\n"},
        {{"date", "1957-10-04", "19:26:24"}, "2436116.31000000\n"},
        {{"date", "333-1-27", "12:00"}, "1842713.00000000\n"},
        {{"date", "0-1-1"}, "1721057.50000000\n"},  // 1 BC
        {{"date", "--shift", "3600", "2000-01-01", "13:00"}, "2451545.00000000\n"},
    };
    for (auto& c : cases) {
        CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

TEST(CliDate, JulianDateToText)
{
    struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"date", "--jd", "2451545"}, "2000-01-01  12:00:00\n"},
        {{"date", "--jd", "2451545", "--shift", "-43200"}, "2000-01-01  00:00:00\n"},
        {{"date", "--jd", "2299160.5"}, "1582-10-15  00:00:00\n"},
        {{"date", "--jd", "2299159.5"}, "1582-10-04  00:00:00\n"},
        {{"date", "--jd", "625673.5"}, "-2999-01-01  00:00:00\n"},
        {{"date", "--jd", "2816787.5"}, "3000-01-01  00:00:00\n"},
    };
    for (auto& c : cases) {
        CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

TEST(CliDate, ErrorsPrintTheMessageAndExitOne)
{
    struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"date", "2007-2-29"}, "Invalid date: date does not exist (2007-2-29)\n"},
        {{"date", "2008/03/05"}, "Invalid date format (2008/03/05).\n"},
        {{"date", "--jd", "625673.4"}, "Julian date out of range (625673.40).\n"},
        {{"date", "--jd", "NaN"}, "'NaN' is not a valid floating point value\n"},
        {{"date", "--jd", "2451545", "--shift", "43201"}, "Time shift out of range (43201).\n"},
        {{"date", "2000-01-01", "24:00"}, "hour out of range in time-string (24)\n"},
    };
    for (auto& c : cases) {
        CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
    // date with no argument, and --jd with no value, both exit 1.
    EXPECT_EQ(Cli({"date"}).status, 1);
    EXPECT_EQ(Cli({"date", "--jd"}).status, 1);
}
