// The time-control script language: a Pascal-like interpreter with a host
// vocabulary (functions, procedures, constants and two variable hooks).
//
// Language: "begin ... end;" programs (the final "." or ";" after end is
// optional); statements separated by ";"; assignment ":="; procedure and
// function calls with and without arguments (parentheses optional when there
// are none); "//", "{ }" and "(* *)" comments; local "var" declarations
// (integer, int64, real, extended, double, boolean, string) before the main
// block, and "var" / "const" statements scoped to their begin/end block (as
// Delphi's inline variables, also "for var i := ..."); if/then/else,
// for/to/downto/do, while/do, repeat/until, begin/end blocks; expressions
// with the Pascal operators and precedence; single-quoted strings with ''
// standing for a quote; case-insensitive identifiers.
//
// Name resolution when reading an identifier: local variable (the innermost
// declaration in scope), host constant, built-in or host function without
// arguments, then InterpreterGetValue; when writing: local variable, then
// InterpreterSetValue. A name unknown to all of them raises an EScriptError.
//
// Safety: every run counts executed statements and loop iterations against a
// step budget and polls a cancel flag; nesting of expressions and blocks is
// bounded. Running out of budget raises "Script stopped: too many steps.",
// cancelling raises "Script stopped by the user.".
//
// Further rules of the implementation (ScriptLexer, ScriptParser,
// ScriptEvaluator, ScriptBuiltins): integers wrap around on overflow; a real
// result that is not finite is an error; strings hold at most 16 MiB and a
// program text at most 1 MiB; nesting is bounded at 256 levels; "const"
// sections, case/of, break/continue/exit and string indexing s[i] are also
// understood. A routine registered with a negative argCount takes any number
// of arguments.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/Errors.hpp"
#include "common/Extended.hpp"

namespace mv {

enum class TScriptType : std::uint8_t { Empty, Integer, Real, Boolean, String };

// A script value. Integers are 64-bit, reals 80-bit extended.
struct TScriptValue {
    TScriptType Type = TScriptType::Empty;
    std::int64_t Int = 0;
    Extended Real = 0.0L;
    bool Bool = false;
    std::string Str;

    static TScriptValue FromInteger(std::int64_t v);
    static TScriptValue FromReal(Extended v);
    static TScriptValue FromBoolean(bool v);
    static TScriptValue FromString(std::string v);

    bool IsNumber() const { return Type == TScriptType::Integer || Type == TScriptType::Real; }
    // Conversions used by host routines; a value of the wrong type raises
    // EScriptError with a message naming the expected type.
    Extended AsReal() const;              // Integer or Real
    std::int64_t AsInteger() const;       // Integer only
    bool AsBoolean() const;               // Boolean only
    const std::string& AsString() const;  // String only
};

// An error of a script: its message and the character offset (0-based) in
// the program text where it occurred (-1 when unknown), and the 0-based line
// of that offset (the number of line breaks before it; -1 when unknown).
class EScriptError : public EMiravelError {
public:
    explicit EScriptError(const std::string& message, std::int32_t position = -1, std::int32_t line = -1)
        : EMiravelError(message), Position(position), Line(line)
    {}
    std::int32_t Position;
    std::int32_t Line;
};

// A host routine. `args` holds the evaluated arguments, exactly as many as
// registered; a routine may change the arguments marked as var parameters,
// and the interpreter writes them back to the variables given there. A
// procedure returns an Empty value. Any exception a host routine raises stops
// the run; an EMiravelError becomes an EScriptError with the same message and
// the position of the call.
using THostRoutine = std::function<TScriptValue(std::vector<TScriptValue>& args)>;

// Hooks for identifiers the interpreter does not know. `name` is the
// identifier as written in the script. GetValue returns true and sets
// `value` when it answers for the name; SetValue returns true when it took
// the value (it may raise an EMiravelError, e.g. "... is read-only.").
using TGetValueHook = std::function<bool(std::string_view name, TScriptValue& value)>;
using TSetValueHook = std::function<bool(std::string_view name, const TScriptValue& value)>;

class TScriptInterpreter {
public:
    TScriptInterpreter();
    ~TScriptInterpreter();
    TScriptInterpreter(const TScriptInterpreter&) = delete;
    TScriptInterpreter& operator=(const TScriptInterpreter&) = delete;

    // Host vocabulary, registered under a unit name ("MV"); names are
    // case-insensitive, a later registration of the same name replaces the
    // earlier. `varParams` has bit i set when argument i is a var parameter.
    void RegisterFunction(std::string_view unit, std::string_view name, std::int32_t argCount, THostRoutine routine,
                          std::uint32_t varParams = 0);
    void RegisterConstant(std::string_view unit, std::string_view name, TScriptValue value);

    TGetValueHook InterpreterGetValue;
    TSetValueHook InterpreterSetValue;

    // Step budget of one run (statements plus loop iterations); default
    // 10 000 000. The cancel flag (may be null) is polled during the run.
    void SetStepBudget(std::int64_t steps);
    void SetCancelFlag(const std::atomic<bool>* flag);

    // The program text.
    void SetSource(std::string text);
    const std::string& Source() const;

    // Parses and runs the program; raises EScriptError on a syntax or run
    // error (with position and line).
    void Run();

    // Evaluates a bare expression (replacing the program text); returns its
    // value as a real. On failure returns false and sets `message`.
    bool EvaluateExpression(const std::string& text, Extended& result, std::string& message);

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
};

// Line (0-based) of a character offset: the number of line breaks ("\n", or
// a lone "\r") in text before it.
std::int32_t LineOfPosition(std::string_view text, std::int32_t position);

}  // namespace mv
