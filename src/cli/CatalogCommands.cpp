// mvcli places and mvcli stars: look-ups in the location database (user.db)
// and the Bright Star Catalogue (mv.db).
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "cli/Cli.hpp"
#include "cli/CommonOptions.hpp"
#include "cli/ProgramFiles.hpp"
#include "cli/TableOutput.hpp"
#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "databases/BrightStars.hpp"
#include "databases/Locations.hpp"
#include "databases/SQLiteDB.hpp"

namespace mv::cli {

namespace {

const char* kPlacesHelp =
    "Usage: mvcli places QUERY [options]\n"
    "Lists the places of the location database whose name begins with QUERY (letter case\n"
    "counts, as the location dialog's search); an empty QUERY lists every place.\n"
    "Columns: city, country, longitude (degrees, east +), latitude (degrees, north +),\n"
    "elevation (metres, empty when not given), time zone (hours, east +), local calendar.\n\n"
    "Options:   --contains (places whose name contains QUERY anywhere, ignoring letter case)\n"
    "           --favorites (favourite places only)\n"
    "           --format text|csv|tsv|json  --data-dir DIR (where user.db is looked for first)\n";

const char* kStarsHelp =
    "Usage: mvcli stars QUERY [options]\n"
    "Searches the Bright Star Catalogue as the star catalogue dialog does: a constellation's\n"
    "name or abbreviation (\"Orion\", \"Ori\"), a Greek letter with a constellation (\"alpha Cen\",\n"
    "\"alpha 1 Cen\"), a Flamsteed number with a constellation (\"61 Cyg\"), \"HR 2491\", \"SAO 151881\",\n"
    "\"FK5\", \"SAO\", \"ALL\", or the beginning of a proper name (\"Sir\"). Sorted by magnitude.\n"
    "Columns: HR, name (as the dialog shows it), Bayer and Flamsteed designations, constellation,\n"
    "right ascension and declination J2000 (degrees), V magnitude, spectral type.\n\n"
    "Options:   --format text|csv|tsv|json  --data-dir DIR (where mv.db is looked for first)\n";

// Fixed decimals through snprintf. Number(13.4, 6) gives "13.400000".
std::string Number(double v, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Uses %g, so 2.0 gives "2" and 5.5 gives "5.5". Whole time zones and elevations print without
// decimals.
std::string Shortest(double v)
{
    return FormatMsg("%g", {v});
}

// Lowers ASCII letters only. Other bytes pass unchanged.
std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Both sides are upper-cased, so "par" finds "Paris".
bool ContainsNoCase(const std::string& text, const std::string& part)
{
    return UpperCase(text).find(UpperCase(part)) != std::string::npos;
}

// QueryGiven tells an empty query ("", which lists everything) apart from no query at all.
struct TLookupArgs {
    std::string Query;
    bool QueryGiven = false;
    std::string Format = "text";
    std::string DataDir;
    bool Contains = false;
    bool Favorites = false;
};

// Parses the arguments of a look-up; flags lists the command's own switches.
// Returns 0 to go on, 1 when the help was printed.
int ParseLookup(const std::vector<std::string>& args, TLookupArgs& a, bool places, std::ostream& out)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& s = args[i];
        if (s == "--help") {
            out << (places ? kPlacesHelp : kStarsHelp);
            return 1;
        }
        if (s == "--format") {
            a.Format = Lower(OptionValue(args, i));
            if (!IsOutputFormat(a.Format))
                throw EUsageError("--format: text, csv, tsv or json, not '" + a.Format + "'");
        } else if (s == "--data-dir") {
            a.DataDir = OptionValue(args, i);
        } else if (places && s == "--contains") {
            a.Contains = true;
        } else if (places && s == "--favorites") {
            a.Favorites = true;
        } else if (s.size() > 2 && s.compare(0, 2, "--") == 0) {
            throw EUsageError("unknown option '" + s + "'");
        } else if (!a.QueryGiven) {
            a.Query = s;
            a.QueryGiven = true;
        } else {
            // A query of several words given without quotes.
            a.Query += " " + s;
        }
    }
    return 0;
}

}  // namespace

// Exits with 2 for usage errors and 1 for database errors. The table is written only after every
// row was read, so a failure prints no partial table.
int PlacesCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    TLookupArgs a;
    std::vector<std::vector<TOutputCell>> rows;
    try {
        if (ParseLookup(args, a, true, out) != 0) return 0;
        if (!a.QueryGiven) throw EUsageError("a QUERY is needed (\"\" lists every place; see mvcli places --help)");
        // The directory given by --data-dir is searched first for user.db.
        const std::string file = CatalogFile("user.db", a.DataDir, "");
        TSQLiteDB db(file, true);
        // The dialog's default order (by country) with its favourites filter.
        TSQLStatement st = db.Prepare(PlaceQuery(TPlaceOrder::Country, a.Favorites));
        // The columns are found by name, ignoring case, so their order in the query does not
        // matter. An index stays -1 until its column is found.
        int city = -1, country = -1, lon = -1, lat = -1, elev = -1, zone = -1, calendar = -1;
        for (int c = 0; c < st.ColumnCount(); ++c) {
            const std::string n = UpperCase(st.ColumnName(c));
            if (n == "CITY") city = c;
            if (n == "COUNTRY") country = c;
            if (n == "LONG") lon = c;
            if (n == "LAT") lat = c;
            if (n == "ELEV") elev = c;
            if (n == "TIME_ZONE") zone = c;
            if (n == "LOCAL_CALENDAR") calendar = c;
        }
        // Every column except LOCAL_CALENDAR is required. Without LOCAL_CALENDAR, calendar 0 is
        // used (519).
        if (city < 0 || country < 0 || lon < 0 || lat < 0 || elev < 0 || zone < 0)
            throw EMiravelError(kErrorOpeningDatabase);
        while (st.Step()) {
            const std::string name = st.Text(city);
            // The default is a case-sensitive prefix match. An empty query matches every place,
            // because comparing zero characters gives 0.
            const bool match =
                a.Contains ? ContainsNoCase(name, a.Query) : name.compare(0, a.Query.size(), a.Query) == 0;
            if (!match) continue;
            // A null elevation becomes 9999. Values of 9900 or more print as an empty cell, so
            // stored elevations at or above 9900 are also left empty.
            const double e = st.IsNull(elev) ? 9999.0 : st.Real(elev);
            const std::int32_t cal = calendar >= 0 ? static_cast<std::int32_t>(st.Int(calendar)) : 0;
            rows.push_back({{name},
                            {st.Text(country)},
                            {Number(st.Real(lon), 6), true},
                            {Number(st.Real(lat), 6), true},
                            {e >= 9900 ? std::string() : Shortest(e), true},
                            {Shortest(st.Real(zone)), true},
                            {LocalCalendarName(cal)}});
        }
    } catch (const EUsageError& e) {
        err << "mvcli places: " << e.what() << "\n";
        return 2;
    } catch (const EMiravelError& e) {
        err << "mvcli places: " << e.what() << "\n";
        return 1;
    }
    // Columns 0, 1 and 6 (city, country, calendar) are the ones whose cells were built without the
    // true flag.
    WriteTable(out, a.Format, {"city", "country", "longitude", "latitude", "elevation", "timezone", "calendar"}, rows,
               {0, 1, 6});
    return 0;
}

int StarsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    TLookupArgs a;
    std::vector<std::vector<TOutputCell>> rows;
    try {
        if (ParseLookup(args, a, false, out) != 0) return 0;
        if (!a.QueryGiven) throw EUsageError("a QUERY is needed (\"ALL\" lists every star; see mvcli stars --help)");
        TBSCBrowser browser(CatalogFile("mv.db", a.DataDir, ""));
        // Search interprets the query (constellation, designation, catalogue number, name prefix)
        // and keeps its rows for Rows().
        browser.Search(a.Query);
        // Degrees per radian, 180/π. The stored right ascension and declination are multiplied by
        // it, so π/2 gives 90.
        constexpr double kDeg = 57.295779513082320876798;
        for (const TBSCStar& s : browser.Rows()) {
            // An empty Bayer text leaves the cell empty. Otherwise the constellation is appended,
            // as in "alpha Cen".
            const std::string bayer = BayerText(s.Bayer);
            rows.push_back({{std::to_string(s.HR), true},
                            {StarDisplayName(s)},
                            {bayer.empty() ? std::string() : bayer + " " + s.Con},
                            {s.Flamsteed > 0 ? std::to_string(s.Flamsteed) + " " + s.Con : std::string()},
                            {s.Con},
                            {s.FRA ? Number(*s.FRA * kDeg, 6) : std::string(), true},
                            {s.FDEC ? Number(*s.FDEC * kDeg, 6) : std::string(), true},
                            {s.Vmag ? Number(*s.Vmag, 2) : std::string(), true},
                            {Trim(s.Spectral)}});
        }
    } catch (const EUsageError& e) {
        err << "mvcli stars: " << e.what() << "\n";
        return 2;
    } catch (const EMiravelError& e) {
        err << "mvcli stars: " << e.what() << "\n";
        return 1;
    }
    // Columns 1, 2, 3, 4 and 8 are the ones whose cells were built without the true flag.
    WriteTable(out, a.Format, {"hr", "name", "bayer", "flamsteed", "con", "ra", "dec", "vmag", "spectral"}, rows,
               {1, 2, 3, 4, 8});
    return 0;
}

}  // namespace mv::cli
