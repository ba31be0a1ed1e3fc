// Fixed stars: the place computation against published values (Meeus, Astronomical
// Algorithms, examples 21.b and 23.a), proper motion against rigorous space motion
// (swetest and an independent vector propagation), switches, events, constellation
// texts, Assign, the legacy stream and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "common/Constants.hpp"
#include "common/Errors.hpp"
#include "common/ValueStream.hpp"
#include "frames/Constellations.hpp"
#include "frames/Frames.hpp"
#include "sources/FixStar.hpp"

namespace mv {
namespace {

constexpr Extended kDeg = kPi / 180.0L;
constexpr Extended kArcsec = kPi / 648000.0L;

Extended Hms(int h, int m, Extended s)
{
    return (h + m / 60.0L + s / 3600.0L) * 15.0L * kDeg;
}
Extended Dms(int d, int m, Extended s)
{
    return (d + m / 60.0L + s / 3600.0L) * kDeg;
}

// Angle a - b in -pi .. pi.
Extended AngleDiff(Extended a, Extended b)
{
    Extended d = std::fmod(a - b, 2.0L * kPi);
    if (d > kPi) d -= 2.0L * kPi;
    if (d < -kPi) d += 2.0L * kPi;
    return d;
}

// Arc between two directions (radians), robust for small angles.
Extended Separation(Extended a1, Extended d1, Extended a2, Extended d2)
{
    const TVector p = ToRectangular({a1, d1, 1.0L});
    const TVector q = ToRectangular({a2, d2, 1.0L});
    const TVector c = {p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
    const Extended s = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    return std::atan2(s, p[0] * q[0] + p[1] * q[1] + p[2] * q[2]);
}

void SetCatalogue(TFixStar& star, Extended ra, Extended dec, Extended pmRA, Extended pmDEC)
{
    star.SetRA2000(ra);
    star.SetDEC2000(dec);
    star.SetPmRA(pmRA);
    star.SetPmDEC(pmDEC);
}

void SetFlags(TFixStar& star, bool precession, bool nutation, bool aberration)
{
    star.SetPrecession(precession);
    star.SetNutation(nutation);
    star.SetAberration(aberration);
}

// theta Persei, Meeus examples 21.b and 23.a: J2000 catalogue place and proper motion
// (+0.03425 s of time per year in RA, i.e. mu-alpha; as catalogues store it, mu-alpha
// cos delta), for 2028 Nov 13.19 TD.
struct ThetaPersei {
    static constexpr Extended JDE = 2462088.69L;
    static Extended RA() { return Hms(2, 44, 11.986L); }
    static Extended Dec() { return Dms(49, 13, 42.48L); }
    static Extended PmRA() { return 0.03425L * 15.0L * std::cos(Dec()); }
    static constexpr Extended PmDEC = -0.0895L;
};

TEST(FixStar, DefaultsAreTheStarOfANewDocument)
{
    TFixStar s;
    EXPECT_EQ(s.DEC2000(), 0.420712L);
    EXPECT_EQ(s.RA2000(), 0.992591L);
    EXPECT_EQ(s.pmRA(), 0.0013L);
    EXPECT_EQ(s.pmDEC(), -0.047L);
    EXPECT_EQ(s.Epoch(), 2451544.5L);
    EXPECT_EQ(s.Magnitude(), 2.87L);
    EXPECT_EQ(s.Name(), "Miravel");
    EXPECT_EQ(s.Cns(), "Tau");
    EXPECT_EQ(s.ConstellationName(), "Taurus");
    EXPECT_EQ(s.HR(), 1165);
    EXPECT_TRUE(s.Nutation());
    EXPECT_TRUE(s.Aberration());
    EXPECT_TRUE(s.Precession());
    EXPECT_TRUE(s.Changed());
}

// Meeus example 21.b (mean place of date: proper motion and precession) and example
// 23.a (apparent place: plus IAU 1980 nutation and annual aberration), with the steps
// Meeus prints: nutation +15.843" in RA, +6.217" in Dec; aberration +30.045", +6.697".
TEST(FixStar, ThetaPerseiAgainstMeeus)
{
    TFixStar s;
    SetCatalogue(s, ThetaPersei::RA(), ThetaPersei::Dec(), ThetaPersei::PmRA(), ThetaPersei::PmDEC);

    SetFlags(s, true, false, false);
    s.Compute(ThetaPersei::JDE);
    const Extended meanRA = s.RA(), meanDec = s.DEC();
    const Extended e1 = AngleDiff(meanRA, Hms(2, 46, 11.331L)) * kRadToArcsec / 15.0L;  // s of time
    const Extended e2 = (meanDec - Dms(49, 20, 54.54L)) * kRadToArcsec;

    SetFlags(s, true, true, false);
    s.Compute(ThetaPersei::JDE);
    const Extended nutRA = AngleDiff(s.RA(), meanRA) * kRadToArcsec;
    const Extended nutDec = (s.DEC() - meanDec) * kRadToArcsec;

    Extended da, dd;
    AnnualAberration(meanRA, meanDec, ThetaPersei::JDE, da, dd);

    SetFlags(s, true, true, true);
    s.Compute(ThetaPersei::JDE);
    const Extended e3 = AngleDiff(s.RA(), Hms(2, 46, 14.390L)) * kRadToArcsec / 15.0L;
    const Extended e4 = (s.DEC() - Dms(49, 21, 7.45L)) * kRadToArcsec;

    std::printf(
        "theta Per 2028 Nov 13.19 TD against Meeus:\n"
        "  mean place (21.b):     dRA %+.4Lf s  dDec %+.4Lf\"\n"
        "  nutation:              %+.4Lf\" %+.4Lf\" (Meeus +15.843\" +6.217\")\n"
        "  aberration:            %+.4Lf\" %+.4Lf\" (Meeus +30.045\" +6.697\")\n"
        "  apparent place (23.a): dRA %+.4Lf s (%+.4Lf\" on the sky)  dDec %+.4Lf\"\n",
        e1, e2, nutRA, nutDec, da * kRadToArcsec, dd * kRadToArcsec, e3, e3 * 15.0L * std::cos(s.DEC()), e4);

    // Published values are rounded to 0.001 s and 0.01"; the remaining differences are
    // the precession model (Laskar / Bretagnon-Francou here, IAU 1976 in Meeus) and the
    // epoch of the proper motion (JD 2451544.5 here, J2000.0 in Meeus).
    EXPECT_LT(std::fabs(e1), 0.002L);
    EXPECT_LT(std::fabs(e2), 0.02L);
    EXPECT_NEAR(nutRA, 15.843L, 0.003L);
    EXPECT_NEAR(nutDec, 6.217L, 0.003L);
    EXPECT_NEAR(da * kRadToArcsec, 30.045L, 0.003L);
    EXPECT_NEAR(dd * kRadToArcsec, 6.697L, 0.003L);
    EXPECT_LT(std::fabs(e3), 0.002L);
    EXPECT_LT(std::fabs(e4), 0.02L);
}

// The ecliptic place is computed along its own path (ecliptic of the mean place, plus
// dpsi, aberration through the equator); it must describe the same direction as the
// equatorial place rotated with the obliquity it refers to.
TEST(FixStar, EclipticAndEquatorialPlacesAgree)
{
    struct Case {
        bool precession, nutation, aberration;
        Extended jd;
    };
    const Case cases[] = {{true, false, false, 2469807.5}, {true, true, false, 2305447.5},
                          {true, false, true, 2816787.5},  {true, true, true, 625673.5},
                          {true, true, true, 2451545.0},   {false, false, false, 2524593.5}};
    const Extended stars[][2] = {{ThetaPersei::RA(), ThetaPersei::Dec()},
                                 {Hms(6, 45, 8.917L), -Dms(16, 42, 58.02L)},
                                 {Hms(18, 0, 0), Dms(66, 30, 0)},
                                 {Hms(21, 8, 46.839L), -Dms(88, 57, 23.40L)}};
    Extended worst = 0;
    for (const Case& c : cases) {
        for (const auto& st : stars) {
            TFixStar s;
            SetCatalogue(s, st[0], st[1], 0.2L, -0.3L);
            SetFlags(s, c.precession, c.nutation, c.aberration);
            s.Compute(c.jd);
            Extended eps = MeanObliquity(c.precession ? c.jd : 2451544.5L);
            if (c.nutation) {
                NutationAngles(c.jd);
                eps += Nutation().DEps;
            }
            // Equatorial -> ecliptic with eps, independently of the frames' rotation.
            const Extended a = s.RA(), d = s.DEC();
            const Extended lat = std::asin(std::sin(d) * std::cos(eps) - std::cos(d) * std::sin(eps) * std::sin(a));
            const Extended lon = std::atan2(std::sin(a) * std::cos(eps) + std::tan(d) * std::sin(eps), std::cos(a));
            const Extended sep = Separation(lon, lat, s.Longitude(), s.Latitude()) * kRadToArcsec;
            worst = std::max(worst, sep);
            EXPECT_LT(sep, 0.001L) << c.jd << " " << st[0];
            EXPECT_GE(s.Longitude(), 0.0L);
            EXPECT_LT(s.Longitude(), 2.0L * kPi);
            EXPECT_GE(s.RA(), 0.0L);
            EXPECT_LT(s.RA(), 2.0L * kPi);
        }
    }
    std::printf("ecliptic vs equatorial place: largest disagreement %.6Lf\"\n", worst);
}

// All switches off: the proper-motion-corrected J2000 place and its ecliptic
// coordinates for the obliquity of JD 2451544.5.
TEST(FixStar, AllSwitchesOffGiveTheJ2000Place)
{
    TFixStar s;
    SetCatalogue(s, Hms(5, 55, 10.305L), Dms(7, 24, 25.43L), 0.02495L, 0.00956L);  // Betelgeuse
    SetFlags(s, false, false, false);
    const Extended t = 2451544.5L + 250.0L * 365.25L;
    s.Compute(t);
    const Extended ra = Hms(5, 55, 10.305L) + 250.0L * 0.02495L / std::cos(Dms(7, 24, 25.43L)) * kArcsec;
    const Extended dec = Dms(7, 24, 25.43L) + 250.0L * 0.00956L * kArcsec;
    EXPECT_NEAR(s.RA(), ra, 1e-15L);
    EXPECT_NEAR(s.DEC(), dec, 1e-15L);
    // Laskar: 84381.448" - 46.8093" per Julian century (higher terms below 1e-20 rad here).
    const Extended eps = 84381.448L * kArcsec - 46.8093L * kArcsec * (-0.5L / 36525.0L);
    const Extended lat = std::asin(std::sin(dec) * std::cos(eps) - std::cos(dec) * std::sin(eps) * std::sin(ra));
    const Extended lon = std::atan2(std::sin(ra) * std::cos(eps) + std::tan(dec) * std::sin(eps), std::cos(ra));
    EXPECT_NEAR(s.Longitude(), lon, 1e-14L);
    EXPECT_NEAR(s.Latitude(), lat, 1e-14L);
    EXPECT_EQ(s.Epoch(), t);
}

struct PolarisRef {
    Extended jd, ra, dec;
};

std::vector<PolarisRef> ReadPolarisRefs()
{
    std::ifstream in(std::string(MV_TEST_DIR) + "/data/fixstar_polaris_swetest.txt");
    EXPECT_TRUE(in);
    std::vector<PolarisRef> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        f.imbue(std::locale::classic());
        double jd, ra, dec;
        f >> jd >> ra >> dec;
        rows.push_back({jd, ra * kDeg, dec * kDeg});
    }
    EXPECT_EQ(rows.size(), 4u);
    return rows;
}

// Proper motion near the pole. pmRA is mu-alpha cos(delta): Polaris moves 4.4" across
// the sky in a century, which is 346" of right ascension. Reference: swetest's rigorous
// space motion (radial velocity and parallax included) of the same catalogue data.
TEST(FixStar, PolarisProperMotionAgainstRigorousSpaceMotion)
{
    TFixStar s;
    SetCatalogue(s, Hms(2, 31, 49.09456L), Dms(89, 15, 50.7923L), 0.04448L, -0.01185L);
    SetFlags(s, false, false, false);
    Extended worstCentury = 0, worst = 0;
    for (const PolarisRef& r : ReadPolarisRefs()) {
        s.Compute(r.jd);
        const Extended sep = Separation(s.RA(), s.DEC(), r.ra, r.dec) * kRadToArcsec;
        const Extended moved = Separation(s.RA(), s.DEC(), s.RA2000(), s.DEC2000()) * kRadToArcsec;
        std::printf("Polaris JD %.1Lf: moved %.3Lf\" on the sky, off swetest by %.4Lf\"\n", r.jd, moved, sep);
        if (std::fabs(r.jd - 2451545.0L) < 40000.0L) worstCentury = std::max(worstCentury, sep);
        worst = std::max(worst, sep);
    }
    std::printf("Polaris proper motion: largest error %.4Lf\" (one century), %.4Lf\" (two)\n", worstCentury, worst);
    // Adding pmRA to the right ascension unscaled would leave it 4.4" behind per century.
    EXPECT_LT(worstCentury, 0.01L);
    EXPECT_LT(worst, 0.03L);
}

// Bright Star Catalogue data of Polaris (HR 424: +0.038"/yr, -0.015"/yr) a century either
// way, against a straight-line motion of the unit vector in the tangent plane (the space
// motion without radial velocity), evaluated here independently.
TEST(FixStar, PolarisBscCenturyAgainstVectorPropagation)
{
    const Extended ra0 = Hms(2, 31, 49.09L), dec0 = Dms(89, 15, 51.0L);
    const Extended pmA = 0.038L, pmD = -0.015L;
    TFixStar s;
    SetCatalogue(s, ra0, dec0, pmA, pmD);
    SetFlags(s, false, false, false);
    for (Extended years : {-100.0L, 100.0L}) {
        const Extended t = 2451544.5L + years * 365.25L;
        s.Compute(t);
        const TVector p = ToRectangular({ra0, dec0, 1.0L});
        const TVector ea = {-std::sin(ra0), std::cos(ra0), 0.0L};
        const TVector ed = {-std::sin(dec0) * std::cos(ra0), -std::sin(dec0) * std::sin(ra0), std::cos(dec0)};
        TVector q;
        for (int k = 0; k < 3; ++k) q[k] = p[k] + years * kArcsec * (pmA * ea[k] + pmD * ed[k]);
        const TVector r = ToSpherical(q);
        const Extended sep = Separation(s.RA(), s.DEC(), r[0], r[1]) * kRadToArcsec;
        std::printf("Polaris (BSC) %+.0Lf years: RA moved %+.2Lf\", off the vector propagation by %.4Lf\"\n", years,
                    AngleDiff(s.RA(), ra0) * kRadToArcsec, sep);
        EXPECT_LT(sep, 0.005L);
    }
}

TEST(FixStar, ConstellationOfTextMatchesAnyFormInAnyCase)
{
    const int tau = ConstellationOfText("Taurus");
    ASSERT_GT(tau, 0);
    EXPECT_EQ(ConstellationAbbreviation(tau), "Tau");
    for (const char* text : {"taurus", "TAURUS", "Tau", "TAU", "tau", "Tauri", "tAURI"})
        EXPECT_EQ(ConstellationOfText(text), tau) << text;
    EXPECT_EQ(ConstellationOfText("Andromeda"), 1);
    EXPECT_EQ(ConstellationOfText("vul"), 88);
    EXPECT_EQ(ConstellationAbbreviation(ConstellationOfText("ursae minoris")), "UMi");
    EXPECT_EQ(ConstellationAbbreviation(ConstellationOfText("Canes Venatici")), "CVn");
    // Every constellation is found by each of its three texts.
    for (int n = 1; n <= kConstellationCount; ++n) {
        EXPECT_EQ(ConstellationOfText(ConstellationAbbreviation(n)), n);
        EXPECT_EQ(ConstellationOfText(ConstellationName(n)), n);
        EXPECT_EQ(ConstellationOfText(ConstellationGenitive(n)), n);
    }
    for (const char* text : {"", " ", " Tau", "Tau ", "Taur", "Taurus Poniatovii", "Ta\xC3\xBCrus", "\xC3\xA9"})
        EXPECT_EQ(ConstellationOfText(text), 0) << text;
}

TEST(FixStar, SetConstellationStoresAbbreviationAndName)
{
    TFixStar s;
    int changes = 0, positions = 0;
    s.OnChange = [&](TFixStar&) { ++changes; };
    s.OnPositionChange = [&](TFixStar&) { ++positions; };
    s.SetConstellation("ORIONIS");
    EXPECT_EQ(s.Cns(), "Ori");
    EXPECT_EQ(s.ConstellationName(), "Orion");
    s.SetConstellation("no such constellation");
    EXPECT_EQ(s.Cns(), "And");
    EXPECT_EQ(s.ConstellationName(), "Andromeda");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(positions, 0);
}

TEST(FixStar, SettersFireEventsAndMarkPositionChanges)
{
    TFixStar s;
    s.Compute(2451545.0L);
    ASSERT_FALSE(s.Changed());
    std::string log;
    s.OnChange = [&](TFixStar& st) { log += st.Changed() ? "C+" : "C-"; };
    s.OnPositionChange = [&](TFixStar& st) { log += st.Changed() ? "P+" : "P-"; };

    // Name, magnitude and HR: OnChange only, the place stays valid.
    s.SetName("Alcyone");
    s.SetMagnitude(2.85L);
    s.SetHR(1166);
    EXPECT_EQ(log, "C-C-C-");
    EXPECT_FALSE(s.Changed());
    EXPECT_EQ(s.Name(), "Alcyone");
    EXPECT_EQ(s.Magnitude(), 2.85L);
    EXPECT_EQ(s.HR(), 1166);

    // Position data: OnChange, then the changed flag, then OnPositionChange.
    log.clear();
    s.SetPmRA(0.0184L);
    EXPECT_EQ(log, "C-P+");
    EXPECT_TRUE(s.Changed());
    s.Compute(2451545.0L);
    EXPECT_FALSE(s.Changed());
    struct Step {
        void (*set)(TFixStar&);
    };
    const Step steps[] = {{[](TFixStar& x) { x.SetRA2000(1.0L); }},      {[](TFixStar& x) { x.SetDEC2000(0.4L); }},
                          {[](TFixStar& x) { x.SetPmDEC(-0.04L); }},     {[](TFixStar& x) { x.SetNutation(false); }},
                          {[](TFixStar& x) { x.SetAberration(false); }}, {[](TFixStar& x) { x.SetPrecession(false); }}};
    for (const Step& st : steps) {
        s.Compute(2451545.0L);
        log.clear();
        st.set(s);
        EXPECT_EQ(log, "C-P+");
        EXPECT_TRUE(s.Changed());
        // The same value again does nothing.
        s.Compute(2451545.0L);
        log.clear();
        st.set(s);
        EXPECT_EQ(log, "");
        EXPECT_FALSE(s.Changed());
    }
    log.clear();
    s.SetName("Alcyone");
    s.SetMagnitude(2.85L);
    s.SetHR(1166);
    EXPECT_EQ(log, "");
}

TEST(FixStar, AssignCopiesCatalogueDataAndEventsThenComputes)
{
    TFixStar a;
    SetCatalogue(a, ThetaPersei::RA(), ThetaPersei::Dec(), ThetaPersei::PmRA(), ThetaPersei::PmDEC);
    a.SetName("theta Per");
    a.SetMagnitude(4.12L);
    a.SetHR(799);
    a.SetConstellation("Per");
    a.SetNutation(false);
    int fired = 0;
    a.OnChange = [&](TFixStar&) { ++fired; };
    a.OnPositionChange = [&](TFixStar&) { fired += 100; };
    a.Compute(ThetaPersei::JDE);

    TFixStar b;
    b.SetAberration(false);
    b.Assign(a);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(b.Name(), "theta Per");
    EXPECT_EQ(b.Magnitude(), 4.12L);
    EXPECT_EQ(b.HR(), 799);
    EXPECT_EQ(b.Cns(), "Per");
    EXPECT_EQ(b.ConstellationName(), "Perseus");
    EXPECT_EQ(b.RA2000(), a.RA2000());
    EXPECT_EQ(b.DEC2000(), a.DEC2000());
    EXPECT_EQ(b.pmRA(), a.pmRA());
    EXPECT_EQ(b.pmDEC(), a.pmDEC());
    EXPECT_FALSE(b.Nutation());
    EXPECT_FALSE(b.Aberration());  // the switches of the place stay the target's own
    EXPECT_TRUE(b.Precession());
    EXPECT_EQ(b.Epoch(), ThetaPersei::JDE);
    EXPECT_FALSE(b.Changed());

    // b's place is its own computation (no aberration) for a's epoch.
    a.SetAberration(false);
    fired = 0;
    a.Compute(ThetaPersei::JDE);
    EXPECT_EQ(b.RA(), a.RA());
    EXPECT_EQ(b.DEC(), a.DEC());
    EXPECT_EQ(b.Longitude(), a.Longitude());
    EXPECT_EQ(b.Latitude(), a.Latitude());

    // The events came along.
    b.SetHR(800);
    EXPECT_EQ(fired, 1);
    b.SetPmDEC(0.0L);
    EXPECT_EQ(fired, 102);

    b.Assign(b);  // self-assignment recomputes and keeps everything
    EXPECT_EQ(b.HR(), 800);
    EXPECT_FALSE(b.Changed());
}

std::vector<std::uint8_t> LegacyRecord(int cut = -1)
{
    TValueWriter w;
    w.WriteString("Algol");
    w.WriteString("Per");
    w.WriteInteger(936);
    w.WriteFloat(2.12L);
    w.WriteFloat(Hms(3, 8, 10.1L));
    w.WriteFloat(Dms(40, 57, 20.3L));
    w.WriteFloat(0.002L);
    w.WriteFloat(-0.001L);
    w.WriteDouble(2460000.5);
    w.WriteBoolean(true);   // precession
    w.WriteBoolean(false);  // aberration
    w.WriteBoolean(true);   // nutation
    std::vector<std::uint8_t> data = w.Data();
    if (cut >= 0) data.resize(static_cast<std::size_t>(cut));
    return data;
}

TEST(FixStar, ReadLegacyReadsTheRecordAndComputes)
{
    TFixStar s;
    int fired = 0;
    s.OnChange = [&](TFixStar&) { ++fired; };
    TValueReader r(LegacyRecord());
    s.ReadLegacy(r);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(s.Name(), "Algol");
    EXPECT_EQ(s.Cns(), "Per");
    EXPECT_EQ(s.ConstellationName(), "Perseus");
    EXPECT_EQ(s.HR(), 936);
    EXPECT_EQ(s.Magnitude(), 2.12L);
    EXPECT_EQ(s.RA2000(), Hms(3, 8, 10.1L));
    EXPECT_EQ(s.DEC2000(), Dms(40, 57, 20.3L));
    EXPECT_EQ(s.pmRA(), 0.002L);
    EXPECT_EQ(s.pmDEC(), -0.001L);
    EXPECT_TRUE(s.Precession());
    EXPECT_FALSE(s.Aberration());
    EXPECT_TRUE(s.Nutation());
    EXPECT_EQ(s.Epoch(), 2460000.5L);
    EXPECT_FALSE(s.Changed());
    EXPECT_EQ(fired, 0);

    TFixStar ref;
    SetCatalogue(ref, s.RA2000(), s.DEC2000(), s.pmRA(), s.pmDEC());
    SetFlags(ref, true, true, false);
    ref.Compute(2460000.5L);
    EXPECT_EQ(s.RA(), ref.RA());
    EXPECT_EQ(s.DEC(), ref.DEC());
}

TEST(FixStar, ReadLegacyFailureLeavesTheStarUnchanged)
{
    const std::size_t full = LegacyRecord().size();
    for (int cut : {0, 1, 5, 20, static_cast<int>(full) - 1}) {
        TFixStar s;
        TValueReader r(LegacyRecord(cut));
        EXPECT_THROW(s.ReadLegacy(r), EMiravelError) << cut;
        EXPECT_EQ(s.Name(), "Miravel");
        EXPECT_EQ(s.HR(), 1165);
        EXPECT_EQ(s.RA2000(), 0.992591L);
        EXPECT_TRUE(s.Nutation());
        EXPECT_TRUE(s.Changed());
    }
    // A wrong tag (a string where HR belongs).
    TValueWriter w;
    w.WriteString("Algol");
    w.WriteString("Per");
    w.WriteString("936");
    TFixStar s;
    TValueReader r(w.Data());
    EXPECT_THROW(s.ReadLegacy(r), EMiravelError);
    EXPECT_EQ(s.Name(), "Miravel");
    EXPECT_EQ(s.Cns(), "Tau");

    // An unknown abbreviation is kept; the full name is then empty.
    TValueWriter u;
    u.WriteString("X");
    u.WriteString("Xyz");
    u.WriteInteger(0);
    for (int k = 0; k < 6; ++k) u.WriteFloat(k == 5 ? 2451545.0L : 0.0L);
    for (int k = 0; k < 3; ++k) u.WriteBoolean(false);
    TValueReader ru(u.Data());
    s.ReadLegacy(ru);
    EXPECT_EQ(s.Cns(), "Xyz");
    EXPECT_EQ(s.ConstellationName(), "");
}

// Setters store what they are given (no range check); the computation never fails:
// non-finite data give non-finite places, finite data of any size finite places in
// their ranges.
TEST(FixStar, BadValuesNeverBreakTheComputation)
{
    const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
    const Extended inf = std::numeric_limits<Extended>::infinity();
    const Extended halfPi = kPi / 2.0L;

    // Finite out-of-range and boundary values.
    struct Case {
        Extended ra, dec, pmRA, pmDEC, t;
    };
    const Case finite[] = {{7.0L, 0.3L, 0.1L, 0.1L, 2460000.5L},        {-1.0L, -0.3L, 0.1L, 0.1L, 2460000.5L},
                           {1.0L, halfPi, 0.038L, -0.015L, 2488069.5L}, {1.0L, -halfPi, 0.038L, -0.015L, 2488069.5L},
                           {1.0L, 2.0L, 0.038L, -0.015L, 2488069.5L},   {1.0L, -100.0L, 0.038L, -0.015L, 2488069.5L},
                           {1e30L, 1e30L, 1e5L, -1e5L, 2816787.5L},     {0.0L, 0.0L, 0.0L, 0.0L, 625673.5L},
                           {2.0L * kPi, 0.0L, 0.0L, 0.0L, 2451545.0L}};
    for (const Case& c : finite) {
        for (int flags = 0; flags < 8; ++flags) {
            TFixStar s;
            SetCatalogue(s, c.ra, c.dec, c.pmRA, c.pmDEC);
            EXPECT_EQ(s.RA2000(), c.ra);
            EXPECT_EQ(s.DEC2000(), c.dec);
            SetFlags(s, flags & 1, flags & 2, flags & 4);
            s.Compute(c.t);
            for (Extended v : {s.RA(), s.DEC(), s.Longitude(), s.Latitude()}) EXPECT_TRUE(std::isfinite(v));
            EXPECT_GE(s.RA(), 0.0L);
            EXPECT_LT(s.RA(), 2.0L * kPi);
            EXPECT_GE(s.Longitude(), 0.0L);
            EXPECT_LT(s.Longitude(), 2.0L * kPi);
            EXPECT_LE(std::fabs(s.DEC()), kPi);
            EXPECT_LE(std::fabs(s.Latitude()), halfPi);
            if (flags & 1) {
                EXPECT_LE(std::fabs(s.DEC()), halfPi);
            }
        }
    }

    // Non-finite catalogue values or time: non-finite place, no failure; a good value
    // afterwards gives a good place again.
    for (int which = 0; which < 5; ++which) {
        for (Extended bad : {nan, inf, -inf}) {
            TFixStar s;
            s.Compute(2460000.5L);
            const Extended goodRA = s.RA();
            Extended t = 2460000.5L;
            switch (which) {
                case 0:
                    s.SetRA2000(bad);
                    break;
                case 1:
                    s.SetDEC2000(bad);
                    break;
                case 2:
                    s.SetPmRA(bad);
                    break;
                case 3:
                    s.SetPmDEC(bad);
                    break;
                default:
                    t = bad;
                    break;
            }
            EXPECT_TRUE(which == 4 || s.Changed());
            s.Compute(t);
            EXPECT_FALSE(std::isfinite(s.RA()) && std::isfinite(s.DEC())) << which;
            s.SetRA2000(0.992591L);
            s.SetDEC2000(0.420712L);
            s.SetPmRA(0.0013L);
            s.SetPmDEC(-0.047L);
            s.Compute(2460000.5L);
            EXPECT_EQ(s.RA(), goodRA);
        }
    }
    TFixStar s;
    s.SetMagnitude(nan);
    EXPECT_TRUE(std::isnan(s.Magnitude()));
    s.SetName("");
    s.SetName("\xCE\xB1 UMi \xE2\x98\x85");
    EXPECT_EQ(s.Name(), "\xCE\xB1 UMi \xE2\x98\x85");
    s.SetHR(std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(s.HR(), std::numeric_limits<std::int32_t>::min());
}

}  // namespace
}  // namespace mv
