// Builders of the shipped catalogue files from the published sources kept
// under data/ (run by the build through tools/catalogs):
//   "mv.db"       `bsc` and `BSCNotes` from bsc5/catalog.dat and notes.dat,
//                 an empty `SmallBodies`;
//   "user.db"     `places` from places/places.csv, `IGCRules` from
//                 places/gregorian_reform.csv;
//   "faint.dat"   from stars/stars.csv (rows matched to a BSC star left out,
//                 the chart draws those from `bsc`);
//   "deepsky.dat" from deepsky/deepsky.csv (every row).
// Each builder writes a temporary file and renames it over the target, so a
// failed build leaves no half-written file. Raise EMiravelError on a missing
// or malformed source.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mv {

struct TBuildCounts {
    std::size_t Rows = 0;   // rows or records written (bsc, places, faint stars, objects)
    std::size_t Rows2 = 0;  // second table (BSCNotes, IGCRules), source rows skipped (faint)
};

// Splits one CSV line (RFC 4180 quotes, "" inside quotes).
std::vector<std::string> SplitCsvLine(std::string_view line);

TBuildCounts BuildMvDatabase(const std::string& bsc5Dir, const std::string& outFile);
TBuildCounts BuildUserDatabase(const std::string& placesDir, const std::string& outFile);
TBuildCounts BuildFaintStarsFile(const std::string& starsCsv, const std::string& outFile);
TBuildCounts BuildDeepSkyFile(const std::string& deepskyCsv, const std::string& outFile);

}  // namespace mv
