#include "databases/Locations.hpp"

#include <cmath>

#include "common/Constants.hpp"
#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "engine/Observer.hpp"
#include "time/Calendars.hpp"
#include "time/JulianDate.hpp"
#include "time/TextFormats.hpp"

namespace mv {

namespace {

constexpr double kNoElevation = 9999.0;
constexpr double kMinIntroduction = 2299161.0;

const char* const kCalendarNames[9] = {"None",
                                       "Julian / Gregorian calendar",
                                       "Gregorian calendar (proleptic)",
                                       "Julian calendar",
                                       "Islamic calendar",
                                       "Hebrew calendar",
                                       "Egyptian calendar",
                                       "Coptic calendar",
                                       "Mayan calendar"};

const char* const kPlaceColumns = "ID, COUNTRY, CITY, LONG, LAT, ELEV, TIME_ZONE, IGC, LOCAL_CALENDAR, FAV, PROVINCE";

TPlace ReadPlace(const TSQLStatement& st)
{
    TPlace p;
    p.ID = st.Int(0);
    p.Country = st.Text(1);
    p.City = st.Text(2);
    p.Long = st.Real(3);
    p.Lat = st.Real(4);
    p.Elev = st.IsNull(5) ? kNoElevation : st.Real(5);
    p.TimeZone = st.Real(6);
    p.IGC = st.IsNull(7) ? -1.0 : st.Real(7);
    p.LocalCalendar = static_cast<std::int32_t>(st.Int(8));
    p.Fav = st.Int(9) != 0;
    p.Province = st.Text(10);
    return p;
}

void BindPlace(TSQLStatement& st, const TPlace& p)
{
    st.Bind(1, std::string_view(p.Country));
    st.Bind(2, std::string_view(p.City));
    st.Bind(3, p.Long);
    st.Bind(4, p.Lat);
    st.Bind(5, p.Elev);
    st.Bind(6, p.TimeZone);
    st.Bind(7, p.IGC);
    st.Bind(8, static_cast<std::int64_t>(p.LocalCalendar));
    st.Bind(9, static_cast<std::int64_t>(p.Fav ? 1 : 0));
    st.Bind(10, std::string_view(p.Province));
}

// Upper case of the ASCII letters: Jet's text comparison ignores case.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    return UpperCase(a) == UpperCase(b);
}

}  // namespace

std::string PlaceOrderExpression(TPlaceOrder order)
{
    switch (order) {
        case TPlaceOrder::City:
            return "CITY";
        case TPlaceOrder::Longitude:
            return "LONG";
        case TPlaceOrder::Latitude:
            return "LAT";
        case TPlaceOrder::Elevation:
            return "CASE WHEN ELEV>9900 THEN -1000 ELSE ELEV END DESC";
        case TPlaceOrder::Country:
            break;
    }
    return "COUNTRY";
}

std::string PlaceQuery(TPlaceOrder order, bool favoritesOnly)
{
    std::string sql = std::string("SELECT ") + kPlaceColumns + " FROM places ";
    if (favoritesOnly) sql += "WHERE (FAV = 1) ";
    // The row key breaks ties so that equal keys keep the order of entry.
    return sql + "ORDER BY " + PlaceOrderExpression(order) + ", ID";
}

std::string PlaceLonStr(double longDeg)
{
    return FormatLongitude(RadToDMS(-static_cast<Extended>(longDeg) * kDegToRad));
}

std::string PlaceLatStr(double latDeg)
{
    return FormatLatitude(RadToDMS(static_cast<Extended>(latDeg) * kDegToRad));
}

std::string PlaceElevStr(double elev)
{
    if (!(elev < 9900.0)) return "";
    return FormatMsg("%d m", {static_cast<long long>(RoundHalfEven(elev))});
}

std::string PlaceTZStr(double zoneHours)
{
    const long long minutes = static_cast<long long>(RoundHalfEven(static_cast<Extended>(zoneHours) * 60.0L));
    if (minutes == 0) return "GMT";
    const long long a = minutes < 0 ? -minutes : minutes;
    return FormatMsg("GMT%s%d:%s%d", {minutes < 0 ? "-" : "+", a / 60, (a % 60) < 10 ? "0" : "", a % 60});
}

std::string LocalCalendarName(std::int32_t type)
{
    return type >= 0 && type <= 8 ? kCalendarNames[type] : "";
}

void CreateUserSchema(TSQLiteDB& db)
{
    db.Exec(
        "CREATE TABLE IF NOT EXISTS places ("
        "ID INTEGER PRIMARY KEY AUTOINCREMENT, COUNTRY TEXT, CITY TEXT, LONG DOUBLE, LAT DOUBLE, "
        "ELEV DOUBLE, TIME_ZONE DOUBLE, IGC DOUBLE DEFAULT -1, LOCAL_CALENDAR INTEGER DEFAULT 0, "
        "FAV BOOLEAN DEFAULT 0, PROVINCE TEXT DEFAULT '')");
    db.Exec(
        "CREATE TABLE IF NOT EXISTS IGCRules ("
        "ID INTEGER PRIMARY KEY, Code TEXT, Description TEXT, Introduction TEXT, IntroductionJD DOUBLE)");
}

std::int64_t InsertPlace(TSQLiteDB& db, const TPlace& place)
{
    TSQLStatement st = db.Prepare(
        "INSERT INTO places (COUNTRY, CITY, LONG, LAT, ELEV, TIME_ZONE, IGC, LOCAL_CALENDAR, FAV, PROVINCE) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    BindPlace(st, place);
    st.Run();
    return db.LastInsertRowId();
}

std::vector<TIGCRule> QueryIGCRules(TSQLiteDB& db)
{
    std::vector<TIGCRule> out;
    TSQLStatement st =
        db.Prepare("SELECT ID, Code, Description, Introduction, IntroductionJD FROM IGCRules ORDER BY Introduction");
    while (st.Step()) {
        TIGCRule r;
        r.ID = static_cast<std::int32_t>(st.Int(0));
        r.Code = st.Text(1);
        r.Description = st.Text(2);
        r.Introduction = st.Text(3);
        r.IntroductionJD = st.Real(4);
        out.push_back(std::move(r));
    }
    return out;
}

// ---- TLocationList ----------------------------------------------------------

TLocationList::TLocationList(const std::string& fileName) : db_(fileName)
{
    try {
        CreateUserSchema(db_);
    } catch (const EMiravelError&) {
        throw EMiravelError(kErrorOpeningDatabase);
    }
    Requery();
}

void TLocationList::Requery()
{
    const std::int64_t keep = current_ >= 0 ? rows_[static_cast<std::size_t>(current_)].ID : 0;
    std::vector<TPlace> rows;
    TSQLStatement st = db_.Prepare(PlaceQuery(order_, favoritesOnly_));
    while (st.Step()) rows.push_back(ReadPlace(st));
    rows_ = std::move(rows);
    current_ = rows_.empty() ? -1 : 0;
    if (keep != 0) MoveToID(keep);
}

void TLocationList::SetOrder(TPlaceOrder order)
{
    order_ = order;
    Requery();
}

void TLocationList::SetFavoritesOnly(bool value)
{
    favoritesOnly_ = value;
    Requery();
}

const TPlace* TLocationList::CurrentPlace() const
{
    return current_ >= 0 ? &rows_[static_cast<std::size_t>(current_)] : nullptr;
}

void TLocationList::MoveTo(int index)
{
    if (rows_.empty()) {
        current_ = -1;
        return;
    }
    current_ = std::clamp(index, 0, static_cast<int>(rows_.size()) - 1);
}

void TLocationList::MoveToID(std::int64_t id)
{
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].ID == id) {
            current_ = static_cast<int>(i);
            return;
        }
    }
}

std::string TLocationList::Caption() const
{
    const long long n = static_cast<long long>(rows_.size());
    return favoritesOnly_ ? FormatMsg("Location database (%d entries, favorites only)", {n})
                          : FormatMsg("Location database (%d entries)", {n});
}

void TLocationList::OpenWith(const TObserverData& observer)
{
    const std::string& name = observer.Place();
    std::string city;
    std::string country;
    const std::size_t paren = name.rfind('(');
    if (paren == std::string::npos) {
        city = Trim(name);
    } else {
        city = Trim(name.substr(0, paren));
        country = Trim(name.substr(paren + 1));
        if (!country.empty() && country.back() == ')') country.pop_back();
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (EqualNoCase(rows_[i].City, city)) {
            current_ = static_cast<int>(i);
            return;
        }
    }
    TPlace p;
    p.City = city;
    p.Country = country;
    p.Long = static_cast<double>(-observer.GeoLongitude() / kDegToRad);
    p.Lat = static_cast<double>(observer.GeoLatitude() / kDegToRad);
    p.Elev = static_cast<double>(observer.GeoElevation());
    p.TimeZone = observer.StdTimeZone() / 3600.0;
    const std::int64_t id = InsertPlace(db_, p);
    Requery();
    MoveToID(id);
}

bool TLocationList::Search(std::string_view text)
{
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].City.compare(0, text.size(), text) == 0) {
            current_ = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

void TLocationList::Choose(TObserverData& observer, std::int32_t& calendarType, double& reform) const
{
    const TPlace* p = CurrentPlace();
    if (p == nullptr) throw EMiravelError("No location selected.");
    const Extended lat = static_cast<Extended>(p->Lat) * kDegToRad;
    const Extended lon = -static_cast<Extended>(p->Long) * kDegToRad;
    const Extended elev = p->Elev;
    CheckGeoLatitude(lat);
    CheckGeoLongitude(lon);
    CheckGeoElevation(elev);
    const Extended zoneSeconds = RoundHalfEven(static_cast<Extended>(p->TimeZone) * 3600.0L);
    if (!(std::fabs(zoneSeconds) <= 86400.0L)) {
        throw EMiravelError(FormatMsg("Time zone out of range (%g hours).", {p->TimeZone}));
    }
    observer.SetPlace(p->City + " (" + p->Country + ")");
    observer.SetGeoLatitude(lat);
    observer.SetGeoLongitude(lon);
    observer.SetGeoElevation(elev);
    observer.SetStdTimeZone(static_cast<std::int32_t>(zoneSeconds));
    observer.SetDSTRules("");
    calendarType = p->LocalCalendar;
    reform = p->IGC < 0.0 ? static_cast<double>(TJulianGregorianCal::DefaultIntroduction) : p->IGC;
}

void TLocationList::SetFavorite(bool value)
{
    if (current_ < 0) return;
    TPlace& p = rows_[static_cast<std::size_t>(current_)];
    TSQLStatement st = db_.Prepare("UPDATE places SET FAV = ?1 WHERE ID = ?2");
    st.Bind(1, static_cast<std::int64_t>(value ? 1 : 0));
    st.Bind(2, p.ID);
    st.Run();
    p.Fav = value;
    if (favoritesOnly_) Requery();
}

void TLocationList::DeleteCurrent()
{
    if (current_ < 0) return;
    TSQLStatement st = db_.Prepare("DELETE FROM places WHERE ID = ?1");
    st.Bind(1, rows_[static_cast<std::size_t>(current_)].ID);
    st.Run();
    const int was = current_;
    current_ = -1;
    Requery();
    MoveTo(was);
}

void TLocationList::Insert(const TPlace& place)
{
    const std::int64_t id = InsertPlace(db_, place);
    Requery();
    MoveToID(id);
}

void TLocationList::Update(const TPlace& place)
{
    TSQLStatement st = db_.Prepare(
        "UPDATE places SET COUNTRY = ?1, CITY = ?2, LONG = ?3, LAT = ?4, ELEV = ?5, TIME_ZONE = ?6, IGC = ?7, "
        "LOCAL_CALENDAR = ?8, FAV = ?9, PROVINCE = ?10 WHERE ID = ?11");
    BindPlace(st, place);
    st.Bind(11, place.ID);
    st.Run();
    Requery();
    MoveToID(place.ID);
}

// ---- TLocationEdit ----------------------------------------------------------

TLocationEdit::TLocationEdit() : caption_("Add location")
{
    SetIntroduction(static_cast<double>(TJulianGregorianCal::DefaultIntroduction));
}

TLocationEdit::TLocationEdit(const TPlace& place) : caption_("Edit location")
{
    Place = place.City;
    Country = place.Country;
    latitude_ = static_cast<Extended>(place.Lat) * kDegToRad;
    longitude_ = -static_cast<Extended>(place.Long) * kDegToRad;
    zoneMinutes_ = static_cast<std::int32_t>(RoundHalfEven(static_cast<Extended>(place.TimeZone) * 60.0L));
    if (place.Elev < 9900.0) elevation_ = static_cast<std::int32_t>(RoundHalfEven(place.Elev));
    localCalendar_ = place.LocalCalendar >= 0 && place.LocalCalendar <= 8 ? place.LocalCalendar : 0;
    SetIntroduction(place.IGC < 0.0 ? static_cast<double>(TJulianGregorianCal::DefaultIntroduction) : place.IGC);
}

std::string TLocationEdit::LatitudeText() const
{
    return FormatLatitude(RadToDMS(latitude_));
}
std::string TLocationEdit::LongitudeText() const
{
    return FormatLongitude(RadToDMS(longitude_));
}
std::string TLocationEdit::LatitudePlainText() const
{
    return FormatLatitudePlain(RadToDMS(latitude_));
}
std::string TLocationEdit::LongitudePlainText() const
{
    return FormatLongitudePlain(RadToDMS(longitude_));
}

std::string TLocationEdit::ZoneText() const
{
    if (zoneMinutes_ == 0) return "GMT";
    const long long a = zoneMinutes_ < 0 ? -static_cast<long long>(zoneMinutes_) : zoneMinutes_;
    return FormatMsg("%s%d:%s%d", {zoneMinutes_ < 0 ? "-" : "+", a / 60, (a % 60) < 10 ? "0" : "", a % 60});
}

std::string TLocationEdit::ElevationText() const
{
    return elevation_ ? FormatMsg("%d", {*elevation_}) : std::string();
}

std::string TLocationEdit::LocalCalendarText() const
{
    return LocalCalendarName(localCalendar_);
}

std::string TLocationEdit::IntroductionText() const
{
    return FormatDate(JDToDateTime(introduction_, 0));
}

bool TLocationEdit::EnterLatitude(std::string_view text)
{
    try {
        latitude_ = DMSToRad(ParseLatitude(text));
        return true;
    } catch (const EMiravelError&) {
        return false;
    }
}

bool TLocationEdit::EnterLongitude(std::string_view text)
{
    try {
        longitude_ = DMSToRad(ParseLongitude(text));
        return true;
    } catch (const EMiravelError&) {
        return false;
    }
}

bool TLocationEdit::EnterZone(std::string_view text)
{
    std::string s = UpperCase(Trim(text));
    if (s.empty() || s == "GMT") s = "0:00";
    int sign = 1;
    if (s[0] == '+' || s[0] == '-') {
        if (s[0] == '-') sign = -1;
        s.erase(0, 1);
    }
    const std::size_t colon = s.find(':');
    if (colon != std::string::npos) {
        std::int32_t hours = 0;
        std::int32_t minutes = 0;
        if (!TryStrToInt(s.substr(0, colon), hours)) hours = 0;
        if (!TryStrToInt(s.substr(colon + 1), minutes)) minutes = 0;
        const long long total = sign * (60LL * hours + minutes);
        if (total < INT32_MIN || total > INT32_MAX) return false;
        zoneMinutes_ = static_cast<std::int32_t>(total);
        return true;
    }
    std::int32_t minutes = 0;
    if (!TryStrToInt(s, minutes)) return false;
    zoneMinutes_ = sign * minutes;
    return true;
}

bool TLocationEdit::EnterElevation(std::string_view text)
{
    if (Trim(text).empty()) {
        elevation_.reset();
        return true;
    }
    std::int32_t v = 0;
    if (!TryStrToInt(text, v)) return false;
    elevation_ = v;
    return true;
}

void TLocationEdit::EnterIntroduction(std::string_view text)
{
    TDateTimeRec rec;
    try {
        ParseDate(text, rec);
    } catch (const EMiravelError&) {
        throw EConvertError("Invalid date (introduction of Gregorian calendar).");
    }
    rec.Hour = rec.Minute = rec.Second = 0;
    rec.TimeShift = 0;
    SetIntroduction(static_cast<double>(JulianDay(rec)));
}

void TLocationEdit::SetIntroduction(double jd)
{
    if (std::isnan(jd)) return;
    introduction_ = jd < kMinIntroduction ? kMinIntroduction : jd;
}

void TLocationEdit::SetLocalCalendar(std::int32_t type)
{
    if (type >= 0 && type <= 8) localCalendar_ = type;
}

void TLocationEdit::CheckRequired() const
{
    if (Trim(Country).empty()) throw EMiravelError("The field 'Country / Region' must have a value.");
    if (Trim(Place).empty()) throw EMiravelError("The field 'Place' must have a value.");
}

void TLocationEdit::ApplyTo(TPlace& place) const
{
    CheckRequired();
    place.City = Place;
    place.Country = Country;
    place.Lat = static_cast<double>(latitude_ / kDegToRad);
    place.Long = static_cast<double>(-longitude_ / kDegToRad);
    place.TimeZone = zoneMinutes_ / 60.0;
    place.Elev = elevation_ ? static_cast<double>(*elevation_) : kNoElevation;
    place.LocalCalendar = localCalendar_;
    place.IGC = introduction_;
}

}  // namespace mv
