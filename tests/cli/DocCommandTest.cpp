// mvcli doc FILE / table --doc FILE: the document's grid printed exactly as
// mvcli table prints the same request, options overriding the document,
// failures, and the shipped template and examples.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "CliRun.hpp"
#include "cli/Cli.hpp"
#include "engine/Ephemeris.hpp"
#include "store/Document.hpp"
#include "time/DateTimeList.hpp"
#include "timecontrol/TimeControl.hpp"

namespace fs = std::filesystem;
using namespace mv;

namespace {

using mv::test::CliRun;

CliRun Cli(std::vector<std::string> args)
{
    return mv::test::RunCli(std::move(args));
}

std::size_t Lines(const std::string& text)
{
    std::size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

// Each test gets its own directory named by process id and test name. The directory is cleared
// before creation, so files left by an earlier run cannot leak in.
class DocCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("mv_doccmd_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // A document: Mars' heliocentric longitude and latitude, angles in
    // decimal degrees, time shift one hour, its script three fixed instants.
    std::string WriteDocument(const std::string& name, const std::string& script)
    {
        // Builds an engine, a time control and a document host whose four paths all point at the
        // test directory. It applies the settings listed above, sets the script text and saves. A
        // failed save is reported by EXPECT_TRUE, but the path is still returned.
        TEphemeris eph(404, "");
        TTimeControl control(eph.Observer());
        TDocumentHost host(eph, control, {dir, dir, dir, dir});
        eph.SetEphMode(0);
        eph.AngleFmt = 1;
        eph.SetSelected(bMars, 0, true);
        eph.SetSelected(bMars, 1, true);
        eph.DateTimeList().SetTimeShift(3600);
        control.SetText(script);
        const fs::path file = dir / name;
        EXPECT_TRUE(host.SaveDocumentAs(file));
        return file.string();
    }

    fs::path dir;
};

// The same text is handed to table as --script-text, so the reference and the document compute the
// same three instants.
const char* kScript = "begin\n  TimeShift := '01:00';\n  Add(2460000.5);\n  Add(2460001.5);\n  Add(2460010.25);\nend;";

}  // namespace

TEST_F(DocCommandTest, PrintsTheGridAsTableDoesAndOptionsOverrideTheDocument)
{
    const std::string doc = WriteDocument("mars.mv", kScript);
    // Options describing the same request as the document. table with them, doc FILE and table
    // --doc FILE must print identical output in each format.
    const std::vector<std::string> same = {"--type", "0",           "--bodies", "mars",          "--columns",
                                           "0,1",    "--angle-fmt", "1",        "--script-text", kScript};
    for (const char* format : {"text", "csv", "json"}) {
        SCOPED_TRACE(format);
        auto expected = same;
        expected.insert(expected.begin(), "table");
        expected.insert(expected.end(), {"--format", format});
        const CliRun reference = Cli(expected);
        ASSERT_EQ(reference.status, 0) << reference.err;
        const CliRun viaDoc = Cli({"doc", doc, "--format", format});
        ASSERT_EQ(viaDoc.status, 0) << viaDoc.err;
        EXPECT_EQ(viaDoc.out, reference.out);
        EXPECT_EQ(Cli({"table", "--doc", doc, "--format", format}).out, reference.out);
    }
    // Options win: type, bodies and columns, instants and time shift (the
    // date alone: a script's list shows no seconds, the table's own list does).
    const CliRun over = Cli({"doc", doc, "--type", "1", "--bodies", "venus", "--columns", "2", "--jd", "2460100.5",
                             "--time-shift", "0", "--datetime-fmt", "1", "--format", "csv"});
    // The reference repeats --angle-fmt 1 because the doc call does not override the document's
    // angle format.
    const CliRun ref = Cli({"table", "--type", "1", "--bodies", "venus", "--columns", "2", "--jd", "2460100.5",
                            "--angle-fmt", "1", "--datetime-fmt", "1", "--format", "csv"});
    ASSERT_EQ(over.status, 0) << over.err;
    EXPECT_EQ(over.out, ref.out);
    // --columns alone applies to the document's bodies.
    const CliRun cols = Cli({"doc", doc, "--columns", "2", "--format", "csv"});
    ASSERT_EQ(cols.status, 0) << cols.err;
    // With only --columns 2, the header shows a single Mars column after index, datetime and jd.
    EXPECT_EQ(cols.out.substr(0, cols.out.find('\n')), "index,datetime,jd,Mars:distance");
}

TEST_F(DocCommandTest, FailuresGiveTheSystemsMessages)
{
    // A script with a syntax error on its second line exits 2; rfind at position 0 checks that
    // stderr begins with the prefix.
    const std::string bad = WriteDocument("bad.mv", "begin\n  Add(;\nend;");
    CliRun r = Cli({"doc", bad});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("mvcli table: Error [Line 2]", 0), 0u) << r.err;

    const fs::path junk = dir / "junk.mv";
    // A file that is not a store at all gives the opening error, naming the path.
    std::ofstream(junk) << "no store";
    r = Cli({"doc", junk.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "mvcli table: An error occured while opening the file: " + junk.string() + "\n");
    EXPECT_EQ(Cli({"doc", (dir / "none.mv").string()}).status, 2);
    EXPECT_EQ(Cli({"doc"}).status, 2);
    EXPECT_EQ(Cli({"table", "--doc"}).status, 2);

    // A store of another kind.
    {
        // A valid store that holds only a version entry and no document information gives "Invalid
        // file information" instead.
        TFreeBase s;
        s.SetFileName(dir / "other.mv");
        s.SetOpenFlag(TFBOpenFlag::CreateNotExists);
        ASSERT_TRUE(s.Open());
        s.WriteInteger("Version\\Major", 3);
        s.Close();
    }
    r = Cli({"doc", (dir / "other.mv").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "mvcli table: Invalid file information: " + (dir / "other.mv").string() + "\n");
}

TEST_F(DocCommandTest, PrintingNeverRewritesTheDocument)
{
    const std::string doc = WriteDocument("keep.mv", kScript);
    // The file's bytes are read in full before and after printing and compared exactly.
    std::ifstream in(doc, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(Cli({"doc", doc}).status, 0);
    std::ifstream again(doc, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), before);
}

TEST(ShippedDocuments, TemplateAndExamplesOpenAndCalculate)
{
    struct Case {
        const char* file;
        std::size_t rows;
        const char* firstColumn;
    };
    // Each shipped file must calculate without stderr output. Its CSV must have the given number
    // of rows plus one header line, its first column must follow "jd," in the header, and "n.a."
    // must appear nowhere.
    for (const Case c : {Case{"standard.mvt", 31, "Sun:right asc."}, Case{"moon-berlin-week.mv", 169, "LMST"},
                         Case{"planets-year.mv", 74, "Mercury:longitude"}, Case{"sun-today.mv", 145, "Sun:azimuth"}}) {
        SCOPED_TRACE(c.file);
        const CliRun r = Cli({"doc", std::string(MV_SOURCE_DIR) + "/data/documents/" + c.file, "--format", "csv"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(Lines(r.out), c.rows + 1);
        EXPECT_NE(r.out.find(std::string("jd,") + c.firstColumn), std::string::npos) << r.out.substr(0, 200);
        EXPECT_EQ(r.out.find("n.a."), std::string::npos);
    }
}
