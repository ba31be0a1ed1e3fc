// Cost of the frame routines: the IAU 1980 nutation series for a new JD on
// every call, and a full mean-to-true reduction of one vector.
#include <benchmark/benchmark.h>

#include "frames/Frames.hpp"

namespace {

// A new JD on every call, so the cache never answers.
void BM_NutationAnglesNewJD(benchmark::State& state)
{
    mv::Extended jd = 2451545.0L;
    for (auto _ : state) {
        jd += 0.013L;
        mv::NutationAngles(jd);
        benchmark::DoNotOptimize(mv::Nutation().DPsi);
    }
}
BENCHMARK(BM_NutationAnglesNewJD);

// The same JD again: the cache check only.
void BM_NutationAnglesCached(benchmark::State& state)
{
    for (auto _ : state) {
        mv::NutationAngles(2451545.5L);
        benchmark::DoNotOptimize(mv::Nutation().DPsi);
    }
}
BENCHMARK(BM_NutationAnglesCached);

void BM_MeanObliquityNewJD(benchmark::State& state)
{
    mv::Extended jd = 2451545.0L;
    for (auto _ : state) {
        jd += 0.013L;
        benchmark::DoNotOptimize(mv::MeanObliquity(jd));
    }
}
BENCHMARK(BM_MeanObliquityNewJD);

void BM_Precess(benchmark::State& state)
{
    mv::Extended jd = 2451545.5L;
    for (auto _ : state) {
        jd += 0.013L;
        mv::TVector v = {0.3L, -0.8L, 0.52L};
        mv::Precess(v, -1, jd);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_Precess);

// J2000 vector to the true equator and equinox of a new date each call.
void BM_PrecessAndNutate(benchmark::State& state)
{
    mv::Extended jd = 2451545.5L;
    for (auto _ : state) {
        jd += 0.013L;
        mv::TVector v = {0.3L, -0.8L, 0.52L};
        mv::Precess(v, -1, jd);
        mv::Nutate(v, jd);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_PrecessAndNutate);

}  // namespace

BENCHMARK_MAIN();
