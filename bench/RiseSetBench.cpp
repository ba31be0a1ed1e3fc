// Cost of the rise, culmination and set search: a list of moonrises over
// 1025 consecutive days (one Calculate per day from 0h UT at Berlin, as the
// event calculator lists them), and one Calculate of the Sun and of a planet.
#include <benchmark/benchmark.h>

#include "common/Constants.hpp"
#include "engine/Observer.hpp"
#include "events/RiseSet.hpp"

namespace {

constexpr mv::Extended Deg = mv::kDegToRad;

void SetBerlin(mv::TRCSCalculator& calc)
{
    mv::TObserverData berlin;
    berlin.SetGeoLatitude(52.52L * Deg);
    berlin.SetGeoLongitude(-13.40L * Deg);
    calc.SetObserver(berlin);
}

void BM_MoonriseList1025Days(benchmark::State& state)
{
    mv::TRCSCalculator calc;
    SetBerlin(calc);
    calc.SetBody(9);
    for (auto _ : state) {
        int rises = 0;
        for (int day = 0; day < 1025; ++day) {
            calc.SetStartJD(2460676.5L + day);  // from 2025 January 1
            calc.Calculate();
            rises += calc.RiseCount();
        }
        benchmark::DoNotOptimize(rises);
    }
}
BENCHMARK(BM_MoonriseList1025Days)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One day; argument: engine body id.
void BM_CalculateOneDay(benchmark::State& state)
{
    mv::TRCSCalculator calc;
    SetBerlin(calc);
    calc.SetBody(static_cast<std::int32_t>(state.range(0)));
    mv::Extended start = 2460676.5L;
    for (auto _ : state) {
        calc.SetStartJD(start);
        calc.Calculate();
        benchmark::DoNotOptimize(calc.RiseCount());
        start += 1.0L;
    }
}
BENCHMARK(BM_CalculateOneDay)->Arg(10)->Arg(9)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
