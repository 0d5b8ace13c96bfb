#ifndef WINDOWPLACEMENT_H
#define WINDOWPLACEMENT_H

// Where the tests expect a window that opens over another one.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QtGlobal>

// The top-left corner of a window of this size centred over `over` and
// moved onto `screen` (its top-left corner first).
inline QPoint centredWithin(QSize size, const QRect &over, const QRect &screen)
{
    QRect placed(QPoint(0, 0), size);
    placed.moveCenter(over.center());
    placed.moveLeft(qMax(screen.left(), qMin(placed.left(), screen.right() + 1 - size.width())));
    placed.moveTop(qMax(screen.top(), qMin(placed.top(), screen.bottom() + 1 - size.height())));
    return placed.topLeft();
}

#endif // WINDOWPLACEMENT_H
