#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "CliRun.hpp"
#include "cli/Cli.hpp"
#include "common/MessageFormat.hpp"
#include "engine/Observer.hpp"
#include "events/RiseSet.hpp"

namespace {

using mv::test::CliRun;

CliRun Cli(std::vector<std::string> args)
{
    return mv::test::RunCli(std::move(args));
}

// A script file that is removed again at the end of the test.
class TScriptFile {
public:
    explicit TScriptFile(const std::string& text)
        : path_(std::filesystem::temp_directory_path() /
                ("mv_script_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".tcs"))
    {
        std::ofstream(path_, std::ios::binary) << text;
    }
    ~TScriptFile() { std::filesystem::remove(path_); }
    std::string Path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

const char* kSixHourly =
    "begin\n  TimeScale := UT;\n  TimeShift := GMT;\n  JD0 := '2025-01-01';\n  StepsA := 2;\n  StepsB := 1;\n"
    "  StepSize := '6:00';\n  CreateList;\nend;";

}  // namespace

TEST(CliScript, PrintsTheListAndTheInformationLine)
{
    const std::string expected =
        "-1,2460676.25000000,2024-12-31  18:00:00\n"
        "0,2460676.50000000,2025-01-01  00:00:00\n"
        "1,2460676.75000000,2025-01-01  06:00:00\n"
        "2,2460677.00000000,2025-01-01  12:00:00\n";
    CliRun r = Cli({"script", "--text", kSixHourly});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "Date/time list created with 4 items [-1..2].\n");

    TScriptFile file(kSixHourly);
    CliRun f = Cli({"script", file.Path()});
    EXPECT_EQ(f.status, 0) << f.err;
    EXPECT_EQ(f.out, expected);

    // The time zone option is the script's StdTimeZone and initial time shift.
    CliRun z = Cli(
        {"script", "--tz", "-18000", "--text", "begin Add(JD('2000-01-01 07:00')); Add(J2000 + StdTimeZone); end;"});
    EXPECT_EQ(z.status, 0) << z.err;
    EXPECT_EQ(z.out, "0,2451544.79166667,2000-01-01  02:00:00\n1,2451545.00000000,2000-01-01  07:00:00\n");
}

TEST(CliScript, FailuresAndUsage)
{
    CliRun e = Cli({"script", "--text", "begin\n  Add(J2000);\n  StepsA := 5000;\nend;"});
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.out, "");
    EXPECT_EQ(e.err, "Error [Line 3]: StepsA out of range (0..1024).\n");

    CliRun empty = Cli({"script", "--text", "begin\nend;"});
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err, "Error: Empty date/time list.\n");

    struct {
        std::vector<std::string> args;
        std::string err;
    } usage[] = {
        {{"script"}, "mvcli script: no script given (see mvcli script --help)\n"},
        {{"script", "--text"}, "mvcli script: --text needs a value\n"},
        {{"script", "a.tcs", "--text", "begin end;"}, "mvcli script: give one script: a file or --text\n"},
        {{"script", "--et", "a.tcs"}, "mvcli script: unknown option '--et' (see mvcli script --help)\n"},
        {{"script", "/no/such/dir/x.tcs"}, "mvcli script: cannot read the script file '/no/such/dir/x.tcs'\n"},
        {{"script", "--lat", "91", "--text", "begin Add(J2000); end;"},
         "mvcli script: Geographic latitude out of range (91 degrees).\n"},
    };
    for (const auto& u : usage) {
        CliRun r = Cli(u.args);
        EXPECT_EQ(r.status, 2) << u.err;
        EXPECT_EQ(r.err, u.err);
        EXPECT_EQ(r.out, "");
    }
    CliRun h = Cli({"script", "--help"});
    EXPECT_EQ(h.status, 0);
    EXPECT_NE(h.out.find("mvcli script FILE"), std::string::npos);
    EXPECT_NE(Cli({"--help"}).out.find("script FILE"), std::string::npos);
}

TEST(CliScript, ObserverOptionsReachTheEventFunctions)
{
    // Sunrise at Sydney from 2025-06-01 0h UT, against the rise/set calculator itself.
    constexpr long double Deg = std::numbers::pi_v<long double> / 180.0L;
    mv::TObserverData sydney;
    sydney.SetGeoLatitude(-33.87L * Deg);
    sydney.SetGeoLongitude(-151.21L * Deg);
    mv::TRCSCalculator rcs;
    rcs.SetObserver(sydney);
    rcs.SetStartJD(2460827.5L);
    rcs.Calculate();
    ASSERT_EQ(rcs.RiseCount(), 1);
    CliRun r = Cli({"script", "--lat", "-33.87", "--lon", "151.21", "--tz", "36000", "--text",
                    "begin Add(Rise(2460827.5, Sun)); end;"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find(',', 2)), "0," + mv::FloatToFixed(rcs.Rise().JD(), 8));
}

TEST(CliTable, ScriptGivesTheListOfItsInstants)
{
    const std::vector<std::string> request = {"--type", "3", "--bodies", "moon", "--format", "csv"};
    auto with = [&request](std::vector<std::string> args) {
        args.insert(args.begin(), "table");
        args.insert(args.end(), request.begin(), request.end());
        return Cli(args);
    };
    CliRun series = with({"--start", "2024-12-31 18:00", "--step", "6:00", "--count", "4"});
    ASSERT_EQ(series.status, 0) << series.err;
    // A script's list shows no seconds unless it asks for them.
    CliRun noSeconds = with({"--script-text", kSixHourly});
    ASSERT_EQ(noSeconds.status, 0) << noSeconds.err;
    EXPECT_NE(noSeconds.out.find("\n-1,2024-12-31  18:00,"), std::string::npos);
    const std::string withSeconds = std::string(kSixHourly).replace(5, 0, "  ShowSeconds := true;\n");
    CliRun text = with({"--script-text", withSeconds});
    ASSERT_EQ(text.status, 0) << text.err;
    TScriptFile file(withSeconds);
    CliRun fromFile = with({"--script", file.Path()});
    ASSERT_EQ(fromFile.status, 0) << fromFile.err;
    // Same instants, same rows; only the index column differs (-1 .. 2 against 0 .. 3).
    auto rows = [](const std::string& csv) {
        std::vector<std::string> out;
        std::istringstream in(csv);
        for (std::string line; std::getline(in, line);) out.push_back(line.substr(line.find(',') + 1));
        return out;
    };
    EXPECT_EQ(rows(text.out), rows(series.out));
    EXPECT_EQ(fromFile.out, text.out);
    EXPECT_EQ(text.out.find("\n-1,"), text.out.find('\n'));

    // The script's time scale and time shift replace the options'.
    CliRun et =
        with({"--time-shift", "3600", "--script-text", "begin ShowSeconds := true; TimeScale := ET; Add(J2000); end;"});
    ASSERT_EQ(et.status, 0) << et.err;
    CliRun etSeries = with({"--et", "--time-shift", "3600", "--jd", "2451545"});
    EXPECT_EQ(et.out, etSeries.out);

    CliRun bad = with({"--script-text", "begin\n  JD0 := 'someday';\nend;"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err, "mvcli table: Error [Line 2]: JD0: Invalid date/time statement.\n");
    CliRun missing = with({"--script", "/no/such/file.tcs"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "mvcli table: cannot read the script file '/no/such/file.tcs'\n");
}
