// The orbit integrator, the element catalogue and the small-body file maker.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/Constants.hpp"
#include "frames/Frames.hpp"
#include "orbits/ElementCatalog.hpp"
#include "orbits/OrbitIntegrator.hpp"
#include "orbits/PlanetTable.hpp"
#include "orbits/SmallBodyMaker.hpp"
#include "sources/DE404.hpp"
#include "sources/KeplerOrbit.hpp"
#include "sources/SBECS.hpp"

using namespace mv;
namespace fs = std::filesystem;

namespace {

constexpr double kArcsec = 206264.80624709636;

const TElementCatalog& Catalog()
{
    static const TElementCatalog catalog = [] {
        TElementCatalog c;
        std::string error;
        EXPECT_TRUE(c.Load(MV_SOURCE_DIR "/data/smallbodies", error)) << error;
        return c;
    }();
    return catalog;
}

const TOrbitalElements& Object(const std::string& name)
{
    const TOrbitalElements* el = Catalog().FindExact(name);
    if (el == nullptr) throw std::runtime_error("not in the catalogue: " + name);
    return *el;
}

double Distance(const TVector& a, const Extended* b)
{
    return static_cast<double>(
        std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2])));
}

double Angle(const TVector& a, const TVector& b)
{
    const Extended dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    const TVector c{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    return static_cast<double>(std::atan2(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]), dot));
}

TKeplerElements KeplerOf(const TOrbitalElements& el)
{
    const Extended d2r = kPi / 180.0L;
    TKeplerElements k;
    k.Epoch = el.EpochJD;
    k.A = el.A;
    k.E = el.E;
    k.I = el.I * d2r;
    k.Node = el.Node * d2r;
    k.Peri = el.Peri * d2r;
    k.M = el.MeanAnomaly * d2r;
    return k;
}

struct TTempDir {
    fs::path Path;
    TTempDir()
    {
        Path = fs::temp_directory_path() /
               ("mv_orbits_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Path);
        fs::create_directories(Path);
    }
    ~TTempDir() { fs::remove_all(Path); }
};

}  // namespace

// ---- the element catalogue ----------------------------------------------------------

TEST(ElementCatalog, ReadsBothCataloguesWithTheirPhysicalData)
{
    const TOrbitalElements& ceres = Object("Ceres");
    EXPECT_FALSE(ceres.Comet);
    EXPECT_EQ(ceres.Number, 1);
    EXPECT_EQ(ceres.Designation, "A801 AA");
    EXPECT_DOUBLE_EQ(ceres.EpochJD, 2459800.5);
    EXPECT_NEAR(ceres.Q, 2.549063861972717, 1e-12);
    EXPECT_DOUBLE_EQ(ceres.H, 3.33);
    EXPECT_DOUBLE_EQ(ceres.G, 0.12);
    const TOrbitalElements& halley = Object("1P");
    EXPECT_TRUE(halley.Comet);
    EXPECT_EQ(halley.FullName, "1P/Halley");
    EXPECT_TRUE(halley.HasPerihelionTime);
    EXPECT_DOUBLE_EQ(halley.M1, 5.5);
    // No slope is published for comets: the usual 10.
    EXPECT_DOUBLE_EQ(halley.K1, 10.0);
    EXPECT_TRUE(halley.K1Default);
    EXPECT_EQ(Catalog().Objects().size(), 940u + 3768u);
}

TEST(ElementCatalog, FindsByNumberNameAndDesignationAndSuggestsNearMatches)
{
    struct TCase {
        const char* Query;
        const char* Expected;  // full name of the object found exactly
    };
    const TCase cases[] = {{"1", "(1) Ceres"},
                           {"(4)", "(4) Vesta"},
                           {"vesta", "(4) Vesta"},
                           {"A898 PA", "(433) Eros"},
                           {"2P", "2P/Encke"},
                           {"halley", "1P/Halley"},
                           {"C/1995 O1", "C/1995 O1 (Hale-Bopp)"},
                           {"Hale-Bopp", "C/1995 O1 (Hale-Bopp)"}};
    for (const TCase& c : cases) {
        const TOrbitalElements* el = Catalog().FindExact(c.Query);
        ASSERT_NE(el, nullptr) << c.Query;
        EXPECT_EQ(el->FullName, c.Expected) << c.Query;
        const auto found = Catalog().Find(c.Query, 5);
        ASSERT_FALSE(found.empty()) << c.Query;
        EXPECT_EQ(found.front(), el) << c.Query;
    }
    // Several comets share a name: no exact choice, all listed by Find.
    EXPECT_EQ(Catalog().FindExact("Tempel"), nullptr);
    EXPECT_GE(Catalog().Find("Tempel", 20).size(), 2u);
    EXPECT_TRUE(Catalog().Find("", 5).empty());
    EXPECT_EQ(Catalog().FindExact("Cerez"), nullptr);
    const auto near = Catalog().NearMatches("Cerez", 5);
    ASSERT_FALSE(near.empty());
    EXPECT_EQ(near.front()->Name, "Ceres");
    const auto halley = Catalog().NearMatches("Haley", 5);
    ASSERT_FALSE(halley.empty());
    EXPECT_TRUE(std::any_of(halley.begin(), halley.end(), [](auto* e) { return e->FullName == "1P/Halley"; }));
    EXPECT_TRUE(Catalog().NearMatches("qqqqqqqqqqqq", 5).empty());
}

TEST(ElementCatalog, MissingDirectoryIsAnError)
{
    TElementCatalog c;
    std::string error;
    EXPECT_FALSE(c.Load("/nonexistent/dir", error));
    EXPECT_NE(error.find("asteroids.csv"), std::string::npos);
}

// ---- conics and the two-body limit ----------------------------------------------------

TEST(OrbitIntegrator, ConicStateOfParabolicAndHyperbolicOrbits)
{
    // Vis-viva and the angular momentum sqrt(GM p) at several times around
    // perihelion, and r = q at perihelion, for e = 1 and e > 1.
    for (double e : {0.5, 0.999, 1.0, 1.0000001, 1.3, 3.0}) {
        TOrbitalElements el;
        el.Comet = true;
        el.Q = 0.8;
        el.E = e;
        el.I = 30.0;
        el.Node = 40.0;
        el.Peri = 50.0;
        el.HasPerihelionTime = true;
        el.PerihelionJD = 2451545.0;
        el.EpochJD = 2451545.0;
        for (double dt : {-300.0, -20.0, 0.0, 5.0, 100.0}) {
            TVector r, v;
            ConicStateAt(el, kGMSun, 2451545.0L + dt, r, v);
            const Extended rn = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
            const Extended v2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
            const Extended energy = v2 / 2 - kGMSun / rn;
            const Extended expected = e == 1.0 ? 0.0L : -kGMSun * (1.0L - e) / (2.0L * el.Q);
            EXPECT_NEAR(static_cast<double>(energy), static_cast<double>(expected), 1e-16) << e << " " << dt;
            const TVector h{r[1] * v[2] - r[2] * v[1], r[2] * v[0] - r[0] * v[2], r[0] * v[1] - r[1] * v[0]};
            const Extended hn = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
            EXPECT_NEAR(static_cast<double>(hn), static_cast<double>(std::sqrt(kGMSun * el.Q * (1 + e))), 1e-15);
            if (dt == 0.0) {
                EXPECT_NEAR(static_cast<double>(rn), 0.8, 1e-15) << e;
            }
        }
    }
}

TEST(OrbitIntegrator, TwoBodyLimitEqualsKeplerAfterACentury)
{
    // Every perturber and the relativistic term off: the integration of
    // Ceres' and Eros' elements against Kepler's equation (KeplerOrbit) 100
    // years both ways from the epoch.
    TForceModel model;
    model.Relativity = false;
    model.Tolerance = 1e-16L;
    for (const char* name : {"Ceres", "Eros"}) {
        const TOrbitalElements& el = Object(name);
        const TKeplerElements k = KeplerOf(el);
        TVector r0, v0;
        ConicState(el, kGMSun, r0, v0);
        const Extended x0[6] = {r0[0], r0[1], r0[2], v0[0], v0[1], v0[2]};
        const Extended gm = 0.0L;
        double worst = 0.0;
        std::string error;
        const double first = el.EpochJD - 36525.0;
        ASSERT_TRUE(IntegrateSamples(
            model, 1, x0, &gm, el.EpochJD, first, 1826.25, 41,
            [&](std::size_t i, const Extended* x) {
                TVector p, v;
                KeplerState(k, static_cast<Extended>(first) + static_cast<Extended>(i) * 1826.25L, p, v);
                worst = std::max(worst, Distance(p, x));
                return true;
            },
            error))
            << error;
        std::printf("two-body limit, %s, +-100 years: largest difference from Kepler %.3e AU\n", name, worst);
        EXPECT_LT(worst, 1e-12) << name;
    }
}

// ---- with the planets ------------------------------------------------------------------

namespace {

std::shared_ptr<const TPlanetTable> Table1800To2200()
{
    static const std::shared_ptr<const TPlanetTable> table =
        std::make_shared<const TPlanetTable>(std::make_unique<TDE404>(), 2378496.5 - 70, 2524593.5 + 70);
    return table;
}

}  // namespace

class ForwardBackward : public ::testing::TestWithParam<const char*> {};

TEST_P(ForwardBackward, ReturnsToTheStart)
{
    TForceModel model;
    model.Planets = Table1800To2200().get();
    model.Tolerance = 1e-16L;
    for (int p = pMercury; p <= pPluto; ++p) model.Use[p] = true;
    const TOrbitalElements& el = Object(GetParam());
    TVector r0, v0;
    ConicState(el, kGMSun, r0, v0);
    const Extended x0[6] = {r0[0], r0[1], r0[2], v0[0], v0[1], v0[2]};
    const Extended gm = 0.0L;
    std::string error;
    // Forward 100 years: the end state.
    Extended end[6] = {};
    const double t1 = el.EpochJD - 36525.0;
    ASSERT_TRUE(IntegrateSamples(
        model, 1, x0, &gm, el.EpochJD, t1, 1.0, 1,
        [&](std::size_t, const Extended* x) {
            std::copy(x, x + 6, end);
            return true;
        },
        error))
        << error;
    // And from there back to the epoch.
    Extended back[6] = {};
    ASSERT_TRUE(IntegrateSamples(
        model, 1, end, &gm, t1, el.EpochJD, 1.0, 1,
        [&](std::size_t, const Extended* x) {
            std::copy(x, x + 6, back);
            return true;
        },
        error))
        << error;
    const double d = Distance(r0, back);
    std::printf("%s back 100 years with the planets and forward again: %.3e AU from the start\n", GetParam(), d);
    // Eros passes the Earth within 0.15 AU, where the Earth and the Moon
    // become two bodies: the force is then not smooth at the 1e-16 level.
    EXPECT_LT(d, std::string(GetParam()) == "Eros" ? 3e-10 : 1e-10);
}

INSTANTIATE_TEST_SUITE_P(OrbitIntegrator, ForwardBackward, ::testing::Values("Ceres", "Eros"));

TEST(OrbitIntegrator, PlanetTableFitsTheSeries)
{
    const TPlanetTable& table = *Table1800To2200();
    for (int p = pMercury; p <= pPluto; ++p) table.Position(p, 2451545.0);  // fit some intervals
    for (double t = 2378500.0; t < 2524500.0; t += 997.0)
        for (int p = pMercury; p <= pPluto; ++p) table.Position(p, t);
    for (int p = pMercury; p <= pPluto; ++p) {
        const double err = table.CheckFits(p, 1);
        std::printf("planet table, %s%s: largest fit error %.2e AU\n", PerturberName(p),
                    p == pEarth  ? " (EMB)"
                    : p == pMoon ? " (geocentric)"
                                 : "",
                    err);
        EXPECT_LT(err, p == pMoon ? 1e-7 : 1e-8) << PerturberName(p);
    }
}

namespace {

// Positions (ecliptic J2000) of integrations from state x0 at epoch over the
// sample times first + k step.
std::vector<TVector> Track(const TForceModel& model, const Extended* x0, double epoch, double first, double step,
                           std::size_t count)
{
    std::vector<TVector> out(count);
    const Extended gm = 0.0L;
    std::string error;
    EXPECT_TRUE(IntegrateSamples(
        model, 1, x0, &gm, epoch, first, step, count,
        [&](std::size_t k, const Extended* x) {
            out[k] = {x[0], x[1], x[2]};
            return true;
        },
        error))
        << error;
    return out;
}

// Solves the 6 x 6 system a x = b (Gaussian elimination with pivoting).
void Solve6(std::array<std::array<long double, 7>, 6> a, std::array<long double, 6>& x)
{
    for (int c = 0; c < 6; ++c) {
        int p = c;
        for (int r = c + 1; r < 6; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
        std::swap(a[c], a[p]);
        for (int r = c + 1; r < 6; ++r) {
            const long double f = a[r][c] / a[c][c];
            for (int k = c; k < 7; ++k) a[r][k] -= f * a[c][k];
        }
    }
    for (int c = 5; c >= 0; --c) {
        long double s = a[c][6];
        for (int k = c + 1; k < 6; ++k) s -= a[c][k] * x[k];
        x[c] = s / a[c][c];
    }
}

}  // namespace

TEST(OrbitIntegrator, MarsAndJupiterFollowTheSeries)
{
    // Mars and Jupiter as test bodies, with the Sun's GM plus their own in
    // the central term and the other planets from the series, compared with
    // the series 1900 .. 2100. Their state at J2000.0 is the series' own in
    // the least-squares sense (fitted to the series' positions 1990 .. 2010,
    // every 10 days): a velocity differenced from the series at one instant
    // carries the series' short-period errors (0.1" of position changing
    // within months is 1e-5 of the velocity, several arcseconds a century).
    const TPlanetTable& table = *Table1800To2200();
    TDE404 de;
    de.TimeIsET = 1;
    de.EvaluateDeltaT = 0;
    de.Frame = 0;
    de.EquinoxJ2000 = 1;
    de.NeedVelocity = 0;
    struct TCase {
        int Body;       // series body id
        int Perturber;  // the same in the table
        const char* Name;
    };
    for (const TCase c : {TCase{3, pMars, "Mars"}, TCase{4, pJupiter, "Jupiter"}}) {
        TForceModel model;
        model.Planets = &table;
        for (int p = pMercury; p <= pPluto; ++p) model.Use[p] = p != c.Perturber;
        model.CentralGM = kGMSun + PerturberGM(c.Perturber);
        // Start: position and a five-point difference velocity at J2000.0.
        TVector p5[5];
        for (int j = 0; j < 5; ++j) {
            de.Compute(c.Body, 2451545.0 + 0.5 * (j - 2));
            p5[j] = de.Position;
        }
        Extended x0[6] = {p5[2][0], p5[2][1], p5[2][2], 0.0L, 0.0L, 0.0L};
        for (int k = 0; k < 3; ++k) x0[3 + k] = (p5[0][k] - 8 * p5[1][k] + 8 * p5[3][k] - p5[4][k]) / (12 * 0.5L);
        // Differential correction against the series 1990 .. 2010.
        const double fitFirst = 2451545.0 - 3650.0, fitStep = 10.0;
        const std::size_t fitCount = 731;
        std::vector<TVector> series(fitCount);
        for (std::size_t i = 0; i < fitCount; ++i) {
            de.Compute(c.Body, fitFirst + static_cast<double>(i) * fitStep);
            series[i] = de.Position;
        }
        for (int iteration = 0; iteration < 3; ++iteration) {
            const std::vector<TVector> base = Track(model, x0, 2451545.0, fitFirst, fitStep, fitCount);
            std::vector<std::vector<TVector>> partial(6);
            for (int j = 0; j < 6; ++j) {
                Extended x1[6];
                std::copy(x0, x0 + 6, x1);
                const Extended h = j < 3 ? 1e-7L : 1e-9L;
                x1[j] += h;
                partial[static_cast<std::size_t>(j)] = Track(model, x1, 2451545.0, fitFirst, fitStep, fitCount);
                for (std::size_t i = 0; i < fitCount; ++i)
                    for (int k = 0; k < 3; ++k)
                        partial[static_cast<std::size_t>(j)][i][k] =
                            (partial[static_cast<std::size_t>(j)][i][k] - base[i][k]) / h;
            }
            std::array<std::array<long double, 7>, 6> n{};
            for (std::size_t i = 0; i < fitCount; ++i)
                for (int k = 0; k < 3; ++k) {
                    const long double res = series[i][k] - base[i][k];
                    for (int a = 0; a < 6; ++a) {
                        const long double pa = partial[static_cast<std::size_t>(a)][i][k];
                        for (int b = 0; b < 6; ++b) n[a][b] += pa * partial[static_cast<std::size_t>(b)][i][k];
                        n[a][6] += pa * res;
                    }
                }
            std::array<long double, 6> dx{};
            Solve6(n, dx);
            for (int j = 0; j < 6; ++j) x0[j] += dx[static_cast<std::size_t>(j)];
        }
        // 1900 .. 2100 every 73 days.
        const double first = 2415020.5;
        const std::vector<TVector> track = Track(model, x0, 2451545.0, first, 73.05, 1001);
        double worst = 0.0, worstAt = 0.0;
        std::array<double, 20> decade{};
        for (std::size_t i = 0; i < track.size(); ++i) {
            const double t = first + static_cast<double>(i) * 73.05;
            de.Compute(c.Body, t);
            const double a = Angle(de.Position, track[i]) * kArcsec;
            decade[std::min<std::size_t>(19, i / 50)] = std::max(decade[std::min<std::size_t>(19, i / 50)], a);
            if (a > worst) {
                worst = a;
                worstAt = t;
            }
        }
        std::printf("%s integrated against the series 1900-2100: largest difference %.3f\" (JD %.1f); per decade:",
                    c.Name, worst, worstAt);
        for (double d : decade) std::printf(" %.3f", d);
        std::printf("\n");
        // The series' own consistency: it fits DE404 to about 0.1" to 0.3"
        // with short-period errors that no orbit follows (Mars shows 0.34"
        // inside the fitted decade itself); Ceres, Pallas and Vesta as
        // perturbers change nothing at this level.
        EXPECT_LT(worst, c.Body == 3 ? 0.4 : 0.8) << c.Name;
    }
}

// ---- the files -------------------------------------------------------------------------

TEST(SmallBodyMaker, NodesReadBackThroughTheContainer)
{
    // Two-body motion (no perturbers) so that Kepler's equation is the
    // reference of every node and every interpolated point.
    TTempDir dir;
    const TOrbitalElements& el = Object("Vesta");
    TSmallBodyRequest rq;
    rq.FromJD = 2451544.5;
    rq.ToJD = 2451544.5 + 3000.0;
    rq.Perturbers = TPerturbers::None;
    TSmallBodyResult res;
    std::string error;
    ASSERT_TRUE(MakeSmallBodyFile(el, rq, dir.Path.string(), res, error, {})) << error;
    EXPECT_EQ(res.FileName, "Vesta.mvd");
    EXPECT_EQ(res.FromJD, rq.FromJD);
    EXPECT_GE(res.ToJD, rq.ToJD);
    EXPECT_EQ(res.Nodes, std::lround((res.ToJD - res.FromJD) / res.StepDays) + 1);
    EXPECT_LT(res.InterpolationError, 0.0101);

    TSBEC sb;
    sb.Load((dir.Path / res.FileName).string());
    ASSERT_TRUE(sb.Assigned);
    const TSBECHeader& h = sb.Header();
    EXPECT_EQ(h.ObjectName, "Vesta");
    EXPECT_EQ(h.ObjectType, 0);
    EXPECT_EQ(h.ObjectID, 4);
    EXPECT_EQ(h.ObjectIDText, "4");
    EXPECT_EQ(h.Origin, 10);
    EXPECT_NE(h.Source.find("JPL Small-Body Database elements, integrated by Miravel Ephemeris"), std::string::npos);
    EXPECT_NE(h.Source.find("2459800.5"), std::string::npos);
    EXPECT_FALSE(h.Rights.empty());
    EXPECT_NE(h.NameDescription.find("(4) Vesta"), std::string::npos);
    EXPECT_DOUBLE_EQ(static_cast<double>(sb.H), 3.20);
    EXPECT_DOUBLE_EQ(static_cast<double>(sb.G), 0.32);
    EXPECT_DOUBLE_EQ(h.JDStart, res.FromJD);
    EXPECT_NEAR(h.JDEnd, res.ToJD, 1e-6);
    EXPECT_GT(h.PositionScale * 2.58, 2.0e9);  // the scale uses the 32-bit range (aphelion 2.57 AU)

    const TKeplerElements k = KeplerOf(el);
    double nodeWorst = 0.0, midWorst = 0.0;
    for (long i = 0; i + 1 < res.Nodes; i += 7) {
        for (double frac : {0.0, 0.5}) {
            const double t = res.FromJD + (static_cast<double>(i) + frac) * res.StepDays;
            TVector p, v, ref, refv;
            sb.StateAt(true, t, p, v);
            EquToEcl(p, kJD2000Jan1);
            KeplerState(k, t, ref, refv);
            const Extended x[3] = {p[0], p[1], p[2]};
            (frac == 0.0 ? nodeWorst : midWorst) = std::max(frac == 0.0 ? nodeWorst : midWorst, Distance(ref, x));
        }
    }
    std::printf("Vesta file, two-body: nodes read back within %.2e AU (scale unit %.2e AU), midpoints within %.4f\"\n",
                nodeWorst, 1.0 / h.PositionScale, midWorst * kArcsec);
    EXPECT_LT(nodeWorst, 1.0 / h.PositionScale + 1e-12);
    EXPECT_LT(midWorst * kArcsec, 0.0101);
}

TEST(SmallBodyMaker, CometsFileNameHeaderAndMagnitudeLaw)
{
    TTempDir dir;
    const TOrbitalElements& el = Object("Hale-Bopp");
    TSmallBodyRequest rq;
    rq.FromJD = 2450400.5;
    rq.ToJD = 2450700.5;
    rq.Perturbers = TPerturbers::Planets;
    TSmallBodyResult res;
    std::string error;
    ASSERT_TRUE(MakeSmallBodyFile(el, rq, dir.Path.string(), res, error, {})) << error;
    EXPECT_EQ(res.FileName, "C_1995_O1__Hale_Bopp_.mvd");
    TSBEC sb;
    sb.SetDataDir(dir.Path.string());
    sb.LoadByName("C/1995 O1 (Hale-Bopp)");
    ASSERT_TRUE(sb.Assigned);
    EXPECT_EQ(sb.Header().ObjectType, 1);
    EXPECT_DOUBLE_EQ(static_cast<double>(sb.M1), 4.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(sb.K1), 10.0);
    bool noted = false;
    for (const std::string& line : sb.Header().DataLines)
        noted = noted || line.find("K1 not published") != std::string::npos;
    EXPECT_TRUE(noted);
    // Perihelion 1997 April 1 (JD 2450538.44, q 0.914 AU).
    sb.Covers(2450538.4);
    TVector p, v;
    sb.StateAt(true, 2450538.4, p, v);
    EXPECT_NEAR(static_cast<double>(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2])), 0.914, 0.003);
}

TEST(SmallBodyMaker, HyperbolicOrbitsAreIntegratedLikeTheOthers)
{
    TTempDir dir;
    const TOrbitalElements* hyperbolic = nullptr;
    for (const TOrbitalElements& el : Catalog().Objects())
        if (el.Comet && el.E > 1.0 && el.EpochJD > 2455000.0 && el.Q > 1.0) {
            hyperbolic = &el;
            break;
        }
    ASSERT_NE(hyperbolic, nullptr);
    TSmallBodyRequest rq;
    rq.FromJD = hyperbolic->EpochJD - 400.0;
    rq.ToJD = hyperbolic->EpochJD + 400.0;
    rq.Perturbers = TPerturbers::Planets;
    TSmallBodyResult res;
    std::string error;
    ASSERT_TRUE(MakeSmallBodyFile(*hyperbolic, rq, dir.Path.string(), res, error, {})) << hyperbolic->FullName << error;
    TSBEC sb;
    sb.Load((dir.Path / res.FileName).string());
    EXPECT_TRUE(sb.Assigned) << res.FileName;
}

TEST(SmallBodyMaker, RefusesWhatTheFileCannotHoldAndLeavesNoPartialFile)
{
    TTempDir dir;
    std::string error;
    TSmallBodyResult res;
    TSmallBodyRequest rq;
    rq.Perturbers = TPerturbers::None;
    // Encke needs about 0.13-day nodes: 400 years do not fit one file.
    rq.FromJD = 2378496.5;
    rq.ToJD = 2524593.5;
    EXPECT_FALSE(MakeSmallBodyFile(Object("2P"), rq, dir.Path.string(), res, error, {}));
    EXPECT_NE(error.find("a data file holds at most 523776"), std::string::npos) << error;
    // Beyond the planets' range.
    rq.Perturbers = TPerturbers::Planets;
    rq.FromJD = 2816000.0;
    rq.ToJD = 2817000.0;
    EXPECT_FALSE(MakeSmallBodyFile(Object("Ceres"), rq, dir.Path.string(), res, error, {}));
    EXPECT_NE(error.find("outside the range of the planets"), std::string::npos) << error;
    // An empty span.
    rq.FromJD = rq.ToJD = 2451545.0;
    EXPECT_FALSE(MakeSmallBodyFile(Object("Ceres"), rq, dir.Path.string(), res, error, {}));
    // Cancelled half way: no file under the final name, no temporary left.
    rq.FromJD = 2451545.0;
    rq.ToJD = 2451545.0 + 3000.0;
    rq.Perturbers = TPerturbers::None;
    int calls = 0;
    EXPECT_FALSE(MakeSmallBodyFile(Object("Ceres"), rq, dir.Path.string(), res, error,
                                   [&](double f) { return ++calls < 2 && f < 0.5; }));
    EXPECT_EQ(error, "Cancelled.");
    EXPECT_TRUE(fs::is_empty(dir.Path));
    // A directory that cannot be written.
    fs::permissions(dir.Path, fs::perms::owner_read | fs::perms::owner_exec);
    const bool root = ::access(dir.Path.c_str(), W_OK) == 0;  // root may write anyway
    if (!root) {
        EXPECT_FALSE(MakeSmallBodyFile(Object("Ceres"), rq, dir.Path.string(), res, error, {}));
        EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    }
    fs::permissions(dir.Path, fs::perms::owner_all);
    EXPECT_FALSE(MakeSmallBodyFile(Object("Ceres"), rq, (dir.Path / "missing").string(), res, error, {}));
    EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
}

TEST(SmallBodyMaker, NodeStepFollowsThePerihelion)
{
    // 0.0625 h^3 |jerk| = 0.0088" at 1 AU (jerk GM v / r^3 at perihelion for
    // Ceres: q 2.549 AU, v 0.01120 AU/day); closer perihelia need finer nodes.
    const double ceres = ChooseNodeStep(Object("Ceres"));
    const double eros = ChooseNodeStep(Object("Eros"));
    const double encke = ChooseNodeStep(Object("2P"));
    EXPECT_NEAR(ceres, 1.505, 0.01);
    EXPECT_LT(eros, ceres);
    EXPECT_LT(encke, eros);
    EXPECT_NEAR(MaxFileSpan(1.0), 523776.0, 1e-9);
}

TEST(OrbitIntegrator, CloseApproachWithinAThousandthOfAnAU)
{
    // A body 0.0005 AU from the Earth at JD 2451545.0, moving 0.01 AU/day
    // (17 km/s) relative to it, integrated 100 days both ways with the Earth
    // and the Moon apart: the step control shortens the steps through the
    // encounter, and the run is reversible across it.
    const TPlanetTable& table = *Table1800To2200();
    TForceModel model;
    model.Planets = &table;
    for (int p = pMercury; p <= pPluto; ++p) model.Use[p] = true;
    model.Tolerance = 1e-15L;
    const double t0 = 2451545.0;
    const TVector earth = table.Position(pEarth, t0);
    const TVector earth1 = table.Position(pEarth, t0 + 0.01), earth0 = table.Position(pEarth, t0 - 0.01);
    Extended x0[6] = {earth[0] + 0.0005L, earth[1], earth[2], 0.0L, 0.0L, 0.0L};
    for (int c = 0; c < 3; ++c) x0[3 + c] = (earth1[c] - earth0[c]) / 0.02L;
    x0[4] += 0.01L;
    const Extended gm = 0.0L;
    std::string error;
    // Start 100 days before, from the state integrated back from t0.
    Extended before[6] = {};
    TIntegrationStats back;
    ASSERT_TRUE(IntegrateSamples(
        model, 1, x0, &gm, t0, t0 - 100.0, 1.0, 1,
        [&](std::size_t, const Extended* x) {
            std::copy(x, x + 6, before);
            return true;
        },
        error, &back))
        << error;
    // Through the encounter to 100 days after, and back again.
    Extended after[6] = {}, again[6] = {};
    TIntegrationStats through;
    ASSERT_TRUE(IntegrateSamples(
        model, 1, before, &gm, t0 - 100.0, t0 + 100.0, 1.0, 1,
        [&](std::size_t, const Extended* x) {
            std::copy(x, x + 6, after);
            return true;
        },
        error, &through))
        << error;
    ASSERT_TRUE(IntegrateSamples(
        model, 1, after, &gm, t0 + 100.0, t0 - 100.0, 1.0, 1,
        [&](std::size_t, const Extended* x) {
            std::copy(x, x + 6, again);
            return true;
        },
        error))
        << error;
    const TVector b{before[0], before[1], before[2]};
    const double d = Distance(b, again);
    std::printf(
        "close approach: %.5f AU from the %s, %ld steps (smallest %.2e days) over 200 days; back and forth "
        "through it: %.2e AU\n",
        through.ClosestApproach, PerturberName(through.ClosestBody), through.Steps, through.SmallestStep, d);
    EXPECT_LT(through.ClosestApproach, 0.00055);
    EXPECT_EQ(through.ClosestBody, pEarth);
    EXPECT_LT(through.SmallestStep, 0.05);
    EXPECT_LT(d, 1e-9);
}
