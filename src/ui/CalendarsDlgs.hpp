// TCalendarsDlg: "Calendars" - one instant shown in eight calendars at once
// (Julian/Gregorian with its reform date, proleptic Gregorian, Julian,
// Islamic, Hebrew, Egyptian, Coptic and the Mayan long count with haab and
// tzolkin) and its Julian day number. Typing a date in any row and leaving
// the field (or pressing Enter) sets the instant from that calendar and
// rewrites every row; an entry that is not a valid date shows its message and
// the instant stays as it was. The month of a row is stepped by its small
// up/down buttons, the mouse wheel or the cursor up/down keys over the month
// field: the next or previous month of the same year (wrapping from the last
// month to the first and back), the day clamped to the new month's length.
//
// Callers set the instant (JD, days), the time shift (seconds; the local time
// is JD + shift / 86400 in every calendar), the reform date of the
// Julian/Gregorian row, and the mode: OK with Cancel (JD() is the chosen
// instant after OK) or Close alone.
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <functional>

#include "common/Extended.hpp"
#include "time/CalendarConversion.hpp"

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace mv {

enum class TCalendarsDlgMode { OkCancel, Close };

class TCalendarsDlg : public QDialog {
    Q_OBJECT
public:
    explicit TCalendarsDlg(QWidget* parent = nullptr);
    ~TCalendarsDlg() override;

    // The instant (JD, days); raises the calendar's range message outside
    // 625673.5 .. 2816787.5 and leaves the dialog unchanged.
    void SetJD(Extended jd);
    Extended JD() const { return conv_.JD(); }
    // Seconds, -43200 .. 43200 (raises the range message otherwise).
    void SetTimeShift(Extended seconds);
    Extended TimeShift() const { return conv_.TimeShift(); }
    // JD of the first Gregorian day of the Julian/Gregorian row (raises
    // "Introduction of Gregorian calendar must be after 1582-10-15." before
    // 1582 October 15).
    void SetIntroduction(Extended jd);
    Extended Introduction() const { return conv_.Introduction(); }
    void SetMode(TCalendarsDlgMode mode);
    TCalendarsDlgMode Mode() const { return mode_; }
    const TCalendarConversion& Conversion() const { return conv_; }

    // Applies every field whose text was changed since the rows were last
    // written, as leaving it does. False after an invalid entry (its message
    // shown, the rows rewritten from the unchanged instant).
    bool CommitEdits();
    // The month stepping of a row (+1 next, -1 previous); pending entries are
    // applied first. Not for the Mayan row.
    void StepMonth(TCalendarKind kind, int delta);

    // The widgets of a row (the Mayan row has only the caption).
    QLabel& CaptionLabel(TCalendarKind kind) const { return *rows_[Index(kind)].Caption; }
    QLineEdit& YearEdit(TCalendarKind kind) const { return *rows_[Index(kind)].Year; }
    QLineEdit& MonthEdit(TCalendarKind kind) const { return *rows_[Index(kind)].Month; }
    QLineEdit& DayEdit(TCalendarKind kind) const { return *rows_[Index(kind)].Day; }
    QToolButton& MonthUpButton(TCalendarKind kind) const { return *rows_[Index(kind)].Up; }
    QToolButton& MonthDownButton(TCalendarKind kind) const { return *rows_[Index(kind)].Down; }
    // The leap mark "·", or the Hebrew year mark "-", "±", "+" (red in leap years).
    QLabel& MarkLabel(TCalendarKind kind) const { return *rows_[Index(kind)].Mark; }
    QLineEdit& LongCountEdit() const { return *longCount_; }
    QLabel& HaabLabel() const { return *haab_; }
    QLabel& TzolkinLabel() const { return *tzolkin_; }
    QLineEdit& JDEdit() const { return *jdEdit_; }
    QDialogButtonBox& Buttons() const { return *buttons_; }

    // How messages reach the user (a message box unless replaced).
    std::function<void(const QString&)> ShowMessage;

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TRowWidgets {
        QLabel* Caption = nullptr;
        QLineEdit* Year = nullptr;
        QLineEdit* Month = nullptr;
        QToolButton* Up = nullptr;
        QToolButton* Down = nullptr;
        QLineEdit* Day = nullptr;
        QLabel* Mark = nullptr;
        QString ShownYear;
        QString ShownDay;
    };
    static int Index(TCalendarKind kind) { return static_cast<int>(kind); }

    // Writes every row and the JD field from the conversion.
    void Refresh();
    // The row, the long count or the JD field when its text changed.
    bool Apply(const std::function<void()>& enter);
    bool ApplyRow(TCalendarKind kind);
    bool ApplyLongCount();
    bool ApplyJD();
    // Rewrites the rows, then shows the message (the fields hold valid
    // texts again before any focus change the message may cause).
    void Fail(const QString& message);
    // The row whose month field is watched, -1 for other objects.
    int MonthRowOf(const QObject* watched) const;

    TCalendarConversion conv_;
    TCalendarsDlgMode mode_ = TCalendarsDlgMode::OkCancel;
    std::array<TRowWidgets, CalendarKindCount> rows_{};
    QLineEdit* longCount_ = nullptr;
    QLabel* haab_ = nullptr;
    QLabel* tzolkin_ = nullptr;
    QLineEdit* jdEdit_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
    QString shownLongCount_;
    QString shownJD_;
    int wheelSum_ = 0;   // wheel angle not yet turned into month steps
    bool busy_ = false;  // inside an apply (a message box may take the focus)
};

}  // namespace mv
