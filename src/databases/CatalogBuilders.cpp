/*
 * Turns catalogue source files into the program's data files: the Bright Star Catalogue's
 * catalog.dat and notes.dat become a SQLite database with the star and notes tables, two CSV files
 * of places and calendar-reform rules become a second SQLite database, and CSV lists of faint
 * stars and deep-sky objects become binary files. Each builder reads and checks its whole input
 * first, so a bad number, a missing column or a short line raises EMiravelError before any output
 * exists. Output goes to "<target>.tmp" through TTempTarget and is renamed over the target only
 * once writing has finished, so a failure leaves an existing target as it was. Each builder
 * returns two counts whose meaning depends on the builder.
 */
#include "databases/CatalogBuilders.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "common/Constants.hpp"
#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "databases/BrightStars.hpp"
#include "databases/Locations.hpp"
#include "databases/SQLiteDB.hpp"
#include "databases/SmallBodies.hpp"
#include "databases/StarCatalogs.hpp"
#include "frames/Constellations.hpp"

namespace fs = std::filesystem;

namespace mv {

namespace {

// Reads every line of a file and keeps empty ones. Binary mode plus removing one trailing '\r' per
// line makes CRLF and LF files give the same lines.
std::vector<std::string> ReadLines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EMiravelError("Cannot read " + path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Catalogue text (Latin-1) as UTF-8.
std::string Latin1ToUtf8(std::string_view s)
{
    std::string out;
    // Each Latin-1 byte is the same code point, so bytes below 0x80 pass through unchanged. Each
    // higher byte becomes a two-byte UTF-8 sequence: 0xE9 gives 0xC3 0xA9, since 0xE9 >> 6 is 3
    // and 0xE9 & 0x3F is 0x29.
    for (unsigned char c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Parses a required number. The error names the offending text and the file (what) so the source
// line can be found. The Extended result is narrowed to double.
double Real(const std::string& text, const std::string& what)
{
    Extended v = 0;
    if (!TryStrToFloat(text, v)) throw EMiravelError("Bad number '" + text + "' in " + what);
    return static_cast<double>(v);
}

// Blank text (after Trim) gives the fallback instead of an error, so the fallback marks an absent
// value, such as 99 for an unknown magnitude. Any other text must parse as in Real, and the result
// stays Extended.
Extended OptReal(const std::string& text, Extended fallback, const std::string& what)
{
    if (Trim(text).empty()) return fallback;
    return Real(text, what);
}

// Column index by header name.
std::map<std::string, std::size_t> HeaderIndex(const std::vector<std::string>& header)
{
    std::map<std::string, std::size_t> m;
    // When a header repeats a name, the later column wins, and the map then holds fewer entries
    // than the header has fields.
    for (std::size_t i = 0; i < header.size(); ++i) m[header[i]] = i;
    return m;
}

// Looks up a required column and aborts the build with the column and file named when it is
// missing. Source columns may come in any order, but none may be left out.
std::size_t Col(const std::map<std::string, std::size_t>& m, const std::string& name, const std::string& file)
{
    const auto it = m.find(name);
    if (it == m.end()) throw EMiravelError("Column " + name + " missing in " + file);
    return it->second;
}

// The error of a data line (index i after the header) with too few fields.
EMiravelError ShortLine(std::size_t i, const std::string& file)
{
    return EMiravelError(FormatMsg("Short line %d in %s", {static_cast<long long>(i + 1), file}));
}

// Builds into a temporary file and moves it over the target at the end.
class TTempTarget {
public:
    // A leftover temporary file from an earlier run is removed first, with errors ignored, so the
    // database or file starts empty.
    explicit TTempTarget(std::string target) : target_(std::move(target)), temp_(target_ + ".tmp")
    {
        std::error_code ec;
        fs::remove(temp_, ec);
    }
    ~TTempTarget()
    {
        std::error_code ec;
        // Without Commit, for example when an exception unwinds the builder, the temporary file is
        // deleted and the target is never touched.
        if (!done_) fs::remove(temp_, ec);
    }
    const std::string& Temp() const { return temp_; }
    void Commit()
    {
        // If the rename throws, done_ stays false and the destructor removes the temporary file.
        fs::rename(temp_, target_);
        done_ = true;
    }

private:
    std::string target_;
    std::string temp_;
    bool done_ = false;
};

}  // namespace

// Splits one CSV line at commas outside double quotes; inside quotes, a doubled quote stands for
// one quote character. The result always has at least one field, and a trailing comma adds an
// empty one: a,"b,""c""", gives a, then b,"c", then an empty field.
std::vector<std::string> SplitCsvLine(std::string_view line)
{
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < line.size() && line[i + 1] == '"') {
                    cur += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cur += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            out.push_back(std::move(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(std::move(cur));
    return out;
}

TBuildCounts BuildMvDatabase(const std::string& bsc5Dir, const std::string& outFile)
{
    // A missing trailing slash is added. An empty directory stays empty, so the file names become
    // relative paths.
    const std::string dir = bsc5Dir.empty() || bsc5Dir.back() == '/' ? bsc5Dir : bsc5Dir + "/";
    std::vector<TBSCNote> notes;
    std::map<std::int32_t, std::string> nameNotes;  // HR -> joined "N:" remarks
    // notes.dat is read before catalog.dat so that each star's "N:" remarks are already joined
    // when its catalogue line is parsed.
    for (const auto& line : ReadLines(dir + "notes.dat")) {
        auto n = ParseBSCNoteLine(line);
        if (!n) continue;
        // The conversion happens before joining, so the proper name is taken from UTF-8 text.
        n->Note = Latin1ToUtf8(n->Note);
        if (n->Category == "N:") {
            std::string& joined = nameNotes[n->HR];
            // Remarks of one HR are joined in file order, with one space between them and none
            // before the first.
            joined += (joined.empty() ? "" : " ") + n->Note;
        }
        notes.push_back(std::move(*n));
    }
    std::vector<TBSCStar> stars;
    for (const auto& line : ReadLines(dir + "catalog.dat")) {
        auto s = ParseBSCCatalogLine(line);
        if (!s) continue;
        // The constellation is computed from the J2000 position only when the name field gave none
        // and both coordinates are present; otherwise Con stays empty.
        if (s->Con.empty() && s->FRA && s->FDEC) {
            s->Con = std::string(ConstellationAbbreviation(Constellation(*s->FRA, *s->FDEC, J2000)));
        }
        s->DM = Latin1ToUtf8(s->DM);
        s->Spectral = Latin1ToUtf8(s->Spectral);
        if (const auto it = nameNotes.find(s->HR); it != nameNotes.end()) s->Name = ProperNameFromNotes(it->second);
        stars.push_back(std::move(*s));
    }
    // This is raised before the temporary file is created, so no empty database replaces an
    // existing one.
    if (stars.empty()) throw EMiravelError("No stars in " + dir + "catalog.dat");

    TTempTarget target(outFile);
    {
        // The database lives in this block so it is closed before Commit renames its file.
        TSQLiteDB db(target.Temp());
        // Journaling and syncing are turned off for speed. A failed build only loses the temporary
        // file, which is deleted anyway.
        db.Exec("PRAGMA journal_mode=OFF");
        db.Exec("PRAGMA synchronous=OFF");
        InTransaction(db, [&] {
            CreateBSCSchema(db);
            // The small-body tables are created in the same file, but this builder inserts no rows
            // into them.
            CreateSmallBodySchema(db);
            InsertBSCStars(db, stars);
            InsertBSCNotes(db, notes);
        });
    }
    target.Commit();
    // The first count is the stars written; the second is the remark lines of all categories.
    return {stars.size(), notes.size()};
}

TBuildCounts BuildUserDatabase(const std::string& placesDir, const std::string& outFile)
{
    const std::string dir = placesDir.empty() || placesDir.back() == '/' ? placesDir : placesDir + "/";
    const std::string placesFile = dir + "places.csv";
    const std::string reformFile = dir + "gregorian_reform.csv";
    const auto placeLines = ReadLines(placesFile);
    const auto reformLines = ReadLines(reformFile);
    // Both sources are read before either is checked, and each needs at least its header line.
    if (placeLines.empty() || reformLines.empty()) throw EMiravelError("Empty source in " + dir);

    std::vector<TPlace> places;
    {
        // Columns are found by header name. A data line with fewer fields than the header has
        // distinct names is rejected.
        const auto h = HeaderIndex(SplitCsvLine(placeLines[0]));
        const std::size_t cCountry = Col(h, "COUNTRY", placesFile), cCity = Col(h, "CITY", placesFile),
                          cLong = Col(h, "LONG", placesFile), cLat = Col(h, "LAT", placesFile),
                          cElev = Col(h, "ELEV", placesFile), cZone = Col(h, "TIME_ZONE", placesFile),
                          cProv = Col(h, "PROVINCE", placesFile);
        for (std::size_t i = 1; i < placeLines.size(); ++i) {
            if (Trim(placeLines[i]).empty()) continue;
            const auto f = SplitCsvLine(placeLines[i]);
            if (f.size() < h.size()) throw ShortLine(i, placesFile);
            TPlace p;
            p.Country = f[cCountry];
            p.City = f[cCity];
            p.Long = Real(f[cLong], placesFile);
            p.Lat = Real(f[cLat], placesFile);
            // A blank elevation is stored as 9999. Longitude, latitude and time zone must be
            // present.
            p.Elev = static_cast<double>(OptReal(f[cElev], 9999.0L, placesFile));
            p.TimeZone = Real(f[cZone], placesFile);
            p.Province = f[cProv];
            places.push_back(std::move(p));
        }
    }
    std::vector<TIGCRule> rules;
    {
        const auto h = HeaderIndex(SplitCsvLine(reformLines[0]));
        const std::size_t cID = Col(h, "ID", reformFile), cCode = Col(h, "CODE", reformFile),
                          cDesc = Col(h, "DESCRIPTION", reformFile), cIntro = Col(h, "INTRODUCTION", reformFile),
                          cJD = Col(h, "INTRODUCTION_JD", reformFile);
        for (std::size_t i = 1; i < reformLines.size(); ++i) {
            if (Trim(reformLines[i]).empty()) continue;
            const auto f = SplitCsvLine(reformLines[i]);
            if (f.size() < h.size()) throw ShortLine(i, reformFile);
            TIGCRule r;
            r.ID = StrToInt(f[cID]);
            r.Code = f[cCode];
            r.Description = f[cDesc];
            r.Introduction = f[cIntro];
            r.IntroductionJD = Real(f[cJD], reformFile);
            rules.push_back(std::move(r));
        }
    }

    TTempTarget target(outFile);
    {
        TSQLiteDB db(target.Temp());
        db.Exec("PRAGMA journal_mode=OFF");
        db.Exec("PRAGMA synchronous=OFF");
        InTransaction(db, [&] {
            CreateUserSchema(db);
            for (const auto& p : places) InsertPlace(db, p);
            // One prepared statement is reused: all five parameters are rebound for each rule
            // before it runs.
            TSQLStatement st = db.Prepare(
                "INSERT INTO IGCRules (ID, Code, Description, Introduction, IntroductionJD) "
                "VALUES (?1, ?2, ?3, ?4, ?5)");
            for (const auto& r : rules) {
                st.Bind(1, static_cast<std::int64_t>(r.ID));
                st.Bind(2, std::string_view(r.Code));
                st.Bind(3, std::string_view(r.Description));
                st.Bind(4, std::string_view(r.Introduction));
                st.Bind(5, r.IntroductionJD);
                st.Run();
            }
        });
        db.Exec("PRAGMA journal_mode=DELETE");
    }
    target.Commit();
    // The counts are places and calendar rules.
    return {places.size(), rules.size()};
}

TBuildCounts BuildFaintStarsFile(const std::string& starsCsv, const std::string& outFile)
{
    const auto lines = ReadLines(starsCsv);
    if (lines.empty()) throw EMiravelError("Empty source " + starsCsv);
    const auto h = HeaderIndex(SplitCsvLine(lines[0]));
    const std::size_t cNum = Col(h, "number", starsCsv), cRA = Col(h, "ra_deg", starsCsv),
                      cDec = Col(h, "dec_deg", starsCsv), cMag = Col(h, "vmag", starsCsv),
                      cPmRA = Col(h, "pmra_mas_per_yr", starsCsv), cPmDec = Col(h, "pmdec_mas_per_yr", starsCsv),
                      cHR = Col(h, "hr", starsCsv);
    std::vector<TFaintStar> stars;
    std::size_t skipped = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (Trim(lines[i]).empty()) continue;
        const auto f = SplitCsvLine(lines[i]);
        if (f.size() < h.size()) throw ShortLine(i, starsCsv);
        // Rows with any text in hr are not written; their number comes back as the second count.
        if (!Trim(f[cHR]).empty()) {
            ++skipped;  // drawn from the bright-star table
            continue;
        }
        TFaintStar s;
        s.Number = StrToInt(f[cNum]);
        s.RA2000 = Real(f[cRA], starsCsv);
        s.Dec2000 = Real(f[cDec], starsCsv);
        // A blank magnitude becomes 99, and blank proper motions become 0.
        s.Vmag = OptReal(f[cMag], 99.0L, starsCsv);
        // mu-alpha cos(delta) in mas/yr -> degrees of right ascension per year.
        const Extended c = std::cos(s.Dec2000 * kPi / 180.0L);
        // Dividing by 3.6e6 turns mas/yr into degrees per year, and dividing by cos(dec) gives the
        // rate of right ascension itself. For example, 100 mas/yr at dec 60 degrees gives 100 /
        // 3.6e6 = 2.78e-5, then / 0.5 = 5.56e-5 degrees per year. When the cosine is within 1e-9
        // of zero, at the poles, it is replaced by 1.
        s.PmRA = OptReal(f[cPmRA], 0.0L, starsCsv) / 3.6e6L / (std::fabs(c) > 1e-9L ? c : 1.0L);
        s.PmDec = OptReal(f[cPmDec], 0.0L, starsCsv) / 3.6e6L;
        stars.push_back(s);
    }
    // Rows past kMaxFaintStars in file order are dropped without notice, and the first count
    // returned is the number kept.
    if (stars.size() > kMaxFaintStars) stars.resize(kMaxFaintStars);
    TTempTarget target(outFile);
    WriteBinaryFile(target.Temp(),
                    EncodeFaintStars(stars, "Hipparcos and Tycho catalogues (ESA 1997), KStars data (J. Harris), GPL"));
    target.Commit();
    return {stars.size(), skipped};
}

TBuildCounts BuildDeepSkyFile(const std::string& deepskyCsv, const std::string& outFile)
{
    const auto lines = ReadLines(deepskyCsv);
    if (lines.empty()) throw EMiravelError("Empty source " + deepskyCsv);
    const auto h = HeaderIndex(SplitCsvLine(lines[0]));
    const std::size_t cName = Col(h, "name", deepskyCsv), cAlt = Col(h, "alt_name", deepskyCsv),
                      cKind = Col(h, "kind", deepskyCsv), cCon = Col(h, "con", deepskyCsv),
                      cRA = Col(h, "ra_deg", deepskyCsv), cDec = Col(h, "dec_deg", deepskyCsv),
                      cV = Col(h, "vmag", deepskyCsv), cB = Col(h, "bmag", deepskyCsv),
                      cMaj = Col(h, "major_arcmin", deepskyCsv), cMin = Col(h, "minor_arcmin", deepskyCsv),
                      cPA = Col(h, "pa_deg", deepskyCsv);
    std::vector<std::unique_ptr<TDeepSkyObject>> objects;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (Trim(lines[i]).empty()) continue;
        const auto f = SplitCsvLine(lines[i]);
        if (f.size() < h.size()) throw ShortLine(i, deepskyCsv);
        // The kind number chooses the object's class. A kind that CreateDeepSkyObject does not
        // know stops the build, with the kind and the file line number in the message.
        const int kind = StrToInt(f[cKind]);
        auto obj = CreateDeepSkyObject(kind);
        if (!obj) {
            throw EMiravelError(
                FormatMsg("Bad kind %d on line %d in %s", {kind, static_cast<long long>(i + 1), deepskyCsv}));
        }
        obj->Name = f[cName];
        obj->AltName = f[cAlt];
        obj->Con = f[cCon];
        obj->RA2000 = Real(f[cRA], deepskyCsv);
        obj->Dec2000 = Real(f[cDec], deepskyCsv);
        // The single catalogue magnitude: V when known, else B; B kept as Mag2.
        const Extended bmag = OptReal(f[cB], 99.0L, deepskyCsv);
        obj->Vmag = OptReal(f[cV], bmag, deepskyCsv);
        obj->Mag2 = bmag;
        const Extended major = OptReal(f[cMaj], 0.0L, deepskyCsv);
        const Extended minor = OptReal(f[cMin], 0.0L, deepskyCsv);
        // The first cast that succeeds decides which size fields are set. Only galaxies, planetary
        // nebulae and nebulae keep the minor axis, only galaxies keep the position angle, and a
        // class matching none of the casts gets no size.
        if (auto* oc = dynamic_cast<TOpenCluster*>(obj.get())) {
            oc->Size = major;
        } else if (auto* gc = dynamic_cast<TGlobularCluster*>(obj.get())) {
            gc->Size = major;
        } else if (auto* g = dynamic_cast<TGalaxy*>(obj.get())) {
            g->Size = major;
            g->SizeMinor = minor;
            // A blank position angle is stored as -1.
            g->PositionAngle = Trim(f[cPA]).empty() ? -1 : StrToInt(f[cPA]);
        } else if (auto* cl = dynamic_cast<TGalaxyCluster*>(obj.get())) {
            cl->Size = major;
        } else if (auto* pn = dynamic_cast<TPlanetaryNebula*>(obj.get())) {
            pn->Size = major;
            pn->SizeMinor = minor;
        } else if (auto* nb = dynamic_cast<TNebula*>(obj.get())) {
            nb->Size = major;
            nb->SizeMinor = minor;
        }
        objects.push_back(std::move(obj));
    }
    // Unlike the faint stars, too many objects stop the build instead of being cut.
    if (objects.size() > kMaxDeepSkyObjects) throw EMiravelError("Too many deep-sky objects in " + deepskyCsv);
    TTempTarget target(outFile);
    WriteBinaryFile(target.Temp(),
                    EncodeDeepSkyObjects(objects, "OpenNGC by Mattia Verga, CC-BY-SA-4.0 (via KStars data)"));
    target.Commit();
    // The second count is always 0.
    return {objects.size(), 0};
}

}  // namespace mv
