// Speed of the small-body container: Compute for consecutive hourly rows
// (as the engine calls it), StateAt alone, and Magnitude. The data file is a
// Ceres-like Keplerian orbit with one-day nodes, written to a temporary file.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/Constants.hpp"
#include "sources/KeplerOrbit.hpp"
#include "sources/SBECS.hpp"
#include "sources/SBECWriter.hpp"

using namespace mv;

namespace {

constexpr Extended kDeg = kDegToRad;

// Writes the data file once per process; 20 records of 1024 one-day nodes
// (2000 .. 2056).
const std::string& DataFile()
{
    static const std::string path = [] {
        const TKeplerElements el{2451544.5L,    2.7675L,       0.0785L,     10.59L * kDeg,
                                 80.31L * kDeg, 73.60L * kDeg, 10.0L * kDeg};
        TSBECWriterOptions o;
        o.Header.ObjectName = "Ceres";
        o.Header.PositionScale = 1.0e8;
        o.Header.VelocityScale = 1.0e10;
        o.Header.DataLines[0] = "H = 3.34";
        o.Header.DataLines[1] = "G = 0.12";
        o.FirstJD = 2451544.5;
        o.StepSeconds = 86400;
        o.NodesPerRecord = 1024;
        o.RecordCount = 20;
        const std::string p =
            (std::filesystem::temp_directory_path() / ("mv_sbec_bench_" + std::to_string(::getpid()) + ".mvd"))
                .string();
        WriteSBECFile(p,
                      BuildSBECFile(o, [&](double jd, TVector& pos, TVector& vel) { KeplerState(el, jd, pos, vel); }));
        return p;
    }();
    return path;
}

// range(0): Frame, range(1): Equinox (1 J2000, 0 of date; of date adds the precession).
void BM_ComputeHourlyRows(benchmark::State& state)
{
    TSBEC sb;
    sb.Load(DataFile());
    sb.Frame = static_cast<std::uint8_t>(state.range(0));
    sb.Equinox = static_cast<std::uint8_t>(state.range(1));
    sb.UseET = 0;
    Extended t = 2451545.0L;
    for (auto _ : state) {
        t += 1.0L / 24.0L;
        if (t > 2470000.0L) t = 2451545.0L;
        if (sb.Covers(t)) sb.Compute(t);
        benchmark::DoNotOptimize(sb.Position);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ComputeHourlyRows)->Args({0, 1})->Args({1, 1})->Args({0, 0})->ArgNames({"frame", "J2000"});

void BM_StateAtJ2000(benchmark::State& state)
{
    TSBEC sb;
    sb.Load(DataFile());
    Extended t = 2451545.0L;
    TVector p, v;
    for (auto _ : state) {
        t += 1.0L / 24.0L;
        if (t > 2470000.0L) t = 2451545.0L;
        sb.StateAt(true, t, p, v);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_StateAtJ2000);

void BM_Magnitude(benchmark::State& state)
{
    TSBEC sb;
    sb.Load(DataFile());
    sb.UseET = 1;
    sb.Compute(2455000.5L);
    Extended delta = 1.5L;
    for (auto _ : state) {
        delta += 1e-6L;
        benchmark::DoNotOptimize(sb.Magnitude(delta));
    }
}
BENCHMARK(BM_Magnitude);

}  // namespace

BENCHMARK_MAIN();
