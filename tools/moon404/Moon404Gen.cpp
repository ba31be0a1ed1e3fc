// moon404gen: turns the published tables of Moshier's DE404 lunar series (data/moon404/*.txt)
// into C++ tables. Every number is copied as its decimal text into a long double literal (or an
// int), so the published digits are kept exactly; nothing is computed here.
//
// usage: moon404gen <data dir> <output header> <output cpp>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using Row = std::vector<std::string>;

struct Section {
    std::string name;
    std::size_t declared = 0;
    std::vector<Row> rows;
};

[[noreturn]] void Fail(const std::string& what)
{
    throw std::runtime_error(what);
}

// Reads the common text format: '#' comments, blank lines, "[name] N" headers, data lines.
std::vector<Section> ReadTableFile(const std::string& path)
{
    std::ifstream in(path);
    if (!in) Fail("cannot open " + path);
    std::vector<Section> sections;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t p = line.find_first_not_of(" \t");
        if (p == std::string::npos || line[p] == '#') continue;
        std::istringstream fields(line.substr(p));
        if (line[p] == '[') {
            std::string head;
            Section s;
            fields >> head >> s.declared;
            if (head.size() < 3 || head.back() != ']' || fields.fail()) Fail(path + ": bad section header: " + line);
            s.name = head.substr(1, head.size() - 2);
            sections.push_back(std::move(s));
            continue;
        }
        if (sections.empty()) Fail(path + ": data before any section");
        Row row;
        std::string f;
        while (fields >> f) row.push_back(f);
        sections.back().rows.push_back(std::move(row));
    }
    for (const Section& s : sections)
        if (s.rows.size() != s.declared)
            Fail(path + ": section [" + s.name + "] declares " + std::to_string(s.declared) + " lines, has " +
                 std::to_string(s.rows.size()));
    return sections;
}

bool IsInteger(const std::string& t)
{
    std::size_t i = (t.size() > 1 && t[0] == '-') ? 1 : 0;
    if (i >= t.size()) return false;
    for (; i < t.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
    return true;
}

std::string IntText(const std::string& t, const std::string& where)
{
    if (!IsInteger(t)) Fail(where + ": not an integer: " + t);
    return t;
}

// The decimal text as a long double literal (digits unchanged).
std::string RealText(const std::string& t, const std::string& where)
{
    char* end = nullptr;
    std::strtold(t.c_str(), &end);
    if (t.empty() || end != t.c_str() + t.size()) Fail(where + ": not a number: " + t);
    if (t.find_first_of(".eE") == std::string::npos) return t + ".0L";
    return t + "L";
}

// A periodic table whose rows are 4 argument multipliers and `tail` integers; the
// multipliers must stay within the harmonics the evaluation forms (D 6, l' 4, l 5, F 4).
std::vector<Row> ReadPeriodicTable(const std::string& dir, const std::string& file, std::size_t tail)
{
    std::vector<Section> s = ReadTableFile(dir + "/" + file);
    if (s.size() != 1 || s[0].name != "table") Fail(file + ": expected one [table] section");
    static const int maxHarmonic[4] = {6, 4, 5, 4};
    for (const Row& r : s[0].rows) {
        if (r.size() != 4 + tail) Fail(file + ": wrong number of columns");
        for (std::size_t i = 0; i < r.size(); ++i) IntText(r[i], file);
        for (int i = 0; i < 4; ++i)
            if (std::abs(std::atoi(r[static_cast<std::size_t>(i)].c_str())) > maxHarmonic[i])
                Fail(file + ": multiplier beyond the formed harmonics");
    }
    return s[0].rows;
}

std::string Join(const Row& r, std::size_t from, std::size_t to, const std::string& where)
{
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
        if (i > from) out += ", ";
        out += IntText(r[i], where);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: moon404gen <data dir> <output header> <output cpp>\n");
        return 2;
    }
    const std::string dir = argv[1];
    try {
        // ---- mean elements ----
        static const char* const kElementNames[10] = {"lp", "F", "l", "D", "L", "Ve", "Ea", "Ma", "Ju", "Sa"};
        std::vector<Section> elems = ReadTableFile(dir + "/mean_elements.txt");
        std::map<std::string, const Section*> byName;
        for (const Section& s : elems) byName[s.name] = &s;

        // ---- periodic tables ----
        std::vector<Row> lonDistMain = ReadPeriodicTable(dir, "lon_dist_main.txt", 4);
        std::vector<Row> latMain = ReadPeriodicTable(dir, "lat_main.txt", 2);
        std::vector<Row> lonDistT = ReadPeriodicTable(dir, "lon_dist_T.txt", 4);
        std::vector<Row> latT = ReadPeriodicTable(dir, "lat_T.txt", 1);
        std::vector<Row> lonDistT2 = ReadPeriodicTable(dir, "lon_dist_T2.txt", 2);
        std::vector<Row> latT2 = ReadPeriodicTable(dir, "lat_T2.txt", 1);

        // Distinct multiplier pairs (D, l') and (l, F) of all rows, in order of appearance: the
        // evaluation forms the sine and cosine of each pair once and combines two per row.
        std::vector<std::string> pairsA, pairsB;
        std::map<std::string, std::size_t> pairIndexA, pairIndexB;
        auto pairIndex = [](std::vector<std::string>& list, std::map<std::string, std::size_t>& index,
                            const std::string& key) {
            auto it = index.find(key);
            if (it == index.end()) {
                it = index.emplace(key, list.size()).first;
                list.push_back(key);
            }
            return it->second;
        };
        auto rowPairs = [&](const Row& r) {
            return std::to_string(pairIndex(pairsA, pairIndexA, r[0] + ", " + r[1])) + ", " +
                   std::to_string(pairIndex(pairsB, pairIndexB, r[2] + ", " + r[3]));
        };
        for (const std::vector<Row>* t : {&lonDistMain, &latMain, &lonDistT, &latT, &lonDistT2, &latT2})
            for (const Row& r : *t) rowPairs(r);

        // ---- explicit terms, grouped by argument (multipliers and phase) ----
        std::vector<Section> pert = ReadTableFile(dir + "/perturbations.txt");
        if (pert.size() != 1 || pert[0].name != "terms") Fail("perturbations.txt: expected [terms]");
        std::vector<std::string> argKeys;  // "m0, ..., m9|phase"
        std::map<std::string, std::size_t> argIndex;
        struct Term {
            std::string coord, power, scale, c, s;
            std::size_t arg;
        };
        std::vector<Term> terms;
        for (const Row& r : pert[0].rows) {
            if (r.size() != 16) Fail("perturbations.txt: expected 16 columns");
            const std::string where = "perturbations.txt";
            // The file's multiplier columns are D, l', l, F, L, Ve, Ea, Ma, Ju, Sa; the table keeps
            // them in element order (l', F, l, D, L, ...).
            const Row mult = {r[6], r[8], r[7], r[5], r[9], r[10], r[11], r[12], r[13], r[14]};
            std::string key = Join(mult, 0, 10, where) + "|" + RealText(r[15], where);
            auto it = argIndex.find(key);
            if (it == argIndex.end()) {
                it = argIndex.emplace(key, argKeys.size()).first;
                argKeys.push_back(key);
            }
            const int coord = std::atoi(IntText(r[0], where).c_str());
            if (coord < 0 || coord > 2) Fail(where + ": coordinate must be 0, 1 or 2");
            terms.push_back({r[0], IntText(r[1], where), IntText(r[2], where), RealText(r[3], where),
                             RealText(r[4], where), it->second});
        }

        // ---- header ----
        std::ofstream h(argv[2]);
        if (!h) Fail(std::string("cannot write ") + argv[2]);
        h << "// Generated by tools/moon404 from data/moon404 (Moshier's DE404 lunar series). Do not edit.\n"
             "#pragma once\n\nnamespace mv::moon404 {\n\n"
             "// Mean elements, arcseconds: element = sum of coeff * T^power, T in Julian centuries.\n"
             "struct TElementTerm {\n    int power;\n    long double coeff;\n};\n"
             "struct TElement {\n    const TElementTerm* terms;\n    int count;\n};\n"
             "// Order: l' (Sun's mean anomaly), F, l, D, L (Moon's mean longitude), Venus, Earth, Mars,\n"
             "// Jupiter, Saturn (mean longitudes).\n"
             "enum TElementIndex { kLp, kF, kL, kD, kLambda, kVe, kEa, kMa, kJu, kSa, kElementCount };\n"
             "extern const TElement kElements[kElementCount];\n\n"
             "// Periodic rows: multipliers of D, l', l, F, then the amplitudes.\n"
             "// pair: index of (D, l') in kArgPairsA and of (l, F) in kArgPairsB.\n"
             "struct TLonDistRow {\n    int arg[4];\n    int j1, k1, j2, k2;\n    int pair[2];\n};\n"
             "struct TPairRow {\n    int arg[4];\n    int j, k;\n    int pair[2];\n};\n"
             "struct TSingleRow {\n    int arg[4];\n    int j;\n    int pair[2];\n};\n"
             "// Distinct multiplier pairs: (D, l') and (l, F).\n";
        h << "inline constexpr int kArgPairsARows = " << pairsA.size() << ";\n"
          << "extern const int kArgPairsA[kArgPairsARows][2];\n"
          << "inline constexpr int kArgPairsBRows = " << pairsB.size() << ";\n"
          << "extern const int kArgPairsB[kArgPairsBRows][2];\n";
        auto decl = [&](const char* type, const char* name, std::size_t n) {
            h << "inline constexpr int " << name << "Rows = " << n << ";\n"
              << "extern const " << type << " " << name << "[" << name << "Rows];\n";
        };
        decl("TLonDistRow", "kLonDistMain", lonDistMain.size());
        decl("TPairRow", "kLatMain", latMain.size());
        decl("TLonDistRow", "kLonDistT", lonDistT.size());
        decl("TSingleRow", "kLatT", latT.size());
        decl("TPairRow", "kLonDistT2", lonDistT2.size());
        decl("TSingleRow", "kLatT2", latT2.size());
        h << "\n// Explicit terms: contribution to coordinate coord (0 longitude, 1 latitude, arcseconds;\n"
             "// 2 distance, km) = 10^scale * T^power * (c cos(arg) + s sin(arg)), with\n"
             "// arg = sum of mult[i] * element i (element order of TElementIndex) + phase (arcseconds).\n"
             "struct TTermArgument {\n    int mult[kElementCount];\n    long double phase;\n};\n"
             "struct TTerm {\n    int coord, power, scale;\n    long double c, s;\n    int arg;\n};\n";
        decl("TTermArgument", "kTermArguments", argKeys.size());
        {
            // Highest multiple of each element in the explicit arguments.
            int maxMult[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
            for (const std::string& key : argKeys) {
                std::istringstream in(key.substr(0, key.find('|')));
                std::string f;
                for (int e = 0; e < 10 && std::getline(in, f, ','); ++e)
                    maxMult[e] = std::max(maxMult[e], std::abs(std::atoi(f.c_str())));
            }
            h << "inline constexpr int kTermMaxMultiple[kElementCount] = {";
            for (int e = 0; e < 10; ++e) h << (e ? ", " : "") << maxMult[e];
            h << "};\n";
        }
        decl("TTerm", "kTerms", terms.size());

        // Highest multiple formed of any element: the table harmonics (D 6, l' 4, l 5, F 4)
        // and the explicit arguments.
        int multipleCount = 6;
        for (const std::string& key : argKeys) {
            std::istringstream in(key.substr(0, key.find('|')));
            std::string f;
            while (std::getline(in, f, ',')) multipleCount = std::max(multipleCount, std::abs(std::atoi(f.c_str())));
        }
        h << "\n// ---- the periodic sums compiled to straight-line code ----\n\n"
             "// An 80-bit value held as two doubles whose sum is exact (Hi = the value rounded to\n"
             "// double, Lo = the remainder): two cheap 64-bit loads and one 80-bit addition give the\n"
             "// value back, where an 80-bit load from memory is several times slower.\n"
             "struct TPair {\n    double Hi;\n    double Lo;\n};\n"
             "constexpr TPair SplitPair(long double v) {\n"
             "    const double hi = static_cast<double>(v);\n"
             "    return {hi, static_cast<double>(v - static_cast<long double>(hi))};\n}\n"
             "// The value of a pair; on x86 the two loads and the addition as one opaque step, so that\n"
             "// the compiler neither keeps repeated loads as one long-lived 80-bit value (spilled to\n"
             "// slow 80-bit stack slots) nor folds constant pairs into 80-bit constants.\n"
             "inline long double PairValue(const TPair& p) {\n"
             "#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)\n"
             "    long double r;\n"
             "    __asm__ volatile(\"fldl %1\\n\\tfaddl %2\" : \"=t\"(r) : \"m\"(p.Hi), \"m\"(p.Lo));\n"
             "    return r;\n"
             "#else\n"
             "    return static_cast<long double>(p.Hi) + p.Lo;\n"
             "#endif\n}\n\n"
             "// Highest multiple of an element used by the periodic tables or the explicit terms.\n"
             "inline constexpr int kMultipleCount = "
          << multipleCount
          << ";\n"
             "// What the periodic sums need at one instant, all as exact pairs: sin and cos of the\n"
             "// multiples k = 1 .. kMultipleCount of each element (index k), of the multiplier pairs\n"
             "// (D, l') and (l, F), of the phases of the explicit arguments, and the powers of T.\n"
             "struct TSeriesInputs {\n"
             "    TPair s[kElementCount][kMultipleCount + 1], c[kElementCount][kMultipleCount + 1];\n"
             "    TPair pas[kArgPairsARows], pac[kArgPairsARows];\n"
             "    TPair pbs[kArgPairsBRows], pbc[kArgPairsBRows];\n"
             "    TPair phs[kTermArgumentsRows], phc[kTermArgumentsRows];\n"
             "    TPair T[11];\n};\n"
             "// The sums of the periodic tables (units of 0.0001\" and km for the tables without a time\n"
             "// factor, 0.00001 for those multiplied by T and T^2, before that factor) and of the\n"
             "// explicit terms (arcseconds and km, with their factors).\n"
             "struct TSeriesSums {\n"
             "    long double mainLon, mainDist, latMain, firstLon, firstDist, latT, secondLon, secondDist,\n"
             "        secondLat, explicitSum[3];\n};\n"
             "// The table walks in the order of the tables and rows, with the same 80-bit operations\n"
             "// as a run-time walk, as straight-line code.\n"
             "void PeriodicSums(const TSeriesInputs& in, TSeriesSums& out);\n";
        h << "\n}  // namespace mv::moon404\n";

        // ---- tables ----
        std::ofstream c(argv[3]);
        if (!c) Fail(std::string("cannot write ") + argv[3]);
        c << "// Generated by tools/moon404 from data/moon404 (Moshier's DE404 lunar series). Do not edit.\n"
             "#include \"Moon404Tables.hpp\"\n\nnamespace mv::moon404 {\n\n";
        for (int e = 0; e < 10; ++e) {
            auto it = byName.find(kElementNames[e]);
            if (it == byName.end()) Fail(std::string("mean_elements.txt: missing [") + kElementNames[e] + "]");
            c << "static const TElementTerm kElem_" << kElementNames[e] << "[] = {\n";
            for (const Row& r : it->second->rows) {
                if (r.size() != 2) Fail("mean_elements.txt: expected 'power coefficient'");
                c << "    {" << IntText(r[0], "mean_elements.txt") << ", " << RealText(r[1], "mean_elements.txt")
                  << "},\n";
            }
            c << "};\n";
        }
        c << "const TElement kElements[kElementCount] = {\n";
        for (int e = 0; e < 10; ++e)
            c << "    {kElem_" << kElementNames[e] << ", " << byName[kElementNames[e]]->rows.size() << "},\n";
        c << "};\n\n";

        auto table = [&](const char* type, const char* name, const std::vector<Row>& rows, std::size_t tail) {
            c << "const " << type << " " << name << "[" << name << "Rows] = {\n";
            for (const Row& r : rows)
                c << "    {{" << Join(r, 0, 4, name) << "}, " << Join(r, 4, 4 + tail, name) << ", {" << rowPairs(r)
                  << "}},\n";
            c << "};\n\n";
        };
        c << "const int kArgPairsA[kArgPairsARows][2] = {\n";
        for (const std::string& k : pairsA) c << "    {" << k << "},\n";
        c << "};\n\nconst int kArgPairsB[kArgPairsBRows][2] = {\n";
        for (const std::string& k : pairsB) c << "    {" << k << "},\n";
        c << "};\n\n";
        table("TLonDistRow", "kLonDistMain", lonDistMain, 4);
        table("TPairRow", "kLatMain", latMain, 2);
        table("TLonDistRow", "kLonDistT", lonDistT, 4);
        table("TSingleRow", "kLatT", latT, 1);
        table("TPairRow", "kLonDistT2", lonDistT2, 2);
        table("TSingleRow", "kLatT2", latT2, 1);

        c << "const TTermArgument kTermArguments[kTermArgumentsRows] = {\n";
        for (const std::string& key : argKeys) {
            std::size_t bar = key.find('|');
            c << "    {{" << key.substr(0, bar) << "}, " << key.substr(bar + 1) << "},\n";
        }
        c << "};\n\nconst TTerm kTerms[kTermsRows] = {\n";
        for (const Term& t : terms)
            c << "    {" << t.coord << ", " << t.power << ", " << t.scale << ", " << t.c << ", " << t.s << ", " << t.arg
              << "},\n";
        c << "};\n\n";

        // ---- PeriodicSums ----
        c << "namespace {\n\n// Coefficients of the explicit terms as exact pairs.\nconstexpr TPair kTermCoef[] = {\n";
        for (const Term& t : terms) c << "    SplitPair(" << t.c << "), SplitPair(" << t.s << "),\n";
        c << "};\nconstexpr TPair kTenToMinus5 = SplitPair(1e-5L);\n\n}  // namespace\n\n";
        c << "void PeriodicSums(const TSeriesInputs& in, TSeriesSums& out) {\n";
        auto pairRef = [&](const Row& r) {
            const std::string key = rowPairs(r);
            const std::size_t comma = key.find(',');
            return std::make_pair(key.substr(0, comma), key.substr(comma + 2));
        };
        // sin and cos of a row's argument: pair (D, l') combined with pair (l, F).
        // (only the sine or the cosine when the row needs only one). An argument that several
        // rows share is formed once, at its first row, and kept as exact pairs for the others.
        std::map<std::string, int> argRows, argSlot;
        for (const std::vector<Row>* t : {&lonDistMain, &latMain, &lonDistT, &latT, &lonDistT2, &latT2})
            for (const Row& r : *t) ++argRows[Join(r, 0, 4, "args")];
        for (const auto& [key, n] : argRows)
            if (n > 1) {
                const int slot = static_cast<int>(argSlot.size());
                argSlot[key] = slot;
            }
        c << "    TPair argS[" << std::max<std::size_t>(argSlot.size(), 1) << "], argC["
          << std::max<std::size_t>(argSlot.size(), 1) << "];  // shared arguments\n";
        std::map<std::string, bool> argFormed;
        auto argOf = [&](const Row& r, bool needSin, bool needCos) {
            const std::string key = Join(r, 0, 4, "args");
            const auto shared = argSlot.find(key);
            if (shared != argSlot.end() && argFormed[key]) {
                const std::string i = std::to_string(shared->second);
                std::string text;
                if (needSin) text += "        const long double sv = PairValue(argS[" + i + "]);\n";
                if (needCos) text += "        const long double cv = PairValue(argC[" + i + "]);\n";
                return text;
            }
            if (shared != argSlot.end()) {
                argFormed[key] = true;
                needSin = needCos = true;
            }
            const auto pr = pairRef(r);
            const std::string sa = "PairValue(in.pas[" + pr.first + "])", ca = "PairValue(in.pac[" + pr.first + "])";
            const std::string sb = "PairValue(in.pbs[" + pr.second + "])", cb = "PairValue(in.pbc[" + pr.second + "])";
            std::string text =
                "        const long double sa = " + sa + ", ca = " + ca + ", sb = " + sb + ", cb = " + cb + ";\n";
            if (needSin) text += "        const long double sv = sa * cb + ca * sb;\n";
            if (needCos) text += "        const long double cv = ca * cb - sa * sb;\n";
            if (shared != argSlot.end()) {
                const std::string i = std::to_string(shared->second);
                text += "        argS[" + i + "] = SplitPair(sv);\n        argC[" + i + "] = SplitPair(cv);\n";
            }
            return text;
        };
        auto amp = [](const std::string& j, const std::string& k) {  // 10000 j + k, exact
            return std::to_string(10000LL * std::atoll(j.c_str()) + std::atoll(k.c_str()));
        };
        auto lonDist = [&](const std::vector<Row>& rows, const char* lon, const char* dist) {
            c << "    {\n        long double lon = 0, dist = 0;\n";
            for (const Row& r : rows) {
                const std::string a1 = amp(r[4], r[5]);
                if (a1 == "0" && r[7] == "0") continue;
                c << "    {\n" << argOf(r, a1 != "0", r[7] != "0");
                if (a1 != "0") c << "        lon += " << a1 << ".0L * sv;\n";
                if (r[7] != "0") c << "        dist += " << amp(r[6], r[7]) << ".0L * cv;\n";
                c << "    }\n";
            }
            c << "        out." << lon << " = lon;\n        out." << dist << " = dist;\n    }\n";
        };
        auto single = [&](const std::vector<Row>& rows, const char* name, bool scaled) {
            c << "    {\n        long double sum = 0;\n";
            for (const Row& r : rows) {
                const std::string a = scaled ? amp(r[4], r[5]) : std::to_string(std::atoll(r[4].c_str()));
                if (a == "0") continue;
                c << "    {\n" << argOf(r, true, false) << "        sum += " << a << ".0L * sv;\n    }\n";
            }
            c << "        out." << name << " = sum;\n    }\n";
        };
        lonDist(lonDistMain, "mainLon", "mainDist");
        single(latMain, "latMain", true);
        lonDist(lonDistT, "firstLon", "firstDist");
        single(latT, "latT", false);
        c << "    {\n        long double lon = 0, dist = 0;\n";
        for (const Row& r : lonDistT2) {
            if (r[4] == "0" && r[5] == "0") continue;
            c << "    {\n" << argOf(r, r[4] != "0", r[5] != "0");
            if (r[4] != "0") c << "        lon += " << std::atoll(r[4].c_str()) << ".0L * sv;\n";
            if (r[5] != "0") c << "        dist += " << std::atoll(r[5].c_str()) << ".0L * cv;\n";
            c << "    }\n";
        }
        c << "        out.secondLon = lon;\n        out.secondDist = dist;\n    }\n";
        single(latT2, "secondLat", false);

        // Explicit terms in their order; each argument formed from its phase and the element
        // multiples by angle addition (element order) just before its first use.
        c << "    long double ex[3] = {0, 0, 0};\n";
        std::vector<bool> formed(argKeys.size(), false);
        for (std::size_t i = 0; i < terms.size(); ++i) {
            const Term& t = terms[i];
            const std::size_t a = t.arg;
            if (!formed[a]) {
                formed[a] = true;
                std::istringstream in(argKeys[a].substr(0, argKeys[a].find('|')));
                std::vector<int> mult;
                for (std::string f; std::getline(in, f, ',');) mult.push_back(std::atoi(f.c_str()));
                c << "    long double as" << a << ", ac" << a << ";\n    {\n"
                  << "        long double sv = PairValue(in.phs[" << a << "]), cv = PairValue(in.phc[" << a << "]);\n";
                for (std::size_t e = 0; e < mult.size(); ++e) {
                    const int j = mult[e];
                    if (j == 0) continue;
                    const std::string idx = "[" + std::to_string(e) + "][" + std::to_string(std::abs(j)) + "]";
                    c << "        {\n            const long double su = " << (j < 0 ? "-" : "") << "PairValue(in.s"
                      << idx << "), cu = PairValue(in.c" << idx << ");\n"
                      << "            const long double ns = su * cv + cu * sv;\n"
                         "            cv = cu * cv - su * sv;\n            sv = ns;\n        }\n";
                }
                c << "        as" << a << " = sv;\n        ac" << a << " = cv;\n    }\n";
            }
            c << "    {\n        long double v = PairValue(kTermCoef[" << 2 * i << "]) * ac" << a
              << " + PairValue(kTermCoef[" << 2 * i + 1 << "]) * as" << a << ";\n";
            if (t.power != "0") c << "        v *= PairValue(in.T[" << t.power << "]);\n";
            if (t.scale == "-5")
                c << "        v *= PairValue(kTenToMinus5);\n";
            else if (t.scale != "0")
                Fail("perturbations.txt: scale other than 0 or -5");
            c << "        ex[" << t.coord << "] += v;\n    }\n";
        }
        c << "    out.explicitSum[0] = ex[0];\n    out.explicitSum[1] = ex[1];\n    out.explicitSum[2] = ex[2];\n}\n\n"
             "}  // namespace mv::moon404\n";
        if (!h || !c) Fail("write error");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "moon404gen: %s\n", e.what());
        return 1;
    }
    return 0;
}
