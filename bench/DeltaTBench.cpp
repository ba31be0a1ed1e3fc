// Delta T: the three sources and loading a user table.
#include <benchmark/benchmark.h>

#include <string>

#include "time/DeltaT.hpp"
#include "time/JulianDate.hpp"

using namespace mv;

namespace {

const std::string& ShippedTable()
{
    static const std::string file = std::string(MV_SOURCE_DIR) + "/data/DeltaT/deltat_skyfield_s15_2020.txt";
    return file;
}

}  // namespace

static void BM_DeltaTInternalTable(benchmark::State& state)
{
    ResetDeltaT();
    long double jd = JDFromDecimalYear(1700.0L);
    for (auto _ : state) {
        benchmark::DoNotOptimize(deltaT(jd));
        jd += 37.3L;
        if (jd > 2458849.5L) jd = 2312752.5L;
    }
}
BENCHMARK(BM_DeltaTInternalTable);

static void BM_DeltaTFormulas(benchmark::State& state)
{
    ResetDeltaT();
    SetUseInternalDeltaTTable(false);
    long double jd = MinJD;
    for (auto _ : state) {
        benchmark::DoNotOptimize(deltaT(jd));
        jd += 811.3L;
        if (jd > MaxJD) jd = MinJD;
    }
    ResetDeltaT();
}
BENCHMARK(BM_DeltaTFormulas);

// 2740 yearly entries, -720 .. 2019.
static void BM_DeltaTUserTable(benchmark::State& state)
{
    ResetDeltaT();
    LoadDeltaTTable(ShippedTable());
    SetUseInternalDeltaTTable(false);
    long double jd = JDFromDecimalYear(-700.0L);
    const long double end = JDFromDecimalYear(2019.0L);
    for (auto _ : state) {
        benchmark::DoNotOptimize(deltaT(jd));
        jd += 97.1L;
        if (jd > end) jd = JDFromDecimalYear(-700.0L);
    }
    ResetDeltaT();
}
BENCHMARK(BM_DeltaTUserTable);

static void BM_LoadDeltaTTable(benchmark::State& state)
{
    for (auto _ : state) {
        LoadDeltaTTable(ShippedTable());
        benchmark::DoNotOptimize(DeltaTTable().Count);
    }
    ResetDeltaT();
}
BENCHMARK(BM_LoadDeltaTTable)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
