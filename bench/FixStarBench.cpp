// Cost of one fixed star's place per call (TFixStar::Compute): the apparent
// place for a new instant on every call (obliquity and the IAU 1980 nutation
// series evaluated afresh), the same instant again (as for the second and
// third star of a row, where the frame caches answer), and the mean place
// without nutation and aberration (heliocentric ephemeris types).
#include <benchmark/benchmark.h>

#include "sources/FixStar.hpp"

namespace {

void SetThetaPersei(mv::TFixStar& star)
{
    star.SetRA2000(0.716468254L);
    star.SetDEC2000(0.859181370L);
    star.SetPmRA(0.335407L);
    star.SetPmDEC(-0.0895L);
}

void BM_FixStarApparentNewJD(benchmark::State& state)
{
    mv::TFixStar star;
    SetThetaPersei(star);
    mv::Extended jd = 2462088.69L;
    for (auto _ : state) {
        jd += 0.013L;
        star.Compute(jd);
        benchmark::DoNotOptimize(star.RA());
    }
}
BENCHMARK(BM_FixStarApparentNewJD);

void BM_FixStarApparentSameJD(benchmark::State& state)
{
    mv::TFixStar star;
    SetThetaPersei(star);
    for (auto _ : state) {
        star.Compute(2462088.69L);
        benchmark::DoNotOptimize(star.RA());
    }
}
BENCHMARK(BM_FixStarApparentSameJD);

void BM_FixStarMeanPlaceNewJD(benchmark::State& state)
{
    mv::TFixStar star;
    SetThetaPersei(star);
    star.SetNutation(false);
    star.SetAberration(false);
    mv::Extended jd = 2462088.69L;
    for (auto _ : state) {
        jd += 0.013L;
        star.Compute(jd);
        benchmark::DoNotOptimize(star.RA());
    }
}
BENCHMARK(BM_FixStarMeanPlaceNewJD);

}  // namespace

BENCHMARK_MAIN();
