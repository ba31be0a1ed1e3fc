// The 88 constellations: their numbers, abbreviations, names and genitives,
// and the constellation of a direction from the boundary table of N. G. Roman
// (1987, "Identification of a constellation from a position", PASP 99, 695;
// CDS catalogue VI/42) for the equinox B1875.0.
//
// Numbers 1 .. 88 follow the alphabetical order of the three-letter
// abbreviations compared without regard to letter case ("And" = 1 ...
// "Vul" = 88); 0 means "no constellation". The tables are generated at build
// time from data/constellations/ (tools/constellations).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/Extended.hpp"

namespace mv {

inline constexpr int kConstellationCount = 88;

// JD of the boundary equinox B1875.0.
inline constexpr Extended kB1875 = 2405889.25855L;

// The three parallel name lists; element k holds constellation number k + 1.
// Abbreviations ("And"), full names without diacritics ("Andromeda", "Bootes")
// and genitives ("Andromedae").
const std::array<std::string_view, kConstellationCount>& ConstellationAbbreviations();
const std::array<std::string_view, kConstellationCount>& ConstellationNames();
const std::array<std::string_view, kConstellationCount>& ConstellationGenitives();

// The texts of constellation number n (1 .. 88); any other n gives "".
std::string_view ConstellationAbbreviation(int n);
std::string_view ConstellationName(int n);
std::string_view ConstellationGenitive(int n);

// One row of the B1875.0 boundary table: the band LowRA <= RA < HighRA
// (seconds of time, 0 .. 86400) north of LowDec (arcseconds) belongs to
// constellation Number (1 .. 88) unless an earlier row claimed it.
struct TConstellationBoundary {
    std::int32_t LowRA;
    std::int32_t HighRA;
    std::int32_t LowDec;
    std::int32_t Number;
};

// The 357 rows in table order (first row 0, 86400, 316800, Ursa Minor).
std::span<const TConstellationBoundary> ConstellationBoundaries();

// Constellation of a direction given for the equinox B1875.0: ra in seconds
// of time (reduced into 0 .. 86400 first), dec in arcseconds. Scans the
// boundary table from its first row; the first row with LowRA <= ra < HighRA
// and dec > LowDec gives the number. Returns 0 when no row matches or an
// input is not finite.
int ConstellationB1875(Extended raSeconds, Extended decArcsec);

// Constellation (1 .. 88, or 0) of the direction (ra, dec) in radians,
// referred to the mean equator and equinox of JD t (TT): the direction is
// precessed from the equinox of t to J2000 and from J2000 to B1875.0
// (Laskar's precession, frames/Frames.hpp), then looked up with
// ConstellationB1875. The precession is good to well under an arcsecond over
// 3000 BC .. AD 3000, so only directions within about 1" of a boundary can
// come out differently from a rigorous reduction. Non-finite input gives 0.
int Constellation(Extended ra, Extended dec, Extended t);

}  // namespace mv
