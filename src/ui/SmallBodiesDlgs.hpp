// The small-body dialogs over the index `SmallBodies` of "mv.db" and the data
// files of the "Data Files" directory:
//
// TSmallBodiesDlg ("Small Bodies"): the object-type list ("All objects",
// "Comets", "NEO", ...), the "Search for" box that moves to the first object
// whose name contains the typed text, the index (object, type, span, file
// date, period) and, for the current object, its name description and the
// tables "Physical Data", "Osculating Orbial Elements" and "Others". OK (or a
// double click) loads the object's data file into a small-body container.
// "Install data files..." copies chosen files into the data directory under
// names made of their object names, rebuilds the index and moves to the
// first installed object. "Download data files" and the help are shown only
// when an address is configured (SetDataAddress); none is built in.
// "Create from orbital elements..." opens TSmallBodyMakerDlg (SmallBodyMakerDlgs)
// on the shipped element catalogues; the files it makes go to the data
// directory and the index is rebuilt after each run. Further commands are
// added with AddCommand; Reindex then rebuilds the index and moves to an object.
//
// TFileNotFoundDlg: a document names a data file that is not in the data
// directory; the user installs it (then the index is synchronised and the
// container loads its file again) or cancels (the container tries again).
//
// SyncSmallBodies: brings the index up to date with the data directory at
// program start, with a progress window ("Updating small bodies database")
// when the work takes a moment.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "databases/SmallBodies.hpp"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;
class QWidget;

namespace mv {

class TCatalogTableModel;
class TSBEC;

// Installs data files with the window "Installing Data Files" (label
// "Installing files", then "Adding " + object name, and a progress bar). A
// chosen file is removed after copying when it lies outside the data
// directory on a fixed drive (files of removable media stay). Returns the
// installed files.
std::vector<TInstalledFile> InstallDataFilesWithProgress(const QStringList& files, const std::string& dataDir,
                                                         QWidget* parent);
// Whether a file lies on removable media (a mount below /media, /run/media or /mnt).
bool OnRemovableMedia(const QString& file);
// The directory the install dialogs start in: the user's download directory.
QString DownloadDirectory();

// Synchronises the index of dbFile with dataDir. Errors: a beep and "Error
// opening database." through message (the program continues without the
// index); false then.
bool SyncSmallBodies(const std::string& dbFile, const std::string& dataDir, QWidget* parent,
                     const std::function<void(const QString&)>& message);

class TSmallBodiesDlg : public QDialog {
    Q_OBJECT
public:
    enum TColumn { colObject, colType, colFrom, colTo, colFileDate, colPeriod, colCount };

    explicit TSmallBodiesDlg(QWidget* parent = nullptr);
    ~TSmallBodiesDlg() override;

    // Opens the index of dbFile for the data directory; false (after a beep
    // and "Error opening database.") when it cannot be opened.
    bool Open(const std::string& dbFile, const std::string& dataDir);
    // "All objects", moved to the container's object (by name).
    void OpenWith(const TSBEC& body);

    // The operations of the controls.
    void SetFilter(const QString& entry);
    void Search(const QString& text);
    void MoveTo(int row);
    bool MoveToREC(std::int64_t rec);
    // Installs files (InstallDataFilesWithProgress), rebuilds the index and
    // moves to the first installed object; returns the installed objects.
    std::vector<TInstalledFile> Install(const QStringList& files);
    // Rebuilds the index and moves to objectName (after new files were put in
    // the data directory).
    void Reindex(const std::string& objectName);
    // OK: the current object's data file into body; false when no object is
    // listed or the file cannot be loaded (message).
    bool Choose(TSBEC& body);

    // An extra command button beside "Install data files..." (e.g. "Create
    // from orbital elements..."); the dialog owns it.
    void AddCommand(QPushButton* button);
    // The maker's data web address; empty (the default) hides the download command.
    void SetDataAddress(const QString& address);
    // "Create from orbital elements...": the maker dialog over the element
    // catalogues of ElementCatalogDir (ElementCatalogDirectory() unless set),
    // writing into the data directory; the index follows each run.
    void CreateFromElements();
    void SetElementCatalogDir(const std::string& dir) { elementDir_ = dir; }
    const std::string& ElementCatalogDir() const { return elementDir_; }

    TSmallBodyIndex* Index() const { return index_.get(); }
    const std::string& DataDir() const { return dataDir_; }
    QComboBox& FilterBox() const { return *filter_; }
    QLineEdit& SearchEdit() const { return *search_; }
    QTableView& List() const { return *list_; }
    QLabel& NameDescription() const { return *nameDesc_; }
    QPushButton& OkButton() const { return *ok_; }
    QPushButton& InstallButton() const { return *install_; }
    QPushButton& DownloadButton() const { return *download_; }
    QPushButton& CreateButton() const { return *create_; }
    // The detail table of a section title and whether it is shown.
    QTableWidget* DetailTable(const QString& title) const;
    bool DetailShown(const QString& title) const;
    QString CellText(int row, int column) const;

    // The files to install: an open dialog unless replaced.
    std::function<QStringList()> ChooseFiles;
    // How messages reach the user (a message box unless replaced).
    std::function<void(const QString&)> ShowMessage;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Refresh();
    void ShowDetails();
    void InstallCommand();
    void Message(const QString& text, bool beep = false);

    std::unique_ptr<TSmallBodyIndex> index_;
    std::string dataDir_;
    QString address_;
    TCatalogTableModel* model_;
    QComboBox* filter_;
    QLineEdit* search_;
    QTableView* list_;
    QLabel* nameDesc_;
    std::vector<QWidget*> sectionBoxes_;
    std::vector<QTableWidget*> sectionTables_;
    QHBoxLayout* commands_;
    QPushButton* install_;
    QPushButton* download_;
    QPushButton* create_;
    QPushButton* ok_;
    std::string elementDir_;
    bool moving_ = false;
};

class TFileNotFoundDlg : public QDialog {
    Q_OBJECT
public:
    // body: the container whose file is missing; dbFile and dataDir: the index.
    TFileNotFoundDlg(TSBEC& body, std::string dbFile, std::string dataDir, QWidget* parent = nullptr);

    // The text with its bold marks, for a file name (without the download
    // sentence when no address is configured).
    static QString Text(const QString& fileName, bool withDownload);
    void SetDataAddress(const QString& address);

    // "Install data file": installs, synchronises the index, loads the
    // container's file again and closes with OK. True when it loaded.
    bool Install(const QStringList& files);
    // "Cancel": the container tries its file again, then the dialog closes.
    void reject() override;

    QLabel& TextLabel() const { return *text_; }
    QPushButton& InstallButton() const { return *install_; }
    QPushButton& DownloadButton() const { return *download_; }

    std::function<QStringList()> ChooseFiles;
    std::function<void(const QString&)> ShowMessage;

private:
    void Reload();

    TSBEC& body_;
    std::string dbFile_;
    std::string dataDir_;
    QString address_;
    QLabel* text_;
    QPushButton* install_;
    QPushButton* download_;
};

}  // namespace mv
