// "Create from orbital elements..." in the Small Bodies dialog: searching the
// shipped element catalogues, picking objects, a run that writes a data file
// the index lists at once, Cancel, and bad input.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "CatalogUiSupport.hpp"
#include "UiTestSupport.hpp"
#include "sources/SBECS.hpp"
#include "ui/SmallBodiesDlgs.hpp"
#include "ui/SmallBodyMakerDlgs.hpp"

namespace fs = std::filesystem;

namespace mv {
namespace {

std::string Catalogs()
{
    return (fs::path(MV_SOURCE_DIR) / "data" / "smallbodies").string();
}

std::vector<std::string> FilesIn(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Heliocentric ICRS position (AU) of a minor planet at a JD TT from the Swiss
// Ephemeris reference file (columns qx qy qz).
bool ReferencePosition(int number, double jd, double q[3])
{
    std::ifstream in(fs::path(MV_SOURCE_DIR) / "tests" / "orbits" / "data" / "minor_planets_swe.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        double t = 0, h[3];
        int num = 0;
        s >> t >> num >> h[0] >> h[1] >> h[2] >> q[0] >> q[1] >> q[2];
        if (num == number && std::fabs(t - jd) < 1e-6) return true;
    }
    return false;
}

class SmallBodyMakerDlgTest : public ::testing::Test {
protected:
    SmallBodyMakerDlgTest() : dir_("sbmake") { test::App(); }
    fs::path Data() const { return dir_.Base() / "Data Files"; }
    test::TCatalogDir dir_;
    test::TMessages messages_;
};

TEST(SmallBodySpanTest, YearsJulianDatesAndCalendarDates)
{
    // clang-format off
    const struct { const char* Text; double JD; } good[] = {
        {"1800", 2378496.5}, {" 2200 ", 2524593.5}, {"2000.5", 2451727.5},   // 2000 is a leap year: 366 / 2 days
        {"2451545.0", 2451545.0}, {"2446470.9589", 2446470.9589},
        {"1986-02-09", 2446470.5}, {"1582-10-04", 2299159.5}, {"1582-10-15", 2299160.5}, {"-500", 1538432.5},
    };
    const char* bad[] = {"", "abc", "1800-13-01", "1582-10-10", "1900-02-29", "2000-02-30", "5000", "99999999",
                         "1e400", "nan", "1800 AD", "0-01-01"};
    // clang-format on
    for (const auto& g : good) {
        SCOPED_TRACE(g.Text);
        double jd = 0;
        ASSERT_TRUE(ParseSpanEnd(QString::fromLatin1(g.Text), jd));
        EXPECT_NEAR(jd, g.JD, 1e-6);
    }
    for (const char* b : bad) {
        double jd = 123;
        EXPECT_FALSE(ParseSpanEnd(QString::fromLatin1(b), jd)) << b;
        EXPECT_EQ(jd, 123) << b;
    }
}

TEST_F(SmallBodyMakerDlgTest, SearchingAndPicking)
{
    TSmallBodyMakerDlg dlg;
    dlg.ShowMessage = messages_.Sink();
    ASSERT_TRUE(dlg.Open(Catalogs(), dir_.DataDir())) << messages_.Texts.join(QLatin1Char('|')).toStdString();
    dlg.show();
    EXPECT_FALSE(dlg.CreateButton().isEnabled());  // nothing picked yet
    // Typed queries: the best match first, by number, name or designation.
    const struct {
        const char* Query;
        const char* First;
    } queries[] = {{"Ceres", "(1) Ceres"},
                   {"4", "(4) Vesta"},
                   {"1P", "1P/Halley"},
                   {"halley", "1P/Halley"},
                   {"C/1995 O1", "C/1995 O1 (Hale-Bopp)"},
                   {"Churyumov", "67P/Churyumov-Gerasimenko"}};
    for (const auto& q : queries) {
        SCOPED_TRACE(q.Query);
        dlg.SearchEdit().clear();
        QTest::keyClicks(&dlg.SearchEdit(), QString::fromLatin1(q.Query));
        ASSERT_FALSE(dlg.Found().empty());
        EXPECT_EQ(dlg.Found().front()->FullName, q.First);
        EXPECT_EQ(dlg.FoundList().rowCount(), static_cast<int>(dlg.Found().size()));
        EXPECT_EQ(dlg.FoundList().item(0, TSmallBodyMakerDlg::fcObject)->text().toStdString(), q.First);
    }
    // A broad query stops at the list's limit; nonsense and odd characters find nothing and do no harm.
    EXPECT_EQ(dlg.Search(QStringLiteral("a")), TSmallBodyMakerDlg::kMaxFound);
    for (const QString& text : {QString(), QStringLiteral("zzqqxx"), QStringLiteral("%"), QStringLiteral("' OR 1=1"),
                                QString(5000, QLatin1Char('z'))})
        EXPECT_EQ(dlg.Search(text), 0) << text.left(20).toStdString();
    EXPECT_EQ(dlg.FoundList().rowCount(), 0);

    // Picking: by double click and with "Add >"; an object is taken once.
    dlg.Search(QStringLiteral("Vesta"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const QRect cell = dlg.FoundList().visualItemRect(dlg.FoundList().item(0, 0));
    // A double click is a press, a release, then the double-click event on the same cell.
    QTest::mouseClick(dlg.FoundList().viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(dlg.FoundList().viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(dlg.Chosen().size(), 1u);
    dlg.Search(QStringLiteral("1P"));
    dlg.FoundList().selectRow(0);
    dlg.PickSelected();
    dlg.Pick(0);
    ASSERT_EQ(dlg.Chosen().size(), 2u);
    EXPECT_EQ(dlg.Chosen()[0]->FullName, "(4) Vesta");
    EXPECT_EQ(dlg.Chosen()[1]->FullName, "1P/Halley");
    EXPECT_EQ(dlg.ChosenList().rowCount(), 2);
    EXPECT_TRUE(dlg.CreateButton().isEnabled());
    dlg.Unpick(0);
    ASSERT_EQ(dlg.Chosen().size(), 1u);
    EXPECT_EQ(dlg.ChosenList().item(0, 0)->text(), QStringLiteral("1P/Halley"));
    dlg.Unpick(5);  // out of range: ignored
    EXPECT_EQ(dlg.Chosen().size(), 1u);
    EXPECT_TRUE(messages_.Texts.isEmpty()) << messages_.Texts.join(QLatin1Char('|')).toStdString();
}

TEST_F(SmallBodyMakerDlgTest, RunFromTheSmallBodiesDialogWritesAFileTheIndexListsAtOnce)
{
    ASSERT_TRUE(SyncSmallBodies(dir_.MvDb(), dir_.DataDir(), nullptr, messages_.Sink()));
    TSmallBodiesDlg dlg;
    dlg.ShowMessage = messages_.Sink();
    dlg.SetElementCatalogDir(Catalogs());
    ASSERT_TRUE(dlg.Open(dir_.MvDb(), dir_.DataDir()));
    EXPECT_EQ(dlg.CreateButton().text(), QStringLiteral("Create from orbital elements..."));
    ASSERT_TRUE(dlg.Index()->Rows().empty());

    bool ran = false, ok = false;
    std::size_t listedDuringMaker = 0;
    std::vector<double> shown;
    test::OnModal<TSmallBodyMakerDlg>([&](TSmallBodyMakerDlg& maker) {
        ran = true;
        QTest::keyClicks(&maker.SearchEdit(), QStringLiteral("Ceres"));
        maker.Pick(0);
        maker.FromEdit().setText(QStringLiteral("1999"));
        maker.ToEdit().setText(QStringLiteral("2001-06-30"));
        maker.ProgressShown = [&](double f) { shown.push_back(f); };
        QTest::mouseClick(&maker.CreateButton(), Qt::LeftButton);
        ok = !maker.Results().empty() && maker.Results().front().FileName == "Ceres.mvd";
        EXPECT_TRUE(maker.Status().text().startsWith(QStringLiteral("1 file written.")))
            << maker.Status().text().toStdString();
        EXPECT_EQ(maker.Progress().value(), maker.Progress().maximum());
        // The index behind the maker already lists the new object.
        listedDuringMaker = dlg.Index()->Rows().size();
        maker.reject();
    });
    dlg.CreateButton().click();
    ASSERT_TRUE(ran);
    ASSERT_TRUE(ok) << messages_.Texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(listedDuringMaker, 1u);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), 1.0);
    EXPECT_EQ(FilesIn(Data()), std::vector<std::string>{"Ceres.mvd"});
    ASSERT_EQ(dlg.Index()->Rows().size(), 1u);
    EXPECT_EQ(dlg.Index()->CurrentRow()->ObjName(), "Ceres");
    EXPECT_EQ(dlg.CellText(0, TSmallBodiesDlg::colObject), QStringLiteral("Ceres"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Small bodies [1 objects]"));

    // The file reads back through the container and puts Ceres where the
    // Swiss Ephemeris' asteroid file has it (another integration from older
    // orbits: within a few arcseconds).
    TSBEC body;
    ASSERT_TRUE(dlg.Choose(body));
    EXPECT_EQ(body.Name, "Ceres");
    EXPECT_LE(body.JDStart, 2451179.5 + 1e-6);  // 1999-01-01
    EXPECT_GE(body.JDEnd, 2452090.5 - 1e-6);    // 2001-06-30
    double worst = 0;
    for (double jd : {2451344.5, 2451544.5, 2451744.5, 2451944.5}) {
        double ref[3];
        ASSERT_TRUE(ReferencePosition(1, jd, ref)) << jd;
        TVector p{}, v{};
        body.StateAt(true, static_cast<Extended>(jd), p, v);
        const double r = std::sqrt(static_cast<double>(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]));
        const double rr = std::sqrt(ref[0] * ref[0] + ref[1] * ref[1] + ref[2] * ref[2]);
        double dot = 0;
        for (int i = 0; i < 3; ++i) dot += static_cast<double>(p[i]) * ref[i];
        const double angle = std::acos(std::min(1.0, dot / (r * rr))) * 206264.806;
        worst = std::max(worst, angle);
        EXPECT_NEAR(r, rr, 5e-5) << jd;
    }
    std::printf("Ceres from the dialog against the Swiss Ephemeris file, 1999-2001: largest %.3f\"\n", worst);
    EXPECT_LT(worst, 5.0);
    EXPECT_TRUE(messages_.Texts.isEmpty()) << messages_.Texts.join(QLatin1Char('|')).toStdString();
}

TEST_F(SmallBodyMakerDlgTest, CancelLeavesNoFile)
{
    TSmallBodyMakerDlg dlg;
    dlg.ShowMessage = messages_.Sink();
    ASSERT_TRUE(dlg.Open(Catalogs(), dir_.DataDir()));
    dlg.show();
    dlg.Search(QStringLiteral("Pallas"));
    dlg.Pick(0);
    dlg.Search(QStringLiteral("Ceres"));
    dlg.Pick(0);
    dlg.FromEdit().setText(QStringLiteral("1900"));
    dlg.ToEdit().setText(QStringLiteral("2100"));
    // Two centuries, cancelled with the button once the work is well under way (the last
    // object is then unfinished; an object completed before may stay as a whole file).
    int calls = 0;
    bool wasEnabled = false, inputsEnabled = true;
    dlg.ProgressShown = [&](double f) {
        ++calls;
        if (f > 0.75 && !dlg.Cancelled() && dlg.Running() && !wasEnabled) {
            wasEnabled = dlg.CancelButton().isEnabled();
            inputsEnabled = dlg.CreateButton().isEnabled() || dlg.SearchEdit().isEnabled();
            QTest::mouseClick(&dlg.CancelButton(), Qt::LeftButton);
        }
    };
    EXPECT_FALSE(dlg.Run());
    EXPECT_TRUE(wasEnabled);
    EXPECT_FALSE(inputsEnabled);  // the inputs are locked while the work runs
    EXPECT_GT(calls, 1);          // the dialog's events went on during the run
    EXPECT_TRUE(dlg.Cancelled());
    EXPECT_FALSE(dlg.Running());
    EXPECT_TRUE(dlg.Status().text().startsWith(QStringLiteral("Cancelled"))) << dlg.Status().text().toStdString();
    for (const TSmallBodyResult& r : dlg.Results())
        std::printf("completed before the cancel: %s\n", r.FileName.c_str());
    // No partial file: only whole files of objects completed before the cancel stay.
    std::vector<std::string> whole;
    for (const TSmallBodyResult& r : dlg.Results()) whole.push_back(r.FileName);
    std::sort(whole.begin(), whole.end());
    EXPECT_EQ(FilesIn(Data()), whole);
    EXPECT_LT(dlg.Results().size(), 2u);
    EXPECT_TRUE(messages_.Texts.isEmpty()) << messages_.Texts.join(QLatin1Char('|')).toStdString();
    // The controls are back; closing works again.
    EXPECT_TRUE(dlg.CreateButton().isEnabled());
    EXPECT_FALSE(dlg.CancelButton().isEnabled());
    dlg.reject();
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(SmallBodyMakerDlgTest, BadInputAndUnwritableDirectoryGiveMessages)
{
    const fs::path plain = dir_.Base() / "plain.txt";
    std::ofstream(plain) << "not a directory";
    const struct {
        const char* Case;
        std::string OutDir;
        const char* From;
        const char* To;
        const char* Step;
        bool Pick;
        const char* Message;  // its start
    } cases[] = {
        {"nothing picked", dir_.DataDir(), "1990", "2000", "", false, "Choose the objects to make first"},
        {"bad start", dir_.DataDir(), "yesterday", "2000", "", true, "The start of the span is not"},
        {"bad end", dir_.DataDir(), "1990", "2000-02-30", "", true, "The end of the span is not"},
        {"end before start", dir_.DataDir(), "2000", "1990", "", true, "The span must end after it begins."},
        {"empty span", dir_.DataDir(), "2000", "2000-01-01", "", true, "The span must end after it begins."},
        {"negative step", dir_.DataDir(), "1990", "2000", "-2", true, "The step must be a positive number"},
        {"step not a number", dir_.DataDir(), "1990", "2000", "weekly", true, "The step must be a positive number"},
        {"directory is a file", plain.string(), "1990", "2000", "", true, "The data directory cannot be written:"},
        {"directory below a file", (plain / "Data Files").string(), "1990", "2000", "", true,
         "The data directory cannot be written:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TSmallBodyMakerDlg dlg;
        test::TMessages messages;
        dlg.ShowMessage = messages.Sink();
        ASSERT_TRUE(dlg.Open(Catalogs(), c.OutDir));
        if (c.Pick) {
            dlg.Search(QStringLiteral("Juno"));
            dlg.Pick(0);
        }
        dlg.FromEdit().setText(QString::fromLatin1(c.From));
        dlg.ToEdit().setText(QString::fromLatin1(c.To));
        dlg.StepEdit().setText(QString::fromLatin1(c.Step));
        EXPECT_FALSE(dlg.Run());
        EXPECT_FALSE(dlg.Cancelled());
        ASSERT_EQ(messages.Texts.size(), 1);
        EXPECT_TRUE(messages.Texts.front().startsWith(QString::fromLatin1(c.Message)))
            << messages.Texts.front().toStdString();
        EXPECT_TRUE(dlg.Results().empty());
    }
    EXPECT_TRUE(FilesIn(Data()).empty());
    EXPECT_TRUE(fs::is_regular_file(plain));
    // A directory without write permission (meaningless for root, who may write anywhere).
    if (::geteuid() != 0) {
        const fs::path locked = dir_.Base() / "locked";
        fs::create_directories(locked);
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        TSmallBodyMakerDlg dlg;
        test::TMessages messages;
        dlg.ShowMessage = messages.Sink();
        ASSERT_TRUE(dlg.Open(Catalogs(), locked.string()));
        dlg.Search(QStringLiteral("Juno"));
        dlg.Pick(0);
        EXPECT_FALSE(dlg.Run());
        ASSERT_EQ(messages.Texts.size(), 1);
        EXPECT_TRUE(messages.Texts.front().startsWith(QStringLiteral("The data directory cannot be written:")));
        fs::permissions(locked, fs::perms::owner_all);
    }
}

TEST_F(SmallBodyMakerDlgTest, RefusedRunLeavesNoFile)
{
    // Comet Halley over two millennia at its own node step needs more nodes than a data file
    // holds: the maker refuses, the dialog says why, nothing is written.
    TSmallBodyMakerDlg dlg;
    dlg.ShowMessage = messages_.Sink();
    ASSERT_TRUE(dlg.Open(Catalogs(), dir_.DataDir()));
    dlg.Search(QStringLiteral("1P/Halley"));
    dlg.Pick(0);
    dlg.FromEdit().setText(QStringLiteral("1000"));
    dlg.ToEdit().setText(QStringLiteral("3000"));
    dlg.PerturbersBox().setCurrentIndex(dlg.PerturbersBox().findText(QStringLiteral("None (two-body motion)")));
    EXPECT_FALSE(dlg.Run());
    EXPECT_FALSE(dlg.Cancelled());
    ASSERT_EQ(messages_.Texts.size(), 1);
    EXPECT_TRUE(messages_.Texts.front().contains(QStringLiteral("Halley"))) << messages_.Texts.front().toStdString();
    std::printf("refused: %s\n", messages_.Texts.front().toStdString().c_str());
    EXPECT_TRUE(dlg.Results().empty());
    EXPECT_TRUE(FilesIn(Data()).empty());
    EXPECT_TRUE(dlg.CreateButton().isEnabled());
}

TEST_F(SmallBodyMakerDlgTest, MissingCataloguesGiveAMessage)
{
    ASSERT_TRUE(SyncSmallBodies(dir_.MvDb(), dir_.DataDir(), nullptr, messages_.Sink()));
    TSmallBodiesDlg dlg;
    dlg.ShowMessage = messages_.Sink();
    dlg.SetElementCatalogDir((dir_.Base() / "no catalogues here").string());
    ASSERT_TRUE(dlg.Open(dir_.MvDb(), dir_.DataDir()));
    dlg.CreateButton().click();  // the maker does not open: a message instead
    ASSERT_EQ(messages_.Texts.size(), 1);
    EXPECT_TRUE(messages_.Texts.front().startsWith(QStringLiteral("The element catalogues cannot be read:")))
        << messages_.Texts.front().toStdString();
    EXPECT_TRUE(FilesIn(Data()).empty());
}

}  // namespace
}  // namespace mv
