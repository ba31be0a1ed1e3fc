// The real desktop program under Xvfb: started with an example document
// whose path holds spaces and --screenshot, it writes a PNG of the window's
// size that is not blank; a second start without a document restores the
// state the first one left in "mv.ini".
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "ProgramRuns.hpp"
#include "UiTestSupport.hpp"
#include "store/Document.hpp"
#include "store/FreeBase.hpp"

namespace mv {
namespace {

namespace fs = std::filesystem;

int DistinctColours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

TEST(EndToEndTest, ScreenshotAndStateRestoredAtSecondStart)
{
    test::App();
    if (test::DesktopProgram().isEmpty()) GTEST_SKIP() << "needs the built program";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path base(dir.path().toStdString());
    const fs::path doc = base / "My Documents" / "sun today.mv";
    fs::create_directories(doc.parent_path());
    fs::copy_file(fs::path(MV_SOURCE_DIR) / "data" / "documents" / "sun-today.mv", doc);
    const fs::path programDir = base / "program dir";

    auto run = [&](const QString& shot, const QStringList& extra) {
        const test::TProgramRun r = test::RunDesktop(
            QString::fromStdString(programDir.string()),
            QStringList{QStringLiteral("--screenshot"), shot, QStringLiteral("--size"), QStringLiteral("900x640")} +
                extra);
        EXPECT_TRUE(r.Finished);
        EXPECT_EQ(r.ExitCode, 0) << r.Errors.toStdString();
    };

    const QString shot1 = dir.filePath(QStringLiteral("first.png"));
    run(shot1, {QString::fromStdString(doc.string())});
    QImage image(shot1);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(900, 640));
    const int colours = DistinctColours(image);
    std::printf("distinct colours in the screenshot: %d\n", colours);
    EXPECT_GT(colours, 8);  // a window with a filled grid, not a blank area

    // The first start left the document's state, the Reopen entry and the
    // shipped templates behind.
    EXPECT_TRUE(fs::exists(programDir / "Documents" / "standard.mvt"));
    EXPECT_TRUE(fs::exists(programDir / "last.lyt"));
    {
        TFreeBase cfg;
        cfg.SetFileName(programDir / "mv.ini");
        cfg.SetOpenFlag(TFBOpenFlag::ReadOnly);
        ASSERT_TRUE(cfg.Open());
        EXPECT_EQ(cfg.GetTitle(), DocumentTitle);
        EXPECT_EQ(cfg.ReadInteger("Ephemeris\\EphMode", -1), 6);
        EXPECT_EQ(cfg.ReadString("Main\\LRU\\Item 0", ""), doc.string());
        EXPECT_FALSE(cfg.ReadString("Main\\Layout", "").empty());
        cfg.Close();
    }

    // The second start, without a document, restores that state (and keeps it).
    const QString shot2 = dir.filePath(QStringLiteral("second.png"));
    run(shot2, {});
    QImage second(shot2);
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(second.size(), QSize(900, 640));
    TFreeBase cfg;
    cfg.SetFileName(programDir / "mv.ini");
    cfg.SetOpenFlag(TFBOpenFlag::ReadOnly);
    ASSERT_TRUE(cfg.Open());
    EXPECT_EQ(cfg.ReadInteger("Ephemeris\\EphMode", -1), 6);
    EXPECT_EQ(cfg.ReadString("Ephemeris\\Observer\\Place", ""), "Berlin (Germany)");
    EXPECT_EQ(cfg.ReadString("Main\\LRU\\Item 0", ""), doc.string());
    cfg.Close();
    // Both windows show the same request: the pictures agree in most pixels.
    int same = 0, total = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4, ++total) same += image.pixel(x, y) == second.pixel(x, y) ? 1 : 0;
    std::printf("pixels equal in both screenshots: %d of %d\n", same, total);
    EXPECT_GT(same, total * 9 / 10);
}

TEST(EndToEndTest, ProgramDirectoryWithoutAccessStopsWithThePrivilegesMessage)
{
    test::App();
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../miravel-ephemeris");
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "needs the built program";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A file where the Documents directory must be: it can be neither created
    // nor written to, whoever runs the test (permission bits do not stop root).
    const fs::path programDir = fs::path(dir.path().toStdString()) / "program dir";
    fs::create_directories(programDir);
    {
        std::ofstream(programDir / "Documents") << "not a directory";
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    const QString shot = dir.filePath(QStringLiteral("never.png"));
    p.start(program, {QStringLiteral("--data-dir"), QString::fromStdString(programDir.string()),
                      QStringLiteral("--screenshot"), shot});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("has insufficient privileges to access the installation directory (")))
        << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(shot));
    // Nothing was lost: the file in the way is untouched, no mv.ini was made.
    EXPECT_EQ(fs::file_size(programDir / "Documents"), std::string("not a directory").size());
    EXPECT_FALSE(fs::exists(programDir / "mv.ini"));
}

TEST(EndToEndTest, RenderPaneOfAnUnknownNameExitsWithTwo)
{
    mv::test::App();
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../miravel-ephemeris");
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "needs the built program";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    const QString shot = dir.filePath(QStringLiteral("pane.png"));
    p.start(program, {QStringLiteral("--data-dir"), dir.filePath(QStringLiteral("program")),
                      QStringLiteral("--render-pane"), QStringLiteral("nosuchpane"), shot});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 2);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("Unknown pane \"nosuchpane\""))) << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(shot));
}

}  // namespace
}  // namespace mv
