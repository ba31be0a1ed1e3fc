/*
 * Hosts the parametric plot pane: a paint box showing an off-screen canvas, a one-line status
 * label and a context menu. The form owns the TParamPlot and its TParamPlotInfo. The dialogs
 * change them, BuildPoints refills the points from the ephemeris, and Redraw repaints the canvas
 * at the paint box's size. UpdateCursor draws the ephemeris' current row onto the canvas, and
 * clicks and wheel turns go back to the grid through the GoToRow callback. Picture renders a copy
 * of the plot at any size for files, the clipboard and reports.
 */
#include "ui/ParamPlotFrms.hpp"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>
#include <cstdio>

#include "engine/Ephemeris.hpp"
#include "time/DateTimeList.hpp"
#include "ui/PanePictures.hpp"
#include "ui/ParamPlotDlgs.hpp"

namespace mv {

namespace {

// Uses the same 0x00BBGGRR packing as the colour buttons.
std::uint32_t RefOf(const QColor& c)
{
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

constexpr int kReportWidth = 1200;

}  // namespace

// The paint box: shows the canvas, follows the mouse, turns the wheel into
// row moves and opens the context menu.
class TParamPlotFrm::TPaintBox : public QWidget {
public:
    // Mouse tracking delivers move events without a pressed button, so the status line follows the
    // mouse. Opaque painting skips the background erase because the canvas covers the whole box.
    explicit TPaintBox(TParamPlotFrm& frm) : QWidget(&frm), frm_(frm)
    {
        setObjectName(QStringLiteral("PaintBox"));
        setMouseTracking(true);
        setCursor(Qt::CrossCursor);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMinimumSize(60, 40);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // A canvas of another size is rebuilt before it is drawn, so the blit always fills the
        // box.
        if (frm_.canvas_.size() != size()) frm_.Redraw();
        QPainter p(this);
        p.drawImage(0, 0, frm_.canvas_);
    }
    void resizeEvent(QResizeEvent*) override { frm_.Redraw(); }
    void mouseMoveEvent(QMouseEvent* e) override { frm_.plotPanel_->setText(frm_.StatusTextAt(e->pos())); }
    void leaveEvent(QEvent*) override { frm_.plotPanel_->clear(); }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton) frm_.Click(e->pos());
    }
    // Only the vertical delta is used, and the event is accepted so it goes no further.
    void wheelEvent(QWheelEvent* e) override
    {
        frm_.Wheel(e->angleDelta().y());
        e->accept();
    }
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        // An empty menu is not opened.
        if (!frm_.popup_->actions().isEmpty()) frm_.popup_->exec(e->globalPos());
    }

private:
    TParamPlotFrm& frm_;
};

TParamPlotFrm::TParamPlotFrm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TParamPlotFrm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    paintBox_ = new TPaintBox(*this);
    layout->addWidget(paintBox_, 1);
    plotPanel_ = new QLabel(this);
    plotPanel_->setObjectName(QStringLiteral("PlotPanel"));
    plotPanel_->setFixedHeight(17);
    plotPanel_->setAutoFillBackground(true);
    plotPanel_->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(plotPanel_);
    popup_ = new QMenu(this);
    // Starts from the plot's own colours. SetColors touches plotPanel_, so it must run after the
    // label exists.
    SetColors(QColor::fromRgb(RgbFromColorRef(plot_.BgColor())), QColor::fromRgb(RgbFromColorRef(plot_.FontColor())));
    ResetParamPlot(plot_, info_);
}

void TParamPlotFrm::Message(const QString& text)
{
    if (ShowMessage) ShowMessage(text);
}

void TParamPlotFrm::Redraw()
{
    // The canvas is kept at least 1x1 so a collapsed box still gets a valid image. A new canvas
    // also drops the plot's cursor.
    const QSize size = paintBox_->size().expandedTo(QSize(1, 1));
    if (canvas_.size() != size) {
        canvas_ = QImage(size, QImage::Format_RGB32);
        plot_.DropCursor();
    }
    plot_.Draw(canvas_);
    paintBox_->update();
}

void TParamPlotFrm::Reset()
{
    ResetParamPlot(plot_, info_);
    plot_.DropCursor();
    plotPanel_->clear();
    Redraw();
}

// Returns false with no ephemeris, on Cancel, or when a chosen pair is no longer calculated.
// Otherwise it stores both pairs, builds captions as "generic name: column caption" and rebuilds
// the points.
bool TParamPlotFrm::AssignDialog()
{
    if (eph_ == nullptr) return false;
    TParamPlotSeriesDlg dlg(*eph_, this);
    const TGridColumnInfo grid = eph_->GridColumnInfo(eph_->GridColumn());
    dlg.Propose(info_, grid.Body, grid.Column);
    if (dlg.exec() != QDialog::Accepted || !dlg.CanAccept()) return false;
    info_.EphMode = eph_->EphMode();
    info_.XBody = dlg.XBody();
    info_.XColumn = dlg.XColumn();
    info_.YBody = dlg.YBody();
    info_.YColumn = dlg.YColumn();
    info_.XCaption = std::string(GenericBodyName(info_.XBody)) + ": " + eph_->ColumnCaption(info_.XColumn);
    info_.YCaption = std::string(GenericBodyName(info_.YBody)) + ": " + eph_->ColumnCaption(info_.YColumn);
    info_.HasData = true;
    BuildPoints();
    UpdateCursor();
    return true;
}

bool TParamPlotFrm::SettingsDialog()
{
    TParamPlotSettingsDlg dlg(this);
    dlg.LoadFrom(plot_);
    if (dlg.exec() != QDialog::Accepted) return false;
    dlg.StoreTo(plot_);
    BuildPoints();
    UpdateCursor();
    return true;
}

void TParamPlotFrm::BuildPoints()
{
    if (eph_ == nullptr) return;
    plot_.DropCursor();
    BuildParamPlotPoints(*eph_, plot_, info_);
    Redraw();
}

void TParamPlotFrm::UpdateCursor()
{
    double x = 0, y = 0;
    // The cursor is hidden when there is no data or the current row yields no point.
    if (eph_ == nullptr || !info_.HasData || !ParamPlotPointAt(*eph_, info_, eph_->GridRowIndex(), x, y)) {
        plot_.HideCursor(canvas_);
    } else {
        // The canvas is brought to the box size first, so the cursor lands on the image that paint
        // will show.
        if (canvas_.size() != paintBox_->size().expandedTo(QSize(1, 1))) Redraw();
        plot_.ShowCursor(canvas_, x, y);
    }
    paintBox_->update();
}

void TParamPlotFrm::SetColors(const QColor& background, const QColor& text)
{
    plot_.SetBgColor(RefOf(background));
    plot_.SetFontColor(RefOf(text));
    QPalette p = palette();
    p.setColor(QPalette::Window, background);
    setPalette(p);
    setAutoFillBackground(true);
    // The status line keeps its navy text on the pane's background.
    QPalette sp = plotPanel_->palette();
    sp.setColor(QPalette::Window, background);
    sp.setColor(QPalette::WindowText, QColor(0, 0, 0x80));
    plotPanel_->setPalette(sp);
    Redraw();
}

void TParamPlotFrm::SaveToDocument(TFreeBase& store, const std::string& base)
{
    SaveParamPlotToDocument(store, base, plot_, info_);
}

void TParamPlotFrm::LoadFromDocument(TFreeBase& store, const std::string& base)
{
    // A damaged section leaves the reset plot; the document opens anyway.
    LoadParamPlotFromDocument(store, base, plot_, info_);
    plot_.DropCursor();
    Redraw();
}

// %3.3g prints three significant digits: 1234.5 becomes "1.23e+03".
QString TParamPlotFrm::StatusTextAt(const QPoint& pixel) const
{
    double x = 0, y = 0;
    if (!info_.HasData || !plot_.FromPixel(pixel.x(), pixel.y(), x, y)) return {};
    char buf[96];
    std::snprintf(buf, sizeof buf, "X: %3.3g   Y: %3.3g", x, y);
    return QString::fromLatin1(buf);
}

// Picks the data point nearest to the pixel; on a tie, the earlier point wins. A point more than
// 10 pixels away (squared distance above 100) gives kNoRow. Otherwise the point's JD is mapped to
// the nearest date row.
std::int32_t TParamPlotFrm::RowAt(const QPoint& pixel) const
{
    if (eph_ == nullptr || !info_.HasData) return kNoRow;
    const auto& points = plot_.Series.Points;
    std::size_t best = points.size();
    long long bestDist = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const QPoint q = plot_.ToPixel(points[i].X, points[i].Y);
        const long long dx = q.x() - pixel.x(), dy = q.y() - pixel.y();
        const long long d = dx * dx + dy * dy;
        if (best == points.size() || d < bestDist) {
            best = i;
            bestDist = d;
        }
    }
    constexpr long long kReach = 10;  // pixels
    if (best == points.size() || bestDist > kReach * kReach) return kNoRow;
    return eph_->DateTimeList().IndexOfNearest(points[best].JD);
}

void TParamPlotFrm::Click(const QPoint& pixel)
{
    const std::int32_t row = RowAt(pixel);
    if (row != kNoRow && GoToRow) GoToRow(row);
}

// Wheel down (negative delta) goes one row later and wheel up one row earlier, never past the
// list's first or last index.
void TParamPlotFrm::Wheel(int delta)
{
    if (eph_ == nullptr || delta == 0 || !GoToRow) return;
    const TDateTimeList& list = eph_->DateTimeList();
    const std::int32_t row = eph_->GridRowIndex();
    if (delta < 0 && row < list.LastIndex()) GoToRow(row + 1);
    if (delta > 0 && row > list.FirstIndex()) GoToRow(row - 1);
}

QImage TParamPlotFrm::Picture(int width, int height)
{
    // Sizes below 1 are raised to 1.
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    // A plot of its own: the pane's scaling and cursor stay untouched.
    TParamPlot copy = plot_;
    copy.DropCursor();
    copy.Draw(image);
    double x = 0, y = 0;
    if (eph_ != nullptr && info_.HasData && ParamPlotPointAt(*eph_, info_, eph_->GridRowIndex(), x, y))
        copy.ShowCursor(image, x, y);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    // The frame lies on the outermost pixels, inside the image.
    p.drawRect(0, 0, image.width() - 1, image.height() - 1);
    return image;
}

bool TParamPlotFrm::RenderToFile(const QString& file, int width, int height)
{
    return SavePanePicture(Picture(width, height), file);
}

QSize TParamPlotFrm::ReportImageSize() const
{
    // With aspect preserved, the report picture is a 1200x1200 square.
    if (plot_.PreserveAspectRatio()) return {kReportWidth, kReportWidth};
    return ReportPictureSize(*paintBox_, kReportWidth);
}

QImage TParamPlotFrm::ReportImage()
{
    const QSize s = ReportImageSize();
    return Picture(s.width(), s.height());
}

void TParamPlotFrm::SaveAsGraphicsFile()
{
    const QString file = AskGraphicsFileName(this);
    if (file.isEmpty()) return;
    const QSize s = paintBox_->size();
    // The file gets the pane's on-screen size, and a failed write is reported through Message.
    if (!RenderToFile(file, s.width(), s.height())) Message(QStringLiteral("Could not write %1.").arg(file));
}

void TParamPlotFrm::CopyToClipboard()
{
    const QSize s = paintBox_->size();
    QApplication::clipboard()->setImage(Picture(s.width(), s.height()));
}

}  // namespace mv
