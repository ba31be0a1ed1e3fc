// Lexer of the time-control script language.
//
// Splits a program text into tokens: identifiers and keywords (ASCII,
// case-insensitive), integer literals (decimal, or "$" and hex digits),
// real literals ("1.5", "1e3", "1.5E-3"), string literals (single-quoted
// parts with '' for a quote, joined with "#nn" / "#$hh" character codes;
// codes above 127 are written as UTF-8), operators and punctuation.
// Comments "//" to the end of the line, "{ ... }" and "(* ... *)" are
// skipped (the two bracket kinds do not nest).
//
// Errors raise EScriptError with the offset of the offending character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/Extended.hpp"

namespace mv {

enum class TScriptTokenKind : std::uint8_t {
    EndOfText,
    Identifier,
    Integer,
    Real,
    String,
    // keywords
    KwAnd,
    KwBegin,
    KwBreak,
    KwCase,
    KwConst,
    KwContinue,
    KwDiv,
    KwDo,
    KwDownto,
    KwElse,
    KwEnd,
    KwExit,
    KwFalse,
    KwFor,
    KwIf,
    KwMod,
    KwNot,
    KwOf,
    KwOr,
    KwProgram,
    KwRepeat,
    KwShl,
    KwShr,
    KwThen,
    KwTo,
    KwTrue,
    KwUntil,
    KwVar,
    KwWhile,
    KwXor,
    // symbols
    Plus,
    Minus,
    Star,
    Slash,
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    LParen,
    RParen,
    LBracket,
    RBracket,
    Comma,
    Semicolon,
    Colon,
    Assign,
    Dot,
};

struct TScriptToken {
    TScriptTokenKind Kind = TScriptTokenKind::EndOfText;
    std::int32_t Position = 0;  // offset of the first character in the text
    std::string Text;           // as written (for String: the decoded value)
    std::int64_t Int = 0;       // Integer
    Extended Real = 0.0L;       // Real
};

// Longest program text accepted (1 MiB): "Script too long." beyond.
inline constexpr std::size_t kScriptMaxSource = 1024u * 1024u;

// Reads the tokens of a text one at a time. Next raises EScriptError on an
// illegal character, an unterminated string or comment, or a malformed
// number; after the last token it returns EndOfText (positioned at the end)
// again and again.
class TScriptLexer {
public:
    explicit TScriptLexer(std::string_view text);
    TScriptToken Next();

private:
    [[noreturn]] void Fail(const std::string& msg, std::size_t pos) const;
    void SkipBlanksAndComments();
    void ReadWord(TScriptToken& t);
    void ReadNumber(TScriptToken& t);
    void ReadHex(TScriptToken& t);
    void ReadString(TScriptToken& t);
    void ReadSymbol(TScriptToken& t);

    std::string_view s_;
    std::size_t i_ = 0;
};

// All tokens of `text`, the last one EndOfText.
std::vector<TScriptToken> TokenizeScript(std::string_view text);

// The text of a token for messages: keywords and symbols as written in
// quotes, "end of text" for the end.
std::string DescribeToken(const TScriptToken& token);

// A keyword or symbol as it is written ("begin", ":=").
std::string_view TokenKindText(TScriptTokenKind kind);

}  // namespace mv
