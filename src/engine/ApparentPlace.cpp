// Geocentric apparent places, phase geometry, planetary magnitudes.
#include "engine/ApparentPlace.hpp"

#include <algorithm>
#include <cmath>

#include "common/Constants.hpp"
#include "sources/BodyIds.hpp"
#include "sources/DEEphemeris.hpp"
#include "sources/KeplerOrbit.hpp"

namespace mv {

namespace {

Extended Length(const TVector& v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

TVector Difference(const TVector& a, const TVector& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// arccos with its argument clamped to -1 .. 1 (a NaN stays NaN).
Extended SafeAcos(Extended c)
{
    if (c > 1.0L) c = 1.0L;
    if (c < -1.0L) c = -1.0L;
    return std::acos(c);
}

}  // namespace

// ---- physical data ------------------------------------------------------------

std::int32_t PhysicalIndex(std::int32_t body)
{
    switch (body) {
        case bMercury:
            return piMercury;
        case bVenus:
            return piVenus;
        case bEMB:
            return piEarth;
        case bMars:
            return piMars;
        case bJupiter:
            return piJupiter;
        case bSaturn:
            return piSaturn;
        case bUranus:
            return piUranus;
        case bNeptune:
            return piNeptune;
        case bPluto:
            return piPluto;
        case bMoon:
            return piMoon;
        case bSun:
            return piSun;
        case bEarth:
            return piEarth;
        case bFixStar1:
        case bFixStar2:
        case bFixStar3:
            return piFixedStar;
        default:
            return -1;
    }
}

Extended BodyRadiusAU(std::int32_t physicalIndex)
{
    if (physicalIndex >= 0 && physicalIndex <= 8) return kBodyDiameterKm[physicalIndex] / kAUinKm / 2.0L;
    if (physicalIndex == piSun) return kSunRadiusAU;
    if (physicalIndex == piMoon) return kMoonRadiusAU;
    return 0.0L;
}

Extended ApparentDiameter(Extended radiusAU, Extended distanceAU)
{
    if (!std::isfinite(radiusAU) || !std::isfinite(distanceAU)) return NAN;
    if (distanceAU <= radiusAU) return 648000.0L;
    return std::asin(radiusAU / distanceAU) * kArcsinToDiameterArcsec;
}

// ---- phase and magnitude ----------------------------------------------------------

TPhaseGeometry PhaseGeometry(const TVector& planetPos, const TVector& earthPos)
{
    const Extended r = Length(planetPos);
    const Extended R = Length(earthPos);
    const Extended delta = Length(Difference(planetPos, earthPos));
    TPhaseGeometry g;
    g.Elongation = SafeAcos((delta * delta + R * R - r * r) / (2.0L * delta * R));
    Extended cosI = (delta * delta + r * r - R * R) / (2.0L * delta * r);
    cosI = std::clamp(cosI, -1.0L, 1.0L);  // NaN passes unchanged
    g.PhaseAngle = std::acos(cosI);
    g.Phase = (cosI + 1.0L) / 2.0L;
    return g;
}

Extended SaturnRingTilt(const TVector& planetPos, Extended equinox)
{
    TVector v = planetPos;
    EquToEcl(v, equinox);
    const Extended lam = std::atan2(v[1], v[0]);
    const Extended bet = std::atan2(v[2], std::sqrt(v[0] * v[0] + v[1] * v[1]));
    const Extended T = (equinox - J2000) / 36525.0L;
    const Extended incl = (28.075216L - 0.012998L * T + 0.000004L * T * T) * kDegToRad;
    const Extended node = (169.50847L + 1.394681L * T + 0.000412L * T * T) * kDegToRad;
    Extended s = std::sin(incl) * std::cos(bet) * std::sin(lam - node) - std::cos(incl) * std::sin(bet);
    s = std::clamp(s, -1.0L, 1.0L);
    return std::asin(s);
}

namespace {

// PlanetMagnitude with the phase geometry of the same two vectors at hand.
Extended MagnitudeWithGeometry(const TVector& planetPos, const TVector& earthPos, const TPhaseGeometry& g,
                               std::int32_t physicalIndex, Extended t, std::int32_t magMode, bool equinoxJ2000)
{
    if (physicalIndex < piMercury || physicalIndex > piPluto) return 99.9L;
    const Extended r = Length(planetPos);
    const Extended delta = Length(Difference(planetPos, earthPos));
    const Extended i = g.PhaseAngle * kRadToDeg;
    const Extended L = 5.0L * std::log10(r * delta);
    const int mode = (magMode == mmMueller || magMode == mmAA1984) ? magMode : mmAA1992;

    const auto saturn = [&](Extended c) {
        const Extended B = SaturnRingTilt(planetPos, equinoxJ2000 ? kJD2000Jan1 : t);
        const Extended sB = std::sin(B);
        return L - c + 0.044L * i - 2.6L * std::fabs(sB) + 1.25L * sB * sB;
    };

    switch (physicalIndex) {
        case piMercury:
            if (mode == mmMueller) return L + 1.16L + 0.02838L * (i - 50.0L) + 0.0001023L * (i - 50.0L) * (i - 50.0L);
            return L + (mode == mmAA1984 ? -0.42L : -0.36L) + 0.038L * i - 0.000273L * i * i + 0.000002L * i * i * i;
        case piVenus:
            if (mode == mmMueller) return L - 4.0L + 0.01322L * i + 4.247e-7L * i * i * i;
            return L + (mode == mmAA1984 ? -4.4L : -4.29L) + 0.0009L * i + 0.000239L * i * i - 6.5e-7L * i * i * i;
        case piMars:
            if (mode == mmMueller) return L - 1.3L + 0.01486L * i;
            return L - 1.52L + 0.016L * i;
        case piJupiter:
            if (mode == mmMueller) return L - 8.93L;
            return L + (mode == mmAA1984 ? -9.4L : -9.25L) + 0.005L * i;
        case piSaturn:
            return saturn(mode == mmMueller ? 8.68L : 8.88L);
        case piUranus:
            if (mode == mmMueller) return L - 6.85L;
            if (mode == mmAA1984) return L - 7.19L;
            return L - 7.19L + 0.028L * i;
        case piNeptune:
            return L + (mode == mmMueller ? -7.05L : -6.87L);
        default:  // Pluto
            if (mode == mmMueller) return 14.9L;
            if (mode == mmAA1984) return L - 1.0L;
            return L - 1.01L + 0.041L * i;
    }
}

}  // namespace

Extended PlanetMagnitude(const TVector& planetPos, const TVector& earthPos, std::int32_t physicalIndex, Extended t,
                         std::int32_t magMode, bool equinoxJ2000)
{
    if (physicalIndex < piMercury || physicalIndex > piPluto) return 99.9L;
    return MagnitudeWithGeometry(planetPos, earthPos, PhaseGeometry(planetPos, earthPos), physicalIndex, t, magMode,
                                 equinoxJ2000);
}

// ---- light time and states ------------------------------------------------------

Extended PlanetLightTime(Extended r, Extended R, Extended delta)
{
    return (delta + kRelativisticDelay * std::log10((R + delta + r) / (R - delta + r))) / kLightSpeedPlanets;
}

TVector RetardedPosition(const TVector& p0, Extended t0, const TVector& p1, Extended t1, Extended t2)
{
    // P(t) = p1 + (p0 - p1) (t - t1) / (t0 - t1) + a (t - t1) (t - t0) / 2,
    // a = -k^2 p1 / |p1|^3. Left out: the change of the acceleration between
    // the instants and the planetary perturbations, below 1e-14 AU for every
    // planet (t2 - t1 stays below a minute).
    if (!(t0 != t1)) return p1;
    const Extended r = Length(p1);
    const Extended k = (kGaussK * kGaussK) / (r * r * r);
    const Extended f = (t2 - t1) / (t0 - t1);
    const Extended g = -0.5L * k * (t2 - t1) * (t2 - t0);
    TVector p;
    for (std::size_t c = 0; c < 3; ++c) p[c] = p1[c] + (p0[c] - p1[c]) * f + g * p1[c];
    return p;
}

namespace {

// The instant at which a planetary source evaluates a JDE: its Compute takes
// the time as a double.
Extended SourceInstant(Extended jde)
{
    return static_cast<Extended>(static_cast<double>(jde));
}

}  // namespace

void SourceBodyState(TDEEphemeris& source, std::int32_t id, bool equinoxJ2000, TVector& pos, TVector& vel, Extended jde)
{
    source.EquinoxJ2000 = equinoxJ2000 ? 1 : 0;
    source.Frame = 1;
    source.UnitsKm = 0;
    source.ApplyNutation = 0;
    source.TimeIsET = 1;
    source.NeedVelocity = 1;
    source.EvaluateDeltaT = 0;
    source.NeedSpherical = 0;
    struct TRestore {  // the flag's default again, also when Compute throws
        TDEEphemeris& S;
        ~TRestore() { S.NeedSpherical = 1; }
    } restore{source};
    source.Compute(id, static_cast<double>(jde));
    pos = source.Position;
    vel = source.Velocity;
}

void SourceBodyPosition(TDEEphemeris& source, std::int32_t id, bool equinoxJ2000, TVector& pos, Extended jde)
{
    source.EquinoxJ2000 = equinoxJ2000 ? 1 : 0;
    source.Frame = 1;
    source.UnitsKm = 0;
    source.ApplyNutation = 0;
    source.TimeIsET = 1;
    source.NeedVelocity = 0;
    source.EvaluateDeltaT = 0;
    source.NeedSpherical = 0;
    struct TRestore {  // the flags' defaults again, also when Compute throws
        TDEEphemeris& S;
        ~TRestore()
        {
            S.NeedVelocity = 1;
            S.NeedSpherical = 1;
        }
    } restore{source};
    source.Compute(id, static_cast<double>(jde));
    pos = source.Position;
}

// ---- the apparent place -------------------------------------------------------

TApparentPlace ApparentPlace(const TBodyStateFunc& getBodyState, std::int32_t body, bool equinoxJ2000, bool nutation,
                             bool equatorial, std::int32_t magMode, const TVector& earthPos, const TVector& earthVel,
                             Extended t)
{
    return ApparentPlace(getBodyState, TBodyPositionFunc{}, true, body, equinoxJ2000, nutation, equatorial, magMode,
                         earthPos, earthVel, t);
}

TApparentPlace ApparentPlace(const TBodyStateFunc& getBodyState, const TBodyPositionFunc& getBodyPosition,
                             bool needVelocity, std::int32_t body, bool equinoxJ2000, bool nutation, bool equatorial,
                             std::int32_t magMode, const TVector& earthPos, const TVector& earthVel, Extended t,
                             TRetardedPosition secondStep)
{
    // The position alone, or with the velocity when it is wanted.
    const auto position = [&](std::int32_t id, TVector& pos, Extended jde) {
        if (getBodyPosition) {
            getBodyPosition(id, equinoxJ2000, pos, jde);
        } else {
            TVector v;
            getBodyState(id, equinoxJ2000, pos, v, jde);
        }
    };
    const auto state = [&](std::int32_t id, TVector& pos, TVector& vel, Extended jde) {
        if (needVelocity)
            getBodyState(id, equinoxJ2000, pos, vel, jde);
        else
            position(id, pos, jde);
    };

    TApparentPlace out;
    const bool planet = IsPlanet(body);
    if (!planet && !IsSmallBody(body) && body != bMoon && body != bSun) return out;

    const Extended ep = equinoxJ2000 ? kJD2000Jan1 : t;
    TVector D{};         // geocentric vector, mean equator and equinox of ep
    TVector velocity{};  // geocentric velocity
    Extended distance = 0.0L;

    if (body == bSun) {
        // The Sun: -Earth(t - tau) is the Sun's geometric place corrected for
        // light time and aberration at once.
        const Extended R = Length(earthPos);
        const Extended tau = R / kLightSpeedSunMoon;
        out.LightTime = tau;
        TVector pos, vel{};
        state(bEarth, pos, vel, t - tau);
        D = {-pos[0], -pos[1], -pos[2]};
        if (needVelocity) velocity = {-vel[0], -vel[1], -vel[2]};
        distance = R;
        out.Phase = 1.0L;
        out.Magnitude = kSunMagnitude;
        out.Diameter = ApparentDiameter(kSunRadiusAU, R);
    } else if (body == bMoon) {
        // The Moon: its geocentric place at t - tau (the Earth's motion over
        // tau supplies the aberration).
        TVector M, vel{};
        position(bMoon, M, t);
        const Extended tau = Length(M) / kLightSpeedSunMoon;
        out.LightTime = tau;
        state(bMoon, M, vel, t - tau);
        velocity = vel;
        const TVector sm = ToSpherical(M);
        const TVector ss = ToSpherical({-earthPos[0], -earthPos[1], -earthPos[2]});
        const Extended d = sm[2] - 2.7e-7L * std::sin(ss[0] - sm[0]);
        D = ToRectangular({sm[0], sm[1], d});
        distance = Length(D);
        const Extended psi =
            SafeAcos(std::cos(sm[1]) * std::cos(ss[1]) * std::cos(ss[0] - sm[0]) + std::sin(sm[1]) * std::sin(ss[1]));
        // Phase angle from the elongation and the Moon's and the Sun's
        // distances (Meeus eq. 48.3).
        const Extended i = std::atan2(ss[2] * std::sin(psi), d - ss[2] * std::cos(psi));
        out.Phase = (1.0L + std::cos(i)) / 2.0L;
        const Extended ideg = std::fabs(i * kRadToDeg);
        out.Magnitude = -12.73L + 0.026L * ideg + 4e-9L * ideg * ideg * ideg * ideg;
        out.Diameter = ApparentDiameter(kMoonRadiusAU, distance);
    } else {
        // Planets and small bodies.
        TVector P, vel{};
        position(body, P, t);
        const std::int32_t k = PhysicalIndex(body);
        if (planet) {
            const TPhaseGeometry g = PhaseGeometry(P, earthPos);
            out.Magnitude = MagnitudeWithGeometry(P, earthPos, g, k, t, magMode, equinoxJ2000);
            out.Phase = g.Phase;
        }
        const Extended R = Length(earthPos);
        Extended tau = 0.0L;
        if (planet && !needVelocity && secondStep == TRetardedPosition::Interpolated) {
            // The first step evaluates the series at t - tau1; the second
            // moves the instant by well under a second, and the position there
            // follows from the two positions at hand (t and t - tau1) and the
            // Sun's attraction. The instants are those the source evaluated
            // (and would evaluate), rounded to doubles as its Compute takes
            // them: up to 4e-10 days, which for Mercury is 1e-11 AU.
            const TVector P0 = P;
            const Extended tau1 = PlanetLightTime(Length(P0), R, Length(Difference(P0, earthPos)));
            position(body, P, t - tau1);
            tau = PlanetLightTime(Length(P), R, Length(Difference(P, earthPos)));
            P = RetardedPosition(P0, SourceInstant(t), P, SourceInstant(t - tau1), SourceInstant(t - tau));
        } else {
            for (int iteration = 0; iteration < 2; ++iteration) {
                tau = PlanetLightTime(Length(P), R, Length(Difference(P, earthPos)));
                if (iteration == 0)
                    position(body, P, t - tau);
                else
                    state(body, P, vel, t - tau);
            }
        }
        out.LightTime = tau;
        D = Difference(P, earthPos);
        if (needVelocity) velocity = Difference(vel, earthVel);
        distance = Length(D);
        for (int c = 0; c < 3; ++c) D[c] += earthVel[c] * tau;  // annual aberration
        if (planet) out.Diameter = ApparentDiameter(BodyRadiusAU(k), distance);
    }

    if (equatorial) {
        out.Rectangular = D;
        if (nutation) Nutate(D, ep);
        out.Spherical = ToSpherical(D);
    } else {
        const TObliquity eps = ObliquityOf(ep);
        EquToEcl(D, eps);
        EquToEcl(velocity, eps);
        TVector s = ToSpherical(D);
        if (nutation) {
            NutationAngles(ep);
            s[0] += Nutation().DPsi;
        }
        out.Spherical = s;
        out.Rectangular = ToRectangular(s);
    }
    out.Spherical[2] = distance;
    out.Velocity = velocity;
    return out;
}

}  // namespace mv
