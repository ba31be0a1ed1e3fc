// TEventCalculatorDlg: "Astronomical event calculator". A tree of event kinds
// (equinoxes and solstices, the Besselian year, lunar phases, planetary
// configurations, passages and - in UT only - rise, culmination and set), the
// start ("TODAY", "TOMORROW" or a date), the time shift (with a list of time
// zones), the time scale and the number of events after and before the start
// (0 .. 512). Selecting an event, the run button or F9 lists the events with
// TEventCalculator; the row of the event nearest the start is marked and
// selected, and the counter reads "<n> events found". Changing a field hides
// the list and disables OK until the next run. A long list shows its progress
// and can be cancelled (Esc or the Cancel button beside the progress bar); the
// window stays responsive meanwhile.
//
// Modes (set by the caller before showing): 0 "OK" returns the selected cell
// (double click or OK), 1 "Create list" returns "// " + description and every
// cell, one per line, 2 "Insert selection" returns the selected cells, 3
// "Close" only shows. Time scale and time shift can be changed in modes 2 and
// 3 only. Ctrl+C copies the selected cells, one per line.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "common/Extended.hpp"
#include "events/EventCalculator.hpp"
#include "time/TimeZones.hpp"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace mv {

class TObserverData;

class TEventCalculatorDlg : public QDialog {
    Q_OBJECT
public:
    enum TMode : std::int32_t { emOK = 0, emCreateList = 1, emInsertSelection = 2, emClose = 3 };

    explicit TEventCalculatorDlg(QWidget* parent = nullptr);
    ~TEventCalculatorDlg() override;

    // ---- set by the caller before showing ----
    void SetMode(std::int32_t mode);
    std::int32_t Mode() const { return mode_; }
    // The observer of rises, culminations and sets (copied).
    void SetObserver(const TObserverData& observer);
    // UT (false) or ET (true); the rise, culmination, set branch exists in UT only.
    void SetUseET(bool useET);
    bool UseET() const;
    // Seconds, -43200 .. 43200 (others are refused); the field is rewritten.
    void SetTimeShift(std::int32_t seconds);
    std::int32_t TimeShift() const;
    // The start field's text ("TODAY", "TOMORROW" or a date/time), read at the next run.
    void SetStartText(const QString& text);
    // Events after (StepsA) and before (StepsB) the start, clamped to 0 .. 512.
    void SetSteps(std::int32_t stepsA, std::int32_t stepsB);
    void SetValidRange(Extended firstJD, Extended lastJD);

    // ---- event tree ----
    // Selects the tree item of spec (which runs the list); false when the tree
    // offers no such item (a rise in ET, a body the tree does not list).
    bool SelectEvent(const TEventSpec& spec);
    // The spec of the selected leaf, if any.
    std::optional<TEventSpec> CurrentEvent() const;

    // ---- running and results ----
    // Reads the fields and lists the events of the selected item. False when
    // no event is selected, the run failed (its message is shown) or was
    // cancelled; the list is then hidden and OK disabled.
    bool Run();
    // Cancels a running list (as Esc and the Cancel button do).
    void CancelRun() { cancelRequested_ = true; }
    bool Running() const { return running_; }
    // Whether the list shown belongs to the fields as they stand.
    bool ResultsValid() const { return valid_; }
    // The text returned to the caller in the current mode (lines joined by
    // CR LF); empty in mode 3 or without a valid list.
    QString ResultText() const;
    // The description of the last list ("full moon", "Sun: rise time (Berlin)").
    QString Description() const;
    // The selected cells, one per line ("\n"): what Ctrl+C copies.
    QString SelectionText() const;
    void CopySelection() const;
    const TEventCalculator& Calculator() const { return *calc_; }

    // The time zone list: "CET" with its offset in minutes.
    static std::span<const TTimeZoneConstant> Zones();
    // Puts a zone's offset into the time shift field (as choosing it from the list does).
    void ChooseZone(std::size_t index);

    QTreeWidget& Tree() const { return *tree_; }
    QLineEdit& StartEdit() const { return *start_; }
    QLineEdit& TimeShiftEdit() const { return *timeShift_; }
    QToolButton& ZoneButton() const { return *zones_; }
    QRadioButton& UTButton() const { return *ut_; }
    QRadioButton& ETButton() const { return *et_; }
    QLineEdit& StepsAEdit() const { return *stepsA_; }
    QLineEdit& StepsBEdit() const { return *stepsB_; }
    QPushButton& RunButton() const { return *run_; }
    QPushButton& OkButton() const { return *ok_; }
    QPushButton& CancelButton() const { return *cancel_; }
    QPushButton& StopButton() const { return *stop_; }
    QProgressBar& Progress() const { return *progress_; }
    QTableWidget& Grid() const { return *grid_; }
    QLabel& Counter() const { return *counter_; }

    // How messages reach the user (a message box unless replaced).
    std::function<void(const QString&)> ShowMessage;
    // Called after each row of a run (after the window had its events); tests
    // use it to act while a list is running.
    std::function<void(std::int32_t done, std::int32_t total)> OnRunProgress;

public slots:
    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildTree();
    void AddRiseSetBranch();
    void RemoveRiseSetBranch();
    void FieldChanged();
    void UpdateStates();
    void SetInputsEnabled(bool enabled);
    bool RunProgress(std::int32_t done, std::int32_t total);
    void FillGrid();
    void ReadSteps(QLineEdit* edit, std::int32_t& value);
    std::vector<std::int32_t> SelectedRows() const;
    void Message(const QString& text);

    std::unique_ptr<TEventCalculator> calc_;
    std::int32_t mode_ = emClose;
    bool valid_ = false;
    bool running_ = false;
    bool cancelRequested_ = false;
    bool building_ = false;
    bool progressShown_ = false;
    QElapsedTimer runTimer_;
    std::int64_t lastEventsMs_ = 0;

    QTreeWidget* tree_ = nullptr;
    QTreeWidgetItem* riseSet_ = nullptr;
    QLineEdit* start_ = nullptr;
    QLineEdit* timeShift_ = nullptr;
    QToolButton* zones_ = nullptr;
    QRadioButton* ut_ = nullptr;
    QRadioButton* et_ = nullptr;
    QLineEdit* stepsA_ = nullptr;
    QLineEdit* stepsB_ = nullptr;
    QPushButton* run_ = nullptr;
    QWidget* progressRow_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* stop_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QLabel* counter_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace mv
