// Geocentric apparent places of the Sun, the Moon, the planets and small
// bodies (light time, annual aberration, precession, nutation), and the
// physical quantities shown with them: phase, magnitude, apparent diameter.
//
// Units: angles in radians, distances in AU, velocities in AU per day, times
// in days (JDE), diameters in arcseconds. Vectors are equatorial rectangular
// (x, y, z) unless said otherwise.
//
// The states of the bodies come from a callback with the engine's
// GetBodyState contract (TBodyStateFunc); SourceBodyState serves it from a
// planetary source for the planets, the Earth and the Moon.
#pragma once

#include <cstdint>
#include <functional>

#include "common/Constants.hpp"
#include "common/Extended.hpp"
#include "engine/PhysicalIndex.hpp"
#include "frames/Frames.hpp"

namespace mv {

class TDEEphemeris;

// ---- physical constants ----------------------------------------------------

// The speeds of light of the light time (kLightSpeedPlanets, kLightSpeedSunMoon)
// and the kilometres per AU of the diameters (kAUinKm): common/Constants.hpp.
// Coefficient of the relativistic light-time delay (AU).
inline constexpr Extended kRelativisticDelay = 1.97e-8L;
// Radii of the Sun and the Moon (AU).
inline constexpr Extended kSunRadiusAU = 0.0046524686L;
inline constexpr Extended kMoonRadiusAU = 1.16178e-5L;
// Visual magnitude of the Sun.
inline constexpr Extended kSunMagnitude = -26.78L;
// 2 x (180 / pi) x 3600 (412529.612...): arcsin(radius / distance) times this
// is the apparent diameter in arcseconds.
inline constexpr Extended kArcsinToDiameterArcsec = 2.0L * kRadToArcsec;

// Physical index of an engine body id (0 Mercury, 1 Venus, 2 EMB, 3 Mars ..
// 8 Pluto, 9 Moon, 10 Sun, 13 Earth, 17 .. 19 fixed stars); -1 for the small
// bodies (14 .. 16) and any other id.
std::int32_t PhysicalIndex(std::int32_t body);

// Equatorial diameters (km) of physical indices 0 .. 8: Earth 12756.28,
// Mercury 4878, Venus 12104, Mars 6794.4, Jupiter 142984, Saturn 120536,
// Uranus 51120, Neptune 49528, Pluto 2300.
inline constexpr Extended kBodyDiameterKm[9] = {12756.28L, 4878.0L,  12104.0L, 6794.4L, 142984.0L,
                                                120536.0L, 51120.0L, 49528.0L, 2300.0L};

// Radius (AU) of a physical index: half the tabulated diameter for 0 .. 8,
// kSunRadiusAU for 9, kMoonRadiusAU for 10, 0 otherwise.
Extended BodyRadiusAU(std::int32_t physicalIndex);

// Apparent diameter (arcseconds) of a sphere of the given radius (AU) at the
// given distance (AU): 2 arcsin(radius / distance), computed as
// arcsin(radius / distance) x kArcsinToDiameterArcsec. A distance not above
// the radius gives 180 degrees (648000"); non-finite input gives NaN.
Extended ApparentDiameter(Extended radiusAU, Extended distanceAU);

// ---- magnitude modes -------------------------------------------------------

// The engine's MagMode: formula set of PlanetMagnitude.
enum TMagMode : std::int32_t {
    mmMueller = 0,  // G. Müller, used by the Astronomical Almanac until 1984
    mmAA1984 = 1,   // Astronomical Almanac 1984
    mmAA1992 = 2,   // Astronomical Almanac 1992
};
inline constexpr const char* kMagModeCaptions[3] = {"G. Müller (AA until 1984)", "AA 1984", "AA 1992"};

// ---- phase and magnitude ---------------------------------------------------

struct TPhaseGeometry {
    Extended Elongation = 0.0L;  // Sun - Earth - body angle, radians 0 .. pi
    Extended PhaseAngle = 0.0L;  // Sun - body - Earth angle, radians 0 .. pi
    Extended Phase = 0.0L;       // illuminated fraction (1 + cos PhaseAngle) / 2
};

// Phase geometry of a body at heliocentric position planetPos seen from the
// Earth at heliocentric earthPos (AU, any common frame), by the cosine rule on
// r = |P|, R = |E|, delta = |P - E|. Cosines are clamped to -1 .. 1 against
// rounding; coincident points (r, R or delta zero) give NaN.
TPhaseGeometry PhaseGeometry(const TVector& planetPos, const TVector& earthPos);

// Ring tilt B of Saturn (radians): the Saturnicentric latitude of the point
// whose heliocentric direction is planetPos (the Sun's latitude above the ring
// plane when planetPos is Saturn's heliocentric position), Meeus, Astronomical
// Algorithms ch. 45, ring plane inclination and node referred to the ecliptic
// and mean equinox of `equinox`:
//   T = (equinox - 2451545) / 36525,
//   incl = 28.075216 - 0.012998 T + 0.000004 T^2 deg,
//   node = 169.50847 + 1.394681 T + 0.000412 T^2 deg,
//   B = arcsin(sin incl cos bet sin(lam - node) - cos incl sin bet),
// with lam, bet the ecliptic longitude and latitude of planetPos, an
// equatorial vector referred to the mean equator and equinox of `equinox`.
// Accuracy of the ring elements about 0.01 deg over several centuries.
Extended SaturnRingTilt(const TVector& planetPos, Extended equinox);

// Visual magnitude of a planet at heliocentric equatorial planetPos seen from
// the Earth at earthPos (AU, referred to the mean equinox J2000 (JD 2451544.5)
// when equinoxJ2000, else to the mean equinox of t) with the formula set of magMode
// (TMagMode; any other value counts as mmAA1992). r, delta and the phase
// angle i (degrees) as in PhaseGeometry, L = 5 log10(r delta):
//   k  Müller (0)                       AA 1984 (1)                   AA 1992 (2)
//   1  L+1.16+0.02838(i-50)             L-0.42+0.038i-0.000273i^2     L-0.36+0.038i-0.000273i^2
//        +0.0001023(i-50)^2               +0.000002i^3                  +0.000002i^3
//   2  L-4.0+0.01322i+4.247e-7i^3       L-4.4+0.0009i+0.000239i^2     L-4.29+0.0009i+0.000239i^2
//                                         -6.5e-7i^3                    -6.5e-7i^3
//   3  L-1.3+0.01486i                   L-1.52+0.016i                 L-1.52+0.016i
//   4  L-8.93                           L-9.4+0.005i                  L-9.25+0.005i
//   5  S(8.68)                          S(8.88)                       S(8.88)
//   6  L-6.85                           L-7.19                        L-7.19+0.028i
//   7  L-7.05                           L-6.87                        L-6.87
//   8  14.9                             L-1.0                         L-1.01+0.041i
// S(c) = L - c + 0.044 i - 2.6 sin|B| + 1.25 sin^2 B, B = SaturnRingTilt(
// planetPos, 2451544.5 or t): the ring tilt is taken in the ecliptic frame of
// the vector's own equinox. Any other physicalIndex gives 99.9. Sources: Meeus,
// Astronomical Algorithms ch. 41; Explanatory Supplement (1992) table 7.1.
// The formulas are good to about 0.1 mag near the phase angles observed.
Extended PlanetMagnitude(const TVector& planetPos, const TVector& earthPos, std::int32_t physicalIndex, Extended t,
                         std::int32_t magMode, bool equinoxJ2000 = false);

// ---- light time -------------------------------------------------------------

// Light time (days) over the Earth-body distance delta with the relativistic
// delay: (delta + 1.97e-8 log10((R + delta + r) / (R - delta + r))) /
// 173.1446327, r the body's and R the Earth's heliocentric distance (AU).
Extended PlanetLightTime(Extended r, Extended R, Extended delta);

// The planet's position at the second light-time instant t2 from its
// positions p0 at t0 and p1 at t1 (the instant and the first light-time
// instant), heliocentric (AU): the parabola through them whose curvature is
// the Sun's attraction at p1 (k^2 = Gauss's constant squared):
//   p1 + (p0 - p1) (t2 - t1) / (t0 - t1) - k^2 p1 / |p1|^3 (t2 - t1) (t2 - t0) / 2.
// The light time changes between the two steps by the body's radial motion
// over t0 - t1 (under a minute), so this agrees with a new evaluation of the
// series at t2 to below 1e-14 AU for the planets. t0 == t1 gives p1.
TVector RetardedPosition(const TVector& p0, Extended t0, const TVector& p1, Extended t1, Extended t2);

// How ApparentPlace takes a planet's position at the second light-time
// instant when no velocity is wanted: a new evaluation of its source, or
// RetardedPosition from the two positions already at hand (one evaluation
// fewer per planet; the result agrees to far below 1e-6" and 1e-12 AU).
enum class TRetardedPosition { Evaluated, Interpolated };

// ---- body states --------------------------------------------------------------

// The engine's GetBodyState: equatorial rectangular position (AU) and velocity
// (AU per day) of body id at JDE jde, without nutation, referred to the
// equinox J2000 (JD 2451544.5) when equinoxJ2000 is true, else to the mean
// equinox of jde; heliocentric for 0 .. 8, 13 and the small bodies 14 .. 16,
// geocentric for the Moon (9). Errors of the source (time outside its range)
// are exceptions.
using TBodyStateFunc =
    std::function<void(std::int32_t id, bool equinoxJ2000, TVector& pos, TVector& vel, Extended jde)>;

// The position part of GetBodyState alone (the same position, bit for bit),
// for the steps that throw the velocity away.
using TBodyPositionFunc = std::function<void(std::int32_t id, bool equinoxJ2000, TVector& pos, Extended jde)>;

// GetBodyState served by a planetary source for ids 0 .. 9 and 13: sets the
// source's request flags (EquinoxJ2000, Frame 1, UnitsKm 0, ApplyNutation 0,
// TimeIsET 1, NeedVelocity 1, EvaluateDeltaT 0), computes and copies Position
// and Velocity. The flags stay set, except NeedSpherical, which is 0 during
// the computation (the source's Spherical is not wanted) and 1 afterwards.
// Raises what the source raises (an unknown body, a time out of range).
void SourceBodyState(TDEEphemeris& source, std::int32_t id, bool equinoxJ2000, TVector& pos, TVector& vel,
                     Extended jde);
// The same for the position alone (NeedVelocity 0 during the computation and
// 1 afterwards; about half the cost).
void SourceBodyPosition(TDEEphemeris& source, std::int32_t id, bool equinoxJ2000, TVector& pos, Extended jde);

// ---- the apparent place -----------------------------------------------------

struct TApparentPlace {
    TVector Spherical{};        // lon or RA (-pi .. pi), lat or dec (rad), geocentric distance (AU)
    TVector Rectangular{};      // geocentric apparent vector (AU)
    TVector Velocity{};         // geocentric velocity (AU per day)
    Extended LightTime = 0.0L;  // days
    Extended Magnitude = 0.0L;  // visual magnitude (planets, Sun, Moon)
    Extended Phase = 0.0L;      // illuminated fraction 0 .. 1 (planets, Sun, Moon)
    Extended Diameter = 0.0L;   // apparent diameter, arcseconds (planets, Sun, Moon)
};

// ApparentPlace: geocentric apparent place of body (0, 1, 3 .. 8 planets,
// 9 Moon, 10 Sun, 14 .. 16 small bodies) at JDE t, seen from the Earth whose
// heliocentric equatorial state earthPos, earthVel (AU, AU per day; the state
// of id 13 from getBodyState) is given. Any other body id gives the zeroed
// result.
//
// Epoch ep = 2451544.5 when equinoxJ2000, else t.
// Planets and small bodies: magnitude and phase from the geometric positions
// at t (planets only); light time by two iterations of PlanetLightTime (three
// state evaluations); geometric geocentric vector of the retarded body plus
// annual aberration earthVel x tau (first order, classical); diameter for
// planets. Sun: light time R / c, geocentric vector -Earth(t - tau) (which
// carries the aberration), phase 1, magnitude -26.78. Moon: light time from
// the geocentric distance, Moon(t - tau) (aberration included in the same
// way), its distance reduced by 2.7e-7 sin(alpha-sun - alpha-moon) AU (the
// Earth's motion during the light time), elongation psi from the geometric
// Sun, phase angle i = atan2(Rs sin psi, d - Rs cos psi) with the Sun's
// distance Rs and the Moon's d (Meeus eq. 48.3), magnitude -12.73 + 0.026 |i|
// + 4e-9 i^4 (i in degrees).
// Output: equatorial (RA, dec; Rectangular keeps the mean-equinox vector,
// Spherical is nutated for ep when nutation is set) or ecliptic (longitude,
// latitude of ep plus the nutation in longitude when set; Rectangular rebuilt
// from them); Velocity equatorial, or ecliptic in ecliptic output; the
// distance is the geometric distance of the retarded body (planets, small
// bodies), the Sun's R, the Moon's corrected distance.
//
// Accuracy: the light time and aberration steps agree with libswe's
// rigorous ones to 0.05" (0.13" in 3000 BC with libswe's own Earth); with
// the equinox of date the states at the retarded times come referred to
// their own equinox (up to 0.03" for Pluto). The result carries the source's
// own error (DE404 series against DE431 in 1800 .. 2200: Sun, Mercury 0.1",
// Venus, Mars, Saturn 0.4", Jupiter 0.6", Uranus 1", Neptune 2.4", Pluto
// 6", Moon 2") and neglects the gravitational light deflection (up to 1.75"
// at the solar limb, 0.004" at 90 degrees) and the frame bias. Uses and overwrites the process-wide nutation
// state. Errors of getBodyState propagate unchanged.
TApparentPlace ApparentPlace(const TBodyStateFunc& getBodyState, std::int32_t body, bool equinoxJ2000, bool nutation,
                             bool equatorial, std::int32_t magMode, const TVector& earthPos, const TVector& earthVel,
                             Extended t);

// The same with the positions of the light-time steps taken from
// getBodyPosition (positions identical to getBodyState's). With needVelocity
// false the result's Velocity is left zero and getBodyState is not called at
// all; the other fields are the same, bit for bit, when secondStep is
// Evaluated. With Interpolated (and needVelocity false) a planet's position at
// the second light-time instant is RetardedPosition of the positions at t and
// at the first light-time instant: two evaluations per planet instead of three.
TApparentPlace ApparentPlace(const TBodyStateFunc& getBodyState, const TBodyPositionFunc& getBodyPosition,
                             bool needVelocity, std::int32_t body, bool equinoxJ2000, bool nutation, bool equatorial,
                             std::int32_t magMode, const TVector& earthPos, const TVector& earthVel, Extended t,
                             TRetardedPosition secondStep = TRetardedPosition::Interpolated);

}  // namespace mv
