#include "ui/AddInfoDlgs.hpp"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

#include "engine/Ephemeris.hpp"

namespace mv {

TAddInfoDlg::TAddInfoDlg(QWidget* parent) : QDialog(parent), items_(new QListWidget)
{
    setWindowTitle(QStringLiteral("Additional information"));
    const char* captions[kGlobalColumnCount] = {"Row index",
                                                "Time span",
                                                "Time interval (to preceding time step)",
                                                "JD number",
                                                "Local calendar",
                                                "delta T",
                                                "Mean obliquity of the ecliptic",
                                                "Nutation in obliquity",
                                                "Nutation in longitude",
                                                "General precession",
                                                "Lunisolar precession",
                                                "Longitude of mean sun",
                                                "Equation of time",
                                                "Apparent (local) time",
                                                "Greenwich mean sidereal time",
                                                "Local mean sidereal time"};
    for (const char* c : captions) {
        auto* item = new QListWidgetItem(QString::fromUtf8(c), items_);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(items_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(360, 420);
}

void TAddInfoDlg::LoadFrom(const TEphemeris& eph)
{
    for (int i = 0; i < kGlobalColumnCount; ++i) {
        QListWidgetItem* item = items_->item(i);
        item->setCheckState(eph.IsGlobalSelected(i) ? Qt::Checked : Qt::Unchecked);
        if (i == gcLocalCalendar) {
            const bool on = eph.LocalCalendarObject() != nullptr;
            item->setFlags(on ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
        }
    }
}

void TAddInfoDlg::StoreTo(TEphemeris& eph) const
{
    for (int i = 0; i < kGlobalColumnCount; ++i) eph.SetGlobalSelected(i, items_->item(i)->checkState() == Qt::Checked);
}

}  // namespace mv
