// "New..." in the real main window: Cancel on any page leaves the document
// and the results as they were; a full round through the wizard with mouse
// and keyboard (horizontal coordinates, Berlin from the location database,
// Sirius from the star browser, a week hourly, two extra columns, a star
// chart) ends in a grid equal to what mvcli table prints for the same
// request; a small body whose data file is missing cannot be chosen.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CatalogUiSupport.hpp"
#include "MainWindowFixture.hpp"
#include "ProgramRuns.hpp"
#include "UiTestSupport.hpp"
#include "engine/Ephemeris.hpp"
#include "engine/Observer.hpp"
#include "sources/FixStar.hpp"
#include "sources/SBECS.hpp"
#include "store/Document.hpp"
#include "store/Paths.hpp"
#include "timecontrol/TimeControl.hpp"
#include "ui/EphemerisFrms.hpp"
#include "ui/FixStarDlgs.hpp"
#include "ui/MVMainForms.hpp"
#include "ui/MemoFrms.hpp"
#include "ui/ObserverDlgs.hpp"
#include "ui/ResultGrids.hpp"
#include "ui/SmallBodiesDlgs.hpp"
#include "ui/StarChartFrms.hpp"
#include "ui/TimeControlFrms.hpp"
#include "ui/TimeDlgs.hpp"
#include "ui/WizardDlgs.hpp"

namespace mv {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> GridTexts(TResultGrid& g)
{
    std::vector<std::string> cells;
    for (int r = 0; r < g.RowCount(); ++r)
        for (int c = 0; c < g.ColCount(); ++c) cells.push_back(g.Cell(c, r));
    return cells;
}

// Runs f on the next modal dialog with this object name (the wizard may
// still be the active one for a moment).
void OnModalNamed(const QString& name, std::function<void(QDialog&)> f)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    auto* started = new QElapsedTimer;
    started->start();
    QObject::connect(timer, &QTimer::timeout, [timer, started, name, f] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if ((dlg == nullptr || dlg->objectName() != name) && started->elapsed() < 20000) return;
        timer->stop();
        timer->deleteLater();
        delete started;
        if (dlg != nullptr && dlg->objectName() == name) f(*dlg);
    });
    timer->start();
}

// A click on a button; on a check box or radio button, on its indicator.
void Click(QWidget& w)
{
    const bool box = qobject_cast<QCheckBox*>(&w) != nullptr || qobject_cast<QRadioButton*>(&w) != nullptr;
    QTest::mouseClick(&w, Qt::LeftButton, {}, box ? QPoint(8, w.height() / 2) : w.rect().center());
}

// A click on a list's row, then Space to tick or untick it.
void ToggleRow(QListWidget& list, int row)
{
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
    QTest::keyClick(&list, Qt::Key_Space);
}

void TypeInto(QLineEdit& edit, const QString& text)
{
    edit.setFocus();
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&edit, text);
}

class WizardFlowTest : public test::MainWindowTest {};

TEST_F(WizardFlowTest, CancelOnAnyPageKeepsDocumentAndResults)
{
    ASSERT_TRUE(test::ShowAndWaitStarted(*form));
    TEphemeris& eph = form->Ephemeris();
    ASSERT_FALSE(eph.NeedsRecalculation());
    const fs::path doc = fs::path(dir.path().toStdString()) / "before.mv";
    form->MemoFrm().Editor().setPlainText(QStringLiteral("notes of the old document"));
    ASSERT_TRUE(form->SaveFileAs(doc));
    const std::vector<std::string> grid = GridTexts(form->EphemerisFrm().Grid());
    const std::uint8_t mode = eph.EphMode();
    const std::string script = form->TimeControlFrm().Control().Text();
    const std::string place = eph.Observer().Place();
    const std::string starBefore = eph.FixedStar(bFixStar1)->Name();
    const std::uint8_t calendarBefore = eph.LocalCalendar();
    const TTimeDlgData span = form->TimeControlFrm().Control().TimeDlgData();
    for (int page = 0; page < TWizardDlg::wpCount; ++page) {
        SCOPED_TRACE(page);
        bool seen = false;
        test::OnModal<TWizardDlg>([&seen, page](TWizardDlg& w) {
            seen = true;
            // Another type (the engine's EphMode follows), other times and views.
            QListWidget& types = w.TypeList();
            QTest::mouseClick(types.viewport(), Qt::LeftButton, {}, types.visualItemRect(types.item(8)).center());
            EXPECT_EQ(w.Type(), 8);
            // The wizard's own star and observer copies change.
            w.ExecBodySelection = [](TBodySelectionDlg& d) {
                TFixStar star;
                star.SetName("Vega");
                return d.AssignFixedStar(0, star);
            };
            w.SelectObserver = [](TObserverData& o, std::int32_t& calendar, double&) {
                o.SetPlace("Quito (Ecuador)");
                calendar = 3;
                return true;
            };
            while (w.CurrentPage() < page && w.Next()) {
                if (w.CurrentPage() == TWizardDlg::wpBodies) w.MoreCommand();
                if (w.CurrentPage() == TWizardDlg::wpTime) w.TimeFrame().StepsAEdit().setValue(5);
                if (w.CurrentPage() == TWizardDlg::wpObserver) w.ChangeObserverCommand();
            }
            EXPECT_EQ(w.CurrentPage(), page);
            Click(w.Button(TWizardDlg::wbCancel));
        });
        form->Action(QStringLiteral("actFileNew"))->trigger();
        ASSERT_TRUE(seen);
        EXPECT_EQ(eph.EphMode(), mode);
        EXPECT_FALSE(eph.NeedsRecalculation());
        EXPECT_TRUE(GridTexts(form->EphemerisFrm().Grid()) == grid);
        EXPECT_EQ(form->TimeControlFrm().Control().Text(), script);
        EXPECT_EQ(form->TimeControlFrm().Control().TimeDlgData(), span);
        EXPECT_EQ(eph.Observer().Place(), place);
        EXPECT_EQ(eph.FixedStar(bFixStar1)->Name(), starBefore);
        EXPECT_EQ(eph.LocalCalendar(), calendarBefore);
        EXPECT_EQ(form->Documents().Files.FileName(), doc);
        EXPECT_EQ(form->MemoFrm().Editor().toPlainText(), QStringLiteral("notes of the old document"));
        EXPECT_TRUE(form->Action(QStringLiteral("actFileSave"))->isEnabled());
    }
    EXPECT_TRUE(messages.Texts.isEmpty()) << messages.Texts.join(QLatin1Char('|')).toStdString();
    form->close();
}

TEST(WizardRoundTest, UserRoundGridEqualsMvcli)
{
    test::App();
    const QString mvcli = QCoreApplication::applicationDirPath() + QStringLiteral("/../mvcli");
    if (!QFileInfo::exists(mvcli)) GTEST_SKIP() << "needs the built mvcli beside the tests";
    test::TCatalogDir dir("wizard");
    ASSERT_TRUE(InitPaths(dir.Base()).Writable);
    auto form = std::make_unique<TMVMainForm>(dir.Base().string());
    test::TMessages messages;
    form->ShowMessage = messages.Sink();
    form->AskYesNo = [](const QString&) { return false; };
    ASSERT_TRUE(test::ShowAndWaitStarted(*form));
    const fs::path before = dir.Base() / "before.mv";
    ASSERT_TRUE(form->SaveFileAs(before));
    form->MemoFrm().Editor().setPlainText(QStringLiteral("old notes"));
    form->TimeControlFrm().SetScriptIsProtected(true);

    bool wizardSeen = false, bodiesSeen = false, starSeen = false, placeSeen = false, chartSeen = false;
    TTimeDlgData span;
    test::OnModal<TWizardDlg>([&](TWizardDlg& w) {
        wizardSeen = true;
        // Page 1: horizontal coordinates; the quantities stay 0 to 2.
        QListWidget& types = w.TypeList();
        QTest::mouseClick(types.viewport(), Qt::LeftButton, {}, types.visualItemRect(types.item(6)).center());
        EXPECT_EQ(w.Type(), 6);
        EXPECT_EQ(w.Quantities(), 0x7);
        Click(w.Button(TWizardDlg::wbNext));
        // Page 2: the preset and Sirius through "More...".
        ASSERT_EQ(w.CurrentPage(), TWizardDlg::wpBodies);
        test::OnModal<TBodySelectionDlg>([&](TBodySelectionDlg& b) {
            bodiesSeen = true;
            test::OnModal<TFixStarDlg>([&starSeen](TFixStarDlg& s) {
                starSeen = s.Search(QStringLiteral("Sirius"));
                s.accept();
            });
            Click(b.FixedStarButton());
            EXPECT_EQ(b.EntryText(bFixStar1), QStringLiteral("1: Sirius"));
            Click(b.OkButton());
        });
        Click(w.MoreButton());
        EXPECT_TRUE(BodyInSet(w.Bodies(), bFixStar1));
        Click(w.Button(TWizardDlg::wbNext));
        // Page 3: a week hourly from 2024-03-01 0h, in UT.
        ASSERT_EQ(w.CurrentPage(), TWizardDlg::wpTime);
        TTimeSpanFrame& t = w.TimeFrame();
        Click(t.DefinitionButton(0));
        Click(t.UTButton());
        TypeInto(t.JD0Edit(), QStringLiteral("2024-03-01  00:00"));
        TypeInto(t.StepSizeEdit(), QStringLiteral("0d 01:00"));
        t.StepsAEdit().setFocus();
        t.StepsAEdit().selectAll();
        QTest::keyClicks(&t.StepsAEdit(), QStringLiteral("168"));
        EXPECT_EQ(t.StepsAEdit().value(), 168);
        Click(w.Button(TWizardDlg::wbNext));
        // Page 4: Berlin from the location database.
        ASSERT_EQ(w.CurrentPage(), TWizardDlg::wpObserver);
        test::OnModal<TObserverDlg>([&placeSeen](TObserverDlg& d) {
            placeSeen = true;
            QTest::keyClicks(&d.SearchEdit(), QStringLiteral("Berlin"));
            while (d.List()->CurrentPlace() != nullptr && d.List()->CurrentPlace()->Country != "Germany")
                d.MoveTo(d.List()->Current() + 1);
            Click(d.OkButton());
        });
        Click(w.ChangeButton());
        EXPECT_EQ(w.Observer().Place(), "Berlin (Germany)");
        Click(w.Button(TWizardDlg::wbNext));
        // Page 5: JD number and Greenwich mean sidereal time.
        ASSERT_EQ(w.CurrentPage(), TWizardDlg::wpAddInfo);
        ToggleRow(w.AddInfoList(), 3);
        ToggleRow(w.AddInfoList(), 14);
        Click(w.Button(TWizardDlg::wbNext));
        // Page 6: a star chart, then Finish; the chart's dialog comes after the calculation.
        ASSERT_EQ(w.CurrentPage(), TWizardDlg::wpMiscellaneous);
        EXPECT_TRUE(w.StarChartBox().isEnabled());
        EXPECT_TRUE(w.ViewBox().isEnabled());  // positions: a 3D view can be made too
        Click(w.StarChartBox());
        span = w.TimeData();
        OnModalNamed(QStringLiteral("CreateChartDlg"), [&chartSeen](QDialog& d) {
            chartSeen = true;
            d.accept();
        });
        QTest::keyClick(&w, Qt::Key_Return);  // Finish is the default button
    });
    form->Action(QStringLiteral("actFileNew"))->trigger();
    ASSERT_TRUE(wizardSeen && bodiesSeen && starSeen && placeSeen);
    EXPECT_TRUE(chartSeen);

    // The request taken over, with the fixed settings of a new document.
    TEphemeris& eph = form->Ephemeris();
    ASSERT_FALSE(eph.NeedsRecalculation()) << messages.Texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(eph.EphMode(), 6);
    EXPECT_EQ(eph.FixedStar(bFixStar1)->Name(), "Sirius");
    EXPECT_EQ(eph.FixedStar(bFixStar1)->HR(), 2491);
    EXPECT_EQ(eph.Observer().Place(), "Berlin (Germany)");
    EXPECT_EQ(eph.Observer().StdTimeZone(), 3600);
    EXPECT_EQ(eph.Refraction(), 1);
    EXPECT_EQ(eph.Nutation(), 1);
    EXPECT_EQ(eph.DiffMode(), 0);
    EXPECT_EQ(eph.CorrectionMode(), 1);
    EXPECT_EQ(eph.MoonCorrection(), 1);
    for (int i = 0; i < kGlobalColumnCount; ++i) EXPECT_EQ(eph.IsGlobalSelected(i), i == 3 || i == 14) << i;
    EXPECT_TRUE(form->Documents().Files.FileName().empty());
    EXPECT_TRUE(form->MemoFrm().Editor().toPlainText().isEmpty());
    EXPECT_FALSE(form->TimeControlFrm().ScriptIsProtected());
    EXPECT_EQ(form->TimeControlFrm().Control().TimeDlgData(), span);
    EXPECT_EQ(form->TimeControlFrm().Control().Text(), GenerateScript(span, eph.Observer()));
    EXPECT_EQ(eph.DateTimeList().Count(), 169);
    EXPECT_EQ(eph.GridRowIndex(), 0);
    EXPECT_TRUE(form->StarChartFrm().HasData());
    EXPECT_TRUE(form->Dock(TPaneId::DCStarChart)->isVisible());
    EXPECT_TRUE(messages.Texts.isEmpty()) << messages.Texts.join(QLatin1Char('|')).toStdString();

    // The same request for mvcli, from the choices themselves.
    QProcess p;
    p.start(mvcli, {QStringLiteral("table"),
                    QStringLiteral("--type"),
                    QStringLiteral("6"),
                    QStringLiteral("--bodies"),
                    QStringLiteral("10,0,1,9,3,4,5,17"),
                    QStringLiteral("--columns"),
                    QStringLiteral("0,1,2"),
                    QStringLiteral("--global"),
                    QStringLiteral("3,14"),
                    QStringLiteral("--place"),
                    QStringLiteral("Berlin (Germany)"),
                    QStringLiteral("--star"),
                    QStringLiteral("1=2491"),
                    QStringLiteral("--catalog"),
                    QString::fromStdString(dir.MvDb()),
                    QStringLiteral("--refraction"),
                    QStringLiteral("1"),
                    QStringLiteral("--nutation"),
                    QStringLiteral("1"),
                    QStringLiteral("--correction-mode"),
                    QStringLiteral("1"),
                    QStringLiteral("--moon-correction"),
                    QStringLiteral("1"),
                    QStringLiteral("--ut"),
                    QStringLiteral("--time-shift"),
                    QStringLiteral("3600"),
                    QStringLiteral("--start"),
                    QStringLiteral("2024-03-01  00:00"),
                    QStringLiteral("--step"),
                    QStringLiteral("0d 01:00"),
                    QStringLiteral("--count"),
                    QStringLiteral("169"),
                    QStringLiteral("--data-dir"),
                    QString::fromStdString(dir.DataDir()),
                    QStringLiteral("--format"),
                    QStringLiteral("tsv")});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const std::vector<QStringList> cli = test::TsvRows(QString::fromUtf8(p.readAllStandardOutput()));
    ASSERT_GE(cli.size(), 2u);
    TResultGrid& g = form->EphemerisFrm().Grid();
    const int fixedRows = g.FixedRows();
    ASSERT_EQ(static_cast<int>(cli.size()) - 1, g.RowCount() - fixedRows);
    // The grid's columns by name in mvcli's header: the date column, the
    // additional columns by caption, the bodies' as "body:quantity".
    const QStringList& header = cli[0];
    std::vector<qsizetype> source;
    QString body;
    for (int c = 0; c < g.ColCount(); ++c) {
        if (!g.Cell(c, 0).empty()) body = QString::fromStdString(g.Cell(c, 0)).trimmed();
        const QString caption = QString::fromStdString(g.Cell(c, 1)).trimmed();
        const QString name = c == 0              ? QStringLiteral("datetime")
                             : c < g.FixedCols() ? caption
                                                 : body + QLatin1Char(':') + caption;
        source.push_back(header.indexOf(name));
        ASSERT_GE(source.back(), 0) << "grid column \"" << name.toStdString() << "\" not in mvcli's header";
    }
    // mvcli's body columns the grid leaves out: a quantity the body does not have.
    QStringList leftOut;
    for (qsizetype k = 0; k < header.size(); ++k)
        if (header[k].contains(QLatin1Char(':')) && std::find(source.begin(), source.end(), k) == source.end())
            leftOut << header[k];
    EXPECT_EQ(leftOut, QStringList{QStringLiteral("Sirius:distance")});
    int compared = 0, different = 0;
    for (int r = fixedRows; r < g.RowCount(); ++r) {
        const QStringList& line = cli[static_cast<std::size_t>(r - fixedRows + 1)];
        ASSERT_EQ(line.size(), header.size());
        for (int c = 0; c < g.ColCount(); ++c) {
            ++compared;
            const QString cell = QString::fromStdString(g.Cell(c, r)).trimmed();
            QString expected = line[source[static_cast<std::size_t>(c)]].trimmed();
            // mvcli writes the seconds of its instants; the grid's list does not.
            if (c == 0 && expected.endsWith(QStringLiteral(":00")) && expected.size() == cell.size() + 3)
                expected.chop(3);
            if (cell != expected && ++different <= 10)
                ADD_FAILURE() << "row " << r << " column " << c << " ("
                              << header[source[static_cast<std::size_t>(c)]].toStdString() << "): grid \""
                              << cell.toStdString() << "\", mvcli \"" << expected.toStdString() << "\"";
        }
    }
    std::printf("wizard round: %d grid columns, %d rows; cells compared with mvcli: %d, different: %d\n", g.ColCount(),
                g.RowCount() - fixedRows, compared, different);
    EXPECT_EQ(different, 0);
    EXPECT_GT(compared, 169 * 20);
    form->close();
}

TEST(WizardRoundTest, SmallBodyWithMissingFileCannotBeChosen)
{
    test::App();
    test::TCatalogDir dir("wizardsb");
    ASSERT_TRUE(InitPaths(dir.Base()).Writable);
    const fs::path file = dir.Base() / "Data Files" / "Vesta.mvd";
    test::WriteBodyFile(file, {"4 Vesta", 0, 4, 45000.25, {"CLASS = Main-belt"}, 2.36});
    auto form = std::make_unique<TMVMainForm>(dir.Base().string());  // indexes the file
    test::TMessages messages;
    form->ShowMessage = messages.Sink();
    ASSERT_TRUE(test::ShowAndWaitStarted(*form));
    fs::remove(file);
    bool chooserSeen = false;
    QString entry;
    TBodySet bodies = 0;
    test::OnModal<TWizardDlg>([&](TWizardDlg& w) {
        Click(w.Button(TWizardDlg::wbNext));
        test::OnModal<TBodySelectionDlg>([&](TBodySelectionDlg& b) {
            test::OnModal<TSmallBodiesDlg>([&chooserSeen](TSmallBodiesDlg& s) {
                s.Search(QStringLiteral("Vesta"));
                chooserSeen = s.Index() != nullptr && s.Index()->CurrentRow() != nullptr;
                s.accept();
            });
            Click(b.SmallBodyButton());
            entry = b.EntryText(bSmallBody1);
            Click(b.OkButton());
        });
        Click(w.MoreButton());
        bodies = w.Bodies();
        Click(w.Button(TWizardDlg::wbCancel));
    });
    form->Action(QStringLiteral("actFileNew"))->trigger();
    ASSERT_TRUE(chooserSeen);
    ASSERT_EQ(messages.Texts.size(), 1) << messages.Texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(messages.Texts[0].startsWith(QStringLiteral("Error opening data file:")))
        << messages.Texts[0].toStdString();
    EXPECT_EQ(entry, QStringLiteral("1: not assigned"));
    EXPECT_FALSE(BodyInSet(bodies, bSmallBody1));
    EXPECT_FALSE(form->Ephemeris().SmallBody(bSmallBody1)->Assigned);
    form->close();
}

}  // namespace
}  // namespace mv
