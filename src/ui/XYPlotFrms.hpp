// TXYPlotFrm: the "XY-Plot" pane. Up to eight result columns against time on
// a primary (left) and a secondary (right) y-axis, drawn with QCustomPlot: the
// series of the plot definition (TXYPlotModel) as lines and markers, x labels
// by the list's span or the chosen format, the legend boxes of both axes, a
// red dotted line at the grid's current row (on a layer of its own, so that
// moving it repaints only that layer), clicks and the mouse wheel moving the
// grid's current row, zoom and pan, and the pictures of the pane.
#pragma once

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QSize>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <string>

#include "plots/XYPlotModel.hpp"
#include "store/Document.hpp"

class QAction;
class QCustomPlot;
class QCPGraph;
class QCPItemStraightLine;
class QLabel;
class QMenu;
class QMouseEvent;
class QWheelEvent;

namespace mv {

class TEphemeris;
class TXYLegendLayer;

// 0x00BBGGRR colour values and Qt colours.
QColor XYColor(std::uint32_t bgr);
std::uint32_t XYColorValue(const QColor& color);

class TXYPlotFrm : public QWidget, public TDocumentSection {
    Q_OBJECT
public:
    enum class TMouseAction { None, Zoom, Pan, PanX, PanY };

    explicit TXYPlotFrm(QWidget* parent = nullptr);
    ~TXYPlotFrm() override;

    void SetEngine(TEphemeris* eph) { eph_ = eph; }
    TXYPlotModel& Model() { return model_; }
    const TXYPlotModel& Model() const { return model_; }
    QCustomPlot& Plot() const { return *plot_; }

    // The grid's current data column as a series of the primary or secondary
    // axis; true when one was added (then the plot is rebuilt).
    bool AddSeries(bool secondary);
    // The series dialog; its OK takes the edited definition; a rebuild follows.
    void SeriesDialog();
    // The settings dialog at page (0 General, 1 Series, 2 X-axis, 3 Y-axes, 4 Grid).
    void SettingsDialog(int page);
    // Redraws all series from the engine's results (after every calculation).
    void Rebuild();
    // Moves the row line to the grid's current row (no full replot).
    void UpdateCursor();
    void ClearPlot();
    bool HasSeries() const { return model_.HasSeries(); }
    // Outer colour (WindColor) and the text colour of the pane.
    void SetColors(const QColor& background, const QColor& text);

    // Pictures: the chart with a black one-pixel frame, of the pane's size or
    // the given one. Writes PNG, JPEG (".jpg"/".jpeg", quality 100), PDF and
    // SVG (vector pictures) by the extension, otherwise BMP.
    QImage Picture(const QSize& size = QSize()) const;
    bool RenderToFile(const QString& file, const QSize& size = QSize());
    // The picture the report prints.
    QImage ReportImage() const { return Picture(QSize(900, 520)); }
    // "&Copy": the picture on the clipboard.
    void CopyToClipboard();
    // "Save as graphics file...": a file dialog, then RenderToFile.
    void SaveAsGraphicsFile();

    TMouseAction MouseAction() const { return mouseAction_; }
    void SetMouseAction(TMouseAction action);
    // "&Reset zoom/pan": all ranges fitted with 5 per cent margins.
    void ResetZoom();

    // TDocumentSection
    void Reset() override;
    void SaveToDocument(TFreeBase& store, const std::string& base) override;
    void LoadFromDocument(TFreeBase& store, const std::string& base) override;
    // The XY plot's part of an older stream document (the loader's hook).
    void ReadLegacy(TValueReader& stream);

    // The texts below the chart: left (primary y), middle (x), right (secondary y).
    QString LeftText() const;
    QString StatusText() const;
    QString RightText() const;
    // Pixel margins of the plot area (left, top, right, bottom).
    QMargins PlotMargins() const;
    // The x of a data point of a series in widget pixels (tests click there).
    QPoint PixelOf(double decimalYear, double y, bool secondary = false) const;
    // The chart graph of a series slot (nullptr when it draws nothing).
    QCPGraph* SeriesGraph(int slot) const;
    // The row line's x (decimal year), NaN while it is hidden.
    double CursorX() const;

    // Messages and the unit conflict dialog (replaceable by tests).
    std::function<void(const QString&)> ShowMessage;
    std::function<TUnitAnswer(const QString& message, const QString& otherButton, bool otherEnabled)> AskUnits;
    // After a click or the wheel moved the grid's current row (the main
    // window then moves every pane to it).
    std::function<void()> RowSelected;
    // Commands shown first in the pane's context menu.
    void SetPopupActions(const QList<QAction*>& actions) { popupActions_ = actions; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TXYLegendLayer;
    void ApplyReset();
    void DrawSeries(int slot);
    void FitRanges();
    bool FitSideMargins();
    void ApplyScales();
    void PlotMouseMove(QMouseEvent* event);
    void PlotMousePress(QMouseEvent* event);
    void PlotWheel(QWheelEvent* event);
    void ShowPopup(const QPoint& globalPos);
    void ClearTexts();
    TXYScaleRanges Ranges() const;

    TEphemeris* eph_ = nullptr;
    TXYPlotModel model_;
    QCustomPlot* plot_ = nullptr;
    QCPItemStraightLine* cursor_ = nullptr;
    TXYLegendLayer* legend_ = nullptr;
    std::array<QCPGraph*, kXYSeriesCount> graphs_{};
    QLabel* leftLabel_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QLabel* rightLabel_ = nullptr;
    TMouseAction mouseAction_ = TMouseAction::None;
    QList<QAction*> popupActions_;
    QColor textColor_ = Qt::black;
    bool drawn_ = false;  // series are on the chart
};

}  // namespace mv
