// Delta T = ET - UT: the built-in yearly table 1620..2020 ("deltaT.dat" may
// replace it) continued by the observed values 2021..2026 and an
// extrapolation, an optional user table from the "DeltaT" directory, and the
// formulas of Chapront, Chapront-Touze & Francou (1997).
//
// Process-wide state: the internal record, the user table and the
// UseInternalDeltaTTable switch live in DeltaT.cpp and nowhere else.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include "common/Extended.hpp"

namespace mv {

// The 852-byte record of the built-in table (and of "deltaT.dat").
// Layout (integers little-endian):
//   0   32  header: length byte 31 + "Miravel Ephemeris delta T table"
//   32   9  reserved (zero)
//   41   5  version: length byte + up to four characters
//   46   4  reserved (zero)
//   50 802  401 signed 16-bit values, 0.01 s at January 1.0 of 1620..2020
struct TInternalDeltaTTable {
    static constexpr std::size_t RecordSize = 852;
    static constexpr std::size_t HeaderOffset = 0;
    static constexpr std::size_t VersionOffset = 41;
    static constexpr std::size_t ValuesOffset = 50;
    static constexpr int FirstYear = 1620;
    static constexpr int LastYear = 2020;
    std::string Version;                     // "2026" built in
    std::array<std::int16_t, 401> Values{};  // 0.01 s at January 1.0 of each year

    bool operator==(const TInternalDeltaTTable&) const = default;
};

// Header text of the record (without its length byte).
inline constexpr const char* DeltaTRecordHeader = "Miravel Ephemeris delta T table";
// File name of the replacement record in the program directory.
inline constexpr const char* DeltaTRecordFileName = "deltaT.dat";
// Subdirectory of the program directory holding the user tables.
inline constexpr const char* DeltaTDirectoryName = "DeltaT";
// User table name assumed when a document names none.
inline constexpr const char* DefaultDeltaTTableName = "JPL HORIZONS";

// The user table (one global instance).
struct TDeltaTTable {
    static constexpr std::int32_t MaxEntries = 6000;
    std::int32_t Count = 0;
    bool Loaded = false;
    std::string FileName;     // last file given to LoadDeltaTTable, kept on failure
    std::int32_t Status = 0;  // 0 success, 1 not found, 2 syntax, 3 too much data, 4 range, 5 order
    std::int32_t LineCount = 0;
    std::array<std::pair<float, float>, MaxEntries> Entries{};  // (JD, seconds), keys in single precision
};

// Process-wide delta T state.
TInternalDeltaTTable& InternalDeltaTTable();
TDeltaTTable& DeltaTTable();
bool UseInternalDeltaTTable();
void SetUseInternalDeltaTTable(bool use);

// The built-in record: version "2026" and the yearly values 1620..2020
// (observed from 2008 on).
TInternalDeltaTTable BuiltInDeltaTTable();
// The record in its 852-byte file layout (version cut to four characters).
std::array<std::uint8_t, TInternalDeltaTTable::RecordSize> DeltaTRecordBytes(const TInternalDeltaTTable& table);
// Reads a record from the first 852 bytes of data. Returns false, leaving
// table unchanged, when fewer bytes are given or the header (length byte and
// text) is not the built-in one. A version length byte above 4 reads 4.
bool DeltaTRecordFromBytes(const std::uint8_t* data, std::size_t size, TInternalDeltaTTable& table);

// Resets the internal record to the built-in values, then replaces it from
// "deltaT.dat" in programDir when that file holds a valid record (a missing,
// short, foreign or unreadable file is ignored). UseInternalDeltaTTable
// becomes true and the user table empty.
void InitDeltaT(const std::filesystem::path& programDir);
// Back to the start-up state with the built-in record (tests).
void ResetDeltaT();

// The three sources, in seconds.
// Internal table at decimal year y (1620 <= y), linear between January 1.0
// values: the record 1620..2020, then the built-in observed values
// 2021..2026 (IERS/USNO), then the long-term parabola of Morrison &
// Stephenson (2004), -20 + 32 ((y - 1820) / 100)^2 s, joined to the 2026 value
// and rate by a cubic correction fading out by 2126 (the parabola alone after).
Extended InternalTableDeltaTSeconds(Extended year);
// User table at jd: linear between entries, end values held outside; 0 when
// no table is loaded.
Extended UserTableDeltaTSeconds(Extended jd);
// Chapront, Chapront-Touze & Francou (1997), t = (y - 2000) / 100:
// y >= 948: 102 + 102 t + 25.3 t^2; y < 948: 2177 + 497 t + 44.1 t^2.
Extended FormulaDeltaTSeconds(Extended year);

// Delta T at jd in days: the internal table from 1620 on when
// UseInternalDeltaTTable, else a loaded user table (any date), else the
// formulas. The tables are good to their own precision (0.01 s internal);
// the formulas to some tens of seconds in recent centuries.
Extended deltaT(Extended jd);
// jd + deltaT(jd) and jd - deltaT(jd): delta T is taken at the argument in
// both directions (no iteration), so UTToET(ETToUT(jd)) differs from jd by the
// change of delta T over an interval of delta T.
Extended UTToET(Extended jd);
Extended ETToUT(Extended jd);

// Loads a user table; raises EMiravelError with the load's message on failure.
// Format: one "key: value" pair per line, "!" starts a comment; key a year
// (-3000..3000) or a JD (625000..2817000), value delta T in seconds; keys
// strictly ascending after rounding to single precision; at most 6000 entries.
void LoadDeltaTTable(const std::string& fileName);
// The load's error text for a status code (1..5), line number and file name.
std::string DeltaTTableMessage(std::int32_t status, std::int32_t line, const std::string& fileName);

}  // namespace mv
