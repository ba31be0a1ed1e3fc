// TDEEphemeris: the abstract planetary source. A source computes the state of
// a body (heliocentric planets and Earth, geocentric Moon) at one instant and
// leaves it in its public output fields; the caller sets the frame, unit and
// time-scale flags before each call.
//
// Body ids (TBodyId, BodyIds.hpp): 0 Mercury, 1 Venus, 2 Earth-Moon
// barycentre, 3 Mars, 4 Jupiter, 5 Saturn, 6 Uranus, 7 Neptune, 8 Pluto,
// 9 Moon (geocentric), 10 Sun, 11 nutations, 12 librations, 13 Earth.
#pragma once

#include <cstdint>
#include <string>

#include "common/Constants.hpp"
#include "common/Extended.hpp"
#include "frames/Frames.hpp"
#include "sources/BodyIds.hpp"

namespace mv {

class TDEEphemeris {
public:
    TDEEphemeris() = default;
    TDEEphemeris(const TDEEphemeris&) = default;
    TDEEphemeris& operator=(const TDEEphemeris&) = default;
    virtual ~TDEEphemeris() = default;

    // Computes the state of `body` at t (JD; JDE when TimeIsET, else UT
    // converted with delta T). This base implementation is the prologue
    // every source runs first (descendants call it, then evaluate):
    //   1. Spherical := (0, 0, 1), Position := 0, Velocity := 0;
    //   2. TimeGiven := t, DeltaT := delta T at t (days), TimeET, Body;
    //   3. EMiravelError "Ephemeris does not contain body.\n(DE<n> Body: <b>)"
    //      when HasBody(body) is false;
    //   4. EMiravelError "Julian date out of range.\n(DE<n> JDE: <t>)" unless
    //      FirstJD <= TimeET < LastJD (NaN is out of range);
    //   5. EMiravelError "Invalid frame." when Frame is neither 0 nor 1.
    // With NeedVelocity 0 a source may skip the velocity (Velocity stays 0);
    // the position and Spherical are the same, bit for bit, as with 1. With
    // NeedSpherical 0 it may skip Spherical; Position and Velocity stay the
    // same, bit for bit.
    virtual void Compute(std::int32_t body, double t);
    // Whether the source can compute the body.
    virtual bool HasBody(std::int32_t body) const = 0;
    // Whether the source holds nutation angles (body 11).
    virtual bool HasNutations() const = 0;
    // Whether the source holds lunar libration angles (body 12).
    virtual bool HasLibrations() const = 0;

    // ---- request flags (0/1) ----
    std::uint8_t EquinoxJ2000 = 1;    // 1: equinox of JD 2451544.5, no precession to the date
    std::uint8_t Frame = 1;           // 0 ecliptic, 1 equatorial
    std::uint8_t UnitsKm = 0;         // 1: km and km/s; 0: AU and AU/day
    std::uint8_t ApplyNutation = 0;   // 1: true equinox of date
    std::uint8_t TimeIsET = 0;        // 1: t is JDE; 0: t is UT
    std::uint8_t NeedVelocity = 1;    // 0: position only, Velocity left 0 (saves the second evaluation)
    std::uint8_t EvaluateDeltaT = 1;  // 0 with TimeIsET 1: DeltaT := 0, not evaluated (t needs no conversion)
    std::uint8_t NeedSpherical = 1;   // 0: a source may leave Spherical at (0, 0, 1) (saves its arc tangents)

    // ---- results of the last Compute ----
    TVector Spherical{0.0L, 0.0L, 1.0L};  // lon or RA, lat or dec (radians), distance
    TVector Position{};                   // rectangular position
    TVector Velocity{};                   // rectangular velocity
    std::int32_t Body = bSun;             // body last computed
    double TimeGiven = 0.0;               // t as passed
    double TimeET = 0.0;                  // JDE used
    double DeltaT = 0.0;                  // delta T at t, days

    // ---- description of the source ----
    double FirstJD = 0.0;  // validity range (JDE), FirstJD <= t < LastJD
    double LastJD = 0.0;
    std::int32_t DENumber = 0;
    bool Kernel = false;  // the source reads SPK kernels (not DE binary files or a series)
    std::string Description;
    Extended AUinKm = kAUinKm;    // kilometres per AU (a DE file source: its header's)
    Extended EMRAT = 81.300585L;  // Earth/Moon mass ratio
};

}  // namespace mv
