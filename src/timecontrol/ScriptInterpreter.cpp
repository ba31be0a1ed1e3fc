/*
 * Implements the value conversions of TScriptValue, the line count of an error offset, and the
 * interpreter front end that holds the symbol table, step budget, cancel flag, program text and
 * cached parse tree. The constructor puts the built-ins into the symbol table before any host
 * registration. Run parses the text only when no tree is cached, stores the tree until SetSource
 * drops it, and passes it with a run context to the evaluator. EvaluateExpression parses and
 * evaluates a bare expression and turns failures into a message instead of an exception.
 */
#include "timecontrol/ScriptInterpreter.hpp"

#include <exception>
#include <limits>
#include <new>
#include <utility>

#include "timecontrol/ScriptBuiltins.hpp"
#include "timecontrol/ScriptEvaluator.hpp"
#include "timecontrol/ScriptParser.hpp"

namespace mv {

// ---- values ----

TScriptValue TScriptValue::FromInteger(std::int64_t v)
{
    TScriptValue r;
    r.Type = TScriptType::Integer;
    r.Int = v;
    return r;
}

TScriptValue TScriptValue::FromReal(Extended v)
{
    TScriptValue r;
    r.Type = TScriptType::Real;
    r.Real = v;
    return r;
}

TScriptValue TScriptValue::FromBoolean(bool v)
{
    TScriptValue r;
    r.Type = TScriptType::Boolean;
    r.Bool = v;
    return r;
}

TScriptValue TScriptValue::FromString(std::string v)
{
    TScriptValue r;
    r.Type = TScriptType::String;
    r.Str = std::move(v);
    return r;
}

Extended TScriptValue::AsReal() const
{
    // An Integer is widened, so a routine expecting a real accepts 3 as 3.0; Empty, Boolean and
    // String values raise.
    if (Type == TScriptType::Integer) return static_cast<Extended>(Int);
    if (Type != TScriptType::Real) throw EScriptError("Type mismatch: real expected.");
    return Real;
}

std::int64_t TScriptValue::AsInteger() const
{
    // There is no narrowing from Real: 3.0 raises here even though it is whole.
    if (Type != TScriptType::Integer) throw EScriptError("Type mismatch: integer expected.");
    return Int;
}

bool TScriptValue::AsBoolean() const
{
    if (Type != TScriptType::Boolean) throw EScriptError("Type mismatch: boolean expected.");
    return Bool;
}

const std::string& TScriptValue::AsString() const
{
    if (Type != TScriptType::String) throw EScriptError("Type mismatch: string expected.");
    return Str;
}

// ---- lines ----

std::int32_t LineOfPosition(std::string_view text, std::int32_t position)
{
    // A negative offset means "unknown", matching EScriptError's -1.
    if (position < 0) return -1;
    // Offsets past the end are clamped, so they count every break in the text.
    std::size_t end = std::min(static_cast<std::size_t>(position), text.size());
    std::int32_t line = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n')
            ++line;
        else if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))
            ++line;
    }
    return line;
}

// ---- interpreter ----

struct TScriptInterpreter::TImpl {
    TScriptSymbols Symbols;
    std::int64_t StepBudget = 10'000'000;
    const std::atomic<bool>* Cancel = nullptr;
    std::string Source;
    // The parsed program of Source, kept while the text is unchanged. Shared
    // with a running Run, so a host routine that replaces the text does not
    // pull the tree from under it.
    std::shared_ptr<const TScriptProgram> Program;

    // The `source` view must stay valid for the whole run; Run passes the text of a shared copy it
    // holds until execution returns.
    TScriptRunContext Context(const TScriptInterpreter& owner, std::string_view source) const
    {
        TScriptRunContext c;
        c.Symbols = &Symbols;
        // The hooks are copied into the context, so reassigning them during a run does not change
        // that run.
        c.GetValue = owner.InterpreterGetValue;
        c.SetValue = owner.InterpreterSetValue;
        c.StepBudget = StepBudget;
        c.Cancel = Cancel;
        c.Source = source;
        return c;
    }
};

TScriptInterpreter::TScriptInterpreter() : impl_(std::make_unique<TImpl>())
{
    AddScriptBuiltins(impl_->Symbols);
}

TScriptInterpreter::~TScriptInterpreter() = default;

void TScriptInterpreter::RegisterFunction(std::string_view unit, std::string_view name, std::int32_t argCount,
                                          THostRoutine routine, std::uint32_t varParams)
{
    (void)unit;  // one name space for all units
    // A negative argCount allows from 0 to the largest int32 arguments; for example, -1 registers
    // a routine that takes any number of arguments.
    std::int32_t minArgs = argCount < 0 ? 0 : argCount;
    std::int32_t maxArgs = argCount < 0 ? std::numeric_limits<std::int32_t>::max() : argCount;
    impl_->Symbols.AddRoutine(name, minArgs, maxArgs, std::move(routine), varParams);
}

void TScriptInterpreter::RegisterConstant(std::string_view unit, std::string_view name, TScriptValue value)
{
    (void)unit;
    impl_->Symbols.AddConstant(name, std::move(value));
}

void TScriptInterpreter::SetStepBudget(std::int64_t steps)
{
    // A negative budget is clamped to 0.
    impl_->StepBudget = steps < 0 ? 0 : steps;
}

void TScriptInterpreter::SetCancelFlag(const std::atomic<bool>* flag)
{
    impl_->Cancel = flag;
}

void TScriptInterpreter::SetSource(std::string text)
{
    impl_->Source = std::move(text);
    // Dropping the cache forces the next Run to reparse; a Run in progress keeps its own shared
    // pointer to the old tree.
    impl_->Program.reset();
}

const std::string& TScriptInterpreter::Source() const
{
    return impl_->Source;
}

void TScriptInterpreter::Run()
{
    // The run keeps its own copies of the text and the tree.
    auto source = std::make_shared<const std::string>(impl_->Source);
    std::shared_ptr<const TScriptProgram> program = impl_->Program;
    if (!program) {
        try {
            // Syntax errors propagate unchanged with their position; only bad_alloc is translated.
            program = ParseScriptProgram(*source);
        } catch (const std::bad_alloc&) {
            throw EScriptError("Out of memory.");
        }
        // The tree is cached only after a successful parse, so a failing text is parsed again on
        // every Run.
        impl_->Program = program;
    }
    TScriptRunContext context = impl_->Context(*this, *source);
    ExecuteScriptProgram(*program, context);
}

bool TScriptInterpreter::EvaluateExpression(const std::string& text, Extended& result, std::string& message)
{
    // The expression replaces the program text and discards the cached tree.
    SetSource(text);
    try {
        auto program = ParseScriptExpression(text);
        TScriptRunContext context = impl_->Context(*this, text);
        TScriptValue v = EvaluateScriptExpression(*program, context);
        // Integer results count as numbers; Boolean and String results fail with the message
        // AsReal would raise.
        if (!v.IsNumber()) {
            message = "Type mismatch: real expected.";
            return false;
        }
        result = v.AsReal();
        message.clear();
        return true;
    } catch (const std::bad_alloc&) {
        message = "Out of memory.";
    } catch (const std::exception& e) {
        message = e.what();
    }
    return false;
}

}  // namespace mv
