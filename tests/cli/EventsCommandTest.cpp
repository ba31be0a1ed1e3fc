// mvcli events end to end: the kinds and their options, the three columns in
// each output form, the scale of the jd column, and bad arguments.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CliRun.hpp"
#include "cli/Cli.hpp"

namespace {

using mv::test::CliRun;

CliRun Events(std::vector<std::string> args)
{
    return mv::test::RunCli(std::move(args), "events");
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream s(text);
    for (std::string l; std::getline(s, l);) lines.push_back(l);
    return lines;
}

TEST(EventsCommand, FullMoonsAsCsvInUTAndET)
{
    // Full moon 2000 January 21, 4:40 UT (published): listed first with --before 0.
    auto r = Events({"--kind", "phase", "--phase", "2", "--start", "2000-01-21 12:00", "--before", "0", "--after", "1",
                     "--format", "csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "jd,text,description");
    EXPECT_EQ(lines[1].substr(0, 5), "24515");
    EXPECT_EQ(lines[1].substr(lines[1].find(','), 18), ",2000-01-21  04:40");
    EXPECT_EQ(lines[1].substr(lines[1].rfind(',')), ",full moon");
    EXPECT_EQ(lines[2].find("2000-02-19"), lines[2].find(',') + 1);
    // 8 decimals in the jd column.
    EXPECT_EQ(lines[1].find(',') - lines[1].find('.') - 1, 8u);

    // ET: the jd column moves by delta T (about 64 s), and so does the text.
    auto e = Events({"--kind", "phase", "--phase", "2", "--start", "2000-01-21 12:00", "--before", "0", "--after", "0",
                     "--format", "csv", "--et"});
    ASSERT_EQ(e.status, 0) << e.err;
    auto elines = Lines(e.out);
    ASSERT_EQ(elines.size(), 2u);
    double ut = std::stod(lines[1].substr(0, lines[1].find(',')));
    double et = std::stod(elines[1].substr(0, elines[1].find(',')));
    EXPECT_NEAR((et - ut) * 86400.0, 63.8, 0.5);
}

TEST(EventsCommand, KindsBodiesAndForms)
{
    struct {
        std::vector<std::string> Args;
        const char* Description;
    } cases[] = {
        {{"--kind", "equinox", "--which", "1"}, "summer solstice"},
        {{"--kind", "besselian"}, "start of Besselian year"},
        {{"--kind", "perigee"}, "Moon: perigee passage"},
        {{"--kind", "apogee"}, "Moon: apogee passage"},
        {{"--kind", "lunar-node", "--node", "1"}, "Moon: descending node passage"},
        {{"--kind", "perihelion", "--body", "earth"}, "Earth: perihelion passage"},
        {{"--kind", "aphelion", "--body", "7"}, "Neptune: aphelion passage"},
        {{"--kind", "node", "--body", "mars", "--node", "0"}, "Mars: ascending node passage"},
        {{"--kind", "conjunction", "--body", "jupiter"}, "Jupiter: conjunction"},
        {{"--kind", "opposition", "--body", "6"}, "Uranus: opposition"},
        {{"--kind", "superior-conjunction", "--body", "venus"}, "Venus: superior conjunction"},
        {{"--kind", "inferior-conjunction", "--body", "1"}, "Mercury: inferior conjunction"},
        {{"--kind", "east-elongation", "--body", "mercury"}, "Mercury: greatest eastern elongation"},
        {{"--kind", "west-elongation", "--body", "venus"}, "Venus: greatest western elongation"},
        {{"--kind", "rise", "--body", "sun", "--place", "Berlin", "--lat", "52.52", "--lon", "13.4"},
         "Sun: rise time (Berlin)"},
        {{"--kind", "culmination", "--body", "9"}, "Moon: culmination time (Berlin (Germany))"},
        {{"--kind", "set", "--body", "pluto"}, "Pluto: set time (Berlin (Germany))"},
    };
    for (auto& c : cases) {
        std::vector<std::string> args = c.Args;
        for (const char* a : {"--start", "2451544.5", "--before", "1", "--after", "1", "--format", "tsv"})
            args.push_back(a);
        auto r = Events(args);
        ASSERT_EQ(r.status, 0) << c.Description << ": " << r.err;
        auto lines = Lines(r.out);
        ASSERT_GE(lines.size(), 3u) << c.Description;
        for (std::size_t i = 1; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].substr(lines[i].rfind('\t') + 1), c.Description);
    }

    auto json =
        Events({"--kind", "besselian", "--start", "2451544.5", "--before", "0", "--after", "0", "--format", "json"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out.substr(0, 14), "[\n {\"jd\": 2451");
    EXPECT_NE(json.out.find("\"description\": \"start of Besselian year\"}"), std::string::npos);
    auto text = Events({"--kind", "besselian", "--start", "2451544.5", "--before", "0", "--after", "0"});
    ASSERT_EQ(text.status, 0);
    EXPECT_NE(Lines(text.out)[0].find("jd  text"), std::string::npos);
}

TEST(EventsCommand, BadArguments)
{
    struct {
        std::vector<std::string> Args;
        int Status;
        const char* Err;
    } cases[] = {
        {{}, 2, "mvcli events: --kind is required (see mvcli events --help)\n"},
        {{"--kind", "eclipse"}, 2, "mvcli events: --kind: unknown kind 'eclipse'\n"},
        {{"--kind", "opposition"}, 2, "mvcli events: --kind opposition needs --body\n"},
        {{"--kind", "opposition", "--body", "venus"}, 2, "mvcli events: Invalid parameter (Body=2).\n"},
        {{"--kind", "east-elongation", "--body", "mars"}, 2, "mvcli events: Invalid parameter (Body=3).\n"},
        {{"--kind", "node", "--body", "earth"}, 2, "mvcli events: Invalid parameter (Body=0).\n"},
        {{"--kind", "rise", "--body", "2"},
         2,
         "mvcli events: --body: 2 is the Earth-Moon barycentre, which does not rise\n"},
        {{"--kind", "rise", "--body", "ceres"},
         2,
         "mvcli events: --body: 'ceres' is not a whole number from 0 to 10\n"},
        {{"--kind", "phase", "--phase", "4"}, 2, "mvcli events: --phase: '4' is not a whole number from 0 to 3\n"},
        {{"--kind", "phase", "--start", "2816788.5"}, 1, "Starting date out of range (2816788.50).\n"},
        {{"--kind", "phase", "--start", "nan"},
         2,
         "mvcli events: --start: 'nan' is not a date/time in range (e.g. 2024-03-20 12:00)\n"},
        {{"--kind", "phase", "--start", "someday"},
         2,
         "mvcli events: --start: 'someday' is not a date/time in range (e.g. 2024-03-20 12:00)\n"},
        {{"--kind", "phase", "--format", "xml"}, 2, "mvcli events: --format: text, csv, tsv or json, not 'xml'\n"},
        {{"--kind", "phase", "--jd", "2451545"}, 2, "mvcli events: --jd: not an option of mvcli events\n"},
        {{"--kind", "rise", "--body", "sun", "--lat", "95"}, 2, nullptr},
    };
    for (auto& c : cases) {
        auto r = Events(c.Args);
        EXPECT_EQ(r.status, c.Status) << r.err;
        if (c.Err) {
            EXPECT_EQ(r.err, c.Err);
        }
        EXPECT_EQ(r.out, "");
    }
    // Steps beyond 512 are clamped, as in the event calculator.
    auto r =
        Events({"--kind", "besselian", "--start", "2451544.5", "--before", "0", "--after", "600", "--format", "csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Lines(r.out).size(), 514u);
}

}  // namespace
