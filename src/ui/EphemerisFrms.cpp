/*
 * The result pane ties one TEphemeris engine to its TResultGrid and a notice label, and keeps the
 * shown bodies and quantities as two bit sets. ApplySelection writes the product of the two sets
 * into the engine's selection matrix, and RebuildSelection reads the sets back after each run.
 * Attach must run before the engine commands; each method that uses the engine returns early while
 * none is attached. RunCalculation takes the time list from the RunScript hook, copies it into the
 * engine and calculates. The dialog launchers write into the engine on OK and then call the
 * Recalculate hook.
 */
#include "ui/EphemerisFrms.hpp"

#include <QMessageBox>
#include <QStringList>
#include <QVBoxLayout>

#include "common/Constants.hpp"
#include "common/Errors.hpp"
#include "engine/Observer.hpp"
#include "sources/DE404.hpp"
#include "time/DateTimeList.hpp"
#include "ui/AddInfoDlgs.hpp"
#include "ui/EphDataDlgs.hpp"
#include "ui/FindDlgs.hpp"
#include "ui/FormattingDlgs.hpp"
#include "ui/MoreSettingsDlgs.hpp"
#include "ui/ObserverDlgs.hpp"
#include "ui/RefractionDlgs.hpp"
#include "ui/ResultGrids.hpp"

namespace mv {

TEphemerisFrm::TEphemerisFrm(QWidget* parent) : QWidget(parent), grid_(new TResultGrid), notice_(new QLabel)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    notice_->setObjectName(QStringLiteral("NeedRecalculationPanel"));
    notice_->setText(QStringLiteral("Settings have been changed. Press F9 to recalculate."));
    notice_->setAlignment(Qt::AlignCenter);
    notice_->setAutoFillBackground(true);
    notice_->setStyleSheet(
        QStringLiteral("QLabel { background: #FFFFE1; color: black; padding: 4px; border-bottom: 1px solid gray; }"));
    layout->addWidget(notice_);
    // The grid gets stretch factor 1, so the notice keeps only its own height and the grid takes
    // the rest.
    layout->addWidget(grid_, 1);
    // Grid moves made by the user are passed on as this pane's CurrentRowMoved signal.
    connect(grid_, &TResultGrid::UserMovedCurrentCell, this, &TEphemerisFrm::CurrentRowMoved);
}

TEphemerisFrm::~TEphemerisFrm()
{
    Detach();
}

void TEphemerisFrm::Detach()
{
    // The engine's view is cleared only while it is still this grid, so a view set by someone else
    // is left alone.
    if (eph_ != nullptr && eph_->TableView() == grid_) eph_->SetTableView(nullptr);
    eph_ = nullptr;
}

void TEphemerisFrm::Attach(TEphemeris& eph, const std::string& dataDir)
{
    eph_ = &eph;
    eph.SetTableView(grid_);
    eph.SetGridEnabled(true);
    eph.SetDataDir(dataDir);
    eph.SetEphType(TEphType::GeoEcliptic);
    eph.DateTimeList().CreateList(150, 150, 15.0L, kJD2000Jan1);
    // Bit n of bodies_ stands for body id n, and bit c of columns_ for quantity c; 0x7 means
    // quantities 0, 1 and 2.
    bodies_ = (1u << bVenus) | (1u << bMars);
    columns_ = 0x7;
    ApplySelection();
}

void TEphemerisFrm::ApplySelection()
{
    if (eph_ == nullptr) return;
    // Every cell of the matrix is written, so cells outside the product are cleared. An empty
    // quantity set counts as quantity 0 alone: with bodies_ = Venus|Mars and columns_ = 0, only
    // (Venus,0) and (Mars,0) are selected.
    const std::uint16_t cols = columns_ != 0 ? columns_ : 1u;
    for (std::int32_t b = 0; b < kBodyCount; ++b)
        for (std::int32_t c = 0; c < kColumnCount; ++c)
            eph_->SetSelected(b, c, BodyInSet(bodies_, b) && ((cols >> c) & 1u) != 0);
}

void TEphemerisFrm::RebuildSelection()
{
    if (eph_ == nullptr) return;
    // Each set becomes the projection of the matrix. A matrix holding only (Venus,1) and (Mars,2)
    // gives bodies Venus|Mars and columns 0b110, so a later ApplySelection would also select
    // (Venus,2) and (Mars,1).
    bodies_ = 0;
    columns_ = 0;
    for (std::int32_t b = 0; b < kBodyCount; ++b)
        for (std::int32_t c = 0; c < kColumnCount; ++c)
            if (eph_->IsSelected(b, c)) {
                bodies_ |= 1u << b;
                columns_ = static_cast<std::uint16_t>(columns_ | (1u << c));
            }
}

void TEphemerisFrm::SetNotice(const QString& text)
{
    notice_->setText(text);
}

void TEphemerisFrm::UpdateNotice()
{
    notice_->setVisible(eph_ != nullptr && eph_->NeedsRecalculation());
}

bool TEphemerisFrm::RunCalculation()
{
    if (eph_ == nullptr) return false;
    eph_->SetTableView(grid_);
    notice_->setText(QStringLiteral("Calculating."));
    notice_->show();
    // Calculate runs in this thread and blocks the event loop, so the label is painted at once to
    // make "Calculating." visible during the run.
    notice_->repaint();
    bool ok = false;
    try {
        // A null list from the script means it failed: nothing is calculated and ok stays false,
        // but the sets and the notice are still refreshed below.
        const TDateTimeList* list = RunScript ? RunScript() : &eph_->DateTimeList();
        if (list != nullptr) {
            // The list is copied only when it is not the engine's own, which avoids assigning a
            // list to itself.
            if (list != &eph_->DateTimeList()) eph_->DateTimeList().Assign(*list);
            eph_->Calculate();
            ok = true;
        }
    } catch (const std::exception& e) {
        // Results are marked obsolete after an engine error, so UpdateNotice keeps the notice
        // shown.
        eph_->SetNeedsRecalculation(true);
        RebuildSelection();
        UpdateNotice();
        if (ShowMessage)
            ShowMessage(QString::fromStdString(e.what()));
        else
            QMessageBox::warning(this, QStringLiteral("Miravel Ephemeris"), QString::fromStdString(e.what()));
        return false;
    }
    RebuildSelection();
    UpdateNotice();
    return ok;
}

// ---- search ----

void TEphemerisFrm::SearchColumn()
{
    if (eph_ == nullptr) return;
    // Only the data columns count; the fixed columns are left out of the find dialog's list.
    const std::int32_t dataCols = grid_->ColCount() - grid_->FixedCols();
    QStringList items;
    for (std::int32_t n = 0; n < dataCols; ++n) {
        const TGridColumnInfo info = eph_->GridColumnInfo(n);
        // One data column without a body cancels the whole command, and no dialog is opened.
        if (info.Body == kNoBody) return;
        items << QString::fromStdString(info.Text);
    }
    if (items.isEmpty()) return;
    TFindDlg dlg(this);
    dlg.SetColumns(items, eph_->GridColumn());
    if (dlg.exec() != QDialog::Accepted) return;
    ExecuteSearch(dlg.ColumnItem(), dlg.Kind(), dlg.FromCurrentRow());
}

void TEphemerisFrm::ExecuteSearch(std::int32_t columnItem, std::int32_t kind, bool fromCurrentRow)
{
    if (eph_ == nullptr) return;
    const TGridColumnInfo info = eph_->GridColumnInfo(columnItem);
    if (info.Body == kNoBody) return;
    const std::int32_t start = fromCurrentRow ? eph_->GridRowIndex() : eph_->DateTimeList().FirstIndex();
    std::int32_t index = 0;
    bool found = false;
    try {
        // An exception from the search counts as not found and gives the same message.
        found = eph_->Find(info.Body, info.Column, kind, 0.0L, start, index);
    } catch (const std::exception&) {
        found = false;
    }
    if (!found) {
        const QString text = QStringLiteral("The search was not successful.");
        ShowMessage ? ShowMessage(text)
                    : (void)QMessageBox::information(this, QStringLiteral("Miravel Ephemeris"), text);
    } else {
        emit CurrentRowMoved();
    }
}

void TEphemerisFrm::SearchAgain()
{
    if (eph_ == nullptr) return;
    std::int32_t index = 0;
    bool found = false;
    try {
        // The next search starts from the engine's current grid row.
        found = eph_->FindNext(eph_->GridRowIndex(), index);
    } catch (const std::exception&) {
        found = false;
    }
    if (!found) {
        const QString text = QStringLiteral("The search was not (longer) successful.");
        ShowMessage ? ShowMessage(text)
                    : (void)QMessageBox::information(this, QStringLiteral("Miravel Ephemeris"), text);
    } else {
        emit CurrentRowMoved();
    }
}

// ---- selection and go-to ----

void TEphemerisFrm::SelectAllCells()
{
    // SelectRange takes left, top, right, bottom, as the three selection commands show; this range
    // covers the fixed cells as well.
    grid_->SelectRange(0, 0, grid_->ColCount() - 1, grid_->RowCount() - 1);
}

void TEphemerisFrm::SelectCurrentColumn()
{
    grid_->SelectRange(grid_->CurrentCol(), 0, grid_->CurrentCol(), grid_->RowCount() - 1);
}

void TEphemerisFrm::SelectCurrentRow()
{
    grid_->SelectRange(0, grid_->CurrentRow(), grid_->ColCount() - 1, grid_->CurrentRow());
}

void TEphemerisFrm::GoToRowIndex(std::int32_t index)
{
    if (eph_ == nullptr) return;
    eph_->SetGridRowIndex(index);
}

QString TEphemerisFrm::SelectionText() const
{
    return grid_->SelectionText();
}

void TEphemerisFrm::SetColors(const QColor& background, const QColor& fixed, const QColor& font)
{
    grid_->SetColors(background, fixed, font);
}

// ---- dialogs ----

void TEphemerisFrm::EphemerisDataDialog()
{
    if (eph_ == nullptr) return;
    TEphDataDlg dlg(*eph_, this);
    // The hooks are copied on each opening, so a hook replaced in the meantime takes effect here.
    dlg.SelectFixedStar = SelectFixedStar;
    dlg.SelectSmallBody = SelectSmallBody;
    dlg.SelectObserver = SelectObserver;
    dlg.LoadFrom(bodies_, columns_);
    if (dlg.exec() == QDialog::Accepted) {
        // The sets are rewritten only on OK. Cancel calls Restore, which undoes the EphMode that
        // the dialog set at once when a type was chosen.
        dlg.StoreTo(bodies_, columns_);
        if (Recalculate) Recalculate();
    } else {
        dlg.Restore();
    }
}

void TEphemerisFrm::FormattingDialog()
{
    if (eph_ == nullptr) return;
    TFormattingDlg dlg(this);
    dlg.LoadFrom(*eph_);
    if (dlg.exec() != QDialog::Accepted) return;
    dlg.StoreTo(*eph_);
    if (Recalculate) Recalculate();
}

void TEphemerisFrm::MoreSettingsDialog()
{
    if (eph_ == nullptr) return;
    TMoreSettingsDlg dlg(this);
    dlg.LoadFrom(*eph_, CorrectionsUsable(), CorrectionVersion());
    if (dlg.exec() != QDialog::Accepted) return;
    dlg.StoreTo(*eph_);
    if (Recalculate) Recalculate();
}

void TEphemerisFrm::AddInfoDialog()
{
    if (eph_ == nullptr) return;
    TAddInfoDlg dlg(this);
    dlg.LoadFrom(*eph_);
    if (dlg.exec() != QDialog::Accepted) return;
    dlg.StoreTo(*eph_);
    if (Recalculate) Recalculate();
}

void TEphemerisFrm::ObserverDialog()
{
    if (eph_ == nullptr || !SelectObserver) return;
    TObserverData chosen;
    // The hook edits a copy, so the engine's observer stays unchanged when the database is
    // cancelled; the reform date starts at 0.
    chosen.Assign(eph_->Observer());
    std::int32_t calendar = eph_->LocalCalendar();
    double reform = 0;
    if (!SelectObserver(chosen, calendar, reform)) return;
    ApplyChosenPlace(*eph_, chosen, calendar, reform);
    if (Recalculate) Recalculate();
}

void TEphemerisFrm::RefractionDialog()
{
    if (eph_ == nullptr) return;
    TRefractionDlg dlg(this);
    dlg.LoadFrom(*eph_);
    if (dlg.exec() != QDialog::Accepted) return;
    dlg.StoreTo(*eph_);
    if (Recalculate) Recalculate();
}

}  // namespace mv
