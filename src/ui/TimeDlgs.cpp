#include "ui/TimeDlgs.hpp"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <fstream>
#include <sstream>

#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "engine/Observer.hpp"
#include "events/EventCalculator.hpp"
#include "time/DateTimeList.hpp"
#include "time/JulianDate.hpp"
#include "time/TextFormats.hpp"
#include "timecontrol/ScriptHost.hpp"
#include "timecontrol/ScriptInterpreter.hpp"
#include "ui/EventCalculatorDlgs.hpp"

namespace mv {

namespace {

constexpr const char* kEventCalculatorEntry = "Astronomical event calculator";

// The time shift field's value in seconds (a DHMS text or an expression such
// as StdTimeZone); the observer's zone when it cannot be read or lies beyond
// 12 hours.
std::int32_t ShiftSeconds(const std::string& text, const TObserverData& observer)
{
    Extended days = 0;
    bool ok = false;
    try {
        days = DHMS(text);
        ok = true;
    } catch (const EMiravelError&) {
        TDateTimeList list;
        TScriptInterpreter interpreter;
        TScriptHost host(list, observer);
        host.Register(interpreter);
        std::string message;
        try {
            ok = interpreter.EvaluateExpression(text, days, message);
        } catch (const std::exception&) {
            ok = false;
        }
    }
    if (ok && days >= -0.5L && days <= 0.5L) return static_cast<std::int32_t>(RoundHalfEven(days * 86400.0L));
    const std::int32_t zone = observer.StdTimeZone();
    return zone >= -43200 && zone <= 43200 ? zone : 0;
}

}  // namespace

const char* const TTimeSpanFrame::ExamplesHint = "Enter '?' for examples";

QStringList TTimeSpanFrame::TimeExamples()
{
    return {QStringLiteral("Today"),
            QStringLiteral("Tomorrow"),
            QStringLiteral("Now"),
            QStringLiteral("2000-01-01  12:00"),
            QStringLiteral("J2000"),
            QStringLiteral("2451545.0"),
            QStringLiteral("Today + 12 * hour"),
            QStringLiteral("JulianDay(2000, 1, 1, 0, 0, 0)"),
            QStringLiteral("Rise(Today, Sun)"),
            QStringLiteral("Culmination(Today, Sun)"),
            QStringLiteral("LunarPhase(Today, Full)"),
            QStringLiteral("SpringEquinox(2000)"),
            QStringLiteral("Opposition(Today, Mars)")};
}

QStringList TTimeSpanFrame::SpanExamples()
{
    return {QStringLiteral("1d 00:00"),      QStringLiteral("0d 01:00"),     QStringLiteral("00:10:00"),
            QStringLiteral("day"),           QStringLiteral("7 * day"),      QStringLiteral("hour"),
            QStringLiteral("SynodicMonth"),  QStringLiteral("TropicalYear"), QStringLiteral("StdTimeZone"),
            QStringLiteral("MeanLocalTime"), QStringLiteral("CET"),          QStringLiteral("00:00")};
}

TTimeSpanFrame::TTimeSpanFrame(const TObserverData& observer, Extended firstJD, Extended lastJD, QWidget* parent)
    : QWidget(parent), observer_(observer), firstJD_(firstJD), lastJD_(lastJD)
{
    setObjectName(QStringLiteral("TimeSpanFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* defBox = new QGroupBox(QStringLiteral("Definition"));
    auto* defLayout = new QVBoxLayout(defBox);
    const char* const defs[3] = {"Start time, Step size, Number of steps", "Start time, End time, Step size",
                                 "Discrete time values"};
    auto* defGroup = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        definition_[i] = new QRadioButton(QString::fromLatin1(defs[i]));
        defGroup->addButton(definition_[i], i);
        defLayout->addWidget(definition_[i]);
    }
    layout->addWidget(defBox);

    auto* scaleBox = new QGroupBox(QStringLiteral("Time scale"));
    auto* scaleLayout = new QHBoxLayout(scaleBox);
    ut_ = new QRadioButton(QStringLiteral("UT"));
    et_ = new QRadioButton(QStringLiteral("ET"));
    deltaT_ = new QPushButton(QStringLiteral("Delta T..."));
    deltaT_->setObjectName(QStringLiteral("DeltaTButton"));
    scaleLayout->addWidget(ut_);
    scaleLayout->addWidget(et_);
    scaleLayout->addStretch(1);
    scaleLayout->addWidget(deltaT_);
    layout->addWidget(scaleBox);

    auto* form = new QFormLayout;
    auto line = [&](QLineEdit*& edit, const char* label, const QStringList& examples, bool events = false) {
        edit = new QLineEdit;
        edit->setToolTip(QString::fromLatin1(ExamplesHint));
        edit->setPlaceholderText(QString::fromLatin1(ExamplesHint));
        AttachExamples(edit, examples);
        if (!events) {
            form->addRow(QString::fromLatin1(label), edit);
            return;
        }
        // A time field can take an instant from the event calculator.
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        auto* button = new QToolButton;
        button->setText(QStringLiteral("..."));
        button->setToolTip(QString::fromLatin1(kEventCalculatorEntry));
        QLineEdit* target = edit;
        connect(button, &QToolButton::clicked, this, [this, target] { EventForField(*target); });
        row->addWidget(button);
        form->addRow(QString::fromLatin1(label), row);
    };
    line(timeShift_, "Time shift:", SpanExamples());
    line(jd0_, "Start time:", TimeExamples(), true);
    line(jd1_, "End time:", TimeExamples(), true);
    line(stepSize_, "Step size:", SpanExamples());
    stepsA_ = new QSpinBox;
    stepsA_->setRange(0, 999999);
    stepsB_ = new QSpinBox;
    stepsB_->setRange(0, 999999);
    form->addRow(QStringLiteral("Steps ahead:"), stepsA_);
    form->addRow(QStringLiteral("Steps back:"), stepsB_);
    line(goTo_, "Go to:", TimeExamples(), true);
    layout->addLayout(form);

    auto* discBox = new QGroupBox(QStringLiteral("Discrete time values"));
    auto* discLayout = new QVBoxLayout(discBox);
    discrete_ = new QPlainTextEdit;
    discrete_->setToolTip(QStringLiteral("One date/time or expression per line; \"//\" starts a comment"));
    discLayout->addWidget(discrete_);
    auto* discButtons = new QHBoxLayout;
    loadDiscrete_ = new QPushButton(QStringLiteral("Load..."));
    saveDiscrete_ = new QPushButton(QStringLiteral("Save..."));
    events_ = new QPushButton(QStringLiteral("Events..."));
    events_->setObjectName(QStringLiteral("EventsButton"));
    discButtons->addWidget(events_);
    discButtons->addStretch(1);
    discButtons->addWidget(loadDiscrete_);
    discButtons->addWidget(saveDiscrete_);
    discLayout->addLayout(discButtons);
    layout->addWidget(discBox, 1);

    connect(defGroup, &QButtonGroup::idClicked, this, [this](int) { UpdateEnabled(); });
    connect(ut_, &QRadioButton::toggled, this, [this](bool) { UpdateEnabled(); });
    connect(deltaT_, &QPushButton::clicked, this, [this] {
        if (DeltaTDialog) DeltaTDialog();
    });
    connect(loadDiscrete_, &QPushButton::clicked, this, &TTimeSpanFrame::LoadDiscrete);
    connect(saveDiscrete_, &QPushButton::clicked, this, &TTimeSpanFrame::SaveDiscrete);
    connect(events_, &QPushButton::clicked, this, [this] { EventsForDiscrete(); });

    SetData(TTimeDlgData::FrameDefaults());
}

void TTimeSpanFrame::AttachExamples(QLineEdit* edit, const QStringList& examples)
{
    connect(edit, &QLineEdit::textEdited, this, [this, edit, examples](const QString& text) {
        if (!text.contains(QLatin1Char('?'))) return;
        QString rest = text;
        rest.remove(QLatin1Char('?'));
        edit->setText(rest);
        QMenu menu(this);
        for (const QString& e : examples) menu.addAction(e);
        if (QAction* chosen = menu.exec(edit->mapToGlobal(QPoint(0, edit->height())))) edit->setText(chosen->text());
    });
}

std::optional<QString> TTimeSpanFrame::EventText(int mode, const QString& start)
{
    TEventCalculatorDlg dialog(this);
    dialog.SetMode(mode);
    dialog.SetObserver(observer_);
    dialog.SetValidRange(firstJD_, lastJD_);
    dialog.SetUseET(et_->isChecked());
    const std::int32_t shift = ShiftSeconds(Trim(timeShift_->text().toStdString()), observer_);
    dialog.SetTimeShift(shift);
    // A field holding a date starts the search there; anything else at today.
    QString startText = QStringLiteral("TODAY");
    try {
        StrToJD(start.trimmed().toStdString(), shift);
        startText = start.trimmed();
    } catch (const EMiravelError&) {
    }
    dialog.SetStartText(startText);
    const bool ok = ExecEventDlg ? ExecEventDlg(dialog) : dialog.exec() == QDialog::Accepted;
    if (!ok || !dialog.ResultsValid()) return std::nullopt;
    return dialog.ResultText();
}

bool TTimeSpanFrame::EventForField(QLineEdit& edit)
{
    const auto text = EventText(TEventCalculatorDlg::emOK, edit.text());
    if (!text || text->trimmed().isEmpty()) return false;
    edit.setText(QString::fromStdString(EventTextForTimeField(text->toStdString())));
    return true;
}

bool TTimeSpanFrame::EventsForDiscrete()
{
    const auto text = EventText(TEventCalculatorDlg::emCreateList, QString());
    if (!text) return false;
    // Hour-only texts (the passages of the inner planets) are read as full hours.
    QStringList lines = text->split(QStringLiteral("\r\n"));
    for (QString& l : lines) l = QString::fromStdString(EventTextForTimeField(l.toStdString()));
    QString current = discrete_->toPlainText();
    if (!current.isEmpty() && !current.endsWith(QLatin1Char('\n'))) current += QLatin1Char('\n');
    discrete_->setPlainText(current + lines.join(QLatin1Char('\n')));
    return true;
}

void TTimeSpanFrame::UpdateEnabled()
{
    const int def = definition_[2]->isChecked() ? 2 : definition_[1]->isChecked() ? 1 : 0;
    jd0_->setEnabled(def != 2);
    jd1_->setEnabled(def == 1);
    stepSize_->setEnabled(def != 2);
    stepsA_->setEnabled(def == 0);
    stepsB_->setEnabled(def == 0);
    goTo_->setEnabled(def != 2);
    discrete_->setEnabled(def == 2);
    loadDiscrete_->setEnabled(def == 2);
    saveDiscrete_->setEnabled(def == 2);
    events_->setEnabled(def == 2);
    deltaT_->setEnabled(ut_->isChecked());
}

void TTimeSpanFrame::SetData(const TTimeDlgData& d)
{
    const int def = d.Definition >= 0 && d.Definition <= 2 ? d.Definition : 0;
    definition_[def]->setChecked(true);
    (d.TimeScale == 0 ? ut_ : et_)->setChecked(true);
    timeShift_->setText(QString::fromStdString(d.TimeShift));
    jd0_->setText(QString::fromStdString(d.JD0));
    jd1_->setText(QString::fromStdString(d.JD1));
    stepSize_->setText(QString::fromStdString(d.StepSize));
    goTo_->setText(QString::fromStdString(d.JD));
    stepsA_->setValue(d.StepsA);
    stepsB_->setValue(d.StepsB);
    discrete_->setPlainText(QString::fromStdString(d.Discrete));
    UpdateEnabled();
}

TTimeDlgData TTimeSpanFrame::Data() const
{
    TTimeDlgData d;
    d.Definition = definition_[2]->isChecked() ? 2 : definition_[1]->isChecked() ? 1 : 0;
    d.TimeScale = ut_->isChecked() ? 0 : 1;
    d.TimeShift = timeShift_->text().trimmed().toStdString();
    d.JD0 = jd0_->text().trimmed().toStdString();
    d.JD1 = jd1_->text().trimmed().toStdString();
    d.StepSize = stepSize_->text().trimmed().toStdString();
    d.JD = goTo_->text().trimmed().toStdString();
    d.StepsA = stepsA_->value();
    d.StepsB = stepsB_->value();
    d.Discrete = discrete_->toPlainText().toStdString();
    return d;
}

QString TTimeSpanFrame::Check() const
{
    return QString::fromStdString(CheckTimeDlgData(Data(), observer_, firstJD_, lastJD_));
}

void TTimeSpanFrame::LoadDiscrete()
{
    const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("Load time values"), QString(),
                                                      QStringLiteral("Time value lists (*.tcl);;All files (*)"));
    if (name.isEmpty()) return;
    std::ifstream in(name.toStdString(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    if (!in && !in.eof()) {
        QMessageBox::warning(this, window()->windowTitle(),
                             QStringLiteral("The file \"%1\" could not be read.").arg(name));
        return;
    }
    discrete_->setPlainText(QString::fromUtf8(s.str()));
}

void TTimeSpanFrame::SaveDiscrete()
{
    const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Save time values"), QString(),
                                                      QStringLiteral("Time value lists (*.tcl);;All files (*)"));
    if (name.isEmpty()) return;
    std::ofstream out(name.toStdString(), std::ios::binary | std::ios::trunc);
    const QByteArray bytes = discrete_->toPlainText().toUtf8();
    out.write(bytes.constData(), bytes.size());
    out.close();
    if (!out)
        QMessageBox::warning(this, window()->windowTitle(),
                             QStringLiteral("The file \"%1\" could not be written.").arg(name));
}

TTimeDlg::TTimeDlg(const TObserverData& observer, Extended firstJD, Extended lastJD, QWidget* parent)
    : QDialog(parent), frame_(new TTimeSpanFrame(observer, firstJD, lastJD))
{
    setWindowTitle(QStringLiteral("Time span"));
    setObjectName(QStringLiteral("TimeDlg"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame_, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &TTimeDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TTimeDlg::reject);
    layout->addWidget(buttons);
    // The frame's hooks reach this dialog's (set by the callers after construction).
    frame_->DeltaTDialog = [this] {
        if (DeltaTDialog) DeltaTDialog();
    };
    frame_->ExecEventDlg = [this](TEventCalculatorDlg& dialog) {
        return ExecEventDlg ? ExecEventDlg(dialog) : dialog.exec() == QDialog::Accepted;
    };
}

void TTimeDlg::accept()
{
    const QString message = Check();
    if (!message.isEmpty()) {
        if (ShowMessage) {
            ShowMessage(message);
        } else {
            QString shown = message;
            QMessageBox::warning(this, windowTitle(), shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        }
        return;
    }
    QDialog::accept();
}

}  // namespace mv
