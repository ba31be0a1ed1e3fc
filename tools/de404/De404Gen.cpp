// Build-time generator: turns the DE404 series text files (data/de404/*.txt)
// into C++ tables (long double literals carrying the published digits).
//
// Usage: mv_de404gen <data directory> <output .cpp>
//
// The text format: '#' comment lines, blank lines, section headers "[name] N"
// followed by N data lines of blank-separated fields. Every count is checked:
// section sizes, the argument-table walk against the coefficient lines, the
// harmonics used against the max-harmonic row, the powers against the max
// power. Any inconsistency stops the build with a message.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Line = std::vector<std::string>;
using Sections = std::map<std::string, std::vector<Line>>;

[[noreturn]] void Fail(const std::string& what)
{
    throw std::runtime_error(what);
}

Sections ReadSections(const std::string& path)
{
    std::ifstream in(path);
    if (!in) Fail("cannot open " + path);
    Sections sections;
    std::string text;
    std::string current;
    long expected = -1;
    int lineNo = 0;
    auto close = [&]() {
        if (!current.empty() && static_cast<long>(sections[current].size()) != expected)
            Fail(path + ": section [" + current + "] announces " + std::to_string(expected) + " lines, has " +
                 std::to_string(sections[current].size()));
    };
    while (std::getline(in, text)) {
        ++lineNo;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        std::istringstream fields(text);
        Line line;
        for (std::string f; fields >> f;) line.push_back(f);
        if (line.empty() || line[0][0] == '#') continue;
        if (line[0][0] == '[') {
            close();
            auto end = line[0].find(']');
            if (end == std::string::npos || line.size() != 2)
                Fail(path + ":" + std::to_string(lineNo) + ": bad section header");
            current = line[0].substr(1, end - 1);
            if (sections.count(current)) Fail(path + ": section [" + current + "] twice");
            expected = std::strtol(line[1].c_str(), nullptr, 10);
            sections[current];
            continue;
        }
        if (current.empty()) Fail(path + ":" + std::to_string(lineNo) + ": data before a section");
        sections[current].push_back(line);
    }
    close();
    return sections;
}

long ToInt(const std::string& s, const std::string& where)
{
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || end == s.c_str() || *end != '\0') Fail(where + ": '" + s + "' is no integer");
    return v;
}

// Checks that s is a decimal real and returns it as a long double literal
// with the same digits.
std::string ToLiteral(const std::string& s, const std::string& where)
{
    errno = 0;
    char* end = nullptr;
    (void)std::strtold(s.c_str(), &end);
    if (errno != 0 || end == s.c_str() || *end != '\0' || s.find_first_not_of("0123456789+-.eE") != std::string::npos)
        Fail(where + ": '" + s + "' is no decimal number");
    return s + "L";
}

const std::vector<Line>& Section(const Sections& s, const std::string& name, const std::string& file)
{
    auto it = s.find(name);
    if (it == s.end()) Fail(file + ": section [" + name + "] missing");
    return it->second;
}

struct Series {
    std::string name;
    std::vector<long> maxHarmonic;
    long maxPower = 0;
    std::string distance;
    std::vector<long> args;
    std::vector<std::string> lon, lat, rad;
    long terms = 0;
};

Series ReadSeries(const std::string& dir, const std::string& name)
{
    const std::string file = dir + "/" + name + ".txt";
    Sections s = ReadSections(file);
    Series r;
    r.name = name;
    const auto& mh = Section(s, "max_harmonics", file);
    if (mh.size() != 1 || mh[0].size() != 9) Fail(file + ": [max_harmonics] needs 9 integers");
    for (const auto& f : mh[0]) {
        long v = ToInt(f, file);
        if (v < 0 || v > 24) Fail(file + ": max harmonic outside 0..24");
        r.maxHarmonic.push_back(v);
    }
    const auto& mp = Section(s, "max_power_of_T", file);
    if (mp.size() != 1 || mp[0].size() != 1) Fail(file + ": [max_power_of_T] needs 1 integer");
    r.maxPower = ToInt(mp[0][0], file);
    const auto& d = Section(s, "distance_au", file);
    if (d.size() != 1 || d[0].size() != 1) Fail(file + ": [distance_au] needs 1 number");
    r.distance = ToLiteral(d[0][0], file);

    const auto& args = Section(s, "args", file);
    const auto& lon = Section(s, "lon", file);
    const auto& lat = Section(s, "lat", file);
    const auto& rad = Section(s, "rad", file);
    if (args.empty() || args.back() != Line{"-1"}) Fail(file + ": [args] must end with -1");
    r.terms = static_cast<long>(args.size()) - 1;
    if (static_cast<long>(lon.size()) != r.terms || static_cast<long>(lat.size()) != r.terms ||
        static_cast<long>(rad.size()) != r.terms)
        Fail(file + ": [lon], [lat], [rad] need one line per term");
    for (long i = 0; i < r.terms; ++i) {
        const std::string where = file + " term " + std::to_string(i + 1);
        const Line& a = args[static_cast<size_t>(i)];
        std::vector<long> v;
        for (const auto& f : a) v.push_back(ToInt(f, where));
        if (v.empty() || v[0] < 0) Fail(where + ": bad term");
        const long np = v[0];
        size_t expectArgs = np == 0 ? 2 : static_cast<size_t>(2 * np + 2);
        if (v.size() != expectArgs) Fail(where + ": wrong number of integers");
        for (long p = 0; p < np; ++p) {
            long j = v[static_cast<size_t>(1 + 2 * p)];
            long m = v[static_cast<size_t>(2 + 2 * p)];
            if (m < 1 || m > 9) Fail(where + ": argument number outside 1..9");
            if (std::labs(j) > r.maxHarmonic[static_cast<size_t>(m - 1)])
                Fail(where + ": harmonic above the max-harmonic row");
        }
        const long nt = v.back();
        if (nt < 0 || nt > r.maxPower) Fail(where + ": power outside 0..max power");
        const size_t perTable = static_cast<size_t>(np == 0 ? nt + 1 : 2 * (nt + 1));
        const Line* tables[3] = {&lon[static_cast<size_t>(i)], &lat[static_cast<size_t>(i)],
                                 &rad[static_cast<size_t>(i)]};
        std::vector<std::string>* outs[3] = {&r.lon, &r.lat, &r.rad};
        for (int k = 0; k < 3; ++k) {
            if (tables[k]->size() != perTable) Fail(where + ": wrong number of coefficients");
            for (const auto& f : *tables[k]) outs[k]->push_back(ToLiteral(f, where));
        }
        r.args.insert(r.args.end(), v.begin(), v.end());
    }
    r.args.push_back(-1);
    return r;
}

void WriteList(std::ostream& out, const std::vector<std::string>& items, int perLine)
{
    for (size_t i = 0; i < items.size(); ++i) {
        if (i % static_cast<size_t>(perLine) == 0) out << "\n   ";
        out << ' ' << items[i] << ',';
    }
    out << "\n";
}

// Every coefficient has exactly five decimals: the published number is N / 100000 with an
// integer N below 2^53, exact as a double (or a float). Returns N as a literal.
std::string ScaledLiteral(const std::string& literal, const std::string& where)
{
    std::string t = literal.substr(0, literal.size() - 1);  // drop the 'L'
    const size_t dot = t.find('.');
    if (dot == std::string::npos || t.size() - dot - 1 != 5 || t.find_first_of("eE") != std::string::npos)
        Fail(where + ": coefficient '" + t + "' has not five decimals");
    std::string digits = t.substr(0, dot) + t.substr(dot + 1);
    bool negative = false;
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
        negative = digits[0] == '-';
        digits.erase(0, 1);
    }
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    if (digits.size() > 16 || std::stoull(digits) >= (1ull << 53))
        Fail(where + ": coefficient '" + t + "' beyond 2^53 units");
    return std::string(negative ? "-" : "") + digits + ".0L";
}

// One periodic term of the argument table: its (multiple, argument) pairs, highest power
// of T, and the index of its first coefficient in each of lon, lat, rad.
struct PeriodicTerm {
    std::vector<std::pair<long, long>> pairs;
    long nt = 0;
    size_t coef = 0;
};
struct PolyTerm {
    long nt = 0;
    size_t coef = 0;
};

void SplitTerms(const Series& s, std::vector<PeriodicTerm>& periodic, std::vector<PolyTerm>& poly)
{
    size_t ia = 0, ic = 0;
    for (long term = 0; term < s.terms; ++term) {
        const long np = s.args[ia++];
        if (np == 0) {
            const long nt = s.args[ia++];
            poly.push_back({nt, ic});
            ic += static_cast<size_t>(nt + 1);
            continue;
        }
        PeriodicTerm t;
        for (long p = 0; p < np; ++p, ia += 2) t.pairs.emplace_back(s.args[ia], s.args[ia + 1]);
        t.nt = s.args[ia++];
        t.coef = ic;
        ic += static_cast<size_t>(2 * (t.nt + 1));
        periodic.push_back(t);
    }
    if (ic != s.lon.size()) Fail(s.name + ": coefficient walk out of step");
}

// Byte offsets in TDE404Harmonics (checked by static_assert in the generated code).
constexpr long kHarmonicRow = 25 * 16;
// A shared argument prefix is formed once when this many terms use it.
constexpr int kPrefixMinUses = 2;
long HarmonicOffset(int table, long j, long m)
{  // table 0 S, 1 C, 2 NS
    return table * 9 * kHarmonicRow + (m - 1) * kHarmonicRow + j * 16;
}

// The periodic terms as one x87 assembly block. The register stack holds the three sums
// (sl, sb, sr) at its bottom for the whole walk and at most five values above them, so
// nothing is ever spilled to 80-bit memory; every 80-bit value read comes from an exact double
// pair (fldl + faddl) and every coefficient is an exact double operand. Each step is the same
// 80-bit operation as in the portable code below (products and sums in the same pairing; only
// the operands of commutative operations and the sign of negated sines, taken from a negated
// table, are arranged differently), so both give the same results bit for bit.
void WriteSeriesAsm(std::ostream& out, const Series& s, const std::vector<PeriodicTerm>& terms)
{
    std::vector<std::string> coefs;  // scaled coefficients in order of use
    std::ostringstream a;
    auto ins = [&](const std::string& text) { a << "        \"" << text << "\\n\\t\"\n"; };
    auto coef = [&](int k, size_t i) {
        const std::vector<std::string>* tabs[3] = {&s.lon, &s.lat, &s.rad};
        std::string lit = ScaledLiteral((*tabs[k])[i], s.name);
        coefs.push_back(lit.substr(0, lit.size() - 1));  // a double literal
        return std::to_string(8 * (coefs.size() - 1)) + "(%[k])";
    };
    auto pairLoad = [&](long offset) {
        ins("fldl " + std::to_string(offset) + "(%[h])");
        ins("faddl " + std::to_string(offset + 8) + "(%[h])");
    };
    // The angle addition of one more pair (j, m) to the (cv, sv) on top of the stack.
    auto addPair = [&](long j, long m) {
        pairLoad(HarmonicOffset(j < 0 ? 2 : 0, std::labs(j), m));  // su cv sv
        pairLoad(HarmonicOffset(1, std::labs(j), m));              // cu su cv sv
        ins("fld %%st(1)");                                        // su cu su cv sv
        ins("fmul %%st(3), %%st");                                 // su*cv cu su cv sv
        ins("fxch %%st(1)");                                       // cu su*cv su cv sv
        ins("fmul %%st, %%st(3)");                                 // cu su*cv su cu*cv sv
        ins("fmul %%st(4), %%st");                                 // cu*sv su*cv su cu*cv sv
        ins("faddp %%st, %%st(1)");                                // sn su cu*cv sv
        ins("fxch %%st(1)");                                       // su sn cu*cv sv
        ins("fmulp %%st, %%st(3)");                                // sn cu*cv su*sv
        ins("fxch %%st(2)");                                       // su*sv cu*cv sn
        ins("fsubrp %%st, %%st(1)");                               // cv' sn
    };
    // Argument prefixes (the first two pairs) shared by several terms are formed once, first,
    // and kept as exact pairs (cv at +0, sv at +16) in a scratch array: a pair load is much
    // cheaper than an angle addition, and the values are the same bit for bit.
    std::map<std::vector<long>, int> prefixUses;
    auto prefixKey = [](const PeriodicTerm& t) {
        std::vector<long> key;
        for (const auto& [j, m] : t.pairs)
            if (j != 0 && key.size() < 4) {
                key.push_back(j);
                key.push_back(m);
            }
        return key;
    };
    for (const PeriodicTerm& t : terms) {
        const std::vector<long> key = prefixKey(t);
        if (key.size() == 4) ++prefixUses[key];
    }
    std::map<std::vector<long>, long> prefixSlot;
    for (const auto& [key, uses] : prefixUses) {
        if (uses < kPrefixMinUses) continue;
        const long slot = static_cast<long>(prefixSlot.size());
        prefixSlot[key] = slot;
        pairLoad(HarmonicOffset(key[0] < 0 ? 2 : 0, std::labs(key[0]), key[1]));
        pairLoad(HarmonicOffset(1, std::labs(key[0]), key[1]));
        addPair(key[2], key[3]);
        for (long off : {32 * slot, 32 * slot + 16}) {  // cv, then sv
            ins("fld %%st(0)");
            ins("fstpl " + std::to_string(off) + "(%[p])");
            ins("fsubl " + std::to_string(off) + "(%[p])");
            ins("fstpl " + std::to_string(off + 8) + "(%[p])");
        }
    }
    ins("fldz");
    ins("fldz");
    ins("fldz");  // st: sl sb sr
    for (const PeriodicTerm& t : terms) {
        a << "        // term\n";
        bool first = true;
        size_t skip = 0;  // nonzero pairs already in the prefix
        const auto slot = prefixSlot.find(prefixKey(t));
        if (slot != prefixSlot.end()) {
            const long off = 32 * slot->second;
            ins("fldl " + std::to_string(off + 16) + "(%[p])");
            ins("faddl " + std::to_string(off + 24) + "(%[p])");
            ins("fldl " + std::to_string(off) + "(%[p])");
            ins("faddl " + std::to_string(off + 8) + "(%[p])");
            first = false;
            skip = 2;
        }
        for (const auto& [j, m] : t.pairs) {
            if (skip > 0 && j != 0) {
                --skip;
                continue;
            }
            if (first) {
                first = false;
                if (j == 0) {
                    ins("fldz");
                    ins("fld1");
                } else {
                    pairLoad(HarmonicOffset(j < 0 ? 2 : 0, std::labs(j), m));  // sv
                    pairLoad(HarmonicOffset(1, std::labs(j), m));              // cv
                }
                continue;  // st: cv sv | sl sb sr
            }
            if (j == 0) continue;  // (0, 1) leaves (sv, cv) unchanged
            addPair(j, m);
        }
        if (t.nt == 0) {
            for (int k = 0; k < 2; ++k) {  // st: cv sv sl sb sr
                ins("fld %%st(0)");
                ins("fmull " + coef(k, t.coef));
                ins("fld %%st(2)");
                ins("fmull " + coef(k, t.coef + 1));
                ins("faddp %%st, %%st(1)");
                ins("faddp %%st, %%st(" + std::to_string(3 + k) + ")");
            }
            ins("fmull " + coef(2, t.coef));  // cv*C sv sl sb sr
            ins("fxch %%st(1)");
            ins("fmull " + coef(2, t.coef + 1));  // sv*S cv*C sl sb sr
            ins("faddp %%st, %%st(1)");
            ins("faddp %%st, %%st(3)");
            continue;
        }
        ins("fldl (%[T])");
        ins("faddl 8(%[T])");
        for (int k = 0; k < 3; ++k) {  // st: T cv sv sl sb sr
            ins("fldl " + coef(k, t.coef));
            for (long i = 1; i <= t.nt; ++i) {
                ins("fmul %%st(1), %%st");
                ins("faddl " + coef(k, t.coef + static_cast<size_t>(2 * i)));
            }
            ins("fmul %%st(2), %%st");  // cu*cv T cv sv
            ins("fldl " + coef(k, t.coef + 1));
            for (long i = 1; i <= t.nt; ++i) {
                ins("fmul %%st(2), %%st");
                ins("faddl " + coef(k, t.coef + static_cast<size_t>(2 * i + 1)));
            }
            ins("fmul %%st(4), %%st");  // su*sv cu*cv T cv sv
            ins("faddp %%st, %%st(1)");
            ins("faddp %%st, %%st(" + std::to_string(4 + k) + ")");
        }
        ins("fstp %%st(0)");
        ins("fstp %%st(0)");
        ins("fstp %%st(0)");
    }
    ins("fstpt %[sl]");
    ins("fstpt %[sb]");
    ins("fstpt %[sr]");

    out << "    TDE404Coef prefix[" << std::max<size_t>(prefixSlot.size(), 1) << "][2];\n";
    out << "    static const double kCoef[] = {";
    for (size_t i = 0; i < coefs.size(); ++i) out << (i % 6 == 0 ? "\n        " : " ") << coefs[i] << ",";
    out << "\n    };\n    Extended sl, sb, sr;\n    __asm__ volatile(\n"
        << a.str()
        << "        : [sl] \"=m\"(sl), [sb] \"=m\"(sb), [sr] \"=m\"(sr)\n"
           "        : [h] \"r\"(&h), [T] \"r\"(&Tp), [k] \"r\"(kCoef), [p] \"r\"(prefix)\n"
           "        : \"st\", \"st(1)\", \"st(2)\", \"st(3)\", \"st(4)\", \"st(5)\", \"st(6)\", \"st(7)\", "
           "\"memory\");\n";
}

// The series as straight-line code: one function per series, the argument table walked at
// build time. The periodic coefficients enter as exact integers in units of 0.00001 (loaded
// by the compiler as exact doubles or floats, where 80-bit constants would cost a slow
// 80-bit load each); the periodic sums are scaled back once at the end. The polynomial term
// (the mean motion) keeps its 80-bit literals and the reduction to one circle.
void WriteSeriesCode(std::ostream& out, const Series& s)
{
    out << "void Sum_" << s.name
        << "(const TDE404Harmonics& h, const TDE404Coef& Tp, Extended sums[3])\n{\n"
           "    Extended poly[3] = {0.0L, 0.0L, 0.0L};\n";
    std::ostringstream per;  // the periodic terms, portable form
    per << "    Extended sl = 0.0L, sb = 0.0L, sr = 0.0L;\n";
    size_t ia = 0, ic = 0;
    const std::vector<std::string>* tabs[3] = {&s.lon, &s.lat, &s.rad};
    const char* acc[3] = {"sl", "sb", "sr"};
    const std::string where = s.name;
    auto coef = [&](int k, size_t i) { return "(" + ScaledLiteral((*tabs[k])[i], where) + ")"; };
    auto harm = [](const char* which, long j, long m) {
        const long a = j < 0 ? -j : j;
        std::string v = std::string("h.") + which + "[" + std::to_string(m - 1) + "][" + std::to_string(a) + "]";
        v = "PairValue(" + v + ")";
        if (which[0] == 'S' && j < 0) v = "-" + v;
        return v;
    };
    for (long term = 0; term < s.terms; ++term) {
        const long np = s.args[ia++];
        if (np == 0) {
            const long nt = s.args[ia++];
            out << "    {  // term " << term + 1
                << ": polynomial\n"
                   "        const Extended T = PairValue(Tp);\n";
            for (int k = 0; k < 3; ++k) {
                out << "        Extended cu" << k << " = " << (*tabs[k])[ic] << ";\n";
                for (long i = 1; i <= nt; ++i)
                    out << "        cu" << k << " = cu" << k << " * T + " << (*tabs[k])[ic + static_cast<size_t>(i)]
                        << ";\n";
                out << "        poly[" << k << "] += " << (k == 0 ? "DE404ReduceArcsec(cu0)" : "cu" + std::to_string(k))
                    << ";\n";
            }
            ic += static_cast<size_t>(nt + 1);
            out << "    }\n";
            continue;
        }
        per << "    {  // term " << term + 1 << "\n";
        const long j0 = s.args[ia], m0 = s.args[ia + 1];
        ia += 2;
        // A pair with j = 0 contributes (sin, cos) = (0, 1) and leaves (sv, cv) unchanged.
        per << "        Extended sv = " << (j0 == 0 ? std::string("0.0L") : harm("S", j0, m0))
            << ", cv = " << (j0 == 0 ? std::string("1.0L") : harm("C", j0, m0)) << ";\n";
        for (long p = 1; p < np; ++p, ia += 2) {
            const long j = s.args[ia], m = s.args[ia + 1];
            if (j == 0) continue;
            per << "        {\n            const Extended su = " << harm("S", j, m) << ", cu = " << harm("C", j, m)
                << ";\n            const Extended sn = su * cv + cu * sv;\n"
                   "            cv = cu * cv - su * sv;\n            sv = sn;\n        }\n";
        }
        const long nt = s.args[ia++];
        if (nt > 0) per << "        const Extended T = PairValue(Tp);\n";
        for (int k = 0; k < 3; ++k) {
            if (nt == 0) {
                per << "        " << acc[k] << " += " << coef(k, ic) << " * cv + " << coef(k, ic + 1) << " * sv;\n";
                continue;
            }
            per << "        {\n            Extended cu = " << coef(k, ic) << ", su = " << coef(k, ic + 1) << ";\n";
            for (long i = 1; i <= nt; ++i) {
                const size_t o = ic + static_cast<size_t>(2 * i);
                per << "            cu = cu * T + " << coef(k, o) << ";\n            su = su * T + " << coef(k, o + 1)
                    << ";\n";
            }
            per << "            " << acc[k] << " += cu * cv + su * sv;\n        }\n";
        }
        ic += static_cast<size_t>(2 * (nt + 1));
        per << "    }\n";
    }
    if (ic != s.lon.size()) Fail(s.name + ": coefficient walk out of step");
    std::vector<PeriodicTerm> periodic;
    std::vector<PolyTerm> polyTerms;
    SplitTerms(s, periodic, polyTerms);
    out << "#if MV_DE404_X87\n";
    WriteSeriesAsm(out, s, periodic);
    out << "#else\n" << per.str() << "#endif\n";
    out << "    sums[0] = poly[0] + sl / 100000.0L;\n    sums[1] = poly[1] + sb / 100000.0L;\n"
           "    sums[2] = poly[2] + sr / 100000.0L;\n}\n\n";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: mv_de404gen <data directory> <output .cpp>\n";
        return 2;
    }
    try {
        const std::string dir = argv[1];
        // Order of the series index: 0 EMB, 1 Mercury .. 8 Pluto.
        const char* names[9] = {"emb", "mercury", "venus", "mars", "jupiter", "saturn", "uranus", "neptune", "pluto"};
        std::vector<Series> series;
        for (const char* n : names) series.push_back(ReadSeries(dir, n));

        const std::string fa = dir + "/fundamental_arguments.txt";
        Sections args = ReadSections(fa);
        std::vector<std::string> freqs, phases;
        for (const auto& l : Section(args, "frequencies", fa)) {
            if (l.size() != 1) Fail(fa + ": one frequency per line");
            freqs.push_back(ToLiteral(l[0], fa));
        }
        for (const auto& l : Section(args, "phases", fa)) {
            if (l.size() != 1) Fail(fa + ": one phase per line");
            phases.push_back(ToLiteral(l[0], fa));
        }
        if (freqs.size() != 9 || phases.size() != 9) Fail(fa + ": nine frequencies and phases needed");

        std::ostringstream out;
        out << "// Generated by tools/de404/De404Gen.cpp from data/de404/*.txt. Do not edit.\n"
               "#include \"sources/DE404Tables.hpp\"\n\n#include <cstddef>\n\n"
               "// The periodic terms as x87 assembly where the compiler and the machine have it.\n"
               "#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(MV_DE404_PORTABLE)\n"
               "#define MV_DE404_X87 1\n#else\n#define MV_DE404_X87 0\n#endif\n\n"
               "namespace mv {\n\n"
               "// The byte offsets the assembly uses.\n"
               "static_assert(sizeof(TDE404Coef) == 16 && kDE404MaxHarmonic == 24);\n"
               "static_assert(offsetof(TDE404Harmonics, S) == 0 && offsetof(TDE404Harmonics, C) == 3600 &&\n"
               "              offsetof(TDE404Harmonics, NS) == 7200);\n\n"
               "namespace {\n\n";
        for (const Series& s : series) {
            std::vector<std::string> a;
            for (long v : s.args) a.push_back(std::to_string(v));
            out << "constexpr std::int32_t k_" << s.name << "Args[] = {";
            WriteList(out, a, 16);
            out << "};\n";
            const char* tn[3] = {"Lon", "Lat", "Rad"};
            const std::vector<std::string>* tv[3] = {&s.lon, &s.lat, &s.rad};
            for (int k = 0; k < 3; ++k) {
                std::vector<std::string> split;
                for (const auto& v : *tv[k]) split.push_back("SplitCoef(" + v + ")");
                out << "constexpr TDE404Coef k_" << s.name << tn[k] << "[] = {";
                WriteList(out, split, 4);
                out << "};\n";
            }
            out << "\n";
        }
        for (const Series& s : series) WriteSeriesCode(out, s);
        out << "}  // namespace\n\nconst TDE404SeriesSum DE404SeriesSums[9] = {";
        for (const Series& s : series) out << "Sum_" << s.name << ", ";
        out << "};\n\nconst TDE404SeriesTable DE404SeriesTables[9] = {\n";
        for (const Series& s : series) {
            out << "    {\"" << s.name << "\", {";
            for (size_t k = 0; k < 9; ++k) out << (k ? ", " : "") << s.maxHarmonic[k];
            out << "}, " << s.maxPower << ", " << s.distance << ", k_" << s.name << "Args, k_" << s.name << "Lon, k_"
                << s.name << "Lat, k_" << s.name << "Rad, " << s.args.size() << ", " << s.lon.size() << ", " << s.terms
                << "},\n";
        }
        out << "};\n\nconst Extended DE404Frequencies[9] = {";
        WriteList(out, freqs, 9);
        out << "};\nconst Extended DE404Phases[9] = {";
        WriteList(out, phases, 9);
        out << "};\n\n}  // namespace mv\n";

        const std::string text = out.str();
        std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
        if (!file) Fail(std::string("cannot write ") + argv[2]);
        file << text;
        if (!file) Fail(std::string("error writing ") + argv[2]);
    } catch (const std::exception& e) {
        std::cerr << "mv_de404gen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
