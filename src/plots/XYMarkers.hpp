// The XY plot's marker symbols 1 to 47 (0 is no marker): outlined and filled
// squares, circles, triangles, diamonds, polygons and stars, crosses, bars and
// combined symbols, each drawn centred on a point in one colour.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>

class QPainter;

namespace mv {

// Draws marker m (1..47; others draw nothing) centred at c, size pixels wide,
// with a pen of penWidth in color; filled parts take color too.
void DrawXYMarker(QPainter& p, int marker, QPointF c, double size, const QColor& color, double penWidth = 1.0);

// The marker alone on a transparent square image of side pixels (the chart's
// point symbol).
QImage XYMarkerImage(int marker, int side, const QColor& color, qreal devicePixelRatio = 1.0);

// A short name of a marker's shape ("square", "filled circle" ...), "none" for 0.
const char* XYMarkerName(int marker);

}  // namespace mv
