#include "timecontrol/TimeDlgData.hpp"

#include <cmath>
#include <vector>

#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "engine/Observer.hpp"
#include "time/DateTimeList.hpp"
#include "time/JulianDate.hpp"
#include "time/TextFormats.hpp"
#include "timecontrol/ScriptHost.hpp"
#include "timecontrol/ScriptInterpreter.hpp"

namespace mv {

namespace {

bool IsDHMSText(const std::string& text)
{
    try {
        DHMS(text);
        return true;
    } catch (const EMiravelError&) {
        return false;
    }
}

bool IsDateTimeText(const std::string& text)
{
    try {
        TDateTimeRec rec;
        ParseDateTime(text, rec);
        return true;
    } catch (const EMiravelError&) {
        return false;
    }
}

// The lines of a text ("\n", "\r\n" or "\r" breaks); a final break ends the last line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string cur;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(cur);
            cur.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

// A discrete line split into its value (trimmed) and its comment (from "//" on).
void SplitComment(const std::string& line, std::string& value, std::string& comment)
{
    auto pos = line.find("//");
    comment = pos == std::string::npos ? std::string() : line.substr(pos);
    value = Trim(line.substr(0, pos));
}

std::string Quoted(const std::string& text)
{
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out;
}

// Reads the dialog's fields: plain texts first, then expressions evaluated
// with the script vocabulary in a list of its own.
class TFieldReader {
public:
    TFieldReader(const TObserverData& observer, Extended firstJD, Extended lastJD, bool useET) : host_(list_, observer)
    {
        try {
            list_.SetTimeShift(observer.StdTimeZone());
        } catch (const EMiravelError&) {
            // a zone beyond +-12 h: expressions then see a shift of 0
        }
        list_.SetUseET(useET);
        host_.SetValidRange(firstJD, lastJD);
        host_.Register(interpreter_);
    }

    bool Expression(const std::string& text, Extended& out)
    {
        std::string message;
        try {
            return interpreter_.EvaluateExpression(text, out, message);
        } catch (const std::exception&) {
            return false;
        }
    }
    bool Span(const std::string& text, Extended& out)
    {
        try {
            out = DHMS(text);
            return true;
        } catch (const EMiravelError&) {
            return Expression(text, out);
        }
    }
    bool Instant(const std::string& text, Extended& out)
    {
        try {
            out = StrToJD(text, list_.TimeShift());
            return true;
        } catch (const EMiravelError&) {
            return Expression(text, out);
        }
    }

    TDateTimeList& List() { return list_; }
    TScriptHost& Host() { return host_; }

private:
    TDateTimeList list_;
    TScriptInterpreter interpreter_;
    TScriptHost host_;
};

bool InRange(Extended v, Extended lo, Extended hi)
{
    return v >= lo && v <= hi;
}

}  // namespace

TTimeDlgData TTimeDlgData::FrameDefaults()
{
    return TTimeDlgData{};
}

TTimeDlgData TTimeDlgData::DocumentDefaults()
{
    TTimeDlgData d;
    d.TimeShift = "00:00";
    d.JD = "JD0";
    d.StepSize = "1d 00:00";
    return d;
}

std::string GenerateScript(const TTimeDlgData& data, const TObserverData& observer)
{
    std::vector<std::string> lines;
    auto assign = [&lines](const char* head, const std::string& text, bool quoted) {
        lines.push_back(std::string(head) + (quoted ? "'" + text + "';" : text + ";"));
    };
    auto goTo = [&lines, &data] {
        const std::string t = Trim(data.JD);
        if (t.empty()) return;
        lines.push_back(IsDateTimeText(t) ? "  GoTo(JD('" + t + "'));" : "  GoTo(" + t + ");");
    };
    const std::string timeShift = Trim(data.TimeShift);
    const std::string jd0 = Trim(data.JD0);
    const std::string jd1 = Trim(data.JD1);
    const std::string stepSize = Trim(data.StepSize);

    lines.emplace_back("begin");
    lines.emplace_back(data.TimeScale == 1 ? "  TimeScale := ET;" : "  TimeScale := UT;");
    assign("  TimeShift := ", timeShift, IsDHMSText(timeShift));
    switch (data.Definition) {
        case 0:
            assign("  JD0       := ", jd0, IsDateTimeText(jd0));
            lines.push_back("  StepsA    := " + std::to_string(data.StepsA) + ";");
            lines.push_back("  StepsB    := " + std::to_string(data.StepsB) + ";");
            assign("  StepSize  := ", stepSize, IsDHMSText(stepSize));
            lines.emplace_back("  CreateList;");
            goTo();
            break;
        case 1: {
            assign("  JD0       := ", jd0, IsDateTimeText(jd0));
            assign("  JD1       := ", jd1, IsDateTimeText(jd1));
            assign("  StepSize  := ", stepSize, IsDHMSText(stepSize));
            TFieldReader reader(observer, MinJD, MaxJD, data.TimeScale == 1);
            Extended shift = 0, v0 = 0, v1 = 0;
            if (reader.Span(timeShift, shift) && shift >= -0.5L && shift <= 0.5L)
                reader.List().SetTimeShift(static_cast<std::int32_t>(RoundHalfEven(shift * 86400.0L)));
            if (reader.Instant(jd0, v0) && reader.Instant(jd1, v1) && v1 > v0) {
                lines.emplace_back("  StepsA    := round((JD1 - JD0) / StepSize);");
                lines.emplace_back("  StepsB    := 0;");
            } else {
                lines.emplace_back("  StepsA    := 0;");
                lines.emplace_back("  StepsB    := round((JD0 - JD1) / StepSize);");
            }
            lines.emplace_back("  CreateList;");
            goTo();
            break;
        }
        default:
            lines.emplace_back("  Sort := true;");
            for (const std::string& line : Lines(data.Discrete)) {
                std::string value, comment;
                SplitComment(line, value, comment);
                if (value.empty())
                    lines.push_back("  " + comment);
                else if (!comment.empty())
                    lines.push_back("  Add('" + Quoted(value) + "');  " + comment);
                else
                    lines.push_back("  Add('" + Quoted(value) + "');");
            }
            break;
    }
    lines.emplace_back("end;");

    std::string script;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) script += '\n';
        script += lines[i];
    }
    return script;
}

std::string CheckTimeDlgData(const TTimeDlgData& data, const TObserverData& observer, Extended firstJD, Extended lastJD)
{
    TFieldReader reader(observer, firstJD, lastJD, data.TimeScale == 1);
    TScriptHost& host = reader.Host();
    const std::int32_t def = data.Definition;

    if (def == 0 && (data.StepsA < 0 || data.StepsA > TScriptHost::MaxSteps || data.StepsB < 0 ||
                     data.StepsB > TScriptHost::MaxSteps))
        return "Number of steps out of range (0..1024)";

    Extended shift = 0;
    if (!reader.Span(Trim(data.TimeShift), shift)) return "Time shift: Error in expression.";
    if (!InRange(shift, -0.5L, 0.5L)) return "Time shift out of range (-0.5 .. 0.5).";
    reader.List().SetTimeShift(static_cast<std::int32_t>(RoundHalfEven(shift * 86400.0L)));

    if (def == 0 || def == 1) {
        Extended step = 0, jd0 = 0, jd1 = 0;
        if (!reader.Span(Trim(data.StepSize), step)) return "Step size: Error in expression.";
        if (!(step >= 1e-5L)) return "Step size must be greater than zero.";
        if (step > TScriptHost::MaxStepSize) return "Step size out of range (maximum is 100000).";
        host.SetValue("STEPSIZE", TScriptValue::FromReal(step));

        if (!reader.Instant(Trim(data.JD0), jd0)) return "Start time: Error in expression.";
        if (!InRange(jd0, firstJD, lastJD))
            return FormatMsg("Start time (%f) out of range (%f .. %f)\r\nor invalid date/time statement.",
                             {jd0, firstJD, lastJD});
        host.SetValue("JD0", TScriptValue::FromReal(jd0));

        if (def == 1) {
            if (!reader.Instant(Trim(data.JD1), jd1)) return "End time: Error in expression.";
            if (!InRange(jd1, firstJD, lastJD))
                return FormatMsg("End time (%f) out of range (%f .. %f)\r\nor invalid date/time statement.",
                                 {jd1, firstJD, lastJD});
            host.SetValue("JD1", TScriptValue::FromReal(jd1));
        } else {
            host.SetValue("STEPSA", TScriptValue::FromInteger(data.StepsA));
            host.SetValue("STEPSB", TScriptValue::FromInteger(data.StepsB));
        }

        const std::string goTo = Trim(data.JD);
        if (!goTo.empty()) {
            Extended jd = 0;
            if (!reader.Instant(goTo, jd)) return "Go to: Error in expression.";
            if (!InRange(jd, firstJD, lastJD))
                return FormatMsg("Go to: Time (%f) out of range (%f .. %f)\r\nor invalid date/time statement.",
                                 {jd, firstJD, lastJD});
        }

        if (def == 1) {
            Extended steps = RoundHalfEven(std::fabs(jd1 - jd0) / step);
            if (steps > TScriptHost::MaxSteps)
                return FormatMsg("The current settings requires %d steps while the maximum number of steps is 1024.",
                                 {steps});
        } else if (!InRange(jd0 - data.StepsB * step, firstJD, lastJD) ||
                   !InRange(jd0 + data.StepsA * step, firstJD, lastJD)) {
            return FormatMsg("The current settings exceeds the valid time range (%f .. %f)", {firstJD, lastJD});
        }
        return {};
    }

    std::int32_t values = 0;
    for (const std::string& line : Lines(data.Discrete)) {
        std::string value, comment;
        SplitComment(line, value, comment);
        if (value.empty()) continue;
        Extended jd = 0;
        if (!TryStrToFloat(value, jd)) {
            try {
                jd = StrToJD(value, reader.List().TimeShift());
            } catch (const EMiravelError&) {
                return "Error in date/time expression.";
            }
        }
        if (!InRange(jd, firstJD, lastJD))
            return FormatMsg("Time value (%f) out of range (%f .. %f)\r\nor invalid date/time statement.",
                             {jd, firstJD, lastJD});
        ++values;
    }
    if (values == 0) return "The list must contain at least one item.";
    return {};
}

}  // namespace mv
