// The result table in a table view: layout recorded by a fake view (cells,
// merges, alignment, sizes), the current-cell mapping and the column search.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "common/Errors.hpp"
#include "engine/Ephemeris.hpp"
#include "engine/ResultTable.hpp"
#include "engine/ResultTexts.hpp"
#include "time/DateTimeList.hpp"

namespace mv {
namespace {

// A grid that records what the engine does to it. Text width: 6 pixels per
// character (UTF-8 code point); text height: LineHeight for a non-empty text.
class TFakeView : public TTableView {
public:
    std::int32_t LineHeight = 13;
    std::int32_t DefaultRowHeight = 17;
    std::vector<std::array<std::int32_t, 4>> Merges;  // col, row, colSpan, rowSpan
    int Updates = 0, Shows = 0, Unmerges = 0;

    std::int32_t ColCount() const override { return cols_; }
    std::int32_t RowCount() const override { return rows_; }
    void SetColCount(std::int32_t n) override { Resize(n, rows_); }
    void SetRowCount(std::int32_t n) override { Resize(cols_, n); }
    std::int32_t FixedCols() const override { return fixedCols_; }
    std::int32_t FixedRows() const override { return fixedRows_; }
    void SetFixedCols(std::int32_t n) override { fixedCols_ = n; }
    void SetFixedRows(std::int32_t n) override { fixedRows_ = n; }

    void ClearCells(TCellAlignment a) override
    {
        for (auto& t : text_) t.clear();
        for (auto& x : align_) x = a;
    }
    std::string Cell(std::int32_t c, std::int32_t r) const override { return text_[At(c, r)]; }
    void SetCell(std::int32_t c, std::int32_t r, const std::string& t) override { text_[At(c, r)] = t; }
    void SetAlignment(std::int32_t c, std::int32_t r, TCellAlignment a) override { align_[At(c, r)] = a; }
    TCellAlignment Alignment(std::int32_t c, std::int32_t r) const { return align_[At(c, r)]; }

    void MergeCells(std::int32_t c, std::int32_t r, std::int32_t cs, std::int32_t rs) override
    {
        At(c + cs - 1, r + rs - 1);
        Merges.push_back({c, r, cs, rs});
    }
    void UnmergeAll() override
    {
        Merges.clear();
        ++Unmerges;
    }

    std::int32_t TextWidth(std::string_view t) const override { return 6 * CodePoints(t); }
    std::int32_t TextHeight(std::string_view t) const override { return t.empty() ? 0 : LineHeight; }
    std::int32_t ColWidth(std::int32_t c) const override { return widths_.at(static_cast<std::size_t>(c)); }
    void SetColWidth(std::int32_t c, std::int32_t w) override { widths_.at(static_cast<std::size_t>(c)) = w; }
    std::int32_t RowHeight(std::int32_t r) const override { return heights_.at(static_cast<std::size_t>(r)); }
    void SetRowHeight(std::int32_t r, std::int32_t h) override { heights_.at(static_cast<std::size_t>(r)) = h; }

    std::int32_t CurrentCol() const override { return curCol_; }
    std::int32_t CurrentRow() const override { return curRow_; }
    void SetCurrentCol(std::int32_t c) override { curCol_ = c; }
    void SetCurrentRow(std::int32_t r) override { curRow_ = r; }

    void BeginUpdate() override { ++Updates; }
    void Show() override { ++Shows; }

    static std::int32_t CodePoints(std::string_view t)
    {
        std::int32_t n = 0;
        for (unsigned char ch : t)
            if ((ch & 0xC0) != 0x80) ++n;
        return n;
    }

private:
    std::size_t At(std::int32_t c, std::int32_t r) const
    {
        if (c < 0 || c >= cols_ || r < 0 || r >= rows_) {
            ADD_FAILURE() << "cell (" << c << ", " << r << ") outside " << cols_ << " x " << rows_;
            return 0;
        }
        return static_cast<std::size_t>(r) * static_cast<std::size_t>(cols_) + static_cast<std::size_t>(c);
    }
    void Resize(std::int32_t c, std::int32_t r)
    {
        cols_ = c;
        rows_ = r;
        text_.assign(static_cast<std::size_t>(c * r), "");
        align_.assign(static_cast<std::size_t>(c * r), TCellAlignment::Left);
        widths_.resize(static_cast<std::size_t>(c), 64);
        heights_.resize(static_cast<std::size_t>(r), DefaultRowHeight);
    }

    std::int32_t cols_ = 0, rows_ = 0, fixedCols_ = 0, fixedRows_ = 0, curCol_ = 0, curRow_ = 0;
    std::vector<std::string> text_{};
    std::vector<TCellAlignment> align_{};
    std::vector<std::int32_t> widths_{}, heights_{};
};

std::string Message(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EMiravelError& e) {
        return e.what();
    }
    return "(no error)";
}

class ResultTable : public ::testing::Test {
protected:
    TEphemeris eph{404, "."};
    TFakeView view;

    void UseList(const std::vector<Extended>& jds, std::int32_t first, std::int32_t shift = 0)
    {
        TDateTimeList& list = eph.DateTimeList();
        list.Clear();
        list.SetSort(false);
        for (Extended jd : jds) list.Add(jd);
        list.SetFirstIndex(first);
        list.SetTimeShift(shift);
    }
    void Select(std::int32_t body, std::initializer_list<std::int32_t> cols)
    {
        for (auto c : cols) eph.SetSelected(body, c, true);
    }
};

// ---- layout ----

TEST_F(ResultTable, LayoutOfASmallRequest)
{
    eph.SetEphMode(2);
    Select(bVenus, {0, 1, 2});
    Select(bMars, {0, 1, 2});
    Select(bSun, {1});                                          // the Sun's latitude has no meaning in this type
    Select(bEarth, {0});                                        // nor the Earth at all
    Select(bMoon, {8});                                         // a body with a single column
    for (int i : {0, 2, 4, 5}) eph.SetGlobalSelected(i, true);  // 4 without a calendar: left out
    UseList({2451544.5L, 2451545.5L, 2451546.5L}, -1, -5400);
    eph.SetTableView(&view);
    eph.Calculate();  // ends with the layout

    EXPECT_EQ(view.Updates, 1);
    EXPECT_EQ(view.Shows, 1);
    EXPECT_EQ(view.Unmerges, 1);
    EXPECT_FALSE(eph.IsSelected(bSun, 1));
    EXPECT_FALSE(eph.IsSelected(bEarth, 0));

    // 1 + 3 fixed columns (instant, idx, interval, delta T) and 7 data columns;
    // 2 header rows and 3 list rows.
    ASSERT_EQ(view.ColCount(), 11);
    ASSERT_EQ(view.RowCount(), 5);
    EXPECT_EQ(view.FixedCols(), 4);
    EXPECT_EQ(view.FixedRows(), 2);

    const std::vector<std::vector<std::string>> header = {
        {"", "", "", "", "Venus", "", "", "Moon", "Mars", "", ""},
        {"UT - 1h 30m  ", "idx", "interval", "delta T", "longitude", "latitude", "distance", "app. dia.", "longitude",
         "latitude", "distance"},
    };
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 11; ++c) EXPECT_EQ(view.Cell(c, r), header[r][c]) << c << ", " << r;
    // Venus (bodies in display order: Sun, Mercury, Venus, EMB, Earth, Moon, Mars ...)
    // and Mars each merged over their three columns; the Moon's single column is not.
    const std::vector<std::array<std::int32_t, 4>> merges = {{4, 0, 3, 1}, {8, 0, 3, 1}};
    EXPECT_EQ(view.Merges, merges);

    const std::vector<std::string> dates = {"1999-12-31  22:30:00", "2000-01-01  22:30:00", "2000-01-02  22:30:00"};
    const std::vector<std::string> idx = {"-1", "0", "1"};
    const std::vector<std::string> interval = {"", "1d 0:00:00", "1d 0:00:00"};
    const std::vector<std::pair<int, int>> data = {{1, 0}, {1, 1}, {1, 2}, {9, 8}, {3, 0}, {3, 1}, {3, 2}};
    for (int k = -1; k <= 1; ++k) {
        const int r = k + 3;
        EXPECT_EQ(view.Cell(0, r), dates[k + 1]);
        EXPECT_EQ(view.Cell(1, r), idx[k + 1]);
        EXPECT_EQ(view.Cell(2, r), interval[k + 1]);
        EXPECT_EQ(view.Cell(3, r), "0:01:04");  // delta T 63.8 s
        for (int j = 0; j < 7; ++j) {
            EXPECT_EQ(view.Cell(4 + j, r), eph.CellText(data[j].first, data[j].second, k));
            EXPECT_NE(view.Cell(4 + j, r), "n.a.");
        }
        // Longitudes and latitudes in degrees, minutes and seconds.
        EXPECT_NE(view.Cell(4, r).find("\xC2\xB0 "), std::string::npos) << view.Cell(4, r);
    }

    // Every cell right-aligned but the body names, which are centred.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 11; ++c) {
            const bool name = r == 0 && (c == 4 || c == 7 || c == 8);
            EXPECT_EQ(view.Alignment(c, r), name ? TCellAlignment::Center : TCellAlignment::Right) << c << ", " << r;
        }

    // Widths: widest text + 2 (merged names left out); rows keep their 17 pixels.
    EXPECT_EQ(view.ColWidth(0), 6 * 20 + 2);  // the date text
    EXPECT_EQ(view.ColWidth(1), 6 * 3 + 2);   // "idx"
    EXPECT_EQ(view.ColWidth(2), 6 * 10 + 2);  // "1d 0:00:00"
    EXPECT_EQ(view.ColWidth(3), 6 * 7 + 2);   // "delta T", "0:01:04"
    for (int c = 4; c < 11; ++c) {
        std::int32_t widest = 0;
        for (int r = (c == 4 || c == 8) ? 1 : 0; r < 5; ++r)
            widest = std::max(widest, TFakeView::CodePoints(view.Cell(c, r)));
        EXPECT_EQ(view.ColWidth(c), 6 * widest + 2) << c;
    }
    for (int r = 0; r < 5; ++r) EXPECT_EQ(view.RowHeight(r), 17);
}

TEST_F(ResultTable, RowsGrowToTheTallestTextAndMergedCellsDoNotCount)
{
    eph.SetEphMode(0);
    Select(bMercury, {0, 1});
    UseList({2451544.5L}, 0);
    view.LineHeight = 20;
    eph.SetTableView(&view);
    eph.Calculate();
    // Row 0 holds only the merged name "Mercury" and stays at 17 pixels.
    EXPECT_EQ(view.RowHeight(0), 17);
    EXPECT_EQ(view.RowHeight(1), 21);
    EXPECT_EQ(view.RowHeight(2), 21);
    // A name over a single column is no merged cell and counts.
    eph.SetSelected(bMercury, 0, false);
    eph.SetSelected(bMercury, 1, false);
    eph.SetEphMode(2);
    Select(bSun, {8});
    eph.RefreshGrid();
    ASSERT_EQ(view.ColCount(), 2);
    EXPECT_EQ(view.Cell(1, 0), "Sun");
    EXPECT_EQ(view.Cell(1, 1), "app. dia.");
    EXPECT_TRUE(view.Merges.empty());
    EXPECT_EQ(view.RowHeight(0), 21);
}

TEST_F(ResultTable, NoDataCellStillGivesOneEmptyColumn)
{
    UseList({2451544.5L, 2451545.5L}, 0);
    eph.SetTableView(&view);
    eph.Calculate();
    ASSERT_EQ(view.ColCount(), 2);
    ASSERT_EQ(view.RowCount(), 4);
    EXPECT_EQ(view.FixedCols(), 1);
    EXPECT_EQ(view.Cell(0, 1), "UT  ");
    for (int r = 0; r < 4; ++r) EXPECT_EQ(view.Cell(1, r), "");
    EXPECT_EQ(view.ColWidth(1), 2);
    EXPECT_EQ(eph.GridColumnInfo(0).Body, kNoBody);
}

TEST_F(ResultTable, DroppedSelectionsStayDropped)
{
    eph.SetEphMode(2);
    Select(bVenus, {0, 9});  // elongation: type 2 only
    Select(bEarth, {0});     // not in type 2
    UseList({2451544.5L}, 0);
    eph.SetTableView(&view);
    eph.RefreshGrid();
    EXPECT_TRUE(eph.IsSelected(bVenus, 9));
    EXPECT_FALSE(eph.IsSelected(bEarth, 0));
    eph.SetEphMode(3);
    eph.RefreshGrid();  // old numbers under the new captions
    EXPECT_FALSE(eph.IsSelected(bVenus, 9));
    EXPECT_EQ(view.Cell(view.FixedCols(), 1), "right asc.");
    eph.SetEphMode(2);
    eph.RefreshGrid();
    EXPECT_FALSE(eph.IsSelected(bVenus, 9));
    EXPECT_TRUE(eph.IsSelected(bVenus, 0));
    eph.SetEphMode(0);
    eph.RefreshGrid();
    EXPECT_FALSE(eph.IsSelected(bEarth, 0));
}

TEST_F(ResultTable, DateColumnFormatsAndLocalCalendarColumn)
{
    Select(bMars, {0});
    eph.SetGlobalSelected(4, true);
    eph.SetLocalCalendar(3);  // Julian: 2000 January 1 is 1999 December 19
    eph.SetUseET(1);
    UseList({2451544.5L, 2451545.25L}, 0, 3600);
    eph.SetTableView(&view);
    eph.DateTimeFmt = 2;
    eph.Calculate();
    ASSERT_EQ(view.FixedCols(), 2);
    EXPECT_EQ(view.Cell(0, 1), "ET + 1h  ");
    EXPECT_EQ(view.Cell(1, 1), "Julian calendar");
    EXPECT_EQ(view.Cell(0, 2), "01:00:00");
    EXPECT_EQ(view.Cell(0, 3), "19:00:00");
    // The calendar's date with the fraction of the local day (shift 1 h).
    EXPECT_EQ(view.Cell(1, 2), "1999-12-19.042");
    EXPECT_EQ(view.Cell(1, 3), "1999-12-19.792");
    eph.DateTimeFmt = 3;
    eph.RefreshGrid();
    EXPECT_EQ(view.Cell(0, 2), "2000.000");
    eph.DateTimeFmt = 1;
    eph.RefreshGrid();
    EXPECT_EQ(view.Cell(0, 3), "2000-01-01");
    // Without a calendar the column is left out even though it is selected.
    eph.SetLocalCalendar(0);
    eph.RefreshGrid();
    EXPECT_EQ(view.FixedCols(), 1);
}

TEST_F(ResultTable, NothingWithoutViewOrWhileDisabled)
{
    Select(bVenus, {0});
    UseList({2451544.5L, 2451545.5L}, 0);
    eph.Calculate();
    EXPECT_EQ(eph.GridColumn(), -1);
    EXPECT_EQ(eph.GridRowIndex(), -1);
    EXPECT_EQ(eph.GridColumnOf(bVenus, 0), -1);
    EXPECT_EQ(eph.GridColumnInfo(0).Body, kNoBody);
    EXPECT_EQ(eph.GridColumnInfo(0).Text, "");

    eph.SetTableView(&view);
    eph.SetGridEnabled(false);
    eph.Calculate();
    eph.SetGridColumn(0);
    eph.SetGridRowIndex(1);
    EXPECT_EQ(view.Updates, 0);
    EXPECT_EQ(view.ColCount(), 0);
    EXPECT_EQ(eph.GridColumn(), -1);
    EXPECT_EQ(eph.GridRowIndex(), -1);
    EXPECT_EQ(eph.GridColumnOf(bVenus, 0), 0);  // the mapping needs only a view
    eph.SetGridEnabled(true);                   // lays the table out at once
    EXPECT_EQ(view.Updates, 1);
    EXPECT_EQ(view.ColCount(), 2);
}

TEST_F(ResultTable, CurrentCellMapping)
{
    eph.SetEphMode(3);
    Select(bSun, {0, 10});
    Select(bMoon, {0, 1, 2});
    eph.SetGlobalSelected(3, true);
    UseList({2451544.5L, 2451545.5L, 2451546.5L, 2451547.5L}, 5);
    eph.SetTableView(&view);
    eph.Calculate();
    ASSERT_EQ(view.FixedCols(), 2);

    const std::vector<std::tuple<int, int, std::string>> columns = {{bSun, 0, "Sun: right asc."},
                                                                    {bSun, 10, "Sun: con."},
                                                                    {bMoon, 0, "Moon: right asc."},
                                                                    {bMoon, 1, "Moon: declination"},
                                                                    {bMoon, 2, "Moon: distance"}};
    for (int n = 0; n < 5; ++n) {
        const auto info = eph.GridColumnInfo(n);
        EXPECT_EQ(info.Body, std::get<0>(columns[n]));
        EXPECT_EQ(info.Column, std::get<1>(columns[n]));
        EXPECT_EQ(info.Text, std::get<2>(columns[n]));
        EXPECT_EQ(eph.GridColumnOf(info.Body, info.Column), n);
    }
    EXPECT_EQ(eph.GridColumnInfo(5).Body, kNoBody);
    EXPECT_EQ(eph.GridColumnInfo(5).Column, 0);
    EXPECT_EQ(eph.GridColumnInfo(-1).Body, kNoBody);
    EXPECT_EQ(eph.GridColumnOf(bMoon, 3), -1);  // not selected
    EXPECT_EQ(eph.GridColumnOf(kNoBody, 0), -1);
    EXPECT_EQ(eph.GridColumnOf(bMoon, 12), -1);

    view.SetCurrentCol(4);
    view.SetCurrentRow(3);
    EXPECT_EQ(eph.GridColumn(), 2);
    EXPECT_EQ(eph.GridRowIndex(), 6);
    eph.SetGridColumn(4);
    eph.SetGridRowIndex(8);
    EXPECT_EQ(view.CurrentCol(), 6);
    EXPECT_EQ(view.CurrentRow(), 5);
    EXPECT_EQ(eph.GridColumn(), 4);
    EXPECT_EQ(eph.GridRowIndex(), 8);
    // Outside the view: the current cell stays.
    eph.SetGridColumn(5);
    eph.SetGridRowIndex(9);
    eph.SetGridRowIndex(2);
    EXPECT_EQ(view.CurrentCol(), 6);
    EXPECT_EQ(view.CurrentRow(), 5);
}

// ---- search ----

// The Earth's heliocentric longitude grows by about 1 degree a day, so a list
// of instants base + n gives the column the values n in the order of the list.
class ResultSearch : public ResultTable {
protected:
    static constexpr Extended Base = 2451544.5L;  // longitude about 100 deg

    // Rows first .. first + n - 1 hold (in order) the day offsets given.
    void Column(const std::vector<Extended>& days, std::int32_t first = 10)
    {
        std::vector<Extended> jds;
        for (Extended d : days) jds.push_back(Base + d);
        UseList(jds, first);
        eph.SetEphMode(0);
        eph.Calculate();
    }
    std::int32_t FindIn(std::int32_t kind, Extended value, std::int32_t start, bool expectFound = true)
    {
        std::int32_t index = -99;
        EXPECT_EQ(eph.Find(bEarth, 0, kind, value, start, index), expectFound) << "kind " << kind;
        return index;
    }
};

TEST_F(ResultSearch, WholeListKinds)
{
    Column({3, 1, 1, 2});
    EXPECT_EQ(FindIn(skMinimum, 0, 13), 11);  // the first of two equal minima, whatever the start
    EXPECT_EQ(FindIn(skMaximum, 0, 12), 10);
    EXPECT_EQ(FindIn(skExtreme, 0, 10), 10);
    // Nearest value: row 13 holds Base + 2; distances of 1e6 and more do not count.
    const Extended v13 = eph.Value(bEarth, 0, 13);
    EXPECT_EQ(FindIn(skNearest, v13 + 0.1L, 10), 13);
    EXPECT_EQ(FindIn(skNearest, 2e6L, 12), 10);

    // Extreme is the largest absolute value: heliocentric x of the Earth passes
    // 0 at the December solstice (longitude 90 deg): +0.13 AU on December 14,
    // -0.33 AU on January 12.
    UseList({Base - 18, Base + 11, Base - 3}, 0);
    eph.Calculate();
    std::int32_t index = 0;
    ASSERT_GT(eph.Value(bEarth, 3, 0), 0);
    ASSERT_LT(eph.Value(bEarth, 3, 1), 0);
    EXPECT_TRUE(eph.Find(bEarth, 3, skMaximum, 0, 0, index));
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(eph.Find(bEarth, 3, skExtreme, 0, 0, index));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(eph.Find(bEarth, 3, skMinimum, 0, 2, index));
    EXPECT_EQ(index, 1);
}

TEST_F(ResultSearch, LocalExtremes)
{
    Column({3, 1, 1, 2});
    EXPECT_EQ(FindIn(skLocalMinimum, 0, 10, false), 0);  // equal neighbours: no strict minimum
    Column({3, 1, 2});
    EXPECT_EQ(FindIn(skLocalMinimum, 0, 10), 11);
    EXPECT_EQ(FindIn(skLocalMaximum, 0, 10, false), 0);
    EXPECT_EQ(FindIn(skLocalExtreme, 0, 10), 11);
    EXPECT_EQ(FindIn(skLocalMinimum, 0, 11, false), 0);  // fewer than two rows follow

    // FindNext repeats the search from a later row.
    Column({3, 1, 2, 1, 2, 4, 0}, -3);
    EXPECT_EQ(FindIn(skLocalMinimum, 0, -3), -2);
    std::int32_t index = -99;
    EXPECT_TRUE(eph.FindNext(-2, index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(eph.FindNext(1, index));  // 2, 4, 0: no minimum inside
    EXPECT_EQ(index, 0);
    EXPECT_EQ(FindIn(skLocalMaximum, 0, -3), -1);
    EXPECT_TRUE(eph.FindNext(-1, index));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(FindIn(skLocalExtreme, 0, 0), 2);
}

TEST_F(ResultSearch, EnclosingPair)
{
    // The Sun's constellation numbers are exact integers: on 2000 March 1 it
    // stands in Aquarius (5), on May 1 in Aries (7), on July 1 in Gemini (38).
    UseList({2451604.5L, 2451665.5L, 2451726.5L}, 10);
    eph.SetEphMode(3);
    eph.Calculate();
    ASSERT_EQ(eph.Value(bSun, 10, 10), 5);
    ASSERT_EQ(eph.Value(bSun, 10, 11), 7);
    ASSERT_EQ(eph.Value(bSun, 10, 12), 38);
    std::int32_t index = -99;
    EXPECT_TRUE(eph.Find(bSun, 10, skEnclosing, 22.5L, 10, index));
    EXPECT_EQ(index, 11);  // 7 and 38 enclose it, equally near: the first of the pair
    EXPECT_TRUE(eph.Find(bSun, 10, skEnclosing, 22.6L, 10, index));
    EXPECT_EQ(index, 12);
    EXPECT_TRUE(eph.Find(bSun, 10, skEnclosing, 7, 10, index));
    EXPECT_EQ(index, 11);  // ends included, the first pair wins
    EXPECT_TRUE(eph.Find(bSun, 10, skEnclosing, 6.1L, 11, index) == false);
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(eph.Find(bSun, 10, skEnclosing, 40, 10, index));  // nothing encloses it
    EXPECT_FALSE(eph.Find(bSun, 10, skEnclosing, 38, 12, index));  // no row follows the start

    // Either order: a falling column.
    Column({3, 2, 1});
    EXPECT_EQ(FindIn(skEnclosing, eph.Value(bEarth, 0, 11) - 0.1L, 10), 11);
    EXPECT_EQ(FindIn(99, 0, 10, false), 0);  // no such kind
}

TEST_F(ResultSearch, BadArgumentsAndInvalidation)
{
    Column({1, 2, 3});
    std::int32_t index = 0;
    EXPECT_EQ(Message([&] { eph.Find(bEarth, 12, skMinimum, 0, 10, index); }), "Column argument out of range.");
    // The search is remembered before the checks.
    EXPECT_TRUE(eph.LastSearch().Valid);
    EXPECT_EQ(eph.LastSearch().Column, 12);
    EXPECT_EQ(Message([&] { eph.Find(bEarth, 0, skMinimum, 0, 9, index); }), "Starting position out of range.");
    EXPECT_EQ(Message([&] { eph.Find(bEarth, 0, skMinimum, 0, 13, index); }), "Starting position out of range.");
    EXPECT_EQ(Message([&] { eph.FindNext(13, index); }), "Starting position out of range.");
    EXPECT_EQ(eph.LastSearch().Body, bEarth);
    EXPECT_EQ(eph.LastSearch().Column, 0);

    EXPECT_TRUE(eph.FindNext(10, index));
    EXPECT_EQ(index, 10);
    eph.ClearResults();
    index = 7;
    EXPECT_FALSE(eph.FindNext(10, index));
    EXPECT_EQ(index, 0);
    // A new run clears the results too.
    EXPECT_TRUE(eph.Find(bEarth, 0, skMaximum, 0, 10, index));
    eph.Calculate();
    EXPECT_FALSE(eph.FindNext(10, index));
}

TEST_F(ResultSearch, FoundCellBecomesCurrent)
{
    Select(bSun, {0});
    Select(bEarth, {1, 0});
    eph.SetGlobalSelected(0, true);
    eph.SetTableView(&view);
    Column({3, 1, 2, 5});
    view.SetCurrentCol(0);
    view.SetCurrentRow(0);
    EXPECT_EQ(FindIn(skMaximum, 0, 10), 13);
    // The Sun is no body of type 0: its selection is dropped and the Earth's
    // column 0 is data column 0, after the fixed columns "UT" and "idx".
    EXPECT_EQ(eph.GridColumnOf(bEarth, 0), 0);
    EXPECT_EQ(view.CurrentCol(), 2);
    EXPECT_EQ(view.CurrentRow(), 5);
    EXPECT_EQ(eph.GridRowIndex(), 13);
    EXPECT_EQ(eph.GridColumn(), 0);
    // A column that the view does not show leaves the current cell alone.
    std::int32_t index = 0;
    EXPECT_TRUE(eph.Find(bEarth, 2, skMinimum, 0, 10, index));
    EXPECT_EQ(view.CurrentCol(), 2);
    EXPECT_EQ(view.CurrentRow(), 5);
    EXPECT_TRUE(eph.Find(bEarth, 1, skMinimum, 0, 10, index));
    EXPECT_EQ(view.CurrentCol(), 3);
    EXPECT_EQ(view.CurrentRow(), 2 + index - 10);
}

}  // namespace
}  // namespace mv
