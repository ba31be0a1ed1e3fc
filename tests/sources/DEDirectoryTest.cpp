// The JPL ephemerides of a directory: recognition by content, versions and
// spans, the twelve-name rule, damaged and foreign files, many files, files
// of one version joined by their spans, and the engine's creation and
// change of its source for any DE number.
//
// Data (tests/sources/data, README.md there): de405_1999_2001_be.bin (DE405,
// big-endian), de405_1998_1999_le.bin (its first 8 records, little-endian),
// de200_2000_be.bin (2 records of DE200), de405_2000_mixed.bsp (an SPK
// kernel of DE405 coefficients).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "JPLTestSupport.hpp"
#include "TestSupport.hpp"
#include "engine/Ephemeris.hpp"
#include "sources/DEDirectory.hpp"
#include "sources/DEFile.hpp"
#include "sources/DEFileSource.hpp"
#include "sources/SPKSource.hpp"

using namespace mv;
using mv::test::JPLDataPath;
using mv::test::MessageOf;
using mv::test::MessageWithCauses;
using mv::test::ReadBytes;
using mv::test::TJPLTempDir;
using mv::test::WriteBytes;

using mv::test::GetReal;
using mv::test::PutInt;
using mv::test::PutReal;

namespace {

constexpr double kFirst = 2451152.5;  // the DE405 fixtures
constexpr double kLast = 2451920.5;
constexpr std::size_t kRecLen = 8144;

// The big-endian fixture shifted by `days` (header span and every record's JDs).
std::vector<unsigned char> Shifted(double days)
{
    std::vector<unsigned char> b = ReadBytes(JPLDataPath("de405_1999_2001_be.bin"));
    PutReal(b, 2652, kFirst + days);
    PutReal(b, 2660, kLast + days);
    for (std::size_t k = 1; k <= 24; ++k) {
        PutReal(b, (k + 1) * kRecLen, GetReal(b, (k + 1) * kRecLen) + days);
        PutReal(b, (k + 1) * kRecLen + 8, GetReal(b, (k + 1) * kRecLen + 8) + days);
    }
    return b;
}

// The big-endian fixture as another DE version (header and "DENUM").
std::vector<unsigned char> AsVersion(std::int32_t de)
{
    std::vector<unsigned char> b = ReadBytes(JPLDataPath("de405_1999_2001_be.bin"));
    PutInt(b, 2840, de);
    PutReal(b, kRecLen, de);
    return b;
}

}  // namespace

TEST(DEDirectory, FindsEveryVersionByContentWhateverTheNames)
{
    TJPLTempDir dir("dedir");
    dir.Put("de405_1998_1999_le.bin", "lnxp1998.bin");
    dir.Put("de200_2000_be.bin", "whatever");
    dir.Put("de405_2000_mixed.bsp", "planets.bsp");
    WriteBytes(dir.Path() + "notes.txt", std::vector<unsigned char>(5000, 'x'));
    WriteBytes(dir.Path() + "empty", {});
    WriteBytes(dir.Path() + "tiny.405", {1, 2, 3});
    std::filesystem::create_directories(dir.Path() + "unxp2000.405");  // a directory, not a file

    // Without a trailing separator as well.
    std::string bare = dir.Path();
    bare.pop_back();
    const TDEDirectory found = ScanDEDirectory(bare);
    EXPECT_EQ(found.Directory, dir.Path());
    EXPECT_TRUE(found.Problems.empty());
    ASSERT_EQ(found.Versions.size(), 3u);
    const TDEVersion& de200 = found.Versions[0];
    EXPECT_EQ(de200.Caption(), "DE200");
    EXPECT_EQ(de200.FirstJD, 2451536.5);
    EXPECT_EQ(de200.LastJD, 2451600.5);
    EXPECT_EQ(de200.Files, std::vector<std::string>{dir.Path() + "whatever"});
    EXPECT_EQ(de200.Title, "JPL Planetary Ephemeris DE200/LE200 (rebuilt from casacore table)");
    EXPECT_TRUE(de200.Available);
    EXPECT_EQ(found.Versions[1].Caption(), "DE405");
    EXPECT_EQ(found.Versions[1].FirstJD, kFirst);
    EXPECT_EQ(found.Versions[1].LastJD, kFirst + 256.0);
    const TDEVersion& spk = found.Versions[2];
    EXPECT_EQ(spk.Caption(), "DE405 (SPK)");
    EXPECT_EQ(spk.Format, TDEFormat::SPK);
    EXPECT_EQ(spk.FirstJD, 2451472.5);
    EXPECT_EQ(spk.LastJD, 2451728.5);
    EXPECT_EQ(spk.Title, "DE-0405LE-0405");
    EXPECT_TRUE(spk.Available);

    EXPECT_EQ(found.Find(405, TDEFormat::Any), &found.Versions[1]);
    EXPECT_EQ(found.Find(405, TDEFormat::SPK), &spk);
    EXPECT_EQ(found.Find(200, TDEFormat::SPK), nullptr);
    EXPECT_EQ(found.Find(430, TDEFormat::Any), nullptr);
    EXPECT_EQ(found.Newest(), &found.Versions[1]);  // the binary file before the kernel

    // Nothing at all: a missing directory.
    EXPECT_TRUE(ScanDEDirectory(dir.Path() + "missing").Versions.empty());
}

TEST(DEDirectory, TheTwelveNameRuleHoldsWhenThoseNamesArePresent)
{
    TJPLTempDir dir("dedir");
    const std::vector<unsigned char> fixture = ReadBytes(JPLDataPath("de405_1999_2001_be.bin"));
    // One file under a free name: available.
    WriteBytes(dir.Path() + "de405.bin", fixture);
    EXPECT_TRUE(ScanDEDirectory(dir.Path()).Find(405, TDEFormat::Binary)->Available);
    // One of the old names besides: the old rule applies, eleven are missing.
    WriteBytes(dir.Path() + "unxp2000.405", fixture);
    const TDEDirectory partial = ScanDEDirectory(dir.Path());
    ASSERT_NE(partial.Find(405, TDEFormat::Binary), nullptr);
    EXPECT_FALSE(partial.Find(405, TDEFormat::Binary)->Available);
    EXPECT_EQ(partial.Newest(), nullptr);
    EXPECT_EQ(
        MessageWithCauses([&] { TEphemeris e(405, dir.Path()); }),
        "Could not initialize ephemeris.\r\nEphemeris files of DE405 incomplete.\r\n(" + dir.Path() + "unx*.405)");
    // All twelve: available, and every file of the version is loaded.
    for (const std::string& name : DEExpectedFiles(405)) WriteBytes(dir.Path() + name, fixture);
    EXPECT_TRUE(ScanDEDirectory(dir.Path()).Find(405, TDEFormat::Binary)->Available);
    TEphemeris e(405, dir.Path());
    EXPECT_EQ(e.DENumber(), 405);
    auto* src = dynamic_cast<TDExxx*>(&e.Source());
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(src->Files().Count(), 13u);
    // A foreign file under the old mask still raises the Part's message.
    std::vector<unsigned char> de406 = fixture;
    PutInt(de406, 2840, 406);
    PutReal(de406, kRecLen, 406.0);
    for (int body = 0; body < 13; ++body) {  // pointers that fit 5824-byte records
        const std::size_t at = body < 12 ? 2696 + static_cast<std::size_t>(body) * 12 : 2844;
        PutInt(de406, at, 3);
        PutInt(de406, at + 4, 2);
        PutInt(de406, at + 8, 1);
    }
    std::copy(fixture.begin() + kRecLen, fixture.begin() + kRecLen + 156 * 8, de406.begin() + 5824);
    PutReal(de406, 5824, 406.0);
    WriteBytes(dir.Path() + "unxp2200.405", de406);
    EXPECT_EQ(MessageWithCauses([&] { TEphemeris f(405, dir.Path()); }),
              "Could not initialize ephemeris.\r\nEphemeris contains different DE versions.");
    // Under a free name it is simply another version.
    std::filesystem::rename(dir.Path() + "unxp2200.405", dir.Path() + "other.bin");
    const TDEDirectory both = ScanDEDirectory(dir.Path());
    ASSERT_NE(both.Find(406, TDEFormat::Binary), nullptr);
    EXPECT_EQ(both.Newest()->DENumber, 406);
    EXPECT_NO_THROW(TEphemeris f(405, dir.Path()));
}

TEST(DEDirectory, DamagedAndForeignFiles)
{
    TJPLTempDir dir("dedir");
    // A DE405 header with an absurd pointer and a kernel cut short.
    std::vector<unsigned char> broken = ReadBytes(JPLDataPath("de405_1999_2001_be.bin"));
    PutInt(broken, 2696 + 9 * 12, 5000);
    WriteBytes(dir.Path() + "broken.eph", broken);
    std::vector<unsigned char> kernel = ReadBytes(JPLDataPath("de405_2000_mixed.bsp"));
    kernel.resize(20000);
    WriteBytes(dir.Path() + "cut.bsp", kernel);
    const TDEDirectory found = ScanDEDirectory(dir.Path());
    EXPECT_TRUE(found.Versions.empty());
    ASSERT_EQ(found.Problems.size(), 2u);
    EXPECT_EQ(found.Problems[0].File, dir.Path() + "broken.eph");
    EXPECT_EQ(found.Problems[0].DENumber, 405);
    EXPECT_EQ(found.Problems[0].Message,
              "Error reading ephemeris file header.\r\n(File: " + dir.Path() + "broken.eph)");
    EXPECT_EQ(found.Problems[1].Message, "Error reading SPK kernel.\r\n(File: " + dir.Path() + "cut.bsp)");
    // The damaged file explains why the version cannot be used.
    EXPECT_EQ(MessageWithCauses([&] { TEphemeris e(405, dir.Path()); }),
              "Could not initialize ephemeris.\r\nError reading ephemeris file header.\r\n(File: " + dir.Path() +
                  "broken.eph)");
    EXPECT_EQ(MessageWithCauses([&] { TEphemeris e(430, dir.Path()); }),
              "Could not initialize ephemeris.\r\nNo JPL DE430 ephemeris in the directory.\r\n(" + dir.Path() + ")");
    // A good file of the version besides: used, the damaged one stays listed.
    dir.Put("de405_1998_1999_le.bin", "good");
    EXPECT_NO_THROW(TEphemeris e(405, dir.Path()));
    EXPECT_EQ(ScanDEDirectory(dir.Path()).Problems.size(), 2u);
    // The engine's creation keeps its exact message.
    EXPECT_EQ(MessageOf([&] { TEphemeris e(0, dir.Path()); }), "Could not initialize ephemeris.");
    EXPECT_EQ(MessageOf([&] { TEphemeris e(-405, dir.Path()); }), "Could not initialize ephemeris.");
    EXPECT_EQ(MessageOf([&] { TEphemeris e(100000, dir.Path()); }), "Could not initialize ephemeris.");
}

TEST(DEDirectory, ADirectoryWithThousandsOfFiles)
{
    TJPLTempDir dir("dedir");
    std::vector<unsigned char> junk(3000);
    for (int i = 0; i < 3000; ++i) {
        for (std::size_t j = 0; j < junk.size(); ++j) junk[j] = static_cast<unsigned char>((i * 31 + j * 7) & 0xff);
        char name[32];
        std::snprintf(name, sizeof name, "f%04d.mvd", i);
        WriteBytes(dir.Path() + name, i % 3 == 0 ? std::vector<unsigned char>(10, 1) : junk);
    }
    dir.Put("de405_1998_1999_le.bin", "zz.bin");
    const auto start = std::chrono::steady_clock::now();
    const TDEDirectory found = ScanDEDirectory(dir.Path());
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("Scan of 3001 files: %.1f ms\n", ms);
    ASSERT_EQ(found.Versions.size(), 1u);
    EXPECT_EQ(found.Versions[0].Files.size(), 1u);
    EXPECT_TRUE(found.Problems.empty());
}

TEST(DEDirectory, FilesOfOneVersionJoinedBySpanWithGaps)
{
    TJPLTempDir dir("dedir");
    dir.Put("de405_1999_2001_be.bin", "b");
    WriteBytes(dir.Path() + "a", Shifted(-10000.0));
    WriteBytes(dir.Path() + "c", Shifted(10000.0));
    TEphemeris eph(405, dir.Path());
    TDEEphemeris& s = eph.Source();
    EXPECT_EQ(s.FirstJD, kFirst - 10000.0);
    EXPECT_EQ(s.LastJD, kLast + 10000.0);
    s.TimeIsET = 1;
    s.EvaluateDeltaT = 0;
    // The shifted files hold the same coefficients: the same states shifted.
    s.Compute(4, 2451600.25);
    const TVector mid = s.Position;
    s.Compute(4, 2451600.25 + 10000.0);
    EXPECT_EQ(s.Position, mid);
    s.Compute(4, 2451600.25 - 10000.0);
    EXPECT_EQ(s.Position, mid);
    // Between the files: the message of an instant outside the span.
    EXPECT_EQ(MessageOf([&] { s.Compute(4, kLast + 100.0); }), "Julian date out of range.\r\n(DE405 JDE: 2452020.5)");
    EXPECT_EQ(MessageOf([&] { s.Compute(9, kFirst - 1.0); }), "Julian date out of range.\r\n(DE405 JDE: 2451151.5)");
    EXPECT_EQ(MessageOf([&] { s.Compute(13, kLast + 10000.0); }),
              "Julian date out of range.\r\n(DE405 JDE: 2461920.5)");
}

TEST(DEDirectory, EngineCreatesAndChangesItsSourceForAnyVersion)
{
    TJPLTempDir dir("dedir");
    dir.Put("de405_1998_1999_le.bin", "lnx1998.405");
    dir.Put("de200_2000_be.bin", "x200");
    dir.Put("de405_2000_mixed.bsp", "kernel.bsp");
    WriteBytes(dir.Path() + "forged421", AsVersion(421));  // a number beyond the five of the length table

    for (std::int32_t de : {405, 200, 421}) {
        TEphemeris e(de, dir.Path());
        EXPECT_EQ(e.DENumber(), de);
        EXPECT_FALSE(e.Source().Kernel);
    }
    TEphemeris e(404, dir.Path());
    EXPECT_EQ(e.DENumber(), 404);
    e.SetNeedsRecalculation(false);

    e.SetPlanetarySource(405, TDEFormat::SPK, dir.Path());
    EXPECT_EQ(e.DENumber(), 405);
    EXPECT_TRUE(e.Source().Kernel);
    EXPECT_EQ(e.FirstJD(), 2451472.5L);
    EXPECT_TRUE(e.NeedsRecalculation());
    e.SetNeedsRecalculation(false);
    // Any keeps a kernel of the same number; Binary changes to the file.
    e.SetPlanetarySource(405, TDEFormat::Any, dir.Path());
    EXPECT_TRUE(e.Source().Kernel);
    EXPECT_FALSE(e.NeedsRecalculation());
    e.SetPlanetarySource(405, TDEFormat::Binary, dir.Path());
    EXPECT_FALSE(e.Source().Kernel);
    EXPECT_EQ(e.FirstJD(), kFirst);
    EXPECT_TRUE(e.NeedsRecalculation());
    e.SetNeedsRecalculation(false);
    // A failure leaves the engine as it was.
    EXPECT_EQ(MessageWithCauses([&] { e.SetPlanetarySource(200, TDEFormat::SPK, dir.Path()); }),
              "Could not initialize ephemeris.\r\nNo JPL DE200 ephemeris in the directory.\r\n(" + dir.Path() + ")");
    EXPECT_EQ(e.DENumber(), 405);
    EXPECT_FALSE(e.NeedsRecalculation());
    e.SetPlanetarySource(404, TDEFormat::Any, "");
    EXPECT_EQ(e.DENumber(), 404);
    EXPECT_EQ(e.FirstJD(), 625673.5L);
}

TEST(DEDirectory, DatesOfTheSpans)
{
    struct Case {
        double jd;
        const char* text;
    };
    const Case cases[] = {
        {2451544.5, "2000-01-01"}, {2451545.0, "2000-01-01"}, {2299160.5, "1582-10-15"},
        {2299159.5, "1582-10-04"}, {2414864.5, "1899-07-29"}, {2471184.5, "2053-10-09"},     // DE421's span
        {-0.5, "-4712-01-01"},     {-1.5, "-4713-12-31"},     {-3100015.5, "-13200-08-15"},  // DE441's start
        {625673.5, "-2999-01-01"},                                                           // 3000 BC January 1
        {2816787.5, "3000-01-01"},
    };
    for (const Case& c : cases) EXPECT_EQ(DEDateText(c.jd), c.text) << c.jd;
    EXPECT_EQ(DEDateText(std::nan("")).substr(0, 3), "JD ");
}
