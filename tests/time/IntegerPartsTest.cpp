// The control-word-free integer parts against the C library's truncl and
// floorl: the same value and the same sign of zero everywhere, including
// halves (where rounding to nearest would go the other way), values just
// beside integers, the 2^62 switch-over to the library, NaN and infinities.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "time/IntegerParts.hpp"

using namespace mv;

namespace {

// NaN matches any NaN; otherwise the values must compare equal and carry the same sign bit,
// because == alone treats -0.0 and +0.0 as equal and would miss a wrong sign of zero.
bool SameValue(long double a, long double b)
{
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

// Collects inputs where truncation and flooring are easy to get wrong: signed zeros, halves,
// values just below 1, tiny magnitudes whose integer part is a signed zero, values at and beside
// 2^62 and 2^53, huge values, infinities and NaN.
std::vector<long double> EdgeInputs()
{
    const long double inf = std::numeric_limits<long double>::infinity();
    std::vector<long double> v = {0.0L,
                                  -0.0L,
                                  0.5L,
                                  -0.5L,
                                  1.5L,
                                  -1.5L,
                                  2.5L,
                                  -2.5L,
                                  0.3L,
                                  -0.3L,
                                  0.999999999999999999L,
                                  -0.999999999999999999L,
                                  1.0L,
                                  -1.0L,
                                  1e-4000L,
                                  -1e-4000L,
                                  0x1p62L,
                                  -0x1p62L,
                                  0x1p62L - 1.0L,
                                  -(0x1p62L - 1.0L),
                                  0x1p61L + 0.5L,
                                  -0x1p61L - 0.5L,
                                  0x1p53L + 1.0L,
                                  0x1p53L + 0.5L,
                                  1e30L,
                                  -1e30L,
                                  inf,
                                  -inf,
                                  std::numeric_limits<long double>::quiet_NaN()};
    // Neighbours of integers and of halves.
    for (long double x : {3.0L, 2451545.0L, 86400.0L, 1296000.0L, 0.5L, 2451544.5L}) {
        // Each base value is used with both signs, so -3, -2451545 and the other negatives get
        // neighbours too.
        for (long double s : {1.0L, -1.0L}) {
            const long double y = s * x;
            // nextafter toward +-1e300 gives the next representable long double above and below y;
            // for y = 3 the lower neighbour truncates to 2, not 3.
            v.push_back(std::nextafter(y, 1e300L));
            v.push_back(std::nextafter(y, -1e300L));
        }
    }
    return v;
}

TEST(IntegerParts, TruncAndFloorEqualTheLibraryOnEdgeCases)
{
    for (long double x : EdgeInputs()) {
        // The failing input is streamed as a double so the message shows which value broke.
        EXPECT_TRUE(SameValue(TruncExact(x), std::trunc(x))) << static_cast<double>(x);
        EXPECT_TRUE(SameValue(FloorExact(x), std::floor(x))) << static_cast<double>(x);
    }
}

TEST(IntegerParts, TruncAndFloorEqualTheLibraryOnRandomValues)
{
    // A fixed seed makes every run test the same 200000 values.
    std::mt19937_64 rng(20261213);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-20, 64);
    int mismatches = 0;
    for (int i = 0; i < 200000; ++i) {
        // The second term adds bits below a double's 53-bit mantissa, so the long double carries a
        // longer fraction; exponents from -20 to 64 reach from tiny fractions to beyond the 2^62
        // switch-over.
        const long double x =
            std::ldexp(static_cast<long double>(mantissa(rng)) + static_cast<long double>(mantissa(rng)) * 0x1p-53L,
                       exponent(rng));
        // Mismatches are counted rather than asserted one by one, so a systematic fault gives one
        // failure instead of thousands.
        if (!SameValue(TruncExact(x), std::trunc(x)) || !SameValue(FloorExact(x), std::floor(x))) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(IntegerParts, IntegralValuesConvertExactly)
{
    // Whole values up to and beyond 2^53 and 2^62, both signs, must convert exactly as the
    // built-in cast to long long does.
    for (long double x : {0.0L, -0.0L, 1.0L, -1.0L, 86399.0L, -4716.0L, 0x1p53L - 1.0L, -(0x1p53L - 1.0L),
                          0x1p53L + 2.0L, 0x1p62L + 4096.0L, -0x1p62L})
        EXPECT_EQ(IntegralToInt64(x), static_cast<long long>(x)) << static_cast<double>(x);
}

}  // namespace
