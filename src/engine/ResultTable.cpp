// The result table in an attached view: layout and fill (RefreshGrid), the
// mapping between the view's current cell and the engine's bodies, columns
// and list indices, and the search in a column (Find, FindNext).
#include "engine/ResultTable.hpp"

#include <algorithm>
#include <cmath>

#include "common/Errors.hpp"
#include "engine/Ephemeris.hpp"
#include "engine/ResultTexts.hpp"
#include "time/DateTimeList.hpp"

namespace mv {

namespace {

// Largest distance that the nearest-value search (kind 7) accepts.
constexpr Extended kNearestLimit = 1000000.0L;

}  // namespace

// Pairs are ordered body-major along kBodyDisplayOrder, then by column. This order fixes each data
// column's position, and GridColumnInfo and GridColumnOf walk the same order, so all three must
// agree.
std::vector<std::pair<std::int32_t, std::int32_t>> SelectedDataCells(const TEphemeris& eph)
{
    std::vector<std::pair<std::int32_t, std::int32_t>> cells;
    for (std::int32_t body : kBodyDisplayOrder)
        for (std::int32_t col = 0; col < kColumnCount; ++col)
            if (eph.IsSelected(body, col)) cells.emplace_back(body, col);
    return cells;
}

// The local-calendar column is skipped whenever no calendar object exists, even if its selection
// flag is set.
std::vector<std::int32_t> SelectedGlobalColumns(const TEphemeris& eph)
{
    std::vector<std::int32_t> cols;
    for (std::int32_t i = 0; i < kGlobalColumnCount; ++i) {
        if (i == gcLocalCalendar && eph.LocalCalendarObject() == nullptr) continue;
        if (eph.IsGlobalSelected(i)) cols.push_back(i);
    }
    return cols;
}

// ---- layout ----

void TEphemeris::SetGridEnabled(bool flag)
{
    // Turning the grid off only clears the flag and leaves the view's contents as they are;
    // turning it on rebuilds at once.
    gridEnabled_ = flag;
    if (flag) RefreshGrid();
}

void TEphemeris::RefreshGrid()
{
    // With no view attached or the grid off, nothing is laid out.
    if (view_ == nullptr || !gridEnabled_) return;
    TTableView& view = *view_;
    const TDateTimeList& list = *list_;

    // BeginUpdate is matched by Show on both the normal and the exception path; the catch shows
    // the view and then rethrows the error.
    view.BeginUpdate();
    try {
        // 1. No merged cells from an earlier layout.
        view.UnmergeAll();

        // 2. Selections of cells without a meaning in this type are dropped for good.
        for (std::int32_t body = 0; body < kBodyCount; ++body)
            for (std::int32_t col = 0; col < kColumnCount; ++col)
                if (dataSelection_[body][col] && !ColumnApplies(body, col)) dataSelection_[body][col] = false;

        // 3. Dimensions; every cell empty and right-aligned.
        const auto cells = SelectedDataCells(*this);
        const auto globals = SelectedGlobalColumns(*this);
        const auto D = static_cast<std::int32_t>(cells.size());
        const auto G = static_cast<std::int32_t>(globals.size());
        // The fixed columns are the date column plus one per selected global column. For G = 2 the
        // data starts at column 3.
        const std::int32_t fixedCols = 1 + G;
        // At least one data column is kept even when no cell is selected. For D = 3 and G = 2 this
        // gives 3 + 3 = 6 columns.
        const std::int32_t colCount = fixedCols + std::max<std::int32_t>(D, 1);
        const std::int32_t rowCount = list.Count() + kGridHeaderRows;
        view.SetColCount(colCount);
        view.SetRowCount(rowCount);
        view.SetFixedCols(fixedCols);
        view.SetFixedRows(kGridHeaderRows);
        view.ClearCells(TCellAlignment::Right);

        // Widest and tallest text per column and row, merged cells left out.
        std::vector<std::int32_t> widths(static_cast<std::size_t>(colCount), 0);
        std::vector<std::int32_t> heights(static_cast<std::size_t>(rowCount), 0);
        // Merged cells are left out of the measurement, so a body name spanning several columns
        // does not widen only its first column.
        auto put = [&](std::int32_t c, std::int32_t r, const std::string& text, bool merged = false) {
            view.SetCell(c, r, text);
            if (merged) return;
            widths[static_cast<std::size_t>(c)] = std::max(widths[static_cast<std::size_t>(c)], view.TextWidth(text));
            heights[static_cast<std::size_t>(r)] =
                std::max(heights[static_cast<std::size_t>(r)], view.TextHeight(text));
        };

        // 4. Heading of the instants.
        put(0, 1, TimeScaleHeader(list.UseET(), list.TimeShift()));

        // 5. Data headers: captions in row 1, each body's name once in row 0,
        // merged over its columns and centred.
        for (std::int32_t j = 0; j < D;) {
            const std::int32_t body = cells[static_cast<std::size_t>(j)].first;
            std::int32_t span = 0;
            // Because the cells are grouped by body, span counts that body's consecutive columns.
            // For (Sun,a), (Sun,b), (Moon,a): the Sun spans 2 and is merged, while the Moon spans
            // 1 and is measured normally.
            while (j + span < D && cells[static_cast<std::size_t>(j + span)].first == body) {
                put(fixedCols + j + span, 1, ColumnCaption(cells[static_cast<std::size_t>(j + span)].second));
                ++span;
            }
            put(fixedCols + j, 0, BodyName(body), span > 1);
            if (span > 1) view.MergeCells(fixedCols + j, 0, span, 1);
            view.SetAlignment(fixedCols + j, 0, TCellAlignment::Center);
            j += span;
        }

        // 6. Global headers.
        for (std::int32_t g = 0; g < G; ++g) put(1 + g, 1, GlobalColumnCaption(globals[static_cast<std::size_t>(g)]));

        // 7. One row per list index.
        const std::int32_t first = list.FirstIndex();
        // LastIndex is inclusive; each list index k maps to row kGridHeaderRows + (k -
        // FirstIndex).
        for (std::int32_t k = first; k <= list.LastIndex(); ++k) {
            const std::int32_t row = kGridHeaderRows + (k - first);
            put(0, row, DateColumnText(list.Items(k), list.TimeShift(), list.ShowSeconds(), DateTimeFmt));
            // The ET instant is fetched once per row and shared by all of that row's data cells.
            const Extended jde = list.ItemET(k);
            for (std::int32_t j = 0; j < D; ++j) {
                const auto& cell = cells[static_cast<std::size_t>(j)];
                put(fixedCols + j, row, CellTextAtET(cell.first, cell.second, k, jde));
            }
            for (std::int32_t g = 0; g < G; ++g)
                put(1 + g, row, GlobalCellText(globals[static_cast<std::size_t>(g)], k));
        }

        // 8. Sizes: widest text + 2, rows at least tallest text + 1.
        for (std::int32_t c = 0; c < colCount; ++c) view.SetColWidth(c, widths[static_cast<std::size_t>(c)] + 2);
        // Column widths are always set, but a row height is only ever raised, never lowered below
        // the view's current height.
        for (std::int32_t r = 0; r < rowCount; ++r) {
            const std::int32_t need = heights[static_cast<std::size_t>(r)] + 1;
            if (view.RowHeight(r) < need) view.SetRowHeight(r, need);
        }
    } catch (...) {
        view.Show();
        throw;
    }
    view.Show();
}

// ---- current cell ----

std::int32_t TEphemeris::GridColumn() const
{
    if (view_ == nullptr || !gridEnabled_) return -1;
    // This gives the data-column index counted from the first non-fixed column; it is negative
    // when a fixed column is current.
    return view_->CurrentCol() - view_->FixedCols();
}

void TEphemeris::SetGridColumn(std::int32_t c)
{
    if (view_ == nullptr || !gridEnabled_) return;
    const std::int32_t col = c + view_->FixedCols();
    // This is the inverse of GridColumn; a target outside the view's columns is ignored.
    if (col >= 0 && col < view_->ColCount()) view_->SetCurrentCol(col);
}

std::int32_t TEphemeris::GridRowIndex() const
{
    if (view_ == nullptr || !gridEnabled_) return -1;
    // The view row is mapped back to a list index, the inverse of SetGridRowIndex.
    return view_->CurrentRow() - kGridHeaderRows + list_->FirstIndex();
}

void TEphemeris::SetGridRowIndex(std::int32_t index)
{
    if (view_ == nullptr || !gridEnabled_) return;
    const std::int32_t row = index - list_->FirstIndex() + kGridHeaderRows;
    if (row >= 0 && row < view_->RowCount()) view_->SetCurrentRow(row);
}

TGridColumnInfo TEphemeris::GridColumnInfo(std::int32_t n) const
{
    TGridColumnInfo info;
    // The default-constructed info is returned with no view, for a negative n, or when n exceeds
    // the number of selected cells.
    if (view_ == nullptr || n < 0) return info;
    std::int32_t j = 0;
    for (std::int32_t body : kBodyDisplayOrder)
        for (std::int32_t col = 0; col < kColumnCount; ++col) {
            if (!IsSelected(body, col)) continue;
            // The comparison uses j before the increment, so n = 0 names the first selected cell.
            if (j++ == n) {
                info.Body = body;
                info.Column = col;
                info.Text = BodyName(body) + ": " + ColumnCaption(col);
                return info;
            }
        }
    return info;
}

std::int32_t TEphemeris::GridColumnOf(std::int32_t body, std::int32_t col) const
{
    // This returns -1 for an unselected cell or kNoBody. Otherwise the result counts the selected
    // cells that precede the target in display order.
    if (view_ == nullptr || body == kNoBody || !IsSelected(body, col)) return -1;
    std::int32_t j = 0;
    for (std::int32_t b : kBodyDisplayOrder)
        for (std::int32_t c = 0; c < kColumnCount; ++c) {
            // The target is tested before counting it, so j holds the number of earlier selected
            // cells.
            if (b == body && c == col) return j;
            if (IsSelected(b, c)) ++j;
        }
    return -1;  // a body outside the display order
}

// ---- search ----

bool TEphemeris::Find(std::int32_t body, std::int32_t col, std::int32_t kind, Extended value, std::int32_t start,
                      std::int32_t& index)
{
    // The search is remembered before any argument check, so FindNext repeats these arguments even
    // when this call throws.
    lastSearch_ = TLastSearch{body, col, kind, value, true};
    // The index reads 0 whenever the search fails.
    index = 0;
    // Only the upper bound of the column is checked here.
    if (col >= kColumnCount) throw EMiravelError("Column argument out of range.");
    const std::int32_t first = list_->FirstIndex();
    const std::int32_t last = list_->LastIndex();
    if (start < first || start > last) throw EMiravelError("Starting position out of range.");

    auto v = [&](std::int32_t k) { return Value(body, col, k); };
    bool found = false;
    std::int32_t at = 0;
    switch (kind) {
        case skMinimum:
        case skMaximum:
        // The whole-list searches ignore start and scan first..last. The strict comparison keeps
        // the earliest of equal values. skExtreme keeps the largest absolute value.
        case skExtreme: {
            at = first;
            Extended best = kind == skExtreme ? std::fabs(v(first)) : v(first);
            for (std::int32_t k = first + 1; k <= last; ++k) {
                const Extended x = kind == skExtreme ? std::fabs(v(k)) : v(k);
                if (kind == skMinimum ? x < best : x > best) {
                    best = x;
                    at = k;
                }
            }
            found = true;
            break;
        }
        case skLocalMinimum:
        case skLocalMaximum:
        case skLocalExtreme:
            // Each three-value window from start is tested, and the first strict local turn wins,
            // reported at the middle index. Values 5, 3, 4 give a minimum at r + 1; a plateau such
            // as 5, 3, 3 gives none.
            for (std::int32_t r = start; r <= last - 2 && !found; ++r) {
                const Extended a = v(r), b = v(r + 1), c = v(r + 2);
                const bool isMin = b < a && b < c;
                const bool isMax = b > a && b > c;
                if ((kind != skLocalMaximum && isMin) || (kind != skLocalMinimum && isMax)) {
                    found = true;
                    at = r + 1;
                }
            }
            break;
        case skEnclosing:
            for (std::int32_t r = start; r <= last - 1 && !found; ++r) {
                const Extended a = v(r), b = v(r + 1);
                // This matches a value lying between two neighbours, rising or falling, and picks
                // the nearer one, with ties going to r. For a = 2, b = 5 and value = 4, the result
                // is r + 1.
                if ((a <= value && value <= b) || (b <= value && value <= a)) {
                    found = true;
                    at = std::fabs(b - value) < std::fabs(a - value) ? r + 1 : r;
                }
            }
            break;
        case skNearest: {
            at = first;
            // Only distances below 1e6 can replace the start. If none qualifies, at stays at first
            // and the search still reports success.
            Extended best = kNearestLimit;
            for (std::int32_t k = first; k <= last; ++k) {
                const Extended d = std::fabs(v(k) - value);
                if (d < best) {
                    best = d;
                    at = k;
                }
            }
            found = true;
            break;
        }
        // An unknown kind finds nothing and returns false.
        default:
            break;
    }
    if (!found) return false;
    index = at;
    const std::int32_t gridCol = GridColumnOf(body, col);
    // The view's current cell moves only when the column is actually displayed in the grid.
    if (gridCol >= 0) {
        SetGridRowIndex(at);
        SetGridColumn(gridCol);
    }
    return true;
}

bool TEphemeris::FindNext(std::int32_t start, std::int32_t& index)
{
    index = 0;
    // Without an earlier Find, this returns false with index 0.
    if (!lastSearch_.Valid) return false;
    const TLastSearch s = lastSearch_;
    // The remembered body, column, kind and value are reused with the new start; Find stores the
    // same search again.
    return Find(s.Body, s.Column, s.Kind, s.Value, start, index);
}

}  // namespace mv
