// The integrated orbits against independent references: Swiss Ephemeris'
// asteroid file (seas_18.se1 through libswe, tests/orbits/data) for Ceres,
// Pallas, Juno and Vesta, and the published perihelion times of 1P/Halley.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/Constants.hpp"
#include "frames/Frames.hpp"
#include "orbits/ElementCatalog.hpp"
#include "orbits/OrbitIntegrator.hpp"
#include "orbits/PlanetTable.hpp"
#include "sources/DE404.hpp"

using namespace mv;

namespace {

constexpr double kArcsec = 206264.80624709636;

struct TRefRow {
    double JD;
    int Num;
    TVector Q;       // heliocentric, ICRS equatorial axes
    double RA, Dec;  // geocentric astrometric, degrees
};

std::vector<TRefRow> ReadReference()
{
    std::ifstream in(MV_TEST_DIR "/data/minor_planets_swe.txt");
    EXPECT_TRUE(in.good());
    std::vector<TRefRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        TRefRow r{};
        double hx, hy, hz, qx, qy, qz, delta;
        s >> r.JD >> r.Num >> hx >> hy >> hz >> qx >> qy >> qz >> r.RA >> r.Dec >> delta;
        if (!s) continue;
        r.Q = {qx, qy, qz};
        rows.push_back(r);
    }
    return rows;
}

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

double Angle(const TVector& a, const TVector& b)
{
    const Extended dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    const TVector c{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    return static_cast<double>(std::atan2(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]), dot)) * kArcsec;
}

std::shared_ptr<const TPlanetTable> Table()
{
    static const std::shared_ptr<const TPlanetTable> table = [] {
        auto t = std::make_shared<const TPlanetTable>(std::make_unique<TDE404>(), 2378496.5 - 70, 2524593.5 + 70);
        std::string error;
        EXPECT_TRUE(t->PrepareAsteroids(error)) << error;
        return t;
    }();
    return table;
}

}  // namespace

TEST(Reference, CeresPallasJunoVestaAgainstSwissEphemeris)
{
    const std::vector<TRefRow> rows = ReadReference();
    ASSERT_GT(rows.size(), 6000u);
    const auto table = Table();
    // All reference instants lie on a 50-day grid through JD 2451544.5.
    const double first = 2378544.5, step = 50.0;
    const std::size_t count = 2921;  // to JD 2524544.5
    const char* names[] = {"Ceres", "Pallas", "Juno", "Vesta"};
    const double limitModern[] = {1.0, 4.0, 4.0, 2.0};   // 1950 .. 2100, geocentric
    const double limitWhole[] = {3.0, 12.0, 12.0, 7.0};  // 1800 .. 2200
    for (int b = 0; b < 4; ++b) {
        const TOrbitalElements* el = Catalog().FindExact(names[b]);
        ASSERT_NE(el, nullptr);
        TForceModel model;
        model.Planets = table.get();
        for (int p = pMercury; p <= pVesta; ++p) model.Use[p] = true;
        if (b == 0) model.Use[pCeres] = false;
        if (b == 1) model.Use[pPallas] = false;
        if (b == 3) model.Use[pVesta] = false;
        model.Tolerance = 1e-13L;
        TVector r0, v0;
        ConicState(*el, kGMSun, r0, v0);
        const Extended x0[6] = {r0[0], r0[1], r0[2], v0[0], v0[1], v0[2]};
        const Extended gm = 0.0L;
        std::vector<std::array<Extended, 6>> states(count);
        std::string error;
        ASSERT_TRUE(IntegrateSamples(
            model, 1, x0, &gm, el->EpochJD, first, step, count,
            [&](std::size_t k, const Extended* x) {
                std::copy(x, x + 6, states[k].begin());
                return true;
            },
            error))
            << error;

        std::array<double, 40> helioDecade{}, geoDecade{};
        double geoModern = 0.0, geoWhole = 0.0, helioWhole = 0.0;
        for (const TRefRow& r : rows) {
            if (r.Num != b + 1) continue;
            const auto k = static_cast<std::size_t>(std::llround((r.JD - first) / step));
            ASSERT_LT(k, count);
            ASSERT_NEAR(first + static_cast<double>(k) * step, r.JD, 1e-6);
            const auto& x = states[k];
            // Heliocentric direction on the equator of J2000.
            TVector helio{x[0], x[1], x[2]};
            EclToEqu(helio, kJD2000Jan1);
            const double h = Angle(helio, r.Q);
            // Geocentric astrometric direction: the body at t - light time.
            const TVector earth = table->Position(pEarth, r.JD);
            TVector geo{};
            Extended tau = 0.0L;
            for (int it = 0; it < 3; ++it) {
                const Extended rn = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
                const Extended acc = -kGMSun / (rn * rn * rn);
                for (int c = 0; c < 3; ++c) geo[c] = x[c] - tau * x[3 + c] + 0.5L * tau * tau * acc * x[c] - earth[c];
                tau = std::sqrt(geo[0] * geo[0] + geo[1] * geo[1] + geo[2] * geo[2]) / kLightAUPerDay;
            }
            EclToEqu(geo, kJD2000Jan1);
            const double ra = r.RA * kPi / 180.0, dec = r.Dec * kPi / 180.0;
            const TVector ref{std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
            const double g = Angle(geo, ref);
            const auto decade =
                static_cast<std::size_t>(std::clamp((2000.0 + (r.JD - 2451544.5) / 365.25 - 1800.0) / 10.0, 0.0, 39.0));
            helioDecade[decade] = std::max(helioDecade[decade], h);
            geoDecade[decade] = std::max(geoDecade[decade], g);
            helioWhole = std::max(helioWhole, h);
            geoWhole = std::max(geoWhole, g);
            if (r.JD >= 2433282.5 && r.JD <= 2488069.5) geoModern = std::max(geoModern, g);
        }
        std::printf(
            "%s against seas_18.se1: geocentric largest %.2f\" over 1950-2100, %.2f\" over 1800-2200; "
            "heliocentric largest %.2f\"\n  per decade from 1800 (geocentric / heliocentric):",
            names[b], geoModern, geoWhole, helioWhole);
        for (std::size_t d = 0; d < 40; ++d)
            std::printf("%s %d: %.2f/%.2f", d % 5 == 0 ? "\n   " : "", 1800 + 10 * static_cast<int>(d), geoDecade[d],
                        helioDecade[d]);
        std::printf("\n");
        EXPECT_LT(geoModern, limitModern[b]) << names[b];
        EXPECT_LT(geoWhole, limitWhole[b]) << names[b];
    }
}

TEST(Reference, HalleyPerihelionTimes)
{
    // Halley integrated from its 1994 elements (planets only, no
    // non-gravitational forces) back to its 1986 and 1910 returns; the
    // perihelion is where r.v changes sign.
    const TOrbitalElements* el = Catalog().FindExact("1P");
    ASSERT_NE(el, nullptr);
    const auto table = Table();
    TForceModel model;
    model.Planets = table.get();
    for (int p = pMercury; p <= pPluto; ++p) model.Use[p] = true;
    model.Tolerance = 1e-13L;
    TVector r0, v0;
    ConicState(*el, kGMSun, r0, v0);
    const Extended x0[6] = {r0[0], r0[1], r0[2], v0[0], v0[1], v0[2]};
    const Extended gm = 0.0L;
    struct TReturn {
        int Year;
        double Published;  // JD TDB
    };
    for (const TReturn ret : {TReturn{1986, 2446470.9589}, TReturn{1910, 2418781.6785}}) {
        // r.v every 0.01 day over 60 days around the published time.
        const double first = ret.Published - 30.0, step = 0.01;
        const std::size_t count = 6001;
        std::vector<double> rv(count);
        std::string error;
        ASSERT_TRUE(IntegrateSamples(
            model, 1, x0, &gm, el->EpochJD, first, step, count,
            [&](std::size_t k, const Extended* x) {
                rv[k] = static_cast<double>(x[0] * x[3] + x[1] * x[4] + x[2] * x[5]);
                return true;
            },
            error))
            << error;
        double found = 0.0;
        for (std::size_t k = 0; k + 1 < count; ++k)
            if (rv[k] < 0.0 && rv[k + 1] >= 0.0)
                found = first + step * (static_cast<double>(k) + rv[k] / (rv[k] - rv[k + 1]));
        ASSERT_NE(found, 0.0) << ret.Year;
        const double diff = found - ret.Published;
        std::printf(
            "1P/Halley perihelion %d: integrated JD %.4f, published %.4f: %+.3f days (no "
            "non-gravitational forces)\n",
            ret.Year, found, ret.Published, diff);
        // The comet's jets delay its returns by about 4 days per revolution;
        // the 1994 elements were fitted near the 1986 return.
        EXPECT_LT(std::fabs(diff), ret.Year == 1986 ? 0.5 : 10.0);
    }
}
