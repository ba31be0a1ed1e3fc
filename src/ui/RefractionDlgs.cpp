#include "ui/RefractionDlgs.hpp"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "common/Constants.hpp"
#include "common/MessageFormat.hpp"
#include "engine/Ephemeris.hpp"
#include "engine/Observer.hpp"
#include "engine/Topocentric.hpp"

namespace mv {

namespace {

constexpr int kAltitudeMinutes[6] = {0, 30, 60, 120, 300, 600};

// Parses a trimmed integer within [lo, hi]; the previous value otherwise.
int ParseOr(const QString& text, int lo, int hi, int previous)
{
    std::int32_t v = 0;
    if (!TryStrToInt(Trim(text.toStdString()), v) || v < lo || v > hi) return previous;
    return v;
}

}  // namespace

TRefractionDlg::TRefractionDlg(QWidget* parent)
    : QDialog(parent),
      refraction_(new QCheckBox(QStringLiteral("Correct for refraction"))),
      tempEdit_(new QLineEdit),
      pressEdit_(new QLineEdit),
      tempLabel_(new QLabel(QStringLiteral("Temperature"))),
      pressLabel_(new QLabel(QStringLiteral("Atmospheric pressure"))),
      tableLabel_(new QLabel(QStringLiteral("Refraction at selected altitudes (due to settings)"))),
      table_(new QTableWidget(3, 4))
{
    setWindowTitle(QStringLiteral("Refraction"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(refraction_);
    auto* grid = new QGridLayout;
    grid->addWidget(tempLabel_, 0, 0);
    grid->addWidget(tempEdit_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("\u00b0C")), 0, 2);
    grid->addWidget(pressLabel_, 1, 0);
    grid->addWidget(pressEdit_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("mbar")), 1, 2);
    layout->addLayout(grid);
    layout->addWidget(tableLabel_);
    table_->setHorizontalHeaderLabels({QStringLiteral("Altitude"), QStringLiteral("Refraction"),
                                       QStringLiteral("Altitude"), QStringLiteral("Refraction")});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    for (int k = 0; k < 6; ++k) {
        const int m = kAltitudeMinutes[k];
        auto* item =
            new QTableWidgetItem(QStringLiteral("%1\u00b0 %2'").arg(m / 60).arg(m % 60, 2, 10, QLatin1Char('0')));
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table_->setItem(k % 3, (k / 3) * 2, item);
    }
    layout->addWidget(table_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    for (QAbstractButton* b : buttons->buttons())
        if (auto* p = qobject_cast<QPushButton*>(b)) p->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        CommitEdits();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(refraction_, &QCheckBox::toggled, this, [this](bool) { UpdateStates(); });
    connect(tempEdit_, &QLineEdit::editingFinished, this, &TRefractionDlg::CommitEdits);
    connect(pressEdit_, &QLineEdit::editingFinished, this, &TRefractionDlg::CommitEdits);
    tempEdit_->installEventFilter(this);
    pressEdit_->installEventFilter(this);
}

bool TRefractionDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            CommitEdits();
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TRefractionDlg::LoadFrom(const TEphemeris& eph)
{
    refraction_->setChecked(eph.Refraction() != 0);
    temperature_ = static_cast<int>(std::nearbyint(eph.Observer().Temperature()));
    pressure_ = static_cast<int>(std::nearbyint(eph.Observer().Pressure()));
    tempEdit_->setText(QString::number(temperature_) + QLatin1Char(' '));
    pressEdit_->setText(QString::number(pressure_) + QLatin1Char(' '));
    UpdateTable();
    UpdateStates();
}

void TRefractionDlg::CommitEdits()
{
    temperature_ = ParseOr(tempEdit_->text(), -80, 80, temperature_);
    pressure_ = ParseOr(pressEdit_->text(), 850, 1200, pressure_);
    tempEdit_->setText(QString::number(temperature_) + QLatin1Char(' '));
    pressEdit_->setText(QString::number(pressure_) + QLatin1Char(' '));
    UpdateTable();
}

void TRefractionDlg::UpdateTable()
{
    for (int k = 0; k < 6; ++k) {
        const Extended alt = static_cast<Extended>(kAltitudeMinutes[k]) / 60.0L * kDegToRad;
        const Extended r = Refraction(pressure_, temperature_, alt) / kDegToRad * 60.0L;
        auto* item = new QTableWidgetItem(QString::fromStdString(FloatToFixed(r, 1)) + QLatin1Char('\''));
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table_->setItem(k % 3, (k / 3) * 2 + 1, item);
    }
}

void TRefractionDlg::UpdateStates()
{
    const bool on = refraction_->isChecked();
    for (QWidget* w :
         {static_cast<QWidget*>(tempEdit_), static_cast<QWidget*>(pressEdit_), static_cast<QWidget*>(tempLabel_),
          static_cast<QWidget*>(pressLabel_), static_cast<QWidget*>(tableLabel_), static_cast<QWidget*>(table_)})
        w->setEnabled(on);
}

void TRefractionDlg::StoreTo(TEphemeris& eph)
{
    CommitEdits();
    eph.SetRefraction(refraction_->isChecked() ? 1 : 0);
    eph.Observer().SetPressure(pressure_);
    eph.Observer().SetTemperature(temperature_);
    eph.SetNeedsRecalculation(true);
}

}  // namespace mv
