// TDeltaTDlg: "delta T" - how delta T is determined: the user table chosen
// from the files of the delta T directory (the current table preselected;
// OK or a double click loads it) and whether the internal yearly table is
// used from 1620 on (the check box acts at once; Cancel does not undo it).
// While the last load of a table failed the dialog does not close, by any
// button, Esc or the window's close box, so that a failed table is never
// left in force unnoticed; only an empty directory (nothing to choose) lets
// it close then.
#pragma once

#include <QDialog>
#include <QString>
#include <filesystem>
#include <functional>
#include <vector>

class QCheckBox;
class QListWidget;
class QListWidgetItem;

namespace mv {

class TDeltaTDlg : public QDialog {
    Q_OBJECT
public:
    explicit TDeltaTDlg(QWidget* parent = nullptr);

    // Lists the files of dir (sorted by name, case-insensitively) and
    // preselects the one the user table was last loaded from; the check box
    // shows the internal-table switch and the internal table's version.
    void LoadFrom(const std::filesystem::path& dir);

    QListWidget& DeltaTFileListBox() const { return *files_; }
    QCheckBox& CBUseInternalTable() const { return *useInternal_; }
    // The file OK loads (the selected one); empty when none is selected.
    std::filesystem::path SelectedFile() const;

    // Loads the selected file (errors go to ShowMessage); then closes with
    // OK unless the load failed.
    void accept() override;
    // Refuses while the last load failed.
    void done(int result) override;
    // Whether the dialog may close now.
    bool CanClose() const;

    // How load errors reach the user (a message box unless replaced).
    std::function<void(const QString&)> ShowMessage;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Message(const QString& text);

    QListWidget* files_ = nullptr;
    QCheckBox* useInternal_ = nullptr;
    std::vector<std::filesystem::path> paths_;
};

}  // namespace mv
