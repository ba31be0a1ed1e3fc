// NAIF SPK kernels: TSPKFile and TSPKSource.
//
// Data (tests/sources/data, README.md there):
//  - de405_2000_mixed.bsp: JPL DE405 coefficients of JD 2451472.5 .. 2451728.5
//    (records 11..18 of de405_1999_2001_be.bin) as a little-endian kernel laid
//    out like JPL's: segments of type 2, Mars and Jupiter of type 3, two
//    summary records (tools/refdata/make_spk_fixture.py, checked there with
//    python3-jplephem against a direct evaluation of the DE coefficients).
//  - de405_2000_spk_jplephem.txt: states of every segment at 49 instants from
//    python3-jplephem's SPK reader.
// Damaged kernels are made from the fixture in a temporary directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "JPLTestSupport.hpp"
#include "TestSupport.hpp"
#include "engine/Ephemeris.hpp"
#include "sources/DEFile.hpp"
#include "sources/DEFileSource.hpp"
#include "sources/SPKFile.hpp"
#include "sources/SPKSource.hpp"
#include "time/DateTimeList.hpp"

using namespace mv;
using mv::test::JPLDataPath;
using mv::test::MessageOf;
using mv::test::ReadBytes;
using mv::test::TJPLTempDir;
using mv::test::WriteBytes;

namespace {

// The fixture's coverage in Julian days. Summaries store it as seconds from JD 2451545.0, so
// kStart corresponds to (2451472.5 - 2451545.0) x 86400 = -6264000 s.
constexpr double kStart = 2451472.5, kEnd = 2451728.5;
const char* const kKernel = "de405_2000_mixed.bsp";

// Builds the value with byte at+3 as the most significant byte, so the result does not depend on
// the host's byte order. The unsigned result is then cast to signed.
std::int32_t GetLE32(const std::vector<unsigned char>& b, std::size_t at)
{
    std::uint32_t u = 0;
    for (int i = 3; i >= 0; --i) u = (u << 8) | b[at + static_cast<std::size_t>(i)];
    return static_cast<std::int32_t>(u);
}

// Inverse of GetLE32: writes the lowest byte first.
void PutLE32(std::vector<unsigned char>& b, std::size_t at, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(u >> (8 * i));
}

// Unlike GetLE32, copies in native order. It reads the fixture correctly only on a little-endian
// host, which the first test asserts.
double GetLE64(const std::vector<unsigned char>& b, std::size_t at)
{
    double d;
    std::memcpy(&d, &b[at], 8);  // the test machine is little-endian (checked below)
    return d;
}

void PutLE64(std::vector<unsigned char>& b, std::size_t at, double v)
{
    std::memcpy(&b[at], &v, 8);
}

// Flips n bytes in place, turning one stored number into its opposite byte order.
void Reverse(std::vector<unsigned char>& b, std::size_t at, std::size_t n)
{
    std::reverse(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
}

// Byte offset of the summary of segment i (0..7 in the first summary record,
// 8..14 in the second) and of that record itself.
std::size_t SummaryRecord(const std::vector<unsigned char>& k, std::size_t i)
{
    // The 32-bit words at bytes 76 and 80 hold 1-based record numbers; records are 1024 bytes
    // long. For example, record 3 starts at byte 2048.
    return static_cast<std::size_t>((i < 8 ? GetLE32(k, 76) : GetLE32(k, 80)) - 1) * 1024;
}
std::size_t Summary(const std::vector<unsigned char>& k, std::size_t i)
{
    // Each summary record opens with three doubles (24 bytes), followed by 40-byte summaries of
    // two doubles and six 32-bit integers. Segment 10 is therefore at SummaryRecord + 24 + 2 x 40.
    return SummaryRecord(k, i) + 24 + (i < 8 ? i : i - 8) * 40;
}

// The fixture with every number in big-endian order.
std::vector<unsigned char> BigEndianKernel()
{
    std::vector<unsigned char> k = ReadBytes(JPLDataPath(kKernel));
    // The word at byte 84 bounds the data loop below. Addresses are 1-based 8-byte words, so the
    // last used word sits at 0-based index free - 2.
    const std::int32_t free = GetLE32(k, 84);
    for (std::size_t i = 0; i < 15; ++i) {
        const std::size_t s = Summary(k, i);
        // The two doubles (start and end time) of each summary.
        for (std::size_t j = 0; j < 2; ++j) Reverse(k, s + 8 * j, 8);
        // The six integers that follow them.
        for (std::size_t j = 0; j < 6; ++j) Reverse(k, s + 16 + 4 * j, 4);
    }
    // The three leading doubles of each summary record.
    for (std::size_t r : {SummaryRecord(k, 0), SummaryRecord(k, 8)})
        for (std::size_t j = 0; j < 3; ++j) Reverse(k, r + 8 * j, 8);
    // Swaps every 8-byte word from byte 4096 up to and including the last used word.
    for (std::size_t w = 512; w < static_cast<std::size_t>(free - 1); ++w) Reverse(k, w * 8, 8);
    // The 32-bit header words: ND and NI at 8 and 12 (as named in the damage cases), and the
    // record numbers at 76, 80 and 84.
    for (std::size_t at : {8u, 12u, 76u, 80u, 84u}) Reverse(k, at, 4);
    // The format tag at byte 88 tells the reader the byte order; the "VAX reals" case shows this
    // field is checked.
    std::memcpy(&k[88], "BIG-IEEE", 8);
    return k;
}

// One reference row: target and centre codes, Julian day, then three positions in km and three
// velocities in km/day.
struct TRefState {
    int target, center;
    double jd;
    double v[6];
};

// Skips blank lines and lines starting with '#'. The classic locale keeps decimal points parsing
// whatever the global locale is. A missing file yields no rows, which the size assertion catches.
std::vector<TRefState> LoadReference()
{
    std::vector<TRefState> rows;
    std::ifstream in(JPLDataPath("de405_2000_spk_jplephem.txt"));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        s.imbue(std::locale::classic());
        TRefState r{};
        s >> r.target >> r.center >> r.jd;
        for (double& x : r.v) s >> x;
        rows.push_back(r);
    }
    return rows;
}

// Returns the first segment with this target/centre pair, or Segments().size() when there is none;
// callers assert against that value.
std::size_t SegmentOf(const TSPKFile& k, int target, int center)
{
    for (std::size_t i = 0; i < k.Segments().size(); ++i)
        if (k.Segments()[i].Target == target && k.Segments()[i].Center == center) return i;
    return k.Segments().size();
}

// One unit in the last place of a double of that size.
double Ulp(double v)
{
    // For example, Ulp(1.0) = 2^-52, about 2.2e-16.
    return std::nextafter(std::fabs(v), std::numeric_limits<double>::infinity()) - std::fabs(v);
}

}  // namespace

TEST(SPKFile, ReadsTheFileRecordAndTheSummaries)
{
    // GetLE64 and PutLE64 copy native doubles, so the whole file assumes a little-endian host.
    ASSERT_EQ(std::endian::native, std::endian::little);
    TSPKFile k(JPLDataPath(kKernel));
    EXPECT_EQ(k.ByteOrder(), TDEByteOrder::Little);
    EXPECT_EQ(k.InternalName(), "DE405 TEST KERNEL");
    EXPECT_EQ(k.DENumber(), 405);
    EXPECT_EQ(k.FirstJD(), kStart);
    EXPECT_EQ(k.LastJD(), kEnd);
    struct Want {
        int target, center, type;
    };
    const Want want[] = {{1, 0, 2},   {2, 0, 2},   {3, 0, 2},   {4, 0, 3},   {5, 0, 3},
                         {6, 0, 2},   {7, 0, 2},   {8, 0, 2},   {9, 0, 2},   {10, 0, 2},
                         {301, 3, 2}, {399, 3, 2}, {199, 1, 2}, {299, 2, 2}, {499, 4, 2}};
    // Fifteen segments: barycentres 1 to 9 and the Sun against 0, then the Moon and Earth against
    // 3, then three planets against their barycentres.
    ASSERT_EQ(k.Segments().size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        const TSPKSegment& s = k.Segments()[i];
        EXPECT_EQ(s.Target, want[i].target) << i;
        EXPECT_EQ(s.Center, want[i].center) << i;
        EXPECT_EQ(s.Type, want[i].type) << i;
        EXPECT_EQ(s.Frame, 1) << i;
        EXPECT_TRUE(s.Usable()) << i;
        EXPECT_EQ(s.Name, "DE-0405LE-0405");
        EXPECT_EQ(s.StartET, (kStart - 2451545.0) * 86400.0);
        EXPECT_EQ(s.EndET, (kEnd - 2451545.0) * 86400.0);
    }
    // Opening reads no data record.
    EXPECT_EQ(k.RecordReads(), 0);
}

TEST(SPKFile, StatesAgreeWithJplephem)
{
    const std::vector<TRefState> ref = LoadReference();
    // 15 segments x 49 instants = 735 rows.
    ASSERT_EQ(ref.size(), 735u);
    TSPKFile k(JPLDataPath(kKernel));
    double worstPos = 0, worstVel = 0, worstNear = 0;
    for (const TRefState& r : ref) {
        const std::size_t i = SegmentOf(k, r.target, r.center);
        ASSERT_LT(i, k.Segments().size());
        const TSPKState s = k.State(i, r.jd);
        for (std::size_t j = 0; j < 3; ++j) {
            // The state's elements may be wider than double, hence the cast before comparing.
            const double dp = static_cast<double>(std::fabs(s[j] - r.v[j]));
            const double dv = static_cast<double>(std::fabs(s[j + 3] - r.v[j + 3]));
            // 0.1 mm, or the reference's own double rounding where a barycentric
            // coordinate is so large that 0.1 mm is below its last digits.
            EXPECT_LE(dp, std::max(1e-7, 4 * Ulp(r.v[j]))) << r.target << " JD " << r.jd;
            EXPECT_LE(dv, std::max(1e-9, 4 * Ulp(r.v[j + 3]))) << r.target << " JD " << r.jd;  // km/day
            worstPos = std::max(worstPos, dp);
            worstVel = std::max(worstVel, dv);
            // The Sun, the Moon, the Earth and the inner barycentres, whose
            // coordinates stay below 3e8 km (a last place of 6e-8 km or less).
            if (r.target <= 3 || r.target == 10 || r.target > 100) worstNear = std::max(worstNear, dp);
        }
    }
    std::printf(
        "SPK reader vs jplephem: max |dpos| %.3e km (Sun, Moon, Earth, inner barycentres %.3e km), "
        "max |dvel| %.3e km/day\n",
        worstPos, worstNear, worstVel);
    // Here the bodies near the origin must meet 0.1 mm without the ulp allowance.
    EXPECT_LT(worstNear, 1e-7);
}

TEST(SPKFile, SameStatesAsTheDEReaderOnTheSameCoefficients)
{
    TSPKSource spk({JPLDataPath(kKernel)});
    TDEFile de(JPLDataPath("de405_1999_2001_be.bin"));
    const Extended emrat = de.EMRAT();
    Extended worst[14] = {}, worstVel = 0;
    int n = 0;
    // A 0.731-day step does not line up with record boundaries, so instants fall at varied places
    // inside records.
    for (double t = kStart; t <= kEnd; t += 0.731) {
        const TDEState sun = de.State(10, t);
        for (int b = 0; b <= 9; ++b) {
            TDEState want = de.State(b, t);
            TSPKState got;
            // DE index 9 is compared, unchanged, with 301 relative to 399. Every other index b
            // becomes NAIF code b + 1 relative to the Sun, so the DE state has the Sun subtracted.
            if (b == 9) {
                got = spk.RelativeState(301, 399, t, true);
            } else {
                got = spk.RelativeState(b + 1, 10, t, true);
                for (std::size_t j = 0; j < 6; ++j) want[j] -= sun[j];
            }
            for (std::size_t j = 0; j < 3; ++j) {
                worst[b] = std::max(worst[b], std::fabs(got[j] - want[j]));
                worstVel = std::max(worstVel, std::fabs(got[j + 3] - want[j + 3]));
            }
        }
        // The Earth: EMB - Moon / (EMRAT + 1) in the DE file.
        const TDEState emb = de.State(2, t), moon = de.State(9, t);
        const TSPKState earth = spk.RelativeState(399, 10, t, true);
        for (std::size_t j = 0; j < 3; ++j)
            worst[13] = std::max(worst[13], std::fabs(earth[j] - (emb[j] - sun[j] - moon[j] / (emrat + 1.0L))));
        ++n;
    }
    std::printf("SPK source vs DE reader over %d instants, largest |dpos| in km:\n", n);
    const char* names[] = {"Mercury", "Venus",  "EMB",     "Mars",  "Jupiter",
                           "Saturn",  "Uranus", "Neptune", "Pluto", "Moon"};
    for (int b = 0; b <= 9; ++b) {
        std::printf("  %-8s %.3Le\n", names[b], worst[b]);
        // The same coefficients: only the normalised time is formed differently
        // (from the record's midpoint instead of its start), a few 1e-19 of it.
        EXPECT_LT(worst[b], 1e-9L) << names[b];
    }
    std::printf("  Earth    %.3Le\n  velocity %.3Le km/day\n", worst[13], worstVel);
    EXPECT_LT(worst[13], 1e-9L);
    EXPECT_LT(worstVel, 1e-9L);
    // The EMRAT recovered from the kernel's Earth and Moon.
    EXPECT_NEAR(static_cast<double>(spk.EMRAT), 81.30056, 1e-9);
}

TEST(SPKFile, BigEndianCopyReadsBackIdentical)
{
    TJPLTempDir dir("spk");
    // The byte-swapped copy is written to a temporary directory, so the fixture itself is left
    // untouched.
    WriteBytes(dir.Path() + "be.bsp", BigEndianKernel());
    TSPKFile be(dir.Path() + "be.bsp");
    TSPKFile le(JPLDataPath(kKernel));
    EXPECT_EQ(be.ByteOrder(), TDEByteOrder::Big);
    ASSERT_EQ(be.Segments().size(), le.Segments().size());
    for (std::size_t i = 0; i < le.Segments().size(); ++i)
        for (double t = kStart; t <= kEnd; t += 3.3) {
            const TSPKState a = le.State(i, t), b = be.State(i, t);
            // Exact equality: swapping bytes must reproduce the same bits, not just nearly equal
            // values.
            for (std::size_t j = 0; j < 6; ++j) ASSERT_EQ(a[j], b[j]) << i << " " << t;
        }
}

TEST(SPKFile, CacheKeepsTwoRecordsPerSegment)
{
    // Segment 10 is 301 relative to 3.
    TSPKFile k(JPLDataPath(kKernel));
    // The Moon (segment 10) has 4-day records: hourly steps read each once.
    for (int h = 0; h < 960; ++h) k.State(10, kStart + h / 24.0);
    // 960 hours are 40 days, or ten 4-day records. Each record is read once, and every other call
    // is a cache hit.
    EXPECT_EQ(k.RecordReads(), 10);
    EXPECT_EQ(k.RecordHits(), 960 - 10);
    // Alternating between two records keeps both.
    k.State(10, kStart + 1.0);
    k.State(10, kStart + 5.0);
    const std::int64_t reads = k.RecordReads();
    // Times 1.5 and 5.5 lie in the same two records as 1.0 and 5.0. With two records kept, neither
    // has to be fetched again.
    for (int i = 0; i < 10; ++i) k.State(10, kStart + (i % 2 == 0 ? 1.5 : 5.5));
    EXPECT_EQ(k.RecordReads(), reads);
}

TEST(SPKFile, DamagedKernels)
{
    TJPLTempDir dir("spk");
    const std::vector<unsigned char> good = ReadBytes(JPLDataPath(kKernel));
    const std::string path = dir.Path() + "bad.bsp";
    // The expected message includes a CR-LF and the file path.
    const std::string kernelError = "Error reading SPK kernel.\r\n(File: " + path + ")";
    struct Case {
        const char* what;
        std::function<void(std::vector<unsigned char>&)> damage;
    };
    // Each case takes a copy of the good kernel with one change and must fail when the kernel is
    // opened.
    const std::vector<Case> onOpen = {
        {"empty", [](auto& b) { b.clear(); }},
        {"not a DAF", [](auto& b) { std::memcpy(&b[0], "DAF/PCK ", 8); }},
        {"VAX reals", [](auto& b) { std::memcpy(&b[88], "VAX-GFLT", 8); }},
        {"ND 3", [](auto& b) { PutLE32(b, 8, 3); }},
        {"NI 5", [](auto& b) { PutLE32(b, 12, 5); }},
        {"text-mode transfer", [](auto& b) { b[699 + 9] = '\r'; }},
        {"first summary record past the end", [](auto& b) { PutLE32(b, 76, 100000); }},
        {"first summary record 1", [](auto& b) { PutLE32(b, 76, 1); }},
        {"summary records in a loop", [](auto& b) { PutLE64(b, SummaryRecord(b, 8), GetLE32(b, 80)); }},
        {"26 summaries", [](auto& b) { PutLE64(b, SummaryRecord(b, 0) + 16, 26.0); }},
        {"half a summary", [](auto& b) { PutLE64(b, SummaryRecord(b, 0) + 16, 2.5); }},
        {"NaN count", [](auto& b) { PutLE64(b, SummaryRecord(b, 0) + 16, std::nan("")); }},
        {"next record 2.5", [](auto& b) { PutLE64(b, SummaryRecord(b, 0), 2.5); }},
        {"segment beyond the end", [](auto& b) { PutLE32(b, Summary(b, 3) + 36, 0x7fffffff); }},
        {"segment in the file record", [](auto& b) { PutLE32(b, Summary(b, 3) + 32, 1); }},
        {"segment ends before it starts",
         [](auto& b) { PutLE32(b, Summary(b, 3) + 36, GetLE32(b, Summary(b, 3) + 32) - 1); }},
        {"coverage reversed", [](auto& b) { PutLE64(b, Summary(b, 0), 1e9); }},
        {"cut in the data", [](auto& b) { b.resize(40000); }},
    };
    // A fresh copy for each case keeps one case's damage from carrying into the next.
    for (const Case& c : onOpen) {
        std::vector<unsigned char> b = good;
        c.damage(b);
        WriteBytes(path, b);
        EXPECT_EQ(MessageOf([&] { TSPKFile k(path); }), kernelError) << c.what;
    }
    // A missing file gives its own message, distinct from a damaged one.
    EXPECT_EQ(MessageOf([&] { TSPKFile k(dir.Path() + "none.bsp"); }),
              "SPK kernel does not exist.\r\n(File: " + dir.Path() + "none.bsp)");

    // Damage found when a segment is first used: the closing numbers
    // (INIT, INTLEN, RSIZE, N) or a record.
    const std::string segmentError = "Error reading SPK segment.\r\n(File: " + path + " Segment: 5)";
    auto endOf = [](const std::vector<unsigned char>& b, std::size_t i) {
        // The six integers sit at summary offsets +16 to +36. The end address at +36 is a 1-based
        // word address, so multiplying by 8 gives the byte just past the segment. Its last four
        // words are INIT, INTLEN, RSIZE and N, at -32, -24, -16 and -8.
        return static_cast<std::size_t>(GetLE32(b, Summary(b, i) + 36)) * 8;  // byte after the last word
    };
    auto beginOf = [](const std::vector<unsigned char>& b, std::size_t i) {
        // The begin address at +32, converted to the byte offset of the segment's first word.
        return static_cast<std::size_t>(GetLE32(b, Summary(b, i) + 32) - 1) * 8;
    };
    const std::vector<Case> onUse = {
        {"RSIZE 39", [&](auto& b) { PutLE64(b, endOf(b, 5) - 16, 39.0); }},
        {"RSIZE huge", [&](auto& b) { PutLE64(b, endOf(b, 5) - 16, 1e9); }},
        {"N one more", [&](auto& b) { PutLE64(b, endOf(b, 5) - 8, GetLE64(b, endOf(b, 5) - 8) + 1); }},
        {"INTLEN 0", [&](auto& b) { PutLE64(b, endOf(b, 5) - 24, 0.0); }},
        {"INIT NaN", [&](auto& b) { PutLE64(b, endOf(b, 5) - 32, std::nan("")); }},
        {"record radius 0", [&](auto& b) { PutLE64(b, beginOf(b, 5) + 8, 0.0); }},
        {"record elsewhere", [&](auto& b) { PutLE64(b, beginOf(b, 5), GetLE64(b, beginOf(b, 5)) + 1e7); }},
    };
    for (const Case& c : onUse) {
        std::vector<unsigned char> b = good;
        c.damage(b);
        WriteBytes(path, b);
        // Opening succeeds here; the damage surfaces only when segment 5 is evaluated.
        TSPKFile k(path);
        EXPECT_EQ(MessageOf([&] { k.State(5, kStart + 1.0); }), segmentError) << c.what;
        // Segment 4 still evaluates, so a damaged segment does not spoil the others.
        EXPECT_NO_THROW(k.State(4, kStart + 1.0)) << c.what;
    }
}

TEST(SPKSource, UnknownTypesFramesAndBodiesAreSkippedWithANote)
{
    TJPLTempDir dir("spk");
    std::vector<unsigned char> b = ReadBytes(JPLDataPath(kKernel));
    // Summary offset +28 is the type integer.
    PutLE32(b, Summary(b, 5) + 28, 21);        // Saturn's barycentre: type 21
    // Offset +24 is the frame integer.
    PutLE32(b, Summary(b, 13) + 24, 17);       // 299: ECLIPJ2000
    // Offset +16 is the target; with it changed, the summary no longer names 499.
    PutLE32(b, Summary(b, 14) + 16, 2000001);  // 499 becomes an asteroid
    WriteBytes(dir.Path() + "odd.bsp", b);
    TSPKSource s({dir.Path() + "odd.bsp"});
    EXPECT_EQ(s.DENumber, 405);
    EXPECT_TRUE(s.Kernel);
    EXPECT_EQ(s.Note(),
              "Segments skipped (body, another type than 2 or 3 or another frame than J2000): 6 (type 21), "
              "299 (frame 17). Bodies not used: 2000001.");
    EXPECT_EQ(s.Description, "JPL Planetary Ephemeris DE405 (SPK kernel odd.bsp). " + s.Note());
    // Only body numbers 5, 11 and 12 should be missing after these three changes.
    for (int body = 0; body <= 13; ++body) {
        const bool expected = body != 5 && body != 11 && body != 12;
        EXPECT_EQ(s.HasBody(body), expected) << body;
    }
    EXPECT_FALSE(s.HasNutations());
    EXPECT_FALSE(s.HasLibrations());
    s.TimeIsET = 1;
    s.EvaluateDeltaT = 0;
    EXPECT_EQ(MessageOf([&] { s.Compute(5, 2451545.0); }), "Ephemeris does not contain body.\r\n(DE405 Body: 5)");
    EXPECT_NO_THROW(s.Compute(4, 2451545.0));
    // A span that covers nothing requested.
    EXPECT_EQ(MessageOf([&] { s.Compute(4, 2451000.0); }), "Julian date out of range.\r\n(DE405 JDE: 2451000)");
    // kEnd + 0.5 = 2451729, past the coverage.
    EXPECT_EQ(MessageOf([&] { s.Compute(9, kEnd + 0.5); }), "Julian date out of range.\r\n(DE405 JDE: 2451729)");
}

TEST(SPKSource, GapsAndPrecedenceBetweenKernels)
{
    TJPLTempDir dir("spk");
    // A second kernel of the version whose Sun segment is cut to the first
    // half: a row in the second half has no Sun there, the first kernel
    // serves it; in the first half the later file takes precedence.
    std::vector<unsigned char> b = ReadBytes(JPLDataPath(kKernel));
    const double mid = (kStart + kEnd) / 2;
    // Sets every segment's end time to mid = 2451600.5, which is (2451600.5 - 2451545.0) x 86400 =
    // 4795200 s.
    for (std::size_t i = 0; i < 15; ++i) PutLE64(b, Summary(b, i) + 8, (mid - 2451545.0) * 86400.0);
    WriteBytes(dir.Path() + "b_half.bsp", b);
    dir.Put(kKernel, "a_full.bsp");
    // As the checks below show, KernelFile(0) is a_full and KernelFile(1) is b_half: index order
    // follows the file names, not the order of this list.
    TSPKSource s({dir.Path() + "b_half.bsp", dir.Path() + "a_full.bsp"});
    EXPECT_EQ(s.KernelCount(), 2u);
    EXPECT_EQ(s.FirstJD, kStart);
    EXPECT_EQ(s.LastJD, kEnd);
    const std::int64_t fullReads = s.KernelFile(0).RecordReads(), halfReads = s.KernelFile(1).RecordReads();
    // mid - 10 is covered by both kernels, and only b_half is read.
    s.RelativeState(5, 10, mid - 10.0, true);
    EXPECT_GT(s.KernelFile(1).RecordReads(), halfReads);  // b_half, the later name
    EXPECT_EQ(s.KernelFile(0).RecordReads(), fullReads);
    // mid + 10 is past b_half's segments, so a_full serves it.
    s.RelativeState(5, 10, mid + 10.0, true);
    EXPECT_GT(s.KernelFile(0).RecordReads(), fullReads);
}

TEST(SPKSource, TablesThroughTheEngineMatchTheDEFile)
{
    TJPLTempDir spkDir("spk"), deDir("spk");
    spkDir.Put(kKernel, "de405_2000_mixed.bsp");
    deDir.Put("de405_1999_2001_be.bin", "de405.bin");
    // The same DE number with different directories: one finds the SPK kernel, the other the DE
    // file.
    TEphemeris a(405, spkDir.Path()), b(405, deDir.Path());
    EXPECT_TRUE(a.Source().Kernel);
    EXPECT_EQ(a.Source().Description, "JPL Planetary Ephemeris DE405 (SPK kernel de405_2000_mixed.bsp)");
    EXPECT_FALSE(b.Source().Kernel);
    for (TEphemeris* e : {&a, &b}) {
        e->DateTimeList().CreateList(100, 100, 0.5L, 2451600.5L);
        e->SetEphMode(3);
        e->SetNutation(1);
        for (int body : {10, 0, 1, 9, 3, 4, 5, 6, 7, 8})
            for (int c = 0; c < 3; ++c) e->SetSelected(body, c, true);
        e->Calculate();
    }
    Extended worst = 0;
    for (int i = -100; i <= 100; ++i)
        for (int body : {10, 0, 1, 9, 3, 4, 5, 6, 7, 8})
            for (int c = 0; c < 2; ++c) worst = std::max(worst, std::fabs(a.Value(body, c, i) - b.Value(body, c, i)));
    std::printf("Apparent places, SPK kernel vs DE file, 201 rows: largest difference %.3Le degrees\n", worst);
    EXPECT_LT(worst, 1e-9L);
}
