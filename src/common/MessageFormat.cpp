#include "common/MessageFormat.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "common/Errors.hpp"
#include "common/NumberText.hpp"

namespace mv {

namespace {

std::string NonFiniteText(Extended v)
{
    if (std::isnan(v)) return "NAN";
    return v < 0 ? "-INF" : "INF";
}

std::string ToCharsFixed(Extended v, int decimals)
{
    char buf[6000];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (res.ec != std::errc()) return NonFiniteText(v);
    return std::string(buf, res.ptr);
}

// ---- exact decimal rounding of 80-bit values in integer arithmetic ----
//
// The library's conversions of long double with a precision go through
// printf's multi-precision code (a microsecond a number); these do the common
// cases in 128-bit integer arithmetic, with the same result: the exact binary
// value rounded once, to nearest with ties to even. Cases they do not cover
// (very large or very small magnitudes) return false, and the caller takes the
// library's way.

// clang-format off
constexpr std::uint64_t kPow10[20] = {
    1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL, 10000000ULL, 100000000ULL, 1000000000ULL,
    10000000000ULL, 100000000000ULL, 1000000000000ULL, 10000000000000ULL, 100000000000000ULL,
    1000000000000000ULL, 10000000000000000ULL, 100000000000000000ULL, 1000000000000000000ULL,
    10000000000000000000ULL};
// clang-format on

__extension__ typedef unsigned __int128 TUInt128;  // GCC and Clang

// |x| as m 2^(e2 - 64), m the 64-bit significand (the top bit set): the bits
// of the x87 format read directly, elsewhere by frexp.
struct TBinary {
    std::uint64_t M = 0;
    int E2 = 0;
};

TBinary Decompose(Extended x)
{
    TBinary b;
    if constexpr (std::numeric_limits<Extended>::digits == 64 && std::numeric_limits<Extended>::radix == 2 &&
                  std::numeric_limits<Extended>::max_exponent == 16384) {
        unsigned char bytes[sizeof(Extended)];
        std::memcpy(bytes, &x, sizeof bytes);
        std::memcpy(&b.M, bytes, 8);  // little endian: significand first, then sign and exponent
        const int biased = (bytes[8] | (bytes[9] << 8)) & 0x7FFF;
        b.E2 = biased - 16382;
    } else {
        const Extended f = std::frexp(std::fabs(x), &b.E2);  // |x| = f 2^e2, f in [0.5, 1)
        b.M = static_cast<std::uint64_t>(std::ldexp(f, 64));
    }
    return b;
}

// |x| x 10^k (0 <= k <= 19) as floor and the remainder's comparison with one
// half (-1 below, 0 equal, 1 above), for finite nonzero x with 2^-60 <= |x| <
// 2^63 (normal numbers); false when outside or when the floor does not fit
// 64 bits.
bool ScaleByPow10(const TBinary& b, int k, std::uint64_t& floorPart, int& half)
{
    if (k < 0 || k > 19) return false;
    if (b.E2 > 63 || b.E2 < -60 || (b.M >> 63) == 0) return false;
    const int shift = 64 - b.E2;  // |x| = m 2^-shift, shift 1 .. 124
    const TUInt128 n = static_cast<TUInt128>(b.M) * kPow10[k];
    const TUInt128 q = n >> shift;
    if ((q >> 64) != 0) return false;
    const TUInt128 rem = n - (q << shift);
    const TUInt128 halfUnit = static_cast<TUInt128>(1) << (shift - 1);
    floorPart = static_cast<std::uint64_t>(q);
    half = rem < halfUnit ? -1 : (rem == halfUnit ? 0 : 1);
    return true;
}

std::uint64_t RoundHalfEvenUp(std::uint64_t floorPart, int half)
{
    return (half > 0 || (half == 0 && (floorPart & 1U) != 0)) ? floorPart + 1 : floorPart;
}

// |x| rounded to `digits` (1 .. 19) significant digits: the digits as an
// integer of exactly `digits` digits and the decimal exponent of the first.
bool RoundToSignificant(Extended x, int digits, std::uint64_t& q, int& exponent)
{
    if (x == 0 || digits < 1 || digits > 19 || !std::isfinite(x)) return false;
    const TBinary b = Decompose(x);
    // 2^(e2 - 1) <= |x| < 2^e2: the decimal exponent is this or one more.
    int e10 = static_cast<int>(std::floor((b.E2 - 1) * 0.30102999566398119521));
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::uint64_t fl = 0;
        int half = 0;
        if (!ScaleByPow10(b, digits - 1 - e10, fl, half)) return false;
        if (fl >= kPow10[digits]) {
            ++e10;
            continue;
        }
        if (fl < kPow10[digits - 1]) {
            --e10;
            continue;
        }
        q = RoundHalfEvenUp(fl, half);
        if (q == kPow10[digits]) {
            q = kPow10[digits - 1];
            ++e10;
        }
        exponent = e10;
        return true;
    }
    return false;
}

// |x| rounded to `decimals` (0 .. 19) decimals, as an integer count of 10^-decimals.
bool RoundToDecimals(Extended x, int decimals, std::uint64_t& q)
{
    if (x == 0) {
        q = 0;
        return decimals >= 0 && decimals <= 19;
    }
    if (!std::isfinite(x)) return false;
    std::uint64_t fl = 0;
    int half = 0;
    if (!ScaleByPow10(Decompose(x), decimals, fl, half) || fl == ~0ULL) return false;
    q = RoundHalfEvenUp(fl, half);
    return true;
}

// Decimal digits of v, exactly `width` of them (leading zeros) when width > 0.
char* WriteUnsigned(char* p, std::uint64_t v, int width = 0)
{
    char tmp[24];
    int n = 0;
    do {
        tmp[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n < width) tmp[n++] = '0';
    while (n > 0) *p++ = tmp[--n];
    return p;
}

// %.{digits}g with the exponent as E+NN, E-NN (at least two digits): the form
// of FloatToGeneral.
bool WriteGeneral(std::string& out, Extended value, int digits)
{
    char buf[64];
    char* p = buf;
    if (value == 0) {
        if (std::signbit(value)) *p++ = '-';
        *p++ = '0';
        out.append(buf, p);
        return true;
    }
    std::uint64_t q = 0;
    int e10 = 0;
    if (!RoundToSignificant(value, digits, q, e10)) return false;
    if (value < 0) *p++ = '-';
    int kept = digits;  // without the trailing zeros
    while (kept > 1 && q % 10 == 0) {
        q /= 10;
        --kept;
    }
    char d[24];
    char* de = WriteUnsigned(d, q, kept);
    if (e10 < -4 || e10 >= digits) {
        *p++ = d[0];
        if (kept > 1) {
            *p++ = '.';
            for (char* c = d + 1; c < de; ++c) *p++ = *c;
        }
        *p++ = 'E';
        *p++ = e10 < 0 ? '-' : '+';
        p = WriteUnsigned(p, static_cast<std::uint64_t>(e10 < 0 ? -e10 : e10), 2);
    } else if (e10 < 0) {
        *p++ = '0';
        *p++ = '.';
        for (int i = 0; i < -e10 - 1; ++i) *p++ = '0';
        for (char* c = d; c < de; ++c) *p++ = *c;
    } else {
        const int intDigits = e10 + 1;
        for (int i = 0; i < intDigits; ++i) *p++ = i < kept ? d[i] : '0';
        if (kept > intDigits) {
            *p++ = '.';
            for (int i = intDigits; i < kept; ++i) *p++ = d[i];
        }
    }
    out.append(buf, p);
    return true;
}

// %.{decimals}f: the form of FloatToFixed.
bool WriteFixed(std::string& out, Extended value, int decimals)
{
    std::uint64_t q = 0;
    if (decimals < 0 || decimals > 19 || !RoundToDecimals(value, decimals, q)) return false;
    char buf[64];
    char* p = buf;
    if (std::signbit(value)) *p++ = '-';
    p = WriteUnsigned(p, q / kPow10[decimals]);
    if (decimals > 0) {
        *p++ = '.';
        p = WriteUnsigned(p, q % kPow10[decimals], decimals);
    }
    out.append(buf, p);
    return true;
}

std::string GeneralByLibrary(Extended value, int digits)
{
    char buf[128];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, digits);
    if (res.ec != std::errc()) return NonFiniteText(value);
    std::string s(buf, res.ptr);
    // Exponent written as E+NN / E-NN, without superfluous zeros in front of it.
    auto e = s.find('e');
    if (e != std::string::npos) {
        std::string mant = s.substr(0, e);
        std::string ex = s.substr(e + 1);
        char sign = '+';
        if (!ex.empty() && (ex[0] == '+' || ex[0] == '-')) {
            sign = ex[0];
            ex.erase(0, 1);
        }
        while (ex.size() > 2 && ex[0] == '0') ex.erase(0, 1);
        s = mant + "E" + sign + ex;
    }
    return s;
}

}  // namespace

std::string FloatToFixed(Extended value, int decimals)
{
    if (!std::isfinite(value)) return NonFiniteText(value);
    if (decimals < 0) decimals = 0;
    if (decimals > 60) decimals = 60;
    std::string out;
    if (WriteFixed(out, value, decimals)) return out;
    return ToCharsFixed(value, decimals);
}

void AppendFloatToGeneral(std::string& out, Extended value, int digits)
{
    if (!std::isfinite(value)) {
        out += NonFiniteText(value);
        return;
    }
    if (digits < 1) digits = 1;
    if (digits > 30) digits = 30;
    if (digits <= 17 && WriteGeneral(out, value, digits)) return;
    out += GeneralByLibrary(value, digits);
}

std::string FloatToGeneral(Extended value, int digits)
{
    std::string out;
    AppendFloatToGeneral(out, value, digits);
    return out;
}

std::string FloatToFixedPrec(Extended value, int precision, int decimals)
{
    if (!std::isfinite(value)) return NonFiniteText(value);
    if (precision < 1) precision = 1;
    if (precision > 19) precision = 19;
    if (decimals < 0) decimals = 0;
    if (decimals > 40) decimals = 40;
    std::string out;
    if (value != 0) {
        // Decimal exponent of the leading digit after rounding to `precision` digits.
        bool negative = false;
        std::string digits;
        int exponent = 0;
        if (std::uint64_t q = 0; RoundToSignificant(value, precision, q, exponent)) {
            negative = value < 0;
            char d[24];
            digits.assign(d, WriteUnsigned(d, q, precision));
        } else {
            char buf[128];
            auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, precision - 1);
            std::string sci(buf, res.ptr);
            auto epos = sci.find('e');
            exponent = std::atoi(sci.c_str() + epos + 1);
            negative = sci[0] == '-';
            for (std::size_t i = 0; i < epos; ++i)
                if (sci[i] >= '0' && sci[i] <= '9') digits += sci[i];
        }
        if (exponent + 1 + decimals > precision) {
            // The significant digits run out before the last decimal: one rounding
            // to `precision` digits, zeros after them.
            int intDigits = exponent + 1;
            std::string intPart, fracPart;
            if (intDigits <= 0) {
                intPart = "0";
                fracPart = std::string(-intDigits, '0') + digits;
            } else {
                if (static_cast<int>(digits.size()) < intDigits) digits.append(intDigits - digits.size(), '0');
                intPart = digits.substr(0, intDigits);
                fracPart = digits.substr(intDigits);
            }
            if (static_cast<int>(fracPart.size()) < decimals) fracPart.append(decimals - fracPart.size(), '0');
            fracPart.resize(decimals);
            out = (negative ? "-" : "") + intPart;
            if (decimals > 0) out += "." + fracPart;
            return out;
        }
    }
    // Otherwise the decimals decide: one rounding to `decimals` decimals.
    if (!WriteFixed(out, value, decimals)) out = ToCharsFixed(value, decimals);
    if (out[0] == '-' && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
    return out;
}

std::string FormatMsg(std::string_view fmt, std::initializer_list<MsgArg> args)
{
    std::string out;
    auto arg = args.begin();
    for (std::size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        if (c != '%' || i + 1 >= fmt.size()) {
            out += c;
            continue;
        }
        std::size_t j = i + 1;
        if (fmt[j] == '%') {
            out += '%';
            i = j;
            continue;
        }
        int decimals = -1;
        if (fmt[j] == '.') {
            std::size_t k = j + 1;
            int n = 0;
            bool any = false;
            while (k < fmt.size() && fmt[k] >= '0' && fmt[k] <= '9') {
                n = n * 10 + (fmt[k] - '0');
                any = true;
                ++k;
            }
            if (!any || k >= fmt.size() || fmt[k] != 'f') {
                out += c;
                continue;
            }
            decimals = n;
            j = k;
        }
        char conv = fmt[j];
        if (conv != 'd' && conv != 's' && conv != 'f' && conv != 'g') {
            out += c;
            continue;
        }
        if (arg == args.end()) {
            out.append(fmt.substr(i, j - i + 1));
            i = j;
            continue;
        }
        const auto& v = arg->value();
        ++arg;
        switch (conv) {
            case 'd':
                if (auto p = std::get_if<long long>(&v))
                    out += std::to_string(*p);
                else if (auto q = std::get_if<Extended>(&v)) {
                    if (std::isfinite(*q) && std::fabs(*q) < 9.2e18L)
                        out += std::to_string(static_cast<long long>(*q));
                    else
                        out += NonFiniteText(*q);
                } else
                    out += std::get<std::string>(v);
                break;
            case 's':
                if (auto p = std::get_if<std::string>(&v))
                    out += *p;
                else if (auto q = std::get_if<long long>(&v))
                    out += std::to_string(*q);
                else
                    out += FloatToGeneral(std::get<Extended>(v));
                break;
            case 'f':
            case 'g': {
                Extended x = 0;
                if (auto p = std::get_if<Extended>(&v))
                    x = *p;
                else if (auto q = std::get_if<long long>(&v))
                    x = static_cast<Extended>(*q);
                else {
                    out += std::get<std::string>(v);
                    break;
                }
                if (conv == 'g')
                    out += FloatToGeneral(x, 15);
                else
                    out += FloatToFixed(x, decimals < 0 ? 2 : decimals);
                break;
            }
        }
        i = j;
    }
    return out;
}

std::string Trim(std::string_view text)
{
    std::size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    return std::string(text.substr(b, e - b));
}

std::string UpperCase(std::string_view text)
{
    std::string s(text);
    for (auto& ch : s)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return s;
}

bool TryStrToInt(std::string_view text, std::int32_t& out)
{
    std::string s = Trim(text);
    if (s.empty()) return false;
    std::size_t i = 0;
    bool neg = false;
    if (s[0] == '+' || s[0] == '-') {
        neg = s[0] == '-';
        i = 1;
    }
    if (i >= s.size()) return false;
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
        if (v > 2147483648LL) return false;
    }
    if (neg) v = -v;
    if (v > std::numeric_limits<std::int32_t>::max() || v < std::numeric_limits<std::int32_t>::min()) return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

bool TryStrToFloat(std::string_view text, Extended& out)
{
    std::string s = Trim(text);
    if (s.empty()) return false;
    // Syntax: [sign] digits [. [digits]] | [sign] . digits, then optional exponent.
    std::size_t i = 0;
    bool neg = false;
    if (s[i] == '+' || s[i] == '-') {
        neg = s[i] == '-';
        ++i;
    }
    std::size_t start = i;
    std::size_t mant = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++mant;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++mant;
    }
    if (mant == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t k = i + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
        std::size_t expDigits = 0;
        while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k, ++expDigits;
        if (expDigits == 0) return false;
        i = k;
    }
    if (i != s.size()) return false;
    std::string body = s.substr(start);
    if (body[0] == '.') body.insert(body.begin(), '0');
    Extended v = 0;
    auto res = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != body.data() + body.size()) {
        // Underflow to zero is a valid conversion; overflow is not.
        if (res.ec == std::errc::result_out_of_range) {
            auto ep = body.find_first_of("eE");
            if (ep != std::string::npos && body[ep + 1] == '-') {
                out = neg ? -0.0L : 0.0L;
                return true;
            }
        }
        return false;
    }
    out = neg ? -v : v;
    return true;
}

std::int32_t StrToInt(std::string_view text)
{
    std::int32_t v = 0;
    if (!TryStrToInt(text, v)) throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return v;
}

Extended StrToFloat(std::string_view text)
{
    Extended v = 0;
    if (!TryStrToFloat(text, v)) throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return v;
}

}  // namespace mv
