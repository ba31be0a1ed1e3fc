// The main window's command table: every row builds one command that has a
// handler or is deliberately off; the menus, the tool bar and the grid menu
// hold exactly the table's commands in its order; the type rules over all ten
// ephemeris types; the pane and difference commands reach their own pane and
// mode.
#include "ui/MainActions.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <map>
#include <set>
#include <string>

#include "MainWindowFixture.hpp"
#include "UiTestSupport.hpp"
#include "engine/Ephemeris.hpp"
#include "ui/EphemerisFrms.hpp"
#include "ui/MVMainForms.hpp"

namespace mv {
namespace {

class MainActionsTest : public test::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasFatalFailure()) return;
    }
};

// A menu, tool bar or grid menu as text: object names, "-" for a separator,
// "[title]" for a submenu entry that is no command.
QStringList Entries(const QList<QAction*>& actions)
{
    QStringList out;
    for (const QAction* a : actions) {
        if (a->isSeparator())
            out << QStringLiteral("-");
        else if (a->objectName().isEmpty() && a->menu() != nullptr)
            out << QLatin1Char('[') + a->menu()->title() + QLatin1Char(']');
        else
            out << a->objectName();
    }
    return out;
}

// A list as one line, for readable failures.
std::string Line(const QStringList& list)
{
    return list.join(QLatin1Char(' ')).toStdString();
}

// What the table puts into a place: the rows selected, in order, a separator
// before a flagged row unless it comes first.
template <class TPred>
QStringList TableEntries(TPred selected, std::uint8_t separatorFlag)
{
    QStringList out;
    for (const TActionDef& d : MainActionTable()) {
        if (!selected(d)) continue;
        if ((d.Flags & separatorFlag) != 0 && !out.isEmpty()) out << QStringLiteral("-");
        out << QString::fromLatin1(d.Name);
    }
    return out;
}

TEST_F(MainActionsTest, EveryRowBuildsOneCommand)
{
    std::set<std::string> names;
    std::set<int> keys;
    QStringList tableNames;
    for (const TActionDef& d : MainActionTable()) {
        SCOPED_TRACE(d.Name);
        const QString name = QString::fromLatin1(d.Name);
        EXPECT_TRUE(names.insert(d.Name).second) << "object name used twice";
        EXPECT_TRUE(name.startsWith(QStringLiteral("act")));
        EXPECT_NE(std::string(d.Caption), std::string());
        tableNames << name;

        const QList<QAction*> found = form->findChildren<QAction*>(name);
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(form->Action(d.Id), found[0]);
        EXPECT_EQ(form->Action(name), found[0]);
        EXPECT_EQ(&ActionDef(d.Id), &d);
        EXPECT_EQ(found[0]->text(), QString::fromUtf8(d.Caption));
        EXPECT_EQ(found[0]->isCheckable(), d.Checked != nullptr);
        if (d.Key.key() == Qt::Key_unknown) {
            EXPECT_TRUE(found[0]->shortcut().isEmpty());
        } else {
            EXPECT_EQ(found[0]->shortcut(), QKeySequence(d.Key));
            // Two commands on one key: Qt runs neither.
            EXPECT_TRUE(keys.insert(d.Key.toCombined()).second) << "shortcut used twice";
        }
    }
    EXPECT_EQ(names.size(), kActionCount);
    // The window's commands are the table's, in its order.
    QStringList windowNames;
    for (const QAction* a : form->actions()) windowNames << a->objectName();
    EXPECT_EQ(Line(windowNames), Line(tableNames));
    EXPECT_EQ(form->Action(QStringLiteral("actNoSuchCommand")), nullptr);
}

TEST_F(MainActionsTest, EveryCommandHasAHandlerOrIsDeliberatelyOff)
{
    std::set<TActionId> holders;
    for (const TMenuDef& m : MainMenuTable())
        if (m.Holder) holders.insert(*m.Holder);
    for (const TActionDef& d : MainActionTable()) {
        SCOPED_TRACE(d.Name);
        const int reasons = ((d.Flags & afLater) != 0) + ((d.Flags & afHidden) != 0) + int(holders.count(d.Id));
        if (d.Execute != nullptr)
            EXPECT_EQ(reasons, 0) << "a handler and a reason to have none";
        else
            EXPECT_EQ(reasons, 1) << "no handler and no single reason for it";
    }
    // Off in every state: obsolete, and calculated in each of the ten types.
    auto check = [this, &holders](const char* state) {
        SCOPED_TRACE(state);
        for (const TActionDef& d : MainActionTable()) {
            const QAction* a = form->Action(d.Id);
            if ((d.Flags & afLater) != 0) {
                EXPECT_FALSE(a->isEnabled()) << d.Name;
            }
            if ((d.Flags & afHidden) != 0) {
                EXPECT_FALSE(a->isVisible()) << d.Name;
            }
            if (holders.count(d.Id) != 0) {
                EXPECT_NE(a->menu(), nullptr) << d.Name;
            }
        }
    };
    ASSERT_TRUE(form->Ephemeris().NeedsRecalculation());
    check("obsolete");
    for (int mode = 0; mode <= 9; ++mode) {
        form->Ephemeris().SetEphMode(mode);
        EXPECT_TRUE(form->Recalculate()) << "type " << mode;
        check(("type " + std::to_string(mode)).c_str());
    }
}

TEST_F(MainActionsTest, MenusHoldTheTableInOrder)
{
    const QList<QAction*> bar = form->menuBar()->actions();
    std::map<TMenuId, QMenu*> built;
    int top = 0;
    for (const TMenuDef& m : MainMenuTable()) {
        SCOPED_TRACE(m.Title);
        QMenu* menu = nullptr;
        if (m.Parent == TMenuId::None) {
            ASSERT_LT(top, bar.size());
            menu = bar[top++]->menu();
        } else if (m.Holder) {
            // The holder's entry in the parent menu opens the submenu.
            EXPECT_EQ(ActionDef(*m.Holder).Menu, m.Parent);
            menu = form->Action(*m.Holder)->menu();
        } else {
            ASSERT_EQ(built.count(m.Parent), 1U) << "a submenu before its parent";
            for (QAction* a : built[m.Parent]->actions())
                if (a->menu() != nullptr && a->menu()->title() == QString::fromUtf8(m.Title)) menu = a->menu();
        }
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->title(), QString::fromUtf8(m.Title));
        built[m.Id] = menu;
        QStringList expected = TableEntries([&m](const TActionDef& d) { return d.Menu == m.Id; }, afSeparator);
        for (const TMenuDef& sub : MainMenuTable())
            if (sub.Parent == m.Id && !sub.Holder)
                expected << QLatin1Char('[') + QString::fromUtf8(sub.Title) + QLatin1Char(']');
        EXPECT_EQ(Line(Entries(menu->actions())), Line(expected));
    }
    EXPECT_EQ(top, bar.size()) << "a menu on the menu bar that is not in the table";
    // The Reopen entry is off while the list is empty.
    ASSERT_TRUE(form->ReopenList().Items().empty());
    EXPECT_FALSE(form->Action(TActionId::actFileReopen)->isEnabled());

    auto* toolBar = form->findChild<QToolBar*>(QStringLiteral("ToolBar"));
    ASSERT_NE(toolBar, nullptr);
    EXPECT_EQ(Line(Entries(toolBar->actions())),
              Line(TableEntries([](const TActionDef& d) { return (d.Flags & afToolBar) != 0; }, afToolBarSeparator)));
    EXPECT_EQ(Line(Entries(form->GridMenu().actions())),
              Line(TableEntries([](const TActionDef& d) { return (d.Flags & afGridMenu) != 0; }, afSeparator)));
    // Each command sits in its menu, the tool bar and the grid menu as its
    // row says, and nowhere twice.
    std::map<const QAction*, int> seen;
    for (const auto& [id, menu] : built)
        for (const QAction* a : menu->actions()) ++seen[a];
    for (const QAction* a : toolBar->actions()) ++seen[a];
    for (const QAction* a : form->GridMenu().actions()) ++seen[a];
    for (const TActionDef& d : MainActionTable()) {
        const int places = (d.Menu != TMenuId::None) + ((d.Flags & afToolBar) != 0) + ((d.Flags & afGridMenu) != 0);
        EXPECT_EQ(seen[form->Action(d.Id)], places) << d.Name;
    }
}

TEST_F(MainActionsTest, TypeRulesOverTheTenTypes)
{
    // Refraction for topocentric and horizontal places, nutation for the
    // geocentric apparent ones, the star chart from geocentric to horizontal,
    // the 3D viewer for every type with positions.
    struct TCase {
        TActionId Id;
        int First, Last;
    };
    const TCase cases[] = {{TActionId::actEphemerisRefraction, 4, 6},
                           {TActionId::actEphemerisNutation, 2, 3},
                           {TActionId::actViewStarChart, 2, 6},
                           {TActionId::actViewD3Viewer, 0, 6},
                           {TActionId::act3DViewerCreate, 0, 6}};
    for (int mode = 0; mode <= 9; ++mode) {
        form->Ephemeris().SetEphMode(mode);
        EXPECT_TRUE(form->Recalculate()) << "type " << mode;
        for (const TCase& c : cases)
            EXPECT_EQ(form->Action(c.Id)->isEnabled(), mode >= c.First && mode <= c.Last)
                << ActionDef(c.Id).Name << " in type " << mode;
        EXPECT_EQ(form->Action(TActionId::actStarChartGoTo)->text(),
                  mode == 6 ? QStringLiteral("Go to...") : QStringLiteral("Go to / Show paths..."));
    }
}

TEST_F(MainActionsTest, PaneIdsNameTheirPanes)
{
    const std::pair<TPaneId, const char*> panes[] = {
        {TPaneId::DCEphemeris, "DCEphemeris"}, {TPaneId::DCTimeControl, "DCTimeControl"},
        {TPaneId::DCMemo, "DCMemo"},           {TPaneId::DCXYPlot, "DCXYPlot"},
        {TPaneId::DCParamPlot, "DCParamPlot"}, {TPaneId::DCD3Viewer, "DCD3Viewer"},
        {TPaneId::DCStarChart, "DCStarChart"}};
    static_assert(std::size(panes) == kPaneCount);
    for (const auto& [id, name] : panes) {
        ASSERT_NE(form->Dock(id), nullptr) << name;
        EXPECT_EQ(form->Dock(id)->objectName(), QString::fromLatin1(name));
        EXPECT_EQ(form->Dock(QString::fromLatin1(name)), form->Dock(id));
    }
    EXPECT_EQ(form->Dock(QStringLiteral("DCNoSuchPane")), nullptr);
}

TEST_F(MainActionsTest, PaneAndDifferenceCommandsReachTheirOwn)
{
    ASSERT_TRUE(test::ShowAndWaitStarted(*form));
    const std::pair<const char*, const char*> panes[] = {{"actViewEphemeris", "DCEphemeris"},
                                                         {"actViewTimeControl", "DCTimeControl"},
                                                         {"actViewXYPlot", "DCXYPlot"},
                                                         {"actViewParamPlot", "DCParamPlot"},
                                                         {"actViewD3Viewer", "DCD3Viewer"},
                                                         {"actViewStarChart", "DCStarChart"},
                                                         {"actViewMemo", "DCMemo"}};
    for (const auto& [command, pane] : panes) {
        SCOPED_TRACE(command);
        QAction* a = form->Action(QString::fromLatin1(command));
        QDockWidget* dock = form->Dock(QString::fromLatin1(pane));
        ASSERT_NE(dock, nullptr);
        for (int round = 0; round < 2; ++round) {
            const bool shown = dock->isVisible();
            a->trigger();
            EXPECT_EQ(dock->isVisible(), !shown);
            EXPECT_EQ(a->isChecked(), !shown);
        }
    }
    const char* differences[] = {"actEphemerisDiffNone", "actEphemerisDiffHour", "actEphemerisDiffDay",
                                 "actEphemerisDiffIvl", "actEphemerisDiffIvlPos"};
    for (const int mode : {3, 0, 4, 1, 2}) {
        form->Action(QString::fromLatin1(differences[mode]))->trigger();
        EXPECT_EQ(form->Ephemeris().DiffMode(), mode);
        for (int other = 0; other < 5; ++other)
            EXPECT_EQ(form->Action(QString::fromLatin1(differences[other]))->isChecked(), other == mode)
                << differences[other] << " after " << differences[mode];
    }
    form->close();
}

}  // namespace
}  // namespace mv
