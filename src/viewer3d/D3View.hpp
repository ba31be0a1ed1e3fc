// TD3View: the solar system in space, the model behind the "3D-Viewer" pane.
// It keeps one path per body id 0 to 16 (the positions of the body at every
// instant of the date/time list, in scene axes), the body colours, the
// central body, the zoom and the camera, builds the scene (TScene3D) for the
// displayed instant and reads and writes the pane's document section. It
// needs no widgets: the pane, the pictures, the report and the tests use it
// alike.
//
// Scene axes: a heliocentric equatorial vector of the engine's vector table,
// turned to the ecliptic with the mean obliquity of the row's instant (of
// J2000 when the engine refers to J2000), gives X = -y, Y = x, Z = z of the
// ecliptic vector (AU).
//
// Instants: a path holds only the instants its body has data for (a small
// body: the instants its data file covers). Each position carries its list
// index, and positions of two bodies are paired by that index, never by
// their place in the path: the displayed instant picks each body's position
// at the grid's row, and a body's orbit dot is moved by the central body's
// position at the same instant (a dot without one is left out).
//
// Colours: 0x00BBGGRR values (red in the low byte).
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "viewer3d/Scene3D.hpp"

namespace mv {

class TEphemeris;
class TFreeBase;

namespace d3 {

// One position of a body (AU, scene axes) at an instant of the list.
struct TPosition {
    double JD = 0;
    double X = 0, Y = 0, Z = 0;
    std::int32_t Index = 0;  // the list index of the instant
};

// The positions of a path in list order.
class TPositionList {
public:
    void Clear() { items_.clear(); }
    void Add(const TPosition& p) { items_.push_back(p); }
    void Reserve(std::size_t n) { items_.reserve(n); }
    std::size_t Count() const { return items_.size(); }
    bool Empty() const { return items_.empty(); }
    const TPosition& operator[](std::size_t k) const { return items_[k]; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    // The position at a list index; nullptr when the body has none there.
    const TPosition* AtIndex(std::int32_t index) const;

private:
    std::vector<TPosition> items_;
};

struct TSeries {
    std::string Name;
    std::uint32_t Color = 0;
    TPositionList Positions;
    TPosition Current;        // the position at the displayed instant
    bool HasCurrent = false;  // the body has a position at the displayed instant
    bool ShowPositions = true;
    bool Visible = true;
    bool ShowPosition = true;
    std::uint8_t Body = 0;
};

}  // namespace d3

inline constexpr int kD3SeriesCount = 17;
inline constexpr int kD3ColorCount = 20;
inline constexpr int kD3GridColor = 17;
inline constexpr int kD3BackgroundColor = 18;
// The displayed bodies in their order (also that of the labels).
inline constexpr std::array<int, 13> kD3DisplayedBodies = {10, 0, 1, 13, 3, 4, 5, 6, 7, 8, 14, 15, 16};
// The bodies of the create and selection dialogs, in their order.
inline constexpr std::array<int, 12> kD3DialogBodies = {0, 1, 13, 3, 4, 5, 6, 7, 8, 14, 15, 16};

// 0x00BBGGRR <-> QColor (opaque).
QColor D3Color(std::uint32_t bgr);
std::uint32_t D3ColorValue(const QColor& c);

class TD3View {
public:
    TD3View();

    void SetEngine(const TEphemeris* eph) { eph_ = eph; }
    const TEphemeris* Engine() const { return eph_; }

    d3::TSeries& Series(int id) { return series_[static_cast<std::size_t>(id)]; }
    const d3::TSeries& Series(int id) const { return series_[static_cast<std::size_t>(id)]; }
    const std::array<std::uint32_t, kD3ColorCount>& BodyColors() const { return colors_; }
    std::uint32_t BodyColor(int i) const { return colors_[static_cast<std::size_t>(i)]; }
    int CentralBody() const { return central_; }
    // The body the scene is centred on: CentralBody, or the Sun while the
    // central body has no positions (not computed, no data).
    int EffectiveCentralBody() const;
    float ViewScale() const { return viewScale_; }
    double OptimalScale() const { return optimalScale_; }
    bool ShowGrid() const { return showGrid_; }
    bool ShowOrbits() const { return showOrbits_; }
    std::int32_t TimeIndex() const { return timeIndex_; }
    const QString& DateLabel() const { return dateLabel_; }
    // The spheres' radius in scene units (f x 0.015 / ViewScale).
    double SphereRadius() const { return sphereRadius_; }
    d3::TScene3D& Scene() { return scene_; }
    const d3::TScene3D& Scene() const { return scene_; }

    // The viewer's size in pixels: moves the date label, SetViewScale again.
    void SetViewport(QSize size);
    QSize Viewport() const { return viewport_; }

    // ---- results ----
    void AfterCalculation();
    void FillPaths();
    // Ignored for an index outside the list.
    void SetTimeIndex(std::int32_t index);
    void Redraw();
    // Some displayed body other than the Sun has positions (and is visible).
    bool HasPositions() const;

    // ---- settings ----
    void SetCentralBody(int id);
    void SetBodyColor(int id, std::uint32_t color);
    void SetBackgroundColor(std::uint32_t color);
    void SetGridColor(std::uint32_t color);
    void SetShowGrid(bool on);
    void SetShowOrbits(bool on);
    // Ignored unless 0 < s <= 6.
    void SetViewScale(double s);
    void ZoomIn() { SetViewScale(viewScale_ * 1.02); }
    void ZoomOut() { SetViewScale(viewScale_ / 1.02); }
    void ZoomOptimal() { SetViewScale(optimalScale_); }
    // Turns the root cube about the camera's axes (degrees).
    void Rotate(double pitch, double turn);
    void XYPlaneView();
    void YZPlaneView();
    // Empties and hides every path, the Sun in the middle, the XY plane, the
    // optimal zoom, grid and orbits on; colours stay.
    void Reset();

    // ---- mouse on the scene ----
    // The drag flag: cleared when a dialog opens or a document is loaded, set
    // by every mouse move; presses, releases and drags act only while set.
    void ClearDrag() { dragArmed_ = false; }
    bool DragArmed() const { return dragArmed_; }
    void MousePress(QPoint p, bool left);
    void MouseRelease(bool left);
    // Left button held: the cube turns; right button held: the camera moves
    // around it. True when the scene changed.
    bool MouseMove(QPoint p, bool left, bool right);

    // ---- pictures ----
    // The scene at width x height with a black one-pixel frame.
    QImage Picture(int width, int height) const;

    // ---- document ----
    int ToolPanelLeft = 20;
    int ToolPanelTop = 20;
    bool ToolPanelCollapsed = false;
    void SaveToDocument(TFreeBase& store, const std::string& base) const;
    // False when stored camera or cube vectors were damaged (the view was
    // reset). A store without the section resets the view.
    bool LoadFromDocument(const TFreeBase& store, const std::string& base);

    // Called after every change of the scene (the pane repaints).
    std::function<void()> OnChange;

private:
    void Changed() const;
    void BuildScene();
    void FillCurrent();

    const TEphemeris* eph_ = nullptr;
    std::array<d3::TSeries, kD3SeriesCount> series_;
    std::array<std::uint32_t, kD3ColorCount> colors_{};
    int central_ = 10;
    float viewScale_ = 0.3f;
    double optimalScale_ = 0.3;
    double sphereRadius_ = 0.05;
    bool showGrid_ = true;
    bool showOrbits_ = true;
    std::int32_t timeIndex_ = 0;
    QString dateLabel_ = QStringLiteral("Date/Time");
    QSize viewport_{400, 300};
    d3::TScene3D scene_;
    bool dragArmed_ = false;
    QPoint last_;
};

}  // namespace mv
