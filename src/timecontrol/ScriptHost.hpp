// TScriptHost: the vocabulary of the time control script, registered under
// the unit "MV" on a TScriptInterpreter, and the script state it works on.
//
// Host variables (answered through the interpreter's two hooks; names are
// case-insensitive and messages use the identifier as written):
//   TIMESCALE    read: true when the list is ET; write: ET (1) / UT (0) or a boolean
//   TIMESHIFT    the list's time shift in days; write a DHMS text or days, -0.5 .. 0.5,
//                stored as Round(days * 86400) seconds (halves to even)
//   FIRSTINDEX, SORT, SHOWSECONDS   the list's properties
//   LASTINDEX, COUNT, JDMIN, JDMAX, IVLMIN, IVLMAX   read-only ("<name> is read-only.")
//   STEPSA, STEPSB   0 .. 1024 ("<name> out of range (0..1024).")
//   JD0, JD1     a date/time text (in the list's time shift) or a JD, within the
//                valid range (default 625673.5 .. 2816787.5; the engine sets its own)
//   STEPSIZE     a DHMS text or days, 0 < s <= 100000 (INTERVAL is another name of it,
//                as the editor's sample script writes it)
//   ROW          the list index the result grid opens at (-9999 = no choice)
// JD0, JD1 and STEPSIZE are kept in double precision.
//
// Functions: list building (Clear, Add, CreateList, GoTo), date conversions
// (JulianDay, Now, Today, Tomorrow, the *FromJD fields, deltaT, ETToUT,
// UTToET, JDToStr, JDToDateStr, JDToTimeStr, StrToJD, JD, DHMSStr, DHMS), the
// observer's zones (StdTimeZone, MeanLocalTime, in days), the boxes Input and
// Selection (through a TScriptUI), and the event searches (rise, culmination
// and set of TRCSCalculator; lunar phases, apsides and nodes; equinoxes and
// solstices; planetary phenomena and passages). Event results are ET instants
// converted with ETToUT when the list is UT; Rise, Culmination and Set take
// and return UT whatever the list's scale, -1 when the body has no such event
// within the 24 hours after the start.
//
// Constants: time scales, units of time, time zones (days), epochs (JD),
// body codes of the event routines, lunar phases, nodes and periods (days).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "common/Extended.hpp"
#include "timecontrol/ScriptInterpreter.hpp"

namespace mv {

class TDateTimeList;
class TObserverData;
class TRCSCalculator;
class TScriptUI;

class TScriptHost {
public:
    static constexpr std::int32_t NoRow = -9999;
    static constexpr Extended DefaultJD0 = 2451544.0L;  // 1999 December 31, 12h
    static constexpr std::int32_t MaxSteps = 1024;
    static constexpr Extended MaxStepSize = 100000.0L;

    // The host works on `list` and reads `observer`; both must outlive it.
    TScriptHost(TDateTimeList& list, const TObserverData& observer);
    ~TScriptHost();
    TScriptHost(const TScriptHost&) = delete;
    TScriptHost& operator=(const TScriptHost&) = delete;

    // Registers every function, procedure and constant under "MV" and sets
    // the interpreter's two variable hooks. The interpreter's routines refer
    // to this host, which must outlive their use.
    void Register(TScriptInterpreter& interpreter);

    // The script state to its reset values: StepsA, StepsB 0; JD0, JD1
    // 2451544.0; StepSize 1; Row -9999. The list itself is not touched.
    // Rise, Culmination and Set of one run share one search per start, body
    // and place; Reset forgets it.
    void Reset();

    // Range allowed for JD0 and JD1 (the planetary source's range).
    void SetValidRange(Extended firstJD, Extended lastJD);
    Extended FirstJD() const { return firstJD_; }
    Extended LastJD() const { return lastJD_; }

    // Modal boxes for Input and Selection; null (the default) makes both raise.
    void SetUI(TScriptUI* ui) { ui_ = ui; }

    std::int32_t StepsA() const { return stepsA_; }
    std::int32_t StepsB() const { return stepsB_; }
    Extended JD0() const { return jd0_; }
    Extended JD1() const { return jd1_; }
    Extended StepSize() const { return stepSize_; }
    std::int32_t Row() const { return row_; }

    // The two hooks (also usable directly): `name` as written in the script.
    // GetValue returns false for a name that is not a host variable; SetValue
    // likewise, and raises EMiravelError with the messages above for a bad value.
    bool GetValue(std::string_view name, TScriptValue& value) const;
    bool SetValue(std::string_view name, const TScriptValue& value);

    TDateTimeList& List() { return list_; }
    const TObserverData& Observer() const { return observer_; }

private:
    void RegisterConstants(TScriptInterpreter& interpreter);
    void RegisterTimeFunctions(TScriptInterpreter& interpreter);
    void RegisterListFunctions(TScriptInterpreter& interpreter);
    void RegisterEventFunctions(TScriptInterpreter& interpreter);

    // A JD argument: a number, or a text read as a date/time in the list's time
    // shift, else as a number; otherwise "Invalid date/time statement.".
    Extended JDValue(const TScriptValue& value) const;
    // Event result (ET) in the list's scale.
    Extended FromET(Extended jdET) const;
    Extended ToET(Extended jd) const;
    Extended RiseCulminationSet(Extended jd, std::int32_t body, std::int32_t which);

    TDateTimeList& list_;
    const TObserverData& observer_;
    TScriptUI* ui_ = nullptr;
    std::unique_ptr<TRCSCalculator> rcs_;  // created on first use
    struct TRCSKey {
        Extended StartJD = 0;
        std::int32_t Body = 0;
        Extended Latitude = 0, Longitude = 0, Elevation = 0, Pressure = 0, Temperature = 0;
        bool operator==(const TRCSKey&) const = default;
    };
    TRCSKey rcsKey_;  // inputs of the calculator's last search
    bool rcsValid_ = false;
    Extended firstJD_ = 625673.5L;
    Extended lastJD_ = 2816787.5L;
    std::int32_t stepsA_ = 0;
    std::int32_t stepsB_ = 0;
    double jd0_ = 2451544.0;
    double jd1_ = 2451544.0;
    double stepSize_ = 1.0;
    std::int32_t row_ = NoRow;
};

}  // namespace mv
