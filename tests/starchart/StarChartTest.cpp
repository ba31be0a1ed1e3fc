// The star chart's model and pictures: items, catalogues and their bad
// inputs, epoch reduction, paths from the engine, the time index and the two
// layers, horizontal charts, the Moon's phase and the Earth's shadow, the
// symbols drawn.
#include <gtest/gtest.h>

#include <QColor>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "ChartTestSupport.hpp"
#include "common/ValueStream.hpp"
#include "databases/SQLiteDB.hpp"
#include "databases/StarCatalogs.hpp"
#include "engine/Ephemeris.hpp"
#include "engine/Observer.hpp"
#include "starchart/StarChart.hpp"
#include "store/FreeBase.hpp"
#include "time/DateTimeList.hpp"

namespace {

using mv::TStarChart;
namespace item = mv::chartitem;

// An engine with the Sun, the Moon and the planets calculated over jds.
std::unique_ptr<mv::TEphemeris> Engine(int mode, const std::vector<long double>& jds)
{
    auto eph = std::make_unique<mv::TEphemeris>(404, "");
    eph->SetEphMode(mode);
    eph->DateTimeList().Clear();
    for (long double jd : jds) eph->DateTimeList().Add(jd);
    for (int b : {0, 1, 3, 4, 5, 6, 7, 8, 9, 10})
        for (int c = 0; c < 3; ++c) eph->SetSelected(b, c, true);
    eph->Calculate();
    return eph;
}

// Only the items given are on (plus the background).
void OnlyItems(TStarChart& chart, std::initializer_list<int> on)
{
    for (int i = 0; i < mv::kChartItemCount; ++i) chart.SetItemFlag(i, false);
    for (int i : on) chart.SetItemFlag(i, true);
}

TEST(StarChartModel, DefaultsAndItems)
{
    TStarChart chart;
    EXPECT_EQ(chart.ItemColor(3), 0xFFFF0000u);
    EXPECT_EQ(chart.ItemColor(19), 0x80804030u);
    EXPECT_EQ(chart.ItemColor(50), 0xFF000000u);
    EXPECT_EQ(chart.ItemColor(22), 0x00FFFFFFu);  // unlisted: white, transparent
    EXPECT_TRUE(chart.ItemFlag(57));
    EXPECT_EQ(chart.Projector().Radius, 800);
    EXPECT_EQ(chart.CenteredBody, 3);
    EXPECT_EQ(chart.GridMode, 3);
    EXPECT_DOUBLE_EQ(chart.ViewLatitude(), 0.25);
    chart.ResetFlags();
    EXPECT_FALSE(chart.ItemFlag(36));
    EXPECT_FALSE(chart.ItemFlag(57));
    EXPECT_TRUE(chart.ItemFlag(35));
    // A body item carries its colour and flag to the body's path.
    chart.SetItemColor(4, 0xFF123456u);
    chart.SetItemFlag(4, false);
    EXPECT_EQ(chart.Series()[4].Color, 0xFF123456u);
    EXPECT_FALSE(chart.Series()[4].Visible);
}

TEST(StarChartModel, ViewRules)
{
    TStarChart chart;
    chart.DrawingEnabled = false;
    chart.SetViewLatitude(-0.1);
    EXPECT_DOUBLE_EQ(chart.ViewLatitude(), 0.25);
    chart.SetViewLatitude(95);
    EXPECT_DOUBLE_EQ(chart.ViewLatitude(), 90);
    chart.SetViewLongitude(10.13);
    EXPECT_DOUBLE_EQ(chart.ViewLongitude(), 10.25);
    chart.SetView(1.1, 0.1, 10.13);
    EXPECT_DOUBLE_EQ(chart.ViewLongitude(), 10.13);
    EXPECT_DOUBLE_EQ(chart.ViewLatitude(), 0.25);
    EXPECT_DOUBLE_EQ(chart.ViewAngle(), 2);
    chart.SetView(200, -95, 0);
    EXPECT_DOUBLE_EQ(chart.ViewAngle(), 180);
    EXPECT_DOUBLE_EQ(chart.ViewLatitude(), -90);
    chart.SetView(33.3, 10, 0);
    EXPECT_DOUBLE_EQ(chart.ViewAngle(), 33.25);
}

TEST(StarChartCatalogues, BrightStarsFromTheDatabaseWithNulls)
{
    TStarChart chart;
    chart.DrawingEnabled = false;
    const std::string db = mv::test::BuiltCatalog("mv.db");
    ASSERT_TRUE(chart.LoadStars(db, 0));
    EXPECT_TRUE(chart.StarsLoaded());
    EXPECT_FALSE(chart.AllStarsLoaded());
    std::size_t bright = 0;
    for (const auto& s : chart.Stars())
        if (s) {
            ++bright;
            EXPECT_LE(s->Vmag, 4.5);
        }
    ASSERT_TRUE(chart.LoadStars(db, 1));
    EXPECT_TRUE(chart.AllStarsLoaded());
    EXPECT_TRUE(chart.FiguresComplete());
    std::size_t all = 0;
    for (const auto& s : chart.Stars()) all += s ? 1 : 0;
    std::printf("%zu bright stars, %zu in all\n", bright, all);
    EXPECT_GT(all, 9000u);
    EXPECT_LT(bright, all);
    // HR 92 has neither a magnitude nor a proper motion in the catalogue.
    ASSERT_TRUE(chart.Stars()[92]);
    EXPECT_EQ(chart.Stars()[92]->Vmag, 99);
    EXPECT_EQ(chart.Stars()[92]->PmRA, 0);
    EXPECT_EQ(chart.Stars()[92]->PmDec, 0);
    // Polaris, with its Bayer code and Flamsteed number.
    ASSERT_TRUE(chart.Stars()[424]);
    EXPECT_EQ(chart.Stars()[424]->Name, "Polaris");
    EXPECT_EQ(chart.Stars()[424]->Bayer, "*a");
    EXPECT_EQ(chart.Stars()[424]->Flamsteed, 1);
}

TEST(StarChartCatalogues, MissingOrDamagedFiles)
{
    mv::test::TTempDir dir("chart_bad");
    TStarChart chart;
    chart.DrawingEnabled = false;
    std::string why;
    EXPECT_FALSE(chart.LoadStars(dir.File("none.db"), 1, &why));
    EXPECT_NE(why.find("missing"), std::string::npos);
    {
        std::ofstream f(dir.File("junk.db"), std::ios::binary);
        f << "this is not a database at all, just some text of sufficient length to look like a file";
    }
    EXPECT_FALSE(chart.LoadStars(dir.File("junk.db"), 1, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(chart.StarsLoaded());

    // A deep-sky file whose header is one letter short loads nothing.
    auto writeDeepSky = [&](const std::string& file, const std::string& header, std::int64_t count, int records,
                            std::size_t cut) {
        mv::TValueWriter w;
        w.WriteString(header);
        w.WriteString("test");
        w.WriteInteger(count);
        for (int i = 0; i < records; ++i) {
            mv::TNebula n;
            n.Name = "NGC " + std::to_string(1000 + i);
            n.RA2000 = 10 + i;
            n.Dec2000 = 5;
            n.Vmag = 3;
            n.Size = 30;
            n.SizeMinor = 20;
            n.WriteTo(w);
        }
        std::vector<std::uint8_t> bytes = w.Data();
        bytes.resize(bytes.size() - cut);
        mv::WriteBinaryFile(file, bytes);
    };
    writeDeepSky(dir.File("short.dat"), "MV 2.6 Deep Sky Object", 3, 3, 0);
    chart.DeepSkyFile = dir.File("short.dat");
    EXPECT_FALSE(chart.LoadDeepSkyObjects());
    EXPECT_FALSE(chart.DeepSkyLoaded());
    // Truncated in the third record: the two before it stay.
    writeDeepSky(dir.File("cut.dat"), mv::kDeepSkyHeader, 3, 3, 5);
    chart.DeepSkyFile = dir.File("cut.dat");
    EXPECT_TRUE(chart.LoadDeepSkyObjects());
    EXPECT_EQ(chart.DeepSkyObjects().size(), 2u);
    // An absurd count allocates nothing for it: the records present are read.
    TStarChart chart2;
    chart2.DrawingEnabled = false;
    writeDeepSky(dir.File("count.dat"), mv::kDeepSkyHeader, 2000000000, 2, 0);
    chart2.DeepSkyFile = dir.File("count.dat");
    EXPECT_TRUE(chart2.LoadDeepSkyObjects());
    EXPECT_EQ(chart2.DeepSkyObjects().size(), 2u);
    // Not loaded while its item is off; each file once.
    TStarChart chart3;
    chart3.DrawingEnabled = false;
    chart3.DeepSkyFile = dir.File("count.dat");
    chart3.SetItemFlag(item::DeepSky, false);
    EXPECT_FALSE(chart3.LoadDeepSkyObjects());
    chart3.SetItemFlag(item::DeepSky, true);
    EXPECT_TRUE(chart3.LoadDeepSkyObjects());
    EXPECT_FALSE(chart3.LoadDeepSkyObjects());

    // Faint stars: a wrong header, a missing file.
    {
        mv::TValueWriter w;
        w.WriteString("MV 2.6 Faint Star");
        w.WriteString("x");
        w.WriteInteger(0);
        mv::WriteBinaryFile(dir.File("faint.dat"), w.Data());
    }
    chart.FaintStarFile = dir.File("faint.dat");
    EXPECT_FALSE(chart.LoadFaintStars());
    chart.FaintStarFile = dir.File("nothing.dat");
    EXPECT_FALSE(chart.LoadFaintStars());
    EXPECT_FALSE(chart.FaintStarsLoaded());

    // A chart with nothing loaded still draws.
    mv::test::EnsureGuiApp();
    auto eph = Engine(3, {2460680.5L});
    chart.AttachEphemeris(eph.get());
    chart.FillPaths();
    chart.InvalidateTimeIndex();
    chart.SetTimeIndex(0);
    const QImage img = chart.RenderImage(QSize(300, 200));
    EXPECT_EQ(img.size(), QSize(300, 200));
}

TEST(StarChartEpoch, ProperMotionAndPrecession)
{
    TStarChart chart;
    chart.DrawingEnabled = false;
    std::vector<std::unique_ptr<mv::TStar>> table(mv::kStarSlots);
    auto star = std::make_unique<mv::TStar>();
    star->RA2000 = 10;
    star->Dec2000 = 0;
    star->PmRA = 1.0L / 3600;  // one arcsecond of right ascension per year
    star->PmDec = -2.0L / 3600;
    table[1] = std::move(star);
    chart.SetStars(std::move(table), false);
    // At 2451544.5 the proper motion adds nothing; the half day from J2000.0
    // (2451545.0) is precessed like any other interval (0.06").
    chart.SetEpoch(2451544.5L);
    long double ra0 = 0, dec0 = 0;
    mv::PlaceForEpoch(10, 0, 0, 0, 2451544.5L, ra0, dec0);
    EXPECT_NEAR(static_cast<double>(chart.Stars()[1]->RA), static_cast<double>(ra0), 1e-11);
    EXPECT_NEAR(static_cast<double>(chart.Stars()[1]->Dec), static_cast<double>(dec0), 1e-11);
    EXPECT_NEAR(static_cast<double>(chart.Stars()[1]->RA), 10, 0.1 / 3600);
    // A century later: 100" in right ascension, -200" in declination, then precessed.
    const long double jd = 2451544.5L + 36525;
    chart.SetEpoch(jd);
    long double ra = 0, dec = 0;
    mv::PlaceForEpoch(10 + 100.0L / 3600, -200.0L / 3600, 0, 0, jd, ra, dec);
    EXPECT_NEAR(static_cast<double>(chart.Stars()[1]->RA), static_cast<double>(ra), 1e-9);
    EXPECT_NEAR(static_cast<double>(chart.Stars()[1]->Dec), static_cast<double>(dec), 1e-9);
    // Precession over a century: about 1.4 degrees in longitude.
    EXPECT_NEAR(static_cast<double>(ra) - 10, 1.28, 0.05);
    // The label anchors go along, right ascension within [0, 360).
    for (const auto& p : chart.LabelPoints()) {
        EXPECT_GE(p[0], 0);
        EXPECT_LT(p[0], 360);
    }
}

TEST(StarChartPaths, AvailabilityAndFillPaths)
{
    auto eph = Engine(3, {2460680.5L, 2460681.5L, 2460682.5L});
    struct Case {
        int mode, diff, refraction;
        bool available;
    };
    // clang-format off
    const Case cases[] = {{0, 0, 0, false}, {1, 0, 0, false}, {2, 0, 0, true}, {3, 0, 0, true}, {4, 0, 0, true},
                          {4, 0, 1, false}, {5, 0, 1, false}, {6, 0, 1, true}, {3, 1, 0, false}, {7, 0, 0, false}};
    // clang-format on
    mv::TEphemeris probe(404, "");
    for (const Case& c : cases) {
        probe.SetEphMode(c.mode);
        probe.SetDiffMode(c.diff);
        probe.SetRefraction(c.refraction);
        EXPECT_EQ(TStarChart::ChartAvailable(probe), c.available) << c.mode << " " << c.diff << " " << c.refraction;
    }

    TStarChart eq;
    eq.DrawingEnabled = false;
    eq.AttachEphemeris(eph.get());
    eq.FillPaths();
    ASSERT_TRUE(eq.HasData());
    EXPECT_EQ(eq.Series()[3].Positions.size(), 3u);
    EXPECT_EQ(eq.Series()[3].Name, "Mars");
    EXPECT_EQ(eq.Series()[2].Positions.size(), 0u);  // never charted
    EXPECT_EQ(eq.Series()[9].Body, 9);
    // The ecliptic type gives the same places after the conversion (up to the
    // nutation in obliquity the apparent ecliptic carries, 10").
    auto ecl = Engine(2, {2460680.5L, 2460681.5L, 2460682.5L});
    TStarChart ec;
    ec.DrawingEnabled = false;
    ec.AttachEphemeris(ecl.get());
    ec.FillPaths();
    double worst = 0;
    for (int b : {0, 3, 4, 9, 10})
        for (std::size_t i = 0; i < 3; ++i) {
            const auto& p = eq.Series()[static_cast<std::size_t>(b)].Positions[i];
            const auto& q = ec.Series()[static_cast<std::size_t>(b)].Positions[i];
            const double d = std::hypot(std::remainder(static_cast<double>(p.Lon - q.Lon), 360.0) *
                                            std::cos(static_cast<double>(p.Lat) * M_PI / 180),
                                        static_cast<double>(p.Lat - q.Lat));
            worst = std::fmax(worst, d);
        }
    std::printf("ecliptic against equatorial type: largest difference %.1f\"\n", worst * 3600);
    EXPECT_LT(worst * 3600, 12);

    // The time index: outside the list it becomes 0 and keeps the positions.
    eq.InvalidateTimeIndex();
    eq.SetTimeIndex(2);
    EXPECT_EQ(eq.TimeIndex(), 2);
    const auto kept = eq.Series()[3].Current;
    EXPECT_EQ(kept.JD, 2460682.5L);
    eq.SetTimeIndex(7);
    EXPECT_EQ(eq.TimeIndex(), 0);
    EXPECT_EQ(eq.Series()[3].Current.JD, kept.JD);
    EXPECT_EQ(eq.Series()[3].Current.Lon, kept.Lon);
    // No data: all-zero positions.
    mv::TStarChart::TPosition none;
    EXPECT_TRUE(none.NoData());
    none.Dist = 1e-9L;
    EXPECT_TRUE(none.NoData());
    none.Lat = 1e-7L;
    EXPECT_FALSE(none.NoData());
}

TEST(StarChartLayers, ChangeOfInstantRecomposesOnlyTheBodyLayer)
{
    mv::test::EnsureGuiApp();
    auto eph = Engine(3, {2460680.5L, 2460681.5L, 2460682.5L});
    TStarChart chart;
    chart.DrawingEnabled = false;
    ASSERT_TRUE(chart.LoadStars(mv::test::BuiltCatalog("mv.db"), 1));
    chart.AttachEphemeris(eph.get());
    chart.FillPaths();
    chart.SetEpoch(2451544.5L);
    chart.InvalidateTimeIndex();
    chart.SetTimeIndex(0);
    chart.CenterOnBody(9);
    chart.SetViewAngle(60);
    chart.DrawingEnabled = true;
    int changes = 0;
    chart.OnChange = [&] { ++changes; };
    chart.Redraw(QSize(400, 300));
    EXPECT_EQ(changes, 1);
    const qint64 starKey = chart.StarLayer().cacheKey();
    const QImage before = chart.BodyLayer();
    EXPECT_NE(before, chart.StarLayer());  // the bodies are on the body layer only
    chart.SetTimeIndex(1);                 // the Moon moves 13 degrees
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(chart.StarLayer().cacheKey(), starKey);
    EXPECT_NE(chart.BodyLayer(), before);
    // Held centred: the view follows, so the star layer is rendered again.
    chart.HoldCentered = true;
    chart.CenteredBody = 9;
    chart.SetTimeIndex(2);
    EXPECT_NE(chart.StarLayer().cacheKey(), starKey);
}

TEST(StarChartPicture, ProgressStepsInOrder)
{
    mv::test::EnsureGuiApp();
    auto eph = Engine(3, {2460680.5L});
    TStarChart chart;
    chart.DrawingEnabled = false;
    chart.AttachEphemeris(eph.get());
    chart.FillPaths();
    std::vector<int> steps;
    chart.OnProgress = [&](int p, const std::string& text) {
        steps.push_back(p);
        if (p == 0) {
            EXPECT_EQ(text, "Creating chart. Please wait.");
        }
    };
    QImage img(200, 200, QImage::Format_ARGB32_Premultiplied);
    chart.RenderChart(img, true);
    EXPECT_EQ(steps, (std::vector<int>{0, 5, 10, 16, 18, 22, 24, 28, 35, 50, 80, 90, 98, 100}));
    steps.clear();
    chart.SetItemFlag(item::Progress, false);
    chart.RenderChart(img, true);
    EXPECT_TRUE(steps.empty());
    // Without data the picture is plain background.
    TStarChart empty;
    empty.DrawingEnabled = false;
    empty.SetItemColor(item::Background, 0xFF102030u);
    QImage plain(50, 40, QImage::Format_ARGB32_Premultiplied);
    empty.RenderChart(plain, true);
    for (int y = 0; y < 40; y += 7)
        for (int x = 0; x < 50; x += 7) EXPECT_EQ(plain.pixel(x, y), 0xFF102030u);
}

TEST(StarChartPicture, StarSymbolsVariableRingsAndDoubles)
{
    mv::test::EnsureGuiApp();
    auto eph = Engine(3, {2460680.5L});
    // One star at the centre of a chart of R = 900 (fov 90 on 900 pixels).
    struct Case {
        double vmag;
        bool variable, dbl;
        int n;  // expected symbol diameter
    };
    const Case cases[] = {{-1.5, false, false, 12},
                          {-1.5, true, false, 12},
                          {3.5, false, false, 3},
                          {2.5, true, false, 4},
                          {1.5, false, true, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vmag);
        TStarChart chart;
        chart.DrawingEnabled = false;
        OnlyItems(chart, {item::Stars});
        chart.AttachEphemeris(eph.get());
        chart.FillPaths();
        std::vector<std::unique_ptr<mv::TStar>> table(mv::kStarSlots);
        auto s = std::make_unique<mv::TStar>();
        s->RA2000 = 100;
        s->Dec2000 = 20;
        s->Vmag = c.vmag;
        s->MarkAsVariable = c.variable;
        s->MarkAsDouble = c.dbl;
        table[5] = std::move(s);
        chart.SetStars(std::move(table), true);
        chart.SetView(90, 20, 100);
        const QImage img = chart.RenderImage(QSize(900, 900));
        ASSERT_EQ(mv::StarSymbolDiameter(c.vmag, 900), c.n);
        auto gray = [&](int x, int y) { return qGray(img.pixel(450 + x, 450 + y)); };
        // Width of the drawn symbol along the row through the centre.
        int left = 0, right = -1;
        for (int x = -20; x <= 20; ++x)
            if (gray(x, 0) > 90) {
                if (right < left) left = x;
                right = x;
            }
        const int width = right - left + 1;
        // Dark pixels inside the disc (pixel centres less than n/2 - 1 from the centre).
        int dark = 0;
        for (int y = -c.n; y < c.n; ++y)
            for (int x = -c.n; x < c.n; ++x)
                if (std::hypot(x + 0.5, y + 0.5) < c.n / 2.0 - 1 && gray(x, y) < 100) ++dark;
        if (c.dbl) {
            EXPECT_GE(width, c.n + 4);  // two strokes of 2 pixels beyond the disc
        } else {
            EXPECT_NEAR(width, c.n, 1);
        }
        if (c.variable && c.n / 2 < 3) {
            // Only the outline: the centre stays dark.
            EXPECT_LT(gray(0, 0), 100);
            EXPECT_LT(gray(-1, -1), 100);
        } else if (c.variable) {
            // A filled disc with a ring of background colour of diameter n - 4.
            EXPECT_GT(gray(0, 0), 200);
            EXPECT_GT(dark, 4);
        } else {
            EXPECT_EQ(dark, 0);
        }
    }
}

TEST(StarChartHorizontal, SunBelowHorizonAtMidnightAndTheHorizonLine)
{
    mv::test::EnsureGuiApp();
    // Berlin, 2025-01-01 0h local mean time (13.4 E: 23:06:24 UT the day before).
    const long double jd = 2460676.5L - 13.4L / 360;
    auto eph = std::make_unique<mv::TEphemeris>(404, "");
    eph->Observer().SetGeoLatitude(52.52L * M_PI / 180);
    eph->Observer().SetGeoLongitude(-13.4L * M_PI / 180);
    eph->SetEphMode(6);
    eph->DateTimeList().Clear();
    eph->DateTimeList().Add(jd);
    for (int b : {9, 10})
        for (int c = 0; c < 3; ++c) eph->SetSelected(b, c, true);
    eph->Calculate();
    TStarChart chart;
    chart.DrawingEnabled = false;
    chart.AttachEphemeris(eph.get());
    ASSERT_TRUE(chart.Horizontal());
    chart.FillPaths();
    chart.InvalidateTimeIndex();
    chart.SetTimeIndex(0);
    const auto& sun = chart.Series()[10].Current;
    std::printf("Sun at local midnight: azimuth %.2f, altitude %.2f\n", static_cast<double>(sun.Lon),
                static_cast<double>(sun.Lat));
    EXPECT_LT(sun.Lat, -50);  // below the horizon, near the lower culmination (-61)
    // All-sky chart around the zenith: the Sun's colour appears nowhere.
    OnlyItems(chart, {10});
    chart.SetItemColor(10, 0xFFFFFF00u);
    chart.SetView(180, 90, 0);
    QImage img = chart.RenderImage(QSize(400, 400));
    int yellow = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() > 200 && c.green() > 200 && c.blue() < 80) ++yellow;
        }
    EXPECT_EQ(yellow, 0);
    // Looking south at altitude 30 with a 90-degree field on 900 pixels: the
    // horizon crosses the middle column 30 x 10 pixels below the centre.
    chart.SetItemColor(item::Grid, 0xFFFF00FFu);
    chart.SetItemColor(item::Background, 0xFF000000u);
    chart.SetView(90, 30, 0);  // azimuth 0 counts from the south
    img = chart.RenderImage(QSize(900, 900));
    double x = 0, y = 0;
    ASSERT_TRUE(mv::test::Centroid(
        img, 450.5, 750, 40, [](QRgb c) { return qRed(c) > 100 && qBlue(c) > 100 && qGreen(c) < 80 ? qRed(c) : 0; }, x,
        y));
    std::printf("horizon line at y = %.2f (expected 750)\n", y);
    EXPECT_NEAR(y, 750, 1.0);
    // Below it the ground colour, above the sky (background).
    const QColor ground = img.pixelColor(450, 800), sky = img.pixelColor(450, 700);
    EXPECT_EQ(ground.red(), static_cast<int>(std::lrint(0.16 * 255)));
    EXPECT_EQ(sky.red(), 0);
}

TEST(StarChartMoon, PhaseFacesTheSunAndTheShadowNearTheNode)
{
    mv::test::EnsureGuiApp();
    struct Case {
        long double jd;
        const char* what;
        bool shadow;
    };
    // 2022-11-08 11:00 UT total lunar eclipse; 2024-08-19 18:26 UT full moon
    // far from the node; 2025-01-06 23:56 UT first quarter.
    const Case cases[] = {{2459892.0L - 1.0L / 24, "eclipse", true},
                          {2460542.268L, "full moon off the node", false},
                          {2460682.497L, "first quarter", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto eph = Engine(3, {c.jd});
        TStarChart chart;
        chart.DrawingEnabled = false;
        OnlyItems(chart, {9, 10});
        chart.SetItemColor(9, 0xFFFFFFFFu);
        chart.SetItemColor(item::Shadow, 0xFF00FF00u);
        chart.AttachEphemeris(eph.get());
        chart.FillPaths();
        chart.SetEpoch(c.jd);
        chart.InvalidateTimeIndex();
        chart.SetTimeIndex(0);
        chart.SetViewAngle(8);
        ASSERT_TRUE(chart.CenterOnBody(9));
        const QImage img = chart.RenderImage(QSize(800, 800));
        const int d = mv::BodyDiameter(1.16178e-5, static_cast<double>(chart.Series()[9].Current.Dist), 100);
        int green = 0;
        for (int y = 0; y < 800; y += 2)
            for (int x = 0; x < 800; x += 2) {
                const QColor col = img.pixelColor(x, y);
                if (col.green() > 30 && col.red() < col.green() / 2) ++green;
            }
        EXPECT_EQ(green > 0, c.shadow) << green;
        if (std::string(c.what) == "first quarter") {
            // The Sun lies west, to the right: the right half is lit, the left dark.
            const int r = d / 4;
            const int litRight = qGray(img.pixel(400 + r, 400)), darkLeft = qGray(img.pixel(400 - r, 400));
            std::printf("first quarter: right %d, left %d\n", litRight, darkLeft);
            EXPECT_GT(litRight, 200);
            EXPECT_LT(darkLeft, 160);
        }
    }
}

}  // namespace

namespace {

TEST(StarChartDocument, SectionRoundTripAndDefaults)
{
    mv::test::TTempDir dir("chart_doc");
    TStarChart a;
    a.DrawingEnabled = false;
    a.SetView(33.5, -20, 123.4);
    a.SetEpoch(2460000.5L);
    a.GridMode = 2;
    a.CenteredBody = 5;
    a.HoldCentered = true;
    a.SetItemColor(item::Background, 0xFF101010u);
    a.SetItemFlag(item::Figures, false);
    a.Series()[4].ShowPositions = true;
    {
        mv::TFreeBase store;
        store.SetFileName(dir.File("c.mv"));
        store.SetOpenFlag(mv::TFBOpenFlag::CreateNotExists);
        ASSERT_TRUE(store.Open());
        a.SaveToDocument(store, "Star Chart");
        EXPECT_EQ(store.ReadInteger("Star Chart\\Series\\Series4\\Body", -1), 4);
        store.Close();
    }
    mv::TFreeBase store;
    store.SetFileName(dir.File("c.mv"));
    store.SetOpenFlag(mv::TFBOpenFlag::ReadOnly);
    ASSERT_TRUE(store.Open());
    TStarChart b;
    b.DrawingEnabled = false;
    EXPECT_FALSE(b.LoadFromDocument(store, "Star Chart"));  // HasData was 0
    EXPECT_DOUBLE_EQ(b.ViewAngle(), 33.5);
    EXPECT_DOUBLE_EQ(b.ViewLatitude(), -20);
    EXPECT_DOUBLE_EQ(b.ViewLongitude(), 123.4);
    EXPECT_EQ(b.Epoch(), 2460000.5L);
    EXPECT_EQ(b.GridMode, 2);
    EXPECT_EQ(b.CenteredBody, 5);
    EXPECT_TRUE(b.HoldCentered);
    EXPECT_EQ(b.ItemColor(item::Background), 0xFF101010u);
    EXPECT_FALSE(b.ItemFlag(item::Figures));
    EXPECT_TRUE(b.ItemFlag(item::Stars));
    EXPECT_TRUE(b.Series()[4].ShowPositions);
    EXPECT_FALSE(b.Series()[3].ShowPositions);
    // A section that is not there: the defaults of the table.
    TStarChart c;
    c.DrawingEnabled = false;
    EXPECT_FALSE(c.LoadFromDocument(store, "Nothing"));
    EXPECT_DOUBLE_EQ(c.ViewAngle(), 90);
    EXPECT_DOUBLE_EQ(c.ViewLatitude(), 0.25);
    EXPECT_EQ(c.GridMode, 1);
    EXPECT_EQ(c.CenteredBody, 10);
    EXPECT_EQ(c.ItemColor(item::Background), 0x00FFFFFFu);
    store.Close();
}

}  // namespace
