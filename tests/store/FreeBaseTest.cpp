// TFreeBase: the file format against fixtures from an independent writer
// (tools/refdata/make_freebase_fixtures.py: Python struct + zlib), path
// resolution, activation with every open flag, error codes, damaged and
// forged files, and saves that never lose the old file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "store/FreeBase.hpp"

namespace fs = std::filesystem;
using namespace mv;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadBytes(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& p, const Bytes& b)
{
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

Bytes Fixture(const char* name)
{
    return ReadBytes(fs::path(MV_TEST_DIR) / "data" / name);
}

std::uint32_t U32At(const Bytes& b, std::size_t at)
{
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

double DoubleAt(const Bytes& b, std::size_t at)
{
    double v;
    std::memcpy(&v, b.data() + at, 8);
    return v;
}

// Local time now as days since 1899-12-30 0h, computed here independently.
double LocalNowDays()
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // 25569 is the number of days from 1899-12-30 to 1970-01-01, and tm_gmtoff moves UTC seconds
    // to local time. For example, t = 0 in a zone one hour east of UTC gives 25569 + 3600 / 86400
    // = 25569.041666…, which is the same unit the store uses for its created and saved dates.
    return 25569.0 + static_cast<double>(t + tm.tm_gmtoff) / 86400.0;
}

// Compares two files byte for byte outside the given [from, to) ranges.
void ExpectSameOutside(const Bytes& got, const Bytes& want, std::initializer_list<std::pair<int, int>> skip)
{
    // The sizes must match before any byte is compared. ASSERT only returns from this helper, so
    // the calling test keeps running after a size mismatch.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        bool skipped = false;
        // Ranges are half-open, so {18, 26} skips exactly the eight bytes of the double stored at
        // offsets 18 to 25.
        for (auto [from, to] : skip) skipped = skipped || (static_cast<int>(i) >= from && static_cast<int>(i) < to);
        if (!skipped && got[i] != want[i]) {
            // Only the first differing offset is reported, which keeps one failure per compared
            // file instead of thousands.
            ADD_FAILURE() << "first difference at offset " << i;
            return;
        }
    }
}

std::string Repeat(char c, std::size_t n)
{
    return std::string(n, c);
}

// Each test works in its own fresh directory named after the process id and the test name, so
// concurrent runs don't share files.
class FreeBaseTest : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / ("mv_freebase_" + std::to_string(::getpid()) + "_" + info->name());
        // Clears anything left behind by an earlier run that stopped before TearDown.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        std::error_code ec;
        // Owner permissions are added back before the removal so the tree can be walked. Errors
        // are collected rather than thrown, so cleanup never fails a test.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    // Writes the bytes into the test directory and returns the full path, ready for SetFileName.
    fs::path Put(const char* name, const Bytes& b)
    {
        WriteBytes(dir / name, b);
        return dir / name;
    }
    // Lists the file names in the test directory. This is used to prove that a failed save left no
    // extra file behind.
    std::vector<std::string> DirNames() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        return names;
    }
};

}  // namespace

TEST(FreeBaseChecksum, IsTheComplementOfTheStandardCrc32)
{
    // The CRC-32 check value of "123456789" is 0xCBF43926 (IEEE 802.3 / zlib).
    const std::string text = "123456789";
    // FBChecksum yields the bitwise complement of the standard CRC-32, so the well-known check
    // value appears inverted.
    EXPECT_EQ(FBChecksum(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), ~0xCBF43926u);
    // The standard CRC-32 of no bytes is 0, so its complement is all ones.
    EXPECT_EQ(FBChecksum(nullptr, 0), 0xFFFFFFFFu);
    // Continuing a register equals one pass over the joined bytes.
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    // The third argument carries on from an earlier result. Four bytes and then the remaining five
    // must equal one pass over all nine, which lets a caller checksum a buffer in pieces.
    EXPECT_EQ(FBChecksum(p + 4, 5, FBChecksum(p, 4)), FBChecksum(p, 9));
}

TEST(FreeBaseX87, KnownBitPatternsBothWays)
{
    // Each case pairs a value with its expected 16-bit sign-and-exponent word and its 64-bit
    // mantissa with the explicit integer bit. For example, 2451545.0 lies between 2^21 and 2^22,
    // so its exponent is 0x3FFF + 21 = 0x4014 and its top mantissa bit is set.
    struct Case {
        Extended value;
        std::uint16_t se;
        std::uint64_t mant;
    };
    const Case cases[] = {
        {1.0L, 0x3FFF, 0x8000000000000000ull},
        {-0.5L, 0xBFFE, 0x8000000000000000ull},
        {3.14159265358979323846264338327950288L, 0x4000, 0xC90FDAA22168C235ull},
        {0.0L, 0x0000, 0},
        {-0.0L, 0x8000, 0},
        {std::numeric_limits<Extended>::denorm_min(), 0x0000, 1},
        {std::numeric_limits<Extended>::min(), 0x0001, 0x8000000000000000ull},
        {std::numeric_limits<Extended>::max(), 0x7FFE, 0xFFFFFFFFFFFFFFFFull},
        {-std::numeric_limits<Extended>::infinity(), 0xFFFF, 0x8000000000000000ull},
        {2451545.0L, 0x4014, 0x95A1640000000000ull},
    };
    for (const Case& c : cases) {
        std::uint8_t want[10];
        // The expected ten bytes are the mantissa followed by the sign-and-exponent word, low byte
        // first. memcpy copies the mantissa in host order.
        std::memcpy(want, &c.mant, 8);
        want[8] = static_cast<std::uint8_t>(c.se);
        want[9] = static_cast<std::uint8_t>(c.se >> 8);
        std::uint8_t got[10];
        ExtendedToX87(c.value, got);
        EXPECT_EQ(0, std::memcmp(got, want, 10)) << static_cast<double>(c.value);
        const Extended back = X87ToExtended(want);
        // The round trip must be exact. The sign is compared on its own because -0.0 and 0.0
        // compare equal.
        EXPECT_EQ(back, c.value);
        EXPECT_EQ(std::signbit(back), std::signbit(c.value));
    }
    std::uint8_t nan[10];
    ExtendedToX87(std::numeric_limits<Extended>::quiet_NaN(), nan);
    // A NaN never compares equal to itself, so only its NaN-ness can be checked after the round
    // trip.
    EXPECT_TRUE(std::isnan(X87ToExtended(nan)));
    // This pattern has all exponent bits set but the explicit integer bit clear. The reader must
    // turn it into a NaN, not an infinity.
    const std::uint8_t pseudoInfinity[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0x7F};
    EXPECT_TRUE(std::isnan(X87ToExtended(pseudoInfinity)));
}

TEST_F(FreeBaseTest, LoadsTheIndependentFixture)
{
    // Both fixtures hold the same tree, so every check below applies to version 1 and version 2
    // alike.
    for (const char* name : {"sample_v2.fb", "sample_v1.fb"}) {
        SCOPED_TRACE(name);
        const Bytes want = Fixture(name);
        TFreeBase fb;
        fb.SetFileName(Put(name, want));
        ASSERT_TRUE(fb.Open());
        EXPECT_EQ(fb.LastError(), 0);
        EXPECT_EQ(fb.CurrentFileSize(), static_cast<std::int32_t>(want.size()));
        EXPECT_EQ(fb.Version(), std::string(name) == "sample_v2.fb" ? 2 : 1);
        // These dates are days since 1899-12-30, and both values are exact in binary, so they are
        // compared with equality.
        EXPECT_EQ(fb.CreatedDate(), 44927.5);
        EXPECT_EQ(fb.SavedDate(), 45000.25);
        EXPECT_EQ(fb.GetTitle(), "Sample Store");
        // Flags are read as a signed 32-bit value, which is why a negative number survives the
        // load.
        EXPECT_EQ(fb.Root()->Flags(), -7);

        EXPECT_EQ(fb.ReadInteger("Main\\LRU\\Count", 0), 2);
        // Both the path and the names match whatever the ASCII case.
        EXPECT_EQ(fb.ReadString("main\\lru\\ITEM 0", ""), "C:\\Docs\\a.mv");
        EXPECT_EQ(fb.ReadString("Main\\LRU\\Item 1", ""), "\xC3\xA9t\xC3\xA9 \xC3\xBC.mv");
        EXPECT_EQ(fb.ReadInteger("Main\\C1", 0), 0xFFFFFF);
        // One name, three kinds, side by side.
        EXPECT_EQ(fb.ReadString("X", "?"), "string X");
        EXPECT_EQ(fb.ReadInteger("X", 0), -123456789);
        ASSERT_NE(fb.GetEntry("x", TFBKind::Node), nullptr);
        EXPECT_EQ(fb.GetEntry("x", TFBKind::Node)->Flags(), -1);
        EXPECT_EQ(fb.ReadString("Empty", "?"), "");
        EXPECT_EQ(fb.ReadInteger("Deep\\A\\B\\C", 0), 42);
        EXPECT_EQ(fb.GetEntry("Deep\\A\\B\\C", TFBKind::Integer)->Flags(), 7);

        EXPECT_EQ(fb.ReadFloat("Pi", 0), 3.14159265358979323846264338327950288L);
        EXPECT_EQ(fb.ReadFloat("NegHalf", 0), -0.5L);
        EXPECT_EQ(fb.ReadFloat("Tiny", 0), std::numeric_limits<Extended>::denorm_min());
        EXPECT_EQ(fb.ReadFloat("Inf", 0), std::numeric_limits<Extended>::infinity());
        EXPECT_EQ(fb.ReadFloat("Max", 0), std::numeric_limits<Extended>::max());

        const auto* blob = static_cast<const TFBBinary*>(fb.GetEntry("Blob", TFBKind::Binary));
        ASSERT_NE(blob, nullptr);
        EXPECT_EQ(blob->Flags(), 0x12345678);
        ASSERT_EQ(blob->Data.size(), 256u);
        for (int i = 0; i < 256; ++i) EXPECT_EQ(blob->Data[static_cast<std::size_t>(i)], i);
        // The string "Empty" and the binary "Empty" are separate entries; the binary one holds
        // zero bytes.
        EXPECT_TRUE(static_cast<const TFBBinary*>(fb.GetEntry("Empty", TFBKind::Binary))->Data.empty());

        // File order is list order.
        std::vector<std::string> top;
        // Children() keeps the order of the file, duplicate names included.
        for (const auto& c : fb.Root()->Children()) top.push_back(c->Name());
        EXPECT_EQ(top, (std::vector<std::string>{"Main", "X", "x", "X", "Blob", "Empty", "Empty", "Pi", "NegHalf",
                                                 "Tiny", "Inf", "Max", "Deep"}));
        fb.SetOpenFlag(TFBOpenFlag::ReadOnly);  // ignored while active: Close saves
        fb.Close();
        EXPECT_EQ(fb.LastError(), 0);
        // Close rewrote the file, so the save date at offset 18 no longer holds the fixture's
        // value.
        EXPECT_NE(DoubleAt(ReadBytes(dir / name), 18), 45000.25);
    }
}

TEST_F(FreeBaseTest, SavesByteForByteInEveryVersion)
{
    const Bytes v1 = Fixture("sample_v1.fb"), v2 = Fixture("sample_v2.fb");
    // Each case loads one fixture, saves it in the requested version and compares the result with
    // the fixture of that version. This checks resaves as well as conversions from 1 to 2 and from
    // 2 to 1.
    struct Case {
        const Bytes* input;
        TSaveAsVersion as;
        const Bytes* want;
    };
    const Case cases[] = {
        {&v2, TSaveAsVersion::current, &v2},  {&v1, TSaveAsVersion::current, &v1},
        {&v1, TSaveAsVersion::Version2, &v2}, {&v2, TSaveAsVersion::Version1, &v1},
        {&v2, TSaveAsVersion::Version2, &v2}, {&v1, TSaveAsVersion::Version1, &v1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.as));
        const fs::path file = Put("s.fb", *c.input);
        TFreeBase fb;
        fb.SetFileName(file);
        fb.SetSaveAsVersion(c.as);
        ASSERT_TRUE(fb.Open());
        // The time is taken before Flush, so the stored save date can be checked against it.
        const double before = LocalNowDays();
        ASSERT_TRUE(fb.Flush());
        EXPECT_EQ(fb.CurrentFileSize(), static_cast<std::int32_t>(c.want->size()));
        const Bytes got = ReadBytes(file);
        // Everything but the save date and (version 2) the header checksum.
        if (c.want == &v2)
            ExpectSameOutside(got, *c.want, {{18, 26}, {64, 68}});
        else
            ExpectSameOutside(got, *c.want, {{18, 26}});
        // 2.0 / 86400 is two seconds expressed in days.
        EXPECT_NEAR(DoubleAt(got, 18), before, 2.0 / 86400);
        if (c.want == &v2) {
            EXPECT_EQ(U32At(got, 64), FBChecksum(got.data(), 64));
        }
        // And it reads back.
        fb.Close();
        // Reopening the file after Close proves that the saved bytes parse again.
        ASSERT_TRUE(fb.Open());
        EXPECT_EQ(fb.ReadFloat("Pi", 0), 3.14159265358979323846264338327950288L);
        fb.Close();
    }
}

TEST_F(FreeBaseTest, NewStoreIsCreatedAtOnceAndSavedAsThe91ByteEmptyStore)
{
    // With CreateNotExists, Open creates an empty file at once. The store's content is only
    // written on Close.
    const fs::path file = dir / "new.fb";
    TFreeBase fb;
    fb.SetFileName(file);
    fb.SetOpenFlag(TFBOpenFlag::CreateNotExists);
    ASSERT_TRUE(fb.Open());
    EXPECT_EQ(fb.LastError(), 0);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::file_size(file), 0u);
    EXPECT_EQ(fb.CurrentFileSize(), 0);
    EXPECT_EQ(fb.Version(), 2);
    EXPECT_EQ(fb.GetTitle(), "unbenannt");
    EXPECT_EQ(fb.Root()->Count(), 0u);
    fb.Close();
    EXPECT_EQ(fb.LastError(), 0);
    // After Close the object is inactive, so it reports size 0 even though the file now holds the
    // empty store.
    EXPECT_EQ(fb.CurrentFileSize(), 0);

    const Bytes got = ReadBytes(file);
    // The skipped range 10 to 25 covers the creation date at 10 and the save date at 18, which a
    // new store both sets to the current time.
    ExpectSameOutside(got, Fixture("empty_v2.fb"), {{10, 26}, {64, 68}});
    EXPECT_EQ(U32At(got, 64), FBChecksum(got.data(), 64));
    EXPECT_NEAR(DoubleAt(got, 10), LocalNowDays(), 2.0 / 86400);
    EXPECT_NEAR(DoubleAt(got, 18), LocalNowDays(), 2.0 / 86400);
}

TEST_F(FreeBaseTest, PathResolution)
{
    TFreeBase fb;
    fb.SetFileName(dir / "p.fb");
    fb.SetOpenFlag(TFBOpenFlag::CreateNotExists);
    ASSERT_TRUE(fb.Open());

    // Reading never creates.
    EXPECT_EQ(fb.ReadInteger("Main\\LRU\\Count", 0), 0);
    EXPECT_EQ(fb.ReadString("Main\\LRU\\Item 0", "d"), "d");
    // The failed reads above added no entries to the root.
    EXPECT_EQ(fb.Root()->Count(), 0u);

    // Leading and doubled backslashes act as one; names ignore case.
    EXPECT_TRUE(fb.WriteInteger("\\A\\\\B", 5));
    // The write made node "A" with integer "B" under it, one child at each level.
    ASSERT_EQ(fb.Root()->Count(), 1u);
    const TFBEntry* a = fb.Root()->Children()[0].get();
    EXPECT_EQ(a->Kind(), TFBKind::Node);
    EXPECT_EQ(a->Name(), "A");
    ASSERT_EQ(static_cast<const TFBNode*>(a)->Count(), 1u);
    EXPECT_EQ(static_cast<const TFBNode*>(a)->Children()[0]->Name(), "B");
    EXPECT_EQ(fb.ReadInteger("a\\b", 0), 5);
    EXPECT_EQ(fb.ReadInteger("\\\\a\\\\\\b", 0), 5);

    // Invalid paths: writes fail, reads give the default, nothing is made.
    for (const char* bad : {"", "\\", "\\\\\\", "A\\", "A\\B\\", "New\\"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(fb.WriteInteger(bad, 1));
        EXPECT_FALSE(fb.WriteString(bad, "v"));
        EXPECT_FALSE(fb.WriteFloat(bad, 1.5L));
        EXPECT_EQ(fb.ReadInteger(bad, -3), -3);
        EXPECT_EQ(fb.GetEntry(bad, TFBKind::Node), nullptr);
    }
    // After all the rejected calls, "A" is still the only top-level entry.
    EXPECT_EQ(fb.Root()->Count(), 1u);

    // Same name, different kinds: each kind keeps its own value; an integer
    // "N" does not stand in for a node "N".
    EXPECT_TRUE(fb.WriteString("A\\X", "text"));
    EXPECT_TRUE(fb.WriteInteger("A\\x", 7));
    EXPECT_TRUE(fb.WriteFloat("a\\X", 2.5L));
    EXPECT_EQ(fb.ReadString("A\\X", ""), "text");
    EXPECT_EQ(fb.ReadInteger("A\\X", 0), 7);
    EXPECT_EQ(fb.ReadFloat("A\\X", 0), 2.5L);
    EXPECT_TRUE(fb.WriteInteger("N", 1));
    EXPECT_TRUE(fb.WriteInteger("N\\M", 2));
    EXPECT_EQ(fb.ReadInteger("N", 0), 1);
    EXPECT_EQ(fb.ReadInteger("n\\m", 0), 2);
    EXPECT_EQ(fb.ReadInteger("A\\X\\Y", 9), 9);  // "X" holds no node

    // Overwrite keeps one entry; new entries go to the end.
    EXPECT_TRUE(fb.WriteInteger("A\\B", 6));
    EXPECT_TRUE(fb.WriteString("A\\Z", "z"));
    std::vector<std::string> names;
    for (const auto& c : static_cast<const TFBNode*>(a)->Children()) names.push_back(c->Name());
    // Overwriting "B" kept its position, and "Z" was appended at the end.
    EXPECT_EQ(names, (std::vector<std::string>{"B", "X", "x", "X", "Z"}));

    // Non-ASCII bytes are compared exactly; only ASCII letters fold.
    EXPECT_TRUE(fb.WriteInteger("\xC3\xA9t\xC3\xA9", 1));
    EXPECT_EQ(fb.ReadInteger("\xC3\x89T\xC3\x89", 0), 0);
    EXPECT_EQ(fb.ReadInteger("\xC3\xA9T\xC3\xA9", 0), 1);

    // An empty path with the kind Root returns the root itself.
    EXPECT_EQ(fb.GetEntry("", TFBKind::Root), fb.Root());
    fb.Close();
    // After Close the tree is gone: lookups return null, reads give the default and writes fail.
    EXPECT_EQ(fb.GetEntry("A", TFBKind::Node), nullptr);
    EXPECT_EQ(fb.GetEntry("", TFBKind::Root), nullptr);
    EXPECT_EQ(fb.ReadInteger("A\\B", -1), -1);
    EXPECT_FALSE(fb.WriteInteger("A\\B", 1));
}

TEST_F(FreeBaseTest, DestroyedSubtreeIsGoneAndSiblingsKeepTheirOrder)
{
    TFreeBase fb;
    fb.SetFileName(dir / "d.fb");
    fb.SetOpenFlag(TFBOpenFlag::CreateNotExists);
    ASSERT_TRUE(fb.Open());
    // Builds P with the children One, Two and Three, where Two is a node holding Inner.
    fb.WriteInteger("P\\One", 1);
    fb.WriteInteger("P\\Two\\Inner", 2);
    fb.WriteInteger("P\\Three", 3);
    TFBEntry* two = fb.GetEntry("P\\Two", TFBKind::Node);
    ASSERT_NE(two, nullptr);
    // Destroy unlinks the entry and its whole subtree from its parent.
    two->Destroy();
    fb.Root()->Destroy();  // the root stays
    ASSERT_NE(fb.Root(), nullptr);
    fb.Close();
    // Closing and reopening shows that the removal reached the file and that the order of the
    // remaining siblings was kept.
    ASSERT_TRUE(fb.Open());
    EXPECT_EQ(fb.ReadInteger("P\\Two\\Inner", 0), 0);
    const auto* p = static_cast<const TFBNode*>(fb.GetEntry("P", TFBKind::Node));
    ASSERT_EQ(p->Count(), 2u);
    EXPECT_EQ(p->Children()[0]->Name(), "One");
    EXPECT_EQ(p->Children()[1]->Name(), "Three");
    fb.Close();
}

TEST_F(FreeBaseTest, TitleIsCutTo31CharactersOnSave)
{
    TFreeBase fb;
    fb.SetFileName(dir / "t.fb");
    fb.SetOpenFlag(TFBOpenFlag::CreateNotExists);
    ASSERT_TRUE(fb.Open());
    const std::string forty = "0123456789012345678901234567890123456789";
    fb.SetTitle(forty);
    EXPECT_EQ(fb.GetTitle(), forty);  // in memory until saved
    ASSERT_TRUE(fb.Flush());
    // Flush also cuts the title in memory to 31 characters.
    EXPECT_EQ(fb.GetTitle(), forty.substr(0, 31));
    fb.Close();
    // An inactive store reports an empty title.
    EXPECT_EQ(fb.GetTitle(), "");
    ASSERT_TRUE(fb.Open());
    EXPECT_EQ(fb.GetTitle(), forty.substr(0, 31));
    fb.SetTitle(Repeat('T', 31));
    fb.Close();
    const Bytes b = ReadBytes(dir / "t.fb");
    // The title field fills offsets 26 to 56, and the NUL at 57 ends it.
    EXPECT_EQ(std::string(b.begin() + 26, b.begin() + 57), Repeat('T', 31));
    EXPECT_EQ(b[57], 0);
    // This call has no effect because the store is inactive; the reopen below still shows the
    // saved title.
    fb.SetTitle("ignored while inactive");
    ASSERT_TRUE(fb.Open());
    EXPECT_EQ(fb.GetTitle(), Repeat('T', 31));
    fb.Close();
}

TEST_F(FreeBaseTest, DamagedAndForgedFilesFailWithTheirCodes)
{
    const Bytes v2 = Fixture("sample_v2.fb"), v1 = Fixture("sample_v1.fb");
    // Version 2 data starts at 80. The version 1 header is 16 bytes shorter, which is why the
    // version 1 edits use sx - 16.
    const std::size_t data = 80;
    // The "string X" string record at top level: kind at `sx`, its length at sx+1+4+1+4.
    std::size_t sx = 0;
    // The scan looks for kind byte 3, a name length of 1 and the name 'X' at +5. The record
    // continues with four bytes of flags, then the four-byte text length at sx + 10 and the text
    // itself at sx + 14.
    for (std::size_t i = data; i + 10 < v2.size(); ++i)
        if (v2[i] == 3 && v2[i + 1] == 1 && v2[i + 5] == 'X') {
            sx = i;
            break;
        }
    ASSERT_NE(sx, 0u);
    // Both lambdas take the Bytes by value, so each case changes its own copy and the fixtures
    // stay intact.
    auto edit = [](Bytes b, std::size_t at, std::initializer_list<std::uint8_t> v) {
        std::copy(v.begin(), v.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    auto flip = [](Bytes b, std::size_t at) {
        // XOR with 0x5A changes the byte whatever its value was.
        b[at] ^= 0x5A;
        return b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
        std::int32_t code;
    };
    // The expected codes are 5 for a file that cannot be parsed, 7 for a header checksum mismatch,
    // 8 for a data checksum mismatch and 0 when the change goes unnoticed. Offset 30 lies inside
    // the title, and sx + 14 is the first byte of the text.
    const std::vector<Case> cases = {
        {"empty file", {}, 5},
        {"8 bytes", Bytes(v2.begin(), v2.begin() + 8), 5},
        {"header only", Bytes(v2.begin(), v2.begin() + 64), 5},
        {"lower-case magic", edit(v2, 0, {'r', 'r', 'f', 'b'}), 5},
        {"version 0", edit(v1, 6, {0, 0}), 5},
        {"version 3", edit(v2, 6, {3, 0}), 5},
        {"data offset beyond the file", edit(v1, 4, {0xFF, 0xFF}), 5},
        {"cut inside the data", Bytes(v1.begin(), v1.begin() + 300), 5},
        {"cut before the last terminator", Bytes(v1.begin(), v1.end() - 2), 5},
        {"kind byte 6", edit(v1, 64, {6}), 5},
        {"forged string length", edit(v1, sx - 16 + 10, {0xFF, 0xFF, 0xFF, 0x7F}), 5},
        {"forged name length", edit(v1, 65, {0x00, 0x00, 0x00, 0x40}), 5},
        {"header checksum", edit(v2, 30, {'s'}), 7},
        {"stored header checksum", flip(v2, 64), 7},
        {"data byte", edit(v2, sx + 10 + 4, {'S'}), 8},
        {"stored data checksum", flip(v2, 68), 8},
        {"index byte (never read)", flip(v2, v2.size() - 1), 0},
        {"version 1 without checksums", edit(v1, sx - 16 + 10 + 4, {'S'}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = Put("bad.fb", c.bytes);
        TFreeBase fb;
        fb.SetFileName(file);
        std::int32_t reported = -1;
        // The handler checks that it received the store itself and records the code.
        fb.OnError = [&](TFreeBase& sender, std::int32_t& code) {
            EXPECT_EQ(&sender, &fb);
            reported = code;
        };
        // Open succeeds exactly when no error is expected.
        EXPECT_EQ(fb.Open(), c.code == 0);
        EXPECT_EQ(fb.LastError(), c.code);
        // reported stays -1 when the handler was never called.
        EXPECT_EQ(reported, c.code == 0 ? -1 : c.code);
        if (c.code != 0) {
            // A failed Open leaves the store inactive: size 0, reads give the default and writes
            // fail.
            EXPECT_EQ(fb.CurrentFileSize(), 0);
            EXPECT_EQ(fb.ReadInteger("Main\\LRU\\Count", -1), -1);
            EXPECT_FALSE(fb.WriteInteger("Main\\LRU\\Count", 1));
            fb.Close();
            EXPECT_EQ(fb.LastError(), 0);
            EXPECT_EQ(ReadBytes(file), c.bytes);  // a failed activation writes nothing
        } else {
            // Version 1 has no checksums, so the changed first letter loads as "String X".
            EXPECT_EQ(fb.ReadString("X", ""), std::string(c.what).rfind("version 1", 0) == 0 ? "String X" : "string X");
            fb.SetOpenFlag(TFBOpenFlag::ReadOnly);
            fb.Close();
        }
    }
}

TEST_F(FreeBaseTest, OverwriteCrashedStartsEmptyAndReplacesTheDamagedFile)
{
    const Bytes v2 = Fixture("sample_v2.fb");
    Bytes header = v2, data = v2;
    // Flipping bit 0x20 changes the case of a title letter. That breaks only the header checksum
    // (code 7), while the changed data byte breaks only the data checksum (code 8).
    header[27] ^= 0x20;
    data[80 + 5] ^= 0x20;  // "Main" -> "main": the data checksum no longer fits
    Bytes lower = v2;
    lower[0] = 'r';
    for (const auto& [bytes, code] : {std::pair{header, 7}, std::pair{data, 8}, std::pair{lower, 5}}) {
        SCOPED_TRACE(code);
        const fs::path file = Put("crashed.fb", bytes);
        TFreeBase fb;
        fb.SetFileName(file);
        fb.SetOpenFlag(TFBOpenFlag::OverwriteCrashed);
        int calls = 0;
        fb.OnError = [&](TFreeBase&, std::int32_t&) { ++calls; };
        // With OverwriteCrashed, Open succeeds despite the damage. It still sets LastError and
        // fires OnError once with the code.
        EXPECT_TRUE(fb.Open());
        EXPECT_EQ(fb.LastError(), code);
        EXPECT_EQ(calls, 1);
        // The store starts as a new, empty one with the default title.
        EXPECT_EQ(fb.GetTitle(), "unbenannt");
        EXPECT_EQ(fb.Root()->Count(), 0u);
        EXPECT_EQ(fb.CurrentFileSize(), 0);
        fb.WriteInteger("Fresh", 1);
        // Close replaces the damaged file without another error event.
        fb.Close();
        EXPECT_EQ(fb.LastError(), 0);
        EXPECT_EQ(calls, 1);
        fb.SetOpenFlag(TFBOpenFlag::ReadWrite);
        ASSERT_TRUE(fb.Open());
        EXPECT_EQ(fb.ReadInteger("Fresh", 0), 1);
        // Nothing of the old tree survived in the replaced file.
        EXPECT_EQ(fb.ReadInteger("Main\\LRU\\Count", 0), 0);
        fb.Close();
    }
    // A missing file is created as with CreateNotExists.
    TFreeBase fb;
    fb.SetFileName(dir / "missing.fb");
    fb.SetOpenFlag(TFBOpenFlag::OverwriteCrashed);
    EXPECT_TRUE(fb.Open());
    EXPECT_EQ(fb.LastError(), 0);
    EXPECT_TRUE(fs::exists(dir / "missing.fb"));
    fb.Close();
}

TEST_F(FreeBaseTest, ActivationCodesAndOnError)
{
    std::vector<std::int32_t> codes;
    TFreeBase fb;
    fb.OnError = [&](TFreeBase&, std::int32_t& code) { codes.push_back(code); };

    EXPECT_FALSE(fb.Open());  // empty file name
    EXPECT_EQ(fb.LastError(), 2);
    // Flush on an inactive store fails with 6.
    EXPECT_FALSE(fb.Flush());
    EXPECT_EQ(fb.LastError(), 6);
    fb.Close();  // inactive: nothing to do, no event
    EXPECT_EQ(fb.LastError(), 0);

    // Without the create flag, a missing file fails with 3 and is not created.
    for (TFBOpenFlag flag : {TFBOpenFlag::ReadWrite, TFBOpenFlag::ReadOnly}) {
        fb.SetFileName(dir / "absent.fb");
        fb.SetOpenFlag(flag);
        EXPECT_FALSE(fb.Open());
        EXPECT_EQ(fb.LastError(), 3);
        EXPECT_FALSE(fs::exists(dir / "absent.fb"));
    }
    // Even CreateNotExists cannot create a file in a missing directory, so this also fails with 3.
    fb.SetFileName(dir / "no such dir" / "x.fb");
    fb.SetOpenFlag(TFBOpenFlag::CreateNotExists);
    EXPECT_FALSE(fb.Open());
    EXPECT_EQ(fb.LastError(), 3);
    // Each failure above fired OnError exactly once, in order.
    EXPECT_EQ(codes, (std::vector<std::int32_t>{2, 6, 3, 3, 3}));
    codes.clear();

    // The flag is still CreateNotExists from the attempt above, so a.fb is created.
    fb.SetFileName(dir / "a.fb");
    ASSERT_TRUE(fb.Open());
    EXPECT_TRUE(codes.empty());
    fb.SetFileName(dir / "other.fb");  // ignored while active
    fb.SetOpenFlag(TFBOpenFlag::ReadOnly);
    // A second Open on an active store returns true but sets code 1.
    EXPECT_TRUE(fb.Open());  // still active, but error 1
    EXPECT_EQ(fb.LastError(), 1);
    EXPECT_EQ(fb.FileName(), dir / "a.fb");
    // Both setters were ignored while active, so the name and flag stay as they were at the first
    // Open.
    EXPECT_EQ(fb.OpenFlag(), TFBOpenFlag::CreateNotExists);
    fb.Close();
    EXPECT_EQ(codes, (std::vector<std::int32_t>{1}));

    // The handler may change the code it is given.
    fb.OnError = [](TFreeBase&, std::int32_t& code) { code = 0; };
    fb.SetFileName("");
    // Open still fails, but LastError records the 0 the handler wrote.
    EXPECT_FALSE(fb.Open());
    EXPECT_EQ(fb.LastError(), 0);
}

TEST_F(FreeBaseTest, ReadOnlyStoreNeverWrites)
{
    const Bytes v2 = Fixture("sample_v2.fb");
    const fs::path file = Put("ro.fb", v2);
    TFreeBase fb;
    fb.SetFileName(file);
    fb.SetOpenFlag(TFBOpenFlag::ReadOnly);
    ASSERT_TRUE(fb.Open());
    EXPECT_TRUE(fb.WriteInteger("Main\\LRU\\Count", 9));  // in memory only
    EXPECT_EQ(fb.ReadInteger("Main\\LRU\\Count", 0), 9);
    int calls = 0;
    // Only events with code 4 are counted.
    fb.OnError = [&](TFreeBase&, std::int32_t& code) { calls += code == 4; };
    EXPECT_FALSE(fb.Flush());
    EXPECT_EQ(fb.LastError(), 4);
    EXPECT_EQ(calls, 1);
    // Closing a ReadOnly store drops the changes without writing and without an error.
    fb.Close();
    EXPECT_EQ(fb.LastError(), 0);
    EXPECT_FALSE(fb.Active());
    EXPECT_EQ(ReadBytes(file), v2);
}

// A save that cannot complete leaves the previous file as it was, removes its
// temporary file and reports code 4.
TEST_F(FreeBaseTest, FailedSaveKeepsTheOldFile)
{
    const Bytes v2 = Fixture("sample_v2.fb");

    // 1. The disk fills up in the middle of the write (file size limit).
    {
        const fs::path file = Put("full.fb", v2);
        TFreeBase fb;
        fb.SetFileName(file);
        ASSERT_TRUE(fb.Open());
        // The large string forces the save to write past the 1000-byte limit set below.
        fb.WriteString("Big", std::string(4000, 'b'));
        struct rlimit old {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        struct rlimit small = old;
        small.rlim_cur = 1000;
        // Going over RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Ignoring the
        // signal turns it into a failed write instead.
        auto* previous = ::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // The results are captured while the limit is active. They are checked only after the
        // limit and the signal handler are restored.
        const bool flushed = fb.Flush();
        const std::int32_t code = fb.LastError();
        // Close tries to save again and fails with the same code, yet it still deactivates the
        // store.
        fb.Close();
        const std::int32_t closeCode = fb.LastError();
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::signal(SIGXFSZ, previous);
        EXPECT_FALSE(flushed);
        EXPECT_EQ(code, 4);
        EXPECT_EQ(closeCode, 4);
        EXPECT_FALSE(fb.Active());
        EXPECT_EQ(ReadBytes(file), v2);
        // Only the original file remains; the failed save removed its temporary file.
        EXPECT_EQ(DirNames(), std::vector<std::string>{"full.fb"});
    }
    // 2. The directory is gone (replaced by a file) when the store is saved.
    {
        fs::create_directories(dir / "sub");
        const fs::path file = dir / "sub" / "s.fb";
        WriteBytes(file, v2);
        TFreeBase fb;
        fb.SetFileName(file);
        ASSERT_TRUE(fb.Open());
        // Moving the directory and putting a plain file at its old name makes the store's path
        // unreachable while the store is open.
        fs::rename(dir / "sub", dir / "moved");
        WriteBytes(dir / "sub", Bytes{1, 2, 3});
        EXPECT_FALSE(fb.Flush());
        EXPECT_EQ(fb.LastError(), 4);
        fb.Close();
        EXPECT_EQ(fb.LastError(), 4);
        // The old file, moved along with its directory, is unchanged, and the plain file was not
        // touched.
        EXPECT_EQ(ReadBytes(dir / "moved" / "s.fb"), v2);
        EXPECT_EQ(ReadBytes(dir / "sub"), (Bytes{1, 2, 3}));
    }
    // 3. A directory without write permission (meaningless for root).
    if (::geteuid() != 0) {
        fs::create_directories(dir / "ro");
        const fs::path file = dir / "ro" / "s.fb";
        WriteBytes(file, v2);
        TFreeBase fb;
        fb.SetFileName(file);
        ASSERT_TRUE(fb.Open());
        // Read and execute only: the existing file stays readable, but no new file can be created
        // in the directory.
        fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(fb.Flush());
        EXPECT_EQ(fb.LastError(), 4);
        fb.Close();
        // Permissions are restored before the check so the file can be read and TearDown can
        // remove the directory.
        fs::permissions(dir / "ro", fs::perms::owner_all);
        EXPECT_EQ(ReadBytes(file), v2);
    }
}

TEST_F(FreeBaseTest, SaveKeepsModeAndLinks)
{
    const fs::path target = Put("target.fb", Fixture("sample_v2.fb"));
    ::chmod(target.c_str(), 0640);
    // The link sits next to its target, and the store is opened through the link.
    fs::create_symlink(target, dir / "link.fb");
    TFreeBase fb;
    fb.SetFileName(dir / "link.fb");
    ASSERT_TRUE(fb.Open());
    fb.WriteInteger("Main\\LRU\\Count", 3);
    fb.Close();
    ASSERT_EQ(fb.LastError(), 0);
    // The save went through the link: the link is still a link and the target kept mode 0640.
    EXPECT_TRUE(fs::is_symlink(dir / "link.fb"));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Opening the target directly shows that the change landed there.
    fb.SetFileName(target);
    ASSERT_TRUE(fb.Open());
    EXPECT_EQ(fb.ReadInteger("Main\\LRU\\Count", 0), 3);
    fb.Close();
}

// A forged file of 100000 nested nodes loads, saves and is freed without a
// stack frame per level.
TEST_F(FreeBaseTest, DeeplyNestedFile)
{
    const int depth = 100000;
    Bytes b = Fixture("sample_v1.fb");
    // Only the 64-byte header of the version 1 fixture is kept, and version 1 data begins right
    // after it.
    b.resize(64);
    // Each nested node takes 9 bytes: kind 1, a four-byte name length of 0 and four bytes of zero
    // flags.
    for (int i = 0; i < depth; ++i) b.insert(b.end(), {1, 0, 0, 0, 0, 0, 0, 0, 0});
    // The innermost entry is integer "v" with the value 42: kind 2, name length 1, 'v', zero flags
    // and the four-byte value.
    b.insert(b.end(), {2, 1, 0, 0, 0, 'v', 0, 0, 0, 0, 42, 0, 0, 0});
    // Zero bytes close the child lists, depth + 2 of them as written.
    b.insert(b.end(), static_cast<std::size_t>(depth) + 2, std::uint8_t{0});
    const fs::path file = Put("deep.fb", b);
    TFreeBase fb;
    fb.SetFileName(file);
    ASSERT_TRUE(fb.Open());
    const TFBEntry* e = fb.Root();
    // The walk starts at the root and follows the single child of each of the depth nodes, ending
    // on the integer.
    for (int i = 0; i <= depth && e != nullptr; ++i) {
        const auto* n = static_cast<const TFBNode*>(e);
        e = n->Count() == 1 ? n->Children()[0].get() : nullptr;
    }
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(static_cast<const TFBInteger*>(e)->Value, 42);
    ASSERT_TRUE(fb.Flush());
    // Saving writes the same number of bytes that were loaded.
    EXPECT_EQ(ReadBytes(file).size(), b.size());
    fb.Close();
    // Missing one terminator: a short read, cleaned up the same way.
    b.pop_back();
    // Dropping two bytes matches the "cut before the last terminator" case, so the load runs short
    // and fails with 5.
    b.pop_back();
    WriteBytes(file, b);
    EXPECT_FALSE(fb.Open());
    EXPECT_EQ(fb.LastError(), 5);
}
