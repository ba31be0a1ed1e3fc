// The time span dialog's data: defaults, generated scripts and the checks on OK.
#include <gtest/gtest.h>

#include <string>

#include "engine/Observer.hpp"
#include "time/JulianDate.hpp"
#include "timecontrol/TimeControl.hpp"
#include "timecontrol/TimeDlgData.hpp"

using namespace mv;

namespace {

constexpr long double First = 625673.5L, Last = 2816787.5L;

// Builds a Definition 0 record (a start plus step counts before and after it) on the UT scale
// (TimeScale 0 generates "TimeScale := UT") with a zero shift. Every other field keeps its
// default-constructed value, so JD stays as constructed; cases[2] leaves it untouched and its
// expected script has no GoTo line.
TTimeDlgData Def0(const std::string& jd0, std::int32_t a, std::int32_t b, const std::string& step)
{
    TTimeDlgData d;
    d.Definition = 0;
    d.TimeScale = 0;
    d.TimeShift = "0:00";
    d.JD0 = jd0;
    d.StepsA = a;
    d.StepsB = b;
    d.StepSize = step;
    return d;
}

}  // namespace

TEST(TimeDlgData, Defaults)
{
    // The frame and document defaults write the same settings in different text forms, such as "1d
    // 00:00:00" against "1d 00:00" and "StdTimeZone" against "00:00".
    TTimeDlgData f = TTimeDlgData::FrameDefaults();
    EXPECT_EQ(f.Definition, 0);
    EXPECT_EQ(f.TimeScale, 1);
    EXPECT_EQ(f.TimeShift, "StdTimeZone");
    EXPECT_EQ(f.JD0, "Today");
    EXPECT_EQ(f.JD1, "Tomorrow");
    EXPECT_EQ(f.JD, "");
    EXPECT_EQ(f.StepsA, 0);
    EXPECT_EQ(f.StepsB, 0);
    EXPECT_EQ(f.StepSize, "1d 00:00:00");
    EXPECT_EQ(f.Discrete, "");
    TTimeDlgData d = TTimeDlgData::DocumentDefaults();
    EXPECT_EQ(d.TimeShift, "00:00");
    EXPECT_EQ(d.JD, "JD0");
    EXPECT_EQ(d.StepSize, "1d 00:00");
    EXPECT_EQ(d.JD0, "Today");
    EXPECT_EQ(d.TimeScale, 1);

    // A new frame holds the script of its defaults, which runs.
    TObserverData obs;
    // A new control starts from the frame defaults, and its text is exactly what GenerateScript
    // produces for them with the same observer.
    TTimeControl tc(obs);
    EXPECT_EQ(tc.TimeDlgData(), f);
    EXPECT_EQ(tc.Text(), GenerateScript(f, obs));
    EXPECT_TRUE(tc.RunScript()) << tc.InfoText();
    // StepsA and StepsB both zero leave only the start itself, so the list has one item at index
    // 0.
    EXPECT_EQ(tc.InfoText(), "Date/time list created with 1 items [0..0].");
    // TimeScale 1 selects ET, as the "TimeScale := ET" line in cases[0] shows.
    EXPECT_TRUE(tc.List().UseET());
}

TEST(TimeDlgData, GeneratedScripts)
{
    TObserverData obs;
    struct {
        TTimeDlgData data;
        std::string script;
    } cases[4];
    // Definition 0 with quoted texts and a go-to date.
    cases[0].data = Def0("2025-03-01 06:00", 10, 5, "6:00");
    cases[0].data.TimeScale = 1;
    cases[0].data.TimeShift = "-3:30";
    cases[0].data.JD = "2025-03-02";
    // Literal date, time and step texts are quoted, while names and expressions such as CET,
    // SynodicMonth or JD('...') are written bare. A literal go-to date is wrapped as
    // GoTo(JD('...')), and a bare name becomes GoTo(JD0).
    cases[0].script =
        "begin\n  TimeScale := ET;\n  TimeShift := '-3:30';\n  JD0       := '2025-03-01 06:00';\n"
        "  StepsA    := 10;\n  StepsB    := 5;\n  StepSize  := '6:00';\n  CreateList;\n"
        "  GoTo(JD('2025-03-02'));\nend;";
    // Definition 1 forward, expressions unquoted, go-to expression.
    cases[1].data = Def0("JD('2025-01-01')", 0, 0, "SynodicMonth");
    cases[1].data.Definition = 1;
    cases[1].data.JD1 = "JD('2026-01-01')";
    cases[1].data.TimeShift = "CET";
    cases[1].data.JD = "JD0";
    // With JD1 after JD0, the script computes StepsA from the span and sets StepsB to 0.
    cases[1].script =
        "begin\n  TimeScale := UT;\n  TimeShift := CET;\n  JD0       := JD('2025-01-01');\n"
        "  JD1       := JD('2026-01-01');\n  StepSize  := SynodicMonth;\n"
        "  StepsA    := round((JD1 - JD0) / StepSize);\n  StepsB    := 0;\n  CreateList;\n  GoTo(JD0);\nend;";
    // Definition 1 backward.
    cases[2].data = Def0("2025-12-31", 0, 0, "7");
    cases[2].data.Definition = 1;
    cases[2].data.JD1 = "2025-01-01";
    // With JD1 before JD0, the roles swap: StepsA is 0 and StepsB takes the rounded count.
    cases[2].script =
        "begin\n  TimeScale := UT;\n  TimeShift := '0:00';\n  JD0       := '2025-12-31';\n"
        "  JD1       := '2025-01-01';\n  StepSize  := '7';\n"
        "  StepsA    := 0;\n  StepsB    := round((JD0 - JD1) / StepSize);\n  CreateList;\nend;";
    // Definition 2: values, comments, empty lines, a quote in a value.
    cases[3].data = Def0("", 0, 0, "");
    cases[3].data.Definition = 2;
    // The CRLF lines come out as follows: comments are kept, and the blank line stays as an
    // indented empty line. The padded number is trimmed, and the apostrophe is doubled inside the
    // quotes. A "Sort := true;" line comes first.
    cases[3].data.Discrete = "// full moons\r\n2025-01-13 23:27  // Wolf Moon\r\n\r\n 2460730.5 \r\nit's\r\n";
    cases[3].script =
        "begin\n  TimeScale := UT;\n  TimeShift := '0:00';\n  Sort := true;\n  // full moons\n"
        "  Add('2025-01-13 23:27');  // Wolf Moon\n  \n  Add('2460730.5');\n  Add('it''s');\nend;";
    for (const auto& c : cases) EXPECT_EQ(GenerateScript(c.data, obs), c.script);

    // The generated scripts run to the lists they describe.
    TTimeControl tc(obs);
    ASSERT_TRUE(tc.ApplyTimeDlgData(cases[0].data));
    ASSERT_TRUE(tc.RunScript()) << tc.InfoText();
    // 5 steps before, 10 after, plus the start itself: 5 + 10 + 1 = 16 items, indexed -5..10.
    EXPECT_EQ(tc.InfoText(), "Date/time list created with 16 items [-5..10].");
    // The shift is stored in seconds: -3:30 gives -3.5 h x 3600 = -12600.
    EXPECT_EQ(tc.List().TimeShift(), -12600);
    EXPECT_TRUE(tc.List().UseET());
    EXPECT_EQ(tc.Row(), 3);  // 2025-03-02 0:00 is three steps after 2025-03-01 6:00

    ASSERT_TRUE(tc.ApplyTimeDlgData(cases[1].data));
    ASSERT_TRUE(tc.RunScript()) << tc.InfoText();
    EXPECT_EQ(tc.List().Count(), 13);  // round(365 / 29.53) = 12 steps
    // GoTo(JD0) selects the start item, which is row 0.
    EXPECT_EQ(tc.Row(), 0);

    ASSERT_TRUE(tc.ApplyTimeDlgData(cases[2].data));
    ASSERT_TRUE(tc.RunScript()) << tc.InfoText();
    // 2025-12-31 back to 2025-01-01 is 364 days; 364 / 7 = 52 steps before the start, so there are
    // 53 items from -52 to 0.
    EXPECT_EQ(tc.InfoText(), "Date/time list created with 53 items [-52..0].");

    ASSERT_TRUE(tc.ApplyTimeDlgData(cases[3].data));
    EXPECT_FALSE(tc.RunScript());
    EXPECT_EQ(tc.InfoText(), "Error [Line 9]: Invalid date/time statement.");
    // The two Adds that ran before the failing line remain in the list.
    EXPECT_EQ(tc.List().Count(), 2);
}

TEST(TimeDlgData, ChecksGiveTheFirstFailingMessage)
{
    TObserverData obs;
    // Definition 1 record: start, end and step size, with both counts zero.
    auto def1 = [](const std::string& jd0, const std::string& jd1, const std::string& step) {
        TTimeDlgData d = Def0(jd0, 0, 0, step);
        d.Definition = 1;
        d.JD1 = jd1;
        return d;
    };
    // Definition 2 record, whose only input is the newline-separated Discrete text.
    auto discrete = [](const std::string& lines) {
        TTimeDlgData d = Def0("", 0, 0, "");
        d.Definition = 2;
        d.Discrete = lines;
        return d;
    };
    // Takes the record by value, so each case edits its own copy.
    auto with = [](TTimeDlgData d, auto change) {
        change(d);
        return d;
    };
    // The expected results imply several limits. A shift of -12:00 is accepted while 13:00 is not,
    // so -0.5 day itself is allowed. A step of 0.000009 day counts as not greater than zero, while
    // one second (about 0.0000116 day) passes. From 2025-01-01 to 2027-11-21 is 1054 days, past
    // the limit of 1024, while 2027-10-21 gives 1023. From 2999-12-01, 31 steps of one day end on
    // Last exactly, but 32 steps pass it. From -2999-01-03, 2 steps back reach First.
    struct {
        TTimeDlgData data;
        std::string message;
    } cases[] = {
        {Def0("Today", 24, 0, "0d 01:00"), ""},
        {TTimeDlgData::FrameDefaults(), ""},
        {TTimeDlgData::DocumentDefaults(), ""},
        {Def0("Rise(Today, Sun)", 0, 0, "1"), ""},
        {Def0("Today", 1025, 0, "1"), "Number of steps out of range (0..1024)"},
        {Def0("Today", 0, -1, "1"), "Number of steps out of range (0..1024)"},
        {with(Def0("Today", 1, 0, "1"), [](TTimeDlgData& d) { d.TimeShift = "Nowhere"; }),
         "Time shift: Error in expression."},
        {with(Def0("Today", 1, 0, "1"), [](TTimeDlgData& d) { d.TimeShift = ""; }), "Time shift: Error in expression."},
        {with(Def0("Today", 1, 0, "1"), [](TTimeDlgData& d) { d.TimeShift = "13:00"; }),
         "Time shift out of range (-0.5 .. 0.5)."},
        {with(Def0("Today", 1, 0, "1"), [](TTimeDlgData& d) { d.TimeShift = "-12:00"; }), ""},
        {with(Def0("Today", 1, 0, "1"), [](TTimeDlgData& d) { d.TimeShift = "NFT + hour"; }),
         "Time shift out of range (-0.5 .. 0.5)."},
        {Def0("Today", 1, 0, "fortnight"), "Step size: Error in expression."},
        {Def0("Today", 1, 0, "0:00"), "Step size must be greater than zero."},
        {Def0("Today", 1, 0, "0.000009"), "Step size must be greater than zero."},
        {Def0("Today", 1, 0, "second"), ""},
        {Def0("Today", 1, 0, "100000.1"), "Step size out of range (maximum is 100000)."},
        {Def0("yesterday", 1, 0, "1"), "Start time: Error in expression."},
        {Def0("3000-01-01 00:01", 1, 0, "1"),
         "Start time (2816787.50) out of range (625673.50 .. 2816787.50)\r\nor invalid date/time statement."},
        {Def0("625673", 0, 0, "1"),
         "Start time (625673.00) out of range (625673.50 .. 2816787.50)\r\nor invalid date/time statement."},
        {def1("2025-01-01", "Someday", "1"), "End time: Error in expression."},
        {def1("2025-01-01", "3001-01-01", "1"),
         "End time (2817152.50) out of range (625673.50 .. 2816787.50)\r\nor invalid date/time statement."},
        {with(Def0("Today", 1, 0, "1"), [](TTimeDlgData& d) { d.JD = "JD0 +"; }), "Go to: Error in expression."},
        {with(Def0("Today", 1, 0, "1"), [](TTimeDlgData& d) { d.JD = "JD0 + 1"; }), ""},
        {with(Def0("2000-01-01 12:00", 1, 0, "1"), [](TTimeDlgData& d) { d.JD = "1e7"; }),
         "Go to: Time (10000000.00) out of range (625673.50 .. 2816787.50)\r\nor invalid date/time statement."},
        {def1("2025-01-01", "2027-11-21", "1"),
         "The current settings requires 1054 steps while the maximum number of steps is 1024."},
        {def1("2027-11-21", "2025-01-01", "1"),
         "The current settings requires 1054 steps while the maximum number of steps is 1024."},
        {def1("2025-01-01", "2027-10-21", "1"), ""},
        {Def0("2999-12-01", 31, 0, "1"), ""},
        {Def0("2999-12-01", 32, 0, "1"), "The current settings exceeds the valid time range (625673.50 .. 2816787.50)"},
        {Def0("-2999-01-03", 0, 2, "1"), ""},  // 3000 BC January 1 is the first instant
        {Def0("-2999-01-03", 0, 3, "1"), "The current settings exceeds the valid time range (625673.50 .. 2816787.50)"},
        {discrete("2025-01-01\n2451545.5  // J2000 + 0.5\n"), ""},
        {discrete("// nothing\n\n   \n"), "The list must contain at least one item."},
        {discrete(""), "The list must contain at least one item."},
        {discrete("2025-01-01\nTomorrow"), "Error in date/time expression."},
        {discrete("2025-02-30"), "Error in date/time expression."},
        {discrete("2025-01-01\n9e6"),
         "Time value (9000000.00) out of range (625673.50 .. 2816787.50)\r\nor invalid date/time statement."},
    };
    // An empty string means the record passed every check. The streamed fields identify the
    // failing case.
    for (const auto& c : cases)
        EXPECT_EQ(CheckTimeDlgData(c.data, obs, First, Last), c.message)
            << c.data.Definition << " " << c.data.JD0 << " " << c.data.StepSize << " " << c.data.Discrete;

    // The engine's own range (a JPL file) narrows every check.
    EXPECT_EQ(CheckTimeDlgData(Def0("2025-01-01", 0, 0, "1"), obs, 2451536.5L, 2451904.5L),
              "Start time (2460676.50) out of range (2451536.50 .. 2451904.50)\r\nor invalid date/time statement.");
}
