#include "timecontrol/ScriptBuiltins.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/Constants.hpp"
#include "common/MessageFormat.hpp"

namespace mv {

namespace {

using Args = std::vector<TScriptValue>;
using V = TScriptValue;

constexpr Extended kTwo63 = 9223372036854775808.0L;  // 2^63

// A real rounded to an integer value, as a 64-bit integer.
std::int64_t ToInt64(Extended x)
{
    if (!(x >= -kTwo63 && x < kTwo63)) throw EScriptError("Integer overflow.");
    return static_cast<std::int64_t>(x);
}

// Round half to even (Delphi's Round).
Extended RoundHalfEven(Extended x)
{
    Extended r = std::floor(x);
    Extended d = x - r;
    if (d > 0.5L || (d == 0.5L && std::fmod(r, 2.0L) != 0.0L)) r += 1.0L;
    return r;
}

V Real(Extended x)
{
    return V::FromReal(CheckScriptReal(x));
}

std::string Lower(std::string s)
{
    for (auto& ch : s)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return s;
}

bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

// 1-based position of needle in hay, 0 when absent (Knuth-Morris-Pratt: linear
// in the lengths whatever the texts).
std::int64_t FindPos(const std::string& needle, const std::string& hay)
{
    if (needle.empty() || needle.size() > hay.size()) return 0;
    std::vector<std::size_t> fail(needle.size(), 0);
    for (std::size_t i = 1, k = 0; i < needle.size(); ++i) {
        while (k > 0 && needle[i] != needle[k]) k = fail[k - 1];
        if (needle[i] == needle[k]) ++k;
        fail[i] = k;
    }
    for (std::size_t i = 0, k = 0; i < hay.size(); ++i) {
        while (k > 0 && hay[i] != needle[k]) k = fail[k - 1];
        if (hay[i] == needle[k]) ++k;
        if (k == needle.size()) return static_cast<std::int64_t>(i + 2 - needle.size());
    }
    return 0;
}

// Delphi's Copy: the index is clamped to 1, the count to what is there.
std::string CopyOf(const std::string& s, std::int64_t index, std::int64_t count)
{
    if (index < 1) index = 1;
    if (count <= 0 || static_cast<std::uint64_t>(index) > s.size()) return std::string();
    auto from = static_cast<std::size_t>(index - 1);
    std::size_t n = std::min(static_cast<std::uint64_t>(count), static_cast<std::uint64_t>(s.size() - from));
    return s.substr(from, n);
}

// The character of a code: one byte below 128, UTF-8 above (as #nn in the text).
std::string CharOf(std::int64_t code)
{
    if (code < 0 || code > 0x10FFFF) throw EScriptError(FormatMsg("Invalid character code: %d.", {code}));
    auto c = static_cast<std::uint32_t>(code);
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::int64_t WrapAdd(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

// Adds a routine of one real argument and a real result.
template <typename F>
void AddReal1(TScriptSymbols& s, std::string_view name, F f)
{
    s.AddRoutine(name, 1, 1, [f](Args& a) { return Real(f(a[0].AsReal())); });
}

void AddNumberRoutines(TScriptSymbols& s)
{
    s.AddRoutine("Pi", 0, 0, [](Args&) { return V::FromReal(kPi); });
    s.AddRoutine("Abs", 1, 1, [](Args& a) {
        if (a[0].Type == TScriptType::Integer)
            return V::FromInteger(a[0].Int < 0 ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(a[0].Int))
                                               : a[0].Int);
        return V::FromReal(std::fabs(a[0].AsReal()));
    });
    s.AddRoutine("Sqr", 1, 1, [](Args& a) {
        if (a[0].Type == TScriptType::Integer)
            return V::FromInteger(
                static_cast<std::int64_t>(static_cast<std::uint64_t>(a[0].Int) * static_cast<std::uint64_t>(a[0].Int)));
        Extended x = a[0].AsReal();
        return Real(x * x);
    });
    s.AddRoutine("Round", 1, 1, [](Args& a) {
        if (a[0].Type == TScriptType::Integer) return a[0];
        return V::FromInteger(ToInt64(RoundHalfEven(a[0].AsReal())));
    });
    s.AddRoutine("Trunc", 1, 1, [](Args& a) {
        if (a[0].Type == TScriptType::Integer) return a[0];
        return V::FromInteger(ToInt64(std::trunc(a[0].AsReal())));
    });
    s.AddRoutine("Floor", 1, 1, [](Args& a) {
        if (a[0].Type == TScriptType::Integer) return a[0];
        return V::FromInteger(ToInt64(std::floor(a[0].AsReal())));
    });
    s.AddRoutine("Ceil", 1, 1, [](Args& a) {
        if (a[0].Type == TScriptType::Integer) return a[0];
        return V::FromInteger(ToInt64(std::ceil(a[0].AsReal())));
    });
    AddReal1(s, "Int", [](Extended x) { return std::trunc(x); });
    AddReal1(s, "Frac", [](Extended x) { return x - std::trunc(x); });
    AddReal1(s, "Sqrt", [](Extended x) {
        if (x < 0) throw EScriptError("Invalid floating point operation.");
        return std::sqrt(x);
    });
    AddReal1(s, "Sin", [](Extended x) { return std::sin(x); });
    AddReal1(s, "Cos", [](Extended x) { return std::cos(x); });
    AddReal1(s, "Tan", [](Extended x) { return std::tan(x); });
    AddReal1(s, "ArcSin", [](Extended x) { return std::asin(x); });
    AddReal1(s, "ArcCos", [](Extended x) { return std::acos(x); });
    AddReal1(s, "ArcTan", [](Extended x) { return std::atan(x); });
    AddReal1(s, "Exp", [](Extended x) { return std::exp(x); });
    AddReal1(s, "Ln", [](Extended x) {
        if (x <= 0) throw EScriptError("Invalid floating point operation.");
        return std::log(x);
    });
    AddReal1(s, "Log10", [](Extended x) {
        if (x <= 0) throw EScriptError("Invalid floating point operation.");
        return std::log10(x);
    });
    s.AddRoutine("ArcTan2", 2, 2, [](Args& a) { return Real(std::atan2(a[0].AsReal(), a[1].AsReal())); });
    s.AddRoutine("Power", 2, 2, [](Args& a) { return Real(std::pow(a[0].AsReal(), a[1].AsReal())); });
    s.AddRoutine("Min", 2, 2, [](Args& a) {
        if (a[0].Type == TScriptType::Integer && a[1].Type == TScriptType::Integer)
            return V::FromInteger(std::min(a[0].Int, a[1].Int));
        return V::FromReal(std::min(a[0].AsReal(), a[1].AsReal()));
    });
    s.AddRoutine("Max", 2, 2, [](Args& a) {
        if (a[0].Type == TScriptType::Integer && a[1].Type == TScriptType::Integer)
            return V::FromInteger(std::max(a[0].Int, a[1].Int));
        return V::FromReal(std::max(a[0].AsReal(), a[1].AsReal()));
    });
    s.AddRoutine("Odd", 1, 1, [](Args& a) { return V::FromBoolean((a[0].AsInteger() & 1) != 0); });
    auto step = [](bool up) {
        return [up](Args& a) {
            std::int64_t n = a.size() > 1 ? a[1].AsInteger() : 1;
            std::int64_t x = a[0].AsInteger();
            a[0] = V::FromInteger(up ? WrapAdd(x, n)
                                     : WrapAdd(x, static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(n))));
            return V();
        };
    };
    s.AddRoutine("Inc", 1, 2, step(true), 1u);
    s.AddRoutine("Dec", 1, 2, step(false), 1u);
}

void AddTextRoutines(TScriptSymbols& s)
{
    s.AddRoutine("IntToStr", 1, 1, [](Args& a) { return V::FromString(std::to_string(a[0].AsInteger())); });
    s.AddRoutine("FloatToStr", 1, 1, [](Args& a) { return V::FromString(FloatToGeneral(a[0].AsReal(), 15)); });
    s.AddRoutine("StrToInt", 1, 1, [](Args& a) { return V::FromInteger(StrToInt(a[0].AsString())); });
    s.AddRoutine("StrToFloat", 1, 1, [](Args& a) { return V::FromReal(StrToFloat(a[0].AsString())); });
    s.AddRoutine("Length", 1, 1,
                 [](Args& a) { return V::FromInteger(static_cast<std::int64_t>(a[0].AsString().size())); });
    s.AddRoutine("Copy", 3, 3,
                 [](Args& a) { return V::FromString(CopyOf(a[0].AsString(), a[1].AsInteger(), a[2].AsInteger())); });
    s.AddRoutine("Pos", 2, 2, [](Args& a) { return V::FromInteger(FindPos(a[0].AsString(), a[1].AsString())); });
    s.AddRoutine("UpperCase", 1, 1, [](Args& a) { return V::FromString(UpperCase(a[0].AsString())); });
    s.AddRoutine("LowerCase", 1, 1, [](Args& a) { return V::FromString(Lower(a[0].AsString())); });
    s.AddRoutine("Trim", 1, 1, [](Args& a) { return V::FromString(Trim(a[0].AsString())); });
    s.AddRoutine("TrimLeft", 1, 1, [](Args& a) {
        const std::string& t = a[0].AsString();
        std::size_t b = 0;
        while (b < t.size() && IsBlank(t[b])) ++b;
        return V::FromString(t.substr(b));
    });
    s.AddRoutine("TrimRight", 1, 1, [](Args& a) {
        const std::string& t = a[0].AsString();
        std::size_t e = t.size();
        while (e > 0 && IsBlank(t[e - 1])) --e;
        return V::FromString(t.substr(0, e));
    });
    s.AddRoutine("Chr", 1, 1, [](Args& a) { return V::FromString(CharOf(a[0].AsInteger())); });
    s.AddRoutine("Ord", 1, 1, [](Args& a) {
        if (a[0].Type == TScriptType::Integer) return a[0];
        if (a[0].Type == TScriptType::Boolean) return V::FromInteger(a[0].Bool ? 1 : 0);
        const std::string& t = a[0].AsString();
        if (t.size() != 1) throw EScriptError("Type mismatch: character expected.");
        return V::FromInteger(static_cast<unsigned char>(t[0]));
    });
    s.AddRoutine("StringOfChar", 2, 2, [](Args& a) {
        const std::string& c = a[0].AsString();
        std::int64_t n = a[1].AsInteger();
        if (n <= 0 || c.empty()) return V::FromString(std::string());
        if (static_cast<std::uint64_t>(n) > kScriptMaxString / c.size()) throw EScriptError("String too long.");
        std::string out;
        out.reserve(c.size() * static_cast<std::size_t>(n));
        for (std::int64_t i = 0; i < n; ++i) out += c;
        return V::FromString(std::move(out));
    });
    // Delete(var S, Index, Count)
    s.AddRoutine(
        "Delete", 3, 3,
        [](Args& a) {
            std::string t = a[0].AsString();
            std::int64_t index = a[1].AsInteger(), count = a[2].AsInteger();
            if (index >= 1 && count > 0 && static_cast<std::uint64_t>(index) <= t.size()) {
                auto from = static_cast<std::size_t>(index - 1);
                t.erase(from, static_cast<std::size_t>(std::min(static_cast<std::uint64_t>(count),
                                                                static_cast<std::uint64_t>(t.size() - from))));
            }
            a[0] = V::FromString(std::move(t));
            return V();
        },
        1u);
    // Insert(Source, var S, Index)
    s.AddRoutine(
        "Insert", 3, 3,
        [](Args& a) {
            const std::string& src = a[0].AsString();
            std::string t = a[1].AsString();
            std::int64_t index = a[2].AsInteger();
            CheckScriptStringLength(src.size() + t.size());
            if (index < 1) index = 1;
            auto at = static_cast<std::size_t>(
                std::min(static_cast<std::uint64_t>(index - 1), static_cast<std::uint64_t>(t.size())));
            t.insert(at, src);
            a[1] = V::FromString(std::move(t));
            return V();
        },
        2u);
}

}  // namespace

void AddScriptBuiltins(TScriptSymbols& symbols)
{
    AddNumberRoutines(symbols);
    AddTextRoutines(symbols);
}

}  // namespace mv
