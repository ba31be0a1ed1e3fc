// mvcli places, mvcli stars and --place, checked against the catalogue
// source files read here on their own (data/places/places.csv and the fixed
// columns of data/bsc5/catalog.dat), and the search texts a user may type
// that must not change what the statements do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <unistd.h>

#include "CliRun.hpp"
#include "databases/CatalogBuilders.hpp"
#include "databases/Locations.hpp"

namespace {

namespace fs = std::filesystem;
using mv::test::CliRun;
using mv::test::RunCli;

// mvcli seeds the per-user program directory when a command needs a
// catalogue and --data-dir is not given: the tests give it a home of its own.
class TPrivateHome : public ::testing::Environment {
public:
    // Runs once before the first test. The process id in the name keeps concurrent test runs
    // apart, and setenv with overwrite 1 replaces any XDG_DATA_HOME inherited from the caller, so
    // ProgramDirectoryIsSeededWithoutDataDir seeds and then reads its catalogues under this
    // directory.
    void SetUp() override
    {
        home_ = fs::temp_directory_path() / ("mv_cli_home_" + std::to_string(::getpid()));
        fs::create_directories(home_);
        setenv("XDG_DATA_HOME", home_.string().c_str(), 1);
    }
    void TearDown() override
    {
        // The error_code overload of remove_all reports a failed cleanup in ec instead of throwing
        // from TearDown.
        std::error_code ec;
        fs::remove_all(home_, ec);
    }

private:
    fs::path home_;
};
// A namespace-scope initialiser registers the environment before main runs; gtest takes ownership
// of the object and calls its SetUp before any test and its TearDown after the last one.
[[maybe_unused]] ::testing::Environment* const kHome = ::testing::AddGlobalTestEnvironment(new TPrivateHome);

// Splits at every separator with no quoting: n separators give n+1 fields, and empty fields are
// kept. So "a\t\tb" gives three fields and an empty line gives one empty field, which keeps an
// empty elevation column at its index.
std::vector<std::string> Split(const std::string& line, char sep)
{
    std::vector<std::string> f;
    std::string cur;
    for (char c : line) {
        if (c == sep) {
            f.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    f.push_back(cur);
    return f;
}

// Tab-separated output without its header.
std::vector<std::vector<std::string>> Rows(const std::string& tsv)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(tsv);
    std::string line;
    // The first line is the header and is dropped; blank lines after it add no row.
    std::getline(in, line);
    while (std::getline(in, line))
        if (!line.empty()) rows.push_back(Split(line, '\t'));
    return rows;
}

struct TCsvPlace {
    std::string Country, City;
    // Elev is 9999 when the CSV column is empty; the places test treats 9900 or more as "no
    // elevation".
    double Long, Lat, Elev, Zone;
};

// data/places/places.csv: COUNTRY,CITY,LONG,LAT,ELEV,TIME_ZONE,PROVINCE
// (no quoted fields hold commas in the columns used here).
std::vector<TCsvPlace> CsvPlaces()
{
    std::vector<TCsvPlace> out;
    // MV_SOURCE_DIR must be defined at build time. A CRLF file leaves a trailing '\r' on each
    // line, which is stripped before splitting. Lines with fewer than six fields are skipped, and
    // std::stod throws on a non-numeric longitude, latitude or zone.
    std::ifstream in(std::string(MV_SOURCE_DIR) + "/data/places/places.csv");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const auto f = mv::SplitCsvLine(line);
        if (f.size() < 6) continue;
        out.push_back(
            {f[0], f[1], std::stod(f[2]), std::stod(f[3]), f[4].empty() ? 9999.0 : std::stod(f[4]), std::stod(f[5])});
    }
    return out;
}

struct TCatStar {
    int HR = 0;
    std::string Name;
    // V stays 99 when the magnitude columns are blank, and HasPos stays false when the RA hours
    // are blank.
    double RA = 0, Dec = 0, V = 99;
    bool HasPos = false;
};

// The J2000 position and V of catalog.dat (bytes 76-90, 103-107 of the ReadMe).
std::map<int, TCatStar> CatalogStars()
{
    std::map<int, TCatStar> out;
    std::ifstream in(std::string(MV_SOURCE_DIR) + "/data/bsc5/catalog.dat");
    std::string line;
    while (std::getline(in, line)) {
        // Padding every line to 200 characters keeps each substr below inside the string. It also
        // makes the blank-column tests compare spaces even on lines cut short.
        line.resize(200, ' ');
        TCatStar s;
        s.HR = std::atoi(line.substr(0, 4).c_str());
        // Name holds the ten characters at zero-based offsets 4 to 13; the Orion check reads its
        // last three.
        s.Name = line.substr(4, 10);
        if (line.substr(75, 2) != "  ") {
            s.HasPos = true;
            // Hours, minutes and seconds sit at offsets 75, 77 and 79 (the seconds are four
            // characters wide), and the factor 15 turns hours into degrees. For example, 06 45
            // 08.9 gives 6 + 45/60 + 8.9/3600 = 6.752472 h, which is 101.2871°.
            s.RA = 15.0 * (std::atof(line.substr(75, 2).c_str()) + std::atof(line.substr(77, 2).c_str()) / 60.0 +
                           std::atof(line.substr(79, 4).c_str()) / 3600.0);
            // Degrees, minutes and seconds sit at offsets 84, 86 and 88. The sign character at 83
            // multiplies the whole sum, so -16 42 58 gives -(16 + 0.7 + 0.016111) = -16.716111°.
            s.Dec = (std::atof(line.substr(84, 2).c_str()) + std::atof(line.substr(86, 2).c_str()) / 60.0 +
                     std::atof(line.substr(88, 2).c_str()) / 3600.0) *
                    (line[83] == '-' ? -1.0 : 1.0);
        }
        if (line.substr(102, 5) != "     ") s.V = std::atof(line.substr(102, 5).c_str());
        // The map is keyed by HR, so a later line with the same HR replaces an earlier one.
        out[s.HR] = s;
    }
    return out;
}

// SetUpTestSuite builds both databases once, into a directory named with the process id, and every
// test reaches them through --data-dir. FavoritesOnly and DamagedOrMissingCatalogue create
// subdirectories inside it, and TearDownTestSuite removes those with the rest.
class CatalogCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = fs::temp_directory_path() / ("mv_cli_catalogs_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        mv::BuildMvDatabase(std::string(MV_SOURCE_DIR) + "/data/bsc5", (dir_ / "mv.db").string());
        mv::BuildUserDatabase(std::string(MV_SOURCE_DIR) + "/data/places", (dir_ / "user.db").string());
    }
    static void TearDownTestSuite()
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    static CliRun Places(std::vector<std::string> args)
    {
        // The fixed options go after the caller's arguments, so the search text and flags such as
        // --contains come first. Tab-separated output is what Rows parses.
        args.insert(args.end(), {"--format", "tsv", "--data-dir", dir_.string()});
        return RunCli(std::move(args), "places");
    }
    static CliRun Stars(const std::string& query)
    {
        return RunCli({query, "--format", "tsv", "--data-dir", dir_.string()}, "stars");
    }
    // Takes the first column as HR numbers and sorts them. This makes the comparison independent
    // of output order and lets the Orion check use binary_search.
    static std::vector<int> HRs(const CliRun& r)
    {
        std::vector<int> v;
        for (const auto& row : Rows(r.out)) v.push_back(std::atoi(row[0].c_str()));
        std::sort(v.begin(), v.end());
        return v;
    }
    static fs::path dir_;
};

// Out-of-class definition of the static path that SetUpTestSuite fills in.
fs::path CatalogCommands::dir_;

TEST_F(CatalogCommands, PlacesBeginningWithTheTextAsInTheSourceFile)
{
    const std::vector<TCsvPlace> csv = CsvPlaces();
    // A floor on the count keeps a missing or truncated CSV from making every expected set empty,
    // which would let the comparisons pass trivially.
    ASSERT_GT(csv.size(), 3000u);
    double worst = 0;
    int compared = 0;
    // Expected rows come from a byte-wise, letter-case-sensitive prefix match against City. "San "
    // with its trailing space excludes a name such as "Santa", and "Mün" is matched on its UTF-8
    // bytes.
    for (const std::string query : {"Berl", "San ", "Z", "berl", "Mün"}) {
        SCOPED_TRACE(query);
        const CliRun r = Places({query});
        ASSERT_EQ(r.status, 0) << r.err;
        const auto rows = Rows(r.out);
        std::vector<const TCsvPlace*> expected;
        for (const auto& p : csv)
            if (p.City.compare(0, query.size(), query) == 0) expected.push_back(&p);
        ASSERT_EQ(rows.size(), expected.size());
        for (const auto& row : rows) {
            ASSERT_EQ(row.size(), 7u);
            // A row is identified by city, country and both coordinates within 1e-6, which tells
            // apart places that share a name within one country.
            const auto it = std::find_if(expected.begin(), expected.end(), [&](const TCsvPlace* p) {
                return p->City == row[0] && p->Country == row[1] && std::fabs(p->Long - std::stod(row[2])) < 1e-6 &&
                       std::fabs(p->Lat - std::stod(row[3])) < 1e-6;
            });
            ASSERT_NE(it, expected.end()) << row[0] << " (" << row[1] << ")";
            const TCsvPlace& p = **it;
            // worst keeps the largest absolute difference in longitude, latitude, zone and
            // elevation. It is only printed; no assertion bounds it.
            worst = std::max({worst, std::fabs(p.Long - std::stod(row[2])), std::fabs(p.Lat - std::stod(row[3])),
                              std::fabs(p.Zone - std::stod(row[5]))});
            // Places with the 9999 elevation from CsvPlaces must print an empty elevation column,
            // not a number.
            if (p.Elev >= 9900)
                EXPECT_EQ(row[4], "");
            else
                worst = std::max(worst, std::fabs(p.Elev - std::stod(row[4])));
            EXPECT_EQ(row[6], "None");
            ++compared;
        }
    }
    // The letter case counts, as in the dialog's search: "berl" finds nothing.
    EXPECT_TRUE(Rows(Places({"berl"}).out).empty());
    // --contains: anywhere in the name, any letter case.
    const auto contains = Rows(Places({"ERLI", "--contains"}).out);
    // Each byte is cast to unsigned char before std::toupper, because passing a negative char
    // value (a byte above 127 on signed-char platforms) is undefined.
    int expected = 0;
    for (const auto& p : csv) {
        std::string upper = p.City;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        expected += upper.find("ERLI") != std::string::npos;
    }
    EXPECT_EQ(static_cast<int>(contains.size()), expected);
    // At least three matches keep the count comparison from passing on two empty results.
    EXPECT_GE(expected, 3);
    std::printf("places compared with places.csv: %d, largest difference %.3g\n", compared, worst);
    // Confirms that the row-by-row loop above actually checked rows, not only that the counts
    // matched.
    EXPECT_GT(compared, 20);
}

TEST_F(CatalogCommands, FavoritesOnly)
{
    // A copy of the database with Berlin (Germany) as the only favourite.
    const fs::path copy = dir_ / "fav";
    // The favourite is set on a copy, so the shared user.db that the other tests search stays
    // without favourites.
    fs::create_directories(copy);
    fs::copy_file(dir_ / "user.db", copy / "user.db", fs::copy_options::overwrite_existing);
    {
        // The block ends the list's lifetime before mvcli opens the copy.
        mv::TLocationList list((copy / "user.db").string());
        list.SetOrder(mv::TPlaceOrder::City);
        ASSERT_TRUE(list.Search("Berlin"));
        while (list.CurrentPlace()->Country != "Germany") list.MoveTo(list.Current() + 1);
        list.SetFavorite(true);
    }
    // An empty search text together with --favorites asks for every favourite, and only Berlin
    // (Germany) is expected.
    const CliRun all = RunCli({"", "--favorites", "--format", "tsv", "--data-dir", copy.string()}, "places");
    ASSERT_EQ(all.status, 0) << all.err;
    const auto rows = Rows(all.out);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0] + " (" + rows[0][1] + ")", "Berlin (Germany)");
    // The search text and --favorites combine: "Z" finds no favourite because the only favourite
    // does not start with Z.
    EXPECT_EQ(Rows(RunCli({"Z", "--favorites", "--format", "tsv", "--data-dir", copy.string()}, "places").out).size(),
              0u);
}

TEST_F(CatalogCommands, StarSearchLanguage)
{
    // Each case pairs a query with the HR numbers expected from HRs, sorted. An empty list means
    // status 0 with no rows, as "nosuchname" shows.
    const struct {
        const char* Query;
        std::vector<int> HR;  // sorted
    } cases[] = {
        {"alpha 1 Cen", {5459}}, {"alpha Cen", {5459, 5460}}, {"61 Cyg", {8085, 8086}},
        {"HR 2491", {2491}},     {"SAO 151881", {2491}},      {"2491", {2491}},
        {"Sirius", {2491}},      {"nosuchname", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Query);
        const CliRun r = Stars(c.Query);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(HRs(r), c.HR);
    }
    // Sirius's line as the dialog names it.
    const auto sirius = Rows(Stars("HR 2491").out);
    ASSERT_EQ(sirius.size(), 1u);
    EXPECT_EQ(sirius[0][1], "Sirius");
    EXPECT_EQ(sirius[0][2], "alpha CMa");
    EXPECT_EQ(sirius[0][3], "9 CMa");
    EXPECT_EQ(sirius[0][4], "CMa");
    EXPECT_EQ(sirius[0][7], "-1.46");
    EXPECT_EQ(sirius[0][8], "A1Vm");
    // A constellation's full name in any letter case, its abbreviation: the
    // same stars, every one of Orion, sorted by magnitude.
    const CliRun orion = Stars("oRiOn");
    const CliRun ori = Stars("ORI");
    ASSERT_EQ(orion.status, 0);
    // The mixed-case full name and the abbreviation must produce byte-identical output, not just
    // the same set of stars.
    EXPECT_EQ(orion.out, ori.out);
    const auto rows = Rows(orion.out);
    EXPECT_GT(rows.size(), 100u);
    // last starts at -10, below any magnitude here. Rows with an empty magnitude are skipped, so
    // they do not break the ascending-order check wherever they appear.
    double last = -10;
    for (const auto& row : rows) {
        EXPECT_EQ(row[4], "Ori");
        if (!row[7].empty()) {
            EXPECT_GE(std::stod(row[7]), last);
            last = std::stod(row[7]);
        }
    }
    // Every star that catalog.dat names in Orion is listed.
    const auto cat = CatalogStars();
    const std::vector<int> listed = HRs(orion);
    int named = 0;
    for (const auto& [hr, s] : cat) {
        // substr(7, 3) of the ten-character Name is file offsets 11 to 13. Every catalogue line
        // with "Ori" there must appear in the Orion output.
        if (s.Name.substr(7, 3) != "Ori") continue;
        ++named;
        EXPECT_TRUE(std::binary_search(listed.begin(), listed.end(), hr)) << "HR " << hr;
    }
    EXPECT_GT(named, 50);
}

TEST_F(CatalogCommands, StarPositionsAndMagnitudesAsInTheCatalogue)
{
    const auto cat = CatalogStars();
    // "ALL" lists the whole catalogue, and each listed HR must exist in catalog.dat.
    const CliRun all = Stars("ALL");
    ASSERT_EQ(all.status, 0) << all.err;
    const auto rows = Rows(all.out);
    EXPECT_GT(rows.size(), 9000u);
    double worstPos = 0, worstMag = 0;
    for (const auto& row : rows) {
        const int hr = std::atoi(row[0].c_str());
        const auto it = cat.find(hr);
        ASSERT_NE(it, cat.end()) << hr;
        // The catalogue's removed objects have no position in either.
        ASSERT_EQ(it->second.HasPos, !row[5].empty()) << hr;
        if (row[5].empty()) continue;
        const double ra = std::stod(row[5]), dec = std::stod(row[6]);
        // Arcseconds on the sky.
        const double dra = std::remainder(ra - it->second.RA, 360.0) * std::cos(dec * M_PI / 180.0) * 3600.0;
        worstPos = std::max({worstPos, std::fabs(dra), std::fabs(dec - it->second.Dec) * 3600.0});
        // Magnitudes are compared only where the output prints one, so catalogue blanks (V = 99)
        // never enter worstMag.
        if (!row[7].empty()) worstMag = std::max(worstMag, std::fabs(std::stod(row[7]) - it->second.V));
    }
    std::printf("stars compared with catalog.dat: %zu, largest position error %.4f\", magnitude %.3f\n", rows.size(),
                worstPos, worstMag);
    // Bounds: positions within 0.01 arcsecond and magnitudes within 0.006.
    EXPECT_LT(worstPos, 0.01);
    EXPECT_LT(worstMag, 0.006);
}

TEST_F(CatalogCommands, HostileSearchTextsChangeNothing)
{
    // File sizes before and after are the evidence that no search text wrote to either database.
    const auto size = [](const fs::path& p) { return fs::file_size(p); };
    const auto userBefore = size(dir_ / "user.db");
    const auto mvBefore = size(dir_ / "mv.db");
    const std::string longText(5000, 'x');
    for (const std::string& text :
         std::vector<std::string>{"'", "\"", "%", "_", "\\", "a%", "' OR 1=1 --", "\"; DROP TABLE places; --",
                                  "x') UNION SELECT * FROM bsc --", longText}) {
        // The trace shows at most 40 characters, so the 5000-character text does not flood the
        // failure message.
        SCOPED_TRACE(text.substr(0, 40));
        const CliRun p = Places({text});
        EXPECT_EQ(p.status, 0) << p.err;
        // A prefix search must find no place for any of these texts.
        EXPECT_TRUE(Rows(p.out).empty());
        const CliRun c = Places({text, "--contains"});
        EXPECT_EQ(c.status, 0) << c.err;
        // For "_" and the single quote only the status of --contains is checked. Every other text
        // must also find nothing with it.
        if (text != "_" && text != "'") {
            EXPECT_TRUE(Rows(c.out).empty()) << c.out.substr(0, 200);
        }
        const CliRun s = Stars(text);
        EXPECT_EQ(s.status, 0) << s.err;
        EXPECT_TRUE(Rows(s.out).empty()) << s.out.substr(0, 200);
    }
    EXPECT_EQ(size(dir_ / "user.db"), userBefore);
    EXPECT_EQ(size(dir_ / "mv.db"), mvBefore);
    // After all the texts, "ALL" still lists the full star catalogue from mv.db.
    EXPECT_GT(Rows(Stars("ALL").out).size(), 9000u);
}

TEST_F(CatalogCommands, DamagedOrMissingCatalogue)
{
    const fs::path bad = dir_ / "bad";
    fs::create_directories(bad);
    {
        // Each ofstream is a temporary, closed at the end of its statement, so both files are
        // complete before mvcli reads them.
        std::ofstream(bad / "user.db") << "this is not a database";
        std::ofstream(bad / "mv.db") << "neither is this";
    }
    const CliRun p = RunCli({"Berlin", "--data-dir", bad.string()}, "places");
    // An unreadable database gives status 1 and exactly this one-line message, for places and for
    // stars alike.
    EXPECT_EQ(p.status, 1);
    EXPECT_EQ(p.err, "mvcli places: Error opening database.\n");
    const CliRun s = RunCli({"Sirius", "--data-dir", bad.string()}, "stars");
    EXPECT_EQ(s.status, 1);
    EXPECT_EQ(s.err, "mvcli stars: Error opening database.\n");
    // The files were read, not replaced.
    std::ifstream in(bad / "user.db");
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "this is not a database");
    // Options and arguments.
    EXPECT_EQ(RunCli({"--format", "xml", "x"}, "places").status, 2);
    EXPECT_EQ(RunCli({}, "stars").status, 2);
    EXPECT_EQ(RunCli({"x", "--favorites"}, "stars").status, 2);
}

TEST_F(CatalogCommands, PlaceOptionTakesTheObserverFromTheDatabase)
{
    // Every table call shares type, bodies, two Julian dates and raw tab-separated output. The
    // lambda appends the observer options of each case.
    const std::vector<std::string> request = {
        "--type",     "5",           "--bodies", "sun,moon", "--jd", "2460000.5,2460000.75",
        "--data-dir", dir_.string(), "--format", "tsv",      "--raw"};
    const auto table = [&](std::vector<std::string> extra) {
        std::vector<std::string> a = request;
        a.insert(a.end(), extra.begin(), extra.end());
        return RunCli(a, "table");
    };
    // Berlin (Germany) of places.csv: 13.333056 E, 52.516667 N, 32.2 m, zone 1 h.
    const CliRun typed = table({"--lat", "52.516667", "--lon", "13.333056", "--elev", "32.2", "--tz", "3600"});
    ASSERT_EQ(typed.status, 0) << typed.err;
    // Letter case and surrounding spaces in --place must not matter; each form must print byte for
    // byte what the typed coordinates print.
    for (const std::string name : {"Berlin (Germany)", "berlin (GERMANY)", "  Berlin (Germany) "}) {
        SCOPED_TRACE(name);
        const CliRun byName = table({"--place", name});
        ASSERT_EQ(byName.status, 0) << byName.err;
        EXPECT_EQ(byName.out, typed.out);
    }
    // A unique city name alone.
    const CliRun kabul = table({"--place", "kabul"});
    const CliRun kabulTyped = table({"--lat", "34.566944", "--lon", "69.216944", "--elev", "1788.3"});
    ASSERT_EQ(kabul.status, 0) << kabul.err;
    EXPECT_EQ(kabul.out, kabulTyped.out);
    // Explicit values override the place's.
    const CliRun over = table({"--place", "Berlin (Germany)", "--lat", "10"});
    const CliRun overTyped = table({"--lat", "10", "--lon", "13.333056", "--elev", "32.2"});
    EXPECT_EQ(over.out, overTyped.out);
    // Several places of that name, an unknown name: exit 2.
    const CliRun several = table({"--place", "Berlin"});
    EXPECT_EQ(several.status, 2);
    EXPECT_NE(several.err.find("Berlin (Germany)"), std::string::npos) << several.err;
    EXPECT_NE(several.err.find("Berlin (United States)"), std::string::npos) << several.err;
    const CliRun unknown = table({"--place", "Atlantis"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err, "mvcli table: --place: 'Atlantis' is not a place of the location database\n");
}

TEST_F(CatalogCommands, ProgramDirectoryIsSeededWithoutDataDir)
{
    // No --data-dir: the catalogues come from the per-user program directory,
    // copied there from the installed (here: the build's) data.
    const CliRun r = RunCli({"HR 2491", "--format", "tsv"}, "stars");
    // When mvcli exits 1 with a message containing "missing", the test is skipped instead of
    // failed.
    if (r.status == 1 && r.err.find("missing") != std::string::npos) GTEST_SKIP() << r.err;
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(HRs(r), std::vector<int>{2491});
    // XDG_DATA_HOME is the private home set by TPrivateHome, where both catalogues must now exist.
    const fs::path home(std::getenv("XDG_DATA_HOME"));
    EXPECT_TRUE(fs::exists(home / "miravel-ephemeris" / "mv.db"));
    EXPECT_TRUE(fs::exists(home / "miravel-ephemeris" / "user.db"));
    const CliRun p = RunCli({"Berlin", "--format", "tsv"}, "places");
    ASSERT_EQ(p.status, 0) << p.err;
    // Without --data-dir, "Berlin" in the seeded user.db gives two rows.
    EXPECT_EQ(Rows(p.out).size(), 2u);
}

}  // namespace
