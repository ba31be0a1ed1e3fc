// A new user's first start on a fresh home directory: the table shown is the
// one the time control pane's script produces, F9 runs that script (the
// information line reports the list), and an edited script is followed by
// the grid. The list is checked against mvcli's run of the same text.
#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>
#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <string>

#include "UiTestSupport.hpp"
#include "engine/Ephemeris.hpp"
#include "time/DateTimeList.hpp"
#include "time/JulianDate.hpp"
#include "time/TextFormats.hpp"
#include "ui/EphemerisFrms.hpp"
#include "ui/MVMainForms.hpp"
#include "ui/ResultGrids.hpp"
#include "ui/TimeControlFrms.hpp"

namespace mv {
namespace {

struct TScriptItem {
    double JD = 0;
    std::string Text;      // "YYYY-MM-DD  hh:mm:ss" in the script's time shift
    std::string ZeroText;  // the same of the item at index 0 (JD0)
    int Count = 0;
};

// The first item of a script's list and the number of items, as mvcli prints them.
TScriptItem RunMvcli(const QString& script)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../mvcli");
    TScriptItem item;
    if (!QFileInfo::exists(program)) return item;
    QProcess p;
    p.start(program, {QStringLiteral("script"), QStringLiteral("--text"), script});
    EXPECT_TRUE(p.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    if (lines.isEmpty()) return item;
    const QStringList fields = lines.front().split(QLatin1Char(','));
    if (fields.size() < 3) return item;
    item.JD = fields[1].toDouble();
    item.Text = fields[2].toStdString();
    item.Count = static_cast<int>(lines.size());
    for (const QString& line : lines)
        if (line.startsWith(QStringLiteral("0,"))) item.ZeroText = line.section(QLatin1Char(','), 2).toStdString();
    return item;
}

// The grid's time cell of the first list row shows the date and the time of
// mvcli's text (without the seconds when the list does not show them).
void ExpectGridFollows(TMVMainForm& form, const TScriptItem& expected)
{
    TEphemeris& eph = form.Ephemeris();
    ASSERT_FALSE(eph.NeedsRecalculation());
    const TDateTimeList& list = eph.DateTimeList();
    EXPECT_EQ(list.Count(), expected.Count);
    EXPECT_NEAR(static_cast<double>(list.Items(list.FirstIndex())), expected.JD, 1e-8);
    const std::string cell = form.EphemerisFrm().Grid().Cell(0, 2);
    const std::string text = list.ShowSeconds() ? expected.Text : expected.Text.substr(0, expected.Text.size() - 3);
    EXPECT_NE(cell.find(text), std::string::npos) << "grid: " << cell << ", mvcli: " << expected.Text;
}

TEST(FirstStartTest, F9ComputesWhatTheTimeControlPaneShows)
{
    test::App();
    if (!QFileInfo::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/../mvcli")))
        GTEST_SKIP() << "needs the built mvcli";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    {
        TMVMainForm form(home.filePath(QStringLiteral("program dir")).toStdString());
        test::TMessages messages;
        form.ShowMessage = messages.Sink();
        form.EphemerisFrm().ShowMessage = messages.Sink();
        ASSERT_TRUE(test::ShowAndWaitStarted(form));
        TTimeControlFrm& pane = form.TimeControlFrm();
        const QString script = pane.Editor().text();
        ASSERT_FALSE(script.trimmed().isEmpty());

        // The first start already shows the pane's list.
        const TScriptItem first = RunMvcli(script);
        ASSERT_GT(first.Count, 0);
        ExpectGridFollows(form, first);

        // F9 runs the script again: same list, the information line says so.
        pane.InfoLine().clear();
        form.Ephemeris().SetNeedsRecalculation(true);
        form.Action(QStringLiteral("actEphemerisCalculate"))->trigger();
        EXPECT_TRUE(pane.InfoLine().text().startsWith(QStringLiteral("Date/time list created with")))
            << pane.InfoLine().text().toStdString();
        EXPECT_TRUE(pane.InfoLine().text().contains(QString::number(first.Count)));
        ExpectGridFollows(form, first);

        // One line changed in the editor, F9: the grid follows the new script.
        QsciScintilla& editor = pane.Editor();
        int line = -1;
        for (int i = 0; i < editor.lines(); ++i)
            if (editor.text(i).contains(QStringLiteral("JD0"))) line = i;
        ASSERT_GE(line, 0) << script.toStdString();
        editor.setSelection(line, 0, line, static_cast<int>(editor.text(line).size()));
        editor.replaceSelectedText(QStringLiteral("  JD0 := '2024-04-08  18:15';\n"));
        const QString edited = editor.text();
        ASSERT_NE(edited, script);
        form.Action(QStringLiteral("actEphemerisCalculate"))->trigger();
        const TScriptItem second = RunMvcli(edited);
        ASSERT_GT(second.Count, 0);
        EXPECT_NE(second.JD, first.JD);
        ExpectGridFollows(form, second);
        EXPECT_EQ(second.ZeroText.substr(0, 17), "2024-04-08  18:15");
        EXPECT_TRUE(messages.Texts.isEmpty()) << messages.Texts.join(QLatin1Char('|')).toStdString();
        form.close();
    }
    qputenv("HOME", oldHome);
}

}  // namespace
}  // namespace mv
