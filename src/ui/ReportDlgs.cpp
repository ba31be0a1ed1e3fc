// TReportDlg: the report's title, pages and memo boxes.
#include "ui/ReportDlgs.hpp"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace mv {

QString ProposedReportTitle(const std::filesystem::path& documentFile)
{
    const QString stem = QString::fromStdString(documentFile.stem().string());
    return stem.isEmpty() ? QStringLiteral("Miravel Ephemeris") : stem;
}

TReportDlg::TReportDlg(const QString& title, const TReportFlags& available, bool memoAvailable, QWidget* parent)
    : QDialog(parent), memoAvailable_(memoAvailable)
{
    setWindowTitle(QStringLiteral("Print / Create report"));
    setObjectName(QStringLiteral("ReportDlg"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    ETitle = new QLineEdit(title, this);
    ETitle->setObjectName(QStringLiteral("ETitle"));
    ETitle->setMinimumWidth(320);
    form->addRow(QStringLiteral("Title"), ETitle);
    layout->addLayout(form);

    static const char* const captions[kReportPageCount] = {
        "Print &ephemeris table", "Print &XY-plot", "Print &parametric plot", "Print &star chart", "Print &3D-view"};
    auto* box = new QGroupBox(this);
    auto* grid = new QGridLayout(box);
    for (int i = 0; i < kReportPageCount; ++i) {
        auto& page = CBPage[static_cast<std::size_t>(i)];
        auto& memo = CBMemo[static_cast<std::size_t>(i)];
        page = new QCheckBox(QString::fromLatin1(captions[i]), box);
        page->setObjectName(QStringLiteral("CBPage%1").arg(i + 1));
        page->setEnabled(available[static_cast<std::size_t>(i)]);
        page->setChecked(available[static_cast<std::size_t>(i)]);
        memo = new QCheckBox(QStringLiteral("Insert memo"), box);
        memo->setObjectName(QStringLiteral("CBMemo%1").arg(i + 1));
        memo->setChecked(false);
        grid->addWidget(page, i, 0);
        grid->addWidget(memo, i, 1);
        connect(page, &QCheckBox::clicked, this, [this] { Evaluate(); });
        connect(memo, &QCheckBox::clicked, this, [this] { Evaluate(); });
    }
    layout->addWidget(box);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    BtnOK = buttons->button(QDialogButtonBox::Ok);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    Evaluate();
}

void TReportDlg::Evaluate()
{
    bool any = false;
    for (std::size_t i = 0; i < CBPage.size(); ++i) {
        const bool counts = CBPage[i]->isEnabled() && CBPage[i]->isChecked();
        CBMemo[i]->setEnabled(memoAvailable_ && counts);
        any = any || counts;
    }
    BtnOK->setEnabled(any);
}

TReportFlags TReportDlg::PageFlags() const
{
    TReportFlags f{};
    for (std::size_t i = 0; i < f.size(); ++i) f[i] = CBPage[i]->isEnabled() && CBPage[i]->isChecked();
    return f;
}

TReportFlags TReportDlg::MemoFlags() const
{
    const TReportFlags pages = PageFlags();
    TReportFlags f{};
    for (std::size_t i = 0; i < f.size(); ++i) f[i] = pages[i] && CBMemo[i]->isChecked();
    return f;
}

}  // namespace mv
