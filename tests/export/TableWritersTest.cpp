// The table writers, read back by independent readers: Python's csv module,
// its HTML parser and openpyxl (tests/export/readback.py).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TableReadBack.hpp"
#include "common/Errors.hpp"
#include "engine/Ephemeris.hpp"
#include "export/TableWriters.hpp"
#include "export/TextTable.hpp"
#include "sources/BodyIds.hpp"
#include "time/DateTimeList.hpp"

using namespace mv;
namespace fs = std::filesystem;

namespace {

// A table in the grid's layout: 2 fixed columns, a body over 3 columns, a
// body over 1 column, cells with every character a writer must take care of.
TTextTable TrickyTable()
{
    TTextTable t;
    t.FixedCols = 2;
    t.HeaderRows = 2;
    t.Cells = {
        {"", "", "Moon, \"the\"", "", "", "Ceres & <Vesta>"},
        {"UT + 5h 30m  ", "delta T", "R.A.", "dist.", "mag.", "app. dia."},
        {"2000 Jan  1  0:00:00", "0:01:04", "12h 34m 56.7s", "0.0025696", "-12.50", "31.12\""},
        {"2000 Jan  2  0:00:00", "-0:00:01", "a,b", "say \"hi\"", "tab\there", "line\nbreak"},
        {"2000 Jan  3  0:00:00", "", "Ångström °", "384400", "-0.00", "n.a."},
        {"2000 Jan  4  0:00:00", "007", "1234567890123456", "123456789012345", "0.5", "\r\n"},
    };
    t.HeaderSpans = {{2, 3}};
    return t;
}

fs::path TempDir()
{
    const fs::path dir = fs::temp_directory_path() / ("mvexport-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

std::string Slurp(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string Fixed(double v, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

int Decimals(const std::string& numFmt)
{
    const auto dot = numFmt.find('.');
    return dot == std::string::npos ? 0 : static_cast<int>(numFmt.size() - dot - 1);
}

// Every cell of the read-back file equals the table's text (merged header
// cells read back as their first cell's text and empty ones); in a workbook
// exactly the plain decimal numbers are numbers, shown with their decimals.
// Returns the number of cells compared.
int ExpectEqualCells(const TTextTable& t, const mv::test::TReadBack& rb, bool workbook)
{
    int compared = 0;
    for (int r = 0; r < t.RowCount(); ++r)
        for (int c = 0; c < t.ColCount(); ++c) {
            const std::string& want = t.Cells[r][c];
            auto it = rb.Cells.find({r, c});
            if (it == rb.Cells.end()) {
                EXPECT_TRUE(want.empty()) << r << "," << c << " missing: " << want;
                continue;
            }
            ++compared;
            const auto& [kind, got] = it->second;
            const bool number = workbook && r >= t.HeaderRows && IsPlainDecimal(want);
            EXPECT_EQ(kind, number ? 'n' : 's') << r << "," << c << ": " << want;
            if (kind == 'n') {
                double expected = 0;
                std::from_chars(want.data(), want.data() + want.size(), expected);
                EXPECT_EQ(std::stod(got), expected) << r << "," << c;
                const auto fmt = rb.NumFmts.find({r, c});
                EXPECT_NE(fmt, rb.NumFmts.end());
                // Shown as the grid shows it.
                if (fmt != rb.NumFmts.end()) {
                    EXPECT_EQ(Fixed(std::stod(got), Decimals(fmt->second)), want) << fmt->second;
                }
            } else {
                EXPECT_EQ(got, want) << r << "," << c;
            }
        }
    return compared;
}

}  // namespace

TEST(TableWriters, PlainDecimalNumbers)
{
    // clang-format off
    const std::vector<std::pair<std::string, bool>> cases = {
        {"0", true}, {"12.3456", true}, {"-12.50", true}, {"0.5", true}, {"384400", true},
        {"123456789012345", true}, {"0.000000000000001", true}, {"-0.0025696", true},
        {"1234567890123456", false},  // 16 significant digits: not kept exactly by a spreadsheet
        {"-0.00", false}, {"-0", false},  // shown without the sign by a spreadsheet
        {"007", false}, {"", false}, {"-", false}, {".5", false}, {"5.", false}, {"+3", false},
        {"1e5", false}, {" 12", false}, {"12 ", false}, {"1,234", false}, {"12.3.4", false},
        {"31.12\"", false}, {"45.2%", false}, {"n.a.", false}, {"12h 34m", false},
    };
    // clang-format on
    for (const auto& [text, plain] : cases) EXPECT_EQ(IsPlainDecimal(text), plain) << "'" << text << "'";
}

TEST(TableWriters, FileTypesByExtension)
{
    TTableFormat f{};
    const std::vector<std::pair<std::string, TTableFormat>> known = {{"a.xlsx", TTableFormat::Xlsx},
                                                                     {"b.HTML", TTableFormat::Html},
                                                                     {"c.htm", TTableFormat::Html},
                                                                     {"d.txt", TTableFormat::Text},
                                                                     {"/x/y.Csv", TTableFormat::Csv}};
    for (const auto& [name, format] : known) {
        ASSERT_TRUE(TableFormatOfFile(name, f)) << name;
        EXPECT_EQ(f, format) << name;
    }
    for (const char* name : {"a.xls", "b", "c.csv.bak", "xlsx"}) EXPECT_FALSE(TableFormatOfFile(name, f)) << name;
}

TEST(TableWriters, PlainTextIsAlignedAsTheGrid)
{
    TTextTable t;
    t.FixedCols = 1;
    t.Cells = {{"", "Sun", "", "Mars"},
               {"UT  ", "R.A.", "Decl.", "R.A."},
               {"2000 Jan  1", "18h 45m", "-23°03'", "1h 2m"},
               {"2000 Jan 11", "19h 29m", "-21°58'", "n.a."}};
    t.HeaderSpans = {{1, 2}};
    // Columns as wide as their widest texts ("°" is one character), two blanks
    // between them, texts right-aligned, "Sun" centred over its two columns.
    // The caption "UT  " keeps its two trailing blanks, as the grid shows it.
    const std::string expected =
        "                   Sun          Mars\n"
        "       UT       R.A.    Decl.   R.A.\n"
        "2000 Jan  1  18h 45m  -23°03'  1h 2m\n"
        "2000 Jan 11  19h 29m  -21°58'   n.a.\n";
    EXPECT_EQ(TableToText(t), expected);

    // A body name wider than its columns widens the last of them.
    TTextTable narrow;
    narrow.FixedCols = 1;
    narrow.Cells = {{"", "Jupiter barycentre", ""}, {"UT", "a", "b"}, {"x", "1", "2"}};
    narrow.HeaderSpans = {{1, 2}};
    EXPECT_EQ(TableToText(narrow),
              "    Jupiter barycentre\n"
              "UT  a                b\n"
              " x  1                2\n");
}

TEST(TableWriters, TrickyCellsReadBackEqualInEveryFormat)
{
    const TTextTable t = TrickyTable();
    const fs::path dir = TempDir();
    const std::string title = "Moon 'n' \"stars\" <2000> & more\nsecond line";

    WriteTableFile(dir / "t.csv", TTableFormat::Csv, t, title);
    const mv::test::TReadBack csv = mv::test::ReadBack("csv", dir / "t.csv");
    EXPECT_FALSE(csv.NoBom);
    EXPECT_EQ(csv.Rows, t.RowCount());
    EXPECT_EQ(csv.Cols, t.ColCount());
    EXPECT_EQ(ExpectEqualCells(t, csv, false), t.RowCount() * t.ColCount());
    EXPECT_NE(Slurp(dir / "t.csv").find("\r\n"), std::string::npos);

    WriteTableFile(dir / "t.html", TTableFormat::Html, t, title);
    const mv::test::TReadBack html = mv::test::ReadBack("html", dir / "t.html");
    EXPECT_EQ(html.Title, title);
    EXPECT_EQ(html.Merges, std::vector<std::string>{"0 2 3"});
    EXPECT_EQ(html.Rows, t.RowCount());
    ExpectEqualCells(t, html, false);

    WriteTableFile(dir / "t.xlsx", TTableFormat::Xlsx, t, title);
    const mv::test::TReadBack xlsx = mv::test::ReadBack("xlsx", dir / "t.xlsx");
    EXPECT_EQ(xlsx.Title, title);
    EXPECT_EQ(xlsx.Merges, std::vector<std::string>{"C1:E1"});
    EXPECT_EQ(xlsx.Freeze, "C3");  // header rows and fixed columns
    ExpectEqualCells(t, xlsx, true);
    int numbers = 0;
    for (const auto& [at, cell] : xlsx.Cells) numbers += cell.first == 'n';
    EXPECT_EQ(numbers, 5);  // 0.0025696, -12.50, 384400, 123456789012345, 0.5
    // Columns sized to their texts.
    for (int c = 0; c < t.ColCount(); ++c) {
        std::size_t widest = 0;
        for (int r = t.SpanAt(c) == 1 ? 0 : 1; r < t.RowCount(); ++r)
            widest = std::max(widest, Utf8Length(t.Cells[r][c]));
        ASSERT_TRUE(xlsx.Widths.count(c));
        EXPECT_GE(xlsx.Widths.at(c), static_cast<double>(widest)) << c;
        EXPECT_LE(xlsx.Widths.at(c), static_cast<double>(widest) + 4) << c;
    }

    WriteTableFile(dir / "t.txt", TTableFormat::Text, t, title);
    EXPECT_EQ(Slurp(dir / "t.txt"), TableToText(t));
    fs::remove_all(dir);
}

TEST(TableWriters, LargeTableExportsCompletely)
{
    // 2049 list rows x 60 columns, as the largest result table.
    TTextTable t;
    t.FixedCols = 1;
    const int cols = 60, rows = 2 + 2049;
    t.Cells.assign(rows, std::vector<std::string>(cols));
    for (int c = 1; c < cols; c += 12) {
        t.Cells[0][c] = "Body " + std::to_string(c);
        t.HeaderSpans.push_back({c, std::min(12, cols - c)});
    }
    for (int c = 0; c < cols; ++c) t.Cells[1][c] = "col " + std::to_string(c);
    for (int r = 2; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            t.Cells[r][c] = c % 3 == 0 ? std::to_string(r) + "°" + std::to_string(c) + "'"
                                       : Fixed((r - 1000) * 0.0137 + c, c % 7 + 1);
    const fs::path dir = TempDir();
    WriteTableFile(dir / "big.csv", TTableFormat::Csv, t, "big");
    const mv::test::TReadBack csv = mv::test::ReadBack("csv", dir / "big.csv");
    EXPECT_EQ(csv.Rows, rows);
    EXPECT_EQ(ExpectEqualCells(t, csv, false), rows * cols);  // every field, empty ones too
    WriteTableFile(dir / "big.xlsx", TTableFormat::Xlsx, t, "big");
    const mv::test::TReadBack xlsx = mv::test::ReadBack("xlsx", dir / "big.xlsx");
    EXPECT_EQ(xlsx.Rows, rows);
    EXPECT_EQ(xlsx.Cols, cols);
    EXPECT_EQ(xlsx.Merges.size(), 5u);
    ExpectEqualCells(t, xlsx, true);
    fs::remove_all(dir);
}

TEST(TableWriters, EngineTableIsTheGridLayout)
{
    TEphemeris eph{404, "."};
    eph.SetEphMode(3);
    for (int c : {0, 1, 2}) eph.SetSelected(bMars, c, true);
    eph.SetSelected(bMoon, 8, true);
    eph.SetGlobalSelected(5, true);
    TDateTimeList& list = eph.DateTimeList();
    list.Clear();
    list.SetSort(false);
    for (int d = 0; d < 4; ++d) list.Add(2451544.5L + d);
    list.SetFirstIndex(0);
    eph.Calculate();

    const TTextTable t = EngineTable(eph);
    ASSERT_EQ(t.RowCount(), 2 + 4);
    ASSERT_EQ(t.ColCount(), 2 + 4);
    EXPECT_EQ(t.FixedCols, 2);
    // Bodies in display order: the Moon's single column, then Mars over three.
    EXPECT_EQ(t.Cells[0][2], eph.BodyName(bMoon));
    EXPECT_EQ(t.Cells[0][3], eph.BodyName(bMars));
    ASSERT_EQ(t.HeaderSpans.size(), 1u);  // the Moon's single column is no merged cell
    EXPECT_EQ(t.HeaderSpans[0].Col, 3);
    EXPECT_EQ(t.HeaderSpans[0].Span, 3);
    EXPECT_EQ(t.Cells[1][4], eph.ColumnCaption(1));
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(t.Cells[2 + k][2], eph.CellText(bMoon, 8, k));
        EXPECT_EQ(t.Cells[2 + k][3], eph.CellText(bMars, 0, k));
        EXPECT_EQ(t.Cells[2 + k][5], eph.CellText(bMars, 2, k));
        EXPECT_EQ(t.Cells[2 + k][1], eph.GlobalCellText(5, k));
    }
    // A run that stopped after index 1 keeps two rows.
    EXPECT_EQ(EngineTable(eph, 1).RowCount(), 2 + 2);

    // The same texts taken from a grid view, merges found from the layout.
    TTableRecorder view;
    eph.SetTableView(&view);
    eph.RefreshGrid();
    const TTextTable captured = CaptureTable(view);
    EXPECT_EQ(captured.Cells, t.Cells);
    ASSERT_EQ(captured.HeaderSpans.size(), 1u);
    EXPECT_EQ(captured.HeaderSpans[0].Span, 3);
    EXPECT_EQ(eph.TableView(), &view);  // EngineTable leaves the attached view alone
    EngineTable(eph);
    EXPECT_EQ(eph.TableView(), &view);
    eph.SetTableView(nullptr);
}

TEST(TableWriters, FailedWritesLeaveNoHalfFile)
{
    const TTextTable t = TrickyTable();
    const fs::path dir = TempDir();
    // A directory that does not exist, a directory in place of the file.
    EXPECT_THROW(WriteTableFile(dir / "missing" / "t.csv", TTableFormat::Csv, t, "x"), EMiravelError);
    fs::create_directories(dir / "adir.csv");
    EXPECT_THROW(WriteTableFile(dir / "adir.csv", TTableFormat::Csv, t, "x"), EMiravelError);
    EXPECT_TRUE(fs::is_directory(dir / "adir.csv"));

    // The disk filling up midway (a file size limit): the old file stays.
    const fs::path old = dir / "old.xlsx";
    std::ofstream(old) << "old content";
    TTextTable big = t;
    for (int i = 0; i < 20000; ++i) big.Cells.push_back(big.Cells[2]);
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message;
    for (TTableFormat f : {TTableFormat::Csv, TTableFormat::Xlsx, TTableFormat::Html, TTableFormat::Text}) {
        try {
            WriteTableFile(old, f, big, "x");
            ADD_FAILURE() << "no error for " << TableFormatExtension(f);
        } catch (const EMiravelError& e) {
            message = e.what();
        }
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(Slurp(old), "old content");
    EXPECT_FALSE(message.empty());
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"adir.csv", "old.xlsx"}));
    fs::remove_all(dir);
}
