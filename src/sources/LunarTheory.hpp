// The geocentric Moon from S. L. Moshier's analytical lunar series fitted to JPL DE404,
// with the optional lunar correction polynomial, and the Earth from the Earth-Moon barycentre.
#pragma once

#include <array>

#include "common/Extended.hpp"

namespace mv {

// Earth/Moon mass ratio of the DE404 series.
inline constexpr Extended kSeriesEMRAT = 81.300585L;

// Fraction of the geocentric Moon vector between the Earth and the Earth-Moon barycentre,
// 1 / (EMRAT + 1) with the series' EMRAT.
inline constexpr Extended kMoonToEarthFactor = 0.012150581918706896L;

// MoonPosition: geocentric geometric position of the Moon (Moshier's DE404 lunar series:
// mean elements, four periodic tables with their T and T^2 companions, the planetary
// perturbation terms; the series reproduces DE404 to about 0.5" over its span).
//
// t               JD in dynamical time (JDE); the series is fitted to JD 625673.5 .. 2816787.5
//                 (3000 BC .. AD 3000) and degrades slowly outside.
// nutationAllowed, nutation
//                 nutation (IAU 1980) is applied only when both are true.
// equinoxJ2000    true: refer the result to the equator/ecliptic and equinox of J2000
//                 (Laskar's precession); false: mean equinox of date t.
// frame           0 ecliptic (longitude, latitude, distance), otherwise equatorial
//                 (right ascension, declination, distance).
// spherical       angles in radians, distance in AU; the longitude or right ascension is the
//                 atan2 of the vector (-pi .. pi), plus the nutation in longitude in frame 0.
// rectangular     AU, in the chosen frame.
// When the lunar correction switch is on, the longitude of date is reduced by
// LunarCorrectionArcsec(t). A t that is NaN or infinite gives NaN in every component.
// Uses and overwrites the process-wide nutation cache of the frames unit.
void MoonPosition(bool nutationAllowed, bool equinoxJ2000, int frame, bool nutation, Extended t,
                  std::array<Extended, 3>& spherical, std::array<Extended, 3>& rectangular);

// The plain series: longitude and latitude (radians, mean ecliptic and equinox of date,
// longitude in 0 .. 2 pi) and distance (AU) at JDE t, without the lunar correction.
// NaN or infinite t gives NaN.
std::array<Extended, 3> MoonSeriesOfDate(Extended t);

// Lunar correction polynomial (arcseconds, subtracted from the series longitude):
// u = (t - 630497.5) / 2130, c = 176.0233 - 0.2057383 u - 0.0004553184 u^2
// + 7.815771e-7 u^3 - 2.894991e-10 u^4. c(2451545.0) = 1.066".
Extended LunarCorrectionArcsec(Extended t);

// Lunar correction switch (process-wide, on at start-up; the engine's MoonCorrection).
void SetMoonCorrectionSwitch(bool on);
bool MoonCorrectionSwitch();

// Earth from the Earth-Moon barycentre: Earth = EMB - Moon / (emrat + 1), all vectors in AU in
// the same frame; moon is the geocentric Moon. With the default the factor is kMoonToEarthFactor.
std::array<Extended, 3> EarthFromEMB(const std::array<Extended, 3>& emb, const std::array<Extended, 3>& moon,
                                     Extended emrat = kSeriesEMRAT);

}  // namespace mv
