// TColorsDlg: "Colors" - the three colours of the configuration ("Main\C1"
// background of the grid, plots, script editor and memo; "Main\C2" header and
// frame colour; "Main\C3" font colour), each shown as a swatch that opens the
// colour chooser, and "Set default colors" (the system window colour,
// 0xEEEEEE and navy).
//
// Colour values are Windows colour values: 0x00BBGGRR, or, with the top byte
// 0xFF, a system colour whose index (COLOR_WINDOW = 5, COLOR_WINDOWTEXT = 8,
// ...) is in the low byte. ColorFromValue resolves the system colours through
// the application palette, so a stored system colour follows the desktop's
// colour scheme.
#pragma once

#include <QColor>
#include <QDialog>
#include <cstdint>
#include <functional>

#include "store/Config.hpp"

class QPushButton;

namespace mv {

class TFreeBase;

// The QColor of a Windows colour value (system colours through the
// application palette; an unknown system colour index gives the palette's
// base colour).
QColor ColorFromValue(std::int32_t value);
// The Windows colour value 0x00BBGGRR of an RGB colour.
std::int32_t ValueFromColor(const QColor& color);

class TColorsDlg : public QDialog {
    Q_OBJECT
public:
    explicit TColorsDlg(QWidget* parent = nullptr);

    // "Main\C1" .. "Main\C3" (absent keys: their defaults).
    void LoadFrom(const TFreeBase& cfg);
    // Writes the three keys.
    void StoreTo(TFreeBase& cfg) const;

    const TMainColors& Colors() const { return colors_; }
    void SetColors(const TMainColors& colors);

    QPushButton& BackgroundSwatch() const { return *swatches_[0]; }
    QPushButton& HeaderSwatch() const { return *swatches_[1]; }
    QPushButton& FontSwatch() const { return *swatches_[2]; }
    QPushButton& DefaultsButton() const { return *defaults_; }

    // The colour chooser, started with the swatch's colour; an invalid
    // colour when cancelled. A QColorDialog unless replaced.
    std::function<QColor(const QColor& initial)> ChooseColor;

private:
    void Choose(int swatch);
    void UpdateSwatches();

    TMainColors colors_;
    QPushButton* swatches_[3] = {};
    QPushButton* defaults_ = nullptr;
};

}  // namespace mv
