// mvcli table with JPL ephemerides: --de N|auto, --spk, --de-dir, --de-list,
// a document naming its JPL ephemeris, and the failures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "CliRun.hpp"
#include "engine/Ephemeris.hpp"
#include "store/Document.hpp"
#include "time/DateTimeList.hpp"
#include "timecontrol/TimeControl.hpp"

namespace fs = std::filesystem;
using namespace mv;
using mv::test::CliRun;
using mv::test::RunCli;

namespace {

void Copy(const std::string& fixture, const fs::path& to)
{
    fs::copy_file(fs::path(MV_SOURCE_DIR) / "tests/sources/data" / fixture, to, fs::copy_options::overwrite_existing);
}

// The numbers of a --raw table (all cells after the index, datetime and jd).
std::vector<double> Numbers(const std::string& text)
{
    std::vector<double> v;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::istringstream s(line);
        s.imbue(std::locale::classic());
        std::string cell;
        for (int field = 0; s >> cell; ++field)
            if (field >= 4) v.push_back(std::stod(cell));  // index, date, time, jd, then the values
    }
    return v;
}

double LargestDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    EXPECT_EQ(a.size(), b.size());
    double worst = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) worst = std::max(worst, std::fabs(a[i] - b[i]));
    return worst;
}

class JPLOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("mv_jplcli_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "jpl");
        Copy("de405_1999_2001_be.bin", dir / "jpl" / "lnxp1999.405");
        Copy("de200_2000_be.bin", dir / "jpl" / "de200.bin");
        Copy("de405_2000_mixed.bsp", dir / "jpl" / "de405_2000.bsp");
    }
    void TearDown() override { fs::remove_all(dir); }

    CliRun Table(std::vector<std::string> more)
    {
        std::vector<std::string> args = {"table", "--type",  "3",    "--bodies",   "sun,moon,mars,pluto", "--columns",
                                         "0,1",   "--raw",   "--et", "--start",    "2451545.0",           "--step",
                                         "0.5",   "--count", "20",   "--data-dir", dir.string()};
        args.insert(args.end(), more.begin(), more.end());
        return RunCli(args);
    }
    std::string JPL() const { return (dir / "jpl").string(); }

    fs::path dir;
};

}  // namespace

TEST_F(JPLOptionsTest, ListsTheVersionsOfTheDirectory)
{
    fs::create_directories(dir / "jpl" / "sub");
    std::ofstream(dir / "jpl" / "readme.txt") << "not an ephemeris";
    std::vector<char> broken(9000, 0);
    broken[2843] = 7;  // a plausible DE number (7) without a usable header
    std::ofstream(dir / "jpl" / "broken.eph", std::ios::binary).write(broken.data(), static_cast<long>(broken.size()));
    const CliRun r = RunCli({"table", "--de-list", "--de-dir", JPL()});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string d = JPL() + "/";
    EXPECT_EQ(r.out, "JPL ephemerides in " + d +
                         ":\n"
                         "  DE200        1999-12-24 .. 2000-02-26  (JD 2451536.5 .. 2451600.5)\n"
                         "      de200.bin\n"
                         "  DE405        1998-12-05 .. 2001-01-11  (JD 2451152.5 .. 2451920.5)\n"
                         "      lnxp1999.405\n"
                         "  DE405 (SPK)  1999-10-21 .. 2000-07-03  (JD 2451472.5 .. 2451728.5)\n"
                         "      de405_2000.bsp\n"
                         "  not readable: broken.eph: Error reading ephemeris file header. (File: " +
                         d + "broken.eph)\n");
    // The data directory when --de-dir is not given.
    const CliRun empty = RunCli({"table", "--de-list", "--data-dir", dir.string()});
    EXPECT_EQ(empty.out, "JPL ephemerides in " + dir.string() + "/:\n  none\n");
}

TEST_F(JPLOptionsTest, VersionsKernelsAndTheSeries)
{
    const CliRun file = Table({"--de", "405", "--de-dir", JPL()});
    const CliRun kernel = Table({"--de", "405", "--spk", "--de-dir", JPL()});
    const CliRun autoPick = Table({"--de", "auto", "--de-dir", JPL()});
    const CliRun de200 = Table({"--de", "200", "--de-dir", JPL()});
    const CliRun series = Table({});
    for (const CliRun* r : {&file, &kernel, &autoPick, &de200, &series}) ASSERT_EQ(r->status, 0) << r->err;
    EXPECT_EQ(autoPick.out, file.out);  // DE405 is the newest; its file before its kernel
    const double fileVsKernel = LargestDifference(Numbers(file.out), Numbers(kernel.out));
    const double fileVsSeries = LargestDifference(Numbers(file.out), Numbers(series.out));
    const double fileVs200 = LargestDifference(Numbers(file.out), Numbers(de200.out));
    std::printf("mvcli --raw, DE405 file against: its SPK kernel %.2e deg, DE200 %.2e deg, the series %.2e deg\n",
                fileVsKernel, fileVs200, fileVsSeries);
    EXPECT_EQ(Numbers(file.out).size(), 20u * 4 * 2);
    EXPECT_LT(fileVsKernel, 1e-8);  // the same coefficients: micro-arcseconds (light-time iteration, AU scale)
    EXPECT_GT(fileVsSeries, 1e-6);  // another ephemeris, tenths of an arcsecond
    EXPECT_LT(fileVsSeries, 1e-3);
    EXPECT_GT(fileVs200, 1e-6);
    // Only a kernel for --spk with auto.
    const CliRun autoKernel = Table({"--de", "auto", "--spk", "--de-dir", JPL()});
    EXPECT_EQ(autoKernel.out, kernel.out);
    // auto in a directory without JPL files: the series, and a note.
    const CliRun none = Table({"--de", "auto"});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, series.out);
    EXPECT_EQ(none.err, "mvcli table: no JPL ephemeris in " + dir.string() + "/; the built-in series DE404 is used\n");
}

TEST_F(JPLOptionsTest, Failures)
{
    const CliRun missing = Table({"--de", "430", "--de-dir", JPL()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err,
              "Could not initialize ephemeris.\nNo JPL DE430 ephemeris in the directory.\n(" + JPL() + "/)\n");
    const CliRun outside = Table({"--de", "200", "--de-dir", JPL(), "--start", "2451700.5"});
    EXPECT_EQ(outside.status, 1);
    EXPECT_NE(outside.err.find("Julian date out of range."), std::string::npos) << outside.err;
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--spk"}, {"--de", "abc"}, {"--de", "0"}, {"--de", "10000"}}) {
        const CliRun r = Table(bad);
        EXPECT_EQ(r.status, 2) << bad[0] << " " << r.err;
    }
}

TEST_F(JPLOptionsTest, ADocumentNamesItsEphemeris)
{
    // A document made with the DE405 kernel.
    const fs::path doc = dir / "kernel.mv";
    {
        TEphemeris eph(405, JPL());
        eph.SetPlanetarySource(405, TDEFormat::SPK, JPL());
        TTimeControl control(eph.Observer());
        TDocumentHost host(eph, control, {dir, dir, dir, dir});
        eph.SetEphMode(3);
        eph.SetSelected(bMoon, 0, true);
        eph.SetSelected(bMoon, 1, true);
        control.SetText("begin\n  TimeScale := ET;\n  Add(2451545.0);\n  Add(2451600.5);\nend;");
        ASSERT_TRUE(host.SaveDocumentAs(doc));
    }
    const CliRun fromDoc = RunCli({"doc", doc.string(), "--raw", "--de-dir", JPL()});
    const CliRun kernel = RunCli({"table", "--type", "3", "--bodies", "moon", "--columns", "0,1", "--raw", "--et",
                                  "--jd", "2451545.0,2451600.5", "--de", "405", "--spk", "--de-dir", JPL()});
    ASSERT_EQ(fromDoc.status, 0) << fromDoc.err;
    EXPECT_EQ(fromDoc.err, "");
    EXPECT_EQ(Numbers(fromDoc.out), Numbers(kernel.out));
    // --de overrides the document.
    const CliRun series = RunCli({"doc", doc.string(), "--raw", "--de", "404"});
    ASSERT_EQ(series.status, 0);
    EXPECT_NE(Numbers(series.out), Numbers(kernel.out));
    // Without the kernel: the series, and why.
    const CliRun without = RunCli({"doc", doc.string(), "--raw", "--de-dir", dir.string()});
    EXPECT_EQ(without.status, 0);
    EXPECT_EQ(Numbers(without.out), Numbers(series.out));
    EXPECT_EQ(without.err, "mvcli: Could not initialize ephemeris.: No JPL DE405 ephemeris in the directory.: (" +
                               dir.string() + "/) (the built-in series DE404 is used)\n");
}
