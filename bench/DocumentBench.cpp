// Cost of a typical ephemeris document (the shipped "moon-berlin-week.mv"
// kind: 169 instants, a script, the full selection table, three stars, the
// memo): writing the whole document into an active store (SaveDocument),
// saving it to a file (SaveDocumentAs: activation, write, synced temporary
// file and rename) on the disk and on tmpfs, and loading it (activation of
// the file read-only and LoadDocument without the calculation that follows).
// Medians of 9 repetitions.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Ephemeris.hpp"
#include "sources/FixStar.hpp"
#include "store/Document.hpp"
#include "time/DateTimeList.hpp"
#include "timecontrol/TimeControl.hpp"

namespace {

namespace fs = std::filesystem;
using namespace mv;

struct TDoc {
    TEphemeris Eph{404, ""};
    TTimeControl Control{Eph.Observer()};
    std::unique_ptr<TDocumentHost> Host;
    explicit TDoc(const fs::path& dir)
    {
        Host = std::make_unique<TDocumentHost>(Eph, Control, TDocumentHost::TDirs{dir, dir, dir, dir});
        Host->Recalculate = [] { return true; };
        Eph.SetEphMode(5);
        for (int c : {0, 1, 2, 7, 8}) Eph.SetSelected(bMoon, c, true);
        Eph.DateTimeList().CreateList(168, 0, 1.0L / 24.0L, 2461387.5L);
        for (int b = bFixStar1; b <= bFixStar3; ++b) Eph.FixedStar(b)->SetName("Star " + std::to_string(b));
        Control.SetText(
            "begin\n  TimeScale := UT;\n  TimeShift := StdTimeZone;\n  JD0 := Today;\n"
            "  StepsA := 168;\n  StepsB := 0;\n  StepSize := '0d 01:00:00';\n  CreateList;\nend;");
        Host->Memo.Text = "The Moon's topocentric place at Berlin for a week, hourly.";
    }
};

fs::path DiskDir()
{
    return fs::temp_directory_path();
}
fs::path ShmDir()
{
    return fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
}

fs::path BenchFile(const fs::path& dir)
{
    return dir / ("mv_document_bench_" + std::to_string(::getpid()) + ".mv");
}

void BM_SaveDocumentInMemory(benchmark::State& state)
{
    TDoc doc(ShmDir());
    TFreeBase store;
    store.SetFileName(BenchFile(ShmDir()));
    store.SetOpenFlag(TFBOpenFlag::CreateNotExists);
    store.Open();
    for (auto _ : state) doc.Host->SaveDocument(store);
    store.SetOpenFlag(TFBOpenFlag::ReadOnly);
    store.Close();
}
BENCHMARK(BM_SaveDocumentInMemory)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

template <fs::path (*Dir)()>
void BM_SaveDocumentAs(benchmark::State& state)
{
    TDoc doc(Dir());
    const fs::path file = BenchFile(Dir());
    for (auto _ : state) doc.Host->SaveDocumentAs(file);
    fs::remove(file);
}
BENCHMARK(BM_SaveDocumentAs<DiskDir>)
    ->Name("BM_SaveDocumentAs_Disk")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveDocumentAs<ShmDir>)
    ->Name("BM_SaveDocumentAs_Tmpfs")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_LoadDocument(benchmark::State& state)
{
    const fs::path file = BenchFile(ShmDir());
    {
        TDoc writer(ShmDir());
        writer.Host->SaveDocumentAs(file);
    }
    TDoc doc(ShmDir());
    for (auto _ : state) {
        TFreeBase store;
        store.SetFileName(file);
        store.SetOpenFlag(TFBOpenFlag::ReadOnly);
        store.Open();
        benchmark::DoNotOptimize(doc.Host->LoadDocument(store));
        store.Close();
    }
    fs::remove(file);
}
BENCHMARK(BM_LoadDocument)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
