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
#include <QDockWidget>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <filesystem>

#include "UiTestSupport.hpp"
#include "engine/Ephemeris.hpp"
#include "starchart/StarChart.hpp"
#include "store/Document.hpp"
#include "store/FreeBase.hpp"
#include "time/DateTimeList.hpp"
#include "time/JulianDate.hpp"
#include "ui/EphemerisFrms.hpp"
#include "ui/MVMainForms.hpp"

namespace mv {
namespace {

class StarChartFrmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::App();
        ASSERT_TRUE(dir.isValid());
        form = std::make_unique<TMVMainForm>(dir.path().toStdString());
        form->ShowMessage = messages.Sink();
        form->EphemerisFrm().ShowMessage = messages.Sink();
        form->resize(1000, 700);
        form->show();
        QApplication::processEvents();
        TEphemeris& e = form->Ephemeris();
        e.SetEphMode(3);
        for (int c : {0, 1, 2}) {
            e.SetSelected(3, c, true);   // Mars
            e.SetSelected(9, c, true);   // the Moon
            e.SetSelected(10, c, true);  // the Sun
        }
        ASSERT_TRUE(form->Recalculate());
    }
    TStarChartFrm& Pane() { return form->StarChartFrm(); }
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

// The real program under Xvfb renders the shipped example's chart with
// --render-pane starchart; a document without a chart gives 1.
TEST(StarChartEndToEnd, RenderPaneOfTheExampleDocument)
{
    test::App();
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../miravel-ephemeris");
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (!QFileInfo::exists(program) || xvfb.isEmpty()) GTEST_SKIP() << "needs the built program and xvfb-run";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    namespace fs = std::filesystem;
    const fs::path base(dir.path().toStdString());
    const fs::path docs = fs::path(MV_SOURCE_DIR) / "data" / "documents";
    fs::copy_file(docs / "moon-venus-evening.mv", base / "moon.mv");
    fs::copy_file(docs / "sun-today.mv", base / "sun.mv");
    auto run = [&](const QString& picture, const QString& doc) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(xvfb, {QStringLiteral("-a"), program, QStringLiteral("--data-dir"),
                       dir.filePath(QStringLiteral("prog")), QStringLiteral("--render-pane"),
                       QStringLiteral("starchart"), picture, QStringLiteral("--size"), QStringLiteral("900x600"), doc});
        EXPECT_TRUE(p.waitForFinished(120000));
        return p.exitCode();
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
