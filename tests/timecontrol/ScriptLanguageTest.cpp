// The script language: expressions, statements, errors with their lines,
// host hooks and routines, and the run limits.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cmath>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.hpp"
#include "common/Errors.hpp"
#include "engine/Observer.hpp"
#include "time/DateTimeList.hpp"
#include "timecontrol/ScriptInterpreter.hpp"
#include "timecontrol/TimeControl.hpp"

namespace mv {
namespace {

// An interpreter with a host procedure Out(x) that records its argument.
struct TScriptFixture {
    // The interpreter under test. Each Run replaces its source text, so one fixture can run many
    // programs in turn, and routines and constants registered on it stay for later runs.
    TScriptInterpreter Interp;
    // Holds the values recorded by Out, in call order. Run never clears this list, so tests that
    // run several programs clear it themselves, or read it through Value, which does.
    std::vector<TScriptValue> Out;

    TScriptFixture()
    {
        // Out is registered in the "MV" group with exactly one argument. Its lambda returns an
        // empty value, and the error tests expect Out(Out(1)) to fail with "Out does not return a
        // value.", so scripts can use Out only as a procedure.
        Interp.RegisterFunction("MV", "Out", 1, [this](std::vector<TScriptValue>& a) {
            Out.push_back(a[0]);
            return TScriptValue();
        });
    }
    void Run(const std::string& text)
    {
        // The source is set first because Run executes whatever text was set last;
        // EvaluateExpression also replaces it, as a later test shows.
        Interp.SetSource(text);
        // Any EScriptError from parsing or executing propagates to the caller; ErrorOf catches it.
        Interp.Run();
    }
    // The value of an expression, passed through Out.
    TScriptValue Value(const std::string& expr)
    {
        // Cleared first so the one recorded value is this expression's. For example, Value("1 +
        // 2") runs "begin Out(1 + 2) end." and returns the integer 3.
        Out.clear();
        Run("begin Out(" + expr + ") end.");
        // Exactly one call of Out is expected; the expression text goes into the failure message
        // so a failing table case can be found.
        EXPECT_EQ(Out.size(), 1u) << expr;
        // Guards against indexing an empty vector when Out was not called, yielding an empty value
        // that the caller's type check then rejects.
        return Out.empty() ? TScriptValue() : Out[0];
    }
};

// The error of running text: message and line (or "(no error)", -1).
struct TRunError {
    // These defaults survive when the run succeeds, so a table can expect "(no error)" with line
    // -1.
    std::string Message = "(no error)";
    // The zero-based line of the error. The default -1 also equals LineOfPosition of position -1,
    // so the line-versus-position check passes for successful runs too.
    std::int32_t Line = -1;
    // The byte offset of the offending token in the source text, comparable with
    // std::string::find; -1 when nothing was raised.
    std::int32_t Position = -1;
};

// Runs text on the given fixture and captures the EScriptError it raises; any other exception type
// escapes and fails the test.
TRunError ErrorOf(TScriptFixture& f, const std::string& text)
{
    TRunError r;
    // Only EScriptError is caught. The hook and host-routine tests expect their EMiravelError
    // messages here, so those messages reach the caller as EScriptError, with the script position
    // attached.
    try {
        f.Run(text);
    } catch (const EScriptError& e) {
        r.Message = e.what();
        r.Line = e.Line;
        r.Position = e.Position;
    }
    return r;
}

// An expression text and the 64-bit integer it must evaluate to.
struct TIntCase {
    const char* Expr;
    std::int64_t Expected;
};

TEST(ScriptLanguage, IntegerExpressions)
{
    // Integer division truncates toward zero, and mod takes the sign of the dividend: -7 div 2 is
    // -3 and -7 mod 2 is -1. Shifts are logical: -1 has all 64 bits set, so shr 60 leaves 4 set
    // bits, 15. Overflow wraps, so min div -1 gives min and min mod -1 gives 0 instead of
    // trapping. round goes to the even neighbour on exact halves: 2.5 gives 2 and 3.5 gives 4. For
    // precedence, 3 * 4 div 5 mod 2 is 12 div 5 = 2, then 2 mod 2 = 0, so the total is 2.
    const TIntCase cases[] = {
        {"1 + 2 * 3", 7},
        {"(1 + 2) * 3", 9},
        {"10 - 4 - 3", 3},
        {"-2 * -3", 6},
        {"- 3 + 5", 2},
        {"7 div 2", 3},
        {"-7 div 2", -3},
        {"7 div -2", -3},
        {"-7 mod 2", -1},
        {"7 mod -2", 1},
        {"-7 mod -2", -1},
        {"3 and 5", 1},
        {"3 or 4", 7},
        {"3 xor 1", 2},
        {"not 0", -1},
        {"1 shl 4", 16},
        {"-1 shr 60", 15},
        {"2 + 3 * 4 div 5 mod 2", 2 + ((3 * 4) / 5) % 2},
        {"$FF + $10", 271},
        {"$FFFFFFFFFFFFFFFF", -1},
        {"9223372036854775807 + 1", std::numeric_limits<std::int64_t>::min()},  // wraps
        {"(-9223372036854775807 - 1) div -1", std::numeric_limits<std::int64_t>::min()},
        {"(-9223372036854775807 - 1) mod -1", 0},
        {"round(2.5)", 2},
        {"round(3.5)", 4},
        {"round(-2.5)", -2},
        {"round(-3.5)", -4},
        {"round(2.5000001)", 3},
        {"round(-0.4)", 0},
        {"ROUND(1.5) + Round(0.5)", 2},
        {"trunc(-2.7)", -2},
        {"trunc(2.7)", 2},
        {"floor(-2.5)", -3},
        {"ceil(-2.5)", -2},
        {"abs(-3)", 3},
        {"sqr(-3)", 9},
        {"length('hello')", 5},
        {"length('')", 0},
        {"pos('ll', 'hello')", 3},
        {"pos('x', 'hello')", 0},
        {"pos('', 'hello')", 0},
        {"pos('aab', 'aaaab')", 3},
        {"StrToInt(' 12 ')", 12},
        {"ord('A')", 65},
        {"max(3, 7) - min(3, 7)", 4},
    };
    // One fixture serves all cases; Value clears Out before each one, so earlier cases leave
    // nothing behind.
    TScriptFixture f;
    for (const auto& c : cases) {
        TScriptValue v = f.Value(c.Expr);
        // The type is checked as well as the value, so a result that is numerically equal but
        // real, such as that of 6 / 3, would fail here.
        EXPECT_EQ(v.Type, TScriptType::Integer) << c.Expr;
        EXPECT_EQ(v.Int, c.Expected) << c.Expr;
    }
}

struct TRealCase {
    const char* Expr;
    Extended Expected;
};

TEST(ScriptLanguage, RealExpressions)
{
    // "/" gives a real even for integer operands. int and frac return reals, and frac keeps the
    // sign, so -2.75 gives -0.75. A literal too large for 64 bits, such as twenty nines, is read
    // as a real instead of raising an error.
    const TRealCase cases[] = {
        {"7 / 2", 3.5L},
        {"6 / 3", 2.0L},  // "/" always gives a real
        {"2 + 3.5", 5.5L},
        {"1.5E-3 * 1e3", 1.5L},
        {"1e3", 1000.0L},
        {"int(-2.7)", -2.0L},
        {"frac(-2.75)", -0.75L},
        {"abs(-2.5)", 2.5L},
        {"sqr(1.5)", 2.25L},
        {"sqrt(16)", 4.0L},
        {"pi", std::numbers::pi_v<Extended>},
        {"arctan(1) * 4", std::numbers::pi_v<Extended>},
        {"sin(pi / 6)", 0.5L},
        {"cos(0)", 1.0L},
        {"exp(ln(10))", 10.0L},
        {"StrToFloat('1.5e2')", 150.0L},
        {"2451545.0 + 0.25", 2451545.25L},
        {"power(2, 10)", 1024.0L},
        {"99999999999999999999", 1e20L},  // beyond 64 bits: a real
    };
    TScriptFixture f;
    for (const auto& c : cases) {
        TScriptValue v = f.Value(c.Expr);
        EXPECT_EQ(v.Type, TScriptType::Real) << c.Expr;
        // The comparison is made in double, with a tolerance of 1e-15 relative plus 1e-18
        // absolute. For 2451545.25 that allows about 2.5e-9, and the absolute term covers an
        // expected value near zero. Precision beyond double is not checked.
        EXPECT_NEAR(static_cast<double>(v.Real), static_cast<double>(c.Expected),
                    1e-15 * std::fabs(static_cast<double>(c.Expected)) + 1e-18)
            << c.Expr;
    }
}

struct TTextCase {
    const char* Expr;
    const char* Expected;
};

TEST(ScriptLanguage, StringExpressions)
{
    // A doubled quote stands for one quote, and #n gives a character code (decimal or $hex) joined
    // directly to adjacent literals. Indexing is 1-based, so 'abc'[2] is b. copy treats a start of
    // 0 as the first character and clips a count past the end; a start past the end or a negative
    // count gives ''. FloatToStr prints 15 significant digits, so 1 / 3 gives fifteen 3s, and it
    // uses the E+ form for large magnitudes.
    const TTextCase cases[] = {
        {"'a' + 'b' + 'c'", "abc"},
        {"'it''s'", "it's"},
        {"''''", "'"},
        {"'a'#65'b'", "aAb"},
        {"#$41#66", "AB"},
        {"#233", "\xC3\xA9"},  // above 127: UTF-8
        {"'abc'[2]", "b"},
        {"copy('hello', 2, 3)", "ell"},
        {"copy('hello', 0, 2)", "he"},
        {"copy('hello', 4, 100)", "lo"},
        {"copy('hello', 9, 1)", ""},
        {"copy('hello', 2, -1)", ""},
        {"uppercase('aBc1')", "ABC1"},
        {"lowercase('aBc1')", "abc1"},
        {"trim('  x y ')", "x y"},
        {"trimleft('  x ')", "x "},
        {"trimright('  x ')", "  x"},
        {"IntToStr(-42)", "-42"},
        {"FloatToStr(2.5)", "2.5"},
        {"FloatToStr(1 / 3)", "0.333333333333333"},
        {"FloatToStr(-1e20)", "-1E+20"},
        {"FloatToStr(2451545)", "2451545"},
        {"chr(65) + chr(97)", "Aa"},
        {"StringOfChar('ab', 3)", "ababab"},
    };
    TScriptFixture f;
    for (const auto& c : cases) {
        TScriptValue v = f.Value(c.Expr);
        // The type is checked first, so a number that would print the same text is still rejected.
        EXPECT_EQ(v.Type, TScriptType::String) << c.Expr;
        EXPECT_EQ(v.Str, c.Expected) << c.Expr;
    }
}

struct TBoolCase {
    const char* Expr;
    bool Expected;
};

TEST(ScriptLanguage, BooleanExpressions)
{
    // Mixed integer and real operands compare by value, so 1 = 1.0. Two large integers compare
    // exactly: 2^63-1 and 2^63-2 both round to 2^63 as doubles and would otherwise compare equal.
    // Strings compare by character code, so 'B' (66) is less than 'a' (97), and a prefix is less
    // than the longer string. and/or short-circuit: with a false left side of and, 1 div 0 is
    // never evaluated; if it were, it would raise Division by zero.
    const TBoolCase cases[] = {
        {"1 < 2", true},
        {"2 <= 2", true},
        {"3 >= 4", false},
        {"1 = 1.0", true},
        {"1 <> 1.0000001", true},
        {"0.5 + 0.25 = 0.75", true},
        {"9223372036854775807 > 9223372036854775806", true},  // exact, not via reals
        {"'abc' < 'abd'", true},
        {"'B' > 'a'", false},  // ordinal comparison
        {"'ab' < 'abc'", true},
        {"'x' = 'X'", false},
        {"false < true", true},
        {"not true or true", true},
        {"not (true or true)", false},
        {"true and not false", true},
        {"true xor true", false},
        {"(1 < 2) and (2 < 3)", true},
        {"1 + 1 = 2", true},
        {"odd(3)", true},
        {"(1 = 2) and (1 div 0 = 1)", false},  // short-circuit
        {"(1 = 1) or (1 div 0 = 1)", true},
        {"TRUE = True", true},
    };
    TScriptFixture f;
    for (const auto& c : cases) {
        TScriptValue v = f.Value(c.Expr);
        EXPECT_EQ(v.Type, TScriptType::Boolean) << c.Expr;
        EXPECT_EQ(v.Bool, c.Expected) << c.Expr;
    }
}

TEST(ScriptLanguage, Statements)
{
    TScriptFixture f;
    // for to / downto, the control variable after the loop, empty ranges
    f.Run(
        "var i, s: integer;\n"
        "begin\n"
        "  s := 0;\n"
        "  for i := 1 to 10 do s := s + i;\n"
        "  Out(s); Out(i);\n"
        "  for i := 3 downto 1 do Out(i * 10);\n"
        "  for i := 5 to 4 do Out(-1);\n"
        "  for i := 4 downto 5 do Out(-1);\n"
        "end;");
    // The first loop sums 1..10 to 55 and leaves i at its last value, 10. The downto loop records
    // 30, 20 and 10. Both empty ranges record nothing, which makes five values in all.
    ASSERT_EQ(f.Out.size(), 5u);
    EXPECT_EQ(f.Out[0].Int, 55);
    EXPECT_EQ(f.Out[1].Int, 10);
    EXPECT_EQ(f.Out[2].Int, 30);
    EXPECT_EQ(f.Out[4].Int, 10);

    // while, repeat, nested blocks, if/else chains, break, continue
    f.Out.clear();
    // The while loop records 1 and 3: at n = 2, continue skips Out, and at n = 4, break leaves the
    // loop. repeat then counts n from 4 down to 0. x holds the integer 2 as a real, so x / 4 is
    // the real 0.5. Since x > 3 is false and x > 1 is true, the if chain picks 'mid'. b is never
    // assigned and reads as false. inc(n, 5) and dec(n) take n from 0 to 4.
    f.Run(
        "VAR n: Integer; x: Real; s: String; b: Boolean;\n"
        "BEGIN\n"
        "  n := 0;\n"
        "  while n < 5 do begin n := n + 1; if n = 2 then continue; if n = 4 then break; Out(n) end;\n"
        "  repeat n := n - 1 until n <= 0;\n"
        "  Out(n);\n"
        "  x := 2;  // an integer into a real variable\n"
        "  Out(x / 4);\n"
        "  { a brace comment } (* a star comment\n spanning lines *)\n"
        "  if x > 3 then s := 'big' else if x > 1 then s := 'mid' else s := 'small';\n"
        "  Out(s); Out(b);\n"
        "  begin begin inc(n, 5); dec(n) end end;\n"
        "  Out(n);\n"
        "END.");
    // There are seven values, one per Out call; the brace and star comments, including the one
    // spanning lines, contribute nothing.
    ASSERT_EQ(f.Out.size(), 7u);
    EXPECT_EQ(f.Out[0].Int, 1);
    EXPECT_EQ(f.Out[1].Int, 3);
    EXPECT_EQ(f.Out[2].Int, 0);
    EXPECT_EQ(f.Out[3].Type, TScriptType::Real);
    EXPECT_EQ(f.Out[3].Real, 0.5L);
    EXPECT_EQ(f.Out[4].Str, "mid");
    EXPECT_EQ(f.Out[5].Type, TScriptType::Boolean);
    EXPECT_FALSE(f.Out[5].Bool);
    EXPECT_EQ(f.Out[6].Int, 4);

    // continue and break in repeat, break leaving only the inner loop
    f.Out.clear();
    // The repeat loop records 1 and 3. At i = 2, continue goes on to the until test, which is
    // false, so the loop carries on; at i = 4, break ends it. The inner for loop breaks at j = 2
    // each time, while the outer loop still runs twice, recording 11 and 21.
    f.Run(
        "var i, j: integer;\n"
        "begin\n"
        "  i := 0;\n"
        "  repeat i := i + 1; if i = 2 then continue; if i = 4 then break; Out(i) until i >= 10;\n"
        "  for i := 1 to 2 do for j := 1 to 5 do begin if j = 2 then break; Out(10 * i + j) end\n"
        "end.");
    ASSERT_EQ(f.Out.size(), 4u);
    EXPECT_EQ(f.Out[1].Int, 3);
    EXPECT_EQ(f.Out[2].Int, 11);
    EXPECT_EQ(f.Out[3].Int, 21);

    // case with lists, ranges and else; const; exit; no final ";"
    f.Out.clear();
    // For i from 0 to 9, 0 and 1 match the list, 2 and 3 match the range up to Limit, and 4 and 5
    // reach the else, whose two statements both belong to it. At i = 5, exit ends the whole
    // program, so the loop stops and Out(Name) never runs, leaving six strings. The program also
    // ends with "end" and no period.
    f.Run(
        "const Limit = 3; Name = 'x' + 'y';\n"
        "var i: integer;\n"
        "begin\n"
        "  for i := 0 to 9 do\n"
        "    case i of\n"
        "      0, 1: Out('low');\n"
        "      2..Limit: Out('mid')\n"
        "    else Out('high'); if i = 5 then exit\n"
        "    end;\n"
        "  Out(Name)\n"
        "end");
    // Only Str is collected, since every value recorded by this program is a string.
    std::vector<std::string> got;
    for (const auto& v : f.Out) got.push_back(v.Str);
    EXPECT_EQ(got, (std::vector<std::string>{"low", "low", "mid", "mid", "high", "high"}));
}

// A program text, the exact message it must raise and the zero-based line of the error; or "(no
// error)" and -1 when it must run.
struct TErrorCase {
    const char* Text;
    const char* Message;
    std::int32_t Line;
};

TEST(ScriptLanguage, ErrorsCarryMessageAndLine)
{
    const TErrorCase cases[] = {
        {"begin\n  Out(1);\n  Out(1 div 0);\nend;", "Division by zero.", 2},
        {"begin\n  Out(1);\r\n\r  Out(1 mod 0) end.", "Division by zero.", 3},
        {"begin Out(1.5 / 0) end", "Division by zero.", 0},
        {"begin\n  Out(1)\n  Out(2)\nend", "Syntax error: ';' expected but 'Out' found.", 2},
        {"begin Out(1) ", "Syntax error: 'end' expected but end of text found.", 0},
        {"x := 1;", "Syntax error: 'begin' expected but 'x' found.", 0},
        {"begin end; x", "Syntax error: end of text expected but 'x' found.", 0},
        {"begin Out(1 + ) end", "Syntax error: expression expected but ')' found.", 0},
        {"begin if true Out(1) end", "Syntax error: 'then' expected but 'Out' found.", 0},
        {"begin\n\n  Foo\nend", "Unknown identifier: Foo", 2},
        {"begin Out(Foo) end", "Unknown identifier: Foo", 0},
        {"begin bar := 1 end", "Unknown identifier: bar", 0},
        {"var i: integer;\nbegin\n  i := 1.5;\nend", "Type mismatch: integer expected.", 2},
        {"var s: string;\nbegin s := 1 end", "Type mismatch: string expected.", 1},
        {"begin Out(copy('a', 1)) end", "Wrong number of arguments for copy (3 expected).", 0},
        {"begin Out(Inc) end", "Wrong number of arguments for Inc (1 to 2 expected).", 0},
        {"begin Out('a' + 1) end", "Type mismatch: operator '+' cannot be applied to string and integer.", 0},
        {"begin Out(1.5 div 2) end", "Type mismatch: operator 'div' cannot be applied to real and integer.", 0},
        {"begin Out(-'a') end", "Type mismatch: operator '-' cannot be applied to string.", 0},
        {"begin Out(1 < 'a') end", "Type mismatch: operator '<' cannot be applied to integer and string.", 0},
        {"begin if 1 then Out(1) end", "Type mismatch: boolean expected.", 0},
        {"begin while 'a' do end", "Type mismatch: boolean expected.", 0},
        {"begin Out('abc) end", "Unterminated string.", 0},
        {"begin\n{ Out(1) end", "Unterminated comment.", 1},
        {"begin (* Out(1) end", "Unterminated comment.", 0},
        {"begin Out('\xC3\xA9'); \xC3\xA9 := 1 end", "Illegal character (#195).", 0},
        {"begin Out(1 ? 2) end", "Illegal character '?'.", 0},
        {"begin Out(1e) end", "Invalid number: '1e'.", 0},
        {"begin Out(12abc) end", "Invalid number: '12a'.", 0},
        {"begin Out(1e99999) end", "Number out of range: '1e99999'.", 0},
        {"begin Out($10000000000000000) end", "Number out of range: '$10000000000000000'.", 0},
        {"begin Out(StrToInt('x1')) end", "'x1' is not a valid integer value", 0},
        {"begin Out(StrToFloat('1,5')) end", "'1,5' is not a valid floating point value", 0},
        {"begin Out(round(1e30)) end", "Integer overflow.", 0},
        {"begin Out(trunc(-9.3e18)) end", "Integer overflow.", 0},
        {"begin Out(exp(100000)) end", "Floating point overflow.", 0},
        {"begin Out(1e4000 * 1e4000) end", "Floating point overflow.", 0},
        {"begin Out(sqrt(-1)) end", "Invalid floating point operation.", 0},
        {"begin Out(ln(0)) end", "Invalid floating point operation.", 0},
        {"begin Out('abc'[4]) end", "Index out of range: 4.", 0},
        {"begin Out(chr(-1)) end", "Invalid character code: -1.", 0},
        {"begin Out(ord('ab')) end", "Type mismatch: character expected.", 0},
        {"begin break end", "Syntax error: break outside a loop.", 0},
        {"begin\n  if true then Out(1);\n  else Out(2)\nend", "Syntax error: ';' not allowed before 'else'.", 2},
        {"begin if true then else end", "(no error)", -1},
        {"begin if true then Out(1) else else end", "Syntax error: ';' expected but 'else' found.", 0},
        {"var r: real;\nbegin for r := 1 to 2 do end",
         "The control variable of a for loop must be a local integer variable: r.", 1},
        {"var i: integer;\nbegin for i := 1 to 2.5 do end", "Type mismatch: integer expected.", 1},
        {"var s: strin; begin end", "Unknown type: strin", 0},
        {"var a: integer;\n    A: real; begin end", "Identifier redeclared: A", 1},
        {"const c = 1; begin c := 2 end", "Cannot assign to the constant c.", 0},
        {"begin Out(Out(1)) end", "Out does not return a value.", 0},
        {"begin inc(3) end", "Variable expected for argument 1 of inc.", 0},
        {"var i: integer; begin i end", "i is not a procedure.", 0},
        {"var i: integer; begin Out(i(1)) end", "i is not a function.", 0},
    };
    TScriptFixture f;
    for (const auto& c : cases) {
        TRunError e = ErrorOf(f, c.Text);
        EXPECT_EQ(e.Message, c.Message) << c.Text;
        EXPECT_EQ(e.Line, c.Line) << c.Text;
        // Cross-checks that the line stored in the error agrees with its position, so Line and
        // Position cannot drift apart.
        EXPECT_EQ(e.Line, LineOfPosition(c.Text, e.Position)) << c.Text;
    }
}

TEST(ScriptLanguage, ErrorPositionIsTheOffendingToken)
{
    TScriptFixture f;
    const std::string text = "begin\n  Out(1);\n  Out(2 div 0)\nend.";
    TRunError e = ErrorOf(f, text);
    // The position is the byte offset of the div operator, not of the statement or of the
    // expression's start.
    EXPECT_EQ(e.Position, static_cast<std::int32_t>(text.find("div")));
    const std::string text2 = "begin\n  Out(1)\n  Nope(3)\nend.";
    e = ErrorOf(f, text2);
    // The missing ';' after Out(1) is reported at the following token, so the position falls on
    // Nope.
    EXPECT_EQ(e.Position, static_cast<std::int32_t>(text2.find("Nope")));
}

TEST(ScriptLanguage, LineOfPosition)
{
    const std::string text = "a\nb\r\nc\rd";
    EXPECT_EQ(LineOfPosition(text, 0), 0);
    EXPECT_EQ(LineOfPosition(text, 2), 1);
    EXPECT_EQ(LineOfPosition(text, 4), 1);  // the "\n" of "\r\n"
    EXPECT_EQ(LineOfPosition(text, 5), 2);
    EXPECT_EQ(LineOfPosition(text, 7), 3);
    // A position past the end is placed on the last line rather than rejected.
    EXPECT_EQ(LineOfPosition(text, 1000), 3);
    // A negative position has no line and gives -1, matching the TRunError default.
    EXPECT_EQ(LineOfPosition(text, -1), -1);
    EXPECT_EQ(LineOfPosition("", 0), 0);
}

// A host with two variables through the hooks: "Steps" (integer, writable,
// 0..10) and "Count" (read-only), and a log of the names the hooks saw.
struct THostFixture : TScriptFixture {
    // The value of the host variable Steps. Only a successful set changes it, so it survives
    // failed assignments.
    std::int64_t Steps = 0;
    // One entry per hook call: "get " or "set " followed by the identifier as spelled in the
    // script.
    std::vector<std::string> Seen;

    THostFixture()
    {
        // Matches names regardless of case by upper-casing a copy, but logs the original spelling.
        // Count always reads 7. Returning false declines the name rather than supplying a value.
        Interp.InterpreterGetValue = [this](std::string_view name, TScriptValue& v) {
            Seen.push_back("get " + std::string(name));
            std::string up = UpperCaseName(name);
            if (up == "STEPS")
                v = TScriptValue::FromInteger(Steps);
            else if (up == "COUNT")
                v = TScriptValue::FromInteger(7);
            else
                return false;
            return true;
        };
        // Count throws before anything else is checked. The range check comes before the store, so
        // an out-of-range value leaves Steps as it was. Returning false declines any other name.
        Interp.InterpreterSetValue = [this](std::string_view name, const TScriptValue& v) {
            Seen.push_back("set " + std::string(name));
            std::string up = UpperCaseName(name);
            if (up == "COUNT") throw EMiravelError(std::string(name) + " is read-only.");
            if (up != "STEPS") return false;
            std::int64_t n = v.AsInteger();
            if (n < 0 || n > 10) throw EMiravelError(std::string(name) + " out of range (0..10).");
            Steps = n;
            return true;
        };
    }
    static std::string UpperCaseName(std::string_view name)
    {
        std::string s(name);
        // The cast to unsigned char keeps std::toupper defined for bytes above 127, which are
        // negative as plain char where char is signed.
        for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }
};

TEST(ScriptLanguage, HooksSeeTheIdentifierAsWritten)
{
    THostFixture f;
    // "steps := 3" sets Steps without reading it. Out then reads STEPS (3) and Count (7), giving
    // 10. The last statement reads sTePs before setting StEpS to 6. The expected log shows exactly
    // that order and spelling.
    f.Run("begin\n  steps := 3;\n  Out(STEPS + Count);\n  StEpS := sTePs * 2\nend;");
    EXPECT_EQ(f.Steps, 6);
    ASSERT_EQ(f.Out.size(), 1u);
    EXPECT_EQ(f.Out[0].Int, 10);
    EXPECT_EQ(f.Seen, (std::vector<std::string>{"set steps", "get STEPS", "get Count", "get sTePs", "set StEpS"}));

    // A local variable hides the host's: the hooks are not asked.
    f.Seen.clear();
    // The local Steps takes the name, so neither hook is called and the host value stays 6.
    f.Run("var Steps: integer; begin Steps := 9; Out(steps) end");
    EXPECT_TRUE(f.Seen.empty());
    EXPECT_EQ(f.Steps, 6);
}

TEST(ScriptLanguage, HookErrorsKeepTheirMessageAndGetThePosition)
{
    THostFixture f;
    const std::string text = "begin\n  Steps := 1;\n  cOUNT := 2\nend.";
    TRunError e = ErrorOf(f, text);
    EXPECT_EQ(e.Message, "cOUNT is read-only.");
    EXPECT_EQ(e.Line, 2);
    EXPECT_EQ(e.Position, static_cast<std::int32_t>(text.find("cOUNT")));
    EXPECT_EQ(f.Steps, 1);  // the statements before the error took effect

    e = ErrorOf(f, "begin\n\n  Steps := 11 end");
    EXPECT_EQ(e.Message, "Steps out of range (0..10).");
    EXPECT_EQ(e.Line, 2);
    EXPECT_EQ(f.Steps, 1);
    e = ErrorOf(f, "begin Steps := 1.5 end");
    EXPECT_EQ(e.Message, "Type mismatch: integer expected.");
    e = ErrorOf(f, "begin Steps := Out(1) end");
    EXPECT_EQ(e.Message, "Out does not return a value.");
}

TEST(ScriptLanguage, HostRoutines)
{
    THostFixture f;
    // Counts calls of Pick, to tell which of the failing calls actually reached the routine.
    int calls = 0;
    // Selection-like: (Caption, Items, var Index) -> text, the index written back.
    f.Interp.RegisterFunction(
        "MV", "Pick", 3,
        [&calls](std::vector<TScriptValue>& a) {
            ++calls;
            // The value written to a[2] is what the var argument receives: i goes from 4 to 5, and
            // Steps, read as 0, is set to 1 through the set hook.
            a[2] = TScriptValue::FromInteger(a[2].AsInteger() + 1);
            return TScriptValue::FromString(a[0].AsString() + ":" + a[1].AsString());
        },
        0b100u);
    // With zero arguments, the script can call it as Today or as today(), both shown below.
    f.Interp.RegisterFunction("MV", "Today", 0,
                              [](std::vector<TScriptValue>&) { return TScriptValue::FromReal(2461000.5L); });
    f.Interp.RegisterFunction("MV", "Fail", 1, [](std::vector<TScriptValue>& a) -> TScriptValue {
        throw EMiravelError("Invalid parameter (Body=" + std::to_string(a[0].AsInteger()) + ").");
    });
    f.Interp.RegisterConstant("MV", "ET", TScriptValue::FromInteger(1));
    f.Interp.RegisterConstant("MV", "J2000", TScriptValue::FromReal(2451545.0L));
    // A host routine of the name of a built-in replaces it.
    f.Interp.RegisterFunction("MV", "round", 1,
                              [](std::vector<TScriptValue>&) { return TScriptValue::FromString("host"); });

    f.Run(
        "var i: integer; s: string;\n"
        "begin\n"
        "  i := 4;\n"
        "  s := Pick('a', 'b', i);\n"
        "  Out(s); Out(i);\n"
        "  Pick('c', 'd', Steps);   // a host variable as the var argument\n"
        "  Out(Today); Out(today() - J2000); Out(et + 1); Out(Round(2.5));\n"
        "end.");
    // There are six values: "a:b"; 5; Today's real; 2461000.5 - 2451545.0 = 9455.5; et + 1 = 2,
    // with case ignored; and "host" from the replacing round, instead of the built-in result 2.
    ASSERT_EQ(f.Out.size(), 6u);
    EXPECT_EQ(f.Out[0].Str, "a:b");
    EXPECT_EQ(f.Out[1].Int, 5);
    EXPECT_EQ(f.Steps, 1);
    EXPECT_EQ(f.Out[2].Real, 2461000.5L);
    EXPECT_EQ(f.Out[3].Real, 9455.5L);
    EXPECT_EQ(f.Out[4].Int, 2);
    EXPECT_EQ(f.Out[5].Str, "host");
    // Pick ran twice, once with i and once with Steps as its third argument.
    EXPECT_EQ(calls, 2);

    // A negative count registers a routine of any number of arguments.
    f.Interp.RegisterFunction("MV", "Sum", -1, [](std::vector<TScriptValue>& a) {
        std::int64_t n = 0;
        for (const auto& v : a) n += v.AsInteger();
        return TScriptValue::FromInteger(n);
    });
    f.Out.clear();
    // Sum without parentheses and Sum() both pass zero arguments and give 0; Sum(1, 2, 3) gives 6.
    f.Run("begin Out(Sum); Out(Sum()); Out(Sum(1, 2, 3)) end");
    ASSERT_EQ(f.Out.size(), 3u);
    EXPECT_EQ(f.Out[0].Int, 0);
    EXPECT_EQ(f.Out[2].Int, 6);

    // A host error keeps its message and gets the position of the call.
    const std::string text = "begin\n  Out(1);\n  Out(Fail(3))\nend.";
    // Fail throws EMiravelError. Its message arrives unchanged, while the position and line are
    // those of the Fail identifier, not of the enclosing Out.
    TRunError e = ErrorOf(f, text);
    EXPECT_EQ(e.Message, "Invalid parameter (Body=3).");
    EXPECT_EQ(e.Line, 2);
    EXPECT_EQ(e.Position, static_cast<std::int32_t>(text.find("Fail")));
    // A wrong type inside a host routine, the wrong count, a var argument that is no variable.
    EXPECT_EQ(ErrorOf(f, "begin Fail('x') end").Message, "Type mismatch: integer expected.");
    // The argument count is checked before the call, so Pick does not run here.
    EXPECT_EQ(ErrorOf(f, "begin\n  Pick('a', 'b')\nend").Message, "Wrong number of arguments for Pick (3 expected).");
    // A computed value cannot receive the write-back, and this error also comes before any call.
    EXPECT_EQ(ErrorOf(f, "begin Pick('a', 'b', 1 + 1) end").Message, "Variable expected for argument 3 of Pick.");
    EXPECT_EQ(ErrorOf(f, "begin ET := 2 end").Message, "Cannot assign to ET.");
    // Here Pick does run, and only afterwards does the write-back into Count fail in the set hook.
    EXPECT_EQ(ErrorOf(f, "begin Pick('a', 'b', Count) end").Message, "Count is read-only.");
    // Fail is not counted, and the wrong-count and non-variable cases never reached Pick, so the
    // count is 2 + 1.
    EXPECT_EQ(calls, 3);  // the routine ran; its write-back failed
}

// The values a run passed to Out, separated by blanks: integers as they
// are, reals always with a point or exponent, strings quoted.
std::string OutText(const std::vector<TScriptValue>& values)
{
    std::ostringstream out;
    for (const auto& v : values) {
        // tellp is 0 only before the first value, so a blank goes between values but never before
        // the first one.
        if (out.tellp() > 0) out << ' ';
        switch (v.Type) {
            case TScriptType::Integer:
                out << v.Int;
                break;
            case TScriptType::Real: {
                std::ostringstream r;
                r.precision(15);
                r << static_cast<double>(v.Real);
                // Default stream output drops a zero fraction: 2.0 prints as "2" and 2451545.0 as
                // "2451545", so ".0" is appended. "1e+20" already contains an e and is left as it
                // is.
                out << r.str() << (r.str().find_first_of(".e") == std::string::npos ? ".0" : "");
                break;
            }
            case TScriptType::Boolean:
                out << (v.Bool ? "true" : "false");
                break;
            case TScriptType::String:
                out << '\'' << v.Str << '\'';
                break;
            // A value with no type, such as the one Out itself returns.
            case TScriptType::Empty:
                out << "(empty)";
                break;
        }
    }
    return out.str();
}

TEST(ScriptLanguage, DeclarationsInBlocks)
{
    // An initial value sees the variable it hides. The outer x is 1, the next x := x + 10 reads it
    // and gets 11, and the innermost one doubles that to 22, so the output is "22 11 1". An
    // untyped declaration takes its value's type: n := 5 is an integer, so t is 2451545.5 + 5 =
    // 2451550.5, a real. In the loop case n restarts at 0 on each pass, so n + i prints i, and s
    // is 'xy' every time. for var i := i to i + 1 takes its bounds from the outer i = 5, giving 5
    // and 6, and the outer i is still 5 afterwards.
    const TTextCase cases[] = {
        // Scope: from the declaration to the end of its block; an inner
        // declaration hides the outer one until its block ends.
        {"var x: integer;\n"
         "begin x := 1; begin var x: string := 'in'; Out(x) end; Out(x) end",
         "'in' 1"},
        {"var i: integer;\n"
         "begin i := 7; var i := 'main'; Out(i) end",  // the main block hides the declaration section
         "'main'"},
        {"begin\n"  // an initial value still sees the variable its own hides
         "  var x := 1;\n"
         "  begin var x := x + 10; begin var x := x * 2; Out(x) end; Out(x) end;\n"
         "  Out(x)\n"
         "end",
         "22 11 1"},
        {"begin Steps := 3; begin var Steps := 'local'; Out(STEPS) end; Out(Steps) end", "'local' 3"},
        {"begin Out(1); var y: integer := 2; Out(y); var Total := y; Out(TOTAL) end", "1 2 2"},
        // Start values: the type's default, a typed value (an integer made
        // real), or a value giving the type.
        {"begin var a, b: integer; var r: double; var f: boolean; var s: string;\n"
         "  Out(a); Out(b); Out(r); Out(f); Out(s) end",
         "0 0 0.0 false ''"},
        {"begin var jd: Double := 2451545.0; var d: extended := 2; Out(jd); Out(d) end", "2451545.0 2.0"},
        {"begin var n := 5; var t := 2451545.5 + n; var s := 'a' + 'b'; var f := n > 3;\n"
         "  Out(n); Out(t); Out(s); Out(f) end",
         "5 2451550.5 'ab' true"},
        {"begin var r := 1.5; r := 2; var n := 1; inc(n, 4); Out(r); Out(n) end", "2.0 5"},
        // Each run of the declaration starts the variable afresh, with its
        // initial value evaluated then.
        {"var i: integer;\n"
         "begin for i := 1 to 3 do begin var n: integer; var s := 'x'; var k := i * 10;\n"
         "  n := n + i; s := s + 'y'; Out(n); Out(s); Out(k) end end",
         "1 'xy' 10 2 'xy' 20 3 'xy' 30"},
        // Constants, also evaluated when their declaration runs.
        {"begin const C = 10; const H: Real = 1; const W: string = 'w'; Out(C * 2); Out(H); Out(W) end", "20 1.0 'w'"},
        {"var i: integer; begin for i := 1 to 2 do begin const K = i * i; Out(K) end end", "1 4"},
        // for var: the control variable belongs to the loop; the bounds see
        // the variable it hides.
        {"begin for var i := 1 to 3 do Out(i); for var j: Integer := 2 downto 1 do Out(j * 10) end", "1 2 3 20 10"},
        {"var i: integer; begin i := 5; for var i := i to i + 1 do Out(i); Out(i) end", "5 6 5"},
        {"begin for var i := 1 to 2 do begin var i := 'x'; Out(i) end end", "'x' 'x'"},
        {"begin var k := 0; for k := 1 to 2 do ; Out(k) end", "2"},
    };
    // THostFixture is needed for the case that assigns the host variable Steps. Steps keeps its
    // value across cases, but only that case uses it.
    THostFixture f;
    for (const auto& c : cases) {
        // Run keeps earlier values, so Out is cleared for each case.
        f.Out.clear();
        f.Run(c.Expr);
        EXPECT_EQ(OutText(f.Out), c.Expected) << c.Expr;
    }

    // The statement a user tried: ten instants added by a loop.
    TObserverData observer;
    TTimeControl tc{observer};
    tc.SetText("begin var i: Integer; for i := 0 to 9 do Add(2460310.5 + i); end;");
    // RunScript reports failure by returning false, with the message in InfoText, which is printed
    // if the assertion fails.
    ASSERT_TRUE(tc.RunScript()) << tc.InfoText();
    // One Add per pass gives ten instants, from 2460310.5 to 2460310.5 + 9 = 2460319.5.
    ASSERT_EQ(tc.List().Count(), 10);
    EXPECT_EQ(tc.List().Items(0), 2460310.5L);
    EXPECT_EQ(tc.List().Items(9), 2460319.5L);
}

TEST(ScriptLanguage, DeclarationsInBlocksErrors)
{
    // Redeclaration ignores case (a, then A) and counts constants as well. A declaration's scope
    // starts after it, so Out(u) before var u fails, and var x := x + 1 fails when no outer x
    // exists. for var i ends with its loop. An untyped var fixes its type from its value, so n :=
    // 'a' after var n := 5 is a mismatch, and var r := 1.5 makes r real, so it cannot control a
    // for loop. Only a single name may take an initial value.
    const TErrorCase cases[] = {
        {"begin\n  var a: integer;\n  var A := 2\nend", "Identifier redeclared: A", 2},
        {"begin\n  var a, b, a: integer\nend", "Identifier redeclared: a", 1},
        {"begin\n  const a = 1;\n  var a: string\nend", "Identifier redeclared: a", 2},
        {"begin\n  begin var t := 1 end;\n  Out(t)\nend", "Unknown identifier: t", 2},
        {"begin\n  Out(u);\n  var u := 1\nend", "Unknown identifier: u", 1},
        {"begin\n  var x := x + 1\nend", "Unknown identifier: x", 1},
        {"begin\n  for var i := 1 to 2 do ;\n  i := 3\nend", "Unknown identifier: i", 2},
        {"begin\n  var x: Float;\nend", "Unknown type: Float", 1},
        {"begin\n  const C: Float = 1;\nend", "Unknown type: Float", 1},
        {"begin\n  const C = 1;\n  C := 2\nend", "Cannot assign to the constant C.", 2},
        {"begin\n  const C = 1;\n  inc(C)\nend", "Variable expected for argument 1 of inc.", 2},
        {"begin\n  const C = 1;\n  for C := 1 to 2 do\nend",
         "The control variable of a for loop must be a local integer variable: C.", 2},
        {"begin\n  var n: integer := 1.5\nend", "Type mismatch: integer expected.", 1},
        {"begin\n  const S: string = 1\nend", "Type mismatch: string expected.", 1},
        {"begin var n := 5;\n  n := 'a' end", "Type mismatch: integer expected.", 1},
        {"begin\n  var r := 1.5;\n  for r := 1 to 2 do\nend",
         "The control variable of a for loop must be a local integer variable: r.", 2},
        {"begin\n  for var r: Real := 1 to 2 do\nend",
         "The control variable of a for loop must be a local integer variable: r.", 1},
        {"begin\n  for var i := 1.5 to 2 do\nend", "Type mismatch: integer expected.", 1},
        {"begin var a, b: integer := 1 end", "Syntax error: ';' expected but ':=' found.", 0},
        {"begin var x; end", "Syntax error: ':' expected but ';' found.", 0},
        {"begin const C: integer; end", "Syntax error: '=' expected but ';' found.", 0},
        // Declarations stand in begin/end blocks only.
        {"begin\n  if true then var x := 1\nend", "Syntax error: statement expected but 'var' found.", 1},
        {"begin repeat const C = 1 until true end", "Syntax error: statement expected but 'const' found.", 0},
    };
    // The plain fixture suffices, since none of these cases use host variables.
    TScriptFixture f;
    for (const auto& c : cases) {
        TRunError e = ErrorOf(f, c.Text);
        EXPECT_EQ(e.Message, c.Message) << c.Text;
        EXPECT_EQ(e.Line, c.Line) << c.Text;
        EXPECT_EQ(e.Line, LineOfPosition(c.Text, e.Position)) << c.Text;
    }
}

TEST(ScriptLanguage, StepBudgetAndCancel)
{
    TScriptFixture f;
    f.Interp.SetStepBudget(10000);
    TRunError e = ErrorOf(f, "begin\n  while true do\nend");
    EXPECT_EQ(e.Message, "Script stopped: too many steps.");
    EXPECT_EQ(e.Line, 1);
    EXPECT_EQ(ErrorOf(f, "begin repeat until false end").Message, "Script stopped: too many steps.");
    // A for loop up to the largest 64-bit value is stopped by the budget long before its end.
    EXPECT_EQ(ErrorOf(f, "var i: integer; begin for i := 1 to 9223372036854775807 do end").Message,
              "Script stopped: too many steps.");
    // A loop within the budget runs; each run has the whole budget.
    f.Run("var i: integer; begin for i := 1 to 3000 do ; end");
    f.Run("var i: integer; begin for i := 1 to 3000 do ; end");
    EXPECT_EQ(ErrorOf(f, "var i: integer; begin for i := 1 to 10000 do ; end").Message,
              "Script stopped: too many steps.");

    // Doubling a string stops at the length limit, not in the memory.
    f.Interp.SetStepBudget(10'000'000);
    // The budget is raised so that the length limit, not the step count, ends the first two runs.
    // The 1 MB comparison loop below stops after about 10,000,000 / 16384 ≈ 610 passes instead of
    // running forever.
    EXPECT_EQ(ErrorOf(f, "var s: string; begin s := 'x'; while true do s := s + s end").Message, "String too long.");
    // 'ab' nine million times is 18,000,000 characters, over the limit; the 1,000,000- and
    // 200,000-character strings below stay under it.
    EXPECT_EQ(ErrorOf(f, "begin Out(StringOfChar('ab', 9000000)) end").Message, "String too long.");

    // Work over long strings counts: comparing two 1 MB strings is 16384 steps.
    EXPECT_EQ(ErrorOf(f,
                      "var s, t: string; i: integer;\n"
                      "begin s := StringOfChar('a', 1000000); t := s; while s = t do i := i + 1 end")
                  .Message,
              "Script stopped: too many steps.");
    f.Out.clear();
    // Indexes a 200,000-character string once per character and counts its 100000 b characters,
    // all within the raised budget.
    f.Run(
        "var s: string; i, n: integer;\n"
        "begin s := StringOfChar('ab', 100000); for i := 1 to length(s) do if s[i] = 'b' then n := n + 1; Out(n) end");
    ASSERT_EQ(f.Out.size(), 1u);
    EXPECT_EQ(f.Out[0].Int, 100000);

    // The cancel flag, set while the script runs.
    std::atomic<bool> cancel{false};
    // The interpreter keeps this pointer and checks the flag while the script runs; Cancel sets it
    // from inside the script at i = 50.
    f.Interp.SetCancelFlag(&cancel);
    f.Interp.RegisterFunction("MV", "Cancel", 0, [&cancel](std::vector<TScriptValue>&) {
        cancel = true;
        return TScriptValue();
    });
    // The stop has its own message, distinct from the one for the step limit.
    e = ErrorOf(f, "var i: integer;\nbegin\n  for i := 1 to 100 do\n    if i = 50 then Cancel\nend");
    EXPECT_EQ(e.Message, "Script stopped by the user.");
    // Cleared before the next run, which then completes and records 1.
    cancel = false;
    f.Run("begin Out(1) end");
    // Unset so the interpreter holds no pointer to the local flag, which is destroyed before the
    // fixture.
    f.Interp.SetCancelFlag(nullptr);
}

TEST(ScriptLanguage, NestingIsBounded)
{
    TScriptFixture f;
    // nested(n) wraps the literal 1 in n pairs of parentheses; for example, nested(2) is "((1))".
    auto nested = [](int n) { return std::string(n, '(') + "1" + std::string(n, ')'); };
    EXPECT_EQ(f.Value(nested(200)).Int, 1);
    // 100000 levels are refused with an error rather than exhausting the stack; the 200 levels
    // above are accepted.
    EXPECT_EQ(ErrorOf(f, "begin Out(" + nested(100000) + ") end").Message, "Expression too deeply nested.");
    std::string nots;
    for (int i = 0; i < 20000; ++i) nots += "not ";
    // Each unary not nests inside the previous one, just as parentheses do.
    EXPECT_EQ(ErrorOf(f, "begin Out(" + nots + "true) end").Message, "Expression too deeply nested.");
    std::string blocks;
    for (int i = 0; i < 20000; ++i) blocks += "begin ";
    // The text is 20000 "begin" keywords with no end; the depth limit is hit before the missing
    // end could be reported.
    EXPECT_EQ(ErrorOf(f, blocks).Message, "Statements too deeply nested.");
    std::string ifs = "begin ";
    for (int i = 0; i < 20000; ++i) ifs += "if true then ";
    // Nested ifs may be stopped by either the statement limit or the expression limit, so only the
    // common ending of the message is checked.
    EXPECT_NE(ErrorOf(f, ifs + "Out(1) end").Message.find("too deeply nested."), std::string::npos);
    // Long flat sequences are no nesting.
    std::string sum = "1";
    for (int i = 0; i < 20000; ++i) sum += "+1";
    // 20000 additions form a flat chain, evaluated to 20001 without touching the depth limit.
    EXPECT_EQ(f.Value(sum).Int, 20001);
    std::string stmts = "begin ";
    for (int i = 0; i < 20000; ++i) stmts += "Out(1);";
    f.Out.clear();
    f.Run(stmts + "end");
    EXPECT_EQ(f.Out.size(), 20000u);
}

TEST(ScriptLanguage, EvaluateExpression)
{
    TScriptFixture f;
    f.Interp.RegisterConstant("MV", "J2000", TScriptValue::FromReal(2451545.0L));
    Extended x = 0;
    std::string msg = "old";
    // Returns true, stores the real result in x and empties msg. J2000 resolves because constants
    // registered on the interpreter apply to expressions too.
    EXPECT_TRUE(f.Interp.EvaluateExpression("J2000 + 1.5", x, msg));
    EXPECT_EQ(x, 2451546.5L);
    EXPECT_EQ(msg, "");
    // The expression replaces the interpreter's source text.
    EXPECT_EQ(f.Interp.Source(), "J2000 + 1.5");
    // Surrounding blanks are ignored, and the integer result 3 of 7 div 2 is delivered as the real
    // 3.0.
    EXPECT_TRUE(f.Interp.EvaluateExpression(" 7 div 2 ", x, msg));
    EXPECT_EQ(x, 3.0L);

    // Only numeric results are accepted: strings and booleans fail with "real expected". Today is
    // unknown because this fixture never registers it.
    const TTextCase failures[] = {
        {"'abc'", "Type mismatch: real expected."},
        {"1 < 2", "Type mismatch: real expected."},
        {"1 +", "Syntax error: expression expected but end of text found."},
        {"", "Syntax error: expression expected but end of text found."},
        {"   ", "Syntax error: expression expected but end of text found."},
        {"1 2", "Syntax error: end of text expected but '2' found."},
        {"begin end", "Syntax error: expression expected but 'begin' found."},
        {"Today", "Unknown identifier: Today"},
        {"1 / 0", "Division by zero."},
        {"Out(1)", "Out does not return a value."},
    };
    for (const auto& c : failures) {
        // x is set to a marker so that the check below shows a failure leaves it untouched.
        x = 123;
        EXPECT_FALSE(f.Interp.EvaluateExpression(c.Expr, x, msg)) << c.Expr;
        EXPECT_EQ(msg, c.Expected) << c.Expr;
        EXPECT_EQ(x, 123) << c.Expr;
    }
    // Run uses the text EvaluateExpression left.
    EXPECT_EQ(ErrorOf(f, f.Interp.Source()).Message, "Syntax error: 'begin' expected but 'Out' found.");
}

// Cut anywhere or with any one character replaced, a program either runs or
// raises EScriptError with a position inside the text and its line.
void ExpectCutOrAlteredEndsCleanly(const std::string& text)
{
    TScriptFixture f;
    // The intact program must run without error, under the default budget, before any variant is
    // tried; an exception here fails the test.
    f.Run(text);
    // Set after the intact run, and kept for every variant below.
    f.Interp.SetStepBudget(10000);  // alterations may loop forever
    // A variant that runs is accepted. Any exception other than EScriptError escapes check and
    // fails the test.
    auto check = [&f](const std::string& t) {
        try {
            f.Run(t);
        } catch (const EScriptError& e) {
            EXPECT_GE(e.Position, 0) << t;
            // The position may equal the text length, for errors found at the end of the text.
            EXPECT_LE(e.Position, static_cast<std::int32_t>(t.size())) << t;
            EXPECT_EQ(e.Line, LineOfPosition(t, e.Position)) << t;
        }
    };
    // Tries every proper prefix, from the empty text up to one character short of the full
    // program.
    for (std::size_t n = 0; n < text.size(); ++n) check(text.substr(0, n));
    // 27 replacements: separators and operators, the quote, #, $, braces for comments, digits and
    // e for numbers, letters, a byte above 127 and a line break. With the prefix run, that makes
    // 28 runs per character of the program.
    const std::string replacements = " ;:=.()[]'#${}*+-/<>0e9aZ\x80\n";
    for (std::size_t n = 0; n < text.size(); ++n)
        for (char c : replacements) {
            std::string altered = text;
            altered[n] = c;
            check(altered);
        }
}

TEST(ScriptLanguage, CutOrAlteredProgramsEndCleanly)
{
    // The first program covers a program header, all three comment forms, a doubled quote with
    // #65, continue, a case with a range and an else, hex and exponent numbers, string indexing
    // and copy.
    ExpectCutOrAlteredEndsCleanly(
        "program P; const K = 2; var i, n: integer; s: string; r: real;\n"
        "begin n := 0; s := 'a''b'#65; { c } (* d *) // e\n"
        "  for i := 1 to 3 do begin n := n + i * K; if odd(i) then s := s + IntToStr(i) else continue end;\n"
        "  repeat dec(n) until n <= 0; while n < 3 do inc(n);\n"
        "  case n of 1..2: r := 1.5e1; 3: r := $10 / 4 else r := -1 end; Out(s[2] + copy(s, 1, 2))\n"
        "end.");
    // The same with declarations in blocks.
    ExpectCutOrAlteredEndsCleanly(
        "var n: integer;\n"
        "begin var s := 'a'; const K: integer = 2;\n"
        "  for var i := 1 to 3 do begin var n: real := i * K; var a, b: string; s := s + FloatToStr(n) end;\n"
        "  begin var s: integer; for s := n to 2 do inc(n) end; Out(s + IntToStr(n))\n"
        "end.");
}

}  // namespace
}  // namespace mv
