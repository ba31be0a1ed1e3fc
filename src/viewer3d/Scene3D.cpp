#include "viewer3d/Scene3D.hpp"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <numbers>

namespace mv::d3 {

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

// The convex hull of points (Andrew's monotone chain), counter-clockwise.
QPolygonF ConvexHull(std::vector<QPointF> pts)
{
    std::sort(pts.begin(), pts.end(),
              [](const QPointF& a, const QPointF& b) { return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y()); });
    if (pts.size() < 3) return QPolygonF(QList<QPointF>(pts.begin(), pts.end()));
    auto cross = [](const QPointF& o, const QPointF& a, const QPointF& b) {
        return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
    };
    std::vector<QPointF> hull(2 * pts.size());
    std::size_t k = 0;
    for (const QPointF& p : pts) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
        hull[k++] = p;
    }
    for (std::size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        const QPointF& p = pts[i - 1];
        while (k >= t && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
        hull[k++] = p;
    }
    hull.resize(k - 1);
    return QPolygonF(QList<QPointF>(hull.begin(), hull.end()));
}

// Scene point -> pixel position and depth, as three rows of a 3 x 3 matrix
// plus the picture's centre.
struct TMap {
    TVec3 Sx, Sy, Sd;
    double Cx = 0, Cy = 0;
    TProjection operator()(const TVec3& p) const { return {Cx + Dot(Sx, p), Cy - Dot(Sy, p), Dot(Sd, p)}; }
};

TMap MakeMap(const TScene3D& s, int width, int height)
{
    TVec3 f, r, u, cx, cy, cz;
    s.ViewBasis(f, r, u);
    s.CubeBasis(cx, cy, cz);
    const double k = s.PixelsPerUnit(width, height);
    TMap m;
    // v = cx p.X + cy p.Y + cz p.Z; x = v . r, y = v . u, depth = v . f
    m.Sx = TVec3{Dot(cx, r), Dot(cy, r), Dot(cz, r)} * k;
    m.Sy = TVec3{Dot(cx, u), Dot(cy, u), Dot(cz, u)} * k;
    m.Sd = TVec3{Dot(cx, f), Dot(cy, f), Dot(cz, f)};
    m.Cx = width / 2.0;
    m.Cy = height / 2.0;
    return m;
}

// Blends square dots of one colour straight into a 32-bit image.
void DrawDots(QImage& image, const TMap& map, const TPointCloud& cloud, int size)
{
    const int w = image.width(), h = image.height();
    const QRgb c = cloud.Color.rgb();
    const unsigned a = static_cast<unsigned>(cloud.Color.alpha());
    const unsigned na = 255 - a;
    const unsigned cr = qRed(c) * a, cg = qGreen(c) * a, cb = qBlue(c) * a;
    const int half = size / 2;
    const auto stride = static_cast<std::size_t>(image.bytesPerLine() / 4);
    auto* bits = reinterpret_cast<QRgb*>(image.bits());
    for (const TVec3& p : cloud.Points) {
        const TProjection q = map(p);
        if (!(q.X > -size && q.X < w + size && q.Y > -size && q.Y < h + size)) continue;
        const int x0 = static_cast<int>(std::floor(q.X)) - half;
        const int y0 = static_cast<int>(std::floor(q.Y)) - half;
        for (int y = std::max(y0, 0); y < std::min(y0 + size, h); ++y) {
            QRgb* line = bits + static_cast<std::size_t>(y) * stride;
            for (int x = std::max(x0, 0); x < std::min(x0 + size, w); ++x) {
                const QRgb d = line[x];
                line[x] =
                    qRgb(static_cast<int>((cr + qRed(d) * na) / 255), static_cast<int>((cg + qGreen(d) * na) / 255),
                         static_cast<int>((cb + qBlue(d) * na) / 255));
            }
        }
    }
}

}  // namespace

TVec3 Normalized(const TVec3& a)
{
    const double l = Length(a);
    return l > 0 ? a * (1.0 / l) : TVec3{};
}

TVec3 Rotated(const TVec3& v, const TVec3& axis, double angle)
{
    const TVec3 k = Normalized(axis);
    const double c = std::cos(angle), s = std::sin(angle);
    return v * c + Cross(k, v) * s + k * (Dot(k, v) * (1 - c));
}

bool IsFinite(const TVec3& a)
{
    return std::isfinite(a.X) && std::isfinite(a.Y) && std::isfinite(a.Z);
}

double TScene3D::PixelsPerUnit(int width, int height) const
{
    return SceneScale * std::min(width, height) / 3.2;
}

void TScene3D::ViewBasis(TVec3& forward, TVec3& right, TVec3& up) const
{
    forward = Normalized(TVec3{} - Camera.Position);
    if (Length(forward) == 0) forward = {-1, 0, 0};
    // The up direction made perpendicular to the line of sight; when the two
    // are parallel, any perpendicular will do.
    TVec3 u = Camera.Up - forward * Dot(Camera.Up, forward);
    if (Length(u) < 1e-9) u = TVec3{0, 0, 1} - forward * forward.Z;
    if (Length(u) < 1e-9) u = TVec3{0, 1, 0} - forward * forward.Y;
    up = Normalized(u);
    right = Cross(forward, up);
}

void TScene3D::CubeBasis(TVec3& x, TVec3& y, TVec3& z) const
{
    z = Normalized(Cube.Direction);
    if (Length(z) == 0) z = {1, 0, 0};
    TVec3 u = Cube.Up - z * Dot(Cube.Up, z);
    if (Length(u) < 1e-9) u = TVec3{0, 0, 1} - z * z.Z;
    if (Length(u) < 1e-9) u = TVec3{0, 1, 0} - z * z.Y;
    y = Normalized(u);
    x = Cross(y, z);
}

TProjection TScene3D::Project(const TVec3& p, int width, int height) const
{
    return MakeMap(*this, width, height)(p);
}

void TScene3D::TurnCube(double pitch, double turn, double roll)
{
    TVec3 f, r, u;
    ViewBasis(f, r, u);
    // About up by -turn (positive: the near side moves left), about right by
    // -pitch (positive: the near side moves up), about the line of sight by roll.
    auto turnBy = [&](const TVec3& axis, double deg) {
        if (deg == 0) return;
        Cube.Direction = Rotated(Cube.Direction, axis, deg * kDeg);
        Cube.Up = Rotated(Cube.Up, axis, deg * kDeg);
    };
    turnBy(u, -turn);
    turnBy(r, -pitch);
    turnBy(f, roll);
}

void TScene3D::OrbitCamera(double pitch, double turn)
{
    TVec3 f, r, u;
    ViewBasis(f, r, u);
    // Moving the camera one way shows the scene turned the other way.
    if (turn != 0) Camera.Position = Rotated(Camera.Position, u, turn * kDeg);
    if (pitch != 0) {
        Camera.Position = Rotated(Camera.Position, r, pitch * kDeg);
        Camera.Up = Rotated(u, r, pitch * kDeg);
    }
}

QImage TScene3D::Render(int width, int height) const
{
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    Render(image);
    return image;
}

void TScene3D::Render(QImage& image) const
{
    const int w = image.width(), h = image.height();
    if (w <= 0 || h <= 0) return;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32 &&
        image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_RGB32);
    QColor bg = Background;
    bg.setAlpha(255);
    image.fill(bg);
    const TMap map = MakeMap(*this, w, h);
    const double ppu = PixelsPerUnit(w, h);

    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        if (GridVisible) {
            painter.setPen(QPen(GridColor, 1));
            for (int i = -5; i <= 5; ++i) {
                const double a = i * GridScale, e = 5 * GridScale;
                const TProjection p0 = map({a, -e, 0}), p1 = map({a, e, 0});
                const TProjection q0 = map({-e, a, 0}), q1 = map({e, a, 0});
                painter.drawLine(QPointF(p0.X, p0.Y), QPointF(p1.X, p1.Y));
                painter.drawLine(QPointF(q0.X, q0.Y), QPointF(q1.X, q1.Y));
            }
        }
    }

    for (const TPointCloud& cloud : Clouds)
        if (cloud.Visible && cloud.Color.alpha() > 0) DrawDots(image, map, cloud, std::max(DotPixels, 1));

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);

    // Spheres from the farthest to the nearest.
    struct TDisc {
        TProjection P;
        double R;
        QColor Color;
    };
    std::vector<TDisc> discs;
    discs.reserve(Spheres.size());
    for (const TSphere& s : Spheres)
        if (s.Visible) discs.push_back({map(s.Center), std::max(s.Radius * ppu, MinSpherePixels), s.Color});
    std::stable_sort(discs.begin(), discs.end(), [](const TDisc& a, const TDisc& b) { return a.P.Depth > b.P.Depth; });
    for (const TDisc& d : discs) {
        painter.setBrush(d.Color);
        painter.drawEllipse(QPointF(d.P.X, d.P.Y), d.R, d.R);
    }

    if (ArrowVisible) {
        // Shaft from -0.25 to 0.25 on Z, radius 0.04; the top head 0.5 high,
        // the bottom head 0.2 high, both with radius 0.1.
        const double s = ArrowScale;
        const TProjection a = map({0, 0, -0.25 * s}), b = map({0, 0, 0.25 * s});
        painter.setPen(QPen(ArrowColor, std::max(2 * 0.04 * s * ppu, 1.5), Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(a.X, a.Y), QPointF(b.X, b.Y));
        painter.setPen(Qt::NoPen);
        painter.setBrush(ArrowColor);
        auto cone = [&](double base, double tip) {
            std::vector<QPointF> pts;
            for (int k = 0; k < 24; ++k) {
                const double t = k * std::numbers::pi / 12;
                const TProjection q = map({0.1 * s * std::cos(t), 0.1 * s * std::sin(t), base * s});
                pts.emplace_back(q.X, q.Y);
            }
            const TProjection q = map({0, 0, tip * s});
            pts.emplace_back(q.X, q.Y);
            painter.drawPolygon(ConvexHull(std::move(pts)));
        };
        cone(0.25, 0.75);
        cone(-0.25, -0.45);
    }

    QFont font(FontFamily);
    font.setPixelSize(FontPixels);
    painter.setFont(font);
    const QFontMetrics fm(font);
    for (const THudText& t : Texts) {
        if (!t.Visible || t.Text.isEmpty()) continue;
        painter.setPen(t.Color);
        const double x = t.RightAligned ? t.Pos.x() - fm.horizontalAdvance(t.Text) : t.Pos.x();
        painter.drawText(QPointF(x, t.Pos.y() + fm.ascent()), t.Text);
    }
}

}  // namespace mv::d3
