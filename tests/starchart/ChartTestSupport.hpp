// Shared helpers of the star chart tests: the one QGuiApplication (fonts),
// the catalogue files built from data/, pixel searches in rendered pictures.
#pragma once

#include <QGuiApplication>
#include <QImage>
#include <cmath>
#include <memory>

#include "databases/CatalogTestSupport.hpp"

namespace mv::test {

inline void EnsureGuiApp()
{
    static int argc = 1;
    static char name[] = "tests_starchart";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QGuiApplication> app =
        QGuiApplication::instance() ? nullptr : std::make_unique<QGuiApplication>(argc, argv);
}

// Centroid (pixel centres at +0.5) of the pixels within radius r of the
// image point (cx, cy) whose colour passes the test; false when none does.
template <typename Pred>
bool Centroid(const QImage& img, double cx, double cy, int r, Pred pred, double& x, double& y, int* count = nullptr)
{
    double sx = 0, sy = 0, sw = 0;
    int n = 0;
    for (int py = static_cast<int>(std::floor(cy)) - r; py <= static_cast<int>(std::floor(cy)) + r; ++py)
        for (int px = static_cast<int>(std::floor(cx)) - r; px <= static_cast<int>(std::floor(cx)) + r; ++px) {
            if (px < 0 || py < 0 || px >= img.width() || py >= img.height()) continue;
            if (std::hypot(px + 0.5 - cx, py + 0.5 - cy) > r) continue;
            const QRgb c = img.pixel(px, py);
            const double w = pred(c);
            if (w <= 0) continue;
            sx += w * (px + 0.5);
            sy += w * (py + 0.5);
            sw += w;
            ++n;
        }
    if (count) *count = n;
    if (sw <= 0) return false;
    x = sx / sw;
    y = sy / sw;
    return true;
}

// The projection of the chart written out: pixel offsets from the centre of
// (lon, lat) for the centre (lon0, lat0) at scale pixels per degree.
inline void ProjectByFormula(double lon, double lat, double lon0, double lat0, double scale, bool mirrorX, int& x,
                             int& y)
{
    const double r = M_PI / 180;
    const double a = (90 - lon + lon0) * r, e = lat * r, g = (90 - lat0) * r;
    const double e1 = std::asin(std::sin(g) * std::cos(e) * std::sin(a) + std::cos(g) * std::sin(e));
    const double a1 =
        std::atan2(std::cos(g) * std::cos(e) * std::sin(a) - std::sin(g) * std::sin(e), std::cos(e) * std::cos(a));
    const double rho = (90 - e1 / r) * scale;
    x = static_cast<int>(-std::lrint(rho * std::cos(a1)));
    y = static_cast<int>(std::lrint(rho * std::sin(a1)));
    if (mirrorX) x = -x;
}

}  // namespace mv::test
