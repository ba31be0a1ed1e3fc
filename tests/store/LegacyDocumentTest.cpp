// Documents of the older stream formats 2.0, 2.5 and 2.6, written by hand
// with the tagged value writer: what each version sets, the delta T part, the
// XY plot hook, truncated and forged streams, foreign data and the
// conversion of a file on the user's Yes.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "common/Errors.hpp"
#include "common/ValueStream.hpp"
#include "engine/Observer.hpp"
#include "sources/FixStar.hpp"
#include "sources/SBECS.hpp"
#include "store/DocumentSupport.hpp"
#include "store/LegacyDocument.hpp"
#include "time/Calendars.hpp"
#include "time/DateTimeList.hpp"
#include "time/TextFormats.hpp"

using namespace mv;
using namespace mv::test;

namespace {

// Radians per degree; the stream stores angles in radians.
constexpr Extended kDeg = std::numbers::pi_v<Extended> / 180.0L;

// Settings for LegacyStream. The defaults give a valid document whose delta T table "absent.txt"
// is not found, so one message is expected.
struct TLegacyOptions {
    std::int32_t StepsA = 3, StepsB = 1;
    Extended Step = 0.5L;
    std::string DeltaT = "absent.txt";
    // Leading and trailing spaces and a CRLF check that the memo arrives unchanged.
    std::string Memo = "  remember\r\nthis  ";
    // When set, the memo is replaced by a record whose declared length is far beyond the data that
    // follows.
    bool ForgedMemoLength = false;
    Extended StarEpoch = 2451545.0L;
};

// Writes one star in the order the reader expects. n makes each star distinct; for example, n = 17
// gives "Star 17" and HR 1717.
void WriteStar(TValueWriter& w, int n, bool flags, Extended epoch)
{
    w.WriteString("Star " + std::to_string(n));
    w.WriteString("Ori");
    w.WriteInteger(1700 + n);
    w.WriteFloat(0.25L * n);           // magnitude
    w.WriteFloat((80.0L + n) * kDeg);  // RA2000
    w.WriteFloat((-5.0L + n) * kDeg);  // DEC2000
    w.WriteFloat(0.001L * n);
    w.WriteFloat(-0.002L * n);
    w.WriteFloat(epoch);
    w.WriteBoolean(flags);  // precession
    w.WriteBoolean(flags);  // aberration
    w.WriteBoolean(flags);  // nutation
}

// Writes one small-body record. Only the name and the file vary, because the reader keeps or drops
// a body depending on whether its file is found.
void WriteSmallBodyRecord(TValueWriter& w, const std::string& name, const std::string& file)
{
    w.WriteString(name);
    w.WriteInteger(7);      // numeric id
    w.WriteString("7");     // id text
    w.WriteInteger(0);      // type
    w.WriteInteger(10);     // origin
    w.WriteInteger(1);      // equinox
    w.WriteInteger(1);      // frame
    w.WriteInteger(0);      // units
    w.WriteBoolean(false);  // time flag
    w.WriteFloat(2451500.5L);
    w.WriteFloat(2451699.5L);
    w.WriteString(file);
    w.WriteFloat(2451550.5L);
}

// A whole document of the given version (20, 25, 26).
std::vector<std::uint8_t> LegacyStream(int version, const TLegacyOptions& o = {})
{
    TValueWriter w;
    // The stream starts with the signature of its version. Everything after it is read by
    // position, so one extra or missing value shifts every later field.
    w.WriteString(version == 26 ? LegacySignature26 : version == 25 ? LegacySignature25 : LegacySignature20);
    // Date record: shift, DST rules, layout, seconds, marker flag, marker, spare, JD.
    w.WriteInteger(3600);
    w.WriteString("202-003###203-010###199600000600");
    w.WriteInteger(0);
    w.WriteBoolean(true);
    w.WriteBoolean(false);
    w.WriteString(" *");
    w.WriteString("");
    w.WriteFloat(2451545.0L);
    // List definition: StepsA, StepsB and the step size in days.
    w.WriteInteger(o.StepsA);
    w.WriteInteger(o.StepsB);
    w.WriteFloat(o.Step);
    // Version 2.0 has 15 bodies, while 2.5 and 2.6 have 20. Each body gets 12 column flags in the
    // pattern (b + c) % 2 == 0.
    const int bodies = version == 20 ? 15 : 20;
    for (int b = 0; b < bodies; ++b)
        for (int c = 0; c < 12; ++c) w.WriteBoolean((b + c) % 2 == 0);
    // Only 2.6 stores small bodies: one whose file a test can create, one that stays missing and
    // one empty record.
    if (version == 26) {
        WriteSmallBodyRecord(w, "Real", "C:\\MV\\Data Files\\Real.mvd");
        WriteSmallBodyRecord(w, "Gone", "Gone.mvd");
        WriteSmallBodyRecord(w, "", "");
    }
    const int stars = version == 20 ? 1 : 3;
    for (int s = 0; s < stars; ++s) WriteStar(w, 17 + s, false, o.StarEpoch);
    w.WriteBoolean(true);   // item 0
    w.WriteBoolean(false);  // item 1
    // After items 0 and 1, version 2.6 writes items 3 to 15, and the older versions write items 5
    // to 15.
    for (int i = version == 26 ? 3 : 5; i <= 15; ++i) w.WriteBoolean(i % 3 == 0);
    w.WriteBoolean(true);                                               // time scale ET
    w.WriteBoolean(false);                                              // MoonCorrection
    w.WriteInteger(2);                                                  // CorrectionMode
    w.WriteInteger(1);                                                  // EquinoxJ2000
    w.WriteBoolean(true);                                               // Nutation
    for (int v : {6, 2, 1, 1, 1, 3, 0, 1, 0, 1, 9}) w.WriteInteger(v);  // EphMode .. RefObject
    // Observer: place, lat, lon, elevation, temperature, pressure, zone, DST rules.
    w.WriteString("Wien");
    w.WriteFloat(48.2L * kDeg);
    w.WriteFloat(-16.37L * kDeg);
    w.WriteFloat(171.0L);
    w.WriteFloat(-3.0L);
    w.WriteFloat(995.0L);
    w.WriteInteger(3600);
    w.WriteString("202-003###203-010###199600000600");
    // Only 2.6 stores a local calendar: the selector 1 and its introduction date.
    if (version == 26) {
        w.WriteInteger(1);
        w.WriteFloat(2361221.5L);
    }
    w.WriteBoolean(true);  // Refraction
    w.WriteBoolean(true);  // run flag
    w.WriteString(o.DeltaT);
    w.WriteBoolean(false);
    for (int b = 0; b < bodies; ++b) w.WriteBoolean(true);
    for (int c = 0; c < 12; ++c) w.WriteBoolean(c < 6);
    // The fixture's XY hook reads this value and checks it.
    w.WriteInteger(77);  // the XY plot's part of these tests
    for (int i = 0; i < 5; ++i) w.WriteString("skip " + std::to_string(i));
    w.WriteInteger(2);  // row
    w.WriteInteger(5);  // column
    w.WriteBoolean(true);
    for (int i = 0; i < 5; ++i) w.WriteInteger(i);
    std::vector<std::uint8_t> data = w.Data();
    // The memo goes in through a separate writer so it can be swapped for the forged record.
    if (o.ForgedMemoLength) {
        data.push_back(12);
        for (std::uint8_t b : {0xF0, 0xFF, 0xFF, 0x7F}) data.push_back(b);
        data.push_back('x');
    } else {
        TValueWriter m;
        m.WriteString(o.Memo);
        data.insert(data.end(), m.Data().begin(), m.Data().end());
    }
    return data;
}

class LegacyDocumentTest : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        // The hook records the version it was called with and consumes the 77 written for it.
        host->ReadLegacyXYPlot = [this](TValueReader& r, std::int32_t version) {
            xyVersion = version;
            EXPECT_EQ(r.ReadInteger(), 77);
        };
        // Counts the recalculations; returning true reports success.
        host->Recalculate = [this] { return ++runs, true; };
    }
    int xyVersion = 0;
    int runs = 0;
};

}  // namespace

TEST_F(LegacyDocumentTest, Version26SetsEverythingItCarries)
{
    // Creates Real.mvd so the first small-body record resolves.
    WriteSmallBody("Real.mvd", "Real Body");
    TLegacyDocumentInfo info;
    ASSERT_EQ(ReadLegacyDocument(*host, LegacyStream(26), &info), TLegacyResult::Read) << info.Error;
    EXPECT_EQ(info.Version, 26);
    EXPECT_EQ(xyVersion, 26);
    // A successful read recalculates exactly once.
    EXPECT_EQ(runs, 1);

    const TDateTimeList& l = eph->DateTimeList();
    // The indices run from -StepsB to StepsA, that is -1 to 3, five items. Item -1 is 2451545.0 -
    // 0.5 = 2451544.5 and item 3 is 2451545.0 + 3 × 0.5 = 2451546.5.
    EXPECT_EQ(l.Count(), 5);
    EXPECT_EQ(l.FirstIndex(), -1);
    EXPECT_EQ(l.Items(-1), 2451544.5L);
    EXPECT_EQ(l.Items(3), 2451546.5L);
    EXPECT_EQ(l.TimeShift(), 3600);
    EXPECT_TRUE(l.UseET());
    for (int b = 0; b < 20; ++b)
        for (int c = 0; c < 12; ++c) EXPECT_EQ(eph->IsSelected(b, c), (b + c) % 2 == 0) << b << "-" << c;
    // Items 0 and 1 are written directly, and items 3 to 15 are true when divisible by 3. Item 2
    // is not in a 2.6 stream and stays false.
    const bool items[16] = {true,  false, false, true,  false, false, true,  false,
                            false, true,  false, false, true,  false, false, true};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(eph->IsGlobalSelected(i), items[i]) << i;

    // The first record fills slot 14, and of its stored path only the file name is kept.
    EXPECT_TRUE(eph->SmallBody(14)->Assigned);
    EXPECT_EQ(eph->SmallBody(14)->FileName, "Real.mvd");
    EXPECT_FALSE(eph->SmallBody(15)->Assigned);
    // The missing file is reported with its slot number and its stored name.
    ASSERT_EQ(ui.Missing.size(), 1u);
    EXPECT_EQ(ui.Missing[0], std::make_pair(15, std::string("Gone.mvd")));
    for (int s = 17; s <= 19; ++s) {
        EXPECT_EQ(eph->FixedStar(s)->Name(), "Star " + std::to_string(s));
        EXPECT_EQ(eph->FixedStar(s)->HR(), 1700 + s);
        EXPECT_FALSE(eph->FixedStar(s)->Precession());
    }
    EXPECT_EQ(eph->MoonCorrection(), 0);
    EXPECT_EQ(eph->CorrectionMode(), 2);
    EXPECT_EQ(eph->EquinoxJ2000(), 1);
    EXPECT_EQ(eph->Nutation(), 1);
    EXPECT_EQ(eph->EphMode(), 6);
    EXPECT_EQ(eph->MagMode(), 2);
    EXPECT_EQ(eph->DiffMode(), 1);
    EXPECT_EQ(eph->PhaseFmt, 1);
    EXPECT_EQ(eph->AngleFmt, 1);
    EXPECT_EQ(eph->DateTimeFmt, 3);
    EXPECT_EQ(eph->DeltaTFmt, 0);
    EXPECT_EQ(eph->RAFmt, 1);
    EXPECT_EQ(eph->MoonDistFmt, 0);
    EXPECT_EQ(eph->VelocityFmt, 1);
    EXPECT_EQ(eph->RefObject(), 9);
    EXPECT_EQ(eph->Refraction(), 1);
    EXPECT_TRUE(info.RunFlag);
    EXPECT_EQ(eph->Observer().Place(), "Wien");
    EXPECT_EQ(eph->Observer().Pressure(), 995.0L);
    ASSERT_EQ(eph->LocalCalendar(), 1);
    EXPECT_EQ(dynamic_cast<TJulianGregorianCal*>(eph->LocalCalendarObject())->Introduction(), 2361221.5L);

    // The only message is the one about the delta T table that was not found.
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0],
              "Error reading file :\r\nThe specified delta T lookup table (absent.txt) was not "
              "found.\r\nUsing formulas given by Chapront, Chapront-Touz\xC3\xA9 && Francou (1997) "
              "for delta T determination.");
    EXPECT_FALSE(UseInternalDeltaTTable());
    for (int b = 0; b < 20; ++b) EXPECT_TRUE(info.BodiesShown[static_cast<std::size_t>(b)]);
    for (int c = 0; c < 12; ++c) EXPECT_EQ(info.ColumnsShown[static_cast<std::size_t>(c)], c < 6);
    EXPECT_EQ(info.Row, 2);
    EXPECT_EQ(info.Column, 5);
    EXPECT_EQ(host->Row, 2);
    EXPECT_EQ(host->Memo.Text, "  remember\r\nthis  ");
    EXPECT_TRUE(host->Memo.WordWrap);
    EXPECT_TRUE(host->Memo.ShowRequested);

    // The time control pane's settings come from the list.
    const TTimeDlgData& d = control->TimeDlgData();
    EXPECT_EQ(d.Definition, 0);
    EXPECT_EQ(d.TimeScale, 1);
    // A shift of 3600 seconds shows as one hour, 1 / 24 of a day.
    EXPECT_EQ(d.TimeShift, DHMSStr(1.0L / 24.0L));
    EXPECT_EQ(d.JD, "");
    EXPECT_EQ(d.JD0, l.ItemStr(0));
    EXPECT_EQ(d.JD1, l.ItemStr(0));
    EXPECT_EQ(d.StepsA, 3);
    EXPECT_EQ(d.StepsB, 1);
    EXPECT_EQ(d.StepSize, DHMSStr(0.5L));
    EXPECT_NE(control->Text().find("CreateList"), std::string::npos);
}

TEST_F(LegacyDocumentTest, Versions25And20DropSmallBodiesAndOldItems)
{
    for (int version : {25, 20}) {
        SCOPED_TRACE(version);
        // Everything is set first, so any false value below was written or cleared by the reader.
        for (int b = 0; b < 20; ++b)
            for (int c = 0; c < 12; ++c) eph->SetSelected(b, c, true);
        for (int i = 0; i < 16; ++i) eph->SetGlobalSelected(i, true);
        eph->SmallBody(14)->Load(WriteSmallBody("Real.mvd", "Real Body"));
        eph->FixedStar(18)->SetName("untouched");
        eph->SetLocalCalendar(2);
        ui.Messages.clear();
        TLegacyDocumentInfo info;
        ASSERT_EQ(ReadLegacyDocument(*host, LegacyStream(version, {.DeltaT = "  "}), &info), TLegacyResult::Read)
            << info.Error;
        EXPECT_EQ(xyVersion, version);
        // Column 1 of the regular bodies follows the stream's pattern.
        for (int b = 0; b < 14; ++b) EXPECT_EQ(eph->IsSelected(b, 1), (b + 1) % 2 == 0) << b;
        // Slots 14 to 16 end up unselected and unassigned in both versions, even though 2.0 wrote
        // body 14's column 0 as true.
        for (int b = 14; b <= 16; ++b) {
            EXPECT_FALSE(eph->IsSelected(b, 0)) << b;
            EXPECT_FALSE(eph->SmallBody(b)->Assigned);
            // 2.5 removes the small bodies from the shown set; 2.0 keeps what it read.
            EXPECT_EQ(info.BodiesShown[static_cast<std::size_t>(b)], version == 20 && b == 14);
        }
        EXPECT_TRUE(eph->IsSelected(18, 0));  // never in these streams
        EXPECT_TRUE(eph->IsGlobalSelected(0));
        EXPECT_FALSE(eph->IsGlobalSelected(1));
        EXPECT_FALSE(eph->IsGlobalSelected(2));
        EXPECT_TRUE(eph->IsGlobalSelected(3));  // unchanged
        EXPECT_FALSE(eph->IsGlobalSelected(4));
        EXPECT_FALSE(eph->IsGlobalSelected(5));
        EXPECT_TRUE(eph->IsGlobalSelected(6));
        EXPECT_EQ(eph->FixedStar(17)->Name(), "Star 17");
        // Version 2.5 stores three stars (17 to 19), while 2.0 stores only star 17.
        EXPECT_EQ(eph->FixedStar(18)->Name(), version == 25 ? "Star 18" : "untouched");
        EXPECT_EQ(eph->LocalCalendar(), 2);  // no calendar in these versions
        EXPECT_TRUE(ui.Missing.empty());
        // A blank table name gives the "no table was specified" message instead of not-found.
        ASSERT_EQ(ui.Messages.size(), 1u);
        EXPECT_EQ(ui.Messages[0],
                  "Error reading file:\r\nNo delta T lookup table was specified.\r\nUsing formulas "
                  "given by Chapront, Chapront-Touz\xC3\xA9 && Francou (1997) for delta T "
                  "determination.");
        EXPECT_EQ(eph->EphMode(), 6);
    }
}

TEST_F(LegacyDocumentTest, DeltaTTableInTheDeltaTDirectoryIsLoadedSilently)
{
    // A table in the DeltaT directory is found even though the stored name has surrounding spaces.
    std::ofstream(dir / "DeltaT" / "mine.txt") << "2000: 63.8\n2020: 69.4\n";
    ASSERT_EQ(ReadLegacyDocument(*host, LegacyStream(25, {.DeltaT = " mine.txt "})), TLegacyResult::Read);
    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_TRUE(DeltaTTable().Loaded);
}

TEST_F(LegacyDocumentTest, WithoutAnXYPlotReaderTheConversionStopsThere)
{
    // Without the hook, the reader stops at the XY part: the memo is never read and nothing is
    // recalculated.
    host->ReadLegacyXYPlot = nullptr;
    TLegacyDocumentInfo info;
    EXPECT_EQ(ReadLegacyDocument(*host, LegacyStream(26), &info), TLegacyResult::Failed);
    EXPECT_FALSE(info.Error.empty());
    EXPECT_EQ(eph->EphMode(), 6);  // what was read stays applied
    EXPECT_EQ(host->Memo.Text, "");
    EXPECT_EQ(runs, 0);
}

TEST_F(LegacyDocumentTest, TruncatedAndForgedStreamsFailCleanly)
{
    WriteSmallBody("Real.mvd", "Real Body");
    const auto full = LegacyStream(26);
    // The signature's length plus two. A shorter prefix cannot be recognised and gives NotLegacy;
    // every longer prefix is a recognised but broken document and gives Failed.
    const std::size_t signature = 2 + std::string(LegacySignature26).size();
    for (std::size_t n = 0; n < full.size(); ++n) {
        const std::vector<std::uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        const TLegacyResult r = ReadLegacyDocument(*host, cut);
        ASSERT_EQ(r, n < signature ? TLegacyResult::NotLegacy : TLegacyResult::Failed) << n;
    }
    // No failed read triggered a recalculation.
    EXPECT_EQ(runs, 0);

    // A string length far beyond the data, step counts beyond the list.
    TLegacyDocumentInfo info;
    EXPECT_EQ(ReadLegacyDocument(*host, LegacyStream(26, {.ForgedMemoLength = true}), &info), TLegacyResult::Failed);
    EXPECT_EQ(info.Error, "Stream read error");
    EXPECT_EQ(
        ReadLegacyDocument(*host, LegacyStream(20, {.StepsA = 2147483647, .StepsB = 2147483647, .Step = 0}), &info),
        TLegacyResult::Failed);
    // Both step counts at INT_MAX with a zero step go beyond the list's limit of 2049 items.
    EXPECT_EQ(info.Error, "The maximum number of items (2049) was reached.");
    // A NaN step is rejected as well.
    EXPECT_EQ(ReadLegacyDocument(*host, LegacyStream(20, {.Step = std::nan("")}), &info), TLegacyResult::Failed);
    // A star epoch that is not a number or beyond the valid range: refused
    // before the star computes; the range ends themselves are fine.
    eph->FixedStar(17)->SetName("before");
    for (Extended epoch : {std::nanl(""), 625673.4L, 1e4000L}) {
        EXPECT_EQ(ReadLegacyDocument(*host, LegacyStream(20, {.StarEpoch = epoch}), &info), TLegacyResult::Failed);
        EXPECT_EQ(info.Error, "Invalid property value");
        // The rejected star keeps its earlier name, so nothing was applied to it.
        EXPECT_EQ(eph->FixedStar(17)->Name(), "before");
    }
    // The exact ends of the range load normally.
    for (Extended epoch : {625673.5L, 2816787.5L})
        EXPECT_EQ(ReadLegacyDocument(*host, LegacyStream(20, {.StarEpoch = epoch}), &info), TLegacyResult::Read)
            << info.Error;
}

TEST_F(LegacyDocumentTest, ForeignDataIsNotAnOlderDocumentAndChangesNothing)
{
    TValueWriter w;
    // A signature that is none of the three older versions.
    w.WriteString("Miravel Ephemeris 2.7");
    control->SetText("kept");
    eph->SetEphMode(2);
    // The inputs are empty data, the newer signature, a store's magic bytes, and a record whose
    // length has all bits set.
    for (const auto& data : {std::vector<std::uint8_t>{}, w.Data(), std::vector<std::uint8_t>{'R', 'R', 'F', 'B', 0},
                             std::vector<std::uint8_t>{12, 0xFF, 0xFF, 0xFF, 0xFF}}) {
        EXPECT_EQ(ReadLegacyDocument(*host, data), TLegacyResult::NotLegacy);
        EXPECT_EQ(LegacyDocumentVersion(data), 0);
    }
    // No rejected input changed any state.
    EXPECT_EQ(control->Text(), "kept");
    EXPECT_EQ(eph->EphMode(), 2);
}

TEST_F(LegacyDocumentTest, OpeningAnOlderFileAsksAndConvertsOnYes)
{
    const fs::path file = dir / "Documents" / "old.mv";
    const auto bytes = LegacyStream(25);
    auto writeOld = [&] {
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    writeOld();
    // The first answer is No.
    ui.Answer = false;
    EXPECT_TRUE(host->OpenDocument(file));
    ASSERT_EQ(ui.Questions.size(), 1u);
    EXPECT_EQ(ui.Questions[0], "The file " + file.string() +
                                   " was written by an old version (v2.x) of Miravel Ephemeris. Do you wish to convert "
                                   "it into the new file format (v3.x)?\r\n\r\nNote: After conversion the file can not "
                                   "be read by version 2.x of Miravel Ephemeris.");
    // The unchanged size shows the file was left as it was.
    EXPECT_EQ(ReadFileText(file).size(), bytes.size());  // No: the file stays

    ui.Answer = true;
    EXPECT_TRUE(host->OpenDocument(file));
    // After Yes, the file is a store with the document title and the settings read from the old
    // stream.
    TFreeBase s;
    s.SetFileName(file);
    ASSERT_TRUE(s.Open());
    EXPECT_EQ(s.GetTitle(), DocumentTitle);
    EXPECT_EQ(s.ReadInteger("Ephemeris\\EphMode", -1), 6);
    EXPECT_EQ(s.ReadInteger("Ephemeris\\Row", -1), 2);
    s.Close();
    // A single file remains in the folder: the conversion replaced the old file in place and left
    // nothing else behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "Documents"), fs::directory_iterator()), 1);

    // A broken older document is reported with the "occured" message.
    writeOld();
    // Without the XY hook the conversion fails, so OpenDocument returns false and shows the
    // message.
    host->ReadLegacyXYPlot = nullptr;
    ui.Messages.clear();
    EXPECT_FALSE(host->OpenDocument(file));
    ASSERT_FALSE(ui.Messages.empty());
    EXPECT_EQ(ui.Messages.back(), "An error occured while opening the file\r\n" + file.string());
}
