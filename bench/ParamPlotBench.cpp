// The parametric plot: Draw of a full list (2049 points, the most a date/time
// list holds) with lines, points and labels on a 1200 x 800 picture (target
// under 20 ms), and moving the cursor cross from one point to the next
// (target under 2 ms). The points trace a planet-like loop in degrees with
// one instant per day.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <cmath>
#include <cstdlib>

#include "plots/ParamPlot.hpp"

namespace {

using namespace mv;

QGuiApplication& App()
{
    static int argc = 1;
    static char name[] = "ParamPlotBench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QGuiApplication(argc, argv);
    }();
    return *app;
}

TParamPlot LoopPlot(int frequency, int pointStyle)
{
    TParamPlot plot;
    plot.XAxis.Title = "Mars: R.A.";
    plot.YAxis.Title = "Mars: Declination";
    plot.Series.Style = 2;
    plot.Series.PointStyle = pointStyle;
    plot.Series.PointSize = 4;
    plot.Series.Frequency = frequency;
    plot.Series.LabelFormat = 4;  // dates
    for (int i = 0; i < 2049; ++i) {
        const double t = i / 2048.0;
        const double x = 150.0 + 20.0 * t + 8.0 * std::sin(6.0 * M_PI * t);
        const double y = 15.0 + 6.0 * std::cos(6.0 * M_PI * t) - 4.0 * t;
        plot.Series.Add({x, y, 2461000.5L + i, 3600});
    }
    return plot;
}

void BM_DrawFullList(benchmark::State& state)
{
    App();
    TParamPlot plot = LoopPlot(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    QImage image(1200, 800, QImage::Format_RGB32);
    for (auto _ : state) {
        plot.Draw(image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["labels"] = static_cast<double>(plot.LabelledPoints().size());
}
// Arguments: label frequency, point style (0 dots, 1 crosses, 2 diagonal crosses, 3 squares).
BENCHMARK(BM_DrawFullList)
    ->Args({10, 2})
    ->Args({1, 2})
    ->Args({10, 0})
    ->Args({10, 3})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_MoveCursor(benchmark::State& state)
{
    App();
    TParamPlot plot = LoopPlot(10, 2);
    QImage image(1200, 800, QImage::Format_RGB32);
    plot.Draw(image);
    std::size_t i = 0;
    for (auto _ : state) {
        const TDataPoint& p = plot.Series.Points[i];
        plot.ShowCursor(image, p.X, p.Y);
        i = (i + 1) % plot.Series.Count();
    }
}
BENCHMARK(BM_MoveCursor)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
