// Build-time generator: reads the periodic terms of Meeus, Astronomical
// Algorithms (2nd ed.), chapters 36 (planetary phenomena), 49 (lunar phases),
// 50 (lunar perigee and apogee) and 51 (lunar nodes) from data/meeus/*.txt in
// the data text format (blank lines and '#' comments ignored, "[name] N"
// headers, several sections per file) and writes one C++ header of constexpr
// tables in namespace mv::meeus. Coefficients are copied as decimal text, so
// every published digit reaches the compiler unchanged; every section count,
// field count and integer multiplier is checked.
//
// Usage: mv_meeus_gen <data/meeus directory> <MeeusTables.hpp>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../common/DataText.hpp"

namespace {

using mvgen::Fail;

struct Line {
    int No = 0;
    std::vector<std::string> Fields;
};

struct Section {
    std::string File;
    std::vector<Line> Lines;
};

using Sections = std::map<std::string, Section>;

// All sections of a file; each header's declared count must match.
Sections ReadSections(const std::string& fileName)
{
    std::ifstream in(fileName);
    if (!in) Fail(fileName, 0, "cannot open");
    const std::regex header(R"(\[([A-Za-z0-9_]+)\]\s+([0-9]+)\s*)");
    Sections result;
    std::string current;
    long declared = -1;
    int lineNo = 0;
    auto close = [&]() {
        if (current.empty()) return;
        if (static_cast<long>(result[current].Lines.size()) != declared)
            Fail(fileName, lineNo,
                 "[" + current + "] declares " + std::to_string(declared) + " lines, found " +
                     std::to_string(result[current].Lines.size()));
    };
    std::string text;
    while (std::getline(in, text)) {
        ++lineNo;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        const auto first = text.find_first_not_of(" \t");
        if (first == std::string::npos || text[first] == '#') continue;
        if (text[first] == '[') {
            std::smatch m;
            const std::string rest = text.substr(first);
            if (!std::regex_match(rest, m, header)) Fail(fileName, lineNo, "bad section header");
            close();
            current = m[1].str();
            if (result.count(current)) Fail(fileName, lineNo, "section [" + current + "] repeated");
            declared = std::stol(m[2].str());
            result[current].File = fileName;
            continue;
        }
        if (current.empty()) Fail(fileName, lineNo, "data before the first section header");
        Line l;
        l.No = lineNo;
        std::istringstream fields(text);
        for (std::string s; fields >> s;) l.Fields.push_back(s);
        result[current].Lines.push_back(l);
    }
    close();
    return result;
}

const Section& Need(const Sections& s, const std::string& name, const std::string& file)
{
    const auto it = s.find(name);
    if (it == s.end()) Fail(file, 0, "no [" + name + "] section");
    return it->second;
}

// Decimal text as a long double literal that keeps the text's digits.
std::string Literal(const Section& s, const Line& l, const std::string& text)
{
    static const std::regex number(R"(-?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?)");
    if (!std::regex_match(text, number)) Fail(s.File, l.No, "bad number " + text);
    if (text.find_first_of(".eE") != std::string::npos) return text + "L";
    return text + ".0L";
}

std::string Integer(const Section& s, const Line& l, const std::string& text, int lo, int hi)
{
    static const std::regex integer(R"(-?[0-9]+)");
    if (!std::regex_match(text, integer) || std::stoi(text) < lo || std::stoi(text) > hi)
        Fail(s.File, l.No, "bad integer " + text);
    return text;
}

// One brace-enclosed row per data line; `kinds` has one letter per field:
// 'n' a number, 'i' a small integer multiplier (-30..30), 'e' a power of E (0..2),
// 'f' a function code (0..2), 'x' an angle code (0..7).
std::string Rows(const Section& s, const std::string& kinds)
{
    std::string out;
    for (const Line& l : s.Lines) {
        if (l.Fields.size() != kinds.size()) Fail(s.File, l.No, "expected " + std::to_string(kinds.size()) + " fields");
        out += "    {";
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            if (i) out += ", ";
            switch (kinds[i]) {
                case 'n':
                    out += Literal(s, l, l.Fields[i]);
                    break;
                case 'i':
                    out += Integer(s, l, l.Fields[i], -30, 30);
                    break;
                case 'e':
                    out += Integer(s, l, l.Fields[i], 0, 2);
                    break;
                case 'f':
                    out += Integer(s, l, l.Fields[i], 0, 2);
                    break;
                case 'x':
                    out += Integer(s, l, l.Fields[i], 0, 7);
                    break;
                default:
                    Fail(s.File, l.No, "internal: bad field kind");
            }
        }
        out += "},\n";
    }
    return out;
}

// A table of rows: "inline constexpr Type Name[N] = {...};".
std::string Table(const Section& s, const std::string& type, const std::string& name, const std::string& kinds)
{
    return "inline constexpr " + type + " " + name + "[" + std::to_string(s.Lines.size()) + "] = {\n" + Rows(s, kinds) +
           "};\n";
}

// A one-line section of n numbers as a flat array.
std::string Numbers(const Section& s, const std::string& name, std::size_t n)
{
    if (s.Lines.size() != 1) Fail(s.File, 0, "expected one line for " + name);
    const Line& l = s.Lines[0];
    if (l.Fields.size() != n) Fail(s.File, l.No, "expected " + std::to_string(n) + " fields");
    std::string out = "inline constexpr Extended " + name + "[" + std::to_string(n) + "] = {";
    for (std::size_t i = 0; i < n; ++i) out += (i ? ", " : "") + Literal(s, l, l.Fields[i]);
    return out + "};\n";
}

// Several lines of n numbers each as a two-dimensional array.
std::string Matrix(const Section& s, const std::string& name, std::size_t rows, std::size_t n)
{
    if (s.Lines.size() != rows) Fail(s.File, 0, "expected " + std::to_string(rows) + " lines for " + name);
    return "inline constexpr Extended " + name + "[" + std::to_string(rows) + "][" + std::to_string(n) + "] = {\n" +
           Rows(s, std::string(n, 'n')) + "};\n";
}

std::string CamelCase(const std::string& snake)
{
    std::string out;
    bool up = true;
    for (char c : snake) {
        if (c == '_') {
            up = true;
            continue;
        }
        out += up ? static_cast<char>(c - 'a' + 'A') : c;
        up = false;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: mv_meeus_gen <data/meeus directory> <MeeusTables.hpp>\n";
        return 2;
    }
    const std::string dir = argv[1];
    const std::string f49 = dir + "/ch49_moon_phases.txt";
    const std::string f50 = dir + "/ch50_lunar_perigee_apogee.txt";
    const std::string f51 = dir + "/ch51_lunar_nodes.txt";
    const std::string f36 = dir + "/ch36_planetary_phenomena.txt";
    const Sections s49 = ReadSections(f49), s50 = ReadSections(f50), s51 = ReadSections(f51), s36 = ReadSections(f36);

    std::ostringstream out;
    out << "// Generated by tools/meeus from data/meeus/*.txt. Do not edit.\n"
        << "// Meeus, Astronomical Algorithms (2nd ed.), chapters 36, 49, 50, 51.\n"
        << "#pragma once\n\n#include \"common/Extended.hpp\"\n\nnamespace mv::meeus {\n\n"
        << "// coef x E^EPower x sin (or cos) of (M M' F Omega multiples).\n"
        << "struct TPhaseTerm {\n    Extended Coef;\n    int EPower, M, Mp, F, Om;\n};\n"
        << "// A = a + b k + c T^2 (degrees); correction coef sin A.\n"
        << "struct TPlanetaryArgument {\n    Extended A, B, C, Coef;\n};\n"
        << "// (C0 + C1 T) x sin (or cos) of (D M F multiples).\n"
        << "struct TApsisTerm {\n    Extended C0, C1;\n    int D, M, F;\n};\n"
        << "// coef x E^EPower x sin of (D M M' Omega V P multiples).\n"
        << "struct TNodeTerm {\n    Extended Coef;\n    int EPower, D, M, Mp, Om, V, P;\n};\n"
        << "// (C0 + C1 T + C2 T^2) x (1, sin, cos for Func 0, 1, 2) of N x angle\n"
        << "// (Angle 0 = M, 1..7 = the extra angles a..g).\n"
        << "struct TPhenomenonTerm {\n    int Func, N, Angle;\n    Extended C0, C1, C2;\n};\n"
        << "// Mean values A + k B (days), M0 + k M1 (degrees) and the periodic terms.\n"
        << "struct TPhenomenonSet {\n    Extended A, B, M0, M1;\n    const TPhenomenonTerm* Terms;\n"
        << "    int TermCount;\n    const TPhenomenonTerm* AngleTerms;\n    int AngleTermCount;\n};\n\n";

    // Chapter 49.
    out << "// Chapter 49: phases of the Moon.\n"
        << Numbers(Need(s49, "mean_phase", f49), "PhaseMean", 5) << Numbers(Need(s49, "E", f49), "PhaseE", 3)
        << Matrix(Need(s49, "arguments", f49), "PhaseArguments", 4, 5)
        << Table(Need(s49, "new_moon", f49), "TPhaseTerm", "NewMoonTerms", "neiiii")
        << Table(Need(s49, "full_moon", f49), "TPhaseTerm", "FullMoonTerms", "neiiii")
        << Table(Need(s49, "quarter", f49), "TPhaseTerm", "QuarterTerms", "neiiii")
        << Table(Need(s49, "quarter_W", f49), "TPhaseTerm", "QuarterWTerms", "neiiii")
        << Table(Need(s49, "planetary_arguments", f49), "TPlanetaryArgument", "PhasePlanetaryTerms", "nnnn") << "\n";

    // Chapter 50.
    out << "// Chapter 50: perigee and apogee of the Moon.\n"
        << Numbers(Need(s50, "mean_apsis", f50), "ApsisMean", 5)
        << Matrix(Need(s50, "arguments", f50), "ApsisArguments", 3, 5)
        << Table(Need(s50, "perigee_time", f50), "TApsisTerm", "PerigeeTimeTerms", "nniii")
        << Table(Need(s50, "apogee_time", f50), "TApsisTerm", "ApogeeTimeTerms", "nniii")
        << Table(Need(s50, "perigee_parallax", f50), "TApsisTerm", "PerigeeParallaxTerms", "nniii")
        << Table(Need(s50, "apogee_parallax", f50), "TApsisTerm", "ApogeeParallaxTerms", "nniii") << "\n";

    // Chapter 51.
    out << "// Chapter 51: passages of the Moon through the nodes.\n"
        << Numbers(Need(s51, "mean_node", f51), "NodeMean", 5)
        << Matrix(Need(s51, "arguments", f51), "NodeArguments", 4, 5) << Numbers(Need(s51, "V", f51), "NodeV", 3)
        << Numbers(Need(s51, "P", f51), "NodeP", 2) << Numbers(Need(s51, "E", f51), "NodeE", 3)
        << Table(Need(s51, "node_time", f51), "TNodeTerm", "NodeTimeTerms", "neiiiiii") << "\n";

    // Chapter 36: the extra angles a..g must come in order 1..7.
    const Section& extra = Need(s36, "extra_angles", f36);
    if (extra.Lines.size() != 7) Fail(f36, 0, "expected 7 extra angles");
    out << "// Chapter 36: planetary phenomena. Extra angles a..g = c0 + c1 T (degrees).\n"
        << "inline constexpr Extended PhenomenonExtraAngles[7][2] = {\n";
    for (std::size_t i = 0; i < 7; ++i) {
        const Line& l = extra.Lines[i];
        if (l.Fields.size() != 3 || l.Fields[0] != std::to_string(i + 1)) Fail(f36, l.No, "bad extra angle row");
        out << "    {" << Literal(extra, l, l.Fields[1]) << ", " << Literal(extra, l, l.Fields[2]) << "},\n";
    }
    out << "};\n";

    // Sets indexed by event body code (1 Mercury .. 7 Neptune) and kind (0 conjunction,
    // 1 opposition, 2 superior and 3 inferior conjunction, 4 greatest eastern and
    // 5 greatest western elongation).
    const char* bodies[8] = {"", "mercury", "venus", "mars", "jupiter", "saturn", "uranus", "neptune"};
    const char* kinds[6] = {"conjunction",
                            "opposition",
                            "superior_conjunction",
                            "inferior_conjunction",
                            "greatest_eastern_elongation",
                            "greatest_western_elongation"};
    std::string sets[8][6];
    int found = 0;
    for (int b = 1; b < 8; ++b) {
        for (int k = 0; k < 6; ++k) {
            const std::string base = std::string(bodies[b]) + "_" + kinds[k];
            if (!s36.count(base + "_mean")) continue;
            const bool inner = b <= 2;
            if (inner != (k >= 2)) Fail(f36, 0, "unexpected set [" + base + "]");
            const Section& mean = Need(s36, base + "_mean", f36);
            if (mean.Lines.size() != 1 || mean.Lines[0].Fields.size() != 4) Fail(f36, 0, "bad [" + base + "_mean]");
            const Line& m = mean.Lines[0];
            const std::string name = CamelCase(base);
            out << Table(Need(s36, base + "_terms", f36), "TPhenomenonTerm", name + "Terms", "fiinnn");
            std::string angle = "nullptr, 0";
            if (k >= 4) {
                const Section& a = Need(s36, base + "_angle_terms", f36);
                out << Table(a, "TPhenomenonTerm", name + "AngleTerms", "fiinnn");
                angle = name + "AngleTerms, " + std::to_string(a.Lines.size());
            }
            sets[b][k] = "{" + Literal(mean, m, m.Fields[0]) + ", " + Literal(mean, m, m.Fields[1]) + ", " +
                         Literal(mean, m, m.Fields[2]) + ", " + Literal(mean, m, m.Fields[3]) + ", " + name +
                         "Terms, " + std::to_string(Need(s36, base + "_terms", f36).Lines.size()) + ", " + angle + "}";
            ++found;
        }
    }
    // Mercury and Venus: kinds 2..5; Mars..Neptune: kinds 0 and 1.
    if (found != 2 * 4 + 5 * 2) Fail(f36, 0, "expected 18 phenomenon sets, found " + std::to_string(found));
    out << "// [body code 0..7][kind 0..5]; an empty set (B = 0) where the combination has no terms.\n"
        << "inline constexpr TPhenomenonSet PhenomenonSets[8][6] = {\n";
    for (int b = 0; b < 8; ++b) {
        out << "    {";
        for (int k = 0; k < 6; ++k) {
            if (k) out << ",\n     ";
            out << (sets[b][k].empty() ? "{0.0L, 0.0L, 0.0L, 0.0L, nullptr, 0, nullptr, 0}" : sets[b][k]);
        }
        out << "},\n";
    }
    out << "};\n\n}  // namespace mv::meeus\n";

    mvgen::WriteIfChanged(argv[2], out.str());
    return 0;
}
