// Star chart speed, 1200 x 800 pixels, every item on, faint stars and deep-sky
// objects loaded: the full render (both layers) of an equatorial chart of 60
// degrees and of a horizontal all-sky chart, the recomposition of the body
// layer after a change of instant, and loading the three catalogues with the
// reduction to an epoch. Targets: 120 ms, 120 ms, 10 ms, 300 ms.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "databases/CatalogBuilders.hpp"
#include "engine/Ephemeris.hpp"
#include "engine/Observer.hpp"
#include "starchart/StarChart.hpp"
#include "time/DateTimeList.hpp"

namespace {

namespace fs = std::filesystem;

const std::string kData = std::string(MV_SOURCE_DIR) + "/data/";

struct TBenchData {
    TBenchData() : Path(fs::temp_directory_path() / ("mv_chart_bench_" + std::to_string(::getpid())))
    {
        fs::create_directories(Path);
        mv::BuildMvDatabase(kData + "bsc5", File("mv.db"));
        mv::BuildFaintStarsFile(kData + "stars/stars.csv", File("faint.dat"));
        mv::BuildDeepSkyFile(kData + "deepsky/deepsky.csv", File("deepsky.dat"));
    }
    ~TBenchData()
    {
        std::error_code ec;
        fs::remove_all(Path, ec);
    }
    std::string File(const std::string& n) const { return (Path / n).string(); }
    fs::path Path;
};

const TBenchData& Data()
{
    static const TBenchData data;
    return data;
}

void EnsureApp()
{
    static int argc = 1;
    static char name[] = "StarChartBench";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance() == nullptr) {
        if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static QGuiApplication app(argc, argv);
    }
}

// An engine over 30 daily instants (Berlin), type 3 or 6.
std::unique_ptr<mv::TEphemeris> Engine(int mode)
{
    auto eph = std::make_unique<mv::TEphemeris>(404, "");
    eph->Observer().SetGeoLatitude(52.52L * 3.14159265358979323846L / 180);
    eph->Observer().SetGeoLongitude(-13.4L * 3.14159265358979323846L / 180);
    eph->SetEphMode(mode);
    eph->DateTimeList().Clear();
    for (int i = 0; i < 30; ++i) eph->DateTimeList().Add(2460680.5L + i);
    for (int b : {0, 1, 3, 4, 5, 6, 7, 8, 9, 10})
        for (int c = 0; c < 3; ++c) eph->SetSelected(b, c, true);
    eph->Calculate();
    return eph;
}

std::unique_ptr<mv::TStarChart> Chart(const mv::TEphemeris& eph)
{
    auto chart = std::make_unique<mv::TStarChart>();
    chart->DrawingEnabled = false;
    for (int i = 0; i < mv::kChartItemCount; ++i) chart->SetItemFlag(i, true);
    chart->SetItemFlag(mv::chartitem::Progress, false);
    chart->LoadStars(Data().File("mv.db"), 1);
    chart->FaintStarFile = Data().File("faint.dat");
    chart->DeepSkyFile = Data().File("deepsky.dat");
    chart->LoadFaintStars();
    chart->LoadDeepSkyObjects();
    chart->AttachEphemeris(&eph);
    chart->FillPaths();
    for (auto& s : chart->Series()) s.ShowPositions = true;
    chart->SetEpoch(eph.EphMode() == 6 ? eph.DateTimeList().Items(0) : 2451544.5L);
    chart->InvalidateTimeIndex();
    chart->SetTimeIndex(0);
    return chart;
}

void BM_EquatorialChart60Full(benchmark::State& state)
{
    EnsureApp();
    auto eph = Engine(3);
    auto chart = Chart(*eph);
    chart->CenterOnBody(3);
    chart->SetViewAngle(60);
    for (auto _ : state) {
        chart->DrawingEnabled = true;
        chart->Redraw(QSize(1200, 800));
        chart->DrawingEnabled = false;
        benchmark::DoNotOptimize(chart->BodyLayer().constBits());
    }
}
BENCHMARK(BM_EquatorialChart60Full)->Unit(benchmark::kMillisecond);

void BM_HorizontalAllSkyFull(benchmark::State& state)
{
    EnsureApp();
    auto eph = Engine(6);
    auto chart = Chart(*eph);
    chart->SetView(180, 90, 0);
    for (auto _ : state) {
        chart->DrawingEnabled = true;
        chart->Redraw(QSize(1200, 800));
        chart->DrawingEnabled = false;
        benchmark::DoNotOptimize(chart->BodyLayer().constBits());
    }
}
BENCHMARK(BM_HorizontalAllSkyFull)->Unit(benchmark::kMillisecond);

void BM_RecomposeBodiesAfterChangeOfInstant(benchmark::State& state)
{
    EnsureApp();
    auto eph = Engine(3);
    auto chart = Chart(*eph);
    chart->CenterOnBody(9);
    chart->SetViewAngle(60);
    chart->DrawingEnabled = true;
    chart->Redraw(QSize(1200, 800));
    int i = 0;
    for (auto _ : state) {
        chart->SetTimeIndex(1 + (i++ % 29));  // only the body layer is recomposed
        benchmark::DoNotOptimize(chart->BodyLayer().constBits());
    }
}
BENCHMARK(BM_RecomposeBodiesAfterChangeOfInstant)->Unit(benchmark::kMillisecond);

void BM_LoadCataloguesAndReduceToEpoch(benchmark::State& state)
{
    Data();
    for (auto _ : state) {
        mv::TStarChart chart;
        chart.DrawingEnabled = false;
        chart.LoadStars(Data().File("mv.db"), 1);
        chart.FaintStarFile = Data().File("faint.dat");
        chart.DeepSkyFile = Data().File("deepsky.dat");
        chart.LoadFaintStars();
        chart.LoadDeepSkyObjects();
        chart.SetEpoch(2460680.5L);
        benchmark::DoNotOptimize(chart.FaintStars().data());
    }
}
BENCHMARK(BM_LoadCataloguesAndReduceToEpoch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
