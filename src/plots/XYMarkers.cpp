/*
 * Builds the XY plot's marker symbols as Qt painter paths on a unit radius and draws them. ShapeOf
 * turns a marker number into two paths: one that is only stroked, and one that is filled and
 * stroked. It builds them from helpers that make regular polygons, stars, circles, squares and
 * line crosses. DrawXYMarker scales that unit shape to a pixel size around a centre point,
 * XYMarkerImage paints one marker on a transparent square image, and XYMarkerName returns its name
 * from a 48-entry table indexed by the same numbers.
 */
#include "plots/XYMarkers.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>

namespace mv {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Shapes on a unit radius (r = 1), y downwards.
QPolygonF Regular(int n, double rotationDeg, double r = 1.0)
{
    QPolygonF poly;
    for (int k = 0; k < n; ++k) {
        // Vertex k sits at rotationDeg plus k/n of a full turn. With y pointing down, -90 puts the
        // first vertex straight above the centre, so Regular(3, -90) is a triangle with its apex
        // up and Regular(4, -90) is a diamond standing on a corner.
        const double a = (rotationDeg + 360.0 * k / n) * kPi / 180.0;
        poly << QPointF(r * std::cos(a), r * std::sin(a));
    }
    return poly;
}

QPolygonF Star(int points, double inner)
{
    QPolygonF poly;
    // The loop alternates outer vertices at radius 1 with inner ones at radius inner, stepping
    // 180/points degrees. For 5 points that is 10 vertices 36 degrees apart, starting with an
    // outer tip at the top.
    for (int k = 0; k < 2 * points; ++k) {
        const double a = (-90.0 + 180.0 * k / points) * kPi / 180.0;
        const double r = k % 2 == 0 ? 1.0 : inner;
        poly << QPointF(r * std::cos(a), r * std::sin(a));
    }
    return poly;
}

// Either path may stay empty, and DrawXYMarker skips an empty one. When both are set, the filled
// part is painted first and the outline over it.
struct TShape {
    QPainterPath Outline;  // stroked
    QPainterPath Fill;     // filled (and stroked)
};

QPainterPath Closed(const QPolygonF& poly)
{
    QPainterPath p;
    // closeSubpath adds the edge from the last vertex back to the first, so a stroked polygon is
    // joined at its start vertex.
    p.addPolygon(poly);
    p.closeSubpath();
    return p;
}

QPainterPath Circle(double r = 1.0)
{
    QPainterPath p;
    p.addEllipse(QPointF(0, 0), r, r);
    return p;
}

QPainterPath Square(double r = 0.85)
{
    // A half side of 0.85 rather than 1 keeps the square's area (2.89) close to the unit circle's
    // (3.14).
    QPainterPath p;
    p.addRect(QRectF(-r, -r, 2 * r, 2 * r));
    return p;
}

QPainterPath Line(double x0, double y0, double x1, double y1)
{
    QPainterPath p;
    p.moveTo(x0, y0);
    p.lineTo(x1, y1);
    return p;
}

QPainterPath Plus(double r = 1.0)
{
    QPainterPath p = Line(-r, 0, r, 0);
    p.addPath(Line(0, -r, 0, r));
    return p;
}

QPainterPath Cross(double r = 0.75)
{
    // With half side 0.75 the diagonal arms reach 0.75 × √2 ≈ 1.06 from the centre, about the
    // length of the plus's arms.
    QPainterPath p = Line(-r, -r, r, r);
    p.addPath(Line(-r, r, r, -r));
    return p;
}

QPainterPath Dot(double r = 0.3)
{
    // A small filled disc, used as the centre mark of the combined symbols 36 to 39.
    return Circle(r);
}

// These are built once at static initialisation and reused by every ShapeOf call. The angles give
// apex up, apex down, apex left (first vertex at 180) and apex right (first vertex at 0).
const QPolygonF kTriUp = Regular(3, -90);
const QPolygonF kTriDown = Regular(3, 90);
const QPolygonF kTriLeft = Regular(3, 180);
const QPolygonF kTriRight = Regular(3, 0);
const QPolygonF kDiamond = Regular(4, -90);

// Numbers outside 1..47 fall to default and give two empty paths; DrawXYMarker already rejects
// them before calling.
TShape ShapeOf(int m)
{
    TShape s;
    switch (m) {
        case 1:
            s.Outline = Square();
            break;
        case 2:
            s.Fill = Square();
            break;
        case 3:
            s.Outline = Circle();
            break;
        case 4:
            s.Fill = Circle();
            break;
        case 5:
            s.Outline = Closed(kTriUp);
            break;
        case 6:
            s.Fill = Closed(kTriUp);
            break;
        case 7:
            s.Outline = Closed(kTriDown);
            break;
        case 8:
            s.Fill = Closed(kTriDown);
            break;
        case 9:
            s.Outline = Closed(kDiamond);
            break;
        case 10:
            s.Fill = Closed(kDiamond);
            break;
        case 11:
            s.Outline = Plus();
            break;
        case 12:
            s.Outline = Cross();
            break;
        case 13:
            s.Outline = Plus();
            s.Outline.addPath(Cross());
            break;
        case 14: {
            // Three full diameters at 90, 150 and 210 degrees, 60 degrees apart, give six arms
            // with one pointing straight up and one straight down.
            for (int k = 0; k < 3; ++k) {
                const double a = (90.0 + 60.0 * k) * kPi / 180.0;
                s.Outline.addPath(Line(-std::cos(a), -std::sin(a), std::cos(a), std::sin(a)));
            }
            break;
        }
        case 15:
            s.Outline = Closed(Regular(5, -90));
            break;
        case 16:
            s.Fill = Closed(Regular(5, -90));
            break;
        case 17:
            s.Outline = Closed(Regular(6, 0));
            break;
        case 18:
            s.Fill = Closed(Regular(6, 0));
            break;
        case 19:
            // The inner vertices lie at 0.42 of the outer radius, which gives the five points
            // their depth.
            s.Outline = Closed(Star(5, 0.42));
            break;
        case 20:
            s.Fill = Closed(Star(5, 0.42));
            break;
        case 21:
            s.Outline = Closed(kTriLeft);
            break;
        case 22:
            s.Fill = Closed(kTriLeft);
            break;
        case 23:
            s.Outline = Closed(kTriRight);
            break;
        case 24:
            s.Fill = Closed(kTriRight);
            break;
        case 25:
            s.Outline = Circle();
            s.Outline.addPath(Plus());
            break;
        case 26:
            // Marker 26, a filled disc of radius 0.45, is the one ReadLegacy in XYPlotModel.cpp
            // assigns to a series whose points are visible.
            s.Fill = Circle(0.45);
            break;
        case 27:
            s.Outline = Circle();
            s.Outline.addPath(Cross(0.7));
            break;
        case 28:
            s.Outline = Square();
            s.Outline.addPath(Cross(0.85));
            break;
        case 29:
            s.Outline = Square();
            s.Outline.addPath(Plus(0.85));
            break;
        case 30:
            s.Outline = Closed(kDiamond);
            s.Outline.addPath(Plus());
            break;
        case 31:
            // A bar 0.5 wide and 2 tall centred on the point; case 32 is the same bar turned
            // horizontal.
            s.Fill.addRect(QRectF(-0.25, -1, 0.5, 2));
            break;
        case 32:
            s.Fill.addRect(QRectF(-1, -0.25, 2, 0.5));
            break;
        case 33: {
            s.Outline = Circle();
            QPainterPath half;
            half.moveTo(0, -1);
            // Qt measures arc angles counter-clockwise from three o'clock. Starting at 90 (the
            // top, where the path was moved) and sweeping 180 traces the left half. Closing the
            // subpath adds the vertical diameter, so the fill covers the left half of the circle.
            half.arcTo(QRectF(-1, -1, 2, 2), 90, 180);
            half.closeSubpath();
            s.Fill = half;
            break;
        }
        case 34:
            s.Outline = Square();
            // With y pointing down, y from 0 to 0.85 is the lower half of the square.
            s.Fill.addRect(QRectF(-0.85, 0, 1.7, 0.85));
            break;
        case 35:
            s.Outline = Circle();
            s.Outline.addPath(Circle(0.55));
            break;
        case 36:
            s.Outline = Circle();
            s.Fill = Dot();
            break;
        case 37:
            s.Outline = Square();
            s.Fill = Dot();
            break;
        case 38:
            s.Outline = Closed(kDiamond);
            s.Fill = Dot(0.25);
            break;
        case 39:
            s.Outline = Closed(kTriUp);
            s.Fill = Dot(0.22);
            break;
        case 40: {
            QPolygonF glass;
            // The corners are listed top-left, top-right, bottom-left, bottom-right, so two edges
            // cross at the centre. The closed polygon then fills two triangles, above and below,
            // meeting at their tips.
            glass << QPointF(-0.8, -1) << QPointF(0.8, -1) << QPointF(-0.8, 1) << QPointF(0.8, 1);
            s.Fill = Closed(glass);
            break;
        }
        case 41: {
            QPolygonF bow;
            // The same crossing order turned sideways: the edges meet at the centre and the fill
            // forms a left and a right triangle.
            bow << QPointF(-1, -0.8) << QPointF(1, 0.8) << QPointF(1, -0.8) << QPointF(-1, 0.8);
            s.Fill = Closed(bow);
            break;
        }
        case 42: {
            QPolygonF arrow;
            // The tip is at the top (y = -1), the head is 1.6 wide at y = 0, and a shaft 0.6 wide
            // runs down to y = 1; case 43 mirrors it vertically.
            arrow << QPointF(0, -1) << QPointF(0.8, 0) << QPointF(0.3, 0) << QPointF(0.3, 1) << QPointF(-0.3, 1)
                  << QPointF(-0.3, 0) << QPointF(-0.8, 0);
            s.Fill = Closed(arrow);
            break;
        }
        case 43: {
            QPolygonF arrow;
            arrow << QPointF(0, 1) << QPointF(0.8, 0) << QPointF(0.3, 0) << QPointF(0.3, -1) << QPointF(-0.3, -1)
                  << QPointF(-0.3, 0) << QPointF(-0.8, 0);
            s.Fill = Closed(arrow);
            break;
        }
        case 44:
            // A rotation of 22.5 degrees puts the vertices between the axes, so the octagon has
            // flat edges at the top, bottom and sides.
            s.Outline = Closed(Regular(8, 22.5));
            break;
        case 45:
            s.Fill = Closed(Regular(8, 22.5));
            break;
        case 46: {
            QPainterPath moon = Circle();
            QPainterPath bite;
            // Subtracting a circle of radius 0.8, centred right of and slightly above the centre,
            // leaves a crescent along the left edge of the unit circle.
            bite.addEllipse(QPointF(0.45, -0.1), 0.8, 0.8);
            s.Fill = moon.subtracted(bite);
            break;
        }
        case 47: {
            // One arm points straight down and two point up-left and up-right. (0.87, 0.5) is
            // close to the unit vector at 30 degrees, so the arms are about 120 degrees apart.
            s.Outline = Line(0, 0, 0, 1);
            s.Outline.addPath(Line(0, 0, -0.87, -0.5));
            s.Outline.addPath(Line(0, 0, 0.87, -0.5));
            break;
        }
        default:
            break;
    }
    return s;
}

}  // namespace

void DrawXYMarker(QPainter& p, int marker, QPointF c, double size, const QColor& color, double penWidth)
{
    // Numbers outside 1..47 and non-positive sizes draw nothing and leave the painter untouched.
    if (marker < 1 || marker > 47 || size <= 0) return;
    const TShape s = ShapeOf(marker);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(c);
    // The shapes span -1..1, so scaling by half the size makes them size pixels across. The pen
    // width is divided by the same factor so the stroke stays penWidth pixels wide: size 8 gives
    // scale 4 and a pen of 0.25 units for a 1-pixel line.
    const double scale = size / 2.0;
    p.scale(scale, scale);
    QPen pen(color, penWidth / scale);
    // Miter joins keep polygon corners pointed instead of bevelled, which is Qt's default.
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    // The pen stays set while filling, so filled parts get an edge in the same colour. The fill is
    // drawn before the outline so the outline lies on top.
    if (!s.Fill.isEmpty()) {
        p.setBrush(color);
        p.drawPath(s.Fill);
    }
    if (!s.Outline.isEmpty()) {
        // Without a brush, outline paths are only stroked, even closed ones such as the circle or
        // square.
        p.setBrush(Qt::NoBrush);
        p.drawPath(s.Outline);
    }
    // Undoes the antialiasing hint, transform, pen and brush for the caller, matching the save
    // above.
    p.restore();
}

QImage XYMarkerImage(int marker, int side, const QColor& color, qreal devicePixelRatio)
{
    // The image has side × devicePixelRatio device pixels, rounded and at least 1. For example,
    // side 16 at ratio 2 gives 32×32, and setting the ratio lets the painter keep working in 16
    // logical pixels.
    const int px = std::max(1, static_cast<int>(std::lround(side * devicePixelRatio)));
    QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    img.setDevicePixelRatio(devicePixelRatio);
    QPainter p(&img);
    // The marker is centred and made 2 logical pixels smaller than the side, leaving one pixel on
    // each edge for the stroke.
    DrawXYMarker(p, marker, QPointF(side / 2.0, side / 2.0), side - 2.0, color);
    p.end();
    return img;
}

const char* XYMarkerName(int m)
{
    static constexpr std::array<const char*, 48> kNames = {"none",
                                                           "square",
                                                           "filled square",
                                                           "circle",
                                                           "filled circle",
                                                           "triangle",
                                                           "filled triangle",
                                                           "triangle down",
                                                           "filled triangle down",
                                                           "diamond",
                                                           "filled diamond",
                                                           "plus",
                                                           "cross",
                                                           "star of lines",
                                                           "asterisk",
                                                           "pentagon",
                                                           "filled pentagon",
                                                           "hexagon",
                                                           "filled hexagon",
                                                           "star",
                                                           "filled star",
                                                           "triangle left",
                                                           "filled triangle left",
                                                           "triangle right",
                                                           "filled triangle right",
                                                           "circled plus",
                                                           "point",
                                                           "circled cross",
                                                           "boxed cross",
                                                           "boxed plus",
                                                           "diamond with plus",
                                                           "vertical bar",
                                                           "horizontal bar",
                                                           "half-filled circle",
                                                           "half-filled square",
                                                           "double circle",
                                                           "circle with dot",
                                                           "square with dot",
                                                           "diamond with dot",
                                                           "triangle with dot",
                                                           "hourglass",
                                                           "bow tie",
                                                           "arrow up",
                                                           "arrow down",
                                                           "octagon",
                                                           "filled octagon",
                                                           "crescent",
                                                           "three-way fork"};
    // Indices outside 0..47 get the same name as marker 0.
    return m >= 0 && m <= 47 ? kNames[static_cast<std::size_t>(m)] : "none";
}

}  // namespace mv
