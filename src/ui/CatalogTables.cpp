#include "ui/CatalogTables.hpp"

#include <QApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QTableView>
#include <QTableWidget>
#include <algorithm>

namespace mv {

TCatalogTableModel::TCatalogTableModel(QStringList header, TRowCount rows, TCellText cell, QObject* parent)
    : QAbstractTableModel(parent), header_(std::move(header)), rows_(std::move(rows)), cell_(std::move(cell))
{}

int TCatalogTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_();
}

int TCatalogTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(header_.size());
}

QVariant TCatalogTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return cell_(index.row(), index.column());
    if (role == Qt::TextAlignmentRole &&
        std::find(rightAligned_.begin(), rightAligned_.end(), index.column()) != rightAligned_.end())
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TCatalogTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < header_.size())
        return header_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

void TCatalogTableModel::SetHeader(int column, const QString& text)
{
    if (column < 0 || column >= header_.size() || header_[column] == text) return;
    header_[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void TCatalogTableModel::Reset()
{
    beginResetModel();
    endResetModel();
}

void SetupCatalogView(QTableView& view)
{
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.verticalHeader()->hide();
    view.verticalHeader()->setDefaultSectionSize(view.fontMetrics().height() + 6);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.setWordWrap(false);
    view.setAlternatingRowColors(true);
}

void SelectViewRow(QTableView& view, int row)
{
    if (view.model() == nullptr || row < 0 || row >= view.model()->rowCount()) return;
    const QModelIndex index = view.model()->index(row, 0);
    view.setCurrentIndex(index);
    view.selectRow(row);
    view.scrollTo(index);
}

int ViewRow(const QTableView& view)
{
    const QModelIndex index = view.currentIndex();
    return index.isValid() ? index.row() : -1;
}

QTableWidget* NewDetailTable(QWidget* parent)
{
    auto* table = new QTableWidget(0, 2, parent);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->setShowGrid(false);
    table->setWordWrap(true);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return table;
}

void FillDetailTable(QTableWidget& table, const TDetailSection& section, int labelWidth)
{
    table.clearContents();
    table.setRowCount(static_cast<int>(section.Rows.size()));
    for (std::size_t i = 0; i < section.Rows.size(); ++i) {
        const int row = static_cast<int>(i);
        table.setItem(row, 0, new QTableWidgetItem(QString::fromStdString(section.Rows[i].Label)));
        table.setItem(row, 1, new QTableWidgetItem(QString::fromStdString(section.Rows[i].Value)));
    }
    if (labelWidth > 0)
        table.setColumnWidth(0, labelWidth);
    else
        table.resizeColumnToContents(0);
    table.resizeRowsToContents();
    int height = 2 * table.frameWidth();
    for (int r = 0; r < table.rowCount(); ++r) height += table.rowHeight(r);
    table.setFixedHeight(height);
}

void ShowCatalogMessage(QWidget* parent, const std::function<void(const QString&)>& hook, const QString& text,
                        bool beep)
{
    if (beep) QApplication::beep();
    if (hook)
        hook(text);
    else
        QMessageBox::warning(parent, parent != nullptr ? parent->windowTitle() : QString(), text);
}

}  // namespace mv
