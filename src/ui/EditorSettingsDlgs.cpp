#include "ui/EditorSettingsDlgs.hpp"

#include <Qsci/qscilexerpascal.h>
#include <Qsci/qsciscintilla.h>

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QVBoxLayout>

namespace mv {

namespace {

struct TNamedColor {
    const char* Name;
    std::uint32_t Rgb;  // 0xRRGGBB
};

// The colour menu: five rows of eight, dark to light.
constexpr TNamedColor kColors[TColorSelector::ColorCount] = {
    {"Black", 0x000000},
    {"Brown", 0x993300},
    {"Olive Green", 0x333300},
    {"Dark Green", 0x003300},
    {"Dark Teal", 0x003366},
    {"Dark Blue", 0x000080},
    {"Indigo", 0x333399},
    {"Gray-80%", 0x333333},
    {"Dark Red", 0x800000},
    {"Orange", 0xFF6600},
    {"Dark Yellow", 0x808000},
    {"Green", 0x008000},
    {"Teal", 0x008080},
    {"Blue", 0x0000FF},
    {"Blue-Gray", 0x666699},
    {"Gray-50%", 0x808080},
    {"Red", 0xFF0000},
    {"Light Orange", 0xFF9900},
    {"Lime", 0x99CC00},
    {"Sea Green", 0x339966},
    {"Aqua", 0x33CCCC},
    {"Light Blue", 0x3366FF},
    {"Violet", 0x800080},
    {"Gray-40%", 0x969696},
    {"Pink", 0xFF00FF},
    {"Gold", 0xFFCC00},
    {"Yellow", 0xFFFF00},
    {"Bright Green", 0x00FF00},
    {"Turquoise", 0x00FFFF},
    {"Sky Blue", 0x00CCFF},
    {"Plum", 0x993366},
    {"Gray-25%", 0xC0C0C0},
    {"Rose", 0xFF99CC},
    {"Tan", 0xFFCC99},
    {"Light Yellow", 0xFFFF99},
    {"Light Green", 0xCCFFCC},
    {"Light Turquoise", 0xCCFFFF},
    {"Pale Blue", 0x99CCFF},
    {"Lavender", 0xCC99FF},
    {"White", 0xFFFFFF},
};

QIcon SwatchIcon(const QColor& color)
{
    QPixmap pm(16, 12);
    pm.fill(color);
    return QIcon(pm);
}

std::int32_t ToValue(const QColor& c)
{
    const QColor rgb = c.toRgb();
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(rgb.red()) |
                                     (static_cast<std::uint32_t>(rgb.green()) << 8) |
                                     (static_cast<std::uint32_t>(rgb.blue()) << 16));
}

}  // namespace

// ---- colour selector ------------------------------------------------------------------

TColorSelector::TColorSelector(QWidget* parent) : QPushButton(parent)
{
    setAutoDefault(false);
    menu_ = new QMenu(this);
    for (const TNamedColor& c : kColors) {
        const QColor color(static_cast<QRgb>(c.Rgb));
        QAction* a = menu_->addAction(SwatchIcon(color), QString::fromLatin1(c.Name));
        connect(a, &QAction::triggered, this, [this, color] {
            SetValue(ToValue(color));
            emit Changed();
        });
    }
    QAction* more = menu_->addAction(QStringLiteral("More Colors..."));
    connect(more, &QAction::triggered, this, [this] {
        const QColor initial = TScriptEditorSettings::ToColor(value_);
        const QColor chosen = Choose ? Choose(initial) : QColorDialog::getColor(initial, this);
        if (!chosen.isValid()) return;
        SetValue(ToValue(chosen));
        emit Changed();
    });
    setMenu(menu_);
    UpdateSwatch();
}

void TColorSelector::SetValue(std::int32_t value)
{
    value_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) & 0xFFFFFFu);
    UpdateSwatch();
}

void TColorSelector::UpdateSwatch()
{
    const QColor color = TScriptEditorSettings::ToColor(value_);
    setIcon(SwatchIcon(color));
    QString name = color.name();
    for (const TNamedColor& c : kColors)
        if (QColor(static_cast<QRgb>(c.Rgb)) == color) name = QString::fromLatin1(c.Name);
    setText(name);
}

// ---- dialog ---------------------------------------------------------------------------

const char* const TEditorSettingsDlg::SampleLines[9] = {
    "begin",
    "TimeScale := UT;  // universal time",
    "TimeShift := GMT;",
    "JD0       := '2007-11-05  03:42';",
    "StepsA    := 200;",
    "StepsB    := 100;",
    "Interval  := '1d 12:00';  // 36 hours",
    "CreateList;",
    "end;",
};

const int TEditorSettingsDlg::StyleOfItem[TScriptEditorSettings::StyleCount] = {
    TScriptEditorSettings::Keywords, TScriptEditorSettings::Strings, TScriptEditorSettings::Numbers,
    TScriptEditorSettings::Identifiers, TScriptEditorSettings::Comments};

TEditorSettingsDlg::TEditorSettingsDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Editor settings"));
    auto* layout = new QHBoxLayout(this);

    sample_ = new QsciScintilla;
    sample_->setObjectName(QStringLiteral("SampleEditor"));
    lexer_ = new QsciLexerPascal(sample_);
    sample_->setLexer(lexer_);
    sample_->setUtf8(true);
    sample_->setMarginType(0, QsciScintilla::NumberMargin);
    sample_->setMarginLineNumbers(0, true);
    sample_->setCaretLineVisible(true);
    QStringList lines;
    for (const char* l : SampleLines) lines << QString::fromLatin1(l);
    sample_->setText(lines.join(QLatin1Char('\n')));
    sample_->setReadOnly(true);
    sample_->setMinimumSize(300, 220);
    layout->addWidget(sample_, 1);

    auto* right = new QVBoxLayout;
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(new QLabel(QStringLiteral("Font size")));
    fontSize_ = new QComboBox;
    fontSize_->setObjectName(QStringLiteral("CBFontSize"));
    for (int s = 8; s <= 12; ++s) fontSize_->addItem(QString::number(s));
    sizeRow->addWidget(fontSize_);
    right->addLayout(sizeRow);

    auto* active = new QGroupBox(QStringLiteral("Active line"));
    auto* activeLayout = new QGridLayout(active);
    activeBg_ = new TColorSelector;
    activeBg_->setObjectName(QStringLiteral("ActiveLineBgColor"));
    activeText_ = new TColorSelector;
    activeText_->setObjectName(QStringLiteral("ActiveLineTextColor"));
    activeLayout->addWidget(new QLabel(QStringLiteral("Background color")), 0, 0);
    activeLayout->addWidget(activeBg_, 0, 1);
    activeLayout->addWidget(new QLabel(QStringLiteral("Text color")), 1, 0);
    activeLayout->addWidget(activeText_, 1, 1);
    right->addWidget(active);

    auto* syntax = new QGroupBox(QStringLiteral("Syntax highlighting"));
    auto* syntaxLayout = new QVBoxLayout(syntax);
    styles_ = new QListWidget;
    styles_->setObjectName(QStringLiteral("LBStyles"));
    for (const char* s : {"Reserved words", "String constants", "Numbers", "Symbols Delimiters", "Comments"})
        styles_->addItem(QString::fromLatin1(s));
    syntaxLayout->addWidget(styles_);
    styleColor_ = new TColorSelector;
    styleColor_->setObjectName(QStringLiteral("StyleColor"));
    syntaxLayout->addWidget(styleColor_);
    styleBox_ = new QComboBox;
    styleBox_->setObjectName(QStringLiteral("CBStyle"));
    styleBox_->addItems({QStringLiteral("normal"), QStringLiteral("bold"), QStringLiteral("italic")});
    syntaxLayout->addWidget(styleBox_);
    right->addWidget(syntax);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    right->addStretch(1);
    right->addWidget(buttons);
    layout->addLayout(right);

    auto choose = [this](const QColor& initial) {
        return ChooseColor ? ChooseColor(initial) : QColorDialog::getColor(initial, this);
    };
    for (TColorSelector* s : {activeBg_, activeText_, styleColor_}) s->Choose = choose;

    connect(fontSize_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (loading_ || index < 0) return;
        settings_.FontSize = 8 + index;
        UpdateSample();
    });
    connect(activeBg_, &TColorSelector::Changed, this, [this] {
        settings_.ActiveLineBgColor = activeBg_->Value();
        UpdateSample();
    });
    connect(activeText_, &TColorSelector::Changed, this, [this] {
        settings_.ActiveLineTextColor = activeText_->Value();
        UpdateSample();
    });
    connect(styles_, &QListWidget::currentRowChanged, this, [this](int) { ShowStyle(); });
    connect(styleColor_, &TColorSelector::Changed, this, [this] {
        const int row = styles_->currentRow();
        if (row < 0) return;
        settings_.Styles[StyleOfItem[row]].TextColor = styleColor_->Value();
        UpdateSample();
    });
    connect(styleBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
        const int row = styles_->currentRow();
        if (loading_ || row < 0 || index < 0) return;
        static constexpr std::int32_t kStyleBits[3] = {0, 2, 1};  // normal, bold, italic
        settings_.Styles[StyleOfItem[row]].Style = kStyleBits[index];
        UpdateSample();
    });

    LoadFrom(settings_);
}

void TEditorSettingsDlg::LoadFrom(const TScriptEditorSettings& settings)
{
    settings_ = settings;
    loading_ = true;
    const int size = settings_.FontSize;
    fontSize_->setCurrentIndex(size >= 8 && size <= 12 ? size - 8 : -1);
    activeBg_->SetValue(settings_.ActiveLineBgColor);
    activeText_->SetValue(settings_.ActiveLineTextColor);
    loading_ = false;
    if (styles_->currentRow() < 0)
        styles_->setCurrentRow(0);
    else
        ShowStyle();
    UpdateSample();
}

void TEditorSettingsDlg::ShowStyle()
{
    const int row = styles_->currentRow();
    styleColor_->setEnabled(row >= 0);
    styleBox_->setEnabled(row >= 0);
    if (row < 0) return;
    const TScriptEditorSettings::TStyle& s = settings_.Styles[StyleOfItem[row]];
    loading_ = true;
    styleColor_->SetValue(s.TextColor);
    styleBox_->setCurrentIndex((s.Style & 2) != 0 ? 1 : (s.Style & 1) != 0 ? 2 : 0);
    loading_ = false;
}

void TEditorSettingsDlg::UpdateSample()
{
    ApplyEditorSettings(*sample_, *lexer_, settings_);
}

}  // namespace mv
