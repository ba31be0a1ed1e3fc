// Cost of the geocentric apparent place with the DE404 series (each call at a
// new instant, one hour after the last, as a table calculation walks them):
// the Earth's state plus ApparentPlace for a planet, the Sun and the Moon,
// true equinox of date, equatorial; and the constellation lookup.
#include <benchmark/benchmark.h>

#include "engine/ApparentPlace.hpp"
#include "frames/Constellations.hpp"
#include "sources/DE404.hpp"

namespace {

using mv::Extended;
using mv::TVector;

// body, equatorial (1) or ecliptic (0)
void BM_ApparentPlace(benchmark::State& state)
{
    const auto body = static_cast<std::int32_t>(state.range(0));
    const bool equatorial = state.range(1) != 0;
    mv::TDE404 de;
    const mv::TBodyStateFunc states = [&de](std::int32_t id, bool j2000, TVector& pos, TVector& vel, Extended jde) {
        mv::SourceBodyState(de, id, j2000, pos, vel, jde);
    };
    Extended t = 2451545.0L;
    for (auto _ : state) {
        t += 1.0L / 24.0L;
        TVector e, ev;
        mv::SourceBodyState(de, 13, false, e, ev, t);
        const mv::TApparentPlace p = mv::ApparentPlace(states, body, false, true, equatorial, mv::mmAA1992, e, ev, t);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_ApparentPlace)
    ->ArgNames({"body", "equ"})
    ->Args({4, 1})   // Jupiter
    ->Args({5, 1})   // Saturn (ring tilt in the magnitude)
    ->Args({10, 1})  // Sun
    ->Args({9, 1})   // Moon
    ->Args({4, 0});  // Jupiter, ecliptic output

// The Earth's state alone (every row needs it once for all bodies).
void BM_EarthState(benchmark::State& state)
{
    mv::TDE404 de;
    Extended t = 2451545.0L;
    for (auto _ : state) {
        t += 1.0L / 24.0L;
        TVector e, ev;
        mv::SourceBodyState(de, 13, false, e, ev, t);
        benchmark::DoNotOptimize(e);
    }
}
BENCHMARK(BM_EarthState);

void BM_Constellation(benchmark::State& state)
{
    Extended ra = 0.0L;
    for (auto _ : state) {
        ra += 0.37L;
        if (ra > 6.28L) ra -= 6.28L;
        benchmark::DoNotOptimize(mv::Constellation(ra, -0.4L, 2460000.5L));
    }
}
BENCHMARK(BM_Constellation);

}  // namespace

BENCHMARK_MAIN();
