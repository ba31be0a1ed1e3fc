// TReportDlg: "Print / Create report". The title, one box per report page
// (ephemeris table, XY plot, parametric plot, star chart, 3D view), each
// enabled and ticked exactly when its pane has something to print, and one
// "Insert memo" box per page, enabled only while the memo pane is visible
// with a text that is not blank and its page box is ticked and enabled. OK
// is enabled while at least one page box is ticked and enabled.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <filesystem>

namespace mv {

inline constexpr int kReportPageCount = 5;
using TReportFlags = std::array<bool, kReportPageCount>;

// The title the dialog proposes: the document's file name without directory
// and extension, "Miravel Ephemeris" for an untitled document.
QString ProposedReportTitle(const std::filesystem::path& documentFile);

class TReportDlg : public QDialog {
    Q_OBJECT
public:
    // available: which pages have something to print (page 1 the result
    // pane); memoAvailable: the memo pane is visible and holds a text that
    // is not blank.
    TReportDlg(const QString& title, const TReportFlags& available, bool memoAvailable, QWidget* parent = nullptr);

    QString Title() const { return ETitle->text(); }
    // A page counts when its box is ticked and enabled; a memo when its box
    // is ticked and its page counts.
    TReportFlags PageFlags() const;
    TReportFlags MemoFlags() const;

    QLineEdit* ETitle;
    std::array<QCheckBox*, kReportPageCount> CBPage{};
    std::array<QCheckBox*, kReportPageCount> CBMemo{};
    QPushButton* BtnOK;

private:
    // Steps 3 and 4 of the rules: memo boxes and OK.
    void Evaluate();
    bool memoAvailable_;
};

}  // namespace mv
