// Reading the manual pages (docs/man/*.1, troff man macros) for the tests that
// keep them and the programs' help texts together.
#pragma once

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace mv::test {

// The text of a file ("" when it cannot be read).
inline std::string ReadTextFile(const std::string& fileName)
{
    std::ifstream f(fileName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// troff's escaped minus "\-" as a plain "-"; comment lines (.\") dropped.
inline std::string PlainManText(const std::string& troff)
{
    std::string text;
    std::size_t pos = 0;
    while (pos < troff.size()) {
        std::size_t end = troff.find('\n', pos);
        if (end == std::string::npos) end = troff.size();
        const std::string line = troff.substr(pos, end - pos);
        pos = end + 1;
        if (line.rfind(".\\\"", 0) == 0) continue;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '-') {
                text += '-';
                ++i;
            } else {
                text += line[i];
            }
        }
        text += '\n';
    }
    return text;
}

// Every long option ("--name") named in a text.
inline std::set<std::string> LongOptions(const std::string& text)
{
    static const std::regex option("--[a-z][a-z0-9]*(-[a-z0-9]+)*");
    std::set<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it) found.insert(it->str());
    return found;
}

// The members of a that b lacks, as one text for a failure message.
inline std::string Missing(const std::set<std::string>& a, const std::set<std::string>& b)
{
    std::string text;
    for (const std::string& s : a)
        if (!b.count(s)) text += (text.empty() ? "" : " ") + s;
    return text;
}

}  // namespace mv::test
