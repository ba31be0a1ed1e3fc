// The table writers on the largest result table: 2049 rows x 60 columns
// (2 header rows), written to xlsx, CSV, HTML and text files.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "export/TableWriters.hpp"
#include "export/TextTable.hpp"

namespace {

mv::TTextTable LargeTable()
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

void WriteFormat(benchmark::State& state, mv::TTableFormat format)
{
    const mv::TTextTable table = LargeTable();
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / (std::string("mv-export-bench.") + mv::TableFormatExtension(format));
    for (auto _ : state) mv::WriteTableFile(file, format, table, "Export benchmark");
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
    std::filesystem::remove(file);
}

void BM_ExportXlsx2049x60(benchmark::State& s)
{
    WriteFormat(s, mv::TTableFormat::Xlsx);
}
void BM_ExportCsv2049x60(benchmark::State& s)
{
    WriteFormat(s, mv::TTableFormat::Csv);
}
void BM_ExportHtml2049x60(benchmark::State& s)
{
    WriteFormat(s, mv::TTableFormat::Html);
}
void BM_ExportText2049x60(benchmark::State& s)
{
    WriteFormat(s, mv::TTableFormat::Text);
}

}  // namespace

BENCHMARK(BM_ExportXlsx2049x60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportCsv2049x60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportHtml2049x60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportText2049x60)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
