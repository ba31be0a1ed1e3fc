// MVPaths: default directory, InitPaths (creation order, access proof),
// CanWriteIn, ClearTemporary, the privileges message and first-start seeding.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "store/Paths.hpp"

namespace fs = std::filesystem;
using namespace mv;

namespace {

std::string ReadText(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void WriteText(const fs::path& p, const std::string& s)
{
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << s;
}

class PathsTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / ("mv_paths_" + std::to_string(::getpid()) + "_" + info->name());
        // Removes leftovers from an earlier run that got the same process id and test name, so
        // each test starts from an empty directory.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // Owner permissions are put back on every entry before removal, because one test makes
    // Documents read-only and remove_all could not delete entries inside it otherwise. nofollow
    // changes a link itself, not its target outside the scratch directory. The error-code
    // overloads keep TearDown from throwing.
    void TearDown() override
    {
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(dir, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ec);
        fs::remove_all(dir, ec);
    }
};

}  // namespace

// An absolute XDG directory wins. A null, empty or relative one falls back to HOME/.local/share.
// With no absolute home the result is an empty path.
TEST(PathsDefault, PerUserDataDirectory)
{
    struct Case {
        const char* xdg;
        const char* home;
        const char* want;
    };
    const Case cases[] = {
        {"/data/xdg", "/home/u", "/data/xdg/miravel-ephemeris"},
        {nullptr, "/home/u", "/home/u/.local/share/miravel-ephemeris"},
        {"", "/home/u", "/home/u/.local/share/miravel-ephemeris"},
        {"relative/xdg", "/home/u", "/home/u/.local/share/miravel-ephemeris"},  // XDG: relative is invalid
        {nullptr, nullptr, ""},
        {nullptr, "relative", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(DefaultProgramDirectory(c.xdg, c.home), fs::path(c.want));
    // The overload without arguments reads the real environment of the test run and must still
    // give an absolute path.
    EXPECT_TRUE(DefaultProgramDirectory().is_absolute());
}

TEST_F(PathsTest, FirstStartCreatesEveryDirectory)
{
    // None of these three levels exists yet, so InitPaths must create the parents as well.
    const fs::path prog = dir / "user" / "share" / "miravel-ephemeris";
    const TMVPaths p = InitPaths(prog.string() + "/");  // a trailing separator is dropped
    EXPECT_TRUE(p.Writable);
    EXPECT_EQ(p.ProgramDir, prog);
    EXPECT_EQ(p.Documents, prog / "Documents");
    EXPECT_EQ(p.Temporary, prog / "Temporary");
    EXPECT_EQ(p.DeltaT, prog / "DeltaT");
    EXPECT_EQ(p.DataFiles, prog / "Data Files");
    EXPECT_EQ(p.ConfigFile, prog / "mv.ini");
    // Every directory passed the write proof, and the proof file tmp~.dat was removed again
    // afterwards.
    for (const fs::path* d : {&p.ProgramDir, &p.Documents, &p.Temporary, &p.DeltaT, &p.DataFiles}) {
        EXPECT_TRUE(fs::is_directory(*d)) << *d;
        EXPECT_FALSE(fs::exists(*d / "tmp~.dat")) << *d;
    }
    // Again, over the existing tree; and a relative path becomes absolute.
    EXPECT_TRUE(InitPaths(prog).Writable);
    const fs::path cwd = fs::current_path();
    // The working directory is process-wide, so it is restored right after the call and later
    // tests run from where they started.
    fs::current_path(dir);
    const TMVPaths rel = InitPaths("rel/./prog");
    fs::current_path(cwd);
    // The relative path is resolved against the working directory and lexically normalized, so
    // "./" disappears.
    EXPECT_EQ(rel.ProgramDir, dir / "rel" / "prog");
    EXPECT_TRUE(rel.Writable);
}

TEST_F(PathsTest, FailuresClearWritable)
{
    // Documents is a file: the proof fails there although the program
    // directory is writable.
    {
        const fs::path prog = dir / "a";
        fs::create_directories(prog);
        // A regular file holds the Documents name; InitPaths must report failure and leave its
        // content untouched.
        WriteText(prog / "Documents", "not a directory");
        const TMVPaths p = InitPaths(prog);
        EXPECT_FALSE(p.Writable);
        EXPECT_EQ(ReadText(prog / "Documents"), "not a directory");
    }
    // Temporary cannot be created (a dangling link holds its name): no later
    // directory is created.
    {
        const fs::path prog = dir / "b";
        fs::create_directories(prog);
        // The dangling link makes creating Temporary fail. The checks below show the creation
        // order: Documents comes before Temporary and exists, while DeltaT and Data Files come
        // after it and are never attempted.
        fs::create_symlink(dir / "nowhere", prog / "Temporary");
        const TMVPaths p = InitPaths(prog);
        EXPECT_FALSE(p.Writable);
        EXPECT_TRUE(fs::is_directory(prog / "Documents"));
        EXPECT_FALSE(fs::exists(prog / "DeltaT"));
        EXPECT_FALSE(fs::exists(prog / "Data Files"));
    }
    // The program directory cannot be made (a file stands in its path).
    {
        WriteText(dir / "file", "x");
        // A path below a regular file cannot be created, yet every member is still filled in, as
        // ConfigFile shows.
        const TMVPaths p = InitPaths(dir / "file" / "prog");
        EXPECT_FALSE(p.Writable);
        EXPECT_EQ(p.ConfigFile, dir / "file" / "prog" / "mv.ini");
    }
    // A read-only Documents directory (root may write anywhere: not testable as root).
    if (::geteuid() != 0) {
        const fs::path prog = dir / "c";
        ASSERT_TRUE(InitPaths(prog).Writable);
        // Owner read and execute only: the directory can be listed, but the proof file cannot be
        // created in it, so the second InitPaths fails. TearDown restores write permission.
        fs::permissions(prog / "Documents", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(InitPaths(prog).Writable);
    }
}

TEST_F(PathsTest, CanWriteIn)
{
    // Proof succeeds only in an existing directory; a missing path or a regular file fails, and no
    // proof file is left behind.
    EXPECT_TRUE(CanWriteIn(dir));
    EXPECT_FALSE(fs::exists(dir / "tmp~.dat"));
    EXPECT_FALSE(CanWriteIn(dir / "missing"));
    WriteText(dir / "plain", "x");
    EXPECT_FALSE(CanWriteIn(dir / "plain"));

    // A stray proof file is overwritten and removed.
    WriteText(dir / "tmp~.dat", std::string(100, 'z'));
    EXPECT_TRUE(CanWriteIn(dir));
    EXPECT_FALSE(fs::exists(dir / "tmp~.dat"));

    // A stray link is removed, its target never written.
    WriteText(dir / "victim", "keep me");
    // A symlink named tmp~.dat is removed rather than written through, so the file it points at
    // keeps its content.
    fs::create_symlink(dir / "victim", dir / "tmp~.dat");
    EXPECT_TRUE(CanWriteIn(dir));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "tmp~.dat")));
    EXPECT_EQ(ReadText(dir / "victim"), "keep me");

    // A directory of that name cannot be replaced: the proof fails.
    fs::create_directory(dir / "tmp~.dat");
    EXPECT_FALSE(CanWriteIn(dir));
    EXPECT_TRUE(fs::is_directory(dir / "tmp~.dat"));
}

// ClearTemporary removes regular files, including hidden and extensionless ones, and a link
// itself. It keeps subdirectories with their content and the link's target outside Temporary.
TEST_F(PathsTest, ClearTemporaryRemovesFilesOnly)
{
    const TMVPaths p = InitPaths(dir / "prog");
    ASSERT_TRUE(p.Writable);
    for (const char* name : {"temp.mv", "layout.tmp", "noextension", ".hidden"}) WriteText(p.Temporary / name, "x");
    fs::create_directory(p.Temporary / "sub");
    WriteText(p.Temporary / "sub" / "inner.txt", "x");
    WriteText(dir / "outside", "x");
    fs::create_symlink(dir / "outside", p.Temporary / "link");
    ClearTemporary(p);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(p.Temporary)) left.push_back(e.path().filename().string());
    // directory_iterator has no fixed order, but only one entry is expected, so the comparison
    // does not depend on it.
    EXPECT_EQ(left, std::vector<std::string>{"sub"});
    EXPECT_TRUE(fs::exists(p.Temporary / "sub" / "inner.txt"));
    EXPECT_TRUE(fs::exists(dir / "outside"));

    TMVPaths gone = p;
    // Temporary now points at a directory that does not exist; ClearTemporary must return without
    // throwing.
    gone.Temporary = dir / "missing";
    ClearTemporary(gone);  // nothing to do, no error
}

TEST_F(PathsTest, PrivilegesMessage)
{
    TMVPaths p;
    p.ProgramDir = "/home/u/.local/share/miravel-ephemeris";
    // The message embeds ProgramDir with a separator appended, and a blank CRLF line separates the
    // two paragraphs.
    EXPECT_EQ(PrivilegesMessage(p),
              "Miravel Ephemeris has insufficient privileges to access the installation directory "
              "(/home/u/.local/share/miravel-ephemeris/) or one of it's sub-directories. Permission to read, "
              "write, create, and remove files is required. The program can not continue.\r\n\r\n"
              "Log on as administrator or contact your system administrator.");
}

// A pattern must match the whole name. ASCII letters compare case-insensitively, '*' matches any
// run including an empty one, and '?' matches exactly one character. Bytes outside ASCII are
// compared exactly, with no case folding.
TEST(PathsPattern, Wildcards)
{
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    };
    const Case cases[] = {
        {"a.tct", "*.tct", true},
        {"A.TCT", "*.tct", true},
        {"a.tcts", "*.tct", false},
        {".tct", "*.tct", true},
        {"a.tct.bak", "*.tct", false},
        {"x", "*", true},
        {"", "*", true},
        {"", "?", false},
        {"ab.mvd", "a?.mvd", true},
        {"abc.mvd", "a?.mvd", false},
        {"aXbXc", "a*b*c", true},
        {"aXbX", "a*b*c", false},
        {"\xC3\xA9.tct", "*.tct", true},
        {"\xC3\xA9", "\xC3\x89", false},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchesFilePattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

// Seeding copies regular files from the installed DeltaT into DeltaT, and *.tct files in either
// case from scripts into Documents. Subdirectories and other extensions are skipped, and an
// existing target is kept and counted rather than overwritten.
TEST_F(PathsTest, SeedingCopiesWithoutOverwriting)
{
    const fs::path inst = dir / "installed";
    fs::create_directories(inst / "DeltaT" / "nested");
    fs::create_directories(inst / "scripts");
    WriteText(inst / "DeltaT" / "a.txt", "installed a");
    WriteText(inst / "DeltaT" / "b.txt", "installed b");
    WriteText(inst / "DeltaT" / "nested" / "c.txt", "not copied");
    WriteText(inst / "scripts" / "x.tct", "x script");
    WriteText(inst / "scripts" / "Y.TCT", "y script");
    WriteText(inst / "scripts" / "readme.md", "not a template");

    const TMVPaths p = InitPaths(dir / "prog");
    ASSERT_TRUE(p.Writable);
    WriteText(p.DeltaT / "a.txt", "the user's own");

    TSeedResult r = SeedProgramDirectory(inst, p);
    // Copied 3 covers b.txt, x.tct and Y.TCT; Kept 1 is the user's own a.txt.
    EXPECT_EQ(r.Copied, 3);
    EXPECT_EQ(r.Kept, 1);
    EXPECT_TRUE(r.Failed.empty());
    EXPECT_EQ(ReadText(p.DeltaT / "a.txt"), "the user's own");
    EXPECT_EQ(ReadText(p.DeltaT / "b.txt"), "installed b");
    EXPECT_EQ(ReadText(p.Documents / "x.tct"), "x script");
    EXPECT_EQ(ReadText(p.Documents / "Y.TCT"), "y script");
    EXPECT_FALSE(fs::exists(p.Documents / "readme.md"));
    EXPECT_FALSE(fs::exists(p.DeltaT / "nested"));

    r = SeedProgramDirectory(inst, p);  // a second start copies nothing
    EXPECT_EQ(r.Copied, 0);
    // Kept 4 covers all four files, which now exist from the first run.
    EXPECT_EQ(r.Kept, 4);

    // A target directory that is gone: listed as failed, nothing partial left.
    fs::remove_all(p.Documents);
    // Documents is now a regular file, so both scripts land in Failed and the file's content is
    // untouched.
    WriteText(p.Documents, "a file now");
    r = SeedProgramDirectory(inst, p);
    EXPECT_EQ(r.Failed.size(), 2u);
    EXPECT_EQ(ReadText(p.Documents), "a file now");

    // A missing installed directory is no error.
    r = SeedProgramDirectory(dir / "no install", p);
    EXPECT_EQ(r.Copied + r.Kept, 0);
    EXPECT_TRUE(r.Failed.empty());
}

TEST_F(PathsTest, SeedingFromTheRepositoryData)
{
    // MV_SOURCE_DIR is supplied by the build and points at the source tree, so this test seeds
    // from the shipped data.
    const fs::path data = fs::path(MV_SOURCE_DIR) / "data";
    const TMVPaths p = InitPaths(dir / "prog");
    ASSERT_TRUE(p.Writable);
    const TSeedResult r = SeedProgramDirectory(data, p);
    EXPECT_TRUE(r.Failed.empty());
    int deltaT = 0;
    for (const auto& e : fs::directory_iterator(data / "DeltaT")) {
        if (!e.is_regular_file()) continue;
        ++deltaT;
        EXPECT_EQ(ReadText(p.DeltaT / e.path().filename()), ReadText(e.path())) << e.path();
    }
    EXPECT_GT(deltaT, 0);
    // Copied is at least the DeltaT count because the documents are copied as well.
    EXPECT_GE(r.Copied, deltaT);
    // The shipped template and example documents reach the Documents directory.
    EXPECT_TRUE(fs::exists(p.Documents / "standard.mvt"));
    int documents = 0;
    for (const auto& e : fs::directory_iterator(data / "documents"))
        if (e.path().extension() == ".mv") {
            ++documents;
            EXPECT_TRUE(fs::exists(p.Documents / e.path().filename())) << e.path();
        }
    EXPECT_GT(documents, 0);
}

// The expected results show the rule. An executable under BuildDir, compared by path component so
// "buildx" is outside it, gets BuildTreeData unless its parent/BinToData directory exists. Any
// other executable gets that normalized installed directory even when it is missing. Links are
// resolved first, and an empty path also gives BuildTreeData.
TEST_F(PathsTest, ReadOnlyDataDirectoriesByTheProgramsPlace)
{
    auto touch = [](const fs::path& p) {
        fs::create_directories(p.parent_path());
        WriteText(p, "");
    };
    const fs::path build = dir / "build";
    TDataLayout layout;
    layout.BinToData = "../share/miravel-ephemeris";
    layout.BuildDir = build;
    layout.BuildTreeData = {build / "data", dir / "src" / "data"};
    const std::vector<fs::path> buildTree = layout.BuildTreeData;
    auto installed = [&](const fs::path& prefix) {
        return std::vector<fs::path>{prefix / "share" / "miravel-ephemeris"};
    };

    touch(dir / "usr" / "bin" / "prog");
    fs::create_directories(dir / "usr" / "share" / "miravel-ephemeris");
    touch(build / "prog");
    touch(build / "tests" / "cli" / "prog");
    touch(dir / "buildx" / "prog");                   // a sibling whose name begins like the build tree's
    touch(dir / "opt" / "bin" / "prog");              // installed, its data directory lost
    touch(build / "stage" / "usr" / "bin" / "prog");  // installed inside the build tree
    fs::create_directories(build / "stage" / "usr" / "share" / "miravel-ephemeris");
    fs::create_directories(dir / "links");
    fs::create_symlink(dir / "usr" / "bin" / "prog", dir / "links" / "prog");  // e.g. /usr/local/bin/prog -> ...

    struct Case {
        fs::path Exe;
        std::vector<fs::path> Want;
    };
    const Case cases[] = {
        {dir / "usr" / "bin" / "prog", installed(dir / "usr")},
        {dir / "usr" / "bin" / ".." / "bin" / "prog", installed(dir / "usr")},
        {dir / "links" / "prog", installed(dir / "usr")},
        {build / "prog", buildTree},
        {build / "tests" / "cli" / "prog", buildTree},
        {dir / "buildx" / "prog", installed(dir / "buildx" / "..")},
        {dir / "opt" / "bin" / "prog", installed(dir / "opt")},
        {build / "stage" / "usr" / "bin" / "prog", installed(build / "stage" / "usr")},
        {fs::path(), buildTree},
    };
    for (const Case& c : cases) {
        std::vector<fs::path> want;
        // The expected installed paths may contain "..", as in the buildx case; normalizing turns
        // dir/buildx/../share/miravel-ephemeris into dir/share/miravel-ephemeris.
        for (const fs::path& w : c.Want) want.push_back(w.lexically_normal());
        EXPECT_EQ(ReadOnlyDataDirectories(c.Exe, layout), want) << c.Exe;
    }
}

TEST(PathsData, ThisTestProgramReadsTheBuildTreeData)
{
    // The running test binary lies in the build tree, so the default layout must yield
    // BuiltDataLayout's BuildTreeData.
    const fs::path exe = ExecutablePath();
    ASSERT_TRUE(exe.is_absolute());
    EXPECT_TRUE(fs::is_regular_file(exe));
    const std::vector<fs::path> dirs = ReadOnlyDataDirectories();
    EXPECT_EQ(dirs, BuiltDataLayout().BuildTreeData);
    // The repository's data comes after the build's generated files.
    ASSERT_FALSE(dirs.empty());
    EXPECT_EQ(dirs.back(), fs::path(MV_SOURCE_DIR) / "data");
    // FindDataFile returns the first directory's regular file at the relative path. A directory or
    // an absent name gives an empty path.
    EXPECT_EQ(FindDataFile(dirs, "documents/standard.mvt"),
              fs::path(MV_SOURCE_DIR) / "data" / "documents" / "standard.mvt");
    EXPECT_EQ(FindDataFile(dirs, "README.md"), fs::path(MV_SOURCE_DIR) / "data" / "README.md");
    EXPECT_EQ(FindDataFile(dirs, "documents"), fs::path());  // a directory is no data file
    EXPECT_EQ(FindDataFile(dirs, "no such file"), fs::path());
}

TEST_F(PathsTest, MissingDataFilesAreNamed)
{
    const fs::path inst = dir / "installed";
    const fs::path other = dir / "other";
    fs::create_directories(inst / "documents");
    fs::create_directories(other);
    // Every required name is created under inst; inst/documents exists first because one required
    // file lives there.
    for (std::string_view name : RequiredDataFiles()) WriteText(inst / name, "x");
    const TMVPaths p = InitPaths(dir / "prog");
    ASSERT_TRUE(p.Writable);
    const std::vector<fs::path> dirs = {inst, other};
    EXPECT_TRUE(MissingDataFiles(dirs, p).empty());

    // Gone from the installation: named there, unless the user's directories hold a copy.
    fs::remove(inst / "user.db");
    fs::remove(inst / "mv.db");
    fs::remove(inst / "documents" / "standard.mvt");
    fs::remove(inst / "README.md");
    // A copy of mv.db in ProgramDir and of standard.mvt in Documents counts as present. user.db
    // and README.md have no such copy and are reported at their path in the first data directory,
    // in RequiredDataFiles order.
    WriteText(p.ProgramDir / "mv.db", "seeded earlier");
    WriteText(p.Documents / "standard.mvt", "seeded earlier");
    std::vector<fs::path> missing = MissingDataFiles(dirs, p);
    EXPECT_EQ(missing, (std::vector<fs::path>{inst / "user.db", inst / "README.md"}));
    // A later data directory serves too.
    WriteText(other / "user.db", "x");
    missing = MissingDataFiles(dirs, p);
    EXPECT_EQ(missing, (std::vector<fs::path>{inst / "README.md"}));

    // One file uses the singular wording and several use "are missing". Each path sits on its own
    // line, indented by two spaces.
    const std::string one = MissingDataFilesMessage(missing);
    EXPECT_NE(one.find("A data file of Miravel Ephemeris is missing:\n  " + (inst / "README.md").string() + "\n"),
              std::string::npos)
        << one;
    const std::string two = MissingDataFilesMessage(std::vector<fs::path>{inst / "a.db", inst / "b.dat"});
    EXPECT_NE(two.find("are missing:\n  " + (inst / "a.db").string() + "\n  " + (inst / "b.dat").string() + "\n"),
              std::string::npos)
        << two;

    // No data directory at all: the relative names.
    fs::remove(p.ProgramDir / "mv.db");
    // With no data directory only the bare relative names are reported. mv.db has been removed
    // from ProgramDir again, so every required file except standard.mvt is missing.
    missing = MissingDataFiles(std::vector<fs::path>{}, p);
    EXPECT_EQ(missing.size(), RequiredDataFiles().size() - 1);  // standard.mvt is still in Documents
    EXPECT_EQ(missing.front(), fs::path("mv.db"));
}
