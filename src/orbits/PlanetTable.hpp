// The perturbing bodies of an orbit integration, tabulated once per run:
// heliocentric ecliptic J2000 positions of Mercury to Pluto, the Earth and
// the Moon (from the DE404 series or a JPL DE file, as Chebyshev fits per body
// and interval, each interval fitted when it is first asked for) and of Ceres,
// Pallas and Vesta (their orbits integrated together under the planets and
// each other, sampled every few days and interpolated).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/Extended.hpp"
#include "frames/Frames.hpp"

namespace mv {

class TDEEphemeris;

enum TPerturber : int {
    pMercury,
    pVenus,
    pEarth,
    pMoon,
    pMars,
    pJupiter,
    pSaturn,
    pUranus,
    pNeptune,
    pPluto,
    pCeres,
    pPallas,
    pVesta,
    kPerturberCount
};

// GM of the Sun, k^2 (AU^3 / day^2), the Gaussian constant of IAU 1976.
inline constexpr Extended kGMSun = 0.01720209895L * 0.01720209895L;
// The speed of light, AU per day (IAU 2009: 299792.458 km/s, AU 149597870.7 km).
inline constexpr Extended kLightAUPerDay = 173.1446326846693L;

// GM of a perturber (AU^3 / day^2): the Sun's GM divided by the mass ratios
// of JPL DE405 (Mercury 6023600, Venus 408523.71, Earth 332946.050895, Moon
// Earth / 81.30056, Mars system 3098708, Jupiter system 1047.3486, Saturn
// 3497.898, Uranus 22902.98, Neptune 19412.24, Pluto system 135200000) and
// the asteroid GMs of JPL DE440 (Ceres 62.6284, Pallas 13.665, Vesta 17.288
// km^3/s^2).
Extended PerturberGM(int perturber);
// "Mercury" ... "Vesta".
const char* PerturberName(int perturber);
// The epoch of the elements of Ceres, Pallas and Vesta as perturbers (JD
// TDB): a table with asteroids must reach it.
double AsteroidPerturberEpoch();

class TPlanetTable {
public:
    // A table over [fromJD, toJD] (TDB) from source (taken over). Raises
    // EMiravelError when the span, with its margin, is outside the source's
    // range.
    TPlanetTable(std::unique_ptr<TDEEphemeris> source, double fromJD, double toJD);
    ~TPlanetTable();
    TPlanetTable(const TPlanetTable&) = delete;
    TPlanetTable& operator=(const TPlanetTable&) = delete;

    double FromJD() const { return from_; }
    double ToJD() const { return to_; }
    // "DE404 series" or the DE file's description.
    const std::string& SourceName() const { return sourceName_; }

    // Heliocentric ecliptic J2000 position (AU) of a perturber at t (TDB),
    // within [FromJD, ToJD]. Ceres, Pallas and Vesta need PrepareAsteroids.
    TVector Position(int perturber, double t) const;
    // The Earth-Moon barycentre.
    TVector EarthMoonBarycentre(double t) const;

    // Integrates Ceres, Pallas and Vesta over the table's span (once; later
    // calls return at once). Returns false with a message in error when the
    // integration fails or progress returns false ("Cancelled.").
    bool PrepareAsteroids(std::string& error, const std::function<bool(double)>& progress = {}) const;
    bool AsteroidsReady() const { return asteroidsReady_; }

    // Largest error of the Chebyshev fits (AU) seen at the midpoints between
    // the fit nodes of the intervals fitted so far, against the source;
    // every nth interval is checked (0: none).
    double CheckFits(int body, int everyNth) const;

    // Fitted intervals so far and source evaluations spent on them.
    long SourceEvaluations() const { return evaluations_; }

private:
    struct TFit;
    // The coefficients of the interval holding t (fitted when first asked
    // for) and t's place in it, -1 .. 1.
    const double* Coefficients(int fit, double t, double& tau) const;
    TVector Evaluate(int fit, double t) const;
    TVector SourcePosition(int fit, double t) const;

    std::unique_ptr<TDEEphemeris> source_;
    std::string sourceName_;
    double from_ = 0.0, to_ = 0.0;
    Extended moonToEarth_ = 0.0L;  // 1 / (1 + EMRAT)
    mutable std::vector<TFit> fits_;
    mutable long evaluations_ = 0;

    // Ceres, Pallas, Vesta: states every asteroidStep_ days from from_.
    mutable bool asteroidsReady_ = false;
    mutable double asteroidStep_ = 4.0;
    mutable std::vector<std::array<double, 18>> asteroidStates_;
};

}  // namespace mv
