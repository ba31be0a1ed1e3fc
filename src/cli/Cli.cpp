#include "cli/Cli.hpp"
#include "cli/DocCommand.hpp"

#include <functional>
#include <map>
#include <ostream>

namespace mv::cli {

namespace {

struct Subcommand {
    std::function<int(const std::vector<std::string>&, std::ostream&, std::ostream&)> run;
    const char* summary;
};

const std::map<std::string, Subcommand>& Subcommands()
{
    static const std::map<std::string, Subcommand> table = {
        {"table", {TableCommand, "table [options]   one ephemeris over a list of instants (see mvcli table --help)"}},
        {"date", {DateCommand, "date TEXT | date --jd JD [--shift S]   convert a date/time text and a Julian date"}},
        {"events",
         {EventsCommand,
          "events --kind KIND [options]   equinoxes, lunar phases, passages, conjunctions, rises ... (see mvcli events "
          "--help)"}},
        {"script",
         {ScriptCommand, "script FILE | script --text TEXT   run a time control script and print its date/time list"}},
        {"chart",
         {ChartCommand, "chart --out FILE [options]   the star chart of a run as a picture (see mvcli chart --help)"}},
        {"doc", {DocCommand, "doc FILE [table options]   print the grid of an ephemeris document or template"}},
        {"places",
         {PlacesCommand,
          "places QUERY [--contains] [--favorites]   places of the location database (see mvcli places --help)"}},
        {"smallbody",
         {SmallBodyCommand,
          "smallbody OBJECT... --from Y --to Y | smallbody --list QUERY   small-body data files from orbital elements "
          "(see mvcli smallbody --help)"}},
        {"stars", {StarsCommand, "stars QUERY   search the Bright Star Catalogue (see mvcli stars --help)"}},
        {"calendars",
         {CalendarsCommand,
          "calendars --jd JD | calendars --from NAME --date Y-M-D   convert between the eight calendars"}},
    };
    return table;
}

void PrintHelp(std::ostream& out)
{
    out << "mvcli " MV_VERSION
           " - Miravel Ephemeris on the command line\n\n"
           "Usage: mvcli [--help] [--version] COMMAND [ARGS]\n\n"
           "Commands:\n";
    for (const auto& [name, cmd] : Subcommands()) out << "  " << cmd.summary << "\n";
    out << "\nOptions:\n"
           "  --help      show this help and exit\n"
           "  --version   show the version and exit\n";
}

}  // namespace

int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        PrintHelp(out);
        return args.empty() ? 1 : 0;
    }
    if (args[0] == "--version") {
        out << "mvcli " MV_VERSION "\n";
        return 0;
    }
    auto it = Subcommands().find(args[0]);
    if (it == Subcommands().end()) {
        err << "mvcli: unknown command '" << args[0] << "' (see mvcli --help)\n";
        return 2;
    }
    std::vector<std::string> rest(args.begin() + 1, args.end());
    return it->second.run(rest, out, err);
}

}  // namespace mv::cli
