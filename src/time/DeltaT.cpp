/*
 * Computes delta T, the gap between ephemeris and universal time, from one of three sources and
 * converts Julian dates between the two scales. One process-wide state, built on first use, holds
 * the yearly record, an optional user table and the switch between them. InitDeltaT or ResetDeltaT
 * set that state up, LoadDeltaTTable fills the user table from a text file, and deltaT reads the
 * state on every conversion. The yearly record can be written to and read from a fixed
 * little-endian byte layout, so a file in the program directory can replace the built-in values.
 */
#include "time/DeltaT.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>

#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "time/IntegerParts.hpp"
#include "time/JulianDate.hpp"

namespace mv {

namespace {

// Delta T in units of 0.01 s at January 1.0 of 1620 .. 2020 (version "2026").
// From 2008 on the values are the observed TT - UT1 of January 1.0 (IERS
// Earth orientation data, UT1 - UTC and leap seconds, as published monthly by
// the USNO/IERS Rapid Service in deltat.data), rounded to 0.01 s.
constexpr std::array<std::int16_t, 401> BuiltInValues = {
    12400, 11900, 11500, 11000, 10600, 10200, 9800, 9500, 9100, 8800,  // 1620
    8500,  8200,  7900,  7700,  7400,  7200,  7000, 6700, 6500, 6300,  // 1630
    6200,  6000,  5800,  5700,  5500,  5400,  5300, 5100, 5000, 4900,  // 1640
    4800,  4700,  4600,  4500,  4400,  4300,  4200, 4100, 4000, 3800,  // 1650
    3700,  3600,  3500,  3400,  3300,  3200,  3100, 3000, 2800, 2700,  // 1660
    2600,  2500,  2400,  2300,  2200,  2100,  2000, 1900, 1800, 1700,  // 1670
    1600,  1500,  1400,  1400,  1300,  1200,  1200, 1100, 1100, 1000,  // 1680
    1000,  1000,  900,   900,   900,   900,   900,  900,  900,  900,   // 1690
    900,   900,   900,   900,   900,   900,   900,  900,  1000, 1000,  // 1700
    1000,  1000,  1000,  1000,  1000,  1000,  1000, 1100, 1100, 1100,  // 1710
    1100,  1100,  1100,  1100,  1100,  1100,  1100, 1100, 1100, 1100,  // 1720
    1100,  1100,  1100,  1100,  1200,  1200,  1200, 1200, 1200, 1200,  // 1730
    1200,  1200,  1200,  1200,  1300,  1300,  1300, 1300, 1300, 1300,  // 1740
    1300,  1400,  1400,  1400,  1400,  1400,  1400, 1400, 1500, 1500,  // 1750
    1500,  1500,  1500,  1500,  1500,  1600,  1600, 1600, 1600, 1600,  // 1760
    1600,  1600,  1600,  1600,  1600,  1700,  1700, 1700, 1700, 1700,  // 1770
    1700,  1700,  1700,  1700,  1700,  1700,  1700, 1700, 1700, 1700,  // 1780
    1700,  1700,  1600,  1600,  1600,  1600,  1500, 1500, 1400, 1400,  // 1790
    1370,  1340,  1310,  1290,  1270,  1260,  1250, 1250, 1250, 1250,  // 1800
    1250,  1250,  1250,  1250,  1250,  1250,  1250, 1240, 1230, 1220,  // 1810
    1200,  1170,  1140,  1110,  1060,  1020,  960,  910,  860,  800,   // 1820
    750,   700,   660,   630,   600,   580,   570,  560,  560,  560,   // 1830
    570,   580,   590,   610,   620,   630,   650,  660,  680,  690,   // 1840
    710,   720,   730,   740,   750,   760,   770,  770,  780,  780,   // 1850
    788,   782,   754,   697,   640,   602,   541,  410,  292,  182,   // 1860
    161,   10,    -102,  -128,  -269,  -324,  -364, -454, -471, -511,  // 1870
    -540,  -542,  -520,  -546,  -546,  -579,  -563, -564, -580, -566,  // 1880
    -587,  -601,  -619,  -664,  -644,  -647,  -609, -576, -466, -374,  // 1890
    -272,  -154,  -2,    124,   264,   386,   537,  614,  775,  913,   // 1900
    1046,  1153,  1336,  1465,  1601,  1720,  1824, 1906, 2025, 2095,  // 1910
    2116,  2225,  2241,  2303,  2349,  2362,  2386, 2449, 2434, 2408,  // 1920
    2402,  2400,  2387,  2395,  2386,  2393,  2373, 2392, 2396, 2402,  // 1930
    2433,  2483,  2530,  2570,  2624,  2677,  2728, 2778, 2825, 2871,  // 1940
    2915,  2957,  2997,  3036,  3072,  3107,  3135, 3168, 3218, 3268,  // 1950
    3315,  3359,  3400,  3447,  3503,  3573,  3654, 3743, 3829, 3920,  // 1960
    4018,  4117,  4223,  4337,  4449,  4548,  4646, 4752, 4853, 4959,  // 1970
    5054,  5138,  5217,  5296,  5379,  5434,  5487, 5532, 5582, 5630,  // 1980
    5686,  5757,  5831,  5912,  5998,  6078,  6163, 6230, 6297, 6347,  // 1990
    6383,  6409,  6430,  6447,  6457,  6468,  6485, 6514, 6546, 6578,  // 2000
    6607,  6632,  6660,  6691,  6728,  6764,  6810, 6859, 6897, 6922,  // 2010
    6936};                                                             // 2020

// Observed delta T at January 1.0 of 2021 .. 2026 in 0.01 s (same source),
// continuing whichever 1620 .. 2020 record is in use.
constexpr int ObservedFirstYear = TInternalDeltaTTable::LastYear + 1;
// Index k holds the value at January 1.0 of year ObservedFirstYear + k, so the six entries cover
// 2021 to 2026. The last two entries also give the slope that ExtrapolatedDeltaTSeconds matches.
constexpr std::array<std::int16_t, 6> ObservedAfterRecord = {6936, 6929, 6919, 6918, 6914, 6911};
constexpr int ObservedLastYear = ObservedFirstYear + static_cast<int>(ObservedAfterRecord.size()) - 1;

// Beyond the last observed value: the long-term parabola of Morrison &
// Stephenson (2004), -20 + 32 u^2 s with u = (y - 1820) / 100, joined to the
// last observed value and its rate of the last year by a cubic (Hermite)
// correction that fades out over a century.
constexpr Extended ExtrapolationYears = 100.0L;

// At y = 1820 u is 0 and the parabola has its minimum of -20 s; at 2026 u = 2.06 gives -20 + 32 *
// 4.2436 = 115.7952 s.
Extended LongTermParabola(Extended y)
{
    const Extended u = (y - 1820.0L) / 100.0L;
    return -20.0L + 32.0L * u * u;
}

// For s in [0, 1) the Hermite basis h00 carries the offset d0 and h10 the slope difference d1. At
// s = 0 the curve returns the last observed value with the last observed yearly rate. Both terms
// vanish with their derivatives at s = 1, so after ExtrapolationYears the curve meets the parabola
// smoothly.
Extended ExtrapolatedDeltaTSeconds(Extended y)
{
    constexpr Extended y0 = ObservedLastYear;
    const Extended s = (y - y0) / ExtrapolationYears;
    // The negated comparison sends a NaN year to the parabola as well, which then yields NaN.
    if (!(s < 1.0L)) return LongTermParabola(y);
    const Extended last = static_cast<Extended>(ObservedAfterRecord.back()) / 100.0L;
    // Yearly rate from the last two observed values, in seconds per year: (6911 - 6914) / 100 =
    // -0.03 s per year.
    const Extended rate = (static_cast<Extended>(ObservedAfterRecord.back()) -
                           static_cast<Extended>(ObservedAfterRecord[ObservedAfterRecord.size() - 2])) /
                          100.0L;
    // Parabola's rate at y0 in seconds per year.
    const Extended parabolaRate = 64.0L * (y0 - 1820.0L) / 10000.0L;
    // d0 is how far the last observed value lies from the parabola. d1 scales the rate difference
    // by the span because the basis works in s, not in years.
    const Extended d0 = last - LongTermParabola(y0);
    const Extended d1 = (rate - parabolaRate) * ExtrapolationYears;
    const Extended h00 = (2.0L * s - 3.0L) * s * s + 1.0L;
    const Extended h10 = ((s - 2.0L) * s + 1.0L) * s;
    return LongTermParabola(y) + h00 * d0 + h10 * d1;
}

// Length of the header text; it is stored as the record's first byte and compared when reading.
constexpr std::size_t HeaderLength = 31;
constexpr std::size_t VersionMaxLength = 4;

// The process-wide delta T state.
struct TDeltaTState {
    // Starts as a copy of the built-in record; InitDeltaT may overwrite it from file.
    TInternalDeltaTTable Internal = BuiltInDeltaTTable();
    TDeltaTTable User;
    bool UseInternal = true;
};

// The state is a function-local static, so it is built on the first call and shared by every
// accessor below.
TDeltaTState& State()
{
    static TDeltaTState state;
    return state;
}

// Entries are not cleared: Count 0 makes the stale pairs unused.
void ResetUserTable(TDeltaTTable& t)
{
    t.Count = 0;
    t.Loaded = false;
    t.FileName.clear();
    t.Status = 0;
    t.LineCount = 0;
}

// Reads lines ended by LF, CR LF or a lone CR; the last line may lack an end.
class TLineReader {
public:
    explicit TLineReader(std::streambuf* buf) : buf_(buf) {}

    // Returns false only when no byte is left at the start of a call. A final line without an end
    // is therefore still returned, and a file ending in a line break yields no extra empty line. A
    // CR followed by LF is consumed as one break.
    bool Next(std::string& line)
    {
        line.clear();
        using Traits = std::char_traits<char>;
        int c = buf_->sbumpc();
        if (c == Traits::eof()) return false;
        while (c != Traits::eof()) {
            if (c == '\n') break;
            if (c == '\r') {
                if (buf_->sgetc() == '\n') buf_->sbumpc();
                break;
            }
            line.push_back(static_cast<char>(c));
            c = buf_->sbumpc();
        }
        return true;
    }

private:
    std::streambuf* buf_;
};

// One data line of a user table: stores its entry or returns a status code.
std::int32_t ParseTableLine(const std::string& text, TDeltaTTable& t)
{
    // Capacity is checked before parsing, so any line after the 6000th entry gives status 3, even
    // a malformed one.
    if (t.Count >= TDeltaTTable::MaxEntries) return 3;
    std::size_t colon = text.find(':');
    if (colon == std::string::npos) return 2;
    Extended key = 0;
    Extended value = 0;
    // Status 2 covers a missing colon and either side failing to parse as a number.
    if (!TryStrToFloat(Trim(text.substr(0, colon)), key)) return 2;
    if (!TryStrToFloat(Trim(text.substr(colon + 1)), value)) return 2;
    // A value single precision cannot hold is no delta T at all.
    if (!(std::fabs(value) <= static_cast<Extended>(std::numeric_limits<float>::max()))) return 2;
    Extended jd;
    // Keys from -3000 to 3000 are decimal years and are converted to a JD. Keys from 625000 to
    // 2817000 are taken as JDs. A key in neither range gives status 4.
    if (key >= -3000.0L && key <= 3000.0L)
        jd = JDFromDecimalYear(key);
    else if (key >= 625000.0L && key <= 2817000.0L)
        jd = key;
    else
        return 4;
    // The entry is stored and counted before the order check; on status 5 LoadDeltaTTable discards
    // the whole table anyway.
    const std::int32_t n = t.Count;
    t.Entries[static_cast<std::size_t>(n)] = {static_cast<float>(jd), static_cast<float>(value)};
    t.Count = n + 1;
    if (n > 0) {
        // Order is tested on the stored single-precision keys. Near 2.4 million the float spacing
        // is 0.25, so two JDs closer than that can compare equal and give status 5.
        const Extended step = static_cast<Extended>(t.Entries[static_cast<std::size_t>(n)].first) -
                              static_cast<Extended>(t.Entries[static_cast<std::size_t>(n - 1)].first);
        if (!(step > 0)) return 5;
    }
    return 0;
}

}  // namespace

TInternalDeltaTTable BuiltInDeltaTTable()
{
    TInternalDeltaTTable t;
    t.Version = "2026";
    t.Values = BuiltInValues;
    return t;
}

// The array starts zeroed, so both reserved ranges are written as zeros. Each value is cast to
// uint16 in two's complement and stored low byte first: -272 becomes 0xFEF0, stored as F0 then FE.
std::array<std::uint8_t, TInternalDeltaTTable::RecordSize> DeltaTRecordBytes(const TInternalDeltaTTable& table)
{
    std::array<std::uint8_t, TInternalDeltaTTable::RecordSize> b{};
    b[TInternalDeltaTTable::HeaderOffset] = static_cast<std::uint8_t>(HeaderLength);
    std::memcpy(&b[TInternalDeltaTTable::HeaderOffset + 1], DeltaTRecordHeader, HeaderLength);
    const std::size_t vlen = std::min(table.Version.size(), VersionMaxLength);
    b[TInternalDeltaTTable::VersionOffset] = static_cast<std::uint8_t>(vlen);
    std::memcpy(&b[TInternalDeltaTTable::VersionOffset + 1], table.Version.data(), vlen);
    for (std::size_t i = 0; i < table.Values.size(); ++i) {
        const auto u = static_cast<std::uint16_t>(table.Values[i]);
        b[TInternalDeltaTTable::ValuesOffset + 2 * i] = static_cast<std::uint8_t>(u & 0xFF);
        b[TInternalDeltaTTable::ValuesOffset + 2 * i + 1] = static_cast<std::uint8_t>(u >> 8);
    }
    return b;
}

// The record is built locally and moved into table only after the checks, so table is untouched on
// false. Only the header is validated; the reserved bytes and the values are taken as they are.
bool DeltaTRecordFromBytes(const std::uint8_t* data, std::size_t size, TInternalDeltaTTable& table)
{
    if (data == nullptr || size < TInternalDeltaTTable::RecordSize) return false;
    if (data[TInternalDeltaTTable::HeaderOffset] != HeaderLength ||
        std::memcmp(data + TInternalDeltaTTable::HeaderOffset + 1, DeltaTRecordHeader, HeaderLength) != 0)
        return false;
    TInternalDeltaTTable t;
    const std::size_t vlen = std::min<std::size_t>(data[TInternalDeltaTTable::VersionOffset], VersionMaxLength);
    t.Version.assign(reinterpret_cast<const char*>(data + TInternalDeltaTTable::VersionOffset + 1), vlen);
    for (std::size_t i = 0; i < t.Values.size(); ++i) {
        const std::uint16_t lo = data[TInternalDeltaTTable::ValuesOffset + 2 * i];
        const std::uint16_t hi = data[TInternalDeltaTTable::ValuesOffset + 2 * i + 1];
        // Reassembles the low-first byte pair and reinterprets the 16 bits as signed, undoing
        // DeltaTRecordBytes.
        t.Values[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
    }
    table = std::move(t);
    return true;
}

TInternalDeltaTTable& InternalDeltaTTable()
{
    return State().Internal;
}
TDeltaTTable& DeltaTTable()
{
    return State().User;
}
bool UseInternalDeltaTTable()
{
    return State().UseInternal;
}
void SetUseInternalDeltaTTable(bool use)
{
    State().UseInternal = use;
}

// ResetUserTable also clears FileName, so nothing of the last load survives.
void ResetDeltaT()
{
    TDeltaTState& s = State();
    s.Internal = BuiltInDeltaTTable();
    s.UseInternal = true;
    ResetUserTable(s.User);
}

void InitDeltaT(const std::filesystem::path& programDir)
{
    // Resets first, so the user table is emptied and the internal switch is set even when no file
    // is found.
    ResetDeltaT();
    try {
        const std::filesystem::path file = programDir / DeltaTRecordFileName;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) return;
        std::ifstream in(file, std::ios::binary);
        if (!in) return;
        std::array<std::uint8_t, TInternalDeltaTTable::RecordSize> buf{};
        in.read(reinterpret_cast<char*>(buf.data()), static_cast<std::streamsize>(buf.size()));
        // A file shorter than RecordSize yields a smaller gcount, which DeltaTRecordFromBytes
        // rejects, keeping the built-in record. Its result is not needed because a rejection
        // changes nothing.
        const auto got = in.gcount();
        if (got < 0) return;
        DeltaTRecordFromBytes(buf.data(), static_cast<std::size_t>(got), State().Internal);
    } catch (...) {
        // Any read error keeps the built-in record.
    }
}

// Interpolates linearly between January 1.0 values, with f the fraction of the year. Example y =
// 1900.5: k = 280, a = -272, b = -154, giving (-272 + 0.5 * 118) / 100 = -2.13 s.
Extended InternalTableDeltaTSeconds(Extended y)
{
    const TInternalDeltaTTable& t = State().Internal;
    constexpr Extended first = TInternalDeltaTTable::FirstYear;
    constexpr Extended last = TInternalDeltaTTable::LastYear;
    // From LastYear on, the record is continued by the observed values. For y in [2020, 2021) k is
    // -1, so the record's last value is the left end and ObservedAfterRecord[0] the right end.
    if (!(y < last)) {
        // From ObservedLastYear on, 2026.0 included, the extrapolation takes over.
        if (!(y < ObservedLastYear)) return ExtrapolatedDeltaTSeconds(y);
        const Extended i = TruncExact(y);
        const Extended f = y - i;
        const int k = static_cast<int>(IntegralToInt64(i)) - ObservedFirstYear;
        const Extended a = k < 0 ? static_cast<Extended>(t.Values.back())
                                 : static_cast<Extended>(ObservedAfterRecord[static_cast<std::size_t>(k)]);
        const Extended b = ObservedAfterRecord[static_cast<std::size_t>(k + 1)];
        return (a + f * (b - a)) / 100.0L;
    }
    // Years below FirstYear are held at the 1620 value; deltaT itself never asks for them.
    if (y < first) y = first;
    const Extended i = TruncExact(y);
    const Extended f = y - i;
    // y < LastYear keeps k at most 399, so k + 1 stays inside the 401 values.
    const auto k = static_cast<std::size_t>(IntegralToInt64(i - first));
    const Extended a = t.Values[k];
    const Extended b = t.Values[k + 1];
    return (a + f * (b - a)) / 100.0L;
}

// The keys are JDs as stored by ParseTableLine, not years. Outside the keys the end values are
// held constant.
Extended UserTableDeltaTSeconds(Extended x)
{
    const TDeltaTTable& t = State().User;
    if (!t.Loaded || t.Count <= 0) return 0;
    const auto key = [&t](std::int32_t j) {
        return static_cast<Extended>(t.Entries[static_cast<std::size_t>(j)].first);
    };
    const auto val = [&t](std::int32_t j) {
        return static_cast<Extended>(t.Entries[static_cast<std::size_t>(j)].second);
    };
    const std::int32_t n = t.Count;
    if (x <= key(0)) return val(0);
    if (x >= key(n - 1)) return val(n - 1);
    // Here key(lo) < x < key(hi); bisect while eleven or more entries remain.
    std::int32_t lo = 0;
    std::int32_t hi = n - 1;
    // The loop keeps key(lo) < x <= key(hi), since mid replaces lo only while its key is below x.
    // It stops once fewer than eleven entries remain in range, and the linear scan finishes the
    // search.
    while (hi - lo >= 10) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        if (key(mid) < x)
            lo = mid;
        else
            hi = mid;
    }
    std::int32_t j = lo;
    while (j + 1 < hi && key(j + 1) < x) ++j;
    const Extended k0 = key(j), k1 = key(j + 1);
    // k1 > k0 holds because loading rejects keys that are not strictly ascending.
    return val(j) + (val(j + 1) - val(j)) * (x - k0) / (k1 - k0);
}

// Example y = 2000: t = 0 gives 102 s. Example y = 1900: t = -1 gives 102 - 102 + 25.3 = 25.3 s.
Extended FormulaDeltaTSeconds(Extended y)
{
    const Extended t = (y - 2000.0L) / 100.0L;
    if (y >= 948.0L) return 102.0L + 102.0L * t + 25.3L * t * t;
    return 2177.0L + 497.0L * t + 44.1L * t * t;
}

Extended deltaT(Extended jd)
{
    const Extended y = DecimalYearFromJD(jd);
    const TDeltaTState& s = State();
    Extended seconds;
    // The internal table applies from 1620 on when it is selected. Otherwise a loaded, non-empty
    // user table serves every date, and the formulas are the last resort. A NaN year from an
    // out-of-range jd fails the first test.
    if (y >= TInternalDeltaTTable::FirstYear && s.UseInternal)
        seconds = InternalTableDeltaTSeconds(y);
    else if (s.User.Loaded && s.User.Count > 0)
        seconds = UserTableDeltaTSeconds(jd);
    else
        seconds = FormulaDeltaTSeconds(y);
    // Converts seconds to days: 69.11 s gives about 0.00079988 day.
    return seconds / 86400.0L;
}

Extended UTToET(Extended jd)
{
    return jd + deltaT(jd);
}
Extended ETToUT(Extended jd)
{
    return jd - deltaT(jd);
}

// Lines are joined with CR LF. Status 1 carries no line number, and 0 or any unknown status gives
// only the heading and the file name.
std::string DeltaTTableMessage(std::int32_t status, std::int32_t line, const std::string& fileName)
{
    const std::string head = "Error reading delta-T table:\r\n";
    const std::string at = "Line " + std::to_string(line) + ": ";
    switch (status) {
        case 1:
            return head + "File not found:\r\n" + fileName;
        case 2:
            return head + at + "Syntax error.\r\n" + fileName;
        case 3:
            return head + at + "Too much data.\r\n" + fileName;
        case 4:
            return head + at + "JD or year out of range.\r\n" + fileName;
        case 5:
            return head + at + "No ascending order.\r\n" + fileName;
        default:
            return head + fileName;
    }
}

// Every call starts from an empty table, so a failed load never leaves older entries in use;
// FileName keeps the requested name.
void LoadDeltaTTable(const std::string& fileName)
{
    TDeltaTTable& t = State().User;
    ResetUserTable(t);
    t.FileName = fileName;

    std::int32_t code = 0;
    std::error_code ec;
    const std::filesystem::path path(fileName);
    std::ifstream in;
    // An empty name, anything that is not a regular file, and a failed open all count as not
    // found.
    if (fileName.empty() || !std::filesystem::is_regular_file(path, ec)) {
        code = 1;
    } else {
        in.open(path, std::ios::binary);
        if (!in) code = 1;
    }
    if (code == 0) {
        TLineReader reader(in.rdbuf());
        std::string line;
        while (code == 0 && reader.Next(line)) {
            // LineCount counts every physical line, comments and blank lines included, so after a
            // failure it is the number of the offending line.
            ++t.LineCount;
            // Text from the first '!' on is a comment, and a line empty after trimming is skipped.
            const std::size_t bang = line.find('!');
            if (bang != std::string::npos) line.erase(bang);
            const std::string text = Trim(line);
            if (text.empty()) continue;
            code = ParseTableLine(text, t);
        }
    }

    // Status and LineCount are set before throwing, so a caller can still read them after
    // catching. An empty file loads with Count 0, which deltaT treats as no table.
    t.Status = code;
    if (code == 0) {
        t.Loaded = true;
        return;
    }
    t.Loaded = false;
    t.Count = 0;
    throw EMiravelError(DeltaTTableMessage(code, t.LineCount, fileName));
}

}  // namespace mv
