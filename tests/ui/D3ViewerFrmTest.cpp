// The 3D viewer pane in the main window: the create dialog's proposal and
// its result, the commands and their check marks, the body selection,
// central body and colour dialogs, the colour exchange with the star chart
// in both directions, row following by grid and wheel, the document round
// trip and damaged keys, colour schemes, pictures by extension and
// --render-pane 3dviewer.
#include "ui/D3ViewerFrms.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <filesystem>
#include <functional>

#include "ProgramRuns.hpp"
#include "UiTestSupport.hpp"
#include "engine/Ephemeris.hpp"
#include "starchart/StarChart.hpp"
#include "store/FreeBase.hpp"
#include "time/DateTimeList.hpp"
#include "ui/D3ViewerDlgs.hpp"
#include "ui/EphemerisFrms.hpp"
#include "ui/MVMainForms.hpp"
#include "ui/StarChartFrms.hpp"

namespace mv {
namespace {

class D3ViewerFrmTest : public ::testing::Test {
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
        e.SetEphMode(0);
        for (int c : {0, 1, 2}) {
            e.SetSelected(1, c, true);  // Venus
            e.SetSelected(3, c, true);  // Mars
        }
        ASSERT_TRUE(form->Recalculate());
    }
    TD3ViewerFrm& Pane() { return form->D3ViewerFrm(); }
    TD3View& View() { return Pane().View(); }
    QAction* Act(const char* name) { return form->Action(QString::fromLatin1(name)); }
    // Triggers a command whose modal dialog edit() handles (and accepts or
    // rejects); true when the dialog of that object name was shown.
    bool WithDialog(const char* command, const char* dialog, const std::function<void(QDialog&)>& edit)
    {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dlg == nullptr) return;
            shown = dlg->objectName() == QLatin1String(dialog);
            edit(*dlg);
        });
        Act(command)->trigger();
        return shown;
    }
    bool Create(const std::function<void(QDialog&)>& edit = nullptr)
    {
        const bool shown = WithDialog("act3DViewerCreate", "D3ViewerCreatePlotDlg", [&](QDialog& d) {
            if (edit) edit(d);
            d.accept();
        });
        QDockWidget* dock = form->Dock(TPaneId::DCD3Viewer);
        dock->setFloating(true);
        dock->resize(700, 500);
        QApplication::processEvents();
        return shown;
    }
    static void Check(QDialog& d, const char* name, bool on)
    {
        auto& list = *d.findChild<QListWidget*>(QStringLiteral("LBBodies"));
        for (int i = 0; i < list.count(); ++i)
            if (list.item(i)->text() == QLatin1String(name))
                list.item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    QTemporaryDir dir;
    std::unique_ptr<TMVMainForm> form;
    test::TMessages messages;
};

TEST_F(D3ViewerFrmTest, CreateDialogProposesTheSelectedBodiesAndBuildsTheView)
{
    // The proposal: the bodies with a selected column, in the dialog's order.
    const TD3CreateChoice p = Pane().Proposal();
    ASSERT_EQ(p.Bodies.size(), 12u);
    EXPECT_EQ(p.Bodies[0].Name, "Mercury");
    EXPECT_EQ(p.Bodies[2].Name, "Earth");
    EXPECT_EQ(p.Bodies[9].Name, "not assigned");
    for (const auto& b : p.Bodies) EXPECT_EQ(b.Checked, b.Body == 1 || b.Body == 3) << b.Name;
    EXPECT_FALSE(Pane().HasPositions());
    EXPECT_EQ(form->RenderPaneToFile(QStringLiteral("3dviewer"), dir.filePath(QStringLiteral("none.png")), QSize()), 1);

    ASSERT_TRUE(Create([](QDialog& d) {
        Check(d, "Earth", true);
        d.findChild<QRadioButton*>(QStringLiteral("RBGeocentric"))->setChecked(true);
        d.findChild<QCheckBox*>(QStringLiteral("CBShowGrid"))->setChecked(false);
    }));
    EXPECT_TRUE(form->Dock(TPaneId::DCD3Viewer)->isVisible());
    for (int id : kD3DisplayedBodies)
        EXPECT_EQ(View().Series(id).Visible, id == 10 || id == 1 || id == 3 || id == 13) << id;
    EXPECT_EQ(View().CentralBody(), 13);
    EXPECT_FALSE(View().ShowGrid());
    EXPECT_FALSE(Act("act3DViewerShowGrid")->isChecked());
    EXPECT_TRUE(Act("act3DViewerShowOrbits")->isChecked());
    EXPECT_FLOAT_EQ(View().ViewScale(), static_cast<float>(View().OptimalScale()));
    EXPECT_EQ(View().TimeIndex(), form->Ephemeris().GridRowIndex());
    EXPECT_TRUE(Pane().HasPositions());
    // The body colours went to the star chart as opaque ARGB colours.
    EXPECT_EQ(form->StarChartFrm().Chart().ItemColor(3), 0xFFFF0000u);   // Mars 0x0000FF
    EXPECT_EQ(form->StarChartFrm().Chart().ItemColor(10), 0xFFFFFF00u);  // the Sun 0x00FFFF
    EXPECT_EQ(
        form->RenderPaneToFile(QStringLiteral("3dviewer"), dir.filePath(QStringLiteral("v.png")), QSize(300, 200)), 0);
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("v.png"))).size(), QSize(300, 200));
    EXPECT_EQ(form->PaneReportImage(QStringLiteral("3dviewer")).size(), QSize(1200, 1200));

    // Cancel leaves the view as it was.
    WithDialog("act3DViewerCreate", "D3ViewerCreatePlotDlg", [](QDialog& d) { d.reject(); });
    EXPECT_EQ(View().CentralBody(), 13);
    EXPECT_TRUE(View().Series(13).Visible);
}

TEST_F(D3ViewerFrmTest, CommandsActOnTheViewAndFollowTheTypes)
{
    ASSERT_TRUE(Create());
    const float s0 = View().ViewScale();
    Act("act3DViewerZoomIn")->trigger();
    EXPECT_FLOAT_EQ(View().ViewScale(), s0 * 1.02f);
    Act("act3DViewerZoomOut")->trigger();
    Act("act3DViewerZoomOut")->trigger();
    EXPECT_NEAR(View().ViewScale(), s0 / 1.02f, 1e-6);
    Act("act3DViewerZoomOptimal")->trigger();
    EXPECT_FLOAT_EQ(View().ViewScale(), static_cast<float>(View().OptimalScale()));
    Act("act3DViewerShowOrbits")->trigger();
    EXPECT_FALSE(View().ShowOrbits());
    EXPECT_FALSE(Act("act3DViewerShowOrbits")->isChecked());
    for (const auto& c : View().Scene().Clouds) EXPECT_FALSE(c.Visible);
    Act("act3DViewerShowOrbits")->trigger();
    EXPECT_TRUE(View().ShowOrbits());
    Act("act3DViewerYZPlane")->trigger();
    EXPECT_EQ(View().Scene().Cube.Direction.X, -1);
    // Looking along the scene's X axis with Z up, a turn moves Z sideways.
    Act("act3DViewerRotateLeft")->trigger();
    EXPECT_NEAR(std::abs(View().Scene().Cube.Up.Y), std::sin(4 * M_PI / 180), 1e-12);
    Act("act3DViewerRotateRight")->trigger();
    EXPECT_NEAR(View().Scene().Cube.Up.Y, 0, 1e-12);
    Act("act3DViewerXYPlane")->trigger();
    EXPECT_EQ(View().Scene().Cube.Direction.X, 1);
    // The tool panel's buttons repeat every 10 ms and act like the commands.
    QToolButton* zoomIn = Pane().ToolButton(QStringLiteral("BtnZoomIn"));
    ASSERT_NE(zoomIn, nullptr);
    EXPECT_TRUE(zoomIn->autoRepeat());
    EXPECT_EQ(zoomIn->autoRepeatInterval(), 10);
    const float s1 = View().ViewScale();
    zoomIn->click();
    EXPECT_FLOAT_EQ(View().ViewScale(), s1 * 1.02f);
    Pane().ToolButton(QStringLiteral("BtnRotateUp"))->click();
    EXPECT_LT(View().Scene().Cube.Direction.X, 0.999);
    Act("act3DViewerReset")->trigger();
    EXPECT_FALSE(Pane().HasPositions());
    EXPECT_EQ(View().OptimalScale(), 1.0);

    // Element types: every 3D viewer command is off.
    form->Ephemeris().SetEphMode(7);
    ASSERT_TRUE(form->Recalculate());
    EXPECT_FALSE(Act("act3DViewerCreate")->isEnabled());
    EXPECT_FALSE(Act("act3DViewerZoomIn")->isEnabled());
    EXPECT_EQ(View().DateLabel(), QStringLiteral("No data available."));
}

TEST_F(D3ViewerFrmTest, BodySelectionAndCentralBodyDialogs)
{
    ASSERT_TRUE(Create());
    ASSERT_TRUE(WithDialog("act3DViewerBodySelection", "D3ViewerBodySelectionDlg", [](QDialog& d) {
        d.findChild<QPushButton*>(QStringLiteral("BtnDeselectAll"))->click();
        Check(d, "Jupiter", true);
        Check(d, "Earth", true);
        d.accept();
    }));
    for (int id : {0, 1, 3, 4, 13}) EXPECT_EQ(View().Series(id).Visible, id == 4 || id == 13) << id;
    EXPECT_TRUE(View().Series(10).Visible);
    EXPECT_FLOAT_EQ(View().ViewScale(), static_cast<float>(View().OptimalScale()));
    // Jupiter's orbit decides the optimal scale now.
    EXPECT_LT(View().OptimalScale(), 0.4);

    // The central body: the visible paths in id order, Small Body 3 never.
    View().Series(16).Visible = true;
    QStringList offered;
    ASSERT_TRUE(WithDialog("act3DViewerCentralBody", "D3ViewerCentralObjectDlg", [&](QDialog& d) {
        auto& list = *d.findChild<QListWidget*>(QStringLiteral("LBBodies"));
        for (int i = 0; i < list.count(); ++i) offered << list.item(i)->text();
        EXPECT_EQ(list.currentItem()->text(), QStringLiteral("Sun"));  // preselected
        list.setCurrentRow(static_cast<int>(offered.indexOf(QStringLiteral("Earth"))));
        d.accept();
    }));
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Jupiter"), QStringLiteral("Sun"), QStringLiteral("Earth")}));
    EXPECT_EQ(View().CentralBody(), 13);
    EXPECT_EQ(View().Scene().Spheres[3].Center.X, 0);  // the Earth (slot 3) in the middle
}

TEST_F(D3ViewerFrmTest, ColourExchangeWithTheStarChartBothWays)
{
    ASSERT_TRUE(Create());
    TStarChart& chart = form->StarChartFrm().Chart();
    const std::uint32_t chartBackground = chart.ItemColor(50);
    // Cancel: nothing is passed.
    ASSERT_TRUE(WithDialog("act3DViewerColors", "D3ViewerColorDlg", [](QDialog& d) {
        qobject_cast<TD3ViewerColorDlg*>(&d)->Box(3)->SetValue(0x00FF00);
        d.reject();
    }));
    EXPECT_EQ(View().BodyColor(3), 0x0000FFu);
    EXPECT_EQ(chart.ItemColor(50), chartBackground);
    // OK: bodies 0 .. 16, background and grid to entries 0 .. 16, 50, 51.
    ASSERT_TRUE(WithDialog("act3DViewerColors", "D3ViewerColorDlg", [](QDialog& d) {
        auto& dlg = *qobject_cast<TD3ViewerColorDlg*>(&d);
        dlg.Box(3)->SetValue(0x00FF00);  // Mars green
        dlg.Box(kD3BackgroundColor)->SetValue(0x102030);
        dlg.Box(kD3GridColor)->SetValue(0x0080FF);  // orange grid
        d.accept();
    }));
    EXPECT_EQ(View().BodyColor(3), 0x00FF00u);
    EXPECT_EQ(View().Series(3).Color, 0x00FF00u);
    EXPECT_EQ(chart.ItemColor(3), 0xFF00FF00u);
    EXPECT_EQ(chart.ItemColor(50), 0xFF302010u);
    EXPECT_EQ(chart.ItemColor(51), 0xFFFF8000u);
    EXPECT_EQ(View().Scene().Background, QColor(0x30, 0x20, 0x10));

    // From the chart: after OK in its colour dialog, entries 0 .. 16, 50 and
    // 51 come back as 0x00BBGGRR colours.
    chart.SetItemColor(0, 0xFF123456u);
    chart.SetItemColor(16, 0xFFABCDEFu);
    chart.SetItemColor(50, 0xFF000001u);
    chart.SetItemColor(51, 0xFF010000u);
    ASSERT_TRUE(form->StarChartFrm().ColorsAccepted);
    form->StarChartFrm().ColorsAccepted();
    EXPECT_EQ(View().BodyColor(0), 0x563412u);
    EXPECT_EQ(View().BodyColor(16), 0xEFCDABu);
    EXPECT_EQ(View().BodyColor(kD3BackgroundColor), 0x010000u);
    EXPECT_EQ(View().BodyColor(kD3GridColor), 0x000001u);
    EXPECT_EQ(View().Scene().Clouds[1].Color.rgb(), qRgb(0x12 / 2, 0x34 / 2, 0x56 / 2));  // Mercury's half-tone dots
}

TEST_F(D3ViewerFrmTest, FollowsTheGridRowAndTheWheel)
{
    ASSERT_TRUE(Create());
    const TDateTimeList& list = form->Ephemeris().DateTimeList();
    ASSERT_GT(list.Count(), 3);
    form->EphemerisFrm().GoToRowIndex(list.FirstIndex() + 2);
    Act("actEditGotoLastRow")->trigger();
    EXPECT_EQ(View().TimeIndex(), list.LastIndex());
    const auto mars = View().Series(3).Current;
    EXPECT_EQ(mars.Index, list.LastIndex());
    // Wheel up over the scene: one row back; at the first row it stops.
    QWidget& box = Pane().ViewerBox();
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(50, 50), box.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&box, &e);
    };
    wheel(120);
    EXPECT_EQ(form->Ephemeris().GridRowIndex(), list.LastIndex() - 1);
    EXPECT_EQ(View().TimeIndex(), list.LastIndex() - 1);
    wheel(-120);
    wheel(-120);
    EXPECT_EQ(form->Ephemeris().GridRowIndex(), list.LastIndex());
    Act("actEditGotoFirstRow")->trigger();
    wheel(120);
    EXPECT_EQ(form->Ephemeris().GridRowIndex(), list.FirstIndex());
    EXPECT_EQ(View().TimeIndex(), list.FirstIndex());
    EXPECT_TRUE(View().DateLabel().endsWith(QStringLiteral(" (UT)")));
}

TEST_F(D3ViewerFrmTest, DocumentRoundTripAndDamagedKeys)
{
    ASSERT_TRUE(Create([](QDialog& d) { Check(d, "Jupiter", true); }));
    View().SetCentralBody(3);
    View().Rotate(20, 30);
    View().SetViewScale(0.8);
    View().SetBackgroundColor(0x202020);
    const QImage before = Pane().Picture(400, 300);
    const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "view.mv";
    ASSERT_TRUE(form->SaveFileAs(file));
    Act("act3DViewerReset")->trigger();
    ASSERT_FALSE(Pane().HasPositions());
    ASSERT_TRUE(form->OpenFile(file));
    EXPECT_TRUE(Pane().HasPositions());
    EXPECT_EQ(View().CentralBody(), 3);
    EXPECT_FLOAT_EQ(View().ViewScale(), 0.8f);
    EXPECT_TRUE(View().Series(5).Visible == false && View().Series(4).Visible);
    EXPECT_EQ(Pane().Picture(400, 300), before);

    // Damaged keys: a NaN camera, a body colour of the wrong kind, a central
    // body outside the set. The document opens, the view resets.
    {
        TFreeBase store;
        store.SetFileName(file);
        ASSERT_TRUE(store.Open());
        store.WriteFloat("3D-Viewer\\Camera\\Position\\Y", std::numeric_limits<double>::quiet_NaN());
        store.WriteString("3D-Viewer\\Colors\\Color3", "red");
        store.WriteInteger("3D-Viewer\\CentralBody", 11);
        store.Close();
    }
    messages.Texts.clear();
    ASSERT_TRUE(form->OpenFile(file));
    EXPECT_TRUE(messages.Texts.isEmpty()) << messages.Texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(View().CentralBody(), 10);
    EXPECT_EQ(View().Scene().Cube.Direction.X, 1);
    EXPECT_FLOAT_EQ(View().ViewScale(), static_cast<float>(View().OptimalScale()));
    EXPECT_TRUE(View().Series(4).Visible);
}

TEST_F(D3ViewerFrmTest, PicturesByExtensionAndColourSchemes)
{
    ASSERT_TRUE(Create());
    const struct {
        const char* Name;
        const char* Magic;
    } cases[] = {{"a.JPG", "\xFF\xD8"}, {"b.jpeg", "\xFF\xD8"}, {"c.bmp", "BM"}, {"d.png", "\x89PNG"}, {"e.xyz", "BM"}};
    for (const auto& c : cases) {
        const QString f = dir.filePath(QString::fromLatin1(c.Name));
        ASSERT_TRUE(Pane().RenderToFile(f, 320, 240)) << c.Name;
        QFile in(f);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        EXPECT_TRUE(in.read(4).startsWith(QByteArray(c.Magic))) << c.Name;
    }
    const QImage img(dir.filePath(QStringLiteral("c.bmp")));
    EXPECT_EQ(img.size(), QSize(320, 240));
    EXPECT_EQ(img.pixel(0, 120), qRgb(0, 0, 0));  // the frame

    // Schemes: saved and read back; a scheme's slots 17 .. 19 are not the view's.
    TD3Colors colors = View().BodyColors();
    colors[3] = 0x112233;
    colors[kD3BackgroundColor] = 0x445566;
    const QString scheme = dir.filePath(QStringLiteral("s.csf"));
    ASSERT_TRUE(SaveD3ColorScheme(scheme, colors));
    {
        QSettings ini(scheme, QSettings::IniFormat);
        EXPECT_EQ(ini.value(QStringLiteral("Colors/Color50")).toInt(), 0x445566);
        EXPECT_EQ(ini.value(QStringLiteral("Colors/Color3")).toInt(), 0x112233);
        ini.setValue(QStringLiteral("Colors/Color19"), 999);
        ini.remove(QStringLiteral("Colors/Color51"));
        ini.remove(QStringLiteral("Colors/Color4"));
    }
    TD3Colors back = View().BodyColors();
    back[4] = 0xABCDEF;
    ASSERT_TRUE(LoadD3ColorScheme(scheme, back));
    EXPECT_EQ(back[3], 0x112233u);
    EXPECT_EQ(back[4], 0xABCDEFu);  // missing: the current value
    EXPECT_EQ(back[kD3BackgroundColor], 0x445566u);
    EXPECT_EQ(back[kD3GridColor], 4210752u);  // missing grid: its default
    EXPECT_EQ(back[19], View().BodyColors()[19]);
    EXPECT_FALSE(LoadD3ColorScheme(dir.filePath(QStringLiteral("missing.csf")), back));
}

// The real program under Xvfb renders the shipped example's 3D view with
// --render-pane 3dviewer: the four inner orbits; a document without a 3D
// view gives 1.
TEST(D3ViewerEndToEnd, RenderPaneOfTheExampleDocument)
{
    test::App();
    if (test::DesktopProgram().isEmpty()) GTEST_SKIP() << "needs the built program";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(test::CopyExample("inner-planets-3d.mv", dir.filePath(QStringLiteral("inner.mv"))));
    ASSERT_TRUE(test::CopyExample("sun-today.mv", dir.filePath(QStringLiteral("sun.mv"))));
    auto run = [&](const QString& picture, const QString& doc) {
        const test::TProgramRun r = test::RenderPane(dir.filePath(QStringLiteral("prog")), QStringLiteral("3dviewer"),
                                                     picture, QStringLiteral("900x600"), doc);
        EXPECT_TRUE(r.Finished);
        return r.ExitCode;
    };
    const QString picture = dir.filePath(QStringLiteral("view.png"));
    ASSERT_EQ(run(picture, dir.filePath(QStringLiteral("inner.mv"))), 0);
    QImage image(picture);
    ASSERT_EQ(image.size(), QSize(900, 600));
    // The orbit dots, below the labels: each planet's half-tone colour at
    // half opacity on the black background (the Earth's blue 0xFF0000 gives
    // (0, 0, 63)), brighter where dots of later revolutions overlap.
    using TPred = bool (*)(int, int, int);
    const struct {
        const char* Name;
        TPred Dot;
    } orbits[] = {
        {"Mercury", [](int r, int g, int b) { return r >= 55 && g >= 25 && std::abs(g - b) <= 3 && r * 10 >= g * 16; }},
        {"Venus", [](int r, int g, int b) { return r >= 40 && std::abs(r - g) <= 2 && std::abs(g - b) <= 2; }},
        {"Earth", [](int r, int g, int b) { return r == 0 && g == 0 && b >= 55; }},
        {"Mars", [](int r, int g, int b) { return r >= 55 && g == 0 && b == 0; }}};
    for (const auto& o : orbits) {
        int n = 0;
        for (int y = 80; y < image.height() - 1; ++y)
            for (int x = 1; x < image.width() - 1; ++x) {
                const QRgb c = image.pixel(x, y);
                n += o.Dot(qRed(c), qGreen(c), qBlue(c)) ? 1 : 0;
            }
        std::printf("%s: %d orbit pixels\n", o.Name, n);
        EXPECT_GT(n, 150) << o.Name;
    }
    EXPECT_EQ(run(dir.filePath(QStringLiteral("none.png")), dir.filePath(QStringLiteral("sun.mv"))), 1);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("none.png"))));
}

}  // namespace
}  // namespace mv
