// Cost of the DE404 lunar series: MoonPosition per call (each call at a new instant, so the
// per-instant cache never hits), the plain series, and the equation of time.
#include <benchmark/benchmark.h>

#include <array>

#include "frames/Frames.hpp"
#include "sources/LunarTheory.hpp"

namespace {

using mv::Extended;

// Instants one hour apart from J2000, as a table calculation walks them.
Extended NextInstant(Extended& t)
{
    return t += 1.0L / 24.0L;
}

void BM_MoonSeriesOfDate(benchmark::State& state)
{
    Extended t = 2451545.0L;
    for (auto _ : state) {
        auto s = mv::MoonSeriesOfDate(NextInstant(t));
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_MoonSeriesOfDate);

// frame, equinoxJ2000, nutation
void BM_MoonPosition(benchmark::State& state)
{
    const int frame = static_cast<int>(state.range(0));
    const bool j2000 = state.range(1) != 0;
    const bool nutation = state.range(2) != 0;
    Extended t = 2451545.0L;
    std::array<Extended, 3> s, r;
    for (auto _ : state) {
        mv::MoonPosition(true, j2000, frame, nutation, NextInstant(t), s, r);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_MoonPosition)
    ->ArgNames({"frame", "j2000", "nut"})
    ->Args({0, 0, 0})
    ->Args({1, 1, 0})
    ->Args({0, 1, 1})
    ->Args({1, 0, 1});

// Same instant again: the series is cached per exact t, only the frame work remains.
void BM_MoonPositionSameInstant(benchmark::State& state)
{
    std::array<Extended, 3> s, r;
    for (auto _ : state) {
        mv::MoonPosition(true, true, 1, false, 2451545.25L, s, r);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_MoonPositionSameInstant);

void BM_EquationOfTime(benchmark::State& state)
{
    Extended t = 2451545.0L;
    for (auto _ : state) benchmark::DoNotOptimize(mv::EquationOfTime(NextInstant(t)));
}
BENCHMARK(BM_EquationOfTime);

}  // namespace

BENCHMARK_MAIN();
