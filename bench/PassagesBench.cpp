// Cost of the solar and planetary event routines as the event lists call them:
// one equinox or solstice (bisection over the apparent solar longitude, about
// 25 evaluations of the EMB and lunar series), one start of a Besselian year,
// the mean-orbit perihelion and node formulas of the inner planets and a
// passage-table lookup of an outer planet. Each call at a new year or instant.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "events/PlanetPassages.hpp"
#include "events/SolarEvents.hpp"

namespace {

using mv::Extended;

void BM_EquinoxSolstice(benchmark::State& state)
{
    const auto kind = static_cast<std::int32_t>(state.range(0));
    std::int32_t year = 1500;
    for (auto _ : state) {
        year = year >= 2500 ? 1500 : year + 1;
        benchmark::DoNotOptimize(mv::EquinoxSolstice(year, kind));
    }
}
BENCHMARK(BM_EquinoxSolstice)->ArgName("kind")->Arg(0)->Arg(3);

void BM_BeginOfBesselianYear(benchmark::State& state)
{
    std::int32_t year = 1500;
    for (auto _ : state) {
        year = year >= 2500 ? 1500 : year + 1;
        benchmark::DoNotOptimize(mv::BeginOfBesselianYear(year));
    }
}
BENCHMARK(BM_BeginOfBesselianYear);

// body code (1 Mercury, 3 Mars): Perihelion, then Node (which adds the mean elements).
void BM_PerihelionFormula(benchmark::State& state)
{
    const auto body = static_cast<std::int32_t>(state.range(0));
    Extended x = 2300000.0L;
    for (auto _ : state) {
        x = mv::Perihelion(body, x);
        if (x > 2700000.0L) x = 2300000.0L;
        benchmark::DoNotOptimize(x);
    }
}
BENCHMARK(BM_PerihelionFormula)->ArgName("body")->Arg(1)->Arg(3);

void BM_NodeFormula(benchmark::State& state)
{
    Extended x = 2300000.0L;
    for (auto _ : state) {
        x += 343.0L;
        if (x > 2700000.0L) x = 2300000.0L;
        benchmark::DoNotOptimize(mv::Node(3, 0, x));
    }
}
BENCHMARK(BM_NodeFormula);

void BM_TableLookup(benchmark::State& state)
{
    Extended x = 625673.5L;
    for (auto _ : state) {
        x += 997.0L;
        if (x > 2816787.5L) x = 625673.5L;
        benchmark::DoNotOptimize(mv::Node(7, 1, x));
    }
}
BENCHMARK(BM_TableLookup);

}  // namespace

BENCHMARK_MAIN();
