// Cost of the record store with 5000 entries (100 nodes of 50 leaves:
// integers, strings of 30 bytes and floats, as a configuration with a saved
// document holds them): activation (load), Flush (save through a synced
// temporary file and a rename) on the disk and on tmpfs (no sync cost), and
// reading every key back through its path. Medians of 9 repetitions.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "store/FreeBase.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int Sections = 100;
constexpr int KeysPerSection = 50;

std::string Key(int i)
{
    return "Section " + std::to_string(i / KeysPerSection) + "\\Key " + std::to_string(i % KeysPerSection);
}

void Fill(mv::TFreeBase& fb)
{
    for (int i = 0; i < Sections * KeysPerSection; ++i) {
        switch (i % 3) {
            case 0:
                fb.WriteInteger(Key(i), i);
                break;
            case 1:
                fb.WriteString(Key(i), std::string(30, static_cast<char>('a' + i % 26)));
                break;
            default:
                fb.WriteFloat(Key(i), i * 0.1L);
                break;
        }
    }
}

// A store file of 5000 entries in dir (made once per directory).
fs::path StoreFile(const fs::path& dir)
{
    const fs::path file = dir / ("mv_freebase_bench_" + std::to_string(::getpid()) + ".fb");
    if (!fs::exists(file)) {
        mv::TFreeBase fb;
        fb.SetFileName(file);
        fb.SetOpenFlag(mv::TFBOpenFlag::CreateNotExists);
        fb.Open();
        Fill(fb);
        fb.Close();
        static std::vector<fs::path> made;
        made.push_back(file);
        if (made.size() == 1)
            std::atexit([] {
                for (const fs::path& f : made) fs::remove(f);
            });
    }
    return file;
}

fs::path DiskDir()
{
    return fs::temp_directory_path();
}
fs::path ShmDir()
{
    return fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
}

void BM_Load5000(benchmark::State& state)
{
    mv::TFreeBase fb;
    fb.SetFileName(StoreFile(DiskDir()));
    fb.SetOpenFlag(mv::TFBOpenFlag::ReadOnly);
    for (auto _ : state) {
        fb.Open();
        benchmark::DoNotOptimize(fb.Root());
        state.PauseTiming();
        fb.Close();
        state.ResumeTiming();
    }
    state.counters["bytes"] = fb.Open() ? fb.CurrentFileSize() : 0;
    fb.Close();
}
BENCHMARK(BM_Load5000)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

template <fs::path (*Dir)()>
void BM_Save5000(benchmark::State& state)
{
    mv::TFreeBase fb;
    fb.SetFileName(StoreFile(Dir()));
    fb.Open();
    for (auto _ : state) {
        if (!fb.Flush()) state.SkipWithError("Flush failed");
    }
    state.counters["bytes"] = fb.CurrentFileSize();
    fb.Close();
}
BENCHMARK(BM_Save5000<DiskDir>)
    ->Name("BM_Save5000_Disk")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Save5000<ShmDir>)
    ->Name("BM_Save5000_Tmpfs")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_ReadAll5000(benchmark::State& state)
{
    mv::TFreeBase fb;
    fb.SetFileName(StoreFile(DiskDir()));
    fb.SetOpenFlag(mv::TFBOpenFlag::ReadOnly);
    fb.Open();
    std::vector<std::string> keys;
    for (int i = 0; i < Sections * KeysPerSection; ++i) keys.push_back(Key(i));
    for (auto _ : state) {
        long long sum = 0;
        for (int i = 0; i < Sections * KeysPerSection; i += 3)
            sum += fb.ReadInteger(keys[static_cast<std::size_t>(i)], 0);
        for (int i = 1; i < Sections * KeysPerSection; i += 3)
            sum += static_cast<long long>(fb.ReadString(keys[static_cast<std::size_t>(i)], "").size());
        for (int i = 2; i < Sections * KeysPerSection; i += 3)
            sum += static_cast<long long>(fb.ReadFloat(keys[static_cast<std::size_t>(i)], 0));
        benchmark::DoNotOptimize(sum);
    }
    fb.Close();
}
BENCHMARK(BM_ReadAll5000)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
