// 3D viewer speed over a list of 2049 instants with the Sun, the eight
// planets and the Earth shown (10 bodies x 2049 orbit dots): one frame while
// the view is turned with the mouse at 1200 x 800 pixels (turn + render), a
// whole redraw of the scene for a new instant, and FillPaths for 2049 rows.
// Targets: a frame under 16 ms, FillPaths under 10 ms.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <cstdlib>
#include <memory>

#include "engine/Ephemeris.hpp"
#include "time/DateTimeList.hpp"
#include "viewer3d/D3View.hpp"

namespace {

void EnsureApp()
{
    static int argc = 1;
    static char name[] = "Viewer3DBench";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance() == nullptr) {
        if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static QGuiApplication app(argc, argv);
    }
}

// Heliocentric positions of the planets over 2049 days around 2026.
const mv::TEphemeris& Engine()
{
    static const std::unique_ptr<mv::TEphemeris> eph = [] {
        auto e = std::make_unique<mv::TEphemeris>(404, "");
        e->SetEphMode(0);
        e->DateTimeList().CreateList(1024, 1024, 1.0L, 2461041.5L);
        for (int b : {0, 1, 3, 4, 5, 6, 7, 8, 13})
            for (int c = 0; c < 3; ++c) e->SetSelected(b, c, true);
        e->Calculate();
        return e;
    }();
    return *eph;
}

std::unique_ptr<mv::TD3View> View(int width, int height)
{
    auto v = std::make_unique<mv::TD3View>();
    v->SetEngine(&Engine());
    v->SetViewport(QSize(width, height));
    v->FillPaths();
    for (int id : {0, 1, 3, 4, 5, 6, 7, 8, 13}) v->Series(id).Visible = true;
    v->AfterCalculation();
    v->SetViewScale(v->OptimalScale() * 4);  // the inner planets fill the view, the outer ones leave it
    v->Rotate(25, 30);
    return v;
}

void BM_TurnFrame1200x800(benchmark::State& state)
{
    EnsureApp();
    auto v = View(1200, 800);
    QImage image(1200, 800, QImage::Format_RGB32);
    int x = 0;
    for (auto _ : state) {
        v->MouseMove(QPoint(x, 300), true, false);
        x = (x + 3) % 400;
        v->Scene().Render(image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_TurnFrame1200x800)->Unit(benchmark::kMillisecond);

void BM_TurnFrameOptimalZoom1200x800(benchmark::State& state)
{
    EnsureApp();
    auto v = View(1200, 800);
    v->ZoomOptimal();
    QImage image(1200, 800, QImage::Format_RGB32);
    int x = 0;
    for (auto _ : state) {
        v->MouseMove(QPoint(x, 300), true, false);
        x = (x + 3) % 400;
        v->Scene().Render(image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_TurnFrameOptimalZoom1200x800)->Unit(benchmark::kMillisecond);

void BM_NewInstant(benchmark::State& state)
{
    EnsureApp();
    auto v = View(1200, 800);
    v->SetCentralBody(13);
    std::int32_t i = -1024;
    for (auto _ : state) {
        v->SetTimeIndex(i);
        i = i >= 1024 ? -1024 : i + 1;
        benchmark::DoNotOptimize(v->Scene().Spheres.data());
    }
}
BENCHMARK(BM_NewInstant)->Unit(benchmark::kMillisecond);

void BM_FillPaths2049(benchmark::State& state)
{
    EnsureApp();
    auto v = View(1200, 800);
    for (auto _ : state) {
        v->FillPaths();
        benchmark::DoNotOptimize(v->Series(3).Positions.Count());
    }
}
BENCHMARK(BM_FillPaths2049)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
