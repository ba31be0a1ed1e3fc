// Where the chart draws stars and bodies, found in the rendered picture,
// against independent places: mean places of bright stars at two epochs
// computed with ERFA (tests/starchart/data/star_places_erfa.txt, made by
// tools/refdata/make_chart_star_refs.py) and the engine's own result table,
// both pushed through the projection formula written out in the test.
#include <gtest/gtest.h>

#include <QColor>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "ChartTestSupport.hpp"
#include "engine/Ephemeris.hpp"
#include "starchart/StarChart.hpp"
#include "time/DateTimeList.hpp"

namespace {

// One reference row: the HR number of a star, the epoch as a Julian day, and its RA and Dec in
// degrees.
struct TRefPlace {
    int hr;
    double jd, ra, dec;
};

// Skips blank lines and lines starting with '#' or '['. A line that does not yield all four
// numbers is dropped silently.
std::vector<TRefPlace> ReadPlaces()
{
    std::ifstream f(std::string(MV_TEST_DIR) + "/data/star_places_erfa.txt");
    std::vector<TRefPlace> rows;
    std::string line;
    while (std::getline(f, line)) {
        if (line.empty() || line[0] == '#' || line[0] == '[') continue;
        std::istringstream in(line);
        TRefPlace p{};
        if (in >> p.hr >> p.jd >> p.ra >> p.dec) rows.push_back(p);
    }
    return rows;
}

// Offsets of the chart centre from the object, so that it is drawn off-centre.
constexpr double kCentreDLon = 0.2, kCentreDLat = -0.15;  // times the field of view

TEST(ChartReference, BrightStarsLandWhereERFAPutsThem)
{
    mv::test::EnsureGuiApp();
    const std::vector<TRefPlace> places = ReadPlaces();
    ASSERT_GE(places.size(), 60u);
    mv::TStarChart catalogue;
    // This chart only supplies the star catalogue; each place below gets its own chart.
    catalogue.DrawingEnabled = false;
    ASSERT_TRUE(catalogue.LoadStars(mv::test::BuiltCatalog("mv.db"), 1));
    auto eph = std::make_unique<mv::TEphemeris>(404, "");
    eph->SetEphMode(3);
    eph->Calculate();

    const int size = 400;
    for (double fov : {10.0, 2.0}) {
        // Worked example: fov 10 gives lrint(3600) / 90 = 40 px/deg, and fov 2 gives 18000 / 90 =
        // 200 px/deg.
        const double scale = std::lrint(90.0 * size / fov) / 90.0;  // SetScale: whole pixels for 90 degrees
        double worst = 0;
        int worstHR = 0;
        for (const TRefPlace& p : places) {
            SCOPED_TRACE(p.hr);
            ASSERT_TRUE(catalogue.Stars()[static_cast<std::size_t>(p.hr)]);
            mv::TStarChart chart;
            chart.DrawingEnabled = false;
            // All items are switched off except stars, so the image holds just the one star placed
            // in the table.
            for (int i = 0; i < mv::kChartItemCount; ++i) chart.SetItemFlag(i, false);
            chart.SetItemFlag(mv::chartitem::Stars, true);
            chart.AttachEphemeris(eph.get());
            chart.FillPaths();
            // A table that is empty except for this HR slot, holding a copy of the catalogue star.
            std::vector<std::unique_ptr<mv::TStar>> table(mv::kStarSlots);
            table[static_cast<std::size_t>(p.hr)] =
                std::make_unique<mv::TStar>(*catalogue.Stars()[static_cast<std::size_t>(p.hr)]);
            chart.SetStars(std::move(table), true);
            chart.SetEpoch(p.jd);
            // Clamping to ±89 degrees keeps the centre off the pole. At fov 10 the centre sits 1.5
            // degrees south and 2 degrees of longitude east of the star.
            const double lat0 = std::fmax(-89.0, std::fmin(89.0, p.dec + kCentreDLat * fov));
            const double lon0 = p.ra + kCentreDLon * fov;
            chart.SetView(fov, lat0, lon0);
            const QImage img = chart.RenderImage(QSize(size, size));
            int x = 0, y = 0;
            // The false argument means no mirroring. x and y are pixel offsets from the image
            // centre.
            mv::test::ProjectByFormula(p.ra, p.dec, lon0, lat0, scale, false, x, y);
            double cx = 0, cy = 0;
            // Gray-weighted centroid within 12 pixels of the predicted spot; it fails if nothing
            // bright lies there.
            ASSERT_TRUE(mv::test::Centroid(
                img, size / 2 + x, size / 2 + y, 12, [](QRgb c) { return qGray(c); }, cx, cy));
            const double err = std::hypot(cx - (size / 2 + x), cy - (size / 2 + y));
            if (err > worst) {
                worst = err;
                worstHR = p.hr;
            }
            EXPECT_LE(err, 1.0) << "HR " << p.hr << " at JD " << p.jd;
        }
        // Dividing by scale and multiplying by 3600 turns the pixel error into arcseconds.
        std::printf("%zu star places at %.0f px/deg: largest distance %.3f px (HR %d), %.1f\"\n", places.size(), scale,
                    worst, worstHR, worst / scale * 3600);
    }
}

TEST(ChartReference, BodiesLandWhereTheResultTableHasThem)
{
    mv::test::EnsureGuiApp();
    const long double jd = 2460680.5L;
    auto eph = std::make_unique<mv::TEphemeris>(404, "");
    eph->SetEphMode(3);
    eph->DateTimeList().Clear();
    eph->DateTimeList().Add(jd);
    // Columns 0 to 2 are selected: RA and Dec for placing the body, column 2 for the disc size.
    for (int b : {0, 1, 3, 4, 5, 6, 7, 8, 9, 10})
        for (int c = 0; c < 3; ++c) eph->SetSelected(b, c, true);
    eph->Calculate();
    const int size = 600;
    const double fov = 6;
    // 90 x 600 / 6 = 9000, so 100 px/deg.
    const double scale = std::lrint(90.0 * size / fov) / 90.0;
    double worst = 0;
    for (int body : {0, 1, 3, 4, 5, 6, 7, 8, 10}) {
        SCOPED_TRACE(body);
        mv::TStarChart chart;
        chart.DrawingEnabled = false;
        for (int i = 0; i < mv::kChartItemCount; ++i) chart.SetItemFlag(i, false);
        chart.SetItemFlag(body, true);
        // Pure red lets the filter below (red above 0, green 0) pick out the disc.
        chart.SetItemColor(body, 0xFFFF0000u);
        chart.AttachEphemeris(eph.get());
        chart.FillPaths();
        chart.SetEpoch(jd);  // the instant itself: no precession between table and chart
        chart.InvalidateTimeIndex();
        chart.SetTimeIndex(0);
        const double ra = static_cast<double>(eph->Value(body, 0, 0)),
                     dec = static_cast<double>(eph->Value(body, 1, 0));
        // Offsets the view by 1.2 degrees in longitude and -0.7 in latitude, so the body is drawn
        // off-centre.
        const double lon0 = ra + 1.2, lat0 = dec - 0.7;
        chart.SetView(fov, lat0, lon0);
        const QImage img = chart.RenderImage(QSize(size, size));
        int x = 0, y = 0;
        mv::test::ProjectByFormula(ra, dec, lon0, lat0, scale, false, x, y);
        const int d =
            body == 10
                ? mv::BodyDiameter(mv::ChartBodyRadius(10), static_cast<double>(eph->Value(10, 2, 0)), scale)
                : mv::BodyDiameter(mv::ChartBodyRadius(body), static_cast<double>(eph->Value(body, 2, 0)), scale);
        double cx = 0, cy = 0;
        // The search radius is half the expected disc diameter.
        ASSERT_TRUE(mv::test::Centroid(
            img, size / 2 + x, size / 2 + y, d / 2, [](QRgb c) { return qRed(c) > 0 && qGreen(c) == 0 ? qRed(c) : 0; },
            cx, cy));
        // The error in pixels between the red centroid and the formula's position.
        const double err = std::hypot(cx - (size / 2 + x), cy - (size / 2 + y));
        worst = std::fmax(worst, err);
        EXPECT_LE(err, 1.0);
    }
    std::printf("bodies at %.0f px/deg: largest distance %.3f px\n", scale, worst);
}

}  // namespace
