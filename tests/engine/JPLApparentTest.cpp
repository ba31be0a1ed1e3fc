// Apparent places from JPL DE405 (binary files and an SPK kernel) against
// libswe's DE431-based reference (data/apparent_jpl.txt, made by
// tools/refdata/make_apparent_refs.c: same precession and nutation, no frame
// bias, no light deflection). What remains is DE405 against DE431 and the two
// pipelines' own differences.
//
// Data: data/de405_pieces/ holds one JPL DE405 record for each reference
// instant of 1960-2060, one file each, alternately little- and big-endian,
// under names that follow no convention (data/README.md);
// ../sources/data/de405_2000_mixed.bsp is an SPK kernel of DE405 coefficients
// (2000) that covers one reference instant.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/Constants.hpp"
#include "common/Errors.hpp"
#include "engine/ApparentPlace.hpp"
#include "engine/Ephemeris.hpp"
#include "frames/Frames.hpp"
#include "sources/DEFileSource.hpp"
#include "sources/SPKSource.hpp"
#include "time/DateTimeList.hpp"

namespace mv {
namespace {

constexpr Extended kDeg = kPi / 180.0L;

struct TRefRow {
    int Id;
    std::string Name;
    Extended JD, RA, Dec, Dist, Phase;
};

std::vector<TRefRow> ReadRefs()
{
    std::ifstream in(std::string(MV_TEST_DIR) + "/data/apparent_jpl.txt");
    std::vector<TRefRow> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#' || line[0] == '[') continue;
        std::istringstream s(line);
        s.imbue(std::locale::classic());
        TRefRow r{};
        Extended phaseAngle = 0;
        s >> r.Id >> r.Name >> r.JD >> r.RA >> r.Dec >> r.Dist >> phaseAngle >> r.Phase;
        rows.push_back(r);
    }
    return rows;
}

Extended Separation(Extended a1, Extended d1, Extended a2, Extended d2)
{
    const Extended x = std::cos(d1) * std::cos(d2) * std::cos(a1 - a2) + std::sin(d1) * std::sin(d2);
    const Extended y = std::hypot(std::cos(d2) * std::sin(a1 - a2),
                                  std::cos(d1) * std::sin(d2) - std::sin(d1) * std::cos(d2) * std::cos(a1 - a2));
    return std::atan2(y, x);
}

// Geocentric apparent place, true equator and equinox of date.
TApparentPlace Place(TDEEphemeris& src, std::int32_t body, Extended t)
{
    src.TimeIsET = 1;
    src.EvaluateDeltaT = 0;
    const TBodyStateFunc states = [&src](std::int32_t id, bool j2000, TVector& pos, TVector& vel, Extended jde) {
        SourceBodyState(src, id, j2000, pos, vel, jde);
    };
    TVector ep, ev;
    SourceBodyState(src, 13, false, ep, ev, t);
    return ApparentPlace(states, body, false, true, true, mmAA1992, ep, ev, t);
}

struct TWorst {
    Extended Sep = 0, AtJD = 0, Dist = 0, Phase = 0;
    int Rows = 0;
};

std::map<int, TWorst> Compare(TDEEphemeris& src, std::map<int, std::string>& names)
{
    std::map<int, TWorst> worst;
    for (const TRefRow& r : ReadRefs()) {
        if (!(r.JD >= src.FirstJD && r.JD < src.LastJD)) continue;
        const TApparentPlace p = Place(src, r.Id, r.JD);
        const Extended sep = Separation(p.Spherical[0], p.Spherical[1], r.RA * kDeg, r.Dec * kDeg) * kRadToArcsec;
        TWorst& w = worst[r.Id];
        names[r.Id] = r.Name;
        if (sep > w.Sep) {
            w.Sep = sep;
            w.AtJD = r.JD;
        }
        w.Dist = std::max(w.Dist, std::fabs(p.Spherical[2] - r.Dist));
        w.Phase = std::max(w.Phase, std::fabs(p.Phase - r.Phase));
        ++w.Rows;
    }
    return worst;
}

TEST(JPLApparentPlaces, DE405FilesOf1960To2060AgainstDE431)
{
    auto src = CreateDESource(405, TDEFormat::Binary, std::string(MV_TEST_DIR) + "/data/de405_pieces");
    auto* de = dynamic_cast<TDExxx*>(src.get());
    ASSERT_NE(de, nullptr);
    ASSERT_EQ(de->Files().Count(), 10u);
    int little = 0;
    for (std::size_t i = 0; i < de->Files().Count(); ++i)
        little += de->Files().File(i).ByteOrder() == TDEByteOrder::Little ? 1 : 0;
    EXPECT_EQ(little, 5);
    EXPECT_EQ(src->FirstJD, 2439472.5);  // record 81 of the 1960-2060 file
    EXPECT_EQ(src->LastJD, 2471984.5);   // end of record 1096

    std::map<int, std::string> names;
    const std::map<int, TWorst> worst = Compare(*src, names);
    // Arcseconds and AU: DE405 against DE431. The Sun, the Moon and the inner
    // planets agree to a few mas; the orbits of the outer planets, fitted to
    // observations up to 1997 in DE405 and 2013 in DE431, part by up to 1-2"
    // (Neptune, Pluto) towards 2060.
    struct TLimit {
        Extended Sep, Dist;
    };
    const std::map<int, TLimit> limits = {
        {10, {0.005L, 2e-7L}}, {9, {0.03L, 1e-7L}}, {0, {0.01L, 2e-7L}}, {1, {0.01L, 2e-7L}}, {3, {0.01L, 2e-7L}},
        {4, {0.1L, 1e-6L}},    {5, {0.3L, 5e-6L}},  {6, {0.5L, 2e-5L}},  {7, {1.5L, 1e-4L}},  {8, {2.5L, 5e-4L}}};
    std::printf(
        "Apparent RA/Dec, DE405 files (1960-2060) against libswe's DE431 files, %d instants:\n"
        "  body      largest (\")   at JD        distance (AU)   phase\n",
        worst.at(10).Rows);
    for (const auto& [id, w] : worst) {
        std::printf("  %-8s %10.4f %14.4f %14.3e %9.2e\n", names[id].c_str(), static_cast<double>(w.Sep),
                    static_cast<double>(w.AtJD), static_cast<double>(w.Dist), static_cast<double>(w.Phase));
        EXPECT_EQ(w.Rows, 10) << names[id];
        EXPECT_LT(w.Sep, limits.at(id).Sep) << names[id];
        EXPECT_LT(w.Dist, limits.at(id).Dist) << names[id];
        EXPECT_LT(w.Phase, 0.001L) << names[id];
    }
    EXPECT_EQ(worst.size(), 10u);
}

TEST(JPLApparentPlaces, DE405KernelAgainstDE431)
{
    TSPKSource src({std::string(MV_SOURCE_DIR) + "/tests/sources/data/de405_2000_mixed.bsp"});
    std::map<int, std::string> names;
    const std::map<int, TWorst> worst = Compare(src, names);
    ASSERT_EQ(worst.size(), 10u);
    std::printf("Apparent RA/Dec, DE405 SPK kernel against libswe's DE431 files, JD %.4f:\n",
                static_cast<double>(worst.at(10).AtJD));
    for (const auto& [id, w] : worst) {
        std::printf("  %-8s %8.4f\"\n", names[id].c_str(), static_cast<double>(w.Sep));
        EXPECT_EQ(w.Rows, 1);
        EXPECT_LT(w.Sep, id == 0 || id == 1 || id == 3 || id == 9 || id == 10 ? 0.01L : 0.3L) << names[id];
    }
}

TEST(JPLApparentPlaces, TableOfTheEngineAcrossTheGaps)
{
    // The engine over the pieces: rows inside them are calculated, a row in a
    // gap ends the run with the source's message.
    TEphemeris e(405, std::string(MV_TEST_DIR) + "/data/de405_pieces");
    e.SetEphMode(3);
    e.SetNutation(1);
    e.SetSelected(9, 0, true);
    // Record 461 (JD 2451632.5 .. 2451664.5) holds the reference instant of 2000.
    e.DateTimeList().CreateList(2, 0, 1.0L, 2451661.5L);
    e.DateTimeList().SetUseET(true);
    e.Calculate();
    EXPECT_EQ(e.LastCalculatedIndex(), 2);
    e.DateTimeList().CreateList(10, 0, 1.0L, 2451661.5L);
    e.DateTimeList().SetUseET(true);
    try {
        e.Calculate();
        ADD_FAILURE() << "no error";
    } catch (const EMiravelError& ex) {
        EXPECT_STREQ(ex.what(), "Julian date out of range.\r\n(DE405 JDE: 2451664.5)");
    }
    EXPECT_EQ(e.LastCalculatedIndex(), 2);
}

}  // namespace
}  // namespace mv
