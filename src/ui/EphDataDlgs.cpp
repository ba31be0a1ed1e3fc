#include "ui/EphDataDlgs.hpp"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>
#include <exception>

#include "engine/Observer.hpp"
#include "sources/DEDirectory.hpp"
#include "sources/DEEphemeris.hpp"
#include "sources/DEFileSource.hpp"
#include "sources/FixStar.hpp"
#include "sources/SBECS.hpp"
#include "ui/CheckListItems.hpp"
#include "ui/ObserverDlgs.hpp"

namespace mv {

namespace {

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

}  // namespace

TEphDataDlg::TEphDataDlg(TEphemeris& eph, QWidget* parent)
    : QDialog(parent),
      eph_(eph),
      sources_(new QComboBox),
      sourceNote_(new QLabel),
      modes_(new QComboBox),
      columns_(new QListWidget),
      reference_(new QComboBox),
      major_(new QListWidget),
      small_(new QListWidget),
      stars_list_(new QListWidget),
      smallButton_(new QPushButton(QStringLiteral("Select small body object"))),
      starButton_(new QPushButton(QStringLiteral("Select fixed star")))
{
    setWindowTitle(QStringLiteral("Ephemeris data"));
    for (std::size_t k = 0; k < 3; ++k) {
        bodies_[k] = std::make_unique<TSBEC>();
        stars_[k] = std::make_unique<TFixStar>();
    }
    for (std::int32_t m = 0; m < kEphModeCount; ++m) modes_->addItem(Q(std::string(EphModeListCaption(m))));
    modes_->setObjectName(QStringLiteral("CBModes"));
    sources_->setObjectName(QStringLiteral("CBSources"));
    sourceNote_->setObjectName(QStringLiteral("LSourceNote"));
    sourceNote_->setWordWrap(true);
    columns_->setObjectName(QStringLiteral("CLBColumns"));
    reference_->setObjectName(QStringLiteral("CBReference"));
    major_->setObjectName(QStringLiteral("CLBMajor"));
    for (std::int32_t c = 0; c < kColumnCount; ++c) AddCheckItem(columns_, QString(), c);
    for (std::int32_t id : kMajorBodies) AddCheckItem(major_, Q(std::string(GenericBodyName(id))), id);
    for (std::int32_t k = 0; k < 3; ++k) {
        AddCheckItem(small_, QString(), bSmallBody1 + k);
        AddCheckItem(stars_list_, QString(), bFixStar1 + k);
    }

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Ephemeris type ")));
    left->addWidget(modes_);
    auto* quantities = new QGroupBox(QStringLiteral("Quantities"));
    (new QVBoxLayout(quantities))->addWidget(columns_);
    left->addWidget(quantities);
    auto* sep = new QGroupBox(QStringLiteral("Angular separation"));
    auto* sepLayout = new QVBoxLayout(sep);
    sepLayout->addWidget(new QLabel(QStringLiteral("Reference object")));
    sepLayout->addWidget(reference_);
    left->addWidget(sep);
    top->addLayout(left);
    auto* bodyBox = new QGroupBox(QStringLiteral("Body selection"));
    auto* bodyLayout = new QVBoxLayout(bodyBox);
    bodyLayout->addWidget(major_);
    bodyLayout->addWidget(small_);
    bodyLayout->addWidget(smallButton_);
    bodyLayout->addWidget(stars_list_);
    bodyLayout->addWidget(starButton_);
    small_->setMaximumHeight(64);
    stars_list_->setMaximumHeight(64);
    top->addWidget(bodyBox);
    layout->addLayout(top);
    auto* observerBox = new QHBoxLayout;
    observerLabel_ = new QLabel;
    observerLabel_->setObjectName(QStringLiteral("LObserver"));
    observerButton_ = new QPushButton(QStringLiteral("Observer..."));
    observerButton_->setObjectName(QStringLiteral("BtnObserver"));
    observerButton_->setAutoDefault(false);
    observerBox->addWidget(observerLabel_, 1);
    observerBox->addWidget(observerButton_);
    layout->addLayout(observerBox);
    connect(observerButton_, &QPushButton::clicked, this, &TEphDataDlg::OnSelectObserver);
    auto* sourceBox = new QGroupBox(QStringLiteral("Planetary ephemeris"));
    auto* sourceLayout = new QVBoxLayout(sourceBox);
    sourceLayout->addWidget(sources_);
    sourceLayout->addWidget(sourceNote_);
    layout->addWidget(sourceBox);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(modes_, &QComboBox::currentIndexChanged, this, [this](int m) {
        if (!filling_ && m >= 0) ChooseMode(m);
    });
    for (QListWidget* l : {major_, small_, stars_list_})
        connect(l, &QListWidget::itemChanged, this, &TEphDataDlg::OnBodyItemChanged);
    connect(starButton_, &QPushButton::clicked, this, &TEphDataDlg::OnSelectStar);
    connect(smallButton_, &QPushButton::clicked, this, &TEphDataDlg::OnSelectSmallBody);
    connect(stars_list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { OnSelectStar(); });
    connect(small_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { OnSelectSmallBody(); });
}

TEphDataDlg::~TEphDataDlg() = default;

void TEphDataDlg::Message(const QString& text)
{
    if (ShowMessage)
        ShowMessage(text);
    else
        QMessageBox::information(this, QStringLiteral("Miravel Ephemeris"), text);
}

QListWidgetItem* TEphDataDlg::BodyItem(std::int32_t id) const
{
    if (IsSmallBody(id)) return small_->item(id - bSmallBody1);
    if (IsFixStar(id)) return stars_list_->item(id - bFixStar1);
    for (int i = 0; i < major_->count(); ++i)
        if (major_->item(i)->data(Qt::UserRole).toInt() == id) return major_->item(i);
    return nullptr;
}

namespace {

// Item data of the ephemeris list: DE number and format.
QVariant SourceData(std::int32_t de, TDEFormat format)
{
    return QVariant(QList<QVariant>{de, static_cast<int>(format)});
}

QString SpanText(double first, double last)
{
    return Q(DEDateText(first)) + QStringLiteral(" .. ") + Q(DEDateText(last));
}

QString OneLine(std::string text)
{
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, " ");
    return Q(text);
}

}  // namespace

void TEphDataDlg::FillSources()
{
    const TDEDirectory found = ScanDEDirectory(eph_.DataDir());
    const TDEEphemeris& current = eph_.Source();
    const bool wasBlocked = sources_->blockSignals(true);
    sources_->clear();
    sources_->addItem(QStringLiteral("DE404 (built-in series)"), SourceData(404, TDEFormat::Binary));
    int selected = 0;
    for (const TDEVersion& v : found.Versions) {
        if (!v.Available) continue;
        sources_->addItem(Q(v.Caption()) + QStringLiteral("   ") + SpanText(v.FirstJD, v.LastJD),
                          SourceData(v.DENumber, v.Format));
        if (v.DENumber == current.DENumber && (v.Format == TDEFormat::SPK) == current.Kernel)
            selected = sources_->count() - 1;
    }
    if (current.DENumber != 404 && selected == 0) {
        // The engine's source, though its files are no longer listed.
        TDEVersion v;
        v.DENumber = current.DENumber;
        v.Format = current.Kernel ? TDEFormat::SPK : TDEFormat::Binary;
        sources_->addItem(Q(v.Caption()) + QStringLiteral("   ") + SpanText(current.FirstJD, current.LastJD),
                          SourceData(v.DENumber, v.Format));
        selected = sources_->count() - 1;
    }
    sources_->setCurrentIndex(selected);
    sources_->blockSignals(wasBlocked);

    QString note = QStringLiteral("JPL files in ") + Q(found.Directory.empty() ? std::string(".") : found.Directory);
    for (const TDEVersion& v : found.Versions)
        if (!v.Available)
            note += QStringLiteral("\n") + Q(v.Caption()) +
                    QStringLiteral(": not usable, files of the old installation (unxp*.") +
                    QString::number(v.DENumber) + QStringLiteral(") missing");
    problems_.clear();
    for (const TDEFileProblem& p : found.Problems)
        problems_ += (problems_.isEmpty() ? QString() : QStringLiteral("\n")) +
                     Q(p.File.substr(found.Directory.size())) + QStringLiteral(": ") + OneLine(p.Message);
    if (!problems_.isEmpty()) note += QStringLiteral("\nNot readable:\n") + problems_;
    sourceNote_->setText(note);
}

QString TEphDataDlg::SourceProblems() const
{
    return problems_;
}

void TEphDataDlg::LoadFrom(TBodySet bodies, std::uint16_t columns)
{
    FillSources();
    originalMode_ = eph_.EphMode();
    originalObsolete_ = eph_.NeedsRecalculation();
    filling_ = true;
    for (std::size_t k = 0; k < 3; ++k) {
        bodies_[k]->Assign(*eph_.SmallBody(bSmallBody1 + static_cast<std::int32_t>(k)));
        stars_[k]->Assign(*eph_.FixedStar(bFixStar1 + static_cast<std::int32_t>(k)));
    }
    RefreshEntries();
    for (std::int32_t c = 0; c < kColumnCount; ++c)
        columns_->item(c)->setCheckState(((columns >> c) & 1u) != 0 ? Qt::Checked : Qt::Unchecked);
    for (std::int32_t id = 0; id < kBodyCount; ++id)
        if (QListWidgetItem* item = BodyItem(id))
            item->setCheckState(BodyInSet(bodies, id) ? Qt::Checked : Qt::Unchecked);
    modes_->setCurrentIndex(eph_.EphMode());
    filling_ = false;
    // The reference list's position from the reference object (EMB keeps it).
    RebuildReference();
    for (std::size_t k = 0; k < kReferenceBodies.size(); ++k)
        if (kReferenceBodies[k] == eph_.RefObject()) reference_->setCurrentIndex(static_cast<int>(k));
    ChooseMode(eph_.EphMode());
    SelectFixedStar ? starButton_->setEnabled(true) : starButton_->setEnabled(false);
    SelectSmallBody ? smallButton_->setEnabled(true) : smallButton_->setEnabled(false);
    observer_ = std::make_unique<TObserverData>();
    observer_->Assign(eph_.Observer());
    observerChosen_ = false;
    observerLabel_->setText(QStringLiteral("Observer: ") + ObserverText());
    observerLabel_->setVisible(static_cast<bool>(SelectObserver));
    observerButton_->setVisible(static_cast<bool>(SelectObserver));
}

QString TEphDataDlg::ObserverText() const
{
    return Q(observer_ ? observer_->Place() : eph_.Observer().Place());
}

void TEphDataDlg::OnSelectObserver()
{
    if (!SelectObserver) return;
    if (!observer_) {
        observer_ = std::make_unique<TObserverData>();
        observer_->Assign(eph_.Observer());
    }
    std::int32_t calendar = eph_.LocalCalendar();
    double reform = 0;
    if (!SelectObserver(*observer_, calendar, reform)) return;
    observerChosen_ = true;
    observerCalendar_ = calendar;
    observerReform_ = reform;
    observerLabel_->setText(QStringLiteral("Observer: ") + ObserverText());
}

void TEphDataDlg::ChooseMode(std::int32_t mode)
{
    if (mode < 0 || mode >= kEphModeCount) return;
    eph_.SetEphMode(mode);
    filling_ = true;
    if (modes_->currentIndex() != mode) modes_->setCurrentIndex(mode);
    for (std::int32_t c = 0; c < kColumnCount; ++c) {
        QListWidgetItem* item = columns_->item(c);
        const QString caption = Q(eph_.ColumnCaption(c));
        item->setText(caption);
        if (caption.isEmpty()) item->setCheckState(Qt::Unchecked);
        SetItemEnabled(item, !caption.isEmpty());
    }
    const TBodySet available = eph_.AvailableBodies();
    for (std::int32_t id = 0; id < kBodyCount; ++id)
        if (QListWidgetItem* item = BodyItem(id)) SetItemEnabled(item, BodyInSet(available, id));
    reference_->setEnabled(IsPositional(eph_.EphType()));
    filling_ = false;
    UpdateStates();
}

void TEphDataDlg::SetColumnTicked(std::int32_t col, bool flag)
{
    QListWidgetItem* item = columns_->item(col);
    if (item != nullptr && (item->flags() & Qt::ItemIsEnabled)) item->setCheckState(flag ? Qt::Checked : Qt::Unchecked);
}

bool TEphDataDlg::ColumnTicked(std::int32_t col) const
{
    return columns_->item(col)->checkState() == Qt::Checked;
}
bool TEphDataDlg::ColumnEnabled(std::int32_t col) const
{
    return (columns_->item(col)->flags() & Qt::ItemIsEnabled) != 0;
}

void TEphDataDlg::SetBodyTicked(std::int32_t id, bool flag)
{
    if (QListWidgetItem* item = BodyItem(id)) item->setCheckState(flag ? Qt::Checked : Qt::Unchecked);
}

bool TEphDataDlg::BodyTicked(std::int32_t id) const
{
    const QListWidgetItem* item = BodyItem(id);
    return item != nullptr && item->checkState() == Qt::Checked;
}

bool TEphDataDlg::BodyEnabled(std::int32_t id) const
{
    const QListWidgetItem* item = BodyItem(id);
    return item != nullptr && (item->flags() & Qt::ItemIsEnabled) != 0;
}

bool TEphDataDlg::ReferenceEnabled() const
{
    return reference_->isEnabled();
}
bool TEphDataDlg::OkEnabled() const
{
    return ok_->isEnabled();
}

std::int32_t TEphDataDlg::ReferenceBody() const
{
    const int pos = reference_->currentIndex();
    if (pos < 0 || pos >= static_cast<int>(kReferenceBodies.size())) return kReferenceBodies[0];
    return kReferenceBodies[static_cast<std::size_t>(pos)];
}

void TEphDataDlg::RefreshEntries()
{
    const bool was = filling_;
    filling_ = true;
    for (int k = 0; k < 3; ++k) {
        const TSBEC& b = *bodies_[static_cast<std::size_t>(k)];
        small_->item(k)->setText(QStringLiteral("%1: ").arg(k + 1) +
                                 (b.Assigned ? Q(b.Name) : QStringLiteral("not assigned")));
        stars_list_->item(k)->setText(QStringLiteral("%1: ").arg(k + 1) +
                                      Q(stars_[static_cast<std::size_t>(k)]->Name()));
    }
    filling_ = was;
}

void TEphDataDlg::RebuildReference()
{
    const int pos = reference_->currentIndex();
    const bool was = reference_->blockSignals(true);
    reference_->clear();
    for (std::int32_t id : kMajorBodies) reference_->addItem(Q(eph_.BodyName(id)));
    for (int k = 0; k < 3; ++k) {
        const TSBEC& b = *bodies_[static_cast<std::size_t>(k)];
        reference_->addItem(QStringLiteral("Small Body %1 (").arg(k + 1) +
                            (b.Assigned ? Q(b.Name) : QStringLiteral("not assigned")) + QLatin1Char(')'));
    }
    for (int k = 0; k < 3; ++k)
        reference_->addItem(QStringLiteral("Fixed Star %1 (").arg(k + 1) +
                            Q(stars_[static_cast<std::size_t>(k)]->Name()) + QLatin1Char(')'));
    reference_->setCurrentIndex(pos >= 0 ? pos : 0);
    reference_->blockSignals(was);
}

void TEphDataDlg::UpdateStates()
{
    bool any = false;
    for (std::int32_t id = 0; id < kBodyCount && !any; ++id) any = BodyTicked(id);
    ok_->setEnabled(any);
}

void TEphDataDlg::OnBodyItemChanged(QListWidgetItem* item)
{
    if (filling_) return;
    const std::int32_t id = item->data(Qt::UserRole).toInt();
    if (id >= bSmallBody1 && id <= bSmallBody3 && item->checkState() == Qt::Checked &&
        !bodies_[static_cast<std::size_t>(id - bSmallBody1)]->Assigned) {
        filling_ = true;
        item->setCheckState(Qt::Unchecked);
        filling_ = false;
        Message(QStringLiteral("An unassigned object can not be selected."));
    }
    UpdateStates();
}

bool TEphDataDlg::AssignFixedStar(int entry, const TFixStar& star)
{
    if (entry < 0 || entry > 2) return false;
    bool taken = false;
    bool duplicate = false;
    for (int k = 0; k < 3; ++k)
        if (k != entry && stars_[static_cast<std::size_t>(k)]->Name() == star.Name()) duplicate = true;
    if (duplicate) {
        Message(QStringLiteral("The selected object (") + Q(star.Name()) + QStringLiteral(") is already in list."));
    } else {
        stars_[static_cast<std::size_t>(entry)]->Assign(star);
        RefreshEntries();
        stars_list_->item(entry)->setCheckState(Qt::Checked);
        taken = true;
    }
    RebuildReference();
    UpdateStates();
    return taken;
}

bool TEphDataDlg::AssignSmallBody(int entry, const TSBEC& body)
{
    if (entry < 0 || entry > 2) return false;
    bool taken = false;
    bool duplicate = false;
    for (int k = 0; k < 3; ++k)
        if (k != entry && bodies_[static_cast<std::size_t>(k)]->Assigned &&
            bodies_[static_cast<std::size_t>(k)]->Name == body.Name)
            duplicate = true;
    if (duplicate) {
        Message(QStringLiteral("The selected object (") + Q(body.Name) + QStringLiteral(") is already in list."));
    } else {
        bodies_[static_cast<std::size_t>(entry)]->Assign(body);
        RefreshEntries();
        if (bodies_[static_cast<std::size_t>(entry)]->Assigned) small_->item(entry)->setCheckState(Qt::Checked);
        taken = true;
    }
    RebuildReference();
    UpdateStates();
    return taken;
}

void TEphDataDlg::OnSelectStar()
{
    if (!SelectFixedStar) return;
    const int entry = std::max(stars_list_->currentRow(), 0);
    TFixStar star;
    star.Assign(*stars_[static_cast<std::size_t>(entry)]);
    if (SelectFixedStar(star)) AssignFixedStar(entry, star);
}

void TEphDataDlg::OnSelectSmallBody()
{
    if (!SelectSmallBody) return;
    const int entry = std::max(small_->currentRow(), 0);
    TSBEC body;
    body.Assign(*bodies_[static_cast<std::size_t>(entry)]);
    if (SelectSmallBody(body)) AssignSmallBody(entry, body);
}

void TEphDataDlg::StoreTo(TBodySet& bodies, std::uint16_t& columns)
{
    const QList<QVariant> chosen = sources_->currentData().toList();
    if (chosen.size() == 2) {
        try {
            eph_.SetPlanetarySource(chosen[0].toInt(), static_cast<TDEFormat>(chosen[1].toInt()), eph_.DataDir());
        } catch (const std::exception& e) {
            std::string text = ErrorWithCauses(e);
            for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, "\n");
            Message(Q(text));
        }
    }
    eph_.SetEphMode(modes_->currentIndex());
    columns = 0;
    for (std::int32_t c = 0; c < kColumnCount; ++c)
        if (ColumnTicked(c) && ColumnEnabled(c)) columns = static_cast<std::uint16_t>(columns | (1u << c));
    eph_.SetRefObject(ReferenceBody());
    bodies = 0;
    for (std::int32_t id = 0; id < kBodyCount; ++id)
        if (BodyTicked(id)) bodies |= 1u << id;
    const std::uint16_t cols = columns != 0 ? columns : 1u;
    auto applyMatrix = [&] {
        for (std::int32_t id = 0; id < kBodyCount; ++id)
            for (std::int32_t c = 0; c < kColumnCount; ++c)
                eph_.SetSelected(id, c, BodyInSet(bodies, id) && ((cols >> c) & 1u) != 0);
    };
    applyMatrix();
    for (std::size_t k = 0; k < 3; ++k) {
        eph_.FixedStar(bFixStar1 + static_cast<std::int32_t>(k))->Assign(*stars_[k]);
        eph_.SmallBody(bSmallBody1 + static_cast<std::int32_t>(k))->Assign(*bodies_[k]);
    }
    applyMatrix();
    if (observerChosen_ && observer_) ApplyChosenPlace(eph_, *observer_, observerCalendar_, observerReform_);
    eph_.SetNeedsRecalculation(true);
}

void TEphDataDlg::Restore()
{
    eph_.SetEphMode(originalMode_);
    // The obsolete state from before the dialog (a run still owed stays owed).
    eph_.SetNeedsRecalculation(originalObsolete_);
}

}  // namespace mv
