// The event calculator's lists: completeness over 1900 .. 2100 (no event
// skipped or repeated when listing forward), the zero row, the cell texts,
// descriptions, the time-shift field, the dialog's result texts, rise lists
// against libswe references (tests/events/data/riseset_swetest.txt), and the
// range ends and bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.hpp"
#include "common/Errors.hpp"
#include "engine/Observer.hpp"
#include "events/EventCalculator.hpp"
#include "events/LunarEvents.hpp"
#include "time/DeltaT.hpp"
#include "time/JulianDate.hpp"

namespace mv {
namespace {

using test::MessageOf;

// The span kJ2100 - kJ1900 is 73049 days, the span the expected event counts are computed over.
constexpr Extended kJ1900 = 2415020.5L;  // 1900-01-01 0h
constexpr Extended kJ2100 = 2488069.5L;  // 2100-01-01 0h

// Every event of spec from `first` to `last` (ET), listed forward in runs of
// 512 events, each run starting just after the last event of the previous.
// A run may begin with an event already listed: it is taken once.
std::vector<Extended> ListForward(const TEventSpec& spec, Extended first, Extended last)
{
    // ET listing keeps row times on the same scale as first and last. StepsB 0 lists nothing
    // before the start, and StepsA 512 is the largest step count Run accepts, so each run yields
    // up to 513 rows.
    TEventCalculator calc;
    calc.UseET = true;
    calc.StepsB = 0;
    calc.StepsA = 512;
    std::vector<Extended> events;
    // Listing starts two months early: only the events inside first .. last count.
    Extended start = first - 60.0L;
    // The loop ends when a run reaches last or adds no new event.
    while (start < last) {
        calc.StartJD = start;
        calc.Run(spec);
        // `before` is the last kept event. On the first run it lies far below first, so no row of
        // that run is taken as a repeat.
        Extended before = events.empty() ? first - 1e9L : events.back();
        std::size_t added = 0;
        for (const TEventRow& r : calc.Rows()) {
            // A row within 1e-6 day (about 0.09 s) of the last kept event counts as a repeat and
            // is dropped, as is any row earlier than it. Rows from the 60-day lead before first,
            // and rows at or past last, are also dropped.
            if (r.JD > before + 1e-6L && r.JD >= first && r.JD < last) {
                events.push_back(r.JD);
                before = r.JD;
                ++added;
            }
        }
        // Without this guard a run that adds nothing, such as the one after the last event before
        // `last`, would be repeated with the same start forever.
        if (added == 0) break;
        // The next run starts 1e-3 day (86.4 s) after the last kept event. Its first row may be
        // that same event again, and the `before` test drops it.
        start = events.back() + 1e-3L;
    }
    return events;
}

// One row of the completeness table: the spec to list, the allowed range of gaps between
// neighbouring events, and the mean period used to predict how many events 1900 .. 2100 should
// hold.
struct TCompleteness {
    const char* Name;
    TEventSpec Spec;
    Extended MinGap, MaxGap;  // days between neighbours
    Extended Period;          // mean days between events
};

TEST(EventCalculatorTest, ListsForwardSkipAndRepeatNothingFrom1900To2100)
{
    // Each spec reads {kind, variant, body}. The case names show the variant choosing, for
    // example, the equinox or solstice, the phase or the node, and the body numbers 1 Mercury, 2
    // Venus, 3 Mars, 4 Jupiter and 5 Saturn.
    const TCompleteness cases[] = {
        {"spring equinox", {TEventKind::EquinoxSolstice, 0, 0}, 365.0L, 365.5L, 365.2422L},
        {"winter solstice", {TEventKind::EquinoxSolstice, 3, 0}, 365.0L, 365.5L, 365.2422L},
        {"Besselian year", {TEventKind::BesselianYear, 0, 0}, 365.0L, 365.5L, 365.2422L},
        {"new moon", {TEventKind::LunarPhase, 0, 0}, 29.2L, 29.9L, 29.530589L},
        {"first quarter", {TEventKind::LunarPhase, 1, 0}, 29.0L, 30.1L, 29.530589L},
        {"full moon", {TEventKind::LunarPhase, 2, 0}, 29.2L, 29.9L, 29.530589L},
        {"perigee", {TEventKind::LunarPerigee, 0, 0}, 22.0L, 30.0L, 27.55455L},
        {"apogee", {TEventKind::LunarApogee, 0, 0}, 25.0L, 30.0L, 27.55455L},
        {"ascending node", {TEventKind::LunarNode, 0, 0}, 26.0L, 28.5L, 27.21222L},
        {"descending node", {TEventKind::LunarNode, 1, 0}, 26.0L, 28.5L, 27.21222L},
        {"Earth aphelion", {TEventKind::Aphelion, 0, 0}, 360.0L, 371.0L, 365.2596L},
        {"Earth perihelion", {TEventKind::Perihelion, 0, 0}, 360.0L, 371.0L, 365.2596L},
        {"Mercury perihelion", {TEventKind::Perihelion, 0, 1}, 87.9L, 88.1L, 87.969L},
        {"Venus ascending node", {TEventKind::Node, 0, 2}, 224.0L, 225.5L, 224.70L},
        {"Mars aphelion", {TEventKind::Aphelion, 0, 3}, 686.0L, 688.0L, 686.996L},
        {"Jupiter perihelion", {TEventKind::Perihelion, 0, 4}, 4000.0L, 4700.0L, 4332.6L},
        {"Saturn descending node", {TEventKind::Node, 1, 5}, 9500.0L, 12000.0L, 10759.0L},
        {"Mars opposition", {TEventKind::Phenomenon, 1, 3}, 760.0L, 812.0L, 779.9361L},
        {"Jupiter conjunction", {TEventKind::Phenomenon, 0, 4}, 390.0L, 410.0L, 398.884L},
        {"Mercury inferior conjunction", {TEventKind::Phenomenon, 3, 1}, 100.0L, 135.0L, 115.8775L},
        {"Venus greatest eastern elongation", {TEventKind::Phenomenon, 4, 2}, 570.0L, 600.0L, 583.9214L},
        {"Mercury greatest western elongation", {TEventKind::Phenomenon, 5, 1}, 95.0L, 135.0L, 115.8775L},
    };
    for (const auto& c : cases) {
        std::vector<Extended> ev = ListForward(c.Spec, kJ1900, kJ2100);
        ASSERT_GE(ev.size(), 2u) << c.Name;
        // The first gap replaces both starting values.
        Extended minGap = 1e9L, maxGap = 0.0L;
        for (std::size_t i = 1; i < ev.size(); ++i) {
            minGap = std::min(minGap, ev[i] - ev[i - 1]);
            maxGap = std::max(maxGap, ev[i] - ev[i - 1]);
        }
        // The expected count is span / period, for example 73049 / 365.2422 ≈ 200.0 equinoxes and
        // 73049 / 29.530589 ≈ 2473.7 new moons. With the tolerance of 1 below, 2473 or 2474 new
        // moons pass.
        Extended expected = (kJ2100 - kJ1900) / c.Period;
        // Prints a summary line per case so the counts and gap ranges can be read in the test
        // output.
        std::printf("%-36s %5zu events (span / period %.1f), gaps %.2f .. %.2f d\n", c.Name, ev.size(),
                    static_cast<double>(expected), static_cast<double>(minGap), static_cast<double>(maxGap));
        // A gap below MinGap means two rows too close together, that is, an event listed twice or
        // out of order. A gap above MaxGap means one was missed.
        EXPECT_GE(minGap, c.MinGap) << c.Name << ": an event repeated or out of order";
        EXPECT_LE(maxGap, c.MaxGap) << c.Name << ": an event skipped";
        EXPECT_NEAR(static_cast<double>(ev.size()), static_cast<double>(expected), 1.0) << c.Name;
    }
}

TEST(EventCalculatorTest, ZeroRowIsTheEventNearestTheStart)
{
    // Full moon 2000 January 21, 4:40 UT (published); a start eight hours
    // later still lists it first with StepsB 0.
    TEventCalculator calc;
    // TDateTimeRec is given as day, month, year, hour, so the start is 2000-01-21 12:00, about
    // seven hours after the full moon.
    calc.StartJD = JulianDay(TDateTimeRec{21, 1, 2000, 12, 0, 0, 0});
    calc.StepsB = 0;
    calc.StepsA = 2;
    calc.Run({TEventKind::LunarPhase, 2, 0});
    // Rows hold StepsB events before the zero row, the zero row, and StepsA after it: 0 + 1 + 2 =
    // 3.
    ASSERT_EQ(calc.Rows().size(), 3u);
    EXPECT_EQ(calc.ZeroRow(), 0);
    // Text starts with the date, two spaces and the time. The first 16 characters reach the tens
    // of minutes, "04:4".
    EXPECT_EQ(calc.Rows()[0].Text.substr(0, 16), "2000-01-21  04:4");
    EXPECT_EQ(calc.Counter(), "3 events found");
    EXPECT_EQ(calc.Description(), "full moon");

    // StepsB 2: the same full moon is row 2, preceded by those of November
    // and December 1999.
    calc.StepsB = 2;
    calc.Run({TEventKind::LunarPhase, 2, 0});
    // 2 + 1 + 2 = 5 rows, and ZeroRow equals StepsB.
    ASSERT_EQ(calc.Rows().size(), 5u);
    EXPECT_EQ(calc.ZeroRow(), 2);
    EXPECT_EQ(calc.Rows()[0].Text.substr(0, 10), "1999-11-23");
    EXPECT_EQ(calc.Rows()[2].Text.substr(0, 10), "2000-01-21");

    // Equinoxes: row StepsB is the start's year.
    calc.StepsB = 3;
    calc.StepsA = 1;
    // With StepsB 3 and StepsA 1 the spring equinoxes of 1997 .. 2001 are listed.
    calc.Run({TEventKind::EquinoxSolstice, 0, 0});
    ASSERT_EQ(calc.Rows().size(), 5u);
    EXPECT_EQ(calc.Rows()[3].Text.substr(0, 10), "2000-03-20");
    EXPECT_EQ(calc.Rows()[0].Text.substr(0, 10), "1997-03-20");
}

TEST(EventCalculatorTest, CellTextsByKind)
{
    TEventCalculator calc;
    calc.UseET = true;
    // 2451545.0 is 2000-01-01 12h, and 0.25 / 24 day adds 15 minutes.
    const Extended jd = 2451545.0L + 0.25L / 24.0L;  // 2000-01-01 12:15 ET
    struct {
        TEventSpec Spec;
        const char* Text;
    } cases[] = {
        {{TEventKind::EquinoxSolstice, 0, 0}, "2000-01-01  12:15:00"},
        {{TEventKind::LunarPhase, 2, 0}, "2000-01-01  12:15:00"},
        {{TEventKind::LunarPerigee, 0, 0}, "2000-01-01  12:15"},
        {{TEventKind::Rise, 0, 10}, "2000-01-01  12:15"},
        {{TEventKind::Aphelion, 0, 0}, "2000-01-01  12 h"},
        {{TEventKind::Node, 1, 3}, "2000-01-01  12 h"},
        {{TEventKind::Perihelion, 0, 7}, "2000-01-01"},
        {{TEventKind::Phenomenon, 1, 3}, "2000-01-01"},
    };
    // The precision of the cell text depends on the spec: seconds, minutes, whole hours with " h",
    // or date only. Perihelion of body 7 shows only the date while Earth's aphelion shows the
    // hour.
    for (const auto& c : cases) EXPECT_EQ(calc.CellText(c.Spec, jd, false), c.Text);

    // The time shift moves the text; UT converts with delta T (about 64 s in 2000).
    calc.TimeShift = 3600;
    // The time shift is in seconds, so 3600 moves the shown time one hour later.
    EXPECT_EQ(calc.CellText({TEventKind::LunarPerigee, 0, 0}, jd, false), "2000-01-01  13:15");
    calc.TimeShift = 0;
    calc.UseET = false;
    // UT = ET - delta T: 12:15:00 less about 64 s gives 12:13:56.
    EXPECT_EQ(calc.CellText({TEventKind::EquinoxSolstice, 0, 0}, jd, false), "2000-01-01  12:13:56");
    // A UT event (rise) is not converted again.
    EXPECT_EQ(calc.CellText({TEventKind::Rise, 0, 10}, jd, true), "2000-01-01  12:15");

    // Outside the dialog's valid range: parentheses; outside the program's: empty.
    calc.ValidFirstJD = 2451545.5L;
    // The third argument marks jd as already UT. A time before ValidFirstJD is still shown, but in
    // parentheses.
    EXPECT_EQ(calc.CellText({TEventKind::LunarPerigee, 0, 0}, jd, true), "(2000-01-01  12:15)");
    // -1, 0 and 2816787.6 (past kLastJD, 2816787.5) all give an empty cell.
    EXPECT_EQ(calc.CellText({TEventKind::LunarPerigee, 0, 0}, -1.0L, false), "");
    EXPECT_EQ(calc.CellText({TEventKind::LunarPerigee, 0, 0}, 0.0L, false), "");
    EXPECT_EQ(calc.CellText({TEventKind::LunarPerigee, 0, 0}, 2816787.6L, true), "");
}

TEST(EventCalculatorTest, Descriptions)
{
    struct {
        TEventSpec Spec;
        const char* Text;
    } cases[] = {
        {{TEventKind::EquinoxSolstice, 2, 0}, "autumnal equinox"},
        {{TEventKind::BesselianYear, 0, 0}, "start of Besselian year"},
        {{TEventKind::LunarPhase, 3, 0}, "last quarter"},
        {{TEventKind::LunarApogee, 0, 0}, "Moon: apogee passage"},
        {{TEventKind::LunarNode, 1, 0}, "Moon: descending node passage"},
        {{TEventKind::Perihelion, 0, 0}, "Earth: perihelion passage"},
        {{TEventKind::Aphelion, 0, 7}, "Neptune: aphelion passage"},
        {{TEventKind::Node, 0, 1}, "Mercury: ascending node passage"},
        {{TEventKind::Phenomenon, 5, 2}, "Venus: greatest western elongation"},
        {{TEventKind::Phenomenon, 2, 1}, "Mercury: superior conjunction"},
        {{TEventKind::Rise, 0, 9}, "Moon: rise time (Berlin (Germany))"},
        {{TEventKind::Set, 0, 10}, "Sun: set time (Berlin (Germany))"},
        {{TEventKind::Culmination, 0, 4}, "Jupiter: culmination time (Berlin (Germany))"},
    };
    // The place name is appended in parentheses only for rise, set and culmination. Passages and
    // phenomena carry the body name with a colon instead.
    for (const auto& c : cases) EXPECT_EQ(EventDescription(c.Spec, "Berlin (Germany)"), c.Text);
}

TEST(EventCalculatorTest, TimeShiftField)
{
    struct {
        const char* Text;
        std::int32_t Seconds;
        const char* Shown;
    } cases[] = {
        {"", 0, "0:00"},         {"GMT", 0, "0:00"},         {"gmt", 0, "0:00"},          {"-3:30", -12600, "-3:30"},
        {"1:05", 3900, "+1:05"}, {"1:10", 4200, "+1:10"},    {"+10:00", 36000, "+10:00"}, {"90", 5400, "+1:30"},
        {"-45", -2700, "-0:45"}, {"12:00", 43200, "+12:00"},
    };
    for (const auto& c : cases) {
        // 777 shows whether the parser wrote the output. Success must overwrite it, and failure
        // must leave it as is.
        std::int32_t s = 777;
        ASSERT_TRUE(ParseTimeShiftField(c.Text, s)) << c.Text;
        EXPECT_EQ(s, c.Seconds) << c.Text;
        EXPECT_EQ(TimeShiftFieldText(s), c.Shown) << c.Text;
    }
    // Unreadable or beyond 12 hours: the previous shift stays.
    for (const char* bad : {"abc", "1:xx", "1:75", "12:01", "-800", "1:-5", "+"}) {
        std::int32_t s = 777;
        EXPECT_FALSE(ParseTimeShiftField(bad, s)) << bad;
        EXPECT_EQ(s, 777) << bad;
    }
}

TEST(EventCalculatorTest, ResultTextsOfTheModes)
{
    // With StepsB 0 and StepsA 1, Run lists the next Earth aphelion after 2000-01-01 0h and the
    // one after it.
    TEventCalculator calc;
    calc.StartJD = 2451544.5L;
    calc.StepsB = 0;
    calc.StepsA = 1;
    calc.Run({TEventKind::Aphelion, 0, 0});
    ASSERT_EQ(calc.Rows().size(), 2u);
    // The result texts by mode, traced here: mode 0 gives the given row's text, mode 1 the whole
    // list under a "// description" header, mode 2 the given rows, and mode 3 an empty text. Lines
    // are joined with CRLF and no line ends the text.
    EXPECT_EQ(calc.ResultText(0, {1}), calc.Rows()[1].Text);
    EXPECT_EQ(calc.ResultText(1, {}),
              "// Earth: aphelion passage\r\n" + calc.Rows()[0].Text + "\r\n" + calc.Rows()[1].Text);
    EXPECT_EQ(calc.ResultText(2, {0, 1}), calc.Rows()[0].Text + "\r\n" + calc.Rows()[1].Text);
    EXPECT_EQ(calc.ResultText(3, {0}), "");
    // Earth aphelion 2000 July 3/4 (hour text); the time dialog reads it as hh:00.
    EXPECT_EQ(calc.Rows()[0].Text.substr(0, 8), "2000-07-");
    EXPECT_EQ(calc.Rows()[0].Text.substr(calc.Rows()[0].Text.size() - 2), " h");
    // An hour-only text gets ":00" so the time field can read it, while a date-only text passes
    // unchanged.
    EXPECT_EQ(EventTextForTimeField("2000-07-04  00 h"), "2000-07-04  00:00");
    EXPECT_EQ(EventTextForTimeField("2000-07-04"), "2000-07-04");
}

TEST(EventCalculatorTest, StartField)
{
    TEventCalculator calc;
    calc.TimeShift = 3600;
    // The start is typed in shifted local time: 12:00 with a 3600 s shift is stored as 11:00 UT.
    EXPECT_TRUE(calc.ReadStart("2024-03-20  12:00"));
    EXPECT_DOUBLE_EQ(static_cast<double>(calc.StartJD),
                     static_cast<double>(JulianDay(TDateTimeRec{20, 3, 2024, 11, 0, 0, 0})));
    // StartText shows only the date of the stored start.
    EXPECT_EQ(calc.StartText(), "2024-03-20");
    EXPECT_TRUE(calc.ReadStart("today"));
    EXPECT_DOUBLE_EQ(static_cast<double>(calc.StartJD), static_cast<double>(Today(3600)));
    // The keywords are matched without regard to case and use the same time shift.
    EXPECT_TRUE(calc.ReadStart("TOMORROW"));
    EXPECT_DOUBLE_EQ(static_cast<double>(calc.StartJD), static_cast<double>(Tomorrow(3600)));
    const Extended kept = calc.StartJD;
    // Each refused text leaves StartJD as it was.
    for (const char* bad : {"", "next week", "2024-13-45", "-5000-01-01"}) {
        EXPECT_FALSE(calc.ReadStart(bad)) << bad;
        EXPECT_EQ(calc.StartJD, kept) << bad;
    }
}

// Moonrise and sunset lists for Sydney in June 2025 against an exhaustive
// search on libswe's places: every reference event of the 28 days is listed,
// once, within a minute.
TEST(EventCalculatorTest, RiseAndSetListsMatchReferences)
{
    // MV_TEST_DIR supplies the test directory at build time.
    std::ifstream in(MV_TEST_DIR "/data/riseset_swetest.txt");
    ASSERT_TRUE(in) << "riseset_swetest.txt";
    // One reference line: observer number, body number, event letter (R rise, S set, C
    // culmination) and the event's JD.
    struct TRef {
        int Observer, Body;
        char Kind;
        double JD;
    };
    std::vector<TRef> refs;
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines and lines starting with '#' are skipped.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        // The classic locale keeps '.' as the decimal point whatever the global locale is.
        s.imbue(std::locale::classic());
        TRef r{};
        s >> r.Observer >> r.Body >> r.Kind >> r.JD;
        refs.push_back(r);
    }
    const Extended start = 2460827.5L;  // 2025-06-01 0h UT
    struct {
        TEventKind Kind;
        std::int32_t Body;
        char RefKind;
    } cases[] = {{TEventKind::Rise, 9, 'R'}, {TEventKind::Set, 10, 'S'}, {TEventKind::Culmination, 9, 'C'}};
    double worst = 0.0;
    double worstCulmination = 0.0;
    for (const auto& c : cases) {
        TEventCalculator calc;
        // Angles are set in radians. Sydney's 151.21° east enters with a minus sign.
        calc.Observer().SetGeoLatitude(-33.87L * 3.14159265358979323846L / 180.0L);
        calc.Observer().SetGeoLongitude(-151.21L * 3.14159265358979323846L / 180.0L);
        calc.StartJD = start;
        calc.StepsB = 0;
        calc.StepsA = 27;
        calc.Run({c.Kind, 0, c.Body});
        std::vector<double> expected;
        for (const TRef& r : refs)
            if (r.Observer == 1 && r.Body == c.Body && r.Kind == c.RefKind && r.JD >= 2460827.5 && r.JD < 2460855.5)
                expected.push_back(r.JD);
        // An equal count, with each row within tolerance of the reference at the same index, shows
        // nothing skipped or listed twice.
        ASSERT_EQ(calc.Rows().size(), expected.size()) << c.RefKind;
        EXPECT_EQ(calc.Counter(), std::to_string(expected.size()) + " events found");
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // Rise, set and culmination rows are produced in UT.
            EXPECT_TRUE(calc.Rows()[i].IsUT);
            // Days times 1440 gives the difference in minutes.
            double diff = std::fabs(static_cast<double>(calc.Rows()[i].JD) - expected[i]) * 1440.0;
            const bool culmination = c.Kind == TEventKind::Culmination;
            (culmination ? worstCulmination : worst) = std::max(culmination ? worstCulmination : worst, diff);
            // Culminations are the altitude's maximum: within 5 s.
            EXPECT_LT(diff, culmination ? 5.0 / 60.0 : 1.0) << c.RefKind << " " << i;
        }
    }
    // The culmination maximum is printed in seconds (minutes × 60).
    std::printf("rise/set lists vs libswe: largest difference %.3f min; culminations %.1f s\n", worst,
                worstCulmination * 60.0);
}

TEST(EventCalculatorTest, BadInputAndRangeEnds)
{
    TEventCalculator calc;
    // Bodies outside the calculator's tree.
    EXPECT_EQ(MessageOf([&] { calc.Run({TEventKind::Rise, 0, 2}); }), "Invalid parameter (Body=2).");
    EXPECT_EQ(MessageOf([&] { calc.Run({TEventKind::Phenomenon, 1, 1}); }), "Invalid parameter (Body=1).");
    EXPECT_EQ(MessageOf([&] { calc.Run({TEventKind::Phenomenon, 4, 3}); }), "Invalid parameter (Body=3).");
    EXPECT_EQ(MessageOf([&] { calc.Run({TEventKind::Node, 0, 0}); }), "Invalid parameter (Body=0).");
    EXPECT_EQ(MessageOf([&] { calc.Run({TEventKind::Aphelion, 0, 8}); }), "Invalid parameter (Body=8).");
    // A phase variant of 4 is outside 0 .. 3 and is refused without naming a body.
    EXPECT_EQ(MessageOf([&] { calc.Run({TEventKind::LunarPhase, 4, 0}); }), "Invalid parameter.");

    // Steps are clamped to 0 .. 512.
    calc.StepsA = 600;
    calc.StepsB = -3;
    calc.Run({TEventKind::BesselianYear, 0, 0});
    EXPECT_EQ(calc.StepsA, 512);
    EXPECT_EQ(calc.StepsB, 0);
    // The clamped steps give 0 + 1 + 512 = 513 rows.
    EXPECT_EQ(calc.Rows().size(), 513u);

    // Near the end of the range every list stops at 2816787.5, also the
    // passage tables that end there (-1 past the end) and the year lists.
    calc.StartJD = 2816700.5L;
    calc.StepsB = 3;
    calc.StepsA = 512;
    const TEventSpec specs[] = {{TEventKind::LunarPhase, 2, 0}, {TEventKind::LunarPerigee, 0, 0},
                                {TEventKind::Aphelion, 0, 7},   {TEventKind::Node, 0, 6},
                                {TEventKind::Phenomenon, 1, 5}, {TEventKind::EquinoxSolstice, 1, 0},
                                {TEventKind::Perihelion, 0, 1}, {TEventKind::Rise, 0, 10}};
    for (const auto& s : specs) {
        calc.Run(s);
        // No list can exceed StepsB + 1 + StepsA = 516 rows, well below 520.
        EXPECT_LE(calc.Rows().size(), 520u);
        for (const TEventRow& r : calc.Rows()) EXPECT_LE(r.JD, TEventCalculator::kLastJD);
    }
    // At the start of the range the first trial is raised to 625673.5.
    calc.StartJD = 625700.5L;
    calc.StepsB = 12;
    calc.StepsA = 2;
    calc.Run({TEventKind::LunarPhase, 0, 0});
    EXPECT_FALSE(calc.Rows().empty());
    calc.Run({TEventKind::Perihelion, 0, 0});
    for (const TEventRow& r : calc.Rows()) EXPECT_GE(r.JD, 625673.5L);

    // A start outside the range (NaN too) is refused.
    calc.StartJD = std::numeric_limits<Extended>::quiet_NaN();
    // Only the message prefix is compared for NaN, because the text of the NaN value itself is not
    // checked.
    EXPECT_EQ(MessageOf([&] { calc.Run({TEventKind::LunarPhase, 0, 0}); }).substr(0, 24), "Starting date out of ran");
    calc.StartJD = 2816788.5L;
    // The refused start is quoted with two decimals.
    EXPECT_EQ(MessageOf([&] { calc.Run({TEventKind::LunarPhase, 0, 0}); }), "Starting date out of range (2816788.50).");

    // Cancelling through the progress callback stops the run.
    calc.StartJD = 2451544.5L;
    calc.StepsA = 100;
    // The callback receives the count done and returns false once 5 are done, which cancels the
    // run. The second argument is ignored here.
    calc.OnProgress = [](std::int32_t done, std::int32_t) { return done < 5; };
    calc.Run({TEventKind::Rise, 0, 9});
    // Of the 101 rows asked for, at most 10 are produced once the run is cancelled.
    EXPECT_LE(calc.Rows().size(), 10u);
}

}  // namespace
}  // namespace mv
