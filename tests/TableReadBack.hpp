// Exported tables read back by independent readers (Python's csv module,
// its HTML parser, openpyxl) through tests/export/readback.py.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace mv::test {

struct TReadBack {
    std::map<std::pair<int, int>, std::pair<char, std::string>> Cells;  // (row, col) -> kind, text
    std::vector<std::string> Merges;
    std::map<std::pair<int, int>, std::string> NumFmts;
    std::map<int, double> Widths;
    std::string Freeze, Title;
    bool NoBom = false;
    int Rows = 0, Cols = 0;

    // The text of (row, col) as a spreadsheet shows it: a number with the
    // decimals of its number format; "(none)" for a missing cell.
    std::string Shown(int row, int col) const
    {
        auto it = Cells.find({row, col});
        if (it == Cells.end()) return "(none)";
        if (it->second.first != 'n') return it->second.second;
        auto fmt = NumFmts.find({row, col});
        int decimals = 0;
        if (fmt != NumFmts.end() && fmt->second.find('.') != std::string::npos)
            decimals = static_cast<int>(fmt->second.size() - fmt->second.find('.') - 1);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, std::stod(it->second.second));
        return buf;
    }
};

inline std::string Unescape(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char c = s[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

inline std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> f;
    std::size_t start = 0;
    for (std::size_t at; (at = line.find('\t', start)) != std::string::npos; start = at + 1)
        f.push_back(line.substr(start, at - start));
    f.push_back(line.substr(start));
    return f;
}

inline TReadBack ReadBack(const std::string& format, const std::filesystem::path& file)
{
    const std::string cmd =
        "/usr/bin/python3 '" MV_SOURCE_DIR "/tests/export/readback.py' " + format + " '" + file.string() + "' 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    EXPECT_NE(p, nullptr);
    std::string all;
    char buf[65536];
    for (std::size_t n; p != nullptr && (n = std::fread(buf, 1, sizeof buf, p)) > 0;) all.append(buf, n);
    const int rc = p != nullptr ? ::pclose(p) : -1;
    EXPECT_EQ(rc, 0) << all.substr(0, 2000);
    TReadBack rb;
    std::istringstream in(all);
    for (std::string line; std::getline(in, line);) {
        const auto f = SplitTabs(line);
        if (f[0] == "cell" && f.size() == 5) {
            const int r = std::stoi(f[1]), c = std::stoi(f[2]);
            rb.Cells[{r, c}] = {f[3][0], Unescape(f[4])};
            rb.Rows = std::max(rb.Rows, r + 1);
            rb.Cols = std::max(rb.Cols, c + 1);
        } else if (f[0] == "merge") {
            std::string m = f[1];
            for (std::size_t i = 2; i < f.size(); ++i) m += " " + f[i];
            rb.Merges.push_back(m);
        } else if (f[0] == "numfmt") {
            rb.NumFmts[{std::stoi(f[1]), std::stoi(f[2])}] = f[3];
        } else if (f[0] == "width") {
            rb.Widths[std::stoi(f[1])] = std::stod(f[2]);
        } else if (f[0] == "freeze") {
            rb.Freeze = f[1];
        } else if (f[0] == "title") {
            rb.Title = Unescape(f.size() > 1 ? f[1] : "");
        } else if (f[0] == "nobom") {
            rb.NoBom = true;
        } else {
            ADD_FAILURE() << "reader: " << line;
        }
    }
    return rb;
}

}  // namespace mv::test
