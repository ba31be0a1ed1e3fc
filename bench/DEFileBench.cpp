// Cost of the JPL DE file source: TDExxx::Compute of a planet with a warm block
// cache, and whole calculation runs of 2049 rows one hour apart (type 3,
// geocentric apparent equatorial, nutation on; JD 2451544.5 +- 42.7 days UT)
// over the DE405 test fixture (tests/sources/data/de405_1999_2001_be.bin, put
// under the twelve file names of the version in a temporary directory), with
// the series source over the same list for comparison. Reports the block
// cache's requests, hits and hit rate.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Ephemeris.hpp"
#include "sources/DEFile.hpp"
#include "sources/DEFileSource.hpp"
#include "time/DateTimeList.hpp"

namespace {

namespace fs = std::filesystem;

// A directory holding every expected DE405 file name as a link to the fixture.
const std::string& FixtureDir()
{
    static const std::string dir = [] {
        const fs::path d = fs::temp_directory_path() / ("mv_defile_bench_" + std::to_string(::getpid()));
        fs::create_directories(d);
        const fs::path fixture = fs::path(MV_SOURCE_DIR) / "tests/sources/data/de405_1999_2001_be.bin";
        for (const std::string& name : mv::DEExpectedFiles(405)) {
            std::error_code ec;
            fs::remove(d / name, ec);
            fs::create_symlink(fixture, d / name);
        }
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(fs::temp_directory_path() / ("mv_defile_bench_" + std::to_string(::getpid())), ec);
        });
        return d.string() + "/";
    }();
    return dir;
}

struct TCacheTotals {
    std::int64_t requests = 0, hits = 0;
};

TCacheTotals CacheTotals(mv::TDExxx& src)
{
    TCacheTotals c;
    for (std::size_t i = 0; i < src.Files().Count(); ++i) {
        c.requests += src.Files().File(i).BlockRequests();
        c.hits += src.Files().File(i).BlockHits();
    }
    return c;
}

void Report(benchmark::State& state, const TCacheTotals& c)
{
    state.counters["block_requests"] = static_cast<double>(c.requests);
    state.counters["block_hits"] = static_cast<double>(c.hits);
    state.counters["hit_rate_pct"] =
        c.requests > 0 ? 100.0 * static_cast<double>(c.hits) / static_cast<double>(c.requests) : 0.0;
}

// Mars, J2000 equator, AU, with velocity; times walk through one record.
void BM_DExxxComputeWarm(benchmark::State& state)
{
    mv::TDExxx src(FixtureDir(), "unx*.405");
    src.TimeIsET = 1;
    src.EvaluateDeltaT = 0;
    src.Frame = static_cast<std::uint8_t>(state.range(0));
    src.EquinoxJ2000 = static_cast<std::uint8_t>(state.range(1));
    src.ApplyNutation = static_cast<std::uint8_t>(state.range(1) == 0);
    double t = 2451545.0;
    src.Compute(3, t);  // the record is in the cache from here on
    for (auto _ : state) {
        t += 1e-3;
        if (t > 2451560.0) t = 2451545.0;
        src.Compute(3, t);
        benchmark::DoNotOptimize(src.Position[0]);
    }
    Report(state, CacheTotals(src));
}

// 2049 hourly rows, type 3; deNumber 405 (file) or 404 (series).
void BM_EphemerisRunHourly(benchmark::State& state)
{
    const auto de = static_cast<std::int32_t>(state.range(0));
    auto e = std::make_unique<mv::TEphemeris>(de, de == 404 ? std::string() : FixtureDir());
    e->DateTimeList().CreateList(1024, 1024, 1.0L / 24.0L, 2451544.5L);
    e->SetEphMode(3);
    e->SetNutation(1);
    e->SetRefObject(10);
    for (auto _ : state) {
        e->Calculate();
        benchmark::DoNotOptimize(e->Value(0, 0, 0));
    }
    state.counters["rows"] = 2049;
    state.counters["us_per_row"] = benchmark::Counter(2049.0 * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (auto* src = dynamic_cast<mv::TDExxx*>(&e->Source())) Report(state, CacheTotals(*src));
}

}  // namespace

BENCHMARK(BM_DExxxComputeWarm)
    ->ArgNames({"frame", "j2000"})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kNanosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_EphemerisRunHourly)
    ->ArgNames({"de"})
    ->Arg(405)
    ->Arg(404)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
