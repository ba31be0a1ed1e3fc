// printf-like message formatting and locale-independent number texts.
//
// Placeholders: %d decimal integer, %s text, %f fixed point with two decimals,
// %g shortest general form with up to 15 significant digits, %.nf n decimals,
// %% a percent sign. Numbers always use "." whatever the C or Qt locale says.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "common/Extended.hpp"

namespace mv {

class MsgArg {
public:
    using Value = std::variant<long long, Extended, std::string>;
    MsgArg(int v) : v_(static_cast<long long>(v)) {}
    MsgArg(long v) : v_(static_cast<long long>(v)) {}
    MsgArg(long long v) : v_(v) {}
    MsgArg(unsigned v) : v_(static_cast<long long>(v)) {}
    MsgArg(double v) : v_(static_cast<Extended>(v)) {}
    MsgArg(long double v) : v_(v) {}
    MsgArg(const char* v) : v_(std::string(v)) {}
    MsgArg(std::string v) : v_(std::move(v)) {}
    MsgArg(std::string_view v) : v_(std::string(v)) {}
    const Value& value() const { return v_; }

private:
    Value v_;
};

// Formats fmt with args. A placeholder without an argument is written as is;
// a number given for %s is written in general form, a real given for %d is
// truncated toward zero.
std::string FormatMsg(std::string_view fmt, std::initializer_list<MsgArg> args = {});

// %f-style: exactly `decimals` decimals, rounded to nearest.
std::string FloatToFixed(Extended value, int decimals);

// %g-style: shortest general form with up to `digits` significant digits
// (trailing zeros removed, exponent form only for very large or small values).
std::string FloatToGeneral(Extended value, int digits = 15);

// The fixed-point rule of the result texts: the value is first rounded to
// `precision` significant digits, then written with exactly `decimals` decimals.
std::string FloatToFixedPrec(Extended value, int precision, int decimals);

// Number conversion as the system's number parser does it: leading and
// trailing blanks allowed, "." as the decimal separator, no "inf"/"nan".
// Raise EConvertError("'<text>' is not a valid integer value") and
// EConvertError("'<text>' is not a valid floating point value").
std::int32_t StrToInt(std::string_view text);
Extended StrToFloat(std::string_view text);
bool TryStrToInt(std::string_view text, std::int32_t& out);
bool TryStrToFloat(std::string_view text, Extended& out);

// Blank handling of texts (space and control characters up to 0x20).
std::string Trim(std::string_view text);
std::string UpperCase(std::string_view text);  // ASCII letters only

}  // namespace mv
