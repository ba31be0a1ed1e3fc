#include "timecontrol/ScriptEvaluator.hpp"

#include <cmath>
#include <exception>
#include <limits>
#include <utility>
#include <vector>

#include "common/MessageFormat.hpp"

namespace mv {

// ---- symbols ----

void TScriptSymbols::AddRoutine(std::string_view name, std::int32_t minArgs, std::int32_t maxArgs, THostRoutine fn,
                                std::uint32_t varParams)
{
    auto r = std::make_shared<TScriptRoutine>();
    r->Name = std::string(name);
    r->MinArgs = minArgs;
    r->MaxArgs = maxArgs;
    r->VarParams = varParams;
    r->Fn = std::move(fn);
    TScriptSymbol sym;
    sym.Routine = std::move(r);
    map_[UpperCase(name)] = std::move(sym);
}

void TScriptSymbols::AddConstant(std::string_view name, TScriptValue value)
{
    TScriptSymbol sym;
    sym.IsConstant = true;
    sym.Constant = std::move(value);
    map_[UpperCase(name)] = std::move(sym);
}

const TScriptSymbol* TScriptSymbols::Find(const std::string& upper) const
{
    auto it = map_.find(upper);
    return it == map_.end() ? nullptr : &it->second;
}

// ---- helpers ----

std::string_view ScriptTypeName(TScriptType type)
{
    switch (type) {
        case TScriptType::Integer:
            return "integer";
        case TScriptType::Real:
            return "real";
        case TScriptType::Boolean:
            return "boolean";
        case TScriptType::String:
            return "string";
        case TScriptType::Empty:
            break;
    }
    return "no value";
}

void CheckScriptStringLength(std::size_t length)
{
    if (length > kScriptMaxString) throw EScriptError("String too long.");
}

Extended CheckScriptReal(Extended value)
{
    if (std::isnan(value)) throw EScriptError("Invalid floating point operation.");
    if (std::isinf(value)) throw EScriptError("Floating point overflow.");
    return value;
}

namespace {

using K = TScriptTokenKind;
using EK = TScriptExprKind;
using SK = TScriptStmtKind;

enum class TFlow : std::uint8_t { Normal, Break, Continue, Exit };

std::int64_t WrapAdd(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
std::int64_t WrapSub(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}
std::int64_t WrapMul(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

class TEvaluator {
public:
    TEvaluator(const TScriptProgram& program, const TScriptRunContext& context)
        : prog_(program), ctx_(context), budget_(context.StepBudget < 0 ? 0 : context.StepBudget)
    {
        locals_.resize(program.Vars.size());
        for (std::size_t i = 0; i < program.Vars.size(); ++i) {
            const auto& d = program.Vars[i];
            // a variable of a block gets its value when its declaration runs
            locals_[i] = d.IsConst && !d.InBlock ? Value(*d.Init) : DefaultValue(d.Type);
        }
    }

    void RunProgram()
    {
        if (prog_.Body) Exec(*prog_.Body);
    }

    TScriptValue RunExpression()
    {
        if (!prog_.Expression) return TScriptValue();
        Step(prog_.Expression->Position);
        return Value(*prog_.Expression);
    }

private:
    // The value a variable of the type starts with (Empty for Empty).
    static TScriptValue DefaultValue(TScriptType type)
    {
        switch (type) {
            case TScriptType::Integer:
                return TScriptValue::FromInteger(0);
            case TScriptType::Real:
                return TScriptValue::FromReal(0.0L);
            case TScriptType::Boolean:
                return TScriptValue::FromBoolean(false);
            case TScriptType::String:
                return TScriptValue::FromString(std::string());
            case TScriptType::Empty:
                break;
        }
        return TScriptValue();
    }

    // ---- errors ----
    [[noreturn]] void Fail(const std::string& msg, std::int32_t position) const
    {
        throw EScriptError(msg, position, LineOfPosition(ctx_.Source, position));
    }

    // Calls f; an error it raises gets `position`.
    template <typename F>
    auto AtPosition(std::int32_t position, F&& f) -> decltype(f())
    {
        try {
            return f();
        } catch (const EMiravelError& e) {
            Fail(e.what(), position);
        } catch (const std::bad_alloc&) {
            Fail("Out of memory.", position);
        } catch (const std::exception& e) {
            Fail(e.what(), position);
        }
    }

    void Step(std::int32_t position)
    {
        if (++steps_ > budget_) Fail("Script stopped: too many steps.", position);
        if (ctx_.Cancel != nullptr && ctx_.Cancel->load(std::memory_order_relaxed))
            Fail("Script stopped by the user.", position);
    }

    // Copying, building or comparing a string costs one step per 64 bytes,
    // so that no statement over long strings escapes the budget.
    void ChargeBytes(std::size_t bytes, std::int32_t position)
    {
        if (bytes >= 64) {
            steps_ += static_cast<std::int64_t>(bytes >> 6);
            if (steps_ > budget_) Fail("Script stopped: too many steps.", position);
        }
    }
    void ChargeString(const TScriptValue& v, std::int32_t position)
    {
        if (v.Type == TScriptType::String) ChargeBytes(v.Str.size(), position);
    }

    // ---- statements ----
    TFlow ExecList(const std::vector<std::unique_ptr<TScriptStmt>>& list)
    {
        for (const auto& s : list) {
            TFlow f = Exec(*s);
            if (f != TFlow::Normal) return f;
        }
        return TFlow::Normal;
    }

    TFlow Exec(const TScriptStmt& s)
    {
        if (s.Kind == SK::Empty) return TFlow::Normal;  // no step: loops count their own
        Step(s.Position);
        switch (s.Kind) {
            case SK::Empty:
                return TFlow::Normal;
            case SK::Assign: {
                TScriptValue v = Value(*s.Expr);
                Write(*s.Target, std::move(v));
                return TFlow::Normal;
            }
            case SK::Call:
                CallStatement(*s.Target);
                return TFlow::Normal;
            case SK::Compound:
                return ExecList(s.Body);
            case SK::If:
                if (Condition(*s.Expr)) return Exec(*s.Body[0]);
                if (s.Body[1]) return Exec(*s.Body[1]);
                return TFlow::Normal;
            case SK::For:
                return ExecFor(s);
            case SK::While:
                for (;;) {
                    if (!Condition(*s.Expr)) return TFlow::Normal;
                    TFlow f = Exec(*s.Body[0]);
                    if (f == TFlow::Break) return TFlow::Normal;
                    if (f == TFlow::Exit) return f;
                    Step(s.Position);
                }
            case SK::Repeat:
                for (;;) {
                    TFlow f = ExecList(s.Body);
                    if (f == TFlow::Break) return TFlow::Normal;
                    if (f == TFlow::Exit) return f;
                    if (Condition(*s.Expr)) return TFlow::Normal;
                    Step(s.Position);
                }
            case SK::Case:
                return ExecCase(s);
            case SK::Break:
                return TFlow::Break;
            case SK::Continue:
                return TFlow::Continue;
            case SK::Exit:
                return TFlow::Exit;
            case SK::Declare:
                Declare(s);
                return TFlow::Normal;
        }
        return TFlow::Normal;
    }

    // Each run of a var / const statement starts its variables afresh.
    void Declare(const TScriptStmt& s)
    {
        for (std::int32_t slot : s.Slots) {
            auto i = static_cast<std::size_t>(slot);
            const TScriptVarDecl& d = prog_.Vars[i];
            if (!d.Init) {
                locals_[i] = DefaultValue(d.Type);
            } else if (d.Type == TScriptType::Empty) {
                locals_[i] = Value(*d.Init);  // the variable takes the value's type
            } else {
                AssignLocal(i, Value(*d.Init), d.Position);  // checked against, or converted to, the type
            }
        }
    }

    TFlow ExecFor(const TScriptStmt& s)
    {
        auto slot = static_cast<std::size_t>(s.Target->Slot);
        if (locals_[slot].Type != TScriptType::Integer)  // a variable typed by its initial value
            Fail("The control variable of a for loop must be a local integer variable: " + s.Target->Name + ".",
                 s.Target->Position);
        std::int64_t from = IntegerValue(*s.Expr);
        std::int64_t to = IntegerValue(*s.Expr2);
        if (s.Downto ? from < to : from > to) return TFlow::Normal;
        for (std::int64_t v = from;; v += s.Downto ? -1 : 1) {
            locals_[slot] = TScriptValue::FromInteger(v);
            TFlow f = Exec(*s.Body[0]);
            if (f == TFlow::Break) return TFlow::Normal;
            if (f == TFlow::Exit) return f;
            if (v == to) return TFlow::Normal;
            Step(s.Position);
        }
    }

    TFlow ExecCase(const TScriptStmt& s)
    {
        TScriptValue v = Value(*s.Expr);
        for (std::size_t i = 0; i < s.Body.size(); ++i) {
            for (const auto& label : s.Labels[i]) {
                TScriptValue low = Value(*label.Low);
                bool hit = false;
                if (label.High) {
                    TScriptValue high = Value(*label.High);
                    hit = Compare(low, v, label.Low->Position) <= 0 && Compare(v, high, label.High->Position) <= 0;
                } else {
                    hit = Compare(v, low, label.Low->Position) == 0;
                }
                if (hit) return Exec(*s.Body[i]);
            }
        }
        return ExecList(s.ElseBody);
    }

    bool Condition(const TScriptExpr& e)
    {
        TScriptValue v = Value(e);
        if (v.Type != TScriptType::Boolean) Fail("Type mismatch: boolean expected.", e.Position);
        return v.Bool;
    }

    std::int64_t IntegerValue(const TScriptExpr& e)
    {
        TScriptValue v = Value(e);
        if (v.Type != TScriptType::Integer) Fail("Type mismatch: integer expected.", e.Position);
        return v.Int;
    }

    // ---- names ----
    bool IsWritableName(const TScriptExpr& e) const
    {
        return e.Kind == EK::Name && (e.Slot < 0 || !prog_.Vars[static_cast<std::size_t>(e.Slot)].IsConst);
    }

    void AssignLocal(std::size_t slot, TScriptValue v, std::int32_t position)
    {
        TScriptValue& dst = locals_[slot];
        TScriptType want = prog_.Vars[slot].Type;
        if (want == TScriptType::Empty) want = dst.Type;  // the type of its initial value
        if (want == TScriptType::Real && v.Type == TScriptType::Integer) {
            dst = TScriptValue::FromReal(static_cast<Extended>(v.Int));
            return;
        }
        if (v.Type != want) Fail("Type mismatch: " + std::string(ScriptTypeName(want)) + " expected.", position);
        dst = std::move(v);
    }

    void Write(const TScriptExpr& target, TScriptValue v)
    {
        if (target.Slot >= 0) {
            AssignLocal(static_cast<std::size_t>(target.Slot), std::move(v), target.Position);
            return;
        }
        if (v.Type == TScriptType::Empty) Fail("Type mismatch: a value expected.", target.Position);
        if (ctx_.SetValue) {
            bool taken = AtPosition(target.Position, [&] { return ctx_.SetValue(target.Name, v); });
            if (taken) return;
        }
        if (ctx_.Symbols->Find(target.Upper) != nullptr) Fail("Cannot assign to " + target.Name + ".", target.Position);
        Fail("Unknown identifier: " + target.Name, target.Position);
    }

    bool HookValue(const TScriptExpr& e, TScriptValue& out)
    {
        if (!ctx_.GetValue) return false;
        return AtPosition(e.Position, [&] { return ctx_.GetValue(e.Name, out); });
    }

    // A local variable's value itself, or else the value of e in `tmp`:
    // for operands that are only read.
    const TScriptValue& Ref(const TScriptExpr& e, TScriptValue& tmp)
    {
        if (e.Kind == EK::Name && e.Slot >= 0) return locals_[static_cast<std::size_t>(e.Slot)];
        tmp = Value(e);
        return tmp;
    }

    TScriptValue ReadName(const TScriptExpr& e)
    {
        if (e.Slot >= 0) {
            const TScriptValue& v = locals_[static_cast<std::size_t>(e.Slot)];
            ChargeString(v, e.Position);
            return v;
        }
        const TScriptSymbol* sym = ctx_.Symbols->Find(e.Upper);
        if (sym != nullptr) {
            if (sym->IsConstant) {
                ChargeString(sym->Constant, e.Position);
                return sym->Constant;
            }
            if (sym->Routine->MinArgs <= 0) return Call(e, sym->Routine, true);
        }
        TScriptValue v;
        if (HookValue(e, v)) {
            if (v.Type == TScriptType::Empty) Fail(e.Name + " does not return a value.", e.Position);
            ChargeString(v, e.Position);
            return v;
        }
        if (sym != nullptr) WrongArgCount(e, *sym->Routine);
        Fail("Unknown identifier: " + e.Name, e.Position);
    }

    [[noreturn]] void WrongArgCount(const TScriptExpr& e, const TScriptRoutine& r) const
    {
        if (r.MinArgs == r.MaxArgs)
            Fail(FormatMsg("Wrong number of arguments for %s (%d expected).", {e.Name, r.MinArgs}), e.Position);
        Fail(FormatMsg("Wrong number of arguments for %s (%d to %d expected).", {e.Name, r.MinArgs, r.MaxArgs}),
             e.Position);
    }

    void CallStatement(const TScriptExpr& e)
    {
        const TScriptSymbol* sym = e.Slot >= 0 ? nullptr : ctx_.Symbols->Find(e.Upper);
        if (sym != nullptr && !sym->IsConstant) {
            Call(e, sym->Routine, false);
            return;
        }
        TScriptValue ignored;
        if (e.Slot >= 0 || sym != nullptr || (e.Kind == EK::Name && HookValue(e, ignored)))
            Fail(e.Name + " is not a procedure.", e.Position);
        Fail("Unknown identifier: " + e.Name, e.Position);
    }

    TScriptValue Call(const TScriptExpr& e, std::shared_ptr<const TScriptRoutine> routine, bool wantValue)
    {
        const TScriptRoutine& r = *routine;
        auto n = static_cast<std::int64_t>(e.Operands.size());
        if (n < r.MinArgs || n > r.MaxArgs) WrongArgCount(e, r);
        std::vector<TScriptValue> args;
        args.reserve(e.Operands.size());
        for (std::size_t i = 0; i < e.Operands.size(); ++i) {
            const TScriptExpr& a = *e.Operands[i];
            if (i < 32 && (r.VarParams >> i & 1u) != 0 && !IsWritableName(a))
                Fail(FormatMsg("Variable expected for argument %d of %s.", {static_cast<int>(i + 1), e.Name}),
                     a.Position);
            args.push_back(Value(a));
        }
        TScriptValue result = AtPosition(e.Position, [&] { return r.Fn(args); });
        ChargeString(result, e.Position);
        for (std::size_t i = 0; i < e.Operands.size() && i < args.size() && i < 32; ++i)
            if ((r.VarParams >> i & 1u) != 0) Write(*e.Operands[i], std::move(args[i]));
        if (wantValue && result.Type == TScriptType::Empty) Fail(e.Name + " does not return a value.", e.Position);
        return result;
    }

    // ---- expressions ----
    // The value of an expression used as an operand (never Empty).
    TScriptValue Value(const TScriptExpr& e)
    {
        switch (e.Kind) {
            case EK::Literal:
                return e.Value;
            case EK::Name:
                return ReadName(e);
            case EK::Call: {
                if (e.Slot >= 0) Fail(e.Name + " is not a function.", e.Position);
                const TScriptSymbol* sym = ctx_.Symbols->Find(e.Upper);
                if (sym == nullptr) Fail("Unknown identifier: " + e.Name, e.Position);
                if (sym->IsConstant) Fail(e.Name + " is not a function.", e.Position);
                return Call(e, sym->Routine, true);
            }
            case EK::Unary:
                return Unary(e);
            case EK::Binary:
                return Binary(e);
            case EK::Index:
                return IndexOf(e);
        }
        return TScriptValue();
    }

    [[noreturn]] void Mismatch(K op, const TScriptValue& a, std::int32_t position) const
    {
        Fail("Type mismatch: operator '" + std::string(TokenKindText(op)) + "' cannot be applied to " +
                 std::string(ScriptTypeName(a.Type)) + ".",
             position);
    }
    [[noreturn]] void Mismatch(K op, const TScriptValue& a, const TScriptValue& b, std::int32_t position) const
    {
        Fail("Type mismatch: operator '" + std::string(TokenKindText(op)) + "' cannot be applied to " +
                 std::string(ScriptTypeName(a.Type)) + " and " + std::string(ScriptTypeName(b.Type)) + ".",
             position);
    }

    TScriptValue Real(Extended x, std::int32_t position) const
    {
        if (std::isnan(x)) Fail("Invalid floating point operation.", position);
        if (std::isinf(x)) Fail("Floating point overflow.", position);
        return TScriptValue::FromReal(x);
    }

    TScriptValue Unary(const TScriptExpr& e)
    {
        TScriptValue v = Value(*e.Operands[0]);
        K op = e.Ops[0];
        switch (op) {
            case K::Minus:
                if (v.Type == TScriptType::Integer) return TScriptValue::FromInteger(WrapSub(0, v.Int));
                if (v.Type == TScriptType::Real) return TScriptValue::FromReal(-v.Real);
                break;
            case K::Plus:
                if (v.IsNumber()) return v;
                break;
            default:  // not
                if (v.Type == TScriptType::Boolean) return TScriptValue::FromBoolean(!v.Bool);
                if (v.Type == TScriptType::Integer) return TScriptValue::FromInteger(~v.Int);
                break;
        }
        Mismatch(op, v, e.Position);
    }

    TScriptValue Binary(const TScriptExpr& e)
    {
        if (e.Ops.size() == 1 && IsRelational(e.Ops[0])) {
            TScriptValue t1, t2;
            const TScriptValue& a = Ref(*e.Operands[0], t1);
            const TScriptValue& b = Ref(*e.Operands[1], t2);
            return Apply(e.Ops[0], a, b, e.OpPositions[0]);
        }
        TScriptValue acc = Value(*e.Operands[0]);
        for (std::size_t i = 0; i < e.Ops.size(); ++i) {
            K op = e.Ops[i];
            // Short-circuit evaluation of boolean and / or.
            if (acc.Type == TScriptType::Boolean && ((op == K::KwAnd && !acc.Bool) || (op == K::KwOr && acc.Bool)))
                continue;
            TScriptValue tmp;
            const TScriptValue& rhs = Ref(*e.Operands[i + 1], tmp);
            if (op == K::Plus && acc.Type == TScriptType::String && rhs.Type == TScriptType::String) {
                Append(acc.Str, rhs.Str, e.OpPositions[i]);  // in place: no copy of the left side
                continue;
            }
            acc = Apply(op, acc, rhs, e.OpPositions[i]);
        }
        return acc;
    }

    // -1, 0, 1 for two numbers, two strings or two booleans.
    static bool IsRelational(K k)
    {
        return k == K::Equal || k == K::NotEqual || k == K::Less || k == K::LessEqual || k == K::Greater ||
               k == K::GreaterEqual;
    }

    int Compare(const TScriptValue& a, const TScriptValue& b, std::int32_t position, K op = K::Equal)
    {
        if (a.Type == TScriptType::Integer && b.Type == TScriptType::Integer)
            return a.Int < b.Int ? -1 : (a.Int > b.Int ? 1 : 0);
        if (a.IsNumber() && b.IsNumber()) {
            Extended x = a.AsReal(), y = b.AsReal();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        if (a.Type == TScriptType::String && b.Type == TScriptType::String) {
            ChargeBytes(std::min(a.Str.size(), b.Str.size()), position);
            int c = a.Str.compare(b.Str);
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        if (a.Type == TScriptType::Boolean && b.Type == TScriptType::Boolean)
            return static_cast<int>(a.Bool) - static_cast<int>(b.Bool);
        Mismatch(op, a, b, position);
    }

    void Append(std::string& a, const std::string& b, std::int32_t position)
    {
        if (a.size() + b.size() > kScriptMaxString) Fail("String too long.", position);
        ChargeBytes(a.size() + b.size(), position);
        a += b;
    }

    TScriptValue Apply(K op, const TScriptValue& a, const TScriptValue& b, std::int32_t position)
    {
        bool ints = a.Type == TScriptType::Integer && b.Type == TScriptType::Integer;
        bool nums = a.IsNumber() && b.IsNumber();
        bool bools = a.Type == TScriptType::Boolean && b.Type == TScriptType::Boolean;
        switch (op) {
            case K::Plus:
                if (ints) return TScriptValue::FromInteger(WrapAdd(a.Int, b.Int));
                if (nums) return Real(a.AsReal() + b.AsReal(), position);
                if (a.Type == TScriptType::String && b.Type == TScriptType::String) {
                    TScriptValue r = a;
                    Append(r.Str, b.Str, position);
                    return r;
                }
                break;
            case K::Minus:
                if (ints) return TScriptValue::FromInteger(WrapSub(a.Int, b.Int));
                if (nums) return Real(a.AsReal() - b.AsReal(), position);
                break;
            case K::Star:
                if (ints) return TScriptValue::FromInteger(WrapMul(a.Int, b.Int));
                if (nums) return Real(a.AsReal() * b.AsReal(), position);
                break;
            case K::Slash:
                if (nums) {
                    Extended d = b.AsReal();
                    if (d == 0.0L) Fail("Division by zero.", position);
                    return Real(a.AsReal() / d, position);
                }
                break;
            case K::KwDiv:
            case K::KwMod:
                if (ints) {
                    if (b.Int == 0) Fail("Division by zero.", position);
                    if (b.Int == -1)  // also the one overflowing case, min div -1
                        return TScriptValue::FromInteger(op == K::KwDiv ? WrapSub(0, a.Int) : 0);
                    return TScriptValue::FromInteger(op == K::KwDiv ? a.Int / b.Int : a.Int % b.Int);
                }
                break;
            case K::KwAnd:
                if (bools) return TScriptValue::FromBoolean(a.Bool && b.Bool);
                if (ints) return TScriptValue::FromInteger(a.Int & b.Int);
                break;
            case K::KwOr:
                if (bools) return TScriptValue::FromBoolean(a.Bool || b.Bool);
                if (ints) return TScriptValue::FromInteger(a.Int | b.Int);
                break;
            case K::KwXor:
                if (bools) return TScriptValue::FromBoolean(a.Bool != b.Bool);
                if (ints) return TScriptValue::FromInteger(a.Int ^ b.Int);
                break;
            case K::KwShl:
            case K::KwShr:
                if (ints) {
                    auto u = static_cast<std::uint64_t>(a.Int);
                    auto n = static_cast<unsigned>(b.Int & 63);
                    return TScriptValue::FromInteger(static_cast<std::int64_t>(op == K::KwShl ? u << n : u >> n));
                }
                break;
            case K::Equal:
                return TScriptValue::FromBoolean(Compare(a, b, position, op) == 0);
            case K::NotEqual:
                return TScriptValue::FromBoolean(Compare(a, b, position, op) != 0);
            case K::Less:
                return TScriptValue::FromBoolean(Compare(a, b, position, op) < 0);
            case K::LessEqual:
                return TScriptValue::FromBoolean(Compare(a, b, position, op) <= 0);
            case K::Greater:
                return TScriptValue::FromBoolean(Compare(a, b, position, op) > 0);
            case K::GreaterEqual:
                return TScriptValue::FromBoolean(Compare(a, b, position, op) >= 0);
            default:
                break;
        }
        Mismatch(op, a, b, position);
    }

    TScriptValue IndexOf(const TScriptExpr& e)
    {
        TScriptValue tmp;
        const TScriptValue& s = Ref(*e.Operands[0], tmp);
        if (s.Type != TScriptType::String) Fail("Type mismatch: string expected.", e.Operands[0]->Position);
        std::int64_t i = IntegerValue(*e.Operands[1]);
        if (i < 1 || static_cast<std::uint64_t>(i) > s.Str.size())
            Fail(FormatMsg("Index out of range: %d.", {static_cast<long long>(i)}), e.Operands[1]->Position);
        return TScriptValue::FromString(std::string(1, s.Str[static_cast<std::size_t>(i - 1)]));
    }

    const TScriptProgram& prog_;
    const TScriptRunContext& ctx_;
    std::int64_t budget_;
    std::int64_t steps_ = 0;
    std::vector<TScriptValue> locals_;
};

}  // namespace

void ExecuteScriptProgram(const TScriptProgram& program, const TScriptRunContext& context)
{
    TEvaluator(program, context).RunProgram();
}

TScriptValue EvaluateScriptExpression(const TScriptProgram& program, const TScriptRunContext& context)
{
    return TEvaluator(program, context).RunExpression();
}

}  // namespace mv
