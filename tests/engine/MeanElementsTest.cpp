// Mean orbital elements of the planets against Meeus, Astronomical Algorithms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "common/Errors.hpp"
#include "engine/MeanElements.hpp"

namespace mv {
namespace {

// Returns the difference folded by std::remainder into -180 .. 180 degrees, so an angle that
// wrapped past 360 still compares as close: 359.9 against 0.1 gives -0.2, not 359.8.
Extended AngleDiff(Extended a, Extended b)
{
    return std::remainder(a - b, 360.0L);
}

// Meeus example 31.a: Mercury, 2065 June 24.0 TD (JDE 2475460.5), mean equinox of date.
TEST(MeanElements, MeeusExample31a)
{
    // L is compared through AngleDiff, so a value differing from Meeus's 203.494701 by a whole
    // number of turns still passes; the other five elements are compared directly.
    const TOrbitalElements el = MeanElements(piMercury, 2475460.5L);
    const Extended dL = std::fabs(AngleDiff(el.L, 203.494701L));
    const Extended da = std::fabs(el.A - 0.387098310L);
    const Extended de = std::fabs(el.E - 0.20564510L);
    const Extended di = std::fabs(el.I - 7.006171L);
    const Extended dNode = std::fabs(el.Node - 49.107650L);
    const Extended dPeri = std::fabs(el.Perihelion - 78.475382L);
    std::printf(
        "Meeus 31.a errors: L %.2Lg deg, a %.2Lg AU, e %.2Lg, i %.2Lg deg, node %.2Lg deg, "
        "perihelion %.2Lg deg\n",
        dL, da, de, di, dNode, dPeri);
    EXPECT_LT(dL, 1e-6L);
    EXPECT_LT(da, 1e-9L);
    EXPECT_LT(de, 1e-8L);
    EXPECT_LT(di, 1e-6L);
    EXPECT_LT(dNode, 1e-6L);
    EXPECT_LT(dPeri, 1e-6L);
    // Elements of date carry the requested date as their epoch, unlike Pluto's fixed epoch tested
    // below.
    EXPECT_EQ(el.Epoch, 2475460.5L);
}

// Meeus's published polynomials evaluated outside this code (exact rational arithmetic) at the
// ends of the supported range, where the T^2 and T^3 coefficients count most.
TEST(MeanElements, PublishedPolynomialsAtTheRangeEnds)
{
    // Expected values at JDE 625673.5 and 2816787.5, the two range ends; the Earth's inclination
    // and node are zero in both rows.
    struct Case {
        std::int32_t body;
        Extended jde, L, a, e, i, node, peri;
    };
    const Case cases[] = {
        {piEarth, 625673.5L, -1799564.2009182815L, 1.0000010180L, 0.0184961656L, 0, 0, 18.0650595841L},
        {piVenus, 625673.5L, -2925171.4765386335L, 0.7233298200L, 0.0093483682L, 3.3431627690L, 32.6595055101L,
         59.4489470570L},
        {piMercury, 625673.5L, -7471901.6394689819L, 0.3870983100L, 0.2045619277L, 6.8621027384L, -10.5531306373L,
         0.3807961703L},
        {piSaturn, 625673.5L, -61111.4956401491L, 9.5550165188L, 0.0708103576L, 2.6266519056L, 69.8154832571L,
         -3.6302701079L},
        {piEarth, 2816787.5L, 360100.8027125518L, 1.0000010180L, 0.0162759391L, 0, 0, 120.1787229961L},
        {piVenus, 2816787.5L, 585362.1249112142L, 0.7233298200L, 0.0063044194L, 3.4046037979L, 85.7315083002L,
         145.4729598055L},
        {piMercury, 2816787.5L, 1494962.3109827733L, 0.3870983100L, 0.2058327959L, 7.0214446970L, 60.2103366941L,
         93.0502181762L},
        {piSaturn, 2816787.5L, 12284.9883245722L, 9.5548882074L, 0.0519793337L, 2.4500888240L, 122.4218765399L,
         112.7827300205L},
    };
    // Only the printed summary uses these maxima; pass or fail comes from the EXPECT_NEAR calls.
    Extended worstAngle = 0, worstOther = 0;
    for (const Case& c : cases) {
        // Tags any failure inside this iteration with the body index and date.
        SCOPED_TRACE(testing::Message() << "body " << c.body << " JDE " << static_cast<double>(c.jde));
        const TOrbitalElements el = MeanElements(c.body, c.jde);
        // Angles are checked to 1e-7 degree after a cast to double; with L as large as -7.47e6
        // degrees, double still resolves about 1e-9 degree there, so the cast does not hide errors
        // at this tolerance.
        for (const auto& [got, want] : {std::pair{el.L, c.L}, std::pair{el.I, c.i}, std::pair{el.Node, c.node},
                                        std::pair{el.Perihelion, c.peri}}) {
            EXPECT_NEAR(static_cast<double>(got), static_cast<double>(want), 1e-7);
            worstAngle = std::max(worstAngle, std::fabs(got - want));
        }
        // The semi-major axis and eccentricity stay close to their constants, so a tolerance 1000
        // times tighter than for the angles applies.
        for (const auto& [got, want] : {std::pair{el.A, c.a}, std::pair{el.E, c.e}}) {
            EXPECT_NEAR(static_cast<double>(got), static_cast<double>(want), 1e-10);
            worstOther = std::max(worstOther, std::fabs(got - want));
        }
        // Not reduced to 0 .. 360.
        EXPECT_EQ(el.L < 0.0L, c.L < 0.0L);
    }
    std::printf("Largest error against the published polynomials: angles %.2Lg deg, a and e %.2Lg\n", worstAngle,
                worstOther);
}

// At JD 2451545.0 every polynomial must give exactly its constant term, so EXPECT_EQ passes only
// if the higher terms add exactly nothing at this date.
TEST(MeanElements, AtJ2000EveryElementIsItsConstantTerm)
{
    struct Case {
        std::int32_t body;
        Extended L, a, e, i, node, peri;
    };
    const Case cases[] = {
        {piEarth, 100.466449L, 1.000001018L, 0.01670862L, 0, 0, 102.937348L},
        {piMercury, 252.250906L, 0.38709831L, 0.20563175L, 7.004986L, 48.330893L, 77.456119L},
        {piJupiter, 34.351484L, 5.202603191L, 0.04849485L, 1.30327L, 100.464441L, 14.331309L},
        {piNeptune, 304.348665L, 30.110386869L, 0.00898809L, 1.769952L, 131.784057L, 48.123691L},
    };
    for (const Case& c : cases) {
        const TOrbitalElements el = MeanElements(c.body, 2451545.0L);
        EXPECT_EQ(el.L, c.L);
        EXPECT_EQ(el.A, c.a);
        EXPECT_EQ(el.E, c.e);
        EXPECT_EQ(el.I, c.i);
        EXPECT_EQ(el.Node, c.node);
        EXPECT_EQ(el.Perihelion, c.peri);
    }
}

TEST(MeanElements, MeanDailyMotionFollowsKeplersThirdLaw)
{
    // The Earth: 360 deg per sidereal year (365.256363 d); Gauss's constant leaves out the
    // Earth-Moon mass, which makes the real motion faster by about 3e-6 deg/day.
    EXPECT_NEAR(static_cast<double>(MeanElements(piEarth, 2451545.0L).N), 360.0 / 365.256363, 4e-6);
    // For every index from piEarth through piPluto, N times a to the power 1.5 must equal
    // 0.9856076686 deg/day, Gauss's constant 0.01720209895 rad/day in degrees; for Pluto, a =
    // 39.543 gives N of about 0.0039637, matching its own test.
    for (std::int32_t b = piEarth; b <= piPluto; ++b) {
        const TOrbitalElements el = MeanElements(b, 2460000.5L);
        EXPECT_NEAR(static_cast<double>(el.N * el.A * std::sqrt(el.A)), 0.9856076686, 1e-15);
    }
}

TEST(MeanElements, PlutoHasFixedElementsOfItsOwnEpoch)
{
    // A NaN date is included because Pluto's elements do not depend on the date at all: the epoch
    // stays 2447920.5 whatever date is passed.
    for (Extended t : {2451545.0L, 625673.5L, std::numeric_limits<Extended>::quiet_NaN()}) {
        const TOrbitalElements el = MeanElements(piPluto, t);
        EXPECT_EQ(el.Epoch, 2447920.5L);
        EXPECT_EQ(el.L, 224.38521L);
        EXPECT_EQ(el.A, 39.543L);
        EXPECT_EQ(el.E, 0.249L);
        EXPECT_EQ(el.I, 17.14L);
        EXPECT_EQ(el.Node, 110.307L);
        EXPECT_EQ(el.Perihelion, 224.075L);
        EXPECT_NEAR(static_cast<double>(el.N), 0.0039637, 1e-7);
    }
}

TEST(MeanElements, TheEarthHasNoNodeOrInclination)
{
    for (Extended t : {625673.5L, 2451545.0L, 2816787.5L}) {
        const TOrbitalElements el = MeanElements(piEarth, t);
        EXPECT_EQ(el.I, 0.0L);
        EXPECT_EQ(el.Node, 0.0L);
    }
}

// Each listed index is refused with the same message; the INT32_MIN case checks that the most
// negative value is refused too.
TEST(MeanElements, BadInput)
{
    for (std::int32_t b : {-1, 9, 13, std::numeric_limits<std::int32_t>::min()}) {
        try {
            MeanElements(b, 2451545.0L);
            ADD_FAILURE() << "no error for index " << b;
        } catch (const EMiravelError& e) {
            EXPECT_STREQ(e.what(), "Index out of range.");
        }
    }
    const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
    const Extended inf = std::numeric_limits<Extended>::infinity();
    // A non-finite date is not an error: it yields non-finite angles instead of an exception.
    for (Extended t : {nan, inf, -inf}) {
        const TOrbitalElements el = MeanElements(piMars, t);
        EXPECT_FALSE(std::isfinite(el.L));
        EXPECT_FALSE(std::isfinite(el.Node));
    }
    // Huge but finite dates stay finite numbers.
    EXPECT_TRUE(std::isfinite(MeanElements(piMars, 1e30L).L));
}

}  // namespace
}  // namespace mv
