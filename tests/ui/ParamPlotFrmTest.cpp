// The parametric plot pane in the main window: an assignment through the
// series dialog after a real calculation gives the grid's values, a change
// of type resets it at the next calculation, the cross follows the grid's
// row and the wheel moves it, the settings dialog maps its controls, the
// section survives a document round trip (and a damaged one opens), and the
// picture writers.
#include "ui/ParamPlotFrms.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>
#include <filesystem>

#include "MainWindowFixture.hpp"
#include "ProgramRuns.hpp"
#include "UiTestSupport.hpp"
#include "engine/Ephemeris.hpp"
#include "store/Document.hpp"
#include "store/FreeBase.hpp"
#include "time/DateTimeList.hpp"
#include "ui/EphemerisFrms.hpp"
#include "ui/MVMainForms.hpp"
#include "ui/ParamPlotDlgs.hpp"

namespace mv {
namespace {

class ParamPlotFrmTest : public test::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasFatalFailure()) return;
        form->resize(1000, 700);
        TEphemeris& e = form->Ephemeris();
        e.SetEphMode(3);
        for (int c : {0, 1, 2}) {
            e.SetSelected(3, c, true);  // Mars
            e.SetSelected(9, c, true);  // the Moon
        }
        ASSERT_TRUE(form->Recalculate());
    }
    TParamPlotFrm& Pane() { return form->ParamPlotFrm(); }
    // Runs the Assign command and answers its dialog with the two pairs.
    bool Assign(std::int32_t xBody, std::int32_t xCol, std::int32_t yBody, std::int32_t yCol)
    {
        bool offered = false;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<TParamPlotSeriesDlg*>(QApplication::activeModalWidget());
            if (dlg == nullptr) return;
            offered = dlg->Choose(true, xBody, xCol) && dlg->Choose(false, yBody, yCol);
            dlg->accept();
        });
        form->Action(QStringLiteral("actParamPlotAssign"))->trigger();
        return offered;
    }
};

TEST_F(ParamPlotFrmTest, AssignmentGivesTheGridsValues)
{
    TEphemeris& e = form->Ephemeris();
    EXPECT_TRUE(form->Action(QStringLiteral("actParamPlotAssign"))->isEnabled());
    EXPECT_FALSE(Pane().HasData());
    e.MoonDistFmt = 1;  // km
    ASSERT_TRUE(Assign(3, 0, 9, 2));
    ASSERT_TRUE(Pane().HasData());
    EXPECT_TRUE(form->Dock(TPaneId::DCParamPlot)->isVisibleTo(form.get()));
    const TParamPlotInfo& info = Pane().Info();
    EXPECT_EQ(info.EphMode, 3);
    EXPECT_EQ(info.XCaption, "Mars: " + e.ColumnCaption(0));
    EXPECT_EQ(info.YCaption, "Moon: " + e.ColumnCaption(2));
    const TDateTimeList& list = e.DateTimeList();
    const auto& points = Pane().Plot().Series.Points;
    ASSERT_EQ(static_cast<int>(points.size()), list.Count());
    double worstKm = 0.0;
    for (std::int32_t i = list.FirstIndex(); i <= list.LastIndex(); ++i) {
        const TDataPoint& p = points[static_cast<std::size_t>(i - list.FirstIndex())];
        EXPECT_EQ(p.X, static_cast<double>(e.Value(3, 0, i)));
        EXPECT_EQ(p.JD, list.Items(i));
        // The grid's text of the Moon's distance (km) is the point's y.
        const double cell = std::stod(e.CellText(9, 2, i));
        worstKm = std::max(worstKm, std::fabs(cell - p.Y));
    }
    std::printf("Moon distance: largest difference point - grid text %.6f km\n", worstKm);
    EXPECT_LE(worstKm, 0.5 + 1e-6);  // the grid writes whole kilometres
    EXPECT_GT(points[0].Y, 350000.0);
    EXPECT_LT(points[0].Y, 410000.0);

    // A recalculation in the same type keeps the definition.
    ASSERT_TRUE(form->Recalculate());
    EXPECT_TRUE(Pane().HasData());
    // Another type, then F9: the plot resets.
    e.SetEphMode(2);
    ASSERT_TRUE(form->Recalculate());
    EXPECT_FALSE(Pane().HasData());
    EXPECT_TRUE(Pane().Plot().Series.Points.empty());
    EXPECT_EQ(Pane().Plot().XAxis.Title, "X");
}

TEST_F(ParamPlotFrmTest, TheDialogOffersWhatWasCalculated)
{
    TEphemeris& e = form->Ephemeris();
    TParamPlotSeriesDlg dlg(e);
    QStringList bodies;
    for (int i = 0; i < dlg.BodyBox(true).count(); ++i) bodies << dlg.BodyBox(true).itemText(i);
    // The window's default request (Venus and Mars) and the Moon, in display order.
    EXPECT_EQ(bodies, (QStringList{QStringLiteral("Venus"), QStringLiteral("Moon"), QStringLiteral("Mars")}));
    EXPECT_EQ(dlg.QuantityBox(false).count(), 3);
    // Proposed without data: the grid's current column on both axes.
    e.SetGridColumn(e.GridColumnOf(9, 1));
    dlg.Propose(TParamPlotInfo{}, 9, 1);
    EXPECT_EQ(dlg.XBody(), 9);
    EXPECT_EQ(dlg.YColumn(), 1);
    EXPECT_TRUE(dlg.CanAccept());
    EXPECT_FALSE(dlg.Choose(true, 4, 0));  // Jupiter was not calculated
}

TEST_F(ParamPlotFrmTest, TheCursorFollowsTheGridRowAndTheWheel)
{
    ASSERT_TRUE(Assign(3, 0, 3, 1));
    TEphemeris& e = form->Ephemeris();
    const TDateTimeList& list = e.DateTimeList();
    const std::int32_t row = list.FirstIndex() + 7;
    // A move in the grid: the row, then the pane's notice (as the grid sends it).
    auto moveGrid = [&](std::int32_t r) {
        form->EphemerisFrm().GoToRowIndex(r);
        emit form->EphemerisFrm().CurrentRowMoved();
    };
    moveGrid(row);
    EXPECT_EQ(e.GridRowIndex(), row);
    TParamPlot& plot = Pane().Plot();
    ASSERT_TRUE(plot.CursorShown());
    EXPECT_EQ(plot.CursorX(), static_cast<double>(e.Value(3, 0, row)));
    EXPECT_EQ(plot.CursorY(), static_cast<double>(e.Value(3, 1, row)));
    const QPoint c = plot.ToPixel(plot.CursorX(), plot.CursorY());
    EXPECT_EQ(Pane().Canvas().pixel(c.x() + 8, c.y()), RgbFromColorRef(plot.CursorColor));

    // Wheel down: the next row; wheel up: back.
    auto wheel = [&](int dy) {
        QWheelEvent ev(QPointF(20, 20), QPointF(20, 20), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(&Pane().PaintBox(), &ev);
    };
    wheel(-120);
    EXPECT_EQ(e.GridRowIndex(), row + 1);
    EXPECT_EQ(plot.CursorX(), static_cast<double>(e.Value(3, 0, row + 1)));
    wheel(120);
    wheel(120);
    EXPECT_EQ(e.GridRowIndex(), row - 1);
    // Not beyond the last row.
    moveGrid(list.LastIndex());
    EXPECT_EQ(plot.CursorX(), static_cast<double>(e.Value(3, 0, list.LastIndex())));
    wheel(-120);
    EXPECT_EQ(e.GridRowIndex(), list.LastIndex());

    // The status line: the values under the mouse, nothing outside the plot.
    const QString inside = Pane().StatusTextAt(c);
    EXPECT_TRUE(inside.startsWith(QStringLiteral("X: "))) << inside.toStdString();
    EXPECT_TRUE(inside.contains(QStringLiteral("   Y: ")));
    EXPECT_TRUE(Pane().StatusTextAt(QPoint(1, 1)).isEmpty());

    // Reset: no data, no cross.
    form->Action(QStringLiteral("actParamPlotReset"))->trigger();
    EXPECT_FALSE(Pane().HasData());
    EXPECT_FALSE(plot.CursorShown());
}

TEST_F(ParamPlotFrmTest, AClickOnAPointMovesTheRow)
{
    ASSERT_TRUE(test::ShowAndWaitStarted(*form));
    ASSERT_TRUE(Assign(3, 0, 3, 1));
    QCoreApplication::processEvents();
    TEphemeris& e = form->Ephemeris();
    ASSERT_GT(Pane().PaintBox().width(), 200);
    const TDateTimeList& list = e.DateTimeList();
    const auto& points = Pane().Plot().Series.Points;
    ASSERT_EQ(static_cast<int>(points.size()), list.Count());
    const std::size_t k = points.size() - 3;
    const QPoint at = Pane().Plot().ToPixel(points[k].X, points[k].Y);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(Pane().PaintBox().mapToGlobal(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Pane().PaintBox(), &press);
    // The row of that point or of one drawn on the same pixel.
    const std::int32_t row = e.GridRowIndex();
    const TDataPoint& p = points[static_cast<std::size_t>(row - list.FirstIndex())];
    EXPECT_EQ(Pane().Plot().ToPixel(p.X, p.Y), at);
    EXPECT_EQ(Pane().Plot().CursorX(), p.X);
    // Far from every point nothing moves.
    EXPECT_EQ(Pane().RowAt(QPoint(2, 2)), TParamPlotFrm::kNoRow);
}

TEST_F(ParamPlotFrmTest, SettingsDialogMapsItsControls)
{
    TParamPlot plot;
    TParamPlotInfo info;
    ResetParamPlot(plot, info);
    TParamPlotSettingsDlg dlg;
    dlg.LoadFrom(plot);
    EXPECT_TRUE(dlg.CBShowLines->isChecked());
    EXPECT_TRUE(dlg.CBShowPoints->isChecked());
    EXPECT_EQ(dlg.CBPointStyle->currentIndex(), 2);
    EXPECT_FALSE(dlg.CBShowLabels->isChecked());
    EXPECT_TRUE(dlg.SBFrequency->isHidden());

    // "Dottet " is style 2, "Dashed " style 1.
    dlg.XAxis.CBGridStyle->setCurrentIndex(1);
    dlg.YAxis.CBGridStyle->setCurrentIndex(2);
    dlg.XAxis.SBTicks->setValue(40);  // clamped to 25
    // Neither lines nor points: lines stay.
    dlg.CBShowLines->setChecked(false);
    dlg.CBShowPoints->setChecked(false);
    EXPECT_TRUE(dlg.SBLineWidth->isHidden());
    // Checking "Show labels" selects "Automatic".
    dlg.CBLabelFormat->setCurrentIndex(3);
    dlg.CBShowLabels->click();
    EXPECT_EQ(dlg.CBLabelFormat->currentIndex(), 0);
    dlg.SBFrequency->setValue(7);
    dlg.CBLabelFormat->setCurrentIndex(5);
    dlg.CBPreserveAspectRatio->setChecked(false);
    dlg.StoreTo(plot);
    EXPECT_EQ(plot.XAxis.GridStyle, 2);
    EXPECT_EQ(plot.YAxis.GridStyle, 1);
    EXPECT_EQ(plot.XAxis.Ticks, 25);
    EXPECT_EQ(plot.Series.Style, 1);
    EXPECT_EQ(plot.Series.Frequency, 7);
    EXPECT_EQ(plot.Series.LabelFormat, 6);
    EXPECT_FALSE(plot.PreserveAspectRatio());
    dlg.CBShowPoints->setChecked(true);
    dlg.StoreTo(plot);
    EXPECT_EQ(plot.Series.Style, 0);
}

TEST_F(ParamPlotFrmTest, DocumentRoundTripAndADamagedSection)
{
    ASSERT_TRUE(Assign(3, 0, 3, 1));
    Pane().Plot().Series.Frequency = 12;
    Pane().Plot().Series.LabelFormat = 4;
    const TParamPlotInfo info = Pane().Info();
    const auto points = Pane().Plot().Series.Points;
    const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "plot.mv";
    ASSERT_TRUE(form->SaveFileAs(file));

    form->Action(QStringLiteral("actParamPlotReset"))->trigger();
    ASSERT_FALSE(Pane().HasData());
    ASSERT_TRUE(form->OpenFile(file));
    EXPECT_TRUE(Pane().HasData());
    EXPECT_EQ(Pane().Info(), info);
    EXPECT_EQ(Pane().Plot().Series.Frequency, 12);
    EXPECT_EQ(Pane().Plot().Series.LabelFormat, 4);
    ASSERT_EQ(Pane().Plot().Series.Points.size(), points.size());
    EXPECT_EQ(Pane().Plot().Series.Points.back().Y, points.back().Y);

    // Damage the section: the document opens, the plot is reset.
    {
        TFreeBase store;
        store.SetFileName(file);
        ASSERT_TRUE(store.Open());
        store.WriteInteger("ParamPlot\\PlotInfo\\XBody", 77);
        store.WriteInteger("ParamPlot\\Series\\Style", -4);
        store.Close();
    }
    messages.Texts.clear();
    ASSERT_TRUE(form->OpenFile(file));
    EXPECT_FALSE(form->Ephemeris().NeedsRecalculation());
    EXPECT_FALSE(Pane().HasData());
    EXPECT_EQ(Pane().Plot().Series.Style, 2);
}

TEST_F(ParamPlotFrmTest, PicturesAndTheRenderOption)
{
    const QString none = dir.filePath(QStringLiteral("none.png"));
    EXPECT_EQ(form->RenderPaneToFile(QStringLiteral("paramplot"), none, QSize(300, 200)), 1);
    EXPECT_FALSE(QFileInfo::exists(none));

    ASSERT_TRUE(Assign(3, 0, 3, 1));
    struct TCase {
        const char* Name;
        const char* Format;
        QSize Size;
    };
    const TCase cases[] = {{"plot.png", "PNG", QSize(640, 480)},
                           {"plot.JPG", "JPEG", QSize(500, 500)},
                           {"plot.bmp", "BMP", QSize(320, 240)},
                           {"plot.pic", "BMP", QSize(320, 240)},
                           {"report.png", "PNG", QSize()}};
    for (const TCase& c : cases) {
        const QString file = dir.filePath(QString::fromLatin1(c.Name));
        ASSERT_EQ(form->RenderPaneToFile(QStringLiteral("paramplot"), file, c.Size), 0) << c.Name;
        QImage image;
        ASSERT_TRUE(image.load(file, c.Format)) << c.Name;
        // Without a size: the report's picture, square with the preserved aspect ratio.
        EXPECT_EQ(image.size(), c.Size.isValid() ? c.Size : QSize(1200, 1200)) << c.Name;
        if (QByteArray(c.Format) != "JPEG") {
            EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));  // the frame
            EXPECT_EQ(image.pixel(image.width() - 1, image.height() / 2), qRgb(0, 0, 0));
        }
    }
    const QImage report = Pane().ReportImage();
    EXPECT_EQ(report.size(), QSize(1200, 1200));
    Pane().Plot().SetPreserveAspectRatio(false);
    EXPECT_EQ(Pane().ReportImage().width(), 1200);
    // The popup holds the five commands.
    EXPECT_EQ(Pane().PopupMenu().actions().size(), 5);
}

// The real program under Xvfb renders the shipped example's loop with
// --render-pane paramplot; a document without a parametric plot gives 1.
TEST(ParamPlotEndToEnd, RenderPaneOfTheExampleDocument)
{
    test::App();
    if (test::DesktopProgram().isEmpty()) GTEST_SKIP() << "needs the built program";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(test::CopyExample("mars-retrograde.mv", dir.filePath(QStringLiteral("mars.mv"))));
    ASSERT_TRUE(test::CopyExample("sun-today.mv", dir.filePath(QStringLiteral("sun.mv"))));
    auto run = [&](const QString& picture, const QString& doc) {
        const test::TProgramRun r = test::RenderPane(dir.filePath(QStringLiteral("prog")), QStringLiteral("paramplot"),
                                                     picture, QStringLiteral("900x600"), doc);
        EXPECT_TRUE(r.Finished);
        return r.ExitCode;
    };
    const QString picture = dir.filePath(QStringLiteral("loop.png"));
    ASSERT_EQ(run(picture, dir.filePath(QStringLiteral("mars.mv"))), 0);
    QImage image(picture);
    ASSERT_EQ(image.size(), QSize(900, 600));
    // The loop: the line colour (0x800000, navy) on many pixels spread over
    // the plot, the labels' colour on some.
    int line = 0, left = 900, right = 0, top = 600, bottom = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == qRgb(0, 0, 0x80)) {
                ++line;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    std::printf("loop: %d line pixels over x %d..%d, y %d..%d\n", line, left, right, top, bottom);
    EXPECT_GT(line, 800);
    EXPECT_GT(right - left, 500);
    EXPECT_GT(bottom - top, 350);

    EXPECT_EQ(run(dir.filePath(QStringLiteral("none.png")), dir.filePath(QStringLiteral("sun.mv"))), 1);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("none.png"))));
}

}  // namespace
}  // namespace mv
