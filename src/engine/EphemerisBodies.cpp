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
Extended Deg360(Extended rad)
{
    // std::fmod keeps the sign of its argument, so a negative angle needs one turn added; for
    // example -0.5 rad gives -28.65 degrees and then 331.35.
    Extended d = std::fmod(rad * kRadToDeg, 360.0L);
    if (d < 0.0L) d += 360.0L;
    // Adding 360 to a tiny negative value can round to exactly 360, so this step keeps the result
    // strictly below 360.
    if (d >= 360.0L) d -= 360.0L;
    return d;
}

Extended Length(const TVector& v)
{
    // Euclidean norm; for a velocity in AU per day this is the speed stored in colOrbitalVelocity.
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Great-circle distance (degrees) between two directions given in degrees,
// by the Vincenty form of the spherical law (exact at 0 and 180 degrees).
Extended Separation(Extended lon1, Extended lat1, Extended lon2, Extended lat2)
{
    const Extended dl = (lon2 - lon1) * kDegToRad;
    const Extended b1 = lat1 * kDegToRad;
    const Extended b2 = lat2 * kDegToRad;
    Extended sdl, cdl, sb1, cb1, sb2, cb2;
    FastSinCos(dl, sdl, cdl);
    FastSinCos(b1, sb1, cb1);
    FastSinCos(b2, sb2, cb2);
    // x and y are the components of the cross-product magnitude and the last atan2 argument is the
    // dot product. Example: (0,0) to (90,0) gives sdl=1, cdl=0, so x=1, y=0, dot=0, and atan2(1,0)
    // is 90 degrees.
    const Extended x = cb2 * sdl;
    const Extended y = cb1 * sb2 - sb1 * cb2 * cdl;
    return std::atan2(std::sqrt(x * x + y * y), sb1 * sb2 + cb1 * cb2 * cdl) * kRadToDeg;
}

// Sets the star's switches (the setters act only on a change) and computes.
void ComputeStar(TFixStar& star, bool nutation, bool aberration, Extended t)
{
    // Precession is always on. Callers differ in the other two switches: heliocentric types turn
    // both off, while the geocentric and topocentric types turn aberration on and follow the
    // nutation setting.
    star.SetPrecession(true);
    star.SetNutation(nutation);
    star.SetAberration(aberration);
    star.Compute(t);
}

}  // namespace

void TEphemeris::ComputeAllBodies(Extended t, TRowScratch& out)
{
    // Cleared first so that a row left half-filled is never taken as valid; it is set true only
    // after every step below has run.
    out.Valid = false;
    out.T = t;
    // Zeroing every column means that bodies skipped below, and columns a type never writes, read
    // as 0.
    for (auto& body : out.V) body.fill(0.0L);
    for (auto& v : out.Vec) v = {};

    const TEphType type = EphType();
    const bool j2000 = equinoxJ2000_ != 0;
    const TBodySet set = AvailableBodies();
    // These wrappers let ApparentPlace ask for body states at the instants it chooses, through the
    // same sources this object uses.
    const TBodyStateFunc getState = [this](std::int32_t id, bool eqJ2000, TVector& pos, TVector& vel, Extended jde) {
        GetBodyState(id, eqJ2000, pos, vel, jde);
    };
    const TBodyPositionFunc getPosition = [this](std::int32_t id, bool eqJ2000, TVector& pos, Extended jde) {
        GetBodyPosition(id, eqJ2000, pos, jde);
    };

    // 1. The Earth's heliocentric state (the geocentric observer's place).
    TVector earthPos, earthVel;
    GetBodyState(bEarth, j2000, earthPos, earthVel, t);
    // The topocentric types work in the equinox of date whatever EquinoxJ2000.
    const bool topocentric = IsTopocentric(type);
    TVector earthPosDate = earthPos, earthVelDate = earthVel;
    // Only needed when the row is in J2000, because otherwise earthPos already is in the equinox
    // of date.
    if (topocentric && j2000) GetBodyState(bEarth, false, earthPosDate, earthVelDate, t);

    // 2. The small-body containers: equinox choice, equatorial frame, AU.
    for (auto& sb : smallBodies_) {
        // Reset on every call so the small-body output follows the current EquinoxJ2000 setting
        // and matches the frame and unit of the planetary source.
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
        // The sidereal angle depends on UT, so the observer place is built from the row's ET
        // converted with ETToUT.
        meanPlace = ObserverPlace(obs.GeoLatitude(), obs.GeoLongitude(), obs.GeoElevation(), obs.Temperature(),
                                  obs.Pressure(), ETToUT(t));
        // NutationAngles must run before mv::Nutation() is read on the next lines, because it
        // fills the values that call returns for t.
        NutationAngles(t);
        const Extended eps = MeanObliquity(t);
        // meanPlace is kept unchanged for fixed stars computed without nutation.
        place = meanPlace;
        place.Theta += mv::Nutation().DPsi * std::cos(eps + mv::Nutation().DEps);
    }

    // 3. Every body.
    for (std::int32_t id = 0; id < kBodyCount; ++id) {
        auto& cols = out.V[static_cast<std::size_t>(id)];
        TSBEC* sb = SmallBody(id);
        // A small body counts only when assigned and covering t; otherwise it gets no vector and
        // no columns.
        const bool sbUsable = sb != nullptr && sb->Assigned && sb->Covers(t);

        // Vector: heliocentric equatorial position (no nutation).
        // (Types 0 and 1 show the velocity of the same state next.)
        if ((id >= bMercury && id <= bPluto) || id == bEarth || sbUsable) {
            // Vec is filled before the set check below, so bodies outside the type's set still get
            // their heliocentric vector.
            TVector pos, vel;
            if (IsHeliocentric(type))
                GetBodyState(id, j2000, pos, vel, t);
            else
                GetBodyPosition(id, j2000, pos, t);
            out.Vec[static_cast<std::size_t>(id)] = pos;
        }

        // Bodies outside the type's set, and uncovered small bodies, keep the zeroed columns.
        if (!BodyInSet(set, id)) continue;
        if (sb != nullptr && !sbUsable) continue;

        if (IsHeliocentric(type)) {
            const bool ecliptic = type == TEphType::HelioEcliptic;
            // Stars get only two angles here, with their distance and vector columns left at 0.
            if (IsFixStar(id)) {
                TFixStar& star = *FixedStar(id);
                ComputeStar(star, false, false, t);
                cols[colLongitude] = Deg360(ecliptic ? star.Longitude() : star.RA());
                cols[colLatitude] = (ecliptic ? star.Latitude() : star.DEC()) * kRadToDeg;
                continue;
            }
            TVector pos, vel;
            GetBodyState(id, j2000, pos, vel, t);
            if (ecliptic) {
                // The obliquity is that of J2000 when the equinox is J2000, else of date. Velocity
                // is rotated with the position so that both columns share the ecliptic frame.
                const TObliquity eps = ObliquityOf(j2000 ? kJD2000Jan1 : t);
                EquToEcl(pos, eps);
                EquToEcl(vel, eps);
            }
            const TVector s = ToSpherical(pos);
            cols[colLongitude] = Deg360(s[0]);
            cols[colLatitude] = s[1] * kRadToDeg;
            cols[colDistance] = s[2];
            // Rectangular position and velocity go into columns 3 to 5 and 6 to 8, in the same
            // frame as the angles.
            for (int k = 0; k < 3; ++k) {
                cols[static_cast<std::size_t>(colX + k)] = pos[static_cast<std::size_t>(k)];
                cols[static_cast<std::size_t>(colVX + k)] = vel[static_cast<std::size_t>(k)];
            }
            cols[colOrbitalVelocity] = Length(vel);
        } else if (IsGeocentric(type)) {
            const bool equatorial = type == TEphType::GeoEquatorial;
            if (IsFixStar(id)) {
                TFixStar& star = *FixedStar(id);
                ComputeStar(star, nutation_ != 0, true, t);
                cols[colLongitude] = Deg360(equatorial ? star.RA() : star.Longitude());
                cols[colLatitude] = (equatorial ? star.DEC() : star.Latitude()) * kRadToDeg;
                // The star constellations come from a per-star table indexed from bFixStar1
                // instead of being computed per row.
                if (equatorial)
                    cols[colConstellation] = runStarConstellation_[static_cast<std::size_t>(id - bFixStar1)];
                continue;
            }
            // The Earth state passed here is in the requested equinox, matching the j2000 flag.
            const TApparentPlace ap = ApparentPlace(getState, getPosition, false, id, j2000, nutation_ != 0, equatorial,
                                                    magMode_, earthPos, earthVel, t);
            cols[colLongitude] = Deg360(ap.Spherical[0]);
            cols[colLatitude] = ap.Spherical[1] * kRadToDeg;
            cols[colDistance] = ap.Spherical[2];
            for (int k = 0; k < 3; ++k)
                cols[static_cast<std::size_t>(colX + k)] = ap.Rectangular[static_cast<std::size_t>(k)];
            // Small bodies compute magnitude from their own model using the geocentric distance;
            // every other body takes the magnitude ApparentPlace gives.
            cols[colMagnitude] = sb != nullptr ? sb->Magnitude(ap.Spherical[2]) : ap.Magnitude;
            cols[colPhase] = ap.Phase;
            cols[colDiameter] = ap.Diameter;
            if (equatorial)
                cols[colConstellation] = Constellation(ap.Spherical[0], ap.Spherical[1], j2000 ? kJD2000Jan1 : t);
        } else if (topocentric) {
            const int output = type == TEphType::TopoEcliptic     ? TopocentricEclipticOutput
                               : type == TEphType::TopoEquatorial ? TopocentricEquatorialOutput
                                                                  : TopocentricHorizontalOutput;
            if (IsFixStar(id)) {
                TFixStar& star = *FixedStar(id);
                const bool nut = nutation_ != 0;
                ComputeStar(star, nut, true, t);
                // A star is given a huge distance so the topocentric parallax applied to it is
                // negligible.
                const TVector geo{star.RA(), star.DEC(), kStarDistanceAU};
                const TTopocentricPlace tp =
                    Topocentric(geo, id, nut ? place : meanPlace, azimuthMode_, refraction_ != 0, output);
                cols[colLongitude] = Deg360(tp.Lon);
                cols[colLatitude] = tp.Lat * kRadToDeg;
                cols[colConstellation] = runStarConstellation_[static_cast<std::size_t>(id - bFixStar1)];
                continue;
            }
            // Topocentric places are always built in the equinox of date, with nutation and
            // equatorial output, which is why the date-equinox Earth state was fetched above.
            const TApparentPlace ap = ApparentPlace(getState, getPosition, false, id, false, true, true, magMode_,
                                                    earthPosDate, earthVelDate, t);
            const TTopocentricPlace tp = Topocentric(ap.Spherical, id, place, azimuthMode_, refraction_ != 0, output);
            cols[colLongitude] = Deg360(tp.Lon);
            cols[colLatitude] = tp.Lat * kRadToDeg;
            cols[colDistance] = tp.Distance;
            cols[colMagnitude] = sb != nullptr ? sb->Magnitude(tp.Distance) : ap.Magnitude;
            cols[colPhase] = ap.Phase;
            cols[colDiameter] = tp.Diameter;
            // The constellation uses the geocentric apparent direction of date, not the
            // topocentric one.
            cols[colConstellation] = Constellation(ap.Spherical[0], ap.Spherical[1], t);
        } else {
            // Element types 7 to 9 fill the columns through ElementColumns, which leaves bodies
            // outside its type untouched.
            ElementColumns(type, id, t, cols);
        }
    }

    // 4. Elongations; 5. angular separations.
    if (type == TEphType::GeoEcliptic) ComputeElongations(t, out);
    // Only positional types 0 to 6 have two angles per body, so only they get separations.
    if (IsPositional(type)) ComputeSeparations(t, out);
    out.Valid = true;
}

void TEphemeris::ComputeElongations(Extended t, TRowScratch& out) const
{
    // The Sun's geocentric ecliptic longitude from this row; this needs the body loop of
    // ComputeAllBodies to have run.
    const Extended sunLon = out.V[bSun][colLongitude];
    // Mean solar longitude minus the aberration constant, converted to degrees.
    const Extended meanSun = (MeanSunLongitude(t) - kSolarAberrationArcsec * kArcsecToRad) * kRadToDeg;
    for (std::int32_t id = 0; id < kBodyCount; ++id) {
        if (id == bNutation || id == bLibration || id == bEarth) continue;
        auto& cols = out.V[static_cast<std::size_t>(id)];
        Extended e = WrapPlusMinus180(cols[colLongitude] - sunLon);
        Extended m = WrapPlusMinus180(cols[colLongitude] - meanSun);
        // Outer bodies have the sign flipped, and outer bodies and the Moon are then wrapped to
        // [0, 360). For example, a body at 100 with the Sun at 10 gives 90, then -90, then 270.
        // Mercury, Venus and the Sun keep (-180, 180].
        const bool outer = (id >= bMars && id <= bPluto) || id >= bSmallBody1;
        if (outer) {
            e = -e;
            m = -m;
        }
        if (outer || id == bMoon) {
            e = Wrap360(e);
            m = Wrap360(m);
        }
        // The elongation is zeroed where the body is not valid at t; the mean elongation is not.
        cols[colElongation] = BodyValidAt(id, t) ? e : 0.0L;
        cols[colMeanElongation] = m;
    }
}

void TEphemeris::ComputeSeparations(Extended t, TRowScratch& out) const
{
    const std::int32_t ref = refObject_;
    const TBodySet set = AvailableBodies();
    // With the reference outside the set, colSeparation stays at the 0 written during the row
    // reset.
    if (!BodyInSet(set, ref)) return;
    const auto& r = out.V[static_cast<std::size_t>(ref)];
    const bool refValid = BodyValidAt(ref, t);
    for (std::int32_t id = 0; id < kBodyCount; ++id) {
        // The reference body's own separation stays 0.
        if (id == ref || !BodyInSet(set, id)) continue;
        auto& cols = out.V[static_cast<std::size_t>(id)];
        // The separation is 0 unless both the reference and the body are valid at t.
        cols[colSeparation] = refValid && BodyValidAt(id, t)
                                  ? Separation(cols[colLongitude], cols[colLatitude], r[colLongitude], r[colLatitude])
                                  : 0.0L;
    }
}

}  // namespace mv
