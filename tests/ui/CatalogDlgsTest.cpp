// The catalogue dialogs: the location database and the place editor, the
// Bright Star Catalogue browser and the small bodies, each over the shipped
// catalogues built from data/, with the edge cases of their rules, hostile
// search texts and damaged files; the open and keystroke times are printed.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "CatalogUiSupport.hpp"
#include "UiTestSupport.hpp"
#include "common/Constants.hpp"
#include "databases/SQLiteDB.hpp"
#include "engine/Ephemeris.hpp"
#include "engine/Observer.hpp"
#include "sources/FixStar.hpp"
#include "sources/SBECS.hpp"
#include "time/Calendars.hpp"
#include "time/DateTimeList.hpp"
#include "ui/FixStarDlgs.hpp"
#include "ui/LocationDlgs.hpp"
#include "ui/ObserverDlgs.hpp"
#include "ui/SmallBodiesDlgs.hpp"

namespace mv {
namespace {

namespace fs = std::filesystem;

// Returns the byte count of a file; std::filesystem::file_size throws if the file is missing, so
// callers use it only on files that exist, to show a database was not written.
std::uintmax_t Size(const std::string& f)
{
    return fs::file_size(f);
}

// Reads a whole file as raw bytes so a damaged file can be compared exactly before and after a
// dialog touched it; a file that cannot be opened yields an empty string.
std::string ReadAll(const fs::path& f)
{
    std::ifstream in(f, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---- location database ----------------------------------------------------------------

class ObserverDlgTest : public ::testing::Test {
protected:
    // Each test gets its own catalogue directory, so places appended or edited in one test are not
    // seen by another.
    ObserverDlgTest() : dir_("obs") { test::App(); }
    // Builds an observer with fixed, easily recognised values so the tests can check how the
    // dialog converts them into a place row: latitude 10.25°, longitude -20.5°, elevation 123 m
    // and a standard zone of -5 hours given in seconds (-18000).
    TObserverData Observer(const std::string& place)
    {
        TObserverData o;
        o.SetPlace(place);
        o.SetGeoLatitude(10.25L * kDegToRad);
        o.SetGeoLongitude(-20.5L * kDegToRad);
        o.SetGeoElevation(123);
        o.SetStdTimeZone(-5 * 3600);
        return o;
    }
    test::TCatalogDir dir_;
    test::TMessages messages_;
};

TEST_F(ObserverDlgTest, OpeningAppendsAMissingObserver)
{
    // Each case gives a place text, the city and country the dialog should split it into, and
    // whether the text matched no stored row and so had to be appended.
    const struct {
        const char* Place;
        const char* City;
        const char* Country;
        bool Appended;
    } cases[] = {
        {"Quxville (Freedonia)", "Quxville", "Freedonia", true},
        {"Lonelytown", "Lonelytown", "", true},
        {"  Rome  ( Italy ) ", "Rome", "Italy", false},
        {"berlin (Germany)", "Berlin", "Germany", false},
    };
    // Runs in order over one user database, so the appended Quxville row from the first case is
    // still there when the checks after the loop run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Place);
        TObserverDlg dlg;
        dlg.ShowMessage = messages_.Sink();
        QElapsedTimer t;
        t.start();
        // Opening looks the observer's place up in the database and, if there is no match, adds
        // it; the Rome and berlin cases show that blanks around the parts and letter case do not
        // stop a match.
        ASSERT_TRUE(dlg.Open(dir_.UserDb(), Observer(c.Place)));
        dlg.show();
        QApplication::processEvents();
        std::printf("location dialog open and shown in %lld ms (%zu places)\n", static_cast<long long>(t.elapsed()),
                    dlg.List()->Rows().size());
        const TPlace* p = dlg.List()->CurrentPlace();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->City, c.City);
        EXPECT_EQ(p->Country, c.Country);
        // The grid's selected row must follow the list's current row, otherwise the user would see
        // a different place than the one chosen.
        EXPECT_EQ(dlg.Grid().currentIndex().row(), dlg.List()->Current());
        // Only appended rows carry the observer's values; matched rows keep their stored ones. The
        // signs show the conversion: observer longitude -20.5° is stored as 20.5, and -18000 s of
        // zone becomes -5 hours.
        if (c.Appended) {
            EXPECT_DOUBLE_EQ(p->Lat, 10.25);
            EXPECT_DOUBLE_EQ(p->Long, 20.5);
            EXPECT_DOUBLE_EQ(p->Elev, 123);
            EXPECT_DOUBLE_EQ(p->TimeZone, -5);
        }
        EXPECT_TRUE(dlg.windowTitle().startsWith(QStringLiteral("Location database (")));
    }
    // Appended once each: opening again finds them.
    TObserverDlg again;
    // Opening twice with the same place must not append a second row, so the row count after the
    // second open has to equal the count after the first.
    ASSERT_TRUE(again.Open(dir_.UserDb(), Observer("Quxville (Freedonia)")));
    const auto n = again.List()->Rows().size();
    ASSERT_TRUE(again.Open(dir_.UserDb(), Observer("Quxville (Freedonia)")));
    EXPECT_EQ(again.List()->Rows().size(), n);
    EXPECT_TRUE(messages_.Texts.isEmpty()) << messages_.Texts.join(QLatin1Char('|')).toStdString();
}

TEST_F(ObserverDlgTest, ChoosingBerlinSetsObserverZoneAndCalendar)
{
    TObserverDlg dlg;
    ASSERT_TRUE(dlg.Open(dir_.UserDb(), Observer("Berlin (Germany)")));
    // Berlin's stored row is checked first so the later values cannot come from the observer
    // passed to Open.
    ASSERT_EQ(dlg.CellText(dlg.List()->Current(), TObserverDlg::colCountry), QStringLiteral("Germany"));
    EXPECT_EQ(dlg.CellText(dlg.List()->Current(), TObserverDlg::colElevation), QStringLiteral("32 m"));
    EXPECT_EQ(dlg.CellText(dlg.List()->Current(), TObserverDlg::colTimeZone), QStringLiteral("GMT+1:00"));
    TEphemeris eph(404, "");
    // A rule string is set before choosing so the check below can show that choosing a place
    // clears it.
    eph.Observer().SetDSTRules("M3.5.0/2,M10.5.0/3");
    TObserverData chosen;
    chosen.Assign(eph.Observer());
    // Starts at a value other than the one Berlin gives, so the later check of LocalCalendar
    // proves Choose and ApplyChosenPlace replaced it.
    std::int32_t calendar = 3;
    double reform = 0;
    ASSERT_TRUE(dlg.Choose(chosen, calendar, reform));
    ApplyChosenPlace(eph, chosen, calendar, reform);
    const TObserverData& o = eph.Observer();
    EXPECT_EQ(o.Place(), "Berlin (Germany)");
    EXPECT_NEAR(static_cast<double>(o.GeoLatitude() / kDegToRad), 52.516667, 1e-12);
    EXPECT_NEAR(static_cast<double>(o.GeoLongitude() / kDegToRad), -13.333056, 1e-12);  // west positive
    EXPECT_NEAR(static_cast<double>(o.GeoElevation()), 32.2, 1e-9);
    // The row's "GMT+1:00" arrives as 3600 seconds in the observer and as the same shift in the
    // date/time list; the ephemeris is then flagged for recalculation.
    EXPECT_EQ(o.StdTimeZone(), 3600);
    EXPECT_EQ(o.DSTRules(), "");
    EXPECT_EQ(eph.DateTimeList().TimeShift(), 3600);
    EXPECT_EQ(eph.LocalCalendar(), 0);
    EXPECT_TRUE(eph.NeedsRecalculation());
}

TEST_F(ObserverDlgTest, OrderByHeaderElevationLastAndFavorites)
{
    TObserverDlg dlg;
    dlg.ShowMessage = messages_.Sink();
    ASSERT_TRUE(dlg.Open(dir_.UserDb(), Observer("Berlin (Germany)")));
    // A place without elevation.
    TPlace none;
    // Elevation 9999 means "none"; this row tests where such a place ends up when sorting by
    // elevation.
    none.City = "Nowhere";
    none.Country = "Absurdistan";
    none.Elev = 9999;
    dlg.List()->Insert(none);
    dlg.SortByColumn(TObserverDlg::colElevation);
    const auto& rows = dlg.List()->Rows();
    ASSERT_GT(rows.size(), 100u);
    // The check maps every elevation of 9900 or more to -1000, so a correct descending order has
    // those rows last: for example 32 m followed by a 9999 row compares as 32 ≥ -1000.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const double a = rows[i - 1].Elev >= 9900 ? -1000 : rows[i - 1].Elev;
        const double b = rows[i].Elev >= 9900 ? -1000 : rows[i].Elev;
        ASSERT_GE(a, b) << i;
    }
    EXPECT_GE(rows.back().Elev, 9900);
    // A row without elevation shows an empty cell, not the stored 9999.
    EXPECT_EQ(dlg.CellText(static_cast<int>(rows.size()) - 1, TObserverDlg::colElevation), QString());
    // The time zone column does not sort; the place column does.
    const std::string firstBefore = rows.front().City;
    // Sorting by the time zone column must leave the order unchanged, so the first city before and
    // after is compared.
    dlg.SortByColumn(TObserverDlg::colTimeZone);
    EXPECT_EQ(dlg.List()->Rows().front().City, firstBefore);
    // The header click goes through the same path as a user click, and the list's order switches
    // to City with names in ascending order.
    dlg.Grid().horizontalHeader()->sectionClicked(TObserverDlg::colPlace);
    EXPECT_EQ(dlg.List()->Order(), TPlaceOrder::City);
    for (std::size_t i = 1; i < dlg.List()->Rows().size(); ++i)
        ASSERT_LE(dlg.List()->Rows()[i - 1].City, dlg.List()->Rows()[i].City);

    // Favourites: mark two, show favourites only, unmark the current one.
    dlg.Search(QStringLiteral("Kabul"));
    // Two places are marked in two ways, by SetFavorite and by clicking the check box, so both
    // paths must set the flag.
    dlg.SetFavorite(true);
    dlg.Search(QStringLiteral("Oran"));
    dlg.FavoriteBox().click();
    EXPECT_TRUE(dlg.List()->CurrentPlace()->Fav);
    // With favourites only, the list shrinks to exactly the two marked rows and the window title
    // reports the count and the filter.
    dlg.FavoritesOnlyBox().click();
    ASSERT_EQ(dlg.List()->Rows().size(), 2u);
    EXPECT_TRUE(dlg.windowTitle().endsWith(QStringLiteral("2 entries, favorites only)")));
    dlg.Search(QStringLiteral("Oran"));
    // Unmarking within the favourites-only view removes the row right away, leaving Kabul.
    // Unmarking Kabul empties the list, and with no current row the check box and OK are disabled.
    dlg.FavoriteBox().click();
    ASSERT_EQ(dlg.List()->Rows().size(), 1u);
    EXPECT_EQ(dlg.List()->Rows()[0].City, "Kabul");
    dlg.SetFavorite(false);
    EXPECT_TRUE(dlg.List()->Rows().empty());
    EXPECT_FALSE(dlg.FavoriteBox().isEnabled());
    EXPECT_FALSE(dlg.OkButton().isEnabled());
    EXPECT_TRUE(messages_.Texts.isEmpty());
}

TEST_F(ObserverDlgTest, SearchMovesOnEveryKeystrokeAndHostileTextsAreHarmless)
{
    TObserverDlg dlg;
    ASSERT_TRUE(dlg.Open(dir_.UserDb(), Observer("Berlin (Germany)")));
    dlg.show();
    QApplication::processEvents();
    dlg.SearchEdit().setFocus();
    // Tracks the slowest single keystroke in nanoseconds across all three words; it is printed,
    // not asserted.
    qint64 worst = 0;
    for (const QString& word : {QStringLiteral("San Fr"), QStringLiteral("Toky"), QStringLiteral("Lond")}) {
        dlg.SearchEdit().clear();
        // Each character is typed as a real key event and the events are processed, so the search
        // runs once per keystroke, as when a user types.
        for (const QChar ch : word) {
            QElapsedTimer t;
            t.start();
            QTest::keyClick(&dlg.SearchEdit(), ch.toLatin1());
            QApplication::processEvents();
            worst = std::max(worst, t.nsecsElapsed());
        }
        // After each word the current city must begin with the typed text; the match is on the
        // start of the name.
        EXPECT_EQ(QString::fromStdString(dlg.List()->CurrentPlace()->City).left(word.size()), word);
    }
    std::printf("location search: slowest keystroke %.2f ms over %zu places\n", worst / 1e6, dlg.List()->Rows().size());
    // Letter case counts; a text that begins no name leaves the row.
    dlg.Search(QStringLiteral("Berlin"));
    // Remembers Berlin's row; the texts below must leave the current row where it is.
    const int at = dlg.List()->Current();
    const auto before = Size(dir_.UserDb());
    // "berlin" differs only in letter case and still leaves the row, so search is case-sensitive,
    // unlike the place lookup in Open. The quote, wildcard, backslash and SQL-like texts, and a
    // 5000-character text, must neither move the row nor change the database file's size.
    for (const QString& text :
         {QStringLiteral("berlin"), QStringLiteral("'"), QStringLiteral("%"), QStringLiteral("_"), QStringLiteral("\\"),
          QStringLiteral("' OR '1'='1"), QStringLiteral("\"; DROP TABLE places;"), QString(5000, QLatin1Char('x'))}) {
        dlg.Search(text);
        EXPECT_EQ(dlg.List()->Current(), at) << text.left(20).toStdString();
    }
    EXPECT_EQ(Size(dir_.UserDb()), before);
}

TEST_F(ObserverDlgTest, InsertEditDeleteAndCancelStoresNothing)
{
    TObserverDlg dlg;
    ASSERT_TRUE(dlg.Open(dir_.UserDb(), Observer("Berlin (Germany)")));
    const auto count = dlg.List()->Rows().size();
    // Cancelled midway: nothing stored.
    dlg.EditLocation = [](TLocationEdit& e) {
        // An editor that returns false stands for a cancelled dialog; the place it filled in must
        // not reach the list.
        e.Place = "Halfway";
        e.Country = "Nowhere";
        return false;
    };
    dlg.InsertPlace();
    EXPECT_EQ(dlg.List()->Rows().size(), count);
    // OK: stored with the editor's conversions.
    dlg.EditLocation = [](TLocationEdit& e) {
        // The editor callback receives the edit before the user sees it, so the caption shows this
        // is an insert rather than an edit.
        EXPECT_EQ(e.Caption(), "Add location");
        e.Place = "Ulugh Beg's";
        e.Country = "Uzbekistan";
        // The latitude is entered as the text the editor itself produces for 39.65°, so this
        // checks that formatting and parsing round-trip within 1e-9.
        e.EnterLatitude(TLocationEdit(TPlace{0, "", "", 0, 39.65, 9999, 0, -1, 0, false, ""}).LatitudePlainText());
        e.EnterZone("+5:00");
        // An empty elevation is stored as 9999, the "none" value.
        e.EnterElevation("");
        return true;
    };
    // Inserting clears the search text, so the new row is not hidden by a leftover search and ends
    // up as the current row.
    dlg.SearchEdit().setText(QStringLiteral("Ber"));
    dlg.InsertPlace();
    EXPECT_EQ(dlg.SearchEdit().text(), QString());
    ASSERT_EQ(dlg.List()->Rows().size(), count + 1);
    ASSERT_EQ(dlg.List()->CurrentPlace()->City, "Ulugh Beg's");
    EXPECT_NEAR(dlg.List()->CurrentPlace()->Lat, 39.65, 1e-9);
    EXPECT_DOUBLE_EQ(dlg.List()->CurrentPlace()->TimeZone, 5.0);
    EXPECT_DOUBLE_EQ(dlg.List()->CurrentPlace()->Elev, 9999);
    // Edit: the caption and the row's values.
    dlg.EditLocation = [](TLocationEdit& e) {
        // Editing opens the editor on the current row, which is the row just inserted, so its
        // place name must show and only the elevation changes.
        EXPECT_EQ(e.Caption(), "Edit location");
        EXPECT_EQ(e.Place, "Ulugh Beg's");
        e.EnterElevation("720");
        return true;
    };
    dlg.EditPlace();
    EXPECT_DOUBLE_EQ(dlg.List()->CurrentPlace()->Elev, 720);
    // Deleting the current row brings the count back; reopening the database shows the deletion
    // was stored.
    dlg.DeletePlace();
    EXPECT_EQ(dlg.List()->Rows().size(), count);
    // Reopened: the same rows.
    TObserverDlg again;
    ASSERT_TRUE(again.Open(dir_.UserDb(), Observer("Berlin (Germany)")));
    EXPECT_EQ(again.List()->Rows().size(), count);
}

TEST_F(ObserverDlgTest, DamagedDatabaseIsReportedAndKept)
{
    // One file holds text that is not a database; the other path does not exist. Both must fail in
    // the same way.
    const fs::path bad = dir_.Base() / "bad.db";
    {
        std::ofstream(bad) << "not a database at all";
    }
    for (const fs::path& file : {bad, dir_.Base() / "missing.db"}) {
        TObserverDlg dlg;
        test::TMessages messages;
        dlg.ShowMessage = messages.Sink();
        // Open fails with exactly one message, leaves no list and keeps OK disabled. The calls
        // that follow must all return with no list behind them, and Choose reports failure.
        EXPECT_FALSE(dlg.Open(file.string(), Observer("Berlin (Germany)")));
        EXPECT_EQ(messages.Texts, QStringList{QStringLiteral("Error opening database.")});
        EXPECT_EQ(dlg.List(), nullptr);
        EXPECT_FALSE(dlg.OkButton().isEnabled());
        // Every command stays harmless.
        dlg.Search(QStringLiteral("B"));
        dlg.SortByColumn(0);
        dlg.SetFavoritesOnly(true);
        dlg.InsertPlace();
        dlg.DeletePlace();
        TObserverData o;
        std::int32_t cal = 0;
        double reform = 0;
        EXPECT_FALSE(dlg.Choose(o, cal, reform));
    }
    // The damaged file must be left byte for byte as it was, and the missing path must not be
    // created.
    EXPECT_EQ(ReadAll(bad), "not a database at all");
    EXPECT_FALSE(fs::exists(dir_.Base() / "missing.db"));
}

// ---- place editor ---------------------------------------------------------------------------

TEST(LocationDlgTest, FieldRulesAndRequiredFields)
{
    test::App();
    TLocationDlg dlg;
    test::TMessages messages;
    dlg.ShowMessage = messages.Sink();
    // An empty edit loads the dialog in "add" mode, shown by its title.
    dlg.Load(TLocationEdit());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Add location"));
    // Time zone texts.
    const struct {
        // Each case types a zone text, leaves the field, and checks both the stored minutes and
        // the normalised text. The cases run in order and depend on it: "abc" does not parse, so
        // the +5:45 from the row before stays (345 minutes), and "90" alone means minutes, shown
        // as +1:30.
        const char* Text;
        int Minutes;
        const char* Shown;
    } zones[] = {{"-5:30", -330, "-5:30"}, {"90", 90, "+1:30"},     {"gmt", 0, "GMT"},
                 {"", 0, "GMT"},           {"+5:45", 345, "+5:45"}, {"abc", 345, "+5:45"}};
    for (const auto& z : zones) {
        SCOPED_TRACE(z.Text);
        dlg.ZoneEdit().setText(QString::fromLatin1(z.Text));
        dlg.LeaveField(&dlg.ZoneEdit());
        EXPECT_EQ(dlg.Edit().ZoneMinutes(), z.Minutes);
        EXPECT_EQ(dlg.ZoneEdit().text(), QString::fromLatin1(z.Shown));
    }
    // Elevation: empty is none (stored as 9999), a bad text keeps the value.
    dlg.ElevationEdit().setText(QStringLiteral("250"));
    // 250 is stored first so the bad text "high" has a value to fall back to; clearing the field
    // then stores no elevation.
    dlg.LeaveField(&dlg.ElevationEdit());
    dlg.ElevationEdit().setText(QStringLiteral("high"));
    dlg.LeaveField(&dlg.ElevationEdit());
    EXPECT_EQ(dlg.ElevationEdit().text(), QStringLiteral("250"));
    dlg.ElevationEdit().clear();
    dlg.LeaveField(&dlg.ElevationEdit());
    EXPECT_FALSE(dlg.Edit().Elevation().has_value());
    // A latitude that does not convert restores the previous one.
    const QString lat = dlg.LatitudeEdit().text();
    // Leaving the field with text that does not convert puts the previous latitude text back.
    dlg.LatitudeEdit().setText(QStringLiteral("north of here"));
    dlg.LeaveField(&dlg.LatitudeEdit());
    EXPECT_EQ(dlg.LatitudeEdit().text(), lat);
    // The reform date: visible for the Julian/Gregorian calendar only, raised
    // to 1582-10-15, a bad text refused with its message.
    EXPECT_TRUE(dlg.IntroductionEdit().isHidden());
    // Calendar 1 is shown as the Julian/Gregorian calendar, and only then is the reform date field
    // visible.
    dlg.SetLocalCalendar(1);
    EXPECT_EQ(dlg.CalendarEdit().text(), QStringLiteral("Julian / Gregorian calendar"));
    EXPECT_FALSE(dlg.IntroductionEdit().isHidden());
    // The stored value is a day number: a later date is kept as given, while an earlier one is
    // raised to the fixed minimum 2299161.0. An unreadable date keeps the previous value and gives
    // one message.
    dlg.SetIntroductionText(QStringLiteral("1752-09-14"));
    EXPECT_DOUBLE_EQ(dlg.Edit().Introduction(), 2361221.5);
    dlg.SetIntroductionText(QStringLiteral("1500-01-01"));
    EXPECT_DOUBLE_EQ(dlg.Edit().Introduction(), 2299161.0);
    dlg.SetIntroductionText(QStringLiteral("someday"));
    EXPECT_DOUBLE_EQ(dlg.Edit().Introduction(), 2299161.0);
    ASSERT_EQ(messages.Texts.size(), 1);
    EXPECT_EQ(messages.Texts[0], QStringLiteral("Invalid date (introduction of Gregorian calendar)."));
    // Required fields, region first.
    messages.Texts.clear();
    // The dialog is shown so TryAccept can report on visible fields. Each failing TryAccept
    // reports only the first missing field, region before place, so two failures give exactly the
    // two messages below.
    dlg.show();
    QApplication::processEvents();
    EXPECT_FALSE(dlg.TryAccept());
    dlg.RegionEdit().setText(QStringLiteral("Uzbekistan"));
    EXPECT_FALSE(dlg.TryAccept());
    EXPECT_EQ(messages.Texts, (QStringList{QStringLiteral("The field 'Country / Region' must have a value."),
                                           QStringLiteral("The field 'Place' must have a value.")}));
    dlg.PlaceEdit().setText(QStringLiteral("Samarkand"));
    EXPECT_TRUE(dlg.TryAccept());
    TPlace p;
    // ApplyTo writes the edit into a place: the +5:45 left in the zone field becomes 345/60 = 5.75
    // hours, and the cleared elevation becomes 9999.
    dlg.Edit().ApplyTo(p);
    EXPECT_EQ(p.City, "Samarkand");
    EXPECT_DOUBLE_EQ(p.TimeZone, 345 / 60.0);
    EXPECT_DOUBLE_EQ(p.Elev, 9999);
    EXPECT_EQ(p.LocalCalendar, 1);
}

TEST(LocationDlgTest, EnterMovesToTheNextField)
{
    test::App();
    TLocationDlg dlg;
    dlg.Load(TLocationEdit());
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    dlg.PlaceEdit().setFocus();
    QApplication::processEvents();
    // Both the main Return key and the keypad Enter move focus to the next field instead of
    // accepting, so the dialog stays visible.
    QTest::keyClick(&dlg.PlaceEdit(), Qt::Key_Return);
    EXPECT_TRUE(dlg.RegionEdit().hasFocus());
    QTest::keyClick(&dlg.RegionEdit(), Qt::Key_Enter);
    EXPECT_TRUE(dlg.LatitudeEdit().hasFocus());
    EXPECT_TRUE(dlg.isVisible());
}

// ---- Bright Star Catalogue ----------------------------------------------------------------

class FixStarDlgTest : public ::testing::Test {
protected:
    FixStarDlgTest() : dir_("bsc") { test::App(); }
    // The HR numbers of the browser's rows are sorted so the cases can be compared without
    // depending on the dialog's row order.
    std::vector<std::int32_t> HRs(const TFixStarDlg& dlg)
    {
        std::vector<std::int32_t> v;
        for (const TBSCStar& s : dlg.Browser()->Rows()) v.push_back(s.HR);
        std::sort(v.begin(), v.end());
        return v;
    }
    // Returns the first integer the query yields, or 0 when the result is not an integer, for
    // example when no row matches; callers assert that the result is above zero.
    std::int32_t FirstHR(const char* sql)
    {
        TSQLiteDB db(dir_.MvDb(), true);
        const TSQLValue v = db.Scalar(sql);
        return std::holds_alternative<std::int64_t>(v) ? static_cast<std::int32_t>(std::get<std::int64_t>(v)) : 0;
    }
    test::TCatalogDir dir_;
};

TEST_F(FixStarDlgTest, SearchCases)
{
    TFixStarDlg dlg;
    test::TMessages messages;
    dlg.ShowMessage = messages.Sink();
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(dlg.Open(dir_.MvDb()));
    TFixStar start;
    start.SetConstellation("CMa");
    start.SetHR(2491);
    // OpenWith starts on the given star: the search box shows the constellation's full name for
    // "CMa", and the current star and its name label follow.
    dlg.OpenWith(start);
    dlg.show();
    QApplication::processEvents();
    std::printf("star catalogue dialog open and shown in %lld ms\n", static_cast<long long>(t.elapsed()));
    EXPECT_EQ(dlg.SearchBox().currentText(), QStringLiteral("Canis Major"));
    ASSERT_NE(dlg.CurrentStar(), nullptr);
    EXPECT_EQ(dlg.CurrentStar()->HR, 2491);
    EXPECT_EQ(dlg.StarNameLabel().text(), QStringLiteral("Sirius"));

    // Each search text must find exactly these HR numbers. A component number narrows to one star,
    // leaving it out finds both components, and HR, SAO, or the start of a proper name all work.
    const struct {
        const char* Text;
        std::vector<std::int32_t> HR;
    } cases[] = {
        {"alpha 1 Cen", {5459}}, {"alpha Cen", {5459, 5460}}, {"61 Cyg", {8085, 8086}},
        {"HR 2491", {2491}},     {"SAO 151881", {2491}},      {"Siriu", {2491}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_TRUE(dlg.Search(QString::fromLatin1(c.Text)));
        EXPECT_EQ(HRs(dlg), c.HR);
        EXPECT_EQ(dlg.HeaderText(0), QStringLiteral("HR"));
        // After each successful search the first column is HR and the detail area is visible.
        EXPECT_TRUE(dlg.DetailArea().isVisibleTo(&dlg));
    }
    // A constellation's full name in any letter case: the whole constellation by magnitude.
    for (const char* name : {"Centaurus", "CENTAURUS", "centaurus", "Cen"}) {
        // A constellation's name, in any letter case, or its abbreviation returns the whole
        // constellation: more than 100 rows, each with the abbreviation Cen.
        SCOPED_TRACE(name);
        EXPECT_TRUE(dlg.Search(QString::fromLatin1(name)));
        EXPECT_GT(dlg.Browser()->Rows().size(), 100u);
        for (const TBSCStar& s : dlg.Browser()->Rows()) ASSERT_EQ(s.Con, "Cen");
    }
    // Choosing a list entry runs the search.
    dlg.SearchBox().setCurrentIndex(dlg.SearchBox().findText(QStringLiteral("Lyra")));
    // setCurrentIndex does not emit activated, a signal Qt sends only on user interaction, so it
    // is emitted here to run the search as a user's choice would.
    emit dlg.SearchBox().activated(dlg.SearchBox().currentIndex());
    ASSERT_FALSE(dlg.Browser()->Rows().empty());
    EXPECT_EQ(dlg.Browser()->Rows()[0].Name, "Vega");
    // "SAO" alone: sorted by SAO with SAO as the first column.
    EXPECT_TRUE(dlg.Search(QStringLiteral("sao")));
    // Searching "sao" alone switches the first column to SAO, and the first cell shows the SAO
    // number of the first row; "ALL" switches back to HR and lists the whole catalogue.
    EXPECT_EQ(dlg.HeaderText(0), QStringLiteral("SAO"));
    EXPECT_EQ(dlg.CellText(0, 0).toInt(), dlg.Browser()->Rows()[0].SAO);
    EXPECT_TRUE(dlg.Search(QStringLiteral("ALL")));
    EXPECT_EQ(dlg.HeaderText(0), QStringLiteral("HR"));
    EXPECT_GT(dlg.Browser()->Rows().size(), 9000u);
    // Nothing found: no details, the message in their place.
    for (const QString& text : {QStringLiteral("nosuchstar"), QStringLiteral("'"), QStringLiteral("%"),
                                QStringLiteral("_"), QStringLiteral("\\"), QStringLiteral("\" OR 1=1 --"),
                                QStringLiteral("x') UNION SELECT * FROM bsc --"), QString(5000, QLatin1Char('a'))}) {
        // Texts that find nothing, including wildcard, quote and SQL-like texts, hide the details,
        // show the LNotFound label and disable OK. Search returns false and adds no message.
        SCOPED_TRACE(text.left(30).toStdString());
        EXPECT_FALSE(dlg.Search(text));
        EXPECT_FALSE(dlg.DetailArea().isVisibleTo(&dlg));
        EXPECT_TRUE(dlg.findChild<QLabel*>(QStringLiteral("LNotFound"))->isVisibleTo(&dlg));
        EXPECT_FALSE(dlg.OkButton().isEnabled());
    }
    EXPECT_TRUE(messages.Texts.isEmpty()) << messages.Texts.join(QLatin1Char('|')).toStdString();
}

TEST_F(FixStarDlgTest, NamesNotesSortingAndChoosing)
{
    TFixStarDlg dlg;
    ASSERT_TRUE(dlg.Open(dir_.MvDb()));
    // Without proper name and Bayer letter: the Flamsteed designation; without
    // that too: the SAO number.
    const std::int32_t flamsteed = FirstHR(
        "SELECT HR FROM bsc WHERE (NAME IS NULL OR NAME = '') AND (Bayer IS NULL OR Bayer = '') AND Flamsteed > 0 "
        "ORDER BY HR LIMIT 1");
    // The two queries pick the first stars lacking both proper name and Bayer letter: one with a
    // Flamsteed number, one with only an SAO number. These are the two fallbacks of the name
    // label.
    const std::int32_t sao = FirstHR(
        "SELECT HR FROM bsc WHERE (NAME IS NULL OR NAME = '') AND (Bayer IS NULL OR Bayer = '') AND "
        "(Flamsteed IS NULL OR Flamsteed = 0) AND SAO > 0 ORDER BY HR LIMIT 1");
    ASSERT_GT(flamsteed, 0);
    ASSERT_GT(sao, 0);
    ASSERT_TRUE(dlg.Search(QStringLiteral("HR %1").arg(flamsteed)));
    const TBSCStar f = *dlg.CurrentStar();
    // The label falls back to the Flamsteed number followed by the constellation abbreviation, and
    // without that to "SAO" and the number.
    EXPECT_EQ(dlg.StarNameLabel().text(), QStringLiteral("%1 %2").arg(f.Flamsteed).arg(QString::fromStdString(f.Con)));
    ASSERT_TRUE(dlg.Search(QStringLiteral("HR %1").arg(sao)));
    EXPECT_EQ(dlg.StarNameLabel().text(), QStringLiteral("SAO %1").arg(dlg.CurrentStar()->SAO));
    // A star with a single note category shows that one category.
    const std::int32_t single =
        FirstHR("SELECT HR FROM BSCNotes GROUP BY HR HAVING COUNT(DISTINCT TRIM(Category)) = 1 ORDER BY HR LIMIT 1");
    // The query finds a star whose notes, after trimming, fall into exactly one category; the
    // notes table must then have one row with both the category and the note filled.
    ASSERT_GT(single, 0);
    ASSERT_TRUE(dlg.Search(QStringLiteral("HR %1").arg(single)));
    ASSERT_EQ(dlg.NotesTable().rowCount(), 1);
    EXPECT_FALSE(dlg.NotesTable().item(0, 0)->text().isEmpty());
    EXPECT_FALSE(dlg.NotesTable().item(0, 1)->text().isEmpty());
    // Sirius's details; a header click sorts and stays on the star.
    ASSERT_TRUE(dlg.Search(QStringLiteral("Canis Major")));
    // MoveToHR selects the star within the browser; MoveTo then refreshes the details for that
    // row.
    ASSERT_TRUE(dlg.Browser()->MoveToHR(2491));
    dlg.MoveTo(dlg.Browser()->Current());
    EXPECT_GE(dlg.NotesTable().rowCount(), 1);
    QTableWidget* pos = dlg.DetailTable(QStringLiteral("Position, Motion, Parallax"));
    ASSERT_NE(pos, nullptr);
    // The third row of the position table holds the proper motion in RA, formatted with three
    // decimals and the unit.
    EXPECT_EQ(pos->item(2, 0)->text(), QStringLiteral("Proper motion in RA"));
    EXPECT_EQ(pos->item(2, 1)->text(), QStringLiteral("-0.553 \"/yr"));
    // Clicking every column header re-sorts the rows, but the current star must stay Sirius each
    // time. After the last click the query's sort key reads "VMag".
    for (int column = 0; column < TFixStarDlg::colCount; ++column) {
        dlg.List().horizontalHeader()->sectionClicked(column);
        EXPECT_EQ(dlg.CurrentStar()->HR, 2491) << column;
    }
    EXPECT_EQ(dlg.Browser()->Query().SortKey, "VMag");
    dlg.SortByColumn(TFixStarDlg::colName);
    const auto& byName = dlg.Browser()->Rows();
    ASSERT_FALSE(byName.front().Name.empty());
    // Sorting by name puts named stars first in ascending order; the check stops at the first
    // unnamed row.
    for (std::size_t i = 1; i < byName.size() && !byName[i].Name.empty(); ++i)
        EXPECT_LE(byName[i - 1].Name, byName[i].Name);
    EXPECT_EQ(dlg.CurrentStar()->HR, 2491);
    // Choosing: the star goes into a slot.
    TFixStar star;
    // Choose copies the current star into the slot. RA2000 is in radians, so multiplying by 12/π
    // gives hours, checked against 6h 45m 8.9s.
    ASSERT_TRUE(dlg.Choose(star));
    EXPECT_EQ(star.Name(), "Sirius");
    EXPECT_EQ(star.HR(), 2491);
    EXPECT_EQ(star.Cns(), "CMa");
    EXPECT_NEAR(static_cast<double>(star.Magnitude()), -1.46, 1e-12);
    EXPECT_NEAR(static_cast<double>(star.RA2000() * 12 / kPi), 6 + 45 / 60.0 + 8.9 / 3600, 1e-9);
    // Browse mode: "Close" alone.
    dlg.SetMode(TFixStarDlg::fsBrowse);
    // In browse mode the OK button reads "Close" and Cancel is hidden, so the dialog only shows
    // and does not choose.
    EXPECT_EQ(dlg.OkButton().text(), QStringLiteral("Close"));
    EXPECT_FALSE(dlg.CancelButton().isVisibleTo(&dlg));
}

TEST_F(FixStarDlgTest, DamagedCatalogue)
{
    const fs::path bad = dir_.Base() / "bad.db";
    {
        // The file begins with text resembling a database header but is not a database, so the
        // open must still fail cleanly.
        std::ofstream(bad) << "SQLite format 3 but not really";
    }
    TFixStarDlg dlg;
    test::TMessages messages;
    dlg.ShowMessage = messages.Sink();
    // A failed open gives one message; searching and choosing then return false, and the file is
    // left unchanged.
    EXPECT_FALSE(dlg.Open(bad.string()));
    EXPECT_EQ(messages.Texts, QStringList{QStringLiteral("Error opening database.")});
    EXPECT_FALSE(dlg.Search(QStringLiteral("Sirius")));
    TFixStar star;
    EXPECT_FALSE(dlg.Choose(star));
    EXPECT_EQ(ReadAll(bad), "SQLite format 3 but not really");
}

// ---- small bodies -----------------------------------------------------------------------------

class SmallBodiesDlgTest : public ::testing::Test {
protected:
    SmallBodiesDlgTest() : dir_("sb")
    {
        test::App();
        // The fixture writes three body files into the "Data Files" subdirectory: a dwarf planet,
        // a comet and a potentially hazardous asteroid. Their classes drive the filter checks, and
        // their REC values drive MoveToREC.
        Put("Ceres.mvd",
            {"Ceres",
             0,
             1,
             45000.25,
             {"CLASS = Dwarf Planet Main-belt", "H = 3.34", "G = .12", "A = 2.7675", "EC = .0758", "REC = 1"}});
        Put("1P_Halley.mvd", {"1P/Halley", 1, 2, 45000.25, {"CLASS = Comet", "M1 = 5.5", "K1 = 8", "REC = 2"}});
        Put("Apophis.mvd", {"99942 Apophis", 0, 3, 45000.25, {"CLASS = Aten NEO PHA", "H = 19.7", "REC = 3"}});
    }
    void Put(const std::string& file, const test::TBodySpec& s)
    {
        // Every body file goes into "Data Files" under the test directory, the directory the index
        // is built from.
        test::WriteBodyFile(dir_.Base() / "Data Files" / file, s);
    }
    test::TCatalogDir dir_;
    test::TMessages messages_;
};

TEST_F(SmallBodiesDlgTest, IndexFiltersSearchDetailsAndChoosing)
{
    // The index must be built from the data files before the dialog opens; the dialog reads the
    // index, so the title counts three objects.
    ASSERT_TRUE(SyncSmallBodies(dir_.MvDb(), dir_.DataDir(), nullptr, messages_.Sink()));
    TSmallBodiesDlg dlg;
    dlg.ShowMessage = messages_.Sink();
    TSBEC current;
    current.Name = "99942 Apophis";
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(dlg.Open(dir_.MvDb(), dir_.DataDir()));
    dlg.OpenWith(current);
    dlg.show();
    QApplication::processEvents();
    std::printf("small bodies dialog open and shown in %lld ms\n", static_cast<long long>(t.elapsed()));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Small bodies [3 objects]"));
    EXPECT_EQ(dlg.Index()->CurrentRow()->ObjName(), "99942 Apophis");
    EXPECT_EQ(dlg.List().currentIndex().row(), dlg.Index()->Current());
    // Filters.
    const struct {
        // Each filter entry must leave exactly these names, in this order. OK is enabled only when
        // the filter leaves at least one row; "TNO" leaves none.
        const char* Entry;
        std::vector<std::string> Names;
    } filters[] = {{"Comets", {"1P/Halley"}},
                   {"Minor planets", {"Ceres", "99942 Apophis"}},
                   {"Dwarf planets", {"Ceres"}},
                   {"PHA", {"99942 Apophis"}},
                   {"TNO", {}},
                   {"All objects", {"Ceres", "1P/Halley", "99942 Apophis"}}};
    for (const auto& f : filters) {
        SCOPED_TRACE(f.Entry);
        dlg.SetFilter(QString::fromLatin1(f.Entry));
        std::vector<std::string> names;
        for (const auto& r : dlg.Index()->Rows()) names.push_back(r.ObjName());
        EXPECT_EQ(names, f.Names);
        EXPECT_EQ(dlg.OkButton().isEnabled(), !f.Names.empty());
    }
    // Search: any part of the name, on every keystroke.
    dlg.SearchEdit().setFocus();
    // Typed key by key, each text must appear somewhere in the current object's name, ignoring
    // case: "HALL" finds "1P/Halley" and "res" finds "Ceres".
    for (const char* text : {"alle", "HALL", "942 Apo", "res"}) {
        SCOPED_TRACE(text);
        dlg.SearchEdit().clear();
        QTest::keyClicks(&dlg.SearchEdit(), QString::fromLatin1(text));
        const std::string name = dlg.Index()->CurrentRow()->ObjName();
        std::string upper = name, want = text;
        // Both strings are upper-cased byte by byte, with a cast to unsigned char, before the
        // substring test, so the check itself ignores case.
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (char& c : want) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_NE(upper.find(want), std::string::npos) << name;
    }
    for (const QString& text : {QStringLiteral("%"), QStringLiteral("_"), QStringLiteral("'"), QStringLiteral("\\"),
                                QStringLiteral("' OR 1=1 --"), QString(5000, QLatin1Char('z'))})
        dlg.Search(text);
    // Details: the comet's magnitudes, the minor planet's H and G.
    dlg.Search(QStringLiteral("Halley"));
    // The hostile texts above are searched with no assertion of their own; this search must still
    // find Halley. The comet shows its total magnitude first, in a first column 160 pixels wide.
    EXPECT_EQ(dlg.NameDescription().text(), QStringLiteral("Named after 1P/Halley"));
    EXPECT_TRUE(dlg.DetailShown(QStringLiteral("Physical Data")));
    EXPECT_EQ(dlg.DetailTable(QStringLiteral("Physical Data"))->item(0, 0)->text(),
              QStringLiteral("Total magnitude (M1)"));
    EXPECT_EQ(dlg.DetailTable(QStringLiteral("Physical Data"))->columnWidth(0), 160);
    dlg.Search(QStringLiteral("Ceres"));
    // Ceres, a minor planet, shows the orbital elements section named by this exact title.
    EXPECT_TRUE(dlg.DetailShown(QStringLiteral("Osculating Orbial Elements")));
    // Choosing loads the file.
    TSBEC body;
    // Choosing reads the body's data file: the body becomes assigned and carries the name and the
    // file name from the index.
    ASSERT_TRUE(dlg.Choose(body));
    EXPECT_TRUE(body.Assigned);
    EXPECT_EQ(body.Name, "Ceres");
    EXPECT_EQ(body.FileName, "Ceres.mvd");
    // MoveToREC finds a row by its REC value; REC 2 is the one written for Halley.
    EXPECT_TRUE(dlg.MoveToREC(2));
    EXPECT_EQ(dlg.Index()->CurrentRow()->ObjName(), "1P/Halley");
    EXPECT_TRUE(messages_.Texts.isEmpty()) << messages_.Texts.join(QLatin1Char('|')).toStdString();
}

TEST_F(SmallBodiesDlgTest, ReplacedAndDeletedFilesAtStart)
{
    ASSERT_TRUE(SyncSmallBodies(dir_.MvDb(), dir_.DataDir(), nullptr, messages_.Sink()));
    // Ceres replaced by a file two days newer, Apophis by one half a day newer
    // (not re-read: its new class is not taken), Halley deleted.
    Put("Ceres.mvd", {"Ceres", 0, 1, 45002.25, {"CLASS = Dwarf Planet", "H = 3.3"}});
    // Ceres's file is two days newer and is read again, so its creation date changes. Apophis's is
    // half a day newer and is not read again, so its class stays "Aten NEO PHA" rather than
    // "Apollo". Halley's file is deleted, leaving two rows after the resync.
    Put("Apophis.mvd", {"99942 Apophis", 0, 3, 45000.75, {"CLASS = Apollo"}});
    fs::remove(dir_.Base() / "Data Files" / "1P_Halley.mvd");
    ASSERT_TRUE(SyncSmallBodies(dir_.MvDb(), dir_.DataDir(), nullptr, messages_.Sink()));
    TSmallBodiesDlg dlg;
    ASSERT_TRUE(dlg.Open(dir_.MvDb(), dir_.DataDir()));
    ASSERT_EQ(dlg.Index()->Rows().size(), 2u);
    dlg.Search(QStringLiteral("Ceres"));
    EXPECT_EQ(dlg.Index()->CurrentRow()->Text("CreationDate"), "2023-03-17");
    dlg.Search(QStringLiteral("Apophis"));
    EXPECT_EQ(dlg.Index()->CurrentRow()->Text("Class"), "Aten NEO PHA");
}

TEST_F(SmallBodiesDlgTest, InstallingFiles)
{
    ASSERT_TRUE(SyncSmallBodies(dir_.MvDb(), dir_.DataDir(), nullptr, messages_.Sink()));
    TSmallBodiesDlg dlg;
    dlg.ShowMessage = messages_.Sink();
    ASSERT_TRUE(dlg.Open(dir_.MvDb(), dir_.DataDir()));
    const fs::path downloads = dir_.Base() / "Downloads";
    fs::create_directories(downloads);
    // Blanks and slashes become "_"; the chosen file is moved in.
    test::WriteBodyFile(downloads / "neowise.mvd", {"C/2020 F3 (NEOWISE)", 1, 7, 45000.25, {"REC = 7"}});
    // A name that would leave the data directory stays inside it.
    test::WriteBodyFile(downloads / "evil.mvd", {"../../evil", 0, 8});
    {
        // The file begins with a data-file-like tag but is not a valid data file, so Install must
        // refuse it and leave it where it is.
        std::ofstream(downloads / "notdata.mvd") << "MVD0000? this is not a data file";
    }
    // Installs three files in one call and returns only the accepted ones: NEOWISE and the
    // evil-named file, two of three.
    const auto installed = dlg.Install({QString::fromStdString((downloads / "neowise.mvd").string()),
                                        QString::fromStdString((downloads / "notdata.mvd").string()),
                                        QString::fromStdString((downloads / "evil.mvd").string())});
    ASSERT_EQ(installed.size(), 2u);
    EXPECT_EQ(installed[0].ObjectName, "C/2020 F3 (NEOWISE)");
    EXPECT_EQ(installed[0].Rec, 7);
    // The target name comes from the object name with blanks, slashes, parentheses and dots
    // replaced by "_": "../../evil" turns into "______evil", six underscores, so the file lands
    // inside "Data Files" and nowhere above it.
    EXPECT_TRUE(fs::exists(dir_.Base() / "Data Files" / "C_2020_F3__NEOWISE_.mvd"));
    EXPECT_TRUE(fs::exists(dir_.Base() / "Data Files" / "______evil.mvd"));
    EXPECT_FALSE(fs::exists(dir_.Base() / "evil.mvd"));
    // An accepted file from the downloads folder is moved, not copied; the refused one stays. The
    // index grows from 3 to 5, the newest object becomes current, and the filter resets to all
    // objects.
    EXPECT_FALSE(fs::exists(downloads / "neowise.mvd"));  // moved from a fixed drive
    EXPECT_TRUE(fs::exists(downloads / "notdata.mvd"));
    EXPECT_EQ(dlg.Index()->Rows().size(), 5u);
    EXPECT_EQ(dlg.Index()->CurrentRow()->ObjName(), "C/2020 F3 (NEOWISE)");
    EXPECT_EQ(dlg.FilterBox().currentText(), QStringLiteral("All objects"));
    // Installing from the data directory itself: neither copied nor deleted, still indexed again.
    const fs::path inPlace = dir_.Base() / "Data Files" / "Vesta.mvd";
    // A file already in the data directory is installed without being copied or deleted, yet it is
    // still added to the index: 6 rows, current on Vesta.
    test::WriteBodyFile(inPlace, {"Vesta", 0, 4});
    const auto again = dlg.Install({QString::fromStdString(inPlace.string())});
    ASSERT_EQ(again.size(), 1u);
    EXPECT_TRUE(fs::exists(inPlace));
    EXPECT_EQ(dlg.Index()->Rows().size(), 6u);
    EXPECT_EQ(dlg.Index()->CurrentRow()->ObjName(), "Vesta");
    // OnRemovableMedia decides from the path alone here: a path under /media counts as removable
    // media, one under a home folder does not.
    EXPECT_FALSE(OnRemovableMedia(QStringLiteral("/home/user/Downloads/x.mvd")));
    EXPECT_TRUE(OnRemovableMedia(QStringLiteral("/media/cdrom/x.mvd")));
    // The download command stays hidden without an address.
    EXPECT_FALSE(dlg.DownloadButton().isVisibleTo(&dlg));
}

TEST_F(SmallBodiesDlgTest, EmptyIndexDamagedDatabaseAndMissingFile)
{
    // An empty data directory: an empty index.
    test::TCatalogDir empty("sbempty");
    // An empty data directory gives an empty index: the title counts zero objects, OK is disabled,
    // and Choose fails.
    ASSERT_TRUE(SyncSmallBodies(empty.MvDb(), empty.DataDir(), nullptr, messages_.Sink()));
    TSmallBodiesDlg dlg;
    ASSERT_TRUE(dlg.Open(empty.MvDb(), empty.DataDir()));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Small bodies [0 objects]"));
    EXPECT_FALSE(dlg.OkButton().isEnabled());
    dlg.Search(QStringLiteral("x"));
    TSBEC body;
    EXPECT_FALSE(dlg.Choose(body));
    // A damaged catalogue: the message; the file stays as it was.
    const fs::path bad = dir_.Base() / "bad.db";
    {
        // The garbage file gets one message from the index sync and another from the dialog's
        // open, both sent to the same local sink, so two equal texts are expected; the fixture's
        // sink stays empty.
        std::ofstream(bad) << "garbage";
    }
    test::TMessages messages;
    EXPECT_FALSE(SyncSmallBodies(bad.string(), dir_.DataDir(), nullptr, messages.Sink()));
    TSmallBodiesDlg broken;
    broken.ShowMessage = messages.Sink();
    EXPECT_FALSE(broken.Open(bad.string(), dir_.DataDir()));
    EXPECT_EQ(messages.Texts,
              (QStringList{QStringLiteral("Error opening database."), QStringLiteral("Error opening database.")}));
    EXPECT_EQ(ReadAll(bad), "garbage");
    EXPECT_TRUE(messages_.Texts.isEmpty());

    // A document names a file that is missing: install it from elsewhere.
    TSBEC missing;
    // Load on a file absent from the data directory leaves the body unassigned but keeps the file
    // name, which the not-found dialog then shows in its title and, in bold, in its text without a
    // download offer.
    missing.SetDataDir(dir_.DataDir());
    missing.Load("Pallas.mvd");
    EXPECT_FALSE(missing.Assigned);
    EXPECT_EQ(missing.FileName, "Pallas.mvd");
    TFileNotFoundDlg notFound(missing, dir_.MvDb(), dir_.DataDir());
    EXPECT_EQ(notFound.windowTitle(), QStringLiteral("Pallas.mvd not found"));
    EXPECT_TRUE(notFound.TextLabel().text().contains(QStringLiteral("<b>Pallas.mvd</b>")));
    EXPECT_FALSE(notFound.TextLabel().text().contains(QStringLiteral("Download")));
    const fs::path elsewhere = dir_.Base() / "Pallas.mvd";
    test::WriteBodyFile(elsewhere, {"Pallas", 0, 5});
    // Installing the file from elsewhere loads the body and accepts the dialog; a fresh dialog
    // then indexes four objects, the three from the fixture plus Pallas.
    EXPECT_TRUE(notFound.Install({QString::fromStdString(elsewhere.string())}));
    EXPECT_TRUE(missing.Assigned);
    EXPECT_EQ(notFound.result(), QDialog::Accepted);
    TSmallBodiesDlg after;
    ASSERT_TRUE(after.Open(dir_.MvDb(), dir_.DataDir()));
    EXPECT_EQ(after.Index()->Rows().size(), 4u);
}

}  // namespace
}  // namespace mv
