// Syntax tree of the time-control script language, built by the parser
// (ScriptParser) and walked by the evaluator (ScriptEvaluator). Sequences of
// operators of one precedence level are kept as one node with a list of
// operands, so the depth of the tree grows only with real nesting
// (parentheses, unary operators, arguments, nested statements), which the
// parser bounds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "timecontrol/ScriptInterpreter.hpp"
#include "timecontrol/ScriptLexer.hpp"

namespace mv {

enum class TScriptExprKind : std::uint8_t {
    Literal,  // Value
    Name,     // an identifier without arguments: Name, Upper, Slot
    Call,     // an identifier with a parenthesised argument list: Name, Upper, Slot, Operands = arguments
    Unary,    // Ops[0] (Minus, Plus, KwNot) applied to Operands[0]
    Binary,   // Operands[0] Ops[0] Operands[1] Ops[1] Operands[2] ..., left to right
    Index,    // Operands[0][Operands[1]]: one character of a string (1-based)
};

struct TScriptExpr {
    TScriptExprKind Kind = TScriptExprKind::Literal;
    std::int32_t Position = 0;  // offset of the node's first token (Binary: of the first operator)
    TScriptValue Value;         // Literal
    std::string Name;           // Name / Call: as written
    std::string Upper;          // Name / Call: upper case, the lookup key
    std::int32_t Slot = -1;     // Name / Call: the local variable the name means there, -1 when not local
    std::vector<std::unique_ptr<TScriptExpr>> Operands;
    std::vector<TScriptTokenKind> Ops;
    std::vector<std::int32_t> OpPositions;  // Binary: offset of each operator
};

enum class TScriptStmtKind : std::uint8_t {
    Empty,
    Assign,    // Target := Expr
    Call,      // Target is a Name or Call expression of a routine
    Compound,  // begin Body end
    If,        // if Expr then Body[0] else Body[1] (Body[1] null without else)
    For,       // for Target := Expr to/downto Expr2 do Body[0]
    While,     // while Expr do Body[0]
    Repeat,    // repeat Body until Expr
    Case,      // case Expr of Labels[i]: Body[i]; else ElseBody end
    Break,
    Continue,
    Exit,
    Declare,  // var / const inside a block: each of Slots gets its start value
};

// One label of a case branch: a value or a range Low..High.
struct TScriptCaseLabel {
    std::unique_ptr<TScriptExpr> Low;
    std::unique_ptr<TScriptExpr> High;  // null for a single value
};

struct TScriptStmt {
    TScriptStmtKind Kind = TScriptStmtKind::Empty;
    std::int32_t Position = 0;
    std::unique_ptr<TScriptExpr> Target;
    std::unique_ptr<TScriptExpr> Expr;
    std::unique_ptr<TScriptExpr> Expr2;
    bool Downto = false;
    std::vector<std::unique_ptr<TScriptStmt>> Body;
    std::vector<std::vector<TScriptCaseLabel>> Labels;   // Case: labels of Body[i]
    std::vector<std::unique_ptr<TScriptStmt>> ElseBody;  // Case: else statements
    std::vector<std::int32_t> Slots;                     // Declare: the variables declared
};

// A local variable, or a constant (IsConst: its value is Init, evaluated
// when the run starts, and its type is the value's).
//
// InBlock: declared inside a block, by a var or const statement or by
// "for var". Such a slot gets its value each time its declaration runs: Init's
// value, or the type's default without Init (a "for var" control variable is
// set by its loop). Type Empty: the type is the initial value's.
struct TScriptVarDecl {
    std::string Name;  // as written
    std::string Upper;
    TScriptType Type = TScriptType::Integer;
    std::int32_t Position = 0;
    bool IsConst = false;
    bool InBlock = false;
    std::unique_ptr<TScriptExpr> Init;
};

// A parsed program: its local variables and constants (slots in declaration
// order, those of the declaration sections first; a name declared in several
// blocks has a slot for each) and its main block; or, for an expression, no
// variables and the expression.
struct TScriptProgram {
    std::vector<TScriptVarDecl> Vars;
    std::unique_ptr<TScriptStmt> Body;
    std::unique_ptr<TScriptExpr> Expression;
};

}  // namespace mv
