// MVPaths: the program's directories, the proof that the program may write
// in them, the Temporary clean-up and the first-start seeding from the
// installed read-only data.
//
// The "program directory" is a per-user data directory (the platform's
// application-data location, $XDG_DATA_HOME/miravel-ephemeris or
// ~/.local/share/miravel-ephemeris); the programs accept --data-dir to use
// another one and hand it to InitPaths. Below it:
//   Documents     documents and templates ("standard.mvt")
//   Temporary     transient files ("layout.tmp", "temp.mv"), emptied at the end
//   DeltaT        delta T tables
//   Data Files    small-body data files ("*.mvd"); the engine's data directory
// and the configuration store "mv.ini".
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mv {

inline constexpr const char* ConfigFileName = "mv.ini";
inline constexpr const char* ProgramDirName = "miravel-ephemeris";

// The directories, absolute and lexically normal (no trailing separator; the
// privileges message shows the program directory with one).
struct TMVPaths {
    std::filesystem::path ProgramDir;
    std::filesystem::path Documents;
    std::filesystem::path Temporary;
    std::filesystem::path DeltaT;
    std::filesystem::path DataFiles;
    std::filesystem::path ConfigFile;  // ProgramDir / "mv.ini"
    bool Writable = false;             // result of the access proof
};

// The per-user program directory: $XDG_DATA_HOME/miravel-ephemeris when that
// variable holds an absolute path, else $HOME/.local/share/miravel-ephemeris
// (the home directory from the user database when HOME is unset or relative).
std::filesystem::path DefaultProgramDirectory();
// The same rule on given values (nullptr = unset); empty when no home is known.
std::filesystem::path DefaultProgramDirectory(const char* xdgDataHome, const char* home);

// Computes the directories below programDir, creates the missing ones (the
// program directory itself with its parents first, then Documents,
// Temporary, DeltaT and Data Files, stopping at the first failure) and, when
// all exist, runs CanWriteIn on the program directory and the four
// subdirectories in this order; Writable is true only when all succeed.
TMVPaths InitPaths(const std::filesystem::path& programDir);

// The access proof: in an existing directory, creates "tmp~.dat" (a stray one
// is overwritten; a stray link is removed, never followed), writes 32 bytes
// (sixteen 16-bit words 0xAAAA), closes it, reads them back, closes it and
// deletes it. True when every step succeeded.
bool CanWriteIn(const std::filesystem::path& dir);

// Deletes every file (anything not a directory) in Temporary; errors are ignored.
void ClearTemporary(const TMVPaths& paths);

// The start-up message shown when Writable is false.
std::string PrivilegesMessage(const TMVPaths& paths);

// First-start seeding: files of the installed data directory copied into the
// user's directories, never over a file that is already there.
enum class TSeedTarget { ProgramDir, Documents, Temporary, DeltaT, DataFiles };

struct TSeedRule {
    std::string_view SourceDir;  // below the installed data directory
    std::string_view Pattern;    // file name pattern, '*' and '?' wildcards, ASCII case ignored
    TSeedTarget Target;
};

// DeltaT/* -> DeltaT, scripts/*.tct and documents/*.mvt, *.mv -> Documents,
// the catalogue databases *.db and star files *.dat of the top level -> the
// program directory, the default small-body data files smallbodies/*.mvd ->
// Data Files.
std::span<const TSeedRule> SeedRules();

struct TSeedResult {
    int Copied = 0;                             // files copied
    int Kept = 0;                               // files the user already had
    std::vector<std::filesystem::path> Failed;  // targets that could not be written
};

// Applies SeedRules() (or the given rules). A missing source directory is
// skipped; a failed copy leaves no partial file and is listed in Failed.
TSeedResult SeedProgramDirectory(const std::filesystem::path& installedDataDir, const TMVPaths& paths);
TSeedResult SeedProgramDirectory(const std::filesystem::path& installedDataDir, const TMVPaths& paths,
                                 std::span<const TSeedRule> rules);

// ---- the read-only data shipped with the programs ----
//
// An installed copy keeps it in <prefix>/share/miravel-ephemeris, found from
// the executable's own place (<prefix>/bin), so a tree moved elsewhere as a
// whole keeps working. A program run from its build tree reads the build's
// generated files (databases, star files) and the repository's data/ instead.

// Where the build put things (absolute paths; set by the build system).
struct TDataLayout {
    std::filesystem::path BinToData;                   // e.g. "../share/miravel-ephemeris", relative to bin
    std::filesystem::path BuildDir;                    // the build tree
    std::vector<std::filesystem::path> BuildTreeData;  // searched in order when run from the build tree
};

// The layout this build was configured with.
const TDataLayout& BuiltDataLayout();

// The running program's file (/proc/self/exe, symbolic links resolved);
// empty when it cannot be told.
std::filesystem::path ExecutablePath();

// The read-only data directories, searched in order. The installed directory
// (executable's directory / BinToData) wins whenever it exists; else a
// program inside the build tree uses BuildTreeData; else the installed
// directory is still returned (missing files are then reported by name).
std::vector<std::filesystem::path> ReadOnlyDataDirectories(const std::filesystem::path& executable,
                                                           const TDataLayout& layout);
// The same for the running program and this build's layout.
std::vector<std::filesystem::path> ReadOnlyDataDirectories();

// dirs[i] / relative for the first directory holding that regular file;
// empty when none does.
std::filesystem::path FindDataFile(std::span<const std::filesystem::path> dirs, const std::filesystem::path& relative);

// The data files a complete installation holds (relative to the data
// directory): the catalogue databases, the star chart's files, the standard
// template and the acknowledgements.
std::span<const std::string_view> RequiredDataFiles();

// The required files that neither the user's directories (where seeding put
// them) nor any data directory hold; each is named as it belongs in the first
// data directory.
std::vector<std::filesystem::path> MissingDataFiles(std::span<const std::filesystem::path> dirs, const TMVPaths& paths);

// The message for missing data files (one or more, each on its own line).
std::string MissingDataFilesMessage(std::span<const std::filesystem::path> files);

// Wildcard match of a file name ('*' any run, '?' one character; ASCII
// letters without case).
bool MatchesFilePattern(std::string_view name, std::string_view pattern);

}  // namespace mv
