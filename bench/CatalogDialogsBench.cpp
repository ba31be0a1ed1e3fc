// The catalogue work behind the three catalogue dialogs, over the whole
// shipped catalogues: what opening each dialog reads (the location list with
// the observer looked up, the star browser at a constellation, the small-body
// index of 1000 files) and what one search keystroke does (a place prefix
// over every place, a part of a small body's name over the whole index). The
// widgets' own share is printed by the dialog tests (tests/ui).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "databases/BrightStars.hpp"
#include "databases/CatalogBuilders.hpp"
#include "databases/Locations.hpp"
#include "databases/SmallBodies.hpp"
#include "engine/Observer.hpp"
#include "sources/SBECWriter.hpp"

namespace {

namespace fs = std::filesystem;

const std::string kData = std::string(MV_SOURCE_DIR) + "/data/";
constexpr int kSmallBodies = 1000;

struct TBenchDir {
    TBenchDir() : Path(fs::temp_directory_path() / ("mv_dialog_bench_" + std::to_string(::getpid())))
    {
        fs::create_directories(Path / "Data Files");
        mv::BuildMvDatabase(kData + "bsc5", File("mv.db"));
        mv::BuildUserDatabase(kData + "places", File("user.db"));
        // 1000 small-body files of one record each, indexed once.
        for (int i = 1; i <= kSmallBodies; ++i) {
            mv::TSBECWriterOptions o;
            o.Header.ObjectName = (i % 7 == 0 ? "P/" : "") + std::to_string(i) + " Object " + std::to_string(i * 37);
            o.Header.ObjectType = i % 7 == 0 ? 1 : 0;
            o.Header.ObjectID = i;
            o.Header.ObjectIDText = std::to_string(i);
            o.Header.CreationDate = 45000.25;
            o.Header.PositionScale = 1.0e8;
            o.Header.VelocityScale = 1.0e10;
            o.Header.DataLines[0] = i % 3 == 0 ? "CLASS = Main-belt" : "CLASS = Apollo NEO";
            o.NodesPerRecord = 4;
            const auto bytes = mv::BuildSBECFile(o, [](double, mv::TVector& p, mv::TVector& v) {
                p = {1.0L, 0.0L, 0.0L};
                v = {0.0L, 0.017L, 0.0L};
            });
            mv::WriteSBECFile((Path / "Data Files" / ("b" + std::to_string(i) + ".mvd")).string(), bytes);
        }
        mv::TSmallBodyIndex index(File("mv.db"), (Path / "Data Files").string() + "/");
        index.Rebuild();
    }
    ~TBenchDir()
    {
        std::error_code ec;
        fs::remove_all(Path, ec);
    }
    std::string File(const std::string& n) const { return (Path / n).string(); }
    fs::path Path;
};

const TBenchDir& Dir()
{
    static const TBenchDir d;
    return d;
}

// Opening the location dialog: the query and the observer's place found.
void BM_LocationDialogOpen(benchmark::State& state)
{
    mv::TObserverData observer;
    observer.SetPlace("Berlin (Germany)");
    const std::string file = Dir().File("user.db");  // the files are made outside the timing
    for (auto _ : state) {
        mv::TLocationList list(file);
        list.OpenWith(observer);
        benchmark::DoNotOptimize(list.Current());
    }
}
BENCHMARK(BM_LocationDialogOpen)->Unit(benchmark::kMillisecond);

// One keystroke of the place search: the worst case, a prefix that no place
// has, walks every place.
void BM_LocationSearchKeystroke(benchmark::State& state, const char* text)
{
    mv::TLocationList list(Dir().File("user.db"));
    for (auto _ : state) benchmark::DoNotOptimize(list.Search(text));
    state.counters["places"] = static_cast<double>(list.Rows().size());
}
BENCHMARK_CAPTURE(BM_LocationSearchKeystroke, found_Tokyo, "Toky")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LocationSearchKeystroke, none_matches, "Qqq")->Unit(benchmark::kMicrosecond);

// Opening the star browser with a star: its constellation listed, its row found.
void BM_StarDialogOpen(benchmark::State& state, const char* con)
{
    const std::string file = Dir().File("mv.db");
    for (auto _ : state) {
        mv::TBSCBrowser browser(file);
        browser.OpenWith(con, 2491);
        benchmark::DoNotOptimize(browser.Rows().data());
    }
}
BENCHMARK_CAPTURE(BM_StarDialogOpen, canis_major, "CMa")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StarDialogOpen, no_constellation_whole_catalogue, "")->Unit(benchmark::kMillisecond);

// Opening the small-body dialog: the index of 1000 files queried.
void BM_SmallBodyDialogOpen(benchmark::State& state)
{
    const std::string file = Dir().File("mv.db");
    const std::string dataDir = (Dir().Path / "Data Files").string() + "/";
    for (auto _ : state) {
        mv::TSmallBodyIndex index(file, dataDir);
        index.Query("All objects");
        benchmark::DoNotOptimize(index.Rows().data());
    }
    state.counters["objects"] = kSmallBodies;
}
BENCHMARK(BM_SmallBodyDialogOpen)->Unit(benchmark::kMillisecond);

// One keystroke of the small-body search (a part of the name, anywhere).
void BM_SmallBodySearchKeystroke(benchmark::State& state, const char* text)
{
    mv::TSmallBodyIndex index(Dir().File("mv.db"), (Dir().Path / "Data Files").string() + "/");
    index.Query("All objects");
    for (auto _ : state) benchmark::DoNotOptimize(index.Search(text));
}
BENCHMARK_CAPTURE(BM_SmallBodySearchKeystroke, last_object, "Object 37000")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SmallBodySearchKeystroke, none_matches, "zzz")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
