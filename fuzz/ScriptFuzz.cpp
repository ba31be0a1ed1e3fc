// libFuzzer target: any text as a time-control script, run by the
// interpreter with a small host (procedures and functions with and without
// var parameters, one that raises, constants and two hooked variables), then
// the same text as a bare expression. An EScriptError is the expected way to
// fail; any other exception, a crash, a hang, a leak or undefined behaviour
// (AddressSanitizer, UndefinedBehaviorSanitizer) is a finding.
// Built and run by tools/fuzz/run_script_fuzz.sh.
#include <cstdint>
#include <string>
#include <vector>

#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "timecontrol/ScriptInterpreter.hpp"

using namespace mv;

namespace {

struct TFuzzHost {
    TScriptInterpreter Interp;
    std::vector<Extended> List;
    std::int64_t Steps = 0;
    Extended Jd0 = 2451545.0L;

    TFuzzHost()
    {
        using TArgs = std::vector<TScriptValue>;
        Interp.RegisterFunction("MV", "Add", 1, [this](TArgs& a) {
            const TScriptValue& v = a[0];
            Extended x = v.Type == TScriptType::String ? StrToFloat(v.Str) : v.AsReal();
            if (List.size() >= 2049) throw EMiravelError("List full.");
            List.push_back(x);
            return TScriptValue();
        });
        Interp.RegisterFunction("MV", "Clear", 0, [this](TArgs&) {
            List.clear();
            return TScriptValue();
        });
        Interp.RegisterFunction("MV", "Today", 0, [](TArgs&) { return TScriptValue::FromReal(2461000.5L); });
        Interp.RegisterFunction(
            "MV", "Selection", 3,
            [](TArgs& a) {
                a[2] = TScriptValue::FromInteger(a[2].AsInteger() + 1);
                return TScriptValue::FromString(a[0].AsString() + a[1].AsString());
            },
            0b100u);
        Interp.RegisterFunction(
            "MV", "Swap", 2,
            [](TArgs& a) {
                std::swap(a[0], a[1]);
                return TScriptValue();
            },
            0b11u);
        Interp.RegisterFunction("MV", "Rise", 2, [](TArgs& a) -> TScriptValue {
            if (a[1].AsInteger() < 1 || a[1].AsInteger() > 10) throw EMiravelError("Invalid parameter (Body=0).");
            return TScriptValue::FromReal(a[0].AsReal() + 0.25L);
        });
        Interp.RegisterFunction("MV", "Round", 1, [](TArgs& a) { return a[0]; });  // replaces the built-in
        Interp.RegisterConstant("MV", "ET", TScriptValue::FromInteger(1));
        Interp.RegisterConstant("MV", "Hour", TScriptValue::FromReal(1.0L / 24.0L));
        Interp.RegisterConstant("MV", "Name", TScriptValue::FromString("mv"));
        Interp.InterpreterGetValue = [this](std::string_view name, TScriptValue& v) {
            std::string up = UpperCase(name);
            if (up == "STEPSA")
                v = TScriptValue::FromInteger(Steps);
            else if (up == "JD0")
                v = TScriptValue::FromReal(Jd0);
            else if (up == "COUNT")
                v = TScriptValue::FromInteger(static_cast<std::int64_t>(List.size()));
            else
                return false;
            return true;
        };
        Interp.InterpreterSetValue = [this](std::string_view name, const TScriptValue& v) {
            std::string up = UpperCase(name);
            if (up == "COUNT") throw EMiravelError(std::string(name) + " is read-only.");
            if (up == "STEPSA") {
                std::int64_t n = v.AsInteger();
                if (n < 0 || n > 1024) throw EMiravelError(std::string(name) + " out of range (0..1024).");
                Steps = n;
                return true;
            }
            if (up == "JD0") {
                Jd0 = v.Type == TScriptType::String ? StrToFloat(v.Str) : v.AsReal();
                return true;
            }
            return false;
        };
        Interp.SetStepBudget(200000);  // small, to keep every input quick
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static TFuzzHost host;
    std::string text(reinterpret_cast<const char*>(data), size);
    host.List.clear();
    host.Steps = 0;
    host.Jd0 = 2451545.0L;
    host.Interp.SetSource(text);
    try {
        host.Interp.Run();
    } catch (const EScriptError& e) {
        if (e.Position < -1 || e.Position > static_cast<std::int32_t>(size)) __builtin_trap();
        if (e.Line != LineOfPosition(text, e.Position)) __builtin_trap();
    }
    Extended x = 0;
    std::string message;
    if (!host.Interp.EvaluateExpression(text, x, message) && message.empty()) __builtin_trap();
    return 0;
}
