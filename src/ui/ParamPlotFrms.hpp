// TParamPlotFrm: the "Parametric plot" pane. A paint box with a cross cursor
// shows the TParamPlot of the current results (double-buffered: the plot is
// drawn into an image, the cursor cross set into it pixel by pixel), a
// 17-pixel status line below it shows the values under the mouse, a click
// on a point or the wheel moves the current row, and the context menu holds
// the main window's parametric-plot commands.
//
// The pane keeps its document section "ParamPlot" (ParamPlotDefinition.hpp);
// the main window calls BuildPoints after every successful calculation and
// UpdateCursor whenever the current row moves.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>
#include <climits>
#include <cstdint>
#include <functional>

#include "plots/ParamPlot.hpp"
#include "plots/ParamPlotDefinition.hpp"
#include "store/Document.hpp"

class QLabel;
class QMenu;

namespace mv {

class TEphemeris;

class TParamPlotFrm : public QWidget, public TDocumentSection {
    Q_OBJECT
public:
    explicit TParamPlotFrm(QWidget* parent = nullptr);

    // The engine whose results are plotted (not owned; before any other call).
    void Attach(const TEphemeris& eph) { eph_ = &eph; }

    // Reset values (ParamPlotDefinition.hpp), no data, repaint.
    void Reset() override;
    // The series dialog; on OK the definition is taken at the current type
    // and the points are built. True when a definition was assigned.
    bool AssignDialog();
    // The settings dialog; on OK the settings apply and the points are rebuilt.
    bool SettingsDialog();
    // Points from the current results (or a reset when the definition no
    // longer holds), then a repaint.
    void BuildPoints();
    // The cross on the point of the engine's current row (hidden when that
    // row has no point).
    void UpdateCursor();
    // Background (around the plot, the pane and the status line) and text.
    void SetColors(const QColor& background, const QColor& text);
    void SaveToDocument(TFreeBase& store, const std::string& base) override;
    void LoadFromDocument(TFreeBase& store, const std::string& base) override;

    // ---- pictures ----
    // The plot drawn on a w x h picture with a black 1-pixel frame.
    QImage Picture(int width, int height);
    // Writes the picture: JPEG (quality 100) for ".jpg"/".jpeg", PNG for
    // ".png", else a Windows bitmap. False when the file cannot be written.
    bool RenderToFile(const QString& file, int width, int height);
    // The report's picture: 1200 x 1200 with a preserved aspect ratio, else
    // 1200 wide with the pane's proportions.
    QImage ReportImage();
    QSize ReportImageSize() const;
    // "Save as graphics file...": a file dialog, then RenderToFile at the
    // pane's size.
    void SaveAsGraphicsFile();
    // "Copy": the picture at the pane's size to the clipboard.
    void CopyToClipboard();

    bool HasData() const { return info_.HasData; }
    const TParamPlotInfo& Info() const { return info_; }
    TParamPlot& Plot() { return plot_; }
    // The image the pane shows (the plot with its cursor).
    const QImage& Canvas() const { return canvas_; }
    QWidget& PaintBox() const { return *paintBox_; }
    QLabel& PlotPanel() const { return *plotPanel_; }
    QMenu& PopupMenu() const { return *popup_; }
    // The status line for the mouse at a pixel of the paint box.
    QString StatusTextAt(const QPoint& pixel) const;

    // The list index of the point nearest to a pixel of the paint box, within
    // 10 pixels; kNoRow when there is none.
    static constexpr std::int32_t kNoRow = INT32_MIN;
    std::int32_t RowAt(const QPoint& pixel) const;

    // The wheel and a click on a point move the current row: called with
    // the new list index.
    std::function<void(std::int32_t)> GoToRow;
    std::function<void(const QString&)> ShowMessage;

private:
    class TPaintBox;
    friend class TPaintBox;
    void Redraw();
    void Wheel(int delta);
    void Click(const QPoint& pixel);
    void Message(const QString& text);

    const TEphemeris* eph_ = nullptr;
    TParamPlot plot_;
    TParamPlotInfo info_;
    QImage canvas_;
    QWidget* paintBox_;
    QLabel* plotPanel_;
    QMenu* popup_;
};

}  // namespace mv
