/*
 * Builds the parametric plot's two dialogs and the colour buttons they use. The series dialog
 * fills its body and quantity lists from the ephemeris' selection table, keeping each entry's id
 * as item data. On every list change it checks again whether both chosen body/column pairs are
 * calculated; that check enables OK and sets the hint text. The settings dialog lays out four tab
 * pages. LoadFrom copies a TParamPlot into the controls, StoreTo copies them back, and check boxes
 * show or hide the controls that depend on them. Colour buttons keep their value in a dynamic
 * property, so callers read and write colours without a button subclass.
 */
#include "ui/ParamPlotDlgs.hpp"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "engine/Ephemeris.hpp"
#include "sources/BodyIds.hpp"

namespace mv {

namespace {

// The bodies in the order the list offers them.
constexpr std::int32_t kBodyOrder[] = {bSun,    bMercury, bVenus, bEarth, bEMB, bMoon, bMars, bJupiter, bSaturn,
                                       bUranus, bNeptune, bPluto, 14,     15,   16,    17,    18,       19};

// True when the body has at least one selected column among all kColumnCount columns; bodies with
// none are left out of both body lists.
bool AnySelected(const TEphemeris& eph, std::int32_t body)
{
    for (std::int32_t c = 0; c < kColumnCount; ++c)
        if (eph.IsSelected(body, c)) return true;
    return false;
}

// Ids 14 to 16 read "Small Body 1..3" and 17 to 19 "Fixed Star 1..3", with the ephemeris name in
// brackets. For example, id 15 gives "Small Body 2 (name)". Any other id shows the bare name.
QString BodyEntry(const TEphemeris& eph, std::int32_t body)
{
    if (body >= 14 && body <= 16)
        return QStringLiteral("Small Body %1 (%2)").arg(body - 13).arg(QString::fromStdString(eph.BodyName(body)));
    if (body >= 17 && body <= 19)
        return QStringLiteral("Fixed Star %1 (%2)").arg(body - 16).arg(QString::fromStdString(eph.BodyName(body)));
    return QString::fromStdString(eph.BodyName(body));
}

// The list widens to its longest entry but never drops below 200 pixels.
QComboBox* NewList(QWidget* parent)
{
    auto* cb = new QComboBox(parent);
    cb->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cb->setMinimumWidth(200);
    return cb;
}

// Returns the current entry's item data, or none while nothing is current (an empty list), so
// callers get a sentinel rather than a converted invalid value.
std::int32_t DataOf(const QComboBox* cb, std::int32_t none)
{
    return cb->currentIndex() < 0 ? none : cb->currentData().toInt();
}

// Looks the value up in item data, not in the text. A value that is not offered leaves the current
// entry unchanged and returns false.
bool SelectData(QComboBox* cb, std::int32_t value)
{
    const int i = cb->findData(value);
    if (i < 0) return false;
    cb->setCurrentIndex(i);
    return true;
}

}  // namespace

// ---- colour buttons -------------------------------------------------------------

QPushButton* NewColorButton(QWidget* parent)
{
    // Starts at value 0 so the property exists before any caller sets a colour.
    auto* b = new QPushButton(parent);
    b->setFixedSize(48, 22);
    SetColorButtonValue(b, 0);
    // The lambda's context is the button itself, so the connection ends with the button. A
    // cancelled colour dialog returns an invalid colour and leaves the value unchanged.
    QObject::connect(b, &QPushButton::clicked, b, [b] {
        const QColor c = QColorDialog::getColor(QColor::fromRgb(RgbFromColorRef(ColorButtonValue(b))), b);
        // The choice is packed as 0x00BBGGRR: red 255, green 128, blue 0 gives 0x0080FF.
        if (c.isValid())
            SetColorButtonValue(b, static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
                                       (static_cast<std::uint32_t>(c.blue()) << 16));
    });
    return b;
}

std::uint32_t ColorButtonValue(const QPushButton* button)
{
    // A property that was never set reads as 0.
    return button->property("colorRef").toUInt();
}

void SetColorButtonValue(QPushButton* button, std::uint32_t colorRef)
{
    // Only the low three bytes are kept, so 0xFF123456 is stored and shown as 0x123456.
    colorRef &= 0xFFFFFFu;
    button->setProperty("colorRef", colorRef);
    const QColor c = QColor::fromRgb(RgbFromColorRef(colorRef));
    // The button face is painted through a style sheet using the colour's #rrggbb name.
    button->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;").arg(c.name()));
}

// ---- TParamPlotSeriesDlg -----------------------------------------------------------

TParamPlotSeriesDlg::TParamPlotSeriesDlg(const TEphemeris& eph, QWidget* parent) : QDialog(parent), eph_(eph)
{
    setWindowTitle(QStringLiteral("Parametric Plot Data Series"));
    setObjectName(QStringLiteral("TParamPlotSeriesDlg"));
    auto* layout = new QVBoxLayout(this);
    // Builds one titled group with a Body and a Quantity list and returns the new lists through
    // the reference parameters, so both axes share the same construction.
    auto group = [this, layout](const QString& title, QComboBox*& body, QComboBox*& quantity) {
        auto* box = new QGroupBox(title, this);
        auto* form = new QFormLayout(box);
        body = NewList(box);
        quantity = NewList(box);
        form->addRow(QStringLiteral("Body"), body);
        form->addRow(QStringLiteral("Quantity"), quantity);
        layout->addWidget(box);
    };
    group(QStringLiteral("X-Axis"), cbXBody_, cbXQuantity_);
    group(QStringLiteral("Y-Axis"), cbYBody_, cbYQuantity_);
    // Object names let the lists be found with findChild.
    cbXBody_->setObjectName(QStringLiteral("CBXBody"));
    cbXQuantity_->setObjectName(QStringLiteral("CBXQuantity"));
    cbYBody_->setObjectName(QStringLiteral("CBYBody"));
    cbYQuantity_->setObjectName(QStringLiteral("CBYQuantity"));
    lbHint_ = new QLabel(this);
    lbHint_->setWordWrap(true);
    layout->addWidget(lbHint_);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons_);
    // OK closes the dialog only if CanAccept holds at that moment; this works together with
    // Refresh disabling the button.
    connect(buttons_, &QDialogButtonBox::accepted, this, [this] {
        if (CanAccept()) accept();
    });
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Both body lists get identical entries in kBodyOrder order, each carrying its body id as item
    // data.
    for (std::int32_t b : kBodyOrder)
        if (AnySelected(eph_, b))
            for (QComboBox* cb : {cbXBody_, cbYBody_}) cb->addItem(BodyEntry(eph_, b), b);
    // A column is offered when any body below kBodyCount selects it and its caption is not empty.
    // The column index is the item data, so the entries run in column order.
    for (std::int32_t c = 0; c < kColumnCount; ++c) {
        bool selected = false;
        // The scan stops at the first body that selects the column.
        for (std::int32_t b = 0; b < kBodyCount && !selected; ++b) selected = eph_.IsSelected(b, c);
        const QString caption = QString::fromStdString(eph_.ColumnCaption(c));
        if (selected && !caption.isEmpty())
            for (QComboBox* cb : {cbXQuantity_, cbYQuantity_}) cb->addItem(caption, c);
    }
    // The lists are connected only after filling, so the addItem calls above trigger no Refresh;
    // the call below sets the first state.
    for (QComboBox* cb : {cbXBody_, cbXQuantity_, cbYBody_, cbYQuantity_})
        connect(cb, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    Refresh();
}

// The grid's body and column go to both axes. A pair that is not offered leaves those lists on
// their current entries.
void TParamPlotSeriesDlg::Propose(const TParamPlotInfo& info, std::int32_t gridBody, std::int32_t gridColumn)
{
    if (info.HasData) {
        Choose(true, info.XBody, info.XColumn);
        Choose(false, info.YBody, info.YColumn);
    } else {
        Choose(true, gridBody, gridColumn);
        Choose(false, gridBody, gridColumn);
    }
    // Choose already runs Refresh through the index signals when an entry changes; this call
    // covers the case where no entry changed.
    Refresh();
}

// Both lookups always run, so the quantity list moves even when the body is missing. The result is
// true only if both were found.
bool TParamPlotSeriesDlg::Choose(bool xAxis, std::int32_t body, std::int32_t column)
{
    const bool b = SelectData(&BodyBox(xAxis), body);
    const bool c = SelectData(&QuantityBox(xAxis), column);
    return b && c;
}

std::int32_t TParamPlotSeriesDlg::XBody() const
{
    return DataOf(cbXBody_, kNoBody);
}
std::int32_t TParamPlotSeriesDlg::YBody() const
{
    return DataOf(cbYBody_, kNoBody);
}
std::int32_t TParamPlotSeriesDlg::XColumn() const
{
    return DataOf(cbXQuantity_, -1);
}
std::int32_t TParamPlotSeriesDlg::YColumn() const
{
    return DataOf(cbYQuantity_, -1);
}

// When a list is empty, its ids are kNoBody and -1, and IsSelected decides on those values.
bool TParamPlotSeriesDlg::CanAccept() const
{
    return eph_.IsSelected(XBody(), XColumn()) && eph_.IsSelected(YBody(), YColumn());
}

// An empty body list takes precedence: the hint then says there is nothing to plot instead of
// naming the quantity.
void TParamPlotSeriesDlg::Refresh()
{
    const bool ok = CanAccept();
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(ok);
    if (cbXBody_->count() == 0)
        lbHint_->setText(QStringLiteral("The ephemeris holds no data to plot."));
    else if (!ok)
        lbHint_->setText(QStringLiteral("This quantity is not calculated for the chosen body."));
    else
        lbHint_->clear();
}

// ---- TParamPlotSettingsDlg ---------------------------------------------------------

TParamPlotSettingsDlg::TParamPlotSettingsDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Parametric plot settings"));
    setObjectName(QStringLiteral("TParamPlotSettingsDlg"));
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    layout->addWidget(tabs);

    // General
    auto* general = new QWidget(tabs);
    auto* gForm = new QFormLayout(general);
    // The background colour button, like every colour button here, starts at value 0 until
    // LoadFrom sets it.
    BtnPlotColor = NewColorButton(general);
    gForm->addRow(QStringLiteral("Background color"), BtnPlotColor);
    CBPreserveAspectRatio = new QCheckBox(QStringLiteral("Preserve aspect ratio"), general);
    gForm->addRow(CBPreserveAspectRatio);
    tabs->addTab(general, QStringLiteral("General"));

    // Axes
    auto* axes = new QWidget(tabs);
    auto* aLayout = new QHBoxLayout(axes);
    aLayout->addWidget(AxisPage(XAxis, QStringLiteral("X-Axis")));
    aLayout->addWidget(AxisPage(YAxis, QStringLiteral("Y-Axis")));
    tabs->addTab(axes, QStringLiteral("Axes"));

    // Series
    auto* series = new QWidget(tabs);
    auto* sGrid = new QGridLayout(series);
    CBShowLines = new QCheckBox(QStringLiteral("Show lines"), series);
    CBShowPoints = new QCheckBox(QStringLiteral("Show data points"), series);
    LBLine = new QLabel(QStringLiteral("Line color && width"), series);
    BtnLineColor = NewColorButton(series);
    SBLineWidth = new QSpinBox(series);
    // Line width and point size both range from 1 to 4.
    SBLineWidth->setRange(1, 4);
    CBDetect360 = new QCheckBox(QString::fromUtf8("Detect 360\u00B0"), series);
    LBPoint = new QLabel(QStringLiteral("Point color && style"), series);
    BtnPointColor = NewColorButton(series);
    CBPointStyle = new QComboBox(series);
    CBPointStyle->addItems({QStringLiteral("Dots"), QStringLiteral("Crosses"), QStringLiteral("Crosses (diagonal)"),
                            QStringLiteral("Squares")});
    LBPointSize = new QLabel(QStringLiteral("Size"), series);
    SBPointSize = new QSpinBox(series);
    SBPointSize->setRange(1, 4);
    sGrid->addWidget(CBShowLines, 0, 0, 1, 3);
    sGrid->addWidget(LBLine, 1, 0);
    sGrid->addWidget(BtnLineColor, 1, 1);
    sGrid->addWidget(SBLineWidth, 1, 2);
    sGrid->addWidget(CBDetect360, 2, 0, 1, 3);
    sGrid->addWidget(CBShowPoints, 3, 0, 1, 3);
    sGrid->addWidget(LBPoint, 4, 0);
    sGrid->addWidget(BtnPointColor, 4, 1);
    sGrid->addWidget(CBPointStyle, 4, 2);
    sGrid->addWidget(LBPointSize, 5, 0);
    sGrid->addWidget(SBPointSize, 5, 2);
    sGrid->setRowStretch(6, 1);
    tabs->addTab(series, QStringLiteral("Series"));

    // Labels
    auto* labels = new QWidget(tabs);
    auto* lGrid = new QGridLayout(labels);
    CBShowLabels = new QCheckBox(QStringLiteral("Show labels"), labels);
    LBFrequency = new QLabel(QStringLiteral("Frequency"), labels);
    SBFrequency = new QSpinBox(labels);
    // Label frequency ranges from 1 to 200.
    SBFrequency->setRange(1, 200);
    LBLabelColor = new QLabel(QStringLiteral("Label color"), labels);
    BtnLabelColor = NewColorButton(labels);
    LBLabelFormat = new QLabel(QStringLiteral("Label format"), labels);
    CBLabelFormat = new QComboBox(labels);
    CBLabelFormat->addItems({QStringLiteral("Automatic"), QStringLiteral("Julian Day Number"),
                             QStringLiteral("Date and Time"), QStringLiteral("Date"), QStringLiteral("Time"),
                             QStringLiteral("Year Number")});
    lGrid->addWidget(CBShowLabels, 0, 0, 1, 2);
    lGrid->addWidget(LBFrequency, 1, 0);
    lGrid->addWidget(SBFrequency, 1, 1);
    lGrid->addWidget(LBLabelColor, 2, 0);
    lGrid->addWidget(BtnLabelColor, 2, 1);
    lGrid->addWidget(LBLabelFormat, 3, 0);
    lGrid->addWidget(CBLabelFormat, 3, 1);
    lGrid->setRowStretch(4, 1);
    tabs->addTab(labels, QStringLiteral("Labels"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Enter moves on instead of closing the dialog.
    for (QPushButton* b : buttons->findChildren<QPushButton*>()) b->setAutoDefault(false);

    // Toggling any check box that gates other controls runs UpdateVisibility again. The first
    // state comes from LoadFrom.
    for (QCheckBox* cb : {CBShowLines, CBShowPoints, CBShowLabels, XAxis.CBShowGrid, YAxis.CBShowGrid})
        connect(cb, &QCheckBox::toggled, this, [this] { UpdateVisibility(); });
    // Checking "Show labels" selects "Automatic".
    connect(CBShowLabels, &QCheckBox::clicked, this, [this](bool on) {
        // clicked is emitted only for user actions, not for setChecked, so LoadFrom keeps the
        // stored format.
        if (on) CBLabelFormat->setCurrentIndex(0);
    });
    // Every spin box, combo box and check box built so far, including those on the axis pages,
    // gets the dialog as its event filter, so Enter reaches eventFilter.
    for (QWidget* w : findChildren<QWidget*>())
        if (qobject_cast<QSpinBox*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w))
            w->installEventFilter(this);
}

// The group is created without a parent and is reparented when the caller adds it to a layout. It
// fills the given controls, so XAxis and YAxis each own separate widgets.
QWidget* TParamPlotSettingsDlg::AxisPage(TAxisControls& c, const QString& title)
{
    auto* box = new QGroupBox(title);
    auto* grid = new QGridLayout(box);
    c.SBTicks = new QSpinBox(box);
    c.SBTicks->setRange(2, 25);  // out-of-range input is clamped on leaving the field
    c.SBTicks->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    c.CBShowGrid = new QCheckBox(QStringLiteral("Show grid lines"), box);
    c.LBGrid = new QLabel(QStringLiteral("Grid line color && style"), box);
    c.BtnGridColor = NewColorButton(box);
    c.CBGridStyle = new QComboBox(box);
    c.CBGridStyle->addItems({QStringLiteral("Solid"), QStringLiteral("Dottet "), QStringLiteral("Dashed ")});
    grid->addWidget(new QLabel(QStringLiteral("Number of labels"), box), 0, 0);
    grid->addWidget(c.SBTicks, 0, 1);
    grid->addWidget(c.CBShowGrid, 1, 0, 1, 2);
    grid->addWidget(c.LBGrid, 2, 0);
    grid->addWidget(c.BtnGridColor, 2, 1);
    grid->addWidget(c.CBGridStyle, 3, 1);
    grid->setRowStretch(4, 1);
    return box;
}

// Return and Enter in a filtered control move focus to the next child and are consumed, so the
// dialog never treats them as OK. All other events pass on.
bool TParamPlotSettingsDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Grid rows follow each axis's own check box. Line colour, width and "Detect 360°" follow "Show
// lines", the point controls follow "Show data points", and the label controls follow "Show
// labels".
void TParamPlotSettingsDlg::UpdateVisibility()
{
    for (TAxisControls* c : {&XAxis, &YAxis}) {
        const bool grid = c->CBShowGrid->isChecked();
        c->LBGrid->setVisible(grid);
        c->BtnGridColor->setVisible(grid);
        c->CBGridStyle->setVisible(grid);
    }
    const bool lines = CBShowLines->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{LBLine, BtnLineColor, SBLineWidth, CBDetect360})
        w->setVisible(lines);
    const bool points = CBShowPoints->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{LBPoint, BtnPointColor, CBPointStyle, LBPointSize, SBPointSize})
        w->setVisible(points);
    const bool labels = CBShowLabels->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{LBFrequency, SBFrequency, LBLabelColor, BtnLabelColor,
                                                      LBLabelFormat, CBLabelFormat})
        w->setVisible(labels);
}

namespace {
// Grid styles in list order: "Solid" 0, "Dottet " 2, "Dashed " 1.
constexpr std::int32_t kGridStyleOfItem[] = {0, 2, 1};
// Maps a stored style to its list row; style 2 gives row 1. An unknown style falls back to row 0.
int ItemOfGridStyle(std::int32_t style)
{
    for (int i = 0; i < 3; ++i)
        if (kGridStyleOfItem[i] == style) return i;
    return 0;
}
}  // namespace

void TParamPlotSettingsDlg::LoadFrom(const TParamPlot& plot)
{
    SetColorButtonValue(BtnPlotColor, plot.PlotColor());
    CBPreserveAspectRatio->setChecked(plot.PreserveAspectRatio());
    auto axis = [](TAxisControls& c, const TAxisSettings& a) {
        c.SBTicks->setValue(a.Ticks);
        c.CBShowGrid->setChecked(a.ShowGrid);
        SetColorButtonValue(c.BtnGridColor, a.GridColor);
        c.CBGridStyle->setCurrentIndex(ItemOfGridStyle(a.GridStyle));
    };
    axis(XAxis, plot.XAxis);
    axis(YAxis, plot.YAxis);
    const TSeries& s = plot.Series;
    // Series style encodes both switches: 0 means points only, 1 lines only, 2 both. Any other
    // value clears both boxes.
    CBShowLines->setChecked(s.Style == 1 || s.Style == 2);
    CBShowPoints->setChecked(s.Style == 0 || s.Style == 2);
    SetColorButtonValue(BtnLineColor, s.LineColor);
    SBLineWidth->setValue(s.LineWidth);
    CBDetect360->setChecked(plot.Detect360);
    SetColorButtonValue(BtnPointColor, s.PointColor);
    CBPointStyle->setCurrentIndex(std::clamp(s.PointStyle, 0, 3));
    SBPointSize->setValue(s.PointSize);
    // Labels count as shown only with a non-zero format and a positive frequency. The spin box
    // gets at least 1 either way.
    CBShowLabels->setChecked(s.LabelFormat != 0 && s.Frequency > 0);
    SBFrequency->setValue(std::max(1, s.Frequency));
    SetColorButtonValue(BtnLabelColor, s.LabelColor);
    // Stored formats 1 to 6 map to rows 0 to 5, so format 3 selects "Date and Time". A value of 0
    // or less lands on row 0.
    CBLabelFormat->setCurrentIndex(std::clamp(s.LabelFormat - 1, 0, 5));
    // This call is needed because setChecked on a box that does not change emits no toggled
    // signal.
    UpdateVisibility();
}

void TParamPlotSettingsDlg::StoreTo(TParamPlot& plot) const
{
    TParamPlot& p = plot;
    p.SetPlotColor(ColorButtonValue(BtnPlotColor));
    p.SetPreserveAspectRatio(CBPreserveAspectRatio->isChecked());
    auto axis = [](const TAxisControls& c, TAxisSettings& a) {
        a.Ticks = std::clamp(c.SBTicks->value(), 2, 25);
        a.ShowGrid = c.CBShowGrid->isChecked();
        a.GridColor = ColorButtonValue(c.BtnGridColor);
        // The row is clamped to 0..2 before it indexes the style table, so row -1 reads the
        // "Solid" entry.
        a.GridStyle = kGridStyleOfItem[std::clamp(c.CBGridStyle->currentIndex(), 0, 2)];
    };
    axis(XAxis, p.XAxis);
    axis(YAxis, p.YAxis);
    TSeries& s = p.Series;
    const bool lines = CBShowLines->isChecked();
    const bool points = CBShowPoints->isChecked();
    // Neither: the dialog keeps lines.
    s.Style = lines && points ? 2 : points ? 0 : 1;
    s.LineColor = ColorButtonValue(BtnLineColor);
    s.LineWidth = SBLineWidth->value();
    p.Detect360 = CBDetect360->isChecked();
    s.PointColor = ColorButtonValue(BtnPointColor);
    s.PointStyle = CBPointStyle->currentIndex();
    s.PointSize = SBPointSize->value();
    // Checked labels store row r as format r+1 together with the frequency. Unchecked labels store
    // format 0 and leave Frequency as it was, so LoadFrom shows them as off.
    if (CBShowLabels->isChecked()) {
        s.Frequency = SBFrequency->value();
        s.LabelFormat = CBLabelFormat->currentIndex() + 1;
    } else {
        s.LabelFormat = 0;
    }
    s.LabelColor = ColorButtonValue(BtnLabelColor);
}

}  // namespace mv
