// Rise, culmination and set (see RiseSet.hpp).
#include "events/RiseSet.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "common/Constants.hpp"
#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "engine/ApparentPlace.hpp"
#include "engine/Ephemeris.hpp"
#include "engine/Observer.hpp"
#include "engine/Topocentric.hpp"
#include "frames/Frames.hpp"
#include "sources/DE404.hpp"
#include "sources/FixStar.hpp"
#include "time/DeltaT.hpp"
#include "time/JulianDate.hpp"

namespace mv {

namespace {

// Search steps and windows.
constexpr Extended kHalfHour = 1.0L / 48.0L;
constexpr Extended kHour = 1.0L / 24.0L;
constexpr Extended kHalfMinute = 1.0L / 2880.0L;
constexpr Extended kThird = 1.0L / 3.0L;
constexpr Extended kBisectionTolerance = 0.00025L;  // day
constexpr Extended kRepeatOffset = 0.01L;           // day

bool Allowed(std::int32_t body)
{
    return (body >= bMercury && body <= bVenus) || (body >= bMars && body <= bSun) || body == bFixStar1;
}

}  // namespace

// ---- three-point roots -----------------------------------------------------------------

TThreePointRoots ThreePointRoots(Extended y1, Extended y2, Extended y3)
{
    TThreePointRoots out;
    const Extended a = (y3 - y1) / 2.0L;
    const Extended c = (y1 + y3) / 2.0L - y2;
    out.XM = -a / (2.0L * c);
    out.YM = y2 + (a + c * out.XM) * out.XM;
    const Extended d = a * a - 4.0L * y2 * c;
    // (NaN fails every comparison: no root.)
    if (!(d >= 0.0L)) return out;
    const Extended dx = std::sqrt(d) / (2.0L * std::fabs(c));
    out.R1 = out.XM - dx;
    out.R2 = out.XM + dx;
    if (std::fabs(out.R1) <= 1.0L) ++out.Count;
    if (std::fabs(out.R2) <= 1.0L) ++out.Count;
    if (out.R1 < -1.0L) out.R1 = out.R2;
    return out;
}

Extended HorizonAltitude(std::int32_t body)
{
    switch (body) {
        case bMoon:
            return 23.0L * kArcminToRad;
        case bSun:
        case bFixStar1:
        case bFixStar2:
        case bFixStar3:
            return -34.0L * kArcminToRad;
        default:
            return -21.0L * kArcminToRad;
    }
}

// ---- the calculator -----------------------------------------------------------------------

TRCSCalculator::TRCSCalculator()
    : observer_(std::make_unique<TObserverData>()),
      star_(std::make_unique<mv::TFixStar>()),
      source_(std::make_unique<TDE404>())
{}

TRCSCalculator::~TRCSCalculator() = default;

void TRCSCalculator::SetBody(std::int32_t body)
{
    if (body == body_) return;
    if (!Allowed(body))
        throw EMiravelError(FormatMsg("Body not allowed here (%s).", {std::string(GenericBodyName(body))}));
    body_ = body;
}

void TRCSCalculator::SetStartJD(Extended jd)
{
    if (!(jd >= MinJD && jd <= MaxJD)) throw EMiravelError(FormatMsg("Starting date out of range (%f).", {jd}));
    startJD_ = jd;
}

void TRCSCalculator::SetObserver(const TObserverData& observer)
{
    // Checked values of another observer: the setters cannot fail.
    TObserverData& o = *observer_;
    o.SetPlace(observer.Place());
    o.SetGeoLatitude(observer.GeoLatitude());
    o.SetGeoLongitude(observer.GeoLongitude());
    o.SetGeoElevation(observer.GeoElevation());
    o.SetPressure(observer.Pressure());
    o.SetTemperature(observer.Temperature());
    o.SetStdTimeZone(observer.StdTimeZone());
    o.SetDSTRules(observer.DSTRules());
}

void TRCSCalculator::AssignFixStar(const TFixStar& star)
{
    star_->Assign(star);
}

void TRCSCalculator::ComputeStarPlace()
{
    star_->SetPrecession(true);
    star_->SetNutation(true);
    star_->SetAberration(true);
    star_->Compute(UTToET(startJD_));
    starRA_ = star_->RA();
    starDec_ = star_->DEC();
}

Extended TRCSCalculator::Altitude(Extended jd)
{
    // Delta T is taken once per day of searching: it changes by under 0.1 s
    // a day even in 3000 BC (a few milliseconds a day today), which moves
    // the Moon by under 0.05" (the place record is otherwise the one of jd).
    if (!(std::fabs(jd - deltaTJD_) < 1.0L)) {
        deltaTJD_ = jd;
        deltaT_ = deltaT(jd);
    }
    TObserverPlace place{};
    place.Latitude = observer_->GeoLatitude();
    place.Longitude = observer_->GeoLongitude();
    place.Elevation = 0.0L;
    place.Temperature = DefaultPlaceTemperature;
    place.Pressure = DefaultPlacePressure;
    place.JD = jd;
    place.DeltaT = deltaT_;
    place.JDE = jd + deltaT_;
    place.Theta = GMSTHours(jd) * kPi / 12.0L - place.Longitude;
    place.SinLat = std::sin(place.Latitude);
    place.CosLat = std::cos(place.Latitude);
    Extended ra = starRA_;
    Extended dec = starDec_;
    if (body_ != bFixStar1) {
        TDEEphemeris& src = *source_;
        const TBodyStateFunc getState = [&src](std::int32_t id, bool j2000, TVector& pos, TVector& vel, Extended jde) {
            SourceBodyState(src, id, j2000, pos, vel, jde);
        };
        const TBodyPositionFunc getPosition = [&src](std::int32_t id, bool j2000, TVector& pos, Extended jde) {
            SourceBodyPosition(src, id, j2000, pos, jde);
        };
        if (body_ == bMoon) {
            // The Moon: its geocentric place at JDE - tau, nutated (as in
            // ApparentPlace, the Earth's motion over tau supplying the
            // aberration), with the light time tau taken from the distance
            // of the previous evaluation rather than from a second lunar
            // series evaluation at JDE: the distance changes by at most
            // about 0.08 km/s, so over one search the light time is off by
            // a few milliseconds and the place by under 0.01" (0.1" after a
            // jump of days), a thousandth of a second in the events.
            if (!(moonDistance_ > 0.0L)) {
                TVector m;
                SourceBodyPosition(src, bMoon, false, m, place.JDE);
                moonDistance_ = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
            }
            TVector m;
            SourceBodyPosition(src, bMoon, false, m, place.JDE - moonDistance_ / kLightSpeedSunMoon);
            moonDistance_ = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
            Nutate(m, place.JDE);
            const TVector sph = ToSpherical(m);
            ra = sph[0];
            dec = sph[1];
        } else {
            TVector earthPos{}, earthVel{};
            // The Sun's apparent place does not use the Earth's velocity
            // (its aberration comes with the retarded position).
            if (body_ == bSun)
                SourceBodyPosition(src, bEarth, false, earthPos, place.JDE);
            else
                SourceBodyState(src, bEarth, false, earthPos, earthVel, place.JDE);
            const TApparentPlace ap =
                ApparentPlace(getState, getPosition, false, body_, false, true, true, 0, earthPos, earthVel, place.JDE);
            ra = ap.Spherical[0];
            dec = ap.Spherical[1];
        }
    }
    Extended azimuth = 0.0L, altitude = 0.0L;
    EquToHor(place, ra, dec, azimuth, altitude);
    return altitude;
}

TRCSCalculator::TRiseSetResult TRCSCalculator::SearchRiseSet(Extended start)
{
    TRiseSetResult out;
    const Extended sinH0 = std::sin(HorizonAltitude(body_));
    const auto f = [&](Extended t) { return std::sin(Altitude(t)) - sinH0; };
    // Sun, Moon and planets: 24 one-hour intervals sampled every 30 minutes;
    // the fixed star: 12 two-hour intervals sampled every hour.
    const bool star = body_ == bFixStar1;
    const Extended half = star ? kHour : kHalfHour;
    const int intervals = star ? 12 : 24;

    // The first sample is taken as it is: setting it to 0 when it is small
    // (|f| < 0.002, about half a minute of the Sun's motion at the equator,
    // minutes near the polar circles) turns a body that is about to set
    // into a rise at the start and loses the set, and makes a body that
    // grazes the horizon rise or set at the start where it does neither.
    Extended y0 = f(start);
    for (int k = 0; k < intervals; ++k) {
        const Extended t = start + 2 * k * half;
        const Extended y1 = f(t + half);
        const Extended y2 = f(t + 2 * half);
        const TThreePointRoots r = ThreePointRoots(y0, y1, y2);
        if (r.Count == 1) {
            const Extended when = t + half + r.R1 * half;
            if (y0 > 0.0L) {
                out.HasSet = true;
                out.Set = when;
            } else {
                out.HasRise = true;
                out.Rise = when;
            }
        } else if (r.Count == 2) {
            const Extended first = t + half + r.R1 * half;
            const Extended second = t + half + r.R2 * half;
            out.HasRise = true;
            out.HasSet = true;
            if (r.YM >= 0.0L) {
                out.Rise = first;
                out.Set = second;
            } else {
                out.Rise = second;
                out.Set = first;
            }
        }
        y0 = y2;
        if (out.HasRise && out.HasSet) break;
    }
    return out;
}

// The culmination is the maximum of the altitude: the zero of its rate, taken
// as the change over the minute centred on t (a difference over the following
// minute would put the zero half a minute early). The rate is sampled at the
// start and every 8 hours to bracket a falling zero, bisected to 0.00025 day,
// and the zero is interpolated linearly inside the last bracket, where the
// rate is a straight line to well below a second.
bool TRCSCalculator::SearchCulmination(Extended start, Extended& culmination)
{
    const auto g = [&](Extended t) { return Altitude(t + kHalfMinute) - Altitude(t - kHalfMinute); };
    Extended lo = 0.0L;
    Extended gLo = 0.0L;
    Extended gHi = 0.0L;
    bool found = false;
    Extended gPrev = g(start);
    for (int k = 1; k <= 3 && !found; ++k) {
        const Extended t = start + k * kThird;
        const Extended gNext = g(t);
        if (gPrev >= 0.0L && gNext <= 0.0L) {
            lo = t - kThird;
            gLo = gPrev;
            gHi = gNext;
            found = true;
        }
        gPrev = gNext;
    }
    if (!found) return false;
    Extended hi = lo + kThird;
    while (hi - lo > kBisectionTolerance) {
        const Extended mid = (lo + hi) / 2.0L;
        const Extended gMid = g(mid);
        if (gMid >= 0.0L) {
            lo = mid;
            gLo = gMid;
        } else {
            hi = mid;
            gHi = gMid;
        }
    }
    const Extended drop = gLo - gHi;
    culmination = drop > 0.0L ? lo + (hi - lo) * (gLo / drop) : (lo + hi) / 2.0L;
    return true;
}

void TRCSCalculator::Calculate()
{
    Calculate(rcsAll);
}

void TRCSCalculator::Calculate(std::uint32_t events)
{
    // Delta T afresh (the table in use may have changed since the last run).
    deltaTJD_ = std::numeric_limits<Extended>::quiet_NaN();
    riseCount_ = culminationCount_ = setCount_ = 0;
    riseInterval_ = culminationInterval_ = setInterval_ = 0.0L;
    if (body_ == bFixStar1) ComputeStarPlace();

    const bool wantRise = (events & rcsRise) != 0, wantSet = (events & rcsSet) != 0;
    const TRiseSetResult rs = wantRise || wantSet ? SearchRiseSet(startJD_) : TRiseSetResult{};
    if (rs.HasRise && wantRise) {
        rise_.SetJD(rs.Rise);
        riseCount_ = 1;
    }
    if (rs.HasSet && wantSet) {
        set_.SetJD(rs.Set);
        setCount_ = 1;
    }
    Extended culm = 0.0L;
    const bool hasCulmination = (events & rcsCulmination) != 0 && SearchCulmination(startJD_, culm);
    if (hasCulmination) {
        culmination_.SetJD(culm);
        culminationCount_ = 1;
    }

    // Second events of the same kind within the window.
    if (rs.HasRise && wantRise && rs.Rise - startJD_ < kHour) {
        const TRiseSetResult again = SearchRiseSet(rs.Rise + kRepeatOffset);
        if (again.HasRise && again.Rise - startJD_ < 1.0L) {
            riseCount_ = 2;
            riseInterval_ = again.Rise - rs.Rise;
        }
    }
    if (hasCulmination && culm - startJD_ < kHour) {
        Extended again = 0.0L;
        if (SearchCulmination(culm + kRepeatOffset, again) && again - startJD_ < 1.0L) {
            culminationCount_ = 2;
            culminationInterval_ = again - culm;
        }
    }
    if (rs.HasSet && wantSet && rs.Set - startJD_ < kHour) {
        // Repeated from just after the set (as for the rise): from the set
        // itself, a fitted set a little early finds itself again.
        const TRiseSetResult again = SearchRiseSet(rs.Set + kRepeatOffset);
        if (again.HasSet && again.Set - startJD_ < 1.0L) {
            setCount_ = 2;
            setInterval_ = again.Set - rs.Set;
        }
    }
}

}  // namespace mv
