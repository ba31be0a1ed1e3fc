#include "plots/ParamPlot.hpp"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLine>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "common/Errors.hpp"
#include "time/JulianDate.hpp"
#include "time/TextFormats.hpp"

namespace mv {

namespace {

// Pixel coordinates are kept within this many pixels of the origin, so that
// extreme values outside the axis ranges (a fixed scale) stay drawable.
constexpr double kPixelLimit = 1.0e6;

// At most this many grid lines or labels per axis (a guard: NiceStep gives
// six to sixty for any finite range).
constexpr double kMaxSteps = 1000.0;

QColor Color(std::uint32_t ref)
{
    return QColor::fromRgb(RgbFromColorRef(ref));
}

Qt::PenStyle PenStyle(std::int32_t gridStyle)
{
    switch (gridStyle) {
        case 1:
            return Qt::DashLine;
        case 2:
            return Qt::DotLine;
        default:
            return Qt::SolidLine;
    }
}

// The shortest general number form (up to 15 significant digits).
QString GeneralNumber(double v)
{
    return QString::number(v, 'g', 15);
}

bool Straddles360(double a, double b)
{
    return (a >= 348.0 && b <= 12.0) || (a <= 12.0 && b >= 348.0);
}

int ClampPixel(double v)
{
    if (!(v == v)) return 0;  // NaN
    return static_cast<int>(std::clamp(v, -kPixelLimit, kPixelLimit));
}

// An axis range that can be divided by: extremes that coincide (or are not
// finite) are widened around the value.
void GiveRange(double& lo, double& hi)
{
    if (!std::isfinite(lo) || !std::isfinite(hi)) {
        lo = -1.0;
        hi = 1.0;
        return;
    }
    if (hi > lo) return;
    const double v = lo;
    const double d = v != 0.0 ? std::fabs(v) * 0.01 : 1.0;
    lo = v - d;
    hi = v + d;
    if (!(hi > lo)) {  // beyond double resolution
        lo = std::nextafter(v, -std::numeric_limits<double>::infinity());
        hi = std::nextafter(v, std::numeric_limits<double>::infinity());
    }
}

}  // namespace

std::uint32_t RgbFromColorRef(std::uint32_t colorRef)
{
    const std::uint32_t r = colorRef & 0xFFu;
    const std::uint32_t g = (colorRef >> 8) & 0xFFu;
    const std::uint32_t b = (colorRef >> 16) & 0xFFu;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

TParamPlot::TParamPlot()
{
    XAxis.Title = "X";
    YAxis.Title = "Y";
}

void TParamPlot::SetAutoScale(bool value)
{
    autoScale_ = value;
    if (autoScale_) AutoScaleAxes();
}

void TParamPlot::SetMargins(int left, int top, int right, int bottom)
{
    leftMargin_ = std::max(0, left);
    topMargin_ = std::max(0, top);
    rightMargin_ = std::max(0, right);
    bottomMargin_ = std::max(0, bottom);
}

QFont TParamPlot::AxisFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(8);
    return f;
}

QFont TParamPlot::LabelFont()
{
    QFont f(QStringLiteral("Small Fonts"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(6);
    return f;
}

void TParamPlot::AutoScaleAxes()
{
    if (!autoScale_) return;
    bool any = false;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    for (const TDataPoint& p : Series.Points) {
        if (!std::isfinite(p.X) || !std::isfinite(p.Y)) continue;
        if (!any) {
            xMin = xMax = p.X;
            yMin = yMax = p.Y;
            any = true;
            continue;
        }
        xMin = std::min(xMin, p.X);
        xMax = std::max(xMax, p.X);
        yMin = std::min(yMin, p.Y);
        yMax = std::max(yMax, p.Y);
    }
    if (!any) {
        XAxis.Min = YAxis.Min = -1.0;
        XAxis.Max = YAxis.Max = 1.0;
        return;
    }
    if (preserveAspectRatio_) {
        xMin = yMin = std::min(xMin, yMin);
        xMax = yMax = std::max(xMax, yMax);
    }
    GiveRange(xMin, xMax);
    GiveRange(yMin, yMax);
    XAxis.Min = xMin;
    XAxis.Max = xMax;
    YAxis.Min = yMin;
    YAxis.Max = yMax;
}

double TParamPlot::NiceStep(int ticks, double range)
{
    static constexpr double factors[] = {6,    5,   3,    2.5, 2,    1.5,  1,    0.6,   0.5,   0.3,
                                         0.25, 0.2, 0.15, 0.1, 0.06, 0.05, 0.03, 0.025, 0.015, 0.01};
    double m = std::fabs(range);
    if (!(m > 0.0) || !std::isfinite(m)) return 1.0;
    int d = static_cast<int>(std::trunc(std::log10(m)));
    m /= std::pow(10.0, d);
    if (m < 1.0) {
        d -= 1;
        m *= 10.0;
    }
    // A relative 1e-9 keeps quotients such as 3 / 0.6 from falling short of
    // their whole number by a rounding error of the decade scaling.
    double f = factors[std::size(factors) - 1];
    for (double candidate : factors) {
        if (std::trunc(m / candidate * (1.0 + 1e-9)) >= ticks) {
            f = candidate;
            break;
        }
    }
    return std::pow(10.0, d) * f;
}

QPoint TParamPlot::ToPixel(double x, double y) const
{
    const TPlotRect& r = plotRect_;
    const double xr = XAxis.Max - XAxis.Min;
    const double yr = YAxis.Max - YAxis.Min;
    const double fx = xr > 0.0 ? std::round((x - XAxis.Min) * r.Width() / xr) : std::round(r.Width() / 2.0);
    const double fy = yr > 0.0 ? std::round((y - YAxis.Min) * r.Height() / yr) : std::round(r.Height() / 2.0);
    return {ClampPixel(fx + r.Left), ClampPixel(r.Bottom - fy)};
}

bool TParamPlot::FromPixel(int px, int py, double& x, double& y) const
{
    const TPlotRect& r = plotRect_;
    const double w = r.Width();
    const double h = r.Height();
    x = w > 0 ? XAxis.Min + (px - r.Left) * (XAxis.Max - XAxis.Min) / w : XAxis.Min;
    y = h > 0 ? YAxis.Min + (r.Bottom - py) * (YAxis.Max - YAxis.Min) / h : YAxis.Min;
    return InRange(x, y);
}

bool TParamPlot::InRange(double x, double y) const
{
    return XAxis.Min <= x && x <= XAxis.Max && YAxis.Min <= y && y <= YAxis.Max;
}

std::vector<double> TParamPlot::AxisLabelValues(const TAxisSettings& axis, double step, bool extendBelow) const
{
    std::vector<double> values;
    if (!(step > 0.0) || !std::isfinite(step)) return values;
    const double k0 = std::trunc(axis.Min / step) - (extendBelow ? 1.0 : 0.0);
    const double k1 = std::trunc(axis.Max / step) + 1.0;
    if (!std::isfinite(k0) || !std::isfinite(k1) || k1 - k0 > kMaxSteps) return values;
    for (double k = k0; k <= k1; k += 1.0) {
        double v = k * step;
        if (std::fabs(v) < step * 1e-9) v = 0.0;  // no "-1e-17" for zero
        if (axis.Min <= v && v <= axis.Max) values.push_back(v);
    }
    return values;
}

std::string TParamPlot::LabelText(std::size_t i) const
{
    if (i >= Series.Points.size()) return {};
    const TDataPoint& p = Series.Points[i];
    int format = Series.LabelFormat;
    if (format == 1) {
        const Extended span = Series.Points.back().JD - Series.Points.front().JD;
        format = span <= 1.0L ? 5 : span <= 5.0L ? 3 : span <= 365.0L ? 4 : 6;
    }
    try {
        char buf[64];
        switch (format) {
            case 2:
                std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(p.JD));
                return buf;
            case 3:
                return JDToStr(p.JD, p.TimeShift);
            case 4:
                return JDToDateStr(p.JD, p.TimeShift);
            case 5:
                return JDToTimeStr(p.JD, p.TimeShift, true);
            case 6:
                std::snprintf(buf, sizeof buf, "%.3f",
                              static_cast<double>(DecimalYearFromJD(p.JD + p.TimeShift / 86400.0L)));
                return buf;
            default:
                return {};
        }
    } catch (const EMiravelError&) {
        return {};  // an instant outside the calendar's range has no label
    }
}

std::vector<std::size_t> TParamPlot::LabelledPoints() const
{
    std::vector<std::size_t> result;
    const std::size_t n = Series.Points.size();
    if (n == 0 || Series.Frequency <= 0 || Series.LabelFormat == 0) return result;
    const std::size_t freq = static_cast<std::size_t>(Series.Frequency);
    const std::size_t last = std::min(n / freq, n - 1);
    for (std::size_t q = 0; q <= last; ++q) {
        const std::size_t i = q * freq;
        if (i >= n) break;  // count a multiple of Frequency: no point there
        result.push_back(i);
    }
    return result;
}

void TParamPlot::DrawFrame(QPainter& p, int width, int height)
{
    const QFont axisFont = AxisFont();
    const QFontMetrics fm(axisFont, p.device());
    const int th = fm.height();

    // Margins grown to the labels' room.
    const int bottomMargin = std::max(bottomMargin_, 2 * th + 7);
    const double sx = NiceStep(XAxis.Ticks, XAxis.Max - XAxis.Min);
    const double sy = NiceStep(YAxis.Ticks, YAxis.Max - YAxis.Min);
    const std::vector<double> yLabels = AxisLabelValues(YAxis, sy, false);
    int widest = 0;
    for (double v : yLabels) widest = std::max(widest, fm.horizontalAdvance(GeneralNumber(v)));
    const int leftMargin = std::max(leftMargin_, th + widest + 12);

    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(QRect(0, 0, width, height), Color(bgColor_));

    TPlotRect r{leftMargin, topMargin_, width - rightMargin_, height - bottomMargin};
    r.Right = std::max(r.Right, r.Left + 1);
    r.Bottom = std::max(r.Bottom, r.Top + 1);
    if (preserveAspectRatio_) {
        if (r.Width() > r.Height())
            r.Right = r.Left + r.Height();
        else
            r.Bottom = r.Top + r.Width();
    }
    plotRect_ = r;

    // The plot area with its black outline (right and bottom edges inclusive
    // of the last pixel before Right and Bottom).
    p.fillRect(QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)), Color(plotColor_));
    p.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));

    p.setFont(axisFont);
    p.setBackgroundMode(Qt::TransparentMode);
    const std::vector<double> xLabels = AxisLabelValues(XAxis, sx, true);

    // Grid lines.
    if (XAxis.ShowGrid) {
        p.setPen(QPen(Color(XAxis.GridColor), 1, PenStyle(XAxis.GridStyle)));
        for (double x : xLabels) p.drawLine(ToPixel(x, YAxis.Min), ToPixel(x, YAxis.Max));
    }
    if (YAxis.ShowGrid) {
        p.setPen(QPen(Color(YAxis.GridColor), 1, PenStyle(YAxis.GridStyle)));
        for (double y : yLabels) p.drawLine(ToPixel(XAxis.Min, y), ToPixel(XAxis.Max, y));
    }

    // Ticks and labels.
    const QColor font = Color(fontColor_);
    for (double x : xLabels) {
        const int px = ToPixel(x, YAxis.Min).x();
        p.setPen(QPen(Color(XAxis.GridColor), 1, Qt::SolidLine));
        p.drawLine(px, r.Bottom, px, r.Bottom + 3);
        const QString text = GeneralNumber(x);
        p.setPen(font);
        p.drawText(QRect(px - fm.horizontalAdvance(text) / 2, r.Bottom + 4, fm.horizontalAdvance(text) + 1, th),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    }
    for (double y : yLabels) {
        const int py = ToPixel(XAxis.Min, y).y();
        p.setPen(QPen(Color(YAxis.GridColor), 1, Qt::SolidLine));
        p.drawLine(r.Left, py, r.Left - 4, py);
        const QString text = GeneralNumber(y);
        const int w = fm.horizontalAdvance(text);
        p.setPen(font);
        p.drawText(QRect(r.Left - w - 4, py - th / 2, w + 1, th), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                   text);
    }

    // Titles: x centred under the labels, y rotated to read upward.
    p.setPen(font);
    if (!XAxis.Title.empty()) {
        const QString t = QString::fromStdString(XAxis.Title);
        const int w = fm.horizontalAdvance(t);
        p.drawText(QRect(r.Left + r.Width() / 2 - w / 2, r.Bottom + 3 + th, w + 1, th),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, t);
    }
    if (!YAxis.Title.empty()) {
        const QString t = QString::fromStdString(YAxis.Title);
        const int w = fm.horizontalAdvance(t);
        p.save();
        p.translate(3, r.Top + r.Height() / 2 + w / 2);
        p.rotate(-90.0);
        p.drawText(QRect(0, 0, w + 1, th), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, t);
        p.restore();
    }
}

void TParamPlot::DrawSeries(QPainter& p)
{
    const TSeries& s = Series;
    if (!s.Visible || s.Points.empty()) return;
    const std::size_t n = s.Points.size();
    std::vector<QPoint> px(n);
    for (std::size_t i = 0; i < n; ++i) px[i] = ToPixel(s.Points[i].X, s.Points[i].Y);

    if (s.Style == 1 || s.Style == 2) {
        std::vector<QLine> lines;
        lines.reserve(n);
        for (std::size_t i = 1; i < n; ++i) {
            const TDataPoint& a = s.Points[i - 1];
            const TDataPoint& b = s.Points[i];
            if (Detect360 && (Straddles360(a.X, b.X) || Straddles360(a.Y, b.Y))) continue;
            lines.emplace_back(px[i - 1], px[i]);
        }
        p.setPen(QPen(Color(s.LineColor), std::max(1, s.LineWidth), Qt::SolidLine));
        p.drawLines(lines.data(), static_cast<int>(lines.size()));
    }

    if (s.Style == 0 || s.Style == 2) {
        const QColor c = Color(s.PointColor);
        const int size = s.PointSize;
        const int h = size / 2;
        p.setPen(QPen(c, 1, Qt::SolidLine));
        p.setBrush(c);
        std::vector<QLine> strokes;
        std::vector<QPoint> pixels;
        for (const QPoint& q : px) {
            const int x = q.x();
            const int y = q.y();
            switch (s.PointStyle) {
                case 0:  // dots
                    if (size > 1) {
                        p.setPen(Qt::NoPen);
                        p.drawEllipse(QRect(x - size, y - size, 2 * size + 1, 2 * size + 1));
                        continue;
                    }
                    break;
                case 1:  // crosses
                    if (size > 1) {
                        strokes.emplace_back(x, y - size, x, y + size);
                        strokes.emplace_back(x - size, y, x + size, y);
                        continue;
                    }
                    break;
                case 2:  // diagonal crosses
                    if (size > 1) {
                        strokes.emplace_back(x - h, y - h, x + h, y + h);
                        strokes.emplace_back(x - h, y + h, x + h, y - h);
                        continue;
                    }
                    break;
                case 3:  // squares
                    if (size > 2) {
                        p.fillRect(QRect(x - h, y - h, size + 1, size + 1), c);
                        continue;
                    }
                    break;
                default:
                    break;
            }
            pixels.push_back(q);
        }
        p.setPen(QPen(c, 1, Qt::SolidLine));
        if (!strokes.empty()) p.drawLines(strokes.data(), static_cast<int>(strokes.size()));
        if (!pixels.empty()) p.drawPoints(pixels.data(), static_cast<int>(pixels.size()));
        p.setBrush(Qt::NoBrush);
    }

    const std::vector<std::size_t> labelled = LabelledPoints();
    if (!labelled.empty()) {
        const QFont labelFont = LabelFont();
        const QFontMetrics fm(labelFont, p.device());
        const int half = fm.height() / 2;
        p.setFont(labelFont);
        p.setPen(Color(s.LabelColor));
        // A label stays inside the plot area: left of its point where it
        // would cross the right edge, moved down or up from the top or bottom.
        const QPoint topLeft = ToPixel(XAxis.Min, YAxis.Max), bottomRight = ToPixel(XAxis.Max, YAxis.Min);
        for (std::size_t i : labelled) {
            const QString text = QString::fromStdString(LabelText(i));
            if (text.isEmpty()) continue;
            const int w = fm.horizontalAdvance(text) + 1;
            int x = px[i].x() + 3;
            if (x + w > bottomRight.x() && px[i].x() - 3 - w >= topLeft.x()) x = px[i].x() - 3 - w;
            const int y =
                std::clamp(px[i].y() - half, topLeft.y() + 1, std::max(topLeft.y() + 1, bottomRight.y() - fm.height()));
            p.drawText(QRect(x, y, w, fm.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
        }
    }
}

void TParamPlot::Draw(QPainter& canvas, int width, int height)
{
    AutoScaleAxes();
    canvas.save();
    DrawFrame(canvas, width, height);
    DrawSeries(canvas);
    if (cursorShown_ && Series.Visible && !Series.Points.empty() && InRange(cursorX_, cursorY_)) {
        const QPoint c = ToPixel(cursorX_, cursorY_);
        canvas.setPen(QPen(Color(CursorColor), 1, Qt::SolidLine));
        canvas.drawLine(c.x() - 8, c.y(), c.x() + 8, c.y());
        canvas.drawLine(c.x(), c.y() - 8, c.x(), c.y() + 8);
    }
    canvas.restore();
}

void TParamPlot::Draw(QImage& image)
{
    const bool shown = cursorShown_;
    cursorShown_ = false;  // the pixels under the old cross are painted over
    {
        QPainter p(&image);
        AutoScaleAxes();
        DrawFrame(p, image.width(), image.height());
        DrawSeries(p);
    }
    if (shown && Series.Visible && !Series.Points.empty()) ShowCursor(image, cursorX_, cursorY_);
}

void TParamPlot::ShowCursor(QImage& image, double x, double y)
{
    HideCursor(image);
    cursorX_ = x;
    cursorY_ = y;
    if (!InRange(x, y)) return;
    const QPoint c = ToPixel(x, y);
    for (int o = -8; o <= 8; ++o) {
        saved_[static_cast<std::size_t>(o + 8)] = {c.x() + o, c.y(), 0, false};
        saved_[static_cast<std::size_t>(o + 25)] = {c.x(), c.y() + o, 0, false};
    }
    for (TSavedPixel& s : saved_) {
        s.Valid = image.valid(s.X, s.Y);
        if (s.Valid) s.Rgb = image.pixel(s.X, s.Y);
    }
    const QRgb cursor = RgbFromColorRef(CursorColor);
    for (const TSavedPixel& s : saved_)
        if (s.Valid) image.setPixel(s.X, s.Y, cursor);
    cursorShown_ = true;
}

void TParamPlot::HideCursor(QImage& image)
{
    if (!cursorShown_) return;
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
        if (it->Valid && image.valid(it->X, it->Y)) image.setPixel(it->X, it->Y, it->Rgb);
    cursorShown_ = false;
}

}  // namespace mv
