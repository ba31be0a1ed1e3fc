// The parametric plot's two dialogs.
//
// TParamPlotSeriesDlg ("Parametric Plot Data Series"): for each axis a body
// and a quantity of the current results. The bodies offered are those with
// at least one selected column (Sun, Mercury, Venus, Earth, EMB, Moon, Mars
// .. Pluto, then "Small Body n (name)" and "Fixed Star n (name)"), the
// quantities the captions of every column selected for some body, in column
// order. OK is offered only while both chosen pairs are calculated.
//
// TParamPlotSettingsDlg ("Parametric plot settings"): pages "General",
// "Axes", "Series" and "Labels"; StoreTo writes them into the plot (on OK). Enter in a field moves to the next control.
#pragma once

#include <QDialog>
#include <cstdint>

#include "plots/ParamPlot.hpp"
#include "plots/ParamPlotDefinition.hpp"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;

namespace mv {

class TEphemeris;

class TParamPlotSeriesDlg : public QDialog {
    Q_OBJECT
public:
    explicit TParamPlotSeriesDlg(const TEphemeris& eph, QWidget* parent = nullptr);

    // Proposes a definition: the stored one when it has data, else both
    // axes on the result grid's current column.
    void Propose(const TParamPlotInfo& info, std::int32_t gridBody, std::int32_t gridColumn);
    // The chosen pairs (kNoBody / -1 while a list is empty).
    std::int32_t XBody() const;
    std::int32_t YBody() const;
    std::int32_t XColumn() const;
    std::int32_t YColumn() const;
    // Selects by body id and column (false when not offered).
    bool Choose(bool xAxis, std::int32_t body, std::int32_t column);
    bool CanAccept() const;

    QComboBox& BodyBox(bool xAxis) const { return xAxis ? *cbXBody_ : *cbYBody_; }
    QComboBox& QuantityBox(bool xAxis) const { return xAxis ? *cbXQuantity_ : *cbYQuantity_; }

private:
    void Refresh();
    const TEphemeris& eph_;
    QComboBox* cbXBody_;
    QComboBox* cbXQuantity_;
    QComboBox* cbYBody_;
    QComboBox* cbYQuantity_;
    QLabel* lbHint_;
    QDialogButtonBox* buttons_;
};

class TParamPlotSettingsDlg : public QDialog {
    Q_OBJECT
public:
    explicit TParamPlotSettingsDlg(QWidget* parent = nullptr);

    void LoadFrom(const TParamPlot& plot);
    void StoreTo(TParamPlot& plot) const;

    // ---- controls (tests) ----
    QPushButton* BtnPlotColor;
    QCheckBox* CBPreserveAspectRatio;
    struct TAxisControls {
        QSpinBox* SBTicks;
        QCheckBox* CBShowGrid;
        QPushButton* BtnGridColor;
        QComboBox* CBGridStyle;
        QLabel* LBGrid;
    };
    TAxisControls XAxis;
    TAxisControls YAxis;
    QCheckBox* CBShowLines;
    QCheckBox* CBShowPoints;
    QLabel* LBLine;
    QPushButton* BtnLineColor;
    QSpinBox* SBLineWidth;
    QCheckBox* CBDetect360;
    QLabel* LBPoint;
    QPushButton* BtnPointColor;
    QComboBox* CBPointStyle;
    QLabel* LBPointSize;
    QSpinBox* SBPointSize;
    QCheckBox* CBShowLabels;
    QLabel* LBFrequency;
    QSpinBox* SBFrequency;
    QLabel* LBLabelColor;
    QPushButton* BtnLabelColor;
    QLabel* LBLabelFormat;
    QComboBox* CBLabelFormat;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* AxisPage(TAxisControls& c, const QString& title);
    void UpdateVisibility();
};

// A push button that shows a colour (0x00BBGGRR in its property "colorRef")
// and opens the colour dialog.
QPushButton* NewColorButton(QWidget* parent);
std::uint32_t ColorButtonValue(const QPushButton* button);
void SetColorButtonValue(QPushButton* button, std::uint32_t colorRef);

}  // namespace mv
