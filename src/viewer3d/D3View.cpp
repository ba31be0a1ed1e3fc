#include "viewer3d/D3View.hpp"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "common/Constants.hpp"
#include "engine/Ephemeris.hpp"
#include "frames/Frames.hpp"
#include "store/Document.hpp"
#include "store/FreeBase.hpp"
#include "time/DateTimeList.hpp"
#include "time/JulianDate.hpp"
#include "time/TextFormats.hpp"

namespace mv {

using d3::TVec3;

namespace {

constexpr std::size_t kDateText = 2 * kD3DisplayedBodies.size();

bool IsCentralBodyId(int id)
{
    return id == 0 || id == 1 || (id >= 3 && id <= 8) || id == 10 || (id >= 13 && id <= 16);
}

bool IsSmallBodyId(int id)
{
    return id >= 14 && id <= 16;
}

TVec3 Vec(const d3::TPosition& p)
{
    return {p.X, p.Y, p.Z};
}

// f of the sphere size: 1 up to 400 pixels, then falling to 0.4 at 1120.
double SizeFactor(QSize size)
{
    const int m = std::max(size.width(), size.height());
    if (m <= 400) return 1.0;
    return std::max(1.0 - (m - 400) / 1200.0, 0.4);
}

bool Parallel(const TVec3& a, const TVec3& b)
{
    return Length(Cross(a, b)) <= 1e-6 * Length(a) * Length(b);
}

}  // namespace

const d3::TPosition* d3::TPositionList::AtIndex(std::int32_t index) const
{
    if (items_.empty()) return nullptr;
    // Full paths: the entry at its offset; paths with gaps: a binary search.
    const std::int64_t k = std::int64_t{index} - items_.front().Index;
    if (k >= 0 && k < static_cast<std::int64_t>(items_.size()) && items_[static_cast<std::size_t>(k)].Index == index)
        return &items_[static_cast<std::size_t>(k)];
    const auto it = std::lower_bound(items_.begin(), items_.end(), index,
                                     [](const TPosition& p, std::int32_t i) { return p.Index < i; });
    return it != items_.end() && it->Index == index ? &*it : nullptr;
}

QColor D3Color(std::uint32_t bgr)
{
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

std::uint32_t D3ColorValue(const QColor& c)
{
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

TD3View::TD3View()
{
    // clang-format off
    colors_ = {0x8080FF, 0xC0C0C0, 0,        0x0000FF, 0x808000, 0xC0C0C0, 0x008000, 0x000080, 0x808080, 0x808080,
               0x00FFFF, 0,        0,        0xFF0000, 0x808080, 0x808080, 0x808080, 0x404040, 0,        10};
    // clang-format on
    for (int id = 0; id < kD3SeriesCount; ++id) {
        d3::TSeries& s = Series(id);
        s.Body = static_cast<std::uint8_t>(id);
        s.Color = colors_[static_cast<std::size_t>(id)];
        s.Visible = false;
    }
    Series(10).Name = "Sun";
    scene_.Clouds.resize(kD3DisplayedBodies.size());
    scene_.Spheres.resize(kD3DisplayedBodies.size());
    scene_.Texts.resize(kDateText + 1);
    scene_.Texts[kDateText].Text = dateLabel_;
    XYPlaneView();
    SetViewScale(0.3);
    BuildScene();
}

void TD3View::Changed() const
{
    if (OnChange) OnChange();
}

int TD3View::EffectiveCentralBody() const
{
    return Series(central_).Positions.Empty() ? 10 : central_;
}

void TD3View::SetViewport(QSize size)
{
    if (size.width() < 1 || size.height() < 1) return;
    viewport_ = size;
    scene_.Texts[kDateText].Pos = QPointF(size.width() - 145, 3);
    SetViewScale(viewScale_);
}

void TD3View::AfterCalculation()
{
    SetCentralBody(central_);
    FillPaths();
    Redraw();
    if (eph_ == nullptr) return;
    // The grid's row; without one (no grid attached) the displayed instant
    // kept within the list.
    const TDateTimeList& list = eph_->DateTimeList();
    std::int32_t index = eph_->GridRowIndex();
    if (list.Count() > 0 && (index < list.FirstIndex() || index > list.LastIndex()))
        index = std::clamp(timeIndex_, list.FirstIndex(), list.LastIndex());
    SetTimeIndex(index);
}

void TD3View::FillPaths()
{
    for (int id : kD3DisplayedBodies) {
        d3::TSeries& s = Series(id);
        s.Positions.Clear();
        s.HasCurrent = false;
        if (id == 10) continue;
        s.Body = static_cast<std::uint8_t>(id);
        s.Name = eph_ != nullptr ? eph_->BodyName(id) : std::string();
        s.Color = colors_[static_cast<std::size_t>(id)];
    }
    d3::TSeries& sun = Series(10);
    sun.Name = "Sun";
    sun.Color = colors_[10];
    sun.Body = 10;
    if (eph_ == nullptr || eph_->EphMode() >= 7) return;
    sun.Visible = true;

    const TDateTimeList& list = eph_->DateTimeList();
    const bool j2000 = eph_->EquinoxJ2000() != 0;
    const Extended first = eph_->FirstJD(), last = eph_->LastJD();
    const std::size_t n = static_cast<std::size_t>(std::max(list.Count(), 0));
    for (int id : kD3DisplayedBodies) Series(id).Positions.Reserve(n);
    for (std::int32_t index = list.FirstIndex(); index <= list.LastIndex(); ++index) {
        const double jd = static_cast<double>(list.Items(index));
        const Extended jde = list.ItemET(index);
        sun.Positions.Add({jd, 0, 0, 0, index});
        const TObliquity eps = ObliquityOf(j2000 ? kJD2000Jan1 : jde);
        for (int id : kD3DisplayedBodies) {
            if (id == 10) continue;
            if (IsSmallBodyId(id) ? !eph_->BodyValidAt(id, jde) : (jde < first || jde > last)) continue;
            TVector v{eph_->VectorValue(id, 0, index), eph_->VectorValue(id, 1, index),
                      eph_->VectorValue(id, 2, index)};
            EquToEcl(v, eps);
            Series(id).Positions.Add(
                {jd, -static_cast<double>(v[1]), static_cast<double>(v[0]), static_cast<double>(v[2]), index});
        }
    }
}

void TD3View::SetTimeIndex(std::int32_t index)
{
    if (eph_ == nullptr) return;
    const TDateTimeList& list = eph_->DateTimeList();
    if (list.Count() <= 0 || index < list.FirstIndex() || index > list.LastIndex()) return;
    timeIndex_ = index;
    if (eph_->EphMode() >= 7) {
        dateLabel_ = QStringLiteral("No data available.");
    } else {
        dateLabel_ = QString::fromStdString(FormatDateTime(JDToDateTime(list.Items(index), 0), false)) +
                     (list.UseET() ? QStringLiteral(" (ET)") : QStringLiteral(" (UT)"));
    }
    FillCurrent();
    Redraw();
}

void TD3View::FillCurrent()
{
    for (int id : kD3DisplayedBodies) {
        d3::TSeries& s = Series(id);
        const d3::TPosition* p = s.Positions.AtIndex(timeIndex_);
        s.HasCurrent = p != nullptr;
        if (p != nullptr) s.Current = *p;
    }
}

void TD3View::Redraw()
{
    BuildScene();
    double m = 0;
    for (int id : kD3DisplayedBodies) {
        const d3::TSeries& s = Series(id);
        if (!s.Visible) continue;
        for (const d3::TPosition& p : s.Positions) m = std::max({m, std::abs(p.X), std::abs(p.Y), std::abs(p.Z)});
    }
    optimalScale_ = m > 0 ? 1.5 / m : 1.0;
    Changed();
}

void TD3View::BuildScene()
{
    const d3::TSeries& c = Series(EffectiveCentralBody());
    const int centralId = EffectiveCentralBody();
    int row = 0;
    for (std::size_t k = 0; k < kD3DisplayedBodies.size(); ++k) {
        const int id = kD3DisplayedBodies[k];
        const d3::TSeries& s = Series(id);
        const QColor color = D3Color(s.Color);

        d3::TPointCloud& cloud = scene_.Clouds[k];
        cloud.Points.clear();
        cloud.Visible = s.Visible && s.ShowPositions;
        cloud.Color = QColor(color.red() / 2, color.green() / 2, color.blue() / 2, 128);
        if (cloud.Visible) {
            cloud.Points.reserve(s.Positions.Count());
            for (const d3::TPosition& p : s.Positions)
                if (const d3::TPosition* q = c.Positions.AtIndex(p.Index)) cloud.Points.push_back(Vec(p) - Vec(*q));
        }

        d3::TSphere& sphere = scene_.Spheres[k];
        const bool placed = s.HasCurrent && c.HasCurrent;
        sphere.Center = placed ? Vec(s.Current) - Vec(c.Current) : TVec3{};
        sphere.Color = color;
        sphere.Radius = sphereRadius_;
        sphere.Visible = s.Visible && s.ShowPosition && placed;

        d3::THudText& name = scene_.Texts[2 * k];
        d3::THudText& dist = scene_.Texts[2 * k + 1];
        name.Text = QString::fromStdString(s.Name);
        name.Color = dist.Color = color;
        name.RightAligned = false;
        dist.RightAligned = true;
        name.Visible = dist.Visible = s.Visible;
        dist.Text.clear();
        if (s.Visible) {
            name.Pos = QPointF(5, 13 * row + 2);
            dist.Pos = QPointF(280, 13 * row + 2);
            if (id != centralId && placed)
                dist.Text = QString::asprintf("%.3f AU", Length(Vec(s.Current) - Vec(c.Current)));
            ++row;
        }
    }
    d3::THudText& date = scene_.Texts[kDateText];
    date.Text = dateLabel_;
    date.Color = D3Color(colors_[kD3GridColor]);
    date.Pos = QPointF(viewport_.width() - 145, 3);
    date.Visible = true;
    scene_.Background = D3Color(colors_[kD3BackgroundColor]);
    QColor grid = D3Color(colors_[kD3GridColor]);
    grid.setAlphaF(0.3f);
    scene_.GridColor = grid;
    scene_.GridVisible = showGrid_;
}

bool TD3View::HasPositions() const
{
    for (int id : kD3DisplayedBodies) {
        const d3::TSeries& s = Series(id);
        if (id != 10 && s.Visible && !s.Positions.Empty()) return true;
    }
    return false;
}

void TD3View::SetCentralBody(int id)
{
    central_ = IsCentralBodyId(id) ? id : 10;
    colors_[19] = static_cast<std::uint32_t>(central_);
    Redraw();
}

void TD3View::SetBodyColor(int id, std::uint32_t color)
{
    if (id < 0 || id >= kD3SeriesCount) return;
    colors_[static_cast<std::size_t>(id)] = color;
    Series(id).Color = color;
    Redraw();
}

void TD3View::SetBackgroundColor(std::uint32_t color)
{
    colors_[kD3BackgroundColor] = color;
    scene_.Background = D3Color(color);
    Changed();
}

void TD3View::SetGridColor(std::uint32_t color)
{
    colors_[kD3GridColor] = color;
    BuildScene();
    Changed();
}

void TD3View::SetShowGrid(bool on)
{
    showGrid_ = on;
    scene_.GridVisible = on;
    Changed();
}

void TD3View::SetShowOrbits(bool on)
{
    showOrbits_ = on;
    for (d3::TSeries& s : series_) s.ShowPositions = on;
    Redraw();
}

void TD3View::SetViewScale(double s)
{
    if (!(s > 0 && s <= 6)) return;
    viewScale_ = static_cast<float>(s);
    scene_.SceneScale = viewScale_;
    sphereRadius_ = SizeFactor(viewport_) * 0.015 / viewScale_;
    for (d3::TSphere& sphere : scene_.Spheres) sphere.Radius = sphereRadius_;
    scene_.GridScale = scene_.ArrowScale = 0.3 / viewScale_;
    Changed();
}

void TD3View::Rotate(double pitch, double turn)
{
    scene_.TurnCube(pitch, turn, 0);
    Changed();
}

void TD3View::XYPlaneView()
{
    scene_.Camera = {{50, 0, 0}, {0, 0, -1}, {0, 0, 1}};
    scene_.Cube = {{1, 0, 0}, {0, 0, 1}};
    Changed();
}

void TD3View::YZPlaneView()
{
    // Looking along the scene's +X axis with its Z axis (ecliptic north) up.
    scene_.Camera = {{0, 50, 0}, {0, 0, -1}, {-1, 0, 0}};
    scene_.Cube = {{-1, 0, 0}, {0, 0, 1}};
    Changed();
}

void TD3View::Reset()
{
    for (d3::TSeries& s : series_) {
        s.Positions.Clear();
        s.HasCurrent = false;
        s.Visible = false;
    }
    dateLabel_ = QStringLiteral("Date/Time");
    SetCentralBody(10);
    XYPlaneView();
    Redraw();
    SetViewScale(optimalScale_);
    SetShowOrbits(true);
    SetShowGrid(true);
}

void TD3View::MousePress(QPoint p, bool left)
{
    if (!dragArmed_) return;
    last_ = p;
    if (left) {
        scene_.ArrowVisible = true;
        Changed();
    }
}

void TD3View::MouseRelease(bool left)
{
    if (!dragArmed_ || !left) return;
    scene_.ArrowVisible = false;
    Changed();
}

bool TD3View::MouseMove(QPoint p, bool left, bool right)
{
    if (!dragArmed_) {
        // The first move after a dialog or a document only takes the position.
        dragArmed_ = true;
        last_ = p;
        return false;
    }
    const double pitch = last_.y() - p.y(), turn = last_.x() - p.x();
    last_ = p;
    if ((!left && !right) || (pitch == 0 && turn == 0)) return false;
    if (right)
        scene_.OrbitCamera(pitch, turn);
    else
        scene_.TurnCube(pitch, turn, 0);
    Changed();
    return true;
}

QImage TD3View::Picture(int width, int height) const
{
    const QSize size(std::max(width, 1), std::max(height, 1));
    d3::TScene3D scene = scene_;
    // Spheres and the date label as a viewer of the picture's size has them.
    const double radius = SizeFactor(size) * 0.015 / viewScale_;
    for (d3::TSphere& s : scene.Spheres) s.Radius = radius;
    scene.Texts[kDateText].Pos = QPointF(size.width() - 145, 3);
    scene.ArrowVisible = false;
    QImage image = scene.Render(size.width(), size.height());
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    return image;
}

// ---- document ------------------------------------------------------------------------------

void TD3View::SaveToDocument(TFreeBase& store, const std::string& base) const
{
    DeleteDocumentNode(store, base);
    auto writeVec = [&](const std::string& key, const TVec3& v) {
        store.WriteFloat(key + "\\X", v.X);
        store.WriteFloat(key + "\\Y", v.Y);
        store.WriteFloat(key + "\\Z", v.Z);
    };
    store.WriteInteger(base + "\\ShowGrid", showGrid_ ? 1 : 0);
    store.WriteInteger(base + "\\ShowOrbits", showOrbits_ ? 1 : 0);
    store.WriteInteger(base + "\\ToolPanel\\Left", ToolPanelLeft);
    store.WriteInteger(base + "\\ToolPanel\\Top", ToolPanelTop);
    store.WriteInteger(base + "\\ToolPanel\\Collapsed", ToolPanelCollapsed ? 1 : 0);
    store.WriteInteger(base + "\\Colors\\Color50", static_cast<std::int32_t>(colors_[kD3BackgroundColor]));
    store.WriteInteger(base + "\\Colors\\Color51", static_cast<std::int32_t>(colors_[kD3GridColor]));
    for (int n = 0; n < kD3SeriesCount; ++n)
        store.WriteInteger(base + "\\Colors\\Color" + std::to_string(n),
                           static_cast<std::int32_t>(colors_[static_cast<std::size_t>(n)]));
    writeVec(base + "\\Camera\\Position", scene_.Camera.Position);
    writeVec(base + "\\Camera\\Direction", scene_.Camera.Direction);
    writeVec(base + "\\Cube\\Direction", scene_.Cube.Direction);
    writeVec(base + "\\Cube\\Up", scene_.Cube.Up);
    // The screen's up direction, which the camera's position alone does not fix.
    writeVec(base + "\\Camera\\Up", scene_.Camera.Up);
    store.WriteFloat(base + "\\Scale", viewScale_);
    store.WriteInteger(base + "\\CentralBody", central_);
    for (int n = 0; n < kD3SeriesCount; ++n) {
        const d3::TSeries& s = Series(n);
        const std::string key = base + "\\Series\\Series" + std::to_string(n);
        store.WriteInteger(key + "\\Body", n);
        store.WriteString(key + "\\Name", s.Name);
        store.WriteInteger(key + "\\Color", static_cast<std::int32_t>(s.Color));
        store.WriteInteger(key + "\\Visible", s.Visible ? 1 : 0);
        store.WriteInteger(key + "\\ShowPosition", s.ShowPosition ? 1 : 0);
        store.WriteInteger(key + "\\ShowPositions", s.ShowPositions ? 1 : 0);
    }
}

bool TD3View::LoadFromDocument(const TFreeBase& store, const std::string& base)
{
    auto readBool = [&](const std::string& key, int def) { return store.ReadInteger(base + key, def) != 0; };
    auto readVec = [&](const std::string& key, const TVec3& def) {
        return TVec3{static_cast<double>(store.ReadFloat(base + key + "\\X", def.X)),
                     static_cast<double>(store.ReadFloat(base + key + "\\Y", def.Y)),
                     static_cast<double>(store.ReadFloat(base + key + "\\Z", def.Z))};
    };
    ClearDrag();
    if (store.GetEntry(base, TFBKind::Node) == nullptr) {
        // A document from before the 3D viewer: the view as reset, on the new results.
        Reset();
        AfterCalculation();
        return true;
    }
    AfterCalculation();
    SetShowGrid(readBool("\\ShowGrid", 1));
    SetShowOrbits(readBool("\\ShowOrbits", 1));
    SetBackgroundColor(static_cast<std::uint32_t>(store.ReadInteger(base + "\\Colors\\Color50", 0)));
    SetGridColor(static_cast<std::uint32_t>(store.ReadInteger(base + "\\Colors\\Color51", 8421504)));
    ToolPanelLeft = store.ReadInteger(base + "\\ToolPanel\\Left", 20);
    ToolPanelTop = store.ReadInteger(base + "\\ToolPanel\\Top", 20);
    ToolPanelCollapsed = readBool("\\ToolPanel\\Collapsed", 1);
    for (int n = 0; n < kD3SeriesCount; ++n)
        colors_[static_cast<std::size_t>(n)] =
            static_cast<std::uint32_t>(store.ReadInteger(base + "\\Colors\\Color" + std::to_string(n), 16777215));

    d3::TCamera camera;
    camera.Position = readVec("\\Camera\\Position", scene_.Camera.Position);
    camera.Direction = readVec("\\Camera\\Direction", scene_.Camera.Direction);
    camera.Up = readVec("\\Camera\\Up", scene_.Camera.Up);
    d3::TOrientation cube;
    cube.Direction = readVec("\\Cube\\Direction", scene_.Cube.Direction);
    cube.Up = readVec("\\Cube\\Up", scene_.Cube.Up);
    bool intact = true;
    for (const TVec3& v : {camera.Position, camera.Direction, camera.Up, cube.Direction, cube.Up})
        if (!d3::IsFinite(v) || Length(v) < 1e-9) intact = false;
    if (intact && (Parallel(cube.Direction, cube.Up) || Parallel(camera.Position, camera.Up))) intact = false;
    if (intact) {
        scene_.Camera = camera;
        scene_.Cube = cube;
    } else {
        XYPlaneView();
    }

    central_ = store.ReadInteger(base + "\\CentralBody", central_);
    for (int n = 0; n < kD3SeriesCount; ++n) {
        d3::TSeries& s = Series(n);
        const std::string key = "\\Series\\Series" + std::to_string(n);
        s.Name = store.ReadString(base + key + "\\Name", "");
        s.Color = static_cast<std::uint32_t>(store.ReadInteger(base + key + "\\Color", 1));
        s.Visible = readBool(key + "\\Visible", 1);
        s.ShowPosition = readBool(key + "\\ShowPosition", 1);
        s.ShowPositions = readBool(key + "\\ShowPositions", 1);
    }
    AfterCalculation();
    const auto scale = static_cast<double>(store.ReadFloat(base + "\\Scale", viewScale_));
    if (intact && scale > 0 && scale <= 6)
        SetViewScale(scale);
    else
        SetViewScale(optimalScale_);
    return intact;
}

}  // namespace mv
