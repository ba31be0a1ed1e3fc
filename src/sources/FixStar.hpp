// Fixed stars: a star's catalogue data for the epoch J2000 (position, proper
// motion, magnitude, Bright Star Catalogue number, constellation) and the
// place computed from it for a requested time: mean or apparent right
// ascension and declination and ecliptic longitude and latitude.
//
// Units: angles in radians, proper motions in arcseconds per year, times as
// JD in TT (the dynamical time scale). All arithmetic in 80-bit Extended.
//
// Proper motion in right ascension is stored as catalogues give it, mu-alpha
// times cos(declination) (an angle on the sky, Bright Star Catalogue
// convention: Polaris +0.038"/yr); the place computation divides it by
// cos(DEC2000) before adding it to the right ascension.
//
// Non-finite catalogue values are stored as given and give non-finite places;
// no operation raises an error except ReadLegacy on a malformed stream.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/Extended.hpp"

namespace mv {

class TValueReader;

// Number 1 .. 88 of the constellation whose abbreviation, full name or
// genitive equals text, compared without regard to the case of ASCII letters
// ("Tau", "TAURUS", "tauri" -> the number of Taurus). When several match, the
// last constellation in the list wins; 0 when none matches. No trimming.
int ConstellationOfText(std::string_view text);

// Annual aberration of an equatorial direction (alpha, delta) for JD t (TT):
// the classical formula with the terms of the eccentricity of the Earth's
// orbit (Meeus, Astronomical Algorithms, eq. 23.3; constant of aberration
// kappa = 20.49552"), Sun's true longitude from the mean longitude (Meeus
// eq. 25.2) and the equation of the centre, mean obliquity of t (Laskar).
// Returns the corrections in radians to add to alpha and delta. The Earth's velocity is the heliocentric one of
// a Keplerian orbit (the eccentricity terms included, as J2000 catalogues carry
// no E-terms); the Sun's motion about the barycentre (up to 0.01") and the
// second-order terms (0.001") are left out. The right-ascension term grows as
// 1 / cos(delta) and is meaningless within a few arcseconds of the poles.
void AnnualAberration(Extended alpha, Extended delta, Extended t, Extended& dAlpha, Extended& dDelta);

class TFixStar {
public:
    using TEvent = std::function<void(TFixStar&)>;

    TFixStar();
    TFixStar(const TFixStar&) = delete;
    TFixStar& operator=(const TFixStar&) = delete;

    // ---- catalogue data (J2000) ----
    const std::string& Name() const { return name_; }
    Extended Magnitude() const { return magnitude_; }
    std::int32_t HR() const { return hr_; }
    Extended RA2000() const { return ra2000_; }                        // radians
    Extended DEC2000() const { return dec2000_; }                      // radians
    Extended pmRA() const { return pmRA_; }                            // mu-alpha cos(delta), "/yr
    Extended pmDEC() const { return pmDEC_; }                          // "/yr
    const std::string& Cns() const { return cns_; }                    // abbreviation
    const std::string& ConstellationName() const { return cnsName_; }  // full name

    // ---- switches ----
    bool Nutation() const { return nutation_; }
    bool Aberration() const { return aberration_; }
    bool Precession() const { return precession_; }

    // ---- computed place ----
    Extended Epoch() const { return epoch_; }    // JD of the computed place
    Extended RA() const { return ra_; }          // 0 .. 2 pi
    Extended DEC() const { return dec_; }        // -pi .. pi
    Extended Longitude() const { return lon_; }  // 0 .. 2 pi
    Extended Latitude() const { return lat_; }   // -pi .. pi
    // Set when position data changed, cleared by Compute.
    bool Changed() const { return changed_; }

    // Setters act only when the value differs from the stored one.
    // Name, magnitude and HR fire OnChange.
    void SetName(const std::string& value);
    void SetMagnitude(Extended value);
    void SetHR(std::int32_t value);
    // Catalogue position and motion and the three switches fire OnChange,
    // then set the changed flag and fire OnPositionChange.
    void SetRA2000(Extended value);
    void SetDEC2000(Extended value);
    void SetPmRA(Extended value);
    void SetPmDEC(Extended value);
    void SetNutation(bool value);
    void SetAberration(bool value);
    void SetPrecession(bool value);

    // Looks text up with ConstellationOfText and stores the abbreviation and
    // the full name found (those of the first constellation, Andromeda, when
    // none matches); fires OnChange.
    void SetConstellation(std::string_view text);

    // Place for JD t (TT), stored with t as the epoch; clears the changed flag.
    // 1. Proper motion, linear in right ascension and declination over
    //    y = (t - 2451544.5) / 365.25 years.
    // 2. Precession flag on: precess J2000 -> t (Laskar / Bretagnon-Francou),
    //    ecliptic coordinates with the mean obliquity of t; with the nutation
    //    flag the IAU 1980 nutation (true equator and equinox of t, longitude
    //    plus dpsi); with the aberration flag annual aberration
    //    (AnnualAberration) on both the equatorial and the ecliptic place.
    // 3. Precession flag off: the proper-motion-corrected J2000 place and its
    //    ecliptic coordinates for the obliquity of JD 2451544.5; nutation and
    //    aberration are not applied.
    // No light deflection, no annual parallax, no radial velocity, no frame
    // bias. The apparent place of theta Persei for 2028 agrees with Meeus'
    // example 23.a to 0.005"; proper motion that is linear in right ascension
    // and declination departs from the rigorous space motion of Polaris by
    // 0.004" over one century, 0.017" over two.
    void Compute(Extended t);

    // Copies name, magnitude, constellation (abbreviation and full name), the
    // four catalogue values, HR, the nutation flag and both events, then
    // computes for the other's epoch. Fires no event.
    void Assign(const TFixStar& other);

    // Reads, from the tagged value stream of the older document formats: name,
    // abbreviation (strings), HR (integer), magnitude, RA2000, DEC2000, pmRA,
    // pmDEC, epoch (floats), the precession, aberration and nutation flags
    // (booleans); then computes for the epoch. The full constellation name
    // follows the abbreviation (empty when the abbreviation is unknown). A
    // malformed or truncated stream raises the stream's error and leaves the
    // star unchanged. Fires no event.
    void ReadLegacy(TValueReader& stream);

    TEvent OnChange;
    TEvent OnPositionChange;

private:
    void Fire(const TEvent& event);
    void PositionChanged();

    Extended dec2000_;
    Extended ra2000_;
    Extended pmRA_;
    Extended pmDEC_;
    Extended epoch_;
    Extended magnitude_;
    std::string name_;
    std::string cns_;
    std::int32_t hr_;
    bool nutation_;
    Extended dec_ = 0.0L;
    Extended ra_ = 0.0L;
    Extended lon_ = 0.0L;
    Extended lat_ = 0.0L;
    bool changed_;
    bool aberration_;
    bool precession_;
    std::string cnsName_;
};

}  // namespace mv
