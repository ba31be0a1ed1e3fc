// TEphemeris: the values of every body at one instant, by ephemeris type,
// with the elongations (type 2) and the angular separations (types 0 to 6).
#include <cmath>

#include "common/Constants.hpp"
#include "engine/ApparentPlace.hpp"
#include "engine/Ephemeris.hpp"
#include "engine/EphemerisRow.hpp"
#include "engine/Observer.hpp"
#include "engine/Topocentric.hpp"
#include "frames/Constellations.hpp"
#include "frames/FastTrig.hpp"
#include "sources/DEEphemeris.hpp"
#include "sources/FixStar.hpp"
#include "sources/SBECS.hpp"
#include "time/DeltaT.hpp"

namespace mv {

namespace {

// Distance given to a fixed star for the topocentric conversion (AU).
constexpr Extended kStarDistanceAU = 1000000.0L;

// Degrees of an angle in radians, reduced to [0, 360).
Extended Deg360(Extended rad) {
    Extended d = std::fmod(rad * kRadToDeg, 360.0L);
    if (d < 0.0L) d += 360.0L;
    if (d >= 360.0L) d -= 360.0L;
    return d;
}


Extended Length(const TVector& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Great-circle distance (degrees) between two directions given in degrees,
// by the Vincenty form of the spherical law (exact at 0 and 180 degrees).
Extended Separation(Extended lon1, Extended lat1, Extended lon2, Extended lat2) {
    const Extended dl = (lon2 - lon1) * kDegToRad;
    const Extended b1 = lat1 * kDegToRad;
    const Extended b2 = lat2 * kDegToRad;
    Extended sdl, cdl, sb1, cb1, sb2, cb2;
    FastSinCos(dl, sdl, cdl);
    FastSinCos(b1, sb1, cb1);
    FastSinCos(b2, sb2, cb2);
    const Extended x = cb2 * sdl;
    const Extended y = cb1 * sb2 - sb1 * cb2 * cdl;
    return std::atan2(std::sqrt(x * x + y * y), sb1 * sb2 + cb1 * cb2 * cdl) * kRadToDeg;
}

bool IsFixStar(std::int32_t id) { return id >= bFixStar1 && id <= bFixStar3; }

// Sets the star's switches (the setters act only on a change) and computes.
void ComputeStar(TFixStar& star, bool nutation, bool aberration, Extended t) {
    star.SetPrecession(true);
    star.SetNutation(nutation);
    star.SetAberration(aberration);
    star.Compute(t);
}

}  // namespace

void TEphemeris::ComputeAllBodies(Extended t, TRowScratch& out) {
    out.Valid = false;
    out.T = t;
    for (auto& body : out.V) body.fill(0.0L);
    for (auto& v : out.Vec) v = {};

    const std::int32_t mode = ephMode_;
    const bool j2000 = equinoxJ2000_ != 0;
    const TBodySet set = AvailableBodies();
    const TBodyStateFunc getState = [this](std::int32_t id, bool eqJ2000, TVector& pos, TVector& vel,
                                           Extended jde) { GetBodyState(id, eqJ2000, pos, vel, jde); };
    const TBodyPositionFunc getPosition = [this](std::int32_t id, bool eqJ2000, TVector& pos, Extended jde) {
        GetBodyPosition(id, eqJ2000, pos, jde);
    };

    // 1. The Earth's heliocentric state (the geocentric observer's place).
    TVector earthPos, earthVel;
    GetBodyState(bEarth, j2000, earthPos, earthVel, t);
    // The topocentric types work in the equinox of date whatever EquinoxJ2000.
    const bool topocentric = mode >= 4 && mode <= 6;
    TVector earthPosDate = earthPos, earthVelDate = earthVel;
    if (topocentric && j2000) GetBodyState(bEarth, false, earthPosDate, earthVelDate, t);

    // 2. The small-body containers: equinox choice, equatorial frame, AU.
    for (auto& sb : smallBodies_) {
        sb->Equinox = j2000 ? 1 : 0;
        sb->Frame = 1;
        sb->DistUnit = 0;
        sb->UseET = 1;
    }

    // The observer's place of the row (topocentric types). The places are
    // apparent (true equinox of date), so the local sidereal angle is the
    // apparent one: the mean angle plus the equation of the equinoxes.
    TObserverPlace place{};
    TObserverPlace meanPlace{};
    if (topocentric) {
        const TObserverData& obs = *observer_;
        meanPlace = ObserverPlace(obs.GeoLatitude(), obs.GeoLongitude(), obs.GeoElevation(), obs.Temperature(),
                                  obs.Pressure(), ETToUT(t));
        NutationAngles(t);
        const Extended eps = MeanObliquity(t);
        place = meanPlace;
        place.Theta += mv::Nutation().DPsi * std::cos(eps + mv::Nutation().DEps);
    }

    // 3. Every body.
    for (std::int32_t id = 0; id < kBodyCount; ++id) {
        auto& cols = out.V[static_cast<std::size_t>(id)];
        TSBEC* sb = SmallBody(id);
        const bool sbUsable = sb != nullptr && sb->Assigned && sb->Covers(t);

        // Vector: heliocentric equatorial position (no nutation).
        // (Types 0 and 1 show the velocity of the same state next.)
        if ((id >= 0 && id <= 8) || id == bEarth || sbUsable) {
            TVector pos, vel;
            if (mode <= 1)
                GetBodyState(id, j2000, pos, vel, t);
            else
                GetBodyPosition(id, j2000, pos, t);
            out.Vec[static_cast<std::size_t>(id)] = pos;
        }

        if (!BodyInSet(set, id)) continue;
        if (sb != nullptr && !sbUsable) continue;

        if (mode <= 1) {
            if (IsFixStar(id)) {
                TFixStar& star = *FixedStar(id);
                ComputeStar(star, false, false, t);
                cols[0] = Deg360(mode == 0 ? star.Longitude() : star.RA());
                cols[1] = (mode == 0 ? star.Latitude() : star.DEC()) * kRadToDeg;
                continue;
            }
            TVector pos, vel;
            GetBodyState(id, j2000, pos, vel, t);
            if (mode == 0) {
                const TObliquity eps = ObliquityOf(j2000 ? kJD2000Jan1 : t);
                EquToEcl(pos, eps);
                EquToEcl(vel, eps);
            }
            const TVector s = ToSpherical(pos);
            cols[0] = Deg360(s[0]);
            cols[1] = s[1] * kRadToDeg;
            cols[2] = s[2];
            for (int k = 0; k < 3; ++k) {
                cols[static_cast<std::size_t>(3 + k)] = pos[static_cast<std::size_t>(k)];
                cols[static_cast<std::size_t>(6 + k)] = vel[static_cast<std::size_t>(k)];
            }
            cols[9] = Length(vel);
        } else if (mode <= 3) {
            if (IsFixStar(id)) {
                TFixStar& star = *FixedStar(id);
                ComputeStar(star, nutation_ != 0, true, t);
                cols[0] = Deg360(mode == 2 ? star.Longitude() : star.RA());
                cols[1] = (mode == 2 ? star.Latitude() : star.DEC()) * kRadToDeg;
                if (mode == 3) cols[10] = runStarConstellation_[static_cast<std::size_t>(id - bFixStar1)];
                continue;
            }
            const TApparentPlace ap =
                ApparentPlace(getState, getPosition, false, id, j2000, nutation_ != 0, mode == 3, magMode_,
                              earthPos, earthVel, t);
            cols[0] = Deg360(ap.Spherical[0]);
            cols[1] = ap.Spherical[1] * kRadToDeg;
            cols[2] = ap.Spherical[2];
            for (int k = 0; k < 3; ++k) cols[static_cast<std::size_t>(3 + k)] = ap.Rectangular[static_cast<std::size_t>(k)];
            cols[6] = sb != nullptr ? sb->Magnitude(ap.Spherical[2]) : ap.Magnitude;
            cols[7] = ap.Phase;
            cols[8] = ap.Diameter;
            if (mode == 3)
                cols[10] = Constellation(ap.Spherical[0], ap.Spherical[1], j2000 ? kJD2000Jan1 : t);
        } else if (topocentric) {
            const int output = mode - 4;
            if (IsFixStar(id)) {
                TFixStar& star = *FixedStar(id);
                const bool nut = nutation_ != 0;
                ComputeStar(star, nut, true, t);
                const TVector geo{star.RA(), star.DEC(), kStarDistanceAU};
                const TTopocentricPlace tp =
                    Topocentric(geo, id, nut ? place : meanPlace, azimuthMode_, refraction_ != 0, output);
                cols[0] = Deg360(tp.Lon);
                cols[1] = tp.Lat * kRadToDeg;
                cols[10] = runStarConstellation_[static_cast<std::size_t>(id - bFixStar1)];
                continue;
            }
            const TApparentPlace ap =
                ApparentPlace(getState, getPosition, false, id, false, true, true, magMode_, earthPosDate,
                              earthVelDate, t);
            const TTopocentricPlace tp = Topocentric(ap.Spherical, id, place, azimuthMode_, refraction_ != 0, output);
            cols[0] = Deg360(tp.Lon);
            cols[1] = tp.Lat * kRadToDeg;
            cols[2] = tp.Distance;
            cols[6] = sb != nullptr ? sb->Magnitude(tp.Distance) : ap.Magnitude;
            cols[7] = ap.Phase;
            cols[8] = tp.Diameter;
            cols[10] = Constellation(ap.Spherical[0], ap.Spherical[1], t);
        } else {
            ElementColumns(mode, id, t, cols);
        }
    }

    // 4. Elongations; 5. angular separations.
    if (mode == 2) ComputeElongations(t, out);
    if (mode <= 6) ComputeSeparations(t, out);
    out.Valid = true;
}

void TEphemeris::ComputeElongations(Extended t, TRowScratch& out) const {
    const Extended sunLon = out.V[bSun][0];
    const Extended meanSun = (MeanSunLongitude(t) - kSolarAberrationArcsec * kArcsecToRad) * kRadToDeg;
    for (std::int32_t id = 0; id < kBodyCount; ++id) {
        if (id == bNutation || id == bLibration || id == bEarth) continue;
        auto& cols = out.V[static_cast<std::size_t>(id)];
        Extended e = WrapPlusMinus180(cols[0] - sunLon);
        Extended m = WrapPlusMinus180(cols[0] - meanSun);
        const bool outer = (id >= bMars && id <= bPluto) || id >= bSmallBody1;
        if (outer) {
            e = -e;
            m = -m;
        }
        if (outer || id == bMoon) {
            e = Wrap360(e);
            m = Wrap360(m);
        }
        cols[9] = BodyValidAt(id, t) ? e : 0.0L;
        cols[10] = m;
    }
}

void TEphemeris::ComputeSeparations(Extended t, TRowScratch& out) const {
    const std::int32_t ref = refObject_;
    const TBodySet set = AvailableBodies();
    if (!BodyInSet(set, ref)) return;
    const auto& r = out.V[static_cast<std::size_t>(ref)];
    const bool refValid = BodyValidAt(ref, t);
    for (std::int32_t id = 0; id < kBodyCount; ++id) {
        if (id == ref || !BodyInSet(set, id)) continue;
        auto& cols = out.V[static_cast<std::size_t>(id)];
        cols[11] = refValid && BodyValidAt(id, t) ? Separation(cols[0], cols[1], r[0], r[1]) : 0.0L;
    }
}

}  // namespace mv
