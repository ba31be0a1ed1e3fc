#include "ui/SmallBodiesDlgs.hpp"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <exception>
#include <iterator>

#include "common/Errors.hpp"
#include "databases/SQLiteDB.hpp"
#include "sources/SBECS.hpp"
#include "ui/CatalogTables.hpp"
#include "ui/SmallBodyMakerDlgs.hpp"

namespace mv {

namespace {

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

const char* const kSections[] = {"Physical Data", "Osculating Orbial Elements", "Others"};

// A progress window that appears only when the work lasts.
class TProgressWindow {
public:
    TProgressWindow(const QString& title, const QString& label, QWidget* parent) : dlg_(label, QString(), 0, 0, parent)
    {
        dlg_.setWindowTitle(title);
        dlg_.setWindowModality(Qt::WindowModal);
        dlg_.setMinimumDuration(400);
        dlg_.setCancelButton(nullptr);
        dlg_.setAutoClose(false);
        dlg_.setAutoReset(false);
    }
    TSmallBodyProgress Callback()
    {
        return [this](const std::string& text, int position, int maximum) {
            dlg_.setLabelText(Q(text));
            if (maximum > 0) {
                dlg_.setMaximum(maximum);
                dlg_.setValue(std::min(position, maximum));
            }
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
    }

private:
    QProgressDialog dlg_;
};

}  // namespace

bool OnRemovableMedia(const QString& file)
{
    const QString path = QFileInfo(file).absoluteFilePath();
    return path.startsWith(QLatin1String("/media/")) || path.startsWith(QLatin1String("/run/media/")) ||
           path.startsWith(QLatin1String("/mnt/"));
}

QString DownloadDirectory()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return QDir(dir).exists() ? dir : QDir::homePath();
}

namespace {

// "Install Data File": the data files chosen in the Downloads directory.
QStringList AskDataFiles(QWidget* parent)
{
    QFileDialog dlg(parent, QStringLiteral("Install Data File"), DownloadDirectory(),
                    QStringLiteral("Miravel Ephemeris Data Files (*.mvd)"));
    dlg.setFileMode(QFileDialog::ExistingFiles);
    dlg.setDefaultSuffix(QStringLiteral("mvd"));
    return dlg.exec() == QDialog::Accepted ? dlg.selectedFiles() : QStringList();
}

}  // namespace

std::vector<TInstalledFile> InstallDataFilesWithProgress(const QStringList& files, const std::string& dataDir,
                                                         QWidget* parent)
{
    std::vector<std::string> paths;
    for (const QString& f : files) paths.push_back(QFileInfo(f).absoluteFilePath().toStdString());
    // Files from removable media stay where they are (decided by the first file).
    const bool remove = !files.isEmpty() && !OnRemovableMedia(files.front());
    TProgressWindow window(QStringLiteral("Installing Data Files"), QStringLiteral("Installing files"), parent);
    return InstallDataFiles(paths, dataDir, remove, window.Callback());
}

bool SyncSmallBodies(const std::string& dbFile, const std::string& dataDir, QWidget* parent,
                     const std::function<void(const QString&)>& message)
{
    // A missing catalogue is reported once at start (the data files check);
    // an empty one is not made here, so that seeding can still put it in place.
    if (!QFileInfo::exists(QString::fromStdString(dbFile))) return false;
    try {
        TSmallBodyIndex index(dbFile, dataDir);
        TProgressWindow window(QStringLiteral("Updating small bodies database"), QString(), parent);
        index.Sync(window.Callback());
        return true;
    } catch (const std::exception&) {
        ShowCatalogMessage(parent, message, QString::fromLatin1(kErrorOpeningDatabase), true);
        return false;
    }
}

// ---- TSmallBodiesDlg -----------------------------------------------------------------

TSmallBodiesDlg::TSmallBodiesDlg(QWidget* parent)
    : QDialog(parent),
      filter_(new QComboBox),
      search_(new QLineEdit),
      list_(new QTableView),
      nameDesc_(new QLabel),
      commands_(new QHBoxLayout),
      install_(new QPushButton(QStringLiteral("Install data files..."))),
      download_(new QPushButton(QStringLiteral("Download data files"))),
      create_(new QPushButton(QStringLiteral("Create from orbital elements..."))),
      elementDir_(ElementCatalogDirectory())
{
    setWindowTitle(QStringLiteral("Small Bodies"));
    filter_->setObjectName(QStringLiteral("CBObjType"));
    for (const std::string& entry : SmallBodyFilterNames()) filter_->addItem(Q(entry));
    connect(filter_, &QComboBox::activated, this, [this](int) { SetFilter(filter_->currentText()); });
    search_->setObjectName(QStringLiteral("ESearch"));
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textChanged, this, &TSmallBodiesDlg::Search);

    model_ = new TCatalogTableModel(
        {QStringLiteral("Object"), QStringLiteral("Object type"), QStringLiteral("From"), QStringLiteral("To"),
         QStringLiteral("File date"), QStringLiteral("Period")},
        [this] { return index_ ? static_cast<int>(index_->Rows().size()) : 0; },
        [this](int row, int column) { return CellText(row, column); }, this);
    model_->SetRightAligned({colFrom, colTo, colPeriod});
    list_->setObjectName(QStringLiteral("GSmallBodies"));
    list_->setModel(model_);
    SetupCatalogView(*list_);
    list_->setColumnWidth(colObject, 190);
    list_->setColumnWidth(colType, 90);
    list_->setColumnWidth(colFrom, 64);
    list_->setColumnWidth(colTo, 64);
    list_->setColumnWidth(colFileDate, 80);
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->setMinimumSize(560, 260);
    list_->viewport()->installEventFilter(this);
    connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                if (moving_ || !index_ || !current.isValid()) return;
                index_->MoveTo(current.row());
                ShowDetails();
            });
    connect(list_, &QTableView::doubleClicked, this, [this](const QModelIndex&) { accept(); });

    // Details of the current object.
    auto* detail = new QWidget;
    auto* dl = new QVBoxLayout(detail);
    auto* nameTitle = new QLabel(QStringLiteral("Name Description"));
    QFont bold = nameTitle->font();
    bold.setBold(true);
    nameTitle->setFont(bold);
    nameDesc_->setObjectName(QStringLiteral("LNameDesc"));
    nameDesc_->setWordWrap(true);
    nameDesc_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    dl->addWidget(nameTitle);
    dl->addWidget(nameDesc_);
    for (const char* title : kSections) {
        auto* box = new QGroupBox(QString::fromLatin1(title));
        auto* bl = new QVBoxLayout(box);
        bl->setContentsMargins(4, 4, 4, 4);
        QTableWidget* table = NewDetailTable();
        bl->addWidget(table);
        dl->addWidget(box);
        sectionBoxes_.push_back(box);
        sectionTables_.push_back(table);
    }
    dl->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidget(detail);
    scroll->setWidgetResizable(true);
    scroll->setMinimumWidth(340);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Objects")));
    top->addWidget(filter_);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("Search for")));
    top->addWidget(search_, 1);

    auto* body = new QHBoxLayout;
    body->addWidget(list_, 3);
    body->addWidget(scroll, 2);

    install_->setObjectName(QStringLiteral("BtnInstall"));
    download_->setObjectName(QStringLiteral("BtnDownload"));
    install_->setAutoDefault(false);
    download_->setAutoDefault(false);
    download_->hide();
    connect(install_, &QPushButton::clicked, this, &TSmallBodiesDlg::InstallCommand);
    connect(download_, &QPushButton::clicked, this, [this] {
        if (!address_.isEmpty()) QDesktopServices::openUrl(QUrl(address_ + QStringLiteral("/data")));
    });
    commands_->addWidget(install_);
    commands_->addWidget(download_);
    create_->setObjectName(QStringLiteral("BtnFromElements"));
    create_->setAutoDefault(false);
    connect(create_, &QPushButton::clicked, this, &TSmallBodiesDlg::CreateFromElements);
    commands_->addWidget(create_);
    commands_->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    commands_->addWidget(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(body, 1);
    layout->addLayout(commands_);
    resize(1000, 560);
    Refresh();
}

TSmallBodiesDlg::~TSmallBodiesDlg() = default;

bool TSmallBodiesDlg::Open(const std::string& dbFile, const std::string& dataDir)
{
    dataDir_ = dataDir;
    index_.reset();
    try {
        if (!QFileInfo::exists(QString::fromStdString(dbFile))) throw EMiravelError(kErrorOpeningDatabase);
        index_ = std::make_unique<TSmallBodyIndex>(dbFile, dataDir);
        index_->Query("All objects");
    } catch (const std::exception&) {
        index_.reset();
        Refresh();
        Message(QString::fromLatin1(kErrorOpeningDatabase), true);
        return false;
    }
    Refresh();
    return true;
}

void TSmallBodiesDlg::OpenWith(const TSBEC& body)
{
    if (!index_) return;
    SetFilter(QStringLiteral("All objects"));
    if (!body.Name.empty() && index_->MoveToName(body.Name)) ShowDetails();
}

void TSmallBodiesDlg::SetFilter(const QString& entry)
{
    {
        const QSignalBlocker block(filter_);
        const int i = filter_->findText(entry);
        if (i >= 0) filter_->setCurrentIndex(i);
    }
    if (!index_) return;
    try {
        index_->Query(entry.toStdString());
    } catch (const std::exception& e) {
        Message(QString::fromUtf8(e.what()), true);
    }
    Refresh();
}

void TSmallBodiesDlg::Search(const QString& text)
{
    {
        const QSignalBlocker block(search_);
        if (search_->text() != text) search_->setText(text);
    }
    if (index_ && index_->Search(text.toStdString())) ShowDetails();
}

void TSmallBodiesDlg::MoveTo(int row)
{
    if (!index_) return;
    index_->MoveTo(row);
    ShowDetails();
}

bool TSmallBodiesDlg::MoveToREC(std::int64_t rec)
{
    if (!index_) return false;
    SetFilter(QStringLiteral("All objects"));
    const bool found = index_->MoveToREC(rec);
    ShowDetails();
    return found;
}

QString TSmallBodiesDlg::CellText(int row, int column) const
{
    if (!index_ || row < 0 || row >= static_cast<int>(index_->Rows().size())) return {};
    const TSmallBodyRow& r = index_->Rows()[static_cast<std::size_t>(row)];
    switch (column) {
        case colObject:
            return Q(r.ObjName());
        case colType:
            return Q(SmallBodyTypeText(r.ObjType()));
        case colFrom:
            return Q(SmallBodyEpochText(r.Real("EpochStart")));
        case colTo:
            return Q(SmallBodyEpochText(r.Real("EpochEnd")));
        case colFileDate:
            return Q(r.Text("CreationDate"));
        case colPeriod:
            return Q(SmallBodyPeriodText(r.Real("Period")));
        default:
            return {};
    }
}

void TSmallBodiesDlg::Refresh()
{
    model_->Reset();
    setWindowTitle(index_ ? Q(index_->Caption()) : QStringLiteral("Small Bodies"));
    ShowDetails();
}

QTableWidget* TSmallBodiesDlg::DetailTable(const QString& title) const
{
    for (std::size_t i = 0; i < std::size(kSections); ++i)
        if (title == QLatin1String(kSections[i])) return sectionTables_[i];
    return nullptr;
}

bool TSmallBodiesDlg::DetailShown(const QString& title) const
{
    for (std::size_t i = 0; i < std::size(kSections); ++i)
        if (title == QLatin1String(kSections[i])) return !sectionBoxes_[i]->isHidden();
    return false;
}

void TSmallBodiesDlg::ShowDetails()
{
    const TSmallBodyRow* row = index_ ? index_->CurrentRow() : nullptr;
    ok_->setEnabled(row != nullptr);
    if (row != nullptr && ViewRow(*list_) != index_->Current()) {
        moving_ = true;
        SelectViewRow(*list_, index_->Current());
        moving_ = false;
    }
    nameDesc_->setText(row != nullptr ? Q(row->Text("NameDesc")) : QString());
    std::vector<TDetailSection> sections;
    if (row != nullptr) sections = SmallBodyDetails(*row);
    for (std::size_t i = 0; i < std::size(kSections); ++i) {
        const TDetailSection* found = nullptr;
        for (const TDetailSection& s : sections)
            if (s.Title == kSections[i]) found = &s;
        sectionBoxes_[i]->setHidden(found == nullptr);
        if (found == nullptr) continue;
        // For comets the label column is wider (the magnitude labels are longer).
        const int width = i == 0 && row->ObjType() == 1 ? 160 : 0;
        FillDetailTable(*sectionTables_[i], *found, width);
    }
}

std::vector<TInstalledFile> TSmallBodiesDlg::Install(const QStringList& files)
{
    std::vector<TInstalledFile> installed = InstallDataFilesWithProgress(files, dataDir_, this);
    Reindex(installed.empty() ? std::string() : installed.front().ObjectName);
    return installed;
}

void TSmallBodiesDlg::Reindex(const std::string& objectName)
{
    if (!index_) return;
    try {
        TProgressWindow window(QStringLiteral("Updating small bodies database"), QString(), this);
        index_->Rebuild(window.Callback(), objectName);
    } catch (const std::exception& e) {
        Message(QString::fromUtf8(e.what()), true);
    }
    {
        const QSignalBlocker block(filter_);
        filter_->setCurrentIndex(0);
    }
    Refresh();
}

void TSmallBodiesDlg::InstallCommand()
{
    const QStringList files = ChooseFiles ? ChooseFiles() : AskDataFiles(this);
    if (!files.isEmpty()) Install(files);
}

bool TSmallBodiesDlg::Choose(TSBEC& body)
{
    const TSmallBodyRow* row = index_ ? index_->CurrentRow() : nullptr;
    if (row == nullptr) return false;
    body.SetDataDir(dataDir_);
    body.Load(index_->CurrentFilePath());
    if (!body.Assigned) {
        Message(QStringLiteral("Error opening data file:\n%1").arg(Q(index_->CurrentFilePath())), true);
        return false;
    }
    return true;
}

void TSmallBodiesDlg::AddCommand(QPushButton* button)
{
    button->setAutoDefault(false);
    commands_->insertWidget(commands_->indexOf(download_) + 1, button);
}

void TSmallBodiesDlg::CreateFromElements()
{
    TSmallBodyMakerDlg dlg(this);
    dlg.ShowMessage = ShowMessage;
    if (!dlg.Open(elementDir_, dataDir_)) return;
    // The new objects enter the index as soon as a run has written them.
    dlg.FilesCreated = [this](const std::string& objectName) { Reindex(objectName); };
    dlg.exec();
}

void TSmallBodiesDlg::SetDataAddress(const QString& address)
{
    address_ = address;
    download_->setVisible(!address_.isEmpty());
}

bool TSmallBodiesDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The mouse wheel moves the row cursor as the arrow keys do.
    if (watched == list_->viewport() && event->type() == QEvent::Wheel && index_ && !index_->Rows().empty()) {
        const int steps = static_cast<QWheelEvent*>(event)->angleDelta().y() / 120;
        if (steps != 0) MoveTo(std::max(0, index_->Current() - steps));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TSmallBodiesDlg::Message(const QString& text, bool beep)
{
    ShowCatalogMessage(this, ShowMessage, text, beep);
}

// ---- TFileNotFoundDlg ------------------------------------------------------------------

TFileNotFoundDlg::TFileNotFoundDlg(TSBEC& body, std::string dbFile, std::string dataDir, QWidget* parent)
    : QDialog(parent),
      body_(body),
      dbFile_(std::move(dbFile)),
      dataDir_(std::move(dataDir)),
      text_(new QLabel),
      install_(new QPushButton(QStringLiteral("Install data file"))),
      download_(new QPushButton(QStringLiteral("Download data file")))
{
    const QString name = Q(body_.FileName);
    setWindowTitle(name + QStringLiteral(" not found"));
    text_->setTextFormat(Qt::RichText);
    text_->setWordWrap(true);
    text_->setText(Text(name, false));
    text_->setMinimumWidth(440);
    install_->setObjectName(QStringLiteral("BtnInstall"));
    download_->setObjectName(QStringLiteral("BtnDownload"));
    download_->hide();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    connect(install_, &QPushButton::clicked, this, [this] {
        const QStringList files = ChooseFiles ? ChooseFiles() : AskDataFiles(this);
        if (!files.isEmpty()) Install(files);
    });
    connect(download_, &QPushButton::clicked, this, [this] {
        if (address_.isEmpty()) return;
        QString file = Q(body_.FileName);
        file = QFileInfo(file).completeBaseName() + QStringLiteral(".html");
        QDesktopServices::openUrl(QUrl(address_ + QStringLiteral("/data/") + file));
    });
    connect(cancel, &QPushButton::clicked, this, &TFileNotFoundDlg::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(download_);
    buttons->addWidget(install_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addLayout(buttons);
}

QString TFileNotFoundDlg::Text(const QString& fileName, bool withDownload)
{
    QString text = QStringLiteral("The current calculation requires the ephemeris data file <b>") +
                   fileName.toHtmlEscaped() +
                   QStringLiteral(
                       "</b>, which was not found.<br><br>As long as this file is not present on your system, "
                       "ephemeris calculation for the selected small body can not be performed.<br><br>");
    if (withDownload)
        text += QStringLiteral(
            "Ephemeris data files are available online. Click <b>Download data file</b> and open the file when the "
            "download succeeded.<br>Alternatively you can install");
    else
        text += QStringLiteral("You can install");
    text += QStringLiteral(
        " an existing data file (e.g. from a CD). Click <b>Install data file</b> and select the file from the "
        "appearing dialog.");
    return text;
}

void TFileNotFoundDlg::SetDataAddress(const QString& address)
{
    address_ = address;
    download_->setVisible(!address_.isEmpty());
    text_->setText(Text(Q(body_.FileName), !address_.isEmpty()));
}

void TFileNotFoundDlg::Reload()
{
    if (!body_.FileName.empty()) body_.Load(body_.FileName);
}

bool TFileNotFoundDlg::Install(const QStringList& files)
{
    InstallDataFilesWithProgress(files, dataDir_, this);
    SyncSmallBodies(dbFile_, dataDir_, this, ShowMessage);
    Reload();
    accept();
    return body_.Assigned;
}

void TFileNotFoundDlg::reject()
{
    Reload();
    QDialog::reject();
}

}  // namespace mv
