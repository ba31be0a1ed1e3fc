// The event calculator's listing: a series of astronomical events of one kind
// around a start instant, the text of each event and the description of the
// list, shared by the event calculator dialog and `mvcli events`.
//
// The event routines (SolarEvents, LunarEvents, PlanetPassages,
// PlanetPhenomena: JD in ET) and TRCSCalculator (rise, culmination, set: JD in
// UT) find single events; this unit steps them through StepsB events before
// and StepsA events after the start, with the stepping rule of each kind (the
// trial instant after an event is placed so that the next call cannot return
// the same event again). Listing never runs past 2816787.5 and never loops:
// an event routine that answers outside the valid range (-1 past the end of a
// passage table, 0 for an unsupported combination) ends the list.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/Constants.hpp"
#include "common/Extended.hpp"

namespace mv {

class TObserverData;

enum class TEventKind : std::int32_t {
    EquinoxSolstice,  // Which: 0 spring, 1 summer, 2 autumn, 3 winter
    BesselianYear,
    LunarPhase,  // Which: 0 new, 1 first quarter, 2 full, 3 last quarter
    LunarPerigee,
    LunarApogee,
    LunarNode,  // Which: 0 ascending, 1 descending
    Aphelion,   // Body: event code 0 Earth .. 7 Neptune
    Perihelion,
    Node,        // Body 1 Mercury .. 7 Neptune; Which: 0 ascending, 1 descending
    Phenomenon,  // Body; Which: 0 conjunction, 1 opposition, 2 superior
                 // conjunction, 3 inferior conjunction, 4 greatest eastern,
                 // 5 greatest western elongation
    Rise,        // Body: engine id (Mercury 0, Venus 1, Mars .. Pluto 3 .. 8, Moon 9, Sun 10)
    Culmination,
    Set,
};

struct TEventSpec {
    TEventKind Kind = TEventKind::EquinoxSolstice;
    std::int32_t Which = 0;
    std::int32_t Body = 0;
};

// Whether the event calculator offers the combination: the bodies and
// variants of its event tree (phenomena: conjunction and opposition Mars ..
// Neptune, the other four Mercury and Venus; nodes Mercury .. Neptune;
// rise, culmination and set Sun, Moon, Mercury .. Pluto).
bool EventSpecAllowed(const TEventSpec& spec);

// "spring equinox", "full moon", "Moon: perigee passage", "Mars: opposition",
// "Sun: rise time (Berlin (Germany))", ... (the observer's place for rises,
// culminations and sets).
std::string EventDescription(const TEventSpec& spec, const std::string& observerName);

// The time-shift field: empty or "GMT" is 0; "+h:mm" / "-h:mm" hours and
// minutes; a number without ":" counts minutes. Returns false for an
// unreadable text or a shift beyond +-12 hours (seconds is then unchanged).
bool ParseTimeShiftField(const std::string& text, std::int32_t& seconds);
// "0:00" for zero, else the sign, the hours, ":" and two-digit minutes
// ("-3:30", "+1:05"); whole minutes (seconds are truncated toward zero).
std::string TimeShiftFieldText(std::int32_t seconds);

// One event of a list.
struct TEventRow {
    Extended JD = 0.0L;  // ET for the event routines, UT for rise/culmination/set
    bool IsUT = false;
    std::string Text;  // the cell text
};

class TEventCalculator {
public:
    TEventCalculator();
    ~TEventCalculator();
    TEventCalculator(const TEventCalculator&) = delete;
    TEventCalculator& operator=(const TEventCalculator&) = delete;

    static constexpr Extended kFirstJD = 625673.5L;
    static constexpr Extended kLastJD = 2816787.5L;
    static constexpr std::int32_t kMaxSteps = 512;

    // Start instant in the calculator's time scale (2000 January 1, 0h until set).
    Extended StartJD = kJD2000Jan1;
    // Local time shift (seconds) of the texts and of "TODAY" / "TOMORROW".
    std::int32_t TimeShift = 0;
    // Time scale of the start and the texts: UT (false) or ET (true).
    bool UseET = false;
    // Events after and before the start (clamped to 0 .. 512 by Run).
    std::int32_t StepsA = 12;
    std::int32_t StepsB = 12;
    // Valid range: events outside it are shown in parentheses.
    Extended ValidFirstJD = kFirstJD;
    Extended ValidLastJD = kLastJD;

    TObserverData& Observer() { return *observer_; }
    const TObserverData& Observer() const { return *observer_; }

    // The start field: "TODAY" / "TOMORROW" (any case) or a date/time text in
    // the time shift; an unreadable text (or one outside the valid JDs) keeps
    // the previous start. Returns whether the text was read.
    bool ReadStart(const std::string& text);
    // The start field's text after a run: the date of the start.
    std::string StartText() const;

    // Lists the events of `spec` (the combination must be allowed:
    // EventSpecAllowed; otherwise EMiravelError "Invalid parameter (Body=%d)."
    // for a wrong body, "Invalid parameter." for a wrong variant; a StartJD
    // outside 625673.5 .. 2816787.5 or NaN raises "Starting date out of range
    // (%f)."). Clamps the steps. OnProgress (when set) is called with the rows done and the rows
    // planned; returning false cancels the run (Rows then holds the rows done).
    void Run(const TEventSpec& spec);
    std::function<bool(std::int32_t done, std::int32_t total)> OnProgress;

    // Results of the last run.
    const std::vector<TEventRow>& Rows() const { return rows_; }
    // The row of the event nearest the start (StepsB, or the last row when
    // the list is shorter); -1 for an empty list.
    std::int32_t ZeroRow() const { return zeroRow_; }
    // "N events found" (every list).
    const std::string& Counter() const { return counter_; }
    const std::string& Description() const { return description_; }
    const TEventSpec& Spec() const { return spec_; }

    // The cell text of an event instant of kind `spec` (JD in ET, or in UT
    // when isUT): empty outside 625673.5 .. 2816787.5; converted to UT with
    // ETToUT when the scale is UT; date and time with seconds (equinoxes,
    // Besselian year, lunar phases), without seconds (perigee, apogee, lunar
    // nodes, rise, culmination, set), date and hour + " h" (aphelion,
    // perihelion and nodes of Earth .. Mars), date only (the same of Jupiter ..
    // Neptune, and all phenomena); in parentheses outside the valid range.
    std::string CellText(const TEventSpec& spec, Extended jd, bool isUT) const;

    // The dialog's results. Mode 0: the text of the selected row; mode 1 ("Create
    // list"): "// " + description + CR LF + every row's text, one per line;
    // mode 2: the texts of the selected rows, one per line; mode 3: "".
    std::string ResultText(std::int32_t mode, const std::vector<std::int32_t>& selectedRows) const;

private:
    void Add(Extended jd, bool isUT);
    bool Progress(std::int32_t done, std::int32_t total) const;
    void ListYears(std::int32_t n);
    void ListLunarPhases(std::int32_t n);
    void ListTrials(std::int32_t n);
    void ListRiseSet(std::int32_t n);
    Extended StartET() const;

    std::unique_ptr<TObserverData> observer_;
    TEventSpec spec_;
    std::vector<TEventRow> rows_;
    std::int32_t zeroRow_ = -1;
    std::string counter_;
    std::string description_;
};

// The time dialog's reading of a returned event text: a trailing " h" (an
// hour-only text) becomes ":00".
std::string EventTextForTimeField(const std::string& text);

}  // namespace mv
