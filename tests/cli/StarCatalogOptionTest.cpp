// mvcli table --star N=HR: a fixed star taken from the Bright Star Catalogue
// database gives the same table as the star's catalogue values typed in.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include <unistd.h>

#include "CliRun.hpp"
#include "cli/Cli.hpp"
#include "databases/CatalogBuilders.hpp"

namespace {

namespace fs = std::filesystem;

using mv::test::CliRun;

// Every run in this file goes through here with the "table" subcommand. The returned CliRun holds
// the exit status, standard output and standard error that the assertions read.
CliRun Table(std::vector<std::string> args)
{
    return mv::test::RunCli(std::move(args), "table");
}

class StarCatalogOption : public ::testing::Test {
protected:
    // Builds a single database for the whole suite from the catalogue data under the source tree.
    // The process id in the directory name keeps concurrent runs of the test binary apart.
    static void SetUpTestSuite()
    {
        dir_ = fs::temp_directory_path() / ("mv_cli_bsc_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        mv::BuildMvDatabase(std::string(MV_SOURCE_DIR) + "/data/bsc5", (dir_ / "mv.db").string());
    }
    // Uses the error_code overload of remove_all, so a failed cleanup is ignored instead of
    // throwing during suite teardown.
    static void TearDownTestSuite()
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    static std::string Db() { return (dir_ / "mv.db").string(); }
    // This is static because the suite-level setup and teardown, which are static functions, set
    // and remove it.
    static fs::path dir_;
};

fs::path StarCatalogOption::dir_;

TEST_F(StarCatalogOption, CatalogueStarEqualsItsTypedValues)
{
    // Both runs share one instant, type 3, only the body star2, raw numbers and CSV. The only
    // difference is how star 2 is given.
    const std::vector<std::string> common = {"--jd",  "2460000.5", "--type",   "3",  "--bodies",
                                             "star2", "--raw",     "--format", "csv"};
    auto a = common;
    a.insert(a.end(), {"--star", "2=2491", "--catalog", Db()});
    // Sirius as printed in the catalogue: 06 45 08.9, -16 42 58, pm -0.553 -1.205 "/yr, V -1.46.
    auto b = common;
    // The typed right ascension is 6h45m08.9s times 15, which is 101.2870833 degrees. The
    // declination is -(16 + 42/60 + 58/3600), which is -16.7161111 degrees.
    b.insert(b.end(), {"--star", "2=101.28708333333333,-16.716111111111111,-0.553,-1.205,-1.46,Sirius"});
    const CliRun ra = Table(a);
    const CliRun rb = Table(b);
    ASSERT_EQ(ra.status, 0) << ra.err;
    ASSERT_EQ(rb.status, 0) << rb.err;
    EXPECT_NE(ra.out.find("Sirius"), std::string::npos);
    // Every column agrees except the constellation, which only the catalogue
    // star carries (number 20, Canis Major).
    const auto cells = [](const std::string& out) {
        std::vector<std::string> f;
        std::string cur;
        // Skips the header line, then splits at every comma and newline. The output's final
        // newline is what pushes the last field, so a single data row gives 7 cells.
        for (char c : out.substr(out.find('\n') + 1)) {
            if (c == ',' || c == '\n') {
                f.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        return f;
    };
    auto ca = cells(ra.out);
    auto cb = cells(rb.out);
    ASSERT_EQ(ca.size(), 7u);
    ASSERT_EQ(cb.size(), 7u);
    EXPECT_EQ(ca[5], "20");
    // Drops the constellation cell from both rows, so the remaining six must match field for
    // field.
    ca.erase(ca.begin() + 5);
    cb.erase(cb.begin() + 5);
    EXPECT_EQ(ca, cb);
}

TEST_F(StarCatalogOption, StarsMissingFromTheCatalogue)
{
    const struct {
        std::string Spec, Catalog, Err;
    } cases[] = {
        {"1=9999", Db(), "mvcli table: --star: HR 9999 is not a star of the catalogue\n"},
        {"1=92", Db(), "mvcli table: --star: HR 92 is not a star of the catalogue\n"},  // removed object
        {"1=2491", (dir_ / "none" / "mv.db").string(), "Error opening database.\n"},
    };
    // Each case must fail with exact stderr text. The third case points --catalog into a directory
    // that is never created.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Spec);
        const CliRun r =
            Table({"--jd", "2460000.5", "--type", "3", "--bodies", "star1", "--star", c.Spec, "--catalog", c.Catalog});
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.err, c.Err);
    }
}

}  // namespace
