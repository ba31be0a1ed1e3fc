// Sine and cosine of an 80-bit angle with a cheap argument reduction.
//
// The C library's sinl/cosl/sincosl (glibc, ldbl-96) reduce every argument
// beyond pi/4 with the multi-precision Payne-Hanek routine, which costs many
// times the polynomial itself. For the angles of this program (|x| below a
// few thousand radians) a Cody-Waite reduction by the nearest multiple k of
// pi/2, with pi/2 taken in three parts (the first two of 53 bits, so k times
// each is exact for |k| < 2^11), leaves a remainder r in -pi/4 .. pi/4 that
// is correct to well below one unit in its last place. On x86 the x87
// FSINCOS instruction gives the sine and cosine of r at once (within 1 ulp of
// the library there, at about half its cost); elsewhere the library's sincosl
// of r, which then needs no reduction of its own. The quadrant k mod 4 places
// the result.
//
// Units: radians. Accuracy: within one unit in the last place (about
// 1.1e-19 relative) of the library's sinl/cosl of x. Non-finite and very
// large arguments go to the library unchanged.
#pragma once

#include <cmath>

#include "common/Extended.hpp"
#include "time/IntegerParts.hpp"

namespace mv {

inline void LibrarySinCos(Extended x, Extended& s, Extended& c)
{
#if defined(__GLIBC__)
    sincosl(x, &s, &c);
#else
    s = std::sin(x);
    c = std::cos(x);
#endif
}

// sin and cos of |r| <= pi/4.
inline void ReducedSinCos(Extended r, Extended& s, Extended& c)
{
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
    __asm__("fsincos" : "=t"(c), "=u"(s) : "0"(r));
#else
    LibrarySinCos(r, s, c);
#endif
}

inline void FastSinCos(Extended x, Extended& s, Extended& c)
{
    constexpr Extended kPiOver4 = 0.78539816339744830961566084581987572L;
    constexpr Extended kTwoOverPi = 0.63661977236758134307553505349005744814L;
    constexpr Extended kP1 = 0x1.921fb54442d18p+0L;
    constexpr Extended kP2 = 0x1.1a62633145c07p-54L;
    constexpr Extended kP3 = -0x1.f1976b7ed8fbcp-110L;
    const Extended ax = std::fabs(x);
    if (ax <= kPiOver4) {
        ReducedSinCos(x, s, c);
        return;
    }
    if (!(ax < 2000.0L)) {  // huge or NaN: the library as it is
        LibrarySinCos(x, s, c);
        return;
    }
    const Extended k = std::rint(x * kTwoOverPi);
    const Extended r = ((x - k * kP1) - k * kP2) - k * kP3;
    Extended sr, cr;
    ReducedSinCos(r, sr, cr);
    switch (IntegralToInt64(k) & 3) {
        case 0:
            s = sr;
            c = cr;
            return;
        case 1:
            s = cr;
            c = -sr;
            return;
        case 2:
            s = -sr;
            c = -cr;
            return;
        default:
            s = -cr;
            c = sr;
            return;
    }
}

}  // namespace mv
