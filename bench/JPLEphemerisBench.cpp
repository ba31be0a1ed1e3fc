// Cost of the JPL ephemerides against the built-in series, and of opening
// them:
//  - BM_TableAllBodies: whole calculation runs of 2049 rows one hour apart
//    (JD 2451600.0 +- 42.7 days, ET), type 3 (geocentric apparent
//    equatorial, nutation on), every body of the type's set, with the
//    built-in series (404), the DE405 binary file (tests/sources/data/
//    de405_1999_2001_be.bin under a free name) and the DE405 SPK kernel
//    (tests/sources/data/de405_2000_mixed.bsp). Target: the JPL sources at
//    least as fast as the series.
//  - BM_OpenKernel: opening a kernel of 100 MB laid out like JPL's de440.bsp
//    (fourteen type-2 segments of the usual bodies, about 23,000 records of
//    degree 12 each, written once into a temporary directory): the file
//    record and the summaries only (TSPKFile), and the whole source
//    (TSPKSource: also the first records of the Moon and the Earth for its
//    EMRAT). Target: under 50 ms.
//  - BM_ScanDirectory: the directory scan of a data directory of 3000 small
//    files and one DE file.
// The aggregates of the five repetitions include their minimum (the figure
// least disturbed by other load).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/Ephemeris.hpp"
#include "sources/DEDirectory.hpp"
#include "sources/SPKFile.hpp"
#include "sources/SPKSource.hpp"
#include "time/DateTimeList.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path& WorkDir()
{
    static const fs::path dir = [] {
        const fs::path d = fs::temp_directory_path() / ("mv_jpl_bench_" + std::to_string(::getpid()));
        fs::remove_all(d);
        fs::create_directories(d / "de");
        fs::create_directories(d / "spk");
        const fs::path data = fs::path(MV_SOURCE_DIR) / "tests/sources/data";
        fs::copy_file(data / "de405_1999_2001_be.bin", d / "de" / "lnxp1999p2001.405");
        fs::copy_file(data / "de405_2000_mixed.bsp", d / "spk" / "de405_2000.bsp");
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(fs::temp_directory_path() / ("mv_jpl_bench_" + std::to_string(::getpid())), ec);
        });
        return d;
    }();
    return dir;
}

// 0: the series, 1: the DE file, 2: the SPK kernel.
void BM_TableAllBodies(benchmark::State& state)
{
    const auto which = state.range(0);
    auto e = std::make_unique<mv::TEphemeris>(404, "");
    if (which == 1) e->SetPlanetarySource(405, mv::TDEFormat::Binary, (WorkDir() / "de").string());
    if (which == 2) e->SetPlanetarySource(405, mv::TDEFormat::SPK, (WorkDir() / "spk").string());
    e->DateTimeList().CreateList(1024, 1024, 1.0L / 24.0L, 2451600.0L);
    e->DateTimeList().SetUseET(true);
    e->SetEphMode(3);
    e->SetNutation(1);
    e->SetRefObject(10);
    for (auto _ : state) {
        e->Calculate();
        benchmark::DoNotOptimize(e->Value(9, 0, 0));
    }
    state.SetLabel(which == 0 ? "DE404 series" : which == 1 ? "DE405 file" : "DE405 SPK kernel");
    state.counters["rows"] = 2049;
    state.counters["us_per_row"] = benchmark::Counter(2049.0 * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A little-endian DAF/SPK file of about 100 MB: fourteen type-2 segments
// (the barycentres 1..9 and the Sun relative to 0, the Moon and the Earth
// relative to 3, 199 and 299 relative to their barycentres), records of 13
// coefficients per component (the constant term a plausible position).
const std::string& LargeKernel()
{
    static const std::string path = [] {
        const fs::path file = WorkDir() / "large" / "de440.bsp";
        fs::create_directories(file.parent_path());
        const int targets[14] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 301, 399, 199, 299};
        const int centers[14] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 1, 2};
        constexpr std::int64_t kCoef = 13, kRSize = 2 + 3 * kCoef, kRecords = 22500;
        constexpr double kStart = -4.0e9, kLen = 691200.0;  // s past J2000, 8-day records
        std::ofstream out(file, std::ios::binary);
        auto put = [&](const void* p, std::size_t n) { out.write(static_cast<const char*>(p), static_cast<long>(n)); };
        std::vector<unsigned char> rec(1024, 0);
        // File record; summary record 3, names 4, data from record 5.
        std::memcpy(rec.data(), "DAF/SPK ", 8);
        const std::int32_t ints[5] = {2, 6, 3, 3, 0};
        std::memcpy(rec.data() + 8, ints, 8);
        std::memcpy(rec.data() + 16, "SYNTHETIC 100 MB KERNEL", 23);
        std::memcpy(rec.data() + 76, ints + 2, 8);
        const std::int64_t segWords = kRecords * kRSize + 4;
        const std::int32_t free = static_cast<std::int32_t>(513 + 14 * segWords);
        std::memcpy(rec.data() + 84, &free, 4);
        std::memcpy(rec.data() + 88, "LTL-IEEE", 8);
        put(rec.data(), 1024);
        std::vector<unsigned char> comments(1024, 0);
        put(comments.data(), 1024);
        std::vector<unsigned char> summary(1024, 0), names(1024, ' ');
        const double head[3] = {0.0, 0.0, 14.0};
        std::memcpy(summary.data(), head, 24);
        for (int i = 0; i < 14; ++i) {
            const double et[2] = {kStart, kStart + static_cast<double>(kRecords) * kLen};
            const std::int32_t ic[6] = {targets[i],
                                        centers[i],
                                        1,
                                        2,
                                        static_cast<std::int32_t>(513 + i * segWords),
                                        static_cast<std::int32_t>(513 + (i + 1) * segWords - 1)};
            std::memcpy(summary.data() + 24 + i * 40, et, 16);
            std::memcpy(summary.data() + 24 + i * 40 + 16, ic, 24);
            std::memcpy(names.data() + i * 40, "DE-0440LE-0440", 14);
        }
        put(summary.data(), 1024);
        put(names.data(), 1024);
        std::vector<double> r(static_cast<std::size_t>(kRSize), 0.0);
        for (int i = 0; i < 14; ++i) {
            const double distance = targets[i] == 301 ? 380000.0 : targets[i] == 399 ? -4700.0 : 1.0e8 * (i + 1);
            for (std::int64_t k = 0; k < kRecords; ++k) {
                r[0] = kStart + (static_cast<double>(k) + 0.5) * kLen;
                r[1] = kLen / 2;
                r[2] = distance;
                r[2 + kCoef] = distance / 2;
                put(r.data(), r.size() * 8);
            }
            const double dir[4] = {kStart, kLen, static_cast<double>(kRSize), static_cast<double>(kRecords)};
            put(dir, sizeof dir);
        }
        return file.string();
    }();
    return path;
}

void BM_OpenKernel(benchmark::State& state)
{
    const std::string& path = LargeKernel();
    const bool source = state.range(0) != 0;
    for (auto _ : state) {
        if (source) {
            mv::TSPKSource s({path});
            benchmark::DoNotOptimize(s.EMRAT);
        } else {
            mv::TSPKFile k(path);
            benchmark::DoNotOptimize(k.Segments().size());
        }
    }
    state.SetLabel(source ? "TSPKSource" : "TSPKFile");
    state.counters["MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
}

void BM_ScanDirectory(benchmark::State& state)
{
    const fs::path dir = WorkDir() / "many";
    if (!fs::exists(dir)) {
        fs::create_directories(dir);
        std::vector<char> junk(3000, 'x');
        for (int i = 0; i < 3000; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "f%04d.mvd", i);
            std::ofstream(dir / name, std::ios::binary).write(junk.data(), static_cast<long>(junk.size()));
        }
        fs::copy_file(WorkDir() / "de" / "lnxp1999p2001.405", dir / "de405.bin");
    }
    for (auto _ : state) {
        const mv::TDEDirectory found = mv::ScanDEDirectory(dir.string());
        benchmark::DoNotOptimize(found.Versions.size());
    }
    state.counters["files"] = 3001;
}

}  // namespace

BENCHMARK(BM_TableAllBodies)
    ->ArgNames({"source"})
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
BENCHMARK(BM_OpenKernel)
    ->ArgNames({"source"})
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
BENCHMARK(BM_ScanDirectory)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
BENCHMARK_MAIN();
