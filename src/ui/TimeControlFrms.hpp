// TTimeControlFrm: the time control pane. A script editor (QScintilla with
// the Pascal lexer, line numbers, the current line in its own colours and the
// five styles of the editor settings), a tool bar with New (and the template
// menu of the "*.tct" files of the documents directory), Open, Save and
// "Protect script", the information line of the last run (green, or red for
// an error) and a status line with the cursor's "line:column" and
// "Modified". It edits and runs the script of a TTimeControl (the one the
// documents read and write).
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QToolButton;
class QsciLexerPascal;
class QsciScintilla;

namespace mv {

class TDateTimeList;
class TEphemeris;
class TFreeBase;
class TScriptBoxes;
class TTimeControl;

// The editor settings ("DateTimeControl" of the configuration). Colours are
// stored as Windows colour values (0x00BBGGRR); a style is a two-bit set,
// bit 0 italic, bit 1 bold.
struct TScriptEditorSettings {
    struct TStyle {
        std::int32_t TextColor = 0;
        std::int32_t Style = 0;
    };
    // The five styles: comments, numbers, reserved words, strings, other text.
    enum { Comments = 0, Numbers = 1, Keywords = 2, Strings = 3, Identifiers = 4, StyleCount = 5 };

    std::string FontName = "Courier New";
    std::int32_t FontSize = 8;
    std::int32_t FontColor = 0;
    TStyle Styles[StyleCount] = {{8421504, 1}, {128, 0}, {0, 2}, {0, 0}, {0, 0}};
    std::int32_t ActiveLineBgColor = 15793151;
    std::int32_t ActiveLineTextColor = 8388608;

    // Keys "\Font\Name", "\Font\Size", "\Font\Color", "\Styles\Comments\...",
    // "\Styles\Numbers\...", "\Styles\Style<n>\TextColor|Style" (n = 0, 1, 2
    // for reserved words, strings, other text), "\ActiveLine\BgColor|TextColor".
    void Load(const TFreeBase& store, const std::string& base);
    void Save(TFreeBase& store, const std::string& base) const;

    static QColor ToColor(std::int32_t windowsColor);
};

// Gives a script editor and its Pascal lexer the font, colours and styles of
// settings (the pane's editor and the editor settings dialog's sample).
void ApplyEditorSettings(QsciScintilla& editor, QsciLexerPascal& lexer, const TScriptEditorSettings& settings);

class TTimeControlFrm : public QWidget {
    Q_OBJECT
public:
    static const char* const SavePrompt;
    static const char* const ProtectedMessage;
    static const char* const FileFilter;

    // The pane works with the engine's valid range and runs control's script
    // (control gets the pane's Input and Selection boxes until Detach).
    TTimeControlFrm(TEphemeris& eph, TTimeControl& control, QWidget* parent = nullptr);
    ~TTimeControlFrm() override;

    TTimeControl& Control() const { return control_; }
    // The control forgets the pane's boxes (before either goes away).
    void Detach();
    QsciScintilla& Editor() const { return *editor_; }
    QLabel& InfoLine() const { return *info_; }
    QLabel& PositionPanel() const { return *position_; }
    QLabel& ModifiedPanel() const { return *modified_; }
    QAction& ProtectAction() const { return *protectAction_; }
    QMenu& TemplateMenu() const { return *templateMenu_; }

    // Where scripts and templates live ("Documents" beside the program).
    void SetDocumentsDir(const std::filesystem::path& dir) { documentsDir_ = dir; }
    const std::filesystem::path& DocumentsDir() const { return documentsDir_; }

    // Runs the editor's script (TTimeControl::RunScript); shows the
    // information line and moves the cursor to an error's line. Returns the
    // list, or nullptr when the run failed.
    const TDateTimeList* RunScript();

    // New: after the save prompt the text becomes "begin", "  ", "end;".
    bool NewScript();
    // Loads a template (after the save prompt).
    bool NewFromTemplate(const std::filesystem::path& file);
    // Open and Save with the file dialogs (filter FileFilter, starting in the
    // documents directory); opening recalculates.
    bool OpenScript();
    bool SaveScript();
    bool LoadFile(const std::filesystem::path& file);
    bool SaveFile(const std::filesystem::path& file);
    // Save prompt before a modified text is replaced: true to go on.
    bool ConfirmReplace();

    bool Modified() const;
    void SetModified(bool value);
    bool ScriptIsProtected() const;
    void SetScriptIsProtected(bool value);

    // The editor shows the control's text (after a document was read), not modified.
    void LoadFromControl();
    // The control takes the editor's text (done at every change of the text).
    void StoreToControl();
    // Brings editor and control in line: the editor takes the control's text
    // when that was replaced from outside (a document was read), else the
    // control takes the editor's.
    void SyncWithControl();

    // The "Time span" command: the protected-script message and the pane
    // brought to the front (ShowPane), or the dialog; on OK the script is
    // generated from its data, the cursor goes to line 2, column 1, the text
    // counts as unmodified and Recalculate runs. Returns whether the script
    // was generated.
    bool TimeSpanDialog();
    // The generation step of the dialog's OK (and of the wizard).
    void ApplyTimeDlgData();

    // Settings of the editor.
    void ApplySettings(const TScriptEditorSettings& settings);
    const TScriptEditorSettings& Settings() const { return settings_; }
    // The editor settings dialog; on OK the settings are applied and handed
    // to EditorSettingsChanged (which stores them). Returns whether OK was pressed.
    bool EditorSettingsDialog();
    // The pane's colours: the editor's background and the pane's text.
    void SetColors(const QColor& background, const QColor& font);

    // Hooks of the main window.
    std::function<void()> Recalculate;   // opening and generating recalculate
    std::function<void()> TextChanged;   // any change of the text
    std::function<void()> ShowPane;      // bring this pane to the front
    std::function<void()> DeltaTDialog;  // the time dialog's delta T button
    std::function<void(const QString&)> ShowMessage;
    // The save prompt: QMessageBox::Yes, No or Cancel.
    std::function<int(const QString&)> AskSave;
    // The file dialogs: an empty text when cancelled.
    std::function<QString(const QString& dir, const QString& filter)> AskOpenFile;
    std::function<QString(const QString& dir, const QString& filter)> AskSaveFile;
    // Runs the time span dialog modally (tests replace it); returns whether OK was pressed.
    std::function<bool(class TTimeDlg& dialog)> ExecTimeDlg;
    // Runs the editor settings dialog modally (tests replace it); returns whether OK was pressed.
    std::function<bool(class TEditorSettingsDlg& dialog)> ExecEditorSettingsDlg;
    // The settings taken from the editor settings dialog (the main window
    // stores them in the configuration).
    std::function<void(const TScriptEditorSettings&)> EditorSettingsChanged;

private:
    void UpdateStatus();
    void FillTemplateMenu();
    void SetInfo(const QString& text, bool error);
    void Message(const QString& text);
    void SetEditorText(const std::string& text);

    TEphemeris& eph_;
    TTimeControl& control_;
    std::unique_ptr<TScriptBoxes> boxes_;
    QsciScintilla* editor_ = nullptr;
    QsciLexerPascal* lexer_ = nullptr;
    QLabel* info_ = nullptr;
    QLabel* position_ = nullptr;
    QLabel* modified_ = nullptr;
    QCheckBox* protectBox_ = nullptr;
    QAction* protectAction_ = nullptr;
    QToolButton* newButton_ = nullptr;
    QMenu* templateMenu_ = nullptr;
    std::filesystem::path documentsDir_;
    TScriptEditorSettings settings_;
    QColor background_ = Qt::white;
    bool settingText_ = false;
    std::string lastSynced_;  // the text last exchanged with the control
};

}  // namespace mv
