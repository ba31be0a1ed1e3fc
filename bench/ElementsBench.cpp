// Cost of the orbital-element rows of a table calculation (each call at a new instant, one day
// after the last): the planets' mean elements, the Moon's mean and osculating elements (five
// evaluations of the lunar series) and the Moon's physical ephemeris (the lunar series twice and
// the EMB series once).
#include <benchmark/benchmark.h>

#include "engine/MeanElements.hpp"
#include "sources/LunarElements.hpp"

namespace {

using mv::Extended;

void BM_MeanElementsAllPlanets(benchmark::State& state)
{
    Extended t = 2451545.0L;
    for (auto _ : state) {
        t += 1.0L;
        for (std::int32_t b = mv::piEarth; b <= mv::piNeptune; ++b) benchmark::DoNotOptimize(mv::MeanElements(b, t));
    }
}
BENCHMARK(BM_MeanElementsAllPlanets);

void BM_MoonMeanElements(benchmark::State& state)
{
    Extended t = 2451545.0L;
    for (auto _ : state) {
        t += 1.0L;
        benchmark::DoNotOptimize(mv::MoonMeanElements(t));
    }
}
BENCHMARK(BM_MoonMeanElements);

void BM_MoonOsculatingElements(benchmark::State& state)
{
    Extended t = 2451545.0L;
    for (auto _ : state) {
        t += 1.0L;
        benchmark::DoNotOptimize(mv::MoonOsculatingElements(t));
    }
}
BENCHMARK(BM_MoonOsculatingElements);

void BM_MoonPhysicalEphemeris(benchmark::State& state)
{
    Extended t = 2451545.0L;
    for (auto _ : state) {
        t += 1.0L;
        benchmark::DoNotOptimize(mv::MoonPhysicalEphemeris(t));
    }
}
BENCHMARK(BM_MoonPhysicalEphemeris);

}  // namespace

BENCHMARK_MAIN();
