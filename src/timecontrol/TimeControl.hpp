// TTimeControl: the core of the time control frame. It keeps the script text,
// the frame's date/time list, the script interpreter with the host vocabulary
// (TScriptHost), the time dialog's data and the protection flag, and runs the
// script (RunScript) with the information line the frame shows.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "common/Extended.hpp"
#include "time/DateTimeList.hpp"
#include "timecontrol/ScriptHost.hpp"
#include "timecontrol/ScriptInterpreter.hpp"
#include "timecontrol/TimeDlgData.hpp"

namespace mv {

class TObserverData;
class TScriptUI;

class TTimeControl {
public:
    // The text of a new script: "begin", "  ", "end;".
    static const char* const NewScriptText;

    // `observer` (the engine's) gives the standard time zone and the place for
    // the event functions; it must outlive the object.
    explicit TTimeControl(const TObserverData& observer);
    ~TTimeControl();
    TTimeControl(const TTimeControl&) = delete;
    TTimeControl& operator=(const TTimeControl&) = delete;

    const std::string& Text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }

    // Runs the script:
    //   1. the list is cleared, its TimeShift set to the observer's standard
    //      time zone, FirstIndex 0, UT, Sort on, ShowSeconds off; the script
    //      state (StepsA/B, JD0/JD1, StepSize, Row) is reset;
    //   2. the information line reads "Calculating.";
    //   3. the text runs; an error shows "Error [Line n]: " + message (n from 1)
    //      with ErrorLine() = n - 1, or "Error: " + message without a position;
    //      the list keeps the items added before the error;
    //   4. without an error the information line reads "Date/time list created
    //      with %d items [%d..%d]." (Count, FirstIndex, LastIndex), or "Error:
    //      Empty date/time list." for an empty list.
    // Returns true when the run succeeded and the list holds items.
    bool RunScript();

    // The information line and whether it reports an error (shown red, else green).
    const std::string& InfoText() const { return infoText_; }
    bool InfoIsError() const { return infoIsError_; }
    // 0-based line of the last run's error, -1 when none or without a position.
    std::int32_t ErrorLine() const { return errorLine_; }
    // The list index the result grid should open at; -9999 when the script made no choice.
    std::int32_t Row() const { return host_.Row(); }

    // Evaluates a bare expression with the host vocabulary in the current
    // state (time shift, JD0 ...); false and the message on failure.
    bool EvaluateExpression(const std::string& text, Extended& result, std::string& message);

    TDateTimeList& List() { return list_; }
    const TDateTimeList& List() const { return list_; }
    TScriptHost& Host() { return host_; }
    TScriptInterpreter& Interpreter() { return interpreter_; }

    // The planetary source's range for JD0/JD1.
    void SetValidRange(Extended firstJD, Extended lastJD) { host_.SetValidRange(firstJD, lastJD); }
    void SetUI(TScriptUI* ui) { host_.SetUI(ui); }
    // Polled while a script runs; setting it stops the run ("Script stopped by the user.").
    void SetCancelFlag(const std::atomic<bool>* flag) { interpreter_.SetCancelFlag(flag); }

    // The time dialog's data; ApplyTimeDlgData stores them and replaces the
    // text by the generated script (unless the script is protected: then
    // returns false and changes nothing).
    const TTimeDlgData& TimeDlgData() const { return dlgData_; }
    bool ApplyTimeDlgData(const TTimeDlgData& data);
    bool ScriptIsProtected() const { return protected_; }
    void SetScriptIsProtected(bool value) { protected_ = value; }

private:
    const TObserverData& observer_;
    TDateTimeList list_;
    TScriptInterpreter interpreter_;
    TScriptHost host_;
    std::string text_;
    std::string infoText_;
    bool infoIsError_ = false;
    std::int32_t errorLine_ = -1;
    TTimeDlgData dlgData_;
    bool protected_ = false;
};

}  // namespace mv
