/*
 * The event calculator dialog shows a tree of event kinds whose leaves carry a TEventSpec in item
 * data roles. Making a leaf current reads the fields into a TEventCalculator, runs it and lists
 * the results in a one-column table, numbered from the event nearest the start. Editing a field
 * marks the results invalid, hides the table and needs a new run. Run works in this thread, and
 * its progress callback pumps the event loop, so Cancel, Escape and closing the window only
 * request a stop that the callback returns. The mode sets the OK caption, the row selection, which
 * controls are editable and what ResultText gives; building_ keeps tree changes from starting
 * runs.
 */
#include "ui/EventCalculatorDlgs.hpp"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "engine/Observer.hpp"
#include "sources/BodyIds.hpp"

namespace mv {

namespace {

// Item data roles of the tree: a leaf flag, then the event kind, its Which index and its body id.
// Branches carry none of them, so SpecOf gives no event for them.
constexpr int kLeafRole = Qt::UserRole;
constexpr int kKindRole = Qt::UserRole + 1;
constexpr int kWhichRole = Qt::UserRole + 2;
constexpr int kBodyRole = Qt::UserRole + 3;

// A long list shows its progress bar after this time (ms); the window hears
// its events at most this often (ms) while a list runs.
constexpr qint64 kShowProgressAfterMs = 150;
constexpr qint64 kEventsEveryMs = 20;

// Indexed directly by mode_, which SetMode first clamps to emOK..emClose.
const char* const kOkCaptions[4] = {"OK", "Create list", "Insert selection", "Close"};

// Event codes of the passages and configurations: 0 Earth .. 7 Neptune.
const char* const kPlanetName[8] = {"Earth", "Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune"};

QTreeWidgetItem* Branch(QTreeWidgetItem* parent, const char* text)
{
    auto* item = new QTreeWidgetItem(parent, {QString::fromLatin1(text)});
    // Branches are only enabled, not selectable, and lack the leaf flag, so they never yield an
    // event.
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

QTreeWidgetItem* Leaf(QTreeWidgetItem* parent, const char* text, TEventKind kind, std::int32_t which, std::int32_t body)
{
    auto* item = new QTreeWidgetItem(parent, {QString::fromLatin1(text)});
    item->setData(0, kLeafRole, true);
    item->setData(0, kKindRole, static_cast<int>(kind));
    item->setData(0, kWhichRole, which);
    item->setData(0, kBodyRole, body);
    return item;
}

std::optional<TEventSpec> SpecOf(const QTreeWidgetItem* item)
{
    if (item == nullptr || !item->data(0, kLeafRole).toBool()) return std::nullopt;
    TEventSpec s;
    s.Kind = static_cast<TEventKind>(item->data(0, kKindRole).toInt());
    s.Which = item->data(0, kWhichRole).toInt();
    s.Body = item->data(0, kBodyRole).toInt();
    return s;
}

// Planets of a configuration or passage by event code, from..to.
void Planets(QTreeWidgetItem* parent, TEventKind kind, std::int32_t which, std::int32_t from, std::int32_t to)
{
    // The range is inclusive and the event code doubles as the body. Planets(parent, kind, 1, 3,
    // 7) adds Mars through Neptune with codes 3..7.
    for (std::int32_t b = from; b <= to; ++b) Leaf(parent, kPlanetName[b], kind, which, b);
}

}  // namespace

std::span<const TTimeZoneConstant> TEventCalculatorDlg::Zones()
{
    return TimeZoneConstants();
}

TEventCalculatorDlg::TEventCalculatorDlg(QWidget* parent) : QDialog(parent), calc_(std::make_unique<TEventCalculator>())
{
    setWindowTitle(QStringLiteral("Astronomical event calculator"));
    setObjectName(QStringLiteral("EventCalculatorDlg"));

    tree_ = new QTreeWidget;
    tree_->setObjectName(QStringLiteral("TVEvents"));
    tree_->setHeaderHidden(true);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);

    start_ = new QLineEdit(QStringLiteral("TODAY"));
    start_->setObjectName(QStringLiteral("EStart"));
    start_->setToolTip(QStringLiteral("TODAY, TOMORROW or a date (and time)"));
    timeShift_ = new QLineEdit(QStringLiteral("0:00"));
    timeShift_->setObjectName(QStringLiteral("ETimeShift"));
    timeShift_->setToolTip(QStringLiteral("+h:mm or -h:mm, minutes, or GMT"));
    zones_ = new QToolButton;
    zones_->setObjectName(QStringLiteral("BtnTimeZones"));
    zones_->setText(QStringLiteral("Zones"));
    zones_->setPopupMode(QToolButton::InstantPopup);
    auto* zoneMenu = new QMenu(zones_);
    // Each menu action captures its zone's index. Its text is "name  (shift)", with the zone's
    // minutes turned into seconds for TimeShiftFieldText.
    for (std::size_t i = 0; i < Zones().size(); ++i) {
        const TTimeZoneConstant& z = Zones()[i];
        QAction* a =
            zoneMenu->addAction(QStringLiteral("%1  (%2)")
                                    .arg(QString::fromLatin1(z.Name.data(), static_cast<qsizetype>(z.Name.size())),
                                         QString::fromStdString(TimeShiftFieldText(z.Minutes * 60))));
        connect(a, &QAction::triggered, this, [this, i] { ChooseZone(i); });
    }
    zones_->setMenu(zoneMenu);
    auto* shiftRow = new QHBoxLayout;
    shiftRow->addWidget(timeShift_, 1);
    shiftRow->addWidget(zones_);

    ut_ = new QRadioButton(QStringLiteral("UT"));
    et_ = new QRadioButton(QStringLiteral("ET"));
    ut_->setChecked(true);
    auto* scaleRow = new QHBoxLayout;
    scaleRow->addWidget(ut_);
    scaleRow->addWidget(et_);
    scaleRow->addStretch(1);

    stepsA_ = new QLineEdit(QStringLiteral("12"));
    stepsA_->setObjectName(QStringLiteral("EStepsA"));
    stepsB_ = new QLineEdit(QStringLiteral("12"));
    stepsB_->setObjectName(QStringLiteral("EStepsB"));
    stepsA_->setToolTip(QStringLiteral("0 .. 512"));
    stepsB_->setToolTip(QStringLiteral("0 .. 512"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Start:"), start_);
    form->addRow(QStringLiteral("Time shift:"), shiftRow);
    form->addRow(QStringLiteral("Time scale:"), scaleRow);
    form->addRow(QStringLiteral("Events after:"), stepsA_);
    form->addRow(QStringLiteral("Events before:"), stepsB_);

    run_ = new QPushButton(QStringLiteral("Calculate (F9)"));
    run_->setObjectName(QStringLiteral("BtnRun"));
    counter_ = new QLabel;
    counter_->setObjectName(QStringLiteral("LCounter"));

    grid_ = new QTableWidget(0, 1);
    grid_->setObjectName(QStringLiteral("SGEvents"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->horizontalHeader()->setStretchLastSection(true);
    // Rows as high as a line of text, like the result grid.
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are fixed at the font's line height plus 6 pixels.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    // The filter lets the dialog handle the copy key itself; see eventFilter.
    grid_->installEventFilter(this);

    progress_ = new QProgressBar;
    stop_ = new QPushButton(QStringLiteral("Cancel"));
    stop_->setObjectName(QStringLiteral("BtnStop"));
    progressRow_ = new QWidget;
    auto* progressLayout = new QHBoxLayout(progressRow_);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->addWidget(progress_, 1);
    progressLayout->addWidget(stop_);
    progressRow_->hide();

    auto* right = new QVBoxLayout;
    right->addLayout(form);
    right->addWidget(run_);
    right->addWidget(counter_);
    right->addWidget(grid_, 1);
    right->addWidget(progressRow_);

    auto* top = new QHBoxLayout;
    top->addWidget(tree_, 1);
    top->addLayout(right, 1);

    auto* buttons = new QDialogButtonBox;
    ok_ = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    cancel_ = buttons->addButton(QDialogButtonBox::Cancel);
    // With auto-default off on these buttons, Enter in a field goes to run_ as the default button.
    for (QPushButton* b : {ok_, cancel_, stop_}) b->setAutoDefault(false);
    run_->setDefault(true);  // Enter in a field runs the list

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(buttons);
    resize(620, 520);

    BuildTree();

    connect(buttons, &QDialogButtonBox::accepted, this, &TEventCalculatorDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TEventCalculatorDlg::reject);
    connect(run_, &QPushButton::clicked, this, [this] { Run(); });
    connect(stop_, &QPushButton::clicked, this, [this] { CancelRun(); });
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
        // Making a leaf current runs it at once. building_ stops this while the tree is built and
        // while RemoveRiseSetBranch clears the current item.
        if (!building_ && SpecOf(current)) Run();
    });
    // Clicking (or activating) the selected event again runs it after a field changed.
    auto again = [this](QTreeWidgetItem* item, int) {
        // A click on the leaf that is already current reruns it only when a field change has
        // invalidated the results, so valid results are not recalculated.
        if (!building_ && item == tree_->currentItem() && SpecOf(item) && !valid_) Run();
    };
    connect(tree_, &QTreeWidget::itemActivated, this, again);
    connect(tree_, &QTreeWidget::itemClicked, this, again);
    for (QLineEdit* e : {start_, timeShift_, stepsA_, stepsB_})
        connect(e, &QLineEdit::textEdited, this, [this] { FieldChanged(); });
    // The rise, culmination and set branch exists only under UT; switching to ET removes it, and
    // switching back adds it again.
    connect(ut_, &QRadioButton::toggled, this, [this](bool isUT) {
        if (isUT)
            AddRiseSetBranch();
        else
            RemoveRiseSetBranch();
        FieldChanged();
    });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int, int) {
        // A double-click accepts only in OK mode; accept still checks that a row is selected.
        if (mode_ == emOK) accept();
    });

    // The dialog starts in Close mode until the caller sets another.
    SetMode(emClose);
}

TEventCalculatorDlg::~TEventCalculatorDlg() = default;

void TEventCalculatorDlg::BuildTree()
{
    building_ = true;
    auto* root = tree_->invisibleRootItem();
    auto* seasons = Branch(root, "equinoxes & solstices");
    Leaf(seasons, "spring equinox", TEventKind::EquinoxSolstice, 0, 0);
    Leaf(seasons, "summer solstice", TEventKind::EquinoxSolstice, 1, 0);
    Leaf(seasons, "autumnal equinox", TEventKind::EquinoxSolstice, 2, 0);
    Leaf(seasons, "winter solstice", TEventKind::EquinoxSolstice, 3, 0);
    Leaf(root, "start of Besselian year", TEventKind::BesselianYear, 0, 0);
    auto* phases = Branch(root, "lunar phases");
    Leaf(phases, "new moon", TEventKind::LunarPhase, 0, 0);
    Leaf(phases, "first quarter", TEventKind::LunarPhase, 1, 0);
    Leaf(phases, "full moon", TEventKind::LunarPhase, 2, 0);
    Leaf(phases, "last quarter", TEventKind::LunarPhase, 3, 0);

    auto* configurations = Branch(root, "planetary configurations");
    // Oppositions use Which 1 and codes 3..7 (Mars..Neptune). Inferior and superior conjunctions
    // take only Mercury and Venus.
    Planets(Branch(configurations, "oppositions"), TEventKind::Phenomenon, 1, 3, 7);
    auto* conjunctions = Branch(configurations, "conjunctions");
    Planets(Branch(conjunctions, "inferior"), TEventKind::Phenomenon, 3, 1, 2);
    Planets(Branch(conjunctions, "superior"), TEventKind::Phenomenon, 2, 1, 2);
    // Conjunctions of the outer planets sit directly under "conjunctions" with Which 0.
    Planets(conjunctions, TEventKind::Phenomenon, 0, 3, 7);
    auto* elongations = Branch(configurations, "greatest elongations");
    Planets(Branch(elongations, "eastern"), TEventKind::Phenomenon, 4, 1, 2);
    Planets(Branch(elongations, "western"), TEventKind::Phenomenon, 5, 1, 2);

    auto* passages = Branch(root, "passages");
    // Each apsides list is ordered Mercury, Venus, Earth (code 0), Moon, then Mars..Neptune. The
    // Moon uses its own event kind, and the planets use Which 0.
    auto apsides = [](QTreeWidgetItem* parent, TEventKind planet, TEventKind moon) {
        Planets(parent, planet, 0, 1, 2);
        Planets(parent, planet, 0, 0, 0);
        Leaf(parent, "Moon", moon, 0, 0);
        Planets(parent, planet, 0, 3, 7);
    };
    apsides(Branch(passages, "aphelion / apogee"), TEventKind::Aphelion, TEventKind::LunarApogee);
    apsides(Branch(passages, "perihelion / perigee"), TEventKind::Perihelion, TEventKind::LunarPerigee);
    auto* nodes = Branch(passages, "nodes");
    for (std::int32_t which = 0; which < 2; ++which) {
        auto* n = Branch(nodes, which == 0 ? "ascending" : "descending");
        Planets(n, TEventKind::Node, which, 1, 2);
        Leaf(n, "Moon", TEventKind::LunarNode, which, 0);
        Planets(n, TEventKind::Node, which, 3, 7);
    }
    building_ = false;
    // Added after building_ is cleared, because AddRiseSetBranch sets and clears the flag itself.
    AddRiseSetBranch();
}

void TEventCalculatorDlg::AddRiseSetBranch()
{
    // Adding the branch a second time is refused, so the tree holds at most one.
    if (riseSet_ != nullptr) return;
    building_ = true;
    riseSet_ = Branch(tree_->invisibleRootItem(), "rise, culmination, set");
    // Leaves here carry the real body id and Which 0, unlike the planet lists, which store event
    // codes.
    static const std::pair<const char*, std::int32_t> bodies[] = {
        {"Sun", bSun},         {"Mercury", bMercury}, {"Venus", bVenus},   {"Moon", bMoon},      {"Mars", bMars},
        {"Jupiter", bJupiter}, {"Saturn", bSaturn},   {"Uranus", bUranus}, {"Neptune", bNeptune}};
    const std::pair<const char*, TEventKind> kinds[] = {
        {"rise", TEventKind::Rise}, {"culmination", TEventKind::Culmination}, {"set", TEventKind::Set}};
    for (const auto& [name, kind] : kinds) {
        auto* branch = Branch(riseSet_, name);
        for (const auto& [bodyName, id] : bodies) Leaf(branch, bodyName, kind, 0, id);
    }
    building_ = false;
}

void TEventCalculatorDlg::RemoveRiseSetBranch()
{
    if (riseSet_ == nullptr) return;
    building_ = true;
    // Walks up from the current item. If it lies inside the branch, the current item is cleared
    // before the deletion so no deleted item stays current; building_ keeps that change from
    // running anything.
    for (QTreeWidgetItem* item = tree_->currentItem(); item != nullptr; item = item->parent()) {
        if (item == riseSet_) {
            tree_->setCurrentItem(nullptr);
            tree_->clearSelection();
            break;
        }
    }
    // Deleting the item removes it and all its children from the tree.
    delete riseSet_;
    riseSet_ = nullptr;
    building_ = false;
}

void TEventCalculatorDlg::SetMode(std::int32_t mode)
{
    // Clamping turns an out-of-range mode into the nearer end, which also keeps the caption index
    // within the table.
    mode_ = std::clamp<std::int32_t>(mode, emOK, emClose);
    ok_->setText(QString::fromLatin1(kOkCaptions[mode_]));
    cancel_->setVisible(mode_ != emClose);
    // Several rows can be picked only in insert-selection and close modes; OK mode uses one row.
    grid_->setSelectionMode(mode_ == emInsertSelection || mode_ == emClose ? QAbstractItemView::ExtendedSelection
                                                                           : QAbstractItemView::SingleSelection);
    UpdateStates();
}

void TEventCalculatorDlg::SetObserver(const TObserverData& observer)
{
    calc_->Observer() = observer;
    // The copy keeps no notification, so changes the calculator makes to its observer never reach
    // the caller's callback.
    calc_->Observer().OnChange = nullptr;  // the caller's notification stays with the caller's observer
    FieldChanged();
}

void TEventCalculatorDlg::SetUseET(bool useET)
{
    (useET ? et_ : ut_)->setChecked(true);
}

bool TEventCalculatorDlg::UseET() const
{
    return et_->isChecked();
}

void TEventCalculatorDlg::SetTimeShift(std::int32_t seconds)
{
    // Only ±12 hours (43200 s) are taken; a value outside that is ignored and leaves both the
    // field and the calculator as they were.
    if (seconds < -43200 || seconds > 43200) return;
    calc_->TimeShift = seconds;
    timeShift_->setText(QString::fromStdString(TimeShiftFieldText(seconds)));
    FieldChanged();
}

std::int32_t TEventCalculatorDlg::TimeShift() const
{
    return calc_->TimeShift;
}

void TEventCalculatorDlg::SetStartText(const QString& text)
{
    start_->setText(text);
    FieldChanged();
}

void TEventCalculatorDlg::SetSteps(std::int32_t stepsA, std::int32_t stepsB)
{
    // Steps are clamped to 0..kMaxSteps, and the fields show the clamped values.
    calc_->StepsA = std::clamp(stepsA, 0, TEventCalculator::kMaxSteps);
    calc_->StepsB = std::clamp(stepsB, 0, TEventCalculator::kMaxSteps);
    stepsA_->setText(QString::number(calc_->StepsA));
    stepsB_->setText(QString::number(calc_->StepsB));
    FieldChanged();
}

void TEventCalculatorDlg::SetValidRange(Extended firstJD, Extended lastJD)
{
    calc_->ValidFirstJD = firstJD;
    calc_->ValidLastJD = lastJD;
    FieldChanged();
}

bool TEventCalculatorDlg::SelectEvent(const TEventSpec& spec)
{
    // Walks every item depth-first and takes the first leaf with the same kind, Which and body.
    // Its ancestors are expanded so it can be seen.
    for (QTreeWidgetItemIterator it(tree_); *it != nullptr; ++it) {
        auto s = SpecOf(*it);
        if (!s || s->Kind != spec.Kind || s->Which != spec.Which || s->Body != spec.Body) continue;
        for (QTreeWidgetItem* p = (*it)->parent(); p != nullptr; p = p->parent()) p->setExpanded(true);
        // setCurrentItem on the item that is already current emits no change, so the event is run
        // directly.
        if (tree_->currentItem() == *it)
            Run();
        else
            tree_->setCurrentItem(*it);
        return true;
    }
    return false;
}

std::optional<TEventSpec> TEventCalculatorDlg::CurrentEvent() const
{
    return SpecOf(tree_->currentItem());
}

void TEventCalculatorDlg::FieldChanged()
{
    // While a run is going on, nothing is invalidated, because the run sets valid_ itself when it
    // ends.
    if (running_) return;
    valid_ = false;
    counter_->clear();
    UpdateStates();
}

void TEventCalculatorDlg::UpdateStates()
{
    grid_->setVisible(valid_);
    // In Close mode OK is enabled without results; the other modes need valid ones.
    ok_->setEnabled(!running_ && (mode_ == emClose || valid_));
    // These controls are not in SetInputsEnabled's list, so their state comes only from here:
    // editable in insert-selection and close modes while idle.
    const bool scaleEditable = !running_ && (mode_ == emInsertSelection || mode_ == emClose);
    ut_->setEnabled(scaleEditable);
    et_->setEnabled(scaleEditable);
    timeShift_->setEnabled(scaleEditable);
    zones_->setEnabled(scaleEditable);
}

void TEventCalculatorDlg::SetInputsEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{tree_, start_, stepsA_, stepsB_, run_, grid_, cancel_})
        w->setEnabled(enabled);
    UpdateStates();
}

void TEventCalculatorDlg::ChooseZone(std::size_t index)
{
    if (index >= Zones().size() || running_) return;
    timeShift_->setText(QString::fromStdString(TimeShiftFieldText(Zones()[index].Minutes * 60)));
    FieldChanged();
}

// A parsed number is clamped to 0..kMaxSteps. Text of digits with an optional leading sign that
// fails to parse is taken as out of 32-bit range: "-99999999999" gives 0 and "99999999999" gives
// kMaxSteps. Any other text, including a lone "+", keeps the old value. The field always shows the
// value used afterwards.
void TEventCalculatorDlg::ReadSteps(QLineEdit* edit, std::int32_t& value)
{
    std::int32_t v = 0;
    const std::string text = Trim(edit->text().toStdString());
    if (TryStrToInt(text, v)) {
        value = std::clamp(v, 0, TEventCalculator::kMaxSteps);
    } else {
        // Beyond the 32-bit range: the nearer end.
        bool digits = !text.empty();
        for (std::size_t i = 0; i < text.size(); ++i)
            if (!((text[i] >= '0' && text[i] <= '9') || (i == 0 && (text[i] == '+' || text[i] == '-')))) digits = false;
        if (digits && text.size() > 1) value = text[0] == '-' ? 0 : TEventCalculator::kMaxSteps;
    }
    edit->setText(QString::number(value));
}

bool TEventCalculatorDlg::Run()
{
    if (running_) return false;
    const auto spec = CurrentEvent();
    if (!spec) return false;

    // The time shift first: the start is read in the shift the field shows.
    std::int32_t shift = calc_->TimeShift;
    // A shift that cannot be parsed keeps the calculator's previous one, and the field is
    // rewritten to show it.
    if (ParseTimeShiftField(timeShift_->text().toStdString(), shift)) calc_->TimeShift = shift;
    timeShift_->setText(QString::fromStdString(TimeShiftFieldText(calc_->TimeShift)));
    calc_->UseET = et_->isChecked();
    // The start is read after the shift and the time scale are set, then written back in the
    // calculator's own form.
    calc_->ReadStart(start_->text().toStdString());
    start_->setText(QString::fromStdString(calc_->StartText()));
    ReadSteps(stepsA_, calc_->StepsA);
    ReadSteps(stepsB_, calc_->StepsB);

    running_ = true;
    cancelRequested_ = false;
    progressShown_ = false;
    valid_ = false;
    counter_->clear();
    SetInputsEnabled(false);
    runTimer_.start();
    lastEventsMs_ = 0;
    // The callback exists only for this run and is removed before any result is handled.
    calc_->OnProgress = [this](std::int32_t done, std::int32_t total) { return RunProgress(done, total); };
    QString failure;
    try {
        // An exception ends the run; its text is shown once the controls are enabled again.
        calc_->Run(*spec);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    calc_->OnProgress = nullptr;
    running_ = false;
    progressRow_->hide();
    SetInputsEnabled(true);
    if (!failure.isEmpty()) {
        UpdateStates();
        Message(failure);
        return false;
    }
    // A cancelled run shows no results: valid_ stays false, so UpdateStates hides the table.
    if (cancelRequested_) {
        counter_->setText(QStringLiteral("Calculation cancelled."));
        UpdateStates();
        return false;
    }
    valid_ = true;
    FillGrid();
    UpdateStates();
    return true;
}

bool TEventCalculatorDlg::RunProgress(std::int32_t done, std::int32_t total)
{
    const qint64 elapsed = runTimer_.elapsed();
    // The progress row appears only after 150 ms, so short runs never show it.
    if (!progressShown_ && elapsed >= kShowProgressAfterMs) {
        progressShown_ = true;
        progressRow_->show();
    }
    if (progressShown_) {
        // The maximum is at least 1, because a 0..0 range would turn the bar into a busy indicator
        // when the total is 0.
        progress_->setRange(0, std::max(total, 1));
        progress_->setValue(std::clamp(done, 0, std::max(total, 1)));
    }
    // The event loop runs at most every 20 ms, for up to 5 ms each time. This is how Cancel and
    // close are heard during a run, and returning false asks the calculator to stop.
    if (elapsed - lastEventsMs_ >= kEventsEveryMs) {
        lastEventsMs_ = elapsed;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    if (OnRunProgress) OnRunProgress(done, total);
    return !cancelRequested_;
}

void TEventCalculatorDlg::FillGrid()
{
    const auto& rows = calc_->Rows();
    const int zero = calc_->ZeroRow();
    grid_->clearContents();
    grid_->setRowCount(static_cast<int>(rows.size()));
    grid_->setHorizontalHeaderLabels({QString::fromStdString(calc_->Description())});
    QStringList rowLabels;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        auto* item = new QTableWidgetItem(QString::fromStdString(rows[r].Text));
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        // The row returned by ZeroRow is shown in bold.
        if (r == zero) {
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
        }
        grid_->setItem(r, 0, item);
        // Rows are numbered from the event nearest the start.
        rowLabels << QString::number(r - zero);
    }
    grid_->setVerticalHeaderLabels(rowLabels);
    grid_->clearSelection();
    // A negative zero row leaves no row current or selected.
    if (zero >= 0) {
        grid_->setCurrentCell(zero, 0);
        grid_->selectRow(zero);
        grid_->scrollToItem(grid_->item(zero, 0), QAbstractItemView::PositionAtCenter);
    }
    counter_->setText(QString::fromStdString(calc_->Counter()));
}

std::vector<std::int32_t> TEventCalculatorDlg::SelectedRows() const
{
    std::vector<std::int32_t> rows;
    if (grid_->selectionModel() == nullptr) return rows;
    // selectedIndexes gives one index per cell, so the row numbers are sorted and duplicates
    // removed.
    for (const QModelIndex& i : grid_->selectionModel()->selectedIndexes()) rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QString TEventCalculatorDlg::ResultText() const
{
    // No text when the results are invalid or the mode is Close.
    if (!valid_ || mode_ == emClose) return {};
    std::vector<std::int32_t> rows = SelectedRows();
    if (mode_ == emOK) {
        const int current = grid_->currentRow();
        // In OK mode, the current row alone is used when it is among the selected ones; otherwise
        // all selected rows are passed.
        if (current >= 0 && std::find(rows.begin(), rows.end(), current) != rows.end()) rows = {current};
    }
    return QString::fromStdString(calc_->ResultText(mode_, rows));
}

QString TEventCalculatorDlg::Description() const
{
    return QString::fromStdString(calc_->Description());
}

QString TEventCalculatorDlg::SelectionText() const
{
    if (!valid_) return {};
    QStringList lines;
    const auto& rows = calc_->Rows();
    for (std::int32_t r : SelectedRows())
        if (r >= 0 && r < static_cast<std::int32_t>(rows.size())) lines << QString::fromStdString(rows[r].Text);
    return lines.join(QLatin1Char('\n'));
}

void TEventCalculatorDlg::CopySelection() const
{
    const QString text = SelectionText();
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

void TEventCalculatorDlg::Message(const QString& text)
{
    if (ShowMessage)
        ShowMessage(text);
    else
        QMessageBox::warning(this, windowTitle(), text);
}

void TEventCalculatorDlg::accept()
{
    if (running_ || !ok_->isEnabled()) return;
    // OK mode needs at least one selected row to close.
    if (mode_ == emOK && SelectedRows().empty()) return;
    QDialog::accept();
}

void TEventCalculatorDlg::reject()
{
    // During a run, Cancel and Escape only request a stop, and the dialog stays open.
    if (running_) {
        cancelRequested_ = true;
        return;
    }
    QDialog::reject();
}

void TEventCalculatorDlg::keyPressEvent(QKeyEvent* event)
{
    // Only F9 without modifiers runs the list; with modifiers the key goes to the dialog as usual.
    if (event->key() == Qt::Key_F9 && event->modifiers() == Qt::NoModifier) {
        Run();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        CopySelection();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TEventCalculatorDlg::closeEvent(QCloseEvent* event)
{
    // The window cannot close during a run; the attempt is ignored and requests a stop.
    if (running_) {
        cancelRequested_ = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool TEventCalculatorDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The grid would copy only its current cell: the dialog copies every
    // selected one.
    if (watched == grid_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy)) {
            // Accepting the shortcut override makes the copy key arrive as a key press. Copying
            // happens only on the press, so the two events do not copy twice.
            if (event->type() == QEvent::KeyPress) CopySelection();
            event->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace mv
