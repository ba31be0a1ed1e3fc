// The time control script's host vocabulary, run through TTimeControl.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "engine/Observer.hpp"
#include "events/LunarEvents.hpp"
#include "events/PlanetPassages.hpp"
#include "events/PlanetPhenomena.hpp"
#include "events/RiseSet.hpp"
#include "events/SolarEvents.hpp"
#include "time/DeltaT.hpp"
#include "time/JulianDate.hpp"
#include "time/TextFormats.hpp"
#include "timecontrol/ScriptUI.hpp"
#include "timecontrol/TimeControl.hpp"

using namespace mv;

namespace {

// Converts degrees to radians in long double; the observer's latitude and longitude setters are
// given radians made with it.
constexpr long double Deg = std::numbers::pi_v<long double> / 180.0L;

// Records the captions of Input boxes (scripts show texts through them) and
// answers with a fixed text; Selection picks a fixed item.
class TRecordingUI : public TScriptUI {
public:
    // Every caption passed to Input, in call order; Show reads the last one to get a string a
    // script produced.
    std::vector<std::string> Captions;
    // The items Selection received, already split from the script's semicolon-separated text, as
    // InputSelectionAndGoTo expects.
    std::vector<std::string> SelectionItems;
    // The index the script passed in to Selection; it stays -1 until Selection is called.
    std::int32_t SelectionIndexIn = -1;
    // The text every Input call returns; read at the +1 h zone, this 12:00 is JD 2451545 - 1/24.
    std::string Answer = "2000-01-01 12:00";
    // The index Selection writes back, and whose item it returns; with 'Sun;Moon;Mars' that is
    // 'Mars'. It must be below the item count, because items is indexed directly.
    std::int32_t Pick = 2;

    // Ignores the position and default text, so only the caption and the fixed answer matter to
    // the tests.
    std::string Input(std::int32_t, std::int32_t, const std::string& caption, const std::string&) override
    {
        Captions.push_back(caption);
        return Answer;
    }
    // Acts as a selection box with an in/out index: it records the script's start index and
    // replaces it with Pick.
    std::string Selection(std::int32_t, std::int32_t, const std::string&, const std::vector<std::string>& items,
                          std::int32_t& index) override
    {
        SelectionItems = items;
        SelectionIndexIn = index;
        index = Pick;
        return items[static_cast<std::size_t>(Pick)];
    }
};

// Each test gets one observer, a TTimeControl built from it and the recording UI, installed before
// the test body runs.
class ScriptHostTest : public ::testing::Test {
protected:
    TObserverData observer;  // Berlin, standard time zone +1 h
    // Declared after observer, so observer is already built when tc is constructed from it.
    TTimeControl tc{observer};
    TRecordingUI ui;

    // Without SetUI, Input and Selection end the run with 'not available here', as the bare
    // TTimeControl in RunOutcomes shows.
    void SetUp() override { tc.SetUI(&ui); }

    // Replaces the whole script text before running it. A false result means an error, whose
    // message is in tc.InfoText().
    bool Run(const std::string& script)
    {
        tc.SetText(script);
        return tc.RunScript();
    }
    // Runs "begin <body> end;" and expects success.
    void RunOk(const std::string& body)
    {
        // The ASSERT only leaves RunOk, not the calling test, but it still marks the test failed
        // and prints the script with the info text.
        ASSERT_TRUE(Run("begin\n" + body + "\nend;")) << body << "\n" << tc.InfoText();
    }
    // The value of an expression after a run of `body` (for the state it sets).
    long double Eval(const std::string& expression)
    {
        // v stays 0 when evaluation fails, so the caller's comparison also fails, next to the
        // EXPECT message.
        long double v = 0;
        std::string message;
        EXPECT_TRUE(tc.EvaluateExpression(expression, v, message)) << expression << ": " << message;
        return v;
    }
    // Passes a string-valued expression as an Input caption to read it on the C++ side. Add(J2000)
    // keeps the list non-empty, so the run does not fail with 'Empty date/time list'.
    std::string Show(const std::string& textExpression)
    {
        ui.Captions.clear();
        RunOk("Input(0, 0, " + textExpression + ", ''); Add(J2000);");
        // "(none)" marks a run that never reached Input.
        return ui.Captions.empty() ? "(none)" : ui.Captions.back();
    }
};

}  // namespace

// Turns dialog data for hourly steps from today into a fixed script text and runs it. StepsA 24
// after JD0 and StepsB 0 before give 25 items, indexed 0..24, in the observer's +1 h zone.
TEST_F(ScriptHostTest, GeneratedHourlyScriptGivesTwentyFiveItemsFromLocalMidnight)
{
    TTimeDlgData d;
    d.Definition = 0;
    d.TimeScale = 0;
    d.TimeShift = "StdTimeZone";
    d.JD0 = "Today";
    d.StepsA = 24;
    d.StepsB = 0;
    d.StepSize = "0d 01:00";
    const std::string script = GenerateScript(d, observer);
    EXPECT_EQ(script,
              "begin\n"
              "  TimeScale := UT;\n"
              "  TimeShift := StdTimeZone;\n"
              "  JD0       := Today;\n"
              "  StepsA    := 24;\n"
              "  StepsB    := 0;\n"
              "  StepSize  := '0d 01:00';\n"
              "  CreateList;\n"
              "end;");
    // Today is sampled before and after the run, so a day change during the test still matches one
    // of them.
    const long double before = Today(3600);
    // ApplyTimeDlgData installs the generated text as the script; RunScript then executes it.
    ASSERT_TRUE(tc.ApplyTimeDlgData(d));
    ASSERT_TRUE(tc.RunScript()) << tc.InfoText();
    const long double after = Today(3600);
    const TDateTimeList& l = tc.List();
    EXPECT_EQ(tc.InfoText(), "Date/time list created with 25 items [0..24].");
    EXPECT_FALSE(tc.InfoIsError());
    ASSERT_EQ(l.Count(), 25);
    EXPECT_EQ(l.FirstIndex(), 0);
    EXPECT_FALSE(l.UseET());
    EXPECT_EQ(l.TimeShift(), 3600);
    // Items are compared as double, because the list stores them at double precision while Today
    // returns long double.
    EXPECT_TRUE(l.Items(0) == static_cast<double>(before) || l.Items(0) == static_cast<double>(after));
    TDateTimeRec midnight = JDToDateTime(l.Items(0), 3600);
    // The first item is local midnight: zero seconds into the day at +1 h.
    EXPECT_EQ(midnight.Hour * 3600 + midnight.Minute * 60 + midnight.Second, 0);
    // Consecutive items lie one hour, 1/24 day, apart.
    for (int k = 1; k <= 24; ++k) EXPECT_NEAR(static_cast<double>(l.Items(k) - l.Items(k - 1)), 1.0 / 24, 1e-9);
    // The generated script never sets a row, so Row stays NoRow.
    EXPECT_EQ(tc.Row(), TScriptHost::NoRow);
}

// Runs a script with a negative index range, then shows that each later run starts from the reset
// state, not from the previous run's settings.
TEST_F(ScriptHostTest, EditorSampleScriptAndResetBetweenRuns)
{
    // The sample of the editor settings; INTERVAL is the step size.
    ASSERT_TRUE(
        Run("begin\n"
            "TimeScale := UT;  // universal time\n"
            "TimeShift := GMT;\n"
            "JD0       := '2007-11-05  03:42';\n"
            "StepsA    := 200;\n"
            "StepsB    := 100;\n"
            "Interval  := '1d 12:00';  // 36 hours\n"
            "CreateList;\n"
            "end;"))
        << tc.InfoText();
    const TDateTimeList& l = tc.List();
    // StepsA 200 after JD0 and StepsB 100 before give 301 items, indexed -100..200.
    EXPECT_EQ(tc.InfoText(), "Date/time list created with 301 items [-100..200].");
    EXPECT_EQ(l.TimeShift(), 0);
    EXPECT_NEAR(static_cast<double>(l.Items(0)), 2454409.654166667, 1e-8);  // 2007-11-05 03:42 UT
    // Between the two ends lie 300 steps of 1.5 days.
    EXPECT_NEAR(static_cast<double>(l.Items(200) - l.Items(-100)), 300 * 1.5, 1e-8);
    // Reading StepSize gives 1.5 days, so the Interval assignment set the step size.
    EXPECT_NEAR(static_cast<double>(Eval("StepSize")), 1.5, 1e-12);

    // A second run starts from the reset state: an empty list, the
    // observer's zone, UT, sorted, JD0 1999-12-31 12h, one day.
    RunOk("TimeScale := ET; FirstIndex := 5; Sort := false; Add(JD0 + StepSize); Add(JD0);");
    EXPECT_EQ(l.Count(), 2);
    EXPECT_EQ(l.FirstIndex(), 5);
    EXPECT_TRUE(l.UseET());
    EXPECT_FALSE(l.Sort());
    // From the reset defaults JD0 2451544.0 and a one-day step, the first item is 2451545.0.
    EXPECT_EQ(l.Items(5), 2451545.0L);
    EXPECT_EQ(l.Items(6), 2451544.0L);
    EXPECT_EQ(l.TimeShift(), 3600);
    // A third run carries none of the second run's settings: ET, sort off and FirstIndex 5 are all
    // back to their defaults.
    RunOk("Add(J2000);");
    EXPECT_FALSE(l.UseET());
    EXPECT_TRUE(l.Sort());
    EXPECT_FALSE(l.ShowSeconds());
    EXPECT_EQ(l.FirstIndex(), 0);
    EXPECT_EQ(Eval("StepsA + StepsB"), 0);
    EXPECT_EQ(Eval("JD0"), 2451544.0L);
    EXPECT_EQ(Eval("JD1"), 2451544.0L);
    // Row reads as -9999 when no script line has set it.
    EXPECT_EQ(Eval("Row"), -9999);
}

// Sets each writable variable and reads it back, together with the read-only list statistics
// derived from the items.
TEST_F(ScriptHostTest, ReadableVariables)
{
    // '-3:30' is a shift of -12600 s. Date strings are read as local time at that shift, so
    // '2000-01-01 12:00' becomes 2451545.0 + 12600/86400.
    RunOk(
        "TimeShift := '-3:30'; ShowSeconds := true; Add('2000-01-01 12:00'); Add(J2000 + 2); Add(J2000 + 0.5);"
        "StepsA := 3; StepsB := 2; JD1 := '2001-01-01'; Row := -7;");
    EXPECT_EQ(tc.List().TimeShift(), -12600);
    // TimeShift reads back in days, not seconds.
    EXPECT_EQ(Eval("TimeShift"), -12600.0L / 86400.0L);
    EXPECT_EQ(Eval("Count"), 3);
    EXPECT_EQ(Eval("FirstIndex"), 0);
    EXPECT_EQ(Eval("LastIndex"), 2);
    // JDMin is the item given as a string; the numeric items J2000 + 0.5 and J2000 + 2 are taken
    // as they stand.
    EXPECT_NEAR(static_cast<double>(Eval("JDMin")), 2451545.0 + 12600.0 / 86400.0, 1e-9);  // 12:00 at -3:30
    EXPECT_EQ(Eval("JDMax"), 2451547.0L);
    // The sorted items are J2000 + 0.1458, J2000 + 0.5 and J2000 + 2, so the gaps are 0.354 and
    // 1.5 days.
    EXPECT_NEAR(static_cast<double>(Eval("IvlMin")), 0.5 - 12600.0 / 86400.0, 1e-9);
    EXPECT_NEAR(static_cast<double>(Eval("IvlMax")), 1.5, 1e-9);
    EXPECT_EQ(Eval("StepsA * 10 + StepsB"), 32);
    // A date string given to JD1 is also read at the shift: 2001-01-01 00:00 local is 2451910.5
    // plus 3.5 h.
    EXPECT_NEAR(static_cast<double>(Eval("JD1")), 2451910.5 + 12600.0 / 86400.0, 1e-9);
    EXPECT_EQ(Eval("Row"), -7);
    EXPECT_TRUE(tc.List().ShowSeconds());
    // TimeScale reads as 0 for UT and as nonzero after it is set to 1, so only J1900 is added. The
    // run is fresh, so the earlier items are gone.
    RunOk("if TimeScale then Add(J2000); TimeScale := 1; if TimeScale then Add(J1900);");
    EXPECT_EQ(tc.List().Count(), 1);
    EXPECT_EQ(tc.List().Items(0), 2415020.0L);

    // -12 h is the lower limit of the time shift, as a number of days.
    RunOk("TimeShift := -12 * hour; Add(J2000);");
    EXPECT_EQ(tc.List().TimeShift(), -43200);
}

// Each bad write or call ends the run with a message and the script line. Plain variables are
// named as spelled in the script; date-string errors name JD0 and JD1 in upper case.
TEST_F(ScriptHostTest, WriteErrorsNameTheIdentifierAsWrittenAndStopTheRun)
{
    // Each case pairs a statement with the exact message it must produce.
    struct {
        std::string statement, message;
    } cases[] = {
        {"StepsA := 1025", "StepsA out of range (0..1024)."},
        {"stepsb := -1", "stepsb out of range (0..1024)."},
        {"TimeShift := 13 * hour", "Time shift out of range (-0.5 .. 0.5)."},
        {"TimeShift := '12:00:01'", "Time shift out of range (-0.5 .. 0.5)."},
        {"TimeShift := 'half a day'", "Invalid time shift statement."},
        {"CoUnT := 5", "CoUnT is read-only."},
        {"LastIndex := 1", "LastIndex is read-only."},
        {"jdmin := 1", "jdmin is read-only."},
        {"JDMAX := 1", "JDMAX is read-only."},
        {"IvlMin := 1", "IvlMin is read-only."},
        {"IVLMax := 1", "IVLMax is read-only."},
        {"JD0 := 3000000", "JD0 (3000000.00) out of range (625673.50 .. 2816787.50)."},
        {"JD1 := 625673.4", "JD1 (625673.40) out of range (625673.50 .. 2816787.50)."},
        {"JD0 := 'the day after'", "JD0: Invalid date/time statement."},
        {"jd1 := '2000-13-01'", "JD1: Invalid date/time statement."},
        {"StepSize := 0", "Step size must be greater than zero."},
        {"StepSize := -1 * second", "Step size must be greater than zero."},
        {"StepSize := 100000.5", "Step size out of range (0..100000)."},
        {"StepSize := 'weekly'", "Invalid step size statement."},
        {"FirstIndex := 2147481600", "FirstIndex out of range (-2147483648..2147481599)."},
        {"Row := 2147483648", "Integer value out of range (2147483648)."},
        {"Add('soon')", "Invalid date/time statement."},
        {"Add(625673.0)", "Value to be added (625673.00) is out of range (625673.50 .. 2816787.50)."},
        {"GoTo('never')", "Invalid date/time statement."},
        {"Rise(Today, Earth)", "Invalid parameter (Body=0)."},
        {"Set(Today, 11)", "Invalid parameter (Body=11)."},
        {"Opposition(J2000, Venus)", "Invalid parameter (Body=2)."},
        {"Conjunction(J2000, Neptune)", "Invalid parameter (Body=7)."},
        {"InfConjunction(J2000, Mars)", "Invalid parameter (Body=3)."},
        {"GrEastElongation(J2000, Earth)", "Invalid parameter (Body=0)."},
        {"Aphelion(J2000, Pluto)", "Invalid parameter (Body=8)."},
        {"Node(J2000, Earth, Ascending)", "Invalid parameter (Body=0)."},
        {"LunarPhase(J2000, 4)", "Invalid parameter (Phase=4)."},
        {"LunarNode(J2000, 2)", "Invalid parameter (Node=2)."},
    };
    for (const auto& c : cases) {
        // The error sits in the third line; the item added before it stays.
        EXPECT_FALSE(Run("begin\n  Add(J2000);\n  " + c.statement + ";\n  Add(J1900);\nend;")) << c.statement;
        EXPECT_EQ(tc.InfoText(), "Error [Line 3]: " + c.message) << c.statement;
        EXPECT_TRUE(tc.InfoIsError());
        EXPECT_EQ(tc.ErrorLine(), 2);
        // The run stops at the error: Add(J1900) never runs, and only the J2000 item remains.
        EXPECT_EQ(tc.List().Count(), 1) << c.statement;
    }
    // Nothing was stored by a failed assignment.
    EXPECT_FALSE(Run("begin JD0 := J2000; StepsA := 7; StepSize := 2; TimeShift := '1:00'; StepsA := 2000; end;"));
    // StepsA := 2000 fails, and the 7 from the earlier assignment of that run remains readable.
    EXPECT_EQ(Eval("StepsA"), 7);
    EXPECT_FALSE(Run("begin StepsA := 7; JD0 := J2000; StepSize := 2; TimeShift := '2:00'; JD0 := 0; end;"));
    EXPECT_EQ(Eval("JD0"), 2451545.0L);
    EXPECT_FALSE(Run("begin StepSize := 2; TimeShift := '2:00'; StepSize := 0; end;"));
    // StepSize := 0 is rejected, so the 2 set earlier in the run remains.
    EXPECT_EQ(Eval("StepSize"), 2);
    EXPECT_FALSE(Run("begin TimeShift := '2:00'; TimeShift := 1; end;"));
    // 1 day is outside ±0.5 day, so the shift stays at '2:00', 7200 s.
    EXPECT_EQ(tc.List().TimeShift(), 7200);
}

// Covers runs that end without a list, interpreter errors, missing UI boxes, a cancelled run and a
// protected script.
TEST_F(ScriptHostTest, RunOutcomes)
{
    // A script that adds nothing is an error that belongs to no line, so ErrorLine is -1.
    EXPECT_FALSE(Run("begin\nend;"));
    EXPECT_EQ(tc.InfoText(), "Error: Empty date/time list.");
    EXPECT_TRUE(tc.InfoIsError());
    EXPECT_EQ(tc.ErrorLine(), -1);

    // NewScriptText, the text of a new script, adds nothing either.
    EXPECT_FALSE(Run(TTimeControl::NewScriptText));
    EXPECT_EQ(tc.InfoText(), "Error: Empty date/time list.");

    // Interpreter errors keep their own message and line.
    EXPECT_FALSE(Run("begin\n  Add(J2000);\n  NoSuchThing := 1;\nend;"));
    // rfind(prefix, 0) == 0 checks only the prefix, leaving the interpreter's own wording free.
    EXPECT_EQ(tc.InfoText().rfind("Error [Line 3]: ", 0), 0u) << tc.InfoText();
    EXPECT_EQ(tc.ErrorLine(), 2);

    // Input and Selection without boxes.
    TTimeControl bare(observer);
    bare.SetText("begin Add(Input(10, 20, 'Start', 'Today')); end;");
    EXPECT_FALSE(bare.RunScript());
    EXPECT_EQ(bare.InfoText(), "Error [Line 1]: Input boxes are not available here.");
    // Selection writes its index back through its last argument, so the script passes a declared
    // variable.
    bare.SetText("var i: integer;\nbegin\n  i := 0;\n  Selection(10, 20, 'Body', 'Sun;Moon', i);\nend;");
    EXPECT_FALSE(bare.RunScript());
    EXPECT_EQ(bare.InfoText(), "Error [Line 4]: Selection boxes are not available here.");

    // A cancelled run.
    std::atomic<bool> cancel{true};
    // The flag is already set when the run starts, so the endless loop is stopped rather than left
    // to hang the test.
    tc.SetCancelFlag(&cancel);
    EXPECT_FALSE(Run("begin Add(J2000); while true do Clear; end;"));
    EXPECT_TRUE(tc.InfoIsError());
    // Cleared before the local flag goes out of scope.
    tc.SetCancelFlag(nullptr);

    // A protected script is not replaced by the dialog's data.
    tc.SetText("begin Add(J2000); end;");
    tc.SetScriptIsProtected(true);
    // ApplyTimeDlgData refuses a protected script and returns false, and the text stays as it was.
    EXPECT_FALSE(tc.ApplyTimeDlgData(TTimeDlgData::DocumentDefaults()));
    EXPECT_EQ(tc.Text(), "begin Add(J2000); end;");
}

TEST_F(ScriptHostTest, InputSelectionAndGoTo)
{
    ASSERT_TRUE(
        Run("var i: integer; s: string;\n"
            "begin\n"
            "  Add(Input(10, 20, 'Start', 'Today'));\n"
            "  i := 1;\n"
            "  s := Selection(10, 20, 'Body', 'Sun;Moon;Mars', i);\n"
            "  if (s = 'Mars') and (i = 2) then Add(J2000 + 1);\n"
            "  Add(J2000 + 3);\n"
            "  GoTo(J2000 + 1.4);\n"
            "end;"))
        << tc.InfoText();
    // Only Input's caption is recorded; Selection's 'Body' goes elsewhere.
    EXPECT_EQ(ui.Captions, std::vector<std::string>{"Start"});
    EXPECT_EQ(ui.SelectionItems, (std::vector<std::string>{"Sun", "Moon", "Mars"}));
    // The script's i := 1 arrives as the start index. Pick 2 comes back, so s is 'Mars', i is 2
    // and J2000 + 1 is added.
    EXPECT_EQ(ui.SelectionIndexIn, 1);
    const TDateTimeList& l = tc.List();
    ASSERT_EQ(l.Count(), 3);
    EXPECT_NEAR(static_cast<double>(l.Items(0)), 2451545.0 - 1.0 / 24, 1e-9);  // the answer, 12:00 at +1 h
    EXPECT_EQ(l.Items(1), 2451546.0L);
    // The items are J2000 - 1/24, J2000 + 1 and J2000 + 3. GoTo(J2000 + 1.4) selects row 1, which
    // is both the nearest item and the last one before that instant.
    EXPECT_EQ(tc.Row(), 1);
    // GoTo adds nothing: the count stays 3.
    EXPECT_EQ(tc.InfoText(), "Date/time list created with 3 items [0..2].");
}

// Checks the script's constants and conversion functions against fixed values or against the same
// C++ routines.
TEST_F(ScriptHostTest, ConstantsAndTimeConversions)
{
    // Clear empties the list within a run, leaving only J1900.
    RunOk("Add(J2000); Clear; Add(J1900);");
    ASSERT_EQ(tc.List().Count(), 1);
    EXPECT_EQ(tc.List().Items(0), 2415020.0L);
    struct {
        const char* expression;
        long double value;
    } cases[] = {
        {"J2000 - J1900", 36525.0L},
        {"J2050 - J2000", 18262.5L},
        {"J2100 - J1950", 54787.5L},
        {"B1950", 2433282.423L},
        {"B2025 - B2000", 9131.055L},
        {"century", 36525.0L},
        {"day / second", 86400.0L},
        {"hour * 24 + minute * 1440", 2.0L},
        {"ET - UT", 1.0L},
        {"CEST * 24", 2.0L},
        {"NDT * 24", -2.5L},
        {"acdt * 24", 10.5L},
        {"HAST * 24", -10.0L},
        {"GMT + UTC + WET", 0.0L},
        {"Sun * 100 + Moon", 910.0L},
        {"Earth + Mercury + Venus + Mars + Jupiter + Saturn + Uranus + Neptune + Pluto", 36.0L},
        {"New + First * 10 + Full * 100 + Last * 1000", 3210.0L},
        {"Ascending * 10 + Descending", 1.0L},
        {"SynodicMonth", 29.53059L},
        {"Saros / Inex", 6585.3333L / 10572.0L},
        {"NepSidereal - NepTropical", 60189.52058L - 59799.900443625L},
        {"MarSynodic", 779.9361L},
        {"StdTimeZone", 3600.0L / 86400.0L},
        {"MeanLocalTime", static_cast<long double>(observer.LocalMeanTimeShift()) / 86400.0L},
        {"JulianDay(2000, 1, 1, 13, 0, 0)", 2451545.0L},  // 13:00 at +1 h
        {"JulianDay(-1, 1, 1, 1, 0, 0)", 1721057.5L},     // 1 BC
        {"StrToJD('2000-01-01 13:00')", 2451545.0L},
        {"JD('1957-10-04 20:26:24')", 2436116.31L},
        {"DHMS('1d 06:00')", 1.25L},
        {"DHMS('-0:30')", -1.0L / 48.0L},
        {"YearFromJD(2451544.5) * 10000 + MonthFromJD(2451544.5) * 100 + DayFromJD(2451544.5)", 20000101.0L},
        {"HourFromJD(2436116.31) * 10000 + MinuteFromJD(2436116.31) * 100 + SecondFromJD(2436116.31)", 202624.0L},
        {"YearFromJD(1721057.5)", -1.0L},
        {"deltaT(2451545)", deltaT(2451545.0L)},
        {"ETToUT(2451545)", ETToUT(2451545.0L)},
        {"UTToET('2000-01-01 13:00')", UTToET(2451545.0L)},
        {"UTToET(J2000) - ETToUT(J2000)", 2 * deltaT(2451545.0L)},
        {"UTToET(J1900) - ETToUT(J1900)", 2 * deltaT(2415020.0L)},
    };
    // The tolerance is 2e-9 times the value, and at least 2e-9. For a JD near 2.45e6 that allows
    // about 0.0049 day.
    for (const auto& c : cases) {
        long double v = Eval(c.expression);
        EXPECT_NEAR(static_cast<double>(v), static_cast<double>(c.value), 2e-9 * std::max(1.0L, std::fabs(c.value)))
            << c.expression;
    }
    // The two epoch differences are checked again for exact equality.
    EXPECT_EQ(Eval("J2000 - J1900"), 36525.0L);
    EXPECT_EQ(Eval("J2050 - J2000"), 18262.5L);

    const long double now = Now(3600);
    // Now is read once on each side; 2 s covers the time between the two readings.
    EXPECT_NEAR(static_cast<double>(Eval("Now")), static_cast<double>(now), 2.0 / 86400);
    long double today = Eval("Today");
    // The day may change between the script and this line, so either day matches.
    EXPECT_TRUE(today == Today(3600) || today == Today(3600) - 1);
    EXPECT_EQ(Eval("Tomorrow - Today"), 1.0L);

    // Shown strings use local time at +1 h: J2000, 12:00 UT, prints as 13:00, with two spaces
    // after the date.
    EXPECT_EQ(Show("JDToStr(J2000)"), "2000-01-01  13:00");
    EXPECT_EQ(Show("JDToDateStr(J2000 + 0.5)"), "2000-01-02");
    // The second argument chooses whether seconds are shown, so the 5 s appear only with true.
    EXPECT_EQ(Show("JDToTimeStr(J2000 + second * 5, false)"), "13:00");
    EXPECT_EQ(Show("JDToTimeStr(J2000 + second * 5, true)"), "13:00:05");
    // DHMSStr accepts either a number of days or a DHMS string.
    EXPECT_EQ(Show("DHMSStr(1.25)"), "1d 6:00:00");
    EXPECT_EQ(Show("DHMSStr('-0:30')"), "-0:30:00");
}

// Each event function must give what its C++ routine gives: converted to UT for a UT list, and
// left in ET for an ET list.
TEST_F(ScriptHostTest, EventFunctionsAgreeWithTheirRoutines)
{
    const long double t = 2460676.5L;  // 2025-01-01 00:00 UT
    // The lunar and phenomenon routines take the decimal year y, the passage routines take the ET
    // instant tET; the script functions are given the UT instant.
    const long double y = DecimalYearFromJD(t);
    const long double tET = UTToET(t);
    struct {
        std::string call;
        long double expectedET;
    } cases[] = {
        {"LunarPerigee(T)", LunarPerigee(y)},
        {"LunarApogee(T)", LunarApogee(y)},
        {"LunarNode(T, Descending)", LunarNode(1, y)},
        {"Node(T, Venus, Ascending)", Node(2, 0, tET)},
        {"Node(T, Neptune, Descending)", Node(7, 1, tET)},
        {"Aphelion(T, Earth)", Aphelion(0, tET)},
        {"Perihelion(T, Mars)", Perihelion(3, tET)},
        {"Perihelion(T, Jupiter)", Perihelion(4, tET)},
        {"Opposition(T, Mars)", PlanetPhenomenon(3, 1, prNext, y)},
        {"Opposition(T, Neptune)", PlanetPhenomenon(7, 1, prNext, y)},
        {"Conjunction(T, Saturn)", PlanetPhenomenon(5, 0, prNext, y)},
        {"SupConjunction(T, Mercury)", PlanetPhenomenon(1, 2, prNext, y)},
        {"InfConjunction(T, Venus)", PlanetPhenomenon(2, 3, prNext, y)},
        {"GrEastElongation(T, Mercury)", PlanetPhenomenon(1, 4, prNext, y)},
        {"GrWestElongation(T, Venus)", PlanetPhenomenon(2, 5, prNext, y)},
        {"SpringEquinox(2025)", EquinoxSolstice(2025, 0)},
        {"SummerSolstice(2025)", EquinoxSolstice(2025, 1)},
        {"AutumnEquinox(2025)", EquinoxSolstice(2025, 2)},
        {"WinterSolstice(-500)", EquinoxSolstice(-500, 3)},
        {"BeginOfBesselianYear(1950)", BeginOfBesselianYear(1950)},
    };
    long double worst = 0;
    for (const auto& c : cases) {
        // -1 means no result, as the table-end case below shows, so each expected value must be a
        // real instant.
        ASSERT_GT(c.expectedET, MinJD) << c.call;
        std::string call = c.call;
        // Replaces the T placeholder just after the opening parenthesis with the numeric start.
        if (auto p = call.find("(T"); p != std::string::npos) call.replace(p + 1, 1, "2460676.5");
        // UT list: converted with ETToUT; ET list: as the routine gives it.
        RunOk("Add(" + call + ");");
        EXPECT_NEAR(static_cast<double>(tc.List().Items(0)), static_cast<double>(ETToUT(c.expectedET)), 1e-8) << call;
        // worst tracks the largest difference over both time scales; it is printed in milliseconds
        // below.
        worst = std::max(worst, std::fabs(tc.List().Items(0) - ETToUT(c.expectedET)));
        RunOk("TimeScale := ET; Add(" + call + ");");
        EXPECT_NEAR(static_cast<double>(tc.List().Items(0)), static_cast<double>(c.expectedET), 1e-8) << call;
        worst = std::max(worst, std::fabs(tc.List().Items(0) - c.expectedET));
    }
    // 86400e3 converts days to milliseconds.
    std::cout << "event functions against their routines: largest difference " << static_cast<double>(worst * 86400e3)
              << " ms (double rounding of the list)\n";
    // The phenomena are the next after the instant.
    for (const char* f : {"Opposition(J2000, Jupiter)", "Conjunction(J2000, Mars)", "InfConjunction(J2000, Mercury)",
                          "GrWestElongation(J2000, Mercury)"})
        EXPECT_GT(Eval(std::string(f) + " - J2000"), 0) << f;

    // Past the end of a passage table: -1, unconverted.
    EXPECT_EQ(Eval("Aphelion(2816000, Neptune)"), Aphelion(7, UTToET(2816000.0L)));
}

TEST_F(ScriptHostTest, LunarPhaseIsTheFirstAfterTheInstant)
{
    // Full moon of 2000 January 21, 4:40 UT (the total lunar eclipse); Meeus
    // ch. 49 gives it within a minute (the published time is rounded to the minute).
    RunOk("Add(LunarPhase(J2000, Full));");
    // The tolerance is one minute, 1/1440 day.
    EXPECT_NEAR(static_cast<double>(tc.List().Items(0)), 2451564.694444, 1.0 / 1440);
    std::cout << "full moon 2000-01-21 04:40 UT: off by "
              << static_cast<double>(std::fabs(tc.List().Items(0) - 2451564.694444L) * 86400) << " s\n";

    // For starts across two lunations, in the Julian calendar era, at the
    // calendar reform and near AD 3000, each result is a phase of the
    // routine's series, lies after the start, and the previous one does not.
    const long double kPerYear = 12.3685L;
    long double worst = 0;
    for (int phase = 0; phase < 4; ++phase) {
        for (long double start :
             {2451545.0L, 2451548.7L, 2451552.4L, 2451556.1L, 2451559.8L, 2451563.5L, 2451567.2L, 2451570.9L,
              2451574.6L, 2451578.3L, 2451582.0L, 2451585.7L, 2451589.4L, 2451593.1L, 2451596.8L, 2451600.5L,
              2451604.2L, 1000000.3L, 1000011.1L, 1000019.9L, 2299150.5L, 2299160.5L, 2299170.5L, 2800000.7L}) {
            // The start passes through double and to_string, whose six decimals are enough for
            // these one-decimal starts.
            long double r =
                Eval("LunarPhase(" + std::to_string(static_cast<double>(start)) + ", " + std::to_string(phase) + ")");
            // s is the double value the script actually received.
            long double s = static_cast<double>(start);
            // k counts lunations from 2000 plus a quarter per phase. For phase 2 at year 2000.05:
            // round(0.618 - 0.5) + 0.5 gives k = 0.5.
            long double k = std::round((DecimalYearFromJD(r) - 2000) * kPerYear - phase / 4.0L) + phase / 4.0L;
            long double same = 0;
            bool found = false;
            // The rounded estimate can be off by one lunation, so both neighbours are tried as
            // well.
            for (long double dk : {-1.0L, 0.0L, 1.0L}) {
                if (std::fabs(ETToUT(LunarPhaseForK(phase, k + dk)) - r) < 1e-6L) {
                    same = k + dk;
                    found = true;
                }
            }
            ASSERT_TRUE(found) << "not a phase of the series: " << static_cast<double>(r);
            EXPECT_GT(r, s);
            // The phase before the matched one must not lie after the start, so r is the first
            // phase after s.
            EXPECT_LE(ETToUT(LunarPhaseForK(phase, same - 1)), s);
            worst = std::max(worst, r - s);
        }
    }
    // No result lies a full synodic month or more after its start.
    EXPECT_LT(worst, 29.9L);
}

// Rise, Culmination and Set give TRCSCalculator's instants for the same observer, and stay in UT
// even when TimeScale is ET.
TEST_F(ScriptHostTest, RiseCulminationSetUseTheObserverAndStayInUT)
{
    // Moves the shared observer; tc's results are compared with a calculator given the same
    // observer.
    observer.SetGeoLatitude(52.52L * Deg);
    observer.SetGeoLongitude(-13.40L * Deg);
    const long double start = 2460676.5L;
    TRCSCalculator rcs;
    rcs.SetObserver(observer);
    rcs.SetStartJD(start);
    for (int code : {9, 10, 5}) {
        // The script's Sun (9) and Moon (10) are numbered the other way round in the calculator,
        // so 9 and 10 are swapped; 5 is passed as it is.
        rcs.SetBody(code == 9 ? 10 : code == 10 ? 9 : code);
        rcs.Calculate();
        ASSERT_GT(rcs.RiseCount(), 0);
        ASSERT_GT(rcs.SetCount(), 0);
        const std::string b = std::to_string(code);
        // The expected values are unconverted calculator JDs for both scales, so ET lists must
        // hold UT too.
        for (const char* scale : {"UT", "ET"}) {
            RunOk(std::string("TimeScale := ") + scale + "; Add(Rise(2460676.5, " + b +
                  ")); Add(Culmination(2460676.5, " + b + ")); Add(Set(2460676.5, " + b + "));");
            const TDateTimeList& l = tc.List();
            std::vector<long double> expected = {rcs.Rise().JD(), rcs.Culmination().JD(), rcs.Set().JD()};
            // The list sorts its items, so the expected values are sorted to match by position.
            std::sort(expected.begin(), expected.end());
            ASSERT_EQ(l.Count(), 3);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(static_cast<double>(l.Items(k)), static_cast<double>(expected[static_cast<std::size_t>(k)]),
                            1e-8)
                    << code << " " << scale;
        }
    }
    // The Sun stays below the horizon at 80 N in December: no rise, -1.
    observer.SetGeoLatitude(80 * Deg);
    // -1 stands for an event that does not occur.
    EXPECT_EQ(Eval("Rise(JD('2025-12-21'), Sun)"), -1);
    EXPECT_EQ(Eval("Set(JD('2025-12-21'), Sun)"), -1);
}

// Runs the shipped script templates from the source tree and checks the shape of each list.
TEST_F(ScriptHostTest, ScriptTemplatesRun)
{
    auto load = [](const std::string& name) {
        // Binary mode keeps the file's line endings as stored.
        std::ifstream in(std::string(MV_SOURCE_DIR) + "/data/scripts/" + name, std::ios::binary);
        EXPECT_TRUE(in.good()) << name;
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const TDateTimeList& l = tc.List();

    ASSERT_TRUE(Run(load("Hourly today.tct"))) << tc.InfoText();
    EXPECT_EQ(l.Count(), 25);
    // The hourly template selects a row, so Row is not negative.
    EXPECT_GE(tc.Row(), 0);

    ASSERT_TRUE(Run(load("Daily this month.tct"))) << tc.InfoText();
    TDateTimeRec first = JDToDateTime(l.Items(0), 3600);
    EXPECT_EQ(first.Day, 1);
    EXPECT_EQ(l.Count(), DaysInMonth(first.Month, first.Year));
    EXPECT_EQ(JDToDateTime(l.Items(l.LastIndex()), 3600).Month, first.Month);
    // The selected row is the item for today's date.
    EXPECT_EQ(JDToDateTime(l.Items(tc.Row()), 3600).Day, JDToDateTime(Now(3600), 3600).Day);

    ASSERT_TRUE(Run(load("Next 12 full moons.tct"))) << tc.InfoText();
    ASSERT_EQ(l.Count(), 12);
    // Now(0) is UT, matching the UT list; the first full moon lies after now and within one
    // lunation.
    EXPECT_GT(l.Items(0), Now(0) - 1e-3);
    EXPECT_LT(l.Items(0), Now(0) + 29.9);
    // Successive full moons stay within 0.6 day of 29.53.
    for (int k = 1; k < 12; ++k) EXPECT_NEAR(static_cast<double>(l.Items(k) - l.Items(k - 1)), 29.53, 0.6);

    // The sunrise template over January only (a whole year takes seconds).
    std::string sun = load("Sunrise and sunset this year.tct");
    const std::string yearEnd = "JulianDay(YearFromJD(Today) + 1, 1, 1, 0, 0, 0)";
    ASSERT_NE(sun.find(yearEnd), std::string::npos);
    // Replaces the year's end with February 1, so the template covers January only.
    sun.replace(sun.find(yearEnd), yearEnd.size(), "JulianDay(YearFromJD(Today), 2, 1, 0, 0, 0)");
    ASSERT_TRUE(Run(sun)) << tc.InfoText();
    EXPECT_EQ(l.Count(), 2 * 31);  // Berlin: a rise and a set every day
    for (int k = 1; k < l.Count(); ++k) {
        // Events of January stay under 0.75 day apart and within the month.
        EXPECT_LT(l.Items(k) - l.Items(k - 1), 0.75L);
        EXPECT_EQ(JDToDateTime(l.Items(k), 3600).Month, 1);
    }
}

// Overflowing and huge arguments must end in an error message or in a list whose items are all
// finite.
TEST_F(ScriptHostTest, ExtremeArgumentsEndInMessagesNotInUndefinedResults)
{
    // Each run ends with a message of its own or a list within the valid range.
    const char* statements[] = {
        "Add(JulianDay(2147483647, 2147483647, 2147483647, 2147483647, 2147483647, 2147483647))",
        "Add(JulianDay(-2147483647, -5, 0, -2147483647, 0, 0))",
        "Add(YearFromJD(1e300) + MonthFromJD(-1e300) + DayFromJD(1e-300))",
        "Add(deltaT(1e300))",
        "Add(UTToET(-1e300))",
        "Add(Rise(1e300, Sun))",
        "Add(LunarPhase(1e300, Full))",
        "Add(LunarPhase(-1e300, New))",
        "Add(LunarPerigee(1e300) + LunarNode(-1e300, Ascending))",
        "Add(Aphelion(1e300, Neptune) + Node(-1e300, Mars, Descending))",
        "Add(Opposition(1e300, Mars) + GrEastElongation(-1e300, Venus))",
        "Add(SpringEquinox(2147483647) + BeginOfBesselianYear(-2147483647))",
        "Add(StrToJD('99999999-12-31 23:59'))",
        "Add(DHMS('2147483647d 23:59:59'))",
        "JD0 := J2000; StepSize := 1e-300; StepsA := 1024; StepsB := 1024; CreateList",
        "JD0 := '2999-12-31'; StepSize := 100000; StepsA := 1024; CreateList",
        "FirstIndex := 2147481599; JD0 := J2000; Add(J2000); Add(J1900)",
        "TimeShift := 1e308 * 10",
        "GoTo(-1e300); Add(J2000)",
        "Add(JDToStr(1e300))",
    };
    for (const char* s : statements) {
        // Each statement runs alone as the body of its own script.
        std::string script = std::string("begin\n  ") + s + ";\nend;";
        if (Run(script)) {
            const TDateTimeList& l = tc.List();
            // A successful run may keep only finite items.
            for (int k = l.FirstIndex(); k <= l.LastIndex(); ++k) EXPECT_TRUE(std::isfinite(l.Items(k))) << s;
        } else {
            EXPECT_TRUE(tc.InfoIsError()) << s;
            // A failed run must report an error whose text starts with "Error".
            EXPECT_EQ(tc.InfoText().rfind("Error", 0), 0u) << s << ": " << tc.InfoText();
        }
    }
}
