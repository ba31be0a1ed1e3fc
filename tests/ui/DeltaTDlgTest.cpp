// The delta T dialog: the check box with the internal table's version, the
// table files of the DeltaT directory with the current one preselected,
// loading a table, a failing table keeping the dialog open whatever closes
// it, the switch acting at once, and the main window recalculating after OK
// from the menu but not from the time dialog.
#include "ui/DeltaTDlgs.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "UiTestSupport.hpp"
#include "common/Errors.hpp"
#include "engine/Ephemeris.hpp"
#include "time/DeltaT.hpp"
#include "ui/MVMainForms.hpp"
#include "ui/TimeControlFrms.hpp"

namespace mv {
namespace {

namespace fs = std::filesystem;

constexpr Extended kJD2000 = 2451544.5L;  // 2000 January 1.0

class DeltaTDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::App();
        ResetDeltaT();
        ASSERT_TRUE(dir.isValid());
        deltaTDir = fs::path(dir.path().toStdString()) / "DeltaT";
        fs::create_directories(deltaTDir / "subdir");
        Write("b good.txt", "! yearly values\n1900: 10\n2000: 70\n");
        Write("A bad.txt", "2000: 60\n\n1999.5: 61\n");
        Write("c Tafel \xC3\xBC.txt", "2451544.5: 50\n");
        dlg.ShowMessage = messages.Sink();
    }
    void TearDown() override { ResetDeltaT(); }
    void Write(const std::string& name, const std::string& text)
    {
        std::ofstream(deltaTDir / name, std::ios::binary) << text;
    }
    QStringList Items() const
    {
        QStringList out;
        for (int i = 0; i < dlg.DeltaTFileListBox().count(); ++i) out << dlg.DeltaTFileListBox().item(i)->text();
        return out;
    }
    void Select(int row) { dlg.DeltaTFileListBox().setCurrentRow(row); }
    QPushButton* Button(QDialogButtonBox::StandardButton which) const
    {
        return dlg.findChild<QDialogButtonBox*>()->button(which);
    }
    static Extended Seconds(Extended jd) { return deltaT(jd) * 86400.0L; }

    QApplication& app = test::App();  // before any widget
    QTemporaryDir dir;
    fs::path deltaTDir;
    TDeltaTDlg dlg;
    test::TMessages messages;
};

TEST_F(DeltaTDlgTest, CheckBoxAndFileListWithTheCurrentTablePreselected)
{
    dlg.LoadFrom(deltaTDir);
    EXPECT_EQ(dlg.windowTitle(), "delta T");
    EXPECT_EQ(dlg.CBUseInternalTable().text(), "from 1620 use internal delta T table  (v2026)");
    EXPECT_TRUE(dlg.CBUseInternalTable().isChecked());
    // Files only, by name whatever the case; nothing loaded, nothing selected.
    EXPECT_EQ(Items(), QStringList({"A bad.txt", "b good.txt", QString::fromUtf8("c Tafel \xC3\xBC.txt")}));
    EXPECT_TRUE(dlg.SelectedFile().empty());

    // A replacement record's version, the switch off and a table in force.
    InternalDeltaTTable().Version = "2015";
    SetUseInternalDeltaTTable(false);
    LoadDeltaTTable((deltaTDir / "b good.txt").string());
    dlg.LoadFrom(deltaTDir);
    EXPECT_EQ(dlg.CBUseInternalTable().text(), "from 1620 use internal delta T table  (v2015)");
    EXPECT_FALSE(dlg.CBUseInternalTable().isChecked());
    EXPECT_EQ(dlg.DeltaTFileListBox().currentRow(), 1);
    EXPECT_EQ(dlg.SelectedFile(), deltaTDir / "b good.txt");
    EXPECT_FALSE(UseInternalDeltaTTable());  // showing the state does not change it
}

TEST_F(DeltaTDlgTest, OkAndDoubleClickLoadTheChosenTable)
{
    SetUseInternalDeltaTTable(false);
    dlg.LoadFrom(deltaTDir);
    EXPECT_NEAR(static_cast<double>(Seconds(kJD2000)), 102.0, 1e-9);  // formula
    dlg.show();
    Select(1);
    QTest::mouseClick(Button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(messages.Texts.isEmpty());
    EXPECT_TRUE(DeltaTTable().Loaded);
    EXPECT_NEAR(static_cast<double>(Seconds(kJD2000)), 70.0, 1e-4);
    EXPECT_NEAR(static_cast<double>(Seconds(kJD2000 + 3650)), 70.0, 1e-4);  // end value held

    // A double click on the file with the non-ASCII name loads it and closes.
    dlg.LoadFrom(deltaTDir);
    dlg.show();
    QListWidget& list = dlg.DeltaTFileListBox();
    QListWidgetItem* item = list.item(2);
    const QPoint at = list.visualItemRect(item).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(fs::path(DeltaTTable().FileName), deltaTDir / "c Tafel \xC3\xBC.txt");
    EXPECT_NEAR(static_cast<double>(Seconds(kJD2000)), 50.0, 1e-4);
}

TEST_F(DeltaTDlgTest, FailedLoadKeepsTheDialogOpenUntilAGoodTableLoads)
{
    dlg.LoadFrom(deltaTDir);
    dlg.show();
    Select(0);
    QTest::mouseClick(Button(QDialogButtonBox::Ok), Qt::LeftButton);
    const std::string bad = (deltaTDir / "A bad.txt").string();
    ASSERT_EQ(messages.Texts.size(), 1);
    EXPECT_EQ(messages.Texts[0],
              QString::fromStdString("Error reading delta-T table:\r\nLine 3: No ascending order.\r\n" + bad));
    EXPECT_EQ(messages.Texts[0], QString::fromStdString(DeltaTTableMessage(5, 3, bad)));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(DeltaTTable().Loaded);

    // Cancel, Esc and the window's close box are refused as well.
    QTest::mouseClick(Button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_TRUE(dlg.isVisible());
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(dlg.close());
    EXPECT_TRUE(dlg.isVisible());

    Select(1);
    QTest::mouseClick(Button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(DeltaTTable().Status, 0);
    EXPECT_EQ(messages.Texts.size(), 1);
}

TEST_F(DeltaTDlgTest, FailedLoadBeforeOpeningAlsoHoldsUnlessNothingCanBeChosen)
{
    // A document named a table that does not load: the user has to choose one.
    EXPECT_THROW(LoadDeltaTTable((deltaTDir / "A bad.txt").string()), EMiravelError);
    dlg.LoadFrom(deltaTDir);
    EXPECT_EQ(dlg.SelectedFile(), deltaTDir / "A bad.txt");
    dlg.show();
    dlg.reject();
    EXPECT_TRUE(dlg.isVisible());
    // An empty directory offers nothing to load: closing is possible.
    const fs::path empty = deltaTDir / "subdir";
    dlg.LoadFrom(empty);
    dlg.reject();
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(DeltaTDlgTest, SwitchActsAtOnceAndCancelKeepsIt)
{
    dlg.LoadFrom(deltaTDir);
    dlg.show();
    QTest::mouseClick(&dlg.CBUseInternalTable(), Qt::LeftButton);
    EXPECT_FALSE(UseInternalDeltaTTable());
    QTest::mouseClick(Button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(UseInternalDeltaTTable());
    EXPECT_FALSE(DeltaTTable().Loaded);  // Cancel loads nothing
    EXPECT_NEAR(static_cast<double>(Seconds(kJD2000)), 102.0, 1e-9);
}

// The main window: the menu command recalculates after OK, the time
// dialog's button only changes the settings.
TEST_F(DeltaTDlgTest, MenuOkRecalculatesTimeDialogOnlySets)
{
    TMVMainForm form(dir.path().toStdString());
    form.ShowMessage = messages.Sink();
    QAction* command = form.Action(QStringLiteral("actEphemerisDeltaT"));
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->isEnabled());

    auto answer = [](int row) {
        QTimer::singleShot(0, [row] {
            auto* d = qobject_cast<TDeltaTDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            d->DeltaTFileListBox().setCurrentRow(row);
            d->accept();
        });
    };
    form.Ephemeris().SetNeedsRecalculation(true);
    answer(2);
    form.TimeControlFrm().DeltaTDialog();
    EXPECT_TRUE(DeltaTTable().Loaded);
    EXPECT_TRUE(form.Ephemeris().NeedsRecalculation());  // no calculation

    answer(1);
    command->trigger();
    EXPECT_EQ(fs::path(DeltaTTable().FileName).filename(), "b good.txt");
    EXPECT_FALSE(form.Ephemeris().NeedsRecalculation()) << messages.Texts.join('\n').toStdString();
    EXPECT_TRUE(messages.Texts.isEmpty());
}

}  // namespace
}  // namespace mv
