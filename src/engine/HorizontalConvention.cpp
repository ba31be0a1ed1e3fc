#include "engine/HorizontalConvention.hpp"

namespace mv {

namespace {
// The one place that holds the convention.
int gAzimuthConvention = AzimuthFromSouth;
}  // namespace

int AzimuthConvention()
{
    return gAzimuthConvention;
}

void SetAzimuthConvention(int mode)
{
    gAzimuthConvention = mode == AzimuthFromNorth ? AzimuthFromNorth : AzimuthFromSouth;
}

bool AzimuthCountsFromNorth()
{
    return gAzimuthConvention == AzimuthFromNorth;
}

}  // namespace mv
