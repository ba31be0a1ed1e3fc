// "Create from orbital elements..." of the Small Bodies dialog: the dialog
// TSmallBodyMakerDlg searches the element catalogues (minor planets and comets
// of JPL's Small-Body Database), collects the objects to make, takes the span
// (a year such as "1800" or "1987.5", a Julian date such as "2451545.0", or a
// date "yyyy-mm-dd", all TDB), an optional node step in days and the
// perturbers, and integrates the objects into data files of the data
// directory. The work runs on a worker thread: the dialog stays responsive,
// shows a progress bar and cancels on "Cancel" (a cancelled or failed object
// leaves no file under its final name; the objects completed before stay).
// After a run that wrote files FilesCreated is called, which the Small Bodies
// dialog uses to rebuild its index at once.
#pragma once

#include <QDialog>
#include <QString>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "orbits/ElementCatalog.hpp"
#include "orbits/SmallBodyMaker.hpp"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace mv {

// The directory of the shipped element catalogues ("smallbodies" in the
// read-only data directories); empty when no data directory holds them.
std::string ElementCatalogDirectory();

// A span end as the dialog reads it: a number of at most 4 digits before the
// point is a (decimal, astronomical) year, "1800" meaning 1800 January 1.0; a
// larger number is a Julian date; "yyyy-mm-dd" is a calendar date at 0h (the
// Julian calendar before 1582 October 15). Returns false for anything else
// and for instants outside the program's range.
bool ParseSpanEnd(const QString& text, double& jd);

class TSmallBodyMakerDlg : public QDialog {
    Q_OBJECT
public:
    enum TFoundColumn { fcObject, fcType, fcClass, fcEpoch, fcPerihelion, fcEccentricity, fcCount };

    explicit TSmallBodyMakerDlg(QWidget* parent = nullptr);
    ~TSmallBodyMakerDlg() override;

    // Reads the element catalogues of catalogDir; the files go to outDir.
    // False (after a message) when the catalogues cannot be read.
    bool Open(const std::string& catalogDir, const std::string& outDir);

    // Lists the objects matching text (number, name or designation; at most
    // kMaxFound); returns how many.
    int Search(const QString& text);
    // Adds the listed object of a row, or the selected rows, to the objects
    // to make (each object once).
    void Pick(int foundRow);
    void PickSelected();
    // Removes an object from the objects to make.
    void Unpick(int chosenRow);
    const std::vector<const TOrbitalElements*>& Found() const { return found_; }
    const std::vector<const TOrbitalElements*>& Chosen() const { return chosen_; }

    // Makes the files of the chosen objects (the progress bar and Cancel
    // work meanwhile); returns true when every object got its file. Invalid
    // input, an unwritable data directory and failures give a message.
    bool Run();
    // Asks a running Run to stop (it returns after the current step).
    void Cancel();
    bool Running() const { return running_; }
    bool Cancelled() const { return cancelled_; }
    // The files written by all runs of this dialog, in order.
    const std::vector<TSmallBodyResult>& Results() const { return results_; }

    QLineEdit& SearchEdit() const { return *search_; }
    QTableWidget& FoundList() const { return *foundList_; }
    QTableWidget& ChosenList() const { return *chosenList_; }
    QLineEdit& FromEdit() const { return *from_; }
    QLineEdit& ToEdit() const { return *to_; }
    QLineEdit& StepEdit() const { return *step_; }
    QComboBox& PerturbersBox() const { return *perturbers_; }
    QProgressBar& Progress() const { return *progress_; }
    QLabel& Status() const { return *status_; }
    QPushButton& CreateButton() const { return *create_; }
    QPushButton& CancelButton() const { return *cancel_; }

    static constexpr int kMaxFound = 200;

    // How messages reach the user (a message box unless replaced).
    std::function<void(const QString&)> ShowMessage;
    // After a run that wrote files: the object name of its first file.
    std::function<void(const std::string& objectName)> FilesCreated;
    // Called on the dialog's thread whenever the progress bar moves (0..1).
    std::function<void(double fraction)> ProgressShown;

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FillChosen();
    void SetBusy(bool busy);
    void ShowProgress();
    bool OutputWritable() const;
    void Message(const QString& text, bool beep = false);

    TElementCatalog catalog_;
    bool loaded_ = false;
    std::string outDir_;
    std::vector<const TOrbitalElements*> found_;
    std::vector<const TOrbitalElements*> chosen_;
    std::vector<TSmallBodyResult> results_;
    bool running_ = false;
    bool cancelled_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<double> fraction_{0.0};

    QLineEdit* search_;
    QTableWidget* foundList_;
    QTableWidget* chosenList_;
    QPushButton* add_;
    QPushButton* remove_;
    QLineEdit* from_;
    QLineEdit* to_;
    QLineEdit* step_;
    QComboBox* perturbers_;
    QProgressBar* progress_;
    QLabel* status_;
    QPushButton* create_;
    QPushButton* cancel_;
    QPushButton* close_;
};

}  // namespace mv
