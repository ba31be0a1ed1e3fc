/*
 * Turns script text into tokens on demand. Next skips blanks and comments, records the token's
 * start offset, and dispatches on the first character to one reader per token class; each reader
 * advances i_ past what it consumed and fills the token. Every error goes through Fail, which
 * raises an EScriptError carrying the offset and its line. TokenizeScript drains a lexer into a
 * vector ending with the EndOfText token. TokenKindText and DescribeToken supply the wording for
 * parser messages.
 */
#include "timecontrol/ScriptLexer.hpp"

#include <array>
#include <limits>
#include <utility>

#include "common/MessageFormat.hpp"
#include "timecontrol/ScriptInterpreter.hpp"

namespace mv {

namespace {

using K = TScriptTokenKind;

struct TKeyword {
    std::string_view Lower;
    K Kind;
};

// Keywords are matched in lower case. The longest, "continue", has 8 characters, which is why
// ReadWord skips the lookup for longer words.
constexpr std::array<TKeyword, 30> kKeywords{{
    {"and", K::KwAnd},     {"begin", K::KwBegin},     {"break", K::KwBreak},
    {"case", K::KwCase},   {"const", K::KwConst},     {"continue", K::KwContinue},
    {"div", K::KwDiv},     {"do", K::KwDo},           {"downto", K::KwDownto},
    {"else", K::KwElse},   {"end", K::KwEnd},         {"exit", K::KwExit},
    {"false", K::KwFalse}, {"for", K::KwFor},         {"if", K::KwIf},
    {"mod", K::KwMod},     {"not", K::KwNot},         {"of", K::KwOf},
    {"or", K::KwOr},       {"program", K::KwProgram}, {"repeat", K::KwRepeat},
    {"shl", K::KwShl},     {"shr", K::KwShr},         {"then", K::KwThen},
    {"to", K::KwTo},       {"true", K::KwTrue},       {"until", K::KwUntil},
    {"var", K::KwVar},     {"while", K::KwWhile},     {"xor", K::KwXor},
}};

// Only TokenKindText reads this table. ReadSymbol recognizes symbols through its own switch, so a
// new symbol must be added to both.
constexpr std::array<std::pair<K, std::string_view>, 19> kSymbols{{
    {K::Plus, "+"},      {K::Minus, "-"},  {K::Star, "*"},       {K::Slash, "/"},    {K::Equal, "="},
    {K::NotEqual, "<>"}, {K::Less, "<"},   {K::LessEqual, "<="}, {K::Greater, ">"},  {K::GreaterEqual, ">="},
    {K::LParen, "("},    {K::RParen, ")"}, {K::LBracket, "["},   {K::RBracket, "]"}, {K::Comma, ","},
    {K::Semicolon, ";"}, {K::Colon, ":"},  {K::Assign, ":="},    {K::Dot, "."},
}};

// Letters are ASCII only. Bytes of 0x80 and above reach ReadSymbol and fail as illegal characters.
bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
// Returns -1 for a non-hex character, so callers test ">= 0".
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Appends a character code as one byte (below 128) or as UTF-8.
void AppendCode(std::string& out, std::uint32_t code)
{
    // For example, #233 is below 0x800 and yields 0xC3 0xA9. ReadString caps codes at 0x10FFFF, so
    // four bytes always suffice.
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

TScriptLexer::TScriptLexer(std::string_view text) : s_(text)
{
    // The size limit is checked once here, so every offset later cast to int32 fits.
    if (s_.size() > kScriptMaxSource) throw EScriptError("Script too long.", 0, 0);
}

TScriptToken TScriptLexer::Next()
{
    SkipBlanksAndComments();
    TScriptToken t;
    // At the end of text, Position is the text length.
    t.Position = static_cast<std::int32_t>(i_);
    if (i_ >= s_.size()) return t;
    char c = s_[i_];
    // '#' also starts a string, because character codes such as #13 join with quoted parts into
    // one literal.
    if (IsLetter(c))
        ReadWord(t);
    else if (IsDigit(c))
        ReadNumber(t);
    else if (c == '$')
        ReadHex(t);
    else if (c == '\'' || c == '#')
        ReadString(t);
    else
        ReadSymbol(t);
    return t;
}

void TScriptLexer::Fail(const std::string& msg, std::size_t pos) const
{
    auto p = static_cast<std::int32_t>(pos);
    // Fail always throws, and callers rely on it not returning, as in ReadSymbol's default case.
    throw EScriptError(msg, p, LineOfPosition(s_, p));
}

void TScriptLexer::SkipBlanksAndComments()
{
    while (i_ < s_.size()) {
        char c = s_[i_];
        // Space and every control character, including tab, CR and LF, count as blanks.
        if (static_cast<unsigned char>(c) <= ' ') {
            ++i_;
        } else if (c == '/' && i_ + 1 < s_.size() && s_[i_ + 1] == '/') {
            while (i_ < s_.size() && s_[i_] != '\n' && s_[i_] != '\r') ++i_;
        } else if (c == '{') {
            // "{ }" comments do not nest: the first '}' ends the comment.
            auto e = s_.find('}', i_ + 1);
            if (e == std::string_view::npos) Fail("Unterminated comment.", i_);
            i_ = e + 1;
        } else if (c == '(' && i_ + 1 < s_.size() && s_[i_ + 1] == '*') {
            // The search starts after "(*", so "(*)" is not closed by its own '*'.
            auto e = s_.find("*)", i_ + 2);
            if (e == std::string_view::npos) Fail("Unterminated comment.", i_);
            i_ = e + 2;
        } else {
            return;
        }
    }
}

void TScriptLexer::ReadWord(TScriptToken& t)
{
    std::size_t b = i_;
    while (i_ < s_.size() && (IsLetter(s_[i_]) || IsDigit(s_[i_]))) ++i_;
    t.Text = std::string(s_.substr(b, i_ - b));
    t.Kind = K::Identifier;
    // Words longer than 8 characters cannot be keywords. The identifier keeps its case as written.
    if (t.Text.size() > 8) return;
    std::string low = t.Text;
    for (auto& ch : low)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    for (const auto& kw : kKeywords)
        if (kw.Lower == low) {
            t.Kind = kw.Kind;
            return;
        }
}

void TScriptLexer::ReadNumber(TScriptToken& t)
{
    std::size_t b = i_;
    while (i_ < s_.size() && IsDigit(s_[i_])) ++i_;
    bool isReal = false;
    // A "." counts as a decimal point only before a digit ("end." and
    // "1..2" are not numbers).
    if (i_ + 1 < s_.size() && s_[i_] == '.' && IsDigit(s_[i_ + 1])) {
        isReal = true;
        ++i_;
        while (i_ < s_.size() && IsDigit(s_[i_])) ++i_;
    }
    // An exponent needs at least one digit: "2E+" fails as "Invalid number: '2E+'.".
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
        std::size_t k = i_ + 1;
        if (k < s_.size() && (s_[k] == '+' || s_[k] == '-')) ++k;
        if (k >= s_.size() || !IsDigit(s_[k])) Fail("Invalid number: '" + std::string(s_.substr(b, k - b)) + "'.", b);
        while (k < s_.size() && IsDigit(s_[k])) ++k;
        i_ = k;
        isReal = true;
    }
    // A letter directly after a number is an error that includes the letter, so "12abc" gives
    // "Invalid number: '12a'.".
    if (i_ < s_.size() && IsLetter(s_[i_])) Fail("Invalid number: '" + std::string(s_.substr(b, i_ + 1 - b)) + "'.", b);
    t.Text = std::string(s_.substr(b, i_ - b));
    if (!isReal) {
        // Decimal integer; beyond the 64-bit range it becomes a real.
        std::uint64_t v = 0;
        bool fits = true;
        for (char c : t.Text) {
            auto d = static_cast<std::uint64_t>(c - '0');
            // The test is v*10+d <= INT64_MAX, rearranged so it cannot overflow.
            // "9223372036854775808" fails the test on its last digit and is read as a Real
            // instead.
            if (v > (static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) - d) / 10) {
                fits = false;
                break;
            }
            v = v * 10 + d;
        }
        if (fits) {
            t.Kind = K::Integer;
            t.Int = static_cast<std::int64_t>(v);
            return;
        }
    }
    Extended x = 0;
    // Reals and over-long integers go through TryStrToFloat; a text it rejects raises "Number out
    // of range".
    if (!TryStrToFloat(t.Text, x)) Fail("Number out of range: '" + t.Text + "'.", b);
    t.Kind = K::Real;
    t.Real = x;
}

void TScriptLexer::ReadHex(TScriptToken& t)
{
    std::size_t b = i_++;
    std::uint64_t v = 0;
    std::size_t digits = 0;
    while (i_ < s_.size() && HexDigit(s_[i_]) >= 0) {
        // More than 16 hex digits cannot fit in 64 bits, so the 17th digit fails.
        if (++digits > 16) Fail("Number out of range: '" + std::string(s_.substr(b, i_ + 1 - b)) + "'.", b);
        v = (v << 4) | static_cast<std::uint64_t>(HexDigit(s_[i_]));
        ++i_;
    }
    // A bare "$", or a letter after the digits such as "$1G", is invalid.
    if (digits == 0 || (i_ < s_.size() && IsLetter(s_[i_])))
        Fail("Invalid number: '" + std::string(s_.substr(b, i_ + 1 - b)) + "'.", b);
    t.Kind = K::Integer;
    t.Text = std::string(s_.substr(b, i_ - b));
    t.Int = static_cast<std::int64_t>(v);  // two's complement: $FFFFFFFFFFFFFFFF = -1
}

void TScriptLexer::ReadString(TScriptToken& t)
{
    t.Kind = K::String;
    // A literal is a run of quoted parts and #codes with no blanks between them, all concatenated:
    // 'a'#13#10'b' yields a, CR, LF, b.
    for (;;) {
        if (i_ < s_.size() && s_[i_] == '\'') {
            std::size_t b = i_++;
            for (;;) {
                // Quoted parts cannot span lines.
                if (i_ >= s_.size() || s_[i_] == '\n' || s_[i_] == '\r') Fail("Unterminated string.", b);
                if (s_[i_] == '\'') {
                    // A doubled quote inside a quoted part stands for one quote.
                    if (i_ + 1 < s_.size() && s_[i_ + 1] == '\'') {
                        t.Text += '\'';
                        i_ += 2;
                        continue;
                    }
                    ++i_;
                    break;
                }
                t.Text += s_[i_++];
            }
        } else if (i_ < s_.size() && s_[i_] == '#') {
            std::size_t b = i_++;
            std::uint32_t code = 0;
            std::size_t digits = 0;
            if (i_ < s_.size() && s_[i_] == '$') {
                ++i_;
                while (i_ < s_.size() && HexDigit(s_[i_]) >= 0) {
                    code = code * 16 + static_cast<std::uint32_t>(HexDigit(s_[i_++]));
                    // The cap is checked after every digit, so code never overflows uint32.
                    if (code > 0x10FFFF) Fail("Invalid character code.", b);
                    ++digits;
                }
            } else {
                while (i_ < s_.size() && IsDigit(s_[i_])) {
                    code = code * 10 + static_cast<std::uint32_t>(s_[i_++] - '0');
                    if (code > 0x10FFFF) Fail("Invalid character code.", b);
                    ++digits;
                }
            }
            // "#" or "#$" without digits is invalid.
            if (digits == 0) Fail("Invalid character code.", b);
            AppendCode(t.Text, code);
        } else {
            return;
        }
    }
}

void TScriptLexer::ReadSymbol(TScriptToken& t)
{
    char c = s_[i_];
    // Past the end, n is '\0', so no two-character symbol can match.
    char n = i_ + 1 < s_.size() ? s_[i_ + 1] : '\0';
    std::size_t len = 1;
    switch (c) {
        case '+':
            t.Kind = K::Plus;
            break;
        case '-':
            t.Kind = K::Minus;
            break;
        case '*':
            t.Kind = K::Star;
            break;
        case '/':
            t.Kind = K::Slash;
            break;
        case '=':
            t.Kind = K::Equal;
            break;
        case '(':
            t.Kind = K::LParen;
            break;
        case ')':
            t.Kind = K::RParen;
            break;
        case '[':
            t.Kind = K::LBracket;
            break;
        case ']':
            t.Kind = K::RBracket;
            break;
        case ',':
            t.Kind = K::Comma;
            break;
        case ';':
            t.Kind = K::Semicolon;
            break;
        case '.':
            t.Kind = K::Dot;
            break;
        case ':':
            if (n == '=')
                t.Kind = K::Assign, len = 2;
            else
                t.Kind = K::Colon;
            break;
        case '<':
            if (n == '>')
                t.Kind = K::NotEqual, len = 2;
            else if (n == '=')
                t.Kind = K::LessEqual, len = 2;
            else
                t.Kind = K::Less;
            break;
        case '>':
            if (n == '=')
                t.Kind = K::GreaterEqual, len = 2;
            else
                t.Kind = K::Greater;
            break;
        default: {
            auto u = static_cast<unsigned char>(c);
            // Printable ASCII is quoted in the message, and any other byte is shown by its decimal
            // code; for example, a UTF-8 lead byte 0xC3 gives "Illegal character (#195).".
            if (u >= 0x21 && u < 0x7F) Fail(std::string("Illegal character '") + c + "'.", i_);
            Fail(FormatMsg("Illegal character (#%d).", {static_cast<int>(u)}), i_);
        }
    }
    // The text is the symbol's spelling, one or two characters long.
    t.Text = std::string(s_.substr(i_, len));
    i_ += len;
}

std::vector<TScriptToken> TokenizeScript(std::string_view text)
{
    TScriptLexer lexer(text);
    std::vector<TScriptToken> out;
    // The EndOfText token is kept as the last element.
    do out.push_back(lexer.Next());
    while (out.back().Kind != TScriptTokenKind::EndOfText);
    return out;
}

std::string_view TokenKindText(TScriptTokenKind kind)
{
    // Keywords are checked first, then symbols, then the named classes; any other kind gives "?".
    for (const auto& kw : kKeywords)
        if (kw.Kind == kind) return kw.Lower;
    for (const auto& [k, text] : kSymbols)
        if (k == kind) return text;
    switch (kind) {
        case K::EndOfText:
            return "end of text";
        case K::Identifier:
            return "identifier";
        case K::Integer:
        case K::Real:
            return "number";
        case K::String:
            return "string";
        default:
            return "?";
    }
}

std::string DescribeToken(const TScriptToken& token)
{
    // Most tokens are quoted as written. A string shows no content, and the end of the text is
    // named.
    switch (token.Kind) {
        case K::EndOfText:
            return "end of text";
        case K::String:
            return "string constant";
        default:
            return "'" + token.Text + "'";
    }
}

}  // namespace mv
