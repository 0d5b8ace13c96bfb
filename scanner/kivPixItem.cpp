/*
 * Shows one picture centred on the item origin and lets the user zoom, pan and inspect it.
 * setQGraphicsViewWH sets the fitted scale that ResetItemPos, a double click and zooming out below
 * it return to. The wheel multiplies that scale by 1.1 or 0.9, a left drag moves the item, and
 * wheel steps and hovering report the pixel under the pointer through showPos.
 */
#include "kivPixItem.h"

#include <QCursor>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kZoomInStep = 1.1;
constexpr double kZoomOutStep = 0.9;
constexpr double kMaxScale = 50.0;
// Share of the old scale by which a zoom step moves the picture.
constexpr double kShiftPerStep = 0.1;
constexpr int kScaleStepLimit = 30;
} // namespace

kivPixItem::kivPixItem(QPixmap *pixmap) : QGraphicsObject(nullptr), pix(*pixmap), pixImage(pixmap->toImage())
{
    setAcceptDrops(true);
    setCursor(Qt::CrossCursor);
    setAcceptHoverEvents(true);
}

QRectF kivPixItem::boundingRect() const
{
    const int w = pix.width();
    const int h = pix.height();
    // Integer halves: a picture 5 pixels wide spans x from -2 to 3, and paint uses the same
    // offsets, so drawing and bounds match.
    return QRectF(-(w / 2), -(h / 2), w, h);
}

void kivPixItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    painter->drawPixmap(-(pix.width() / 2), -(pix.height() / 2), pix);
}

void kivPixItem::setQGraphicsViewWH(int w, int h)
{
    if (pix.width() <= 0 || pix.height() <= 0)
        return;
    // The smaller ratio fits both sides: a 2000x1000 picture in an 800x600 view gives min(0.6,
    // 0.4) = 0.4.
    const double fit = std::min(static_cast<double>(h) / pix.height(), static_cast<double>(w) / pix.width());
    scaleDefault = fit;
    setScale(fit);
    scaleValue = fit;
}

void kivPixItem::ResetItemPos()
{
    scaleValue = scaleDefault;
    setScale(scaleDefault);
    setPos(0, 0);
}

int kivPixItem::getScaleValue() const
{
    return static_cast<int>(scaleValue);
}

void kivPixItem::setScaleValue(const int &v)
{
    if (v < -kScaleStepLimit || v > kScaleStepLimit)
        return;
    scaleValue = v;
    // v = 2 gives 1.21 and v = -2 gives 1/1.21, about 0.83; values outside the range leave the
    // scale as it was.
    setScale(v > 0 ? std::pow(kZoomInStep, v) : std::pow(1.0 / kZoomInStep, -v));
}

void kivPixItem::setZoomState(const int &s)
{
    zoomState = s;
    if (s == 1) {
        scaleValue = 0;
        setScale(1.0);
        setTransformOriginPoint(0, 0);
    }
}

void kivPixItem::setValue(const QPointF &p)
{
    pointValue = QPoint(static_cast<int>(p.x()), static_cast<int>(p.y()));
}

void kivPixItem::wheelEvent(QGraphicsSceneWheelEvent *event)
{
    const int delta = event->delta();
    const QPointF p = event->pos();
    if (delta > 0 && scaleValue >= kMaxScale)
        return;
    // A zoom-out step that starts at or under the fitted scale resets scale and position instead
    // of shrinking further.
    if (delta < 0 && scaleValue <= scaleDefault) {
        ResetItemPos();
    } else {
        const double old = scaleValue;
        const bool zoomIn = delta > 0;
        scaleValue = old * (zoomIn ? kZoomInStep : kZoomOutStep);
        setScale(scaleValue);
        // Keeps the picture point under the pointer in place.
        const QPointF shift = p * old * kShiftPerStep;
        setPos(zoomIn ? pos() - shift : pos() + shift);
    }
    reportPointer(p);
}

void kivPixItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    isMove = true;
    startPos = event->pos();
}

void kivPixItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    // startPos is in item coordinates, so it stays on the grabbed picture point; the scene
    // distance from it to the pointer is how far to move.
    if (isMove)
        setPos(pos() + (mapToScene(event->pos()) - mapToScene(startPos)));
}

void kivPixItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    Q_UNUSED(event);
    isMove = false;
}

void kivPixItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    Q_UNUSED(event);
    ResetItemPos();
}

void kivPixItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    reportPointer(event->pos());
}

void kivPixItem::reportPointer(const QPointF &itemPos)
{
    // Item coordinates start at the picture centre: in a 200x100 picture, item point (-100, -50)
    // is pixel (0, 0).
    const double x = pix.width() * 0.5 + itemPos.x();
    const double y = pix.height() * 0.5 + itemPos.y();
    QColor colour;
    if (x >= 0 && y >= 0 && x < pixImage.width() && y < pixImage.height())
        colour = pixImage.pixelColor(static_cast<int>(x), static_cast<int>(y));
    emit showPos(QPointF(x, y), colour, scaleValue);
}
