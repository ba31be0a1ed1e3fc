// Build-time generator: reads the 88 constellations (constellations.txt:
// "[constellations] 88", then "number<TAB>abbreviation<TAB>name<TAB>genitive")
// and the B1875.0 boundary table (boundaries_lookup_b1875.txt: "[boundaries]
// 357", then "lowRA highRA lowDec abbreviation") in the data text format
// (blank lines and '#' comments ignored) and writes a C++ source defining the
// name lists and the boundary table of engine/Constellations.hpp.
//
// Checks: the declared counts, numbers 1 .. 88 in order, abbreviations unique
// and in alphabetical order without regard to case, texts of plain printable
// ASCII, boundary bands inside 0 .. 86400 s with low < high, declinations
// inside -90 .. +90 degrees, every boundary abbreviation known.
//
// Usage: mv_constellation_gen <constellations.txt> <boundaries.txt> <output.cpp>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& file, int line, const std::string& what) {
    std::cerr << file << ":" << line << ": " << what << "\n";
    std::exit(1);
}

struct Names {
    std::string Abbr, Name, Genitive;
};

struct Row {
    long LowRA, HighRA, LowDec;
    int Number;
};

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool PlainText(const std::string& s) {
    if (s.empty()) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
    });
}

// Reads the data lines of the one section `section`; returns them with their
// line numbers and checks the declared count.
std::vector<std::pair<int, std::string>> ReadSection(const std::string& fileName, const std::string& section) {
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
        Fail(fileName, lineNo,
             "[" + section + "] declares " + std::to_string(declared) + " lines, found " +
                 std::to_string(lines.size()));
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: mv_constellation_gen <constellations.txt> <boundaries.txt> <output.cpp>\n";
        return 2;
    }
    const std::string namesFile = argv[1];
    const std::string boundsFile = argv[2];

    // ---- names ----
    std::vector<Names> names;
    for (const auto& [lineNo, line] : ReadSection(namesFile, "constellations")) {
        std::vector<std::string> f;
        std::string field;
        std::istringstream s(line);
        while (std::getline(s, field, '\t')) f.push_back(field);
        if (f.size() != 4) Fail(namesFile, lineNo, "expected 4 TAB-separated fields");
        if (f[0] != std::to_string(names.size() + 1)) Fail(namesFile, lineNo, "numbers must run 1, 2, ...");
        if (!std::regex_match(f[1], std::regex("[A-Z][A-Za-z]{2}")))
            Fail(namesFile, lineNo, "bad abbreviation " + f[1]);
        if (!PlainText(f[2]) || !PlainText(f[3])) Fail(namesFile, lineNo, "name or genitive not plain ASCII");
        if (!names.empty() && Lower(names.back().Abbr) >= Lower(f[1]))
            Fail(namesFile, lineNo, "abbreviations not in case-insensitive alphabetical order");
        names.push_back({f[1], f[2], f[3]});
    }
    if (names.size() != 88) Fail(namesFile, 0, "expected 88 constellations");

    // ---- boundaries ----
    std::vector<Row> rows;
    const std::regex rowPattern(R"(\s*([0-9]+)\s+([0-9]+)\s+(-?[0-9]+)\s+([A-Za-z]{3})\s*)");
    for (const auto& [lineNo, line] : ReadSection(boundsFile, "boundaries")) {
        std::smatch m;
        if (!std::regex_match(line, m, rowPattern)) Fail(boundsFile, lineNo, "expected lowRA highRA lowDec abbr");
        Row r{std::stol(m[1].str()), std::stol(m[2].str()), std::stol(m[3].str()), 0};
        if (r.LowRA < 0 || r.HighRA > 86400 || r.LowRA >= r.HighRA) Fail(boundsFile, lineNo, "bad RA band");
        if (r.LowDec < -324000 || r.LowDec > 324000) Fail(boundsFile, lineNo, "bad declination");
        const std::string abbr = m[4].str();
        for (std::size_t k = 0; k < names.size(); ++k)
            if (names[k].Abbr == abbr) r.Number = static_cast<int>(k + 1);
        if (r.Number == 0) Fail(boundsFile, lineNo, "unknown abbreviation " + abbr);
        rows.push_back(r);
    }

    std::ostringstream out;
    out << "// Generated by tools/constellations from data/constellations/. Do not edit.\n"
        << "#include \"engine/Constellations.hpp\"\n\n"
        << "namespace mv {\n\n"
        << "namespace {\n\n"
        << "constexpr std::array<std::string_view, kConstellationCount> kAbbr = {{\n";
    for (const Names& n : names) out << "    \"" << n.Abbr << "\",\n";
    out << "}};\n\nconstexpr std::array<std::string_view, kConstellationCount> kName = {{\n";
    for (const Names& n : names) out << "    \"" << n.Name << "\",\n";
    out << "}};\n\nconstexpr std::array<std::string_view, kConstellationCount> kGenitive = {{\n";
    for (const Names& n : names) out << "    \"" << n.Genitive << "\",\n";
    out << "}};\n\n"
        << "// low RA (s), high RA (s), low declination (\"), constellation number; B1875.0.\n"
        << "constexpr TConstellationBoundary kBoundary[" << rows.size() << "] = {\n";
    for (const Row& r : rows)
        out << "    {" << r.LowRA << ", " << r.HighRA << ", " << r.LowDec << ", " << r.Number << "},  // "
            << names[static_cast<std::size_t>(r.Number - 1)].Abbr << "\n";
    out << "};\n\n"
        << "}  // namespace\n\n"
        << "const std::array<std::string_view, kConstellationCount>& ConstellationAbbreviations() { return kAbbr; }\n"
        << "const std::array<std::string_view, kConstellationCount>& ConstellationNames() { return kName; }\n"
        << "const std::array<std::string_view, kConstellationCount>& ConstellationGenitives() { return kGenitive; }\n"
        << "std::span<const TConstellationBoundary> ConstellationBoundaries() { return kBoundary; }\n\n"
        << "}  // namespace mv\n";

    // Write only on change so that the core is not rebuilt needlessly.
    const std::string outName = argv[3];
    {
        std::ifstream old(outName);
        std::ostringstream prev;
        prev << old.rdbuf();
        if (old && prev.str() == out.str()) return 0;
    }
    std::ofstream file(outName, std::ios::trunc);
    file << out.str();
    if (!file) Fail(outName, 0, "cannot write");
    return 0;
}
