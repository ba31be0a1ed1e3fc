// Texts of the result table: value texts by column kind and format, global
// column texts, the date column and its heading.
//
// Angles and times are taken from worked examples of Meeus, Astronomical
// Algorithms (2nd ed.): the texts are those the book prints, rounded by hand
// to the precision of the column.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/Errors.hpp"
#include "engine/ResultTexts.hpp"

namespace mv {
namespace {

constexpr Extended kPi = 3.14159265358979323846264338327950288L;
constexpr Extended kAUinKm = 149597870.0L;
const std::string Deg = "\xC2\xB0";  // the degree sign, UTF-8

Extended Dms(int d, int m, Extended s, int sign = 1) { return sign * (d + m / 60.0L + s / 3600.0L); }
Extended ArcsecToRad(Extended s) { return s / 3600.0L * kPi / 180.0L; }

TResultFormats Formats(int angle, int ra = 0)
{
    TResultFormats f;
    f.AngleFmt = angle;
    f.RAFmt = ra;
    return f;
}

// ---- column kinds ----

TEST(ResultTexts, ColumnKindsFollowTheTypeTable)
{
    using K = TColumnKind;
    const K A = K::Angle, R = K::RightAscension, D = K::Distance, M = K::MoonDistance, V = K::Velocity,
            G = K::Magnitude, P = K::Phase, Di = K::Diameter, C = K::Constellation, L = K::Libration,
            N = K::None;
    struct Row {
        int type;
        int body;
        std::vector<K> kinds;  // columns 0 .. 11
    };
    const std::vector<Row> rows = {
        {0, 3, {A, A, D, D, D, D, V, V, V, V, N, A}},
        {1, 3, {R, A, D, D, D, D, V, V, V, V, N, A}},
        {2, 3, {A, A, D, D, D, D, G, P, Di, A, A, A}},
        {2, 9, {A, A, M, M, M, M, G, P, Di, A, A, A}},
        {3, 1, {R, A, D, D, D, D, G, P, Di, N, C, A}},
        {3, 9, {R, A, M, M, M, M, G, P, Di, N, C, A}},
        {4, 4, {A, A, D, N, N, N, G, P, Di, N, C, A}},
        {5, 9, {R, A, M, N, N, N, G, P, Di, N, C, A}},
        {6, 10, {A, A, D, N, N, N, G, P, Di, N, C, A}},
        {6, 9, {A, A, M, N, N, N, G, P, Di, N, C, A}},
        {7, 0, {D, D, A, A, A, A, N, N, N, N, N, N}},
        {7, 9, {M, D, A, A, A, A, N, N, N, N, N, N}},
        {8, 9, {M, D, N, A, A, A, N, N, N, N, N, N}},
        {9, 9, {L, L, L, L, L, L, L, N, N, N, N, N}},
    };
    for (const auto& r : rows)
        for (int col = 0; col < 12; ++col)
            EXPECT_EQ(ColumnKind(r.type, r.body, col), r.kinds[col]) << "type " << r.type << " body " << r.body
                                                                     << " col " << col;
    EXPECT_EQ(ColumnKind(2, 3, 12), K::None);
    EXPECT_EQ(ColumnKind(2, 3, -1), K::None);
    EXPECT_EQ(ColumnKind(10, 3, 0), K::None);
}

// ---- angles and right ascension ----

TEST(ResultTexts, AnglesSexagesimalAndDecimal)
{
    struct Case {
        Extended deg;
        const char* dms;      // whole arcseconds
        const char* decimal;  // fixed (8, 4)
    };
    const std::vector<Case> cases = {
        // Meeus 13.b: Venus, apparent declination -6 43' 11.61"
        {Dms(6, 43, 11.61L, -1), "-6° 43' 12''", "-6.7199"},
        // Meeus 25.a: apparent longitude of the Sun 199 54' 21.818"
        {Dms(199, 54, 21.818L), "199° 54' 22''", "199.9061"},
        // Meeus 47.a: the Moon's latitude -3.229126 deg = -3 13' 44.85"
        {-3.229126L, "-3° 13' 45''", "-3.2291"},
        // carries: 59.6" -> next minute, 59' 59.7" -> next degree, 359 59' 59.7" -> 0
        {Dms(12, 34, 59.6L), "12° 35' 00''", "12.5832"},
        {Dms(12, 59, 59.7L), "13° 00' 00''", "12.9999"},
        {Dms(359, 59, 59.7L), "0° 00' 00''", "359.9999"},
        {Dms(10, 0, 2.4L), "10° 00' 02''", "10.0007"},
        {Dms(10, 0, 2.6L), "10° 00' 03''", "10.0007"},
        {Dms(0, 0, 5.0L), "0° 00' 05''", "0.0014"},
        {0.0L, "0° 00' 00''", "0.0000"},
        // eight significant digits first: 1234.56789 -> 1234.5679
        {1234.56789L, "1234° 34' 04''", "1234.5679"},
    };
    for (const auto& c : cases) {
        std::string dms = c.dms;
        auto pos = dms.find("°");
        ASSERT_NE(pos, std::string::npos);
        EXPECT_EQ(ValueText(TColumnKind::Angle, c.deg, Formats(0), kAUinKm), dms) << static_cast<double>(c.deg);
        EXPECT_EQ(ValueText(TColumnKind::Angle, c.deg, Formats(1), kAUinKm), c.decimal);
    }
    // The degree sign is the two-byte UTF-8 sequence.
    EXPECT_EQ(ValueText(TColumnKind::Angle, 5.0L, Formats(0), kAUinKm), "5" + Deg + " 00' 00''");
}

TEST(ResultTexts, RightAscensionInHoursDegreesAndDecimal)
{
    struct Case {
        Extended deg;
        const char* hms;
        const char* dms;
        const char* decimal;
    };
    const std::vector<Case> cases = {
        // Meeus 13.b: Venus, apparent RA 23h 09m 16.641s = 347.3193375 deg
        {347.3193375L, "23h 09m 16.6s", "347° 19' 10''", "347.3193"},
        // Meeus 25.a: apparent RA of the Sun 13h 13m 31.4s = 198.38083 deg
        {198.38083L, "13h 13m 31.4s", "198° 22' 51''", "198.3808"},
        // Meeus 47.a: the Moon's apparent RA 134.688470 deg = 8h 58m 45.2s
        {134.688470L, "8h 58m 45.2s", "134° 41' 18''", "134.6885"},
        // carries: 23h 59m 59.96s -> 0h, 5h 59m 59.97s -> 6h
        {(23 + 59 / 60.0L + 59.96L / 3600) * 15, "0h 00m 00.0s", "359° 59' 59''", "359.9998"},
        {(5 + 59 / 60.0L + 59.97L / 3600) * 15, "6h 00m 00.0s", "90° 00' 00''", "89.9999"},
        {0.0L, "0h 00m 00.0s", "0° 00' 00''", "0.0000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ValueText(TColumnKind::RightAscension, c.deg, Formats(0, 0), kAUinKm), c.hms);
        EXPECT_EQ(ValueText(TColumnKind::RightAscension, c.deg, Formats(0, 1), kAUinKm), c.dms);
        // Decimal angles override the RA format.
        EXPECT_EQ(ValueText(TColumnKind::RightAscension, c.deg, Formats(1, 0), kAUinKm), c.decimal);
        EXPECT_EQ(ValueText(TColumnKind::RightAscension, c.deg, Formats(1, 1), kAUinKm), c.decimal);
    }
}

// ---- plain numbers ----

TEST(ResultTexts, DistancesMagnitudesDiametersLibration)
{
    const TResultFormats f;
    struct Case {
        TColumnKind kind;
        Extended v;
        const char* text;
    };
    const std::vector<Case> cases = {
        // Meeus 33.a: Venus, Delta = 0.910845 AU
        {TColumnKind::Distance, 0.910845L, "0.9108450"},
        {TColumnKind::Distance, 39.1234567891L, "39.1234568"},
        // ten significant digits run out before the seventh decimal
        {TColumnKind::Distance, 1234.5678901L, "1234.5678900"},
        {TColumnKind::Magnitude, -4.3L, "-4.30"},
        {TColumnKind::Magnitude, 123.456L, "123.46"},
        {TColumnKind::Magnitude, 1234.567L, "1234.60"},
        // Meeus 33.a/41: apparent diameter of Venus about 18.5"; the Sun 1919.26"
        {TColumnKind::Diameter, 18.49L, "18.49\""},
        {TColumnKind::Diameter, 1919.256L, "1919.26\""},
        {TColumnKind::Diameter, 9.999L, "10.00\""},
        // Meeus 53.a: l = -1.206, b = +4.194, P = 15.08 deg
        {TColumnKind::Libration, -1.206L, "-1.21"},
        {TColumnKind::Libration, 4.194L, "4.19"},
        {TColumnKind::Libration, 15.08L, "15.08"},
        {TColumnKind::None, 1.0L, "n.a."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValueText(c.kind, c.v, f, kAUinKm), c.text) << static_cast<double>(c.v);
}

TEST(ResultTexts, MoonDistanceInEachUnit)
{
    // Meeus 47.a: Delta = 368409.7 km, written in AU of 1.4959787e11 m.
    const Extended v = 368409.7e3L / 1.4959787e11L;
    TResultFormats f;
    f.MoonDistFmt = 0;
    EXPECT_EQ(ValueText(TColumnKind::MoonDistance, v, f, kAUinKm), "0.00246267");
    f.MoonDistFmt = 1;
    EXPECT_EQ(ValueText(TColumnKind::MoonDistance, v, f, kAUinKm), "368410");
    f.MoonDistFmt = 2;  // 368409.7 km / 6378.16 km
    EXPECT_EQ(ValueText(TColumnKind::MoonDistance, v, f, kAUinKm), "57.761125");
    // The kilometre text keeps ten significant digits and no decimal point.
    f.MoonDistFmt = 1;
    EXPECT_EQ(ValueText(TColumnKind::MoonDistance, 1.0L, f, kAUinKm), "149597870");
}

TEST(ResultTexts, VelocityInKmPerSecondAndAUPerDay)
{
    // Circular orbit at 1 AU: the Gaussian constant k = 0.01720209895 AU/day
    // = 29.784692 km/s with 149597870 km per AU.
    const Extended v = 0.01720209895L;
    TResultFormats f;
    f.VelocityFmt = 0;
    EXPECT_EQ(ValueText(TColumnKind::Velocity, v, f, kAUinKm), "29.784692");
    EXPECT_EQ(ValueText(TColumnKind::Velocity, -v, f, kAUinKm), "-29.784692");
    // The source's own AU: a DE file's 149597870.691 km per AU changes the 7th digit.
    EXPECT_EQ(ValueText(TColumnKind::Velocity, 1.0L, f, 149597870.691L), "1731.456837");
    f.VelocityFmt = 1;
    EXPECT_EQ(ValueText(TColumnKind::Velocity, v, f, kAUinKm), "0.017202");
}

TEST(ResultTexts, PhaseInPercentAndDecimal)
{
    TResultFormats f;
    struct Case {
        Extended v;
        const char* percent;
        const char* decimal;
    };
    // Meeus 41.a: illuminated fraction of Venus k = 0.647; 48.a: the Moon k = 0.6786
    const std::vector<Case> cases = {
        {0.647L, "64.7%", "0.647"},
        {0.6786L, "67.9%", "0.679"},
        {1.0L, "100.0%", "1.000"},
        {0.99996L, "100.0%", "1.000"},
        {0.0L, "0.0%", "0.000"},
    };
    for (const auto& c : cases) {
        f.PhaseFmt = 0;
        EXPECT_EQ(ValueText(TColumnKind::Phase, c.v, f, kAUinKm), c.percent);
        f.PhaseFmt = 1;
        EXPECT_EQ(ValueText(TColumnKind::Phase, c.v, f, kAUinKm), c.decimal);
    }
}

TEST(ResultTexts, ConstellationAbbreviationOrEmpty)
{
    const TResultFormats f;
    struct Case {
        Extended v;
        const char* text;
    };
    const std::vector<Case> cases = {
        {1, "And"},   {88, "Vul"}, {87.6L, "Vul"}, {0, ""},   {89, ""},
        {-1, ""},     {0.5L, ""},  {1.5L, "Ant"}, {1e30L, ""}, {std::numeric_limits<Extended>::quiet_NaN(), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ValueText(TColumnKind::Constellation, c.v, f, kAUinKm), c.text);
}

// ---- global columns ----

TEST(ResultTexts, GlobalColumnTexts)
{
    TResultFormats sex;  // sexagesimal angles, delta T as h:mm:ss
    TResultFormats dec;
    dec.AngleFmt = 1;
    dec.DeltaTFmt = 0;
    struct Case {
        int i;
        Extended v;
        const char* sexText;
        const char* decText;
    };
    // Meeus 22.a (1987 April 10, 0h TD): eps0 = 23 26' 27.407", Delta-psi = -3.788",
    // Delta-eps = +9.443". Meeus 12.a: GMST at 1987 April 10, 0h UT = 13h 10m 46.3668s.
    const Extended eps0 = Dms(23, 26, 27.407L) * kPi / 180;
    const Extended gmst = 2400000.5L + (13 * 3600 + 10 * 60 + 46.3668L) / 86400;
    const std::vector<Case> cases = {
        {0, -17, "-17", "-17"},
        {1, 1.5L, "1.50000", "1.50000"},
        {1, -123.456789L, "-123.45679", "-123.45679"},
        {1, 1234.56789L, "1234.56790", "1234.56790"},
        {3, 2446895.5L, "2446895.50000", "2446895.50000"},
        {3, 2451545.123456L, "2451545.12346", "2451545.12346"},
        // delta T 63.8 s (2000), 17190 s (500 BC), half a second rounds to even
        {5, 63.8L / 86400, "0:01:04", "63.8"},
        {12, -14.26L / 86400, "-0:00:14", "-14.3"},
        {5, 17190.0L / 86400, "4:46:30", "17190.0"},
        {2, 1.0L, "1d 0:00:00", "86400.0"},
        {6, eps0, "23° 26' 27.4''", "23.44095"},
        {9, ArcsecToRad(59.96L), "0° 01' 00.0''", "0.01666"},
        {10, ArcsecToRad(-3600 * 1.5L), "-1° 30' 00.0''", "-1.50000"},
        {7, ArcsecToRad(9.443L), "9.4\"", "9.4\""},
        {8, ArcsecToRad(-3.788L), "-3.8\"", "-3.8\""},
        {11, Dms(279, 59, 59.6L) * kPi / 180, "280° 00' 00''", "279.9999"},
        {14, gmst, "13:10:46", "13:10:46"},
        {15, gmst + 0.25L, "19:10:46", "19:10:46"},
        {13, 2451545.0L, "12:00:00", "12:00:00"},
        {4, 123.0L, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GlobalValueText(c.i, c.v, sex), c.sexText) << "column " << c.i;
        EXPECT_EQ(GlobalValueText(c.i, c.v, dec), c.decText) << "column " << c.i;
    }
    EXPECT_THROW(
        {
            try {
                GlobalValueText(16, 0, sex);
            } catch (const EMiravelError& e) {
                EXPECT_STREQ(e.what(), "Index out of range.");
                throw;
            }
        },
        EMiravelError);
    EXPECT_THROW(GlobalValueText(-1, 0, sex), EMiravelError);
}

TEST(ResultTexts, DeltaTFormatUsesItsLowSevenBits)
{
    EXPECT_EQ(DeltaTText(63.8L / 86400, 0x80), "63.8");
    EXPECT_EQ(DeltaTText(63.8L / 86400, 0x81), "0:01:04");
    EXPECT_EQ(DeltaTText(0, 0), "0.0");
    EXPECT_EQ(DeltaTText(0, 1), "0:00:00");
}

// ---- date column and its heading ----

TEST(ResultTexts, DateColumnInEachFormat)
{
    // Meeus 7.a: JD 2436116.31 = 1957 October 4.81 = 19:26:24 UT.
    const Extended jd = 2436116.31L;
    EXPECT_EQ(DateColumnText(jd, 0, true, 0), "1957-10-04  19:26:24");
    EXPECT_EQ(DateColumnText(jd, 0, false, 0), "1957-10-04  19:26");
    EXPECT_EQ(DateColumnText(jd, 0, true, 1), "1957-10-04");
    EXPECT_EQ(DateColumnText(jd, 0, true, 2), "19:26:24");
    EXPECT_EQ(DateColumnText(jd, 0, false, 2), "19:26");
    // 1957 October 4.81: day 277 of 365, 276.81 / 365 = 0.758
    EXPECT_EQ(DateColumnText(jd, 0, true, 3), "1957.758");
    // Local time: shift -5400 s; past midnight with +18000 s.
    EXPECT_EQ(DateColumnText(jd, -5400, true, 0), "1957-10-04  17:56:24");
    EXPECT_EQ(DateColumnText(jd, 18000, true, 0), "1957-10-05  00:26:24");
    // Meeus 7.a: JD 1842713.0 = 333 January 27.5 (Julian calendar).
    EXPECT_EQ(DateColumnText(1842713.0L, 0, true, 0), "333-01-27  12:00:00");
    // 1 BC is year 0 (Meeus 7: JD 1721057.5 = 0 January 1, 0h).
    EXPECT_EQ(DateColumnText(1721057.5L, 0, false, 1), "0-01-01");
    // The high bit of the stored value does not change the layout.
    EXPECT_EQ(DateColumnText(jd, 0, true, 0x81), "1957-10-04");
}

TEST(ResultTexts, TimeScaleHeading)
{
    struct Case {
        bool et;
        int shift;
        const char* text;
    };
    const std::vector<Case> cases = {
        {false, 0, "UT  "},
        {true, 0, "ET  "},
        {false, -5400, "UT - 1h 30m  "},
        {true, 3600, "ET + 1h  "},
        {false, 3605, "UT + 1h 0m 5s  "},
        {false, 61, "UT + 0h 1m 1s  "},
        {false, -43200, "UT - 12h  "},
        {true, 43199, "ET + 11h 59m 59s  "},
    };
    for (const auto& c : cases) EXPECT_EQ(TimeScaleHeader(c.et, c.shift), c.text);
}

}  // namespace
}  // namespace mv
