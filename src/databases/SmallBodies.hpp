// The small-body index: the table `SmallBodies` of "mv.db", one row per
// small-body data file ("*.mvd", sources/SBECS.hpp) of the data directory.
//
// SyncSmallBodies brings the table up to date with the directory (refreshes
// rows whose file's creation date moved by more than one day, appends new
// files, deletes rows of vanished files); RebuildSmallBodies empties it and
// indexes every file again; InstallDataFiles copies chosen files into the data
// directory under the name derived from their object names. Progress is
// reported through a callback (the dialogs show it and pause as they like).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "databases/DetailRows.hpp"
#include "databases/SQLiteDB.hpp"

namespace mv {

struct TSBECHeader;

// Progress: a text (object name or "N files scanned."), position and maximum.
using TSmallBodyProgress = std::function<void(const std::string& text, int position, int maximum)>;

// One row of `SmallBodies`: column name -> value (NULL columns absent).
struct TSmallBodyRow {
    std::map<std::string, TSQLValue> Values;

    std::string Text(const std::string& column) const;  // "" for NULL
    std::optional<double> Real(const std::string& column) const;
    std::int64_t Int(const std::string& column) const;  // 0 for NULL

    std::string ObjName() const { return Text("ObjName"); }
    std::string FileName() const { return Text("FileName"); }
    std::int32_t ObjType() const { return static_cast<std::int32_t>(Int("ObjType")); }
};

// The table's columns in their order (ID0 first).
const std::vector<std::string>& SmallBodyColumns();
// Creates `SmallBodies` when missing.
void CreateSmallBodySchema(TSQLiteDB& db);

// The row values of a data file's header (column -> value) with FileName and
// FileSize from the directory entry. Keyed lines "key = value" are split at
// their first "=", numeric-looking values normalised (".5D-3" ->
// "0.5E-3"); a value that its column cannot take is left out.
std::map<std::string, TSQLValue> SmallBodyRowValues(const TSBECHeader& header, const std::string& fileName,
                                                    std::int64_t fileSize);
// Reads a file's header; nullopt when it cannot be read or its magic is not
// "MVD00001".
std::optional<TSBECHeader> ReadSmallBodyHeader(const std::string& path);

// "Minor planet", "Comet", "Satellite", "Spacecraft" for 0 .. 3, else "".
std::string SmallBodyTypeText(std::int32_t objType);

// The object-type list of the dialog, in order, and the filter line of an
// entry ("" for "All objects" and unknown entries).
const std::vector<std::string>& SmallBodyFilterNames();
std::string SmallBodyFilter(std::string_view entry);

class TSmallBodyIndex {
public:
    // Opens (creating when needed) the database file and the table. Raises
    // EMiravelError("Error opening database.") when it cannot be opened.
    TSmallBodyIndex(const std::string& databaseFile, const std::string& dataDir);

    // Brings the table up to date with the data directory (see above);
    // errors on single files are ignored. Then runs the query "All objects"
    // and moves to the first row, or to the row of objectName when given.
    void Sync(const TSmallBodyProgress& progress = {}, const std::string& objectName = {});
    // Empties the table and indexes every valid data file again; then as Sync.
    void Rebuild(const TSmallBodyProgress& progress = {}, const std::string& objectName = {});

    // Runs the query with the filter of a list entry, ORDER BY ID.
    void Query(std::string_view filterEntry);
    const std::vector<TSmallBodyRow>& Rows() const { return rows_; }
    int Current() const { return current_; }
    const TSmallBodyRow* CurrentRow() const;
    void MoveTo(int index);
    bool MoveToName(const std::string& objName);
    bool MoveToREC(std::int64_t rec);
    // Moves to the first row whose object name contains text (ignoring the
    // case of ASCII letters); returns whether one was found.
    bool Search(std::string_view text);
    // "Small bodies [N objects]".
    std::string Caption() const;
    // The data file of the current row: data directory + FileName.
    std::string CurrentFilePath() const;

    const std::string& DataDir() const { return dataDir_; }
    TSQLiteDB& Database() { return db_; }

private:
    std::vector<std::string> DataFiles() const;
    void Finish(const std::string& objectName);

    TSQLiteDB db_;
    std::string dataDir_;
    std::string filter_ = "All objects";
    std::vector<TSmallBodyRow> rows_;
    int current_ = -1;
};

// List texts of a row: "From"/"To" (2 decimals), "Period" (3 decimals, "" for 0).
std::string SmallBodyEpochText(const std::optional<double>& epoch);
std::string SmallBodyPeriodText(const std::optional<double>& period);

// The three detail tables "Physical Data", "Osculating Orbial Elements" and
// "Others", each with only the rows whose value is set (numbers above 0;
// M1, K1, M2, K2, PHCOF only different from 0; texts not empty). A table
// without rows is left out.
std::vector<TDetailSection> SmallBodyDetails(const TSmallBodyRow& row);

// One installed file.
struct TInstalledFile {
    std::string ObjectName;
    std::int32_t Rec = 0;  // header key REC (0 when it does not convert)
    std::string Target;    // path in the data directory
};

// Installs data files: for each file whose header reads, the target is the
// data directory + SBECFileNameOf(object name); when it differs from the
// chosen path (ignoring case) the file is copied over the target (a failed
// copy skips the file). removeSources: delete each chosen file outside the
// data directory after copying (the caller decides, e.g. not for removable
// media). The target always stays inside the data directory.
std::vector<TInstalledFile> InstallDataFiles(const std::vector<std::string>& files, const std::string& dataDir,
                                             bool removeSources = false, const TSmallBodyProgress& progress = {});

}  // namespace mv
