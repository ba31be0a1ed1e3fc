// Tests of the small-body data files and the TSBEC container.
//
// Fixtures are written by the data file writer (SBECWriter) into a temporary
// directory: Keplerian orbits sampled at the nodes, records with chosen node
// values, and malformed files.
// Independent references:
//  - the analytic two-body positions (KeplerOrbit) against the interpolation,
//    within the three-point interpolation error bound;
//  - the general precession in longitude (Lieske et al. 1977) for the
//    ecliptic of date;
//  - ceres_magnitude_swetest.txt (tools/refdata/make_ceres_magnitude_refs.py):
//    Swiss Ephemeris magnitudes of (1) Ceres with H 3.34, G 0.12.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "common/Constants.hpp"
#include "common/Errors.hpp"
#include "common/ValueStream.hpp"
#include "frames/Frames.hpp"
#include "sources/KeplerOrbit.hpp"
#include "sources/SBECS.hpp"
#include "sources/SBECWriter.hpp"
#include "time/DeltaT.hpp"

using namespace mv;
namespace fs = std::filesystem;

namespace {

constexpr Extended kDeg = kPi / 180.0L;
constexpr Extended kNaN = std::numeric_limits<Extended>::quiet_NaN();

// A fresh directory for this test program's fixtures.
class SBECFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("mv_sbec_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ResetFrameState();
        ResetDeltaT();
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        const std::string path = (dir_ / name).string();
        WriteSBECFile(path, bytes);
        return path;
    }
    std::string Dir() const { return dir_.string() + "/"; }

    fs::path dir_;
};

TSBECHeader BaseHeader(const std::string& name, std::int32_t type = 0)
{
    TSBECHeader h;
    h.ObjectName = name;
    h.NameDescription = "test object";
    h.Remarks = "written by the tests";
    h.ObjectType = type;
    h.ObjectID = 42;
    h.ObjectIDText = "A42";
    h.Origin = 10;
    h.PositionScale = 1.0e8;
    h.VelocityScale = 1.0e10;
    h.CreationDate = 45000.0;
    h.Source = "Keplerian orbit";
    h.Rights = "public domain";
    return h;
}

// A file of hand-made records: each entry (jd0, step, n, nodes) becomes one
// record, its table row spans [jd0, jd0 + (n - 1) step] unless given.
struct THandRecord {
    double JD0;
    std::int32_t Step;
    std::int32_t N;
    std::vector<TSBECNode> Nodes;
    double First = kNaN;
    double Last = kNaN;
};

std::vector<std::uint8_t> HandFile(TSBECHeader h, const std::vector<THandRecord>& recs, std::int32_t count = -1)
{
    h.RecordCount = count < 0 ? static_cast<std::int32_t>(recs.size()) : count;
    for (std::size_t k = 0; k < recs.size(); ++k) {
        const auto& r = recs[k];
        const double last = r.JD0 + (r.N - 1) * (r.Step / 86400.0);
        h.RecordRange[k] = {std::isnan(r.First) ? r.JD0 : r.First, std::isnan(r.Last) ? last : r.Last};
    }
    h.JDStart = h.RecordRange[0][0];
    h.JDEnd = h.RecordRange[recs.size() - 1][1];
    std::vector<std::uint8_t> file = EncodeSBECHeader(h);
    file.resize(kSBECRecordSize, 0);
    for (const auto& r : recs) {
        const auto b = EncodeSBECRecord(r.JD0, r.Step, r.N, r.Nodes);
        file.insert(file.end(), b.begin(), b.end());
    }
    return file;
}

// Nodes whose x component is i^3 position units (and vx = i^2 velocity units).
std::vector<TSBECNode> CubicNodes(int n)
{
    std::vector<TSBECNode> nodes(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) nodes[static_cast<std::size_t>(i)] = {i * i * i, 1, 0, i * i, 0, 0};
    return nodes;
}

// Ecliptic J2000 state from Compute (frame 0, equinox J2000, time given as ET).
TVector EclipticPosition(TSBEC& c, Extended t, TVector* vel = nullptr)
{
    c.Frame = 0;
    c.Equinox = 1;
    c.UseET = 1;
    c.DistUnit = 0;
    c.Compute(t);
    if (vel) *vel = c.Velocity;
    return c.Position;
}

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t o)
{
    return b[o] | (b[o + 1] << 8) | (b[o + 2] << 16) | (static_cast<std::uint32_t>(b[o + 3]) << 24);
}

double F64(const std::vector<std::uint8_t>& b, std::size_t o)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | b[o + static_cast<std::size_t>(i)];
    double d;
    std::memcpy(&d, &v, 8);
    return d;
}

}  // namespace

// ---------------------------------------------------------------------------
// The file layout.

TEST_F(SBECFiles, WriterPutsEveryFieldAtItsTabledOffset)
{
    TSBECHeader h = BaseHeader("Ceres");
    h.DataLines[0] = "H = 3.34";
    h.DataLines[31] = "REC = 1";
    TSBECWriterOptions o;
    o.Header = h;
    o.FirstJD = 2451000.5;
    o.StepSeconds = 43200;
    o.NodesPerRecord = 5;
    o.RecordCount = 2;
    const auto b = BuildSBECFile(o, [](double jd, TVector& p, TVector& v) {
        p = {1.0L, -2.0L, (jd - 2451000.5) / 1000.0L};
        v = {0.001L, 0.0L, -0.002L};
    });

    ASSERT_EQ(b.size(), 3 * kSBECRecordSize);
    EXPECT_EQ(b[0], 8);
    EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 9), "MVD00001");
    EXPECT_EQ(F64(b, 16), 2451000.5);            // JDStart
    EXPECT_EQ(F64(b, 24), 2451000.5 + 8 * 0.5);  // JDEnd: 2 records of 5 nodes sharing one
    EXPECT_EQ(F64(b, 32), 1.0e8);
    EXPECT_EQ(F64(b, 40), 1.0e10);
    EXPECT_EQ(U32(b, 48), 2u);
    EXPECT_EQ(F64(b, 56), 45000.0);
    EXPECT_EQ(b[64], 5);
    EXPECT_EQ(std::string(b.begin() + 65, b.begin() + 70), "Ceres");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[320])), "test object");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[1345])), "written by the tests");
    EXPECT_EQ(U32(b, 2372), 0u);
    EXPECT_EQ(U32(b, 2376), 42u);
    EXPECT_EQ(b[2380], 3);
    EXPECT_EQ(b[2400], 10);
    EXPECT_EQ(b[2404], 8);
    EXPECT_EQ(std::string(b.begin() + 2405, b.begin() + 2413), "H = 3.34");
    EXPECT_EQ(b[2404 + 31 * 256], 7);
    EXPECT_EQ(F64(b, 10600), 2451000.5);
    EXPECT_EQ(F64(b, 10608), 2451002.5);
    EXPECT_EQ(F64(b, 10616), 2451002.5);
    EXPECT_EQ(F64(b, 10624), 2451004.5);
    EXPECT_EQ(b[18792], 15);
    EXPECT_EQ(b[19048], 13);
    // Data record 2 at byte 2 x 24600: JD0, step, node count, node 1 (x, y, z, vx, vy, vz).
    const std::size_t r2 = 2 * kSBECRecordSize;
    EXPECT_EQ(F64(b, r2), 2451002.5);
    EXPECT_EQ(U32(b, r2 + 16), 43200u);
    EXPECT_EQ(U32(b, r2 + 20), 5u);
    EXPECT_EQ(static_cast<std::int32_t>(U32(b, r2 + 24 + 24 + 0)), 100000000);
    EXPECT_EQ(static_cast<std::int32_t>(U32(b, r2 + 24 + 24 + 4)), -200000000);
    EXPECT_EQ(static_cast<std::int32_t>(U32(b, r2 + 24 + 24 + 8)), 250000);  // (4.5 d / 1000) x 1e8
    EXPECT_EQ(static_cast<std::int32_t>(U32(b, r2 + 24 + 24 + 12)), 10000000);
    EXPECT_EQ(static_cast<std::int32_t>(U32(b, r2 + 24 + 24 + 20)), -20000000);

    // The reader takes the same fields back; texts are cut at their fields.
    TSBECHeader d;
    ASSERT_TRUE(DecodeSBECHeader(b.data(), b.size(), d));
    EXPECT_EQ(d.ObjectName, "Ceres");
    EXPECT_EQ(d.ObjectIDText, "A42");
    EXPECT_EQ(d.DataLines[31], "REC = 1");
    EXPECT_EQ(d.Source, "Keplerian orbit");
    EXPECT_EQ(d.RecordCount, 2);
    h.ObjectName = std::string(300, 'n');
    h.NameDescription = std::string(2000, 'd');
    h.ObjectIDText = std::string(30, 'i');
    const auto b2 = EncodeSBECHeader(h);
    ASSERT_TRUE(DecodeSBECHeader(b2.data(), b2.size(), d));
    EXPECT_EQ(d.ObjectName.size(), 255u);
    EXPECT_EQ(d.NameDescription.size(), 1024u);
    EXPECT_EQ(d.ObjectIDText.size(), 19u);
    EXPECT_FALSE(DecodeSBECHeader(b2.data(), kSBECHeaderSize - 1, d));
}

// ---------------------------------------------------------------------------
// Interpolation against analytic two-body orbits.

TEST_F(SBECFiles, KeplerOrbitsComeBackWithinTheInterpolationError)
{
    struct TCase {
        const char* Name;
        TKeplerElements El;
        std::int32_t Step;  // seconds
        std::int32_t Nodes;
        std::int32_t Records;
    };
    // Ceres-like and Encke-like (perihelion 0.34 AU inside the span) orbits.
    const TCase cases[] = {
        {"Ceres-like, 1 d nodes",
         {2451544.5L, 2.7675L, 0.0785L, 10.59L * kDeg, 80.31L * kDeg, 73.60L * kDeg, 10.0L * kDeg},
         86400,
         300,
         3},
        {"Encke-like, 6 h nodes",
         {2451744.5L, 2.2153L, 0.8471L, 11.78L * kDeg, 334.57L * kDeg, 186.54L * kDeg, 0.0L},
         21600,
         1024,
         2},
    };
    for (const auto& c : cases) {
        TSBECWriterOptions o;
        o.Header = BaseHeader(c.Name);
        o.FirstJD = 2451544.5;
        o.StepSeconds = c.Step;
        o.NodesPerRecord = c.Nodes;
        o.RecordCount = c.Records;
        const auto state = [&](double jd, TVector& p, TVector& v) { KeplerState(c.El, jd, p, v); };
        const std::string path = Write("orbit.mvd", BuildSBECFile(o, state));
        TSBEC sb;
        sb.Load(path);
        ASSERT_TRUE(sb.Assigned) << c.Name;

        // Bound of three-point interpolation: |(q+1) q (q-1)| / 6 <= 0.0642 for
        // |q| <= 1, times h^3 max|y'''| (third differences of the analytic
        // state), plus the rounding of the nodes to integer units (weights sum
        // to at most 1.25: 0.625 units).
        const Extended h = c.Step / 86400.0L;
        Extended d3p = 0, d3v = 0;
        for (Extended t = sb.JDStart; t + 3 * h <= sb.JDEnd; t += h) {
            TVector p[4], v[4];
            for (int k = 0; k < 4; ++k) KeplerState(c.El, t + k * h, p[k], v[k]);
            for (int i = 0; i < 3; ++i) {
                d3p = std::max(d3p, std::fabs(p[3][i] - 3 * p[2][i] + 3 * p[1][i] - p[0][i]));
                d3v = std::max(d3v, std::fabs(v[3][i] - 3 * v[2][i] + 3 * v[1][i] - v[0][i]));
            }
        }
        const Extended boundP = 1.2L * 0.0642L * d3p + 0.625L / o.Header.PositionScale;
        const Extended boundV = 1.2L * 0.0642L * d3v + 0.625L / o.Header.VelocityScale;

        // Times: pseudo-random over the span, the record ends, the first and
        // the last half interval.
        std::vector<Extended> times = {sb.JDStart,
                                       sb.JDEnd,
                                       sb.JDStart + 0.2L * h,
                                       sb.JDEnd - 0.3L * h,
                                       sb.JDStart + (c.Nodes - 1) * h,
                                       sb.JDStart + (c.Nodes - 1.4L) * h};
        std::uint64_t seed = 12345;
        for (int k = 0; k < 3000; ++k) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            times.push_back(sb.JDStart +
                            (sb.JDEnd - sb.JDStart) * static_cast<Extended>(seed >> 11) / 9007199254740992.0L);
        }
        Extended maxP = 0, maxV = 0, maxPc = 0, maxVc = 0;
        for (Extended t : times) {
            TVector vel{};
            const TVector pos = EclipticPosition(sb, t, &vel);
            TVector p, v;
            KeplerState(c.El, t, p, v);
            Extended ep = 0, ev = 0;
            for (int i = 0; i < 3; ++i) {
                maxPc = std::max(maxPc, std::fabs(pos[i] - p[i]));
                maxVc = std::max(maxVc, std::fabs(vel[i] - v[i]));
                ep += (pos[i] - p[i]) * (pos[i] - p[i]);
                ev += (vel[i] - v[i]) * (vel[i] - v[i]);
            }
            maxP = std::max(maxP, std::sqrt(ep));
            maxV = std::max(maxV, std::sqrt(ev));
            EXPECT_NEAR(static_cast<double>(sb.HelioDistance), static_cast<double>(std::hypot(p[0], p[1], p[2])),
                        static_cast<double>(2 * boundP));
        }
        std::printf(
            "[ %s ] largest interpolation error: position %.3Le AU (bound per component %.3Le),"
            " velocity %.3Le AU/d (bound %.3Le)\n",
            c.Name, maxP, boundP, maxV, boundV);
        EXPECT_LE(maxPc, boundP) << c.Name;
        EXPECT_LE(maxVc, boundV) << c.Name;
    }
}

// The node choice: with x = i^3 at node i, the quadratic through three nodes
// differs for every triple, so the value shows which nodes were used.
TEST_F(SBECFiles, InterpolationUsesTheNodesAroundTheNearestInnerNode)
{
    const double jd0 = 2451000.5;
    const auto file = HandFile(BaseHeader("Cubic"), {{jd0, 86400, 10, CubicNodes(10)}});
    TSBEC sb;
    sb.Load(Write("cubic.mvd", file));
    ASSERT_TRUE(sb.Assigned);
    // Parabola through nodes m-1, m, m+1 of y = i^3 at s = i + fraction.
    const auto parabola = [](int m, Extended s) {
        const Extended ym = (m - 1.0L) * (m - 1) * (m - 1), y0 = Extended(m) * m * m,
                       yp = (m + 1.0L) * (m + 1) * (m + 1);
        const Extended q = s - m;
        return y0 + q * (yp - ym) / 2 + q * q * (yp - 2 * y0 + ym) / 2;
    };
    struct TRow {
        Extended S;  // (t - JD0) / step
        int Middle;  // middle node expected
    };
    const TRow rows[] = {
        {0.0L, 1},  {0.3L, 1},                        // first half of the first interval: around node 1, q < 0
        {0.7L, 1},  {1.5L, 1},                        // q = 0.5 stays
        {1.51L, 2}, {5.7L, 6}, {6.0L, 6}, {8.2L, 8},  // would be 8, but 8 + 1 = n - 1 is the last node: 8 is allowed
        {8.7L, 8},  {9.0L, 8},                        // last interval and the last node: around node 8
    };
    Extended maxErr = 0;
    for (const auto& r : rows) {
        const TVector p = EclipticPosition(sb, jd0 + r.S);
        const Extended want = parabola(r.Middle, r.S) / 1.0e8L;
        maxErr = std::max(maxErr, std::fabs(p[0] - want));
        EXPECT_NEAR(static_cast<double>(p[0] * 1e8L), static_cast<double>(want * 1e8L), 1e-9)
            << "s = " << static_cast<double>(r.S);
        EXPECT_NEAR(static_cast<double>(p[1] * 1e8L), 1.0, 1e-9);
    }
    std::printf("[ node choice ] largest difference from the expected parabola: %.3Le AU\n", maxErr);
}

// ---------------------------------------------------------------------------
// Compute: frames, units and the time scale.

TEST_F(SBECFiles, ComputeFramesUnitsAndTimeScale)
{
    const TKeplerElements el{2451544.5L, 2.7675L, 0.0785L, 10.59L * kDeg, 80.31L * kDeg, 73.60L * kDeg, 10.0L * kDeg};
    TSBECWriterOptions o;
    o.Header = BaseHeader("Ceres");
    o.FirstJD = 2378490.0;  // 1800 .. 2200 in records of 1024 two-day nodes
    o.StepSeconds = 172800;
    o.NodesPerRecord = 1024;
    o.RecordCount = 72;
    const auto file = BuildSBECFile(o, [&](double jd, TVector& p, TVector& v) { KeplerState(el, jd, p, v); });
    TSBEC sb;
    sb.Load(Write("ceres.mvd", file));
    ASSERT_TRUE(sb.Assigned);
    ASSERT_GT(sb.JDEnd, 2524595.0L);

    // Equatorial J2000: the ecliptic state turned by the obliquity of JD
    // 2451544.5, 23 26' 21.448" (IAU 1976 at J2000.0) + 46.815"/cy x half a day.
    const Extended t = 2451800.25L;
    TVector ecl = EclipticPosition(sb, t);
    TVector pos, vel;
    sb.StateAt(true, t, pos, vel);
    const Extended eps = (84381.448L + 46.815L * 0.5L / 36525.0L) / kRadToArcsec;
    EXPECT_NEAR(static_cast<double>(pos[0]), static_cast<double>(ecl[0]), 1e-15);
    EXPECT_NEAR(static_cast<double>(pos[1]), static_cast<double>(ecl[1] * std::cos(eps) - ecl[2] * std::sin(eps)),
                1e-12);
    EXPECT_NEAR(static_cast<double>(pos[2]), static_cast<double>(ecl[1] * std::sin(eps) + ecl[2] * std::cos(eps)),
                1e-12);
    sb.Frame = 1;
    sb.Compute(t);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(static_cast<double>(sb.Position[i]), static_cast<double>(pos[i]), 1e-15);
    EXPECT_NEAR(static_cast<double>(sb.Spherical[2]), static_cast<double>(sb.HelioDistance), 1e-15);

    // Kilometres: position and distance x 149597870, velocity in km/s.
    const TVector au = sb.Position, auv = sb.Velocity;
    sb.DistUnit = 1;
    sb.Compute(t);
    EXPECT_NEAR(static_cast<double>(sb.Position[0]), static_cast<double>(au[0] * 149597870.0L), 1e-6);
    EXPECT_NEAR(static_cast<double>(sb.Spherical[2]), static_cast<double>(sb.HelioDistance * 149597870.0L), 1e-6);
    EXPECT_NEAR(static_cast<double>(sb.Velocity[1]), static_cast<double>(auv[1] * 149597870.0L / 86400.0L), 1e-12);
    sb.DistUnit = 0;

    // UT: the state of t + delta T; delta T is kept.
    sb.UseET = 0;
    sb.Compute(t);
    const TVector ut = sb.Position;
    EXPECT_NEAR(static_cast<double>(sb.DeltaT * 86400.0L), 64.1, 0.2);  // 2000 Sep 13
    sb.UseET = 1;
    sb.Compute(t + deltaT(t));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(static_cast<double>(ut[i]), static_cast<double>(sb.Position[i]), 1e-15);

    // Ecliptic and equinox of date against the rigorous ecliptic precession of
    // Meeus (Astronomical Algorithms, eq. 21.5 and 21.7) with Lieske et al.
    // (1977) angles eta, Pi, p from J2000; the container precesses through the
    // equator with Laskar's angles, which agree to about 0.01" per century.
    Extended worst = 0;
    for (Extended T : {-2.0L, -1.0L, -0.5L, 0.5L, 1.0L, 2.0L}) {
        const Extended te = 2451545.0L + 36525.0L * T;
        sb.Frame = 0;
        sb.Equinox = 1;
        sb.Compute(te);
        const TVector s0 = sb.Spherical;
        sb.Equinox = 0;
        sb.Compute(te);
        const TVector s1 = sb.Spherical;
        const Extended eta = (47.0029L * T - 0.03302L * T * T + 0.000060L * T * T * T) / kRadToArcsec;
        const Extended Pi = 174.876384L * kDeg + (-869.8089L * T + 0.03536L * T * T) / kRadToArcsec;
        const Extended p = (5029.0966L * T + 1.11113L * T * T - 0.000006L * T * T * T) / kRadToArcsec;
        const Extended A = std::cos(eta) * std::cos(s0[1]) * std::sin(Pi - s0[0]) - std::sin(eta) * std::sin(s0[1]);
        const Extended B = std::cos(s0[1]) * std::cos(Pi - s0[0]);
        const Extended C = std::cos(eta) * std::sin(s0[1]) + std::sin(eta) * std::cos(s0[1]) * std::sin(Pi - s0[0]);
        const Extended lon = p + Pi - std::atan2(A, B);
        const Extended lat = std::asin(C);
        const Extended dLon = std::remainder(s1[0] - lon, 2 * kPi) * std::cos(lat) * kRadToArcsec;
        const Extended dLat = (s1[1] - lat) * kRadToArcsec;
        worst = std::max({worst, std::fabs(dLon), std::fabs(dLat)});
        EXPECT_LT(std::fabs(dLon), 0.03L * std::fabs(T)) << "T = " << static_cast<double>(T);
        EXPECT_LT(std::fabs(dLat), 0.03L * std::fabs(T)) << "T = " << static_cast<double>(T);
        EXPECT_NEAR(static_cast<double>(s1[2]), static_cast<double>(s0[2]), 1e-15);
    }
    std::printf("[ precession ] largest difference from Meeus 21.7 (Lieske angles), 1800 .. 2200: %.4Lf\"\n", worst);
}

TEST_F(SBECFiles, CoverageIncludesBothEndsOnly)
{
    const double jd0 = 2451000.5;
    TSBEC sb;
    sb.Load(Write("cubic.mvd", HandFile(BaseHeader("Cubic"), {{jd0, 86400, 10, CubicNodes(10)}})));
    ASSERT_TRUE(sb.Assigned);
    EXPECT_EQ(sb.JDStart, jd0);
    EXPECT_EQ(sb.JDEnd, jd0 + 9);
    struct TRow {
        Extended T;
        bool Covered;
    };
    const TRow rows[] = {{jd0, true},          {jd0 + 9, true}, {jd0 + 9 + 1e-6L, false},
                         {jd0 - 1e-6L, false}, {kNaN, false},   {std::numeric_limits<Extended>::infinity(), false}};
    for (const auto& r : rows) {
        sb.UseET = 1;
        sb.Frame = 1;
        sb.Compute(r.T);
        EXPECT_EQ(sb.Covered, r.Covered) << static_cast<double>(r.T);
        if (!r.Covered) {
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(sb.Position[i], 0.0L);
                EXPECT_EQ(sb.Velocity[i], 0.0L);
                EXPECT_EQ(sb.Spherical[i], 0.0L);
            }
        } else {
            EXPECT_GT(sb.Spherical[2], 0.0L);
        }
    }
    // Unassigned: every output 0 and no error.
    TSBEC none;
    none.Compute(2451545.0L);
    EXPECT_FALSE(none.Covered);
    EXPECT_EQ(none.Spherical[2], 0.0L);
}

// ---------------------------------------------------------------------------
// Magnitudes.

TEST_F(SBECFiles, CeresMagnitudeAgainstSwissEphemeris)
{
    struct TRow {
        double JD, R, Delta, Sun, Phase, Mag;
    };
    std::vector<TRow> rows;
    std::ifstream in(std::string(MV_TEST_DIR) + "/data/ceres_magnitude_swetest.txt");
    ASSERT_TRUE(in.good());
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        ls.imbue(std::locale::classic());
        TRow r{};
        ls >> r.JD >> r.R >> r.Delta >> r.Sun >> r.Phase >> r.Mag;
        ASSERT_FALSE(ls.fail()) << line;
        rows.push_back(r);
    }
    ASSERT_EQ(rows.size(), 22u);

    // One record per row holding Ceres at its distance r (three equal nodes).
    TSBECHeader h = BaseHeader("Ceres");
    h.DataLines[0] = "NAME = Ceres";
    h.DataLines[1] = "H = 3.34";
    h.DataLines[2] = "G = .12";
    std::vector<THandRecord> recs;
    for (const auto& r : rows) {
        const std::int32_t x = static_cast<std::int32_t>(std::lround(r.R * 1e8));
        recs.push_back({r.JD - 1, 86400, 3, {{x, 0, 0, 0, 0, 0}, {x, 0, 0, 0, 0, 0}, {x, 0, 0, 0, 0, 0}}});
    }
    TSBEC sb;
    sb.Load(Write("ceres.mvd", HandFile(h, recs)));
    ASSERT_TRUE(sb.Assigned);
    EXPECT_NEAR(static_cast<double>(sb.H), 3.34, 1e-15);
    EXPECT_NEAR(static_cast<double>(sb.G), 0.12, 1e-18);
    double worst = 0;
    for (const auto& r : rows) {
        sb.UseET = 1;
        sb.Compute(r.JD);
        ASSERT_NEAR(static_cast<double>(sb.HelioDistance), r.R, 1e-8);
        const double m = static_cast<double>(sb.Magnitude(r.Delta));
        worst = std::max(worst, std::fabs(m - r.Mag));
        // swetest's true phase angle (Sun-Earth distance R) against 1 AU, and its 3 decimals.
        EXPECT_NEAR(m, r.Mag, 0.005) << "JD " << r.JD;
    }
    std::printf("[ Ceres magnitude ] largest difference from swetest: %.4f mag over %zu instants\n", worst,
                rows.size());
}

TEST_F(SBECFiles, MagnitudeRulesForMinorPlanetsAndComets)
{
    // A file at r = 2 AU (minor planet) or r from the row, with the given lines.
    const auto load = [&](TSBEC& sb, std::int32_t type, std::vector<std::string> lines, double r = 2.0) {
        TSBECHeader h = BaseHeader("Body", type);
        for (std::size_t i = 0; i < lines.size(); ++i) h.DataLines[i] = lines[i];
        const std::int32_t x = static_cast<std::int32_t>(std::lround(r * 1e8));
        sb.Load(
            Write("body.mvd",
                  HandFile(h, {{2451000.5, 86400, 3, {{x, 0, 0, 0, 0, 0}, {x, 0, 0, 0, 0, 0}, {x, 0, 0, 0, 0, 0}}}})));
        ASSERT_TRUE(sb.Assigned);
        sb.UseET = 1;
        sb.Compute(2451001.5L);
    };
    TSBEC sb;
    // Opposition seen from 1 AU: phase angle 0, phi1 = phi2 = 1: H + 5 log10(r delta).
    load(sb, 0, {"H = 7.0", "G = 0.15"});
    EXPECT_NEAR(static_cast<double>(sb.Magnitude(1.0L)), 7.0 + 5 * std::log10(2.0), 1e-12);
    // Missing parameters, tiny distances, other types: -100.
    load(sb, 0, {"G = 0.15"});
    EXPECT_EQ(sb.H, -1.0L);
    EXPECT_EQ(sb.Magnitude(1.0L), -100.0L);
    load(sb, 0, {"H = 7.0"});
    EXPECT_EQ(sb.Magnitude(1.0L), -100.0L);
    load(sb, 0, {"H = 7.0", "G = -0.1"});
    EXPECT_EQ(sb.Magnitude(1.0L), -100.0L);
    load(sb, 0, {"H = 7.0", "G = 0.15"});
    EXPECT_EQ(sb.Magnitude(0.5e-8L), -100.0L);
    EXPECT_EQ(sb.Magnitude(kNaN), -100.0L);
    load(sb, 0, {"H = 7.0", "G = 0.15"}, 0.0);
    EXPECT_EQ(sb.Magnitude(1.0L), -100.0L);
    load(sb, 2, {"H = 7.0", "G = 0.15"});
    EXPECT_EQ(sb.H, -1.0L);
    EXPECT_EQ(sb.Magnitude(1.0L), -100.0L);
    // A negative absolute magnitude (Eris, H -1.1) is a real value, not a missing one.
    load(sb, 0, {"H = -1.1", "G = 0.15"});
    EXPECT_NEAR(static_cast<double>(sb.Magnitude(1.0L)), -1.1 + 5 * std::log10(2.0), 1e-12);

    // Comets: total magnitude M1 + 5 log10(delta) + K1 log10(r). At r = delta
    // = 1 it is M1; ten times farther from the Earth, 5 magnitudes fainter;
    // ten times farther from the Sun, K1 fainter (K1 = 2.5 n for brightness
    // falling as r^-n; 10 for the classical r^-4).
    const std::vector<std::string> comet = {"M1 = 5.0", "K1 = 22.75", "M2 = 12.8", "K2 = 5."};
    load(sb, 1, comet, 1.0);
    EXPECT_NEAR(static_cast<double>(sb.Magnitude(1.0L)), 5.0, 1e-15);
    EXPECT_NEAR(static_cast<double>(sb.Magnitude(10.0L)), 10.0, 1e-15);
    EXPECT_NEAR(static_cast<double>(sb.M2), 12.8, 1e-15);
    EXPECT_EQ(sb.K2, 5.0L);
    EXPECT_EQ(sb.H, -1.0L);
    load(sb, 1, comet, 10.0);
    EXPECT_NEAR(static_cast<double>(sb.Magnitude(1.0L)), 27.75, 1e-15);
    load(sb, 1, {"M1 = 5.0"}, 1.0);
    EXPECT_EQ(sb.Magnitude(1.0L), -100.0L);
    load(sb, 1, {"K1 = 10"}, 1.0);
    EXPECT_EQ(sb.Magnitude(1.0L), -100.0L);
    // A bright comet's negative M1 (Hale-Bopp about -0.8) is a real value.
    load(sb, 1, {"M1 = -0.8", "K1 = 10"}, 1.0);
    EXPECT_NEAR(static_cast<double>(sb.Magnitude(1.0L)), -0.8, 1e-15);
}

// ---------------------------------------------------------------------------
// Keyed data lines.

TEST(SBECDataLines, NormalisationAndSplitting)
{
    struct TNorm {
        const char* In;
        const char* Out;
    };
    const TNorm norm[] = {
        {".5D-3", "0.5E-3"},
        {"-.5", "-0.5"},
        {"5.", "5.0"},
        {"1.5D+2", "1.5E+2"},
        {"1.5e-2", "1.5e-2"},
        {"-.25D+1", "-0.25E+1"},
        {"1.5d-2", "1.5d-2"},
        {"12", "12"},
        {"n.a.", "n.a."},
        {"S", "S"},
        {"", ""},
        {"1 5", "1 5"},
    };
    for (const auto& n : norm) EXPECT_EQ(NormalizeSBECValue(n.In), n.Out) << n.In;

    std::string key, value;
    EXPECT_TRUE(SplitSBECDataLine("  h = 7.5 ", key, value));
    EXPECT_EQ(key, "H");
    EXPECT_EQ(value, "7.5");
    EXPECT_TRUE(SplitSBECDataLine("A=B=C", key, value));
    EXPECT_EQ(key, "A");
    EXPECT_EQ(value, "B=C");
    EXPECT_TRUE(SplitSBECDataLine("=", key, value));
    EXPECT_EQ(key, "");
    EXPECT_FALSE(SplitSBECDataLine("H 7.5", key, value));
    EXPECT_FALSE(SplitSBECDataLine("", key, value));
}

TEST_F(SBECFiles, PhysicalDataLinesTakeOnlyWhatConverts)
{
    TSBECHeader h = BaseHeader("Lines");
    h.DataLines = {};
    h.DataLines[0] = "H 9.0";           // no "=": ignored
    h.DataLines[1] = "G = 0.1.2";       // garbage: G stays -1
    h.DataLines[2] = "g = .5D-3";       // key in capitals, normalised value
    h.DataLines[3] = "H = \xC3\xA9";    // non-ASCII garbage
    h.DataLines[4] = "NAME = 1 Ceres";  // another key
    h.DataLines[17] = "H = 4.5";        // the 18th line is read
    h.DataLines[18] = "H = 99";         // the 19th is not
    TSBEC sb;
    sb.Load(Write("lines.mvd", HandFile(h, {{2451000.5, 86400, 10, CubicNodes(10)}})));
    ASSERT_TRUE(sb.Assigned);
    EXPECT_NEAR(static_cast<double>(sb.G), 0.0005, 1e-19);
    EXPECT_EQ(sb.H, 4.5L);
    EXPECT_EQ(sb.M1, -1.0L);
    EXPECT_EQ(sb.K1, -1.0L);
    h.DataLines[1] = "G = 0.1.2";
    h.DataLines[2] = "";
    h.DataLines[17] = "";
    sb.Load(Write("lines.mvd", HandFile(h, {{2451000.5, 86400, 10, CubicNodes(10)}})));
    ASSERT_TRUE(sb.Assigned);
    EXPECT_EQ(sb.G, -1.0L);
    EXPECT_EQ(sb.H, -1.0L);
    EXPECT_EQ(sb.Magnitude(1.0L), -100.0L);
}

// ---------------------------------------------------------------------------
// File names, directories, loading.

TEST_F(SBECFiles, FileNamesAndDataDirectory)
{
    EXPECT_EQ(SBECFileNameOf("C/1995 O1 (Hale-Bopp)"), "C_1995_O1__Hale_Bopp_.mvd");
    EXPECT_EQ(SBECFileNameOf("1 Ceres"), "1_Ceres.mvd");
    EXPECT_EQ(SBECFileNameOf("\xC3\xA9"), "__.mvd");
    EXPECT_EQ(SBECFileNameOf(""), ".mvd");

    Write("C_1995_O1__Hale_Bopp_.mvd",
          HandFile(BaseHeader("C/1995 O1 (Hale-Bopp)", 1), {{2451000.5, 86400, 10, CubicNodes(10)}}));
    TSBEC sb;
    sb.SetDataDir("  " + dir_.string() + "  ");
    EXPECT_EQ(sb.DataDir(), dir_.string() + "/");
    sb.SetDataDir(Dir());
    EXPECT_EQ(sb.DataDir(), Dir());
    sb.LoadByName("C/1995 O1 (Hale-Bopp)");
    ASSERT_TRUE(sb.Assigned);
    EXPECT_EQ(sb.FileName, "C_1995_O1__Hale_Bopp_.mvd");
    EXPECT_EQ(sb.Name, "C/1995 O1 (Hale-Bopp)");
    EXPECT_EQ(sb.ObjectType, 1);
    EXPECT_EQ(sb.ObjectIDInt, 42);
    EXPECT_EQ(sb.ObjectIDStr, "A42");
    EXPECT_EQ(sb.Origin, 10);
    EXPECT_EQ(sb.Header().Source, "Keplerian orbit");

    // A bare name keeps the directory; a name with a directory sets it.
    TSBEC other;
    other.Load("C_1995_O1__Hale_Bopp_.mvd");
    EXPECT_FALSE(other.Assigned);
    EXPECT_EQ(other.FileName, "C_1995_O1__Hale_Bopp_.mvd");
    other.Load(Dir() + "C_1995_O1__Hale_Bopp_.mvd");
    EXPECT_TRUE(other.Assigned);
    EXPECT_EQ(other.DataDir(), Dir());
    other.Load("C_1995_O1__Hale_Bopp_.mvd");
    EXPECT_TRUE(other.Assigned);
    // Object names are 8-bit text in the file and UTF-8 in the program.
    Write("e.mvd", HandFile(BaseHeader("Ren\xE9"), {{2451000.5, 86400, 10, CubicNodes(10)}}));
    other.Load("e.mvd");
    ASSERT_TRUE(other.Assigned);
    EXPECT_EQ(other.Name, "Ren\xC3\xA9");
}

TEST_F(SBECFiles, UnusableFilesLeaveTheContainerUnassignedWithoutMessage)
{
    const auto good = HandFile(BaseHeader("Good"), {{2451000.5, 86400, 10, CubicNodes(10)}});
    const auto patchDouble = [&](std::size_t offset, double v) {
        auto b = good;
        std::memcpy(&b[offset], &v, 8);
        return b;
    };
    const auto patchInt = [&](std::size_t offset, std::int32_t v) {
        auto b = good;
        std::memcpy(&b[offset], &v, 4);
        return b;
    };
    auto wrongMagic = good;
    wrongMagic[8] = '2';
    auto shortMagic = good;
    shortMagic[0] = 7;
    struct TBad {
        const char* What;
        std::vector<std::uint8_t> Bytes;
    };
    const TBad bad[] = {
        {"empty file", {}},
        {"wrong magic", wrongMagic},
        {"magic length", shortMagic},
        {"truncated header", std::vector<std::uint8_t>(good.begin(), good.begin() + 19303)},
        {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + kSBECRecordSize)},
        {"truncated record 1", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
        {"no records", patchInt(48, 0)},
        {"negative count", patchInt(48, -5)},
        {"NaN position scale", patchDouble(32, std::nan(""))},
        {"infinite velocity scale", patchDouble(40, HUGE_VAL)},
        {"zero position scale", patchDouble(32, 0.0)},
        {"negative velocity scale", patchDouble(40, -1.0e10)},
    };
    for (const auto& b : bad) {
        TSBEC sb;
        sb.Load(Write("good.mvd", good));
        ASSERT_TRUE(sb.Assigned);
        sb.Load(Write("bad.mvd", b.Bytes));
        EXPECT_FALSE(sb.Assigned) << b.What;
        EXPECT_EQ(sb.FileName, "bad.mvd");
        EXPECT_EQ(sb.Name, "Good") << b.What;  // the other fields stay as they were
        sb.UseET = 1;
        EXPECT_NO_THROW(sb.Compute(2451001.5L)) << b.What;
        EXPECT_EQ(sb.Position[0], 0.0L) << b.What;
        TVector p, v;
        EXPECT_THROW(sb.StateAt(true, 2451001.5L, p, v), EMiravelError) << b.What;
    }
    TSBEC sb;
    sb.Load(Dir() + "missing.mvd");
    EXPECT_FALSE(sb.Assigned);
    sb.Load("");
    EXPECT_FALSE(sb.Assigned);
    sb.Load(Dir());
    EXPECT_FALSE(sb.Assigned);
    // A huge (finite) scale is accepted: positions come out near 0, magnitudes -100.
    auto huge = good;
    const double big = 1e300;
    std::memcpy(&huge[32], &big, 8);
    sb.Load(Write("huge.mvd", huge));
    ASSERT_TRUE(sb.Assigned);
    sb.UseET = 1;
    sb.Compute(2451003.5L);
    EXPECT_LT(sb.HelioDistance, 1e-290L);
    EXPECT_EQ(sb.Magnitude(1.0L), -100.0L);
}

TEST_F(SBECFiles, RecordsThatCannotGiveThreeNodesRaiseTheReadError)
{
    const double jd0 = 2451000.5;
    const auto expectReadError = [](TSBEC& sb, Extended t, const char* what) {
        sb.UseET = 1;
        try {
            sb.Compute(t);
            ADD_FAILURE() << what << ": no error";
        } catch (const EMiravelError& e) {
            EXPECT_STREQ(e.what(), "Read beyond end of file") << what;
        }
    };
    TSBEC sb;
    // Record count larger than the file: the table names 3 records, 1 is there.
    {
        std::vector<THandRecord> recs = {{jd0, 86400, 10, CubicNodes(10)}};
        auto b = HandFile(BaseHeader("Short"), recs, 3);
        TSBECHeader h;
        ASSERT_TRUE(DecodeSBECHeader(b.data(), b.size(), h));
        h.RecordRange[1] = {jd0 + 9, jd0 + 18};
        h.RecordRange[2] = {jd0 + 18, jd0 + 27};
        h.JDEnd = jd0 + 27;
        const auto hb = EncodeSBECHeader(h);
        std::copy(hb.begin(), hb.end(), b.begin());
        sb.Load(Write("short.mvd", b));
        ASSERT_TRUE(sb.Assigned);
        sb.Compute(jd0 + 4);
        EXPECT_TRUE(sb.Covered);
        expectReadError(sb, jd0 + 20, "record 3 beyond the end of the file");
    }
    // A gap between two records: covered by JDStart .. JDEnd, in no record.
    sb.Load(Write("gap.mvd", HandFile(BaseHeader("Gap"),
                                      {{jd0, 86400, 10, CubicNodes(10)}, {jd0 + 20, 86400, 10, CubicNodes(10)}})));
    ASSERT_TRUE(sb.Assigned);
    expectReadError(sb, jd0 + 15, "time in a gap");
    EXPECT_NO_THROW(sb.Compute(jd0 + 25));
    // Node counts the record cannot hold, too few nodes, bad steps, and a
    // record table wider than the record's nodes.
    struct TCase {
        const char* What;
        THandRecord Rec;
        Extended T;
        bool Fails;
    };
    const TCase cases[] = {
        {"1500 nodes, time in the first nodes", {jd0, 86400, 1500, CubicNodes(10), jd0, jd0 + 1499}, jd0 + 5, false},
        {"1500 nodes, time at node 1023", {jd0, 86400, 1500, CubicNodes(10), jd0, jd0 + 1499}, jd0 + 1023, true},
        {"1500 nodes, time at node 1400", {jd0, 86400, 1500, CubicNodes(10), jd0, jd0 + 1499}, jd0 + 1400, true},
        {"1024 nodes, time at the last node", {jd0, 86400, 1024, CubicNodes(10)}, jd0 + 1023, false},
        {"2147483647 nodes", {jd0, 86400, 2147483647, CubicNodes(10), jd0, jd0 + 5}, jd0 + 3, false},
        {"-2147483648 nodes", {jd0, 86400, -2147483647 - 1, CubicNodes(10), jd0, jd0 + 5}, jd0 + 3, true},
        {"2 nodes", {jd0, 86400, 2, CubicNodes(2)}, jd0 + 0.5, true},
        {"0 nodes", {jd0, 86400, 0, {}, jd0, jd0 + 1}, jd0 + 0.5, true},
        {"step 0", {jd0, 0, 10, CubicNodes(10), jd0, jd0 + 9}, jd0 + 3, true},
        {"negative step", {jd0, -86400, 10, CubicNodes(10), jd0, jd0 + 9}, jd0 + 3, true},
        {"table beyond the nodes", {jd0, 86400, 10, CubicNodes(10), jd0, jd0 + 1000}, jd0 + 500, true},
        {"table before the nodes", {jd0, 86400, 10, CubicNodes(10), jd0 - 100, jd0 + 9}, jd0 - 50, true},
        {"one step before node 0", {jd0, 86400, 10, CubicNodes(10), jd0 - 1, jd0 + 9}, jd0 - 0.9L, false},
        {"NaN JD of node 0", {std::nan(""), 86400, 10, CubicNodes(10), jd0, jd0 + 9}, jd0 + 3, true},
        {"JD of node 0 far away", {1e300, 86400, 10, CubicNodes(10), jd0, jd0 + 9}, jd0 + 3, true},
    };
    for (const auto& c : cases) {
        sb.Load(Write("case.mvd", HandFile(BaseHeader("Case"), {c.Rec})));
        ASSERT_TRUE(sb.Assigned) << c.What;
        if (c.Fails)
            expectReadError(sb, c.T, c.What);
        else
            EXPECT_NO_THROW(sb.Compute(c.T)) << c.What;
    }
    // Not open.
    TSBEC none;
    TVector p, v;
    try {
        none.StateAt(true, 2451545.0L, p, v);
        ADD_FAILURE() << "no error";
    } catch (const EMiravelError& e) {
        EXPECT_STREQ(e.what(), "File not open");
    }
}

TEST_F(SBECFiles, IsDataFile)
{
    const std::string good = Write("good.mvd", HandFile(BaseHeader("Good"), {{2451000.5, 86400, 10, CubicNodes(10)}}));
    EXPECT_TRUE(TSBEC::IsDataFile(good));
    std::vector<std::uint8_t> other(100, 'x');
    EXPECT_FALSE(TSBEC::IsDataFile(Write("other.mvd", other)));
    const std::vector<std::uint8_t> magicOnly = {8, 'M', 'V', 'D', '0', '0', '0', '0', '1'};
    EXPECT_TRUE(TSBEC::IsDataFile(Write("magic.mvd", magicOnly)));
    for (const std::string& name : {Dir() + "missing.mvd", Write("tiny.mvd", {8, 'M', 'V'})}) {
        try {
            TSBEC::IsDataFile(name);
            ADD_FAILURE() << "no error for " << name;
        } catch (const EMiravelError& e) {
            EXPECT_EQ(std::string(e.what()), "Error opening data file:\r\n" + name);
        }
    }
}

// ---------------------------------------------------------------------------
// Assign and the older documents' stream.

TEST_F(SBECFiles, AssignAndReadLegacy)
{
    const double jd0 = 2451000.5;
    Write("Cubic.mvd", HandFile(BaseHeader("Cubic"), {{jd0, 86400, 10, CubicNodes(10)}}));
    TSBEC a;
    a.Load(Dir() + "Cubic.mvd");
    ASSERT_TRUE(a.Assigned);
    a.Frame = 1;
    a.Equinox = 1;
    a.UseET = 1;
    a.DistUnit = 1;
    a.Compute(jd0 + 3.5);

    TSBEC b;
    b.Assign(a);
    EXPECT_TRUE(b.Assigned);
    EXPECT_EQ(b.Name, "Cubic");
    EXPECT_EQ(b.FileName, "Cubic.mvd");
    EXPECT_EQ(b.DataDir(), Dir());
    EXPECT_EQ(b.Frame, 1);
    EXPECT_EQ(b.DistUnit, 1);
    EXPECT_EQ(b.JD, jd0 + 3.5);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(b.Position[i], a.Position[i]);

    TSBEC unassigned;
    unassigned.Name = "Lost";
    unassigned.FileName = "Lost.mvd";
    b.Assign(unassigned);
    EXPECT_FALSE(b.Assigned);
    EXPECT_EQ(b.Name, "Lost");
    EXPECT_EQ(b.FileName, "Lost.mvd");
    EXPECT_EQ(b.Position[0], 0.0L);

    // Older documents: name, id, id text, type, origin, equinox, frame, units,
    // time flag, first and last JD, file name (with a Windows directory), time.
    TValueWriter w;
    w.WriteString("Cubic");
    w.WriteInteger(42);
    w.WriteString("A42");
    w.WriteInteger(0);
    w.WriteInteger(10);
    w.WriteInteger(1);
    w.WriteInteger(1);
    w.WriteInteger(0);
    w.WriteBoolean(true);
    w.WriteFloat(jd0);
    w.WriteFloat(jd0 + 9);
    w.WriteString("C:\\Program Files\\Old\\Data Files\\Cubic.mvd");
    w.WriteFloat(jd0 + 2.25L);
    TValueReader r(w.Data());
    TSBEC c;
    c.ReadLegacy(r, Dir());
    EXPECT_TRUE(r.AtEnd());
    EXPECT_TRUE(c.Assigned);
    EXPECT_EQ(c.FileName, "Cubic.mvd");
    EXPECT_EQ(c.Equinox, 1);
    EXPECT_EQ(c.Frame, 1);
    EXPECT_EQ(c.DistUnit, 0);
    EXPECT_EQ(c.UseET, 1);
    EXPECT_EQ(c.JD, jd0 + 2.25L);
    EXPECT_TRUE(c.Covered);
    EXPECT_GT(c.Spherical[2], 0.0L);
    // A truncated stream raises the stream's error.
    TValueReader cut(std::vector<std::uint8_t>(w.Data().begin(), w.Data().begin() + 12));
    TSBEC d;
    EXPECT_THROW(d.ReadLegacy(cut, Dir()), EMiravelError);
}
