// The DE404 lunar series against independent references: Swiss Ephemeris' own copy of the
// series (swetest -emos), the Swiss Ephemeris files of JPL DE431, and JPL DE405 read directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "MiniDEFile.hpp"
#include "common/Constants.hpp"
#include "frames/Frames.hpp"
#include "sources/LunarTheory.hpp"

namespace mv {
namespace {

constexpr Extended kKmPerAU = kAUinKmDE200;

// Switches the lunar correction off for a test and restores the start-up state.
class LunarCorrectionOff {
public:
    LunarCorrectionOff() : saved_(MoonCorrectionSwitch()) { SetMoonCorrectionSwitch(false); }
    ~LunarCorrectionOff() { SetMoonCorrectionSwitch(saved_); }

private:
    bool saved_;
};

// Rows of a reference table (numbers after the "[name] N" header; '#' lines are comments).
std::vector<std::vector<double>> ReadRows(const std::string& file)
{
    std::ifstream in(std::string(MV_TEST_DIR) + "/data/" + file);
    EXPECT_TRUE(in) << file;
    std::vector<std::vector<double>> rows;
    std::size_t declared = 0;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            declared = std::stoul(line.substr(line.find(']') + 1));
            continue;
        }
        std::istringstream f(line);
        f.imbue(std::locale::classic());
        std::vector<double> row;
        double v;
        while (f >> v) row.push_back(v);
        rows.push_back(row);
    }
    EXPECT_EQ(rows.size(), declared) << file;
    return rows;
}

// Angle difference a - b folded into -pi .. pi.
Extended AngleDiff(Extended a, Extended b)
{
    Extended d = std::fmod(a - b, 2 * kPi);
    if (d > kPi) d -= 2 * kPi;
    if (d < -kPi) d += 2 * kPi;
    return d;
}

// The Moon's mean anomaly l (arcseconds) of the published series, for its term in 5 l.
Extended MeanAnomalyArcsec(Extended t)
{
    const Extended T = (t - 2451545.0L) / 36525.0L;
    return 485868.28096L + 1717915923.2692053631L * T +
           T * T * (31.46734198839L + T * (0.0476835758578L - 3.421689790404e-4L * T));
}

struct TMoonOut {
    TVector s, r;
};

TMoonOut Moon(bool nutationAllowed, bool j2000, int frame, bool nutation, Extended t)
{
    TMoonOut m;
    MoonPosition(nutationAllowed, j2000, frame, nutation, t, m.s, m.r);
    return m;
}

// ---- Swiss Ephemeris' copy of the same series ----------------------------

TEST(LunarSeries, MatchesSwetestMoshierMode)
{
    LunarCorrectionOff off;
    Extended maxLon = 0, maxLat = 0, maxKm = 0, maxTerm5l = 0;
    for (const auto& row : ReadRows("moon_moshier.txt")) {
        ASSERT_EQ(row.size(), 4u);
        const Extended t = row[0];
        // The reference forms l only up to 4 l; this program keeps the published term in 5 l
        // (0.1110" sin 5l in longitude, -0.0589 km cos 5l in distance).
        const Extended five = 5 * MeanAnomalyArcsec(t) / kRadToArcsec;
        const Extended lonRef = row[1] * kDegToRad + 0.1110L * std::sin(five) / kRadToArcsec;
        const Extended kmRef = row[3] - 0.0589L * std::cos(five);
        maxTerm5l = std::max(maxTerm5l, std::fabs(0.1110L * std::sin(five)));

        const TMoonOut m = Moon(true, false, 0, false, t);
        const Extended dLon = std::fabs(AngleDiff(m.s[0], lonRef)) * kRadToArcsec;
        const Extended dLat = std::fabs(m.s[1] - row[2] * kDegToRad) * kRadToArcsec;
        const Extended dKm = std::fabs(m.s[2] * kKmPerAU - kmRef);
        EXPECT_LT(dLon, 0.003) << "JD " << row[0];
        EXPECT_LT(dLat, 0.003) << "JD " << row[0];
        EXPECT_LT(dKm, 0.002) << "JD " << row[0];
        maxLon = std::max(maxLon, dLon);
        maxLat = std::max(maxLat, dLat);
        maxKm = std::max(maxKm, dKm);

        // The plain series gives the same numbers.
        const std::array<Extended, 3> plain = MoonSeriesOfDate(t);
        EXPECT_NEAR(static_cast<double>(AngleDiff(plain[0], m.s[0]) * kRadToArcsec), 0.0, 1e-9);
        EXPECT_NEAR(static_cast<double>(plain[1]), static_cast<double>(m.s[1]), 1e-15);
    }
    std::printf(
        "Moon vs swetest -emos (of date, 5l term added): max |dlon| %.6Lf\" |dlat| %.6Lf\" "
        "|dr| %.6Lf km (5l term up to %.4Lf\")\n",
        maxLon, maxLat, maxKm, maxTerm5l);
    RecordProperty("max_dlon_mas", static_cast<int>(maxLon * 1000));
}

// ---- JPL DE431 through the Swiss Ephemeris files ---------------------------

TEST(LunarSeries, AgreesWithJplDE431)
{
    LunarCorrectionOff off;
    // Published fit of the series to DE404 (Moshier): at most 7" in longitude and 5" in latitude
    // over 3000 BC .. AD 3000, 2.7" for AD 1500 .. 2000. DE431 departs from DE404 far from the
    // present (tidal acceleration; about 0.1" T^2, T in centuries), and the J2000 comparison also
    // carries the difference between Laskar's precession and the one of the fit.
    struct Span {
        const char* name;
        double from, to;
        Extended lon = 0, lat = 0, km = 0, lon2000 = 0, lat2000 = 0;
        Extended maxLonDate = 0;
    };
    Span spans[] = {{"AD 1600..2400", 2305447.5, 2597641.5}, {"whole range", 0, 1e9}};
    for (const auto& row : ReadRows("moon_jpl.txt")) {
        ASSERT_EQ(row.size(), 6u);
        const Extended t = row[0];
        const TMoonOut date = Moon(true, false, 0, false, t);
        const TMoonOut j2000 = Moon(true, true, 0, false, t);
        const Extended dLon = std::fabs(AngleDiff(date.s[0], row[1] * kDegToRad)) * kRadToArcsec;
        const Extended dLat = std::fabs(date.s[1] - row[2] * kDegToRad) * kRadToArcsec;
        const Extended dKm = std::fabs(date.s[2] * kKmPerAU - row[3]);
        const Extended dLon2 = std::fabs(AngleDiff(j2000.s[0], row[4] * kDegToRad)) * kRadToArcsec;
        const Extended dLat2 = std::fabs(j2000.s[1] - row[5] * kDegToRad) * kRadToArcsec;
        for (Span& s : spans) {
            if (row[0] < s.from || row[0] > s.to) continue;
            s.lon = std::max(s.lon, dLon);
            s.lat = std::max(s.lat, dLat);
            s.km = std::max(s.km, dKm);
            s.lon2000 = std::max(s.lon2000, dLon2);
            s.lat2000 = std::max(s.lat2000, dLat2);
        }
        if (row[0] >= spans[0].from && row[0] <= spans[0].to) {
            EXPECT_LT(dLon, 3.0) << "JD " << row[0];
            EXPECT_LT(dLat, 3.0) << "JD " << row[0];
            EXPECT_LT(dKm, 10.0) << "JD " << row[0];
            EXPECT_LT(dLon2, 4.0) << "JD " << row[0];
            EXPECT_LT(dLat2, 3.0) << "JD " << row[0];
        }
        // Over the whole range the latitude stays within some 20" (seen: 11" of date, 17" in J2000
        // before 2000 BC); in particular the J2000 ecliptic latitude, rotated with the obliquity of
        // J2000 (with the obliquity of t it would be off by up to 1478").
        EXPECT_LT(dLat, 20.0) << "JD " << row[0];
        EXPECT_LT(dLat2, 25.0) << "JD " << row[0];
        EXPECT_LT(dLon, 400.0) << "JD " << row[0];
    }
    for (const Span& s : spans)
        std::printf(
            "Moon vs swetest DE431, %s: of date max |dlon| %.3Lf\" |dlat| %.3Lf\" |dr| %.3Lf km; "
            "J2000 max |dlon| %.3Lf\" |dlat| %.3Lf\"\n",
            s.name, s.lon, s.lat, s.km, s.lon2000, s.lat2000);
}

// ---- JPL DE405 read directly ------------------------------------------------

TEST(LunarSeries, AgreesWithJplDE405)
{
    LunarCorrectionOff off;
    const test::TMiniDEFile de(std::string(MV_TEST_DIR) + "/data/de405_1999_2001_be.bin");
    ASSERT_TRUE(de.Ok());
    ASSERT_DOUBLE_EQ(de.First(), 2451152.5);
    // Meeus' check value from the same file: distance 402,448.6 km at J2000.
    const TVector j2000 = de.Position(test::TMiniDEFile::Moon, 2451545.0);
    EXPECT_NEAR(std::sqrt(j2000[0] * j2000[0] + j2000[1] * j2000[1] + j2000[2] * j2000[2]), 402448.6, 0.1);
    Extended maxAngle = 0, maxKm = 0;
    for (double jd : {2451200.5, 2451300.25, 2451545.0, 2451600.3, 2451700.75, 2451800.6, 2451900.125}) {
        const TVector ref = de.Position(test::TMiniDEFile::Moon, jd);
        const TMoonOut m = Moon(true, true, 1, false, jd);
        const Extended rr = std::sqrt(ref[0] * ref[0] + ref[1] * ref[1] + ref[2] * ref[2]);
        const Extended rm = m.s[2];
        const Extended dot = (ref[0] * m.r[0] + ref[1] * m.r[1] + ref[2] * m.r[2]) / (rr * rm);
        const Extended cx = ref[1] * m.r[2] - ref[2] * m.r[1], cy = ref[2] * m.r[0] - ref[0] * m.r[2],
                       cz = ref[0] * m.r[1] - ref[1] * m.r[0];
        const Extended angle = std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz) / (rr * rm), dot) * kRadToArcsec;
        const Extended dKm = std::fabs(rm * kKmPerAU - rr);
        EXPECT_LT(angle, 3.0) << "JD " << jd;
        EXPECT_LT(dKm, 5.0) << "JD " << jd;
        maxAngle = std::max(maxAngle, angle);
        maxKm = std::max(maxKm, dKm);
    }
    std::printf("Moon vs DE405 (J2000 equator, 1999-2001): max angle %.3Lf\", max |dr| %.3Lf km\n", maxAngle, maxKm);
}

// ---- frames and nutation -------------------------------------------------------

TEST(MoonPositionFrames, OfDateEclipticIsThePlainSeries)
{
    LunarCorrectionOff off;
    const Extended t = 2460000.25L;
    const TMoonOut m = Moon(true, false, 0, false, t);
    const std::array<Extended, 3> plain = MoonSeriesOfDate(t);
    EXPECT_NEAR(static_cast<double>(AngleDiff(m.s[0], plain[0])), 0.0, 1e-17);
    EXPECT_NEAR(static_cast<double>(m.s[1] - plain[1]), 0.0, 1e-17);
    EXPECT_NEAR(static_cast<double>(m.s[2] - plain[2]), 0.0, 1e-18);
    // The rectangular output is the spherical one.
    const TVector back = ToRectangular(m.s);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(static_cast<double>(back[i] - m.r[i]), 0.0, 1e-18);
}

TEST(MoonPositionFrames, NutationInEclipticChangesOnlyTheLongitude)
{
    for (Extended t : {625673.5L, 2451545.0L, 2460123.7L, 2816787.0L}) {
        const TMoonOut mean = Moon(true, false, 0, false, t);
        const TMoonOut trueEq = Moon(true, false, 0, true, t);
        NutationAngles(t);
        const Extended dpsi = Nutation().DPsi;
        EXPECT_GT(std::fabs(dpsi), 0.0L);
        EXPECT_NEAR(static_cast<double>(AngleDiff(trueEq.s[0], mean.s[0]) - dpsi), 0.0, 1e-15) << t;
        EXPECT_EQ(trueEq.s[1], mean.s[1]);
        EXPECT_EQ(trueEq.s[2], mean.s[2]);
        // Nutation needs both flags.
        const TMoonOut notAllowed = Moon(false, false, 0, true, t);
        EXPECT_EQ(notAllowed.s[0], mean.s[0]);
    }
}

TEST(MoonPositionFrames, NutationInEquatorRotatesTheVector)
{
    for (bool j2000 : {false, true}) {
        const Extended t = 2455000.5L;
        const TMoonOut mean = Moon(true, j2000, 1, false, t);
        const TMoonOut trueEq = Moon(true, j2000, 1, true, t);
        TVector v = mean.r;
        Nutate(v, t);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(static_cast<double>(trueEq.r[i] - v[i]), 0.0, 1e-17);
        EXPECT_NE(trueEq.s[1], mean.s[1]);  // the declination moves too
        EXPECT_NEAR(static_cast<double>(trueEq.s[2] - mean.s[2]), 0.0, 1e-18);
        const TMoonOut notAllowed = Moon(false, j2000, 1, true, t);
        EXPECT_EQ(notAllowed.r, mean.r);
    }
}

TEST(MoonPositionFrames, EquatorAndEclipticAgreeInBothEquinoxes)
{
    LunarCorrectionOff off;
    for (Extended t : {625673.5L, 1500000.3L, 2451545.0L, 2816787.0L}) {
        // Equinox of date: the equatorial vector rotated with the obliquity of t.
        TMoonOut equ = Moon(true, false, 1, false, t);
        const TMoonOut ecl = Moon(true, false, 0, false, t);
        EquToEcl(equ.r, t);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(static_cast<double>(equ.r[i] - ecl.r[i]), 0.0, 1e-17) << t;
        // Equinox J2000: the J2000 ecliptic, whatever t (rotating with the obliquity of t instead
        // would move the latitude by up to 1478" at the range ends).
        TMoonOut equ2 = Moon(true, true, 1, false, t);
        const TMoonOut ecl2 = Moon(true, true, 0, false, t);
        EquToEcl(equ2.r, J2000);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(static_cast<double>(equ2.r[i] - ecl2.r[i]), 0.0, 1e-17) << t;
        // Precessing the J2000 equatorial vector to the date gives the vector of date.
        TVector p = Moon(true, true, 1, false, t).r;
        Precess(p, -1, t);
        const TVector d = Moon(true, false, 1, false, t).r;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(static_cast<double>(p[i] - d[i]), 0.0, 1e-15) << t;
    }
}

// ---- lunar correction -----------------------------------------------------------

TEST(LunarCorrection, PolynomialAndSwitch)
{
    // u = 854.95 at J2000.0 and c = 1.066".
    EXPECT_NEAR(static_cast<double>((2451545.0L - 630497.5L) / 2130.0L), 854.95, 0.002);
    EXPECT_NEAR(static_cast<double>(LunarCorrectionArcsec(2451545.0L)), 1.066, 0.0005);
    EXPECT_NEAR(static_cast<double>(LunarCorrectionArcsec(630497.5L)), 176.0233, 1e-12);
    EXPECT_TRUE(MoonCorrectionSwitch());  // on at start-up
    for (Extended t : {625673.5L, 2451545.0L, 2816787.0L}) {
        SetMoonCorrectionSwitch(true);
        const TMoonOut on = Moon(true, false, 0, false, t);
        SetMoonCorrectionSwitch(false);
        const TMoonOut off = Moon(true, false, 0, false, t);
        SetMoonCorrectionSwitch(true);
        EXPECT_NEAR(static_cast<double>(AngleDiff(off.s[0], on.s[0]) * kRadToArcsec),
                    static_cast<double>(LunarCorrectionArcsec(t)), 1e-9);
        EXPECT_NEAR(static_cast<double>(on.s[1] - off.s[1]), 0.0, 1e-17);
        EXPECT_NEAR(static_cast<double>(on.s[2] - off.s[2]), 0.0, 1e-18);
    }
}

// ---- Earth from EMB ------------------------------------------------------------------

TEST(EarthFromEMB, SubtractsTheMoonOverEMRATPlusOne)
{
    EXPECT_NEAR(static_cast<double>(1.0L / (kSeriesEMRAT + 1.0L) - kMoonToEarthFactor), 0.0, 1e-18);
    const TVector emb{0.9, -0.4, -0.17};
    const TVector moon{0.002, -0.0015, 0.0007};
    const TVector earth = EarthFromEMB(emb, moon);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(static_cast<double>(earth[i] - (emb[i] - moon[i] * 0.012150581918706896L)), 0.0, 1e-18);
    const TVector other = EarthFromEMB(emb, moon, 81.30056L);
    EXPECT_NEAR(static_cast<double>(other[0] - (emb[0] - moon[0] / 82.30056L)), 0.0, 1e-18);
}

// ---- bad input -------------------------------------------------------------------------

TEST(MoonPositionInput, NonFiniteTimeGivesNaNAndLeavesNoTrace)
{
    const Extended good = 2451545.0L;
    const TMoonOut before = Moon(true, false, 0, true, good);
    for (Extended t : {std::numeric_limits<Extended>::quiet_NaN(), std::numeric_limits<Extended>::infinity(),
                       -std::numeric_limits<Extended>::infinity()}) {
        for (int frame : {0, 1}) {
            const TMoonOut m = Moon(true, true, frame, true, t);
            for (int i = 0; i < 3; ++i) {
                EXPECT_TRUE(std::isnan(m.s[i]));
                EXPECT_TRUE(std::isnan(m.r[i]));
            }
        }
        EXPECT_TRUE(std::isnan(MoonSeriesOfDate(t)[0]));
    }
    // Huge but finite times compute without trapping.
    (void)Moon(true, true, 0, true, 1e30L);
    const TMoonOut after = Moon(true, false, 0, true, good);
    EXPECT_EQ(before.s, after.s);
}

TEST(MoonPositionInput, RangeEndsAndBeyondStayFinite)
{
    for (Extended t : {625673.5L, 625673.5L - 1, 2816787.5L, 2816787.5L + 1}) {
        const TMoonOut m = Moon(true, true, 1, true, t);
        EXPECT_TRUE(std::isfinite(m.s[0]) && std::isfinite(m.s[1]) && std::isfinite(m.s[2])) << t;
        EXPECT_GT(m.s[2] * kKmPerAU, 356000.0);
        EXPECT_LT(m.s[2] * kKmPerAU, 407000.0);
    }
}

}  // namespace
}  // namespace mv
