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

Extended Reduce360(Extended x) {
    Extended r = std::fmod(x, 360.0L);
    if (r < 0.0L) r += 360.0L;
    if (r >= 360.0L) r -= 360.0L;
    return r;
}

// Physical index of the mean-elements polynomials for an engine body id
// (0 Mercury -> 1, 1 Venus -> 2, 3 .. 7 -> 3 .. 7, 13 Earth -> 0); -1 else.
std::int32_t MeanElementsIndex(std::int32_t id) {
    if (id == 0) return piMercury;
    if (id == 1) return piVenus;
    if (id >= 3 && id <= 7) return id;
    if (id == 13) return piEarth;
    return -1;
}

}  // namespace

void ElementColumns(std::int32_t ephMode, std::int32_t id, Extended t, std::array<Extended, kColumnCount>& cols) {
    switch (ephMode) {
        case 7: {
            if (id == 9) {
                const TMoonElements m = MoonMeanElements(t);
                cols[0] = m.A;
                cols[1] = m.E;
                cols[2] = Reduce360(m.MeanLongitude);
                cols[3] = Reduce360(m.Perigee);
                cols[4] = Reduce360(m.Node);
                cols[5] = m.I;
                return;
            }
            const std::int32_t k = MeanElementsIndex(id);
            if (k < 0) return;
            const TOrbitalElements e = MeanElements(k, t);
            cols[0] = e.A;
            cols[1] = e.E;
            cols[2] = Reduce360(e.L);
            cols[3] = Reduce360(e.Perihelion);
            cols[4] = Reduce360(e.Node);
            cols[5] = e.I;
            return;
        }
        case 8: {
            if (id != 9) return;
            const TMoonElements m = MoonOsculatingElements(t);
            cols[0] = m.A;
            cols[1] = m.E;
            cols[3] = Reduce360(m.Perigee);
            cols[4] = Reduce360(m.Node);
            cols[5] = m.I;
            return;
        }
        case 9: {
            if (id != 9) return;
            const TMoonPhysical p = MoonPhysicalEphemeris(t);
            cols[0] = p.L * kRadToDeg;
            cols[1] = p.B * kRadToDeg;
            cols[2] = p.P * kRadToDeg;
            cols[3] = p.L0 * kRadToDeg;
            cols[4] = p.B0 * kRadToDeg;
            cols[5] = p.C0 * kRadToDeg;
            cols[6] = p.Chi * kRadToDeg;
            return;
        }
        default:
            return;
    }
}

}  // namespace mv
