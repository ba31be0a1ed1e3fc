/*
 * Reduces geocentric places to an observer on the Earth's surface. ObserverPlace gathers latitude,
 * longitude, elevation, weather and instant into one record, adding Delta T for JDE and the local
 * sidereal angle Theta; every later step reads that record. Topocentric first sets the azimuth
 * convention that EquToHor and HorToEqu consult. It then applies parallax to the equatorial or
 * ecliptic place (fixed stars skip it), goes to horizontal coordinates when asked or when
 * refraction must be added, and comes back through HorToEqu. Last it computes the observer's
 * distance for bodies that have one and derives the apparent diameter from it.
 */
#include "engine/Topocentric.hpp"

#include <algorithm>
#include <cmath>

#include "common/Constants.hpp"
#include "engine/ApparentPlace.hpp"
#include "sources/BodyIds.hpp"
#include "time/DeltaT.hpp"

namespace mv {

namespace {

// Earth model of the parallax (Meeus ch. 11): polar / equatorial radius and
// the equatorial radius in metres.
constexpr Extended AxisRatio = 0.99664719L;
constexpr Extended EarthRadiusMetres = 6378140.0L;
// The astronomical unit of the observer's vector, metres.
constexpr Extended AUMetres = kAUinKm * 1000.0L;
// Equatorial horizontal parallax of a body at 1 AU, 8.794 arcseconds.
const Extended SinSolarParallax = std::sin(8.794L * kArcsecToRad);

// Reduces an angle to 0 .. 2 pi (2 pi itself and rounding up to it give 0).
Extended Reduce(Extended a)
{
    Extended r = std::fmod(a, kTwoPi);
    if (r < 0) r += kTwoPi;
    // A tiny negative remainder plus 2 pi can round to exactly 2 pi; setting it to 0 keeps the
    // range half-open.
    if (r >= kTwoPi) r = 0;
    return r;
}

Extended ClampedAsin(Extended x)
{
    // Clamping stops rounding just past +-1 from making asin return NaN.
    return std::asin(std::clamp(x, -1.0L, 1.0L));
}

// rho sin phi' and rho cos phi' of the observer (Meeus eq. 11.1-11.3). The
// reduced latitude u is taken with atan2 so that latitudes of +-90 degrees,
// whose tangent may come out with either sign, stay on the right pole.
void GeocentricPosition(const TObserverPlace& place, Extended& rs, Extended& rc)
{
    const Extended u = std::atan2(AxisRatio * place.SinLat, place.CosLat);
    // Elevation in metres as a fraction of the equatorial radius, added along the direction of the
    // given latitude.
    const Extended h = place.Elevation / EarthRadiusMetres;
    rs = AxisRatio * std::sin(u) + h * place.SinLat;
    rc = std::cos(u) + h * place.CosLat;
}

bool HasTopocentricDistance(int body)
{
    // Decides which bodies get a distance from TopocentricDistance in Topocentric.
    return IsPlanet(body) || body == bMoon || body == bSun || IsSmallBody(body);
}

// Equatorial (alpha, delta) of date -> ecliptic (lambda 0 .. 2 pi, beta) with
// the mean obliquity of jde.
void EquatorialToEcliptic(Extended jde, Extended alpha, Extended delta, Extended& lambda, Extended& beta)
{
    // A unit radius is enough, since only the direction is turned into the ecliptic frame.
    TVector v = ToRectangular({alpha, delta, 1.0L});
    EquToEcl(v, jde);
    const TVector s = ToSpherical(v);
    lambda = Reduce(s[0]);
    beta = s[1];
}

}  // namespace

TObserverPlace ObserverPlace(Extended latitude, Extended longitude, Extended elevation, Extended temperature,
                             Extended pressure, Extended jd)
{
    TObserverPlace p;
    p.Latitude = latitude;
    p.Longitude = longitude;
    p.Elevation = elevation;
    p.Temperature = temperature;
    p.Pressure = pressure;
    p.JD = jd;
    // deltaT is added to a JD, so its value is in days; it is looked up once per place and reused
    // through JDE.
    p.DeltaT = deltaT(jd);
    p.JDE = jd + p.DeltaT;
    p.SinLat = std::sin(latitude);
    p.CosLat = std::cos(latitude);
    // GMST in hours times pi / 12 gives radians. Subtracting the longitude makes Theta the local
    // sidereal angle with longitudes counted positive to the west, and each hour angle below is
    // Theta - alpha.
    p.Theta = GMSTHours(jd) * kPi / 12.0L - longitude;
    return p;
}

TObserverPlace ObserverPlaceDefault(Extended latitude, Extended longitude, Extended jd)
{
    return ObserverPlace(latitude, longitude, 0.0L, DefaultPlaceTemperature, DefaultPlacePressure, jd);
}

void TopocentricEquatorial(const TObserverPlace& place, Extended alpha, Extended delta, Extended distance,
                           Extended& alphaTopo, Extended& deltaTopo)
{
    Extended rs, rc;
    GeocentricPosition(place, rs, rc);
    const Extended sinP = SinSolarParallax / distance;
    const Extended h = place.Theta - alpha;
    const Extended cosDelta = std::cos(delta);
    // Both atan2 calls share den; the shift dAlpha is added to the geocentric alpha and is not
    // reduced to 0 .. 2 pi here.
    const Extended den = cosDelta - rc * sinP * std::cos(h);
    const Extended dAlpha = std::atan2(-rc * sinP * std::sin(h), den);
    deltaTopo = std::atan2((std::sin(delta) - rs * sinP) * std::cos(dAlpha), den);
    alphaTopo = alpha + dAlpha;
}

void TopocentricEcliptic(const TObserverPlace& place, Extended lambda, Extended beta, Extended distance,
                         Extended& lambdaTopo, Extended& betaTopo)
{
    Extended rs, rc;
    GeocentricPosition(place, rs, rc);
    // The obliquity of JDE turns the observer's equatorial offset into the ecliptic frame.
    const TObliquity eps = ObliquityOf(place.JDE);
    const Extended sinEps = eps.SinEps, cosEps = eps.CosEps;
    const Extended sinP = SinSolarParallax / distance;
    const Extended sinTheta = std::sin(place.Theta);
    const Extended cosBeta = std::cos(beta);
    const Extended n = std::cos(lambda) * cosBeta - rc * sinP * std::cos(place.Theta);
    lambdaTopo = std::atan2(std::sin(lambda) * cosBeta - sinP * (rs * sinEps + rc * cosEps * sinTheta), n);
    Extended b = std::atan2(std::cos(lambdaTopo) * (std::sin(beta) - sinP * (rs * cosEps - rc * sinEps * sinTheta)), n);
    // atan2 with a negative n can return a latitude beyond +-pi/2; shifting by pi folds it back
    // into the latitude range.
    if (b < -kPi / 2) b += kPi;
    if (b > kPi / 2) b -= kPi;
    betaTopo = b;
}

void EquToHor(const TObserverPlace& place, Extended alpha, Extended delta, Extended& azimuth, Extended& altitude)
{
    const Extended h = place.Theta - alpha;
    const Extended sinH = std::sin(h), cosH = std::cos(h);
    const Extended sinD = std::sin(delta), cosD = std::cos(delta);
    altitude = ClampedAsin(place.SinLat * sinD + place.CosLat * cosD * cosH);
    // atan2(sin h, cos h sin phi - tan delta cos phi), both arguments times
    // cos delta (> 0), which keeps the celestial poles finite.
    Extended a = std::atan2(sinH * cosD, cosH * cosD * place.SinLat - sinD * place.CosLat);
    // The formula counts azimuth from the south; under the north convention pi is added before
    // reducing.
    if (AzimuthCountsFromNorth()) a += kPi;
    azimuth = Reduce(a);
}

void HorToEqu(const TObserverPlace& place, Extended azimuth, Extended altitude, Extended& alpha, Extended& delta)
{
    // Undoes the pi added in EquToHor, so the formulas below see a south-based azimuth.
    const Extended a = AzimuthCountsFromNorth() ? azimuth - kPi : azimuth;
    const Extended sinA = std::sin(a), cosA = std::cos(a);
    const Extended sinAlt = std::sin(altitude), cosAlt = std::cos(altitude);
    delta = ClampedAsin(sinAlt * place.SinLat - cosAlt * cosA * place.CosLat);
    // h is the hour angle, so alpha is Theta - h, reduced to 0 .. 2 pi.
    const Extended h = std::atan2(cosAlt * sinA, sinAlt * place.CosLat + cosAlt * cosA * place.SinLat);
    alpha = Reduce(place.Theta - h);
}

Extended Refraction(Extended pressure, Extended temperature, Extended altitude)
{
    // Only the altitude's size in degrees enters, so a negative altitude gets the refraction of
    // its mirror image above the horizon.
    const Extended h = std::fabs(altitude) / kDegToRad;
    // At altitude 0, pressure 1010 and temperature 10: 10.3 / 5.11 is 2.016 degrees, whose tangent
    // 0.0352 gives 1.02 / 0.0352, about 29.0 arcminutes.
    const Extended arcmin = (pressure / 1010.0L) * 1.02L * (283.0L / (temperature + 273.0L)) /
                            std::tan((h + 10.3L / (h + 5.11L)) * kDegToRad);
    // Arcminutes to radians, ready to add to an altitude in radians.
    return arcmin / 60.0L * kDegToRad;
}

Extended TopocentricDistance(const TObserverPlace& place, const TVector& geocentric)
{
    // The Earth's radius at the latitude, as a fraction of the equatorial radius, from a short
    // cosine series.
    const Extended rho =
        0.9983271L + 0.0016764L * std::cos(2 * place.Latitude) - 0.0000035L * std::cos(4 * place.Latitude);
    const Extended r = (rho * EarthRadiusMetres + place.Elevation) / AUMetres;
    // Subtracts the observer's vector in AU, pointing at sidereal angle Theta and the latitude,
    // from the body's rectangular geocentric vector.
    const Extended x = geocentric[0] - r * place.CosLat * std::cos(place.Theta);
    const Extended y = geocentric[1] - r * place.CosLat * std::sin(place.Theta);
    const Extended z = geocentric[2] - r * place.SinLat;
    return std::sqrt(x * x + y * y + z * z);
}

TTopocentricPlace Topocentric(const TVector& geocentric, int body, const TObserverPlace& place, int azimuthMode,
                              bool refraction, int output)
{
    // Must come before EquToHor and HorToEqu, which read this convention.
    SetAzimuthConvention(azimuthMode);
    const bool star = IsFixStar(body);
    const Extended alpha = geocentric[0], delta = geocentric[1], distance = geocentric[2];
    TTopocentricPlace r{0, 0, distance, 0};

    // Topocentric equatorial place (fixed stars keep the geocentric one).
    auto equatorial = [&](Extended& a, Extended& d) {
        if (star) {
            a = alpha;
            d = delta;
        } else {
            TopocentricEquatorial(place, alpha, delta, distance, a, d);
        }
    };

    // Without refraction, ecliptic output converts to ecliptic first and applies parallax there,
    // while equatorial and horizontal output apply it in equatorial coordinates.
    if (!refraction) {
        if (output == TopocentricEclipticOutput) {
            Extended lambda, beta;
            EquatorialToEcliptic(place.JDE, alpha, delta, lambda, beta);
            if (!star) TopocentricEcliptic(place, lambda, beta, distance, lambda, beta);
            r.Lon = Reduce(lambda);
            r.Lat = beta;
        } else if (output == TopocentricEquatorialOutput) {
            Extended a, d;
            equatorial(a, d);
            r.Lon = Reduce(a);
            r.Lat = d;
        } else {
            Extended a, d;
            equatorial(a, d);
            EquToHor(place, a, d, r.Lon, r.Lat);
        }
    } else {
        Extended a, d, az, alt;
        equatorial(a, d);
        EquToHor(place, a, d, az, alt);
        alt += Refraction(place.Pressure, place.Temperature, alt);
        if (output == TopocentricEclipticOutput || output == TopocentricEquatorialOutput) {
            HorToEqu(place, az, alt, a, d);
            if (output == TopocentricEquatorialOutput) {
                r.Lon = a;
                r.Lat = d;
            } else {
                EquatorialToEcliptic(place.JDE, a, d, r.Lon, r.Lat);
            }
        } else {
            r.Lon = az;
            r.Lat = alt;
        }
    }

    if (star) {
        r.Distance = 0;
    } else if (HasTopocentricDistance(body)) {
        // The distance is topocentric in AU, and the diameter below uses it, so planets, the Moon
        // and the Sun are sized as the observer sees them.
        r.Distance = TopocentricDistance(place, ToRectangular(geocentric));
    }

    // Apparent diameter: planets, the Moon and the Sun.
    if (IsPlanet(body) || body == bMoon || body == bSun)
        r.Diameter = ApparentDiameter(BodyRadiusAU(PhysicalIndex(body)), r.Distance);
    return r;
}

}  // namespace mv
