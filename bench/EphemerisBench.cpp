// Cost of whole calculation runs of the engine: 2049 rows one day apart
// (JD 2451544.5 +- 1024 days, UT), every body of the type's set (the nine
// planets with Pluto, the Sun and the Moon, or the heliocentric planets and
// the Earth; the fixed stars are computed too, the small bodies are not
// assigned), in types 0 (heliocentric ecliptic), 3 (geocentric apparent
// equatorial, nutation on), 6 (horizontal) and 3 with differences per day.
// One iteration is one Calculate; the aggregates of the five repetitions
// include their minimum (the figure least disturbed by other load).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/Ephemeris.hpp"
#include "time/DateTimeList.hpp"

namespace {

// type, differences mode
void BM_EphemerisRun(benchmark::State& state)
{
    auto e = std::make_unique<mv::TEphemeris>(404, "");
    e->DateTimeList().CreateList(1024, 1024, 1.0L, 2451544.5L);
    e->SetEphMode(static_cast<std::int32_t>(state.range(0)));
    e->SetDiffMode(static_cast<std::int32_t>(state.range(1)));
    e->SetNutation(1);
    e->SetRefObject(state.range(0) <= 1 ? 3 : 10);
    for (auto _ : state) {
        e->Calculate();
        benchmark::DoNotOptimize(e->Value(0, 0, 0));
    }
    state.counters["rows"] = 2049;
    state.counters["us_per_row"] = benchmark::Counter(2049.0 * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_EphemerisRun)
    ->ArgNames({"type", "diff"})
    ->Args({0, 0})
    ->Args({3, 0})
    ->Args({6, 0})
    ->Args({3, 2})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
