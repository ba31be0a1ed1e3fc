// FastSinCos against the C library's sinl and cosl: within a few units in
// the last place over the reduced range, the quadrant boundaries, the
// 2000-radian switch-over and the angles the engine uses (up to some
// hundred radians); non-finite arguments behave as in the library.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "common/Constants.hpp"
#include "frames/FastTrig.hpp"

using namespace mv;

namespace {

// Error in units of 2^-64 (the spacing of 80-bit values in [0.5, 1)), so
// that sines and cosines near zero are measured on the scale of 1.
long double Ulps(long double got, long double want)
{
    return std::fabs(got - want) * 0x1p64L;
}

TEST(FastTrig, AgreesWithTheLibraryWithinAFewUlps)
{
    long double worst = 0.0L;
    long double worstX = 0.0L;
    auto check = [&](long double x) {
        long double s = 0.0L;
        long double c = 0.0L;
        FastSinCos(x, s, c);
        const long double e = std::fmax(Ulps(s, std::sin(x)), Ulps(c, std::cos(x)));
        if (e > worst) {
            worst = e;
            worstX = x;
        }
    };
    for (int i = -200000; i <= 200000; ++i) check(static_cast<long double>(i) * 0.0031L);  // -620 .. 620 rad
    for (int k = -1272; k <= 1272; ++k) {  // quadrant boundaries up to 2000 rad
        const long double b = k * kPi / 4.0L;
        for (long double d : {-1e-15L, 0.0L, 1e-15L}) check(b + d);
    }
    for (long double x : {1999.999L, 2000.0L, 2000.001L, -2000.0L, 1e-30L, -1e-30L, 1e5L, 0.7853981633974483L})
        check(x);
    std::printf("FastSinCos: largest difference from sinl/cosl %.3Lg units of 2^-64 at x = %.21Lg\n", worst, worstX);
    RecordProperty("WorstUlps", static_cast<int>(std::ceil(worst)));
    EXPECT_LE(worst, 4.0L);
}

TEST(FastTrig, SignedZeroAndNonFiniteArguments)
{
    long double s = 1.0L;
    long double c = 0.0L;
    FastSinCos(-0.0L, s, c);
    EXPECT_TRUE(s == 0.0L && std::signbit(s));
    EXPECT_EQ(c, 1.0L);
    for (long double x : {std::numeric_limits<long double>::quiet_NaN(), std::numeric_limits<long double>::infinity(),
                          -std::numeric_limits<long double>::infinity()}) {
        FastSinCos(x, s, c);
        EXPECT_TRUE(std::isnan(s) && std::isnan(c));
    }
}

}  // namespace
