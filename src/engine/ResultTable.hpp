// The table view the engine writes its results into, and the layout helpers
// of the result table.
//
// TTableView is the grid as the engine sees it: any grid widget (the desktop
// result pane) or a recording fake (the tests) implements it. The engine lays
// the table out through it (TEphemeris::RefreshGrid), maps its current cell
// to a body, column and list index (GridColumn, GridRowIndex, GridColumnInfo,
// GridColumnOf) and moves the current cell to a search hit (Find, FindNext).
// Those operations are members of TEphemeris (engine/Ephemeris.hpp) and are
// defined in ResultTable.cpp.
//
// Layout of the view (columns from the left, rows from the top):
//   column 0           the instants of the date/time list, heading "UT  " etc.
//   columns 1 .. G     the selected global columns in the order 0 .. 15
//   then               the selected data cells: bodies in display order, each
//                      body's columns 0 .. 11 (at least one data column)
//   row 0              body names, merged over each body's columns and centred
//   row 1              column captions
//   rows 2 ..          one row per list index, first index first
// Columns 0 .. G and rows 0 .. 1 are fixed; every other cell is right-aligned.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mv {

class TEphemeris;

enum class TCellAlignment : std::uint8_t { Left, Center, Right };

// A grid of text cells addressed by (column, row) from 0, with fixed
// (header) columns at the left and fixed rows at the top. Sizes are pixels
// in the view's own font; TextWidth and TextHeight measure a text as the
// view would draw it.
class TTableView {
public:
    virtual ~TTableView() = default;

    virtual std::int32_t ColCount() const = 0;
    virtual std::int32_t RowCount() const = 0;
    virtual void SetColCount(std::int32_t count) = 0;
    virtual void SetRowCount(std::int32_t count) = 0;
    virtual std::int32_t FixedCols() const = 0;
    virtual std::int32_t FixedRows() const = 0;
    virtual void SetFixedCols(std::int32_t count) = 0;
    virtual void SetFixedRows(std::int32_t count) = 0;

    // Empties every cell and gives every cell the alignment.
    virtual void ClearCells(TCellAlignment alignment) = 0;
    virtual std::string Cell(std::int32_t col, std::int32_t row) const = 0;
    virtual void SetCell(std::int32_t col, std::int32_t row, const std::string& text) = 0;
    virtual void SetAlignment(std::int32_t col, std::int32_t row, TCellAlignment alignment) = 0;

    // Joins colSpan x rowSpan cells from (col, row) into one cell showing the
    // text of (col, row); UnmergeAll splits every joined cell again.
    virtual void MergeCells(std::int32_t col, std::int32_t row, std::int32_t colSpan, std::int32_t rowSpan) = 0;
    virtual void UnmergeAll() = 0;

    virtual std::int32_t TextWidth(std::string_view text) const = 0;
    virtual std::int32_t TextHeight(std::string_view text) const = 0;
    virtual std::int32_t ColWidth(std::int32_t col) const = 0;
    virtual void SetColWidth(std::int32_t col, std::int32_t width) = 0;
    virtual std::int32_t RowHeight(std::int32_t row) const = 0;
    virtual void SetRowHeight(std::int32_t row, std::int32_t height) = 0;

    // The current cell.
    virtual std::int32_t CurrentCol() const = 0;
    virtual std::int32_t CurrentRow() const = 0;
    virtual void SetCurrentCol(std::int32_t col) = 0;
    virtual void SetCurrentRow(std::int32_t row) = 0;

    // BeginUpdate precedes a complete refill (a view may stop painting);
    // Show follows it and shows the filled view.
    virtual void BeginUpdate() = 0;
    virtual void Show() = 0;
};

// Number of header rows of the result table (body names, column captions).
inline constexpr std::int32_t kGridHeaderRows = 2;

// The data cells of the table in view order: every selected (body, column),
// bodies in display order and within a body columns 0 .. 11.
std::vector<std::pair<std::int32_t, std::int32_t>> SelectedDataCells(const TEphemeris& eph);

// The global columns of the table in view order: every selected i in
// 0 .. 15, column 4 only while a local calendar is set.
std::vector<std::int32_t> SelectedGlobalColumns(const TEphemeris& eph);

// Search kinds of Find (captions as the find dialog shows them for 0 .. 5).
enum TSearchKind : std::int32_t {
    skMinimum = 0,       // "Minimum": first row of the smallest value
    skMaximum = 1,       // "Maximum": first row of the largest value
    skExtreme = 2,       // "Extreme": first row of the largest absolute value
    skLocalMinimum = 3,  // "Local minimum": from start, first strict local minimum
    skLocalMaximum = 4,  // "Local maximum"
    skLocalExtreme = 5,  // "Local extreme"
    skEnclosing = 6,     // from start, the nearer row of the first pair enclosing a value
    skNearest = 7,       // first row nearest to a value (distances below 1e6 only)
};

}  // namespace mv
