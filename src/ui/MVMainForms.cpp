#include "ui/MVMainForms.hpp"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <filesystem>
#include <type_traits>

#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "engine/Ephemeris.hpp"
#include "engine/Observer.hpp"
#include "sources/DE404.hpp"
#include "sources/FixStar.hpp"
#include "sources/SBECS.hpp"
#include "starchart/StarChart.hpp"
#include "store/Config.hpp"
#include "store/Document.hpp"
#include "store/Paths.hpp"
#include "time/Calendars.hpp"
#include "time/DateTimeList.hpp"
#include "time/DeltaT.hpp"
#include "time/TextFormats.hpp"
#include "timecontrol/TimeControl.hpp"
#include "ui/CalendarsDlgs.hpp"
#include "ui/ColorsDlgs.hpp"
#include "ui/D3ViewerFrms.hpp"
#include "ui/DeltaTDlgs.hpp"
#include "ui/EphemerisFrms.hpp"
#include "ui/EventCalculatorDlgs.hpp"
#include "ui/FixStarDlgs.hpp"
#include "ui/MemoFrms.hpp"
#include "ui/ObserverDlgs.hpp"
#include "ui/ParamPlotFrms.hpp"
#include "ui/ResultGrids.hpp"
#include "ui/SelectTemplateDlgs.hpp"
#include "ui/SmallBodiesDlgs.hpp"
#include "ui/StarChartFrms.hpp"
#include "ui/StatusBars.hpp"
#include "ui/StatusTexts.hpp"
#include "ui/TimeControlFrms.hpp"
#include "ui/WizardDlgs.hpp"
#include "ui/XYPlotFrms.hpp"

namespace mv {

namespace {

constexpr const char* kTitle = "Miravel Ephemeris";
constexpr const char* kObsoleteNotice = "Obsolete data. Press F9 to recalculate.";

}  // namespace

// The docking manager of the documents: Qt's saved window state as base64 text.
class TMVMainForm::TLayoutAdapter : public TDockingLayout {
public:
    explicit TLayoutAdapter(TMVMainForm& form) : form_(form) {}
    void Reset() override { form_.restoreState(form_.defaultLayout_); }
    bool SaveToFile(const std::filesystem::path& file) override
    {
        QFile f(QString::fromStdString(file.string()));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        const QByteArray text = form_.saveState().toBase64();
        return f.write(text) == text.size();
    }
    bool LoadFromFile(const std::filesystem::path& file) override
    {
        QFile f(QString::fromStdString(file.string()));
        if (!f.open(QIODevice::ReadOnly)) return false;
        const auto result =
            QByteArray::fromBase64Encoding(f.readAll().trimmed(), QByteArray::AbortOnBase64DecodingErrors);
        return result.decodingStatus == QByteArray::Base64DecodingStatus::Ok && !result.decoded.isEmpty() &&
               form_.restoreState(result.decoded);
    }
    void ShowResultPane() override { form_.BringToFront(form_.Dock(TPaneId::DCEphemeris)); }

private:
    TMVMainForm& form_;
};

class TMVMainForm::TDocumentUIAdapter : public TDocumentUI {
public:
    explicit TDocumentUIAdapter(TMVMainForm& form) : form_(form) {}
    void ShowMessage(const std::string& text) override { form_.Message(ForDisplay(text)); }
    bool AskYesNo(const std::string& text) override
    {
        if (form_.AskYesNo) return form_.AskYesNo(ForDisplay(text));
        return QMessageBox::question(&form_, QString::fromLatin1(kTitle), ForDisplay(text),
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }
    void SmallBodyFileMissing(std::int32_t bodyId, const std::string& fileName) override
    {
        TSBEC* body = form_.eph_->SmallBody(bodyId);
        // Without a person at the window (messages redirected) it is only told.
        if (body == nullptr || form_.ShowMessage) {
            form_.Message(QStringLiteral("The data file %1 of small body %2 was not found.")
                              .arg(QString::fromStdString(fileName))
                              .arg(bodyId));
            return;
        }
        TFileNotFoundDlg dlg(*body, form_.CatalogFile("mv.db"), form_.eph_->DataDir(), &form_);
        dlg.exec();
    }

private:
    static QString ForDisplay(const std::string& text)
    {
        return QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    TMVMainForm& form_;
};

TMVMainForm::TMVMainForm(const std::string& programDir, QWidget* parent) : QMainWindow(parent), programDir_(programDir)
{
    setWindowTitle(QString::fromLatin1(kTitle));
    setAcceptDrops(true);
    const std::filesystem::path dataDir = std::filesystem::path(programDir) / "Data Files";
    eph_ = std::make_unique<TEphemeris>(404, std::string());

    // The correction file of the planetary series: its absence is normal (it
    // is not shipped), a present but unreadable file is reported at showing.
    if (!programDir.empty()) {
        const bool present = std::filesystem::exists(std::filesystem::path(programDir) / "correction.dat");
        correctionFailed_ = present && !LoadCorrections(programDir);
    }

    timeControl_ = std::make_unique<TTimeControl>(eph_->Observer());
    CreateDocks();
    ephFrm_->Attach(*eph_, dataDir.string());
    ScriptOfTheDefaultList();
    CreateActions();
    CreateMenus();
    ConnectEngine();

    status_ = new TMVStatusBar;
    statusBar()->addWidget(status_, 1);
    connect(status_, &TMVStatusBar::PanelClicked, this, &TMVMainForm::StatusPanelClicked);

    chartTrigger_.setInterval(400);
    chartTrigger_.setSingleShot(true);

    ephFrm_->Recalculate = [this] { Recalculate(); };
    ephFrm_->SelectObserver = [this](TObserverData& o, std::int32_t& c, double& r) {
        return SelectObserverPlace(o, c, r);
    };
    ephFrm_->SelectFixedStar = [this](TFixStar& star) { return SelectFixedStar(star); };
    ephFrm_->SelectSmallBody = [this](TSBEC& body) { return SelectSmallBody(body); };
    connect(ephFrm_, &TEphemerisFrm::CurrentRowMoved, this, &TMVMainForm::FollowRow);
    ephFrm_->Grid().setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&ephFrm_->Grid(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { gridMenu_->exec(ephFrm_->Grid().viewport()->mapToGlobal(pos)); });

    resize(1000, 700);

    // Documents: the layout as Qt's saved window state (base64 text), the
    // script of the documents, Cfg and the Reopen list.
    defaultLayout_ = saveState();
    layout_ = std::make_unique<TLayoutAdapter>(*this);
    docUI_ = std::make_unique<TDocumentUIAdapter>(*this);
    const std::filesystem::path dir(programDir_);
    docs_ = std::make_unique<TDocumentHost>(
        *eph_, *timeControl_, TDocumentHost::TDirs{dir, dir / "DeltaT", dir / "Data Files", dir / "Temporary"});
    docs_->SetLayout(layout_.get());
    docs_->SetUI(docUI_.get());
    docs_->Recalculate = [this] {
        openingDocument_ = true;
        const bool ok = Recalculate();
        openingDocument_ = false;
        return ok;
    };
    ConnectParamPlot();
    ConnectXYPlot();
    ConnectStarChart();
    ConnectD3Viewer();
    docs_->OnAddToReopenList = [this](const std::filesystem::path& file) {
        reopen_.Add(file.string());
        RebuildReopenCommands();
    };
    // Every calculation, from the first start on, runs the time control pane's
    // script and calculates its list; only an empty pane leaves the engine's
    // list as it is. The pane reports a failing script in its information line.
    ephFrm_->RunScript = [this]() -> const TDateTimeList* {
        timeFrm_->SyncWithControl();
        if (Trim(timeControl_->Text()).empty()) return &eph_->DateTimeList();
        return timeFrm_->RunScript();
    };
    timeFrm_->SetDocumentsDir(DocumentsDir());
    timeFrm_->ShowMessage = [this](const QString& text) { Message(text); };
    timeFrm_->Recalculate = [this] { Recalculate(); };
    timeFrm_->TextChanged = [this] { eph_->SetNeedsRecalculation(true); };
    timeFrm_->ShowPane = [this] { BringToFront(Dock(TPaneId::DCTimeControl)); };
    // From the time dialog the delta T dialog only changes the settings.
    timeFrm_->DeltaTDialog = [this] { DeltaTCommand(false); };
    timeFrm_->EditorSettingsChanged = [this](const TScriptEditorSettings& settings) {
        if (cfg_.Active()) settings.Save(cfg_, std::string(cfg::DateTimeControl));
    };
    OpenCfg();
    // The small-body index follows the data files of the data directory.
    if (!programDir_.empty())
        mv::SyncSmallBodies(CatalogFile("mv.db"), dataDir.string(), this, [this](const QString& t) { Message(t); });
    if (cfg_.Active()) {
        TScriptEditorSettings editorSettings;
        editorSettings.Load(cfg_, std::string(cfg::DateTimeControl));
        timeFrm_->ApplySettings(editorSettings);
    }
    if (!programDir_.empty() && !std::filesystem::exists(dir / StandardLayoutFileName)) {
        QFile standard(QString::fromStdString((dir / StandardLayoutFileName).string()));
        if (standard.open(QIODevice::WriteOnly)) standard.write(defaultLayout_.toBase64());
    }
    RebuildReopenCommands();
    RefreshStatusTexts();
    RefreshCommandStates();
}

TMVMainForm::~TMVMainForm()
{
    if (cfg_.Active()) {
        reopen_.Save(cfg_);
        cfg_.Close();
    }
    // The window's base destructor hides the panes after this object's
    // members are gone: no more notifications from them.
    for (QDockWidget* dock : docks_)
        if (dock != nullptr) dock->disconnect(this);
    if (ephFrm_ != nullptr) ephFrm_->disconnect(this);
    if (eph_) {
        eph_->OnNeedRecalculation = nullptr;
        eph_->OnStartCalculation = nullptr;
        eph_->OnStopCalculation = nullptr;
        eph_->OnProgress = nullptr;
        eph_->SetTableView(nullptr);
    }
    // The panes are destroyed after the engine (as children of the window).
    if (ephFrm_ != nullptr) ephFrm_->Detach();
    if (timeFrm_ != nullptr) timeFrm_->Detach();
}

// Until a document or the state of the last exit is read, the table is the
// result pane's default request over its default list; the time control pane
// holds the script that builds that same list, so that F9, which runs the
// pane's script, reproduces the table and an edited script is followed.
void TMVMainForm::ScriptOfTheDefaultList()
{
    const TDateTimeList& list = eph_->DateTimeList();
    if (list.Count() < 2) return;
    TTimeDlgData span = timeControl_->TimeDlgData();
    span.Definition = 0;
    span.TimeScale = list.UseET() ? 1 : 0;
    span.TimeShift = DHMSStr(static_cast<Extended>(list.TimeShift()) / 86400.0L);
    span.JD0 = JDToStr(list.Items(0), list.TimeShift());
    span.StepsA = list.LastIndex();
    span.StepsB = -list.FirstIndex();
    span.StepSize = DHMSStr(list.Items(1) - list.Items(0));
    span.JD.clear();
    timeControl_->ApplyTimeDlgData(span);
    timeFrm_->LoadFromControl();
}

void TMVMainForm::Message(const QString& text)
{
    if (ShowMessage)
        ShowMessage(text);
    else
        QMessageBox::information(this, QString::fromLatin1(kTitle), text);
}

QDockWidget* TMVMainForm::Dock(const QString& name) const
{
    for (QDockWidget* dock : docks_)
        if (dock != nullptr && dock->objectName() == name) return dock;
    return nullptr;
}

QAction* TMVMainForm::Action(const QString& name) const
{
    for (const TActionDef& d : MainActionTable())
        if (name == QLatin1String(d.Name)) return Action(d.Id);
    return nullptr;
}

void TMVMainForm::CreateDocks()
{
    ephFrm_ = new TEphemerisFrm;
    memoFrm_ = new TMemoFrm;
    struct TDef {
        const char* Name;
        const char* Caption;
        QWidget* Frame;
        Qt::DockWidgetArea Area;
    };
    const TDef defs[] = {
        {"DCEphemeris", "Ephemeris data", ephFrm_, Qt::TopDockWidgetArea},
        {"DCTimeControl", "Time control", (timeFrm_ = new TTimeControlFrm(*eph_, *timeControl_)),
         Qt::LeftDockWidgetArea},
        {"DCMemo", "Memo", memoFrm_, Qt::BottomDockWidgetArea},
        {"DCXYPlot", "XY-Plot", (xyPlotFrm_ = new TXYPlotFrm), Qt::BottomDockWidgetArea},
        {"DCParamPlot", "Parametric plot", (paramFrm_ = new TParamPlotFrm), Qt::BottomDockWidgetArea},
        {"DCD3Viewer", "3D-Viewer", (d3Frm_ = new TD3ViewerFrm), Qt::BottomDockWidgetArea},
        {"DCStarChart", "Star chart", (starFrm_ = new TStarChartFrm), Qt::BottomDockWidgetArea},
    };
    QDockWidget* firstBottom = nullptr;
    // In TPaneId order.
    static_assert(std::extent_v<decltype(defs)> == kPaneCount);
    for (std::size_t n = 0; n < kPaneCount; ++n) {
        const TDef& d = defs[n];
        auto* dock = new QDockWidget(QString::fromUtf8(d.Caption), this);
        dock->setObjectName(QString::fromLatin1(d.Name));
        dock->setWidget(d.Frame);
        addDockWidget(d.Area, dock);
        if (d.Area == Qt::BottomDockWidgetArea) {
            if (firstBottom == nullptr)
                firstBottom = dock;
            else
                tabifyDockWidget(firstBottom, dock);
        }
        docks_[n] = dock;
    }
    firstBottom->raise();
    resizeDocks({Dock(TPaneId::DCEphemeris), firstBottom}, {480, 160}, Qt::Vertical);
    resizeDocks({Dock(TPaneId::DCTimeControl)}, {220}, Qt::Horizontal);
}

void TMVMainForm::CreateActions()
{
    std::array<QActionGroup*, kMenuCount> groups{};
    for (const TActionDef& d : MainActionTable()) {
        auto* a = new QAction(QString::fromUtf8(d.Caption), this);
        a->setObjectName(QString::fromLatin1(d.Name));
        if (d.Key.key() != Qt::Key_unknown) a->setShortcut(QKeySequence(d.Key));
        a->setCheckable(d.Checked != nullptr);
        if ((d.Flags & afHidden) != 0) a->setVisible(false);
        if ((d.Flags & afRadio) != 0) {
            QActionGroup*& group = groups[Index(d.Menu)];
            if (group == nullptr) group = new QActionGroup(this);
            group->addAction(a);
        }
        if (d.Execute != nullptr) connect(a, &QAction::triggered, this, [this, run = d.Execute] { run(*this); });
        addAction(a);
        actions_[Index(d.Id)] = a;
    }
    // The View commands are marked while their panes are visible.
    for (QDockWidget* dock : docks_)
        connect(dock, &QDockWidget::visibilityChanged, this, [this] { RefreshCommandStates(); });
}

void TMVMainForm::CreateMenus()
{
    // The menus from their table, the commands into them in the table's order.
    std::array<QMenu*, kMenuCount> menus{};
    for (const TMenuDef& m : MainMenuTable()) {
        const QString title = QString::fromUtf8(m.Title);
        menus[Index(m.Id)] = m.Parent == TMenuId::None ? menuBar()->addMenu(title) : new QMenu(title, this);
    }
    toolBar_ = addToolBar(QStringLiteral("Tool bar"));
    toolBar_->setObjectName(QStringLiteral("ToolBar"));
    gridMenu_ = new QMenu(this);
    auto place = [](auto& where, QAction* a, bool separator) {
        if (separator && !where.actions().isEmpty()) where.addSeparator();
        where.addAction(a);
    };
    for (const TActionDef& d : MainActionTable()) {
        QAction* a = Action(d.Id);
        const bool separator = (d.Flags & afSeparator) != 0;
        if (d.Menu != TMenuId::None) place(*menus[Index(d.Menu)], a, separator);
        if ((d.Flags & afGridMenu) != 0) place(*gridMenu_, a, separator);
        if ((d.Flags & afToolBar) != 0) place(*toolBar_, a, (d.Flags & afToolBarSeparator) != 0);
    }
    // A submenu opens from its holder's entry or, without one, closes its parent.
    for (const TMenuDef& m : MainMenuTable()) {
        if (m.Parent == TMenuId::None) continue;
        if (m.Holder)
            Action(*m.Holder)->setMenu(menus[Index(m.Id)]);
        else
            menus[Index(m.Parent)]->addMenu(menus[Index(m.Id)]);
    }
    diffMenu_ = menus[Index(TMenuId::Differences)];
}

void TMVMainForm::ConnectEngine()
{
    eph_->OnStartCalculation = [this](TEphemeris&) {
        RefreshStatusTexts();
        ephFrm_->RebuildSelection();
        status_->SetDrawnMode(true);
    };
    eph_->OnProgress = [this](TEphemeris&) { EphemerisProgress(); };
    eph_->OnStopCalculation = [this](TEphemeris&) {
        ephFrm_->UpdateNotice();
        status_->SetDrawnMode(false);
    };
    eph_->OnNeedRecalculation = [this](TEphemeris&) {
        ephFrm_->SetNotice(QString::fromLatin1(kObsoleteNotice));
        ephFrm_->UpdateNotice();
        RefreshCommandStates();
    };
}

void TMVMainForm::EphemerisProgress()
{
    if (eph_->Progress() != lastProgress_) {
        lastProgress_ = eph_->Progress();
        status_->SetProgress(lastProgress_);
        status_->repaint();
    }
    if (!calculating_) return;
    // Let the window repaint and hear Esc; other input waits (the filter).
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (cancelRequested_) throw EMiravelError("Calculation cancelled.");
}

bool TMVMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (calculating_) {
        switch (event->type()) {
            case QEvent::KeyPress:
                if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) cancelRequested_ = true;
                return true;
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::Drop:
            case QEvent::ContextMenu:
                return true;
            default:
                break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TMVMainForm::Recalculate()
{
    if (calculating_) return false;
    calculating_ = true;
    cancelRequested_ = false;
    qApp->installEventFilter(this);
    bool ok = false;
    {
        struct TGuard {
            TMVMainForm& F;
            ~TGuard()
            {
                qApp->removeEventFilter(&F);
                F.calculating_ = false;
                F.status_->SetDrawnMode(false);
            }
        } guard{*this};
        ok = ephFrm_->RunCalculation();
    }
    if (ok) {
        // The script's Row: the list index the grid opens at.
        if (timeControl_->Row() >= -9990) ephFrm_->GoToRowIndex(timeControl_->Row());
        paramFrm_->BuildPoints();
        d3Frm_->AfterCalculation();
        if (!openingDocument_) starFrm_->AfterCalculation();
        // The plots, the 3D viewer and the star chart take the new results
        // here once they exist; then they follow the current row.
        xyPlotFrm_->Rebuild();
        FollowRow();
    } else {
        BringToFront(Dock(TPaneId::DCTimeControl));
    }
    ApplyColors();
    RefreshStatusTexts();
    RefreshCommandStates();
    return ok;
}

void TMVMainForm::FollowRow()
{
    // The XY plot, parametric plot, 3D viewer and star chart follow the
    // current row once they exist; the star chart through chartTrigger_
    // while it is busy or in the horizontal type.
    paramFrm_->UpdateCursor();
    xyPlotFrm_->UpdateCursor();
    d3Frm_->FollowRow();
    starFrm_->FollowRow();
}

void TMVMainForm::ConnectParamPlot()
{
    paramFrm_->Attach(*eph_);
    paramFrm_->ShowMessage = [this](const QString& text) { Message(text); };
    paramFrm_->GoToRow = [this](std::int32_t row) {
        ephFrm_->GoToRowIndex(row);
        FollowRow();
    };
    paramFrm_->PopupMenu().addActions({Action(TActionId::actParamPlotAssign), Action(TActionId::actParamPlotSettings),
                                       Action(TActionId::actParamPlotSaveAsGraphicsFile),
                                       Action(TActionId::actParamPlotCopyToBitmap),
                                       Action(TActionId::actParamPlotReset)});
    docs_->SetSection(TDocumentPane::ParamPlot, paramFrm_);
    // --render-pane paramplot: the report's picture unless a size is given.
    SetPaneRenderer(QStringLiteral("paramplot"), [this](const QString& file, const QSize& size) {
        if (!paramFrm_->HasData()) {
            Message(QStringLiteral("The parametric plot has no data series."));
            return false;
        }
        const QSize s = size.isValid() && !size.isEmpty() ? size : paramFrm_->ReportImageSize();
        if (paramFrm_->RenderToFile(file, s.width(), s.height())) return true;
        Message(QStringLiteral("Could not write %1.").arg(file));
        return false;
    });
    // The report's parametric plot page.
    SetPaneReportImage(QStringLiteral("paramplot"),
                       [this] { return paramFrm_->HasData() ? paramFrm_->ReportImage() : QImage(); });
}

void TMVMainForm::ConnectXYPlot()
{
    xyPlotFrm_->SetEngine(eph_.get());
    xyPlotFrm_->Reset();
    xyPlotFrm_->ShowMessage = [this](const QString& text) { Message(text); };
    xyPlotFrm_->RowSelected = [this] { FollowRow(); };
    xyPlotFrm_->SetPopupActions(
        {Action(TActionId::actPlotPrimary), Action(TActionId::actPlotSecondary), Action(TActionId::actPlotSeries),
         Action(TActionId::actPlotSettings), Action(TActionId::actPlotGrid), Action(TActionId::actPlotReset),
         Action(TActionId::actPlotCopyToClipboard), Action(TActionId::actPlotSaveAsGraphicsFile)});
    docs_->SetSection(TDocumentPane::XYPlot, xyPlotFrm_);
    docs_->ReadLegacyXYPlot = [this](TValueReader& stream, std::int32_t) { xyPlotFrm_->ReadLegacy(stream); };
    SetPaneRenderer(QStringLiteral("xyplot"), [this](const QString& file, const QSize& size) {
        if (!xyPlotFrm_->HasSeries()) {
            Message(QStringLiteral("The XY plot has no series."));
            return false;
        }
        if (xyPlotFrm_->RenderToFile(file, size)) return true;
        Message(QStringLiteral("The picture could not be written to %1.").arg(file));
        return false;
    });
    // The report's XY plot page.
    SetPaneReportImage(QStringLiteral("xyplot"),
                       [this] { return xyPlotFrm_->HasSeries() ? xyPlotFrm_->ReportImage() : QImage(); });
}

void TMVMainForm::ConnectStarChart()
{
    starFrm_->Attach(*eph_, CatalogFile("mv.db"));
    starFrm_->ShowMessage = [this](const QString& text) { Message(text); };
    starFrm_->GoToRow = [this](std::int32_t row) {
        ephFrm_->GoToRowIndex(row);
        FollowRow();
    };
    starFrm_->ShowPane = [this] {
        QDockWidget* dock = Dock(TPaneId::DCStarChart);
        BringToFront(dock);
        // A chart needs room: a docked pane left with a strip (a layout made
        // while it was out of view) grows to half the window.
        if (dock->isFloating()) return;
        const Qt::DockWidgetArea area = dockWidgetArea(dock);
        const bool rows = area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
        const int want = (rows ? height() : width()) / 2;
        if ((rows ? dock->height() : dock->width()) >= want * 2 / 3) return;
        // The result pane above gives way when it shares the column.
        QDockWidget* grid = Dock(TPaneId::DCEphemeris);
        const Qt::DockWidgetArea gridArea = dockWidgetArea(grid);
        if (rows && grid->isVisible() && !grid->isFloating() &&
            (gridArea == Qt::TopDockWidgetArea || gridArea == Qt::BottomDockWidgetArea) && gridArea != area)
            resizeDocks({grid, dock}, {std::max(120, height() / 4), want}, Qt::Vertical);
        else
            resizeDocks({dock}, {want}, rows ? Qt::Vertical : Qt::Horizontal);
    };
    starFrm_->PopupMenu().addActions({Action(TActionId::actStarChartCreateChart), Action(TActionId::actStarChartView),
                                      Action(TActionId::actStarChartEpoch), Action(TActionId::actStarChartGoTo),
                                      Action(TActionId::actStarChartOptions), Action(TActionId::actStarChartColors),
                                      Action(TActionId::actStarChartZoomIn), Action(TActionId::actStarChartZoomOut),
                                      Action(TActionId::actStarChartReset),
                                      Action(TActionId::actStarChartSaveAsGraphicsFile),
                                      Action(TActionId::actStarChartCopyToClipboard)});
    docs_->SetSection(TDocumentPane::StarChart, starFrm_);
    // --render-pane starchart: the report's picture unless a size is given.
    SetPaneRenderer(QStringLiteral("starchart"), [this](const QString& file, const QSize& size) {
        if (!starFrm_->HasData()) {
            Message(QStringLiteral("The star chart shows no chart."));
            return false;
        }
        starFrm_->FlushFollow();
        const QSize s = size.isValid() && !size.isEmpty() ? size : starFrm_->ReportImageSize();
        if (starFrm_->RenderToFile(file, s.width(), s.height())) return true;
        Message(QStringLiteral("Could not write %1.").arg(file));
        return false;
    });
    SetPaneReportImage(QStringLiteral("starchart"),
                       [this] { return starFrm_->HasData() ? starFrm_->ReportImage() : QImage(); });
    StarChartReportInfo = [this] {
        const std::array<double, 4> c = starFrm_->ReportInfo();
        return TStarChartReportInfo{c[0], c[1], c[2], c[3]};
    };
}

void TMVMainForm::ConnectD3Viewer()
{
    d3Frm_->SetEngine(eph_.get());
    d3Frm_->SchemeDir = QString::fromStdString(programDir_);
    d3Frm_->ShowMessage = [this](const QString& text) { Message(text); };
    d3Frm_->GoToRow = [this](std::int32_t row) {
        ephFrm_->GoToRowIndex(row);
        FollowRow();
    };
    d3Frm_->PopupMenu().addActions({Action(TActionId::act3DViewerCreate), Action(TActionId::act3DViewerBodySelection),
                                    Action(TActionId::act3DViewerCentralBody), Action(TActionId::act3DViewerColors),
                                    Action(TActionId::act3DViewerShowGrid), Action(TActionId::act3DViewerShowOrbits),
                                    Action(TActionId::act3DViewerXYPlane), Action(TActionId::act3DViewerYZPlane),
                                    Action(TActionId::act3DViewerZoomOptimal), Action(TActionId::act3DViewerReset),
                                    Action(TActionId::act3DViewerCopy),
                                    Action(TActionId::act3DViewerSaveAsGraphicsFile)});
    docs_->SetSection(TDocumentPane::Viewer3D, d3Frm_);
    // The star chart's colour dialog gives its colours to the view.
    starFrm_->ColorsAccepted = [this] { StarChartColorsToD3(); };
    // --render-pane 3dviewer: the report's picture unless a size is given.
    SetPaneRenderer(QStringLiteral("3dviewer"), [this](const QString& file, const QSize& size) {
        if (!d3Frm_->HasPositions()) {
            Message(QStringLiteral("The 3D viewer shows no bodies."));
            return false;
        }
        const int side = TD3ViewerFrm::ReportImageSize;
        const QSize s = size.isValid() && !size.isEmpty() ? size : QSize(side, side);
        if (d3Frm_->RenderToFile(file, s.width(), s.height())) return true;
        Message(QStringLiteral("Could not write %1.").arg(file));
        return false;
    });
    SetPaneReportImage(QStringLiteral("3dviewer"),
                       [this] { return d3Frm_->HasPositions() ? d3Frm_->ReportImage() : QImage(); });
}

namespace {

// 0x00BBGGRR <-> the chart's opaque 0xAARRGGBB.
std::uint32_t ChartColorOf(std::uint32_t bgr)
{
    return 0xFF000000u | ((bgr & 0xFFu) << 16) | (bgr & 0xFF00u) | ((bgr >> 16) & 0xFFu);
}

std::uint32_t ViewColorOf(std::uint32_t argb)
{
    return ((argb >> 16) & 0xFFu) | (argb & 0xFF00u) | ((argb & 0xFFu) << 16);
}

constexpr int kChartBackground = 50;
constexpr int kChartGrid = 51;

}  // namespace

void TMVMainForm::D3ColorsToStarChart(bool backgroundAndGrid)
{
    const TD3View& view = d3Frm_->View();
    TStarChart& chart = starFrm_->Chart();
    for (int id = 0; id < kD3SeriesCount; ++id) chart.SetItemColor(id, ChartColorOf(view.BodyColor(id)));
    if (backgroundAndGrid) {
        chart.SetItemColor(kChartBackground, ChartColorOf(view.BodyColor(kD3BackgroundColor)));
        chart.SetItemColor(kChartGrid, ChartColorOf(view.BodyColor(kD3GridColor)));
    }
}

void TMVMainForm::StarChartColorsToD3()
{
    const TStarChart& chart = starFrm_->Chart();
    for (int id = 0; id < kD3SeriesCount; ++id) d3Frm_->SetBodyColor(id, ViewColorOf(chart.ItemColor(id)));
    d3Frm_->SetBackgroundColor(ViewColorOf(chart.ItemColor(kChartBackground)));
    d3Frm_->SetGridColor(ViewColorOf(chart.ItemColor(kChartGrid)));
}

void TMVMainForm::D3ViewerCreateCommand()
{
    if (d3Frm_->CreateDialog()) {
        BringToFront(Dock(TPaneId::DCD3Viewer));
        D3ColorsToStarChart(false);
        starFrm_->RedrawChart();
    }
    RefreshCommandStates();
}

void TMVMainForm::D3ViewerColorsCommand()
{
    BringToFront(Dock(TPaneId::DCD3Viewer));
    if (d3Frm_->ColorsDialog()) D3ColorsToStarChart(true);
    // Redrawn after Cancel too.
    starFrm_->RedrawChart();
}

void TMVMainForm::ApplyColors()
{
    // "Main\C1" background, "Main\C2" header and frames, "Main\C3" font
    // (absent keys: their defaults); the XY and parametric plots take all
    // three once they exist. The script editor re-reads its settings.
    const TMainColors c = ReadMainColors(cfg_);
    const QColor background = ColorFromValue(c.Background);
    const QColor font = ColorFromValue(c.Font);
    ephFrm_->SetColors(background, ColorFromValue(c.HeaderFrame), font);
    timeFrm_->SetColors(background, font);
    memoFrm_->SetColors(background, font);
    paramFrm_->SetColors(background, font);
    xyPlotFrm_->SetColors(background, font);
    if (cfg_.Active()) {
        TScriptEditorSettings editorSettings;
        editorSettings.Load(cfg_, std::string(cfg::DateTimeControl));
        timeFrm_->ApplySettings(editorSettings);
    }
}

void TMVMainForm::ColorsCommand()
{
    TColorsDlg dlg(this);
    dlg.LoadFrom(cfg_);
    if (dlg.exec() != QDialog::Accepted) return;
    dlg.StoreTo(cfg_);
    ApplyColors();
}

void TMVMainForm::DeltaTCommand(bool recalculate)
{
    // Over the time dialog when opened from there.
    QWidget* modal = QApplication::activeModalWidget();
    TDeltaTDlg dlg(modal != nullptr ? modal : this);
    if (ShowMessage) dlg.ShowMessage = [this](const QString& text) { Message(text); };
    dlg.LoadFrom(std::filesystem::path(programDir_) / DeltaTDirectoryName);
    const bool useInternal = UseInternalDeltaTTable();
    const bool ok = dlg.exec() == QDialog::Accepted;
    if (!recalculate) return;
    if (ok) {
        eph_->SetNeedsRecalculation(true);
        Recalculate();
    } else if (UseInternalDeltaTTable() != useInternal) {
        // The switch acted at once: the results no longer match it.
        eph_->SetNeedsRecalculation(true);
    }
}

void TMVMainForm::CalendarsCommand()
{
    // Close alone; the reform date of the local Julian/Gregorian calendar and
    // the current row's instant once a run filled it (else the dialog's start).
    TCalendarsDlg dlg(this);
    dlg.ShowMessage = [this](const QString& text) { Message(text); };
    dlg.SetMode(TCalendarsDlgMode::Close);
    try {
        if (const auto* jg = dynamic_cast<const TJulianGregorianCal*>(eph_->LocalCalendarObject()))
            dlg.SetIntroduction(jg->Introduction());
        const TDateTimeList& list = eph_->DateTimeList();
        const std::int32_t row = eph_->GridRowIndex();
        if (eph_->RunCount() > 0 && row >= list.FirstIndex() && row <= list.LastIndex() &&
            row <= eph_->LastCalculatedIndex())
            dlg.SetJD(list.Items(row));
    } catch (const EMiravelError&) {
        // An instant or reform date outside the calendars' range: the start values.
    }
    dlg.exec();
}

std::string TMVMainForm::CatalogFile(const char* name) const
{
    return (std::filesystem::path(programDir_) / name).string();
}

bool TMVMainForm::SelectObserverPlace(TObserverData& observer, std::int32_t& calendarType, double& reform)
{
    TObserverDlg dlg(this);
    dlg.ShowMessage = ShowMessage;
    dlg.Open(CatalogFile("user.db"), observer);
    return dlg.exec() == QDialog::Accepted && dlg.Choose(observer, calendarType, reform);
}

bool TMVMainForm::SelectFixedStar(TFixStar& star, bool browseOnly)
{
    TFixStarDlg dlg(this);
    dlg.ShowMessage = ShowMessage;
    dlg.SetMode(browseOnly ? TFixStarDlg::fsBrowse : TFixStarDlg::fsChoose);
    if (dlg.Open(CatalogFile("mv.db"))) dlg.OpenWith(star);
    return dlg.exec() == QDialog::Accepted && !browseOnly && dlg.Choose(star);
}

bool TMVMainForm::SelectSmallBody(TSBEC& body)
{
    TSmallBodiesDlg dlg(this);
    dlg.ShowMessage = ShowMessage;
    if (dlg.Open(CatalogFile("mv.db"), eph_->DataDir())) dlg.OpenWith(body);
    return dlg.exec() == QDialog::Accepted && dlg.Choose(body);
}

void TMVMainForm::BrightStarCatalogueCommand()
{
    // Browsing only, opened at fixed star 17.
    SelectFixedStar(*eph_->FixedStar(bFixStar1), true);
}

void TMVMainForm::EventCalculatorCommand()
{
    // Close alone, in UT with the observer of the ephemeris and its zone, from today.
    TEventCalculatorDlg dlg(this);
    dlg.ShowMessage = [this](const QString& text) { Message(text); };
    dlg.SetMode(TEventCalculatorDlg::emClose);
    dlg.SetObserver(eph_->Observer());
    dlg.SetValidRange(eph_->FirstJD(), eph_->LastJD());
    dlg.SetTimeShift(eph_->Observer().StdTimeZone());
    dlg.SetStartText(QStringLiteral("TODAY"));
    dlg.exec();
}

void TMVMainForm::RefreshStatusTexts()
{
    status_->SetTexts(StatusPanelTexts(*eph_));
}

void TMVMainForm::RefreshCommandStates()
{
    if (actions_.back() == nullptr) return;  // before the commands exist
    for (const TActionDef& d : MainActionTable()) {
        QAction* a = Action(d.Id);
        a->setEnabled((d.Flags & afLater) == 0 && (d.Enabled == nullptr || d.Enabled(*this)));
        if (d.Checked != nullptr) a->setChecked(d.Checked(*this));
    }
    Action(TActionId::actStarChartGoTo)
        ->setText(eph_->EphType() == TEphType::TopoHorizontal ? QStringLiteral("Go to...")
                                                              : QStringLiteral("Go to / Show paths..."));
}

void TMVMainForm::BringToFront(QDockWidget* dock)
{
    if (dock == nullptr) return;
    dock->show();
    dock->raise();
}

void TMVMainForm::TogglePane(QDockWidget* dock)
{
    if (dock->isVisible())
        dock->hide();
    else
        BringToFront(dock);
    RefreshCommandStates();
}

void TMVMainForm::EphemerisDataCommand()
{
    // The obsolete notification is off while the dialog is open.
    auto saved = eph_->OnNeedRecalculation;
    eph_->OnNeedRecalculation = nullptr;
    struct TRestore {
        TEphemeris& E;
        std::function<void(TEphemeris&)>& Saved;
        ~TRestore() { E.OnNeedRecalculation = Saved; }
    } restore{*eph_, saved};
    ephFrm_->EphemerisDataDialog();
}

void TMVMainForm::StatusPanelClicked(int panel, QPoint globalPos)
{
    auto trigger = [this](TActionId id) {
        QAction* a = Action(id);
        if (a->isEnabled()) a->trigger();
    };
    switch (panel) {
        case 0:
        case 8:
            trigger(TActionId::actEphemerisData);
            break;
        case 1:
            diffMenu_->popup(QPoint(globalPos.x(), globalPos.y() - 90));
            break;
        case 2:
        case 4:
            trigger(TActionId::actEphemerisDateTime);
            break;
        case 3:
            trigger(TActionId::actEphemerisObserver);
            break;
        case 5:
            trigger(TActionId::actEphemerisSettings);
            break;
        case 6:
            trigger(TActionId::actEphemerisNutation);
            break;
        case 7:
            trigger(TActionId::actEphemerisRefraction);
            break;
        default:
            break;
    }
}

void TMVMainForm::CopySelection()
{
    if (eph_->NeedsRecalculation()) return;
    QGuiApplication::clipboard()->setText(ephFrm_->SelectionText());
}

void TMVMainForm::CopySelectionToMemo()
{
    if (eph_->NeedsRecalculation()) return;
    memoFrm_->AppendText(ephFrm_->SelectionText());
    BringToFront(Dock(TPaneId::DCMemo));
}

void TMVMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (started_) return;
    started_ = true;
    QTimer::singleShot(0, this, [this] {
        if (correctionFailed_)
            Message(QString::fromLatin1(kCorrectionFileMessage).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        if (toolBar_ != nullptr && cfg_.Active()) toolBar_->setVisible(ReadToolbarVisible(cfg_));
        ApplyColors();
        RefreshCommandStates();
        RestoreStartState();
        if (OnStarted) OnStarted();
    });
}

void TMVMainForm::closeEvent(QCloseEvent* event)
{
    if (calculating_) {
        cancelRequested_ = true;
        event->ignore();
        return;
    }
    SaveState();
    QMainWindow::closeEvent(event);
}

std::filesystem::path TMVMainForm::DocumentsDir() const
{
    return std::filesystem::path(programDir_) / "Documents";
}

void TMVMainForm::OpenCfg()
{
    if (programDir_.empty()) return;
    const std::filesystem::path file = std::filesystem::path(programDir_) / ConfigFileName;
    cfg_.SetFileName(file);
    cfg_.SetOpenFlag(TFBOpenFlag::CreateNotExists);
    if (cfg_.Open()) {
        reopen_.Load(cfg_);
        return;
    }
    if (cfg_.LastError() != fbeLoadFailed) return;
    // A damaged or truncated "mv.ini" (a crash while writing leaves an empty
    // file) is kept aside as "mv.ini.bak" and the program starts with defaults.
    std::error_code ec;
    std::filesystem::path backup = file;
    backup += ".bak";
    std::filesystem::rename(file, backup, ec);
    if (ec) return;
    if (cfg_.Open()) reopen_.Load(cfg_);
}

void TMVMainForm::RestoreStartState()
{
    const std::string document = CommandLineDocument(commandLine_, std::filesystem::path(programDir_));
    if (!document.empty()) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(std::filesystem::path(document), ec) &&
            OpenFile(std::filesystem::path(document)))
            return;
        Recalculate();
        return;
    }
    // The state of the last exit; the first start calculates the default
    // request over the list of the time control pane's script.
    if (cfg_.Active() && cfg_.GetTitle() == DocumentTitle) {
        try {
            docs_->LoadDocument(cfg_);
            DocumentToMemo();
            return;
        } catch (const std::exception& e) {
            Message(QString::fromStdString(e.what()));
        }
    }
    Recalculate();
}

bool TMVMainForm::OpenFile(const std::filesystem::path& file)
{
    bool ok = false;
    try {
        ok = docs_->OpenByExtension(file);
    } catch (const std::exception&) {
        Message(QString::fromStdString(OpenFailedMessage(file.string()))
                    .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        layout_->Reset();
        RefreshCommandStates();
        return false;
    }
    DocumentToMemo();
    RefreshStatusTexts();
    RefreshCommandStates();
    return ok;
}

void TMVMainForm::SetPaneRenderer(const QString& name, TPaneRenderer renderer)
{
    paneRenderers_[name] = std::move(renderer);
}

std::vector<QString> TMVMainForm::PaneRendererNames() const
{
    std::vector<QString> names;
    for (const auto& [name, renderer] : paneRenderers_) names.push_back(name);
    return names;
}

int TMVMainForm::RenderPaneToFile(const QString& name, const QString& file, const QSize& size)
{
    const auto it = paneRenderers_.find(name);
    if (it == paneRenderers_.end() || !it->second) {
        QStringList known;
        for (const QString& n : PaneRendererNames()) known << n;
        Message(QStringLiteral("Unknown pane \"%1\" (known: %2).").arg(name, known.join(QStringLiteral(", "))));
        return 2;
    }
    return it->second(file, size) ? 0 : 1;
}

void TMVMainForm::OpenTemporaryDocument()
{
    const std::filesystem::path file = std::filesystem::path(programDir_) / "Temporary" / "temp.mv";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return;
    try {
        if (!docs_->OpenDocument(file)) return;
    } catch (const std::exception&) {
        Message(QString::fromStdString(OpenFailedMessage(file.string()))
                    .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        layout_->Reset();
        RefreshCommandStates();
        return;
    }
    DocumentToMemo();
    RefreshStatusTexts();
    RefreshCommandStates();
}

bool TMVMainForm::event(QEvent* event)
{
    if (event->type() == static_cast<QEvent::Type>(OpenTempDocumentEvent)) {
        OpenTemporaryDocument();
        return true;
    }
    return QMainWindow::event(event);
}

bool TMVMainForm::SaveFileAs(const std::filesystem::path& file)
{
    MemoToDocument();
    if (!docs_->SaveDocumentAs(file)) return false;
    if (UpperCase(file.extension().string()) == ".MV") {
        reopen_.Add(file.string());
        RebuildReopenCommands();
    }
    return true;
}

void TMVMainForm::SaveState()
{
    if (programDir_.empty()) return;
    layout_->SaveToFile(std::filesystem::path(programDir_) / "last.lyt");
    if (!cfg_.Active()) return;
    MemoToDocument();
    docs_->SaveDocument(cfg_);
    timeFrm_->Settings().Save(cfg_, std::string(cfg::DateTimeControl));
    reopen_.Save(cfg_);
    cfg_.Flush();
}

void TMVMainForm::MemoToDocument()
{
    TMemoData& m = docs_->Memo;
    m.Text = memoFrm_->Editor().toPlainText().toStdString();
    m.WordWrap = memoFrm_->WordWrap();
    m.FontName = memoFrm_->Editor().font().family().toStdString();
    if (memoFrm_->Editor().font().pointSize() > 0) m.FontSize = memoFrm_->Editor().font().pointSize();
}

void TMVMainForm::DocumentToMemo()
{
    const TMemoData& m = docs_->Memo;
    memoFrm_->Editor().setPlainText(QString::fromStdString(m.Text));
    memoFrm_->SetWordWrap(m.WordWrap);
    QFont font(QString::fromStdString(m.FontName));
    if (m.FontSize > 0) font.setPointSize(m.FontSize);
    memoFrm_->Editor().setFont(font);
    if (m.ShowRequested) BringToFront(Dock(TPaneId::DCMemo));
}

void TMVMainForm::RebuildReopenCommands()
{
    const auto& items = reopen_.Items();
    static_assert(Index(TActionId::actFileReopen6) - Index(TActionId::actFileReopen1) + 1 == TReopenList::MaxCount,
                  "one Reopen command per entry");
    for (std::size_t n = 0; n < TReopenList::MaxCount; ++n) {
        QAction* a = Action(static_cast<TActionId>(Index(TActionId::actFileReopen1) + n));
        a->setVisible(n < items.size());
        if (n < items.size()) a->setText(QString::fromStdString(reopen_.Caption(n, DocumentsDir())));
    }
    Action(TActionId::actFileReopen)->setEnabled(!items.empty());
}

namespace {
const QString kFileFilter =
    QStringLiteral("Miravel Ephemeris Files (*.mv);;Miravel Ephemeris Template Files (*.mvt);;All Files (*)");
}

void TMVMainForm::FileOpenCommand()
{
    const std::filesystem::path current = docs_->Files.FileName();
    const std::filesystem::path start = current.empty() ? DocumentsDir() : current.parent_path();
    QFileDialog dlg(this, QStringLiteral("Open"), QString::fromStdString(start.string()), kFileFilter);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setDefaultSuffix(QStringLiteral("mv"));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    OpenFile(std::filesystem::path(dlg.selectedFiles().first().toStdString()));
}

void TMVMainForm::FileSaveCommand()
{
    const std::filesystem::path current = docs_->Files.FileName();
    const std::filesystem::path start = current.empty() ? DocumentsDir() : current;
    QFileDialog dlg(this, QStringLiteral("Save as"), QString::fromStdString(start.string()), kFileFilter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(QStringLiteral("mv"));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    SaveFileAs(std::filesystem::path(dlg.selectedFiles().first().toStdString()));
}

void TMVMainForm::FileNewFromTemplateCommand()
{
    TSelectTemplateDlg dlg(DocumentsDir(), this);
    if (dlg.exec() != QDialog::Accepted) return;
    const std::filesystem::path chosen = dlg.SelectedTemplate();
    std::error_code ec;
    if (!chosen.empty() && std::filesystem::is_regular_file(chosen, ec)) OpenFile(chosen);
}

void TMVMainForm::FileNewCommand()
{
    if (calculating_) return;
    // The new-ephemeris wizard. The obsolete notification is off while it
    // is open; Cancel gives back the EphMode (the wizard sets it for its
    // captions) and the obsolete state from before.
    const auto notify = eph_->OnNeedRecalculation;
    eph_->OnNeedRecalculation = nullptr;
    const std::int32_t oldMode = eph_->EphMode();
    const bool oldObsolete = eph_->NeedsRecalculation();
    // The script variables the new script starts from.
    TScriptHost& host = timeControl_->Host();
    try {
        host.SetValue("JD0", TScriptValue::FromReal(2451544.5L));
        host.SetValue("JD1", TScriptValue::FromReal(2451544.5L));
        for (const char* name : {"TIMESHIFT", "TIMESCALE", "STEPSA", "STEPSB"})
            host.SetValue(name, TScriptValue::FromInteger(0));
    } catch (const EMiravelError&) {
    }

    TWizardDlg wizard(*eph_, this);
    wizard.ShowMessage = [this](const QString& text) { Message(text); };
    wizard.SelectFixedStar = [this](TFixStar& star) { return SelectFixedStar(star); };
    wizard.SelectSmallBody = [this](TSBEC& body) { return SelectSmallBody(body); };
    wizard.SelectObserver = [this](TObserverData& o, std::int32_t& c, double& r) {
        return SelectObserverPlace(o, c, r);
    };
    wizard.DeltaTDialog = [this] { DeltaTCommand(false); };
    // "Create 3D-view" only once this program has the 3D viewer's command.
    wizard.SetViewerAvailable((ActionDef(TActionId::act3DViewerCreate).Flags & afLater) == 0);
    wizard.SetType(2);
    wizard.SetQuantities(0x7);
    wizard.SetRefObject(bSun);
    wizard.SetBodies((1u << bMars) | (1u << bMoon) | (1u << bSun));
    wizard.SetAvailableBodies(AvailableBodiesOf(2));
    for (int k = 0; k < 3; ++k) {
        wizard.FixedStar(k).Assign(*eph_->FixedStar(bFixStar1 + k));
        wizard.SmallBody(k).Assign(*eph_->SmallBody(bSmallBody1 + k));
    }
    wizard.RebuildReferenceList();
    TTimeDlgData time;
    time.Definition = 0;
    time.TimeScale = 0;
    time.TimeShift = "StdTimeZone";
    time.JD.clear();
    time.JD0 = "Today";
    time.JD1 = "Today + 100";
    time.StepsA = 100;
    time.StepsB = 0;
    time.StepSize = "1d 0:00:00";
    time.Discrete.clear();
    wizard.SetTimeData(time);
    wizard.SetLocalCalendar(eph_->LocalCalendar());
    if (const auto* jg = dynamic_cast<const TJulianGregorianCal*>(eph_->LocalCalendarObject()))
        wizard.SetReformDate(static_cast<double>(jg->Introduction()));
    wizard.SetObserver(eph_->Observer());
    for (int i = 0; i < kGlobalColumnCount; ++i) wizard.SetAddInfo(i, false);
    wizard.SetCreateStarChart(false);
    wizard.SetCreate3DView(false);

    if (wizard.exec() != QDialog::Accepted) {
        eph_->SetEphMode(oldMode);
        eph_->SetNeedsRecalculation(oldObsolete);
        eph_->OnNeedRecalculation = notify;
        return;
    }

    // A new, untitled document.
    docs_->Files.SetFileName({});
    const std::int32_t mode = wizard.Type();
    eph_->SetEphMode(mode);
    eph_->SetRefObject(wizard.RefObject());
    for (int k = 0; k < 3; ++k) {
        eph_->FixedStar(bFixStar1 + k)->Assign(wizard.FixedStar(k));
        eph_->SmallBody(bSmallBody1 + k)->Assign(wizard.SmallBody(k));
    }
    const TBodySet bodies = wizard.Bodies();
    const std::uint16_t columns = wizard.Quantities() != 0 ? wizard.Quantities() : 1u;
    for (std::int32_t id = 0; id < kBodyCount; ++id)
        for (std::int32_t c = 0; c < kColumnCount; ++c)
            eph_->SetSelected(id, c, BodyInSet(bodies, id) && ((columns >> c) & 1u) != 0);
    // The observer first: the script's zone expressions read it.
    ApplyChosenPlace(*eph_, wizard.Observer(), wizard.LocalCalendar(), wizard.ReformDate());
    timeFrm_->SetScriptIsProtected(false);
    timeControl_->ApplyTimeDlgData(wizard.TimeData());
    timeFrm_->LoadFromControl();
    timeFrm_->SetModified(false);
    for (int i = 0; i < kGlobalColumnCount; ++i) eph_->SetGlobalSelected(i, wizard.AddInfo(i));
    eph_->SetRefraction(mode == 6 ? 1 : 0);
    eph_->SetNutation(1);
    eph_->SetDiffMode(0);
    eph_->AngleFmt = 0;
    eph_->DateTimeFmt = 0;
    eph_->DeltaTFmt = 1;
    eph_->MoonDistFmt = 1;
    eph_->SetCorrectionMode(1);
    eph_->SetMoonCorrection(1);

    // The panes start afresh: the standard layout with the result pane (and
    // the views asked for), empty plots and chart, an empty memo.
    layout_->Reset();
    xyPlotFrm_->Reset();
    paramFrm_->Reset();
    starFrm_->Reset();
    memoFrm_->Editor().clear();
    docs_->Memo.Text.clear();
    BringToFront(Dock(TPaneId::DCEphemeris));
    if (wizard.Create3DView()) BringToFront(Dock(TPaneId::DCD3Viewer));
    if (wizard.CreateStarChart()) BringToFront(Dock(TPaneId::DCStarChart));

    eph_->OnNeedRecalculation = notify;
    eph_->SetNeedsRecalculation(true);
    RefreshCommandStates();
    const bool ok = Recalculate();
    // Row 0 unless the script went to an instant of its own.
    const TDateTimeList& list = eph_->DateTimeList();
    if (ok && timeControl_->Row() < -9990 && list.Count() > 0 && list.FirstIndex() <= 0 && list.LastIndex() >= 0) {
        ephFrm_->GoToRowIndex(0);
        FollowRow();
    }
    auto run = [this](TActionId id) {
        QAction* a = Action(id);
        if (a->isEnabled()) a->trigger();
    };
    if (wizard.Create3DView()) run(TActionId::act3DViewerCreate);
    if (wizard.CreateStarChart()) run(TActionId::actStarChartCreateChart);
}

void TMVMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TMVMainForm::dropEvent(QDropEvent* event)
{
    if (calculating_ || !event->mimeData()->hasUrls()) return;
    event->acceptProposedAction();
    OpenDroppedFiles(event->mimeData()->urls());
}

void TMVMainForm::OpenDroppedFiles(const QList<QUrl>& urls)
{
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) continue;
        const QFileInfo info(url.toLocalFile());
        if (info.isFile()) OpenFile(std::filesystem::path(info.absoluteFilePath().toStdString()));
    }
}

}  // namespace mv
