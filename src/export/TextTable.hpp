// The result grid as plain texts: what the table writers (text, CSV, HTML,
// xlsx) write, taken from a grid view or laid out from an engine.
//
// Layout as the grid shows it: row 0 holds the body names, each merged over
// its body's columns (HeaderSpans), row 1 the column captions, rows 2 .. one
// row per list index; columns 0 .. FixedCols-1 are the instants and the
// global columns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ResultTable.hpp"

namespace mv {

class TEphemeris;

// A cell of row 0 joined with the Span - 1 cells to its right.
struct THeaderSpan {
    std::int32_t Col = 0;
    std::int32_t Span = 1;
};

struct TTextTable {
    // Cells[row][col]; every row has ColCount() cells.
    std::vector<std::vector<std::string>> Cells;
    std::int32_t FixedCols = 1;
    std::int32_t HeaderRows = kGridHeaderRows;
    std::vector<THeaderSpan> HeaderSpans;

    std::int32_t RowCount() const { return static_cast<std::int32_t>(Cells.size()); }
    std::int32_t ColCount() const { return Cells.empty() ? 0 : static_cast<std::int32_t>(Cells.front().size()); }
    // Whether the table holds no data row.
    bool Empty() const { return RowCount() <= HeaderRows; }
    // The span starting at (col, row 0), 1 when none; 0 for a cell inside a span.
    std::int32_t SpanAt(std::int32_t col) const;
};

// Number of code points of a UTF-8 text (the width of a text in a fixed font;
// every character of the grid's texts takes one column).
std::size_t Utf8Length(std::string_view s);

// A table view that keeps what the engine writes into it (texts and merged
// header cells); sizes are counted in characters.
class TTableRecorder : public TTableView {
public:
    std::int32_t ColCount() const override { return cols_; }
    std::int32_t RowCount() const override { return rows_; }
    void SetColCount(std::int32_t count) override;
    void SetRowCount(std::int32_t count) override;
    std::int32_t FixedCols() const override { return fixedCols_; }
    std::int32_t FixedRows() const override { return fixedRows_; }
    void SetFixedCols(std::int32_t count) override { fixedCols_ = count; }
    void SetFixedRows(std::int32_t count) override { fixedRows_ = count; }
    void ClearCells(TCellAlignment alignment) override;
    std::string Cell(std::int32_t col, std::int32_t row) const override;
    void SetCell(std::int32_t col, std::int32_t row, const std::string& text) override;
    void SetAlignment(std::int32_t, std::int32_t, TCellAlignment) override {}
    void MergeCells(std::int32_t col, std::int32_t row, std::int32_t colSpan, std::int32_t rowSpan) override;
    void UnmergeAll() override { spans_.clear(); }
    std::int32_t TextWidth(std::string_view text) const override;
    std::int32_t TextHeight(std::string_view) const override { return 1; }
    std::int32_t ColWidth(std::int32_t) const override { return 0; }
    void SetColWidth(std::int32_t, std::int32_t) override {}
    std::int32_t RowHeight(std::int32_t) const override { return 1; }
    void SetRowHeight(std::int32_t, std::int32_t) override {}
    std::int32_t CurrentCol() const override { return 0; }
    std::int32_t CurrentRow() const override { return 0; }
    void SetCurrentCol(std::int32_t) override {}
    void SetCurrentRow(std::int32_t) override {}
    void BeginUpdate() override {}
    void Show() override {}

    TTextTable Table() const;

private:
    void Resize();
    std::int32_t cols_ = 0, rows_ = 0, fixedCols_ = 0, fixedRows_ = 0;
    std::vector<std::vector<std::string>> cells_;
    std::vector<THeaderSpan> spans_;
};

// The texts of a grid view. The view interface does not tell merged cells, so
// the header spans follow the grid's layout: a body name in row 0 spans its
// column and every following column whose row-0 cell is empty.
TTextTable CaptureTable(const TTableView& view);

// The result table of an engine as RefreshGrid lays it out (the engine's own
// view, if any, stays attached and untouched). Rows after lastIndex (a run
// that stopped early) are left out when lastIndex is given.
TTextTable EngineTable(TEphemeris& eph);
TTextTable EngineTable(TEphemeris& eph, std::int32_t lastIndex);

}  // namespace mv
