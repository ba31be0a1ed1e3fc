// The chart's projection, its inverse, the horizontal transformer and the
// symbol rules of the objects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/HorizontalConvention.hpp"
#include "starchart/ChartTransformers.hpp"
#include "starchart/StarChart.hpp"

namespace {

using mv::TS2CTransformer;

TEST(S2CTransformer, PointNinetyDegreesAwayIsOnTheOutlineAndVisible)
{
    TS2CTransformer t;
    t.SetRadius(256);
    t.SetCenter(0, 0);
    // Exactly 90 degrees from the centre: on the outline circle, visible.
    t.SetPoint(90, 0);
    EXPECT_TRUE(t.Visible);
    EXPECT_EQ(std::hypot(t.X, t.Y), 256.0);
    t.SetPoint(0, 90);
    EXPECT_TRUE(t.Visible);
    EXPECT_EQ(t.X, 0);
    EXPECT_EQ(t.Y, -256);
    // A hundredth of a degree farther: not visible.
    t.SetPoint(90.01, 0);
    EXPECT_FALSE(t.Visible);
    t.SetPoint(0, -90);  // the south pole: 90 degrees away too
    EXPECT_TRUE(t.Visible);
    t.SetPoint(180, 0);
    EXPECT_FALSE(t.Visible);
}

TEST(S2CTransformer, EquatorialEastIsLeftHorizontalAzimuthIsRight)
{
    TS2CTransformer t;
    t.SetRadius(900);
    t.SetCenter(0, 0);
    t.SetPoint(1, 0);  // right ascension 1 degree: east of the centre
    EXPECT_LT(t.X, 0);
    EXPECT_EQ(t.Y, 0);
    t.SetPoint(0, 1);  // north: up
    EXPECT_EQ(t.X, 0);
    EXPECT_LT(t.Y, 0);
    t.MirrorX = true;  // horizontal chart: azimuth grows to the right
    t.SetPoint(1, 0);
    EXPECT_GT(t.X, 0);
    EXPECT_EQ(t.X, 10);  // 1 degree at 10 pixels per degree
}

TEST(S2CTransformer, SetScaleAndSetRadius)
{
    TS2CTransformer t;
    EXPECT_EQ(t.Radius, 400);
    EXPECT_DOUBLE_EQ(t.Scale, 400.0 / 180.0);
    t.SetScale(2.1);
    EXPECT_EQ(t.Radius, 189);
    EXPECT_DOUBLE_EQ(t.Scale, 2.1);
    t.SetScale(0);
    t.SetScale(-3);
    EXPECT_EQ(t.Radius, 189);
    t.SetRadius(0);
    EXPECT_EQ(t.Radius, 189);
    // A field of view of 180 degrees in a pane 512 pixels high.
    t.SetScale(512.0 / 180.0);
    EXPECT_EQ(t.Radius, 256);
    EXPECT_DOUBLE_EQ(t.Scale, 256.0 / 90.0);
}

TEST(S2CTransformer, ProjectionAgreesWithTheAngularDistance)
{
    // Distance from the centre in pixels = angular distance x Scale (to the
    // rounding of the pixel), for centres and points all over the sphere.
    TS2CTransformer t;
    t.SetRadius(9000);
    double worst = 0;
    for (double clat : {-89.0, -45.0, 0.25, 30.0, 89.5})
        for (double clon : {0.0, 123.0, 359.0}) {
            t.SetCenter(clon, clat);
            for (double lon = 0; lon < 360; lon += 17)
                for (double lat = -85; lat <= 85; lat += 17) {
                    const double r = M_PI / 180;
                    const double c = std::sin(clat * r) * std::sin(lat * r) +
                                     std::cos(clat * r) * std::cos(lat * r) * std::cos((lon - clon) * r);
                    const double dist = std::acos(std::fmin(1, std::fmax(-1, c))) / r;
                    t.SetPoint(lon, lat);
                    const double err = std::fabs(std::hypot(t.X, t.Y) - dist * t.Scale);
                    worst = std::fmax(worst, err);
                    EXPECT_EQ(t.Visible, dist < 90 + 1e-7) << lon << " " << lat;
                }
        }
    std::printf("largest distance error %.3f px\n", worst);
    EXPECT_LE(worst, 0.71);
}

TEST(S2CTransformer, InverseUndoesTheProjection)
{
    TS2CTransformer t;
    t.SetRadius(1800);
    double worst = 0;
    for (bool mirror : {false, true})
        for (double clat : {-60.0, 0.25, 52.0}) {
            t.MirrorX = mirror;
            t.SetCenter(200, clat);
            for (int x = -700; x <= 700; x += 70)
                for (int y = -700; y <= 700; y += 70) {
                    double lat = 0, lon = 0;
                    t.ChartToSphere(x, y, lat, lon);
                    EXPECT_GE(lon, 0);
                    EXPECT_LT(lon, 360);
                    t.SetPoint(lon, lat);
                    worst = std::fmax(worst, std::hypot(t.X - x, t.Y - y));
                }
        }
    std::printf("largest round-trip error %.3f px\n", worst);
    EXPECT_EQ(worst, 0);
    // x = 0: the centre's longitude, the latitude straight from y.
    t.MirrorX = false;
    t.SetCenter(-10, 20);
    double lat = 0, lon = 0;
    t.ChartToSphere(0, -200, lat, lon);
    EXPECT_DOUBLE_EQ(lon, 350);
    EXPECT_DOUBLE_EQ(lat, 20 + 200 / t.Scale);
}

TEST(S2CTransformer, SettingTheCentreProjectsTheLastPointAgain)
{
    TS2CTransformer t;
    t.SetRadius(900);
    t.SetCenter(0, 0);
    t.SetPoint(10, 0);
    EXPECT_EQ(t.X, -100);
    t.SetCenterLon(10);
    EXPECT_EQ(t.X, 0);
    t.SetCenterLat(-5);
    EXPECT_EQ(t.Y, -50);
}

TEST(E2HTransformer, InverseAndConvention)
{
    mv::TE2HTransformer h;
    h.SetPlace(52.5, 13.4, 34, 1010, 10);
    h.SetTime(2460680.5L);
    for (int conv : {mv::AzimuthFromSouth, mv::AzimuthFromNorth}) {
        mv::SetAzimuthConvention(conv);
        for (bool refr : {false, true}) {
            h.Refraction = refr;
            double worst = 0;
            for (double ra = 5; ra < 360; ra += 40)
                for (double dec = -60; dec <= 80; dec += 20) {
                    double az = 0, alt = 0, ra2 = 0, dec2 = 0;
                    h.EquToHor(ra, dec, az, alt);
                    h.HorToEqu(az, alt, ra2, dec2);
                    worst = std::fmax(worst, std::fabs(std::remainder(ra2 - ra, 360.0)) * std::cos(dec * M_PI / 180));
                    worst = std::fmax(worst, std::fabs(dec2 - dec));
                }
            // The refraction taken off at the refracted altitude differs a little.
            EXPECT_LT(worst, refr ? 0.02 : 1e-9) << conv;
        }
    }
    // The celestial pole stands at the altitude of the latitude, due north.
    h.Refraction = false;
    mv::SetAzimuthConvention(mv::AzimuthFromNorth);
    double az = 0, alt = 0;
    h.EquToHor(0, 90, az, alt);
    EXPECT_NEAR(alt, 52.5, 1e-9);
    EXPECT_NEAR(std::remainder(az, 360.0), 0, 1e-6);
    mv::SetAzimuthConvention(mv::AzimuthFromSouth);
    h.EquToHor(0, 90, az, alt);
    EXPECT_NEAR(az, 180, 1e-6);
}

TEST(ChartRules, GridSteps)
{
    struct Case {
        double scale, centerLat;
        int lon, lat;
    };
    // clang-format off
    const Case cases[] = {
        {11, 0, 15, 15},   // 11 x 10 = 110 is not above 150
        {16, 0, 10, 10},
        {151, 0, 1, 1},
        {31, 0, 5, 5},
        {16, 60, 15, 10},  // longitude spacing shrinks with cos(60) = 0.5
        {40, 60, 10, 5},
    };
    // clang-format on
    for (const Case& c : cases) {
        int lon = 0, lat = 0;
        mv::GridSteps(c.scale, c.centerLat, lon, lat);
        EXPECT_EQ(lat, c.lat) << c.scale;
        EXPECT_EQ(lon, c.lon) << c.scale << " " << c.centerLat;
    }
}

TEST(ChartRules, ConstellationNameAlpha)
{
    EXPECT_EQ(mv::ConstellationNameAlpha(800), 255);
    EXPECT_EQ(mv::ConstellationNameAlpha(1000), 255);
    EXPECT_EQ(mv::ConstellationNameAlpha(2000), 239);
    EXPECT_EQ(mv::ConstellationNameAlpha(11000), 95);
    EXPECT_EQ(mv::ConstellationNameAlpha(12000), 128);  // 63 is below 80
}

TEST(ChartRules, BoundaryEdgeAcrossZeroIsShort)
{
    std::vector<double> ra;
    mv::TStarChart::EdgePoints(359.5, 0.5, ra);
    ASSERT_EQ(ra.size(), 3u);  // n = round(1 + 1.5) = 2 (halves to even), points 0 .. n
    EXPECT_DOUBLE_EQ(ra.front(), -0.5);
    EXPECT_DOUBLE_EQ(ra.back(), 0.5);
    mv::TStarChart::EdgePoints(0.5, 359.5, ra);
    EXPECT_DOUBLE_EQ(ra.front(), -0.5);
    EXPECT_DOUBLE_EQ(ra.back(), 0.5);
    // An ordinary edge runs between its ends, ascending.
    mv::TStarChart::EdgePoints(30, 20, ra);
    EXPECT_EQ(ra.size(), 13u);  // n = round(11.5) = 12
    EXPECT_DOUBLE_EQ(ra.front(), 20);
    EXPECT_DOUBLE_EQ(ra.back(), 30);
    for (std::size_t i = 1; i < ra.size(); ++i) EXPECT_GT(ra[i], ra[i - 1]);
}

TEST(ChartRules, StarSymbolDiameters)
{
    struct Case {
        double vmag;
        int radius, diameter;
    };
    // clang-format off
    const Case cases[] = {
        {0.0, 1500, 10}, {4.5, 700, 2}, {5.6, 700, 0}, {-1.46, 700, 8}, {-1.0, 6000, 14},
        {99, 6000, 4}, {99, 799, 0}, {2.0, 4000, 10}, {2.01, 3999, 6}, {6.5, 2000, 2}, {5.0, 800, 2},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(mv::StarSymbolDiameter(c.vmag, c.radius), c.diameter) << c.vmag << " at R " << c.radius;
    EXPECT_EQ(mv::FaintStarDiameter(7.0), 4);
    EXPECT_EQ(mv::FaintStarDiameter(7.5), 3);
    EXPECT_EQ(mv::FaintStarDiameter(8.9), 2);
    EXPECT_EQ(mv::FaintStarDiameter(9.0), 1);
}

TEST(ChartRules, DeepSkyThresholds)
{
    using mv::DeepSkyVisibility;
    // A galaxy of magnitude 10 at R 5000 is drawn, not labelled; at R 3000 not drawn.
    EXPECT_TRUE(DeepSkyVisibility(4, 10, 5000).Draw);
    EXPECT_FALSE(DeepSkyVisibility(4, 10, 5000).Label);
    EXPECT_FALSE(DeepSkyVisibility(4, 10, 3000).Draw);
    // Globular cluster of exactly 10 at R 5000: not drawn; planetary nebula: drawn.
    EXPECT_FALSE(DeepSkyVisibility(3, 10, 5000).Draw);
    EXPECT_TRUE(DeepSkyVisibility(6, 10, 5000).Draw);
    EXPECT_TRUE(DeepSkyVisibility(6, 10, 5000).Label);
    EXPECT_FALSE(DeepSkyVisibility(3, 5, 1500).Draw);
    // Without a magnitude (99) only at R >= 6000; galaxy clusters likewise.
    for (int kind = 1; kind <= 7; ++kind) {
        EXPECT_FALSE(DeepSkyVisibility(kind, 99, 5999).Draw) << kind;
        EXPECT_TRUE(DeepSkyVisibility(kind, 99, 6000).Draw) << kind;
        EXPECT_TRUE(DeepSkyVisibility(kind, 99, 6000).Label) << kind;
    }
    EXPECT_FALSE(DeepSkyVisibility(5, 1, 4000).Draw);
    // Open clusters and nebulae at the smallest radius: drawn below 2, labelled below 1.
    EXPECT_TRUE(DeepSkyVisibility(1, 1.5, 700).Draw);
    EXPECT_FALSE(DeepSkyVisibility(1, 1.5, 700).Label);
    EXPECT_FALSE(DeepSkyVisibility(7, 2.0, 700).Draw);
}

TEST(ChartRules, BodyDiametersAndShadow)
{
    // The Moon at 0.00257 AU and 20 pixels per degree: 10 pixels.
    EXPECT_EQ(mv::BodyDiameter(mv::ChartBodyRadius(9), 0.00257, 20), 10);
    // Small discs and failed computations give 6.
    EXPECT_EQ(mv::BodyDiameter(mv::ChartBodyRadius(3), 1.5, 20), 6);
    EXPECT_EQ(mv::BodyDiameter(mv::ChartBodyRadius(9), 0, 20), 6);
    EXPECT_EQ(mv::BodyDiameter(1, 0.5, 20), 6);
    // The Sun at 1 AU: 2 x 959.6" = 0.533 degrees; at 100 px/deg 53 pixels.
    EXPECT_EQ(mv::BodyDiameter(mv::ChartBodyRadius(10), 1.0, 100), 53);
    EXPECT_DOUBLE_EQ(mv::ChartBodyRadius(4), 71492.0 / 149597870.0);
    EXPECT_EQ(mv::ChartBodyRadius(2), 0);
    // Earth's shadow at the Moon's mean distance with the Sun at 1 AU: the
    // geometric radii pi_Moon + pi_Sun -/+ s_Sun = 0.9507 + 0.0024 -/+ 0.2666
    // degrees (Explanatory Supplement, before the atmospheric enlargement).
    double ru = 0, rp = 0;
    const double dMoon = 384400.0 / 149597870.7;
    mv::EarthShadowRadii(dMoon, 1.0, ru, rp);
    const double umbra = std::asin(ru / dMoon) * 180 / M_PI, penumbra = std::asin(rp / dMoon) * 180 / M_PI;
    std::printf("umbra %.4f, penumbra %.4f degrees\n", umbra, penumbra);
    EXPECT_NEAR(umbra, 0.6865, 0.002);
    EXPECT_NEAR(penumbra, 1.2197, 0.002);
}

TEST(ChartRules, ItemNames)
{
    EXPECT_EQ(mv::ChartItemByName("faint-stars"), 24);
    EXPECT_EQ(mv::ChartItemByName("Deep-Sky"), 30);
    EXPECT_EQ(mv::ChartItemByName("legend"), 57);
    EXPECT_EQ(mv::ChartItemByName("53"), 53);
    EXPECT_EQ(mv::ChartItemByName("60"), 60);
    EXPECT_EQ(mv::ChartItemByName("61"), -1);
    EXPECT_EQ(mv::ChartItemByName("starz"), -1);
    EXPECT_EQ(mv::ChartItemByName(""), -1);
    EXPECT_EQ(mv::GreekLetter('a'), QString::fromUtf8("α"));
    EXPECT_EQ(mv::GreekLetter('q'), QString::fromUtf8("θ"));
    EXPECT_EQ(mv::GreekLetter('z'), QString::fromUtf8("ζ"));
}

}  // namespace
