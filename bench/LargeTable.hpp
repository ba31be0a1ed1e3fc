// The largest result table of the benchmarks: 2049 rows x 60 columns with
// two header rows (body names spanning 12 columns, captions), the cells
// cycling through times, decimals, angles and short numbers.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "export/TextTable.hpp"

namespace mv::bench {

inline mv::TTextTable LargeTable()
{
    mv::TTextTable t;
    t.FixedCols = 2;
    const int cols = 60, rows = 2 + 2049;
    t.Cells.assign(rows, std::vector<std::string>(cols));
    for (int c = 2; c < cols; c += 12) {
        t.Cells[0][c] = "Body " + std::to_string(c);
        t.HeaderSpans.push_back({c, std::min(12, cols - c)});
    }
    for (int c = 0; c < cols; ++c) t.Cells[1][c] = "caption " + std::to_string(c);
    char buf[64];
    for (int r = 2; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            switch (c % 4) {
                case 0:
                    std::snprintf(buf, sizeof buf, "%dh %02dm %04.1fs", r % 24, c,
                                  r * 0.37 - static_cast<int>(r * 0.37 / 60) * 60);
                    break;
                case 1:
                    std::snprintf(buf, sizeof buf, "%.7f", 1.0 + r * 1e-4 + c);
                    break;
                case 2:
                    std::snprintf(buf, sizeof buf, "-%d° %02d' %02d''", r % 90, c % 60, r % 60);
                    break;
                default:
                    std::snprintf(buf, sizeof buf, "%.2f", -1.5 + r * 0.01);
            }
            t.Cells[r][c] = buf;
        }
    return t;
}

}  // namespace mv::bench
