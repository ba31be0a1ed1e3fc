// miravel-ephemeris: the desktop program.
//
//   miravel-ephemeris [--data-dir DIR] [--screenshot FILE [--size WxH]] [document]
//
// --data-dir   the program directory (default: the per-user application data
//              directory, see store/Paths.hpp); it is created when missing
//              and filled from the installed data on first use.
// --screenshot calculates as at every start, writes a PNG of the main window
//              to FILE, keeps the state as an orderly close does, and exits;
//              --size sets the window size first.
// document     a ".mv" document or ".mvt" template to open instead of the
//              state of the last exit; the arguments are joined with spaces,
//              so a path with spaces needs no quotes.
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QSplashScreen>
#include <QStringList>
#include <QTimer>
#include <array>
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "store/Paths.hpp"
#include "time/DeltaT.hpp"
#include "ui/MVMainForms.hpp"
#include "ui/SplashScreens.hpp"

#ifndef MV_INSTALLED_DATA_DIR
#define MV_INSTALLED_DATA_DIR ""
#endif
#ifndef MV_BUILT_DATA_DIR
#define MV_BUILT_DATA_DIR ""
#endif

namespace {

// The shipped documents and templates, and the catalogue databases and star
// files that the build writes, are copied into the user's directories on
// first use (never over a file the user already has).
void SeedUserDirectories(const mv::TMVPaths& paths)
{
    const std::filesystem::path installed(MV_INSTALLED_DATA_DIR);
    if (!installed.empty()) {
        std::vector<mv::TSeedRule> rules(mv::SeedRules().begin(), mv::SeedRules().end());
        rules.push_back({"documents", "*.mvt", mv::TSeedTarget::Documents});
        rules.push_back({"documents", "*.mv", mv::TSeedTarget::Documents});
        mv::SeedProgramDirectory(installed, paths, rules);
    }
    const std::filesystem::path built(MV_BUILT_DATA_DIR);
    if (!built.empty()) {
        static constexpr std::array<mv::TSeedRule, 2> builtRules = {{
            {".", "*.db", mv::TSeedTarget::ProgramDir},
            {".", "*.dat", mv::TSeedTarget::ProgramDir},
        }};
        mv::SeedProgramDirectory(built, paths, builtRules);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Numbers are written and read with "." whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
    QApplication::setApplicationName(QString::fromLatin1(mv::ProductName));
    QApplication::setApplicationDisplayName(QString::fromLatin1(mv::ProductName));

    QString dataDir;
    QString screenshot;
    QSize size;
    std::vector<std::string> documents;
    const QStringList args = QApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--data-dir") && i + 1 < args.size()) {
            dataDir = args[++i];
        } else if (a == QLatin1String("--screenshot") && i + 1 < args.size()) {
            screenshot = args[++i];
        } else if (a == QLatin1String("--size") && i + 1 < args.size()) {
            const QStringList wh = args[++i].split(QLatin1Char('x'));
            if (wh.size() == 2) size = QSize(wh[0].toInt(), wh[1].toInt());
        } else {
            documents.push_back(a.toStdString());
        }
    }

    const std::filesystem::path programDir = dataDir.isEmpty()
                                                 ? mv::DefaultProgramDirectory()
                                                 : std::filesystem::path(QDir(dataDir).absolutePath().toStdString());
    const mv::TMVPaths paths = mv::InitPaths(programDir);

    std::unique_ptr<QSplashScreen> splash;
    if (screenshot.isEmpty()) {
        splash = mv::MakeSplashScreen();
        splash->show();
        QApplication::processEvents();
    }

    if (!paths.Writable) {
        if (splash) splash->close();
        const QString text = QString::fromStdString(mv::PrivilegesMessage(paths))
                                 .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (screenshot.isEmpty())
            QMessageBox::critical(nullptr, QString::fromLatin1(mv::ProductName), text);
        else
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        return 1;
    }
    SeedUserDirectories(paths);
    // A "deltaT.dat" in the program directory replaces the built-in table.
    mv::InitDeltaT(paths.ProgramDir);

    int rc = 0;
    {
        mv::TMVMainForm form(paths.ProgramDir.string());
        form.SetCommandLine(documents);
        form.SetDataReadme(QString::fromStdString((std::filesystem::path(MV_INSTALLED_DATA_DIR) / "README.md").string()));
        if (size.isValid() && !size.isEmpty()) form.resize(size);
        if (!screenshot.isEmpty()) {
            // No one is there to answer: messages go to the error stream.
            form.ShowMessage = [](const QString& text) { std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData()); };
            form.AskYesNo = [](const QString&) { return false; };
            form.OnStarted = [&form, screenshot] {
                QTimer::singleShot(100, &form, [&form, screenshot] {
                    const bool ok = form.grab().save(screenshot, "PNG");
                    if (!ok) std::fprintf(stderr, "Could not write %s\n", screenshot.toLocal8Bit().constData());
                    form.close();
                    QApplication::exit(ok ? 0 : 1);
                });
            };
        }
        form.show();
        if (splash) splash->finish(&form);
        rc = QApplication::exec();
    }
    mv::ClearTemporary(paths);
    return rc;
}
