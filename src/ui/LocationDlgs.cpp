#include "ui/LocationDlgs.hpp"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/Errors.hpp"
#include "common/MessageFormat.hpp"
#include "ui/CalendarSelectDlgs.hpp"
#include "ui/IntrGregCalDlgs.hpp"

namespace mv {

namespace {

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

}  // namespace

TLocationDlg::TLocationDlg(QWidget* parent)
    : QDialog(parent),
      place_(new QLineEdit),
      region_(new QLineEdit),
      latitude_(new QLineEdit),
      longitude_(new QLineEdit),
      zone_(new QLineEdit),
      elevation_(new QLineEdit),
      calendar_(new QLineEdit),
      introduction_(new QLineEdit),
      introductionLabel_(new QLabel(QStringLiteral("Introduction")))
{
    place_->setObjectName(QStringLiteral("EPlace"));
    region_->setObjectName(QStringLiteral("ECountry"));
    latitude_->setObjectName(QStringLiteral("ELatitude"));
    longitude_->setObjectName(QStringLiteral("ELongitude"));
    zone_->setObjectName(QStringLiteral("ETimeZone"));
    elevation_->setObjectName(QStringLiteral("EElevation"));
    calendar_->setObjectName(QStringLiteral("ELocalCalendar"));
    introduction_->setObjectName(QStringLiteral("EIntroduction"));
    calendar_->setReadOnly(true);
    calendar_->setCursor(Qt::PointingHandCursor);
    calendar_->setToolTip(QStringLiteral("Click to choose the local calendar"));
    introduction_->setToolTip(QStringLiteral("Click to choose from the table of reform dates, or type a date"));
    place_->setMaxLength(255);
    region_->setMaxLength(255);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Location"), place_);
    form->addRow(QStringLiteral("Region"), region_);
    form->addRow(QStringLiteral("Geographic latitude"), latitude_);
    form->addRow(QStringLiteral("Geographic longitude"), longitude_);
    form->addRow(QStringLiteral("Time zone"), zone_);
    form->addRow(QStringLiteral("Elevation [m]"), elevation_);
    form->addRow(QStringLiteral("Local calendar"), calendar_);
    form->addRow(introductionLabel_, introduction_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    // Enter moves between the fields; OK is pressed, not defaulted.
    for (QAbstractButton* b : buttons->buttons())
        if (auto* p = qobject_cast<QPushButton*>(b)) p->setAutoDefault(false), p->setDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &TLocationDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    for (QLineEdit* e : {place_, region_, latitude_, longitude_, zone_, elevation_, calendar_, introduction_})
        e->installEventFilter(this);
    setMinimumWidth(360);
    Load(TLocationEdit());
}

void TLocationDlg::Load(const TLocationEdit& edit)
{
    edit_ = edit;
    editing_ = nullptr;
    setWindowTitle(Q(edit_.Caption()));
    place_->setText(Q(edit_.Place));
    region_->setText(Q(edit_.Country));
    ShowFields();
}

void TLocationDlg::ShowFields()
{
    for (QLineEdit* e : {latitude_, longitude_, zone_, elevation_, calendar_, introduction_}) ShowField(e);
    introduction_->setVisible(edit_.IntroductionVisible());
    introductionLabel_->setVisible(edit_.IntroductionVisible());
}

void TLocationDlg::ShowField(QLineEdit* field)
{
    const bool plain = field == editing_;
    if (field == latitude_)
        field->setText(Q(plain ? edit_.LatitudePlainText() : edit_.LatitudeText()));
    else if (field == longitude_)
        field->setText(Q(plain ? edit_.LongitudePlainText() : edit_.LongitudeText()));
    else if (field == zone_)
        field->setText(Q(edit_.ZoneText()));
    else if (field == elevation_)
        field->setText(Q(edit_.ElevationText()));
    else if (field == calendar_)
        field->setText(Q(edit_.LocalCalendarText()));
    else if (field == introduction_)
        field->setText(Q(edit_.IntroductionText()));
}

void TLocationDlg::LeaveField(QLineEdit* field)
{
    const std::string text = field->text().toStdString();
    if (field == place_) {
        edit_.Place = text;
    } else if (field == region_) {
        edit_.Country = text;
    } else if (field == latitude_) {
        edit_.EnterLatitude(text);
    } else if (field == longitude_) {
        edit_.EnterLongitude(text);
    } else if (field == zone_) {
        edit_.EnterZone(text);
    } else if (field == elevation_) {
        edit_.EnterElevation(text);
    } else if (field == introduction_) {
        try {
            edit_.EnterIntroduction(text);
        } catch (const EMiravelError& e) {
            if (editing_ == field) editing_ = nullptr;
            ShowField(field);
            Message(QString::fromUtf8(e.what()));
            return;
        }
    }
    if (editing_ == field) editing_ = nullptr;
    if (field != place_ && field != region_) ShowField(field);
}

void TLocationDlg::SetLocalCalendar(int type)
{
    edit_.SetLocalCalendar(type);
    ShowFields();
}

void TLocationDlg::SetIntroductionText(const QString& text)
{
    introduction_->setText(text);
    LeaveField(introduction_);
}

void TLocationDlg::OpenCalendar()
{
    int type = edit_.LocalCalendar();
    bool ok = false;
    if (SelectCalendar) {
        ok = SelectCalendar(type);
    } else {
        TCalendarSelectDlg dlg(this);
        dlg.SetItemIndex(type);
        ok = dlg.exec() == QDialog::Accepted;
        type = dlg.ItemIndex();
    }
    if (ok) SetLocalCalendar(type);
}

void TLocationDlg::OpenIntroduction()
{
    QString text = Q(edit_.IntroductionText());
    bool ok = false;
    if (SelectIntroduction) {
        ok = SelectIntroduction(text);
    } else {
        TIntrGregCalDlg dlg(this);
        dlg.ShowMessage = ShowMessage;
        dlg.Open(dbFile_);
        dlg.Select(text);
        ok = dlg.exec() == QDialog::Accepted && !dlg.Introduction().isEmpty();
        text = dlg.Introduction();
    }
    if (ok) SetIntroductionText(text);
}

bool TLocationDlg::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (field == nullptr) return QDialog::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::FocusIn:
            if (field == latitude_ || field == longitude_) {
                editing_ = field;
                ShowField(field);
                field->selectAll();
            }
            break;
        case QEvent::FocusOut:
            if (field != calendar_) LeaveField(field);
            break;
        case QEvent::MouseButtonRelease:
            if (field == calendar_) {
                OpenCalendar();
                return true;
            }
            if (field == introduction_ && !introduction_->hasSelectedText()) {
                OpenIntroduction();
                return true;
            }
            break;
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                focusNextChild();
                return true;
            }
            if (field == calendar_ && (key->key() == Qt::Key_Space || key->key() == Qt::Key_F4)) {
                OpenCalendar();
                return true;
            }
            break;
        }
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

bool TLocationDlg::TryAccept()
{
    if (auto* focused = qobject_cast<QLineEdit*>(focusWidget()); focused != nullptr && focused != calendar_)
        LeaveField(focused);
    edit_.Place = place_->text().toStdString();
    edit_.Country = region_->text().toStdString();
    try {
        edit_.CheckRequired();
    } catch (const EMiravelError& e) {
        Message(QString::fromUtf8(e.what()));
        (Trim(edit_.Country).empty() ? region_ : place_)->setFocus();
        return false;
    }
    return true;
}

void TLocationDlg::accept()
{
    if (TryAccept()) QDialog::accept();
}

void TLocationDlg::Message(const QString& text)
{
    if (ShowMessage)
        ShowMessage(text);
    else
        QMessageBox::warning(this, windowTitle(), text);
}

}  // namespace mv
