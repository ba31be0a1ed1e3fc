#include "databases/SQLiteDB.hpp"

#include <sqlite3.h>

#include "common/Errors.hpp"

namespace mv {

namespace {

[[noreturn]] void Fail(sqlite3* db)
{
    throw EMiravelError(db != nullptr ? sqlite3_errmsg(db) : "SQLite error");
}

}  // namespace

// ---- statement ------------------------------------------------------------

TSQLStatement::TSQLStatement(sqlite3* db, std::string_view sql) : db_(db)
{
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
        Fail(db);
    }
}

TSQLStatement::~TSQLStatement()
{
    sqlite3_finalize(stmt_);
}

TSQLStatement::TSQLStatement(TSQLStatement&& other) noexcept : db_(other.db_), stmt_(other.stmt_)
{
    other.stmt_ = nullptr;
}

void TSQLStatement::Bind(int index, const TSQLValue& value)
{
    if (std::holds_alternative<std::int64_t>(value)) {
        Bind(index, std::get<std::int64_t>(value));
    } else if (std::holds_alternative<double>(value)) {
        Bind(index, std::get<double>(value));
    } else if (std::holds_alternative<std::string>(value)) {
        Bind(index, std::string_view(std::get<std::string>(value)));
    } else {
        BindNull(index);
    }
}

void TSQLStatement::BindNull(int index)
{
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) Fail(db_);
}

void TSQLStatement::Bind(int index, std::int64_t value)
{
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) Fail(db_);
}

void TSQLStatement::Bind(int index, double value)
{
    if (sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) Fail(db_);
}

void TSQLStatement::Bind(int index, std::string_view value)
{
    if (sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK) {
        Fail(db_);
    }
}

void TSQLStatement::BindAll(const std::vector<TSQLValue>& values)
{
    for (std::size_t i = 0; i < values.size(); ++i) Bind(static_cast<int>(i + 1), values[i]);
}

bool TSQLStatement::Step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(db_);
}

void TSQLStatement::Run()
{
    while (Step()) {
    }
    Reset();
}

void TSQLStatement::Reset()
{
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int TSQLStatement::ColumnCount() const
{
    return sqlite3_column_count(stmt_);
}

std::string TSQLStatement::ColumnName(int i) const
{
    const char* n = sqlite3_column_name(stmt_, i);
    return n != nullptr ? n : "";
}

bool TSQLStatement::IsNull(int i) const
{
    return sqlite3_column_type(stmt_, i) == SQLITE_NULL;
}

std::int64_t TSQLStatement::Int(int i) const
{
    return sqlite3_column_int64(stmt_, i);
}

double TSQLStatement::Real(int i) const
{
    return sqlite3_column_double(stmt_, i);
}

std::string TSQLStatement::Text(int i) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    if (p == nullptr) return {};
    return std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)));
}

TSQLValue TSQLStatement::Value(int i) const
{
    switch (sqlite3_column_type(stmt_, i)) {
        case SQLITE_INTEGER:
            return Int(i);
        case SQLITE_FLOAT:
            return Real(i);
        case SQLITE_NULL:
            return std::monostate{};
        default:
            return Text(i);
    }
}

// ---- database -------------------------------------------------------------

TSQLiteDB::TSQLiteDB(const std::string& fileName, bool readOnly)
{
    const int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (sqlite3_open_v2(fileName.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw EMiravelError(kErrorOpeningDatabase);
    }
    sqlite3_busy_timeout(db_, 2000);
    // Opening is lazy in SQLite: read the schema now so that a file that is
    // not a database fails here rather than at the first query.
    if (sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw EMiravelError(kErrorOpeningDatabase);
    }
}

TSQLiteDB::~TSQLiteDB()
{
    sqlite3_close(db_);
}

void TSQLiteDB::Exec(std::string_view sql)
{
    const std::string s(sql);
    char* err = nullptr;
    if (sqlite3_exec(db_, s.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err != nullptr ? err : "SQLite error";
        sqlite3_free(err);
        throw EMiravelError(msg);
    }
}

TSQLStatement TSQLiteDB::Prepare(std::string_view sql)
{
    return TSQLStatement(db_, sql);
}

std::int64_t TSQLiteDB::LastInsertRowId() const
{
    return sqlite3_last_insert_rowid(db_);
}

int TSQLiteDB::Changes() const
{
    return sqlite3_changes(db_);
}

TSQLValue TSQLiteDB::Scalar(std::string_view sql, const std::vector<TSQLValue>& params)
{
    TSQLStatement st(db_, sql);
    st.BindAll(params);
    if (!st.Step()) return std::monostate{};
    return st.Value(0);
}

bool TSQLiteDB::HasTable(std::string_view name)
{
    const TSQLValue v =
        Scalar("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE", {std::string(name)});
    return std::holds_alternative<std::int64_t>(v) && std::get<std::int64_t>(v) > 0;
}

void TSQLiteDB::Rollback()
{
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

std::string EscapeLike(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace mv
