// The 3D viewer's scene: paths from a real calculation, the central body,
// labels, zoom limits, sphere sizes, the standard views, the picture, the
// mouse, small bodies with partial coverage and the document section.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include "engine/Ephemeris.hpp"
#include "engine/EphemerisTypes.hpp"
#include "sources/SBECS.hpp"
#include "sources/SBECWriter.hpp"
#include "store/FreeBase.hpp"
#include "time/DateTimeList.hpp"
#include "viewer3d/D3View.hpp"

namespace {

using mv::TD3View;

void EnsureGuiApp()
{
    static int argc = 1;
    static char name[] = "tests_viewer3d";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QGuiApplication> app =
        QGuiApplication::instance() ? nullptr : std::make_unique<QGuiApplication>(argc, argv);
}

// An engine of a type with the planets' positions selected, calculated over
// a list of count instants step days apart from jd0.
std::unique_ptr<mv::TEphemeris> Engine(int mode, long double jd0, int count, long double step)
{
    auto eph = std::make_unique<mv::TEphemeris>(404, "");
    eph->SetEphMode(mode);
    eph->DateTimeList().Clear();
    for (int k = 0; k < count; ++k) eph->DateTimeList().Add(jd0 + k * step);
    for (int b : {0, 1, 3, 4, 5, 6, 7, 8, 10, 13})
        for (int c = 0; c < 3; ++c) eph->SetSelected(b, c, true);
    eph->Calculate();
    return eph;
}

// A view of the engine's results with the given bodies visible.
void Show(TD3View& v, const mv::TEphemeris& eph, std::initializer_list<int> bodies)
{
    v.SetEngine(&eph);
    v.FillPaths();
    for (int id : bodies) v.Series(id).Visible = true;
    v.AfterCalculation();
}

std::size_t SlotOf(int id)
{
    for (std::size_t k = 0; k < mv::kD3DisplayedBodies.size(); ++k)
        if (mv::kD3DisplayedBodies[k] == id) return k;
    return 99;
}

const mv::d3::THudText& NameLabel(const TD3View& v, int id)
{
    return v.Scene().Texts[2 * SlotOf(id)];
}
const mv::d3::THudText& DistanceLabel(const TD3View& v, int id)
{
    return v.Scene().Texts[2 * SlotOf(id) + 1];
}
const mv::d3::TSphere& Sphere(const TD3View& v, int id)
{
    return v.Scene().Spheres[SlotOf(id)];
}

class D3ViewTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureGuiApp(); }
};

TEST_F(D3ViewTest, ScenePositionsAreTheEnginesVectorsOnTheEcliptic)
{
    // Heliocentric ecliptic type: the engine's own ecliptic X, Y, Z columns
    // (a second road from the same vectors) give the expected scene axes
    // X = -y, Y = x, Z = z; once with the equinox of date, once with J2000.
    for (int j2000 : {0, 1}) {
        auto eph = Engine(0, 2461041.5L, 120, 3.0L);
        eph->SetEquinoxJ2000(j2000);
        eph->Calculate();
        TD3View v;
        Show(v, *eph, {0, 1, 3, 4, 5, 6, 7, 8, 13});
        double worst = 0;
        const mv::TDateTimeList& list = eph->DateTimeList();
        for (int id : {0, 1, 3, 4, 5, 6, 7, 8, 13}) {
            const auto& pos = v.Series(id).Positions;
            ASSERT_EQ(pos.Count(), static_cast<std::size_t>(list.Count())) << id;
            for (std::size_t k = 0; k < pos.Count(); ++k) {
                const int i = list.FirstIndex() + static_cast<int>(k);
                EXPECT_EQ(pos[k].Index, i);
                EXPECT_EQ(pos[k].JD, static_cast<double>(list.Items(i)));
                const double x = static_cast<double>(eph->Value(id, mv::colX, i));
                const double y = static_cast<double>(eph->Value(id, mv::colX + 1, i));
                const double z = static_cast<double>(eph->Value(id, mv::colX + 2, i));
                worst = std::max({worst, std::abs(pos[k].X + y), std::abs(pos[k].Y - x), std::abs(pos[k].Z - z)});
            }
        }
        std::printf("largest scene axis error (J2000 %d): %.3g AU\n", j2000, worst);
        EXPECT_LT(worst, 1e-12);
    }
}

TEST_F(D3ViewTest, VenusSitsAtItsPublishedHeliocentricPlace)
{
    // Meeus, Astronomical Algorithms, example 32.a: Venus on 1992 December 20,
    // 0h TD, ecliptic and equinox of date: L = 26.11428, B = -2.62070 degrees,
    // R = 0.724603 AU (VSOP87, truncated to about 1").
    auto eph = std::make_unique<mv::TEphemeris>(404, "");
    eph->SetEphMode(0);
    eph->DateTimeList().Clear();
    eph->DateTimeList().SetUseET(true);
    eph->DateTimeList().Add(2448976.5L);
    for (int c = 0; c < 3; ++c) eph->SetSelected(1, c, true);
    eph->Calculate();
    TD3View v;
    Show(v, *eph, {1});
    const double d = M_PI / 180, l = 26.11428 * d, b = -2.62070 * d, r = 0.724603;
    const auto& p = v.Series(1).Positions[0];
    const double err =
        std::hypot(p.X + r * std::cos(b) * std::sin(l), p.Y - r * std::cos(b) * std::cos(l), p.Z - r * std::sin(b));
    std::printf("Venus against Meeus 32.a: %.3g AU\n", err);
    EXPECT_LT(err, 1e-5);  // 1e-5 AU is 3" at Venus' distance
}

TEST_F(D3ViewTest, EarthAsCentralBodySitsAtTheOriginAndTheSunShowsTheDistance)
{
    auto eph = Engine(0, 2461041.5L, 30, 1.0L);
    TD3View v;
    Show(v, *eph, {3, 13});
    v.SetCentralBody(13);
    eph->SetGridRowIndex(5);
    v.SetTimeIndex(5);
    const auto& earth = Sphere(v, 13);
    EXPECT_TRUE(earth.Visible);
    EXPECT_EQ(earth.Center.X, 0);
    EXPECT_EQ(earth.Center.Y, 0);
    EXPECT_EQ(earth.Center.Z, 0);
    EXPECT_TRUE(DistanceLabel(v, 13).Text.isEmpty());
    EXPECT_EQ(NameLabel(v, 13).Text, QStringLiteral("Earth"));
    // The Earth-Sun distance from the engine's radius vector column.
    const double r = static_cast<double>(eph->Value(13, mv::colDistance, 5));
    EXPECT_EQ(DistanceLabel(v, 10).Text, QString::asprintf("%.3f AU", r));
    EXPECT_TRUE(DistanceLabel(v, 10).Text.endsWith(QStringLiteral(" AU")));
    // The Sun sits opposite the Earth's heliocentric position.
    const auto& sun = Sphere(v, 10);
    EXPECT_NEAR(std::hypot(sun.Center.X, sun.Center.Y, sun.Center.Z), r, 1e-12);
    // Labels: one row of 13 pixels per visible body, in display order (Sun, Earth, Mars).
    EXPECT_EQ(NameLabel(v, 10).Pos, QPointF(5, 2));
    EXPECT_EQ(NameLabel(v, 13).Pos, QPointF(5, 15));
    EXPECT_EQ(DistanceLabel(v, 3).Pos, QPointF(280, 28));
    EXPECT_TRUE(DistanceLabel(v, 3).RightAligned);
    EXPECT_FALSE(NameLabel(v, 0).Visible);
    // Orbit dots are centred on the Earth instant by instant: the Sun's dots
    // are minus the Earth's path.
    const auto& sunDots = v.Scene().Clouds[SlotOf(10)].Points;
    ASSERT_EQ(sunDots.size(), 30u);
    EXPECT_EQ(sunDots[7].X, -v.Series(13).Positions[7].X);
    // Half-tone, half-transparent dots.
    EXPECT_EQ(v.Scene().Clouds[SlotOf(3)].Color, QColor(127, 0, 0, 128));
    // The date label in the list's time scale, without seconds.
    EXPECT_EQ(v.DateLabel(), QStringLiteral("2026-01-06  00:00 (UT)"));
}

TEST_F(D3ViewTest, ZoomIsRefusedPastSixAndOutsideTheRange)
{
    TD3View v;
    v.SetViewScale(5.9);
    v.ZoomIn();  // 6.018
    EXPECT_FLOAT_EQ(v.ViewScale(), 5.9f);
    v.ZoomOut();
    EXPECT_FLOAT_EQ(v.ViewScale(), 5.9f / 1.02f);
    for (double bad : {0.0, -1.0, 6.0001, std::numeric_limits<double>::quiet_NaN()}) {
        v.SetViewScale(bad);
        EXPECT_FLOAT_EQ(v.ViewScale(), 5.9f / 1.02f) << bad;
    }
    v.SetViewScale(6);
    EXPECT_FLOAT_EQ(v.ViewScale(), 6.0f);
}

TEST_F(D3ViewTest, SphereSizeFactorFollowsTheViewerWidth)
{
    const struct {
        int W, H;
        double F;
    } cases[] = {{300, 200, 1.0}, {400, 300, 1.0},  {1000, 300, 0.5}, {300, 1000, 0.5},
                 {760, 500, 0.7}, {1120, 300, 0.4}, {1600, 900, 0.4}};
    TD3View v;
    v.SetViewScale(0.5);
    for (const auto& c : cases) {
        v.SetViewport(QSize(c.W, c.H));
        EXPECT_NEAR(v.SphereRadius(), c.F * 0.015 / 0.5, 1e-12) << c.W << "x" << c.H;
        EXPECT_NEAR(v.Scene().Spheres[0].Radius, v.SphereRadius(), 1e-12);
        EXPECT_EQ(v.Scene().Texts.back().Pos, QPointF(c.W - 145, 3));
    }
    // Grid and arrow keep their size on screen: scaled by 0.3 / s.
    EXPECT_NEAR(v.Scene().GridScale, 0.6, 1e-12);
    EXPECT_NEAR(v.Scene().ArrowScale, 0.6, 1e-12);
}

TEST_F(D3ViewTest, ElementTypesShowNoBodies)
{
    auto eph = Engine(7, 2461041.5L, 10, 1.0L);
    TD3View v;
    Show(v, *eph, {0, 3, 13});
    EXPECT_EQ(v.DateLabel(), QStringLiteral("No data available."));
    for (int id : mv::kD3DisplayedBodies) EXPECT_TRUE(v.Series(id).Positions.Empty()) << id;
    for (const auto& s : v.Scene().Spheres) EXPECT_FALSE(s.Visible);
    for (const auto& c : v.Scene().Clouds) EXPECT_TRUE(c.Points.empty());
    EXPECT_FALSE(v.HasPositions());
}

TEST_F(D3ViewTest, ResetHidesEverythingAndKeepsTheColours)
{
    auto eph = Engine(0, 2461041.5L, 10, 1.0L);
    TD3View v;
    Show(v, *eph, {0, 3, 13});
    v.SetBodyColor(3, 0x123456);
    v.SetCentralBody(3);
    v.SetShowGrid(false);
    v.SetShowOrbits(false);
    v.Rotate(10, 20);
    EXPECT_TRUE(v.HasPositions());
    EXPECT_NEAR(v.OptimalScale(), 1.5 / 1.3, 0.25);  // Mars' distance
    v.Reset();
    for (int id = 0; id < mv::kD3SeriesCount; ++id) {
        EXPECT_FALSE(v.Series(id).Visible) << id;
        EXPECT_TRUE(v.Series(id).Positions.Empty()) << id;
    }
    EXPECT_FALSE(v.HasPositions());
    EXPECT_EQ(v.OptimalScale(), 1.0);
    EXPECT_FLOAT_EQ(v.ViewScale(), 1.0f);
    EXPECT_EQ(v.CentralBody(), 10);
    EXPECT_TRUE(v.ShowGrid());
    EXPECT_TRUE(v.ShowOrbits());
    EXPECT_EQ(v.BodyColor(3), 0x123456u);
    EXPECT_EQ(v.Scene().Cube.Direction.X, 1);
    for (const auto& s : v.Scene().Spheres) EXPECT_FALSE(s.Visible);
}

TEST_F(D3ViewTest, CentralBodyOutsideTheSetOrWithoutPositionsIsTheSun)
{
    auto eph = Engine(0, 2461041.5L, 10, 1.0L);
    TD3View v;
    Show(v, *eph, {3, 13});
    for (int bad : {2, 9, 11, 12, 17, 19, -1, 200}) {
        v.SetCentralBody(bad);
        EXPECT_EQ(v.CentralBody(), 10) << bad;
    }
    // Small body 2 is a valid choice but has no data here: the scene is
    // centred on the Sun meanwhile, and the choice is kept.
    v.SetCentralBody(15);
    EXPECT_EQ(v.CentralBody(), 15);
    EXPECT_EQ(v.EffectiveCentralBody(), 10);
    EXPECT_EQ(Sphere(v, 10).Center.X, 0);
    EXPECT_TRUE(DistanceLabel(v, 10).Text.isEmpty());
    EXPECT_FALSE(DistanceLabel(v, 3).Text.isEmpty());
}

TEST_F(D3ViewTest, SmallBodyCoveringPartOfTheListIsPairedByInstant)
{
    QTemporaryDir dir;
    const std::string file = dir.filePath(QStringLiteral("Part.mvd")).toStdString();
    mv::TSBECWriterOptions o;
    o.Header.ObjectName = "Part";
    o.Header.PositionScale = 1e8;
    o.Header.VelocityScale = 1e10;
    o.FirstJD = 2451500.5;
    o.NodesPerRecord = 200;
    mv::WriteSBECFile(file, mv::BuildSBECFile(o, [](double jd, mv::TVector& pos, mv::TVector& vel) {
                          const double n = 0.00608, l = n * (jd - 2451545.0);
                          pos = {2.0 * std::cos(l), 2.0 * std::sin(l), 0.0L};
                          vel = {-2.0 * n * std::sin(l), 2.0 * n * std::cos(l), 0.0L};
                      }));
    auto eph = std::make_unique<mv::TEphemeris>(404, "");
    eph->SmallBody(14)->Load(file);
    ASSERT_TRUE(eph->SmallBody(14)->Assigned);
    eph->SetEphMode(0);
    eph->DateTimeList().CreateList(11, 11, 10.0L, 2451600.5L);  // 2451490.5 .. 2451710.5, index -11 .. 11
    for (int b : {13, 14})
        for (int c = 0; c < 3; ++c) eph->SetSelected(b, c, true);
    eph->Calculate();
    TD3View v;
    Show(v, *eph, {13, 14});
    const mv::TDateTimeList& list = eph->DateTimeList();
    const auto& sb = v.Series(14).Positions;
    ASSERT_EQ(sb.Count(), 20u);  // 2451500.5 .. 2451690.5
    EXPECT_EQ(sb[0].Index, -10);
    for (const auto& p : sb) {
        EXPECT_EQ(p.JD, static_cast<double>(list.Items(p.Index)));
        EXPECT_NEAR(p.X, -static_cast<double>(eph->Value(14, mv::colX + 1, p.Index)), 1e-12);
    }
    // An instant the file does not cover: no sphere, no distance, no crash.
    v.SetTimeIndex(-11);
    EXPECT_FALSE(v.Series(14).HasCurrent);
    EXPECT_FALSE(Sphere(v, 14).Visible);
    EXPECT_TRUE(DistanceLabel(v, 14).Text.isEmpty());
    EXPECT_TRUE(NameLabel(v, 14).Visible);
    // A covered one: the position of that very instant.
    v.SetTimeIndex(3);
    ASSERT_TRUE(v.Series(14).HasCurrent);
    EXPECT_EQ(v.Series(14).Current.Index, 3);
    EXPECT_TRUE(Sphere(v, 14).Visible);
    // Centred on the small body: the Earth's dots exist only where both have a
    // position, each against the small body's position at the same instant.
    v.SetCentralBody(14);
    const auto& earthDots = v.Scene().Clouds[SlotOf(13)].Points;
    ASSERT_EQ(earthDots.size(), 20u);
    const auto& earth = v.Series(13).Positions;
    EXPECT_DOUBLE_EQ(earthDots[0].X, earth[1].X - sb[0].X);
    v.SetTimeIndex(11);  // the small body has no position: nothing is placed against it
    EXPECT_FALSE(Sphere(v, 13).Visible);
    EXPECT_TRUE(DistanceLabel(v, 13).Text.isEmpty());
}

TEST_F(D3ViewTest, OneInstantAndEmptyLists)
{
    auto eph = Engine(0, 2461041.5L, 1, 1.0L);
    TD3View v;
    Show(v, *eph, {3, 13});
    EXPECT_EQ(v.Series(3).Positions.Count(), 1u);
    EXPECT_TRUE(Sphere(v, 3).Visible);
    EXPECT_GT(v.OptimalScale(), 0.5);
    v.SetTimeIndex(5);  // outside: ignored
    EXPECT_EQ(v.TimeIndex(), 0);
    const QImage img = v.Picture(200, 100);
    EXPECT_EQ(img.size(), QSize(200, 100));
    TD3View none;
    none.SetTimeIndex(0);
    none.AfterCalculation();
    EXPECT_FALSE(none.HasPositions());
}

TEST_F(D3ViewTest, BodyIsDrawnAtItsProjectedPixelInTheXYPlaneView)
{
    auto eph = Engine(0, 2461041.5L, 60, 5.0L);
    TD3View v;
    Show(v, *eph, {1, 3, 13});
    v.SetShowGrid(false);
    v.SetShowOrbits(false);
    v.XYPlaneView();
    v.SetViewScale(v.OptimalScale());
    const int w = 600, h = 400;
    v.SetViewport(QSize(w, h));
    const QImage img = v.Picture(w, h);
    // Seen from ecliptic north: scene X to the right, scene Y up, one unit
    // s * min(w, h) / 3.2 pixels.
    const double k = v.ViewScale() * std::min(w, h) / 3.2;
    for (int id : {1, 3, 13, 10}) {
        const auto& c = v.Series(id).Current;
        const int px = static_cast<int>(std::floor(w / 2.0 + c.X * k));
        const int py = static_cast<int>(std::floor(h / 2.0 - c.Y * k));
        ASSERT_TRUE(px > 0 && px < w && py > 0 && py < h) << id;
        EXPECT_EQ(QColor(img.pixel(px, py)), mv::D3Color(v.BodyColor(id))) << id << " at " << px << "," << py;
    }
    // The one-pixel black frame and the black background.
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(w - 1, h / 2), qRgb(0, 0, 0));
    // The date label at the top right, in the grid colour.
    bool dateInk = false;
    for (int y = 3; y < 16; ++y)
        for (int x = w - 145; x < w - 2; ++x) dateInk |= QColor(img.pixel(x, y)).value() > 20;
    EXPECT_TRUE(dateInk);
}

TEST_F(D3ViewTest, StandardViewsAndTurnsPlaceTheAxesOnScreen)
{
    TD3View v;
    const auto& scene = v.Scene();
    auto at = [&](double x, double y, double z) { return scene.Project({x, y, z}, 400, 400); };
    // XY plane: X right, Y up, Z towards the eye.
    EXPECT_GT(at(1, 0, 0).X, 200);
    EXPECT_LT(at(0, 1, 0).Y, 200);
    EXPECT_LT(at(0, 0, 1).Depth, at(0, 0, -1).Depth);
    // YZ plane: looking along +X, ecliptic north (Z) up, Y to the left.
    v.YZPlaneView();
    EXPECT_NEAR(at(1, 0, 0).X, 200, 1e-9);
    EXPECT_GT(at(1, 0, 0).Depth, 0);
    EXPECT_LT(at(0, 0, 1).Y, 200);
    EXPECT_LT(at(0, 1, 0).X, 200);
    // Four degrees left and back.
    v.XYPlaneView();
    const auto before = at(1, 0, 0);
    v.Rotate(0, 4);
    EXPECT_NEAR(at(1, 0, 0).X, before.X, 1);  // turning about the screen's up axis foreshortens X
    v.Rotate(0, -4);
    EXPECT_NEAR(at(1, 0, 0).X, before.X, 1e-9);
    EXPECT_NEAR(at(1, 0, 0).Y, before.Y, 1e-9);
    // Pitching by 90 degrees up: the near side (scene Z) goes up, scene Y away from the eye.
    v.Rotate(90, 0);
    EXPECT_NEAR(at(0, 1, 0).Y, 200, 1e-9);
    EXPECT_GT(at(0, 1, 0).Depth, 0);
    EXPECT_LT(at(0, 0, 1).Y, 200);
}

TEST_F(D3ViewTest, MouseActsOnlyAfterAMoveArmedTheDrag)
{
    TD3View v;
    v.ClearDrag();
    v.MousePress(QPoint(10, 10), true);
    EXPECT_FALSE(v.Scene().ArrowVisible);
    EXPECT_FALSE(v.MouseMove(QPoint(50, 10), true, false));  // arms, takes the position
    v.MousePress(QPoint(50, 10), true);
    EXPECT_TRUE(v.Scene().ArrowVisible);
    const auto dir0 = v.Scene().Cube.Direction;
    EXPECT_TRUE(v.MouseMove(QPoint(60, 10), true, false));  // left: the cube turns by 10 degrees
    EXPECT_NEAR(mv::d3::Dot(mv::d3::Normalized(dir0), mv::d3::Normalized(v.Scene().Cube.Direction)),
                std::cos(10 * M_PI / 180), 1e-12);
    v.MouseRelease(true);
    EXPECT_FALSE(v.Scene().ArrowVisible);
    const auto cam0 = v.Scene().Camera.Position;
    EXPECT_TRUE(v.MouseMove(QPoint(60, 30), false, true));  // right: the camera moves around
    EXPECT_NEAR(mv::d3::Length(v.Scene().Camera.Position), mv::d3::Length(cam0), 1e-9);
    EXPECT_GT(mv::d3::Length(v.Scene().Camera.Position - cam0), 1);
    EXPECT_FALSE(v.MouseMove(QPoint(60, 30), false, false));
}

class D3DocumentTest : public D3ViewTest {
protected:
    std::string File(const char* name) { return dir.filePath(QString::fromLatin1(name)).toStdString(); }
    QTemporaryDir dir;
};

TEST_F(D3DocumentTest, SectionRoundTripAndDamagedKeys)
{
    auto eph = Engine(0, 2461041.5L, 20, 2.0L);
    TD3View a;
    Show(a, *eph, {0, 3, 13});
    a.SetBodyColor(3, 0x102030);
    a.SetBackgroundColor(0x050505);
    a.SetGridColor(0x606060);
    a.SetCentralBody(13);
    a.SetShowGrid(false);
    a.YZPlaneView();
    a.Rotate(12, -7);
    a.SetViewScale(1.25);
    a.Series(0).ShowPosition = false;
    a.ToolPanelLeft = 33;
    a.ToolPanelTop = 44;
    a.ToolPanelCollapsed = true;
    {
        mv::TFreeBase store;
        store.SetFileName(File("d.mv"));
        store.SetOpenFlag(mv::TFBOpenFlag::CreateNotExists);
        ASSERT_TRUE(store.Open());
        store.WriteInteger("3D-Viewer\\Stale", 1);
        a.SaveToDocument(store, "3D-Viewer");
        EXPECT_EQ(store.ReadInteger("3D-Viewer\\Stale", -1), -1);  // the node was renewed
        EXPECT_EQ(store.ReadInteger("3D-Viewer\\Colors\\Color50", -1), 0x050505);
        EXPECT_EQ(store.ReadInteger("3D-Viewer\\Colors\\Color51", -1), 0x606060);
        EXPECT_EQ(store.ReadInteger("3D-Viewer\\Colors\\Color3", -1), 0x102030);
        EXPECT_EQ(store.ReadInteger("3D-Viewer\\Series\\Series13\\Body", -1), 13);
        EXPECT_EQ(store.ReadString("3D-Viewer\\Series\\Series13\\Name", ""), "Earth");
        EXPECT_EQ(store.ReadInteger("3D-Viewer\\CentralBody", -1), 13);
        store.Close();
    }
    {
        mv::TFreeBase store;
        store.SetFileName(File("d.mv"));
        store.SetOpenFlag(mv::TFBOpenFlag::ReadOnly);
        ASSERT_TRUE(store.Open());
        TD3View b;
        b.SetEngine(eph.get());
        EXPECT_TRUE(b.LoadFromDocument(store, "3D-Viewer"));
        EXPECT_EQ(b.BodyColor(3), 0x102030u);
        EXPECT_EQ(b.BodyColor(mv::kD3BackgroundColor), 0x050505u);
        EXPECT_EQ(b.BodyColor(mv::kD3GridColor), 0x606060u);
        EXPECT_EQ(b.CentralBody(), 13);
        EXPECT_FALSE(b.ShowGrid());
        EXPECT_FLOAT_EQ(b.ViewScale(), 1.25f);
        EXPECT_TRUE(b.Series(3).Visible);
        EXPECT_FALSE(b.Series(4).Visible);
        EXPECT_FALSE(b.Series(0).ShowPosition);
        EXPECT_EQ(b.ToolPanelLeft, 33);
        EXPECT_TRUE(b.ToolPanelCollapsed);
        for (double t : {0.3, 0.7}) {
            const auto p = a.Scene().Project({t, -t, 2 * t}, 300, 300);
            const auto q = b.Scene().Project({t, -t, 2 * t}, 300, 300);
            EXPECT_NEAR(p.X, q.X, 1e-6);
            EXPECT_NEAR(p.Y, q.Y, 1e-6);
        }
        EXPECT_EQ(b.Series(3).Positions.Count(), 20u);
        // A document without the section (written before the 3D viewer): the view is reset.
        TD3View c;
        c.SetEngine(eph.get());
        c.Series(3).Visible = true;
        EXPECT_TRUE(c.LoadFromDocument(store, "Nothing"));
        EXPECT_FALSE(c.Series(3).Visible);
        EXPECT_TRUE(c.Series(10).Visible);  // a calculation shows the Sun
        EXPECT_FALSE(c.HasPositions());
        store.Close();
    }
    {
        // A section with one key: the other keys' defaults (grid colour
        // 8421504, white bodies, every body shown, the panel collapsed).
        mv::TFreeBase store;
        store.SetFileName(File("e.mv"));
        store.SetOpenFlag(mv::TFBOpenFlag::CreateNotExists);
        ASSERT_TRUE(store.Open());
        store.WriteInteger("3D-Viewer\\ShowGrid", 1);
        TD3View c;
        c.SetEngine(eph.get());
        EXPECT_TRUE(c.LoadFromDocument(store, "3D-Viewer"));
        EXPECT_EQ(c.BodyColor(mv::kD3GridColor), 8421504u);
        EXPECT_EQ(c.BodyColor(3), 16777215u);
        EXPECT_TRUE(c.Series(3).Visible);
        EXPECT_EQ(c.Series(3).Name, "Mars");
        EXPECT_TRUE(c.ToolPanelCollapsed);
        EXPECT_EQ(c.CentralBody(), 10);
        store.Close();
    }
    // Damaged keys: a NaN, a zero vector, parallel axes, a scale out of range,
    // a central body outside the set. The view resets, the rest loads.
    const struct {
        const char* Key;
        double Value;
    } damages[] = {{"3D-Viewer\\Cube\\Up\\X", std::numeric_limits<double>::quiet_NaN()},
                   {"3D-Viewer\\Camera\\Position\\X", 0},
                   {"3D-Viewer\\Scale", 99},
                   {"3D-Viewer\\Scale", -1}};
    for (const auto& d : damages) {
        mv::TFreeBase store;
        store.SetFileName(File("d.mv"));
        store.SetOpenFlag(mv::TFBOpenFlag::CreateNotExists);
        ASSERT_TRUE(store.Open());
        a.SaveToDocument(store, "3D-Viewer");
        store.WriteFloat(d.Key, d.Value);
        if (std::string(d.Key).find("Position") != std::string::npos) {
            store.WriteFloat("3D-Viewer\\Camera\\Position\\Y", 0);
            store.WriteFloat("3D-Viewer\\Camera\\Position\\Z", 0);
        }
        store.WriteInteger("3D-Viewer\\CentralBody", 12);
        TD3View b;
        b.SetEngine(eph.get());
        b.LoadFromDocument(store, "3D-Viewer");
        EXPECT_EQ(b.CentralBody(), 10) << d.Key;
        EXPECT_EQ(b.BodyColor(3), 0x102030u) << d.Key;
        EXPECT_GT(b.ViewScale(), 0) << d.Key;
        EXPECT_LE(b.ViewScale(), 6) << d.Key;
        const auto p = b.Scene().Project({1, 0, 0}, 300, 300);
        EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y)) << d.Key;
        if (std::string(d.Key).find("Scale") == std::string::npos) {
            EXPECT_EQ(b.Scene().Cube.Direction.X, 1) << d.Key;  // back to the XY plane
            EXPECT_FLOAT_EQ(b.ViewScale(), static_cast<float>(b.OptimalScale())) << d.Key;
        }
        store.Close();
    }
}

}  // namespace
