// Numbers with names: pi and the angle factors, the two epochs of the year
// 2000, the astronomical unit and the speed of light, the aberration
// constants. Each value lives here once, with its source; where two values of
// one quantity exist, the comment says why both are needed.
//
// The factors are written as the code multiplies with them (kPi / 180, not
// a rounded decimal), so that x * kDegToRad is bit for bit what x * (pi /
// 180) gave before. A product written x * kPi / 180 is a different rounding
// and stays as it is where results must not move.
#pragma once

#include <numbers>

#include "common/Extended.hpp"

namespace mv {

// ---- pi and the angle factors ---------------------------------------------

inline constexpr Extended kPi = 3.14159265358979323846264338327950288L;
static_assert(kPi == std::numbers::pi_v<Extended>);
inline constexpr Extended kTwoPi = 2.0L * kPi;

inline constexpr Extended kDegToRad = kPi / 180.0L;
inline constexpr Extended kRadToDeg = 180.0L / kPi;
inline constexpr Extended kArcminToRad = kPi / 10800.0L;
inline constexpr Extended kArcsecToRad = kPi / 648000.0L;
inline constexpr Extended kRadToArcsec = 648000.0L / kPi;
// Hours of right ascension or sidereal time (15 degrees each).
inline constexpr Extended kHoursToRad = kPi / 12.0L;

// ---- epochs ---------------------------------------------------------------

// J2000.0: JD 2451545.0 TT, 2000 January 1, 12h. The origin of every time
// argument (T = (t - J2000) / 36525) and of the precession.
inline constexpr Extended J2000 = 2451545.0L;

// JD 2451544.5: 2000 January 1, 0h, half a day before J2000.0. The system
// takes the start of the calendar day as its "2000.0" where an epoch is a
// date rather than a dynamical instant: the J2000 ecliptic of the planetary,
// lunar and small-body sources is turned from their J2000 equator with the
// obliquity of this instant, the fixed-star catalogue counts its proper
// motions from it, the obliquity memo starts with it, and new lists, dates
// and calendars start on it. Its mean obliquity differs from that of J2000.0
// by 0.0006" (47" per century over half a day); the two instants are kept
// apart because the results are defined with each.
inline constexpr Extended kJD2000Jan1 = 2451544.5L;

// JD 2400000.5: 1858 November 17, 0h, the origin of the Modified Julian
// Date. A time of day kept in a JD column (the sidereal times of the global
// columns) is a fraction of a day added to this midnight, so that the table's
// date/time formatting shows it as hours, minutes and seconds.
inline constexpr Extended kTimeOfDayJD = 2400000.5L;

// ---- astronomical unit -----------------------------------------------------

// Kilometres per AU of the IAU (1976) system of astronomical constants, to
// the kilometre (1.49597870e11 m): the kilometre outputs of the series and of
// the small bodies, the tabulated planetary diameters, the observer's
// geocentric distance, and the light time of one AU below. (The IAU fixed the
// AU at 149597870.700 km in 2012; the 0.7 km is 5e-9 of a distance.)
inline constexpr Extended kAUinKm = 149597870.0L;

// Kilometres per AU of JPL DE200 (its header constant AU; also the
// Astronomical Almanac's from 1984): the AU of S. L. Moshier's programs, to
// which the DE404 lunar series and the planets' light time below belong. The
// lunar series gives its distance in km, and dividing it by this value gives
// the published distance in AU.
inline constexpr Extended kAUinKmDE200 = 149597870.66L;

// A JPL DE file carries its own AU (DE405: 149597870.691 km) in its header;
// the file source scales with that value, read at run time.

// ---- speed of light (299792.458 km/s by definition) ------------------------

// In AU per day with the DE200 AU, to the ten digits of Moshier's light-time
// correction with relativistic delay (c = 173.14463272 AU/day): the light
// time of the planets and small bodies follows that published method.
inline constexpr Extended kLightSpeedPlanets = 173.1446327L;

// In AU per day with the IAU (1976) AU: 86400 x 299792.458 / 149597870. The
// light time of the Sun and the Moon (distance / c). The two speeds differ by
// 5e-9 of their value (2 microseconds of light time per AU); each follows
// its own method, and results are defined with each.
inline constexpr Extended kLightSpeedSunMoon = 173.14463348442060037L;

// Light time of one AU with the IAU (1976) AU, days: 149597870 / 299792.458
// s = 499.00478 s. The retarded instant of the Sun in the equation of time,
// the equinoxes and the lunar elements.
inline constexpr Extended kLightTimeAU = 0.005775518304412127L;

// ---- aberration ------------------------------------------------------------

// Constant of annual aberration, arcseconds (IAU 1976): the fixed stars'
// annual aberration (Meeus, Astronomical Algorithms, ch. 23).
inline constexpr Extended kAberrationConstantArcsec = 20.49552L;

// The Sun's annual aberration in longitude, arcseconds: the constant of
// aberration over the Sun's distance, rounded to 20.5" for a distance of 1 AU
// (Meeus ch. 25 gives -20.4898" / R). The "mean Sun" of the global columns
// and of the elongations, and the Besselian year, take the mean longitude of
// the Sun minus this value.
inline constexpr Extended kSolarAberrationArcsec = 20.5L;

}  // namespace mv
