// mvcli: the command-line front end. Subcommands register themselves in the
// table of Cli.cpp; each takes its arguments and the two output streams and
// returns the exit status.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace mv::cli {

int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Subcommands.
int TableCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int DateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int EventsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int CalendarsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int ChartCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int PlacesCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int StarsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int ScriptCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int SmallBodyCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace mv::cli
