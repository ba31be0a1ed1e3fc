// Side by side: a whole-solar-system table through this engine and through a
// widely used general C library (libswe, the Swiss Ephemeris, in its Moshier
// mode: the same DE404 series), for the same request.
//
// The request: 2049 instants JD 2450521.0 + i (UT), the Sun, the Moon and
// Mercury to Pluto, geocentric apparent places (ephemeris type 3: right
// ascension, declination, distance; true equator and equinox of date). libswe
// is set to the same models (Laskar 1986 precession, IAU 1980 nutation, no
// frame bias, no light deflection) and called once per body and instant, as
// a program would print such a table from it.
//
// BM_EngineTable is one TEphemeris::Calculate of the whole table (every value
// the engine stores for these bodies, the fixed-star slots included);
// BM_EngineCells adds reading the three stored numbers of every body and row;
// BM_LibraryLoop is the libswe loop. Each runs with repetitions, interleaved
// in random order; the medians and their ratios are printed at the end
// ("ratio engine / library"), wall time and CPU time, measured in the same run
// so that the load of the machine hits both alike (on a loaded machine the
// CPU-time ratio is the steadier).
//
// Before the timings the program prints the largest difference between the two
// tables (right ascension and declination in arcseconds, distance in AU): the
// two compute the same quantities, up to the corrections of the engine's own
// series and its light-time and aberration model.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Ephemeris.hpp"
#include "time/DateTimeList.hpp"

extern "C" {
#include <swephexp.h>
}

namespace {

constexpr int kRows = 2049;
constexpr double kFirstJD = 2450521.0;

struct TPeerBody {
    std::int32_t Engine;
    int32 Library;
    const char* Name;
};
constexpr TPeerBody kBodies[] = {{10, SE_SUN, "Sun"},      {9, SE_MOON, "Moon"},     {0, SE_MERCURY, "Mercury"},
                                 {1, SE_VENUS, "Venus"},   {3, SE_MARS, "Mars"},     {4, SE_JUPITER, "Jupiter"},
                                 {5, SE_SATURN, "Saturn"}, {6, SE_URANUS, "Uranus"}, {7, SE_NEPTUNE, "Neptune"},
                                 {8, SE_PLUTO, "Pluto"}};

constexpr int32 kLibraryFlags = SEFLG_MOSEPH | SEFLG_EQUATORIAL | SEFLG_ICRS | SEFLG_NOGDEFL;

// Delta T, precession long and short term, nutation, frame bias, then the
// JPL Horizons modes and sidereal time left at their defaults.
void SetLibraryModels()
{
    static char models[] = "0,2,2,1,1,0,0,0";
    swe_set_astro_models(models, SEFLG_MOSEPH);
}

std::unique_ptr<mv::TEphemeris> MakeEngine()
{
    auto e = std::make_unique<mv::TEphemeris>(404, "");
    // Index 0 in the middle: 1024 days before and after.
    e->DateTimeList().CreateList(1024, 1024, 1.0L, static_cast<mv::Extended>(kFirstJD) + 1024.0L);
    e->DateTimeList().SetUseET(false);
    e->SetEphMode(3);
    e->SetNutation(1);
    for (const TPeerBody& b : kBodies)
        for (std::int32_t c = 0; c <= 2; ++c) e->SetSelected(b.Engine, c, true);
    return e;
}

void BM_EngineTable(benchmark::State& state)
{
    auto e = MakeEngine();
    for (auto _ : state) {
        e->Calculate();
        benchmark::DoNotOptimize(e->Value(0, 0, 0));
    }
    state.counters["us_per_row"] = benchmark::Counter(kRows * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_EngineCells(benchmark::State& state)
{
    auto e = MakeEngine();
    for (auto _ : state) {
        e->Calculate();
        double sum = 0.0;
        for (std::int32_t k = -1024; k <= 1024; ++k)
            for (const TPeerBody& b : kBodies)
                for (std::int32_t c = 0; c <= 2; ++c) sum += static_cast<double>(e->Value(b.Engine, c, k));
        benchmark::DoNotOptimize(sum);
    }
    state.counters["us_per_row"] = benchmark::Counter(kRows * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LibraryLoop(benchmark::State& state)
{
    SetLibraryModels();
    char serr[AS_MAXCH];
    for (auto _ : state) {
        double sum = 0.0;
        for (int i = 0; i < kRows; ++i) {
            for (const TPeerBody& b : kBodies) {
                double xx[6];
                if (swe_calc_ut(kFirstJD + i, b.Library, kLibraryFlags, xx, serr) < 0) {
                    state.SkipWithError(serr);
                    return;
                }
                sum += xx[0] + xx[1] + xx[2];
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["us_per_row"] = benchmark::Counter(kRows * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_EngineTable)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_EngineCells)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_LibraryLoop)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The largest differences between the two tables.
void PrintAgreement()
{
    auto e = MakeEngine();
    e->Calculate();
    SetLibraryModels();
    char serr[AS_MAXCH];
    std::printf("Engine vs libswe (Moshier mode), %d rows:\n", kRows);
    for (const TPeerBody& b : kBodies) {
        double dRA = 0.0, dDec = 0.0, dDist = 0.0;
        for (int i = 0; i < kRows; ++i) {
            double xx[6];
            if (swe_calc_ut(kFirstJD + i, b.Library, kLibraryFlags, xx, serr) < 0) {
                std::printf("  libswe: %s\n", serr);
                return;
            }
            const std::int32_t k = i - 1024;
            double ra = static_cast<double>(e->Value(b.Engine, 0, k)) - xx[0];
            ra -= 360.0 * std::round(ra / 360.0);
            const double dec = static_cast<double>(e->Value(b.Engine, 1, k)) - xx[1];
            dRA = std::max(dRA, std::fabs(ra * 3600.0 * std::cos(xx[1] * M_PI / 180.0)));
            dDec = std::max(dDec, std::fabs(dec * 3600.0));
            dDist = std::max(dDist, std::fabs(static_cast<double>(e->Value(b.Engine, 2, k)) - xx[2]));
        }
        std::printf("  %-8s largest difference: RA cos(dec) %.3f\", dec %.3f\", distance %.2e AU\n", b.Name, dRA, dDec,
                    dDist);
    }
}

// Console output plus the medians, kept for the ratios.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.aggregate_name == "median") {
                Medians[r.run_name.function_name] = r.GetAdjustedRealTime();
                CpuMedians[r.run_name.function_name] = r.GetAdjustedCPUTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> Medians;     // wall time
    std::map<std::string, double> CpuMedians;  // CPU time of the process (less disturbed by other load)
};

}  // namespace

int main(int argc, char** argv)
{
    // The repetitions of the three benchmarks interleaved in random order
    // (unless the command line says otherwise): a change of the machine's load
    // then hits all three alike instead of one of them.
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    bool given = false;
    for (int i = 1; i < argc; ++i) given = given || std::string(argv[i]).rfind("--benchmark_enable_random", 0) == 0;
    if (!given) args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    PrintAgreement();
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto* m : {&reporter.Medians, &reporter.CpuMedians}) {
        const char* what = m == &reporter.Medians ? "wall" : "CPU";
        const auto lib = m->find("BM_LibraryLoop");
        if (lib == m->end() || !(lib->second > 0.0)) continue;
        std::printf("\nMedians, %s time (ms): library loop %.1f", what, lib->second);
        for (const char* name : {"BM_EngineTable", "BM_EngineCells"})
            if (auto it = m->find(name); it != m->end()) std::printf(", %s %.1f", name, it->second);
        std::printf("\n");
        for (const char* name : {"BM_EngineTable", "BM_EngineCells"})
            if (auto it = m->find(name); it != m->end())
                std::printf("ratio engine / library, %s time (%s): %.2f\n", what, name, it->second / lib->second);
    }
    swe_close();
    benchmark::Shutdown();
    return 0;
}
