// Cost of one evaluation of the Meeus event formulas (lunar phase, apsis and
// node, planetary phenomenon) and of a 1025-row full-moon list as the event
// calculator builds it (one LunarPhase per row, the decimal year advancing by
// a mean lunation).
#include <benchmark/benchmark.h>

#include "events/LunarEvents.hpp"
#include "events/PlanetPhenomena.hpp"

namespace {

void BM_LunarPhase(benchmark::State& state)
{
    mv::Extended y = 2024.0L;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mv::LunarPhase(static_cast<std::int32_t>(state.range(0)), y));
        y += 1e-9L;
    }
}
BENCHMARK(BM_LunarPhase)->Arg(0)->Arg(1);

void BM_LunarPerigee(benchmark::State& state)
{
    mv::Extended y = 2024.0L;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mv::LunarPerigee(y));
        y += 1e-9L;
    }
}
BENCHMARK(BM_LunarPerigee);

void BM_LunarNode(benchmark::State& state)
{
    mv::Extended y = 2024.0L;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mv::LunarNode(0, y));
        y += 1e-9L;
    }
}
BENCHMARK(BM_LunarNode);

// Argument: event body code (1 Mercury, 5 Saturn: the longest series).
void BM_PlanetPhenomenon(benchmark::State& state)
{
    const auto body = static_cast<std::int32_t>(state.range(0));
    mv::Extended y = 2024.0L;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mv::PlanetPhenomenon(body, body <= 2 ? 3 : 1, mv::prNearest, y));
        y += 1e-9L;
    }
}
BENCHMARK(BM_PlanetPhenomenon)->Arg(1)->Arg(5);

void BM_FullMoonList1025(benchmark::State& state)
{
    for (auto _ : state) {
        mv::Extended y = 2024.0L - 512 * 0.08085034907597535934L, sum = 0;
        for (int row = 0; row < 1025; ++row) {
            sum += mv::LunarPhase(2, y);
            y += 0.08085034907597535934L;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_FullMoonList1025)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
