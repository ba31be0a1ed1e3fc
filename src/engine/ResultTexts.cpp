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

constexpr int kMoon = 9;

[[noreturn]] void IndexError() { throw EMiravelError("Index out of range."); }

// Distances of the Moon are written in the Moon distance format in the
// apparent-place types and in the element types.
TColumnKind DistanceOf(int body) { return body == kMoon ? TColumnKind::MoonDistance : TColumnKind::Distance; }

std::string DegreesDMS(Extended degrees, int precision) { return FormatDMS(RadToDMS(degrees * kDegToRad), precision); }

}  // namespace

TColumnKind ColumnKind(int ephMode, int body, int col)
{
    using K = TColumnKind;
    if (col < 0 || col > 11) return K::None;
    switch (ephMode) {
    case 0:
    case 1:
        if (col == 0) return ephMode == 1 ? K::RightAscension : K::Angle;
        if (col == 1 || col == 11) return K::Angle;
        if (col <= 5) return K::Distance;
        if (col <= 9) return K::Velocity;
        return K::None;
    case 2:
        if (col <= 1 || col >= 9) return K::Angle;
        if (col <= 5) return DistanceOf(body);
        if (col == 6) return K::Magnitude;
        if (col == 7) return K::Phase;
        return K::Diameter;
    case 3:
        if (col == 0) return K::RightAscension;
        if (col == 1 || col == 11) return K::Angle;
        if (col <= 5) return DistanceOf(body);
        if (col == 6) return K::Magnitude;
        if (col == 7) return K::Phase;
        if (col == 8) return K::Diameter;
        if (col == 10) return K::Constellation;
        return K::None;
    case 4:
    case 5:
    case 6:
        if (col == 0) return ephMode == 5 ? K::RightAscension : K::Angle;
        if (col == 1 || col == 11) return K::Angle;
        if (col == 2) return DistanceOf(body);
        if (col == 6) return K::Magnitude;
        if (col == 7) return K::Phase;
        if (col == 8) return K::Diameter;
        if (col == 10) return K::Constellation;
        return K::None;
    case 7:
        if (col == 0) return DistanceOf(body);
        if (col == 1) return K::Distance;
        if (col <= 5) return K::Angle;
        return K::None;
    case 8:
        if (col == 0) return K::MoonDistance;
        if (col == 1) return K::Distance;
        if (col >= 3 && col <= 5) return K::Angle;
        return K::None;
    case 9:
        return col <= 6 ? K::Libration : K::None;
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
        if (fmt.MoonDistFmt == 2) return FloatToFixedPrec(v * MoonDistAUinMetres / EarthRadiusMetres, 10, 6);
        return FloatToFixedPrec(v * MoonDistAUinMetres / 1000.0L, 10, 0);
    case TColumnKind::Velocity:
        if (fmt.VelocityFmt == 1) return FloatToFixedPrec(v, 10, 6);
        return FloatToFixedPrec(v * auInKm / 86400.0L, 10, 6);
    case TColumnKind::Magnitude:
        return FloatToFixedPrec(v, 5, 2);
    case TColumnKind::Phase:
        if (fmt.PhaseFmt == 1) return FloatToFixedPrec(v, 6, 3);
        return FloatToFixedPrec(v * 100.0L, 6, 1) + "%";
    case TColumnKind::Diameter:
        return FloatToFixedPrec(v, 7, 2) + "\"";
    case TColumnKind::Constellation: {
        if (!(std::fabs(v) < 1000.0L)) return "";
        return std::string(ConstellationAbbreviation(static_cast<int>(RoundHalfEven(v))));
    }
    case TColumnKind::Libration:
        return FloatToFixedPrec(v, 8, 2);
    case TColumnKind::None:
        break;
    }
    return NotAvailableText;
}

std::string DeltaTText(Extended days, int deltaTFmt)
{
    if ((deltaTFmt & 0x7F) == 0) return FloatToFixed(days * 86400.0L, 1);
    return DHMSStr(days);
}

std::string GlobalValueText(int i, Extended v, const TResultFormats& fmt)
{
    switch (i) {
    case 0:
        return FormatMsg("%d", {std::trunc(v)});
    case 1:
        return FloatToFixedPrec(v, 8, 5);
    case 3:
        return FloatToFixedPrec(v, 12, 5);
    case 4:
        return "";
    case 2:
    case 5:
    case 12:
        return DeltaTText(v, fmt.DeltaTFmt);
    case 6:
    case 9:
    case 10:
        if (fmt.AngleFmt == 1) return FloatToFixedPrec(v * kRadToDeg, 8, 5);
        return FormatDMS(RadToDMS(v), 2);
    case 7:
    case 8:
        return FloatToFixedPrec(v * kRadToArcsec, 5, 1) + "\"";
    case 11:
        if (fmt.AngleFmt == 1) return FloatToFixedPrec(v * kRadToDeg, 8, 4);
        return FormatDMS(RadToDMS(v), 1);
    case 13:
    case 14:
    case 15:
        return FormatTime(JDToDateTime(v, 0), true);
    default:
        IndexError();
    }
}

std::string DateColumnText(Extended jd, std::int32_t timeShift, bool showSeconds, int dateTimeFmt)
{
    TDate d;
    d.SetJD(jd);
    d.SetTimeShift(timeShift);
    d.SetShowSeconds(showSeconds);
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
    if (index < kFirstRowIndex || index > kLastRowIndex || col < 0 || col >= kColumnCount) IndexError();
    if (!HasValue(body, col, index)) return NotAvailableText;
    return ValueText(ColumnKind(ephMode_, body, col), Value(body, col, index), FormatsOf(*this), source_->AUinKm);
}

std::string TEphemeris::CellTextAtET(std::int32_t body, std::int32_t col, std::int32_t index, Extended jde) const
{
    // The checks of CellText and HasValue, in their order, with jde for ItemET(index).
    if (index < kFirstRowIndex || index > kLastRowIndex || col < 0 || col >= kColumnCount) IndexError();
    if (body < 0 || body >= kBodyCount) IndexError();
    const bool has = ColumnApplies(body, col) && index >= list_->FirstIndex() && index <= list_->LastIndex() &&
                     BodyValidAt(body, jde);
    if (!has) return NotAvailableText;
    return ValueText(ColumnKind(ephMode_, body, col), Value(body, col, index), FormatsOf(*this), source_->AUinKm);
}

std::string TEphemeris::GlobalCellText(std::int32_t i, std::int32_t index)
{
    const TDateTimeList& list = *list_;
    if (index < list.FirstIndex() || index > list.LastIndex() || i < 0 || i >= kGlobalColumnCount) IndexError();
    switch (i) {
    case 0:
        return std::to_string(index);
    case 2:
        if (index == list.FirstIndex()) return "";
        break;
    case 4:
        if (!calendar_) return "";
        GlobalValue(4, index);  // moves the calendar to the row
        return calendar_->GetText();
    default:
        break;
    }
    return GlobalValueText(i, GlobalValue(i, index), FormatsOf(*this));
}

}  // namespace mv
