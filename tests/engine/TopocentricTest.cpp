// Place records, topocentric parallax, equatorial <-> horizontal conversion,
// refraction and the whole topocentric reduction, checked against published
// worked examples (Meeus, Astronomical Algorithms, 2nd ed., examples 13.b and
// 40.a, ch. 16), against swetest (Swiss Ephemeris with JPL DE431 files; data
// in data/horizontal_swetest.txt, made by tools/refdata/make_horizontal_refs.py)
// and by inverse round trips.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "common/Constants.hpp"
#include "engine/ApparentPlace.hpp"
#include "engine/HorizontalConvention.hpp"
#include "engine/Topocentric.hpp"
#include "frames/Frames.hpp"
#include "sources/DE404.hpp"
#include "sources/LunarTheory.hpp"
#include "time/DeltaT.hpp"

namespace mv {
namespace {

constexpr Extended Deg = kPi / 180.0L;
constexpr Extended Arcsec = kArcsecToRad;
constexpr Extended Arcmin = 60 * kArcsecToRad;
constexpr Extended NaN = std::numeric_limits<Extended>::quiet_NaN();

Extended Hms(Extended h, Extended m, Extended s)
{
    return (h + m / 60 + s / 3600) * 15 * Deg;
}
Extended Dms(Extended d, Extended m, Extended s)
{
    return (d + m / 60 + s / 3600) * Deg;
}

// Angle between two directions (longitude-like, latitude-like), radians.
Extended Separation(Extended a1, Extended d1, Extended a2, Extended d2)
{
    const Extended x = std::cos(d1) * std::cos(d2) * std::cos(a1 - a2) + std::sin(d1) * std::sin(d2);
    const Extended y = std::hypot(std::cos(d2) * std::sin(a1 - a2),
                                  std::cos(d1) * std::sin(d2) - std::sin(d1) * std::cos(d2) * std::cos(a1 - a2));
    return std::atan2(y, x);
}

// Signed difference of two angles folded into -pi .. pi.
Extended AngleDiff(Extended a, Extended b)
{
    return std::remainder(a - b, 2 * kPi);
}

class TopocentricTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetFrameState();
        SetAzimuthConvention(AzimuthFromSouth);
    }
    void TearDown() override
    {
        ResetFrameState();
        SetAzimuthConvention(AzimuthFromSouth);
    }
};

// ---- place record ------------------------------------------------------------

TEST_F(TopocentricTest, ObserverPlaceFields)
{
    const Extended jd = 2446896.30625L;
    const TObserverPlace p = ObserverPlace(Dms(38, 55, 17), Dms(77, 3, 56), 92, -5, 980, jd);
    EXPECT_EQ(p.Latitude, Dms(38, 55, 17));
    EXPECT_EQ(p.Longitude, Dms(77, 3, 56));
    EXPECT_EQ(p.Elevation, 92);
    EXPECT_EQ(p.Temperature, -5);
    EXPECT_EQ(p.Pressure, 980);
    EXPECT_EQ(p.JD, jd);
    EXPECT_EQ(p.DeltaT, deltaT(jd));
    EXPECT_EQ(p.JDE, jd + deltaT(jd));
    EXPECT_NEAR(p.DeltaT * 86400, 55.5L, 1.0L);  // delta T in 1987
    EXPECT_NEAR(p.SinLat, std::sin(p.Latitude), 1e-18L);
    EXPECT_NEAR(p.CosLat, std::cos(p.Latitude), 1e-18L);
    // Meeus example 12.b: mean sidereal time 8h34m57.0896s at 19h21m UT; theta
    // is not reduced.
    EXPECT_NEAR(std::remainder(p.Theta + p.Longitude - Hms(8, 34, 57.0896L), 2 * kPi) / Arcsec, 0, 0.002L);

    const TObserverPlace d = ObserverPlaceDefault(0.1L, -0.2L, jd);
    EXPECT_EQ(d.Pressure, 1010);
    EXPECT_EQ(d.Temperature, 15);
    EXPECT_EQ(d.Elevation, 0);
    EXPECT_EQ(d.Theta, GMSTHours(jd) * kPi / 12 + 0.2L);
}

// ---- horizontal coordinates ----------------------------------------------------

// Meeus example 13.b: Venus from the US Naval Observatory, 1987 April 10,
// 19h21m UT, alpha 23h09m16.641s, delta -6 43' 11.61", with the book's
// apparent sidereal time 8h34m56.853s: azimuth 68.0337, altitude 15.1249 deg.
// The book's hour angle, 64.352133 deg, lies 0.5" beyond the one its own
// inputs give (64.351994 deg); with it the published values are met to
// their last digit, with the inputs to 0.0002 deg.
TEST_F(TopocentricTest, Meeus13bVenusAtWashington)
{
    TObserverPlace p = ObserverPlace(Dms(38, 55, 17), Dms(77, 3, 56), 0, 10, 1010, 2446896.30625L);
    const Extended alpha = Hms(23, 9, 16.641L), delta = -Dms(6, 43, 11.61L);
    const Extended meanTheta = p.Theta;
    Extended az, alt;
    p.Theta = alpha + 64.352133L * Deg;
    EquToHor(p, alpha, delta, az, alt);
    std::printf("Meeus 13.b (book's hour angle): azimuth %.6f (68.0337), altitude %.6f (15.1249) deg\n",
                static_cast<double>(az / Deg), static_cast<double>(alt / Deg));
    EXPECT_NEAR(az / Deg, 68.0337L, 0.00005L);
    EXPECT_NEAR(alt / Deg, 15.1249L, 0.00005L);
    SetAzimuthConvention(AzimuthFromNorth);
    Extended azN, altN;
    EquToHor(p, alpha, delta, azN, altN);
    EXPECT_NEAR(azN / Deg, 248.0337L, 0.00005L);
    EXPECT_EQ(altN, alt);
    SetAzimuthConvention(AzimuthFromSouth);

    p.Theta = Hms(8, 34, 56.853L) - p.Longitude;
    EquToHor(p, alpha, delta, az, alt);
    std::printf("Meeus 13.b (book's inputs): azimuth %.6f, altitude %.6f deg\n", static_cast<double>(az / Deg),
                static_cast<double>(alt / Deg));
    EXPECT_NEAR(az / Deg, 68.0337L, 0.0002L);
    EXPECT_NEAR(alt / Deg, 15.1249L, 0.0002L);

    // With the place's own mean sidereal time the hour angle grows by the
    // equation of the equinoxes (0.2366 s): azimuth and altitude move by
    // about 3" more.
    p.Theta = meanTheta;
    EquToHor(p, alpha, delta, az, alt);
    EXPECT_NEAR(az / Deg, 68.0337L, 0.0002L + 4 * Arcsec / Deg);
    EXPECT_NEAR(alt / Deg, 15.1249L, 0.0002L + 4 * Arcsec / Deg);
}

// Azimuth mode 1 is mode 0 plus 180 degrees, reduced; HorToEqu inverts EquToHor
// in both modes, at all latitudes, the poles included.
TEST_F(TopocentricTest, ModesAndRoundTrips)
{
    Extended worst = 0, worstModes = 0;
    for (Extended latDeg : {-90.0L, -89.9L, -52.5L, -10.0L, 0.0L, 23.4L, 45.0L, 69.6L, 89.99L, 90.0L}) {
        const TObserverPlace p = ObserverPlace(latDeg * Deg, -0.5L, 0, 10, 1010, 2451545.3L);
        for (int i = 0; i < 24; ++i) {
            for (Extended decDeg : {-89.999L, -60.0L, -23.0L, 0.0L, 5.0L, 40.0L, 75.0L, 89.999L}) {
                const Extended alpha = i * 15.3L * Deg, delta = decDeg * Deg;
                Extended azS, altS, azN, altN;
                SetAzimuthConvention(AzimuthFromSouth);
                EquToHor(p, alpha, delta, azS, altS);
                ASSERT_GE(azS, 0);
                ASSERT_LT(azS, 2 * kPi);
                SetAzimuthConvention(AzimuthFromNorth);
                EquToHor(p, alpha, delta, azN, altN);
                ASSERT_GE(azN, 0);
                ASSERT_LT(azN, 2 * kPi);
                EXPECT_EQ(altN, altS);
                worstModes = std::max(worstModes, std::fabs(AngleDiff(azN, azS + kPi)));
                for (int mode : {AzimuthFromSouth, AzimuthFromNorth}) {
                    SetAzimuthConvention(mode);
                    Extended a, d;
                    HorToEqu(p, mode == AzimuthFromSouth ? azS : azN, altS, a, d);
                    ASSERT_GE(a, 0);
                    ASSERT_LT(a, 2 * kPi);
                    worst = std::max(worst, Separation(a, d, alpha, delta));
                }
                if (std::fabs(latDeg) == 90) {
                    // At a pole the altitude is the declination (sign of the pole).
                    EXPECT_NEAR(altS, latDeg > 0 ? delta : -delta, 1e-12L);
                }
            }
        }
    }
    std::printf("EquToHor/HorToEqu round trip: largest error %.3Le arcsec; mode 1 - mode 0 - 180 deg: %.3Le arcsec\n",
                worst / Arcsec, worstModes / Arcsec);
    EXPECT_LT(worst, 1e-9L * Arcsec);
    EXPECT_LT(worstModes, 1e-9L * Arcsec);
}

TEST_F(TopocentricTest, CardinalPoints)
{
    // Latitude 45 N, theta 0: a body on the meridian south of the zenith has
    // azimuth 0 (from south) / 180 (from north); one on the equator at hour
    // angle +6h is due west (90 / 270); the celestial pole is due north.
    TObserverPlace p = ObserverPlaceDefault(45 * Deg, 0, 2451545.0L);
    p.Theta = 0;
    struct Case {
        Extended alpha, delta, az, alt;
    };
    for (const Case& c : {Case{0, 10 * Deg, 0, 55 * Deg}, Case{-kPi / 2, 0, kPi / 2, 0},
                          Case{kPi / 2, 0, 3 * kPi / 2, 0}, Case{1.0L, kPi / 2, kPi, 45 * Deg}}) {
        Extended az, alt;
        EquToHor(p, c.alpha, c.delta, az, alt);
        EXPECT_NEAR(AngleDiff(az, c.az), 0, 1e-15L) << c.alpha << " " << c.delta;
        EXPECT_NEAR(alt, c.alt, 1e-15L);
        SetAzimuthConvention(AzimuthFromNorth);
        EquToHor(p, c.alpha, c.delta, az, alt);
        EXPECT_NEAR(AngleDiff(az, c.az + kPi), 0, 1e-15L);
        SetAzimuthConvention(AzimuthFromSouth);
    }
}

// ---- parallax ----------------------------------------------------------------

// Meeus example 40.a: Mars from Palomar, 2003 August 28, 3h17m UT, with the
// book's apparent sidereal time 1h40m45s. Parallax in RA +1.29s, declination
// -15 46' 30".
TEST_F(TopocentricTest, Meeus40aMarsAtPalomar)
{
    TObserverPlace p = ObserverPlace(Dms(33, 21, 22), Hms(7, 47, 27), 1706, 10, 1010, 2452879.63681L);
    p.Theta = Hms(1, 40, 45) - p.Longitude;
    const Extended alpha = 339.530208L * Deg, delta = -15.771083L * Deg;
    Extended a, d;
    TopocentricEquatorial(p, alpha, delta, 0.37276L, a, d);
    const Extended dAlphaSec = (a - alpha) / Deg * 240;
    std::printf("Meeus 40.a: parallax in RA %+.4f s (+1.29), declination %.3f\" (-56790.0\")\n",
                static_cast<double>(dAlphaSec), static_cast<double>(d / Arcsec));
    EXPECT_NEAR(dAlphaSec, 1.29L, 0.005L);
    EXPECT_NEAR(d / Arcsec, -Dms(15, 46, 30) / Arcsec, 0.05L);
}

// The ecliptic parallax formulas (Meeus 40.8-40.10) and the equatorial ones
// (40.6, 40.7) are independent rigorous forms: the same point must come out
// at the same place.
TEST_F(TopocentricTest, EclipticAndEquatorialParallaxAgree)
{
    Extended worst = 0;
    for (Extended latDeg : {-77.8L, -33.9L, 0.0L, 38.9L, 69.6L, 90.0L}) {
        for (Extended dist : {0.00238L, 0.0027L, 0.37276L, 1.0L}) {
            for (int i = 0; i < 12; ++i) {
                const TObserverPlace p =
                    ObserverPlace(latDeg * Deg, (i * 37.0L - 180) * Deg, 4205, 10, 1010, 2451545.0L + i * 1731.7L);
                const Extended alpha = i * 31.0L * Deg, delta = (i * 13.0L - 70) * Deg;
                Extended a, d;
                TopocentricEquatorial(p, alpha, delta, dist, a, d);
                // The equatorial point and the topocentric result in ecliptic
                // coordinates of the place's mean obliquity.
                TVector v = ToRectangular({alpha, delta, 1});
                EquToEcl(v, p.JDE);
                const TVector ecl = ToSpherical(v);
                TVector w = ToRectangular({a, d, 1});
                EquToEcl(w, p.JDE);
                const TVector expect = ToSpherical(w);
                Extended l, b;
                TopocentricEcliptic(p, ecl[0], ecl[1], dist, l, b);
                EXPECT_GE(b, -kPi / 2);
                EXPECT_LE(b, kPi / 2);
                worst = std::max(worst, Separation(l, b, expect[0], expect[1]));
            }
        }
    }
    std::printf("Ecliptic vs equatorial parallax: largest difference %.3Le arcsec\n", worst / Arcsec);
    EXPECT_LT(worst, 1e-9L * Arcsec);
}

TEST_F(TopocentricTest, TopocentricDistanceSimpleCases)
{
    TObserverPlace p = ObserverPlaceDefault(0, 0, 2451545.0L);
    p.Theta = 0;
    const Extended rEarth = (0.9983271L + 0.0016764L - 0.0000035L) * 6378140 / 1.4959787e11L;
    // A body straight overhead at the equator and one at the nadir.
    EXPECT_NEAR(TopocentricDistance(p, {0.0025L, 0, 0}), 0.0025L - rEarth, 1e-18L);
    EXPECT_NEAR(TopocentricDistance(p, {-0.0025L, 0, 0}), 0.0025L + rEarth, 1e-18L);
    // 1000 m of elevation bring the observer 1000 m closer.
    p.Elevation = 1000;
    EXPECT_NEAR(TopocentricDistance(p, {0.0025L, 0, 0}), 0.0025L - rEarth - 1000 / 1.4959787e11L, 1e-18L);
}

// ---- refraction ----------------------------------------------------------------

TEST_F(TopocentricTest, RefractionWorkedValues)
{
    // 28.98' at the horizon, 1010 mbar, 10 C; -1 deg gets the value of +1 deg.
    EXPECT_NEAR(Refraction(1010, 10, 0) / Arcmin, 28.98L, 0.005L);
    EXPECT_NEAR(Refraction(1010, 10, 1 * Deg) / Arcmin, 21.74L, 0.005L);
    EXPECT_EQ(Refraction(1010, 10, -1 * Deg), Refraction(1010, 10, 1 * Deg));
    EXPECT_EQ(Refraction(1010, 10, -2 * Deg), Refraction(1010, 10, 2 * Deg));
    // Proportional to P / (273 + T); no air, no refraction.
    EXPECT_NEAR(Refraction(505, 10, 0.3L), Refraction(1010, 10, 0.3L) / 2, 1e-18L);
    EXPECT_NEAR(Refraction(1010, -13, 0.3L), Refraction(1010, 10, 0.3L) * 283 / 260, 1e-18L);
    EXPECT_EQ(Refraction(0, 10, 0.3L), 0);
    // Decreasing with altitude; about 1' at 45 degrees; near 0 at the zenith.
    Extended last = Refraction(1010, 10, 0);
    for (int i = 1; i <= 90; ++i) {
        const Extended r = Refraction(1010, 10, i * Deg);
        EXPECT_LT(r, last);
        last = r;
    }
    EXPECT_NEAR(Refraction(1010, 10, 45 * Deg) / Arcmin, 1.0L, 0.02L);
    EXPECT_NEAR(Refraction(1010, 10, 90 * Deg) / Arcsec, 0, 0.5L);
    EXPECT_TRUE(std::isnan(Refraction(1010, 10, NaN)));
}

// Meeus ch. 16: Saemundsson's formula (true altitude h -> R) is the inverse of
// Bennett's (apparent altitude h0 -> R = 1 / tan(h0 + 7.31 / (h0 + 4.4)))
// within a few arcseconds; Bennett's formula itself is good to 0.07' between
// 0 and 90 degrees.
TEST_F(TopocentricTest, RefractionAgreesWithBennett)
{
    Extended worst = 0, worstAt = 0;
    for (int i = 0; i <= 900; ++i) {
        const Extended h = i * 0.1L;  // true altitude, degrees
        const Extended r = Refraction(1010, 10, h * Deg);
        const Extended h0 = h + r / Deg;  // apparent altitude
        const Extended bennett = 1.0L / std::tan((h0 + 7.31L / (h0 + 4.4L)) * Deg) * Arcmin;
        const Extended e = std::fabs(r - bennett);
        if (e > worst) {
            worst = e;
            worstAt = h;
        }
    }
    std::printf("Refraction vs Bennett (Meeus 16.3): largest difference %.2Lf\" at true altitude %.1Lf deg\n",
                worst / Arcsec, worstAt);
    EXPECT_LT(worst, 5 * Arcsec);
}

// ---- the whole topocentric reduction --------------------------------------------

TEST_F(TopocentricTest, TopocentricOutputsAreConsistent)
{
    const TObserverPlace p = ObserverPlace(52.5L * Deg, -13.511L * Deg, 50, 20, 1010, 2451545.3L);
    const TVector moon = {1.3L, 0.21L, 0.00257L};
    for (int mode : {0, 1}) {
        // Horizontal without refraction = TopocentricEquatorial, then EquToHor.
        const TTopocentricPlace hor = Topocentric(moon, 9, p, mode, false, 2);
        EXPECT_EQ(AzimuthConvention(), mode);
        Extended a, d, az, alt;
        TopocentricEquatorial(p, moon[0], moon[1], moon[2], a, d);
        EquToHor(p, a, d, az, alt);
        EXPECT_EQ(hor.Lon, az);
        EXPECT_EQ(hor.Lat, alt);
        // With refraction: the altitude grows by Refraction of the true altitude.
        const TTopocentricPlace horR = Topocentric(moon, 9, p, mode, true, 2);
        EXPECT_EQ(horR.Lon, az);
        EXPECT_EQ(horR.Lat, alt + Refraction(1010, 20, alt));
        // Equatorial with refraction = HorToEqu of the refracted place.
        const TTopocentricPlace equR = Topocentric(moon, 9, p, mode, true, 1);
        Extended ra, de;
        HorToEqu(p, horR.Lon, horR.Lat, ra, de);
        EXPECT_NEAR(AngleDiff(equR.Lon, ra), 0, 1e-17L);
        EXPECT_NEAR(equR.Lat, de, 1e-17L);
        // Refraction moves the equatorial place by the refraction itself.
        const TTopocentricPlace equ = Topocentric(moon, 9, p, mode, false, 1);
        EXPECT_NEAR(Separation(equ.Lon, equ.Lat, equR.Lon, equR.Lat), Refraction(1010, 20, alt), 1e-15L);
        EXPECT_NEAR(AngleDiff(equ.Lon, a), 0, 1e-17L);
        EXPECT_GE(equ.Lon, 0);
        // Ecliptic with refraction = the refracted equatorial place on the ecliptic.
        const TTopocentricPlace eclR = Topocentric(moon, 9, p, mode, true, 0);
        TVector v = ToRectangular({equR.Lon, equR.Lat, 1});
        EquToEcl(v, p.JDE);
        const TVector s = ToSpherical(v);
        EXPECT_NEAR(AngleDiff(eclR.Lon, s[0]), 0, 1e-17L);
        EXPECT_NEAR(eclR.Lat, s[1], 1e-17L);
        // Ecliptic without refraction agrees with the equatorial result.
        const TTopocentricPlace ecl = Topocentric(moon, 9, p, mode, false, 0);
        TVector w = ToRectangular({equ.Lon, equ.Lat, 1});
        EquToEcl(w, p.JDE);
        const TVector t = ToSpherical(w);
        EXPECT_LT(Separation(ecl.Lon, ecl.Lat, t[0], t[1]), 1e-9L * Arcsec);
        for (const TTopocentricPlace& r : {hor, horR, equR, equ, eclR, ecl}) {
            EXPECT_GE(r.Lon, 0);
            EXPECT_LT(r.Lon, 2 * kPi);
            EXPECT_EQ(r.Distance, TopocentricDistance(p, ToRectangular(moon)));
            EXPECT_EQ(r.Diameter, ApparentDiameter(kMoonRadiusAU, r.Distance));
        }
    }
}

TEST_F(TopocentricTest, TopocentricDistanceAndDiameterPerBody)
{
    const TObserverPlace p = ObserverPlace(-33.8688L * Deg, -151.2093L * Deg, 40, 20, 1010, 2455197.6L);
    const TVector geo = {4.1L, -0.3L, 1.7L};
    const Extended topoDist = TopocentricDistance(p, ToRectangular(geo));
    EXPECT_NE(topoDist, geo[2]);
    struct Case {
        int body;
        Extended radiusAU;
        bool topo;
    };
    for (const Case& c :
         {Case{0, 4878.0L / 2 / 149597870, true}, Case{1, 12104.0L / 2 / 149597870, true},
          Case{3, 6794.4L / 2 / 149597870, true}, Case{4, 142984.0L / 2 / 149597870, true},
          Case{5, 120536.0L / 2 / 149597870, true}, Case{6, 51120.0L / 2 / 149597870, true},
          Case{7, 49528.0L / 2 / 149597870, true}, Case{8, 2300.0L / 2 / 149597870, true},
          Case{10, 0.0046524686L, true}, Case{14, 0, true}, Case{16, 0, true}, Case{2, 0, false}, Case{13, 0, false}}) {
        for (int output : {0, 1, 2}) {
            const TTopocentricPlace r = Topocentric(geo, c.body, p, 0, false, output);
            EXPECT_EQ(r.Distance, c.topo ? topoDist : geo[2]) << c.body;
            EXPECT_NEAR(r.Diameter, 2 * std::asin(c.radiusAU / r.Distance) / Arcsec, 1e-12L) << c.body;
        }
    }
    // A small body gets the parallax of its distance, like a planet.
    const TTopocentricPlace sb = Topocentric(geo, 15, p, 0, false, 1);
    const TTopocentricPlace pl = Topocentric(geo, 4, p, 0, false, 1);
    EXPECT_EQ(sb.Lon, pl.Lon);
    EXPECT_EQ(sb.Lat, pl.Lat);
    EXPECT_NE(sb.Lat, geo[1]);
}

// A fixed star keeps its geocentric direction and gets distance 0 and no
// diameter in every output; refraction still lifts it.
TEST_F(TopocentricTest, FixedStarHasNoParallax)
{
    const TObserverPlace p = ObserverPlace(69.6492L * Deg, -18.9553L * Deg, 100, -10, 1000, 2451545.0L);
    const TVector star = {0.66L, 0.81L, 1e-6L};  // a tiny "distance" must not matter
    for (int body : {17, 18, 19}) {
        const TTopocentricPlace equ = Topocentric(star, body, p, 0, false, 1);
        EXPECT_EQ(equ.Lon, star[0]);
        EXPECT_EQ(equ.Lat, star[1]);
        EXPECT_EQ(equ.Distance, 0);
        EXPECT_EQ(equ.Diameter, 0);
        const TTopocentricPlace hor = Topocentric(star, body, p, 1, false, 2);
        Extended az, alt;
        EquToHor(p, star[0], star[1], az, alt);
        EXPECT_EQ(hor.Lon, az);
        EXPECT_EQ(hor.Lat, alt);
        const TTopocentricPlace ecl = Topocentric(star, body, p, 0, false, 0);
        TVector v = ToRectangular({star[0], star[1], 1});
        EquToEcl(v, p.JDE);
        const TVector s = ToSpherical(v);
        EXPECT_NEAR(AngleDiff(ecl.Lon, s[0]), 0, 1e-17L);
        EXPECT_NEAR(ecl.Lat, s[1], 1e-17L);
        EXPECT_EQ(ecl.Distance, 0);
        const TTopocentricPlace horR = Topocentric(star, body, p, 0, true, 2);
        EXPECT_GT(horR.Lat, alt);
        EXPECT_EQ(horR.Distance, 0);
    }
}

// No failure cases: NaN goes in, NaN comes out; the poles stay finite.
TEST_F(TopocentricTest, NaNAndPoles)
{
    const TObserverPlace p = ObserverPlace(0.9L, 0.2L, 0, 10, 1010, 2451545.0L);
    Extended a, d;
    EquToHor(p, NaN, 0.3L, a, d);
    EXPECT_TRUE(std::isnan(a) && std::isnan(d));
    HorToEqu(p, 0.3L, NaN, a, d);
    EXPECT_TRUE(std::isnan(a) && std::isnan(d));
    TopocentricEquatorial(p, 1.0L, 0.3L, NaN, a, d);
    EXPECT_TRUE(std::isnan(a) && std::isnan(d));
    const TTopocentricPlace r = Topocentric({NaN, NaN, NaN}, 9, p, 0, true, 2);
    EXPECT_TRUE(std::isnan(r.Lon) && std::isnan(r.Lat) && std::isnan(r.Distance));
    const TObserverPlace q = ObserverPlace(NaN, 0.2L, 0, 10, 1010, 2451545.0L);
    EquToHor(q, 1.0L, 0.3L, a, d);
    EXPECT_TRUE(std::isnan(d));

    // At the poles the azimuth follows the hour angle and every output is finite.
    for (Extended lat : {kPi / 2, -kPi / 2}) {
        const TObserverPlace pole = ObserverPlace(lat, 0.2L, 2800, -40, 700, 2451545.0L);
        for (int out : {0, 1, 2}) {
            const TTopocentricPlace t = Topocentric({1.0L, 0.3L, 0.0026L}, 9, pole, 0, true, out);
            EXPECT_TRUE(std::isfinite(t.Lon) && std::isfinite(t.Lat) && std::isfinite(t.Distance)) << out;
        }
        // The Moon's parallax at a pole lowers it towards the horizon of that pole.
        TopocentricEquatorial(pole, 1.0L, 0.3L, 0.0026L, a, d);
        EXPECT_TRUE(std::isfinite(a) && std::isfinite(d));
        EXPECT_LT(lat > 0 ? d : -d, lat > 0 ? 0.3L : -0.3L);
    }
}

// ---- against swetest ----------------------------------------------------------------

struct TRefRow {
    std::string Observer;
    Extended LonEast, Lat, Elev;
    int Body;  // 0 Sun, 1 Moon
    Extended JD, DeltaTSec, LAST;
    Extended GeoRA, GeoDec, GeoDist, TopoRA, TopoDec, TopoDist, Az, Alt;
};

std::vector<TRefRow> ReadReference()
{
    std::ifstream f(std::string(MV_TEST_DIR) + "/data/horizontal_swetest.txt");
    std::vector<TRefRow> rows;
    std::string line;
    std::size_t expected = 0;
    while (std::getline(f, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        in.imbue(std::locale::classic());
        if (line.rfind("[rows]", 0) == 0) {
            std::string tag;
            in >> tag >> expected;
            continue;
        }
        TRefRow r;
        in >> r.Observer >> r.LonEast >> r.Lat >> r.Elev >> r.Body >> r.JD >> r.DeltaTSec >> r.LAST >> r.GeoRA >>
            r.GeoDec >> r.GeoDist >> r.TopoRA >> r.TopoDec >> r.TopoDist >> r.Az >> r.Alt;
        if (!in) ADD_FAILURE() << "unreadable reference line: " << line;
        rows.push_back(r);
    }
    EXPECT_EQ(rows.size(), expected);
    EXPECT_GE(rows.size(), 100u);
    return rows;
}

struct TMax {
    Extended Value = 0;
    std::string Where;
    void Add(Extended v, const TRefRow& r)
    {
        if (!(v <= Value)) {
            Value = v;
            Where = r.Observer + (r.Body ? " Moon" : " Sun") + " JD " + std::to_string(static_cast<double>(r.JD));
        }
    }
};

// The place of a row with swetest's apparent sidereal time, so that only the
// conversions themselves are compared.
TObserverPlace RowPlace(const TRefRow& r, bool apparentSiderealTime)
{
    TObserverPlace p = ObserverPlace(r.Lat * Deg, -r.LonEast * Deg, r.Elev, 10, 1010, r.JD);
    if (apparentSiderealTime) p.Theta = r.LAST * Deg;
    return p;
}

TEST_F(TopocentricTest, SwetestConversions)
{
    const std::vector<TRefRow> rows = ReadReference();
    TMax hor, par, dist, chain, chainAlt, theta;
    for (const TRefRow& r : rows) {
        // Local sidereal angle of the place against swetest's apparent one:
        // the equation of the equinoxes (at most 1.2 s of time, 18").
        const TObserverPlace mean = RowPlace(r, false);
        theta.Add(std::fabs(AngleDiff(mean.Theta, r.LAST * Deg)), r);

        const TObserverPlace p = RowPlace(r, true);
        // 1. EquToHor of swetest's topocentric place.
        Extended az, alt;
        EquToHor(p, r.TopoRA * Deg, r.TopoDec * Deg, az, alt);
        hor.Add(Separation(az, alt, r.Az * Deg, r.Alt * Deg), r);
        // 2. Parallax of swetest's geocentric place (swetest adds the diurnal
        // aberration, up to 0.32", and reduces the Moon rigorously with the
        // observer's own light time and velocity: 0.5" in all).
        Extended a, d;
        TopocentricEquatorial(p, r.GeoRA * Deg, r.GeoDec * Deg, r.GeoDist, a, d);
        par.Add(Separation(a, d, r.TopoRA * Deg, r.TopoDec * Deg), r);
        dist.Add(
            std::fabs(TopocentricDistance(p, ToRectangular({r.GeoRA * Deg, r.GeoDec * Deg, r.GeoDist})) - r.TopoDist),
            r);
        // 3. The whole reduction from swetest's geocentric place, with the
        // place's own (mean) sidereal time.
        const TTopocentricPlace t =
            Topocentric({r.GeoRA * Deg, r.GeoDec * Deg, r.GeoDist}, r.Body ? 9 : 10, mean, 0, false, 2);
        chain.Add(Separation(t.Lon, t.Lat, r.Az * Deg, r.Alt * Deg), r);
        chainAlt.Add(std::fabs(t.Lat - r.Alt * Deg), r);
    }
    std::printf("swetest, %zu rows (Sun and Moon, 7 observers):\n", rows.size());
    std::printf("  mean - apparent sidereal angle: largest %.3Lf\" (%s)\n", theta.Value / Arcsec, theta.Where.c_str());
    std::printf("  EquToHor: largest error %.5Lf\" (%s)\n", hor.Value / Arcsec, hor.Where.c_str());
    std::printf("  TopocentricEquatorial: largest error %.4Lf\" (%s)\n", par.Value / Arcsec, par.Where.c_str());
    std::printf("  TopocentricDistance: largest error %.3Le AU = %.2Lf km (%s)\n", dist.Value,
                dist.Value * 149597870.7L, dist.Where.c_str());
    std::printf("  Topocentric (mean sidereal time): largest direction error %.3Lf\", altitude %.3Lf\" (%s)\n",
                chain.Value / Arcsec, chainAlt.Value / Arcsec, chain.Where.c_str());
    EXPECT_LT(theta.Value, 18.5L * Arcsec);
    EXPECT_LT(hor.Value, 0.01L * Arcsec);
    EXPECT_LT(par.Value, 0.6L * Arcsec);
    EXPECT_LT(dist.Value, 1.6e-7L);  // the observer placed at the geographic latitude: up to 21 km
    EXPECT_LT(chain.Value, 19 * Arcsec);
}

// Geocentric apparent places of the DE404 series (published fit, no
// corrections) through the whole reduction against swetest's azimuth and
// altitude at the same UT: the series' error (Sun 0.5", Moon 5"), the
// equation of the equinoxes (up to 18") and delta T differences remain.
TEST_F(TopocentricTest, SwetestWholePipeline)
{
    const std::vector<TRefRow> rows = ReadReference();
    const TPlanetCorrectionSwitches saved = PlanetCorrectionSwitches();
    const bool savedMoon = MoonCorrectionSwitch();
    SetPlanetCorrectionMode(2);
    SetMoonCorrectionSwitch(false);
    TDE404 de;
    de.TimeIsET = 1;
    const TBodyStateFunc states = [&de](std::int32_t id, bool j2000, TVector& pos, TVector& vel, Extended jde) {
        SourceBodyState(de, id, j2000, pos, vel, jde);
    };
    TMax sun, moon, sunApp, moonApp;
    for (const TRefRow& r : rows) {
        const TObserverPlace p = RowPlace(r, false);
        const TObserverPlace pApp = RowPlace(r, true);
        const Extended jde = r.JD + r.DeltaTSec / 86400;  // swetest's TT
        TVector ep, ev;
        SourceBodyState(de, 13, false, ep, ev, jde);
        const TApparentPlace ap = ApparentPlace(states, r.Body ? 9 : 10, false, true, true, mmAA1992, ep, ev, jde);
        const TTopocentricPlace t = Topocentric(ap.Spherical, r.Body ? 9 : 10, p, 0, false, 2);
        (r.Body ? moon : sun).Add(Separation(t.Lon, t.Lat, r.Az * Deg, r.Alt * Deg), r);
        const TTopocentricPlace tApp = Topocentric(ap.Spherical, r.Body ? 9 : 10, pApp, 0, false, 2);
        (r.Body ? moonApp : sunApp).Add(Separation(tApp.Lon, tApp.Lat, r.Az * Deg, r.Alt * Deg), r);
    }
    PlanetCorrectionSwitches() = saved;
    SetMoonCorrectionSwitch(savedMoon);
    std::printf(
        "DE404 series + Topocentric vs swetest azimuth/altitude: Sun largest %.2Lf\" (%s), Moon largest %.2Lf\" (%s)\n",
        sun.Value / Arcsec, sun.Where.c_str(), moon.Value / Arcsec, moon.Where.c_str());
    std::printf(
        "  the same with swetest's apparent sidereal time: Sun largest %.2Lf\" (%s), Moon largest %.2Lf\" (%s)\n",
        sunApp.Value / Arcsec, sunApp.Where.c_str(), moonApp.Value / Arcsec, moonApp.Where.c_str());
    EXPECT_LT(sun.Value, 20 * Arcsec);
    EXPECT_LT(moon.Value, 25 * Arcsec);
    EXPECT_LT(sunApp.Value, 1.5L * Arcsec);
    EXPECT_LT(moonApp.Value, 6 * Arcsec);
}

}  // namespace
}  // namespace mv
