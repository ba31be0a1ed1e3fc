// The main window's start, state and documents: the Reopen list (order,
// limit, vanished files, captions), the document named on the command line
// (spaces, bare names, quotes), the state of the last exit restored at the
// next start, a damaged "mv.ini", saving, dropped files and the template
// dialog.
#include "ui/MVMainForms.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <filesystem>
#include <fstream>

#include "UiTestSupport.hpp"
#include "common/MessageFormat.hpp"
#include "engine/Ephemeris.hpp"
#include "store/Document.hpp"
#include "store/FreeBase.hpp"
#include "store/Paths.hpp"
#include "time/DateTimeList.hpp"
#include "ui/MemoFrms.hpp"
#include "ui/ReopenLists.hpp"
#include "ui/SelectTemplateDlgs.hpp"
#include "ui/SplashScreens.hpp"

namespace mv {
namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(MV_SOURCE_DIR) / "data" / "documents";

void Touch(const fs::path& p)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
}

TEST(ReopenListTest, OrderLimitAndCaseInsensitiveDuplicates)
{
    TReopenList list;
    for (int i = 1; i <= 7; ++i) list.Add("/docs/d" + std::to_string(i) + ".mv");
    // The seventh distinct document pushes the oldest out.
    ASSERT_EQ(list.Items().size(), 6u);
    EXPECT_EQ(list.Items().front(), "/docs/d7.mv");
    EXPECT_EQ(list.Items().back(), "/docs/d2.mv");
    // Opening one again (in other letter case) leaves one entry, at the top.
    list.Add("/DOCS/D4.MV");
    ASSERT_EQ(list.Items().size(), 6u);
    EXPECT_EQ(list.Items()[0], "/DOCS/D4.MV");
    EXPECT_EQ(std::count_if(list.Items().begin(), list.Items().end(),
                            [](const std::string& s) { return UpperCase(s) == "/DOCS/D4.MV"; }),
              1);
    EXPECT_EQ(list.Items()[1], "/docs/d7.mv");
}

TEST(ReopenListTest, StoreRoundTripDropsVanishedFilesAndCaptions)
{
    QTemporaryDir dir;
    const fs::path base(dir.path().toStdString());
    const fs::path docs = base / "Documents";
    Touch(docs / "a.mv");
    Touch(base / "other dir" / "b.mv");
    TFreeBase cfg;
    cfg.SetFileName(base / "mv.ini");
    cfg.SetOpenFlag(TFBOpenFlag::CreateNotExists);
    ASSERT_TRUE(cfg.Open());
    TReopenList list;
    list.Add((docs / "gone.mv").string());
    list.Add((base / "other dir" / "b.mv").string());
    list.Add((docs / "a.mv").string());
    list.Save(cfg);
    EXPECT_EQ(cfg.ReadInteger("Main\\LRU\\Count", -1), 3);
    EXPECT_EQ(cfg.ReadString("Main\\LRU\\Item 0", ""), (docs / "a.mv").string());

    TReopenList back;
    back.Load(cfg);
    ASSERT_EQ(back.Items().size(), 2u);  // the vanished file is dropped
    EXPECT_EQ(back.Caption(0, docs), "&1 a.mv");
    EXPECT_EQ(back.Caption(1, docs), "&2 " + (base / "other dir" / "b.mv").string());
    // The Documents directory is compared without case and trailing separator.
    EXPECT_EQ(back.Caption(0, fs::path(UpperCase(docs.string()) + "/")), "&1 a.mv");

    // A shorter list leaves no stale items behind.
    back.Save(cfg);
    EXPECT_EQ(cfg.ReadInteger("Main\\LRU\\Count", -1), 2);
    EXPECT_EQ(cfg.ReadString("Main\\LRU\\Item 2", "none"), "none");
    cfg.Close();
}

TEST(CommandLineTest, JoinsArgumentsPrependsProgramDirectoryRemovesQuotes)
{
    const fs::path prog = "/home/u/mv";
    struct TCase {
        std::vector<std::string> Args;
        std::string Expected;
    };
    const TCase cases[] = {
        {{"/data/My", "Docs/sun", "today.mv"}, "/data/My Docs/sun today.mv"},
        {{"sun today.mv"}, (prog / "sun today.mv").string()},
        {{"\"/data/My Docs/x.mv\""}, "/data/My Docs/x.mv"},
        {{"  /data/x.mv  "}, "/data/x.mv"},
        {{}, ""},
        {{"   "}, ""},
        {{"\"\""}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CommandLineDocument(c.Args, prog), c.Expected) << c.Expected;
}

TEST(SplashTest, VersionLineCarriesTheProgramFileDate)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("prog"));
    Touch(fs::path(file.toStdString()));
    const QString line = VersionLine(QStringLiteral("1.2.3"), file);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^v1\\.2\\.3  \\(\\d{4}-\\d{2}-\\d{2}\\)$")).match(line).hasMatch())
        << line.toStdString();
    EXPECT_EQ(VersionLine(QStringLiteral("1.2.3"), dir.filePath(QStringLiteral("missing"))), QStringLiteral("v1.2.3"));
    // The acknowledgements come from the shipped data's README.
    const QString ack =
        DataAcknowledgements(QString::fromStdString((fs::path(MV_SOURCE_DIR) / "data" / "README.md").string()));
    EXPECT_TRUE(ack.contains(QStringLiteral("Licen"))) << ack.left(200).toStdString();
}

TEST(SelectTemplateDlgTest, PreselectsStandardAndDisablesOkWhenEmpty)
{
    test::App();
    QTemporaryDir dir;
    const fs::path docs(dir.path().toStdString());
    {
        TSelectTemplateDlg empty(docs);
        EXPECT_EQ(empty.List().count(), 0);
        EXPECT_FALSE(empty.OkButton().isEnabled());
        EXPECT_TRUE(empty.SelectedTemplate().empty());
    }
    Touch(docs / "a.mvt");
    Touch(docs / "standard.mvt");
    Touch(docs / "z.MVT");
    Touch(docs / "note.mv");
    TSelectTemplateDlg dlg(docs);
    EXPECT_EQ(dlg.List().count(), 3);
    EXPECT_TRUE(dlg.OkButton().isEnabled());
    EXPECT_EQ(dlg.SelectedTemplate().filename(), "standard.mvt");
}

class MainWindowStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::App();
        ASSERT_TRUE(dir.isValid());
        base = fs::path(dir.path().toStdString());
        ASSERT_TRUE(InitPaths(base).Writable);
    }
    std::unique_ptr<TMVMainForm> Start(const std::vector<std::string>& args = {})
    {
        auto form = std::make_unique<TMVMainForm>(base.string());
        form->ShowMessage = messages.Sink();
        form->AskYesNo = [](const QString&) { return false; };
        form->SetCommandLine(args);
        EXPECT_TRUE(test::ShowAndWaitStarted(*form));
        return form;
    }
    fs::path CopyExample(const std::string& name, const fs::path& to)
    {
        fs::create_directories(to.parent_path());
        fs::copy_file(kExamples / name, to, fs::copy_options::overwrite_existing);
        return to;
    }
    QTemporaryDir dir;
    fs::path base;
    test::TMessages messages;
};

TEST_F(MainWindowStateTest, CommandLineWithSpacesOpensTheDocumentAndFillsTheReopenList)
{
    const fs::path doc = CopyExample("sun-today.mv", base / "My Docs" / "sun today.mv");
    // The shell split the path at its spaces.
    auto form = Start({(base / "My").string(), "Docs/sun", "today.mv"});
    EXPECT_TRUE(messages.Texts.isEmpty()) << messages.Texts.join(QStringLiteral("|")).toStdString();
    EXPECT_EQ(form->Documents().Files.FileName(), doc);
    EXPECT_EQ(form->Ephemeris().EphMode(), 6);
    EXPECT_FALSE(form->Ephemeris().NeedsRecalculation());
    ASSERT_EQ(form->ReopenList().Items().size(), 1u);
    EXPECT_EQ(form->ReopenList().Items()[0], doc.string());
    QAction* r1 = form->Action(QStringLiteral("actFileReopen1"));
    EXPECT_TRUE(r1->isVisible());
    EXPECT_EQ(r1->text(), QString::fromStdString("&1 " + doc.string()));
    EXPECT_FALSE(form->Action(QStringLiteral("actFileReopen2"))->isVisible());
    EXPECT_TRUE(form->Action(QStringLiteral("actFileReopen"))->isEnabled());
}

TEST_F(MainWindowStateTest, BareNameIsTakenFromTheProgramDirectory)
{
    CopyExample("planets-year.mv", base / "planets year.mv");
    auto form = Start({"planets", "year.mv"});
    EXPECT_EQ(form->Documents().Files.FileName(), base / "planets year.mv");
    // A template opens as an untitled document.
    ASSERT_TRUE(form->OpenFile(CopyExample("standard.mvt", base / "Documents" / "STANDARD.MVT")));
    EXPECT_TRUE(form->Documents().Files.FileName().empty());
    EXPECT_EQ(form->ReopenList().Items().size(), 1u);
}

TEST_F(MainWindowStateTest, SecondStartRestoresTheStateOfTheFirst)
{
    const fs::path doc = CopyExample("moon-berlin-week.mv", base / "Documents" / "moon.mv");
    std::int32_t mode = 0, count = 0;
    {
        auto form = Start({doc.string()});
        form->Action(QStringLiteral("actEphemerisDiffDay"))->trigger();
        ASSERT_EQ(form->Ephemeris().DiffMode(), 2);
        form->MemoFrm().Editor().setPlainText(QStringLiteral("notes äö"));
        form->Dock(QStringLiteral("DCMemo"))->hide();
        mode = form->Ephemeris().EphMode();
        count = form->Ephemeris().DateTimeList().Count();
        form->close();
    }
    EXPECT_TRUE(fs::exists(base / "last.lyt"));
    EXPECT_TRUE(fs::exists(base / "standard.lyt"));
    auto form = Start();
    EXPECT_TRUE(messages.Texts.isEmpty()) << messages.Texts.join(QStringLiteral("|")).toStdString();
    EXPECT_EQ(form->Ephemeris().DiffMode(), 2);
    EXPECT_EQ(form->Ephemeris().EphMode(), mode);
    EXPECT_EQ(form->Ephemeris().DateTimeList().Count(), count);
    EXPECT_FALSE(form->Ephemeris().NeedsRecalculation());
    EXPECT_EQ(form->MemoFrm().Editor().toPlainText(), QStringLiteral("notes äö"));
    EXPECT_FALSE(form->Dock(QStringLiteral("DCMemo"))->isVisible());
    EXPECT_TRUE(form->Dock(QStringLiteral("DCEphemeris"))->isVisible());
    ASSERT_EQ(form->ReopenList().Items().size(), 1u);
    EXPECT_EQ(form->ReopenList().Items()[0], doc.string());
    // The document in Documents is shown by its name alone.
    EXPECT_EQ(form->Action(QStringLiteral("actFileReopen1"))->text(), QStringLiteral("&1 moon.mv"));
}

TEST_F(MainWindowStateTest, DamagedConfigurationIsKeptAsideAndDefaultsApply)
{
    for (const std::string& content : {std::string(), std::string("garbage that is not a record store")}) {
        {
            std::ofstream(base / "mv.ini", std::ios::binary) << content;
        }
        fs::remove(base / "mv.ini.bak");
        {
            auto form = Start();
            EXPECT_TRUE(form->Cfg().Active());
            EXPECT_FALSE(form->Ephemeris().NeedsRecalculation());
            form->close();
        }
        ASSERT_TRUE(fs::exists(base / "mv.ini.bak"));
        EXPECT_EQ(fs::file_size(base / "mv.ini.bak"), content.size());
        // The new configuration is a valid store holding the state.
        TFreeBase cfg;
        cfg.SetFileName(base / "mv.ini");
        ASSERT_TRUE(cfg.Open());
        EXPECT_EQ(cfg.GetTitle(), DocumentTitle);
        cfg.Close();
        fs::remove(base / "mv.ini");
    }
}

TEST_F(MainWindowStateTest, SaveAddsToReopenListAndAFailedSaveSaysSo)
{
    auto form = Start();
    const fs::path saved = base / "Documents" / "mine.mv";
    ASSERT_TRUE(form->SaveFileAs(saved));
    EXPECT_TRUE(fs::exists(saved));
    ASSERT_EQ(form->ReopenList().Items().size(), 1u);
    EXPECT_EQ(form->ReopenList().Items()[0], saved.string());
    // Onto a file that exists but is not a store: refused, file unchanged.
    const fs::path foreign = base / "foreign.mv";
    {
        std::ofstream(foreign) << "not a document";
    }
    messages.Texts.clear();
    EXPECT_FALSE(form->SaveFileAs(foreign));
    ASSERT_EQ(messages.Texts.size(), 1);
    EXPECT_TRUE(messages.Texts[0].startsWith(QStringLiteral("An error occurred while saving the file")))
        << messages.Texts[0].toStdString();
    EXPECT_EQ(fs::file_size(foreign), std::string("not a document").size());
    EXPECT_EQ(form->ReopenList().Items().size(), 1u);
}

TEST_F(MainWindowStateTest, DroppedFilesOpenOneByOneOthersAreIgnored)
{
    auto form = Start();
    const fs::path a = CopyExample("sun-today.mv", base / "drop" / "a.mv");
    const fs::path b = CopyExample("planets-year.mv", base / "drop" / "b.mv");
    Touch(base / "drop" / "picture.png");
    fs::create_directories(base / "drop" / "folder.mv");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString((base / "drop" / "picture.png").string())),
                  QUrl::fromLocalFile(QString::fromStdString((base / "drop" / "folder.mv").string())),
                  QUrl::fromLocalFile(QString::fromStdString(a.string())),
                  QUrl::fromLocalFile(QString::fromStdString(b.string()))});
    form->OpenDroppedFiles(mime.urls());
    EXPECT_TRUE(messages.Texts.isEmpty()) << messages.Texts.join(QStringLiteral("|")).toStdString();
    ASSERT_EQ(form->ReopenList().Items().size(), 2u);
    EXPECT_EQ(form->ReopenList().Items()[0], b.string());
    EXPECT_EQ(form->ReopenList().Items()[1], a.string());
    EXPECT_EQ(form->Documents().Files.FileName(), b);
}

TEST_F(MainWindowStateTest, DocumentThatFailsToOpenIsReported)
{
    const fs::path bad = base / "bad.mv";
    {
        std::ofstream(bad) << "neither a store nor an older document";
    }
    auto form = Start({bad.string()});
    ASSERT_EQ(messages.Texts.size(), 1) << messages.Texts.join(QStringLiteral("|")).toStdString();
    EXPECT_TRUE(messages.Texts[0].startsWith(QStringLiteral("An error occured while opening the file")))
        << messages.Texts[0].toStdString();
    // The default request was calculated instead.
    EXPECT_FALSE(form->Ephemeris().NeedsRecalculation());
    EXPECT_EQ(fs::file_size(bad), std::string("neither a store nor an older document").size());
}

TEST_F(MainWindowStateTest, PrivateMessageOpensTheTemporaryDocument)
{
    auto form = Start();
    const fs::path temp = base / "Temporary" / "temp.mv";
    // Without "temp.mv" the message changes nothing.
    QCoreApplication::postEvent(form.get(), new QEvent(static_cast<QEvent::Type>(TMVMainForm::OpenTempDocumentEvent)));
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->Documents().Files.FileName().empty());
    EXPECT_TRUE(messages.Texts.isEmpty());
    CopyExample("sun-today.mv", temp);
    QCoreApplication::postEvent(form.get(), new QEvent(static_cast<QEvent::Type>(TMVMainForm::OpenTempDocumentEvent)));
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.Texts.isEmpty()) << messages.Texts.join(QStringLiteral("|")).toStdString();
    EXPECT_EQ(form->Documents().Files.FileName(), temp);
    EXPECT_EQ(form->Ephemeris().EphMode(), 6);
}

}  // namespace
}  // namespace mv
