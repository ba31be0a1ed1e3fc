// The element types of the engine: mean orbital elements (planets, Earth,
// Moon), the Moon's osculating elements and its physical ephemeris, in the
// engine's units (AU, degrees).
#include <cmath>

#include "common/Constants.hpp"
#include "engine/EphemerisRow.hpp"
#include "engine/MeanElements.hpp"
#include "sources/LunarElements.hpp"

namespace mv {

namespace {

Extended Reduce360(Extended x)
{
    // std::fmod keeps the sign, so a negative angle gets one turn added; the last check catches a
    // sum that rounds to 360.
    Extended r = std::fmod(x, 360.0L);
    if (r < 0.0L) r += 360.0L;
    if (r >= 360.0L) r -= 360.0L;
    return r;
}

// Physical index of the mean-elements polynomials for an engine body id
// (Mercury, Venus, Mars .. Neptune, the Earth); -1 else.
std::int32_t MeanElementsIndex(std::int32_t id)
{
    // Pluto, the Sun, the Moon and any other id get -1, so ElementColumns writes nothing for them.
    switch (id) {
        case bMercury:
            return piMercury;
        case bVenus:
            return piVenus;
        case bMars:
            return piMars;
        case bJupiter:
            return piJupiter;
        case bSaturn:
            return piSaturn;
        case bUranus:
            return piUranus;
        case bNeptune:
            return piNeptune;
        case bEarth:
            return piEarth;
        default:
            return -1;
    }
}

}  // namespace

void ElementColumns(TEphType type, std::int32_t id, Extended t, std::array<Extended, kColumnCount>& cols)
{
    switch (type) {
        case TEphType::MeanElements: {
            // The Moon has no polynomial index, so it takes its own mean elements; only its angles
            // are reduced to [0, 360).
            if (id == bMoon) {
                const TMoonElements m = MoonMeanElements(t);
                cols[colSemiMajorAxis] = m.A;
                cols[colEccentricity] = m.E;
                cols[colMeanLongitude] = Reduce360(m.MeanLongitude);
                cols[colPerihelion] = Reduce360(m.Perigee);
                cols[colNode] = Reduce360(m.Node);
                cols[colInclination] = m.I;
                return;
            }
            const std::int32_t k = MeanElementsIndex(id);
            // For bodies without polynomials, cols keep whatever the caller put there.
            if (k < 0) return;
            const TOrbitalElements e = MeanElements(k, t);
            cols[colSemiMajorAxis] = e.A;
            cols[colEccentricity] = e.E;
            cols[colMeanLongitude] = Reduce360(e.L);
            cols[colPerihelion] = Reduce360(e.Perihelion);
            cols[colNode] = Reduce360(e.Node);
            cols[colInclination] = e.I;
            return;
        }
        case TEphType::LunarOscElements: {
            if (id != bMoon) return;
            // The osculating set has no mean longitude, so colMeanLongitude is not written.
            const TMoonElements m = MoonOsculatingElements(t);
            cols[colSemiMajorAxis] = m.A;
            cols[colEccentricity] = m.E;
            cols[colPerihelion] = Reduce360(m.Perigee);
            cols[colNode] = Reduce360(m.Node);
            cols[colInclination] = m.I;
            return;
        }
        case TEphType::LunarLibration: {
            if (id != bMoon) return;
            const TMoonPhysical p = MoonPhysicalEphemeris(t);
            // The libration angles are only converted from radians to degrees, not reduced, so
            // they may be negative.
            cols[colLibrationLon] = p.L * kRadToDeg;
            cols[colLibrationLat] = p.B * kRadToDeg;
            cols[colAxisPA] = p.P * kRadToDeg;
            cols[colSunLon] = p.L0 * kRadToDeg;
            cols[colSunLat] = p.B0 * kRadToDeg;
            cols[colSunColongitude] = p.C0 * kRadToDeg;
            cols[colLimbPA] = p.Chi * kRadToDeg;
            return;
        }
        // Positional types write nothing here; ComputeAllBodies fills them itself.
        default:
            return;
    }
}

}  // namespace mv
