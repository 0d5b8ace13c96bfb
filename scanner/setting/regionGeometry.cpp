/*
 * Stateless geometry helpers for editing a region over a picture shown at a different size. They
 * convert between view and picture pixels, rescale a region to a new view size and build a margin
 * region. They also hit-test label points, build, move and resize regions kept on the picture, and
 * pick the frame colour and the drag button. Each function computes its result only from its
 * arguments.
 */
#include "regionGeometry.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace regiongeo {

QRect mapToPicture(const QRect &region, double widthFactor, double heightFactor)
{
    const int left = static_cast<int>(region.left() * widthFactor);
    const int top = static_cast<int>(region.top() * heightFactor);
    // QRect::right() is left + width - 1, so the +1 restores the width; left 10, right 19, factor
    // 2.5 gives width 25 and left 25.
    const int width = static_cast<int>((region.right() - region.left() + 1) * widthFactor);
    const int height = static_cast<int>((region.bottom() - region.top() + 1) * heightFactor);
    return QRect(left, top, width, height);
}

QRect rescaled(const QRect &region, double ratio)
{
    if (region.isNull())
        return region;
    // lround rounds halves away from zero: a left of 15 with ratio 1.5 gives 22.5, which becomes
    // 23.
    const auto scaled = [ratio](int value) { return static_cast<int>(std::lround(value * ratio)); };
    return QRect(scaled(region.left()), scaled(region.top()), scaled(region.width()), scaled(region.height()));
}

QRect marginRegion(QSize view, int up, int down, int left, int right)
{
    // A view of 800x600 with margins up 10, down 20, left 5 and right 5 gives QRect(5, 10, 790,
    // 570).
    return QRect(left, up, std::abs(view.width() - left - right), std::abs(view.height() - up - down));
}

QColor frameColour(const QString &word)
{
    if (word == QStringLiteral("黑"))
        return Qt::black;
    if (word == QStringLiteral("绿"))
        return Qt::green;
    if (word == QStringLiteral("蓝"))
        return Qt::blue;
    return Qt::red;
}

EmDirection hitTest(const QPoint &point, const QRect &region, bool widthFit, int heiOutUp, int heiOutDown)
{
    if (!widthFit)
        return region.contains(point) ? DIR_MIDDLE : DIR_NONE;
    // The band test comes first; row heiOutDown itself already lies below the picture.
    if (point.y() < heiOutUp || point.y() >= heiOutDown)
        return DIR_OUT;
    // Label row 130 with heiOutUp 100 is tested as picture row 30.
    return region.contains(QPoint(point.x(), point.y() - heiOutUp)) ? DIR_MIDDLE : DIR_NONE;
}

QRect rectBetween(const QPoint &anchor, const QPoint &pointer, QSize picture)
{
    // Taking min and max lets the drag run in any direction: anchor (50,40) and pointer (10,80)
    // give left 10, top 40, right 50, bottom 80.
    const int left = std::max(0, std::min(anchor.x(), pointer.x()));
    const int top = std::max(0, std::min(anchor.y(), pointer.y()));
    const int right = std::min(picture.width(), std::max(0, std::max(anchor.x(), pointer.x())));
    const int bottom = std::min(picture.height(), std::max(0, std::max(anchor.y(), pointer.y())));
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QRect movedWithin(const QRect &region, const QPoint &delta, QSize picture)
{
    // moveLeft, moveTop, moveRight and moveBottom keep the size. When the region is wider than the
    // picture, the right-edge check runs last and decides.
    QRect moved = region.translated(delta);
    if (moved.left() < 0)
        moved.moveLeft(0);
    if (moved.top() < 0)
        moved.moveTop(0);
    if (moved.right() >= picture.width())
        moved.moveRight(picture.width() - 1);
    if (moved.bottom() >= picture.height())
        moved.moveBottom(picture.height() - 1);
    return moved;
}

QRect resizedTo(const QRect &region, EmDirection direction, const QPoint &pointer, int pictureWidth)
{
    QRect resized = region;
    switch (direction) {
    case DIR_TOP: resized.setTop(pointer.y()); break;
    case DIR_BOTTOM: resized.setBottom(pointer.y()); break;
    case DIR_LEFT: resized.setLeft(pointer.x()); break;
    case DIR_RIGHT: resized.setRight(pointer.x()); break;
    case DIR_LEFTTOP: resized.setTopLeft(pointer); break;
    case DIR_LEFTBOTTOM: resized.setBottomLeft(pointer); break;
    case DIR_RIGHTTOP: resized.setTopRight(pointer); break;
    case DIR_RIGHTBOTTOM: resized.setBottomRight(pointer); break;
    default: return region;
    }
    // Only the horizontal edges are clamped; top and bottom follow the pointer as given.
    if (resized.left() < 0)
        resized.setLeft(0);
    if (resized.right() >= pictureWidth)
        resized.setRight(pictureWidth);
    return resized;
}

Qt::MouseButton dragButtonFor(const QString &prettyProductName)
{
    // The name must match exactly, with no case folding or prefix match.
    return prettyProductName == QLatin1String("Kylin V10 SP1") ? Qt::RightButton : Qt::LeftButton;
}

} // namespace regiongeo
