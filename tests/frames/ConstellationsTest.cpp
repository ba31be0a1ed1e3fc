// Constellation names and the B1875.0 boundary lookup (Roman 1987): bright
// stars whose constellations are known, the poles, and points on either side
// of boundaries.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "common/Constants.hpp"
#include "frames/Constellations.hpp"
#include "frames/Frames.hpp"

namespace mv {
namespace {

constexpr Extended kDeg = kPi / 180.0L;

int Number(std::string_view abbr)
{
    for (int n = 1; n <= kConstellationCount; ++n)
        if (ConstellationAbbreviation(n) == abbr) return n;
    return 0;
}

TEST(Constellations, NameLists)
{
    EXPECT_EQ(ConstellationAbbreviation(1), "And");
    EXPECT_EQ(ConstellationAbbreviation(88), "Vul");
    EXPECT_EQ(ConstellationName(9), "Bootes");
    EXPECT_EQ(ConstellationGenitive(84), "Ursae Minoris");
    EXPECT_EQ(ConstellationName(84), "Ursa Minor");
    EXPECT_EQ(ConstellationGenitive(Number("CrA")), "Coronae Australis");
    EXPECT_EQ(ConstellationName(Number("PsA")), "Piscis Austrinus");
    // Case-insensitive alphabetical order: "Cae" before "CMa", "Lac" before "LMi".
    EXPECT_LT(Number("Cae"), Number("CMa"));
    EXPECT_LT(Number("Lac"), Number("LMi"));
    for (int n : {0, -1, 89, 1000}) {
        EXPECT_EQ(ConstellationAbbreviation(n), "") << n;
        EXPECT_EQ(ConstellationName(n), "") << n;
        EXPECT_EQ(ConstellationGenitive(n), "") << n;
    }
    std::set<std::string_view> abbr(ConstellationAbbreviations().begin(), ConstellationAbbreviations().end());
    std::set<std::string_view> names(ConstellationNames().begin(), ConstellationNames().end());
    EXPECT_EQ(abbr.size(), 88u);
    EXPECT_EQ(names.size(), 88u);
}

TEST(Constellations, BoundaryTable)
{
    const auto rows = ConstellationBoundaries();
    ASSERT_EQ(rows.size(), 357u);
    EXPECT_EQ(rows.front().LowRA, 0);
    EXPECT_EQ(rows.front().HighRA, 86400);
    EXPECT_EQ(rows.front().LowDec, 316800);
    EXPECT_EQ(rows.front().Number, Number("UMi"));
    EXPECT_EQ(rows.back().LowDec, -324000);
    EXPECT_EQ(rows.back().Number, Number("Oct"));
    EXPECT_EQ(rows[228].Number, Number("Sco"));  // 58560 58950 -69300 (CDS VI/42)
    std::set<int> used;
    for (const auto& r : rows) used.insert(r.Number);
    EXPECT_EQ(used.size(), 88u);  // every constellation owns at least one band
}

TEST(Constellations, WellKnownStars)
{
    struct TCase {
        const char* Star;
        Extended RA, Dec;  // J2000, degrees
        const char* Abbr;
    };
    const TCase cases[] = {
        {"Polaris", 37.95456L, 89.26411L, "UMi"},
        {"Betelgeuse", 88.79294L, 7.40706L, "Ori"},
        {"Antares", 247.35192L, -26.43200L, "Sco"},
        {"Sirius", 101.28716L, -16.71612L, "CMa"},
        {"Vega", 279.23474L, 38.78369L, "Lyr"},
        {"Deneb", 310.35798L, 45.28034L, "Cyg"},
        {"Canopus", 95.98796L, -52.69566L, "Car"},
        {"Spica", 201.29825L, -11.16132L, "Vir"},
        {"Aldebaran", 68.98016L, 16.50930L, "Tau"},
        {"Fomalhaut", 344.41269L, -29.62224L, "PsA"},
        {"Achernar", 24.42852L, -57.23675L, "Eri"},
        {"Rigil Kentaurus", 219.90206L, -60.83399L, "Cen"},
        {"Regulus", 152.09296L, 11.96721L, "Leo"},
        {"Alpheratz", 2.09692L, 29.09043L, "And"},
        {"Sigma Octantis", 317.19550L, -88.95650L, "Oct"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ConstellationAbbreviation(Constellation(c.RA * kDeg, c.Dec * kDeg, J2000)), c.Abbr) << c.Star;
        // The same direction referred to the equinox of AD 2100 or 1800.
        for (Extended t : {2488069.5L, 2378496.5L}) {
            TVector v = ToRectangular({c.RA * kDeg, c.Dec * kDeg, 1.0L});
            Precess(v, -1, t);
            const TVector s = ToSpherical(v);
            EXPECT_EQ(ConstellationAbbreviation(Constellation(s[0], s[1], t)), c.Abbr) << c.Star << " " << t;
        }
    }
}

TEST(Constellations, PolesAndRightAscensionWrap)
{
    // Declination +89 deg at any right ascension: Ursa Minor from the first row.
    for (Extended ra = 0.0L; ra < 360.0L; ra += 30.0L) {
        EXPECT_EQ(Constellation(ra * kDeg, 89.0L * kDeg, J2000), Number("UMi")) << ra;
        EXPECT_EQ(Constellation(ra * kDeg, -89.5L * kDeg, J2000), Number("Oct")) << ra;
    }
    EXPECT_EQ(ConstellationB1875(43200.0L, 316801.0L), Number("UMi"));
    // Right ascensions outside 0 .. 24 h (as ToSpherical gives, -pi .. pi) wrap.
    EXPECT_EQ(Constellation(-20.0L * kDeg, 10.0L * kDeg, J2000), Constellation(340.0L * kDeg, 10.0L * kDeg, J2000));
    EXPECT_EQ(ConstellationB1875(-1e-12L, 0.0L), ConstellationB1875(0.0L, 0.0L));
    EXPECT_EQ(ConstellationB1875(86400.0L, 0.0L), ConstellationB1875(0.0L, 0.0L));
}

TEST(Constellations, EitherSideOfABoundary)
{
    // B1875 bands: 0 .. 86400 s north of +88 deg is UMi, below it at 0 h Cep;
    // 28800 .. 52200 s north of +86.5 deg is UMi, west of 28800 s Cep.
    EXPECT_EQ(ConstellationB1875(100.0L, 316800.5L), Number("UMi"));
    EXPECT_EQ(ConstellationB1875(100.0L, 316800.0L), Number("Cep"));    // the low edge belongs below
    EXPECT_EQ(ConstellationB1875(28800.0L, 312000.0L), Number("UMi"));  // the low RA belongs to the band
    EXPECT_EQ(ConstellationB1875(28799.9L, 312000.0L), Number("Cep"));
    // Through the full precession chain: B1875 points 2" either side of the
    // Scorpius / Ophiuchus edge at RA 58560 s (16h 16m), dec -21 deg (Sco to
    // the west, Oph to the east), carried to J2000 and to the equinox of 2050.
    const int sco = ConstellationB1875(58559.0L, -21.0L * 3600.0L);
    const int oph = ConstellationB1875(58561.0L, -21.0L * 3600.0L);
    EXPECT_EQ(sco, Number("Sco"));
    EXPECT_EQ(oph, Number("Oph"));
    for (Extended t : {J2000, 2469807.5L}) {
        for (const auto& [raSec, expected] : {std::pair{58559.85L, sco}, std::pair{58560.15L, oph}}) {
            TVector v = ToRectangular({raSec / 43200.0L * kPi, -21.0L * kDeg, 1.0L});
            Precess(v, +1, kB1875);
            Precess(v, -1, t);
            const TVector s = ToSpherical(v);
            EXPECT_EQ(Constellation(s[0], s[1], t), expected) << static_cast<double>(raSec);
        }
    }
}

TEST(Constellations, BadInput)
{
    const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
    const Extended inf = std::numeric_limits<Extended>::infinity();
    EXPECT_EQ(Constellation(nan, 0.0L, J2000), 0);
    EXPECT_EQ(Constellation(0.0L, nan, J2000), 0);
    EXPECT_EQ(Constellation(0.0L, 0.0L, nan), 0);
    EXPECT_EQ(Constellation(inf, 0.0L, J2000), 0);
    EXPECT_EQ(ConstellationB1875(nan, 0.0L), 0);
    EXPECT_EQ(ConstellationB1875(0.0L, -inf), 0);
    // Huge right ascensions still reduce into the day.
    EXPECT_EQ(ConstellationB1875(86400.0L * 1e6L + 100.0L, 316801.0L), Number("UMi"));
    // A declination below every band's lower edge (below -90 deg) finds no row.
    EXPECT_EQ(ConstellationB1875(0.0L, -324001.0L), 0);
}

}  // namespace
}  // namespace mv
