// Equinoxes, solstices and the start of the Besselian year.
//
// Years are in the date record's numbering (historical: -1 = 1 BC, no year
// 0; a 0 is read as 1 BC). Results are JD in dynamical time (JDE). The
// routines never raise.
#pragma once

#include <cstdint>

#include "common/Extended.hpp"

namespace mv {

// Apparent geocentric ecliptic longitude of the Sun at JDE t, degrees, not
// reduced: the geometric Sun of the DE404 series at t - 0.005775518304412127
// (light time of one AU, which also stands for the annual aberration), the
// Earth as the Earth-Moon barycentre minus 0.012150581918706896 times the
// geocentric Moon of the lunar series, precessed to the mean equator and
// equinox of t (Laskar), referred to the mean ecliptic of t, plus the IAU
// 1980 nutation in longitude. The same geocentric Sun as the equation of
// time. The fixed light time stands for the aberration only at 1 AU: it is
// off by up to 0.35" near perihelion and aphelion (the Sun's distance varies
// by 1.7%). Accuracy against the Swiss Ephemeris' apparent solar longitude:
// about 0.45" from 1900 to 2100. Overwrites the process-wide nutation cache.
Extended ApparentSolarLongitude(Extended t);

// EquinoxSolstice: JDE of the instant the apparent solar longitude reaches
// 0 (kind 0, spring equinox), 90 (1, summer solstice), 180 (2, autumnal
// equinox) or 270 degrees (3, winter solstice) in year `year`, by bisection
// over JulianDay(year, 3 / 6 / 9 / 12, 21) - 60 .. + 60 days, stopped when
// the longitude is within 0.1" of the target (about 2.4 s of time) or after
// 100 halvings. Measured against the Swiss Ephemeris (DE431): within 5 s
// (equinoxes) and 11 s (solstices) in 1900 .. 2100, within 2.6 minutes in
// 3000 BC .. AD 3000. Any other kind gives 0.
Extended EquinoxSolstice(std::int32_t year, std::int32_t kind);

// BeginOfBesselianYear: JDE of the start of Besselian year `year`, the
// instant the Sun's mean longitude L = 280.46646 + 36000.76983 T + 0.0003032
// T^2 degrees (Meeus eq. 25.2, T Julian centuries of JDE from J2000) minus
// 20.5" of aberration reaches 280 degrees, by bisection over JulianDay(year,
// 1, 1) - 50 .. + 50 days to 0.1" (about 2.4 s), at most 100 halvings.
// Agrees with the standard Besselian epochs (B1900.0 = JD 2415020.3135,
// Lieske 1979) to 0.002 day (Meeus' mean longitude against Newcomb's
// fictitious mean Sun).
Extended BeginOfBesselianYear(std::int32_t year);

}  // namespace mv
