// Equator/ecliptic rotations, nutation of vectors, sidereal time, the mean
// Sun and the rectangular/spherical conversions.
#include "frames/Frames.hpp"

#include <algorithm>
#include <cmath>

#include "common/Constants.hpp"
#include "frames/FastTrig.hpp"

namespace mv {

// A rotation about the x axis. y is computed into a temporary because the old v[1] is still needed
// for v[2].
void EquToEcl(TVector& v, const TObliquity& o)
{
    const Extended y = o.CosEps * v[1] + o.SinEps * v[2];
    v[2] = -o.SinEps * v[1] + o.CosEps * v[2];
    v[1] = y;
}

// The same rotation with the sine's sign flipped, which undoes EquToEcl up to rounding.
void EclToEqu(TVector& v, const TObliquity& o)
{
    const Extended y = o.CosEps * v[1] - o.SinEps * v[2];
    v[2] = o.SinEps * v[1] + o.CosEps * v[2];
    v[1] = y;
}

// The obliquity comes from the memo, which also stores it as the last evaluation.
void EquToEcl(TVector& v, Extended t)
{
    EquToEcl(v, ObliquityOf(t));
}

void EclToEqu(TVector& v, Extended t)
{
    EclToEqu(v, ObliquityOf(t));
}

// N = R1(-(eps + deps)) R3(-dpsi) R1(eps), written out.
void Nutate(TVector& v, Extended t)
{
    // NutationAngles(t) must run before Nutation() is read, because it updates the shared state
    // that Nutation() returns.
    const TObliquity o = ObliquityOf(t);
    NutationAngles(t);
    const TNutationState& n = Nutation();

    const Extended ce = o.CosEps;
    const Extended se = o.SinEps;
    Extended sp, cp, st, ct;
    FastSinCos(n.DPsi, sp, cp);
    // The sine and cosine of the true obliquity, eps plus deps, used by the outer rotation.
    FastSinCos(o.Eps + n.DEps, st, ct);

    const Extended x = v[0];
    const Extended y = v[1];
    const Extended z = v[2];
    v[0] = cp * x - sp * ce * y - sp * se * z;
    v[1] = sp * ct * x + (cp * ce * ct + se * st) * y + (cp * se * ct - ce * st) * z;
    v[2] = sp * st * x + (cp * ce * st - se * ct) * y + (cp * se * st + ce * ct) * z;
}

void NutateSpherical(TVector& s, Extended t)
{
    // The radius s[2] survives the round trip, up to rounding, because the rotation keeps lengths.
    TVector v = ToRectangular(s);
    Nutate(v, t);
    s = ToSpherical(v);
}

// Meeus, Astronomical Algorithms, eq. 12.4.
Extended GMSTHours(Extended jd)
{
    // d is in days from J2000. The result is in hours and is not reduced into 0 .. 24.
    const Extended d = jd - J2000;
    const Extended T = d / 36525.0L;
    return (280.46061837L + 360.98564736629L * d + 0.000387933L * T * T - T * T * T / 38710000.0L) / 15.0L;
}

// Meeus eq. 25.2.
Extended MeanSunLongitude(Extended jd)
{
    const Extended T = (jd - J2000) / 36525.0L;
    Extended L0 = std::fmod(280.46646L + 36000.76983L * T + 0.0003032L * T * T, 360.0L);
    if (L0 < 0.0L) L0 += 360.0L;
    if (L0 >= 360.0L) L0 -= 360.0L;  // a tiny negative value rounded up to 360
    return L0 * kDegToRad;
}

TVector ToSpherical(const TVector& v)
{
    const Extended r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // Returning here avoids dividing by a zero length.
    if (r == 0.0L) return {0.0L, 0.0L, 0.0L};
    const Extended q = v[2] / r;
    // The latitude comes from atan2 rather than asin; the max keeps the root real when rounding
    // pushes |q| just above 1.
    const Extended c = std::sqrt(std::max(0.0L, 1.0L - q * q));
    return {std::atan2(v[1], v[0]), std::atan2(q, c), r};
}

TVector ToRectangular(const TVector& s)
{
    Extended sb, cb, sl, cl;
    // s holds longitude, latitude and radius, in that order.
    FastSinCos(s[1], sb, cb);
    FastSinCos(s[0], sl, cl);
    return {s[2] * cb * cl, s[2] * cb * sl, s[2] * sb};
}

}  // namespace mv
