#ifndef KIVPIXITEM_H
#define KIVPIXITEM_H

#include <QColor>
#include <QGraphicsObject>
#include <QPixmap>
#include <QPointF>

// The page viewer's picture item: draws its own copy of a picture centred on
// the item's origin and fits it into a view.
class kivPixItem : public QGraphicsObject
{
    Q_OBJECT
public:
    explicit kivPixItem(QPixmap *pixmap);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // Scales the item so that the whole picture fits a view of w x h pixels.
    void setQGraphicsViewWH(int w, int h);

signals:
    // A point in picture pixels, that pixel's colour and the current scale.
    void showPos(QPointF pointf, QColor qColor, double qrScale);

private:
    double scaleValue = 0;
    double scaleDefault = 0;
    QPixmap pix;
};

#endif // KIVPIXITEM_H
