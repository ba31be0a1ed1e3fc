// The process-wide azimuth convention of every horizontal conversion.
//
// Azimuths are measured westward from the south point (astronomical habit,
// Meeus ch. 13) or clockwise from the north point (navigation). The engine
// sets the convention from its AzimuthMode before every horizontal
// conversion; EquToHor, HorToEqu and the star chart read it. It is the only
// state of the horizontal conversions, lives in HorizontalConvention.cpp and
// belongs to the one user-interface thread. At program start azimuths count
// from the south.
#pragma once

namespace mv {

// 0: azimuth counted from the south; 1: counted from the north.
inline constexpr int AzimuthFromSouth = 0;
inline constexpr int AzimuthFromNorth = 1;

// The convention in force: AzimuthFromSouth or AzimuthFromNorth.
int AzimuthConvention();
// Sets the convention: 1 counts from the north, any other value from the south.
void SetAzimuthConvention(int mode);
// True when azimuths count from the north.
bool AzimuthCountsFromNorth();

}  // namespace mv
