#include "ui/DeltaTDlgs.hpp"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QListWidget>
#include <QMessageBox>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <system_error>

#include "time/DeltaT.hpp"

namespace mv {

TDeltaTDlg::TDeltaTDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("delta T"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("delta T determination"));
    auto* groupLayout = new QVBoxLayout(group);
    files_ = new QListWidget;
    files_->setObjectName(QStringLiteral("DeltaTFileListBox"));
    files_->setSelectionMode(QAbstractItemView::SingleSelection);
    groupLayout->addWidget(files_);
    useInternal_ = new QCheckBox;
    useInternal_->setObjectName(QStringLiteral("CBUseInternalTable"));
    groupLayout->addWidget(useInternal_);
    layout->addWidget(group);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &TDeltaTDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The switch acts at once (Cancel keeps it).
    connect(useInternal_, &QCheckBox::toggled, this, [](bool on) { SetUseInternalDeltaTTable(on); });
    connect(files_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        files_->setCurrentItem(item);
        accept();
    });
    LoadFrom(std::filesystem::path());
}

void TDeltaTDlg::LoadFrom(const std::filesystem::path& dir)
{
    files_->clear();
    paths_.clear();
    std::error_code ec;
    if (!dir.empty() && std::filesystem::is_directory(dir, ec)) {
        for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code fe;
            if (it->is_regular_file(fe)) paths_.push_back(it->path());
        }
    }
    std::sort(paths_.begin(), paths_.end(), [](const std::filesystem::path& a, const std::filesystem::path& b) {
        return QString::fromStdString(a.filename().string())
                   .compare(QString::fromStdString(b.filename().string()), Qt::CaseInsensitive) < 0;
    });
    const std::string current = std::filesystem::path(DeltaTTable().FileName).filename().string();
    for (std::size_t i = 0; i < paths_.size(); ++i) {
        files_->addItem(QString::fromStdString(paths_[i].filename().string()));
        if (!current.empty() && paths_[i].filename().string() == current) files_->setCurrentRow(static_cast<int>(i));
    }

    const QSignalBlocker block(useInternal_);
    useInternal_->setChecked(UseInternalDeltaTTable());
    useInternal_->setText(QStringLiteral("from 1620 use internal delta T table  (v") +
                          QString::fromStdString(InternalDeltaTTable().Version) + QLatin1Char(')'));
}

std::filesystem::path TDeltaTDlg::SelectedFile() const
{
    const int row = files_->currentRow();
    if (row < 0 || row >= static_cast<int>(paths_.size()) || files_->selectedItems().isEmpty()) return {};
    return paths_[static_cast<std::size_t>(row)];
}

void TDeltaTDlg::Message(const QString& text)
{
    if (ShowMessage) {
        ShowMessage(text);
    } else {
        QString shown = text;
        QMessageBox::critical(this, windowTitle(), shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
}

void TDeltaTDlg::accept()
{
    const std::filesystem::path file = SelectedFile();
    if (!file.empty()) {
        try {
            LoadDeltaTTable(file.string());
        } catch (const std::exception& e) {
            Message(QString::fromStdString(e.what()));
        }
    }
    QDialog::accept();  // done() refuses while the load failed
}

bool TDeltaTDlg::CanClose() const
{
    return DeltaTTable().Status == 0 || paths_.empty();
}

void TDeltaTDlg::done(int result)
{
    if (!CanClose()) return;
    QDialog::done(result);
}

void TDeltaTDlg::closeEvent(QCloseEvent* event)
{
    if (!CanClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace mv
