// Text forms of angles, geographic positions, dates, times and time spans.
// Every parser raises EConvertError with the message of the failing check;
// the caller's value stays unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/Extended.hpp"
#include "time/JulianDate.hpp"

namespace mv {

// The degree sign as UTF-8 (texts for the screen); parsers accept it and the
// single-byte 0xB0 alike.
inline constexpr const char* DegreeSign = "\xC2\xB0";

// Sexagesimal angle: magnitude Units + Minutes/60 + Seconds/3600 (degrees or
// hours), Sign +1 or -1; the other fields are non-negative.
struct TAngleRec {
    std::int32_t Units = 0;
    std::int32_t Minutes = 0;
    Extended Seconds = 0;
    std::int32_t Sign = 1;
};

// Sexagesimal split of an angle in radians into degrees (RadToDMS) or hours
// (RadToHMS): Units = Trunc, Minutes = Trunc of 60 x fraction, Seconds the
// rest; exact to the 64-bit mantissa. Units saturate at the 32-bit limit; a
// non-finite angle gives Units = Minutes = 0 and the value in Seconds.
TAngleRec RadToDMS(Extended radians);
TAngleRec RadToHMS(Extended radians);
// Signed angle of a record in radians, reduced by NormalizeAngle.
Extended DMSToRad(const TAngleRec& rec);
Extended HMSToRad(const TAngleRec& rec);
// Reduces radians to one turn about zero: b = 2 pi Frac(x / 2 pi), then one
// turn added or taken away beyond +-pi. The result lies in (-pi, pi], except
// that an angle of exactly -pi (e.g. 180 deg typed as East) is kept as -pi.
Extended NormalizeAngle(Extended radians);

// precision 0..3: 0 no seconds, 1 whole seconds, 2 one decimal, 3 two decimals
// (values outside are taken as the nearest end). Rounding halves to even, with
// carries of 60 s, 60 min and 360 deg / 24 h.
//   FormatDMS: "-12° 34' 56''" (p = 0: "-12° 35' ", ending in the blank)
//   FormatHMS: "5h 07m 03.4s" (p = 0: "5h 07.1m", minutes with one decimal)
std::string FormatDMS(const TAngleRec& rec, int precision);
std::string FormatHMS(const TAngleRec& rec, int precision);

// Geographic positions: Sign +1 is North / West, -1 South / East (written as
// the letter, never as a minus sign). Plain forms: "47 30 0 N".

std::string FormatLatitude(const TAngleRec& rec);
std::string FormatLatitudeShort(const TAngleRec& rec);
std::string FormatLatitudePlain(const TAngleRec& rec);
std::string FormatLongitude(const TAngleRec& rec);
std::string FormatLongitudeShort(const TAngleRec& rec);
std::string FormatLongitudePlain(const TAngleRec& rec);

// ParseDMS: "12° 34' 56''", "12 34", "-0 30" (integers; deg 0..360) or one
// decimal number of degrees. ParseHMS: "5h 7m 3.4s" (seconds and minutes
// rounded to integers; hours 0..23), "5 7.5" (hours, minutes) or decimal hours.
// The degree sign is accepted as UTF-8 and as the single byte 0xB0.
TAngleRec ParseDMS(std::string_view text);
TAngleRec ParseHMS(std::string_view text);
// "47° 30' 10'' N", "47 30 N" (deg 0..180) or "47.5 N". Returns the angle
// (Sign -1 for E and S) and the hemisphere letter (upper case E, N, S or W);
// hemisphere is only written on success.
TAngleRec ParsePosition(std::string_view text, char& hemisphere);
// ParsePosition restricted to N/S and at most 90 deg, or E/W and 180 deg.
TAngleRec ParseLatitude(std::string_view text);
TAngleRec ParseLongitude(std::string_view text);

// Dates in astronomical year numbering ("2008-03-05", "0-01-01" is 1 BC),
// times "07:08" or "07:08:09"; date and time are joined by two blanks.

std::string FormatDateTime(const TDateTimeRec& rec, bool showSeconds);
std::string FormatDate(const TDateTimeRec& rec);
std::string FormatTime(const TDateTimeRec& rec, bool showSeconds);

// Each fills the date part (Day, Month, Year), the time part (Hour, Minute,
// Second) or both of rec; other fields are left as they are, and on failure
// rec is left unchanged. Dates "y-m-d" (astronomical year, optional leading
// "-"), times "h:m[:s] [AM|PM]" with ":" or "." as separators.
void ParseDate(std::string_view text, TDateTimeRec& rec);
void ParseTime(std::string_view text, TDateTimeRec& rec);
void ParseDateTime(std::string_view text, TDateTimeRec& rec);

// Time span in days as "[-][Dd ]h:mm:ss", rounded to the whole second;
// "1d 12:00:00", "6:00:00", "-12:00:00". Non-finite spans give "NAN" / "INF".
std::string DHMSStr(Extended days);
// A real number of days, or "[-][D d] hh:mm[:ss]" (hours 0..23, minutes and
// seconds 0..59).
Extended DHMS(std::string_view text);

// Script forms, in the given time shift (the date/time list's).
std::string JDToStr(Extended jd, std::int32_t timeShift);
std::string JDToDateStr(Extended jd, std::int32_t timeShift);
std::string JDToTimeStr(Extended jd, std::int32_t timeShift, bool showSeconds);
Extended StrToJD(std::string_view text, std::int32_t timeShift);

}  // namespace mv
