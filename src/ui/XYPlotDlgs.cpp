#include "ui/XYPlotDlgs.hpp"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "engine/Ephemeris.hpp"
#include "plots/XYMarkers.hpp"
#include "sources/BodyIds.hpp"
#include "sources/SBECS.hpp"
#include "ui/XYPlotFrms.hpp"

namespace mv {

namespace {

QDialogButtonBox* OkCancel(QDialog* dlg)
{
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dlg);
    QObject::connect(box, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    return box;
}

Qt::PenStyle SamplePen(std::uint8_t style)
{
    switch (style) {
        case 1:
            return Qt::DashLine;
        case 2:
            return Qt::DotLine;
        case 3:
            return Qt::DashDotLine;
        case 4:
            return Qt::DashDotDotLine;
        default:
            return Qt::SolidLine;
    }
}

// The entry text of a body in the data dialog.
QString BodyEntry(const TEphemeris& eph, int id)
{
    const QString name = QString::fromStdString(eph.BodyName(id));
    if (id >= bSmallBody1 && id <= bSmallBody3)
        return QStringLiteral("Small Body %1 (%2)").arg(id - bSmallBody1 + 1).arg(name);
    if (id >= bFixStar1 && id <= bFixStar3)
        return QStringLiteral("Fixed Star %1 (%2)").arg(id - bFixStar1 + 1).arg(name);
    return name;
}

}  // namespace

// ---- TDifferentUnitsDlg ------------------------------------------------------------

TDifferentUnitsDlg::TDifferentUnitsDlg(const QString& message, const QString& otherButton, bool otherEnabled,
                                       QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Different units"));
    auto* layout = new QVBoxLayout(this);
    message_ = new QLabel(message, this);
    message_->setWordWrap(true);
    message_->setMinimumWidth(360);
    layout->addWidget(message_);
    auto* buttons = new QHBoxLayout;
    continue_ = new QPushButton(QStringLiteral("Continue"), this);
    other_ = new QPushButton(otherButton, this);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    other_->setEnabled(otherEnabled);
    buttons->addStretch(1);
    buttons->addWidget(continue_);
    buttons->addWidget(other_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    connect(continue_, &QPushButton::clicked, this, [this] {
        answer_ = TUnitAnswer::Continue;
        accept();
    });
    connect(other_, &QPushButton::clicked, this, [this] {
        answer_ = TUnitAnswer::OtherAxis;
        accept();
    });
    connect(cancel_, &QPushButton::clicked, this, [this] {
        answer_ = TUnitAnswer::Cancel;
        reject();
    });
    QPushButton* focus = otherEnabled ? other_ : cancel_;
    focus->setDefault(true);
    focus->setFocus();
}

QString TDifferentUnitsDlg::Message() const
{
    return message_->text();
}

TUnitAnswer TDifferentUnitsDlg::Ask()
{
    answer_ = TUnitAnswer::Cancel;
    if (exec() != QDialog::Accepted) return TUnitAnswer::Cancel;
    return answer_;
}

// ---- TXYColorBox -------------------------------------------------------------------

const std::array<std::uint32_t, 40>& TXYColorBox::FixedColors()
{
    // 0x00BBGGRR: the basic colours, greys and a few pastel and dark tones.
    static const std::array<std::uint32_t, 40> colors = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080, 0xC0C0C0, 0x0000FF,
        0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF, 0x404040, 0x606060, 0xA0A0A0, 0xE0E0E0,
        0x0080FF, 0x80FF00, 0xFF8000, 0x8000FF, 0xFF0080, 0x00FF80, 0x004080, 0x408000, 0x800040, 0x804000,
        0x8080FF, 0x80FF80, 0xFF8080, 0x80FFFF, 0xFF80FF, 0xFFFF80, 0xC0DCC0, 0xF0CAA6, 0xF0FBFF, 0xA4A0A0};
    return colors;
}

TXYColorBox::TXYColorBox(QWidget* parent) : QToolButton(parent)
{
    setPopupMode(QToolButton::InstantPopup);
    setIconSize(QSize(40, 14));
    auto* menu = new QMenu(this);
    auto* grid = new QWidget(menu);
    auto* layout = new QGridLayout(grid);
    layout->setSpacing(2);
    layout->setContentsMargins(4, 4, 4, 4);
    const auto& colors = FixedColors();
    for (std::size_t k = 0; k < colors.size(); ++k) {
        auto* b = new QToolButton(grid);
        b->setFixedSize(18, 18);
        b->setObjectName(QStringLiteral("Color%1").arg(k));
        b->setStyleSheet(
            QStringLiteral("background-color: %1; border: 1px solid gray;").arg(XYColor(colors[k]).name()));
        const std::uint32_t value = colors[k];
        connect(b, &QToolButton::clicked, this, [this, menu, value] {
            menu->close();
            SetValue(value);
            emit Changed();
        });
        layout->addWidget(b, static_cast<int>(k / 8), static_cast<int>(k % 8));
    }
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(grid);
    menu->addAction(action);
    menu->addSeparator();
    menu->addAction(QStringLiteral("More Colors..."), this, [this] {
        const QColor initial = XYColor(value_);
        const QColor c = ChooseColor ? ChooseColor(initial) : QColorDialog::getColor(initial, this);
        if (!c.isValid()) return;
        SetValue(XYColorValue(c));
        emit Changed();
    });
    setMenu(menu);
    UpdateIcon();
}

void TXYColorBox::SetValue(std::uint32_t bgr)
{
    value_ = bgr & 0x00FFFFFFu;
    UpdateIcon();
}

void TXYColorBox::UpdateIcon()
{
    QPixmap pm(40, 14);
    pm.fill(XYColor(value_));
    QPainter p(&pm);
    p.setPen(Qt::gray);
    p.drawRect(0, 0, 39, 13);
    p.end();
    setIcon(QIcon(pm));
}

// ---- TMarkSel -------------------------------------------------------------------------

TMarkSel::TMarkSel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MarkSel"));
    setFixedSize(sizeHint());
}

QSize TMarkSel::sizeHint() const
{
    return QSize(Columns * Cell + 1, Rows * Cell + 1);
}

QRect TMarkSel::CellRect(int marker) const
{
    return QRect((marker % Columns) * Cell, (marker / Columns) * Cell, Cell, Cell);
}

void TMarkSel::SetMarker(int marker)
{
    marker_ = std::clamp(marker, 0, kXYMarkerCount);
    update();
}

void TMarkSel::SetColor(const QColor& color)
{
    color_ = color;
    update();
}

void TMarkSel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    for (int m = 0; m <= kXYMarkerCount; ++m) {
        const QRect r = CellRect(m);
        const bool selected = m == marker_;
        if (selected) p.fillRect(r, Qt::white);
        p.setPen(Qt::gray);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        const QColor c = selected ? QColor(0x00, 0x00, 0x80) : color_;
        if (m == 0) {
            p.setPen(QPen(c, 1));
            p.drawLine(r.topLeft() + QPoint(7, 7), r.bottomRight() - QPoint(7, 7));
            p.drawLine(r.topRight() + QPoint(-7, 7), r.bottomLeft() + QPoint(7, -7));
        } else {
            DrawXYMarker(p, m, QRectF(r).center(), 12, c);
        }
    }
}

void TMarkSel::mousePressEvent(QMouseEvent* event)
{
    const int col = event->position().toPoint().x() / Cell, row = event->position().toPoint().y() / Cell;
    const int m = row * Columns + col;
    if (col < 0 || col >= Columns || row < 0 || m > kXYMarkerCount) return;
    SetMarker(m);
    emit Changed();
}

// ---- TXYPlotSeriesSelectDlg -------------------------------------------------------------

TXYPlotSeriesSelectDlg::TXYPlotSeriesSelectDlg(const TEphemeris& eph, const TPlotInfo& info, int slot, QWidget* parent)
    : QDialog(parent), eph_(eph)
{
    setWindowTitle(QStringLiteral("XY-plot series data"));
    auto* layout = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    auto* bodyBox = new QVBoxLayout;
    bodyBox->addWidget(new QLabel(QStringLiteral("Body"), this));
    bodies_ = new QListWidget(this);
    bodies_->setObjectName(QStringLiteral("LBBody"));
    bodyBox->addWidget(bodies_);
    auto* quantityBox = new QVBoxLayout;
    quantityBox->addWidget(new QLabel(QStringLiteral("Quantity"), this));
    quantities_ = new QListWidget(this);
    quantities_->setObjectName(QStringLiteral("LBQuantity"));
    quantityBox->addWidget(quantities_);
    lists->addLayout(bodyBox);
    lists->addLayout(quantityBox);
    layout->addLayout(lists);
    secondary_ = new QCheckBox(QStringLiteral("Use secondary y-axis"), this);
    layout->addWidget(secondary_);
    layout->addWidget(OkCancel(this));

    // Bodies with at least one selected column, in display order (never the EMB).
    static constexpr int kOrder[] = {bSun,        bMercury,    bVenus,    bEarth,    bMoon,    bMars,
                                     bJupiter,    bSaturn,     bUranus,   bNeptune,  bPluto,   bSmallBody1,
                                     bSmallBody2, bSmallBody3, bFixStar1, bFixStar2, bFixStar3};
    for (int id : kOrder) {
        bool any = false;
        for (int c = 0; c < 12 && !any; ++c) any = eph.IsSelected(id, c) && eph.BodyInMode(id);
        if (!any) continue;
        bodyIds_.push_back(id);
        bodies_->addItem(BodyEntry(eph, id));
    }
    for (int c = 0; c < 12; ++c) {
        bool any = false;
        for (int id : bodyIds_) any = any || eph.IsSelected(id, c);
        if (!any) continue;
        columns_.push_back(c);
        quantities_->addItem(QString::fromStdString(eph.ColumnCaption(c)));
    }
    connect(bodies_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && quantities_->currentRow() < 0 && quantities_->count() > 0) quantities_->setCurrentRow(0);
    });
    if (slot >= 0 && slot < kXYSeriesCount) {
        const TXYSeries& s = info.Series[slot];
        if (s.HasData) {
            const auto b = std::find(bodyIds_.begin(), bodyIds_.end(), s.Body);
            const auto c = std::find(columns_.begin(), columns_.end(), s.Column);
            if (c != columns_.end()) quantities_->setCurrentRow(static_cast<int>(c - columns_.begin()));
            if (b != bodyIds_.end()) bodies_->setCurrentRow(static_cast<int>(b - bodyIds_.begin()));
            secondary_->setChecked(s.SecYAxis);
        }
    }
}

bool TXYPlotSeriesSelectDlg::Apply(TPlotInfo& info, int slot, const std::function<void(const QString&)>& message) const
{
    if (slot < 0 || slot >= kXYSeriesCount) return false;
    const int b = bodies_->currentRow(), c = quantities_->currentRow();
    if (b >= 0) {
        const int id = bodyIds_[static_cast<std::size_t>(b)];
        if (id >= bSmallBody1 && id <= bSmallBody3) {
            const TSBEC* sb = eph_.SmallBody(id);
            if (sb == nullptr || !sb->Assigned) {
                if (message) message(QStringLiteral("An unassigned body can not be selected."));
                return false;
            }
        }
    }
    TXYSeries& s = info.Series[slot];
    s.SecYAxis = secondary_->isChecked();
    if (b < 0 || c < 0) {
        s.HasData = false;
        return true;
    }
    const int id = bodyIds_[static_cast<std::size_t>(b)];
    s.Body = static_cast<std::uint8_t>(id);
    s.Column = columns_[static_cast<std::size_t>(c)];
    s.Caption = eph_.BodyName(id) + ": " + quantities_->item(c)->text().toStdString();
    bool taken = false;
    for (int n = 0; n < kXYSeriesCount; ++n)
        if (n != slot && info.Series[n].HasData && info.Series[n].Caption == s.Caption) taken = true;
    s.HasData = !taken;
    return true;
}

// ---- TXYPlotSeriesDlg -------------------------------------------------------------------

TXYPlotSeriesDlg::TXYPlotSeriesDlg(const TEphemeris& eph, const TPlotInfo& info, QWidget* parent)
    : QDialog(parent), eph_(eph), info_(info)
{
    setWindowTitle(QStringLiteral("XY-plot series"));
    auto* layout = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("CLBSeries"));
    list_->setMinimumWidth(320);
    layout->addWidget(list_);
    layout->addWidget(OkCancel(this));
    for (int n = 0; n < kXYSeriesCount; ++n) {
        auto* item = new QListWidgetItem(list_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    }
    Redraw();
    connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!redrawing_) ItemChanged(list_->row(item));
    });
    connect(list_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { EditSeries(list_->row(item)); });
}

void TXYPlotSeriesDlg::Redraw()
{
    redrawing_ = true;
    for (int n = 0; n < kXYSeriesCount; ++n) {
        const TXYSeries& s = info_.Series[n];
        QListWidgetItem* item = list_->item(n);
        item->setText(s.HasData ? QStringLiteral("Series %1: %2").arg(n + 1).arg(QString::fromStdString(s.Caption))
                                : QStringLiteral("Series %1: not assigned").arg(n + 1));
        item->setCheckState(s.HasData ? Qt::Checked : Qt::Unchecked);
    }
    redrawing_ = false;
}

void TXYPlotSeriesDlg::ItemChanged(int slot)
{
    if (slot < 0 || slot >= kXYSeriesCount) return;
    if (list_->item(slot)->checkState() != Qt::Checked) {
        info_.Series[slot].HasData = false;
        Redraw();
        return;
    }
    EditSeries(slot);
}

void TXYPlotSeriesDlg::EditSeries(int slot)
{
    if (slot < 0 || slot >= kXYSeriesCount) return;
    TXYPlotSeriesSelectDlg dlg(eph_, info_, slot, this);
    const bool ok = RunSelect ? RunSelect(dlg) : dlg.exec() == QDialog::Accepted;
    TPlotInfo edited = info_;
    // Cancel or a refused small body leave the series as it was before the check.
    if (ok && dlg.Apply(edited, slot, ShowMessage)) info_ = edited;
    Redraw();
}

// ---- TXYPlotSeriesSettingsDlg -----------------------------------------------------------

TXYPlotSeriesSettingsDlg::TXYPlotSeriesSettingsDlg(const TXYSeries& series, int n, QWidget* parent)
    : QDialog(parent), series_(series)
{
    setWindowTitle(QStringLiteral("Series %1").arg(n));
    auto* layout = new QVBoxLayout(this);
    auto* line = new QGroupBox(QStringLiteral("Line"), this);
    auto* lineLayout = new QFormLayout(line);
    auto* widthRow = new QHBoxLayout;
    const char* widthCaptions[3] = {"Normal line", "Thick line", "Thickest line"};
    for (int k = 0; k < 3; ++k) {
        widths_[k] = new QRadioButton(QString::fromLatin1(widthCaptions[k]), line);
        widthRow->addWidget(widths_[k]);
    }
    widths_[std::clamp(series.LineWidth, 1, 3) - 1]->setChecked(true);
    lineLayout->addRow(widthRow);
    style_ = new QComboBox(line);
    style_->addItem(QStringLiteral("Clear"), int(kLineClear));
    style_->addItem(QStringLiteral("Dotted"), int(kLineDotted));
    style_->addItem(QStringLiteral("Solid"), int(kLineSolid));
    const int styleIndex = style_->findData(int(series.LineStyle));
    style_->setCurrentIndex(styleIndex >= 0 ? styleIndex : 2);
    lineLayout->addRow(QStringLiteral("Style"), style_);
    color_ = new TXYColorBox(line);
    color_->SetValue(series.Color);
    lineLayout->addRow(QStringLiteral("Color"), color_);
    layout->addWidget(line);
    auto* markBox = new QGroupBox(QStringLiteral("Marker"), this);
    auto* markLayout = new QVBoxLayout(markBox);
    marks_ = new TMarkSel(markBox);
    marks_->SetColor(XYColor(series.Color));
    marks_->SetMarker(series.Marker);
    markLayout->addWidget(marks_);
    layout->addWidget(markBox);
    layout->addWidget(OkCancel(this));
    connect(color_, &TXYColorBox::Changed, this, [this] { marks_->SetColor(XYColor(color_->Value())); });
}

TXYSeries TXYPlotSeriesSettingsDlg::Series() const
{
    TXYSeries s = series_;
    for (int k = 0; k < 3; ++k)
        if (widths_[k]->isChecked()) s.LineWidth = k + 1;
    s.LineStyle = static_cast<std::uint8_t>(style_->currentData().toInt());
    s.Color = color_->Value();
    s.Marker = marks_->Marker();
    return s;
}

// ---- TXYPlotSettingsDlg ------------------------------------------------------------------

QPixmap XYSeriesSample(const TXYSeries& s, int width, int height)
{
    QPixmap pm(width, height);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor color = XYColor(s.Color);
    if (s.LineWidth > 0 && s.LineStyle != kLineClear) {
        QPen pen(color, s.LineWidth);
        pen.setStyle(SamplePen(s.LineStyle));
        p.setPen(pen);
        p.drawLine(0, height / 2, width, height / 2);
    }
    if (s.Marker > 0)
        for (int dx : {-30, 0, 30}) DrawXYMarker(p, s.Marker, QPointF(width / 2.0 + dx, height / 2.0), 8, color);
    p.end();
    return pm;
}

TXYPlotSettingsDlg::TXYPlotSettingsDlg(const TXYPlotModel& model, int page, QWidget* parent)
    : QDialog(parent), info_(model.Info), secondaryUsed_(model.SecondaryUsed)
{
    setWindowTitle(QStringLiteral("XY-plot settings"));
    const TXYPlotSettings& g = model.Settings;
    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    layout->addWidget(pages_);
    layout->addWidget(OkCancel(this));

    // General
    auto* general = new QWidget(pages_);
    auto* generalLayout = new QFormLayout(general);
    background_ = new TXYColorBox(general);
    background_->SetValue(g.ChartColor);
    generalLayout->addRow(QStringLiteral("Background color"), background_);
    legend_ = new QCheckBox(QStringLiteral("Show legend"), general);
    legend_->setChecked(g.Legend);
    generalLayout->addRow(legend_);
    pages_->addTab(general, QStringLiteral("General"));

    // Series
    auto* seriesPage = new QWidget(pages_);
    auto* seriesLayout = new QVBoxLayout(seriesPage);
    seriesTable_ = new QTableWidget(kXYSeriesCount, 3, seriesPage);
    seriesTable_->horizontalHeader()->hide();
    seriesTable_->verticalHeader()->hide();
    seriesTable_->setColumnWidth(0, 70);
    seriesTable_->setColumnWidth(1, 120);
    seriesTable_->setColumnWidth(2, 30);
    seriesTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    seriesTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    seriesTable_->setIconSize(QSize(120, 18));
    for (int n = 0; n < kXYSeriesCount; ++n) {
        seriesTable_->setItem(n, 0, new QTableWidgetItem(QStringLiteral("Series %1").arg(n + 1)));
        seriesTable_->setItem(n, 1, new QTableWidgetItem);
        auto* b = new QPushButton(QStringLiteral("..."), seriesTable_);
        connect(b, &QPushButton::clicked, this, [this, n] { EditSeries(n); });
        seriesTable_->setCellWidget(n, 2, b);
        UpdateSeriesRow(n);
    }
    connect(seriesTable_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { EditSeries(row); });
    seriesLayout->addWidget(seriesTable_);
    pages_->addTab(seriesPage, QStringLiteral("Series"));

    auto ticksEdit = [this](QWidget* parentWidget, std::int32_t value) {
        auto* e = new QLineEdit(QString::number(value), parentWidget);
        e->setValidator(new QIntValidator(0, 999, e));
        e->setMaximumWidth(60);
        connect(e, &QLineEdit::editingFinished, this,
                [e] { e->setText(QString::number(ClampTicks(e->text().toInt()))); });
        return e;
    };
    // X-axis
    auto* xPage = new QWidget(pages_);
    auto* xLayout = new QFormLayout(xPage);
    ticks_[0] = ticksEdit(xPage, g.XTicks);
    xLayout->addRow(QStringLiteral("Min. number of labels"), ticks_[0]);
    axisColor_[0] = new TXYColorBox(xPage);
    axisColor_[0]->SetValue(g.XColor);
    xLayout->addRow(QStringLiteral("Color"), axisColor_[0]);
    xFormat_ = new QComboBox(xPage);
    for (const char* f : {"Automatic", "Julian Day Number", "Date and Time", "Date", "Time", "Year Number"})
        xFormat_->addItem(QString::fromLatin1(f));
    xFormat_->setCurrentIndex(std::clamp(g.XFormat, 0, 5));
    xLayout->addRow(QStringLiteral("Label format"), xFormat_);
    pages_->addTab(xPage, QStringLiteral("X-axis"));

    // Y-axes
    auto* yPage = new QWidget(pages_);
    auto* yLayout = new QVBoxLayout(yPage);
    const char* yCaptions[2] = {"Primary (left) axis", "Secondary (right) axis"};
    for (int k = 0; k < 2; ++k) {
        auto* box = new QGroupBox(QString::fromLatin1(yCaptions[k]), yPage);
        auto* form = new QFormLayout(box);
        ticks_[k + 1] = ticksEdit(box, k == 0 ? g.YTicks : g.Y2Ticks);
        form->addRow(QStringLiteral("Min. number of labels"), ticks_[k + 1]);
        axisColor_[k + 1] = new TXYColorBox(box);
        axisColor_[k + 1]->SetValue(k == 0 ? g.YColor : g.Y2Color);
        form->addRow(QStringLiteral("Color"), axisColor_[k + 1]);
        yLayout->addWidget(box);
    }
    pages_->addTab(yPage, QStringLiteral("Y-axes"));

    // Grid
    auto* gridPage = new QWidget(pages_);
    auto* gridLayout = new QFormLayout(gridPage);
    showGrid_ = new QCheckBox(QStringLiteral("Show grid"), gridPage);
    showGrid_->setChecked(g.GridStyle != gsNone);
    gridLayout->addRow(showGrid_);
    gridStyle_ = new QComboBox(gridPage);
    for (const char* s : {"Points", "Lines", "Lines (vertically)", "Lines (horizontally)", "Dotted lines",
                          "Dotted lines (vertically)", "Dotted lines (horizontally)"})
        gridStyle_->addItem(QString::fromLatin1(s));
    const auto at = std::find(GridStyles.begin(), GridStyles.end(), g.GridStyle);
    gridStyle_->setCurrentIndex(at != GridStyles.end() ? static_cast<int>(at - GridStyles.begin()) : 1);
    gridStyleLabel_ = new QLabel(QStringLiteral("Style"), gridPage);
    gridLayout->addRow(gridStyleLabel_, gridStyle_);
    gridColor_ = new TXYColorBox(gridPage);
    gridColor_->SetValue(g.GridColor);
    gridColorLabel_ = new QLabel(QStringLiteral("Color"), gridPage);
    gridLayout->addRow(gridColorLabel_, gridColor_);
    gridLayer_ = new QCheckBox(QStringLiteral("Show grid for secondary (right) y-axis"), gridPage);
    gridLayer_->setChecked(g.GridLayer == 2);
    gridLayer_->setEnabled(secondaryUsed_);
    gridLayout->addRow(gridLayer_);
    connect(showGrid_, &QCheckBox::toggled, this, [this] { UpdateGridPage(); });
    pages_->addTab(gridPage, QStringLiteral("Grid"));
    UpdateGridPage();

    pages_->setCurrentIndex(std::clamp(page, 0, pages_->count() - 1));
}

void TXYPlotSettingsDlg::UpdateGridPage()
{
    const bool on = showGrid_->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{gridStyle_, gridStyleLabel_, gridColor_, gridColorLabel_, gridLayer_})
        w->setVisible(on);
}

void TXYPlotSettingsDlg::UpdateSeriesRow(int n)
{
    QTableWidgetItem* item = seriesTable_->item(n, 1);
    item->setIcon(QIcon(XYSeriesSample(info_.Series[n], 120, 18)));
}

void TXYPlotSettingsDlg::EditSeries(int n)
{
    if (n < 0 || n >= kXYSeriesCount) return;
    TXYPlotSeriesSettingsDlg dlg(info_.Series[n], n + 1, this);
    const bool ok = RunSeriesSettings ? RunSeriesSettings(dlg) : dlg.exec() == QDialog::Accepted;
    if (!ok) return;
    info_.Series[n] = dlg.Series();
    UpdateSeriesRow(n);
}

void TXYPlotSettingsDlg::StoreTo(TXYPlotModel& model) const
{
    TXYPlotSettings& g = model.Settings;
    g.ChartColor = background_->Value();
    g.Legend = legend_->isChecked();
    for (int n = 0; n < kXYSeriesCount; ++n) {
        TXYSeries& s = model.Info.Series[n];
        const TXYSeries& e = info_.Series[n];
        s.Color = e.Color;
        s.LineStyle = e.LineStyle;
        s.LineWidth = e.LineWidth;
        s.Marker = e.Marker;
    }
    g.XTicks = ClampTicks(ticks_[0]->text().toInt());
    g.YTicks = ClampTicks(ticks_[1]->text().toInt());
    g.Y2Ticks = ClampTicks(ticks_[2]->text().toInt());
    g.XColor = axisColor_[0]->Value();
    g.YColor = axisColor_[1]->Value();
    g.Y2Color = axisColor_[2]->Value();
    g.XFormat = xFormat_->currentIndex();
    g.GridStyle =
        showGrid_->isChecked() ? GridStyles[static_cast<std::size_t>(std::max(0, gridStyle_->currentIndex()))] : gsNone;
    g.GridColor = gridColor_->Value();
    g.GridLayer = gridLayer_->isChecked() && model.SecondaryUsed ? 2 : 1;
}

}  // namespace mv
