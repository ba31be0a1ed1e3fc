#include "ui/SmallBodyMakerDlgs.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "store/Paths.hpp"
#include "time/JulianDate.hpp"

namespace mv {

namespace {

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

QString DateText(double jd)
{
    const TDateTimeRec r = JDToDateTime(static_cast<Extended>(jd), 0);
    return QStringLiteral("%1-%2-%3")
        .arg(r.Year)
        .arg(r.Month, 2, 10, QLatin1Char('0'))
        .arg(r.Day, 2, 10, QLatin1Char('0'));
}

QTableWidget* NewList(const QStringList& headers)
{
    auto* t = new QTableWidget(0, static_cast<int>(headers.size()));
    t->setHorizontalHeaderLabels(headers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
    t->horizontalHeader()->setStretchLastSection(true);
    t->setWordWrap(false);
    return t;
}

struct TPerturberEntry {
    const char* Text;
    TPerturbers Value;
};
const TPerturberEntry kPerturbers[] = {
    {"Planets, Ceres, Pallas and Vesta", TPerturbers::PlanetsAndAsteroids},
    {"Planets", TPerturbers::Planets},
    {"None (two-body motion)", TPerturbers::None},
};

}  // namespace

std::string ElementCatalogDirectory()
{
    const std::vector<std::filesystem::path> dirs = ReadOnlyDataDirectories();
    const std::filesystem::path file = FindDataFile(dirs, std::filesystem::path("smallbodies") / "asteroids.csv");
    return file.empty() ? std::string() : file.parent_path().string();
}

bool ParseSpanEnd(const QString& text, double& jd)
{
    const QString t = text.trimmed();
    static const QRegularExpression year(QStringLiteral("^[+-]?\\d{1,4}(\\.\\d*)?$"));
    static const QRegularExpression date(QStringLiteral("^(\\d{1,4})-(\\d{1,2})-(\\d{1,2})$"));
    Extended value = 0;
    if (year.match(t).hasMatch()) {
        value = JDFromDecimalYear(static_cast<Extended>(t.toDouble()));
    } else if (const QRegularExpressionMatch m = date.match(t); m.hasMatch()) {
        TDateTimeRec r;
        r.Year = m.captured(1).toInt();
        r.Month = m.captured(2).toInt();
        r.Day = m.captured(3).toInt();
        if (r.Year < 1 || CheckDate(r) != 0) return false;
        value = JulianDay(r);
    } else {
        bool ok = false;
        value = static_cast<Extended>(t.toDouble(&ok));
        if (!ok) return false;
    }
    if (!std::isfinite(value) || value < MinJD || value > MaxJD) return false;
    jd = static_cast<double>(value);
    return true;
}

TSmallBodyMakerDlg::TSmallBodyMakerDlg(QWidget* parent)
    : QDialog(parent),
      search_(new QLineEdit),
      foundList_(NewList({QStringLiteral("Object"), QStringLiteral("Type"), QStringLiteral("Class"),
                          QStringLiteral("Epoch"), QStringLiteral("q [AU]"), QStringLiteral("e")})),
      chosenList_(NewList({QStringLiteral("Objects to make")})),
      add_(new QPushButton(QStringLiteral("Add >"))),
      remove_(new QPushButton(QStringLiteral("< Remove"))),
      from_(new QLineEdit(QStringLiteral("1800"))),
      to_(new QLineEdit(QStringLiteral("2200"))),
      step_(new QLineEdit),
      perturbers_(new QComboBox),
      progress_(new QProgressBar),
      status_(new QLabel),
      create_(new QPushButton(QStringLiteral("Create"))),
      cancel_(new QPushButton(QStringLiteral("Cancel"))),
      close_(new QPushButton(QStringLiteral("Close")))
{
    setWindowTitle(QStringLiteral("Small Bodies from Orbital Elements"));
    search_->setObjectName(QStringLiteral("ESearch"));
    search_->setClearButtonEnabled(true);
    search_->setPlaceholderText(QStringLiteral("Number, name or designation"));
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { Search(text); });
    connect(search_, &QLineEdit::returnPressed, this, [this] {
        if (!found_.empty()) Pick(foundList_->currentRow() >= 0 ? foundList_->currentRow() : 0);
    });
    foundList_->setObjectName(QStringLiteral("GFound"));
    foundList_->setColumnWidth(fcObject, 180);
    foundList_->setColumnWidth(fcType, 84);
    foundList_->setColumnWidth(fcClass, 50);
    foundList_->setColumnWidth(fcEpoch, 80);
    foundList_->setColumnWidth(fcPerihelion, 64);
    foundList_->setMinimumSize(560, 240);
    connect(foundList_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { Pick(row); });
    chosenList_->setObjectName(QStringLiteral("GChosen"));
    chosenList_->setMinimumWidth(200);
    connect(chosenList_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { Unpick(row); });
    connect(add_, &QPushButton::clicked, this, &TSmallBodyMakerDlg::PickSelected);
    connect(remove_, &QPushButton::clicked, this, [this] {
        std::vector<int> rows;
        for (const QModelIndex& i : chosenList_->selectionModel()->selectedRows()) rows.push_back(i.row());
        std::sort(rows.rbegin(), rows.rend());
        for (int r : rows) Unpick(r);
    });
    for (QPushButton* b : {add_, remove_, create_, cancel_, close_}) b->setAutoDefault(false);

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("Search for")));
    searchRow->addWidget(search_, 1);
    auto* moveButtons = new QVBoxLayout;
    moveButtons->addStretch(1);
    moveButtons->addWidget(add_);
    moveButtons->addWidget(remove_);
    moveButtons->addStretch(1);
    auto* lists = new QHBoxLayout;
    lists->addWidget(foundList_, 3);
    lists->addLayout(moveButtons);
    lists->addWidget(chosenList_, 1);

    from_->setObjectName(QStringLiteral("EFrom"));
    to_->setObjectName(QStringLiteral("ETo"));
    step_->setObjectName(QStringLiteral("EStep"));
    step_->setPlaceholderText(QStringLiteral("chosen per orbit"));
    const QString spanTip =
        QStringLiteral("A year (\"1800\", \"1987.5\"), a Julian date (\"2451545.0\") or a date (\"1986-02-09\"), TDB");
    from_->setToolTip(spanTip);
    to_->setToolTip(spanTip);
    step_->setToolTip(
        QStringLiteral("Days between the file's nodes; empty: chosen from the orbit so that the "
                       "interpolation stays under 0.01\" seen from 1 AU"));
    perturbers_->setObjectName(QStringLiteral("CBPerturbers"));
    for (const TPerturberEntry& e : kPerturbers) perturbers_->addItem(QString::fromLatin1(e.Text));
    perturbers_->setToolTip(
        QStringLiteral("Ceres, Pallas and Vesta perturb minor planets only; comets feel the planets"));
    auto* span = new QGroupBox(QStringLiteral("Span and integration"));
    auto* form = new QFormLayout(span);
    auto* fromTo = new QHBoxLayout;
    fromTo->addWidget(from_);
    fromTo->addWidget(new QLabel(QStringLiteral("to")));
    fromTo->addWidget(to_);
    form->addRow(QStringLiteral("From"), fromTo);
    form->addRow(QStringLiteral("Step (days)"), step_);
    form->addRow(QStringLiteral("Perturbers"), perturbers_);

    progress_->setRange(0, 1000);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    status_->setObjectName(QStringLiteral("LStatus"));
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    create_->setObjectName(QStringLiteral("BtnCreate"));
    cancel_->setObjectName(QStringLiteral("BtnCancel"));
    cancel_->setEnabled(false);
    connect(create_, &QPushButton::clicked, this, [this] { Run(); });
    connect(cancel_, &QPushButton::clicked, this, &TSmallBodyMakerDlg::Cancel);
    connect(close_, &QPushButton::clicked, this, &TSmallBodyMakerDlg::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(progress_, 1);
    buttons->addWidget(create_);
    buttons->addWidget(cancel_);
    buttons->addWidget(close_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addLayout(lists, 1);
    layout->addWidget(span);
    layout->addWidget(status_);
    layout->addLayout(buttons);
    resize(900, 560);
    SetBusy(false);
}

TSmallBodyMakerDlg::~TSmallBodyMakerDlg() = default;

bool TSmallBodyMakerDlg::Open(const std::string& catalogDir, const std::string& outDir)
{
    outDir_ = outDir;
    std::string error;
    loaded_ = !catalogDir.empty() && catalog_.Load(catalogDir, error);
    if (!loaded_) {
        Message(QStringLiteral("The element catalogues cannot be read:\n%1")
                    .arg(error.empty() ? QStringLiteral("no data directory holds them") : Q(error)),
                true);
    } else {
        status_->setText(QStringLiteral("%1 objects in the element catalogues. Files go to %2")
                             .arg(catalog_.Objects().size())
                             .arg(QDir::toNativeSeparators(Q(outDir_))));
    }
    SetBusy(false);
    return loaded_;
}

int TSmallBodyMakerDlg::Search(const QString& text)
{
    {
        const QSignalBlocker block(search_);
        if (search_->text() != text) search_->setText(text);
    }
    found_.clear();
    if (loaded_) found_ = catalog_.Find(text.trimmed().toStdString(), kMaxFound);
    foundList_->setRowCount(static_cast<int>(found_.size()));
    for (int row = 0; row < static_cast<int>(found_.size()); ++row) {
        const TOrbitalElements& el = *found_[static_cast<std::size_t>(row)];
        const QString cells[fcCount] = {Q(el.FullName),
                                        el.Comet ? QStringLiteral("Comet") : QStringLiteral("Minor planet"),
                                        Q(el.OrbitClass),
                                        DateText(el.EpochJD),
                                        QString::number(el.Q, 'f', 4),
                                        QString::number(el.E, 'f', 4)};
        for (int c = 0; c < fcCount; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c >= fcEpoch) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            foundList_->setItem(row, c, item);
        }
    }
    if (!found_.empty()) foundList_->setCurrentCell(0, 0);
    return static_cast<int>(found_.size());
}

void TSmallBodyMakerDlg::Pick(int foundRow)
{
    if (running_ || foundRow < 0 || foundRow >= static_cast<int>(found_.size())) return;
    const TOrbitalElements* el = found_[static_cast<std::size_t>(foundRow)];
    if (std::find(chosen_.begin(), chosen_.end(), el) == chosen_.end()) chosen_.push_back(el);
    FillChosen();
}

void TSmallBodyMakerDlg::PickSelected()
{
    std::vector<int> rows;
    for (const QModelIndex& i : foundList_->selectionModel()->selectedRows()) rows.push_back(i.row());
    if (rows.empty() && foundList_->currentRow() >= 0) rows.push_back(foundList_->currentRow());
    std::sort(rows.begin(), rows.end());
    for (int r : rows) Pick(r);
}

void TSmallBodyMakerDlg::Unpick(int chosenRow)
{
    if (running_ || chosenRow < 0 || chosenRow >= static_cast<int>(chosen_.size())) return;
    chosen_.erase(chosen_.begin() + chosenRow);
    FillChosen();
}

void TSmallBodyMakerDlg::FillChosen()
{
    chosenList_->setRowCount(static_cast<int>(chosen_.size()));
    for (int row = 0; row < static_cast<int>(chosen_.size()); ++row)
        chosenList_->setItem(row, 0, new QTableWidgetItem(Q(chosen_[static_cast<std::size_t>(row)]->FullName)));
    SetBusy(running_);
}

void TSmallBodyMakerDlg::SetBusy(bool busy)
{
    for (QWidget* w : std::initializer_list<QWidget*>{search_, foundList_, chosenList_, add_, remove_, from_, to_,
                                                      step_, perturbers_, close_})
        w->setEnabled(!busy);
    create_->setEnabled(!busy && loaded_ && !chosen_.empty());
    cancel_->setEnabled(busy);
}

bool TSmallBodyMakerDlg::OutputWritable() const
{
    const QString dir = Q(outDir_);
    if (dir.trimmed().isEmpty()) return false;
    const QFileInfo info(dir);
    if (info.exists() ? !info.isDir() : !QDir().mkpath(dir)) return false;
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".write_test_XXXXXX")));
    return probe.open();
}

void TSmallBodyMakerDlg::ShowProgress()
{
    const double f = std::clamp(fraction_.load(), 0.0, 1.0);
    progress_->setValue(static_cast<int>(std::lround(f * progress_->maximum())));
    if (ProgressShown) ProgressShown(f);
}

bool TSmallBodyMakerDlg::Run()
{
    if (running_ || !loaded_) return false;
    cancelled_ = false;
    if (chosen_.empty()) {
        Message(QStringLiteral("Choose the objects to make first: search the catalogues and add them to the list."));
        return false;
    }
    TSmallBodyRequest request;
    if (!ParseSpanEnd(from_->text(), request.FromJD)) {
        Message(QStringLiteral("The start of the span is not a year, a Julian date or a date (yyyy-mm-dd) between "
                               "3000 BC and AD 3000: \"%1\"")
                    .arg(from_->text()));
        return false;
    }
    if (!ParseSpanEnd(to_->text(), request.ToJD)) {
        Message(QStringLiteral("The end of the span is not a year, a Julian date or a date (yyyy-mm-dd) between "
                               "3000 BC and AD 3000: \"%1\"")
                    .arg(to_->text()));
        return false;
    }
    if (request.ToJD <= request.FromJD) {
        Message(QStringLiteral("The span must end after it begins."));
        return false;
    }
    const QString stepText = step_->text().trimmed();
    if (!stepText.isEmpty()) {
        bool ok = false;
        request.StepDays = stepText.toDouble(&ok);
        if (!ok || !std::isfinite(request.StepDays) || request.StepDays <= 0) {
            Message(QStringLiteral("The step must be a positive number of days, or empty to choose it per orbit."));
            return false;
        }
    }
    request.Perturbers = kPerturbers[std::clamp(perturbers_->currentIndex(), 0, 2)].Value;
    if (!OutputWritable()) {
        Message(QStringLiteral("The data directory cannot be written:\n%1").arg(QDir::toNativeSeparators(Q(outDir_))),
                true);
        return false;
    }

    running_ = true;
    stop_ = false;
    fraction_ = 0.0;
    SetBusy(true);
    status_->setText(chosen_.size() == 1 ? QStringLiteral("Integrating %1...").arg(Q(chosen_.front()->FullName))
                                         : QStringLiteral("Integrating %1 objects...").arg(chosen_.size()));
    ShowProgress();

    // The integration runs on a worker thread; this thread keeps the dialog
    // alive (progress, Cancel) in a local event loop until the worker ends.
    const std::vector<const TOrbitalElements*> objects = chosen_;
    std::vector<TSmallBodyResult> results;
    std::string error;
    bool ok = false;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            ok = MakeSmallBodyFiles(objects, request, outDir_, results, error, [this](double f) {
                fraction_ = f;
                return !stop_.load();
            });
        } catch (const std::exception& e) {
            ok = false;
            error = e.what();
        }
    }));
    QEventLoop loop;
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer timer;
    timer.setInterval(50);
    connect(&timer, &QTimer::timeout, this, &TSmallBodyMakerDlg::ShowProgress);
    timer.start();
    worker->start();
    loop.exec();
    // The loop also ends when the application quits: the work stops then.
    if (!worker->isFinished()) stop_ = true;
    worker->wait();
    timer.stop();

    cancelled_ = !ok && stop_.load();
    running_ = false;
    if (ok) fraction_ = 1.0;
    ShowProgress();
    results_.insert(results_.end(), results.begin(), results.end());
    QStringList lines;
    for (const TSmallBodyResult& r : results) {
        QString line = QStringLiteral("%1: %2 .. %3, %4 nodes every %5 days, interpolation within %6\"")
                           .arg(Q(r.FileName), DateText(r.FromJD), DateText(r.ToJD))
                           .arg(r.Nodes)
                           .arg(r.StepDays, 0, 'g', 6)
                           .arg(r.InterpolationError, 0, 'f', 4);
        if (!r.ClosestBody.empty() && r.ClosestApproach > 0 && r.ClosestApproach < 0.05)
            line += QStringLiteral("; passes %1 AU from %2").arg(r.ClosestApproach, 0, 'f', 4).arg(Q(r.ClosestBody));
        lines << line;
    }
    if (ok)
        lines.prepend(results.size() == 1 ? QStringLiteral("1 file written.")
                                          : QStringLiteral("%1 files written.").arg(results.size()));
    else if (cancelled_)
        lines.prepend(results.empty() ? QStringLiteral("Cancelled: no file written.")
                                      : QStringLiteral("Cancelled; the files completed before stay."));
    status_->setText(lines.join(QLatin1Char('\n')));
    SetBusy(false);

    // The index follows at once, moved to the object of the first new file.
    if (!results.empty() && FilesCreated) FilesCreated(results.front().ObjectName);
    if (!ok && !cancelled_)
        Message(error.empty() ? QStringLiteral("The data files could not be made.") : QString::fromUtf8(error.c_str()),
                true);
    return ok;
}

void TSmallBodyMakerDlg::Cancel()
{
    if (running_) stop_ = true;
}

void TSmallBodyMakerDlg::reject()
{
    // Closing while a run is on stops it; the dialog closes afterwards.
    if (running_) {
        Cancel();
        return;
    }
    QDialog::reject();
}

void TSmallBodyMakerDlg::closeEvent(QCloseEvent* event)
{
    if (running_) {
        Cancel();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TSmallBodyMakerDlg::Message(const QString& text, bool beep)
{
    if (beep) QApplication::beep();
    if (ShowMessage)
        ShowMessage(text);
    else
        QMessageBox::warning(this, windowTitle(), text);
}

}  // namespace mv
