// The process-wide frame state: the mean obliquity and the IAU 1980 nutation
// of the last evaluated JD, and the two evaluations that fill them. Every
// other frame routine only reads this state.
#include <cmath>
#include <limits>

#include "engine/Frames.hpp"
#include "engine/NutationTable.hpp"

namespace mv {

namespace {

constexpr Extended NaN = std::numeric_limits<Extended>::quiet_NaN();
constexpr Extended StartObliquityJD = 2451544.5L;

// Laskar (1986), arcseconds, U in units of 10000 Julian years from J2000.
void EvaluateObliquity(Extended t, TObliquityState& s) {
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
                                           U * (0.0000002787L +
                                                U * (0.00000000579L +
                                                     U * 0.000000000245L)))))))));
    s.Eps = arcsec * ArcsecToRad;
    s.CosEps = std::cos(s.Eps);
    s.SinEps = std::sin(s.Eps);
    s.JD = t;
}

TObliquityState StartObliquity() {
    TObliquityState s{};
    EvaluateObliquity(StartObliquityJD, s);
    return s;
}

TNutationState StartNutation() {
    TNutationState s{};
    s.JD = NaN;
    return s;
}

// The two caches. Function-local statics, so that they are ready whenever
// the first caller arrives, whatever the order of static initialisation.
TObliquityState& ObliquityStore() {
    static TObliquityState state = StartObliquity();
    return state;
}

TNutationState& NutationStore() {
    static TNutationState state = StartNutation();
    return state;
}

// Fundamental argument in arcseconds -> radians, reduced to one revolution.
Extended Argument(Extended arcsec) {
    return std::fmod(arcsec, 1296000.0L) * ArcsecToRad;
}

}  // namespace

const TObliquityState& Obliquity() { return ObliquityStore(); }
const TNutationState& Nutation() { return NutationStore(); }

void ResetFrameState() {
    ObliquityStore() = StartObliquity();
    NutationStore() = StartNutation();
}

Extended MeanObliquity(Extended t) {
    TObliquityState& s = ObliquityStore();
    if (t != s.JD) EvaluateObliquity(t, s);
    return s.Eps;
}

void NutationAngles(Extended t) {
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

    // Multiples 1..4 of each argument by the angle-addition recursion.
    for (int i = 0; i < 5; ++i) {
        const Extended sa = std::sin(arg[i]);
        const Extended ca = std::cos(arg[i]);
        s.SinArg[i][0] = sa;
        s.CosArg[i][0] = ca;
        for (int k = 1; k < 4; ++k) {
            s.SinArg[i][k] = s.SinArg[i][k - 1] * ca + s.CosArg[i][k - 1] * sa;
            s.CosArg[i][k] = s.CosArg[i][k - 1] * ca - s.SinArg[i][k - 1] * sa;
        }
    }

    Extended dpsi = 0.0L;
    Extended deps = 0.0L;
    for (const TNutationTerm& term : IAU1980NutationTerms) {
        // sin and cos of the term's argument, combined from the multiples.
        Extended sv = 0.0L;
        Extended cv = 1.0L;
        for (int i = 0; i < 5; ++i) {
            const int j = term.Mult[i];
            if (j == 0) continue;
            const int k = j < 0 ? -j : j;
            const Extended su = j < 0 ? -s.SinArg[i][k - 1] : s.SinArg[i][k - 1];
            const Extended cu = s.CosArg[i][k - 1];
            const Extended sw = su * cv + cu * sv;
            cv = cu * cv - su * sv;
            sv = sw;
        }
        dpsi += (term.A + term.A1 * T) * sv;
        deps += (term.B + term.B1 * T) * cv;
    }

    s.DPsi = 0.0001L * ArcsecToRad * dpsi;
    s.DEps = 0.0001L * ArcsecToRad * deps;
    s.JD = t;
}

}  // namespace mv
