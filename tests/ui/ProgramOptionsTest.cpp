// The desktop program's command line: the parser on a table of cases, and
// the usage text and the manual page docs/man/miravel-ephemeris.1 naming the
// same options.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ManualPages.hpp"
#include "ui/ProgramOptions.hpp"

using mv::ParseProgramOptions;
using mv::TProgramOptions;

TEST(ProgramOptions, Parse)
{
    struct Case {
        std::vector<std::string> Args;
        bool Help, Version;
        std::string DataDir, Screenshot;
        int Width, Height;
        std::vector<std::string> Documents;
    };
    const Case cases[] = {
        {{}, false, false, "", "", 0, 0, {}},
        {{"--help"}, true, false, "", "", 0, 0, {}},
        {{"-h"}, true, false, "", "", 0, 0, {}},
        {{"--version"}, false, true, "", "", 0, 0, {}},
        {{"--data-dir", "/tmp/x y"}, false, false, "/tmp/x y", "", 0, 0, {}},
        {{"--screenshot", "a.png", "--size", "1200x800"}, false, false, "", "a.png", 1200, 800, {}},
        // A document's name in words, around the options.
        {{"My", "--data-dir", "d", "Doc.mv"}, false, false, "d", "", 0, 0, {"My", "Doc.mv"}},
        // Bad sizes and options without a value become words of the name.
        {{"--size", "0x10"}, false, false, "", "", 0, 0, {"--size", "0x10"}},
        {{"--size", "12x"}, false, false, "", "", 0, 0, {"--size", "12x"}},
        {{"--size", "x12"}, false, false, "", "", 0, 0, {"--size", "x12"}},
        {{"--size", "12x34x5"}, false, false, "", "", 0, 0, {"--size", "12x34x5"}},
        {{"--size", "99999999999x5"}, false, false, "", "", 0, 0, {"--size", "99999999999x5"}},
        {{"--screenshot"}, false, false, "", "", 0, 0, {"--screenshot"}},
        {{"doc.mv", "--data-dir"}, false, false, "", "", 0, 0, {"doc.mv", "--data-dir"}},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const auto& a : c.Args) trace += "[" + a + "]";
        SCOPED_TRACE(trace);
        const TProgramOptions o = ParseProgramOptions(c.Args);
        EXPECT_EQ(o.Help, c.Help);
        EXPECT_EQ(o.Version, c.Version);
        EXPECT_EQ(o.DataDir, c.DataDir);
        EXPECT_EQ(o.Screenshot, c.Screenshot);
        EXPECT_EQ(o.Width, c.Width);
        EXPECT_EQ(o.Height, c.Height);
        EXPECT_EQ(o.Documents, c.Documents);
        EXPECT_EQ(mv::AsksForHelpOrVersion(c.Args), c.Help || c.Version);
    }
}

TEST(ProgramOptions, RenderPaneTakesANameAndAFile)
{
    TProgramOptions o = ParseProgramOptions({"--render-pane", "xyplot", "out.png", "--size", "800x600", "My", "Doc"});
    EXPECT_EQ(o.RenderPane, "xyplot");
    EXPECT_EQ(o.RenderFile, "out.png");
    EXPECT_EQ(o.Width, 800);
    EXPECT_EQ(o.Height, 600);
    EXPECT_EQ(o.Documents, (std::vector<std::string>{"My", "Doc"}));
    // Without its file the option is a word of the document's name.
    o = ParseProgramOptions({"--render-pane", "xyplot"});
    EXPECT_EQ(o.RenderPane, "");
    EXPECT_EQ(o.Documents, (std::vector<std::string>{"--render-pane", "xyplot"}));
}

TEST(ProgramOptions, ReportTakesAFilePagesAndATitle)
{
    TProgramOptions o = ParseProgramOptions(
        {"--report", "r.pdf", "--report-pages", "1,2,4", "--report-title", "It's \"mine\"", "orbit.mv"});
    EXPECT_EQ(o.Report, "r.pdf");
    EXPECT_TRUE(o.ReportPagesGiven);
    EXPECT_EQ(o.ReportPages, (std::vector<int>{1, 2, 4}));
    EXPECT_TRUE(o.ReportTitleGiven);
    EXPECT_EQ(o.ReportTitle, "It's \"mine\"");
    EXPECT_EQ(o.Documents, (std::vector<std::string>{"orbit.mv"}));
    // Without --report-title the title is the proposal; an empty one is a title.
    o = ParseProgramOptions({"--report", "r.pdf", "--report-title", ""});
    EXPECT_TRUE(o.ReportTitleGiven);
    EXPECT_FALSE(o.ReportPagesGiven);
    // A page list that is no list of whole numbers is given but empty.
    for (const char* bad : {"", "1,,2", "a", "1,2,", "1;2", " 1"}) {
        o = ParseProgramOptions({"--report", "r.pdf", "--report-pages", bad});
        EXPECT_TRUE(o.ReportPagesGiven) << bad;
        EXPECT_TRUE(o.ReportPages.empty()) << bad;
    }
}

TEST(ProgramOptions, UsageAndManualPageNameTheSameOptions)
{
    const std::string file = std::string(MV_SOURCE_DIR) + "/docs/man/miravel-ephemeris.1";
    const std::string page = mv::test::PlainManText(mv::test::ReadTextFile(file));
    ASSERT_FALSE(page.empty()) << file;
    const std::set<std::string> onPage = mv::test::LongOptions(page);
    const std::set<std::string> inUsage = mv::test::LongOptions(mv::ProgramUsage());
    EXPECT_EQ(mv::test::Missing(inUsage, onPage), "") << "options of --help missing from " << file;
    EXPECT_EQ(mv::test::Missing(onPage, inUsage), "") << "options of " << file << " missing from --help";
    // Every option the parser takes is in the usage.
    for (const char* option : {"--help", "--version", "--data-dir", "--screenshot", "--render-pane", "--size",
                               "--report", "--report-pages", "--report-title"})
        EXPECT_TRUE(inUsage.count(option)) << option;
    std::printf("%zu options in --help and on the manual page\n", inUsage.size());
}
