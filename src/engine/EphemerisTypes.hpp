// The ephemeris types (the engine's EphMode setting), the twelve columns of a
// body and the sixteen global columns, by name; with the body ids
// (sources/BodyIds.hpp) these are the numbers that address the result table.
//
// The numeric values are those of the documents, the templates, the scripts
// and mvcli's options: they never change. TEphemeris keeps the type as the
// byte EphMode() (the document value) and gives it typed as EphType().
#pragma once

#include <cstdint>

#include "sources/BodyIds.hpp"

namespace mv {

// ---- ephemeris types --------------------------------------------------------

enum class TEphType : std::uint8_t {
    HelioEcliptic = 0,     // heliocentric ecliptic coordinates
    HelioEquatorial = 1,   // heliocentric equatorial coordinates
    GeoEcliptic = 2,       // geocentric apparent ecliptic coordinates
    GeoEquatorial = 3,     // geocentric apparent equatorial coordinates
    TopoEcliptic = 4,      // topocentric ecliptic coordinates
    TopoEquatorial = 5,    // topocentric equatorial coordinates
    TopoHorizontal = 6,    // azimuth and altitude
    MeanElements = 7,      // mean orbital elements of the planets, the Earth and the Moon
    LunarOscElements = 8,  // osculating elements of the Moon
    LunarLibration = 9,    // libration and position angles of the Moon
};

// Types 0, 1: the states of the planetary source, the small bodies and the stars as they are.
constexpr bool IsHeliocentric(TEphType t)
{
    return t == TEphType::HelioEcliptic || t == TEphType::HelioEquatorial;
}
// Types 2, 3: apparent places seen from the Earth's centre.
constexpr bool IsGeocentric(TEphType t)
{
    return t == TEphType::GeoEcliptic || t == TEphType::GeoEquatorial;
}
// Types 4, 5, 6: apparent places seen from the observer (nutation always on,
// equinox of date, parallax, refraction when switched on).
constexpr bool IsTopocentric(TEphType t)
{
    return t >= TEphType::TopoEcliptic && t <= TEphType::TopoHorizontal;
}
// Types 2 to 6: apparent places (light time, aberration; magnitude, phase and
// apparent diameter columns).
constexpr bool IsApparentPlace(TEphType t)
{
    return IsGeocentric(t) || IsTopocentric(t);
}
// Types 0 to 6: a place (two angles) of every body of the type, so an angular
// separation from the reference object.
constexpr bool IsPositional(TEphType t)
{
    return IsHeliocentric(t) || IsApparentPlace(t);
}
// Types 7, 8: orbital elements.
constexpr bool IsElements(TEphType t)
{
    return t == TEphType::MeanElements || t == TEphType::LunarOscElements;
}
// Types 1, 3, 5: column 0 is a right ascension.
constexpr bool IsEquatorial(TEphType t)
{
    return t == TEphType::HelioEquatorial || t == TEphType::GeoEquatorial || t == TEphType::TopoEquatorial;
}
// Types 3 to 6: column 10 holds the constellation number.
constexpr bool HasConstellationColumn(TEphType t)
{
    return t == TEphType::GeoEquatorial || IsTopocentric(t);
}

// ---- the twelve columns of a body -------------------------------------------
// A column's meaning depends on the type; the three enumerations below name
// the columns of the positional types, of the element types and of the
// libration type. Units as stored: degrees, AU, AU per day.

// Types 0 to 6.
enum TPlaceColumn : std::int32_t {
    colLongitude = 0,  // ecliptic longitude, right ascension or azimuth, 0 .. 360
    colLatitude = 1,   // ecliptic latitude, declination or altitude
    colDistance = 2,   // radius vector, geocentric or topocentric distance
    colX = 3,          // rectangular position, types 0 to 3
    colY = 4,
    colZ = 5,
    // Heliocentric types 0, 1.
    colVX = 6,  // velocity
    colVY = 7,
    colVZ = 8,
    colOrbitalVelocity = 9,  // length of the velocity vector
    // Apparent places, types 2 to 6.
    colMagnitude = 6,
    colPhase = 7,            // illuminated fraction 0 .. 1
    colDiameter = 8,         // apparent diameter, arcseconds
    colElongation = 9,       // from the Sun, type 2
    colMeanElongation = 10,  // from the mean Sun, type 2
    colConstellation = 10,   // constellation number 1 .. 88 (0 none), types 3 to 6
    colSeparation = 11,      // angular separation from the reference object, types 0 to 6
};

// Types 7 (mean elements) and 8 (the Moon's osculating elements).
enum TElementColumn : std::int32_t {
    colSemiMajorAxis = 0,  // AU (the Moon's too)
    colEccentricity = 1,
    colMeanLongitude = 2,  // type 7 only
    colPerihelion = 3,     // longitude of perihelion (perigee)
    colNode = 4,           // longitude of the ascending node
    colInclination = 5,
};

// Type 9 (lunar physical ephemeris).
enum TLibrationColumn : std::int32_t {
    colLibrationLon = 0,    // l: libration in longitude
    colLibrationLat = 1,    // b: libration in latitude
    colAxisPA = 2,          // position angle of the Moon's axis
    colSunLon = 3,          // selenographic longitude of the Sun
    colSunLat = 4,          // selenographic latitude of the Sun
    colSunColongitude = 5,  // selenographic colongitude of the Sun
    colLimbPA = 6,          // position angle of the bright limb
};

// ---- the sixteen global columns --------------------------------------------
// Values as TEphemeris::GlobalValue returns them (radians for angles, days for
// times). gcTimeSpan, gcInterval, gcJD and gcDeltaT .. gcMeanSun use the JD as
// the list stores it (UT or ET); gcLocalCalendar and gcEquationOfTime .. gcLMST
// the row's UT.
enum TGlobalColumn : std::int32_t {
    gcIndex = 0,                 // the row's list index
    gcTimeSpan = 1,              // JD of the row minus JD of the row with index 0
    gcInterval = 2,              // JD of the row minus JD of the row before (0 for the first row)
    gcJD = 3,                    // the row's JD
    gcLocalCalendar = 4,         // UT minus the local calendar's epoch (0 without a local calendar)
    gcDeltaT = 5,                // delta T
    gcObliquity = 6,             // mean obliquity of the ecliptic
    gcNutationObliquity = 7,     // nutation in obliquity
    gcNutationLongitude = 8,     // nutation in longitude
    gcGeneralPrecession = 9,     // general precession in longitude since J2000
    gcLunisolarPrecession = 10,  // lunisolar precession since J2000
    gcMeanSun = 11,              // mean longitude of the Sun minus 20.5" (aberration)
    gcEquationOfTime = 12,       // equation of time
    gcApparentTime = 13,         // local apparent solar time, as a JD
    gcGMST = 14,                 // Greenwich mean sidereal time: fraction of a turn + 2400000.5
    gcLMST = 15,                 // local mean sidereal time, as gcGMST
};

}  // namespace mv
