// TParamPlot drawn into QImages (headless): the label step, scaling and its
// inverse, the 0/360 wrap of the lines, the square plot of a preserved aspect
// ratio, which points are labelled and with what, the cursor cross and its
// restore, and input that must neither divide by zero nor hang.
#include "plots/ParamPlot.hpp"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>

#include "PlotTestSupport.hpp"

namespace mv {
namespace {

class ParamPlotTest : public ::testing::Test {
protected:
    void SetUp() override { test::GuiApp(); }
};

QImage Canvas(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

// Whether any pixel of the rectangle has the colour (0x00BBGGRR).
bool AnyPixel(const QImage& image, const QRect& rect, std::uint32_t colorRef)
{
    const QRgb wanted = RgbFromColorRef(colorRef);
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixel(x, y) == wanted) return true;
    return false;
}

// Whether any pixel of the rectangle is within 80 per channel of the colour
// (anti-aliased text has few pixels of the exact colour).
bool AnyPixelNear(const QImage& image, const QRect& rect, std::uint32_t colorRef)
{
    const QColor wanted = QColor::fromRgb(RgbFromColorRef(colorRef));
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = QColor::fromRgb(image.pixel(x, y));
            if (std::abs(c.red() - wanted.red()) < 80 && std::abs(c.green() - wanted.green()) < 80 &&
                std::abs(c.blue() - wanted.blue()) < 80)
                return true;
        }
    return false;
}

void AddPoints(TParamPlot& plot, std::initializer_list<std::pair<double, double>> xy)
{
    Extended jd = 2451545.0L;
    for (const auto& [x, y] : xy) {
        plot.Series.Add({x, y, jd, 0});
        jd += 1.0L;
    }
}

// A bare plot: lines only, no grid, distinct colours.
TParamPlot BarePlot()
{
    TParamPlot plot;
    plot.XAxis.ShowGrid = plot.YAxis.ShowGrid = false;
    plot.Series.Style = 1;
    plot.Series.LineColor = 0x00FF00;  // green
    plot.Series.LabelFormat = 0;
    return plot;
}

TEST_F(ParamPlotTest, NiceStep)
{
    struct TCase {
        int Ticks;
        double Range;
        double Step;
    };
    const TCase cases[] = {
        {5, 0.02, 0.003},   // m = 2 after scaling: trunc(2 / 0.3) = 6 >= 5
        {5, 2.0, 0.3},      // 2 / 0.3 = 6 labels
        {5, -2.0, 0.3},     // the range's size counts
        {5, 1.0, 0.2},      // exactly five steps
        {5, 360.0, 60.0},   // degrees: 0, 60, ... 360
        {5, 24.0, 3.0},     // hours
        {10, 1.0, 0.1},     //
        {2, 7.0, 3.0},      // trunc(7 / 3) = 2
        {25, 1.0, 0.03},    // the dialog's largest number of labels: 33 steps
        {100, 1.0, 0.01},   // more than the last factor gives: the last factor
        {5, 3.0, 0.6},      // 3 / 0.6 = 5 exactly, not 4.999...
        {5, 1.0e12, 2e11},  //
        {5, 1.0e-12, 2e-13},
    };
    double worst = 0.0;
    for (const TCase& c : cases) {
        const double step = TParamPlot::NiceStep(c.Ticks, c.Range);
        const double rel = std::fabs(step - c.Step) / c.Step;
        worst = std::max(worst, rel);
        EXPECT_LT(rel, 1e-12) << c.Ticks << " ticks over " << c.Range << " gave " << step;
    }
    std::printf("NiceStep: largest relative error %.3g\n", worst);
    // No range at all still gives a usable step.
    for (double r : {0.0, std::nan(""), HUGE_VAL}) {
        const double step = TParamPlot::NiceStep(5, r);
        EXPECT_TRUE(std::isfinite(step) && step > 0.0) << r;
    }
}

TEST_F(ParamPlotTest, PixelsAndValuesRoundTripAtTheCorners)
{
    TParamPlot plot = BarePlot();
    AddPoints(plot, {{-3.5, 10.0}, {7.25, 30.0}});
    QImage image = Canvas(640, 480);
    plot.Draw(image);
    const TPlotRect r = plot.PlotRect();
    ASSERT_GT(r.Width(), 100);
    ASSERT_GT(r.Height(), 100);
    EXPECT_DOUBLE_EQ(plot.XAxis.Min, -3.5);
    EXPECT_DOUBLE_EQ(plot.XAxis.Max, 7.25);
    EXPECT_DOUBLE_EQ(plot.YAxis.Min, 10.0);
    EXPECT_DOUBLE_EQ(plot.YAxis.Max, 30.0);

    struct TCorner {
        double X, Y;
        int Px, Py;
    };
    const TCorner corners[] = {{-3.5, 10.0, r.Left, r.Bottom},
                               {7.25, 10.0, r.Right, r.Bottom},
                               {-3.5, 30.0, r.Left, r.Top},
                               {7.25, 30.0, r.Right, r.Top}};
    for (const TCorner& c : corners) {
        EXPECT_EQ(plot.ToPixel(c.X, c.Y), QPoint(c.Px, c.Py)) << c.X << "," << c.Y;
        double x = 0, y = 0;
        EXPECT_TRUE(plot.FromPixel(c.Px, c.Py, x, y));
        EXPECT_NEAR(x, c.X, 1e-12);
        EXPECT_NEAR(y, c.Y, 1e-12);
    }
    // One pixel outside is outside the ranges.
    double x = 0, y = 0;
    EXPECT_FALSE(plot.FromPixel(r.Left - 1, r.Bottom, x, y));
    EXPECT_FALSE(plot.FromPixel(r.Right, r.Top - 1, x, y));
    EXPECT_TRUE(plot.InRange(0.0, 20.0));
    EXPECT_FALSE(plot.InRange(7.26, 20.0));
    // The pixel of a value maps back to within half a pixel of it.
    const QPoint mid = plot.ToPixel(1.0, 17.0);
    ASSERT_TRUE(plot.FromPixel(mid.x(), mid.y(), x, y));
    EXPECT_LE(std::fabs(x - 1.0), 0.5 * 10.75 / r.Width() + 1e-12);
    EXPECT_LE(std::fabs(y - 17.0), 0.5 * 20.0 / r.Height() + 1e-12);
}

TEST_F(ParamPlotTest, ADrawnPointIsAtItsPixel)
{
    TParamPlot plot = BarePlot();
    plot.Series.Style = 0;
    plot.Series.PointStyle = 3;  // squares
    plot.Series.PointSize = 4;
    plot.Series.PointColor = 0xFF0000;  // blue
    AddPoints(plot, {{0.0, 0.0}, {2.0, 1.0}, {10.0, 5.0}});
    QImage image = Canvas(500, 400);
    plot.Draw(image);
    const QRgb blue = RgbFromColorRef(0xFF0000);
    for (const TDataPoint& p : plot.Series.Points) {
        const QPoint q = plot.ToPixel(p.X, p.Y);
        EXPECT_EQ(image.pixel(q), blue) << p.X << "," << p.Y;
    }
    // Between the points the plot keeps its own colour.
    EXPECT_EQ(image.pixel(plot.ToPixel(6.0, 1.0)), RgbFromColorRef(plot.PlotColor()));
    // The area around the plot is filled with BgColor.
    EXPECT_EQ(image.pixel(image.width() - 2, 2), RgbFromColorRef(plot.BgColor()));

    // Each point style at its pixel, sizes below their minimum as one pixel.
    for (int style = 0; style <= 3; ++style) {
        for (int size : {1, 2, 4}) {
            plot.Series.PointStyle = style;
            plot.Series.PointSize = size;
            QImage im = Canvas(300, 300);
            plot.Draw(im);
            const QPoint q = plot.ToPixel(2.0, 1.0);
            EXPECT_EQ(im.pixel(q), blue) << "style " << style << " size " << size;
        }
    }
}

TEST_F(ParamPlotTest, Detect360BreaksTheLineAtTheWrap)
{
    // x runs 350, 355, 2, 8: the step from 355 to 2 crosses the whole plot
    // unless the wrap is detected.
    for (bool detect : {true, false}) {
        TParamPlot plot = BarePlot();
        plot.Detect360 = detect;
        AddPoints(plot, {{350.0, 1.0}, {355.0, 2.0}, {2.0, 3.0}, {8.0, 4.0}});
        QImage image = Canvas(800, 500);
        plot.Draw(image);
        // The straight line from (355, 2) to (2, 3) at x = 178.5 has y = 2.5.
        const QPoint mid = plot.ToPixel(178.5, 2.5);
        const bool drawn = AnyPixel(image, QRect(mid.x() - 1, mid.y() - 2, 3, 5), 0x00FF00);
        EXPECT_EQ(drawn, !detect) << "Detect360 " << detect;
        // The short steps are drawn either way.
        const QPoint a = plot.ToPixel(352.5, 1.5);
        EXPECT_TRUE(AnyPixel(image, QRect(a.x() - 1, a.y() - 2, 3, 5), 0x00FF00));
        const QPoint b = plot.ToPixel(5.0, 3.5);
        EXPECT_TRUE(AnyPixel(image, QRect(b.x() - 1, b.y() - 2, 3, 5), 0x00FF00));
    }
    // The wrap on y (a declination-like axis never has one, a longitude on y does).
    TParamPlot plot = BarePlot();
    AddPoints(plot, {{1.0, 359.0}, {2.0, 1.0}});
    QImage image = Canvas(400, 400);
    plot.Draw(image);
    const QPoint mid = plot.ToPixel(1.5, 180.0);
    EXPECT_FALSE(AnyPixel(image, QRect(mid.x() - 2, mid.y() - 2, 5, 5), 0x00FF00));
}

TEST_F(ParamPlotTest, PreservedAspectRatioGivesASquarePlot)
{
    for (const QSize size : {QSize(600, 400), QSize(400, 700)}) {
        TParamPlot plot = BarePlot();
        plot.SetPreserveAspectRatio(true);
        AddPoints(plot, {{0.0, 5.0}, {10.0, 6.0}, {4.0, 5.5}});
        QImage image = Canvas(size.width(), size.height());
        plot.Draw(image);
        EXPECT_DOUBLE_EQ(plot.XAxis.Min, 0.0);
        EXPECT_DOUBLE_EQ(plot.XAxis.Max, 10.0);
        EXPECT_DOUBLE_EQ(plot.YAxis.Min, 0.0);
        EXPECT_DOUBLE_EQ(plot.YAxis.Max, 10.0);
        EXPECT_EQ(plot.PlotRect().Width(), plot.PlotRect().Height()) << size.width() << "x" << size.height();
        // The longer side moved in, the shorter one keeps its margin.
        const TPlotRect r = plot.PlotRect();
        if (size.width() > size.height()) {
            EXPECT_LT(r.Right, size.width() - 10);
        } else {
            EXPECT_EQ(r.Right, size.width() - 10);
            EXPECT_LT(r.Bottom, size.height() - 30);
        }
    }
    // Without it the axes keep their own ranges.
    TParamPlot plot = BarePlot();
    AddPoints(plot, {{0.0, 5.0}, {10.0, 6.0}});
    plot.AutoScaleAxes();
    EXPECT_DOUBLE_EQ(plot.YAxis.Min, 5.0);
    EXPECT_DOUBLE_EQ(plot.YAxis.Max, 6.0);
}

TEST_F(ParamPlotTest, LabelsEveryFrequencyPoint)
{
    struct TCase {
        int Count, Frequency;
        std::vector<std::size_t> Labelled;
    };
    const TCase cases[] = {
        {25, 10, {0, 10, 20}}, {5, 10, {0}}, {20, 10, {0, 10}},  // 20 div 10 = 2, but there is no point 20
        {3, 1, {0, 1, 2}},     {1, 5, {0}},  {0, 5, {}},
    };
    for (const TCase& c : cases) {
        TParamPlot plot = BarePlot();
        plot.Series.Frequency = c.Frequency;
        plot.Series.LabelFormat = 2;
        for (int i = 0; i < c.Count; ++i) plot.Series.Add({double(i), double(i * i), 2451545.0L + i, 0});
        EXPECT_EQ(plot.LabelledPoints(), c.Labelled) << c.Count << " points every " << c.Frequency;
    }
    // Frequency 0 or format 0: none.
    TParamPlot plot = BarePlot();
    for (int i = 0; i < 25; ++i) plot.Series.Add({double(i), double(i), 2451545.0L + i, 0});
    plot.Series.Frequency = 0;
    plot.Series.LabelFormat = 2;
    EXPECT_TRUE(plot.LabelledPoints().empty());
    plot.Series.Frequency = 10;
    plot.Series.LabelFormat = 0;
    EXPECT_TRUE(plot.LabelledPoints().empty());

    // Drawn: label colour right of points 0, 10 and 20, not right of 5.
    plot.Series.LabelFormat = 2;
    plot.Series.LabelColor = 0xFF00FF;
    QImage image = Canvas(900, 600);
    plot.Draw(image);
    for (int i : {0, 10, 20}) {
        const QPoint q = plot.ToPixel(i, i);
        EXPECT_TRUE(AnyPixelNear(image, QRect(q.x() + 3, q.y() - 8, 60, 16), 0xFF00FF)) << i;
    }
    const QPoint q5 = plot.ToPixel(5, 5);
    EXPECT_FALSE(AnyPixelNear(image, QRect(q5.x() + 3, q5.y() - 4, 10, 8), 0xFF00FF));
}

TEST_F(ParamPlotTest, LabelTexts)
{
    // JD 2451545.0 is 2000 January 1, 12h UT; the list's time shift is +1 h.
    struct TCase {
        int Format;
        double Span;  // days from the first to the last point
        const char* Text;
    };
    const TCase cases[] = {
        {2, 10, "2451545.000"},      {3, 10, "2000-01-01  13:00"}, {4, 10, "2000-01-01"},
        {5, 10, "13:00:00"},         {6, 10, "2000.001"},          {1, 0.5, "13:00:00"},
        {1, 3, "2000-01-01  13:00"}, {1, 100, "2000-01-01"},       {1, 366, "2000.001"},
    };
    for (const TCase& c : cases) {
        TParamPlot plot;
        plot.Series.LabelFormat = c.Format;
        plot.Series.Add({0, 0, 2451545.0L, 3600});
        plot.Series.Add({1, 1, 2451545.0L + c.Span, 3600});
        EXPECT_EQ(plot.LabelText(0), c.Text) << "format " << c.Format << " span " << c.Span;
    }
}

TEST_F(ParamPlotTest, CursorCrossAndItsRestore)
{
    TParamPlot plot = BarePlot();
    AddPoints(plot, {{0.0, 0.0}, {10.0, 10.0}});
    QImage image = Canvas(400, 300);
    plot.Draw(image);
    const QImage before = image.copy();
    plot.ShowCursor(image, 5.0, 2.0);
    ASSERT_TRUE(plot.CursorShown());
    const QPoint c = plot.ToPixel(5.0, 2.0);
    const QRgb red = RgbFromColorRef(plot.CursorColor);
    int changed = 0;
    for (int o = -8; o <= 8; ++o) {
        EXPECT_EQ(image.pixel(c.x() + o, c.y()), red);
        EXPECT_EQ(image.pixel(c.x(), c.y() + o), red);
    }
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) changed += image.pixel(x, y) != before.pixel(x, y);
    EXPECT_LE(changed, 33);  // the 17 + 17 pixels share the centre
    EXPECT_EQ(image.pixel(c.x() + 9, c.y()), before.pixel(c.x() + 9, c.y()));

    // Moving the cursor restores the old cross first; hiding restores all.
    plot.ShowCursor(image, 7.0, 9.0);
    EXPECT_EQ(image.pixel(c.x() - 8, c.y()), before.pixel(c.x() - 8, c.y()));
    plot.HideCursor(image);
    EXPECT_FALSE(plot.CursorShown());
    EXPECT_EQ(image, before);

    // Outside the ranges nothing is drawn.
    plot.ShowCursor(image, 50.0, 2.0);
    EXPECT_FALSE(plot.CursorShown());
    EXPECT_EQ(image, before);

    // A cross at the very corner keeps to the image; a redraw keeps it.
    plot.ShowCursor(image, 0.0, 0.0);
    ASSERT_TRUE(plot.CursorShown());
    plot.Draw(image);
    EXPECT_TRUE(plot.CursorShown());
    const QPoint corner = plot.ToPixel(0.0, 0.0);
    EXPECT_EQ(image.pixel(corner.x() + 8, corner.y()), red);
    plot.HideCursor(image);
    EXPECT_EQ(image, before);
}

TEST_F(ParamPlotTest, TitlesAndAxisLabelsAreDrawn)
{
    TParamPlot plot = BarePlot();
    plot.SetFontColor(0x0000FF);  // red text
    plot.XAxis.Title = "Mars: R.A.";
    plot.YAxis.Title = "Mars: Declination";
    AddPoints(plot, {{0.0, -5.0}, {360.0, 25.0}});
    QImage image = Canvas(800, 600);
    plot.Draw(image);
    const TPlotRect r = plot.PlotRect();
    // The y title left of the y labels, in a column a text height wide.
    EXPECT_TRUE(AnyPixel(image, QRect(2, r.Top, 16, r.Height()), 0x0000FF));
    // The x labels and title below the plot.
    EXPECT_TRUE(AnyPixel(image, QRect(r.Left, r.Bottom + 4, r.Width(), 12), 0x0000FF));
    EXPECT_TRUE(AnyPixel(image, QRect(r.Left + r.Width() / 2 - 40, r.Bottom + 16, 80, 16), 0x0000FF));
    // The left margin grew to the y labels, which end 4 pixels left of the plot.
    EXPECT_GE(r.Left, 50);
    EXPECT_FALSE(AnyPixel(image, QRect(r.Left - 3, r.Top + 5, 2, r.Height() - 10), 0x0000FF));
}

TEST_F(ParamPlotTest, DegenerateInputNeitherDividesByZeroNorHangs)
{
    struct TCase {
        const char* Name;
        std::vector<std::pair<double, double>> Points;
    };
    const TCase cases[] = {
        {"no points", {}},
        {"one point", {{3.0, 4.0}}},
        {"all equal", {{2.0, -7.0}, {2.0, -7.0}, {2.0, -7.0}}},
        {"zero on both axes", {{0.0, 0.0}, {0.0, 0.0}}},
        {"x constant", {{5.0, 1.0}, {5.0, 2.0}}},
        {"extremes 1e-12 to 1e12", {{1e-12, 1e12}, {1e12, 1e-12}, {-1e12, -1e-12}}},
        {"tiny range at a huge value", {{1e12, 1e12}, {1e12 + 1e-3, 1e12 + 2e-3}}},
        {"denormal", {{4e-320, 0.0}, {5e-320, 1e-320}}},
    };
    for (const TCase& c : cases) {
        for (bool aspect : {false, true}) {
            TParamPlot plot;
            plot.SetPreserveAspectRatio(aspect);
            plot.Series.Style = 2;
            plot.Series.Frequency = 1;
            plot.Series.LabelFormat = 1;
            Extended jd = 2451545.0L;
            for (const auto& [x, y] : c.Points) plot.Series.Add({x, y, jd += 1.0L, 0});
            for (const QSize size : {QSize(640, 480), QSize(20, 10), QSize(1, 1)}) {
                QImage image = Canvas(size.width(), size.height());
                plot.Draw(image);
                EXPECT_TRUE(std::isfinite(plot.XAxis.Min) && std::isfinite(plot.XAxis.Max)) << c.Name;
                EXPECT_LT(plot.XAxis.Min, plot.XAxis.Max) << c.Name;
                EXPECT_LT(plot.YAxis.Min, plot.YAxis.Max) << c.Name;
                if (!c.Points.empty() && size.width() > 100) {
                    EXPECT_TRUE(plot.InRange(c.Points[0].first, c.Points[0].second)) << c.Name;
                }
                plot.ShowCursor(image, c.Points.empty() ? 0.0 : c.Points[0].first,
                                c.Points.empty() ? 0.0 : c.Points[0].second);
                plot.HideCursor(image);
            }
        }
    }
    // A fixed scale with no range and values far outside it.
    TParamPlot plot;
    plot.SetAutoScale(false);
    plot.XAxis.Min = plot.XAxis.Max = 1.0;
    plot.YAxis.Min = 0.0;
    plot.YAxis.Max = 1.0;
    plot.Series.Add({1e300, -1e300, 2451545.0L, 0});
    plot.Series.Add({-1e300, 1e300, 2451546.0L, 0});
    QImage image = Canvas(300, 200);
    plot.Draw(image);
    double x = 0, y = 0;
    plot.FromPixel(10, 10, x, y);
    EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
}

TEST_F(ParamPlotTest, PaintsOnAnyPainter)
{
    // The painter form (pictures through other devices) draws the same plot.
    TParamPlot plot = BarePlot();
    plot.Series.Style = 2;
    AddPoints(plot, {{0.0, 0.0}, {10.0, 10.0}, {3.0, 8.0}});
    QImage viaImage = Canvas(500, 400);
    plot.Draw(viaImage);
    QImage viaPainter = Canvas(500, 400);
    {
        QPainter p(&viaPainter);
        plot.Draw(p, 500, 400);
    }
    EXPECT_EQ(viaImage, viaPainter);
}

}  // namespace
}  // namespace mv
