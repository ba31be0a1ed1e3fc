#include "ui/WizardDlgs.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstdlib>

#include "engine/EphemerisTypes.hpp"
#include "engine/Observer.hpp"
#include "sources/FixStar.hpp"
#include "sources/SBECS.hpp"
#include "time/Calendars.hpp"
#include "time/JulianDate.hpp"
#include "time/TextFormats.hpp"
#include "ui/AddInfoDlgs.hpp"
#include "ui/CheckListItems.hpp"
#include "ui/EphDataDlgs.hpp"
#include "ui/TimeDlgs.hpp"

namespace mv {

namespace {

// The wizard's colour (Windows value 10841658: red 58, green 110, blue 165)
// behind the step panel and the headers, with white text.
const QString kBandStyle = QStringLiteral("background-color: rgb(58, 110, 165); color: white;");

constexpr const char* kTitles[TWizardDlg::wpCount] = {"Ephemeris data",    "Body selection",         "Time",
                                                      "Observer location", "Additional information", "Miscellaneous"};
constexpr const char* kSubtitles[TWizardDlg::wpCount] = {
    "This determines what kinds of data are calculated. For calculation of angular separations a reference object "
    "is needed.",
    "This determines the bodies for which ephemeris data are calculated. ",
    "This determines the time span and time interval for which ephemeris data are calculated.",
    "The observer location is needed for the calculation of topocentric data.",
    "",
    ""};
constexpr const char* kCalendarTexts[kLocalCalendarCount] = {"None",
                                                             "Julian/Gregorian calendar",
                                                             "Gregorian calendar (proleptic)",
                                                             "Julian calendar",
                                                             "Moslem calendar",
                                                             "Hebrew calendar",
                                                             "Egypian calendar",
                                                             "Coptic calendar",
                                                             "Mayan calendar"};
constexpr const char* kObserverRows[6] = {"Location",  "Geographic latitude", "Geographic longitude",
                                          "Elevation", "Time zone",           "Local calendar"};

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

QListWidgetItem* MajorItem(const QListWidget& list, std::int32_t id)
{
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->data(Qt::UserRole).toInt() == id) return list.item(i);
    return nullptr;
}

QString SmallBodyName(const TSBEC& b)
{
    return b.Assigned ? Q(b.Name) : QStringLiteral("not assigned");
}

QString StarName(const TFixStar& s)
{
    return s.Name().empty() ? QStringLiteral("not assigned") : Q(s.Name());
}

void MessageBox(QWidget* parent, const std::function<void(const QString&)>& sink, const QString& text)
{
    if (sink) {
        sink(text);
        return;
    }
    QString shown = text;
    QMessageBox::information(parent, QStringLiteral("Miravel Ephemeris"),
                             shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

}  // namespace

// ---------------------------------------------------------------------------
// TBodySelectionDlg

TBodySelectionDlg::TBodySelectionDlg(QWidget* parent)
    : QDialog(parent),
      major_(new QListWidget),
      small_(new QListWidget),
      starList_(new QListWidget),
      smallButton_(new QPushButton(QStringLiteral("Select small body object"))),
      starButton_(new QPushButton(QStringLiteral("Select fixed star")))
{
    setWindowTitle(QStringLiteral("Body selection"));
    setObjectName(QStringLiteral("BodySelectionDlg"));
    for (std::size_t k = 0; k < 3; ++k) {
        stars_[k] = std::make_unique<TFixStar>();
        smallBodies_[k] = std::make_unique<TSBEC>();
    }
    major_->setObjectName(QStringLiteral("CLBMajor"));
    small_->setObjectName(QStringLiteral("CLBSmallBodies"));
    starList_->setObjectName(QStringLiteral("CLBFixedStars"));
    for (std::int32_t id : TEphDataDlg::kMajorBodies) AddCheckItem(major_, Q(std::string(GenericBodyName(id))), id);
    for (std::int32_t k = 0; k < 3; ++k) {
        AddCheckItem(small_, QString(), bSmallBody1 + k);
        AddCheckItem(starList_, QString(), bFixStar1 + k);
    }
    small_->setMaximumHeight(70);
    starList_->setMaximumHeight(70);

    auto* layout = new QHBoxLayout;
    auto* majorBox = new QGroupBox(QStringLiteral("Major bodies"));
    (new QVBoxLayout(majorBox))->addWidget(major_);
    layout->addWidget(majorBox);
    auto* right = new QVBoxLayout;
    auto* smallBox = new QGroupBox(QStringLiteral("Small bodies"));
    auto* smallLayout = new QVBoxLayout(smallBox);
    smallLayout->addWidget(small_);
    smallLayout->addWidget(smallButton_);
    right->addWidget(smallBox);
    auto* starBox = new QGroupBox(QStringLiteral("Fixed stars"));
    auto* starLayout = new QVBoxLayout(starBox);
    starLayout->addWidget(starList_);
    starLayout->addWidget(starButton_);
    right->addWidget(starBox);
    right->addStretch(1);
    layout->addLayout(right);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(layout);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
    smallButton_->setAutoDefault(false);
    starButton_->setAutoDefault(false);

    for (QListWidget* l : {major_, small_, starList_})
        connect(l, &QListWidget::itemChanged, this, &TBodySelectionDlg::ItemChanged);
    connect(smallButton_, &QPushButton::clicked, this, &TBodySelectionDlg::SelectSmallBodyCommand);
    connect(starButton_, &QPushButton::clicked, this, &TBodySelectionDlg::SelectFixedStarCommand);
    connect(small_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { SelectSmallBodyCommand(); });
    connect(starList_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { SelectFixedStarCommand(); });
    RefreshEntries();
    SyncTicks();
}

TBodySelectionDlg::~TBodySelectionDlg() = default;

void TBodySelectionDlg::Message(const QString& text)
{
    MessageBox(this, ShowMessage, text);
}

QListWidgetItem* TBodySelectionDlg::Item(std::int32_t id) const
{
    if (IsSmallBody(id)) return small_->item(id - bSmallBody1);
    if (IsFixStar(id)) return starList_->item(id - bFixStar1);
    return MajorItem(*major_, id);
}

void TBodySelectionDlg::SetBodies(TBodySet bodies)
{
    bodies_ = bodies;
    SyncTicks();
}

void TBodySelectionDlg::SetAvailableBodies(TBodySet available)
{
    available_ = available;
    SyncTicks();
}

void TBodySelectionDlg::SyncTicks()
{
    filling_ = true;
    for (std::int32_t id = 0; id < kBodyCount; ++id) {
        if (QListWidgetItem* item = Item(id)) {
            item->setCheckState(BodyInSet(bodies_, id) ? Qt::Checked : Qt::Unchecked);
            SetItemEnabled(item, BodyInSet(available_, id));
        }
    }
    filling_ = false;
    ok_->setEnabled(bodies_ != 0);
}

void TBodySelectionDlg::RefreshEntries()
{
    const bool was = filling_;
    filling_ = true;
    for (int k = 0; k < 3; ++k) {
        small_->item(k)->setText(QStringLiteral("%1: ").arg(k + 1) + SmallBodyName(SmallBody(k)));
        starList_->item(k)->setText(QStringLiteral("%1: ").arg(k + 1) + StarName(FixedStar(k)));
    }
    filling_ = was;
}

QString TBodySelectionDlg::EntryText(std::int32_t id) const
{
    const QListWidgetItem* item = Item(id);
    return item != nullptr ? item->text() : QString();
}

void TBodySelectionDlg::ItemChanged(QListWidgetItem* item)
{
    if (filling_) return;
    const std::int32_t id = item->data(Qt::UserRole).toInt();
    bool on = item->checkState() == Qt::Checked;
    if (on && IsSmallBody(id) && !SmallBody(id - bSmallBody1).Assigned) {
        filling_ = true;
        item->setCheckState(Qt::Unchecked);
        filling_ = false;
        on = false;
        Message(QStringLiteral("An unassigned object can not be selected."));
    }
    bodies_ = on ? bodies_ | (1u << id) : bodies_ & ~(1u << id);
    ok_->setEnabled(bodies_ != 0);
}

void TBodySelectionDlg::SetBodyTicked(std::int32_t id, bool flag)
{
    QListWidgetItem* item = Item(id);
    if (item != nullptr && ItemEnabled(item)) item->setCheckState(flag ? Qt::Checked : Qt::Unchecked);
}

bool TBodySelectionDlg::BodyTicked(std::int32_t id) const
{
    const QListWidgetItem* item = Item(id);
    return item != nullptr && item->checkState() == Qt::Checked;
}

bool TBodySelectionDlg::BodyEnabled(std::int32_t id) const
{
    return ItemEnabled(Item(id));
}

bool TBodySelectionDlg::AssignFixedStar(int entry, const TFixStar& star)
{
    if (entry < 0 || entry > 2) return false;
    for (int k = 0; k < 3; ++k) {
        if (k != entry && !star.Name().empty() && FixedStar(k).Name() == star.Name()) {
            Message(QStringLiteral("The selected object (") + Q(star.Name()) + QStringLiteral(") is already in list."));
            return false;
        }
    }
    FixedStar(entry).Assign(star);
    RefreshEntries();
    // The tick goes through the click path: the set follows.
    starList_->item(entry)->setCheckState(Qt::Checked);
    return true;
}

bool TBodySelectionDlg::AssignSmallBody(int entry, const TSBEC& body)
{
    if (entry < 0 || entry > 2) return false;
    for (int k = 0; k < 3; ++k) {
        if (k != entry && body.Assigned && SmallBody(k).Assigned && SmallBody(k).Name == body.Name) {
            Message(QStringLiteral("The selected object (") + Q(body.Name) + QStringLiteral(") is already in list."));
            return false;
        }
    }
    SmallBody(entry).Assign(body);
    RefreshEntries();
    small_->item(entry)->setCheckState(SmallBody(entry).Assigned ? Qt::Checked : Qt::Unchecked);
    return true;
}

void TBodySelectionDlg::SelectSmallBodyCommand()
{
    if (!SelectSmallBody) return;
    const int entry = std::max(small_->currentRow(), 0);
    TSBEC body;
    body.Assign(SmallBody(entry));
    if (SelectSmallBody(body)) AssignSmallBody(entry, body);
}

void TBodySelectionDlg::SelectFixedStarCommand()
{
    if (!SelectFixedStar) return;
    const int entry = std::max(starList_->currentRow(), 0);
    TFixStar star;
    star.Assign(FixedStar(entry));
    if (SelectFixedStar(star)) AssignFixedStar(entry, star);
}

// ---------------------------------------------------------------------------
// TWizardDlg

TBodySet TWizardDlg::PresetBodies(std::int32_t type)
{
    auto set = [](std::initializer_list<std::int32_t> ids) {
        TBodySet s = 0;
        for (std::int32_t id : ids) s |= 1u << id;
        return s;
    };
    if (type == 0 || type == 1) return set({bMercury, bVenus, bEarth, bMars, bJupiter, bSaturn});
    if (type >= 2 && type <= 6) return set({bSun, bMercury, bVenus, bMoon, bMars, bJupiter, bSaturn});
    if (type == 7) return set({bMercury, bVenus, bMars, bJupiter, bSaturn});
    return set({bMoon});
}

QString TWizardDlg::ZoneText(std::int32_t seconds)
{
    if (seconds == 0) return QStringLiteral("GMT");
    const std::int32_t m = seconds / 60;  // toward zero
    const std::int32_t a = std::abs(m);
    return QStringLiteral("GMT") +
           (m > 0   ? QStringLiteral("+")
            : m < 0 ? QStringLiteral("-")
                    : QString()) +
           QString::number(a / 60) + QLatin1Char(':') + (a % 60 < 10 ? QStringLiteral("0") : QString()) +
           QString::number(a % 60);
}

QString TWizardDlg::ElevationText(Extended metres)
{
    if (!(metres < 9990.0L)) return {};
    return QString::number(static_cast<long long>(RoundHalfEven(metres))) + QStringLiteral(" m");
}

QString TWizardDlg::LocalCalendarText(std::int32_t type)
{
    return type >= 0 && type < kLocalCalendarCount ? QString::fromLatin1(kCalendarTexts[type]) : QString();
}

QString TWizardDlg::PageTitle(int page)
{
    return page >= 0 && page < wpCount ? QString::fromLatin1(kTitles[page]) : QString();
}

QString TWizardDlg::PageSubtitle(int page)
{
    return page >= 0 && page < wpCount ? QString::fromLatin1(kSubtitles[page]) : QString();
}

TWizardDlg::TWizardDlg(TEphemeris& eph, QWidget* parent)
    : QDialog(parent), eph_(eph), observer_(std::make_unique<TObserverData>())
{
    setWindowTitle(QStringLiteral("Create new ephemeris"));
    setObjectName(QStringLiteral("WizardDlg"));
    for (std::size_t k = 0; k < 3; ++k) {
        stars_[k] = std::make_unique<TFixStar>();
        smallBodies_[k] = std::make_unique<TSBEC>();
    }
    reform_ = static_cast<double>(TJulianGregorianCal::DefaultIntroduction);

    // The step panel.
    auto* stepPanel = new QFrame;
    stepPanel->setObjectName(QStringLiteral("StepPanel"));
    stepPanel->setAutoFillBackground(true);
    stepPanel->setStyleSheet(QStringLiteral("QFrame#StepPanel { %1 } QLabel { %1 }").arg(kBandStyle));
    stepPanel->setFixedWidth(200);
    auto* stepLayout = new QVBoxLayout(stepPanel);
    stepLayout->setContentsMargins(12, 16, 12, 16);
    stepLayout->setSpacing(10);
    for (int p = 0; p < wpCount; ++p) {
        steps_[static_cast<std::size_t>(p)] = new QLabel(QStringLiteral("%1. ").arg(p + 1) + PageTitle(p));
        stepLayout->addWidget(steps_[static_cast<std::size_t>(p)]);
    }
    stepLayout->addStretch(1);

    // The header.
    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("Header"));
    header->setStyleSheet(QStringLiteral("QFrame#Header { %1 } QLabel { %1 }").arg(kBandStyle));
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(14, 10, 14, 10);
    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("LTitle"));
    QFont titleFont = title_->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    title_->setFont(titleFont);
    subtitle_ = new QLabel;
    subtitle_->setObjectName(QStringLiteral("LSubtitle"));
    subtitle_->setWordWrap(true);
    headerLayout->addWidget(title_);
    headerLayout->addWidget(subtitle_);

    pages_ = new QStackedWidget;

    // Page 1: type, quantities, reference object.
    {
        auto* page = new QWidget;
        auto* layout = new QHBoxLayout(page);
        auto* typeBox = new QGroupBox(QStringLiteral("Ephemeris type "));
        auto* typeLayout = new QHBoxLayout(typeBox);
        types_ = new QListWidget;
        types_->setObjectName(QStringLiteral("LBTypes"));
        for (std::int32_t m = 0; m < kEphModeCount; ++m) types_->addItem(Q(std::string(EphModeListCaption(m))));
        typeLayout->addWidget(types_, 3);
        auto* quantityLayout = new QVBoxLayout;
        quantityLayout->addWidget(new QLabel(QStringLiteral("Quantities")));
        quantities_ = new QListWidget;
        quantities_->setObjectName(QStringLiteral("CLBQuantities"));
        for (std::int32_t c = 0; c < kColumnCount; ++c) AddCheckItem(quantities_, QString(), c);
        quantityLayout->addWidget(quantities_);
        typeLayout->addLayout(quantityLayout, 2);
        auto* left = new QVBoxLayout;
        left->addWidget(typeBox, 1);
        auto* refBox = new QGroupBox(QStringLiteral("Angular separation"));
        referenceGroup_ = refBox;
        auto* refLayout = new QHBoxLayout(refBox);
        refLayout->addWidget(new QLabel(QStringLiteral("Reference object")));
        reference_ = new QComboBox;
        reference_->setObjectName(QStringLiteral("CBReference"));
        refLayout->addWidget(reference_, 1);
        left->addWidget(refBox);
        layout->addLayout(left);
        pages_->addWidget(page);
        connect(types_, &QListWidget::currentRowChanged, this, [this](int row) {
            if (!filling_ && row >= 0) SetType(row);
        });
        connect(quantities_, &QListWidget::itemChanged, this, [this](QListWidgetItem*) {
            if (!filling_) UpdateQuantityNext();
        });
        connect(reference_, &QComboBox::currentIndexChanged, this, [this](int pos) {
            if (!filling_ && pos >= 0 && pos < static_cast<int>(TEphDataDlg::kReferenceBodies.size()))
                refObject_ = TEphDataDlg::kReferenceBodies[static_cast<std::size_t>(pos)];
        });
    }
    // Page 2: the major bodies and "More...".
    {
        auto* page = new QWidget;
        auto* layout = new QHBoxLayout(page);
        auto* box = new QGroupBox(QStringLiteral("Major bodies"));
        auto* boxLayout = new QVBoxLayout(box);
        major_ = new QListWidget;
        major_->setObjectName(QStringLiteral("CLBMajor"));
        for (std::int32_t id : TEphDataDlg::kMajorBodies) AddCheckItem(major_, Q(std::string(GenericBodyName(id))), id);
        boxLayout->addWidget(major_);
        layout->addWidget(box, 1);
        auto* right = new QVBoxLayout;
        more_ = new QPushButton(QStringLiteral("More..."));
        more_->setObjectName(QStringLiteral("BtnMore"));
        more_->setAutoDefault(false);
        right->addWidget(more_);
        right->addStretch(1);
        layout->addLayout(right);
        pages_->addWidget(page);
        connect(major_, &QListWidget::itemChanged, this, [this](QListWidgetItem*) {
            if (filling_) return;
            // The eleven major bodies follow the ticks; small bodies and stars stay.
            for (std::int32_t id : TEphDataDlg::kMajorBodies) {
                const QListWidgetItem* item = MajorItem(*major_, id);
                if (item->checkState() == Qt::Checked)
                    bodies_ |= 1u << id;
                else
                    bodies_ &= ~(1u << id);
            }
            UpdateButtons();
        });
        connect(more_, &QPushButton::clicked, this, &TWizardDlg::MoreCommand);
    }
    // Page 3: the time span dialog's fields.
    {
        timeFrame_ = new TTimeSpanFrame(*observer_, eph_.FirstJD(), eph_.LastJD());
        timeFrame_->DeltaTDialog = [this] {
            if (DeltaTDialog) DeltaTDialog();
        };
        pages_->addWidget(timeFrame_);
    }
    // Page 4: the observer.
    {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(new QLabel(QStringLiteral("Current settings")));
        observerGrid_ = new QTableWidget(6, 2);
        observerGrid_->setObjectName(QStringLiteral("GObserver"));
        observerGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        observerGrid_->horizontalHeader()->setVisible(false);
        observerGrid_->verticalHeader()->setVisible(false);
        observerGrid_->horizontalHeader()->setStretchLastSection(true);
        observerGrid_->setColumnWidth(0, 170);
        for (int r = 0; r < 6; ++r) {
            observerGrid_->setItem(r, 0, new QTableWidgetItem(QString::fromLatin1(kObserverRows[r])));
            observerGrid_->setItem(r, 1, new QTableWidgetItem);
        }
        observerGrid_->setFixedHeight(observerGrid_->rowHeight(0) * 6 + 2 * observerGrid_->frameWidth());
        layout->addWidget(observerGrid_);
        auto* row = new QHBoxLayout;
        change_ = new QPushButton(QStringLiteral("Change"));
        change_->setObjectName(QStringLiteral("BtnChange"));
        change_->setAutoDefault(false);
        row->addWidget(change_);
        row->addStretch(1);
        layout->addLayout(row);
        layout->addStretch(1);
        pages_->addWidget(page);
        connect(change_, &QPushButton::clicked, this, &TWizardDlg::ChangeObserverCommand);
    }
    // Page 5: the additional information items (the captions of the dialog of that name).
    {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        addInfo_ = new QListWidget;
        addInfo_->setObjectName(QStringLiteral("CLBAddInfo"));
        const TAddInfoDlg captions;
        for (int i = 0; i < kGlobalColumnCount; ++i) AddCheckItem(addInfo_, captions.Items().item(i)->text(), i);
        layout->addWidget(addInfo_);
        pages_->addWidget(page);
    }
    // Page 6: the views.
    {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        starChart_ = new QCheckBox(QStringLiteral("Create star chart"));
        starChart_->setObjectName(QStringLiteral("CBStarChart"));
        view3D_ = new QCheckBox(QStringLiteral("Create 3D-view"));
        view3D_->setObjectName(QStringLiteral("CB3DView"));
        layout->addWidget(starChart_);
        layout->addWidget(view3D_);
        layout->addStretch(1);
        pages_->addWidget(page);
    }

    // The buttons.
    const char* captions[wbCount] = {"To &Start Page", "To &Last Page", "< &Back", "&Next >", "&Finish", "Cancel"};
    auto* buttonRow = new QHBoxLayout;
    for (int b = 0; b < wbCount; ++b) {
        auto* button = new QPushButton(QString::fromLatin1(captions[b]));
        button->setAutoDefault(false);
        buttons_[static_cast<std::size_t>(b)] = button;
        if (b == wbBack) buttonRow->addStretch(1);
        buttonRow->addWidget(button);
    }
    buttons_[wbToStart]->setObjectName(QStringLiteral("BtnToStart"));
    buttons_[wbToLast]->setObjectName(QStringLiteral("BtnToLast"));
    buttons_[wbBack]->setObjectName(QStringLiteral("BtnBack"));
    buttons_[wbNext]->setObjectName(QStringLiteral("BtnNext"));
    buttons_[wbFinish]->setObjectName(QStringLiteral("BtnFinish"));
    buttons_[wbCancel]->setObjectName(QStringLiteral("BtnCancel"));
    connect(buttons_[wbToStart], &QPushButton::clicked, this, &TWizardDlg::ToStartPage);
    connect(buttons_[wbToLast], &QPushButton::clicked, this, &TWizardDlg::ToLastPage);
    connect(buttons_[wbBack], &QPushButton::clicked, this, [this] { Back(); });
    connect(buttons_[wbNext], &QPushButton::clicked, this, [this] { Next(); });
    connect(buttons_[wbFinish], &QPushButton::clicked, this, &TWizardDlg::accept);
    connect(buttons_[wbCancel], &QPushButton::clicked, this, &TWizardDlg::reject);

    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(header);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 0);
    body->addWidget(pages_, 1);
    right->addLayout(body, 1);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    right->addWidget(line);
    auto* buttonBox = new QWidget;
    buttonRow->setContentsMargins(12, 4, 12, 10);
    buttonBox->setLayout(buttonRow);
    right->addWidget(buttonBox);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(stepPanel);
    outer->addLayout(right, 1);
    resize(780, 560);

    // The engine is attached: captions, bodies offered and the reference list.
    RebuildReferenceList();
    SetType(eph_.EphMode());
    SetLocalCalendar(localCalendar_);
    GoTo(wpEphemerisData);
}

TWizardDlg::~TWizardDlg() = default;

void TWizardDlg::Message(const QString& text)
{
    MessageBox(this, ShowMessage, text);
}

void TWizardDlg::showEvent(QShowEvent* event)
{
    RebuildReferenceList();
    UpdateLocalCalendarItem();
    QDialog::showEvent(event);
}

// ---- inputs and results ----

void TWizardDlg::SetType(std::int32_t type)
{
    if (type < 0 || type >= kEphModeCount) return;
    type_ = type;
    eph_.SetEphMode(type);
    filling_ = true;
    if (types_->currentRow() != type) types_->setCurrentRow(type);
    for (std::int32_t c = 0; c < kColumnCount; ++c) {
        QListWidgetItem* item = quantities_->item(c);
        const QString caption = Q(eph_.ColumnCaption(c));
        item->setText(caption);
        if (caption.isEmpty()) item->setCheckState(Qt::Unchecked);
        SetItemEnabled(item, !caption.isEmpty());
    }
    filling_ = false;
    referenceGroup_->setEnabled(IsPositional(static_cast<TEphType>(type)));
    SetAvailableBodies(AvailableBodiesOf(type));
    UpdateQuantityNext();
}

void TWizardDlg::SetQuantities(std::uint16_t columns)
{
    filling_ = true;
    for (std::int32_t c = 0; c < kColumnCount; ++c) {
        QListWidgetItem* item = quantities_->item(c);
        item->setCheckState(((columns >> c) & 1u) != 0 && !item->text().isEmpty() ? Qt::Checked : Qt::Unchecked);
    }
    filling_ = false;
    UpdateQuantityNext();
}

std::uint16_t TWizardDlg::Quantities() const
{
    std::uint16_t columns = 0;
    for (std::int32_t c = 0; c < kColumnCount; ++c) {
        const QListWidgetItem* item = quantities_->item(c);
        if (item->checkState() == Qt::Checked && ItemEnabled(item))
            columns = static_cast<std::uint16_t>(columns | (1u << c));
    }
    return columns;
}

void TWizardDlg::SetRefObject(std::int32_t id)
{
    for (std::size_t k = 0; k < TEphDataDlg::kReferenceBodies.size(); ++k) {
        if (TEphDataDlg::kReferenceBodies[k] != id) continue;
        refObject_ = id;
        filling_ = true;
        reference_->setCurrentIndex(static_cast<int>(k));
        filling_ = false;
        return;
    }
}

void TWizardDlg::RebuildReferenceList()
{
    filling_ = true;
    const int pos = reference_->currentIndex();
    reference_->clear();
    for (std::int32_t id : TEphDataDlg::kMajorBodies) reference_->addItem(Q(eph_.BodyName(id)));
    for (int k = 0; k < 3; ++k)
        reference_->addItem(QStringLiteral("Small Body %1 (").arg(k + 1) + SmallBodyName(SmallBody(k)) +
                            QLatin1Char(')'));
    for (int k = 0; k < 3; ++k)
        reference_->addItem(QStringLiteral("Fixed Star %1 (").arg(k + 1) + Q(FixedStar(k).Name()) + QLatin1Char(')'));
    reference_->setCurrentIndex(pos >= 0 ? pos : 0);
    filling_ = false;
}

void TWizardDlg::SetBodies(TBodySet bodies)
{
    bodies_ = bodies;
    RefreshMajorList();
}

void TWizardDlg::SetAvailableBodies(TBodySet available)
{
    available_ = available;
    RefreshMajorList();
}

void TWizardDlg::RefreshMajorList()
{
    filling_ = true;
    for (std::int32_t id : TEphDataDlg::kMajorBodies) {
        QListWidgetItem* item = MajorItem(*major_, id);
        item->setCheckState(BodyInSet(bodies_, id) ? Qt::Checked : Qt::Unchecked);
        SetItemEnabled(item, BodyInSet(available_, id));
    }
    filling_ = false;
    UpdateButtons();
}

void TWizardDlg::SetTimeData(const TTimeDlgData& d)
{
    timeFrame_->SetData(d);
}

TTimeDlgData TWizardDlg::TimeData() const
{
    return timeFrame_->Data();
}

void TWizardDlg::SetObserver(const TObserverData& observer)
{
    observer_->Assign(observer);
    RefreshObserverGrid();
}

void TWizardDlg::SetLocalCalendar(std::int32_t type)
{
    localCalendar_ = type;
    RefreshObserverGrid();
    UpdateLocalCalendarItem();
}

void TWizardDlg::SetAddInfo(int item, bool flag)
{
    if (QListWidgetItem* i = addInfo_->item(item)) i->setCheckState(flag ? Qt::Checked : Qt::Unchecked);
}

bool TWizardDlg::AddInfo(int item) const
{
    const QListWidgetItem* i = addInfo_->item(item);
    return i != nullptr && i->checkState() == Qt::Checked && ItemEnabled(i);
}

void TWizardDlg::SetCreateStarChart(bool flag)
{
    starChart_->setChecked(flag);
}

bool TWizardDlg::CreateStarChart() const
{
    return starChart_->isEnabled() && starChart_->isChecked();
}

void TWizardDlg::SetCreate3DView(bool flag)
{
    view3D_->setChecked(flag);
}

bool TWizardDlg::Create3DView() const
{
    return view3D_->isEnabled() && view3D_->isChecked();
}

// ---- pages ----

void TWizardDlg::RefreshObserverGrid()
{
    const TObserverData& o = *observer_;
    const QString values[6] = {Q(o.Place()),
                               Q(FormatLatitude(RadToDMS(o.GeoLatitude()))),
                               Q(FormatLongitude(RadToDMS(o.GeoLongitude()))),
                               ElevationText(o.GeoElevation()),
                               ZoneText(o.StdTimeZone()),
                               LocalCalendarText(localCalendar_)};
    for (int r = 0; r < 6; ++r) observerGrid_->item(r, 1)->setText(values[r]);
}

void TWizardDlg::UpdateLocalCalendarItem()
{
    SetItemEnabled(addInfo_->item(gcLocalCalendar), localCalendar_ != 0);
}

void TWizardDlg::UpdateOptions()
{
    const TEphType t = static_cast<TEphType>(type_);
    starChart_->setEnabled(IsApparentPlace(t));
    view3D_->setEnabled(viewerAvailable_ && IsPositional(t));
    if (!starChart_->isEnabled()) starChart_->setChecked(false);
    if (!view3D_->isEnabled()) view3D_->setChecked(false);
}

void TWizardDlg::UpdateQuantityNext()
{
    UpdateButtons();
}

bool TWizardDlg::NextEnabled() const
{
    switch (CurrentPage()) {
        case wpEphemerisData:
            return Quantities() != 0;
        case wpBodies:
            return bodies_ != 0;
        case wpMiscellaneous:
            return false;
        default:
            return true;
    }
}

int TWizardDlg::CurrentPage() const
{
    return pages_->currentIndex();
}

void TWizardDlg::UpdateButtons()
{
    const int page = CurrentPage();
    const bool last = page == wpMiscellaneous;
    buttons_[wbToStart]->setVisible(!last);
    buttons_[wbToLast]->setVisible(!last);
    buttons_[wbNext]->setVisible(!last);
    buttons_[wbFinish]->setVisible(last);
    buttons_[wbToStart]->setEnabled(page > wpEphemerisData);
    buttons_[wbBack]->setEnabled(page > wpEphemerisData);
    buttons_[wbNext]->setEnabled(NextEnabled());
    buttons_[wbToLast]->setEnabled(NextEnabled());
    buttons_[wbFinish]->setEnabled(last);
    // Enter presses Next, and Finish on the last page.
    buttons_[wbNext]->setDefault(!last);
    buttons_[wbFinish]->setDefault(last);
}

void TWizardDlg::GoTo(int page)
{
    pages_->setCurrentIndex(page);
    title_->setText(PageTitle(page));
    subtitle_->setText(PageSubtitle(page));
    subtitle_->setVisible(!PageSubtitle(page).isEmpty());
    for (int p = 0; p < wpCount; ++p) {
        QLabel* step = steps_[static_cast<std::size_t>(p)];
        QFont f = step->font();
        f.setBold(p == page);
        step->setFont(f);
        step->setEnabled(true);
    }
    if (page == wpObserver) RefreshObserverGrid();
    UpdateButtons();
}

bool TWizardDlg::LeaveTimePage()
{
    const QString message = timeFrame_->Check();
    if (message.isEmpty()) return true;
    Message(message);
    return false;
}

bool TWizardDlg::Next()
{
    const int page = CurrentPage();
    if (page >= wpMiscellaneous || !NextEnabled()) return false;
    if (page == wpTime && !LeaveTimePage()) return false;
    UpdateLocalCalendarItem();
    if (page == wpEphemerisData) {
        // The type's bodies and preset; the views the type allows.
        SetAvailableBodies(AvailableBodiesOf(type_));
        SetBodies(PresetBodies(type_));
        UpdateOptions();
    }
    GoTo(page + 1);
    return true;
}

bool TWizardDlg::Back()
{
    const int page = CurrentPage();
    if (page <= wpEphemerisData) return false;
    if (page == wpTime && !LeaveTimePage()) return false;
    GoTo(page - 1);
    return true;
}

void TWizardDlg::ToStartPage()
{
    while (CurrentPage() > wpEphemerisData && Back()) {
    }
}

void TWizardDlg::ToLastPage()
{
    while (CurrentPage() < wpMiscellaneous && Next()) {
    }
}

bool TWizardDlg::Finish()
{
    if (CurrentPage() != wpMiscellaneous) return false;
    // At least one chosen body the type can calculate: offered, and for a
    // small body or a star, holding an object.
    bool any = false;
    for (std::int32_t id = 0; id < kBodyCount && !any; ++id) {
        if (!BodyInSet(bodies_, id) || !BodyInSet(available_, id)) continue;
        if (IsSmallBody(id))
            any = SmallBody(id - bSmallBody1).Assigned;
        else if (IsFixStar(id))
            any = !FixedStar(id - bFixStar1).Name().empty();
        else
            any = true;
    }
    if (!any) {
        Message(QStringLiteral("None of the chosen bodies can be calculated for this ephemeris type."));
        return false;
    }
    QDialog::accept();
    return true;
}

void TWizardDlg::accept()
{
    Finish();
}

void TWizardDlg::MoreCommand()
{
    TBodySelectionDlg dlg(this);
    dlg.ShowMessage = ShowMessage;
    dlg.SelectSmallBody = SelectSmallBody;
    dlg.SelectFixedStar = SelectFixedStar;
    dlg.SmallBodyButton().setEnabled(static_cast<bool>(SelectSmallBody));
    dlg.FixedStarButton().setEnabled(static_cast<bool>(SelectFixedStar));
    for (int k = 0; k < 3; ++k) {
        dlg.FixedStar(k).Assign(FixedStar(k));
        dlg.SmallBody(k).Assign(SmallBody(k));
    }
    dlg.RefreshEntries();
    dlg.SetAvailableBodies(available_);
    dlg.SetBodies(bodies_);
    const bool ok = ExecBodySelection ? ExecBodySelection(dlg) : dlg.exec() == QDialog::Accepted;
    if (!ok) return;
    for (int k = 0; k < 3; ++k) {
        FixedStar(k).Assign(dlg.FixedStar(k));
        SmallBody(k).Assign(dlg.SmallBody(k));
    }
    SetBodies(dlg.Bodies());
    RebuildReferenceList();
}

void TWizardDlg::ChangeObserverCommand()
{
    if (!SelectObserver) return;
    TObserverData chosen;
    chosen.Assign(*observer_);
    std::int32_t calendar = localCalendar_;
    double reform = reform_;
    if (!SelectObserver(chosen, calendar, reform)) return;
    observer_->Assign(chosen);
    localCalendar_ = calendar;
    reform_ = reform;
    RefreshObserverGrid();
}

}  // namespace mv
