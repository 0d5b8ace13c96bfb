#include "kivPixItem.h"

#include <QPainter>

#include <algorithm>

kivPixItem::kivPixItem(QPixmap *pixmap) : pix(*pixmap) {}

QRectF kivPixItem::boundingRect() const
{
    return QRectF(-(pix.width() / 2), -(pix.height() / 2), pix.width(), pix.height());
}

void kivPixItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    painter->drawPixmap(-(pix.width() / 2), -(pix.height() / 2), pix);
}

void kivPixItem::setQGraphicsViewWH(int w, int h)
{
    if (pix.isNull())
        return;
    const double fit = std::min(static_cast<double>(h) / pix.height(), static_cast<double>(w) / pix.width());
    scaleDefault = fit;
    scaleValue = fit;
    setScale(fit);
}
