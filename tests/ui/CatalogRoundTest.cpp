// A full round through the catalogue dialogs of the real program: Berlin
// chosen in the location database (the observer command), Sirius in the star
// browser and a small body from the index (both from the ephemeris data
// dialog), F9; the grid then equals what mvcli table prints for the same
// request when mvcli takes the place, the star and the small body from the
// catalogues itself (--place, --star N=HR, --small-body).
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <memory>

#include "CatalogUiSupport.hpp"
#include "ProgramRuns.hpp"
#include "UiTestSupport.hpp"
#include "engine/Ephemeris.hpp"
#include "engine/Observer.hpp"
#include "sources/FixStar.hpp"
#include "sources/SBECS.hpp"
#include "store/Paths.hpp"
#include "ui/EphDataDlgs.hpp"
#include "ui/EphemerisFrms.hpp"
#include "ui/FixStarDlgs.hpp"
#include "ui/MVMainForms.hpp"
#include "ui/ObserverDlgs.hpp"
#include "ui/ResultGrids.hpp"
#include "ui/SmallBodiesDlgs.hpp"

namespace mv {
namespace {

namespace fs = std::filesystem;

QString BodyOver(TResultGrid& g, int col)
{
    for (int c = col; c >= g.FixedCols(); --c)
        if (!g.Cell(c, 0).empty()) return QString::fromStdString(g.Cell(c, 0));
    return {};
}

TEST(CatalogRoundTest, ChosenFromTheCataloguesGridEqualsMvcli)
{
    test::App();
    const QString mvcli = QCoreApplication::applicationDirPath() + QStringLiteral("/../mvcli");
    if (!QFileInfo::exists(mvcli)) GTEST_SKIP() << "needs the built mvcli beside the tests";
    test::TCatalogDir dir("round");
    ASSERT_TRUE(InitPaths(dir.Base()).Writable);
    test::WriteBodyFile(dir.Base() / "Data Files" / "Vesta.mvd",
                        {"4 Vesta", 0, 4, 45000.25, {"CLASS = Main-belt", "H = 3.2", "G = 0.32"}, 2.36});

    auto form = std::make_unique<TMVMainForm>(dir.Base().string());
    test::TMessages messages;
    form->ShowMessage = messages.Sink();
    form->AskYesNo = [](const QString&) { return false; };
    ASSERT_TRUE(test::ShowAndWaitStarted(*form));

    // The observer command: Berlin (Germany) from the location database.
    bool observerSeen = false;
    test::OnModal<TObserverDlg>([&observerSeen](TObserverDlg& d) {
        observerSeen = true;
        d.Search(QStringLiteral("Berlin"));
        while (d.List()->CurrentPlace() != nullptr && d.List()->CurrentPlace()->Country != "Germany")
            d.MoveTo(d.List()->Current() + 1);
        d.accept();
    });
    form->Action(QStringLiteral("actEphemerisObserver"))->trigger();
    ASSERT_TRUE(observerSeen);
    EXPECT_EQ(form->Ephemeris().Observer().Place(), "Berlin (Germany)");
    EXPECT_EQ(form->Ephemeris().Observer().StdTimeZone(), 3600);

    // The ephemeris data dialog: horizontal coordinates of the Sun, Sirius and Vesta.
    bool dataSeen = false, starSeen = false, bodySeen = false;
    test::OnModal<TEphDataDlg>([&](TEphDataDlg& d) {
        dataSeen = true;
        d.ChooseMode(6);
        test::OnModal<TFixStarDlg>([&starSeen](TFixStarDlg& s) {
            starSeen = s.Search(QStringLiteral("Sirius"));
            s.accept();
        });
        TFixStar star;
        if (d.SelectFixedStar && d.SelectFixedStar(star)) d.AssignFixedStar(0, star);
        test::OnModal<TSmallBodiesDlg>([&bodySeen](TSmallBodiesDlg& b) {
            b.Search(QStringLiteral("Vesta"));
            bodySeen = b.Index() != nullptr && b.Index()->CurrentRow() != nullptr;
            b.accept();
        });
        TSBEC body;
        if (d.SelectSmallBody && d.SelectSmallBody(body)) d.AssignSmallBody(0, body);
        for (std::int32_t id : TEphDataDlg::kMajorBodies) d.SetBodyTicked(id, id == bSun);
        for (std::int32_t c = 0; c < kColumnCount; ++c) d.SetColumnTicked(c, true);
        d.accept();
    });
    form->Action(QStringLiteral("actEphemerisData"))->trigger();
    ASSERT_TRUE(dataSeen && starSeen && bodySeen);
    TEphemeris& eph = form->Ephemeris();
    EXPECT_EQ(eph.FixedStar(bFixStar1)->Name(), "Sirius");
    EXPECT_EQ(eph.FixedStar(bFixStar1)->HR(), 2491);
    EXPECT_TRUE(eph.SmallBody(bSmallBody1)->Assigned);
    EXPECT_EQ(eph.SmallBody(bSmallBody1)->Name, "4 Vesta");
    ASSERT_FALSE(eph.NeedsRecalculation());
    EXPECT_TRUE(messages.Texts.isEmpty()) << messages.Texts.join(QLatin1Char('|')).toStdString();

    // The same request for mvcli: the document for the list and the settings,
    // the bodies and quantities of the grid, the catalogue choices by name.
    const fs::path doc = dir.Base() / "round.mv";
    ASSERT_TRUE(form->SaveFileAs(doc));
    QStringList bodies;
    for (std::int32_t id = 0; id < kBodyCount; ++id)
        if (BodyInSet(form->EphemerisFrm().ShownBodies(), id)) bodies << QString::number(id);
    // Every quantity of the type was ticked: mvcli's default is the same,
    // each body's applicable quantities.
    ASSERT_EQ(bodies, (QStringList{QString::number(bSun), QString::number(bSmallBody1), QString::number(bFixStar1)}));
    QProcess p;
    p.start(mvcli, {QStringLiteral("table"), QStringLiteral("--doc"), QString::fromStdString(doc.string()),
                    QStringLiteral("--bodies"), bodies.join(QLatin1Char(',')), QStringLiteral("--place"),
                    QStringLiteral("Berlin (Germany)"), QStringLiteral("--star"), QStringLiteral("1=2491"),
                    QStringLiteral("--small-body"), QStringLiteral("1=Vesta.mvd"), QStringLiteral("--data-dir"),
                    QString::fromStdString((dir.Base() / "Data Files").string()), QStringLiteral("--format"),
                    QStringLiteral("tsv")});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const std::vector<QStringList> cli = test::TsvRows(QString::fromUtf8(p.readAllStandardOutput()));
    ASSERT_GE(cli.size(), 2u);

    TResultGrid& g = form->EphemerisFrm().Grid();
    const int fixedRows = g.FixedRows();
    const int fixedCols = g.FixedCols();
    const QStringList& header = cli[0];
    ASSERT_EQ(static_cast<int>(cli.size()) - 1, g.RowCount() - fixedRows);
    std::vector<qsizetype> source;
    QStringList bodyNames;
    for (int c = 0; c < g.ColCount(); ++c) {
        const QString caption = QString::fromStdString(g.Cell(c, 1)).trimmed();
        const QString name = c == 0          ? QStringLiteral("datetime")
                             : c < fixedCols ? caption
                                             : BodyOver(g, c) + QLatin1Char(':') + caption;
        if (c >= fixedCols && !bodyNames.contains(BodyOver(g, c))) bodyNames << BodyOver(g, c);
        source.push_back(header.indexOf(name));
        EXPECT_GE(source.back(), 0) << "grid column \"" << name.toStdString() << "\" not in mvcli's header "
                                    << header.join(QLatin1Char('|')).toStdString();
    }
    // mvcli's body columns that the grid leaves out (quantities a body does
    // not have, e.g. a star's distance) are empty in every row.
    int leftOut = 0;
    for (qsizetype h = 0; h < header.size(); ++h) {
        if (!header[h].contains(QLatin1Char(':')) || std::find(source.begin(), source.end(), h) != source.end())
            continue;
        ++leftOut;
        for (std::size_t r = 1; r < cli.size(); ++r)
            EXPECT_TRUE(cli[r][h].trimmed().isEmpty()) << header[h].toStdString() << " row " << r;
    }
    EXPECT_EQ(header.filter(QStringLiteral(":")).size() - leftOut, g.ColCount() - fixedCols);
    EXPECT_EQ(bodyNames.size(), 3) << bodyNames.join(QLatin1Char('|')).toStdString();
    int compared = 0, different = 0;
    for (int r = fixedRows; r < g.RowCount(); ++r) {
        const QStringList& line = cli[static_cast<std::size_t>(r - fixedRows + 1)];
        ASSERT_EQ(line.size(), header.size());
        for (int c = 0; c < g.ColCount(); ++c) {
            if (source[static_cast<std::size_t>(c)] < 0) continue;
            ++compared;
            const QString cell = QString::fromStdString(g.Cell(c, r)).trimmed();
            const QString expected = line[source[static_cast<std::size_t>(c)]].trimmed();
            if (cell != expected) {
                ++different;
                ADD_FAILURE() << "row " << r << " column " << c << ": grid \"" << cell.toStdString() << "\", mvcli \""
                              << expected.toStdString() << "\"";
            }
        }
    }
    std::printf("catalogue round: %s; cells compared with mvcli: %d, different: %d\n",
                bodyNames.join(QStringLiteral(", ")).toStdString().c_str(), compared, different);
    EXPECT_GT(compared, 300);
    form->close();
}

}  // namespace
}  // namespace mv
