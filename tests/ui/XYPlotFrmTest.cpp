// The XY plot pane in the real main window: assigning columns with the unit
// questions, the plotted points against the grid's texts, x labels by span,
// the secondary-only rule, type and date changes, clicks and the wheel moving
// the grid's row, gaps, pictures by extension, the dialogs' rules, a document
// round trip, an older-format document with an XY plot part, and the measured
// times of a rebuild and of moving the row line.
#include "ui/XYPlotFrms.hpp"

#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <fstream>

#include "MainWindowFixture.hpp"
#include "ProgramRuns.hpp"
#include "UiTestSupport.hpp"
#include "common/ValueStream.hpp"
#include "engine/Ephemeris.hpp"
#include "sources/SBECS.hpp"
#include "sources/SBECWriter.hpp"
#include "store/LegacyDocument.hpp"
#include "time/DateTimeList.hpp"
#include "time/JulianDate.hpp"
#include "ui/EphemerisFrms.hpp"
#include "ui/MVMainForms.hpp"
#include "ui/MemoFrms.hpp"
#include "ui/TimeControlFrms.hpp"
#include "ui/XYPlotDlgs.hpp"

namespace mv {
namespace {

namespace fs = std::filesystem;

class XYPlotFrmTest : public test::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasFatalFailure()) return;
        form->AskYesNo = [](const QString&) { return true; };
        ASSERT_TRUE(test::ShowAndWaitStarted(*form));
        form->Dock(TPaneId::DCXYPlot)->show();
        form->Dock(TPaneId::DCXYPlot)->raise();
        form->resize(1200, 900);
        xy().ShowMessage = messages.Sink();
        xy().AskUnits = [this](const QString& m, const QString& other, bool enabled) {
            asked << m;
            otherButtons << other;
            otherEnabled.push_back(enabled);
            return answer;
        };
        xy().Reset();
        QCoreApplication::processEvents();
    }
    TXYPlotFrm& xy() { return form->XYPlotFrm(); }
    TEphemeris& eph() { return form->Ephemeris(); }
    // A calculation of type mode over steps + 1 instants from jd0 (no script).
    bool Run(int mode, int steps, Extended step, Extended jd0, std::initializer_list<std::pair<int, int>> cells,
             int stepsBefore = 0)
    {
        form->TimeControlFrm().Editor().setText(QString());
        eph().SetEphMode(mode);
        eph().DateTimeList().CreateList(steps, stepsBefore, step, jd0);
        for (const auto& [b, c] : cells) eph().SetSelected(b, c, true);
        return form->Recalculate();
    }
    void Assign(int body, int col, bool secondary)
    {
        eph().SetGridColumn(eph().GridColumnOf(body, col));
        const TGridColumnInfo info = eph().GridColumnInfo(eph().GridColumn());
        ASSERT_EQ(info.Body, body) << eph().GridColumnOf(body, col) << " " << eph().GridColumn() << " " << info.Text;
        ASSERT_EQ(info.Column, col) << info.Text;
        QAction* a = form->Action(QString::fromLatin1(secondary ? "actPlotSecondary" : "actPlotPrimary"));
        ASSERT_TRUE(a->isEnabled());
        a->trigger();
    }
    QStringList asked, otherButtons;
    std::vector<bool> otherEnabled;
    TUnitAnswer answer = TUnitAnswer::Continue;
};

TEST_F(XYPlotFrmTest, MixedUnitsAreAskedForWithTheExactTexts)
{
    eph().MoonDistFmt = 1;  // km
    ASSERT_TRUE(Run(2, 30, 1.0L, 2461406.5L, {{3, 2}, {9, 2}, {3, 6}, {10, 0}}));
    Assign(3, 2, false);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(xy().Model().YUnit, xuAU);
    Assign(9, 2, false);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringLiteral("The primary y-axis is already scaled in astronomical units (AU). Continuing "
                                       "this operation will scale the axis in mixed units."));
    EXPECT_EQ(otherButtons[0], QStringLiteral("Assign to secondary y-axis"));
    EXPECT_TRUE(otherEnabled[0]);
    EXPECT_EQ(xy().Model().YUnit, xuMixed);
    EXPECT_EQ(xy().Plot().yAxis->label(), QStringLiteral("(mixed units)"));
    // Already plotted: nothing happens.
    Assign(9, 2, false);
    EXPECT_EQ(asked.size(), 1);

    // Unitless primary axis (magnitudes), an angle added: Cancel changes nothing.
    xy().Reset();
    asked.clear();
    Assign(3, 6, false);
    answer = TUnitAnswer::Cancel;
    Assign(10, 0, false);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringLiteral("The primary y-axis is already scaled (unitless). Continuing this operation "
                                       "will scale the axis in mixed units."));
    EXPECT_FALSE(xy().Model().Info.Series[1].HasData);
    // The other-axis answer puts it on the secondary axis.
    answer = TUnitAnswer::OtherAxis;
    Assign(10, 0, false);
    EXPECT_TRUE(xy().Model().Info.Series[1].HasData);
    EXPECT_TRUE(xy().Model().Info.Series[1].SecYAxis);
    EXPECT_EQ(xy().Model().Y2Unit, xuDegrees);
    EXPECT_TRUE(xy().Plot().yAxis2->visible());
}

TEST_F(XYPlotFrmTest, TheUnitsDialogButtonsAndAnswers)
{
    TDifferentUnitsDlg dlg(QStringLiteral("msg"), QStringLiteral("Assign to primary y-axis"), false);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Different units"));
    EXPECT_FALSE(dlg.OtherButton().isEnabled());
    EXPECT_TRUE(dlg.CancelButton().isDefault());
    QTimer::singleShot(0, &dlg, [&dlg] { dlg.ContinueButton().click(); });
    EXPECT_EQ(dlg.Ask(), TUnitAnswer::Continue);
    TDifferentUnitsDlg other(QStringLiteral("msg"), QStringLiteral("Assign to primary y-axis"), true);
    EXPECT_TRUE(other.OtherButton().isDefault());
    QTimer::singleShot(0, &other, [&other] { other.OtherButton().click(); });
    EXPECT_EQ(other.Ask(), TUnitAnswer::OtherAxis);
    QTimer::singleShot(0, &other, [&other] { other.reject(); });
    EXPECT_EQ(other.Ask(), TUnitAnswer::Cancel);
}

TEST_F(XYPlotFrmTest, PlottedPointsAreTheGridValuesInTheShownUnit)
{
    eph().MoonDistFmt = 1;  // kilometres in the grid and on the axis
    ASSERT_TRUE(Run(2, 60, 0.5L, 2461406.5L, {{9, 2}, {10, 0}}));
    Assign(9, 2, false);
    Assign(10, 0, true);
    const TDateTimeList& list = eph().DateTimeList();
    double worst = 0;
    for (int slot : {0, 1}) {
        QCPGraph* g = xy().SeriesGraph(slot);
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->dataCount(), list.Count());
        const int body = slot == 0 ? 9 : 10, col = slot == 0 ? 2 : 0;
        EXPECT_EQ(g->valueAxis(), slot == 0 ? xy().Plot().yAxis : xy().Plot().yAxis2);
        for (int i = 0; i < g->dataCount(); ++i) {
            const int index = list.FirstIndex() + i;
            const auto it = g->data()->at(i);
            EXPECT_DOUBLE_EQ(it->key, static_cast<double>(DecimalYearFromJD(list.Items(index))));
            if (slot == 0) {
                // The grid's text "402,345.6" with thousands separators.
                std::string text = eph().CellText(body, col, index);
                text.erase(std::remove(text.begin(), text.end(), ','), text.end());
                const double shown = std::stod(text);
                const double err = std::fabs(it->value - shown);
                worst = std::max(worst, err);
                EXPECT_LE(err, 0.5 + 1e-6) << index;  // the grid shows whole kilometres
            } else {
                EXPECT_DOUBLE_EQ(it->value, static_cast<double>(eph().Value(body, col, index)));
            }
        }
    }
    std::printf("largest difference between the plotted Moon distance and the grid's text: %.4f km\n", worst);
    EXPECT_EQ(xy().Plot().yAxis->label(), QStringLiteral("[km]"));
    EXPECT_EQ(xy().Plot().yAxis2->label(), QStringLiteral("[deg]"));
    EXPECT_TRUE(xy().HasSeries());
    EXPECT_TRUE(form->Action(QStringLiteral("actPlotCopyToClipboard"))->isEnabled());
}

TEST_F(XYPlotFrmTest, XLabelsBySpan)
{
    ASSERT_TRUE(Run(3, 50, 1.0L, 2461406.5L, {{10, 1}}));
    Assign(10, 1, false);
    EXPECT_EQ(xy().Model().XLabelKind, kXLabelDateTime);
    EXPECT_EQ(xy().PlotMargins().bottom(), 70);
    // At least 60 pixels, and room for the widest tick label beside the unit caption.
    {
        const QCPAxis* y = xy().Plot().yAxis;
        int widest = 0;
        for (const QString& t : y->tickVectorLabels())
            widest = std::max(widest, QFontMetrics(y->tickLabelFont()).horizontalAdvance(t));
        const int caption = y->label().isEmpty() ? 0 : QFontMetrics(y->labelFont()).height();
        EXPECT_GE(xy().PlotMargins().left(), std::max(60, widest + caption));
    }
    EXPECT_EQ(xy().PlotMargins().right(), 20);
    EXPECT_NE(xy().Plot().xAxis->tickLabelRotation(), 0);
    const QVector<QString> labels = xy().Plot().xAxis->tickVectorLabels();
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_TRUE(labels.front().contains(QLatin1Char('\n'))) << labels.front().toStdString();

    ASSERT_TRUE(Run(3, 73, 10.0L, 2461406.5L, {{10, 1}}));
    EXPECT_TRUE(xy().HasSeries());
    EXPECT_EQ(xy().Model().XLabelKind, kXLabelYear);
    EXPECT_EQ(xy().PlotMargins().bottom(), 25);
    EXPECT_EQ(xy().Plot().xAxis->tickLabelRotation(), 0);
    xy().Plot().replot();
    for (const QString& l : xy().Plot().xAxis->tickVectorLabels())
        EXPECT_TRUE(l.startsWith(QLatin1String("202"))) << l.toStdString();
}

TEST_F(XYPlotFrmTest, SecondaryOnlyMovesLeftTypeChangeEmptiesDateChangeKeeps)
{
    ASSERT_TRUE(Run(3, 20, 1.0L, 2461406.5L, {{9, 0}, {9, 1}}));
    Assign(9, 1, true);
    // The rebuild after the assignment moved it to the primary axis.
    EXPECT_FALSE(xy().Model().Info.Series[0].SecYAxis);
    EXPECT_TRUE(xy().Plot().yAxis->visible());
    EXPECT_FALSE(xy().Plot().yAxis2->visible());
    EXPECT_EQ(xy().PlotMargins().right(), 20);
    // New dates: kept.
    ASSERT_TRUE(Run(3, 40, 0.25L, 2461000.5L, {}));
    EXPECT_TRUE(xy().HasSeries());
    EXPECT_EQ(xy().SeriesGraph(0)->dataCount(), 41);
    // A new type: emptied.
    ASSERT_TRUE(Run(2, 40, 0.25L, 2461000.5L, {{9, 1}}));
    EXPECT_FALSE(xy().HasSeries());
    EXPECT_EQ(xy().Plot().graphCount(), 0);
    EXPECT_FALSE(xy().Plot().xAxis->visible());
    EXPECT_FALSE(form->Action(QStringLiteral("actPlotSaveAsGraphicsFile"))->isEnabled());
}

TEST_F(XYPlotFrmTest, ClickAndWheelMoveTheGridRowAndTheRowLineFollows)
{
    ASSERT_TRUE(Run(3, 30, 1.0L, 2461406.5L, {{10, 1}}));
    Assign(10, 1, false);
    QCoreApplication::processEvents();
    ASSERT_GT(xy().Plot().width(), 200);
    const TDateTimeList& list = eph().DateTimeList();
    // Click a little after row 17's instant: the nearest row is 17.
    const double x = static_cast<double>(DecimalYearFromJD(list.Items(17) + 0.2L));
    const QPoint at = xy().PixelOf(x, xy().Plot().yAxis->range().center());
    QTest::mouseClick(&xy().Plot(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(eph().GridRowIndex(), 17);
    EXPECT_DOUBLE_EQ(xy().CursorX(), static_cast<double>(DecimalYearFromJD(list.Items(17))));
    // Wheel down: the next row.
    QWheelEvent wheel(QPointF(at), QPointF(xy().Plot().mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&xy().Plot(), &wheel);
    EXPECT_EQ(eph().GridRowIndex(), 18);
    EXPECT_DOUBLE_EQ(xy().CursorX(), static_cast<double>(DecimalYearFromJD(list.Items(18))));
    // Outside the list's span (the left margin): nothing moves.
    QTest::mouseClick(&xy().Plot(), Qt::LeftButton, Qt::NoModifier, QPoint(2, at.y()));
    EXPECT_EQ(eph().GridRowIndex(), 18);
    // Zoom mode: clicks no longer move the row.
    xy().SetMouseAction(TXYPlotFrm::TMouseAction::Zoom);
    QTest::mouseClick(
        &xy().Plot(), Qt::LeftButton, Qt::NoModifier,
        xy().PixelOf(static_cast<double>(DecimalYearFromJD(list.Items(3))), xy().Plot().yAxis->range().center()));
    EXPECT_EQ(eph().GridRowIndex(), 18);
    // The mouse over the plot area: status texts.
    xy().SetMouseAction(TXYPlotFrm::TMouseAction::None);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(xy().Plot().mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&xy().Plot(), &move);
    EXPECT_FALSE(xy().StatusText().isEmpty());
    EXPECT_TRUE(xy().LeftText().startsWith(QLatin1String("   ")));
    EXPECT_TRUE(xy().RightText().isEmpty());
}

TEST_F(XYPlotFrmTest, RowsWithoutValueLeaveGapsTheLineJoins)
{
    // A small body whose file covers JD 2451500.5 .. 2451699.5 only.
    const std::string file = dir.filePath(QStringLiteral("Gappy.mvd")).toStdString();
    TSBECWriterOptions o;
    o.Header.ObjectName = "Gappy";
    o.Header.PositionScale = 1e8;
    o.Header.VelocityScale = 1e10;
    o.FirstJD = 2451500.5;
    o.NodesPerRecord = 200;
    WriteSBECFile(file, BuildSBECFile(o, [](double jd, TVector& pos, TVector& vel) {
                      const double n = 0.00608, l = n * (jd - 2451545.0);
                      pos = {2.0 * std::cos(l), 2.0 * std::sin(l), 0.0L};
                      vel = {-2.0 * n * std::sin(l), 2.0 * n * std::cos(l), 0.0L};
                  }));
    eph().SmallBody(14)->Load(file);
    ASSERT_TRUE(eph().SmallBody(14)->Assigned);
    ASSERT_TRUE(Run(0, 22, 10.0L, 2451490.5L, {{14, 2}, {3, 2}}));
    Assign(3, 2, false);
    Assign(14, 2, false);
    const TDateTimeList& list = eph().DateTimeList();
    int withValue = 0;
    for (int i = list.FirstIndex(); i <= list.LastIndex(); ++i) withValue += eph().HasValue(14, 2, i) ? 1 : 0;
    ASSERT_EQ(withValue, 20);
    QCPGraph* g = xy().SeriesGraph(1);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->dataCount(), withValue);
    EXPECT_EQ(xy().SeriesGraph(0)->dataCount(), list.Count());
    EXPECT_EQ(g->lineStyle(), QCPGraph::lsLine);
    EXPECT_DOUBLE_EQ(g->data()->at(0)->key, static_cast<double>(DecimalYearFromJD(2451500.5L)));
    for (int i = 0; i < g->dataCount(); ++i) EXPECT_NEAR(g->data()->at(i)->value, 2.0, 1e-6);
}

TEST_F(XYPlotFrmTest, PicturesByExtension)
{
    ASSERT_TRUE(Run(3, 30, 1.0L, 2461406.5L, {{10, 1}}));
    Assign(10, 1, false);
    const struct {
        const char* Name;
        std::string Magic;
    } cases[] = {
        {"a.JPEG", "\xFF\xD8\xFF"}, {"b.jpg", "\xFF\xD8\xFF"}, {"c.png", "\x89PNG"}, {"d.bmp", "BM"}, {"e.xyz", "BM"},
        {"f.pdf", "%PDF"},          {"g.SVG", "<?xml"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = dir.filePath(QString::fromLatin1(c.Name));
        ASSERT_TRUE(xy().RenderToFile(file, QSize(640, 400)));
        std::ifstream in(file.toStdString(), std::ios::binary);
        std::string head(c.Magic.size(), '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        EXPECT_EQ(head, c.Magic);
    }
    // The picture has a black frame and the plot's size.
    const QImage img = xy().Picture(QSize(500, 300));
    EXPECT_EQ(img.size(), QSize(500, 300));
    EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(499, 150), QColor(Qt::black));
    EXPECT_EQ(form->RenderPaneToFile(QStringLiteral("xyplot"), dir.filePath(QStringLiteral("r.png")), QSize()), 0);
    xy().Reset();
    EXPECT_EQ(form->RenderPaneToFile(QStringLiteral("xyplot"), dir.filePath(QStringLiteral("s.png")), QSize()), 1);
}

TEST_F(XYPlotFrmTest, SettingsDialogClampsAndTheGridPage)
{
    TXYPlotModel m;
    m.Settings.GridStyle = gsNone;
    TXYPlotSettingsDlg dlg(m, 4);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("XY-plot settings"));
    EXPECT_EQ(dlg.Pages().currentIndex(), 4);
    EXPECT_EQ(dlg.Pages().tabText(4), QStringLiteral("Grid"));
    EXPECT_FALSE(dlg.ShowGridBox().isChecked());
    EXPECT_EQ(dlg.GridStyleBox().currentText(), QStringLiteral("Lines"));
    EXPECT_FALSE(dlg.GridLayerBox().isEnabled());
    for (const auto& [typed, shown] : {std::pair{"1", "2"}, {"30", "25"}, {"12", "12"}}) {
        dlg.XTicksEdit().setText(QString::fromLatin1(typed));
        emit dlg.XTicksEdit().editingFinished();
        EXPECT_EQ(dlg.XTicksEdit().text(), QString::fromLatin1(shown));
    }
    dlg.ShowGridBox().setChecked(true);
    dlg.GridStyleBox().setCurrentIndex(5);  // "Dotted lines (vertically)"
    dlg.XFormatBox().setCurrentIndex(3);
    dlg.LegendBox().setChecked(false);
    // The per-series dialog: marker 26, no line.
    dlg.RunSeriesSettings = [](TXYPlotSeriesSettingsDlg& s) {
        s.Markers().SetMarker(26);
        s.StyleBox().setCurrentIndex(0);  // "Clear"
        s.WidthButton(3).setChecked(true);
        return true;
    };
    dlg.EditSeries(2);
    dlg.StoreTo(m);
    EXPECT_EQ(m.Settings.GridStyle, gsVertDotted);
    EXPECT_EQ(m.Settings.XTicks, 12);
    EXPECT_EQ(m.Settings.XFormat, 3);
    EXPECT_FALSE(m.Settings.Legend);
    EXPECT_EQ(m.Info.Series[2].Marker, 26);
    EXPECT_EQ(m.Info.Series[2].LineStyle, kLineClear);
    EXPECT_EQ(m.Info.Series[2].LineWidth, 3);
    TXYPlotSettingsDlg general(m, 1);
    EXPECT_EQ(general.Pages().tabText(general.Pages().currentIndex()), QStringLiteral("Series"));
}

TEST_F(XYPlotFrmTest, SeriesDialogUsesABodyAndQuantityOnce)
{
    ASSERT_TRUE(Run(3, 10, 1.0L, 2461406.5L, {{10, 0}, {10, 1}, {9, 1}}));
    TXYPlotSeriesDlg dlg(eph(), xy().Model().Info);
    EXPECT_EQ(dlg.List().item(0)->text(), QStringLiteral("Series 1: not assigned"));
    // The rows of a body and a quantity by their texts.
    auto rowOf = [](QListWidget& list, const QString& text) {
        for (int i = 0; i < list.count(); ++i)
            if (list.item(i)->text() == text) return i;
        return -1;
    };
    {
        TXYPlotSeriesSelectDlg probe(eph(), dlg.Info(), 0);
        EXPECT_EQ(probe.BodyList().item(0)->text(), QStringLiteral("Sun"));  // the display order
        EXPECT_GE(rowOf(probe.BodyList(), QStringLiteral("Moon")), 1);
        EXPECT_GE(rowOf(probe.QuantityList(), QStringLiteral("declination")), 0);
    }
    auto choose = [rowOf](const QString& body, const QString& quantity) {
        return [rowOf, body, quantity](TXYPlotSeriesSelectDlg& s) {
            s.BodyList().setCurrentRow(rowOf(s.BodyList(), body));
            s.QuantityList().setCurrentRow(rowOf(s.QuantityList(), quantity));
            return true;
        };
    };
    dlg.RunSelect = choose(QStringLiteral("Moon"), QStringLiteral("declination"));
    dlg.List().item(0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(dlg.Info().Series[0].HasData);
    EXPECT_EQ(dlg.Info().Series[0].Body, 9);
    EXPECT_EQ(dlg.Info().Series[0].Column, 1);
    EXPECT_EQ(dlg.List().item(0)->text(), QStringLiteral("Series 1: Moon: declination"));
    // The same body and quantity again: the second entry stays unchecked.
    dlg.List().item(1)->setCheckState(Qt::Checked);
    EXPECT_FALSE(dlg.Info().Series[1].HasData);
    EXPECT_EQ(dlg.List().item(1)->checkState(), Qt::Unchecked);
    // Choosing a body with no quantity chosen takes the first quantity.
    TXYPlotSeriesSelectDlg fresh(eph(), dlg.Info(), 2);
    fresh.BodyList().setCurrentRow(0);
    EXPECT_EQ(fresh.QuantityList().currentRow(), 0);
    // Cancel leaves the entry as it was.
    dlg.RunSelect = [](TXYPlotSeriesSelectDlg&) { return false; };
    dlg.List().item(2)->setCheckState(Qt::Checked);
    EXPECT_FALSE(dlg.Info().Series[2].HasData);
    EXPECT_EQ(dlg.List().item(2)->checkState(), Qt::Unchecked);
    // Unchecking.
    dlg.List().item(0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(dlg.Info().Series[0].HasData);
}

TEST_F(XYPlotFrmTest, DocumentRoundTripRedrawsThePlot)
{
    eph().MoonDistFmt = 1;
    ASSERT_TRUE(Run(3, 30, 1.0L, 2461406.5L, {{9, 2}, {10, 1}}));
    Assign(9, 2, false);
    Assign(10, 1, true);
    xy().Model().Info.Series[1].Marker = 26;
    xy().Model().Settings.GridStyle = gsLines;
    const fs::path file = fs::path(dir.path().toStdString()) / "plot.mv";
    ASSERT_TRUE(form->SaveFileAs(file));
    const TPlotInfo saved = xy().Model().Info;
    xy().Reset();
    ASSERT_FALSE(xy().HasSeries());
    ASSERT_TRUE(form->OpenFile(file));
    EXPECT_EQ(xy().Model().Info, saved);
    EXPECT_EQ(xy().Model().Settings.GridStyle, gsLines);
    ASSERT_NE(xy().SeriesGraph(0), nullptr);
    EXPECT_EQ(xy().SeriesGraph(0)->dataCount(), 31);
    EXPECT_EQ(xy().SeriesGraph(1)->valueAxis(), xy().Plot().yAxis2);
}

// An older-format (2.0) document written after the layout, with an XY plot part.
std::vector<std::uint8_t> LegacyDocument20()
{
    TValueWriter w;
    w.WriteString(LegacySignature20);
    w.WriteInteger(0);  // date record: shift, DST rules, layout, seconds, marker flag, marker, spare, JD
    w.WriteString("");
    w.WriteInteger(0);
    w.WriteBoolean(true);
    w.WriteBoolean(false);
    w.WriteString("");
    w.WriteString("");
    w.WriteFloat(2461406.5L);
    w.WriteInteger(20);  // steps after
    w.WriteInteger(0);   // steps before
    w.WriteFloat(1.0L);  // step
    for (int b = 0; b < 15; ++b)
        for (int c = 0; c < 12; ++c) w.WriteBoolean(b == 10 && c < 2);
    // One fixed star: name, constellation, HR, magnitude, RA, Dec, proper motions, epoch, three switches.
    w.WriteString("Vega");
    w.WriteString("Lyr");
    w.WriteInteger(7001);
    w.WriteFloat(0.03L);
    w.WriteFloat(4.87L);
    w.WriteFloat(0.68L);
    w.WriteFloat(0.0L);
    w.WriteFloat(0.0L);
    w.WriteFloat(2451545.0L);
    for (int k = 0; k < 3; ++k) w.WriteBoolean(true);
    w.WriteBoolean(false);  // additional information 0, 1, 5..15
    w.WriteBoolean(false);
    for (int i = 5; i <= 15; ++i) w.WriteBoolean(false);
    w.WriteBoolean(false);                                               // time scale
    w.WriteBoolean(false);                                               // MoonCorrection
    w.WriteInteger(0);                                                   // CorrectionMode
    w.WriteInteger(0);                                                   // source option
    w.WriteBoolean(true);                                                // Nutation
    for (int v : {3, 0, 0, 0, 0, 1, 0, 0, 1, 0, 10}) w.WriteInteger(v);  // EphMode .. RefObject
    w.WriteString("Berlin");  // observer: place, lat, lon, elevation, temperature, pressure, zone, DST rules
    w.WriteFloat(0.916L);
    w.WriteFloat(-0.2356L);
    w.WriteFloat(50.0L);
    w.WriteFloat(10.0L);
    w.WriteFloat(1010.0L);
    w.WriteInteger(3600);
    w.WriteString("");
    w.WriteBoolean(false);  // Refraction
    w.WriteBoolean(true);   // run flag
    w.WriteString("");      // delta T table
    w.WriteBoolean(true);
    for (int b = 0; b < 15; ++b) w.WriteBoolean(true);
    for (int c = 0; c < 12; ++c) w.WriteBoolean(true);
    // The XY plot's part.
    w.WriteInteger(0xFFFFFF);
    w.WriteInteger(0xF0F0F0);
    w.WriteBoolean(true);
    w.WriteBoolean(false);
    w.WriteInteger(6);
    w.WriteInteger(0xC0C0C0);
    w.WriteInteger(0);
    w.WriteBoolean(true);
    w.WriteInteger(5);
    w.WriteInteger(0);
    w.WriteInteger(0);
    w.WriteBoolean(false);
    w.WriteInteger(5);
    w.WriteInteger(0);
    w.WriteInteger(0);
    w.WriteBoolean(false);
    for (int n = 0; n < 8; ++n) {
        w.WriteInteger(n == 0 ? 0x0000FF : 0x800000);
        w.WriteInteger(0);
        w.WriteInteger(2);
        w.WriteBoolean(true);
        for (int k = 0; k < 4; ++k) w.WriteInteger(0);
        w.WriteBoolean(n == 1);
    }
    w.WriteInteger(3);  // EphMode
    w.WriteInteger(0);  // x format
    for (int n = 0; n < 8; ++n) {
        w.WriteBoolean(n < 2);
        w.WriteBoolean(n == 1);
        w.WriteInteger(10);
        w.WriteInteger(n == 0 ? 1 : 0);
        w.WriteString(n == 0 ? "Sun: declination" : n == 1 ? "Sun: right ascension" : "");
    }
    for (int i = 0; i < 5; ++i) w.WriteString("");
    w.WriteInteger(4);  // row
    w.WriteInteger(1);  // column
    w.WriteBoolean(false);
    for (int i = 0; i < 5; ++i) w.WriteInteger(0);
    w.WriteString("Converted with its plot.");
    return w.Data();
}

TEST_F(XYPlotFrmTest, OlderDocumentWithAnXYPlotPartOpensCompletely)
{
    const fs::path file = fs::path(dir.path().toStdString()) / "old.mv";
    const std::vector<std::uint8_t> data = LegacyDocument20();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    messages.Texts.clear();
    ASSERT_TRUE(form->OpenFile(file));
    EXPECT_EQ(form->MemoFrm().Editor().toPlainText(), QStringLiteral("Converted with its plot."));
    EXPECT_EQ(eph().EphMode(), 3);
    ASSERT_TRUE(xy().HasSeries());
    EXPECT_EQ(xy().Model().Info.Series[0].Caption, "Sun: declination");
    EXPECT_EQ(xy().Model().Info.Series[1].Marker, 26);
    EXPECT_EQ(xy().Model().Info.Series[0].LineWidth, 2);
    EXPECT_EQ(xy().Model().Settings.GridStyle, gsLines);
    ASSERT_NE(xy().SeriesGraph(0), nullptr);
    EXPECT_EQ(xy().SeriesGraph(0)->dataCount(), 21);
    EXPECT_EQ(xy().SeriesGraph(1)->valueAxis(), xy().Plot().yAxis2);

    // A damaged XY plot part (cut inside it): the conversion ends with its message.
    std::vector<std::uint8_t> cut = data;
    cut.resize(cut.size() - 200);
    const fs::path damaged = fs::path(dir.path().toStdString()) / "damaged.mv";
    std::ofstream(damaged, std::ios::binary)
        .write(reinterpret_cast<const char*>(cut.data()), static_cast<std::streamsize>(cut.size()));
    messages.Texts.clear();
    form->OpenFile(damaged);
    ASSERT_FALSE(messages.Texts.isEmpty());
    EXPECT_TRUE(messages.Texts.back().contains(QStringLiteral("An error occured while opening the file")))
        << messages.Texts.back().toStdString();
    EXPECT_TRUE(form->isVisible());
}

TEST_F(XYPlotFrmTest, MeasuredRebuildAndRowLineTimes)
{
    // Eight series over 2049 rows with the pane at 1200 x 600 (printed, not asserted).
    ASSERT_TRUE(
        Run(2, 1024, 0.25L, 2461000.5L, {{10, 0}, {10, 2}, {10, 8}, {9, 0}, {9, 1}, {9, 2}, {3, 0}, {3, 1}}, 1024));
    answer = TUnitAnswer::Continue;
    const std::pair<int, int> cells[] = {{10, 0}, {10, 2}, {10, 8}, {9, 0}, {9, 1}, {9, 2}, {3, 0}, {3, 1}};
    int n = 0;
    for (const auto& [b, c] : cells) {
        Assign(b, c, n % 2 == 1);
        xy().Model().Info.Series[n].Marker = n == 3 ? 26 : 0;
        ++n;
    }
    xy().Plot().resize(1200, 600);
    ASSERT_EQ(xy().Plot().graphCount(), 8);
    std::vector<double> rebuild, cursor;
    for (int k = 0; k < 7; ++k) {
        QElapsedTimer t;
        t.start();
        xy().Rebuild();
        rebuild.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    const TDateTimeList& list = eph().DateTimeList();
    for (int k = 0; k < 50; ++k) {
        eph().SetGridRowIndex(list.FirstIndex() + 40 * k);
        QElapsedTimer t;
        t.start();
        xy().UpdateCursor();
        cursor.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    std::sort(rebuild.begin(), rebuild.end());
    std::sort(cursor.begin(), cursor.end());
    std::printf(
        "XY plot at %dx%d: Rebuild of 8 series x %d rows: median %.2f ms (max %.2f ms); "
        "row line: median %.3f ms (max %.3f ms)\n",
        xy().Plot().width(), xy().Plot().height(), list.Count(), rebuild[rebuild.size() / 2], rebuild.back(),
        cursor[cursor.size() / 2], cursor.back());
    EXPECT_EQ(xy().SeriesGraph(0)->dataCount(), 2049);
}

// The real program under Xvfb writes the example document's XY plot: both
// series (navy and teal) are on the picture.
TEST(XYPlotEndToEndTest, ExampleDocumentRendersItsPlot)
{
    test::App();
    if (test::DesktopProgram().isEmpty()) GTEST_SKIP() << "needs the built program";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString doc = dir.filePath(QStringLiteral("moon sun.mv"));
    ASSERT_TRUE(test::CopyExample("moon-sun-2027.mv", doc));
    const QString shot = dir.filePath(QStringLiteral("xyplot.png"));
    const test::TProgramRun r = test::RenderPane(dir.filePath(QStringLiteral("prog")), QStringLiteral("xyplot"), shot,
                                                 QStringLiteral("960x540"), doc);
    ASSERT_TRUE(r.Finished);
    EXPECT_EQ(r.ExitCode, 0) << r.Errors.toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(960, 540));
    int navy = 0, teal = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            navy += c.red() < 40 && c.green() < 40 && c.blue() > 100 ? 1 : 0;
            teal += c.red() < 40 && c.green() > 100 && c.blue() > 100 ? 1 : 0;
        }
    std::printf("series pixels in the example's plot: navy %d, teal %d\n", navy, teal);
    EXPECT_GT(navy, 300);
    EXPECT_GT(teal, 300);
}

}  // namespace
}  // namespace mv
