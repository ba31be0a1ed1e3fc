// Lunar phases, apsides and nodes after Meeus, Astronomical Algorithms
// (2nd ed.), chapters 49, 50, 51. Tables: generated/events/MeeusTables.hpp.
#include "events/LunarEvents.hpp"

#include <cmath>

#include "common/Constants.hpp"
#include "events/MeeusTables.hpp"
#include "time/JulianDate.hpp"

namespace mv {

namespace {

// c0 + c1 k + c2 T^2 + c3 T^3 + c4 T^4 (Meeus's form of every mean value here).
Extended MeanValue(const Extended (&c)[5], Extended k, Extended t)
{
    const Extended t2 = t * t;
    return c[0] + c[1] * k + t2 * (c[2] + t * (c[3] + t * c[4]));
}

// An angle in degrees reduced to [0, 360) and turned into radians.
Extended Radians(Extended degrees)
{
    Extended r = std::fmod(degrees, 360.0L);
    if (r < 0) r += 360.0L;
    return r * kDegToRad;
}

Extended EPower(Extended e, int power)
{
    return power == 0 ? 1.0L : power == 1 ? e : e * e;
}

template <std::size_t N>
Extended PhaseSum(const meeus::TPhaseTerm (&terms)[N], const Extended (&arg)[4], Extended e, bool cosine)
{
    Extended sum = 0;
    for (const meeus::TPhaseTerm& t : terms) {
        const Extended a = t.M * arg[0] + t.Mp * arg[1] + t.F * arg[2] + t.Om * arg[3];
        sum += t.Coef * EPower(e, t.EPower) * (cosine ? std::cos(a) : std::sin(a));
    }
    return sum;
}

template <std::size_t N>
Extended ApsisSum(const meeus::TApsisTerm (&terms)[N], const Extended (&arg)[3], Extended t)
{
    Extended sum = 0;
    for (const meeus::TApsisTerm& term : terms)
        sum += (term.C0 + term.C1 * t) * std::sin(term.D * arg[0] + term.M * arg[1] + term.F * arg[2]);
    return sum;
}

bool ValidYear(Extended y)
{
    return std::isfinite(y);
}

}  // namespace

// Meeus ch. 49: mean phase (49.1), the E-weighted periodic terms of the new
// moon, full moon or quarters, W for the quarters (+ first, - last) and the 14
// planetary arguments A1..A14 common to all phases.
Extended LunarPhaseForK(std::int32_t phase, Extended k)
{
    if (phase < 0 || phase > 3 || !std::isfinite(k)) return 0;
    const Extended t = k / 1236.85L;
    Extended jde = MeanValue(meeus::PhaseMean, k, t);
    const Extended e = meeus::PhaseE[0] + t * (meeus::PhaseE[1] + t * meeus::PhaseE[2]);
    Extended arg[4];
    for (int i = 0; i < 4; ++i) arg[i] = Radians(MeanValue(meeus::PhaseArguments[i], k, t));
    switch (phase) {
        case 0:
            jde += PhaseSum(meeus::NewMoonTerms, arg, e, false);
            break;
        case 2:
            jde += PhaseSum(meeus::FullMoonTerms, arg, e, false);
            break;
        default: {
            const Extended w = PhaseSum(meeus::QuarterWTerms, arg, e, true);
            jde += PhaseSum(meeus::QuarterTerms, arg, e, false) + (phase == 1 ? w : -w);
        }
    }
    for (const meeus::TPlanetaryArgument& a : meeus::PhasePlanetaryTerms)
        jde += a.Coef * std::sin(Radians(a.A + a.B * k + a.C * t * t));
    return jde;
}

// Meeus ch. 50: mean apsis (50.1) plus the periodic terms in D, M, F.
Extended LunarApsisForK(bool apogee, Extended k)
{
    if (!std::isfinite(k)) return 0;
    const Extended t = k / 1325.55L;
    Extended arg[3];
    for (int i = 0; i < 3; ++i) arg[i] = Radians(MeanValue(meeus::ApsisArguments[i], k, t));
    return MeanValue(meeus::ApsisMean, k, t) +
           (apogee ? ApsisSum(meeus::ApogeeTimeTerms, arg, t) : ApsisSum(meeus::PerigeeTimeTerms, arg, t));
}

// Meeus ch. 51: mean passage plus the periodic terms in D, M, M', Omega, V, P.
Extended LunarNodeForK(Extended k)
{
    if (!std::isfinite(k)) return 0;
    const Extended t = k / 1342.23L;
    Extended deg[4];
    for (int i = 0; i < 4; ++i) deg[i] = MeanValue(meeus::NodeArguments[i], k, t);
    const Extended v = meeus::NodeV[0] + t * (meeus::NodeV[1] + t * meeus::NodeV[2]);
    const Extended p = deg[3] + meeus::NodeP[0] + meeus::NodeP[1] * t;
    const Extended e = meeus::NodeE[0] + t * (meeus::NodeE[1] + t * meeus::NodeE[2]);
    const Extended d = Radians(deg[0]), m = Radians(deg[1]), mp = Radians(deg[2]), om = Radians(deg[3]);
    const Extended vr = Radians(v), pr = Radians(p);
    Extended jde = MeanValue(meeus::NodeMean, k, t);
    for (const meeus::TNodeTerm& term : meeus::NodeTimeTerms)
        jde += term.Coef * EPower(e, term.EPower) *
               std::sin(term.D * d + term.M * m + term.Mp * mp + term.Om * om + term.V * vr + term.P * pr);
    return jde;
}

Extended LunarPhase(std::int32_t phase, Extended y)
{
    if (phase < 0 || phase > 3 || !ValidYear(y)) return 0;
    // The phase whose series number lies nearest (y - 2000) x 12.3685: the
    // quarter is taken off before rounding, so a full moon may lie before y
    // (Round(x) + 1/2 would always give the full moon after it).
    return LunarPhaseForK(phase, RoundHalfEven((y - 2000.0L) * 12.3685L - phase / 4.0L) + phase / 4.0L);
}

namespace {

Extended ApsisK(Extended y)
{
    Extended k = std::trunc((y - 1999.97L) * 13.2555L);
    if (y >= 2000.0L) k += 1.0L;
    return k;
}

}  // namespace

Extended LunarPerigee(Extended y)
{
    if (!ValidYear(y)) return 0;
    return LunarApsisForK(false, ApsisK(y));
}

Extended LunarApogee(Extended y)
{
    if (!ValidYear(y)) return 0;
    return LunarApsisForK(true, ApsisK(y) + 0.5L);
}

Extended LunarNode(std::int32_t node, Extended y)
{
    if (node < 0 || node > 1 || !ValidYear(y)) return 0;
    const Extended k = std::trunc((y - 2000.05L) * 13.4223L) + (node == 1 ? 0.5L : 0.0L);
    const Extended jde = LunarNodeForK(k);
    if (jde < JDFromDecimalYear(y)) return LunarNodeForK(k + 1.0L);
    return jde;
}

}  // namespace mv
