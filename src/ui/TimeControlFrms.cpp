#include "ui/TimeControlFrms.hpp"

#include <Qsci/qscilexerpascal.h>
#include <Qsci/qsciscintilla.h>
#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/Ephemeris.hpp"
#include "store/FreeBase.hpp"
#include "timecontrol/TimeControl.hpp"
#include "ui/EditorSettingsDlgs.hpp"
#include "ui/ScriptBoxes.hpp"
#include "ui/TimeDlgs.hpp"

namespace mv {

const char* const TTimeControlFrm::SavePrompt =
    "The current date / time list were changed.\r\nDo you wish to save it now?";
const char* const TTimeControlFrm::ProtectedMessage =
    "The time dialog can not be shown because the current time control script is protected.\r\n"
    "Use the time control form to unprotect it or to change time settings.";
const char* const TTimeControlFrm::FileFilter =
    "Time control scripts (*.tcs)|*.tcs|Time control script templates (*.tct)|*.tct|All files|*.*";

namespace {

// "Name (*.x)|*.x|..." as Qt's ";;"-separated filter list.
QString QtFilter(const char* filter)
{
    const QStringList parts = QString::fromLatin1(filter).split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) out << parts[i];
    return out.join(QStringLiteral(";;"));
}

QString ForDisplay(const QString& text)
{
    QString t = text;
    return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

// ---- editor settings ----------------------------------------------------------------

QColor TScriptEditorSettings::ToColor(std::int32_t c)
{
    const auto v = static_cast<std::uint32_t>(c);
    return QColor(static_cast<int>(v & 0xFFu), static_cast<int>((v >> 8) & 0xFFu), static_cast<int>((v >> 16) & 0xFFu));
}

namespace {

std::string StyleKey(int n)
{
    switch (n) {
        case TScriptEditorSettings::Comments:
            return "\\Styles\\Comments";
        case TScriptEditorSettings::Numbers:
            return "\\Styles\\Numbers";
        default:
            return "\\Styles\\Style" + std::to_string(n - TScriptEditorSettings::Keywords);
    }
}

}  // namespace

void TScriptEditorSettings::Load(const TFreeBase& store, const std::string& base)
{
    const TScriptEditorSettings d;
    FontName = store.ReadString(base + "\\Font\\Name", d.FontName);
    FontSize = store.ReadInteger(base + "\\Font\\Size", d.FontSize);
    FontColor = store.ReadInteger(base + "\\Font\\Color", d.FontColor);
    for (int n = 0; n < StyleCount; ++n) {
        Styles[n].TextColor = store.ReadInteger(base + StyleKey(n) + "\\TextColor", d.Styles[n].TextColor);
        Styles[n].Style = store.ReadInteger(base + StyleKey(n) + "\\Style", d.Styles[n].Style) & 3;
    }
    ActiveLineBgColor = store.ReadInteger(base + "\\ActiveLine\\BgColor", d.ActiveLineBgColor);
    ActiveLineTextColor = store.ReadInteger(base + "\\ActiveLine\\TextColor", d.ActiveLineTextColor);
    if (FontSize < 4 || FontSize > 96) FontSize = d.FontSize;
}

void TScriptEditorSettings::Save(TFreeBase& store, const std::string& base) const
{
    store.WriteString(base + "\\Font\\Name", FontName);
    store.WriteInteger(base + "\\Font\\Size", FontSize);
    store.WriteInteger(base + "\\Font\\Color", FontColor);
    for (int n = 0; n < StyleCount; ++n) {
        store.WriteInteger(base + StyleKey(n) + "\\TextColor", Styles[n].TextColor);
        store.WriteInteger(base + StyleKey(n) + "\\Style", Styles[n].Style);
    }
    store.WriteInteger(base + "\\ActiveLine\\BgColor", ActiveLineBgColor);
    store.WriteInteger(base + "\\ActiveLine\\TextColor", ActiveLineTextColor);
}

// ---- the pane -------------------------------------------------------------------------

TTimeControlFrm::TTimeControlFrm(TEphemeris& eph, TTimeControl& control, QWidget* parent)
    : QWidget(parent), eph_(eph), control_(control)
{
    control_.SetValidRange(eph.FirstJD(), eph.LastJD());
    boxes_ = std::make_unique<TScriptBoxes>(this);
    control_.SetUI(boxes_.get());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* tools = new QToolBar;
    tools->setObjectName(QStringLiteral("TimeControlTools"));
    newButton_ = new QToolButton;
    newButton_->setObjectName(QStringLiteral("SBNew"));
    newButton_->setText(QStringLiteral("New"));
    newButton_->setToolTip(QStringLiteral("New script"));
    templateMenu_ = new QMenu(newButton_);
    templateMenu_->setObjectName(QStringLiteral("TemplateMenu"));
    newButton_->setMenu(templateMenu_);
    newButton_->setPopupMode(QToolButton::MenuButtonPopup);
    connect(templateMenu_, &QMenu::aboutToShow, this, &TTimeControlFrm::FillTemplateMenu);
    connect(newButton_, &QToolButton::clicked, this, [this] { NewScript(); });
    tools->addWidget(newButton_);
    QAction* open = tools->addAction(QStringLiteral("Open"), this, [this] { OpenScript(); });
    open->setObjectName(QStringLiteral("SBOpen"));
    open->setToolTip(QStringLiteral("Open script"));
    QAction* save = tools->addAction(QStringLiteral("Save"), this, [this] { SaveScript(); });
    save->setObjectName(QStringLiteral("SBSave"));
    save->setToolTip(QStringLiteral("Save script"));
    protectBox_ = new QCheckBox(QStringLiteral("Protect script"));
    protectBox_->setObjectName(QStringLiteral("CBProtect"));
    tools->addSeparator();
    tools->addWidget(protectBox_);
    QAction* editorSettings = tools->addAction(QStringLiteral("Settings"), this, [this] { EditorSettingsDialog(); });
    editorSettings->setObjectName(QStringLiteral("SBEditorSettings"));
    editorSettings->setToolTip(QStringLiteral("Editor settings"));
    layout->addWidget(tools);

    protectAction_ = new QAction(QStringLiteral("Protect script"), this);
    protectAction_->setObjectName(QStringLiteral("MIProtect"));
    protectAction_->setCheckable(true);
    connect(protectBox_, &QCheckBox::toggled, this, &TTimeControlFrm::SetScriptIsProtected);
    connect(protectAction_, &QAction::toggled, this, &TTimeControlFrm::SetScriptIsProtected);

    editor_ = new QsciScintilla;
    editor_->setObjectName(QStringLiteral("ScriptEditor"));
    lexer_ = new QsciLexerPascal(editor_);
    editor_->setLexer(lexer_);
    editor_->setUtf8(true);
    editor_->setMarginType(0, QsciScintilla::NumberMargin);
    editor_->setMarginLineNumbers(0, true);
    editor_->setCaretLineVisible(true);
    editor_->setIndentationsUseTabs(false);
    editor_->setTabWidth(2);
    editor_->setAutoIndent(true);
    editor_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(editor_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        std::unique_ptr<QMenu> menu(editor_->createStandardContextMenu());
        if (!menu) menu = std::make_unique<QMenu>();
        menu->addSeparator();
        menu->addAction(QStringLiteral("New"), this, [this] { NewScript(); });
        menu->addAction(QStringLiteral("Open..."), this, [this] { OpenScript(); });
        menu->addAction(QStringLiteral("Save..."), this, [this] { SaveScript(); });
        menu->addAction(protectAction_);
        menu->addAction(QStringLiteral("Editor settings..."), this, [this] { EditorSettingsDialog(); });
        menu->exec(editor_->mapToGlobal(pos));
    });
    layout->addWidget(editor_, 1);

    info_ = new QLabel;
    info_->setObjectName(QStringLiteral("InfoLine"));
    info_->setWordWrap(true);
    layout->addWidget(info_);

    auto* status = new QWidget;
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(4, 0, 4, 0);
    position_ = new QLabel;
    position_->setObjectName(QStringLiteral("PositionPanel"));
    position_->setMinimumWidth(60);
    modified_ = new QLabel;
    modified_->setObjectName(QStringLiteral("ModifiedPanel"));
    statusLayout->addWidget(position_);
    statusLayout->addWidget(modified_, 1);
    layout->addWidget(status);

    connect(editor_, &QsciScintilla::cursorPositionChanged, this, [this](int, int) { UpdateStatus(); });
    connect(editor_, &QsciScintilla::modificationChanged, this, [this](bool) { UpdateStatus(); });
    connect(editor_, &QsciScintilla::textChanged, this, [this] {
        if (settingText_) return;
        StoreToControl();
        UpdateStatus();
        if (TextChanged) TextChanged();
    });

    ApplySettings(settings_);
    LoadFromControl();
}

TTimeControlFrm::~TTimeControlFrm() = default;

void TTimeControlFrm::Detach()
{
    control_.SetUI(nullptr);
}

void ApplyEditorSettings(QsciScintilla& editor, QsciLexerPascal& lexer, const TScriptEditorSettings& settings)
{
    QFont font(QString::fromStdString(settings.FontName));
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(settings.FontSize);
    const QColor text = TScriptEditorSettings::ToColor(settings.FontColor);
    lexer.setDefaultFont(font);
    lexer.setDefaultColor(text);
    lexer.setFont(font, -1);
    lexer.setColor(text, -1);
    auto apply = [&](int style, const TScriptEditorSettings::TStyle& s) {
        QFont f(font);
        f.setItalic((s.Style & 1) != 0);
        f.setBold((s.Style & 2) != 0);
        lexer.setFont(f, style);
        lexer.setColor(TScriptEditorSettings::ToColor(s.TextColor), style);
    };
    using S = TScriptEditorSettings;
    for (int st : {QsciLexerPascal::Comment, QsciLexerPascal::CommentParenthesis, QsciLexerPascal::CommentLine})
        apply(st, settings.Styles[S::Comments]);
    for (int st : {QsciLexerPascal::Number, QsciLexerPascal::HexNumber}) apply(st, settings.Styles[S::Numbers]);
    apply(QsciLexerPascal::Keyword, settings.Styles[S::Keywords]);
    for (int st : {QsciLexerPascal::SingleQuotedString, QsciLexerPascal::UnclosedString, QsciLexerPascal::Character})
        apply(st, settings.Styles[S::Strings]);
    for (int st : {QsciLexerPascal::Default, QsciLexerPascal::Identifier, QsciLexerPascal::Operator})
        apply(st, settings.Styles[S::Identifiers]);
    editor.setCaretLineBackgroundColor(TScriptEditorSettings::ToColor(settings.ActiveLineBgColor));
    editor.setMarginsFont(font);
    editor.setMarginWidth(0, QStringLiteral("00000"));
    // The current line's text colour: Scintilla colours the current line's
    // background only; the caret takes the line's text colour.
    editor.setCaretForegroundColor(TScriptEditorSettings::ToColor(settings.ActiveLineTextColor));
}

void TTimeControlFrm::ApplySettings(const TScriptEditorSettings& settings)
{
    settings_ = settings;
    ApplyEditorSettings(*editor_, *lexer_, settings_);
    lexer_->setDefaultPaper(background_);
    lexer_->setPaper(background_, -1);
}

void TTimeControlFrm::SetColors(const QColor& background, const QColor& font)
{
    background_ = background;
    lexer_->setDefaultPaper(background_);
    lexer_->setPaper(background_, -1);
    for (QLabel* l : {position_, modified_}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, font);
        l->setPalette(p);
    }
}

bool TTimeControlFrm::EditorSettingsDialog()
{
    TEditorSettingsDlg dialog(this);
    dialog.LoadFrom(settings_);
    const bool ok = ExecEditorSettingsDlg ? ExecEditorSettingsDlg(dialog) : dialog.exec() == QDialog::Accepted;
    if (!ok) return false;
    ApplySettings(dialog.Settings());
    if (EditorSettingsChanged) EditorSettingsChanged(settings_);
    return true;
}

void TTimeControlFrm::SetEditorText(const std::string& text)
{
    settingText_ = true;
    editor_->setText(QString::fromStdString(text));
    settingText_ = false;
    editor_->setModified(false);
    UpdateStatus();
}

void TTimeControlFrm::UpdateStatus()
{
    int line = 0;
    int index = 0;
    editor_->getCursorPosition(&line, &index);
    position_->setText(QStringLiteral("%1:%2").arg(line + 1).arg(index + 1));
    modified_->setText(editor_->isModified() ? QStringLiteral("Modified") : QString());
}

bool TTimeControlFrm::Modified() const
{
    return editor_->isModified();
}

void TTimeControlFrm::SetModified(bool value)
{
    editor_->setModified(value);
    UpdateStatus();
}

bool TTimeControlFrm::ScriptIsProtected() const
{
    return control_.ScriptIsProtected();
}

void TTimeControlFrm::SetScriptIsProtected(bool value)
{
    control_.SetScriptIsProtected(value);
    const QSignalBlocker b1(protectBox_);
    const QSignalBlocker b2(protectAction_);
    protectBox_->setChecked(value);
    protectAction_->setChecked(value);
}

void TTimeControlFrm::LoadFromControl()
{
    lastSynced_ = control_.Text();
    SetEditorText(lastSynced_);
    SetScriptIsProtected(control_.ScriptIsProtected());
}

void TTimeControlFrm::StoreToControl()
{
    lastSynced_ = editor_->text().toStdString();
    control_.SetText(lastSynced_);
}

void TTimeControlFrm::SyncWithControl()
{
    if (control_.Text() != lastSynced_)
        LoadFromControl();
    else
        StoreToControl();
    SetScriptIsProtected(control_.ScriptIsProtected());
}

void TTimeControlFrm::SetInfo(const QString& text, bool error)
{
    info_->setText(text);
    info_->setStyleSheet(error ? QStringLiteral("color: #C00000;") : QStringLiteral("color: #008000;"));
}

void TTimeControlFrm::Message(const QString& text)
{
    if (ShowMessage)
        ShowMessage(text);
    else
        QMessageBox::information(this, QStringLiteral("Time control"), ForDisplay(text));
}

const TDateTimeList* TTimeControlFrm::RunScript()
{
    SyncWithControl();
    SetInfo(QStringLiteral("Calculating."), false);
    info_->repaint();
    const bool ok = control_.RunScript();
    SetInfo(QString::fromStdString(control_.InfoText()), control_.InfoIsError());
    const std::int32_t line = control_.ErrorLine();
    if (line >= 0 && line < editor_->lines()) {
        editor_->setCursorPosition(line, 0);
        editor_->ensureLineVisible(line);
    }
    UpdateStatus();
    return ok ? &control_.List() : nullptr;
}

bool TTimeControlFrm::ConfirmReplace()
{
    if (!Modified()) return true;
    const QString text = QString::fromLatin1(SavePrompt);
    const int answer = AskSave ? AskSave(text)
                               : QMessageBox::question(this, QStringLiteral("Time control"), ForDisplay(text),
                                                       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes) return SaveScript();
    return answer == QMessageBox::No;
}

bool TTimeControlFrm::NewScript()
{
    if (!ConfirmReplace()) return false;
    SetEditorText(TTimeControl::NewScriptText);
    editor_->setCursorPosition(1, 2);
    UpdateStatus();
    if (TextChanged) TextChanged();
    return true;
}

namespace {

bool ReadTextFile(const std::filesystem::path& file, std::string& text)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) return false;
    text = s.str();
    // One script line per line, whatever the line ends.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    text = std::move(out);
    return true;
}

}  // namespace

bool TTimeControlFrm::NewFromTemplate(const std::filesystem::path& file)
{
    if (!ConfirmReplace()) return false;
    std::string text;
    if (!ReadTextFile(file, text)) {
        Message(QStringLiteral("The file \"%1\" could not be read.").arg(QString::fromStdString(file.string())));
        return false;
    }
    SetEditorText(text);
    if (TextChanged) TextChanged();
    return true;
}

void TTimeControlFrm::FillTemplateMenu()
{
    templateMenu_->clear();
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(documentsDir_, ec), end; !ec && it != end; it.increment(ec)) {
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext == ".tct" && it->is_regular_file(ec)) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        templateMenu_->addAction(QString::fromStdString(f.stem().string()), this, [this, f] { NewFromTemplate(f); });
    }
    if (files.empty()) templateMenu_->addAction(QStringLiteral("(no templates)"))->setEnabled(false);
}

bool TTimeControlFrm::LoadFile(const std::filesystem::path& file)
{
    std::string text;
    if (!ReadTextFile(file, text)) {
        Message(QStringLiteral("The file \"%1\" could not be read.").arg(QString::fromStdString(file.string())));
        return false;
    }
    SetEditorText(text);
    if (TextChanged) TextChanged();
    if (Recalculate) Recalculate();
    return true;
}

bool TTimeControlFrm::SaveFile(const std::filesystem::path& file)
{
    const std::filesystem::path tmp = file.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        const QByteArray bytes = editor_->text().toUtf8();
        out.write(bytes.constData(), bytes.size());
        out.close();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(tmp, ec);
            Message(QStringLiteral("The file \"%1\" could not be written.").arg(QString::fromStdString(file.string())));
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        Message(QStringLiteral("The file \"%1\" could not be written.").arg(QString::fromStdString(file.string())));
        return false;
    }
    SetModified(false);
    return true;
}

bool TTimeControlFrm::OpenScript()
{
    if (!ConfirmReplace()) return false;
    const QString dir = QString::fromStdString(documentsDir_.string());
    const QString filter = QtFilter(FileFilter);
    const QString name = AskOpenFile ? AskOpenFile(dir, filter)
                                     : QFileDialog::getOpenFileName(this, QStringLiteral("Open"), dir, filter);
    if (name.isEmpty()) return false;
    return LoadFile(std::filesystem::path(name.toStdString()));
}

bool TTimeControlFrm::SaveScript()
{
    const QString dir = QString::fromStdString(documentsDir_.string());
    const QString filter = QtFilter(FileFilter);
    const QString name = AskSaveFile ? AskSaveFile(dir, filter)
                                     : QFileDialog::getSaveFileName(this, QStringLiteral("Save"), dir, filter);
    if (name.isEmpty()) return false;
    return SaveFile(std::filesystem::path(name.toStdString()));
}

bool TTimeControlFrm::TimeSpanDialog()
{
    if (ScriptIsProtected()) {
        Message(QString::fromLatin1(ProtectedMessage));
        if (ShowPane) ShowPane();
        return false;
    }
    TTimeDlg dialog(eph_.Observer(), eph_.FirstJD(), eph_.LastJD(), this);
    dialog.ShowMessage = ShowMessage;
    dialog.DeltaTDialog = DeltaTDialog;
    dialog.SetData(control_.TimeDlgData());
    const bool ok = ExecTimeDlg ? ExecTimeDlg(dialog) : dialog.exec() == QDialog::Accepted;
    if (!ok) return false;
    // The dialog's OK checked the data; they become the pane's.
    if (!control_.ApplyTimeDlgData(dialog.Data())) return false;
    ApplyTimeDlgData();
    return true;
}

void TTimeControlFrm::ApplyTimeDlgData()
{
    LoadFromControl();
    editor_->setCursorPosition(1, 0);
    SetModified(false);
    if (TextChanged) TextChanged();
    if (Recalculate) Recalculate();
}

}  // namespace mv
