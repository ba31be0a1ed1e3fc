// Tests of the DE404 planetary series and the TDE404 source.
//
// Independent references (tests/sources/data, made by tools/refdata/make_planet_refs.py):
//  - planets_moshier.txt: Swiss Ephemeris' own evaluation of the same published series;
//  - planets_jpl.txt: Swiss Ephemeris files compressed from JPL DE431;
//  - de405_1999_2001_be.bin: 24 records of the JPL DE405 binary file, read here with a
//    minimal Chebyshev reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "MiniDEFile.hpp"
#include "common/Constants.hpp"
#include "common/Errors.hpp"
#include "frames/Frames.hpp"
#include "sources/DE404.hpp"
#include "sources/DE404Tables.hpp"
#include "sources/LunarTheory.hpp"
#include "time/DeltaT.hpp"

using namespace mv;

namespace {

constexpr Extended kRadToMas = 648000000.0L / kPi;
constexpr Extended kDeg = kPi / 180.0L;

const char* const kBodyNames[9] = {"Mercury", "Venus",  "EMB",     "Mars", "Jupiter",
                                   "Saturn",  "Uranus", "Neptune", "Pluto"};
// engine body id -> series index
constexpr std::int32_t kSeriesOfBody[9] = {sMercury, sVenus, sEMB, sMars, sJupiter, sSaturn, sUranus, sNeptune, sPluto};

std::string DataPath(const std::string& name)
{
    return std::string(MV_TEST_DIR) + "/data/" + name;
}

struct TRefRow {
    double JD;
    std::string Body;
    Extended Lon, Lat, R;  // degrees, degrees, AU
    TVector Equ;           // AU
};

// Blank lines and lines starting with '#' are skipped. A line starting with '[' holds a tag and
// the row count the file promises, and the final count must match it. A file without that header
// therefore fails the count check with expected still at -1. A missing file only records a failure
// and returns no rows.
std::vector<TRefRow> ReadRefs(const std::string& name)
{
    std::ifstream in(DataPath(name));
    EXPECT_TRUE(in.good()) << name;
    std::vector<TRefRow> rows;
    std::string line;
    long expected = -1;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        // The classic locale keeps '.' as the decimal separator whatever the process locale is, so
        // the numbers parse the same on every machine.
        ls.imbue(std::locale::classic());
        if (line[0] == '[') {
            std::string head;
            ls >> head >> expected;
            continue;
        }
        TRefRow r;
        // A malformed line is still pushed after its failure is recorded, so the count check at
        // the end cannot hide it.
        ls >> r.JD >> r.Body >> r.Lon >> r.Lat >> r.R >> r.Equ[0] >> r.Equ[1] >> r.Equ[2];
        EXPECT_FALSE(ls.fail()) << line;
        rows.push_back(r);
    }
    EXPECT_EQ(static_cast<long>(rows.size()), expected) << name;
    return rows;
}

// Gives -1 for "Earth" and for any unknown name; callers either skip Earth rows first or assert
// that the index is not negative.
int SeriesOfName(const std::string& body)
{
    for (int b = 0; b < 9; ++b)
        if (body == kBodyNames[b]) return kSeriesOfBody[b];
    return -1;
}

// Angle between two vectors, radians.
Extended Angle(const TVector& a, const TVector& b)
{
    // Taking atan2 of |a x b| and a . b keeps full precision for milliarcsecond angles, where acos
    // of a normalized dot product loses digits near zero.
    const TVector c{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const Extended cross = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    const Extended dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    return std::atan2(cross, dot);
}

Extended Norm(const TVector& v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Longitude difference reduced to -180 .. 180 degrees.
Extended DeltaLonDeg(Extended a, Extended b)
{
    // fmod keeps the sign of a - b, so d lies within -360 .. 360 before the two folds. For
    // example, a = 359, b = 1 gives 358, folded to -2; a = 1, b = 359 gives -358, folded to +2.
    Extended d = std::fmod(a - b, 360.0L);
    if (d > 180.0L) d -= 360.0L;
    if (d < -180.0L) d += 360.0L;
    return d;
}

// Saves and restores the process-wide switches and the correction file.
class DE404Test : public ::testing::Test {
protected:
    // The correction switches and the loaded correction file are process-wide. Each test therefore
    // starts with no file loaded, and TearDown puts both switch sets back and closes any file the
    // test opened, so the order of tests does not matter.
    void SetUp() override
    {
        saved_ = PlanetCorrectionSwitches();
        savedMoon_ = MoonCorrectionSwitch();
        CloseCorrections();
    }
    void TearDown() override
    {
        PlanetCorrectionSwitches() = saved_;
        SetMoonCorrectionSwitch(savedMoon_);
        CloseCorrections();
    }
    TPlanetCorrectionSwitches saved_;
    bool savedMoon_ = true;
};

// ---------------------------------------------------------------------------
// A correction file of the published layout, written into a temporary directory.

class TCorrectionFileWriter {
public:
    // Builds a file of `records` records, each three 16-bit words, all zero except the version in
    // record 11. The default count is the size the loader accepts; the unusable-file test builds
    // one record fewer to see the file refused.
    explicit TCorrectionFileWriter(long records = 123240) : words_(static_cast<size_t>(records) * 3, 0)
    {
        SetVersion('1', '2');
    }
    void SetVersion(char a, char b)
    {
        // The version is written only when record 11 exists, that is, at least 12 records or 36
        // words. Each character goes into the low byte, which is written first, under a fixed high
        // byte. With the default '1', '2' the loader reports version 12.
        if (words_.size() >= 36) {
            Word(11, 1) = static_cast<std::uint16_t>(0x3100 | static_cast<unsigned char>(a));
            Word(11, 2) = static_cast<std::uint16_t>(0x2000 | static_cast<unsigned char>(b));
        }
    }
    // Returns word w (0 .. 2) of a record. There is no bounds check, so callers must stay below
    // Records().
    std::uint16_t& Word(long record, int w) { return words_[static_cast<size_t>(record) * 3 + static_cast<size_t>(w)]; }
    long Records() const { return static_cast<long>(words_.size() / 3); }
    // Writes "correction.dat" into a fresh directory and returns the directory.
    std::filesystem::path Write(const std::string& tag, long truncateTo = -1) const
    {
        // Each tag gets its own directory under the system temporary directory, so the cases of
        // one test do not overwrite each other's files.
        const auto dir = std::filesystem::temp_directory_path() / ("mv_de404_" + tag);
        std::filesystem::create_directories(dir);
        std::ofstream out(dir / "correction.dat", std::ios::binary | std::ios::trunc);
        std::vector<unsigned char> bytes;
        // Words are written low byte first, six bytes per record.
        for (std::uint16_t w : words_) {
            bytes.push_back(static_cast<unsigned char>(w & 0xff));
            bytes.push_back(static_cast<unsigned char>(w >> 8));
        }
        // A non-negative truncateTo cuts the byte image, possibly in the middle of a word. For
        // example, 70 bytes keeps records 0 .. 10 (66 bytes) plus four bytes of record 11, which
        // loses the second version word.
        if (truncateTo >= 0) bytes.resize(static_cast<size_t>(truncateTo));
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return dir;
    }

private:
    std::vector<std::uint16_t> words_;
};

// ---------------------------------------------------------------------------
}  // namespace

// ---------------------------------------------------------------------------
// The series against Swiss Ephemeris' evaluation of the same published series.

TEST_F(DE404Test, SeriesMatchSwissEphemerisMoshierMode)
{
    // Mode 2 is the baseline that the correction tests below compare mode 1 against. Here the
    // series evaluated in mode 2 must match the other evaluation of the same published numbers.
    SetPlanetCorrectionMode(2);
    const auto rows = ReadRefs("planets_moshier.txt");
    // New map entries are value-initialized to zeros, so the first row of each body starts its
    // running maxima from zero.
    std::map<std::string, std::array<Extended, 3>> worst;  // lon*cos(lat), lat (mas), radius (1e-12 AU)
    for (const TRefRow& r : rows) {
        // Earth has no series index (SeriesOfName gives -1), so its rows are left to the Earth
        // test.
        if (r.Body == "Earth") continue;
        const int s = SeriesOfName(r.Body);
        ASSERT_GE(s, 0) << r.Body;
        const TSeriesPoint p = EvaluateSeries(s, r.JD);
        // The longitude difference in degrees is multiplied by 3.6e6 mas per degree and by
        // cos(latitude). This makes it an arc on the sky rather than a raw longitude gap, which
        // would grow at high latitude.
        const Extended dl = DeltaLonDeg(p.L / kDeg, r.Lon) * 3.6e6L * std::cos(r.Lat * kDeg);
        const Extended db = (p.B / kDeg - r.Lat) * 3.6e6L;
        const Extended dr = (p.R - r.R) * 1e12L;
        auto& w = worst[r.Body];
        w[0] = std::max(w[0], std::fabs(dl));
        w[1] = std::max(w[1], std::fabs(db));
        w[2] = std::max(w[2], std::fabs(dr));
        // Both sides evaluate the same published numbers (80-bit here, 64-bit there).
        EXPECT_LT(std::fabs(dl), 0.1L) << r.Body << " JD " << r.JD;
        EXPECT_LT(std::fabs(db), 0.1L) << r.Body << " JD " << r.JD;
        EXPECT_LT(std::fabs(dr), 10.0L) << r.Body << " JD " << r.JD;
    }
    // Each instant has ten rows (nine series bodies plus Earth), hence the division by ten.
    std::cout << "Largest differences from swetest -emos (" << rows.size() / 10 << " instants, 3000 BC .. AD 3000):\n";
    for (const auto& [body, w] : worst)
        std::printf("  %-8s lon %.4Lf mas  lat %.4Lf mas  radius %.3Lf e-12 AU\n", body.c_str(), w[0], w[1], w[2]);
}

// ---------------------------------------------------------------------------
// The series against JPL DE431 (Swiss Ephemeris files).

TEST_F(DE404Test, SeriesAgreeWithJPLWithinTheFitErrors)
{
    // The series reproduce DE404 to about 0.1" .. 1"; DE431 itself departs from DE404 away
    // from the present (mean-motion differences of the outer planets, Mars and Mercury in
    // the remote past), so the bounds are per body and per span. Direction and radius
    // (dR / R) differences in arcseconds.
    struct TBound {
        const char* Body;
        Extended Modern;  // AD 1850 .. 2150
        Extended Middle;  // 1000 BC .. AD 2700
        Extended Whole;   // 3000 BC .. AD 3000
    };
    const TBound bounds[9] = {
        {"Mercury", 0.3L, 1.0L, 15.0L}, {"Venus", 0.3L, 0.5L, 1.0L},     {"EMB", 0.2L, 0.5L, 2.5L},
        {"Mars", 0.3L, 3.5L, 800.0L},   {"Jupiter", 0.6L, 7.0L, 12.0L},  {"Saturn", 0.6L, 0.8L, 1.0L},
        {"Uranus", 1.5L, 15.0L, 30.0L}, {"Neptune", 3.0L, 45.0L, 75.0L}, {"Pluto", 3.5L, 90.0L, 90.0L},
    };
    const auto rows = ReadRefs("planets_jpl.txt");
    // Each mode must stay inside every bound: mode 2 is checked first, then mode 1.
    for (int mode : {2, 1}) {
        SetPlanetCorrectionMode(mode);
        std::map<std::string, std::array<Extended, 3>> worst;
        for (const TRefRow& r : rows) {
            if (r.Body == "Earth") continue;
            const TSeriesPoint p = EvaluateSeries(SeriesOfName(r.Body), r.JD);
            const Extended ang = Angle(p.Position, r.Equ) * kRadToArcsec;
            // The relative radius error dR / R is scaled like an angle, so direction and distance
            // share one bound in arcseconds through the max below.
            const Extended dr = std::fabs(Norm(p.Position) - Norm(r.Equ)) / Norm(r.Equ) * kRadToArcsec;
            const Extended d = std::max(ang, dr);
            auto& w = worst[r.Body];
            // These JD limits bound the Modern and Middle spans named in TBound; every row counts
            // toward Whole.
            if (r.JD >= 2396758.5 && r.JD <= 2506331.5) w[0] = std::max(w[0], d);
            if (r.JD >= 1355817.5 && r.JD <= 2707544.5) w[1] = std::max(w[1], d);
            w[2] = std::max(w[2], d);
        }
        std::cout << "Largest differences from JPL DE431 (swe-data), correction mode " << mode
                  << ", arcseconds (AD 1850..2150 | 1000 BC..AD 2700 | 3000 BC..AD 3000):\n";
        for (const TBound& b : bounds) {
            const auto& w = worst[b.Body];
            std::printf("  %-8s %8.3Lf %8.3Lf %8.3Lf\n", b.Body, w[0], w[1], w[2]);
            // A positive Modern maximum proves that each body had rows in the modern span. With no
            // rows, the map's zero would pass every bound unchecked.
            EXPECT_GT(w[0], 0.0L) << b.Body;
            EXPECT_LT(w[0], b.Modern) << b.Body << " mode " << mode;
            EXPECT_LT(w[1], b.Middle) << b.Body << " mode " << mode;
            EXPECT_LT(w[2], b.Whole) << b.Body << " mode " << mode;
        }
    }
}

// ---------------------------------------------------------------------------
// The series against the JPL DE405 binary file.

TEST_F(DE404Test, SeriesAgreeWithDE405File)
{
    SetPlanetCorrectionMode(2);
    const test::TMiniDEFile de(DataPath("de405_1999_2001_be.bin"));
    ASSERT_TRUE(de.Ok());
    ASSERT_EQ(de.DENumber(), 405);
    ASSERT_EQ(de.RecordBytes(), 8144u);
    // These are fixed header values of the excerpt. A mismatch points at the reader or the data
    // file, not at the series.
    EXPECT_EQ(de.Pointer(0, 0), 3);
    EXPECT_EQ(de.Pointer(10, 0), 753);
    EXPECT_DOUBLE_EQ(de.First(), 2451152.5);
    const Extended au = de.AU();
    Extended worst[9] = {};
    for (double t : {2451180.3, 2451300.25, 2451544.5, 2451545.0, 2451700.75, 2451900.125}) {
        // The series are heliocentric, so each body is referred to the Sun's vector (index 10).
        // The file's vectors are divided by the file's own AU.
        const TVector sun = de.Position(10, t);
        for (int b = 0; b < 9; ++b) {
            const TVector pb = de.Position(b, t);
            const TVector ref{(pb[0] - sun[0]) / au, (pb[1] - sun[1]) / au, (pb[2] - sun[2]) / au};
            const TSeriesPoint p = EvaluateSeries(kSeriesOfBody[b], t);
            const Extended ang = Angle(p.Position, ref) * kRadToArcsec;
            const Extended dr = std::fabs(Norm(p.Position) - Norm(ref)) / Norm(ref) * kRadToArcsec;
            worst[b] = std::max({worst[b], ang, dr});
            // Published fit to DE404 (DE404 and DE405 agree to a few mas here).
            const Extended tol = b <= 3 ? 0.2L : b == 8 ? 1.0L : 0.6L;
            EXPECT_LT(ang, tol) << kBodyNames[b] << " JD " << t;
            EXPECT_LT(dr, tol) << kBodyNames[b] << " JD " << t;
        }
    }
    std::cout << "Largest differences from DE405 (1999-2001), arcseconds:\n";
    for (int b = 0; b < 9; ++b) std::printf("  %-8s %.4Lf\n", kBodyNames[b], worst[b]);
}

// ---------------------------------------------------------------------------
// The generated tables carry the published numbers.

TEST(DE404Tables, HoldThePublishedNumbers)
{
    // These checks use exact equality, so the generated long double literals must keep every
    // published digit.
    EXPECT_EQ(DE404Frequencies[0], 53810162868.8982L);
    EXPECT_EQ(DE404Phases[0], 908103.259872L);
    EXPECT_EQ(DE404Frequencies[8], 52272245.1795L);
    EXPECT_EQ(DE404Phases[8], 860492.1546L);
    const TDE404SeriesTable& me = DE404SeriesTables[sMercury];
    // The first nine integers of Mercury's argument table.
    const std::int32_t firstArgs[] = {0, 3, 3, 1, 1, -10, 3, 11, 4};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(me.Args[i], firstArgs[i]) << i;
    EXPECT_EQ(CoefValue(me.Lon[0]), 35.85255L);
    EXPECT_EQ(CoefValue(me.Lon[2]), 53810162857.56026L);
    EXPECT_EQ(CoefValue(me.Lon[3]), 908082.18475L);
    EXPECT_EQ(me.Distance, 3.8709830979999998e-01L);
    // Counts of the published tables: integers in the argument table, terms, coefficients.
    struct TCount {
        std::int32_t Series, Args, Terms, Coefs, Power;
        Extended Distance;
    };
    const TCount counts[] = {
        {sMercury, 747, 130, 400, 6, 0.3870983098L},
        {sVenus, 639, 108, 284, 5, 0.72332982L},
        {sEMB, 819, 135, 460, 4, 1.0L},
        {sMars, 1291, 201, 677, 5, 1.53033488271L},
        {sJupiter, 905, 142, 595, 6, 5.2026032092L},
        {sSaturn, 1453, 215, 788, 7, 9.55758135486L},
        {sUranus, 1167, 177, 532, 6, 19.2184460618L},
        {sNeptune, 369, 59, 162, 3, 30.1103868694L},
        {sPluto, 1087, 173, 604, 7, 39.54L},
    };
    for (const TCount& c : counts) {
        const TDE404SeriesTable& t = DE404SeriesTables[c.Series];
        EXPECT_EQ(t.ArgCount, c.Args) << t.Name;
        EXPECT_EQ(t.TermCount, c.Terms) << t.Name;
        EXPECT_EQ(t.CoefCount, c.Coefs) << t.Name;
        EXPECT_EQ(t.MaxPower, c.Power) << t.Name;
        // Every argument table ends with -1 as its last integer.
        EXPECT_EQ(t.Args[t.ArgCount - 1], -1) << t.Name;
        // Distance is stored as the nearest double to the published decimal, so the relative 2e-16
        // allows that rounding and nothing more.
        EXPECT_NEAR(static_cast<double>(t.Distance / c.Distance - 1.0L), 0.0, 2e-16) << t.Name;  // the double nearest
    }
    // The expected largest harmonic of each of the nine frequencies in Saturn's terms.
    const std::int32_t saturnHarmonics[9] = {0, 0, 1, 0, 8, 18, 9, 5, 0};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(DE404SeriesTables[sSaturn].MaxHarmonic[k], saturnHarmonics[k]);
}

// ---------------------------------------------------------------------------
// Source description, bodies and the prologue.

TEST_F(DE404Test, DescribesItself)
{
    TDE404 de;
    EXPECT_EQ(de.DENumber, 404);
    EXPECT_EQ(de.FirstJD, 625673.5);
    EXPECT_EQ(de.LastJD, 2816787.5);
    EXPECT_EQ(de.Description, "Steve Moshier's analytical version of the JPL Planetary Ephemeris DE404");
    EXPECT_EQ(de.AUinKm, 149597870.0L);
    EXPECT_EQ(de.EMRAT, 81.300585L);
    EXPECT_EQ(de.EquinoxJ2000, 1);
    EXPECT_EQ(de.Frame, 1);
    EXPECT_EQ(de.UnitsKm, 0);
    EXPECT_EQ(de.ApplyNutation, 0);
    EXPECT_EQ(de.TimeIsET, 0);
    EXPECT_EQ(de.Body, 10);
    EXPECT_FALSE(de.HasNutations());
    EXPECT_FALSE(de.HasLibrations());
    // Only bodies 0 .. 9 and 13 are served; -1, 10 .. 12 and 14 .. 20 are not.
    for (int b = -1; b <= 20; ++b) EXPECT_EQ(de.HasBody(b), (b >= 0 && b <= 9) || b == 13) << "body " << b;
}

TEST_F(DE404Test, PrologueRejectsBadRequestsAndStoresNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct TCase {
        std::int32_t Body;
        double T;
        std::uint8_t Frame;
        const char* Message;
    };
    // The cases cover bodies outside the set, both range ends (LastJD itself is rejected, as is
    // anything below FirstJD), non-finite times, and frames other than 0 and 1. The messages also
    // fix how the time is printed: 1E+300, NAN, INF and -INF.
    const TCase cases[] = {
        {10, 2451545.0, 1, "Ephemeris does not contain body.\r\n(DE404 Body: 10)"},
        {11, 2451545.0, 1, "Ephemeris does not contain body.\r\n(DE404 Body: 11)"},
        {-1, 2451545.0, 1, "Ephemeris does not contain body.\r\n(DE404 Body: -1)"},
        {3, 2816787.5, 1, "Julian date out of range.\r\n(DE404 JDE: 2816787.5)"},
        {3, 625673.49, 1, "Julian date out of range.\r\n(DE404 JDE: 625673.49)"},
        {13, 1e300, 0, "Julian date out of range.\r\n(DE404 JDE: 1E+300)"},
        {3, nan, 1, "Julian date out of range.\r\n(DE404 JDE: NAN)"},
        {3, inf, 1, "Julian date out of range.\r\n(DE404 JDE: INF)"},
        {9, -inf, 1, "Julian date out of range.\r\n(DE404 JDE: -INF)"},
        {3, 2451545.0, 2, "Invalid frame."},
        {9, 2451545.0, 255, "Invalid frame."},
    };
    for (const TCase& c : cases) {
        TDE404 de;
        de.TimeIsET = 1;
        // This successful call fills Position, Velocity and Spherical. The checks below can then
        // prove that a failing call clears them, rather than just leaving their initial values.
        de.Compute(4, 2451545.0);  // something stored before
        // Frame is changed only after that call, so the first Compute always succeeds.
        de.Frame = c.Frame;
        try {
            de.Compute(c.Body, c.T);
            ADD_FAILURE() << "no error for body " << c.Body << " t " << c.T;
        } catch (const EMiravelError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        // After any rejection the results are reset: Spherical to (0, 0, 1) and the vectors to
        // zero. Body already holds the rejected id.
        EXPECT_EQ(de.Spherical, (TVector{0.0L, 0.0L, 1.0L})) << c.Message;
        EXPECT_EQ(de.Position, (TVector{}));
        EXPECT_EQ(de.Velocity, (TVector{}));
        EXPECT_EQ(de.Body, c.Body);
    }
}

TEST_F(DE404Test, RangeEndsAndTimeScale)
{
    TDE404 de;
    de.TimeIsET = 1;
    // FirstJD is inclusive for the Mercury, Earth (13) and Moon (9) paths alike.
    EXPECT_NO_THROW(de.Compute(0, 625673.5));
    EXPECT_NO_THROW(de.Compute(13, 625673.5));
    EXPECT_NO_THROW(de.Compute(9, 625673.5));
    EXPECT_NO_THROW(de.Compute(8, 2816787.49));
    // With TimeIsET set, the given time is used unchanged as JDE.
    EXPECT_EQ(de.TimeET, 2816787.49);

    // UT input: TimeET = t + delta T; a UT instant whose JDE passes LastJD is rejected.
    de.TimeIsET = 0;
    de.Compute(5, 2451545.0);
    EXPECT_EQ(de.TimeGiven, 2451545.0);
    EXPECT_EQ(de.DeltaT, static_cast<double>(deltaT(2451545.0L)));
    EXPECT_GT(de.DeltaT * 86400.0, 60.0);
    EXPECT_EQ(de.TimeET, 2451545.0 + de.DeltaT);
    // The time t = LastJD - DeltaT / 2 is itself inside the range, but JDE = t + delta T passes
    // LastJD. The rejection shows that the range check is made on JDE, not on the given time.
    EXPECT_THROW(de.Compute(5, 2816787.5 - 0.5 * de.DeltaT), EMiravelError);
    EXPECT_NO_THROW(de.Compute(5, 625673.5));  // delta T is positive there: JDE inside
}

// ---------------------------------------------------------------------------
// Compute: frames, velocity, units, Earth and Moon.

TEST_F(DE404Test, ComputeFramesAndVelocity)
{
    SetPlanetCorrectionMode(2);
    const double te = 2305447.5;  // AD 1600
    TDE404 de;
    de.TimeIsET = 1;

    // Equatorial J2000: the series' vector; velocity = forward difference over one hour.
    de.Compute(3, te);
    // Frame 1 with EquinoxJ2000 1 is the default equatorial J2000 setting. Velocity is the series
    // one hour later minus now, times 24, in AU per day.
    const TSeriesPoint p0 = EvaluateSeries(sMars, te);
    const TSeriesPoint p1 = EvaluateSeries(sMars, te + 1.0 / 24.0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(de.Position[i], p0.Position[i]);
        EXPECT_EQ(de.Velocity[i], (p1.Position[i] - p0.Position[i]) * 24.0L);
    }
    const TVector s = ToSpherical(p0.Position);
    EXPECT_EQ(de.Spherical, s);

    // Ecliptic J2000: back to the series' own L, B, R (rotation with the obliquity of 2451544.5).
    de.Frame = 0;
    de.Compute(3, te);
    // Frame 0 rotates with the fixed obliquity of 2451544.5, so going back recovers L and B to
    // 1e-6 mas. remainder folds the longitude difference into -pi .. pi before it is compared.
    const Extended dl = std::remainder(de.Spherical[0] - p0.L, 2.0L * kPi);
    EXPECT_LT(std::fabs(dl) * kRadToMas, 1e-6L);
    EXPECT_LT(std::fabs(de.Spherical[1] - p0.B) * kRadToMas, 1e-6L);
    EXPECT_NEAR(static_cast<double>(de.Spherical[2]), static_cast<double>(p0.R), 1e-15);

    // Nutation in the ecliptic frame: the longitude moves by dpsi of the epoch, nothing else.
    de.ApplyNutation = 1;
    de.Compute(3, te);
    // NutationAngles fills the state that Nutation() then returns, so it must be called first. The
    // epoch is 2451544.5 rather than te, because the expected shift is dpsi of that epoch.
    NutationAngles(2451544.5L);
    const Extended dpsi = Nutation().DPsi;
    EXPECT_NEAR(static_cast<double>(std::remainder(de.Spherical[0] - p0.L - dpsi, 2.0L * kPi)), 0.0, 1e-15);
    EXPECT_NEAR(static_cast<double>(de.Spherical[1] - p0.B), 0.0, 1e-15);
    EXPECT_NEAR(static_cast<double>(Norm(de.Position) - p0.R), 0.0, 1e-15);

    // Of date: precessing the result back to J2000 gives the J2000 vector.
    de.ApplyNutation = 0;
    de.Frame = 1;
    de.EquinoxJ2000 = 0;
    // With EquinoxJ2000 set to 0, the vector is referred to the equator and equinox of te.
    de.Compute(3, te);
    TVector back = de.Position;
    // Precessing with +1 from te must bring the result back to the J2000 vector within 0.01 mas.
    // The next check shows that the two vectors really differ before this step.
    Precess(back, +1, te);
    EXPECT_LT(Angle(back, p0.Position) * kRadToMas, 0.01L);
    EXPECT_GT(Angle(de.Position, p0.Position) * kRadToArcsec, 100.0L);  // 400 years of precession

    // Units km: positions x AUinKm, velocities x AUinKm / 86400, distance x AUinKm.
    de.EquinoxJ2000 = 1;
    de.UnitsKm = 1;
    de.Compute(3, te);
    for (int i = 0; i < 3; ++i) {
        // Exact equality holds because the km result is only the AU value times AUinKm; the
        // velocity adds a factor of 1 / 86400, giving km per second.
        EXPECT_EQ(de.Position[i], p0.Position[i] * 149597870.0L);
        EXPECT_EQ(de.Velocity[i], (p1.Position[i] - p0.Position[i]) * 24.0L * (149597870.0L / 86400.0L));
    }
    // Only the distance element of Spherical is scaled; the two angles stay in radians.
    EXPECT_EQ(de.Spherical[2], s[2] * 149597870.0L);
}

TEST_F(DE404Test, EarthAndMoonAgainstJPL)
{
    SetPlanetCorrectionMode(2);
    TDE404 de;
    de.TimeIsET = 1;
    const auto rows = ReadRefs("planets_jpl.txt");
    Extended worst = 0, worstModern = 0;
    for (const TRefRow& r : rows) {
        if (r.Body != "Earth") continue;
        de.Compute(13, r.JD);
        // Earth = EMB - Moon / (EMRAT + 1)
        TVector ms, m;
        // The Moon's vector comes from the same lunar theory, and the component check below allows
        // only 1e-17 AU. The source's Earth must therefore be exactly EMB - Moon / (EMRAT + 1),
        // with EMRAT = 81.300585 as DescribesItself reports.
        MoonPosition(true, true, 1, false, r.JD, ms, m);
        const TSeriesPoint emb = EvaluateSeries(sEMB, r.JD);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(static_cast<double>(de.Position[i]),
                        static_cast<double>(emb.Position[i] - m[i] / (81.300585L + 1.0L)), 1e-17);
        const Extended ang = Angle(de.Position, r.Equ) * kRadToArcsec;
        const Extended dr = std::fabs(Norm(de.Position) - Norm(r.Equ)) / Norm(r.Equ) * kRadToArcsec;
        worst = std::max({worst, ang, dr});
        if (r.JD >= 2396758.5 && r.JD <= 2506331.5) worstModern = std::max({worstModern, ang, dr});
    }
    std::printf("Earth (body 13) against JPL DE431: largest %.3Lf\" (AD 1850..2150), %.3Lf\" (whole range)\n",
                worstModern, worst);
    // The Earth's bounds match EMB's Modern and Whole bounds (0.2" and 2.5").
    EXPECT_LT(worstModern, 0.2L);
    EXPECT_LT(worst, 2.5L);

    // The Earth's velocity: about 2 pi AU per year, i.e. 0.0172 AU/day.
    de.Compute(13, 2451545.0);
    // 2 pi AU in 365.25 days is about 0.0172 AU/day. The 0.0003 tolerance covers the change of
    // speed over the year.
    EXPECT_NEAR(static_cast<double>(Norm(de.Velocity)), 0.01720, 0.0003);

    // Moon (body 9): the lunar series in the requested frame, velocity over one hour.
    de.Frame = 0;
    // The Moon is taken in the ecliptic frame of date with nutation. The reference calls below use
    // flags that must give the same position and spherical values exactly.
    de.ApplyNutation = 1;
    de.EquinoxJ2000 = 0;
    de.Compute(9, 2451545.0);
    TVector s0, p0, s1, p1;
    MoonPosition(true, false, 0, true, 2451545.0L, s0, p0);
    // The later instant is formed in double and then widened, so the reference sees the same time
    // value as the source's one-hour step.
    MoonPosition(true, false, 0, true, static_cast<Extended>(2451545.0 + 1.0 / 24.0), s1, p1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(de.Position[i], p0[i]);
        EXPECT_EQ(de.Spherical[i], s0[i]);
        EXPECT_NEAR(static_cast<double>(de.Velocity[i]), static_cast<double>((p1[i] - p0[i]) * 24.0L), 1e-15);
    }
}

// ---------------------------------------------------------------------------
// Corrections.

TEST_F(DE404Test, LinearCorrectionsAndModes)
{
    const double t = 2451545.0;  // u = 854.95
    SetPlanetCorrectionMode(2);
    const TSeriesPoint j0 = EvaluateSeries(sJupiter, t), u0 = EvaluateSeries(sUranus, t),
                       n0 = EvaluateSeries(sNeptune, t), s0 = EvaluateSeries(sSaturn, t);
    SetPlanetCorrectionMode(1);
    const TSeriesPoint j1 = EvaluateSeries(sJupiter, t), u1 = EvaluateSeries(sUranus, t),
                       n1 = EvaluateSeries(sNeptune, t), s1 = EvaluateSeries(sSaturn, t);
    // u counts steps of 2130 days from JD 630497.5. The Jupiter, Uranus and Neptune longitude
    // differences between modes 2 and 1 are linear in u; for Jupiter, 0.0038 u - 3.2281 is about
    // 0.019" at this t.
    const Extended u = (2451545.0L - 630497.5L) / 2130.0L;
    EXPECT_NEAR(static_cast<double>((j0.L - j1.L) * kRadToArcsec), static_cast<double>(0.0038L * u - 3.2281L), 1e-12);
    EXPECT_NEAR(static_cast<double>((u0.L - u1.L) * kRadToArcsec), static_cast<double>(-0.0046L * u + 3.8893L), 1e-12);
    EXPECT_NEAR(static_cast<double>((n0.L - n1.L) * kRadToArcsec), static_cast<double>(-0.008L * u + 6.7503L), 1e-12);
    // Only the longitude is corrected; latitude and radius stay identical, but the Cartesian
    // position is rebuilt from the corrected L.
    EXPECT_EQ(j0.B, j1.B);
    EXPECT_EQ(j0.R, j1.R);
    EXPECT_EQ(s0.L, s1.L);  // Saturn is never corrected
    EXPECT_NE(j0.Position[0], j1.Position[0]);

    // Mode 0: the inner three on, the outer four off.
    SetPlanetCorrectionMode(0);
    // Mode 0 gives Jupiter the same longitude as mode 2, which the check on j0 below relies on.
    const TPlanetCorrectionSwitches& sw = PlanetCorrectionSwitches();
    EXPECT_TRUE(sw.Mercury && sw.EMB && sw.Mars);
    EXPECT_FALSE(sw.Jupiter || sw.Uranus || sw.Neptune || sw.Pluto);
    EXPECT_EQ(EvaluateSeries(sJupiter, t).L, j0.L);
    // An unknown mode number leaves the switches as they were, here those of mode 0.
    SetPlanetCorrectionMode(7);  // ignored
    EXPECT_TRUE(PlanetCorrectionSwitches().Mars);
    EXPECT_FALSE(PlanetCorrectionSwitches().Jupiter);
    // Series indices outside 0 .. 8 throw; 9 is one past Pluto.
    EXPECT_THROW(EvaluateSeries(9, t), EMiravelError);
    EXPECT_THROW(EvaluateSeries(-1, t), EMiravelError);
}

TEST_F(DE404Test, TabulatedCorrectionsFromAFile)
{
    TCorrectionFileWriter w;
    // Mercury: dL = +10.0" at record a, +20.0" at a + 1 (linear interpolation between), dB = -5.0",
    // dR = +100e-6 AU, everywhere.
    for (long r = 61212; r < 122212; ++r) {
        w.Word(r, 0) = static_cast<std::uint16_t>(500 + ((r - 61212) % 2 == 0 ? 100 : 200));
        w.Word(r, 1) = 450;
        w.Word(r, 2) = 600;
    }
    // EMB: dL = -3.0", w1 garbage (not read), dR = -7e-6 AU.
    for (long r = 41012; r < 61212; ++r) {
        // EMB uses records 41012 .. 61211: 470 gives -3.0" and 493 gives -7e-6 AU. The latitude
        // word is 65535, yet the latitude difference below stays zero, so that word is not
        // applied.
        w.Word(r, 0) = 470;
        w.Word(r, 1) = 65535;
        w.Word(r, 2) = 493;
    }
    // Mars: the longitude word carries no offset: 25 = +2.5".
    for (long r = 12; r < 41012; ++r) {
        // Mars uses records 12 .. 41011. Records 0 .. 11 are left for the header, which holds the
        // version in record 11.
        w.Word(r, 0) = 25;
        w.Word(r, 1) = 500;
        w.Word(r, 2) = 500;
    }
    // Pluto: dR offset 3000.
    for (long r = 122212; r < 123240; ++r) {
        // Pluto uses records 122212 .. 123239; its longitude and latitude words of 500 mean zero.
        w.Word(r, 0) = 500;
        w.Word(r, 1) = 500;
        w.Word(r, 2) = 3010;
    }
    // The version words written by the default constructor are read back as 12.
    ASSERT_TRUE(LoadCorrections(w.Write("good")));
    EXPECT_TRUE(CorrectionsUsable());
    EXPECT_EQ(CorrectionVersion(), 12);

    // Returns the mode 2 minus mode 1 differences in arcseconds and 1e-6 AU. It leaves mode 1 set
    // when it returns.
    auto diff = [](std::int32_t series, double t) {
        SetPlanetCorrectionMode(2);
        const TSeriesPoint a = EvaluateSeries(series, t);
        SetPlanetCorrectionMode(1);
        const TSeriesPoint b = EvaluateSeries(series, t);
        return std::array<Extended, 3>{(a.L - b.L) * kRadToArcsec, (a.B - b.B) * kRadToArcsec, (a.R - b.R) * 1e6L};
    };
    // Mercury at a quarter of a step after an even record: 10 + 0.25 x 10 = 12.5".
    auto d = diff(sMercury, 625361.5 + 10.0 * 2000 + 2.5);
    // The expected value interpolates between the two records: 10 + 0.25 x (20 - 10) = 12.5".
    EXPECT_NEAR(static_cast<double>(d[0]), 12.5, 1e-9);
    EXPECT_NEAR(static_cast<double>(d[1]), -5.0, 1e-9);
    EXPECT_NEAR(static_cast<double>(d[2]), 100.0, 1e-6);
    // The last day of the Mercury table still applies, the next instant does not.
    d = diff(sMercury, 1228335.5);
    EXPECT_GT(std::fabs(d[0]), 9.0L);
    d = diff(sMercury, 1228335.6);
    EXPECT_EQ(d[0], 0.0L);
    EXPECT_EQ(d[1], 0.0L);
    EXPECT_EQ(d[2], 0.0L);
    d = diff(sEMB, 1000000.0);
    EXPECT_NEAR(static_cast<double>(d[0]), -3.0, 1e-9);
    EXPECT_EQ(d[1], 0.0L);
    EXPECT_NEAR(static_cast<double>(d[2]), -7.0, 1e-6);
    // Mars is still corrected on 1830632.5 but no longer half a day later.
    d = diff(sMars, 1830632.5);
    EXPECT_NEAR(static_cast<double>(d[0]), 2.5, 1e-9);
    EXPECT_EQ(diff(sMars, 1830633.0)[0], 0.0L);
    d = diff(sPluto, 2809487.5);  // the last Pluto record is read here
    EXPECT_NEAR(static_cast<double>(d[2]), 10.0, 1e-6);
    EXPECT_EQ(diff(sPluto, 2809488.0)[2], 0.0L);
    // Venus gets no tabulated correction even though a file is loaded.
    EXPECT_EQ(diff(sVenus, 1000000.0)[0], 0.0L);
    // Switched off individually.
    PlanetCorrectionSwitches() = TPlanetCorrectionSwitches{};
    // The second evaluation, made without another mode call, must equal the first one made after
    // mode 2.
    PlanetCorrectionSwitches().Mercury = false;
    SetPlanetCorrectionMode(2);
    const TSeriesPoint plain = EvaluateSeries(sMercury, 1000000.0);
    PlanetCorrectionSwitches() = TPlanetCorrectionSwitches{};
    PlanetCorrectionSwitches().Mercury = false;
    EXPECT_EQ(EvaluateSeries(sMercury, 1000000.0).L, plain.L);
    // Through the source: the Earth moves with the EMB correction.
    SetPlanetCorrectionMode(1);
    // The source reads the series through mode 1, so the loaded EMB table affects this result.
    TDE404 de;
    de.TimeIsET = 1;
    de.Frame = 0;
    de.Compute(2, 1000000.0);
    const Extended withCorr = de.Spherical[0];
    // Closing the file removes the table. The recomputed longitude differs by the EMB word's 3"
    // (470 against the offset 500).
    CloseCorrections();
    de.Compute(2, 1000000.0);
    EXPECT_NEAR(static_cast<double>(std::remainder(de.Spherical[0] - withCorr, 2.0L * kPi) * kRadToArcsec), -3.0, 1e-6);
}

TEST_F(DE404Test, UnusableCorrectionFilesSwitchTheTablesOff)
{
    SetPlanetCorrectionMode(2);
    const TSeriesPoint plain = EvaluateSeries(sMercury, 1000000.0);
    SetPlanetCorrectionMode(1);

    // Every data record of the full file sets longitude 600, that is, +10" for the bodies whose
    // word has the 500 offset.
    TCorrectionFileWriter full;
    for (long r = 12; r < 123240; ++r) full.Word(r, 0) = 600;
    // This file is one record short of the accepted count.
    TCorrectionFileWriter shortFile(123239);
    for (long r = 12; r < 123239; ++r) shortFile.Word(r, 0) = 600;
    TCorrectionFileWriter version0 = full;
    version0.SetVersion('0', '0');
    TCorrectionFileWriter noDigits = full;
    noDigits.SetVersion('x', '1');

    struct TCase {
        const char* Tag;
        std::filesystem::path Dir;
        std::int32_t Version;
    };
    // Version is what CorrectionVersion reports after each refusal. The wrong-length files keep
    // the version 12 from a complete record 11; bad version characters, an empty file or a cut
    // inside record 11 give 0. The "truncated" case is one byte short of the full 123240 x 6
    // bytes.
    const TCase cases[] = {
        {"123239 records", shortFile.Write("short"), 12},
        {"version 00", version0.Write("v0"), 0},
        {"version x1", noDigits.Write("vx"), 0},
        {"empty", full.Write("empty", 0), 0},
        {"truncated in record 11", full.Write("trunc11", 70), 0},
        {"truncated", full.Write("trunc", 123240 * 6 - 1), 12},
        {"missing", std::filesystem::temp_directory_path() / "mv_de404_missing_dir", 0},
    };
    for (const TCase& c : cases) {
        // Every refusal must leave the tables off, so Mercury in mode 1 equals the plain mode 2
        // value. This also covers a failed load that follows another failed load.
        EXPECT_FALSE(LoadCorrections(c.Dir)) << c.Tag;
        EXPECT_FALSE(CorrectionsUsable()) << c.Tag;
        EXPECT_EQ(CorrectionVersion(), c.Version) << c.Tag;
        const TSeriesPoint p = EvaluateSeries(sMercury, 1000000.0);
        EXPECT_EQ(p.L, plain.L) << c.Tag;
        EXPECT_EQ(p.R, plain.R) << c.Tag;
    }
    // And a good file after them works.
    const auto dir = full.Write("full");
    ASSERT_TRUE(LoadCorrections(dir));
    // Loading the good file after the failed ones switches the tables on again.
    EXPECT_NE(EvaluateSeries(sMercury, 1000000.0).L, plain.L);

    // The open file shrinks under the program: the read fails with an input/output error
    // and nothing is stored; instants that need no record still work.
    std::filesystem::resize_file(dir / "correction.dat", 1000);
    TDE404 de;
    de.TimeIsET = 1;
    try {
        // Mercury at JD 1000000.5 needs a record far past byte 1000, so the read fails during
        // Compute.
        de.Compute(0, 1000000.5);
        ADD_FAILURE() << "no read error";
    } catch (const EMiravelError& e) {
        EXPECT_EQ(e.Message(), "Read beyond end of file");
    }
    // After the read error the position is left at zero, as after a rejected request.
    EXPECT_EQ(de.Position, (TVector{}));
    // JD 2451545.0 lies after the Mercury table's last day (1228335.5), so no record is read. Body
    // 5, Saturn, is not corrected, so it needs no record either.
    EXPECT_NO_THROW(de.Compute(0, 2451545.0));
    EXPECT_NO_THROW(de.Compute(5, 1000000.5));
}
