// The main window's frameless behaviour through the shared helper: zones,
// title double click, title buttons and the two-factor DPI scaling.
#include "mainwindowFixture.h"
#include "mainwindowTestAccess.h"

#include "framelessWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// Moves the real cursor first and lets pending events run, then sends the event. Moves carry no
// button; presses and releases use the left button, while `buttons` is the held state.
void sendMouse(QWidget *w, QEvent::Type type, const QPoint &local, Qt::MouseButtons buttons)
{
    const QPoint global = w->mapToGlobal(local);
    // The handlers read the cursor position, so it goes first.
    QCursor::setPos(global);
    QCoreApplication::processEvents();
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// The order Qt delivers a real double click in: press, release, double click, release.
void doubleClick(QWidget *w, const QPoint &local)
{
    sendMouse(w, QEvent::MouseButtonPress, local, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, local, Qt::NoButton);
    sendMouse(w, QEvent::MouseButtonDblClick, local, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, local, Qt::NoButton);
}

// Fixed geometry at 800 x 600, shown with events processed, so the zone checks have a known size.
std::unique_ptr<MainWindow> shownWindow(WindowMaker &maker)
{
    auto window = maker.make(WindowSetup{});
    window->setGeometry(50, 50, 800, 600);
    window->show();
    QCoreApplication::processEvents();
    return window;
}

TEST(MainWindowFrameless, ZonesCursorsAndResizeFloor)
{
    WindowMaker maker;
    auto window = shownWindow(maker);
    ASSERT_EQ(window->size(), QSize(800, 600));
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    ASSERT_NE(MainWindowTestAccess::frameless(*window), nullptr);
    // The edge zones are 9 pixels wide at 800 x 600: x 9 and x 791 are edges with a
    // horizontal-resize cursor, x 10 and x 790 are inside with an arrow, and (791, 591) is the
    // corner with a diagonal one.
    const struct
    {
        QPoint pos;
        int zone;
        Qt::CursorShape cursor;
    } cases[] = {
        {{9, 300}, 21, Qt::SizeHorCursor},   {{10, 300}, 22, Qt::ArrowCursor},
        {{791, 300}, 23, Qt::SizeHorCursor}, {{790, 300}, 22, Qt::ArrowCursor},
        {{791, 591}, 33, Qt::SizeFDiagCursor},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(MainWindowTestAccess::zoneAt(*window, c.pos), c.zone) << c.pos.x() << "," << c.pos.y();
        sendMouse(window.get(), QEvent::MouseMove, c.pos, Qt::NoButton);
        EXPECT_EQ(window->cursor().shape(), c.cursor) << c.pos.x() << "," << c.pos.y();
    }

    // The bottom-right corner dragged far inward stops at 200 x 300.
    sendMouse(window.get(), QEvent::MouseButtonPress, {795, 595}, Qt::LeftButton);
    // Twelve steps of 60 by 30 would leave 80 x 240 if nothing stopped them, so the floor of 200 x
    // 300 must hold, while the width still shrinks below 800.
    for (int step = 1; step <= 12; ++step)
        sendMouse(window.get(), QEvent::MouseMove, QPoint(795 - 60 * step, 595 - 30 * step), Qt::LeftButton);
    EXPECT_GE(window->width(), 200);
    EXPECT_GE(window->height(), 300);
    EXPECT_LT(window->width(), 800);
    // Released where the cursor now is, mapped back to window coordinates, after which the cursor
    // returns to the arrow.
    sendMouse(window.get(), QEvent::MouseButtonRelease, window->mapFromGlobal(QCursor::pos()), Qt::NoButton);
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
}

TEST(MainWindowFrameless, TitleDoubleClickAndButtons)
{
    WindowMaker maker;
    auto window = shownWindow(maker);
    QWidget *title = window->findChild<QWidget *>(QStringLiteral("wiTitle"));
    // The title's centre in window coordinates, since the events go to the window, not to the
    // title widget.
    const QPoint inTitle = title->mapTo(window.get(), QPoint(title->width() / 2, title->height() / 2));
    doubleClick(window.get(), inTitle);
    EXPECT_EQ(window->windowState(), Qt::WindowMaximized);
    doubleClick(window.get(), inTitle);
    EXPECT_EQ(window->windowState(), Qt::WindowNoState);
    // A double click outside the title leaves the state alone.
    doubleClick(window.get(), QPoint(400, 400));
    EXPECT_EQ(window->windowState(), Qt::WindowNoState);

    window->findChild<QPushButton *>(QStringLiteral("btnMax"))->click();
    EXPECT_EQ(window->windowState(), Qt::WindowMaximized);
    window->findChild<QPushButton *>(QStringLiteral("btnMax"))->click();
    EXPECT_EQ(window->windowState(), Qt::WindowNoState);
    window->findChild<QPushButton *>(QStringLiteral("btnMin"))->click();
    EXPECT_TRUE(window->windowState() & Qt::WindowMinimized);
    // Restored before quitting, so the hide comes from the quit button alone.
    window->setWindowState(Qt::WindowNoState);
    window->findChild<QPushButton *>(QStringLiteral("btnQuit"))->click();
    EXPECT_FALSE(window->isVisible());
}

// Positions and sizes scale by 1.5 across and 1.25 down, recursively, with fractions cut off. The
// child (10,10,101,41) becomes (15,12,151,51), as 12.5 and 151.5 drop to 12 and 151. The
// grandchild (2,4,10,10) becomes (3,5,15,12).
TEST(MainWindowFrameless, ChangeObjectSizeWithTwoFactors)
{
    WindowMaker maker;
    auto window = maker.make(WindowSetup{});
    QWidget holder;
    QWidget child(&holder);
    child.setGeometry(10, 10, 101, 41);
    QWidget grandChild(&child);
    grandChild.setGeometry(2, 4, 10, 10);
    MainWindowTestAccess::changeObjectSize(*window, holder, 1.5, 1.25);
    EXPECT_EQ(child.geometry(), QRect(15, 12, 151, 51));
    EXPECT_EQ(grandChild.geometry(), QRect(3, 5, 15, 12));
}

} // namespace
