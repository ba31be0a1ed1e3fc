// The parametric plot's definition: the unit factors, points built from a
// real calculation (checked against Meeus's worked examples), the reset when
// the type or the selection changes, and the document section with its
// defaults and damaged keys.
#include "plots/ParamPlotDefinition.hpp"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <cstdio>

#include "PlotTestSupport.hpp"
#include "engine/Ephemeris.hpp"
#include "plots/ParamPlot.hpp"
#include "store/FreeBase.hpp"
#include "time/DateTimeList.hpp"

namespace mv {
namespace {

// A fresh engine with the list of the given JDs (ET).
std::unique_ptr<TEphemeris> Engine(std::int32_t ephMode, std::initializer_list<Extended> jds)
{
    // The engine gets its own JD list, and the tests read point i against entry i of that list.
    auto e = std::make_unique<TEphemeris>(404, "");
    e->SetEphMode(ephMode);
    TDateTimeList& l = e->DateTimeList();
    // Clear empties the list first, so it holds exactly the given JDs in the order given, and the
    // row indexes the tests use match them.
    l.Clear();
    // The JDs are read as ET. The worked examples below are given in TD/TT.
    e->SetUseET(1);
    for (Extended jd : jds) l.Add(jd);
    return e;
}

// The definition is marked as having data, with fixed captions. A successful build shows the X
// caption as the x axis title, and a failed one resets both the captions and HasData.
TParamPlotInfo Info(std::int32_t ephMode, std::int32_t xBody, std::int32_t xCol, std::int32_t yBody, std::int32_t yCol)
{
    TParamPlotInfo i;
    i.EphMode = ephMode;
    i.XBody = xBody;
    i.XColumn = xCol;
    i.YBody = yBody;
    i.YColumn = yCol;
    i.XCaption = "x caption";
    i.YCaption = "y caption";
    i.HasData = true;
    return i;
}

// A factor of 1 means the value stays in the engine's AU or AU per day. 149597870 / 86400 =
// 1731.4568287…, which turns AU per day into km/s. The other factors hold only for the listed
// mode, body and column combinations and unit formats.
TEST(ParamPlotDefinition, UnitFactors)
{
    struct TCase {
        int EphMode, Body, Column, MoonDistFmt, VelocityFmt;
        double Factor;
    };
    // clang-format off
    const TCase cases[] = {
        {3, 9, 2, 1, 0, 149597870.0},         // Moon distance in km
        {2, 9, 2, 2, 0, 23454.706372997854},  // in Earth radii
        {6, 9, 2, 1, 0, 149597870.0},
        {3, 9, 2, 0, 0, 1.0},                 // in AU
        {3, 3, 2, 1, 0, 1.0},                 // Mars' distance stays in AU
        {3, 9, 3, 1, 0, 1.0},                 // only column 2
        {0, 3, 6, 0, 0, 1731.4568287037036},  // heliocentric velocity in km/s
        {1, 3, 9, 0, 0, 1731.4568287037036},
        {1, 3, 9, 0, 1, 1.0},                 // in AU per day
        {0, 3, 5, 0, 0, 1.0},
        {0, 3, 10, 0, 0, 1.0},
        {3, 3, 6, 0, 0, 1.0},                 // not in the apparent types
        {7, 9, 0, 1, 0, 149597870.0},         // the Moon's semi-major axis
        {8, 9, 0, 1, 0, 149597870.0},
        {7, 9, 0, 2, 0, 1.0},                 // Earth radii: only the distance column
        {7, 3, 0, 1, 0, 1.0},
        {9, 9, 0, 1, 0, 1.0},
    };
    // clang-format on
    for (const TCase& c : cases)
        EXPECT_EQ(ParamPlotUnitFactor(c.EphMode, c.Body, c.Column, c.MoonDistFmt, c.VelocityFmt), c.Factor)
            << c.EphMode << " " << c.Body << " " << c.Column << " " << c.MoonDistFmt << " " << c.VelocityFmt;
}

TEST(ParamPlotDefinition, MoonDistanceInTheGridsUnits)
{
    // 1992 April 12, 0h TT (Meeus's example 47.a): the Moon's geocentric
    // apparent distance from swetest 2.10.03 with the JPL DE431 files,
    // 0.002462865 AU (tests/engine/data/ecliptic_swetest.txt), i.e. 368439.3 km.
    // (Meeus's truncated ELP-2000/82 gives 368409.7 km, 30 km less.)
    test::GuiApp();
    auto e = Engine(3, {2448724.5L});
    // Only the column that is plotted is selected, so Calculate fills it.
    e->SetSelected(9, 2, true);
    e->Calculate();
    // The AU value is read once, before the unit changes. The loop checks that MoonDistFmt changes
    // only the plotted value, not the stored one.
    const Extended au = e->Value(9, 2, 0);
    struct TCase {
        int Format;
        double Value;  // Meeus in that unit
        double Tolerance;
    };
    // The swetest distance in AU times kKmPerAU gives the expected value in km.
    const double km = 0.002462865 * kKmPerAU;
    // The same 5 km tolerance is expressed in each unit: 5 / 6378.14 ≈ 0.00078 Earth radii, and 5
    // / kKmPerAU in AU.
    const TCase cases[] = {{1, km, 5.0}, {2, km / 6378.14, 5.0 / 6378.14}, {0, 0.002462865, 5.0 / kKmPerAU}};
    for (const TCase& c : cases) {
        // The format is set on the engine before each build, and BuildParamPlotPoints takes the
        // unit from it at that moment.
        e->MoonDistFmt = static_cast<std::uint8_t>(c.Format);
        // A fresh plot on each pass, so the series holds exactly the one point of this build.
        TParamPlot plot;
        TParamPlotInfo info = Info(3, 9, 2, 9, 2);
        ASSERT_TRUE(BuildParamPlotPoints(*e, plot, info));
        ASSERT_EQ(plot.Series.Count(), 1u);
        const double x = plot.Series.Points[0].X;
        std::printf("Moon distance, format %d: %.6f (swetest DE431 %.6f, error %.6f)\n", c.Format, x, c.Value,
                    x - c.Value);
        EXPECT_NEAR(x, c.Value, c.Tolerance);
        // Exactly the stored AU value times the unit's factor.
        const double factor = c.Format == 1 ? kKmPerAU : c.Format == 2 ? kEarthRadiiPerAU : 1.0;
        // Exact equality: the plotted value is the stored AU value times the unit's factor and
        // nothing else.
        EXPECT_EQ(x, static_cast<double>(au) * factor);
        EXPECT_EQ(plot.XAxis.Title, "x caption");
    }
}

TEST(ParamPlotDefinition, VenusPlaceAsAPoint)
{
    // Meeus example 33.a: Venus on 1992 December 20, 0h TD, apparent
    // right ascension 21h04m41.454s, declination -18 53'16.84".
    test::GuiApp();
    auto e = Engine(3, {2448976.5L});
    // Nutation is switched on before Calculate, because the example's apparent place includes it.
    e->SetNutation(1);
    e->SetSelected(1, 0, true);
    e->SetSelected(1, 1, true);
    e->Calculate();
    TParamPlot plot;
    TParamPlotInfo info = Info(3, 1, 0, 1, 1);
    ASSERT_TRUE(BuildParamPlotPoints(*e, plot, info));
    ASSERT_EQ(plot.Series.Count(), 1u);
    // 21h04m41.454s = 21.0781817 h, and times 15 that is 316.172725 degrees.
    const double ra = (21.0 + 4.0 / 60.0 + 41.454 / 3600.0) * 15.0;
    const double dec = -(18.0 + 53.0 / 60.0 + 16.84 / 3600.0);
    const TDataPoint& p = plot.Series.Points[0];
    // The R.A. difference is scaled by cos(dec), about 0.946 here, so both errors are arcseconds
    // of arc on the sky.
    const double dra = (p.X - ra) * 3600.0 * std::cos(dec * M_PI / 180.0), ddec = (p.Y - dec) * 3600.0;
    std::printf("Venus 1992-12-20 as a point: R.A. error %.3f\", Dec error %.3f\" (Meeus 33.a)\n", dra, ddec);
    EXPECT_LT(std::fabs(dra), 2.0);
    EXPECT_LT(std::fabs(ddec), 2.0);
    // The point carries the list's JD and the list's time shift, which the label texts are built
    // from.
    EXPECT_EQ(p.JD, 2448976.5L);
    EXPECT_EQ(p.TimeShift, e->DateTimeList().TimeShift());
}

TEST(ParamPlotDefinition, TheDefinitionHoldsOnlyForItsTypeAndSelection)
{
    test::GuiApp();
    // Three consecutive days starting at J2000.0, so the series must have three points.
    auto e = Engine(3, {2451545.0L, 2451546.0L, 2451547.0L});
    e->SetSelected(3, 0, true);
    e->SetSelected(3, 1, true);
    e->Calculate();
    TParamPlot plot;
    TParamPlotInfo info = Info(3, 3, 0, 3, 1);
    ASSERT_TRUE(BuildParamPlotPoints(*e, plot, info));
    EXPECT_EQ(plot.Series.Count(), 3u);
    for (int i = 0; i < 3; ++i) {
        // Row i of the engine's columns 0 and 1 of body 3 becomes point i, unchanged.
        EXPECT_EQ(plot.Series.Points[i].X, static_cast<double>(e->Value(3, 0, i)));
        EXPECT_EQ(plot.Series.Points[i].Y, static_cast<double>(e->Value(3, 1, i)));
    }
    double x = 0, y = 0;
    // A single row is looked up through the same definition and gives the same x as the built
    // point.
    EXPECT_TRUE(ParamPlotPointAt(*e, info, 1, x, y));
    EXPECT_EQ(x, plot.Series.Points[1].X);
    EXPECT_FALSE(ParamPlotPointAt(*e, info, 3, x, y));  // beyond the list

    // Another type: the plot resets.
    e->SetEphMode(2);
    e->Calculate();
    EXPECT_FALSE(BuildParamPlotPoints(*e, plot, info));
    EXPECT_FALSE(info.HasData);
    EXPECT_EQ(plot.Series.Count(), 0u);
    EXPECT_EQ(plot.XAxis.Title, "X");
    EXPECT_EQ(plot.Series.Style, 2);

    // A column no longer selected: likewise.
    e->SetEphMode(3);
    e->Calculate();
    // The failed build cleared HasData, so the definition is made again.
    info = Info(3, 3, 0, 3, 1);
    ASSERT_TRUE(BuildParamPlotPoints(*e, plot, info));
    // With column 1 deselected and recalculated, the definition no longer matches the selection.
    e->SetSelected(3, 1, false);
    e->Calculate();
    EXPECT_FALSE(BuildParamPlotPoints(*e, plot, info));
    EXPECT_EQ(plot.Series.Count(), 0u);
}

// Each test gets an empty document file in its own temporary directory, created because it does
// not yet exist.
class ParamPlotDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::GuiApp();
        ASSERT_TRUE(dir.isValid());
        store.SetFileName(std::filesystem::path(dir.path().toStdString()) / "doc.mv");
        store.SetOpenFlag(TFBOpenFlag::CreateNotExists);
        ASSERT_TRUE(store.Open());
    }
    // dir is declared before store, so store is destroyed first and the file is released before
    // the directory is removed.
    QTemporaryDir dir;
    TFreeBase store;
};

TEST_F(ParamPlotDocumentTest, RoundTrip)
{
    TParamPlot plot;
    TParamPlotInfo info;
    // The plot starts from the reset values, and each field below is then changed away from its
    // default.
    ResetParamPlot(plot, info);
    plot.SetBgColor(0x123456);
    plot.SetPlotColor(0xABCDEF);
    plot.SetPreserveAspectRatio(false);
    plot.Detect360 = false;
    TSeries& s = plot.Series;
    s.Style = 0;
    s.Visible = false;
    s.LineWidth = 3;
    s.LineColor = 0x010203;
    s.PointColor = 0x040506;
    s.PointSize = 3;
    s.PointStyle = 3;
    s.LabelColor = 0x070809;
    s.LabelFormat = 6;
    s.Frequency = 17;
    plot.XAxis.ShowGrid = false;
    plot.XAxis.GridColor = 0x0A0B0C;
    plot.XAxis.GridStyle = 2;
    plot.XAxis.Ticks = 9;
    plot.YAxis.GridStyle = 1;
    plot.YAxis.Ticks = 25;
    info = Info(5, 3, 0, 9, 2);
    info.XCaption = "Mars: R.A.";
    info.YCaption = "Moon: Distance";
    // A stale key of an earlier save does not survive.
    store.WriteInteger("ParamPlot\\Stale", 1);
    SaveParamPlotToDocument(store, "ParamPlot", plot, info);
    EXPECT_EQ(store.ReadInteger("ParamPlot\\Stale", -1), -1);
    // Series.Visible is stored under the key Show.
    EXPECT_EQ(store.ReadInteger("ParamPlot\\Series\\Show", -1), 0);
    EXPECT_EQ(store.ReadString("ParamPlot\\PlotInfo\\YCaption", ""), "Moon: Distance");

    TParamPlot back;
    TParamPlotInfo backInfo;
    ASSERT_TRUE(LoadParamPlotFromDocument(store, "ParamPlot", back, backInfo));
    // The definition round-trips exactly, including its captions and HasData.
    EXPECT_EQ(backInfo, info);
    EXPECT_EQ(back.BgColor(), 0x123456u);
    EXPECT_EQ(back.PlotColor(), 0xABCDEFu);
    EXPECT_FALSE(back.PreserveAspectRatio());
    EXPECT_FALSE(back.Detect360);
    const TSeries& b = back.Series;
    EXPECT_EQ(b.Style, 0);
    EXPECT_FALSE(b.Visible);
    EXPECT_EQ(b.LineWidth, 3);
    EXPECT_EQ(b.LineColor, 0x010203u);
    EXPECT_EQ(b.PointColor, 0x040506u);
    EXPECT_EQ(b.PointSize, 3);
    EXPECT_EQ(b.PointStyle, 3);
    EXPECT_EQ(b.LabelColor, 0x070809u);
    EXPECT_EQ(b.LabelFormat, 6);
    EXPECT_EQ(b.Frequency, 17);
    EXPECT_FALSE(back.XAxis.ShowGrid);
    EXPECT_EQ(back.XAxis.GridColor, 0x0A0B0Cu);
    EXPECT_EQ(back.XAxis.GridStyle, 2);
    EXPECT_EQ(back.XAxis.Ticks, 9);
    EXPECT_EQ(back.YAxis.GridStyle, 1);
    EXPECT_EQ(back.YAxis.Ticks, 25);
    // On load the X caption becomes the x axis title.
    EXPECT_EQ(back.XAxis.Title, "Mars: R.A.");
}

// An empty document still loads. Fields without a key take their defaults, and the info is
// replaced by a default TParamPlotInfo.
TEST_F(ParamPlotDocumentTest, MissingKeysTakeTheirDefaults)
{
    TParamPlot plot;
    TParamPlotInfo info = Info(3, 3, 0, 3, 1);
    plot.SetBgColor(0x445566);
    ASSERT_TRUE(LoadParamPlotFromDocument(store, "ParamPlot", plot, info));
    EXPECT_EQ(info, TParamPlotInfo{});
    // The background colour is the one field that keeps the plot's current value when its key is
    // missing.
    EXPECT_EQ(plot.BgColor(), 0x445566u);  // the current value
    EXPECT_TRUE(plot.PreserveAspectRatio());
    EXPECT_TRUE(plot.Detect360);
    // The default style is 1, unlike the reset style 2 that a failed load leaves.
    EXPECT_EQ(plot.Series.Style, 1);
    EXPECT_TRUE(plot.Series.Visible);
    EXPECT_EQ(plot.Series.LineWidth, 1);
    EXPECT_EQ(plot.Series.LineColor, 0x800000u);
    EXPECT_EQ(plot.Series.PointColor, 0x800000u);
    EXPECT_EQ(plot.Series.PointSize, 5);
    EXPECT_EQ(plot.Series.PointStyle, 1);
    EXPECT_EQ(plot.Series.LabelColor, 0x000080u);
    EXPECT_EQ(plot.Series.LabelFormat, 0);
    EXPECT_EQ(plot.Series.Frequency, 0);
    for (const TAxisSettings* a : {&plot.XAxis, &plot.YAxis}) {
        EXPECT_TRUE(a->ShowGrid);
        EXPECT_EQ(a->GridColor, 0x808080u);
        EXPECT_EQ(a->GridStyle, 0);
        EXPECT_EQ(a->Ticks, 5);
    }
}

TEST_F(ParamPlotDocumentTest, DamagedKeysResetThePlot)
{
    // Each value lies outside its key's accepted range.
    const std::pair<const char*, std::int32_t> damage[] = {
        {"\\Series\\Style", 7},        {"\\Series\\PointStyle", -1}, {"\\Series\\LabelFormat", 99},
        {"\\Series\\PointSize", 1000}, {"\\Series\\LineWidth", -3},  {"\\Series\\Frequency", -10},
        {"\\XAxis\\Style", 5},         {"\\YAxis\\Ticks", 0},        {"\\PlotInfo\\EphMode", 10},
        {"\\PlotInfo\\XBody", 20},     {"\\PlotInfo\\YBody", -1},    {"\\PlotInfo\\XColumn", 12},
        {"\\PlotInfo\\YColumn", -5},
    };
    // Every pass saves a valid section first, so only one damaged key is present at a time.
    for (const auto& [key, value] : damage) {
        TParamPlot plot;
        TParamPlotInfo info = Info(3, 3, 0, 3, 1);
        info.XCaption = "Mars: R.A.";
        SaveParamPlotToDocument(store, "ParamPlot", plot, info);
        store.WriteInteger(std::string("ParamPlot") + key, value);
        TParamPlot back;
        TParamPlotInfo backInfo;
        // Any single out-of-range key makes the whole load fail, not just that field.
        EXPECT_FALSE(LoadParamPlotFromDocument(store, "ParamPlot", back, backInfo)) << key;
        EXPECT_FALSE(backInfo.HasData) << key;
        EXPECT_EQ(back.Series.Style, 2) << key;  // the pane's reset values
        EXPECT_EQ(back.XAxis.Title, "X") << key;
    }
    // Colours out of the 24 bits are cut to them; a string where an integer
    // belongs reads as the default.
    TParamPlot plot;
    TParamPlotInfo info;
    SaveParamPlotToDocument(store, "ParamPlot", plot, info);
    store.WriteInteger("ParamPlot\\Series\\LineColor", -1);
    // The integer entry is removed first, so the key afterwards holds only the string.
    store.GetEntry("ParamPlot\\Series\\Style", TFBKind::Integer)->Destroy();
    store.WriteString("ParamPlot\\Series\\Style", "lines");
    TParamPlot back;
    EXPECT_TRUE(LoadParamPlotFromDocument(store, "ParamPlot", back, info));
    // -1 keeps its low 24 bits, so it reads as 0xFFFFFF.
    EXPECT_EQ(back.Series.LineColor, 0xFFFFFFu);
    // A string where an integer belongs does not make the load fail. It reads as the default style
    // 1.
    EXPECT_EQ(back.Series.Style, 1);
}

}  // namespace
}  // namespace mv
