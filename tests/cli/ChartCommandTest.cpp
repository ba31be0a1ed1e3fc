// mvcli chart: pictures of the requested size and type, the layers that are
// missing named on stderr, bad options refused with status 2.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "CliRun.hpp"
#include "databases/CatalogTestSupport.hpp"

namespace {

using mv::test::RunCli;

// Reads the whole file in binary. A missing file gives an empty vector, which then fails the size
// assertion.
std::vector<unsigned char> Bytes(const std::string& file)
{
    std::ifstream f(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Width and height from a PNG's IHDR chunk.
std::pair<int, int> PngSize(const std::vector<unsigned char>& b)
{
    // A PNG has an 8-byte signature, then the IHDR chunk's 4-byte length and 4-byte type, so width
    // and height are big-endian at offsets 16 and 20. Files shorter than 24 bytes give {0, 0}.
    // Example: bytes 00 00 01 40 give 320.
    if (b.size() < 24) return {0, 0};
    auto be = [&](std::size_t at) { return (b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]; };
    return {be(16), be(20)};
}

// The built catalogues are passed explicitly, so no case depends on defaults or on a per-user
// directory.
std::vector<std::string> Catalogs()
{
    return {"--catalog", mv::test::BuiltCatalog("mv.db"),      "--faint", mv::test::BuiltCatalog("faint.dat"),
            "--deepsky", mv::test::BuiltCatalog("deepsky.dat")};
}

TEST(ChartCommand, WritesPicturesOfTheRequestedSizeAndType)
{
    mv::test::TTempDir dir("cli_chart");
    struct Case {
        std::vector<std::string> args;
        std::string file;
        std::vector<unsigned char> magic;
    };
    // Each case gives its arguments, an output name whose extension picks the format, and the
    // file's leading bytes: the PNG signature, the JPEG start-of-image marker FF D8, or "BM" for
    // BMP.
    const Case cases[] = {
        {{"--center", "84,0", "--fov", "40", "--size", "320x200"}, "orion.png", {0x89, 'P', 'N', 'G'}},
        {{"--horizontal", "--lat", "52.5", "--lon", "13.4", "--jd", "2460680.5", "--fov", "180", "--size", "300x300"},
         "sky.jpg",
         {0xFF, 0xD8}},
        {{"--center-body", "moon", "--fov", "5", "--size", "200x100", "--jd", "2460680.5,2460681.5", "--index", "1"},
         "moon.bmp",
         {'B', 'M'}},
        {{"--center", "83.8,-5.4", "--fov", "6", "--size", "240x160", "--items", "galaxy-clusters", "--no-items",
          "names,ecliptic", "--no-legend"},
         "field.png",
         {0x89, 'P', 'N', 'G'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> args = c.args;
        args.push_back("--out");
        args.push_back(dir.File(c.file));
        for (const auto& a : Catalogs()) args.push_back(a);
        const auto run = RunCli(args, "chart");
        EXPECT_EQ(run.status, 0) << run.err;
        // With all three catalogues given, stderr must be empty: no layer is reported missing.
        EXPECT_EQ(run.err, "");
        const auto bytes = Bytes(dir.File(c.file));
        ASSERT_GE(bytes.size(), 100u);
        EXPECT_TRUE(std::equal(c.magic.begin(), c.magic.end(), bytes.begin()));
    }
    // Pixel size is checked only for the PNG outputs, through the IHDR header.
    EXPECT_EQ(PngSize(Bytes(dir.File("orion.png"))), std::make_pair(320, 200));
    EXPECT_EQ(PngSize(Bytes(dir.File("field.png"))), std::make_pair(240, 160));
}

TEST(ChartCommand, MissingLayersAreNamedAndLeftOut)
{
    mv::test::TTempDir dir("cli_chart_missing");
    // A field small enough for faint stars (90 degrees at 9000 pixels).
    const auto run = RunCli({"--out", dir.File("c.png"), "--size", "100x200", "--fov", "2", "--catalog",
                             dir.File("none.db"), "--faint", dir.File("none.dat"), "--deepsky", dir.File("none2.dat")},
                            "chart");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("no bright stars"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("no faint stars"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("no deep-sky objects"), std::string::npos) << run.err;
    EXPECT_EQ(PngSize(Bytes(dir.File("c.png"))), std::make_pair(100, 200));
    // A wide field needs no faint stars and does not look for them.
    const auto wide =
        RunCli({"--out", dir.File("w.png"), "--size", "100x100", "--faint", dir.File("none.dat")}, "chart");
    // Only the absence of "faint" on stderr is checked for the wide chart, not its status.
    EXPECT_EQ(wide.err.find("faint"), std::string::npos) << wide.err;
}

TEST(ChartCommand, BadOptionsExitWithTwo)
{
    mv::test::TTempDir dir("cli_chart_bad");
    const std::string out = dir.File("x.png");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Each case must exit 2 with the given text somewhere on stderr. Among them are --size
    // 16385x100, 0x100 and a lone "100", and --fov 1.9 and 181.
    const Case cases[] = {
        {{"--out", out, "--size", "16385x100"}, "--size"},
        {{"--out", out, "--size", "0x100"}, "--size"},
        {{"--out", out, "--size", "100"}, "--size"},
        {{"--out", out, "--fov", "1.9"}, "--fov"},
        {{"--out", out, "--fov", "181"}, "--fov"},
        {{"--out", out, "--items", "stars,comets"}, "unknown item 'comets'"},
        {{"--out", out, "--no-items", "99"}, "unknown item"},
        {{"--out", out, "--bodies", "earth"}, "not a body of the star chart"},
        {{"--out", out, "--bodies", "mars,sb1"}, "not computed"},
        {{"--out", out, "--center-body", "star1"}, "not a body of the star chart"},
        {{"--size", "10x10"}, "--out FILE is required"},
        {{"--out", dir.File("x.gif")}, ".png, .jpg, .jpeg or .bmp"},
        {{"--out", out, "--jd", "2460680.5", "--index", "1"}, "--index"},
        {{"--out", out, "--az", "10"}, "--horizontal"},
        {{"--out", out, "--center", "400,0"}, "--center"},
        {{"--out", out, "--epoch", "2e7"}, "--epoch"},
        {{"--out", out, "--bogus"}, "unknown option"},
    };
    for (const Case& c : cases) {
        const auto run = RunCli(c.args, "chart");
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    // Every case fails, so the shared output path must never have been created.
    EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
