// The manual page docs/man/mvcli.1 and the program's help texts describe the
// same commands and options: every option of "mvcli --help" and of every
// "mvcli COMMAND --help" is on the page, every option on the page is in a
// help text, every option the command parsers compare with is on the page,
// and every command has its own section.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>

#include "CliRun.hpp"
#include "ManualPages.hpp"

namespace {

namespace fs = std::filesystem;
using mv::test::LongOptions;
using mv::test::Missing;

const std::string kPage = std::string(MV_SOURCE_DIR) + "/docs/man/mvcli.1";

// The command names of "mvcli --help" (the first word of each line of its
// "Commands:" block).
std::vector<std::string> Commands(const std::string& help)
{
    std::vector<std::string> names;
    std::istringstream in(help.substr(help.find("Commands:")));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line) && !line.empty()) {
        std::istringstream words(line);
        std::string name;
        words >> name;
        names.push_back(name);
    }
    return names;
}

}  // namespace

TEST(ManualPage, SameOptionsAsTheHelpTexts)
{
    const std::string page = mv::test::PlainManText(mv::test::ReadTextFile(kPage));
    ASSERT_FALSE(page.empty()) << kPage;
    const std::set<std::string> onPage = LongOptions(page);

    const mv::test::CliRun main = mv::test::RunCli({"--help"});
    ASSERT_EQ(main.status, 0);
    std::set<std::string> inHelp = LongOptions(main.out);
    const std::vector<std::string> commands = Commands(main.out);
    ASSERT_GE(commands.size(), 6u);
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        const mv::test::CliRun help = mv::test::RunCli({"--help"}, command);
        EXPECT_EQ(help.status, 0) << help.err;
        EXPECT_NE(help.out.find("Usage: mvcli " + command), std::string::npos) << help.out;
        const std::set<std::string> options = LongOptions(help.out);
        inHelp.insert(options.begin(), options.end());
        // Each command has its section (.SS "mvcli COMMAND ...").
        EXPECT_TRUE(std::regex_search(page, std::regex("\n\\.SS \"mvcli " + command + "[ \"]")))
            << "no section for mvcli " << command;
    }
    EXPECT_EQ(Missing(inHelp, onPage), "") << "options of the help texts missing from " << kPage;
    EXPECT_EQ(Missing(onPage, inHelp), "") << "options of " << kPage << " missing from the help texts";
    std::printf("%zu commands, %zu options in the help texts, %zu on the manual page\n", commands.size(), inHelp.size(),
                onPage.size());
}

TEST(ManualPage, EveryOptionTheParsersKnowIsOnThePage)
{
    const std::string page = mv::test::PlainManText(mv::test::ReadTextFile(kPage));
    const std::set<std::string> onPage = LongOptions(page);
    // An option compared in the sources is a string literal holding just that option.
    const std::regex literal("\"(--[a-z][a-z0-9]*(-[a-z0-9]+)*)\"");
    std::set<std::string> inSources;
    for (const auto& e : fs::directory_iterator(fs::path(MV_SOURCE_DIR) / "src" / "cli")) {
        if (e.path().extension() != ".cpp") continue;
        const std::string text = mv::test::ReadTextFile(e.path().string());
        for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it)
            inSources.insert((*it)[1].str());
    }
    EXPECT_GE(inSources.size(), 40u);
    EXPECT_EQ(Missing(inSources, onPage), "") << "options of src/cli missing from " << kPage;
    std::printf("%zu options compared in src/cli, all on the manual page\n", inSources.size());
}
