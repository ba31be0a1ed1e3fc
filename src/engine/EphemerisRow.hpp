// Internal to the engine: the values of all bodies at one instant, the degree
// wrapping of the stored angles, and the element-type computations.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "common/Extended.hpp"
#include "engine/Ephemeris.hpp"

namespace mv {

// Degrees wrapped into (-180, 180] and into [0, 360).
inline Extended WrapPlusMinus180(Extended x)
{
    Extended r = std::fmod(x, 360.0L);
    if (r > 180.0L) r -= 360.0L;
    if (r <= -180.0L) r += 360.0L;
    return r;
}

inline Extended Wrap360(Extended x)
{
    Extended r = std::fmod(x, 360.0L);
    if (r < 0.0L) r += 360.0L;
    if (r >= 360.0L) r -= 360.0L;
    return r;
}

// Twelve values and a heliocentric position vector per body at time T (JDE).
struct TEphemeris::TRowScratch {
    Extended T = 0.0L;
    bool Valid = false;  // set once every body was computed at T
    std::array<std::array<Extended, kColumnCount>, kBodyCount> V{};
    std::array<TVector, kBodyCount> Vec{};
};

// Columns of body id at JDE t for the element types (engine units: AU,
// degrees): 7 mean elements (0 a, 1 e, 2 mean longitude 0..360, 3 longitude
// of perihelion, 4 node, 5 inclination; the planets and the Earth from the
// cubic polynomials, the Moon from its mean elements), 8 the Moon's
// osculating elements (0 a, 1 e, 3 perigee, 4 node, 5 inclination), 9 the
// Moon's physical ephemeris (0 l, 1 b, 2 P, 3 l0, 4 b0, 5 c0, 6 chi).
// Bodies outside the type's set leave cols untouched.
void ElementColumns(TEphType type, std::int32_t id, Extended t, std::array<Extended, kColumnCount>& cols);

}  // namespace mv
