// The XY plot's model part of a rebuild: the points of eight series over a
// full list of 2049 rows (the values in the shown unit, the instants as
// decimal years), and the eight marker images the chart draws with. The
// chart's own drawing is measured by the ui test "MeasuredRebuildAndRowLineTimes".
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "engine/Ephemeris.hpp"
#include "plots/XYMarkers.hpp"
#include "plots/XYPlotModel.hpp"
#include "time/DateTimeList.hpp"

namespace {

void BM_XYSeriesPoints(benchmark::State& state)
{
    mv::TEphemeris eph(404, "");
    eph.SetEphMode(2);
    eph.DateTimeList().CreateList(1024, 1024, 0.25L, 2461000.5L);
    const std::pair<int, int> cells[] = {{10, 0}, {10, 8}, {10, 2}, {9, 0}, {9, 1}, {9, 2}, {3, 0}, {3, 1}};
    mv::TXYPlotModel m;
    m.Reset(2);
    for (int n = 0; n < 8; ++n) {
        eph.SetSelected(cells[n].first, cells[n].second, true);
        mv::TXYSeries& s = m.Info.Series[n];
        s.HasData = true;
        s.Body = static_cast<std::uint8_t>(cells[n].first);
        s.Column = cells[n].second;
    }
    eph.Calculate();
    std::size_t points = 0;
    for (auto _ : state) {
        m.PrepareRebuild(eph);
        for (int n = 0; n < 8; ++n) points += m.SeriesPoints(eph, n).X.size();
    }
    benchmark::DoNotOptimize(points);
    state.counters["rows"] = eph.DateTimeList().Count();
}
BENCHMARK(BM_XYSeriesPoints)->Unit(benchmark::kMillisecond);

void BM_XYMarkerImages(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    benchmark::DoNotOptimize(app);
    int marker = 1;
    for (auto _ : state) {
        for (int k = 0; k < 8; ++k) {
            benchmark::DoNotOptimize(mv::XYMarkerImage(marker, 9, Qt::darkBlue));
            marker = marker % 47 + 1;
        }
    }
}
BENCHMARK(BM_XYMarkerImages)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
