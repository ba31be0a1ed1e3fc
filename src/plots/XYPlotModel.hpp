// The XY plot's model: up to eight result columns of the engine's table drawn
// against time (x: the row's instant as a decimal year, y: the stored value in
// the unit the result grid shows). It holds the plot definition (TPlotInfo),
// the pane's settings, the axis units derived from the series, and the rules
// the pane draws by (units and factors, x label kinds, tick and status texts),
// the document keys of the "XYPlot" section in both key layouts, and the XY
// plot's part of the older stream documents. No Qt: the pane (ui) draws.
//
// Colours are 0x00BBGGRR values (red in the low byte).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Extended.hpp"

namespace mv {

class TEphemeris;
class TFreeBase;
class TValueReader;

inline constexpr int kXYSeriesCount = 8;
inline constexpr int kXYMarkerCount = 47;  // markers 1..47; 0 is none

// One series of the plot definition.
struct TXYSeries {
    bool HasData = false;  // the series is used
    std::uint8_t Body = 0;
    std::int32_t Column = 0;  // 0..11
    bool SecYAxis = false;    // drawn against the secondary (right) y-axis
    std::string Caption;      // legend text: body name, ": ", column caption
    std::uint32_t Color = 0;
    std::uint8_t LineStyle = 0;  // 0 solid, 2 dotted, 5 no line
    std::int32_t LineWidth = 1;  // 1..3 pixels
    std::int32_t Marker = 0;     // 0 none, 1..47
    bool operator==(const TXYSeries&) const = default;
};

// The plot definition (copied as a whole into and out of the series dialog).
struct TPlotInfo {
    std::uint8_t EphMode = 0;  // the ephemeris type the series were chosen in
    std::array<TXYSeries, kXYSeriesCount> Series{};
    bool operator==(const TPlotInfo&) const = default;
};

inline constexpr std::uint8_t kLineSolid = 0;
inline constexpr std::uint8_t kLineDotted = 2;
inline constexpr std::uint8_t kLineClear = 5;

// Axis unit codes.
enum TXYUnit : std::int32_t {
    xuNone = 0,      // axis unused
    xuUnitless = 1,  // used, no unit
    xuDegrees = 2,
    xuAU = 3,
    xuKm = 4,
    xuArcsec = 5,
    xuAUPerDay = 6,
    xuKmPerSec = 7,
    xuEarthRadii = 8,
    xuMixed = 9
};
// "[deg]", "[AU]" ... "(mixed units)"; "" for 0, 1 and unknown codes.
std::string_view XYUnitCaption(std::int32_t unit);
// "degrees", "astronomical units (AU)" ... (the unit messages); "" for 0, 1, 9.
std::string_view XYUnitLongName(std::int32_t unit);

// Grid styles (the chart kit's): 0 none, 1 points, 2 vertical lines, 3
// horizontal lines, 4 lines, 5 horizontal dotted lines, 6 vertical dotted
// lines, 7 dotted lines.
enum TXYGridStyle : std::int32_t {
    gsNone = 0,
    gsPoints = 1,
    gsVertLines = 2,
    gsHorzLines = 3,
    gsLines = 4,
    gsHorzDotted = 5,
    gsVertDotted = 6,
    gsDotted = 7
};
// Which grid lines a style draws and how.
bool GridHasVertical(std::int32_t style);
bool GridHasHorizontal(std::int32_t style);
bool GridDotted(std::int32_t style);

// The pane's settings.
struct TXYPlotSettings {
    std::uint32_t WindColor = 0xF0F0F0;   // outside the plot area
    std::uint32_t ChartColor = 0xFFFFFF;  // plot area
    bool Legend = true;
    std::int32_t XFormat = 0;  // 0 automatic, 1 JD, 2 date and time, 3 date, 4 time, 5 year
    std::int32_t XTicks = 7;
    std::uint32_t XColor = 0;
    std::int32_t YTicks = 5;
    std::uint32_t YColor = 0x008000;
    std::int32_t Y2Ticks = 5;
    std::uint32_t Y2Color = 0x000080;
    std::uint32_t GridColor = 0xC0C0C0;
    std::int32_t GridStyle = gsNone;
    std::int32_t GridLayer = 1;  // 1: the grid follows the primary y-axis, 2: the secondary
    bool operator==(const TXYPlotSettings&) const = default;
};

// The reset colours of series 1..8: navy, teal, green, maroon, olive, red, blue, lime.
inline constexpr std::array<std::uint32_t, kXYSeriesCount> kXYSeriesColors = {0x800000, 0x808000, 0x008000, 0x000080,
                                                                              0x008080, 0x0000FF, 0xFF0000, 0x00FF00};

// The minimum label counts the settings dialog accepts.
inline constexpr std::int32_t kXYMinTicks = 2;
inline constexpr std::int32_t kXYMaxTicks = 25;
std::int32_t ClampTicks(std::int32_t ticks);

// The scales' current ranges (written to documents; x2 is the top scale).
struct TXYScaleRanges {
    double XMin = 0, XMax = 1, YMin = -9999, YMax = -9998, X2Min = 0, X2Max = 1, Y2Min = -9999, Y2Max = -9998;
};

// The answer of the unit conflict dialog.
enum class TUnitAnswer { Cancel = 0, Continue = 1, OtherAxis = 2 };

// The "\PointStyle" written for a marker (the earlier key layout).
std::int32_t LegacyPointStyle(std::int32_t marker);

// x label kinds.
inline constexpr const char* kXLabelTime = "TIME";
inline constexpr const char* kXLabelDateTime = "DATETIME";
inline constexpr const char* kXLabelDate = "DATE";
inline constexpr const char* kXLabelYear = "YEAR";
inline constexpr const char* kXLabelJD = "JD";

// The kind for a label format (1..5) or, for 0, by the span of the list in days.
std::string XLabelKindOf(std::int32_t xFormat, Extended span);

// "####0.##"-like: at most `decimals` decimals, no trailing zeros, "." separator.
std::string FormatTrimmed(double value, int decimals);
// The shortest decimal text that reads back as the same double ("0.1", "1e-09" as "0.000000001").
std::string ShortestDecimal(double value);

class TXYPlotModel {
public:
    TPlotInfo Info;
    TXYPlotSettings Settings;
    std::int32_t YUnit = xuNone;
    std::int32_t Y2Unit = xuNone;
    bool PrimaryUsed = false;
    bool SecondaryUsed = false;
    std::string XLabelKind = kXLabelJD;

    TXYPlotModel() { Reset(0); }

    // The reset values of the pane (the window colours are kept) and then ClearPlot (ephMode).
    void Reset(std::uint8_t ephMode);
    // Every series unused, off the secondary axis, captioned "series n"
    // (n from 0); XFormat 0; the plot's EphMode := ephMode; units recomputed.
    void ClearPlot(std::uint8_t ephMode);
    bool HasSeries() const;

    // Unit code of column c of body b in the engine's current type (and its
    // Moon distance and velocity formats).
    static std::int32_t UnitKind(const TEphemeris& eph, std::int32_t column, std::int32_t body);
    // Factor from the stored value to the shown unit.
    static double UnitFactor(const TEphemeris& eph, std::int32_t column, std::int32_t body);

    // Units of both axes from the used series (slot order; a second unit on
    // one axis makes it mixed); the used flags; GridLayer 1 without a secondary axis.
    void UpdateAxisUnits(const TEphemeris& eph);
    // Series whose (body, column) is no longer selected become unused;
    // captions of small bodies and fixed stars renewed; then UpdateAxisUnits.
    void RefreshSeries(const TEphemeris& eph);

    // The model part of a rebuild: RefreshSeries; false (and ClearPlot) when
    // the type changed; the x label kind; secondary-only series moved to the
    // primary axis; series of deselected columns and empty small bodies dropped.
    bool PrepareRebuild(const TEphemeris& eph);

    // The points of a series: x the instants as decimal years, y the values
    // times the unit factor; rows without a value leave no point.
    struct TPoints {
        std::vector<double> X, Y;
        std::vector<std::int32_t> Index;  // the list index of each point
    };
    TPoints SeriesPoints(const TEphemeris& eph, int slot) const;

    // AddSeries (secondary): the grid's current data column into the first
    // free slot. askUnits (message, other-axis caption, other-axis enabled)
    // resolves unit conflicts; seriesDialog runs when all slots are used.
    // True when a series was added.
    using TAskUnits =
        std::function<TUnitAnswer(const std::string& message, const std::string& otherButton, bool otherEnabled)>;
    bool AddSeries(const TEphemeris& eph, bool secondary, const TAskUnits& askUnits,
                   const std::function<void()>& seriesDialog);
    // The conflict message for an axis (primary or secondary) scaled in unit.
    static std::string UnitMessage(bool secondary, std::int32_t unit);

    // Tick texts. Bottom x scale at decimal year v: {date or single text, time} per XLabelKind.
    struct TXLabel {
        std::string First, Second;
    };
    TXLabel BottomTickLabel(const TEphemeris& eph, double v) const;
    // y scale texts for a unit and the scale's range (high - low).
    static std::string YTickLabel(const TEphemeris& eph, std::int32_t unit, double v, double range);
    // The status line text of an instant t (JD) by XFormat and the list's span.
    std::string XValueText(const TEphemeris& eph, Extended t) const;
    // The side label's value: v rounded to 10^(k - 3), k = round(log10 range).
    static std::string RoundedAxisValue(double v, double range);

    // Document keys (both layouts written; read by "Version\Minor").
    void SaveToDocument(TFreeBase& store, const std::string& base, const TXYScaleRanges& ranges) const;
    // Reset (to ephMode) first; a major version other than 3 leaves it reset.
    void LoadFromDocument(const TFreeBase& store, const std::string& base, const TEphemeris& eph);
    // The XY plot's part of an older stream document; an error ends it and
    // propagates with what was read until then kept.
    void ReadLegacy(TValueReader& r, const TEphemeris& eph);
};

}  // namespace mv
