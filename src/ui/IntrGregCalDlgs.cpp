#include "ui/IntrGregCalDlgs.hpp"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <exception>

#include "databases/SQLiteDB.hpp"

namespace mv {

TIntrGregCalDlg::TIntrGregCalDlg(QWidget* parent) : QDialog(parent), table_(new QTableWidget(0, 2))
{
    setWindowTitle(QStringLiteral("Introduction of Gregorian Calendar"));
    auto* layout = new QVBoxLayout(this);
    table_->setHorizontalHeaderLabels({QStringLiteral("Description"), QStringLiteral("Introduction")});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    table_->setMinimumSize(420, 300);
    layout->addWidget(table_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Current() >= 0) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int, int) {
        if (Current() >= 0) accept();
    });
    layout->addWidget(buttons);
    Fill();
}

bool TIntrGregCalDlg::Open(const std::string& fileName)
{
    std::vector<TIGCRule> rules;
    try {
        TSQLiteDB db(fileName, true);
        rules = QueryIGCRules(db);
    } catch (const std::exception&) {
        SetRules({});
        QApplication::beep();
        const QString message = QString::fromLatin1(kErrorOpeningDatabase);
        if (ShowMessage)
            ShowMessage(message);
        else
            QMessageBox::warning(this, windowTitle(), message);
        return false;
    }
    SetRules(std::move(rules));
    return true;
}

void TIntrGregCalDlg::SetRules(std::vector<TIGCRule> rules)
{
    rules_ = std::move(rules);
    Fill();
}

void TIntrGregCalDlg::Fill()
{
    table_->clearContents();
    table_->setRowCount(static_cast<int>(rules_.size()));
    for (std::size_t i = 0; i < rules_.size(); ++i) {
        const int row = static_cast<int>(i);
        table_->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(rules_[i].Description)));
        table_->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(rules_[i].Introduction)));
    }
    if (!rules_.empty()) table_->selectRow(0);
    ok_->setEnabled(!rules_.empty());
}

void TIntrGregCalDlg::Select(const QString& introduction)
{
    if (rules_.empty()) return;
    const std::string wanted = introduction.trimmed().toStdString();
    int row = 0;
    for (std::size_t i = 0; i < rules_.size(); ++i)
        if (rules_[i].Introduction == wanted) {
            row = static_cast<int>(i);
            break;
        }
    table_->selectRow(row);
    table_->scrollToItem(table_->item(row, 0));
}

int TIntrGregCalDlg::Current() const
{
    if (rules_.empty()) return -1;
    const int row = table_->currentRow();
    return row >= 0 && row < static_cast<int>(rules_.size()) ? row : -1;
}

QString TIntrGregCalDlg::Introduction() const
{
    const int row = Current();
    return row < 0 ? QString() : QString::fromStdString(rules_[static_cast<std::size_t>(row)].Introduction);
}

}  // namespace mv
