// The star chart's two coordinate transformers.
//
// TS2CTransformer (sphere to chart): azimuthal equidistant projection centred
// on (CenterLon, CenterLat): the distance of a pixel from the chart centre is
// proportional to the angular distance of the point from the centre point,
// Scale pixels per degree, Radius pixels for 90 degrees. Pixels are relative
// to the chart centre, x to the right, y downward. Without mirroring north is
// up and increasing longitude runs to the left (the sky as seen from inside);
// MirrorX turns that round (horizontal charts: increasing azimuth to the right).
//
// TE2HTransformer (equatorial to horizontal): the observer's horizontal
// system for one instant (UT), with optional refraction, in degrees; the
// azimuth follows the process-wide convention (engine/HorizontalConvention.hpp).
#pragma once

#include <cstdint>
#include <numbers>

#include "engine/Topocentric.hpp"

namespace mv {

// The chart computes in double: degrees to radians, and angles brought to
// [0, 360) and (-180, 180].
namespace chart {
inline constexpr double kRad = std::numbers::pi / 180.0;
double Normalize360(double a);
double Normalize180(double a);
}  // namespace chart

class TObserverData;

class TS2CTransformer {
public:
    TS2CTransformer();

    // Projects (lon, lat) in degrees: sets Lon, Lat, X, Y and Visible (the
    // point lies less than 90 degrees + 1e-6 rad from the centre).
    void SetPoint(double lon, double lat);
    // Ignored unless r > 0: Radius := r, Scale := r / 90.
    void SetRadius(std::int32_t r);
    // Ignored unless k > 0: Radius := round(90 k), Scale := Radius / 90.
    void SetScale(double k);
    // Set the projection centre (degrees) and project the last point again.
    void SetCenterLat(double lat);
    void SetCenterLon(double lon);
    void SetCenter(double lon, double lat);
    // The inverse projection of the pixel (x, y) relative to the centre, with
    // the same mirror flags: lon in [0, 360), lat in degrees.
    void ChartToSphere(double x, double y, double& lat, double& lon) const;

    std::int32_t Radius = 400;
    double Scale = 400.0 / 180.0;
    std::int32_t X = 0, Y = 0;
    double Lat = 0, Lon = 0;
    double CenterLat = 90, CenterLon = 0;
    bool Visible = false;
    bool MirrorX = false, MirrorY = false;

private:
    void UpdateCenter();
    double sinG_ = 0, cosG_ = 1;
};

class TE2HTransformer {
public:
    TE2HTransformer();

    // Takes the observer's place and weather (pressure, temperature, elevation).
    void SetObserver(const TObserverData& observer);
    // Observer given directly: latitude, longitude EAST positive (degrees),
    // elevation (m), pressure (hPa), temperature (C).
    void SetPlace(double latitude, double longitudeEast, double elevation, double pressure, double temperature);
    // The instant (UT).
    void SetTime(Extended jdUT);
    Extended Time() const { return jd_; }

    // Right ascension and declination of date -> azimuth and altitude; with
    // Refraction the refraction for the observer's weather is added.
    void EquToHor(double ra, double dec, double& azimuth, double& altitude) const;
    // The inverse: the refraction is taken off first.
    void HorToEqu(double azimuth, double altitude, double& ra, double& dec) const;

    bool Refraction = false;
    const TObserverPlace& Place() const { return place_; }

private:
    void Rebuild();
    double lat_ = 0, lonWest_ = 0, elevation_ = 0, pressure_ = 1010, temperature_ = 20;
    Extended jd_ = 2451544.5L;
    TObserverPlace place_{};
    double sinLat_ = 0, cosLat_ = 1;
};

}  // namespace mv
