// S. L. Moshier's analytical DE404 planetary series (AA 5.6, gplan.c scheme),
// its optional corrections, and the TDE404 planetary source.
#include "sources/DE404.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>
#include <system_error>

#include "common/Constants.hpp"
#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "frames/FastTrig.hpp"
#include "sources/DE404Tables.hpp"
#include "sources/LunarTheory.hpp"

namespace mv {

namespace {

inline Extended Reduce(Extended x)
{
    return DE404ReduceArcsec(x);
}

// sin and cos of x (radians) to 1 ulp of 80-bit (Cody-Waite reduction and FSINCOS).
inline void SinCos(Extended x, Extended& s, Extended& c)
{
    FastSinCos(x, s, c);
}

// ---------------------------------------------------------------------------
// Correction switches.

TPlanetCorrectionSwitches g_switches;

// ---------------------------------------------------------------------------
// The correction file.

constexpr long kRecordSize = 6;
constexpr long kRecordCount = 123240;

struct TCorrectionFile {
    std::FILE* File = nullptr;
    bool Usable = false;
    std::int32_t Version = 0;
    unsigned Generation = 1;  // changes on every load or close (invalidates the series cache)
};
TCorrectionFile g_corr;

// One tabulated correction: records Base + a, first JD, step in days, the last
// JD it applies to, and the offsets of the three words (-1: word not used).
struct TTabulated {
    long Base;
    double FirstJD;
    double Step;
    double LastJD;
    int Offset[3];  // dL, dB, dR
};
constexpr TTabulated kMarsTab{12, 625361.5, 30.0, 1830632.5, {0, 500, 500}};
constexpr TTabulated kEMBTab{41012, 625361.5, 30.0, 1228335.5, {500, -1, 500}};
constexpr TTabulated kMercuryTab{61212, 625361.5, 10.0, 1228335.5, {500, 500, 500}};
constexpr TTabulated kPlutoTab{122212, 624107.5, 2130.0, 2809487.5, {500, 500, 3000}};

[[noreturn]] void RaiseReadError(std::FILE* f)
{
    if (std::feof(f)) throw EMiravelError("Read beyond end of file");
    throw EMiravelError(FormatMsg("I/O error %d", {errno != 0 ? errno : 5}));
}

// Reads `count` consecutive records from `first` into words[count][3].
void ReadRecords(long first, int count, unsigned words[][3])
{
    std::FILE* f = g_corr.File;
    unsigned char buf[2 * kRecordSize];
    const auto bytes = static_cast<std::size_t>(count * kRecordSize);
    errno = 0;
    if (std::fseek(f, first * kRecordSize, SEEK_SET) != 0) RaiseReadError(f);
    if (std::fread(buf, 1, bytes, f) != bytes) RaiseReadError(f);
    for (int r = 0; r < count; ++r)
        for (int w = 0; w < 3; ++w) {
            const unsigned char* p = buf + r * kRecordSize + 2 * w;
            words[r][w] = static_cast<unsigned>(p[0]) | (static_cast<unsigned>(p[1]) << 8);
        }
}

// Subtracts the tabulated correction of `tab` at t from L, B (radians) and R (AU).
void ApplyTabulated(const TTabulated& tab, double t, Extended& L, Extended& B, Extended& R)
{
    if (!g_corr.Usable || !(tab.FirstJD <= t && t <= tab.LastJD)) return;
    const Extended d = static_cast<Extended>(t) - tab.FirstJD;
    const Extended a = std::trunc(d / tab.Step);
    const Extended f = (d - a * tab.Step) / tab.Step;
    unsigned w[2][3];
    ReadRecords(tab.Base + static_cast<long>(a), 2, w);
    Extended q[3];
    for (int k = 0; k < 3; ++k) {
        if (tab.Offset[k] < 0) {
            q[k] = 0.0L;
            continue;
        }
        const Extended q0 = static_cast<Extended>(static_cast<int>(w[0][k]) - tab.Offset[k]);
        const Extended q1 = static_cast<Extended>(static_cast<int>(w[1][k]) - tab.Offset[k]);
        q[k] = q0 + (q1 - q0) * f;
    }
    L -= q[0] * 0.1L * kArcsecToRad;
    B -= q[1] * 0.1L * kArcsecToRad;
    R -= q[2] * 1e-6L;
}

// Linear longitude correction (arcseconds), u = (t - 630497.5) / 2130:
// L -= rate u + offset. Jupiter, Uranus and Neptune get it at every t (no file
// needed; ApplyCorrections holds their rates and offsets). u is the time
// argument of the lunar correction polynomial too (LunarTheory.hpp), counted in
// the 2130-day steps of the Pluto table from three steps after its first JD.
//
// Where the coefficients come from: no published source is known. They are not
// part of Moshier's DE404 series (the series without them matches the Swiss
// Ephemeris' evaluation of Moshier's tables: DE404Test,
// SeriesMatchSwissEphemerisMoshierMode). They are fixed values of this
// program's corrected series and came into this code base, without a
// derivation, with the first version of this file (commit 3465efc, "DE404
// planetary series: ... corrections"). The amount subtracted: Jupiter -3.24" at
// 3000 BC, +0.02" at J2000.0, +0.67" at AD 3000; Uranus +3.90", -0.04",
// -0.83"; Neptune +6.77", -0.09", -1.46"; within 0.3" over AD 1850 .. 2150.
// Against JPL DE431 (DE404Test, SeriesAgreeWithJPLWithinTheFitErrors) they
// lower the largest error over 3000 BC .. AD 3000 of Jupiter from 9.2" to 6.0"
// and of Neptune from 58.0" to 51.2", and raise that of Uranus from 22.3" to
// 26.2".
void ApplyLinear(Extended rate, Extended offset, double t, Extended& L)
{
    const Extended u = (static_cast<Extended>(t) - 630497.5L) / 2130.0L;
    L -= (rate * u + offset) * kArcsecToRad;
}

unsigned SwitchKey()
{
    const TPlanetCorrectionSwitches& s = g_switches;
    return (s.Mercury ? 1u : 0u) | (s.EMB ? 2u : 0u) | (s.Mars ? 4u : 0u) | (s.Jupiter ? 8u : 0u) |
           (s.Uranus ? 16u : 0u) | (s.Neptune ? 32u : 0u) | (s.Pluto ? 64u : 0u);
}

// ---------------------------------------------------------------------------
// Series evaluation.

// Sines and cosines of the multiples of the fundamental arguments at the last instant, filled
// as far as the series evaluated at that instant needed them: the Earth and the first place of
// every planet in a row share one instant, and most of their arguments. Each multiple is formed
// by the same angle-addition recursion as without the table (a stored pair holds its 80-bit
// value exactly), so the sums are the same bit for bit.
struct THarmonicsCache {
    double T = 0.0;
    bool Valid = false;
    int Filled[9] = {};  // multiples 1 .. Filled[k] of argument k are in H
    Extended S1[9] = {}, C1[9] = {};
    TDE404Harmonics H;
};
THarmonicsCache g_harmonics;

// The plain published series: L, B (radians) and R (AU), ecliptic J2000.
void SumSeries(std::int32_t series, double t, Extended& L, Extended& B, Extended& R)
{
    const TDE404SeriesTable& tab = DE404SeriesTables[series];
    // Sines and cosines of the multiples 1..n of each argument by angle addition.
    THarmonicsCache& cache = g_harmonics;
    if (!(cache.Valid && cache.T == t)) {
        for (int& f : cache.Filled) f = 0;
        cache.T = t;
        cache.Valid = true;
    }
    TDE404Harmonics& h = cache.H;
    const Extended T = (static_cast<Extended>(t) - J2000) / 3652500.0L;

    for (int k = 0; k < 9; ++k) {
        const int n = tab.MaxHarmonic[k];
        int done = cache.Filled[k];
        if (n <= done) continue;
        TDE404Coef* sk = h.S[k];
        TDE404Coef* ck = h.C[k];
        TDE404Coef* nk = h.NS[k];
        if (done == 0) {
            const Extended arg = (Reduce(DE404Frequencies[k] * T) + DE404Phases[k]) * kArcsecToRad;
            Extended s1, c1;
            SinCos(arg, s1, c1);
            cache.S1[k] = s1;
            cache.C1[k] = c1;
            sk[1] = SplitCoef(s1);
            ck[1] = SplitCoef(c1);
            nk[1] = {-sk[1].Hi, -sk[1].Lo};
            done = 1;
        }
        const Extended s1 = cache.S1[k];
        const Extended c1 = cache.C1[k];
        Extended sv = CoefValue(sk[done]);
        Extended cv = CoefValue(ck[done]);
        for (int i = done + 1; i <= n; ++i) {
            if (i == 2) {
                sv = 2.0L * s1 * c1;
                cv = c1 * c1 - s1 * s1;
            } else {
                const Extended s = s1 * cv + c1 * sv;
                cv = c1 * cv - s1 * sv;
                sv = s;
            }
            sk[i] = SplitCoef(sv);
            ck[i] = SplitCoef(cv);
            nk[i] = {-sk[i].Hi, -sk[i].Lo};
        }
        cache.Filled[k] = n;
    }

    // The table walk, compiled from the argument table (see tools/de404).
    Extended sums[3];
    DE404SeriesSums[series](h, SplitCoef(T), sums);

    L = kArcsecToRad * sums[0];
    B = kArcsecToRad * sums[1];
    R = kArcsecToRad * tab.Distance * sums[2] + tab.Distance;
}

void ApplyCorrections(std::int32_t series, double t, Extended& L, Extended& B, Extended& R)
{
    const TPlanetCorrectionSwitches& s = g_switches;
    switch (series) {
        case sMercury:
            if (s.Mercury) ApplyTabulated(kMercuryTab, t, L, B, R);
            break;
        case sEMB:
            if (s.EMB) ApplyTabulated(kEMBTab, t, L, B, R);
            break;
        case sMars:
            if (s.Mars) ApplyTabulated(kMarsTab, t, L, B, R);
            break;
        case sPluto:
            if (s.Pluto) ApplyTabulated(kPlutoTab, t, L, B, R);
            break;
        case sJupiter:
            if (s.Jupiter) ApplyLinear(0.0038L, -3.2281L, t, L);
            break;
        case sUranus:
            if (s.Uranus) ApplyLinear(-0.0046L, 3.8893L, t, L);
            break;
        case sNeptune:
            if (s.Neptune) ApplyLinear(-0.008L, 6.7503L, t, L);
            break;
        default:
            break;  // Venus and Saturn are never corrected
    }
}

// Last result of each series, reused for the same exact t, switches and correction file.
struct TSeriesCache {
    bool Valid = false;
    double T = 0.0;
    unsigned Switches = 0;
    unsigned Generation = 0;
    Extended L = 0.0L, B = 0.0L, R = 0.0L;
};
TSeriesCache g_cache[9];

}  // namespace

// ---------------------------------------------------------------------------

TPlanetCorrectionSwitches& PlanetCorrectionSwitches()
{
    return g_switches;
}

void SetPlanetCorrectionMode(std::int32_t mode)
{
    TPlanetCorrectionSwitches& s = g_switches;
    switch (mode) {
        case 0:
            s.Mercury = s.EMB = s.Mars = true;
            s.Jupiter = s.Uranus = s.Neptune = s.Pluto = false;
            break;
        case 1:
            s = TPlanetCorrectionSwitches{};
            break;
        case 2:
            s.Mercury = s.EMB = s.Mars = s.Jupiter = s.Uranus = s.Neptune = s.Pluto = false;
            break;
        default:
            break;
    }
}

void CloseCorrections()
{
    if (g_corr.File) std::fclose(g_corr.File);
    g_corr.File = nullptr;
    g_corr.Usable = false;
    g_corr.Version = 0;
    ++g_corr.Generation;
}

bool LoadCorrections(const std::filesystem::path& programDir)
{
    CloseCorrections();
    const std::filesystem::path name = programDir / "correction.dat";
    std::FILE* f = std::fopen(name.string().c_str(), "rb");
    if (!f) return false;
    // Unbuffered: every evaluation reads 12 bytes at its own position.
    std::setvbuf(f, nullptr, _IONBF, 0);

    long records = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        if (size >= 0) records = size / kRecordSize;
    }
    std::int32_t version = 0;
    unsigned char rec[kRecordSize];
    if (records > 11 && std::fseek(f, 11 * kRecordSize, SEEK_SET) == 0 &&
        std::fread(rec, 1, kRecordSize, f) == static_cast<std::size_t>(kRecordSize)) {
        // The low bytes of w1 and w2 are two decimal digits.
        const std::string text{static_cast<char>(rec[2]), static_cast<char>(rec[4])};
        std::int32_t v = 0;
        version = TryStrToInt(text, v) ? v : 0;
    }
    g_corr.File = f;
    g_corr.Version = version;
    g_corr.Usable = records == kRecordCount && version > 0;
    if (!g_corr.Usable) {
        CloseCorrections();
        g_corr.Version = version;  // still shown by the settings dialog
    }
    ++g_corr.Generation;
    return g_corr.Usable;
}

bool CorrectionsUsable()
{
    return g_corr.Usable;
}

std::int32_t CorrectionVersion()
{
    return g_corr.Version;
}

TSeriesPoint EvaluateSeries(std::int32_t series, double t)
{
    if (series < 0 || series > 8) throw EMiravelError(FormatMsg("Invalid DE404 series number %d.", {series}));

    TSeriesCache& c = g_cache[series];
    const unsigned key = SwitchKey();
    if (!(c.Valid && c.T == t && c.Switches == key && c.Generation == g_corr.Generation)) {
        Extended L, B, R;
        SumSeries(series, t, L, B, R);
        ApplyCorrections(series, t, L, B, R);
        c.L = L;
        c.B = B;
        c.R = R;
        c.T = t;
        c.Switches = key;
        c.Generation = g_corr.Generation;
        c.Valid = true;
    }

    TSeriesPoint p;
    p.L = c.L;
    p.B = c.B;
    p.R = c.R;
    Extended sl, cl, sb, cb;
    SinCos(c.L, sl, cl);
    SinCos(c.B, sb, cb);
    const Extended x = c.R * cb * cl;
    const Extended y = c.R * cb * sl;
    const Extended z = c.R * sb;
    p.Position = {x, y, z};
    EclToEqu(p.Position, kJD2000Jan1);
    return p;
}

// ---------------------------------------------------------------------------

TDE404::TDE404()
{
    FirstJD = 625673.5;
    LastJD = 2816787.5;
    DENumber = 404;
    Description = "Steve Moshier's analytical version of the JPL Planetary Ephemeris DE404";
}

bool TDE404::HasBody(std::int32_t body) const
{
    return IsSourceBody(body);
}

void TDE404::Compute(std::int32_t body, double t)
{
    TDEEphemeris::Compute(body, t);

    const double te = TimeET;
    const double t1 = te + 1.0 / 24.0;
    const bool velocity = NeedVelocity != 0;
    TVector P0, P1, V{}, S;

    if (body == bMoon) {
        // Moon: the lunar series in the requested frame.
        MoonPosition(true, EquinoxJ2000 != 0, Frame, ApplyNutation != 0, te, S, P0);
        if (velocity) {
            TVector s1;
            MoonPosition(true, EquinoxJ2000 != 0, Frame, ApplyNutation != 0, t1, s1, P1);
            for (int i = 0; i < 3; ++i) V[i] = (P1[i] - P0[i]) * 24.0L;
        }
    } else {
        const double e = EquinoxJ2000 ? kJD2000Jan1 : te;
        static constexpr std::int32_t kSeriesOfBody[9] = {sMercury, sVenus,  sEMB,     sMars, sJupiter,
                                                          sSaturn,  sUranus, sNeptune, sPluto};
        const std::int32_t series = body == bEarth ? sEMB : kSeriesOfBody[body];
        // t1 first, so that the series' one-entry cache keeps te (asked again by the
        // position-only calls of the same instant).
        if (velocity) P1 = EvaluateSeries(series, t1).Position;
        P0 = EvaluateSeries(series, te).Position;
        if (body == bEarth) {
            TVector ms, m0, m1;
            MoonPosition(true, true, 1, false, te, ms, m0);
            P0 = EarthFromEMB(P0, m0, EMRAT);
            if (velocity) {
                MoonPosition(true, true, 1, false, t1, ms, m1);
                P1 = EarthFromEMB(P1, m1, EMRAT);
            }
        }
        if (velocity)
            for (int i = 0; i < 3; ++i) V[i] = (P1[i] - P0[i]) * 24.0L;
        if (!EquinoxJ2000) {
            Precess(P0, -1, te);
            if (velocity) Precess(V, -1, te);
        }
        if (Frame == 0) {
            const TObliquity eps = ObliquityOf(e);
            EquToEcl(P0, eps);
            if (velocity) EquToEcl(V, eps);
            if (NeedSpherical) S = ToSpherical(P0);
            if (ApplyNutation) {
                // Nutation in longitude: the longitude grows by dpsi, the vectors turn by dpsi
                // about the ecliptic pole (the same as going through spherical coordinates,
                // without their six sines and cosines and two arc tangents).
                NutationAngles(e);
                const Extended dpsi = Nutation().DPsi;
                S[0] += dpsi;
                Extended sd, cd;
                SinCos(dpsi, sd, cd);
                for (TVector* v : {&P0, &V}) {
                    const Extended x = (*v)[0] * cd - (*v)[1] * sd;
                    (*v)[1] = (*v)[0] * sd + (*v)[1] * cd;
                    (*v)[0] = x;
                }
            }
        } else {
            if (ApplyNutation) {
                Nutate(P0, e);
                if (velocity) Nutate(V, e);
            }
            if (NeedSpherical) S = ToSpherical(P0);
        }
    }

    if (UnitsKm) {
        for (int i = 0; i < 3; ++i) {
            P0[i] *= AUinKm;
            V[i] *= AUinKm / 86400.0L;
        }
        S[2] *= AUinKm;
    }
    Spherical = S;
    Position = P0;
    Velocity = V;
}

}  // namespace mv
