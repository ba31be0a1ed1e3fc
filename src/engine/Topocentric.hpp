// The observer's place on the rotating Earth and the conversions that use it:
// topocentric parallax in equatorial and ecliptic coordinates, equatorial to
// horizontal and back, atmospheric refraction, topocentric distance, and the
// whole topocentric reduction of a geocentric apparent place.
//
// Units: angles in radians, distances in AU, elevation in metres, temperature
// in degrees Celsius, pressure in millibar (hPa), JDs in days. Longitudes are
// positive WEST. Azimuths follow the process-wide convention of
// HorizontalConvention.hpp (from the south or from the north).
//
// Model (Meeus, Astronomical Algorithms, 2nd ed., ch. 11, 13, 16, 40): the
// Earth is the ellipsoid b/a = 0.99664719 with a = 6378140 m; the equatorial
// horizontal parallax of the Sun at 1 AU is 8.794"; the local sidereal angle
// is the Greenwich MEAN sidereal time (IAU 1982) minus the longitude. The
// parallax formulas are rigorous for that ellipsoid (no diurnal aberration).
// Because the mean sidereal time is used with true-equinox places, hour
// angles differ from the rigorous ones by the equation of the equinoxes
// (at most 1.2 s of time, 18").
//
// None of these routines raises an error: NaN inputs give NaN outputs, and
// the poles, the zenith and the celestial poles give finite results.
#pragma once

#include "common/Extended.hpp"
#include "engine/HorizontalConvention.hpp"
#include "frames/Frames.hpp"

namespace mv {

// The observer's place for one instant (built per row of a calculation).
struct TObserverPlace {
    Extended Latitude;     // geographic latitude phi, radians, north positive
    Extended Longitude;    // geographic longitude lambda, radians, WEST positive
    Extended Elevation;    // H, metres above sea level
    Extended Temperature;  // degrees Celsius
    Extended Pressure;     // millibar
    Extended JD;           // UT
    Extended JDE;          // JD + DeltaT
    Extended DeltaT;       // days
    Extended Theta;        // local sidereal angle GMST - lambda, radians, not reduced
    Extended SinLat;       // sin phi
    Extended CosLat;       // cos phi
};

// The place record for a UT JD: stores the inputs, delta T of jd (DeltaT.hpp),
// JDE = jd + delta T, sin and cos of the latitude and
// theta = GMSTHours(jd) * pi / 12 - longitude (not reduced).
TObserverPlace ObserverPlace(Extended latitude, Extended longitude, Extended elevation, Extended temperature,
                             Extended pressure, Extended jd);

// The same with pressure 1010 mbar, temperature 15 C and elevation 0 m.
TObserverPlace ObserverPlaceDefault(Extended latitude, Extended longitude, Extended jd);

// Standard atmosphere of the place records built without weather.
inline constexpr Extended DefaultPlacePressure = 1010.0L;   // mbar
inline constexpr Extended DefaultPlaceTemperature = 15.0L;  // degrees Celsius

// Parallax in right ascension and declination (Meeus ch. 40, eq. 40.6 and
// 40.7, with rho sin phi' and rho cos phi' of ch. 11): geocentric (alpha,
// delta) at `distance` AU -> topocentric (alphaTopo, deltaTopo). alphaTopo is
// alpha plus the parallax in right ascension, not reduced. Rigorous for the
// ellipsoid above; a distance of 0 gives NaN.
void TopocentricEquatorial(const TObserverPlace& place, Extended alpha, Extended delta, Extended distance,
                           Extended& alphaTopo, Extended& deltaTopo);

// Parallax in ecliptic longitude and latitude (Meeus ch. 40, eq. 40.8-40.10)
// with the mean obliquity of the place's JDE: geocentric
// (lambda, beta) at `distance` AU -> topocentric (lambdaTopo in -pi .. pi,
// betaTopo in -pi/2 .. pi/2).
void TopocentricEcliptic(const TObserverPlace& place, Extended lambda, Extended beta, Extended distance,
                         Extended& lambdaTopo, Extended& betaTopo);

// Equatorial (alpha, delta of date) -> horizontal (Meeus eq. 13.5, 13.6):
// azimuth in 0 .. 2 pi in the process-wide convention, altitude in
// -pi/2 .. pi/2, for the hour angle theta - alpha. Exact to rounding.
void EquToHor(const TObserverPlace& place, Extended alpha, Extended delta, Extended& azimuth, Extended& altitude);

// Horizontal -> equatorial, the inverse of EquToHor in the same convention:
// alpha in 0 .. 2 pi, delta in -pi/2 .. pi/2.
void HorToEqu(const TObserverPlace& place, Extended azimuth, Extended altitude, Extended& alpha, Extended& delta);

// Atmospheric refraction to ADD to a true (airless) altitude, radians
// (Saemundsson 1986, Meeus eq. 16.4, scaled by (P / 1010) (283 / (273 + T))):
// R = (P/1010) 1.02 (283/(T+273)) / tan(h + 10.3 / (h + 5.11)) arcminutes, h
// = |altitude| in degrees. 28.98' at the horizon for 1010 mbar and 10 C. The
// absolute altitude is used, so -2 degrees gets the refraction of +2 degrees
// (the formula is meant for altitudes above the horizon). Agrees with
// Bennett's formula for the apparent altitude to about 4" at 1010 mbar, 10 C
// (Meeus ch. 16); near 90 degrees it turns slightly negative (-0.12").
Extended Refraction(Extended pressure, Extended temperature, Extended altitude);

// Distance (AU) from the observer to a body at the geocentric equatorial
// vector `geocentric` (AU, equator and equinox of date): the length of
// geocentric minus the observer's vector, which has length
// (rho * 6378140 + H) / 1.4959787e11 AU with rho = 0.9983271
// + 0.0016764 cos 2phi - 0.0000035 cos 4phi, right ascension theta and
// declination phi (the geographic latitude: for the Moon this places the
// observer up to 21 km off and the distance up to 1.5e-7 AU).
Extended TopocentricDistance(const TObserverPlace& place, const TVector& geocentric);

// Output kinds of Topocentric.
inline constexpr int TopocentricEclipticOutput = 0;
inline constexpr int TopocentricEquatorialOutput = 1;
inline constexpr int TopocentricHorizontalOutput = 2;

// Result of Topocentric.
struct TTopocentricPlace {
    Extended Lon;       // ecliptic longitude, right ascension or azimuth, radians 0 .. 2 pi
    Extended Lat;       // ecliptic latitude, declination or altitude, radians
    Extended Distance;  // topocentric distance, AU (0 for fixed stars)
    Extended Diameter;  // apparent diameter, arcseconds (planets, Sun, Moon; else 0)
};

// The topocentric reduction of a geocentric apparent place.
//   geocentric: (alpha, delta, distance) of date, true equinox, radians and AU;
//   body: engine body id (0, 1, 3 to 8 planets, 9 Moon, 10 Sun, 14 to 16 small
//         bodies, 17 to 19 fixed stars, which get no parallax);
//   azimuthMode: sets the process-wide convention (1 from north, else south);
//   refraction: add the refraction of the place's pressure and temperature to
//         the altitude; the equatorial and ecliptic outputs then follow it;
//   output: 0 ecliptic, 1 equatorial, 2 (or any other value) horizontal.
// Ecliptic coordinates use the mean obliquity of place.JDE. Distance: the
// topocentric distance for ids 0, 1, 3 to 10 and 14 to 16, 0 for fixed stars,
// the given one otherwise. Diameter:
// 2 arcsin(radius / topocentric distance) in arcseconds for planets, the Sun
// and the Moon.
TTopocentricPlace Topocentric(const TVector& geocentric, int body, const TObserverPlace& place, int azimuthMode,
                              bool refraction, int output);

}  // namespace mv
