// Mean orbital elements of the planets and the Earth as cubic polynomials in time, referred to
// the mean ecliptic and equinox of date (Meeus, Astronomical Algorithms, 1st ed. 1991, the table
// of the elements for the mean equinox of date), and Pluto's elements of JD 2447920.5 as fixed
// constants.
#pragma once

#include <cstdint>

#include "common/Extended.hpp"
#include "engine/PhysicalIndex.hpp"

namespace mv {

// Planets are addressed by their physical index piEarth .. piPluto.

// One set of heliocentric orbital elements. Angles in degrees, not reduced to 0 .. 360.
struct TOrbitalElements {
    Extended Epoch;       // JD (TT) the elements belong to
    Extended I;           // inclination to the mean ecliptic of date, degrees
    Extended Node;        // longitude of the ascending node, degrees
    Extended Perihelion;  // longitude of perihelion (node + argument of perihelion), degrees
    Extended A;           // semi-major axis, AU
    Extended N;           // mean daily motion, degrees per day
    Extended E;           // eccentricity
    Extended L;           // mean longitude, degrees
};

// MeanElements: mean elements of body `index` (TPhysicalIndex, 0..8) at JDE t.
// Bodies 0..7: each element is c0 + c1 T + c2 T^2 + c3 T^3, T = (t - 2451545) / 36525, with
// Meeus's coefficients for the mean equinox of date (reproduces Meeus example 31.a to all printed
// digits); Epoch = t. The polynomials represent the mean orbits to about 1" over several centuries
// around 2000 and degrade slowly beyond. Pluto (8): fixed elements of epoch JD 2447920.5
// (L 224.38521, a 39.543, e 0.249, i 17.14, node 110.307, perihelion 224.075), whatever t.
// N = 0.9856076686 / (a sqrt a) (Gauss's constant in degrees per day). The Earth's inclination and
// node are 0. A t that is NaN or infinite gives non-finite polynomial elements (no error).
// Raises EMiravelError "Index out of range." for an index outside 0..8.
TOrbitalElements MeanElements(std::int32_t index, Extended t);

}  // namespace mv
