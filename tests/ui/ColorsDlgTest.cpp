// The colours dialog and the colours of the panes ("Main\C1" .. "Main\C3"),
// and the script editor's settings dialog with what the time control pane
// takes back from it.
#include "ui/ColorsDlgs.hpp"

#include <gtest/gtest.h>

#include <Qsci/qscilexer.h>
#include <Qsci/qscilexerpascal.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "MainWindowFixture.hpp"
#include "UiTestSupport.hpp"
#include "store/Config.hpp"
#include "store/FreeBase.hpp"
#include "ui/EditorSettingsDlgs.hpp"
#include "ui/EphemerisFrms.hpp"
#include "ui/MVMainForms.hpp"
#include "ui/MemoFrms.hpp"
#include "ui/ResultGrids.hpp"
#include "ui/TimeControlFrms.hpp"

namespace mv {
namespace {

TEST(ColorValueTest, WindowsColourValuesAndSystemColours)
{
    test::App();
    const QPalette p = QApplication::palette();
    const std::pair<std::uint32_t, QColor> cases[] = {
        {0x0000FFu, QColor(255, 0, 0)},                                                    // red in the low byte
        {0xFF0000u, QColor(0, 0, 255)},           {0x800000u, QColor(0, 0, 128)},          // navy
        {0xF0FBFFu, QColor(0xFF, 0xFB, 0xF0)},    {0xFF000005u, p.color(QPalette::Base)},  // system window colour
        {0xFF000008u, p.color(QPalette::Text)},                                            // system window text colour
        {0xFF00000Fu, p.color(QPalette::Button)},                                          // button face
        {0xFF0000FEu, p.color(QPalette::Base)},                                            // unknown index
    };
    for (const auto& [value, color] : cases) {
        EXPECT_EQ(ColorFromValue(static_cast<std::int32_t>(value)), color) << std::hex << value;
        if ((value >> 24) == 0) {
            EXPECT_EQ(ValueFromColor(color), static_cast<std::int32_t>(value));
        }
    }
}

class PaneColorsTest : public test::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(form->Cfg().Active());
    }
    // Runs the colours command; act answers the dialog.
    void ColorsCommand(const std::function<void(TColorsDlg&)>& act)
    {
        QTimer::singleShot(0, [act] {
            auto* d = qobject_cast<TColorsDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            act(*d);
        });
        form->Action(QStringLiteral("actViewColors"))->trigger();
    }
    void ExpectPaneColors(const QColor& background, const QColor& fixed, const QColor& font) const
    {
        const TResultGrid& grid = form->EphemerisFrm().Grid();
        EXPECT_EQ(grid.BackgroundColor(), background);
        EXPECT_EQ(grid.FixedColor(), fixed);
        EXPECT_EQ(grid.FontColor(), font);
        const QPalette memo = form->MemoFrm().findChild<QPlainTextEdit*>()->palette();
        EXPECT_EQ(memo.color(QPalette::Base), background);
        EXPECT_EQ(memo.color(QPalette::Text), font);
        const QsciLexer* lexer = form->TimeControlFrm().Editor().lexer();
        EXPECT_EQ(lexer->paper(QsciLexerPascal::Default), background);
        EXPECT_EQ(lexer->paper(QsciLexerPascal::Comment), background);
    }
    std::int32_t Key(std::string_view key) const { return form->Cfg().ReadInteger(key, -1); }
};

TEST_F(PaneColorsTest, OpensWithStoredValuesAndDefaultsAndOkWritesAndApplies)
{
    form->Cfg().WriteInteger(cfg::Color1, 0x203040);  // C2 and C3 absent
    EXPECT_TRUE(form->Action(QStringLiteral("actViewColors"))->isEnabled());
    ColorsCommand([](TColorsDlg& d) {
        EXPECT_EQ(d.windowTitle(), "Colors");
        EXPECT_EQ(d.Colors().Background, 0x203040);
        EXPECT_EQ(d.Colors().HeaderFrame, 0xF0FBFF);
        EXPECT_EQ(d.Colors().Font, 0x800000);
        // The font swatch opens the chooser with its colour; Cancel there keeps it.
        QColor offered;
        d.ChooseColor = [&offered](const QColor& initial) {
            offered = initial;
            return QColor();
        };
        QTest::mouseClick(&d.FontSwatch(), Qt::LeftButton);
        EXPECT_EQ(offered, QColor(0, 0, 128));
        EXPECT_EQ(d.Colors().Font, 0x800000);
        d.ChooseColor = [](const QColor&) { return QColor(1, 2, 3); };
        QTest::mouseClick(&d.BackgroundSwatch(), Qt::LeftButton);
        EXPECT_EQ(d.Colors().Background, 0x030201);
        d.accept();
    });
    EXPECT_EQ(Key(cfg::Color1), 0x030201);
    EXPECT_EQ(Key(cfg::Color2), 0xF0FBFF);
    EXPECT_EQ(Key(cfg::Color3), 0x800000);
    ExpectPaneColors(QColor(1, 2, 3), QColor(0xFF, 0xFB, 0xF0), QColor(0, 0, 128));

    // Cancel writes nothing.
    ColorsCommand([](TColorsDlg& d) {
        QTest::mouseClick(&d.DefaultsButton(), Qt::LeftButton);
        d.reject();
    });
    EXPECT_EQ(Key(cfg::Color1), 0x030201);
}

TEST_F(PaneColorsTest, DefaultColorsStoreTheSystemWindowColour)
{
    ColorsCommand([](TColorsDlg& d) {
        QTest::mouseClick(&d.DefaultsButton(), Qt::LeftButton);
        d.accept();
    });
    EXPECT_EQ(static_cast<std::uint32_t>(Key(cfg::Color1)), 0xFF000005u);
    EXPECT_EQ(Key(cfg::Color2), 0xEEEEEE);
    EXPECT_EQ(Key(cfg::Color3), 0x800000);
    ExpectPaneColors(QApplication::palette().color(QPalette::Base), QColor(0xEE, 0xEE, 0xEE), QColor(0, 0, 128));
}

TEST_F(PaneColorsTest, AbsentKeysGiveTheDefaultsAfterACalculation)
{
    form->Recalculate();
    ExpectPaneColors(QColor(Qt::white), QColor(0xFF, 0xFB, 0xF0), QColor(0, 0, 128));
}

// ---- editor settings ----

class EditorSettingsDlgTest : public ::testing::Test {
protected:
    void SetUp() override { test::App(); }
    const QsciLexer& Lexer() const { return *dlg.Sample().lexer(); }
    QApplication& app = test::App();  // before any widget
    TEditorSettingsDlg dlg;
};

TEST_F(EditorSettingsDlgTest, SampleAndFontSizeList)
{
    EXPECT_EQ(dlg.windowTitle(), "Editor settings");
    EXPECT_EQ(dlg.Sample().text(),
              "begin\nTimeScale := UT;  // universal time\nTimeShift := GMT;\nJD0       := '2007-11-05  03:42';\n"
              "StepsA    := 200;\nStepsB    := 100;\nInterval  := '1d 12:00';  // 36 hours\nCreateList;\nend;");
    const std::pair<int, int> sizes[] = {{8, 0}, {10, 2}, {12, 4}, {7, -1}, {13, -1}};
    for (const auto& [size, index] : sizes) {
        TScriptEditorSettings s;
        s.FontSize = size;
        dlg.LoadFrom(s);
        EXPECT_EQ(dlg.FontSizeBox().currentIndex(), index) << size;
        EXPECT_EQ(dlg.Settings().FontSize, size);
        EXPECT_EQ(Lexer().font(QsciLexerPascal::Keyword).pointSize(), size);
    }
    dlg.FontSizeBox().setCurrentIndex(3);
    EXPECT_EQ(dlg.Settings().FontSize, 11);
    EXPECT_EQ(Lexer().font(QsciLexerPascal::Comment).pointSize(), 11);  // shown at once
}

TEST_F(EditorSettingsDlgTest, StyleListShowsAndSetsColourAndFontStyle)
{
    QStringList items;
    for (int i = 0; i < dlg.StyleList().count(); ++i) items << dlg.StyleList().item(i)->text();
    EXPECT_EQ(items, QStringList({"Reserved words", "String constants", "Numbers", "Symbols Delimiters", "Comments"}));

    // The shown style of a stored two-bit set (bit 0 italic, bit 1 bold).
    const std::pair<int, const char*> shown[] = {{0, "normal"}, {1, "italic"}, {2, "bold"}, {3, "bold"}};
    for (const auto& [bits, text] : shown) {
        TScriptEditorSettings s;
        s.Styles[TScriptEditorSettings::Numbers].Style = bits;
        s.Styles[TScriptEditorSettings::Numbers].TextColor = 0x0000FF;
        dlg.LoadFrom(s);
        dlg.StyleList().setCurrentRow(2);
        EXPECT_EQ(dlg.StyleBox().currentText(), text) << bits;
        EXPECT_EQ(dlg.StyleColorSelector().Value(), 0x0000FF);
    }

    // Choosing a style for "Reserved words" and for "Symbols Delimiters".
    dlg.LoadFrom(TScriptEditorSettings());
    dlg.StyleList().setCurrentRow(0);
    const std::pair<int, std::int32_t> chosen[] = {{2, 1}, {1, 2}, {0, 0}};
    for (const auto& [index, bits] : chosen) {
        dlg.StyleBox().setCurrentIndex(index);
        EXPECT_EQ(dlg.Settings().Styles[TScriptEditorSettings::Keywords].Style, bits) << index;
        EXPECT_EQ(Lexer().font(QsciLexerPascal::Keyword).bold(), (bits & 2) != 0);
        EXPECT_EQ(Lexer().font(QsciLexerPascal::Keyword).italic(), (bits & 1) != 0);
    }
    dlg.StyleList().setCurrentRow(3);
    QMenu& menu = dlg.StyleColorSelector().Menu();
    ASSERT_EQ(menu.actions().size(), TColorSelector::ColorCount + 1);
    menu.actions()[13]->trigger();  // blue
    EXPECT_EQ(dlg.Settings().Styles[TScriptEditorSettings::Identifiers].TextColor, 0xFF0000);
    EXPECT_EQ(Lexer().color(QsciLexerPascal::Identifier), QColor(0, 0, 255));
    EXPECT_EQ(dlg.Settings().Styles[TScriptEditorSettings::Keywords].TextColor, 0);  // untouched
}

TEST_F(EditorSettingsDlgTest, MoreColorsStartsFromTheSelectedColour)
{
    TScriptEditorSettings s;
    s.ActiveLineBgColor = 0x112233;
    dlg.LoadFrom(s);
    QMenu& menu = dlg.ActiveLineBgSelector().Menu();
    ASSERT_EQ(menu.actions()[40]->text(), "More Colors...");
    QColor offered;
    dlg.ChooseColor = [&offered](const QColor& initial) {
        offered = initial;
        return offered.isValid() && offered == QColor(0x33, 0x22, 0x11) ? QColor(10, 20, 30) : QColor();
    };
    menu.actions()[40]->trigger();
    EXPECT_EQ(offered, QColor(0x33, 0x22, 0x11));
    EXPECT_EQ(dlg.Settings().ActiveLineBgColor, 0x1E140A);
    // Cancelling the chooser keeps the colour.
    dlg.ChooseColor = [](const QColor&) { return QColor(); };
    dlg.ActiveLineTextSelector().Menu().actions()[40]->trigger();
    EXPECT_EQ(dlg.Settings().ActiveLineTextColor, TScriptEditorSettings().ActiveLineTextColor);
}

TEST_F(PaneColorsTest, EditorSettingsOkChangesTheEditorAndTheConfiguration)
{
    TTimeControlFrm& pane = form->TimeControlFrm();
    pane.ExecEditorSettingsDlg = [](TEditorSettingsDlg& d) {
        EXPECT_EQ(d.Settings().FontSize, 8);
        d.FontSizeBox().setCurrentIndex(4);
        d.StyleList().setCurrentRow(4);  // comments
        d.StyleBox().setCurrentIndex(0);
        return false;  // Cancel
    };
    EXPECT_FALSE(pane.EditorSettingsDialog());
    EXPECT_EQ(pane.Settings().FontSize, 8);
    EXPECT_EQ(Key("DateTimeControl\\Font\\Size"), -1);

    pane.ExecEditorSettingsDlg = [](TEditorSettingsDlg& d) {
        d.FontSizeBox().setCurrentIndex(4);
        d.StyleList().setCurrentRow(4);
        d.StyleBox().setCurrentIndex(1);  // bold
        return true;
    };
    EXPECT_TRUE(pane.EditorSettingsDialog());
    EXPECT_EQ(pane.Settings().FontSize, 12);
    const QsciLexer& lexer = *pane.Editor().lexer();
    EXPECT_EQ(lexer.font(QsciLexerPascal::Keyword).pointSize(), 12);
    EXPECT_TRUE(lexer.font(QsciLexerPascal::Comment).bold());
    EXPECT_EQ(Key("DateTimeControl\\Font\\Size"), 12);
    EXPECT_EQ(Key("DateTimeControl\\Styles\\Comments\\Style"), 2);

    // The colours command makes the pane read its settings from Cfg again.
    form->Cfg().WriteInteger("DateTimeControl\\Font\\Size", 10);
    ColorsCommand([](TColorsDlg& d) { d.accept(); });
    EXPECT_EQ(pane.Settings().FontSize, 10);
    EXPECT_EQ(lexer.font(QsciLexerPascal::Keyword).pointSize(), 10);
}

}  // namespace
}  // namespace mv
