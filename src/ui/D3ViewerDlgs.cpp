#include "ui/D3ViewerDlgs.hpp"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QVBoxLayout>

#include "viewer3d/D3View.hpp"

namespace mv {

namespace {

QIcon Swatch(std::uint32_t bgr)
{
    QPixmap pm(24, 12);
    pm.fill(D3Color(bgr));
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.drawRect(0, 0, 23, 11);
    return QIcon(pm);
}

QString ColorName(std::uint32_t bgr)
{
    return D3Color(bgr).name(QColor::HexRgb).toUpper();
}

// OK and Cancel at the bottom of a dialog.
void AddButtons(QDialog& dlg, QBoxLayout& layout)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    layout.addWidget(buttons);
}

// A check list of bodies with "A" (select all) and "N" (deselect all) beside it.
QListWidget* BodyList(QWidget& parent, QBoxLayout& layout, const std::vector<TD3BodyChoice>& bodies)
{
    auto* row = new QHBoxLayout;
    auto* list = new QListWidget(&parent);
    list->setObjectName(QStringLiteral("LBBodies"));
    for (const TD3BodyChoice& b : bodies) {
        auto* item = new QListWidgetItem(QString::fromStdString(b.Name), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(b.Checked ? Qt::Checked : Qt::Unchecked);
    }
    row->addWidget(list);
    auto* side = new QVBoxLayout;
    auto* all = new QPushButton(QStringLiteral("A"), &parent);
    all->setObjectName(QStringLiteral("BtnSelectAll"));
    all->setToolTip(QStringLiteral("Select all"));
    auto* none = new QPushButton(QStringLiteral("N"), &parent);
    none->setObjectName(QStringLiteral("BtnDeselectAll"));
    none->setToolTip(QStringLiteral("Deselect all"));
    for (QPushButton* b : {all, none}) b->setFixedWidth(28);
    auto setAll = [list](bool on) {
        for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    QObject::connect(all, &QPushButton::clicked, list, [setAll] { setAll(true); });
    QObject::connect(none, &QPushButton::clicked, list, [setAll] { setAll(false); });
    side->addWidget(all);
    side->addWidget(none);
    side->addStretch();
    row->addLayout(side);
    layout.addLayout(row);
    return list;
}

std::vector<TD3BodyChoice> Checks(const std::vector<TD3BodyChoice>& bodies, const QListWidget& list)
{
    std::vector<TD3BodyChoice> out = bodies;
    for (std::size_t i = 0; i < out.size() && static_cast<int>(i) < list.count(); ++i)
        out[i].Checked = list.item(static_cast<int>(i))->checkState() == Qt::Checked;
    return out;
}

// The colour choices of the dialog and their slots.
struct TColorRow {
    const char* Caption;
    int Slot;
};
constexpr TColorRow kColorRows[] = {{"Sun", 10},
                                    {"Mercury", 0},
                                    {"Venus", 1},
                                    {"Earth", 13},
                                    {"Mars", 3},
                                    {"Jupiter", 4},
                                    {"Saturn", 5},
                                    {"Uranus", 6},
                                    {"Neptune", 7},
                                    {"Pluto", 8},
                                    {"Small body (1)", 14},
                                    {"Small body (2)", 15},
                                    {"Small body (3)", 16},
                                    {"Background", 18},
                                    {"Grid", 17}};

}  // namespace

// ---- colour choice -------------------------------------------------------------------------

const std::array<std::uint32_t, 40>& TD3ColorBox::FixedColors()
{
    // The sixteen basic colours, the four extra ones of the system's colour
    // box, then twenty lighter and darker tones (0x00BBGGRR).
    static const std::array<std::uint32_t, 40> colors = {
        0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080, 0xC0C0C0, 0x0000FF,
        0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF, 0xC0DCC0, 0xF0CAA6, 0xF0FBFF, 0xA4A0A0,
        0x404040, 0x202020, 0x8080FF, 0x80FF80, 0x80FFFF, 0xFF8080, 0xFF80FF, 0xFFFF80, 0x0080FF, 0x00C0FF,
        0x4080C0, 0x004080, 0x408000, 0x804000, 0xFF8000, 0x8000FF, 0x800040, 0x4000C0, 0xC0C080, 0x606060};
    return colors;
}

TD3ColorBox::TD3ColorBox(QWidget* parent) : QComboBox(parent)
{
    Rebuild();
    connect(this, qOverload<int>(&QComboBox::activated), this, &TD3ColorBox::Activated);
}

void TD3ColorBox::SetValue(std::uint32_t bgr)
{
    value_ = bgr & 0xFFFFFF;
    Rebuild();
}

void TD3ColorBox::Rebuild()
{
    const QSignalBlocker block(this);
    clear();
    int current = -1;
    const auto& fixed = FixedColors();
    for (std::size_t i = 0; i < fixed.size(); ++i) {
        addItem(Swatch(fixed[i]), ColorName(fixed[i]), QVariant::fromValue(fixed[i]));
        if (fixed[i] == value_ && current < 0) current = static_cast<int>(i);
    }
    if (current < 0) {
        insertItem(0, Swatch(value_), ColorName(value_), QVariant::fromValue(value_));
        current = 0;
    }
    addItem(QStringLiteral("More Colors..."));
    setCurrentIndex(current);
}

void TD3ColorBox::Activated(int index)
{
    if (index == count() - 1) {
        const QColor initial = D3Color(value_);
        const QColor chosen =
            ChooseColor ? ChooseColor(initial) : QColorDialog::getColor(initial, this, QStringLiteral("Color"));
        if (chosen.isValid()) value_ = D3ColorValue(chosen);
        Rebuild();
        return;
    }
    value_ = itemData(index).value<std::uint32_t>();
}

// ---- colour schemes -------------------------------------------------------------------------

bool SaveD3ColorScheme(const QString& file, const TD3Colors& colors)
{
    QSettings ini(file, QSettings::IniFormat);
    ini.clear();
    ini.beginGroup(QStringLiteral("Colors"));
    ini.setValue(QStringLiteral("Color50"), static_cast<qint64>(colors[kD3BackgroundColor]));
    ini.setValue(QStringLiteral("Color51"), static_cast<qint64>(colors[kD3GridColor]));
    for (int n = 0; n < 20; ++n)
        ini.setValue(QStringLiteral("Color%1").arg(n), static_cast<qint64>(colors[static_cast<std::size_t>(n)]));
    ini.endGroup();
    ini.sync();
    return ini.status() == QSettings::NoError;
}

bool LoadD3ColorScheme(const QString& file, TD3Colors& colors)
{
    if (!QFileInfo(file).isFile()) return false;
    QSettings ini(file, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) return false;
    ini.beginGroup(QStringLiteral("Colors"));
    auto read = [&](int n, std::uint32_t def) {
        bool ok = false;
        const qint64 v = ini.value(QStringLiteral("Color%1").arg(n), static_cast<qint64>(def)).toLongLong(&ok);
        return ok ? static_cast<std::uint32_t>(v) & 0xFFFFFFu : def;
    };
    // Slots 17 .. 19 of a scheme are not the view's (a star chart's scheme
    // holds other items there): the grid and background come from 51 and 50.
    for (int n = 0; n < kD3SeriesCount; ++n)
        colors[static_cast<std::size_t>(n)] = read(n, colors[static_cast<std::size_t>(n)]);
    colors[kD3BackgroundColor] = read(50, 0);
    colors[kD3GridColor] = read(51, 4210752);
    ini.endGroup();
    return true;
}

// ---- Colors ---------------------------------------------------------------------------------

TD3ViewerColorDlg::TD3ViewerColorDlg(const TD3Colors& colors, QWidget* parent) : QDialog(parent), colors_(colors)
{
    setObjectName(QStringLiteral("D3ViewerColorDlg"));
    setWindowTitle(QStringLiteral("Colors"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int n = 0;
    for (const TColorRow& r : kColorRows) {
        auto* box = new TD3ColorBox(this);
        box->setObjectName(QStringLiteral("CB%1").arg(r.Slot));
        auto* label = new QLabel(QString::fromLatin1(r.Caption), this);
        label->setBuddy(box);
        const int col = n < 8 ? 0 : 2;
        grid->addWidget(label, n % 8, col);
        grid->addWidget(box, n % 8, col + 1);
        boxes_.emplace_back(r.Slot, box);
        ++n;
    }
    layout->addLayout(grid);
    auto* schemes = new QHBoxLayout;
    auto* load = new QPushButton(QStringLiteral("Load color scheme"), this);
    load->setObjectName(QStringLiteral("BtnLoadScheme"));
    auto* save = new QPushButton(QStringLiteral("Save color scheme"), this);
    save->setObjectName(QStringLiteral("BtnSaveScheme"));
    connect(load, &QPushButton::clicked, this, &TD3ViewerColorDlg::LoadScheme);
    connect(save, &QPushButton::clicked, this, &TD3ViewerColorDlg::SaveScheme);
    schemes->addWidget(load);
    schemes->addWidget(save);
    schemes->addStretch();
    layout->addLayout(schemes);
    AddButtons(*this, *layout);
    SetColors(colors);
}

void TD3ViewerColorDlg::SetColors(const TD3Colors& colors)
{
    colors_ = colors;
    for (auto& [slot, box] : boxes_) box->SetValue(colors_[static_cast<std::size_t>(slot)]);
}

TD3Colors TD3ViewerColorDlg::Colors() const
{
    TD3Colors out = colors_;
    for (const auto& [slot, box] : boxes_) out[static_cast<std::size_t>(slot)] = box->Value();
    return out;
}

TD3ColorBox* TD3ViewerColorDlg::Box(int slot) const
{
    for (const auto& [s, box] : boxes_)
        if (s == slot) return box;
    return nullptr;
}

void TD3ViewerColorDlg::LoadScheme()
{
    const QString file = AskLoadFile
                             ? AskLoadFile()
                             : QFileDialog::getOpenFileName(this, QStringLiteral("Load color scheme"), SchemeDir,
                                                            QStringLiteral("Color scheme files (*.csf)"));
    if (file.isEmpty()) return;
    TD3Colors c = Colors();
    if (LoadD3ColorScheme(file, c)) SetColors(c);
}

void TD3ViewerColorDlg::SaveScheme()
{
    const QString file = AskSaveFile
                             ? AskSaveFile()
                             : QFileDialog::getSaveFileName(this, QStringLiteral("Save color scheme"), SchemeDir,
                                                            QStringLiteral("Color scheme files (*.csf)"));
    if (file.isEmpty()) return;
    SaveD3ColorScheme(file, Colors());
}

// ---- Select bodies ---------------------------------------------------------------------------

TD3ViewerBodySelectionDlg::TD3ViewerBodySelectionDlg(const std::vector<TD3BodyChoice>& bodies, QWidget* parent)
    : QDialog(parent), bodies_(bodies)
{
    setObjectName(QStringLiteral("D3ViewerBodySelectionDlg"));
    setWindowTitle(QStringLiteral("Select bodies"));
    auto* layout = new QVBoxLayout(this);
    list_ = BodyList(*this, *layout, bodies_);
    AddButtons(*this, *layout);
}

std::vector<TD3BodyChoice> TD3ViewerBodySelectionDlg::Bodies() const
{
    return Checks(bodies_, *list_);
}

// ---- Central body ---------------------------------------------------------------------------

TD3ViewerCentralObjectDlg::TD3ViewerCentralObjectDlg(const std::vector<std::pair<int, std::string>>& choices,
                                                     int current, QWidget* parent)
    : QDialog(parent), choices_(choices)
{
    setObjectName(QStringLiteral("D3ViewerCentralObjectDlg"));
    setWindowTitle(QStringLiteral("Central body"));
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("LBBodies"));
    for (const auto& [id, name] : choices_) {
        new QListWidgetItem(QString::fromStdString(name), list_);
        if (id == current) list_->setCurrentRow(list_->count() - 1);
    }
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(list_);
    AddButtons(*this, *layout);
}

int TD3ViewerCentralObjectDlg::Chosen() const
{
    const int row = list_->currentRow();
    if (row < 0 || row >= static_cast<int>(choices_.size()) || list_->selectedItems().isEmpty()) return -1;
    return choices_[static_cast<std::size_t>(row)].first;
}

// ---- Create 3D-View -------------------------------------------------------------------------

TD3ViewerCreatePlotDlg::TD3ViewerCreatePlotDlg(const TD3CreateChoice& proposal, QWidget* parent)
    : QDialog(parent), choice_(proposal)
{
    setObjectName(QStringLiteral("D3ViewerCreatePlotDlg"));
    setWindowTitle(QStringLiteral("Create 3D-View"));
    auto* layout = new QVBoxLayout(this);
    auto* bodies = new QGroupBox(QStringLiteral("Bodies"), this);
    auto* bodiesLayout = new QVBoxLayout(bodies);
    list_ = BodyList(*bodies, *bodiesLayout, choice_.Bodies);
    layout->addWidget(bodies);

    auto* view = new QGroupBox(QStringLiteral("View"), this);
    auto* viewLayout = new QVBoxLayout(view);
    helio_ = new QRadioButton(QStringLiteral("Heliocentric"), view);
    helio_->setObjectName(QStringLiteral("RBHeliocentric"));
    geo_ = new QRadioButton(QStringLiteral("Geocentric"), view);
    geo_->setObjectName(QStringLiteral("RBGeocentric"));
    (proposal.CentralBody == 13 ? geo_ : helio_)->setChecked(true);
    viewLayout->addWidget(helio_);
    viewLayout->addWidget(geo_);
    layout->addWidget(view);

    grid_ = new QCheckBox(QStringLiteral("Show &grid"), this);
    grid_->setObjectName(QStringLiteral("CBShowGrid"));
    grid_->setChecked(proposal.ShowGrid);
    orbits_ = new QCheckBox(QStringLiteral("Show &orbits"), this);
    orbits_->setObjectName(QStringLiteral("CBShowOrbits"));
    orbits_->setChecked(proposal.ShowOrbits);
    auto* colors = new QPushButton(QStringLiteral("Colors..."), this);
    colors->setObjectName(QStringLiteral("BtnColors"));
    connect(colors, &QPushButton::clicked, this, &TD3ViewerCreatePlotDlg::ColorsDialog);
    layout->addWidget(grid_);
    layout->addWidget(orbits_);
    layout->addWidget(colors);
    AddButtons(*this, *layout);
}

void TD3ViewerCreatePlotDlg::ColorsDialog()
{
    TD3ViewerColorDlg dlg(choice_.Colors, this);
    const int result = ExecColors ? ExecColors(dlg) : dlg.exec();
    if (result == QDialog::Accepted) choice_.Colors = dlg.Colors();
}

TD3CreateChoice TD3ViewerCreatePlotDlg::Choice() const
{
    TD3CreateChoice c = choice_;
    c.Bodies = Checks(choice_.Bodies, *list_);
    c.CentralBody = geo_->isChecked() ? 13 : 10;
    c.ShowGrid = grid_->isChecked();
    c.ShowOrbits = orbits_->isChecked();
    return c;
}

}  // namespace mv
