// TIntrGregCalDlg: "Introduction of Gregorian Calendar" - the Gregorian
// reform dates of the table IGCRules of the user database ("user.db"),
// ordered by the introduction date, with the columns "Description" and
// "Introduction". OK (or a double click on a row) returns the chosen row's
// introduction text, a date written year-month-day ("1752-09-14", the first
// Gregorian day) for the caller to parse as a date.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "databases/Locations.hpp"

class QPushButton;
class QTableWidget;

namespace mv {

class TIntrGregCalDlg : public QDialog {
    Q_OBJECT
public:
    explicit TIntrGregCalDlg(QWidget* parent = nullptr);

    // Lists the table of the database file (opened read-only). When the file
    // cannot be opened or read: a beep, "Error opening database.", an empty
    // list and false.
    bool Open(const std::string& fileName);
    // Lists the given rows (in their order).
    void SetRules(std::vector<TIGCRule> rules);
    const std::vector<TIGCRule>& Rules() const { return rules_; }

    // Makes the first row whose introduction text equals text the current
    // row; the first row when there is none.
    void Select(const QString& introduction);
    // Current row index, -1 when the list is empty.
    int Current() const;
    // The current row's introduction text; empty when the list is empty.
    QString Introduction() const;

    QTableWidget& Table() const { return *table_; }
    QPushButton& OkButton() const { return *ok_; }

    // How messages reach the user (a message box unless replaced).
    std::function<void(const QString&)> ShowMessage;

private:
    void Fill();

    std::vector<TIGCRule> rules_;
    QTableWidget* table_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace mv
