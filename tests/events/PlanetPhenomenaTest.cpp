// Planetary conjunctions, oppositions and greatest elongations (Meeus ch. 36)
// against root searches on libswe's JPL DE431-based apparent places
// (tests/events/data/planet_phenomena_swe.txt,
// tools/refdata/make_lunar_event_refs.c), the book's examples 36.a-d, the
// rounding rules and the unsupported combinations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "events/PlanetPhenomena.hpp"
#include "time/JulianDate.hpp"

namespace mv {
namespace {

constexpr Extended NaN = std::numeric_limits<Extended>::quiet_NaN();
constexpr Extended Inf = std::numeric_limits<Extended>::infinity();

const char* const BodyNames[8] = {"Earth", "Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune"};
const char* const KindNames[6] = {"conjunction",
                                  "opposition",
                                  "superior conjunction",
                                  "inferior conjunction",
                                  "greatest eastern elongation",
                                  "greatest western elongation"};
// Mean synodic periods (days), Meeus Table 36.A.
const Extended Synodic[8] = {0, 115.8775L, 583.9214L, 779.9361L, 398.884L, 378.0919L, 369.656L, 367.4867L};

struct TRef {
    int Body, Kind;
    Extended JD, Elongation;
};

std::vector<TRef> ReadReference()
{
    std::ifstream in(std::string(MV_TEST_DIR) + "/data/planet_phenomena_swe.txt");
    std::vector<TRef> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        s.imbue(std::locale::classic());
        std::string tag;
        int body = -1, kind = -1;
        double jd = 0, elongation = 0;
        s >> tag >> body >> kind >> jd >> elongation;
        if (s && tag == "P" && body >= 1 && body <= 7 && kind >= 0 && kind <= 5)
            out.push_back({body, kind, jd, elongation});
    }
    return out;
}

bool Modern(Extended jd)
{
    return jd > 2415020.5L && jd < 2488070.5L;
}  // 1900 .. 2100

// The event of the series nearest the reference (decimal years within half a
// synodic period of it), so that the formulas alone are compared.
Extended NearestEvent(const TRef& r, Extended* angle = nullptr)
{
    Extended best = Inf;
    for (int i = -4; i <= 4; ++i) {
        const Extended y = DecimalYearFromJD(r.JD + i * Synodic[r.Body] / 10);
        const Extended jd = PlanetPhenomenon(r.Body, r.Kind, prNearest, y);
        if (std::fabs(jd - r.JD) < std::fabs(best - r.JD)) {
            best = jd;
            if (angle) *angle = PlanetElongationAngle(r.Body, r.Kind, prNearest, y);
        }
    }
    return best;
}

// Worst differences (hours) per body and kind, in 1900 .. 2100 and at the far
// epochs (-2500 .. 2950). Meeus gives no bound; the book's examples are off
// by minutes to about an hour, and the terms were fitted to the present era.
TEST(PlanetPhenomenaTest, MeeusInstantsAgainstLibswe)
{
    const std::vector<TRef> ref = ReadReference();
    ASSERT_GT(ref.size(), 800u);
    std::map<std::pair<int, int>, Extended> worstModern, worstFar;
    std::map<std::pair<int, int>, int> count;
    Extended worstAngle = 0;
    for (const TRef& r : ref) {
        Extended angle = 0;
        const Extended hours = std::fabs(NearestEvent(r, &angle) - r.JD) * 24;
        const auto key = std::make_pair(r.Body, r.Kind);
        auto& worst = Modern(r.JD) ? worstModern[key] : worstFar[key];
        worst = std::max(worst, hours);
        ++count[key];
        // Modern era: within 5 hours for the conjunctions and oppositions and
        // 3 hours for the greatest elongations; far epochs: a day.
        const Extended limit = !Modern(r.JD) ? 24.0L : r.Kind >= 4 ? 3.0L : 5.0L;
        EXPECT_LT(hours, limit) << BodyNames[r.Body] << " " << KindNames[r.Kind] << " at JD "
                                << static_cast<double>(r.JD);
        if (r.Kind >= 4 && Modern(r.JD)) {
            worstAngle = std::max(worstAngle, std::fabs(angle - r.Elongation));
            EXPECT_NEAR(angle, r.Elongation, 0.01L)
                << BodyNames[r.Body] << " elongation at JD " << static_cast<double>(r.JD);
        }
    }
    EXPECT_EQ(count.size(), 18u);
    for (const auto& [key, n] : count) {
        EXPECT_GT(n, 40) << BodyNames[key.first] << " " << KindNames[key.second];
        std::printf("[ ch. 36  ] %-8s %-28s %3d events: largest difference 1900..2100 %6.2f h, far epochs %7.2f h\n",
                    BodyNames[key.first], KindNames[key.second], n, static_cast<double>(worstModern[key]),
                    static_cast<double>(worstFar[key]));
        ::testing::Test::RecordProperty("max_hours_" + std::to_string(key.first) + "_" + std::to_string(key.second),
                                        std::to_string(static_cast<double>(worstModern[key])));
    }
    std::printf("[ ch. 36  ] largest elongation angle difference 1900..2100: %.4f deg\n",
                static_cast<double>(worstAngle));
}

// Meeus examples 36.a (Mercury inferior conjunction near 1993.75), 36.b
// (Saturn conjunction of 2125) and 36.c (Mercury greatest western elongation
// of 1993 November, 19.75058 degrees). (36.d is a station of Mars, which the
// event calculator does not offer.)
TEST(PlanetPhenomenaTest, BookExamples)
{
    EXPECT_NEAR(PlanetPhenomenon(1, 3, prNearest, 1993.75L), 2449297.64493L, 1e-5L);
    EXPECT_NEAR(PlanetPhenomenon(5, 0, prNearest, 2125.5L), 2497437.90354L, 1e-5L);
    EXPECT_NEAR(PlanetPhenomenon(1, 5, prNearest, 1993.88L), 2449314.13860L, 1e-5L);
    EXPECT_NEAR(PlanetElongationAngle(1, 5, prNearest, 1993.88L), 19.75058L, 1e-5L);
}

// Rounding of W: nearest from within 0.2 synodic period of the event; next from
// 0.3 period before it; previous from 0.3 period after it (the mean event and
// the true one differ by up to 0.24 period for Mercury's elongations), for
// events before and after 2000 (W negative and positive).
TEST(PlanetPhenomenaTest, RoundingChoosesTheEvent)
{
    int checked = 0;
    for (const TRef& r : ReadReference()) {
        if (!Modern(r.JD)) continue;
        const Extended p = Synodic[r.Body];
        const Extended tolerance = r.Kind >= 4 ? 0.5L : 0.25L;
        const struct {
            std::int32_t Rounding;
            Extended Offset;
        } cases[] = {{prNearest, -0.2L}, {prNearest, 0}, {prNearest, 0.2L}, {prNext, -0.3L}, {prPrevious, 0.3L}};
        for (const auto& c : cases)
            EXPECT_NEAR(PlanetPhenomenon(r.Body, r.Kind, c.Rounding, DecimalYearFromJD(r.JD + c.Offset * p)), r.JD,
                        tolerance)
                << BodyNames[r.Body] << " " << KindNames[r.Kind] << " at JD " << static_cast<double>(r.JD)
                << ", rounding " << c.Rounding << ", offset " << static_cast<double>(c.Offset) << " period";
        ++checked;
    }
    EXPECT_GT(checked, 700);
    // Next and previous of one y are consecutive events (W not an integer).
    for (Extended y : {1850.3L, 1999.9L, 2000.2L, 2150.7L}) {
        const Extended next = PlanetPhenomenon(4, 1, prNext, y), previous = PlanetPhenomenon(4, 1, prPrevious, y);
        EXPECT_NEAR(next - previous, Synodic[4], 10.0L) << static_cast<double>(y);
        EXPECT_GT(next, JDFromDecimalYear(y) - 10);
        EXPECT_LT(previous, JDFromDecimalYear(y) + 10);
    }
}

// Combinations without a series, a rounding code out of range and a y that is
// not a number give 0.
TEST(PlanetPhenomenaTest, UnsupportedCombinationsGiveZero)
{
    for (std::int32_t kind = -1; kind <= 6; ++kind) {
        EXPECT_EQ(PlanetPhenomenon(0, kind, prNearest, 2000.0L), 0.0L) << "Earth " << kind;
        EXPECT_EQ(PlanetPhenomenon(8, kind, prNearest, 2000.0L), 0.0L) << "Pluto " << kind;
        EXPECT_EQ(PlanetPhenomenon(-1, kind, prNearest, 2000.0L), 0.0L);
    }
    for (std::int32_t body : {1, 2}) {
        for (std::int32_t kind : {0, 1, 6}) EXPECT_EQ(PlanetPhenomenon(body, kind, prNext, 2000.0L), 0.0L);
        for (std::int32_t kind : {2, 3, 4, 5}) EXPECT_NE(PlanetPhenomenon(body, kind, prNext, 2000.0L), 0.0L);
    }
    for (std::int32_t body = 3; body <= 7; ++body) {
        for (std::int32_t kind : {2, 3, 4, 5, 6}) EXPECT_EQ(PlanetPhenomenon(body, kind, prPrevious, 2000.0L), 0.0L);
        for (std::int32_t kind : {0, 1}) EXPECT_NE(PlanetPhenomenon(body, kind, prPrevious, 2000.0L), 0.0L);
        EXPECT_EQ(PlanetElongationAngle(body, 1, prNearest, 2000.0L), 0.0L);
    }
    for (std::int32_t rounding : {-1, 3, std::numeric_limits<std::int32_t>::min()})
        EXPECT_EQ(PlanetPhenomenon(3, 1, rounding, 2000.0L), 0.0L) << rounding;
    for (Extended y : {NaN, Inf, -Inf}) {
        EXPECT_EQ(PlanetPhenomenon(3, 1, prNearest, y), 0.0L);
        EXPECT_EQ(PlanetElongationAngle(1, 4, prNearest, y), 0.0L);
    }
    EXPECT_EQ(PlanetElongationAngle(1, 3, prNearest, 2000.0L), 0.0L);
}

}  // namespace
}  // namespace mv
