// TLocationDlg: "Add location" / "Edit location" - one place of the location
// database: "Location", "Region", "Geographic latitude", "Geographic
// longitude", "Time zone", "Elevation [m]", "Local calendar" and
// "Introduction" (the Gregorian reform date, shown for the Julian/Gregorian
// calendar only). The field rules (parsing on leaving a field, restoring the
// previous value of a text that does not convert, the zone and elevation
// forms, the reform date raised to 1582-10-15) are those of TLocationEdit;
// the dialog shows the formatted texts, switches latitude and longitude to
// their plain editable form while they are edited, opens the calendar
// selection and the reform table on a click, and moves to the next field on
// Enter. OK requires region and place.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <string>

#include "databases/Locations.hpp"

class QLabel;
class QLineEdit;
class QPushButton;

namespace mv {

class TLocationDlg : public QDialog {
    Q_OBJECT
public:
    explicit TLocationDlg(QWidget* parent = nullptr);

    // The place to edit (its caption "Add location" or "Edit location" with it).
    void Load(const TLocationEdit& edit);
    const TLocationEdit& Edit() const { return edit_; }
    // The user database of the reform table ("Introduction").
    void SetDatabaseFile(const std::string& fileName) { dbFile_ = fileName; }

    // The fields (in their tab order).
    QLineEdit& PlaceEdit() const { return *place_; }
    QLineEdit& RegionEdit() const { return *region_; }
    QLineEdit& LatitudeEdit() const { return *latitude_; }
    QLineEdit& LongitudeEdit() const { return *longitude_; }
    QLineEdit& ZoneEdit() const { return *zone_; }
    QLineEdit& ElevationEdit() const { return *elevation_; }
    QLineEdit& CalendarEdit() const { return *calendar_; }
    QLineEdit& IntroductionEdit() const { return *introduction_; }
    QLabel& IntroductionLabel() const { return *introductionLabel_; }
    QPushButton& OkButton() const { return *ok_; }

    // Leaving a field as the focus change does it (tests call it directly).
    void LeaveField(QLineEdit* field);
    // The local calendar type as the selection dialog returns it.
    void SetLocalCalendar(int type);
    // A reform date text as the reform table returns it ("1752-09-14").
    void SetIntroductionText(const QString& text);
    // OK: the field with the focus is taken over, then region and place are
    // checked (the message, the field gets the focus, false).
    bool TryAccept();
    void accept() override;

    // The calendar selection and the reform table (dialogs unless replaced):
    // true and the choice on OK.
    std::function<bool(int& type)> SelectCalendar;
    std::function<bool(QString& introduction)> SelectIntroduction;
    // How messages reach the user (a message box unless replaced).
    std::function<void(const QString&)> ShowMessage;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowFields();
    void ShowField(QLineEdit* field);
    void OpenCalendar();
    void OpenIntroduction();
    void Message(const QString& text);

    TLocationEdit edit_;
    std::string dbFile_;
    QLineEdit* place_;
    QLineEdit* region_;
    QLineEdit* latitude_;
    QLineEdit* longitude_;
    QLineEdit* zone_;
    QLineEdit* elevation_;
    QLineEdit* calendar_;
    QLineEdit* introduction_;
    QLabel* introductionLabel_;
    QPushButton* ok_;
    QLineEdit* editing_ = nullptr;  // the field whose plain text is shown
};

}  // namespace mv
