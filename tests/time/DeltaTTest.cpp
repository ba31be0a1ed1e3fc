// Delta T: the built-in record and its file layout, "deltaT.dat", the three
// sources of deltaT, the user-table loader and its failures, the shipped tables
// and a comparison of the built-in table with published IERS/USNO values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/Errors.hpp"
#include "time/DeltaT.hpp"
#include "time/JulianDate.hpp"

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace mv;

namespace {

// deltaT returns days; multiplying by 86400 gives seconds.
Extended Seconds(Extended jd)
{
    return deltaT(jd) * 86400.0L;
}
// Converts a decimal year to a JD first, so year-based checks evaluate deltaT at the JD that
// JDFromDecimalYear yields.
Extended SecondsAtYear(Extended year)
{
    return Seconds(JDFromDecimalYear(year));
}

// Every test starts from and returns to the start-up state, and gets a
// private temporary directory for its fixture files.
class DeltaTFixture : public ::testing::Test {
protected:
    // Starts from the reset delta T state. The test name plus two random numbers makes the
    // temporary directory unique, so repeated or concurrent runs do not share fixture files.
    void SetUp() override
    {
        ResetDeltaT();
        std::random_device rd;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("mv-deltat-" + std::string(info->name()) + "-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir_);
    }
    // Resets again so that a loaded table or a changed source flag does not leak into the next
    // test. The error_code overload keeps a failed removal from throwing.
    void TearDown() override
    {
        ResetDeltaT();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Binary mode writes CR, NUL and other bytes unchanged. The full path is returned so the tests
    // can pass it to the loaders and compare it with FileName.
    std::string Write(const std::string& name, const std::string& content) const
    {
        const fs::path p = dir_ / name;
        std::ofstream out(p, std::ios::binary);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        return p.string();
    }

    // Loads and returns the status (0 on success), checking that a failure
    // raises and a success does not.
    static std::int32_t Load(const std::string& file, std::string* message = nullptr)
    {
        try {
            LoadDeltaTTable(file);
        } catch (const EMiravelError& e) {
            if (message) *message = e.what();
            // On failure the table's Status must be non-zero and is returned as the code; the
            // success path below requires Status 0.
            EXPECT_NE(DeltaTTable().Status, 0);
            return DeltaTTable().Status;
        }
        EXPECT_EQ(DeltaTTable().Status, 0);
        return 0;
    }

    // Per-test scratch directory created in SetUp and removed in TearDown.
    fs::path dir_;
};

using DeltaTRecord = DeltaTFixture;
using DeltaTInit = DeltaTFixture;
using DeltaTSources = DeltaTFixture;
using DeltaTLoad = DeltaTFixture;
using DeltaTShipped = DeltaTFixture;
using DeltaTConversion = DeltaTFixture;

// Rebuilds the loader's message for a status code: a header, a "Line n: " prefix for codes 2 to 5
// only, the reason and the file name, all joined by CR LF. Any other code gives "?", which matches
// no real message.
std::string ExpectedMessage(std::int32_t code, std::int32_t line, const std::string& file)
{
    const std::string head = "Error reading delta-T table:\r\n";
    const std::string at = "Line " + std::to_string(line) + ": ";
    switch (code) {
        case 1:
            return head + "File not found:\r\n" + file;
        case 2:
            return head + at + "Syntax error.\r\n" + file;
        case 3:
            return head + at + "Too much data.\r\n" + file;
        case 4:
            return head + at + "JD or year out of range.\r\n" + file;
        case 5:
            return head + at + "No ascending order.\r\n" + file;
        default:
            return "?";
    }
}

// Reads the little-endian 16-bit value at offset and offset + 1.
std::uint16_t Le16(const std::array<std::uint8_t, 852>& b, std::size_t offset)
{
    return static_cast<std::uint16_t>(b[offset] | (b[offset + 1] << 8));
}

}  // namespace

// ---------------------------------------------------------------- record

TEST_F(DeltaTRecord, BuiltInRecordHasTheFileLayout)
{
    // At start-up the active internal record equals the built-in one.
    EXPECT_EQ(InternalDeltaTTable(), BuiltInDeltaTTable());
    // Layout of the 852-byte record: a length-prefixed header string at offset 0 (length 31),
    // reserved bytes 32 to 40, a version length byte at 41 with four characters at 42 to 45, and
    // reserved bytes 46 to 49. From 50 come 802 bytes, which is 401 int16 values for the years
    // 1620 to 2020.
    const auto b = DeltaTRecordBytes(InternalDeltaTTable());
    ASSERT_EQ(b.size(), 852u);
    EXPECT_EQ(b[0], 31);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[1]), 31), "Miravel Ephemeris delta T table");
    for (std::size_t i = 32; i < 41; ++i) EXPECT_EQ(b[i], 0) << "reserved byte " << i;
    EXPECT_EQ(b[41], 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[42]), 4), "2026");
    for (std::size_t i = 46; i < 50; ++i) EXPECT_EQ(b[i], 0) << "reserved byte " << i;

    // Values as published with the table (0.01 s), little-endian int16 from offset 50.
    const struct {
        int year;
        std::int16_t value;
    } values[] = {{1620, 12400}, {1629, 8800}, {1630, 8500}, {1640, 6200}, {1650, 4800}, {1659, 3800}, {1660, 3700},
                  {1670, 2600},  {1680, 1600}, {1683, 1400}, {1690, 1000}, {1700, 900},  {1710, 1000}, {1720, 1100},
                  {1730, 1100},  {1740, 1200}, {1750, 1300}, {1760, 1500}, {1770, 1600}, {1780, 1700}, {1790, 1700},
                  {1800, 1370},  {1810, 1250}, {1820, 1200}, {1830, 750},  {1840, 570},  {1850, 710},  {1860, 788},
                  {1869, 182},   {1870, 161},  {1871, 10},   {1872, -102}, {1879, -511}, {1880, -540}, {1890, -587},
                  {1899, -374},  {1900, -272}, {1902, -2},   {1909, 913},  {1910, 1046}, {1920, 2116}, {1930, 2402},
                  {1940, 2433},  {1950, 2915}, {1959, 3268}, {1960, 3315}, {1970, 4018}, {1980, 5054}, {1990, 5686},
                  {1999, 6347},  {2000, 6383}, {2007, 6514}, {2008, 6546}, {2009, 6578}, {2010, 6607}, {2015, 6764},
                  {2019, 6922},  {2020, 6936}};
    // The value for year y sits at offset 50 + 2·(y - 1620), for example 1872 at 50 + 504 = 554
    // (index 252), and also at Values[y - 1620].
    for (const auto& v : values) {
        const auto off = static_cast<std::size_t>(50 + 2 * (v.year - 1620));
        EXPECT_EQ(Le16(b, off), static_cast<std::uint16_t>(v.value)) << v.year;
        EXPECT_EQ(InternalDeltaTTable().Values[static_cast<std::size_t>(v.year - 1620)], v.value) << v.year;
    }
    EXPECT_EQ(b[50], 0x70);  // 12400 = 0x3070
    EXPECT_EQ(b[51], 0x30);
    EXPECT_EQ(b[50 + 2 * 252], 0x9A);  // 1872: -102 = 0xFF9A
    EXPECT_EQ(b[51 + 2 * 252], 0xFF);
}

TEST_F(DeltaTRecord, BytesRoundTripAndForeignRecordsAreRefused)
{
    // i·163 - 32768 runs from the int16 minimum up to 32432 at i = 400. That last value is
    // overwritten with 32767, so both extremes are round-tripped.
    TInternalDeltaTTable t;
    t.Version = "2024";
    for (std::size_t i = 0; i < t.Values.size(); ++i)
        t.Values[i] = static_cast<std::int16_t>(static_cast<int>(i) * 163 - 32768);
    t.Values[400] = 32767;
    const auto bytes = DeltaTRecordBytes(t);

    // back starts as the built-in record, so equality with t proves the bytes overwrote every
    // field.
    TInternalDeltaTTable back = BuiltInDeltaTTable();
    ASSERT_TRUE(DeltaTRecordFromBytes(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back, t);

    const TInternalDeltaTTable builtIn = BuiltInDeltaTTable();
    struct Case {
        const char* what;
        std::size_t size;
        std::size_t at;
        std::uint8_t byte;
    };
    // Each case either passes a wrong size or changes one byte of the header: its length byte, its
    // last character at offset 31, or its first character. The two size cases rewrite byte 0 with
    // its existing value 31.
    const Case refused[] = {
        {"one byte short", 851, 0, 31},          {"empty", 0, 0, 31},
        {"header length byte 30", 852, 0, 30},   {"header text differs", 852, 31, 'E'},
        {"header first character", 852, 1, 'm'},
    };
    for (const auto& c : refused) {
        auto b = bytes;
        b[c.at] = c.byte;
        TInternalDeltaTTable target = builtIn;
        EXPECT_FALSE(DeltaTRecordFromBytes(b.data(), c.size, target)) << c.what;
        // A refused record leaves the target exactly as it was.
        EXPECT_EQ(target, builtIn) << c.what;
    }
    // A null pointer is refused even with the full size.
    EXPECT_FALSE(DeltaTRecordFromBytes(nullptr, 852, back));

    // Version length byte: above four reads four characters, below reads fewer.
    auto b = bytes;
    b[41] = 200;
    ASSERT_TRUE(DeltaTRecordFromBytes(b.data(), b.size(), back));
    EXPECT_EQ(back.Version, "2024");
    // A smaller length reads only the first two of the four stored characters.
    b[41] = 2;
    ASSERT_TRUE(DeltaTRecordFromBytes(b.data(), b.size(), back));
    EXPECT_EQ(back.Version, "20");
}

// ---------------------------------------------------------------- deltaT.dat

TEST_F(DeltaTInit, ValidRecordReplacesTheBuiltInOneOthersAreIgnored)
{
    // The custom record differs from the built-in one in its version and at index 380, which is
    // year 1620 + 380 = 2000.
    TInternalDeltaTTable custom = BuiltInDeltaTTable();
    custom.Version = "2024";
    custom.Values[380] = 7000;  // 2000: 70.00 s
    const auto rec = DeltaTRecordBytes(custom);
    const std::string good(reinterpret_cast<const char*>(rec.data()), rec.size());
    std::string foreign = good;
    // Offset 5 lies inside the header text, so this record no longer has the expected header.
    foreign[5] = 'X';

    struct Case {
        const char* what;
        std::string content;
        bool replaced;
    };
    // Trailing bytes after a full record do not stop it from being used, while anything shorter or
    // with another header is ignored.
    const Case cases[] = {
        {"exact record", good, true},
        {"record followed by more data", good + std::string(300, '\x7f'), true},
        {"one byte short", good.substr(0, 851), false},
        {"empty file", "", false},
        {"foreign header", foreign, false},
        {"text file", "2000: 70\n", false},
    };
    for (const auto& c : cases) {
        Write("deltaT.dat", c.content);
        // The flag is switched off before each call, so each InitDeltaT is seen to turn
        // internal-table use back on.
        SetUseInternalDeltaTTable(false);
        InitDeltaT(dir_);
        EXPECT_TRUE(UseInternalDeltaTTable()) << c.what;
        if (c.replaced) {
            EXPECT_EQ(InternalDeltaTTable(), custom) << c.what;
            // 70.00 s at 2000.0 shows that deltaT now reads the custom record.
            EXPECT_NEAR(static_cast<double>(SecondsAtYear(2000)), 70.0, 1e-9) << c.what;
        } else {
            // A refused file restores the built-in record, even though an earlier iteration had
            // installed the custom one.
            EXPECT_EQ(InternalDeltaTTable(), BuiltInDeltaTTable()) << c.what;
            EXPECT_NEAR(static_cast<double>(SecondsAtYear(2000)), 63.83, 1e-9) << c.what;
        }
    }

    // No file, and a directory in its place, keep the built-in record.
    fs::remove(dir_ / "deltaT.dat");
    // With no file, InitDeltaT keeps the built-in record.
    InitDeltaT(dir_);
    EXPECT_EQ(InternalDeltaTTable(), BuiltInDeltaTTable());
    // A directory under the record's file name, and a directory that does not exist, both leave
    // the built-in record in place.
    fs::create_directory(dir_ / "deltaT.dat");
    InitDeltaT(dir_);
    EXPECT_EQ(InternalDeltaTTable(), BuiltInDeltaTTable());
    InitDeltaT(dir_ / "no such directory");
    EXPECT_EQ(InternalDeltaTTable(), BuiltInDeltaTTable());
}

TEST_F(DeltaTInit, StartsWithoutUserTable)
{
    // A user table is loaded before InitDeltaT so that its clearing is visible: every field
    // checked below returns to the empty state.
    LoadDeltaTTable(Write("t.txt", "1900: 1\n2000: 2\n"));
    ASSERT_TRUE(DeltaTTable().Loaded);
    SetUseInternalDeltaTTable(false);
    InitDeltaT(dir_);
    EXPECT_TRUE(UseInternalDeltaTTable());
    EXPECT_FALSE(DeltaTTable().Loaded);
    EXPECT_EQ(DeltaTTable().Count, 0);
    EXPECT_EQ(DeltaTTable().Status, 0);
    EXPECT_EQ(DeltaTTable().LineCount, 0);
    EXPECT_TRUE(DeltaTTable().FileName.empty());
}

// ---------------------------------------------------------------- sources

TEST_F(DeltaTSources, InternalTableWithDefaults)
{
    struct Case {
        Extended jd;
        double seconds;
    };
    // The internal table interpolates linearly between consecutive yearly values, so 1620.5 lies
    // midway between 124.00 and 119.00 s and gives 121.50 s. After 2020 the observed values
    // continue up to 2026.
    const Case cases[] = {
        {2451544.5L, 63.83},  // 2000.0
        {JDFromDecimalYear(2010.0L), 66.07},
        {JDFromDecimalYear(2019.5L), 69.29},                 // midway 69.22 .. 69.36
        {JDFromDecimalYear(2020.0L), 69.36},                 // last value of the record
        {JDFromDecimalYear(2022.25L), 69.29 - 0.25 * 0.10},  // observed 69.29 .. 69.19
        {JDFromDecimalYear(2026.0L), 69.11},                 // last observed value
        {JDFromDecimalYear(1620.0L), 124.00},
        {JDFromDecimalYear(1620.5L), 121.50},               // midway 124.00 .. 119.00
        {JDFromDecimalYear(1900.5L), -2.13},                // midway -2.72 .. -1.54
        {JDFromDecimalYear(1871.25L), 0.10 - 0.25 * 1.12},  // 0.10 .. -1.02
    };
    // The tolerance is 1e-9 s, so interpolation must match to rounding level.
    for (const auto& c : cases)
        EXPECT_NEAR(static_cast<double>(Seconds(c.jd)), c.seconds, 1e-9) << static_cast<double>(c.jd);
    // deltaT is in days.
    EXPECT_NEAR(static_cast<double>(deltaT(2451544.5L)), 63.83 / 86400.0, 1e-15);
}

// The observed delta T (TT - UT1 of January 1.0) as published by the IERS
// Rapid Service / USNO (deltat.data): the built-in table within 0.1 s, and
// within 0.1 s of the monthly IERS values of the shipped table 2008..2023.
TEST_F(DeltaTSources, ObservedValuesSince2008)
{
    const struct {
        int year;
        double seconds;
    } published[] = {{2008, 65.4573}, {2010, 66.0699}, {2012, 66.6030}, {2015, 67.6439},
                     {2017, 68.5927}, {2020, 69.3612}, {2021, 69.3593}, {2023, 69.1920},
                     {2024, 69.1752}, {2025, 69.1377}, {2026, 69.1099}};
    // Each year must be within 0.1 s; the largest difference is only printed for information.
    double worst = 0;
    for (const auto& p : published) {
        const double got = static_cast<double>(SecondsAtYear(p.year));
        EXPECT_NEAR(got, p.seconds, 0.1) << p.year;
        worst = std::max(worst, std::fabs(got - p.seconds));
    }
    std::printf("built-in delta T vs published yearly values 2008..2026: largest difference %.4f s\n", worst);

    // The shipped tables are found under MV_SOURCE_DIR, in data/DeltaT.
    ASSERT_EQ(Load((fs::path(MV_SOURCE_DIR) / "data" / "DeltaT" / "deltat_skyfield_ms2004_historic_iers.txt").string()),
              0);
    double worstMonthly = 0, at = 0;
    // Samples monthly from 2008 to 2023.5, toggling the flag at every step. The same year is
    // evaluated once with the internal table and once with the loaded user table.
    for (double y = 2008.0; y <= 2023.5; y += 1.0 / 12) {
        SetUseInternalDeltaTTable(true);
        const double internal = static_cast<double>(SecondsAtYear(y));
        SetUseInternalDeltaTTable(false);
        const double iers = static_cast<double>(SecondsAtYear(y));
        if (std::fabs(internal - iers) > worstMonthly) {
            worstMonthly = std::fabs(internal - iers);
            at = y;
        }
    }
    std::printf("built-in delta T vs monthly IERS values 2008..2023: largest difference %.3f s at %.2f\n", worstMonthly,
                at);
    EXPECT_LT(worstMonthly, 0.1);
}

// Beyond 2026 the long-term parabola -20 + 32 u^2 (u = (y - 1820) / 100) of
// Morrison & Stephenson (2004), joined without a jump in value or rate to the
// last observed value and reached by 2126.
TEST_F(DeltaTSources, ExtrapolationJoinsTheLongTermParabola)
{
    // The long-term parabola in seconds, with u in centuries from 1820.
    const auto parabola = [](double y) {
        const double u = (y - 1820.0) / 100.0;
        return -20.0 + 32.0 * u * u;
    };
    const auto at = [](double y) { return static_cast<double>(SecondsAtYear(y)); };
    // Continuous in value and rate at the last observed value (rate of its last year: -0.03 s/yr).
    const double h = 1e-3;
    // h is 0.001 year. Values on either side of 2026 agree to 1e-3 s, and the slope just after
    // 2026 is about -0.03 s per year.
    EXPECT_NEAR(at(2026.0 - h), at(2026.0 + h), 1e-3);
    EXPECT_NEAR((at(2026.0 + h) - at(2026.0)) / h, -0.03, 0.01);
    // The parabola itself from 2126 on, and close to it shortly before.
    for (double y : {2126.0, 2200.0, 2500.0, 2999.9}) EXPECT_NEAR(at(y), parabola(y), 1e-9) << y;
    EXPECT_NEAR(at(2125.9), parabola(2125.9), 1e-3);
    // At 2126 the slope matches the parabola's slope to within 0.01 s per year.
    EXPECT_NEAR((at(2126.0) - at(2126.0 - h)) / h, (parabola(2126.0) - parabola(2126.0 - h)) / h, 0.01);
    // Between: rising from the present value towards the parabola, never beyond it.
    double previous = at(2027.0);
    // Every 4 years from 2030 to 2126 the value rises strictly and never exceeds the parabola by
    // more than 1e-9 s.
    for (double y = 2030.0; y <= 2126.0; y += 4.0) {
        const double v = at(y);
        EXPECT_GT(v, previous) << y;
        EXPECT_LE(v, parabola(y) + 1e-9) << y;
        previous = v;
    }
    std::printf("extrapolated delta T: 2030 %.1f s, 2050 %.1f s, 2100 %.1f s, 2200 %.1f s\n", at(2030), at(2050),
                at(2100), at(2200));
}

TEST_F(DeltaTSources, FormulasOfChaprontEtAl)
{
    // t counts centuries from 2000. At 2000 this gives 102 s, and at 1000 (t = -10) it gives 102 -
    // 1020 + 2530 = 1612 s.
    auto modern = [](double y) {
        double t = (y - 2000) / 100;
        return 102 + 102 * t + 25.3 * t * t;
    };
    auto ancient = [](double y) {
        double t = (y - 2000) / 100;
        return 2177 + 497 * t + 44.1 * t * t;
    };
    // With the internal table off and no user table, only the two formulas apply, so they are also
    // used at 1620.5 and 2999.5.
    SetUseInternalDeltaTTable(false);
    struct Case {
        double year;
        double seconds;
    };
    // Year 0 (t = -20) uses the second formula: 2177 - 9940 + 17640 = 9877 s. The first formula
    // applies from 948 on and the second before it. At 948 (t = -10.52) they give about 1828.92
    // and 1829.12 s, a gap of 0.2 s, within the 0.25 s bound below.
    const Case cases[] = {
        {2000.0, 102.0},
        {1000.0, 1612.0},
        {0.0, 9877.0},
        {948.0, modern(948.0)},
        {947.75, ancient(947.75)},
        {1620.5, modern(1620.5)},
        {2999.5, modern(2999.5)},
        {-2999.5, ancient(-2999.5)},
    };
    // The tolerance is relative, 1e-8 of the value, but at least 1e-8 s.
    for (const auto& c : cases)
        EXPECT_NEAR(static_cast<double>(SecondsAtYear(c.year)), c.seconds, 1e-8 * std::max(1.0, std::fabs(c.seconds)))
            << c.year;
    // The two branches meet at 948 to within a fraction of a second.
    EXPECT_NEAR(static_cast<double>(SecondsAtYear(947.999)), static_cast<double>(SecondsAtYear(948.0)), 0.25);

    // Before 1620 the internal table never applies, even when it is on.
    for (double y : {1619.99, 1500.0, -500.0}) {
        // Before 1620 the result is compared with the flag off and on, and both must be identical.
        SetUseInternalDeltaTTable(false);
        const Extended off = SecondsAtYear(y);
        SetUseInternalDeltaTTable(true);
        EXPECT_EQ(SecondsAtYear(y), off) << y;
    }
    // Just before 1620 the result is the first formula's value.
    EXPECT_NEAR(static_cast<double>(SecondsAtYear(1619.99)), modern(1619.99), 1e-7);
}

TEST_F(DeltaTSources, UserTableHoldsItsEndValues)
{
    // A user table of two entries, 10 s at 1900 and 60 s at 2000.
    LoadDeltaTTable(Write("two.txt", "1900: 10\n2000: 60\n"));
    ASSERT_EQ(DeltaTTable().Count, 2);

    // Internal table on: it rules from 1620, the user table before.
    EXPECT_NEAR(static_cast<double>(SecondsAtYear(1950.0)), 29.15, 1e-9);
    // With the internal table on, 1950 takes its 29.15 s from the internal table. Before 1620 the
    // user table holds its first value of 10 s.
    EXPECT_NEAR(static_cast<double>(SecondsAtYear(1500.0)), 10.0, 1e-9);
    EXPECT_NEAR(static_cast<double>(SecondsAtYear(-2999.0)), 10.0, 1e-9);

    // With the internal table off, the user table alone applies wherever it has entries.
    SetUseInternalDeltaTTable(false);
    struct Case {
        double year;
        double seconds;
    };
    // Before the first entry the first value holds, after the last entry the last value holds, and
    // in between the result is linear in JD.
    const Case cases[] = {
        {-2999.0, 10.0}, {1800.0, 10.0}, {1900.0, 10.0},
        {1950.0, 35.0},  // 1950-01-01 is midway in days between 1900-01-01 and 2000-01-01
        {2000.0, 60.0},  {2000.5, 60.0}, {2999.0, 60.0},
    };
    for (const auto& c : cases) EXPECT_NEAR(static_cast<double>(SecondsAtYear(c.year)), c.seconds, 1e-9) << c.year;
    // Linear in JD between the entries.
    const Extended jd = 2415020.5L + 1000.25L;
    EXPECT_NEAR(static_cast<double>(Seconds(jd)), 10.0 + 50.0 * 1000.25 / 36524.0, 1e-9);
}

TEST_F(DeltaTSources, UserTableInterpolatesInLargeIrregularTable)
{
    // delta T = (JD - 2400000.5) / 8 s at irregularly spaced JDs: linear
    // interpolation must reproduce the line anywhere, whatever interval the
    // search picks. Keys and values are exact in single precision.
    const Extended jd0 = 2400000.5L;
    // A leading "!" line is a comment.
    std::string text = "! linear test table\n";
    std::vector<long> offsets;
    // A small linear congruential generator makes gaps of 1 to 37 days that are the same on every
    // run.
    std::uint32_t lcg = 12345;
    long off = 0;
    for (int i = 0; i < 5000; ++i) {
        offsets.push_back(off);
        // The value is off / 8 with three decimals. For off = 13: 13 / 8 = 1, and (13 % 8)·125 +
        // 1000 = 1625 becomes "625" after dropping the leading digit, giving "1.625".
        text += std::to_string(2400000 + off) + ".5: " + std::to_string(off / 8) + "." +
                std::to_string((off % 8) * 125 + 1000).substr(1) + "\n";
        lcg = lcg * 1103515245u + 12345u;
        off += 1 + static_cast<long>((lcg >> 16) % 37);
    }
    LoadDeltaTTable(Write("linear.txt", text));
    ASSERT_EQ(DeltaTTable().Count, 5000);
    SetUseInternalDeltaTTable(false);

    double worst = 0;
    auto check = [&](Extended jd, Extended expected) {
        const double err = std::fabs(static_cast<double>(Seconds(jd) - expected));
        worst = std::max(worst, err);
        EXPECT_LT(err, 1e-9) << static_cast<double>(jd);
    };
    // Checks every key exactly and 0.37 day past it. Past the last key the expected value is
    // clamped to the last entry.
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const Extended k = jd0 + offsets[i];
        check(k, offsets[i] / 8.0L);
        check(k + 0.37L, (offsets[i] + 0.37L) / 8.0L > offsets.back() / 8.0L ? offsets.back() / 8.0L
                                                                             : (offsets[i] + 0.37L) / 8.0L);
    }
    // Before the first key (offset 0) the first value, 0 s, holds; 100 days past the last key the
    // last value holds.
    check(jd0 - 100.0L, 0.0L);
    check(jd0 + offsets.back() + 100.0L, offsets.back() / 8.0L);
    std::printf("[ user table ] largest interpolation error on a line: %.3g s\n", worst);
}

// ---------------------------------------------------------------- loader

TEST_F(DeltaTLoad, FailuresGiveTheirCodeLineAndMessage)
{
    struct Case {
        const char* what;
        std::string content;
        std::int32_t code;
        std::int32_t line;
    };
    std::string tooMany = "! 6001 entries\n";
    for (int i = 0; i < 6001; ++i) tooMany += std::to_string(2400000 + i) + ".5: 1\n";
    // Codes follow ExpectedMessage: 2 syntax, 3 too much data, 4 out of range, 5 no ascending
    // order. Keys are years from -3000 to 3000 or JDs from 625000 to 2817000, so 3001 and 5000 fit
    // neither range. 2451544.55 rounds to 2451544.5 in float, so the keys are equal. 1e4000 still
    // converts but is out of range, whereas 1e5000 fails conversion. A bare CR also ends a line.
    const Case cases[] = {
        {"descending year", "2000: 63\n1999.5: 62\n", 5, 2},
        {"equal keys", "1990: 1\n1990: 2\n", 5, 2},
        {"JDs equal in single precision", "2451544.5: 1\n2451544.55: 2\n", 5, 2},
        {"no colon after comment and blank lines", "! header\n   \n\t\n2000 63\n", 2, 4},
        {"colon only in comment", "2000 ! : 5\n", 2, 1},
        {"key not a number", "abc: 1\n", 2, 1},
        {"key nan", "nan: 1\n", 2, 1},
        {"value with comma", "2000: 1,5\n", 2, 1},
        {"empty value", "2000:\n", 2, 1},
        {"empty key", ": 5\n", 2, 1},
        {"second colon", "2000: 5: 6\n", 2, 1},
        {"value beyond single precision", "2000: 1e39\n", 2, 1},
        {"non-ASCII value", "2000: 6\xd0\x97\n", 2, 1},
        {"embedded NUL",
         "20\0"
         "00: 5\n"s,
         2, 1},
        {"key 5000", "5000: 1\n", 4, 1},
        {"year just above 3000", "3000.001: 1\n", 4, 1},
        {"year just below -3000", "-3000.5: 1\n", 4, 1},
        {"JD just below 625000", "624999.9: 1\n", 4, 1},
        {"JD just above 2817000", "2817000.1: 1\n", 4, 1},
        {"gap between year and JD ranges", "3001: 1\n", 4, 1},
        {"huge key", "1e4000: 1\n", 4, 1},
        {"key beyond the number conversion", "1e5000: 1\n", 2, 1},
        {"CR LF line ends", "1900: 1\r\n! c\r\n1800: 2\r\n", 5, 3},
        {"CR line ends", "1900: 1\r1800: 2\r", 5, 2},
        {"6001 entries", tooMany, 3, 6002},
        {"line of 100000 characters", std::string(100000, 'x') + "\n", 2, 1},
        {"value of 100000 digits", "2000: " + std::string(100000, '9') + "\n", 2, 1},
    };
    for (const auto& c : cases) {
        // A good table first, so that the failure visibly removes it.
        LoadDeltaTTable(Write("good.txt", "1900: 1\n2000: 2\n"));
        const std::string file = Write("case.txt", c.content);
        std::string message;
        EXPECT_EQ(Load(file, &message), c.code) << c.what;
        EXPECT_EQ(message, ExpectedMessage(c.code, c.line, file)) << c.what;
        // LineCount reports the line where loading stopped.
        EXPECT_EQ(DeltaTTable().LineCount, c.line) << c.what;
        EXPECT_FALSE(DeltaTTable().Loaded) << c.what;
        EXPECT_EQ(DeltaTTable().Count, 0) << c.what;
        // FileName keeps the path even on failure.
        EXPECT_EQ(DeltaTTable().FileName, file) << c.what;
        // No user table now: the formulas apply before 1620.
        EXPECT_NEAR(static_cast<double>(SecondsAtYear(1000.0)), 1612.0, 1e-8) << c.what;
    }
}

TEST_F(DeltaTLoad, MissingFile)
{
    // A missing file, a non-ASCII name, a directory and an empty name all give code 1 and leave
    // LineCount at 0.
    const std::string names[] = {(dir_ / "missing.txt").string(), (dir_ / "f\xc3\xa9vrier.txt").string(), dir_.string(),
                                 ""};
    for (const auto& file : names) {
        std::string message;
        EXPECT_EQ(Load(file, &message), 1) << file;
        EXPECT_EQ(message, "Error reading delta-T table:\r\nFile not found:\r\n" + file);
        EXPECT_EQ(DeltaTTable().LineCount, 0);
        EXPECT_FALSE(DeltaTTable().Loaded);
        EXPECT_EQ(DeltaTTable().FileName, file);
    }
}

TEST_F(DeltaTLoad, BinaryFileFailsCleanly)
{
    // A fixed seed makes the content the same on every run. About a quarter of the bytes (64 of
    // 256 outcomes) become NUL.
    std::mt19937 gen(20240611u);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 20; ++round) {
        std::string content(65536, '\0');
        for (auto& ch : content) ch = static_cast<char>(byte(gen) < 64 ? 0 : byte(gen));
        content.insert(0, "1900: 1\n");
        const std::string file = Write("binary.bin", content);
        std::string message;
        const std::int32_t code = Load(file, &message);
        EXPECT_TRUE(code >= 2 && code <= 5) << "round " << round << " code " << code;
        EXPECT_EQ(message, ExpectedMessage(code, DeltaTTable().LineCount, file));
        EXPECT_GE(DeltaTTable().LineCount, 2);
        EXPECT_FALSE(DeltaTTable().Loaded);
        EXPECT_EQ(DeltaTTable().Count, 0);
    }
}

TEST_F(DeltaTLoad, AcceptedTables)
{
    struct Case {
        const char* what;
        std::string content;
        std::int32_t count;
        std::int32_t lines;
    };
    std::string full;
    // 6000 entries, the largest table accepted.
    for (int i = 0; i < 6000; ++i) full += std::to_string(2400000 + i) + ".5: 1\n";
    // The range ends are inclusive. Once the years are converted to JDs, the keys 625000, -3000,
    // 3000 and 2817000 are ascending. A last line without a line end still counts, spaces may
    // surround the colon, and a line of NUL bytes counts as blank.
    const Case cases[] = {
        {"range ends", "625000: 1\n-3000: 2\n3000: 3\n2817000: 4\n", 4, 4},
        {"comments, blanks, CR LF, no final line end",
         "! header\r\n\r\n  1900 : 1.5  ! note\r\n   ! indented comment\r\n2000:2", 2, 5},
        {"long comment line", "!" + std::string(100000, 'c') + "\n1900: 1\n", 1, 2},
        {"blank NUL-only line", "\0\0\0\n1900: 1\n"s, 1, 2},
        {"exponent, sign and leading point", "+1.9e3: -.5\n2.0E3: 1e1\n", 2, 2},
        {"6000 entries", full, 6000, 6000},
        {"empty file", "", 0, 0},
        {"comments only", "! a\n! b\n", 0, 2},
    };
    for (const auto& c : cases) {
        const std::string file = Write("ok.txt", c.content);
        EXPECT_EQ(Load(file), 0) << c.what;
        EXPECT_TRUE(DeltaTTable().Loaded) << c.what;
        EXPECT_EQ(DeltaTTable().Count, c.count) << c.what;
        EXPECT_EQ(DeltaTTable().LineCount, c.lines) << c.what;
        EXPECT_EQ(DeltaTTable().FileName, file) << c.what;
    }
    // Year keys become JDs through the decimal year; values are seconds.
    LoadDeltaTTable(Write("ok.txt", "1900: 1.5\n2000.5: -2.25\n"));
    // Entries are float pairs of JD and seconds; the year key 1900 became JD 2415020.5.
    EXPECT_EQ(DeltaTTable().Entries[0].first, 2415020.5f);
    EXPECT_EQ(DeltaTTable().Entries[0].second, 1.5f);
    EXPECT_EQ(DeltaTTable().Entries[1].first, static_cast<float>(JDFromDecimalYear(2000.5L)));
    EXPECT_EQ(DeltaTTable().Entries[1].second, -2.25f);

    // A loaded table without entries leaves the formulas in charge.
    LoadDeltaTTable(Write("empty.txt", ""));
    SetUseInternalDeltaTTable(false);
    // The table is loaded but has no entries, so 102 s at 2000 comes from the formula.
    EXPECT_NEAR(static_cast<double>(SecondsAtYear(2000.0)), 102.0, 1e-9);
}

// ---------------------------------------------------------------- shipped tables

TEST_F(DeltaTShipped, TablesLoadAndAgreeWithTheBuiltInTable)
{
    // The shipped tables are read from the source tree.
    const fs::path dir = fs::path(MV_SOURCE_DIR) / "data" / "DeltaT";
    struct Table {
        const char* file;
        std::int32_t count;
        double firstYear;
        double lastYear;
    };
    const Table tables[] = {
        {"deltat_skyfield_ms2004_historic_iers.txt", 1263, -500.0, 2023.6},
        {"deltat_skyfield_s15_2020.txt", 2740, -720.0, 2019.0},
        {"deltat_astronomia.txt", 1237, 1657.0, 2023.3},
    };
    // The shipped files are measured values (USNO historic series, IERS) and
    // the Table S15 spline of Morrison et al.; the built-in table came from
    // the same kind of data, so in the 20th century they agree to about a
    // second (the smoothed S15 spline to 1.5 s). Earlier the published
    // reconstructions themselves differ by seconds (the built-in table is
    // rounded to whole seconds before 1800).
    for (const auto& t : tables) {
        const std::string file = (dir / t.file).string();
        ASSERT_EQ(Load(file), 0) << t.file;
        EXPECT_EQ(DeltaTTable().Count, t.count) << t.file;
        // The files contain comment lines, so the line count exceeds the entry count.
        EXPECT_GT(DeltaTTable().LineCount, DeltaTTable().Count) << t.file;
        // The first and last entries must lie within 0.01 and 0.1 year of the expected years.
        EXPECT_NEAR(DecimalYearFromJD(DeltaTTable().Entries[0].first), t.firstYear, 0.01) << t.file;
        EXPECT_NEAR(DecimalYearFromJD(DeltaTTable().Entries[static_cast<std::size_t>(t.count - 1)].first), t.lastYear,
                    0.1)
            << t.file;

        // Samples from from to to in steps of step, comparing the internal table with the loaded
        // one. It prints and returns the largest absolute difference.
        auto compare = [&](double from, double to, double step) {
            double worst = 0, at = from;
            for (double y = from; y <= to + 1e-9; y += step) {
                SetUseInternalDeltaTTable(true);
                const double internal = static_cast<double>(SecondsAtYear(y));
                SetUseInternalDeltaTTable(false);
                const double reference = static_cast<double>(SecondsAtYear(y));
                if (std::fabs(internal - reference) > worst) {
                    worst = std::fabs(internal - reference);
                    at = y;
                }
            }
            std::printf("[ %s ] %.0f..%.0f: largest |built-in - table| = %.3f s at %.1f\n", t.file, from, to, worst,
                        at);
            return worst;
        };
        // At three fixed years the two sources must agree within 1 s.
        for (double y : {1900.0, 1950.0, 2000.0}) {
            SetUseInternalDeltaTTable(true);
            const double internal = static_cast<double>(SecondsAtYear(y));
            SetUseInternalDeltaTTable(false);
            EXPECT_NEAR(internal, static_cast<double>(SecondsAtYear(y)), 1.0) << t.file << " " << y;
        }
        // The bounds widen for earlier periods: 1.5 s, then 5 s.
        EXPECT_LT(compare(1900.0, 2010.0, 0.25), 1.5) << t.file;
        EXPECT_LT(compare(1800.0, 1900.0, 0.25), 5.0) << t.file;
        // The check before 1800 runs only for tables that start by 1657.
        if (t.firstYear <= 1657.0) {
            EXPECT_LT(compare(1657.0, 1800.0, 0.5), 15.0) << t.file;
        }
        // Clears the loaded table and the source flag before the next file is loaded.
        ResetDeltaT();
    }
}

// ---------------------------------------------------------------- UT <-> ET

TEST_F(DeltaTConversion, NoIterationInEitherDirection)
{
    // Each conversion evaluates deltaT once, at its input JD, and adds or subtracts it exactly.
    for (Extended jd : {2451544.5L, 2299160.5L, 1721423.5L, 625673.5L, 2816787.5L}) {
        EXPECT_EQ(UTToET(jd), jd + deltaT(jd));
        EXPECT_EQ(ETToUT(jd), jd - deltaT(jd));
    }
    // Year 0 with the formulas: delta T = 9877 s, changing by
    // (497 + 88.2 t) / 100 = -12.67 s per year. Going back and forth the two
    // evaluations are 9877 s apart, so the round trip misses by about
    // 9877 s x 12.67 s/yr / (365.25 x 86400 s/yr) = 0.00397 s.
    SetUseInternalDeltaTTable(false);
    // The round trip is ETToUT then UTToET.
    const Extended jd = JDFromDecimalYear(0.0L);
    const double miss = static_cast<double>((UTToET(ETToUT(jd)) - jd) * 86400.0L);
    const double expected = 9877.0 * 12.67 / (365.25 * 86400.0);
    std::printf("[ round trip ] UTToET(ETToUT(jd)) - jd at year 0: %.6f s (estimate %.6f s)\n", miss, expected);
    EXPECT_NEAR(miss, expected, 2e-5);
    // ETToUT gives jd - deltaT(jd), and UTToET adds deltaT at that earlier JD. The miss in days is
    // therefore exactly deltaT(jd - deltaT(jd)) - deltaT(jd).
    EXPECT_NEAR(static_cast<Extended>(miss) / 86400.0L, deltaT(jd - deltaT(jd)) - deltaT(jd), 1e-12L);
}
