// The calendar conversion dialog (rows against published dates, invalid
// entries, month stepping by buttons, wheel and keys, the two modes), the
// local calendar choice and the Gregorian reform table dialog.
#include "ui/CalendarsDlgs.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <fstream>
#include <memory>

#include "UiTestSupport.hpp"
#include "common/Errors.hpp"
#include "databases/Locations.hpp"
#include "databases/SQLiteDB.hpp"
#include "engine/Ephemeris.hpp"
#include "time/Calendars.hpp"
#include "time/DateTimeList.hpp"
#include "ui/CalendarSelectDlgs.hpp"
#include "ui/IntrGregCalDlgs.hpp"
#include "ui/MVMainForms.hpp"

namespace mv {
namespace {

using K = TCalendarKind;
const QString kMiddleDot = QString::fromUtf8("\xC2\xB7");
const QString kPlusMinus = QString::fromUtf8("\xC2\xB1");

class CalendarsDlgTest : public ::testing::Test {
protected:
    void SetUp() override { dlg.ShowMessage = messages.Sink(); }
    // Types text into an edit and leaves it (as a click elsewhere does).
    static void Enter(QLineEdit& edit, const QString& text)
    {
        edit.setText(text);
        emit edit.editingFinished();
    }
    void SetGregorian(const char* year, int month, const char* day)
    {
        // The first of the month, then the year, the month by stepping, the day.
        Enter(dlg.DayEdit(K::Gregorian), QStringLiteral("1"));
        Enter(dlg.YearEdit(K::Gregorian), QString::fromLatin1(year));
        while (dlg.Conversion().Calendar(K::Gregorian).Month() != month) dlg.StepMonth(K::Gregorian, +1);
        Enter(dlg.DayEdit(K::Gregorian), QString::fromLatin1(day));
    }
    QApplication& app = test::App();  // before any widget
    TCalendarsDlg dlg;
    test::TMessages messages;
};

struct TRowCase {
    K Kind;
    const char* Year;
    const char* Month;
    const char* Day;  // day with the fraction of the day since the calendar's day start
    QString Mark;
};

void ExpectRows(const TCalendarsDlg& dlg, std::initializer_list<TRowCase> cases)
{
    for (const TRowCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Kind));
        EXPECT_EQ(dlg.YearEdit(c.Kind).text(), QString::fromLatin1(c.Year));
        EXPECT_EQ(dlg.MonthEdit(c.Kind).text(), QString::fromLatin1(c.Month));
        EXPECT_EQ(dlg.DayEdit(c.Kind).text(), QString::fromLatin1(c.Day));
        EXPECT_EQ(dlg.MarkLabel(c.Kind).text(), c.Mark);
    }
}

// JD 2451544.5 = 2000 January 1, 0h (Meeus, Astronomical Algorithms, ch. 7).
// Julian date: the Julian calendar runs 13 days behind the Gregorian in
// 1900-2099 (1999 December 19). Hebrew: 1 January 2000 = 23 Tevet 5760
// (hebcal.com); 5760 ran from Rosh Hashanah 1999 September 11 to 2000
// September 30, 385 days, a complete leap year. Islamic (tabular, Reingold &
// Dershowitz): 24 Ramadan 1420, 1420 = 10 mod 30 a leap year of the 30-year
// cycle. Both days began at 18h the evening before, hence the fraction .250.
// Mayan (GMT correlation 584283): 12.19.6.15.2, 11 Ik, 10 Kankin (Wikipedia,
// "Mesoamerican Long Count calendar", table of dates). At noon of that day:
// Coptic 22 Koiak 1716 (1 Thout 1716 = 1999 September 12, after the leap year
// 1715; Koiak 1 = December 11); Egyptian (era Nabonassar, 1 Thoth 1 = 747 BC
// February 26 = JD 1448638): 1002907 days = 2747 x 365 + 8 x 30 + 12, year
// 2748, month IX, day 13.
TEST_F(CalendarsDlgTest, RowsAtTheStartShowPublishedDates)
{
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Calendars"));
    EXPECT_EQ(dlg.JD(), 2451544.5L);
    EXPECT_EQ(dlg.JDEdit().text(), QStringLiteral("2451544.50000"));
    const std::pair<K, const char*> captions[] = {{K::JulianGregorian, "Julian/Gregorian calendar (1582-10-15)"},
                                                  {K::Gregorian, "Gregorian calendar (proleptic)"},
                                                  {K::Julian, "Julian calendar"},
                                                  {K::Islamic, "Islamic calendar"},
                                                  {K::Hebrew, "Hebrew calendar"},
                                                  {K::Egyptian, "Egyptian calendar"},
                                                  {K::Coptic, "Coptic calendar"},
                                                  {K::Mayan, "Mayan calendars"}};
    for (const auto& [kind, caption] : captions) EXPECT_EQ(dlg.CaptionLabel(kind).text(), QString::fromLatin1(caption));

    ExpectRows(dlg, {{K::JulianGregorian, "2000", "January", "1.000", kMiddleDot},
                     {K::Gregorian, "2000", "January", "1.000", kMiddleDot},
                     {K::Julian, "1999", "December", "19.000", QString()},
                     {K::Islamic, "1420", "Ramadan", "24.250", kMiddleDot},
                     {K::Hebrew, "5760", "Tevet", "23.250", QStringLiteral("+")}});
    EXPECT_EQ(dlg.LongCountEdit().text(), QStringLiteral("12.19.06.15.02"));
    EXPECT_EQ(dlg.TzolkinLabel().text(), QStringLiteral("11 Ik"));
    EXPECT_EQ(dlg.HaabLabel().text(), QStringLiteral("10 Kankin"));
    EXPECT_EQ(dlg.MarkLabel(K::Hebrew).palette().color(QPalette::WindowText), QColor(Qt::red));

    Enter(dlg.JDEdit(), QStringLiteral("2451545"));
    EXPECT_EQ(dlg.JD(), 2451545.0L);
    ExpectRows(dlg, {{K::Coptic, "1716", "Koiak", "22.000", QString()},
                     {K::Egyptian, "2748", "IX", "13.000", QString()},
                     {K::Gregorian, "2000", "January", "1.500", kMiddleDot}});
}

// Rosh Hashanah (hebcal.com): 5767 2006-09-23, 5768 2007-09-13,
// 5769 2008-09-30, 5770 2009-09-19: 355 days (complete), 383 days (deficient,
// leap), 354 days (regular).
TEST_F(CalendarsDlgTest, HebrewYearMarkAndRedInLeapYears)
{
    const struct {
        const char* Year;
        QString Mark;
        bool Red;
    } cases[] = {{"5767", QStringLiteral("+"), false},
                 {"5768", QStringLiteral("-"), true},
                 {"5769", kPlusMinus, false},
                 {"5760", QStringLiteral("+"), true}};
    const QColor normal = dlg.palette().color(QPalette::WindowText);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Year);
        Enter(dlg.YearEdit(K::Hebrew), QString::fromLatin1(c.Year));
        EXPECT_EQ(dlg.YearEdit(K::Hebrew).text(), QString::fromLatin1(c.Year));
        EXPECT_EQ(dlg.MonthEdit(K::Hebrew).text(), QStringLiteral("Tevet"));
        EXPECT_EQ(dlg.MarkLabel(K::Hebrew).text(), c.Mark);
        EXPECT_EQ(dlg.MarkLabel(K::Hebrew).palette().color(QPalette::WindowText), c.Red ? QColor(Qt::red) : normal);
    }
    EXPECT_TRUE(messages.Texts.isEmpty()) << messages.Texts.join(QLatin1Char('|')).toStdString();
}

TEST_F(CalendarsDlgTest, TypedDatesSetEveryRow)
{
    // Julian 1582 October 4 is followed by Gregorian 1582 October 15.
    Enter(dlg.YearEdit(K::Julian), QStringLiteral("1582"));
    while (dlg.Conversion().Calendar(K::Julian).Month() != 10) dlg.StepMonth(K::Julian, -1);
    dlg.DayEdit(K::Julian).setText(QStringLiteral("5"));
    QTest::keyClick(&dlg.DayEdit(K::Julian), Qt::Key_Return);  // Enter applies the entry
    EXPECT_EQ(dlg.JD(), 2299160.5L);
    ExpectRows(dlg, {{K::JulianGregorian, "1582", "October", "15.000", QString()},
                     {K::Gregorian, "1582", "October", "15.000", QString()}});
    // A day with a fraction: 2008 January 10, 12h is 1 Muharram 1429 (tabular).
    SetGregorian("2008", 1, "10.5");
    EXPECT_EQ(dlg.JD(), 2454476.0L);
    ExpectRows(dlg, {{K::Islamic, "1429", "Muharram", "1.750", QString()}});
    // The Mayan row takes a long count and keeps the time of day.
    Enter(dlg.LongCountEdit(), QStringLiteral("13.0.0.0.0"));
    EXPECT_EQ(dlg.JD(), 2456283.0L);
    EXPECT_EQ(dlg.HaabLabel().text(), QStringLiteral("3 Kankin"));
    EXPECT_EQ(dlg.TzolkinLabel().text(), QStringLiteral("4 Ahau"));
    ExpectRows(dlg, {{K::Gregorian, "2012", "December", "21.500", kMiddleDot}});
    // A new year alone keeps the time of day exactly (2012 December 21 -> 2013 December 21: 365 days).
    dlg.SetJD(2456283.123456789L);
    Enter(dlg.YearEdit(K::Gregorian), QStringLiteral("2013"));
    EXPECT_NEAR(static_cast<double>(dlg.JD() - 2456648.123456789L), 0.0, 1e-9);
    EXPECT_TRUE(messages.Texts.isEmpty()) << messages.Texts.join(QLatin1Char('|')).toStdString();
}

TEST_F(CalendarsDlgTest, InvalidEntriesShowTheirMessageAndKeepTheInstant)
{
    enum TField { Year, Day, LongCount, JD };
    struct TCase {
        K Kind;
        TField Field;
        QString Text;
        const char* Message;
    };
    const char* gregYear = "Invalid calendar date (year number in Gregorian calendar).";
    const char* gregDay = "Invalid calendar date (day number in Gregorian calendar).";
    const TCase cases[] = {
        {K::Gregorian, Day, QStringLiteral("32"), gregDay},
        {K::Gregorian, Day, QStringLiteral("0"), gregDay},
        {K::Gregorian, Day, QStringLiteral("-1"), gregDay},
        {K::Gregorian, Day, QString(), gregDay},
        {K::Gregorian, Day, QStringLiteral("   "), gregDay},
        {K::Gregorian, Day, QStringLiteral("NaN"), gregDay},
        {K::Gregorian, Day, QStringLiteral("1e4000"), gregDay},
        {K::Gregorian, Day, QStringLiteral("99999999999999999999"), gregDay},
        {K::Gregorian, Day, QString(60, QLatin1Char('7')), gregDay},
        {K::Gregorian, Day, QString::fromUtf8("\xD9\xA3"), gregDay},  // Arabic-Indic digit three
        {K::Gregorian, Year, QStringLiteral("3001"), gregYear},
        {K::Gregorian, Year, QStringLiteral("-3000"), gregYear},
        {K::Gregorian, Year, QStringLiteral("twothousand"), gregYear},
        {K::Gregorian, Year, QString(), gregYear},
        {K::Gregorian, Year, QStringLiteral("2000.5"), gregYear},
        {K::Gregorian, Year, QStringLiteral("99999999999"), gregYear},
        {K::Julian, Day, QStringLiteral("32"), "Invalid calendar date (day number in Julian calendar)."},
        {K::Islamic, Day, QStringLiteral("31"), "Invalid calendar date (day number in Islamic calendar)."},
        {K::Islamic, Year, QStringLiteral("2452"), "Invalid calendar date (year number in Islamic calendar)."},
        {K::Hebrew, Year, QStringLiteral("760"), "Invalid calendar date (year number in Hebrew calendar)."},
        {K::Hebrew, Day, QStringLiteral("30"), "Invalid calendar date (day number in Hebrew calendar)."},
        {K::Egyptian, Day, QStringLiteral("31"), "Invalid calendar date (day number in Egyptian calendar)."},
        {K::Coptic, Year, QStringLiteral("x"), "Invalid calendar date (year number in Coptic calendar)."},
        {K::JulianGregorian, Day, QStringLiteral("32"),
         "Invalid calendar date (day number in Julian/Gregorian calendar)."},
        {K::Mayan, LongCount, QStringLiteral("12.20.0.0.0"), "Invalid date. Katun number must range between 0 and 19."},
        {K::Mayan, LongCount, QStringLiteral("12.19.0.18.0"),
         "Invalid date. Unial number must range between 0 and 17."},
        {K::Mayan, LongCount, QStringLiteral("13.0.0.0"),
         "'13.0.0.0' is not a valid long count (five numbers joined by \".\")"},
        {K::Mayan, JD, QStringLiteral("J2000"), "'J2000' is not a valid floating point value"},
        {K::Mayan, JD, QStringLiteral("3000000"), "3000000.00 is not within the valid range of 625673.50..2816787.50"},
        {K::Mayan, JD, QStringLiteral("625673.4"), "625673.40 is not within the valid range of 625673.50..2816787.50"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message);
        SCOPED_TRACE(c.Text.toStdString());
        TCalendarsDlg d;
        d.ShowMessage = messages.Sink();
        messages.Texts.clear();
        QLineEdit& edit = c.Field == Year        ? d.YearEdit(c.Kind)
                          : c.Field == Day       ? d.DayEdit(c.Kind)
                          : c.Field == LongCount ? d.LongCountEdit()
                                                 : d.JDEdit();
        const QString before = edit.text();
        Enter(edit, c.Text);
        ASSERT_EQ(messages.Texts.size(), 1);
        EXPECT_EQ(messages.Texts[0].toStdString(), c.Message);
        EXPECT_EQ(d.JD(), 2451544.5L);
        EXPECT_EQ(edit.text(), before);  // the field shows the kept date again
        // Leaving the restored field again changes nothing.
        emit edit.editingFinished();
        EXPECT_EQ(messages.Texts.size(), 1);
    }
}

TEST_F(CalendarsDlgTest, MonthStepsWrapWithinTheYearAndClampTheDay)
{
    // Buttons: January 31 -> February 29 in 2000 and February 28 in 2001.
    SetGregorian("2000", 1, "31");
    QTest::mouseClick(&dlg.MonthUpButton(K::Gregorian), Qt::LeftButton);
    ExpectRows(dlg, {{K::Gregorian, "2000", "February", "29.000", kMiddleDot}});
    SetGregorian("2001", 1, "31");
    QTest::mouseClick(&dlg.MonthUpButton(K::Gregorian), Qt::LeftButton);
    ExpectRows(dlg, {{K::Gregorian, "2001", "February", "28.000", QString()}});
    // Keys: down from January wraps to December of the same year, up back again.
    QLineEdit& month = dlg.MonthEdit(K::Gregorian);
    QTest::keyClick(&month, Qt::Key_Down);
    QTest::keyClick(&month, Qt::Key_Down);
    ExpectRows(dlg, {{K::Gregorian, "2001", "December", "28.000", QString()}});
    QTest::keyClick(&month, Qt::Key_Up);
    ExpectRows(dlg, {{K::Gregorian, "2001", "January", "28.000", QString()}});
    QTest::mouseClick(&dlg.MonthDownButton(K::Gregorian), Qt::LeftButton);
    ExpectRows(dlg, {{K::Gregorian, "2001", "December", "28.000", QString()}});
    // Wheel: away from the user is the next month.
    auto wheel = [&](int dy) {
        QWheelEvent e(QPointF(5, 5), month.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, dy), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&month, &e);
    };
    wheel(120);
    ExpectRows(dlg, {{K::Gregorian, "2001", "January", "28.000", QString()}});
    wheel(-60);  // half a notch waits for the other half
    ExpectRows(dlg, {{K::Gregorian, "2001", "January", "28.000", QString()}});
    wheel(-60);
    wheel(-120);
    ExpectRows(dlg, {{K::Gregorian, "2001", "November", "28.000", QString()}});
    // Coptic Mesore 30 -> Epagomene, 6 days after a year y = 3 mod 4, else 5;
    // Epagomene -> Thoout of the same year.
    Enter(dlg.YearEdit(K::Coptic), QStringLiteral("1715"));
    while (dlg.Conversion().Calendar(K::Coptic).Month() != 12) dlg.StepMonth(K::Coptic, +1);
    Enter(dlg.DayEdit(K::Coptic), QStringLiteral("30"));
    dlg.StepMonth(K::Coptic, +1);
    ExpectRows(dlg, {{K::Coptic, "1715", "Epagomene", "6.000", kMiddleDot}});
    dlg.StepMonth(K::Coptic, -1);
    Enter(dlg.YearEdit(K::Coptic), QStringLiteral("1716"));
    dlg.StepMonth(K::Coptic, +1);
    ExpectRows(dlg, {{K::Coptic, "1716", "Epagomene", "5.000", QString()}});
    dlg.StepMonth(K::Coptic, +1);
    ExpectRows(dlg, {{K::Coptic, "1716", "Thoout", "5.000", QString()}});
    // Hebrew leap year 5760: Adar II follows Adar.
    Enter(dlg.YearEdit(K::Hebrew), QStringLiteral("5760"));
    while (dlg.Conversion().Calendar(K::Hebrew).Month() != 12) dlg.StepMonth(K::Hebrew, +1);
    dlg.StepMonth(K::Hebrew, +1);
    EXPECT_EQ(dlg.MonthEdit(K::Hebrew).text(), QStringLiteral("Adar II"));
    EXPECT_TRUE(messages.Texts.isEmpty()) << messages.Texts.join(QLatin1Char('|')).toStdString();
    // A step beyond the first valid instant (3000 BC January 1) is refused
    // with the range message and the instant stays.
    dlg.SetJD(625673.5L);
    ExpectRows(dlg, {{K::Hebrew, "761", "Kislev", "30.250", kPlusMinus}});
    dlg.StepMonth(K::Hebrew, -1);
    ASSERT_EQ(messages.Texts.size(), 1);
    EXPECT_EQ(messages.Texts[0].toStdString(), "625643.50 is not within the valid range of 625673.50..2816787.50");
    EXPECT_EQ(dlg.JD(), 625673.5L);
    ExpectRows(dlg, {{K::Hebrew, "761", "Kislev", "30.250", kPlusMinus}});
}

TEST_F(CalendarsDlgTest, ModesTimeShiftAndIntroduction)
{
    // OK mode: OK and Cancel, OK applies a pending entry and returns the instant.
    EXPECT_EQ(dlg.Buttons().buttons().size(), 2);
    ASSERT_NE(dlg.Buttons().button(QDialogButtonBox::Ok), nullptr);
    ASSERT_NE(dlg.Buttons().button(QDialogButtonBox::Cancel), nullptr);
    dlg.JDEdit().setText(QStringLiteral("2451545.25"));
    dlg.Buttons().button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.JD(), 2451545.25L);
    // A pending invalid entry keeps the dialog open with the message.
    {
        TCalendarsDlg d;
        d.ShowMessage = messages.Sink();
        d.DayEdit(K::Julian).setText(QStringLiteral("40"));
        d.Buttons().button(QDialogButtonBox::Ok)->click();
        EXPECT_NE(d.result(), QDialog::Accepted);
        ASSERT_EQ(messages.Texts.size(), 1);
        EXPECT_EQ(messages.Texts[0], QStringLiteral("Invalid calendar date (day number in Julian calendar)."));
    }
    // Close mode: one button that closes.
    TCalendarsDlg closeDlg;
    closeDlg.SetMode(TCalendarsDlgMode::Close);
    ASSERT_EQ(closeDlg.Buttons().buttons().size(), 1);
    EXPECT_EQ(closeDlg.Buttons().standardButton(closeDlg.Buttons().buttons()[0]), QDialogButtonBox::Close);

    // Time shift in seconds: one hour east shows 1 h later in every row.
    dlg.SetJD(2451544.5L);
    dlg.SetTimeShift(3600);
    EXPECT_EQ(dlg.DayEdit(K::Gregorian).text(), QStringLiteral("1.042"));
    EXPECT_EQ(dlg.DayEdit(K::Hebrew).text(), QStringLiteral("23.292"));
    EXPECT_THROW(dlg.SetTimeShift(43201), ECalendarRangeError);
    EXPECT_EQ(dlg.TimeShift(), 3600);
    dlg.SetTimeShift(0);

    // Reform date of Great Britain: 1752 September 2 (Julian) is followed by
    // September 14 (Gregorian), JD 2361221.5.
    dlg.SetIntroduction(2361221.5L);
    EXPECT_EQ(dlg.CaptionLabel(K::JulianGregorian).text(), QStringLiteral("Julian/Gregorian calendar (1752-09-14)"));
    dlg.SetJD(2361220.5L);
    ExpectRows(dlg, {{K::JulianGregorian, "1752", "September", "2.000", kMiddleDot}});
    try {
        dlg.SetIntroduction(2299160.4L);
        ADD_FAILURE() << "introduction before 1582-10-15 accepted";
    } catch (const ECalendarRangeError& e) {
        EXPECT_STREQ(e.what(), "Introduction of Gregorian calendar must be after 1582-10-15.");
    }
    EXPECT_EQ(dlg.Introduction(), 2361221.5L);
    EXPECT_THROW(dlg.SetJD(2816788.0L), ECalendarRangeError);
    EXPECT_EQ(dlg.JD(), 2361220.5L);
}

TEST(CalendarSelectDlgTest, NineLocalCalendars)
{
    test::App();
    TCalendarSelectDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Calendars"));
    const char* names[] = {"None",
                           "Julian / Gregorian calendar",
                           "Gregorian calendar (proleptic)",
                           "Julian calendar",
                           "Islamic calendar",
                           "Hebrew calendar",
                           "Egyptian calendar",
                           "Coptic calendar",
                           "Mayan calendar"};
    for (int i = 0; i < TCalendarSelectDlg::ItemCount; ++i)
        EXPECT_EQ(dlg.Button(i).text(), QString::fromLatin1(names[i]));
    EXPECT_EQ(dlg.ItemIndex(), 0);
    dlg.SetItemIndex(5);
    EXPECT_EQ(dlg.ItemIndex(), 5);
    EXPECT_TRUE(dlg.Button(5).isChecked());
    dlg.SetItemIndex(9);
    dlg.SetItemIndex(-1);
    EXPECT_EQ(dlg.ItemIndex(), 5);
    dlg.Button(8).setChecked(true);
    EXPECT_EQ(dlg.ItemIndex(), 8);
}

TEST(IntrGregCalDlgTest, ListsTheReformTableAndReturnsTheIntroduction)
{
    test::App();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = dir.filePath(QStringLiteral("user.db")).toStdString();
    {
        TSQLiteDB db(file);
        CreateUserSchema(db);
        TSQLStatement st = db.Prepare(
            "INSERT INTO IGCRules (ID, Code, Description, Introduction, IntroductionJD) VALUES (?1, ?2, ?3, ?4, ?5)");
        const std::tuple<int, const char*, const char*, const char*, double> rows[] = {
            {1, "GB", "Great Britain and colonies", "1752-09-14", 2361221.5},
            {2, "IT", "Italy, Spain, Portugal; Poland", "1582-10-15", 2299160.5},
            {3, "RU", "Russia", "1918-02-14", 2421638.5},
        };
        for (const auto& [id, code, desc, intro, jd] : rows) {
            st.BindAll({TSQLValue(std::int64_t{id}), TSQLValue(std::string(code)), TSQLValue(std::string(desc)),
                        TSQLValue(std::string(intro)), TSQLValue(jd)});
            st.Run();
        }
    }
    TIntrGregCalDlg dlg;
    test::TMessages messages;
    dlg.ShowMessage = messages.Sink();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Introduction of Gregorian Calendar"));
    ASSERT_TRUE(dlg.Open(file));
    const QTableWidget& t = dlg.Table();
    ASSERT_EQ(t.columnCount(), 2);
    EXPECT_EQ(t.horizontalHeaderItem(0)->text(), QStringLiteral("Description"));
    EXPECT_EQ(t.horizontalHeaderItem(1)->text(), QStringLiteral("Introduction"));
    ASSERT_EQ(t.rowCount(), 3);
    const char* ordered[] = {"1582-10-15", "1752-09-14", "1918-02-14"};
    for (int r = 0; r < 3; ++r) EXPECT_EQ(t.item(r, 1)->text(), QString::fromLatin1(ordered[r]));
    EXPECT_EQ(t.item(1, 0)->text(), QStringLiteral("Great Britain and colonies"));
    EXPECT_EQ(dlg.Introduction(), QStringLiteral("1582-10-15"));

    dlg.Select(QStringLiteral("1752-09-14"));
    EXPECT_EQ(dlg.Introduction(), QStringLiteral("1752-09-14"));
    dlg.OkButton().click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.Introduction(), QStringLiteral("1752-09-14"));
    // A text of no row selects the first.
    dlg.Select(QStringLiteral("garbage"));
    EXPECT_EQ(dlg.Introduction(), QStringLiteral("1582-10-15"));
    EXPECT_TRUE(messages.Texts.isEmpty());

    // A file that is not a database: the message, an empty list, OK disabled.
    const std::string bad = dir.filePath(QStringLiteral("bad.db")).toStdString();
    std::ofstream(bad) << std::string(4096, 'x');
    TIntrGregCalDlg empty;
    empty.ShowMessage = messages.Sink();
    EXPECT_FALSE(empty.Open(bad));
    ASSERT_EQ(messages.Texts.size(), 1);
    EXPECT_EQ(messages.Texts[0], QStringLiteral("Error opening database."));
    EXPECT_EQ(empty.Table().rowCount(), 0);
    EXPECT_TRUE(empty.Introduction().isEmpty());
    EXPECT_FALSE(empty.OkButton().isEnabled());
}

// The main window's "Calendar conversion..." opens the dialog with Close
// alone, at the current row's instant once there are results.
TEST(CalendarsCommandTest, OpensAtTheCurrentRow)
{
    test::App();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto form = std::make_unique<TMVMainForm>(dir.path().toStdString());
    test::TMessages messages;
    form->ShowMessage = messages.Sink();
    QAction* action = form->Action(QStringLiteral("actToolCalendars"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("Calendar conversion..."));
    EXPECT_TRUE(action->isEnabled());

    long double introduction = 0;
    auto open = [&] {
        long double jd = 0;
        int buttons = -1;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TCalendarsDlg*>(QApplication::activeModalWidget());
            if (d != nullptr) {
                jd = d->JD();
                introduction = d->Introduction();
                buttons = static_cast<int>(d->Buttons().buttons().size());
                d->reject();
            }
        });
        action->trigger();
        EXPECT_EQ(buttons, 1);
        return jd;
    };
    // Before any calculation: the dialog's start and the standard reform.
    EXPECT_EQ(open(), 2451544.5L);
    EXPECT_EQ(introduction, 2299160.5L);
    // The local Julian/Gregorian calendar's reform date goes along.
    form->Ephemeris().SetLocalCalendar(1);
    auto* local = dynamic_cast<TJulianGregorianCal*>(form->Ephemeris().LocalCalendarObject());
    ASSERT_NE(local, nullptr);
    local->SetIntroduction(2361221.5L);
    form->Recalculate();
    const TDateTimeList& list = form->Ephemeris().DateTimeList();
    ASSERT_GT(list.Count(), 1);
    form->Ephemeris().SetGridRowIndex(list.FirstIndex() + 1);
    EXPECT_EQ(open(), list.Items(list.FirstIndex() + 1));
    EXPECT_EQ(introduction, 2361221.5L);
    EXPECT_TRUE(messages.Texts.isEmpty()) << messages.Texts.join(QLatin1Char('|')).toStdString();
}

}  // namespace
}  // namespace mv
