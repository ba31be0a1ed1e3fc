// Planetary conjunctions, oppositions and greatest elongations after Meeus,
// Astronomical Algorithms (2nd ed.), chapter 36. Tables:
// generated/events/MeeusTables.hpp.
#include "events/PlanetPhenomena.hpp"

#include <cmath>

#include "common/Constants.hpp"
#include "events/MeeusTables.hpp"
#include "time/JulianDate.hpp"

namespace mv {

namespace {

Extended ReducedRadians(Extended degrees)
{
    Extended r = std::fmod(degrees, 360.0L);
    if (r < 0) r += 360.0L;
    return r * kDegToRad;
}

// The set of (body, kind), or null when the combination has none.
const meeus::TPhenomenonSet* FindSet(std::int32_t body, std::int32_t kind, std::int32_t rounding, Extended y)
{
    if (body < 0 || body > 7 || kind < 0 || kind > 5 || rounding < prNearest || rounding > prPrevious ||
        !std::isfinite(y))
        return nullptr;
    const meeus::TPhenomenonSet& set = meeus::PhenomenonSets[body][kind];
    return set.B == 0 ? nullptr : &set;
}

// Series number k from the decimal year.
Extended SeriesNumber(const meeus::TPhenomenonSet& set, std::int32_t rounding, Extended y)
{
    const Extended w = (y * 365.2425L + 1721060.0L - set.A) / set.B;
    switch (rounding) {
        case prNext:
            return std::trunc(w) + (w > 0 ? 1.0L : 0.0L);
        case prPrevious:
            return std::trunc(w) - (w < 0 ? 1.0L : 0.0L);
        default:
            return RoundHalfEven(w);
    }
}

// Sum of (c0 + c1 T + c2 T^2) x (1 | sin | cos)(n x angle).
Extended TermSum(const meeus::TPhenomenonTerm* terms, int count, Extended m, Extended t)
{
    Extended sum = 0;
    for (int i = 0; i < count; ++i) {
        const meeus::TPhenomenonTerm& term = terms[i];
        const Extended amplitude = term.C0 + t * (term.C1 + t * term.C2);
        if (term.Func == 0) {
            sum += amplitude;
            continue;
        }
        Extended angle = m;
        if (term.Angle > 0) {
            const Extended* c = meeus::PhenomenonExtraAngles[term.Angle - 1];
            angle = ReducedRadians(c[0] + c[1] * t);
        }
        const Extended x = term.N * angle;
        sum += amplitude * (term.Func == 1 ? std::sin(x) : std::cos(x));
    }
    return sum;
}

struct TMeanEvent {
    Extended JDE0, M, T;
};

TMeanEvent MeanEvent(const meeus::TPhenomenonSet& set, Extended k)
{
    TMeanEvent e;
    e.JDE0 = set.A + k * set.B;
    e.M = ReducedRadians(set.M0 + k * set.M1);
    e.T = (e.JDE0 - J2000) / 36525.0L;
    return e;
}

}  // namespace

Extended PlanetPhenomenon(std::int32_t body, std::int32_t kind, std::int32_t rounding, Extended y)
{
    const meeus::TPhenomenonSet* set = FindSet(body, kind, rounding, y);
    if (!set) return 0;
    const TMeanEvent e = MeanEvent(*set, SeriesNumber(*set, rounding, y));
    return e.JDE0 + TermSum(set->Terms, set->TermCount, e.M, e.T);
}

Extended PlanetElongationAngle(std::int32_t body, std::int32_t kind, std::int32_t rounding, Extended y)
{
    const meeus::TPhenomenonSet* set = FindSet(body, kind, rounding, y);
    if (!set || !set->AngleTerms) return 0;
    const TMeanEvent e = MeanEvent(*set, SeriesNumber(*set, rounding, y));
    return TermSum(set->AngleTerms, set->AngleTermCount, e.M, e.T);
}

}  // namespace mv
