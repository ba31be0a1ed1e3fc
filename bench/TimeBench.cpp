// Julian date conversions and the date/time list.
#include <benchmark/benchmark.h>

#include "time/DateTimeList.hpp"
#include "time/JulianDate.hpp"

using namespace mv;

static void BM_JDToDateTime(benchmark::State& state)
{
    long double jd = 2451545.123L;
    for (auto _ : state) {
        benchmark::DoNotOptimize(JDToDateTime(jd, 3600));
        jd += 0.37L;
        if (jd > MaxJD) jd = MinJD;
    }
}
BENCHMARK(BM_JDToDateTime);

static void BM_JulianDay(benchmark::State& state)
{
    TDateTimeRec r;
    r.Year = 1987;
    r.Month = 4;
    r.Day = 10;
    r.Hour = 19;
    r.Minute = 21;
    for (auto _ : state) {
        benchmark::DoNotOptimize(JulianDay(r));
        r.Day = r.Day % 28 + 1;
    }
}
BENCHMARK(BM_JulianDay);

static void BM_DecimalYearFromJD(benchmark::State& state)
{
    long double jd = 2451545.123L;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DecimalYearFromJD(jd));
        jd += 0.37L;
    }
}
BENCHMARK(BM_DecimalYearFromJD);

// A full list of 2049 instants built around JD0 (the script's CreateList).
static void BM_CreateListFull(benchmark::State& state)
{
    TDateTimeList l;
    for (auto _ : state) {
        l.CreateList(1024, 1024, 0.5L, 2451545.0L);
        benchmark::DoNotOptimize(l.Count());
    }
}
BENCHMARK(BM_CreateListFull);

// Appending 2049 items in descending order with Sort on: the quadratic worst case.
static void BM_AddDescendingSorted(benchmark::State& state)
{
    TDateTimeList l;
    for (auto _ : state) {
        l.Clear();
        for (int i = 0; i < TDateTimeList::MaxItems; ++i) l.Add(2460000.0L - i);
        benchmark::DoNotOptimize(l.Count());
    }
}
BENCHMARK(BM_AddDescendingSorted)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
