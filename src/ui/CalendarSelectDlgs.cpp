#include "ui/CalendarSelectDlgs.hpp"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "databases/Locations.hpp"

namespace mv {

TCalendarSelectDlg::TCalendarSelectDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Calendars"));
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("Local calendar"));
    auto* boxLayout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < ItemCount; ++i) {
        buttons_[static_cast<std::size_t>(i)] = new QRadioButton(QString::fromStdString(LocalCalendarName(i)));
        group->addButton(buttons_[static_cast<std::size_t>(i)], i);
        boxLayout->addWidget(buttons_[static_cast<std::size_t>(i)]);
    }
    buttons_[0]->setChecked(true);
    layout->addWidget(box);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

int TCalendarSelectDlg::ItemIndex() const
{
    for (int i = 0; i < ItemCount; ++i)
        if (buttons_[static_cast<std::size_t>(i)]->isChecked()) return i;
    return 0;
}

void TCalendarSelectDlg::SetItemIndex(int index)
{
    if (index < 0 || index >= ItemCount) return;
    buttons_[static_cast<std::size_t>(index)]->setChecked(true);
}

}  // namespace mv
