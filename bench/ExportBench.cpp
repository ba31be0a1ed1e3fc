// The table writers on the largest result table: 2049 rows x 60 columns
// (2 header rows), written to xlsx, CSV, HTML and text files.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "LargeTable.hpp"
#include "export/TableWriters.hpp"

namespace {

void WriteFormat(benchmark::State& state, mv::TTableFormat format)
{
    const mv::TTextTable table = mv::bench::LargeTable();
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
