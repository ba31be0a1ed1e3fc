#include "ui/D3ViewerFrms.hpp"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "engine/Ephemeris.hpp"
#include "time/DateTimeList.hpp"
#include "ui/D3ViewerDlgs.hpp"
#include "ui/PanePictures.hpp"

namespace mv {

// The scene at the box's size; the mouse turns it.
class TD3ViewerBox : public QWidget {
public:
    explicit TD3ViewerBox(TD3ViewerFrm& frm) : QWidget(&frm), frm_(frm)
    {
        setObjectName(QStringLiteral("D3ViewerBox"));
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMinimumSize(100, 80);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (image_.size() != size()) image_ = QImage(size(), QImage::Format_RGB32);
        frm_.view_.Scene().Render(image_);
        QPainter p(this);
        p.drawImage(0, 0, image_);
    }
    void resizeEvent(QResizeEvent*) override { frm_.view_.SetViewport(size()); }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton)
            frm_.view_.MousePress(e->position().toPoint(), e->button() == Qt::LeftButton);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton) frm_.view_.MouseRelease(true);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        const bool left = (e->buttons() & Qt::LeftButton) != 0, right = (e->buttons() & Qt::RightButton) != 0;
        if (right) dragged_ = true;
        frm_.view_.MouseMove(e->position().toPoint(), left, right);
    }
    void wheelEvent(QWheelEvent* e) override
    {
        const TEphemeris* eph = frm_.eph_;
        const int delta = e->angleDelta().y();
        if (eph == nullptr || delta == 0 || !frm_.GoToRow) return;
        const TDateTimeList& list = eph->DateTimeList();
        const std::int32_t row = eph->GridRowIndex();
        if (delta < 0 && row < list.LastIndex()) frm_.GoToRow(row + 1);
        if (delta > 0 && row > list.FirstIndex()) frm_.GoToRow(row - 1);
        e->accept();
    }
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        // The right button turns the camera; the menu only after a click without a drag.
        if (e->reason() == QContextMenuEvent::Mouse && dragged_) {
            dragged_ = false;
            return;
        }
        dragged_ = false;
        frm_.popup_->exec(e->globalPos());
    }

private:
    TD3ViewerFrm& frm_;
    QImage image_;
    bool dragged_ = false;
};

// "Rotate/Zoom": movable by its title, collapsible to it.
class TD3ToolPanel : public QFrame {
public:
    TD3ToolPanel(TD3ViewerFrm& frm, QWidget* parent) : QFrame(parent), frm_(frm)
    {
        setObjectName(QStringLiteral("D3ToolPanel"));
        setFrameShape(QFrame::StyledPanel);
        setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(3, 2, 3, 3);
        layout->setSpacing(2);
        auto* head = new QHBoxLayout;
        title_ = new QLabel(QStringLiteral("Rotate/Zoom"), this);
        title_->setCursor(Qt::SizeAllCursor);
        collapse_ = new QToolButton(this);
        collapse_->setObjectName(QStringLiteral("BtnCollapse"));
        collapse_->setAutoRaise(true);
        connect(collapse_, &QToolButton::clicked, this, [this] { SetCollapsed(!collapsed_); });
        head->addWidget(title_);
        head->addStretch();
        head->addWidget(collapse_);
        layout->addLayout(head);
        body_ = new QWidget(this);
        auto* grid = new QGridLayout(body_);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(1);
        struct TDef {
            const char* Name;
            const char* Text;
            const char* Tip;
            int Row, Col;
            void (TD3ViewerFrm::*Command)();
        };
        const TDef defs[] = {
            {"BtnRotateUp", "\u25B2", "Rotate up", 0, 1, &TD3ViewerFrm::RotateUp},
            {"BtnRotateLeft", "\u25C0", "Rotate left", 1, 0, &TD3ViewerFrm::RotateLeft},
            {"BtnXYPlane", "XY", "XY-Plane", 1, 1, &TD3ViewerFrm::XYPlaneView},
            {"BtnRotateRight", "\u25B6", "Rotate right", 1, 2, &TD3ViewerFrm::RotateRight},
            {"BtnRotateDown", "\u25BC", "Rotate down", 2, 1, &TD3ViewerFrm::RotateDown},
            {"BtnZoomIn", "+", "Zoom in", 0, 3, &TD3ViewerFrm::ZoomIn},
            {"BtnZoomOut", "\u2212", "Zoom out", 2, 3, &TD3ViewerFrm::ZoomOut},
        };
        for (const TDef& d : defs) {
            auto* b = new QToolButton(body_);
            b->setObjectName(QString::fromLatin1(d.Name));
            b->setText(QString::fromUtf8(d.Text));
            b->setToolTip(QString::fromLatin1(d.Tip));
            b->setFixedSize(24, 22);
            // Held buttons repeat every 10 ms.
            b->setAutoRepeat(true);
            b->setAutoRepeatInterval(10);
            connect(b, &QToolButton::clicked, this, [this, c = d.Command] { (frm_.*c)(); });
            grid->addWidget(b, d.Row, d.Col);
        }
        layout->addWidget(body_);
        SetCollapsed(false);
    }
    bool Collapsed() const { return collapsed_; }
    void SetCollapsed(bool on)
    {
        collapsed_ = on;
        body_->setVisible(!on);
        collapse_->setText(on ? QStringLiteral("\u25BE") : QStringLiteral("\u25B4"));
        collapse_->setToolTip(on ? QStringLiteral("Expand") : QStringLiteral("Collapse"));
        adjustSize();
    }
    // Keeps the panel inside its parent.
    void MoveTo(QPoint p)
    {
        const QWidget* parent = parentWidget();
        const int x = std::clamp(p.x(), 0, std::max(parent->width() - width(), 0));
        const int y = std::clamp(p.y(), 0, std::max(parent->height() - height(), 0));
        move(x, y);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton) grab_ = e->position().toPoint();
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if ((e->buttons() & Qt::LeftButton) != 0) MoveTo(pos() + e->position().toPoint() - grab_);
    }

private:
    TD3ViewerFrm& frm_;
    QLabel* title_ = nullptr;
    QToolButton* collapse_ = nullptr;
    QWidget* body_ = nullptr;
    QPoint grab_;
    bool collapsed_ = false;
};

TD3ViewerFrm::TD3ViewerFrm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("D3ViewerFrm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    box_ = new TD3ViewerBox(*this);
    layout->addWidget(box_);
    panel_ = new TD3ToolPanel(*this, box_);
    panel_->move(view_.ToolPanelLeft, view_.ToolPanelTop);
    popup_ = new QMenu(this);
    view_.OnChange = [this] { box_->update(); };
}

TD3ViewerFrm::~TD3ViewerFrm()
{
    view_.OnChange = nullptr;
}

void TD3ViewerFrm::SetEngine(const TEphemeris* eph)
{
    eph_ = eph;
    view_.SetEngine(eph);
}

QWidget& TD3ViewerFrm::ViewerBox() const
{
    return *box_;
}

QWidget& TD3ViewerFrm::ToolPanel() const
{
    return *panel_;
}

QToolButton* TD3ViewerFrm::ToolButton(const QString& name) const
{
    return panel_->findChild<QToolButton*>(name);
}

void TD3ViewerFrm::Message(const QString& text)
{
    if (ShowMessage) ShowMessage(text);
}

void TD3ViewerFrm::FollowRow()
{
    if (eph_ != nullptr) view_.SetTimeIndex(eph_->GridRowIndex());
}

void TD3ViewerFrm::Reset()
{
    view_.Reset();
}

// ---- dialogs ----------------------------------------------------------------------------------

TD3CreateChoice TD3ViewerFrm::Proposal() const
{
    TD3CreateChoice c;
    const int mode = eph_ != nullptr ? eph_->EphMode() : 0;
    for (int id : kD3DialogBodies) {
        bool selected = false;
        for (int col = 0; col < 12 && eph_ != nullptr; ++col) selected = selected || eph_->IsSelected(id, col);
        if (id == 13 && mode >= 2 && mode <= 6) selected = true;
        std::string name = view_.Series(id).Name;
        if (name.empty() && eph_ != nullptr) name = eph_->BodyName(id);
        c.Bodies.push_back({id, name, selected});
    }
    c.CentralBody = 10;
    c.ShowGrid = c.ShowOrbits = true;
    c.Colors = view_.BodyColors();
    return c;
}

bool TD3ViewerFrm::CreateDialog()
{
    view_.ClearDrag();
    view_.FillPaths();  // the names of the paths for the current results
    TD3ViewerCreatePlotDlg dlg(Proposal(), this);
    if (dlg.exec() != QDialog::Accepted) {
        view_.AfterCalculation();
        return false;
    }
    CreateView(dlg.Choice());
    return true;
}

void TD3ViewerFrm::CreateView(const TD3CreateChoice& choice)
{
    // The bodies by id (the names of unassigned small bodies are alike).
    for (const TD3BodyChoice& b : choice.Bodies) view_.Series(b.Body).Visible = b.Checked;
    view_.XYPlaneView();
    view_.Series(10).Visible = true;
    const int mode = eph_ != nullptr ? eph_->EphMode() : 0;
    if (mode >= 2 && mode <= 6) view_.Series(13).Visible = true;
    for (int id = 0; id < kD3SeriesCount; ++id) view_.SetBodyColor(id, choice.Colors[static_cast<std::size_t>(id)]);
    view_.SetBackgroundColor(choice.Colors[kD3BackgroundColor]);
    view_.SetGridColor(choice.Colors[kD3GridColor]);
    view_.SetShowGrid(choice.ShowGrid);
    view_.SetShowOrbits(choice.ShowOrbits);
    view_.SetCentralBody(choice.CentralBody);
    view_.FillPaths();
    view_.Redraw();
    view_.SetViewScale(view_.OptimalScale());
    if (eph_ != nullptr) view_.SetTimeIndex(eph_->GridRowIndex());
}

bool TD3ViewerFrm::BodySelectionDialog()
{
    view_.ClearDrag();
    std::vector<TD3BodyChoice> bodies;
    for (int id : kD3DialogBodies) {
        const d3::TSeries& s = view_.Series(id);
        bodies.push_back({id, s.Name.empty() && eph_ != nullptr ? eph_->BodyName(id) : s.Name, s.Visible});
    }
    TD3ViewerBodySelectionDlg dlg(bodies, this);
    const bool ok = dlg.exec() == QDialog::Accepted;
    if (ok) {
        for (const TD3BodyChoice& b : dlg.Bodies()) view_.Series(b.Body).Visible = b.Checked;
        view_.Redraw();
    }
    view_.SetViewScale(view_.OptimalScale());
    return ok;
}

std::vector<std::pair<int, std::string>> TD3ViewerFrm::CentralChoices() const
{
    // The visible paths among ids 0 .. 15 in id order (Small Body 3 is not offered).
    std::vector<std::pair<int, std::string>> out;
    std::vector<int> ids(kD3DisplayedBodies.begin(), kD3DisplayedBodies.end());
    std::sort(ids.begin(), ids.end());
    for (int id : ids)
        if (id <= 15 && view_.Series(id).Visible) out.emplace_back(id, view_.Series(id).Name);
    return out;
}

bool TD3ViewerFrm::CentralBodyDialog()
{
    view_.ClearDrag();
    TD3ViewerCentralObjectDlg dlg(CentralChoices(), view_.CentralBody(), this);
    if (dlg.exec() != QDialog::Accepted) return false;
    const int id = dlg.Chosen();
    if (id < 0) return false;
    view_.SetCentralBody(id);
    return true;
}

bool TD3ViewerFrm::ColorsDialog()
{
    view_.ClearDrag();
    TD3ViewerColorDlg dlg(view_.BodyColors(), this);
    dlg.SchemeDir = SchemeDir;
    if (dlg.exec() != QDialog::Accepted) return false;
    const TD3Colors c = dlg.Colors();
    for (int id = 0; id < kD3SeriesCount; ++id) view_.SetBodyColor(id, c[static_cast<std::size_t>(id)]);
    view_.SetBackgroundColor(c[kD3BackgroundColor]);
    view_.SetGridColor(c[kD3GridColor]);
    return true;
}

// ---- document ---------------------------------------------------------------------------------

void TD3ViewerFrm::SaveToDocument(TFreeBase& store, const std::string& base)
{
    view_.ToolPanelLeft = panel_->x();
    view_.ToolPanelTop = panel_->y();
    view_.ToolPanelCollapsed = panel_->Collapsed();
    view_.SaveToDocument(store, base);
}

void TD3ViewerFrm::LoadFromDocument(TFreeBase& store, const std::string& base)
{
    view_.LoadFromDocument(store, base);
    panel_->SetCollapsed(view_.ToolPanelCollapsed);
    panel_->MoveTo(QPoint(view_.ToolPanelLeft, view_.ToolPanelTop));
}

// ---- pictures ---------------------------------------------------------------------------------

bool TD3ViewerFrm::RenderToFile(const QString& file, int width, int height) const
{
    return SavePanePicture(Picture(width, height), file);
}

QSize TD3ViewerFrm::PictureSize() const
{
    if (!box_->isVisible() || box_->width() < 10 || box_->height() < 10) return {1200, 800};
    return box_->size();
}

void TD3ViewerFrm::SaveAsGraphicsFile()
{
    const QString file = AskGraphicsFileName(this);
    if (file.isEmpty()) return;
    const QSize s = PictureSize();
    if (!RenderToFile(file, s.width(), s.height())) Message(QStringLiteral("Could not write %1.").arg(file));
}

void TD3ViewerFrm::CopyToClipboard()
{
    const QSize s = PictureSize();
    QApplication::clipboard()->setImage(Picture(s.width(), s.height()));
}

}  // namespace mv
