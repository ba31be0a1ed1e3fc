// Equation of time from the DE404 series: the Sun's mean-equinox right ascension against its
// mean longitude (declared in frames/Frames.hpp).
#include <cmath>
#include <limits>

#include "common/Constants.hpp"
#include "frames/Frames.hpp"
#include "sources/DE404.hpp"
#include "sources/LunarTheory.hpp"

namespace mv {

// EquationOfTime: E = L0 - alpha - 0.0057183 deg (apparent solar minus mean solar time), in days
// (360 deg = 1 day), folded into -0.1 .. +0.1. alpha is the right ascension (mean equator and
// equinox of jd, no nutation) of the geometric Sun at jd minus the light time of one AU, from the
// EMB series and the lunar series (Earth = EMB - Moon / 82.300585); L0 the Sun's mean longitude
// (Meeus ch. 28). Accuracy about 0.1 s of time against Meeus' apparent-place method. A jd that
// is NaN or infinite gives NaN.
TVector EarthForSolarPlace(Extended jd)
{
    const Extended tr = jd - kLightTimeAU;
    const TSeriesPoint emb = EvaluateSeries(sEMB, static_cast<double>(tr));
    TVector moonSpherical, moon;
    MoonPosition(true, true, 1, false, tr, moonSpherical, moon);
    TVector earth = EarthFromEMB(emb.Position, moon);
    Precess(earth, -1, jd);
    return earth;
}

Extended EquationOfTime(Extended jd)
{
    if (!std::isfinite(jd)) return std::numeric_limits<Extended>::quiet_NaN();
    const TVector earth = EarthForSolarPlace(jd);
    const Extended alpha = std::atan2(-earth[1], -earth[0]) * kRadToDeg;
    const Extended e = (MeanSunLongitude(jd) * kRadToDeg - alpha - 0.0057183L) / 360.0L;
    if (e > 0.1L) return e - 1.0L;
    if (e < -0.1L) return e + 1.0L;
    return e;
}

}  // namespace mv
