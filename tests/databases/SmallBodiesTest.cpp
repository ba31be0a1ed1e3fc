// The small-body index: rows filled from data file headers, sync with files
// added, replaced and deleted, rebuild, filters, search, detail texts and the
// installation of data files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CatalogTestSupport.hpp"
#include "SmallBodyTestFiles.hpp"
#include "TestSupport.hpp"
#include "databases/SmallBodies.hpp"
#include "sources/SBECS.hpp"
#include "sources/SBECWriter.hpp"

namespace fs = std::filesystem;

namespace mv {
namespace {

// Creation dates in days since 1899-12-30: 45000 is 2023-03-15.
constexpr double kDay = 45000.25;

struct FileSpec {
    FileSpec(std::string name, std::int32_t type = 0, std::int32_t id = 1, double created = kDay,
             std::vector<std::string> lines = {})
        : Name(std::move(name)), Type(type), ID(id), Created(created), Lines(std::move(lines))
    {}
    std::string Name;
    std::int32_t Type;
    std::int32_t ID;
    double Created;
    std::vector<std::string> Lines;
};

std::vector<std::uint8_t> MakeFile(const FileSpec& s)
{
    TSBECWriterOptions o = test::SmallBodyFileOptions(s.Name, s.Type, s.ID, s.Created, s.Lines, "JPL Horizons");
    o.FirstJD = 2451544.5;
    o.StepSeconds = 86400;
    o.NodesPerRecord = 4;
    o.RecordCount = 1;
    return BuildSBECFile(o, [](double, TVector& p, TVector& v) {
        p = {1.0L, 0.0L, 0.0L};
        v = {0.0L, 0.017L, 0.0L};
    });
}

class SmallBodies : public ::testing::Test {
protected:
    SmallBodies() : dir_("sb"), dataDir_(dir_.Path() / "Data Files") { fs::create_directories(dataDir_); }

    void Put(const std::string& file, const FileSpec& s) { WriteSBECFile((dataDir_ / file).string(), MakeFile(s)); }
    std::string DbFile() const { return dir_.File("mv.db"); }

    std::vector<std::string> Names(const TSmallBodyIndex& idx)
    {
        std::vector<std::string> v;
        for (const auto& r : idx.Rows()) v.push_back(r.ObjName());
        return v;
    }

    test::TTempDir dir_;
    fs::path dataDir_;
};

TEST_F(SmallBodies, RowFilledFromTheHeaderWithNumberNormalisation)
{
    Put("Ceres.mvd", {"Ceres",
                      0,
                      1,
                      kDay,
                      {"H = 3.34",
                       "G=.12",
                       "EC = .0758",
                       "A = 2.7675D+00",
                       "IN = 10.59",
                       "OM = 80.33",
                       "W = 73.6",
                       "MA = -.5",
                       "PER = 4.6",
                       "TP = 2459000.5",
                       "CLASS = Main-belt Asteroid; Dwarf Planet",
                       "RAD = 469.7",
                       "ALBEDO = 0.090",
                       "ROTPER = 9.07",
                       "GM = 62.6",
                       "B-V = .713",
                       "DISCOVERER = G. Piazzi",
                       "DISCOVERED = 1801-01-01",
                       "STYP = G",
                       "REC = 17",
                       "ADIST = 2.98",
                       "K1 = abc",
                       "M1 = 5.",
                       "EPOCH = 2459600.5",
                       "nokey",
                       "ALTERNATE = A899 OF"}});
    TSmallBodyIndex idx(DbFile(), dataDir_.string());
    idx.Sync();
    ASSERT_EQ(idx.Rows().size(), 1u);
    const TSmallBodyRow& r = idx.Rows()[0];
    EXPECT_EQ(r.ObjName(), "Ceres");
    EXPECT_EQ(r.FileName(), "Ceres.mvd");
    EXPECT_EQ(r.Int("FileSize"), static_cast<std::int64_t>(2 * kSBECRecordSize));
    EXPECT_EQ(r.Text("CreationDate"), "2023-03-15");
    EXPECT_EQ(r.Int("ID"), 1);
    EXPECT_EQ(r.Text("IDStr"), "1");
    EXPECT_EQ(*r.Real("JDStart"), 2451544.5);
    EXPECT_EQ(*r.Real("JDEnd"), 2451547.5);
    EXPECT_NEAR(*r.Real("EpochStart"), 2000.0, 0.001);
    EXPECT_EQ(*r.Real("G"), 0.12);
    EXPECT_EQ(*r.Real("ECC"), 0.0758);
    EXPECT_EQ(*r.Real("SMA"), 2.7675);
    EXPECT_EQ(*r.Real("MA"), -0.5);
    EXPECT_EQ(*r.Real("B-V"), 0.713);
    EXPECT_EQ(*r.Real("M1"), 5.0);
    EXPECT_FALSE(r.Real("K1").has_value());  // not a number: skipped
    EXPECT_EQ(r.Int("REC"), 17);
    EXPECT_EQ(r.Text("Discoverer"), "G. Piazzi");
    EXPECT_EQ(r.Text("ObjAltName"), "A899 OF");
    EXPECT_EQ(r.Text("DataSource"), "JPL Horizons");
    EXPECT_EQ(r.Text("Copyright"), "public domain");
    EXPECT_EQ(r.Text("NameDesc"), "Named after Ceres");
    EXPECT_EQ(SmallBodyTypeText(r.ObjType()), "Minor planet");
    EXPECT_EQ(SmallBodyEpochText(r.Real("EpochStart")), "2000.00");
    EXPECT_EQ(SmallBodyPeriodText(r.Real("Period")), "4.600");
    EXPECT_EQ(SmallBodyPeriodText(0.0), "");
    EXPECT_EQ(idx.Caption(), "Small bodies [1 objects]");
    EXPECT_EQ(idx.CurrentFilePath(), (dataDir_ / "Ceres.mvd").string());

    const auto d = SmallBodyDetails(r);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].Title, "Physical Data");
    const std::vector<std::pair<std::string, std::string>> phys = {{"GM", "62.6"},
                                                                   {"Radius", "469.7 km"},
                                                                   {"Rotation period", "9.070 d"},
                                                                   {"Absolute magnitude (H)", "3.34"},
                                                                   {"Magnitude Slope (G)", "0.120"},
                                                                   {"Color index (B-V)", "0.713"},
                                                                   {"Geometric albedo", "0.0900"},
                                                                   {"Total magnitude (M1)", "5"},
                                                                   {"Spectral class", "G"}};
    ASSERT_EQ(d[0].Rows.size(), phys.size());
    for (std::size_t i = 0; i < phys.size(); ++i) {
        EXPECT_EQ(d[0].Rows[i].Label, phys[i].first);
        EXPECT_EQ(d[0].Rows[i].Value, phys[i].second);
    }
    EXPECT_EQ(d[1].Title, "Osculating Orbial Elements");
    EXPECT_EQ(d[1].Rows[1].Label, "Semi major axis");
    EXPECT_EQ(d[1].Rows[1].Value, "2.7675 AU");
    EXPECT_EQ(d[1].Rows[3].Value, "10.5900\xC2\xB0");
    // Mean anomaly -0.5 is not above 0: left out.
    EXPECT_EQ(d[1].Rows.back().Label, "Aphelion distance");
    EXPECT_EQ(d[2].Title, "Others");
    EXPECT_EQ(d[2].Rows[0].Value, "G. Piazzi");
}

TEST_F(SmallBodies, EmptyTablesAreLeftOut)
{
    TSmallBodyRow r;
    r.Values["ObjName"] = std::string("X");
    r.Values["M2"] = -1.5;  // differs from 0: shown
    const auto d = SmallBodyDetails(r);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].Rows[0].Label, "Nuclear magnitude (M2)");
    EXPECT_EQ(d[0].Rows[0].Value, "-1.5");
    EXPECT_TRUE(SmallBodyDetails(TSmallBodyRow{}).empty());
}

TEST_F(SmallBodies, SyncWithFilesAddedReplacedAndDeleted)
{
    Put("Ceres.mvd", {"Ceres", 0, 1});
    Put("Vesta.mvd", {"Vesta", 0, 4});
    Put("Halley.mvd", {"1P/Halley", 1, 1000001});
    {
        std::ofstream(dataDir_ / "Broken.mvd") << "MVD00001 but far too short";
        std::ofstream(dataDir_ / "notes.txt") << "not a data file";
        std::vector<std::uint8_t> wrongMagic = MakeFile({"Wrong"});
        wrongMagic[1] = 'X';
        WriteSBECFile((dataDir_ / "Wrong.mvd").string(), wrongMagic);
    }
    TSmallBodyIndex idx(DbFile(), dataDir_.string());
    std::vector<std::string> seen;
    idx.Sync([&](const std::string& text, int, int) { seen.push_back(text); }, "Vesta");
    EXPECT_EQ(Names(idx), (std::vector<std::string>{"Ceres", "Vesta", "1P/Halley"}));  // ORDER BY ID
    EXPECT_EQ(idx.CurrentRow()->ObjName(), "Vesta");
    EXPECT_EQ(seen.back(), "5 files scanned.");

    // Replaced: 2 days later is re-indexed, within one day is not.
    Put("Ceres.mvd", {"Ceres (new)", 0, 1, kDay + 2.0});
    Put("Vesta.mvd", {"Vesta (new)", 0, 4, kDay + 0.9});
    // Deleted, and one added with an upper-case extension.
    fs::remove(dataDir_ / "Halley.mvd");
    Put("PALLAS.MVD", {"Pallas", 0, 2});
    TSmallBodyIndex again(DbFile(), dataDir_.string());
    again.Sync();
    EXPECT_EQ(Names(again), (std::vector<std::string>{"Ceres (new)", "Pallas", "Vesta"}));
    EXPECT_EQ(again.Rows()[0].Text("CreationDate"), "2023-03-17");
    EXPECT_EQ(again.CurrentRow()->ObjName(), "Ceres (new)");

    // A second sync changes nothing.
    again.Sync();
    EXPECT_EQ(again.Rows().size(), 3u);

    // Rebuild indexes every valid file again (Vesta's new header included).
    again.Rebuild({}, "Pallas");
    EXPECT_EQ(Names(again), (std::vector<std::string>{"Ceres (new)", "Pallas", "Vesta (new)"}));
    EXPECT_EQ(again.CurrentRow()->ObjName(), "Pallas");
}

TEST_F(SmallBodies, FiltersAndSearch)
{
    Put("a.mvd", {"Ceres", 0, 1, kDay, {"CLASS = Main-belt; Dwarf Planet"}});
    Put("b.mvd", {"Eros", 0, 433, kDay, {"CLASS = Amor; NEO"}});
    Put("c.mvd", {"Apophis", 0, 99942, kDay, {"CLASS = Aten; NEO; PHA", "REC = 5"}});
    Put("d.mvd", {"C/1995 O1 (Hale-Bopp)", 1, 2000001});
    Put("e.mvd", {"2P/Encke", 1, 2000002, kDay, {"CLASS = Jupiter-family; Centaur-like"}});
    Put("f.mvd", {"Eris", 0, 136199, kDay, {"CLASS = TNO; Dwarf Planet"}});
    TSmallBodyIndex idx(DbFile(), dataDir_.string());
    idx.Sync();
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"All objects", {"Ceres", "Eros", "Apophis", "Eris", "C/1995 O1 (Hale-Bopp)", "2P/Encke"}},
        {"Dwarf planets", {"Ceres", "Eris"}},
        {"Minor planets", {"Ceres", "Eros", "Apophis", "Eris"}},
        {"Comets", {"C/1995 O1 (Hale-Bopp)", "2P/Encke"}},
        {"Main-belt asteroids", {"Ceres"}},
        {"Aten asteroids", {"Apophis"}},
        {"Amor asteroids", {"Eros"}},
        {"Apollo asteroids", {}},
        {"NEO", {"Eros", "Apophis"}},
        {"PHA", {"Apophis"}},
        {"Jupiter Trojans", {}},
        {"Centaures", {"2P/Encke"}},
        {"TNO", {"Eris"}},
    };
    ASSERT_EQ(SmallBodyFilterNames().size(), 13u);
    for (const auto& [entry, names] : cases) {
        SCOPED_TRACE(entry);
        idx.Query(entry);
        EXPECT_EQ(Names(idx), names);
        for (const auto& r : idx.Rows()) {
            if (std::string(entry) == "Comets") {
                EXPECT_EQ(r.ObjType(), 1);
            }
        }
    }
    idx.Query("All objects");
    EXPECT_TRUE(idx.Search("hale"));  // from the middle, any letter case
    EXPECT_EQ(idx.CurrentRow()->ObjName(), "C/1995 O1 (Hale-Bopp)");
    EXPECT_TRUE(idx.Search("1995 O1 ("));
    EXPECT_FALSE(idx.Search("%"));
    EXPECT_EQ(idx.CurrentRow()->ObjName(), "C/1995 O1 (Hale-Bopp)");
    EXPECT_TRUE(idx.MoveToREC(5));
    EXPECT_EQ(idx.CurrentRow()->ObjName(), "Apophis");
    EXPECT_FALSE(idx.MoveToREC(6));
}

TEST_F(SmallBodies, InstallDataFilesStaysInTheDataDirectory)
{
    const fs::path downloads = dir_.Path() / "Downloads";
    fs::create_directories(downloads);
    const auto put = [&](const std::string& file, const FileSpec& s) {
        WriteSBECFile((downloads / file).string(), MakeFile(s));
        return (downloads / file).string();
    };
    const std::string neowise = put("x1.mvd", {"C/2020 F3 (NEOWISE)", 1, 1, kDay, {"REC = 42"}});
    const std::string evil = put("x2.mvd", {"../../evil/..\\name", 0, 2});
    const std::string junk = (downloads / "junk.mvd").string();
    std::ofstream(junk) << "junk";
    // Already in the data directory under its own name: neither copied nor deleted.
    Put("Ceres.mvd", {"Ceres", 0, 3});
    const std::string inPlace = (dataDir_ / "Ceres.mvd").string();

    std::vector<std::string> labels;
    const auto installed = InstallDataFiles({neowise, evil, junk, inPlace}, dataDir_.string(), true,
                                            [&](const std::string& t, int, int) { labels.push_back(t); });
    ASSERT_EQ(installed.size(), 3u);
    EXPECT_EQ(installed[0].ObjectName, "C/2020 F3 (NEOWISE)");
    EXPECT_EQ(installed[0].Rec, 42);
    EXPECT_TRUE(fs::exists(dataDir_ / "C_2020_F3__NEOWISE_.mvd"));
    EXPECT_TRUE(fs::exists(dataDir_ / "______evil____name.mvd"));
    EXPECT_EQ(installed[1].Rec, 0);
    EXPECT_EQ(labels.front(), "Adding C/2020 F3 (NEOWISE)");
    // Sources outside the data directory were removed; the in-place file stays.
    EXPECT_FALSE(fs::exists(neowise));
    EXPECT_FALSE(fs::exists(evil));
    EXPECT_TRUE(fs::exists(junk));
    EXPECT_TRUE(fs::exists(inPlace));
    EXPECT_FALSE(fs::exists(dir_.Path() / "evil"));
    for (const auto& e : fs::recursive_directory_iterator(dir_.Path())) {
        EXPECT_TRUE(e.path().parent_path() == dataDir_ || e.path().parent_path() == downloads || e.path() == dataDir_ ||
                    e.path() == downloads)
            << e.path();
    }

    TSmallBodyIndex idx(DbFile(), dataDir_.string());
    idx.Rebuild({}, installed[0].ObjectName);
    EXPECT_EQ(idx.Rows().size(), 3u);
    EXPECT_EQ(idx.CurrentRow()->ObjName(), "C/2020 F3 (NEOWISE)");

    // Without removal the sources stay; an existing target is overwritten.
    const std::string again = put("x3.mvd", {"C/2020 F3 (NEOWISE)", 1, 1, kDay + 5});
    EXPECT_EQ(InstallDataFiles({again}, dataDir_.string()).size(), 1u);
    EXPECT_TRUE(fs::exists(again));
    EXPECT_EQ(ReadSmallBodyHeader((dataDir_ / "C_2020_F3__NEOWISE_.mvd").string())->CreationDate, kDay + 5);
}

TEST(SmallBodyIndex, UnusableDatabaseGivesTheOpeningMessage)
{
    test::TTempDir dir("sb_bad");
    std::ofstream(dir.File("mv.db")) << std::string(2048, 'z');
    EXPECT_EQ(test::MessageOf([&] { TSmallBodyIndex i(dir.File("mv.db"), dir.Path().string()); }),
              "Error opening database.");
    // A missing data directory gives an empty table.
    TSmallBodyIndex ok(dir.File("ok.db"), dir.File("missing"));
    ok.Sync();
    EXPECT_TRUE(ok.Rows().empty());
    EXPECT_EQ(ok.CurrentRow(), nullptr);
}

}  // namespace
}  // namespace mv
