#include "ui/StatusBars.hpp"

#include <QMouseEvent>
#include <QPainter>

namespace mv {

TMVStatusBar::TMVStatusBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StatusBar"));
    // The panel texts are sized for an 8-point font (panel 0 is 80 pixels).
    QFont f = font();
    f.setPointSize(8);
    setFont(f);
}

void TMVStatusBar::SetTexts(const std::array<std::string, kStatusPanelCount>& texts)
{
    for (std::size_t i = 0; i < texts.size(); ++i) texts_[i] = QString::fromStdString(texts[i]);
    update();
}

void TMVStatusBar::SetDrawnMode(bool flag)
{
    drawn_ = flag;
    update();
}

void TMVStatusBar::SetProgress(int percent)
{
    progress_ = percent;
    update();
}

int TMVStatusBar::PanelWidth(int panel) const
{
    if (panel == 0) return kStatusPanel0Width;
    if (panel < 0 || panel >= kStatusPanelCount) return 0;
    const QString& t = texts_[static_cast<std::size_t>(panel)];
    return std::max(fontMetrics().horizontalAdvance(t) + 12, 24);
}

int TMVStatusBar::PanelAt(int x) const
{
    int right = 0;
    for (int i = 0; i < kStatusPanelCount; ++i) {
        right += PanelWidth(i);
        if (x < right) return i;
    }
    return -1;
}

QSize TMVStatusBar::sizeHint() const
{
    return {400, fontMetrics().height() + 8};
}

void TMVStatusBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    int x = 0;
    for (int i = 0; i < kStatusPanelCount; ++i) {
        const int w = PanelWidth(i);
        const QRect r(x, 0, w, height());
        if (i == 0 && drawn_) {
            // Navy bar from the left edge, 2 pixels inside top and bottom.
            const int bar = w * progress_ / 100;
            p.fillRect(QRect(x, 2, bar, height() - 4), QColor(0, 0, 128));
        } else {
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(r.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, texts_[static_cast<std::size_t>(i)]);
        }
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(x + w - 1, 2, x + w - 1, height() - 3);
        x += w;
    }
}

void TMVStatusBar::mousePressEvent(QMouseEvent* event)
{
    const int panel = PanelAt(static_cast<int>(event->position().x()));
    if (panel >= 0) emit PanelClicked(panel, event->globalPosition().toPoint());
}

}  // namespace mv
