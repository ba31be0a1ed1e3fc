/*
 * Holds the state of an XY plot of ephemeris result columns against time: the series slots, the
 * axis units, the tick and value texts, and their persistence. AddSeries adds a series from the
 * grid's current column and asks through a callback when the column's unit differs from its axis.
 * UpdateAxisUnits then derives each y-axis unit from its series. PrepareRebuild, run before
 * drawing, drops series the engine no longer computes and clears the plot when the engine's type
 * differs from the stored one. SeriesPoints turns one slot into x in decimal years and y in the
 * grid's units. Settings go to document keys in a current and an earlier layout and can be read
 * back from a document or an older value stream; the sanitize helpers bring them back into range
 * each time.
 */
#include "plots/XYPlotModel.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "common/ValueStream.hpp"
#include "engine/Ephemeris.hpp"
#include "sources/BodyIds.hpp"
#include "sources/FixStar.hpp"
#include "sources/SBECS.hpp"
#include "store/Document.hpp"
#include "store/FreeBase.hpp"
#include "time/DateTimeList.hpp"
#include "time/JulianDate.hpp"
#include "time/TextFormats.hpp"

namespace mv {

namespace {

// These factors convert the engine's stored AU and AU/day values into the grid's kilometres, Earth
// radii and km/s; UnitFactor uses them.
constexpr double kAUkm = 149597870.0;
constexpr double kAUEarthRadii = 23454.706372997854;
constexpr double kAUPerDayKmPerSec = 1731.4568287037036;

std::string Num(int n)
{
    return std::to_string(n);
}

void WriteBool(TFreeBase& s, const std::string& path, bool v)
{
    s.WriteInteger(path, v ? 1 : 0);
}

bool ReadBool(const TFreeBase& s, const std::string& path, bool def)
{
    // Any non-zero stored integer reads as true; the default is passed as 1 or 0.
    return s.ReadInteger(path, def ? 1 : 0) != 0;
}

std::int32_t MoonDistanceUnit(const TEphemeris& eph)
{
    // MoonDistFmt 0 gives AU and 2 gives Earth radii; 1 and any other value give kilometres.
    switch (eph.MoonDistFmt) {
        case 0:
            return xuAU;
        case 2:
            return xuEarthRadii;
        default:
            return xuKm;
    }
}

// The values a damaged document or stream may hold are brought into their ranges.
void SanitizeSeries(TXYSeries& s)
{
    // A body above 19 or a column outside 0..11 cannot be looked up, so the series loses its data
    // and points at body 0, column 0. Both loaders store 255 for an out-of-range body so that it
    // lands here.
    if (s.Body > 19 || s.Column < 0 || s.Column > 11) {
        s.HasData = false;
        s.Body = 0;
        s.Column = 0;
    }
    // An unknown line style becomes solid, the width is held to 0..3, and a marker outside
    // 0..kXYMarkerCount becomes 0 (no marker).
    if (s.LineStyle > kLineClear) s.LineStyle = kLineSolid;
    s.LineWidth = std::clamp(s.LineWidth, 0, 3);
    if (s.Marker < 0 || s.Marker > kXYMarkerCount) s.Marker = 0;
}

void SanitizeSettings(TXYPlotSettings& s)
{
    // An XFormat outside 0..5 falls back to 0, the automatic choice. GridLayer must be 1 or 2, and
    // any other value becomes 1.
    if (s.XFormat < 0 || s.XFormat > 5) s.XFormat = 0;
    s.XTicks = ClampTicks(s.XTicks);
    s.YTicks = ClampTicks(s.YTicks);
    s.Y2Ticks = ClampTicks(s.Y2Ticks);
    if (s.GridStyle < gsNone || s.GridStyle > gsDotted) s.GridStyle = gsNone;
    if (s.GridLayer != 2) s.GridLayer = 1;
}

std::uint32_t Colour(std::int32_t v)
{
    // Keeps the low 24 bits and drops whatever the stored signed integer carries in the top byte;
    // for example, -1 becomes 0xFFFFFF.
    return static_cast<std::uint32_t>(v) & 0x00FFFFFFu;
}

bool InList(const TDateTimeList& list, std::int32_t index)
{
    // An empty list holds no index, whatever FirstIndex and LastIndex report.
    return list.Count() > 0 && index >= list.FirstIndex() && index <= list.LastIndex();
}

// A record of an instant, or nullopt-like false outside the calendar's range.
bool SafeDateTime(Extended t, std::int32_t shift, TDateTimeRec& rec)
{
    // Non-finite instants are refused before conversion. A range error thrown by JDToDateTime also
    // yields false, so callers print an empty text instead of failing.
    if (!std::isfinite(static_cast<double>(t))) return false;
    try {
        rec = JDToDateTime(t, shift);
        return true;
    } catch (const EMiravelError&) {
        return false;
    }
}

}  // namespace

std::string_view XYUnitCaption(std::int32_t unit)
{
    // xuNone, xuUnitless and any unknown unit get an empty caption.
    switch (unit) {
        case xuDegrees:
            return "[deg]";
        case xuAU:
            return "[AU]";
        case xuKm:
            return "[km]";
        case xuArcsec:
            return "[arcsec]";
        case xuAUPerDay:
            return "[AU/d]";
        case xuKmPerSec:
            return "[km/s]";
        case xuEarthRadii:
            return "[Earth radii]";
        case xuMixed:
            return "(mixed units)";
        default:
            return "";
    }
}

std::string_view XYUnitLongName(std::int32_t unit)
{
    // There is no long name for xuMixed or xuUnitless; UnitMessage words the unitless case itself.
    switch (unit) {
        case xuDegrees:
            return "degrees";
        case xuAU:
            return "astronomical units (AU)";
        case xuKm:
            return "kilometers";
        case xuArcsec:
            return "seconds of arc";
        case xuAUPerDay:
            return "AU/d";
        case xuKmPerSec:
            return "km/s";
        case xuEarthRadii:
            return "Earth radii";
        default:
            return "";
    }
}

bool GridHasVertical(std::int32_t style)
{
    // gsPoints, gsLines and gsDotted draw both directions, the Vert styles only vertical lines,
    // the Horz styles only horizontal ones, and gsNone neither.
    return style == gsPoints || style == gsVertLines || style == gsLines || style == gsVertDotted || style == gsDotted;
}

bool GridHasHorizontal(std::int32_t style)
{
    return style == gsPoints || style == gsHorzLines || style == gsLines || style == gsHorzDotted || style == gsDotted;
}

bool GridDotted(std::int32_t style)
{
    // gsPoints and the three dotted styles are dotted; the line styles are solid.
    return style == gsPoints || style == gsHorzDotted || style == gsVertDotted || style == gsDotted;
}

std::int32_t ClampTicks(std::int32_t ticks)
{
    return std::clamp(ticks, kXYMinTicks, kXYMaxTicks);
}

std::int32_t LegacyPointStyle(std::int32_t m)
{
    // Maps a marker number to the point-style code of the earlier document layout, with several
    // markers sharing one code. For example, 26 gives 1, 25 gives 3, and 0 or any marker not
    // listed gives 0.
    if (m == 16 || m == 17 || m == 24 || m == 26 || m == 27) return 1;
    if (m == 13 || m == 14 || m == 15 || m == 19) return 2;
    if ((m >= 1 && m <= 6) || m == 25) return 3;
    if (m == 35 || m == 36) return 5;
    if (m >= 29 && m <= 34) return 6;
    return 0;
}

std::string XLabelKindOf(std::int32_t xFormat, Extended span)
{
    // Formats 1 to 5 choose the label kind directly. For 0 or any other value, the list's span in
    // days decides: up to 1 gives time, up to 100 date and time, up to 365 date, and beyond that
    // year. A 30-day list therefore gets date-and-time labels.
    switch (xFormat) {
        case 1:
            return kXLabelJD;
        case 2:
            return kXLabelDateTime;
        case 3:
            return kXLabelDate;
        case 4:
            return kXLabelTime;
        case 5:
            return kXLabelYear;
        default:
            break;
    }
    if (span <= 1) return kXLabelTime;
    if (span <= 100) return kXLabelDateTime;
    if (span <= 365) return kXLabelDate;
    return kXLabelYear;
}

std::string FormatTrimmed(double value, int decimals)
{
    if (!std::isfinite(value)) return "";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string s = buf;
    // Trailing zeros, and then a bare point, are stripped only when a point is present, so
    // integers keep their zeros. With 2 decimals, 2.50 gives 2.5 and 100 stays 100. With 2
    // decimals, -0.001 becomes -0.00, then -0, then 0.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

std::string ShortestDecimal(double value)
{
    if (!std::isfinite(value)) return "";
    // Values within 1e-10 of zero print as 0 rather than as a tiny residue of tick arithmetic.
    if (std::fabs(value) < 1e-10) return "0";
    // 12 significant digits hide the noise of tick arithmetic (0.30000000000000004).
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.12g", value);
    double rounded = std::strtod(buf, nullptr);
    char out[64];
    // Without a precision, to_chars writes the shortest fixed text that reads back as rounded. So
    // 0.30000000000000004 passes %.12g as 0.3 and comes out as 0.3.
    const auto res = std::to_chars(out, out + sizeof out, rounded, std::chars_format::fixed);
    std::string s(out, res.ptr);
    // For example, 1e30 is 31 digits in fixed form, so the %.12g text 1e+30 is used instead.
    if (s.size() > 24) s = buf;  // very large or small: the general form
    return s;
}

// ---- the model ------------------------------------------------------------------

void TXYPlotModel::Reset(std::uint8_t ephMode)
{
    // The window and chart colours survive a reset. Everything else returns to the TXYPlotSettings
    // defaults, and each slot gets its own default colour from kXYSeriesColors.
    const std::uint32_t wind = Settings.WindColor;
    const std::uint32_t chart = Settings.ChartColor;
    Settings = TXYPlotSettings{};
    Settings.WindColor = wind;
    Settings.ChartColor = chart;
    for (int n = 0; n < kXYSeriesCount; ++n) {
        TXYSeries& s = Info.Series[n];
        s = TXYSeries{};
        s.Color = kXYSeriesColors[n];
    }
    YUnit = Y2Unit = xuNone;
    PrimaryUsed = SecondaryUsed = false;
    XLabelKind = kXLabelJD;
    // ClearPlot then stores ephMode, renames every slot and forgets the units a second time.
    ClearPlot(ephMode);
}

void TXYPlotModel::ClearPlot(std::uint8_t ephMode)
{
    // Unlike Reset, this keeps each slot's colour, line style, width, marker, body and column, and
    // the other settings. It only drops the data, moves every series to the primary axis, sets the
    // x format to automatic and forgets both axis units.
    Info.EphMode = ephMode;
    Settings.XFormat = 0;
    for (int n = 0; n < kXYSeriesCount; ++n) {
        TXYSeries& s = Info.Series[n];
        s.HasData = false;
        s.SecYAxis = false;
        s.Caption = "series " + Num(n);
    }
    YUnit = Y2Unit = xuNone;
    PrimaryUsed = SecondaryUsed = false;
}

bool TXYPlotModel::HasSeries() const
{
    // The plot counts as empty when no slot has data; AddSeries uses this to give a fresh plot the
    // engine's current type.
    return std::any_of(Info.Series.begin(), Info.Series.end(), [](const TXYSeries& s) { return s.HasData; });
}

std::int32_t TXYPlotModel::UnitKind(const TEphemeris& eph, std::int32_t c, std::int32_t b)
{
    // The unit of a column as the grid shows it depends on the engine's type and the column c.
    // Only the Moon (b == bMoon) follows MoonDistFmt; other bodies' distances stay in AU, and
    // columns not listed for a type are unitless. For example, type 0 column 7 is AU/day when
    // VelocityFmt is 1 and km/s otherwise.
    const bool moon = b == bMoon;
    switch (eph.EphMode()) {
        case 0:
        case 1:
            if (c == 0 || c == 1 || c == 11) return xuDegrees;
            if (c >= 2 && c <= 5) return xuAU;
            if (c >= 6 && c <= 9) return eph.VelocityFmt == 1 ? xuAUPerDay : xuKmPerSec;
            return xuUnitless;
        case 2:
            if (c == 0 || c == 1 || c == 9 || c == 10 || c == 11) return xuDegrees;
            if (c >= 2 && c <= 5) return moon ? MoonDistanceUnit(eph) : xuAU;
            if (c == 8) return xuArcsec;
            return xuUnitless;
        case 3:
            if (c == 0 || c == 1 || c == 11) return xuDegrees;
            if (c >= 2 && c <= 5) return moon ? MoonDistanceUnit(eph) : xuAU;
            if (c == 8) return xuArcsec;
            return xuUnitless;
        case 4:
        case 5:
        case 6:
            if (c == 0 || c == 1 || c == 11) return xuDegrees;
            if (c == 2) return moon ? MoonDistanceUnit(eph) : xuAU;
            if (c == 8) return xuArcsec;
            return xuUnitless;
        case 7:
        case 8:
            if (c == 0) return moon ? MoonDistanceUnit(eph) : xuAU;
            if (c >= 2 && c <= 5) return xuDegrees;
            return xuUnitless;
        default:
            return xuUnitless;
    }
}

double TXYPlotModel::UnitFactor(const TEphemeris& eph, std::int32_t c, std::int32_t b)
{
    // Multiplies stored AU or AU/day values into the grid's unit. For example, a Moon distance of
    // 0.00257 AU with MoonDistFmt 1 gives about 384,470 km, and a velocity of 0.0172 AU/day with
    // VelocityFmt 0 gives about 29.8 km/s. Every other case returns 1.
    const std::int32_t mode = eph.EphMode();
    if (mode >= 2 && mode <= 6 && b == bMoon && c >= 2 && c <= 5) {
        if (eph.MoonDistFmt == 1) return kAUkm;
        if (eph.MoonDistFmt == 2) return kAUEarthRadii;
    }
    if ((mode == 0 || mode == 1) && c >= 6 && c <= 9 && eph.VelocityFmt == 0) return kAUPerDayKmPerSec;
    if ((mode == 7 || mode == 8) && c == 0 && b == bMoon && eph.MoonDistFmt == 1) return kAUkm;
    return 1.0;
}

void TXYPlotModel::UpdateAxisUnits(const TEphemeris& eph)
{
    // Each axis takes the unit of its first series with data. A later series with a different unit
    // turns the axis to xuMixed, which then stays. With primary series in degrees and AU, YUnit
    // ends as xuMixed.
    YUnit = Y2Unit = xuNone;
    for (const TXYSeries& s : Info.Series) {
        if (!s.HasData) continue;
        const std::int32_t u = UnitKind(eph, s.Column, s.Body);
        std::int32_t& axis = s.SecYAxis ? Y2Unit : YUnit;
        if (axis == xuNone)
            axis = u;
        else if (axis != u)
            axis = xuMixed;
    }
    PrimaryUsed = YUnit != xuNone;
    SecondaryUsed = Y2Unit != xuNone;
    // GridLayer 2 is kept only while some series sits on the secondary axis.
    if (!SecondaryUsed) Settings.GridLayer = 1;
}

void TXYPlotModel::RefreshSeries(const TEphemeris& eph)
{
    for (TXYSeries& s : Info.Series) {
        if (!s.HasData) continue;
        // A series whose column the engine no longer selects loses its data but keeps its slot's
        // style.
        if (!eph.IsSelected(s.Body, s.Column)) {
            s.HasData = false;
            continue;
        }
        // Captions of bodies from bSmallBody1 to bFixStar3 are rebuilt from the engine's current
        // body name and column caption; other captions stay as stored.
        if (s.Body >= bSmallBody1 && s.Body <= bFixStar3)
            s.Caption = eph.BodyName(s.Body) + ": " + eph.ColumnCaption(s.Column);
    }
    UpdateAxisUnits(eph);
}

bool TXYPlotModel::PrepareRebuild(const TEphemeris& eph)
{
    RefreshSeries(eph);
    // Columns are read differently for each type (see UnitKind), so a changed type clears the plot
    // to the new type and the caller gets false.
    if (eph.EphMode() != Info.EphMode) {
        ClearPlot(eph.EphMode());
        return false;
    }
    const TDateTimeList& list = eph.DateTimeList();
    // An empty list gives a span of 0, which the automatic format turns into time labels.
    const Extended span = list.Count() > 0 ? list.JDMax() - list.JDMin() : 0;
    XLabelKind = XLabelKindOf(Settings.XFormat, span);
    // If series sit only on the secondary axis, they are all moved to the primary axis and the
    // units recomputed, so a secondary axis never stands alone.
    if (SecondaryUsed && !PrimaryUsed) {
        for (TXYSeries& s : Info.Series) s.SecYAxis = false;
        UpdateAxisUnits(eph);
    }
    bool dropped = false;
    for (TXYSeries& s : Info.Series) {
        if (!s.HasData) continue;
        bool keep = eph.IsSelected(s.Body, s.Column);
        // Small-body slots are kept only while the engine returns an entry for them that is
        // Assigned; a null pointer drops the series too.
        if (keep && s.Body >= bSmallBody1 && s.Body <= bSmallBody3) {
            const TSBEC* sb = eph.SmallBody(s.Body);
            keep = sb != nullptr && sb->Assigned;
        }
        if (!keep) {
            s.HasData = false;
            dropped = true;
        }
    }
    // Units are recomputed only when a series was dropped, since the earlier calls already set
    // them.
    if (dropped) UpdateAxisUnits(eph);
    return true;
}

TXYPlotModel::TPoints TXYPlotModel::SeriesPoints(const TEphemeris& eph, int slot) const
{
    TPoints p;
    if (slot < 0 || slot >= kXYSeriesCount) return p;
    const TXYSeries& s = Info.Series[slot];
    // An invalid slot, a slot without data, or an out-of-range body or column gives empty vectors.
    if (!s.HasData || s.Body > 19 || s.Column < 0 || s.Column > 11) return p;
    const TDateTimeList& list = eph.DateTimeList();
    const double factor = UnitFactor(eph, s.Column, s.Body);
    // Only the rows the last run computed hold values.
    const std::int32_t last = std::min(list.LastIndex(), eph.LastCalculatedIndex());
    // The reserve counts the rows up to last. List indices 0..99 with LastCalculatedIndex 49
    // reserve 50; a last index below FirstIndex gives 0 and an empty loop.
    const auto n = static_cast<std::size_t>(std::max(0, last - list.FirstIndex() + 1));
    p.X.reserve(n);
    p.Y.reserve(n);
    p.Index.reserve(n);
    for (std::int32_t i = list.FirstIndex(); i <= last; ++i) {
        // Rows without a value and non-finite results are skipped, so X, Y and Index stay parallel
        // and Index keeps each point's list position.
        if (!eph.HasValue(s.Body, s.Column, i)) continue;
        const double y = static_cast<double>(eph.Value(s.Body, s.Column, i)) * factor;
        // x is the list instant as a decimal year, the scale BottomTickLabel converts back.
        const double x = static_cast<double>(DecimalYearFromJD(list.Items(i)));
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        p.X.push_back(x);
        p.Y.push_back(y);
        p.Index.push_back(i);
    }
    return p;
}

std::string TXYPlotModel::UnitMessage(bool secondary, std::int32_t unit)
{
    // For a primary axis in degrees the text reads: the primary y-axis is already scaled in
    // degrees, followed by the warning about mixed units.
    const std::string axis = secondary ? "The secondary y-axis" : "The primary y-axis";
    std::string m = unit == xuUnitless ? axis + " is already scaled (unitless)."
                                       : axis + " is already scaled in " + std::string(XYUnitLongName(unit)) + ".";
    return m + " Continuing this operation will scale the axis in mixed units.";
}

bool TXYPlotModel::AddSeries(const TEphemeris& eph, bool secondary, const TAskUnits& askUnits,
                             const std::function<void()>& seriesDialog)
{
    // The first slot without data is used. When every slot is taken, the optional seriesDialog
    // runs and nothing is added.
    int slot = -1;
    for (int n = 0; n < kXYSeriesCount; ++n)
        if (!Info.Series[n].HasData) {
            slot = n;
            break;
        }
    if (slot < 0) {
        if (seriesDialog) seriesDialog();
        return false;
    }
    // The column comes from the grid's current column. A body outside 0..19, a column outside
    // 0..11, or a body and column already plotted adds nothing.
    const TGridColumnInfo info = eph.GridColumnInfo(eph.GridColumn());
    if (info.Body < 0 || info.Body > 19 || info.Column < 0 || info.Column > 11) return false;
    for (const TXYSeries& s : Info.Series)
        if (s.HasData && s.Body == info.Body && s.Column == info.Column) return false;
    // A fresh plot takes the type it is made in.
    if (!HasSeries()) Info.EphMode = eph.EphMode();
    const std::int32_t u = UnitKind(eph, info.Column, info.Body);
    // Returns Continue without asking when the axis has no unit yet, is already mixed, or matches
    // u. Otherwise askUnits gets the warning, the text for the alternative, and whether the other
    // axis would take u without mixing (it is empty or already in u). With no callback the add is
    // cancelled.
    auto ask = [&](bool onSecondary) {
        const std::int32_t unit = onSecondary ? Y2Unit : YUnit;
        const std::int32_t other = onSecondary ? YUnit : Y2Unit;
        if (unit == xuNone || unit == xuMixed || unit == u) return TUnitAnswer::Continue;
        if (!askUnits) return TUnitAnswer::Cancel;
        return askUnits(UnitMessage(onSecondary, unit),
                        onSecondary ? "Assign to primary y-axis" : "Assign to secondary y-axis",
                        other == xuNone || other == u);
    };
    bool onSecondary = secondary;
    // A requested primary axis is checked first. OtherAxis sends the series to the secondary axis,
    // which is then checked in turn. There, OtherAxis puts it back on the primary axis without a
    // further question.
    if (!onSecondary) {
        const TUnitAnswer a = ask(false);
        if (a == TUnitAnswer::Cancel) return false;
        if (a == TUnitAnswer::OtherAxis) onSecondary = true;
    }
    if (onSecondary) {
        const TUnitAnswer a = ask(true);
        if (a == TUnitAnswer::Cancel) return false;
        if (a == TUnitAnswer::OtherAxis) onSecondary = false;
    }
    TXYSeries& s = Info.Series[slot];
    // The slot is filled only after every question has passed, and the units are recomputed so
    // YUnit and Y2Unit include the new series.
    s.HasData = true;
    s.SecYAxis = onSecondary;
    s.Body = static_cast<std::uint8_t>(info.Body);
    s.Column = info.Column;
    s.Caption = info.Text;
    UpdateAxisUnits(eph);
    return true;
}

TXYPlotModel::TXLabel TXYPlotModel::BottomTickLabel(const TEphemeris& eph, double v) const
{
    TXLabel label;
    // v is a decimal year, as in SeriesPoints. Values near 0 count as 0, and years below -3000 or
    // non-finite values give an empty label.
    if (std::fabs(v) < 1e-10) v = 0;
    if (v < -3000 || !std::isfinite(v)) return label;
    const TDateTimeList& list = eph.DateTimeList();
    Extended t = JDFromDecimalYear(v);
    const bool dateKind = XLabelKind == kXLabelDateTime || XLabelKind == kXLabelDate || XLabelKind == kXLabelTime;
    // For date and time kinds with more than 5 list instants, the tick snaps to the nearest list
    // instant so the label shows a real row's time; InList guards against an index the list does
    // not hold.
    if (dateKind && list.Count() > 5) {
        const std::int32_t k = list.IndexOfNearest(t);
        if (InList(list, k)) t = list.Items(k);
    }
    // Year and JD kinds print numbers with up to 2 decimals. The others go through a date record
    // with the list's time shift and stay empty when the instant cannot be converted;
    // date-and-time labels put the date in First and the time in Second.
    if (XLabelKind == kXLabelYear) {
        label.First = FormatTrimmed(static_cast<double>(DecimalYearFromJD(t)), 2);
    } else if (XLabelKind == kXLabelJD) {
        label.First = FormatTrimmed(static_cast<double>(t), 2);
    } else {
        TDateTimeRec rec;
        if (!SafeDateTime(t, list.TimeShift(), rec)) return label;
        if (XLabelKind == kXLabelTime) {
            label.First = FormatTime(rec, false);
        } else {
            label.First = FormatDate(rec);
            if (XLabelKind == kXLabelDateTime) label.Second = FormatTime(rec, false);
        }
    }
    return label;
}

std::string TXYPlotModel::YTickLabel(const TEphemeris& eph, std::int32_t unit, double v, double range)
{
    if (std::fabs(v) < 1e-10) v = 0;
    if (!std::isfinite(v)) return "";
    // Degrees print as a decimal with a degree sign when AngleFmt is 1 or the range exceeds 20
    // degrees. Narrower ranges use FormatDMS, with 1 as its second argument for ranges of at most
    // half a degree and 0 otherwise. Other units go through FloatToGeneral with 6.
    if (unit == xuDegrees) {
        if (eph.AngleFmt == 1 || range > 20) return ShortestDecimal(v) + "\u00B0";
        const TAngleRec rec = RadToDMS(static_cast<Extended>(v) * kPi / 180.0);
        return FormatDMS(rec, range <= 0.5 ? 1 : 0);
    }
    return FloatToGeneral(v, 6);
}

std::string TXYPlotModel::XValueText(const TEphemeris& eph, Extended t) const
{
    if (!std::isfinite(static_cast<double>(t))) return "";
    // Instants outside JD 600000..3000000 are shown as the plain number with 3 decimals rather
    // than as a date.
    if (t < 600000 || t > 3000000) return FloatToFixed(t, 3);
    const TDateTimeList& list = eph.DateTimeList();
    std::int32_t format = Settings.XFormat;
    if (format == 0) {
        const Extended s = list.Count() > 0 ? list.JDMax() - list.JDMin() : 0;
        // Format 0 is chosen from the span in days, as in XLabelKindOf. For example, 0.5 gives 4
        // (time), 50 gives 2 (date and time), 200 gives 3 (date) and 1000 gives 5.
        format = s <= 1 ? 4 : s <= 100 ? 2 : s <= 365 ? 3 : 5;
    }
    TDateTimeRec rec;
    switch (format) {
        case 1:
            return FloatToFixed(t, 3);
        case 2:
            return SafeDateTime(t, list.TimeShift(), rec) ? FormatDateTime(rec, false) : "";
        case 3:
            return SafeDateTime(t, list.TimeShift(), rec) ? FormatDate(rec) : "";
        case 4:
            return SafeDateTime(t, list.TimeShift(), rec) ? FormatTime(rec, false) : "";
        // Format 5 and any unknown format print the decimal year with 2 decimals.
        default:
            return FloatToFixed(DecimalYearFromJD(t), 2);
    }
}

std::string TXYPlotModel::RoundedAxisValue(double v, double range)
{
    if (!std::isfinite(v)) return "";
    const double r = std::fabs(range);
    // k is the rounded decade of the range. Values are rounded to a step three decades below it
    // and printed with 3 - k decimals, or none when k is 3 or more. A range of 250 gives k 2, step
    // 0.1 and one decimal, so 123.456 prints as 123.5. A zero or non-finite range counts as k 0,
    // step 0.001.
    const int k = r < 1e-10 || !std::isfinite(r) ? 0 : static_cast<int>(std::lround(std::log10(r)));
    const double step = std::pow(10.0, k - 3);
    const double rounded = std::round(v / step) * step;
    return FormatTrimmed(rounded, std::max(0, 3 - k));
}

// ---- document keys ----------------------------------------------------------------

void TXYPlotModel::SaveToDocument(TFreeBase& s, const std::string& b, const TXYScaleRanges& r) const
{
    // Deleting the node first removes keys that the current write does not produce.
    DeleteDocumentNode(s, b);
    const TXYPlotSettings& g = Settings;
    s.WriteInteger(b + "\\Color", static_cast<std::int32_t>(g.WindColor));
    s.WriteInteger(b + "\\FieldColor", static_cast<std::int32_t>(g.ChartColor));
    WriteBool(s, b + "\\Legend", g.Legend);
    s.WriteInteger(b + "\\PlotInfo\\EphMode", Info.EphMode);
    for (int n = 0; n < kXYSeriesCount; ++n) {
        const TXYSeries& x = Info.Series[n];
        const std::string p = b + "\\PlotInfo\\Series " + Num(n);
        WriteBool(s, p + "\\HasData", x.HasData);
        s.WriteInteger(p + "\\Body", x.Body);
        s.WriteInteger(p + "\\Column", x.Column);
        WriteBool(s, p + "\\SecYAxis", x.SecYAxis);
        s.WriteString(p + "\\Caption", x.Caption);
        s.WriteInteger(p + "\\Color", static_cast<std::int32_t>(x.Color));
        s.WriteInteger(p + "\\LineStyle", x.LineStyle);
        s.WriteInteger(p + "\\LineWidth", x.LineWidth);
        s.WriteInteger(p + "\\Marker", x.Marker);
    }
    s.WriteInteger(b + "\\XAxis\\Format", g.XFormat);
    s.WriteInteger(b + "\\XAxis\\Ticks", g.XTicks);
    // The X2Axis keys repeat XTicks here and XColor below.
    s.WriteInteger(b + "\\X2Axis\\Ticks", g.XTicks);
    s.WriteInteger(b + "\\YAxis\\Ticks", g.YTicks);
    s.WriteInteger(b + "\\YAxis\\Unit", YUnit);
    s.WriteInteger(b + "\\Y2Axis\\Ticks", g.Y2Ticks);
    s.WriteInteger(b + "\\Y2Axis\\Unit", Y2Unit);
    // The scale ranges come from the caller in r; LoadFromDocument does not read them back.
    s.WriteFloat(b + "\\XAxis\\Min", r.XMin);
    s.WriteFloat(b + "\\XAxis\\Max", r.XMax);
    s.WriteFloat(b + "\\YAxis\\Min", r.YMin);
    s.WriteFloat(b + "\\YAxis\\Max", r.YMax);
    s.WriteFloat(b + "\\X2Axis\\Min", r.X2Min);
    s.WriteFloat(b + "\\X2Axis\\Max", r.X2Max);
    s.WriteFloat(b + "\\Y2Axis\\Min", r.Y2Min);
    s.WriteFloat(b + "\\Y2Axis\\Max", r.Y2Max);
    s.WriteInteger(b + "\\XAxis\\Color", static_cast<std::int32_t>(g.XColor));
    s.WriteInteger(b + "\\YAxis\\Color", static_cast<std::int32_t>(g.YColor));
    s.WriteInteger(b + "\\X2Axis\\Color", static_cast<std::int32_t>(g.XColor));
    s.WriteInteger(b + "\\Y2Axis\\Color", static_cast<std::int32_t>(g.Y2Color));
    s.WriteInteger(b + "\\Grid\\Color", static_cast<std::int32_t>(g.GridColor));
    s.WriteInteger(b + "\\Grid\\Style", g.GridStyle);
    s.WriteInteger(b + "\\Grid\\Layer", g.GridLayer);
    // The earlier layout.
    for (int n = 0; n < kXYSeriesCount; ++n) {
        const TXYSeries& x = Info.Series[n];
        // These keys are written for readers of the earlier layout, which LoadFromDocument uses
        // when minor is 1 or less. Line visibility follows kLineClear, and point visibility and
        // style follow the marker through LegacyPointStyle.
        const std::string p = b + "\\Series\\Series " + Num(n);
        s.WriteInteger(p + "\\Color", static_cast<std::int32_t>(x.Color));
        s.WriteInteger(p + "\\LineWidth", x.LineWidth);
        s.WriteInteger(p + "\\LineStyle", x.LineStyle);
        WriteBool(s, p + "\\LineVisible", x.LineStyle != kLineClear);
        WriteBool(s, p + "\\PointVisible", x.Marker > 0);
        s.WriteInteger(p + "\\PointStyle", LegacyPointStyle(x.Marker));
    }
    s.WriteInteger(b + "\\PlotInfo\\XAxisFmt", g.XFormat);
    for (const char* axis : {"\\XAxis", "\\YAxis", "\\X2Axis", "\\Y2Axis"}) {
        // Every axis is stored as automatic at both ends.
        s.WriteInteger(b + axis + "\\AutoMin", 1);
        s.WriteInteger(b + axis + "\\AutoMax", 1);
    }
    int a = 0;
    for (const char* axis : {"\\XAxis", "\\YAxis", "\\X2Axis", "\\Y2Axis"}) {
        s.WriteInteger(b + axis + "\\Grid\\Color", static_cast<std::int32_t>(g.GridColor));
        s.WriteInteger(b + axis + "\\Grid\\LineWidth", 1);
        s.WriteInteger(b + axis + "\\Grid\\LineStyle", 0);
        // Grid visibility is set only on the X and Y axes (a is 0 and 1), and only when the style
        // is not gsNone; X2 and Y2 get false.
        WriteBool(s, b + axis + "\\Grid\\LineVisible", a < 2 && g.GridStyle != gsNone);
        ++a;
    }
}

void TXYPlotModel::LoadFromDocument(const TFreeBase& s, const std::string& b, const TEphemeris& eph)
{
    // The load starts from a reset in the engine's type. A document whose major version is not 3
    // keeps that reset plot.
    Reset(eph.EphMode());
    const std::int32_t major = s.ReadInteger("Version\\Major", 0);
    const std::int32_t minor = s.ReadInteger("Version\\Minor", 0);
    if (major != 3) return;
    TXYPlotSettings& g = Settings;
    // The stored type is clamped to 0..9; PrepareRebuild later clears the plot if it differs from
    // the engine's.
    Info.EphMode = static_cast<std::uint8_t>(std::clamp(s.ReadInteger(b + "\\PlotInfo\\EphMode", 0), 0, 9));
    g.WindColor = Colour(s.ReadInteger(b + "\\Color", static_cast<std::int32_t>(g.WindColor)));
    g.ChartColor = Colour(s.ReadInteger(b + "\\FieldColor", static_cast<std::int32_t>(g.ChartColor)));
    g.Legend = ReadBool(s, b + "\\Legend", true);
    // Minor versions above 1 keep series styles under PlotInfo\Series n and axes under the current
    // keys; older documents are read from the earlier layout.
    const bool current = minor > 1;
    for (int n = 0; n < kXYSeriesCount; ++n) {
        TXYSeries& x = Info.Series[n];
        const std::string p = b + "\\PlotInfo\\Series " + Num(n);
        x.HasData = ReadBool(s, p + "\\HasData", false);
        const std::int32_t body = s.ReadInteger(p + "\\Body", 0);
        // An out-of-range body becomes 255 so that SanitizeSeries drops the series.
        x.Body = static_cast<std::uint8_t>(body >= 0 && body <= 19 ? body : 255);
        x.Column = s.ReadInteger(p + "\\Column", 0);
        x.SecYAxis = ReadBool(s, p + "\\SecYAxis", false);
        x.Caption = s.ReadString(p + "\\Caption", "");
        // The marker is read from PlotInfo in both layouts, and a missing key gives 0, no marker.
        x.Marker = s.ReadInteger(p + "\\Marker", 0);
        const std::string q = current ? p : b + "\\Series\\Series " + Num(n);
        x.Color = Colour(s.ReadInteger(q + "\\Color", static_cast<std::int32_t>(x.Color)));
        x.LineStyle = static_cast<std::uint8_t>(std::clamp(s.ReadInteger(q + "\\LineStyle", 0), 0, 255));
        x.LineWidth = s.ReadInteger(q + "\\LineWidth", 1);
        SanitizeSeries(x);
    }
    g.XTicks = s.ReadInteger(b + "\\XAxis\\Ticks", 5);
    g.YTicks = s.ReadInteger(b + "\\YAxis\\Ticks", 5);
    g.Y2Ticks = s.ReadInteger(b + "\\Y2Axis\\Ticks", 5);
    if (current) {
        g.XFormat = s.ReadInteger(b + "\\XAxis\\Format", 0);
        g.XColor = Colour(s.ReadInteger(b + "\\XAxis\\Color", 0));
        g.YColor = Colour(s.ReadInteger(b + "\\YAxis\\Color", 32768));
        g.Y2Color = Colour(s.ReadInteger(b + "\\Y2Axis\\Color", 128));
        g.GridColor = Colour(s.ReadInteger(b + "\\Grid\\Color", 12632256));
        g.GridStyle = s.ReadInteger(b + "\\Grid\\Style", 0);
        g.GridLayer = s.ReadInteger(b + "\\Grid\\Layer", 1);
    } else {
        g.XFormat = s.ReadInteger(b + "\\PlotInfo\\XAxisFmt", 0);
        g.GridColor = Colour(s.ReadInteger(b + "\\XAxis\\Grid\\Color", 12632256));
        // The earlier layout only records whether the x-axis grid is visible, which maps to
        // gsLines or gsNone on layer 1.
        g.GridStyle = s.ReadInteger(b + "\\XAxis\\Grid\\LineVisible", 1) != 0 ? gsLines : gsNone;
        g.GridLayer = 1;
    }
    // Sanitizing comes after all reads, so any out-of-range document value ends in range before
    // the units are derived.
    SanitizeSettings(g);
    UpdateAxisUnits(eph);
}

void TXYPlotModel::ReadLegacy(TValueReader& r, const TEphemeris& eph)
{
    Reset(eph.EphMode());
    // What was read stays (an error ends the conversion); the units follow in any case.
    struct TFinish {
        TXYPlotModel& M;
        const TEphemeris& E;
        ~TFinish()
        {
            for (TXYSeries& s : M.Info.Series) SanitizeSeries(s);
            SanitizeSettings(M.Settings);
            M.UpdateAxisUnits(E);
        }
    } finish{*this, eph};
    TXYPlotSettings& g = Settings;
    // The stream order is fixed. Each read, including the discarded ones, consumes one value, so
    // removing or reordering a read shifts every later field.
    g.ChartColor = Colour(r.ReadInteger());
    g.WindColor = Colour(r.ReadInteger());
    g.Legend = r.ReadBoolean();
    r.ReadBoolean();
    g.XTicks = r.ReadInteger();
    g.GridColor = Colour(r.ReadInteger());
    r.ReadInteger();
    // Only a visibility flag is stored for the grid, giving gsLines or gsNone.
    g.GridStyle = r.ReadBoolean() ? gsLines : gsNone;
    g.YTicks = r.ReadInteger();
    r.ReadInteger();
    r.ReadInteger();
    r.ReadBoolean();
    g.Y2Ticks = r.ReadInteger();
    r.ReadInteger();
    r.ReadInteger();
    r.ReadBoolean();
    for (TXYSeries& s : Info.Series) {
        s.Color = Colour(r.ReadInteger());
        s.LineStyle = static_cast<std::uint8_t>(std::clamp(r.ReadInteger(), 0, 255));
        s.LineWidth = r.ReadInteger();
        // A false line-visible flag clears the line style; the four integers that follow are
        // skipped.
        if (!r.ReadBoolean()) s.LineStyle = kLineClear;
        for (int k = 0; k < 4; ++k) r.ReadInteger();
        // The stream only records whether points are shown; visible points become marker 26, the
        // filled disc.
        s.Marker = r.ReadBoolean() ? 26 : 0;
    }
    Info.EphMode = static_cast<std::uint8_t>(std::clamp(r.ReadInteger(), 0, 9));
    // XFormat is stored unchecked here; SanitizeSettings in the destructor brings it into 0..5.
    g.XFormat = r.ReadInteger();
    for (TXYSeries& s : Info.Series) {
        s.HasData = r.ReadBoolean();
        s.SecYAxis = r.ReadBoolean();
        const std::int32_t body = r.ReadInteger();
        // As in LoadFromDocument, an out-of-range body becomes 255 so the series is dropped when
        // sanitized.
        s.Body = static_cast<std::uint8_t>(body >= 0 && body <= 19 ? body : 255);
        s.Column = r.ReadInteger();
        s.Caption = r.ReadString();
    }
}

}  // namespace mv
