#ifndef REGIONGEOMETRY_H
#define REGIONGEOMETRY_H

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

// Where a point lies against a region on a shown picture: an edge or corner
// (0 to 7, the directions a region is resized in), inside it, outside it on
// the picture, or off the picture's band.
enum EmDirection
{
    DIR_TOP = 0,
    DIR_BOTTOM = 1,
    DIR_LEFT = 2,
    DIR_RIGHT = 3,
    DIR_LEFTTOP = 4,
    DIR_LEFTBOTTOM = 5,
    DIR_RIGHTTOP = 6,
    DIR_RIGHTBOTTOM = 7,
    DIR_MIDDLE = 8,
    DIR_NONE = 9,
    DIR_OUT = 10,
};

// The geometry of the regions drawn over the preview and the test picture:
// all of it in view-picture pixels unless said otherwise.
namespace regiongeo {

// A region in view pixels as picture pixels: each of left, top, width and
// height multiplied by its factor and cut towards zero. The null rectangle
// gives the empty rectangle at (0, 0).
QRect mapToPicture(const QRect &region, double widthFactor, double heightFactor);

// A region of a view picture on the same picture shown at another size:
// left, top, width and height multiplied by ratio (new view pixels per old
// one), rounded. The null rectangle stays null.
QRect rescaled(const QRect &region, double ratio);

// The region inside the four margins of a view picture; a width or height
// that the margins make negative is taken as its absolute value.
QRect marginRegion(QSize view, int up, int down, int left, int right);

// The frame colour named by the colour choice ("黑", "红", "绿", "蓝"); red
// for any other text.
QColor frameColour(const QString &word);

// Hit test of a label point: DIR_MIDDLE inside the region, DIR_NONE outside.
// A width-fitted picture sits in the rows heiOutUp..heiOutDown - 1 of its
// label: rows outside that band give DIR_OUT, rows inside are taken relative
// to the band's top.
EmDirection hitTest(const QPoint &point, const QRect &region, bool widthFit, int heiOutUp, int heiOutDown);

// The region spanned by the anchor and the pointer in any drag direction,
// kept on the picture: coordinates below 0 become 0, far edges beyond the
// picture's width or height are pulled back to it.
QRect rectBetween(const QPoint &anchor, const QPoint &pointer, QSize picture);

// The region shifted by delta, its size kept, placed flush against any edge
// of the picture it would cross.
QRect movedWithin(const QRect &region, const QPoint &delta, QSize picture);

// The region with the edge or corner named by direction (DIR_TOP to
// DIR_RIGHTBOTTOM) moved to the pointer; the left edge is kept at 0 or more
// and the right edge at most at the picture's width. Other directions change
// nothing.
QRect resizedTo(const QRect &region, EmDirection direction, const QPoint &pointer, int pictureWidth);

// The mouse button the region gestures take: the right one on the system
// whose pretty product name is exactly "Kylin V10 SP1", else the left one.
Qt::MouseButton dragButtonFor(const QString &prettyProductName);

} // namespace regiongeo

#endif // REGIONGEOMETRY_H
