// Perihelion, aphelion and node passages: Meeus' example 38.a, the mean-orbit
// formulas of the inner planets and the stored tables of the outer planets
// against extrema of the heliocentric distance and crossings of the mean
// ecliptic of date found in the Swiss Ephemeris' DE431 positions
// (tests/events/data/passages_swetest.txt, tools/refdata/make_passage_refs.c);
// the tables' coverage and first entries; the lookup rule, node offsets and
// unsupported input.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "events/PlanetPassages.hpp"
#include "frames/Frames.hpp"
#include "time/JulianDate.hpp"

namespace mv {
namespace {

constexpr Extended NaN = std::numeric_limits<Extended>::quiet_NaN();
constexpr Extended Inf = std::numeric_limits<Extended>::infinity();

// Anomalistic periods (days) by body code 0..7, to place a trial instant half a period
// before a reference passage.
constexpr double kPeriod[8] = {365.26, 87.97, 224.70, 686.98, 4332.6, 10759, 30689, 60190};
const char* const kBodyName[8] = {"Earth", "Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune"};

struct TPassageRef {
    std::int32_t Body;
    char Kind;  // A aphelion, P perihelion, N ascending node, D descending node
    Extended JD;
};

std::vector<TPassageRef> ReadPassageRefs()
{
    std::ifstream in(MV_TEST_DIR "/data/passages_swetest.txt");
    std::vector<TPassageRef> refs;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        f.imbue(std::locale::classic());
        TPassageRef r{};
        f >> r.Body >> r.Kind >> r.JD;
        if (f) refs.push_back(r);
    }
    return refs;
}

Extended Passage(std::int32_t body, char kind, Extended x)
{
    switch (kind) {
        case 'A':
            return Aphelion(body, x);
        case 'P':
            return Perihelion(body, x);
        case 'N':
            return Node(body, 0, x);
        default:
            return Node(body, 1, x);
    }
}

class PlanetPassagesTest : public ::testing::Test {
protected:
    void SetUp() override { ResetFrameState(); }
    void TearDown() override { ResetFrameState(); }
};

TEST_F(PlanetPassagesTest, MeeusExample38a)
{
    // Venus perihelion 1978 October 15.48 = JDE 2443873.704 (k = -14).
    EXPECT_NEAR(static_cast<double>(Perihelion(2, 2443800.0L)), 2443873.704, 0.0005);
    // The passage itself is not "after" itself: the next one comes a period later.
    EXPECT_NEAR(static_cast<double>(Perihelion(2, Perihelion(2, 2443800.0L))), 2443873.704 + 224.7008, 0.001);
}

TEST_F(PlanetPassagesTest, PassagesAgainstSwissEphemeris)
{
    const std::vector<TPassageRef> refs = ReadPassageRefs();
    ASSERT_GT(refs.size(), 1200u);
    // Allowed |error| in days by body: the mean orbits of Meeus ch. 38 ignore the
    // perturbations (apsides) and the nodes use mean elements; the outer planets' tables
    // come from the DE404 series, whose flat distance extrema move with the tiniest change.
    constexpr double kApsisTolerance[8] = {0.35, 0.005, 0.3, 0.35, 0.2, 0.6, 5.0, 15.0};
    constexpr double kNodeTolerance[8] = {0, 0.005, 0.01, 0.15, 0.05, 0.1, 0.4, 1.0};
    std::map<std::pair<int, char>, double> worst;
    for (const TPassageRef& r : refs) {
        const Extended jd = Passage(r.Body, r.Kind, r.JD - kPeriod[r.Body] / 2);
        const double diff = static_cast<double>(jd - r.JD);
        double& w = worst[{r.Body, r.Kind}];
        w = std::max(w, std::fabs(diff));
        const bool apsis = r.Kind == 'A' || r.Kind == 'P';
        EXPECT_LT(std::fabs(diff), apsis ? kApsisTolerance[r.Body] : kNodeTolerance[r.Body])
            << kBodyName[r.Body] << " " << r.Kind << " " << static_cast<double>(r.JD);
    }
    for (const auto& [key, w] : worst)
        std::printf("%-8s %c: largest error %.3f day over the reference passages\n", kBodyName[key.first], key.second,
                    w);
}

TEST_F(PlanetPassagesTest, FirstPassageAfterAnyInstant)
{
    // For x just before and just after each passage of the formula the routine gives that
    // passage and the next one: no passage is skipped, also where c = kf (y - y0) is
    // negative (before 2000) and Int(c) rounds toward zero.
    for (std::int32_t body = 0; body <= 3; ++body) {
        for (const bool aphelion : {false, true}) {
            const auto f = [&](Extended x) { return aphelion ? Aphelion(body, x) : Perihelion(body, x); };
            Extended e = f(MinJD);
            ASSERT_GT(e, MinJD);
            int count = 0;
            while (e < MaxJD && count < 30000) {
                const Extended next = f(e);
                ASSERT_GT(next, e + 0.9L * kPeriod[body]) << kBodyName[body] << " " << static_cast<double>(e);
                ASSERT_LT(next, e + 1.1L * kPeriod[body]) << kBodyName[body] << " " << static_cast<double>(e);
                ASSERT_EQ(f(e - 0.01L), e) << kBodyName[body] << " " << static_cast<double>(e);
                e = next;
                ++count;
            }
        }
    }
    // The earth's aphelion: just after one, the next is a year later.
    const Extended aph = Aphelion(0, 2451545.0L);  // 2000 July 3
    EXPECT_NEAR(static_cast<double>(aph), 2451728.9, 1.0);
    EXPECT_NEAR(static_cast<double>(Aphelion(0, aph + 0.001L) - aph), 365.26, 2.0);
}

TEST_F(PlanetPassagesTest, TablesCoverTheRangeOncePerRevolution)
{
    // Each table ascends with gaps of about one period (no doubled or missing passage), its
    // first entry lies within a period of JD 625673.5 and its last within a period of
    // 2816787.5; apsides and nodes alternate.
    for (int p = 0; p < 4; ++p) {
        const double period = kPeriod[p + 4];
        for (const TPassageTable* pair : {PlanetApsisTable[p], PlanetNodeTable[p]}) {
            for (int k = 0; k < 2; ++k) {
                const TPassageTable& t = pair[k];
                ASSERT_GT(t.Count, 0);
                EXPECT_GE(t.Values[0], MinJD);
                EXPECT_LT(t.Values[0], MinJD + period);
                EXPECT_LE(t.Values[t.Count - 1], MaxJD);
                EXPECT_GT(t.Values[t.Count - 1], MaxJD - period);
                for (int i = 1; i < t.Count; ++i) {
                    EXPECT_GT(t.Values[i] - t.Values[i - 1], 0.93 * period) << kBodyName[p + 4] << " " << i;
                    EXPECT_LT(t.Values[i] - t.Values[i - 1], 1.07 * period) << kBodyName[p + 4] << " " << i;
                }
            }
            // Alternation: between two passages of one kind lies exactly one of the other.
            for (int i = 1; i < pair[0].Count; ++i) {
                const auto inside = std::count_if(pair[1].Values, pair[1].Values + pair[1].Count, [&](double v) {
                    return v > pair[0].Values[i - 1] && v < pair[0].Values[i];
                });
                EXPECT_EQ(inside, 1) << kBodyName[p + 4] << " " << i;
            }
        }
    }
    std::printf("entries (aphelion/perihelion, ascending/descending):");
    for (int p = 0; p < 4; ++p)
        std::printf(" %s %d/%d, %d/%d;", kBodyName[p + 4], PlanetApsisTable[p][0].Count, PlanetApsisTable[p][1].Count,
                    PlanetNodeTable[p][0].Count, PlanetNodeTable[p][1].Count);
    std::printf("\n");
}

TEST_F(PlanetPassagesTest, TablesAgainstPublishedFirstEntries)
{
    // First entries of the tables as published with the original tables (stored values; the
    // node tables store the passage less the offset of 2 days for Neptune).
    struct {
        const TPassageTable* Table;
        double Published[3];
        double Tolerance;  // days
    } const cases[] = {
        {&PlanetApsisTable[2][0], {643781.5, 674429.5, 705082.5}, 1.5},
        {&PlanetApsisTable[2][1], {658964.5, 689698.0, 720488.5}, 1.5},
        {&PlanetApsisTable[3][0], {634054.5, 694421.5, 755199.0}, 4.5},
        {&PlanetApsisTable[3][1], {664135.0, 724764.5, 781700.0}, 4.5},
        {&PlanetNodeTable[3][0], {679539.221163901, 739637.821958473, 0}, 2.5},
        {&PlanetNodeTable[3][1], {649802.97338084, 709894.796795106, 0}, 2.5},
    };
    double worst = 0;
    for (const auto& c : cases) {
        for (double published : c.Published) {
            if (published == 0) continue;
            // The nearest stored entry (our Uranus perihelion table also holds the passage of
            // JD 628256, earlier than the published first entry).
            const double* nearest = std::min_element(
                c.Table->Values, c.Table->Values + c.Table->Count,
                [&](double a, double b) { return std::fabs(a - published) < std::fabs(b - published); });
            worst = std::max(worst, std::fabs(*nearest - published));
            EXPECT_NEAR(*nearest, published, c.Tolerance);
        }
    }
    std::printf("published first entries: largest difference %.2f day\n", worst);
    EXPECT_LT(PlanetApsisTable[2][1].Values[0], 643781.5);  // Uranus perihelion of 3000 BC
}

TEST_F(PlanetPassagesTest, LookupRuleOffsetsAndEnds)
{
    const TPassageTable& sat = PlanetNodeTable[1][0];
    // First stored entry strictly greater than x, plus one day for Saturn's nodes.
    EXPECT_EQ(Node(5, 0, sat.Values[10]), static_cast<Extended>(sat.Values[11]) + 1);
    EXPECT_EQ(Node(5, 0, sat.Values[10] - 1e-6), static_cast<Extended>(sat.Values[10]) + 1);
    EXPECT_EQ(Node(7, 1, 0), static_cast<Extended>(PlanetNodeTable[3][1].Values[0]) + 2);
    EXPECT_EQ(Node(6, 1, 0), static_cast<Extended>(PlanetNodeTable[2][1].Values[0]) + 1);
    EXPECT_EQ(Node(4, 0, 0), static_cast<Extended>(PlanetNodeTable[0][0].Values[0]));
    EXPECT_EQ(Aphelion(7, 2451545), static_cast<Extended>(*std::upper_bound(
                                        PlanetApsisTable[3][0].Values,
                                        PlanetApsisTable[3][0].Values + PlanetApsisTable[3][0].Count, 2451545.0)));
    // Past the last entry: -1, also with the node offset.
    for (std::int32_t body = 4; body <= 7; ++body) {
        const TPassageTable& per = PlanetApsisTable[body - 4][1];
        EXPECT_EQ(Perihelion(body, per.Values[per.Count - 1]), -1.0L);
        EXPECT_EQ(Perihelion(body, Inf), -1.0L);
        EXPECT_EQ(Node(body, 1, MaxJD), -1.0L);
        EXPECT_EQ(Node(body, 0, -Inf), PlanetNodeTable[body - 4][0].Values[0] + PlanetNodeOffset[body - 4]);
    }
}

TEST_F(PlanetPassagesTest, UnsupportedInputGivesZero)
{
    for (std::int32_t body : {-1, 8, 9, 10, INT_MIN, INT_MAX}) {
        EXPECT_EQ(Aphelion(body, 2451545), 0.0L) << body;
        EXPECT_EQ(Perihelion(body, 2451545), 0.0L) << body;
        EXPECT_EQ(Node(body, 0, 2451545), 0.0L) << body;
    }
    EXPECT_EQ(Node(0, 0, 2451545), 0.0L);  // the Earth has no node on its own ecliptic
    for (std::int32_t node : {-1, 2, INT_MAX}) EXPECT_EQ(Node(3, node, 2451545), 0.0L) << node;
    for (std::int32_t body = 0; body <= 7; ++body) {
        EXPECT_EQ(Aphelion(body, NaN), 0.0L) << body;
        EXPECT_EQ(Perihelion(body, NaN), 0.0L) << body;
        EXPECT_EQ(Node(body, 1, NaN), 0.0L) << body;
    }
    // Instants without a calendar year (infinite, beyond 1e9) give 0 from the formulas.
    EXPECT_EQ(Perihelion(1, Inf), 0.0L);
    EXPECT_EQ(Node(2, 0, -1e12L), 0.0L);
    // Far outside the range the formulas still answer at once.
    EXPECT_TRUE(std::isfinite(Aphelion(3, 1e8L)));
}

}  // namespace
}  // namespace mv
