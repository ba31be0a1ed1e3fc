#include "ui/MainActions.hpp"

#include <QAction>
#include <QDockWidget>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QToolBar>
#include <iterator>

#include "engine/Ephemeris.hpp"
#include "time/DateTimeList.hpp"
#include "ui/D3ViewerFrms.hpp"
#include "ui/EphemerisFrms.hpp"
#include "ui/MVMainForms.hpp"
#include "ui/ParamPlotFrms.hpp"
#include "ui/SplashScreens.hpp"
#include "ui/StarChartFrms.hpp"
#include "ui/TimeControlFrms.hpp"
#include "ui/UserGuideFrms.hpp"
#include "ui/XYPlotFrms.hpp"

namespace mv {

// The rules and handlers of the commands; a friend of the window.
struct TMainActionTable {
    using F = TMVMainForm;

    // ---- enable rules ----
    // The results are not obsolete.
    static bool Current(const F& f) { return !f.eph_->NeedsRecalculation(); }
    // Topocentric and horizontal types (4 to 6): refraction applies.
    static bool TopocentricTypes(const F& f) { return IsTopocentric(f.eph_->EphType()); }
    // Geocentric apparent places (2, 3): nutation is a choice.
    static bool GeocentricTypes(const F& f) { return IsGeocentric(f.eph_->EphType()); }
    // Geocentric, topocentric and horizontal types (2 to 6): the star chart.
    static bool StarChartTypes(const F& f) { return IsApparentPlace(f.eph_->EphType()); }
    // Types with positions (0 to 6): the 3D viewer.
    static bool ViewerTypes(const F& f) { return IsPositional(f.eph_->EphType()); }
    static bool CurrentViewerTypes(const F& f) { return Current(f) && ViewerTypes(f); }
    static bool ReopenListFilled(const F& f) { return !f.reopen_.Items().empty(); }

    // ---- check rules ----
    static bool RefractionOn(const F& f) { return f.eph_->Refraction() != 0; }
    static bool NutationOn(const F& f) { return f.eph_->Nutation() != 0; }
    template <int Mode>
    static bool DiffModeIs(const F& f)
    {
        return f.eph_->DiffMode() == Mode;
    }
    template <TPaneId Pane>
    static bool PaneShown(const F& f)
    {
        return f.Dock(Pane)->isVisible();
    }
    static bool ToolBarShown(const F& f) { return f.toolBar_ != nullptr && !f.toolBar_->isHidden(); }
    static bool PlotHasSeries(const F& f) { return f.xyPlotFrm_->HasSeries(); }

    // ---- handlers ----
    template <std::size_t Entry>
    static void Reopen(F& f)
    {
        // Entries whose files have vanished are ignored.
        if (Entry <= f.reopen_.Items().size()) f.OpenFile(std::filesystem::path(f.reopen_.Items()[Entry - 1]));
    }
    static void PrinterSetup(F& f)
    {
        QPrinter printer;
        QPageSetupDialog dlg(&printer, &f);
        dlg.exec();
    }
    // The result pane comes to the front, then the grid acts.
    template <void (TEphemerisFrm::*Command)()>
    static void OnGrid(F& f)
    {
        f.BringToFront(f.Dock(TPaneId::DCEphemeris));
        (f.ephFrm_->*Command)();
    }
    static void GoToFirstRow(F& f) { GoToRow(f, f.eph_->DateTimeList().FirstIndex()); }
    static void GoToZeroRow(F& f) { GoToRow(f, 0); }
    static void GoToLastRow(F& f) { GoToRow(f, f.eph_->DateTimeList().LastIndex()); }
    static void GoToRow(F& f, std::int32_t row)
    {
        f.BringToFront(f.Dock(TPaneId::DCEphemeris));
        f.ephFrm_->GoToRowIndex(row);
        f.FollowRow();
    }
    static void Refraction(F& f)
    {
        // Triggering toggled the mark: the dialog decides.
        f.Action(TActionId::actEphemerisRefraction)->setChecked(RefractionOn(f));
        f.ephFrm_->RefractionDialog();
        f.RefreshCommandStates();
    }
    static void Nutation(F& f)
    {
        f.eph_->SetNutation(NutationOn(f) ? 0 : 1);
        f.Recalculate();
    }
    template <int Mode>
    static void SetDiffMode(F& f)
    {
        f.eph_->SetDiffMode(Mode);
        f.Recalculate();
    }
    template <TPaneId Pane>
    static void TogglePane(F& f)
    {
        f.TogglePane(f.Dock(Pane));
    }
    // The pane comes to the front only when a series was assigned.
    static void ParamPlotAssign(F& f)
    {
        if (f.paramFrm_->AssignDialog()) f.BringToFront(f.Dock(TPaneId::DCParamPlot));
        f.RefreshCommandStates();
    }
    // The pane comes to the front when a chart was created.
    static void StarChartCreate(F& f)
    {
        if (f.starFrm_->CreateChartDialog()) f.BringToFront(f.Dock(TPaneId::DCStarChart));
        f.RefreshCommandStates();
    }
    static void ToggleToolBar(F& f)
    {
        f.toolBar_->setVisible(!f.toolBar_->isVisible());
        f.RefreshCommandStates();
    }

    // The XY plot: the grid's current column onto an axis, then the pane is shown.
    template <bool Secondary>
    static void PlotAssign(F& f)
    {
        f.xyPlotFrm_->AddSeries(Secondary);
        f.BringToFront(f.Dock(TPaneId::DCXYPlot));
        f.RefreshCommandStates();
    }
    static void PlotSeries(F& f)
    {
        f.xyPlotFrm_->SeriesDialog();
        f.RefreshCommandStates();
    }
    template <int Page>
    static void PlotSettings(F& f)
    {
        f.xyPlotFrm_->SettingsDialog(Page);
    }
    static void PlotReset(F& f)
    {
        f.xyPlotFrm_->Reset();
        f.RefreshCommandStates();
    }
    static void PlotCopy(F& f) { f.xyPlotFrm_->CopyToClipboard(); }

    // The 3D viewer: every command shows the pane, then acts.
    template <auto Command>
    static void OnViewer(F& f)
    {
        f.BringToFront(f.Dock(TPaneId::DCD3Viewer));
        (f.d3Frm_->*Command)();
        f.RefreshCommandStates();
    }
    static bool ViewerGridShown(const F& f) { return f.d3Frm_->View().ShowGrid(); }
    static bool ViewerOrbitsShown(const F& f) { return f.d3Frm_->View().ShowOrbits(); }
    static void ViewerToggleGrid(F& f)
    {
        f.BringToFront(f.Dock(TPaneId::DCD3Viewer));
        f.d3Frm_->SetShowGrid(!ViewerGridShown(f));
        f.RefreshCommandStates();
    }
    static void ViewerToggleOrbits(F& f)
    {
        f.BringToFront(f.Dock(TPaneId::DCD3Viewer));
        f.d3Frm_->SetShowOrbits(!ViewerOrbitsShown(f));
        f.RefreshCommandStates();
    }
    static void PlotSave(F& f) { f.xyPlotFrm_->SaveAsGraphicsFile(); }

    static std::span<const TActionDef> Rows();
};

std::span<const TActionDef> TMainActionTable::Rows()
{
    using A = TActionId;
    using M = TMenuId;
    using P = TPaneId;
    using T = TMainActionTable;
    constexpr std::uint8_t Sep = afSeparator, Grid = afGridMenu;
    constexpr std::uint8_t Tool = afToolBar, ToolGroup = afToolBar | afToolBarSeparator;
    // clang-format off
    static constexpr TActionDef rows[] = {
        // File
        {A::actFileNew, "actFileNew", "New...", Qt::CTRL | Qt::Key_N, M::File, Tool, nullptr, nullptr, [](F& f) { f.FileNewCommand(); }},
        {A::actFileNewFromTemplate, "actFileNewFromTemplate", "New (from template)...", {}, M::File, 0, nullptr, nullptr, [](F& f) { f.FileNewFromTemplateCommand(); }},
        {A::actFileOpen, "actFileOpen", "Open...", Qt::CTRL | Qt::Key_O, M::File, Tool, nullptr, nullptr, [](F& f) { f.FileOpenCommand(); }},
        {A::actFileReopen, "actFileReopen", "Reopen", {}, M::File, 0, &T::ReopenListFilled, nullptr, nullptr},
        {A::actFileReopen1, "actFileReopen1", "Reopen 1", {}, M::Reopen, 0, nullptr, nullptr, &T::Reopen<1>},
        {A::actFileReopen2, "actFileReopen2", "Reopen 2", {}, M::Reopen, 0, nullptr, nullptr, &T::Reopen<2>},
        {A::actFileReopen3, "actFileReopen3", "Reopen 3", {}, M::Reopen, 0, nullptr, nullptr, &T::Reopen<3>},
        {A::actFileReopen4, "actFileReopen4", "Reopen 4", {}, M::Reopen, 0, nullptr, nullptr, &T::Reopen<4>},
        {A::actFileReopen5, "actFileReopen5", "Reopen 5", {}, M::Reopen, 0, nullptr, nullptr, &T::Reopen<5>},
        {A::actFileReopen6, "actFileReopen6", "Reopen 6", {}, M::Reopen, 0, nullptr, nullptr, &T::Reopen<6>},
        {A::actFileSave, "actFileSave", "Save...", Qt::CTRL | Qt::Key_S, M::File, Tool, &T::Current, nullptr, [](F& f) { f.FileSaveCommand(); }},
        {A::actFileExport, "actFileExport", "Export data...", {}, M::File, Sep, &T::Current, nullptr, [](F& f) { f.ExportCommand(); }},
        {A::actFilePrint, "actFilePrint", "Print / create report...", {}, M::File, 0, &T::Current, nullptr, [](F& f) { f.ReportCommand(); }},
        {A::actFilePrinterSetup, "actFilePrinterSetup", "Printer setup...", {}, M::File, 0, nullptr, nullptr, &T::PrinterSetup},
        {A::actFileExit, "actFileExit", "Exit", {}, M::File, Sep, nullptr, nullptr, [](F& f) { f.close(); }},
        // Edit
        {A::actEditCopy, "actEditCopy", "&Copy", Qt::CTRL | Qt::Key_C, M::Edit, Grid | ToolGroup, &T::Current, nullptr, [](F& f) { f.CopySelection(); }},
        {A::actEditCopyToMemo, "actEditCopyToMemo", "Copy to &memo", Qt::CTRL | Qt::Key_M, M::Edit, Grid, &T::Current, nullptr, [](F& f) { f.CopySelectionToMemo(); }},
        {A::actEditSelectRow, "actEditSelectRow", "Select &row", Qt::CTRL | Qt::Key_R, M::Edit, Grid | Sep, &T::Current, nullptr, &T::OnGrid<&TEphemerisFrm::SelectCurrentRow>},
        {A::actEditSelectColumn, "actEditSelectColumn", "Select col&umn", Qt::CTRL | Qt::Key_U, M::Edit, Grid, &T::Current, nullptr, &T::OnGrid<&TEphemerisFrm::SelectCurrentColumn>},
        {A::actEditSelectAll, "actEditSelectAll", "Select &all", Qt::CTRL | Qt::Key_A, M::Edit, Grid, &T::Current, nullptr, &T::OnGrid<&TEphemerisFrm::SelectAllCells>},
        {A::actEditFind, "actEditFind", "&Find...", Qt::CTRL | Qt::Key_F, M::Edit, Grid | Sep | Tool, &T::Current, nullptr, &T::OnGrid<&TEphemerisFrm::SearchColumn>},
        {A::actEditFindAgain, "actEditFindAgain", "Find &again", Qt::Key_F3, M::Edit, Grid, &T::Current, nullptr, &T::OnGrid<&TEphemerisFrm::SearchAgain>},
        {A::actEditGotoFirstRow, "actEditGotoFirstRow", "Go to &first row", {}, M::Edit, Grid | Sep, &T::Current, nullptr, &T::GoToFirstRow},
        {A::actEditGotoZeroInexedRow, "actEditGotoZeroInexedRow", "Go to &zero inexed row", {}, M::Edit, Grid, &T::Current, nullptr, &T::GoToZeroRow},
        {A::actEditGotoLastRow, "actEditGotoLastRow", "Go to &last row", {}, M::Edit, Grid, &T::Current, nullptr, &T::GoToLastRow},
        // Ephemeris
        {A::actEphemerisCalculate, "actEphemerisCalculate", "Calculate", Qt::Key_F9, M::Ephemeris, ToolGroup, nullptr, nullptr, [](F& f) { f.Recalculate(); }},
        {A::actEphemerisData, "actEphemerisData", "Ephemeris data...", Qt::ALT | Qt::Key_D, M::Ephemeris, Sep | Tool, nullptr, nullptr, [](F& f) { f.EphemerisDataCommand(); }},
        {A::actEphemerisDateTime, "actEphemerisDateTime", "Time span...", Qt::ALT | Qt::Key_T, M::Ephemeris, 0, nullptr, nullptr, [](F& f) { f.timeFrm_->TimeSpanDialog(); }},
        {A::actEphemerisDeltaT, "actEphemerisDeltaT", "&delta T...", {}, M::Ephemeris, 0, nullptr, nullptr, [](F& f) { f.DeltaTCommand(true); }},
        {A::actEphemerisObserver, "actEphemerisObserver", "&Observer...", Qt::ALT | Qt::Key_O, M::Ephemeris, 0, nullptr, nullptr, [](F& f) { f.ephFrm_->ObserverDialog(); }},
        {A::actEphemerisRefraction, "actEphemerisRefraction", "&Refraction...", {}, M::Ephemeris, 0, &T::TopocentricTypes, &T::RefractionOn, &T::Refraction},
        {A::actEphemerisNutation, "actEphemerisNutation", "Nutation", {}, M::Ephemeris, 0, &T::GeocentricTypes, &T::NutationOn, &T::Nutation},
        {A::actEphemerisFormatting, "actEphemerisFormatting", "&Formatting...", {}, M::Ephemeris, Sep | Tool, nullptr, nullptr, [](F& f) { f.ephFrm_->FormattingDialog(); }},
        {A::actEphemerisSettings, "actEphemerisSettings", "&More settings...", {}, M::Ephemeris, 0, nullptr, nullptr, [](F& f) { f.ephFrm_->MoreSettingsDialog(); }},
        {A::actEphemerisAddInfo, "actEphemerisAddInfo", "Additional &information", {}, M::Ephemeris, 0, nullptr, nullptr, [](F& f) { f.ephFrm_->AddInfoDialog(); }},
        {A::actEphemerisDiffNone, "actEphemerisDiffNone", "&No differences", {}, M::Differences, afRadio, nullptr, &T::DiffModeIs<0>, &T::SetDiffMode<0>},
        {A::actEphemerisDiffHour, "actEphemerisDiffHour", "per &Hour", {}, M::Differences, afRadio, nullptr, &T::DiffModeIs<1>, &T::SetDiffMode<1>},
        {A::actEphemerisDiffDay, "actEphemerisDiffDay", "per &Day", {}, M::Differences, afRadio, nullptr, &T::DiffModeIs<2>, &T::SetDiffMode<2>},
        {A::actEphemerisDiffIvl, "actEphemerisDiffIvl", "per &Interval", {}, M::Differences, afRadio, nullptr, &T::DiffModeIs<3>, &T::SetDiffMode<3>},
        {A::actEphemerisDiffIvlPos, "actEphemerisDiffIvlPos", "per Interval (&positive)", {}, M::Differences, afRadio, nullptr, &T::DiffModeIs<4>, &T::SetDiffMode<4>},
        // View
        {A::actViewEphemeris, "actViewEphemeris", "&Ephemeris data", {}, M::View, 0, nullptr, &T::PaneShown<P::DCEphemeris>, &T::TogglePane<P::DCEphemeris>},
        {A::actViewTimeControl, "actViewTimeControl", "&Time control", {}, M::View, 0, nullptr, &T::PaneShown<P::DCTimeControl>, &T::TogglePane<P::DCTimeControl>},
        {A::actViewXYPlot, "actViewXYPlot", "&XY-plot", Qt::ALT | Qt::Key_F7, M::View, 0, nullptr, &T::PaneShown<P::DCXYPlot>, &T::TogglePane<P::DCXYPlot>},
        {A::actViewParamPlot, "actViewParamPlot", "&Parametric plot", Qt::ALT | Qt::Key_F8, M::View, 0, nullptr, &T::PaneShown<P::DCParamPlot>, &T::TogglePane<P::DCParamPlot>},
        {A::actViewD3Viewer, "actViewD3Viewer", "&3D-viewer", Qt::ALT | Qt::Key_F5, M::View, 0, &T::ViewerTypes, &T::PaneShown<P::DCD3Viewer>, &T::TogglePane<P::DCD3Viewer>},
        {A::actViewStarChart, "actViewStarChart", "&Star chart", Qt::ALT | Qt::Key_F6, M::View, 0, &T::StarChartTypes, &T::PaneShown<P::DCStarChart>, &T::TogglePane<P::DCStarChart>},
        {A::actViewMemo, "actViewMemo", "&Memo", {}, M::View, 0, nullptr, &T::PaneShown<P::DCMemo>, &T::TogglePane<P::DCMemo>},
        {A::actViewToolBar, "actViewToolBar", "&Tool bar", {}, M::View, Sep, nullptr, &T::ToolBarShown, &T::ToggleToolBar},
        {A::actViewColors, "actViewColors", "&Colors...", {}, M::View, 0, nullptr, nullptr, [](F& f) { f.ColorsCommand(); }},
        // XY plot and parametric plot
        {A::actPlotPrimary, "actPlotPrimary", "Assign to &primary axis", Qt::Key_F7, M::Plots, 0, &T::Current, nullptr, &T::PlotAssign<false>},
        {A::actPlotSecondary, "actPlotSecondary", "Assign to &secondary axis", Qt::CTRL | Qt::Key_F7, M::Plots, 0, &T::Current, nullptr, &T::PlotAssign<true>},
        {A::actPlotSeries, "actPlotSeries", "&Series...", {}, M::Plots, 0, nullptr, nullptr, &T::PlotSeries},
        {A::actPlotSettings, "actPlotSettings", "S&ettings...", {}, M::Plots, 0, nullptr, nullptr, &T::PlotSettings<1>},
        {A::actPlotGrid, "actPlotGrid", "&Grid...", {}, M::Plots, 0, nullptr, nullptr, &T::PlotSettings<4>},
        {A::actPlotReset, "actPlotReset", "&Reset", {}, M::Plots, 0, nullptr, nullptr, &T::PlotReset},
        {A::actPlotCopyToClipboard, "actPlotCopyToClipboard", "&Copy", {}, M::Plots, 0, &T::PlotHasSeries, nullptr, &T::PlotCopy},
        {A::actPlotSaveAsGraphicsFile, "actPlotSaveAsGraphicsFile", "Save as &graphics file...", {}, M::Plots, 0, &T::PlotHasSeries, nullptr, &T::PlotSave},
        {A::actParamPlotAssign, "actParamPlotAssign", "&Assign data series...", Qt::Key_F8, M::Plots, Sep, &T::Current, nullptr, &T::ParamPlotAssign},
        {A::actParamPlotSettings, "actParamPlotSettings", "S&ettings...", {}, M::Plots, 0, nullptr, nullptr, [](F& f) { f.paramFrm_->SettingsDialog(); }},
        {A::actParamPlotReset, "actParamPlotReset", "&Reset", {}, M::Plots, 0, nullptr, nullptr, [](F& f) { f.paramFrm_->Reset(); }},
        {A::actParamPlotCopyToBitmap, "actParamPlotCopyToBitmap", "&Copy", {}, M::Plots, 0, nullptr, nullptr, [](F& f) { f.paramFrm_->CopyToClipboard(); }},
        {A::actParamPlotSaveAsGraphicsFile, "actParamPlotSaveAsGraphicsFile", "Save as &graphics file...", {}, M::Plots, 0, nullptr, nullptr, [](F& f) { f.paramFrm_->SaveAsGraphicsFile(); }},
        // 3D viewer
        {A::act3DViewerCreate, "act3DViewerCreate", "Create 3D-View...", Qt::Key_F5, M::Viewer3D, 0, &T::CurrentViewerTypes, nullptr, [](F& f) { f.D3ViewerCreateCommand(); }},
        {A::act3DViewerBodySelection, "act3DViewerBodySelection", "Body selection...", {}, M::Viewer3D, 0, &T::CurrentViewerTypes, nullptr, &T::OnViewer<&TD3ViewerFrm::BodySelectionDialog>},
        {A::act3DViewerCentralBody, "act3DViewerCentralBody", "&Heliocentric / planetocentric view...", {}, M::Viewer3D, 0, &T::CurrentViewerTypes, nullptr, &T::OnViewer<&TD3ViewerFrm::CentralBodyDialog>},
        {A::act3DViewerColors, "act3DViewerColors", "Colors...", {}, M::Viewer3D, 0, &T::CurrentViewerTypes, nullptr, [](F& f) { f.D3ViewerColorsCommand(); }},
        {A::act3DViewerShowGrid, "act3DViewerShowGrid", "Show &grid", {}, M::Viewer3D, Sep, &T::CurrentViewerTypes, &T::ViewerGridShown, &T::ViewerToggleGrid},
        {A::act3DViewerShowOrbits, "act3DViewerShowOrbits", "Show &orbits", {}, M::Viewer3D, 0, &T::CurrentViewerTypes, &T::ViewerOrbitsShown, &T::ViewerToggleOrbits},
        {A::act3DViewerXYPlane, "act3DViewerXYPlane", "&XY-Plane", {}, M::Viewer3D, Sep, &T::CurrentViewerTypes, nullptr, &T::OnViewer<&TD3ViewerFrm::XYPlaneView>},
        {A::act3DViewerYZPlane, "act3DViewerYZPlane", "&YZ-Plane", {}, M::Viewer3D, 0, &T::CurrentViewerTypes, nullptr, &T::OnViewer<&TD3ViewerFrm::YZPlaneView>},
        {A::act3DViewerZoomIn, "act3DViewerZoomIn", "Zoom &in", {}, M::Viewer3D, Sep, &T::CurrentViewerTypes, nullptr, &T::OnViewer<&TD3ViewerFrm::ZoomIn>},
        {A::act3DViewerZoomOut, "act3DViewerZoomOut", "Zoom &out", {}, M::Viewer3D, 0, &T::CurrentViewerTypes, nullptr, &T::OnViewer<&TD3ViewerFrm::ZoomOut>},
        {A::act3DViewerZoomOptimal, "act3DViewerZoomOptimal", "Optimal &zoom", {}, M::Viewer3D, 0, &T::CurrentViewerTypes, nullptr, &T::OnViewer<&TD3ViewerFrm::ZoomOptimal>},
        {A::act3DViewerRotateLeft, "act3DViewerRotateLeft", "Rotate left", {}, M::None, 0, &T::CurrentViewerTypes, nullptr, &T::OnViewer<&TD3ViewerFrm::RotateLeft>},
        {A::act3DViewerRotateRight, "act3DViewerRotateRight", "Rotate right", {}, M::None, 0, &T::CurrentViewerTypes, nullptr, &T::OnViewer<&TD3ViewerFrm::RotateRight>},
        {A::act3DViewerRotateUp, "act3DViewerRotateUp", "Rotate up", {}, M::None, 0, &T::CurrentViewerTypes, nullptr, &T::OnViewer<&TD3ViewerFrm::RotateUp>},
        {A::act3DViewerRotateDown, "act3DViewerRotateDown", "Rotate down", {}, M::None, 0, &T::CurrentViewerTypes, nullptr, &T::OnViewer<&TD3ViewerFrm::RotateDown>},
        {A::act3DViewerReset, "act3DViewerReset", "&Reset", {}, M::Viewer3D, Sep, &T::CurrentViewerTypes, nullptr, &T::OnViewer<&TD3ViewerFrm::Reset>},
        {A::act3DViewerCopy, "act3DViewerCopy", "&Copy", {}, M::Viewer3D, Sep, &T::CurrentViewerTypes, nullptr, &T::OnViewer<&TD3ViewerFrm::CopyToClipboard>},
        {A::act3DViewerSaveAsGraphicsFile, "act3DViewerSaveAsGraphicsFile", "Save as graphics file...", {}, M::Viewer3D, 0, &T::CurrentViewerTypes, nullptr, &T::OnViewer<&TD3ViewerFrm::SaveAsGraphicsFile>},
        // Star chart (enabled by the chart's own state)
        {A::actStarChartCreateChart, "actStarChartCreateChart", "&Create chart...", Qt::Key_F6, M::StarChart, 0, &T::StarChartTypes, nullptr, &T::StarChartCreate},
        {A::actStarChartView, "actStarChartView", "View...", {}, M::StarChart, 0, nullptr, nullptr, [](F& f) { f.BringToFront(f.Dock(P::DCStarChart)); f.starFrm_->ViewDialog(); }},
        {A::actStarChartEpoch, "actStarChartEpoch", "&Epoch...", {}, M::StarChart, 0, nullptr, nullptr, [](F& f) { f.BringToFront(f.Dock(P::DCStarChart)); f.starFrm_->EpochDialog(); }},
        {A::actStarChartGoTo, "actStarChartGoTo", "Go to / Show paths...", {}, M::StarChart, 0, nullptr, nullptr, [](F& f) { f.BringToFront(f.Dock(P::DCStarChart)); f.starFrm_->GoToDialog(); }},
        {A::actStarChartOptions, "actStarChartOptions", "Options...", {}, M::StarChart, 0, nullptr, nullptr, [](F& f) { f.BringToFront(f.Dock(P::DCStarChart)); f.starFrm_->OptionsDialog(); }},
        {A::actStarChartColors, "actStarChartColors", "Colors...", {}, M::StarChart, 0, nullptr, nullptr, [](F& f) { f.BringToFront(f.Dock(P::DCStarChart)); f.starFrm_->ColorsDialog(); }},
        {A::actStarChartZoomIn, "actStarChartZoomIn", "Zoom &in", {}, M::StarChart, Sep, nullptr, nullptr, [](F& f) { f.BringToFront(f.Dock(P::DCStarChart)); f.starFrm_->ZoomIn(); }},
        {A::actStarChartZoomOut, "actStarChartZoomOut", "Zoom &out", {}, M::StarChart, 0, nullptr, nullptr, [](F& f) { f.BringToFront(f.Dock(P::DCStarChart)); f.starFrm_->ZoomOut(); }},
        {A::actStarChartIncLatVP, "actStarChartIncLatVP", "Declination +", {}, M::None, 0, nullptr, nullptr, [](F& f) { f.BringToFront(f.Dock(P::DCStarChart)); f.starFrm_->IncLatitude(); }},
        {A::actStarChartDecLatVP, "actStarChartDecLatVP", "Declination -", {}, M::None, 0, nullptr, nullptr, [](F& f) { f.BringToFront(f.Dock(P::DCStarChart)); f.starFrm_->DecLatitude(); }},
        {A::actStarChartIncLonVP, "actStarChartIncLonVP", "Right ascension +", {}, M::None, 0, nullptr, nullptr, [](F& f) { f.BringToFront(f.Dock(P::DCStarChart)); f.starFrm_->IncLongitude(); }},
        {A::actStarChartDecLonVP, "actStarChartDecLonVP", "Right ascension -", {}, M::None, 0, nullptr, nullptr, [](F& f) { f.BringToFront(f.Dock(P::DCStarChart)); f.starFrm_->DecLongitude(); }},
        {A::actStarChartReset, "actStarChartReset", "Reset", {}, M::StarChart, 0, nullptr, nullptr, [](F& f) { f.BringToFront(f.Dock(P::DCStarChart)); f.starFrm_->Reset(); }},
        {A::actStarChartCopyToClipboard, "actStarChartCopyToClipboard", "&Copy", {}, M::StarChart, Sep, nullptr, nullptr, [](F& f) { f.BringToFront(f.Dock(P::DCStarChart)); f.starFrm_->CopyToClipboard(); }},
        {A::actStarChartSaveAsGraphicsFile, "actStarChartSaveAsGraphicsFile", "Save as &graphics file...", {}, M::StarChart, 0, nullptr, nullptr, [](F& f) { f.BringToFront(f.Dock(P::DCStarChart)); f.starFrm_->SaveAsGraphicsFile(); }},
        // Tools
        {A::actToolsBSC, "actToolsBSC", "&Bright Star Catalogue...", {}, M::Tools, 0, nullptr, nullptr, [](F& f) { f.BrightStarCatalogueCommand(); }},
        {A::actToolCalendars, "actToolCalendars", "Calendar conversion...", {}, M::Tools, 0, nullptr, nullptr, [](F& f) { f.CalendarsCommand(); }},
        {A::actToolsEventCalculator, "actToolsEventCalculator", "Astronomical event calculator...", {}, M::Tools, 0, nullptr, nullptr, [](F& f) { f.EventCalculatorCommand(); }},
        // Help
        {A::actHelpDocumentation, "actHelpDocumentation", "Documentation", Qt::Key_F1, M::Help, 0, nullptr, nullptr, [](F& f) { ShowUserGuide(&f); }},
        // The maker's web address is not configured in this build.
        {A::actHelpOnline, "actHelpOnline", "Miravel Ephemeris on the web", {}, M::Help, afHidden, nullptr, nullptr, nullptr},
        {A::actHelpUpdate, "actHelpUpdate", "Check for &updates...", {}, M::Help, Sep, nullptr, nullptr, [](F& f) { f.Message(QStringLiteral("Updates of Miravel Ephemeris come through your system's package manager.")); }},
        {A::actHelpAbout, "actHelpAbout", "&About...", {}, M::Help, 0, nullptr, nullptr, [](F& f) { ShowAboutBox(&f, f.dataReadme_); }},
    };
    // clang-format on
    static_assert(std::size(rows) == kActionCount, "one row per TActionId");
    static_assert(
        [] {
            for (std::size_t n = 0; n < std::size(rows); ++n)
                if (Index(rows[n].Id) != n) return false;
            return true;
        }(),
        "the rows in TActionId order");
    return rows;
}

std::span<const TActionDef> MainActionTable()
{
    return TMainActionTable::Rows();
}

const TActionDef& ActionDef(TActionId id)
{
    return MainActionTable()[Index(id)];
}

std::span<const TMenuDef> MainMenuTable()
{
    using M = TMenuId;
    static constexpr TMenuDef menus[] = {
        {M::File, "&File", M::None, std::nullopt},
        {M::Reopen, "Reopen", M::File, TActionId::actFileReopen},
        {M::Edit, "&Edit", M::None, std::nullopt},
        {M::Ephemeris, "E&phemeris", M::None, std::nullopt},
        {M::Differences, "&Differences", M::Ephemeris, std::nullopt},
        {M::View, "&View", M::None, std::nullopt},
        {M::Plots, "P&lots", M::None, std::nullopt},
        {M::Viewer3D, "&3D-Viewer", M::None, std::nullopt},
        {M::StarChart, "&Star chart", M::None, std::nullopt},
        {M::Tools, "&Tools", M::None, std::nullopt},
        {M::Help, "&Help", M::None, std::nullopt},
    };
    static_assert(std::size(menus) + 1 == kMenuCount, "one row per TMenuId but None");
    return menus;
}

}  // namespace mv
