#include "cli/ProgramFiles.hpp"

#include <filesystem>
#include <optional>
#include <vector>

#include "cli/CommonOptions.hpp"
#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "databases/Locations.hpp"
#include "databases/SQLiteDB.hpp"
#include "store/Paths.hpp"

namespace mv::cli {

namespace fs = std::filesystem;

namespace {

// The per-user program directory, made and seeded once per run; nullopt when
// no home is known or the directory cannot be written.
const std::optional<fs::path>& SeededProgramDirectory()
{
    static const std::optional<fs::path> dir = []() -> std::optional<fs::path> {
        const fs::path programDir = DefaultProgramDirectory();
        if (programDir.empty()) return std::nullopt;
        const TMVPaths paths = InitPaths(programDir);
        if (!paths.Writable) return std::nullopt;
        for (const fs::path& installed : ReadOnlyDataDirectories()) SeedProgramDirectory(installed, paths);
        return paths.ProgramDir;
    }();
    return dir;
}

bool IsFile(const fs::path& p)
{
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace

std::string EngineDataDir(const std::string& dataDirOption)
{
    if (!dataDirOption.empty()) return dataDirOption;
    const fs::path programDir = DefaultProgramDirectory();
    std::error_code ec;
    if (!programDir.empty() && fs::is_directory(programDir / "Data Files", ec))
        return (programDir / "Data Files").string() + "/";
    return {};
}

std::string ProgramDataFilesDir()
{
    const auto& programDir = SeededProgramDirectory();
    if (!programDir) return {};
    return (*programDir / "Data Files").string();
}

std::string ReadOnlyDataFile(const std::string& relative)
{
    for (const fs::path& installed : ReadOnlyDataDirectories())
        if (IsFile(installed / relative)) return (installed / relative).string();
    return {};
}

std::string CatalogFile(const std::string& name, const std::string& dataDirOption, const std::string& what)
{
    std::vector<fs::path> candidates;
    if (!dataDirOption.empty()) {
        const fs::path dir = fs::path(dataDirOption);
        candidates.push_back(dir / name);
        const fs::path normal = dir.lexically_normal();
        const fs::path last = normal.has_filename() ? normal.filename() : normal.parent_path().filename();
        if (last == "Data Files")
            candidates.push_back((normal.has_filename() ? normal.parent_path() : normal.parent_path().parent_path()) /
                                 name);
    } else if (const auto& programDir = SeededProgramDirectory()) {
        candidates.push_back(*programDir / name);
    }
    for (const fs::path& installed : ReadOnlyDataDirectories()) candidates.push_back(installed / name);
    std::string looked;
    for (const fs::path& c : candidates) {
        if (IsFile(c)) return c.string();
        looked += (looked.empty() ? "" : ", ") + c.string();
    }
    throw EUsageError((what.empty() ? std::string() : what + ": ") + "the catalogue " + name +
                      " is missing (looked for " + looked + ")");
}

TPlace FindPlace(const std::string& userDb, const std::string& name)
{
    const std::string wanted = Upper(Trim(name));
    std::vector<TPlace> byCity, byFull;
    try {
        TSQLiteDB db(userDb, true);
        TSQLStatement st = db.Prepare(
            "SELECT COUNTRY, CITY, LONG, LAT, ELEV, TIME_ZONE, IGC, LOCAL_CALENDAR FROM places ORDER BY COUNTRY, CITY");
        while (st.Step()) {
            TPlace p;
            p.Country = st.Text(0);
            p.City = st.Text(1);
            p.Long = st.Real(2);
            p.Lat = st.Real(3);
            p.Elev = st.IsNull(4) ? 9999.0 : st.Real(4);
            p.TimeZone = st.Real(5);
            p.IGC = st.IsNull(6) ? -1.0 : st.Real(6);
            p.LocalCalendar = static_cast<std::int32_t>(st.Int(7));
            if (Upper(Trim(p.City)) == wanted) byCity.push_back(p);
            if (Upper(Trim(p.City) + " (" + Trim(p.Country) + ")") == wanted) byFull.push_back(p);
        }
    } catch (const EMiravelError& e) {
        throw EUsageError("--place: " + userDb + ": " + e.what());
    }
    const std::vector<TPlace>& found = !byFull.empty() ? byFull : byCity;
    if (found.empty()) throw EUsageError("--place: '" + name + "' is not a place of the location database");
    if (found.size() > 1) {
        std::string list;
        for (const TPlace& p : found) list += "\n  " + p.City + " (" + p.Country + ")";
        throw EUsageError("--place: '" + name + "' names " + std::to_string(found.size()) +
                          " places; choose one as City (Country):" + list);
    }
    return found.front();
}

}  // namespace mv::cli
