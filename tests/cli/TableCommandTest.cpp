// mvcli table end to end: request options, output forms, errors, and the
// stored numbers (--raw) against reference values made outside the program.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "CliRun.hpp"
#include "TableReadBack.hpp"
#include "cli/Cli.hpp"
#include "common/MessageFormat.hpp"
#include "time/DeltaT.hpp"

namespace {

using mv::test::CliRun;

// Runs the CLI with the "table" subcommand; every test here goes through it and reads status, out
// and err from the result.
CliRun Table(std::vector<std::string> args)
{
    return mv::test::RunCli(std::move(args), "table");
}

// Splits at every comma with no handling of quotes. n commas give n+1 fields, and an empty line
// gives one empty field.
std::vector<std::string> SplitCsv(const std::string& line)
{
    std::vector<std::string> f;
    std::string cur;
    for (char c : line) {
        if (c == ',') {
            f.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    f.push_back(cur);
    return f;
}

// CSV output as header -> column index and rows of fields.
struct Csv {
    // Maps each header text to its field index. A repeated header keeps the index of its last
    // occurrence.
    std::map<std::string, std::size_t> col;
    std::vector<std::vector<std::string>> rows;
    // An unknown header records a test failure but returns NaN instead of aborting, so the
    // following comparisons fail without stopping the test. std::stod throws on a non-numeric
    // cell, and rows.at throws on a missing row.
    double At(std::size_t row, const std::string& header) const
    {
        auto it = col.find(header);
        EXPECT_NE(it, col.end()) << header;
        if (it == col.end()) return NAN;
        return std::stod(rows.at(row).at(it->second));
    }
};

// The first line becomes the header map and every later line a row. Because getline yields no
// empty final line, a trailing newline adds no row.
Csv ParseCsv(const std::string& text)
{
    Csv c;
    std::istringstream in(text);
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        auto f = SplitCsv(line);
        if (first) {
            for (std::size_t j = 0; j < f.size(); ++j) c.col[f[j]] = j;
            first = false;
        } else {
            c.rows.push_back(f);
        }
    }
    return c;
}

// fmod keeps the sign of a-b, so d lies in (-360, 360) before being folded into [-180, 180]. For
// example, a = 359.9999 and b = 0.0001 give d = 359.9998, then -0.0002, which is 0.72 arcseconds.
double AngleDiffArcsec(double a, double b)
{
    double d = std::fmod(a - b, 360.0);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return std::fabs(d) * 3600.0;
}

// Data lines of a reference file (comments and section headers skipped).
std::vector<std::vector<std::string>> ReferenceLines(const std::string& file)
{
    // Opens the file relative to MV_SOURCE_DIR, so the tests run from any build directory. Blank
    // lines and lines starting with '#' or '[' are dropped, and the rest are split on whitespace.
    std::ifstream in(std::string(MV_SOURCE_DIR) + "/tests/engine/data/" + file);
    EXPECT_TRUE(in.good()) << file;
    std::vector<std::vector<std::string>> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line[0] == '[') continue;
        std::istringstream ls(line);
        std::vector<std::string> f;
        std::string w;
        while (ls >> w) f.push_back(w);
        if (!f.empty()) lines.push_back(f);
    }
    return lines;
}

// Maps the body ids used in the reference files to the name prefixes of the output columns. An id
// missing here, such as 2, makes kNames.at throw.
const std::map<int, std::string> kNames = {{0, "Mercury"}, {1, "Venus"},  {3, "Mars"},    {4, "Jupiter"},
                                           {5, "Saturn"},  {6, "Uranus"}, {7, "Neptune"}, {8, "Pluto"},
                                           {9, "Moon"},    {10, "Sun"},   {13, "Earth"}};

}  // namespace

TEST(CliTable, GoldenTextOfASmallRequest)
{
    // Mean elements of Mercury, Meeus example 31.a (2065 June 24, 0h TD).
    CliRun r = Table({"--jd", "2475460.5", "--et", "--type", "7", "--bodies", "mercury"});
    // The first request writes the body as a name and the type as a number; the second uses the
    // type's name and the body's id, so both spellings must reach the same table.
    ASSERT_EQ(r.status, 0) << r.err;
    const char* golden =
        "index  datetime                            jd  Mercury:semi maj. axis  Mercury:eccentricity  "
        "Mercury:mean lon.  Mercury:lon. of. peri.  Mercury:lon. asc. node  Mercury:inclination\n"
        "    0  2065-06-24  00:00:00  2475460.50000000               0.3870983             0.2056451      "
        "203\xC2\xB0 29' 41''            78\xC2\xB0 28' 31''            49\xC2\xB0 06' 28''          "
        "7\xC2\xB0 00' 22''\n";
    // This is an exact byte comparison. Any change to column widths, padding or the marks inside
    // angle texts breaks it.
    EXPECT_EQ(r.out, golden);

    // The same request's stored numbers against Meeus: L 203.494701, a 0.387098310,
    // e 0.20564510, i 7.006171, node 49.107650, perihelion 78.475382 (degrees).
    CliRun raw =
        Table({"--jd", "2475460.5", "--et", "--type", "mean elements", "--bodies", "0", "--raw", "--format", "csv"});
    ASSERT_EQ(raw.status, 0) << raw.err;
    Csv c = ParseCsv(raw.out);
    // The tolerance of 1e-6 degrees on angles is about 0.0036 arcseconds.
    EXPECT_NEAR(c.At(0, "Mercury:mean lon."), 203.494701, 1e-6);
    EXPECT_NEAR(c.At(0, "Mercury:semi maj. axis"), 0.387098310, 1e-9);
    EXPECT_NEAR(c.At(0, "Mercury:eccentricity"), 0.20564510, 1e-8);
    EXPECT_NEAR(c.At(0, "Mercury:inclination"), 7.006171, 1e-6);
    EXPECT_NEAR(c.At(0, "Mercury:lon. asc. node"), 49.107650, 1e-6);
    EXPECT_NEAR(c.At(0, "Mercury:lon. of. peri."), 78.475382, 1e-6);
}

TEST(CliTable, ApparentPlacesAgainstTheSameSeriesInAnotherProgram)
{
    // Type 3 with nutation, corrections off, against libswe's own evaluation of
    // the same DE404 series and the same models (1800 .. 2200).
    auto ref = ReferenceLines("apparent_moshier.txt");
    std::vector<std::string> jds;
    std::map<std::string, std::map<int, std::pair<double, double>>> expect;
    for (auto& f : ref) {
        double jd = std::stod(f[2]);
        // Keeps only the instants inside the year range named above. Reference field 2 is the JD,
        // field 0 the body id, and fields 3 and 4 the right ascension and declination.
        if (jd < 2378496.5 || jd > 2524593.5) continue;
        // An instant's inner map is empty only the first time it is seen, so jds lists each
        // instant once in file order. That order becomes the --jd list, so output row k belongs to
        // jds[k].
        if (expect[f[2]].empty()) jds.push_back(f[2]);
        expect[f[2]][std::stoi(f[0])] = {std::stod(f[3]), std::stod(f[4])};
    }
    ASSERT_GE(jds.size(), 10u);
    std::string list;
    for (auto& j : jds) list += (list.empty() ? "" : ",") + j;
    CliRun r =
        Table({"--jd", list, "--et", "--type", "3", "--nutation", "1", "--correction-mode", "2", "--moon-correction",
               "0", "--bodies", "sun,moon,mercury,venus,mars,jupiter,saturn,uranus,neptune,pluto", "--columns", "0,1",
               "--raw", "--format", "csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    Csv c = ParseCsv(r.out);
    ASSERT_EQ(c.rows.size(), jds.size());
    std::map<int, double> worst;
    for (std::size_t row = 0; row < jds.size(); ++row)
        for (auto& [id, radec] : expect[jds[row]]) {
            const std::string& n = kNames.at(id);
            // Scales the right-ascension difference by the cosine of the declination to give an
            // on-sky angle. At declination 60 degrees, for example, 1 arcsecond of right ascension
            // counts as 0.5.
            double cosd = std::cos(radec.second * M_PI / 180);
            double dra = AngleDiffArcsec(c.At(row, n + ":right asc."), radec.first) * cosd;
            double ddec = std::fabs(c.At(row, n + ":declination") - radec.second) * 3600;
            // worst[id] starts at 0 through map operator[] and keeps the largest error over all
            // instants for that body.
            worst[id] = std::max({worst[id], dra, ddec});
        }
    for (auto& [id, w] : worst) {
        std::printf("type 3 vs libswe's DE404 series, %s: largest %.3f\"\n", kNames.at(id).c_str(), w);
        // Prints each body's largest error, then requires it to stay below 0.5 arcseconds.
        EXPECT_LT(w, 0.5) << kNames.at(id);
    }
}

TEST(CliTable, HeliocentricAndGeocentricEclipticAgainstDE431)
{
    // Types 0 and 2 against swetest with the JPL DE431 files, 1800 .. 2200:
    // what remains is the series' own error (0.1" .. 5" by body).
    auto ref = ReferenceLines("ecliptic_swetest.txt");
    // Per-body limits in arcseconds, keyed by the same ids as kNames. Pluto has the loosest limit
    // at 8.
    const std::map<int, double> limit = {{0, 1.5}, {1, 1.5}, {3, 2}, {4, 2},  {5, 2}, {6, 3},
                                         {7, 4},   {8, 8},   {9, 5}, {10, 1}, {13, 1}};
    // The reference file holds both kinds; field 0 picks the kind and field 1 is the body id here,
    // unlike the apparent-place file.
    for (std::string kind : {"helio", "geo"}) {
        std::vector<std::string> jds;
        std::map<std::string, std::map<int, std::vector<double>>> expect;
        for (auto& f : ref) {
            if (f[0] != kind) continue;
            double jd = std::stod(f[2]);
            if (jd < 2378496.5 || jd > 2524593.5) continue;
            if (expect[f[2]].empty()) jds.push_back(f[2]);
            expect[f[2]][std::stoi(f[1])] = {std::stod(f[3]), std::stod(f[4])};
        }
        // A kind with no instants in range is skipped instead of running an empty request.
        if (jds.empty()) continue;
        std::string list;
        for (auto& j : jds) list += (list.empty() ? "" : ",") + j;
        std::vector<std::string> args = {"--jd",
                                         list,
                                         "--et",
                                         "--type",
                                         kind == "helio" ? "0" : "2",
                                         "--raw",
                                         "--format",
                                         "csv",
                                         "--correction-mode",
                                         "2",
                                         "--moon-correction",
                                         "0"};
        // Nutation is requested only for the geocentric type; the heliocentric run keeps the
        // default.
        if (kind == "geo") args.insert(args.end(), {"--nutation", "1"});
        CliRun r = Table(args);
        ASSERT_EQ(r.status, 0) << r.err;
        Csv c = ParseCsv(r.out);
        std::map<int, double> worst;
        for (std::size_t row = 0; row < jds.size(); ++row)
            for (auto& [id, v] : expect[jds[row]]) {
                const std::string& n = kNames.at(id);
                double coslat = std::cos(v[1] * M_PI / 180);
                double err = AngleDiffArcsec(c.At(row, n + ":longitude"), v[0]) * coslat;
                // When the output has no latitude column for a body, only the longitude is
                // compared.
                if (c.col.count(n + ":latitude"))
                    err = std::max(err, std::fabs(c.At(row, n + ":latitude") - v[1]) * 3600);
                worst[id] = std::max(worst[id], err);
            }
        for (auto& [id, w] : worst) {
            std::printf("type %s vs DE431, %s: largest %.3f\"\n", kind == "helio" ? "0" : "2", kNames.at(id).c_str(),
                        w);
            EXPECT_LT(w, limit.at(id)) << kind << " " << kNames.at(id);
        }
    }
}

TEST(CliTable, HorizontalCoordinatesAgainstDE431)
{
    // Type 6 (airless) for the reference observers, 1990 .. 2020 where the
    // JD number of both programs agrees to a fraction of a second.
    mv::ResetDeltaT();
    auto ref = ReferenceLines("horizontal_swetest.txt");
    double worstSun = 0, worstMoon = 0;
    int checked = 0;
    for (auto& f : ref) {
        double jd = std::stod(f[5]);
        if (jd < 2447892.5 || jd > 2458849.5) continue;
        // deltaT returns days, and multiplying by 86400 turns it into seconds. Rows whose delta T
        // differs from the reference field 6 by more than 0.2 seconds are skipped, because a UT
        // instant would then map to a different dynamical time.
        double ourDeltaT = static_cast<double>(mv::deltaT(jd)) * 86400;
        if (std::fabs(ourDeltaT - std::stod(f[6])) > 0.2) continue;
        // Each reference row is its own run: field 5 is the UT instant, fields 1 to 3 give the
        // observer's longitude, latitude and elevation, and field 4 picks Sun ("0") or Moon.
        CliRun r = Table({"--jd",
                          f[5],
                          "--ut",
                          "--lon",
                          f[1],
                          "--lat",
                          f[2],
                          "--elev",
                          f[3],
                          "--type",
                          "6",
                          "--nutation",
                          "1",
                          "--refraction",
                          "0",
                          "--bodies",
                          f[4] == "0" ? "sun" : "moon",
                          "--columns",
                          "0,1",
                          "--raw",
                          "--format",
                          "csv",
                          "--correction-mode",
                          "2",
                          "--moon-correction",
                          "0"});
        ASSERT_EQ(r.status, 0) << r.err;
        Csv c = ParseCsv(r.out);
        std::string n = f[4] == "0" ? "Sun" : "Moon";
        double alt = std::stod(f[15]);
        // The azimuth difference is scaled by the cosine of the reference altitude (field 15), and
        // the altitude difference is compared directly. The larger of the two counts.
        double err = std::max(AngleDiffArcsec(c.At(0, n + ":azimuth"), std::stod(f[14])) * std::cos(alt * M_PI / 180),
                              std::fabs(c.At(0, n + ":altitude") - alt) * 3600);
        (f[4] == "0" ? worstSun : worstMoon) = std::max(f[4] == "0" ? worstSun : worstMoon, err);
        ++checked;
    }
    std::printf("type 6 vs DE431 (%d rows): Sun largest %.3f\", Moon largest %.3f\"\n", checked, worstSun, worstMoon);
    // Requires that the delta T and date filters left more than four rows, so the limits below are
    // not met by an empty loop.
    EXPECT_GT(checked, 4);
    EXPECT_LT(worstSun, 1.5);
    EXPECT_LT(worstMoon, 5.0);
}

TEST(CliTable, LibrationAgainstMeeus53a)
{
    // 1992 April 12, 0h TD: total librations l = -1.231 (optical -1.206),
    // b = +4.200 (optical +4.194), position angle of the axis P = 15.08 degrees.
    CliRun r = Table({"--jd", "2448724.5", "--et", "--type", "9", "--raw", "--format", "csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    Csv c = ParseCsv(r.out);
    double dl = std::fabs(c.At(0, "Moon:l") - -1.231), db = std::fabs(c.At(0, "Moon:b") - 4.200),
           dp = std::fabs(c.At(0, "Moon:PA axis") - 15.08);
    std::printf("libration vs Meeus 53.a: l %.4f, b %.4f, P %.4f degrees\n", dl, db, dp);
    // The 0.002-degree limit is 7.2 arcseconds, and the 0.01-degree limit on the axis angle is 36.
    EXPECT_LT(dl, 0.002);
    EXPECT_LT(db, 0.002);
    EXPECT_LT(dp, 0.01);
}

TEST(CliTable, OutputForms)
{
    // Two instants one day apart, columns 0 and 8 of Venus, and --global 0,3. According to the
    // header checked below, the global columns add "idx" and "JD number".
    std::vector<std::string> req = {"--jd",  "2451545,2451546", "--type", "3",        "--bodies",
                                    "venus", "--columns",       "0,8",    "--global", "0,3"};
    auto with = [&](std::vector<std::string> extra) {
        auto a = req;
        a.insert(a.end(), extra.begin(), extra.end());
        return Table(a);
    };
    CliRun csv = with({"--format", "csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    // Only the header line is compared; the TSV header must carry the same names, joined by tabs.
    EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')),
              "index,datetime,jd,idx,JD number,Venus:right asc.,Venus:app. dia.");
    CliRun tsv = with({"--format", "tsv"});
    EXPECT_EQ(tsv.out.substr(0, tsv.out.find('\n')),
              "index\tdatetime\tjd\tidx\tJD number\tVenus:right asc.\tVenus:app. dia.");
    CliRun json = with({"--format", "json", "--raw"});
    ASSERT_EQ(json.status, 0);
    EXPECT_EQ(json.out.substr(0, 2), "[\n");
    // The JSON row for the second instant must carry index 1 and its datetime and jd.
    EXPECT_NE(json.out.find("\"index\": 1, \"datetime\": \"2000-01-02  12:00:00\", \"jd\": 2451546.00000000"),
              std::string::npos);
    EXPECT_NE(json.out.find("\"Venus:app. dia.\": 14.67"), std::string::npos) << json.out;
    // Texts: app. dia. with its double quote, written as JSON escapes.
    CliRun jsonText = with({"--format", "json"});
    // Without --raw, the JSON values are texts, and the double quote in the diameter text appears
    // escaped.
    EXPECT_NE(jsonText.out.find("\\\""), std::string::npos);
    // CSV quotes a text holding the double quote.
    EXPECT_NE(csv.out.find(",\"14.6"), std::string::npos) << csv.out;
}

// --format xlsx|html write the grid (two header rows, one row per instant)
// with the same texts as the other formats; read back by openpyxl and
// Python's HTML parser.
TEST(CliTable, WorkbookAndWebPageOfTheGrid)
{
    // Three instants and two bodies, each with columns 0 and 2, plus global column 3.
    const std::vector<std::string> req = {
        "--jd", "2451545,2451546,2451547", "--type", "3", "--bodies", "venus,mars", "--columns", "0,2", "--global",
        "3"};
    auto with = [&](std::vector<std::string> extra) {
        auto a = req;
        a.insert(a.end(), extra.begin(), extra.end());
        return Table(a);
    };
    CliRun tsv = with({"--format", "tsv"});
    ASSERT_EQ(tsv.status, 0) << tsv.err;
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(tsv.out);
    // The TSV run is the reference for the texts the workbook and page must show.
    for (std::string line; std::getline(in, line);) rows.push_back(mv::test::SplitTabs(line));
    ASSERT_EQ(rows.size(), 4u);     // header + 3 instants
    ASSERT_EQ(rows[0].size(), 8u);  // index, datetime, jd, delta T, Venus x 2, Mars x 2

    // The process id keeps concurrent test runs from sharing the output directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("mvcli-xlsx-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    CliRun xlsx = with({"--format", "xlsx", "--out", (dir / "t.xlsx").string()});
    ASSERT_EQ(xlsx.status, 0) << xlsx.err;
    // Writing to --out leaves standard output empty.
    EXPECT_EQ(xlsx.out, "");
    CliRun html = with({"--format", "html", "--out", (dir / "t.html").string()});
    ASSERT_EQ(html.status, 0) << html.err;
    // Without --out, the HTML page goes to standard output, with each body name spanning its two
    // columns.
    CliRun htmlOut = with({"--format", "html"});
    EXPECT_NE(htmlOut.out.find("<th colspan=\"2\">Venus</th>"), std::string::npos) << htmlOut.out;

    for (const char* format : {"xlsx", "html"}) {
        SCOPED_TRACE(format);
        const auto rb = mv::test::ReadBack(format, dir / (std::string("t.") + format));
        EXPECT_EQ(rb.Title, "Miravel Ephemeris");
        // Grid row 0 holds body names, row 1 the column titles, and instants start at row 2. Grid
        // column 0 matches TSV column 1, column 1 matches TSV column 3, and columns 2 to 5 match
        // TSV columns 4 to 7.
        auto text = [&](int r, int c) { return rb.Shown(r, c); };
        EXPECT_EQ(text(0, 2), "Venus");
        EXPECT_EQ(text(0, 4), "Mars");
        EXPECT_EQ(text(1, 0).substr(0, 2), "UT");
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(text(2 + k, 0), rows[1 + k][1]);  // the instant
            EXPECT_EQ(text(2 + k, 1), rows[1 + k][3]);  // JD number
            EXPECT_EQ(text(2 + k, 2), rows[1 + k][4]);  // Venus R.A.
            EXPECT_EQ(text(2 + k, 5), rows[1 + k][7]);  // Mars distance
        }
        if (std::string(format) == "xlsx") {
            // Freezing at C3 keeps the two header rows and the first two columns in view. The 'n'
            // and 's' kinds tell a numeric cell from a text cell.
            EXPECT_EQ(rb.Freeze, "C3");
            EXPECT_EQ(rb.Cells.at({2, 3}).first, 'n');  // Venus's distance is a number
            EXPECT_EQ(rb.Cells.at({2, 2}).first, 's');  // its right ascension a text
        }
    }
    // A directory that cannot be written: a message, exit 1, nothing left.
    CliRun bad = with({"--format", "xlsx", "--out", (dir / "no" / "t.xlsx").string()});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "mvcli table: The file \"" + (dir / "no" / "t.xlsx").string() + "\" could not be written.\n");
    CliRun badCsv = with({"--format", "csv", "--out", (dir / "no" / "t.csv").string()});
    EXPECT_EQ(badCsv.status, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));
    std::filesystem::remove_all(dir);
}

// Every case must exit with status 2, print nothing on standard output, and give exactly the
// stated message. For --count, both 1026 and 0 are rejected against the index range 0 .. 1024.
TEST(CliTable, BadArgumentsExitTwoWithAMessage)
{
    struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--bodies", "vulcan"}, "mvcli table: --bodies: unknown body 'vulcan'\n"},
        {{"--bodies", "11"}, "mvcli table: --bodies: no body with id 11\n"},
        {{"--columns", "12"}, "mvcli table: --columns: '12' is not a whole number from 0 to 11\n"},
        {{"--type", "10"}, "mvcli table: --type: '10' is not a whole number from 0 to 9\n"},
        {{"--type", "sideways"}, "mvcli table: --type: unknown type 'sideways'\n"},
        {{"--jd", "2451545,garbage"}, "mvcli table: 'garbage' is not a valid floating point value\n"},
        {{"--jd", "NaN"}, "mvcli table: 'NaN' is not a valid floating point value\n"},
        {{"--jd", "100"}, "mvcli table: Value to be added (100.00) is out of range (625673.50 .. 2816787.50).\n"},
        {{"--jd", ""}, "mvcli table: --jd: an empty item in the list\n"},
        {{"--start", "2451545", "--step", "1", "--count", "1026"},
         "mvcli table: --count: 1026 instants do not fit the list indices 0 .. 1024\n"},
        {{"--start", "2451545", "--step", "1", "--count", "0"},
         "mvcli table: --count: 0 instants do not fit the list indices 0 .. 1024\n"},
        {{"--start", "2451545", "--count", "3"}, "mvcli table: --start needs --step\n"},
        {{"--lat", "91"}, "mvcli table: Geographic latitude out of range (91 degrees).\n"},
        {{"--small-body", "1=/no/such/file.mvd"},
         "mvcli table: --small-body: '/no/such/file.mvd' is not a readable small-body file\n"},
        {{"--bodies", "sb1"}, "mvcli table: --bodies: small body 1 needs --small-body 1=FILE.mvd\n"},
        {{"--type", "7", "--bodies", "sun"}, "mvcli table: --bodies: Sun has no data in type 7 (mean elements)\n"},
        {{"--script", "/no/such/dir/x.tcs"}, "mvcli table: cannot read the script file '/no/such/dir/x.tcs'\n"},
        {{"--script-text", "begin end;"}, "mvcli table: Error: Empty date/time list.\n"},
        {{"--frobnicate"}, "mvcli table: unknown option '--frobnicate' (see mvcli table --help)\n"},
        {{"--format", "xml"}, "mvcli table: --format: text, csv, tsv, json, xlsx or html, not 'xml'\n"},
        {{"--format", "xlsx"}, "mvcli table: --format xlsx needs --out FILE\n"},
        {{"--format", "html", "--raw"}, "mvcli table: --raw does not apply to --format html\n"},
    };
    for (auto& c : cases) {
        CliRun r = Table(c.args);
        EXPECT_EQ(r.status, 2) << c.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
}

// The second instant equals the lower bound named in the range message of the cases above. Only
// row 0 is written before the failure, and the third instant never appears.
TEST(CliTable, AFailedRunKeepsTheEarlierRowsAndExitsOne)
{
    // The second instant lies at the very start of the series: the light-time
    // iteration of an apparent place needs the Sun just before it.
    CliRun r = Table({"--jd", "2451545,625673.5,2451546", "--et", "--type", "3", "--bodies", "sun", "--columns", "0",
                      "--format", "csv"});
    EXPECT_EQ(r.status, 1);
    Csv c = ParseCsv(r.out);
    ASSERT_EQ(c.rows.size(), 1u);
    EXPECT_EQ(c.rows[0][0], "0");
    // rfind with position 0 tests that the error text starts with this message.
    EXPECT_EQ(r.err.rfind("Julian date out of range.", 0), 0u) << r.err;
}

// A table of some megabytes is written in pieces: a failure after many rows
// still gives exactly the rows before it, as the same run without the failing
// instant does.
TEST(CliTable, AFailedRunAfterManyRowsKeepsEveryEarlierRow)
{
    // Builds 1000 instants on consecutive days, each at a quarter-day fraction.
    std::string good;
    for (int i = 0; i < 1000; ++i) good += (i ? "," : "") + std::to_string(2451545 + i) + ".25";
    // No --bodies is given, so the default body set makes the CSV exceed 1,000,000 bytes, as
    // asserted below.
    const std::vector<std::string> request = {"--et", "--type", "3", "--raw", "--format", "csv"};
    auto with = [&](const std::string& jds) {
        std::vector<std::string> a = {"--jd", jds};
        a.insert(a.end(), request.begin(), request.end());
        return Table(a);
    };
    CliRun whole = with(good);
    CliRun failed = with(good + ",625673.5,2451546");
    ASSERT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(failed.status, 1);
    EXPECT_GT(whole.out.size(), 1000000u);
    // The failing run must write byte for byte the same output as the run without the failing
    // instant.
    EXPECT_EQ(failed.out, whole.out);
    Csv c = ParseCsv(failed.out);
    ASSERT_EQ(c.rows.size(), 1000u);
    EXPECT_EQ(c.rows.back()[0], "999");
    // Every row has as many fields as the header, so no row was cut off at the point of failure.
    for (const auto& row : c.rows) EXPECT_EQ(row.size(), c.col.size());
}
