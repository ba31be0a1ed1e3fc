// Parser of the time-control script language: tokens to syntax tree.
//
// Program:    ["program" Ident ";"] {VarSection | ConstSection}
//             Block ["." | ";"]   (text after "end." is ignored)
// VarSection: "var" {Ident {"," Ident} ":" Type ";"}; types integer, int64,
//             longint, cardinal, word, byte, smallint, shortint (integer),
//             real, double, extended, single, currency (real), boolean,
//             string, char (string)
// ConstSection: "const" {Ident "=" Expression ";"}
// Block:      "begin" Statement {";" Statement} "end", where a statement may
//             also be a declaration:
//               "var" Ident {"," Ident} ":" Type
//               "var" Ident [":" Type] ":=" Expression   (without a type: the value's)
//               "const" Ident [":" Type] "=" Expression
//             A declared name is known from its declaration to the end of
//             the block and may hide a name of an outer block, of the
//             declaration sections or of the host; one block declares a name
//             once. The variable gets its initial value (else its type's
//             default) each time the declaration runs.
// Statements: assignment, procedure call (with or without "()"), Block,
//             if/then/else, for/to/downto/do, while/do, repeat/until,
//             case/of/else/end, break, continue, exit, the empty statement.
//             "for var" Ident [":" Type] ":=" ... declares an integer control
//             variable known in the loop's body only.
// Expression: Pascal precedence: not, unary - and + ; * / div mod and shl shr;
//             + - or xor; = <> < <= > >= (one per expression level).
//
// Nesting of statements and expressions together is bounded by
// kScriptMaxNesting levels; deeper text raises "Expression too deeply
// nested." (or "Statements too deeply nested."). Errors raise EScriptError
// with the offset of the offending token and its line.
#pragma once

#include <memory>
#include <string_view>

#include "timecontrol/ScriptAst.hpp"

namespace mv {

inline constexpr int kScriptMaxNesting = 256;

// A whole program.
std::unique_ptr<TScriptProgram> ParseScriptProgram(std::string_view text);

// A bare expression (the whole text); the result's Expression is set.
std::unique_ptr<TScriptProgram> ParseScriptExpression(std::string_view text);

}  // namespace mv
