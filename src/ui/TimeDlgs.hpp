// TTimeDlg: the "Time span" dialog. The user chooses how the date/time list
// is defined (start time, step size and number of steps; start and end time
// and step size; or discrete time values), the time scale (UT / ET, the
// delta T button only for UT), the time shift, the times and the step size
// (texts such as "2000-01-01  12:00", "1d 00:00" or any script expression;
// typing "?" in a field offers examples) and the instant to go to. OK checks
// the fields in turn (CheckTimeDlgData) and keeps the dialog open with the
// first failing field's message.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "common/Extended.hpp"
#include "timecontrol/TimeDlgData.hpp"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace mv {

class TEventCalculatorDlg;
class TObserverData;

// The fields of the time span dialog without its buttons: the definition,
// time scale, time shift, times, steps, go-to instant and discrete values,
// their examples, the event calculator behind the time fields and the
// checks. The time span dialog and the new-ephemeris wizard's time page
// show one each.
class TTimeSpanFrame : public QWidget {
    Q_OBJECT
public:
    static const char* const ExamplesHint;  // "Enter '?' for examples"

    // observer gives the time zones for the checks (it must outlive the
    // frame); firstJD .. lastJD is the engine's valid range.
    TTimeSpanFrame(const TObserverData& observer, Extended firstJD, Extended lastJD, QWidget* parent = nullptr);

    void SetData(const TTimeDlgData& data);
    TTimeDlgData Data() const;

    // The checks of the fields in turn: the first failing message, or an empty text.
    QString Check() const;

    // Examples offered after "?" in a time field (JD0, JD1, go to) or a
    // span field (time shift, step size).
    static QStringList TimeExamples();
    static QStringList SpanExamples();

    QLineEdit& TimeShiftEdit() const { return *timeShift_; }
    QLineEdit& JD0Edit() const { return *jd0_; }
    QLineEdit& JD1Edit() const { return *jd1_; }
    QLineEdit& StepSizeEdit() const { return *stepSize_; }
    QLineEdit& GoToEdit() const { return *goTo_; }
    QSpinBox& StepsAEdit() const { return *stepsA_; }
    QSpinBox& StepsBEdit() const { return *stepsB_; }
    QPlainTextEdit& DiscreteEdit() const { return *discrete_; }
    QRadioButton& DefinitionButton(int n) const { return *definition_[n]; }
    QRadioButton& UTButton() const { return *ut_; }
    QRadioButton& ETButton() const { return *et_; }
    QPushButton& DeltaTButton() const { return *deltaT_; }
    QPushButton& EventsButton() const { return *events_; }

    std::function<void()> DeltaTDialog;

    // The event calculator, offered by the "..." buttons of the time fields
    // (mode 0: one instant for the field, a trailing " h" becomes ":00") and
    // by the discrete values' "Events..." button (mode 1: the list is appended).
    // Both set the observer, valid range, time scale and time shift of these
    // fields and return whether a text was taken.
    bool EventForField(QLineEdit& edit);
    bool EventsForDiscrete();
    // Runs the configured event calculator; the dialog itself (exec) unless
    // replaced (tests).
    std::function<bool(TEventCalculatorDlg& dialog)> ExecEventDlg;

private:
    void UpdateEnabled();
    void AttachExamples(QLineEdit* edit, const QStringList& examples);
    std::optional<QString> EventText(int mode, const QString& start);
    void LoadDiscrete();
    void SaveDiscrete();

    const TObserverData& observer_;
    Extended firstJD_;
    Extended lastJD_;
    QRadioButton* definition_[3] = {};
    QRadioButton* ut_ = nullptr;
    QRadioButton* et_ = nullptr;
    QPushButton* deltaT_ = nullptr;
    QLineEdit* timeShift_ = nullptr;
    QLineEdit* jd0_ = nullptr;
    QLineEdit* jd1_ = nullptr;
    QLineEdit* stepSize_ = nullptr;
    QLineEdit* goTo_ = nullptr;
    QSpinBox* stepsA_ = nullptr;
    QSpinBox* stepsB_ = nullptr;
    QPlainTextEdit* discrete_ = nullptr;
    QPushButton* loadDiscrete_ = nullptr;
    QPushButton* saveDiscrete_ = nullptr;
    QPushButton* events_ = nullptr;
};

class TTimeDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* const& ExamplesHint = TTimeSpanFrame::ExamplesHint;

    // observer gives the time zones for the checks (it must outlive the
    // dialog); firstJD .. lastJD is the engine's valid range.
    TTimeDlg(const TObserverData& observer, Extended firstJD, Extended lastJD, QWidget* parent = nullptr);

    TTimeSpanFrame& Frame() const { return *frame_; }
    void SetData(const TTimeDlgData& d) { frame_->SetData(d); }
    TTimeDlgData Data() const { return frame_->Data(); }

    // The checks of OK: the first failing message, or an empty text.
    QString Check() const { return frame_->Check(); }

    static QStringList TimeExamples() { return TTimeSpanFrame::TimeExamples(); }
    static QStringList SpanExamples() { return TTimeSpanFrame::SpanExamples(); }

    QLineEdit& TimeShiftEdit() const { return frame_->TimeShiftEdit(); }
    QLineEdit& JD0Edit() const { return frame_->JD0Edit(); }
    QLineEdit& JD1Edit() const { return frame_->JD1Edit(); }
    QLineEdit& StepSizeEdit() const { return frame_->StepSizeEdit(); }
    QLineEdit& GoToEdit() const { return frame_->GoToEdit(); }
    QSpinBox& StepsAEdit() const { return frame_->StepsAEdit(); }
    QSpinBox& StepsBEdit() const { return frame_->StepsBEdit(); }
    QPlainTextEdit& DiscreteEdit() const { return frame_->DiscreteEdit(); }
    QRadioButton& DefinitionButton(int n) const { return frame_->DefinitionButton(n); }
    QRadioButton& UTButton() const { return frame_->UTButton(); }
    QRadioButton& ETButton() const { return frame_->ETButton(); }
    QPushButton& DeltaTButton() const { return frame_->DeltaTButton(); }
    QPushButton& EventsButton() const { return frame_->EventsButton(); }

    std::function<void(const QString&)> ShowMessage;
    std::function<void()> DeltaTDialog;

    // The event calculator of the fields (TTimeSpanFrame).
    bool EventForField(QLineEdit& edit) { return frame_->EventForField(edit); }
    bool EventsForDiscrete() { return frame_->EventsForDiscrete(); }
    // Runs the configured event calculator; the dialog itself (exec) unless
    // replaced (tests).
    std::function<bool(TEventCalculatorDlg& dialog)> ExecEventDlg;

public slots:
    void accept() override;

private:
    TTimeSpanFrame* frame_;
};

}  // namespace mv
