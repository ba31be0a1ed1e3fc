// The common prologue of every planetary source's Compute.
#include "sources/DEEphemeris.hpp"

#include <cmath>

#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "time/DeltaT.hpp"

namespace mv {

namespace {

// Delta T is evaluated only for instants the calendar code can represent;
// anything farther away (or not finite) is out of every source's range
// anyway, so its delta T is taken as 0 and the range check reports t itself.
constexpr double kDeltaTWindow = 1.0e8;  // days (about 270,000 years)

}  // namespace

void TDEEphemeris::Compute(std::int32_t body, double t)
{
    Spherical = {0.0L, 0.0L, 1.0L};
    Position = {0.0L, 0.0L, 0.0L};
    Velocity = {0.0L, 0.0L, 0.0L};

    TimeGiven = t;
    const bool needDeltaT = EvaluateDeltaT != 0 || TimeIsET == 0;
    DeltaT = (needDeltaT && std::isfinite(t) && std::fabs(t) < kDeltaTWindow)
                 ? static_cast<double>(deltaT(static_cast<Extended>(t)))
                 : 0.0;
    TimeET = TimeIsET ? t : t + DeltaT;
    Body = body;

    if (!HasBody(body))
        throw EMiravelError(FormatMsg("Ephemeris does not contain body.\r\n(DE%d Body: %d)", {DENumber, body}));
    // Written so that NaN fails the test.
    if (!(FirstJD <= TimeET && TimeET < LastJD))
        throw EMiravelError(FormatMsg("Julian date out of range.\r\n(DE%d JDE: %g)", {DENumber, TimeET}));
    if (Frame != 0 && Frame != 1) throw EMiravelError("Invalid frame.");
}

}  // namespace mv
