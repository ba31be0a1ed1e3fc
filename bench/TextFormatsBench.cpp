// Angle, date and time texts: the result grid writes one per cell, the
// dialogs and the script read them back.
#include <benchmark/benchmark.h>

#include "common/Constants.hpp"
#include "time/JulianDate.hpp"
#include "time/TextFormats.hpp"

using namespace mv;

static void BM_FormatDMS(benchmark::State& state)
{
    long double x = 0.123L;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatDMS(RadToDMS(x), 2));
        x += 0.377L;
        if (x > mv::kPi) x -= 2 * mv::kPi;
    }
}
BENCHMARK(BM_FormatDMS);

static void BM_FormatHMS(benchmark::State& state)
{
    long double x = 0.123L;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatHMS(RadToHMS(x), 3));
        x += 0.377L;
        if (x > mv::kPi) x -= 2 * mv::kPi;
    }
}
BENCHMARK(BM_FormatHMS);

static void BM_ParseDMS(benchmark::State& state)
{
    const std::string text = std::string("-123") + DegreeSign + " 45' 56''";
    for (auto _ : state) benchmark::DoNotOptimize(ParseDMS(text));
}
BENCHMARK(BM_ParseDMS);

static void BM_ParseLatitude(benchmark::State& state)
{
    const std::string text = std::string("47") + DegreeSign + " 30' 12'' N";
    for (auto _ : state) benchmark::DoNotOptimize(ParseLatitude(text));
}
BENCHMARK(BM_ParseLatitude);

static void BM_JDToStr(benchmark::State& state)
{
    long double jd = 2451545.123L;
    for (auto _ : state) {
        benchmark::DoNotOptimize(JDToStr(jd, 3600));
        jd += 0.37L;
        if (jd > MaxJD) jd = MinJD;
    }
}
BENCHMARK(BM_JDToStr);

static void BM_StrToJD(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(StrToJD("2008-03-05 7:08:09 pm", 3600));
}
BENCHMARK(BM_StrToJD);

static void BM_DHMSStr(benchmark::State& state)
{
    long double d = 0.123L;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DHMSStr(d));
        d += 0.731L;
        if (d > 1000) d = -1000;
    }
}
BENCHMARK(BM_DHMSStr);

BENCHMARK_MAIN();
