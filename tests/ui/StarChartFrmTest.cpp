// The star chart pane in the main window: the view commands' clamping and
// rounding, the rubber band, the epoch dialog's input, the status bar's time
// shift, the create dialog's proposal for a real calculation, a chart made
// through the dialog, the document round trip (same view, same picture) and
// a document without chart data, and the picture writers.
#include "ui/StarChartFrms.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <filesystem>

#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <fstream>

#include "ProgramRuns.hpp"
#include "UiTestSupport.hpp"
#include "databases/CatalogBuilders.hpp"
#include "engine/Ephemeris.hpp"
#include "frames/Constellations.hpp"
#include "starchart/ChartColorSchemes.hpp"
#include "starchart/StarChart.hpp"
#include "store/Document.hpp"
#include "store/FreeBase.hpp"
#include "time/DateTimeList.hpp"
#include "time/JulianDate.hpp"
#include "ui/EditorSettingsDlgs.hpp"
#include "ui/EphemerisFrms.hpp"
#include "ui/MVMainForms.hpp"
#include "ui/StarChartDlgs.hpp"

namespace mv {
namespace {

class StarChartFrmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::App();
        ASSERT_TRUE(dir.isValid());
        BeforeForm();
        form = std::make_unique<TMVMainForm>(dir.path().toStdString());
        form->ShowMessage = messages.Sink();
        form->EphemerisFrm().ShowMessage = messages.Sink();
        form->resize(1000, 700);
        form->show();
        QApplication::processEvents();
        TEphemeris& e = form->Ephemeris();
        e.SetEphMode(Mode());
        for (int c : {0, 1, 2}) {
            e.SetSelected(3, c, true);   // Mars
            e.SetSelected(9, c, true);   // the Moon
            e.SetSelected(10, c, true);  // the Sun
        }
        ASSERT_TRUE(form->Recalculate());
    }
    virtual void BeforeForm() {}
    virtual int Mode() const { return 3; }
    TStarChartFrm& Pane() { return form->StarChartFrm(); }
    // Runs a command whose modal dialog handle() answers (it closes it).
    void Modal(const char* command, const std::function<void(QDialog&)>& handle)
    {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dlg == nullptr) return;
            seen = true;
            handle(*dlg);
            if (dlg->isVisible()) dlg->reject();
        });
        QAction* action = form->Action(QString::fromLatin1(command));
        EXPECT_TRUE(action->isEnabled()) << command;
        action->trigger();
        EXPECT_TRUE(seen) << command;
    }
    // Runs "Create chart..." and accepts its dialog with the proposal,
    // after edit (when given) changed it.
    bool Create(const std::function<void(QDialog&)>& edit = nullptr)
    {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dlg == nullptr) return;
            shown = dlg->objectName() == QLatin1String("CreateChartDlg");
            if (edit) edit(*dlg);
            dlg->accept();
        });
        form->Action(QStringLiteral("actStarChartCreateChart"))->trigger();
        // A floating pane of a known size.
        QDockWidget* dock = form->Dock(TPaneId::DCStarChart);
        dock->setFloating(true);
        dock->resize(800, 600);
        QApplication::processEvents();
        return shown;
    }
    QTemporaryDir dir;
    std::unique_ptr<TMVMainForm> form;
    test::TMessages messages;
};

TEST_F(StarChartFrmTest, ViewCommandsClampAndRound)
{
    TStarChart& c = Pane().Chart();
    struct TZoom {
        const char* Command;
        double From, To;
    };
    // clang-format off
    const TZoom zooms[] = {{"actStarChartZoomIn", 2.1, 2},     // 1.909 is raised to 2
                           {"actStarChartZoomOut", 170, 180},  // 187 is lowered to 180
                           {"actStarChartZoomIn", 33, 30},
                           {"actStarChartZoomOut", 2, 2.2}};
    // clang-format on
    for (const TZoom& z : zooms) {
        c.SetViewAngle(z.From);
        form->Action(QString::fromLatin1(z.Command))->trigger();
        EXPECT_NEAR(c.ViewAngle(), z.To, 1e-9) << z.Command << " from " << z.From;
    }
    EXPECT_EQ(Pane().ViewAngleEdit().text(), QString::fromUtf8("2° 12'"));

    c.SetViewLatitude(-0.1);
    EXPECT_EQ(c.ViewLatitude(), 0.25);
    c.SetViewLatitude(95);
    EXPECT_EQ(c.ViewLatitude(), 90);
    c.SetViewLongitude(10.13);
    EXPECT_EQ(c.ViewLongitude(), 10.25);
    c.SetView(30, 10, 10.13);
    EXPECT_EQ(c.ViewLongitude(), 10.13);

    // The pan commands step by the grid's steps.
    int lonStep = 0, latStep = 0;
    c.GridSteps(lonStep, latStep);
    form->Action(QStringLiteral("actStarChartIncLatVP"))->trigger();
    EXPECT_EQ(c.ViewLatitude(), 10 + latStep);
    form->Action(QStringLiteral("actStarChartDecLonVP"))->trigger();
    EXPECT_EQ(c.ViewLongitude(), std::nearbyint(4 * (10.13 - lonStep)) / 4);

    // The field-of-view edit: a text that does not parse keeps the value.
    QLineEdit& e = Pane().ViewAngleEdit();
    e.setText(QStringLiteral("x y z"));
    emit e.editingFinished();
    EXPECT_EQ(c.ViewAngle(), 30);
    EXPECT_EQ(e.text(), QString::fromUtf8("30° 00'"));
    e.setText(QStringLiteral("1"));
    emit e.editingFinished();
    EXPECT_EQ(c.ViewAngle(), 2);
}

TEST_F(StarChartFrmTest, RubberBandZoomsOnlyAboveFivePixels)
{
    ASSERT_TRUE(Create());
    TStarChart& c = Pane().Chart();
    c.SetView(180, 20, 90);
    const int h = Pane().PaintBox().height();
    ASSERT_GT(h, 100);
    EXPECT_FALSE(Pane().RubberBand(QPoint(100, 50), QPoint(105, 90)));  // 5 x 40
    EXPECT_EQ(c.ViewAngle(), 180);
    EXPECT_TRUE(Pane().RubberBand(QPoint(100, 50), QPoint(106, 56)));  // 6 x 6
    const double expected = std::clamp(std::nearbyint(4 * 6.0 * 180 / h) / 4, 2.0, 180.0);
    EXPECT_EQ(c.ViewAngle(), expected);
    EXPECT_TRUE(Pane().RubberBand(QPoint(10, 10), QPoint(16, 16)));  // clamped to 2
    EXPECT_EQ(c.ViewAngle(), 2);
}

TEST_F(StarChartFrmTest, EpochTextsAndTimeShift)
{
    struct TCase {
        const char* Text;
        bool Number;
        bool Changes;
    };
    const TCase cases[] = {{"1000.00", true, true},
                           {"-4000", true, false},
                           {"9000", true, false},
                           {"abc", false, false},
                           {"2050.5", true, true}};
    for (const TCase& t : cases) {
        Extended jd = kChartDefaultEpoch;
        EXPECT_EQ(TStarChartFrm::ReadEpochText(QString::fromLatin1(t.Text), jd), t.Number) << t.Text;
        if (t.Changes)
            EXPECT_EQ(jd, JDFromDecimalYear(std::stod(t.Text))) << t.Text;
        else
            EXPECT_EQ(jd, kChartDefaultEpoch) << t.Text;
    }
    EXPECT_EQ(TStarChartFrm::TimeShiftText(-3600), QStringLiteral("-1h 0m 0s"));
    EXPECT_EQ(TStarChartFrm::TimeShiftText(5430), QStringLiteral("1h 30m 30s"));
}

TEST_F(StarChartFrmTest, ProposalForARealCalculation)
{
    TEphemeris& e = form->Ephemeris();
    TChartProposal p = TStarChartFrm::Propose(e);
    EXPECT_FALSE(p.Horizontal);
    // Sun, Venus (selected from the start), Moon, Mars in the dialog's order.
    EXPECT_EQ(p.Bodies, (std::vector<int>{10, 1, 9, 3}));
    // The fov: twice the largest distance from the row's position over the
    // list; the Moon crosses far more than 22.5 degrees in a default list
    // and is clamped to 45, a short list keeps the Sun's field at 6.
    const TDateTimeList& list = e.DateTimeList();
    const double span = static_cast<double>(list.Items(list.LastIndex()) - list.Items(list.FirstIndex()));
    std::printf("list of %d instants over %.2f days\n", list.Count(), span);
    const double moon = TStarChartFrm::ProposedFieldOfView(e, 9);
    const double sun = TStarChartFrm::ProposedFieldOfView(e, 10);
    // The Sun moves about 0.9856 degrees a day, the Moon about 13.2.
    EXPECT_EQ(
        sun,
        std::clamp(std::round(2 * 0.9856 *
                              std::max(static_cast<double>(list.Items(list.LastIndex()) - e.DateTimeList().Items(0)),
                                       static_cast<double>(e.DateTimeList().Items(0) - list.Items(list.FirstIndex())))),
                   6.0, 45.0));
    EXPECT_GE(moon, sun);
    for (double f : {moon, sun}) {
        EXPECT_GE(f, 6);
        EXPECT_LE(f, 45);
    }
}

TEST_F(StarChartFrmTest, CreateChartFollowsTheRowAndFillsTheStatusBar)
{
    ASSERT_TRUE(Create([](QDialog& dlg) {
        auto* center = dlg.findChild<QComboBox*>(QStringLiteral("CenterToBody"));
        ASSERT_NE(center, nullptr);
        center->setCurrentIndex(center->findData(3));  // Mars
        dlg.findChild<QLineEdit*>(QStringLiteral("FieldOfView"))->setText(QStringLiteral("20"));
        auto* paths = dlg.findChild<QListWidget*>(QStringLiteral("Paths"));
        ASSERT_NE(paths, nullptr);
        for (int i = 0; i < paths->count(); ++i)
            paths->item(i)->setCheckState(paths->item(i)->text() == QLatin1String("Mars") ? Qt::Checked
                                                                                          : Qt::Unchecked);
    }));
    TStarChartFrm& pane = Pane();
    ASSERT_TRUE(pane.HasData());
    EXPECT_TRUE(form->Dock(TPaneId::DCStarChart)->isVisible());
    const TStarChart& c = pane.Chart();
    EXPECT_EQ(c.CenteredBody, 3);
    EXPECT_EQ(c.ViewAngle(), 20);
    EXPECT_TRUE(c.Series()[3].ShowPositions);
    EXPECT_FALSE(c.Series()[9].ShowPositions);
    // Centred on Mars: its displayed position (precessed) is the view's centre.
    const TEphemeris& e = form->Ephemeris();
    EXPECT_EQ(c.TimeIndex(), e.GridRowIndex());
    EXPECT_NEAR(c.ViewLatitude(), static_cast<double>(e.Value(3, 1, e.GridRowIndex())), 0.5);

    // The picture is not plain background, and Mars is drawn at the centre.
    const QImage& layer = c.BodyLayer();
    ASSERT_FALSE(layer.isNull());
    const QRgb background = c.ItemColor(chartitem::Background) | 0xFF000000u;
    int other = 0;
    for (int y = 0; y < layer.height(); y += 3)
        for (int x = 0; x < layer.width(); x += 3) other += (layer.pixel(x, y) | 0xFF000000u) != background;
    EXPECT_GT(other, 100);
    const QPoint middle(pane.PaintBox().width() / 2, pane.PaintBox().height() / 2);
    EXPECT_EQ(pane.ObjectAt(middle).left(4), QStringLiteral("Mars"));
    pane.MouseAt(middle);
    EXPECT_EQ(pane.StatusText(4), QStringLiteral("geocentric"));
    EXPECT_EQ(pane.StatusText(1), QStringLiteral("2000.00").left(2) + pane.StatusText(1).mid(2));
    EXPECT_FALSE(pane.StatusText(0).isEmpty());
    EXPECT_FALSE(pane.StatusText(2).isEmpty());
    EXPECT_EQ(pane.StatusText(5).left(4), QStringLiteral("Mars"));

    // The grid's row: the chart follows (directly: equatorial, not held).
    const std::int32_t next = e.GridRowIndex() + 1;
    form->EphemerisFrm().GoToRowIndex(next);
    emit form->EphemerisFrm().CurrentRowMoved();
    EXPECT_EQ(c.TimeIndex(), next);

    // Reset: no data, empty status, the default view.
    form->Action(QStringLiteral("actStarChartReset"))->trigger();
    EXPECT_FALSE(pane.HasData());
    EXPECT_EQ(c.ViewAngle(), 180);
    EXPECT_EQ(c.ViewLatitude(), 0.25);
    EXPECT_EQ(c.ViewLongitude(), 90);
    for (int n = 0; n < 6; ++n) EXPECT_TRUE(pane.StatusText(n).isEmpty()) << n;
}

TEST_F(StarChartFrmTest, DocumentRoundTripAndNoData)
{
    ASSERT_TRUE(Create());
    TStarChart& c = Pane().Chart();
    c.SetView(25, -12.5, 200.25);
    c.SetItemColor(chartitem::Grid, 0xFF336699u);
    const QImage before = Pane().Picture(400, 300);
    const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "chart.mv";
    ASSERT_TRUE(form->SaveFileAs(file));

    form->Action(QStringLiteral("actStarChartReset"))->trigger();
    ASSERT_FALSE(Pane().HasData());
    ASSERT_TRUE(form->OpenFile(file));
    ASSERT_TRUE(Pane().HasData());
    EXPECT_EQ(c.ViewAngle(), 25);
    // The chart is centred again on its body after loading, as when shown.
    EXPECT_EQ(c.ItemColor(chartitem::Grid), 0xFF336699u);
    c.SetView(25, -12.5, 200.25);
    const QImage after = Pane().Picture(400, 300);
    EXPECT_EQ(after, before);

    // "\HasData" 0: view and colours come back, no chart.
    {
        TFreeBase store;
        store.SetFileName(file);
        ASSERT_TRUE(store.Open());
        store.WriteInteger("Star Chart\\HasData", 0);
        store.WriteFloat("Star Chart\\ViewPort\\dLat", 40.0L);
        store.Close();
    }
    ASSERT_TRUE(form->OpenFile(file));
    EXPECT_FALSE(Pane().HasData());
    EXPECT_EQ(c.ViewAngle(), 40);
    EXPECT_EQ(c.ItemColor(chartitem::Grid), 0xFF336699u);
}

TEST_F(StarChartFrmTest, PicturesAndTheRenderOption)
{
    const QString none = dir.filePath(QStringLiteral("none.png"));
    EXPECT_EQ(form->RenderPaneToFile(QStringLiteral("starchart"), none, QSize(300, 200)), 1);
    EXPECT_FALSE(QFileInfo::exists(none));

    ASSERT_TRUE(Create());
    struct TCase {
        const char* Name;
        const char* Format;
        QSize Size;
    };
    const TCase cases[] = {{"chart.png", "PNG", QSize(640, 480)},
                           {"chart.JPEG", "JPEG", QSize(500, 500)},
                           {"chart.bmp", "BMP", QSize(320, 240)},
                           {"chart.pic", "BMP", QSize(320, 240)},
                           {"report.png", "PNG", QSize()}};
    for (const TCase& t : cases) {
        const QString file = dir.filePath(QString::fromLatin1(t.Name));
        ASSERT_EQ(form->RenderPaneToFile(QStringLiteral("starchart"), file, t.Size), 0) << t.Name;
        QImage image;
        ASSERT_TRUE(image.load(file, t.Format)) << t.Name;
        if (t.Size.isValid()) {
            EXPECT_EQ(image.size(), t.Size) << t.Name;
        } else {
            EXPECT_EQ(image.width(), 1200);
        }
        if (QByteArray(t.Format) != "JPEG") {
            EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0)) << t.Name;  // the frame
            EXPECT_EQ(image.pixel(image.width() - 1, image.height() / 2), qRgb(0, 0, 0)) << t.Name;
        }
    }
    EXPECT_EQ(Pane().ReportImage().width(), 1200);
    EXPECT_FALSE(Pane().PopupMenu().actions().isEmpty());
}

// ---- go to, options, colours -------------------------------------------------------------

// The constellation whose B1875 boundary table (N. G. Roman's, independent of
// the chart's label anchors) holds the view's centre, for each of the 88.
int CentredConstellationMismatches(const TStarChart& c, bool horizontal, TStarChart& chart)
{
    const auto& names = ChartConstellationNames();
    int wrong = 0;
    for (int n = 1; n <= static_cast<int>(names.size()); ++n) {
        EXPECT_TRUE(chart.CenterOnConstellation(n));
        EXPECT_EQ(c.ViewAngle(), 55);
        double ra = c.ViewLongitude(), dec = c.ViewLatitude();
        if (horizontal) chart.HorizontalSystem().HorToEqu(c.ViewLongitude(), c.ViewLatitude(), ra, dec);
        const int found =
            Constellation(static_cast<Extended>(ra) * kPi / 180, static_cast<Extended>(dec) * kPi / 180, c.Epoch());
        if (ConstellationName(found) != names[static_cast<std::size_t>(n - 1)]) {
            ++wrong;
            ADD_FAILURE() << names[static_cast<std::size_t>(n - 1)] << " centred in " << ConstellationName(found);
        }
    }
    return wrong;
}

TEST_F(StarChartFrmTest, GoToShowsPathsAndCentresOnBodiesAndConstellations)
{
    ASSERT_TRUE(Create());
    EXPECT_EQ(form->Action(QStringLiteral("actStarChartGoTo"))->text(), QStringLiteral("Go to / Show paths..."));
    TStarChart& c = Pane().Chart();
    Modal("actStarChartGoTo", [&](QDialog& d) {
        auto* g = qobject_cast<TStarChartGoToDlg*>(&d);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Go to / Show paths"));
        EXPECT_FALSE(g->OkButton().isEnabled());  // until an entry is clicked
        QListWidget& objects = g->Objects();
        EXPECT_EQ(objects.objectName(), QStringLiteral("ObjectChecks"));
        const char* order[] = {"Sun",     "Mercury", "Venus",  "Moon",    "Mars",
                               "Jupiter", "Saturn",  "Uranus", "Neptune", "Pluto"};
        ASSERT_GE(objects.count(), 10);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(objects.item(i)->text(), QString::fromLatin1(order[i]));
        EXPECT_EQ(g->Constellations().count(), 88);
        EXPECT_EQ(g->Constellations().item(0)->text(), QStringLiteral("Andromeda"));
        objects.item(3)->setCheckState(Qt::Checked);  // the Moon's path
        objects.setCurrentRow(4);
        emit objects.itemClicked(objects.item(4));  // Mars
        EXPECT_TRUE(g->OkButton().isEnabled());
        g->Pages().setCurrentIndex(2);
        EXPECT_FALSE(g->HoldCentered().isEnabled());  // object pages only
        g->Pages().setCurrentIndex(0);
        EXPECT_TRUE(g->HoldCentered().isEnabled());
        g->OkButton().click();
    });
    EXPECT_EQ(c.CenteredBody, 3);
    EXPECT_TRUE(c.Series()[9].ShowPositions);
    const TEphemeris& e = form->Ephemeris();
    EXPECT_NEAR(c.ViewLatitude(), static_cast<double>(e.Value(3, 1, e.GridRowIndex())), 0.5);

    // The constellation page: Orion through the dialog.
    Modal("actStarChartGoTo", [&](QDialog& d) {
        auto* g = qobject_cast<TStarChartGoToDlg*>(&d);
        ASSERT_NE(g, nullptr);
        QListWidget& list = g->Constellations();
        const auto found = list.findItems(QStringLiteral("Orion"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        g->Pages().setCurrentIndex(2);
        list.setCurrentItem(found.front());
        emit list.itemClicked(found.front());
        g->OkButton().click();
    });
    EXPECT_EQ(c.ViewAngle(), 55);
    EXPECT_NEAR(c.ViewLongitude(), 84, 8);  // 5h 36m
    EXPECT_NEAR(c.ViewLatitude(), 5, 12);
    // Every constellation: its centre lies inside its own boundaries.
    const int wrong = CentredConstellationMismatches(c, false, c);
    std::printf("equatorial: %d of 88 constellations centred outside their boundaries\n", wrong);
}

class StarChartHorizontalTest : public StarChartFrmTest {
protected:
    int Mode() const override { return 6; }
};

TEST_F(StarChartHorizontalTest, GoToInAHorizontalChart)
{
    ASSERT_TRUE(Create());
    ASSERT_TRUE(Pane().Chart().Horizontal());
    EXPECT_EQ(form->Action(QStringLiteral("actStarChartGoTo"))->text(), QStringLiteral("Go to..."));
    Modal("actStarChartGoTo", [&](QDialog& d) {
        auto* g = qobject_cast<TStarChartGoToDlg*>(&d);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Go to"));
        QListWidget& objects = g->Objects();
        EXPECT_EQ(objects.objectName(), QStringLiteral("ObjectList"));
        EXPECT_FALSE(objects.item(0)->data(Qt::CheckStateRole).isValid());  // no checks
        EXPECT_TRUE(g->Paths().empty());
        const auto moon = objects.findItems(QStringLiteral("Moon"), Qt::MatchExactly);
        ASSERT_EQ(moon.size(), 1);
        objects.setCurrentItem(moon.front());
        emit objects.itemClicked(moon.front());
        g->HoldCentered().setChecked(true);
        g->OkButton().click();
    });
    TStarChart& c = Pane().Chart();
    EXPECT_EQ(c.CenteredBody, 9);
    EXPECT_TRUE(c.HoldCentered);
    // Azimuth and altitude of the Moon at the displayed row.
    const double alt = static_cast<double>(c.Series()[9].Current.Lat);
    EXPECT_NEAR(c.ViewLatitude(), std::fabs(alt) < 0.25 ? 0.25 : alt, 1e-9);
    EXPECT_NEAR(c.ViewLongitude(), static_cast<double>(c.Series()[9].Current.Lon), 1e-9);
    const int wrong = CentredConstellationMismatches(c, true, c);
    std::printf("horizontal: %d of 88 constellations centred outside their boundaries\n", wrong);
}

// Holding a key on the grid in a horizontal chart: the row changes restart
// the 400 ms wait, and one chart redraw follows.
TEST_F(StarChartHorizontalTest, HeldRowStepsQueueOneRedraw)
{
    ASSERT_TRUE(Create());
    TStarChart& c = Pane().Chart();
    int redraws = 0;
    const auto repaint = c.OnChange;
    c.OnChange = [&] {
        ++redraws;
        repaint();
    };
    const TDateTimeList& list = form->Ephemeris().DateTimeList();
    int steps = 0;
    for (int pass = 0; steps < 2049; ++pass)
        for (std::int32_t i = list.FirstIndex(); i <= list.LastIndex() && steps < 2049; ++i, ++steps) {
            form->EphemerisFrm().GoToRowIndex(i);
            emit form->EphemerisFrm().CurrentRowMoved();
        }
    if (form->Ephemeris().GridRowIndex() == c.TimeIndex()) {
        form->EphemerisFrm().GoToRowIndex(c.TimeIndex() == list.FirstIndex() ? list.LastIndex() : list.FirstIndex());
        emit form->EphemerisFrm().CurrentRowMoved();
    }
    EXPECT_EQ(redraws, 0);
    QTest::qWait(450);
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(c.TimeIndex(), form->Ephemeris().GridRowIndex());
    c.OnChange = repaint;
}

TEST_F(StarChartFrmTest, OptionsDialogEnablingAndFlags)
{
    ASSERT_TRUE(Create());
    TStarChart& c = Pane().Chart();
    const bool faintFile = std::filesystem::exists(c.FaintStarFile);
    const bool deepFile = std::filesystem::exists(c.DeepSkyFile);
    Modal("actStarChartOptions", [&](QDialog& d) {
        auto* o = qobject_cast<TStarChartOptionsDlg*>(&d);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Options"));
        for (int item : {51, 40, 41, 42, 53, 20, 21, 22, 23, 24, 30, 31, 32, 33, 34, 35, 36, 55, 57})
            ASSERT_NE(o->FlagBox(item), nullptr) << item;
        EXPECT_EQ(o->FlagBox(57)->text(), QStringLiteral("Show legend"));
        struct TCase {
            bool Stars, Deep;
            bool Names, Faint, Kinds;
        };
        // clang-format off
        const TCase cases[] = {{true, true, true, faintFile, deepFile},
                               {false, true, false, false, deepFile},
                               {true, false, true, faintFile, false}};
        // clang-format on
        for (const TCase& t : cases) {
            o->FlagBox(20)->setChecked(t.Stars);
            o->FlagBox(30)->setChecked(t.Deep);
            for (int item : {21, 22, 23}) EXPECT_EQ(o->FlagBox(item)->isEnabled(), t.Names) << item;
            EXPECT_EQ(o->FlagBox(24)->isEnabled(), t.Faint);
            EXPECT_EQ(o->FlagBox(30)->isEnabled(), deepFile);
            for (int item = 31; item <= 36; ++item) EXPECT_EQ(o->FlagBox(item)->isEnabled(), t.Kinds) << item;
        }
        o->FlagBox(20)->setChecked(true);
        o->FlagBox(51)->setChecked(false);  // no grid
        o->FlagBox(57)->setChecked(true);   // the legend
        // "Sun, Planets, Moon": Mercury off.
        QTimer::singleShot(0, [] {
            auto* b = qobject_cast<TStarChartBodiesDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->windowTitle(), QStringLiteral("Sun, Planets, Moon"));
            ASSERT_NE(b->FlagBox(16), nullptr);
            EXPECT_EQ(b->FlagBox(16)->text(), QStringLiteral("Show Small Body 3"));
            b->FlagBox(0)->setChecked(false);
            b->accept();
        });
        o->BodiesButton().click();
        d.accept();
    });
    EXPECT_FALSE(c.ItemFlag(chartitem::Grid));
    EXPECT_TRUE(c.ItemFlag(chartitem::Legend));
    EXPECT_FALSE(c.ItemFlag(0));
    EXPECT_FALSE(c.Series()[0].Visible);
    EXPECT_TRUE(c.ItemFlag(chartitem::Stars));
}

TEST_F(StarChartFrmTest, ColorsDialogSchemesAndTheExchangeHook)
{
    ASSERT_TRUE(Create());
    TStarChart& c = Pane().Chart();
    int accepted = 0;
    Pane().ColorsAccepted = [&] { ++accepted; };
    const std::string scheme = dir.filePath(QStringLiteral("red.csf")).toStdString();
    const std::string partial = dir.filePath(QStringLiteral("part.csf")).toStdString();
    std::ofstream(partial) << "; a scheme naming one entry\n[Colors]\nColor20=16711680\n";
    // Files that are no colour scheme: (name, contents or nullptr for none).
    struct TBad {
        const char* Name;
        const char* Text;
    };
    const TBad bad[] = {{"missing.csf", nullptr},
                        {"binary.csf", "\x01\x02\x00\x7f\x10"},
                        {"words.csf", "hello world"},
                        {"other.csf", "[Other]\nColor1=5\n"},
                        {"open.csf", "[Colors\nColor1=5\n"}};
    for (const TBad& b : bad)
        if (b.Text != nullptr) std::ofstream(dir.filePath(QString::fromLatin1(b.Name)).toStdString()) << b.Text;
    Modal("actStarChartColors", [&](QDialog& d) {
        auto* k = qobject_cast<TStarChartColorsDlg*>(&d);
        ASSERT_NE(k, nullptr);
        QStringList said;
        k->ShowMessage = [&](const QString& t) { said << t; };
        EXPECT_EQ(TStarChartColorsDlg::Entries().size(), 27u);
        TColorSelector* background = k->Selector(chartitem::Background);
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(k->Selector(10)->Value(), 0x00FFFF);  // the Sun's yellow as a Windows colour
        background->SetValue(0x0000FF);                 // red
        emit background->Changed();
        ASSERT_TRUE(k->SaveScheme(QString::fromStdString(scheme)));
        ASSERT_TRUE(k->LoadScheme(QString::fromStdString(partial)));
        EXPECT_EQ(k->Selector(20)->Value(), 0xFF0000);  // blue stars from the file
        EXPECT_EQ(background->Value(), 0x0000FF);       // not in the file: kept
        for (const TBad& b : bad) {
            said.clear();
            EXPECT_FALSE(k->LoadScheme(dir.filePath(QString::fromLatin1(b.Name)))) << b.Name;
            ASSERT_EQ(said.size(), 1) << b.Name;
            EXPECT_TRUE(said.front().contains(QStringLiteral("not a color scheme")) ||
                        said.front().startsWith(QStringLiteral("Cannot read")))
                << said.front().toStdString();
            EXPECT_EQ(k->Selector(20)->Value(), 0xFF0000) << b.Name;
        }
        d.accept();
    });
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(c.ItemColor(chartitem::Background), 0xFFFF0000u);
    EXPECT_EQ(c.ItemColor(chartitem::Stars), 0xFF0000FFu);
    EXPECT_EQ(c.ItemColor(10), 0xFFFFFF00u);
    EXPECT_EQ(c.BodyLayer().pixel(1, 1), qRgb(255, 0, 0));
    // The file: the section and all 61 keys as decimal 0x00BBGGRR values.
    std::ifstream in(scheme);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.rfind("[Colors]", 0), 0u);
    EXPECT_NE(text.find("Color10=65535\r\n"), std::string::npos);
    EXPECT_NE(text.find("Color50=255\r\n"), std::string::npos);
    EXPECT_NE(text.find("Color60="), std::string::npos);
    // Round trip through the reader.
    TColorScheme back{};
    ASSERT_TRUE(ReadColorScheme(scheme, back));
    EXPECT_EQ(back[50], 255u);
    EXPECT_EQ(back[10], 65535u);

    // Cancel: nothing changes, the hook is not called.
    Modal("actStarChartColors", [](QDialog& d) { d.reject(); });
    EXPECT_EQ(accepted, 1);
    // Colours set from outside (the 3D viewer), then RedrawChart.
    c.SetItemColor(chartitem::Background, 0xFF00FF00u);
    Pane().RedrawChart();
    EXPECT_EQ(c.BodyLayer().pixel(1, 1), qRgb(0, 255, 0));
}

// ---- the object under the mouse ----------------------------------------------------------

// The catalogues built from data/ into the program directory.
class StarChartCatalogTest : public StarChartFrmTest {
protected:
    void BeforeForm() override
    {
        const std::string data = std::string(MV_SOURCE_DIR) + "/data/";
        const std::filesystem::path d(dir.path().toStdString());
        BuildMvDatabase(data + "bsc5", (d / "mv.db").string());
        BuildDeepSkyFile(data + "deepsky/deepsky.csv", (d / "deepsky.dat").string());
    }
    // The pane pixel of a direction (degrees, chart epoch) in the current view.
    QPoint PixelOf(double lon, double lat)
    {
        TS2CTransformer& p = Pane().Chart().Projector();
        p.SetPoint(lon, lat);
        EXPECT_TRUE(p.Visible);
        return {Pane().PaintBox().width() / 2 + p.X, Pane().PaintBox().height() / 2 + p.Y};
    }
    void OnlyBody(int body)
    {
        TStarChart& c = Pane().Chart();
        for (int b = 0; b <= 16; ++b) c.SetItemFlag(b, b == body);
    }
};

TEST_F(StarChartCatalogTest, ObjectUnderTheMouse)
{
    ASSERT_TRUE(Create());
    TStarChartFrm& pane = Pane();
    TStarChart& c = pane.Chart();
    c.DeepSkyFile = (std::filesystem::path(dir.path().toStdString()) / "deepsky.dat").string();
    ASSERT_TRUE(c.LoadDeepSkyObjects());
    ASSERT_TRUE(c.StarsLoaded());

    // Stars and deep-sky objects (BSC5 and the NGC/Messier data): centred on
    // each, the bodies hidden.
    struct TFixed {
        int HR;               // a star, or 0
        const char* DeepSky;  // a deep-sky object's name
        double DecOffset;     // degrees off the object's centre
        const char* Text;
    };
    // clang-format off
    const TFixed fixed[] = {
        {2061, nullptr, 0, "58 Ori | Alpha Ori | Betelgeuse | Vmag: 0.50 | M1-2Ia-Iab"},
        {2326, nullptr, 0, "HR 2326 | Alpha Car | Canopus | Vmag: -0.72 | F0II"},
        {5531, nullptr, 0, "9 Lib | Alpha 2 Lib |"},
        {0, "NGC 1976", -0.3, "M 42 | nebula | Ori | Vmag: 4.00"},
        {0, "NGC 224", 0, "M 31 | galaxy | And | Vmag: 4.36"},  // B magnitude, no V in the data
        {0, "NGC 2240", 0, "NGC 2240 | open cluster | Aur"},
    };
    // clang-format on
    OnlyBody(-1);
    for (const TFixed& f : fixed) {
        double ra = 0, dec = 0;
        if (f.HR > 0) {
            for (const auto& s : c.Stars()) {
                if (s && s->HR == f.HR) {
                    ra = static_cast<double>(s->RA);
                    dec = static_cast<double>(s->Dec);
                }
            }
        } else {
            for (const auto& o : c.DeepSkyObjects()) {
                if (o && o->Name == f.DeepSky) {
                    ra = static_cast<double>(o->RA);
                    dec = static_cast<double>(o->Dec);
                }
            }
        }
        ASSERT_TRUE(ra != 0 || dec != 0) << f.Text;
        c.SetView(2, dec, ra);
        const QString text = pane.ObjectAt(PixelOf(ra, dec + f.DecOffset));
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(f.Text))) << text.toStdString() << " / " << f.Text;
        std::printf("%s\n", text.toUtf8().constData());
        if (f.DeepSky != nullptr && std::string(f.DeepSky) == "NGC 2240") {
            EXPECT_FALSE(text.contains(QStringLiteral("Vmag")));  // no magnitude
        }
    }

    // Bodies at their drawn pixels: the texts' form, and the numbers within
    // their published ranges (Astronomical Almanac: Mars -2.94 .. 1.86 mag,
    // 3.5" .. 25.1", phase above 84 %; the Moon 29.3' .. 34.1'; the Sun
    // 31.5' .. 32.6').
    struct TBody {
        int Body;
        const char* Pattern;
        double Low[4], High[4];
    };
    // clang-format off
    const TBody bodies[] = {
        {3, R"re(^Mars \| Vmag: (-?\d+\.\d) \| Phase: (\d+\.\d)% \| Elongation: (\d+\.\d)° \| App\. diam: (\d+\.\d)"$)re",
         {-2.94, 84, 0, 3.5}, {1.86, 100, 180, 25.1}},
        {9, R"re(^Moon \| Phase: (\d+\.\d)% \| App\. diam: (\d+\.\d)'$)re", {0, 29.3}, {100, 34.1}},
        {10, R"re(^Sun \| App\. diam: (\d+\.\d)'$)re", {31.5}, {32.6}},
    };
    // clang-format on
    for (const TBody& b : bodies) {
        OnlyBody(b.Body);
        ASSERT_TRUE(pane.CenterOnBody(b.Body));
        const QString text = pane.ObjectAt(QPoint(pane.PaintBox().width() / 2, pane.PaintBox().height() / 2));
        std::printf("%s\n", text.toUtf8().constData());
        const QRegularExpressionMatch m = QRegularExpression(QString::fromUtf8(b.Pattern)).match(text);
        ASSERT_TRUE(m.hasMatch()) << text.toStdString();
        for (int k = 1; k <= m.lastCapturedIndex(); ++k) {
            const double v = m.captured(k).toDouble();
            EXPECT_GE(v, b.Low[k - 1]) << text.toStdString();
            EXPECT_LE(v, b.High[k - 1]) << text.toStdString();
        }
    }
    EXPECT_EQ(TStarChartFrm::BayerName("*a2"), QStringLiteral("Alpha 2"));
    EXPECT_EQ(TStarChartFrm::BayerName("*q"), QStringLiteral("Theta"));
    EXPECT_EQ(TStarChartFrm::BayerName("b"), QStringLiteral("b"));
}

// ---- bad input ---------------------------------------------------------------------------

TEST_F(StarChartFrmTest, DamagedSectionResetsTheChartOnly)
{
    ASSERT_TRUE(Create());
    const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "damaged.mv";
    ASSERT_TRUE(form->SaveFileAs(file));
    struct TDamage {
        const char* Key;
        enum { Float, Integer, String } Kind;
        double Value;
    };
    // clang-format off
    const TDamage damages[] = {
        {"Star Chart\\Epoch", TDamage::Float, std::nan("")},
        {"Star Chart\\Epoch", TDamage::Float, 1e9},
        {"Star Chart\\ViewPort\\dLat", TDamage::Float, HUGE_VAL},
        {"Star Chart\\ViewPort\\Latitude", TDamage::Float, -1e300},
        {"Star Chart\\CenteredBody", TDamage::Integer, 42},
        {"Star Chart\\CenteredBody", TDamage::Integer, 13},
        {"Star Chart\\GridMode", TDamage::Integer, -7},
    };
    // clang-format on
    for (const TDamage& d : damages) {
        ASSERT_TRUE(form->SaveFileAs(file));
        {
            TFreeBase store;
            store.SetFileName(file);
            ASSERT_TRUE(store.Open());
            if (d.Kind == TDamage::Float)
                store.WriteFloat(d.Key, static_cast<Extended>(d.Value));
            else
                store.WriteInteger(d.Key, static_cast<std::int32_t>(d.Value));
            store.Close();
        }
        messages.Texts.clear();
        ASSERT_TRUE(form->OpenFile(file)) << d.Key;
        EXPECT_TRUE(messages.Texts.isEmpty()) << d.Key << ": " << messages.Texts.join(';').toStdString();
        const TStarChart& c = Pane().Chart();
        EXPECT_FALSE(Pane().HasData()) << d.Key;
        EXPECT_EQ(c.ViewAngle(), 180) << d.Key;
        EXPECT_EQ(c.Epoch(), kChartDefaultEpoch) << d.Key;
        // The rest of the document: the results of the calculation are there.
        EXPECT_TRUE(form->Ephemeris().IsSelected(3, 0)) << d.Key;
        EXPECT_GE(form->Ephemeris().LastCalculatedIndex(), 0) << d.Key;
        // A chart can be made again.
        ASSERT_TRUE(Create()) << d.Key;
        EXPECT_TRUE(Pane().HasData()) << d.Key;
    }
}

TEST_F(StarChartFrmTest, ChartAskedForWithObsoleteResults)
{
    form->Ephemeris().SetNeedsRecalculation(true);
    messages.Texts.clear();
    EXPECT_FALSE(Pane().CreateChartDialog());
    ASSERT_EQ(messages.Texts.size(), 1);
    EXPECT_EQ(messages.Texts.front(), QStringLiteral("Obsolete data. Press F9 to recalculate."));
    EXPECT_FALSE(Pane().HasData());
}

TEST_F(StarChartFrmTest, ViewDialogRejectsBadTexts)
{
    ASSERT_TRUE(Create());
    TStarChart& c = Pane().Chart();
    c.SetView(30, 10, 45);
    struct TCase {
        const char *Lon, *Lat, *Fov;
        const char* Message;  // nullptr: accepted
    };
    // clang-format off
    const TCase cases[] = {{"xx", "10", "30", "Invalid input in right ascension."},
                           {"3", "north", "30", "Invalid input in declination."},
                           {"3", "10", "wide", "Invalid input."},
                           {"6", "-20 30", "1", nullptr}};
    // clang-format on
    for (const TCase& t : cases) {
        messages.Texts.clear();
        bool accepted = false;
        Modal("actStarChartView", [&](QDialog& d) {
            const auto edits = d.findChildren<QLineEdit*>();
            ASSERT_EQ(edits.size(), 3);
            edits[0]->setText(QString::fromLatin1(t.Lon));
            edits[1]->setText(QString::fromLatin1(t.Lat));
            edits[2]->setText(QString::fromLatin1(t.Fov));
            d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            accepted = !d.isVisible();
            if (t.Message != nullptr) {
                // The field shows the last valid value again.
                EXPECT_FALSE(edits[0]->text().isEmpty());
            }
        });
        if (t.Message == nullptr) {
            EXPECT_TRUE(accepted);
            EXPECT_TRUE(messages.Texts.isEmpty());
            EXPECT_NEAR(c.ViewLongitude(), 90, 1e-9);
            EXPECT_NEAR(c.ViewLatitude(), -20.5, 1e-9);
            EXPECT_EQ(c.ViewAngle(), 2);
        } else {
            EXPECT_FALSE(accepted) << t.Message;
            ASSERT_EQ(messages.Texts.size(), 1) << t.Message;
            EXPECT_EQ(messages.Texts.front(), QString::fromLatin1(t.Message));
            EXPECT_EQ(c.ViewAngle(), 30);
            EXPECT_EQ(c.ViewLatitude(), 10);
        }
    }
}

// The create dialog's field of view and epoch texts: bad or out-of-range
// texts fall back to the proposal, the field of view is clamped silently.
TEST_F(StarChartFrmTest, CreateDialogTexts)
{
    const TEphemeris& e = form->Ephemeris();
    const TChartProposal p = TStarChartFrm::Propose(e);
    struct TCase {
        const char *Fov, *Epoch;
        double ExpectedFov;   // < 0: the proposal
        double ExpectedYear;  // 0: the proposal
    };
    // clang-format off
    const TCase cases[] = {{"abc", "abc", -1, 0},
                           {"1", "1000.00", 2, 1000},
                           {"500", "5000", 140, 0},  // degrees taken into [0, 360)
                           {"200", "3001", 180, 0},
                           {"12 30", "-4000", 12.5, 0},
                           {"30", "2050.5", 30, 2050.5}};
    // clang-format on
    for (const TCase& t : cases) {
        ASSERT_TRUE(Create([&](QDialog& dlg) {
            dlg.findChild<QLineEdit*>(QStringLiteral("FieldOfView"))->setText(QString::fromLatin1(t.Fov));
            QLineEdit* epoch = dlg.findChild<QLineEdit*>(QStringLiteral("Epoch"));
            epoch->setText(QString::fromLatin1(t.Epoch));
            emit epoch->editingFinished();
        })) << t.Fov;
        const TStarChart& c = Pane().Chart();
        EXPECT_EQ(c.ViewAngle(), t.ExpectedFov < 0 ? std::nearbyint(4 * p.FieldOfView) / 4 : t.ExpectedFov) << t.Fov;
        EXPECT_EQ(c.Epoch(), t.ExpectedYear == 0 ? p.Epoch : JDFromDecimalYear(t.ExpectedYear)) << t.Epoch;
    }
}

// The "Progress" window: while a chart is drawn with item 55 set and the pane
// showing; never with the item off.
TEST_F(StarChartCatalogTest, ProgressWindowDuringARedraw)
{
    ASSERT_TRUE(Create());
    TStarChartFrm& pane = Pane();
    TStarChart& c = pane.Chart();
    ASSERT_TRUE(c.StarsLoaded());
    const auto forward = c.OnProgress;
    for (bool item : {true, false}) {
        c.SetItemFlag(chartitem::Progress, item);
        int shown = 0, calls = 0;
        QString text;
        c.OnProgress = [&](int percent, const std::string& t) {
            forward(percent, t);
            ++calls;
            if (pane.ProgressWindow() != nullptr) {
                ++shown;
                text = pane.ProgressWindow()->findChild<QLabel*>()->text();
            }
        };
        pane.RedrawChart();
        if (item) {
            EXPECT_GT(shown, 5);
            EXPECT_EQ(text, QStringLiteral("Creating chart. Please wait."));
        } else {
            EXPECT_EQ(shown, 0);
        }
        EXPECT_EQ(pane.ProgressWindow(), nullptr);  // closed at the end
        std::printf("item 55 %s: %d progress steps, window shown at %d\n", item ? "on" : "off", calls, shown);
    }
    c.OnProgress = forward;
}

// The example document in a 1200 x 800 window: the chart pane gets room
// (not a strip under the other bottom panes) and shows the document's view,
// drawn at the drawing area's final size.
TEST_F(StarChartFrmTest, ExampleDocumentGetsRoomAndItsView)
{
    form->resize(1200, 800);
    QApplication::processEvents();
    const std::filesystem::path doc = std::filesystem::path(dir.path().toStdString()) / "moon.mv";
    std::filesystem::copy_file(std::filesystem::path(MV_SOURCE_DIR) / "data" / "documents" / "moon-venus-evening.mv",
                               doc);
    ASSERT_TRUE(form->OpenFile(doc));
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    TStarChartFrm& pane = Pane();
    ASSERT_TRUE(pane.HasData());
    const TStarChart& c = pane.Chart();
    EXPECT_TRUE(c.Horizontal());
    EXPECT_EQ(c.CenteredBody, 9);
    EXPECT_EQ(c.ViewAngle(), 70);
    const double alt = static_cast<double>(c.Series()[9].Current.Lat);
    EXPECT_NEAR(c.ViewLatitude(), std::fabs(alt) < 0.25 ? 0.25 : alt, 1e-9);
    const QSize box = pane.PaintBox().size();
    std::printf("chart area %dx%d in a %dx%d window\n", box.width(), box.height(), form->width(), form->height());
    EXPECT_GE(box.height(), form->height() / 3);
    EXPECT_EQ(c.BodyLayer().size(), box);
    // The Moon is drawn at the centre of the area.
    const QString centre = pane.ObjectAt(QPoint(box.width() / 2, box.height() / 2));
    EXPECT_TRUE(centre.startsWith(QStringLiteral("Moon"))) << centre.toStdString();
}

// The real program under Xvfb renders the shipped example's chart with
// --render-pane starchart; a document without a chart gives 1.
TEST(StarChartEndToEnd, RenderPaneOfTheExampleDocument)
{
    test::App();
    if (test::DesktopProgram().isEmpty()) GTEST_SKIP() << "needs the built program";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(test::CopyExample("moon-venus-evening.mv", dir.filePath(QStringLiteral("moon.mv"))));
    ASSERT_TRUE(test::CopyExample("sun-today.mv", dir.filePath(QStringLiteral("sun.mv"))));
    auto run = [&](const QString& picture, const QString& doc) {
        const test::TProgramRun r = test::RenderPane(dir.filePath(QStringLiteral("prog")), QStringLiteral("starchart"),
                                                     picture, QStringLiteral("900x600"), doc);
        EXPECT_TRUE(r.Finished);
        return r.ExitCode;
    };
    const QString picture = dir.filePath(QStringLiteral("chart.png"));
    ASSERT_EQ(run(picture, dir.filePath(QStringLiteral("moon.mv"))), 0);
    QImage image(picture);
    ASSERT_EQ(image.size(), QSize(900, 600));
    // Not blank: the sky and the ground, lines and labels in many colours.
    QSet<QRgb> colours;
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = 1; x < image.width() - 1; ++x) colours.insert(image.pixel(x, y));
    std::printf("chart: %lld colours\n", static_cast<long long>(colours.size()));
    EXPECT_GT(colours.size(), 50);

    EXPECT_EQ(run(dir.filePath(QStringLiteral("none.png")), dir.filePath(QStringLiteral("sun.mv"))), 1);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("none.png"))));
}

}  // namespace
}  // namespace mv
