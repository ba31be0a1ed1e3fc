// The process-wide frame state: the mean obliquity and the IAU 1980 nutation
// of the last evaluated JD, and the two evaluations that fill them. Every
// other frame routine only reads this state.
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "common/Constants.hpp"
#include "frames/Frames.hpp"
#include "frames/NutationTable.hpp"
#include "time/IntegerParts.hpp"

namespace mv {

namespace {

constexpr Extended NaN = std::numeric_limits<Extended>::quiet_NaN();

// Laskar (1986), arcseconds, U in units of 10000 Julian years from J2000.
void EvaluateObliquity(Extended t, TObliquity& s)
{
    const Extended U = (t - J2000) / 365250.0L;
    const Extended arcsec =
        84381.448L +
        U * (-468.093L +
             U * (-0.0155L +
                  U * (1.99925L +
                       U * (-0.005138L +
                            U * (-0.0024967L +
                                 U * (-0.00003905L +
                                      U * (0.000000712L +
                                           U * (0.0000002787L + U * (0.00000000579L + U * 0.000000000245L)))))))));
    s.Eps = arcsec * kArcsecToRad;
    s.CosEps = std::cos(s.Eps);
    s.SinEps = std::sin(s.Eps);
    s.JD = t;
}

TObliquity StartObliquity()
{
    TObliquity s{};
    EvaluateObliquity(kJD2000Jan1, s);
    return s;
}

TNutationState StartNutation()
{
    TNutationState s{};
    s.JD = NaN;
    return s;
}

// The two caches. Function-local statics, so that they are ready whenever
// the first caller arrives, whatever the order of static initialisation.
TObliquity& ObliquityStore()
{
    static TObliquity state = StartObliquity();
    return state;
}

TNutationState& NutationStore()
{
    static TNutationState state = StartNutation();
    return state;
}

// Fundamental argument in arcseconds -> radians, reduced to one revolution.
Extended Argument(Extended arcsec)
{
    return std::fmod(arcsec, 1296000.0L) * kArcsecToRad;
}

// sin and cos of x, |x| < 8 (a fundamental argument after reduction), in
// full 80-bit precision: quadrant reduction with pi/2 split in two parts
// (the high part has 56 bits, so k x high is exact), then the Taylor series
// on |r| <= pi/4 to r^19 / r^20 (truncation below 1e-22). Error about one
// unit in the last place, some ten times faster than sinl + cosl.
struct TFactorials {
    Extended Inv[21];  // 1 / n!
    constexpr TFactorials() : Inv{}
    {
        Extended f = 1.0L;
        Inv[0] = 1.0L;
        for (int n = 1; n < 21; ++n) {
            f *= n;
            Inv[n] = 1.0L / f;
        }
    }
};
constexpr TFactorials Fact;

constexpr Extended MakeRoundingMagic()
{
    Extended m = 1.5L;
    for (int i = 1; i < std::numeric_limits<Extended>::digits; ++i) m *= 2;
    return m;
}
constexpr Extended RoundingMagic = MakeRoundingMagic();

void SinCos(Extended x, Extended& s, Extended& c)
{
    // Beyond 2^40 radians the two-part reduction loses its accuracy and the
    // quadrant would not fit an int (NaN neither): the library does those.
    if (!(std::fabs(x) < 0x1p40L)) {
        s = std::sin(x);
        c = std::cos(x);
        return;
    }
    constexpr Extended PiOver2Hi = 0x6487ed5110b461p-54L;
    constexpr Extended PiOver2Lo = 5.7211887261098318401217132092090372854874722961539e-18L;
    constexpr Extended TwoOverPi = 0.63661977236758134307553505349005744813783858296182579L;
    // Round to the nearest integer by adding and removing 1.5 x 2^(p-1),
    // p the mantissa's digits (no fraction bit is left in between); much
    // cheaper than nearbyint, which saves and restores the FPU state.
    const Extended kf = (x * TwoOverPi + RoundingMagic) - RoundingMagic;
    const Extended r = (x - kf * PiOver2Hi) - kf * PiOver2Lo;
    const Extended r2 = r * r;
    Extended ps = Fact.Inv[19];
    for (int n = 17; n >= 1; n -= 2) ps = ps * -r2 + Fact.Inv[n];
    Extended pc = Fact.Inv[20];
    for (int n = 18; n >= 0; n -= 2) pc = pc * -r2 + Fact.Inv[n];
    const Extended sr = ps * r;
    switch (IntegralToInt64(kf) & 3) {
        case 0:
            s = sr;
            c = pc;
            break;
        case 1:
            s = pc;
            c = -sr;
            break;
        case 2:
            s = -sr;
            c = -pc;
            break;
        default:
            s = -pc;
            c = sr;
            break;
    }
}

// The series compiled for evaluation: each term keeps only its non-zero
// multipliers, as indices into a table of sin/cos of k x argument for
// k = -4..4 (index 9 i + k + 4 for argument i). Terms are grouped by their
// shape (number of multipliers, whether the obliquity coefficient is
// non-zero, whether a coefficient depends on time), so that each group runs
// a loop of fixed shape without the work a zero coefficient would cost.
struct TCompiledTerm {
    int Index[5];
    Extended A, A1, B, B1;
};

constexpr int GroupCount = 20;

constexpr int GroupOf(int multipliers, bool hasCos, bool timeDependent)
{
    return (multipliers - 1) * 4 + (hasCos ? 2 : 0) + (timeDependent ? 1 : 0);
}

struct TCompiledSeries {
    TCompiledTerm Terms[NutationTermCount];
    std::size_t GroupBegin[GroupCount + 1];
    TCompiledSeries() : Terms{}, GroupBegin{}
    {
        std::size_t k = 0;
        for (int group = 0; group < GroupCount; ++group) {
            GroupBegin[group] = k;
            for (const TNutationTerm& t : IAU1980NutationTerms) {
                int n = 0;
                for (int i = 0; i < 5; ++i) n += t.Mult[i] != 0;
                if (GroupOf(n, t.B != 0 || t.B1 != 0, t.A1 != 0 || t.B1 != 0) != group) continue;
                TCompiledTerm& c = Terms[k++];
                n = 0;
                for (int i = 0; i < 5; ++i)
                    if (t.Mult[i] != 0) c.Index[n++] = 9 * i + t.Mult[i] + 4;
                c.A = t.A;
                c.A1 = t.A1;
                c.B = t.B;
                c.B1 = t.B1;
            }
        }
        GroupBegin[GroupCount] = k;
    }
};

const TCompiledSeries& CompiledSeries()
{
    static const TCompiledSeries series;
    return series;
}

struct TSums {
    Extended DPsi = 0.0L;
    Extended DEps = 0.0L;
};

// Sums the terms [begin, end) of one group into the sums.
template <int Group>
void SumGroup(const TCompiledTerm* begin, const TCompiledTerm* end, const Extended* sk, const Extended* ck, Extended T,
              TSums& sums)
{
    constexpr int N = Group / 4 + 1;
    constexpr bool HasCos = (Group & 2) != 0;
    constexpr bool TimeDependent = (Group & 1) != 0;
    Extended dpsi = sums.DPsi;
    Extended deps = sums.DEps;
    for (const TCompiledTerm* term = begin; term != end; ++term) {
        Extended sv = sk[term->Index[0]];
        Extended cv = ck[term->Index[0]];
        for (int m = 1; m < N; ++m) {
            const Extended su = sk[term->Index[m]];
            const Extended cu = ck[term->Index[m]];
            const Extended sw = su * cv + cu * sv;
            if (HasCos || m + 1 < N) cv = cu * cv - su * sv;
            sv = sw;
        }
        if constexpr (TimeDependent) {
            dpsi += (term->A + term->A1 * T) * sv;
            if constexpr (HasCos) deps += (term->B + term->B1 * T) * cv;
        } else {
            dpsi += term->A * sv;
            if constexpr (HasCos) deps += term->B * cv;
        }
    }
    sums.DPsi = dpsi;
    sums.DEps = deps;
}

using TSumGroupFn = void (*)(const TCompiledTerm*, const TCompiledTerm*, const Extended*, const Extended*, Extended,
                             TSums&);

template <std::size_t... G>
constexpr std::array<TSumGroupFn, GroupCount> MakeGroupTable(std::index_sequence<G...>)
{
    return {&SumGroup<static_cast<int>(G)>...};
}

constexpr std::array<TSumGroupFn, GroupCount> GroupFns = MakeGroupTable(std::make_index_sequence<GroupCount>{});

}  // namespace

const TObliquity& Obliquity()
{
    return ObliquityStore();
}
const TNutationState& Nutation()
{
    return NutationStore();
}

void ResetFrameState()
{
    ObliquityStore() = StartObliquity();
    NutationStore() = StartNutation();
}

namespace {

// The last few evaluations, most recently used first, so that callers
// alternating between their own epochs do not evaluate afresh each time; the
// two fixed epochs the series and the precession use all the time (J2000.0
// and JD 2451544.5) are kept apart and never evicted. A state found here is
// exactly what EvaluateObliquity would give.
constexpr int RecentObliquityCount = 8;
struct TRecentObliquities {
    TObliquity Fixed[2];
    TObliquity Entry[RecentObliquityCount];
    int Used = 0;
    TRecentObliquities()
    {
        EvaluateObliquity(J2000, Fixed[0]);
        EvaluateObliquity(kJD2000Jan1, Fixed[1]);
    }
};
TRecentObliquities& RecentObliquities()
{
    static TRecentObliquities recent;
    return recent;
}

// The memo of MeanObliquity: the obliquity of t, evaluated or found, stored
// as the last evaluation.
const TObliquity& MemoObliquity(Extended t)
{
    TObliquity& s = ObliquityStore();
    if (t == s.JD) return s;
    TRecentObliquities& recent = RecentObliquities();
    for (const TObliquity& f : recent.Fixed)
        if (f.JD == t) {
            s = f;
            return s;
        }
    for (int i = 0; i < recent.Used; ++i)
        if (recent.Entry[i].JD == t) {
            const TObliquity found = recent.Entry[i];
            for (int k = i; k > 0; --k) recent.Entry[k] = recent.Entry[k - 1];
            recent.Entry[0] = found;
            s = found;
            return s;
        }
    EvaluateObliquity(t, s);
    if (s.JD == t) {  // not NaN
        if (recent.Used < RecentObliquityCount) ++recent.Used;
        for (int k = recent.Used - 1; k > 0; --k) recent.Entry[k] = recent.Entry[k - 1];
        recent.Entry[0] = s;
    }
    return s;
}

}  // namespace

Extended MeanObliquity(Extended t)
{
    return MemoObliquity(t).Eps;
}

TObliquity ObliquityOf(Extended t)
{
    return MemoObliquity(t);
}

void NutationAngles(Extended t)
{
    TNutationState& s = NutationStore();
    if (t == s.JD) return;

    const Extended T = (t - J2000) / 36525.0L;
    const Extended T2 = T * T;
    const Extended T3 = T2 * T;

    // IAU 1980 fundamental arguments (arcseconds), order l, l', F, D, Omega.
    Extended arg[5];
    arg[0] = Argument(485866.733L + 1717915922.633L * T + 31.31L * T2 + 0.064L * T3);
    arg[1] = Argument(1287099.804L + 129596581.224L * T - 0.577L * T2 - 0.012L * T3);
    arg[2] = Argument(335778.877L + 1739527263.137L * T - 13.257L * T2 + 0.011L * T3);
    arg[3] = Argument(1072261.307L + 1602961601.328L * T - 6.891L * T2 + 0.019L * T3);
    arg[4] = Argument(450160.28L - 6962890.539L * T + 7.455L * T2 + 0.008L * T3);

    // Multiples 1..4 of each argument by the angle-addition recursion, and
    // their negatives, in one table.
    Extended sk[45];
    Extended ck[45];
    for (int i = 0; i < 5; ++i) {
        Extended sa;
        Extended ca;
        SinCos(arg[i], sa, ca);
        s.SinArg[i][0] = sa;
        s.CosArg[i][0] = ca;
        for (int k = 1; k < 4; ++k) {
            s.SinArg[i][k] = s.SinArg[i][k - 1] * ca + s.CosArg[i][k - 1] * sa;
            s.CosArg[i][k] = s.CosArg[i][k - 1] * ca - s.SinArg[i][k - 1] * sa;
        }
        Extended* si = sk + 9 * i + 4;
        Extended* ci = ck + 9 * i + 4;
        si[0] = 0.0L;
        ci[0] = 1.0L;
        for (int k = 1; k <= 4; ++k) {
            si[k] = s.SinArg[i][k - 1];
            si[-k] = -s.SinArg[i][k - 1];
            ci[k] = ci[-k] = s.CosArg[i][k - 1];
        }
    }

    const TCompiledSeries& series = CompiledSeries();
    TSums sums;
    for (int g = 0; g < GroupCount; ++g) {
        const std::size_t b = series.GroupBegin[g];
        const std::size_t e = series.GroupBegin[g + 1];
        if (b != e) GroupFns[g](series.Terms + b, series.Terms + e, sk, ck, T, sums);
    }
    const Extended dpsi = sums.DPsi;
    const Extended deps = sums.DEps;

    s.DPsi = 0.0001L * kArcsecToRad * dpsi;
    s.DEps = 0.0001L * kArcsecToRad * deps;
    s.JD = t;
}

}  // namespace mv
