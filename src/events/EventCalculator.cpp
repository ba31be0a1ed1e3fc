/*
 * Builds the event calculator's lists. Run checks the spec, clamps StepsA and StepsB, and
 * dispatches on the kind to one of four listing loops, each of which appends rows through Add. Add
 * formats a row's text at once with CellText, so the time scale, time shift and valid range in
 * force during Run fix the texts. Equinoxes and Besselian years are listed per calendar year and
 * lunar phases per lunation. Perigees, apogees, nodes, passages and phenomena come from repeated
 * calls of an event routine at a moving trial instant, and rises, culminations and sets from
 * TRCSCalculator one day at a time. Every loop stops at kLastJD and can be cancelled through
 * OnProgress; ZeroRow, Counter and ResultText then read the finished rows.
 */
#include "events/EventCalculator.hpp"

#include <algorithm>
#include <cmath>

#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "engine/Ephemeris.hpp"
#include "engine/Observer.hpp"
#include "events/LunarEvents.hpp"
#include "events/PlanetPassages.hpp"
#include "events/PlanetPhenomena.hpp"
#include "events/RiseSet.hpp"
#include "events/SolarEvents.hpp"
#include "time/Date.hpp"
#include "time/DeltaT.hpp"
#include "time/JulianDate.hpp"
#include "time/TextFormats.hpp"

namespace mv {

namespace {

// Mean length of a lunation in years (29.53059 / 365.25).
constexpr Extended kLunationYears = 0.08085034907597535934L;
// Spacing of lunar perigees and apogees (days); ListTrials uses it only to place the first trial
// StepsB periods before the start.
constexpr Extended kAnomalisticMonth = 27.55455L;
// Spacing of lunar node passages (days), used the same way.
constexpr Extended kDraconicMonth = 27.21222L;

// Tropical periods of Earth .. Neptune (days), the spacing of their passages.
constexpr Extended kTropicalPeriod[8] = {365.242190955L,  87.9684353625L,    224.6954336925L,  686.9297110125L,
                                         4330.595763555L, 10746.9404425875L, 30588.740341005L, 59799.900443625L};
// The mean spacing of Mars' perihelia used for the list.
constexpr Extended kMarsPerihelionPeriod = 686.45953325L;
// Synodic periods of Mercury .. Neptune (days).
constexpr Extended kSynodicPeriod[8] = {0.0L,     115.8775L, 583.9214L, 779.9361L,
                                        398.884L, 378.0919L, 369.656L,  367.4867L};

// Indexed by the event code of TEventSpec.Body (0 Earth .. 8 Pluto), not by the engine id used for
// rises and sets.
const char* const kEventBodyName[9] = {"Earth",  "Mercury", "Venus",   "Mars", "Jupiter",
                                       "Saturn", "Uranus",  "Neptune", "Pluto"};

// A NaN JD fails both comparisons and counts as out of range.
bool InRange(Extended jd)
{
    return jd >= TEventCalculator::kFirstJD && jd <= TEventCalculator::kLastJD;
}

bool IsRiseSet(TEventKind k)
{
    return k == TEventKind::Rise || k == TEventKind::Culmination || k == TEventKind::Set;
}

bool IsPassage(TEventKind k)
{
    return k == TEventKind::Aphelion || k == TEventKind::Perihelion || k == TEventKind::Node;
}

// Rise, culmination and set: the engine ids of the Sun, the Moon and the planets
// Mercury .. Pluto.
bool RiseSetBody(std::int32_t id)
{
    // The Sun and the Moon are accepted alongside whatever IsPlanet admits.
    return IsPlanet(id) || id == bMoon || id == bSun;
}

// The event routine of a kind at an ET instant (phenomena: the nearest).
Extended EventNear(const TEventSpec& s, Extended et)
{
    // The lunar and phenomenon routines take a decimal year, the passage routines the ET JD
    // itself. The default 0 is read by ListTrials as "no event" and ends the list.
    Extended y = DecimalYearFromJD(et);
    switch (s.Kind) {
        case TEventKind::LunarPerigee:
            return LunarPerigee(y);
        case TEventKind::LunarApogee:
            return LunarApogee(y);
        case TEventKind::LunarNode:
            return LunarNode(s.Which, y);
        case TEventKind::Aphelion:
            return Aphelion(s.Body, et);
        case TEventKind::Perihelion:
            return Perihelion(s.Body, et);
        case TEventKind::Node:
            return Node(s.Body, s.Which, et);
        case TEventKind::Phenomenon:
            return PlanetPhenomenon(s.Body, s.Which, prNearest, y);
        default:
            return 0.0L;
    }
}

// The list's period P and the distance from an event to the next trial.
void TrialStep(const TEventSpec& s, Extended& period, Extended& advance)
{
    // Example, Mars perihelion: period 686.45953325 days and advance 0.9 * 686.46 = 617.81 days.
    // For Jupiter .. Neptune the advance is a flat 1000 days, far less than their periods. Kinds
    // not stepped by ListTrials get 0 and 0.
    switch (s.Kind) {
        case TEventKind::LunarPerigee:
            period = kAnomalisticMonth;
            advance = 15.0L;
            return;
        case TEventKind::LunarApogee:
            period = kAnomalisticMonth;
            advance = 10.0L;
            return;
        case TEventKind::LunarNode:
            period = kDraconicMonth;
            advance = 10.0L;
            return;
        case TEventKind::Aphelion:
            // s.Body indexes the eight-entry tables unchecked, so EventSpecAllowed must have
            // passed first (Run ensures it).
            period = kTropicalPeriod[s.Body];
            advance = s.Body <= 4 ? period - 10.0L : 1000.0L;
            return;
        case TEventKind::Perihelion:
            period = s.Body == 3 ? kMarsPerihelionPeriod : kTropicalPeriod[s.Body];
            advance = s.Body <= 4 ? 0.9L * period : 1000.0L;
            return;
        case TEventKind::Node:
            period = kTropicalPeriod[s.Body];
            advance = s.Body <= 3 ? period / 2.0L : 1000.0L;
            return;
        case TEventKind::Phenomenon:
            // Index 0 holds 0, but Body 0 is never allowed for phenomena.
            period = kSynodicPeriod[s.Body];
            advance = period;
            return;
        default:
            period = advance = 0.0L;
            return;
    }
}

}  // namespace

bool EventSpecAllowed(const TEventSpec& s)
{
    switch (s.Kind) {
        case TEventKind::EquinoxSolstice:
        case TEventKind::LunarPhase:
            // Kinds with a Which variant accept only 0 .. 3 here; Body is ignored for them.
            return s.Which >= 0 && s.Which <= 3;
        case TEventKind::BesselianYear:
        case TEventKind::LunarPerigee:
        case TEventKind::LunarApogee:
            return true;
        case TEventKind::LunarNode:
            return s.Which == 0 || s.Which == 1;
        case TEventKind::Aphelion:
        case TEventKind::Perihelion:
            return s.Body >= 0 && s.Body <= 7;
        case TEventKind::Node:
            return s.Body >= 1 && s.Body <= 7 && (s.Which == 0 || s.Which == 1);
        case TEventKind::Phenomenon:
            if (s.Which == 0 || s.Which == 1) return s.Body >= 3 && s.Body <= 7;
            if (s.Which >= 2 && s.Which <= 5) return s.Body == 1 || s.Body == 2;
            return false;
        case TEventKind::Rise:
        case TEventKind::Culmination:
        case TEventKind::Set:
            return RiseSetBody(s.Body);
    }
    // Reached only for a kind value outside the enumerators.
    return false;
}

std::string EventDescription(const TEventSpec& s, const std::string& observerName)
{
    static const char* const kSeasons[4] = {"spring equinox", "summer solstice", "autumnal equinox", "winter solstice"};
    static const char* const kPhases[4] = {"new moon", "first quarter", "full moon", "last quarter"};
    static const char* const kPhenomena[6] = {"conjunction",
                                              "opposition",
                                              "superior conjunction",
                                              "inferior conjunction",
                                              "greatest eastern elongation",
                                              "greatest western elongation"};
    // Any Which other than 0 reads as "descending"; the allowed specs use only 0 and 1.
    auto node = [&] { return std::string(s.Which == 0 ? "ascending" : "descending"); };
    // An out-of-range code gives an empty name, so the text still starts with ": ".
    auto body = [&] { return std::string(s.Body >= 0 && s.Body <= 8 ? kEventBodyName[s.Body] : ""); };
    switch (s.Kind) {
        case TEventKind::EquinoxSolstice:
            return s.Which >= 0 && s.Which <= 3 ? kSeasons[s.Which] : "";
        case TEventKind::BesselianYear:
            return "start of Besselian year";
        case TEventKind::LunarPhase:
            return s.Which >= 0 && s.Which <= 3 ? kPhases[s.Which] : "";
        case TEventKind::LunarPerigee:
            return "Moon: perigee passage";
        case TEventKind::LunarApogee:
            return "Moon: apogee passage";
        case TEventKind::LunarNode:
            return "Moon: " + node() + " node passage";
        case TEventKind::Perihelion:
            return body() + ": perihelion passage";
        case TEventKind::Aphelion:
            return body() + ": aphelion passage";
        case TEventKind::Node:
            return body() + ": " + node() + " node passage";
        case TEventKind::Phenomenon:
            return body() + ": " + (s.Which >= 0 && s.Which <= 5 ? kPhenomena[s.Which] : "");
        case TEventKind::Rise:
        case TEventKind::Culmination:
        case TEventKind::Set: {
            const char* what = s.Kind == TEventKind::Rise          ? "rise"
                               : s.Kind == TEventKind::Culmination ? "culmination"
                                                                   : "set";
            // Rise, culmination and set use the engine id through GenericBodyName, not
            // kEventBodyName.
            return std::string(GenericBodyName(s.Body)) + ": " + what + " time (" + observerName + ")";
        }
    }
    return "";
}

bool ParseTimeShiftField(const std::string& text, std::int32_t& seconds)
{
    std::string t = Trim(text);
    // "gmt" in any case also counts as zero.
    if (t.empty() || UpperCase(t) == "GMT") {
        seconds = 0;
        return true;
    }
    std::int32_t sign = 1;
    if (t[0] == '+' || t[0] == '-') {
        if (t[0] == '-') sign = -1;
        // The text after the sign is trimmed again, so "- 3:30" reads like "-3:30".
        t = Trim(t.substr(1));
    }
    std::int64_t minutes = 0;
    auto colon = t.find(':');
    std::int32_t h = 0, m = 0;
    if (colon != std::string::npos) {
        if (!TryStrToInt(Trim(t.substr(0, colon)), h) || !TryStrToInt(Trim(t.substr(colon + 1)), m)) return false;
        if (h < 0 || m < 0 || m > 59) return false;
        // Example: "-3:30" gives h = 3, m = 30, minutes 210 and seconds -12600. Hours are not
        // capped here; the 720-minute limit below covers them.
        minutes = std::int64_t{h} * 60 + m;
    } else {
        if (!TryStrToInt(t, m) || m < 0) return false;
        minutes = m;
    }
    // 720 minutes is the 12-hour bound; "+12:00" passes and "+12:01" fails, leaving seconds
    // untouched.
    if (minutes > 720) return false;
    seconds = sign * static_cast<std::int32_t>(minutes * 60);
    return true;
}

std::string TimeShiftFieldText(std::int32_t seconds)
{
    // Any shift under one minute in size, such as 59 or -59 seconds, shows as "0:00".
    if (seconds / 60 == 0) return "0:00";
    std::int32_t minutes = seconds < 0 ? -seconds / 60 : seconds / 60;
    // Example: 3900 s gives 65 minutes, printed "+1:05"; -12600 s gives "-3:30".
    return FormatMsg("%s%d:%s%d", {seconds < 0 ? "-" : "+", minutes / 60, minutes % 60 < 10 ? "0" : "", minutes % 60});
}

std::string EventTextForTimeField(const std::string& text)
{
    // Reverses the hour-only form of CellText, e.g. "... 14 h" becomes "... 14:00".
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, " h") == 0) return text.substr(0, text.size() - 2) + ":00";
    return text;
}

TEventCalculator::TEventCalculator() : observer_(std::make_unique<TObserverData>()) {}
TEventCalculator::~TEventCalculator() = default;

bool TEventCalculator::ReadStart(const std::string& text)
{
    std::string t = UpperCase(Trim(text));
    Extended jd = 0.0L;
    try {
        if (t == "TODAY")
            jd = Today(TimeShift);
        else if (t == "TOMORROW")
            jd = Tomorrow(TimeShift);
        else
            jd = StrToJD(text, TimeShift);
    } catch (const EMiravelError&) {
        // On a parse error StartJD keeps its previous value.
        return false;
    }
    // Also rejects NaN, since InRange fails for it.
    if (!InRange(jd)) return false;
    StartJD = jd;
    return true;
}

std::string TEventCalculator::StartText() const
{
    return JDToDateStr(StartJD, TimeShift);
}

Extended TEventCalculator::StartET() const
{
    // StartJD is stored in the calculator's own scale; the ET routines need it in ET.
    return UseET ? StartJD : UTToET(StartJD);
}

bool TEventCalculator::Progress(std::int32_t done, std::int32_t total) const
{
    // With no callback set the run never cancels.
    return !OnProgress || OnProgress(done, total);
}

void TEventCalculator::Add(Extended jd, bool isUT)
{
    // The text is formed now, so later changes of UseET or TimeShift do not alter existing rows.
    rows_.push_back({jd, isUT, CellText(spec_, jd, isUT)});
}

void TEventCalculator::Run(const TEventSpec& spec)
{
    if (!EventSpecAllowed(spec)) {
        // A wrong variant is told apart from a wrong body. Example: Phenomenon with Which 2 and
        // Body 3 raises the Body message; Which 7 raises "Invalid parameter.".
        bool bodyWrong = IsPassage(spec.Kind) || spec.Kind == TEventKind::Phenomenon || IsRiseSet(spec.Kind);
        if (spec.Kind == TEventKind::Node && spec.Which != 0 && spec.Which != 1) bodyWrong = false;
        if (spec.Kind == TEventKind::Phenomenon && (spec.Which < 0 || spec.Which > 5)) bodyWrong = false;
        if (bodyWrong) throw EMiravelError(FormatMsg("Invalid parameter (Body=%d).", {spec.Body}));
        throw EMiravelError("Invalid parameter.");
    }
    // The format prints the rejected StartJD, NaN included.
    if (!InRange(StartJD)) throw EMiravelError(FormatMsg("Starting date out of range (%f).", {StartJD}));
    spec_ = spec;
    StepsA = std::clamp(StepsA, 0, kMaxSteps);
    StepsB = std::clamp(StepsB, 0, kMaxSteps);
    rows_.clear();
    // The observer's place name appears only in rise, culmination and set descriptions.
    description_ = EventDescription(spec_, observer_->Place());
    // n is the number of steps planned, not of rows: rise/set days may yield 0 to 2 rows, and any
    // list may stop early at the range ends.
    std::int32_t n = StepsB + StepsA + 1;
    switch (spec_.Kind) {
        case TEventKind::EquinoxSolstice:
        case TEventKind::BesselianYear:
            ListYears(n);
            break;
        case TEventKind::LunarPhase:
            ListLunarPhases(n);
            break;
        case TEventKind::Rise:
        case TEventKind::Culmination:
        case TEventKind::Set:
            ListRiseSet(n);
            break;
        default:
            ListTrials(n);
            break;
    }
    if (rows_.empty())
        zeroRow_ = -1;
    else
        zeroRow_ = std::min<std::int32_t>(StepsB, static_cast<std::int32_t>(rows_.size()) - 1);
    counter_ = FormatMsg("%d events found", {static_cast<std::int32_t>(rows_.size())});
}

void TEventCalculator::ListYears(std::int32_t n)
{
    // The year of the start is taken in the calculator's scale and time shift.
    std::int32_t year0 = JDToDateTime(StartJD, TimeShift).Year;
    for (std::int32_t i = 0; i < n; ++i) {
        std::int32_t year = year0 - StepsB + i;
        // Only years whose events can lie within the valid JDs (the series
        // are not evaluated far outside them).
        Extended jan1 = 1721057.5L + 365.25L * year;
        if (jan1 > kLastJD + 400.0L) break;
        Extended jd = 0.0L;
        // Years too early leave jd at 0; Add still appends a row, whose text CellText leaves
        // empty, so row StepsB stays the start's year.
        if (jan1 > kFirstJD - 400.0L) {
            jd = spec_.Kind == TEventKind::BesselianYear ? BeginOfBesselianYear(year)
                                                         : EquinoxSolstice(year, spec_.Which);
        }
        if (jd > kLastJD) break;
        Add(jd, false);
        if (!Progress(i + 1, n)) return;
    }
}

void TEventCalculator::ListLunarPhases(std::int32_t n)
{
    // The lunation is stepped in decimal years, so the first phase searched lies StepsB lunations
    // before the start.
    Extended y = DecimalYearFromJD(StartET()) - StepsB * kLunationYears;
    for (std::int32_t i = 0; i < n; ++i) {
        Extended jd = LunarPhase(spec_.Which, y);
        if (jd > kLastJD) break;
        Add(jd, false);
        y += kLunationYears;
        if (!Progress(i + 1, n)) return;
    }
}

void TEventCalculator::ListTrials(std::int32_t n)
{
    Extended period = 0.0L, advance = 0.0L;
    TrialStep(spec_, period, advance);
    // The first trial lies StepsB periods before the start, so that row
    // StepsB is the event the routine gives for the start itself.
    Extended trial = StartET() - StepsB * period;
    // Written as a negated test so a NaN trial is also moved to kFirstJD.
    if (!(trial >= kFirstJD)) trial = kFirstJD;
    for (std::int32_t i = 0; i < n; ++i) {
        Extended jd = EventNear(spec_, trial);
        // -1 past a table's end, 0 for no event: the list ends.
        if (!(jd > 0.0L) || jd > kLastJD) break;
        Add(jd, false);
        // Moving the trial by the kind's advance past the found event keeps the next call from
        // returning the same event again.
        trial = jd + advance;
        if (trial > kLastJD) break;
        if (!Progress(i + 1, n)) return;
    }
}

void TEventCalculator::ListRiseSet(std::int32_t n)
{
    TRCSCalculator rcs;
    rcs.SetObserver(*observer_);
    rcs.SetBody(spec_.Body);
    for (std::int32_t i = 0; i < n; ++i) {
        // One day per step, StepsB days before the start through StepsA days after it, in the
        // start's scale.
        Extended start = StartJD + (i - StepsB);
        // Days before kFirstJD are skipped without a progress report.
        if (start < kFirstJD) continue;
        // The search looks one day ahead (in ET): it must stay inside the series.
        if (start + 1.01L > kLastJD) break;
        rcs.SetStartJD(start);
        rcs.Calculate(spec_.Kind == TEventKind::Rise          ? TRCSCalculator::rcsRise
                      : spec_.Kind == TEventKind::Culmination ? TRCSCalculator::rcsCulmination
                                                              : TRCSCalculator::rcsSet);
        std::int32_t count = 0;
        Extended first = 0.0L, interval = 0.0L;
        switch (spec_.Kind) {
            case TEventKind::Rise:
                count = rcs.RiseCount();
                first = rcs.Rise().JD();
                interval = rcs.RiseInterval();
                break;
            case TEventKind::Culmination:
                count = rcs.CulminationCount();
                first = rcs.Culmination().JD();
                interval = rcs.CulminationInterval();
                break;
            default:
                count = rcs.SetCount();
                first = rcs.Set().JD();
                interval = rcs.SetInterval();
                break;
        }
        // Count is the number of events found in the searched day; a second one lies one interval
        // after the first.
        if (count >= 1) Add(first, true);
        if (count == 2) Add(first + interval, true);
        if (!Progress(i + 1, n)) return;
    }
}

std::string TEventCalculator::CellText(const TEventSpec& spec, Extended jd, bool isUT) const
{
    if (!InRange(jd)) return "";
    Extended shown = jd;
    // ET rows are converted to UT (and UT rows to ET) only when the display scale differs; the
    // converted JD is range-checked again.
    if (!UseET && !isUT) shown = ETToUT(jd);
    if (UseET && isUT) shown = UTToET(jd);
    if (!InRange(shown)) return "";
    TDate date;
    date.SetTimeShift(TimeShift);
    // Seconds are shown only for equinoxes, Besselian years and lunar phases.
    bool seconds = spec.Kind == TEventKind::EquinoxSolstice || spec.Kind == TEventKind::BesselianYear ||
                   spec.Kind == TEventKind::LunarPhase;
    date.SetShowSeconds(seconds);
    date.SetJD(shown);
    std::string text;
    // Phenomena and passages of Jupiter .. Neptune (codes 4 .. 7) show the date alone.
    if (spec.Kind == TEventKind::Phenomenon || (IsPassage(spec.Kind) && spec.Body >= 4)) {
        text = date.DateStr();
    } else if (IsPassage(spec.Kind)) {
        text = date.DateTimeStr();
        auto colon = text.find(':');
        // Earth .. Mars passages keep the text up to the first colon plus " h";
        // EventTextForTimeField restores ":00".
        if (colon != std::string::npos) text = text.substr(0, colon) + " h";
    } else {
        text = date.DateTimeStr();
    }
    // Events outside ValidFirstJD .. ValidLastJD are kept but bracketed.
    if (shown < ValidFirstJD || shown > ValidLastJD) text = "(" + text + ")";
    return text;
}

std::string TEventCalculator::ResultText(std::int32_t mode, const std::vector<std::int32_t>& selectedRows) const
{
    auto textOf = [&](std::int32_t r) -> std::string {
        // Selected indices outside the rows give an empty text instead of failing.
        return r >= 0 && r < static_cast<std::int32_t>(rows_.size()) ? rows_[r].Text : std::string();
    };
    switch (mode) {
        case 0:
            // Only the first selected row is used in mode 0.
            return selectedRows.empty() ? std::string() : textOf(selectedRows.front());
        case 1: {
            std::string out = "// " + description_ + "\r\n";
            // Rows are joined by CR LF with no trailing line break.
            for (std::size_t r = 0; r < rows_.size(); ++r) out += (r ? "\r\n" : "") + rows_[r].Text;
            return out;
        }
        case 2: {
            std::string out;
            for (std::size_t k = 0; k < selectedRows.size(); ++k) out += (k ? "\r\n" : "") + textOf(selectedRows[k]);
            return out;
        }
        default:
            return "";
    }
}

}  // namespace mv
