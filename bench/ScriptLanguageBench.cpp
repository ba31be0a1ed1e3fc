// Speed of the script language: parsing and running the scripts that build a
// date/time list (a 2049-step loop calling a host procedure, and a discrete
// list of 2049 Add lines), and one dialog-field expression.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/MessageFormat.hpp"
#include "timecontrol/ScriptInterpreter.hpp"

using namespace mv;

namespace {

// A small host: Add(value) collects values; JD0 and StepSize are variables
// answered by the read hook.
struct TBenchHost {
    TScriptInterpreter Interp;
    std::vector<Extended> List;

    TBenchHost()
    {
        Interp.RegisterFunction("MV", "Add", 1, [this](std::vector<TScriptValue>& a) {
            const TScriptValue& v = a[0];
            List.push_back(v.Type == TScriptType::String ? StrToFloat(v.Str) : v.AsReal());
            return TScriptValue();
        });
        Interp.RegisterFunction("MV", "Clear", 0, [this](std::vector<TScriptValue>&) {
            List.clear();
            return TScriptValue();
        });
        Interp.RegisterConstant("MV", "Hour", TScriptValue::FromReal(1.0L / 24.0L));
        Interp.InterpreterGetValue = [](std::string_view name, TScriptValue& v) {
            std::string up = UpperCase(name);
            if (up == "JD0")
                v = TScriptValue::FromReal(2451545.0L);
            else if (up == "STEPSIZE")
                v = TScriptValue::FromReal(1.0L / 24.0L);
            else
                return false;
            return true;
        };
    }
};

const char* const kLoopScript =
    "var i: integer;\n"
    "begin\n"
    "  Clear;\n"
    "  for i := -1024 to 1024 do\n"
    "    Add(JD0 + i * StepSize);  // 2049 instants, one hour apart\n"
    "end;\n";

// Parse and run the loop script (the text is set anew, so it is parsed every time).
void BM_ParseAndRunLoop2049(benchmark::State& state)
{
    TBenchHost host;
    for (auto _ : state) {
        host.Interp.SetSource(kLoopScript);
        host.Interp.Run();
        benchmark::DoNotOptimize(host.List.data());
    }
    if (host.List.size() != 2049) state.SkipWithError("wrong list length");
}
BENCHMARK(BM_ParseAndRunLoop2049)->Unit(benchmark::kMicrosecond);

// A discrete list as the time dialog writes it: 2049 lines Add('...'); with comments.
void BM_ParseAndRunDiscrete2049(benchmark::State& state)
{
    TBenchHost host;
    std::string text = "begin\n  Sort := true;\n";
    for (int i = 0; i < 2049; ++i)
        text += "  Add('" + FloatToFixed(2451545.0L + i / 24.0L, 6) + "');  // instant " + std::to_string(i) + "\n";
    text += "end;\n";
    host.Interp.InterpreterSetValue = [](std::string_view, const TScriptValue&) { return true; };
    for (auto _ : state) {
        host.Interp.SetSource(text);
        host.Interp.Run();
        host.List.clear();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseAndRunDiscrete2049)->Unit(benchmark::kMicrosecond);

// One field of the time dialog.
void BM_EvaluateExpression(benchmark::State& state)
{
    TBenchHost host;
    Extended x = 0;
    std::string msg;
    for (auto _ : state) {
        host.Interp.EvaluateExpression("JD0 + 12 * Hour - round(2.5)", x, msg);
        benchmark::DoNotOptimize(x);
    }
}
BENCHMARK(BM_EvaluateExpression);

}  // namespace

BENCHMARK_MAIN();
