// Ephemeris documents: a fully populated round trip through a file, the
// section order, defaults of missing keys, refusal of foreign stores,
// templates, the delta T table, small-body files, failing scripts and
// calculations, saves that fail, layout restoration and the panes' hooks.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "TestSupport.hpp"
#include "common/Errors.hpp"
#include "engine/Observer.hpp"
#include "sources/DEEphemeris.hpp"
#include "sources/FixStar.hpp"
#include "sources/SBECS.hpp"
#include "store/DocumentSupport.hpp"
#include "time/Calendars.hpp"
#include "time/DateTimeList.hpp"

using namespace mv;
using namespace mv::test;

namespace {

// Degrees to radians in the engine's Extended precision.
constexpr Extended kDeg = std::numbers::pi_v<Extended> / 180.0L;

// Every key of the "Ephemeris" section away from its document default.
void Populate(TEphemeris& e, TTimeControl& c, TDocumentHost& h, const std::string& sbFile)
{
    TDateTimeList& list = e.DateTimeList();
    // Six instants a quarter day apart, with 2460000.5 at index 0. Index -2 is then 2460000.5 - 2
    // * 0.25 = 2460000.0, the value the file test reads from "Item 0".
    list.CreateList(3, 2, 0.25L, 2460000.5L);  // indices -2 .. 3
    list.SetTimeShift(-7200);
    list.SetShowSeconds(false);
    list.SetTitle("Six instants");
    e.SetUseET(1);
    e.SetAzimuthMode(1);
    e.SetCorrectionMode(2);
    e.SetDiffMode(3);
    e.SetEphMode(5);
    e.SetMagMode(2);
    e.SetMoonCorrection(1);
    e.SetNutation(1);
    e.SetRefraction(1);
    e.SetLocalCalendar(1);
    // Local calendar type 1 gives a TJulianGregorianCal, so its introduction date can be set here
    // and compared after the reload.
    dynamic_cast<TJulianGregorianCal*>(e.LocalCalendarObject())->SetIntroduction(2361221.5L);
    TObserverData& o = e.Observer();
    o.SetPlace("Wien (\xC3\x96sterreich)");
    o.SetGeoLongitude(-16.37L * kDeg);
    o.SetGeoLatitude(48.2L * kDeg);
    o.SetGeoElevation(171);
    o.SetTemperature(-5);
    o.SetPressure(990);
    o.SetStdTimeZone(7200);
    e.AngleFmt = 1;
    e.DateTimeFmt = 2;
    e.DeltaTFmt = 1;
    e.MoonDistFmt = 2;
    e.PhaseFmt = 1;
    e.RAFmt = 1;
    e.VelocityFmt = 1;
    e.SetRefObject(9);
    h.Row = 3;
    h.Column = 4;
    // The pattern (b * 7 + col) % 3 == 0 switches on a spread-out third of the cells. Body 0,
    // column 0 is on (0 % 3 = 0). Body 13, column 0 is off (91 % 3 = 1). The file test reads back
    // exactly these two cells.
    for (int b = 0; b < kBodyCount; ++b)
        for (int col = 0; col < kColumnCount; ++col) e.SetSelected(b, col, (b * 7 + col) % 3 == 0);
    for (int i = 0; i < kGlobalColumnCount; ++i) e.SetGlobalSelected(i, i % 2 == 1);
    // All three small-body slots load the same file. The JD offset by slot number keeps the slots
    // distinguishable.
    for (int b = bSmallBody1; b <= bSmallBody3; ++b) {
        TSBEC& sb = *e.SmallBody(b);
        sb.Load(sbFile);
        sb.DistUnit = 1;
        sb.Equinox = 1;
        sb.Frame = 1;
        sb.UseET = 1;
        sb.JD = 2451600.5L + b;  // the name comes from the file
    }
    // HR is 1700 + b, so star 19 gets 1719, the value the file test reads back.
    for (int b = bFixStar1; b <= bFixStar3; ++b) {
        TFixStar& s = *e.FixedStar(b);
        s.SetName("Star " + std::to_string(b));
        s.SetRA2000((80.0L + b) * kDeg);
        s.SetDEC2000((-10.0L + b) * kDeg);
        s.SetPmRA(0.01L * b);
        s.SetPmDEC(-0.02L * b);
        s.SetMagnitude(0.5L + b);
        s.SetConstellation("Ori");
        s.SetHR(1700 + b);
        s.SetAberration(false);
        s.SetNutation(false);
        s.SetPrecession(false);
    }
    TTimeDlgData d;
    d.Definition = 1;
    d.TimeScale = 0;
    d.TimeShift = "02:00";
    d.JD = "JD0 + 1";
    d.JD0 = "2024-01-01 00:00";
    d.JD1 = "2024-01-05 00:00";
    d.StepsA = 7;
    d.StepsB = 2;
    d.StepSize = "0d 06:00";
    d.Discrete = "2024-01-01\n2024-01-02";
    c.ApplyTimeDlgData(d);
    c.SetText("begin\n  JD0 := 2460000.5; StepsA := 4; StepSize := 1; CreateList;\nend;");
    c.SetScriptIsProtected(true);
    h.TimeControlPanel = {35, 44, false};
    h.Memo = {"DejaVu Sans Mono", 11, 0x0000FF, 0, "line 1\r\nline 2", true, false};
}

// Compares every field that Populate sets, one by one, so a failure names the exact value that did
// not survive. Floating values use exact equality, so stored numbers must come back bit for bit.
void ExpectSameState(const TEphemeris& a, const TEphemeris& b)
{
    const TDateTimeList &la = a.DateTimeList(), &lb = b.DateTimeList();
    ASSERT_EQ(la.Count(), lb.Count());
    EXPECT_EQ(la.FirstIndex(), lb.FirstIndex());
    for (int k = la.FirstIndex(); k <= la.LastIndex(); ++k) EXPECT_EQ(la.Items(k), lb.Items(k)) << k;
    EXPECT_EQ(la.TimeShift(), lb.TimeShift());
    EXPECT_EQ(la.UseET(), lb.UseET());
    EXPECT_EQ(la.ShowSeconds(), lb.ShowSeconds());
    EXPECT_EQ(la.Title(), lb.Title());
    EXPECT_EQ(a.AzimuthMode(), b.AzimuthMode());
    EXPECT_EQ(a.CorrectionMode(), b.CorrectionMode());
    EXPECT_EQ(a.DiffMode(), b.DiffMode());
    EXPECT_EQ(a.EphMode(), b.EphMode());
    EXPECT_EQ(a.MagMode(), b.MagMode());
    EXPECT_EQ(a.MoonCorrection(), b.MoonCorrection());
    EXPECT_EQ(a.Nutation(), b.Nutation());
    EXPECT_EQ(a.Refraction(), b.Refraction());
    EXPECT_EQ(a.LocalCalendar(), b.LocalCalendar());
    const auto* ja = dynamic_cast<const TJulianGregorianCal*>(a.LocalCalendarObject());
    const auto* jb = dynamic_cast<const TJulianGregorianCal*>(b.LocalCalendarObject());
    // Both calendars must be of the same kind before their introduction dates are compared.
    ASSERT_EQ(ja == nullptr, jb == nullptr);
    if (ja) {
        EXPECT_EQ(ja->Introduction(), jb->Introduction());
    }
    const TObserverData &oa = a.Observer(), &ob = b.Observer();
    EXPECT_EQ(oa.Place(), ob.Place());
    EXPECT_EQ(oa.GeoLongitude(), ob.GeoLongitude());
    EXPECT_EQ(oa.GeoLatitude(), ob.GeoLatitude());
    EXPECT_EQ(oa.GeoElevation(), ob.GeoElevation());
    EXPECT_EQ(oa.Temperature(), ob.Temperature());
    EXPECT_EQ(oa.Pressure(), ob.Pressure());
    EXPECT_EQ(oa.StdTimeZone(), ob.StdTimeZone());
    EXPECT_EQ(a.AngleFmt, b.AngleFmt);
    EXPECT_EQ(a.DateTimeFmt, b.DateTimeFmt);
    EXPECT_EQ(a.DeltaTFmt, b.DeltaTFmt);
    EXPECT_EQ(a.MoonDistFmt, b.MoonDistFmt);
    EXPECT_EQ(a.PhaseFmt, b.PhaseFmt);
    EXPECT_EQ(a.RAFmt, b.RAFmt);
    EXPECT_EQ(a.VelocityFmt, b.VelocityFmt);
    EXPECT_EQ(a.RefObject(), b.RefObject());
    for (int body = 0; body < kBodyCount; ++body)
        for (int col = 0; col < kColumnCount; ++col) EXPECT_EQ(a.IsSelected(body, col), b.IsSelected(body, col));
    for (int i = 0; i < kGlobalColumnCount; ++i) EXPECT_EQ(a.IsGlobalSelected(i), b.IsGlobalSelected(i));
    // Includes ObjectType and JDStart, which come from the small-body file rather than from the
    // document's own keys.
    for (int id = bSmallBody1; id <= bSmallBody3; ++id) {
        const TSBEC &sa = *a.SmallBody(id), &sb = *b.SmallBody(id);
        EXPECT_EQ(sa.FileName, sb.FileName);
        EXPECT_EQ(sa.Assigned, sb.Assigned);
        EXPECT_EQ(sa.Name, sb.Name);
        EXPECT_EQ(sa.DistUnit, sb.DistUnit);
        EXPECT_EQ(sa.Equinox, sb.Equinox);
        EXPECT_EQ(sa.Frame, sb.Frame);
        EXPECT_EQ(sa.UseET, sb.UseET);
        EXPECT_EQ(sa.JD, sb.JD);
        EXPECT_EQ(sa.ObjectType, sb.ObjectType);
        EXPECT_EQ(sa.JDStart, sb.JDStart);
    }
    for (int id = bFixStar1; id <= bFixStar3; ++id) {
        const TFixStar &sa = *a.FixedStar(id), &sb = *b.FixedStar(id);
        EXPECT_EQ(sa.Name(), sb.Name());
        EXPECT_EQ(sa.RA2000(), sb.RA2000());
        EXPECT_EQ(sa.DEC2000(), sb.DEC2000());
        EXPECT_EQ(sa.pmRA(), sb.pmRA());
        EXPECT_EQ(sa.pmDEC(), sb.pmDEC());
        EXPECT_EQ(sa.Magnitude(), sb.Magnitude());
        EXPECT_EQ(sa.Cns(), sb.Cns());
        EXPECT_EQ(sa.HR(), sb.HR());
        EXPECT_EQ(sa.Aberration(), sb.Aberration());
        EXPECT_EQ(sa.Nutation(), sb.Nutation());
        EXPECT_EQ(sa.Precession(), sb.Precession());
    }
}

// Names of the node's direct children in stored order, used to check the order of the sections.
std::vector<std::string> ChildNames(const TFBNode* node)
{
    std::vector<std::string> out;
    for (const auto& c : node->Children()) out.push_back(c->Name());
    return out;
}

}  // namespace

using DocumentTest = DocumentFixture;

TEST_F(DocumentTest, FullyPopulatedDocumentRoundTripsThroughAFile)
{
    const std::string sb = WriteSmallBody("Test_Object.mvd", "Test Object", 1);
    Populate(*eph, *control, *host, sb);
    const fs::path file = dir / "Documents" / "full.mv";
    // Saving must show no message and must not leave Files active.
    ASSERT_TRUE(host->SaveDocumentAs(file));
    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_FALSE(host->Files.Active());

    // The file: title, version, sections in their order, the key names' forms.
    TFreeBase s;
    s.SetFileName(file);
    ASSERT_TRUE(s.Open());
    EXPECT_EQ(s.GetTitle(), DocumentTitle);
    EXPECT_EQ(s.ReadInteger("Version\\Major", 0), 3);
    EXPECT_EQ(s.ReadInteger("Version\\Minor", 0), 2);
    // The top-level order when no panes are registered: only the host's own sections.
    EXPECT_EQ(ChildNames(s.Root()),
              (std::vector<std::string>{"Version", "Main", "Ephemeris", "DateTimeControl", "Memo"}));
    // Body 13, column 0 was off and body 0, column 0 was on in the Populate pattern.
    EXPECT_EQ(s.ReadInteger("Ephemeris\\DataSelection\\Item 13-0", -1), 0);
    EXPECT_EQ(s.ReadInteger("Ephemeris\\DataSelection\\Item 0-0", -1), 1);
    // Stored items are numbered from zero, so "Item 0" holds list index -2.
    EXPECT_EQ(s.ReadFloat("Ephemeris\\DateTimeList\\Items\\Item 0", 0), 2460000.0L);  // index -2
    EXPECT_EQ(s.ReadInteger("Ephemeris\\Small Bodies\\Small Body 14\\ObjectType", -1), 1);
    EXPECT_EQ(s.ReadInteger("Ephemeris\\Fixed Stars\\Fixed Star 19\\HR", -1), 1719);
    EXPECT_EQ(s.ReadInteger("Ephemeris\\Row", -1), 3);
    s.SetOpenFlag(TFBOpenFlag::ReadOnly);
    s.Close();

    // A second engine restores the same state (the stored list kept: no script run).
    auto eph2 = MakeEngine();
    TTimeControl control2(eph2->Observer());
    auto host2 = MakeHost(*eph2, control2);
    int runs = 0;
    // Counts the calls and returns false; the comma expression increments first. Opening is
    // expected to call it exactly once.
    host2->Recalculate = [&] { return ++runs, false; };
    ASSERT_TRUE(host2->OpenDocument(file));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(ui.Messages.empty()) << ui.Messages[0];
    ExpectSameState(*eph, *eph2);
    // Slot 14 is assigned again because the host reloads the file named in the document from Data
    // Files.
    EXPECT_TRUE(eph2->SmallBody(14)->Assigned);
    EXPECT_EQ(control2.Text(), control->Text());
    EXPECT_EQ(control2.TimeDlgData(), control->TimeDlgData());
    EXPECT_TRUE(control2.ScriptIsProtected());
    EXPECT_EQ(host2->TimeControlPanel, host->TimeControlPanel);
    TMemoData memo = host->Memo;
    EXPECT_EQ(host2->Memo, memo);
    EXPECT_EQ(host2->Row, 3);
    EXPECT_EQ(host2->Column, 4);
    EXPECT_EQ(host2->Files.FileName(), file);
}

TEST_F(DocumentTest, MissingKeysTakeTheirDefaults)
{
    // Engine state away from the defaults first: a store with only title and
    // version must bring back every document default.
    Populate(*eph, *control, *host, WriteSmallBody("a.mvd", "A"));
    // The memo font style is changed too, so the later memo default check has something to undo.
    host->Memo.FontStyle = 3;
    TFreeBase s;
    s.SetFileName(dir / "bare.mv");
    // With CreateNotExists, Open creates the store. Only the title and Version\Major are written;
    // there is no Minor and no other section.
    s.SetOpenFlag(TFBOpenFlag::CreateNotExists);
    ASSERT_TRUE(s.Open());
    s.SetTitle(DocumentTitle);
    s.WriteInteger("Version\\Major", 3);
    host->Recalculate = [] { return false; };
    // Loads from the store that is already open rather than from a path.
    ASSERT_TRUE(host->LoadDocument(s));
    const TDateTimeList& l = eph->DateTimeList();
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.TimeShift(), 0);
    EXPECT_FALSE(l.UseET());
    EXPECT_TRUE(l.ShowSeconds());
    EXPECT_EQ(l.Title(), "");
    EXPECT_EQ(eph->EphMode(), 0);
    EXPECT_EQ(eph->MagMode(), 0);
    EXPECT_EQ(eph->MoonCorrection(), 0);
    EXPECT_EQ(eph->CorrectionMode(), 0);
    EXPECT_EQ(eph->LocalCalendar(), 0);
    // The reference object defaults to bSun, not to zero.
    EXPECT_EQ(eph->RefObject(), bSun);
    EXPECT_EQ(eph->DeltaTFmt, 0);
    EXPECT_EQ(eph->Observer().Place(), "Berlin (Germany)");
    // Compared in degrees with a tolerance, because the default is held in radians.
    EXPECT_NEAR(static_cast<double>(eph->Observer().GeoLongitude() / kDeg), -13.5, 1e-12);
    EXPECT_NEAR(static_cast<double>(eph->Observer().GeoLatitude() / kDeg), 52.5, 1e-12);
    EXPECT_EQ(eph->Observer().StdTimeZone(), 3600);
    EXPECT_EQ(eph->Observer().Pressure(), 1010.0L);
    EXPECT_FALSE(eph->IsSelected(0, 0));
    EXPECT_FALSE(eph->SmallBody(14)->Assigned);
    EXPECT_EQ(eph->SmallBody(14)->JD, 2451544.5L);
    // Stars keep their values, the three switches default to on.
    EXPECT_EQ(eph->FixedStar(17)->Name(), "Star 17");
    EXPECT_TRUE(eph->FixedStar(17)->Aberration());
    EXPECT_TRUE(eph->FixedStar(17)->Precession());
    EXPECT_EQ(control->TimeDlgData(), TTimeDlgData::DocumentDefaults());
    EXPECT_EQ(control->Text(), "");
    EXPECT_FALSE(control->ScriptIsProtected());
    EXPECT_EQ(host->Memo, TMemoData{});
    // A document without delta T keys switches back to the internal table.
    EXPECT_TRUE(UseInternalDeltaTTable());
    s.SetOpenFlag(TFBOpenFlag::ReadOnly);
    s.Close();
}

TEST_F(DocumentTest, ForeignTitleOrMajorVersionIsRefusedAndNothingChanges)
{
    struct Case {
        const char* title;
        std::int32_t major;  // -1: key missing
    };
    // The cases are a major version of 2, a missing major key, a title one character short, and a
    // wholly different title. Each must be refused before any key is read, including the EphMode 6
    // written below.
    for (const Case c : {Case{"Miravel Ephemeris Document File", 2}, Case{"Miravel Ephemeris Document File", -1},
                         Case{"Miravel Ephemeris Document Fil", 3}, Case{"unbenannt", 3}}) {
        SCOPED_TRACE(std::string(c.title) + " " + std::to_string(c.major));
        const fs::path file = dir / "foreign.mv";
        {
            TFreeBase s;
            s.SetFileName(file);
            s.SetOpenFlag(TFBOpenFlag::CreateNotExists);
            ASSERT_TRUE(s.Open());
            s.SetTitle(c.title);
            if (c.major >= 0) s.WriteInteger("Version\\Major", c.major);
            s.WriteInteger("Ephemeris\\EphMode", 6);
            s.Close();
        }
        // Marker values set before opening; they must survive the refusal unchanged.
        eph->SetEphMode(3);
        control->SetText("kept");
        ui.Messages.clear();
        EXPECT_FALSE(host->OpenDocument(file));
        ASSERT_EQ(ui.Messages.size(), 1u);
        // The message is the fixed text, a CR LF, then the full path.
        EXPECT_EQ(ui.Messages[0], "Invalid file information\r\n" + file.string());
        EXPECT_EQ(eph->EphMode(), 3);
        EXPECT_EQ(control->Text(), "kept");
        fs::remove(file);
    }
}

TEST_F(DocumentTest, TemplatesOpenByExtensionInAnyCaseAndLeaveAnUntitledDocument)
{
    Populate(*eph, *control, *host, WriteSmallBody("a.mvd", "A"));
    const fs::path saved = dir / "Documents" / "t.mv";
    ASSERT_TRUE(host->SaveDocumentAs(saved));
    std::vector<fs::path> reopen;
    host->OnAddToReopenList = [&](const fs::path& p) { reopen.push_back(p); };
    host->Recalculate = [] { return true; };
    // Both an upper-case and a lower-case template extension are opened as templates.
    for (const char* name : {"Std.MVT", "lower.mvt"}) {
        SCOPED_TRACE(name);
        const fs::path tpl = dir / "Documents" / name;
        fs::copy_file(saved, tpl, fs::copy_options::overwrite_existing);
        eph->SetEphMode(0);
        EXPECT_TRUE(host->OpenByExtension(tpl));
        EXPECT_EQ(eph->EphMode(), 5);
        // After a template opens, the host keeps no file name for the document.
        EXPECT_TRUE(host->Files.FileName().empty());
    }
    // Templates are never added to the reopen list.
    EXPECT_TRUE(reopen.empty());
    // ".mv" goes to the reopen list and names the current document.
    const fs::path upper = dir / "Documents" / "Upper.MV";
    fs::copy_file(saved, upper);
    EXPECT_TRUE(host->OpenByExtension(upper));
    EXPECT_EQ(host->Files.FileName(), upper);
    EXPECT_EQ(reopen, std::vector<fs::path>{upper});
    // Other extensions and missing files are ignored.
    const fs::path other = dir / "Documents" / "t.txt";
    fs::copy_file(saved, other);
    eph->SetEphMode(0);
    EXPECT_FALSE(host->OpenByExtension(other));
    // A missing ".mv" file returns false without a message, just like a foreign extension.
    EXPECT_FALSE(host->OpenByExtension(dir / "Documents" / "none.mv"));
    EXPECT_EQ(eph->EphMode(), 0);
    EXPECT_TRUE(ui.Messages.empty());

    // The template list: sorted, "standard.mvt" preselected when present.
    auto list = ListTemplates(dir / "Documents");
    // Std.MVT and lower.mvt exist now. Without the standard template, index 0 is preselected.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(PreselectedTemplate(list), 0);
    fs::copy_file(saved, dir / "Documents" / StandardTemplateName);
    list = ListTemplates(dir / "Documents");
    ASSERT_EQ(list.size(), 3u);
    // With "standard.mvt" present, its index is preselected. The cast turns the int index into a
    // vector subscript.
    EXPECT_EQ(list[static_cast<std::size_t>(PreselectedTemplate(list))].filename(), "standard.mvt");
    // An empty list gives -1.
    EXPECT_EQ(PreselectedTemplate({}), -1);
}

TEST_F(DocumentTest, DeltaTTableIsLoadedOnlyFromTheDeltaTDirectory)
{
    // The table in DeltaT has three entries, matching the Count of 3 checked below. outside.txt
    // lies one level up, outside the DeltaT directory.
    std::ofstream(dir / "DeltaT" / "mine.txt") << "2000: 63.8\n2010: 66.1\n2020: 69.4\n";
    std::ofstream(dir / "outside.txt") << "2000: 1000\n2020: 1000\n";
    host->Recalculate = [] { return true; };
    // Rewrites the same minimal document each call, with a table name and the internal-table
    // switch. The stub Recalculate lets every open complete.
    auto save = [&](const std::string& name, int useInternal) {
        TFreeBase s;
        s.SetFileName(dir / "d.mv");
        s.SetOpenFlag(TFBOpenFlag::CreateNotExists);
        s.Open();
        s.SetTitle(DocumentTitle);
        s.WriteInteger("Version\\Major", 3);
        s.WriteString("Main\\DeltaT", name);
        s.WriteInteger("Main\\UseInternalDeltaTTable", useInternal);
        s.Close();
    };
    // Missing: no table, no message.
    save("absent.txt", 0);
    ASSERT_TRUE(host->OpenDocument(dir / "d.mv"));
    EXPECT_FALSE(DeltaTTable().Loaded);
    EXPECT_FALSE(UseInternalDeltaTTable());
    // A name with a directory part only names a file in the DeltaT directory.
    save("../outside.txt", 1);
    ASSERT_TRUE(host->OpenDocument(dir / "d.mv"));
    EXPECT_FALSE(DeltaTTable().Loaded);
    EXPECT_TRUE(UseInternalDeltaTTable());
    // Even with a drive and directory part, the name still finds mine.txt, because only its final
    // component is looked up in DeltaT.
    save("C:\\Program Files\\Miravel\\DeltaT\\mine.txt", 0);
    ASSERT_TRUE(host->OpenDocument(dir / "d.mv"));
    EXPECT_TRUE(DeltaTTable().Loaded);
    EXPECT_EQ(DeltaTTable().Count, 3);
    EXPECT_TRUE(ui.Messages.empty());
    // Saving names the table by its file name alone.
    ASSERT_TRUE(host->SaveDocumentAs(dir / "e.mv"));
    TFreeBase s;
    s.SetFileName(dir / "e.mv");
    ASSERT_TRUE(s.Open());
    EXPECT_EQ(s.ReadString("Main\\DeltaT", ""), "mine.txt");
    // The switch is saved as 0, as set by the last document opened.
    EXPECT_EQ(s.ReadInteger("Main\\UseInternalDeltaTTable", -1), 0);
    s.Close();
}

TEST_F(DocumentTest, SmallBodyKeysAreReDerivedFromTheFileAndMissingFilesReported)
{
    WriteSmallBody("Real.mvd", "Real Body", 1);
    TFreeBase s;
    s.SetFileName(dir / "sb.mv");
    s.SetOpenFlag(TFBOpenFlag::CreateNotExists);
    ASSERT_TRUE(s.Open());
    s.SetTitle(DocumentTitle);
    s.WriteInteger("Version\\Major", 3);
    const std::string k14 = "Ephemeris\\Small Bodies\\Small Body 14\\";
    s.WriteString(k14 + "FileName", "/elsewhere/Real.mvd");  // only the name counts
    // A wrong ObjectType and JDStart are written on purpose. The loaded values, 1 and 2451500.5,
    // come from the file's header and first node.
    s.WriteInteger(k14 + "ObjectType", 3);
    s.WriteFloat(k14 + "JDStart", 2400000.5L);
    s.WriteString("Ephemeris\\Small Bodies\\Small Body 15\\FileName", "Gone.mvd");
    // ".." names no file. The slot stays unassigned but, unlike Gone.mvd, is not reported as
    // missing.
    s.WriteString("Ephemeris\\Small Bodies\\Small Body 16\\FileName", "..");
    s.Close();
    host->Recalculate = [] { return true; };
    ASSERT_TRUE(host->OpenDocument(dir / "sb.mv"));
    const TSBEC& sb = *eph->SmallBody(14);
    EXPECT_TRUE(sb.Assigned);
    EXPECT_EQ(sb.ObjectType, 1);
    EXPECT_EQ(sb.JDStart, 2451500.5L);
    EXPECT_EQ(sb.FileName, "Real.mvd");
    EXPECT_FALSE(eph->SmallBody(15)->Assigned);
    EXPECT_FALSE(eph->SmallBody(16)->Assigned);
    // Only slot 15 is reported, with the name exactly as the document held it.
    ASSERT_EQ(ui.Missing.size(), 1u);
    EXPECT_EQ(ui.Missing[0], std::make_pair(15, std::string("Gone.mvd")));
}

TEST_F(DocumentTest, OutOfRangeValuesRaiseTheSettersMessages)
{
    struct Case {
        const char* key;
        std::int32_t value;
        const char* message;
    };
    // Each case writes one value out of range: 43201 seconds is one past the half-day limit of
    // 43200, along with EphMode 10, RefObject -1 and calendar type 9. The setter's own message
    // must be shown and the open must fail.
    for (const Case c : {Case{"Ephemeris\\DateTimeList\\TimeShift", 43201, "Time shift value out of range."},
                         Case{"Ephemeris\\EphMode", 10, "Index out of range."},
                         Case{"Ephemeris\\RefObject", -1, "Index out of range."},
                         Case{"Ephemeris\\LocalCalendar\\Type", 9, "Index out of range."}}) {
        SCOPED_TRACE(c.key);
        TFreeBase s;
        s.SetFileName(dir / "bad.mv");
        s.SetOpenFlag(TFBOpenFlag::CreateNotExists);
        ASSERT_TRUE(s.Open());
        s.SetTitle(DocumentTitle);
        s.WriteInteger("Version\\Major", 3);
        s.WriteInteger(c.key, c.value);
        s.Close();
        ui.Messages.clear();
        EXPECT_FALSE(host->OpenDocument(dir / "bad.mv"));
        ASSERT_EQ(ui.Messages.size(), 1u);
        EXPECT_EQ(ui.Messages[0], c.message);
        // A failed open leaves no active file.
        EXPECT_FALSE(host->Files.Active());
        fs::remove(dir / "bad.mv");
    }
    // A time shift at the range end is fine; a forged item count stops at the
    // first missing item (JD 0 is out of range) instead of looping.
    TFreeBase s;
    s.SetFileName(dir / "count.mv");
    s.SetOpenFlag(TFBOpenFlag::CreateNotExists);
    ASSERT_TRUE(s.Open());
    s.SetTitle(DocumentTitle);
    s.WriteInteger("Version\\Major", 3);
    s.WriteInteger("Ephemeris\\DateTimeList\\TimeShift", -43200);
    // The count is the largest 32-bit value, but only Item 0 exists.
    s.WriteInteger("Ephemeris\\DateTimeList\\Count", 2147483647);
    s.WriteFloat("Ephemeris\\DateTimeList\\Items\\Item 0", 2451545.0L);
    s.Close();
    ui.Messages.clear();
    EXPECT_FALSE(host->OpenDocument(dir / "count.mv"));
    ASSERT_EQ(ui.Messages.size(), 1u);
    // Adding the second item fails, so only the first is in the list. The time shift key read
    // earlier has already been applied.
    EXPECT_EQ(ui.Messages[0].rfind("Value to be added", 0), 0u) << ui.Messages[0];
    EXPECT_EQ(eph->DateTimeList().Count(), 1);
    EXPECT_EQ(eph->DateTimeList().TimeShift(), -43200);
}

TEST_F(DocumentTest, LoadingRunsTheScriptAndAFailingScriptKeepsTheStoredList)
{
    // The script builds five instants, indices 0 to 4, one day apart from JD 2451545, and sets Row
    // to 2.
    control->SetText("begin\n  JD0 := 2451545; StepsA := 4; StepSize := 1; CreateList;\n  Row := 2;\nend;");
    // A stored list of two instants, indices 0 and 1, which the script replaces when the document
    // loads.
    eph->DateTimeList().CreateList(1, 0, 1, 2460000.5L);
    ASSERT_TRUE(host->SaveDocumentAs(dir / "s.mv"));
    ASSERT_TRUE(host->OpenDocument(dir / "s.mv"));  // the default calculation
    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_EQ(eph->DateTimeList().Count(), 5);
    EXPECT_EQ(eph->DateTimeList().Items(0), 2451545.0L);
    // Once the default calculation has run, the engine no longer needs a recalculation.
    EXPECT_FALSE(eph->NeedsRecalculation());
    EXPECT_EQ(host->Row, 2);  // the script's ROW wins over the stored row

    // A syntax error on the script's second line.
    control->SetText("begin\n  JD0 := ;\nend;");
    eph->DateTimeList().CreateList(1, 0, 1, 2460000.5L);
    host->Row = 1;
    ASSERT_TRUE(host->SaveDocumentAs(dir / "f.mv"));
    EXPECT_TRUE(host->OpenDocument(dir / "f.mv"));
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].rfind("Error [Line 2]", 0), 0u) << ui.Messages[0];
    // After the failing script, the two stored instants and the stored row remain. The open still
    // succeeds, with one message.
    EXPECT_EQ(eph->DateTimeList().Count(), 2);
    EXPECT_EQ(eph->DateTimeList().Items(0), 2460000.5L);
    EXPECT_EQ(host->Row, 1);  // the stored row
}

TEST_F(DocumentTest, SectionsLayoutAndFailuresAfterReading)
{
    std::vector<std::string> log;
    TFakeLayout layout;
    layout.Log = &log;
    TFakeSection xy, param, view, chart;
    // Each fake logs its short name on Reset, while the host hands it its section name on save and
    // load, so the log shows both.
    const std::pair<TFakeSection*, const char*> panes[] = {
        {&xy, "xy"}, {&param, "param"}, {&view, "3d"}, {&chart, "chart"}};
    for (auto& [p, name] : panes) {
        p->Log = &log;
        p->Name = name;
    }
    host->SetLayout(&layout);
    host->SetSection(TDocumentPane::XYPlot, &xy);
    host->SetSection(TDocumentPane::ParamPlot, &param);
    host->SetSection(TDocumentPane::Viewer3D, &view);
    host->SetSection(TDocumentPane::StarChart, &chart);
    // Logs "calculate" to show where the calculation falls among the pane loads.
    host->Recalculate = [&] { return log.push_back("calculate"), true; };
    ASSERT_TRUE(host->SaveDocumentAs(dir / "p.mv"));
    // The panes are saved in the order XYPlot, ParamPlot, 3D-Viewer, Star Chart.
    EXPECT_EQ(log, (std::vector<std::string>{"save XYPlot", "save ParamPlot", "save 3D-Viewer", "save Star Chart"}));
    {
        TFreeBase s;
        s.SetFileName(dir / "p.mv");
        ASSERT_TRUE(s.Open());
        // In the file, XYPlot comes before DateTimeControl and the other three panes come after
        // it.
        EXPECT_EQ(ChildNames(s.Root()),
                  (std::vector<std::string>{"Version", "Main", "Ephemeris", "XYPlot", "DateTimeControl", "ParamPlot",
                                            "3D-Viewer", "Star Chart", "Memo"}));
        // The layout text is stored inline under Main\Layout, and the temporary file used to carry
        // it is removed.
        EXPECT_EQ(s.ReadString("Main\\Layout", ""), "layout-text");
        s.Close();
    }
    EXPECT_FALSE(fs::exists(dir / "Temporary" / "layout.tmp"));

    log.clear();
    ASSERT_TRUE(host->OpenDocument(dir / "p.mv"));
    // The layout and every pane are reset first. Then XYPlot and ParamPlot are read and the layout
    // is restored from layout.tmp. The calculation runs, and only after it are 3D-Viewer and Star
    // Chart read.
    EXPECT_EQ(log, (std::vector<std::string>{"layout.Reset", "xy.Reset", "param.Reset", "3d.Reset", "chart.Reset",
                                             "load XYPlot", "load ParamPlot", "layout.Load layout.tmp", "calculate",
                                             "load 3D-Viewer", "load Star Chart"}));
    EXPECT_EQ(layout.Loaded, "layout-text");
    EXPECT_FALSE(fs::exists(dir / "Temporary" / "layout.tmp"));

    // A layout that does not load: "standard.lyt", else a reset and the result pane.
    layout.LoadResult = false;
    log.clear();
    ASSERT_TRUE(host->OpenDocument(dir / "p.mv"));
    // When the load fails and there is no standard.lyt, the result pane is shown.
    EXPECT_NE(std::find(log.begin(), log.end(), "layout.ShowResultPane"), log.end());
    std::ofstream(dir / "standard.lyt") << "standard";
    layout.LoadResult = true;
    // The saved layout text is now empty, and standard.lyt exists in the program directory. The
    // host then loads that file instead.
    layout.Text = "";
    ASSERT_TRUE(host->SaveDocumentAs(dir / "p.mv"));
    ASSERT_TRUE(host->OpenDocument(dir / "p.mv"));
    EXPECT_EQ(layout.Loaded, "standard");

    // A failing calculation: layout reset and the message; result panes not read.
    host->Recalculate = []() -> bool { throw EMiravelError("Julian date out of range (0.00)."); };
    log.clear();
    EXPECT_FALSE(host->OpenDocument(dir / "p.mv"));
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0], "An error occurred while opening the file\r\n" + (dir / "p.mv").string());
    // The last logged step is a layout reset, and the panes that come after the calculation are
    // never read.
    EXPECT_EQ(log.back(), "layout.Reset");
    EXPECT_EQ(std::count(log.begin(), log.end(), "load 3D-Viewer"), 0);
}

TEST_F(DocumentTest, FailedSavesKeepTheOldFileAndOpeningJunkIsReported)
{
    // Saving onto a file that is not a store fails and leaves it as it was.
    const fs::path junk = dir / "junk.mv";
    std::ofstream(junk, std::ios::binary) << "not a record store at all";
    // Saving onto a file that is not a store fails with one message, and the file keeps its bytes.
    EXPECT_FALSE(host->SaveDocumentAs(junk));
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0], "An error occurred while saving the file\r\n" + junk.string());
    EXPECT_EQ(ReadFileText(junk), "not a record store at all");

    // Into a directory that does not exist.
    ui.Messages.clear();
    const fs::path lost = dir / "no such dir" / "x.mv";
    EXPECT_FALSE(host->SaveDocumentAs(lost));
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0], "An error occurred while saving the file\r\n" + lost.string());
    // Nothing is created when the directory is missing.
    EXPECT_FALSE(fs::exists(lost));

    // Opening it: neither a store nor an older document.
    ui.Messages.clear();
    eph->SetEphMode(4);
    EXPECT_FALSE(host->OpenDocument(junk));
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0], "An error occured while opening the file\r\n" + junk.string());
    EXPECT_EQ(ReadFileText(junk), "not a record store at all");
    // The engine is unchanged after the failed open.
    EXPECT_EQ(eph->EphMode(), 4);
    // A missing file: nothing at all.
    ui.Messages.clear();
    EXPECT_FALSE(host->OpenDocument(dir / "missing.mv"));
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(DocumentTest, TheJPLEphemerisIsADocumentKey)
{
    // The version's files are looked up in Data Files.
    const fs::path data = dir / "Data Files";
    // MV_SOURCE_DIR points at the source tree. The fixture kernels are copied in as de405.bsp and
    // x.200.
    const fs::path fixtures = fs::path(MV_SOURCE_DIR) / "tests/sources/data";
    fs::copy_file(fixtures / "de405_2000_mixed.bsp", data / "de405.bsp");
    fs::copy_file(fixtures / "de200_2000_be.bin", data / "x.200");
    host->Recalculate = [] { return true; };

    struct Case {
        std::int32_t de;
        TDEFormat format;
        std::int32_t key, spk;
    };
    for (const Case& c :
         {Case{405, TDEFormat::SPK, 405, 1}, Case{200, TDEFormat::Binary, 200, 0}, Case{404, TDEFormat::Any, 404, 0}}) {
        eph->SetPlanetarySource(c.de, c.format, data.string());
        const fs::path file = dir / "Documents" / ("de" + std::to_string(c.de) + ".mv");
        ASSERT_TRUE(host->SaveDocumentAs(file));
        TFreeBase s;
        s.SetFileName(file);
        s.SetOpenFlag(TFBOpenFlag::ReadOnly);
        ASSERT_TRUE(s.Open());
        EXPECT_EQ(s.ReadInteger("Ephemeris\\DE", -1), c.key);
        EXPECT_EQ(s.ReadInteger("Ephemeris\\SPK", -1), c.spk);
        s.Close();
        // Read back into an engine that has another source.
        eph->SetPlanetarySource(c.de == 200 ? 405 : 200, TDEFormat::Any, data.string());
        ASSERT_TRUE(host->OpenDocument(file));
        EXPECT_EQ(eph->DENumber(), c.de);
        EXPECT_EQ(eph->Source().Kernel, c.spk == 1);
    }
    EXPECT_TRUE(ui.Messages.empty());

    // A document without the keys (an older one) means the series; a
    // document whose ephemeris is not there falls back to the series and
    // says why.
    eph->SetPlanetarySource(200, TDEFormat::Any, data.string());
    const fs::path file = dir / "Documents" / "de405.mv";
    {
        TFreeBase s;
        s.SetFileName(file);
        s.SetOpenFlag(TFBOpenFlag::CreateNotExists);
        ASSERT_TRUE(s.Open());
        s.SetTitle(DocumentTitle);
        s.WriteInteger("Version\\Major", 3);
        // No DE430 file exists in Data Files.
        s.WriteInteger("Ephemeris\\DE", 430);
        s.Close();
    }
    ASSERT_TRUE(host->OpenDocument(file));
    EXPECT_EQ(eph->DENumber(), 404);
    ASSERT_EQ(ui.Messages.size(), 1u);
    // The message ends with the data directory and a trailing slash in parentheses.
    EXPECT_EQ(ui.Messages[0], "Could not initialize ephemeris.\r\nNo JPL DE430 ephemeris in the directory.\r\n(" +
                                  data.string() + "/)");
    {
        TFreeBase s;
        s.SetFileName(file);
        s.SetOpenFlag(TFBOpenFlag::CreateNotExists);
        ASSERT_TRUE(s.Open());
        // Removes the DE key, so the document now has no ephemeris keys at all.
        s.GetEntry("Ephemeris\\DE", TFBKind::Integer)->Destroy();
        s.Close();
    }
    eph->SetPlanetarySource(200, TDEFormat::Any, data.string());
    ASSERT_TRUE(host->OpenDocument(file));
    EXPECT_EQ(eph->DENumber(), 404);
    // No new message is added; the one from the DE430 open remains.
    EXPECT_EQ(ui.Messages.size(), 1u);
}
