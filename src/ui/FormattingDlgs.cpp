#include "ui/FormattingDlgs.hpp"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>
#include <initializer_list>

#include "engine/Ephemeris.hpp"

namespace mv {

TFormattingDlg::TFormattingDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Formatting"));
    struct TDef {
        const char* Caption;
        std::initializer_list<const char*> Items;
    };
    const TDef defs[gCount] = {
        {"Angles", {"Sexagesimal", "Decimal"}},
        {"Right ascension", {"Hours", "Degrees"}},
        {"Date/time", {"Date and time", "Date", "Time", "Year"}},
        {"delta T", {"Seconds", "HH:MM:SS"}},
        {"Moon's distance", {"Astronomical units", "Kilometers", "Earth radii"}},
        {"Phase", {"Percent", "Decimal"}},
        {"Velocity", {"km per second", "AU per day"}},
    };
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int g = 0; g < gCount; ++g) {
        auto* box = new QGroupBox(QString::fromUtf8(defs[g].Caption));
        auto* boxLayout = new QVBoxLayout(box);
        auto* group = new QButtonGroup(this);
        int id = 0;
        for (const char* item : defs[g].Items) {
            auto* b = new QRadioButton(QString::fromUtf8(item));
            group->addButton(b, id++);
            boxLayout->addWidget(b);
        }
        boxLayout->addStretch();
        group->button(0)->setChecked(true);
        boxes_[static_cast<std::size_t>(g)] = box;
        groups_[static_cast<std::size_t>(g)] = group;
        grid->addWidget(box, g / 4, g % 4);
    }
    layout->addLayout(grid);
    connect(groups_[gAngles], &QButtonGroup::idClicked, this, [this](int) { UpdateStates(); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    UpdateStates();
}

int TFormattingDlg::Item(TGroup g) const
{
    return groups_[g]->checkedId();
}

void TFormattingDlg::SetItem(TGroup g, int item)
{
    if (auto* b = groups_[g]->button(item)) b->setChecked(true);
    UpdateStates();
}

void TFormattingDlg::UpdateStates()
{
    // Decimal angles have no hours form of the right ascension.
    boxes_[gRA]->setEnabled(Item(gAngles) != 1);
}

void TFormattingDlg::LoadFrom(const TEphemeris& eph)
{
    SetItem(gAngles, eph.AngleFmt);
    SetItem(gRA, eph.RAFmt);
    SetItem(gDateTime, eph.DateTimeFmt & 0x7F);
    SetItem(gDeltaT, eph.DeltaTFmt & 0x7F);
    SetItem(gMoonDist, eph.MoonDistFmt);
    SetItem(gPhase, eph.PhaseFmt);
    SetItem(gVelocity, eph.VelocityFmt);
}

void TFormattingDlg::StoreTo(TEphemeris& eph) const
{
    eph.AngleFmt = static_cast<std::uint8_t>(Item(gAngles));
    eph.RAFmt = static_cast<std::uint8_t>(Item(gRA));
    eph.DateTimeFmt = static_cast<std::uint8_t>(Item(gDateTime));
    eph.DeltaTFmt = static_cast<std::uint8_t>(Item(gDeltaT));
    eph.MoonDistFmt = static_cast<std::uint8_t>(Item(gMoonDist));
    eph.PhaseFmt = static_cast<std::uint8_t>(Item(gPhase));
    eph.VelocityFmt = static_cast<std::uint8_t>(Item(gVelocity));
}

}  // namespace mv
