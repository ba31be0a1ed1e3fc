// The main window's command set as one table: a row per command with its
// object name ("act" + area + verb), caption, shortcut, menu, tool bar and
// grid-menu places, the rules that enable and mark it, and its handler.
// TMVMainForm builds its actions, menus, tool bar and the result grid's
// context menu from the table and refreshes every command's state from it;
// code reaches a command through its TActionId, never through its name.
//
// Adding a command: its enumerator in TActionId and its row in the table
// (MainActions.cpp), both at the place that gives its order in its menu.
// A row without a handler says why: afLater (its target is not part of this
// build: always disabled; its enable rule is the one in force once a handler
// comes and afLater goes), afHidden (not offered: hidden) or as the holder
// of a submenu. tests/ui/MainActionsTest.cpp checks the table against the
// window it builds.
#pragma once

#include <QKeyCombination>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace mv {

class TMVMainForm;

enum class TActionId : std::uint8_t {
    // File
    actFileNew,
    actFileNewFromTemplate,
    actFileOpen,
    actFileReopen,
    actFileReopen1,
    actFileReopen2,
    actFileReopen3,
    actFileReopen4,
    actFileReopen5,
    actFileReopen6,
    actFileSave,
    actFileExport,
    actFilePrint,
    actFilePrinterSetup,
    actFileExit,
    // Edit
    actEditCopy,
    actEditCopyToMemo,
    actEditSelectRow,
    actEditSelectColumn,
    actEditSelectAll,
    actEditFind,
    actEditFindAgain,
    actEditGotoFirstRow,
    actEditGotoZeroInexedRow,
    actEditGotoLastRow,
    // Ephemeris
    actEphemerisCalculate,
    actEphemerisData,
    actEphemerisDateTime,
    actEphemerisDeltaT,
    actEphemerisObserver,
    actEphemerisRefraction,
    actEphemerisNutation,
    actEphemerisFormatting,
    actEphemerisSettings,
    actEphemerisAddInfo,
    actEphemerisDiffNone,
    actEphemerisDiffHour,
    actEphemerisDiffDay,
    actEphemerisDiffIvl,
    actEphemerisDiffIvlPos,
    // View
    actViewEphemeris,
    actViewTimeControl,
    actViewXYPlot,
    actViewParamPlot,
    actViewD3Viewer,
    actViewStarChart,
    actViewMemo,
    actViewToolBar,
    actViewColors,
    // XY plot and parametric plot
    actPlotPrimary,
    actPlotSecondary,
    actPlotSeries,
    actPlotSettings,
    actPlotGrid,
    actPlotReset,
    actPlotCopyToClipboard,
    actPlotSaveAsGraphicsFile,
    actParamPlotAssign,
    actParamPlotSettings,
    actParamPlotReset,
    actParamPlotCopyToBitmap,
    actParamPlotSaveAsGraphicsFile,
    // 3D viewer
    act3DViewerCreate,
    act3DViewerBodySelection,
    act3DViewerCentralBody,
    act3DViewerColors,
    act3DViewerShowGrid,
    act3DViewerShowOrbits,
    act3DViewerXYPlane,
    act3DViewerYZPlane,
    act3DViewerZoomIn,
    act3DViewerZoomOut,
    act3DViewerZoomOptimal,
    act3DViewerRotateLeft,
    act3DViewerRotateRight,
    act3DViewerRotateUp,
    act3DViewerRotateDown,
    act3DViewerReset,
    act3DViewerCopy,
    act3DViewerSaveAsGraphicsFile,
    // Star chart
    actStarChartCreateChart,
    actStarChartView,
    actStarChartEpoch,
    actStarChartGoTo,
    actStarChartOptions,
    actStarChartColors,
    actStarChartZoomIn,
    actStarChartZoomOut,
    actStarChartIncLatVP,
    actStarChartDecLatVP,
    actStarChartIncLonVP,
    actStarChartDecLonVP,
    actStarChartReset,
    actStarChartCopyToClipboard,
    actStarChartSaveAsGraphicsFile,
    // Tools
    actToolsBSC,
    actToolCalendars,
    actToolsEventCalculator,
    // Help
    actHelpDocumentation,
    actHelpOnline,
    actHelpUpdate,
    actHelpAbout,
};
inline constexpr std::size_t kActionCount = static_cast<std::size_t>(TActionId::actHelpAbout) + 1;
constexpr std::size_t Index(TActionId id)
{
    return static_cast<std::size_t>(id);
}

// The menus of the menu bar and their submenus (None: a command in no menu).
enum class TMenuId : std::uint8_t {
    None,
    File,
    Reopen,
    Edit,
    Ephemeris,
    Differences,
    View,
    Plots,
    Viewer3D,
    StarChart,
    Tools,
    Help,
};
inline constexpr std::size_t kMenuCount = static_cast<std::size_t>(TMenuId::Help) + 1;
constexpr std::size_t Index(TMenuId id)
{
    return static_cast<std::size_t>(id);
}

struct TMenuDef {
    TMenuId Id;
    const char* Title;
    // None: on the menu bar; else a submenu of this menu.
    TMenuId Parent;
    // The command whose menu entry opens this submenu; without one the
    // submenu's own entry closes its parent menu.
    std::optional<TActionId> Holder;
};

// Places and kinds of a command (a row's Flags).
enum TActionFlag : std::uint8_t {
    afSeparator = 1 << 0,         // a separator before it in its menu (and in the grid menu)
    afToolBar = 1 << 1,           // a tool bar button
    afToolBarSeparator = 1 << 2,  // with afToolBar: a separator before its button
    afGridMenu = 1 << 3,          // also in the result grid's context menu
    afRadio = 1 << 4,             // one of the exclusive group of its menu
    afLater = 1 << 5,             // its target is not part of this build: no handler, always disabled
    afHidden = 1 << 6,            // not offered in this build: no handler, hidden
};

struct TActionDef {
    // A state of the window (enabled, marked).
    using TRule = bool (*)(const TMVMainForm&);
    using THandler = void (*)(TMVMainForm&);
    TActionId Id;
    const char* Name;
    const char* Caption;
    // {} (Qt::Key_unknown): no shortcut.
    QKeyCombination Key;
    // None: in no menu of the menu bar.
    TMenuId Menu;
    std::uint8_t Flags;
    // nullptr: always enabled.
    TRule Enabled;
    // nullptr: not checkable; else checkable and marked when it holds.
    TRule Checked;
    // Runs on triggered; nullptr only with afLater, afHidden or as a holder.
    THandler Execute;
};

// The rows in TActionId order (row n has the id n).
std::span<const TActionDef> MainActionTable();
// The menus: top-level ones in menu bar order, each submenu after its parent.
std::span<const TMenuDef> MainMenuTable();
const TActionDef& ActionDef(TActionId id);

}  // namespace mv
