#include "ui/XYPlotFrms.hpp"

#include <qcustomplot.h>

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Ephemeris.hpp"
#include "plots/XYMarkers.hpp"
#include "store/FreeBase.hpp"
#include "time/DateTimeList.hpp"
#include "time/JulianDate.hpp"
#include "ui/XYPlotDlgs.hpp"

namespace mv {

namespace {

constexpr int kMarkerSide = 9;

// A tick label ticker whose texts come from the pane.
class TFnTicker : public QCPAxisTicker {
public:
    std::function<QString(double)> Label;

protected:
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override
    {
        if (Label) return Label(tick);
        return QCPAxisTicker::getTickLabel(tick, locale, formatChar, precision);
    }
};

QRectF ExpandRange(double lo, double hi)
{
    double span = hi - lo;
    if (!(span > 0)) {
        const double pad = std::max(std::fabs(lo) * 0.05, 1e-12);
        return QRectF(lo - pad, 0, 2 * pad, 0);
    }
    return QRectF(lo - 0.05 * span, 0, 1.1 * span, 0);
}

void SetAxisRange(QCPAxis* axis, double lo, double hi)
{
    const QRectF r = ExpandRange(lo, hi);
    QCPRange range(r.left(), r.right());
    if (!QCPRange::validRange(range)) range = QCPRange(lo - 1, lo + 1);
    axis->setRange(range);
}

Qt::PenStyle PenStyleOf(std::uint8_t style)
{
    switch (style) {
        case 1:
            return Qt::DashLine;
        case 2:
            return Qt::DotLine;
        case 3:
            return Qt::DashDotLine;
        case 4:
            return Qt::DashDotDotLine;
        case kLineClear:
            return Qt::NoPen;
        default:
            return Qt::SolidLine;
    }
}

}  // namespace

QColor XYColor(std::uint32_t bgr)
{
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

std::uint32_t XYColorValue(const QColor& c)
{
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

// The legend boxes of both axes, drawn over the series inside the plot area.
class TXYLegendLayer : public QCPLayerable {
public:
    TXYLegendLayer(QCustomPlot* plot, TXYPlotFrm& frm) : QCPLayerable(plot, QStringLiteral("legend")), frm_(frm) {}

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override { painter->setAntialiasing(true); }
    QRect clipRect() const override { return mParentPlot->axisRect()->rect(); }
    void draw(QCPPainter* painter) override
    {
        const TXYPlotModel& m = frm_.model_;
        if (!m.Settings.Legend || !frm_.drawn_) return;
        const QRect area = mParentPlot->axisRect()->rect();
        const QFontMetrics fm(mParentPlot->font());
        const int h = fm.height();
        std::vector<int> primary, secondary;
        for (int n = 0; n < kXYSeriesCount; ++n) {
            const TXYSeries& s = m.Info.Series[n];
            if (!s.HasData) continue;
            (s.SecYAxis ? secondary : primary).push_back(n);
        }
        painter->setFont(mParentPlot->font());
        auto box = [&](const std::vector<int>& ids, bool right, std::uint32_t frame) {
            int widest = 0;
            for (int n : ids)
                widest = std::max(widest, fm.horizontalAdvance(QString::fromStdString(m.Info.Series[n].Caption)));
            if (widest <= 0) return;
            const int height = h * static_cast<int>(ids.size());
            const int x0 = right ? area.width() - widest - 45 : 5;
            const int x1 = right ? area.width() - 5 : widest + 45;
            const QPoint o = area.topLeft();
            painter->setPen(QPen(XYColor(frame), 1));
            painter->setBrush(XYColor(m.Settings.ChartColor));
            painter->drawRect(QRect(o + QPoint(x0, 5), o + QPoint(x1, height + 11)));
            const int textX = right ? x0 + 35 : 40;
            const int lineX0 = right ? x0 + 5 : 10;
            const int lineX1 = right ? x0 + 30 : 35;
            const int markX = right ? x0 + 17 : 22;
            for (std::size_t k = 0; k < ids.size(); ++k) {
                const TXYSeries& s = m.Info.Series[ids[k]];
                const int top = h * static_cast<int>(k) + 8;
                const int c = h / 2 + top;
                painter->setPen(Qt::black);
                painter->drawText(QRect(o.x() + textX, o.y() + top, widest + 4, h), Qt::AlignLeft | Qt::AlignVCenter,
                                  QString::fromStdString(s.Caption));
                if (s.LineStyle != kLineClear) {
                    QPen pen(XYColor(s.Color), std::max(1, s.LineWidth));
                    pen.setStyle(PenStyleOf(s.LineStyle));
                    painter->setPen(pen);
                    painter->drawLine(o + QPoint(lineX0, c), o + QPoint(lineX1, c));
                }
                if (s.Marker > 0)
                    DrawXYMarker(*painter, s.Marker, QPointF(o.x() + markX, o.y() + c), kMarkerSide - 2,
                                 XYColor(s.Color));
            }
        };
        box(primary, false, m.Settings.YColor);
        box(secondary, true, m.Settings.Y2Color);
    }

private:
    TXYPlotFrm& frm_;
};

TXYPlotFrm::TXYPlotFrm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("XYPlotFrm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    plot_ = new QCustomPlot(this);
    plot_->setObjectName(QStringLiteral("XYPlot"));
    plot_->setMinimumSize(120, 80);
    layout->addWidget(plot_, 1);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("XYPlotStatus"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(2, 1, 2, 1);
    leftLabel_ = new QLabel(bar);
    statusLabel_ = new QLabel(bar);
    rightLabel_ = new QLabel(bar);
    statusLabel_->setAlignment(Qt::AlignCenter);
    rightLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    barLayout->addWidget(leftLabel_, 1);
    barLayout->addWidget(statusLabel_, 1);
    barLayout->addWidget(rightLabel_, 1);
    layout->addWidget(bar);

    plot_->axisRect()->setAutoMargins(QCP::msNone);
    plot_->setNoAntialiasingOnDrag(true);
    plot_->setPlottingHint(QCP::phCacheLabels, true);
    // The row line on a buffered layer of its own: moving it repaints that layer only.
    plot_->addLayer(QStringLiteral("cursor"), plot_->layer(QStringLiteral("legend")), QCustomPlot::limAbove);
    plot_->layer(QStringLiteral("cursor"))->setMode(QCPLayer::lmBuffered);
    cursor_ = new QCPItemStraightLine(plot_);
    cursor_->setLayer(QStringLiteral("cursor"));
    cursor_->setClipToAxisRect(true);
    cursor_->setPen(QPen(Qt::red, 1, Qt::DotLine));
    cursor_->setSelectable(false);
    cursor_->point1->setCoords(0, 0);
    cursor_->point2->setCoords(0, 1);
    legend_ = new TXYLegendLayer(plot_, *this);

    for (QCPAxis* axis : {plot_->xAxis, plot_->xAxis2, plot_->yAxis, plot_->yAxis2}) {
        auto ticker = QSharedPointer<TFnTicker>::create();
        ticker->setTickStepStrategy(QCPAxisTicker::tssMeetTickCount);
        axis->setTicker(ticker);
        axis->setSubTicks(false);
    }
    auto tickerOf = [](QCPAxis* axis) { return static_cast<TFnTicker*>(axis->ticker().data()); };
    tickerOf(plot_->xAxis)->Label = [this](double v) {
        if (eph_ == nullptr) return QString();
        const TXYPlotModel::TXLabel l = model_.BottomTickLabel(*eph_, v);
        QString text = QString::fromStdString(l.First);
        if (!l.Second.empty()) text += QLatin1Char('\n') + QString::fromStdString(l.Second);
        return text;
    };
    tickerOf(plot_->xAxis2)->Label = [](double) { return QString(); };
    tickerOf(plot_->yAxis)->Label = [this](double v) {
        if (eph_ == nullptr) return QString();
        return QString::fromStdString(TXYPlotModel::YTickLabel(*eph_, model_.YUnit, v, plot_->yAxis->range().size()));
    };
    tickerOf(plot_->yAxis2)->Label = [this](double v) {
        if (eph_ == nullptr) return QString();
        return QString::fromStdString(TXYPlotModel::YTickLabel(*eph_, model_.Y2Unit, v, plot_->yAxis2->range().size()));
    };
    plot_->xAxis2->setTickLabels(false);
    plot_->yAxis2->setTickLabels(true);
    connect(plot_->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), plot_->xAxis2,
            qOverload<const QCPRange&>(&QCPAxis::setRange));

    connect(plot_, &QCustomPlot::mouseMove, this, &TXYPlotFrm::PlotMouseMove);
    connect(plot_, &QCustomPlot::mousePress, this, &TXYPlotFrm::PlotMousePress);
    connect(plot_, &QCustomPlot::mouseWheel, this, &TXYPlotFrm::PlotWheel);
    plot_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(plot_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ShowPopup(plot_->mapToGlobal(pos)); });
    plot_->installEventFilter(this);
    plot_->setMouseTracking(true);

    Reset();
}

TXYPlotFrm::~TXYPlotFrm() = default;

void TXYPlotFrm::ClearTexts()
{
    leftLabel_->clear();
    statusLabel_->clear();
    rightLabel_->clear();
}

QString TXYPlotFrm::LeftText() const
{
    return leftLabel_->text();
}
QString TXYPlotFrm::StatusText() const
{
    return statusLabel_->text();
}
QString TXYPlotFrm::RightText() const
{
    return rightLabel_->text();
}

QMargins TXYPlotFrm::PlotMargins() const
{
    return plot_->axisRect()->margins();
}

QCPGraph* TXYPlotFrm::SeriesGraph(int slot) const
{
    return slot >= 0 && slot < kXYSeriesCount ? graphs_[static_cast<std::size_t>(slot)] : nullptr;
}

QPoint TXYPlotFrm::PixelOf(double decimalYear, double y, bool secondary) const
{
    const int px = static_cast<int>(std::lround(plot_->xAxis->coordToPixel(decimalYear)));
    const int py = static_cast<int>(std::lround((secondary ? plot_->yAxis2 : plot_->yAxis)->coordToPixel(y)));
    return QPoint(px, py);
}

void TXYPlotFrm::ApplyReset()
{
    plot_->clearGraphs();
    graphs_.fill(nullptr);
    drawn_ = false;
    plot_->axisRect()->setMargins(QMargins(20, 15, 20, 20));
    for (QCPAxis* axis : {plot_->xAxis, plot_->xAxis2, plot_->yAxis, plot_->yAxis2}) axis->setVisible(false);
    plot_->setBackground(XYColor(model_.Settings.WindColor));
    plot_->axisRect()->setBackground(XYColor(model_.Settings.ChartColor));
}

void TXYPlotFrm::Reset()
{
    SetMouseAction(TMouseAction::None);
    model_.Reset(eph_ != nullptr ? eph_->EphMode() : 0);
    cursor_->point1->setCoords(0, 0);
    cursor_->point2->setCoords(0, 1);
    plot_->xAxis->setRange(0, 1);
    plot_->yAxis->setRange(-9999, -9998);
    plot_->yAxis2->setRange(-9999, -9998);
    ClearTexts();
    ApplyReset();
    plot_->replot();
}

void TXYPlotFrm::ClearPlot()
{
    model_.ClearPlot(eph_ != nullptr ? eph_->EphMode() : model_.Info.EphMode);
    ApplyReset();
    plot_->replot();
}

void TXYPlotFrm::SetColors(const QColor& background, const QColor& text)
{
    model_.Settings.WindColor = XYColorValue(background);
    textColor_ = text;
    plot_->setBackground(background);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, text);
    setAutoFillBackground(true);
    setPalette(pal);
    statusLabel_->setStyleSheet(QStringLiteral("color: %1").arg(XYColor(model_.Settings.XColor).name()));
    plot_->replot();
}

void TXYPlotFrm::ApplyScales()
{
    const TXYPlotSettings& g = model_.Settings;
    const QColor xColor = XYColor(g.XColor);
    auto style = [&](QCPAxis* axis, const QColor& line, int ticks) {
        axis->setBasePen(QPen(line, 1));
        axis->setTickPen(QPen(line, 1));
        axis->setTickLabelColor(xColor);
        axis->setLabelColor(xColor);
        axis->setSubTicks(false);
        axis->ticker()->setTickCount(ticks);
        axis->grid()->setVisible(false);
    };
    style(plot_->xAxis, xColor, g.XTicks);
    style(plot_->xAxis2, xColor, g.XTicks);
    style(plot_->yAxis, XYColor(g.YColor), g.YTicks);
    style(plot_->yAxis2, XYColor(g.Y2Color), g.Y2Ticks);
    plot_->yAxis->setLabel(QString::fromStdString(std::string(XYUnitCaption(model_.YUnit))));
    plot_->yAxis2->setLabel(QString::fromStdString(std::string(XYUnitCaption(model_.Y2Unit))));
    statusLabel_->setStyleSheet(QStringLiteral("color: %1").arg(xColor.name()));
    leftLabel_->setStyleSheet(QStringLiteral("color: %1").arg(XYColor(g.YColor).name()));
    rightLabel_->setStyleSheet(QStringLiteral("color: %1").arg(XYColor(g.Y2Color).name()));
    plot_->setBackground(XYColor(g.WindColor));
    plot_->axisRect()->setBackground(XYColor(g.ChartColor));
    // The grid at the ticks of the x scale and of the y scale of the grid's layer.
    if (g.GridStyle != gsNone) {
        QPen pen(XYColor(g.GridColor), 1, GridDotted(g.GridStyle) ? Qt::DotLine : Qt::SolidLine);
        QCPAxis* y = g.GridLayer == 2 && model_.SecondaryUsed ? plot_->yAxis2 : plot_->yAxis;
        plot_->xAxis->grid()->setPen(pen);
        plot_->xAxis->grid()->setZeroLinePen(pen);
        plot_->xAxis->grid()->setVisible(GridHasVertical(g.GridStyle));
        y->grid()->setPen(pen);
        y->grid()->setZeroLinePen(pen);
        y->grid()->setVisible(GridHasHorizontal(g.GridStyle));
    }
}

void TXYPlotFrm::Rebuild()
{
    ClearTexts();
    if (eph_ == nullptr) return;
    plot_->clearGraphs();
    graphs_.fill(nullptr);
    drawn_ = false;
    if (!model_.PrepareRebuild(*eph_)) {
        ApplyReset();
        plot_->replot();
        return;
    }
    ApplyScales();
    const bool used = model_.PrimaryUsed || model_.SecondaryUsed;
    const bool vertical = used && (model_.XLabelKind == kXLabelDate || model_.XLabelKind == kXLabelDateTime);
    plot_->axisRect()->setMargins(
        QMargins(model_.PrimaryUsed ? 60 : 20, 15, model_.SecondaryUsed ? 60 : 20, vertical ? 70 : 25));
    plot_->yAxis->setVisible(model_.PrimaryUsed);
    plot_->yAxis2->setVisible(model_.SecondaryUsed);
    plot_->xAxis->setVisible(used);
    plot_->xAxis2->setVisible(used);
    plot_->xAxis->setTickLabelRotation(vertical ? -90 : 0);
    for (int n = 0; n < kXYSeriesCount; ++n)
        if (model_.Info.Series[n].HasData && !model_.Info.Series[n].SecYAxis) DrawSeries(n);
    for (int n = 0; n < kXYSeriesCount; ++n)
        if (model_.Info.Series[n].HasData && model_.Info.Series[n].SecYAxis) DrawSeries(n);
    drawn_ = used;
    FitRanges();
    plot_->replot();
    // The side margins grown to the widest tick label and the unit caption
    // (the ticks are known only after a replot).
    if (FitSideMargins()) plot_->replot();
}

bool TXYPlotFrm::FitSideMargins()
{
    auto room = [](const QCPAxis* axis) {
        if (!axis->visible()) return 20;
        const QFontMetrics tickFm(axis->tickLabelFont());
        int widest = 0;
        for (const QString& t : axis->tickVectorLabels()) widest = std::max(widest, tickFm.horizontalAdvance(t));
        const int caption =
            axis->label().isEmpty() ? 0 : QFontMetrics(axis->labelFont()).height() + axis->labelPadding();
        return std::max(60, widest + axis->tickLabelPadding() + axis->tickLengthOut() + caption + 8);
    };
    QMargins m = plot_->axisRect()->margins();
    const int left = room(plot_->yAxis), right = room(plot_->yAxis2);
    if (left == m.left() && right == m.right()) return false;
    m.setLeft(left);
    m.setRight(right);
    plot_->axisRect()->setMargins(m);
    return true;
}

void TXYPlotFrm::DrawSeries(int slot)
{
    const TXYSeries& s = model_.Info.Series[slot];
    if (s.LineStyle == kLineClear && s.Marker <= 0) return;
    QCPGraph* g = plot_->addGraph(plot_->xAxis, s.SecYAxis ? plot_->yAxis2 : plot_->yAxis);
    graphs_[static_cast<std::size_t>(slot)] = g;
    const QColor color = XYColor(s.Color);
    QPen pen(color, std::max(1, s.LineWidth));
    pen.setStyle(PenStyleOf(s.LineStyle));
    g->setPen(pen);
    g->setLineStyle(s.LineStyle == kLineClear ? QCPGraph::lsNone : QCPGraph::lsLine);
    g->setAdaptiveSampling(true);
    if (s.Marker > 0) {
        const qreal dpr = plot_->devicePixelRatioF();
        g->setScatterStyle(QCPScatterStyle(QPixmap::fromImage(XYMarkerImage(s.Marker, kMarkerSide, color, dpr))));
    }
    const TXYPlotModel::TPoints p = model_.SeriesPoints(*eph_, slot);
    g->setData(QVector<double>(p.X.begin(), p.X.end()), QVector<double>(p.Y.begin(), p.Y.end()), true);
}

void TXYPlotFrm::FitRanges()
{
    double xlo = std::numeric_limits<double>::infinity(), xhi = -xlo;
    double ylo[2] = {xlo, xlo}, yhi[2] = {-xlo, -xlo};
    for (int i = 0; i < plot_->graphCount(); ++i) {
        QCPGraph* g = plot_->graph(i);
        bool found = false;
        const QCPRange k = g->getKeyRange(found);
        if (!found) continue;
        xlo = std::min(xlo, k.lower);
        xhi = std::max(xhi, k.upper);
        const QCPRange v = g->getValueRange(found);
        if (!found) continue;
        const int a = g->valueAxis() == plot_->yAxis2 ? 1 : 0;
        ylo[a] = std::min(ylo[a], v.lower);
        yhi[a] = std::max(yhi[a], v.upper);
    }
    if (std::isfinite(xlo)) SetAxisRange(plot_->xAxis, xlo, xhi);
    if (std::isfinite(ylo[0])) SetAxisRange(plot_->yAxis, ylo[0], yhi[0]);
    if (std::isfinite(ylo[1])) SetAxisRange(plot_->yAxis2, ylo[1], yhi[1]);
    plot_->xAxis2->setRange(plot_->xAxis->range());
}

void TXYPlotFrm::ResetZoom()
{
    FitRanges();
    plot_->replot();
}

void TXYPlotFrm::UpdateCursor()
{
    statusLabel_->clear();
    double x = 0;
    bool shown = false;
    if (eph_ != nullptr) {
        const TDateTimeList& list = eph_->DateTimeList();
        const std::int32_t row = eph_->GridRowIndex();
        if (list.Count() > 0 && row >= list.FirstIndex() && row <= list.LastIndex()) {
            x = static_cast<double>(DecimalYearFromJD(list.Items(row)));
            shown = drawn_;
        }
    }
    cursor_->point1->setCoords(x, 0);
    cursor_->point2->setCoords(x, 1);
    cursor_->setVisible(shown);
    plot_->layer(QStringLiteral("cursor"))->replot();
}

double TXYPlotFrm::CursorX() const
{
    return cursor_->visible() ? cursor_->point1->coords().x() : std::numeric_limits<double>::quiet_NaN();
}

void TXYPlotFrm::SetMouseAction(TMouseAction action)
{
    mouseAction_ = action;
    QCPAxisRect* rect = plot_->axisRect();
    plot_->setSelectionRectMode(action == TMouseAction::Zoom ? QCP::srmZoom : QCP::srmNone);
    plot_->setInteraction(QCP::iRangeDrag,
                          action == TMouseAction::Pan || action == TMouseAction::PanX || action == TMouseAction::PanY);
    Qt::Orientations o;
    if (action == TMouseAction::Pan) o = Qt::Horizontal | Qt::Vertical;
    if (action == TMouseAction::PanX) o = Qt::Horizontal;
    if (action == TMouseAction::PanY) o = Qt::Vertical;
    rect->setRangeDrag(o);
    rect->setRangeDragAxes({plot_->xAxis}, {plot_->yAxis, plot_->yAxis2});
    rect->setRangeZoomAxes({plot_->xAxis}, {plot_->yAxis, plot_->yAxis2});
}

void TXYPlotFrm::PlotMouseMove(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const bool inside = plot_->axisRect()->rect().contains(pos);
    if (!inside || !drawn_ || eph_ == nullptr) {
        plot_->setCursor(Qt::ArrowCursor);
        ClearTexts();
        return;
    }
    plot_->setCursor(Qt::CrossCursor);
    const double x = plot_->xAxis->pixelToCoord(pos.x());
    statusLabel_->setText(QString::fromStdString(model_.XValueText(*eph_, JDFromDecimalYear(x))));
    if (model_.PrimaryUsed)
        leftLabel_->setText(QStringLiteral("   ") +
                            QString::fromStdString(TXYPlotModel::RoundedAxisValue(plot_->yAxis->pixelToCoord(pos.y()),
                                                                                  plot_->yAxis->range().size())));
    else
        leftLabel_->clear();
    if (model_.SecondaryUsed)
        rightLabel_->setText(QString::fromStdString(TXYPlotModel::RoundedAxisValue(plot_->yAxis2->pixelToCoord(pos.y()),
                                                                                   plot_->yAxis2->range().size())) +
                             QStringLiteral("   "));
    else
        rightLabel_->clear();
}

void TXYPlotFrm::PlotMousePress(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || mouseAction_ != TMouseAction::None || eph_ == nullptr) return;
    const TDateTimeList& list = eph_->DateTimeList();
    if (list.Count() == 0) return;
    const Extended t = JDFromDecimalYear(plot_->xAxis->pixelToCoord(event->position().toPoint().x()));
    if (t < list.JDMin() || t > list.JDMax()) return;
    eph_->SetGridRowIndex(list.IndexOfNearest(t));
    if (RowSelected) RowSelected();
}

void TXYPlotFrm::PlotWheel(QWheelEvent* event)
{
    if (eph_ == nullptr) return;
    const TDateTimeList& list = eph_->DateTimeList();
    const std::int32_t row = eph_->GridRowIndex();
    const int delta = event->angleDelta().y();
    if (delta < 0 && row < list.LastIndex())
        eph_->SetGridRowIndex(row + 1);
    else if (delta > 0 && row > list.FirstIndex())
        eph_->SetGridRowIndex(row - 1);
    else
        return;
    if (RowSelected) RowSelected();
}

bool TXYPlotFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == plot_ && event->type() == QEvent::Leave) {
        ClearTexts();
        plot_->setCursor(Qt::ArrowCursor);
    }
    return QWidget::eventFilter(watched, event);
}

void TXYPlotFrm::ShowPopup(const QPoint& globalPos)
{
    QMenu menu(this);
    for (QAction* a : popupActions_) menu.addAction(a);
    if (!popupActions_.isEmpty()) menu.addSeparator();
    QMenu* mouse = menu.addMenu(QStringLiteral("&Mouse action"));
    const std::pair<const char*, TMouseAction> items[] = {{"Set &marker", TMouseAction::None},
                                                          {"&Zoom", TMouseAction::Zoom},
                                                          {"&Pan", TMouseAction::Pan},
                                                          {"Pan &X", TMouseAction::PanX},
                                                          {"Pan &Y", TMouseAction::PanY}};
    for (const auto& [caption, action] : items) {
        QAction* a = mouse->addAction(QString::fromUtf8(caption));
        a->setCheckable(true);
        a->setChecked(mouseAction_ == action);
        connect(a, &QAction::triggered, this, [this, act = action] { SetMouseAction(act); });
    }
    menu.addAction(QStringLiteral("&Reset zoom/pan"), this, [this] { ResetZoom(); });
    menu.exec(globalPos);
}

bool TXYPlotFrm::AddSeries(bool secondary)
{
    if (eph_ == nullptr) return false;
    auto ask = [this](const std::string& message, const std::string& other, bool otherEnabled) {
        const QString m = QString::fromStdString(message), o = QString::fromStdString(other);
        if (AskUnits) return AskUnits(m, o, otherEnabled);
        TDifferentUnitsDlg dlg(m, o, otherEnabled, this);
        return dlg.Ask();
    };
    const bool added = model_.AddSeries(*eph_, secondary, ask, [this] { SeriesDialog(); });
    if (added) {
        Rebuild();
        UpdateCursor();
    }
    return added;
}

void TXYPlotFrm::SeriesDialog()
{
    if (eph_ == nullptr) return;
    TXYPlotSeriesDlg dlg(*eph_, model_.Info, this);
    if (ShowMessage) dlg.ShowMessage = ShowMessage;
    if (dlg.exec() == QDialog::Accepted) model_.Info = dlg.Info();
    model_.UpdateAxisUnits(*eph_);
    Rebuild();
    UpdateCursor();
}

void TXYPlotFrm::SettingsDialog(int page)
{
    TXYPlotSettingsDlg dlg(model_, page, this);
    if (dlg.exec() == QDialog::Accepted) dlg.StoreTo(model_);
    Rebuild();
    UpdateCursor();
}

TXYScaleRanges TXYPlotFrm::Ranges() const
{
    TXYScaleRanges r;
    r.XMin = plot_->xAxis->range().lower;
    r.XMax = plot_->xAxis->range().upper;
    r.X2Min = plot_->xAxis2->range().lower;
    r.X2Max = plot_->xAxis2->range().upper;
    r.YMin = plot_->yAxis->range().lower;
    r.YMax = plot_->yAxis->range().upper;
    r.Y2Min = plot_->yAxis2->range().lower;
    r.Y2Max = plot_->yAxis2->range().upper;
    return r;
}

void TXYPlotFrm::SaveToDocument(TFreeBase& store, const std::string& base)
{
    model_.SaveToDocument(store, base, Ranges());
}

void TXYPlotFrm::LoadFromDocument(TFreeBase& store, const std::string& base)
{
    SetMouseAction(TMouseAction::None);
    if (eph_ == nullptr) return;
    model_.LoadFromDocument(store, base, *eph_);
    ClearTexts();
    ApplyReset();
}

void TXYPlotFrm::ReadLegacy(TValueReader& stream)
{
    if (eph_ == nullptr) return;
    SetMouseAction(TMouseAction::None);
    ClearTexts();
    ApplyReset();
    model_.ReadLegacy(stream, *eph_);
}

QImage TXYPlotFrm::Picture(const QSize& size) const
{
    QSize s = size.isValid() && !size.isEmpty() ? size : plot_->size();
    if (s.width() < 50 || s.height() < 50) s = QSize(900, 520);
    QImage img = plot_->toPixmap(s.width(), s.height()).toImage().convertToFormat(QImage::Format_RGB32);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, img.width() - 1, img.height() - 1);
    p.end();
    return img;
}

bool TXYPlotFrm::RenderToFile(const QString& file, const QSize& size)
{
    const QString ext = QFileInfo(file).suffix().toLower();
    QSize s = size.isValid() && !size.isEmpty() ? size : plot_->size();
    if (s.width() < 50 || s.height() < 50) s = QSize(900, 520);
    if (ext == QLatin1String("pdf")) return plot_->savePdf(file, s.width(), s.height());
    if (ext == QLatin1String("svg")) {
        QSvgGenerator svg;
        svg.setFileName(file);
        svg.setSize(s);
        svg.setViewBox(QRect(QPoint(0, 0), s));
        svg.setTitle(QStringLiteral("XY plot"));
        QCPPainter painter;
        if (!painter.begin(&svg)) return false;
        plot_->toPainter(&painter, s.width(), s.height());
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(0, 0, s.width() - 1, s.height() - 1);
        return painter.end();
    }
    const QImage img = Picture(s);
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) return img.save(file, "JPG", 100);
    if (ext == QLatin1String("png")) return img.save(file, "PNG");
    return img.save(file, "BMP");
}

void TXYPlotFrm::CopyToClipboard()
{
    QGuiApplication::clipboard()->setImage(Picture());
}

void TXYPlotFrm::SaveAsGraphicsFile()
{
    QString selected;
    const QString file = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save as graphics file"), QString(),
        QStringLiteral("Windows Bitmap (*.bmp);;JPEG (*.jpg *.jpeg);;PNG (*.png);;PDF (*.pdf);;SVG (*.svg)"),
        &selected);
    if (file.isEmpty()) return;
    QString name = file;
    if (QFileInfo(name).suffix().isEmpty()) {
        const int open = selected.indexOf(QLatin1String("*."));
        const int close = selected.indexOf(QRegularExpression(QStringLiteral("[ )]")), open);
        if (open >= 0 && close > open) name += selected.mid(open + 1, close - open - 1);
    }
    if (!RenderToFile(name)) {
        const QString text = QStringLiteral("The picture could not be written to %1.").arg(name);
        if (ShowMessage)
            ShowMessage(text);
        else
            QMessageBox::warning(this, QStringLiteral("XY-Plot"), text);
    }
}

}  // namespace mv
