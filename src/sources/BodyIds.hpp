// Body identifiers: the small integers by which every body is addressed in the
// planetary sources, the engine's result table, the documents and all views.
// Ids 0 .. 12 follow the JPL body numbering less one; 13 is the Earth itself,
// 14 .. 16 the three small bodies and 17 .. 19 the three fixed stars of a
// calculation. The values are stored in documents: they never change.
#pragma once

#include <cstdint>

namespace mv {

enum TBodyId : std::int32_t {
    bMercury = 0,
    bVenus = 1,
    bEMB = 2,  // Earth-Moon barycentre
    bMars = 3,
    bJupiter = 4,
    bSaturn = 5,
    bUranus = 6,
    bNeptune = 7,
    bPluto = 8,
    bMoon = 9,
    bSun = 10,
    bNutation = 11,   // used only inside the planetary sources
    bLibration = 12,  // used only inside the planetary sources
    bEarth = 13,
    bSmallBody1 = 14,
    bSmallBody2 = 15,
    bSmallBody3 = 16,
    bFixStar1 = 17,
    bFixStar2 = 18,
    bFixStar3 = 19,
};

// Mercury, Venus and Mars .. Pluto (not the Earth-Moon barycentre, not the Earth).
constexpr bool IsPlanet(std::int32_t id)
{
    return id == bMercury || id == bVenus || (id >= bMars && id <= bPluto);
}

// The bodies whose state a planetary source gives: Mercury .. Pluto with the
// Earth-Moon barycentre, the Moon (geocentric) and the Earth.
constexpr bool IsSourceBody(std::int32_t id)
{
    return (id >= bMercury && id <= bMoon) || id == bEarth;
}

constexpr bool IsSmallBody(std::int32_t id)
{
    return id >= bSmallBody1 && id <= bSmallBody3;
}
constexpr bool IsFixStar(std::int32_t id)
{
    return id >= bFixStar1 && id <= bFixStar3;
}

}  // namespace mv
