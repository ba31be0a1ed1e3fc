#include "databases/SmallBodies.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <system_error>

#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "common/ValueStream.hpp"
#include "sources/SBECS.hpp"
#include "time/JulianDate.hpp"
#include "time/TextFormats.hpp"

namespace fs = std::filesystem;

namespace mv {

namespace {

// Days since 1899-12-30 0h -> JD.
constexpr double kDateTimeEpochJD = 2415018.5;

enum class TKind { Int, Real, Text };

struct TColumn {
    const char* Name;
    TKind Kind;
    int Size;         // text length limit (0: memo)
    const char* Key;  // header key, or nullptr
};

// The table's columns in order; keyed columns name their header key.
const std::vector<TColumn>& Columns()
{
    static const std::vector<TColumn> c = {
        {"ID0", TKind::Int, 0, nullptr},
        {"ID", TKind::Int, 0, nullptr},
        {"IDStr", TKind::Text, 8, nullptr},
        {"FileName", TKind::Text, 255, nullptr},
        {"FileSize", TKind::Int, 0, nullptr},
        {"CreationDate", TKind::Text, 16, nullptr},
        {"ObjName", TKind::Text, 64, nullptr},
        {"ObjType", TKind::Int, 0, nullptr},
        {"JDStart", TKind::Real, 0, nullptr},
        {"JDEnd", TKind::Real, 0, nullptr},
        {"EpochStart", TKind::Real, 0, nullptr},
        {"EpochEnd", TKind::Real, 0, nullptr},
        {"NameDesc", TKind::Text, 0, nullptr},
        {"Remarks", TKind::Text, 0, nullptr},
        {"DataSource", TKind::Text, 255, nullptr},
        {"Copyright", TKind::Text, 255, nullptr},
        {"Discoverer", TKind::Text, 255, "DISCOVERER"},
        {"Discovered", TKind::Text, 16, "DISCOVERED"},
        {"ObjAltName", TKind::Text, 100, "ALTERNATE"},
        {"Class", TKind::Text, 100, "CLASS"},
        {"Family", TKind::Text, 100, "FAMILY"},
        {"STyp", TKind::Text, 8, "STYP"},
        {"TP", TKind::Text, 255, "TP"},
        {"Radius", TKind::Real, 0, "RAD"},
        {"Mass", TKind::Real, 0, "MASS"},
        {"Albedo", TKind::Real, 0, "ALBEDO"},
        {"GM", TKind::Real, 0, "GM"},
        {"RotPer", TKind::Real, 0, "ROTPER"},
        {"H", TKind::Real, 0, "H"},
        {"G", TKind::Real, 0, "G"},
        {"B-V", TKind::Real, 0, "B-V"},
        {"Epoch", TKind::Real, 0, "EPOCH"},
        {"ECC", TKind::Real, 0, "EC"},
        {"SMA", TKind::Real, 0, "A"},
        {"INCL", TKind::Real, 0, "IN"},
        {"LAN", TKind::Real, 0, "OM"},
        {"AOP", TKind::Real, 0, "W"},
        {"MA", TKind::Real, 0, "MA"},
        {"Period", TKind::Real, 0, "PER"},
        {"N", TKind::Real, 0, "N"},
        {"ADIST", TKind::Real, 0, "ADIST"},
        {"QR", TKind::Real, 0, "QR"},
        {"L", TKind::Real, 0, "L"},
        {"DAN", TKind::Real, 0, "DAN"},
        {"DDN", TKind::Real, 0, "DDN"},
        {"B", TKind::Real, 0, "B"},
        {"ANGMOM", TKind::Real, 0, "ANGMOM"},
        {"A1", TKind::Real, 0, "A1"},
        {"A2", TKind::Real, 0, "A2"},
        {"A3", TKind::Real, 0, "A3"},
        {"K1", TKind::Real, 0, "K1"},
        {"K2", TKind::Real, 0, "K2"},
        {"M1", TKind::Real, 0, "M1"},
        {"M2", TKind::Real, 0, "M2"},
        {"PHCOF", TKind::Real, 0, "PHCOF"},
        {"REC", TKind::Int, 0, "REC"},
    };
    return c;
}

std::string Quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

std::string UpperAscii(std::string_view s)
{
    return UpperCase(s);
}

bool SamePathIgnoringCase(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    const fs::path ca = fs::weakly_canonical(a, ec);
    const fs::path cb = fs::weakly_canonical(b, ec);
    return UpperAscii(ca.string()) == UpperAscii(cb.string());
}

std::string DirWithSeparator(const std::string& dir)
{
    if (dir.empty() || dir.back() == '/' || dir.back() == '\\') return dir;
    return dir + "/";
}

// The value of a text for a column, or nullopt when the column cannot take it.
std::optional<TSQLValue> ColumnValue(const TColumn& col, const std::string& text)
{
    switch (col.Kind) {
        case TKind::Int: {
            std::int32_t v = 0;
            if (!TryStrToInt(text, v)) return std::nullopt;
            return static_cast<std::int64_t>(v);
        }
        case TKind::Real: {
            Extended v = 0;
            if (!TryStrToFloat(text, v) || !std::isfinite(static_cast<double>(v))) return std::nullopt;
            return static_cast<double>(v);
        }
        case TKind::Text:
            if (col.Size > 0 && text.size() > static_cast<std::size_t>(col.Size)) return std::nullopt;
            return text;
    }
    return std::nullopt;
}

std::string DateText(double creationDays)
{
    return FormatDate(JDToDateTime(kDateTimeEpochJD + creationDays, 0));
}

std::string Fixed(double v, int decimals)
{
    return FloatToFixed(v, decimals);
}

}  // namespace

// ---- rows -------------------------------------------------------------------------

std::string TSmallBodyRow::Text(const std::string& column) const
{
    const auto it = Values.find(column);
    if (it == Values.end()) return {};
    if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
    if (const auto* i = std::get_if<std::int64_t>(&it->second)) return FormatMsg("%d", {static_cast<long long>(*i)});
    if (const auto* d = std::get_if<double>(&it->second)) return FloatToGeneral(*d);
    return {};
}

std::optional<double> TSmallBodyRow::Real(const std::string& column) const
{
    const auto it = Values.find(column);
    if (it == Values.end()) return std::nullopt;
    if (const auto* d = std::get_if<double>(&it->second)) return *d;
    if (const auto* i = std::get_if<std::int64_t>(&it->second)) return static_cast<double>(*i);
    return std::nullopt;
}

std::int64_t TSmallBodyRow::Int(const std::string& column) const
{
    const auto it = Values.find(column);
    if (it == Values.end()) return 0;
    if (const auto* i = std::get_if<std::int64_t>(&it->second)) return *i;
    if (const auto* d = std::get_if<double>(&it->second)) return static_cast<std::int64_t>(*d);
    return 0;
}

const std::vector<std::string>& SmallBodyColumns()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& c : Columns()) n.emplace_back(c.Name);
        return n;
    }();
    return names;
}

void CreateSmallBodySchema(TSQLiteDB& db)
{
    std::string sql = "CREATE TABLE IF NOT EXISTS SmallBodies (ID0 INTEGER PRIMARY KEY AUTOINCREMENT";
    for (const auto& c : Columns()) {
        if (std::string(c.Name) == "ID0") continue;
        sql += ", " + Quoted(c.Name) + " ";
        switch (c.Kind) {
            case TKind::Int:
                sql += "INTEGER";
                break;
            case TKind::Real:
                sql += "DOUBLE";
                break;
            case TKind::Text:
                sql += c.Size > 0 ? "VARCHAR(" + std::to_string(c.Size) + ")" : "TEXT";
                break;
        }
    }
    db.Exec(sql + ")");
    db.Exec("CREATE INDEX IF NOT EXISTS smallbodies_id ON SmallBodies (ID)");
}

std::map<std::string, TSQLValue> SmallBodyRowValues(const TSBECHeader& h, const std::string& fileName,
                                                    std::int64_t fileSize)
{
    std::map<std::string, TSQLValue> v;
    v["ID"] = static_cast<std::int64_t>(h.ObjectID);
    const std::string idStr = Windows1252ToUtf8(h.ObjectIDText);
    if (idStr.size() <= 8) v["IDStr"] = idStr;
    v["FileName"] = fileName;
    v["FileSize"] = fileSize;
    v["CreationDate"] = DateText(h.CreationDate);
    const std::string name = Windows1252ToUtf8(h.ObjectName);
    if (name.size() <= 64) v["ObjName"] = name;
    v["ObjType"] = static_cast<std::int64_t>(h.ObjectType);
    v["JDStart"] = h.JDStart;
    v["JDEnd"] = h.JDEnd;
    v["EpochStart"] = static_cast<double>(DecimalYearFromJD(h.JDStart));
    v["EpochEnd"] = static_cast<double>(DecimalYearFromJD(h.JDEnd));
    v["NameDesc"] = Windows1252ToUtf8(h.NameDescription);
    v["Remarks"] = Windows1252ToUtf8(h.Remarks);
    const std::string source = Windows1252ToUtf8(h.Source);
    if (source.size() <= 255) v["DataSource"] = source;
    const std::string rights = Windows1252ToUtf8(h.Rights);
    if (rights.size() <= 255) v["Copyright"] = rights;
    for (const auto& line : h.DataLines) {
        std::string key;
        std::string value;
        if (!SplitSBECDataLine(line, key, value)) continue;
        const std::string normalized = Windows1252ToUtf8(NormalizeSBECValue(value));
        for (const auto& col : Columns()) {
            if (col.Key == nullptr || key != col.Key) continue;
            if (auto cv = ColumnValue(col, normalized)) v[col.Name] = *cv;
            break;
        }
    }
    return v;
}

std::optional<TSBECHeader> ReadSmallBodyHeader(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> data(kSBECHeaderSize);
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (static_cast<std::size_t>(in.gcount()) != data.size()) return std::nullopt;
    TSBECHeader h;
    if (!DecodeSBECHeader(data.data(), data.size(), h)) return std::nullopt;
    return h;
}

std::string SmallBodyTypeText(std::int32_t objType)
{
    static const char* const names[4] = {"Minor planet", "Comet", "Satellite", "Spacecraft"};
    return objType >= 0 && objType <= 3 ? names[objType] : "";
}

const std::vector<std::string>& SmallBodyFilterNames()
{
    static const std::vector<std::string> names = {"All objects",
                                                   "Dwarf planets",
                                                   "Minor planets",
                                                   "Comets",
                                                   "Main-belt asteroids",
                                                   "Aten asteroids",
                                                   "Amor asteroids",
                                                   "Apollo asteroids",
                                                   "NEO",
                                                   "PHA",
                                                   "Jupiter Trojans",
                                                   "Centaures",
                                                   "TNO"};
    return names;
}

std::string SmallBodyFilter(std::string_view entry)
{
    static const std::map<std::string, std::string, std::less<>> filters = {
        {"Dwarf planets", "WHERE Class LIKE '%Dwarf Planet%'"},
        {"Minor planets", "WHERE ObjType=0"},
        {"Comets", "WHERE ObjType=1"},
        {"Main-belt asteroids", "WHERE Class LIKE '%Main-belt%'"},
        {"Aten asteroids", "WHERE Class LIKE '%Aten%'"},
        {"Amor asteroids", "WHERE Class LIKE '%Amor%'"},
        {"Apollo asteroids", "WHERE Class LIKE '%Apollo%'"},
        {"NEO", "WHERE Class LIKE '%NEO%'"},
        {"PHA", "WHERE Class LIKE '%PHA%'"},
        {"Jupiter Trojans", "WHERE Class LIKE '%Jupiter Trojan%'"},
        {"Centaures", "WHERE Class LIKE '%Centaur%'"},
        {"TNO", "WHERE Class LIKE '%TNO%'"},
    };
    const auto it = filters.find(entry);
    return it == filters.end() ? std::string() : it->second;
}

// ---- the index ------------------------------------------------------------------------

namespace {

void InsertRow(TSQLiteDB& db, const std::map<std::string, TSQLValue>& values)
{
    std::string cols;
    std::string params;
    std::vector<TSQLValue> bound;
    for (const auto& [name, value] : values) {
        if (!cols.empty()) {
            cols += ", ";
            params += ", ";
        }
        cols += Quoted(name);
        bound.push_back(value);
        params += "?" + std::to_string(bound.size());
    }
    TSQLStatement st = db.Prepare("INSERT INTO SmallBodies (" + cols + ") VALUES (" + params + ")");
    st.BindAll(bound);
    st.Run();
}

void UpdateRow(TSQLiteDB& db, std::int64_t id0, const std::map<std::string, TSQLValue>& values)
{
    // Every column is written, those the file does not give as NULL.
    std::string sets;
    std::vector<TSQLValue> bound;
    for (const auto& c : Columns()) {
        const std::string name = c.Name;
        if (name == "ID0") continue;
        const auto it = values.find(name);
        bound.push_back(it == values.end() ? TSQLValue(std::monostate{}) : it->second);
        if (!sets.empty()) sets += ", ";
        sets += Quoted(name) + " = ?" + std::to_string(bound.size());
    }
    bound.emplace_back(id0);
    TSQLStatement st = db.Prepare("UPDATE SmallBodies SET " + sets + " WHERE ID0 = ?" + std::to_string(bound.size()));
    st.BindAll(bound);
    st.Run();
}

std::optional<std::map<std::string, TSQLValue>> ValuesOfFile(const fs::path& path)
{
    const auto h = ReadSmallBodyHeader(path.string());
    if (!h) return std::nullopt;
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    return SmallBodyRowValues(*h, path.filename().string(), static_cast<std::int64_t>(size));
}

// Inserts a row for each readable file of `files` (in `dir`) that `skip` does
// not exclude, reporting each object's name and position, then "%d files
// scanned."; a file that fails is left out.
void InsertFiles(TSQLiteDB& db, const fs::path& dir, const std::vector<std::string>& files,
                 const TSmallBodyProgress& progress, const std::function<bool(const std::string&)>& skip)
{
    const int count = static_cast<int>(files.size());
    int position = 0;
    for (const auto& f : files) {
        ++position;
        if (skip(f)) continue;
        try {
            if (auto v = ValuesOfFile(dir / f)) {
                if (progress) {
                    const auto it = v->find("ObjName");
                    progress(it != v->end() ? std::get<std::string>(it->second) : f, position, count);
                }
                InsertRow(db, *v);
            }
        } catch (const std::exception&) {
        }
    }
    if (progress) progress(FormatMsg("%d files scanned.", {static_cast<long long>(count)}), count, count);
}

std::optional<double> DateTextToJD(const std::string& text)
{
    TDateTimeRec rec;
    try {
        ParseDate(text, rec);
    } catch (const EMiravelError&) {
        return std::nullopt;
    }
    rec.Hour = rec.Minute = rec.Second = 0;
    rec.TimeShift = 0;
    return static_cast<double>(JulianDay(rec));
}

}  // namespace

TSmallBodyIndex::TSmallBodyIndex(const std::string& databaseFile, const std::string& dataDir)
    : db_(databaseFile), dataDir_(DirWithSeparator(dataDir))
{
    try {
        CreateSmallBodySchema(db_);
    } catch (const EMiravelError&) {
        throw EMiravelError(kErrorOpeningDatabase);
    }
}

std::vector<std::string> TSmallBodyIndex::DataFiles() const
{
    std::vector<std::string> out;
    std::error_code ec;
    const fs::path dir = dataDir_.empty() ? fs::path(".") : fs::path(dataDir_);
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ec2;
        if (!it->is_regular_file(ec2)) continue;
        const std::string name = it->path().filename().string();
        if (name.size() >= 4 && UpperAscii(name.substr(name.size() - 4)) == ".MVD") out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

void TSmallBodyIndex::Sync(const TSmallBodyProgress& progress, const std::string& objectName)
{
    const fs::path dir = dataDir_.empty() ? fs::path(".") : fs::path(dataDir_);
    struct TKnown {
        std::int64_t ID0;
        std::string FileName;
        std::string CreationDate;
    };
    std::vector<TKnown> known;
    {
        TSQLStatement st = db_.Prepare("SELECT ID0, FileName, CreationDate FROM SmallBodies");
        while (st.Step()) known.push_back({st.Int(0), st.Text(1), st.Text(2)});
    }
    InTransaction(db_, [&] {
        // Refresh rows whose file's creation date moved by more than a day.
        for (const auto& k : known) {
            try {
                const fs::path path = dir / k.FileName;
                const auto h = ReadSmallBodyHeader(path.string());
                if (!h) continue;
                // Both dates as calendar days (the row holds the day only).
                const auto rowJD = DateTextToJD(k.CreationDate);
                const auto fileJD = DateTextToJD(DateText(h->CreationDate));
                if (rowJD && fileJD && std::fabs(*fileJD - *rowJD) <= 1.0) continue;
                if (progress) progress(Windows1252ToUtf8(h->ObjectName), 0, 0);
                if (auto v = ValuesOfFile(path)) UpdateRow(db_, k.ID0, *v);
            } catch (const std::exception&) {
                // A file that fails is left as it is.
            }
        }
        // Append files that no row names.
        InsertFiles(db_, dir, DataFiles(), progress, [&](const std::string& f) {
            return std::any_of(known.begin(), known.end(),
                               [&](const TKnown& k) { return UpperAscii(k.FileName) == UpperAscii(f); });
        });
        // Delete rows whose file is gone.
        TSQLStatement del = db_.Prepare("DELETE FROM SmallBodies WHERE ID0 = ?1");
        for (const auto& k : known) {
            std::error_code ec;
            if (!fs::exists(dir / k.FileName, ec) || k.FileName.empty()) {
                del.Bind(1, k.ID0);
                del.Run();
            }
        }
    });
    Finish(objectName);
}

void TSmallBodyIndex::Rebuild(const TSmallBodyProgress& progress, const std::string& objectName)
{
    const fs::path dir = dataDir_.empty() ? fs::path(".") : fs::path(dataDir_);
    InTransaction(db_, [&] {
        db_.Exec("DELETE FROM SmallBodies");
        InsertFiles(db_, dir, DataFiles(), progress, [](const std::string&) { return false; });
    });
    Finish(objectName);
}

void TSmallBodyIndex::Finish(const std::string& objectName)
{
    Query("All objects");
    if (!objectName.empty()) MoveToName(objectName);
}

void TSmallBodyIndex::Query(std::string_view filterEntry)
{
    filter_ = std::string(filterEntry);
    std::string sql = "SELECT * FROM SmallBodies";
    const std::string f = SmallBodyFilter(filterEntry);
    if (!f.empty()) sql += " " + f;
    sql += " ORDER BY ID, ID0";
    std::vector<TSmallBodyRow> rows;
    TSQLStatement st = db_.Prepare(sql);
    while (st.Step()) {
        TSmallBodyRow r;
        for (int i = 0; i < st.ColumnCount(); ++i) {
            if (!st.IsNull(i)) r.Values[st.ColumnName(i)] = st.Value(i);
        }
        rows.push_back(std::move(r));
    }
    rows_ = std::move(rows);
    current_ = rows_.empty() ? -1 : 0;
}

const TSmallBodyRow* TSmallBodyIndex::CurrentRow() const
{
    return current_ >= 0 ? &rows_[static_cast<std::size_t>(current_)] : nullptr;
}

void TSmallBodyIndex::MoveTo(int index)
{
    current_ = rows_.empty() ? -1 : std::clamp(index, 0, static_cast<int>(rows_.size()) - 1);
}

bool TSmallBodyIndex::MoveToName(const std::string& objName)
{
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].ObjName() == objName) {
            current_ = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

bool TSmallBodyIndex::MoveToREC(std::int64_t rec)
{
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].Values.count("REC") != 0 && rows_[i].Int("REC") == rec) {
            current_ = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

bool TSmallBodyIndex::Search(std::string_view text)
{
    const std::string t = UpperAscii(text);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (UpperAscii(rows_[i].ObjName()).find(t) != std::string::npos) {
            current_ = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

std::string TSmallBodyIndex::Caption() const
{
    return FormatMsg("Small bodies [%d objects]", {static_cast<long long>(rows_.size())});
}

std::string TSmallBodyIndex::CurrentFilePath() const
{
    const TSmallBodyRow* r = CurrentRow();
    return r == nullptr ? std::string() : dataDir_ + r->FileName();
}

// ---- display --------------------------------------------------------------------------

std::string SmallBodyEpochText(const std::optional<double>& epoch)
{
    return epoch ? Fixed(*epoch, 2) : std::string();
}

std::string SmallBodyPeriodText(const std::optional<double>& period)
{
    return period && *period != 0.0 ? Fixed(*period, 3) : std::string();
}

std::vector<TDetailSection> SmallBodyDetails(const TSmallBodyRow& row)
{
    const std::string deg = DegreeSign;
    std::vector<TDetailSection> out;
    const auto positive = [&](TDetailSection& s, const char* label, const char* col, int decimals,
                              const std::string& unit) {
        const auto v = row.Real(col);
        if (!v || !(*v > 0.0)) return;
        s.Rows.push_back({label, (decimals < 0 ? FloatToGeneral(*v) : Fixed(*v, decimals)) + unit});
    };
    const auto nonZero = [&](TDetailSection& s, const char* label, const char* col) {
        const auto v = row.Real(col);
        if (!v || *v == 0.0) return;
        s.Rows.push_back({label, FloatToGeneral(*v)});
    };
    const auto text = [&](TDetailSection& s, const char* label, const char* col) {
        const std::string v = row.Text(col);
        if (!v.empty()) s.Rows.push_back({label, v});
    };

    TDetailSection phys{"Physical Data", {}};
    positive(phys, "GM", "GM", -1, "");
    if (const auto r = row.Real("Radius"); r && *r > 0.0) {
        // At most 2 decimals: rounded to 2 decimals, trailing zeros dropped.
        phys.Rows.push_back({"Radius", FloatToGeneral(std::round(*r * 100.0) / 100.0) + " km"});
    }
    positive(phys, "Rotation period", "RotPer", 3, " d");
    positive(phys, "Absolute magnitude (H)", "H", 2, "");
    positive(phys, "Magnitude Slope (G)", "G", 3, "");
    positive(phys, "Color index (B-V)", "B-V", 3, "");
    positive(phys, "Geometric albedo", "Albedo", 4, "");
    nonZero(phys, "Total magnitude (M1)", "M1");
    nonZero(phys, "Total magnitude slope (k1)", "K1");
    nonZero(phys, "Nuclear magnitude (M2)", "M2");
    nonZero(phys, "Nuclear magnitude slope (k2)", "K2");
    nonZero(phys, "Nuclear phase coefficient", "PHCOF");
    text(phys, "Spectral class", "STyp");

    TDetailSection orb{"Osculating Orbial Elements", {}};
    positive(orb, "Epoch", "Epoch", -1, "");
    positive(orb, "Semi major axis", "SMA", 4, " AU");
    positive(orb, "Period [Julian yrs]", "Period", -1, "");
    positive(orb, "Inclination", "INCL", 4, deg);
    positive(orb, "Eccentricity", "ECC", 4, "");
    positive(orb, "Lon. of ascending node", "LAN", 4, deg);
    positive(orb, "Argument of perihelion", "AOP", 4, deg);
    text(orb, "Passage of perihelion", "TP");
    positive(orb, "Aphelion distance", "ADIST", 4, " AU");
    positive(orb, "Mean anomaly", "MA", 4, deg);

    TDetailSection others{"Others", {}};
    text(others, "Discoverer", "Discoverer");
    text(others, "Discovered", "Discovered");
    text(others, "Alternate", "ObjAltName");
    text(others, "Classification", "Class");
    text(others, "Family", "Family");
    text(others, "Notes", "Remarks");
    text(others, "Source of data", "DataSource");

    for (auto* s : {&phys, &orb, &others}) {
        if (!s->Rows.empty()) out.push_back(std::move(*s));
    }
    return out;
}

// ---- installing ---------------------------------------------------------------------------

std::vector<TInstalledFile> InstallDataFiles(const std::vector<std::string>& files, const std::string& dataDir,
                                             bool removeSources, const TSmallBodyProgress& progress)
{
    std::vector<TInstalledFile> installed;
    const fs::path dir = dataDir.empty() ? fs::path(".") : fs::path(dataDir);
    std::error_code ec;
    const fs::path canonicalDir = fs::weakly_canonical(dir, ec);
    int position = 0;
    for (const auto& file : files) {
        ++position;
        const auto h = ReadSmallBodyHeader(file);
        if (!h) continue;
        TInstalledFile item;
        item.ObjectName = Windows1252ToUtf8(h->ObjectName);
        for (const auto& line : h->DataLines) {
            std::string key;
            std::string value;
            if (SplitSBECDataLine(line, key, value) && key == "REC") {
                if (!TryStrToInt(value, item.Rec)) item.Rec = 0;
                break;
            }
        }
        // SBECFileNameOf keeps only digits and Latin letters, so the name has
        // no separator and no "..": the target lies in the data directory.
        const std::string targetName = SBECFileNameOf(h->ObjectName);
        const fs::path target = dir / targetName;
        if (fs::weakly_canonical(target, ec).parent_path() != canonicalDir) continue;
        if (progress) progress("Adding " + item.ObjectName, position, static_cast<int>(files.size()));
        const fs::path source(file);
        if (!SamePathIgnoringCase(source, target)) {
            std::error_code cec;
            fs::copy_file(source, target, fs::copy_options::overwrite_existing, cec);
            if (cec) continue;
        }
        item.Target = target.string();
        installed.push_back(item);
        if (removeSources) {
            std::error_code pec;
            const fs::path sourceDir = fs::weakly_canonical(source, pec).parent_path();
            if (!pec && sourceDir != canonicalDir) fs::remove(source, pec);
        }
    }
    return installed;
}

}  // namespace mv
