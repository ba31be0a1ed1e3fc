// The Moon's mean and osculating orbital elements and its physical ephemeris (librations,
// position angle of the axis, selenographic Sun, position angle of the bright limb).
#pragma once

#include "common/Extended.hpp"
#include "frames/Frames.hpp"

namespace mv {

// GM of the Earth-Moon system of JPL DE403/DE404/DE405 (GMB), AU^3 / day^2.
inline constexpr Extended kGMEarthMoon = 8.997011346712499e-10L;

// One set of geocentric lunar orbital elements, referred to the mean ecliptic and equinox of date.
struct TMoonElements {
    Extended A;              // semi-major axis, AU
    Extended E;              // eccentricity
    Extended I;              // inclination, degrees
    Extended Node;           // longitude of the ascending node, degrees 0 .. 360
    Extended Perigee;        // longitude of perigee (node + argument of perigee), degrees 0 .. 360
    Extended MeanLongitude;  // mean longitude (perigee + mean anomaly), degrees 0 .. 360
};

// MoonMeanElements: the Moon's mean elements at JDE t. a = 0.00257 AU, e = 0.0549 and
// i = 5.145396 deg are constants; node, perigee and mean longitude are the quartic polynomials of
// ELP 2000-82B as given by Meeus (Astronomical Algorithms, ch. 47; the perigee constant is
// 83.3532465 deg, 0.70" above Meeus's L' - M'), T = (t - 2451545) / 36525, reduced to 0 .. 360.
// A t that is NaN or infinite gives NaN angles.
TMoonElements MoonMeanElements(Extended t);

// OsculatingElementsFromState: two-body elements of a position r (AU) and velocity v (AU per
// day) relative to the central body, with gm the sum of the two masses' GM (AU^3 / day^2).
// The angles refer to the frame of r and v (x toward the equinox, z toward the pole of the
// reference plane). A hyperbolic or parabolic state gives a <= 0 or infinite and a NaN mean
// longitude; a circular or equatorial orbit gives the perigee (node) of the limiting case
// (perigee = node + true argument, node = 0 when i = 0). Exact to rounding (80-bit).
TMoonElements OsculatingElementsFromState(const TVector& r, const TVector& v, Extended gm);

// MoonOsculatingElements: the Moon's osculating geocentric elements at JDE t, computed from their
// definition: the two-body elements (GM of the Earth-Moon system, kGMEarthMoon) of the lunar
// series' geometric geocentric position and velocity at t (MoonPosition: Moshier's DE404 lunar
// series with the lunar correction switch as set), referred to the mean ecliptic and equinox of
// date. The velocity is the five-point central difference of the positions in the inertial J2000
// frame at t +- 1/64 and +- 1/32 day (truncation about 1e-11 relative); the state is then rotated to
// the mean ecliptic of date. Semi-major axis in AU (383 400 km on average, varying by about
// +- 3 400 km with twice the elongation), eccentricity 0.026 .. 0.077, inclination 4.98 .. 5.30
// deg; node and perigee swing about their mean motion by about 1.5 and 30 deg. A t that is NaN
// or infinite gives NaN in every field.
TMoonElements MoonOsculatingElements(Extended t);

// The Moon's physical ephemeris, all angles in radians.
struct TMoonPhysical {
    Extended L;    // total (optical + physical) libration in longitude, -pi .. pi
    Extended B;    // total libration in latitude
    Extended P;    // position angle of the Moon's axis (from arcsin, -pi/2 .. pi/2)
    Extended L0;   // selenographic longitude of the Sun, -pi .. pi
    Extended B0;   // selenographic latitude of the Sun
    Extended C0;   // selenographic colongitude of the Sun, pi/2 - L0 in 0 .. 2 pi
    Extended Chi;  // position angle of the bright limb, 0 .. 2 pi
};

// MoonPhysicalEphemeris: the geocentric physical ephemeris of the Moon at JDE t (Meeus,
// Astronomical Algorithms, ch. 53 with the IAU inclination of the mean lunar equator
// I = 1.54242 deg and Eckhardt's physical-libration terms; ch. 48 for the bright limb).
// The Moon: MoonPosition apparent ecliptic of date (nutation on); the Sun: the DE404 EMB and
// lunar series at t - 499 s (light time of 1 AU, which also gives the annual aberration), Earth
// = EMB - Moon / 82.300585, precessed to the date, nutation in longitude added; right ascension
// and declination of both with the true obliquity. The selenographic Sun uses the actual ratio of
// the Moon's to the Sun's distance (a fixed ratio would err by up to 0.02 deg in l0). Reproduces
// Meeus examples 53.a and 48.a (1992 April 12, 0h TD) to their printed digits; against Meeus's
// method on his own (truncated) lunar theory and VSOP87 the differences stay within 0.002 deg,
// the positions' own differences of a few arcseconds. A t that is NaN or infinite gives NaN in
// every field; absurd finite dates give meaningless but finite numbers. Overwrites the nutation
// cache.
TMoonPhysical MoonPhysicalEphemeris(Extended t);

}  // namespace mv
