// TTimeDlgData: the settings of the time span dialog (and the wizard's time
// page), the script generated from them, and the dialog's checks.
#pragma once

#include <cstdint>
#include <string>

#include "common/Extended.hpp"

namespace mv {

class TObserverData;

struct TTimeDlgData {
    // 0 start time, step size, number of steps; 1 start time, end time, step
    // size; 2 discrete time values.
    std::int32_t Definition = 0;
    std::int32_t TimeScale = 1;             // 0 UT, 1 ET
    std::string TimeShift = "StdTimeZone";  // DHMS text or expression (days)
    std::string JD;                         // instant to go to (may be empty)
    std::string JD0 = "Today";              // date/time text or expression
    std::string JD1 = "Tomorrow";
    std::int32_t StepsA = 0;
    std::int32_t StepsB = 0;
    std::string StepSize = "1d 00:00:00";  // DHMS text or expression (days)
    std::string Discrete;                  // lines of values, "//" starts a comment

    // The values a new frame starts with (the member initialisers above).
    static TTimeDlgData FrameDefaults();
    // The values for keys a document lacks: TimeShift "00:00", JD "JD0",
    // StepSize "1d 00:00"; the rest as the frame's.
    static TTimeDlgData DocumentDefaults();

    bool operator==(const TTimeDlgData&) const = default;
};

// The script of the settings, lines joined by "\n":
//   "begin", "  TimeScale := ET;" or "  TimeScale := UT;", the time shift
//   ("  TimeShift := '<text>';" for a DHMS text, else "  TimeShift := <text>;"),
//   then by definition
//   0: JD0 ("  JD0       := '<text>';" for a date/time text, else unquoted),
//      "  StepsA    := n;", "  StepsB    := n;", the step size (quoted for a
//      DHMS text), "  CreateList;" and, for a go-to text, "  GoTo(JD('<text>'));"
//      (date/time) or "  GoTo(<text>);";
//   1: JD0, JD1 ("  JD1       := ..."), step size, the step counts
//      "  StepsA    := round((JD1 - JD0) / StepSize);" "  StepsB    := 0;" when
//      JD1 > JD0, else "  StepsA    := 0;" "  StepsB    := round((JD0 - JD1) / StepSize);",
//      "  CreateList;" and the go-to line;
//   2: "  Sort := true;" and per line of Discrete: "  Add('<value>');", with
//      "  " + comment appended after a value, or "  " + comment alone;
//   and "end;". Quotes inside a discrete value are doubled.
// JD0 and JD1 are evaluated (with the observer's zone for the expressions)
// only to compare them for definition 1; when either cannot be evaluated
// the second form is written.
std::string GenerateScript(const TTimeDlgData& data, const TObserverData& observer);

// The dialog's checks on OK, in the order of the fields; returns the first
// failing message, or an empty text when all pass. Texts are read as date/time
// (in the dialog's time shift) or DHMS texts, else evaluated as expressions
// with the script vocabulary (the observer's zone for StdTimeZone; JD0, JD1,
// StepSize and the step counts as checked so far). firstJD .. lastJD is the
// engine's valid range.
std::string CheckTimeDlgData(const TTimeDlgData& data, const TObserverData& observer, Extended firstJD,
                             Extended lastJD);

}  // namespace mv
