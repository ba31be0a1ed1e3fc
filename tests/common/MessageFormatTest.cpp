/*
 * Checks the message and number text helpers and the tagged binary value stream. FormatMsg
 * placeholders, FloatToFixedPrec rounding, and FloatToGeneral and FloatToFixed are checked against
 * fixed texts and against the C library's snprintf. StrToInt and StrToFloat must accept plain
 * numbers and reject everything else with exact EConvertError messages, including under a
 * comma-decimal locale. Values written by TValueWriter are read back by TValueReader, and
 * hand-built byte sequences cover other tags and broken input.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "common/ValueStream.hpp"

using namespace mv;

TEST(MessageFormat, Placeholders)
{
    // %f gives two decimals, so 625673.4 becomes 625673.40. %g gives at most 15 significant digits
    // with an upper-case E and a two-digit exponent. Placeholders that have no argument are left
    // as they are.
    EXPECT_EQ(FormatMsg("Julian date out of range (%f).", {625673.4L}), "Julian date out of range (625673.40).");
    EXPECT_EQ(FormatMsg("date %g underflows range (%g .. %g)", {625673.49L, 625673.5L, 2816787.5L}),
              "date 625673.49 underflows range (625673.5 .. 2816787.5)");
    EXPECT_EQ(FormatMsg("%d items, %s, %.3f, %.0f, 100%%", {2049, "text", 1.23456, 2.5}),
              "2049 items, text, 1.235, 2, 100%");
    EXPECT_EQ(FormatMsg("%g %g %g %g", {0.1, 1e20L, 1.5e-7L, -0.0L}), "0.1 1E+20 1.5E-07 -0");
    EXPECT_EQ(FormatMsg("%g", {1.0L / 3}), "0.333333333333333");
    EXPECT_EQ(FormatMsg("%f %g", {std::nanl(""), -HUGE_VALL}), "NAN -INF");
    EXPECT_EQ(FormatMsg("missing %d and %s"), "missing %d and %s");
}

TEST(MessageFormat, FixedPointRoundsToPrecisionThenDecimals)
{
    struct {
        long double v;
        int p, d;
        const char* text;
    } cases[] = {
        {2451545.0L, 10, 4, "2451545.0000"},
        {0.5L, 10, 4, "0.5000"},
        {2451545.123456L, 10, 4, "2451545.1230"},
        {1234.5678L, 5, 3, "1234.600"},
        {0.5L, 5, 3, "0.500"},
        {0.99996L, 5, 3, "1.000"},
        {59.96L, 3, 1, "60.0"},
        {3.45L, 2, 0, "3"},
        {0.125L, 5, 2, "0.12"},
        {9.5L, 2, 0, "10"},
        {-12.345L, 4, 2, "-12.35"},
        {0.0L, 4, 2, "0.00"},
        {-0.0001L, 4, 2, "0.00"},
        {123456.0L, 3, 1, "123000.0"},
        {1.23e-5L, 5, 3, "0.000"},
    };
    // The value is first rounded to p significant digits, then written with d decimals. For
    // example, 1234.5678 with p = 5 gives 1234.6, written as 1234.600, and 123456 with p = 3 gives
    // 123000.0. A result that rounds to zero has no minus sign.
    for (auto c : cases) EXPECT_EQ(FloatToFixedPrec(c.v, c.p, c.d), c.text) << (double)c.v;
}

// The number texts against the C library's printf (%.15Lg with the exponent
// as E+NN, %.NLf): random 80-bit values over 40 decades, values at the edges
// of the integer conversion, and exact ties (which round to even).
TEST(MessageFormat, NumberTextsAgreeWithPrintf)
{
    // Reshapes printf's exponent into the form under test. For "1.5e-07", ex is "07", which is
    // kept, and the result is "1.5E-07". A longer exponent loses its leading zeros down to two
    // digits.
    const auto general = [](long double v, int digits) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "%.*Lg", digits, v);
        std::string s = buf;
        const auto e = s.find('e');
        if (e == std::string::npos) return s;
        std::string ex = s.substr(e + 2);
        while (ex.size() > 2 && ex[0] == '0') ex.erase(0, 1);
        return s.substr(0, e) + "E" + s[e + 1] + ex;
    };
    const auto fixed = [](long double v, int decimals) {
        char buf[256];
        std::snprintf(buf, sizeof buf, "%.*Lf", decimals, v);
        return std::string(buf);
    };
    std::vector<long double> values = {0.0L,
                                       -0.0L,
                                       1.0L,
                                       0.5L,
                                       12345678901234.25L,  // 15 digits and an exact tie: to even
                                       12345678901234.75L,
                                       -2.5L,
                                       0.125L,
                                       999999999999999.5L,  // rounds up to 1E+15
                                       9.999999999999995e-5L,
                                       0x1p-60L,
                                       0x1p-61L,
                                       0x1.fffffffffffffffep62L,
                                       0x1p63L,
                                       1e19L,
                                       2451545.0L,
                                       1.0L / 3.0L,
                                       2.0L / 3.0L};
    // The fixed seed makes every run draw the same values.
    std::mt19937_64 random(20260314);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> decade(-20, 20);
    std::uniform_int_distribution<std::uint64_t> bits;
    for (int i = 0; i < 60000; ++i) {
        // A mantissa from 1 to 10 times a power of ten from -20 to 20 spans 40 decades. Odd draws
        // are negated.
        long double v = static_cast<long double>(mantissa(random)) * std::pow(10.0L, decade(random));
        // Shifting the 64 random bits right by 11 leaves 53 bits, and scaling by 2^-64 gives a
        // factor below 1 + 2^-11. This sets bits that a double could not hold.
        v *= 1.0L + static_cast<long double>(bits(random) >> 11) * 0x1p-64L;  // the low bits of the 80-bit format
        values.push_back(i % 2 ? -v : v);
    }
    int mismatches = 0;
    for (long double v : values) {
        for (int digits : {15, 1, 8, 17}) {
            const std::string want = general(v, digits);
            // Every mismatch is counted, but only the first nine are reported in detail, which
            // keeps the log short.
            if (FloatToGeneral(v, digits) != want && ++mismatches < 10)
                ADD_FAILURE() << "FloatToGeneral(" << general(v, 21) << ", " << digits
                              << ") = " << FloatToGeneral(v, digits) << ", printf " << want;
        }
        for (int decimals : {0, 1, 4, 8, 12, 19}) {
            const std::string want = fixed(v, decimals);
            if (FloatToFixed(v, decimals) != want && ++mismatches < 10)
                ADD_FAILURE() << "FloatToFixed(" << general(v, 21) << ", " << decimals
                              << ") = " << FloatToFixed(v, decimals) << ", printf " << want;
        }
    }
    std::printf("number texts: %zu values, %d differences from printf\n", values.size(), mismatches);
    EXPECT_EQ(mismatches, 0);
}

TEST(MessageFormat, NumbersIgnoreTheLocale)
{
    // Copies the current locale name, because the pointer returned by setlocale can be overwritten
    // by the next call.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    // If neither comma-decimal locale is installed, the checks are skipped and only the restore
    // runs.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
        EXPECT_EQ(FormatMsg("%f", {1.5}), "1.50");
        EXPECT_EQ(StrToFloat("1.5"), 1.5L);
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(MessageFormat, NumberConversion)
{
    EXPECT_EQ(StrToInt(" 42 "), 42);
    EXPECT_EQ(StrToInt("-2147483648"), INT32_MIN);
    EXPECT_EQ(StrToFloat("1127."), 1127.0L);
    EXPECT_EQ(StrToFloat("-.5"), -0.5L);
    EXPECT_EQ(StrToFloat("7.56161437443E-1"), 7.56161437443E-1L);
    // An underflowing exponent gives 0, while the overflowing "1e99999" below is rejected.
    EXPECT_EQ(StrToFloat("1e-5000"), 0.0L);
    // Rejected inputs: empty or blank text, values just past the 32-bit range, fractions, embedded
    // spaces, hex, a non-ASCII sign, and a bare sign.
    for (const char* bad : {"", "   ", "2147483648", "99999999999", "12.5", "1 2", "0x10", "\xC2\xB0", "+"}) {
        try {
            StrToInt(bad);
            ADD_FAILURE() << bad;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.what(), "'" + std::string(bad) + "' is not a valid integer value");
        }
    }
    for (const char* bad : {"", " ", "NaN", "inf", "1,5", ".", "1e", "1e99999", "--1", "1.2.3", "\xE2\x82\xAC"}) {
        try {
            StrToFloat(bad);
            ADD_FAILURE() << bad;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.what(), "'" + std::string(bad) + "' is not a valid floating point value");
        }
    }
}

TEST(ValueStream, RoundTripOfEveryKind)
{
    TValueWriter w;
    // The values sit at the edges of the 8, 16 and 32-bit signed ranges, and each must come back
    // unchanged.
    for (long long v : {0LL, -128LL, 127LL, 128LL, -32769LL, 2147483647LL, -2147483648LL}) w.WriteInteger(v);
    w.WriteFloat(2451545.123456789L);
    w.WriteFloat(-1e-4000L);
    w.WriteDouble(0.1);
    w.WriteBoolean(true);
    w.WriteBoolean(false);
    w.WriteString("plain");
    w.WriteString(std::string(300, 'x'));
    w.WriteString("Chapront-Touz\xC3\xA9");
    TValueReader r(w.Data());
    for (long long v : {0LL, -128LL, 127LL, 128LL, -32769LL, 2147483647LL, -2147483648LL})
        EXPECT_EQ(r.ReadInteger(), v);
    EXPECT_EQ(r.ReadFloat(), 2451545.123456789L);
    EXPECT_EQ(r.ReadFloat(), -1e-4000L);
    // A double written with WriteDouble and read with ReadFloat equals that double widened to long
    // double.
    EXPECT_EQ(r.ReadFloat(), static_cast<long double>(0.1));
    EXPECT_TRUE(r.ReadBoolean());
    EXPECT_FALSE(r.ReadBoolean());
    EXPECT_EQ(r.ReadString(), "plain");
    EXPECT_EQ(r.ReadString(), std::string(300, 'x'));
    EXPECT_EQ(r.ReadString(), "Chapront-Touz\xC3\xA9");
    EXPECT_TRUE(r.AtEnd());
    // Reading past the end throws instead of returning a default value.
    EXPECT_THROW(r.ReadInteger(), EMiravelError);
}

TEST(ValueStream, TagsOfOtherWritersAndBrokenInput)
{
    // 8-bit text in Windows-1252, UTF-16 text, an integer read as a real.
    std::vector<std::uint8_t> bytes = {6, 3, 'T', 'o', 0xE9, 18, 2, 0, 0, 0, 0xAC, 0x20, 'A', 0, 3, 0x10, 0x27};
    TValueReader r(bytes);
    EXPECT_EQ(r.ReadString(), "To\xC3\xA9");
    EXPECT_EQ(r.ReadString(),
              "\xE2\x82\xAC"
              "A");
    EXPECT_EQ(r.ReadFloat(), 10000.0L);

    // Wrong tag, truncated payload, absurd lengths: errors, never a crash.
    std::vector<std::vector<std::uint8_t>> broken = {
        {7}, {4, 1, 2}, {5, 0, 0}, {12, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}, {18, 0xFF, 0xFF, 0xFF, 0xFF}, {}};
    // Each broken input gets a fresh reader for the string read and another for the float read, so
    // one failure cannot affect the other. The empty vector is among the cases.
    for (auto& b : broken) {
        // Ten bytes are compared against the expected layout, so a change in byte order or field
        // placement inside ExtendedToBytes shows up here.
        TValueReader rb(b);
        EXPECT_THROW(rb.ReadString(), EMiravelError);
        TValueReader rf(b);
        EXPECT_THROW(rf.ReadFloat(), EMiravelError);
    }
    // The 10-byte extended layout of 1.0.
    std::uint8_t one[10];
    ExtendedToBytes(1.0L, one);
    const std::uint8_t expect[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
    EXPECT_EQ(0, std::memcmp(one, expect, 10));
}
