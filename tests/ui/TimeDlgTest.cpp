// The time span dialog: OK checks the fields in turn and stays open with the
// first failing field's message; the enabled states; the examples after "?".
#include "ui/TimeDlgs.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include "UiTestSupport.hpp"
#include "engine/Observer.hpp"

namespace mv {
namespace {

// These two values are the valid time range handed to the dialog, and the range messages print
// them with two decimals.
constexpr long double First = 625673.5L, Last = 2816787.5L;

class TimeDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::App();
        dlg.ShowMessage = messages.Sink();
    }
    QApplication& app = test::App();  // before any widget
    TObserverData observer;
    TTimeDlg dlg{observer, First, Last};
    test::TMessages messages;
};

TEST_F(TimeDlgTest, OkChecksTheFieldsInTurn)
{
    using TSetup = std::function<void(TTimeDlg&)>;
    // def(n) selects definition n: 0 uses steps from a start, 1 an end time and 2 a list of
    // discrete entries, as the enabled states below show.
    auto def = [](int n) { return [n](TTimeDlg& d) { d.DefinitionButton(n).setChecked(true); }; };
    struct TCase {
        std::vector<TSetup> Setup;
        const char* Message;  // empty: accepted
    };
    // The helper takes a member pointer to one of the dialog's line-edit getters, so any field can
    // be set to text.
    auto text = [](QLineEdit& (TTimeDlg::*edit)() const, const char* value) {
        return [edit, value](TTimeDlg& d) { (d.*edit)().setText(QString::fromUtf8(value)); };
    };
    auto stepsA = [](int n) { return [n](TTimeDlg& d) { d.StepsAEdit().setValue(n); }; };
    auto discrete = [](const char* v) {
        return [v](TTimeDlg& d) { d.DiscreteEdit().setPlainText(QString::fromUtf8(v)); };
    };
    // Cases that combine two faults show which check runs first: steps come before the time shift,
    // and the time shift before the start time.
    const TCase cases[] = {
        {{}, ""},
        {{stepsA(1025), text(&TTimeDlg::TimeShiftEdit, "Nowhere")}, "Number of steps out of range (0..1024)"},
        {{text(&TTimeDlg::TimeShiftEdit, "Nowhere"), text(&TTimeDlg::JD0Edit, "")}, "Time shift: Error in expression."},
        {{text(&TTimeDlg::TimeShiftEdit, "13:00")}, "Time shift out of range (-0.5 .. 0.5)."},
        {{text(&TTimeDlg::TimeShiftEdit, "-12:00")}, ""},
        {{text(&TTimeDlg::StepSizeEdit, "fortnight")}, "Step size: Error in expression."},
        {{text(&TTimeDlg::StepSizeEdit, "0")}, "Step size must be greater than zero."},
        {{text(&TTimeDlg::StepSizeEdit, "100001")}, "Step size out of range (maximum is 100000)."},
        {{text(&TTimeDlg::JD0Edit, "Tuesday")}, "Start time: Error in expression."},
        {{text(&TTimeDlg::JD0Edit, "J2000 + 1000000000")},
         "Start time (1002451545.00) out of range (625673.50 .. 2816787.50)\r\nor invalid date/time statement."},
        {{def(1), text(&TTimeDlg::JD1Edit, "Someday")}, "End time: Error in expression."},
        {{def(1), text(&TTimeDlg::StepSizeEdit, "hour"), text(&TTimeDlg::JD0Edit, "J2000"),
          text(&TTimeDlg::JD1Edit, "J2000 + 100")},
         "The current settings requires 2400 steps while the maximum number of steps is 1024."},
        {{text(&TTimeDlg::GoToEdit, "Later")}, "Go to: Error in expression."},
        {{text(&TTimeDlg::JD0Edit, "625674.5"), [](TTimeDlg& d) { d.StepsBEdit().setValue(2); }},
         "The current settings exceeds the valid time range (625673.50 .. 2816787.50)"},
        {{def(2), discrete("// only a comment\n\n")}, "The list must contain at least one item."},
        {{def(2), discrete("2000-01-01\nJ2000 + 1\n")}, "Error in date/time expression."},
        {{def(2), discrete("2000-01-01  12:00 // noon\n2451546.5\n")}, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message);
        // A new dialog is made for each case so that no field is carried over from the case
        // before.
        TTimeDlg d(observer, First, Last);
        d.ShowMessage = messages.Sink();
        messages.Texts.clear();
        for (const TSetup& s : c.Setup) s(d);
        // The result is set to Rejected first, so that a failed accept, which leaves the dialog
        // open, can be told apart from success.
        d.setResult(QDialog::Rejected);
        d.accept();
        if (*c.Message == '\0') {
            EXPECT_TRUE(messages.Texts.isEmpty()) << messages.Texts.join('|').toStdString();
            EXPECT_EQ(d.result(), QDialog::Accepted);
        } else {
            ASSERT_EQ(messages.Texts.size(), 1);
            EXPECT_EQ(messages.Texts[0].toStdString(), c.Message);
            EXPECT_EQ(d.result(), QDialog::Rejected);  // stays open
        }
    }
}

TEST_F(TimeDlgTest, DataRoundTripAndEnabledStates)
{
    TTimeDlgData data;
    data.Definition = 1;
    data.TimeScale = 0;
    data.TimeShift = "CET";
    data.JD0 = "2025-03-01  06:00";
    data.JD1 = "Tomorrow";
    data.JD = "JD0";
    data.StepsA = 5;
    data.StepsB = 7;
    data.StepSize = "0d 06:00";
    data.Discrete = "J2000\n";
    dlg.SetData(data);
    EXPECT_EQ(dlg.Data(), data);
    EXPECT_TRUE(dlg.DeltaTButton().isEnabled());
    EXPECT_TRUE(dlg.JD1Edit().isEnabled());
    EXPECT_FALSE(dlg.StepsAEdit().isEnabled());
    EXPECT_FALSE(dlg.DiscreteEdit().isEnabled());
    // Choosing ET disables the Delta T button.
    dlg.ETButton().setChecked(true);
    EXPECT_FALSE(dlg.DeltaTButton().isEnabled());
    // Each definition enables only its own fields: 2 enables the discrete list and disables JD0,
    // while 0 enables StepsA and disables JD1.
    dlg.DefinitionButton(2).click();
    EXPECT_TRUE(dlg.DiscreteEdit().isEnabled());
    EXPECT_FALSE(dlg.JD0Edit().isEnabled());
    dlg.DefinitionButton(0).click();
    EXPECT_TRUE(dlg.StepsAEdit().isEnabled());
    EXPECT_FALSE(dlg.JD1Edit().isEnabled());
    EXPECT_EQ(dlg.JD0Edit().toolTip(), "Enter '?' for examples");
    EXPECT_EQ(dlg.StepSizeEdit().toolTip(), "Enter '?' for examples");
}

TEST_F(TimeDlgTest, QuestionMarkOffersExamples)
{
    dlg.show();
    QLineEdit& edit = dlg.JD0Edit();
    edit.clear();
    edit.setFocus();
    QStringList offered;
    // The popup is read and answered from the queued call, because typing '?' opens it and blocks
    // until it closes.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions()) offered << a->text();
        // Action index 8, the ninth example, is chosen with Return, and it replaces the '?' in the
        // field.
        menu->setActiveAction(menu->actions().value(8));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::keyClick(&edit, '?');
    EXPECT_EQ(offered, TTimeDlg::TimeExamples());
    EXPECT_EQ(edit.text(), "Rise(Today, Sun)");
    // Every offered example passes the dialog's checks as a start time.
    for (const QString& e : TTimeDlg::TimeExamples()) {
        edit.setText(e);
        // Check returns an empty string when every field passes.
        EXPECT_EQ(dlg.Check(), "") << e.toStdString();
    }
    for (const QString& e : TTimeDlg::SpanExamples()) {
        dlg.StepSizeEdit().setText(e);
        const QString m = dlg.Check();
        // A span example may be rejected only by the rule that the step size must be greater than
        // zero.
        EXPECT_TRUE(m.isEmpty() || m.startsWith("Step size must")) << e.toStdString() << m.toStdString();
    }
}

}  // namespace
}  // namespace mv
