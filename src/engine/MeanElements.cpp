// Mean orbital elements of the planets (declared in engine/MeanElements.hpp).
#include "engine/MeanElements.hpp"

#include <cmath>

#include "common/Constants.hpp"
#include "common/Errors.hpp"

namespace mv {

namespace {

// Coefficients c0..c3 of L, a, e, i, node, perihelion per body 0..7 (Earth, Mercury ... Neptune),
// Meeus, Astronomical Algorithms, table of the elements for the mean equinox of date.
constexpr long double kCoefficients[8][6][4] = {
    // Earth
    {{100.466449L, 36000.7698231L, 0.00030368L, 0.000000021L},
     {1.000001018L, 0.0L, 0.0L, 0.0L},
     {0.01670862L, -0.000042037L, -0.0000001236L, 0.00000000004L},
     {0.0L, 0.0L, 0.0L, 0.0L},
     {0.0L, 0.0L, 0.0L, 0.0L},
     {102.937348L, 1.7195269L, 0.00045962L, 0.000000499L}},
    // Mercury
    {{252.250906L, 149474.0722491L, 0.00030397L, 0.000000018L},
     {0.38709831L, 0.0L, 0.0L, 0.0L},
     {0.20563175L, 0.000020406L, -0.0000000284L, -0.00000000017L},
     {7.004986L, 0.0018215L, -0.00001809L, 0.000000053L},
     {48.330893L, 1.186189L, 0.00017587L, 0.000000211L},
     {77.456119L, 1.5564775L, 0.00029589L, 0.000000056L}},
    // Venus
    {{181.979801L, 58519.2130302L, 0.0003106L, 0.000000015L},
     {0.72332982L, 0.0L, 0.0L, 0.0L},
     {0.00677188L, -0.000047766L, 0.0000000975L, 0.00000000044L},
     {3.394662L, 0.0010037L, -0.00000088L, -0.000000007L},
     {76.67992L, 0.901119L, 0.00040665L, -0.00000008L},
     {131.563707L, 1.4022188L, -0.00107337L, -0.000005315L}},
    // Mars
    {{355.433275L, 19141.6964746L, 0.00031097L, 0.000000015L},
     {1.523679342L, 0.0L, 0.0L, 0.0L},
     {0.09340062L, 0.000090483L, -0.0000000806L, -0.00000000035L},
     {1.849726L, -0.000601L, 0.00001276L, -0.000000006L},
     {49.558093L, 0.7720923L, 0.00001605L, 0.000002325L},
     {336.060234L, 1.8410331L, 0.00013515L, 0.000000318L}},
    // Jupiter
    {{34.351484L, 3036.3027889L, 0.00022374L, 0.000000025L},
     {5.202603191L, 0.0000001913L, 0.0L, 0.0L},
     {0.04849485L, 0.000163244L, -0.0000004719L, -0.00000000197L},
     {1.30327L, -0.0054966L, 0.00000465L, -0.000000004L},
     {100.464441L, 1.020955L, 0.00040117L, 0.000000569L},
     {14.331309L, 1.6126668L, 0.00103127L, -0.000004569L}},
    // Saturn
    {{50.077471L, 1223.5110141L, 0.00051952L, -0.000000003L},
     {9.554909596L, -0.0000021389L, 0.0L, 0.0L},
     {0.05550862L, -0.000346818L, -0.0000006456L, 0.00000000338L},
     {2.488878L, -0.0037363L, -0.00001516L, 0.000000089L},
     {113.665524L, 0.8770979L, -0.00012067L, -0.00000238L},
     {93.056787L, 1.9637694L, 0.00083757L, 0.000004899L}},
    // Uranus
    {{314.055005L, 429.8640561L, 0.00030434L, 0.000000026L},
     {19.218446062L, -0.0000000372L, 0.00000000098L, 0.0L},
     {0.0462959L, -0.000027337L, 0.000000079L, 0.00000000025L},
     {0.773196L, 0.0007744L, 0.00003749L, -0.000000092L},
     {74.005947L, 0.5211258L, 0.00133982L, 0.000018516L},
     {173.005159L, 1.4863784L, 0.0002145L, 0.000000433L}},
    // Neptune
    {{304.348665L, 219.8833092L, 0.00030926L, 0.000000018L},
     {30.110386869L, -0.0000001663L, 0.00000000069L, 0.0L},
     {0.00898809L, 0.000006408L, -0.0000000008L, -0.00000000005L},
     {1.769952L, -0.0093082L, -0.00000708L, 0.000000028L},
     {131.784057L, 1.1022057L, 0.00026006L, -0.000000636L},
     {48.123691L, 1.4262677L, 0.00037918L, -0.000000003L}},
};

// Gauss's gravitational constant in degrees per day (0.01720209895 rad/day).
constexpr Extended kGaussDegPerDay = 0.9856076686L;

// Horner form of c0 + c1 T + c2 T^2 + c3 T^3. The Earth's L at T = 1 gives 100.466449 +
// 36000.7698231 + 0.00030368 + 0.000000021 ≈ 36101.2366 degrees, deliberately left unreduced.
Extended Cubic(const long double (&c)[4], Extended T)
{
    return c[0] + T * (c[1] + T * (c[2] + T * c[3]));
}

Extended MeanMotion(Extended a)
{
    return kGaussDegPerDay / (a * std::sqrt(a));
}

}  // namespace

TOrbitalElements MeanElements(std::int32_t index, Extended t)
{
    // Indices 9..11 (Sun, Moon, fixed star) and negative values have no elements and are refused
    // before anything is computed.
    if (index < piEarth || index > piPluto) throw EMiravelError("Index out of range.");
    TOrbitalElements el{};
    // This branch ignores t entirely. The returned Epoch, not t, is the instant these elements
    // describe; with a = 39.543, a^1.5 ≈ 248.66 and N ≈ 0.003964 deg/day.
    if (index == piPluto) {
        el.Epoch = 2447920.5L;
        el.L = 224.38521L;
        el.A = 39.543L;
        el.E = 0.249L;
        el.I = 17.14L;
        el.Node = 110.307L;
        el.Perihelion = 224.075L;
        el.N = MeanMotion(el.A);
        return el;
    }
    // This is the body's block of six rows of four coefficients, in the order L, a, e, i, node,
    // perihelion, matching the assignments below.
    const auto& c = kCoefficients[index];
    // Julian centuries from J2000. At t = 2451545 T is 0, so each element is exactly its c0.
    const Extended T = (t - J2000) / 36525.0L;
    // The polynomials are evaluated at t, so t itself is the epoch of the result.
    el.Epoch = t;
    el.L = Cubic(c[0], T);
    el.A = Cubic(c[1], T);
    el.E = Cubic(c[2], T);
    el.I = Cubic(c[3], T);
    el.Node = Cubic(c[4], T);
    el.Perihelion = Cubic(c[5], T);
    // N follows the evaluated A. Where a has a T coefficient (Jupiter to Neptune), N varies
    // slightly with t.
    el.N = MeanMotion(el.A);
    return el;
}

}  // namespace mv
