// The coefficient tables of S. L. Moshier's DE404 planetary series, generated
// at build time by tools/de404 from data/de404/*.txt (the published decimal
// digits, as long double literals), and the table walk of each series compiled
// to straight-line code by the same generator.
#pragma once

#include <cmath>
#include <cstdint>

#include "common/Extended.hpp"
#include "time/IntegerParts.hpp"

namespace mv {

// A coefficient held as two doubles whose sum is exactly the 80-bit value of the
// published decimal (Hi = the value rounded to double, Lo = the exact remainder).
// Loading two doubles and adding them in 80-bit arithmetic gives the same value as
// loading the 80-bit number, at a fraction of the cost of 80-bit memory loads.
struct TDE404Coef {
    double Hi;
    double Lo;
};

constexpr TDE404Coef SplitCoef(Extended v)
{
    const double hi = static_cast<double>(v);
    return {hi, static_cast<double>(v - static_cast<Extended>(hi))};
}

inline Extended CoefValue(const TDE404Coef& c)
{
    return static_cast<Extended>(c.Hi) + static_cast<Extended>(c.Lo);
}

// CoefValue for the generated series code: on x86 the two loads and the 80-bit addition as
// one opaque step, so that the compiler neither merges repeated loads of the same pair into
// one long-lived value (which it would keep in an 80-bit stack slot, whose loads cost as much
// as the whole pair) nor folds the pair into an 80-bit constant.
inline Extended PairValue(const TDE404Coef& c)
{
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
    Extended r;
    __asm__ volatile("fldl %1\n\tfaddl %2" : "=t"(r) : "m"(c.Hi), "m"(c.Lo));
    return r;
#else
    return CoefValue(c);
#endif
}

struct TDE404SeriesTable {
    const char* Name;
    std::int32_t MaxHarmonic[9];  // highest multiple used of each fundamental argument
    std::int32_t MaxPower;        // highest power of T
    Extended Distance;            // mean distance, AU
    const std::int32_t* Args;     // argument table, ends with -1
    const TDE404Coef* Lon;        // longitude coefficients, arcseconds
    const TDE404Coef* Lat;        // latitude coefficients, arcseconds
    const TDE404Coef* Rad;        // radius coefficients, distance x arcsecond in radians
    std::int32_t ArgCount;        // integers in Args, the final -1 included
    std::int32_t CoefCount;       // coefficients in each of Lon, Lat, Rad
    std::int32_t TermCount;       // terms of the argument table
};

// Highest multiple of a fundamental argument in any series.
inline constexpr int kDE404MaxHarmonic = 24;

// Sines and cosines of the multiples 1 .. MaxHarmonic of the fundamental arguments at one
// instant: S[k][j] = sin(j a_k), C[k][j] = cos(j a_k) (index 0 unused), 80-bit values held
// as exact double pairs like the coefficients.
struct TDE404Harmonics {
    TDE404Coef S[9][kDE404MaxHarmonic + 1];
    TDE404Coef C[9][kDE404MaxHarmonic + 1];
    TDE404Coef NS[9][kDE404MaxHarmonic + 1];  // -S, for the negative multiples
};

// x - 1296000 trunc(x / 1296000): arcseconds reduced to one circle (keeps the sign).
inline Extended DE404ReduceArcsec(Extended x)
{
    constexpr Extended kCircle = 1296000.0L;
    return x - kCircle * TruncExact(x / kCircle);
}

// The table walk of one series compiled to straight-line code (generated with the tables):
// sums[0] longitude and sums[1] latitude in arcseconds, sums[2] the radius sum (distance x
// arcsecond in radians), at T (an exact double pair) in units of 10000 Julian years from J2000.
using TDE404SeriesSum = void (*)(const TDE404Harmonics& h, const TDE404Coef& T, Extended sums[3]);

// Indexed like TDE404Series.
extern const TDE404SeriesSum DE404SeriesSums[9];

// Indexed like TDE404Series: 0 EMB, 1 Mercury, 2 Venus, 3 Mars, 4 Jupiter,
// 5 Saturn, 6 Uranus, 7 Neptune, 8 Pluto.
extern const TDE404SeriesTable DE404SeriesTables[9];

// Fundamental arguments (mean longitudes of Mercury, Venus, EMB, Mars,
// Jupiter, Saturn, Uranus, Neptune, Pluto): frequencies in arcseconds per
// 10000 Julian years and phases in arcseconds at J2000.0.
extern const Extended DE404Frequencies[9];
extern const Extended DE404Phases[9];

}  // namespace mv
