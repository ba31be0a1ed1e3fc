#include "starchart/ChartTransformers.hpp"

#include <cmath>
#include <numbers>

#include "engine/HorizontalConvention.hpp"
#include "engine/Observer.hpp"
#include "frames/Frames.hpp"

namespace mv {

namespace chart {

double Normalize360(double a)
{
    a = std::fmod(a, 360.0);
    if (a < 0) a += 360.0;
    if (a >= 360.0) a -= 360.0;
    return a;
}

double Normalize180(double a)
{
    a = std::fmod(a, 360.0);
    if (a <= -180.0) a += 360.0;
    if (a > 180.0) a -= 360.0;
    return a;
}

}  // namespace chart

namespace {

using chart::kRad;
using chart::Normalize180;
using chart::Normalize360;

double ClampedAsin(double x)
{
    return std::asin(x > 1 ? 1 : (x < -1 ? -1 : x));
}

}  // namespace

// ---- TS2CTransformer ------------------------------------------------------------

TS2CTransformer::TS2CTransformer()
{
    UpdateCenter();
}

void TS2CTransformer::UpdateCenter()
{
    const double g = (90.0 - CenterLat) * kRad;
    sinG_ = std::sin(g);
    cosG_ = std::cos(g);
}

void TS2CTransformer::SetPoint(double lon, double lat)
{
    Lon = lon;
    Lat = lat;
    const double a = (90.0 - lon + CenterLon) * kRad;
    const double e = lat * kRad;
    const double sinA = std::sin(a), cosA = std::cos(a);
    const double sinE = std::sin(e), cosE = std::cos(e);
    const double sinE1 = sinG_ * cosE * sinA + cosG_ * sinE;
    const double e1 = ClampedAsin(sinE1);
    const double a1 = std::atan2(cosG_ * cosE * sinA - sinG_ * sinE, cosE * cosA);
    Visible = e1 > -1e-6;
    const double rho = (90.0 - e1 / kRad) * Scale;
    X = static_cast<std::int32_t>(-std::lrint(rho * std::cos(a1)));
    Y = static_cast<std::int32_t>(std::lrint(rho * std::sin(a1)));
    if (MirrorY) Y = -Y;
    if (MirrorX) X = -X;
}

void TS2CTransformer::SetRadius(std::int32_t r)
{
    if (r <= 0) return;
    Radius = r;
    Scale = r / 90.0;
}

void TS2CTransformer::SetScale(double k)
{
    if (!(k > 0)) return;
    Radius = static_cast<std::int32_t>(std::lrint(90.0 * k));
    Scale = Radius / 90.0;
}

void TS2CTransformer::SetCenterLat(double lat)
{
    CenterLat = lat;
    UpdateCenter();
    SetPoint(Lon, Lat);
}

void TS2CTransformer::SetCenterLon(double lon)
{
    CenterLon = lon;
    SetPoint(Lon, Lat);
}

void TS2CTransformer::SetCenter(double lon, double lat)
{
    CenterLon = lon;
    CenterLat = lat;
    UpdateCenter();
    SetPoint(Lon, Lat);
}

void TS2CTransformer::ChartToSphere(double x, double y, double& lat, double& lon) const
{
    if (MirrorX) x = -x;
    if (MirrorY) y = -y;
    if (x == 0) {
        lon = Normalize360(CenterLon);
        lat = Normalize180(CenterLat - y / Scale);
        return;
    }
    const double rho = std::hypot(x, y);
    const double a1 = std::atan2(y, -x);
    const double e1 = (90.0 - rho / Scale) * kRad;
    // The point in the centre-based system, then rotated back about the x axis by -G.
    const double px = std::cos(e1) * std::cos(a1);
    const double py = std::cos(e1) * std::sin(a1);
    const double pz = std::sin(e1);
    const double qy = cosG_ * py + sinG_ * pz;
    const double qz = -sinG_ * py + cosG_ * pz;
    const double a = std::atan2(qy, px);
    lat = ClampedAsin(qz) / kRad;
    lon = Normalize360(90.0 - a / kRad + CenterLon);
}

// ---- TE2HTransformer ------------------------------------------------------------

TE2HTransformer::TE2HTransformer()
{
    Rebuild();
}

void TE2HTransformer::SetObserver(const TObserverData& observer)
{
    lat_ = static_cast<double>(observer.GeoLatitude());
    lonWest_ = static_cast<double>(observer.GeoLongitude());
    elevation_ = static_cast<double>(observer.GeoElevation());
    pressure_ = static_cast<double>(observer.Pressure());
    temperature_ = static_cast<double>(observer.Temperature());
    Rebuild();
}

void TE2HTransformer::SetPlace(double latitude, double longitudeEast, double elevation, double pressure,
                               double temperature)
{
    lat_ = latitude * kRad;
    lonWest_ = -longitudeEast * kRad;
    elevation_ = elevation;
    pressure_ = pressure;
    temperature_ = temperature;
    Rebuild();
}

void TE2HTransformer::SetTime(Extended jdUT)
{
    jd_ = jdUT;
    Rebuild();
}

void TE2HTransformer::Rebuild()
{
    place_ = ObserverPlace(lat_, lonWest_, elevation_, temperature_, pressure_, jd_);
    sinLat_ = static_cast<double>(place_.SinLat);
    cosLat_ = static_cast<double>(place_.CosLat);
}

void TE2HTransformer::EquToHor(double ra, double dec, double& azimuth, double& altitude) const
{
    const double h = static_cast<double>(place_.Theta) - ra * kRad;
    const double sinH = std::sin(h), cosH = std::cos(h);
    const double d = dec * kRad;
    const double sinD = std::sin(d), cosD = std::cos(d);
    double alt = ClampedAsin(sinLat_ * sinD + cosLat_ * cosD * cosH);
    double a = std::atan2(sinH * cosD, cosH * cosD * sinLat_ - sinD * cosLat_);
    if (AzimuthCountsFromNorth()) a += std::numbers::pi;
    if (Refraction) alt += static_cast<double>(mv::Refraction(pressure_, temperature_, alt));
    azimuth = Normalize360(a / kRad);
    altitude = alt / kRad;
}

void TE2HTransformer::HorToEqu(double azimuth, double altitude, double& ra, double& dec) const
{
    double alt = altitude * kRad;
    if (Refraction) alt -= static_cast<double>(mv::Refraction(pressure_, temperature_, alt));
    double a = azimuth * kRad;
    if (AzimuthCountsFromNorth()) a -= std::numbers::pi;
    const double sinA = std::sin(a), cosA = std::cos(a);
    const double sinAlt = std::sin(alt), cosAlt = std::cos(alt);
    dec = ClampedAsin(sinAlt * sinLat_ - cosAlt * cosA * cosLat_) / kRad;
    const double h = std::atan2(cosAlt * sinA, sinAlt * cosLat_ + cosAlt * cosA * sinLat_);
    ra = Normalize360((static_cast<double>(place_.Theta) - h) / kRad);
}

}  // namespace mv
