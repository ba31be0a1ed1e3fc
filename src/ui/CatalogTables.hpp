// Helpers shared by the catalogue dialogs (locations, small bodies, bright
// stars): a read-only table model that asks for its cells on demand, so that
// a list of thousands of rows opens and moves without building an item per
// cell, a label-value table for the detail areas, and the message helper
// ("Error opening database." with a beep).
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "databases/DetailRows.hpp"

class QTableView;
class QTableWidget;
class QWidget;

namespace mv {

// Rows and cells come from the dialog's repository; Reset() after a query.
class TCatalogTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using TCellText = std::function<QString(int row, int column)>;
    using TRowCount = std::function<int()>;

    TCatalogTableModel(QStringList header, TRowCount rows, TCellText cell, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Columns whose cells are right-aligned (numbers).
    void SetRightAligned(std::vector<int> columns) { rightAligned_ = std::move(columns); }
    void SetHeader(int column, const QString& text);
    // The repository ran a new query.
    void Reset();

private:
    QStringList header_;
    TRowCount rows_;
    TCellText cell_;
    std::vector<int> rightAligned_;
};

// A list view over a model: whole rows selected, one at a time, no editing,
// no row numbers, compact rows.
void SetupCatalogView(QTableView& view);
// Makes row the current and selected row of the view (nothing for -1).
void SelectViewRow(QTableView& view, int row);
// The view's current row, -1 when none.
int ViewRow(const QTableView& view);

// Fills a two-column label-value table with the rows of a section; the table
// is sized to its rows (no scroll bar of its own).
void FillDetailTable(QTableWidget& table, const TDetailSection& section, int labelWidth = 0);
QTableWidget* NewDetailTable(QWidget* parent = nullptr);

// A beep and the message, through hook when set, else a message box.
void ShowCatalogMessage(QWidget* parent, const std::function<void(const QString&)>& hook, const QString& text,
                        bool beep = false);

}  // namespace mv
