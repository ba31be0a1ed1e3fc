// Shared by the build-time generators: reading one section of the data text
// format (blank lines and '#' comments ignored, a "[name] N" header declaring
// the number of data lines that follow) and writing a generated file only
// when its text changed, so that the core is not rebuilt needlessly.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace mvgen {

[[noreturn]] inline void Fail(const std::string& file, int line, const std::string& what)
{
    std::cerr << file << ":" << line << ": " << what << "\n";
    std::exit(1);
}

// The data lines of the file's one section `section`, with their line numbers;
// fails on a missing file, a second header, data before the header, or a
// count that differs from the declared one.
inline std::vector<std::pair<int, std::string>> ReadSection(const std::string& fileName, const std::string& section)
{
    std::ifstream in(fileName);
    if (!in) Fail(fileName, 0, "cannot open");
    const std::regex header("\\[" + section + "\\]\\s+([0-9]+)\\s*");
    std::vector<std::pair<int, std::string>> lines;
    long declared = -1;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        if (line[first] == '[') {
            std::smatch m;
            const std::string rest = line.substr(first);
            if (declared >= 0 || !std::regex_match(rest, m, header))
                Fail(fileName, lineNo, "unexpected section header");
            declared = std::stol(m[1].str());
            continue;
        }
        if (declared < 0) Fail(fileName, lineNo, "data before the [" + section + "] header");
        lines.emplace_back(lineNo, line);
    }
    if (declared < 0) Fail(fileName, lineNo, "no [" + section + "] section");
    if (static_cast<long>(lines.size()) != declared)
        Fail(
            fileName, lineNo,
            "[" + section + "] declares " + std::to_string(declared) + " lines, found " + std::to_string(lines.size()));
    return lines;
}

// Writes text to outName unless the file already holds exactly that text.
inline void WriteIfChanged(const std::string& outName, const std::string& text)
{
    {
        std::ifstream old(outName);
        std::ostringstream prev;
        prev << old.rdbuf();
        if (old && prev.str() == text) return;
    }
    std::ofstream file(outName, std::ios::trunc);
    file << text;
    if (!file) Fail(outName, 0, "cannot write");
}

}  // namespace mvgen
