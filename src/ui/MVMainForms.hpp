// TMVMainForm: the program's main window. Owns the calculation engine, the
// seven docking panes (result grid, time control, memo, XY plot, parametric
// plot, 3D viewer, star chart), the command set (actions with menus, tool bar
// and shortcuts, built from the table in MainActions), the status bar, and
// runs the calculation on request and after every settings dialog
// (Recalculate). The calculation runs on this thread; between rows the
// progress is repainted and Esc cancels the run, which then ends as a failed
// run with "Calculation cancelled.".
#pragma once

#include <QByteArray>
#include <QEvent>
#include <QMainWindow>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "store/FreeBase.hpp"
#include "ui/MainActions.hpp"
#include "ui/ReopenLists.hpp"
#include "ui/Reports.hpp"

class QAction;
class QDockWidget;
class QMenu;
class QToolBar;

namespace mv {

class TDocumentHost;
class TEphemeris;
class TEphemerisFrm;
class TTimeControl;
class TFixStar;
class TObserverData;
class TSBEC;
class TMemoFrm;
class TParamPlotFrm;
class TD3ViewerFrm;
class TStarChartFrm;
class TTimeControlFrm;
class TMVStatusBar;
class TXYPlotFrm;

// The docking panes, named as their controls, in the order they are made.
enum class TPaneId : std::uint8_t {
    DCEphemeris,
    DCTimeControl,
    DCMemo,
    DCXYPlot,
    DCParamPlot,
    DCD3Viewer,
    DCStarChart
};
inline constexpr std::size_t kPaneCount = static_cast<std::size_t>(TPaneId::DCStarChart) + 1;

class TMVMainForm : public QMainWindow {
    Q_OBJECT
public:
    // programDir: the program's (per-user) directory; the engine's data
    // directory is its "Data Files" subdirectory.
    explicit TMVMainForm(const std::string& programDir, QWidget* parent = nullptr);
    ~TMVMainForm() override;

    TEphemeris& Ephemeris() const { return *eph_; }
    TEphemerisFrm& EphemerisFrm() const { return *ephFrm_; }
    TMemoFrm& MemoFrm() const { return *memoFrm_; }
    TTimeControlFrm& TimeControlFrm() const { return *timeFrm_; }
    TParamPlotFrm& ParamPlotFrm() const { return *paramFrm_; }
    TXYPlotFrm& XYPlotFrm() const { return *xyPlotFrm_; }
    TStarChartFrm& StarChartFrm() const { return *starFrm_; }
    TD3ViewerFrm& D3ViewerFrm() const { return *d3Frm_; }
    TMVStatusBar& StatusPanels() const { return *status_; }
    // A pane and a command by id; never nullptr once the window is built.
    QDockWidget* Dock(TPaneId pane) const { return docks_[static_cast<std::size_t>(pane)]; }
    QAction* Action(TActionId id) const { return actions_[Index(id)]; }
    // By object name ("DCMemo", "actEditCopy"), nullptr when there is none;
    // for tests and tools that know the names, code uses the ids.
    QDockWidget* Dock(const QString& name) const;
    QAction* Action(const QString& name) const;
    // The result grid's context menu.
    QMenu& GridMenu() const { return *gridMenu_; }

    // F9: the result pane's calculation, then the panes follow the current
    // row; the time control pane comes to the front after a failure; the
    // colours and command states are refreshed in both cases.
    bool Recalculate();
    // Enabled, marked and visible states of every command.
    void RefreshCommandStates();
    // The status bar texts for the request in force.
    void RefreshStatusTexts();
    // Copy and Copy to memo: the selected cells as tab-separated rows.
    void CopySelection();
    void CopySelectionToMemo();
    // Cancels a running calculation (as Esc does).
    void CancelCalculation() { cancelRequested_ = true; }
    bool Calculating() const { return calculating_; }

    // How messages reach the user (a message box unless replaced).
    std::function<void(const QString&)> ShowMessage;
    // Yes/No questions (the conversion of older documents); a message box
    // unless replaced.
    std::function<bool(const QString&)> AskYesNo;

    // ---- start, documents, configuration ----
    // The configuration store "mv.ini" of the program directory, active from
    // the window's creation to its destruction.
    TFreeBase& Cfg() { return cfg_; }
    TDocumentHost& Documents() const { return *docs_; }
    const TReopenList& ReopenList() const { return reopen_; }
    std::filesystem::path DocumentsDir() const;
    // The arguments naming the document to open at showing (instead of the
    // state of the last exit).
    void SetCommandLine(const std::vector<std::string>& args) { commandLine_ = args; }
    // The README.md of the installed data (the about box's acknowledgements).
    void SetDataReadme(const QString& file) { dataReadme_ = file; }
    // OpenByExtension; a ".mv" document goes to the top of the Reopen list.
    bool OpenFile(const std::filesystem::path& file);
    // SaveDocumentAs; a ".mv" document goes to the top of the Reopen list.
    bool SaveFileAs(const std::filesystem::path& file);
    // The state kept at closing: layout files, the document in Cfg, the
    // Reopen list; Cfg is flushed.
    void SaveState();
    // Files dropped on the window, one by one through OpenFile; directories
    // and other kinds of files are ignored.
    void OpenDroppedFiles(const QList<QUrl>& urls);
    // After the first calculation at start-up (the screenshot option).
    std::function<void()> OnStarted;
    // The private message 0x0CAB: another part of the program (or another
    // process through the window) posts it to have "temp.mv" of the
    // Temporary directory opened; nothing happens when that file is missing.
    static constexpr int OpenTempDocumentEvent = QEvent::User + 0x0CAB;
    void OpenTemporaryDocument();

    // ---- pictures of the panes (--render-pane) ----
    // A pane's picture writer, as its "Save as graphics file..." writes it:
    // the file (its type by the extension) and the picture's size (invalid:
    // the pane's own). False when the pane has nothing to show or the file
    // cannot be written; it says why through the window's messages.
    using TPaneRenderer = std::function<bool(const QString& file, const QSize& size)>;
    // Each pane registers its writer under its name (starchart, xyplot,
    // paramplot, 3dviewer) when the docks are made.
    void SetPaneRenderer(const QString& name, TPaneRenderer renderer);
    std::vector<QString> PaneRendererNames() const;
    // 0 when the picture was written, 1 when the pane has nothing to show or
    // the file could not be written, 2 for a name no pane has.
    int RenderPaneToFile(const QString& name, const QString& file, const QSize& size);

    // ---- export and report (MVMainFormReports.cpp) ----
    // A pane's picture for the report (its ReportImage), registered under
    // its name (starchart, xyplot, paramplot, 3dviewer) when the docks are
    // made; a null image: nothing to print. PaneReportImage is null for a
    // name without a picture.
    void SetPaneReportImage(const QString& name, std::function<QImage()> image);
    QImage PaneReportImage(const QString& name) const;
    // The star chart's centre, field and epoch for the report's star chart page.
    std::function<TStarChartReportInfo()> StarChartReportInfo;
    // Which report pages have something to print (the dialog's page boxes)
    // and whether the memo can be inserted; the pictures are taken once.
    TReportFlags ReportPagesAvailable(std::array<QImage, kReportPageCount>* pictures = nullptr) const;
    bool ReportMemoAvailable() const;
    // The report's pages for a title, page flags and memo flags: the
    // variables, the grid's texts and the panes' pictures.
    TReportContent BuildReport(const QString& title, const TReportFlags& pages, const TReportFlags& memos,
                               const std::array<QImage, kReportPageCount>* pictures = nullptr) const;
    // --report: the report to a PDF file without the preview; pages nullptr
    // for every page that has something to print. 0 written, 1 otherwise
    // (the reason through the window's messages).
    int WriteReportFile(const QString& file, const std::vector<int>* pages, const QString& title);
    // "Export data...": the save dialog, then the grid to the chosen file type.
    void ExportCommand();
    // The grid's texts to a file of a type; false after a message.
    bool ExportGrid(const QString& file, int format);
    // "Print / create report...": the report dialog, then the preview.
    void ReportCommand();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void ScriptOfTheDefaultList();
    // The rules and handlers of the command table.
    friend struct TMainActionTable;
    void CreateActions();
    void CreateMenus();
    void CreateDocks();
    void ConnectEngine();
    void BringToFront(QDockWidget* dock);
    void TogglePane(QDockWidget* dock);
    void EphemerisProgress();
    void StatusPanelClicked(int panel, QPoint globalPos);
    void EphemerisDataCommand();
    // "Astronomical event calculator...": the event calculator (mode Close).
    void EventCalculatorCommand();
    // "Calendar conversion...": the calendar dialog at the current row.
    void CalendarsCommand();
    // The catalogue dialogs (user.db and mv.db of the program directory):
    // the location database, the Bright Star Catalogue (choosing or, for
    // "Bright Star Catalogue...", browsing with fixed star 17) and the small
    // bodies; each returns true on OK with the choice.
    bool SelectObserverPlace(TObserverData& observer, std::int32_t& calendarType, double& reform);
    bool SelectFixedStar(TFixStar& star, bool browseOnly = false);
    bool SelectSmallBody(TSBEC& body);
    void BrightStarCatalogueCommand();
    std::string CatalogFile(const char* name) const;
    void FollowRow();
    // The parametric plot pane's links to the window (commands, rows, documents, pictures).
    void ConnectParamPlot();
    // The XY plot pane's connections (engine, document section, older
    // documents, row clicks, picture writer).
    void ConnectXYPlot();
    void ConnectStarChart();
    // The 3D viewer pane's connections (engine, commands, rows, documents,
    // pictures) and its colour exchange with the star chart.
    void ConnectD3Viewer();
    // "Create 3D-View..." and "Colors..." of the 3D viewer with the colour
    // exchange: the view's body colours 0 .. 16 (and, from its colour dialog,
    // background and grid) become the chart's entries 0 .. 16 (50, 51).
    void D3ViewerCreateCommand();
    void D3ViewerColorsCommand();
    void D3ColorsToStarChart(bool backgroundAndGrid);
    // After OK in the chart's colour dialog: its entries 0 .. 16, 50, 51 to the view.
    void StarChartColorsToD3();
    void Message(const QString& text);
    void ApplyColors();
    // The colours dialog; on OK "Main\C1" .. "Main\C3" are written and applied.
    void ColorsCommand();
    // The delta T dialog; with recalculate (the menu command) OK marks the
    // results obsolete and recalculates, without it (the time dialog) the
    // dialog only changes the settings.
    void DeltaTCommand(bool recalculate);
    void OpenCfg();
    void RestoreStartState();
    void RebuildReopenCommands();
    void FileOpenCommand();
    void FileSaveCommand();
    void FileNewFromTemplateCommand();
    void FileNewCommand();
    void MemoToDocument();
    void DocumentToMemo();
    class TLayoutAdapter;
    class TDocumentUIAdapter;

    std::string programDir_;
    std::unique_ptr<TEphemeris> eph_;
    TEphemerisFrm* ephFrm_ = nullptr;
    TMemoFrm* memoFrm_ = nullptr;
    TTimeControlFrm* timeFrm_ = nullptr;
    TParamPlotFrm* paramFrm_ = nullptr;
    TXYPlotFrm* xyPlotFrm_ = nullptr;
    TStarChartFrm* starFrm_ = nullptr;
    TD3ViewerFrm* d3Frm_ = nullptr;
    // A document is being opened: its calculation keeps the star chart (its section follows).
    bool openingDocument_ = false;
    TMVStatusBar* status_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QMenu* diffMenu_ = nullptr;
    QMenu* gridMenu_ = nullptr;
    std::array<QAction*, kActionCount> actions_{};
    std::array<QDockWidget*, kPaneCount> docks_{};
    QTimer chartTrigger_;
    int lastProgress_ = 0;
    bool calculating_ = false;
    bool cancelRequested_ = false;
    bool started_ = false;
    bool correctionFailed_ = false;
    TFreeBase cfg_;
    TReopenList reopen_;
    std::vector<std::string> commandLine_;
    QString dataReadme_;
    QByteArray defaultLayout_;
    std::unique_ptr<TTimeControl> timeControl_;
    std::unique_ptr<TLayoutAdapter> layout_;
    std::map<QString, TPaneRenderer> paneRenderers_;
    std::map<QString, std::function<QImage()>> paneReportImages_;
    std::unique_ptr<TDocumentUIAdapter> docUI_;
    std::unique_ptr<TDocumentHost> docs_;
};

}  // namespace mv
