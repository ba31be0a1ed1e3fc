// Runs of the real desktop program from the ui tests: the program beside the
// test programs, started with its own program directory (--data-dir) on the
// test's display, under xvfb-run when there is none, or on the offscreen
// platform when neither is at hand.
#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <vector>

namespace mv::test {

// The built desktop program; empty when it was not built.
inline QString DesktopProgram()
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../miravel-ephemeris");
    return QFileInfo::exists(program) ? program : QString();
}

struct TProgramRun {
    bool Finished = false;
    int ExitCode = -1;
    QString Output;  // standard output
    QString Errors;  // standard error
};

// The program with "--data-dir dataDir" and args; waits up to two minutes.
inline TProgramRun RunDesktop(const QString& dataDir, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString command = DesktopProgram();
    QStringList all = QStringList{QStringLiteral("--data-dir"), dataDir} + args;
    if (!env.contains(QStringLiteral("DISPLAY"))) {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        if (!xvfb.isEmpty()) {
            all.prepend(command);
            all.prepend(QStringLiteral("-a"));
            command = xvfb;
        } else {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        }
    }
    p.setProcessEnvironment(env);
    p.start(command, all);
    TProgramRun run;
    run.Finished = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit;
    run.ExitCode = run.Finished ? p.exitCode() : -1;
    run.Output = QString::fromLocal8Bit(p.readAllStandardOutput());
    run.Errors = QString::fromLocal8Bit(p.readAllStandardError());
    return run;
}

// "--render-pane pane picture --size size doc": the pane's picture of a document.
inline TProgramRun RenderPane(const QString& dataDir, const QString& pane, const QString& picture, const QString& size,
                              const QString& document)
{
    return RunDesktop(dataDir,
                      {QStringLiteral("--render-pane"), pane, picture, QStringLiteral("--size"), size, document});
}

// A copy of a shipped example document (data/documents/<example>) as target;
// opening a document writes it back, so tests never open the shipped file.
inline bool CopyExample(const char* example, const QString& target)
{
    return QFile::copy(QStringLiteral(MV_SOURCE_DIR "/data/documents/") + QLatin1String(example), target);
}

// The rows of mvcli's "--format tsv" output; fields holding quotes (the
// arcsecond sign) come quoted with their quotes doubled and are unquoted.
inline std::vector<QStringList> TsvRows(const QString& text)
{
    std::vector<QStringList> rows;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QStringList fields = line.split(QLatin1Char('\t'));
        for (QString& f : fields)
            if (f.size() >= 2 && f.startsWith(QLatin1Char('"')) && f.endsWith(QLatin1Char('"')))
                f = f.mid(1, f.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        rows.push_back(fields);
    }
    return rows;
}

}  // namespace mv::test
