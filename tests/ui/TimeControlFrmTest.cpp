// The time control pane: the time span command (generation and run, the
// protected script), the information line and error line after a run, the
// editor's status panels, the save prompt and the template menu.
#include "ui/TimeControlFrms.hpp"

#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <fstream>

#include "UiTestSupport.hpp"
#include "engine/Ephemeris.hpp"
#include "engine/Observer.hpp"
#include "time/DateTimeList.hpp"
#include "timecontrol/TimeControl.hpp"
#include "ui/TimeDlgs.hpp"

namespace mv {
namespace {

// Each test gets a new ephemeris, time control and pane, with the pane's message, recalculation
// and show-pane hooks replaced by counters or collectors.
class TimeControlFrmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::App();
        frm.ShowMessage = messages.Sink();
        frm.Recalculate = [this] { ++recalculations; };
        frm.ShowPane = [this] { ++paneShown; };
    }
    // Detach is called first so that the pane's links to the control are dropped before the
    // members are destroyed.
    void TearDown() override { frm.Detach(); }

    std::string EditorText() const { return frm.Editor().text().toStdString(); }

    // Members are initialised in declaration order, so this line creates the QApplication before
    // the pane below builds its widgets.
    QApplication& app = test::App();  // before any widget
    TEphemeris eph{404, ""};
    TTimeControl control{eph.Observer()};
    TTimeControlFrm frm{eph, control};
    test::TMessages messages;
    int recalculations = 0;
    int paneShown = 0;
};

TEST_F(TimeControlFrmTest, TimeSpanDefinitionZeroGeneratesTheScriptAndRunsTwentyFiveHours)
{
    bool shown = false;
    // The dialog is filled in and accepted from this hook, so no modal loop ever runs.
    frm.ExecTimeDlg = [&](TTimeDlg& dlg) {
        shown = true;
        EXPECT_EQ(dlg.windowTitle(), "Time span");
        dlg.DefinitionButton(0).setChecked(true);
        dlg.UTButton().setChecked(true);
        dlg.TimeShiftEdit().setText("StdTimeZone");
        dlg.JD0Edit().setText("Today");
        dlg.StepsAEdit().setValue(24);
        dlg.StepsBEdit().setValue(0);
        dlg.StepSizeEdit().setText("0d 01:00");
        dlg.GoToEdit().clear();
        dlg.accept();
        return dlg.result() == QDialog::Accepted;
    };
    // The text is modified, yet TimeSpanDialog replaces it without asking to save.
    frm.Editor().setText("begin\n  Add(J2000);\nend;");  // modified text, replaced without a prompt
    ASSERT_TRUE(frm.TimeSpanDialog());
    EXPECT_TRUE(shown);
    EXPECT_TRUE(messages.Texts.isEmpty()) << messages.Texts.join('|').toStdString();
    // The script is generated from the dialog data, one assignment per field, and ends with
    // CreateList.
    EXPECT_EQ(EditorText(),
              "begin\n  TimeScale := UT;\n  TimeShift := StdTimeZone;\n  JD0       := Today;\n"
              "  StepsA    := 24;\n  StepsB    := 0;\n  StepSize  := '0d 01:00';\n  CreateList;\nend;");
    EXPECT_EQ(frm.PositionPanel().text(), "2:1");
    EXPECT_FALSE(frm.Modified());
    EXPECT_EQ(frm.ModifiedPanel().text(), "");
    EXPECT_EQ(recalculations, 1);
    EXPECT_EQ(control.TimeDlgData().StepsA, 24);

    // Now in JD from the system clock, independently of the time routines.
    const long double nowJD = QDateTime::currentMSecsSinceEpoch() / 86400000.0L + 2440587.5L;
    const TDateTimeList* list = frm.RunScript();
    ASSERT_NE(list, nullptr) << frm.InfoLine().text().toStdString();
    // With StepsA 24 and StepsB 0 the list has 24 steps after the start, which gives 25 items
    // indexed 0..24.
    EXPECT_EQ(frm.InfoLine().text(), "Date/time list created with 25 items [0..24].");
    EXPECT_FALSE(control.InfoIsError());
    ASSERT_EQ(list->Count(), 25);
    EXPECT_EQ(list->FirstIndex(), 0);
    EXPECT_FALSE(list->UseET());
    const long double shift = list->TimeShift() / 86400.0L;
    EXPECT_EQ(list->TimeShift(), eph.Observer().StdTimeZone());
    // The first item is the local midnight of today: a whole local day, at most one day before now.
    const long double localMidnight = list->Items(0) + shift + 0.5L;
    EXPECT_NEAR(static_cast<double>(localMidnight - std::round(localMidnight)), 0.0, 1e-9);
    EXPECT_LE(list->Items(0), nowJD);
    EXPECT_GT(list->Items(0), nowJD - 1.0L);
    long double worst = 0;
    // Each gap should be one hour, or 3600 s, and the largest deviation must stay below a
    // millisecond.
    for (int k = 1; k < 25; ++k)
        worst = std::max(worst, std::fabs((list->Items(k) - list->Items(k - 1)) * 86400.0L - 3600.0L));
    std::printf("largest step error: %.3Le s\n", worst);
    EXPECT_LT(worst, 1e-3L);
}

TEST_F(TimeControlFrmTest, ProtectedScriptRefusesTheTimeSpanDialog)
{
    frm.Editor().setText("begin\n  Add(J2000);\nend;");
    // The protect action toggles, so triggering it once protects the script and triggering it
    // again unprotects it.
    frm.ProtectAction().trigger();
    EXPECT_TRUE(control.ScriptIsProtected());
    int execs = 0;
    // The hook would return true if it were called, so execs staying at 0 proves the dialog was
    // never built.
    frm.ExecTimeDlg = [&](TTimeDlg&) { return ++execs > 0; };
    EXPECT_FALSE(frm.TimeSpanDialog());
    EXPECT_EQ(execs, 0);
    // The refusal shows the pane once and gives one message, and the script is left untouched.
    EXPECT_EQ(paneShown, 1);
    ASSERT_EQ(messages.Texts.size(), 1);
    EXPECT_EQ(messages.Texts[0].toStdString(),
              "The time dialog can not be shown because the current time control script is protected.\r\n"
              "Use the time control form to unprotect it or to change time settings.");
    EXPECT_EQ(EditorText(), "begin\n  Add(J2000);\nend;");
    // Unprotected (the menu item toggles back), the dialog runs; Cancel changes nothing.
    frm.ProtectAction().trigger();
    EXPECT_FALSE(control.ScriptIsProtected());
    // This hook returns false, as Cancel would, so neither the editor nor the recalculation count
    // changes.
    frm.ExecTimeDlg = [&](TTimeDlg&) { return ++execs < 0; };
    EXPECT_FALSE(frm.TimeSpanDialog());
    EXPECT_EQ(execs, 1);
    EXPECT_EQ(EditorText(), "begin\n  Add(J2000);\nend;");
    EXPECT_EQ(recalculations, 0);
}

TEST_F(TimeControlFrmTest, InformationLineAndErrorLineAfterRuns)
{
    struct TCase {
        const char* Script;
        const char* Info;
        bool Ok;
        int ErrorLine;  // 1-based line the cursor goes to, 0 = not moved
    };
    const TCase cases[] = {
        {"begin\n  StepsA := 1;\n  StepsA := 1025;\nend;", "Error [Line 3]: StepsA out of range (0..1024).", false, 3},
        {"begin\n  // nothing\n  Count := 3;\nend;", "Error [Line 3]: Count is read-only.", false, 3},
        {"begin\n  \nend;", "Error: Empty date/time list.", false, 0},
        {"begin\n  Add(J2000);\n  Add('2000-01-02  00:00');\nend;", "Date/time list created with 2 items [0..1].", true,
         0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Script);
        frm.Editor().setText(QString::fromLatin1(c.Script));
        frm.Editor().setCursorPosition(0, 0);
        const TDateTimeList* list = frm.RunScript();
        EXPECT_EQ(list != nullptr, c.Ok);
        EXPECT_EQ(frm.InfoLine().text().toStdString(), c.Info);
        EXPECT_EQ(control.InfoIsError(), !c.Ok);
        // Only the error text is styled with this red colour.
        EXPECT_EQ(frm.InfoLine().styleSheet().contains("#C00000"), !c.Ok);
        // With the cursor reset to 0,0 before each run, a run with no error line leaves "1:1".
        EXPECT_EQ(frm.PositionPanel().text().toStdString(),
                  (c.ErrorLine > 0 ? std::to_string(c.ErrorLine) : std::string("1")) + ":1");
    }
}

TEST_F(TimeControlFrmTest, StatusPanelsShowPositionAndModified)
{
    int changes = 0;
    frm.TextChanged = [&] { ++changes; };
    frm.Editor().setText("begin\n  \nend;");
    frm.SetModified(false);
    EXPECT_EQ(frm.ModifiedPanel().text(), "");
    // Scintilla reports cursor moves while it repaints.
    frm.show();
    // Cursor positions are 0-based and the panel is 1-based, so 1,2 shows as "2:3".
    frm.Editor().setCursorPosition(1, 2);
    QApplication::processEvents();
    EXPECT_EQ(frm.PositionPanel().text(), "2:3");
    changes = 0;
    frm.Editor().insert("Add(J2000);");
    EXPECT_GT(changes, 0);
    EXPECT_EQ(frm.ModifiedPanel().text(), "Modified");
    EXPECT_TRUE(frm.Modified());
    // Each edit is copied into the control's text at once, with no run needed.
    EXPECT_EQ(control.Text(), "begin\n  Add(J2000);\nend;");  // the control follows every change
    frm.Editor().setCursorPosition(2, 4);
    QApplication::processEvents();
    EXPECT_EQ(frm.PositionPanel().text(), "3:5");
}

TEST_F(TimeControlFrmTest, SavePromptBeforeReplacingAModifiedScript)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString saved = dir.filePath("kept.tcs");
    QStringList prompts;
    // AskSave returns whichever button answer holds, and AskSaveFile returns saveName, where an
    // empty name stands for a cancelled save dialog.
    int answer = QMessageBox::Cancel;
    frm.AskSave = [&](const QString& text) {
        prompts << text;
        return answer;
    };
    QString saveName;
    frm.AskSaveFile = [&](const QString&, const QString& filter) {
        EXPECT_EQ(filter, "Time control scripts (*.tcs);;Time control script templates (*.tct);;All files");
        return saveName;
    };
    const QString script = "begin\n  Add(J2000);\nend;";
    const std::string fresh = "begin\n  \nend;";

    // Unmodified: no prompt.
    frm.Editor().setText(script);
    frm.SetModified(false);
    // An unmodified script is replaced with the empty template without any prompt.
    EXPECT_TRUE(frm.NewScript());
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(EditorText(), fresh);

    frm.Editor().setText(script);  // modified
    answer = QMessageBox::Cancel;  // aborts
    EXPECT_FALSE(frm.NewScript());
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].toStdString(), "The current date / time list were changed.\r\nDo you wish to save it now?");
    EXPECT_EQ(frm.Editor().text(), script);
    answer = QMessageBox::Yes;  // save dialog cancelled: aborts too
    saveName.clear();
    // Yes followed by an empty file name aborts, just as Cancel does, and the text is kept.
    EXPECT_FALSE(frm.NewScript());
    EXPECT_EQ(frm.Editor().text(), script);
    saveName = saved;  // saved, then replaced
    // When a name is given, the text is written to that file before the editor is replaced.
    EXPECT_TRUE(frm.NewScript());
    EXPECT_EQ(EditorText(), fresh);
    std::ifstream in(saved.toStdString());
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, script.toStdString());
    frm.Editor().setText(script);
    answer = QMessageBox::No;  // discarded
    EXPECT_TRUE(frm.NewScript());
    EXPECT_EQ(EditorText(), fresh);
    // One prompt is counted for each replacement of a modified text: Cancel, the cancelled Yes,
    // the saved Yes and No.
    EXPECT_EQ(prompts.size(), 4);

    // Opening reads the file (CR LF lines too) and recalculates.
    {
        std::ofstream out(dir.filePath("crlf.tcs").toStdString(), std::ios::binary);
        out << "begin\r\n  Add(J2000);\r\nend;";
    }
    frm.AskOpenFile = [&](const QString&, const QString&) { return dir.filePath("crlf.tcs"); };
    EXPECT_TRUE(frm.OpenScript());
    // CR LF line ends in the file arrive in the editor as LF, and the open runs one recalculation
    // and clears the modified flag.
    EXPECT_EQ(frm.Editor().text(), script);
    EXPECT_EQ(recalculations, 1);
    EXPECT_FALSE(frm.Modified());
}

TEST_F(TimeControlFrmTest, TemplateMenuListsTheTemplatesOfTheDocumentsDirectory)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // File endings are matched without regard to case, so moons.TCT is listed, while the .tcs
    // script is left out.
    for (const char* name : {"hourly.tct", "moons.TCT", "mine.tcs"}) {
        std::ofstream out(QDir(dir.path()).filePath(name).toStdString(), std::ios::binary);
        out << "begin\n  // " << name << "\nend;";
    }
    frm.SetDocumentsDir(dir.path().toStdString());
    // The menu fills itself when it is about to show, so emitting the signal stands in for opening
    // it.
    emit frm.TemplateMenu().aboutToShow();
    QStringList names;
    for (QAction* a : frm.TemplateMenu().actions()) names << a->text();
    // Menu entries show the file name without its extension.
    EXPECT_EQ(names, QStringList({"hourly", "moons"}));
    // Triggering an entry loads the text of that template into the editor.
    frm.TemplateMenu().actions()[1]->trigger();
    EXPECT_EQ(EditorText(), "begin\n  // moons.TCT\nend;");
}

TEST_F(TimeControlFrmTest, ScriptReplacedFromOutsideIsShownAndRun)
{
    // A document read puts its script into the control directly.
    control.SetText("begin\n  Add(J2000);\nend;");
    control.SetScriptIsProtected(true);
    // RunScript first copies the control's text and protected flag into the editor and the protect
    // action, then runs the script.
    ASSERT_NE(frm.RunScript(), nullptr);
    EXPECT_EQ(EditorText(), "begin\n  Add(J2000);\nend;");
    EXPECT_TRUE(frm.ProtectAction().isChecked());
    EXPECT_EQ(control.List().Count(), 1);
}

TEST_F(TimeControlFrmTest, InputAndSelectionBoxesAnswerTheScript)
{
    // The boxes are modal: answer them as the user would once they are shown.
    auto answer = [](const std::function<void(QDialog&)>& act) {
        QTimer::singleShot(0, [act] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            act(*box);
        });
    };
    answer([](QDialog& box) {
        box.findChild<QLineEdit*>("InputEdit")->setText("2451545.5");
        box.accept();
    });
    frm.Editor().setText("begin\n  Add(Input(10, 10, 'Start', '2451544.5'));\nend;");
    ASSERT_NE(frm.RunScript(), nullptr) << frm.InfoLine().text().toStdString();
    EXPECT_EQ(control.List().Items(0), 2451545.5L);

    answer([](QDialog& box) {
        auto* combo = box.findChild<QComboBox*>("SelectionCombo");
        // The Selection index argument i is 1, so the second entry is preselected; choosing index
        // 2 writes 2 back into i and returns the third entry.
        EXPECT_EQ(combo->currentIndex(), 1);  // preselected
        combo->setCurrentIndex(2);
        box.accept();
    });
    frm.Editor().setText(
        "var i: integer;\nvar s: string;\nbegin\n  i := 1;\n  s := Selection(0, 0, 'Epoch', "
        "'2451544.5;2451545.0;2451545.5', i);\n"
        "  Add(s);\n  Add(2451540.5 + i);\nend;");
    ASSERT_NE(frm.RunScript(), nullptr) << frm.InfoLine().text().toStdString();
    ASSERT_EQ(control.List().Count(), 2);
    // The list is sorted, so 2451540.5 + 2 = 2451542.5 comes before the selected 2451545.5.
    EXPECT_EQ(control.List().Items(0), 2451542.5L);  // sorted: 2451540.5 + 2
    EXPECT_EQ(control.List().Items(1), 2451545.5L);

    // A rejected input box returns the text 'CANCEL', so the if branch adds J2000.
    answer([](QDialog& box) { box.reject(); });
    frm.Editor().setText("begin\n  if Input(0, 0, 'Start', 'x') = 'CANCEL' then Add(J2000);\nend;");
    ASSERT_NE(frm.RunScript(), nullptr) << frm.InfoLine().text().toStdString();
    EXPECT_EQ(control.List().Items(0), 2451545.0L);
}

}  // namespace
}  // namespace mv
