// The result grid as plain texts.
#include "export/TextTable.hpp"

#include <algorithm>

#include "engine/Ephemeris.hpp"
#include "time/DateTimeList.hpp"

namespace mv {

// Walks the spans in order. It returns the span's width when col is where a span starts, 0 when
// col lies strictly inside a span, and 1 otherwise. For example, with the single span {Col 3, Span
// 4}, col 3 gives 4, cols 4 .. 6 give 0 and col 7 gives 1.
std::int32_t TTextTable::SpanAt(std::int32_t col) const
{
    for (const THeaderSpan& s : HeaderSpans) {
        if (s.Col == col) return s.Span;
        if (col > s.Col && col < s.Col + s.Span) return 0;
    }
    return 1;
}

std::size_t Utf8Length(std::string_view s)
{
    std::size_t n = 0;
    // Counts every byte that is not a UTF-8 continuation byte (bit pattern 10xxxxxx), so a
    // multi-byte character counts once.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// ---- TTableRecorder ----

void TTableRecorder::Resize()
{
    // Every row, old and new, is resized to cols_, so the grid stays rectangular and keeps the
    // texts that fall within the new bounds.
    cells_.resize(static_cast<std::size_t>(std::max(rows_, 0)));
    for (auto& row : cells_) row.resize(static_cast<std::size_t>(std::max(cols_, 0)));
}

void TTableRecorder::SetColCount(std::int32_t count)
{
    cols_ = std::max(count, 0);
    Resize();
}

void TTableRecorder::SetRowCount(std::int32_t count)
{
    rows_ = std::max(count, 0);
    Resize();
}

// Empties the texts but keeps the size; the alignment is ignored.
void TTableRecorder::ClearCells(TCellAlignment)
{
    for (auto& row : cells_)
        for (auto& c : row) c.clear();
}

std::string TTableRecorder::Cell(std::int32_t col, std::int32_t row) const
{
    // Out-of-range reads give an empty text instead of failing.
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return {};
    return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void TTableRecorder::SetCell(std::int32_t col, std::int32_t row, const std::string& text)
{
    // Out-of-range writes are dropped silently.
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return;
    cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = text;
}

void TTableRecorder::MergeCells(std::int32_t col, std::int32_t row, std::int32_t colSpan, std::int32_t)
{
    // Only column merges in row 0 are recorded; row spans and merges in other rows are dropped.
    if (row == 0 && colSpan > 1) spans_.push_back({col, colSpan});
}

std::int32_t TTableRecorder::TextWidth(std::string_view text) const
{
    return static_cast<std::int32_t>(Utf8Length(text));
}

TTextTable TTableRecorder::Table() const
{
    TTextTable t;
    t.Cells = cells_;
    t.FixedCols = fixedCols_;
    t.HeaderRows = fixedRows_;
    t.HeaderSpans = spans_;
    return t;
}

// ---- capture ----

TTextTable CaptureTable(const TTableView& view)
{
    TTextTable t;
    const std::int32_t cols = std::max(view.ColCount(), 0);
    const std::int32_t rows = std::max(view.RowCount(), 0);
    t.FixedCols = view.FixedCols();
    t.HeaderRows = view.FixedRows();
    t.Cells.assign(static_cast<std::size_t>(rows), std::vector<std::string>(static_cast<std::size_t>(cols)));
    for (std::int32_t r = 0; r < rows; ++r)
        for (std::int32_t c = 0; c < cols; ++c)
            t.Cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = view.Cell(c, r);
    // Spans are inferred only with at least two header rows. For example, with FixedCols 1 and a
    // top row of "", "Sun", "", "", "Moon", "", the spans are {1, 3} and {4, 2}. A name followed
    // directly by another name gets no span.
    if (rows > 0 && t.HeaderRows > 1) {
        const auto& top = t.Cells.front();
        for (std::int32_t c = t.FixedCols; c < cols;) {
            if (top[static_cast<std::size_t>(c)].empty()) {
                ++c;
                continue;
            }
            std::int32_t span = 1;
            while (c + span < cols && top[static_cast<std::size_t>(c + span)].empty()) ++span;
            if (span > 1) t.HeaderSpans.push_back({c, span});
            c += span;
        }
    }
    return t;
}

TTextTable EngineTable(TEphemeris& eph)
{
    TTableRecorder recorder;
    // The engine's view and enabled flag are saved so both can be restored on success and before
    // rethrowing a failure.
    TTableView* const old = eph.TableView();
    const bool enabled = eph.GridEnabled();
    eph.SetTableView(&recorder);
    try {
        if (enabled)
            eph.RefreshGrid();
        else
            eph.SetGridEnabled(true);  // lays the table out at once
    } catch (...) {
        eph.SetTableView(old);
        if (!enabled) eph.SetGridEnabled(false);
        throw;
    }
    eph.SetTableView(old);
    if (!enabled) eph.SetGridEnabled(false);
    // The engine points back at its old view before this, so it keeps no reference to the local
    // recorder.
    return recorder.Table();
}

TTextTable EngineTable(TEphemeris& eph, std::int32_t lastIndex)
{
    TTextTable t = EngineTable(eph);
    // Header rows plus the data rows from FirstIndex through lastIndex inclusive. With HeaderRows
    // 2, FirstIndex 0 and lastIndex 9, keep is 12. A lastIndex below FirstIndex keeps only the
    // headers, and the table is never grown.
    const std::int32_t keep = t.HeaderRows + std::max(lastIndex - eph.DateTimeList().FirstIndex() + 1, 0);
    if (keep < t.RowCount()) t.Cells.resize(static_cast<std::size_t>(keep));
    return t;
}

}  // namespace mv
