// Cost of the topocentric reduction per body and row: the place record of a
// row (delta T and sidereal time), the horizontal conversion, and the whole
// Topocentric reduction with refraction for the three outputs.
#include <benchmark/benchmark.h>

#include "common/Constants.hpp"
#include "engine/Topocentric.hpp"

namespace {

constexpr mv::Extended Deg = mv::kDegToRad;

void BM_ObserverPlace(benchmark::State& state)
{
    mv::Extended jd = 2451545.0L;
    for (auto _ : state) {
        jd += 0.013L;
        benchmark::DoNotOptimize(mv::ObserverPlace(52.5L * Deg, -13.511L * Deg, 50, 20, 1010, jd));
    }
}
BENCHMARK(BM_ObserverPlace);

void BM_EquToHor(benchmark::State& state)
{
    const mv::TObserverPlace p = mv::ObserverPlace(52.5L * Deg, -13.511L * Deg, 50, 20, 1010, 2451545.3L);
    mv::Extended alpha = 0.1L;
    for (auto _ : state) {
        alpha += 0.001L;
        mv::Extended az, alt;
        mv::EquToHor(p, alpha, 0.3L, az, alt);
        benchmark::DoNotOptimize(az);
        benchmark::DoNotOptimize(alt);
    }
}
BENCHMARK(BM_EquToHor);

// Topocentric with refraction for the Moon; argument: output 0 ecliptic,
// 1 equatorial, 2 horizontal.
void BM_TopocentricRefraction(benchmark::State& state)
{
    const int output = static_cast<int>(state.range(0));
    const mv::TObserverPlace p = mv::ObserverPlace(52.5L * Deg, -13.511L * Deg, 50, 20, 1010, 2451545.3L);
    mv::TVector moon = {1.3L, 0.21L, 0.00257L};
    for (auto _ : state) {
        moon[0] += 0.001L;
        benchmark::DoNotOptimize(mv::Topocentric(moon, 9, p, 0, true, output));
    }
}
BENCHMARK(BM_TopocentricRefraction)->Arg(0)->Arg(1)->Arg(2);

// The same without refraction, for comparison.
void BM_TopocentricAirless(benchmark::State& state)
{
    const int output = static_cast<int>(state.range(0));
    const mv::TObserverPlace p = mv::ObserverPlace(52.5L * Deg, -13.511L * Deg, 50, 20, 1010, 2451545.3L);
    mv::TVector moon = {1.3L, 0.21L, 0.00257L};
    for (auto _ : state) {
        moon[0] += 0.001L;
        benchmark::DoNotOptimize(mv::Topocentric(moon, 9, p, 0, false, output));
    }
}
BENCHMARK(BM_TopocentricAirless)->Arg(0)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
