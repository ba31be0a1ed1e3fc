// mvcli date: a date/time text to its Julian date and back.
#include <ostream>

#include "cli/Cli.hpp"
#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "time/JulianDate.hpp"
#include "time/TextFormats.hpp"

namespace mv::cli {

int DateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    try {
        std::string text;
        std::string jdText;
        bool haveJD = false;
        std::int32_t shift = 0;
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            if (a == "--help") {
                out << "Usage: mvcli date [--shift SECONDS] DATE [TIME]\n"
                       "       mvcli date --jd JD [--shift SECONDS]\n"
                       "DATE is year-month-day (astronomical year numbering), TIME hh:mm[:ss] [AM|PM].\n"
                       "The first form prints the Julian date, the second the local date and time.\n";
                return 0;
            }
            if (a == "--jd" || a == "--shift") {
                if (i + 1 >= args.size()) {
                    err << "mvcli date: " << a << " needs a value\n";
                    return 1;
                }
                if (a == "--jd") {
                    jdText = args[++i];
                    haveJD = true;
                } else {
                    shift = StrToInt(args[++i]);
                    if (shift < -43200 || shift > 43200)
                        throw EMiravelError(FormatMsg("Time shift out of range (%d).", {shift}));
                }
                continue;
            }
            if (!text.empty()) text += ' ';
            text += a;
        }
        if (haveJD) {
            if (!text.empty()) {
                err << "mvcli date: give either --jd or a date text\n";
                return 1;
            }
            Extended jd = StrToFloat(jdText);
            if (!(jd >= MinJD && jd <= MaxJD)) throw EMiravelError(FormatMsg("Julian date out of range (%f).", {jd}));
            out << FormatDateTime(JDToDateTime(jd, shift), true) << "\n";
            return 0;
        }
        if (text.empty()) {
            err << "mvcli date: a date text or --jd JD is needed (see mvcli date --help)\n";
            return 1;
        }
        TDateTimeRec rec;
        ParseDateTime(text, rec);
        rec.TimeShift = shift;
        out << FloatToFixed(JulianDay(rec), 8) << "\n";
        return 0;
    } catch (const EMiravelError& e) {
        err << e.what() << "\n";
        return 1;
    }
}

}  // namespace mv::cli
