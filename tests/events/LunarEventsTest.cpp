// Lunar phases, perigee and apogee, node passages (Meeus ch. 49-51) against
// root searches on libswe's JPL DE431-based places
// (tests/events/data/lunar_events_swe.txt, tools/refdata/make_lunar_event_refs.c),
// the book's worked examples, published 2024 phase times, and the rules that
// choose the event from the decimal year.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "events/LunarEvents.hpp"
#include "time/JulianDate.hpp"

namespace mv {
namespace {

constexpr Extended NaN = std::numeric_limits<Extended>::quiet_NaN();
constexpr Extended Inf = std::numeric_limits<Extended>::infinity();
constexpr Extended Minute = 1.0L / 1440.0L;

// Reference kinds: 0..3 phases, 4 perigee, 5 apogee, 6 ascending, 7 descending node.
const char* const KindNames[8] = {"new moon", "first quarter", "full moon",      "last quarter",
                                  "perigee",  "apogee",        "ascending node", "descending node"};

struct TRef {
    int Kind;
    Extended JD;
};

std::vector<TRef> ReadReference()
{
    std::ifstream in(std::string(MV_TEST_DIR) + "/data/lunar_events_swe.txt");
    std::vector<TRef> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        s.imbue(std::locale::classic());
        std::string tag;
        int kind = -1;
        double jd = 0;
        s >> tag >> kind >> jd;
        if (s && tag == "L" && kind >= 0 && kind < 8) out.push_back({kind, jd});
    }
    return out;
}

Extended Event(int kind, Extended y)
{
    if (kind < 4) return LunarPhase(kind, y);
    if (kind == 4) return LunarPerigee(y);
    if (kind == 5) return LunarApogee(y);
    return LunarNode(kind - 6, y);
}

bool Modern(Extended jd)
{
    return jd > 2415020.5L && jd < 2488070.5L;
}  // 1900 .. 2100

// Worst differences (minutes) of the Meeus instants from the reference, per kind,
// in 1900 .. 2100 and at the far epochs (-2500 .. 2950). The event compared is
// the one of the series nearest the reference (decimal years around it), so this
// checks the formulas alone; the choice of the event is tested below.
TEST(LunarEventsTest, MeeusInstantsAgainstLibswe)
{
    const std::vector<TRef> ref = ReadReference();
    ASSERT_GT(ref.size(), 600u);
    // Meeus's stated accuracy near the present, with a margin: phases under a
    // minute, perigee about half an hour, apogee a few minutes, nodes a few minutes.
    const Extended modernLimit[8] = {1.0L, 1.0L, 1.0L, 1.0L, 35.0L, 6.0L, 6.0L, 6.0L};
    // Far from AD 2000 (to 2500 BC and AD 2950) the mean motions' polynomials
    // add a few minutes.
    const Extended farLimit[8] = {10.0L, 10.0L, 10.0L, 10.0L, 60.0L, 15.0L, 15.0L, 15.0L};
    std::array<Extended, 8> worstModern{}, worstFar{};
    std::array<int, 8> count{};
    for (const TRef& r : ref) {
        Extended best = Inf;
        for (int d = -32; d <= 32; d += 2) {
            const Extended jd = Event(r.Kind, DecimalYearFromJD(r.JD + d));
            if (std::fabs(jd - r.JD) < std::fabs(best)) best = jd - r.JD;
        }
        const Extended minutes = std::fabs(best) / Minute;
        auto& worst = Modern(r.JD) ? worstModern : worstFar;
        worst[r.Kind] = std::max(worst[r.Kind], minutes);
        ++count[r.Kind];
        EXPECT_LT(minutes, Modern(r.JD) ? modernLimit[r.Kind] : farLimit[r.Kind])
            << KindNames[r.Kind] << " at JD " << static_cast<double>(r.JD);
    }
    for (int k = 0; k < 8; ++k) {
        EXPECT_GT(count[k], 60) << KindNames[k];
        std::printf("[ lunar   ] %-16s %3d events: largest difference 1900..2100 %7.2f min, far epochs %8.2f min\n",
                    KindNames[k], count[k], static_cast<double>(worstModern[k]), static_cast<double>(worstFar[k]));
        ::testing::Test::RecordProperty(std::string("max_minutes_") + std::to_string(k),
                                        std::to_string(static_cast<double>(worstModern[k])));
    }
}

// Meeus examples 49.a (new moon 1977 February), 50.a (apogee 1988 October) and
// 51.a (ascending node 1987 May), as printed in the book (5 decimals of JDE).
TEST(LunarEventsTest, BookExamples)
{
    EXPECT_NEAR(LunarPhase(0, 1977.13L), 2443192.65118L, 1e-5L);
    EXPECT_NEAR(LunarApogee(1988.70L), 2447442.3543L, 1e-4L);
    EXPECT_NEAR(LunarNode(0, 1987.37L), 2446938.76803L, 1e-5L);
    // The same instants from the series numbers the book uses.
    EXPECT_NEAR(LunarPhaseForK(0, -283), 2443192.65118L, 1e-5L);
    EXPECT_NEAR(LunarApsisForK(true, -148.5L), 2447442.3543L, 1e-4L);
    EXPECT_NEAR(LunarNodeForK(-170), 2446938.76803L, 1e-5L);
}

// y = 2024.0: (y - 2000) x 12.3685 = 296.84: the new moon k = 297 of 2024
// January 11, 11:57 UT, and the full moon k = 296.5 of 2023 December 27,
// 0:33 UT, the one nearest y (published times, to the minute; TT = UT + 69 s).
TEST(LunarEventsTest, PublishedPhasesOf2024)
{
    const Extended tt = 69.0L / 86400.0L;
    EXPECT_NEAR(LunarPhase(0, 2024.0L), 2460320.5L + (11 * 60 + 57) * Minute + tt, 1.5L * Minute);
    EXPECT_NEAR(LunarPhase(2, 2024.0L), 2460305.5L + 33 * Minute + tt, 1.5L * Minute);
}

// The phase is the one whose series number lies nearest (y - 2000) x 12.3685:
// k = Round((y - 2000) x 12.3685 - phase / 4) + phase / 4 counts from the mean
// new moon of 2000 January 6.1, about 5.6 days after y = 2000.0. For instants
// from 9 days before to 6 days after a reference phase, that phase is chosen,
// also when it lies before the instant (a full moon too).
TEST(LunarEventsTest, PhaseNearestY)
{
    const std::vector<TRef> ref = ReadReference();
    int checked = 0;
    for (const TRef& r : ref) {
        if (r.Kind > 3 || !Modern(r.JD)) continue;
        for (int d : {-9, -3, 0, 3, 6}) {
            const Extended y = DecimalYearFromJD(r.JD + d);
            EXPECT_NEAR(LunarPhase(r.Kind, y), r.JD, 1.0L * Minute)
                << KindNames[r.Kind] << " of JD " << static_cast<double>(r.JD) << " + " << d;
        }
        ++checked;
    }
    EXPECT_GT(checked, 80);
}

// Perigee: k = Int((y - 1999.97) x 13.2555) (+1 from y = 2000), the first mean
// perigee after y: an instant 5 days before a perigee gives that perigee.
// Apogee: k + 0.5, the apogee after that perigee: 20 days before an apogee
// gives that apogee. Nodes: the passage after y (k + 1 when the one of
// k = Int((y - 2000.05) x 13.4223) lies before y): 3 days before a passage
// gives that passage.
TEST(LunarEventsTest, ApsisAndNodeChosenAfterY)
{
    const std::vector<TRef> ref = ReadReference();
    int checked[8] = {};
    for (const TRef& r : ref) {
        if (!Modern(r.JD) || r.Kind < 4) continue;
        const Extended tolerance = r.Kind == 4 ? 35 * Minute : 6 * Minute;
        std::vector<Extended> leads;
        if (r.Kind == 4) leads = {5};
        if (r.Kind == 5) leads = {20};
        // Before y = 2000.05 Int truncates toward zero (upward), so the descending
        // node k + 0.5 is the one after the mean ascending node that follows y:
        // tested separately below.
        if (r.Kind == 6 || (r.Kind == 7 && r.JD > 2451545.0L + 0.05L * 365.25L + 3)) leads = {3};
        if (leads.empty()) continue;
        for (Extended lead : leads) {
            const Extended got = Event(r.Kind, DecimalYearFromJD(r.JD - lead));
            EXPECT_NEAR(got, r.JD, tolerance) << KindNames[r.Kind] << " at JD " << static_cast<double>(r.JD)
                                              << ", y taken " << static_cast<double>(lead) << " days before";
        }
        ++checked[r.Kind];
    }
    for (int k = 4; k < 8; ++k) EXPECT_GT(checked[k], 30) << KindNames[k];
    // The node passage is never before y.
    for (Extended y = 1990.0L; y < 2010.0L; y += 0.0137L) {
        EXPECT_GE(LunarNode(0, y), JDFromDecimalYear(y)) << static_cast<double>(y);
        EXPECT_GE(LunarNode(1, y), JDFromDecimalYear(y)) << static_cast<double>(y);
    }
}

// Before y = 2000.05 the descending node is k + 0.5 with k = Int(x) rounded
// toward zero, i.e. upward: when x lies in (-1, -0.5) the passage of k = -0.5
// (2000 January 8, after y) is passed over for k = 0.5 (2000 February 4).
// Reference: the libswe descending nodes of those dates.
TEST(LunarEventsTest, DescendingNodeBeforeY2000Point05)
{
    const std::vector<TRef> ref = ReadReference();
    Extended january = 0, february = 0;
    for (const TRef& r : ref) {
        if (r.Kind == 7 && r.JD > 2451550 && r.JD < 2451555) january = r.JD;
        if (r.Kind == 7 && r.JD > 2451577 && r.JD < 2451582) february = r.JD;
    }
    ASSERT_NE(january, 0);
    ASSERT_NE(february, 0);
    const Extended y = DecimalYearFromJD(january - 3);  // x = -0.51: k = 0
    EXPECT_NEAR(LunarNode(1, y), february, 6 * Minute);
    EXPECT_NEAR(LunarNode(0, y), LunarNodeForK(0), 1e-9L);
    // x = -1.14: k = -1, the descending node of January 8.
    EXPECT_NEAR(LunarNode(1, DecimalYearFromJD(january - 20)), january, 6 * Minute);
}

// Around y = 2000: from 1999.97 to just below 2000 k stays 0 (the perigee of
// 1999 December 22, although it lies before y); from 2000.0 on k = 1 (2000
// January 19). Reference: the libswe perigees of those dates.
TEST(LunarEventsTest, PerigeeCountJumpsAtTheYear2000)
{
    const std::vector<TRef> ref = ReadReference();
    Extended december = 0, january = 0;
    for (const TRef& r : ref) {
        if (r.Kind == 4 && r.JD > 2451530 && r.JD < 2451540) december = r.JD;
        if (r.Kind == 4 && r.JD > 2451555 && r.JD < 2451565) january = r.JD;
    }
    ASSERT_NE(january, 0);
    EXPECT_NEAR(LunarPerigee(2000.0L), january, 35 * Minute);
    EXPECT_NEAR(LunarPerigee(2000.0L - 1e-9L), LunarApsisForK(false, 0), 1e-9L);
    EXPECT_NEAR(LunarApsisForK(false, 0), 2451534.6698L, 1.0L);  // 1999 Dec 22 (mean 2451534.67)
    if (december != 0) {
        EXPECT_NEAR(LunarPerigee(1999.99L), december, 35 * Minute);
    }
    EXPECT_NEAR(LunarPerigee(1999.96L), LunarApsisForK(false, 0), 1e-9L);
}

// Invalid phase or node codes and a y that is not a number give 0.
TEST(LunarEventsTest, InvalidArgumentsGiveZero)
{
    for (std::int32_t phase : {-1, 4, 1000, std::numeric_limits<std::int32_t>::min()})
        EXPECT_EQ(LunarPhase(phase, 2000.0L), 0.0L) << phase;
    for (std::int32_t node : {-1, 2, std::numeric_limits<std::int32_t>::max()})
        EXPECT_EQ(LunarNode(node, 2000.0L), 0.0L) << node;
    for (Extended y : {NaN, Inf, -Inf}) {
        for (int p = 0; p < 4; ++p) EXPECT_EQ(LunarPhase(p, y), 0.0L);
        EXPECT_EQ(LunarPerigee(y), 0.0L);
        EXPECT_EQ(LunarApogee(y), 0.0L);
        EXPECT_EQ(LunarNode(0, y), 0.0L);
        EXPECT_EQ(LunarNode(1, y), 0.0L);
    }
    // The ends of the valid range still give finite instants near them.
    EXPECT_NEAR(LunarPhase(0, -2999.0L), 625673.5L, 40.0L);  // 3000 BC January 1
    EXPECT_NEAR(LunarPhase(0, 3000.0L), 2816787.5L, 40.0L);
    EXPECT_TRUE(std::isfinite(LunarNode(0, 1e30L)));
}

}  // namespace
}  // namespace mv
