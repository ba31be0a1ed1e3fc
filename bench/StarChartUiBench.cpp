// The star chart pane in the main window at a 1200 x 800 drawing area with
// every item on, faint stars and deep-sky objects loaded: what the user waits
// for when panning or zooming (both layers rendered, then painted) and when
// stepping the grid's row (the body layer recomposed, then painted).
// Targets: pan/zoom 150 ms, a row step 20 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDockWidget>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "databases/CatalogBuilders.hpp"
#include "engine/Ephemeris.hpp"
#include "starchart/StarChart.hpp"
#include "time/DateTimeList.hpp"
#include "ui/EphemerisFrms.hpp"
#include "ui/MVMainForms.hpp"
#include "ui/StarChartFrms.hpp"

namespace {

namespace fs = std::filesystem;

struct TPaneSetup {
    TPaneSetup()
    {
        const std::string data = std::string(MV_SOURCE_DIR) + "/data/";
        const fs::path d(dir.path().toStdString());
        mv::BuildMvDatabase(data + "bsc5", (d / "mv.db").string());
        mv::BuildFaintStarsFile(data + "stars/stars.csv", (d / "faint.dat").string());
        mv::BuildDeepSkyFile(data + "deepsky/deepsky.csv", (d / "deepsky.dat").string());
        form = std::make_unique<mv::TMVMainForm>(d.string());
        form->ShowMessage = [](const QString&) {};
        form->resize(1400, 1000);
        form->show();
        mv::TEphemeris& e = form->Ephemeris();
        e.SetEphMode(3);
        for (int c : {0, 1, 2})
            for (int b : {3, 9, 10}) e.SetSelected(b, c, true);
        form->Recalculate();
        mv::TStarChartFrm& pane = form->StarChartFrm();
        pane.Chart().FaintStarFile = (d / "faint.dat").string();
        pane.Chart().DeepSkyFile = (d / "deepsky.dat").string();
        // A floating pane whose drawing area is 1200 x 800.
        QDockWidget* dock = form->Dock(mv::TPaneId::DCStarChart);
        dock->setFloating(true);
        dock->show();
        dock->resize(1300, 950);
        QApplication::processEvents();
        const QSize box = pane.PaintBox().size();
        dock->resize(dock->size() + QSize(1200, 800) - box);
        QApplication::processEvents();
        pane.ShowChart(9, e.DateTimeList().Items(0), 10);
        QApplication::processEvents();
    }
    QTemporaryDir dir;
    std::unique_ptr<mv::TMVMainForm> form;
};

TPaneSetup& Setup()
{
    static int argc = 1;
    static char name[] = "StarChartUiBench";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) {
        if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static QApplication app(argc, argv);
    }
    static TPaneSetup setup;
    return setup;
}

void Report(benchmark::State& state, mv::TStarChartFrm& pane)
{
    const QSize s = pane.PaintBox().size();
    state.counters["width"] = s.width();
    state.counters["height"] = s.height();
    state.counters["faint"] = static_cast<double>(pane.Chart().FaintStars().size());
}

// Zoom in and out around 10 degrees (faint stars drawn): render and paint.
void BM_PaneZoomFaintStars(benchmark::State& state)
{
    TPaneSetup& s = Setup();
    mv::TStarChartFrm& pane = s.form->StarChartFrm();
    pane.Chart().SetViewAngle(10);
    bool in = true;
    for (auto _ : state) {
        in ? pane.ZoomIn() : pane.ZoomOut();
        in = !in;
        pane.PaintBox().repaint();
    }
    Report(state, pane);
}
BENCHMARK(BM_PaneZoomFaintStars)->Unit(benchmark::kMillisecond);

// Pan by the grid's step at 10 degrees: render and paint.
void BM_PanePanFaintStars(benchmark::State& state)
{
    TPaneSetup& s = Setup();
    mv::TStarChartFrm& pane = s.form->StarChartFrm();
    pane.Chart().SetViewAngle(10);
    bool east = true;
    for (auto _ : state) {
        east ? pane.IncLongitude() : pane.DecLongitude();
        east = !east;
        pane.PaintBox().repaint();
    }
    Report(state, pane);
}
BENCHMARK(BM_PanePanFaintStars)->Unit(benchmark::kMillisecond);

// The whole redraw of a 60 degree view (no faint stars at that scale).
void BM_PaneRedraw60(benchmark::State& state)
{
    TPaneSetup& s = Setup();
    mv::TStarChartFrm& pane = s.form->StarChartFrm();
    pane.Chart().SetViewAngle(60);
    for (auto _ : state) {
        pane.RedrawChart();
        pane.PaintBox().repaint();
    }
    Report(state, pane);
}
BENCHMARK(BM_PaneRedraw60)->Unit(benchmark::kMillisecond);

// A step of the grid's row in an equatorial chart not held centred: the
// main window's row following, the body layer recomposed, the pane painted.
void BM_PaneStepRow(benchmark::State& state)
{
    TPaneSetup& s = Setup();
    mv::TStarChartFrm& pane = s.form->StarChartFrm();
    pane.Chart().HoldCentered = false;
    pane.Chart().SetViewAngle(10);
    const mv::TDateTimeList& list = s.form->Ephemeris().DateTimeList();
    std::int32_t row = list.FirstIndex();
    for (auto _ : state) {
        row = row < list.LastIndex() ? row + 1 : list.FirstIndex();
        s.form->EphemerisFrm().GoToRowIndex(row);
        emit s.form->EphemerisFrm().CurrentRowMoved();
        pane.PaintBox().repaint();
    }
    if (pane.Chart().TimeIndex() != row) state.SkipWithError("the chart did not follow the row");
    Report(state, pane);
}
BENCHMARK(BM_PaneStepRow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
