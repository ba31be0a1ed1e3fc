#include "ui/CalendarsDlgs.hpp"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <exception>
#include <string>

#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"

namespace mv {

namespace {

constexpr const char* kCaption = "Calendars";

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// The JD as the field shows it (five decimals, about one second).
QString JDText(Extended jd)
{
    return Q(FloatToFixed(jd, 5));
}

QToolButton* ArrowButton(Qt::ArrowType arrow)
{
    auto* b = new QToolButton;
    b->setArrowType(arrow);
    b->setAutoRepeat(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(16, 11);
    return b;
}

}  // namespace

TCalendarsDlg::TCalendarsDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromLatin1(kCaption));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->addWidget(new QLabel(QStringLiteral("Year")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Month")), 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Day")), 0, 5);

    for (int k = 0; k < CalendarKindCount; ++k) {
        const auto kind = static_cast<TCalendarKind>(k);
        TRowWidgets& r = rows_[k];
        const int line = k + 1;
        r.Caption = new QLabel;
        grid->addWidget(r.Caption, line, 0);
        if (kind == TCalendarKind::Mayan) continue;

        r.Year = new QLineEdit;
        r.Year->setMaxLength(64);
        r.Year->setFixedWidth(70);
        r.Year->setAlignment(Qt::AlignRight);
        grid->addWidget(r.Year, line, 1);
        if (kind == TCalendarKind::Islamic) grid->addWidget(new QLabel(QStringLiteral("AH")), line, 2);

        r.Month = new QLineEdit;
        r.Month->setReadOnly(true);
        r.Month->setFixedWidth(120);
        r.Month->setToolTip(QStringLiteral("Up/down buttons, mouse wheel or cursor keys change the month"));
        grid->addWidget(r.Month, line, 3);
        auto* updown = new QWidget;
        auto* ul = new QVBoxLayout(updown);
        ul->setContentsMargins(0, 0, 0, 0);
        ul->setSpacing(0);
        r.Up = ArrowButton(Qt::UpArrow);
        r.Down = ArrowButton(Qt::DownArrow);
        ul->addWidget(r.Up);
        ul->addWidget(r.Down);
        grid->addWidget(updown, line, 4);

        r.Day = new QLineEdit;
        r.Day->setMaxLength(64);
        r.Day->setFixedWidth(70);
        r.Day->setAlignment(Qt::AlignRight);
        grid->addWidget(r.Day, line, 5);

        r.Mark = new QLabel;
        r.Mark->setMinimumWidth(12);
        grid->addWidget(r.Mark, line, 6);

        for (QLineEdit* e : {r.Year, r.Day}) {
            e->installEventFilter(this);
            connect(e, &QLineEdit::editingFinished, this, [this, kind] {
                if (!busy_) ApplyRow(kind);
            });
        }
        r.Month->installEventFilter(this);
        connect(r.Up, &QToolButton::clicked, this, [this, kind] { StepMonth(kind, +1); });
        connect(r.Down, &QToolButton::clicked, this, [this, kind] { StepMonth(kind, -1); });
    }

    const int mayanLine = Index(TCalendarKind::Mayan) + 1;
    longCount_ = new QLineEdit;
    longCount_->setMaxLength(64);
    longCount_->setMinimumWidth(120);
    longCount_->setToolTip(QStringLiteral("Long count: baktun.katun.tun.uinal.kin"));
    grid->addWidget(longCount_, mayanLine, 1, 1, 2);
    haab_ = new QLabel;
    grid->addWidget(haab_, mayanLine, 3, 1, 2);
    tzolkin_ = new QLabel;
    grid->addWidget(tzolkin_, mayanLine, 5, 1, 2);
    longCount_->installEventFilter(this);
    connect(longCount_, &QLineEdit::editingFinished, this, [this] {
        if (!busy_) ApplyLongCount();
    });

    const int jdLine = mayanLine + 1;
    grid->addWidget(new QLabel(QStringLiteral("Julian day number")), jdLine, 0);
    jdEdit_ = new QLineEdit;
    jdEdit_->setMaxLength(64);
    grid->addWidget(jdEdit_, jdLine, 1, 1, 3);
    jdEdit_->installEventFilter(this);
    connect(jdEdit_, &QLineEdit::editingFinished, this, [this] {
        if (!busy_) ApplyJD();
    });
    layout->addLayout(grid);

    buttons_ = new QDialogButtonBox;
    connect(buttons_, &QDialogButtonBox::accepted, this, &TCalendarsDlg::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons_);
    SetMode(TCalendarsDlgMode::OkCancel);
    Refresh();
}

TCalendarsDlg::~TCalendarsDlg()
{
    // A field losing the focus while the window goes must not reach this
    // object's members any more.
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        e->disconnect(this);
        e->removeEventFilter(this);
    }
}

void TCalendarsDlg::SetMode(TCalendarsDlgMode mode)
{
    mode_ = mode;
    buttons_->setStandardButtons(mode == TCalendarsDlgMode::OkCancel ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel
                                                                     : QDialogButtonBox::Close);
    // Enter in a field applies the entry; it never closes the dialog.
    for (QAbstractButton* b : buttons_->buttons())
        if (auto* p = qobject_cast<QPushButton*>(b)) {
            p->setAutoDefault(false);
            p->setDefault(false);
        }
}

void TCalendarsDlg::SetJD(Extended jd)
{
    conv_.SetJD(jd);
    Refresh();
}

void TCalendarsDlg::SetTimeShift(Extended seconds)
{
    conv_.SetTimeShift(seconds);
    Refresh();
}

void TCalendarsDlg::SetIntroduction(Extended jd)
{
    conv_.SetIntroduction(jd);
    Refresh();
}

void TCalendarsDlg::Refresh()
{
    for (int k = 0; k < CalendarKindCount; ++k) {
        const auto kind = static_cast<TCalendarKind>(k);
        const TCalendarRow row = conv_.Row(kind);
        TRowWidgets& r = rows_[k];
        r.Caption->setText(Q(row.Caption));
        if (kind == TCalendarKind::Mayan) {
            shownLongCount_ = Q(row.LongCount);
            longCount_->setText(shownLongCount_);
            haab_->setText(Q(row.Haab));
            tzolkin_->setText(Q(row.Tzolkin));
            continue;
        }
        r.ShownYear = Q(row.YearText);
        r.ShownDay = Q(row.DayText);
        r.Year->setText(r.ShownYear);
        r.Day->setText(r.ShownDay);
        r.Month->setText(Q(row.MonthText));
        r.Mark->setText(Q(row.Mark));
        QPalette pal = palette();
        if (row.Red) pal.setColor(QPalette::WindowText, Qt::red);
        r.Mark->setPalette(pal);
        r.Mark->setToolTip(kind == TCalendarKind::Hebrew
                               ? QStringLiteral("%1 days").arg(conv_.Calendar(kind).DaysInYear())
                               : (row.Leap ? QStringLiteral("Leap year") : QString()));
    }
    shownJD_ = JDText(conv_.JD());
    jdEdit_->setText(shownJD_);
}

void TCalendarsDlg::Fail(const QString& message)
{
    Refresh();
    if (ShowMessage)
        ShowMessage(message);
    else
        QMessageBox::warning(this, QString::fromLatin1(kCaption), message);
}

bool TCalendarsDlg::Apply(const std::function<void()>& enter)
{
    // An entry that fails shows its message and leaves the previous date.
    busy_ = true;
    bool ok = true;
    try {
        enter();
        Refresh();
    } catch (const std::exception& e) {
        ok = false;
        Fail(QString::fromStdString(e.what()));
    }
    busy_ = false;
    return ok;
}

bool TCalendarsDlg::ApplyRow(TCalendarKind kind)
{
    TRowWidgets& r = rows_[Index(kind)];
    if (kind == TCalendarKind::Mayan) return true;
    if (r.Year->text() == r.ShownYear && r.Day->text() == r.ShownDay) return true;
    std::string dayText = r.Day->text().toStdString();
    if (r.Day->text() == r.ShownDay) {
        // Only the year changed: keep the time of day exactly, not as the
        // three decimals of the field.
        const TCalendar& c = conv_.Calendar(kind);
        std::string exact = FloatToFixed(static_cast<Extended>(c.Day()) + c.DayFraction(), 15);
        if (exact.rfind(std::to_string(c.Day()) + ".", 0) == 0) dayText = std::move(exact);
    }
    return Apply([&] { conv_.EnterDate(kind, r.Year->text().toStdString(), conv_.Calendar(kind).Month(), dayText); });
}

bool TCalendarsDlg::ApplyLongCount()
{
    if (longCount_->text() == shownLongCount_) return true;
    return Apply([&] { conv_.SetLongCount(longCount_->text().toStdString()); });
}

bool TCalendarsDlg::ApplyJD()
{
    if (jdEdit_->text() == shownJD_) return true;
    return Apply([&] { conv_.SetJD(StrToFloat(jdEdit_->text().toStdString())); });
}

bool TCalendarsDlg::CommitEdits()
{
    if (busy_) return false;
    for (int k = 0; k < CalendarKindCount; ++k)
        if (!ApplyRow(static_cast<TCalendarKind>(k))) return false;
    return ApplyLongCount() && ApplyJD();
}

void TCalendarsDlg::StepMonth(TCalendarKind kind, int delta)
{
    if (kind == TCalendarKind::Mayan || delta == 0 || busy_) return;
    if (!CommitEdits()) return;
    busy_ = true;
    try {
        conv_.StepMonth(kind, delta);
        Refresh();
    } catch (const std::exception& e) {
        Fail(QString::fromStdString(e.what()));
    }
    busy_ = false;
}

void TCalendarsDlg::accept()
{
    if (mode_ != TCalendarsDlgMode::OkCancel) {
        reject();
        return;
    }
    if (!CommitEdits()) return;
    QDialog::accept();
}

int TCalendarsDlg::MonthRowOf(const QObject* watched) const
{
    for (int k = 0; k < CalendarKindCount; ++k)
        if (rows_[k].Month != nullptr && rows_[k].Month == watched) return k;
    return -1;
}

bool TCalendarsDlg::eventFilter(QObject* watched, QEvent* event)
{
    const int monthRow = MonthRowOf(watched);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (monthRow >= 0 && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            StepMonth(static_cast<TCalendarKind>(monthRow), key == Qt::Key_Up ? +1 : -1);
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter applies the field's entry (and never closes the dialog).
            if (!busy_) {
                if (watched == jdEdit_)
                    ApplyJD();
                else if (watched == longCount_)
                    ApplyLongCount();
                else
                    for (int k = 0; k < CalendarKindCount; ++k)
                        if (watched == rows_[k].Year || watched == rows_[k].Day)
                            ApplyRow(static_cast<TCalendarKind>(k));
            }
            return true;
        }
    } else if (event->type() == QEvent::Wheel && monthRow >= 0) {
        // One month per notch (120); fine-grained wheels and touch pads add up.
        wheelSum_ += static_cast<QWheelEvent*>(event)->angleDelta().y();
        while (wheelSum_ >= 120 || wheelSum_ <= -120) {
            const int step = wheelSum_ > 0 ? +1 : -1;
            wheelSum_ -= 120 * step;
            StepMonth(static_cast<TCalendarKind>(monthRow), step);
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace mv
