// Apparent places of the Sun, the Moon and the planets from the DE404 series
// against libswe (tools/refdata/make_apparent_refs.c, same precession,
// nutation, no frame bias, no light deflection), phase and magnitude against
// Meeus' worked examples, and the behaviour of the outputs and flags.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/Constants.hpp"
#include "common/Errors.hpp"
#include "engine/ApparentPlace.hpp"
#include "frames/Frames.hpp"
#include "sources/DE404.hpp"
#include "sources/LunarTheory.hpp"

namespace mv {
namespace {

constexpr Extended kDeg = kPi / 180.0L;
constexpr Extended kFirst1800 = 2378496.5L;  // 1800 January 1
constexpr Extended kLast2200 = 2524593.5L;   // 2200 January 1

struct TRefRow {
    int Id;
    std::string Name;
    Extended JD, RA, Dec, Dist, PhaseAngle, Phase, Elongation, Diameter, Mag;
};

std::vector<TRefRow> ReadRefs(const std::string& name)
{
    std::ifstream in(std::string(MV_TEST_DIR) + "/data/" + name);
    EXPECT_TRUE(in) << name;
    std::vector<TRefRow> rows;
    long declared = -1;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            declared = std::stol(line.substr(line.find(']') + 1));
            continue;
        }
        std::istringstream s(line);
        s.imbue(std::locale::classic());
        TRefRow r{};
        s >> r.Id >> r.Name >> r.JD >> r.RA >> r.Dec >> r.Dist >> r.PhaseAngle >> r.Phase >> r.Elongation >>
            r.Diameter >> r.Mag;
        EXPECT_FALSE(s.fail()) << line;
        rows.push_back(r);
    }
    EXPECT_EQ(static_cast<long>(rows.size()), declared) << name;
    return rows;
}

// Angle between two directions given as (RA, Dec) in radians.
Extended Separation(Extended a1, Extended d1, Extended a2, Extended d2)
{
    const Extended x = std::cos(d1) * std::cos(d2) * std::cos(a1 - a2) + std::sin(d1) * std::sin(d2);
    const Extended y = std::hypot(std::cos(d2) * std::sin(a1 - a2),
                                  std::cos(d1) * std::sin(d2) - std::sin(d1) * std::cos(d2) * std::cos(a1 - a2));
    return std::atan2(y, x);
}

Extended Norm(const TVector& v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The series with every optional correction off (the published fit), the
// switches restored afterwards.
class ApparentPlaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = PlanetCorrectionSwitches();
        savedMoon_ = MoonCorrectionSwitch();
        SetPlanetCorrectionMode(2);
        SetMoonCorrectionSwitch(false);
        de_.TimeIsET = 1;
    }
    void TearDown() override
    {
        PlanetCorrectionSwitches() = saved_;
        SetMoonCorrectionSwitch(savedMoon_);
    }

    TBodyStateFunc States()
    {
        return [this](std::int32_t id, bool j2000, TVector& pos, TVector& vel, Extended jde) {
            SourceBodyState(de_, id, j2000, pos, vel, jde);
        };
    }

    TApparentPlace Place(std::int32_t body, Extended t, bool j2000 = false, bool nutation = true,
                         bool equatorial = true, std::int32_t magMode = mmAA1992)
    {
        TVector ep, ev;
        SourceBodyState(de_, 13, j2000, ep, ev, t);
        return ApparentPlace(States(), body, j2000, nutation, equatorial, magMode, ep, ev, t);
    }

    TDE404 de_;
    TPlanetCorrectionSwitches saved_;
    bool savedMoon_ = true;
};

struct TStat {
    Extended Max = 0.0L;
    Extended AtJD = 0.0L;
    void Add(Extended v, Extended jd)
    {
        if (!(v <= Max)) {
            Max = v;
            AtJD = jd;
        }
    }
};

// Largest position, distance and phase differences per body against one
// reference file, split into 1800 .. 2200 and the rest of the range.
struct TBodyStats {
    TStat Pos1800, PosFar, Dist, Phase;
};

std::map<int, TBodyStats> Compare(const std::vector<TRefRow>& rows,
                                  const std::function<TApparentPlace(int, Extended)>& place,
                                  std::map<int, std::string>& names)
{
    std::map<int, TBodyStats> stats;
    for (const TRefRow& r : rows) {
        const TApparentPlace p = place(r.Id, r.JD);
        const Extended sep = Separation(p.Spherical[0], p.Spherical[1], r.RA * kDeg, r.Dec * kDeg) * kRadToArcsec;
        TBodyStats& s = stats[r.Id];
        names[r.Id] = r.Name;
        if (r.JD >= kFirst1800 && r.JD <= kLast2200)
            s.Pos1800.Add(sep, r.JD);
        else
            s.PosFar.Add(sep, r.JD);
        s.Dist.Add(std::fabs(p.Spherical[2] - r.Dist), r.JD);
        s.Phase.Add(std::fabs(p.Phase - r.Phase), r.JD);
    }
    return stats;
}

void Print(const std::string& title, const std::map<int, TBodyStats>& stats, const std::map<int, std::string>& names)
{
    std::cout << title << "\n  body      1800..2200 (\")   whole range (\")   distance (AU)   phase\n";
    for (const auto& [id, s] : stats) {
        std::printf("  %-8s %10.4f %9.1f  %10.4f %9.1f  %12.3e  %8.5f\n", names.at(id).c_str(),
                    static_cast<double>(s.Pos1800.Max), static_cast<double>(s.Pos1800.AtJD),
                    static_cast<double>(s.PosFar.Max), static_cast<double>(s.PosFar.AtJD),
                    static_cast<double>(s.Dist.Max), static_cast<double>(s.Phase.Max));
    }
}

// ---------------------------------------------------------------------------
// Against libswe.

struct TLimit {
    int Id;
    Extended Modern;  // 1800 .. 2200, arcseconds
    Extended Whole;   // 3000 BC .. AD 3000, arcseconds
};

TEST_F(ApparentPlaceTest, AgainstMoshierSeriesOfLibswe)
{
    // The same DE404 series evaluated by libswe: what remains is the
    // difference of the two pipelines and libswe's own Earth (derived from
    // the barycentre with a short lunar series, up to about 0.13").
    std::map<int, std::string> names;
    const auto stats = Compare(
        ReadRefs("apparent_moshier.txt"), [this](int id, Extended t) { return Place(id, t); }, names);
    Print("Apparent RA/Dec against libswe's Moshier DE404 series (largest separation, at JD):", stats, names);
    ASSERT_EQ(stats.size(), 10u);
    for (const auto& [id, s] : stats) {
        EXPECT_GT(s.Pos1800.Max, 0.0L) << names[id];
        EXPECT_LT(s.Pos1800.Max, 0.2L) << names[id];
        EXPECT_LT(s.PosFar.Max, 0.2L) << names[id];
        EXPECT_LT(s.Dist.Max, 1e-6L) << names[id];  // AU; the Earth difference again
        EXPECT_LT(s.Phase.Max, 0.001L) << names[id];
    }
}

TEST_F(ApparentPlaceTest, AgainstJPLDE431OfLibswe)
{
    // What remains is the series' own error against DE431: about 0.5" (Sun,
    // Mercury) to 7" (Pluto) in 1800 .. 2200. Far from the present DE431
    // departs from DE404 itself (Mars in 3000 BC by several arcminutes, the
    // Moon by its different tidal acceleration), so the whole-range bounds
    // only catch gross faults.
    const TLimit limits[] = {
        {10, 0.5L, 6.0L}, {0, 0.5L, 15.0L}, {1, 1.0L, 5.0L},  {5, 1.0L, 2.0L},   {3, 1.5L, 800.0L},
        {4, 1.5L, 15.0L}, {6, 2.0L, 40.0L}, {7, 3.0L, 90.0L}, {8, 7.0L, 120.0L}, {9, 5.0L, 300.0L},
    };
    std::map<int, std::string> names;
    const auto stats = Compare(
        ReadRefs("apparent_jpl.txt"), [this](int id, Extended t) { return Place(id, t); }, names);
    Print("Apparent RA/Dec against libswe's DE431 files (largest separation, at JD):", stats, names);
    for (const TLimit& l : limits) {
        const TBodyStats& s = stats.at(l.Id);
        EXPECT_LT(s.Pos1800.Max, l.Modern) << names[l.Id];
        EXPECT_LT(s.PosFar.Max, l.Whole) << names[l.Id];
        EXPECT_LT(s.Phase.Max, 0.001L) << names[l.Id];
    }
}

TEST_F(ApparentPlaceTest, DiametersAndMagnitudesNearLibswe)
{
    // Loose references: libswe uses other radii (mean instead of equatorial
    // for the giant planets) and the magnitude formulas of Mallama and Hilton
    // (2018). The Sun and the Moon share the radii within 0.03 %.
    std::map<int, Extended> worstDiam, worstMag;
    for (const TRefRow& r : ReadRefs("apparent_jpl.txt")) {
        if (r.JD < kFirst1800 || r.JD > kLast2200) continue;
        const TApparentPlace p = Place(r.Id, r.JD);
        worstDiam[r.Id] = std::max(worstDiam[r.Id], std::fabs(p.Diameter / r.Diameter - 1.0L));
        worstMag[r.Id] = std::max(worstMag[r.Id], std::fabs(p.Magnitude - r.Mag));
    }
    std::cout << "Relative diameter and magnitude (AA 1992) differences from libswe, 1800..2200:\n";
    for (const auto& [id, d] : worstDiam)
        std::printf("  id %2d  diameter %.4f  magnitude %.3f\n", id, static_cast<double>(d),
                    static_cast<double>(worstMag[id]));
    EXPECT_LT(worstDiam[10], 0.0005L);
    EXPECT_LT(worstDiam[9], 0.0005L);
    for (int id : {0, 1, 3, 4, 5, 6, 7, 8}) EXPECT_LT(worstDiam[id], 0.04L) << id;
    // The Sun's -26.78 against libswe's -26.90 .. -26.83; planets within the
    // spread of the published formula sets (Mercury near inferior conjunction
    // and Pluto differ most).
    EXPECT_LT(worstMag[10], 0.15L);
    for (int id : {1, 3, 4, 5, 6, 7}) EXPECT_LT(worstMag[id], 0.35L) << id;
}

// ---------------------------------------------------------------------------
// Published values: Meeus, Astronomical Algorithms (2nd ed.).

TEST(ApparentPlacePhysical, MeeusVenusExample41)
{
    // Example 41.a/41.c, Venus 1992 December 20, 0h TD: r = 0.724604,
    // delta = 0.910947, R = 0.983824; cos i = 0.29312, k = 0.647; magnitude
    // -3.8 with Müller's formula (i = 72.96 deg).
    const Extended r = 0.724604L, delta = 0.910947L, R = 0.983824L;
    // A planet and an Earth with these distances: Earth on the x axis, the
    // planet placed by the cosine rule.
    const Extended cosE = (delta * delta + R * R - r * r) / (2.0L * delta * R);
    const TVector earth{R, 0.0L, 0.0L};
    const TVector planet{R - delta * cosE, delta * std::sqrt(1.0L - cosE * cosE), 0.0L};
    const TPhaseGeometry g = PhaseGeometry(planet, earth);
    EXPECT_NEAR(static_cast<double>(std::cos(g.PhaseAngle)), 0.29312, 0.000005);
    EXPECT_NEAR(static_cast<double>(g.Phase), 0.647, 0.0005);
    EXPECT_NEAR(static_cast<double>(g.Elongation / kDeg), static_cast<double>(std::acos(cosE) / kDeg), 1e-12);
    const Extended m0 = PlanetMagnitude(planet, earth, piVenus, 2448976.5L, mmMueller);
    EXPECT_NEAR(static_cast<double>(m0), -3.8, 0.05);
    // The later sets make Venus brighter at this phase angle (AA 1984: -4.22).
    EXPECT_NEAR(static_cast<double>(PlanetMagnitude(planet, earth, piVenus, 2448976.5L, mmAA1984)), -4.22, 0.01);
    EXPECT_NEAR(static_cast<double>(PlanetMagnitude(planet, earth, piVenus, 2448976.5L, mmAA1992)), -4.11, 0.01);
}

TEST_F(ApparentPlaceTest, MeeusVenusFromTheSeries)
{
    // The same date from the series: k = 0.647 (41.a; 0.640 by the low-precision
    // method of 41.b), magnitude -3.8 (41.c).
    const TApparentPlace p = Place(1, 2448976.5L, false, true, true, mmMueller);
    EXPECT_NEAR(static_cast<double>(p.Phase), 0.647, 0.001);
    EXPECT_NEAR(static_cast<double>(p.Magnitude), -3.8, 0.05);
    EXPECT_NEAR(static_cast<double>(p.Spherical[2]), 0.910947, 0.00001);
}

TEST_F(ApparentPlaceTest, MeeusSaturnRingExample45)
{
    // Example 45.a, JDE 2448972.50068: B' (Saturnicentric latitude of the
    // Sun) = 14.679 deg, B (of the Earth) = 16.442 deg; ecliptic and mean
    // equinox of date.
    const Extended t = 2448972.50068L;
    TVector sat, v, earth, ev;
    SourceBodyState(de_, 5, false, sat, v, t);
    SourceBodyState(de_, 13, false, earth, ev, t);
    EXPECT_NEAR(static_cast<double>(SaturnRingTilt(sat, t) / kDeg), 14.679, 0.005);
    const TApparentPlace p = Place(5, t, false, false, true);
    EXPECT_NEAR(static_cast<double>(SaturnRingTilt(p.Rectangular, t) / kDeg), 16.442, 0.01);
    // The same tilt from J2000 vectors with the ring elements of J2000.
    TVector sat2000;
    SourceBodyState(de_, 5, true, sat2000, v, t);
    EXPECT_NEAR(static_cast<double>(SaturnRingTilt(sat2000, 2451544.5L) / kDeg), 14.679, 0.01);

    // Example 41.d: r = 9.867882, delta = 10.464606, B = 16.442, dU = 4.198:
    // magnitude +0.9 with Müller's formula. The program's formula takes the
    // phase angle for dU and the Sun's B' for B (+0.10 mag here), so it lands
    // near +1.0; a tilt taken from the equatorial instead of the ecliptic
    // vector would give +0.6.
    const Extended m = PlanetMagnitude(sat, earth, piSaturn, t, mmMueller);
    EXPECT_NEAR(static_cast<double>(m), 1.0, 0.1);
    const Extended m2000 = PlanetMagnitude(
        sat2000,
        [&] {
            TVector e2000, ev2000;
            SourceBodyState(de_, 13, true, e2000, ev2000, t);
            return e2000;
        }(),
        piSaturn, t, mmMueller, true);
    EXPECT_NEAR(static_cast<double>(m2000), static_cast<double>(m), 0.005);
}

// ---------------------------------------------------------------------------
// Outputs and flags.

TEST_F(ApparentPlaceTest, SunPhaseMagnitudeDiameterAndLightTime)
{
    for (Extended t : {2451545.0L, 2378613.8L, 630000.5L, 2800000.5L}) {
        const TApparentPlace p = Place(10, t);
        TVector e, ev;
        SourceBodyState(de_, 13, false, e, ev, t);
        EXPECT_EQ(p.Phase, 1.0L);
        EXPECT_EQ(p.Magnitude, -26.78L);
        EXPECT_EQ(p.Spherical[2], Norm(e));
        EXPECT_NEAR(static_cast<double>(p.LightTime * 86400.0L / Norm(e)), 499.004782, 1e-6);  // s per AU
        // 1919.29" at 1 AU, inversely with the distance.
        EXPECT_NEAR(static_cast<double>(p.Diameter * Norm(e)), 1919.288, 0.001);
    }
}

TEST_F(ApparentPlaceTest, PlutoMuellerMagnitudeIsConstant)
{
    for (Extended t : {2378613.8L, 2451545.0L, 2524000.5L}) {
        EXPECT_EQ(Place(8, t, false, true, true, mmMueller).Magnitude, 14.9L);
        EXPECT_GT(Place(8, t, false, true, true, mmAA1992).Magnitude, 13.0L);
    }
}

TEST_F(ApparentPlaceTest, BodiesWithoutAnApparentPlaceGiveZeros)
{
    TVector e, ev;
    SourceBodyState(de_, 13, false, e, ev, 2451545.0L);
    int calls = 0;
    const TBodyStateFunc counting = [&](std::int32_t, bool, TVector&, TVector&, Extended) { ++calls; };
    for (std::int32_t id : {2, 11, 12, 13, 17, 19, -1, 20, 1000}) {
        const TApparentPlace p = ApparentPlace(counting, id, false, true, true, 0, e, ev, 2451545.0L);
        EXPECT_EQ(p.Spherical, (TVector{0, 0, 0})) << id;
        EXPECT_EQ(p.Rectangular, (TVector{0, 0, 0})) << id;
        EXPECT_EQ(p.Velocity, (TVector{0, 0, 0})) << id;
        EXPECT_EQ(p.LightTime + p.Magnitude + p.Phase + p.Diameter, 0.0L) << id;
    }
    EXPECT_EQ(calls, 0);
}

TEST_F(ApparentPlaceTest, StateEvaluationsPerBody)
{
    // Three states for a planet or small body (t and two retarded times), one
    // for the Sun (the Earth at t - tau), two for the Moon.
    TVector e, ev;
    SourceBodyState(de_, 13, false, e, ev, 2451545.0L);
    std::vector<std::pair<std::int32_t, Extended>> calls;
    const TBodyStateFunc recording = [&](std::int32_t id, bool j2000, TVector& pos, TVector& vel, Extended jde) {
        calls.emplace_back(id, jde);
        if (id == 14) {  // a small body on a circular orbit at 2.5 AU
            pos = {2.5L, 0.0L, 0.0L};
            vel = {0.0L, 0.0109L, 0.0L};
            return;
        }
        SourceBodyState(de_, id, j2000, pos, vel, jde);
    };
    const Extended t = 2451545.0L;
    const TApparentPlace small = ApparentPlace(recording, 14, false, true, true, 0, e, ev, t);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].second, t);
    EXPECT_LT(calls[2].second, t);
    EXPECT_EQ(small.Magnitude, 0.0L);  // the container gives small bodies their magnitude
    EXPECT_EQ(small.Phase, 0.0L);
    EXPECT_EQ(small.Diameter, 0.0L);
    EXPECT_NEAR(static_cast<double>(small.LightTime), static_cast<double>(small.Spherical[2] / 173.1446327L), 1e-9);
    calls.clear();
    ApparentPlace(recording, 10, false, true, true, 0, e, ev, t);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, 13);
    calls.clear();
    const TApparentPlace moon = ApparentPlace(recording, 9, false, true, true, 0, e, ev, t);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NEAR(static_cast<double>((t - calls[1].second) * 86400.0L), 1.3, 0.1);  // about 1.3 s
    EXPECT_NEAR(static_cast<double>(moon.LightTime - (t - calls[1].second)), 0.0, 1e-12);
}

TEST_F(ApparentPlaceTest, NutationFlagInBothFrames)
{
    const Extended t = 2460000.5L;
    NutationAngles(t);
    const Extended dpsi = Nutation().DPsi;
    for (std::int32_t body : {0, 4, 9, 10}) {
        // Equatorial, nutation off: rectangular and spherical agree.
        const TApparentPlace mean = Place(body, t, false, false, true);
        const TVector s = ToSpherical(mean.Rectangular);
        EXPECT_NEAR(static_cast<double>(s[0] - mean.Spherical[0]), 0.0, 1e-15) << body;
        EXPECT_NEAR(static_cast<double>(s[1] - mean.Spherical[1]), 0.0, 1e-15) << body;
        // Nutation on: the rectangular vector stays on the mean equinox, the
        // angles are those of the nutated vector.
        const TApparentPlace tru = Place(body, t, false, true, true);
        EXPECT_EQ(tru.Rectangular, mean.Rectangular) << body;
        TVector n = mean.Rectangular;
        Nutate(n, t);
        const TVector sn = ToSpherical(n);
        EXPECT_NEAR(static_cast<double>(sn[0] - tru.Spherical[0]), 0.0, 1e-15) << body;
        EXPECT_NEAR(static_cast<double>(sn[1] - tru.Spherical[1]), 0.0, 1e-15) << body;
        EXPECT_GT(Separation(sn[0], sn[1], s[0], s[1]) * kRadToArcsec, 1.0L) << body;
        EXPECT_EQ(tru.Spherical[2], mean.Spherical[2]) << body;
        // Ecliptic: nutation adds dpsi to the longitude, and the rectangular
        // vector carries it as well.
        const TApparentPlace eclMean = Place(body, t, false, false, false);
        const TApparentPlace eclTrue = Place(body, t, false, true, false);
        EXPECT_NEAR(static_cast<double>(eclTrue.Spherical[0] - eclMean.Spherical[0] - dpsi), 0.0, 1e-15) << body;
        EXPECT_EQ(eclTrue.Spherical[1], eclMean.Spherical[1]) << body;
        const TVector se = ToSpherical(eclTrue.Rectangular);
        EXPECT_NEAR(static_cast<double>(std::remainder(se[0] - eclTrue.Spherical[0], 2.0L * kPi)), 0.0, 1e-15);
        // The ecliptic vector rotated back is the equatorial one (same
        // direction; the ecliptic vector keeps the direction's own length).
        TVector back = eclMean.Rectangular;
        EclToEqu(back, t);
        const TVector sb = ToSpherical(back);
        EXPECT_LT(Separation(sb[0], sb[1], s[0], s[1]) * kRadToArcsec, 1e-9L) << body;
        EXPECT_EQ(eclMean.Spherical[2], mean.Spherical[2]) << body;
    }
}

TEST_F(ApparentPlaceTest, J2000AndDateEquinoxesAgree)
{
    // The place computed in the J2000 frame, precessed to the date, is the
    // place computed in the frame of the date (light time and aberration do
    // not depend on the frame). Of date, the states at the retarded times come
    // referred to their own equinox: up to 0.03" (Pluto) of precession over
    // the light time. The Moon's distance correction depends on a difference
    // of right ascensions and so on the frame (1e-5 of the distance).
    for (Extended t : {2378613.8L, 2488000.25L, 1200000.5L}) {
        for (std::int32_t body : {1, 6, 9, 10}) {
            const TApparentPlace p2000 = Place(body, t, true, false, true);
            const TApparentPlace pDate = Place(body, t, false, false, true);
            TVector v = p2000.Rectangular;
            Precess(v, -1, t);
            const TVector s = ToSpherical(v);
            EXPECT_LT(Separation(s[0], s[1], pDate.Spherical[0], pDate.Spherical[1]) * kRadToArcsec, 0.02L)
                << body << " " << static_cast<double>(t);
            EXPECT_NEAR(static_cast<double>(p2000.Spherical[2] / pDate.Spherical[2]), 1.0, body == 9 ? 1e-5 : 1e-8);
        }
    }
}

TEST_F(ApparentPlaceTest, VelocityIsTheRateOfTheGeocentricVector)
{
    const Extended t = 2451545.0L, h = 0.05L;
    for (std::int32_t body : {0, 4, 9, 10}) {
        const TApparentPlace p = Place(body, t, true, false, true);
        const TApparentPlace a = Place(body, t + h, true, false, true);
        const TApparentPlace b = Place(body, t - h, true, false, true);
        TVector rate;
        for (int c = 0; c < 3; ++c) rate[c] = (a.Rectangular[c] - b.Rectangular[c]) / (2.0L * h);
        TVector diff;
        for (int c = 0; c < 3; ++c) diff[c] = rate[c] - p.Velocity[c];
        // The source's velocities are forward differences over one hour: the
        // Moon's is 0.5 % off the central rate.
        EXPECT_LT(Norm(diff) / Norm(p.Velocity), body == 9 ? 0.006L : 0.002L) << body;
    }
}

TEST_F(ApparentPlaceTest, MoonPhaseAngleUsesTheSunsDistance)
{
    // Phase angle i from the elongation psi (from the geometric Sun) and the
    // distances of the Moon (d) and the Sun (R): tan i = R sin psi / (d - R
    // cos psi) (Meeus eq. 48.3).
    // Near quadrature i exceeds 180 - psi by about d / R = 0.15 deg (0.0013
    // in the phase); libswe's phases agree to 0.0003 (checked above).
    const Extended t = 2451550.26L;  // 2000 January 6, first quarter near 2000 Jan 14
    for (Extended dt : {0.0L, 3.0L, 7.5L, 11.0L, 15.0L, 22.0L}) {
        const TApparentPlace m = Place(9, t + dt, false, false, true);
        TVector e, ev;
        SourceBodyState(de_, 13, false, e, ev, t + dt);
        const TVector s = ToSpherical({-e[0], -e[1], -e[2]});
        const Extended psi = Separation(m.Spherical[0], m.Spherical[1], s[0], s[1]);
        const Extended i = std::acos(2.0L * m.Phase - 1.0L);
        const Extended expected = std::atan2(s[2] * std::sin(psi), m.Spherical[2] - s[2] * std::cos(psi));
        EXPECT_NEAR(static_cast<double>(i / kDeg), static_cast<double>(expected / kDeg), 0.0002);
        // The elongation alone (i = 180 - psi) would be off by up to 0.15 deg.
        if (dt == 7.5L) {
            EXPECT_GT(std::fabs(i - (kPi - psi)) / kDeg, 0.1L);
        }
        const Extended ideg = i / kDeg;
        EXPECT_NEAR(static_cast<double>(m.Magnitude),
                    static_cast<double>(-12.73L + 0.026L * ideg + 4e-9L * std::pow(ideg, 4)), 1e-9);
        EXPECT_NEAR(static_cast<double>(m.Diameter),
                    static_cast<double>(2.0L * std::asin(1.16178e-5L / m.Spherical[2]) * kRadToArcsec), 1e-9);
    }
}

// ---------------------------------------------------------------------------
// Bad input.

TEST_F(ApparentPlaceTest, NaNAndOutOfRangeInput)
{
    const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
    TVector e, ev;
    SourceBodyState(de_, 13, false, e, ev, 2451545.0L);
    // A NaN or out-of-range time: the source's error, nothing else.
    for (std::int32_t body : {0, 9, 10}) {
        EXPECT_THROW(ApparentPlace(States(), body, false, true, true, 0, e, ev, nan), EMiravelError);
        EXPECT_THROW(ApparentPlace(States(), body, false, true, true, 0, e, ev, 3000000.5L), EMiravelError);
    }
    // NaN Earth state: the light time of a planet or the Sun becomes NaN and
    // the source refuses the retarded time; the Moon's place does not need
    // the Earth's position except for its phase and distance correction.
    const TVector bad{nan, nan, nan};
    for (std::int32_t body : {0, 5, 10})
        EXPECT_THROW(ApparentPlace(States(), body, false, true, false, 1, bad, bad, 2451545.0L), EMiravelError);
    const TApparentPlace moon = ApparentPlace(States(), 9, false, true, false, 1, bad, bad, 2451545.0L);
    EXPECT_TRUE(std::isnan(moon.Spherical[2]));
    EXPECT_TRUE(std::isnan(moon.Phase));
    // Degenerate geometry.
    const TVector zero{0, 0, 0};
    EXPECT_TRUE(std::isnan(PhaseGeometry(zero, zero).Phase));
    EXPECT_TRUE(std::isnan(PlanetMagnitude(bad, e, piSaturn, 2451545.0L, 2)));
    EXPECT_EQ(PlanetMagnitude(e, e, piEarth, 2451545.0L, 2), 99.9L);
    EXPECT_EQ(PlanetMagnitude(e, e, piMoon, 2451545.0L, 2), 99.9L);
    EXPECT_TRUE(std::isnan(ApparentDiameter(1.0L, nan)));
    EXPECT_EQ(ApparentDiameter(1.0L, 0.5L), 648000.0L);
    // Rounding at exact alignments stays inside arccos' domain.
    const TPhaseGeometry aligned = PhaseGeometry({3.0L, 0, 0}, {1.0L, 0, 0});
    EXPECT_EQ(aligned.Phase, 1.0L);
    EXPECT_EQ(aligned.PhaseAngle, 0.0L);
}

TEST(ApparentPlacePhysical, PhysicalIndicesAndRadii)
{
    const std::pair<std::int32_t, std::int32_t> map[] = {{0, 1},   {1, 2},   {2, 0},   {3, 3},   {4, 4},  {5, 5},
                                                         {6, 6},   {7, 7},   {8, 8},   {9, 10},  {10, 9}, {13, 0},
                                                         {17, 11}, {19, 11}, {14, -1}, {11, -1}, {-5, -1}};
    for (const auto& [body, index] : map) EXPECT_EQ(PhysicalIndex(body), index) << body;
    EXPECT_NEAR(static_cast<double>(BodyRadiusAU(piJupiter) * 149597870.0L), 71492.0, 1e-9);
    EXPECT_EQ(BodyRadiusAU(piSun), 0.0046524686L);
    EXPECT_EQ(BodyRadiusAU(piMoon), 1.16178e-5L);
    EXPECT_EQ(BodyRadiusAU(piFixedStar), 0.0L);
    // Jupiter at 4.2 AU: 46.9".
    EXPECT_NEAR(static_cast<double>(ApparentDiameter(BodyRadiusAU(piJupiter), 4.2L)), 46.94, 0.01);
}

}  // namespace
}  // namespace mv
