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

TAngleRec RadToDMS(Extended radians);
TAngleRec RadToHMS(Extended radians);
Extended DMSToRad(const TAngleRec& rec);  // (-pi, pi]
Extended HMSToRad(const TAngleRec& rec);  // (-pi, pi]
Extended NormalizeAngle(Extended radians);  // (-pi, pi]

// precision 0..3: 0 no seconds, 1 whole seconds, 2 one decimal, 3 two decimals.
std::string FormatDMS(const TAngleRec& rec, int precision);
std::string FormatHMS(const TAngleRec& rec, int precision);

std::string FormatLatitude(const TAngleRec& rec);
std::string FormatLatitudeShort(const TAngleRec& rec);
std::string FormatLatitudePlain(const TAngleRec& rec);
std::string FormatLongitude(const TAngleRec& rec);
std::string FormatLongitudeShort(const TAngleRec& rec);
std::string FormatLongitudePlain(const TAngleRec& rec);

TAngleRec ParseDMS(std::string_view text);
TAngleRec ParseHMS(std::string_view text);
// Angle and the hemisphere letter (upper case E, N, S or W).
TAngleRec ParsePosition(std::string_view text, char& hemisphere);
TAngleRec ParseLatitude(std::string_view text);
TAngleRec ParseLongitude(std::string_view text);

std::string FormatDateTime(const TDateTimeRec& rec, bool showSeconds);
std::string FormatDate(const TDateTimeRec& rec);
std::string FormatTime(const TDateTimeRec& rec, bool showSeconds);

// Each fills the date part (Day, Month, Year), the time part (Hour, Minute,
// Second) or both of rec; other fields are left as they are.
void ParseDate(std::string_view text, TDateTimeRec& rec);
void ParseTime(std::string_view text, TDateTimeRec& rec);
void ParseDateTime(std::string_view text, TDateTimeRec& rec);

std::string DHMSStr(Extended days);
Extended DHMS(std::string_view text);

// Script forms, in the given time shift (the date/time list's).
std::string JDToStr(Extended jd, std::int32_t timeShift);
std::string JDToDateStr(Extended jd, std::int32_t timeShift);
std::string JDToTimeStr(Extended jd, std::int32_t timeShift, bool showSeconds);
Extended StrToJD(std::string_view text, std::int32_t timeShift);

}  // namespace mv
