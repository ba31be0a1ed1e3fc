// TParamPlot: one quantity drawn against another on a plain QPainter canvas,
// with TSeries (the points and how they are drawn), TDataPoint and two
// TAxisSettings. Headless: it paints into any QPainter and keeps the cursor
// cross by saving and restoring the pixels of a QImage.
//
// Colours are 0x00BBGGRR values (red in the low byte), as in settings and
// documents.
//
// Scaling (ToPixel): px = round((x - XMin) * (right - left) / (XMax - XMin)) + left,
// py = bottom - round((y - YMin) * (bottom - top) / (YMax - YMin)); FromPixel
// is its inverse without rounding. Axis labels step by NiceStep, a 1-1.5-2-
// 2.5-3-5-6 series per decade chosen so that at least the wanted number of
// labels fits the range.
#pragma once

#include <QPoint>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/Extended.hpp"

class QFont;
class QImage;
class QPainter;

namespace mv {

struct TDataPoint {
    double X = 0.0;
    double Y = 0.0;
    Extended JD = 0.0L;          // the instant (UT or ET as the list holds it)
    std::int32_t TimeShift = 0;  // the date/time list's time shift, seconds
};

struct TAxisSettings {
    double Min = -1.0;
    double Max = 1.0;
    bool ShowGrid = true;
    std::int32_t GridStyle = 0;  // pen style: 0 solid, 1 dashed, 2 dotted
    std::string Title;
    std::uint32_t GridColor = 0xC0C0C0;
    std::int32_t Ticks = 5;  // wanted number of labels
};

// Style: 0 points, 1 lines, 2 lines and points. PointStyle: 0 dots,
// 1 crosses, 2 diagonal crosses, 3 squares. LabelFormat: 0 none,
// 1 automatic, 2 Julian day number, 3 date and time, 4 date, 5 time,
// 6 year number. Frequency: every n-th point is labelled (0: none).
// Copying copies the settings and the points.
struct TSeries {
    std::vector<TDataPoint> Points;
    bool Visible = true;
    std::int32_t PointSize = 2;
    std::int32_t Frequency = 10;
    std::uint32_t LineColor = 0x800000;
    std::uint32_t PointColor = 0x800000;
    std::int32_t Style = 1;
    std::int32_t LineWidth = 1;
    std::int32_t PointStyle = 0;
    std::uint32_t LabelColor = 0x000080;
    std::int32_t LabelFormat = 0;

    std::size_t Count() const { return Points.size(); }
    void Clear() { Points.clear(); }
    void Add(const TDataPoint& p) { Points.push_back(p); }
};

// The data rectangle in pixels (right and bottom are the outline's far edge,
// as ToPixel maps XMax and YMin onto them).
struct TPlotRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};

class TParamPlot {
public:
    TParamPlot();

    TSeries Series;
    TAxisSettings XAxis;
    TAxisSettings YAxis;
    bool Detect360 = true;
    std::uint32_t CursorColor = 0x0000FF;

    // ---- settings with setters --------------------------------------------
    bool PreserveAspectRatio() const { return preserveAspectRatio_; }
    void SetPreserveAspectRatio(bool value) { preserveAspectRatio_ = value; }
    // Setting it true rescales the axes at once.
    bool AutoScale() const { return autoScale_; }
    void SetAutoScale(bool value);
    std::uint32_t BgColor() const { return bgColor_; }
    void SetBgColor(std::uint32_t c) { bgColor_ = c & 0xFFFFFFu; }
    std::uint32_t PlotColor() const { return plotColor_; }
    void SetPlotColor(std::uint32_t c) { plotColor_ = c & 0xFFFFFFu; }
    std::uint32_t FontColor() const { return fontColor_; }
    void SetFontColor(std::uint32_t c) { fontColor_ = c & 0xFFFFFFu; }
    // The least margins in pixels; Draw widens the left and bottom ones to
    // the labels' room.
    int LeftMargin() const { return leftMargin_; }
    int TopMargin() const { return topMargin_; }
    int RightMargin() const { return rightMargin_; }
    int BottomMargin() const { return bottomMargin_; }
    void SetMargins(int left, int top, int right, int bottom);

    // ---- scaling --------------------------------------------------------------
    // With AutoScale: -1..1 on both axes without points, else the points'
    // extremes; with PreserveAspectRatio both axes take the common range.
    // An axis whose extremes coincide is widened around the value (1 % of
    // it, or 1 at zero) so that it keeps a range.
    void AutoScaleAxes();
    // The step between axis labels for a range and a wanted number of labels.
    static double NiceStep(int ticks, double range);
    QPoint ToPixel(double x, double y) const;
    // The inverse of ToPixel; false when (x, y) lies outside an axis range.
    bool FromPixel(int px, int py, double& x, double& y) const;
    bool InRange(double x, double y) const;
    const TPlotRect& PlotRect() const { return plotRect_; }

    // ---- drawing --------------------------------------------------------------
    // Draws the whole plot on a W x H canvas; a shown cursor is drawn as its
    // two 17-pixel lines.
    void Draw(QPainter& canvas, int width, int height);
    // Draws the whole plot into the image; a shown cursor is set again with
    // its pixels saved (ShowCursor).
    void Draw(QImage& image);
    // Restores the pixels under the previous cross; when (x, y) lies in the
    // axis ranges, saves the pixels of a horizontal and a vertical line of
    // 17 pixels centred on its pixel and sets them to CursorColor.
    void ShowCursor(QImage& image, double x, double y);
    // Restores the pixels under the cross.
    void HideCursor(QImage& image);
    bool CursorShown() const { return cursorShown_; }
    double CursorX() const { return cursorX_; }
    double CursorY() const { return cursorY_; }
    // Forgets the saved pixels without restoring them (the canvas was redrawn).
    void DropCursor() { cursorShown_ = false; }

    // The text of the label of point i (LabelFormat, Automatic by the span).
    std::string LabelText(std::size_t i) const;
    // The points that get a label: every Frequency-th from the first, the
    // last of them at most count div Frequency times Frequency; none when
    // Frequency or LabelFormat is 0.
    std::vector<std::size_t> LabelledPoints() const;
    // The y labels' values of the current scaling and the step (for the
    // left margin's width; exposed for tests).
    std::vector<double> AxisLabelValues(const TAxisSettings& axis, double step, bool extendBelow) const;

    // Fonts: the axis font (Arial 8) and the point labels' font (Small Fonts 6).
    static QFont AxisFont();
    static QFont LabelFont();

private:
    void DrawFrame(QPainter& p, int width, int height);
    void DrawSeries(QPainter& p);

    TPlotRect plotRect_{50, 10, 90, 70};
    bool preserveAspectRatio_ = false;
    bool autoScale_ = true;
    std::uint32_t bgColor_ = 0xF0FBFF;
    std::uint32_t plotColor_ = 0xFFFFFF;
    std::uint32_t fontColor_ = 0x800000;
    int leftMargin_ = 50;
    int topMargin_ = 10;
    int rightMargin_ = 10;
    int bottomMargin_ = 30;

    bool cursorShown_ = false;
    double cursorX_ = 0.0;
    double cursorY_ = 0.0;
    struct TSavedPixel {
        int X = 0;
        int Y = 0;
        std::uint32_t Rgb = 0;
        bool Valid = false;
    };
    std::array<TSavedPixel, 34> saved_{};
};

// 0x00BBGGRR as the QRgb 0xFFRRGGBB.
std::uint32_t RgbFromColorRef(std::uint32_t colorRef);

}  // namespace mv
