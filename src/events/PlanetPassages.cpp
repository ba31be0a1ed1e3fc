// Perihelion, aphelion and node passages of the planets (declared in
// events/PlanetPassages.hpp).
#include "events/PlanetPassages.hpp"

#include <algorithm>
#include <cmath>

#include "common/Constants.hpp"
#include "engine/MeanElements.hpp"
#include "time/JulianDate.hpp"

namespace mv {

namespace {

// Meeus Table 38.A: k ~ kf (year - y0); JDE = j0 + j1 k + j2 k^2 (mean orbit;
// for the Earth the instants of the Earth-Moon barycentre).
struct TMeanApsis {
    Extended Kf, Y0, J0, J1, J2;
};
constexpr TMeanApsis kMeanApsis[4] = {
    {0.99997L, 2000.01L, 2451547.507L, 365.2596358L, 0.0000000156L},   // Earth
    {4.15201L, 2000.12L, 2451590.257L, 87.96934963L, 0.0L},            // Mercury
    {1.62549L, 2000.53L, 2451738.233L, 224.7008188L, -0.0000000327L},  // Venus
    {0.53166L, 2001.78L, 2452195.026L, 686.9957857L, -0.0000001187L},  // Mars
};

// Meeus ch. 38, the Earth: days added to the barycentre's instant,
// sum of coefficient * sin(A + B k), A and B in degrees.
struct TEarthTerm {
    Extended A, B, Perihelion, Aphelion;
};
constexpr TEarthTerm kEarthTerms[5] = {
    {328.41L, 132.788585L, 1.278L, -1.352L}, {316.13L, 584.903153L, -0.055L, 0.061L},
    {346.20L, 450.380738L, -0.091L, 0.062L}, {136.95L, 659.306737L, -0.056L, 0.029L},
    {249.52L, 329.653368L, -0.045L, 0.031L},
};

// Steps of k allowed in either direction; c is within one step of the
// passage sought, so two or three suffice.
constexpr int kMaxSteps = 16;

// JDE of passage k (integer k perihelion, half-integer aphelion).
Extended MeanApsisJDE(std::int32_t body, Extended k, bool aphelion)
{
    const TMeanApsis& m = kMeanApsis[body];
    Extended jde = m.J0 + m.J1 * k + m.J2 * k * k;
    if (body == 0) {
        for (const TEarthTerm& t : kEarthTerms)
            jde += (aphelion ? t.Aphelion : t.Perihelion) * std::sin((t.A + t.B * k) * kDegToRad);
    }
    return jde;
}

// First passage of the formula after x, bodies 0..3.
Extended MeanApsisAfter(std::int32_t body, Extended x, bool aphelion)
{
    const Extended y = DecimalYearFromJD(x);
    if (!std::isfinite(y)) return 0;
    const Extended c = kMeanApsis[body].Kf * (y - kMeanApsis[body].Y0);
    Extended k;
    if (aphelion) {
        k = std::floor(c) + 1.5L;
        if (k - c > 1) k -= 1;
    } else {
        k = std::trunc(c);
    }
    for (int i = 0; i < kMaxSteps && MeanApsisJDE(body, k - 1, aphelion) > x; ++i) k -= 1;
    for (int i = 0; i < kMaxSteps && MeanApsisJDE(body, k, aphelion) <= x; ++i) k += 1;
    return MeanApsisJDE(body, k, aphelion);
}

Extended Apsis(std::int32_t body, Extended x, bool aphelion)
{
    if (std::isnan(x)) return 0;
    if (body >= 0 && body <= 3) return MeanApsisAfter(body, x, aphelion);
    if (body >= 4 && body <= 7) return PassageTableLookup(PlanetApsisTable[body - 4][aphelion ? 0 : 1], x);
    return 0;
}

}  // namespace

Extended PassageTableLookup(const TPassageTable& table, Extended x)
{
    if (std::isnan(x)) return 0;
    const double* end = table.Values + table.Count;
    // First stored value strictly greater than x (compared in extended precision).
    const double* it =
        std::upper_bound(table.Values, end, x, [](Extended v, double e) { return v < static_cast<Extended>(e); });
    return it == end ? -1.0L : static_cast<Extended>(*it);
}

Extended Aphelion(std::int32_t body, Extended x)
{
    return Apsis(body, x, true);
}

Extended Perihelion(std::int32_t body, Extended x)
{
    return Apsis(body, x, false);
}

Extended Node(std::int32_t body, std::int32_t node, Extended x)
{
    if (std::isnan(x) || (node != 0 && node != 1)) return 0;
    if (body >= 4 && body <= 7) {
        const Extended stored = PassageTableLookup(PlanetNodeTable[body - 4][node], x);
        return stored < 0 ? stored : stored + PlanetNodeOffset[body - 4];
    }
    if (body < 1 || body > 3) return 0;
    const Extended perihelion = Perihelion(body, x);
    if (perihelion == 0) return 0;
    const TOrbitalElements el = MeanElements(body, x);
    const Extended omega = (el.Perihelion - el.Node) * kDegToRad;
    const Extended v = node == 0 ? -omega : 180.0L * kDegToRad - omega;
    const Extended e = el.E;
    const Extended E = 2.0L * std::atan(std::sqrt((1.0L - e) / (1.0L + e)) * std::tan(v / 2.0L));
    const Extended M = (E - e * std::sin(E)) / kDegToRad;
    return perihelion + M / el.N;
}

}  // namespace mv
