// Equinoxes, solstices and the start of the Besselian year: against the
// Swiss Ephemeris' apparent solar longitude (tests/events/data/
// equinox_swetest.txt, tools/refdata/make_passage_refs.c), the published
// spring equinox of 2000 and the standard Besselian epochs (Lieske 1979).
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "events/SolarEvents.hpp"
#include "frames/Frames.hpp"

namespace mv {
namespace {

constexpr Extended Second = 1.0L / 86400.0L;

struct TEquinoxRef {
    std::int32_t Year, Kind;
    Extended JD;
};

std::vector<TEquinoxRef> ReadEquinoxRefs()
{
    std::ifstream in(MV_TEST_DIR "/data/equinox_swetest.txt");
    std::vector<TEquinoxRef> refs;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        f.imbue(std::locale::classic());
        TEquinoxRef r{};
        f >> r.Year >> r.Kind >> r.JD;
        if (f) refs.push_back(r);
    }
    return refs;
}

class SolarEventsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetFrameState(); }
    void TearDown() override { ResetFrameState(); }
};

TEST_F(SolarEventsTest, EquinoxesAndSolsticesAgainstSwissEphemeris)
{
    const std::vector<TEquinoxRef> refs = ReadEquinoxRefs();
    ASSERT_GE(refs.size(), 160u);
    // Largest |difference| in seconds, per kind, for 1900..2100 and for the other years.
    double modern[4] = {}, other[4] = {};
    for (const TEquinoxRef& r : refs) {
        const Extended jd = EquinoxSolstice(r.Year, r.Kind);
        const double diff = static_cast<double>((jd - r.JD) / Second);
        const bool isModern = r.Year >= 1900 && r.Year <= 2100;
        double& worst = isModern ? modern[r.Kind] : other[r.Kind];
        worst = std::max(worst, std::fabs(diff));
        // The bisection's 0.1" is 2.4 s of time. The light time of one AU standing for the
        // aberration is off by the Sun's distance (+-1.7%, +-0.35", about 8 s near the
        // solstices); the series and the two precession implementations add seconds now
        // and a few minutes in 3000 BC.
        EXPECT_LT(std::fabs(diff), isModern ? 15.0 : 200.0) << r.Year << " kind " << r.Kind;
    }
    for (int k = 0; k < 4; ++k)
        std::printf("EquinoxSolstice kind %d: largest error %.2f s (1900..2100), %.2f s (3000 BC .. AD 2999)\n", k,
                    modern[k], other[k]);
}

TEST_F(SolarEventsTest, SpringEquinox2000AndTheStoppingRule)
{
    // 2000 March 20, 7:36 ET (Meeus, Astronomical Algorithms, ch. 27 table of equinoxes).
    const Extended published = 2451623.5L + (7.0L + 36.0L / 60.0L) / 24.0L;
    const Extended jd = EquinoxSolstice(2000, 0);
    std::printf("spring equinox 2000: %.1f s from 7:36 ET\n", static_cast<double>((jd - published) / Second));
    EXPECT_LT(std::fabs(jd - published), 60.0L * Second);
    for (int kind = 0; kind < 4; ++kind) {
        Extended lambda = std::fmod(ApparentSolarLongitude(EquinoxSolstice(2000, kind)) - 90.0L * kind, 360.0L);
        if (lambda > 180) lambda -= 360;
        if (lambda < -180) lambda += 360;
        EXPECT_LE(std::fabs(lambda) * 3600.0L, 0.1L) << "kind " << kind;
    }
}

TEST_F(SolarEventsTest, YearNumberingAndUnsupportedKinds)
{
    // Year 0 is read as 1 BC (-1), as the date record reads it.
    EXPECT_EQ(EquinoxSolstice(0, 2), EquinoxSolstice(-1, 2));
    EXPECT_EQ(BeginOfBesselianYear(0), BeginOfBesselianYear(-1));
    // 1 BC and AD 1 are one year apart.
    EXPECT_NEAR(static_cast<double>(EquinoxSolstice(1, 0) - EquinoxSolstice(-1, 0)), 365.24, 0.05);
    for (std::int32_t kind : {-1, 4, INT_MIN, INT_MAX}) EXPECT_EQ(EquinoxSolstice(2000, kind), 0.0L) << kind;
    // Years far outside the series give some finite value at once, never an error or a hang.
    for (std::int32_t year : {INT_MIN, -100000, 100000, INT_MAX}) {
        EXPECT_TRUE(std::isfinite(EquinoxSolstice(year, 3))) << year;
        EXPECT_TRUE(std::isfinite(BeginOfBesselianYear(year))) << year;
    }
}

TEST_F(SolarEventsTest, BesselianYearsAgainstPublishedEpochs)
{
    // Standard Besselian epochs B = 1900.0 + (JD - 2415020.31352) / 365.242198781
    // (Lieske 1979), as tabulated to 0.001 day.
    struct {
        std::int32_t Year;
        Extended JD;
    } const epochs[] = {
        {1850, 2396758.203L}, {1900, 2415020.313L}, {1950, 2433282.423L}, {1975, 2442413.478L},
        {2000, 2451544.533L}, {2025, 2460675.588L}, {2050, 2469806.643L}, {2100, 2488068.753L},
    };
    double worst = 0;
    for (const auto& e : epochs) {
        const double diff = static_cast<double>(BeginOfBesselianYear(e.Year) - e.JD);
        worst = std::max(worst, std::fabs(diff));
        // 0.0005 day of rounding in the table; Meeus' mean longitude less 20.5" against
        // Newcomb's fictitious mean Sun of the FK4 epochs: about 0.002 day.
        EXPECT_LT(std::fabs(diff), 0.0025) << e.Year;
    }
    std::printf("BeginOfBesselianYear: largest error %.5f day (%.0f s)\n", worst, worst * 86400);
    // The stopping rule: the mean longitude less 20.5" is within 0.1" of 280 degrees.
    const Extended jd = BeginOfBesselianYear(-1000);
    const Extended T = (jd - J2000) / 36525.0L;
    const Extended L = std::fmod(280.46646L + 36000.76983L * T + 0.0003032L * T * T - 20.5L / 3600.0L, 360.0L);
    EXPECT_LE(std::fabs((L < 0 ? L + 360 : L) - 280.0L) * 3600.0L, 0.1L);
}

}  // namespace
}  // namespace mv
