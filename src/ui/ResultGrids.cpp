#include "ui/ResultGrids.hpp"

#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>
#include <functional>

namespace mv {

namespace {

Qt::Alignment QtAlignment(std::uint8_t a)
{
    switch (static_cast<TCellAlignment>(a)) {
        case TCellAlignment::Left:
            return Qt::AlignLeft | Qt::AlignVCenter;
        case TCellAlignment::Center:
            return Qt::AlignHCenter | Qt::AlignVCenter;
        case TCellAlignment::Right:
            break;
    }
    return Qt::AlignRight | Qt::AlignVCenter;
}

QString ToQ(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

void SetupView(QTableView* v, const QFont& font)
{
    v->setFont(font);
    v->horizontalHeader()->setMinimumSectionSize(1);
    v->verticalHeader()->setMinimumSectionSize(1);
    v->verticalHeader()->setDefaultSectionSize(TResultGrid::kDefaultRowHeight);
    v->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    v->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    v->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    v->setWordWrap(false);
    v->setTextElideMode(Qt::ElideNone);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

}  // namespace

// ---- model ----

int TResultGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows;
}
int TResultGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : cols;
}

QVariant TResultGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= cols || index.row() >= rows) return {};
    const std::size_t k = At(index.column(), index.row());
    switch (role) {
        case Qt::DisplayRole:
            return text[k];
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(QtAlignment(align[k]));
        case Qt::BackgroundRole:
            return IsFixed(index.column(), index.row()) ? fixed : background;
        case Qt::ForegroundRole:
            return font;
        default:
            return {};
    }
}

Qt::ItemFlags TResultGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void TResultGridModel::CellChanged(int col, int row)
{
    const QModelIndex i = index(row, col);
    emit dataChanged(i, i);
}

void TResultGridModel::AllChanged()
{
    if (rows > 0 && cols > 0) emit dataChanged(index(0, 0), index(rows - 1, cols - 1));
}

// ---- grid ----

TResultGrid::TResultGrid(QWidget* parent)
    : QTableView(parent),
      model_(new TResultGridModel(this)),
      top_(new QTableView(this)),
      left_(new QTableView(this)),
      corner_(new QTableView(this))
{
    const QFont font("Tahoma", 8);
    setModel(model_);
    SetupView(this, font);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setCornerButtonEnabled(false);
    for (QTableView* v : {top_, left_, corner_}) {
        v->setModel(model_);
        v->setSelectionModel(selectionModel());
        SetupView(v, font);
        v->horizontalHeader()->hide();
        v->verticalHeader()->hide();
        v->setFrameShape(QFrame::NoFrame);
        v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        v->setFocusPolicy(Qt::NoFocus);
        v->setSelectionMode(QAbstractItemView::NoSelection);
        v->viewport()->installEventFilter(this);
        v->setAutoScroll(false);  // the current cell must not scroll an overlay
        v->raise();
    }
    // Each overlay scrolls only along the main view's axis it shares.
    auto lock = [](QScrollBar* bar, std::function<int()> target) {
        connect(bar, &QScrollBar::valueChanged, bar, [bar, target](int v) {
            if (v != target()) bar->setValue(target());
        });
    };
    lock(top_->verticalScrollBar(), [] { return 0; });
    lock(left_->horizontalScrollBar(), [] { return 0; });
    lock(corner_->verticalScrollBar(), [] { return 0; });
    lock(corner_->horizontalScrollBar(), [] { return 0; });
    lock(top_->horizontalScrollBar(), [this] { return horizontalScrollBar()->value(); });
    lock(left_->verticalScrollBar(), [this] { return verticalScrollBar()->value(); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, top_->horizontalScrollBar(), &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, left_->verticalScrollBar(), &QScrollBar::setValue);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) { OnCurrentChanged(current); });

    // An empty table with its two header rows and one fixed column.
    BeginUpdate();
    SetColCount(2);
    SetRowCount(3);
    SetFixedCols(1);
    SetFixedRows(2);
    ClearCells(TCellAlignment::Right);
    Show();
}

TResultGrid::~TResultGrid()
{
    // The overlays go first: their scroll locks read this view's scroll bars.
    for (QTableView* v : {top_, left_, corner_}) {
        v->horizontalScrollBar()->disconnect();
        v->verticalScrollBar()->disconnect();
        delete v;
    }
}

void TResultGrid::Resize()
{
    const auto n = static_cast<std::size_t>(model_->cols) * static_cast<std::size_t>(model_->rows);
    model_->text.assign(n, QString());
    model_->align.assign(n, static_cast<std::uint8_t>(TCellAlignment::Left));
    colWidths_.assign(static_cast<std::size_t>(model_->cols), 64);
    rowHeights_.assign(static_cast<std::size_t>(model_->rows), kDefaultRowHeight);
    merges_.clear();
}

void TResultGrid::SetColCount(std::int32_t count)
{
    const bool own = !updating_;
    if (own) BeginUpdate();
    model_->cols = std::max(count, 0);
    Resize();
    if (own) Show();
}

void TResultGrid::SetRowCount(std::int32_t count)
{
    const bool own = !updating_;
    if (own) BeginUpdate();
    model_->rows = std::max(count, 0);
    Resize();
    if (own) Show();
}

void TResultGrid::SetFixedCols(std::int32_t count)
{
    model_->fixedCols = std::clamp(count, 0, model_->cols);
    if (!updating_) ApplyLayout();
}

void TResultGrid::SetFixedRows(std::int32_t count)
{
    model_->fixedRows = std::clamp(count, 0, model_->rows);
    if (!updating_) ApplyLayout();
}

void TResultGrid::ClearCells(TCellAlignment alignment)
{
    std::fill(model_->text.begin(), model_->text.end(), QString());
    std::fill(model_->align.begin(), model_->align.end(), static_cast<std::uint8_t>(alignment));
    if (!updating_) model_->AllChanged();
}

std::string TResultGrid::Cell(std::int32_t col, std::int32_t row) const
{
    if (col < 0 || row < 0 || col >= model_->cols || row >= model_->rows) return {};
    return model_->text[model_->At(col, row)].toStdString();
}

void TResultGrid::SetCell(std::int32_t col, std::int32_t row, const std::string& text)
{
    if (col < 0 || row < 0 || col >= model_->cols || row >= model_->rows) return;
    model_->text[model_->At(col, row)] = ToQ(text);
    if (!updating_) model_->CellChanged(col, row);
}

void TResultGrid::SetAlignment(std::int32_t col, std::int32_t row, TCellAlignment alignment)
{
    if (col < 0 || row < 0 || col >= model_->cols || row >= model_->rows) return;
    model_->align[model_->At(col, row)] = static_cast<std::uint8_t>(alignment);
    if (!updating_) model_->CellChanged(col, row);
}

void TResultGrid::MergeCells(std::int32_t col, std::int32_t row, std::int32_t colSpan, std::int32_t rowSpan)
{
    if (col < 0 || row < 0 || colSpan < 1 || rowSpan < 1) return;
    merges_.push_back({col, row, colSpan, rowSpan});
    if (!updating_) ApplyLayout();
}

void TResultGrid::UnmergeAll()
{
    merges_.clear();
    if (!updating_) ApplyLayout();
}

std::int32_t TResultGrid::TextWidth(std::string_view text) const
{
    return QFontMetrics(font()).horizontalAdvance(ToQ(text));
}

std::int32_t TResultGrid::TextHeight(std::string_view text) const
{
    return QFontMetrics(font()).boundingRect(ToQ(text)).height();
}

std::int32_t TResultGrid::ColWidth(std::int32_t col) const
{
    if (col < 0 || col >= model_->cols) return 0;
    return colWidths_[static_cast<std::size_t>(col)];
}

void TResultGrid::SetColWidth(std::int32_t col, std::int32_t width)
{
    if (col < 0 || col >= model_->cols) return;
    colWidths_[static_cast<std::size_t>(col)] = std::max(width, 1);
    if (!updating_) ApplyLayout();
}

std::int32_t TResultGrid::RowHeight(std::int32_t row) const
{
    if (row < 0 || row >= model_->rows) return 0;
    return rowHeights_[static_cast<std::size_t>(row)];
}

void TResultGrid::SetRowHeight(std::int32_t row, std::int32_t height)
{
    if (row < 0 || row >= model_->rows) return;
    rowHeights_[static_cast<std::size_t>(row)] = std::max(height, 1);
    if (!updating_) ApplyLayout();
}

QModelIndex TResultGrid::CurrentIndexFor(int col, int row) const
{
    return model_->index(std::clamp(row, model_->fixedRows, std::max(model_->rows - 1, 0)),
                         std::clamp(col, model_->fixedCols, std::max(model_->cols - 1, 0)));
}

void TResultGrid::SetCurrentCol(std::int32_t col)
{
    if (col < 0 || col >= model_->cols) return;
    curCol_ = std::max(col, model_->fixedCols);
    if (updating_) return;
    moving_ = true;
    const QModelIndex i = CurrentIndexFor(curCol_, curRow_);
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    scrollTo(i);
    moving_ = false;
}

void TResultGrid::SetCurrentRow(std::int32_t row)
{
    if (row < 0 || row >= model_->rows) return;
    curRow_ = std::max(row, model_->fixedRows);
    if (updating_) return;
    moving_ = true;
    const QModelIndex i = CurrentIndexFor(curCol_, curRow_);
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    scrollTo(i);
    moving_ = false;
}

void TResultGrid::OnCurrentChanged(const QModelIndex& current)
{
    if (!current.isValid() || updating_) return;
    curCol_ = current.column();
    curRow_ = current.row();
    if (!moving_) emit UserMovedCurrentCell();
}

void TResultGrid::BeginUpdate()
{
    if (updating_) return;
    updating_ = true;
    model_->Begin();
}

void TResultGrid::Show()
{
    if (!updating_) return;
    model_->End();
    updating_ = false;
    ApplyLayout();
    const int row = std::clamp(curRow_, model_->fixedRows, std::max(model_->rows - 1, 0));
    const int col = std::clamp(curCol_, model_->fixedCols, std::max(model_->cols - 1, 0));
    curRow_ = row;
    curCol_ = col;
    if (model_->rows > model_->fixedRows && model_->cols > model_->fixedCols) {
        moving_ = true;
        selectionModel()->setCurrentIndex(model_->index(row, col), QItemSelectionModel::ClearAndSelect);
        moving_ = false;
    }
}

int TResultGrid::CellPadding() const
{
    // The item delegate's text margins on both sides and the grid line.
    return 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 1;
}

void TResultGrid::ApplyLayout()
{
    const int fc = model_->fixedCols;
    const int fr = model_->fixedRows;
    int fixedWidth = 0;
    int fixedHeight = 0;
    for (QTableView* v : {static_cast<QTableView*>(this), top_, left_, corner_}) {
        v->clearSpans();
        for (const TMerge& m : merges_)
            if (m.Col < model_->cols && m.Row < model_->rows) v->setSpan(m.Row, m.Col, m.RowSpan, m.ColSpan);
        for (int c = 0; c < model_->cols; ++c) {
            const int w = colWidths_[static_cast<std::size_t>(c)] + CellPadding();
            if (v->columnWidth(c) != w) v->setColumnWidth(c, w);
        }
        for (int r = 0; r < model_->rows; ++r) {
            const int h = rowHeights_[static_cast<std::size_t>(r)];
            if (v->rowHeight(r) != h) v->setRowHeight(r, h);
        }
    }
    for (int c = 0; c < model_->cols; ++c) {
        const bool fixed = c < fc;
        setColumnHidden(c, fixed);
        top_->setColumnHidden(c, fixed);
        left_->setColumnHidden(c, false);
        corner_->setColumnHidden(c, false);
        if (fixed) fixedWidth += colWidths_[static_cast<std::size_t>(c)] + CellPadding();
    }
    for (int r = 0; r < fr && r < model_->rows; ++r) {
        setRowHidden(r, true);
        left_->setRowHidden(r, true);
        fixedHeight += rowHeights_[static_cast<std::size_t>(r)];
    }
    for (int r = fr; r < model_->rows && r < fr + 8; ++r) {  // rows that were fixed before
        setRowHidden(r, false);
        left_->setRowHidden(r, false);
    }
    verticalHeader()->setFixedWidth(fixedWidth);
    horizontalHeader()->setFixedHeight(fixedHeight);
    updateGeometries();
}

void TResultGrid::PlaceOverlays()
{
    const int fw = frameWidth();
    const int lw = verticalHeader()->width();
    const int th = horizontalHeader()->height();
    const QRect vp = viewport()->geometry();
    top_->setGeometry(vp.left(), fw, vp.width(), th);
    left_->setGeometry(fw, vp.top(), lw, vp.height());
    corner_->setGeometry(fw, fw, lw, th);
    top_->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    left_->verticalScrollBar()->setValue(verticalScrollBar()->value());
    for (QTableView* v : {top_, left_, corner_}) v->raise();
}

void TResultGrid::updateGeometries()
{
    QTableView::updateGeometries();
    PlaceOverlays();
}

void TResultGrid::SetColors(const QColor& background, const QColor& fixed, const QColor& font)
{
    model_->background = background;
    model_->fixed = fixed;
    model_->font = font;
    for (QTableView* v : {static_cast<QTableView*>(this), top_, left_, corner_}) {
        QPalette p = v->palette();
        p.setColor(QPalette::Base, background);
        p.setColor(QPalette::Window, fixed);
        p.setColor(QPalette::Text, font);
        v->setPalette(p);
    }
    model_->AllChanged();
}

void TResultGrid::SelectRange(int col0, int row0, int col1, int row1)
{
    if (model_->rows == 0 || model_->cols == 0) return;
    col0 = std::clamp(col0, 0, model_->cols - 1);
    col1 = std::clamp(col1, 0, model_->cols - 1);
    row0 = std::clamp(row0, 0, model_->rows - 1);
    row1 = std::clamp(row1, 0, model_->rows - 1);
    const QItemSelection sel(model_->index(row0, col0), model_->index(row1, col1));
    selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
}

void TResultGrid::SelectedRect(int& col0, int& row0, int& col1, int& row1) const
{
    col0 = row0 = col1 = row1 = -1;
    const QItemSelection sel = selectionModel()->selection();
    for (const QItemSelectionRange& r : sel) {
        if (col0 < 0) {
            col0 = r.left();
            row0 = r.top();
            col1 = r.right();
            row1 = r.bottom();
            continue;
        }
        col0 = std::min(col0, r.left());
        row0 = std::min(row0, r.top());
        col1 = std::max(col1, r.right());
        row1 = std::max(row1, r.bottom());
    }
}

QString TResultGrid::SelectionText() const
{
    int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    SelectedRect(c0, r0, c1, r1);
    if (c0 < 0) return {};
    const QItemSelection sel = selectionModel()->selection();
    QString out;
    for (int r = r0; r <= r1; ++r) {
        QStringList cells;
        bool any = false;
        for (int c = c0; c <= c1; ++c) {
            const QModelIndex i = model_->index(r, c);
            if (sel.contains(i)) {
                cells << model_->text[model_->At(c, r)];
                any = true;
            } else {
                cells << QString();
            }
        }
        if (any) out += cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    return out;
}

void TResultGrid::wheelEvent(QWheelEvent* event)
{
    const int dy = event->angleDelta().y();
    if (dy == 0) {
        QTableView::wheelEvent(event);
        return;
    }
    event->accept();
    const int row = curRow_ + (dy < 0 ? 1 : -1);
    if (row < model_->fixedRows || row >= model_->rows) return;
    SetCurrentRow(row);
    emit UserMovedCurrentCell();
}

bool TResultGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

}  // namespace mv
