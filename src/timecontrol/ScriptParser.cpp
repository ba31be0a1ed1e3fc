#include "timecontrol/ScriptParser.hpp"

#include <unordered_map>
#include <utility>

#include "common/MessageFormat.hpp"

namespace mv {

namespace {

using K = TScriptTokenKind;
using ExprPtr = std::unique_ptr<TScriptExpr>;
using StmtPtr = std::unique_ptr<TScriptStmt>;

struct TTypeName {
    std::string_view Upper;
    TScriptType Type;
};

constexpr TTypeName kTypeNames[] = {
    {"INTEGER", TScriptType::Integer},  {"INT64", TScriptType::Integer},    {"LONGINT", TScriptType::Integer},
    {"CARDINAL", TScriptType::Integer}, {"WORD", TScriptType::Integer},     {"BYTE", TScriptType::Integer},
    {"SMALLINT", TScriptType::Integer}, {"SHORTINT", TScriptType::Integer}, {"REAL", TScriptType::Real},
    {"DOUBLE", TScriptType::Real},      {"EXTENDED", TScriptType::Real},    {"SINGLE", TScriptType::Real},
    {"CURRENCY", TScriptType::Real},    {"BOOLEAN", TScriptType::Boolean},  {"STRING", TScriptType::String},
    {"CHAR", TScriptType::String},
};

class TParser {
public:
    explicit TParser(std::string_view text) : text_(text), lexer_(text), cur_(lexer_.Next())
    {
        scopes_.emplace_back();  // the declaration sections
    }

    std::unique_ptr<TScriptProgram> Program()
    {
        auto prog = std::make_unique<TScriptProgram>();
        prog_ = prog.get();
        if (Is(K::KwProgram)) {
            Next();
            ExpectIdentifier();
            Expect(K::Semicolon);
        }
        for (;;) {
            if (Is(K::KwVar))
                VarSection();
            else if (Is(K::KwConst))
                ConstSection();
            else
                break;
        }
        if (!Is(K::KwBegin)) Fail("'begin' expected but " + DescribeToken(Cur()) + " found");
        prog->Body = Compound();
        if (Is(K::Dot)) return prog;  // whatever follows "end." is not read
        if (Is(K::Semicolon)) {
            Next();
            if (!Is(K::EndOfText)) Fail("end of text expected but " + DescribeToken(Cur()) + " found");
        } else if (!Is(K::EndOfText)) {
            Fail("';' expected but " + DescribeToken(Cur()) + " found");
        }
        return prog;
    }

    std::unique_ptr<TScriptProgram> ExpressionOnly()
    {
        auto prog = std::make_unique<TScriptProgram>();
        prog_ = prog.get();
        prog->Expression = Expression();
        if (!Is(K::EndOfText)) Fail("end of text expected but " + DescribeToken(Cur()) + " found");
        return prog;
    }

private:
    // ---- tokens ----
    const TScriptToken& Cur() const { return cur_; }
    bool Is(K kind) const { return cur_.Kind == kind; }
    void Next() { cur_ = lexer_.Next(); }

    [[noreturn]] void FailAt(const std::string& msg, std::int32_t position) const
    {
        throw EScriptError(msg, position, LineOfPosition(text_, position));
    }
    [[noreturn]] void Fail(const std::string& what) const { FailAt("Syntax error: " + what + ".", Cur().Position); }
    void Expect(K kind)
    {
        if (!Is(kind))
            Fail("'" + std::string(TokenKindText(kind)) + "' expected but " + DescribeToken(Cur()) + " found");
        Next();
    }
    TScriptToken ExpectIdentifier()
    {
        if (!Is(K::Identifier)) Fail("identifier expected but " + DescribeToken(Cur()) + " found");
        TScriptToken t = Cur();
        Next();
        return t;
    }

    // Guards one level of nesting.
    class TDepth {
    public:
        TDepth(TParser& p, bool statement) : p_(p)
        {
            if (++p_.depth_ > kScriptMaxNesting)
                p_.FailAt(statement ? "Statements too deeply nested." : "Expression too deeply nested.",
                          p_.Cur().Position);
        }
        ~TDepth() { --p_.depth_; }
        TDepth(const TDepth&) = delete;
        TDepth& operator=(const TDepth&) = delete;

    private:
        TParser& p_;
    };

    // ---- declarations ----
    // The names of one block: the declaration sections, a begin/end block,
    // the body of a "for var" loop. Opened and closed with the block.
    class TScope {
    public:
        explicit TScope(TParser& p) : p_(p) { p_.scopes_.emplace_back(); }
        ~TScope() { p_.scopes_.pop_back(); }
        TScope(const TScope&) = delete;
        TScope& operator=(const TScope&) = delete;

    private:
        TParser& p_;
    };

    static TScriptVarDecl NewDecl(const TScriptToken& name, TScriptType type)
    {
        TScriptVarDecl d;
        d.Name = name.Text;
        d.Upper = UpperCase(name.Text);
        d.Type = type;
        d.Position = name.Position;
        return d;
    }

    // A new slot for the name in the innermost scope; the name may hide one
    // of an outer scope, not one of the same.
    std::int32_t Declare(TScriptVarDecl decl)
    {
        auto& scope = scopes_.back();
        if (scope.count(decl.Upper) != 0) FailAt("Identifier redeclared: " + decl.Name, decl.Position);
        auto slot = static_cast<std::int32_t>(prog_->Vars.size());
        scope[decl.Upper] = slot;
        prog_->Vars.push_back(std::move(decl));
        return slot;
    }

    TScriptType TypeName()
    {
        TScriptToken typeTok = ExpectIdentifier();
        std::string typeUpper = UpperCase(typeTok.Text);
        for (const auto& tn : kTypeNames)
            if (tn.Upper == typeUpper) return tn.Type;
        FailAt("Unknown type: " + typeTok.Text, typeTok.Position);
    }

    void VarSection()
    {
        Next();  // var
        if (!Is(K::Identifier)) Fail("identifier expected but " + DescribeToken(Cur()) + " found");
        while (Is(K::Identifier)) {
            std::vector<TScriptToken> names{ExpectIdentifier()};
            while (Is(K::Comma)) {
                Next();
                names.push_back(ExpectIdentifier());
            }
            Expect(K::Colon);
            TScriptType type = TypeName();
            Expect(K::Semicolon);
            for (const auto& n : names) Declare(NewDecl(n, type));
        }
    }

    void ConstSection()
    {
        Next();  // const
        if (!Is(K::Identifier)) Fail("identifier expected but " + DescribeToken(Cur()) + " found");
        while (Is(K::Identifier)) {
            TScriptToken n = ExpectIdentifier();
            Expect(K::Equal);
            TScriptVarDecl d = NewDecl(n, TScriptType::Integer);
            d.IsConst = true;
            d.Init = Expression();
            Expect(K::Semicolon);
            Declare(std::move(d));
        }
    }

    // "var" Ident {"," Ident} ":" Type | "var" Ident [":" Type] ":=" Expression
    // inside a block. The initial value is read before the names are
    // declared, so it still sees what they hide.
    StmtPtr InlineVar()
    {
        auto s = NewStmt(TScriptStmtKind::Declare);
        Next();  // var
        std::vector<TScriptToken> names{ExpectIdentifier()};
        while (Is(K::Comma)) {
            Next();
            names.push_back(ExpectIdentifier());
        }
        TScriptType type = TScriptType::Empty;  // from the initial value
        if (names.size() > 1 || !Is(K::Assign)) {
            Expect(K::Colon);
            type = TypeName();
        }
        ExprPtr init;
        if (names.size() == 1 && Is(K::Assign)) {
            Next();
            init = Expression();
        }
        for (const auto& n : names) {
            TScriptVarDecl d = NewDecl(n, type);
            d.InBlock = true;
            d.Init = std::move(init);
            s->Slots.push_back(Declare(std::move(d)));
        }
        return s;
    }

    // "const" Ident [":" Type] "=" Expression inside a block.
    StmtPtr InlineConst()
    {
        auto s = NewStmt(TScriptStmtKind::Declare);
        Next();  // const
        TScriptToken n = ExpectIdentifier();
        TScriptType type = TScriptType::Empty;
        if (Is(K::Colon)) {
            Next();
            type = TypeName();
        }
        Expect(K::Equal);
        TScriptVarDecl d = NewDecl(n, type);
        d.IsConst = true;
        d.InBlock = true;
        d.Init = Expression();
        s->Slots.push_back(Declare(std::move(d)));
        return s;
    }

    // The innermost declaration of the name, -1 when none is in scope.
    std::int32_t SlotOf(const std::string& upper) const
    {
        for (auto scope = scopes_.rbegin(); scope != scopes_.rend(); ++scope) {
            auto it = scope->find(upper);
            if (it != scope->end()) return it->second;
        }
        return -1;
    }

    // ---- statements ----
    StmtPtr NewStmt(TScriptStmtKind kind)
    {
        auto s = std::make_unique<TScriptStmt>();
        s->Kind = kind;
        s->Position = Cur().Position;
        return s;
    }

    // Statements separated by ";" up to (not including) one of the two ends;
    // with `declarations`, var and const statements among them.
    void StatementList(std::vector<StmtPtr>& out, K end1, K end2, bool declarations = false)
    {
        auto next = [&] {
            if (declarations && Is(K::KwVar)) return InlineVar();
            if (declarations && Is(K::KwConst)) return InlineConst();
            return Statement();
        };
        out.push_back(next());
        for (;;) {
            if (Is(K::Semicolon)) {
                Next();
                if (Is(K::KwElse)) Fail("';' not allowed before 'else'");
                out.push_back(next());
            } else if (Is(end1) || Is(end2)) {
                return;
            } else if (Is(K::EndOfText)) {
                Fail("'" + std::string(TokenKindText(end1)) + "' expected but end of text found");
            } else {
                Fail("';' expected but " + DescribeToken(Cur()) + " found");
            }
        }
    }

    StmtPtr Compound()
    {
        TDepth guard(*this, true);
        TScope scope(*this);
        auto s = NewStmt(TScriptStmtKind::Compound);
        Expect(K::KwBegin);
        StatementList(s->Body, K::KwEnd, K::KwEnd, true);
        Expect(K::KwEnd);
        return s;
    }

    StmtPtr Statement()
    {
        switch (Cur().Kind) {
            case K::Identifier:
                return SimpleStatement();
            case K::KwBegin:
                return Compound();
            case K::KwIf:
                return IfStatement();
            case K::KwFor:
                return ForStatement();
            case K::KwWhile:
                return WhileStatement();
            case K::KwRepeat:
                return RepeatStatement();
            case K::KwCase:
                return CaseStatement();
            case K::KwBreak:
            case K::KwContinue: {
                if (loops_ == 0) Fail(std::string(TokenKindText(Cur().Kind)) + " outside a loop");
                auto s = NewStmt(Is(K::KwBreak) ? TScriptStmtKind::Break : TScriptStmtKind::Continue);
                Next();
                return s;
            }
            case K::KwExit: {
                auto s = NewStmt(TScriptStmtKind::Exit);
                Next();
                return s;
            }
            case K::Semicolon:
            case K::EndOfText:  // the list reports the missing end
            case K::KwEnd:
            case K::KwUntil:
                return NewStmt(TScriptStmtKind::Empty);
            default:
                Fail("statement expected but " + DescribeToken(Cur()) + " found");
        }
    }

    StmtPtr SimpleStatement()
    {
        auto s = NewStmt(TScriptStmtKind::Call);
        TScriptToken id = Cur();
        Next();
        if (Is(K::Assign)) {
            s->Kind = TScriptStmtKind::Assign;
            s->Target = NameExpr(id, TScriptExprKind::Name);
            if (s->Target->Slot >= 0 && prog_->Vars[static_cast<std::size_t>(s->Target->Slot)].IsConst)
                FailAt("Cannot assign to the constant " + id.Text + ".", id.Position);
            Next();
            s->Expr = Expression();
            return s;
        }
        if (Is(K::LParen)) {
            s->Target = CallExpr(id);
        } else {
            if (Is(K::LBracket)) Fail("':=' expected but '[' found");
            s->Target = NameExpr(id, TScriptExprKind::Name);
        }
        if (Is(K::Assign)) Fail("statement expected but ':=' found");
        return s;
    }

    StmtPtr IfStatement()
    {
        TDepth guard(*this, true);
        auto s = NewStmt(TScriptStmtKind::If);
        Next();
        s->Expr = Expression();
        Expect(K::KwThen);
        s->Body.push_back(Is(K::KwElse) ? NewStmt(TScriptStmtKind::Empty) : Statement());
        if (Is(K::KwElse)) {
            Next();
            s->Body.push_back(Is(K::KwElse) ? NewStmt(TScriptStmtKind::Empty) : Statement());
        } else {
            s->Body.push_back(nullptr);
        }
        return s;
    }

    StmtPtr ForStatement()
    {
        TDepth guard(*this, true);
        auto s = NewStmt(TScriptStmtKind::For);
        Next();
        // "for var i [: Integer] := ...": i is declared for the loop's body
        // only; the bounds still see what it hides.
        bool declares = Is(K::KwVar);
        if (declares) Next();
        TScriptToken id = ExpectIdentifier();
        if (declares) {
            if (Is(K::Colon)) {
                Next();
                if (TypeName() != TScriptType::Integer) NotAControlVariable(id);
            }
        } else {
            s->Target = NameExpr(id, TScriptExprKind::Name);
            if (s->Target->Slot < 0) NotAControlVariable(id);
            const TScriptVarDecl& v = prog_->Vars[static_cast<std::size_t>(s->Target->Slot)];
            // a type taken from an initial value is checked when the loop runs
            if (v.IsConst || (v.Type != TScriptType::Integer && v.Type != TScriptType::Empty)) NotAControlVariable(id);
        }
        Expect(K::Assign);
        s->Expr = Expression();
        if (Is(K::KwDownto))
            s->Downto = true;
        else if (!Is(K::KwTo))
            Fail("'to' expected but " + DescribeToken(Cur()) + " found");
        Next();
        s->Expr2 = Expression();
        Expect(K::KwDo);
        TScope scope(*this);
        if (declares) {
            TScriptVarDecl d = NewDecl(id, TScriptType::Integer);
            d.InBlock = true;
            Declare(std::move(d));
            s->Target = NameExpr(id, TScriptExprKind::Name);
        }
        ++loops_;
        s->Body.push_back(Statement());
        --loops_;
        return s;
    }

    [[noreturn]] void NotAControlVariable(const TScriptToken& id) const
    {
        FailAt("The control variable of a for loop must be a local integer variable: " + id.Text + ".", id.Position);
    }

    StmtPtr WhileStatement()
    {
        TDepth guard(*this, true);
        auto s = NewStmt(TScriptStmtKind::While);
        Next();
        s->Expr = Expression();
        Expect(K::KwDo);
        ++loops_;
        s->Body.push_back(Statement());
        --loops_;
        return s;
    }

    StmtPtr RepeatStatement()
    {
        TDepth guard(*this, true);
        auto s = NewStmt(TScriptStmtKind::Repeat);
        Next();
        ++loops_;
        StatementList(s->Body, K::KwUntil, K::KwUntil);
        --loops_;
        Expect(K::KwUntil);
        s->Expr = Expression();
        return s;
    }

    StmtPtr CaseStatement()
    {
        TDepth guard(*this, true);
        auto s = NewStmt(TScriptStmtKind::Case);
        Next();
        s->Expr = Expression();
        Expect(K::KwOf);
        while (!Is(K::KwElse) && !Is(K::KwEnd)) {
            std::vector<TScriptCaseLabel> labels;
            for (;;) {
                TScriptCaseLabel label;
                label.Low = Expression();
                if (Is(K::Dot)) {
                    Next();
                    Expect(K::Dot);
                    label.High = Expression();
                }
                labels.push_back(std::move(label));
                if (!Is(K::Comma)) break;
                Next();
            }
            Expect(K::Colon);
            s->Labels.push_back(std::move(labels));
            s->Body.push_back(Statement());
            if (Is(K::Semicolon))
                Next();
            else if (!Is(K::KwElse) && !Is(K::KwEnd))
                Fail("';' expected but " + DescribeToken(Cur()) + " found");
        }
        if (Is(K::KwElse)) {
            Next();
            StatementList(s->ElseBody, K::KwEnd, K::KwEnd);
        }
        Expect(K::KwEnd);
        return s;
    }

    // ---- expressions ----
    ExprPtr NewExpr(TScriptExprKind kind, std::int32_t position)
    {
        auto e = std::make_unique<TScriptExpr>();
        e->Kind = kind;
        e->Position = position;
        return e;
    }

    ExprPtr NameExpr(const TScriptToken& id, TScriptExprKind kind)
    {
        auto e = NewExpr(kind, id.Position);
        e->Name = id.Text;
        e->Upper = UpperCase(id.Text);
        e->Slot = SlotOf(e->Upper);
        return e;
    }

    // id "(" [args] ")" with the current token at "(".
    ExprPtr CallExpr(const TScriptToken& id)
    {
        TDepth guard(*this, false);
        auto e = NameExpr(id, TScriptExprKind::Call);
        Expect(K::LParen);
        if (!Is(K::RParen)) {
            e->Operands.push_back(Expression());
            while (Is(K::Comma)) {
                Next();
                e->Operands.push_back(Expression());
            }
        }
        Expect(K::RParen);
        return e;
    }

    static bool IsRelational(K k)
    {
        return k == K::Equal || k == K::NotEqual || k == K::Less || k == K::LessEqual || k == K::Greater ||
               k == K::GreaterEqual;
    }
    static bool IsAdditive(K k) { return k == K::Plus || k == K::Minus || k == K::KwOr || k == K::KwXor; }
    static bool IsMultiplicative(K k)
    {
        return k == K::Star || k == K::Slash || k == K::KwDiv || k == K::KwMod || k == K::KwAnd || k == K::KwShl ||
               k == K::KwShr;
    }

    ExprPtr Expression()
    {
        TDepth guard(*this, false);
        ExprPtr left = SimpleExpression();
        if (!IsRelational(Cur().Kind)) return left;
        auto e = NewExpr(TScriptExprKind::Binary, Cur().Position);
        e->Operands.push_back(std::move(left));
        e->Ops.push_back(Cur().Kind);
        e->OpPositions.push_back(Cur().Position);
        Next();
        e->Operands.push_back(SimpleExpression());
        return e;
    }

    template <typename IsOp, typename Sub>
    ExprPtr Chain(IsOp isOp, Sub sub)
    {
        ExprPtr first = (this->*sub)();
        if (!isOp(Cur().Kind)) return first;
        auto e = NewExpr(TScriptExprKind::Binary, Cur().Position);
        e->Operands.push_back(std::move(first));
        while (isOp(Cur().Kind)) {
            e->Ops.push_back(Cur().Kind);
            e->OpPositions.push_back(Cur().Position);
            Next();
            e->Operands.push_back((this->*sub)());
        }
        return e;
    }

    ExprPtr SimpleExpression() { return Chain(IsAdditive, &TParser::Term); }
    ExprPtr Term() { return Chain(IsMultiplicative, &TParser::Factor); }

    ExprPtr Factor()
    {
        TScriptToken t = Cur();
        switch (t.Kind) {
            case K::Integer: {
                auto e = NewExpr(TScriptExprKind::Literal, t.Position);
                e->Value = TScriptValue::FromInteger(t.Int);
                Next();
                return e;
            }
            case K::Real: {
                auto e = NewExpr(TScriptExprKind::Literal, t.Position);
                e->Value = TScriptValue::FromReal(t.Real);
                Next();
                return e;
            }
            case K::String: {
                auto e = NewExpr(TScriptExprKind::Literal, t.Position);
                e->Value = TScriptValue::FromString(t.Text);
                Next();
                return Postfix(std::move(e));
            }
            case K::KwTrue:
            case K::KwFalse: {
                auto e = NewExpr(TScriptExprKind::Literal, t.Position);
                e->Value = TScriptValue::FromBoolean(t.Kind == K::KwTrue);
                Next();
                return e;
            }
            case K::Identifier: {
                Next();
                ExprPtr e = Is(K::LParen) ? CallExpr(t) : NameExpr(t, TScriptExprKind::Name);
                return Postfix(std::move(e));
            }
            case K::LParen: {
                Next();
                ExprPtr e = Expression();
                Expect(K::RParen);
                return Postfix(std::move(e));
            }
            case K::KwNot:
            case K::Minus:
            case K::Plus: {
                TDepth guard(*this, false);
                auto e = NewExpr(TScriptExprKind::Unary, t.Position);
                e->Ops.push_back(t.Kind);
                Next();
                e->Operands.push_back(Factor());
                return e;
            }
            default:
                Fail("expression expected but " + DescribeToken(t) + " found");
        }
    }

    // Optional string indexing: e "[" Expression "]".
    ExprPtr Postfix(ExprPtr e)
    {
        int added = 0;  // each index is one more level of the tree
        while (Is(K::LBracket)) {
            if (++depth_ > kScriptMaxNesting) FailAt("Expression too deeply nested.", Cur().Position);
            ++added;
            auto ix = NewExpr(TScriptExprKind::Index, Cur().Position);
            Next();
            ix->Operands.push_back(std::move(e));
            ix->Operands.push_back(Expression());
            Expect(K::RBracket);
            e = std::move(ix);
        }
        depth_ -= added;
        return e;
    }

    std::string_view text_;
    TScriptLexer lexer_;
    TScriptToken cur_;
    int depth_ = 0;
    int loops_ = 0;
    TScriptProgram* prog_ = nullptr;
    // Name -> slot of each open block, the declaration sections first.
    std::vector<std::unordered_map<std::string, std::int32_t>> scopes_;
};

}  // namespace

std::unique_ptr<TScriptProgram> ParseScriptProgram(std::string_view text)
{
    return TParser(text).Program();
}

std::unique_ptr<TScriptProgram> ParseScriptExpression(std::string_view text)
{
    return TParser(text).ExpressionOnly();
}

}  // namespace mv
