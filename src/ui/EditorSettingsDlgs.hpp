// TEditorSettingsDlg: "Editor settings" - the appearance of the time control
// pane's script editor: font size 8 to 12, the active line's background and
// text colours, and colour and font style of the five syntax styles, every
// change shown at once in a sample script in an editor of the same kind.
//
// TColorSelector: a colour button whose menu offers 40 colours and, as entry
// 40, "More Colors..." (the colour chooser, started from the selected colour).
#pragma once

#include <QDialog>
#include <QPushButton>
#include <QString>
#include <cstdint>
#include <functional>

#include "ui/TimeControlFrms.hpp"

class QComboBox;
class QListWidget;
class QMenu;
class QsciLexerPascal;
class QsciScintilla;

namespace mv {

class TColorSelector : public QPushButton {
    Q_OBJECT
public:
    static constexpr int ColorCount = 40;  // entry 40 is "More Colors..."

    explicit TColorSelector(QWidget* parent = nullptr);

    // Colour as a Windows colour value 0x00BBGGRR.
    std::int32_t Value() const { return value_; }
    void SetValue(std::int32_t value);
    QMenu& Menu() const { return *menu_; }
    // The colour chooser (an invalid colour when cancelled).
    std::function<QColor(const QColor& initial)> Choose;

signals:
    void Changed();

private:
    void UpdateSwatch();

    QMenu* menu_ = nullptr;
    std::int32_t value_ = 0;
};

class TEditorSettingsDlg : public QDialog {
    Q_OBJECT
public:
    // The lines of the sample script.
    static const char* const SampleLines[9];
    // Style list order: "Reserved words", "String constants", "Numbers",
    // "Symbols Delimiters", "Comments".
    static const int StyleOfItem[TScriptEditorSettings::StyleCount];

    explicit TEditorSettingsDlg(QWidget* parent = nullptr);

    void LoadFrom(const TScriptEditorSettings& settings);
    const TScriptEditorSettings& Settings() const { return settings_; }

    QsciScintilla& Sample() const { return *sample_; }
    QComboBox& FontSizeBox() const { return *fontSize_; }
    TColorSelector& ActiveLineBgSelector() const { return *activeBg_; }
    TColorSelector& ActiveLineTextSelector() const { return *activeText_; }
    QListWidget& StyleList() const { return *styles_; }
    TColorSelector& StyleColorSelector() const { return *styleColor_; }
    QComboBox& StyleBox() const { return *styleBox_; }

    // The colour chooser of every selector; a QColorDialog unless replaced.
    std::function<QColor(const QColor& initial)> ChooseColor;

private:
    void ShowStyle();
    void UpdateSample();

    TScriptEditorSettings settings_;
    QsciScintilla* sample_ = nullptr;
    QsciLexerPascal* lexer_ = nullptr;
    QComboBox* fontSize_ = nullptr;
    TColorSelector* activeBg_ = nullptr;
    TColorSelector* activeText_ = nullptr;
    QListWidget* styles_ = nullptr;
    TColorSelector* styleColor_ = nullptr;
    QComboBox* styleBox_ = nullptr;
    bool loading_ = false;
};

}  // namespace mv
