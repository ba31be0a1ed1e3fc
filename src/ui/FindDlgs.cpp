#include "ui/FindDlgs.hpp"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace mv {

TFindDlg::TFindDlg(QWidget* parent)
    : QDialog(parent), columns_(new QComboBox), kinds_(new QButtonGroup(this)), start_(new QButtonGroup(this))
{
    setWindowTitle(QStringLiteral("Find value in column"));
    auto* layout = new QVBoxLayout(this);

    auto* colBox = new QGroupBox(QStringLiteral("Search in column"));
    auto* colLayout = new QVBoxLayout(colBox);
    colLayout->addWidget(columns_);
    layout->addWidget(colBox);

    auto* kindBox = new QGroupBox(QStringLiteral("Search for"));
    auto* kindLayout = new QVBoxLayout(kindBox);
    const char* kinds[] = {"Minimum", "Maximum", "Extreme", "Local minimum", "Local maximum", "Local extreme"};
    for (int k = 0; k < 6; ++k) {
        auto* b = new QRadioButton(QString::fromLatin1(kinds[k]));
        kinds_->addButton(b, k);
        kindLayout->addWidget(b);
    }
    kinds_->button(0)->setChecked(true);
    layout->addWidget(kindBox);

    auto* startBox = new QGroupBox(QStringLiteral("Start"));
    auto* startLayout = new QVBoxLayout(startBox);
    auto* first = new QRadioButton(QStringLiteral("in first row"));
    auto* current = new QRadioButton(QStringLiteral("in current row"));
    start_->addButton(first, 0);
    start_->addButton(current, 1);
    first->setChecked(true);
    startLayout->addWidget(first);
    startLayout->addWidget(current);
    layout->addWidget(startBox);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TFindDlg::SetColumns(const QStringList& columns, int current)
{
    columns_->clear();
    columns_->addItems(columns);
    if (current >= 0 && current < columns.size()) columns_->setCurrentIndex(current);
}

int TFindDlg::ColumnItem() const
{
    return columns_->currentIndex();
}
void TFindDlg::SetColumnItem(int item)
{
    columns_->setCurrentIndex(item);
}
int TFindDlg::Kind() const
{
    return kinds_->checkedId();
}

void TFindDlg::SetKind(int kind)
{
    if (auto* b = kinds_->button(kind)) b->setChecked(true);
}

bool TFindDlg::FromCurrentRow() const
{
    return start_->checkedId() == 1;
}
void TFindDlg::SetFromCurrentRow(bool flag)
{
    start_->button(flag ? 1 : 0)->setChecked(true);
}

}  // namespace mv
