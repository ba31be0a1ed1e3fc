// The main window: command states while the results are obsolete, the
// differences commands, the type-dependent commands, the status bar, Copy
// to memo and cancelling a run with Esc.
#include "ui/MVMainForms.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QDockWidget>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTemporaryDir>

#include "MainWindowFixture.hpp"
#include "UiTestSupport.hpp"
#include "engine/Ephemeris.hpp"
#include "time/DateTimeList.hpp"
#include "ui/EphemerisFrms.hpp"
#include "ui/MemoFrms.hpp"
#include "ui/ResultGrids.hpp"
#include "ui/StatusBars.hpp"

namespace mv {
namespace {

class MainFormTest : public test::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasFatalFailure()) return;
    }
    bool Enabled(const char* name) const { return form->Action(QString::fromLatin1(name))->isEnabled(); }
    bool Checked(const char* name) const { return form->Action(QString::fromLatin1(name))->isChecked(); }
};

TEST_F(MainFormTest, PanesAndCommandCaptions)
{
    const std::pair<const char*, const char*> panes[] = {
        {"DCEphemeris", "Ephemeris data"}, {"DCTimeControl", "Time control"},  {"DCMemo", "Memo"},
        {"DCXYPlot", "XY-Plot"},           {"DCParamPlot", "Parametric plot"}, {"DCD3Viewer", "3D-Viewer"},
        {"DCStarChart", "Star chart"}};
    for (const auto& [name, caption] : panes) {
        QDockWidget* d = form->Dock(QString::fromLatin1(name));
        ASSERT_NE(d, nullptr) << name;
        EXPECT_EQ(d->windowTitle(), QString::fromLatin1(caption));
    }
    // The 3D viewer is its pane; its commands wait for current results.
    EXPECT_EQ(form->Dock(QStringLiteral("DCD3Viewer"))->widget()->objectName(), QStringLiteral("D3ViewerFrm"));
    EXPECT_FALSE(Enabled("act3DViewerZoomIn"));

    const std::tuple<const char*, const char*, QKeySequence> commands[] = {
        {"actEditCopy", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {"actEditCopyToMemo", "Copy to &memo", QKeySequence(Qt::CTRL | Qt::Key_M)},
        {"actEditFindAgain", "Find &again", QKeySequence(Qt::Key_F3)},
        {"actEditGotoZeroInexedRow", "Go to &zero inexed row", QKeySequence()},
        {"actEphemerisCalculate", "Calculate", QKeySequence(Qt::Key_F9)},
        {"actEphemerisData", "Ephemeris data...", QKeySequence(Qt::ALT | Qt::Key_D)},
        {"actEphemerisDiffIvlPos", "per Interval (&positive)", QKeySequence()},
        {"actViewStarChart", "&Star chart", QKeySequence(Qt::ALT | Qt::Key_F6)},
        {"actEphemerisAddInfo", "Additional &information", QKeySequence()},
    };
    for (const auto& [name, caption, key] : commands) {
        QAction* a = form->Action(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->text(), QString::fromUtf8(caption));
        EXPECT_EQ(a->shortcut(), key) << name;
    }
}

TEST_F(MainFormTest, CommandsFollowTheObsoleteState)
{
    const char* current[] = {
        "actEditCopy",         "actEditCopyToMemo",        "actEditFind",       "actEditFindAgain", "actEditSelectAll",
        "actEditGotoFirstRow", "actEditGotoZeroInexedRow", "actEditGotoLastRow"};
    ASSERT_TRUE(form->Ephemeris().NeedsRecalculation());
    for (const char* n : current) EXPECT_FALSE(Enabled(n)) << n;
    EXPECT_TRUE(Enabled("actEphemerisCalculate"));

    form->Action(QStringLiteral("actEphemerisCalculate"))->trigger();
    ASSERT_FALSE(form->Ephemeris().NeedsRecalculation());
    EXPECT_TRUE(messages.Texts.isEmpty());
    for (const char* n : current) EXPECT_TRUE(Enabled(n)) << n;
    EXPECT_TRUE(form->EphemerisFrm().NoticePanel().isHidden());

    // A setter marks the results obsolete: the commands go off, the notice shows.
    form->Ephemeris().SetNutation(form->Ephemeris().Nutation() != 0 ? 0 : 1);
    for (const char* n : current) EXPECT_FALSE(Enabled(n)) << n;
    EXPECT_EQ(form->EphemerisFrm().NoticePanel().text(), QStringLiteral("Obsolete data. Press F9 to recalculate."));
    EXPECT_FALSE(form->EphemerisFrm().NoticePanel().isHidden());
}

TEST_F(MainFormTest, DifferencesRecalculateAndMark)
{
    form->Recalculate();
    TEphemeris& eph = form->Ephemeris();
    const int runs = eph.RunCount();
    form->Action(QStringLiteral("actEphemerisDiffDay"))->trigger();
    EXPECT_EQ(eph.DiffMode(), 2);
    EXPECT_EQ(eph.RunCount(), runs + 1);
    EXPECT_TRUE(Checked("actEphemerisDiffDay"));
    EXPECT_FALSE(Checked("actEphemerisDiffNone"));
    EXPECT_EQ(form->StatusPanels().Text(1), QStringLiteral("differences (per day)"));
    // Already per day: still recalculates.
    form->Action(QStringLiteral("actEphemerisDiffDay"))->trigger();
    EXPECT_EQ(eph.RunCount(), runs + 2);
    EXPECT_TRUE(Checked("actEphemerisDiffDay"));
}

TEST_F(MainFormTest, TypeDependentCommandsAndPanels)
{
    TEphemeris& eph = form->Ephemeris();
    form->Recalculate();
    EXPECT_EQ(form->StatusPanels().Text(0), QStringLiteral("ecl. geocentric"));
    EXPECT_EQ(form->StatusPanels().Text(2), QStringLiteral("15d 0h 0m 0s (15.0000 d)"));
    EXPECT_TRUE(Enabled("actEphemerisNutation"));
    EXPECT_FALSE(Enabled("actEphemerisRefraction"));
    EXPECT_TRUE(Enabled("actViewStarChart"));

    eph.SetEphMode(7);
    form->Recalculate();
    EXPECT_FALSE(Enabled("actViewStarChart"));
    EXPECT_FALSE(Enabled("actViewD3Viewer"));
    EXPECT_FALSE(Enabled("act3DViewerCreate"));
    EXPECT_FALSE(Enabled("actEphemerisNutation"));
    EXPECT_EQ(form->StatusPanels().Text(0), QStringLiteral("mean elements"));
    EXPECT_EQ(form->StatusPanels().Text(3), QString());

    eph.SetEphMode(5);
    eph.SetRefraction(1);
    form->Recalculate();
    EXPECT_TRUE(Enabled("actEphemerisRefraction"));
    EXPECT_TRUE(Checked("actEphemerisRefraction"));
    EXPECT_TRUE(Enabled("actViewD3Viewer"));
    EXPECT_EQ(form->StatusPanels().Text(7), QStringLiteral("refraction"));
    // Panels are found by adding their widths; panel 0 is 80 pixels wide.
    EXPECT_EQ(form->StatusPanels().PanelAt(79), 0);
    EXPECT_EQ(form->StatusPanels().PanelAt(80), 1);
}

TEST_F(MainFormTest, CopyToMemo)
{
    form->Recalculate();
    form->EphemerisFrm().GoToRowIndex(0);
    form->Action(QStringLiteral("actEditSelectRow"))->trigger();
    form->Action(QStringLiteral("actEditCopyToMemo"))->trigger();
    const QString memo = form->MemoFrm().Editor().toPlainText();
    const QStringList cells = memo.trimmed().split(QLatin1Char('\t'));
    ASSERT_EQ(cells.size(), form->EphemerisFrm().Grid().ColCount());
    EXPECT_EQ(cells.last().toStdString(), form->Ephemeris().CellText(bMars, 2, 0));
    // Copy puts the same rows on the clipboard.
    form->Action(QStringLiteral("actEditCopy"))->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), form->EphemerisFrm().SelectionText());
    EXPECT_TRUE(QGuiApplication::clipboard()->text().endsWith(QStringLiteral("\r\n")));
}

TEST_F(MainFormTest, EscCancelsTheRun)
{
    TEphemeris& eph = form->Ephemeris();
    eph.DateTimeList().CreateList(1024, 1024, 1.0L, 2451544.5L);
    eph.SetNeedsRecalculation(true);
    // The key arrives while the run lets the window repaint.
    QCoreApplication::postEvent(&form->EphemerisFrm().Grid(),
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_FALSE(form->Recalculate());
    ASSERT_EQ(messages.Texts.size(), 1);
    EXPECT_EQ(messages.Texts[0], QStringLiteral("Calculation cancelled."));
    EXPECT_TRUE(eph.NeedsRecalculation());
    EXPECT_LT(eph.LastCalculatedIndex(), eph.DateTimeList().LastIndex());
    EXPECT_FALSE(Enabled("actEditCopy"));
    EXPECT_FALSE(form->Calculating());
    EXPECT_FALSE(form->StatusPanels().DrawnMode());
    // The next run is not cancelled.
    EXPECT_TRUE(form->Recalculate());
    EXPECT_EQ(messages.Texts.size(), 1);
}

}  // namespace
}  // namespace mv
