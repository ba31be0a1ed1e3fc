// The Moon's mean and osculating elements and its physical ephemeris.
//
// References:
//  - Meeus, Astronomical Algorithms (2nd ed.): example 47.a (mean arguments of 1992 April 12,
//    0h TD), the ch. 47 polynomials, example 53.a (librations of the same instant) and example
//    48.a (position angle of the bright limb, same instant).
//  - The published first rows of the periodic terms of the osculating lunar elements (mean values
//    and the leading term of a and e) and the amplitudes of the node and perigee oscillations.
//  - JPL DE405 (data/de405_1999_2001_be.bin): the Moon's state read directly, turned into
//    two-body elements with the same GM.
//  - astronomia 4.3.0 (data/lunar_physical_reference.cjs): Meeus ch. 53 on Meeus's ch. 47 Moon and
//    the VSOP87 Earth at 14 instants 1900 .. 2100.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "MiniDEFile.hpp"
#include "common/Constants.hpp"
#include "frames/Frames.hpp"
#include "sources/LunarElements.hpp"
#include "sources/LunarTheory.hpp"

namespace mv {
namespace {

constexpr Extended kDeg = kPi / 180.0L;
constexpr Extended kKmPerAU = 149597870.691L;
constexpr Extended kNaN = std::numeric_limits<Extended>::quiet_NaN();

Extended AngleDiff(Extended a, Extended b)
{
    return std::remainder(a - b, 360.0L);
}

class MoonCorrectionGuard {
public:
    explicit MoonCorrectionGuard(bool on) : saved_(MoonCorrectionSwitch()) { SetMoonCorrectionSwitch(on); }
    ~MoonCorrectionGuard() { SetMoonCorrectionSwitch(saved_); }
    MoonCorrectionGuard(const MoonCorrectionGuard&) = delete;
    MoonCorrectionGuard& operator=(const MoonCorrectionGuard&) = delete;

private:
    bool saved_;
};

// ---- mean elements ------------------------------------------------------------

TEST(MoonMeanElements, MeeusExample47a)
{
    // JDE 2448724.5: L' = 134.290182, M' = 5.150833 (ex. 47.a), node 274.400656 (ex. 53.a).
    const TMoonElements el = MoonMeanElements(2448724.5L);
    EXPECT_NEAR(static_cast<double>(el.MeanLongitude), 134.290182, 1e-6);
    EXPECT_NEAR(static_cast<double>(el.Node), 274.400656, 1e-6);
    // The perigee constant 83.3532465 is 0.70" above Meeus's L' - M' (83.3530513).
    EXPECT_NEAR(static_cast<double>(el.Perigee), 134.290182 - 5.150833 + 0.000195, 2e-6);
}

TEST(MoonMeanElements, AgreeWithMeeusChapter47Polynomials)
{
    Extended worstL = 0, worstNode = 0, worstPerigee = 0;
    for (Extended t = 625673.5L; t <= 2816787.5L; t += 36524.25L) {
        const Extended T = (t - 2451545.0L) / 36525.0L;
        const Extended T2 = T * T, T3 = T2 * T, T4 = T3 * T;
        const Extended L = 218.3164477L + 481267.88123421L * T - 0.0015786L * T2 + T3 / 538841.0L - T4 / 65194000.0L;
        const Extended Mp = 134.9633964L + 477198.8675055L * T + 0.0087414L * T2 + T3 / 69699.0L - T4 / 14712000.0L;
        const Extended Om = 125.0445479L - 1934.1362891L * T + 0.0020754L * T2 + T3 / 467441.0L - T4 / 60616000.0L;
        const TMoonElements el = MoonMeanElements(t);
        worstL = std::max(worstL, std::fabs(AngleDiff(el.MeanLongitude, L)));
        worstNode = std::max(worstNode, std::fabs(AngleDiff(el.Node, Om)));
        worstPerigee = std::max(worstPerigee, std::fabs(AngleDiff(el.Perigee, L - Mp) - 0.0001952L));
        for (Extended angle : {el.MeanLongitude, el.Node, el.Perigee}) {
            EXPECT_GE(angle, 0.0L);
            EXPECT_LT(angle, 360.0L);
        }
        EXPECT_EQ(el.A, 0.00257L);
        EXPECT_EQ(el.E, 0.0549L);
        EXPECT_EQ(el.I, 5.145396L);
    }
    std::printf(
        "Moon mean elements vs Meeus ch. 47, 3000 BC .. AD 3000: mean longitude %.2Lg deg, node %.2Lg "
        "deg, perigee (less its 0.70\" constant offset) %.2Lg deg\n",
        worstL, worstNode, worstPerigee);
    EXPECT_LT(worstL, 1e-9L);
    EXPECT_LT(worstNode, 1e-9L);
    // The perigee's T^3 and T^4 coefficients are L' - M' rounded (1/80053 for 1/80054.0).
    EXPECT_LT(worstPerigee, 5e-5L);
    EXPECT_EQ(MoonMeanElements(2451545.0L).Node, 125.0445479L);
}

// ---- two-body elements of a state ---------------------------------------------------

struct Kepler {
    Extended a, e, i, node, peri, meanLon;  // AU, -, degrees
};

// State of a Keplerian orbit (independent construction: Kepler's equation, perifocal frame,
// rotations R3(-node) R1(-i) R3(-argument of pericentre)).
void StateOf(const Kepler& k, Extended gm, TVector& r, TVector& v)
{
    const Extended M = (k.meanLon - k.peri) * kDeg;
    Extended E = M;
    for (int n = 0; n < 50; ++n) E -= (E - k.e * std::sin(E) - M) / (1 - k.e * std::cos(E));
    const Extended mm = std::sqrt(gm / (k.a * k.a * k.a));
    const Extended q = std::sqrt(1 - k.e * k.e), den = 1 - k.e * std::cos(E);
    const Extended px = k.a * (std::cos(E) - k.e), py = k.a * q * std::sin(E);
    const Extended vx = -k.a * mm * std::sin(E) / den, vy = k.a * mm * q * std::cos(E) / den;
    const Extended w = (k.peri - k.node) * kDeg, O = k.node * kDeg, I = k.i * kDeg;
    const Extended P[3] = {std::cos(O) * std::cos(w) - std::sin(O) * std::sin(w) * std::cos(I),
                           std::sin(O) * std::cos(w) + std::cos(O) * std::sin(w) * std::cos(I),
                           std::sin(w) * std::sin(I)};
    const Extended Q[3] = {-std::cos(O) * std::sin(w) - std::sin(O) * std::cos(w) * std::cos(I),
                           -std::sin(O) * std::sin(w) + std::cos(O) * std::cos(w) * std::cos(I),
                           std::cos(w) * std::sin(I)};
    for (int j = 0; j < 3; ++j) {
        r[j] = px * P[j] + py * Q[j];
        v[j] = vx * P[j] + vy * Q[j];
    }
}

TEST(OsculatingElementsFromState, RecoversKeplerianOrbits)
{
    const Kepler cases[] = {
        {0.00256, 0.055, 5.15, 123.4, 200.5, 40.0},  // lunar
        {0.00257, 0.02, 5.0, 350.0, 10.0, 300.0},    // angles across 0/360
        {1.5, 0.6, 170.0, 80.0, 300.0, 181.0},       // retrograde, eccentric
        {0.387, 0.2056, 7.0, 48.3, 77.5, 252.3},     // Mercury-like
    };
    Extended worst = 0;
    for (const Kepler& k : cases) {
        TVector r, v;
        StateOf(k, kGMEarthMoon, r, v);
        const TMoonElements el = OsculatingElementsFromState(r, v, kGMEarthMoon);
        EXPECT_NEAR(static_cast<double>(el.A / k.a), 1.0, 1e-15);
        EXPECT_NEAR(static_cast<double>(el.E), static_cast<double>(k.e), 1e-15);
        for (const auto& [got, want] : {std::pair{el.I, k.i}, std::pair{el.Node, k.node}, std::pair{el.Perigee, k.peri},
                                        std::pair{el.MeanLongitude, k.meanLon}}) {
            EXPECT_NEAR(static_cast<double>(AngleDiff(got, want)), 0.0, 1e-12);
            worst = std::max(worst, std::fabs(AngleDiff(got, want)));
        }
    }
    std::printf("Keplerian round trip: largest angle error %.2Lg deg\n", worst);
}

TEST(OsculatingElementsFromState, DegenerateOrbits)
{
    const Extended gm = kGMEarthMoon, a = 0.00257L;
    const Extended vc = std::sqrt(gm / a);
    // Circular orbit in the reference plane: e = 0, i = 0, node 0, perigee at the body.
    TMoonElements el = OsculatingElementsFromState({0, a, 0}, {-vc, 0, 0}, gm);
    EXPECT_NEAR(static_cast<double>(el.E), 0.0, 1e-15);
    EXPECT_EQ(el.I, 0.0L);
    EXPECT_EQ(el.Node, 0.0L);
    EXPECT_NEAR(static_cast<double>(AngleDiff(el.MeanLongitude, 90.0L)), 0.0, 1e-9);
    // Escape speed: no ellipse, but no crash either.
    el = OsculatingElementsFromState({a, 0, 0}, {0, vc * 1.5L, 0.01L * vc}, gm);
    EXPECT_GT(el.E, 1.0L);
    EXPECT_LT(el.A, 0.0L);
}

// ---- osculating elements of the lunar series ------------------------------------------

TEST(MoonOsculatingElements, AgreeWithJplDE405State)
{
    MoonCorrectionGuard off(false);
    const test::TMiniDEFile de(std::string(MV_TEST_DIR) + "/data/de405_1999_2001_be.bin");
    ASSERT_TRUE(de.Ok());
    Extended worstKm = 0, worstE = 0, worstI = 0, worstNode = 0, worstPeri = 0;
    for (double jd : {2451200.5, 2451300.25, 2451545.0, 2451600.3, 2451700.75, 2451800.6, 2451900.125}) {
        SCOPED_TRACE(testing::Message() << "JD " << jd);
        TVector r, v;
        de.State(test::TMiniDEFile::Moon, jd, r, v);
        {   // The reader's velocity is the derivative of its positions (five-point difference inside
            // one sub-interval; the double JD limits it to about 0.005 km/day).
            TVector q[5], dummy;
            for (int k = 0; k < 5; ++k) de.State(test::TMiniDEFile::Moon, jd + 0.37 + (k - 2) * 0.01, q[k], dummy);
            de.State(test::TMiniDEFile::Moon, jd + 0.37, dummy, v);
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(static_cast<double>((q[0][j] - 8 * q[1][j] + 8 * q[3][j] - q[4][j]) / 0.12L), v[j], 0.02);
            de.State(test::TMiniDEFile::Moon, jd, r, v);
        }
        for (int j = 0; j < 3; ++j) {
            r[j] /= kKmPerAU;
            v[j] /= kKmPerAU;
        }
        Precess(r, -1, jd);
        Precess(v, -1, jd);
        EquToEcl(r, jd);
        EquToEcl(v, jd);
        const TMoonElements ref = OsculatingElementsFromState(r, v, kGMEarthMoon);
        const TMoonElements el = MoonOsculatingElements(jd);
        worstKm = std::max(worstKm, std::fabs(el.A - ref.A) * kKmPerAU);
        worstE = std::max(worstE, std::fabs(el.E - ref.E));
        worstI = std::max(worstI, std::fabs(el.I - ref.I));
        worstNode = std::max(worstNode, std::fabs(AngleDiff(el.Node, ref.Node)));
        worstPeri = std::max(worstPeri, std::fabs(AngleDiff(el.Perigee, ref.Perigee)));
        // The series follows DE405 to a few km in position but only to about 1.5 km/day (2e-5) in
        // velocity, and a moves by 2 a dv / v: some 15 km.
        EXPECT_NEAR(static_cast<double>((el.A - ref.A) * kKmPerAU), 0.0, 20.0);
        EXPECT_NEAR(static_cast<double>(el.E - ref.E), 0.0, 4e-5);
        EXPECT_NEAR(static_cast<double>(el.I - ref.I), 0.0, 1e-3);
        EXPECT_NEAR(static_cast<double>(AngleDiff(el.Node, ref.Node)), 0.0, 0.01);
        EXPECT_NEAR(static_cast<double>(AngleDiff(el.Perigee, ref.Perigee)), 0.0, 0.04);
    }
    std::printf(
        "Osculating elements vs DE405 state: max |da| %.3Lf km, |de| %.2Lg, |di| %.2Lg deg, |dnode| "
        "%.2Lg deg, |dperigee| %.2Lg deg\n",
        worstKm, worstE, worstI, worstNode, worstPeri);
}

// Least-squares fit of y = c + p cos(arg) + q sin(arg).
struct HarmonicFit {
    Extended S[3][3] = {};
    Extended b[3] = {};
    void Add(Extended arg, Extended y)
    {
        const Extended x[3] = {1.0L, std::cos(arg), std::sin(arg)};
        for (int i = 0; i < 3; ++i) {
            b[i] += x[i] * y;
            for (int j = 0; j < 3; ++j) S[i][j] += x[i] * x[j];
        }
    }
    void Solve(Extended out[3]) const
    {
        Extended A[3][4];
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) A[i][j] = S[i][j];
            A[i][3] = b[i];
        }
        for (int i = 0; i < 3; ++i)
            for (int k = i + 1; k < 3; ++k) {
                const Extended f = A[k][i] / A[i][i];
                for (int j = i; j < 4; ++j) A[k][j] -= f * A[i][j];
            }
        for (int i = 2; i >= 0; --i) {
            Extended s = A[i][3];
            for (int j = i + 1; j < 3; ++j) s -= A[i][j] * out[j];
            out[i] = s / A[i][i];
        }
    }
};

// Over a full nodal period the mean values and the leading periodic terms of the published
// osculating-element series come out of the computed elements.
TEST(MoonOsculatingElements, MatchThePublishedSeriesOverANodalPeriod)
{
    HarmonicFit fitA, fitE;
    Extended sumSinHalfI = 0, sumNode = 0, sumPeri = 0, maxNode = 0, maxPeri = 0;
    Extended minA = 1e9L, maxA = 0, minE = 1, maxE = 0, minI = 90, maxI = 0;
    int n = 0;
    for (Extended t = 2451545.0L - 3400.0L; t < 2451545.0L + 3400.0L; t += 0.93L, ++n) {
        const Extended T = (t - 2451545.0L) / 36525.0L;
        const TMoonElements el = MoonOsculatingElements(t);
        const Extended km = el.A * kKmPerAU;
        fitA.Add(
            (235.7004L + 890534.223L * T - 32.601e-4L * T * T + 3.664e-6L * T * T * T - 1.769e-8L * T * T * T * T) *
                kDeg,
            km);
        fitE.Add(
            (100.737L + 413335.3554L * T - 122.571e-4L * T * T - 10.684e-6L * T * T * T + 5.028e-8L * T * T * T * T) *
                kDeg,
            el.E);
        sumSinHalfI += std::sin(el.I * kDeg / 2);
        const Extended node =
            125.0446L - 1934.136L * T + 0.0020762L * T * T + 2.139e-6L * T * T * T - 1.65e-8L * T * T * T * T;
        const Extended peri =
            83.353L + 4069.0137L * T - 0.0103238L * T * T - 1.2492e-5L * T * T * T + 5.263e-8L * T * T * T * T;
        const Extended dNode = AngleDiff(el.Node, node), dPeri = AngleDiff(el.Perigee, peri);
        sumNode += dNode;
        sumPeri += dPeri;
        maxNode = std::max(maxNode, std::fabs(dNode));
        maxPeri = std::max(maxPeri, std::fabs(dPeri));
        minA = std::min(minA, km), maxA = std::max(maxA, km);
        minE = std::min(minE, el.E), maxE = std::max(maxE, el.E);
        minI = std::min(minI, el.I), maxI = std::max(maxI, el.I);
    }
    Extended a[3], e[3];
    fitA.Solve(a);
    fitE.Solve(e);
    std::printf(
        "Osculating a: mean %.2Lf km (published 383397.6), 2D term %.2Lf cos %+.2Lf sin km (published "
        "3400.4 cos), range %.0Lf .. %.0Lf km\n",
        a[0], a[1], a[2], minA, maxA);
    std::printf(
        "Osculating e: mean %.6Lf (published 0.055544), 2D-M' term %.6Lf cos %+.6Lf sin (published "
        "0.014217 cos), range %.4Lf .. %.4Lf\n",
        e[0], e[1], e[2], minE, maxE);
    std::printf("Osculating i: mean sin(i/2) %.7Lf (published 0.0449858), range %.3Lf .. %.3Lf deg\n", sumSinHalfI / n,
                minI, maxI);
    std::printf(
        "Osculating node - mean polynomial: average %.4Lf, max %.3Lf deg; perigee: average %.4Lf, max "
        "%.3Lf deg\n",
        sumNode / n, maxNode, sumPeri / n, maxPeri);
    EXPECT_NEAR(static_cast<double>(a[0]), 383397.6, 5.0);
    EXPECT_NEAR(static_cast<double>(a[1]), 3400.4, 10.0);
    EXPECT_NEAR(static_cast<double>(a[2]), 0.0, 10.0);
    EXPECT_NEAR(static_cast<double>(e[0]), 0.055544, 1e-5);
    EXPECT_NEAR(static_cast<double>(e[1]), 0.014217, 5e-5);
    EXPECT_NEAR(static_cast<double>(e[2]), 0.0, 5e-5);
    EXPECT_NEAR(static_cast<double>(sumSinHalfI / n), 0.0449858, 2e-5);
    // The node's periodic terms reach about 1.5 deg (sin 2(D - F)) plus smaller ones; the
    // perigee's about 15 deg (sin 2(D - M')) plus a train of terms of several degrees.
    EXPECT_LT(maxNode, 2.2L);
    EXPECT_LT(maxPeri, 33.0L);
    EXPECT_LT(std::fabs(sumNode / n), 0.05L);
    EXPECT_LT(std::fabs(sumPeri / n), 0.5L);
    EXPECT_GT(minE, 0.02L);
    EXPECT_LT(maxE, 0.08L);
}

TEST(MoonOsculatingElements, NonFiniteTimeGivesNaN)
{
    for (Extended t : {kNaN, std::numeric_limits<Extended>::infinity()}) {
        const TMoonElements el = MoonOsculatingElements(t);
        EXPECT_TRUE(std::isnan(el.A));
        EXPECT_TRUE(std::isnan(el.E));
        EXPECT_TRUE(std::isnan(el.Node));
    }
    const TMoonElements mean = MoonMeanElements(kNaN);
    EXPECT_TRUE(std::isnan(mean.Node));
    EXPECT_EQ(mean.A, 0.00257L);
}

// ---- physical ephemeris -----------------------------------------------------------

TEST(MoonPhysicalEphemeris, MeeusExamples53aAnd48a)
{
    // 1992 April 12, 0h TD: l = -1.206 - 0.025, b = 4.194 + 0.006, P = 15.08 (53.a);
    // chi = 285.0 (48.a); l0 = 67.89 and b0 = 1.46 (53.a).
    const TMoonPhysical p = MoonPhysicalEphemeris(2448724.5L);
    const Extended dl = p.L / kDeg + 1.231L, db = p.B / kDeg - 4.200L, dP = p.P / kDeg - 15.08L;
    const Extended dl0 = p.L0 / kDeg - 67.89L, db0 = p.B0 / kDeg - 1.46L, dchi = p.Chi / kDeg - 285.0L;
    std::printf(
        "Meeus 53.a/48.a: l %.4Lf (%+.4Lf), b %.4Lf (%+.4Lf), P %.4Lf (%+.4Lf), l0 %.4Lf (%+.4Lf), b0 "
        "%.4Lf (%+.4Lf), chi %.3Lf (%+.3Lf) deg\n",
        p.L / kDeg, dl, p.B / kDeg, db, p.P / kDeg, dP, p.L0 / kDeg, dl0, p.B0 / kDeg, db0, p.Chi / kDeg, dchi);
    EXPECT_LT(std::fabs(dl), 0.002L);
    EXPECT_LT(std::fabs(db), 0.002L);
    EXPECT_LT(std::fabs(dP), 0.006L);
    EXPECT_LT(std::fabs(dl0), 0.006L);
    EXPECT_LT(std::fabs(db0), 0.006L);
    EXPECT_LT(std::fabs(dchi), 0.06L);
}

TEST(MoonPhysicalEphemeris, AgreesWithAstronomia)
{
    // JDE, l, b, P, l0, b0, chi (degrees) from data/lunar_physical_reference.cjs.
    const double rows[][7] = {
        {2415020.5, -4.639169, -1.407479, 0.447834, -176.852293, 0.494865, 97.063779},
        {2422000.5, 4.051838, 2.529919, -0.374813, 52.814151, 1.481413, 269.375637},
        {2433282.5, -3.046912, -4.939899, -11.017756, 35.526278, -1.554746, 262.678509},
        {2440587.5, -7.333467, 2.945913, 21.755970, -97.645172, -1.404907, 113.142985},
        {2444239.5, 5.056211, 6.167170, -2.286963, 21.532412, 1.239530, 251.680712},
        {2448724.5, -1.231205, 4.199804, 15.084131, 67.897729, 1.461696, 285.044241},
        {2451545.0, 5.021991, -6.698996, 16.901610, -117.814863, 0.614400, 110.483348},
        {2453000.5, 7.060101, 6.683189, -19.556201, 138.115519, -1.134792, 254.748754},
        {2455555.5, -1.439500, 5.083933, 17.288303, -49.073226, 0.022953, 111.877621},
        {2458000.5, -4.113122, -1.145257, -18.323327, 23.054798, 0.480036, 254.955448},
        {2460310.5, 0.040781, -4.658888, 20.749946, -55.858758, -1.538343, 109.451043},
        {2466000.5, -2.120316, -1.505980, 7.834278, 57.846228, 1.137437, 280.017136},
        {2473000.5, -0.590451, 6.398766, -20.162398, 41.566004, 1.375265, 244.834898},
        {2488069.5, -2.168699, -1.443365, 20.391857, -58.870467, -1.431364, 111.156093},
    };
    // Meeus's truncated ch. 47 Moon is good to about 10" in longitude and 4" in latitude, which
    // bounds l, b and P; astronomia's l0 omits the nutation in longitude (up to 0.005 deg).
    const Extended tol[6] = {0.003L, 0.002L, 0.002L, 0.007L, 0.001L, 0.003L};
    const char* names[6] = {"l", "b", "P", "l0", "b0", "chi"};
    Extended worst[6] = {};
    for (const auto& row : rows) {
        const TMoonPhysical p = MoonPhysicalEphemeris(row[0]);
        const Extended got[6] = {p.L, p.B, p.P, p.L0, p.B0, p.Chi};
        for (int k = 0; k < 6; ++k) {
            const Extended d = std::fabs(AngleDiff(got[k] / kDeg, row[k + 1]));
            EXPECT_LT(d, tol[k]) << names[k] << " at JDE " << row[0];
            worst[k] = std::max(worst[k], d);
        }
        // c0 + l0 = 90 deg (mod 360); the ranges of the outputs.
        EXPECT_NEAR(static_cast<double>(AngleDiff((p.C0 + p.L0) / kDeg, 90.0L)), 0.0, 1e-12);
        EXPECT_GE(p.C0, 0.0L);
        EXPECT_LT(p.C0, 2 * kPi);
        EXPECT_GE(p.Chi, 0.0L);
        EXPECT_LT(p.Chi, 2 * kPi);
        EXPECT_LE(std::fabs(p.L0), kPi);
    }
    std::printf(
        "Physical ephemeris vs astronomia (1900 .. 2100), max |diff| deg: l %.4Lf b %.4Lf P %.4Lf l0 %.4Lf "
        "b0 %.4Lf chi %.4Lf\n",
        worst[0], worst[1], worst[2], worst[3], worst[4], worst[5]);
}

TEST(MoonPhysicalEphemeris, LibrationsStayWithinTheirKnownBounds)
{
    // Over one nodal period: |l| < 8.2 deg, |b| < 7 deg, |P| < 25 deg, |b0| < 1.65 deg.
    Extended maxL = 0, maxB = 0, maxP = 0, maxB0 = 0;
    for (Extended t = 2451545.0L; t < 2451545.0L + 6800.0L; t += 1.37L) {
        const TMoonPhysical p = MoonPhysicalEphemeris(t);
        maxL = std::max(maxL, std::fabs(p.L / kDeg));
        maxB = std::max(maxB, std::fabs(p.B / kDeg));
        maxP = std::max(maxP, std::fabs(p.P / kDeg));
        maxB0 = std::max(maxB0, std::fabs(p.B0 / kDeg));
    }
    std::printf("Largest |l| %.3Lf |b| %.3Lf |P| %.3Lf |b0| %.3Lf deg over 2000 .. 2018\n", maxL, maxB, maxP, maxB0);
    EXPECT_GT(maxL, 7.0L);
    EXPECT_LT(maxL, 8.2L);
    EXPECT_GT(maxB, 6.5L);
    EXPECT_LT(maxB, 7.0L);
    EXPECT_LT(maxP, 25.0L);
    EXPECT_LT(maxB0, 1.65L);
}

TEST(MoonPhysicalEphemeris, NonFiniteTimeGivesNaN)
{
    for (Extended t : {kNaN, std::numeric_limits<Extended>::infinity(), -std::numeric_limits<Extended>::infinity()}) {
        const TMoonPhysical p = MoonPhysicalEphemeris(t);
        for (Extended x : {p.L, p.B, p.P, p.L0, p.B0, p.C0, p.Chi}) EXPECT_TRUE(std::isnan(x));
    }
    // A good call after a bad one is unaffected.
    EXPECT_NEAR(static_cast<double>(MoonPhysicalEphemeris(2448724.5L).P / kDeg), 15.084, 0.002);
}

}  // namespace
}  // namespace mv
