// The result pane: the grid laid out by the engine, selection and copy, the
// mouse wheel and the search commands.
#include "ui/EphemerisFrms.hpp"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QWheelEvent>

#include "UiTestSupport.hpp"
#include "engine/Ephemeris.hpp"
#include "time/DateTimeList.hpp"
#include "ui/ResultGrids.hpp"

namespace mv {
namespace {

class EphemerisFrmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frm.Attach(eph, "");
        frm.ShowMessage = messages.Sink();
    }
    QApplication& app = test::App();  // before any widget
    TEphemeris eph{404, ""};
    TEphemerisFrm frm;
    test::TMessages messages;
};

TEST_F(EphemerisFrmTest, GridEqualsTheEngineTexts)
{
    // The pane's defaults: type 2, Venus and Mars with quantities 0..2, 301 rows.
    EXPECT_EQ(eph.EphMode(), 2);
    EXPECT_EQ(eph.DateTimeList().Count(), 301);
    eph.SetGlobalSelected(3, true);  // JD number
    ASSERT_TRUE(frm.RunCalculation());
    EXPECT_TRUE(messages.Texts.isEmpty());
    EXPECT_EQ(frm.ShownBodies(), (1u << bVenus) | (1u << bMars));
    EXPECT_EQ(frm.ShownColumns(), 0x7);

    TResultGrid& g = frm.Grid();
    ASSERT_EQ(g.FixedCols(), 2);
    ASSERT_EQ(g.FixedRows(), 2);
    ASSERT_EQ(g.ColCount(), 2 + 6);
    ASSERT_EQ(g.RowCount(), 2 + 301);
    // Body names once over their three columns (Venus before Mars).
    EXPECT_EQ(g.Cell(2, 0), eph.BodyName(bVenus));
    EXPECT_EQ(g.Cell(5, 0), eph.BodyName(bMars));
    ASSERT_EQ(g.Merges().size(), 2u);
    EXPECT_EQ(g.Merges()[0].Col, 2);
    EXPECT_EQ(g.Merges()[0].ColSpan, 3);
    EXPECT_EQ(g.columnSpan(0, 2), 3);
    EXPECT_EQ(g.TopView()->columnSpan(0, 5), 3);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(g.Cell(2 + c, 1), eph.ColumnCaption(c));
        EXPECT_EQ(g.Cell(5 + c, 1), eph.ColumnCaption(c));
    }
    EXPECT_EQ(g.Cell(1, 1), eph.GlobalColumnCaption(3));
    const std::int32_t first = eph.DateTimeList().FirstIndex();
    for (std::int32_t index : {first, 0, eph.DateTimeList().LastIndex()}) {
        const int row = 2 + index - first;
        EXPECT_EQ(g.Cell(2, row), eph.CellText(bVenus, 0, index));
        EXPECT_EQ(g.Cell(7, row), eph.CellText(bMars, 2, index));
        EXPECT_EQ(g.Cell(1, row), eph.GlobalCellText(3, index));
        // Data cells are right-aligned.
        const QVariant align = g.model()->data(g.model()->index(row, 3), Qt::TextAlignmentRole);
        EXPECT_TRUE(align.value<Qt::Alignment>() & Qt::AlignRight);
    }
    // Columns fitted to the widest text: no data text is cut.
    for (int c = 0; c < g.ColCount(); ++c) EXPECT_GE(g.ColWidth(c), g.TextWidth(g.Cell(c, 2))) << c;
    // The frozen parts: header rows and fixed columns are hidden in the
    // scrolling view and shown by the overlays.
    EXPECT_TRUE(g.isRowHidden(0));
    EXPECT_TRUE(g.isColumnHidden(1));
    EXPECT_FALSE(g.isColumnHidden(2));
    EXPECT_EQ(g.verticalHeader()->width(), g.LeftView()->columnWidth(0) + g.LeftView()->columnWidth(1));
    // Drawn columns leave room for the cell margins around the widest text.
    for (int c = 0; c < g.ColCount(); ++c) EXPECT_GT(g.LeftView()->columnWidth(c), g.ColWidth(c)) << c;
}

TEST_F(EphemerisFrmTest, SelectionCopyAndWheel)
{
    ASSERT_TRUE(frm.RunCalculation());
    TResultGrid& g = frm.Grid();
    frm.GoToRowIndex(0);
    EXPECT_EQ(eph.GridRowIndex(), 0);
    frm.SelectCurrentRow();
    const QString row = frm.SelectionText();
    const QStringList cells = row.trimmed().split(QLatin1Char('\t'));
    ASSERT_EQ(cells.size(), g.ColCount());
    EXPECT_EQ(cells[0].toStdString(), g.Cell(0, g.CurrentRow()));
    EXPECT_EQ(cells[2].toStdString(), eph.CellText(bVenus, 1, 0));
    EXPECT_TRUE(row.endsWith(QStringLiteral("\r\n")));

    frm.SelectCurrentColumn();
    EXPECT_EQ(frm.SelectionText().count(QStringLiteral("\r\n")), g.RowCount());
    frm.SelectAllCells();
    const QString all = frm.SelectionText();
    EXPECT_EQ(all.count(QStringLiteral("\r\n")), g.RowCount());
    EXPECT_EQ(all.count(QLatin1Char('\t')), g.RowCount() * (g.ColCount() - 1));

    // The wheel moves the current row by one and stops at the list's ends.
    int moved = 0;
    QObject::connect(&frm, &TEphemerisFrm::CurrentRowMoved, [&moved] { ++moved; });
    auto wheel = [&](int dy) {
        QWheelEvent e(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(g.viewport(), &e);
    };
    frm.GoToRowIndex(0);
    wheel(-120);
    EXPECT_EQ(eph.GridRowIndex(), 1);
    wheel(120);
    wheel(120);
    EXPECT_EQ(eph.GridRowIndex(), -1);
    EXPECT_EQ(moved, 3);
    frm.GoToRowIndex(eph.DateTimeList().LastIndex());
    wheel(-120);
    EXPECT_EQ(eph.GridRowIndex(), eph.DateTimeList().LastIndex());
    frm.GoToRowIndex(eph.DateTimeList().FirstIndex());
    wheel(120);
    EXPECT_EQ(eph.GridRowIndex(), eph.DateTimeList().FirstIndex());
}

TEST_F(EphemerisFrmTest, Search)
{
    ASSERT_TRUE(frm.RunCalculation());
    const std::int32_t last = eph.DateTimeList().LastIndex();
    // Maximum of Mars' distance (data column 5) from the first row: the
    // engine's value at the found row is the column's largest.
    frm.ExecuteSearch(5, skMaximum, false);
    ASSERT_TRUE(messages.Texts.isEmpty());
    const std::int32_t at = eph.GridRowIndex();
    for (std::int32_t k = eph.DateTimeList().FirstIndex(); k <= last; ++k)
        EXPECT_LE(eph.Value(bMars, 2, k), eph.Value(bMars, 2, at));
    EXPECT_EQ(eph.GridColumn(), 5);

    // A local minimum from the last row: fewer than two rows follow.
    frm.GoToRowIndex(last);
    frm.ExecuteSearch(0, skLocalMinimum, true);
    ASSERT_EQ(messages.Texts.size(), 1);
    EXPECT_EQ(messages.Texts[0], QStringLiteral("The search was not successful."));
    EXPECT_EQ(eph.GridRowIndex(), last);
    frm.SearchAgain();
    ASSERT_EQ(messages.Texts.size(), 2);
    EXPECT_EQ(messages.Texts[1], QStringLiteral("The search was not (longer) successful."));
}

TEST_F(EphemerisFrmTest, FailedRunKeepsResultsObsolete)
{
    // A list whose indices the tables cannot hold fails the run with the engine's message.
    eph.DateTimeList().SetFirstIndex(-2000);
    frm.RunScript = [this]() -> const TDateTimeList* { return &eph.DateTimeList(); };
    EXPECT_FALSE(frm.RunCalculation());
    EXPECT_TRUE(eph.NeedsRecalculation());
    ASSERT_EQ(messages.Texts.size(), 1);
    EXPECT_FALSE(messages.Texts[0].isEmpty());
    // A script that fails (it reports its own error) shows nothing more.
    frm.RunScript = []() -> const TDateTimeList* { return nullptr; };
    EXPECT_FALSE(frm.RunCalculation());
    EXPECT_EQ(messages.Texts.size(), 1);
    EXPECT_FALSE(frm.NoticePanel().isHidden());
}

}  // namespace
}  // namespace mv
