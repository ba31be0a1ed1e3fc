#include "ui/StarChartFrms.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "common/Constants.hpp"
#include "databases/BrightStars.hpp"
#include "engine/ApparentPlace.hpp"
#include "engine/Ephemeris.hpp"
#include "starchart/StarChart.hpp"
#include "store/FreeBase.hpp"
#include "time/DateTimeList.hpp"
#include "time/DeltaT.hpp"
#include "time/JulianDate.hpp"
#include "time/TextFormats.hpp"
#include "ui/PanePictures.hpp"
#include "ui/StarChartDlgs.hpp"
#include "ui/StatusTexts.hpp"

namespace mv {

namespace {

constexpr int kReportWidth = 1200;
constexpr int kFollowDelayMs = 400;
// The chart bodies in the create dialog's order: Sun, Mercury, Venus, Moon,
// Mars .. Pluto, then the small bodies.
constexpr int kDialogOrder[] = {10, 0, 1, 9, 3, 4, 5, 6, 7, 8, 14, 15, 16};
constexpr double kDegToRadD = 3.14159265358979323846 / 180.0;

QString Qs(const std::string& s)
{
    return QString::fromStdString(s);
}

QString DegreesText(double deg)
{
    return Qs(FormatDMS(RadToDMS(static_cast<Extended>(deg) * kDegToRadD), 0)).trimmed();
}

QString HoursText(double deg)
{
    return Qs(FormatHMS(RadToHMS(static_cast<Extended>(deg) * kDegToRadD), 0)).trimmed();
}

// A DMS text in degrees [0, 360); false when it does not parse.
bool ParseDegrees(const QString& text, double& deg)
{
    try {
        const TAngleRec r = ParseDMS(text.toStdString());
        double d = static_cast<double>(DMSToRad(r)) / kDegToRadD;
        if (d < 0) d += 360;
        deg = d;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool ParseHours(const QString& text, double& deg)
{
    try {
        const TAngleRec r = ParseHMS(text.toStdString());
        double d = static_cast<double>(HMSToRad(r)) / kDegToRadD;
        if (d < 0) d += 360;
        deg = d;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

double AngularDistance(double lon1, double lat1, double lon2, double lat2)
{
    const double c = std::sin(lat1 * kDegToRadD) * std::sin(lat2 * kDegToRadD) +
                     std::cos(lat1 * kDegToRadD) * std::cos(lat2 * kDegToRadD) * std::cos((lon1 - lon2) * kDegToRadD);
    return std::acos(std::clamp(c, -1.0, 1.0)) / kDegToRadD;
}

// Field of view text of the create dialog, clamped silently.
double ReadFieldOfView(const QString& text, double fallback)
{
    double d = 0;
    if (!ParseDegrees(text, d)) return fallback;
    return std::clamp(d, 2.0, 180.0);
}

// The size (arcminutes) of a deep-sky object's kind; 0 when it has none.
double DeepSkySize(const TDeepSkyObject& o)
{
    if (auto* c = dynamic_cast<const TOpenCluster*>(&o)) return static_cast<double>(c->Size);
    if (auto* g = dynamic_cast<const TGlobularCluster*>(&o)) return static_cast<double>(g->Size);
    if (auto* x = dynamic_cast<const TGalaxy*>(&o)) return static_cast<double>(x->Size);
    if (auto* k = dynamic_cast<const TGalaxyCluster*>(&o)) return static_cast<double>(k->Size);
    if (auto* n = dynamic_cast<const TPlanetaryNebula*>(&o)) return static_cast<double>(n->Size);
    if (auto* m = dynamic_cast<const TNebula*>(&o)) return static_cast<double>(m->Size);
    return 0;
}

}  // namespace

// ---- the drawing area --------------------------------------------------------------

class TStarChartPaintBox : public QWidget {
public:
    explicit TStarChartPaintBox(TStarChartFrm& frm) : QWidget(&frm), frm_(frm)
    {
        setMouseTracking(true);
        setMinimumSize(60, 60);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setContextMenuPolicy(Qt::DefaultContextMenu);
    }
    QRect band;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QImage& img = frm_.chart_->BodyLayer();
        if (img.isNull() || img.size() != size())
            p.fillRect(rect(), QColor::fromRgb(frm_.chart_->ItemColor(chartitem::Background)));
        if (!img.isNull()) p.drawImage(0, 0, img);
        if (band.isValid()) {
            p.setPen(QPen(QColor(0xFF, 0, 0), 1));
            p.drawRect(band);
        }
    }
    void resizeEvent(QResizeEvent*) override
    {
        if (frm_.chart_->DrawingEnabled) frm_.chart_->Redraw(size());
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && frm_.HasData()) {
            start_ = e->position().toPoint();
            dragging_ = true;
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        const QPoint p = e->position().toPoint();
        frm_.MouseAt(p);
        if (dragging_ && (e->buttons() & Qt::LeftButton)) {
            band = QRect(start_, p).normalized();
            update();
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (!dragging_ || e->button() != Qt::LeftButton) return;
        dragging_ = false;
        band = QRect();
        if (!frm_.RubberBand(start_, e->position().toPoint())) update();
    }
    void wheelEvent(QWheelEvent* e) override
    {
        const TEphemeris* eph = frm_.eph_;
        if (eph == nullptr || !frm_.GoToRow) return;
        const TDateTimeList& list = eph->DateTimeList();
        const std::int32_t row = eph->GridRowIndex();
        const int dy = e->angleDelta().y();
        if (dy < 0 && row < list.LastIndex())
            frm_.GoToRow(row + 1);
        else if (dy > 0 && row > list.FirstIndex())
            frm_.GoToRow(row - 1);
        e->accept();
    }
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        frm_.MouseAt(e->pos());
        frm_.popup_->exec(e->globalPos());
    }

private:
    TStarChartFrm& frm_;
    QPoint start_;
    bool dragging_ = false;
};

// ---- the pane -------------------------------------------------------------------------

TStarChartFrm::TStarChartFrm(QWidget* parent) : QWidget(parent), chart_(std::make_unique<TStarChart>())
{
    paintBox_ = new TStarChartPaintBox(*this);
    auto* status = new QWidget(this);
    auto* sl = new QHBoxLayout(status);
    sl->setContentsMargins(2, 0, 2, 0);
    sl->setSpacing(2);
    const int widths[6] = {120, 60, 110, 70, 65, 50};
    for (std::size_t n = 0; n < panels_.size(); ++n) {
        auto* l = new QLabel(status);
        l->setFrameShape(QFrame::StyledPanel);
        l->setMinimumWidth(widths[n]);
        l->setObjectName(QStringLiteral("StatusPanel%1").arg(n));
        sl->addWidget(l, n == 5 ? 1 : 0);
        panels_[n] = l;
    }

    // The navigation panel: pan and zoom buttons repeating while held, the
    // field of view.
    auto* nav = new QGroupBox(QStringLiteral("Nav/Zoom"), this);
    nav->setObjectName(QStringLiteral("ControlPanel"));
    auto* nl = new QHBoxLayout(nav);
    nl->setContentsMargins(4, 2, 4, 2);
    auto button = [&](const char* name, const QString& text, void (TStarChartFrm::*slot)(), int delay) {
        auto* b = new QToolButton(nav);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setAutoRepeat(true);
        b->setAutoRepeatDelay(delay);
        b->setAutoRepeatInterval(10);
        if (slot != nullptr) connect(b, &QToolButton::clicked, this, slot);
        nl->addWidget(b);
        return b;
    };
    button("SBIncLatVP", QStringLiteral("\u25B2"), &TStarChartFrm::IncLatitude, 300);
    button("SBDecLatVP", QStringLiteral("\u25BC"), &TStarChartFrm::DecLatitude, 300);
    button("SBIncLonVP", QStringLiteral("\u25C0"), &TStarChartFrm::IncLongitude, 300);
    button("SBDecLonVP", QStringLiteral("\u25B6"), &TStarChartFrm::DecLongitude, 300);
    button("SBZoomIn", QStringLiteral("+"), &TStarChartFrm::ZoomIn, 300);
    button("SBZoomOut", QStringLiteral("-"), &TStarChartFrm::ZoomOut, 300);
    // Go to waits a second before it would repeat (it opens its dialog once a click);
    // TBView opens the view dialog.
    QToolButton* goTo = button("SBGoTo", QStringLiteral("Go to"), nullptr, 1000);
    goTo->setAutoRepeat(false);
    connect(goTo, &QToolButton::clicked, this, [this] { GoToDialog(); });
    QToolButton* view = button("TBView", QStringLiteral("View"), nullptr, 1000);
    view->setAutoRepeat(false);
    connect(view, &QToolButton::clicked, this, [this] { ViewDialog(); });
    auto* fov = new QComboBox(nav);
    fov->setEditable(true);
    fov->setObjectName(QStringLiteral("EViewAngle"));
    for (const char* t : {"180° 00'", "150° 00'", "120° 00'", "90° 00'", "60° 00'", "45° 00'", "30° 00'", "20° 00'",
                          "15° 00'", "10° 00'", "7° 30'", "6° 00'", "5° 00'", "4° 00'", "3° 00'", "2° 00'"})
        fov->addItem(QString::fromUtf8(t));
    eViewAngle_ = fov->lineEdit();
    connect(eViewAngle_, &QLineEdit::editingFinished, this, &TStarChartFrm::ReadViewAngleEdit);
    connect(fov, &QComboBox::textActivated, this, [this] { ReadViewAngleEdit(); });
    nl->addWidget(fov);
    nl->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(nav);
    layout->addWidget(paintBox_, 1);
    layout->addWidget(status);

    popup_ = new QMenu(this);
    QAction* centerHere = popup_->addAction(QStringLiteral("Center here"), this, &TStarChartFrm::CenterHere);
    centerHere->setObjectName(QStringLiteral("actCenterHere"));
    connect(popup_, &QMenu::aboutToShow, this, [this, centerHere] { centerHere->setEnabled(HasData()); });
    popup_->addSeparator();

    followTimer_ = new QTimer(this);
    followTimer_->setSingleShot(true);
    followTimer_->setInterval(kFollowDelayMs);
    connect(followTimer_, &QTimer::timeout, this, &TStarChartFrm::FlushFollow);

    chart_->OnChange = [this] {
        paintBox_->update();
        RefreshStatus();
    };
    chart_->OnProgress = [this](int percent, const std::string& text) { Progress(percent, Qs(text)); };
    chart_->DrawingEnabled = false;
    chart_->ResetFlags();
    chart_->SetView(180, 0, 90);
    chart_->DrawingEnabled = true;
    eViewAngle_->setText(DegreesText(chart_->ViewAngle()));
}

TStarChartFrm::~TStarChartFrm()
{
    chart_->OnChange = nullptr;
    chart_->OnProgress = nullptr;
}

QWidget& TStarChartFrm::PaintBox() const
{
    return *paintBox_;
}

bool TStarChartFrm::HasData() const
{
    return chart_->HasData();
}

std::array<double, 4> TStarChartFrm::ReportInfo() const
{
    return {static_cast<double>(DecimalYearFromJD(chart_->Epoch())), chart_->ViewAngle(), chart_->ViewLongitude(),
            chart_->ViewLatitude()};
}

void TStarChartFrm::Attach(TEphemeris& eph, const std::string& catalogFile)
{
    eph_ = &eph;
    ephMut_ = &eph;
    if (SchemeDir.empty()) SchemeDir = std::filesystem::path(catalogFile).parent_path().string();
    catalogFile_ = catalogFile;
    chart_->AttachEphemeris(&eph);
    const std::filesystem::path dataDir(eph.DataDir());
    chart_->FaintStarFile = (dataDir / "faint.dat").string();
    chart_->DeepSkyFile = (dataDir / "deepsky.dat").string();
}

void TStarChartFrm::Message(const QString& text)
{
    if (ShowMessage)
        ShowMessage(text);
    else
        QMessageBox::information(this, QStringLiteral("Star chart"), text);
}

void TStarChartFrm::EnsureStars()
{
    if (!chart_->StarsLoaded() && !catalogFile_.empty() && std::filesystem::exists(catalogFile_))
        chart_->LoadStars(catalogFile_, 1);
    // The two files are read once, on request: the progress window shows while they load.
    const bool faint = chart_->ItemFlag(chartitem::FaintStars) && chart_->ItemFlag(chartitem::Stars) &&
                       !chart_->FaintStarsLoaded() && std::filesystem::exists(chart_->FaintStarFile);
    const bool deep = chart_->ItemFlag(chartitem::DeepSky) && !chart_->DeepSkyLoaded() &&
                      std::filesystem::exists(chart_->DeepSkyFile);
    if (faint) {
        Progress(0, QStringLiteral("Loading faint stars. Please wait."));
        chart_->LoadFaintStars();
        Progress(deep ? 50 : 100, {});
    }
    if (deep) {
        Progress(faint ? 50 : 0, QStringLiteral("Loading deep sky objects. Please wait."));
        chart_->LoadDeepSkyObjects();
        Progress(100, {});
    }
}

void TStarChartFrm::Progress(int percent, const QString& text)
{
    // Only after the stars were loaded once, and only while the pane shows.
    if (!chart_->StarsLoaded() || !isVisible()) {
        if (progress_ != nullptr) progress_->hide();
        return;
    }
    if (progress_ == nullptr) {
        progress_ = new QWidget(this, Qt::Tool | Qt::WindowStaysOnTopHint);
        progress_->setObjectName(QStringLiteral("ProgressWindow"));
        progress_->setWindowTitle(QStringLiteral("Progress"));
        auto* v = new QVBoxLayout(progress_);
        progressText_ = new QLabel(progress_);
        progressBar_ = new QProgressBar(progress_);
        progressBar_->setRange(0, 100);
        v->addWidget(progressText_);
        v->addWidget(progressBar_);
        progress_->resize(280, 70);
    }
    if (percent >= 100) {
        progress_->hide();
        return;
    }
    if (!text.isEmpty()) progressText_->setText(text);
    progressBar_->setValue(std::clamp(percent, 0, 100));
    if (!progress_->isVisible()) {
        const QPoint centre = mapToGlobal(rect().center());
        progress_->move(centre - QPoint(progress_->width() / 2, progress_->height() / 2));
        progress_->show();
    }
    progress_->repaint();
}

QWidget* TStarChartFrm::ProgressWindow() const
{
    return progress_ != nullptr && progress_->isVisible() ? progress_ : nullptr;
}

// ---- proposals and the create dialog -------------------------------------------------

double TStarChartFrm::ProposedFieldOfView(const TEphemeris& eph, int body)
{
    const TDateTimeList& list = eph.DateTimeList();
    if (list.Count() == 0) return 6;
    const std::int32_t row = std::clamp(eph.GridRowIndex(), list.FirstIndex(), list.LastIndex());
    const double lon0 = static_cast<double>(eph.Value(body, 0, row)),
                 lat0 = static_cast<double>(eph.Value(body, 1, row));
    double largest = 0;
    for (std::int32_t i = list.FirstIndex(); i <= list.LastIndex(); ++i) {
        const double d = AngularDistance(lon0, lat0, static_cast<double>(eph.Value(body, 0, i)),
                                         static_cast<double>(eph.Value(body, 1, i)));
        if (std::isfinite(d)) largest = std::max(largest, d);
    }
    return std::clamp(std::round(2 * largest), 6.0, 45.0);
}

TChartProposal TStarChartFrm::Propose(const TEphemeris& eph)
{
    TChartProposal p;
    p.Horizontal = eph.EphMode() == 6;
    for (int b : kDialogOrder)
        for (int c = 0; c < 12; ++c)
            if (eph.IsSelected(b, c)) {
                p.Bodies.push_back(b);
                break;
            }
    const int column = eph.GridColumnInfo(eph.GridColumn()).Body;
    if (std::find(p.Bodies.begin(), p.Bodies.end(), column) != p.Bodies.end())
        p.Center = column;
    else if (!p.Bodies.empty())
        p.Center = p.Bodies.front();
    p.FieldOfView = ProposedFieldOfView(eph, p.Center);
    const TDateTimeList& list = eph.DateTimeList();
    p.Epoch = list.Count() > 0 ? list.Items(list.FirstIndex() <= 0 && list.LastIndex() >= 0 ? 0 : list.FirstIndex())
                               : kChartDefaultEpoch;
    return p;
}

bool TStarChartFrm::CreateChartDialog()
{
    if (eph_ == nullptr) return false;
    if (!TStarChart::ChartAvailable(*eph_)) {
        Message(QStringLiteral("A star chart needs apparent or topocentric positions of the current results."));
        return false;
    }
    if (eph_->NeedsRecalculation()) {
        Message(QStringLiteral("Obsolete data. Press F9 to recalculate."));
        return false;
    }
    if (eph_->DateTimeList().Count() == 0 || eph_->LastCalculatedIndex() < 0) {
        Message(QStringLiteral("There are no results to chart. Calculate first."));
        return false;
    }
    const TChartProposal prop = Propose(*eph_);
    if (prop.Bodies.empty()) {
        Message(QStringLiteral("None of the chart's bodies (Sun, Moon, planets, small bodies) is calculated."));
        return false;
    }

    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("CreateChartDlg"));
    dlg.setWindowTitle(QStringLiteral("Create star chart"));
    auto* form = new QFormLayout;
    auto* center = new QComboBox(&dlg);
    center->setObjectName(QStringLiteral("CenterToBody"));
    for (int b : prop.Bodies) center->addItem(Qs(eph_->BodyName(b)), b);
    center->setCurrentIndex(
        static_cast<int>(std::find(prop.Bodies.begin(), prop.Bodies.end(), prop.Center) - prop.Bodies.begin()));
    form->addRow(QStringLiteral("Center to body"), center);
    auto* fovEdit = new QLineEdit(DegreesText(prop.FieldOfView), &dlg);
    fovEdit->setObjectName(QStringLiteral("FieldOfView"));
    form->addRow(QStringLiteral("Field of view"), fovEdit);
    QLineEdit* epochEdit = nullptr;
    QListWidget* paths = nullptr;
    QCheckBox *gridEqu = nullptr, *gridHor = nullptr;
    if (!prop.Horizontal) {
        epochEdit = new QLineEdit(QString::number(static_cast<double>(DecimalYearFromJD(prop.Epoch)), 'f', 2), &dlg);
        epochEdit->setObjectName(QStringLiteral("Epoch"));
        form->addRow(QStringLiteral("Epoch"), epochEdit);
        paths = new QListWidget(&dlg);
        paths->setObjectName(QStringLiteral("Paths"));
        for (int b : prop.Bodies) {
            auto* item = new QListWidgetItem(Qs(eph_->BodyName(b)), paths);
            item->setData(Qt::UserRole, b);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(b == prop.Center ? Qt::Checked : Qt::Unchecked);
        }
        auto* pathBox = new QWidget(&dlg);
        auto* pl = new QHBoxLayout(pathBox);
        pl->setContentsMargins(0, 0, 0, 0);
        pl->addWidget(paths, 1);
        auto* allNone = new QVBoxLayout;
        auto* all = new QPushButton(QStringLiteral("A"), pathBox);
        auto* none = new QPushButton(QStringLiteral("N"), pathBox);
        for (auto* b : {all, none}) {
            b->setMaximumWidth(30);
            allNone->addWidget(b);
        }
        allNone->addStretch(1);
        pl->addLayout(allNone);
        auto checkAll = [paths](Qt::CheckState s) {
            for (int i = 0; i < paths->count(); ++i) paths->item(i)->setCheckState(s);
        };
        connect(all, &QPushButton::clicked, &dlg, [checkAll] { checkAll(Qt::Checked); });
        connect(none, &QPushButton::clicked, &dlg, [checkAll] { checkAll(Qt::Unchecked); });
        form->addRow(QStringLiteral("Paths"), pathBox);
        // A typed year counts when its JD lies after the planetary source's
        // first date and not after its last; otherwise the last good value returns.
        auto lastEpoch = std::make_shared<Extended>(prop.Epoch);
        connect(epochEdit, &QLineEdit::editingFinished, &dlg, [this, epochEdit, lastEpoch] {
            bool ok = false;
            const double year = epochEdit->text().trimmed().toDouble(&ok);
            const Extended typed = ok ? JDFromDecimalYear(year) : 0;
            if (ok && typed > eph_->FirstJD() && typed <= eph_->LastJD()) *lastEpoch = typed;
            epochEdit->setText(QString::number(static_cast<double>(DecimalYearFromJD(*lastEpoch)), 'f', 2));
        });
    } else {
        auto* grid = new QGroupBox(QStringLiteral("Grid"), &dlg);
        auto* gl = new QHBoxLayout(grid);
        gridEqu = new QCheckBox(QStringLiteral("Equatorial"), grid);
        gridHor = new QCheckBox(QStringLiteral("Horizontal"), grid);
        gridHor->setChecked(true);
        gl->addWidget(gridEqu);
        gl->addWidget(gridHor);
        form->addRow(grid);
    }
    auto* hold = new QCheckBox(QStringLiteral("Hold centered"), &dlg);
    hold->setObjectName(QStringLiteral("HoldCentered"));
    hold->setChecked(prop.Horizontal);
    form->addRow(hold);
    connect(center, &QComboBox::currentIndexChanged, &dlg, [this, center, fovEdit] {
        fovEdit->setText(DegreesText(ProposedFieldOfView(*eph_, center->currentData().toInt())));
    });
    // "Colors..." and "Options..." work on the dialog's copies, taken back on OK.
    TChartColors colors{};
    TChartFlags flags{};
    for (int n = 0; n < kChartItemCount; ++n) {
        colors[static_cast<std::size_t>(n)] = chart_->ItemColor(n);
        flags[static_cast<std::size_t>(n)] = chart_->ItemFlag(n);
    }
    auto* colorsButton = new QPushButton(QStringLiteral("Colors..."), &dlg);
    colorsButton->setObjectName(QStringLiteral("ColorsButton"));
    auto* optionsButton = new QPushButton(QStringLiteral("Options..."), &dlg);
    optionsButton->setObjectName(QStringLiteral("OptionsButton"));
    for (QPushButton* b : {colorsButton, optionsButton}) b->setAutoDefault(false);
    bool colorsTaken = false;
    connect(colorsButton, &QPushButton::clicked, &dlg, [this, &dlg, &colors, &colorsTaken] {
        TStarChartColorsDlg c(colors, SchemeDir, &dlg);
        c.ShowMessage = [this](const QString& t) { Message(t); };
        if (c.exec() != QDialog::Accepted) return;
        colors = c.Colors();
        colorsTaken = true;
    });
    connect(optionsButton, &QPushButton::clicked, &dlg, [this, &dlg, &flags] {
        TStarChartOptionsDlg o(flags, std::filesystem::exists(chart_->FaintStarFile),
                               std::filesystem::exists(chart_->DeepSkyFile), &dlg);
        if (o.exec() == QDialog::Accepted) flags = o.Flags();
    });
    auto* more = new QHBoxLayout;
    more->addWidget(colorsButton);
    more->addWidget(optionsButton);
    more->addStretch(1);
    form->addRow(more);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    auto* v = new QVBoxLayout(&dlg);
    v->addLayout(form);
    v->addWidget(buttons);
    if (dlg.exec() != QDialog::Accepted) return false;

    const int body = center->currentData().toInt();
    const double fieldOfView = ReadFieldOfView(fovEdit->text(), prop.FieldOfView);
    Extended epoch = kChartDefaultEpoch;
    chart_->DrawingEnabled = false;
    for (int n = 0; n < kChartItemCount; ++n) {
        chart_->SetItemColor(n, colors[static_cast<std::size_t>(n)]);
        chart_->SetItemFlag(n, flags[static_cast<std::size_t>(n)]);
    }
    if (!prop.Horizontal) {
        bool ok = false;
        const double year = epochEdit->text().trimmed().toDouble(&ok);
        const Extended jd = ok ? JDFromDecimalYear(year) : prop.Epoch;
        epoch = jd > eph_->FirstJD() && jd <= eph_->LastJD() ? jd : prop.Epoch;
        for (int i = 0; i < paths->count(); ++i) {
            const int b = paths->item(i)->data(Qt::UserRole).toInt();
            const bool on = paths->item(i)->checkState() == Qt::Checked;
            chart_->Series()[static_cast<std::size_t>(b)].ShowPositions = on;
            if (on) chart_->SetItemFlag(b, true);
        }
    } else {
        chart_->GridMode = (gridEqu->isChecked() ? 1 : 0) | (gridHor->isChecked() ? 2 : 0);
    }
    chart_->HoldCentered = hold->isChecked();
    chart_->DrawingEnabled = true;
    ShowChart(body, epoch, fieldOfView);
    if (colorsTaken && ColorsAccepted) ColorsAccepted();
    return HasData();
}

void TStarChartFrm::ShowChart(int body, Extended epoch, double fieldOfView)
{
    if (eph_ != nullptr && TStarChart::ChartAvailable(*eph_)) {
        if (ShowPane) ShowPane();
        EnsureStars();
        chart_->DrawingEnabled = false;
        chart_->FillPaths();
        chart_->SetEpoch(epoch);
        chart_->SetViewAngle(fieldOfView);
        chart_->InvalidateTimeIndex();
        chart_->SetTimeIndex(eph_->GridRowIndex());
        chart_->CenterOnBody(body);
        chart_->DrawingEnabled = true;
    } else {
        Reset();
    }
    ViewChanged();
}

void TStarChartFrm::Reset()
{
    followTimer_->stop();
    chart_->DrawingEnabled = false;
    // No data: the paths of a detached chart are empty.
    chart_->AttachEphemeris(nullptr);
    chart_->FillPaths();
    for (TStarChart::TSeries& s : chart_->Series()) {
        s.Positions.clear();
        s.Current = TStarChart::TPosition{};
        s.ShowPositions = false;
    }
    if (eph_ != nullptr) chart_->AttachEphemeris(eph_);
    chart_->InvalidateTimeIndex();
    chart_->ResetFlags();
    mouseLon_ = mouseLat_ = 0;
    chart_->SetView(180, 0, 90);
    chart_->DrawingEnabled = true;
    ViewChanged();
}

void TStarChartFrm::AfterCalculation()
{
    if (eph_ == nullptr || !TStarChart::ChartAvailable(*eph_) || !HasData()) {
        Reset();
        return;
    }
    if (!CreateChartDialog()) Reset();
}

void TStarChartFrm::FollowRow()
{
    if (eph_ == nullptr || !HasData()) return;
    if (chart_->HoldCentered || chart_->Horizontal())
        followTimer_->start();
    else
        FlushFollow();
}

void TStarChartFrm::FlushFollow()
{
    followTimer_->stop();
    if (eph_ == nullptr || !HasData()) return;
    chart_->SetTimeIndex(eph_->GridRowIndex());
    RefreshStatus();
}

// ---- view ------------------------------------------------------------------------------

void TStarChartFrm::ViewChanged()
{
    if (chart_->DrawingEnabled) chart_->Redraw(paintBox_->size());
    eViewAngle_->setText(DegreesText(chart_->ViewAngle()));
    RefreshStatus();
}

void TStarChartFrm::RedrawChart()
{
    ViewChanged();
    paintBox_->update();
}

void TStarChartFrm::ZoomIn()
{
    chart_->SetViewAngle(std::max(2.0, chart_->ViewAngle() / 1.1));
    eViewAngle_->setText(DegreesText(chart_->ViewAngle()));
}

void TStarChartFrm::ZoomOut()
{
    chart_->SetViewAngle(std::min(180.0, chart_->ViewAngle() * 1.1));
    eViewAngle_->setText(DegreesText(chart_->ViewAngle()));
}

void TStarChartFrm::IncLatitude()
{
    int lonStep = 0, latStep = 0;
    chart_->GridSteps(lonStep, latStep);
    chart_->SetViewLatitude(chart_->ViewLatitude() + latStep);
}

void TStarChartFrm::DecLatitude()
{
    int lonStep = 0, latStep = 0;
    chart_->GridSteps(lonStep, latStep);
    chart_->SetViewLatitude(chart_->ViewLatitude() - latStep);
}

void TStarChartFrm::IncLongitude()
{
    int lonStep = 0, latStep = 0;
    chart_->GridSteps(lonStep, latStep);
    chart_->SetViewLongitude(chart_->ViewLongitude() + lonStep);
}

void TStarChartFrm::DecLongitude()
{
    int lonStep = 0, latStep = 0;
    chart_->GridSteps(lonStep, latStep);
    chart_->SetViewLongitude(chart_->ViewLongitude() - lonStep);
}

void TStarChartFrm::CenterHere()
{
    if (!HasData()) return;
    chart_->SetView(chart_->ViewAngle(), mouseLat_, mouseLon_);
    ViewChanged();
}

void TStarChartFrm::ReadViewAngleEdit()
{
    double d = 0;
    if (ParseDegrees(eViewAngle_->text(), d)) {
        d = d >= 180 ? 180 : (d <= 2 ? 2 : d);
        if (std::fabs(d - chart_->ViewAngle()) > 1e-9) chart_->SetViewAngle(d);
    }
    eViewAngle_->setText(DegreesText(chart_->ViewAngle()));
}

bool TStarChartFrm::ViewDialog()
{
    const bool hor = chart_->Horizontal();
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("ViewDlg"));
    dlg.setWindowTitle(QStringLiteral("View"));
    auto* form = new QFormLayout;
    double lon = chart_->ViewLongitude(), lat = chart_->ViewLatitude(), fov = chart_->ViewAngle();
    auto* eLon = new QLineEdit(hor ? DegreesText(lon) : HoursText(lon), &dlg);
    auto* eLat = new QLineEdit(DegreesText(lat), &dlg);
    auto* eFov = new QLineEdit(DegreesText(fov), &dlg);
    form->addRow(hor ? QStringLiteral("Azimuth") : QStringLiteral("Right ascension"), eLon);
    form->addRow(hor ? QStringLiteral("Altitude") : QStringLiteral("Declination"), eLat);
    form->addRow(QStringLiteral("Field of view"), eFov);
    auto check = [&]() {
        double d = 0;
        if (!(hor ? ParseDegrees(eLon->text(), d) : ParseHours(eLon->text(), d))) {
            Message(QStringLiteral("Invalid input in right ascension."));
            eLon->setText(hor ? DegreesText(lon) : HoursText(lon));
            eLon->setFocus();
            eLon->selectAll();
            return false;
        }
        lon = d;
        if (!ParseDegrees(eLat->text(), d)) {
            Message(QStringLiteral("Invalid input in declination."));
            eLat->setText(DegreesText(lat));
            eLat->setFocus();
            eLat->selectAll();
            return false;
        }
        lat = d > 180 ? d - 360 : d;
        if (!ParseDegrees(eFov->text(), d)) {
            Message(QStringLiteral("Invalid input."));
            eFov->setText(DegreesText(fov));
            eFov->setFocus();
            eFov->selectAll();
            return false;
        }
        fov = std::clamp(d, 2.0, 180.0);
        return true;
    };
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    connect(buttons, &QDialogButtonBox::accepted, &dlg, [&] {
        if (check()) dlg.accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    auto* v = new QVBoxLayout(&dlg);
    v->addLayout(form);
    v->addWidget(buttons);
    if (dlg.exec() != QDialog::Accepted) return false;
    chart_->SetView(fov, lat, lon);
    ViewChanged();
    return true;
}

bool TStarChartFrm::GoToDialog()
{
    if (eph_ == nullptr) return false;
    TStarChartGoToDlg dlg(*chart_, *eph_, this);
    if (dlg.exec() != QDialog::Accepted) return false;
    chart_->DrawingEnabled = false;
    for (const auto& [body, on] : dlg.Paths()) {
        chart_->Series()[static_cast<std::size_t>(body)].ShowPositions = on;
        if (on) chart_->SetItemFlag(body, true);
    }
    chart_->HoldCentered = dlg.Hold();
    if (dlg.ChosenConstellation() > 0)
        chart_->CenterOnConstellation(dlg.ChosenConstellation());
    else if (dlg.ChosenBody() >= 0)
        chart_->CenterOnBody(dlg.ChosenBody());
    chart_->DrawingEnabled = true;
    ViewChanged();
    return true;
}

bool TStarChartFrm::CenterOnBody(int body)
{
    const bool ok = chart_->CenterOnBody(body);
    ViewChanged();
    return ok;
}

bool TStarChartFrm::CenterOnConstellation(int n)
{
    const bool ok = chart_->CenterOnConstellation(n);
    ViewChanged();
    return ok;
}

void TStarChartFrm::ApplyFlags(const std::array<bool, 61>& flags)
{
    chart_->DrawingEnabled = false;
    for (int n = 0; n < kChartItemCount; ++n) chart_->SetItemFlag(n, flags[static_cast<std::size_t>(n)]);
    EnsureStars();
    chart_->DrawingEnabled = true;
    ViewChanged();
}

bool TStarChartFrm::OptionsDialog()
{
    TChartFlags flags{};
    for (int n = 0; n < kChartItemCount; ++n) flags[static_cast<std::size_t>(n)] = chart_->ItemFlag(n);
    TStarChartOptionsDlg dlg(flags, std::filesystem::exists(chart_->FaintStarFile),
                             std::filesystem::exists(chart_->DeepSkyFile), this);
    if (dlg.exec() != QDialog::Accepted) return false;
    ApplyFlags(dlg.Flags());
    return true;
}

bool TStarChartFrm::ColorsDialog()
{
    TChartColors colors{};
    for (int n = 0; n < kChartItemCount; ++n) colors[static_cast<std::size_t>(n)] = chart_->ItemColor(n);
    TStarChartColorsDlg dlg(colors, SchemeDir, this);
    dlg.ShowMessage = [this](const QString& t) { Message(t); };
    if (dlg.exec() != QDialog::Accepted) return false;
    colors = dlg.Colors();
    chart_->DrawingEnabled = false;
    for (int n = 0; n < kChartItemCount; ++n) chart_->SetItemColor(n, colors[static_cast<std::size_t>(n)]);
    chart_->DrawingEnabled = true;
    RedrawChart();
    if (ColorsAccepted) ColorsAccepted();
    return true;
}

bool TStarChartFrm::ReadEpochText(const QString& text, Extended& jd)
{
    bool ok = false;
    const double year = text.trimmed().toDouble(&ok);
    if (!ok) return false;
    const Extended typed = JDFromDecimalYear(year);
    if (typed > 625673.5L && typed <= 2816787.5L) jd = typed;
    return true;
}

bool TStarChartFrm::EpochDialog()
{
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("EpochDlg"));
    dlg.setWindowTitle(QStringLiteral("Epoch"));
    Extended jd = chart_->Epoch();
    auto* edit = new QLineEdit(QString::number(static_cast<double>(DecimalYearFromJD(jd)), 'f', 2), &dlg);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Epoch"), edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    connect(buttons, &QDialogButtonBox::accepted, &dlg, [&] {
        if (!ReadEpochText(edit->text(), jd)) {
            Message(QStringLiteral("Invalid input."));
            edit->setText(QString::number(static_cast<double>(DecimalYearFromJD(jd)), 'f', 2));
            return;
        }
        dlg.accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    auto* v = new QVBoxLayout(&dlg);
    v->addLayout(form);
    v->addWidget(buttons);
    if (dlg.exec() != QDialog::Accepted) return false;
    chart_->SetEpoch(jd);
    RefreshStatus();
    return true;
}

// ---- mouse and status bar ---------------------------------------------------------------

void TStarChartFrm::SphereAt(QPoint p, double& lon, double& lat) const
{
    chart_->Projector().ChartToSphere(p.x() - paintBox_->width() / 2, p.y() - paintBox_->height() / 2, lat, lon);
}

bool TStarChartFrm::RubberBand(QPoint a, QPoint b)
{
    const QRect r = QRect(a, b).normalized();
    const int w = std::abs(b.x() - a.x()), h = std::abs(b.y() - a.y());
    if (w > 5 && h > 5 && paintBox_->height() > 0) {
        double lon = 0, lat = 0;
        SphereAt(QPoint((a.x() + b.x()) / 2, (a.y() + b.y()) / 2), lon, lat);
        chart_->SetView(h * chart_->ViewAngle() / paintBox_->height(), lat, lon);
        (void)r;
        ViewChanged();
        return true;
    }
    return false;
}

void TStarChartFrm::MouseAt(QPoint p)
{
    if (!HasData()) return;
    SphereAt(p, mouseLon_, mouseLat_);
    objectText_ = ObjectAt(p);
    RefreshStatus();
}

QString TStarChartFrm::ObjectAt(QPoint p) const
{
    if (!HasData()) return {};
    double lon = 0, lat = 0;
    SphereAt(p, lon, lat);
    const double scale = chart_->Projector().Scale;
    const double near = 3.0 / scale;
    for (std::size_t b = 0; b < chart_->Series().size(); ++b) {
        const TStarChart::TSeries& s = chart_->Series()[b];
        if (!s.HasPositions() || s.Current.NoData() || !s.Visible) continue;
        double bl = static_cast<double>(s.Current.Lon), bb = static_cast<double>(s.Current.Lat);
        if (!chart_->Horizontal()) TStarChart::PrecessDegrees(bl, bb, s.Current.JD, chart_->Epoch());
        const double limit = std::max(near, (b == 9 || b == 10) ? 0.25 : 0.0);
        if (AngularDistance(lon, lat, bl, bb) < limit) return BodyText(static_cast<int>(b));
    }
    double ra = lon, dec = lat;
    if (chart_->Horizontal()) (*chart_).HorizontalSystem().HorToEqu(lon, lat, ra, dec);
    for (const auto& star : chart_->Stars()) {
        if (!star) continue;
        if (AngularDistance(ra, dec, static_cast<double>(star->RA), static_cast<double>(star->Dec)) >= near) continue;
        QString t = star->Flamsteed > 0 ? QStringLiteral("%1 %2").arg(star->Flamsteed).arg(Qs(star->Con))
                                        : QStringLiteral("HR %1").arg(star->HR);
        if (!star->Bayer.empty())
            t += QStringLiteral(" | ") + BayerName(star->Bayer) + QLatin1Char(' ') + Qs(star->Con);
        if (!star->Name.empty()) t += QStringLiteral(" | ") + Qs(star->Name);
        t += QStringLiteral(" | Vmag: %1").arg(static_cast<double>(star->Vmag), 0, 'f', 2);
        if (!star->Spectral.empty()) t += QStringLiteral(" | ") + Qs(star->Spectral);
        return t;
    }
    for (const auto& o : chart_->DeepSkyObjects()) {
        if (!o) continue;
        const double size = DeepSkySize(*o);
        const double r = size > 0 ? size * 0.5 / 60.0 : near;
        if (AngularDistance(ra, dec, static_cast<double>(o->RA), static_cast<double>(o->Dec)) >= r) continue;
        QString t = Qs(o->DisplayName()) + QStringLiteral(" | ") + Qs(o->TypeName) + QStringLiteral(" | ") + Qs(o->Con);
        if (o->Vmag < 20) t += QStringLiteral(" | Vmag: %1").arg(static_cast<double>(o->Vmag), 0, 'f', 2);
        return t;
    }
    return {};
}

QString TStarChartFrm::BayerName(const std::string& code)
{
    QString t = Qs(BayerText(code));
    // The Greek letter's name with a capital first letter ("alpha 2" -> "Alpha 2").
    if (!code.empty() && code[0] == '*' && !t.isEmpty()) t[0] = t[0].toUpper();
    return t;
}

QString TStarChartFrm::BodyText(int body) const
{
    const TStarChart::TSeries& s = chart_->Series()[static_cast<std::size_t>(body)];
    QString t = Qs(s.Name);
    if (ephMut_ == nullptr || body < 0 || body > 10 || body == 2) return t;
    // Physical data for the position's instant.
    try {
        TEphemeris& e = *ephMut_;
        const Extended jde = e.UseET() != 0 ? s.Current.JD : UTToET(s.Current.JD);
        TVector earthPos{}, earthVel{};
        e.GetBodyState(13, false, earthPos, earthVel, jde);
        const TBodyStateFunc state = [&e](std::int32_t id, bool j2000, TVector& pos, TVector& vel, Extended t0) {
            e.GetBodyState(id, j2000, pos, vel, t0);
        };
        const TApparentPlace ap = ApparentPlace(state, body, false, false, true, e.MagMode(), earthPos, earthVel, jde);
        auto fixed1 = [](Extended v) { return QString::number(static_cast<double>(v), 'f', 1); };
        if (body <= 8) {
            t += QStringLiteral(" | Vmag: ") + fixed1(ap.Magnitude);
            if (body == 0 || body == 1 || body == 3) {
                TVector pos{}, vel{};
                e.GetBodyState(body, false, pos, vel, jde);
                const TPhaseGeometry g = PhaseGeometry(pos, earthPos);
                t += QStringLiteral(" | Phase: ") + fixed1(100 * ap.Phase) + QLatin1Char('%');
                t += QStringLiteral(" | Elongation: ") + fixed1(g.Elongation / kPi * 180) + QStringLiteral("\u00B0");
                t += QStringLiteral(" | App. diam: ") + fixed1(ap.Diameter) + QLatin1Char('"');
            }
        } else if (body == 9) {
            t += QStringLiteral(" | Phase: ") + fixed1(100 * ap.Phase) + QLatin1Char('%');
            t += QStringLiteral(" | App. diam: ") + fixed1(ap.Diameter / 60) + QLatin1Char('\'');
        } else {
            t += QStringLiteral(" | App. diam: ") + fixed1(ap.Diameter / 60) + QLatin1Char('\'');
        }
    } catch (const std::exception&) {
        // Outside the source's range: the name alone.
    }
    return t;
}

QString TStarChartFrm::TimeShiftText(double seconds)
{
    return Qs(mv::TimeShiftText(static_cast<std::int32_t>(seconds)));
}

QString TStarChartFrm::StatusText(int panel) const
{
    if (panel < 0 || panel >= 6 || !HasData() || eph_ == nullptr) return {};
    const bool hor = chart_->Horizontal();
    switch (panel) {
        case 0:
            return hor ? DegreesText(mouseLon_) + QStringLiteral("   ") + DegreesText(mouseLat_)
                       : HoursText(mouseLon_) + QStringLiteral("   ") + DegreesText(mouseLat_);
        case 1: {
            if (!hor) return QString::number(static_cast<double>(DecimalYearFromJD(chart_->Epoch())), 'f', 2);
            double ra = 0, dec = 0;
            (*chart_).HorizontalSystem().HorToEqu(mouseLon_, mouseLat_, ra, dec);
            return HoursText(ra) + QStringLiteral("   ") + DegreesText(dec);
        }
        case 2: {
            const TDateTimeList& list = eph_->DateTimeList();
            const std::int32_t i = chart_->TimeIndex();
            if (i < list.FirstIndex() || i > list.LastIndex()) return {};
            return Qs(FormatDateTime(JDToDateTime(list.Items(i), list.TimeShift()), true));
        }
        case 3:
            return TimeShiftText(eph_->DateTimeList().TimeShift());
        case 4:
            return eph_->EphMode() >= 4 && eph_->EphMode() <= 6 ? QStringLiteral("topocentric")
                                                                : QStringLiteral("geocentric");
        default:
            return objectText_;
    }
}

void TStarChartFrm::RefreshStatus()
{
    if (!HasData()) objectText_.clear();
    panels_[1]->setMinimumWidth(chart_->Horizontal() ? 120 : 60);
    for (int n = 0; n < 6; ++n) panels_[static_cast<std::size_t>(n)]->setText(StatusText(n));
}

// ---- document --------------------------------------------------------------------------

void TStarChartFrm::SaveToDocument(TFreeBase& store, const std::string& base)
{
    chart_->SaveToDocument(store, base);
}

void TStarChartFrm::LoadFromDocument(TFreeBase& store, const std::string& base)
{
    if (!TStarChart::SectionValid(store, base)) {
        // A damaged section: the chart starts afresh, the document opens.
        Reset();
        chart_->SetEpoch(kChartDefaultEpoch);
        return;
    }
    chart_->DrawingEnabled = false;
    const bool hasData = chart_->LoadFromDocument(store, base);
    chart_->DrawingEnabled = true;
    if (hasData)
        ShowChart(chart_->CenteredBody, chart_->Epoch(), chart_->ViewAngle());
    else
        ViewChanged();
}

// ---- pictures --------------------------------------------------------------------------

QImage TStarChartFrm::Picture(int width, int height)
{
    QImage image = chart_->RenderImage(QSize(width, height)).convertToFormat(QImage::Format_RGB32);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, width - 1, height - 1);
    p.end();
    return image;
}

bool TStarChartFrm::RenderToFile(const QString& file, int width, int height)
{
    if (width < 1 || height < 1) return false;
    return SavePanePicture(Picture(width, height), file);
}

QSize TStarChartFrm::ReportImageSize() const
{
    return ReportPictureSize(*paintBox_, kReportWidth);
}

QImage TStarChartFrm::ReportImage()
{
    const QSize s = ReportImageSize();
    return Picture(s.width(), s.height());
}

void TStarChartFrm::SaveAsGraphicsFile()
{
    const QString file = AskGraphicsFileName(this);
    if (file.isEmpty()) return;
    const QSize s = paintBox_->size();
    if (!RenderToFile(file, s.width(), s.height())) Message(QStringLiteral("Could not write %1.").arg(file));
}

void TStarChartFrm::CopyToClipboard()
{
    const QSize s = paintBox_->size();
    QApplication::clipboard()->setImage(Picture(s.width(), s.height()));
}

}  // namespace mv
