#include "ui/ProgramOptions.hpp"

#include <charconv>

namespace mv {

namespace {

// "WxH" with two positive whole numbers.
bool ParseSize(const std::string& text, int& width, int& height)
{
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    int w = 0, h = 0;
    auto r1 = std::from_chars(begin, begin + x, w);
    if (r1.ec != std::errc() || r1.ptr != begin + x) return false;
    auto r2 = std::from_chars(begin + x + 1, end, h);
    if (r2.ec != std::errc() || r2.ptr != end) return false;
    if (w <= 0 || h <= 0) return false;
    width = w;
    height = h;
    return true;
}

// "1,2,5": whole numbers separated by commas; false for anything else.
bool ParsePages(const std::string& text, std::vector<int>& pages)
{
    pages.clear();
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        int p = 0;
        const char* b = text.data() + start;
        const char* e = text.data() + comma;
        auto r = std::from_chars(b, e, p);
        if (b == e || r.ec != std::errc() || r.ptr != e) return false;
        pages.push_back(p);
        start = comma + 1;
    }
    return !pages.empty();
}

}  // namespace

TProgramOptions ParseProgramOptions(const std::vector<std::string>& args)
{
    TProgramOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--help" || a == "-h") {
            o.Help = true;
        } else if (a == "--version") {
            o.Version = true;
        } else if (a == "--data-dir" && hasValue) {
            o.DataDir = args[++i];
        } else if (a == "--screenshot" && hasValue) {
            o.Screenshot = args[++i];
        } else if (a == "--render-pane" && i + 2 < args.size()) {
            o.RenderPane = args[++i];
            o.RenderFile = args[++i];
        } else if (a == "--report" && hasValue) {
            o.Report = args[++i];
        } else if (a == "--report-pages" && hasValue) {
            o.ReportPagesGiven = true;
            if (!ParsePages(args[++i], o.ReportPages)) o.ReportPages.clear();
        } else if (a == "--report-title" && hasValue) {
            o.ReportTitle = args[++i];
            o.ReportTitleGiven = true;
        } else if (a == "--size" && hasValue && ParseSize(args[i + 1], o.Width, o.Height)) {
            ++i;
        } else {
            o.Documents.push_back(a);
        }
    }
    return o;
}

bool AsksForHelpOrVersion(const std::vector<std::string>& args)
{
    const TProgramOptions o = ParseProgramOptions(args);
    return o.Help || o.Version;
}

const char* ProgramUsage()
{
    return "Usage: miravel-ephemeris [--data-dir DIR] [--screenshot FILE [--size WxH]] [DOCUMENT]\n"
           "       miravel-ephemeris [--data-dir DIR] --render-pane NAME FILE [--size WxH] [DOCUMENT]\n"
           "       miravel-ephemeris [--data-dir DIR] --report FILE.pdf [--report-pages LIST]\n"
           "                         [--report-title TEXT] [DOCUMENT]\n"
           "       miravel-ephemeris --help | --version\n"
           "\n"
           "Miravel Ephemeris, the desktop ephemeris calculator. Without DOCUMENT it restores\n"
           "the state of the last exit; with it, it opens that ephemeris document (.mv) or\n"
           "template (.mvt). The words of DOCUMENT are joined with blanks; a name without a\n"
           "directory is looked up in the program directory.\n"
           "\n"
           "Options:\n"
           "  --data-dir DIR     the program directory (settings mv.ini, Documents, DeltaT,\n"
           "                     Data Files, Temporary) instead of the per-user one,\n"
           "                     $XDG_DATA_HOME/miravel-ephemeris or\n"
           "                     ~/.local/share/miravel-ephemeris\n"
           "  --screenshot FILE  calculate as at every start, write a PNG picture of the main\n"
           "                     window to FILE, keep the state as an orderly close does and\n"
           "                     exit; messages go to the error stream\n"
           "  --render-pane NAME FILE\n"
           "                     calculate as --screenshot does, write the picture of the pane\n"
           "                     NAME (starchart, xyplot, paramplot, 3dviewer) to FILE as its\n"
           "                     \"Save as graphics file...\" does (the type by the extension)\n"
           "                     and exit; exit status 1 when the pane has nothing to show\n"
           "  --report FILE      calculate as --screenshot does, write the report (\"Print /\n"
           "                     create report...\") as a PDF file to FILE without the preview\n"
           "                     and exit; exit status 1 when a page has nothing to print\n"
           "  --report-pages LIST\n"
           "                     the report's pages, e.g. 1,2,4: 1 ephemeris table, 2 XY plot,\n"
           "                     3 parametric plot, 4 star chart, 5 3D view (default: every\n"
           "                     page whose pane has something to print)\n"
           "  --report-title TEXT\n"
           "                     the report's title (default: the document's name, else\n"
           "                     \"Miravel Ephemeris\")\n"
           "  --size WxH         the main window's size in pixels (e.g. 1200x800); with\n"
           "                     --render-pane the picture's size\n"
           "  -h, --help         show this help and exit\n"
           "  --version          show the version and exit\n";
}

}  // namespace mv
