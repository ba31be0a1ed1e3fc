// The event calculator dialog: the time shift and step fields, the UT-only
// rise branch, the rise list with two moonrises in one day, invalidation by a
// changed field, copying, cancelling a long list, and the texts it hands to
// the time span dialog.
#include "ui/EventCalculatorDlgs.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "UiTestSupport.hpp"
#include "common/Constants.hpp"
#include "engine/Ephemeris.hpp"
#include "engine/Observer.hpp"
#include "time/JulianDate.hpp"
#include "time/TextFormats.hpp"
#include "ui/MVMainForms.hpp"
#include "ui/TimeDlgs.hpp"

namespace mv {
namespace {

const TEventSpec kBesselian{TEventKind::BesselianYear, 0, 0};

class EventCalculatorDlgTest : public ::testing::Test {
protected:
    void SetUp() override { dlg.ShowMessage = messages.Sink(); }
    QApplication& app = test::App();  // before any widget
    TEventCalculatorDlg dlg;
    test::TMessages messages;
};

QStringList GridTexts(const TEventCalculatorDlg& d)
{
    QStringList out;
    for (int r = 0; r < d.Grid().rowCount(); ++r) out << d.Grid().item(r, 0)->text();
    return out;
}

TEST_F(EventCalculatorDlgTest, TimeShiftFieldIsRewrittenAndGarbageKeepsThePreviousShift)
{
    dlg.SetMode(TEventCalculatorDlg::emClose);
    dlg.SetSteps(0, 0);
    struct TCase {
        const char* Text;
        const char* Shown;
        int Seconds;
    };
    // Rows run in order: a refused text keeps the shift of the row before.
    const TCase cases[] = {{"-3:30", "-3:30", -12600},
                           {"1:05", "+1:05", 3900},
                           {"1:10", "+1:10", 4200},
                           {"abc", "+1:10", 4200},
                           {"1:75", "+1:10", 4200},
                           {"13:00", "+1:10", 4200},
                           {"\xc3\xa4:\xc3\xb6", "+1:10", 4200},
                           {"nan", "+1:10", 4200},
                           {"-90", "-1:30", -5400},
                           {"GMT", "0:00", 0},
                           {"+12:00", "+12:00", 43200},
                           {"", "0:00", 0}};
    dlg.SelectEvent(kBesselian);
    for (const TCase& c : cases) {
        dlg.TimeShiftEdit().setText(QString::fromUtf8(c.Text));
        ASSERT_TRUE(dlg.Run()) << c.Text;
        EXPECT_EQ(dlg.TimeShiftEdit().text().toStdString(), c.Shown) << c.Text;
        EXPECT_EQ(dlg.TimeShift(), c.Seconds) << c.Text;
    }
    dlg.TimeShiftEdit().setText(QString(100000, QLatin1Char('9')));
    ASSERT_TRUE(dlg.Run());
    EXPECT_EQ(dlg.TimeShiftEdit().text(), "0:00");
    // A zone of the list puts its offset into the field.
    for (std::size_t i = 0; i < TEventCalculatorDlg::Zones().size(); ++i)
        if (TEventCalculatorDlg::Zones()[i].Name == "NST") dlg.ChooseZone(i);
    EXPECT_EQ(dlg.TimeShiftEdit().text(), "-3:30");
    EXPECT_FALSE(dlg.ResultsValid());
}

TEST_F(EventCalculatorDlgTest, StepsAreClampedAndGarbageKeepsThePreviousCount)
{
    dlg.SetStartText(QStringLiteral("2000-01-01"));
    dlg.SelectEvent(kBesselian);
    struct TCase {
        const char* A;
        const char* B;
        const char* ShownA;
        const char* ShownB;
    };
    const TCase cases[] = {{"600", "0", "512", "0"},
                           {"-5", "3", "0", "3"},
                           {"abc", "", "0", "3"},
                           {"2", "99999999999", "2", "512"},
                           {" 7 ", "-99999999999", "7", "0"}};
    for (const TCase& c : cases) {
        dlg.StepsAEdit().setText(QString::fromLatin1(c.A));
        dlg.StepsBEdit().setText(QString::fromLatin1(c.B));
        ASSERT_TRUE(dlg.Run()) << c.A;
        EXPECT_EQ(dlg.StepsAEdit().text().toStdString(), c.ShownA);
        EXPECT_EQ(dlg.StepsBEdit().text().toStdString(), c.ShownB);
        const int rows = std::atoi(c.ShownA) + std::atoi(c.ShownB) + 1;
        EXPECT_EQ(dlg.Grid().rowCount(), rows) << c.A;
        EXPECT_EQ(dlg.Counter().text().toStdString(), std::to_string(rows) + " events found");
    }
    // The zero-indexed row (StepsB) is the current, selected one.
    EXPECT_EQ(dlg.Grid().currentRow(), 0);
    EXPECT_EQ(dlg.Grid().verticalHeaderItem(0)->text(), "0");
    EXPECT_EQ(dlg.Grid().item(0, 0)->text().left(10), "2000-01-01");
}

TEST_F(EventCalculatorDlgTest, RiseBranchOnlyInUT)
{
    auto topTexts = [this] {
        QStringList t;
        for (int i = 0; i < dlg.Tree().topLevelItemCount(); ++i) t << dlg.Tree().topLevelItem(i)->text(0);
        return t;
    };
    const QStringList common = {"equinoxes & solstices", "start of Besselian year", "lunar phases",
                                "planetary configurations", "passages"};
    EXPECT_EQ(topTexts(), common + QStringList{"rise, culmination, set"});
    dlg.SetSteps(0, 0);
    ASSERT_TRUE(dlg.SelectEvent({TEventKind::Rise, 0, 10}));
    EXPECT_TRUE(dlg.ResultsValid());
    dlg.SetMode(TEventCalculatorDlg::emClose);
    dlg.ETButton().click();
    EXPECT_EQ(topTexts(), common);
    EXPECT_FALSE(dlg.CurrentEvent().has_value());
    EXPECT_FALSE(dlg.ResultsValid());
    EXPECT_FALSE(dlg.SelectEvent({TEventKind::Rise, 0, 10}));
    dlg.SetUseET(false);
    EXPECT_EQ(topTexts(), common + QStringList{"rise, culmination, set"});
    EXPECT_TRUE(dlg.SelectEvent({TEventKind::Set, 0, 9}));
    // Pluto, the Earth-Moon barycentre and the Earth are not offered.
    EXPECT_FALSE(dlg.SelectEvent({TEventKind::Rise, 0, 8}));
    EXPECT_FALSE(dlg.SelectEvent({TEventKind::Rise, 0, 2}));
    EXPECT_FALSE(dlg.SelectEvent({TEventKind::Phenomenon, 1, 2}));
}

TEST_F(EventCalculatorDlgTest, MoonriseListHasARowPerEventWithTwoRisesOnOneDay)
{
    // Tromso (69.65 N, 18.96 E), UT, 2025 June 14 .. 19: no moonrise on the
    // 14th and 15th, two on the 16th (00:36 and 23:48), one on each later day.
    // Reference instants (JD UT, centre at +23') from libswe 2.10.03, the
    // exhaustive search of tools/refdata/make_riseset_refs.c
    // (tests/events/data/riseset_swetest.txt).
    const long double reference[] = {2460842.52514288L, 2460843.49224903L, 2460844.47072391L, 2460845.45229530L,
                                     2460846.43363332L};
    TObserverData tromso;
    tromso.SetPlace("Troms\xc3\xb8");
    tromso.SetGeoLatitude(69.65L * kPi / 180.0L);
    tromso.SetGeoLongitude(-18.96L * kPi / 180.0L);  // west positive
    dlg.SetObserver(tromso);
    dlg.SetMode(TEventCalculatorDlg::emCreateList);
    dlg.SetTimeShift(0);
    dlg.SetStartText(QStringLiteral("2025-06-16"));
    dlg.SetSteps(3, 2);
    ASSERT_TRUE(dlg.SelectEvent({TEventKind::Rise, 0, 9}));
    const QStringList texts = GridTexts(dlg);
    ASSERT_EQ(texts.size(), 5) << texts.join(" | ").toStdString();
    EXPECT_EQ(dlg.Counter().text(), "5 events found");
    EXPECT_EQ(texts[0].left(10), "2025-06-16");
    EXPECT_EQ(texts[1].left(10), "2025-06-16");
    double worst = 0;
    for (int r = 0; r < 5; ++r) {
        const double minutes =
            std::fabs(static_cast<double>(StrToJD(texts[r].toStdString(), 0) - reference[r])) * 1440.0;
        worst = std::max(worst, minutes);
        EXPECT_LT(minutes, 3.0) << texts[r].toStdString();
    }
    std::printf("  moonrises at Tromso: largest difference from libswe %.2f min (texts without seconds)\n", worst);
    EXPECT_EQ(dlg.Description(), QString::fromUtf8("Moon: rise time (Troms\xc3\xb8)"));
    EXPECT_TRUE(dlg.ResultText().startsWith("// Moon: rise time (Troms\xc3\xb8)\r\n2025-06-16"));
}

TEST_F(EventCalculatorDlgTest, ChangingAFieldHidesTheListAndDisablesOk)
{
    dlg.SetMode(TEventCalculatorDlg::emOK);
    dlg.SetSteps(1, 1);
    dlg.SelectEvent({TEventKind::LunarPhase, 2, 0});
    ASSERT_TRUE(dlg.ResultsValid());
    auto edits = std::vector<QLineEdit*>{&dlg.StartEdit(), &dlg.StepsAEdit(), &dlg.StepsBEdit()};
    for (QLineEdit* e : edits) {
        EXPECT_FALSE(dlg.Grid().isHidden());
        EXPECT_TRUE(dlg.OkButton().isEnabled());
        QTest::keyClicks(e, QStringLiteral("1"));
        EXPECT_TRUE(dlg.Grid().isHidden());
        EXPECT_FALSE(dlg.OkButton().isEnabled());
        EXPECT_EQ(dlg.ResultText(), "");
        QTest::keyClick(&dlg, Qt::Key_F9);
        EXPECT_TRUE(dlg.ResultsValid());
    }
    // In mode 0 time scale and time shift belong to the caller.
    EXPECT_FALSE(dlg.TimeShiftEdit().isEnabled());
    EXPECT_FALSE(dlg.ETButton().isEnabled());
    EXPECT_EQ(dlg.OkButton().text(), "OK");
    // A double click returns that cell.
    dlg.Grid().setCurrentCell(2, 0);
    emit dlg.Grid().cellDoubleClicked(2, 0);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.ResultText(), dlg.Grid().item(2, 0)->text());
}

TEST_F(EventCalculatorDlgTest, ResultTextsAndCopyOfTheSelection)
{
    dlg.SetStartText(QStringLiteral("2000-01-01"));
    dlg.SetSteps(2, 0);
    dlg.SetMode(TEventCalculatorDlg::emInsertSelection);
    ASSERT_TRUE(dlg.SelectEvent({TEventKind::EquinoxSolstice, 0, 0}));
    const QStringList texts = GridTexts(dlg);
    ASSERT_EQ(texts.size(), 3);
    // The spring equinox of 2000: March 20, 7:35 UT (7:36 TT).
    EXPECT_TRUE(texts[0].startsWith("2000-03-20  07:35")) << texts[0].toStdString();
    dlg.Grid().selectAll();
    EXPECT_EQ(dlg.ResultText(), texts.join("\r\n"));
    dlg.SetMode(TEventCalculatorDlg::emCreateList);
    EXPECT_EQ(dlg.OkButton().text(), "Create list");
    EXPECT_EQ(dlg.ResultText(), "// spring equinox\r\n" + texts.join("\r\n"));
    dlg.SetMode(TEventCalculatorDlg::emClose);
    dlg.Grid().clearSelection();
    dlg.Grid().selectRow(1);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&dlg.Grid(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), texts[1]);
    dlg.Grid().selectAll();
    QTest::keyClick(&dlg.Grid(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), texts.join("\n"));
    EXPECT_EQ(dlg.ResultText(), "");
}

TEST_F(EventCalculatorDlgTest, StartFieldGarbageKeepsThePreviousStart)
{
    dlg.SetSteps(0, 0);
    dlg.SetStartText(QStringLiteral("2010-06-15  13:00"));
    dlg.SelectEvent(kBesselian);
    EXPECT_EQ(dlg.StartEdit().text().left(10), "2010-06-15");
    const QString first = dlg.Grid().item(0, 0)->text();
    for (const char* garbage : {"garbage", "   ", "\xc3\xa4\xc3\xb6", "2010-13-45", "9999-01-01", "nan"}) {
        dlg.StartEdit().setText(QString::fromUtf8(garbage));
        ASSERT_TRUE(dlg.Run()) << garbage;
        EXPECT_EQ(dlg.StartEdit().text().left(10), "2010-06-15") << garbage;
        EXPECT_EQ(dlg.Grid().item(0, 0)->text(), first) << garbage;
    }
    dlg.StartEdit().setText(QString(100000, QLatin1Char('x')));
    ASSERT_TRUE(dlg.Run());
    dlg.StartEdit().setText(QStringLiteral("tomorrow"));
    ASSERT_TRUE(dlg.Run());
    EXPECT_EQ(dlg.StartEdit().text().toStdString(), JDToDateStr(Tomorrow(0), 0));
    EXPECT_TRUE(messages.Texts.isEmpty());
}

TEST_F(EventCalculatorDlgTest, LongListShowsProgressAndIsCancelled)
{
    dlg.show();
    dlg.SetMode(TEventCalculatorDlg::emCreateList);
    dlg.SetSteps(512, 512);
    // Moonrises over 1025 days: Esc, then the Cancel button beside the bar.
    for (int way = 0; way < 2; ++way) {
        int cancelledAt = -1;
        bool progressSeen = false;
        dlg.OnRunProgress = [&](int done, int total) {
            EXPECT_EQ(total, 1025);
            if (cancelledAt >= 0 || !dlg.Progress().isVisible()) return;
            progressSeen = true;
            cancelledAt = done;
            if (way == 0)
                QTest::keyClick(&dlg, Qt::Key_Escape);
            else
                QTest::mouseClick(&dlg.StopButton(), Qt::LeftButton);
        };
        if (way == 0)
            EXPECT_TRUE(dlg.SelectEvent({TEventKind::Rise, 0, 9}));  // the item exists; its run was cancelled
        else
            EXPECT_FALSE(dlg.Run());
        EXPECT_TRUE(progressSeen);
        EXPECT_GT(cancelledAt, 0);
        EXPECT_LT(cancelledAt, 1000);
        EXPECT_FALSE(dlg.Running());
        EXPECT_FALSE(dlg.ResultsValid());
        EXPECT_EQ(dlg.Counter().text(), "Calculation cancelled.");
        EXPECT_TRUE(dlg.Grid().isHidden());
        EXPECT_TRUE(dlg.isVisible());  // Esc cancelled the list, not the dialog
        EXPECT_FALSE(dlg.Progress().isVisible());
    }
    dlg.OnRunProgress = nullptr;
}

// ---- with the time span dialog ----

class EventCalculatorTimeDlgTest : public ::testing::Test {
protected:
    void SetUp() override { timeDlg.ShowMessage = messages.Sink(); }
    QApplication& app = test::App();
    TObserverData observer;
    TTimeDlg timeDlg{observer, 625673.5L, 2816787.5L};
    test::TMessages messages;
};

TEST_F(EventCalculatorTimeDlgTest, CreatedListIsAcceptedAsDiscreteValues)
{
    timeDlg.DefinitionButton(2).setChecked(true);
    timeDlg.UTButton().setChecked(true);
    timeDlg.TimeShiftEdit().setText(QStringLiteral("01:00"));
    struct TCase {
        TEventSpec Spec;
        const char* Comment;
    };
    // Full moons (seconds), Earth's perihelion (hour only: " h"), Jupiter's
    // opposition (date only).
    const TCase cases[] = {{{TEventKind::LunarPhase, 2, 0}, "// full moon"},
                           {{TEventKind::Perihelion, 0, 0}, "// Earth: perihelion passage"},
                           {{TEventKind::Phenomenon, 1, 4}, "// Jupiter: opposition"}};
    for (const TCase& c : cases) {
        timeDlg.DiscreteEdit().clear();
        int mode = -1;
        timeDlg.ExecEventDlg = [&](TEventCalculatorDlg& d) {
            mode = d.Mode();
            EXPECT_FALSE(d.UseET());
            EXPECT_EQ(d.TimeShift(), 3600);
            d.SetSteps(3, 2);
            return d.SelectEvent(c.Spec);
        };
        ASSERT_TRUE(timeDlg.EventsForDiscrete());
        EXPECT_EQ(mode, TEventCalculatorDlg::emCreateList);
        const QStringList lines = timeDlg.DiscreteEdit().toPlainText().split('\n');
        ASSERT_EQ(lines.size(), 7) << timeDlg.DiscreteEdit().toPlainText().toStdString();
        EXPECT_EQ(lines[0], c.Comment);
        for (const QString& l : lines) EXPECT_FALSE(l.endsWith(" h")) << l.toStdString();
        EXPECT_EQ(timeDlg.Check(), "") << c.Comment;
    }
    // Cancelled: the values stay.
    const QString before = timeDlg.DiscreteEdit().toPlainText();
    timeDlg.ExecEventDlg = [](TEventCalculatorDlg&) { return false; };
    EXPECT_FALSE(timeDlg.EventsForDiscrete());
    EXPECT_EQ(timeDlg.DiscreteEdit().toPlainText(), before);
}

TEST_F(EventCalculatorTimeDlgTest, ChosenEventFillsATimeFieldWithFullHours)
{
    timeDlg.DefinitionButton(0).setChecked(true);
    timeDlg.ETButton().setChecked(true);
    timeDlg.TimeShiftEdit().setText(QStringLiteral("StdTimeZone"));
    timeDlg.JD0Edit().setText(QStringLiteral("2020-01-01"));
    QString start, returned;
    timeDlg.ExecEventDlg = [&](TEventCalculatorDlg& d) {
        EXPECT_EQ(d.Mode(), TEventCalculatorDlg::emOK);
        EXPECT_TRUE(d.UseET());
        EXPECT_EQ(d.TimeShift(), 3600);  // the observer's zone
        start = d.StartEdit().text();
        d.SetSteps(0, 0);
        const bool ran = d.SelectEvent({TEventKind::Perihelion, 0, 0});
        returned = d.ResultText();
        return ran;
    };
    ASSERT_TRUE(timeDlg.EventForField(timeDlg.JD0Edit()));
    EXPECT_EQ(start, "2020-01-01");
    // The hour-only cell "2020-01-05  hh h" comes back as a time the field reads.
    ASSERT_TRUE(returned.endsWith(" h")) << returned.toStdString();
    const QString field = timeDlg.JD0Edit().text();
    EXPECT_EQ(field, returned.left(returned.size() - 2) + ":00");
    // Earth's perihelion of 2020: January 5, 07:48 UT (USNO), 08:49 in ET + 1 h.
    const double hours = static_cast<double>(StrToJD(field.toStdString(), 3600) - 2458853.5L) * 24.0 + 1.0;
    std::printf("  Earth perihelion 2020 in the field: %s, %.2f h from the published instant\n",
                field.toStdString().c_str(), hours - 8.82);
    EXPECT_LT(std::fabs(hours - 8.82), 2.5);
    EXPECT_EQ(timeDlg.Check(), "");
}

TEST(EventCalculatorMainFormTest, ToolsCommandOpensTheCalculatorForTheEphemerisObserver)
{
    test::App();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TMVMainForm form(dir.path().toStdString());
    test::TMessages messages;
    form.ShowMessage = messages.Sink();
    form.Ephemeris().Observer().SetPlace("Sydney");
    form.Ephemeris().Observer().SetStdTimeZone(36000);
    QAction* command = form.Action(QStringLiteral("actToolsEventCalculator"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TEventCalculatorDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        seen = true;
        EXPECT_EQ(d->Mode(), TEventCalculatorDlg::emClose);
        EXPECT_EQ(d->OkButton().text(), "Close");
        EXPECT_FALSE(d->UseET());
        EXPECT_EQ(d->TimeShiftEdit().text(), "+10:00");
        d->SetSteps(0, 0);
        EXPECT_TRUE(d->SelectEvent({TEventKind::Rise, 0, 10}));
        EXPECT_EQ(d->Description(), "Sun: rise time (Sydney)");
        d->OkButton().click();
    });
    command->trigger();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(messages.Texts.isEmpty());
}

}  // namespace
}  // namespace mv
