#ifndef KIVPIXITEM_H
#define KIVPIXITEM_H

#include <QColor>
#include <QGraphicsObject>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QPointF>

// The page viewer's picture item: draws its own copy of a picture centred
// on its origin, zooms with the wheel about the pointer, follows a drag with
// the left button, returns to the fitted picture on a double click and
// reports the picture pixel under the pointer.
class kivPixItem : public QGraphicsObject
{
    Q_OBJECT
    friend class kivPixItemTestAccess;

public:
    explicit kivPixItem(QPixmap *pixmap);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // Fits the picture into a view of w x h pixels; that scale becomes the
    // one zooming out returns to.
    void setQGraphicsViewWH(int w, int h);
    // Fitted scale, centred.
    void ResetItemPos();
    int getScaleValue() const;
    // Scale 1.1 to the power v, for v in -30..30.
    void setScaleValue(const int &v);
    void setZoomState(const int &s);
    void setValue(const QPointF &p);

signals:
    // A picture pixel position, its colour (invalid outside the picture) and
    // the current scale.
    void showPos(QPointF pointf, QColor qColor, double qrScale);

protected:
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;

private:
    void reportPointer(const QPointF &itemPos);

    QPoint pointValue;
    double scaleValue = 0.0;
    double scaleDefault = 0.0;
    QPixmap pix;
    int zoomState = 0;
    bool isMove = false;
    QPointF startPos;
    // The picture as an image, kept so a pointer report reads one pixel
    // instead of converting the pixmap each time.
    QImage pixImage;
};

#endif // KIVPIXITEM_H
