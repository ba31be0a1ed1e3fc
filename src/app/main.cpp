// miravel-ephemeris: the desktop program.
//
//   miravel-ephemeris [--data-dir DIR] [--screenshot FILE [--size WxH]] [document]
//   miravel-ephemeris [--data-dir DIR] --render-pane NAME FILE [--size WxH] [document]
//   miravel-ephemeris [--data-dir DIR] --report FILE.pdf [--report-pages LIST] [--report-title TEXT] [document]
//   miravel-ephemeris --help | --version
//
// The options are described in ui/ProgramOptions.hpp and the manual page
// docs/man/miravel-ephemeris.1. The read-only data (catalogue databases, star
// files, documents, scripts, delta T tables) comes from the installed data
// directory beside the program (<prefix>/share/miravel-ephemeris), or from the
// build tree and the repository when run from the build tree; it is copied
// into the per-user program directory on first use.
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QMessageBox>
#include <QSplashScreen>
#include <QStringList>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "store/Paths.hpp"
#include "time/DeltaT.hpp"
#include "ui/MVMainForms.hpp"
#include "ui/ProgramOptions.hpp"
#include "ui/SplashScreens.hpp"

namespace {

// The shipped documents, templates, scripts, delta T tables, catalogue
// databases and star files are copied into the user's directories on first
// use (never over a file the user already has).
void SeedUserDirectories(const std::vector<std::filesystem::path>& dataDirs, const mv::TMVPaths& paths)
{
    for (const std::filesystem::path& dir : dataDirs) mv::SeedProgramDirectory(dir, paths);
}

}  // namespace

int main(int argc, char** argv)
{
    // --help and --version answer without a window system.
    if (const std::vector<std::string> raw(argv + 1, argv + argc); mv::AsksForHelpOrVersion(raw)) {
        if (mv::ParseProgramOptions(raw).Help)
            std::fputs(mv::ProgramUsage(), stdout);
        else
            std::printf("miravel-ephemeris %s\n", MV_VERSION);
        return 0;
    }

    QApplication app(argc, argv);
    // Numbers are written and read with "." whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
    QApplication::setApplicationName(QString::fromLatin1(mv::ProductName));
    QApplication::setApplicationDisplayName(QString::fromLatin1(mv::ProductName));
    // The desktop entry's name: window managers match the window to it (icon).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.miravel.ephemeris"));
    // The application icon, embedded in the sizes of the icon theme.
    QIcon icon;
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(side), QSize(side, side));
    QApplication::setWindowIcon(icon);

    // Qt has taken its own options (-platform, -style ...) out of the list.
    std::vector<std::string> args;
    const QStringList qtArgs = QApplication::arguments();
    for (qsizetype i = 1; i < qtArgs.size(); ++i) args.push_back(qtArgs[i].toStdString());
    const mv::TProgramOptions options = mv::ParseProgramOptions(args);
    const QString dataDir = QString::fromStdString(options.DataDir);
    const QString renderPane = QString::fromStdString(options.RenderPane);
    const QString renderFile = QString::fromStdString(options.RenderFile);
    const QString report = QString::fromStdString(options.Report);
    // The picture modes and the report run without a person at the window.
    const QString screenshot = !report.isEmpty()       ? report
                               : !renderPane.isEmpty() ? renderFile
                                                       : QString::fromStdString(options.Screenshot);
    const QSize size(options.Width, options.Height);
    const std::vector<std::string>& documents = options.Documents;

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
        const QString text =
            QString::fromStdString(mv::PrivilegesMessage(paths)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (screenshot.isEmpty())
            QMessageBox::critical(nullptr, QString::fromLatin1(mv::ProductName), text);
        else
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        return 1;
    }
    const std::vector<std::filesystem::path> dataDirs = mv::ReadOnlyDataDirectories();
    SeedUserDirectories(dataDirs, paths);
    // An incomplete installation: say which files are missing and go on
    // without the features that need them.
    if (const auto missing = mv::MissingDataFiles(dataDirs, paths); !missing.empty()) {
        const QString text = QString::fromStdString(mv::MissingDataFilesMessage(missing));
        if (screenshot.isEmpty()) {
            if (splash) splash->hide();
            QMessageBox::warning(nullptr, QString::fromLatin1(mv::ProductName), text);
            if (splash) splash->show();
        } else {
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        }
    }
    // A "deltaT.dat" in the program directory replaces the built-in table.
    mv::InitDeltaT(paths.ProgramDir);

    int rc = 0;
    {
        mv::TMVMainForm form(paths.ProgramDir.string());
        form.SetCommandLine(documents);
        form.SetDataReadme(QString::fromStdString(mv::FindDataFile(dataDirs, "README.md").string()));
        if (size.isValid() && !size.isEmpty() && renderPane.isEmpty()) form.resize(size);
        if (!report.isEmpty()) {
            form.ShowMessage = [](const QString& text) {
                std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
            };
            form.AskYesNo = [](const QString&) { return false; };
            form.OnStarted = [&form, report, &options] {
                QTimer::singleShot(100, &form, [&form, report, &options] {
                    int code = 1;
                    if (options.ReportPagesGiven && options.ReportPages.empty())
                        std::fprintf(stderr, "--report-pages: page numbers separated by commas, e.g. 1,2,4\n");
                    else
                        code = form.WriteReportFile(
                            report, options.ReportPagesGiven ? &options.ReportPages : nullptr,
                            options.ReportTitleGiven ? QString::fromStdString(options.ReportTitle) : QString());
                    form.close();
                    QApplication::exit(code);
                });
            };
        } else if (!renderPane.isEmpty()) {
            form.ShowMessage = [](const QString& text) {
                std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
            };
            form.AskYesNo = [](const QString&) { return false; };
            form.OnStarted = [&form, renderPane, renderFile, size] {
                QTimer::singleShot(100, &form, [&form, renderPane, renderFile, size] {
                    const int code = form.RenderPaneToFile(renderPane, renderFile, size);
                    form.close();
                    QApplication::exit(code);
                });
            };
        } else if (!screenshot.isEmpty()) {
            // No one is there to answer: messages go to the error stream.
            form.ShowMessage = [](const QString& text) {
                std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
            };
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
