/*
 * Tests the text conversions: radians to and from sexagesimal TAngleRec values, formatting and
 * parsing of DMS, HMS, latitude and longitude texts, dates and times, day spans and the Julian-day
 * text forms. Helpers build TAngleRec and TDateTimeRec values, compare angles by their fields or
 * by magnitude, and require each parse error to be an EConvertError with one exact message.
 * Round-trip tests draw angles and spans from a fixed-seed generator, so every run checks the same
 * values. Parse failures are also checked to leave the target record and the hemisphere letter
 * unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/Constants.hpp"
#include "common/Errors.hpp"
#include "time/JulianDate.hpp"
#include "time/TextFormats.hpp"

using namespace mv;

namespace {

// A std::string copy, so expected texts can be built with +.
const std::string Deg = DegreeSign;

// Runs f and checks it raises EConvertError with exactly msg.
void ExpectConvertError(const std::function<void()>& f, const std::string& msg)
{
    // Any other std::exception is reported as the wrong kind; a normal return counts as a failure
    // too, and checking continues in both cases.
    try {
        f();
        ADD_FAILURE() << "no error, expected \"" << msg << "\"";
    } catch (const EConvertError& e) {
        EXPECT_EQ(std::string(e.what()), msg);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "wrong error kind: " << e.what() << " (expected \"" << msg << "\")";
    }
}

// The sign is a separate field; units, minutes and seconds hold the magnitude.
TAngleRec Angle(int units, int minutes, Extended seconds, int sign = 1)
{
    TAngleRec r;
    r.Units = units;
    r.Minutes = minutes;
    r.Seconds = seconds;
    r.Sign = sign;
    return r;
}

Extended Magnitude(const TAngleRec& r)
{
    // The magnitude in units, ignoring Sign.
    return r.Units + r.Minutes / 60.0L + r.Seconds / 3600.0L;
}

// Smallest difference of two angles in radians, across the +-pi seam.
Extended AngleDiff(Extended a, Extended b)
{
    // The absolute difference is reduced into [0, 2pi) and compared with its complement; for a =
    // pi - 0.1 and b = -pi + 0.1 this gives min(2pi - 0.2, 0.2) = 0.2.
    Extended d = std::fmod(std::fabs(a - b), 2 * kPi);
    return std::min(d, 2 * kPi - d);
}

// A value converted through radians may come out as 12 29 59.99999... for
// 12.5: compare the magnitude.
void ExpectMagnitude(const TAngleRec& r, Extended magnitude, int sign)
{
    // Seconds may come out as 59.9999... after a round trip through radians, so up to 60 plus a
    // tiny slack is accepted.
    EXPECT_NEAR(static_cast<double>(Magnitude(r)), static_cast<double>(magnitude), 1e-15);
    EXPECT_GE(r.Seconds, 0);
    EXPECT_LT(r.Seconds, 60 + 1e-9L);
    EXPECT_EQ(r.Sign, sign);
}

// With the default tol of 0 the seconds must match exactly.
void ExpectAngle(const TAngleRec& r, int units, int minutes, Extended seconds, int sign, Extended tol = 0)
{
    EXPECT_EQ(r.Units, units);
    EXPECT_EQ(r.Minutes, minutes);
    EXPECT_NEAR(static_cast<double>(r.Seconds), static_cast<double>(seconds), static_cast<double>(tol));
    EXPECT_EQ(r.Sign, sign);
}

TDateTimeRec Rec(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int shift = 0)
{
    TDateTimeRec r;
    r.Year = y;
    r.Month = mo;
    r.Day = d;
    r.Hour = h;
    r.Minute = mi;
    r.Second = s;
    r.TimeShift = shift;
    return r;
}

// Deterministic pseudo-random numbers in [0, 1).
struct Lcg {
    // A fixed starting state makes the sequence the same on every run.
    unsigned long long s = 12345;
    Extended Next()
    {
        // Unsigned 64-bit arithmetic wraps modulo 2^64, so the multiply-add is well defined.
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        // s >> 11 keeps the top 53 bits, and dividing by 2^53 puts them in [0, 1).
        return static_cast<Extended>(s >> 11) / 9007199254740992.0L;
    }
};

}  // namespace

// ---------------------------------------------------------------- conversions

// Published sexagesimal values (Meeus, Astronomical Algorithms, 2nd ed.).
TEST(TextFormatsConversion, MeeusSexagesimalExamples)
{
    // Each case gives decimal degrees, whether to split them into hours or degrees, and the
    // expected units, minutes and seconds.
    struct Case {
        const char* what;
        Extended degrees;
        bool hours;
        int u, m;
        Extended s;
    };
    const Case cases[] = {
        {"Ex. 12.a mean sidereal time", 197.693195L, true, 13, 10, 46.3668L},
        {"Ex. 12.b mean sidereal time", 128.7378734L, true, 8, 34, 57.0896L},
        {"Ex. 13.a Pollux RA", 116.328942L, true, 7, 45, 18.946L},
        {"Ex. 13.a Pollux Dec", 28.026183L, false, 28, 1, 34.26L},
        {"Ex. 22.a true obliquity", 23.4435694L, false, 23, 26, 36.850L},
    };
    Extended worst = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Degrees go to radians because the split functions take radians.
        Extended rad = c.degrees * kPi / 180;
        TAngleRec r = c.hours ? RadToHMS(rad) : RadToDMS(rad);
        // Meeus rounds the decimal degrees to 6-7 digits: 1e-6 deg = 0.0036" = 0.00024 s.
        Extended tol = c.hours ? 0.0003L : 0.004L;
        ExpectAngle(r, c.u, c.m, c.s, 1, tol);
        // worst is only printed; the per-case tolerance above does the checking.
        worst = std::max(worst, std::fabs(r.Seconds - c.s));
        // And back: the sexagesimal value gives the decimal one.
        Extended back = c.hours ? HMSToRad(Angle(c.u, c.m, c.s)) : DMSToRad(Angle(c.u, c.m, c.s));
        EXPECT_LT(AngleDiff(back, rad) * 180 / kPi, 1e-6L);
    }
    std::printf("Meeus sexagesimal examples: largest seconds difference %.2Le\n", worst);
}

TEST(TextFormatsConversion, SplitAndSign)
{
    // A negative angle gives nonnegative fields with Sign -1.
    ExpectMagnitude(RadToDMS(-12.5L * kPi / 180), 12.5L, -1);
    ExpectAngle(RadToDMS(-12.25L * kPi / 180), 12, 15, 0, -1, 1e-12L);
    // -pi/2 is a quarter turn, 6 hours, with the minus sign kept.
    ExpectAngle(RadToHMS(-kPi / 2), 6, 0, 0, -1, 1e-12L);
    ExpectAngle(RadToDMS(0), 0, 0, 0, 1);
    // Non-finite angles do not produce undefined fields.
    TAngleRec n = RadToDMS(std::numeric_limits<Extended>::quiet_NaN());
    EXPECT_EQ(n.Units, 0);
    EXPECT_EQ(n.Minutes, 0);
    EXPECT_TRUE(std::isnan(n.Seconds));
}

TEST(TextFormatsConversion, NormalizeAngle)
{
    struct Case {
        Extended in, out;
    };
    // The cases show the result range [-pi, pi] keeping both ends: 3pi gives pi, -3pi gives -pi,
    // 1.5pi gives -0.5pi, and 7 gives 7 - 2pi.
    const Case cases[] = {
        {0, 0},
        {kPi, kPi},
        {-kPi, -kPi},
        {3 * kPi, kPi},
        {-3 * kPi, -kPi},
        {2 * kPi, 0},
        {1.5L * kPi, -0.5L * kPi},
        {-1.5L * kPi, 0.5L * kPi},
        {7, 7 - 2 * kPi},
        {2000 * kPi + 0.1L, 0.1L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.in));
        EXPECT_NEAR(static_cast<double>(NormalizeAngle(c.in)), static_cast<double>(c.out), 1e-15);
    }
    // DMSToRad and HMSToRad normalize their result: 270 degrees and 18 hours both give -pi/2, and
    // 360 degrees gives exactly 0.
    EXPECT_NEAR(static_cast<double>(DMSToRad(Angle(180, 0, 0))), static_cast<double>(kPi), 1e-18);
    EXPECT_NEAR(static_cast<double>(DMSToRad(Angle(180, 0, 0, -1))), static_cast<double>(-kPi), 1e-18);
    EXPECT_NEAR(static_cast<double>(DMSToRad(Angle(270, 0, 0))), static_cast<double>(-kPi / 2), 1e-18);
    EXPECT_EQ(DMSToRad(Angle(360, 0, 0)), 0);
    EXPECT_NEAR(static_cast<double>(HMSToRad(Angle(18, 0, 0))), static_cast<double>(-kPi / 2), 1e-18);
}

// Split and join are inverse over the whole circle.
TEST(TextFormatsConversion, RoundTripRadians)
{
    Lcg rng;
    Extended worst = 0;
    for (int i = 0; i < 20000; ++i) {
        // Angles are drawn from [-pi, pi).
        Extended x = (2 * rng.Next() - 1) * kPi;
        worst = std::max(worst, AngleDiff(DMSToRad(RadToDMS(x)), x));
        worst = std::max(worst, AngleDiff(HMSToRad(RadToHMS(x)), x));
    }
    std::printf("RadToDMS/RadToHMS round trip: largest error %.2Le rad\n", worst);
    // Splitting and joining loses under 1e-17 rad.
    EXPECT_LT(worst, 1e-17L);
}

// ---------------------------------------------------------------- angle texts

TEST(TextFormatsAngle, FormatDMS)
{
    struct Case {
        TAngleRec rec;
        int p;
        std::string text;
    };
    // From these cases, precision 1 gives whole seconds, 2 one decimal, 3 two decimals, anything
    // above 3 acts as 3, and 0 stops at the minutes with a trailing space. Rounding carries
    // upward, wrapping 360 degrees to 0 (359 59 59.7 gives 0 00 00), halves go to even, and at
    // precision 0 exactly 30 s rounds down while 30.01 s carries into the minute.
    const std::vector<Case> cases = {
        {Angle(12, 34, 59.6L), 1, "12" + Deg + " 35' 00''"},
        {Angle(12, 34, 59.96L), 2, "12" + Deg + " 35' 00.0''"},
        {Angle(359, 59, 59.7L), 1, "0" + Deg + " 00' 00''"},
        {Angle(12, 34, 56, -1), 1, "-12" + Deg + " 34' 56''"},
        {Angle(12, 34, 5.678L), 3, "12" + Deg + " 34' 05.68''"},
        {Angle(12, 34, 5.678L), 2, "12" + Deg + " 34' 05.7''"},
        {Angle(0, 0, 9.96L), 2, "0" + Deg + " 00' 10.0''"},
        {Angle(0, 5, 0), 3, "0" + Deg + " 05' 00.00''"},
        {Angle(12, 34, 2.5L), 1, "12" + Deg + " 34' 02''"},  // halves to even
        {Angle(12, 34, 3.5L), 1, "12" + Deg + " 34' 04''"},
        {Angle(12, 34, 30), 0, "12" + Deg + " 34' "},  // exactly 30 s does not carry
        {Angle(12, 34, 30.01L), 0, "12" + Deg + " 35' "},
        {Angle(12, 59, 45), 0, "13" + Deg + " 00' "},
        {Angle(359, 59, 31), 0, "0" + Deg + " 00' "},
        {Angle(89, 59, 59.999L), 3, "90" + Deg + " 00' 00.00''"},
        {Angle(23, 26, 21.448L), 5, "23" + Deg + " 26' 21.45''"},  // precision beyond 3 = 3
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatDMS(c.rec, c.p), c.text);
    }
}

TEST(TextFormatsAngle, FormatHMS)
{
    struct Case {
        TAngleRec rec;
        int p;
        const char* text;
    };
    // Precision 0 gives decimal minutes to one place: 5h 9m 58s is 9.97 min, written 10.0, and 7m
    // 3.4s is 07.1. Carries wrap 24 h to 0h.
    const Case cases[] = {
        {Angle(23, 59, 59.6L), 1, "0h 00m 00s"},
        {Angle(5, 12, 5.27L), 3, "5h 12m 05.27s"},
        {Angle(5, 9, 58), 0, "5h 10.0m"},
        {Angle(5, 7, 3.4L), 0, "5h 07.1m"},
        {Angle(5, 7, 3.4L), 1, "5h 07m 03s"},
        {Angle(5, 7, 3.4L), 2, "5h 07m 03.4s"},
        {Angle(5, 7, 3.4L, -1), 1, "-5h 07m 03s"},
        {Angle(23, 59, 59), 0, "0h 00.0m"},
        {Angle(5, 59, 59.996L), 3, "6h 00m 00.00s"},
        {Angle(0, 0, 0), 0, "0h 00.0m"},
        {Angle(12, 30, 0), 2, "12h 30m 00.0s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatHMS(c.rec, c.p), c.text);
    }
}

TEST(TextFormatsAngle, FormatPositions)
{
    // Latitude uses N for positive and S for negative; longitude uses W for positive and E for
    // negative. The short forms stop at rounded minutes with two spaces before the letter, and the
    // plain forms write unpadded integers after carrying, so 8 59 59.7 becomes 9 0 0.
    EXPECT_EQ(FormatLatitude(Angle(47, 30, 0)), "47" + Deg + " 30' 00'' N");
    EXPECT_EQ(FormatLatitude(Angle(33, 52, 7.6L, -1)), "33" + Deg + " 52' 08'' S");
    EXPECT_EQ(FormatLatitudeShort(Angle(47, 30, 31, -1)), "47" + Deg + " 31'  S");
    EXPECT_EQ(FormatLongitude(Angle(8, 32, 59.5L, -1)), "8" + Deg + " 33' 00'' E");
    EXPECT_EQ(FormatLongitude(Angle(122, 25, 9.9L)), "122" + Deg + " 25' 10'' W");
    EXPECT_EQ(FormatLongitudeShort(Angle(122, 25, 9.9L)), "122" + Deg + " 25'  W");
    EXPECT_EQ(FormatLatitudePlain(Angle(47, 30, 59.5L)), "47 31 0 N");
    EXPECT_EQ(FormatLatitudePlain(Angle(47, 30, 12.4L, -1)), "47 30 12 S");
    EXPECT_EQ(FormatLongitudePlain(Angle(8, 59, 59.7L, -1)), "9 0 0 E");
    EXPECT_EQ(FormatLongitudePlain(Angle(0, 0, 0)), "0 0 0 W");
}

TEST(TextFormatsAngle, ParseDMS)
{
    ExpectAngle(ParseDMS("12" + Deg + " 34' 56''"), 12, 34, 56, 1);
    ExpectAngle(ParseDMS("12\xB0 34' 56''"), 12, 34, 56, 1);  // single-byte degree sign
    // Spaces around the markers are optional and surrounding whitespace is ignored.
    ExpectAngle(ParseDMS("  12" + Deg + "34'56''  "), 12, 34, 56, 1);
    // A leading minus sets the sign even when the degrees are 0.
    ExpectAngle(ParseDMS("-0 30"), 0, 30, 0, -1);
    ExpectAngle(ParseDMS("-12   34 5"), 12, 34, 5, -1);
    ExpectAngle(ParseDMS("360 0 0"), 360, 0, 0, 1);
    ExpectAngle(ParseDMS("0 59 59"), 0, 59, 59, 1);
    ExpectMagnitude(ParseDMS("12.5"), 12.5L, 1);
    ExpectMagnitude(ParseDMS("-12.5" + Deg), 12.5L, -1);
    // A lone decimal such as 400.75 is accepted, whereas a multi-item form with 361 degrees is
    // rejected below.
    ExpectMagnitude(ParseDMS("400.75"), 400.75L, 1);

    struct Bad {
        std::string text, msg;
    };
    // The item count is checked before the items are parsed, seconds in degree texts must be
    // whole, whitespace-only text is trimmed to an empty number, and a prime sign is not accepted
    // as a minute marker.
    const std::vector<Bad> bad = {
        {"361 0 0", "degrees out of range in position-string (361)"},
        {"-361 0", "degrees out of range in position-string (361)"},
        {"1 2 3 4", "invalid number of arguments in position-string (4)"},
        {"12 34 56.5", "'56.5' is not a valid integer value"},
        {"12 60", "minutes out of range in position-string (60)"},
        {"12 -1", "minutes out of range in position-string (-1)"},
        {"12 59 60", "seconds out of range in position-string (60)"},
        {"12 59 -1", "seconds out of range in position-string (-1)"},
        {"", "'' is not a valid floating point value"},
        {"   ", "'' is not a valid floating point value"},
        {"NaN", "'NaN' is not a valid floating point value"},
        {"99999999999", "degrees out of range in position-string (99999999999)"},
        {"99999999999 0", "'99999999999' is not a valid integer value"},
        {"12" + Deg + " 34\xE2\x80\xB2", "'34\xE2\x80\xB2' is not a valid integer value"},  // prime sign
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.text);
        ExpectConvertError([&] { ParseDMS(b.text); }, b.msg);
    }
}

TEST(TextFormatsAngle, ParseHMS)
{
    // Hour-minute-second texts take decimal seconds, rounded to the nearest whole second with
    // halves to even: 3.5 gives 4, 2.5 gives 2.
    ExpectAngle(ParseHMS("5h 7m 3.4s"), 5, 7, 3, 1);
    ExpectAngle(ParseHMS("5h 7m 3.5s"), 5, 7, 4, 1);  // halves to even
    ExpectAngle(ParseHMS("5h 7m 2.5s"), 5, 7, 2, 1);
    ExpectAngle(ParseHMS("5h07m03s"), 5, 7, 3, 1);
    ExpectAngle(ParseHMS("-5 7 3"), 5, 7, 3, -1);
    ExpectAngle(ParseHMS("-0h 30m 0s"), 0, 30, 0, -1);  // the minus sign of a zero hour is kept
    ExpectAngle(ParseHMS("23 59 59"), 23, 59, 59, 1);
    ExpectMagnitude(ParseHMS("12.5"), 12.5L, 1);
    ExpectMagnitude(ParseHMS("-0.25"), 0.25L, -1);
    // Two items are hours and decimal minutes: 5 h 30 min is 5.5 h.
    ExpectMagnitude(ParseHMS("5 30"), 5.5L, 1);
    ExpectMagnitude(ParseHMS("5h 7.5m"), 5.125L, 1);
    // Two items: the sign of the hours applies to the hours alone (-5h + 30m).
    ExpectMagnitude(ParseHMS("-5 30"), 4.5L, -1);

    struct Bad {
        std::string text, msg;
    };
    // Minutes and seconds are range-checked after rounding (59.5 min becomes 60, -0.6 s becomes
    // -1); hours must be whole when more items follow; the lower-case unit letter is accepted but
    // "5H" is not.
    const std::vector<Bad> bad = {
        {"24 0 0", "hours out of range in position-string (24)"},
        {"-24 0 0", "hours out of range in position-string (24)"},
        {"1 60 0", "minutes out of range in position-string (60)"},
        {"1 59.5 0", "minutes out of range in position-string (60)"},
        {"23 59 59.6", "seconds out of range in position-string (60)"},
        {"1 2 -0.6", "seconds out of range in position-string (-1)"},
        {"1 2 3 4", "invalid number of arguments in position-string (4)"},
        {"1.5 2 3", "'1.5' is not a valid integer value"},
        {"", "'' is not a valid floating point value"},
        {"   ", "'' is not a valid floating point value"},
        {"NaN", "'NaN' is not a valid floating point value"},
        {"5H", "'5H' is not a valid floating point value"},
        {"99999999999", "hours out of range in position-string (99999999999)"},
        {"5\xC3\xA9 7", "'5\xC3\xA9' is not a valid floating point value"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.text);
        ExpectConvertError([&] { ParseHMS(b.text); }, b.msg);
    }
}

TEST(TextFormatsAngle, ParsePosition)
{
    // '?' shows whether a call wrote the hemisphere.
    char h = '?';
    // The last item is the hemisphere letter, case-insensitive and returned upper-case; S and E
    // give Sign -1, N and W give +1, and a decimal value is split into fields.
    ExpectAngle(ParsePosition("47" + Deg + " 30' N", h), 47, 30, 0, 1);
    EXPECT_EQ(h, 'N');
    ExpectAngle(ParsePosition("47.5 s", h), 47, 30, 0, -1, 1e-9L);
    EXPECT_EQ(h, 'S');
    ExpectAngle(ParsePosition("12 30 15 e", h), 12, 30, 15, -1);
    EXPECT_EQ(h, 'E');
    ExpectAngle(ParsePosition("180\xB0 0' 0'' W", h), 180, 0, 0, 1);
    EXPECT_EQ(h, 'W');

    struct Bad {
        std::string text, msg;
    };
    // A lone letter or empty text counts as one item; degrees must lie in 0..180 without a minus;
    // on every error the hemisphere stays untouched.
    const std::vector<Bad> bad = {
        {"N", "invalid number of arguments in position-string (1)"},
        {"", "invalid number of arguments in position-string (1)"},
        {"1 2 3 4 N", "invalid number of arguments in position-string (5)"},
        {"47 30 X", "invalid item in position-string (X)"},
        {"47 30 NE", "invalid item in position-string (NE)"},
        {"47 30 \xC3\x91", "invalid item in position-string (\xC3\x91)"},
        {"181 0 E", "degrees out of range in position-string (181)"},
        {"-1 0 E", "degrees out of range in position-string (-1)"},
        {"47 60 N", "minutes out of range in position-string (60)"},
        {"47 30 60 N", "seconds out of range in position-string (60)"},
        {"47 30.5 N", "'30.5' is not a valid integer value"},
        {"NaN N", "'NaN' is not a valid floating point value"},
        {"99999999999 N", "degrees out of range in position-string (99999999999)"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.text);
        char hemi = '?';
        ExpectConvertError([&] { ParsePosition(b.text, hemi); }, b.msg);
        EXPECT_EQ(hemi, '?');
    }
}

TEST(TextFormatsAngle, ParseLatitudeLongitude)
{
    // Latitude accepts only N or S and at most 90 degrees; longitude accepts only E or W and at
    // most 180 degrees.
    ExpectAngle(ParseLatitude("47" + Deg + " 30' N"), 47, 30, 0, 1);
    ExpectAngle(ParseLatitude("47 30 S"), 47, 30, 0, -1);
    ExpectAngle(ParseLatitude("90 0 0 N"), 90, 0, 0, 1);
    // The minus of -33.75 and the S cancel, giving Sign +1.
    ExpectAngle(ParseLatitude("-33.75 S"), 33, 45, 0, 1, 1e-9L);  // decimal sign and letter combine
    ExpectAngle(ParseLongitude("180 0 E"), 180, 0, 0, -1);
    ExpectAngle(ParseLongitude("8 32 33 e"), 8, 32, 33, -1);
    ExpectAngle(ParseLongitude("122.5 W"), 122, 30, 0, 1, 1e-9L);

    struct Bad {
        std::string text, msg;
        bool latitude;
    };
    // A range error quotes the whole input untrimmed; an invalid letter is quoted upper-case ("w"
    // becomes W); 181 degrees fails the degree check before the position range is reached.
    const std::vector<Bad> bad = {
        {"91 0 N", "position out of range (91 0 N)", true},
        {"90 0 1 N", "position out of range (90 0 1 N)", true},
        {" 90.0000001 s ", "position out of range ( 90.0000001 s )", true},
        {"47 30 E", "invalid item in position-string (E)", true},
        {"47 30 w", "invalid item in position-string (W)", true},
        {"47 30 Q", "invalid item in position-string (Q)", true},
        {"180 0 1 W", "position out of range (180 0 1 W)", false},
        {"180.5 E", "position out of range (180.5 E)", false},
        {"181 0 W", "degrees out of range in position-string (181)", false},
        {"47 N", "invalid item in position-string (N)", false},
        {"", "invalid number of arguments in position-string (1)", false},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.text);
        if (b.latitude)
            ExpectConvertError([&] { ParseLatitude(b.text); }, b.msg);
        else
            ExpectConvertError([&] { ParseLongitude(b.text); }, b.msg);
    }
}

// Format then parse gives the angle back (to the written precision).
TEST(TextFormatsAngle, RoundTripTexts)
{
    Lcg rng;
    Extended worstDMS = 0, worstHMS = 0;
    for (int i = 0; i < 5000; ++i) {
        Extended x = (2 * rng.Next() - 1) * kPi;
        // Precision 1 writes whole seconds, so each round trip may lose up to half a second of arc
        // or time.
        Extended dms = DMSToRad(ParseDMS(FormatDMS(RadToDMS(x), 1)));
        Extended hms = HMSToRad(ParseHMS(FormatHMS(RadToHMS(x), 1)));
        worstDMS = std::max(worstDMS, AngleDiff(dms, x));
        worstHMS = std::max(worstHMS, AngleDiff(hms, x));
    }
    std::printf("format/parse round trip: largest error %.4Lf arcsec (DMS), %.4Lf s (HMS)\n", worstDMS * 648000 / kPi,
                worstHMS * 43200 / kPi);
    EXPECT_LE(worstDMS * 648000 / kPi, 0.5L + 1e-9L);
    EXPECT_LE(worstHMS * 43200 / kPi, 0.5L + 1e-9L);

    // Positions with whole seconds survive every text form exactly.
    for (int d = 0; d <= 90; d += 7)
        for (int m = 0; m < 60; m += 13)
            for (int s = 0; s < 60; s += 17)
                for (int sign : {1, -1}) {
                    // Degrees run 0 to 84 in steps of 7; longitudes double them up to 168 and DMS
                    // texts quadruple them up to 336, so each form stays inside its own range.
                    TAngleRec a = Angle(d, m, s, sign);
                    SCOPED_TRACE(FormatLatitude(a));
                    ExpectAngle(ParseLatitude(FormatLatitude(a)), d, m, s, sign);
                    ExpectAngle(ParseLatitude(FormatLatitudePlain(a)), d, m, s, sign);
                    ExpectAngle(ParseLongitude(FormatLongitude(Angle(2 * d, m, s, sign))), 2 * d, m, s, sign);
                    ExpectAngle(ParseLongitude(FormatLongitudePlain(Angle(2 * d, m, s, sign))), 2 * d, m, s, sign);
                    ExpectAngle(ParseDMS(FormatDMS(Angle(4 * d, m, s, sign), 1)), 4 * d, m, s, sign);
                }
}

// ---------------------------------------------------------------- dates and times

TEST(TextFormatsDate, Format)
{
    // Month and day are padded to two digits, the year is not, and a date and time are separated
    // by two spaces.
    TDateTimeRec r = Rec(2008, 3, 5, 7, 8, 9);
    EXPECT_EQ(FormatDate(r), "2008-03-05");
    EXPECT_EQ(FormatTime(r, false), "07:08");
    EXPECT_EQ(FormatTime(r, true), "07:08:09");
    EXPECT_EQ(FormatDateTime(r, false), "2008-03-05  07:08");
    EXPECT_EQ(FormatDateTime(r, true), "2008-03-05  07:08:09");
    // Years are written astronomically: historical -1 (1 BC) is written 0, -2 is -1, and -3000 is
    // -2999.
    EXPECT_EQ(FormatDate(Rec(-1, 1, 1)), "0-01-01");  // 1 BC
    EXPECT_EQ(FormatDate(Rec(-2, 12, 31)), "-1-12-31");
    EXPECT_EQ(FormatDate(Rec(-3000, 1, 1)), "-2999-01-01");
    EXPECT_EQ(FormatDate(Rec(5, 10, 15)), "5-10-15");
    EXPECT_EQ(FormatDateTime(Rec(3000, 1, 1, 23, 59, 59), true), "3000-01-01  23:59:59");
}

TEST(TextFormatsDate, ParseDate)
{
    struct Good {
        const char* text;
        int y, m, d;
    };
    // Parsing reverses that numbering ("0-1-1" is Year -1, "-1-1-1" is Year -2), allows spaces
    // around the hyphens, and accepts October 4 and 25, 1582.
    const Good good[] = {
        {"2008-2-29", 2008, 2, 29},    {"2008-03-05", 2008, 3, 5},   {"0-1-1", -1, 1, 1},
        {"-1-1-1", -2, 1, 1},          {"1582-10-25", 1582, 10, 25}, {"1582-10-04", 1582, 10, 4},
        {"  1500-2-29 ", 1500, 2, 29}, {"-2999-1-1", -3000, 1, 1},   {"2008 - 3 - 5", 2008, 3, 5},
    };
    for (const auto& g : good) {
        SCOPED_TRACE(g.text);
        // The preset time fields and shift show that ParseDate writes only the date.
        TDateTimeRec r = Rec(1999, 9, 9, 11, 12, 13, 3600);
        ParseDate(g.text, r);
        EXPECT_EQ(r, Rec(g.y, g.m, g.d, 11, 12, 13, 3600));  // time fields untouched
    }

    struct Bad {
        std::string text, msg;
    };
    // Days 5 to 14 of October 1582 are rejected; a fourth hyphen leaves "1-1" as the day text, and
    // a double minus leaves an empty year.
    const std::vector<Bad> bad = {
        {"2007-2-29", "Invalid date: date does not exist (2007-2-29)"},
        {"1700-2-29", "Invalid date: date does not exist (1700-2-29)"},
        {"1582-10-10", "Invalid date: date does not exist (1582-10-10)"},
        {"1582-10-05", "Invalid date: date does not exist (1582-10-05)"},
        {"1582-10-14", "Invalid date: date does not exist (1582-10-14)"},
        {"2008-04-31", "Invalid date: date does not exist (2008-04-31)"},
        {"2008/03/05", "Invalid date format (2008/03/05)."},
        {"2008-0305", "Invalid date format (2008-0305)."},
        {"2008\xE2\x80\x93"
         "03\xE2\x80\x93"
         "05",
         "Invalid date format (2008\xE2\x80\x93"
         "03\xE2\x80\x93"
         "05)."},
        {"", "Invalid date ()."},
        {"    ", "Invalid date (    )."},
        {"1-1-", "Invalid date (1-1-)."},
        {"2008-13-01", "Invalid date: month out of range (2008-13-01)"},
        {"2008-0-01", "Invalid date: month out of range (2008-0-01)"},
        {"2008-1-32", "Invalid date: day out of range (2008-1-32)"},
        {"2008-1-0", "Invalid date: day out of range (2008-1-0)"},
        {"2008-x-01", "'x' is not a valid integer value"},
        {"2008-1-1-1", "'1-1' is not a valid integer value"},
        {"NaN-1-1", "'NaN' is not a valid integer value"},
        {"99999999999-1-1", "'99999999999' is not a valid integer value"},
        {"--5-1-1", "'' is not a valid integer value"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.text);
        TDateTimeRec r = Rec(1999, 9, 9, 11, 12, 13, 3600);
        ExpectConvertError([&] { ParseDate(b.text, r); }, b.msg);
        // After any error the record still holds its preset values.
        EXPECT_EQ(r, Rec(1999, 9, 9, 11, 12, 13, 3600));
    }
}

TEST(TextFormatsDate, ParseTime)
{
    struct Good {
        const char* text;
        int h, m, s;
    };
    // Separators may be ':', '.' or spaces, seconds are optional, and AM/PM is case-insensitive:
    // PM adds 12 only to hours below 12, so 0:30 PM is 12:30 and 13:00 PM stays 13, while 12:30 AM
    // stays 12:30.
    const Good good[] = {
        {"3:42", 3, 42, 0},        {"3 : 42", 3, 42, 0},    {"3.42.10", 3, 42, 10},     {"3:42 pm", 15, 42, 0},
        {"12:30 AM", 12, 30, 0},   {"12:30 PM", 12, 30, 0}, {"0:30 PM", 12, 30, 0},     {"3:42:10 PM", 15, 42, 10},
        {"3:42:10 am", 3, 42, 10}, {"13:00 PM", 13, 0, 0},  {"23:59:59", 23, 59, 59},   {"  3:  42 .  10  ", 3, 42, 10},
        {"0:00", 0, 0, 0},         {"3 42", 3, 42, 0},      {"3   42   10", 3, 42, 10},
    };
    for (const auto& g : good) {
        SCOPED_TRACE(g.text);
        TDateTimeRec r = Rec(1999, 9, 9, 11, 12, 13, -7200);
        ParseTime(g.text, r);
        EXPECT_EQ(r, Rec(1999, 9, 9, g.h, g.m, g.s, -7200));  // date fields untouched
    }

    struct Bad {
        std::string text, msg;
    };
    // Items are upper-cased in messages (pmx becomes PMX, NaN becomes NAN); with two numbers a
    // third item is read as seconds and must be an integer, while after three numbers it must be
    // AM or PM; -5 fails the hour range before PM is applied.
    const std::vector<Bad> bad = {
        {"3:42:10 XM", "invalid item in time-string (XM)"},
        {"3:42:10 pmx", "invalid item in time-string (PMX)"},
        {"3:42 XM", "'XM' is not a valid integer value"},
        {"24:00", "hour out of range in time-string (24)"},
        {"-1:00", "hour out of range in time-string (-1)"},
        {"-5:00 PM", "hour out of range in time-string (-5)"},
        {"3:60", "minutes out of range in time-string (60)"},
        {"3:-1", "minutes out of range in time-string (-1)"},
        {"3:59:60", "seconds out of range in time-string (60)"},
        {"3", "invalid number of arguments in time-string (1)"},
        {"", "invalid number of arguments in time-string (1)"},
        {"    ", "invalid number of arguments in time-string (1)"},
        {"1:2:3:4:5", "invalid number of arguments in time-string (5)"},
        {"3:4x", "'4X' is not a valid integer value"},
        {"NaN:00", "'NAN' is not a valid integer value"},
        {"99999999999:00", "'99999999999' is not a valid integer value"},
        {"3::42", "'' is not a valid integer value"},
        {"3:42 \xC3\xA9", "'\xC3\xA9' is not a valid integer value"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.text);
        TDateTimeRec r = Rec(1999, 9, 9, 11, 12, 13, -7200);
        ExpectConvertError([&] { ParseTime(b.text, r); }, b.msg);
        EXPECT_EQ(r, Rec(1999, 9, 9, 11, 12, 13, -7200));
    }
}

TEST(TextFormatsDate, ParseDateTime)
{
    TDateTimeRec r = Rec(1999, 9, 9, 11, 12, 13, 600);
    // Date and time may be separated by several spaces; PM gives 19 h and the shift is kept.
    ParseDateTime(" 2008-03-05   7:08:09 pm ", r);
    EXPECT_EQ(r, Rec(2008, 3, 5, 19, 8, 9, 600));
    // A date alone sets the time to 00:00:00.
    ParseDateTime("0-1-1", r);
    EXPECT_EQ(r, Rec(-1, 1, 1, 0, 0, 0, 600));

    // A failing time leaves the date part unchanged too, and the other way round.
    const TDateTimeRec before = Rec(1999, 9, 9, 11, 12, 13, 600);
    // A failing time or date leaves the whole record unchanged.
    r = before;
    ExpectConvertError([&] { ParseDateTime("2008-03-05 25:00", r); }, "hour out of range in time-string (25)");
    EXPECT_EQ(r, before);
    ExpectConvertError([&] { ParseDateTime("2008-02-30 12:00", r); }, "Invalid date: date does not exist (2008-02-30)");
    EXPECT_EQ(r, before);
    ExpectConvertError([&] { ParseDateTime("", r); }, "Invalid date ().");
    EXPECT_EQ(r, before);
}

// Every written date and time over the valid range reads back as the same record.
TEST(TextFormatsDate, RoundTripOverValidRange)
{
    int n = 0;
    // The fractional step varies the time of day; about 2.19 million days divided by 987.65 gives
    // roughly 2218 samples, hence the check n > 2000.
    for (Extended jd = MinJD; jd <= MaxJD; jd += 987.654321L, ++n) {
        TDateTimeRec rec = JDToDateTime(jd, 0);
        std::string text = FormatDateTime(rec, true);
        SCOPED_TRACE(text);
        TDateTimeRec back = Rec(1, 1, 1);
        ParseDateTime(text, back);
        ASSERT_EQ(back, rec);
        // Text holds whole seconds, so StrToJD may differ from jd by half a second plus slack.
        EXPECT_NEAR(static_cast<double>(StrToJD(text, 0)), static_cast<double>(jd), 0.5 / 86400 + 1e-9);
    }
    // The range ends, both sides of the reform, and the starts of AD 1 and 1 BC must come back
    // exactly.
    for (Extended jd : {MinJD, MaxJD, GregorianStartJD, GregorianStartJD - 1, 1721423.5L, 1721057.5L}) {
        std::string text = FormatDateTime(JDToDateTime(jd, 0), true);
        EXPECT_EQ(StrToJD(text, 0), jd) << text;
    }
    EXPECT_GT(n, 2000);
}

// ---------------------------------------------------------------- time spans

TEST(TextFormatsSpan, DHMSStr)
{
    struct Case {
        Extended days;
        const char* text;
    };
    // Whole days are written as "Nd " only when nonzero, hours are unpadded, the sign goes in
    // front, and seconds round to the nearest whole with halves to even (0.5 s gives 0, 1.5 s
    // gives 2); 86399.6 s carries up to a full day.
    const Case cases[] = {
        {1.5L, "1d 12:00:00"},
        {0.25L, "6:00:00"},
        {-0.5L, "-12:00:00"},
        {0, "0:00:00"},
        {0.5L / 86400, "0:00:00"},  // half a second rounds to even
        {1.5L / 86400, "0:00:02"},
        {2, "2d 0:00:00"},
        {(86400 - 0.4L) / 86400, "1d 0:00:00"},  // carries through to the day
        {-(1 + (3600 * 5 + 60 * 7 + 9) / 86400.0L), "-1d 5:07:09"},
        {365.25L, "365d 6:00:00"},
        {std::numeric_limits<Extended>::quiet_NaN(), "NAN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DHMSStr(c.days), c.text);
    }
}

TEST(TextFormatsSpan, DHMS)
{
    struct Good {
        const char* text;
        Extended days;
    };
    // A plain number is days, exponent form included; otherwise an optional whole-day "d" part and
    // h:mm[:ss], a trailing colon allowed and a sign only at the front.
    const Good good[] = {
        {"1.25", 1.25L},
        {"1d 6:00", 1.25L},
        {"-6:30", -(6 / 24.0L + 30 / 1440.0L)},
        {"6:59:59", 6 / 24.0L + 59 / 1440.0L + 59 / 86400.0L},
        {"6", 6},
        {"-2.5", -2.5L},
        {"1d", 1},
        {"-1d 0:00:01", -(1 + 1 / 86400.0L)},
        {"6:30:", 6 / 24.0L + 30 / 1440.0L},
        {"  0:00  ", 0},
        {"23:59", 23 / 24.0L + 59 / 1440.0L},
        {"1e2", 100},
    };
    for (const auto& g : good) {
        SCOPED_TRACE(g.text);
        EXPECT_NEAR(static_cast<double>(DHMS(g.text)), static_cast<double>(g.days), 1e-15);
    }
    // Every bad form gives this same message: 24 hours, 60 minutes or seconds, "1d 6" without a
    // colon, fractional days before a time, signs inside, or extra fields.
    const char* const msg = "Invalid DHMS format ([Dd] hh:mm[:ss]).";
    for (const char* text : {"6:60", "24:00", "6:00:60", "", "   ", "-", "d", "1d 6", "abc", "NaN", "1.5d 6:00", "6:3x",
                             "99999999999:00", "--1d 6:00", "-1:-30", "1d 6:00:00:00", "6\xC2\xB0:00"}) {
        SCOPED_TRACE(text);
        ExpectConvertError([&] { DHMS(text); }, msg);
    }
}

TEST(TextFormatsSpan, RoundTrip)
{
    Lcg rng;
    Extended worst = 0;
    for (int i = 0; i < 5000; ++i) {
        // Spans within 400 days either way, written to whole seconds, so half a second is the
        // allowed error.
        Extended days = (2 * rng.Next() - 1) * 400;
        worst = std::max(worst, std::fabs(DHMS(DHMSStr(days)) - days) * 86400);
    }
    std::printf("DHMSStr/DHMS round trip: largest error %.6Lf s\n", worst);
    EXPECT_LE(worst, 0.5L + 1e-6L);
}

// ---------------------------------------------------------------- script forms

TEST(TextFormatsScript, JDInTimeShift)
{
    // The shift is added before writing: noon UT with +1 h reads 13:00, and with -12 h reads
    // 00:00.
    EXPECT_EQ(JDToStr(2451545.0L, 3600), "2000-01-01  13:00");
    EXPECT_EQ(JDToDateStr(2451545.0L, 3600), "2000-01-01");
    EXPECT_EQ(JDToTimeStr(2451545.0L, 3600, true), "13:00:00");
    EXPECT_EQ(JDToTimeStr(2451545.0L, -43200, false), "00:00");
    // 2451544.9 is 09:36 UT on January 1, 2000; twelve hours earlier is still December 31, 1999.
    EXPECT_EQ(JDToDateStr(2451544.9L, -43200), "1999-12-31");
    EXPECT_EQ(JDToStr(MinJD, 0), "-2999-01-01  00:00");
    // StrToJD subtracts the shift, and a date alone means local midnight.
    EXPECT_EQ(StrToJD("2000-01-01 13:00", 3600), 2451545.0L);
    EXPECT_EQ(StrToJD("2000-01-01", 0), 2451544.5L);
    EXPECT_EQ(StrToJD("1582-10-15", 0), 2299160.5L);
    EXPECT_EQ(StrToJD("-2999-1-1", 0), MinJD);
    EXPECT_EQ(StrToJD("2000-01-01 12:00", -43200), 2451545.5L);  // local noon 12 h west is UT midnight
    ExpectConvertError([] { StrToJD("2000-02-30", 0); }, "Invalid date: date does not exist (2000-02-30)");
    // A time part with one item fails the item count.
    ExpectConvertError([] { StrToJD("2000-01-01 12", 0); }, "invalid number of arguments in time-string (1)");
}
