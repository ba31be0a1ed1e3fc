// The XY plot's dialogs: the unit conflict question (TDifferentUnitsDlg), the
// series dialog (TXYPlotSeriesDlg) with its data dialog
// (TXYPlotSeriesSelectDlg), the settings dialog (TXYPlotSettingsDlg) with its
// per-series dialog (TXYPlotSeriesSettingsDlg), the marker picker (TMarkSel)
// and the colour choice with 40 fixed colours (TXYColorBox).
#pragma once

#include <QColor>
#include <QDialog>
#include <QPixmap>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "plots/XYPlotModel.hpp"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTabWidget;

namespace mv {

class TEphemeris;

// "Different units": the message, "Continue", the other-axis button and "Cancel".
class TDifferentUnitsDlg : public QDialog {
    Q_OBJECT
public:
    TDifferentUnitsDlg(const QString& message, const QString& otherButton, bool otherEnabled,
                       QWidget* parent = nullptr);
    // Runs the dialog: Continue, OtherAxis or Cancel (also when closed).
    TUnitAnswer Ask();
    QPushButton& ContinueButton() const { return *continue_; }
    QPushButton& OtherButton() const { return *other_; }
    QPushButton& CancelButton() const { return *cancel_; }
    QString Message() const;

private:
    QLabel* message_ = nullptr;
    QPushButton* continue_ = nullptr;
    QPushButton* other_ = nullptr;
    QPushButton* cancel_ = nullptr;
    TUnitAnswer answer_ = TUnitAnswer::Cancel;
};

// A colour choice: a swatch button whose menu offers 40 fixed colours and
// "More Colors..." (the full colour dialog with the current colour).
class TXYColorBox : public QToolButton {
    Q_OBJECT
public:
    explicit TXYColorBox(QWidget* parent = nullptr);
    std::uint32_t Value() const { return value_; }
    void SetValue(std::uint32_t bgr);
    static const std::array<std::uint32_t, 40>& FixedColors();
    // The full colour dialog (replaceable by tests); invalid when cancelled.
    std::function<QColor(const QColor&)> ChooseColor;
signals:
    void Changed();

private:
    void UpdateIcon();
    std::uint32_t value_ = 0;
};

// The marker picker: 8 columns x 6 rows; cell 0 (no marker) drawn as a cross,
// cells 1..47 the markers in the series colour; the selected cell white with
// a navy symbol.
class TMarkSel : public QWidget {
    Q_OBJECT
public:
    explicit TMarkSel(QWidget* parent = nullptr);
    int Marker() const { return marker_; }
    void SetMarker(int marker);
    void SetColor(const QColor& color);
    static constexpr int Columns = 8, Rows = 6, Cell = 26;
    QRect CellRect(int marker) const;
    QSize sizeHint() const override;
signals:
    void Changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int marker_ = 0;
    QColor color_ = Qt::black;
};

// "XY-plot series data": body, quantity and the secondary axis of one series.
class TXYPlotSeriesSelectDlg : public QDialog {
    Q_OBJECT
public:
    TXYPlotSeriesSelectDlg(const TEphemeris& eph, const TPlotInfo& info, int slot, QWidget* parent = nullptr);
    QListWidget& BodyList() const { return *bodies_; }
    QListWidget& QuantityList() const { return *quantities_; }
    QCheckBox& SecondaryBox() const { return *secondary_; }
    // OK: false (and the message) for a small body without data, else the
    // series takes the choice (used unless another used series has its caption).
    bool Apply(TPlotInfo& info, int slot, const std::function<void(const QString&)>& message) const;
    // The offered bodies (ids) and columns.
    const std::vector<int>& BodyIds() const { return bodyIds_; }
    const std::vector<int>& Columns() const { return columns_; }

private:
    const TEphemeris& eph_;
    QListWidget* bodies_ = nullptr;
    QListWidget* quantities_ = nullptr;
    QCheckBox* secondary_ = nullptr;
    std::vector<int> bodyIds_;
    std::vector<int> columns_;
};

// "XY-plot series": the eight series as a check list.
class TXYPlotSeriesDlg : public QDialog {
    Q_OBJECT
public:
    TXYPlotSeriesDlg(const TEphemeris& eph, const TPlotInfo& info, QWidget* parent = nullptr);
    const TPlotInfo& Info() const { return info_; }
    QListWidget& List() const { return *list_; }
    // Opens the data dialog of a slot (checking an entry, a double click).
    void EditSeries(int slot);
    // The data dialog's run (replaceable by tests: fill the dialog and return
    // whether OK was pressed).
    std::function<bool(TXYPlotSeriesSelectDlg&)> RunSelect;
    std::function<void(const QString&)> ShowMessage;
    // Redraws the entries from the series.
    void Redraw();

private:
    void ItemChanged(int slot);
    const TEphemeris& eph_;
    TPlotInfo info_;
    QListWidget* list_ = nullptr;
    bool redrawing_ = false;
};

// "Series n": line width, style, colour and marker of one series.
class TXYPlotSeriesSettingsDlg : public QDialog {
    Q_OBJECT
public:
    TXYPlotSeriesSettingsDlg(const TXYSeries& series, int n, QWidget* parent = nullptr);
    TXYSeries Series() const;
    TMarkSel& Markers() const { return *marks_; }
    QComboBox& StyleBox() const { return *style_; }
    TXYColorBox& ColorBox() const { return *color_; }
    QRadioButton& WidthButton(int width) const { return *widths_[std::clamp(width, 1, 3) - 1]; }

private:
    TXYSeries series_;
    QRadioButton* widths_[3] = {};
    QComboBox* style_ = nullptr;
    TXYColorBox* color_ = nullptr;
    TMarkSel* marks_ = nullptr;
};

// "XY-plot settings": pages General, Series, X-axis, Y-axes, Grid.
class TXYPlotSettingsDlg : public QDialog {
    Q_OBJECT
public:
    TXYPlotSettingsDlg(const TXYPlotModel& model, int page, QWidget* parent = nullptr);
    // OK: all values into the model.
    void StoreTo(TXYPlotModel& model) const;
    QTabWidget& Pages() const { return *pages_; }
    QLineEdit& XTicksEdit() const { return *ticks_[0]; }
    QLineEdit& YTicksEdit() const { return *ticks_[1]; }
    QLineEdit& Y2TicksEdit() const { return *ticks_[2]; }
    QCheckBox& ShowGridBox() const { return *showGrid_; }
    QComboBox& GridStyleBox() const { return *gridStyle_; }
    QCheckBox& GridLayerBox() const { return *gridLayer_; }
    TXYColorBox& GridColorBox() const { return *gridColor_; }
    QComboBox& XFormatBox() const { return *xFormat_; }
    QCheckBox& LegendBox() const { return *legend_; }
    QTableWidget& SeriesTable() const { return *seriesTable_; }
    // The per-series dialog of row n (0..7).
    void EditSeries(int n);
    std::function<bool(TXYPlotSeriesSettingsDlg&)> RunSeriesSettings;
    // The grid style list's order (GridStyle values).
    static constexpr std::array<std::int32_t, 7> GridStyles = {1, 4, 2, 3, 7, 6, 5};

private:
    void UpdateGridPage();
    void UpdateSeriesRow(int n);
    TPlotInfo info_;
    bool secondaryUsed_ = false;
    QTabWidget* pages_ = nullptr;
    TXYColorBox* background_ = nullptr;
    QCheckBox* legend_ = nullptr;
    QTableWidget* seriesTable_ = nullptr;
    QLineEdit* ticks_[3] = {};
    TXYColorBox* axisColor_[3] = {};
    QComboBox* xFormat_ = nullptr;
    QCheckBox* showGrid_ = nullptr;
    QComboBox* gridStyle_ = nullptr;
    TXYColorBox* gridColor_ = nullptr;
    QCheckBox* gridLayer_ = nullptr;
    QLabel* gridStyleLabel_ = nullptr;
    QLabel* gridColorLabel_ = nullptr;
};

// A sample of a series' line and marker (the settings dialog's Series page).
QPixmap XYSeriesSample(const TXYSeries& series, int width, int height);

}  // namespace mv
