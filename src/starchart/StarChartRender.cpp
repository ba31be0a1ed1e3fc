// The star chart's picture: the render pipeline in its fixed order (background,
// horizon, grids, outline, ecliptic, boundaries, names, figures, deep-sky
// objects, faint stars, bright stars, paths, bodies, legend), the two layers,
// and the symbol rules of the objects.
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "common/Constants.hpp"
#include "engine/Ephemeris.hpp"
#include "engine/HorizontalConvention.hpp"
#include "engine/Observer.hpp"
#include "engine/Topocentric.hpp"
#include "frames/Constellations.hpp"
#include "frames/Frames.hpp"
#include "starchart/ChartConstellations.hpp"
#include "starchart/StarChart.hpp"
#include "time/DateTimeList.hpp"
#include "time/DeltaT.hpp"

namespace mv {

namespace {

using chart::kRad;
using chart::Normalize360;

int Round(double v)
{
    return static_cast<int>(std::lrint(v));
}

QColor Argb(std::uint32_t c)
{
    return QColor::fromRgba(c);
}

QColor WithAlpha(std::uint32_t c, std::uint32_t alpha)
{
    return QColor::fromRgba((c & 0x00FFFFFFu) | (alpha << 24));
}

// A named font with a generic sans-serif fallback.
QFont ChartFont(const char* family, double points, bool bold = false, bool italic = false)
{
    QFont f(QString::fromLatin1(family));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// Fonts of the chart: Arial 8 points (labels), the Greek letters at 10 points,
// the indices and small labels at 6 points.
struct TChartFonts {
    QFont Label = ChartFont("Arial", 8);
    QFont Greek = ChartFont("Arial", 10);
    QFont Small = ChartFont("Arial", 6);
    QFontMetrics LabelM{Label}, GreekM{Greek}, SmallM{Small};
};

// Text with its left edge at left, centred vertically on y.
void TextLeftCentered(QPainter& p, const QFontMetrics& fm, int left, int y, const QString& text)
{
    const int top = y - fm.height() / 2;
    p.drawText(QPoint(left, top + fm.ascent()), text);
}

void TextRightCentered(QPainter& p, const QFontMetrics& fm, int right, int y, const QString& text)
{
    TextLeftCentered(p, fm, right - fm.horizontalAdvance(text), y, text);
}

// A circle of diameter n at (x, y): bounding box from (x - n div 2, y - n div 2).
QRect Circle(int x, int y, int n)
{
    return QRect(x - n / 2, y - n / 2, n, n);
}

// Runs of consecutive visible points drawn as polylines.
class TLineRun {
public:
    explicit TLineRun(QPainter& p) : p_(p) {}
    ~TLineRun() { Flush(); }
    void Add(bool visible, int x, int y)
    {
        if (!visible) {
            Flush();
            return;
        }
        poly_.append(QPoint(x, y));
    }
    void Flush()
    {
        if (poly_.size() >= 2) p_.drawPolyline(poly_);
        poly_.clear();
    }

private:
    QPainter& p_;
    QPolygon poly_;
};

// Angular distance of two points, degrees.
double AngularDistance(double lon1, double lat1, double lon2, double lat2)
{
    const double c = std::sin(lat1 * kRad) * std::sin(lat2 * kRad) +
                     std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * std::cos((lon1 - lon2) * kRad);
    return std::acos(std::clamp(c, -1.0, 1.0)) / kRad;
}

// Radius band of the symbol tables: 0 for R >= 6000 ... 5 for R < 800.
int Band(std::int32_t r)
{
    if (r >= 6000) return 0;
    if (r >= 4000) return 1;
    if (r >= 2000) return 2;
    if (r >= 1200) return 3;
    if (r >= 800) return 4;
    return 5;
}

}  // namespace

// ---- symbol rules -------------------------------------------------------------------

int StarSymbolDiameter(double vmag, std::int32_t radius)
{
    // clang-format off
    static constexpr double kLimits[] = {-1, 0, 1, 2, 3, 4, 4.5, 5, 5.5, 6};
    static constexpr int kSizes[11][6] = {
        {14, 14, 14, 12, 12, 8}, {14, 14, 12, 10, 10, 7}, {14, 12, 10, 8, 8, 6}, {12, 10, 8, 6, 6, 5},
        {12, 8, 6, 5, 4, 4},     {10, 7, 5, 4, 3, 3},     {8, 6, 4, 3, 2, 2},    {8, 6, 4, 3, 2, 1},
        {6, 5, 3, 2, 1, 1},      {6, 5, 3, 2, 1, 0},      {4, 4, 2, 1, 0, 0},
    };
    // clang-format on
    int row = 10;
    for (int i = 0; i < 10; ++i)
        if (vmag <= kLimits[i]) {
            row = i;
            break;
        }
    return kSizes[row][Band(radius)];
}

int FaintStarDiameter(double vmag)
{
    if (vmag <= 7) return 4;
    if (vmag <= 8) return 3;
    if (vmag < 9) return 2;
    return 1;
}

TDeepSkyVisibility DeepSkyVisibility(int kind, double vmag, std::int32_t radius)
{
    const int band = Band(radius);
    if (band == 0) return {true, true};
    TDeepSkyVisibility v;
    switch (kind) {
        case 1:
        case 2:
        case 7: {
            static constexpr double kLabel[] = {0, 6.5, 4, 3, 2, 1}, kDraw[] = {0, 7, 5.5, 5, 3.5, 2};
            v.Draw = vmag < kDraw[band];
            v.Label = vmag < kLabel[band];
            break;
        }
        case 4: {
            static constexpr double kLabel[] = {0, 8, 7, 6, 4, 1}, kDraw[] = {0, 11, 9.5, 8.5, 6.5, 4};
            v.Draw = vmag < kDraw[band];
            v.Label = vmag < kLabel[band];
            break;
        }
        case 3:
            if (band == 1) v.Draw = v.Label = vmag < 10;
            if (band == 2) v.Draw = v.Label = vmag < 7.5;
            break;
        case 6:
            if (band == 1) v.Draw = v.Label = vmag <= 10;
            if (band == 2) v.Draw = v.Label = vmag < 7.5;
            break;
        default:
            break;
    }
    return v;
}

int ConstellationNameAlpha(std::int32_t radius)
{
    if (radius <= 1000) return 255;
    const int a = Round(255.0 - (radius - 1000) * 16.0 / 1000.0);
    return a < 80 ? 128 : a;
}

void GridSteps(double scale, double centerLat, int& lonStep, int& latStep)
{
    latStep = 15;
    for (int s : {10, 5, 2, 1})
        if (s * scale > 150) latStep = s;
    lonStep = 15;
    const double lonScale = scale * std::cos(centerLat * kRad);
    for (int s : {10, 5, 2, 1})
        if (s * lonScale > 150) lonStep = s;
}

int BodyDiameter(double rb, double dist, double scale)
{
    if (!(dist > 0) || !(rb > 0) || rb / dist > 1) return 6;
    const double d = std::round(2.0 * std::asin(rb / dist) / kRad * scale);
    if (!std::isfinite(d) || d < 6) return 6;
    return static_cast<int>(d);
}

double ChartBodyRadius(int body)
{
    static constexpr double kDiameterKm[] = {4878, 12104, 0, 6794.4, 142984, 120536, 51120, 49528, 2300};
    if (body >= 0 && body <= 8 && body != 2) return kDiameterKm[body] / 2.0 / 149597870.0;
    if (body == 9) return 1.16178e-5;
    if (body == 10) return 0.0046524686;
    return 0;
}

void EarthShadowRadii(double dMoon, double dSun, double& umbra, double& penumbra)
{
    constexpr double RE = 4.263536639926758e-5, RS = 0.0046524686;
    umbra = RE - dMoon * (RS - RE) / dSun;
    const double u = dSun / (RS / RE + 1.0);
    penumbra = (u + dMoon) * RE / u;
}

QString GreekLetter(char latin)
{
    switch (latin) {
        case 'a':
            return QStringLiteral("\u03B1");
        case 'b':
            return QStringLiteral("\u03B2");
        case 'c':
            return QStringLiteral("\u03C7");
        case 'd':
            return QStringLiteral("\u03B4");
        case 'e':
            return QStringLiteral("\u03B5");
        case 'f':
            return QStringLiteral("\u03C6");
        case 'g':
            return QStringLiteral("\u03B3");
        case 'h':
            return QStringLiteral("\u03B7");
        case 'i':
            return QStringLiteral("\u03B9");
        case 'j':
            return QStringLiteral("\u03D5");
        case 'k':
            return QStringLiteral("\u03BA");
        case 'l':
            return QStringLiteral("\u03BB");
        case 'm':
            return QStringLiteral("\u03BC");
        case 'n':
            return QStringLiteral("\u03BD");
        case 'o':
            return QStringLiteral("\u03BF");
        case 'p':
            return QStringLiteral("\u03C0");
        case 'q':
            return QStringLiteral("\u03B8");
        case 'r':
            return QStringLiteral("\u03C1");
        case 's':
            return QStringLiteral("\u03C3");
        case 't':
            return QStringLiteral("\u03C4");
        case 'u':
            return QStringLiteral("\u03C5");
        case 'v':
            return QStringLiteral("\u03D6");
        case 'w':
            return QStringLiteral("\u03C9");
        case 'x':
            return QStringLiteral("\u03BE");
        case 'y':
            return QStringLiteral("\u03C8");
        case 'z':
            return QStringLiteral("\u03B6");
        default:
            return QString(QChar::fromLatin1(latin));
    }
}

// ---- projection ------------------------------------------------------------------------

void TStarChart::ProjectPoint(bool convert, double lon, double lat)
{
    if (convert) {
        double az = 0, alt = 0;
        e2h_.EquToHor(lon, lat, az, alt);
        lon = az;
        lat = alt;
    }
    s2c_.MirrorX = horizontal_;
    s2c_.MirrorY = false;
    s2c_.SetPoint(lon, lat);
}

void TStarChart::GridSteps(int& lonStep, int& latStep) const
{
    mv::GridSteps(s2c_.Scale, s2c_.CenterLat, lonStep, latStep);
}

// ---- layers -----------------------------------------------------------------------------

void TStarChart::SyncObserver()
{
    if (eph_ == nullptr) return;
    horizontal_ = eph_->EphMode() == 6;
    e2h_.SetObserver(eph_->Observer());
    e2h_.Refraction = eph_->Refraction() != 0;
    e2h_.SetTime(DisplayedInstantUT());
    SetAzimuthConvention(eph_->AzimuthMode());
}

void TStarChart::Redraw(QSize size)
{
    if (rendering_) return;
    size_ = size;
    if (size.isEmpty()) return;
    SyncObserver();
    if (starLayer_.size() != size) starLayer_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    RenderChart(starLayer_, false, 2);
    ComposeBodies();
    if (OnChange) OnChange();
}

void TStarChart::ComposeBodies()
{
    if (starLayer_.isNull()) return;
    bodyLayer_ = starLayer_.copy();
    QPainter p(&bodyLayer_);
    p.translate(bodyLayer_.width() / 2, bodyLayer_.height() / 2);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    if (hasData_) DrawBodies(p);
}

QImage TStarChart::RenderImage(QSize size)
{
    const std::int32_t radius = s2c_.Radius;
    SyncObserver();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    RenderChart(image, true, 2);
    s2c_.SetRadius(radius);
    return image.convertToFormat(QImage::Format_RGB32);
}

void TStarChart::Progress(int percent)
{
    if (OnProgress && ItemFlag(chartitem::Progress))
        OnProgress(percent, percent == 0 ? "Creating chart. Please wait." : "");
}

void TStarChart::RenderChart(QImage& image, bool withBodies, int smoothing)
{
    rendering_ = true;
    Progress(0);
    QPainter p(&image);
    p.fillRect(image.rect(), Argb(ItemColor(chartitem::Background)));
    if (image.height() > 0) s2c_.SetScale(image.height() / viewAngle_);
    p.translate(image.width() / 2, image.height() / 2);
    p.setRenderHint(QPainter::Antialiasing, smoothing >= 1);
    p.setRenderHint(QPainter::TextAntialiasing, smoothing >= 1);
    if (hasData_) {
        QPainterPath clip;
        const int r = s2c_.Radius + 1;
        clip.addEllipse(QRect(-r, -r, 2 * r, 2 * r));
        p.setClipPath(clip);
        Progress(5);
        if (horizontal_) DrawHorizon(p);
        if (ItemFlag(chartitem::Grid)) {
            if (!horizontal_) {
                DrawGrid(p, false);
            } else {
                if (GridMode == 2 || GridMode == 3) DrawGrid(p, false);
                if (GridMode == 1 || GridMode == 3) DrawGrid(p, true);
            }
        }
        Progress(10);
        DrawOutline(p);
        Progress(16);
        if (ItemFlag(chartitem::Ecliptic)) DrawEcliptic(p);
        Progress(18);
        if (ItemFlag(chartitem::Boundaries)) DrawBoundaries(p);
        Progress(22);
        if (ItemFlag(chartitem::ConstellationNames)) DrawConstellationNames(p);
        Progress(24);
        if (ItemFlag(chartitem::Figures) && figuresComplete_) DrawFigures(p);
        Progress(28);
        if (ItemFlag(chartitem::DeepSky) && deepSkyLoaded_) DrawDeepSky(p);
        Progress(35);
        if (ItemFlag(chartitem::Stars) && ItemFlag(chartitem::FaintStars) && faintLoaded_ && s2c_.Radius >= 6000)
            DrawFaintStars(p);
        Progress(50);
        if (ItemFlag(chartitem::Stars)) DrawBrightStars(p);
        Progress(80);
        if (!horizontal_) DrawPaths(p);
        Progress(90);
        if (withBodies) DrawBodies(p);
        Progress(98);
        p.setClipping(false);
        if (ItemFlag(chartitem::Legend)) {
            p.resetTransform();
            DrawLegend(p);
        }
    }
    Progress(100);
    rendering_ = false;
}

// ---- sky layers -----------------------------------------------------------------------------

void TStarChart::DrawHorizon(QPainter& p)
{
    const QColor bg = Argb(ItemColor(chartitem::Background));
    auto ground = [](int c) { return std::clamp(Round((0.68 * c / 255.0 + 0.16) * 255.0), 0, 255); };
    const QColor groundColor(ground(bg.red()), ground(bg.green()), ground(bg.blue()));
    QPolygon horizon;
    for (int az = 0; az < 360; ++az) {
        ProjectPoint(false, az, 0);
        horizon.append(QPoint(s2c_.X, s2c_.Y));
    }
    p.setPen(Qt::NoPen);
    const int r = s2c_.Radius + 1;
    if (s2c_.CenterLat > 0.2) {
        p.setBrush(groundColor);
        p.drawEllipse(QRect(-r, -r, 2 * r, 2 * r));
        p.setBrush(QColor(bg.red(), bg.green(), bg.blue()));
        p.drawPolygon(horizon);
    } else {
        p.setBrush(groundColor);
        p.drawPolygon(horizon);
    }
    // Compass labels.
    const int radius = s2c_.Radius;
    const double points = radius < 2000 ? 11 : radius < 3000 ? 12 : radius < 4000 ? 14 : 16;
    const QFont font = ChartFont("Arial", points, true);
    const QFontMetrics fm(font);
    p.setFont(font);
    p.setPen(Argb(ItemColor(chartitem::Stars)));
    static const char* const kFromSouth[] = {"S", "SW", "W", "NW", "N", "NE", "E", "SE"};
    static const char* const kFromNorth[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    const bool north = AzimuthCountsFromNorth();
    for (int k = 0; k < 8; ++k) {
        ProjectPoint(false, 45.0 * k, 0);
        if (!s2c_.Visible) continue;
        const QString text = QString::fromLatin1(north ? kFromNorth[k] : kFromSouth[k]);
        p.drawText(QPoint(s2c_.X - fm.horizontalAdvance(text) / 2, s2c_.Y + 10 + fm.ascent()), text);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Argb(ItemColor(chartitem::Grid)), 2));
    p.drawPolygon(horizon);
}

void TStarChart::DrawGrid(QPainter& p, bool convert)
{
    p.setPen(QPen(Argb(ItemColor(chartitem::Grid)), 1, Qt::SolidLine));
    p.setBrush(Qt::NoBrush);
    int lonStep = 15, latStep = 15;
    GridSteps(lonStep, latStep);
    const int nMax = 90 / latStep - 1;
    for (int n = -nMax; n <= nMax; ++n) {
        TLineRun run(p);
        for (int lon = 0; lon <= 360; ++lon) {
            ProjectPoint(convert, lon, n * latStep);
            run.Add(s2c_.Visible, s2c_.X, s2c_.Y);
        }
    }
    for (int i = 0; i < 360 / lonStep; ++i) {
        TLineRun run(p);
        for (int lat = -(90 - latStep); lat <= 90 - latStep; ++lat) {
            ProjectPoint(convert, i * lonStep, lat);
            run.Add(s2c_.Visible, s2c_.X, s2c_.Y);
        }
    }
}

void TStarChart::DrawOutline(QPainter& p)
{
    p.setPen(QPen(Argb(ItemColor(chartitem::Outline)), 1));
    p.setBrush(Qt::NoBrush);
    const int r = s2c_.Radius;
    p.drawEllipse(QRect(-r, -r, 2 * r, 2 * r));
}

void TStarChart::DrawEcliptic(QPainter& p)
{
    const double eps = static_cast<double>(MeanObliquity(epoch_));
    const double ce = std::cos(eps), se = std::sin(eps);
    auto toEqu = [&](double lambda, double beta, double& ra, double& dec) {
        const double l = lambda * kRad, b = beta * kRad;
        ra = Normalize360(std::atan2(std::sin(l) * ce - std::tan(b) * se, std::cos(l)) / kRad);
        dec = std::asin(std::clamp(std::sin(b) * ce + std::cos(b) * se * std::sin(l), -1.0, 1.0)) / kRad;
    };
    QPen pen(Argb(ItemColor(chartitem::Ecliptic)), 1, Qt::DashLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    {
        TLineRun run(p);
        for (int l = 0; l <= 360; ++l) {
            double ra = 0, dec = 0;
            toEqu(l, 0, ra, dec);
            ProjectPoint(horizontal_, ra, dec);
            run.Add(s2c_.Visible, s2c_.X, s2c_.Y);
        }
    }
    const QFont font = ChartFont("Arial", 6);
    const QFontMetrics fm(font);
    p.setFont(font);
    const int step = s2c_.Radius <= 2000 ? 10 : 5;
    const double b = 5.0 / s2c_.Scale;
    QPen tickPen(Argb(ItemColor(chartitem::Ecliptic)), 1);
    for (int l = 0; l < 360; l += step) {
        double ra = 0, dec = 0;
        toEqu(l, b, ra, dec);
        ProjectPoint(horizontal_, ra, dec);
        if (!s2c_.Visible) continue;
        const QPoint a(s2c_.X, s2c_.Y);
        toEqu(l, -b, ra, dec);
        ProjectPoint(horizontal_, ra, dec);
        if (!s2c_.Visible) continue;
        const QPoint c(s2c_.X, s2c_.Y);
        p.setPen(tickPen);
        p.drawLine(a, c);
        const QString text = QString::number(l) + QChar(0x00B0);
        p.drawText(QPoint(c.x() - fm.horizontalAdvance(text) / 2, c.y() + 2 + fm.ascent()), text);
    }
}

void TStarChart::DrawBoundaries(QPainter& p)
{
    p.setPen(QPen(Argb(ItemColor(chartitem::Boundaries)), 1, Qt::SolidLine));
    p.setBrush(Qt::NoBrush);
    const auto points = ChartConstellationBoundaries();
    const auto start = ChartConstellationBoundaryStart();
    std::vector<double> pieceLon, pieceLat;
    auto drawPiece = [&]() {
        TLineRun run(p);
        for (std::size_t i = 0; i < pieceLon.size(); ++i) {
            double lon = pieceLon[i], lat = pieceLat[i];
            Apply(b1875ToEpoch_, lon, lat);
            ProjectPoint(horizontal_, lon, lat);
            run.Add(s2c_.Visible, s2c_.X, s2c_.Y);
        }
    };
    for (std::size_t k = 0; k + 1 < start.size(); ++k) {
        const std::size_t first = static_cast<std::size_t>(start[k] - 1);
        const std::size_t end = static_cast<std::size_t>(start[k + 1] - 1);
        for (std::size_t i = first; i < end; ++i) {
            const TChartPoint& a = points[i];
            const TChartPoint& b = points[i + 1 < end ? i + 1 : first];
            double r1 = a.Lon * 15.0, r2 = b.Lon * 15.0;
            double d1 = a.Lat, d2 = b.Lat;
            pieceLon.clear();
            pieceLat.clear();
            if (std::fabs(r1 - r2) < 1e-5) {
                if (d1 < d2) std::swap(d1, d2);
                const int n = std::max(1, Round(d1 - d2 + 1.5));
                for (int j = 0; j <= n; ++j) {
                    pieceLon.push_back(r1);
                    pieceLat.push_back(d2 + j * (d1 - d2) / n);
                }
            } else {
                EdgePoints(r1, r2, pieceLon);
                pieceLat.assign(pieceLon.size(), d1);
            }
            drawPiece();
        }
    }
}

void TStarChart::EdgePoints(double r1, double r2, std::vector<double>& out)
{
    out.clear();
    if (std::fabs(r1 - r2) >= 180.0) {
        if (r1 > 180.0)
            r1 -= 360.0;
        else
            r2 -= 360.0;
    }
    if (r1 < r2) std::swap(r1, r2);
    const int n = std::max(1, Round(r1 - r2 + 1.5));
    for (int j = 0; j <= n; ++j) out.push_back(r2 + j * (r1 - r2) / n);
}

void TStarChart::DrawConstellationNames(QPainter& p)
{
    const int alpha = ConstellationNameAlpha(s2c_.Radius);
    p.setPen(WithAlpha(ItemColor(chartitem::ConstellationNames), static_cast<std::uint32_t>(alpha)));
    const QFont font = ChartFont("Arial", std::max(1, Round(s2c_.Radius / 50.0)));
    const QFontMetrics fm(font);
    p.setFont(font);
    const auto abbrev = ChartConstellationAbbrev();
    for (std::size_t k = 0; k < labels_.size() && k < abbrev.size(); ++k) {
        ProjectPoint(horizontal_, labels_[k][0], labels_[k][1]);
        if (!s2c_.Visible) continue;
        const QString text = QString::fromLatin1(abbrev[k].data(), static_cast<qsizetype>(abbrev[k].size()));
        p.drawText(QPoint(s2c_.X - fm.horizontalAdvance(text) / 2, s2c_.Y - fm.height() / 2 + fm.ascent()), text);
    }
}

void TStarChart::DrawFigures(QPainter& p)
{
    p.setPen(QPen(Argb(ItemColor(chartitem::Figures)), 1));
    p.setBrush(Qt::NoBrush);
    const auto fig = ChartConstellationFigures();
    bool newLine = true;
    bool prevVisible = false;
    QPoint prev;
    for (std::size_t i = 0; i + 1 < fig.size(); ++i) {
        const int hr = fig[i];
        if (hr <= 0) {
            newLine = true;
            continue;
        }
        const TStar* s =
            static_cast<std::size_t>(hr) < stars_.size() ? stars_[static_cast<std::size_t>(hr)].get() : nullptr;
        if (s == nullptr) {
            newLine = true;
            continue;
        }
        ProjectPoint(horizontal_, static_cast<double>(s->RA), static_cast<double>(s->Dec));
        const QPoint pt(s2c_.X, s2c_.Y);
        if (!newLine && prevVisible && s2c_.Visible) p.drawLine(prev, pt);
        prev = pt;
        prevVisible = s2c_.Visible;
        newLine = false;
    }
}

// ---- catalogue objects ------------------------------------------------------------------------

void TStarChart::DrawDeepSky(QPainter& p)
{
    const std::int32_t radius = s2c_.Radius;
    const double k = s2c_.Scale;
    TChartFonts fonts;
    p.setFont(fonts.Label);
    // North on the chart from HR 424.
    bool haveNorth = false;
    int xN = 0, yN = 0;
    if (stars_.size() > 424 && stars_[424]) {
        ProjectPoint(horizontal_, static_cast<double>(stars_[424]->RA), static_cast<double>(stars_[424]->Dec));
        xN = s2c_.X;
        yN = s2c_.Y;
        haveNorth = true;
    }
    for (const auto& o : deepSky_) {
        if (!o) continue;
        const int kind = o->KindCode();
        int item = 0;
        switch (kind) {
            case 1:
            case 2:
                item = chartitem::OpenClusters;
                break;
            case 3:
                item = chartitem::GlobularClusters;
                break;
            case 4:
                item = chartitem::Galaxies;
                break;
            case 5:
                item = chartitem::GalaxyClusters;
                break;
            case 6:
                item = chartitem::PlanetaryNebulae;
                break;
            case 7:
                item = chartitem::Nebulae;
                break;
            default:
                continue;
        }
        if (!ItemFlag(item)) continue;
        const double vmag = static_cast<double>(o->Vmag);
        const TDeepSkyVisibility vis = DeepSkyVisibility(kind, vmag, radius);
        if (!vis.Draw) continue;
        ProjectPoint(horizontal_, static_cast<double>(o->RA), static_cast<double>(o->Dec));
        if (!s2c_.Visible) continue;
        const int x = s2c_.X, y = s2c_.Y;
        double size = 0, minor = 0;
        int pa = -1;
        if (auto* oc = dynamic_cast<const TOpenCluster*>(o.get())) size = static_cast<double>(oc->Size);
        if (auto* gc = dynamic_cast<const TGlobularCluster*>(o.get())) size = static_cast<double>(gc->Size);
        if (auto* gx = dynamic_cast<const TGalaxy*>(o.get())) {
            size = static_cast<double>(gx->Size);
            minor = static_cast<double>(gx->SizeMinor);
            pa = gx->PositionAngle;
        }
        if (auto* gcl = dynamic_cast<const TGalaxyCluster*>(o.get())) size = static_cast<double>(gcl->Size);
        if (auto* pn = dynamic_cast<const TPlanetaryNebula*>(o.get())) size = static_cast<double>(pn->Size);
        if (auto* nb = dynamic_cast<const TNebula*>(o.get())) size = static_cast<double>(nb->Size);
        int d = std::max(4, Round(k * size / 60.0));
        QColor labelColor;
        bool centredLabel = false;
        switch (kind) {
            case 2:
                p.setPen(Qt::NoPen);
                p.setBrush(WithAlpha(ItemColor(chartitem::Nebulae), 0x80));
                p.drawEllipse(Circle(x, y, d));
                [[fallthrough]];
            case 1:
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(Argb(ItemColor(chartitem::OpenClusters)), 1, Qt::DotLine));
                p.drawEllipse(Circle(x, y, d));
                labelColor = Argb(ItemColor(chartitem::OpenClusters));
                break;
            case 7:
                p.setPen(Qt::NoPen);
                p.setBrush(WithAlpha(ItemColor(chartitem::Nebulae), 0x80));
                p.drawEllipse(Circle(x, y, d));
                labelColor = Argb(ItemColor(chartitem::Nebulae));
                break;
            case 3:
                p.setPen(Qt::NoPen);
                p.setBrush(WithAlpha(ItemColor(chartitem::GlobularClusters), 0xA0));
                p.drawEllipse(Circle(x, y, d));
                labelColor = WithAlpha(ItemColor(chartitem::GlobularClusters), 0xA0);
                break;
            case 6:
                p.setPen(Qt::NoPen);
                p.setBrush(WithAlpha(ItemColor(chartitem::PlanetaryNebulae), 0xFF));
                p.drawEllipse(Circle(x, y, d));
                labelColor = Argb(ItemColor(chartitem::PlanetaryNebulae));
                break;
            case 5:
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(Argb(ItemColor(chartitem::Galaxies)), 1, Qt::DotLine));
                p.drawEllipse(Circle(x, y, d));
                labelColor = Argb(ItemColor(chartitem::Galaxies));
                break;
            case 4: {
                const int dm = std::max(3, Round(k * minor / 60.0));
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(Argb(ItemColor(chartitem::Galaxies)), 1));
                if (pa >= 0 && d > 20) {
                    double a = 0;
                    const int dx = xN - x, dy = yN - y;
                    if (haveNorth && dy != 0) a = 180.0 - std::atan2(dx, dy) / kRad;
                    p.save();
                    p.translate(x, y);
                    p.rotate(Round(a - pa) - 90);
                    p.drawEllipse(QRect(-d / 2, -dm / 2, d, dm));
                    p.restore();
                    centredLabel = d > 60;
                } else {
                    p.drawEllipse(QRect(x - d / 2, y - dm / 2, d, dm));
                }
                labelColor = Argb(ItemColor(chartitem::Galaxies));
                break;
            }
            default:
                break;
        }
        if (!vis.Label) continue;
        QString name = QString::fromStdString(o->Name);
        if (name.startsWith(QLatin1String("NGC "))) name = name.mid(4);
        p.setPen(labelColor);
        if (centredLabel)
            p.drawText(QPoint(x - fonts.LabelM.horizontalAdvance(name) / 2,
                              y - fonts.LabelM.height() / 2 + fonts.LabelM.ascent()),
                       name);
        else
            TextLeftCentered(p, fonts.LabelM, x + d / 2 + 3, y, name);
    }
}

void TStarChart::DrawFaintStars(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Argb(ItemColor(chartitem::Stars)));
    for (const TFaintStar& s : faint_) {
        ProjectPoint(horizontal_, static_cast<double>(s.RA), static_cast<double>(s.Dec));
        if (!s2c_.Visible) continue;
        p.drawEllipse(Circle(s2c_.X, s2c_.Y, FaintStarDiameter(static_cast<double>(s.Vmag))));
    }
}

void TStarChart::DrawBrightStars(QPainter& p)
{
    const std::int32_t radius = s2c_.Radius;
    TChartFonts fonts;
    const QColor starColor = Argb(ItemColor(chartitem::Stars));
    const QColor labelColor = Argb(ItemColor(chartitem::StarNames));
    const QColor background = Argb(ItemColor(chartitem::Background));
    const bool names = ItemFlag(chartitem::StarNames), bayer = ItemFlag(chartitem::BayerLetters),
               flamsteed = ItemFlag(chartitem::FlamsteedNumbers);
    for (const auto& sp : stars_) {
        if (!sp) continue;
        const TStar& s = *sp;
        ProjectPoint(horizontal_, static_cast<double>(s.RA), static_cast<double>(s.Dec));
        if (!s2c_.Visible) continue;
        const int x = s2c_.X, y = s2c_.Y;
        const int n = StarSymbolDiameter(static_cast<double>(s.Vmag), radius);
        const int h = n / 2;
        // Symbol.
        if (n > 0) {
            if (!s.MarkAsVariable) {
                p.setPen(Qt::NoPen);
                p.setBrush(starColor);
                p.drawEllipse(Circle(x, y, n));
            } else if (h < 3) {
                p.setPen(QPen(starColor, 1));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(Circle(x, y, n));
            } else {
                p.setPen(Qt::NoPen);
                p.setBrush(starColor);
                p.drawEllipse(Circle(x, y, n));
                p.setPen(QPen(background, 1));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(QRect(x - h + 2, y - h + 2, n - 4, n - 4));
            }
        }
        int m = 0;
        if (s.MarkAsDouble && h > 1) {
            const int len = h <= 3 ? 2 : 3;
            p.setPen(QPen(starColor, 1));
            p.drawLine(x - h, y, x - h - len, y);
            p.drawLine(x + h, y, x - h + n + len, y);
            m = 2;
        }
        const bool drawName = n > 5 && !s.Name.empty() && names;
        const bool drawBayer = n > 3 && !s.Bayer.empty() && radius > 999 && bayer;
        const bool drawFlamsteed = n >= 4 && s.Flamsteed >= 1 && radius >= 3000 && flamsteed && !drawName;
        if (!drawName && !drawBayer && !drawFlamsteed) continue;
        p.setPen(labelColor);
        if (drawName) {
            const QString name = QString::fromStdString(s.Name);
            p.setFont(fonts.Label);
            if (drawBayer)
                TextRightCentered(p, fonts.LabelM, x - h - m, y, name);
            else
                TextLeftCentered(p, fonts.LabelM, x + h + m + 2, y, name);
        }
        if (drawBayer) {
            const int left = x + h + m + 2;
            QString letter, index;
            const QFont* letterFont = &fonts.Label;
            const QFontMetrics* letterM = &fonts.LabelM;
            if (s.Bayer[0] == '*' && s.Bayer.size() >= 2) {
                letter = GreekLetter(s.Bayer[1]);
                index = QString::fromStdString(s.Bayer.substr(2));
                letterFont = &fonts.Greek;
                letterM = &fonts.GreekM;
            } else {
                letter = QString::fromStdString(s.Bayer.substr(0, 1));
                index = QString::fromStdString(s.Bayer.substr(1));
            }
            const int top = y - letterM->height() / 2;
            p.setFont(*letterFont);
            p.drawText(QPoint(left, top + letterM->ascent()), letter);
            if (!index.isEmpty()) {
                p.setFont(fonts.Small);
                p.drawText(QPoint(left + letterM->horizontalAdvance(letter) + 1, top + fonts.SmallM.ascent()), index);
            }
        }
        if (drawFlamsteed) {
            p.setFont(fonts.Small);
            TextRightCentered(p, fonts.SmallM, x - h - m, y, QString::number(s.Flamsteed));
        }
    }
}

// ---- bodies -----------------------------------------------------------------------------------

void TStarChart::DrawPaths(QPainter& p)
{
    if (!hasData_) return;
    std::unordered_map<double, TMatrix> matrices;
    p.setPen(Qt::NoPen);
    for (const TSeries& s : series_) {
        if (!s.HasPositions() || !s.Visible || !s.ShowPositions) continue;
        p.setBrush(Argb(s.Color));
        for (const TPosition& pos : s.Positions) {
            if (pos.NoData()) continue;
            const double jd = static_cast<double>(pos.JD);
            auto it = matrices.find(jd);
            if (it == matrices.end()) it = matrices.emplace(jd, PrecessionMatrix(pos.JD, epoch_)).first;
            double lon = static_cast<double>(pos.Lon), lat = static_cast<double>(pos.Lat);
            Apply(it->second, lon, lat);
            ProjectPoint(false, lon, lat);
            if (s2c_.Visible) p.drawEllipse(Circle(s2c_.X, s2c_.Y, 2));
        }
    }
}

bool TStarChart::ProjectBody(const TPosition& pos)
{
    double lon = static_cast<double>(pos.Lon), lat = static_cast<double>(pos.Lat);
    if (!horizontal_) PrecessDegrees(lon, lat, pos.JD, epoch_);
    ProjectPoint(false, lon, lat);
    return s2c_.Visible;
}

void TStarChart::DrawBodies(QPainter& p)
{
    const double k = s2c_.Scale;
    TChartFonts fonts;
    p.setFont(fonts.Label);
    std::vector<int> candidates;
    for (int b = 0; b < kChartSeriesCount; ++b) {
        const TSeries& s = series_[static_cast<std::size_t>(b)];
        if (s.HasPositions() && s.Visible && !s.Current.NoData() && s.Body != chartitem::Moon) candidates.push_back(b);
    }
    while (true) {
        int best = -1;
        Extended bestDist = 0;
        for (int b : candidates) {
            const Extended d = series_[static_cast<std::size_t>(b)].Current.Dist;
            if (d > 0 && (best < 0 || d > bestDist)) {
                best = b;
                bestDist = d;
            }
        }
        if (best < 0) break;
        candidates.erase(std::find(candidates.begin(), candidates.end(), best));
        const TSeries& s = series_[static_cast<std::size_t>(best)];
        const int body = s.Body >= 0 ? s.Body : best;
        const int d = body <= 10 ? BodyDiameter(ChartBodyRadius(body), static_cast<double>(s.Current.Dist), k) : 6;
        if (!ProjectBody(s.Current)) continue;
        const int x = s2c_.X, y = s2c_.Y;
        p.setPen(Qt::NoPen);
        p.setBrush(Argb(s.Color));
        p.drawEllipse(Circle(x, y, d));
        p.setPen(Argb(s.Color));
        TextLeftCentered(p, fonts.LabelM, x + d / 2 + 2, y, QString::fromStdString(s.Name));
    }
    DrawMoon(p);
}

void TStarChart::DrawMoon(QPainter& p)
{
    const TSeries& moon = series_[chartitem::Moon];
    const TSeries& sun = series_[chartitem::Sun];
    if (!moon.HasPositions() || !sun.HasPositions() || !ItemFlag(chartitem::Moon) || moon.Current.NoData()) return;
    const double k = s2c_.Scale;
    const double delta = static_cast<double>(moon.Current.Dist);
    const int d = BodyDiameter(1.16178e-5, delta, k);
    double moonLon = static_cast<double>(moon.Current.Lon), moonLat = static_cast<double>(moon.Current.Lat);
    if (!horizontal_) PrecessDegrees(moonLon, moonLat, moon.Current.JD, epoch_);
    ProjectPoint(false, moonLon, moonLat);
    if (!s2c_.Visible) return;
    const int x = s2c_.X, y = s2c_.Y;
    const std::uint32_t moonColor = ItemColor(chartitem::Moon);
    TChartFonts fonts;
    p.setFont(fonts.Label);
    p.setPen(Argb(moonColor));
    TextLeftCentered(p, fonts.LabelM, x + d / 2 + 2, y, QStringLiteral("Moon"));

    // Phase from the elongation (positions of date).
    const double e = AngularDistance(static_cast<double>(moon.Current.Lon), static_cast<double>(moon.Current.Lat),
                                     static_cast<double>(sun.Current.Lon), static_cast<double>(sun.Current.Lat)) *
                     kRad;
    const double phaseAngle = std::atan2(std::sin(e), delta - std::cos(e));
    const double f = (1.0 + std::cos(phaseAngle)) / 2.0;
    // Bright limb towards the Sun's image.
    double sunLon = static_cast<double>(sun.Current.Lon), sunLat = static_cast<double>(sun.Current.Lat);
    if (!horizontal_) PrecessDegrees(sunLon, sunLat, sun.Current.JD, epoch_);
    ProjectPoint(false, sunLon, sunLat);
    const int dx = s2c_.X - x, dy = s2c_.Y - y;
    const double angle = dy == 0 ? 0.0 : 90.0 - std::atan2(dx, dy) / kRad;

    const int side = d + 5;
    const int c = d / 2 + 1;
    QImage disc(side, side, QImage::Format_ARGB32_Premultiplied);
    disc.fill(Qt::transparent);
    {
        QPainter q(&disc);
        q.setRenderHint(QPainter::Antialiasing, true);
        q.translate(c, c);
        q.rotate(angle);
        const QColor lit = Argb(moonColor);
        const QColor dark(lit.red() / 2, lit.green() / 2, lit.blue() / 2);
        const QRect box(-d / 2, -d / 2, d, d);
        q.setPen(Qt::NoPen);
        q.setBrush(dark);
        q.drawEllipse(box);
        q.save();
        q.setClipRect(QRect(0, -side, side, 2 * side));
        q.setBrush(lit);
        q.drawEllipse(box);
        q.restore();
        const int w = std::abs(Round((0.5 - f) * d));
        const QRect term(-w, -d / 2, 2 * w, d);
        if (f <= 0.5) {
            q.setClipRect(QRect(0, -side, side, 2 * side));
            q.setBrush(dark);
        } else {
            q.setBrush(lit);
        }
        q.drawEllipse(term);
    }
    p.drawImage(QPoint(x - c, y - c), disc);

    // The Earth's shadow around the anti-solar point.
    double shLon = Normalize360(sunLon + 180.0), shLat = -sunLat;
    if (eph_ != nullptr && (eph_->EphMode() == 4 || eph_->EphMode() == 5) && delta > 0) {
        Extended jdUT = moon.Current.JD;
        if (eph_->DateTimeList().UseET()) jdUT = ETToUT(jdUT);
        const TObserverData& obs = eph_->Observer();
        const TObserverPlace place =
            ObserverPlace(obs.GeoLatitude(), obs.GeoLongitude(), obs.GeoElevation(), 15.0L, 1010.0L, jdUT);
        Extended a = 0, dd = 0;
        TopocentricEquatorial(place, shLon * kDegToRad, shLat * kDegToRad, delta, a, dd);
        shLon = Normalize360(static_cast<double>(a / kDegToRad));
        shLat = static_cast<double>(dd / kDegToRad);
    }
    if (AngularDistance(shLon, shLat, moonLon, moonLat) >= 1.8) return;
    double ru = 0, rp = 0;
    EarthShadowRadii(delta, static_cast<double>(sun.Current.Dist), ru, rp);
    ProjectPoint(false, shLon, shLat);
    const int sx = s2c_.X, sy = s2c_.Y;
    const std::uint32_t sc = ItemColor(chartitem::Shadow);
    const QColor shadow = WithAlpha(sc, (sc >> 24) & 0x80u);
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    const int dp = Round(2.0 * std::asin(std::min(1.0, rp / delta)) / kRad * k);
    const int du = ru > 0 ? Round(2.0 * std::asin(std::min(1.0, ru / delta)) / kRad * k) : 0;
    p.drawEllipse(Circle(sx, sy, dp));
    if (du > 0) p.drawEllipse(Circle(sx, sy, du));
}

// ---- legend -------------------------------------------------------------------------------------

void TStarChart::DrawLegend(QPainter& p)
{
    const int x0 = 10, y0 = 10;
    p.setPen(Qt::NoPen);
    p.setBrush(Argb(ItemColor(chartitem::Background)));
    p.drawRect(x0, y0, 240, 231);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Argb(ItemColor(chartitem::Grid)), 1));
    p.drawRect(x0 + 3, y0 + 3, 234, 225);
    const QFont font = ChartFont("Arial", 8, false, true);
    const QFontMetrics fm(font);
    const int half = fm.height() / 2;
    auto text = [&](int row, const char* t) {
        p.setFont(font);
        p.setPen(Argb(ItemColor(chartitem::Stars)));
        p.drawText(QPoint(x0 + 75, y0 + row - half + fm.ascent()), QString::fromUtf8(t));
    };
    auto disc = [&](int cx, int cy, int n, const QColor& c) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(Circle(cx, cy, n));
    };
    auto ring = [&](int cx, int cy, int n, const QColor& c, Qt::PenStyle style) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(c, 1, style));
        p.drawEllipse(Circle(cx, cy, n));
    };
    const QColor star = Argb(ItemColor(chartitem::Stars));
    int dia = 10;
    for (int cx : {15, 27, 39, 51, 63}) {
        disc(x0 + cx, y0 + 15, dia, star);
        dia -= 2;
    }
    text(15, "stars (different mag.)");
    disc(x0 + 15, y0 + 37, 10, star);
    ring(x0 + 15, y0 + 37, 6, Argb(ItemColor(chartitem::Grid)), Qt::SolidLine);
    disc(x0 + 35, y0 + 37, 10, star);
    p.setPen(QPen(star, 1));
    p.drawLine(x0 + 26, y0 + 37, x0 + 44, y0 + 37);
    text(37, "variable / double (multiple) star");
    ring(x0 + 18, y0 + 59, 18, Argb(ItemColor(chartitem::OpenClusters)), Qt::DotLine);
    text(59, "open cluster");
    disc(x0 + 18, y0 + 81, 18, Argb(ItemColor(chartitem::GlobularClusters)));
    text(81, "globular cluster");
    disc(x0 + 18, y0 + 103, 18, Argb(ItemColor(chartitem::Nebulae)));
    text(103, "nebula");
    disc(x0 + 18, y0 + 125, 18, Argb(ItemColor(chartitem::Nebulae)));
    ring(x0 + 18, y0 + 125, 18, Argb(ItemColor(chartitem::OpenClusters)), Qt::DotLine);
    text(125, "open cluster  with nebulosity");
    disc(x0 + 15, y0 + 147, 8, Argb(ItemColor(chartitem::PlanetaryNebulae)));
    text(147, "planetary nebula");
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Argb(ItemColor(chartitem::Galaxies)), 1));
    p.drawEllipse(QRect(x0 + 18 - 8, y0 + 169 - 5, 16, 10));
    text(169, "galaxy");
    p.setPen(QPen(Argb(ItemColor(chartitem::Ecliptic)), 1, Qt::DashLine));
    p.drawLine(x0 + 10, y0 + 191, x0 + 56, y0 + 191);
    text(191, "ecliptic");
    p.setPen(QPen(Argb(ItemColor(chartitem::Boundaries)), 1, Qt::SolidLine));
    p.drawLine(x0 + 10, y0 + 213, x0 + 56, y0 + 213);
    text(213, "constellation boundaries");
}

}  // namespace mv
