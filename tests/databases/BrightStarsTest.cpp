// The bright-star tables built from the Yale Bright Star Catalogue and the
// catalogue browser's search grammar, sorting, names and details.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <numbers>

#include "CatalogTestSupport.hpp"
#include "TestSupport.hpp"
#include "databases/BrightStars.hpp"
#include "databases/CatalogBuilders.hpp"
#include "databases/SQLiteDB.hpp"
#include "sources/FixStar.hpp"

namespace mv {
namespace {

constexpr double Pi = std::numbers::pi;

class BrightStars : public ::testing::Test {
protected:
    static std::string DbFile() { return test::BuiltCatalog("mv.db"); }

    static std::vector<std::int32_t> HRs(const TBSCBrowser& b)
    {
        std::vector<std::int32_t> v;
        for (const auto& s : b.Rows()) v.push_back(s.HR);
        return v;
    }
    static bool Contains(const TBSCBrowser& b, std::int32_t hr)
    {
        for (const auto& s : b.Rows()) {
            if (s.HR == hr) return true;
        }
        return false;
    }
};

std::int64_t Count(TSQLiteDB& db, const std::string& sql)
{
    return std::get<std::int64_t>(db.Scalar(sql));
}

std::size_t LinesOf(const std::string& path)
{
    std::ifstream in(path);
    std::size_t n = 0;
    std::string line;
    while (std::getline(in, line)) ++n;
    return n;
}

TEST_F(BrightStars, TablesHoldEveryCatalogueLine)
{
    TSQLiteDB db(DbFile(), true);
    const auto catalogLines = static_cast<std::int64_t>(LinesOf(test::DataDir() + "bsc5/catalog.dat"));
    const auto noteLines = static_cast<std::int64_t>(LinesOf(test::DataDir() + "bsc5/notes.dat"));
    EXPECT_EQ(catalogLines, 9110);
    EXPECT_EQ(Count(db, "SELECT count(*) FROM bsc"), catalogLines);
    EXPECT_EQ(Count(db, "SELECT count(*) FROM BSCNotes"), noteLines);
    EXPECT_EQ(Count(db, "SELECT min(HR) FROM bsc"), 1);
    EXPECT_EQ(Count(db, "SELECT max(HR) FROM bsc"), 9110);
    // 14 removed objects have no position; every star has a constellation.
    EXPECT_EQ(Count(db, "SELECT count(*) FROM bsc WHERE FRA IS NOT NULL AND FDEC IS NOT NULL"), 9096);
    EXPECT_EQ(Count(db, "SELECT count(*) FROM bsc WHERE FRA IS NOT NULL AND Con IS NULL"), 0);
    EXPECT_EQ(Count(db, "SELECT count(*) FROM SmallBodies"), 0);
    // The builder reports what it wrote.
    test::TTempDir dir("bsc_count");
    const TBuildCounts counts = BuildMvDatabase(test::DataDir() + "bsc5", dir.File("mv.db"));
    EXPECT_EQ(counts.Rows, 9110u);
    EXPECT_EQ(counts.Rows2, static_cast<std::size_t>(noteLines));
}

// J2000 positions (SIMBAD, ICRS, epoch J2000) and V magnitudes (Johnson V as
// published in the Yale catalogue's own printed edition and SIMBAD), with
// the Bayer and Flamsteed designations and proper names of the IAU list.
struct KnownStar {
    std::int32_t HR;
    const char* Name;
    const char* Bayer;
    std::int32_t Flamsteed;
    const char* Con;
    double RAh, RAm, RAs;
    int DecSign;
    double DecD, DecM, DecS;
    double V;
    double TolArcsec;  // catalogue position accuracy allowed
};

const KnownStar kKnown[] = {
    {2491, "Sirius", "*a", 9, "CMa", 6, 45, 8.917, -1, 16, 42, 58.02, -1.46, 2.0},
    {7001, "Vega", "*a", 3, "Lyr", 18, 36, 56.336, 1, 38, 47, 1.28, 0.03, 2.0},
    {424, "Polaris", "*a", 1, "UMi", 2, 31, 49.095, 1, 89, 15, 50.79, 2.02, 2.0},
    // alpha Cen A: the catalogue's place of this fast binary is off by ~6".
    {5459, "Rigil Kent", "*a1", 0, "Cen", 14, 39, 36.494, -1, 60, 50, 2.37, -0.01, 8.0},
    {2061, "Betelgeuse", "*a", 58, "Ori", 5, 55, 10.305, 1, 7, 24, 25.43, 0.50, 2.0},
    {1713, "Rigel", "*b", 19, "Ori", 5, 14, 32.272, -1, 8, 12, 5.90, 0.12, 2.0},
    {5340, "Arcturus", "*a", 16, "Boo", 14, 15, 39.672, 1, 19, 10, 56.67, -0.04, 2.0},
    {1708, "Capella", "*a", 13, "Aur", 5, 16, 41.359, 1, 45, 59, 52.77, 0.08, 2.0},
    {2943, "Procyon", "*a", 10, "CMi", 7, 39, 18.120, 1, 5, 13, 29.96, 0.38, 2.0},
    {6134, "Antares", "*a", 21, "Sco", 16, 29, 24.460, -1, 26, 25, 55.21, 0.96, 2.0},
    {7924, "Deneb", "*a", 50, "Cyg", 20, 41, 25.915, 1, 45, 16, 49.22, 1.25, 2.0},
    {8728, "Fomalhaut", "*a", 24, "PsA", 22, 57, 39.046, -1, 29, 37, 20.05, 1.16, 2.0},
    {2326, "Canopus", "*a", 0, "Car", 6, 23, 57.110, -1, 52, 41, 44.38, -0.72, 2.0},
    {7557, "Altair", "*a", 53, "Aql", 19, 50, 46.999, 1, 8, 52, 5.96, 0.77, 2.0},
};

TEST_F(BrightStars, KnownStarsMatchPublishedPositionsAndNames)
{
    TSQLiteDB db(DbFile(), true);
    double worst = 0.0;
    for (const auto& k : kKnown) {
        SCOPED_TRACE(k.HR);
        const auto s = FindBSCStar(db, k.HR);
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->Name, k.Name);
        EXPECT_EQ(s->Bayer, k.Bayer);
        EXPECT_EQ(s->Flamsteed, k.Flamsteed);
        EXPECT_EQ(s->Con, k.Con);
        ASSERT_TRUE(s->FRA && s->FDEC && s->Vmag);
        const double ra = (k.RAh + k.RAm / 60 + k.RAs / 3600) * 15 * Pi / 180;
        const double dec = k.DecSign * (k.DecD + k.DecM / 60 + k.DecS / 3600) * Pi / 180;
        // Angular separation in arcseconds.
        const double c =
            std::sin(dec) * std::sin(*s->FDEC) + std::cos(dec) * std::cos(*s->FDEC) * std::cos(ra - *s->FRA);
        const double sep = std::acos(std::min(1.0, c)) * 180 / Pi * 3600;
        EXPECT_LT(sep, k.TolArcsec);
        worst = std::max(worst, k.TolArcsec == 2.0 ? sep : 0.0);
        EXPECT_NEAR(*s->Vmag, k.V, 0.005);
    }
    std::printf("largest position error of the known stars (alpha Cen aside): %.2f arcsec\n", worst);
    RecordProperty("LargestPositionErrorArcsec", std::to_string(worst));
}

TEST_F(BrightStars, SiriusCarriesEveryCatalogueColumn)
{
    TSQLiteDB db(DbFile(), true);
    const auto s = FindBSCStar(db, 2491);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->HD, 48915);
    EXPECT_EQ(s->SAO, 151881);
    EXPECT_EQ(s->FK5, 257);
    EXPECT_EQ(s->DM, "BD-16 1591");
    EXPECT_NEAR(*s->pmRA, -0.553, 1e-9);
    EXPECT_NEAR(*s->pmDEC, -1.205, 1e-9);
    EXPECT_NEAR(*s->Parallax, 0.375, 1e-9);
    EXPECT_NEAR(*s->RadVel, -8.0, 1e-9);
    EXPECT_NEAR(*s->RotVel, 13.0, 1e-9);
    EXPECT_NEAR(*s->GLON, 227.22, 1e-9);
    EXPECT_NEAR(*s->GLAT, -8.88, 1e-9);
    EXPECT_NEAR(*s->BV, 0.00, 1e-9);
    EXPECT_NEAR(*s->UB, -0.05, 1e-9);
    EXPECT_NEAR(*s->RI, -0.03, 1e-9);
    EXPECT_EQ(s->Spectral, "A1Vm");
    EXPECT_EQ(*s->MultCnt, 4);
    EXPECT_EQ(s->MultID, "AB");
    EXPECT_NEAR(*s->Dmag, 10.3, 1e-9);
    EXPECT_NEAR(*s->Sep, 11.2, 1e-9);
    EXPECT_EQ(s->IRFlag, "I");
    EXPECT_EQ(s->ADS, "5423");
    EXPECT_EQ(s->n_RadVel, "SBO");
    EXPECT_EQ(s->NoteFlag, "*");
    // A variable star identifier (Betelgeuse).
    EXPECT_EQ(FindBSCStar(db, 2061)->VarID, "Alp Ori");
}

TEST(BrightStarNames, BayerTextsAndDisplayNameRules)
{
    EXPECT_EQ(BayerText("*a1"), "alpha 1");
    EXPECT_EQ(BayerText("*b"), "beta");
    EXPECT_EQ(BayerText("*q2"), "theta 2");
    EXPECT_EQ(BayerText("A"), "A");
    EXPECT_EQ(BayerText(""), "");
    EXPECT_EQ(GreekLetterCode("OMICRON"), 'o');
    EXPECT_EQ(GreekLetterCode("Theta"), 'q');
    EXPECT_EQ(GreekLetterCode("Foo"), 0);

    TBSCStar s;
    s.Con = "Lyr";
    s.SAO = 67174;
    s.Flamsteed = 3;
    s.Bayer = "*a";
    s.Name = "Vega";
    EXPECT_EQ(StarDisplayName(s), "Vega");
    s.Name = "  ";
    EXPECT_EQ(StarDisplayName(s), "alpha Lyr");
    s.Bayer.clear();
    EXPECT_EQ(StarDisplayName(s), "3 Lyr");
    s.Flamsteed = 0;
    EXPECT_EQ(StarDisplayName(s), "SAO 67174");

    s.Bayer = "*a";
    s.Flamsteed = 3;
    s.FK5 = 699;
    s.HR = 7001;
    s.HD = 172167;
    EXPECT_EQ(StarOtherNames(s), "alpha Lyr, 3 Lyr, FK5: 699, SAO 67174, HR 7001, HD 172167");

    EXPECT_EQ(ProperNameFromNotes("Rigel Kentaurus; RIGIL KENT; Toliman."), "Rigil Kent");
    EXPECT_EQ(ProperNameFromNotes("Peacock."), "Peacock");
    EXPECT_EQ(ProperNameFromNotes("4 Cet in Psc."), "");
}

// Every row of the search grammar with a known answer from the catalogue.
TEST_F(BrightStars, SearchGrammarRows)
{
    TBSCBrowser b(DbFile());
    struct Case {
        const char* Text;
        std::int64_t Count;     // -1: not checked
        std::int32_t MustHold;  // HR that must be listed (0: none)
        const char* FirstColumn;
    };
    const Case cases[] = {
        {"", 9110, 2491, "HR"},         {"  all ", 9110, 0, "HR"},       {"hr", 9110, 0, "HR"},
        {"lyra", -1, 7001, "HR"},       {"CANIS MAJOR", -1, 2491, "HR"}, {"FK5", -1, 2491, "FK5"},
        {"sao", -1, 2491, "SAO"},       {"Lyr", -1, 7001, "HR"},         {"7001", 1, 7001, "HR"},
        {"alpha", -1, 7001, "HR"},      {"Sirius", 1, 2491, "HR"},       {"alpha Cen", 2, 5459, "HR"},
        {"alpha 1 Cen", 1, 5459, "HR"}, {"alpha 2 cen", 1, 5460, "HR"},  {"9 CMa", 1, 2491, "HR"},
        {"HR 424", 1, 424, "HR"},       {"SAO 151881", 1, 2491, "HR"},   {"Rigil Kent", 1, 5459, "HR"},
        {"Nosuchname", 0, 0, "HR"},     {"a b c d", 0, 0, "HR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const bool found = b.Search(c.Text);
        EXPECT_EQ(found, c.Count != 0);
        if (c.Count >= 0) {
            EXPECT_EQ(static_cast<std::int64_t>(b.Rows().size()), c.Count);
        }
        if (c.MustHold != 0) {
            EXPECT_TRUE(Contains(b, c.MustHold));
        }
        EXPECT_EQ(b.Query().FirstColumn, c.FirstColumn);
    }
    // Constellation searches list only that constellation.
    b.Search("Lyra");
    for (const auto& s : b.Rows()) EXPECT_EQ(s.Con, "Lyr");
    // Greek letter with constellation: only alphas of Centaurus.
    b.Search("alpha cen");
    for (const auto& s : b.Rows()) {
        EXPECT_EQ(s.Con, "Cen");
        EXPECT_EQ(s.Bayer.substr(0, 2), "*a");
    }
    // FK5 and SAO searches sort by their number and widen the column.
    b.Search("SAO");
    EXPECT_EQ(b.Query().FirstColumnWidth, 48);
    EXPECT_EQ(b.Query().SortKey, "SAO");
    for (std::size_t i = 1; i < b.Rows().size(); ++i) EXPECT_LE(b.Rows()[i - 1].SAO, b.Rows()[i].SAO);
    EXPECT_EQ(b.FirstColumnText(b.Rows().front()), std::to_string(b.Rows().front().SAO));
    // Default sort: visual magnitude, brightest first, missing magnitudes last.
    b.Search("");
    EXPECT_EQ(b.Rows().front().HR, 2491);
    EXPECT_FALSE(b.Rows().back().Vmag.has_value());
}

TEST(BrightStarSearch, FilterTemplates)
{
    const auto q = ParseBSCSearch("theta 1 Ori");
    EXPECT_EQ(q.Where, "((Con = ?1 COLLATE NOCASE) AND ((Bayer LIKE ?2 ESCAPE '\\') OR (Bayer LIKE ?3 ESCAPE '\\')))");
    ASSERT_EQ(q.Params.size(), 3u);
    EXPECT_EQ(std::get<std::string>(q.Params[0]), "ORI");
    EXPECT_EQ(std::get<std::string>(q.Params[1]), "\\*q1%");
    EXPECT_EQ(std::get<std::string>(q.Params[2]), "\\*q 1%");
    EXPECT_EQ(ParseBSCSearch("b Pup").Where, "((Con = ?1 COLLATE NOCASE) AND (Bayer LIKE ?2 ESCAPE '\\'))");
    EXPECT_EQ(std::get<std::string>(ParseBSCSearch("b Pup").Params[1]), "b%");
    // The third word takes the rest.
    EXPECT_EQ(std::get<std::string>(ParseBSCSearch("Al Sanam al Nakah").Params[0]), "Al Sanam al Nakah%");
    // Wildcards typed by the user are literal characters.
    EXPECT_EQ(std::get<std::string>(ParseBSCSearch("100%_x").Params[0]), "100\\%\\_x%");
    EXPECT_EQ(BSCSortExpression("Name"), "CASE WHEN NAME IS NULL THEN 'zzz' ELSE NAME END");
    EXPECT_EQ(BSCSortExpression("Flamsteed"), "CASE WHEN Flamsteed IS NULL THEN 1000 ELSE Flamsteed END");
    EXPECT_EQ(BSCSortExpression("Con"), "Con");
    EXPECT_EQ(BSCSortExpression("x; DROP TABLE bsc"), "HR");
}

// User texts with quotes, wildcards, backslashes and non-ASCII letters find
// exactly the names that hold them.
TEST(BrightStarSearch, UserTextIsNeverPartOfTheStatement)
{
    test::TTempDir dir("bsc_quote");
    {
        TSQLiteDB db(dir.File("mv.db"));
        CreateBSCSchema(db);
        std::vector<TBSCStar> stars(6);
        const char* names[] = {"O'Hara \"x\"", "100% Star", "100 Star", "Back\\slash", "Sadr\xC3\xA9", "A_B"};
        for (int i = 0; i < 6; ++i) {
            stars[i].HR = i + 1;
            stars[i].Name = names[i];
            stars[i].Con = "Cyg";
        }
        InsertBSCStars(db, stars);
    }
    TBSCBrowser b(dir.File("mv.db"));
    const std::pair<const char*, std::int32_t> cases[] = {
        {"O'Hara \"x\"", 1}, {"100%", 2}, {"100 Star", 3}, {"Back\\slash", 4}, {"Sadr\xC3\xA9", 5}, {"A_", 6},
    };
    for (const auto& [text, hr] : cases) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(b.Search(text));
        ASSERT_EQ(b.Rows().size(), 1u);
        EXPECT_EQ(b.Rows()[0].HR, hr);
    }
    EXPECT_FALSE(b.Search("x'); DROP TABLE bsc; --"));
    EXPECT_FALSE(b.Search(std::string(5000, 'A') + " B C"));  // no match, no failure
    EXPECT_TRUE(b.Rows().empty());
    EXPECT_TRUE(b.Search("Cyg"));
    EXPECT_EQ(b.Rows().size(), 6u);
}

TEST_F(BrightStars, SortingKeepsTheCurrentStar)
{
    TBSCBrowser b(DbFile());
    b.OpenWith("Lyr", 7001);
    ASSERT_NE(b.CurrentStar(), nullptr);
    EXPECT_EQ(b.CurrentStar()->HR, 7001);
    for (const char* key : {"Name", "Bayer", "Flamsteed", "Con", "VMag", "HR"}) {
        SCOPED_TRACE(key);
        b.SortBy(key);
        EXPECT_EQ(b.CurrentStar()->HR, 7001);
    }
    b.SortBy("Name");
    // Named stars first, in name order; unnamed ones ("zzz") last.
    EXPECT_EQ(b.Rows().front().Name, "Aladfar");
    EXPECT_TRUE(b.Rows().back().Name.empty());
    for (std::size_t i = 1; i < b.Rows().size() && !b.Rows()[i].Name.empty(); ++i) {
        EXPECT_LE(b.Rows()[i - 1].Name, b.Rows()[i].Name);
    }
    b.SortBy("Flamsteed");
    EXPECT_EQ(b.Rows().front().Flamsteed, 1);
}

TEST_F(BrightStars, DetailsAndNotes)
{
    TBSCBrowser b(DbFile());
    ASSERT_TRUE(b.Search("HR 2491"));
    const auto d = b.Details();
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0].Rows[0].Value, "Sirius");
    EXPECT_EQ(d[0].Rows[1].Value, "alpha CMa, 9 CMa, FK5: 257, SAO 151881, HR 2491, HD 48915");
    EXPECT_EQ(d[1].Rows[0].Label, "Right ascension (J2000)");
    EXPECT_EQ(d[1].Rows[0].Value, "6h 45m 08.90s");
    EXPECT_EQ(d[1].Rows[1].Value, "-16\xC2\xB0 42' 58.0''");
    EXPECT_EQ(d[1].Rows[4].Label, "Trigonometric Parallax");
    EXPECT_EQ(d[1].Rows[4].Value, "0.375\"");
    EXPECT_EQ(d[2].Rows[1].Value, "A1Vm");
    EXPECT_EQ(d[3].Rows.back().Label, "Separation");

    // Consecutive notes of one category joined; every category listed.
    const auto notes = b.Notes(2491);
    std::vector<std::string> cats;
    for (const auto& n : notes) cats.push_back(n.first);
    EXPECT_EQ(cats, (std::vector<std::string>{"C:", "D:", "DYN:", "G:", "M:", "N:", "R:", "S:", "SB:"}));
    EXPECT_EQ(notes[5].second, "SIRIUS; Canicula; Dog Star; Aschere.");
    EXPECT_EQ(notes[1].second.substr(0, 9), "AB -1.46 ");
    EXPECT_NE(notes[1].second.find("Alvan Clark"), std::string::npos);
    // A star with a single note category (HR 10: one "S:" remark).
    const auto one = b.Notes(10);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].first, "S:");
    EXPECT_EQ(one[0].second, "Shell star.");
    EXPECT_TRUE(b.Notes(1).empty());
}

TEST_F(BrightStars, ChosenStarGoesIntoAFixedStarSlot)
{
    TBSCBrowser b(DbFile());
    ASSERT_TRUE(b.Search("Polaris"));
    TFixStar f;
    ApplyStarTo(*b.CurrentStar(), f);
    EXPECT_EQ(f.Name(), "Polaris");
    EXPECT_EQ(f.HR(), 424);
    EXPECT_EQ(f.Cns(), "UMi");
    EXPECT_NEAR(static_cast<double>(f.Magnitude()), 2.02, 1e-12);
    EXPECT_NEAR(static_cast<double>(f.pmRA()), 0.038, 1e-12);
    EXPECT_NEAR(static_cast<double>(f.DEC2000()), *b.CurrentStar()->FDEC, 1e-15);
}

TEST(BrightStarBrowser, UnusableFilesGiveTheOpeningMessage)
{
    test::TTempDir dir("bsc_bad");
    {
        std::ofstream(dir.File("junk.db")) << "this is not a database file, just text that is long enough......";
    }
    EXPECT_EQ(test::MessageOf([&] { TBSCBrowser b(dir.File("junk.db")); }), "Error opening database.");
    EXPECT_EQ(test::MessageOf([&] { TBSCBrowser b(dir.File("missing.db")); }), "Error opening database.");
    {
        TSQLiteDB empty(dir.File("empty.db"));
        empty.Exec("CREATE TABLE x (a)");
    }
    EXPECT_EQ(test::MessageOf([&] { TBSCBrowser b(dir.File("empty.db")); }), "Error opening database.");
}

}  // namespace
}  // namespace mv
