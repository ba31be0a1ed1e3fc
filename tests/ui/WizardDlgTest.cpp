// The new-ephemeris wizard on its own engine: page texts and buttons, the
// type's captions and presets, the views by type, the quantity and body sets
// handed back, the observer page's texts, the time page's checks and the
// body selection dialog's refusals.
#include "ui/WizardDlgs.hpp"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "UiTestSupport.hpp"
#include "common/Constants.hpp"
#include "engine/EphemerisTypes.hpp"
#include "engine/Observer.hpp"
#include "sources/FixStar.hpp"
#include "sources/SBECS.hpp"
#include "time/Calendars.hpp"
#include "ui/EphDataDlgs.hpp"
#include "ui/TimeDlgs.hpp"

namespace mv {
namespace {

TBodySet Set(std::initializer_list<std::int32_t> ids)
{
    TBodySet s = 0;
    for (std::int32_t id : ids) s |= 1u << id;
    return s;
}

class WizardDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wizard.ShowMessage = messages.Sink();
        // As the main window prepares it.
        wizard.SetType(2);
        wizard.SetQuantities(0x7);
        wizard.SetRefObject(bSun);
        wizard.SetBodies(Set({bMars, bMoon, bSun}));
        wizard.SetAvailableBodies(AvailableBodiesOf(2));
        TTimeDlgData time;
        time.TimeScale = 0;
        time.JD1 = "Today + 100";
        time.StepsA = 100;
        time.StepSize = "1d 0:00:00";
        wizard.SetTimeData(time);
    }
    QApplication& app = test::App();  // before any widget
    TEphemeris eph{404, std::string()};
    TWizardDlg wizard{eph};
    test::TMessages messages;
};

TEST_F(WizardDlgTest, PagesHeadersAndButtons)
{
    EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Create new ephemeris"));
    const char* captions[] = {"To &Start Page", "To &Last Page", "< &Back", "&Next >", "&Finish", "Cancel"};
    for (int b = 0; b < TWizardDlg::wbCount; ++b)
        EXPECT_EQ(wizard.Button(static_cast<TWizardDlg::TButton>(b)).text(), QString::fromLatin1(captions[b]));
    struct TPageText {
        const char* Title;
        const char* Subtitle;
    };
    const TPageText pages[] = {
        {"Ephemeris data",
         "This determines what kinds of data are calculated. For calculation of angular separations a reference "
         "object is needed."},
        {"Body selection", "This determines the bodies for which ephemeris data are calculated. "},
        {"Time", "This determines the time span and time interval for which ephemeris data are calculated."},
        {"Observer location", "The observer location is needed for the calculation of topocentric data."},
        {"Additional information", ""},
        {"Miscellaneous", ""},
    };
    wizard.show();
    std::vector<QImage> tiles;
    for (int p = 0; p < TWizardDlg::wpCount; ++p) {
        SCOPED_TRACE(p);
        QCoreApplication::processEvents();
        tiles.push_back(wizard.grab().toImage());
        ASSERT_EQ(wizard.CurrentPage(), p);
        EXPECT_EQ(wizard.findChild<QLabel*>(QStringLiteral("LTitle"))->text(), QString::fromLatin1(pages[p].Title));
        auto* subtitle = wizard.findChild<QLabel*>(QStringLiteral("LSubtitle"));
        EXPECT_EQ(subtitle->text(), QString::fromLatin1(pages[p].Subtitle));
        EXPECT_EQ(subtitle->isVisible(), *pages[p].Subtitle != '\0');
        EXPECT_TRUE(wizard.StepLabel(p).font().bold());
        const bool last = p == TWizardDlg::wpMiscellaneous;
        // The last page offers Back, Finish and Cancel only.
        EXPECT_EQ(wizard.Button(TWizardDlg::wbNext).isVisible(), !last);
        EXPECT_EQ(wizard.Button(TWizardDlg::wbToStart).isVisible(), !last);
        EXPECT_EQ(wizard.Button(TWizardDlg::wbToLast).isVisible(), !last);
        EXPECT_EQ(wizard.Button(TWizardDlg::wbFinish).isVisible(), last);
        EXPECT_TRUE(wizard.Button(TWizardDlg::wbCancel).isVisible());
        EXPECT_EQ(wizard.Button(TWizardDlg::wbBack).isEnabled(), p > 0);
        if (!last) QTest::mouseClick(&wizard.Button(TWizardDlg::wbNext), Qt::LeftButton);
    }
    // The step panel and the header in the wizard's blue (58, 110, 165).
    for (const char* name : {"StepPanel", "Header"}) {
        QWidget* w = wizard.findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr);
        const QImage image = w->grab().toImage();
        EXPECT_EQ(image.pixelColor(image.width() - 3, image.height() - 3), QColor(58, 110, 165)) << name;
    }
    // A contact sheet of the six pages (kept as the wizard's screenshot when
    // MV_SCREENSHOT_DIR names a directory).
    const QSize tile = tiles[0].size();
    QImage sheet(tile.width() * 3, tile.height() * 2, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        QPainter painter(&sheet);
        for (std::size_t i = 0; i < tiles.size(); ++i)
            painter.drawImage(static_cast<int>(i % 3) * tile.width(), static_cast<int>(i / 3) * tile.height(),
                              tiles[i]);
    }
    // Each page differs from the one before.
    for (std::size_t i = 1; i < tiles.size(); ++i) EXPECT_NE(tiles[i], tiles[i - 1]) << i;
    if (const char* out = std::getenv("MV_SCREENSHOT_DIR")) {
        EXPECT_TRUE(sheet.scaledToWidth(1500, Qt::SmoothTransformation)
                        .save(QString::fromLocal8Bit(out) + QStringLiteral("/wizard-pages.png")));
    }
    QTest::mouseClick(&wizard.Button(TWizardDlg::wbToStart), Qt::LeftButton);
    EXPECT_EQ(wizard.CurrentPage(), TWizardDlg::wpEphemerisData);
    QTest::mouseClick(&wizard.Button(TWizardDlg::wbToLast), Qt::LeftButton);
    EXPECT_EQ(wizard.CurrentPage(), TWizardDlg::wpMiscellaneous);
    wizard.hide();
}

TEST_F(WizardDlgTest, TypeSetsEngineCaptionsReferenceAndPresets)
{
    const std::vector<std::vector<std::int32_t>> presets = {{bMercury, bVenus, bEarth, bMars, bJupiter, bSaturn},
                                                            {bMercury, bVenus, bEarth, bMars, bJupiter, bSaturn},
                                                            {bSun, bMercury, bVenus, bMoon, bMars, bJupiter, bSaturn},
                                                            {bSun, bMercury, bVenus, bMoon, bMars, bJupiter, bSaturn},
                                                            {bSun, bMercury, bVenus, bMoon, bMars, bJupiter, bSaturn},
                                                            {bSun, bMercury, bVenus, bMoon, bMars, bJupiter, bSaturn},
                                                            {bSun, bMercury, bVenus, bMoon, bMars, bJupiter, bSaturn},
                                                            {bMercury, bVenus, bMars, bJupiter, bSaturn},
                                                            {bMoon},
                                                            {bMoon}};
    wizard.show();
    for (bool viewer : {true, false}) {
        wizard.SetViewerAvailable(viewer);
        for (std::int32_t type = 0; type < kEphModeCount; ++type) {
            SCOPED_TRACE(testing::Message() << "type " << type << " viewer " << viewer);
            wizard.ToStartPage();
            wizard.TypeList().setCurrentRow(type);  // as a click does
            EXPECT_EQ(eph.EphMode(), type);
            for (std::int32_t c = 0; c < kColumnCount; ++c) {
                const QListWidgetItem* item = wizard.QuantityList().item(c);
                EXPECT_EQ(item->text().toStdString(), eph.ColumnCaption(c));
                EXPECT_EQ((item->flags() & Qt::ItemIsEnabled) != 0, !eph.ColumnCaption(c).empty());
            }
            EXPECT_EQ(wizard.ReferenceList().parentWidget()->isEnabled(), type <= 6);
            // Next needs a quantity; the type's first one.
            wizard.QuantityList().item(0)->setCheckState(Qt::Checked);
            wizard.StarChartBox().setChecked(true);
            wizard.ViewBox().setChecked(true);
            ASSERT_TRUE(wizard.Next());
            TBodySet expected = 0;
            for (std::int32_t id : presets[static_cast<std::size_t>(type)]) expected |= 1u << id;
            EXPECT_EQ(wizard.Bodies(), expected);
            EXPECT_EQ(wizard.AvailableBodies(), AvailableBodiesOf(type));
            for (std::int32_t id : TEphDataDlg::kMajorBodies) {
                const QListWidgetItem* item = wizard.MajorList().item(
                    static_cast<int>(std::find(TEphDataDlg::kMajorBodies.begin(), TEphDataDlg::kMajorBodies.end(), id) -
                                     TEphDataDlg::kMajorBodies.begin()));
                EXPECT_EQ(item->checkState() == Qt::Checked, BodyInSet(expected, id)) << id;
                EXPECT_EQ((item->flags() & Qt::ItemIsEnabled) != 0, BodyInSet(AvailableBodiesOf(type), id)) << id;
            }
            // The views the type allows; a disabled one is not ticked and not handed back.
            const bool chart = type >= 2 && type <= 6, view = viewer && type <= 6;
            EXPECT_EQ(wizard.StarChartBox().isEnabled(), chart);
            EXPECT_EQ(wizard.ViewBox().isEnabled(), view);
            EXPECT_EQ(wizard.CreateStarChart(), chart);
            EXPECT_EQ(wizard.Create3DView(), view);
            wizard.ToLastPage();
            ASSERT_EQ(wizard.CurrentPage(), TWizardDlg::wpMiscellaneous);
            // A click on a disabled option does not tick it.
            for (QCheckBox* box : {&wizard.StarChartBox(), &wizard.ViewBox()}) {
                if (box->isEnabled()) continue;
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
                EXPECT_FALSE(box->isChecked());
            }
            if (type >= 8) {
                EXPECT_EQ(wizard.Bodies(), Set({bMoon}));
                EXPECT_FALSE(wizard.CreateStarChart());
                EXPECT_FALSE(wizard.Create3DView());
            }
        }
    }
}

TEST_F(WizardDlgTest, QuantityDisabledByTypeChangeIsNotHandedBack)
{
    // Every pair of types: all quantities ticked in the first, the type
    // changed to the second; the set holds only the second type's captions.
    int checked = 0;
    for (std::int32_t from = 0; from < kEphModeCount; ++from) {
        for (std::int32_t to = 0; to < kEphModeCount; ++to) {
            wizard.SetType(from);
            // Ticked as a user can: the enabled items.
            for (int c = 0; c < kColumnCount; ++c)
                if (wizard.QuantityList().item(c)->flags() & Qt::ItemIsEnabled)
                    wizard.QuantityList().item(c)->setCheckState(Qt::Checked);
            wizard.SetType(to);
            std::uint16_t expected = 0;
            for (int c = 0; c < kColumnCount; ++c)
                if (!eph.ColumnCaption(c).empty()) {
                    // Captions the first type lacked were never tickable there.
                    eph.SetEphMode(from);
                    const bool hadIt = !eph.ColumnCaption(c).empty();
                    eph.SetEphMode(to);
                    if (hadIt) expected = static_cast<std::uint16_t>(expected | (1u << c));
                } else {
                    ++checked;
                }
            EXPECT_EQ(wizard.Quantities(), expected) << from << " -> " << to;
            // Back to the first type: what was unticked stays unticked.
            wizard.SetType(from);
            EXPECT_EQ(wizard.Quantities() & ~expected, 0) << from << " -> " << to << " -> " << from;
        }
    }
    EXPECT_GT(checked, 0) << "some type has quantities without a caption";
    // No quantity: Next stays disabled on page 1.
    wizard.SetQuantities(0);
    EXPECT_FALSE(wizard.Button(TWizardDlg::wbNext).isEnabled());
    EXPECT_FALSE(wizard.Next());
    wizard.SetQuantities(0x800);
    EXPECT_EQ(wizard.Button(TWizardDlg::wbNext).isEnabled(), wizard.Quantities() != 0);
}

TEST_F(WizardDlgTest, ReferenceListNamesAndPositions)
{
    wizard.FixedStar(0).SetName("");
    wizard.FixedStar(1).SetName("Vega");
    wizard.RebuildReferenceList();
    QComboBox& ref = wizard.ReferenceList();
    ASSERT_EQ(ref.count(), 17);
    EXPECT_EQ(ref.itemText(0).toStdString(), eph.BodyName(bSun));
    EXPECT_EQ(ref.itemText(3).toStdString(), eph.BodyName(bEarth));
    EXPECT_EQ(ref.itemText(11), QStringLiteral("Small Body 1 (not assigned)"));
    EXPECT_EQ(ref.itemText(15), QStringLiteral("Fixed Star 2 (Vega)"));
    EXPECT_EQ(ref.itemText(14), QStringLiteral("Fixed Star 1 ()"));
    ref.setCurrentIndex(15);
    EXPECT_EQ(wizard.RefObject(), bFixStar2);
    wizard.SetRefObject(bMoon);
    EXPECT_EQ(ref.currentIndex(), 4);
    // Ids without a position leave it as it was.
    for (std::int32_t id : {2, 11, 12}) {
        wizard.SetRefObject(id);
        EXPECT_EQ(ref.currentIndex(), 4);
        EXPECT_EQ(wizard.RefObject(), bMoon);
    }
    // A rebuild keeps the position.
    wizard.RebuildReferenceList();
    EXPECT_EQ(ref.currentIndex(), 4);
}

TEST_F(WizardDlgTest, ObserverPageTexts)
{
    struct TZone {
        std::int32_t Seconds;
        const char* Text;
    };
    const TZone zones[] = {{0, "GMT"},           {19800, "GMT+5:30"}, {3600, "GMT+1:00"},
                           {-16200, "GMT-4:30"}, {-2700, "GMT-0:45"}, {43200, "GMT+12:00"}};
    for (const TZone& z : zones) EXPECT_EQ(TWizardDlg::ZoneText(z.Seconds), QString::fromLatin1(z.Text)) << z.Seconds;
    struct TElevation {
        long double Metres;
        const char* Text;
    };
    const TElevation elevations[] = {{9990, ""},      {12000, ""},    {9989.4L, "9989 m"}, {34.5L, "34 m"},
                                     {35.5L, "36 m"}, {-28, "-28 m"}, {0, "0 m"}};
    for (const TElevation& e : elevations)
        EXPECT_EQ(TWizardDlg::ElevationText(e.Metres), QString::fromLatin1(e.Text)) << static_cast<double>(e.Metres);
    const char* calendars[] = {"None",
                               "Julian/Gregorian calendar",
                               "Gregorian calendar (proleptic)",
                               "Julian calendar",
                               "Moslem calendar",
                               "Hebrew calendar",
                               "Egypian calendar",
                               "Coptic calendar",
                               "Mayan calendar"};
    for (int t = 0; t < 9; ++t) EXPECT_EQ(TWizardDlg::LocalCalendarText(t), QString::fromLatin1(calendars[t]));

    TObserverData o;
    o.SetPlace("Nowhere (Test)");
    o.SetGeoLatitude(52.5L * kDegToRad);
    o.SetGeoLongitude(-13.25L * kDegToRad);  // east
    o.SetGeoElevation(9990);
    o.SetStdTimeZone(19800);
    wizard.SetObserver(o);
    wizard.SetLocalCalendar(5);
    QTableWidget& g = wizard.ObserverGrid();
    const char* labels[] = {"Location",  "Geographic latitude", "Geographic longitude",
                            "Elevation", "Time zone",           "Local calendar"};
    const QString values[] = {QStringLiteral("Nowhere (Test)"), QStringLiteral("52° 30' 00'' N"),
                              QStringLiteral("13° 15' 00'' E"), QString(),
                              QStringLiteral("GMT+5:30"),       QStringLiteral("Hebrew calendar")};
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(g.item(r, 0)->text(), QString::fromLatin1(labels[r]));
        EXPECT_EQ(g.item(r, 1)->text(), values[r]) << r;
    }
    EXPECT_EQ(g.editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(WizardDlgTest, LocalCalendarItemFollowsThePlaceAtNext)
{
    wizard.SetLocalCalendar(1);
    QListWidgetItem* item = wizard.AddInfoList().item(gcLocalCalendar);
    EXPECT_EQ(item->text(), QStringLiteral("Local calendar"));
    EXPECT_TRUE(item->flags() & Qt::ItemIsEnabled);
    // A place without a local calendar from the location database.
    bool asked = false;
    wizard.SelectObserver = [&asked](TObserverData& o, std::int32_t& calendar, double& reform) {
        asked = true;
        o.SetPlace("Quito (Ecuador)");
        o.SetStdTimeZone(-18000);
        calendar = 0;
        reform = 2299160.5;
        return true;
    };
    wizard.ToLastPage();
    while (wizard.CurrentPage() > TWizardDlg::wpObserver) wizard.Back();
    ASSERT_EQ(wizard.CurrentPage(), TWizardDlg::wpObserver);
    wizard.ChangeButton().click();
    ASSERT_TRUE(asked);
    EXPECT_EQ(wizard.ObserverGrid().item(0, 1)->text(), QStringLiteral("Quito (Ecuador)"));
    EXPECT_EQ(wizard.ObserverGrid().item(4, 1)->text(), QStringLiteral("GMT-5:00"));
    EXPECT_EQ(wizard.ObserverGrid().item(5, 1)->text(), QStringLiteral("None"));
    EXPECT_EQ(wizard.LocalCalendar(), 0);
    EXPECT_TRUE(item->flags() & Qt::ItemIsEnabled);  // until Next
    ASSERT_TRUE(wizard.Next());
    EXPECT_FALSE(item->flags() & Qt::ItemIsEnabled);
    // A ticked item that a place made unavailable is not handed back.
    item->setCheckState(Qt::Checked);
    EXPECT_FALSE(wizard.AddInfo(gcLocalCalendar));
    for (int i = 0; i < kGlobalColumnCount; ++i) {
        if (i == gcLocalCalendar) continue;
        wizard.AddInfoList().item(i)->setCheckState(Qt::Checked);
        EXPECT_TRUE(wizard.AddInfo(i));
    }
}

TEST_F(WizardDlgTest, TimePageKeepsEveryInvalidEntryWithItsMessage)
{
    TTimeDlgData good;
    good.Definition = 0;
    good.TimeScale = 0;
    good.TimeShift = "StdTimeZone";
    good.JD0 = "Today";
    good.JD1 = "Today + 100";
    good.StepsA = 100;
    good.StepSize = "1d 0:00:00";
    using TSetup = std::function<void(TTimeSpanFrame&)>;
    auto text = [](QLineEdit& (TTimeSpanFrame::*edit)() const, const char* value) {
        return [edit, value](TTimeSpanFrame& f) { (f.*edit)().setText(QString::fromUtf8(value)); };
    };
    auto def = [](int n) { return [n](TTimeSpanFrame& f) { f.DefinitionButton(n).setChecked(true); }; };
    struct TCase {
        std::vector<TSetup> Setup;
        const char* Message;
    };
    const TCase cases[] = {
        {{[](TTimeSpanFrame& f) { f.StepsAEdit().setValue(1025); }}, "Number of steps out of range (0..1024)"},
        {{text(&TTimeSpanFrame::TimeShiftEdit, "Elsewhere")}, "Time shift: Error in expression."},
        {{text(&TTimeSpanFrame::TimeShiftEdit, "13:00")}, "Time shift out of range (-0.5 .. 0.5)."},
        {{text(&TTimeSpanFrame::StepSizeEdit, "fortnight")}, "Step size: Error in expression."},
        {{text(&TTimeSpanFrame::StepSizeEdit, "0")}, "Step size must be greater than zero."},
        {{text(&TTimeSpanFrame::StepSizeEdit, "100001")}, "Step size out of range (maximum is 100000)."},
        {{text(&TTimeSpanFrame::JD0Edit, "Tuesday")}, "Start time: Error in expression."},
        {{text(&TTimeSpanFrame::JD0Edit, "J2000 + 1000000000")},
         "Start time (1002451545.00) out of range (625673.50 .. 2816787.50)\r\nor invalid date/time statement."},
        {{def(1), text(&TTimeSpanFrame::JD1Edit, "Someday")}, "End time: Error in expression."},
        {{def(1), text(&TTimeSpanFrame::JD1Edit, "100")},
         "End time (100.00) out of range (625673.50 .. 2816787.50)\r\nor invalid date/time statement."},
        {{def(1), text(&TTimeSpanFrame::StepSizeEdit, "hour"), text(&TTimeSpanFrame::JD0Edit, "J2000"),
          text(&TTimeSpanFrame::JD1Edit, "J2000 + 100")},
         "The current settings requires 2400 steps while the maximum number of steps is 1024."},
        {{text(&TTimeSpanFrame::GoToEdit, "Later")}, "Go to: Error in expression."},
        {{text(&TTimeSpanFrame::GoToEdit, "5000000")},
         "Go to: Time (5000000.00) out of range (625673.50 .. 2816787.50)\r\nor invalid date/time statement."},
        {{text(&TTimeSpanFrame::JD0Edit, "625674.5"), [](TTimeSpanFrame& f) { f.StepsBEdit().setValue(2); }},
         "The current settings exceeds the valid time range (625673.50 .. 2816787.50)"},
        {{def(2), [](TTimeSpanFrame& f) { f.DiscreteEdit().setPlainText(QStringLiteral("// nothing\n")); }},
         "The list must contain at least one item."},
        {{def(2), [](TTimeSpanFrame& f) { f.DiscreteEdit().setPlainText(QStringLiteral("2000-01-01\nJ2000 + 1\n")); }},
         "Error in date/time expression."},
        {{def(2), [](TTimeSpanFrame& f) { f.DiscreteEdit().setPlainText(QStringLiteral("3000000\n")); }},
         "Time value (3000000.00) out of range (625673.50 .. 2816787.50)\r\nor invalid date/time statement."},
    };
    ASSERT_TRUE(wizard.Next());
    ASSERT_TRUE(wizard.Next());
    ASSERT_EQ(wizard.CurrentPage(), TWizardDlg::wpTime);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message);
        wizard.SetTimeData(good);
        for (const TSetup& s : c.Setup) s(wizard.TimeFrame());
        for (TWizardDlg::TButton b :
             {TWizardDlg::wbNext, TWizardDlg::wbBack, TWizardDlg::wbToStart, TWizardDlg::wbToLast}) {
            messages.Texts.clear();
            wizard.Button(b).click();
            EXPECT_EQ(wizard.CurrentPage(), TWizardDlg::wpTime) << b;
            ASSERT_EQ(messages.Texts.size(), 1) << b;
            EXPECT_EQ(messages.Texts[0].toStdString(), c.Message);
        }
    }
    // Good data leave the page both ways.
    messages.Texts.clear();
    wizard.SetTimeData(good);
    EXPECT_TRUE(wizard.Next());
    EXPECT_TRUE(wizard.Back());
    EXPECT_TRUE(wizard.Back());
    EXPECT_TRUE(messages.Texts.isEmpty());
    EXPECT_EQ(wizard.TimeData(), good);
}

TEST_F(WizardDlgTest, BackToPageOneReplacesTheBodySetAndMoreChoices)
{
    wizard.ExecBodySelection = [](TBodySelectionDlg& d) {
        TFixStar star;
        star.SetName("Sirius");
        EXPECT_TRUE(d.AssignFixedStar(0, star));
        d.SetBodyTicked(bUranus, true);
        return true;
    };
    ASSERT_TRUE(wizard.Next());
    wizard.MoreButton().click();
    EXPECT_TRUE(BodyInSet(wizard.Bodies(), bFixStar1));
    EXPECT_TRUE(BodyInSet(wizard.Bodies(), bUranus));
    EXPECT_EQ(wizard.FixedStar(0).Name(), "Sirius");
    EXPECT_EQ(wizard.ReferenceList().itemText(14), QStringLiteral("Fixed Star 1 (Sirius)"));
    ASSERT_TRUE(wizard.Back());
    ASSERT_TRUE(wizard.Next());
    EXPECT_EQ(wizard.Bodies(), TWizardDlg::PresetBodies(2));
    EXPECT_FALSE(BodyInSet(wizard.Bodies(), bFixStar1));
    // A click on a major body keeps the stars and small bodies of the set.
    wizard.MoreButton().click();
    ASSERT_TRUE(BodyInSet(wizard.Bodies(), bFixStar1));
    wizard.MajorList().item(0)->setCheckState(Qt::Unchecked);  // the Sun
    EXPECT_FALSE(BodyInSet(wizard.Bodies(), bSun));
    EXPECT_TRUE(BodyInSet(wizard.Bodies(), bFixStar1));
    // An empty set keeps Next disabled.
    wizard.ExecBodySelection = [](TBodySelectionDlg& d) {
        for (std::int32_t id = 0; id < kBodyCount; ++id) d.SetBodyTicked(id, false);
        EXPECT_FALSE(d.OkButton().isEnabled());
        return true;
    };
    wizard.MoreButton().click();
    EXPECT_EQ(wizard.Bodies(), 0u);
    EXPECT_FALSE(wizard.Button(TWizardDlg::wbNext).isEnabled());
    EXPECT_FALSE(wizard.Next());
}

TEST_F(WizardDlgTest, FinishNeedsABodyTheTypeCanCalculate)
{
    // Only an unnamed fixed star: nothing to calculate.
    wizard.ExecBodySelection = [](TBodySelectionDlg& d) {
        for (std::int32_t id : TEphDataDlg::kMajorBodies) d.SetBodyTicked(id, false);
        d.FixedStar(0).SetName("");
        d.RefreshEntries();
        d.SetBodyTicked(bFixStar1, true);
        EXPECT_EQ(d.EntryText(bFixStar1), QStringLiteral("1: not assigned"));
        return true;
    };
    ASSERT_TRUE(wizard.Next());
    wizard.MoreButton().click();
    ASSERT_EQ(wizard.Bodies(), Set({bFixStar1}));
    wizard.ToLastPage();
    ASSERT_EQ(wizard.CurrentPage(), TWizardDlg::wpMiscellaneous);
    wizard.setResult(QDialog::Rejected);
    wizard.Button(TWizardDlg::wbFinish).click();
    ASSERT_EQ(messages.Texts.size(), 1);
    EXPECT_EQ(messages.Texts[0],
              QStringLiteral("None of the chosen bodies can be calculated for this ephemeris type."));
    EXPECT_EQ(wizard.result(), QDialog::Rejected);
    // With the star named it can.
    wizard.FixedStar(0).SetName("Sirius");
    messages.Texts.clear();
    wizard.Button(TWizardDlg::wbFinish).click();
    EXPECT_TRUE(messages.Texts.isEmpty());
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
}

TEST(BodySelectionDlgTest, RefusalsEntriesAndOk)
{
    test::App();
    TBodySelectionDlg d;
    test::TMessages messages;
    d.ShowMessage = messages.Sink();
    for (int k = 0; k < 3; ++k) d.FixedStar(k).SetName(k == 1 ? "Vega" : "");
    d.RefreshEntries();
    d.SetAvailableBodies(AvailableBodiesOf(4));
    d.SetBodies(Set({bMoon}));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Body selection"));
    EXPECT_EQ(d.EntryText(bSmallBody2), QStringLiteral("2: not assigned"));
    EXPECT_EQ(d.EntryText(bFixStar1), QStringLiteral("1: not assigned"));
    EXPECT_EQ(d.EntryText(bFixStar2), QStringLiteral("2: Vega"));
    EXPECT_TRUE(d.OkButton().isEnabled());

    // An unassigned small body cannot be ticked.
    d.SetBodyTicked(bSmallBody1, true);
    ASSERT_EQ(messages.Texts.size(), 1);
    EXPECT_EQ(messages.Texts[0], QStringLiteral("An unassigned object can not be selected."));
    EXPECT_FALSE(d.BodyTicked(bSmallBody1));
    EXPECT_EQ(d.Bodies(), Set({bMoon}));

    // A star that another entry holds is refused; the entries stay.
    messages.Texts.clear();
    d.FixedStarList().setCurrentRow(2);
    d.SelectFixedStar = [](TFixStar& star) {
        star.SetName("Vega");
        return true;
    };
    d.FixedStarButton().click();
    ASSERT_EQ(messages.Texts.size(), 1);
    EXPECT_EQ(messages.Texts[0], QStringLiteral("The selected object (Vega) is already in list."));
    EXPECT_EQ(d.EntryText(bFixStar3), QStringLiteral("3: not assigned"));
    EXPECT_FALSE(d.BodyTicked(bFixStar3));
    // Another star goes into the selected entry, ticked.
    messages.Texts.clear();
    d.SelectFixedStar = [](TFixStar& star) {
        star.SetName("Deneb");
        return true;
    };
    d.FixedStarButton().click();
    EXPECT_TRUE(messages.Texts.isEmpty());
    EXPECT_EQ(d.EntryText(bFixStar3), QStringLiteral("3: Deneb"));
    EXPECT_EQ(d.Bodies(), Set({bMoon, bFixStar3}));

    // Bodies not offered cannot be ticked; an empty set disables OK.
    d.SetAvailableBodies(AvailableBodiesOf(8));
    EXPECT_FALSE(d.BodyEnabled(bFixStar3));
    EXPECT_FALSE(d.BodyEnabled(bSun));
    d.SetBodyTicked(bSun, true);
    EXPECT_FALSE(d.BodyTicked(bSun));
    d.SetAvailableBodies(AvailableBodiesOf(4));
    d.SetBodyTicked(bMoon, false);
    d.SetBodyTicked(bFixStar3, false);
    EXPECT_EQ(d.Bodies(), 0u);
    EXPECT_FALSE(d.OkButton().isEnabled());
    d.SetBodyTicked(bPluto, true);
    EXPECT_TRUE(d.OkButton().isEnabled());
}

}  // namespace
}  // namespace mv
