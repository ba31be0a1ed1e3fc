// Delta T = ET - UT: the built-in yearly table 1620..2020 ("deltaT.dat" may
// replace it), an optional user table from the "DeltaT" directory, and the
// formulas of Chapront, Chapront-Touze & Francou (1997).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include "common/Extended.hpp"

namespace mv {

// The 852-byte record of the built-in table (and of "deltaT.dat").
struct TInternalDeltaTTable {
    static constexpr std::size_t RecordSize = 852;
    static constexpr int FirstYear = 1620;
    static constexpr int LastYear = 2020;
    std::string Version;                         // "2007" built in
    std::array<std::int16_t, 401> Values{};      // 0.01 s at January 1.0 of each year
};

// The user table (one global instance).
struct TDeltaTTable {
    static constexpr std::int32_t MaxEntries = 6000;
    std::int32_t Count = 0;
    bool Loaded = false;
    std::string FileName;      // last file given to LoadDeltaTTable, kept on failure
    std::int32_t Status = 0;   // 0 success, 1 not found, 2 syntax, 3 too much data, 4 range, 5 order
    std::int32_t LineCount = 0;
    std::array<std::pair<float, float>, MaxEntries> Entries{};  // (JD, seconds)
};

// Process-wide delta T state.
TInternalDeltaTTable& InternalDeltaTTable();
TDeltaTTable& DeltaTTable();
bool UseInternalDeltaTTable();
void SetUseInternalDeltaTTable(bool use);

// Resets the internal record to the built-in values, then replaces it from
// "deltaT.dat" in programDir when that file holds a valid record.
void InitDeltaT(const std::filesystem::path& programDir);
// Back to the start-up state with the built-in record (tests).
void ResetDeltaT();

Extended deltaT(Extended jd);  // days
Extended UTToET(Extended jd);
Extended ETToUT(Extended jd);

// Loads a user table; raises EMiravelError with the load's message on failure.
void LoadDeltaTTable(const std::string& fileName);

}  // namespace mv
