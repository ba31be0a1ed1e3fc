// mvcli script: runs a time control script and prints the date/time list it
// builds, one "index,jd,text" line per item (jd with 8 decimals, text the
// local date and time in the list's time shift); the information line of the
// run goes to stderr. A failing script exits with 1, a bad argument with 2.
#include <ostream>

#include "cli/Cli.hpp"
#include "cli/CommonOptions.hpp"
#include "common/MessageFormat.hpp"
#include "engine/Observer.hpp"
#include "timecontrol/TimeControl.hpp"

namespace mv::cli {

namespace {

const char* kScriptHelp =
    "Usage: mvcli script FILE [options]\n"
    "       mvcli script --text TEXT [options]\n"
    "Runs a time control script (\"begin ... end;\") and prints the date/time list it builds,\n"
    "one line per item: index,jd,local date and time (in the list's time shift).\n"
    "The run's information line goes to stderr; a failing script exits with 1.\n\n"
    "Observer:   --lat DEG (north +)  --lon DEG (east +)  --elev M  --pressure MBAR\n"
    "            --temperature C  --place NAME  --tz SECONDS (StdTimeZone, the initial time shift)\n";

bool IsObserverOption(const std::string& a)
{
    return a == "--lat" || a == "--lon" || a == "--elev" || a == "--pressure" || a == "--temperature" ||
           a == "--place" || a == "--tz";
}

}  // namespace

int ScriptCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    TCommonOptions options;
    std::string text;
    bool haveText = false;
    try {
        std::string fileName;
        for (std::size_t i = 0; i < args.size();) {
            const std::string& a = args[i];
            if (a == "--help") {
                out << kScriptHelp;
                return 0;
            }
            if (IsObserverOption(a)) {
                ParseCommonOption(args, i, options);
                continue;
            }
            if (a == "--text") {
                if (haveText) throw EUsageError("give one script: a file or --text");
                text = OptionValue(args, i);
                haveText = true;
            } else if (!a.empty() && a[0] == '-' && a != "-") {
                throw EUsageError("unknown option '" + a + "' (see mvcli script --help)");
            } else {
                if (haveText) throw EUsageError("give one script: a file or --text");
                fileName = a;
                haveText = true;
            }
            ++i;
        }
        if (!haveText) throw EUsageError("no script given (see mvcli script --help)");
        if (!fileName.empty()) text = ReadScriptFile(fileName);
    } catch (const EUsageError& e) {
        err << "mvcli script: " << e.what() << "\n";
        return 2;
    }

    TObserverData observer;
    try {
        ApplyObserverOptions(options, observer);
    } catch (const EUsageError& e) {
        err << "mvcli script: " << e.what() << "\n";
        return 2;
    }

    TTimeControl control(observer);
    control.SetText(text);
    const bool ok = control.RunScript();
    const TDateTimeList& list = control.List();
    if (ok) {
        for (std::int32_t k = list.FirstIndex(); k <= list.LastIndex(); ++k)
            out << k << ',' << FloatToFixed(list.Items(k), 8) << ',' << list.ItemStr(k) << '\n';
    }
    err << control.InfoText() << '\n';
    return ok ? 0 : 1;
}

}  // namespace mv::cli
