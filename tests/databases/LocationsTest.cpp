// The location database: the shipped places and reform tables, the query
// orders and favourites, opening with an observer, choosing a place, and
// the field rules of the location editing dialog.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <numbers>

#include "CatalogTestSupport.hpp"
#include "TestSupport.hpp"
#include "common/Constants.hpp"
#include "databases/CatalogBuilders.hpp"
#include "databases/Locations.hpp"
#include "engine/Observer.hpp"

namespace mv {
namespace {

class Locations : public ::testing::Test {
protected:
    // Each test works on its own copy of the shipped file.
    void SetUp() override
    {
        dir_ = std::make_unique<test::TTempDir>("user_db_case");
        std::filesystem::copy_file(test::BuiltCatalog("user.db"), dir_->File("user.db"));
    }
    std::string File() const { return dir_->File("user.db"); }

    std::unique_ptr<test::TTempDir> dir_;
};

std::size_t CsvRows(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::size_t n = 0;
    while (std::getline(in, line)) {
        if (!line.empty()) ++n;
    }
    return n - 1;  // header
}

TEST_F(Locations, ShippedTablesHoldEverySourceRow)
{
    TLocationList list(File());
    EXPECT_EQ(list.Rows().size(), CsvRows(test::DataDir() + "places/places.csv"));
    EXPECT_EQ(list.Rows().size(), 3428u);
    EXPECT_EQ(list.Caption(), "Location database (3428 entries)");
    // First row in country order.
    EXPECT_EQ(list.CurrentPlace()->Country, "Afghanistan");
    EXPECT_EQ(list.CurrentPlace()->City, "Kabul");
    EXPECT_NEAR(list.CurrentPlace()->Long, 69.216944, 1e-12);
    EXPECT_DOUBLE_EQ(list.CurrentPlace()->TimeZone, 4.5);
    EXPECT_EQ(list.CurrentPlace()->IGC, -1.0);
    EXPECT_FALSE(list.CurrentPlace()->Fav);

    const auto rules = QueryIGCRules(list.Database());
    EXPECT_EQ(rules.size(), CsvRows(test::DataDir() + "places/gregorian_reform.csv"));
    ASSERT_EQ(rules.size(), 34u);
    // Ordered by introduction: the 1582 countries first, Turkey (1927) last.
    EXPECT_EQ(rules.front().Introduction, "1582-10-15");
    EXPECT_DOUBLE_EQ(rules.front().IntroductionJD, 2299160.5);
    EXPECT_EQ(rules.back().Description, "Turkey");
    for (const auto& r : rules) {
        if (r.Description == "United Kingdom") {
            EXPECT_DOUBLE_EQ(r.IntroductionJD, 2361221.5);
        }
    }
}

TEST(LocationTexts, DisplayColumns)
{
    const std::pair<double, const char*> zones[] = {{0.0, "GMT"},      {5.5, "GMT+5:30"},    {-3.75, "GMT-3:45"},
                                                    {1.0, "GMT+1:00"}, {-10.0, "GMT-10:00"}, {5.75, "GMT+5:45"},
                                                    {0.004, "GMT"},    {0.1, "GMT+0:06"},    {-0.0166667, "GMT-0:01"}};
    for (const auto& [h, text] : zones) EXPECT_EQ(PlaceTZStr(h), text) << h;
    EXPECT_EQ(PlaceElevStr(9999.0), "");
    EXPECT_EQ(PlaceElevStr(9900.0), "");
    EXPECT_EQ(PlaceElevStr(9899.6), "9900 m");
    EXPECT_EQ(PlaceElevStr(1788.3), "1788 m");
    EXPECT_EQ(PlaceElevStr(17.5), "18 m");
    EXPECT_EQ(PlaceElevStr(-83.9), "-84 m");
    EXPECT_EQ(PlaceElevStr(std::numeric_limits<double>::quiet_NaN()), "");
    EXPECT_EQ(PlaceLonStr(13.4), "13\xC2\xB0 24' 00'' E");
    EXPECT_EQ(PlaceLonStr(-74.0), "74\xC2\xB0 00' 00'' W");
    EXPECT_EQ(PlaceLatStr(-33.925), "33\xC2\xB0 55' 30'' S");
    EXPECT_EQ(LocalCalendarName(1), "Julian / Gregorian calendar");
    EXPECT_EQ(LocalCalendarName(8), "Mayan calendar");
    EXPECT_EQ(LocalCalendarName(9), "");
}

TEST_F(Locations, OrdersAndElevationWithoutValueLast)
{
    TLocationList list(File());
    list.SetOrder(TPlaceOrder::Elevation);
    const auto& rows = list.Rows();
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const double a = rows[i - 1].Elev > 9900 ? -1000 : rows[i - 1].Elev;
        const double b = rows[i].Elev > 9900 ? -1000 : rows[i].Elev;
        ASSERT_GE(a, b) << i;
    }
    EXPECT_GE(rows.back().Elev, 9900.0);
    EXPECT_LT(rows.front().Elev, 9900.0);
    list.SetOrder(TPlaceOrder::City);
    for (std::size_t i = 1; i < list.Rows().size(); ++i) ASSERT_LE(list.Rows()[i - 1].City, list.Rows()[i].City);
    list.SetOrder(TPlaceOrder::Latitude);
    EXPECT_LT(list.Rows().front().Lat, -50.0);
    list.SetOrder(TPlaceOrder::Longitude);
    EXPECT_LT(list.Rows().front().Long, -150.0);
}

TEST_F(Locations, OpeningWithTheObserverFindsOrAppendsItsPlace)
{
    TLocationList list(File());
    const std::size_t n = list.Rows().size();

    TObserverData known;
    known.SetPlace("kabul (Afghanistan)");
    list.OpenWith(known);
    EXPECT_EQ(list.Rows().size(), n);
    EXPECT_EQ(list.CurrentPlace()->City, "Kabul");

    TObserverData obs;
    obs.SetPlace("Sankt Kathrein am Offenegg (Austria (Styria))");
    obs.SetGeoLatitude(47.3L * kPi / 180);
    obs.SetGeoLongitude(-15.6L * kPi / 180);  // 15.6 E
    obs.SetGeoElevation(1000);
    obs.SetStdTimeZone(3600);
    list.OpenWith(obs);
    ASSERT_EQ(list.Rows().size(), n + 1);
    const TPlace* p = list.CurrentPlace();
    EXPECT_EQ(p->City, "Sankt Kathrein am Offenegg (Austria");
    EXPECT_EQ(p->Country, "Styria)");
    obs.SetPlace("Ober-Olm (Germany)");
    list.OpenWith(obs);
    ASSERT_EQ(list.Rows().size(), n + 2);
    p = list.CurrentPlace();
    EXPECT_EQ(p->City, "Ober-Olm");
    EXPECT_EQ(p->Country, "Germany");
    EXPECT_NEAR(p->Long, 15.6, 1e-12);
    EXPECT_NEAR(p->Lat, 47.3, 1e-12);
    EXPECT_DOUBLE_EQ(p->Elev, 1000.0);
    EXPECT_DOUBLE_EQ(p->TimeZone, 1.0);
    // The row is stored: a new list over the file sees it.
    TLocationList again(File());
    again.OpenWith(obs);
    EXPECT_EQ(again.Rows().size(), n + 2);

    TObserverData bare;
    bare.SetPlace("Nowhere Town");
    list.OpenWith(bare);
    EXPECT_EQ(list.CurrentPlace()->City, "Nowhere Town");
    EXPECT_EQ(list.CurrentPlace()->Country, "");
}

TEST_F(Locations, SearchAndChoosePlace)
{
    TLocationList list(File());
    EXPECT_TRUE(list.Search("Kab"));
    EXPECT_EQ(list.CurrentPlace()->City, "Kabul");
    const int at = list.Current();
    EXPECT_FALSE(list.Search("kabu"));  // letter case counts
    EXPECT_EQ(list.Current(), at);
    EXPECT_TRUE(list.Search("S\xC3\xA3o Paulo"));

    ASSERT_TRUE(list.Search("Kabul"));
    TObserverData obs;
    std::int32_t cal = 5;
    double reform = 0;
    list.Choose(obs, cal, reform);
    EXPECT_EQ(obs.Place(), "Kabul (Afghanistan)");
    EXPECT_NEAR(static_cast<double>(obs.GeoLongitude()), -69.216944 * std::numbers::pi / 180, 1e-15);
    EXPECT_NEAR(static_cast<double>(obs.GeoLatitude()), 34.566944 * std::numbers::pi / 180, 1e-15);
    EXPECT_NEAR(static_cast<double>(obs.GeoElevation()), 1788.3, 1e-12);
    EXPECT_EQ(obs.StdTimeZone(), 16200);
    EXPECT_EQ(obs.DSTRules(), "");
    EXPECT_EQ(cal, 0);
    EXPECT_EQ(reform, 2299160.5);  // not given: the default introduction

    // A stored row the observer refuses leaves the observer unchanged.
    TPlace bad;
    bad.City = "Bad";
    bad.Country = "X";
    bad.Lat = 95.0;
    list.Insert(bad);
    TObserverData before;
    before.Assign(obs);
    EXPECT_EQ(test::MessageOf([&] { list.Choose(obs, cal, reform); }),
              "Geographic latitude out of range (95 degrees).");
    EXPECT_EQ(obs.Place(), before.Place());
    EXPECT_EQ(obs.GeoLatitude(), before.GeoLatitude());
}

TEST_F(Locations, FavouritesOnly)
{
    TLocationList list(File());
    ASSERT_TRUE(list.Search("Kabul"));
    list.SetFavorite(true);
    ASSERT_TRUE(list.Search("Algiers"));
    list.SetFavorite(true);
    list.SetFavoritesOnly(true);
    EXPECT_EQ(list.Rows().size(), 2u);
    EXPECT_EQ(list.Caption(), "Location database (2 entries, favorites only)");
    EXPECT_TRUE(list.FavoriteEnabled());
    ASSERT_TRUE(list.Search("Kabul"));
    list.SetFavorite(false);
    ASSERT_EQ(list.Rows().size(), 1u);
    EXPECT_EQ(list.Rows()[0].City, "Algiers");
    list.SetFavorite(false);
    EXPECT_TRUE(list.Rows().empty());
    EXPECT_FALSE(list.FavoriteEnabled());
    EXPECT_EQ(list.CurrentPlace(), nullptr);
    list.SetFavoritesOnly(false);
    EXPECT_EQ(list.Rows().size(), 3428u);
}

TEST_F(Locations, AddEditDeleteWithQuotesAndWildcards)
{
    TLocationList list(File());
    TLocationEdit add;
    EXPECT_EQ(add.Caption(), "Add location");
    add.Place = "O'Brien's 100% Hill";
    add.Country = "Ire_land";
    ASSERT_TRUE(add.EnterLatitude("53 20 N"));
    ASSERT_TRUE(add.EnterLongitude("6 15 W"));
    ASSERT_TRUE(add.EnterZone("-5:30"));
    ASSERT_TRUE(add.EnterElevation("120"));
    TPlace p;
    add.ApplyTo(p);
    list.Insert(p);
    ASSERT_NE(list.CurrentPlace(), nullptr);
    EXPECT_EQ(list.CurrentPlace()->City, "O'Brien's 100% Hill");
    EXPECT_DOUBLE_EQ(list.CurrentPlace()->TimeZone, -5.5);
    EXPECT_NEAR(list.CurrentPlace()->Long, -6.25, 1e-12);
    EXPECT_NEAR(list.CurrentPlace()->Lat, 53.0 + 20.0 / 60, 1e-12);
    EXPECT_EQ(list.CurrentPlace()->Elev, 120.0);
    EXPECT_EQ(list.CurrentPlace()->IGC, 2299161.0);
    EXPECT_EQ(list.Rows().size(), 3429u);
    EXPECT_TRUE(list.Search("O'Brien's 100%"));

    TLocationEdit edit(*list.CurrentPlace());
    EXPECT_EQ(edit.Caption(), "Edit location");
    EXPECT_EQ(edit.ZoneText(), "-5:30");
    EXPECT_EQ(edit.ElevationText(), "120");
    ASSERT_TRUE(edit.EnterElevation(""));
    edit.SetLocalCalendar(1);
    edit.EnterIntroduction("1752-09-14");
    TPlace q = *list.CurrentPlace();
    edit.ApplyTo(q);
    list.Update(q);
    EXPECT_EQ(list.CurrentPlace()->Elev, 9999.0);
    EXPECT_EQ(list.CurrentPlace()->LocalCalendar, 1);
    EXPECT_EQ(list.CurrentPlace()->IGC, 2361221.5);

    list.DeleteCurrent();
    EXPECT_EQ(list.Rows().size(), 3428u);
    EXPECT_FALSE(list.Search("O'Brien"));
}

TEST(LocationEdit, TimeZoneField)
{
    TLocationEdit e;
    struct Case {
        const char* Text;
        bool Taken;
        std::int32_t Minutes;
        const char* Shown;
    };
    const Case cases[] = {
        {"-5:30", true, -330, "-5:30"}, {"90", true, 90, "+1:30"},      {"gmt", true, 0, "GMT"},
        {"  ", true, 0, "GMT"},         {"+5:45", true, 345, "+5:45"},  {"abc", false, 345, "+5:45"},
        {"3:xx", true, 180, "+3:00"},   {"x:15", true, 15, "+0:15"},    {"1.5", false, 15, "+0:15"},
        {"-0:05", true, -5, "-0:05"},   {"12:00", true, 720, "+12:00"}, {"99999999999", false, 720, "+12:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(e.EnterZone(c.Text), c.Taken);
        EXPECT_EQ(e.ZoneMinutes(), c.Minutes);
        EXPECT_EQ(e.ZoneText(), c.Shown);
    }
    TPlace p;
    e.Place = "P";
    e.Country = "C";
    ASSERT_TRUE(e.EnterZone("90"));
    e.ApplyTo(p);
    EXPECT_DOUBLE_EQ(p.TimeZone, 1.5);
}

TEST(LocationEdit, FieldsFallBackAndRequiredMessages)
{
    TLocationEdit e;
    EXPECT_EQ(e.ElevationText(), "");
    EXPECT_EQ(e.LocalCalendarText(), "None");
    EXPECT_FALSE(e.IntroductionVisible());
    // Latitude and longitude: a text that does not convert keeps the value.
    ASSERT_TRUE(e.EnterLatitude("47.5 N"));
    const auto lat = e.Latitude();
    EXPECT_FALSE(e.EnterLatitude("95 N"));
    EXPECT_FALSE(e.EnterLatitude("north"));
    EXPECT_FALSE(e.EnterLatitude(""));
    EXPECT_EQ(e.Latitude(), lat);
    EXPECT_FALSE(e.EnterLongitude("190 E"));
    ASSERT_TRUE(e.EnterLongitude("10 E"));
    EXPECT_NEAR(static_cast<double>(e.Longitude()), -10 * std::numbers::pi / 180, 1e-15);
    // Elevation: integers only.
    ASSERT_TRUE(e.EnterElevation("250"));
    EXPECT_FALSE(e.EnterElevation("12.5"));
    EXPECT_FALSE(e.EnterElevation("1e3"));
    EXPECT_EQ(e.Elevation(), 250);
    // Calendar type and the introduction date.
    e.SetLocalCalendar(9);
    EXPECT_EQ(e.LocalCalendar(), 0);
    e.SetLocalCalendar(1);
    EXPECT_TRUE(e.IntroductionVisible());
    EXPECT_EQ(e.LocalCalendarText(), "Julian / Gregorian calendar");
    EXPECT_EQ(e.Introduction(), 2299161.0);
    EXPECT_EQ(e.IntroductionText(), "1582-10-15");
    e.EnterIntroduction("1918-02-14");
    EXPECT_EQ(e.Introduction(), 2421638.5);
    e.EnterIntroduction("1500-03-01");  // before the reform: raised
    EXPECT_EQ(e.Introduction(), 2299161.0);
    e.EnterIntroduction("1700-03-01");
    for (const char* bad : {"yesterday", "", "1700-02-30", "1582-10-10"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(test::MessageOf([&] { e.EnterIntroduction(bad); }),
                  "Invalid date (introduction of Gregorian calendar).");
        EXPECT_EQ(e.Introduction(), 2342031.5);
    }
    // Required fields, region first.
    TPlace p;
    e.Place = "";
    e.Country = " ";
    EXPECT_EQ(test::MessageOf([&] { e.ApplyTo(p); }), "The field 'Country / Region' must have a value.");
    e.Country = "Austria";
    EXPECT_EQ(test::MessageOf([&] { e.ApplyTo(p); }), "The field 'Place' must have a value.");
    EXPECT_EQ(p.City, "");
    e.Place = "Graz";
    EXPECT_EQ(test::MessageOf([&] { e.ApplyTo(p); }), "(no error)");
    EXPECT_EQ(p.City, "Graz");
    EXPECT_EQ(p.Elev, 250.0);
}

TEST(LocationDatabase, UnusableFileGivesTheOpeningMessage)
{
    test::TTempDir dir("user_bad");
    {
        std::ofstream(dir.File("user.db")) << std::string(4096, 'x');
    }
    EXPECT_EQ(test::MessageOf([&] { TLocationList l(dir.File("user.db")); }), "Error opening database.");
    EXPECT_EQ(test::MessageOf([&] { TLocationList l(dir.File("no/such/dir/user.db")); }), "Error opening database.");
    // A file another process holds locked (after the 2 s busy wait).
    {
        TLocationList make(dir.File("locked.db"));
    }
    TSQLiteDB holder(dir.File("locked.db"));
    holder.Exec("BEGIN EXCLUSIVE");
    EXPECT_EQ(test::MessageOf([&] { TLocationList l(dir.File("locked.db")); }), "Error opening database.");
    holder.Exec("COMMIT");
    EXPECT_EQ(test::MessageOf([&] { TLocationList l(dir.File("locked.db")); }), "(no error)");
    // A new file gets empty tables.
    TLocationList fresh(dir.File("new.db"));
    EXPECT_TRUE(fresh.Rows().empty());
    EXPECT_EQ(fresh.Caption(), "Location database (0 entries)");
    EXPECT_EQ(test::MessageOf([&] {
                  TObserverData o;
                  std::int32_t c = 0;
                  double r = 0;
                  fresh.Choose(o, c, r);
              }),
              "No location selected.");
}

}  // namespace
}  // namespace mv
