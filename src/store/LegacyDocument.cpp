/*
 * Reads older binary documents with one of three signature versions (20, 25 and 26) and applies
 * their settings to the host's ephemeris, delta T table, panes, XY plot, memo and time control.
 * ReadLegacyDocumentFile loads the file into memory. ReadLegacyDocument checks the signature
 * before it resets panes and layout, then Convert reads every field through one TValueReader in
 * the file's fixed order: engine part, delta T part, shown bodies and columns, XY plot, grid
 * position and memo. The version decides which fields exist, so each read must stay in step with
 * that order. Reading errors arrive as exceptions, which ReadLegacyDocument turns into
 * TLegacyResult::Failed with the message stored in the info.
 */
#include "store/LegacyDocument.hpp"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "common/Constants.hpp"
#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "common/ValueStream.hpp"
#include "engine/Ephemeris.hpp"
#include "engine/Observer.hpp"
#include "sources/FixStar.hpp"
#include "sources/SBECS.hpp"
#include "store/Document.hpp"
#include "time/Calendars.hpp"
#include "time/Date.hpp"
#include "time/DateTimeList.hpp"
#include "time/DeltaT.hpp"
#include "time/JulianDate.hpp"
#include "time/TextFormats.hpp"
#include "timecontrol/TimeControl.hpp"

namespace mv {

namespace fs = std::filesystem;

namespace {

// Files above 64 MiB (67,108,864 bytes) are not read and report NotLegacy.
constexpr std::uintmax_t kMaxLegacyFileSize = 64u << 20;

// Any other signature gives 0, which callers treat as not a legacy document.
std::int32_t VersionOfSignature(const std::string& s)
{
    if (s == LegacySignature26) return 26;
    if (s == LegacySignature25) return 25;
    if (s == LegacySignature20) return 20;
    return 0;
}

// A fixed-star record is read by the star itself, which computes its place at
// once; its numbers are checked first, as the place computation has no
// meaning (and the angle reductions no defined result) for values that are
// not finite or far beyond any star's: angles beyond 8 pi radians, proper
// motions beyond 10^4 arcseconds per year, an epoch outside the valid JD range.
void ReadStarRecord(TValueReader& r, TFixStar& star)
{
    // The checks read ahead through peek, and star.ReadLegacy then reads the record from r; two
    // strings, an integer, then magnitude, RA, Dec, both proper motions and epoch is the field
    // order the checks assume.
    TValueReader peek = r;
    peek.ReadString();
    peek.ReadString();
    peek.ReadInteger();
    const Extended magnitude = peek.ReadFloat();
    const Extended ra = peek.ReadFloat();
    const Extended dec = peek.ReadFloat();
    const Extended pmRA = peek.ReadFloat();
    const Extended pmDEC = peek.ReadFloat();
    const Extended epoch = peek.ReadFloat();
    constexpr Extended kMaxAngle = 8.0L * kPi;
    // Written as !(x <= limit) so that a NaN, for which every comparison is false, fails as well;
    // an RA of 30 exceeds 8 pi (about 25.13) and throws.
    if (!std::isfinite(magnitude) || !(std::fabs(ra) <= kMaxAngle) || !(std::fabs(dec) <= kMaxAngle) ||
        !(std::fabs(pmRA) <= 1e4L) || !(std::fabs(pmDEC) <= 1e4L) || !(epoch >= MinJD && epoch <= MaxJD))
        throw EMiravelError("Invalid property value");
    star.ReadLegacy(r);
}

// The engine part of every version.
void ReadEnginePart(TValueReader& r, std::int32_t version, TDocumentHost& host, TLegacyDocumentInfo& info)
{
    TEphemeris& eph = host.Ephemeris();
    TDateTimeList& list = eph.DateTimeList();

    TDate date;
    date.ReadData(r);
    const std::int32_t a = r.ReadInteger();
    const std::int32_t b = r.ReadInteger();
    const Extended step = r.ReadFloat();
    list.SetTimeShift(date.TimeShift());
    // CreateList refuses the 2050th item, so forged step counts end at once.
    list.CreateList(a, b, step, date.JD());

    // Version 20 stores column selections for 15 bodies, the other versions for kBodyCount, each
    // with kColumnCount booleans.
    const std::int32_t selectedBodies = version == 20 ? 15 : kBodyCount;
    for (std::int32_t body = 0; body < selectedBodies; ++body)
        for (std::int32_t c = 0; c < kColumnCount; ++c) eph.SetSelected(body, c, r.ReadBoolean());

    if (version == 26) {
        for (std::int32_t body = bSmallBody1; body <= bSmallBody3; ++body)
            eph.SmallBody(body)->ReadLegacy(r, host.Dirs().DataFiles.string());
        for (std::int32_t body = bFixStar1; body <= bFixStar3; ++body) ReadStarRecord(r, *eph.FixedStar(body));
        eph.SetGlobalSelected(gcIndex, r.ReadBoolean());
        eph.SetGlobalSelected(gcTimeSpan, r.ReadBoolean());
        // No version stores the interval column, so it is always cleared.
        eph.SetGlobalSelected(gcInterval, false);
        for (std::int32_t i = gcJD; i <= gcLMST; ++i) eph.SetGlobalSelected(i, r.ReadBoolean());
    } else {
        // These versions knew no small bodies.
        for (std::int32_t body = bSmallBody1; body <= bSmallBody3; ++body) {
            for (std::int32_t c = 0; c < kColumnCount; ++c) eph.SetSelected(body, c, false);
            eph.SmallBody(body)->Reset();
        }
        // Version 20 holds one star record, version 25 holds three.
        const std::int32_t lastStar = version == 20 ? bFixStar1 : bFixStar3;
        for (std::int32_t body = bFixStar1; body <= lastStar; ++body) ReadStarRecord(r, *eph.FixedStar(body));
        eph.SetGlobalSelected(gcIndex, r.ReadBoolean());
        eph.SetGlobalSelected(gcTimeSpan, r.ReadBoolean());
        eph.SetGlobalSelected(gcInterval, false);
        eph.SetGlobalSelected(gcLocalCalendar, false);
        // Older versions start at gcDeltaT where version 26 starts at gcJD, and the local calendar
        // column is cleared for them.
        for (std::int32_t i = gcDeltaT; i <= gcLMST; ++i) eph.SetGlobalSelected(i, r.ReadBoolean());
    }

    eph.SetUseET(r.ReadBoolean() ? 1 : 0);
    eph.SetMoonCorrection(r.ReadBoolean() ? 1 : 0);
    eph.SetCorrectionMode(r.ReadInteger());
    eph.SetEquinoxJ2000(r.ReadInteger());
    eph.SetNutation(r.ReadBoolean() ? 1 : 0);
    eph.SetEphMode(r.ReadInteger());
    eph.SetMagMode(r.ReadInteger());
    eph.SetDiffMode(r.ReadInteger());
    eph.PhaseFmt = static_cast<std::uint8_t>(r.ReadInteger());
    eph.AngleFmt = static_cast<std::uint8_t>(r.ReadInteger());
    eph.DateTimeFmt = static_cast<std::uint8_t>(r.ReadInteger());
    eph.DeltaTFmt = static_cast<std::uint8_t>(r.ReadInteger());
    eph.RAFmt = static_cast<std::uint8_t>(r.ReadInteger());
    eph.MoonDistFmt = static_cast<std::uint8_t>(r.ReadInteger());
    eph.VelocityFmt = static_cast<std::uint8_t>(r.ReadInteger());
    const std::int32_t ref = r.ReadInteger();
    // Checked before SetRefObject, so an index outside 0..kBodyCount-1 fails the whole read.
    if (ref < 0 || ref >= kBodyCount) throw EMiravelError("Index out of range.");
    eph.SetRefObject(ref);
    eph.Observer().ReadLegacy(r);
    if (version == 26) {
        const std::int32_t calendar = r.ReadInteger();
        const Extended reform = r.ReadFloat();
        // The negated test also rejects a NaN reform date, and both values are checked before
        // either is applied.
        if (!(reform >= MinJD && reform <= MaxJD)) throw EMiravelError("Invalid property value");
        if (calendar < 0 || calendar >= kLocalCalendarCount) throw EMiravelError("Index out of range.");
        eph.SetLocalCalendar(calendar);
        // The reform date is applied only when the chosen calendar is the Julian-Gregorian kind;
        // dynamic_cast gives null for any other.
        if (auto* jg = dynamic_cast<TJulianGregorianCal*>(eph.LocalCalendarObject())) jg->SetIntroduction(reform);
    }
    eph.SetRefraction(r.ReadBoolean() ? 1 : 0);
    info.RunFlag = r.ReadBoolean();
    eph.SetNeedsRecalculation(true);
}

void ReadDeltaTPart(TValueReader& r, TDocumentHost& host)
{
    // Both fields are read before they are used, so the reader is past them on every path.
    const std::string name = Trim(r.ReadString());
    const bool useInternal = r.ReadBoolean();
    if (name.empty()) {
        host.UI().ShowMessage(LegacyDeltaTUnnamedMessage());
    } else {
        bool loaded = false;
        // A table that is found but cannot be read shows its own error, and setting loaded keeps
        // the missing-table message from following it.
        try {
            loaded = host.LoadDocumentDeltaT(name);
        } catch (const EMiravelError& e) {
            host.UI().ShowMessage(e.what());
            loaded = true;  // found, but not readable: its own message was shown
        }
        if (!loaded) host.UI().ShowMessage(LegacyDeltaTMissingMessage(name));
    }
    // Applied on every path, whether or not a table was named or loaded.
    SetUseInternalDeltaTTable(useInternal);
}

void Convert(TValueReader& r, std::int32_t version, TDocumentHost& host, TLegacyDocumentInfo& info)
{
    TEphemeris& eph = host.Ephemeris();
    ReadEnginePart(r, version, host, info);

    if (version == 26) {
        for (std::int32_t body = bSmallBody1; body <= bSmallBody3; ++body) {
            const TSBEC& sb = *eph.SmallBody(body);
            // A small body with a file name but no loaded data is reported to the UI, and the read
            // goes on.
            if (!sb.FileName.empty() && !sb.Assigned) host.UI().SmallBodyFileMissing(body, sb.FileName);
        }
    }
    ReadDeltaTPart(r, host);

    // Version 20 has 15 shown flags, versions 25 and 26 have 20; version 25 stores flags for the
    // small-body slots too, but they are cleared because that version has no small bodies.
    const std::int32_t shown = version == 20 ? 15 : 20;
    for (std::int32_t body = 0; body < shown; ++body)
        info.BodiesShown[static_cast<std::size_t>(body)] = r.ReadBoolean();
    if (version == 25)
        for (std::int32_t body = bSmallBody1; body <= bSmallBody3; ++body)
            info.BodiesShown[static_cast<std::size_t>(body)] = false;
    for (auto& c : info.ColumnsShown) c = r.ReadBoolean();

    // Without a handler the XY plot fields cannot be stepped over, so the read fails here instead
    // of misreading the rest.
    if (!host.ReadLegacyXYPlot) throw EMiravelError("The XY plot part of this document cannot be read.");
    host.ReadLegacyXYPlot(r, version);
    // Read only to move past them: five strings, then row and column, a boolean and five integers.
    for (int i = 0; i < 5; ++i) r.ReadString();
    info.Row = r.ReadInteger();
    info.Column = r.ReadInteger();
    r.ReadBoolean();
    for (int i = 0; i < 5; ++i) r.ReadInteger();
    const std::string memo = r.ReadString();
    // Kept untrimmed, but shown only when it holds more than blanks.
    if (!Trim(memo).empty()) {
        host.Memo.Text = memo;
        host.Memo.WordWrap = true;
        host.Memo.ShowRequested = true;
    }

    // The time control pane's settings made from the list.
    const TDateTimeList& list = eph.DateTimeList();
    TTimeDlgData d;
    d.Definition = 0;
    d.TimeScale = list.UseET() ? 1 : 0;
    // The list keeps its time shift in seconds and DHMSStr takes days, so 3600 s becomes 1/24 day.
    d.TimeShift = DHMSStr(static_cast<Extended>(list.TimeShift()) / 86400.0L);
    d.JD.clear();
    d.JD0 = list.ItemStr(0);
    d.JD1 = d.JD0;
    // Step counts are the magnitudes of the last and first list indices: indices -5..10 give
    // StepsA 10 and StepsB 5.
    d.StepsA = std::abs(list.LastIndex());
    d.StepsB = std::abs(list.FirstIndex());
    d.StepSize = DHMSStr(list.IvlMin());
    d.Discrete.clear();
    host.TimeControl().SetScriptIsProtected(false);
    host.TimeControl().ApplyTimeDlgData(d);

    // The grid position from the file is applied only when the recalculation succeeds.
    if (host.Recalculate()) {
        host.Row = info.Row;
        host.Column = info.Column;
        eph.SetGridRowIndex(info.Row);
        eph.SetGridColumn(info.Column);
    }
}

}  // namespace

std::string LegacyDeltaTMissingMessage(const std::string& name)
{
    return "Error reading file :\r\nThe specified delta T lookup table (" + name + ") was not found.\r\n" +
           "Using formulas given by Chapront, Chapront-Touz\xC3\xA9 && Francou (1997) for delta T determination.";
}

std::string LegacyDeltaTUnnamedMessage()
{
    return "Error reading file:\r\nNo delta T lookup table was specified.\r\nUsing formulas given by Chapront, "
           "Chapront-Touz\xC3\xA9 && Francou (1997) for delta T determination.";
}

std::int32_t LegacyDocumentVersion(const std::vector<std::uint8_t>& data)
{
    try {
        // The signature is sought within the first 64 bytes only, and any EMiravelError from the
        // reader means not legacy.
        TValueReader r(data.data(), std::min<std::size_t>(data.size(), 64));
        return VersionOfSignature(r.ReadString());
    } catch (const EMiravelError&) {
        return 0;
    }
}

TLegacyResult ReadLegacyDocument(TDocumentHost& host, const std::vector<std::uint8_t>& data,
                                 TLegacyDocumentInfo* infoOut)
{
    TLegacyDocumentInfo local;
    // Reset at once so no field of an earlier call remains; a local record is used when the caller
    // passes none.
    TLegacyDocumentInfo& info = infoOut ? *infoOut : local;
    info = TLegacyDocumentInfo{};
    // The signature is checked before anything is reset, so a file of
    // another kind leaves the current state as it was.
    const std::int32_t version = LegacyDocumentVersion(data);
    if (version == 0) return TLegacyResult::NotLegacy;
    info.Version = version;

    // From here the current state changes, so a failure later leaves panes and layout reset and
    // the fields read so far applied.
    host.ResetPanes();
    if (TDockingLayout* layout = host.Layout()) {
        layout->Reset();
        const fs::path mv2 = host.Dirs().ProgramDir / LegacyLayoutFileName;
        std::error_code ec;
        // The error_code overload makes a missing or unreadable layout file a skip instead of an
        // exception.
        if (fs::is_regular_file(mv2, ec)) layout->LoadFromFile(mv2);
    }
    TValueReader r(data.data(), data.size());
    try {
        // Read again only to place the reader after the signature.
        r.ReadString();  // the signature
        Convert(r, version, host, info);
    } catch (const std::exception& e) {
        info.Error = e.what();
        return TLegacyResult::Failed;
    }
    return TLegacyResult::Read;
}

TLegacyResult ReadLegacyDocumentFile(TDocumentHost& host, const fs::path& fileName, TLegacyDocumentInfo* info)
{
    std::error_code ec;
    const auto size = fs::file_size(fileName, ec);
    // A size error or an oversized file gives NotLegacy without opening it.
    if (ec || size > kMaxLegacyFileSize) return TLegacyResult::NotLegacy;
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return TLegacyResult::NotLegacy;
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // A read that returns fewer bytes than file_size reported also gives NotLegacy.
    if (in.gcount() != static_cast<std::streamsize>(data.size())) return TLegacyResult::NotLegacy;
    return ReadLegacyDocument(host, data, info);
}

}  // namespace mv
