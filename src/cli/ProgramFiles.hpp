// Where mvcli finds its files. Like the desktop program it uses the per-user
// program directory (store/Paths.hpp), seeded from the installed read-only
// data the first time a command needs a catalogue; --data-dir DIR overrides
// it: the engine's data directory (small-body and JPL files) is then DIR, and
// the catalogues are looked for in DIR (and in its parent when DIR is a
// program directory's "Data Files"), then in the installed data, never in the
// user's own directory.
#pragma once

#include <string>

namespace mv {
struct TPlace;
}

namespace mv::cli {

// The engine's data directory: --data-dir when given; else the per-user
// program directory's "Data Files" when it exists (it is not made for a
// calculation that needs no files); else "" (the current directory).
std::string EngineDataDir(const std::string& dataDirOption);

// The per-user program directory's "Data Files" directory, made and seeded
// when needed; empty when there is no writable program directory.
std::string ProgramDataFilesDir();

// The first read-only data directory holding relative (a file); empty when none does.
std::string ReadOnlyDataFile(const std::string& relative);

// A catalogue file ("mv.db", "user.db") as described above. Raises
// EUsageError naming the places looked at when none holds it. what: the
// command or option that needs it, for the message.
std::string CatalogFile(const std::string& name, const std::string& dataDirOption, const std::string& what);

// The place of the location database that --place NAME names: the city
// compared without letter case, or "City (Country)" (both compared without
// letter case). EUsageError for an unknown name and for a name that matches
// several places (listed as "City (Country)").
TPlace FindPlace(const std::string& userDb, const std::string& name);

}  // namespace mv::cli
