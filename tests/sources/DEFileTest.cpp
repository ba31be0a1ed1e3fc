// JPL DE binary files: TDEFile, TDEFileList, TDExxx and the engine's file source.
//
// Data:
//  - de405_1999_2001_be.bin: 24 records (JD 2451152.5 .. 2451920.5) of JPL DE405 in the
//    big-endian layout.
//  - de405_jplephem_states.txt: states of all 13 entries of that file at 73 instants
//    (record boundaries, the file's last JD, random times), evaluated from the same
//    coefficients by python3-jplephem (tools/refdata/make_defile_refs.py).
// Damaged files are made from the real one in a temporary directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "JPLTestSupport.hpp"
#include "TestSupport.hpp"
#include "common/Constants.hpp"
#include "common/Errors.hpp"
#include "engine/Ephemeris.hpp"
#include "frames/Frames.hpp"
#include "sources/DE404.hpp"
#include "sources/DEFile.hpp"
#include "sources/DEFileSource.hpp"

using namespace mv;
namespace fs = std::filesystem;

using mv::test::GetReal;
using mv::test::PutInt;
using mv::test::PutReal;

namespace {

// Span of the big-endian DE405 fixture: 24 records of 32 days cover 768 days, so 2451152.5 + 768 =
// 2451920.5.
constexpr double kFirst = 2451152.5;
constexpr double kLast = 2451920.5;
// The DE405 record length in bytes, which is 1018 reals of 8 bytes. The header is record 0 at
// offset 0 and the constants are record 1 at offset kRecLen. Data records follow, as RecordAt
// gives.
constexpr int kRecLen = 8144;

std::string DataPath(const std::string& name)
{
    // Paths are built from the MV_TEST_DIR macro, so the tests find their data wherever they run
    // from.
    return std::string(MV_TEST_DIR) + "/data/" + name;
}

std::vector<unsigned char> ReadAll(const std::string& path)
{
    // A path that cannot be opened gives a stream with no buffer data, and so an empty vector
    // rather than an exception.
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::vector<unsigned char>& bytes)
{
    // The file is truncated before writing, so an empty vector leaves an empty file; the "empty"
    // damage case relies on this.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Header offsets.
constexpr std::size_t kOffFirst = 2652, kOffLast = 2660, kOffSpan = 2668, kOffNcon = 2676, kOffIpt = 2696,
                      kOffDE = 2840;

// Another DE number in the header and in the "DENUM" constant (the first
// constant of the fixture).
void SetVersion(std::vector<unsigned char>& b, std::int32_t de)
{
    // The header's DE number and the DENUM constant (the first real of the constants record) are
    // changed together. A mismatch alone is one of the damage cases that the reader rejects.
    PutInt(b, kOffDE, de);
    PutReal(b, kRecLen, de);
}

std::size_t RecordAt(int k)
{
    // Data record k (1-based) starts after the header and constants records. For example, record 1
    // is at 2 * 8144 = 16288.
    return static_cast<std::size_t>(k + 1) * kRecLen;
}  // data record k (1-based)

// The fixture shifted by `days` (header span and every record's two JDs).
std::vector<unsigned char> Shifted(double days)
{
    // Each data record begins with its own start and end JD as two reals. Rewriting those and the
    // header span moves the file in time and leaves every coefficient unchanged. For example,
    // Shifted(768.0) covers 2451920.5 .. 2452688.5 and starts exactly where the fixture ends.
    std::vector<unsigned char> b = ReadAll(DataPath("de405_1999_2001_be.bin"));
    PutReal(b, kOffFirst, kFirst + days);
    PutReal(b, kOffLast, kLast + days);
    for (int k = 1; k <= 24; ++k) {
        PutReal(b, RecordAt(k), GetReal(b, RecordAt(k)) + days);
        PutReal(b, RecordAt(k) + 8, GetReal(b, RecordAt(k) + 8) + days);
    }
    return b;
}

class TempDir {
public:
    TempDir()
    {
        // The process id keeps parallel test processes apart, and the static counter keeps several
        // directories in one process apart.
        static int counter = 0;
        path_ = (fs::temp_directory_path() /
                 ("mv_defile_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++)))
                    .string() +
                "/";
        // Anything left over from an earlier run with the same pid and counter is removed first,
        // so each test starts empty.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir()
    {
        std::error_code ec;
        // The error_code overload is used so that a failed cleanup in the destructor reports
        // nothing and never throws.
        fs::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

using mv::test::MessageOf;

// One reference row: the entry index, the instant, then three position and three velocity
// components.
struct RefState {
    int body;
    double jd;
    double v[6];
};

std::vector<RefState> LoadReference()
{
    // Each row yields exactly six values after the body and JD, in the order of the text file.
    std::vector<RefState> rows;
    std::ifstream in(DataPath("de405_jplephem_states.txt"));
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines and '#' comment lines are skipped. Every other line becomes a row, even one
        // that fails to parse.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        // The classic locale makes '.' the decimal point whatever the global locale is.
        s.imbue(std::locale::classic());
        // r is value-initialised, so a short or unparsable line leaves zeros rather than garbage.
        RefState r{};
        s >> r.body >> r.jd;
        for (double& x : r.v) s >> x;
        rows.push_back(r);
    }
    return rows;
}

Extended Angle(const TVector& a, const TVector& b)
{
    // The cross product's length and the dot product give the angle through atan2. This stays
    // accurate for the tiny angles measured here, where an arccosine of the normalised dot product
    // would lose most of its digits.
    const Extended cx = a[1] * b[2] - a[2] * b[1], cy = a[2] * b[0] - a[0] * b[2], cz = a[0] * b[1] - a[1] * b[0];
    const Extended dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    return std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), dot);
}

Extended Norm(const TVector& a)
{
    return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
}

}  // namespace

// ---------------------------------------------------------------------------
// Header and reference states.

TEST(DEFile, ReadsTheHeaderFieldByField)
{
    TDEFile f(DataPath("de405_1999_2001_be.bin"));
    EXPECT_EQ(f.DENumber(), 405);
    EXPECT_EQ(f.RecordLength(), 8144);
    EXPECT_EQ(f.RecordCount(), 24);
    EXPECT_EQ(f.FirstJD(), kFirst);
    EXPECT_EQ(f.LastJD(), kLast);
    // The span is the record length in days, the same 32 used to place boundaries and blocks
    // below.
    EXPECT_EQ(f.Span(), 32.0);
    EXPECT_EQ(f.ConstantCount(), 156);
    EXPECT_DOUBLE_EQ(static_cast<double>(f.AU()), 149597870.691);
    EXPECT_DOUBLE_EQ(static_cast<double>(f.EMRAT()), 81.30056);
    EXPECT_EQ(f.TitleLine(1), "JPL Planetary Ephemeris DE405/LE405 (rebuilt from casacore table)");
    EXPECT_EQ(f.TitleLine(0), "");
    EXPECT_EQ(f.TitleLine(4), "");
    // The constants record agrees with the header.
    bool sawDenum = false;
    for (int i = 0; i < f.ConstantCount(); ++i)
        if (f.ConstantName(i) == "DENUM") {
            sawDenum = true;
            EXPECT_EQ(f.ConstantValue(i), 405.0);
        }
    EXPECT_TRUE(sawDenum);
    // Entries 0..12 are present: ten bodies, the Sun (10), and the two angle entries 11 and 12. -1
    // and 13 are outside.
    for (int b = 0; b <= 12; ++b) EXPECT_TRUE(f.HasBody(b)) << b;
    EXPECT_FALSE(f.HasBody(13));
    EXPECT_FALSE(f.HasBody(-1));
    // Covers is half-open: the first JD is inside, the last JD and NaN are outside.
    EXPECT_TRUE(f.Covers(kFirst));
    EXPECT_FALSE(f.Covers(kLast));
    EXPECT_FALSE(f.Covers(std::nan("")));
}

TEST(DEFile, StatesAgreeWithJplephem)
{
    const std::vector<RefState> ref = LoadReference();
    // 949 rows are 13 entries times 73 instants.
    ASSERT_EQ(ref.size(), 949u);
    TDEFile f(DataPath("de405_1999_2001_be.bin"));
    const Extended au = f.AU();
    Extended worstPos = 0, worstVel = 0, worstAng = 0, worstAngVel = 0;
    for (const RefState& r : ref) {
        const TDEState s = f.State(r.body, r.jd);
        for (int j = 0; j < 3; ++j) {
            const Extended dp = std::fabs(s[static_cast<std::size_t>(j)] - r.v[j]);
            const Extended dv = std::fabs(s[static_cast<std::size_t>(j) + 3] - r.v[j + 3]);
            // Entries up to 10 are in km and km/day. The velocity difference is divided by the AU
            // to compare in AU/day.
            if (r.body <= 10) {
                EXPECT_LT(dp, 1e-6L) << "body " << r.body << " JD " << r.jd;        // 1 mm
                EXPECT_LT(dv / au, 1e-12L) << "body " << r.body << " JD " << r.jd;  // AU/day
                worstPos = std::max(worstPos, dp);
                worstVel = std::max(worstVel, dv / au);
            } else {
                // Radians; the libration rotation angle grows to hundreds of radians, so the
                // double-precision reference carries a relative rounding of about 1e-16.
                const Extended scale = 1.0L + std::fabs(static_cast<Extended>(r.v[j]));
                const Extended scaleV = 1.0L + std::fabs(static_cast<Extended>(r.v[j + 3]));
                EXPECT_LT(dp / scale, 1e-15L) << "body " << r.body << " JD " << r.jd;   // rad
                EXPECT_LT(dv / scaleV, 1e-14L) << "body " << r.body << " JD " << r.jd;  // rad/day
                worstAng = std::max(worstAng, dp / scale);
                worstAngVel = std::max(worstAngVel, dv / scaleV);
            }
        }
    }
    // Meeus' check value: the Moon 402,448.6 km from the Earth at JD 2451545.0.
    const TDEState m = f.State(9, 2451545.0);
    EXPECT_NEAR(static_cast<double>(std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2])), 402448.6, 0.1);
    std::printf(
        "DE405 file vs jplephem: max |dpos| %.3Le km, max |dvel| %.3Le AU/day, "
        "nutation/libration relative %.3Le, %.3Le\n",
        worstPos, worstVel, worstAng, worstAngVel);
}

TEST(DEFile, RecordBoundariesAndTheLastJD)
{
    TDEFile f(DataPath("de405_1999_2001_be.bin"));
    // Both sides of every inner record boundary give the same state (JPL fits are
    // continuous in position and velocity); 1e-9 day before the boundary.
    Extended worst = 0, worstV = 0;
    // Inner boundaries lie at kFirst + 32k for k = 1..23. The state just before each boundary,
    // carried forward linearly by dt, must meet the state at it.
    for (int k = 1; k < 24; ++k) {
        const double tb = kFirst + 32.0 * k;
        const double tn = tb - 1e-9;
        const Extended dt = tb - tn;  // exact in double
        for (int b = 0; b <= 10; ++b) {
            const TDEState before = f.State(b, tn);
            const TDEState at = f.State(b, tb);
            for (std::size_t j = 0; j < 3; ++j) {
                worst = std::max(worst, std::fabs(before[j] + before[j + 3] * dt - at[j]));
                worstV = std::max(worstV, std::fabs(before[j + 3] - at[j + 3]));
            }
        }
    }
    EXPECT_LT(worst, 1e-3L);   // km
    EXPECT_LT(worstV, 1e-3L);  // km/day
    std::printf("Record boundary jumps: position %.3Le km, velocity %.3Le km/day\n", worst, worstV);

    // The last JD is the end of record 24: State serves it (tau 1), the covering test not.
    const TDEState end = f.State(3, kLast);
    const double tn = kLast - 1e-7;
    const Extended dt = kLast - tn;
    const TDEState near = f.State(3, tn);
    for (std::size_t j = 0; j < 3; ++j)
        EXPECT_NEAR(static_cast<double>(end[j] - near[j]), static_cast<double>(end[j + 3] * dt), 1e-6);
    // BodyState applies the half-open covering test, so the same instant is rejected there.
    EXPECT_EQ(MessageOf([&] { f.BodyState(3, 2, false, kLast); }),
              "Julian date out of range.\r\n(File: " + DataPath("de405_1999_2001_be.bin") + " JDE: 2451920.5)");
}

TEST(DEFile, BodyStateUnitsAndChecks)
{
    const std::string name = DataPath("de405_1999_2001_be.bin");
    TDEFile f(name);
    // The BodyState calls vary the unit code and the Sun flag. With true, the Sun's state (entry
    // 10) is subtracted. Unit 0 divides all six components by the AU (AU and AU/day). Unit 1 keeps
    // km and divides velocity by 86400 (km/s). Unit 2 with false returns the raw entry in km and
    // km/day.
    const double t = 2451600.3;
    const TDEState mars = f.State(3, t), sun = f.State(10, t);
    const TDEState au = f.BodyState(3, 0, true, t);
    const TDEState kms = f.BodyState(3, 1, true, t);
    const TDEState kmd = f.BodyState(3, 2, false, t);
    for (std::size_t j = 0; j < 6; ++j) {
        EXPECT_NEAR(static_cast<double>(au[j]), static_cast<double>((mars[j] - sun[j]) / f.AU()), 1e-15);
        EXPECT_EQ(kmd[j], mars[j]);
    }
    for (std::size_t j = 0; j < 3; ++j) {
        EXPECT_EQ(kms[j], mars[j] - sun[j]);
        EXPECT_EQ(kms[j + 3], (mars[j + 3] - sun[j + 3]) / 86400.0L);
    }
    const TDEState moon = f.MoonState(0, t);
    // MoonState with unit 0 is entry 9 divided by the AU, component by component, exactly.
    for (std::size_t j = 0; j < 6; ++j) EXPECT_EQ(moon[j], f.State(9, t)[j] / f.AU());
    // Position-only calls give the same position.
    const TDEState posOnly = f.BodyState(3, 0, true, t, false);
    for (std::size_t j = 0; j < 3; ++j) EXPECT_EQ(posOnly[j], au[j]);

    // Entry 9 is refused by BodyState because the Moon is served by MoonState. -1 is refused as
    // not in the file.
    EXPECT_EQ(MessageOf([&] { f.BodyState(9, 0, false, t); }),
              "Body not allowed here.\r\n(File: " + name + " Body: 9)");
    EXPECT_EQ(MessageOf([&] { f.BodyState(-1, 0, false, t); }), "Body not in file.\r\n(File: " + name + " Body: -1)");
    // The JDE text drops a trailing ".0": kFirst - 0.5 prints as 2451152.
    EXPECT_EQ(MessageOf([&] { f.BodyState(0, 0, false, kFirst - 0.5); }),
              "Julian date out of range.\r\n(File: " + name + " JDE: 2451152)");
    // For NaN only the first 26 characters, up to the line break, are compared.
    EXPECT_EQ(MessageOf([&] { f.MoonState(0, std::nan("")); }).substr(0, 26), "Julian date out of range.\r");
}

// ---------------------------------------------------------------------------
// The block cache.

TEST(DEFile, BlockCacheCountsAndReplacesRoundRobin)
{
    TDEFile f(DataPath("de405_1999_2001_be.bin"));
    // Blocks are numbered 1..RecordCount, so 0 and 25 give no block.
    EXPECT_EQ(f.Block(0), nullptr);
    EXPECT_EQ(f.Block(25), nullptr);
    EXPECT_EQ(f.BlockRequests(), 0);
    // Consecutive half-day rows over the whole file read each record once.
    for (double t = kFirst; t < kLast; t += 0.5) {
        f.State(3, t);
        f.State(10, t);
    }
    EXPECT_EQ(f.FilledSlots(), 24);
    EXPECT_EQ(f.BlockRequests(), 2 * 1536);
    EXPECT_EQ(f.BlockHits(), 2 * 1536 - 24);

    // A file of 110 records: the 101st distinct block replaces the first one read.
    TempDir dir;
    // The big file keeps the header and constants and appends 110 copies of record 1 with
    // rewritten JDs. Only the header's last JD is updated, since the first JD is unchanged.
    std::vector<unsigned char> b = ReadAll(DataPath("de405_1999_2001_be.bin"));
    std::vector<unsigned char> rec(b.begin() + static_cast<long>(RecordAt(1)),
                                   b.begin() + static_cast<long>(RecordAt(2)));
    b.resize(RecordAt(1));
    for (int k = 1; k <= 110; ++k) {
        PutReal(rec, 0, kFirst + 32.0 * (k - 1));
        PutReal(rec, 8, kFirst + 32.0 * k);
        b.insert(b.end(), rec.begin(), rec.end());
    }
    PutReal(b, kOffLast, kFirst + 32.0 * 110);
    WriteAll(dir.Path() + "big.405", b);
    TDEFile big(dir.Path() + "big.405");
    ASSERT_EQ(big.RecordCount(), 110);
    // Blocks 1..100 fill the 100 slots in order, so slot 0 holds block 1.
    for (int k = 1; k <= 100; ++k) ASSERT_NE(big.Block(k), nullptr);
    EXPECT_EQ(big.SlotBlock(0), 1);
    EXPECT_EQ(big.FilledSlots(), 100);
    // The 101st distinct block goes to slot 0, the next slot in the round-robin, and replaces
    // block 1.
    ASSERT_NE(big.Block(101), nullptr);
    EXPECT_EQ(big.SlotBlock(0), 101);
    EXPECT_EQ(big.SlotBlock(1), 2);
    const std::int64_t hits = big.BlockHits();
    // Block 2 is still in slot 1 and counts as a hit.
    big.Block(2);
    EXPECT_EQ(big.BlockHits(), hits + 1);
    // Block 1 is a miss. It takes slot 1, the next in rotation, and replaces block 2. The total is
    // 100 + 1 + 1 + 1 = 103 requests, of which one is a hit.
    big.Block(1);  // was replaced: read again into slot 2
    EXPECT_EQ(big.BlockHits(), hits + 1);
    EXPECT_EQ(big.SlotBlock(1), 1);
    EXPECT_EQ(big.FilledSlots(), 100);
    EXPECT_EQ(big.BlockRequests(), 103);
}

// ---------------------------------------------------------------------------
// Damaged files: the messages, no crash, nothing read outside a record.

TEST(DEFile, DamagedFilesGiveTheirMessages)
{
    TempDir dir;
    // Each case damages a fresh copy of the good file and is written over the same path. Every
    // case must fail in the constructor with the header message for that path.
    const std::vector<unsigned char> good = ReadAll(DataPath("de405_1999_2001_be.bin"));
    const std::string header = "Error reading ephemeris file header.\r\n(File: ";
    struct Case {
        const char* what;
        std::function<void(std::vector<unsigned char>&)> damage;
    };
    const std::vector<Case> cases = {
        {"empty", [](auto& b) { b.clear(); }},
        {"truncated header", [](auto& b) { b.resize(1000); }},
        {"truncated constants", [](auto& b) { b.resize(kRecLen + 100); }},
        {"DE number other than the DENUM constant", [](auto& b) { PutInt(b, kOffDE, 999); }},
        {"negative DE number", [](auto& b) { PutInt(b, kOffDE, -405); }},
        {"NCON 401", [](auto& b) { PutInt(b, kOffNcon, 401); }},
        {"NCON negative", [](auto& b) { PutInt(b, kOffNcon, -1); }},
        {"span 0", [](auto& b) { PutReal(b, kOffSpan, 0.0); }},
        {"span NaN", [](auto& b) { PutReal(b, kOffSpan, std::nan("")); }},
        {"last before first", [](auto& b) { PutReal(b, kOffLast, kFirst - 1); }},
        {"Moon past the record", [](auto& b) { PutInt(b, kOffIpt + 9 * 12, 1000); }},
        {"Sun start 1", [](auto& b) { PutInt(b, kOffIpt + 10 * 12, 1); }},
        {"Mercury degree 15", [](auto& b) { PutInt(b, kOffIpt + 4, 16); }},
        {"Mercury 9 sub-intervals", [](auto& b) { PutInt(b, kOffIpt + 8, 9); }},
        {"huge coefficient count", [](auto& b) { PutInt(b, kOffIpt + 4, 0x7fffffff); }},
        {"nutations past the record", [](auto& b) { PutInt(b, kOffIpt + 11 * 12, 1010); }},
        {"librations past the record", [](auto& b) { PutInt(b, kOffIpt + 12 * 12 + 4, 900); }},
        // The byte order mark: a DE number plausible big-endian, NCON only little-endian.
        {"NCON in the other byte order", [](auto& b) { std::reverse(b.begin() + kOffNcon, b.begin() + kOffNcon + 4); }},
        {"DE number 0", [](auto& b) { PutInt(b, kOffDE, 0); }},
        {"DE number 10000", [](auto& b) { PutInt(b, kOffDE, 10000); }},
        {"NCON 8193", [](auto& b) { PutInt(b, kOffNcon, 8193); }},
        // A version the length table does not list: the length comes from the pointers.
        {"unknown version, absurd Moon pointer",
         [](auto& b) {
             // SetVersion keeps the header and DENUM in agreement, so only the pointer damage
             // decides the outcome.
             SetVersion(b, 999);
             PutInt(b, kOffIpt + 9 * 12, 0x7fff0000);
         }},
        {"unknown version, record length beyond 64 kB",
         [](auto& b) {
             SetVersion(b, 999);
             PutInt(b, kOffIpt + 12 * 12, 8200);
         }},
        {"unknown version, pointers shorter than the records",
         [](auto& b) {
             SetVersion(b, 999);
             // The three zeros at 2844 clear the libration pointer entry, which is stored after
             // the DE number.
             for (int i = 0; i < 3; ++i) PutInt(b, 2844 + 4 * static_cast<std::size_t>(i), 0);  // no librations
         }},
        {"unknown version, 401 constants but no room for their names",
         [](auto& b) {
             SetVersion(b, 999);
             PutInt(b, kOffNcon, 401);
             // The file is cut to 3 bytes past 2856, where the names of constants beyond 400 would
             // begin.
             b.resize(2856 + 3);
         }},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> b = good;
        c.damage(b);
        const std::string path = dir.Path() + "bad.405";
        WriteAll(path, b);
        EXPECT_EQ(MessageOf([&] { TDEFile f(path); }), header + path + ")") << c.what;
    }

    // A missing file has its own message, distinct from the header message.
    EXPECT_EQ(MessageOf([&] { TDEFile f(dir.Path() + "none.405"); }),
              "Ephemeris file does not exist.\r\n(File: " + dir.Path() + "none.405)");

    // Data records missing at the end: the header is fine, the record is not.
    std::vector<unsigned char> cut = good;
    // Cutting the file 1000 bytes into record 11 leaves records 1..10 whole. The partial record is
    // not counted.
    cut.resize(RecordAt(11) + 1000);
    const std::string cutPath = dir.Path() + "cut.405";
    WriteAll(cutPath, cut);
    TDEFile f(cutPath);
    EXPECT_EQ(f.RecordCount(), 10);
    EXPECT_NO_THROW(f.State(0, kFirst + 10.0));
    // The header still claims the full span, so the instant passes the range check. It lies in
    // block 15 + 1 = 16 and fails when that block is read.
    EXPECT_EQ(MessageOf([&] { f.State(0, kFirst + 32.0 * 15 + 1); }),
              "Error reading ephemeris block.\r\n(File: " + cutPath + " Block: 16)");

    // A record whose own times are unusable.
    std::vector<unsigned char> badTimes = good;
    // Record 3 gets a NaN start JD. Record 4's end JD is set to its own start, which gives it zero
    // length.
    PutReal(badTimes, RecordAt(3), std::nan(""));
    PutReal(badTimes, RecordAt(4) + 8, GetReal(good, RecordAt(4)));  // zero-length record
    const std::string btPath = dir.Path() + "times.405";
    WriteAll(btPath, badTimes);
    TDEFile g(btPath);
    // kFirst + 64.5 falls in block 3, since 64.5 / 32 = 2.02, and kFirst + 96.5 falls in block 4.
    // Both fail, while kFirst + 130.0 in block 5 still serves.
    EXPECT_EQ(MessageOf([&] { g.State(2, kFirst + 64.5); }),
              "Error reading ephemeris block.\r\n(File: " + btPath + " Block: 3)");
    EXPECT_EQ(MessageOf([&] { g.State(2, kFirst + 96.5); }),
              "Error reading ephemeris block.\r\n(File: " + btPath + " Block: 4)");
    EXPECT_NO_THROW(g.State(2, kFirst + 130.0));
}

// ---------------------------------------------------------------------------
// Byte order, and versions the length table does not list.

TEST(DEFile, LittleEndianCopyReadsBackIdentical)
{
    // The same JPL records converted by tools/refdata/make_defile_fixtures.py.
    TDEFile be(DataPath("de405_1999_2001_be.bin"));
    // The little-endian fixture holds the first 8 of the same records, so it ends at kFirst + 256.
    TDEFile le(DataPath("de405_1998_1999_le.bin"));
    EXPECT_EQ(be.ByteOrder(), TDEByteOrder::Big);
    EXPECT_EQ(le.ByteOrder(), TDEByteOrder::Little);
    EXPECT_EQ(le.DENumber(), 405);
    EXPECT_EQ(le.RecordLength(), 8144);
    // DE405 is in the record-length table, so its length is not derived from the pointers.
    EXPECT_FALSE(le.RecordLengthDerived());
    EXPECT_EQ(le.RecordCount(), 8);
    EXPECT_EQ(le.FirstJD(), kFirst);
    EXPECT_EQ(le.LastJD(), kFirst + 8 * 32.0);
    EXPECT_EQ(le.ConstantCount(), be.ConstantCount());
    for (int i = 0; i < be.ConstantCount(); ++i) {
        EXPECT_EQ(le.ConstantName(i), be.ConstantName(i));
        EXPECT_EQ(le.ConstantValue(i), be.ConstantValue(i));
    }
    EXPECT_EQ(le.AU(), be.AU());
    EXPECT_EQ(le.EMRAT(), be.EMRAT());
    EXPECT_EQ(le.TitleLine(1), be.TitleLine(1));
    int compared = 0;
    // Steps of 0.37 day over 256 days give about 692 instants, times 13 entries, so more than 8000
    // comparisons. Every one must be bit-identical across the two byte orders.
    for (double t = kFirst; t <= le.LastJD(); t += 0.37) {
        for (int body = 0; body <= 12; ++body) {
            const TDEState a = be.State(body, t), b = le.State(body, t);
            for (std::size_t j = 0; j < 6; ++j) ASSERT_EQ(a[j], b[j]) << body << " " << t;
            ++compared;
        }
    }
    EXPECT_GT(compared, 8000);
}

TEST(DEFile, UnknownVersionTakesItsRecordLengthFromThePointers)
{
    TempDir dir;
    const std::vector<unsigned char> good = ReadAll(DataPath("de405_1999_2001_be.bin"));
    TDEFile reference(DataPath("de405_1999_2001_be.bin"));

    // DE421 (not in the length table), same layout: the pointers give 1018 reals.
    std::vector<unsigned char> b = good;
    SetVersion(b, 421);
    WriteAll(dir.Path() + "any name", b);
    TDEFile f(dir.Path() + "any name");
    EXPECT_EQ(f.DENumber(), 421);
    // 421 is not in the table, so the length comes from the pointers. Their highest coefficient
    // ends at real 1018, and 1018 * 8 = 8144 bytes.
    EXPECT_TRUE(f.RecordLengthDerived());
    EXPECT_EQ(f.RecordLength(), 8144);
    EXPECT_EQ(f.RecordCount(), 24);
    for (double t : {kFirst, 2451545.0, kLast - 1e-6})
        for (int body = 0; body <= 12; ++body) {
            const TDEState x = f.State(body, t), y = reference.State(body, t);
            for (std::size_t j = 0; j < 6; ++j) EXPECT_EQ(x[j], y[j]) << body;
        }

    // The layout of DE430t/DE440t: more than 400 constants, their names after
    // the libration pointers, then the lunar mantle (absent) and TT-TDB
    // pointers; TT-TDB adds 2 reals to every record (8160 bytes).
    constexpr std::size_t kLen = 8160;
    constexpr int kNcon = 402;
    // The file has 26 records of 8160 bytes: header, constants, and 24 data records. It starts
    // zeroed, so the lunar mantle pointers read as absent.
    std::vector<unsigned char> t(kLen * 26, 0);
    std::copy(good.begin(), good.begin() + 2856, t.begin());
    PutInt(t, kOffDE, 440);
    PutInt(t, kOffNcon, kNcon);
    // The names of constants 401 and 402, six characters each, fill 2856..2867. The mantle
    // pointers follow at 2868, then TT-TDB at 2880.
    const std::string extra = "TTDB01TTDB02";
    std::copy(extra.begin(), extra.end(), t.begin() + 2856);
    const std::size_t ptrs = 2856 + 12;
    // TT-TDB starts at real 1019, right after the DE405 coefficients, and has 2 coefficients in 1
    // sub-interval. This gives 1020 reals, which is 8160 bytes.
    PutInt(t, ptrs + 12, 1019);  // TT-TDB: start, 2 coefficients, 1 sub-interval
    PutInt(t, ptrs + 16, 2);
    PutInt(t, ptrs + 20, 1);
    // The first 156 constants come from the fixture and the rest take their own index as value, so
    // ConstantValue(401) is 401.
    for (int i = 0; i < kNcon; ++i)
        PutReal(t, kLen + static_cast<std::size_t>(i) * 8,
                i < 156 ? GetReal(good, kRecLen + static_cast<std::size_t>(i) * 8) : i);
    // DENUM must agree with the header's 440 or the header is rejected.
    PutReal(t, kLen, 440.0);  // DENUM
    for (int k = 1; k <= 24; ++k) {
        // Each data record takes the whole DE405 record, and the TT-TDB reals follow at byte 8144
        // within it.
        std::copy(good.begin() + static_cast<long>(RecordAt(k)),
                  good.begin() + static_cast<long>(RecordAt(k) + kRecLen),
                  t.begin() + static_cast<long>((k + 1) * kLen));
        PutReal(t, (k + 1) * kLen + kRecLen, 1.5e-3);  // the TT-TDB coefficients
    }
    WriteAll(dir.Path() + "lnxp1999p2001.440", t);
    TDEFile g(dir.Path() + "lnxp1999p2001.440");
    EXPECT_EQ(g.DENumber(), 440);
    EXPECT_EQ(g.RecordLength(), 8160);
    EXPECT_EQ(g.ConstantCount(), kNcon);
    EXPECT_EQ(g.ConstantName(0), "DENUM");
    EXPECT_EQ(g.ConstantName(400), "TTDB01");
    EXPECT_EQ(g.ConstantName(401), "TTDB02");
    EXPECT_EQ(g.ConstantValue(401), 401.0);
    for (double time : {kFirst, 2451545.0, kLast - 1e-6})
        for (int body = 0; body <= 12; ++body) {
            const TDEState x = g.State(body, time), y = reference.State(body, time);
            for (std::size_t j = 0; j < 6; ++j) EXPECT_EQ(x[j], y[j]) << body;
        }
    // Cut in the middle of a record: the whole records still serve, the rest
    // is reported as a missing block.
    t.resize(10 * kLen + 4000);
    WriteAll(dir.Path() + "cut.440", t);
    TDEFile c(dir.Path() + "cut.440");
    EXPECT_EQ(c.RecordCount(), 8);
    EXPECT_NO_THROW(c.State(3, kFirst + 8 * 32.0 - 0.5));
    EXPECT_EQ(MessageOf([&] { c.State(3, kFirst + 8 * 32.0 + 0.5); }),
              "Error reading ephemeris block.\r\n(File: " + dir.Path() + "cut.440 Block: 9)");
}

TEST(DEFile, AFileWithoutConstants)
{
    // NCON 0 (found by fuzzing: nothing to read, nothing to convert).
    TempDir dir;
    std::vector<unsigned char> b = ReadAll(DataPath("de405_1998_1999_le.bin"));
    // NCON is zeroed in place; all four bytes are zero in either byte order.
    std::fill(b.begin() + kOffNcon, b.begin() + kOffNcon + 4, 0);
    WriteAll(dir.Path() + "noconst", b);
    TDEFile f(dir.Path() + "noconst");
    EXPECT_EQ(f.ConstantCount(), 0);
    // An index past the constant count reads as 0.0 rather than throwing.
    EXPECT_EQ(f.ConstantValue(0), 0.0);
    TDEFile g(DataPath("de405_1998_1999_le.bin"));
    // Without constants the coefficients still give the same Moon state as the intact file.
    const TDEState x = f.State(9, 2451200.5), y = g.State(9, 2451200.5);
    for (std::size_t j = 0; j < 6; ++j) EXPECT_EQ(x[j], y[j]);
}

// ---------------------------------------------------------------------------
// The list of files.

TEST(DEFileList, SortsFindsTheFileAndChecksTheVersion)
{
    TempDir dir;
    // Alphabetical order is the reverse of time order.
    WriteAll(dir.Path() + "unxp2000.405", ReadAll(DataPath("de405_1999_2001_be.bin")));
    WriteAll(dir.Path() + "unxp1000.405", Shifted(768.0));
    WriteAll(dir.Path() + "other.txt", {1, 2, 3});
    TDEFileList list;
    list.Load(dir.Path(), "unx*.405");
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.File(0).FirstJD(), kFirst);
    EXPECT_EQ(list.FirstJD(), kFirst);
    EXPECT_EQ(list.LastJD(), kLast + 768.0);
    EXPECT_EQ(list.DENumber(), 405);
    EXPECT_EQ(list.Title(), "JPL Planetary Ephemeris DE405/LE405 (rebuilt from casacore table)");
    EXPECT_DOUBLE_EQ(static_cast<double>(list.EMRAT()), 81.30056);
    EXPECT_TRUE(list.HasBody(12));
    // The last JD of the first file is served by the second; the very end by none.
    EXPECT_EQ(&list.FileFor(kLast), &list.File(1));
    EXPECT_EQ(&list.FileFor(kLast - 1e-6), &list.File(0));
    EXPECT_EQ(MessageOf([&] { list.FileFor(kLast + 768.0); }), "JDE out of valid range.\r\n(JDE: 2452688.5)");
    EXPECT_EQ(MessageOf([&] { list.MoonState(0, kFirst - 1); }), "JDE out of valid range.\r\n(JDE: 2451151.5)");
    // The shifted file holds the same coefficients 768 days later.
    const TDEState a = list.BodyState(4, 2, false, 2451600.25);
    const TDEState b = list.BodyState(4, 2, false, 2451600.25 + 768.0);
    for (std::size_t j = 0; j < 6; ++j) EXPECT_EQ(a[j], b[j]);

    // Loading again clears the list first.
    EXPECT_EQ(MessageOf([&] { list.Load(dir.Path(), "unx*.406"); }),
              "Could not open ephemeris files.\r\n(" + dir.Path() + "unx*.406)");
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_FALSE(list.HasBody(0));

    // Another DE number (same record length) or another title under the mask.
    std::vector<unsigned char> other = Shifted(-768.0);
    // DE403 has the same record length, so only the DE number tells the files apart.
    PutInt(other, kOffDE, 403);
    PutReal(other, kRecLen, 403.0);  // the "DENUM" constant says so too
    WriteAll(dir.Path() + "unxp0500.405", other);
    EXPECT_EQ(MessageOf([&] { list.Load(dir.Path(), "unx*.405"); }), "Ephemeris contains different DE versions.");
    other = Shifted(-768.0);
    // Changing one title byte also counts as another version.
    other[30] = 'X';
    WriteAll(dir.Path() + "unxp0500.405", other);
    EXPECT_EQ(MessageOf([&] { list.Load(dir.Path(), "unx*.405"); }), "Ephemeris contains different DE versions.");
    // A damaged file aborts the load with its own message.
    WriteAll(dir.Path() + "unxp0500.405", {0, 1});
    EXPECT_EQ(MessageOf([&] { list.Load(dir.Path(), "unx*.405"); }),
              "Error reading ephemeris file header.\r\n(File: " + dir.Path() + "unxp0500.405)");
}

TEST(DEFileList, MixedDE405AndDE406Files)
{
    TempDir dir;
    WriteAll(dir.Path() + "unxp2000.405", ReadAll(DataPath("de405_1999_2001_be.bin")));
    // A DE406 header (record length 5824) with the same pointers, under the 405 mask.
    std::vector<unsigned char> b = Shifted(768.0);
    // The 406 header keeps 405 pointers, which need 8144-byte records and overflow DE406's
    // 5824-byte records from the table.
    PutInt(b, kOffDE, 406);
    PutReal(b, kRecLen, 406.0);  // the "DENUM" constant
    WriteAll(dir.Path() + "unxp2050.405", b);
    TDEFileList list;
    EXPECT_EQ(MessageOf([&] { list.Load(dir.Path(), "unx*.405"); }),
              "Error reading ephemeris file header.\r\n(File: " + dir.Path() + "unxp2050.405)");
    // Pointers trimmed to fit 5824-byte records and the constants moved to
    // the second 5824-byte record: the header reads, the versions differ.
    for (int body = 0; body < 13; ++body) {
        // Each entry becomes start 3, 2 coefficients, 1 sub-interval, which fits 5824 bytes. The
        // 13th entry is at 2844, after the DE number.
        const std::size_t at = body < 12 ? kOffIpt + static_cast<std::size_t>(body) * 12 : 2844;
        PutInt(b, at, 3);
        PutInt(b, at + 4, 2);
        PutInt(b, at + 8, 1);
    }
    // The 156 constants are moved to offset 5824, where the constants record of a 5824-byte layout
    // begins. The header then reads, and only the version check fails.
    std::copy(b.begin() + kRecLen, b.begin() + kRecLen + 156 * 8, b.begin() + 5824);
    WriteAll(dir.Path() + "unxp2050.405", b);
    EXPECT_EQ(MessageOf([&] { list.Load(dir.Path(), "unx*.405"); }), "Ephemeris contains different DE versions.");
}

// ---------------------------------------------------------------------------
// TDExxx.

class DExxxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteAll(dir_.Path() + "unxp2000.405", ReadAll(DataPath("de405_1999_2001_be.bin")));
        src_ = std::make_unique<TDExxx>(dir_.Path(), "unx*.405");
        // The same two flags are set on the DE404 series below, so both sources treat the test
        // instants alike.
        src_->TimeIsET = 1;
        src_->EvaluateDeltaT = 0;
    }
    TempDir dir_;
    std::unique_ptr<TDExxx> src_;
};

TEST_F(DExxxTest, DescriptionAndBodies)
{
    TDExxx& s = *src_;
    EXPECT_EQ(s.DENumber, 405);
    EXPECT_EQ(s.Description, "JPL Planetary Ephemeris DE405/LE405 (rebuilt from casacore table)");
    EXPECT_EQ(s.FirstJD, kFirst);
    EXPECT_EQ(s.LastJD, kLast);
    EXPECT_DOUBLE_EQ(static_cast<double>(s.AUinKm), 149597870.691);
    EXPECT_DOUBLE_EQ(static_cast<double>(s.EMRAT), 81.30056);
    // Entries 0..10 and the Earth (13) are offered. The angle entries 11 and 12 are offered
    // through HasNutations and HasLibrations instead.
    for (int b = 0; b <= 10; ++b) EXPECT_TRUE(s.HasBody(b)) << b;
    EXPECT_TRUE(s.HasBody(13));
    for (int b : {-1, 11, 12, 14, 17}) EXPECT_FALSE(s.HasBody(b)) << b;
    EXPECT_TRUE(s.HasNutations());
    EXPECT_TRUE(s.HasLibrations());
    EXPECT_EQ(MessageOf([&] { s.Compute(11, 2451545.0); }), "Ephemeris does not contain body.\r\n(DE405 Body: 11)");
    // Compute keeps the half-open span: the last JD is out of range.
    EXPECT_EQ(MessageOf([&] { s.Compute(0, kLast); }), "Julian date out of range.\r\n(DE405 JDE: 2451920.5)");
    // The Sun in this default frame gives a zero position, and its spherical triple is (0, 0, 1).
    s.Compute(10, 2451545.0);
    EXPECT_EQ(s.Position, (TVector{0, 0, 0}));
    EXPECT_EQ(s.Spherical, (TVector{0, 0, 1}));
}

TEST_F(DExxxTest, ComputeFramesUnitsAndTheEarth)
{
    TDExxx& s = *src_;
    TDEFile f(DataPath("de405_1999_2001_be.bin"));
    const double t = 2451700.75;
    // Frame 1, J2000: the file's heliocentric state in AU.
    s.Compute(5, t);
    // In the default frame Compute gives the file's Sun-relative state in AU and AU/day, as
    // BodyState with unit 0 gives it.
    const TDEState sat = f.BodyState(5, 0, true, t);
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(s.Position[j], sat[static_cast<std::size_t>(j)]);
        EXPECT_EQ(s.Velocity[j], sat[static_cast<std::size_t>(j) + 3]);
    }
    // Spherical[2] is the distance, the length of Position.
    EXPECT_NEAR(static_cast<double>(s.Spherical[2]), static_cast<double>(Norm(s.Position)), 1e-15);

    // Earth = EMB - Moon / (EMRAT + 1).
    s.Compute(13, t);
    const TVector earthP = s.Position, earthV = s.Velocity;
    s.Compute(2, t);
    const TVector embP = s.Position, embV = s.Velocity;
    s.Compute(9, t);
    for (int j = 0; j < 3; ++j) {
        EXPECT_NEAR(static_cast<double>(earthP[j]), static_cast<double>(embP[j] - s.Position[j] / (s.EMRAT + 1)),
                    1e-17);
        EXPECT_NEAR(static_cast<double>(earthV[j]), static_cast<double>(embV[j] - s.Velocity[j] / (s.EMRAT + 1)),
                    1e-19);
    }
    // The Earth is 4300 .. 5000 km from the EMB (the Moon's distance / 82.3).
    EXPECT_NEAR(static_cast<double>(Norm({earthP[0] - embP[0], earthP[1] - embP[1], earthP[2] - embP[2]}) * s.AUinKm),
                4650.0, 350.0);

    // Units: km and km/s.
    s.Compute(9, t);
    const TVector moonAU = s.Position, moonV = s.Velocity;
    // UnitsKm switches to km and km/s. The velocity is AU/day times AUinKm divided by 86400.
    s.UnitsKm = 1;
    s.Compute(9, t);
    for (int j = 0; j < 3; ++j) {
        EXPECT_NEAR(static_cast<double>(s.Position[j]), static_cast<double>(moonAU[j] * s.AUinKm), 1e-9);
        EXPECT_NEAR(static_cast<double>(s.Velocity[j]), static_cast<double>(moonV[j] * s.AUinKm / 86400), 1e-12);
    }
    EXPECT_NEAR(static_cast<double>(s.Spherical[2]), static_cast<double>(Norm(s.Position)), 1e-8);
    s.UnitsKm = 0;

    // Position only: bit-identical position, no velocity.
    s.Compute(3, t);
    const TVector full = s.Position, fullS = s.Spherical;
    // With NeedVelocity 0 the position and spherical triple are bit-identical, and Velocity is
    // zeroed.
    s.NeedVelocity = 0;
    s.Compute(3, t);
    EXPECT_EQ(s.Position, full);
    EXPECT_EQ(s.Spherical, fullS);
    EXPECT_EQ(s.Velocity, (TVector{0, 0, 0}));
    s.NeedVelocity = 1;

    // Frame 0 with nutation: the longitude of Position is the mean one; Spherical adds dpsi.
    s.Frame = 0;
    s.EquinoxJ2000 = 0;
    s.ApplyNutation = 1;
    s.Compute(4, t);
    // NutationAngles(t) comes first so that Nutation() holds the angles for t.
    NutationAngles(t);
    const Extended dpsi = Nutation().DPsi;
    EXPECT_NEAR(static_cast<double>(s.Spherical[0] - std::atan2(s.Position[1], s.Position[0])),
                static_cast<double>(dpsi), 1e-15);
    // Frame 1 of date with nutation: the vectors stay mean, the spherical triple is true.
    s.Frame = 1;
    s.Compute(4, t);
    const TVector withNutation = s.Position;
    TVector q = s.Position;
    Nutate(q, t);
    const TVector qs = ToSpherical(q);
    EXPECT_NEAR(static_cast<double>(s.Spherical[0]), static_cast<double>(qs[0]), 1e-15);
    EXPECT_NEAR(static_cast<double>(s.Spherical[1]), static_cast<double>(qs[1]), 1e-15);
    s.ApplyNutation = 0;
    s.Compute(4, t);
    EXPECT_EQ(s.Position, withNutation);
}

TEST_F(DExxxTest, AgreesWithTheDE404SeriesWithinItsPublishedError)
{
    // The correction mode is process-wide and is set back to 0 at the end. Only EXPECTs are used,
    // so the reset always runs.
    SetPlanetCorrectionMode(2);
    TDE404 series;
    series.TimeIsET = 1;
    series.EvaluateDeltaT = 0;
    TDExxx& s = *src_;
    const char* names[] = {"Mercury", "Venus",  "EMB",     "Mars",  "Jupiter",
                           "Saturn",  "Uranus", "Neptune", "Pluto", "Moon"};
    // worst is indexed by entry number up to 13. Index 13 has no name in names and is printed as
    // "Earth".
    Extended worst[14] = {};
    for (double t : {2451160.3, 2451300.25, 2451544.5, 2451545.0, 2451700.75, 2451800.6, 2451910.125}) {
        for (int b : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13}) {
            s.Compute(b, t);
            series.Compute(b, t);
            const Extended ang = Angle(s.Position, series.Position) * kRadToArcsec;
            worst[b] = std::max(worst[b], ang);
            // Published fit of the series to DE404 (DE404 and DE405 agree to a few mas here);
            // the lunar series about 1" (3" allowed).
            const Extended tol = b <= 3 || b == 13 ? 0.2L : b == 8 ? 1.0L : b == 9 ? 3.0L : 0.6L;
            EXPECT_LT(ang, tol) << b << " JD " << t;
            const Extended dr = std::fabs(Norm(s.Position) - Norm(series.Position)) * s.AUinKm;
            // Only the Moon's distance is also checked, to 5 km.
            if (b == 9) {
                EXPECT_LT(dr, 5.0L) << "Moon distance, km, JD " << t;
            }
        }
    }
    std::cout << "Largest differences DE405 file vs DE404 series (1999-2001), arcseconds:\n";
    for (int b : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13})
        std::printf("  %-8s %.4Lf\n", b == 13 ? "Earth" : names[b], worst[b]);
    SetPlanetCorrectionMode(0);
}

// ---------------------------------------------------------------------------
// The engine's creation.

TEST(DEFileSource, EngineCreatesTheFileSourceWhenEveryFileIsThere)
{
    TempDir dir;
    const std::vector<unsigned char> fixture = ReadAll(DataPath("de405_1999_2001_be.bin"));
    // The DE405 name list runs from unxp1600 to unxp2150, twelve names. DE404 has no files, which
    // matches the series used for it.
    const std::vector<std::string> names = DEExpectedFiles(405);
    ASSERT_EQ(names.size(), 12u);
    EXPECT_EQ(names.front(), "unxp1600.405");
    EXPECT_EQ(names.back(), "unxp2150.405");
    EXPECT_EQ(DEExpectedFiles(406).size(), 20u);
    EXPECT_EQ(DEExpectedFiles(406).back(), "unxm3000.406");
    EXPECT_EQ(DEExpectedFiles(202).size(), 2u);
    EXPECT_EQ(DEExpectedFiles(403).size(), 3u);
    EXPECT_EQ(DEExpectedFiles(200).size(), 12u);
    EXPECT_TRUE(DEExpectedFiles(404).empty());
    EXPECT_EQ(DERecordLength(102), 6184);
    EXPECT_EQ(DERecordLength(202), 6608);
    EXPECT_EQ(DERecordLength(406), 5824);
    // A DE number missing from the table gives record length 0.
    EXPECT_EQ(DERecordLength(407), 0);

    // Eleven of twelve files: not available.
    for (std::size_t i = 1; i < names.size(); ++i) WriteAll(dir.Path() + names[i], fixture);
    EXPECT_FALSE(DEFilesAvailable(405, dir.Path()));
    EXPECT_EQ(MessageOf([&] { TEphemeris e(405, dir.Path()); }), "Could not initialize ephemeris.");
    WriteAll(dir.Path() + names[0], fixture);
    EXPECT_TRUE(DEFilesAvailable(405, dir.Path()));
    // The directory text without its final separator works too.
    std::string bare = dir.Path();
    bare.pop_back();
    // The directory text without its separator must still find the files.
    TEphemeris eph(405, bare);
    EXPECT_EQ(eph.DENumber(), 405);
    EXPECT_EQ(eph.FirstJD(), kFirst);
    EXPECT_EQ(eph.LastJD(), kLast);
    // No files exist for 200, 202, 403, 406 or 407, and 0 and -1 are not DE numbers. Every one of
    // them gives the same message.
    for (int de : {200, 202, 403, 406, 407, 0, -1})
        EXPECT_EQ(MessageOf([&] { TEphemeris e(de, dir.Path()); }), "Could not initialize ephemeris.") << de;
    // A damaged file of the list: creation fails as a whole.
    WriteAll(dir.Path() + names[3], {1, 2, 3});
    EXPECT_EQ(MessageOf([&] { TEphemeris e(405, dir.Path()); }), "Could not initialize ephemeris.");
}
