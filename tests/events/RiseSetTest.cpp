// Rise, culmination and set: the three-point root finder against Meeus ch. 3,
// the calculator's setters and messages, the Sun and the Moon for three
// observers against an exhaustive search on libswe's JPL-based places
// (tests/events/data/riseset_swetest.txt, tools/refdata/make_riseset_refs.c),
// Meeus' example 15.a, a fixed star against the closed-form hour angle, the
// second-event rules and the range ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.hpp"
#include "common/Constants.hpp"
#include "common/Errors.hpp"
#include "engine/ApparentPlace.hpp"
#include "engine/HorizontalConvention.hpp"
#include "engine/Observer.hpp"
#include "engine/Topocentric.hpp"
#include "events/RiseSet.hpp"
#include "frames/Frames.hpp"
#include "sources/DE404.hpp"
#include "sources/FixStar.hpp"
#include "time/JulianDate.hpp"

namespace mv {
namespace {

constexpr Extended Deg = kPi / 180.0L;
constexpr Extended Minute = 1.0L / 1440.0L;
constexpr Extended NaN = std::numeric_limits<Extended>::quiet_NaN();

class RiseSetTest : public ::testing::Test {
protected:
    void SetUp() override { ResetFrameState(); }
    void TearDown() override { ResetFrameState(); }
};

// ---- three-point roots (Meeus, Astronomical Algorithms ch. 3) ----------------------------

TEST_F(RiseSetTest, ThreePointRootsMeeusExamples)
{
    // Example 3.b: distance Mars - Earth 1992 Aug 3, 4, 5 (AU); extremum
    // 1.3812030 AU at n = 0.3966.
    const TThreePointRoots ext = ThreePointRoots(1.3814294L, 1.3812213L, 1.3812453L);
    EXPECT_NEAR(static_cast<double>(ext.YM), 1.3812030, 5e-8);
    EXPECT_NEAR(static_cast<double>(ext.XM), 0.3966, 5e-5);
    // Example 3.d: declination of Mercury 1973 Feb 26, 27, 28 (arcseconds):
    // zero at n0 = -0.20127 (Feb 26.79873).
    const TThreePointRoots zero = ThreePointRoots(-1693.4L, 406.3L, 2303.2L);
    ASSERT_EQ(zero.Count, 1);
    EXPECT_NEAR(static_cast<double>(zero.R1), -0.20127, 2e-5);
    std::printf("Meeus 3.d root %.6f (book -0.20127)\n", static_cast<double>(zero.R1));
}

TEST_F(RiseSetTest, ThreePointRootsCases)
{
    struct Case {
        Extended y1, y2, y3;
        int count;
        Extended r1, r2;
    };
    // y = x^2 - 0.25: roots -0.5, 0.5; y = -(x - 0.5)(x + 2): roots -2 (not
    // counted, r1 takes r2) and 0.5; y = x^2 + 1: none; a root at each end.
    const Case cases[] = {
        {0.75L, -0.25L, 0.75L, 2, -0.5L, 0.5L}, {1.5L, 1.0L, -1.5L, 1, 0.5L, 0.5L}, {2.0L, 1.0L, 2.0L, 0, 0.0L, 0.0L},
        {0.0L, -1.0L, 0.0L, 2, -1.0L, 1.0L},    {-2.0L, 0.0L, 6.0L, 1, 0.0L, 0.0L},  // y = 2x^2 + 4x: roots -2 and 0
    };
    for (const Case& c : cases) {
        const TThreePointRoots r = ThreePointRoots(c.y1, c.y2, c.y3);
        EXPECT_EQ(r.Count, c.count) << static_cast<double>(c.y1) << " " << static_cast<double>(c.y2);
        if (c.count > 0) {
            EXPECT_NEAR(static_cast<double>(r.R1), static_cast<double>(c.r1), 1e-15);
        }
        if (c.count == 2) {
            EXPECT_NEAR(static_cast<double>(r.R2), static_cast<double>(c.r2), 1e-15);
        }
    }
    // Degenerate input: a straight line and NaN give no root, and no trap.
    EXPECT_EQ(ThreePointRoots(-1.0L, 0.0L, 1.0L).Count, 0);
    EXPECT_EQ(ThreePointRoots(NaN, 0.0L, 1.0L).Count, 0);
}

TEST_F(RiseSetTest, HorizonAltitudes)
{
    EXPECT_NEAR(static_cast<double>(HorizonAltitude(9) / Deg), 0.383333, 1e-6);
    EXPECT_NEAR(static_cast<double>(HorizonAltitude(10) / Deg), -0.566667, 1e-6);
    EXPECT_NEAR(static_cast<double>(HorizonAltitude(17) / Deg), -0.566667, 1e-6);
    for (int planet : {0, 1, 3, 4, 5, 6, 7, 8})
        EXPECT_NEAR(static_cast<double>(HorizonAltitude(planet) / Deg), -0.35, 1e-12);
}

// ---- the altitude ---------------------------------------------------------------------------

// The calculator's altitudes against the engine's own pipeline for every
// body (geocentric apparent place of date with nutation, delta T of the
// instant, mean sidereal time): its shortcuts (the Moon's light time from the
// previous distance, delta T once a day) stay far below a second of time.
TEST_F(RiseSetTest, AltitudeAgainstApparentPlacePipeline)
{
    TRCSCalculator calc;
    TObserverData obs;
    obs.SetGeoLatitude(-33.87L * Deg);
    obs.SetGeoLongitude(-151.21L * Deg);
    calc.SetObserver(obs);
    TDE404 source;
    const TBodyStateFunc getState = [&source](std::int32_t id, bool j2000, TVector& pos, TVector& vel, Extended jde) {
        SourceBodyState(source, id, j2000, pos, vel, jde);
    };
    double worst = 0;
    for (int body : {9, 10, 0, 4}) {
        calc.SetBody(body);
        for (Extended jd : {2460827.5L, 2460827.8L, 2460829.1L, 2460900.37L, 1000000.25L, 2700000.75L}) {
            const TObserverPlace place = ObserverPlaceDefault(obs.GeoLatitude(), obs.GeoLongitude(), jd);
            TVector earthPos, earthVel;
            SourceBodyState(source, 13, false, earthPos, earthVel, place.JDE);
            const TApparentPlace ap =
                ApparentPlace(getState, body, false, true, true, 0, earthPos, earthVel, place.JDE);
            Extended az, alt;
            EquToHor(place, ap.Spherical[0], ap.Spherical[1], az, alt);
            const double diff = static_cast<double>(std::fabs(calc.Altitude(jd) - alt) / kArcsecToRad);
            EXPECT_LT(diff, 0.2) << body << " " << static_cast<double>(jd);
            worst = std::max(worst, diff);
        }
    }
    std::printf("altitude against the apparent-place pipeline: largest difference %.4f\"\n", worst);
}

// ---- setters and messages -----------------------------------------------------------------

TEST_F(RiseSetTest, DefaultsAndSetters)
{
    TRCSCalculator calc;
    EXPECT_EQ(calc.Body(), 10);
    EXPECT_EQ(static_cast<double>(calc.StartJD()), 2451544.5);
    EXPECT_EQ(calc.RiseCount(), 0);
    EXPECT_EQ(calc.CulminationCount(), 0);
    EXPECT_EQ(calc.SetCount(), 0);

    for (int body : {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 17}) {
        calc.SetBody(body);
        EXPECT_EQ(calc.Body(), body);
    }
    calc.SetBody(9);
    const struct {
        int body;
        const char* text;
    } refused[] = {{2, "Body not allowed here (EMB)."},         {11, "Body not allowed here (Nutation)."},
                   {12, "Body not allowed here (Libration)."},  {13, "Body not allowed here (Earth)."},
                   {14, "Body not allowed here (Small Body)."}, {16, "Body not allowed here (Small Body)."},
                   {18, "Body not allowed here (Fixstar)."},    {19, "Body not allowed here (Fixstar)."},
                   {-1, "Body not allowed here ()."},           {20, "Body not allowed here ()."}};
    for (const auto& r : refused) {
        EXPECT_EQ(test::MessageOf([&] { calc.SetBody(r.body); }), r.text);
        EXPECT_EQ(calc.Body(), 9);
    }

    calc.SetStartJD(625673.5L);
    EXPECT_EQ(static_cast<double>(calc.StartJD()), 625673.5);
    calc.SetStartJD(2816787.5L);
    EXPECT_EQ(static_cast<double>(calc.StartJD()), 2816787.5);
    EXPECT_EQ(test::MessageOf([&] { calc.SetStartJD(625673.4L); }), "Starting date out of range (625673.40).");
    EXPECT_EQ(test::MessageOf([&] { calc.SetStartJD(2816787.6L); }), "Starting date out of range (2816787.60).");
    EXPECT_NE(test::MessageOf([&] { calc.SetStartJD(NaN); }), "(no error)");
    EXPECT_NE(test::MessageOf([&] { calc.SetStartJD(std::numeric_limits<Extended>::infinity()); }), "(no error)");
    EXPECT_EQ(static_cast<double>(calc.StartJD()), 2816787.5);
}

// ---- Sun and Moon against the libswe reference ----------------------------------------------

struct TRefEvent {
    int Observer;
    int Body;
    char Kind;
    double JD;
};

std::vector<TRefEvent> ReadReference()
{
    std::ifstream in(std::string(MV_TEST_DIR) + "/data/riseset_swetest.txt");
    std::vector<TRefEvent> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        s.imbue(std::locale::classic());
        TRefEvent e{};
        s >> e.Observer >> e.Body >> e.Kind >> e.JD;
        if (s) out.push_back(e);
    }
    return out;
}

TEST_F(RiseSetTest, SunAndMoonAgainstLibswe)
{
    const std::vector<TRefEvent> ref = ReadReference();
    ASSERT_GT(ref.size(), 800u);
    const struct {
        double lat, lonEast;
        const char* name;
    } observers[] = {{52.52, 13.40, "Berlin"}, {-33.87, 151.21, "Sydney"}, {69.65, 18.96, "Tromso"}};
    const struct {
        double first;
        int days;
    } periods[] = {{2460827.5, 28}, {2461010.5, 21}};  // 2025 June 1 .. 28, December 1 .. 21

    TRCSCalculator calc;
    int compared = 0, skipped = 0;
    for (int o = 0; o < 3; ++o) {
        TObserverData obs;
        obs.SetGeoLatitude(observers[o].lat * Deg);
        obs.SetGeoLongitude(-observers[o].lonEast * Deg);
        calc.SetObserver(obs);
        for (int body : {10, 9}) {
            calc.SetBody(body);
            double maxDiff[3] = {0, 0, 0};
            int counts[3][3] = {};
            for (const auto& period : periods) {
                for (int day = 0; day < period.days; ++day) {
                    const double start = period.first + day;
                    calc.SetStartJD(start);
                    calc.Calculate();
                    const char kinds[3] = {'R', 'C', 'S'};
                    for (int k = 0; k < 3; ++k) {
                        std::vector<double> inWindow;
                        bool ambiguous = false;
                        for (const TRefEvent& e : ref) {
                            if (e.Observer != o || e.Body != body) continue;
                            // Events within 3 minutes of either end, and grazing
                            // passes (a rise and a set less than 2 hours apart),
                            // are left out of the count check.
                            if (std::fabs(e.JD - start) < 3.0 / 1440 || std::fabs(e.JD - start - 1) < 3.0 / 1440)
                                ambiguous = true;
                            if (e.Kind != kinds[k]) continue;
                            if (e.JD >= start && e.JD < start + 1) inWindow.push_back(e.JD);
                        }
                        if (k != 1) {
                            for (double t : inWindow)
                                for (const TRefEvent& e : ref)
                                    if (e.Observer == o && e.Body == body && e.Kind == kinds[2 - k] &&
                                        std::fabs(e.JD - t) < 2.0 / 24)
                                        ambiguous = true;
                        }
                        const int expected = inWindow.empty()                                           ? 0
                                             : (inWindow.size() >= 2 && inWindow[0] - start < 1.0 / 24) ? 2
                                                                                                        : 1;
                        const int count = k == 0   ? calc.RiseCount()
                                          : k == 1 ? calc.CulminationCount()
                                                   : calc.SetCount();
                        if (ambiguous) {
                            ++skipped;
                        } else {
                            EXPECT_EQ(count, expected)
                                << observers[o].name << " body " << body << " kind " << kinds[k] << " start " << start;
                        }
                        ++counts[k][std::min(count, 2)];
                        if (count == 0) continue;
                        if (count == 2 && inWindow.size() >= 2) {
                            const double interval = static_cast<double>(k == 0   ? calc.RiseInterval()
                                                                        : k == 1 ? calc.CulminationInterval()
                                                                                 : calc.SetInterval());
                            EXPECT_NEAR(interval * 86400, (inWindow[1] - inWindow[0]) * 86400, 60.0)
                                << observers[o].name << " body " << body << " start " << start;
                        }
                        const double jd = static_cast<double>(k == 0   ? calc.Rise().JD()
                                                              : k == 1 ? calc.Culmination().JD()
                                                                       : calc.Set().JD());
                        double best = 1e9;
                        for (const TRefEvent& e : ref)
                            if (e.Observer == o && e.Body == body && e.Kind == kinds[k] &&
                                std::fabs(e.JD - jd) < std::fabs(best))
                                best = jd - e.JD;
                        // The culmination is the maximum of the altitude: within 5 s of the
                        // reference's; rise and set within a minute (grazing passes aside).
                        EXPECT_LT(std::fabs(best) * 86400, k == 1 ? 5.0 : 60.0)
                            << observers[o].name << " body " << body << " kind " << kinds[k] << " start " << start;
                        maxDiff[k] = std::max(maxDiff[k], std::fabs(best) * 86400);
                        ++compared;
                    }
                }
            }
            std::printf(
                "%-7s %-4s largest difference: rise %5.1f s, culmination %5.1f s, set %5.1f s;"
                " counts 0/1/2: R %d/%d/%d C %d/%d/%d S %d/%d/%d\n",
                observers[o].name, body == 10 ? "Sun" : "Moon", maxDiff[0], maxDiff[1], maxDiff[2], counts[0][0],
                counts[0][1], counts[0][2], counts[1][0], counts[1][1], counts[1][2], counts[2][0], counts[2][1],
                counts[2][2]);
        }
    }
    std::printf("events compared %d, count checks left out near the window ends or grazing %d\n", compared, skipped);
}

// The Sun at Tromso in June never sets and in December never rises, but
// culminates every day; at Berlin it rises, culminates and sets in that order.
TEST_F(RiseSetTest, SunOrderAndPolarDayAndNight)
{
    TRCSCalculator calc;
    TObserverData berlin;
    berlin.SetGeoLatitude(52.52L * Deg);
    berlin.SetGeoLongitude(-13.40L * Deg);
    calc.SetObserver(berlin);
    // Local midnight (CET) of 2025 March 10.
    calc.SetStartJD(2460744.5L - 1.0L / 24);
    calc.Calculate();
    ASSERT_EQ(calc.RiseCount(), 1);
    ASSERT_EQ(calc.CulminationCount(), 1);
    ASSERT_EQ(calc.SetCount(), 1);
    EXPECT_LT(calc.Rise().JD(), calc.Culmination().JD());
    EXPECT_LT(calc.Culmination().JD(), calc.Set().JD());

    TObserverData tromso;
    tromso.SetGeoLatitude(69.65L * Deg);
    tromso.SetGeoLongitude(-18.96L * Deg);
    calc.SetObserver(tromso);
    for (Extended start : {2460848.5L, 2461030.5L}) {  // 2025 June 21, December 21
        calc.SetStartJD(start);
        calc.Calculate();
        EXPECT_EQ(calc.RiseCount(), 0);
        EXPECT_EQ(calc.SetCount(), 0);
        EXPECT_EQ(calc.CulminationCount(), 1);
    }
}

// ---- Meeus example 15.a -------------------------------------------------------------------

// Venus at Boston (42 20' N, 71 05' W), 1988 March 20: rising 12h25m UT,
// transit 19h41m, setting 2h55m (Meeus with h0 = -34'; here -21', which
// makes the rise about a minute later and the set a minute earlier).
TEST_F(RiseSetTest, MeeusVenusAtBoston)
{
    TRCSCalculator calc;
    TObserverData boston;
    boston.SetGeoLatitude((42.0L + 20.0L / 60) * Deg);
    boston.SetGeoLongitude((71.0L + 5.0L / 60) * Deg);
    calc.SetObserver(boston);
    calc.SetBody(1);
    const Extended day = 2447240.5L;  // 1988 March 20, 0h UT
    calc.SetStartJD(day);
    calc.Calculate();
    ASSERT_EQ(calc.RiseCount(), 1);
    ASSERT_EQ(calc.CulminationCount(), 1);
    ASSERT_EQ(calc.SetCount(), 1);
    const double rise = static_cast<double>((calc.Rise().JD() - day) * 1440);
    const double transit = static_cast<double>((calc.Culmination().JD() - day) * 1440);
    const double set = static_cast<double>((calc.Set().JD() - day) * 1440);
    std::printf("Venus at Boston: rise %+.2f min, transit %+.2f min, set %+.2f min from Meeus\n",
                rise - (12 * 60 + 25.4), transit - (19 * 60 + 40.5), set - (2 * 60 + 54.7));
    EXPECT_NEAR(rise, 12 * 60 + 25.4, 2.5);
    EXPECT_NEAR(transit, 19 * 60 + 40.5, 1.0);
    EXPECT_NEAR(set, 2 * 60 + 54.7, 2.5);
    EXPECT_GT(rise, 12 * 60 + 25.4);  // the higher horizon of the planets
    EXPECT_LT(set, 2 * 60 + 54.7);
}

// ---- fixed star ----------------------------------------------------------------------------

// Sirius at Berlin against the closed-form hour angle of its apparent place
// (cos H0 = (sin h0 - sin phi sin dec) / (cos phi cos dec)); a start two
// minutes before the transit gives a second transit one sidereal day later.
TEST_F(RiseSetTest, FixedStarAgainstHourAngle)
{
    TRCSCalculator calc;
    TObserverData berlin;
    berlin.SetGeoLatitude(52.52L * Deg);
    berlin.SetGeoLongitude(-13.40L * Deg);
    calc.SetObserver(berlin);
    TFixStar& star = calc.FixStar();
    star.SetName("Sirius");
    star.SetRA2000((6.0L + 45.0L / 60 + 8.917L / 3600) * 15 * Deg);
    star.SetDEC2000(-(16.0L + 42.0L / 60 + 58.02L / 3600) * Deg);
    calc.SetBody(17);
    const Extended start0 = 2460700.5L;  // 2025 January 25
    calc.SetStartJD(start0);
    calc.Calculate();
    ASSERT_EQ(calc.RiseCount(), 1);
    ASSERT_EQ(calc.CulminationCount(), 1);
    ASSERT_EQ(calc.SetCount(), 1);

    const Extended ra = star.RA(), dec = star.DEC();
    const Extended phi = 52.52L * Deg, lonWest = -13.40L * Deg;
    const Extended siderealDay = 1.0L / 1.00273790935L;
    // Transit: mean sidereal angle - longitude = ra.
    const auto transitNear = [&](Extended t) {
        const Extended h = std::remainder(GMSTHours(t) * kPi / 12 - lonWest - ra, 2 * kPi);
        return t - h / (2 * kPi) * siderealDay;
    };
    const Extended transit = transitNear(calc.Culmination().JD());
    const Extended h0 = -34.0L / 60 * Deg;
    const Extended cosH = (std::sin(h0) - std::sin(phi) * std::sin(dec)) / (std::cos(phi) * std::cos(dec));
    const Extended semiArc = std::acos(cosH) / (2 * kPi) * siderealDay;
    const Extended riseRef = transitNear(calc.Rise().JD() + semiArc) - semiArc;
    const Extended setRef = transitNear(calc.Set().JD() - semiArc) + semiArc;
    const double dr = static_cast<double>((calc.Rise().JD() - riseRef) * 86400);
    const double dc = static_cast<double>((calc.Culmination().JD() - transit) * 86400);
    const double ds = static_cast<double>((calc.Set().JD() - setRef) * 86400);
    std::printf("Sirius at Berlin: rise %+.1f s, culmination %+.1f s, set %+.1f s\n", dr, dc, ds);
    EXPECT_LT(std::fabs(dr), 30.0);
    EXPECT_LT(std::fabs(dc), 5.0);  // a fixed place culminates at its transit
    EXPECT_LT(std::fabs(ds), 30.0);

    // Second transit.
    calc.SetStartJD(transit - 2 * Minute);
    calc.Calculate();
    ASSERT_EQ(calc.CulminationCount(), 2);
    EXPECT_NEAR(static_cast<double>(calc.CulminationInterval()), static_cast<double>(siderealDay), 0.0006);
    EXPECT_NEAR(static_cast<double>((calc.Culmination().JD() - transit) * 86400), 0.0, 5.0);
    // Second rise.
    calc.SetStartJD(riseRef - Minute);
    calc.Calculate();
    ASSERT_EQ(calc.RiseCount(), 2);
    EXPECT_NEAR(static_cast<double>(calc.RiseInterval()), static_cast<double>(siderealDay), 1.0 / 1440);
}

// ---- second rise and set -----------------------------------------------------------

TEST_F(RiseSetTest, SecondRiseAndSet)
{
    const std::vector<TRefEvent> ref = ReadReference();
    const auto next = [&](char kind, double after) {
        for (const TRefEvent& e : ref)
            if (e.Observer == 0 && e.Body == 10 && e.Kind == kind && e.JD > after) return e.JD;
        return 0.0;
    };
    TRCSCalculator calc;
    TObserverData berlin;
    berlin.SetGeoLatitude(52.52L * Deg);
    berlin.SetGeoLongitude(-13.40L * Deg);
    calc.SetObserver(berlin);

    // Early June: each sunrise comes earlier than the last. A start 20 s
    // before the rise of June 3 gives the rise of June 4 too, just under one
    // day later.
    const double rise1 = next('R', 2460829.5), rise2 = next('R', rise1);
    calc.SetStartJD(static_cast<Extended>(rise1) - 20.0L / 86400);
    calc.Calculate();
    ASSERT_EQ(calc.RiseCount(), 2);
    EXPECT_LT(calc.RiseInterval(), 1.0L);
    EXPECT_NEAR(static_cast<double>(calc.RiseInterval()) * 86400, (rise2 - rise1) * 86400, 60.0);
    EXPECT_NEAR(static_cast<double>(calc.Rise().JD()) * 86400, rise1 * 86400, 60.0);

    // The Moon at Tromso: on some days its set comes more than ten minutes
    // earlier than the day before. A start ten minutes before such a set
    // gives the next set within the window too.
    int checked = 0;
    calc.SetBody(9);
    TObserverData tromso;
    tromso.SetGeoLatitude(69.65L * Deg);
    tromso.SetGeoLongitude(-18.96L * Deg);
    calc.SetObserver(tromso);
    std::vector<double> sets;
    for (const TRefEvent& e : ref)
        if (e.Observer == 2 && e.Body == 9 && e.Kind == 'S') sets.push_back(e.JD);
    for (std::size_t i = 0; i + 1 < sets.size(); ++i) {
        const double start = sets[i] - 10.0 / 1440;
        if (sets[i + 1] - start > 1.0 - 3.0 / 1440) continue;
        calc.SetStartJD(static_cast<Extended>(start));
        calc.Calculate();
        ASSERT_EQ(calc.SetCount(), 2) << start;
        EXPECT_NEAR(static_cast<double>(calc.SetInterval()) * 86400, (sets[i + 1] - sets[i]) * 86400, 60.0);
        EXPECT_NEAR(static_cast<double>(calc.Set().JD()) * 86400, sets[i] * 86400, 60.0);
        ++checked;
    }
    std::printf("second moonsets at Tromso checked: %d\n", checked);
    EXPECT_GT(checked, 0);
}

// ---- events right at the start ---------------------------------------------------------------

// A set 20 s after the start is a set (not a rise at the start), and a body
// that grazes the horizon right after the start neither rises nor sets there.
TEST_F(RiseSetTest, EventsRightAfterTheStart)
{
    const std::vector<TRefEvent> ref = ReadReference();
    const auto next = [&](int observer, int body, char kind, double after) {
        for (const TRefEvent& e : ref)
            if (e.Observer == observer && e.Body == body && e.Kind == kind && e.JD > after) return e.JD;
        return 0.0;
    };
    TRCSCalculator calc;
    TObserverData berlin;
    berlin.SetGeoLatitude(52.52L * Deg);
    berlin.SetGeoLongitude(-13.40L * Deg);
    calc.SetObserver(berlin);
    for (char kind : {'S', 'R'}) {
        const double event = next(0, 10, kind, 2460830.5);
        calc.SetStartJD(static_cast<Extended>(event) - 20.0L / 86400);
        calc.Calculate();
        const TDate& found = kind == 'S' ? calc.Set() : calc.Rise();
        ASSERT_GE(kind == 'S' ? calc.SetCount() : calc.RiseCount(), 1) << kind;
        EXPECT_NEAR(static_cast<double>(found.JD()) * 86400, event * 86400, 60.0) << kind;
        // The other kind is the next one of the day, hours later.
        const double other = next(0, 10, kind == 'S' ? 'R' : 'S', event);
        const TDate& otherFound = kind == 'S' ? calc.Rise() : calc.Set();
        EXPECT_NEAR(static_cast<double>(otherFound.JD()) * 86400, other * 86400, 60.0) << kind;
    }

    // The Moon at Tromso, 2025 June 28: it sets at 00:56 UT, dips to 0.14
    // degrees below its horizon altitude and rises again at 01:55. From
    // 01:11, just below the horizon altitude, the next events are that rise
    // and the set of the following night.
    TObserverData tromso;
    tromso.SetGeoLatitude(69.65L * Deg);
    tromso.SetGeoLongitude(-18.96L * Deg);
    calc.SetObserver(tromso);
    calc.SetBody(9);
    const double set1 = next(2, 9, 'S', 2460854.5);
    calc.SetStartJD(static_cast<Extended>(set1) + 0.01L);
    calc.Calculate();
    ASSERT_EQ(calc.RiseCount(), 1);
    ASSERT_EQ(calc.SetCount(), 1);
    EXPECT_NEAR(static_cast<double>(calc.Rise().JD()) * 86400, next(2, 9, 'R', set1) * 86400, 60.0);
    EXPECT_NEAR(static_cast<double>(calc.Set().JD()) * 86400, next(2, 9, 'S', set1) * 86400, 60.0);
}

// ---- range ends and every allowed body ----------------------------------------------------------

TEST_F(RiseSetTest, RangeEndsAndAllBodies)
{
    TRCSCalculator calc;
    // The first day of the range: every allowed body is computed.
    calc.SetStartJD(625673.5L);
    for (int body : {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 17}) {
        calc.SetBody(body);
        EXPECT_NO_THROW(calc.Calculate()) << body;
        EXPECT_LE(calc.RiseCount() + calc.SetCount() + calc.CulminationCount(), 6);
    }
    // The last day: the window runs past the series' range, which the
    // source reports with its own message (no hang, no event past the range).
    calc.SetBody(10);
    calc.SetStartJD(2816787.5L);
    const std::string text = test::MessageOf([&] { calc.Calculate(); });
    EXPECT_NE(text.find("Julian date out of range."), std::string::npos) << text;
}

}  // namespace
}  // namespace mv
