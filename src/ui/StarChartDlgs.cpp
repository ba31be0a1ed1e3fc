#include "ui/StarChartDlgs.hpp"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/Ephemeris.hpp"
#include "sources/SBECS.hpp"
#include "starchart/ChartColorSchemes.hpp"
#include "starchart/StarChart.hpp"
#include "ui/EditorSettingsDlgs.hpp"

namespace mv {

namespace {

// The object pages' bodies: Sun, Mercury, Venus, Moon, Mars .. Pluto, then
// the assigned small bodies.
constexpr int kObjectOrder[] = {10, 0, 1, 9, 3, 4, 5, 6, 7, 8};

QDialogButtonBox* OkCancel(QDialog& dlg)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    return buttons;
}

QString Caption(int item)
{
    for (const TChartItemName& n : ChartItemNames())
        if (n.Item == item) return QString::fromUtf8(n.Caption.data(), static_cast<qsizetype>(n.Caption.size()));
    return {};
}

}  // namespace

// ---- go to -------------------------------------------------------------------------

TStarChartGoToDlg::TStarChartGoToDlg(const TStarChart& chart, const TEphemeris& eph, QWidget* parent)
    : QDialog(parent), horizontal_(chart.Horizontal())
{
    setObjectName(QStringLiteral("GoToDlg"));
    setWindowTitle(horizontal_ ? QStringLiteral("Go to") : QStringLiteral("Go to / Show paths"));
    for (int b : kObjectOrder) bodies_.push_back(b);
    for (int b = 14; b <= 16; ++b)
        if (const TSBEC* sb = eph.SmallBody(b); sb != nullptr && sb->Assigned) bodies_.push_back(b);

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("Pages"));
    // Equatorial: the check list with the paths shown.
    auto* checkPage = new QWidget(pages_);
    auto* cl = new QVBoxLayout(checkPage);
    checkList_ = new QListWidget(checkPage);
    checkList_->setObjectName(QStringLiteral("ObjectChecks"));
    auto* hint = new QLabel(QStringLiteral("Check items to show paths"), checkPage);
    cl->addWidget(checkList_, 1);
    cl->addWidget(hint);
    // Horizontal: the plain list.
    auto* plainPage = new QWidget(pages_);
    auto* pl = new QVBoxLayout(plainPage);
    plainList_ = new QListWidget(plainPage);
    plainList_->setObjectName(QStringLiteral("ObjectList"));
    pl->addWidget(plainList_, 1);
    for (int b : bodies_) {
        const QString name = QString::fromStdString(eph.BodyName(b));
        auto* item = new QListWidgetItem(name, checkList_);
        item->setData(Qt::UserRole, b);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(chart.Series()[static_cast<std::size_t>(b)].ShowPositions ? Qt::Checked : Qt::Unchecked);
        auto* plain = new QListWidgetItem(name, plainList_);
        plain->setData(Qt::UserRole, b);
    }
    auto* conPage = new QWidget(pages_);
    auto* conl = new QVBoxLayout(conPage);
    constellations_ = new QListWidget(conPage);
    constellations_->setObjectName(QStringLiteral("Constellations"));
    for (const std::string& n : ChartConstellationNames()) constellations_->addItem(QString::fromStdString(n));
    conl->addWidget(constellations_, 1);
    pages_->addTab(checkPage, QStringLiteral("Objects"));
    pages_->addTab(plainPage, QStringLiteral("Objects"));
    pages_->addTab(conPage, QStringLiteral("Constellation"));
    pages_->setTabVisible(horizontal_ ? 0 : 1, false);
    pages_->setCurrentIndex(horizontal_ ? 1 : 0);

    hold_ = new QCheckBox(QStringLiteral("Hold centered"), this);
    hold_->setObjectName(QStringLiteral("HoldCentered"));
    hold_->setChecked(chart.HoldCentered);
    connect(pages_, &QTabWidget::currentChanged, this, [this](int page) { hold_->setEnabled(page != 2); });

    connect(checkList_, &QListWidget::itemClicked, this, [this] { Clicked(false); });
    connect(plainList_, &QListWidget::itemClicked, this, [this] { Clicked(false); });
    connect(constellations_, &QListWidget::itemClicked, this, [this] { Clicked(true); });
    connect(checkList_, &QListWidget::itemDoubleClicked, this, [this] {
        Clicked(false);
        accept();
    });
    connect(plainList_, &QListWidget::itemDoubleClicked, this, [this] {
        Clicked(false);
        accept();
    });
    connect(constellations_, &QListWidget::itemDoubleClicked, this, [this] {
        Clicked(true);
        accept();
    });

    auto* buttons = OkCancel(*this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setEnabled(false);
    auto* v = new QVBoxLayout(this);
    v->addWidget(pages_, 1);
    v->addWidget(hold_);
    v->addWidget(buttons);
    resize(300, 420);
}

QListWidget& TStarChartGoToDlg::Objects() const
{
    return horizontal_ ? *plainList_ : *checkList_;
}

void TStarChartGoToDlg::Clicked(bool constellation)
{
    constellationChosen_ = constellation;
    const QListWidget& list = constellation ? *constellations_ : Objects();
    ok_->setEnabled(list.currentItem() != nullptr);
}

int TStarChartGoToDlg::ChosenBody() const
{
    if (constellationChosen_) return -1;
    const QListWidgetItem* item = Objects().currentItem();
    return item != nullptr ? item->data(Qt::UserRole).toInt() : -1;
}

int TStarChartGoToDlg::ChosenConstellation() const
{
    if (!constellationChosen_ || constellations_->currentRow() < 0) return 0;
    return constellations_->currentRow() + 1;
}

bool TStarChartGoToDlg::Hold() const
{
    return hold_->isChecked();
}

std::map<int, bool> TStarChartGoToDlg::Paths() const
{
    std::map<int, bool> out;
    if (horizontal_) return out;
    for (int i = 0; i < checkList_->count(); ++i)
        out[checkList_->item(i)->data(Qt::UserRole).toInt()] = checkList_->item(i)->checkState() == Qt::Checked;
    return out;
}

// ---- options ----------------------------------------------------------------------

TStarChartBodiesDlg::TStarChartBodiesDlg(const TChartFlags& flags, QWidget* parent) : QDialog(parent), flags_(flags)
{
    setObjectName(QStringLiteral("BodiesDlg"));
    setWindowTitle(QStringLiteral("Sun, Planets, Moon"));
    auto* v = new QVBoxLayout(this);
    for (const TChartItemName& n : ChartItemNames()) {
        if (n.Item > 16) continue;
        auto* box = new QCheckBox(Caption(n.Item), this);
        box->setObjectName(QStringLiteral("Flag%1").arg(n.Item));
        box->setChecked(flags_[static_cast<std::size_t>(n.Item)]);
        boxes_[n.Item] = box;
        v->addWidget(box);
    }
    v->addWidget(OkCancel(*this));
}

QCheckBox* TStarChartBodiesDlg::FlagBox(int item) const
{
    const auto it = boxes_.find(item);
    return it != boxes_.end() ? it->second : nullptr;
}

TChartFlags TStarChartBodiesDlg::Flags() const
{
    TChartFlags f = flags_;
    for (const auto& [item, box] : boxes_) f[static_cast<std::size_t>(item)] = box->isChecked();
    return f;
}

TStarChartOptionsDlg::TStarChartOptionsDlg(const TChartFlags& flags, bool faintFile, bool deepSkyFile, QWidget* parent)
    : QDialog(parent), flags_(flags), faintFile_(faintFile), deepSkyFile_(deepSkyFile)
{
    setObjectName(QStringLiteral("OptionsDlg"));
    setWindowTitle(QStringLiteral("Options"));
    // clang-format off
    const int chartItems[] = {chartitem::Grid, chartitem::Boundaries, chartitem::ConstellationNames, chartitem::Figures,
                              chartitem::Ecliptic};
    const int starItems[] = {chartitem::Stars, chartitem::StarNames, chartitem::BayerLetters,
                             chartitem::FlamsteedNumbers, chartitem::FaintStars};
    const int deepItems[] = {chartitem::DeepSky, chartitem::OpenClusters, chartitem::GlobularClusters,
                             chartitem::Nebulae, chartitem::PlanetaryNebulae, chartitem::Galaxies,
                             chartitem::GalaxyClusters};
    const int otherItems[] = {chartitem::Progress, chartitem::Legend};
    // clang-format on
    auto group = [this](const QString& title, std::initializer_list<int> items) {
        auto* g = new QGroupBox(title, this);
        auto* l = new QVBoxLayout(g);
        for (int item : items) {
            auto* box = new QCheckBox(Caption(item), g);
            box->setObjectName(QStringLiteral("Flag%1").arg(item));
            box->setChecked(flags_[static_cast<std::size_t>(item)]);
            connect(box, &QCheckBox::toggled, this, &TStarChartOptionsDlg::UpdateEnabled);
            boxes_[item] = box;
            l->addWidget(box);
        }
        return g;
    };
    auto* grid = new QGridLayout;
    grid->addWidget(group(QStringLiteral("Chart"), {chartItems[0], chartItems[1], chartItems[2], chartItems[3],
                                                    chartItems[4], otherItems[0], otherItems[1]}),
                    0, 0);
    grid->addWidget(
        group(QStringLiteral("Stars"), {starItems[0], starItems[1], starItems[2], starItems[3], starItems[4]}), 1, 0);
    grid->addWidget(group(QStringLiteral("Deep sky"), {deepItems[0], deepItems[1], deepItems[2], deepItems[3],
                                                       deepItems[4], deepItems[5], deepItems[6]}),
                    0, 1, 2, 1);
    bodies_ = new QPushButton(QStringLiteral("Sun, Planets, Moon"), this);
    bodies_->setObjectName(QStringLiteral("BodiesButton"));
    bodies_->setAutoDefault(false);
    connect(bodies_, &QPushButton::clicked, this, [this] {
        TStarChartBodiesDlg dlg(Flags(), this);
        if (dlg.exec() == QDialog::Accepted) {
            const TChartFlags f = dlg.Flags();
            for (int b = 0; b <= 16; ++b) flags_[static_cast<std::size_t>(b)] = f[static_cast<std::size_t>(b)];
        }
    });
    auto* v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addWidget(bodies_, 0, Qt::AlignLeft);
    v->addWidget(OkCancel(*this));
    UpdateEnabled();
}

QCheckBox* TStarChartOptionsDlg::FlagBox(int item) const
{
    const auto it = boxes_.find(item);
    return it != boxes_.end() ? it->second : nullptr;
}

void TStarChartOptionsDlg::UpdateEnabled()
{
    const bool stars = boxes_[chartitem::Stars]->isChecked();
    boxes_[chartitem::FaintStars]->setEnabled(faintFile_ && stars);
    for (int item : {chartitem::StarNames, chartitem::BayerLetters, chartitem::FlamsteedNumbers})
        boxes_[item]->setEnabled(stars);
    QCheckBox* deep = boxes_[chartitem::DeepSky];
    deep->setEnabled(deepSkyFile_);
    const bool kinds = deep->isEnabled() && deep->isChecked();
    for (int item = chartitem::OpenClusters; item <= chartitem::GalaxyClusters; ++item) boxes_[item]->setEnabled(kinds);
}

TChartFlags TStarChartOptionsDlg::Flags() const
{
    TChartFlags f = flags_;
    for (const auto& [item, box] : boxes_) f[static_cast<std::size_t>(item)] = box->isChecked();
    return f;
}

// ---- colours ----------------------------------------------------------------------

const std::vector<TStarChartColorsDlg::TEntry>& TStarChartColorsDlg::Entries()
{
    // clang-format off
    static const std::vector<TEntry> entries = {
        {"Sun", 10}, {"Mercury", 0}, {"Venus", 1}, {"Moon", 9}, {"Mars", 3}, {"Jupiter", 4}, {"Saturn", 5},
        {"Uranus", 6}, {"Neptune", 7}, {"Pluto", 8}, {"Small body (1)", 14}, {"Small body (2)", 15},
        {"Small body (3)", 16}, {"Stars", 20}, {"Star names", 21}, {"Open clusters", 31}, {"Globular cl.", 32},
        {"Nebula", 33}, {"Planetary neb.", 34}, {"Galaxies", 35}, {"Background", 50}, {"Grid", 51},
        {"Ecliptic", 53}, {"Con. bound.", 40}, {"Con. names", 41}, {"Constellations", 42}, {"Umbra/penu.", 19},
    };
    // clang-format on
    return entries;
}

TStarChartColorsDlg::TStarChartColorsDlg(const TChartColors& colors, const std::string& schemeDir, QWidget* parent)
    : QDialog(parent), schemeDir_(schemeDir)
{
    setObjectName(QStringLiteral("ColorsDlg"));
    setWindowTitle(QStringLiteral("Colors"));
    for (std::size_t n = 0; n < bgr_.size(); ++n) bgr_[n] = BgrFromArgb(colors[n]);
    auto* grid = new QGridLayout;
    const auto& entries = Entries();
    const int rows = static_cast<int>((entries.size() + 2) / 3);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const int item = entries[k].Item;
        auto* selector = new TColorSelector(this);
        selector->setObjectName(QStringLiteral("Color%1").arg(item));
        connect(selector, &TColorSelector::Changed, this, [this, selector, item] {
            bgr_[static_cast<std::size_t>(item)] = static_cast<std::uint32_t>(selector->Value()) & 0xFFFFFFu;
        });
        selectors_[item] = selector;
        const int row = static_cast<int>(k) % rows, col = 2 * (static_cast<int>(k) / rows);
        grid->addWidget(new QLabel(QString::fromLatin1(entries[k].Caption), this), row, col);
        grid->addWidget(selector, row, col + 1);
    }
    load_ = new QPushButton(QStringLiteral("Load color scheme"), this);
    save_ = new QPushButton(QStringLiteral("Save color scheme"), this);
    for (QPushButton* b : {load_, save_}) b->setAutoDefault(false);
    const QString filter = QStringLiteral("Color scheme files (*.csf)");
    connect(load_, &QPushButton::clicked, this, [this, filter] {
        const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("Load color scheme"),
                                                       QString::fromStdString(schemeDir_), filter);
        if (!f.isEmpty()) LoadScheme(f);
    });
    connect(save_, &QPushButton::clicked, this, [this, filter] {
        QString f = QFileDialog::getSaveFileName(this, QStringLiteral("Save color scheme"),
                                                 QString::fromStdString(schemeDir_), filter);
        if (f.isEmpty()) return;
        if (!f.endsWith(QStringLiteral(".csf"), Qt::CaseInsensitive)) f += QStringLiteral(".csf");
        SaveScheme(f);
    });
    auto* schemes = new QHBoxLayout;
    schemes->addWidget(load_);
    schemes->addWidget(save_);
    schemes->addStretch(1);
    auto* v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addLayout(schemes);
    v->addWidget(OkCancel(*this));
    ShowValues();
}

TColorSelector* TStarChartColorsDlg::Selector(int item) const
{
    const auto it = selectors_.find(item);
    return it != selectors_.end() ? it->second : nullptr;
}

void TStarChartColorsDlg::ShowValues()
{
    for (const auto& [item, selector] : selectors_)
        selector->SetValue(static_cast<std::int32_t>(bgr_[static_cast<std::size_t>(item)]));
}

TChartColors TStarChartColorsDlg::Colors() const
{
    TChartColors out{};
    for (std::size_t n = 0; n < bgr_.size(); ++n) out[n] = OpaqueArgbFromBgr(bgr_[n]);
    return out;
}

void TStarChartColorsDlg::Message(const QString& text)
{
    if (ShowMessage)
        ShowMessage(text);
    else
        QMessageBox::warning(this, QStringLiteral("Colors"), text);
}

bool TStarChartColorsDlg::LoadScheme(const QString& file)
{
    TColorScheme scheme = bgr_;
    std::string error;
    if (!ReadColorScheme(file.toStdString(), scheme, &error)) {
        Message(QString::fromStdString(error));
        return false;
    }
    bgr_ = scheme;
    ShowValues();
    return true;
}

bool TStarChartColorsDlg::SaveScheme(const QString& file)
{
    std::string error;
    if (!WriteColorScheme(file.toStdString(), bgr_, &error)) {
        Message(QString::fromStdString(error));
        return false;
    }
    return true;
}

}  // namespace mv
