// Moshier's DE404 lunar series (see LunarTheory.hpp). The tables are generated at build time
// from data/moon404 (tools/moon404) with the published digits.
#include "sources/LunarTheory.hpp"

#include <cmath>
#include <limits>

#include "Moon404Tables.hpp"
#include "common/Constants.hpp"
#include "frames/Frames.hpp"
#include "time/IntegerParts.hpp"

namespace mv {

namespace {

namespace tab = mv::moon404;

constexpr Extended kArcsecPerCircle = 1296000.0L;

// Rates of F and l (arcseconds per Julian century) as this program states them; they differ
// from the sum of the published base rate and DE404 fit correction by 4e-5" and 8e-5" per
// century (below 4e-4" in the Moon over the whole span). The other rates are the published ones.
constexpr Extended kRateF = 1739527262.8904008497L;
constexpr Extended kRateAnomalyL = 1717915923.2692829962L;

// Mean distance of the series, km.
constexpr Extended kMeanDistanceKm = 385000.52899L;

// Elements of the four arguments of the periodic tables: D, l', l, F.
constexpr int kElementOfArg[4] = {tab::kD, tab::kLp, tab::kL, tab::kF};

// Highest multiple formed of each element: D 6, l' 4, l 5, F 4 for the periodic tables, and what
// the explicit terms need (up to 29 times the Earth's mean longitude).
constexpr int MaxMultiple(int e)
{
    const int table = e == tab::kD ? 6 : e == tab::kLp ? 4 : e == tab::kL ? 5 : e == tab::kF ? 4 : 0;
    return table > tab::kTermMaxMultiple[e] ? table : tab::kTermMaxMultiple[e];
}
static_assert(
    [] {
        for (int e = 0; e < tab::kElementCount; ++e)
            if (MaxMultiple(e) > tab::kMultipleCount) return false;
        return true;
    }(),
    "the generated inputs hold every multiple formed");

// sin and cos of an angle in radians. On x86 the x87 FSINCOS instruction, applied after folding
// the angle into -pi .. pi, agrees with the library's sinl/cosl to 1 ulp (5e-20) at a sixth of
// the cost; anything else (and non-finite or huge angles) goes to the library.
inline void SinCos(Extended x, Extended& s, Extended& c)
{
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
    if (x > kPi)
        x -= kTwoPi;
    else if (x < -kPi)
        x += kTwoPi;
    if (std::fabs(x) <= kPi) {
        __asm__("fsincos" : "=t"(c), "=u"(s) : "0"(x));
        return;
    }
#endif
    s = std::sin(x);
    c = std::cos(x);
}

bool gMoonCorrection = true;

// x - 1296000 trunc(x / 1296000), arcseconds.
inline Extended ReduceArcsec(Extended x)
{
    return x - kArcsecPerCircle * TruncExact(x / kArcsecPerCircle);
}

struct TMoonWork {
    Extended T[11];                     // powers of T
    Extended elem[tab::kElementCount];  // mean elements, arcseconds
};

// sin and cos of the phases of the explicit terms, formed once (as exact pairs).
struct TPhaseTable {
    tab::TPair s[tab::kTermArgumentsRows], c[tab::kTermArgumentsRows];
    TPhaseTable()
    {
        for (int i = 0; i < tab::kTermArgumentsRows; ++i) {
            const Extended p = tab::kTermArguments[i].phase;
            Extended sp = 0, cp = 1;
            if (p != 0) SinCos(ReduceArcsec(p) * kArcsecToRad, sp, cp);
            s[i] = tab::SplitPair(sp);
            c[i] = tab::SplitPair(cp);
        }
    }
};
const TPhaseTable& Phases()
{
    static const TPhaseTable table;
    return table;
}

void MeanElements(TMoonWork& w)
{
    for (int e = 0; e < tab::kElementCount; ++e) {
        const tab::TElement& el = tab::kElements[e];
        Extended c0 = 0, c1 = 0, high = 0;
        for (int i = 0; i < el.count; ++i) {
            const tab::TElementTerm& term = el.terms[i];
            if (term.power == 0)
                c0 += term.coeff;
            else if (term.power == 1)
                c1 += term.coeff;
            else
                high += term.coeff * w.T[term.power];
        }
        if (e == tab::kF) c1 = kRateF;
        if (e == tab::kL) c1 = kRateAnomalyL;
        w.elem[e] = ReduceArcsec(c0 + c1 * w.T[1]) + high;
    }
}

// Sine and cosine multiples by angle addition (as in the planetary series), k = 1 ..
// MaxMultiple(e) of each element, stored as exact pairs.
void Multiples(const TMoonWork& w, tab::TSeriesInputs& in)
{
    for (int e = 0; e < tab::kElementCount; ++e) {
        Extended s1, c1;
        SinCos(ReduceArcsec(w.elem[e]) * kArcsecToRad, s1, c1);
        in.s[e][1] = tab::SplitPair(s1);
        in.c[e][1] = tab::SplitPair(c1);
        if (MaxMultiple(e) < 2) continue;
        Extended sv = 2 * s1 * c1;
        Extended cv = c1 * c1 - s1 * s1;
        in.s[e][2] = tab::SplitPair(sv);
        in.c[e][2] = tab::SplitPair(cv);
        for (int k = 3; k <= MaxMultiple(e); ++k) {
            const Extended ns = s1 * cv + c1 * sv;
            cv = c1 * cv - s1 * sv;
            sv = ns;
            in.s[e][k] = tab::SplitPair(sv);
            in.c[e][k] = tab::SplitPair(cv);
        }
    }
}

// sin and cos of j times element e, j = -6 .. 6 (0 gives 0 and 1).
inline void SignedMultiple(const tab::TSeriesInputs& in, int e, int j, Extended& s, Extended& c)
{
    if (j == 0) {
        s = 0;
        c = 1;
        return;
    }
    const int k = j < 0 ? -j : j;
    s = tab::PairValue(in.s[e][k]);
    c = tab::PairValue(in.c[e][k]);
    if (j < 0) s = -s;
}

// sin and cos of the multiplier pairs (D, l') and (l, F) used by the tables.
void ArgumentPairs(tab::TSeriesInputs& in)
{
    auto pair = [&](int a, const int m[2], tab::TPair& sp, tab::TPair& cp) {
        Extended s1, c1, s2, c2;
        SignedMultiple(in, kElementOfArg[a], m[0], s1, c1);
        SignedMultiple(in, kElementOfArg[a + 1], m[1], s2, c2);
        sp = tab::SplitPair(s1 * c2 + c1 * s2);
        cp = tab::SplitPair(c1 * c2 - s1 * s2);
    };
    for (int i = 0; i < tab::kArgPairsARows; ++i) pair(0, tab::kArgPairsA[i], in.pas[i], in.pac[i]);
    for (int i = 0; i < tab::kArgPairsBRows; ++i) pair(2, tab::kArgPairsB[i], in.pbs[i], in.pbc[i]);
}

// Geocentric longitude, latitude (arcseconds, mean ecliptic and equinox of date; longitude not
// reduced) and distance (km) of the plain series at JDE t.
void SeriesArcsec(Extended t, Extended& lonArcsec, Extended& latArcsec, Extended& distKm)
{
    TMoonWork w;
    const Extended T = (t - J2000) / 36525.0L;
    w.T[0] = 1;
    for (int i = 1; i < 11; ++i) w.T[i] = w.T[i - 1] * T;
    MeanElements(w);

    // The periodic tables and the explicit terms (generated straight-line code, see tools/moon404)
    // read their sines, cosines and powers of T as exact double pairs.
    tab::TSeriesInputs in;
    Multiples(w, in);
    ArgumentPairs(in);
    const TPhaseTable& phases = Phases();
    for (int i = 0; i < tab::kTermArgumentsRows; ++i) {
        in.phs[i] = phases.s[i];
        in.phc[i] = phases.c[i];
    }
    for (int i = 0; i < 11; ++i) in.T[i] = tab::SplitPair(w.T[i]);
    tab::TSeriesSums sums;
    tab::PeriodicSums(in, sums);

    // Tables without a time factor: units of 0.0001" and 0.0001 km; tables multiplied by T and
    // by T^2: units of 0.00001" and 0.00001 km.
    lonArcsec = w.elem[tab::kLambda] + 1e-4L * sums.mainLon + 1e-5L * T * sums.firstLon +
                1e-5L * w.T[2] * sums.secondLon + sums.explicitSum[0];
    latArcsec = 1e-4L * sums.latMain + 1e-5L * T * sums.latT + 1e-5L * w.T[2] * sums.secondLat + sums.explicitSum[1];
    distKm = kMeanDistanceKm + 1e-4L * sums.mainDist + 1e-5L * T * sums.firstDist + 1e-5L * w.T[2] * sums.secondDist +
             sums.explicitSum[2];
}

// Step 1 .. 5: longitude (radians, reduced by truncation), latitude (radians), distance (AU).
// The last few exact t are cached, most recent first: the series source asks for the same
// instant in several frames, and a row of the engine alternates between the instant itself
// (the Earth, the Moon's first light-time step) and its light-time instants.
void SeriesOfDate(Extended t, Extended& lon, Extended& lat, Extended& dist)
{
    struct TEntry {
        Extended T = std::numeric_limits<Extended>::quiet_NaN();
        Extended Lon = 0, Lat = 0, Dist = 0;
    };
    constexpr int kDepth = 4;
    static TEntry recent[kDepth];
    int slot = kDepth - 1;  // the least recently used, unless t is found
    for (int i = 0; i < kDepth; ++i)
        if (recent[i].T == t) {
            slot = i;
            break;
        }
    TEntry e = recent[slot];
    if (e.T != t) {
        Extended l, b, r;
        SeriesArcsec(t, l, b, r);
        e.Lon = kArcsecToRad * ReduceArcsec(l);
        e.Lat = kArcsecToRad * b;
        e.Dist = r / kAUinKmDE200;  // the series' kilometres in its own AU
        e.T = t;
    }
    for (int i = slot; i > 0; --i) recent[i] = recent[i - 1];
    recent[0] = e;
    lon = e.Lon;
    lat = e.Lat;
    dist = e.Dist;
}

}  // namespace

void SetMoonCorrectionSwitch(bool on)
{
    gMoonCorrection = on;
}
bool MoonCorrectionSwitch()
{
    return gMoonCorrection;
}

Extended LunarCorrectionArcsec(Extended t)
{
    const Extended u = (t - 630497.5L) / 2130.0L;
    return 176.0233L + u * (-0.2057383L + u * (-0.0004553184L + u * (7.815771e-7L + u * -2.894991e-10L)));
}

std::array<Extended, 3> MoonSeriesOfDate(Extended t)
{
    std::array<Extended, 3> s;
    if (!std::isfinite(t)) {
        s.fill(std::numeric_limits<Extended>::quiet_NaN());
        return s;
    }
    SeriesOfDate(t, s[0], s[1], s[2]);
    s[0] = std::fmod(s[0], kTwoPi);
    if (s[0] < 0) s[0] += kTwoPi;
    return s;
}

void MoonPosition(bool nutationAllowed, bool equinoxJ2000, int frame, bool nutation, Extended t,
                  std::array<Extended, 3>& spherical, std::array<Extended, 3>& rectangular)
{
    if (!std::isfinite(t)) {
        spherical.fill(std::numeric_limits<Extended>::quiet_NaN());
        rectangular.fill(std::numeric_limits<Extended>::quiet_NaN());
        return;
    }
    Extended lon, lat, r;
    SeriesOfDate(t, lon, lat, r);
    if (gMoonCorrection) lon -= LunarCorrectionArcsec(t) * kArcsecToRad;

    // Rectangular equatorial, mean equator and equinox of date.
    const TObliquity eps = ObliquityOf(t);
    const Extended ce = eps.CosEps, se = eps.SinEps;
    Extended cb, sb, cl, sl;
    SinCos(lat, sb, cb);
    SinCos(lon, sl, cl);
    TVector v{r * cb * cl, r * (cb * sl * ce - sb * se), r * (cb * sl * se + sb * ce)};
    if (equinoxJ2000) Precess(v, +1, t);

    const bool applyNutation = nutationAllowed && nutation;
    if (frame != 0) {
        if (applyNutation) Nutate(v, t);
        rectangular = v;
        spherical = ToSpherical(v);
        return;
    }
    Extended dpsi = 0;
    if (applyNutation) {
        NutationAngles(t);
        dpsi = Nutation().DPsi;
    }
    // Back to the ecliptic of the equinox the vector is referred to: J2000.0 (the epoch Precess
    // carries it to) or the date.
    EquToEcl(v, equinoxJ2000 ? J2000 : t);
    const Extended len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    spherical = {std::atan2(v[1], v[0]) + dpsi, std::asin(v[2] / len), len};
    // The rectangular form of that triple: the vector turned by dpsi about the ecliptic pole
    // (no round trip through four library sines and cosines).
    if (dpsi != 0) {
        Extended sd, cd;
        SinCos(dpsi, sd, cd);
        const Extended x = v[0] * cd - v[1] * sd;
        v[1] = v[0] * sd + v[1] * cd;
        v[0] = x;
    }
    rectangular = v;
}

std::array<Extended, 3> EarthFromEMB(const std::array<Extended, 3>& emb, const std::array<Extended, 3>& moon,
                                     Extended emrat)
{
    const Extended f = 1.0L / (emrat + 1.0L);
    return {emb[0] - moon[0] * f, emb[1] - moon[1] * f, emb[2] - moon[2] * f};
}

}  // namespace mv
