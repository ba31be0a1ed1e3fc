// A small 3D scene drawn with QPainter into a QImage: an orthographic camera
// aimed at a rotatable root frame (the "cube"), and below it a line grid in
// the scene's XY plane, point clouds, flat-shaded spheres sorted by depth and
// an arrow along the scene's Z axis; screen-fixed texts on top. The same code
// draws the pane, the pictures and the report's image, on screen or off.
//
// Spaces: scene axes are the axes of the root cube; the viewer space is the
// space the camera and the cube live in. The cube's Direction is its Z axis
// and its Up its Y axis, both given in viewer space (X = Up x Direction).
// The camera sits at Position, looks at the origin (the cube) and keeps Up
// as the screen's upward direction.
//
// Scale: one scene unit is SceneScale * min(width, height) / 3.2 pixels, so
// the grid, scaled by 0.3 / SceneScale, always spans 0.94 of the smaller side.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QString>
#include <cmath>
#include <vector>

namespace mv::d3 {

struct TVec3 {
    double X = 0, Y = 0, Z = 0;
};

inline TVec3 operator+(const TVec3& a, const TVec3& b)
{
    return {a.X + b.X, a.Y + b.Y, a.Z + b.Z};
}
inline TVec3 operator-(const TVec3& a, const TVec3& b)
{
    return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}
inline TVec3 operator*(const TVec3& a, double f)
{
    return {a.X * f, a.Y * f, a.Z * f};
}
inline double Dot(const TVec3& a, const TVec3& b)
{
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}
inline TVec3 Cross(const TVec3& a, const TVec3& b)
{
    return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}
inline double Length(const TVec3& a)
{
    return std::sqrt(Dot(a, a));
}
// a / |a|; the zero vector stays zero.
TVec3 Normalized(const TVec3& a);
// v turned by angle (radians) about axis (right-handed, Rodrigues).
TVec3 Rotated(const TVec3& v, const TVec3& axis, double angle);
bool IsFinite(const TVec3& a);

// The camera: where it stands, its own direction (kept, not used for the
// view: the camera is aimed at the cube) and the screen's up direction.
struct TCamera {
    TVec3 Position{50, 0, 0};
    TVec3 Direction{0, 0, -1};
    TVec3 Up{0, 0, 1};
};

// The root cube's Z axis (Direction) and Y axis (Up) in viewer space.
struct TOrientation {
    TVec3 Direction{1, 0, 0};
    TVec3 Up{0, 0, 1};
};

struct TPointCloud {
    std::vector<TVec3> Points;  // scene axes
    QColor Color;               // with its alpha
    bool Visible = true;
};

struct TSphere {
    TVec3 Center;          // scene axes
    double Radius = 0.01;  // scene units
    QColor Color;
    bool Visible = true;
};

struct THudText {
    QString Text;
    QPointF Pos;  // top-left corner, or top-right corner when RightAligned (pixels)
    bool RightAligned = false;
    QColor Color;
    bool Visible = true;
};

// Where a scene point lands on a picture of a size.
struct TProjection {
    double X = 0, Y = 0;  // pixels from the top-left corner
    double Depth = 0;     // along the line of sight (larger: farther)
};

class TScene3D {
public:
    QColor Background = Qt::black;
    TCamera Camera;
    TOrientation Cube;
    double SceneScale = 0.3;
    // The line grid from -5 to 5 in steps of 1 on X and Y, times GridScale.
    bool GridVisible = true;
    QColor GridColor = QColor(0x40, 0x40, 0x40, 77);
    double GridScale = 1;
    // The arrow at the origin along the scene's Z axis, times ArrowScale.
    bool ArrowVisible = false;
    double ArrowScale = 1;
    QColor ArrowColor = QColor::fromRgbF(0.65f, 0.65f, 0.65f);
    // Spheres are drawn at least this many pixels in radius.
    double MinSpherePixels = 4;
    // Orbit dots are square, this many pixels wide.
    int DotPixels = 2;
    std::vector<TPointCloud> Clouds;
    std::vector<TSphere> Spheres;
    std::vector<THudText> Texts;
    QString FontFamily = QStringLiteral("Arial");
    int FontPixels = 11;

    // Pixels per scene unit on a picture of the size.
    double PixelsPerUnit(int width, int height) const;
    TProjection Project(const TVec3& p, int width, int height) const;
    // Fills the whole image (any 32-bit format) with the scene.
    void Render(QImage& image) const;
    QImage Render(int width, int height) const;

    // Turns the cube about the camera's axes (degrees): turn about the screen's
    // up direction, pitch about its right direction, roll about the line of
    // sight. Positive turn moves the near side of the scene to the left,
    // positive pitch moves it up.
    void TurnCube(double pitch, double turn, double roll);
    // Moves the camera around the cube (degrees), with the same feel as
    // TurnCube: positive turn shows the scene turned to the left.
    void OrbitCamera(double pitch, double turn);

    // The camera's unit vectors in viewer space: line of sight, screen right, screen up.
    void ViewBasis(TVec3& forward, TVec3& right, TVec3& up) const;
    // The cube's unit axes in viewer space.
    void CubeBasis(TVec3& x, TVec3& y, TVec3& z) const;
};

}  // namespace mv::d3
