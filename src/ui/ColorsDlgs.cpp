#include "ui/ColorsDlgs.hpp"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include "store/FreeBase.hpp"

namespace mv {

namespace {

// Windows system colour indices (GetSysColor) and the palette roles that
// play their part here.
QColor SystemColor(std::uint32_t index)
{
    const QPalette p = QApplication::palette();
    switch (index) {
        case 0:   // COLOR_SCROLLBAR
        case 4:   // COLOR_MENU
        case 10:  // COLOR_ACTIVEBORDER
        case 11:  // COLOR_INACTIVEBORDER
        case 30:  // COLOR_MENUBAR
            return p.color(QPalette::Window);
        case 1:   // COLOR_BACKGROUND (desktop)
        case 12:  // COLOR_APPWORKSPACE
        case 3:   // COLOR_INACTIVECAPTION
            return p.color(QPalette::Mid);
        case 2:   // COLOR_ACTIVECAPTION
        case 13:  // COLOR_HIGHLIGHT
        case 27:  // COLOR_GRADIENTACTIVECAPTION
        case 28:  // COLOR_GRADIENTINACTIVECAPTION
        case 29:  // COLOR_MENUHILIGHT
            return p.color(QPalette::Highlight);
        case 7:  // COLOR_MENUTEXT
            return p.color(QPalette::WindowText);
        case 8:   // COLOR_WINDOWTEXT
        case 19:  // COLOR_INACTIVECAPTIONTEXT
            return p.color(QPalette::Text);
        case 9:   // COLOR_CAPTIONTEXT
        case 14:  // COLOR_HIGHLIGHTTEXT
            return p.color(QPalette::HighlightedText);
        case 15:  // COLOR_BTNFACE
            return p.color(QPalette::Button);
        case 6:   // COLOR_WINDOWFRAME
        case 21:  // COLOR_3DDKSHADOW
            return p.color(QPalette::Shadow);
        case 16:  // COLOR_BTNSHADOW
            return p.color(QPalette::Dark);
        case 17:  // COLOR_GRAYTEXT
            return p.color(QPalette::Disabled, QPalette::Text);
        case 18:  // COLOR_BTNTEXT
            return p.color(QPalette::ButtonText);
        case 20:  // COLOR_BTNHIGHLIGHT
            return p.color(QPalette::Light);
        case 22:  // COLOR_3DLIGHT
            return p.color(QPalette::Midlight);
        case 23:  // COLOR_INFOTEXT
            return p.color(QPalette::ToolTipText);
        case 24:  // COLOR_INFOBK
            return p.color(QPalette::ToolTipBase);
        case 26:  // COLOR_HOTLIGHT
            return p.color(QPalette::Link);
        case 5:  // COLOR_WINDOW
        default:
            return p.color(QPalette::Base);
    }
}

}  // namespace

QColor ColorFromValue(std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    if ((v >> 24) == 0xFFu) return SystemColor(v & 0xFFu);
    return QColor(static_cast<int>(v & 0xFFu), static_cast<int>((v >> 8) & 0xFFu), static_cast<int>((v >> 16) & 0xFFu));
}

std::int32_t ValueFromColor(const QColor& color)
{
    const QColor c = color.toRgb();
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(c.red()) |
                                     (static_cast<std::uint32_t>(c.green()) << 8) |
                                     (static_cast<std::uint32_t>(c.blue()) << 16));
}

TColorsDlg::TColorsDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Colors"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const char* captions[3] = {"Background", "Header / Frames", "Font"};
    const char* names[3] = {"BackgroundSwatch", "HeaderSwatch", "FontSwatch"};
    for (int k = 0; k < 3; ++k) {
        auto* swatch = new QPushButton;
        swatch->setObjectName(QString::fromLatin1(names[k]));
        swatch->setAutoDefault(false);
        swatch->setFixedSize(48, 22);
        swatch->setToolTip(QString::fromLatin1(captions[k]));
        connect(swatch, &QPushButton::clicked, this, [this, k] { Choose(k); });
        swatches_[k] = swatch;
        grid->addWidget(swatch, k, 0);
        grid->addWidget(new QLabel(QString::fromLatin1(captions[k])), k, 1);
    }
    layout->addLayout(grid);
    defaults_ = new QPushButton(QStringLiteral("Set default colors"));
    defaults_->setObjectName(QStringLiteral("DefaultsButton"));
    defaults_->setAutoDefault(false);
    connect(defaults_, &QPushButton::clicked, this, [this] {
        SetColors(TMainColors{cfg::ResetColor1, cfg::ResetColor2, cfg::ResetColor3});
    });
    layout->addWidget(defaults_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    UpdateSwatches();
}

void TColorsDlg::LoadFrom(const TFreeBase& cfg)
{
    SetColors(ReadMainColors(cfg));
}

void TColorsDlg::StoreTo(TFreeBase& cfg) const
{
    WriteMainColors(cfg, colors_);
}

void TColorsDlg::SetColors(const TMainColors& colors)
{
    colors_ = colors;
    UpdateSwatches();
}

void TColorsDlg::Choose(int swatch)
{
    std::int32_t* values[3] = {&colors_.Background, &colors_.HeaderFrame, &colors_.Font};
    const QColor initial = ColorFromValue(*values[swatch]);
    const QColor chosen = ChooseColor ? ChooseColor(initial) : QColorDialog::getColor(initial, this);
    if (!chosen.isValid()) return;
    *values[swatch] = ValueFromColor(chosen);
    UpdateSwatches();
}

void TColorsDlg::UpdateSwatches()
{
    const std::int32_t values[3] = {colors_.Background, colors_.HeaderFrame, colors_.Font};
    for (int k = 0; k < 3; ++k)
        swatches_[k]->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid gray; }")
                                        .arg(ColorFromValue(values[k]).name()));
}

}  // namespace mv
