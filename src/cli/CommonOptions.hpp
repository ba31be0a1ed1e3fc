// Options shared by the mvcli subcommands that calculate: the observer, the
// time scale and the instants of the date/time list.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/Extended.hpp"

namespace mv {
class TEphemeris;
class TObserverData;
}  // namespace mv

namespace mv::cli {

// A bad argument: the message goes to stderr and the command exits with 2.
class EUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TCommonOptions {
    // Observer (degrees, longitude EAST positive as users type it).
    std::optional<Extended> Latitude, LongitudeEast, Elevation, Pressure, Temperature;
    std::optional<std::string> Place;
    std::optional<std::int32_t> TimeZone;
    // Time scale of the list and its time shift (seconds).
    bool UseET = false;
    std::int32_t TimeShift = 0;
    // Instants: none given (the engine's default list), a JD list, an
    // equidistant series from Start, or a time control script (from a file
    // or given as text) that sets the list, its time scale and time shift.
    enum class TInstants { Default, JDList, Series, Script } Instants = TInstants::Default;
    std::vector<std::string> JDs;
    std::string ScriptFile, ScriptText;
    std::string Start, Step;
    std::int32_t Count = 0;
    std::string DataDir;
    // An ephemeris document whose request the options then override; with
    // it the time scale and time shift apply only when given.
    std::string DocFile;
    bool UseETGiven = false, TimeShiftGiven = false;
};

// The items of a comma-separated list, each trimmed (an empty text gives one empty item).
std::vector<std::string> SplitList(const std::string& text, char separator = ',');

// The value of option args[i] (i is advanced); EUsageError when it is missing.
std::string OptionValue(const std::vector<std::string>& args, std::size_t& i);

// When args[i] is a common option, reads it (and its value) into o, advances
// i past it and returns true. Raises EUsageError for a bad value.
bool ParseCommonOption(const std::vector<std::string>& args, std::size_t& i, TCommonOptions& o);

// Sets the observer's place, coordinates, weather and time zone from o; a
// value out of range raises EUsageError with the system's message.
void ApplyObserverOptions(const TCommonOptions& o, TObserverData& obs);

// The text of a script file; EUsageError when it cannot be read.
std::string ReadScriptFile(const std::string& fileName);

// Sets the engine's observer and date/time list from o. Bad values (an
// observer coordinate out of range, a JD outside the valid range, too many
// instants, a failing script with its "Error [Line n]: ..." line) raise
// EUsageError with the system's message.
void ApplyCommonOptions(const TCommonOptions& o, TEphemeris& eph);

// Help text of the common options.
const char* CommonOptionsHelp();

}  // namespace mv::cli
