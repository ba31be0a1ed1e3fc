// What the parametric plot pane plots and keeps: the plot definition (two
// result columns of the ephemeris at the type they were chosen in), the
// pane's reset values, the points built from the engine's results in the
// units the result grid shows, and the pane's document section.
//
// Document section (base "ParamPlot"; integers, Booleans as 0/1, strings),
// written in this order after the node is deleted:
//   \BgColor \PlotColor \PreserveAspectRatio \Detect360
//   \Series\Style \Series\Show \Series\LineWidth \Series\LineColor
//   \Series\PointColor \Series\PointSize \Series\PointStyle
//   \Series\LabelColor \Series\LabelFormat \Series\Frequency
//   \XAxis\ShowGrid \XAxis\Color \XAxis\Style \XAxis\Ticks (likewise \YAxis)
//   \PlotInfo\EphMode \PlotInfo\XBody \PlotInfo\YBody \PlotInfo\XColumn
//   \PlotInfo\YColumn \PlotInfo\XCaption \PlotInfo\YCaption \PlotInfo\HasData
#pragma once

#include <cstdint>
#include <string>

namespace mv {

class TEphemeris;
class TFreeBase;
class TParamPlot;

struct TParamPlotInfo {
    std::int32_t EphMode = 0;  // the type at assignment time
    std::int32_t XBody = 0;
    std::int32_t YBody = 0;
    std::int32_t XColumn = 0;
    std::int32_t YColumn = 0;
    std::string XCaption;
    std::string YCaption;
    bool HasData = false;
    bool operator==(const TParamPlotInfo&) const = default;
};

// Kilometres per astronomical unit and Earth radii per astronomical unit
// (the result grid's Moon distance formats), km/s per AU/day.
inline constexpr double kKmPerAU = 149597870.0;
inline constexpr double kEarthRadiiPerAU = 23454.706372997854;
inline constexpr double kKmPerSecPerAUPerDay = 1731.4568287037036;

// The factor from the stored value of (body, column) to the unit the result
// grid shows: the Moon's distance (column 2 of the apparent-place types 2 to
// 6, column 0 of the lunar element types 7 and 8) in kilometres or Earth
// radii, velocities (columns 6 to 9 of types 0 and 1) in km/s; else 1.
// moonDistFmt: 0 AU, 1 km, 2 Earth radii; velocityFmt: 0 km/s, 1 AU/day.
double ParamPlotUnitFactor(std::int32_t ephMode, std::int32_t body, std::int32_t column, std::int32_t moonDistFmt,
                           std::int32_t velocityFmt);

// The pane's reset: margins 50/10/10/30, AutoScale, PreserveAspectRatio and
// Detect360 on, both axes -1..1 titled "X" and "Y" with grid colour
// 0xC0C0C0, solid, shown, 5 labels; the series visible, point size 4, no
// labels (frequency 0, format 0), line colour 0x800000, point colour
// 0x0000FF, lines and points, line width 1, diagonal crosses, label colour
// 0x0000FF; no points; the definition without data.
void ResetParamPlot(TParamPlot& plot, TParamPlotInfo& info);

// Fills the series from the engine's results: clears the points; the
// definition keeps its data only while both columns are selected and the
// engine's type is the one of the assignment; without data the plot is reset
// and false returned. Otherwise the titles are the captions, every list index
// with both values (HasValue) gives a point in the grid's units, with the
// instant and the list's time shift, and the axes are scaled anew.
bool BuildParamPlotPoints(const TEphemeris& eph, TParamPlot& plot, TParamPlotInfo& info);

// The point of list index row in the grid's units; false when the
// definition has no data or the row has no value.
bool ParamPlotPointAt(const TEphemeris& eph, const TParamPlotInfo& info, std::int32_t row, double& x, double& y);

void SaveParamPlotToDocument(TFreeBase& store, const std::string& base, const TParamPlot& plot,
                             const TParamPlotInfo& info);
// Starts from the reset, then reads every key with its default. A value
// outside its range (a damaged document) resets the plot again and returns
// false; the document goes on loading.
bool LoadParamPlotFromDocument(const TFreeBase& store, const std::string& base, TParamPlot& plot, TParamPlotInfo& info);

}  // namespace mv
