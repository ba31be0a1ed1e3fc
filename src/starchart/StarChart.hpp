// The star chart: what it holds (items with their colours and flags, the
// bright stars, faint stars and deep-sky objects, the constellation tables,
// the paths of the bodies over the date/time list), how every position is
// brought to the chart epoch, the view (centre, field of view) and the
// picture: the render pipeline in its fixed order and the two layers.
//
// Layers: the star layer holds everything but the bodies; the body layer is
// a copy of it with the bodies drawn on. Redraw renders both; a change of the
// displayed instant in an equatorial chart that is not held centred only
// recomposes the body layer (ComposeBodies). A pane paints BodyLayer().
//
// Units: degrees for every angle (right ascension 0 .. 360), Julian dates,
// astronomical units; colours 0xAARRGGBB.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/Extended.hpp"
#include "databases/StarCatalogs.hpp"
#include "starchart/ChartTransformers.hpp"

class QPainter;

namespace mv {

class TEphemeris;
class TSQLiteDB;
class TFreeBase;

inline constexpr int kChartItemCount = 61;
inline constexpr int kChartSeriesCount = 17;
inline constexpr Extended kChartDefaultEpoch = 2451544.5L;

// Chart item numbers (0 .. 16 are the body ids).
namespace chartitem {
inline constexpr int Moon = 9, Sun = 10, Shadow = 19, Stars = 20, StarNames = 21, BayerLetters = 22,
                     FlamsteedNumbers = 23, FaintStars = 24, DeepSky = 30, OpenClusters = 31, GlobularClusters = 32,
                     Nebulae = 33, PlanetaryNebulae = 34, Galaxies = 35, GalaxyClusters = 36, Boundaries = 40,
                     ConstellationNames = 41, Figures = 42, Background = 50, Grid = 51, Outline = 52, Ecliptic = 53,
                     Progress = 55, Legend = 57;
}

// The items a user can switch, with a short name for scripts and the command
// line ("mercury", "stars", "faint-stars", "deep-sky", "legend" ...) and the
// caption of the options dialog ("Show Mercury" ...).
struct TChartItemName {
    int Item;
    std::string_view Name;
    std::string_view Caption;
};
const std::vector<TChartItemName>& ChartItemNames();
// Item number of a name of ChartItemNames (case-insensitive) or of a number
// 0 .. 60; -1 when neither.
int ChartItemByName(std::string_view text);

// The 88 constellation names in the order of the label anchors (alphabetical
// by full name; Serpens once, at its first part): entry n - 1 is the name of
// CenterOnConstellation (n).
const std::vector<std::string>& ChartConstellationNames();

// The chart's own position and path types (the plots and the 3D scene have
// theirs): in namespace chart, known as TStarChart::TPosition and TSeries.
namespace chart {

// One point of a body's path: instant, distance (AU), right ascension and
// declination of date (azimuth and altitude in a horizontal chart), degrees.
struct TPosition {
    Extended JD = 0, Dist = 0, Lon = 0, Lat = 0;
    // Dist, Lon and Lat with a Euclidean norm below 1e-8: no data, never drawn.
    bool NoData() const;
};

// The path of one body (slot = body id).
struct TSeries {
    std::string Name;
    std::uint32_t Color = 0xFF000000u;
    std::vector<TPosition> Positions;  // one per list index, first to last
    TPosition Current;                 // the displayed instant
    bool ShowPositions = false;        // draw the path
    bool Visible = true;               // draw the body
    std::int32_t Body = -1;
    bool HasPositions() const { return !Positions.empty(); }
};

}  // namespace chart

// ---- symbol rules (exposed for the pane and the tests) ---------------------------

// Star symbol diameter in pixels for a visual magnitude at radius R.
int StarSymbolDiameter(double vmag, std::int32_t radius);
// Faint star diameter for a visual magnitude.
int FaintStarDiameter(double vmag);
// Whether a deep-sky object of a kind code (1 .. 7) and magnitude is drawn
// and labelled at radius R.
struct TDeepSkyVisibility {
    bool Draw = false, Label = false;
};
TDeepSkyVisibility DeepSkyVisibility(int kind, double vmag, std::int32_t radius);
// Alpha of the constellation names at radius R.
int ConstellationNameAlpha(std::int32_t radius);
// Grid steps for a scale (pixels per degree) and the centre latitude.
void GridSteps(double scale, double centerLat, int& lonStep, int& latStep);
// Diameter in pixels of a body of radius rb (AU) at distance dist (AU) and
// scale k, at least 6 (also when the computation fails).
int BodyDiameter(double rb, double dist, double scale);
// Radius (AU) of a chart body (0 .. 10); 0 for others.
double ChartBodyRadius(int body);
// Umbra and penumbra radii (AU) at the Moon's distance dMoon with the Sun at dSun.
void EarthShadowRadii(double dMoon, double dSun, double& umbra, double& penumbra);
// The Unicode Greek letter of a Bayer letter code ('a' alpha ... 'z' zeta).
QString GreekLetter(char latin);

class TStarChart {
public:
    using TPosition = chart::TPosition;
    using TSeries = chart::TSeries;

    TStarChart();
    ~TStarChart();
    TStarChart(const TStarChart&) = delete;
    TStarChart& operator=(const TStarChart&) = delete;

    // ---- items ----
    std::uint32_t ItemColor(int item) const;
    bool ItemFlag(int item) const;
    // Setting a body item (0 .. 16) also sets the Color or Visible of its series.
    void SetItemColor(int item, std::uint32_t argb);
    void SetItemFlag(int item, bool on);
    // Every flag true except 36 (galaxy clusters) and 57 (legend).
    void ResetFlags();

    // ---- catalogues ----
    // The catalogue query on the database file: mode 0 the stars to magnitude
    // 4.5, mode 1 all. Returns false (and keeps the stars it had) when the
    // database cannot be read; error then holds the reason.
    bool LoadStars(const std::string& dbFile, int mode, std::string* error = nullptr);
    bool LoadStars(TSQLiteDB& db, int mode, std::string* error = nullptr);
    // The two files, read once each (only when their item is shown and the
    // file exists); false when nothing was read.
    bool LoadFaintStars();
    bool LoadDeepSkyObjects();
    std::string FaintStarFile, DeepSkyFile;
    bool StarsLoaded() const { return starsLoaded_; }
    bool AllStarsLoaded() const { return allStarsLoaded_; }
    bool FaintStarsLoaded() const { return faintLoaded_; }
    bool DeepSkyLoaded() const { return deepSkyLoaded_; }
    bool FiguresComplete() const { return figuresComplete_; }
    const std::vector<std::unique_ptr<TStar>>& Stars() const { return stars_; }
    const std::vector<TFaintStar>& FaintStars() const { return faint_; }
    const std::vector<std::unique_ptr<TDeepSkyObject>>& DeepSkyObjects() const { return deepSky_; }
    // Replace a table (tests, other sources); positions are brought to the epoch.
    void SetStars(std::vector<std::unique_ptr<TStar>> starSlots, bool all);
    void SetDeepSkyObjects(std::vector<std::unique_ptr<TDeepSkyObject>> objects);
    void SetFaintStars(std::vector<TFaintStar> stars);

    // ---- epoch ----
    Extended Epoch() const { return epoch_; }
    // Stores the epoch, brings every star, faint star, deep-sky object and
    // label anchor to it, then redraws.
    void SetEpoch(Extended jd);
    // The label anchors at the epoch (degrees).
    const std::vector<std::array<double, 2>>& LabelPoints() const { return labels_; }

    // ---- the ephemeris and the paths ----
    // The engine the paths are read from (not owned; nullptr detaches). Sets
    // Horizontal from its type.
    void AttachEphemeris(const TEphemeris* eph);
    const TEphemeris* Ephemeris() const { return eph_; }
    // True for types 2 .. 6 in normal mode (types 4 and 5 without refraction).
    static bool ChartAvailable(const TEphemeris& eph);
    // Rebuilds the 17 paths from the result table.
    void FillPaths();
    // Selects the displayed instant (list index) and redraws what changes.
    void SetTimeIndex(std::int32_t index);
    std::int32_t TimeIndex() const { return timeIndex_; }
    // Forces the next SetTimeIndex to act (ShowChart).
    void InvalidateTimeIndex() { timeIndex_ = -9999; }
    std::array<TSeries, kChartSeriesCount>& Series() { return series_; }
    const std::array<TSeries, kChartSeriesCount>& Series() const { return series_; }
    bool HasData() const { return hasData_; }
    bool Horizontal() const { return horizontal_; }
    // The displayed instant (UT) of the horizontal system.
    Extended DisplayedInstantUT() const;

    // ---- view ----
    double ViewLongitude() const { return viewLongitude_; }
    double ViewLatitude() const { return viewLatitude_; }
    double ViewAngle() const { return viewAngle_; }
    // b clamped to [-90, 90], |b| < 0.25 becomes 0.25; a rounded to a
    // multiple of 0.25 and clamped to [2, 180]; l kept as given.
    void SetView(double a, double b, double l);
    void SetViewAngle(double a);
    void SetViewLatitude(double b);
    void SetViewLongitude(double l);
    // Centres on a chart body's displayed position (keeps the field of view);
    // false when the body has no position there.
    bool CenterOnBody(int body);
    // Centres on the label anchor of constellation n (1 .. 88, the order of
    // ChartConstellationNames) at the chart epoch, turned horizontal for the
    // displayed instant in a horizontal chart, with a 55 degree field of
    // view; false for another n.
    bool CenterOnConstellation(int n);
    std::int32_t CenteredBody = 3;
    bool HoldCentered = false;
    // 1 equatorial grid, 2 horizontal grid, 3 both (horizontal charts).
    std::int32_t GridMode = 3;

    // ---- picture ----
    // Render both layers at size (enabled drawing only).
    void Redraw(QSize size);
    void Redraw() { Redraw(size_); }
    // Star layer -> body layer with the bodies drawn on it.
    void ComposeBodies();
    const QImage& StarLayer() const { return starLayer_; }
    const QImage& BodyLayer() const { return bodyLayer_; }
    // The whole pipeline into image (its size gives the scale); bodies when withBodies.
    void RenderChart(QImage& image, bool withBodies, int smoothing = 2);
    // A new picture of the chart with bodies, opaque.
    QImage RenderImage(QSize size);
    bool DrawingEnabled = true;
    // Progress of a render in percent (5, 10, 16 ... 100), with the text
    // "Creating chart. Please wait." at 0; shown when item 55 is set.
    std::function<void(int percent, const std::string& text)> OnProgress;
    // After a redraw or a recomposition (the pane repaints).
    std::function<void()> OnChange;

    // ---- document section (base normally "Star Chart") ----
    void SaveToDocument(TFreeBase& store, const std::string& base) const;
    // Reads the view, epoch, grid mode, centred body, colours, flags and the
    // paths' ShowPositions; returns the stored HasData.
    bool LoadFromDocument(const TFreeBase& store, const std::string& base);
    // Whether a stored section can be loaded: finite view values, an epoch in
    // JD 625673.5 .. 2816787.5, a grid mode 0 .. 3 and a chart body as the
    // centred body (missing keys count with their defaults).
    static bool SectionValid(const TFreeBase& store, const std::string& base);
    // With the chart available: paths, epoch, field of view, the list's index
    // 0 (forced), centred on body; otherwise no data. Then redraws.
    void ShowChart(int body, Extended epoch, double fieldOfView);

    // ---- projection ----
    TS2CTransformer& Projector() { return s2c_; }
    const TS2CTransformer& Projector() const { return s2c_; }
    TE2HTransformer& HorizontalSystem() { return e2h_; }
    // Projects (lon, lat); convert: equatorial input turned horizontal first.
    void ProjectPoint(bool convert, double lon, double lat);
    void GridSteps(int& lonStep, int& latStep) const;
    // (lon, lat) of the given epoch from date jd (precession J2000 in between).
    static void PrecessDegrees(double& lon, double& lat, Extended fromJD, Extended toJD);
    // The right ascensions (degrees) of a boundary edge along a parallel from
    // r1 to r2: the shorter way round (across 0 when they differ by 180 or
    // more), ascending, in n + 1 steps with n = round(|r1 - r2| + 1.5).
    static void EdgePoints(double r1, double r2, std::vector<double>& out);

private:
    struct TMatrix {
        double m[3][3];
    };
    static TMatrix PrecessionMatrix(Extended fromJD, Extended toJD);
    static void Apply(const TMatrix& m, double& lon, double& lat);
    void ReduceStars();
    void ReduceFaint();
    void ReduceDeepSky();
    void SyncObserver();

    void Progress(int percent);
    void DrawHorizon(QPainter& p);
    void DrawGrid(QPainter& p, bool convert);
    void DrawOutline(QPainter& p);
    void DrawEcliptic(QPainter& p);
    void DrawBoundaries(QPainter& p);
    void DrawConstellationNames(QPainter& p);
    void DrawFigures(QPainter& p);
    void DrawDeepSky(QPainter& p);
    void DrawFaintStars(QPainter& p);
    void DrawBrightStars(QPainter& p);
    void DrawPaths(QPainter& p);
    void DrawBodies(QPainter& p);
    void DrawMoon(QPainter& p);
    void DrawLegend(QPainter& p);
    bool ProjectBody(const TPosition& pos);

    std::array<std::uint32_t, kChartItemCount> colors_{};
    std::array<bool, kChartItemCount> flags_{};
    std::vector<std::unique_ptr<TStar>> stars_;
    std::vector<TFaintStar> faint_;
    std::vector<std::unique_ptr<TDeepSkyObject>> deepSky_;
    std::vector<std::array<double, 2>> labels_;
    std::array<TSeries, kChartSeriesCount> series_;
    bool starsLoaded_ = false, allStarsLoaded_ = false, faintLoaded_ = false, deepSkyLoaded_ = false;
    bool figuresComplete_ = false;
    Extended epoch_ = kChartDefaultEpoch;
    TMatrix b1875ToEpoch_{};
    const TEphemeris* eph_ = nullptr;
    bool hasData_ = false, horizontal_ = false;
    std::int32_t timeIndex_ = 0;
    double viewLongitude_ = 90, viewLatitude_ = 0.25, viewAngle_ = 180;
    TS2CTransformer s2c_;
    TE2HTransformer e2h_;
    QSize size_;
    QImage starLayer_, bodyLayer_;
    bool rendering_ = false;
};

}  // namespace mv
