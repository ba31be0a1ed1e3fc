// The XY plot's model with a real engine: units and factors, the rebuild
// rules (type change, secondary-only series, gaps), x label kinds and tick
// texts, the "XYPlot" document keys in both layouts, damaged keys, the XY
// plot's part of the older stream documents, and the 47 marker symbols.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <cmath>
#include <filesystem>
#include <set>

#include "common/ValueStream.hpp"
#include "engine/Ephemeris.hpp"
#include "plots/XYMarkers.hpp"
#include "plots/XYPlotModel.hpp"
#include "sources/SBECS.hpp"
#include "sources/SBECWriter.hpp"
#include "store/FreeBase.hpp"
#include "time/DateTimeList.hpp"
#include "time/JulianDate.hpp"
#include "time/TextFormats.hpp"

using namespace mv;
namespace fs = std::filesystem;

namespace {

// A QGuiApplication for the painter tests (offscreen platform).
QGuiApplication& App()
{
    static int argc = 1;
    static char name[] = "tests_plots";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return *app;
}

// Each test gets a fresh engine and its own scratch directory, named from the process id and the
// test name, so concurrent runs and separate tests never share a document file; TearDown deletes
// the directory again.
class XYPlotModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        eph = std::make_unique<TEphemeris>(404, "");
        dir = fs::temp_directory_path() / ("mv_xyplot_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left behind by an earlier run with the same process id and test name
        // before the directory is recreated empty.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Calculates type mode over n steps of step days from jd0.
    void Calculate(int mode, int steps, Extended step, Extended jd0 = 2461406.5L)
    {
        // The order is required: the type is set first, then the date list is built, and only then
        // does Calculate fill the values that PrepareRebuild and SeriesPoints read. A list of n
        // steps holds n + 1 instants; 40 steps give the 41 points expected below.
        eph->SetEphMode(mode);
        eph->DateTimeList().CreateList(steps, 0, step, jd0);
        eph->Calculate();
    }
    // Selects the body and column in the engine as well as filling the slot, because a rebuild
    // drops series whose column is not selected. It returns a reference into m.Info.Series, so
    // callers can then change the series' looks.
    TXYSeries& Use(TXYPlotModel& m, int slot, int body, int col, bool secondary = false)
    {
        eph->SetSelected(body, col, true);
        TXYSeries& s = m.Info.Series[slot];
        s.HasData = true;
        s.Body = static_cast<std::uint8_t>(body);
        s.Column = col;
        s.SecYAxis = secondary;
        s.Caption = eph->BodyName(body) + ": " + eph->ColumnCaption(col);
        return s;
    }
    // Replaces any earlier store with a new document in the scratch directory. The version keys
    // written here decide how LoadFromDocument reads the file: minor 1 or 2 picks which layout
    // wins, and major 2 leaves the plot reset. The fixture keeps ownership of the returned store.
    TFreeBase& Store(int major, int minor)
    {
        store = std::make_unique<TFreeBase>();
        store->SetFileName(dir / "doc.mv");
        store->SetOpenFlag(TFBOpenFlag::CreateNotExists);
        EXPECT_TRUE(store->Open());
        store->WriteInteger("Version\\Major", major);
        store->WriteInteger("Version\\Minor", minor);
        return *store;
    }

    std::unique_ptr<TEphemeris> eph;
    std::unique_ptr<TFreeBase> store;
    fs::path dir;
};

}  // namespace

// Table-driven check of the unit kind and the factor applied to the engine's value, for each type,
// body and column under the given distance and velocity formats.
TEST_F(XYPlotModelTest, UnitKindsAndFactorsByTypeAndFormat)
{
    struct TCase {
        int Mode, Body, Col, MoonFmt, VelFmt, Unit;
        double Factor;
    };
    // clang-format off
    const TCase cases[] = {
        {0, 3, 0, 1, 0, xuDegrees, 1},      {0, 3, 2, 1, 0, xuAU, 1},
        {0, 3, 6, 1, 0, xuKmPerSec, 1731.4568287037036}, {0, 3, 9, 1, 1, xuAUPerDay, 1},
        {0, 3, 10, 1, 0, xuUnitless, 1},    {1, 5, 11, 1, 0, xuDegrees, 1},
        {2, 9, 2, 0, 0, xuAU, 1},           {2, 9, 2, 1, 0, xuKm, 149597870.0},
        {2, 9, 5, 2, 0, xuEarthRadii, 23454.706372997854}, {2, 3, 2, 1, 0, xuAU, 1},
        {2, 3, 8, 1, 0, xuArcsec, 1},       {2, 3, 9, 1, 0, xuDegrees, 1},   {2, 3, 6, 1, 0, xuUnitless, 1},
        {3, 3, 9, 1, 0, xuUnitless, 1},     {3, 9, 3, 1, 0, xuKm, 149597870.0},
        {4, 9, 2, 1, 0, xuKm, 149597870.0}, {5, 9, 3, 1, 0, xuUnitless, 149597870.0},
        {6, 10, 1, 1, 0, xuDegrees, 1},     {6, 10, 8, 1, 0, xuArcsec, 1},
        {7, 9, 0, 1, 0, xuKm, 149597870.0}, {7, 9, 0, 2, 0, xuEarthRadii, 1}, {7, 3, 0, 1, 0, xuAU, 1},
        {7, 3, 3, 1, 0, xuDegrees, 1},      {8, 9, 1, 1, 0, xuUnitless, 1},
        {9, 9, 0, 1, 0, xuUnitless, 1},
    };
    // clang-format on
    for (const TCase& c : cases) {
        // Names the failing case in the output, since every case runs through the same two
        // expectations.
        SCOPED_TRACE("type " + std::to_string(c.Mode) + " body " + std::to_string(c.Body) + " column " +
                     std::to_string(c.Col));
        eph->SetEphMode(c.Mode);
        eph->MoonDistFmt = static_cast<std::uint8_t>(c.MoonFmt);
        eph->VelocityFmt = static_cast<std::uint8_t>(c.VelFmt);
        EXPECT_EQ(TXYPlotModel::UnitKind(*eph, c.Col, c.Body), c.Unit);
        // The doubles are compared exactly, so the factor must be computed to the same value. For
        // example, 1731.4568287037036 is 149597870 / 86400, kilometers per AU divided by seconds
        // per day.
        EXPECT_EQ(TXYPlotModel::UnitFactor(*eph, c.Col, c.Body), c.Factor);
    }
    EXPECT_EQ(XYUnitCaption(xuMixed), "(mixed units)");
    EXPECT_EQ(XYUnitCaption(xuUnitless), "");
    EXPECT_EQ(XYUnitLongName(xuAU), "astronomical units (AU)");
}

TEST_F(XYPlotModelTest, AxisUnitsMixAndTheSecondaryOnlyPlotMovesLeft)
{
    Calculate(2, 10, 1.0L);
    eph->MoonDistFmt = 1;
    TXYPlotModel m;
    m.Reset(2);
    Use(m, 0, 3, 2);  // Mars distance [AU]
    m.UpdateAxisUnits(*eph);
    EXPECT_EQ(m.YUnit, xuAU);
    EXPECT_TRUE(m.PrimaryUsed);
    EXPECT_FALSE(m.SecondaryUsed);
    // Body 9, column 2 is reported in km under MoonDistFmt 1 (see the unit table), while Mars is
    // in AU, so the shared primary axis becomes mixed.
    Use(m, 1, 9, 2);  // the Moon's distance in km on the same axis
    m.UpdateAxisUnits(*eph);
    EXPECT_EQ(m.YUnit, xuMixed);
    EXPECT_EQ(XYUnitCaption(m.YUnit), "(mixed units)");

    // Only the secondary axis used: the rebuild moves the series to the left.
    TXYPlotModel s;
    s.Reset(2);
    Use(s, 3, 10, 0, true);
    s.Settings.GridLayer = 2;
    s.UpdateAxisUnits(*eph);
    EXPECT_TRUE(s.SecondaryUsed);
    EXPECT_FALSE(s.PrimaryUsed);
    ASSERT_TRUE(s.PrepareRebuild(*eph));
    EXPECT_FALSE(s.Info.Series[3].SecYAxis);
    EXPECT_EQ(s.YUnit, xuDegrees);
    EXPECT_EQ(s.Y2Unit, xuNone);
    EXPECT_EQ(s.Settings.GridLayer, 1);
}

TEST_F(XYPlotModelTest, UnitMessagesAsTheUserReadsThem)
{
    // When the existing unit is unitless, the message leaves out the "in ..." phrase.
    EXPECT_EQ(TXYPlotModel::UnitMessage(false, xuAU),
              "The primary y-axis is already scaled in astronomical units (AU). Continuing this operation will "
              "scale the axis in mixed units.");
    EXPECT_EQ(TXYPlotModel::UnitMessage(false, xuUnitless),
              "The primary y-axis is already scaled (unitless). Continuing this operation will scale the axis in "
              "mixed units.");
    EXPECT_EQ(TXYPlotModel::UnitMessage(true, xuKm),
              "The secondary y-axis is already scaled in kilometers. Continuing this operation will scale the axis "
              "in mixed units.");
}

TEST_F(XYPlotModelTest, TypeChangeEmptiesThePlotWhileADateChangeKeepsIt)
{
    Calculate(3, 20, 1.0L);
    TXYPlotModel m;
    m.Reset(3);
    Use(m, 0, 9, 1);
    m.UpdateAxisUnits(*eph);
    ASSERT_TRUE(m.PrepareRebuild(*eph));
    // New dates, same type: kept.
    Calculate(3, 40, 2.0L, 2461000.5L);
    ASSERT_TRUE(m.PrepareRebuild(*eph));
    EXPECT_TRUE(m.Info.Series[0].HasData);
    EXPECT_EQ(m.SeriesPoints(*eph, 0).X.size(), 41u);
    // A new type: emptied, bound to the new type, captions "series n".
    Calculate(2, 40, 2.0L, 2461000.5L);
    EXPECT_FALSE(m.PrepareRebuild(*eph));
    EXPECT_FALSE(m.HasSeries());
    EXPECT_EQ(m.Info.EphMode, 2);
    EXPECT_EQ(m.Info.Series[5].Caption, "series 5");
    EXPECT_FALSE(m.PrimaryUsed);
    // A deselected column drops its series at the next rebuild.
    Use(m, 2, 10, 0);
    m.UpdateAxisUnits(*eph);
    eph->SetSelected(10, 0, false);
    ASSERT_TRUE(m.PrepareRebuild(*eph));
    EXPECT_FALSE(m.Info.Series[2].HasData);
}

TEST_F(XYPlotModelTest, RowsWithoutAValueLeaveNoPoint)
{
    // A small body whose file covers JD 2451500.5 .. 2451699.5; the list
    // runs from before its start to after its end.
    const std::string file = (dir / "Gappy.mvd").string();
    // Builds a small-body file for a circular orbit in the reference plane of radius 2 with an
    // angular rate n per day. The velocity is the time derivative of the position, so the radius
    // vector is 2 at every node.
    TSBECWriterOptions o;
    o.Header.ObjectName = "Gappy";
    o.Header.PositionScale = 1e8;
    o.Header.VelocityScale = 1e10;
    o.FirstJD = 2451500.5;
    o.NodesPerRecord = 200;
    WriteSBECFile(file, BuildSBECFile(o, [](double jd, TVector& pos, TVector& vel) {
                      const double n = 0.00608, a = 2.0, l = n * (jd - 2451545.0);
                      pos = {a * std::cos(l), a * std::sin(l), 0.0L};
                      vel = {-a * n * std::sin(l), a * n * std::cos(l), 0.0L};
                  }));
    eph->SmallBody(14)->Load(file);
    ASSERT_TRUE(eph->SmallBody(14)->Assigned);
    TXYPlotModel m;
    m.Reset(0);
    Use(m, 0, 14, 2);
    // The calculation runs after Use so the column is selected. Its 22 steps of 10 days from
    // 2451490.5 give 23 instants up to 2451710.5. The first instant lies before the file starts
    // and the last two lie after it ends, which leaves 20 instants with a value.
    Calculate(0, 22, 10.0L, 2451490.5L);
    ASSERT_TRUE(m.PrepareRebuild(*eph));
    ASSERT_TRUE(m.Info.Series[0].HasData);
    const TXYPlotModel::TPoints p = m.SeriesPoints(*eph, 0);
    const TDateTimeList& list = eph->DateTimeList();
    int withValue = 0;
    // Counts the rows the engine can fill, for comparison with the plotted points.
    for (int i = list.FirstIndex(); i <= list.LastIndex(); ++i) withValue += eph->HasValue(14, 2, i) ? 1 : 0;
    EXPECT_EQ(withValue, 20);  // 2451500.5 .. 2451690.5
    ASSERT_EQ(static_cast<int>(p.X.size()), withValue);
    double worst = 0;
    for (std::size_t k = 0; k < p.X.size(); ++k) {
        EXPECT_TRUE(eph->HasValue(14, 2, p.Index[k]));
        // Each point keeps the list index of its row in Index, and its X is that instant as a
        // decimal year.
        EXPECT_DOUBLE_EQ(p.X[k], static_cast<double>(DecimalYearFromJD(list.Items(p.Index[k]))));
        // The radius vector of the circular orbit: 2 AU.
        worst = std::max(worst, std::fabs(p.Y[k] - 2.0));
    }
    // Prints the measured deviation to the test log.
    std::printf("largest deviation of the plotted radius vector from the orbit's 2 AU: %.2e AU\n", worst);
    EXPECT_LT(worst, 1e-6);
    // Without its data the series is dropped.
    eph->SmallBody(14)->Load((dir / "missing.mvd").string());
    if (!eph->SmallBody(14)->Assigned) {
        ASSERT_TRUE(m.PrepareRebuild(*eph));
        EXPECT_FALSE(m.Info.Series[0].HasData);
    }
}

TEST_F(XYPlotModelTest, XLabelKindsBySpanAndFormat)
{
    struct TCase {
        int Format;
        Extended Span;
        const char* Kind;
    };
    // With format 0 the span in days chooses the kind: up to 1 day gives time, 50 to 100 days give
    // date and time, 200 to 365 days give the date, and 730 days give the year. Formats 1 to 5
    // give JD, date and time, date, time and year, whatever the span.
    const TCase cases[] = {{0, 0.5L, kXLabelTime},       {0, 1.0L, kXLabelTime},   {0, 50.0L, kXLabelDateTime},
                           {0, 100.0L, kXLabelDateTime}, {0, 200.0L, kXLabelDate}, {0, 365.0L, kXLabelDate},
                           {0, 730.0L, kXLabelYear},     {1, 50.0L, kXLabelJD},    {2, 730.0L, kXLabelDateTime},
                           {3, 1.0L, kXLabelDate},       {4, 50.0L, kXLabelTime},  {5, 1.0L, kXLabelYear}};
    for (const TCase& c : cases) EXPECT_EQ(XLabelKindOf(c.Format, c.Span), c.Kind) << c.Format << " " << c.Span;

    // A 50-day list and a 2-year list through the rebuild.
    TXYPlotModel m;
    // 50 steps of one day give a 50-day span, so the labels show date and time.
    Calculate(3, 50, 1.0L);
    m.Reset(3);
    Use(m, 0, 10, 0);
    ASSERT_TRUE(m.PrepareRebuild(*eph));
    EXPECT_EQ(m.XLabelKind, kXLabelDateTime);
    // The bottom labels: the nearest list instant's date and time.
    const double v = static_cast<double>(DecimalYearFromJD(2461406.5L + 10.2L));
    const TXYPlotModel::TXLabel l = m.BottomTickLabel(*eph, v);
    EXPECT_EQ(l.First, FormatDate(JDToDateTime(2461416.5L, 0)));
    EXPECT_EQ(l.Second, "00:00");
    // 73 steps of 10 days give a 730-day span, so the labels switch to decimal years.
    Calculate(3, 73, 10.0L);
    ASSERT_TRUE(m.PrepareRebuild(*eph));
    EXPECT_EQ(m.XLabelKind, kXLabelYear);
    EXPECT_EQ(m.BottomTickLabel(*eph, 2027.25).First, "2027.25");
    // A year far outside the list's range yields an empty label.
    EXPECT_EQ(m.BottomTickLabel(*eph, -3500).First, "");
}

TEST_F(XYPlotModelTest, TickAndStatusTexts)
{
    Calculate(3, 10, 1.0L);
    // Degrees: decimal with the format, sexagesimal by range.
    eph->AngleFmt = 1;
    EXPECT_EQ(TXYPlotModel::YTickLabel(*eph, xuDegrees, 12.5, 5), "12.5\u00B0");
    eph->AngleFmt = 0;
    EXPECT_EQ(TXYPlotModel::YTickLabel(*eph, xuDegrees, 45, 40), "45\u00B0");
    EXPECT_EQ(TXYPlotModel::YTickLabel(*eph, xuDegrees, 12.5, 5),
              FormatDMS(RadToDMS(12.5L * 3.14159265358979323846L / 180), 0));
    EXPECT_EQ(TXYPlotModel::YTickLabel(*eph, xuDegrees, 12.5, 0.5),
              FormatDMS(RadToDMS(12.5L * 3.14159265358979323846L / 180), 1));
    // Other units: 6 significant digits; noise below 1e-10 is zero.
    EXPECT_EQ(TXYPlotModel::YTickLabel(*eph, xuKm, 384400.123, 1000), "384400");
    EXPECT_EQ(TXYPlotModel::YTickLabel(*eph, xuAU, 1e-11, 1), "0");
    EXPECT_NE(TXYPlotModel::YTickLabel(*eph, xuAU, 1.5e-9, 1e-9).find("1.5"), std::string::npos);
    // The side labels: rounded to 10^(k-3).
    EXPECT_EQ(TXYPlotModel::RoundedAxisValue(1.234567, 2.0), "1.235");
    EXPECT_EQ(TXYPlotModel::RoundedAxisValue(384412.7, 30000.0), "384410");
    EXPECT_EQ(TXYPlotModel::RoundedAxisValue(0.5, 1e-12), "0.5");
    // The status line.
    TXYPlotModel m;
    m.Reset(3);
    EXPECT_EQ(m.XValueText(*eph, 500000.0L), "500000.000");
    m.Settings.XFormat = 1;
    EXPECT_EQ(m.XValueText(*eph, 2461410.25L), "2461410.250");
    m.Settings.XFormat = 2;
    EXPECT_EQ(m.XValueText(*eph, 2461410.25L), FormatDateTime(JDToDateTime(2461410.25L, 0), false));
    m.Settings.XFormat = 5;
    // Format 5 shows the decimal year with two decimals.
    EXPECT_EQ(m.XValueText(*eph, 2461406.5L), "2027.00");  // 2027 January 1
    m.Settings.XFormat = 0;                                // 10 days: date and time
    EXPECT_EQ(m.XValueText(*eph, 2461410.25L), FormatDateTime(JDToDateTime(2461410.25L, 0), false));
    // FormatTrimmed drops trailing zeros, and ShortestDecimal prints the shortest form of
    // 0.30000000000000004.
    EXPECT_EQ(FormatTrimmed(2027.0, 2), "2027");
    EXPECT_EQ(ShortestDecimal(0.1 + 0.2), "0.3");
}

TEST_F(XYPlotModelTest, LegacyPointStyles)
{
    // Pairs of marker number and the older point style stored beside it. Markers 26 and 35 map to
    // styles 1 and 5, which the document test below reads back.
    const std::pair<int, int> cases[] = {{0, 0},  {1, 3},  {6, 3},  {7, 0},  {13, 2}, {15, 2}, {16, 1},
                                         {17, 1}, {19, 2}, {24, 1}, {25, 3}, {26, 1}, {27, 1}, {28, 0},
                                         {29, 6}, {34, 6}, {35, 5}, {36, 5}, {37, 0}, {47, 0}};
    for (const auto& [marker, style] : cases) EXPECT_EQ(LegacyPointStyle(marker), style) << marker;
}

TEST_F(XYPlotModelTest, DocumentKeysInBothLayoutsAndTheRoundTrip)
{
    Calculate(2, 10, 1.0L);
    TXYPlotModel m;
    m.Reset(2);
    TXYSeries& a = Use(m, 0, 9, 2);
    a.Marker = 26;
    a.Color = 0x123456;
    TXYSeries& b = Use(m, 4, 10, 0, true);
    b.LineStyle = kLineClear;
    b.LineWidth = 3;
    b.Marker = 35;
    m.Settings.GridStyle = gsDotted;
    m.Settings.GridColor = 0x00FF00;
    m.Settings.XFormat = 3;
    m.Settings.XTicks = 9;
    m.Settings.Legend = false;
    m.UpdateAxisUnits(*eph);
    TFreeBase& s = Store(3, 2);
    // A key under the section that the model never writes; after saving it must be gone, so
    // SaveToDocument clears the section before writing.
    s.WriteInteger("XYPlot\\Stale\\Key", 1);
    TXYScaleRanges r;
    r.XMin = 2026.5;
    m.SaveToDocument(s, "XYPlot", r);
    EXPECT_EQ(s.ReadInteger("XYPlot\\Stale\\Key", -1), -1);
    EXPECT_EQ(s.ReadInteger("XYPlot\\PlotInfo\\Series 0\\Marker", -1), 26);
    // Each series is written in both layouts: PlotInfo holds the marker number, and Series holds
    // the older point style derived from it.
    EXPECT_EQ(s.ReadInteger("XYPlot\\Series\\Series 0\\PointStyle", -1), 1);
    EXPECT_EQ(s.ReadInteger("XYPlot\\Series\\Series 0\\PointVisible", -1), 1);
    EXPECT_EQ(s.ReadInteger("XYPlot\\Series\\Series 0\\LineVisible", -1), 1);
    EXPECT_EQ(s.ReadInteger("XYPlot\\Series\\Series 4\\LineVisible", -1), 0);
    EXPECT_EQ(s.ReadInteger("XYPlot\\Series\\Series 4\\PointStyle", -1), 5);
    // Slot 1 is unused, so its points are written as not visible.
    EXPECT_EQ(s.ReadInteger("XYPlot\\Series\\Series 1\\PointVisible", -1), 0);
    EXPECT_EQ(s.ReadInteger("XYPlot\\PlotInfo\\XAxisFmt", -1), 3);
    EXPECT_EQ(s.ReadInteger("XYPlot\\XAxis\\Format", -1), 3);
    // The X2 axis repeats the x tick count.
    EXPECT_EQ(s.ReadInteger("XYPlot\\X2Axis\\Ticks", -1), 9);
    EXPECT_EQ(s.ReadInteger("XYPlot\\YAxis\\Unit", -1), xuKm);
    EXPECT_EQ(s.ReadInteger("XYPlot\\Y2Axis\\Unit", -1), xuDegrees);
    EXPECT_EQ(s.ReadInteger("XYPlot\\Y2Axis\\AutoMax", -1), 1);
    // The dotted grid is written as visible on the x and primary y axes only.
    EXPECT_EQ(s.ReadInteger("XYPlot\\XAxis\\Grid\\LineVisible", -1), 1);
    EXPECT_EQ(s.ReadInteger("XYPlot\\YAxis\\Grid\\LineVisible", -1), 1);
    EXPECT_EQ(s.ReadInteger("XYPlot\\X2Axis\\Grid\\LineVisible", -1), 0);
    EXPECT_EQ(s.ReadInteger("XYPlot\\Y2Axis\\Grid\\LineVisible", -1), 0);
    EXPECT_EQ(s.ReadInteger("XYPlot\\YAxis\\Grid\\Color", -1), 0x00FF00);
    EXPECT_EQ(static_cast<double>(s.ReadFloat("XYPlot\\XAxis\\Min", 0)), 2026.5);
    EXPECT_EQ(s.ReadString("XYPlot\\PlotInfo\\Series 0\\Caption", ""), "Moon: distance");

    // Loading what was just saved must give back equal Info and Settings, and units recomputed
    // from the series.
    TXYPlotModel back;
    back.LoadFromDocument(s, "XYPlot", *eph);
    EXPECT_EQ(back.Info, m.Info);
    EXPECT_EQ(back.Settings, m.Settings);
    EXPECT_EQ(back.YUnit, xuKm);
    EXPECT_EQ(back.Y2Unit, xuDegrees);

    // Minor version 1: the earlier layout wins where the two differ.
    s.WriteInteger("Version\\Minor", 1);
    s.WriteInteger("XYPlot\\PlotInfo\\Series 0\\Color", 0x111111);
    s.WriteInteger("XYPlot\\Series\\Series 0\\Color", 0x222222);
    s.WriteInteger("XYPlot\\XAxis\\Format", 4);
    s.WriteInteger("XYPlot\\PlotInfo\\XAxisFmt", 2);
    s.WriteInteger("XYPlot\\XAxis\\Grid\\Color", 0x333333);
    s.WriteInteger("XYPlot\\Grid\\Color", 0x444444);
    TXYPlotModel old;
    old.LoadFromDocument(s, "XYPlot", *eph);
    EXPECT_EQ(old.Info.Series[0].Color, 0x222222u);
    EXPECT_EQ(old.Settings.XFormat, 2);
    EXPECT_EQ(old.Settings.GridColor, 0x333333u);
    EXPECT_EQ(old.Settings.GridStyle, gsLines);  // "\XAxis\Grid\LineVisible" 1
    EXPECT_EQ(old.Settings.YColor, 0x008000u);   // reset values
    EXPECT_EQ(old.Info.Series[0].Marker, 26);
    // Under minor version 2 each of those three conflicts goes the other way.
    s.WriteInteger("Version\\Minor", 2);
    TXYPlotModel cur;
    cur.LoadFromDocument(s, "XYPlot", *eph);
    EXPECT_EQ(cur.Info.Series[0].Color, 0x111111u);
    EXPECT_EQ(cur.Settings.XFormat, 4);
    EXPECT_EQ(cur.Settings.GridColor, 0x444444u);

    // Major version 2: the plot stays reset.
    s.WriteInteger("Version\\Major", 2);
    TXYPlotModel none;
    none.LoadFromDocument(s, "XYPlot", *eph);
    EXPECT_FALSE(none.HasSeries());
    EXPECT_EQ(none.Settings.XTicks, 7);
}

TEST_F(XYPlotModelTest, DamagedKeysAreBroughtIntoRange)
{
    Calculate(3, 10, 1.0L);
    TFreeBase& s = Store(3, 2);
    s.WriteInteger("XYPlot\\PlotInfo\\EphMode", 3);
    s.WriteInteger("XYPlot\\PlotInfo\\Series 0\\HasData", 1);
    s.WriteInteger("XYPlot\\PlotInfo\\Series 0\\Body", 99);
    s.WriteInteger("XYPlot\\PlotInfo\\Series 1\\HasData", 1);
    s.WriteInteger("XYPlot\\PlotInfo\\Series 1\\Body", 10);
    s.WriteInteger("XYPlot\\PlotInfo\\Series 1\\Column", 50);
    s.WriteInteger("XYPlot\\PlotInfo\\Series 2\\HasData", 1);
    s.WriteInteger("XYPlot\\PlotInfo\\Series 2\\Body", 10);
    s.WriteInteger("XYPlot\\PlotInfo\\Series 2\\Column", 1);
    s.WriteInteger("XYPlot\\PlotInfo\\Series 2\\Marker", 300);
    s.WriteInteger("XYPlot\\PlotInfo\\Series 2\\LineWidth", -4);
    s.WriteInteger("XYPlot\\PlotInfo\\Series 2\\LineStyle", 77);
    s.WriteInteger("XYPlot\\XAxis\\Format", 17);
    s.WriteInteger("XYPlot\\XAxis\\Ticks", 1000);
    s.WriteInteger("XYPlot\\YAxis\\Ticks", -3);
    s.WriteInteger("XYPlot\\Grid\\Style", 12);
    s.WriteInteger("XYPlot\\Grid\\Layer", 9);
    s.WriteString("XYPlot\\Legend", "not a number");
    TXYPlotModel m;
    m.LoadFromDocument(s, "XYPlot", *eph);
    // Body 99 and column 50 are out of range, so series 0 and 1 are dropped. Series 2 is kept,
    // with marker 300, width -4 and style 77 brought to 0, 0 and solid. Format 17 becomes 0, tick
    // counts are clamped to 2..25, grid style 12 becomes none and layer 9 becomes 1.
    EXPECT_FALSE(m.Info.Series[0].HasData);
    EXPECT_FALSE(m.Info.Series[1].HasData);
    EXPECT_TRUE(m.Info.Series[2].HasData);
    EXPECT_EQ(m.Info.Series[2].Marker, 0);
    EXPECT_EQ(m.Info.Series[2].LineWidth, 0);
    EXPECT_EQ(m.Info.Series[2].LineStyle, kLineSolid);
    EXPECT_EQ(m.Settings.XFormat, 0);
    EXPECT_EQ(m.Settings.XTicks, 25);
    EXPECT_EQ(m.Settings.YTicks, 2);
    EXPECT_EQ(m.Settings.GridStyle, gsNone);
    EXPECT_EQ(m.Settings.GridLayer, 1);
    EXPECT_EQ(ClampTicks(1), 2);
    EXPECT_EQ(ClampTicks(30), 25);
    // A series of a body the calculation no longer has: the rebuild drops it.
    eph->SetSelected(10, 1, false);
    ASSERT_TRUE(m.PrepareRebuild(*eph));
    EXPECT_FALSE(m.HasSeries());
}

namespace {

// The XY plot's part of an older stream document, written by hand after the
// layout: window colours and axes, eight series' looks, type and x format,
// eight series' data.
std::vector<std::uint8_t> LegacyPart(bool truncated)
{
    // The field order must match what ReadLegacy consumes; any extra or missing field shifts every
    // later value.
    TValueWriter w;
    w.WriteInteger(0xFFFFFF);  // chart colour
    w.WriteInteger(0xC0C0C0);  // window colour
    w.WriteBoolean(false);     // legend
    w.WriteBoolean(true);      // skipped
    w.WriteInteger(6);         // x ticks
    w.WriteInteger(0x808080);  // grid colour
    w.WriteInteger(123);       // skipped
    w.WriteBoolean(true);      // grid shown
    w.WriteInteger(4);         // y ticks
    // Two integers and a boolean per y axis that this test does not check afterwards.
    w.WriteInteger(1);
    w.WriteInteger(2);
    w.WriteBoolean(false);
    w.WriteInteger(8);  // y2 ticks
    w.WriteInteger(1);
    w.WriteInteger(2);
    w.WriteBoolean(false);
    for (int n = 0; n < 8; ++n) {
        // Series n gets colour 0x010101 × (n + 1), so series 7 has 0x080808.
        w.WriteInteger(0x010101 * (n + 1));  // colour
        w.WriteInteger(n == 1 ? 2 : 0);      // line style
        w.WriteInteger(n == 2 ? 3 : 1);      // width
        w.WriteBoolean(n != 3);              // line shown
        // Four integers per series that the test does not check.
        for (int k = 0; k < 4; ++k) w.WriteInteger(k);
        // Markers are shown only for series 0 and 3, which read back as marker 26; the others get
        // 0.
        w.WriteBoolean(n == 0 || n == 3);  // markers shown
    }
    w.WriteInteger(3);  // EphMode
    w.WriteInteger(5);  // x format
    for (int n = 0; n < 8; ++n) {
        // When truncated, the stream ends after two series' data, so the reader runs out partway.
        if (truncated && n == 2) break;
        // Series 0 and 1 have data, series 1 is on the secondary axis, series 0 is body 9 and the
        // rest are body 10, and the column equals the slot.
        w.WriteBoolean(n < 2);
        w.WriteBoolean(n == 1);
        w.WriteInteger(n == 0 ? 9 : 10);
        w.WriteInteger(n);
        w.WriteString(n == 0 ? "Moon: right ascension" : "Sun: declination");
    }
    return w.Data();
}

}  // namespace

TEST_F(XYPlotModelTest, LegacyPartConvertsAndAnErrorKeepsWhatWasRead)
{
    Calculate(3, 10, 1.0L);
    TXYPlotModel m;
    TValueReader r(LegacyPart(false));
    m.ReadLegacy(r, *eph);
    EXPECT_EQ(m.Settings.ChartColor, 0xFFFFFFu);
    EXPECT_EQ(m.Settings.WindColor, 0xC0C0C0u);
    EXPECT_FALSE(m.Settings.Legend);
    EXPECT_EQ(m.Settings.XTicks, 6);
    EXPECT_EQ(m.Settings.GridColor, 0x808080u);
    EXPECT_EQ(m.Settings.GridStyle, gsLines);
    EXPECT_EQ(m.Settings.YTicks, 4);
    EXPECT_EQ(m.Settings.Y2Ticks, 8);
    EXPECT_EQ(m.Info.Series[1].LineStyle, kLineDotted);
    EXPECT_EQ(m.Info.Series[2].LineWidth, 3);
    EXPECT_EQ(m.Info.Series[3].LineStyle, kLineClear);
    EXPECT_EQ(m.Info.Series[0].Marker, 26);
    EXPECT_EQ(m.Info.Series[3].Marker, 26);
    EXPECT_EQ(m.Info.Series[4].Marker, 0);
    EXPECT_EQ(m.Info.Series[7].Color, 0x080808u);
    EXPECT_EQ(m.Info.EphMode, 3);
    EXPECT_EQ(m.Settings.XFormat, 5);
    EXPECT_TRUE(m.Info.Series[0].HasData);
    EXPECT_EQ(m.Info.Series[0].Body, 9);
    EXPECT_EQ(m.Info.Series[0].Caption, "Moon: right ascension");
    EXPECT_TRUE(m.Info.Series[1].SecYAxis);
    EXPECT_EQ(m.Info.Series[1].Column, 1);
    EXPECT_FALSE(m.Info.Series[2].HasData);
    // Series 0 (body 9, column 0) and series 1 (body 10, column 1) under type 3 are both in
    // degrees, one on each axis.
    EXPECT_EQ(m.YUnit, xuDegrees);
    EXPECT_EQ(m.Y2Unit, xuDegrees);
    // The reader must stop exactly at the end of the part.
    EXPECT_TRUE(r.AtEnd());

    TXYPlotModel cut;
    TValueReader t(LegacyPart(true));
    // The truncated part throws. The values read before the end stay in the model, and the units
    // are recomputed from the series read so far.
    EXPECT_ANY_THROW(cut.ReadLegacy(t, *eph));
    EXPECT_EQ(cut.Settings.XFormat, 5);
    EXPECT_TRUE(cut.Info.Series[1].HasData);
    EXPECT_EQ(cut.YUnit, xuDegrees);  // the units follow what was read
}

TEST(XYMarkerTest, FortySevenDistinctSymbols)
{
    // Creates the application before any image is painted.
    App();
    std::set<QByteArray> seen;
    // Each marker from 1 to kXYMarkerCount is drawn at 15 pixels. A pixel counts as ink when its
    // alpha exceeds 40, and more than four such pixels are required. A SHA-1 of the raw image
    // bytes must be new for each marker, so no two markers draw the same image.
    for (int m = 1; m <= kXYMarkerCount; ++m) {
        const QImage img = XYMarkerImage(m, 15, Qt::black);
        int ink = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) ink += qAlpha(img.pixel(x, y)) > 40 ? 1 : 0;
        EXPECT_GT(ink, 4) << "marker " << m << " draws nothing";
        const QByteArray bytes(reinterpret_cast<const char*>(img.constBits()), static_cast<int>(img.sizeInBytes()));
        EXPECT_TRUE(seen.insert(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1)).second)
            << "marker " << m << " (" << XYMarkerName(m) << ") looks like another";
    }
    // Marker 0 draws nothing, so the centre pixel of the 15-pixel image stays transparent.
    const QImage none = XYMarkerImage(0, 15, Qt::black);
    EXPECT_EQ(qAlpha(none.pixel(7, 7)), 0);
}
