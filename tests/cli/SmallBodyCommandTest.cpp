// mvcli smallbody: files from the element catalogues, their use by mvcli
// table, the small-body index, and the messages for bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "CliRun.hpp"
#include "common/Constants.hpp"
#include "databases/SQLiteDB.hpp"
#include "sources/DE404.hpp"
#include "store/Paths.hpp"

namespace {

namespace fs = std::filesystem;
using mv::test::CliRun;
using mv::test::RunCli;

constexpr double kPi = 3.14159265358979323846;

struct TTempDir {
    fs::path Path;
    explicit TTempDir(const std::string& name)
    {
        Path = fs::temp_directory_path() / ("mv_cli_sb_" + name + "_" + std::to_string(::getpid()));
        fs::remove_all(Path);
        fs::create_directories(Path);
    }
    ~TTempDir()
    {
        std::error_code ec;
        fs::remove_all(Path, ec);
    }
};

std::vector<std::string> CsvFields(const std::string& line)
{
    std::vector<std::string> f;
    std::stringstream s(line);
    std::string cell;
    while (std::getline(s, cell, ',')) f.push_back(cell);
    return f;
}

}  // namespace

TEST(SmallBodyCommand, CeresFileGivesTheApparentPlaceAndMagnitudeInATable)
{
    TTempDir dir("ceres");
    const CliRun make =
        RunCli({"Ceres", "--from", "2023", "--to", "2025", "--out", dir.Path.string(), "--quiet"}, "smallbody");
    ASSERT_EQ(make.status, 0) << make.err;
    EXPECT_NE(make.out.find("Ceres.mvd  JD 2459945.5 .. "), std::string::npos) << make.out;
    EXPECT_NE(make.out.find("nodes"), std::string::npos);
    ASSERT_TRUE(fs::exists(dir.Path / "Ceres.mvd"));

    // JD 2460294.5 TT: geocentric equatorial place, equinox J2000, without
    // nutation: the astrometric place plus the annual aberration.
    const CliRun t = RunCli(
        {"--type", "3", "--bodies", "sb1", "--small-body", "1=" + (dir.Path / "Ceres.mvd").string(), "--jd",
         "2460294.5", "--et", "--equinox-j2000", "--nutation", "0", "--format", "csv", "--raw", "--columns", "0,1,2,6"},
        "table");
    ASSERT_EQ(t.status, 0) << t.err;
    std::stringstream lines(t.out);
    std::string header, row;
    std::getline(lines, header);
    std::getline(lines, row);
    EXPECT_EQ(header, "index,datetime,jd,Ceres:right asc.,Ceres:declination,Ceres:distance,Ceres:magnitude");
    const std::vector<std::string> f = CsvFields(row);
    ASSERT_EQ(f.size(), 7u) << row;
    const double ra = std::stod(f[3]), dec = std::stod(f[4]), delta = std::stod(f[5]), mag = std::stod(f[6]);

    // Reference (tests/orbits/data/minor_planets_swe.txt, Swiss Ephemeris'
    // seas_18.se1): astrometric RA 247.138486676, Dec -19.406250013 (ICRS),
    // light-time distance 3.6853524849 AU, heliocentric (-1.2374246044,
    // -2.4480448320, 0.1504937622) AU on the J2000 ecliptic.
    const double ra0 = 247.138486676 * kPi / 180, dec0 = -19.406250013 * kPi / 180;
    double u[3] = {std::cos(dec0) * std::cos(ra0), std::cos(dec0) * std::sin(ra0), std::sin(dec0)};
    // Annual aberration (first order) with the Earth's velocity from the DE404 series.
    mv::TDE404 de;
    de.TimeIsET = 1;
    de.EvaluateDeltaT = 0;
    de.Frame = 1;
    de.EquinoxJ2000 = 1;
    de.Compute(13, 2460294.5);
    const double c = 173.1446326846693;
    double dot = 0.0;
    for (int k = 0; k < 3; ++k) dot += u[k] * static_cast<double>(de.Velocity[k]) / c;
    double n = 0.0;
    for (int k = 0; k < 3; ++k) {
        u[k] += static_cast<double>(de.Velocity[k]) / c - u[k] * dot;
        n += u[k] * u[k];
    }
    for (double& x : u) x /= std::sqrt(n);
    const double v[3] = {std::cos(dec * kPi / 180) * std::cos(ra * kPi / 180),
                         std::cos(dec * kPi / 180) * std::sin(ra * kPi / 180), std::sin(dec * kPi / 180)};
    const double cx = u[1] * v[2] - u[2] * v[1], cy = u[2] * v[0] - u[0] * v[2], cz = u[0] * v[1] - u[1] * v[0];
    const double sep =
        std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) * 206264.806;
    std::printf("Ceres apparent place from its integrated file vs Swiss Ephemeris + aberration: %.3f\"\n", sep);
    EXPECT_LT(sep, 0.5);
    EXPECT_NEAR(delta, 3.6853524849, 2e-6);

    // Magnitude from H = 3.33, G = 0.12 (IAU H-G system, the Sun 1 AU from the Earth).
    const double r = std::sqrt(1.2374246044 * 1.2374246044 + 2.4480448320 * 2.4480448320 + 0.1504937622 * 0.1504937622);
    const double cb = (r * r + delta * delta - 1.0) / (2 * r * delta);
    const double tb = std::tan(std::acos(cb) / 2);
    const double phi1 = std::exp(-3.33 * std::pow(tb, 0.63)), phi2 = std::exp(-1.87 * std::pow(tb, 1.22));
    const double expected = 3.33 + 5 * std::log10(r * delta) - 2.5 * std::log10((1 - 0.12) * phi1 + 0.12 * phi2);
    EXPECT_NEAR(mag, expected, 0.002);
}

TEST(SmallBodyCommand, UnknownAmbiguousAndBadInput)
{
    struct TCase {
        std::vector<std::string> Args;
        int Status;
        std::string ErrPart;
    };
    const std::vector<TCase> cases = {
        {{"Cerez", "--from", "2000", "--to", "2001"},
         2,
         "'Cerez' is not in the element catalogues; near matches:\n  (1) Ceres"},
        {{"Tempel", "--from", "2000", "--to", "2001"}, 2, "does not name one object of the element catalogues"},
        {{"Ceres", "--from", "2001", "--to", "2000"}, 2, "--from must lie before --to"},
        {{"Ceres", "--from", "2000"}, 2, "--from and --to are required"},
        {{"Ceres", "--from", "x", "--to", "2001"}, 2, "--from: expected a year or a Julian date"},
        {{"Ceres", "--from", "2000", "--to", "2001", "--perturbers", "all"}, 2, "--perturbers: expected none"},
        {{"Ceres", "--from", "2000", "--to", "2001", "--out", "/no/such/dir"}, 2, "is not a directory"},
        {{"Ceres", "--from", "2000", "--to", "2001", "--de", "405"}, 2, "--de needs --de-dir"},
        {{"--from", "2000", "--to", "2001"}, 2, "no object given"},
    };
    for (const TCase& c : cases) {
        const CliRun r = RunCli(c.Args, "smallbody");
        EXPECT_EQ(r.status, c.Status) << c.Args[0] << ": " << r.err;
        EXPECT_NE(r.err.find(c.ErrPart), std::string::npos) << r.err;
    }
    // Encke over 400 years needs more nodes than a file holds.
    TTempDir dir("encke");
    const CliRun encke =
        RunCli({"2P", "--from", "1800", "--to", "2200", "--out", dir.Path.string(), "--quiet", "--perturbers", "none"},
               "smallbody");
    EXPECT_EQ(encke.status, 1);
    EXPECT_NE(encke.err.find("Shorten the span or give a larger step"), std::string::npos) << encke.err;
    EXPECT_TRUE(fs::is_empty(dir.Path));
}

TEST(SmallBodyCommand, ListSearchesTheCatalogues)
{
    const CliRun r = RunCli({"--list", "Hale-Bopp"}, "smallbody");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("C/1995 O1 (Hale-Bopp)  (comet)  q 0.9174 AU", 0), 0u) << r.out;
    const CliRun near = RunCli({"--list", "Vestta"}, "smallbody");
    EXPECT_EQ(near.status, 1);
    EXPECT_NE(near.err.find("near matches:\n(4) Vesta"), std::string::npos) << near.err;
}

TEST(SmallBodyCommand, FilesGoToTheProgramDirectoryAndItsIndex)
{
    // No --out: the per-user program directory's "Data Files" (the tests'
    // private home), seeded with the default set when the build made it;
    // the small-body index lists the new file and the seeded ones.
    const CliRun r = RunCli({"Juno", "--from", "2020", "--to", "2021", "--quiet"}, "smallbody");
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path home = fs::path(std::getenv("XDG_DATA_HOME")) / "miravel-ephemeris";
    ASSERT_TRUE(fs::exists(home / "Data Files" / "Juno.mvd"));
    if (r.err.find("missing") != std::string::npos) GTEST_SKIP() << r.err;  // mv.db not built
    mv::TSQLiteDB db((home / "mv.db").string(), true);
    mv::TSQLStatement st = db.Prepare("SELECT ObjName, ObjType, DataSource FROM SmallBodies ORDER BY ID");
    std::vector<std::string> names;
    while (st.Step()) {
        names.push_back(st.Text(0));
        EXPECT_NE(st.Text(2).find("JPL Small-Body Database elements, integrated by Miravel Ephemeris"),
                  std::string::npos);
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "Juno"), names.end());
    if (!mv::FindDataFile(mv::ReadOnlyDataDirectories(), "smallbodies/C_1995_O1__Hale_Bopp_.mvd").empty()) {
        // The default set, seeded at the first start.
        EXPECT_GE(names.size(), 12u);
        EXPECT_NE(std::find(names.begin(), names.end(), "C/1995 O1 (Hale-Bopp)"), names.end());
        EXPECT_NE(std::find(names.begin(), names.end(), "1P/Halley"), names.end());
    }
}
