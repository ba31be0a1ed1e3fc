// The star chart's model: items, catalogues, epoch reduction, paths, view.
// The drawing lives in StarChartRender.cpp.
#include "starchart/StarChart.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "common/Constants.hpp"
#include "common/Errors.hpp"
#include "databases/SQLiteDB.hpp"
#include "engine/Ephemeris.hpp"
#include "frames/Constellations.hpp"
#include "frames/Frames.hpp"
#include "starchart/ChartConstellations.hpp"
#include "time/DateTimeList.hpp"

namespace mv {

namespace {

using chart::kRad;
using chart::Normalize180;
using chart::Normalize360;

// The body ids the chart draws.
constexpr int kChartBodies[] = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 14, 15, 16};

}  // namespace

// ---- item names -------------------------------------------------------------------

const std::vector<TChartItemName>& ChartItemNames()
{
    static const std::vector<TChartItemName> names = {
        {0, "mercury", "Show Mercury"},
        {1, "venus", "Show Venus"},
        {3, "mars", "Show Mars"},
        {4, "jupiter", "Show Jupiter"},
        {5, "saturn", "Show Saturn"},
        {6, "uranus", "Show Uranus"},
        {7, "neptune", "Show Neptune"},
        {8, "pluto", "Show Pluto"},
        {9, "moon", "Show Moon"},
        {10, "sun", "Show Sun"},
        {14, "sb1", "Show Small Body 1"},
        {15, "sb2", "Show Small Body 2"},
        {16, "sb3", "Show Small Body 3"},
        {chartitem::Stars, "stars", "Show stars"},
        {chartitem::StarNames, "names", "Show star names"},
        {chartitem::BayerLetters, "bayer", "Show Bayer letters"},
        {chartitem::FlamsteedNumbers, "flamsteed", "Show Flamsteed numbers"},
        {chartitem::FaintStars, "faint-stars", "Show faint stars"},
        {chartitem::DeepSky, "deep-sky", "Show deep sky objects"},
        {chartitem::OpenClusters, "open-clusters", "Show open clusters"},
        {chartitem::GlobularClusters, "globular-clusters", "Show globular clusters"},
        {chartitem::Nebulae, "nebulae", "Show nebula"},
        {chartitem::PlanetaryNebulae, "planetary-nebulae", "Show planetary nebula"},
        {chartitem::Galaxies, "galaxies", "Show galaxies"},
        {chartitem::GalaxyClusters, "galaxy-clusters", "Show galaxy clusters"},
        {chartitem::Boundaries, "boundaries", "Show constellation boundaries"},
        {chartitem::ConstellationNames, "constellation-names", "Show constellation names"},
        {chartitem::Figures, "figures", "Show constellations"},
        {chartitem::Grid, "grid", "Show grid"},
        {chartitem::Ecliptic, "ecliptic", "Show ecliptic"},
        {chartitem::Progress, "progress", "Show progress"},
        {chartitem::Legend, "legend", "Show legend"},
    };
    return names;
}

int ChartItemByName(std::string_view text)
{
    std::string t;
    for (char c : text)
        if (c != ' ') t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (t.empty()) return -1;
    if (std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        if (t.size() > 2) return -1;
        const int n = std::stoi(t);
        return n < kChartItemCount ? n : -1;
    }
    for (const auto& n : ChartItemNames())
        if (n.Name == t) return n.Item;
    return -1;
}

const std::vector<std::string>& ChartConstellationNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        const auto abbrev = ChartConstellationAbbrev();
        for (std::size_t k = 0; k < abbrev.size() && out.size() < static_cast<std::size_t>(kConstellationCount); ++k)
            for (int n = 1; n <= kConstellationCount; ++n)
                if (ConstellationAbbreviation(n) == abbrev[k]) {
                    out.emplace_back(ConstellationName(n));
                    break;
                }
        return out;
    }();
    return names;
}

bool chart::TPosition::NoData() const
{
    const double d = static_cast<double>(Dist), a = static_cast<double>(Lon), b = static_cast<double>(Lat);
    return std::sqrt(d * d + a * a + b * b) < 1e-8;
}

// ---- construction, items ------------------------------------------------------------

TStarChart::TStarChart()
{
    colors_.fill(0x00FFFFFFu);
    flags_.fill(true);
    // clang-format off
    const std::pair<int, std::uint32_t> defaults[] = {
        {0, 0xFF8080FFu}, {1, 0xFFC0C0C0u}, {3, 0xFFFF0000u}, {4, 0xFF008080u}, {5, 0xFFC0C0C0u},
        {6, 0xFF008000u}, {7, 0xFF800000u}, {8, 0xFF808080u}, {9, 0xFF808080u}, {10, 0xFFFFFF00u},
        {13, 0xFF0000FFu}, {14, 0xFF808080u}, {15, 0xFF808080u}, {16, 0xFF808080u}, {19, 0x80804030u},
        {20, 0xFFFFFFFFu}, {21, 0xFFBDB76Bu}, {31, 0xFFB8860Bu}, {32, 0xFFB8860Bu}, {33, 0xFF2F4F4Fu},
        {34, 0xFF8A2BE2u}, {35, 0xFF8B0000u}, {40, 0xFF000060u}, {41, 0xFF404040u}, {42, 0xFF556B2Fu},
        {50, 0xFF000000u}, {51, 0xFF303030u}, {52, 0xFF006400u}, {53, 0xFF800000u}, {54, 0xFF8B0000u},
    };
    // clang-format on
    for (const auto& [item, color] : defaults) colors_[static_cast<std::size_t>(item)] = color;
    for (auto& s : series_) s.Color = 0xFF808080u;
    stars_.resize(kStarSlots);
    s2c_.SetRadius(800);
    b1875ToEpoch_ = PrecessionMatrix(kB1875, epoch_);
    labels_.clear();
    for (const TChartPoint& p : ChartConstellationLabelPoints()) labels_.push_back({p.Lon, p.Lat});
    SetView(180, 0, 90);
}

TStarChart::~TStarChart() = default;

std::uint32_t TStarChart::ItemColor(int item) const
{
    return item >= 0 && item < kChartItemCount ? colors_[static_cast<std::size_t>(item)] : 0x00FFFFFFu;
}

bool TStarChart::ItemFlag(int item) const
{
    return item >= 0 && item < kChartItemCount && flags_[static_cast<std::size_t>(item)];
}

void TStarChart::SetItemColor(int item, std::uint32_t argb)
{
    if (item < 0 || item >= kChartItemCount) return;
    colors_[static_cast<std::size_t>(item)] = argb;
    if (item < kChartSeriesCount) series_[static_cast<std::size_t>(item)].Color = argb;
}

void TStarChart::SetItemFlag(int item, bool on)
{
    if (item < 0 || item >= kChartItemCount) return;
    flags_[static_cast<std::size_t>(item)] = on;
    if (item < kChartSeriesCount) series_[static_cast<std::size_t>(item)].Visible = on;
}

void TStarChart::ResetFlags()
{
    for (int i = 0; i < kChartItemCount; ++i) SetItemFlag(i, i != chartitem::GalaxyClusters && i != chartitem::Legend);
}

// ---- catalogues ----------------------------------------------------------------------

bool TStarChart::LoadStars(const std::string& dbFile, int mode, std::string* error)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(dbFile, ec)) {
        if (error) *error = "the star catalogue " + dbFile + " is missing";
        return false;
    }
    try {
        TSQLiteDB db(dbFile, true);
        return LoadStars(db, mode, error);
    } catch (const std::exception& e) {
        if (error) *error = "the star catalogue " + dbFile + " cannot be read: " + e.what();
        return false;
    }
}

bool TStarChart::LoadStars(TSQLiteDB& db, int mode, std::string* error)
{
    try {
        stars_ = LoadBSCStars(db, mode);
    } catch (const std::exception& e) {
        if (error) *error = std::string("the star catalogue cannot be read: ") + e.what();
        return false;
    }
    if (mode == 0 || mode == 1) starsLoaded_ = true;
    if (mode == 1) allStarsLoaded_ = true;
    figuresComplete_ = true;
    for (int hr : ChartConstellationFigures())
        if (hr > 0 && (static_cast<std::size_t>(hr) >= stars_.size() || !stars_[static_cast<std::size_t>(hr)]))
            figuresComplete_ = false;
    return true;
}

void TStarChart::SetStars(std::vector<std::unique_ptr<TStar>> starSlots, bool all)
{
    stars_ = std::move(starSlots);
    stars_.resize(kStarSlots);
    starsLoaded_ = true;
    allStarsLoaded_ = all;
    figuresComplete_ = true;
    for (int hr : ChartConstellationFigures())
        if (hr > 0 && !stars_[static_cast<std::size_t>(hr)]) figuresComplete_ = false;
    ReduceStars();
}

void TStarChart::SetDeepSkyObjects(std::vector<std::unique_ptr<TDeepSkyObject>> objects)
{
    deepSky_ = std::move(objects);
    if (deepSky_.size() > kMaxDeepSkyObjects) deepSky_.resize(kMaxDeepSkyObjects);
    deepSkyLoaded_ = true;
    ReduceDeepSky();
}

void TStarChart::SetFaintStars(std::vector<TFaintStar> stars)
{
    faint_ = std::move(stars);
    if (faint_.size() > kMaxFaintStars) faint_.resize(kMaxFaintStars);
    faintLoaded_ = true;
    ReduceFaint();
}

bool TStarChart::LoadFaintStars()
{
    if (faintLoaded_ || !ItemFlag(chartitem::FaintStars) || FaintStarFile.empty()) return false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(FaintStarFile, ec)) return false;
    std::vector<TFaintStar> stars;
    // Read at J2000 and reduced here with one matrix for all.
    if (!mv::LoadFaintStars(FaintStarFile, kChartDefaultEpoch, stars)) return false;
    SetFaintStars(std::move(stars));
    return true;
}

bool TStarChart::LoadDeepSkyObjects()
{
    if (deepSkyLoaded_ || !ItemFlag(chartitem::DeepSky) || DeepSkyFile.empty()) return false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(DeepSkyFile, ec)) return false;
    std::vector<std::unique_ptr<TDeepSkyObject>> objects;
    if (!mv::LoadDeepSkyObjects(DeepSkyFile, kChartDefaultEpoch, objects)) return false;
    SetDeepSkyObjects(std::move(objects));
    return true;
}

// ---- epoch ----------------------------------------------------------------------------

TStarChart::TMatrix TStarChart::PrecessionMatrix(Extended fromJD, Extended toJD)
{
    TMatrix m{};
    for (int c = 0; c < 3; ++c) {
        TVector v{0, 0, 0};
        v[static_cast<std::size_t>(c)] = 1;
        Precess(v, +1, fromJD);
        Precess(v, -1, toJD);
        for (int r = 0; r < 3; ++r) m.m[r][c] = static_cast<double>(v[static_cast<std::size_t>(r)]);
    }
    return m;
}

void TStarChart::Apply(const TMatrix& m, double& lon, double& lat)
{
    const double a = lon * kRad, d = lat * kRad;
    const double cd = std::cos(d);
    const double x = cd * std::cos(a), y = cd * std::sin(a), z = std::sin(d);
    const double X = m.m[0][0] * x + m.m[0][1] * y + m.m[0][2] * z;
    const double Y = m.m[1][0] * x + m.m[1][1] * y + m.m[1][2] * z;
    const double Z = m.m[2][0] * x + m.m[2][1] * y + m.m[2][2] * z;
    lon = Normalize360(std::atan2(Y, X) / kRad);
    lat = std::asin(std::clamp(Z, -1.0, 1.0)) / kRad;
}

void TStarChart::PrecessDegrees(double& lon, double& lat, Extended fromJD, Extended toJD)
{
    if (fromJD == toJD) return;
    TVector v =
        ToRectangular(TVector{static_cast<Extended>(lon) * kDegToRad, static_cast<Extended>(lat) * kDegToRad, 1});
    Precess(v, +1, fromJD);
    Precess(v, -1, toJD);
    const TVector s = ToSpherical(v);
    lon = Normalize360(static_cast<double>(s[0] / kDegToRad));
    lat = static_cast<double>(s[1] / kDegToRad);
}

void TStarChart::ReduceStars()
{
    // Each star: J2000 place plus proper motion times the years from
    // J2000, then the one precession J2000 -> epoch.
    const TMatrix m = PrecessionMatrix(J2000, epoch_);
    const double t = static_cast<double>((epoch_ - kJD2000Jan1) / 365.25L);
    for (auto& s : stars_) {
        if (!s) continue;
        double ra = static_cast<double>(s->RA2000 + s->PmRA * t), dec = static_cast<double>(s->Dec2000 + s->PmDec * t);
        Apply(m, ra, dec);
        s->RA = ra;
        s->Dec = dec;
    }
}

void TStarChart::ReduceFaint()
{
    const TMatrix m = PrecessionMatrix(J2000, epoch_);
    const double t = static_cast<double>((epoch_ - kJD2000Jan1) / 365.25L);
    for (auto& s : faint_) {
        double ra = static_cast<double>(s.RA2000 + s.PmRA * t), dec = static_cast<double>(s.Dec2000 + s.PmDec * t);
        Apply(m, ra, dec);
        s.RA = ra;
        s.Dec = dec;
    }
}

void TStarChart::ReduceDeepSky()
{
    const TMatrix m = PrecessionMatrix(J2000, epoch_);
    for (auto& o : deepSky_) {
        if (!o) continue;
        double ra = static_cast<double>(o->RA2000), dec = static_cast<double>(o->Dec2000);
        Apply(m, ra, dec);
        o->RA = ra;
        o->Dec = dec;
    }
}

void TStarChart::SetEpoch(Extended jd)
{
    epoch_ = jd;
    ReduceStars();
    if (faintLoaded_) ReduceFaint();
    if (deepSkyLoaded_) ReduceDeepSky();
    const TMatrix m = PrecessionMatrix(J2000, epoch_);
    labels_.clear();
    for (const TChartPoint& p : ChartConstellationLabelPoints()) {
        double lon = p.Lon, lat = p.Lat;
        Apply(m, lon, lat);
        labels_.push_back({lon, lat});
    }
    b1875ToEpoch_ = PrecessionMatrix(kB1875, epoch_);
    if (DrawingEnabled) Redraw();
}

// ---- ephemeris and paths ----------------------------------------------------------------

void TStarChart::AttachEphemeris(const TEphemeris* eph)
{
    eph_ = eph;
    horizontal_ = eph_ != nullptr && eph_->EphMode() == 6;
}

bool TStarChart::ChartAvailable(const TEphemeris& eph)
{
    const int mode = eph.EphMode();
    if (eph.DiffMode() != 0 || mode < 2 || mode > 6) return false;
    if ((mode == 4 || mode == 5) && eph.Refraction() != 0) return false;
    return true;
}

void TStarChart::FillPaths()
{
    hasData_ = false;
    if (eph_ == nullptr || !ChartAvailable(*eph_)) return;
    horizontal_ = eph_->EphMode() == 6;
    const TDateTimeList& list = eph_->DateTimeList();
    const bool ecliptic = eph_->EphMode() == 2 || eph_->EphMode() == 4;
    for (int b : kChartBodies) {
        hasData_ = true;
        TSeries& s = series_[static_cast<std::size_t>(b)];
        s.Body = b;
        s.Name = eph_->BodyName(b);
        s.Color = ItemColor(b);
        s.Visible = ItemFlag(b);
        s.Positions.clear();
        if (list.Count() == 0) continue;
        s.Positions.reserve(static_cast<std::size_t>(list.Count()));
        for (std::int32_t i = list.FirstIndex(); i <= list.LastIndex(); ++i) {
            TPosition p;
            p.JD = list.Items(i);
            Extended lon = eph_->Value(b, 0, i), lat = eph_->Value(b, 1, i), dist = eph_->Value(b, 2, i);
            if (ecliptic) {
                if (std::fabs(dist) < 1e-5L) {
                    lon = lat = dist = 0;
                } else {
                    TVector v = ToRectangular(TVector{lon * kDegToRad, lat * kDegToRad, 1});
                    EclToEqu(v, p.JD);
                    const TVector sph = ToSpherical(v);
                    lon = sph[0] / kDegToRad;
                    lat = sph[1] / kDegToRad;
                }
            }
            p.Dist = dist;
            p.Lon = (lon == 0 && lat == 0 && dist == 0) ? 0 : Normalize360(static_cast<double>(lon));
            p.Lat = Normalize180(static_cast<double>(lat));
            s.Positions.push_back(p);
        }
    }
}

Extended TStarChart::DisplayedInstantUT() const
{
    if (eph_ == nullptr) return epoch_;
    const TDateTimeList& list = eph_->DateTimeList();
    if (list.Count() == 0) return epoch_;
    std::int32_t i = timeIndex_;
    if (i < list.FirstIndex() || i > list.LastIndex())
        i = list.FirstIndex() <= 0 && list.LastIndex() >= 0 ? 0 : list.FirstIndex();
    return list.ItemUT(i);
}

void TStarChart::SetTimeIndex(std::int32_t index)
{
    if (!hasData_ || eph_ == nullptr) return;
    if (index == timeIndex_ && index != 0) return;
    const TDateTimeList& list = eph_->DateTimeList();
    if (index < list.FirstIndex() || index > list.LastIndex()) {
        timeIndex_ = 0;
    } else {
        timeIndex_ = index;
        for (auto& s : series_) {
            const std::size_t k = static_cast<std::size_t>(index - list.FirstIndex());
            if (k < s.Positions.size()) s.Current = s.Positions[k];
        }
    }
    if (horizontal_) {
        const bool wasEnabled = DrawingEnabled;
        DrawingEnabled = false;
        if (HoldCentered) CenterOnBody(CenteredBody);
        if (list.Count() > 0 &&
            std::fabs(static_cast<double>(list.Items(std::clamp(timeIndex_, list.FirstIndex(), list.LastIndex())) -
                                          epoch_)) > 365.25)
            SetEpoch(list.Items(std::clamp(timeIndex_, list.FirstIndex(), list.LastIndex())));
        DrawingEnabled = wasEnabled;
        if (DrawingEnabled) Redraw();
    } else if (HoldCentered) {
        const bool wasEnabled = DrawingEnabled;
        DrawingEnabled = false;
        CenterOnBody(CenteredBody);
        DrawingEnabled = wasEnabled;
        if (DrawingEnabled) Redraw();
    } else if (DrawingEnabled && !starLayer_.isNull()) {
        ComposeBodies();
        if (OnChange) OnChange();
    }
}

// ---- view -----------------------------------------------------------------------------

void TStarChart::SetView(double a, double b, double l)
{
    b = std::clamp(b, -90.0, 90.0);
    if (std::fabs(b) < 0.25) b = 0.25;
    viewLongitude_ = l;
    viewLatitude_ = b;
    s2c_.SetCenter(l, b);
    a = std::nearbyint(a * 4.0) / 4.0;
    viewAngle_ = std::clamp(a, 2.0, 180.0);
    if (size_.height() > 0) s2c_.SetScale(size_.height() / viewAngle_);
    if (DrawingEnabled) Redraw();
}

void TStarChart::SetViewAngle(double a)
{
    viewAngle_ = std::clamp(a, 2.0, 180.0);
    if (size_.height() > 0) s2c_.SetScale(size_.height() / viewAngle_);
    if (DrawingEnabled) Redraw();
}

void TStarChart::SetViewLatitude(double b)
{
    if (std::fabs(b) < 0.25) b = 0.25;
    b = std::clamp(b, -90.0, 90.0);
    viewLatitude_ = b;
    s2c_.SetCenterLat(b);
    if (DrawingEnabled) Redraw();
}

void TStarChart::SetViewLongitude(double l)
{
    viewLongitude_ = std::nearbyint(4.0 * l) / 4.0;
    s2c_.SetCenterLon(viewLongitude_);
    if (DrawingEnabled) Redraw();
}

bool TStarChart::CenterOnBody(int body)
{
    if (body < 0 || body >= kChartSeriesCount || body == 2 || body == 11 || body == 12 || body == 13) return false;
    CenteredBody = body;
    SetItemFlag(body, true);
    const TSeries& s = series_[static_cast<std::size_t>(body)];
    if (!s.HasPositions() || !s.Visible || s.Current.NoData()) return false;
    double lon = static_cast<double>(s.Current.Lon), lat = static_cast<double>(s.Current.Lat);
    if (!horizontal_) PrecessDegrees(lon, lat, s.Current.JD, epoch_);
    SetView(viewAngle_, lat, lon);
    return true;
}

bool TStarChart::CenterOnConstellation(int n)
{
    if (n < 1 || n > kConstellationCount || static_cast<std::size_t>(n) > labels_.size()) return false;
    double lon = labels_[static_cast<std::size_t>(n - 1)][0], lat = labels_[static_cast<std::size_t>(n - 1)][1];
    if (horizontal_) {
        SyncObserver();
        double az = 0, alt = 0;
        e2h_.EquToHor(lon, lat, az, alt);
        lon = az;
        lat = alt;
    }
    SetView(55, lat, lon);
    return true;
}

}  // namespace mv
