// The coefficient tables of S. L. Moshier's DE404 planetary series, generated
// at build time by tools/de404 from data/de404/*.txt (the published decimal
// digits, as long double literals).
#pragma once

#include <cstdint>

#include "common/Extended.hpp"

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

// Indexed like TDE404Series: 0 EMB, 1 Mercury, 2 Venus, 3 Mars, 4 Jupiter,
// 5 Saturn, 6 Uranus, 7 Neptune, 8 Pluto.
extern const TDE404SeriesTable DE404SeriesTables[9];

// Fundamental arguments (mean longitudes of Mercury, Venus, EMB, Mars,
// Jupiter, Saturn, Uranus, Neptune, Pluto): frequencies in arcseconds per
// 10000 Julian years and phases in arcseconds at J2000.0.
extern const Extended DE404Frequencies[9];
extern const Extended DE404Phases[9];

}  // namespace mv
