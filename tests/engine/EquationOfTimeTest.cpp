// Equation of time from the DE404 series against published values and its folding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "frames/Frames.hpp"

namespace mv {
namespace {

TEST(EquationOfTime, MeeusExample28a)
{
    // Meeus, Astronomical Algorithms, example 28.a: 1992 October 13, 0h TD: E = 13m42.6s
    // (3.427351 degrees, with the apparent Sun of VSOP87).
    const Extended e = EquationOfTime(2448908.5L);
    const Extended seconds = e * 86400.0L;
    std::printf("Equation of time 1992-10-13 0h TD: %.3Lf s (Meeus: 822.6 s)\n", seconds);
    EXPECT_NEAR(static_cast<double>(seconds), 822.6, 0.3);
}

TEST(EquationOfTime, AnnualExtremesNearAD2000)
{
    // Over the year 2000 the equation of time runs between about -14m15s (mid February) and
    // +16m25s (early November); it is zero four times a year.
    Extended lo = 1, hi = -1;
    Extended loJD = 0, hiJD = 0;
    int signChanges = 0;
    Extended prev = EquationOfTime(2451544.5L);
    for (Extended jd = 2451545.5L; jd < 2451910.5L; jd += 1.0L) {
        const Extended e = EquationOfTime(jd);
        if (e < lo) lo = e, loJD = jd;
        if (e > hi) hi = e, hiJD = jd;
        if ((e < 0) != (prev < 0)) ++signChanges;
        prev = e;
    }
    std::printf("Equation of time in 2000: min %.1Lf s at JD %.1Lf, max %.1Lf s at JD %.1Lf\n", lo * 86400, loJD,
                hi * 86400, hiJD);
    EXPECT_NEAR(static_cast<double>(lo * 86400), -14 * 60 - 15, 15.0);
    EXPECT_NEAR(static_cast<double>(hi * 86400), 16 * 60 + 25, 15.0);
    EXPECT_NEAR(static_cast<double>(loJD), 2451586.5, 4.0);  // 2000 February 11
    EXPECT_NEAR(static_cast<double>(hiJD), 2451851.5, 4.0);  // 2000 November 3
    EXPECT_EQ(signChanges, 4);
}

TEST(EquationOfTime, StaysFoldedOverTheWholeRange)
{
    Extended maxAbs = 0, maxAbsModern = 0;
    for (Extended jd = 625673.5L; jd <= 2816787.5L; jd += 397.37L) {
        const Extended e = EquationOfTime(jd);
        ASSERT_TRUE(std::isfinite(e)) << static_cast<double>(jd);
        ASSERT_LE(std::fabs(e), 0.1L) << static_cast<double>(jd);
        maxAbs = std::max(maxAbs, std::fabs(e));
        if (jd > 2086302.5L) maxAbsModern = std::max(maxAbsModern, std::fabs(e));  // after AD 1000
    }
    std::printf("Equation of time: max |E| %.1Lf s over 3000 BC .. AD 3000, %.1Lf s after AD 1000\n", maxAbs * 86400,
                maxAbsModern * 86400);
    EXPECT_LT(maxAbsModern * 86400, 17 * 60);
    EXPECT_LT(maxAbs * 86400, 25 * 60);
}

TEST(EquationOfTime, NonFiniteDateGivesNaN)
{
    EXPECT_TRUE(std::isnan(EquationOfTime(std::numeric_limits<Extended>::quiet_NaN())));
    EXPECT_TRUE(std::isnan(EquationOfTime(std::numeric_limits<Extended>::infinity())));
    EXPECT_TRUE(std::isnan(EquationOfTime(-std::numeric_limits<Extended>::infinity())));
    EXPECT_NEAR(static_cast<double>(EquationOfTime(2448908.5L) * 86400), 822.6, 0.3);
}

}  // namespace
}  // namespace mv
