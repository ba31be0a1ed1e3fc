#include "ui/ObserverDlgs.hpp"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <iterator>

#include "common/Errors.hpp"
#include "databases/SQLiteDB.hpp"
#include "engine/Ephemeris.hpp"
#include "engine/Observer.hpp"
#include "time/Calendars.hpp"
#include "time/DateTimeList.hpp"
#include "ui/CatalogTables.hpp"
#include "ui/LocationDlgs.hpp"

namespace mv {

namespace {

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

const char* const kCaption = "Location database";

}  // namespace

void ApplyChosenPlace(TEphemeris& eph, const TObserverData& chosen, std::int32_t calendarType, double reform)
{
    TObserverData& obs = eph.Observer();
    obs.SetPlace(chosen.Place());
    obs.SetGeoLatitude(chosen.GeoLatitude());
    obs.SetGeoLongitude(chosen.GeoLongitude());
    obs.SetGeoElevation(chosen.GeoElevation());
    obs.SetStdTimeZone(chosen.StdTimeZone());
    obs.SetDSTRules(chosen.DSTRules());
    eph.DateTimeList().SetTimeShift(chosen.StdTimeZone());
    eph.SetLocalCalendar(calendarType);
    if (auto* jg = dynamic_cast<TJulianGregorianCal*>(eph.LocalCalendarObject())) {
        try {
            jg->SetIntroduction(reform);
        } catch (const std::exception&) {
            // A reform date the calendar refuses keeps its default.
        }
    }
    eph.SetNeedsRecalculation(true);
}

TObserverDlg::TObserverDlg(QWidget* parent)
    : QDialog(parent),
      grid_(new QTableView),
      search_(new QLineEdit),
      favorite_(new QCheckBox(QStringLiteral("Favorite"))),
      favoritesOnly_(new QCheckBox(QStringLiteral("Show favorites only")))
{
    setWindowTitle(QString::fromLatin1(kCaption));
    model_ = new TCatalogTableModel(
        {QStringLiteral("Place"), QStringLiteral("Country"), QStringLiteral("Longitude"), QStringLiteral("Latitude"),
         QStringLiteral("Elevation"), QStringLiteral("Time zone")},
        [this] { return list_ ? static_cast<int>(list_->Rows().size()) : 0; },
        [this](int row, int column) { return CellText(row, column); }, this);
    model_->SetRightAligned({colLongitude, colLatitude, colElevation});
    grid_->setObjectName(QStringLiteral("GPlaces"));
    grid_->setModel(model_);
    SetupCatalogView(*grid_);
    grid_->horizontalHeader()->setSectionsClickable(true);
    grid_->setColumnWidth(colPlace, 170);
    grid_->setColumnWidth(colCountry, 150);
    grid_->setColumnWidth(colLongitude, 110);
    grid_->setColumnWidth(colLatitude, 110);
    grid_->setColumnWidth(colElevation, 70);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setMinimumSize(720, 360);
    grid_->viewport()->installEventFilter(this);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TObserverDlg::SortByColumn);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                if (moving_ || !list_ || !current.isValid()) return;
                list_->MoveTo(current.row());
                RowChanged();
            });
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex&) { accept(); });

    search_->setObjectName(QStringLiteral("ESearch"));
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textChanged, this, &TObserverDlg::Search);
    favorite_->setObjectName(QStringLiteral("CBFavorite"));
    favoritesOnly_->setObjectName(QStringLiteral("CBFavoritesOnly"));
    connect(favorite_, &QCheckBox::clicked, this, &TObserverDlg::SetFavorite);
    connect(favoritesOnly_, &QCheckBox::clicked, this, &TObserverDlg::SetFavoritesOnly);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Search for")));
    top->addWidget(search_, 1);
    top->addSpacing(12);
    top->addWidget(favorite_);
    top->addWidget(favoritesOnly_);

    auto* nav = new QHBoxLayout;
    struct TNav {
        const char* Name;
        const char* Text;
        void (TObserverDlg::*Slot)();
    };
    for (const TNav& n : {TNav{"BtnFirst", "First", &TObserverDlg::First}, TNav{"BtnLast", "Last", &TObserverDlg::Last},
                          TNav{"BtnInsert", "Insert...", &TObserverDlg::InsertPlace},
                          TNav{"BtnDelete", "Delete", &TObserverDlg::DeletePlace},
                          TNav{"BtnEdit", "Edit...", &TObserverDlg::EditPlace}}) {
        auto* b = new QPushButton(QString::fromLatin1(n.Text));
        b->setObjectName(QString::fromLatin1(n.Name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, n.Slot);
        nav->addWidget(b);
    }
    nav->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    nav->addWidget(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    layout->addLayout(nav);
    Refresh();
}

TObserverDlg::~TObserverDlg() = default;

// Runs a database operation; a failure (a locked or damaged file) is shown
// and leaves the list as it was read last.
template <class F>
bool TObserverDlg::Guarded(F&& f)
{
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        Message(QString::fromUtf8(e.what()), true);
        return false;
    }
}

bool TObserverDlg::Open(const std::string& userDbFile, const TObserverData& observer)
{
    dbFile_ = userDbFile;
    list_.reset();
    try {
        // The shipped database is seeded into the program directory; an empty
        // one is not made in its place.
        if (!std::filesystem::exists(userDbFile)) throw EMiravelError(kErrorOpeningDatabase);
        list_ = std::make_unique<TLocationList>(userDbFile);
    } catch (const std::exception&) {
        Refresh();
        Message(QString::fromLatin1(kErrorOpeningDatabase), true);
        return false;
    }
    Guarded([&] { list_->OpenWith(observer); });
    Refresh();
    return true;
}

QString TObserverDlg::CellText(int row, int column) const
{
    if (!list_ || row < 0 || row >= static_cast<int>(list_->Rows().size())) return {};
    const TPlace& p = list_->Rows()[static_cast<std::size_t>(row)];
    switch (column) {
        case colPlace:
            return Q(p.City);
        case colCountry:
            return Q(p.Country);
        case colLongitude:
            return Q(PlaceLonStr(p.Long));
        case colLatitude:
            return Q(PlaceLatStr(p.Lat));
        case colElevation:
            return Q(PlaceElevStr(p.Elev));
        case colTimeZone:
            return Q(PlaceTZStr(p.TimeZone));
        default:
            return {};
    }
}

void TObserverDlg::Refresh()
{
    model_->Reset();
    setWindowTitle(list_ ? Q(list_->Caption()) : QString::fromLatin1(kCaption));
    favorite_->setEnabled(list_ && list_->FavoriteEnabled());
    favoritesOnly_->setEnabled(list_ != nullptr);
    ok_->setEnabled(list_ && list_->CurrentPlace() != nullptr);
    RowChanged();
}

void TObserverDlg::RowChanged()
{
    const int row = list_ ? list_->Current() : -1;
    if (ViewRow(*grid_) != row && row >= 0) {
        moving_ = true;
        SelectViewRow(*grid_, row);
        moving_ = false;
    }
    const TPlace* p = list_ ? list_->CurrentPlace() : nullptr;
    const QSignalBlocker block(favorite_);
    favorite_->setChecked(p != nullptr && p->Fav);
}

void TObserverDlg::MoveTo(int row)
{
    if (!list_) return;
    list_->MoveTo(row);
    RowChanged();
}

void TObserverDlg::SortByColumn(int column)
{
    if (!list_) return;
    static constexpr TPlaceOrder kOrders[] = {TPlaceOrder::City, TPlaceOrder::Country, TPlaceOrder::Longitude,
                                              TPlaceOrder::Latitude, TPlaceOrder::Elevation};
    if (column < 0 || column >= colTimeZone) return;
    Guarded([&] { list_->SetOrder(kOrders[column]); });
    Refresh();
}

void TObserverDlg::SetFavoritesOnly(bool value)
{
    {
        const QSignalBlocker block(favoritesOnly_);
        favoritesOnly_->setChecked(value);
    }
    if (!list_) return;
    Guarded([&] { list_->SetFavoritesOnly(value); });
    Refresh();
}

void TObserverDlg::SetFavorite(bool value)
{
    if (!list_ || list_->CurrentPlace() == nullptr) return;
    Guarded([&] { list_->SetFavorite(value); });
    Refresh();
}

void TObserverDlg::Search(const QString& text)
{
    if (!list_) return;
    {
        const QSignalBlocker block(search_);
        if (search_->text() != text) search_->setText(text);
    }
    if (list_->Search(text.toStdString())) RowChanged();
}

void TObserverDlg::First()
{
    if (list_) MoveTo(0);
}

void TObserverDlg::Last()
{
    if (list_) MoveTo(static_cast<int>(list_->Rows().size()) - 1);
}

bool TObserverDlg::RunLocationEditor(TLocationEdit& edit)
{
    if (EditLocation) return EditLocation(edit);
    TLocationDlg dlg(this);
    dlg.ShowMessage = ShowMessage;
    dlg.SetDatabaseFile(dbFile_);
    dlg.Load(edit);
    const bool ok = dlg.exec() == QDialog::Accepted;
    edit = dlg.Edit();
    return ok;
}

void TObserverDlg::InsertPlace()
{
    if (!list_) return;
    TLocationEdit edit;
    const bool ok = RunLocationEditor(edit);
    // Nothing is stored unless the editor ended with OK.
    if (!ok) return;
    TPlace place;
    Guarded([&] {
        edit.ApplyTo(place);
        list_->Insert(place);
    });
    {
        const QSignalBlocker block(search_);
        search_->clear();
    }
    Refresh();
}

void TObserverDlg::DeletePlace()
{
    if (!list_ || list_->CurrentPlace() == nullptr) return;
    Guarded([&] { list_->DeleteCurrent(); });
    Refresh();
}

void TObserverDlg::EditPlace()
{
    if (!list_ || list_->CurrentPlace() == nullptr) return;
    TPlace place = *list_->CurrentPlace();
    TLocationEdit edit(place);
    const bool ok = RunLocationEditor(edit);
    if (!ok) return;
    Guarded([&] {
        edit.ApplyTo(place);
        list_->Update(place);
    });
    {
        const QSignalBlocker block(search_);
        search_->clear();
    }
    Refresh();
}

bool TObserverDlg::Choose(TObserverData& observer, std::int32_t& calendarType, double& reform)
{
    if (!list_) return false;
    return Guarded([&] { list_->Choose(observer, calendarType, reform); });
}

bool TObserverDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The mouse wheel moves the row cursor as the arrow keys do.
    if (watched == grid_->viewport() && event->type() == QEvent::Wheel && list_ && !list_->Rows().empty()) {
        const int steps = static_cast<QWheelEvent*>(event)->angleDelta().y() / 120;
        if (steps != 0) MoveTo(std::max(0, list_->Current() - steps));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TObserverDlg::Message(const QString& text, bool beep)
{
    ShowCatalogMessage(this, ShowMessage, text, beep);
}

}  // namespace mv
