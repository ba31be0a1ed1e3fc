// The desktop program's command line:
//
//   miravel-ephemeris [--data-dir DIR] [--screenshot FILE [--size WxH]] [document]
//   miravel-ephemeris [--data-dir DIR] --render-pane NAME FILE [--size WxH] [document]
//   miravel-ephemeris [--data-dir DIR] --report FILE.pdf [--report-pages 1,2,3,4,5]
//                     [--report-title TEXT] [document]
//   miravel-ephemeris --help | --version
//
// The arguments that are no option, joined by blanks, name one document or
// template to open (so a path with spaces needs no quotes). The usage text
// below and the manual page (docs/man/miravel-ephemeris.1) describe the same
// options; a test keeps them together.
#pragma once

#include <string>
#include <vector>

namespace mv {

struct TProgramOptions {
    bool Help = false;              // --help or -h: print the usage and exit
    bool Version = false;           // --version: print the version and exit
    std::string DataDir;            // --data-dir: the program directory instead of the per-user one
    std::string Screenshot;         // --screenshot: write a PNG of the main window and exit
    std::string RenderPane;         // --render-pane NAME FILE: the pane (starchart, xyplot,
    std::string RenderFile;         //   paramplot, 3dviewer) and the picture file it writes
    int Width = 0, Height = 0;      // --size WxH (both > 0), else 0: the window's size with
                                    // --screenshot, the picture's with --render-pane
    std::string Report;             // --report FILE: write the report as PDF and exit
    std::vector<int> ReportPages;   // --report-pages 1,2,...: the pages (empty: every page with something)
    bool ReportPagesGiven = false;  //   (given but not a list of whole numbers: an empty list)
    std::string ReportTitle;        // --report-title TEXT (else the dialog's proposal)
    bool ReportTitleGiven = false;
    std::vector<std::string> Documents;  // the words of the document's name
};

// Reads args (without the program's name). An option that lacks its value,
// and a --size that is not WxH with two positive numbers, is taken as a word
// of the document's name, as is every argument that is no option.
TProgramOptions ParseProgramOptions(const std::vector<std::string>& args);

// True when args (without the program's name) ask only for the usage or the
// version: the program then answers before the window system is needed.
bool AsksForHelpOrVersion(const std::vector<std::string>& args);

// The text of --help.
const char* ProgramUsage();

}  // namespace mv
