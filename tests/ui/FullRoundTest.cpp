// A full round through the desktop program: an example document opened from
// the command line, F9, and the grid's header and cells compared with what
// the command-line front end prints for the same document.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>

#include "UiTestSupport.hpp"
#include "engine/Ephemeris.hpp"
#include "store/Document.hpp"
#include "store/Paths.hpp"
#include "ui/EphemerisFrms.hpp"
#include "ui/MVMainForms.hpp"
#include "ui/ResultGrids.hpp"

namespace mv {
namespace {

namespace fs = std::filesystem;

// mvcli's tab-separated output: the header line, then one line per row.
std::vector<QStringList> MvcliTable(const fs::path& document)
{
    const QString mvcli = QCoreApplication::applicationDirPath() + QStringLiteral("/../mvcli");
    std::vector<QStringList> lines;
    if (!QFileInfo::exists(mvcli)) return lines;
    QProcess p;
    p.start(mvcli, {QStringLiteral("doc"), QString::fromStdString(document.string()), QStringLiteral("--format"),
                    QStringLiteral("tsv")});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines.push_back(line.split(QLatin1Char('\t')));
    return lines;
}

// The body name shown over a grid column (merged over the body's columns).
QString BodyOver(TResultGrid& g, int col)
{
    for (int c = col; c >= g.FixedCols(); --c)
        if (!g.Cell(c, 0).empty()) return QString::fromStdString(g.Cell(c, 0));
    return {};
}

TEST(FullRoundTest, ExampleDocumentF9GridEqualsMvcli)
{
    test::App();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path base(dir.path().toStdString());
    ASSERT_TRUE(InitPaths(base).Writable);
    const fs::path doc = base / "planets year.mv";
    fs::copy_file(fs::path(MV_SOURCE_DIR) / "data" / "documents" / "planets-year.mv", doc);

    // mvcli first: the desktop program writes the document back when it closes.
    const std::vector<QStringList> cli = MvcliTable(doc);
    if (cli.empty()) GTEST_SKIP() << "needs the built mvcli beside the tests";

    auto form = std::make_unique<TMVMainForm>(base.string());
    test::TMessages messages;
    form->ShowMessage = messages.Sink();
    form->AskYesNo = [](const QString&) { return false; };
    form->SetCommandLine({doc.string()});
    ASSERT_TRUE(test::ShowAndWaitStarted(*form));
    ASSERT_EQ(form->Documents().Files.FileName(), doc);
    form->Action(QStringLiteral("actEphemerisCalculate"))->trigger();
    EXPECT_FALSE(form->Ephemeris().NeedsRecalculation());
    EXPECT_TRUE(messages.Texts.isEmpty()) << messages.Texts.join(QStringLiteral("|")).toStdString();

    TResultGrid& g = form->EphemerisFrm().Grid();
    const int fixedRows = g.FixedRows();
    const int fixedCols = g.FixedCols();
    ASSERT_EQ(fixedRows, 2);
    // mvcli prints an index, the date/time, the JD and then the grid's other
    // columns; body columns are "body:caption" there and body over caption
    // in the grid. Every grid column is found in mvcli's header.
    const QStringList& header = cli[0];
    ASSERT_EQ(static_cast<int>(cli.size()) - 1, g.RowCount() - fixedRows);
    std::vector<qsizetype> source;
    for (int c = 0; c < g.ColCount(); ++c) {
        const QString caption = QString::fromStdString(g.Cell(c, 1)).trimmed();
        const QString name = c == 0          ? QStringLiteral("datetime")
                             : c < fixedCols ? caption
                                             : BodyOver(g, c) + QLatin1Char(':') + caption;
        source.push_back(header.indexOf(name));
        EXPECT_GE(source.back(), 0) << "grid column " << c << " \"" << name.toStdString() << "\" not in mvcli's header "
                                    << header.join(QLatin1Char('|')).toStdString();
    }
    // And no body column of mvcli is missing from the grid.
    EXPECT_EQ(header.filter(QStringLiteral(":")).size(), g.ColCount() - fixedCols);

    int compared = 0;
    int different = 0;
    for (int r = fixedRows; r < g.RowCount(); ++r) {
        const QStringList& line = cli[static_cast<std::size_t>(r - fixedRows + 1)];
        ASSERT_EQ(line.size(), header.size()) << "row " << r;
        for (int c = 0; c < g.ColCount(); ++c) {
            if (source[static_cast<std::size_t>(c)] < 0) continue;
            ++compared;
            const QString cell = QString::fromStdString(g.Cell(c, r));
            const QString expected = line[source[static_cast<std::size_t>(c)]];
            if (cell.trimmed() != expected.trimmed()) {
                ++different;
                ADD_FAILURE() << "row " << r << " column " << c << ": grid \"" << cell.toStdString() << "\", mvcli \""
                              << expected.toStdString() << "\"";
            }
        }
    }
    std::printf("cells compared with mvcli: %d, different: %d\n", compared, different);
    EXPECT_GT(compared, 100);
    form->close();
}

}  // namespace
}  // namespace mv
