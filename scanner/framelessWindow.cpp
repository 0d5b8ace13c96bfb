#include "framelessWindow.h"

#include "common/kivLog.h"

#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

namespace {
// Widths of the edge bands: x or y up to this value is the left or top band,
// from size minus this value the right or bottom band.
constexpr int kBand = 9;
// No resize makes the window smaller than this.
constexpr int kMinWidth = 200;
constexpr int kMinHeight = 300;

// The window at the size its layout now asks for, centred over `over` on
// `screen`.
void placeCentredNow(QWidget *window, const QRect &over, const QRect &screen)
{
    // Children changed by being shown post their layout requests; the
    // window's own layout then grows it to its minimum.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (QLayout *layout = window->layout())
        layout->activate();
    QRect placed(QPoint(0, 0), window->size());
    placed.moveCenter(over.center());
    placed.moveLeft(qMax(screen.left(), qMin(placed.left(), screen.right() + 1 - placed.width())));
    placed.moveTop(qMax(screen.top(), qMin(placed.top(), screen.bottom() + 1 - placed.height())));
    window->move(placed.topLeft());
}

// Places its window when the window is shown (its children are shown by
// then, the native window not yet), once.
class centreOnShow : public QObject
{
public:
    centreOnShow(QWidget *window, const QRect &over, const QRect &screen)
        : QObject(window), rectOver(over), rectScreen(screen)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == parent()) {
            watched->removeEventFilter(this);
            placeCentredNow(static_cast<QWidget *>(watched), rectOver, rectScreen);
            deleteLater();
        }
        return false;
    }

private:
    QRect rectOver;
    QRect rectScreen;
};
} // namespace

framelessWindow::Options framelessWindow::mainWindowOptions(int systemType)
{
    Options options;
    options.keepUnmovedEdgesCurrent = systemType == 7;
    options.mouseMoveCancelsDrag = systemType == 7;
    options.debugTrace = true;
    return options;
}

framelessWindow::Options framelessWindow::dragOnlyOptions()
{
    Options options;
    options.resizable = false;
    options.doubleClickMaximises = false;
    options.trackMouse = false;
    return options;
}

framelessWindow::framelessWindow(QWidget *window, QWidget *titleBar, const Options &options)
    : QObject(window), wnd(window), title(titleBar), opts(options)
{
    if (opts.trackMouse) {
        wnd->setMouseTracking(true);
        if (title)
            title->setMouseTracking(true);
    }
    if (opts.mouseMoveCancelsDrag)
        wnd->installEventFilter(this);
}

framelessWindow::framelessWindow(QWidget *window, QWidget *titleBar)
    : framelessWindow(window, titleBar, Options())
{
}

int framelessWindow::CalCursorCol(QPoint pos) const
{
    if (pos.x() <= kBand)
        return 1;
    if (pos.x() >= wnd->width() - kBand)
        return 3;
    return 2;
}

int framelessWindow::CalCursorPos(QPoint pos, int col) const
{
    if (pos.y() <= kBand)
        return 10 + col;
    if (pos.y() >= wnd->height() - kBand)
        return 30 + col;
    return 20 + col;
}

int framelessWindow::zoneAt(QPoint pos) const
{
    return CalCursorPos(pos, CalCursorCol(pos));
}

Qt::CursorShape framelessWindow::cursorForZone(int zone)
{
    switch (zone) {
    case 11:
    case 33:
        return Qt::SizeFDiagCursor;
    case 13:
    case 31:
        return Qt::SizeBDiagCursor;
    case 12:
    case 32:
        return Qt::SizeVerCursor;
    case 21:
    case 23:
        return Qt::SizeHorCursor;
    default:
        return Qt::ArrowCursor;
    }
}

void framelessWindow::setCursorShape(int zone)
{
    wnd->setCursor(cursorForZone(zone));
}

QPoint framelessWindow::cursorInWindow() const
{
    // The cursor, not the event: a press or move passed on by a child widget
    // still finds the window's own edge.
    return wnd->mapFromGlobal(QCursor::pos());
}

bool framelessWindow::insideTitleAtPress(const QPoint &pos) const
{
    // Strictly inside: a point on the title's left or top line does not count.
    return pos.x() > rectTitle.x() && pos.x() < rectTitle.x() + rectTitle.width()
           && pos.y() > rectTitle.y() && pos.y() < rectTitle.y() + rectTitle.height();
}

void framelessWindow::mousePress(QMouseEvent *event)
{
    const bool left = event->button() == Qt::LeftButton;
    if (title)
        rectTitle = QRect(title->x(), title->y(), title->width(), title->height());
    else
        rectTitle = QRect();

    if (!opts.resizable) {
        if (left && insideTitleAtPress(event->pos())) {
            bDragging = true;
            pointDragOrigin = event->globalPos();
        }
        return;
    }

    iPressZone = zoneAt(cursorInWindow());
    if (opts.debugTrace)
        qDebug() << "cur is " << iPressZone;
    if (left && iPressZone != 22)
        bResizing = true;
    rectPress = wnd->geometry();
    pointPress = event->globalPos();

    // Inside the top or left band the press resizes; elsewhere on the title
    // it drags (in the right band it does both, and the drag wins).
    if (left && insideTitleAtPress(event->pos()) && iPressZone > 21) {
        bDragging = true;
        pointDragOrigin = event->globalPos();
    }
}

void framelessWindow::mouseMove(QMouseEvent *event)
{
    if (bDragging) {
        const QPoint global = event->globalPos();
        wnd->move(wnd->pos() + (global - pointDragOrigin));
        pointDragOrigin = global;
        return;
    }
    if (!opts.resizable)
        return;

    if (wnd->windowState() != Qt::WindowMaximized)
        setCursorShape(zoneAt(cursorInWindow()));
    if (!bResizing)
        return;

    const QPoint delta = QCursor::pos() - pointPress;
    const QRect target = resizedGeometry(iPressZone, delta.x(), delta.y());
    if (opts.debugTrace && iPressZone == 33)
        qDebug() << "222222222222222222222";
    if (target.right() - target.left() >= kMinWidth - 1
        && target.bottom() - target.top() >= kMinHeight - 1)
        wnd->setGeometry(target);
}

QRect framelessWindow::resizedGeometry(int zone, int dx, int dy) const
{
    QRect rect = opts.keepUnmovedEdgesCurrent ? wnd->geometry() : rectPress;
    const bool moveLeft = zone == 11 || zone == 21 || zone == 31;
    const bool moveRight = zone == 13 || zone == 23 || zone == 33;
    const bool moveTop = zone == 11 || zone == 12 || zone == 13;
    const bool moveBottom = zone == 31 || zone == 32 || zone == 33;
    if (moveLeft)
        rect.setLeft(rectPress.left() + dx);
    if (moveRight)
        rect.setRight(rectPress.right() + dx);
    if (moveTop)
        rect.setTop(rectPress.top() + dy);
    if (moveBottom)
        rect.setBottom(rectPress.bottom() + dy);
    return rect;
}

void framelessWindow::mouseRelease(QMouseEvent *)
{
    bDragging = false;
    if (!opts.resizable)
        return;
    if (opts.debugTrace)
        qDebug() << "release..........";
    wnd->setCursor(Qt::ArrowCursor);
    bResizing = false;
    QApplication::restoreOverrideCursor();
}

void framelessWindow::mouseDoubleClick(QMouseEvent *event)
{
    if (opts.debugTrace)
        qDebug() << "mouseDoubleClickEvent.........." << event->pos() << rectTitle;
    if (!opts.doubleClickMaximises)
        return;
    if (event->button() == Qt::LeftButton && insideTitleAtPress(event->pos())
        && iPressZone > 21)
        titleDoubleClicked();
}

void framelessWindow::titleDoubleClicked()
{
    toggleMaximized();
}

void framelessWindow::minimize()
{
    wnd->setWindowState(Qt::WindowMinimized);
}

void framelessWindow::toggleMaximized()
{
    if (wnd->windowState() == Qt::WindowMaximized)
        wnd->setWindowState(Qt::WindowNoState);
    else
        wnd->setWindowState(Qt::WindowMaximized);
}

bool framelessWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove)
        bDragging = false;
    return QObject::eventFilter(watched, event);
}

void framelessWindow::paintBackground(QWidget *window)
{
    QStyleOption option;
    option.initFrom(window);
    QPainter painter(window);
    window->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, window);
}

void framelessWindow::showCentred(QWidget *window, const QRect &over, const QRect &screen)
{
    if (window->isVisible()) {
        placeCentredNow(window, over, screen);
        return;
    }
    // Splitters and tab pages settle their sizes only when they are shown,
    // which can still grow the window: it is placed once they have, before
    // it reaches the screen.
    auto *onShow = new centreOnShow(window, over, screen);
    window->installEventFilter(onShow);
    window->show();
}

void framelessWindow::changeObjectSize(const QObject &obj, double xScale, double yScale)
{
    for (QObject *child : obj.children()) {
        if (!child->isWidgetType())
            continue;
        auto *widget = static_cast<QWidget *>(child);
        widget->setGeometry(static_cast<int>(widget->x() * xScale),
                            static_cast<int>(widget->y() * yScale),
                            static_cast<int>(widget->width() * xScale),
                            static_cast<int>(widget->height() * yScale));
        changeObjectSize(*widget, xScale, yScale);
    }
}

void framelessWindow::changeObjectSize(const QObject &obj, double scale)
{
    changeObjectSize(obj, scale, scale);
}

void framelessWindow::setFramelessLook(QWidget *window, int systemType, bool opaqueOnClass7)
{
    if (systemType == 2)
        KIV_LOG_WARN("uos not set WA_TranslucentBackground");
    else if (systemType == 4)
        KIV_LOG_WARN("Astra not set WA_TranslucentBackground");
    else if (!(systemType == 7 && opaqueOnClass7))
        window->setAttribute(Qt::WA_TranslucentBackground);
    window->setWindowFlags(Qt::FramelessWindowHint);
}
