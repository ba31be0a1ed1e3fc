// The user guide: the Documentation command opens one guide window; every
// link of the guide leads to an existing chapter, picture or anchor; the
// script examples of the guide run; the delta T table example loads; the
// guide names every routine, constant and variable of the script host and
// nothing the host does not know.
#include "ui/UserGuideFrms.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QToolButton>
#include <QtTest/QTest>
#include <set>
#include <string>

#include "UiTestSupport.hpp"
#include "engine/Observer.hpp"
#include "time/DeltaT.hpp"
#include "timecontrol/TimeControl.hpp"
#include "ui/MVMainForms.hpp"

namespace mv {
namespace {

const QString kRoot = QStringLiteral(":/guide/");

QString ReadResource(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

QStringList GuideFiles()
{
    return QDir(kRoot).entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name);
}

// The fenced code blocks of a chapter whose info string is `lang`.
QStringList CodeBlocks(const QString& text, const QString& lang)
{
    QStringList blocks;
    const QRegularExpression fence(QStringLiteral("```") + lang + QStringLiteral("\\n(.*?)```"),
                                   QRegularExpression::DotMatchesEverythingOption);
    for (auto it = fence.globalMatch(text); it.hasNext();) blocks << it.next().captured(1);
    return blocks;
}

// Anchor names of a rendered Markdown page.
std::set<QString> Anchors(const QString& markdown)
{
    QTextDocument doc;
    doc.setMarkdown(markdown);
    std::set<QString> names;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            for (const QString& n : it.fragment().charFormat().anchorNames()) names.insert(n);
    return names;
}

TEST(UserGuideTest, DocumentationCommandOpensOneGuideWindow)
{
    test::App();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TMVMainForm form(dir.path().toStdString());
    test::TMessages messages;
    form.ShowMessage = messages.Sink();
    QAction* cmd = form.Action(QStringLiteral("actHelpDocumentation"));
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->shortcut(), QKeySequence(Qt::Key_F1));
    ASSERT_TRUE(cmd->isEnabled());

    cmd->trigger();
    auto frames = form.findChildren<TUserGuideFrm*>();
    ASSERT_EQ(frames.size(), 1);
    TUserGuideFrm* guide = frames[0];
    EXPECT_TRUE(guide->isVisible());
    EXPECT_EQ(guide->windowTitle(), QStringLiteral("Miravel Ephemeris - User guide"));
    EXPECT_EQ(guide->CurrentPage(), TUserGuideFrm::ContentsUrl());
    EXPECT_TRUE(guide->Browser().toPlainText().contains(QStringLiteral("Miravel Ephemeris User Guide")));

    // A second F1 raises the same window, also after it was closed.
    guide->close();
    cmd->trigger();
    EXPECT_EQ(form.findChildren<TUserGuideFrm*>().size(), 1);
    EXPECT_TRUE(guide->isVisible());
    EXPECT_TRUE(messages.Texts.isEmpty()) << messages.Texts.join(QLatin1Char('\n')).toStdString();
}

TEST(UserGuideTest, ContentsNavigationAndFind)
{
    test::App();
    TUserGuideFrm guide;
    const QStringList chapters = TUserGuideFrm::ChapterFiles();
    ASSERT_GE(chapters.size(), 8);
    // The contents list: "Contents" and one entry per chapter, each one opening.
    ASSERT_EQ(guide.Contents().count(), chapters.size() + 1);
    for (int i = 1; i < guide.Contents().count(); ++i) {
        QListWidgetItem* it = guide.Contents().item(i);
        emit guide.Contents().itemClicked(it);
        EXPECT_EQ(guide.CurrentPage().fileName(), chapters[i - 1]);
        EXPECT_EQ(guide.Contents().currentRow(), i);
        EXPECT_TRUE(guide.Browser().toPlainText().contains(it->text())) << it->text().toStdString();
    }
    auto* back = guide.findChild<QToolButton*>(QStringLiteral("BtnBack"));
    auto* forward = guide.findChild<QToolButton*>(QStringLiteral("BtnForward"));
    ASSERT_TRUE(back && forward);
    ASSERT_TRUE(back->isEnabled());
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(guide.CurrentPage().fileName(), chapters[chapters.size() - 2]);
    EXPECT_EQ(guide.Contents().currentRow(), chapters.size() - 1);
    ASSERT_TRUE(forward->isEnabled());
    QTest::mouseClick(forward, Qt::LeftButton);
    EXPECT_EQ(guide.CurrentPage().fileName(), chapters.last());

    // The screenshot of the first chapter is fitted to the page's width.
    guide.ShowPage(QUrl(QStringLiteral("qrc:/guide/install.md")));
    int pictures = 0;
    for (QTextBlock b = guide.Browser().document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextImageFormat f = it.fragment().charFormat().toImageFormat();
            if (!f.isValid()) continue;
            EXPECT_EQ(f.width(), TUserGuideFrm::kPictureWidth) << f.name().toStdString();
            EXPECT_FALSE(guide.Browser().document()->resource(QTextDocument::ImageResource, QUrl(f.name())).isNull() &&
                         guide.Browser()
                             .loadResource(QTextDocument::ImageResource, guide.CurrentPage().resolved(QUrl(f.name())))
                             .isNull())
                << f.name().toStdString();
            ++pictures;
        }
    }
    EXPECT_EQ(pictures, 1);

    // Find wraps round to the start of the page; absent text and empty text find nothing.
    guide.ShowPage(QUrl(QStringLiteral("qrc:/guide/scripts.md")));
    EXPECT_TRUE(guide.Find(QStringLiteral("CreateList")));
    EXPECT_EQ(guide.Browser().textCursor().selectedText(), QStringLiteral("CreateList"));
    EXPECT_FALSE(guide.Find(QStringLiteral("no such text in the guide \u00e9\u00df")));
    EXPECT_FALSE(guide.Find(QString()));
}

TEST(UserGuideTest, EveryLinkResolves)
{
    test::App();
    const QRegularExpression link(QStringLiteral(R"(\]\(([^)\s]+)\))"));
    int checked = 0;
    for (const QString& file : GuideFiles()) {
        const QString text = ReadResource(kRoot + file);
        ASSERT_FALSE(text.isEmpty()) << file.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("PLACEHOLDER"))) << file.toStdString();
        // The Markdown reader keeps the backslash of an escaped "|" in a table cell.
        EXPECT_FALSE(text.contains(QStringLiteral("\\|"))) << file.toStdString();
        for (auto it = link.globalMatch(text); it.hasNext();) {
            const QString target = it.next().captured(1);
            if (target.startsWith(QStringLiteral("http://")) || target.startsWith(QStringLiteral("https://")) ||
                target.startsWith(QStringLiteral("mailto:")))
                continue;
            const qsizetype hash = target.indexOf(QLatin1Char('#'));
            const QString path = hash < 0 ? target : target.left(hash);
            const QString targetFile = path.isEmpty() ? file : path;
            EXPECT_TRUE(QFile::exists(kRoot + targetFile)) << file.toStdString() << ": " << target.toStdString();
            if (hash >= 0) {
                const auto anchors = Anchors(ReadResource(kRoot + targetFile));
                EXPECT_TRUE(anchors.count(target.mid(hash + 1)) == 1)
                    << file.toStdString() << ": " << target.toStdString();
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 20);
    // Every chapter of the contents page exists and is reachable from it.
    for (const QString& c : TUserGuideFrm::ChapterFiles()) EXPECT_TRUE(QFile::exists(kRoot + c)) << c.toStdString();
    EXPECT_EQ(TUserGuideFrm::ChapterFiles().size() + 1, GuideFiles().size());
}

// Every name the script host registers (functions, procedures, constants)
// and answers as a variable.
const char* const kHostNames[] = {
    // variables
    "TimeScale", "TimeShift", "FirstIndex", "LastIndex", "Count", "Sort", "ShowSeconds", "JDMin", "JDMax", "IvlMin",
    "IvlMax", "StepsA", "StepsB", "JD0", "JD1", "StepSize", "Interval", "Row",
    // list building and boxes
    "Clear", "Add", "CreateList", "GoTo", "Input", "Selection",
    // dates and times
    "JulianDay", "Now", "Today", "Tomorrow", "YearFromJD", "MonthFromJD", "DayFromJD", "HourFromJD", "MinuteFromJD",
    "SecondFromJD", "deltaT", "ETToUT", "UTToET", "JDToStr", "JDToDateStr", "JDToTimeStr", "StrToJD", "JD", "DHMSStr",
    "DHMS", "StdTimeZone", "MeanLocalTime",
    // events
    "Rise", "Culmination", "Set", "LunarPhase", "LunarPerigee", "LunarApogee", "LunarNode", "Node", "Aphelion",
    "Perihelion", "Opposition", "Conjunction", "SupConjunction", "InfConjunction", "GrEastElongation",
    "GrWestElongation", "SpringEquinox", "SummerSolstice", "AutumnEquinox", "WinterSolstice", "BeginOfBesselianYear",
    // constants
    "ET", "UT", "day", "hour", "minute", "second", "century", "ACDT", "ACST", "ADT", "AEDT", "AEST", "AKDT", "AKST",
    "AST", "AWDT", "AWST", "BST", "CDT", "CEST", "CET", "CST", "CSTA", "CXT", "EDT", "EEDT", "ESTA", "EST", "GMT",
    "HADT", "HAST", "IST", "MDT", "MST", "MESZ", "MEZ", "NDT", "NST", "NFT", "PDT", "PST", "WEDT", "WEST", "WET", "WST",
    "UTC", "J1900", "J1950", "J2000", "J2050", "J2100", "B1850", "B1900", "B1950", "B1975", "B2000", "B2025", "B2050",
    "B2100", "Earth", "Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune", "Pluto", "Sun", "Moon",
    "New", "First", "Full", "Last", "Ascending", "Descending", "JulianYear", "GregorianYear", "TropicalYear",
    "SiderealYear", "AnomalisticYear", "SynodicMonth", "TropicalMonth", "SiderealMonth", "AnomalisticMonth",
    "DraconicMonth", "Saros", "Inex", "MetonicCycle", "MerTropical", "VenTropical", "MarTropical", "JupTropical",
    "SatTropical", "UraTropical", "NepTropical", "MerSidereal", "VenSidereal", "MarSidereal", "JupSidereal",
    "SatSidereal", "UraSidereal", "NepSidereal", "MerSynodic", "VenSynodic", "MarSynodic", "JupSynodic", "SatSynodic",
    "UraSynodic", "NepSynodic"};

// Whether the script host knows a name: reading it never gives "Unknown identifier".
bool HostKnows(TTimeControl& tc, const std::string& name)
{
    Extended v = 0;
    std::string message;
    if (tc.EvaluateExpression(name, v, message)) return true;
    return message.rfind("Unknown identifier", 0) != 0;
}

TEST(UserGuideTest, GuideNamesTheWholeHostVocabularyAndNothingElse)
{
    TObserverData observer;
    TTimeControl tc(observer);
    ASSERT_FALSE(HostKnows(tc, "NoSuchHostName"));
    const QString guide = ReadResource(kRoot + QStringLiteral("scripts.md"));
    const qsizetype from = guide.indexOf(QStringLiteral("## The host vocabulary"));
    ASSERT_GE(from, 0);
    const qsizetype to = guide.indexOf(QStringLiteral("\n## "), from + 1);
    const QString vocabulary = guide.mid(from, to < 0 ? -1 : to - from);
    std::set<std::string> listed;
    for (const char* name : kHostNames) {
        EXPECT_TRUE(HostKnows(tc, name)) << name << " is not known to the script host";
        // Named in backticks in the vocabulary, alone or as a call.
        const QRegularExpression named(QStringLiteral("`") + QRegularExpression::escape(QString::fromLatin1(name)) +
                                       QStringLiteral("[`(]"));
        EXPECT_TRUE(named.match(vocabulary).hasMatch()) << name << " is missing from the guide's host vocabulary";
        listed.insert(QString::fromLatin1(name).toUpper().toStdString());
    }
    // The other way round: every name in the vocabulary's tables is the host's.
    const QRegularExpression code(QStringLiteral("`([A-Za-z_][A-Za-z0-9_]*)"));
    int names = 0;
    for (const QString& line : vocabulary.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1Char('|'))) continue;
        for (auto it = code.globalMatch(line); it.hasNext();) {
            const QString n = it.next().captured(1);
            EXPECT_TRUE(listed.count(n.toUpper().toStdString()) == 1) << n.toStdString() << " is not a host name";
            ++names;
        }
    }
    EXPECT_GE(names, static_cast<int>(std::size(kHostNames)));
}

TEST(UserGuideTest, ScriptExamplesRun)
{
    TObserverData observer;
    TTimeControl tc(observer);
    QStringList scripts;
    for (const QString& file : {QStringLiteral("scripts.md"), QStringLiteral("first-calculation.md")})
        scripts << CodeBlocks(ReadResource(kRoot + file), QStringLiteral("pascal"));
    ASSERT_GE(scripts.size(), 5);
    int lists = 0;
    for (const QString& s : scripts) {
        tc.SetText(s.toStdString());
        const bool ok = tc.RunScript();
        // The language outline builds no list; every other example does.
        if (s.contains(QStringLiteral("program Example"))) {
            EXPECT_EQ(tc.InfoText(), "Error: Empty date/time list.") << s.toStdString();
            continue;
        }
        EXPECT_TRUE(ok) << s.toStdString() << "\n" << tc.InfoText();
        ++lists;
    }
    EXPECT_GE(lists, 4);
}

TEST(UserGuideTest, DeltaTTableExampleLoads)
{
    const QString tools = ReadResource(kRoot + QStringLiteral("tools.md"));
    const QStringList blocks =
        CodeBlocks(tools.mid(tools.indexOf(QStringLiteral("### Table file format"))), QStringLiteral("text"));
    ASSERT_FALSE(blocks.isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("example.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(blocks[0].toUtf8());
    }
    EXPECT_NO_THROW(LoadDeltaTTable(path.toStdString()));
    ResetDeltaT();
}

}  // namespace
}  // namespace mv
