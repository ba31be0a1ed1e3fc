// Obliquity, precession, IAU 1980 nutation, rotations and sidereal time,
// checked against published values (Meeus, Astronomical Algorithms, 2nd ed.;
// the IAU SOFA library's own validation values) and by inverse round trips.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "common/Constants.hpp"
#include "frames/Frames.hpp"

namespace mv {
namespace {

constexpr Extended Deg = kPi / 180.0L;
constexpr Extended Arcsec = kArcsecToRad;
constexpr Extended NaN = std::numeric_limits<Extended>::quiet_NaN();
constexpr Extended Inf = std::numeric_limits<Extended>::infinity();

Extended Hms(Extended h, Extended m, Extended s)
{
    return (h + m / 60 + s / 3600) * 15 * Deg;
}
Extended Dms(Extended d, Extended m, Extended s)
{
    return (d + m / 60 + s / 3600) * Deg;
}

Extended Dist(const TVector& a, const TVector& b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Elementary rotations of the frame (SOFA convention), applied to v.
TVector R1(Extended a, const TVector& v)
{
    const Extended c = std::cos(a), s = std::sin(a);
    return {v[0], c * v[1] + s * v[2], -s * v[1] + c * v[2]};
}
TVector R3(Extended a, const TVector& v)
{
    const Extended c = std::cos(a), s = std::sin(a);
    return {c * v[0] + s * v[1], -s * v[0] + c * v[1], v[2]};
}

// A spread of unit and non-unit vectors, poles and the x axis included.
std::vector<TVector> SampleVectors()
{
    std::vector<TVector> out = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -2.5L}, {-1, 0, 0}};
    for (int i = 0; i < 12; ++i)
        for (int j = -2; j <= 2; ++j) out.push_back(ToRectangular({i * 30.7L * Deg - kPi, j * 41.3L * Deg, 0.3L + i}));
    return out;
}

class FramesTest : public ::testing::Test {
protected:
    void SetUp() override { ResetFrameState(); }
    void TearDown() override { ResetFrameState(); }
};

// ---- obliquity ---------------------------------------------------------

TEST_F(FramesTest, MeanObliquityPublishedValues)
{
    // Laskar's constant term at J2000 exactly.
    EXPECT_NEAR(MeanObliquity(J2000) / Arcsec, 84381.448L, 1e-9L);
    // Meeus example 22.a, 1987 April 10, 0h TD: eps0 = 23 26' 27.407" (the book
    // uses the IAU 1976 polynomial; Laskar's differs by under 0.001" here).
    const Extended diff = MeanObliquity(2446895.5L) / Arcsec - (23 * 3600 + 26 * 60 + 27.407L);
    std::printf("Meeus 22.a mean obliquity: difference %.5Lf\"\n", diff);
    EXPECT_LT(std::fabs(diff), 0.0015L);
}

TEST_F(FramesTest, ObliquityStateAndCache)
{
    // Start-up state: evaluated for JD 2451544.5.
    EXPECT_EQ(Obliquity().JD, 2451544.5L);
    EXPECT_NEAR(Obliquity().Eps / Arcsec, 84381.448L, 0.001L);

    const Extended e = MeanObliquity(2400000.5L);
    EXPECT_EQ(Obliquity().JD, 2400000.5L);
    EXPECT_EQ(Obliquity().Eps, e);
    EXPECT_NEAR(Obliquity().CosEps, std::cos(e), 1e-19L);
    EXPECT_NEAR(Obliquity().SinEps, std::sin(e), 1e-19L);
    // Obliquity decreases by about 47" per century at present.
    EXPECT_NEAR((e - MeanObliquity(J2000)) / Arcsec, 46.8L * (J2000 - 2400000.5L) / 36525, 0.2L);
}

TEST_F(FramesTest, EquatorEclipticRotations)
{
    const Extended jd = 2305447.5L;  // AD 1600
    const Extended eps = MeanObliquity(jd);
    // The ecliptic north pole in equatorial coordinates goes to (0, 0, 1).
    TVector pole = {0, -std::sin(eps), std::cos(eps)};
    EquToEcl(pole, jd);
    EXPECT_NEAR(Dist(pole, {0, 0, 1}), 0, 1e-18L);
    // Ecliptic longitude 90 deg is on the equator's north side: dec = +eps.
    TVector summer = {0, 1, 0};
    EclToEqu(summer, jd);
    EXPECT_NEAR(ToSpherical(summer)[1], eps, 1e-18L);

    Extended worst = 0;
    for (const TVector& v : SampleVectors()) {
        TVector w = v;
        EquToEcl(w, jd);
        EclToEqu(w, jd);
        worst = std::max(worst, Dist(w, v) / std::max<Extended>(1, ToSpherical(v)[2]));
        w = v;
        EclToEqu(w, jd);
        EquToEcl(w, jd);
        worst = std::max(worst, Dist(w, v) / std::max<Extended>(1, ToSpherical(v)[2]));
    }
    std::printf("EquToEcl/EclToEqu round trip: largest error %.3Le\n", worst);
    EXPECT_LT(worst, 1e-17L);
}

TEST_F(FramesTest, RotationsTakeTheirOwnObliquity)
{
    // A rotation by instant turns by the mean obliquity of that instant
    // (R1(eps) from the angle itself), whatever MeanObliquity evaluated last,
    // and gives the same bits as the rotation by ObliquityOf of the instant.
    const Extended jds[] = {625673.5L, 2305447.5L, kJD2000Jan1, J2000, 2816787.5L};
    Extended worst = 0;
    for (Extended jd : jds) {
        const TObliquity o = ObliquityOf(jd);
        EXPECT_EQ(o.JD, jd);
        EXPECT_EQ(o.Eps, MeanObliquity(jd));
        for (const TVector& v : SampleVectors()) {
            TVector byObliquity = v;
            EquToEcl(byObliquity, o);
            const Extended r = std::max<Extended>(1, ToSpherical(v)[2]);
            worst = std::max(worst, Dist(byObliquity, R1(o.Eps, v)) / r);
            for (Extended last : jds) {
                MeanObliquity(last);
                TVector w = v;
                EquToEcl(w, jd);
                ASSERT_EQ(w, byObliquity) << jd << " after " << last;
                MeanObliquity(last);
                EclToEqu(w, jd);
                TVector back = byObliquity;
                EclToEqu(back, o);
                ASSERT_EQ(w, back) << jd << " after " << last;
            }
        }
    }
    std::printf("EquToEcl against R1(eps): largest error %.3Le\n", worst);
    EXPECT_LT(worst, 1e-18L);
}

// ---- spherical / rectangular -------------------------------------------

TEST_F(FramesTest, SphericalRectangularRoundTrip)
{
    Extended worstRect = 0, worstSph = 0;
    for (const TVector& v : SampleVectors()) {
        const TVector s = ToSpherical(v);
        EXPECT_GE(s[0], -kPi);
        EXPECT_LE(s[0], kPi);
        EXPECT_LE(std::fabs(s[1]), kPi / 2);
        worstRect = std::max(worstRect, Dist(ToRectangular(s), v) / s[2]);
    }
    for (int i = -5; i <= 5; ++i)
        for (int j = -4; j <= 4; ++j) {
            const TVector s = {i * 0.6L, j * 0.39L, 1e-3L + 7 * (i + 5)};
            const TVector b = ToSpherical(ToRectangular(s));
            worstSph =
                std::max({worstSph, std::fabs(b[0] - s[0]), std::fabs(b[1] - s[1]), std::fabs(b[2] - s[2]) / s[2]});
        }
    std::printf("ToSpherical/ToRectangular: largest error %.3Le (rect), %.3Le (sph)\n", worstRect, worstSph);
    EXPECT_LT(worstRect, 1e-18L);
    EXPECT_LT(worstSph, 1e-17L);

    // Poles and the origin.
    EXPECT_EQ(ToSpherical({0, 0, 3})[1], kPi / 2);
    EXPECT_EQ(ToSpherical({0, 0, -3})[1], -kPi / 2);
    EXPECT_EQ(ToSpherical({0, 0, 0}), (TVector{0, 0, 0}));
}

// ---- precession ----------------------------------------------------------

TEST_F(FramesTest, PrecessAtJ2000IsIdentity)
{
    for (int dir : {-1, 1}) {
        TVector v = {0.1234567890123456789L, -0.75L, 1e-7L};
        const TVector in = v;
        TVector s;
        Precess(v, dir, J2000, s);
        EXPECT_EQ(v, in);
        EXPECT_EQ(s, ToSpherical(in));
    }
    // Nothing was evaluated.
    EXPECT_EQ(Obliquity().JD, 2451544.5L);
}

TEST_F(FramesTest, PrecessMeeusThetaPersei)
{
    // Meeus example 21.b (rigorous method): theta Persei, J2000 place with the
    // proper motion to 2028 November 13.19 TD applied (2h44m12.9747s,
    // +49 13' 39.896", as carried on in example 23.b) precessed to the mean
    // equinox of date: 2h46m11.331s, +49 20' 54.54". Meeus uses Lieske's
    // IAU 1976 angles; the model here is Laskar/Bretagnon-Francou.
    TVector v = ToRectangular({Hms(2, 44, 12.9747L), Dms(49, 13, 39.896L), 1});
    TVector s;
    Precess(v, -1, 2462088.69L, s);
    const Extended dra = (s[0] - Hms(2, 46, 11.331L)) / Deg * 240;  // seconds of time
    const Extended ddec = (s[1] - Dms(49, 20, 54.54L)) / Arcsec;
    std::printf("Meeus 21.b precession: dRA %.5Lf s (%.4Lf\" on the sky), dDec %.4Lf\"\n", dra,
                dra * 15 * std::cos(s[1]), ddec);
    EXPECT_LT(std::fabs(dra), 0.0006L);  // published to 0.001 s
    EXPECT_LT(std::fabs(ddec), 0.01L);   // published to 0.01"
    EXPECT_NEAR(s[2], 1, 1e-18L);
    // The stored obliquity is that of the date.
    EXPECT_EQ(Obliquity().JD, 2462088.69L);
}

TEST_F(FramesTest, PrecessionInLongitudeMatchesLieske)
{
    // A point on the J2000 ecliptic gains the general precession in
    // longitude: compare with Lieske's p_A = 5029.0966 T + 1.11113 T^2 -
    // 0.000006 T^3 (IERS Conventions 1996) over +-200 years; Laskar's and
    // Lieske's rates agree within a few milliarcseconds per century and the
    // moving ecliptic adds a second-order term.
    Extended worst = 0;
    for (Extended T : {-2.0L, -0.5L, 0.25L, 1.0L, 2.0L}) {
        const Extended jd = J2000 + 36525 * T;
        for (Extended lon : {0.0L, 100.0L, 200.0L}) {
            TVector v = {std::cos(lon * Deg), std::sin(lon * Deg), 0};
            EclToEqu(v, J2000);
            Precess(v, -1, jd);
            EquToEcl(v, jd);  // obliquity of the date
            Extended d = ToSpherical(v)[0] - lon * Deg;
            d = std::remainder(d, 2 * kPi) / Arcsec;
            const Extended pA = 5029.0966L * T + 1.11113L * T * T - 0.000006L * T * T * T;
            worst = std::max(worst, std::fabs(d - pA));
        }
        // The global column's general precession is p_A from the date back
        // to J2000, i.e. -p_A(T).
        const Extended pA = 5029.0966L * T + 1.11113L * T * T - 0.000006L * T * T * T;
        EXPECT_NEAR(GeneralPrecession(jd) / Arcsec, -pA, 1e-9L);
    }
    std::printf("Precess vs Lieske p_A on the ecliptic: largest difference %.4Lf\"\n", worst);
    EXPECT_LT(worst, 0.5L);
    // Lunisolar precession: 5038.7784"/century near J2000, counted back.
    EXPECT_NEAR(LunisolarPrecession(J2000 + 365.25L) / Arcsec, -50.387784L, 1e-3L);
    EXPECT_NEAR(LunisolarPrecession(J2000 - 365.25L) / Arcsec, 50.387784L, 1e-3L);
}

TEST_F(FramesTest, PrecessRoundTripsOverTheWholeRange)
{
    Extended worst = 0;
    for (Extended jd = 625673.5L; jd <= 2816787.5L; jd += 73000.25L) {
        for (const TVector& v : SampleVectors()) {
            const Extended r = ToSpherical(v)[2];
            TVector w = v;
            Precess(w, -1, jd);
            EXPECT_NEAR(ToSpherical(w)[2], r, 1e-17L * r);
            Precess(w, 1, jd);
            worst = std::max(worst, Dist(w, v) / r);
            w = v;
            Precess(w, 1, jd);
            Precess(w, -1, jd);
            worst = std::max(worst, Dist(w, v) / r);
        }
    }
    std::printf("Precess -1/+1 round trips 3000 BC .. AD 3000: largest error %.3Le\n", worst);
    EXPECT_LT(worst, 1e-17L);
}

// ---- nutation ------------------------------------------------------------

// Instants far outside any series' range (a forged document) or NaN: the
// trigonometry falls back to the library instead of overflowing its quadrant
// (the sanitizer build checks there is no undefined behaviour).
TEST_F(FramesTest, NutationAtAbsurdInstantsIsDefined)
{
    for (Extended t : {1e30L, -1e300L, std::numeric_limits<Extended>::infinity()}) NutationAngles(t);
    NutationAngles(std::numeric_limits<Extended>::quiet_NaN());
    EXPECT_TRUE(std::isnan(Nutation().DPsi));
}

TEST_F(FramesTest, NutationAnglesPublishedValues)
{
    struct Case {
        const char* name;
        Extended jd, dpsi, deps, tol;  // radians
    };
    const Case cases[] = {
        // IAU SOFA t_sofa_c.c, iauNut80 at MJD 53736.0 (IAU 1980, 106 terms).
        {"SOFA nut80", 2453736.5L, -0.9643658353226563966e-5L, 0.4060051006879713322e-4L, 1e-13L},
        // Meeus example 22.a, 1987 April 10, 0h TD, published to 0.001".
        {"Meeus 22.a", 2446895.5L, -3.788L * Arcsec, 9.443L * Arcsec, 0.0006L * Arcsec},
        // Meeus example 23.a, 2028 November 13.19 TD.
        {"Meeus 23.a", 2462088.69L, 14.861L * Arcsec, 2.705L * Arcsec, 0.0006L * Arcsec},
    };
    for (const Case& c : cases) {
        NutationAngles(c.jd);
        const Extended ep = Nutation().DPsi - c.dpsi;
        const Extended ee = Nutation().DEps - c.deps;
        std::printf("%s: dpsi difference %.3Le\", deps difference %.3Le\"\n", c.name, ep / Arcsec, ee / Arcsec);
        EXPECT_LT(std::fabs(ep), c.tol) << c.name;
        EXPECT_LT(std::fabs(ee), c.tol) << c.name;
        EXPECT_EQ(Nutation().JD, c.jd);
    }
    // Meeus 22.a true obliquity 23 26' 36.850".
    NutationAngles(2446895.5L);
    EXPECT_NEAR((MeanObliquity(2446895.5L) + Nutation().DEps) / Arcsec, 23 * 3600 + 26 * 60 + 36.850L, 0.0015L);
}

TEST_F(FramesTest, NutationStateHoldsArgumentMultiples)
{
    EXPECT_TRUE(std::isnan(Nutation().JD));
    // The fundamental arguments in the form of IAU SOFA's iauNut80 (whole
    // revolutions split off), against the stored sines and cosines of their
    // multiples; tolerance grows with the size of the revolution counts.
    std::vector<Extended> jds;
    for (Extended jd = 625673.5L; jd <= 2816787.5L; jd += 10950.37L) jds.push_back(jd);
    for (Extended jd = J2000 - 365; jd <= J2000 + 365; jd += 7.3L) jds.push_back(jd);
    Extended worst = 0;
    for (Extended jd : jds) {
        NutationAngles(jd);
        const Extended t = (jd - J2000) / 36525;
        const Extended rev = 2 * kPi;
        const Extended args[5] = {
            (485866.733L + (715922.633L + (31.310L + 0.064L * t) * t) * t) * Arcsec + std::fmod(1325 * t, 1.0L) * rev,
            (1287099.804L + (1292581.224L + (-0.577L - 0.012L * t) * t) * t) * Arcsec + std::fmod(99 * t, 1.0L) * rev,
            (335778.877L + (295263.137L + (-13.257L + 0.011L * t) * t) * t) * Arcsec + std::fmod(1342 * t, 1.0L) * rev,
            (1072261.307L + (1105601.328L + (-6.891L + 0.019L * t) * t) * t) * Arcsec + std::fmod(1236 * t, 1.0L) * rev,
            (450160.280L + (-482890.539L + (7.455L + 0.008L * t) * t) * t) * Arcsec + std::fmod(-5 * t, 1.0L) * rev,
        };
        const TNutationState& n = Nutation();
        for (int i = 0; i < 5; ++i)
            for (int k = 1; k <= 4; ++k) {
                const Extended tol = (1e-18L + 2e-15L * std::fabs(t)) * k;
                const Extended es = n.SinArg[i][k - 1] - std::sin(k * args[i]);
                const Extended ec = n.CosArg[i][k - 1] - std::cos(k * args[i]);
                ASSERT_LT(std::fabs(es), tol) << jd << " " << i << " " << k;
                ASSERT_LT(std::fabs(ec), tol) << jd << " " << i << " " << k;
                if (std::fabs(t) <= 0.01L) worst = std::max({worst, std::fabs(es), std::fabs(ec)});
            }
    }
    std::printf("Nutation argument sines/cosines within a year of J2000: largest error %.3Le\n", worst);
}

TEST_F(FramesTest, NutateMatchesRotationsAndMeeus)
{
    // Meeus example 23.a: the mean place of date of theta Persei
    // (2h46m11.331s, +49 20' 54.54") gains +15.843" in RA and +6.218" in
    // declination from nutation (first-order formulas of the book).
    const Extended jd = 2462088.69L;
    const TVector mean = {Hms(2, 46, 11.331L), Dms(49, 20, 54.54L), 1};
    TVector s = mean;
    NutateSpherical(s, jd);
    const Extended dra = (s[0] - mean[0]) / Arcsec, ddec = (s[1] - mean[1]) / Arcsec;
    std::printf("Meeus 23.a nutation: dRA %.4Lf\" (book 15.843), dDec %.4Lf\" (book 6.218)\n", dra, ddec);
    EXPECT_NEAR(dra, 15.843L, 0.002L);
    EXPECT_NEAR(ddec, 6.218L, 0.002L);
    EXPECT_EQ(Obliquity().JD, jd);

    // Against N = R1(-(eps + deps)) R3(-dpsi) R1(eps) built from elementary
    // rotations, and back with the transposed rotations; the ecliptic
    // longitude of date grows by dpsi, the latitude stays.
    Extended worstN = 0, worstInv = 0, worstEcl = 0;
    for (Extended t : {625673.5L, 1721423.5L, 2446895.5L, 2816787.5L}) {
        for (const TVector& v : SampleVectors()) {
            TVector w = v;
            Nutate(w, t);
            const Extended eps = Obliquity().Eps, dpsi = Nutation().DPsi, deps = Nutation().DEps;
            const Extended r = ToSpherical(v)[2];
            worstN = std::max(worstN, Dist(w, R1(-(eps + deps), R3(-dpsi, R1(eps, v)))) / r);
            worstInv = std::max(worstInv, Dist(R1(-eps, R3(dpsi, R1(eps + deps, w))), v) / r);

            const TVector meanEcl = ToSpherical(R1(eps, v));
            const TVector trueEcl = ToSpherical(R1(eps + deps, w));
            if (std::fabs(meanEcl[1]) < 1.5L) {
                worstEcl = std::max({worstEcl, std::fabs(std::remainder(trueEcl[0] - meanEcl[0] - dpsi, 2 * kPi)),
                                     std::fabs(trueEcl[1] - meanEcl[1])});
            }
        }
    }
    std::printf("Nutate: vs rotations %.3Le, inverse round trip %.3Le, ecliptic %.3Le rad\n", worstN, worstInv,
                worstEcl);
    EXPECT_LT(worstN, 1e-17L);
    EXPECT_LT(worstInv, 1e-17L);
    EXPECT_LT(worstEcl, 1e-16L);
}

// ---- sidereal time and the Sun -------------------------------------------

TEST_F(FramesTest, GMSTPublishedValues)
{
    struct Case {
        const char* name;
        Extended jd, seconds;
    };
    const Case cases[] = {
        {"Meeus 12.a", 2446895.5L, 13 * 3600 + 10 * 60 + 46.3668L},
        {"Meeus 12.b", 2446896.30625L, 8 * 3600 + 34 * 60 + 57.0896L},
    };
    for (const Case& c : cases) {
        Extended h = std::fmod(GMSTHours(c.jd), 24.0L);
        if (h < 0) h += 24;
        const Extended diff = h * 3600 - c.seconds;
        std::printf("%s GMST: difference %.6Lf s\n", c.name, diff);
        EXPECT_LT(std::fabs(diff), 0.00006L);
    }
    // IAU SOFA iauGmst82 at UT1 = MJD 53736.0: 1.754174981860675096 rad.
    Extended h = std::fmod(GMSTHours(2453736.5L), 24.0L);
    const Extended diff = h * kPi / 12 - 1.754174981860675096L;
    std::printf("SOFA gmst82: difference %.3Le rad\n", diff);
    EXPECT_LT(std::fabs(diff), 1e-9L);
    // Not reduced to 0..24.
    EXPECT_NEAR(GMSTHours(J2000), 280.46061837L / 15, 1e-15L);
    EXPECT_GT(GMSTHours(J2000 + 10), 24);
    EXPECT_LT(GMSTHours(J2000 - 100), 0);
}

TEST_F(FramesTest, MeanSunLongitude)
{
    // Meeus example 25.a, 1992 October 13.0 TD: L0 = 201.80720 deg.
    EXPECT_NEAR(MeanSunLongitude(2448908.5L) / Deg, 201.80720L, 0.000005L);
    for (Extended jd = 625673.5L; jd <= 2816787.5L; jd += 9999.7L) {
        const Extended L = MeanSunLongitude(jd);
        ASSERT_GE(L, 0) << jd;
        ASSERT_LT(L, 2 * kPi) << jd;
    }
}

// ---- bad input -----------------------------------------------------------

TEST_F(FramesTest, NonFiniteJDsGiveNonFiniteResultsAndDoNotPoisonTheCaches)
{
    const Extended good = 2453736.5L;
    NutationAngles(good);
    const Extended dpsi = Nutation().DPsi, deps = Nutation().DEps;
    const Extended eps = MeanObliquity(good);

    for (Extended bad : {NaN, Inf, -Inf}) {
        EXPECT_FALSE(std::isfinite(MeanObliquity(bad)));
        NutationAngles(bad);
        EXPECT_TRUE(std::isnan(Nutation().DPsi));
        EXPECT_TRUE(std::isnan(Nutation().DEps));
        // The same bad JD twice is still NaN, never a stale value.
        NutationAngles(bad);
        EXPECT_TRUE(std::isnan(Nutation().DPsi));

        TVector v = {1, 2, 3};
        Precess(v, -1, bad);
        EXPECT_TRUE(std::isnan(v[0]) && std::isnan(v[1]) && std::isnan(v[2]));
        v = {1, 2, 3};
        Nutate(v, bad);
        EXPECT_TRUE(std::isnan(v[0]));
        EXPECT_FALSE(std::isfinite(GMSTHours(bad)));
        EXPECT_TRUE(std::isnan(MeanSunLongitude(bad)));

        // The next valid call gets the right values.
        NutationAngles(good);
        EXPECT_EQ(Nutation().DPsi, dpsi);
        EXPECT_EQ(Nutation().DEps, deps);
        EXPECT_EQ(MeanObliquity(good), eps);
        v = {1, 2, 3};
        Precess(v, -1, good);
        EXPECT_FALSE(std::isnan(v[0]));
    }
    // Huge finite JDs do not hang or crash.
    EXPECT_FALSE(std::isinf(MeanSunLongitude(1e30L)));
    NutationAngles(1e300L);
    TVector v = {1, 0, 0};
    Precess(v, 1, -1e300L);
    EXPECT_EQ(MeanObliquity(good), eps);
    // Non-finite vectors pass through as NaN.
    const TVector s = ToSpherical({NaN, 0, 1});
    EXPECT_TRUE(std::isnan(s[2]));
}

}  // namespace
}  // namespace mv
