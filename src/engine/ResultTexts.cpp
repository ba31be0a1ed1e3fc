/*
 * Turns the engine's stored numbers into the texts of the result table. ColumnKind picks what a
 * data cell holds from its ephemeris type, body and column. ValueText then writes a number of that
 * kind under a TResultFormats snapshot taken with FormatsOf. GlobalValueText does the same for the
 * global columns, and DateColumnText and TimeScaleHeader write the first column and its heading.
 * The engine methods at the end check their indices and raise EMiravelError through IndexError
 * when one is out of range. They return "n.a." where no value exists and otherwise pass Value or
 * GlobalValue through these functions.
 */
#include "engine/ResultTexts.hpp"

#include <cmath>
#include <cstdlib>

#include "common/Constants.hpp"
#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "engine/Ephemeris.hpp"
#include "frames/Constellations.hpp"
#include "sources/DEEphemeris.hpp"
#include "time/Calendars.hpp"
#include "time/Date.hpp"
#include "time/DateTimeList.hpp"
#include "time/JulianDate.hpp"
#include "time/TextFormats.hpp"

namespace mv {

namespace {

[[noreturn]] void IndexError()
{
    throw EMiravelError("Index out of range.");
}

// Distances of the Moon are written in the Moon distance format in the
// apparent-place types and in the element types.
TColumnKind DistanceOf(int body)
{
    return body == bMoon ? TColumnKind::MoonDistance : TColumnKind::Distance;
}

// Converts degrees to radians first, because RadToDMS works on radians; precision goes on to
// FormatDMS.
std::string DegreesDMS(Extended degrees, int precision)
{
    return FormatDMS(RadToDMS(degrees * kDegToRad), precision);
}

}  // namespace

TColumnKind ColumnKind(int ephMode, int body, int col)
{
    using K = TColumnKind;
    // An out-of-range type or column gives None rather than raising, so callers may ask about any
    // pair.
    if (col < 0 || col >= kColumnCount || ephMode < 0 || ephMode >= kEphModeCount) return K::None;
    const auto type = static_cast<TEphType>(ephMode);
    // Positional types settle longitude, latitude and separation here, and their other columns
    // fall through to the type groups below, so the order of these tests decides the kind.
    if (IsPositional(type)) {
        if (col == colLongitude) return IsEquatorial(type) ? K::RightAscension : K::Angle;
        if (col == colLatitude || col == colSeparation) return K::Angle;
    }
    if (IsHeliocentric(type)) {
        // Relies on the order of the column constants: every column up to colZ holds a distance,
        // the following ones up to colOrbitalVelocity a velocity, and the rest nothing.
        if (col <= colZ) return K::Distance;
        if (col <= colOrbitalVelocity) return K::Velocity;
        return K::None;
    }
    if (IsApparentPlace(type)) {
        // This test comes first, so for the geocentric ecliptic type these two columns are angles
        // before any later test can match them.
        if (type == TEphType::GeoEcliptic && (col == colElongation || col == colMeanElongation)) return K::Angle;
        if (col == colDistance) return DistanceOf(body);
        // Rectangular coordinates hold distances only in geocentric types; the other
        // apparent-place types leave them empty.
        if (col >= colX && col <= colZ) return IsGeocentric(type) ? DistanceOf(body) : K::None;
        if (col == colMagnitude) return K::Magnitude;
        if (col == colPhase) return K::Phase;
        if (col == colDiameter) return K::Diameter;
        if (col == colConstellation && HasConstellationColumn(type)) return K::Constellation;
        return K::None;
    }
    switch (type) {
        case TEphType::MeanElements:
            if (col == colSemiMajorAxis) return DistanceOf(body);
            if (col == colEccentricity) return K::Distance;
            if (col <= colInclination) return K::Angle;
            return K::None;
        case TEphType::LunarOscElements:
            if (col == colSemiMajorAxis) return K::MoonDistance;
            if (col == colEccentricity) return K::Distance;
            if (col >= colPerihelion && col <= colInclination) return K::Angle;
            return K::None;
        case TEphType::LunarLibration:
            return col <= colLimbPA ? K::Libration : K::None;
        default:
            return K::None;
    }
}

std::string ValueText(TColumnKind kind, Extended v, const TResultFormats& fmt, Extended auInKm)
{
    switch (kind) {
        case TColumnKind::Angle:
            if (fmt.AngleFmt == 1) return FloatToFixedPrec(v, 8, 4);
            return DegreesDMS(v, 1);
        case TColumnKind::RightAscension:
            if (fmt.AngleFmt == 1) return FloatToFixedPrec(v, 8, 4);
            if (fmt.RAFmt == 1) return DegreesDMS(v, 1);
            return FormatHMS(RadToHMS(v * kDegToRad), 2);
        case TColumnKind::Distance:
            return FloatToFixedPrec(v, 10, 7);
        case TColumnKind::MoonDistance:
            if (fmt.MoonDistFmt == 0) return FloatToFixedPrec(v, 10, 8);
            // v is in AU, times metres per AU gives metres, then divided by the Earth radius in
            // metres: 0.00257 AU gives about 60.28 Earth radii.
            if (fmt.MoonDistFmt == 2) return FloatToFixedPrec(v * MoonDistAUinMetres / EarthRadiusMetres, 10, 6);
            // Kilometres with no decimals: 0.00257 AU times 1.4959787e11 m, divided by 1000, gives
            // about 384467.
            return FloatToFixedPrec(v * MoonDistAUinMetres / 1000.0L, 10, 0);
        case TColumnKind::Velocity:
            if (fmt.VelocityFmt == 1) return FloatToFixedPrec(v, 10, 6);
            // Converts AU per day to km per second: 0.0172 AU/day with auInKm 1.496e8 is 2.573e6
            // km per day, divided by 86400 about 29.78.
            return FloatToFixedPrec(v * auInKm / 86400.0L, 10, 6);
        case TColumnKind::Magnitude:
            return FloatToFixedPrec(v, 5, 2);
        case TColumnKind::Phase:
            if (fmt.PhaseFmt == 1) return FloatToFixedPrec(v, 6, 3);
            return FloatToFixedPrec(v * 100.0L, 6, 1) + "%";
        case TColumnKind::Diameter:
            return FloatToFixedPrec(v, 7, 2) + "\"";
        case TColumnKind::Constellation: {
            // The negated comparison also sends NaN and infinities to the empty text and keeps the
            // int cast in range; RoundHalfEven turns 3.5 into 4 and 2.5 into 2.
            if (!(std::fabs(v) < 1000.0L)) return "";
            return std::string(ConstellationAbbreviation(static_cast<int>(RoundHalfEven(v))));
        }
        case TColumnKind::Libration:
            return FloatToFixedPrec(v, 8, 2);
        case TColumnKind::None:
            break;
    }
    // Reached only by None, through the break above.
    return NotAvailableText;
}

std::string DeltaTText(Extended days, int deltaTFmt)
{
    // Only the lowest 7 bits choose the format, so higher bits of the stored setting never change
    // it; format 0 writes days as seconds, for example 0.0008 days as 69.1.
    if ((deltaTFmt & 0x7F) == 0) return FloatToFixed(days * 86400.0L, 1);
    return DHMSStr(days);
}

std::string GlobalValueText(int i, Extended v, const TResultFormats& fmt)
{
    switch (i) {
        case gcIndex:
            // Truncates toward zero before printing, so 12.9 gives 12.
            return FormatMsg("%d", {std::trunc(v)});
        case gcTimeSpan:
            return FloatToFixedPrec(v, 8, 5);
        case gcJD:
            return FloatToFixedPrec(v, 12, 5);
        case gcLocalCalendar:
            return "";
        case gcInterval:
        case gcDeltaT:
        case gcEquationOfTime:
            return DeltaTText(v, fmt.DeltaTFmt);
        case gcObliquity:
        case gcGeneralPrecession:
        case gcLunisolarPrecession:
            // Global angles arrive in radians, unlike data cells, so the decimal format converts
            // them to degrees here, while RadToDMS takes them as they are.
            if (fmt.AngleFmt == 1) return FloatToFixedPrec(v * kRadToDeg, 8, 5);
            return FormatDMS(RadToDMS(v), 2);
        case gcNutationObliquity:
        case gcNutationLongitude:
            return FloatToFixedPrec(v * kRadToArcsec, 5, 1) + "\"";
        case gcMeanSun:
            if (fmt.AngleFmt == 1) return FloatToFixedPrec(v * kRadToDeg, 8, 4);
            return FormatDMS(RadToDMS(v), 1);
        case gcApparentTime:
        case gcGMST:
        case gcLMST:
            // These columns hold JDs; JDToDateTime with shift 0 gives the instant whose time of
            // day FormatTime writes.
            return FormatTime(JDToDateTime(v, 0), true);
        default:
            // IndexError never returns, so no value is needed after the switch.
            IndexError();
    }
}

std::string DateColumnText(Extended jd, std::int32_t timeShift, bool showSeconds, int dateTimeFmt)
{
    TDate d;
    d.SetJD(jd);
    d.SetTimeShift(timeShift);
    d.SetShowSeconds(showSeconds);
    // Any value outside 1 .. 3 in the low 7 bits, 0 included, writes date and time.
    switch (dateTimeFmt & 0x7F) {
        case 1:
            return d.DateStr();
        case 2:
            return d.TimeStr();
        case 3:
            return FloatToFixed(d.DecimalYear(), 3);
        default:
            return d.DateTimeStr();
    }
}

std::string TimeScaleHeader(bool useET, std::int32_t timeShift)
{
    std::string s = useET ? "ET" : "UT";
    if (timeShift != 0) {
        // Works on the magnitude in 64 bits, so negating the most negative 32-bit shift cannot
        // overflow, and writes the sign separately. Example: ET and 3605 s give "ET + 1h 0m 5s  ".
        long long a = std::llabs(static_cast<long long>(timeShift));
        long long h = a / 3600, m = (a % 3600) / 60, sec = a % 60;
        s += timeShift > 0 ? " + " : " - ";
        s += std::to_string(h) + "h";
        if (m > 0 || sec > 0) s += " " + std::to_string(m) + "m";
        if (sec > 0) s += " " + std::to_string(sec) + "s";
    }
    return s + "  ";
}

// ---- texts of the engine's tables ----

TResultFormats FormatsOf(const TEphemeris& eph)
{
    TResultFormats f;
    f.AngleFmt = eph.AngleFmt;
    f.RAFmt = eph.RAFmt;
    f.DateTimeFmt = eph.DateTimeFmt;
    f.DeltaTFmt = eph.DeltaTFmt;
    f.MoonDistFmt = eph.MoonDistFmt;
    f.PhaseFmt = eph.PhaseFmt;
    f.VelocityFmt = eph.VelocityFmt;
    return f;
}

std::string TEphemeris::CellText(std::int32_t body, std::int32_t col, std::int32_t index) const
{
    // Only index and column are checked here; the body is not checked before HasValue.
    if (index < kFirstRowIndex || index > kLastRowIndex || col < 0 || col >= kColumnCount) IndexError();
    if (!HasValue(body, col, index)) return NotAvailableText;
    // The formats are read afresh on each call, so a changed setting shows in the next text.
    return ValueText(ColumnKind(ephMode_, body, col), Value(body, col, index), FormatsOf(*this), source_->AUinKm);
}

std::string TEphemeris::CellTextAtET(std::int32_t body, std::int32_t col, std::int32_t index, Extended jde) const
{
    // The checks of CellText and HasValue, in their order, with jde for ItemET(index).
    if (index < kFirstRowIndex || index > kLastRowIndex || col < 0 || col >= kColumnCount) IndexError();
    // The body is checked before ColumnApplies uses it. Validity is then judged at jde rather than
    // at the row's own instant, while the value is still read by index.
    if (body < 0 || body >= kBodyCount) IndexError();
    const bool has = ColumnApplies(body, col) && index >= list_->FirstIndex() && index <= list_->LastIndex() &&
                     BodyValidAt(body, jde);
    if (!has) return NotAvailableText;
    return ValueText(ColumnKind(ephMode_, body, col), Value(body, col, index), FormatsOf(*this), source_->AUinKm);
}

std::string TEphemeris::GlobalCellText(std::int32_t i, std::int32_t index)
{
    const TDateTimeList& list = *list_;
    // Unlike CellText, the allowed range is the list's own first and last index rather than the
    // fixed row limits.
    if (index < list.FirstIndex() || index > list.LastIndex() || i < 0 || i >= kGlobalColumnCount) IndexError();
    switch (i) {
        case gcIndex:
            // Written directly from the index, not through GlobalValue.
            return std::to_string(index);
        case gcInterval:
            // The first row has no preceding instant, so its interval stays empty.
            if (index == list.FirstIndex()) return "";
            break;
        case gcLocalCalendar:
            if (!calendar_) return "";
            GlobalValue(gcLocalCalendar, index);  // moves the calendar to the row
            // GetText must follow the GlobalValue call, whose numeric result is discarded; only
            // after that call does the calendar's text belong to this row.
            return calendar_->GetText();
        default:
            break;
    }
    return GlobalValueText(i, GlobalValue(i, index), FormatsOf(*this));
}

}  // namespace mv
