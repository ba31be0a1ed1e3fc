// Result texts and the table layout: one full grid refill of a 2049-row
// geocentric equatorial run (Sun, Moon and the planets, right ascension,
// declination, distance and constellation) into a minimal in-memory view,
// and the cell texts alone.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/Ephemeris.hpp"
#include "engine/ResultTable.hpp"
#include "engine/ResultTexts.hpp"
#include "time/DateTimeList.hpp"

using namespace mv;

namespace {

// Stores the texts, measures 6 pixels per byte.
class TMemoryView : public TTableView {
public:
    std::int32_t ColCount() const override { return cols_; }
    std::int32_t RowCount() const override { return rows_; }
    void SetColCount(std::int32_t n) override { Resize(n, rows_); }
    void SetRowCount(std::int32_t n) override { Resize(cols_, n); }
    std::int32_t FixedCols() const override { return fixedCols_; }
    std::int32_t FixedRows() const override { return fixedRows_; }
    void SetFixedCols(std::int32_t n) override { fixedCols_ = n; }
    void SetFixedRows(std::int32_t n) override { fixedRows_ = n; }
    void ClearCells(TCellAlignment) override
    {
        for (auto& t : text_) t.clear();
    }
    std::string Cell(std::int32_t c, std::int32_t r) const override { return text_[At(c, r)]; }
    void SetCell(std::int32_t c, std::int32_t r, const std::string& t) override { text_[At(c, r)] = t; }
    void SetAlignment(std::int32_t, std::int32_t, TCellAlignment) override {}
    void MergeCells(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    void UnmergeAll() override {}
    std::int32_t TextWidth(std::string_view t) const override { return 6 * static_cast<std::int32_t>(t.size()); }
    std::int32_t TextHeight(std::string_view t) const override { return t.empty() ? 0 : 13; }
    std::int32_t ColWidth(std::int32_t c) const override { return widths_[static_cast<std::size_t>(c)]; }
    void SetColWidth(std::int32_t c, std::int32_t w) override { widths_[static_cast<std::size_t>(c)] = w; }
    std::int32_t RowHeight(std::int32_t r) const override { return heights_[static_cast<std::size_t>(r)]; }
    void SetRowHeight(std::int32_t r, std::int32_t h) override { heights_[static_cast<std::size_t>(r)] = h; }
    std::int32_t CurrentCol() const override { return 0; }
    std::int32_t CurrentRow() const override { return 0; }
    void SetCurrentCol(std::int32_t) override {}
    void SetCurrentRow(std::int32_t) override {}
    void BeginUpdate() override {}
    void Show() override {}

private:
    std::size_t At(std::int32_t c, std::int32_t r) const
    {
        return static_cast<std::size_t>(r) * static_cast<std::size_t>(cols_) + static_cast<std::size_t>(c);
    }
    void Resize(std::int32_t c, std::int32_t r)
    {
        cols_ = c;
        rows_ = r;
        text_.resize(static_cast<std::size_t>(c * r));
        widths_.resize(static_cast<std::size_t>(c), 64);
        heights_.resize(static_cast<std::size_t>(r), 17);
    }
    std::int32_t cols_ = 0, rows_ = 0, fixedCols_ = 0, fixedRows_ = 0;
    std::vector<std::string> text_;
    std::vector<std::int32_t> widths_, heights_;
};

// Type 3, 2049 daily rows, eleven bodies x four columns, three global columns.
TEphemeris& Engine()
{
    static TEphemeris* eph = [] {
        auto* e = new TEphemeris(404, ".");
        e->SetEphMode(3);
        for (std::int32_t body : {10, 9, 0, 1, 3, 4, 5, 6, 7, 8})
            for (std::int32_t col : {0, 1, 2, 10}) e->SetSelected(body, col, true);
        for (std::int32_t i : {0, 5, 14}) e->SetGlobalSelected(i, true);
        e->DateTimeList().CreateList(1024, 1024, 1.0L, 2451544.5L);
        e->Calculate();
        return e;
    }();
    return *eph;
}

}  // namespace

static void BM_RefreshGrid2049Rows(benchmark::State& state)
{
    TEphemeris& eph = Engine();
    TMemoryView view;
    eph.SetTableView(&view);
    for (auto _ : state) eph.RefreshGrid();
    eph.SetTableView(nullptr);
    state.counters["cells"] = static_cast<double>(view.ColCount()) * view.RowCount();
}
BENCHMARK(BM_RefreshGrid2049Rows)->Unit(benchmark::kMillisecond);

static void BM_CellTextRightAscension(benchmark::State& state)
{
    TEphemeris& eph = Engine();
    std::int32_t k = -1024;
    for (auto _ : state) {
        benchmark::DoNotOptimize(eph.CellText(bMars, 0, k));
        if (++k > 1024) k = -1024;
    }
}
BENCHMARK(BM_CellTextRightAscension);

static void BM_CellTextDistance(benchmark::State& state)
{
    TEphemeris& eph = Engine();
    std::int32_t k = -1024;
    for (auto _ : state) {
        benchmark::DoNotOptimize(eph.CellText(bMars, 2, k));
        if (++k > 1024) k = -1024;
    }
}
BENCHMARK(BM_CellTextDistance);

static void BM_ValueTextDistance(benchmark::State& state)
{
    const TResultFormats f;
    Extended v = 1.234567891L;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ValueText(TColumnKind::Distance, v, f, 149597870.0L));
        v += 0.001L;
    }
}
BENCHMARK(BM_ValueTextDistance);

static void BM_HasValue(benchmark::State& state)
{
    TEphemeris& eph = Engine();
    std::int32_t k = -1024;
    for (auto _ : state) {
        benchmark::DoNotOptimize(eph.HasValue(bMars, 2, k));
        if (++k > 1024) k = -1024;
    }
}
BENCHMARK(BM_HasValue);

static void BM_FindNearest(benchmark::State& state)
{
    TEphemeris& eph = Engine();
    std::int32_t index = 0;
    for (auto _ : state) benchmark::DoNotOptimize(eph.Find(bMoon, 2, skNearest, 0, -1024, index));
}
BENCHMARK(BM_FindNearest);

BENCHMARK_MAIN();
