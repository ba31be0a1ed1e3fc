// TObserverDlg: "Location database" - the user's observing places (table
// `places` of "user.db") in a grid with the columns place, country,
// longitude, latitude, elevation and time zone. A click on a header cell
// orders the grid (the time zone column does not sort); "Show favorites
// only" filters, "Favorite" marks the current place at once; the "Search
// for" box moves to the first place whose name begins with the typed text;
// the buttons go to the first and last place, insert, delete and edit a place
// (TLocationDlg). Opening with the current observer moves to its place and
// appends it when the database does not hold it. OK (or a double click)
// chooses the current place: Choose fills an observer, the local calendar
// type and the reform date.
//
// A database that cannot be opened gives a beep and "Error opening
// database."; the dialog stays usable but empty.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "databases/Locations.hpp"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace mv {

class TCatalogTableModel;
class TEphemeris;
class TObserverData;

// A chosen place into the engine: the observer's place, position, elevation,
// zone and (empty) daylight-saving rule, the list's time shift := the
// standard time zone, the local calendar type and, for the Julian/Gregorian
// calendar, its reform date; the results are marked obsolete.
void ApplyChosenPlace(TEphemeris& eph, const TObserverData& chosen, std::int32_t calendarType, double reform);

class TObserverDlg : public QDialog {
    Q_OBJECT
public:
    // Grid columns; the order each sorts by (none for the time zone).
    enum TColumn { colPlace, colCountry, colLongitude, colLatitude, colElevation, colTimeZone, colCount };

    explicit TObserverDlg(QWidget* parent = nullptr);
    ~TObserverDlg() override;

    // Opens the database file and moves to the observer's place (appended
    // when missing). False (after the message) when the file cannot be opened.
    bool Open(const std::string& userDbFile, const TObserverData& observer);

    // On OK: the chosen place into observer (place, latitude, longitude,
    // elevation, zone, no daylight-saving rule), the local calendar type and
    // the reform date. A place the observer refuses shows its message and
    // gives false (the observer unchanged).
    bool Choose(TObserverData& observer, std::int32_t& calendarType, double& reform);

    // The operations of the controls (tests call them directly).
    void SortByColumn(int column);
    void SetFavoritesOnly(bool value);
    void SetFavorite(bool value);
    void Search(const QString& text);
    void First();
    void Last();
    void InsertPlace();
    void DeletePlace();
    void EditPlace();
    void MoveTo(int row);

    TLocationList* List() const { return list_.get(); }
    QTableView& Grid() const { return *grid_; }
    QLineEdit& SearchEdit() const { return *search_; }
    QCheckBox& FavoriteBox() const { return *favorite_; }
    QCheckBox& FavoritesOnlyBox() const { return *favoritesOnly_; }
    QPushButton& OkButton() const { return *ok_; }
    // The grid's cell text (row, column) as shown.
    QString CellText(int row, int column) const;

    // The place editor: shows TLocationDlg unless replaced; true on OK with
    // the edited fields.
    std::function<bool(TLocationEdit& edit)> EditLocation;
    // How messages reach the user (a message box unless replaced).
    std::function<void(const QString&)> ShowMessage;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The place editor (or the EditLocation hook) on edit; true on OK.
    bool RunLocationEditor(TLocationEdit& edit);
    void Refresh();
    void RowChanged();
    void Message(const QString& text, bool beep = false);
    template <class F>
    bool Guarded(F&& f);

    std::unique_ptr<TLocationList> list_;
    std::string dbFile_;
    TCatalogTableModel* model_;
    QTableView* grid_;
    QLineEdit* search_;
    QCheckBox* favorite_;
    QCheckBox* favoritesOnly_;
    QPushButton* ok_;
    bool moving_ = false;
};

}  // namespace mv
