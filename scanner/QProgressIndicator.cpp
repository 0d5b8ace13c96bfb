/*
 * Paints a spinner of twelve rounded bars whose opacity falls off behind a leading bar. A widget
 * timer advances the angle 30 degrees per tick and repaints. The timer id doubles as the running
 * flag, so starting and stopping never leave more than one timer.
 */
#include "QProgressIndicator.h"

#include <QPainter>
#include <QTimerEvent>

namespace {
constexpr int kBars = 12;
constexpr int kStepDegrees = 30;
} // namespace

QProgressIndicator::BarGeometry QProgressIndicator::barGeometry(int side)
{
    // For side 50: outer 24, inner int(24.5 × 0.38) = 9, length 15, width int(15 × 0.23) = 3,
    // radius 1.
    BarGeometry bar{};
    bar.outer = static_cast<int>((side - 1) * 0.5);
    bar.inner = static_cast<int>((side - 1) * 0.5 * 0.38);
    bar.length = bar.outer - bar.inner;
    // Small spinners get relatively thicker bars so they stay visible.
    bar.width = static_cast<int>(bar.length * (side > 32 ? 0.23 : 0.35));
    bar.radius = bar.width / 2;
    return bar;
}

QProgressIndicator::QProgressIndicator(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
}

QSize QProgressIndicator::sizeHint() const
{
    return QSize(50, 50);
}

int QProgressIndicator::heightForWidth(int w) const
{
    return w;
}

void QProgressIndicator::startAnimation()
{
    iAngle = 0;
    // A second call only resets the angle; it never adds a timer.
    if (iTimerId == -1)
        iTimerId = startTimer(iDelay, Qt::CoarseTimer);
}

void QProgressIndicator::stopAnimation()
{
    if (iTimerId != -1)
        killTimer(iTimerId);
    iTimerId = -1;
    // Repaints so that a spinner hidden when stopped disappears at once.
    update();
}

void QProgressIndicator::setAnimationDelay(int delay)
{
    iDelay = delay;
    if (iTimerId != -1) {
        killTimer(iTimerId);
        // A running timer is replaced so the new delay takes effect now.
        iTimerId = startTimer(iDelay, Qt::CoarseTimer);
    }
}

void QProgressIndicator::setDisplayedWhenStopped(bool state)
{
    bDisplayedWhenStopped = state;
    update();
}

void QProgressIndicator::setColor(const QColor &color)
{
    colorBars = color;
    update();
}

void QProgressIndicator::timerEvent(QTimerEvent *)
{
    iAngle = (iAngle + kStepDegrees) % 360;
    update();
}

void QProgressIndicator::paintEvent(QPaintEvent *)
{
    if (!bDisplayedWhenStopped && !isAnimated())
        return;

    const int side = qMin(width(), height());
    const BarGeometry bar = barGeometry(side);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < kBars; ++i) {
        QColor color = colorBars;
        // Bar 0 is opaque and bar 11 keeps 1/12 of the alpha.
        color.setAlphaF(1.0f - (static_cast<float>(i) / static_cast<float>(kBars)));
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.save();
        painter.translate((width() - 1) / 2, (height() - 1) / 2);
        // Each later bar sits 30 degrees further back, so the faint bars trail the leading one.
        painter.rotate(iAngle - kStepDegrees * i);
        painter.drawRoundedRect(-static_cast<int>(bar.width * 0.5), -bar.outer, bar.width,
                                bar.length, bar.radius, bar.radius);
        painter.restore();
    }
}
