// Reference frames: mean obliquity, precession, IAU 1980 nutation, the
// equator/ecliptic rotations, sidereal time and the time-dependent angles
// of the global columns.
//
// Units: every angle is in radians, every JD in days, all arithmetic in
// 80-bit Extended. Vectors are rectangular (x, y, z); spherical triples are
// (longitude or right ascension, latitude or declination, distance).
//
// Process-wide state: the mean obliquity and the nutation angles of the last
// evaluated JD are cached in one place (FrameState.cpp). The obliquity cache
// is only MeanObliquity's memo: every equator/ecliptic rotation takes the
// obliquity, or the instant, it rotates with. The nutation angles are read
// through Nutation() after NutationAngles(t). Single-threaded by design.
//
// Non-finite JDs (NaN, infinities) raise no error: they give non-finite
// results (NaN, or an infinite obliquity or sidereal time) and a non-finite
// state for that JD; the next call with a finite JD evaluates afresh, so a
// bad call never leaves a stale value behind for a good one.
#pragma once

#include <array>

#include "common/Constants.hpp"
#include "common/Extended.hpp"

namespace mv {

// Three Extended components: (x, y, z), or a spherical triple (lon, lat, r).
using TVector = std::array<Extended, 3>;

// A mean obliquity of the ecliptic with the JD it belongs to.
struct TObliquity {
    Extended JD;      // JD (TT) of the evaluation
    Extended Eps;     // mean obliquity, radians
    Extended CosEps;  // cos Eps
    Extended SinEps;  // sin Eps
};

// ---- process-wide state -------------------------------------------------

// Nutation of the last evaluation. Before the first evaluation JD is NaN and
// the angles are 0.
struct TNutationState {
    Extended JD;    // JD of the evaluation
    Extended DPsi;  // nutation in longitude, radians
    Extended DEps;  // nutation in obliquity, radians
    // sin / cos of k times each fundamental argument, k = 1..4 at index k-1;
    // arguments in the order l, l', F, D, Omega.
    Extended SinArg[5][4];
    Extended CosArg[5][4];
};

// The last evaluation of MeanObliquity (at program start: that of JD
// 2451544.5), for inspection; no computation reads it.
const TObliquity& Obliquity();
const TNutationState& Nutation();

// Restores both caches to their start-up contents (obliquity of JD 2451544.5,
// no nutation evaluated).
void ResetFrameState();

// ---- obliquity and equator/ecliptic rotations ----------------------------

// Mean obliquity of the ecliptic for JD t (TT), Laskar (1986) 10th-degree
// expansion in U = (t - J2000) / 365250; accuracy 0.01" over 1000 years and a
// few arcseconds over 10000 years of J2000. Returns eps (rad). Memo: the
// last evaluation, and a few recent ones, are kept with their cosine and sine,
// and the same JD again costs a comparison.
Extended MeanObliquity(Extended t);

// The mean obliquity of JD t with its cosine and sine (through the memo of
// MeanObliquity).
TObliquity ObliquityOf(Extended t);

// Rotate a vector about the x axis from the equator to the ecliptic (by +eps)
// and back (by -eps): with the obliquity o, or with the mean obliquity of JD
// t (TT).
void EquToEcl(TVector& v, const TObliquity& o);
void EclToEqu(TVector& v, const TObliquity& o);
void EquToEcl(TVector& v, Extended t);
void EclToEqu(TVector& v, Extended t);

// ---- precession -----------------------------------------------------------

// Precession of an equatorial vector between the mean equator and equinox of
// J2000 and those of JD t (TT). direction -1: J2000 -> date t; +1: date t ->
// J2000. Laskar's general precession in longitude with the node and
// inclination of the moving ecliptic of Bretagnon and Francou; valid for
// several thousand years around J2000 (Moshier, AA 5.6). Any positive
// direction counts as +1, any other as -1. At t = J2000 exactly the vector is
// returned unchanged and nothing is evaluated; otherwise the rotations use the
// mean obliquities of t and J2000 (t evaluated last for direction -1, J2000
// for +1).
// The second form also returns the spherical triple of the result.
void Precess(TVector& v, int direction, Extended t);
void Precess(TVector& v, int direction, Extended t, TVector& spherical);

// Accumulated precession angles of the global columns (Lieske et al. 1977),
// radians, for a JD: general precession in longitude and lunisolar
// precession, both counted from J2000 back to the date (t = -T).
Extended GeneralPrecession(Extended jd);
Extended LunisolarPrecession(Extended jd);

// ---- nutation -------------------------------------------------------------

// IAU 1980 theory of nutation (Seidelmann 1982; 106 terms, coefficients in
// 0.0001") for JD t (TT). Evaluation agrees with IAU SOFA iauNut80 to 1e-20
// rad; the theory itself departs from IAU 2000A by a few 0.01" at most.
// Stores dpsi and deps (radians) and the sines/cosines of the fundamental
// arguments; a call with the JD of the last evaluation does nothing.
void NutationAngles(Extended t);

// Carries an equatorial vector from the mean to the true equator and
// equinox of t: N = R1(-(eps + deps)) R3(-dpsi) R1(eps), eps the mean
// obliquity of t. Evaluates the obliquity and the nutation of t.
void Nutate(TVector& v, Extended t);

// The same for an equatorial spherical triple (converted to a vector,
// nutated, converted back; the right ascension comes back in -pi .. pi).
void NutateSpherical(TVector& s, Extended t);

// ---- time-dependent angles -----------------------------------------------

// Greenwich mean sidereal time in hours, not reduced to 0..24, for a UT JD
// (Meeus, Astronomical Algorithms, eq. 12.4, IAU 1982 expression).
Extended GMSTHours(Extended jd);

// Geometric mean longitude of the Sun referred to the mean equinox of date,
// radians 0 .. 2 pi (Meeus eq. 25.2); jd in TT.
Extended MeanSunLongitude(Extended jd);

// Equation of time in days, within -0.1 .. +0.1. Defined with the planetary
// series (it needs the geocentric Sun), not in the frames implementation.
Extended EquationOfTime(Extended jd);

// The heliocentric Earth (AU, mean equator and equinox of jd) at jd minus the
// light time of one AU (499 s), from the EMB and lunar series (Earth = EMB -
// Moon / 82.300585); its negative is the geocentric Sun whose direction the
// equation of time and the equinoxes use (light time and, at 1 AU, annual
// aberration folded into the 499 s). Defined with EquationOfTime.
TVector EarthForSolarPlace(Extended jd);

// ---- rectangular / spherical ----------------------------------------------

// (x, y, z) -> (lon = atan2(y, x) in -pi .. pi, lat = atan2(z/r, sqrt(1 -
// (z/r)^2)), r = length). The zero vector (the Earth seen from the Earth)
// gives (0, 0, 0) rather than a NaN latitude.
TVector ToSpherical(const TVector& v);
// (lon, lat, r) -> (r cos lat cos lon, r cos lat sin lon, r sin lat).
TVector ToRectangular(const TVector& s);

}  // namespace mv
