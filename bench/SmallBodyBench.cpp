// Speed of the small-body file maker: one main-belt asteroid and a
// short-period comet over 1800-2200 from scratch (planet table from the DE404
// series, Ceres, Pallas and Vesta integrated, the object, the file), and how
// the cost grows with the span and with the number of objects.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "orbits/ElementCatalog.hpp"
#include "orbits/SmallBodyMaker.hpp"

using namespace mv;
namespace fs = std::filesystem;

namespace {

const TElementCatalog& Catalog()
{
    static const TElementCatalog catalog = [] {
        TElementCatalog c;
        std::string error;
        if (!c.Load(MV_SOURCE_DIR "/data/smallbodies", error)) throw std::runtime_error(error);
        return c;
    }();
    return catalog;
}

std::string OutDir()
{
    const fs::path dir = fs::temp_directory_path() / "mv_smallbody_bench";
    fs::create_directories(dir);
    return dir.string();
}

constexpr double k1800 = 2378496.5;
constexpr double k2200 = 2524593.5;

void MakeOne(benchmark::State& state, const char* object, double from, double to)
{
    const TOrbitalElements* el = Catalog().FindExact(object);
    TSmallBodyRequest rq;
    rq.FromJD = from;
    rq.ToJD = to;
    const std::string out = OutDir();
    long nodes = 0;
    for (auto _ : state) {
        TSmallBodyResult res;
        std::string error;
        if (!MakeSmallBodyFile(*el, rq, out, res, error, {})) state.SkipWithError(error.c_str());
        nodes = res.Nodes;
    }
    state.counters["nodes"] = static_cast<double>(nodes);
}

void BM_MainBeltAsteroid1800To2200(benchmark::State& state)
{
    MakeOne(state, "Vesta", k1800, k2200);
}
BENCHMARK(BM_MainBeltAsteroid1800To2200)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ShortPeriodComet1800To2200(benchmark::State& state)
{
    MakeOne(state, "67P", k1800, k2200);
}
BENCHMARK(BM_ShortPeriodComet1800To2200)->Unit(benchmark::kMillisecond)->Iterations(2);

// Growth with the span: Vesta over 50, 100, 200 and 400 years ending in 2200
// (the planet table and the asteroid perturbers always reach the 2022 epoch).
void BM_MainBeltAsteroidSpan(benchmark::State& state)
{
    MakeOne(state, "Vesta", k2200 - 365.25 * static_cast<double>(state.range(0)), k2200);
}
BENCHMARK(BM_MainBeltAsteroidSpan)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->ArgName("years")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Growth with the number of objects sharing one planet table: 1, 2, 4
// main-belt asteroids over 1900-2100.
void BM_MainBeltAsteroids(benchmark::State& state)
{
    const char* names[] = {"Juno", "Hebe", "Iris", "Hygiea"};
    std::vector<const TOrbitalElements*> objects;
    for (int i = 0; i < state.range(0); ++i) objects.push_back(Catalog().FindExact(names[i]));
    TSmallBodyRequest rq;
    rq.FromJD = 2415020.5;
    rq.ToJD = 2488069.5;
    const std::string out = OutDir();
    for (auto _ : state) {
        std::vector<TSmallBodyResult> res;
        std::string error;
        if (!MakeSmallBodyFiles(objects, rq, out, res, error, {})) state.SkipWithError(error.c_str());
    }
}
BENCHMARK(BM_MainBeltAsteroids)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->ArgName("objects")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
