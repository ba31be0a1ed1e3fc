// TResultGrid: the result pane's grid, a Qt item view implementing the
// engine's table-view interface (engine/ResultTable.hpp). The engine lays the
// table out through TTableView; the grid shows its fixed header rows and
// columns frozen at the top and left (three overlay views sharing the model
// and the selection), merged body headers, one rectangular range selection,
// and moves its current row by one per mouse-wheel step.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QTableView>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ResultTable.hpp"

namespace mv {

// The grid's cells: texts, alignments and the three colours. Owned by the
// grid; fixed cells are those left of FixedCols or above FixedRows.
class TResultGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    bool IsFixed(int col, int row) const { return col < fixedCols || row < fixedRows; }
    std::size_t At(int col, int row) const
    {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(col);
    }
    void Begin() { beginResetModel(); }
    void End() { endResetModel(); }
    void CellChanged(int col, int row);
    void AllChanged();

    int cols = 0;
    int rows = 0;
    int fixedCols = 0;
    int fixedRows = 0;
    std::vector<QString> text;
    std::vector<std::uint8_t> align;  // TCellAlignment per cell
    QColor background = Qt::white;
    QColor fixed = QColor(0xF0, 0xF0, 0xF0);
    QColor font = Qt::black;
};

class TResultGrid : public QTableView, public TTableView {
    Q_OBJECT
public:
    // Default row height of every row (pixels).
    static constexpr int kDefaultRowHeight = 17;

    explicit TResultGrid(QWidget* parent = nullptr);
    ~TResultGrid() override;

    // ---- TTableView ----
    std::int32_t ColCount() const override { return model_->cols; }
    std::int32_t RowCount() const override { return model_->rows; }
    void SetColCount(std::int32_t count) override;
    void SetRowCount(std::int32_t count) override;
    std::int32_t FixedCols() const override { return model_->fixedCols; }
    std::int32_t FixedRows() const override { return model_->fixedRows; }
    void SetFixedCols(std::int32_t count) override;
    void SetFixedRows(std::int32_t count) override;
    void ClearCells(TCellAlignment alignment) override;
    std::string Cell(std::int32_t col, std::int32_t row) const override;
    void SetCell(std::int32_t col, std::int32_t row, const std::string& text) override;
    void SetAlignment(std::int32_t col, std::int32_t row, TCellAlignment alignment) override;
    void MergeCells(std::int32_t col, std::int32_t row, std::int32_t colSpan, std::int32_t rowSpan) override;
    void UnmergeAll() override;
    std::int32_t TextWidth(std::string_view text) const override;
    std::int32_t TextHeight(std::string_view text) const override;
    std::int32_t ColWidth(std::int32_t col) const override;
    void SetColWidth(std::int32_t col, std::int32_t width) override;
    std::int32_t RowHeight(std::int32_t row) const override;
    void SetRowHeight(std::int32_t row, std::int32_t height) override;
    std::int32_t CurrentCol() const override { return curCol_; }
    std::int32_t CurrentRow() const override { return curRow_; }
    void SetCurrentCol(std::int32_t col) override;
    void SetCurrentRow(std::int32_t row) override;
    void BeginUpdate() override;
    void Show() override;

    // ---- grid operations ----
    // Colours of the data cells, the fixed cells and the text.
    void SetColors(const QColor& background, const QColor& fixed, const QColor& font);
    QColor BackgroundColor() const { return model_->background; }
    QColor FixedColor() const { return model_->fixed; }
    QColor FontColor() const { return model_->font; }
    // Selects the rectangle (col0, row0) .. (col1, row1), clamped to the grid.
    void SelectRange(int col0, int row0, int col1, int row1);
    // The selected rectangle, (-1, -1, -1, -1) without a selection.
    void SelectedRect(int& col0, int& row0, int& col1, int& row1) const;
    // The selected cells as text: one line per selected row (lines end in
    // "\r\n"), cells separated by tabs, unselected cells of the rectangle empty.
    QString SelectionText() const;
    // The spans of merged cells (col, row, colSpan, rowSpan).
    struct TMerge {
        int Col, Row, ColSpan, RowSpan;
    };
    const std::vector<TMerge>& Merges() const { return merges_; }
    // The overlay views of the fixed rows, the fixed columns and their corner.
    QTableView* TopView() const { return top_; }
    QTableView* LeftView() const { return left_; }

signals:
    // The user moved the current cell (click, keys, mouse wheel).
    void UserMovedCurrentCell();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void updateGeometries() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyLayout();
    // Pixels a column needs beyond its text (margins and grid line); the
    // widths the engine sets are text widths.
    int CellPadding() const;
    void Resize();
    void PlaceOverlays();
    void OnCurrentChanged(const QModelIndex& current);
    QModelIndex CurrentIndexFor(int col, int row) const;

    TResultGridModel* model_;
    QTableView* top_;
    QTableView* left_;
    QTableView* corner_;
    bool updating_ = false;
    bool moving_ = false;  // the program (not the user) moves the current cell
    std::vector<int> colWidths_;
    std::vector<int> rowHeights_;
    std::vector<TMerge> merges_;
    int curCol_ = 0;
    int curRow_ = 0;
};

}  // namespace mv
