// The planets' position at the second light-time instant taken from the two
// positions at hand (RetardedPosition) against a new evaluation of the DE404
// series there: the apparent places of every body over 3000 BC .. AD 3000 and
// over three years day by day, both ways.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "common/Constants.hpp"
#include "engine/ApparentPlace.hpp"
#include "sources/BodyIds.hpp"
#include "sources/DE404.hpp"
#include "sources/KeplerOrbit.hpp"

namespace mv {
namespace {

TEST(RetardedPosition, ApparentPlacesAgreeWithANewEvaluationOfTheSeries)
{
    TDE404 de;
    const TBodyStateFunc state = [&de](std::int32_t id, bool j2000, TVector& pos, TVector& vel, Extended jde) {
        SourceBodyState(de, id, j2000, pos, vel, jde);
    };
    const TBodyPositionFunc position = [&de](std::int32_t id, bool j2000, TVector& pos, Extended jde) {
        SourceBodyPosition(de, id, j2000, pos, jde);
    };

    // 2048 instants spread over the whole range of the series (a step that is
    // no whole number of days, so that every hour of the day occurs), then
    // 1096 days from 1999 (Mercury's and Venus' inferior conjunctions, where
    // the light time changes fastest, several times each).
    std::vector<Extended> instants;
    for (int i = 0; i < 2048; ++i) instants.push_back(626000.25L + i * 1066.123457L);
    for (int i = 0; i < 1096; ++i) instants.push_back(2451179.5L + i + 0.37L);

    const std::int32_t bodies[] = {bMercury, bVenus, bMars, bJupiter, bSaturn, bUranus, bNeptune, bPluto, bMoon, bSun};
    struct TMode {
        bool J2000, Nutation, Equatorial;
    };
    const TMode modes[] = {{false, true, true}, {true, false, false}};

    Extended worstAngle = 0.0L, worstDistance = 0.0L, worstVector = 0.0L, worstLightTime = 0.0L;
    int worstBody = -1;
    long compared = 0;
    for (const TMode& m : modes) {
        for (Extended t : instants) {
            TVector e, ev;
            SourceBodyState(de, bEarth, m.J2000, e, ev, t);
            for (std::int32_t body : bodies) {
                const TApparentPlace a = ApparentPlace(state, position, false, body, m.J2000, m.Nutation, m.Equatorial,
                                                       mmAA1992, e, ev, t, TRetardedPosition::Evaluated);
                const TApparentPlace b = ApparentPlace(state, position, false, body, m.J2000, m.Nutation, m.Equatorial,
                                                       mmAA1992, e, ev, t, TRetardedPosition::Interpolated);
                // Great-circle angle between the two directions (arcseconds).
                const Extended dLon = std::remainder(b.Spherical[0] - a.Spherical[0], 2.0L * kPi);
                const Extended angle =
                    std::hypot(dLon * std::cos(a.Spherical[1]), b.Spherical[1] - a.Spherical[1]) * kRadToArcsec;
                Extended vec = 0.0L;
                for (int c = 0; c < 3; ++c) vec = std::max(vec, std::fabs(b.Rectangular[c] - a.Rectangular[c]));
                const Extended dist = std::fabs(b.Spherical[2] - a.Spherical[2]);
                if (angle > worstAngle) {
                    worstAngle = angle;
                    worstBody = body;
                }
                worstDistance = std::max(worstDistance, dist);
                worstVector = std::max(worstVector, vec);
                worstLightTime = std::max(worstLightTime, std::fabs(b.LightTime - a.LightTime));
                // Everything else is computed the same way.
                EXPECT_EQ(a.Magnitude, b.Magnitude);
                EXPECT_EQ(a.Phase, b.Phase);
                if (body == bSun || body == bMoon) {
                    EXPECT_EQ(a.Spherical, b.Spherical);
                    EXPECT_EQ(a.Rectangular, b.Rectangular);
                }
                ++compared;
            }
        }
    }
    std::printf(
        "retarded position from the two positions at hand, %ld apparent places: largest change %.3Le\" "
        "(body %d), distance %.3Le AU, vector %.3Le AU, light time %.3Le d\n",
        compared, worstAngle, worstBody, worstDistance, worstVector, worstLightTime);
    EXPECT_LT(worstAngle, 1e-6L);
    EXPECT_LT(worstDistance, 1e-12L);
    EXPECT_LT(worstVector, 1e-12L);
}

// The parabola itself: exact for a path of constant acceleration equal to
// the Sun's attraction, and p1 when the two instants coincide.
TEST(RetardedPosition, ParabolaThroughTheTwoPositions)
{
    const TVector p1{1.2L, -0.4L, 0.1L};
    const Extended r = std::sqrt(1.2L * 1.2L + 0.4L * 0.4L + 0.1L * 0.1L);
    const Extended k = kGaussK * kGaussK / (r * r * r);
    const TVector v{0.003L, 0.011L, -0.002L};
    const Extended t0 = 2451545.0L, t1 = t0 - 0.0123L, t2 = t0 - 0.01234L;
    // p(t) = p1 + v (t - t1) - k p1 (t - t1)^2 / 2.
    const auto path = [&](Extended t) {
        TVector p;
        for (int c = 0; c < 3; ++c) p[c] = p1[c] + v[c] * (t - t1) - 0.5L * k * p1[c] * (t - t1) * (t - t1);
        return p;
    };
    const TVector got = RetardedPosition(path(t0), t0, p1, t1, t2);
    const TVector want = path(t2);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(static_cast<double>(got[c]), static_cast<double>(want[c]), 1e-16);
    EXPECT_EQ(RetardedPosition(path(t0), t0, p1, t1, t1), p1);
    EXPECT_EQ(RetardedPosition(path(t0), t1, p1, t1, t2), p1);
}

}  // namespace
}  // namespace mv
