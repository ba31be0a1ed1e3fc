// Speed of the DE404 planetary series and the TDE404 source.
// Each iteration uses a new instant (the series cache only reuses an exact t),
// with the tabulated corrections off (no correction file is shipped).
#include <benchmark/benchmark.h>

#include "sources/DE404.hpp"

using namespace mv;

namespace {

// Instants 0.37 days apart, wrapping inside the range.
struct TClock {
    double t = 2451545.0;
    double Next()
    {
        t += 0.37;
        if (t > 2816000.0) t = 625700.0;
        return t;
    }
};

void BM_EvaluateSeries(benchmark::State& state)
{
    const auto series = static_cast<std::int32_t>(state.range(0));
    SetPlanetCorrectionMode(1);
    TClock clock;
    for (auto _ : state) {
        TSeriesPoint p = EvaluateSeries(series, clock.Next());
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_EvaluateSeries)->Arg(sMercury)->Arg(sSaturn)->Arg(sEMB)->ArgName("series");

void BM_ComputeBody(benchmark::State& state)
{
    const auto body = static_cast<std::int32_t>(state.range(0));
    SetPlanetCorrectionMode(1);
    TDE404 de;
    de.TimeIsET = 1;
    de.Frame = 0;
    de.EquinoxJ2000 = 0;
    de.ApplyNutation = 1;
    TClock clock;
    for (auto _ : state) {
        de.Compute(body, clock.Next());
        benchmark::DoNotOptimize(de.Position);
    }
}
// 5 Saturn (two series evaluations), 13 Earth (two EMB evaluations and two lunar series).
BENCHMARK(BM_ComputeBody)->Arg(5)->Arg(13)->ArgName("body");

}  // namespace

BENCHMARK_MAIN();
