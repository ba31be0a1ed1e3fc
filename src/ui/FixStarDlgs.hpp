// TFixStarDlg: the Bright Star Catalogue browser ("The Bright Star Catalogue,
// 5th Revised Ed. (Preliminary Version) (Hoffleit+, 1991)") over the tables
// `bsc` and `BSCNotes` of "mv.db". The "Search for" box lists the 88
// constellations and takes typed searches in the grammar of ParseBSCSearch
// (constellation names and abbreviations, Greek letters with or without an
// index, Flamsteed numbers, "HR n", "SAO n", "FK5", proper-name prefixes); it
// runs on choosing an entry, on Enter and on "Go". A click on a list header
// sorts and stays on the same star. Below the list the details of the current
// star ("Star Name", "Position, Motion, Parallax", "Magnitude, Spectra",
// "Double / Multiple Information") and its "Notes", one row per category.
//
// Mode 0 chooses a star for a fixed-star slot (OK and Cancel; OK or a double
// click takes the current row), mode 1 browses ("Close" alone).
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "databases/BrightStars.hpp"

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QTableWidget;
class QTabWidget;
class QWidget;

namespace mv {

class TCatalogTableModel;
class TFixStar;

class TFixStarDlg : public QDialog {
    Q_OBJECT
public:
    enum TMode { fsChoose = 0, fsBrowse = 1 };
    // List columns; a header click sorts by the key of its column.
    enum TColumn { colNumber, colName, colBayer, colFlamsteed, colCon, colMag, colCount };

    explicit TFixStarDlg(QWidget* parent = nullptr);
    ~TFixStarDlg() override;

    void SetMode(TMode mode);
    TMode Mode() const { return mode_; }

    // Opens the catalogue database; false (after a beep and "Error opening
    // database.") when it cannot be opened.
    bool Open(const std::string& mvDbFile);
    // Shows the star's constellation and moves to its HR number (a star
    // without a constellation lists the whole catalogue by magnitude).
    void OpenWith(const TFixStar& star);

    // The search of the text as the "Go" button runs it; false when nothing
    // was found (the message is shown and the details are hidden).
    bool Search(const QString& text);
    void SortByColumn(int column);
    void MoveTo(int row);

    // OK: the current row into a fixed-star slot (display name, J2000
    // position, proper motions, magnitude, HR, constellation). False when no
    // star is listed.
    bool Choose(TFixStar& star) const;
    const TBSCStar* CurrentStar() const { return browser_ ? browser_->CurrentStar() : nullptr; }
    TBSCBrowser* Browser() const { return browser_.get(); }

    QComboBox& SearchBox() const { return *search_; }
    QTableView& List() const { return *list_; }
    QPushButton& OkButton() const { return *ok_; }
    QPushButton& CancelButton() const { return *cancel_; }
    QWidget& DetailArea() const { return *details_; }
    QLabel& StarNameLabel() const { return *starName_; }
    QTableWidget& NotesTable() const { return *notes_; }
    // The detail table of a section ("Position, Motion, Parallax", ...), nullptr for others.
    QTableWidget* DetailTable(const QString& title) const;
    QString CellText(int row, int column) const;
    QString HeaderText(int column) const;

    // How messages reach the user (a message box unless replaced).
    std::function<void(const QString&)> ShowMessage;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Refresh();
    void ShowDetails();
    void RunTyped();
    void Message(const QString& text, bool beep = false);

    std::unique_ptr<TBSCBrowser> browser_;
    TMode mode_ = fsChoose;
    TCatalogTableModel* model_;
    QComboBox* search_;
    QTableView* list_;
    QWidget* details_;
    QLabel* starName_;
    QLabel* otherNames_;
    QLabel* notFound_;
    QTableWidget* position_;
    QTableWidget* magnitude_;
    QTableWidget* multiple_;
    QTableWidget* notes_;
    QTabWidget* pages_;
    QPushButton* ok_;
    QPushButton* cancel_;
    bool moving_ = false;
};

}  // namespace mv
