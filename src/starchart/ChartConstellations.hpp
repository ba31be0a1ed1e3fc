// The star chart's built-in constellation tables (single precision):
//
// - ChartConstellationBoundaries: the corner points of the IAU (Delporte)
//   constellation boundaries for the equinox B1875.0, right ascension in
//   hours, declination in degrees, as 89 closed polygons in alphabetical
//   order of the full names (Serpens Caput at the place of Serpens, Serpens
//   Cauda appended as the 89th). Every edge is a meridian or a parallel
//   piece of the B1875.0 grid.
// - ChartConstellationBoundaryStart: 90 one-based indices; polygon k (1 .. 89)
//   runs from entry k to entry k + 1 minus 1 and closes back to its first point.
// - ChartConstellationLabelPoints: 89 label anchors (degrees, J2000.0), in the
//   polygons' order: the interior point farthest from the boundary.
// - ChartConstellationFigures: the figure lines as HR numbers; 0 and -1 both
//   mean that the next number starts a new line (-1 also ends a
//   constellation); the array ends with -1.
// - ChartConstellationAbbrev: the 89 abbreviations of the labels ("Ser" twice).
//
// Generated from data/constellations/ by tools/chartdata/make_chart_constellations.py.
#pragma once

#include <span>
#include <string_view>

namespace mv {

struct TChartPoint {
    float Lon;  // right ascension (hours for the boundaries, degrees for the anchors)
    float Lat;  // declination, degrees
};

inline constexpr int kChartConstellationPolygons = 89;

std::span<const TChartPoint> ChartConstellationBoundaries();
std::span<const int> ChartConstellationBoundaryStart();
std::span<const TChartPoint> ChartConstellationLabelPoints();
std::span<const int> ChartConstellationFigures();
std::span<const std::string_view> ChartConstellationAbbrev();

}  // namespace mv
