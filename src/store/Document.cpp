#include "store/Document.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "common/Constants.hpp"
#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "engine/Ephemeris.hpp"
#include "engine/Observer.hpp"
#include "sources/DEFileSource.hpp"
#include "sources/FixStar.hpp"
#include "sources/SBECS.hpp"
#include "store/LegacyDocument.hpp"
#include "store/Paths.hpp"
#include "time/Calendars.hpp"
#include "time/DateTimeList.hpp"
#include "time/DeltaT.hpp"
#include "timecontrol/TimeControl.hpp"

namespace mv {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSectionNames[4] = {docsec::XYPlot, docsec::ParamPlot, docsec::Viewer3D, docsec::StarChart};

std::string Key(std::string_view base, std::string_view key)
{
    std::string k(base);
    k += key;
    return k;
}

std::string Num(std::int32_t n)
{
    return std::to_string(n);
}

void WriteBool(TFreeBase& s, const std::string& path, bool v)
{
    s.WriteInteger(path, v ? 1 : 0);
}
bool ReadBool(const TFreeBase& s, const std::string& path, bool def)
{
    return s.ReadInteger(path, def ? 1 : 0) != 0;
}

// The file name part of a text written by either platform ("C:\x\y.mvd", "a/b").
std::string BareFileName(const std::string& text)
{
    const auto cut = text.find_last_of("/\\");
    std::string name = cut == std::string::npos ? text : text.substr(cut + 1);
    if (name == "." || name == "..") name.clear();
    return name;
}

std::string LowerExt(const fs::path& p)
{
    std::string e = p.extension().string();
    for (char& c : e)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return e;
}

}  // namespace

// ---- messages ------------------------------------------------------------------

std::string InvalidFileInformationMessage(const std::string& fileName)
{
    return "Invalid file information\r\n" + fileName;
}
std::string OpenFailedMessage(const std::string& fileName)
{
    return "An error occurred while opening the file\r\n" + fileName;
}
std::string NotADocumentMessage(const std::string& fileName)
{
    return "An error occured while opening the file\r\n" + fileName;
}
std::string SaveFailedMessage(const std::string& fileName)
{
    return "An error occurred while saving the file\r\n" + fileName;
}
std::string ConvertQuestion(const std::string& fileName)
{
    return "The file " + fileName + " was written by an old version (v2.x) of Miravel Ephemeris. " +
           "Do you wish to convert it into the new file format (v3.x)?\r\n\r\n" +
           "Note: After conversion the file can not be read by version 2.x of Miravel Ephemeris.";
}

void TDocumentUI::ShowMessage(const std::string&) {}
bool TDocumentUI::AskYesNo(const std::string&)
{
    return false;
}
void TDocumentUI::SmallBodyFileMissing(std::int32_t, const std::string&) {}

void DeleteDocumentNode(TFreeBase& store, std::string_view path)
{
    if (TFBEntry* node = store.GetEntry(path, TFBKind::Node)) node->Destroy();
}

// ---- "Ephemeris" -------------------------------------------------------------------

void SaveEphemerisToDocument(TFreeBase& s, std::string_view base, const TEphemeris& eph, std::int32_t row,
                             std::int32_t column)
{
    DeleteDocumentNode(s, base);
    const TDateTimeList& list = eph.DateTimeList();
    s.WriteInteger(Key(base, "\\DateTimeList\\Count"), list.Count());
    s.WriteInteger(Key(base, "\\DateTimeList\\TimeShift"), list.TimeShift());
    WriteBool(s, Key(base, "\\DateTimeList\\UseET"), list.UseET());
    WriteBool(s, Key(base, "\\DateTimeList\\ShowSeconds"), list.ShowSeconds());
    s.WriteInteger(Key(base, "\\DateTimeList\\FirstIndex"), list.FirstIndex());
    s.WriteString(Key(base, "\\DateTimeList\\Title"), list.Title());
    for (std::int32_t n = 0; n < list.Count(); ++n)
        s.WriteFloat(Key(base, "\\DateTimeList\\Items\\Item " + Num(n)), list.Items(list.FirstIndex() + n));

    s.WriteInteger(Key(base, "\\UseET"), eph.UseET());
    s.WriteInteger(Key(base, "\\AzimuthMode"), eph.AzimuthMode());
    s.WriteInteger(Key(base, "\\CorrectionMode"), eph.CorrectionMode());
    s.WriteInteger(Key(base, "\\DiffMode"), eph.DiffMode());
    s.WriteInteger(Key(base, "\\EphMode"), eph.EphMode());
    s.WriteInteger(Key(base, "\\MagMode"), eph.MagMode());
    s.WriteInteger(Key(base, "\\MoonCorrection"), eph.MoonCorrection());
    s.WriteInteger(Key(base, "\\Nutation"), eph.Nutation());
    s.WriteInteger(Key(base, "\\Refraction"), eph.Refraction());
    s.WriteInteger(Key(base, "\\LocalCalendar\\Type"), eph.LocalCalendar());
    const auto* jg = dynamic_cast<const TJulianGregorianCal*>(eph.LocalCalendarObject());
    s.WriteFloat(Key(base, "\\LocalCalendar\\Introduction"),
                 jg ? jg->Introduction() : TJulianGregorianCal::DefaultIntroduction);
    s.WriteInteger(Key(base, "\\DE"), eph.DENumber());
    WriteBool(s, Key(base, "\\SPK"), eph.Source().Kernel);

    const TObserverData& obs = eph.Observer();
    s.WriteString(Key(base, "\\Observer\\Place"), obs.Place());
    s.WriteFloat(Key(base, "\\Observer\\GeoLongitude"), obs.GeoLongitude());
    s.WriteFloat(Key(base, "\\Observer\\GeoLatitude"), obs.GeoLatitude());
    s.WriteFloat(Key(base, "\\Observer\\GeoElevation"), obs.GeoElevation());
    s.WriteFloat(Key(base, "\\Observer\\Temperature"), obs.Temperature());
    s.WriteFloat(Key(base, "\\Observer\\Pressure"), obs.Pressure());
    s.WriteInteger(Key(base, "\\Observer\\StdTimeZone"), obs.StdTimeZone());

    s.WriteInteger(Key(base, "\\Format\\AngleFmt"), eph.AngleFmt);
    s.WriteInteger(Key(base, "\\Format\\DateTimeFmt"), eph.DateTimeFmt);
    s.WriteInteger(Key(base, "\\Format\\DeltaTFmt"), eph.DeltaTFmt);
    s.WriteInteger(Key(base, "\\Format\\MoonDistFmt"), eph.MoonDistFmt);
    s.WriteInteger(Key(base, "\\Format\\PhaseFmt"), eph.PhaseFmt);
    s.WriteInteger(Key(base, "\\Format\\RAFmt"), eph.RAFmt);
    s.WriteInteger(Key(base, "\\Format\\VelocityFmt"), eph.VelocityFmt);

    s.WriteInteger(Key(base, "\\RefObject"), eph.RefObject());
    s.WriteInteger(Key(base, "\\Row"), row);
    s.WriteInteger(Key(base, "\\Column"), column);
    for (std::int32_t b = 0; b < kBodyCount; ++b)
        for (std::int32_t c = 0; c < kColumnCount; ++c)
            WriteBool(s, Key(base, "\\DataSelection\\Item " + Num(b) + "-" + Num(c)), eph.IsSelected(b, c));
    for (std::int32_t i = 0; i < kGlobalColumnCount; ++i)
        WriteBool(s, Key(base, "\\Additional Information\\Item " + Num(i)), eph.IsGlobalSelected(i));

    for (std::int32_t b = bSmallBody1; b <= bSmallBody3; ++b) {
        const TSBEC& sb = *eph.SmallBody(b);
        const std::string k = Key(base, "\\Small Bodies\\Small Body " + Num(b));
        s.WriteInteger(k + "\\DistUnit", sb.DistUnit);
        s.WriteInteger(k + "\\Equinox", sb.Equinox);
        s.WriteString(k + "\\FileName", sb.FileName);
        s.WriteInteger(k + "\\Frame", sb.Frame);
        s.WriteFloat(k + "\\JD", sb.JD);
        s.WriteFloat(k + "\\JDStart", sb.JDStart);
        s.WriteFloat(k + "\\JDEnd", sb.JDEnd);
        s.WriteString(k + "\\Name", sb.Name);
        s.WriteInteger(k + "\\ObjectIDInt", sb.ObjectIDInt);
        s.WriteString(k + "\\ObjectIDStr", sb.ObjectIDStr);
        s.WriteInteger(k + "\\ObjectType", sb.ObjectType);
        s.WriteInteger(k + "\\Origin", sb.Origin);
        s.WriteInteger(k + "\\UseET", sb.UseET);
    }
    for (std::int32_t b = bFixStar1; b <= bFixStar3; ++b) {
        const TFixStar& st = *eph.FixedStar(b);
        const std::string k = Key(base, "\\Fixed Stars\\Fixed Star " + Num(b));
        s.WriteString(k + "\\Name", st.Name());
        s.WriteFloat(k + "\\RA2000", st.RA2000());
        s.WriteFloat(k + "\\DEC2000", st.DEC2000());
        s.WriteFloat(k + "\\pmRA", st.pmRA());
        s.WriteFloat(k + "\\pmDEC", st.pmDEC());
        s.WriteFloat(k + "\\Magnitude", st.Magnitude());
        s.WriteString(k + "\\Cns", st.Cns());
        s.WriteInteger(k + "\\HR", st.HR());
        WriteBool(s, k + "\\Abberation", st.Aberration());
        WriteBool(s, k + "\\Nutation", st.Nutation());
        WriteBool(s, k + "\\Precession", st.Precession());
    }
}

std::vector<std::int32_t> LoadEphemerisFromDocument(const TFreeBase& s, std::string_view base, TEphemeris& eph,
                                                    const std::string& smallBodyDir)
{
    // 1. The date/time list.
    TDateTimeList& list = eph.DateTimeList();
    list.Clear();
    const std::int32_t count = s.ReadInteger(Key(base, "\\DateTimeList\\Count"), 0);
    list.SetTimeShift(s.ReadInteger(Key(base, "\\DateTimeList\\TimeShift"), 0));
    list.SetUseET(ReadBool(s, Key(base, "\\DateTimeList\\UseET"), false));
    list.SetShowSeconds(ReadBool(s, Key(base, "\\DateTimeList\\ShowSeconds"), true));
    list.SetFirstIndex(s.ReadInteger(Key(base, "\\DateTimeList\\FirstIndex"), 0));
    list.SetTitle(s.ReadString(Key(base, "\\DateTimeList\\Title"), ""));
    // Add refuses a JD outside the valid range (a missing item reads 0) and
    // the 2050th item, so a forged count ends at once.
    for (std::int32_t n = 0; n < count; ++n)
        list.Add(s.ReadFloat(Key(base, "\\DateTimeList\\Items\\Item " + Num(n)), 0.0L));

    // 2. Engine settings.
    eph.SetUseET(s.ReadInteger(Key(base, "\\UseET"), 0));
    eph.SetAzimuthMode(s.ReadInteger(Key(base, "\\AzimuthMode"), 0));
    eph.SetCorrectionMode(s.ReadInteger(Key(base, "\\CorrectionMode"), 0));
    eph.SetDiffMode(s.ReadInteger(Key(base, "\\DiffMode"), 0));
    eph.SetEphMode(s.ReadInteger(Key(base, "\\EphMode"), 0));
    eph.SetMagMode(s.ReadInteger(Key(base, "\\MagMode"), 0));
    eph.SetMoonCorrection(s.ReadInteger(Key(base, "\\MoonCorrection"), 0));
    eph.SetNutation(s.ReadInteger(Key(base, "\\Nutation"), 0));
    eph.SetRefraction(s.ReadInteger(Key(base, "\\Refraction"), 0));
    const std::int32_t calendar = s.ReadInteger(Key(base, "\\LocalCalendar\\Type"), 0);
    if (calendar < 0 || calendar >= kLocalCalendarCount) throw EMiravelError("Index out of range.");
    eph.SetLocalCalendar(calendar);
    if (auto* jg = dynamic_cast<TJulianGregorianCal*>(eph.LocalCalendarObject()))
        jg->SetIntroduction(s.ReadFloat(Key(base, "\\LocalCalendar\\Introduction"), jg->Introduction()));

    // 3. Observer.
    TObserverData& obs = eph.Observer();
    obs.SetPlace(s.ReadString(Key(base, "\\Observer\\Place"), TObserverData::DefaultPlace));
    obs.SetGeoLongitude(s.ReadFloat(Key(base, "\\Observer\\GeoLongitude"), -13.5L * kDegToRad));
    obs.SetGeoLatitude(s.ReadFloat(Key(base, "\\Observer\\GeoLatitude"), 52.5L * kDegToRad));
    obs.SetGeoElevation(s.ReadFloat(Key(base, "\\Observer\\GeoElevation"), 50.0L));
    obs.SetTemperature(s.ReadFloat(Key(base, "\\Observer\\Temperature"), 20.0L));
    obs.SetPressure(s.ReadFloat(Key(base, "\\Observer\\Pressure"), 1010.0L));
    obs.SetStdTimeZone(s.ReadInteger(Key(base, "\\Observer\\StdTimeZone"), 3600));

    // 4. Formats, selections, reference object.
    auto fmt = [&](const char* name) {
        return static_cast<std::uint8_t>(s.ReadInteger(Key(base, std::string("\\Format\\") + name), 0));
    };
    eph.AngleFmt = fmt("AngleFmt");
    eph.DateTimeFmt = fmt("DateTimeFmt");
    eph.DeltaTFmt = fmt("DeltaTFmt");
    eph.MoonDistFmt = fmt("MoonDistFmt");
    eph.PhaseFmt = fmt("PhaseFmt");
    eph.RAFmt = fmt("RAFmt");
    eph.VelocityFmt = fmt("VelocityFmt");
    for (std::int32_t b = 0; b < kBodyCount; ++b)
        for (std::int32_t c = 0; c < kColumnCount; ++c)
            eph.SetSelected(b, c, ReadBool(s, Key(base, "\\DataSelection\\Item " + Num(b) + "-" + Num(c)), false));
    for (std::int32_t i = 0; i < kGlobalColumnCount; ++i)
        eph.SetGlobalSelected(i, ReadBool(s, Key(base, "\\Additional Information\\Item " + Num(i)), false));
    const std::int32_t ref = s.ReadInteger(Key(base, "\\RefObject"), bSun);
    if (ref < 0 || ref >= kBodyCount) throw EMiravelError("Index out of range.");
    eph.SetRefObject(ref);

    // 5. Small bodies.
    std::vector<std::int32_t> missing;
    for (std::int32_t b = bSmallBody1; b <= bSmallBody3; ++b) {
        TSBEC& sb = *eph.SmallBody(b);
        const std::string k = Key(base, "\\Small Bodies\\Small Body " + Num(b));
        sb.DistUnit = static_cast<std::uint8_t>(s.ReadInteger(k + "\\DistUnit", 0));
        sb.Equinox = static_cast<std::uint8_t>(s.ReadInteger(k + "\\Equinox", 0));
        sb.Frame = static_cast<std::uint8_t>(s.ReadInteger(k + "\\Frame", 0));
        sb.Name = s.ReadString(k + "\\Name", "");
        sb.UseET = ReadBool(s, k + "\\UseET", false) ? 1 : 0;
        sb.SetDataDir(smallBodyDir);
        // Only the file name part: a document never points outside the data directory.
        const std::string file = BareFileName(s.ReadString(k + "\\FileName", ""));
        if (file.empty()) {
            sb.Close();
            sb.FileName.clear();
        } else {
            sb.Load(file);
            if (!sb.Assigned) missing.push_back(b);
        }
        sb.JD = s.ReadFloat(k + "\\JD", kJD2000Jan1);
    }

    // 7. Fixed stars: a missing key keeps the current value, the switches default to on.
    for (std::int32_t b = bFixStar1; b <= bFixStar3; ++b) {
        TFixStar& st = *eph.FixedStar(b);
        const std::string k = Key(base, "\\Fixed Stars\\Fixed Star " + Num(b));
        st.SetName(s.ReadString(k + "\\Name", st.Name()));
        st.SetRA2000(s.ReadFloat(k + "\\RA2000", st.RA2000()));
        st.SetDEC2000(s.ReadFloat(k + "\\DEC2000", st.DEC2000()));
        st.SetPmRA(s.ReadFloat(k + "\\pmRA", st.pmRA()));
        st.SetPmDEC(s.ReadFloat(k + "\\pmDEC", st.pmDEC()));
        st.SetMagnitude(s.ReadFloat(k + "\\Magnitude", st.Magnitude()));
        st.SetConstellation(s.ReadString(k + "\\Cns", st.Cns()));
        st.SetHR(s.ReadInteger(k + "\\HR", st.HR()));
        st.SetAberration(ReadBool(s, k + "\\Abberation", true));
        st.SetNutation(ReadBool(s, k + "\\Nutation", true));
        st.SetPrecession(ReadBool(s, k + "\\Precession", true));
    }
    return missing;
}

std::string LoadSourceFromDocument(const TFreeBase& s, std::string_view base, TEphemeris& eph, const std::string& deDir)
{
    const std::int32_t de = s.ReadInteger(Key(base, "\\DE"), 404);
    const TDEFormat format = ReadBool(s, Key(base, "\\SPK"), false) ? TDEFormat::SPK : TDEFormat::Binary;
    try {
        eph.SetPlanetarySource(de, format, deDir);
        return {};
    } catch (const std::exception& e) {
        eph.SetPlanetarySource(404, TDEFormat::Any, deDir);
        return ErrorWithCauses(e);
    }
}

// ---- "DateTimeControl" ------------------------------------------------------------

void SaveTimeControlToDocument(TFreeBase& s, std::string_view base, const TTimeControl& control,
                               const TToolPanelState& panel)
{
    DeleteDocumentNode(s, base);
    const TTimeDlgData& d = control.TimeDlgData();
    s.WriteString(Key(base, "\\Text"), control.Text());
    s.WriteInteger(Key(base, "\\ToolPanel\\Left"), panel.Left);
    s.WriteInteger(Key(base, "\\ToolPanel\\Top"), panel.Top);
    WriteBool(s, Key(base, "\\ToolPanel\\Collapsed"), panel.Collapsed);
    s.WriteInteger(Key(base, "\\TimeDlg\\Definition"), d.Definition);
    s.WriteInteger(Key(base, "\\TimeDlg\\TimeScale"), d.TimeScale);
    s.WriteString(Key(base, "\\TimeDlg\\TimeShift"), d.TimeShift);
    s.WriteString(Key(base, "\\TimeDlg\\JD0"), d.JD0);
    s.WriteString(Key(base, "\\TimeDlg\\JD1"), d.JD1);
    s.WriteString(Key(base, "\\TimeDlg\\JD"), d.JD);
    s.WriteInteger(Key(base, "\\TimeDlg\\StepsA"), d.StepsA);
    s.WriteInteger(Key(base, "\\TimeDlg\\StepsB"), d.StepsB);
    s.WriteString(Key(base, "\\TimeDlg\\StepSize"), d.StepSize);
    s.WriteString(Key(base, "\\TimeDlg\\Discrete"), d.Discrete);
    WriteBool(s, Key(base, "\\ScriptIsProtected"), control.ScriptIsProtected());
}

void LoadTimeControlFromDocument(const TFreeBase& s, std::string_view base, TTimeControl& control,
                                 TToolPanelState& panel)
{
    const TTimeDlgData def = TTimeDlgData::DocumentDefaults();
    TTimeDlgData d;
    d.Definition = s.ReadInteger(Key(base, "\\TimeDlg\\Definition"), def.Definition);
    d.TimeScale = s.ReadInteger(Key(base, "\\TimeDlg\\TimeScale"), def.TimeScale);
    d.TimeShift = s.ReadString(Key(base, "\\TimeDlg\\TimeShift"), def.TimeShift);
    d.JD0 = s.ReadString(Key(base, "\\TimeDlg\\JD0"), def.JD0);
    d.JD1 = s.ReadString(Key(base, "\\TimeDlg\\JD1"), def.JD1);
    d.JD = s.ReadString(Key(base, "\\TimeDlg\\JD"), def.JD);
    d.StepsA = s.ReadInteger(Key(base, "\\TimeDlg\\StepsA"), def.StepsA);
    d.StepsB = s.ReadInteger(Key(base, "\\TimeDlg\\StepsB"), def.StepsB);
    d.StepSize = s.ReadString(Key(base, "\\TimeDlg\\StepSize"), def.StepSize);
    d.Discrete = s.ReadString(Key(base, "\\TimeDlg\\Discrete"), def.Discrete);
    // The dialog's data are stored without regenerating the stored script.
    control.SetScriptIsProtected(false);
    control.ApplyTimeDlgData(d);
    control.SetText(s.ReadString(Key(base, "\\Text"), ""));
    control.SetScriptIsProtected(ReadBool(s, Key(base, "\\ScriptIsProtected"), false));
    panel.Left = s.ReadInteger(Key(base, "\\ToolPanel\\Left"), 20);
    panel.Top = s.ReadInteger(Key(base, "\\ToolPanel\\Top"), 20);
    panel.Collapsed = ReadBool(s, Key(base, "\\ToolPanel\\Collapsed"), true);
}

// ---- "Memo" ---------------------------------------------------------------------------

void SaveMemoToDocument(TFreeBase& s, std::string_view base, const TMemoData& memo)
{
    DeleteDocumentNode(s, base);
    s.WriteString(Key(base, "\\Font\\Name"), memo.FontName);
    s.WriteInteger(Key(base, "\\Font\\Size"), memo.FontSize);
    s.WriteInteger(Key(base, "\\Font\\Color"), memo.FontColor);
    s.WriteString(Key(base, "\\Text"), memo.Text);
    WriteBool(s, Key(base, "\\Wordwrap"), memo.WordWrap);
}

void LoadMemoFromDocument(const TFreeBase& s, std::string_view base, TMemoData& memo)
{
    memo.FontName = s.ReadString(Key(base, "\\Font\\Name"), "Courier New");
    memo.FontSize = s.ReadInteger(Key(base, "\\Font\\Size"), 8);
    memo.FontColor = s.ReadInteger(Key(base, "\\Font\\Color"), 0);
    memo.FontStyle = 0;
    memo.Text = s.ReadString(Key(base, "\\Text"), "");
    memo.WordWrap = ReadBool(s, Key(base, "\\Wordwrap"), false);
}

// ---- TDocumentHost -------------------------------------------------------------------

TDocumentHost::TDocumentHost(TEphemeris& eph, TTimeControl& control, TDirs dirs)
    : eph_(eph), control_(control), dirs_(std::move(dirs))
{
    Recalculate = [this] { return DefaultRecalculate(); };
}

void TDocumentHost::SetSection(TDocumentPane pane, TDocumentSection* section)
{
    sections_[static_cast<std::size_t>(pane)] = section;
}

bool TDocumentHost::DefaultRecalculate()
{
    control_.SetValidRange(eph_.FirstJD(), eph_.LastJD());
    if (!control_.RunScript()) {
        // The stored list stays the engine's list.
        ui_->ShowMessage(control_.InfoText());
        return false;
    }
    eph_.DateTimeList().Assign(control_.List());
    eph_.Calculate();
    return true;
}

void TDocumentHost::ResetPanes()
{
    if (layout_) layout_->Reset();
    for (TDocumentSection* s : sections_)
        if (s) s->Reset();
    control_.SetScriptIsProtected(false);
    control_.SetText("");
    Memo.Text.clear();
    Memo.ShowRequested = false;
}

bool TDocumentHost::LoadDocumentDeltaT(const std::string& name)
{
    const std::string file = BareFileName(Trim(name));
    if (file.empty()) return false;
    const fs::path path = dirs_.DeltaT / fs::path(file);
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    LoadDeltaTTable(path.string());
    return true;
}

void TDocumentHost::SaveLayout(TFreeBase& store)
{
    std::string text;
    if (layout_) {
        const fs::path tmp = dirs_.Temporary / LayoutTempFileName;
        if (layout_->SaveToFile(tmp)) {
            std::ifstream in(tmp, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::error_code ec;
        fs::remove(tmp, ec);
    }
    store.WriteString("Main\\Layout", text);
}

void TDocumentHost::RestoreLayout(const std::string& text)
{
    if (!layout_) return;
    bool ok = false;
    if (!text.empty()) {
        const fs::path tmp = dirs_.Temporary / LayoutTempFileName;
        {
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
        }
        ok = layout_->LoadFromFile(tmp);
        std::error_code ec;
        fs::remove(tmp, ec);
    }
    if (!ok) {
        const fs::path standard = dirs_.ProgramDir / StandardLayoutFileName;
        std::error_code ec;
        ok = fs::is_regular_file(standard, ec) && layout_->LoadFromFile(standard);
    }
    if (!ok) {
        layout_->Reset();
        layout_->ShowResultPane();
    }
}

void TDocumentHost::SaveDocument(TFreeBase& store)
{
    store.SetTitle(DocumentTitle);
    store.WriteInteger("Version\\Major", DocumentMajorVersion);
    store.WriteInteger("Version\\Minor", DocumentMinorVersion);
    store.WriteString("Main\\DeltaT", BareFileName(DeltaTTable().FileName));
    store.WriteInteger("Main\\UseInternalDeltaTTable", UseInternalDeltaTTable() ? 1 : 0);

    const bool hasView = eph_.TableView() != nullptr && eph_.GridEnabled();
    SaveEphemerisToDocument(store, docsec::Ephemeris, eph_, hasView ? eph_.GridRowIndex() : Row,
                            hasView ? eph_.GridColumn() : Column);
    if (auto* s = Section(TDocumentPane::XYPlot)) s->SaveToDocument(store, docsec::XYPlot);
    SaveTimeControlToDocument(store, docsec::DateTimeControl, control_, TimeControlPanel);
    if (auto* s = Section(TDocumentPane::ParamPlot)) s->SaveToDocument(store, docsec::ParamPlot);
    if (auto* s = Section(TDocumentPane::Viewer3D)) s->SaveToDocument(store, docsec::Viewer3D);
    if (auto* s = Section(TDocumentPane::StarChart)) s->SaveToDocument(store, docsec::StarChart);
    SaveMemoToDocument(store, docsec::Memo, Memo);
    SaveLayout(store);
}

bool TDocumentHost::LoadDocument(TFreeBase& store)
{
    const std::string name = store.FileName().string();
    if (store.GetTitle() != DocumentTitle || store.ReadInteger("Version\\Major", 0) != DocumentMajorVersion) {
        ui_->ShowMessage(InvalidFileInformationMessage(name));
        return false;
    }
    ResetPanes();

    // A table named by the document is used when the DeltaT directory has it;
    // otherwise the current one stays, without a message.
    try {
        LoadDocumentDeltaT(store.ReadString("Main\\DeltaT", DefaultDeltaTTableName));
    } catch (const EMiravelError& e) {
        ui_->ShowMessage(e.what());
    }
    SetUseInternalDeltaTTable(store.ReadInteger("Main\\UseInternalDeltaTTable", 1) != 0);

    const auto missing = LoadEphemerisFromDocument(store, docsec::Ephemeris, eph_, dirs_.DataFiles.string());
    for (std::int32_t b : missing) ui_->SmallBodyFileMissing(b, eph_.SmallBody(b)->FileName);
    const std::string sourceProblem =
        LoadSourceFromDocument(store, docsec::Ephemeris, eph_, (jplDir_.empty() ? dirs_.DataFiles : jplDir_).string());
    if (!sourceProblem.empty()) ui_->ShowMessage(sourceProblem);
    LoadTimeControlFromDocument(store, docsec::DateTimeControl, control_, TimeControlPanel);
    if (auto* s = Section(TDocumentPane::XYPlot)) s->LoadFromDocument(store, docsec::XYPlot);
    if (auto* s = Section(TDocumentPane::ParamPlot)) s->LoadFromDocument(store, docsec::ParamPlot);
    LoadMemoFromDocument(store, docsec::Memo, Memo);
    RestoreLayout(store.ReadString("Main\\Layout", ""));

    Row = store.ReadInteger("Ephemeris\\Row", 0);
    Column = store.ReadInteger("Ephemeris\\Column", 0);
    try {
        if (!Recalculate()) return true;  // the stored list and settings stay; the user sees why
        const std::int32_t scriptRow = control_.Row();
        if (scriptRow >= -9990) Row = scriptRow;
        eph_.SetGridRowIndex(Row);
        eph_.SetGridColumn(Column);
        if (auto* s = Section(TDocumentPane::Viewer3D)) s->LoadFromDocument(store, docsec::Viewer3D);
        if (auto* s = Section(TDocumentPane::StarChart)) s->LoadFromDocument(store, docsec::StarChart);
    } catch (const std::exception&) {
        if (layout_) layout_->Reset();
        ui_->ShowMessage(OpenFailedMessage(name));
        return false;
    }
    return true;
}

bool TDocumentHost::OpenDocument(const fs::path& fileName)
{
    std::error_code ec;
    if (!fs::is_regular_file(fileName, ec)) return false;
    if (Files.Active()) Files.Close();
    Files.SetFileName(fileName);
    Files.SetOpenFlag(TFBOpenFlag::CreateNotExists);
    Files.Open();
    if (Files.Active()) {
        bool ok = false;
        try {
            ok = LoadDocument(Files);
        } catch (const std::exception& e) {
            // A value the engine refuses: shown like every error where the user acts.
            ui_->ShowMessage(e.what());
        }
        Files.Close();
        return ok;
    }
    // Not a store: perhaps a document of the older stream format.
    const TLegacyResult legacy = ReadLegacyDocumentFile(*this, fileName);
    if (legacy == TLegacyResult::NotLegacy || legacy == TLegacyResult::Failed) {
        ui_->ShowMessage(NotADocumentMessage(fileName.string()));
        return false;
    }
    if (ui_->AskYesNo(ConvertQuestion(fileName.string()))) {
        // Saving over a file that is not a store fails, hence the old file
        // goes first; it is kept aside until the new one is safely written,
        // and comes back when the save fails.
        fs::path backup = fileName;
        backup += ".v2-backup";
        fs::rename(fileName, backup, ec);
        if (ec) {
            ui_->ShowMessage(SaveFailedMessage(fileName.string()));
        } else if (SaveDocumentAs(fileName)) {
            fs::remove(backup, ec);
        } else {
            fs::rename(backup, fileName, ec);
        }
    }
    return true;
}

bool TDocumentHost::SaveDocumentAs(const fs::path& fileName)
{
    if (Files.Active()) Files.Close();
    Files.SetFileName(fileName);
    Files.SetOpenFlag(TFBOpenFlag::CreateNotExists);
    Files.Open();
    bool ok = false;
    if (Files.Active()) {
        SaveDocument(Files);
        ok = Files.Flush();
        Files.Close();
        ok = ok && Files.LastError() == fbeOK;
    }
    if (!ok) ui_->ShowMessage(SaveFailedMessage(fileName.string()));
    return ok;
}

bool TDocumentHost::OpenByExtension(const fs::path& fileName)
{
    std::error_code ec;
    if (!fs::is_regular_file(fileName, ec)) return false;
    const std::string ext = LowerExt(fileName);
    if (ext == DocumentExtension) {
        const bool ok = OpenDocument(fileName);
        if (OnAddToReopenList) OnAddToReopenList(fileName);
        return ok;
    }
    if (ext == TemplateExtension) {
        const bool ok = OpenDocument(fileName);
        Files.SetFileName({});
        return ok;
    }
    return false;
}

std::vector<fs::path> ListTemplates(const fs::path& documentsDir)
{
    std::vector<fs::path> out;
    std::error_code ec;
    for (fs::directory_iterator it(documentsDir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && MatchesFilePattern(it->path().filename().string(), "*.mvt"))
            out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::int32_t PreselectedTemplate(const std::vector<fs::path>& templates)
{
    for (std::size_t i = 0; i < templates.size(); ++i)
        if (templates[i].filename() == StandardTemplateName) return static_cast<std::int32_t>(i);
    return templates.empty() ? -1 : 0;
}

}  // namespace mv
