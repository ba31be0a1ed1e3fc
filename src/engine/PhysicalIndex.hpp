// The physical index of a body: the numbering of the planets' physical data
// (radii, magnitude coefficients) and of the mean orbital elements.
#pragma once

#include <cstdint>

namespace mv {

// Physical index of a body in the diameter, magnitude and mean-element tables.
enum TPhysicalIndex : std::int32_t {
    piEarth = 0,  // Earth or Earth-Moon barycentre
    piMercury = 1,
    piVenus = 2,
    piMars = 3,
    piJupiter = 4,
    piSaturn = 5,
    piUranus = 6,
    piNeptune = 7,
    piPluto = 8,
    piSun = 9,
    piMoon = 10,
    piFixedStar = 11,
};

}  // namespace mv
