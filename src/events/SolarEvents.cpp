// Equinoxes, solstices and the start of the Besselian year (declared in
// events/SolarEvents.hpp).
#include "events/SolarEvents.hpp"

#include <cmath>
#include <limits>

#include "common/Constants.hpp"
#include "frames/Frames.hpp"
#include "time/JulianDate.hpp"

namespace mv {

namespace {

// Bisection tolerance, 0.1" in degrees, and the bound on its halvings.
constexpr Extended kTolerance = 0.1L / 3600.0L;
constexpr int kMaxHalvings = 100;

// x reduced to (-180, 180] (lower) or [0, 360) degrees.
Extended Reduce(Extended x, bool signedRange)
{
    // std::fmod keeps the sign of x, so a negative remainder is shifted up by 360. Example: -10
    // gives 350 in [0, 360), and the signed range then brings it back to -10.
    x = std::fmod(x, 360.0L);
    if (x < 0) x += 360.0L;
    if (signedRange && x > 180.0L) x -= 360.0L;
    return x;
}

}  // namespace

Extended ApparentSolarLongitude(Extended t)
{
    if (!std::isfinite(t)) return std::numeric_limits<Extended>::quiet_NaN();
    TVector earth = EarthForSolarPlace(t);
    EquToEcl(earth, t);
    NutationAngles(t);
    // atan2 of the negated x and y components gives the longitude, in -pi .. pi radians, of the
    // direction opposite to the returned vector. The nutation in longitude from the cache just
    // refreshed for t is added before converting to degrees.
    return (std::atan2(-earth[1], -earth[0]) + Nutation().DPsi) * kRadToDeg;
}

Extended EquinoxSolstice(std::int32_t year, std::int32_t kind)
{
    // Any kind outside 0 .. 3 returns 0 without searching.
    if (kind < 0 || kind > 3) return 0;
    const Extended target = 90.0L * kind;
    TDateTimeRec rec;
    rec.Year = year;
    // Kinds 0 .. 3 give months 3, 6, 9 and 12, so the 120-day bracket is centred on the 21st of
    // that month.
    rec.Month = 3 * kind + 3;
    rec.Day = 21;
    Extended lo = JulianDay(rec) - 60.0L;
    Extended hi = lo + 120.0L;
    Extended mid = lo;
    for (int i = 0; i < kMaxHalvings; ++i) {
        mid = (lo + hi) / 2.0L;
        // Kinds 0 and 1 use (-180, 180], so longitudes just below 360 before the equinox read as
        // negative and stay below the target 0. Kinds 2 and 3 use [0, 360), so longitudes past 180
        // do not wrap to -180 around targets 180 and 270.
        const Extended lambda = Reduce(ApparentSolarLongitude(mid), kind <= 1);
        // The longitude grows with time, so a midpoint still at or below the target moves the
        // lower bound up.
        if (target >= lambda)
            lo = mid;
        else
            hi = mid;
        // The stop test comes after the bracket update, so the returned instant is the last
        // midpoint evaluated.
        if (std::fabs(lambda - target) <= kTolerance) break;
    }
    return mid;
}

Extended BeginOfBesselianYear(std::int32_t year)
{
    TDateTimeRec rec;
    rec.Year = year;
    Extended lo = JulianDay(rec) - 50.0L;
    Extended hi = lo + 100.0L;
    Extended mid = lo;
    for (int i = 0; i < kMaxHalvings; ++i) {
        mid = (lo + hi) / 2.0L;
        const Extended T = (mid - J2000) / 36525.0L;
        const Extended L =
            Reduce(280.46646L + 36000.76983L * T + 0.0003032L * T * T - kSolarAberrationArcsec / 3600.0L, false);
        // Like the longitude above, the mean longitude increases with time, so at or below 280 the
        // lower bound moves up.
        if (L <= 280.0L)
            lo = mid;
        else
            hi = mid;
        if (std::fabs(L - 280.0L) <= kTolerance) break;
    }
    return mid;
}

}  // namespace mv
