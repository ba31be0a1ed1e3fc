// Texts of the result table: value texts by column kind and format, global
// column texts, the date column and its heading.
//
// Angles and times are taken from worked examples of Meeus, Astronomical
// Algorithms (2nd ed.): the texts are those the book prints, rounded by hand
// to the precision of the column.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "common/Constants.hpp"
#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "engine/Ephemeris.hpp"
#include "engine/ResultTexts.hpp"
#include "time/DateTimeList.hpp"

namespace mv {
namespace {

const std::string Deg = "\xC2\xB0";  // the degree sign, UTF-8

Extended Dms(int d, int m, Extended s, int sign = 1)
{
    return sign * (d + m / 60.0L + s / 3600.0L);
}
Extended ArcsecToRad(Extended s)
{
    return s / 3600.0L * kPi / 180.0L;
}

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
            G = K::Magnitude, P = K::Phase, Di = K::Diameter, C = K::Constellation, L = K::Libration, N = K::None;
    struct Row {
        int type;
        int body;
        std::vector<K> kinds;  // columns 0 .. 11
    };
    const std::vector<Row> rows = {
        {0, 3, {A, A, D, D, D, D, V, V, V, V, N, A}},   {1, 3, {R, A, D, D, D, D, V, V, V, V, N, A}},
        {2, 3, {A, A, D, D, D, D, G, P, Di, A, A, A}},  {2, 9, {A, A, M, M, M, M, G, P, Di, A, A, A}},
        {3, 1, {R, A, D, D, D, D, G, P, Di, N, C, A}},  {3, 9, {R, A, M, M, M, M, G, P, Di, N, C, A}},
        {4, 4, {A, A, D, N, N, N, G, P, Di, N, C, A}},  {5, 9, {R, A, M, N, N, N, G, P, Di, N, C, A}},
        {6, 10, {A, A, D, N, N, N, G, P, Di, N, C, A}}, {6, 9, {A, A, M, N, N, N, G, P, Di, N, C, A}},
        {7, 0, {D, D, A, A, A, A, N, N, N, N, N, N}},   {7, 9, {M, D, A, A, A, A, N, N, N, N, N, N}},
        {8, 9, {M, D, N, A, A, A, N, N, N, N, N, N}},   {9, 9, {L, L, L, L, L, L, L, N, N, N, N, N}},
    };
    for (const auto& r : rows)
        for (int col = 0; col < 12; ++col)
            EXPECT_EQ(ColumnKind(r.type, r.body, col), r.kinds[col])
                << "type " << r.type << " body " << r.body << " col " << col;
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
    for (const auto& c : cases) EXPECT_EQ(ValueText(c.kind, c.v, f, kAUinKm), c.text) << static_cast<double>(c.v);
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
        {0.647L, "64.7%", "0.647"},    {0.6786L, "67.9%", "0.679"}, {1.0L, "100.0%", "1.000"},
        {0.99996L, "100.0%", "1.000"}, {0.0L, "0.0%", "0.000"},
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
        {1, "And"}, {88, "Vul"}, {87.6L, "Vul"}, {0, ""},     {89, ""},
        {-1, ""},   {0.5L, ""},  {1.5L, "Ant"},  {1e30L, ""}, {std::numeric_limits<Extended>::quiet_NaN(), ""},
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

// ---- texts of the engine ----

// The numbers of a text ("23h 09m 16.6s" -> 23, 9, 16.6); a leading "-"
// makes the first one negative.
std::vector<Extended> Numbers(const std::string& text)
{
    std::vector<Extended> out;
    std::string cur;
    auto flush = [&] {
        if (!cur.empty()) out.push_back(StrToFloat(cur));
        cur.clear();
    };
    for (char c : text) {
        if ((c >= '0' && c <= '9') || c == '.' || (c == '-' && cur.empty() && out.empty()))
            cur += c;
        else
            flush();
    }
    flush();
    return out;
}

// Degrees of a sexagesimal text (units, minutes, seconds; the sign of the text).
Extended Sexagesimal(const std::string& text)
{
    auto n = Numbers(text);
    EXPECT_EQ(n.size(), 3u) << text;
    if (n.size() != 3) return 0;
    const bool negative = !text.empty() && text[0] == '-';
    const Extended m = std::fabs(n[0]) + n[1] / 60 + n[2] / 3600;
    return negative ? -m : m;
}

std::string Message(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EMiravelError& e) {
        return e.what();
    }
    return "(no error)";
}

class EngineTexts : public ::testing::Test {
protected:
    TEphemeris eph{404, "."};

    void UseList(const std::vector<Extended>& jds, std::int32_t first, bool et)
    {
        TDateTimeList& list = eph.DateTimeList();
        list.Clear();
        list.SetSort(false);
        for (Extended jd : jds) list.Add(jd);
        list.SetFirstIndex(first);
        list.SetUseET(et);
    }
};

// Geocentric apparent places (true equinox of date) of libswe with DE431 at
// one instant, written by the grid and read back: right ascension to 0.1 s of
// time, declination to 1", distance to 1e-7 AU (the Moon in whole km),
// phase in per cent to 0.1. The tolerances are those of the series (a few
// tenths of an arcsecond, 1e-6 of the distance, 1 to 2 km for the Moon) plus
// the rounding of the texts.
TEST_F(EngineTexts, ApparentPlaceTextsMatchTheReference)
{
    struct Ref {
        int id;
        Extended jd, ra, dec, dist, phase;
    };
    std::vector<Ref> refs;
    std::ifstream in(std::string(MV_TEST_DIR) + "/data/apparent_jpl.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line[0] == '[') continue;
        std::istringstream ls(line);
        int id = 0;
        std::string name, jd, ra, dec, dist, pa, phase;
        ls >> id >> name >> jd >> ra >> dec >> dist >> pa >> phase;
        if (jd != "2451661.992200") continue;
        refs.push_back({id, StrToFloat(jd), StrToFloat(ra), StrToFloat(dec), StrToFloat(dist), StrToFloat(phase)});
    }
    ASSERT_EQ(refs.size(), 10u);

    eph.SetEphMode(3);
    eph.SetNutation(1);
    UseList({refs[0].jd}, 0, true);
    eph.Calculate();

    Extended maxRa = 0, maxDec = 0, maxDist = 0, maxMoonKm = 0, maxPhase = 0;
    for (const auto& r : refs) {
        const std::string ra = eph.CellText(r.id, 0, 0);
        const Extended raErr = std::fabs(Sexagesimal(ra) * 15 - r.ra) * 3600;  // arcseconds
        const Extended decErr = std::fabs(Sexagesimal(eph.CellText(r.id, 1, 0)) - r.dec) * 3600;
        EXPECT_LT(raErr, 3.0L) << r.id << " " << ra;
        EXPECT_LT(decErr, 3.0L) << r.id << " " << eph.CellText(r.id, 1, 0);
        maxRa = std::max(maxRa, raErr);
        maxDec = std::max(maxDec, decErr);
        const std::string dist = eph.CellText(r.id, 2, 0);
        if (r.id == 9) {
            EXPECT_EQ(dist.find('.'), std::string::npos) << dist;  // whole kilometres
            const Extended kmErr = std::fabs(StrToFloat(dist) - r.dist * 1.4959787e8L);
            EXPECT_LT(kmErr, 3.0L) << dist;
            maxMoonKm = kmErr;
        } else {
            ASSERT_EQ(dist.size() - dist.find('.'), 8u) << dist;  // seven decimals
            const Extended e = std::fabs(StrToFloat(dist) - r.dist);
            EXPECT_LT(e, 1.5e-6L * r.dist + 1e-7L) << r.id << " " << dist;  // series vs DE431
            maxDist = std::max(maxDist, e);
        }
        if (r.id != 10) {
            const std::string phase = eph.CellText(r.id, 7, 0);
            ASSERT_EQ(phase.back(), '%') << phase;
            const Extended e = std::fabs(StrToFloat(phase.substr(0, phase.size() - 1)) - r.phase * 100);
            EXPECT_LT(e, 0.1L) << r.id << " " << phase;
            maxPhase = std::max(maxPhase, e);
        }
    }
    std::printf("largest text errors: RA %.2Lf\", dec %.2Lf\", distance %.2Le AU, Moon %.2Lf km, phase %.3Lf%%\n",
                maxRa, maxDec, maxDist, maxMoonKm, maxPhase);
}

TEST_F(EngineTexts, CellsWithoutValueAndBadIndices)
{
    eph.SetEphMode(2);
    UseList({2451544.5L, 2451545.5L}, 0, false);
    eph.Calculate();
    for (int col = 0; col < 12; ++col) {
        EXPECT_EQ(eph.CellText(bEarth, col, 0), "n.a.");       // not a body of the type
        EXPECT_EQ(eph.CellText(bSmallBody1, col, 0), "n.a.");  // not assigned
    }
    EXPECT_EQ(eph.CellText(bSun, 1, 0), "n.a.");       // the Sun's latitude
    EXPECT_EQ(eph.CellText(bSun, 9, 0), "n.a.");       // and elongation
    EXPECT_NE(eph.CellText(bSun, 10, 0), "n.a.");      // its mean elongation has a value
    EXPECT_EQ(eph.CellText(bMercury, 11, 0), "n.a.");  // the reference object itself
    EXPECT_NE(eph.CellText(bVenus, 11, 0), "n.a.");
    EXPECT_NE(eph.CellText(bVenus, 0, 1), "n.a.");
    EXPECT_EQ(eph.CellText(bVenus, 0, 2), "n.a.");  // a row outside the list
    EXPECT_EQ(eph.CellText(bVenus, 0, -1024), "n.a.");
    for (auto f : std::vector<std::function<void()>>{
             [&] { eph.CellText(bVenus, 0, 1025); }, [&] { eph.CellText(bVenus, 0, -1025); },
             [&] { eph.CellText(bVenus, 12, 0); }, [&] { eph.CellText(bVenus, -1, 0); }})
        EXPECT_EQ(Message(f), "Index out of range.");

    // Mean elements: the Earth has no node and no inclination.
    eph.SetEphMode(7);
    eph.Calculate();
    EXPECT_EQ(eph.CellText(bEarth, 4, 0), "n.a.");
    EXPECT_EQ(eph.CellText(bEarth, 5, 0), "n.a.");
    EXPECT_NE(eph.CellText(bEarth, 3, 0), "n.a.");
}

TEST_F(EngineTexts, FormatsApplyWithoutRecalculation)
{
    // 2000 January 21, 4:44 UT: total lunar eclipse (full Moon); January 3:
    // the Earth at perihelion, 30.29 km/s (29.785 x sqrt((1 + e) / (1 - e))).
    eph.SetEphMode(2);
    UseList({2451564.697L}, 0, false);
    eph.Calculate();
    EXPECT_EQ(eph.CellText(bMoon, 7, 0), "100.0%");
    eph.PhaseFmt = 1;
    EXPECT_EQ(eph.CellText(bMoon, 7, 0), "1.000");
    const std::string km = eph.CellText(bMoon, 2, 0);
    eph.MoonDistFmt = 2;
    const std::string radii = eph.CellText(bMoon, 2, 0);
    EXPECT_NEAR(static_cast<double>(StrToFloat(radii)), static_cast<double>(StrToFloat(km) / 6378.16L), 1e-4);
    eph.MoonDistFmt = 0;
    EXPECT_NEAR(static_cast<double>(StrToFloat(eph.CellText(bMoon, 2, 0))),
                static_cast<double>(StrToFloat(km) / 1.4959787e8L), 1e-8);

    eph.SetEphMode(0);
    UseList({2451546.5L}, 0, false);
    eph.Calculate();
    const std::string v = eph.CellText(bEarth, 9, 0);
    EXPECT_NEAR(static_cast<double>(StrToFloat(v)), 30.287, 0.01) << v;
    eph.VelocityFmt = 1;
    EXPECT_NEAR(static_cast<double>(StrToFloat(eph.CellText(bEarth, 9, 0))), 0.017493, 0.00001);
    // Decimal angles and degrees for right ascension.
    eph.AngleFmt = 1;
    const std::string lon = eph.CellText(bEarth, 0, 0);
    EXPECT_EQ(lon.size() - lon.find('.'), 5u) << lon;  // four decimals
    EXPECT_FALSE(eph.NeedsRecalculation());
}

TEST_F(EngineTexts, ConstellationAlsoWithDifferences)
{
    // 2000 January 10: the Sun stands in Sagittarius (December 18 .. January 20).
    eph.SetEphMode(3);
    UseList({2451553.5L, 2451554.5L}, 0, false);
    eph.Calculate();
    EXPECT_EQ(eph.CellText(bSun, 10, 1), "Sgr");
    eph.SetDiffMode(2);
    eph.Calculate();
    EXPECT_EQ(eph.CellText(bSun, 10, 1), "Sgr");
    // The right ascension is now a daily difference, about 4.4 minutes of time.
    EXPECT_EQ(eph.CellText(bSun, 0, 1).substr(0, 6), "0h 04m");
}

TEST_F(EngineTexts, GlobalCellTexts)
{
    UseList({2451544.5L, 2451545.5L, 2451547.0L}, -1, false);
    eph.Calculate();
    EXPECT_EQ(eph.GlobalCellText(0, -1), "-1");
    EXPECT_EQ(eph.GlobalCellText(0, 1), "1");
    EXPECT_EQ(eph.GlobalCellText(1, -1), "-1.00000");
    EXPECT_EQ(eph.GlobalCellText(1, 1), "1.50000");
    EXPECT_EQ(eph.GlobalCellText(2, -1), "");  // no interval in the first row
    EXPECT_EQ(eph.GlobalCellText(2, 0), "1d 0:00:00");
    EXPECT_EQ(eph.GlobalCellText(2, 1), "1d 12:00:00");
    EXPECT_EQ(eph.GlobalCellText(3, 0), "2451545.50000");
    EXPECT_EQ(eph.GlobalCellText(4, 0), "");  // no local calendar
    // IERS: delta T = 63.83 s at 2000.0
    EXPECT_EQ(eph.GlobalCellText(5, -1), "0:01:04");
    eph.DeltaTFmt = 0;
    EXPECT_EQ(eph.GlobalCellText(5, -1), "63.8");
    // GMST at 2000 January 1, 0h UT: 18.697374558 h - 12 x 1.00273790935 h
    // = 6.6645196 h = 6h 39m 52.27s (IAU 1982).
    EXPECT_EQ(eph.GlobalCellText(14, -1), "06:39:52");
    // Julian calendar: 2000 January 1 (Gregorian) is 1999 December 19.
    eph.SetLocalCalendar(3);
    EXPECT_EQ(eph.GlobalCellText(4, -1), "1999-12-19.000");
    EXPECT_EQ(eph.GlobalCellText(4, 1), "1999-12-21.500");
    for (auto f :
         std::vector<std::function<void()>>{[&] { eph.GlobalCellText(0, 2); }, [&] { eph.GlobalCellText(3, -2); },
                                            [&] { eph.GlobalCellText(16, 0); }, [&] { eph.GlobalCellText(-1, 0); }})
        EXPECT_EQ(Message(f), "Index out of range.");
}

}  // namespace
}  // namespace mv
