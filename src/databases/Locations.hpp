// The location database: the user's observing places in the table `places`
// of "user.db", and the Gregorian reform table `IGCRules` of the same file.
//
// TLocationList is the logic behind the location dialog: the query with its
// order and favourites filter, the display texts, opening with the current
// observer (appended when missing), the search, choosing a place, and adding,
// editing and deleting rows. TLocationEdit holds the field rules of the
// location editing dialog.
//
// Units in the table: LONG and LAT in degrees (longitude east positive),
// ELEV in metres (9900 or more: not given), TIME_ZONE in hours east of
// Greenwich, IGC a Julian date (negative: not given).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Extended.hpp"
#include "databases/SQLiteDB.hpp"

namespace mv {

class TObserverData;

// One row of `places`.
struct TPlace {
    std::int64_t ID = 0;  // row key (0: not stored yet)
    std::string Country;
    std::string City;
    double Long = 0.0;               // degrees, east positive
    double Lat = 0.0;                // degrees, north positive
    double Elev = 9999.0;            // metres; >= 9900 means none
    double TimeZone = 0.0;           // hours, east positive
    double IGC = -1.0;               // JD of the Gregorian reform; < 0 none
    std::int32_t LocalCalendar = 0;  // 0 .. 8
    bool Fav = false;
    std::string Province;  // extra column of the shipped data (state or province)
};

// One row of `IGCRules`.
struct TIGCRule {
    std::int32_t ID = 0;
    std::string Code;
    std::string Description;
    std::string Introduction;     // first Gregorian day "yyyy-MM-dd"
    double IntroductionJD = 0.0;  // JD of 0h of that day
};

// The sort orders offered by the grid's header cells (the time zone column
// does not sort).
enum class TPlaceOrder { Country, City, Longitude, Latitude, Elevation };

// The ORDER BY expression of an order: "COUNTRY", "CITY", "LONG", "LAT", and
// for the elevation highest first with places without elevation last.
std::string PlaceOrderExpression(TPlaceOrder order);

// The statement of the location query (with or without the favourites filter).
std::string PlaceQuery(TPlaceOrder order, bool favoritesOnly);

// Display texts of a row.
std::string PlaceLonStr(double longDeg);   // -LONG as a geographic longitude text ("13° 24' 00'' E")
std::string PlaceLatStr(double latDeg);    // LAT as a latitude text
std::string PlaceElevStr(double elev);     // "" for >= 9900, else nearest integer + " m"
std::string PlaceTZStr(double zoneHours);  // "GMT", "GMT+5:30", "GMT-3:45"

// Names of the local calendar types 0 .. 8 ("None", "Julian / Gregorian
// calendar", ...); "" outside.
std::string LocalCalendarName(std::int32_t type);

// Creates the tables `places` and `IGCRules` when they are missing.
void CreateUserSchema(TSQLiteDB& db);
// Appends one place (its ID is ignored); returns the new ID.
std::int64_t InsertPlace(TSQLiteDB& db, const TPlace& place);
// The reform table, "SELECT * FROM IGCRules ORDER BY Introduction".
std::vector<TIGCRule> QueryIGCRules(TSQLiteDB& db);

class TLocationList {
public:
    // Opens the database file (created with its tables when missing). Raises
    // EMiravelError("Error opening database.") when it cannot be opened.
    explicit TLocationList(const std::string& fileName);

    // Runs the query with the current order and filter. The current row stays
    // on the same place when it is still listed, else goes to the first row.
    void Requery();
    void SetOrder(TPlaceOrder order);
    void SetFavoritesOnly(bool value);
    TPlaceOrder Order() const { return order_; }
    bool FavoritesOnly() const { return favoritesOnly_; }

    const std::vector<TPlace>& Rows() const { return rows_; }
    // Current row index, -1 when the list is empty.
    int Current() const { return current_; }
    const TPlace* CurrentPlace() const;
    void MoveTo(int index);  // clamped to the list
    void First() { MoveTo(0); }
    void Last() { MoveTo(static_cast<int>(rows_.size()) - 1); }

    // "Location database (N entries)" / "Location database (N entries, favorites only)".
    std::string Caption() const;
    // The "Favorite" box is enabled only when there are rows.
    bool FavoriteEnabled() const { return !rows_.empty(); }

    // Opening with the current observer: the place name is split at its last
    // "(" into city and country; the current row becomes the first whose CITY
    // equals the city ignoring case; when there is none a row is appended
    // with the observer's place, position, elevation and standard time zone.
    void OpenWith(const TObserverData& observer);

    // Moves to the first row whose CITY begins with text (letter case
    // counts); stays when none does. Returns whether a row was found.
    bool Search(std::string_view text);

    // Choosing the current row: the observer's place, latitude, longitude
    // (positive west), elevation, standard time zone (rounded to the second)
    // and an empty daylight-saving rule; calendarType := LOCAL_CALENDAR and
    // reform := IGC (the default introduction 2299160.5 when IGC < 0). All
    // values are checked before any is set: a value the observer refuses
    // raises its error and leaves the observer unchanged. Raises
    // EMiravelError("No location selected.") on an empty list.
    void Choose(TObserverData& observer, std::int32_t& calendarType, double& reform) const;

    // Sets FAV of the current row and stores it; with favourites only shown
    // the query runs again (an un-favoured row disappears).
    void SetFavorite(bool value);

    // Deletes the current row.
    void DeleteCurrent();
    // Stores a new place and moves to it (when it is listed).
    void Insert(const TPlace& place);
    // Stores place over the row with place.ID and requeries.
    void Update(const TPlace& place);

    TSQLiteDB& Database() { return db_; }

private:
    void MoveToID(std::int64_t id);

    TSQLiteDB db_;
    TPlaceOrder order_ = TPlaceOrder::Country;
    bool favoritesOnly_ = false;
    std::vector<TPlace> rows_;
    int current_ = -1;
};

// The field rules of the location editing dialog. Angles in radians,
// longitude positive WEST (the observer's convention); the zone in minutes.
class TLocationEdit {
public:
    // "Add location": empty texts, latitude and longitude 0, zone 0, no
    // elevation, calendar 0, the default reform date.
    TLocationEdit();
    // "Edit location": the row's values (an IGC below 0 gives the default
    // reform date).
    explicit TLocationEdit(const TPlace& place);

    std::string Caption() const { return caption_; }

    std::string Place;
    std::string Country;

    Extended Latitude() const { return latitude_; }
    Extended Longitude() const { return longitude_; }
    std::int32_t ZoneMinutes() const { return zoneMinutes_; }
    std::optional<std::int32_t> Elevation() const { return elevation_; }
    std::int32_t LocalCalendar() const { return localCalendar_; }
    double Introduction() const { return introduction_; }

    // Texts shown while the field is not being edited.
    std::string LatitudeText() const;       // "52° 30' 00'' N"
    std::string LongitudeText() const;      // "13° 24' 00'' E"
    std::string LatitudePlainText() const;  // editable form "52 30 0 N"
    std::string LongitudePlainText() const;
    std::string ZoneText() const;           // "GMT", "+5:30", "-3:45"
    std::string ElevationText() const;      // "" or the integer
    std::string LocalCalendarText() const;  // "None", ...
    std::string IntroductionText() const;   // "1582-10-15"
    bool IntroductionVisible() const { return localCalendar_ == 1; }

    // Leaving a field: the text is converted; a text that does not convert
    // keeps the previous value (no message). Each returns whether the text
    // was taken.
    bool EnterLatitude(std::string_view text);
    bool EnterLongitude(std::string_view text);
    bool EnterZone(std::string_view text);
    bool EnterElevation(std::string_view text);
    // A date text; a failure raises EConvertError("Invalid date (introduction
    // of Gregorian calendar).") and keeps the previous date.
    void EnterIntroduction(std::string_view text);
    // The reform date (a JD); any value below 2299161.0 becomes 2299161.0.
    void SetIntroduction(double jd);
    // Calendar type 0 .. 8; other values are ignored.
    void SetLocalCalendar(std::int32_t type);

    // OK: region and place must not be blank: raises EMiravelError("The field
    // 'Country / Region' must have a value.") or ("The field 'Place' must have
    // a value."), in this order.
    void CheckRequired() const;

    // Writes the fields into a row (CITY, COUNTRY, LAT, LONG = -longitude in
    // degrees, TIME_ZONE = minutes / 60, ELEV (9999 when none),
    // LOCAL_CALENDAR, IGC); other columns are kept. Calls CheckRequired first.
    void ApplyTo(TPlace& place) const;

private:
    std::string caption_;
    Extended latitude_ = 0;
    Extended longitude_ = 0;
    std::int32_t zoneMinutes_ = 0;
    std::optional<std::int32_t> elevation_;
    std::int32_t localCalendar_ = 0;
    double introduction_ = 2299161.0;
};

}  // namespace mv
