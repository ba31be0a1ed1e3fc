// Texts of the result table: every stored value written as the result grid,
// the report and the command-line front end show it.
//
// The value texts are pure functions of a number, its column kind and the
// format settings, so that every view writes the same number alike.
//
// Fixed-point numbers follow FloatToFixedPrec (common/MessageFormat.hpp):
// rounded to p significant digits, then written with exactly d decimals;
// sexagesimal texts follow FormatDMS / FormatHMS (time/TextFormats.hpp),
// which round halves to even and carry 60" into minutes and 60' into degrees.
// Numbers always use "." as the decimal separator.
#pragma once

#include <cstdint>
#include <string>

#include "common/Extended.hpp"

namespace mv {

class TEphemeris;

// The text of a cell that holds no value.
inline constexpr const char* NotAvailableText = "n.a.";

// Metres per AU and per Earth radius used by the Moon's distance texts
// (IAU 1976 values: 1.4959787e11 m, 6378160 m).
inline constexpr Extended MoonDistAUinMetres = 1.4959787e11L;
inline constexpr Extended EarthRadiusMetres = 6378160.0L;

// What decides a data cell's text.
enum class TColumnKind : std::uint8_t {
    None,            // no value in this (type, column): written as "n.a."
    Angle,           // degrees
    RightAscension,  // degrees
    Distance,        // AU (also eccentricity and other plain numbers)
    MoonDistance,    // AU
    Velocity,        // AU per day
    Magnitude,       // magnitudes
    Phase,           // illuminated fraction 0 .. 1
    Diameter,        // arcseconds
    Constellation,   // constellation number 1 .. 88, 0 none
    Libration,       // degrees
};

// Kind of column col (0 .. 11) of body id `body` in ephemeris type ephMode
// (0 .. 9); None for an empty column of the type or arguments out of range.
// "Moon" (body 9) writes its distances as MoonDistance in types 2 to 8.
TColumnKind ColumnKind(int ephMode, int body, int col);

// The seven format settings of the engine (values as stored; defaults as at
// creation). DateTimeFmt and DeltaTFmt are read through their lowest 7 bits.
struct TResultFormats {
    int AngleFmt = 0;     // 0 sexagesimal, 1 decimal degrees
    int RAFmt = 0;        // 0 hours, 1 degrees (only while AngleFmt is 0)
    int DateTimeFmt = 0;  // 0 date and time, 1 date, 2 time, 3 decimal year
    int DeltaTFmt = 1;    // 0 seconds, 1 [Dd ]h:mm:ss
    int MoonDistFmt = 1;  // 0 AU, 1 km, 2 Earth radii
    int PhaseFmt = 0;     // 0 percent, 1 decimal fraction
    int VelocityFmt = 0;  // 0 km per second, 1 AU per day
};

// Text of a stored value v of the given kind:
//   Angle           AngleFmt 1: fixed (8, 4) degrees; else FormatDMS, whole arcseconds
//   RightAscension  AngleFmt 1: as Angle; RAFmt 1: FormatDMS, whole arcseconds;
//                   else FormatHMS of v / 15 hours, tenths of seconds
//   Distance        fixed (10, 7)
//   MoonDistance    MoonDistFmt 0: fixed (10, 8) AU; 2: fixed (10, 6) Earth radii;
//                   else fixed (10, 0) km
//   Velocity        VelocityFmt 1: fixed (10, 6) AU/day; else fixed (10, 6) km/s
//                   with auInKm kilometres per AU (the planetary source's)
//   Magnitude       fixed (5, 2)
//   Phase           PhaseFmt 1: fixed (6, 3); else fixed (6, 1) of 100 v and "%"
//   Diameter        fixed (7, 2) and the double quote character
//   Constellation   the abbreviation of constellation Round(v) in 1 .. 88, else ""
//   Libration       fixed (8, 2)
//   None            "n.a."
std::string ValueText(TColumnKind kind, Extended v, const TResultFormats& fmt, Extended auInKm);

// Text of global column i (0 .. 15) for the value v as GlobalValue returns it
// (radians for angles, days for times, JDs for 13 .. 15). Column 0 writes v as
// a decimal integer, 2 like 5 (the caller leaves the first row empty), 4 gives
// "" (its text is the local calendar's date text, which only the engine has).
// Raises EMiravelError "Index out of range." for i outside 0 .. 15.
std::string GlobalValueText(int i, Extended v, const TResultFormats& fmt);

// Delta T text of v days: DeltaTFmt 0 seconds with one decimal ("####0.0"),
// otherwise DHMSStr.
std::string DeltaTText(Extended days, int deltaTFmt);

// First grid column: instant jd (the list's scale) in local time jd + timeShift
// seconds, written by dateTimeFmt: 0 date and time, 1 date, 2 time (seconds
// per showSeconds), 3 decimal year with three decimals ("###0.000").
std::string DateColumnText(Extended jd, std::int32_t timeShift, bool showSeconds, int dateTimeFmt);

// Heading of the first grid column: "ET" or "UT", for a non-zero time shift
// " + " / " - " and the hours of |shift| with "h", then " <m>m" when minutes
// or seconds are non-zero and " <s>s" when seconds are; always two trailing
// blanks. Example: UT, -5400 s gives "UT - 1h 30m  ".
std::string TimeScaleHeader(bool useET, std::int32_t timeShift);

// The format settings of an engine.
TResultFormats FormatsOf(const TEphemeris& eph);

// The engine's own CellText and GlobalCellText (engine/Ephemeris.hpp) are
// defined in ResultTexts.cpp with the functions above: a data cell reads
// "n.a." where HasValue is false and ValueText of Value by the kind of the
// current type otherwise; a global cell is the index (column 0), empty in the
// list's first row (column 2), the local calendar's date text of the row or
// "" without a calendar (column 4), GlobalValueText of GlobalValue otherwise.

}  // namespace mv
