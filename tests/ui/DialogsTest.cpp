// The settings dialogs of the result pane: ephemeris data (quantity and body
// rules), formatting, refraction and additional information.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "UiTestSupport.hpp"
#include "engine/Ephemeris.hpp"
#include "engine/Observer.hpp"
#include "sources/DEEphemeris.hpp"
#include "sources/FixStar.hpp"
#include "ui/AddInfoDlgs.hpp"
#include "ui/EphDataDlgs.hpp"
#include "ui/FormattingDlgs.hpp"
#include "ui/RefractionDlgs.hpp"

namespace mv {
namespace {

constexpr TBodySet Bit(std::int32_t id)
{
    return 1u << id;
}

TEST(EphDataDlg, QuantitiesAndBodies)
{
    test::App();
    TEphemeris eph(404, "");
    eph.SetEphMode(2);
    eph.SetNeedsRecalculation(false);
    test::TMessages messages;
    TEphDataDlg dlg(eph);
    dlg.ShowMessage = messages.Sink();
    dlg.LoadFrom(Bit(bVenus) | Bit(bMars), 0x7);
    EXPECT_TRUE(dlg.OkEnabled());
    EXPECT_TRUE(dlg.ColumnTicked(2));

    // No quantity ticked: quantity 0 of every chosen body.
    for (int c = 0; c < kColumnCount; ++c) dlg.SetColumnTicked(c, false);
    dlg.SetBodyTicked(bSun, true);
    TBodySet bodies = 0;
    std::uint16_t columns = 0xFFFF;
    dlg.StoreTo(bodies, columns);
    EXPECT_EQ(columns, 0);
    EXPECT_EQ(bodies, Bit(bVenus) | Bit(bMars) | Bit(bSun));
    for (std::int32_t id = 0; id < kBodyCount; ++id)
        for (std::int32_t c = 0; c < kColumnCount; ++c)
            EXPECT_EQ(eph.IsSelected(id, c), c == 0 && BodyInSet(bodies, id)) << id << " " << c;
    EXPECT_TRUE(eph.NeedsRecalculation());

    // No body ticked: OK is disabled.
    for (std::int32_t id : TEphDataDlg::kMajorBodies) dlg.SetBodyTicked(id, false);
    EXPECT_FALSE(dlg.OkEnabled());
    dlg.SetBodyTicked(bMoon, true);
    EXPECT_TRUE(dlg.OkEnabled());

    // An unassigned small body cannot be ticked.
    dlg.SetBodyTicked(bSmallBody2, true);
    EXPECT_FALSE(dlg.BodyTicked(bSmallBody2));
    ASSERT_EQ(messages.Texts.size(), 1);
    EXPECT_EQ(messages.Texts[0], QStringLiteral("An unassigned object can not be selected."));
}

TEST(EphDataDlg, LunarLibrationAndCancel)
{
    test::App();
    TEphemeris eph(404, "");
    eph.SetEphMode(3);
    eph.SetNeedsRecalculation(false);
    TEphDataDlg dlg(eph);
    dlg.LoadFrom(Bit(bMars), 0x3);
    EXPECT_TRUE(dlg.ReferenceEnabled());
    dlg.ChooseMode(9);
    EXPECT_EQ(eph.EphMode(), 9);  // at once, so that the captions follow
    for (std::int32_t id = 0; id < kBodyCount; ++id)
        if (id != bEMB && id != bNutation && id != bLibration) {
            EXPECT_EQ(dlg.BodyEnabled(id), id == bMoon) << id;
        }
    EXPECT_FALSE(dlg.ReferenceEnabled());
    // Quantities without a caption in this type are unticked and disabled.
    for (int c = 0; c < kColumnCount; ++c) {
        const bool captioned = !eph.ColumnCaption(c).empty();
        EXPECT_EQ(dlg.ColumnEnabled(c), captioned) << c;
        if (!captioned) {
            EXPECT_FALSE(dlg.ColumnTicked(c)) << c;
        }
    }
    // Cancel: the type and the state from before.
    dlg.Restore();
    EXPECT_EQ(eph.EphMode(), 3);
    EXPECT_FALSE(eph.NeedsRecalculation());
    // Results that were obsolete before the dialog stay obsolete.
    eph.SetNeedsRecalculation(true);
    dlg.LoadFrom(Bit(bMars), 0x3);
    dlg.ChooseMode(6);
    dlg.Restore();
    EXPECT_EQ(eph.EphMode(), 3);
    EXPECT_TRUE(eph.NeedsRecalculation());
}

TEST(EphDataDlg, SameFixedStarTwiceIsRefused)
{
    test::App();
    TEphemeris eph(404, "");
    test::TMessages messages;
    TEphDataDlg dlg(eph);
    dlg.ShowMessage = messages.Sink();
    dlg.LoadFrom(Bit(bMars), 0x1);
    TFixStar sirius;
    sirius.SetName("Sirius");
    EXPECT_TRUE(dlg.AssignFixedStar(0, sirius));
    EXPECT_TRUE(dlg.BodyTicked(bFixStar1));
    EXPECT_EQ(dlg.ReferenceList().itemText(14), QStringLiteral("Fixed Star 1 (Sirius)"));
    EXPECT_FALSE(dlg.AssignFixedStar(2, sirius));
    ASSERT_EQ(messages.Texts.size(), 1);
    EXPECT_EQ(messages.Texts[0], QStringLiteral("The selected object (Sirius) is already in list."));
    EXPECT_FALSE(dlg.BodyTicked(bFixStar3));
    // The same entry may take the same star again.
    EXPECT_TRUE(dlg.AssignFixedStar(0, sirius));
    // OK copies the star into the engine.
    TBodySet bodies = 0;
    std::uint16_t columns = 0;
    dlg.StoreTo(bodies, columns);
    EXPECT_EQ(eph.FixedStar(bFixStar1)->Name(), "Sirius");
    EXPECT_TRUE(eph.IsSelected(bFixStar1, 0));
}

TEST(FormattingDlg, DecimalAnglesDisableTheRightAscension)
{
    test::App();
    TEphemeris eph(404, "");
    eph.AngleFmt = 1;
    eph.DateTimeFmt = 0x80 | 2;  // the high bit is not part of the item
    TFormattingDlg dlg;
    dlg.LoadFrom(eph);
    EXPECT_FALSE(dlg.Group(TFormattingDlg::gRA).isEnabled());
    EXPECT_EQ(dlg.Item(TFormattingDlg::gDateTime), 2);
    dlg.SetItem(TFormattingDlg::gAngles, 0);
    EXPECT_TRUE(dlg.Group(TFormattingDlg::gRA).isEnabled());
    dlg.SetItem(TFormattingDlg::gRA, 1);
    dlg.SetItem(TFormattingDlg::gMoonDist, 2);
    eph.SetNeedsRecalculation(false);
    dlg.StoreTo(eph);
    EXPECT_EQ(eph.AngleFmt, 0);
    EXPECT_EQ(eph.RAFmt, 1);
    EXPECT_EQ(eph.MoonDistFmt, 2);
    EXPECT_FALSE(eph.NeedsRecalculation());
}

TEST(RefractionDlg, EntriesFallBackAndTheTableFollows)
{
    test::App();
    TEphemeris eph(404, "");
    eph.Observer().SetPressure(1013.4L);
    eph.Observer().SetTemperature(9.6L);
    TRefractionDlg dlg;
    dlg.LoadFrom(eph);
    EXPECT_EQ(dlg.PressureEdit().text(), QStringLiteral("1013 "));
    EXPECT_EQ(dlg.TemperatureEdit().text(), QStringLiteral("10 "));
    EXPECT_FALSE(dlg.Table().isEnabled());  // refraction is off
    // Meeus ch. 16 (Saemundsson, 1010 mbar, 10 C): 28.98' at the horizon,
    // scaled by P/1010; 1013 mbar gives 29.07'.
    EXPECT_EQ(dlg.Table().item(0, 1)->text(), QStringLiteral("29.1'"));
    EXPECT_EQ(dlg.Table().item(0, 0)->text(), QStringLiteral("0\u00b0 00'"));
    EXPECT_EQ(dlg.Table().item(2, 2)->text(), QStringLiteral("10\u00b0 00'"));
    const QString at10 = dlg.Table().item(2, 3)->text();

    struct TCase {
        const char* Pressure;
        const char* Temperature;
        int WantPressure;
        int WantTemperature;
    };
    const TCase cases[] = {
        {"1300", "10", 1013, 10},     // pressure above 1200: previous value
        {"849", "81", 1013, 10},      // both one step beyond their range
        {"850", "-80", 850, -80},     // both range ends
        {"  1200 ", "80", 1200, 80},  // blanks around the number
        {"abc", "", 1200, 80},        // no number
        {"1e3", "nan", 1200, 80},     // not an integer
        {"\u00e9", "20", 1200, 20},   // non-ASCII text
    };
    for (const TCase& c : cases) {
        dlg.PressureEdit().setText(QString::fromUtf8(c.Pressure));
        dlg.TemperatureEdit().setText(QString::fromUtf8(c.Temperature));
        dlg.CommitEdits();
        EXPECT_EQ(dlg.Pressure(), c.WantPressure) << c.Pressure;
        EXPECT_EQ(dlg.Temperature(), c.WantTemperature) << c.Temperature;
        EXPECT_EQ(dlg.PressureEdit().text(), QString::number(c.WantPressure) + QLatin1Char(' '));
    }
    dlg.PressureEdit().setText(QStringLiteral("1013"));
    dlg.TemperatureEdit().setText(QStringLiteral("10"));
    dlg.CommitEdits();
    EXPECT_EQ(dlg.Table().item(2, 3)->text(), at10);

    dlg.PressureEdit().setText(QStringLiteral("1300"));
    dlg.RefractionBox().setChecked(true);
    EXPECT_TRUE(dlg.Table().isEnabled());
    eph.SetNeedsRecalculation(false);
    dlg.StoreTo(eph);
    EXPECT_EQ(eph.Refraction(), 1);
    EXPECT_EQ(eph.Observer().Pressure(), 1013.0L);
    EXPECT_EQ(eph.Observer().Temperature(), 10.0L);
    EXPECT_TRUE(eph.NeedsRecalculation());
}

TEST(AddInfoDlg, LocalCalendarItemAndStore)
{
    test::App();
    TEphemeris eph(404, "");
    eph.SetGlobalSelected(12, true);
    TAddInfoDlg dlg;
    dlg.LoadFrom(eph);
    ASSERT_EQ(dlg.Items().count(), 16);
    EXPECT_EQ(dlg.Items().item(12)->text(), QStringLiteral("Equation of time"));
    EXPECT_EQ(dlg.Items().item(12)->checkState(), Qt::Checked);
    EXPECT_FALSE(dlg.Items().item(4)->flags() & Qt::ItemIsEnabled);
    eph.SetLocalCalendar(2);
    dlg.LoadFrom(eph);
    EXPECT_TRUE(dlg.Items().item(4)->flags() & Qt::ItemIsEnabled);
    dlg.Items().item(12)->setCheckState(Qt::Unchecked);
    dlg.Items().item(0)->setCheckState(Qt::Checked);
    dlg.StoreTo(eph);
    EXPECT_FALSE(eph.IsGlobalSelected(12));
    EXPECT_TRUE(eph.IsGlobalSelected(0));
}

TEST(EphDataDlg, PlanetaryEphemerisOfTheDataDirectory)
{
    test::App();
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("mv_ephdata_jpl_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path fixtures = fs::path(MV_SOURCE_DIR) / "tests/sources/data";
    fs::copy_file(fixtures / "de405_1999_2001_be.bin", dir / "lnxp1999.405");
    fs::copy_file(fixtures / "de405_2000_mixed.bsp", dir / "de405.bsp");
    fs::copy_file(fixtures / "de200_2000_be.bin", dir / "old200");
    std::vector<char> broken(9000, 0);
    broken[2843] = 7;  // DE7, no span
    std::ofstream(dir / "broken.eph", std::ios::binary).write(broken.data(), 9000);

    TEphemeris eph(404, dir.string());
    eph.SetNeedsRecalculation(false);
    test::TMessages messages;
    TEphDataDlg dlg(eph);
    dlg.ShowMessage = messages.Sink();
    dlg.LoadFrom(Bit(bMars), 0x1);
    QComboBox& list = dlg.Sources();
    ASSERT_EQ(list.count(), 4);
    EXPECT_EQ(list.itemText(0), QStringLiteral("DE404 (built-in series)"));
    EXPECT_EQ(list.itemText(1), QStringLiteral("DE200   1999-12-24 .. 2000-02-26"));
    EXPECT_EQ(list.itemText(2), QStringLiteral("DE405   1998-12-05 .. 2001-01-11"));
    EXPECT_EQ(list.itemText(3), QStringLiteral("DE405 (SPK)   1999-10-21 .. 2000-07-03"));
    EXPECT_EQ(list.currentIndex(), 0);
    EXPECT_EQ(dlg.SourceProblems(), QStringLiteral("broken.eph: Error reading ephemeris file header. (File: ") +
                                        QString::fromStdString(dir.string()) + QStringLiteral("/broken.eph)"));

    // OK gives the engine the chosen version.
    list.setCurrentIndex(3);
    TBodySet bodies = 0;
    std::uint16_t columns = 0;
    dlg.StoreTo(bodies, columns);
    EXPECT_EQ(eph.DENumber(), 405);
    EXPECT_TRUE(eph.Source().Kernel);
    EXPECT_TRUE(eph.NeedsRecalculation());
    // Opened again, the dialog shows it.
    dlg.LoadFrom(bodies, columns);
    EXPECT_EQ(list.currentIndex(), 3);

    // Files gone after the list was made: the reason, and the source stays.
    list.setCurrentIndex(1);
    fs::remove(dir / "old200");
    dlg.StoreTo(bodies, columns);
    EXPECT_EQ(eph.DENumber(), 405);
    ASSERT_EQ(messages.Texts.size(), 1);
    EXPECT_EQ(messages.Texts[0],
              QStringLiteral("Could not initialize ephemeris.\nNo JPL DE200 ephemeris in the directory.\n(") +
                  QString::fromStdString(dir.string()) + QStringLiteral("/)"));
    // The engine's source is listed even when its kernel has gone.
    fs::remove(dir / "de405.bsp");
    dlg.LoadFrom(bodies, columns);
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.currentText(), QStringLiteral("DE405 (SPK)   1999-10-21 .. 2000-07-03"));
    list.setCurrentIndex(0);
    dlg.StoreTo(bodies, columns);
    EXPECT_EQ(eph.DENumber(), 404);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace mv
