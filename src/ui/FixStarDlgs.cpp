#include "ui/FixStarDlgs.hpp"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <exception>
#include <iterator>

#include "common/MessageFormat.hpp"
#include "databases/SQLiteDB.hpp"
#include "frames/Constellations.hpp"
#include "sources/FixStar.hpp"
#include "ui/CatalogTables.hpp"

namespace mv {

namespace {

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

QGroupBox* Section(const QString& title, QTableWidget* table)
{
    auto* box = new QGroupBox(title);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(4, 4, 4, 4);
    l->addWidget(table);
    return box;
}

}  // namespace

TFixStarDlg::TFixStarDlg(QWidget* parent)
    : QDialog(parent),
      search_(new QComboBox),
      list_(new QTableView),
      details_(new QWidget),
      starName_(new QLabel),
      otherNames_(new QLabel),
      notFound_(new QLabel(QString::fromLatin1(TBSCBrowser::NotFoundMessage))),
      position_(NewDetailTable()),
      magnitude_(NewDetailTable()),
      multiple_(NewDetailTable()),
      notes_(new QTableWidget(0, 2)),
      pages_(new QTabWidget)
{
    setWindowTitle(QString::fromLatin1(TBSCBrowser::Caption));
    search_->setObjectName(QStringLiteral("CBCns"));
    search_->setEditable(true);
    search_->setInsertPolicy(QComboBox::NoInsert);
    search_->setMaxVisibleItems(20);
    for (const std::string_view name : ConstellationNames()) search_->addItem(QString::fromLatin1(name));
    search_->setCurrentIndex(-1);
    search_->lineEdit()->setPlaceholderText(QStringLiteral("constellation, alpha Cen, 61 Cyg, HR 2491, Sirius ..."));
    connect(search_, &QComboBox::activated, this, [this](int) { RunTyped(); });
    connect(search_->lineEdit(), &QLineEdit::returnPressed, this, &TFixStarDlg::RunTyped);
    auto* go = new QPushButton(QStringLiteral("Go"));
    go->setObjectName(QStringLiteral("BtnGo"));
    go->setAutoDefault(false);
    connect(go, &QPushButton::clicked, this, &TFixStarDlg::RunTyped);

    model_ = new TCatalogTableModel(
        {QStringLiteral("HR"), QStringLiteral("Name"), QStringLiteral("Bayer"), QStringLiteral("Flamsteed"),
         QStringLiteral("Con"), QStringLiteral("Mag")},
        [this] { return browser_ ? static_cast<int>(browser_->Rows().size()) : 0; },
        [this](int row, int column) { return CellText(row, column); }, this);
    model_->SetRightAligned({colNumber, colFlamsteed, colMag});
    list_->setObjectName(QStringLiteral("GStars"));
    list_->setModel(model_);
    SetupCatalogView(*list_);
    list_->setColumnWidth(colNumber, 56);
    list_->setColumnWidth(colName, 150);
    list_->setColumnWidth(colBayer, 90);
    list_->setColumnWidth(colFlamsteed, 70);
    list_->setColumnWidth(colCon, 50);
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->setMinimumSize(480, 220);
    list_->viewport()->installEventFilter(this);
    connect(list_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFixStarDlg::SortByColumn);
    connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                if (moving_ || !browser_ || !current.isValid()) return;
                browser_->MoveTo(current.row());
                ShowDetails();
            });
    connect(list_, &QTableView::doubleClicked, this, [this](const QModelIndex&) {
        if (CurrentStar() != nullptr) accept();
    });

    // Details: the star's names above two pages.
    QFont bold = starName_->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    starName_->setFont(bold);
    starName_->setObjectName(QStringLiteral("LStarName"));
    otherNames_->setWordWrap(true);
    otherNames_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* detailPage = new QWidget;
    auto* dl = new QVBoxLayout(detailPage);
    dl->addWidget(Section(QStringLiteral("Position, Motion, Parallax"), position_));
    dl->addWidget(Section(QStringLiteral("Magnitude, Spectra"), magnitude_));
    dl->addWidget(Section(QStringLiteral("Double / Multiple Information"), multiple_));
    dl->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidget(detailPage);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    notes_->setObjectName(QStringLiteral("GNotes"));
    notes_->horizontalHeader()->hide();
    notes_->verticalHeader()->hide();
    notes_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    notes_->setSelectionMode(QAbstractItemView::NoSelection);
    notes_->setWordWrap(true);
    notes_->horizontalHeader()->setStretchLastSection(true);
    notes_->setColumnWidth(0, 44);
    pages_->addTab(scroll, QStringLiteral("Details"));
    pages_->addTab(notes_, QStringLiteral("Notes"));
    auto* dlay = new QVBoxLayout(details_);
    dlay->setContentsMargins(0, 0, 0, 0);
    dlay->addWidget(starName_);
    dlay->addWidget(otherNames_);
    dlay->addWidget(pages_, 1);
    notFound_->setObjectName(QStringLiteral("LNotFound"));
    notFound_->setAlignment(Qt::AlignCenter);
    notFound_->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Search for")));
    top->addWidget(search_, 1);
    top->addWidget(go);

    auto* buttons = new QDialogButtonBox;
    ok_ = buttons->addButton(QDialogButtonBox::Ok);
    cancel_ = buttons->addButton(QDialogButtonBox::Cancel);
    ok_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    connect(ok_, &QPushButton::clicked, this, [this] {
        if (mode_ == fsBrowse || CurrentStar() != nullptr) accept();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* body = new QHBoxLayout;
    body->addWidget(list_, 3);
    auto* right = new QVBoxLayout;
    right->addWidget(notFound_);
    right->addWidget(details_, 1);
    body->addLayout(right, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(body, 1);
    layout->addWidget(buttons);
    resize(980, 560);
    SetMode(fsChoose);
    Refresh();
}

TFixStarDlg::~TFixStarDlg() = default;

void TFixStarDlg::SetMode(TMode mode)
{
    mode_ = mode;
    ok_->setText(mode == fsBrowse ? QStringLiteral("Close") : QStringLiteral("OK"));
    cancel_->setVisible(mode != fsBrowse);
}

bool TFixStarDlg::Open(const std::string& mvDbFile)
{
    browser_.reset();
    try {
        browser_ = std::make_unique<TBSCBrowser>(mvDbFile);
    } catch (const std::exception&) {
        Refresh();
        Message(QString::fromLatin1(kErrorOpeningDatabase), true);
        return false;
    }
    Refresh();
    return true;
}

void TFixStarDlg::OpenWith(const TFixStar& star)
{
    if (!browser_) return;
    const int n = ConstellationOfText(star.Cns());
    {
        const QSignalBlocker block(search_);
        if (n > 0)
            search_->setCurrentIndex(n - 1);
        else
            search_->setEditText(QString());
    }
    try {
        browser_->OpenWith(star.Cns(), star.HR());
    } catch (const std::exception& e) {
        Message(QString::fromUtf8(e.what()), true);
    }
    Refresh();
}

void TFixStarDlg::RunTyped()
{
    Search(search_->currentText());
    search_->lineEdit()->selectAll();
    search_->setFocus();
}

bool TFixStarDlg::Search(const QString& text)
{
    if (!browser_) return false;
    {
        const QSignalBlocker block(search_);
        if (search_->currentText() != text) search_->setEditText(text);
    }
    bool found = false;
    try {
        found = browser_->Search(text.toStdString());
    } catch (const std::exception& e) {
        Message(QString::fromUtf8(e.what()), true);
    }
    // No star: the list is empty and "The search was not successful." stands
    // in place of the details.
    Refresh();
    return found;
}

void TFixStarDlg::SortByColumn(int column)
{
    if (!browser_ || column < 0 || column >= colCount) return;
    static const char* const kKeys[] = {nullptr, "Name", "Bayer", "Flamsteed", "Con", "VMag"};
    const std::string key = column == colNumber ? browser_->Query().FirstColumn : std::string(kKeys[column]);
    try {
        browser_->SortBy(key);
    } catch (const std::exception& e) {
        Message(QString::fromUtf8(e.what()), true);
    }
    Refresh();
}

void TFixStarDlg::MoveTo(int row)
{
    if (!browser_) return;
    browser_->MoveTo(row);
    ShowDetails();
}

QString TFixStarDlg::HeaderText(int column) const
{
    return model_->headerData(column, Qt::Horizontal).toString();
}

QString TFixStarDlg::CellText(int row, int column) const
{
    if (!browser_ || row < 0 || row >= static_cast<int>(browser_->Rows().size())) return {};
    const TBSCStar& s = browser_->Rows()[static_cast<std::size_t>(row)];
    switch (column) {
        case colNumber:
            return Q(browser_->FirstColumnText(s));
        case colName:
            return Q(s.Name);
        case colBayer:
            return Q(BayerText(s.Bayer));
        case colFlamsteed:
            return s.Flamsteed > 0 ? QString::number(s.Flamsteed) : QString();
        case colCon:
            return Q(s.Con);
        case colMag:
            return s.Vmag ? QString::number(*s.Vmag, 'f', 2) : QString();
        default:
            return {};
    }
}

void TFixStarDlg::Refresh()
{
    const QString first = browser_ ? Q(browser_->Query().FirstColumn) : QStringLiteral("HR");
    model_->SetHeader(colNumber, first);
    model_->Reset();
    list_->setColumnWidth(colNumber, first == QLatin1String("SAO") ? 64 : 56);
    ShowDetails();
}

QTableWidget* TFixStarDlg::DetailTable(const QString& title) const
{
    if (title == QLatin1String("Position, Motion, Parallax")) return position_;
    if (title == QLatin1String("Magnitude, Spectra")) return magnitude_;
    if (title == QLatin1String("Double / Multiple Information")) return multiple_;
    return nullptr;
}

void TFixStarDlg::ShowDetails()
{
    const TBSCStar* star = CurrentStar();
    const bool any = browser_ && !browser_->Rows().empty();
    details_->setVisible(any);
    notFound_->setVisible(browser_ && !any);
    ok_->setEnabled(mode_ == fsBrowse || star != nullptr);
    if (star == nullptr) return;
    if (ViewRow(*list_) != browser_->Current()) {
        moving_ = true;
        SelectViewRow(*list_, browser_->Current());
        moving_ = false;
    }
    for (const TDetailSection& section : browser_->Details()) {
        if (section.Title == "Star Name") {
            for (const TDetailRow& r : section.Rows) {
                if (r.Label == "Star Name") starName_->setText(Q(r.Value));
                if (r.Label == "Other Names") otherNames_->setText(Q(r.Value));
            }
            continue;
        }
        if (QTableWidget* t = DetailTable(Q(section.Title))) FillDetailTable(*t, section, 170);
    }
    std::vector<std::pair<std::string, std::string>> notes;
    try {
        notes = browser_->Notes(star->HR);
    } catch (const std::exception&) {
        // A damaged notes table leaves the page empty; the star stays usable.
    }
    notes_->clearContents();
    notes_->setRowCount(static_cast<int>(notes.size()));
    for (std::size_t i = 0; i < notes.size(); ++i) {
        notes_->setItem(static_cast<int>(i), 0, new QTableWidgetItem(Q(notes[i].first)));
        notes_->setItem(static_cast<int>(i), 1, new QTableWidgetItem(Q(notes[i].second)));
    }
    notes_->resizeRowsToContents();
    pages_->setTabText(1, notes.empty() ? QStringLiteral("Notes") : QStringLiteral("Notes (%1)").arg(notes.size()));
}

bool TFixStarDlg::Choose(TFixStar& star) const
{
    const TBSCStar* s = CurrentStar();
    if (s == nullptr) return false;
    ApplyStarTo(*s, star);
    return true;
}

bool TFixStarDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The mouse wheel moves the row cursor as the arrow keys do.
    if (watched == list_->viewport() && event->type() == QEvent::Wheel && browser_ && !browser_->Rows().empty()) {
        const int steps = static_cast<QWheelEvent*>(event)->angleDelta().y() / 120;
        if (steps != 0) MoveTo(std::max(0, browser_->Current() - steps));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFixStarDlg::Message(const QString& text, bool beep)
{
    ShowCatalogMessage(this, ShowMessage, text, beep);
}

}  // namespace mv
