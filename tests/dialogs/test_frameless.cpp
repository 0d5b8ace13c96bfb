// The frameless-window helper on a small window with a title bar and the three
// title buttons: edge zones and cursors, title drag, edge and corner resizing
// with the 200 x 300 floor, double click, the class-7 variant, the drag-only
// and fixed-size variants, painting and DPI scaling.

#include "framelessWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {

// A frameless window as the program's windows install the helper.
class framedTestWindow : public QWidget
{
public:
    // Lays out the window the tests measure. The title covers the full 800-pixel width and the top
    // 40 pixels, so presses at y = 20 land on it and presses at y = 300 do not. The three buttons
    // sit between x = 700 and 785, clear of the right edge band.
    explicit framedTestWindow(const framelessWindow::Options &options)
    {
        setObjectName(QStringLiteral("framedTestWindow"));
        wiTitle = new QWidget(this);
        wiTitle->setObjectName(QStringLiteral("wiTitle"));
        wiTitle->setGeometry(0, 0, 800, 40);
        btnMin = new QPushButton(wiTitle);
        btnMin->setGeometry(700, 8, 25, 25);
        btnMax = new QPushButton(wiTitle);
        btnMax->setGeometry(730, 8, 25, 25);
        btnQuit = new QPushButton(wiTitle);
        btnQuit->setGeometry(760, 8, 25, 25);

        // The helper gets the window and its title widget; the connects below name it as receiver,
        // so it has to exist first.
        frame = new framelessWindow(this, wiTitle, options);
        connect(btnMin, &QPushButton::clicked, frame, &framelessWindow::minimize);
        connect(btnMax, &QPushButton::clicked, frame, &framelessWindow::toggleMaximized);
        connect(btnQuit, &QPushButton::clicked, this, &QWidget::close);
        // System class 0 with the class-7 flag off, which FramelessLookPerSystemClass shows gives
        // a translucent background and the frameless hint.
        framelessWindow::setFramelessLook(this, 0, false);
        // Set after the helper is built; ZonesOfAnEightHundredBySixHundredWindow asserts this 800
        // x 600 size before using its fixed coordinates.
        setGeometry(100, 100, 800, 600);
    }

    QWidget *wiTitle;
    QPushButton *btnMin;
    QPushButton *btnMax;
    QPushButton *btnQuit;
    framelessWindow *frame;

protected:
    // Each handler hands the event unchanged to the matching helper method; the tests reach the
    // helper's press, move, release and double-click logic only through these four.
    void mousePressEvent(QMouseEvent *e) override { frame->mousePress(e); }
    void mouseMoveEvent(QMouseEvent *e) override { frame->mouseMove(e); }
    void mouseReleaseEvent(QMouseEvent *e) override { frame->mouseRelease(e); }
    void mouseDoubleClickEvent(QMouseEvent *e) override { frame->mouseDoubleClick(e); }
    // Painting goes through the helper so the style-sheet background is drawn, as
    // PaintsTheStyleSheetBackground checks at the window's centre.
    void paintEvent(QPaintEvent *) override { framelessWindow::paintBackground(this); }
};

// The handlers read QCursor::pos(), so the cursor goes first. The offscreen
// platform answers a cursor move with a mouse move of its own; it is
// delivered here, before the event the test sends.
void putCursor(const QPoint &global)
{
    QCursor::setPos(global);
    QCoreApplication::processEvents();
}

void sendMouse(QWidget *w, QEvent::Type type, const QPoint &local, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    // The global point is taken from the widget's current place, so a window already moved by an
    // earlier drag still maps correctly.
    const QPoint global = w->mapToGlobal(local);
    putCursor(global);
    // Both positions in the event agree with the cursor placed just above.
    QMouseEvent event(type, local, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void press(QWidget *w, const QPoint &local, Qt::MouseButton button = Qt::LeftButton)
{
    // A press reports the button both as the cause and as the only button held.
    sendMouse(w, QEvent::MouseButtonPress, local, button, button);
}

void release(QWidget *w, const QPoint &local, Qt::MouseButton button = Qt::LeftButton)
{
    // After a release no button is held, so buttons is empty while button still names the one let
    // go.
    sendMouse(w, QEvent::MouseButtonRelease, local, button, Qt::NoButton);
}

void doubleClick(QWidget *w, const QPoint &local)
{
    // Mirrors the order Qt delivers a double click in: a full first click, then the double-click
    // event, then its release. The helper has therefore already seen a press and release before
    // mouseDoubleClick runs.
    press(w, local);
    release(w, local);
    sendMouse(w, QEvent::MouseButtonDblClick, local, Qt::LeftButton, Qt::LeftButton);
    release(w, local);
}

// Moves the cursor to a global position with `buttons` held.
void moveTo(QWidget *w, const QPoint &global, Qt::MouseButtons buttons = Qt::LeftButton)
{
    putCursor(global);
    const QPoint local = w->mapFromGlobal(global);
    // A move has no causing button. `buttons` decides between a drag or resize step (a button
    // held) and a hover that only updates the cursor (Qt::NoButton).
    QMouseEvent event(QEvent::MouseMove, local, global, Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

class FramelessTest : public ::testing::Test
{
protected:
    // Showing and flushing events before returning lets geometry() and mapToGlobal() reflect the
    // shown window, which every test's coordinate arithmetic depends on.
    std::unique_ptr<framedTestWindow> makeWindow(
        const framelessWindow::Options &options = framelessWindow::Options())
    {
        auto window = std::make_unique<framedTestWindow>(options);
        window->show();
        QCoreApplication::processEvents();
        return window;
    }
};

TEST_F(FramelessTest, ZonesOfAnEightHundredBySixHundredWindow)
{
    auto window = makeWindow();
    ASSERT_EQ(window->size(), QSize(800, 600));
    struct Case
    {
        QPoint pos;
        int zone;
        Qt::CursorShape cursor;
    };
    // Zone numbers read as row then column, 1 to 3 each: 11 is top-left, 22 the interior, 33
    // bottom-right. x = 9 is left but x = 10 is interior, while x = 791 (800 − 9) is right and x =
    // 790 interior. So the left and top bands are 10 pixels wide and the right and bottom ones 9.
    // Corners 11 and 33 share one diagonal cursor, 13 and 31 the other.
    const Case cases[] = {
        {{9, 300}, 21, Qt::SizeHorCursor},   {{10, 300}, 22, Qt::ArrowCursor},
        {{791, 300}, 23, Qt::SizeHorCursor}, {{790, 300}, 22, Qt::ArrowCursor},
        {{791, 591}, 33, Qt::SizeFDiagCursor}, {{0, 0}, 11, Qt::SizeFDiagCursor},
        {{799, 9}, 13, Qt::SizeBDiagCursor},  {{9, 591}, 31, Qt::SizeBDiagCursor},
        {{400, 9}, 12, Qt::SizeVerCursor},    {{400, 10}, 22, Qt::ArrowCursor},
        {{400, 591}, 32, Qt::SizeVerCursor},  {{400, 590}, 22, Qt::ArrowCursor},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pos.x() << "," << c.pos.y());
        EXPECT_EQ(window->frame->zoneAt(c.pos), c.zone);
        // A plain move (no button, mouse tracking) shows the zone's cursor.
        moveTo(window.get(), window->mapToGlobal(c.pos), Qt::NoButton);
        EXPECT_EQ(window->cursor().shape(), c.cursor);
    }
}

TEST_F(FramelessTest, LeftBandWinsOnANarrowWindow)
{
    auto window = makeWindow();
    // A minimum size on the window would stop the resize below; clearing it lets the window become
    // 15 pixels wide.
    window->setMinimumSize(0, 0);
    window->resize(15, 600);
    // At width 15 the right band starts at x = 6 (15 − 9), so x = 6 to 9 lies in both bands.
    // Column 1 for all of them shows the left band is checked first, and x = 10, only in the right
    // band, gives column 3.
    for (int x = 0; x <= 9; ++x)
        EXPECT_EQ(window->frame->CalCursorCol(QPoint(x, 300)), 1) << x;
    EXPECT_EQ(window->frame->CalCursorCol(QPoint(10, 300)), 3);
}

// Each corner dragged inward far beyond the floor: every applied geometry
// keeps 200 x 300, the opposite corner stays where it was, and the last
// geometry that fits is kept.
TEST_F(FramelessTest, CornerDragsNeverGoBelowTheMinimumSize)
{
    struct Case
    {
        const char *name;
        QPoint pressAt;  // window coordinates
        QPoint inward;   // direction of the drag
    };
    const Case cases[] = {
        {"bottom-right", {795, 595}, {-1, -1}},
        {"top-left", {5, 5}, {1, 1}},
        {"top-right", {795, 5}, {-1, 1}},
        {"bottom-left", {5, 595}, {1, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto window = makeWindow();
        const QRect start = window->geometry();
        press(window.get(), c.pressAt);
        // A corner press starts a resize and no drag, even for the two top corners, which lie on
        // the title widget.
        ASSERT_TRUE(window->frame->isResizing());
        ASSERT_FALSE(window->frame->isDragging());
        const QPoint origin = window->mapToGlobal(c.pressAt);
        // Steps across the floor: 599 x 299 still fit, 601 x 301 do not.
        const int steps[][2] = {{100, 100}, {500, 250}, {599, 299}, {600, 300}, {601, 301}, {700, 500}};
        // For bottom-right each step (dx, dy) asks for 800 − dx by 600 − dy. (600, 300) gives
        // exactly 200 x 300 and is applied, while (601, 301) and (700, 500) ask for less and leave
        // that geometry in place, so no step dips below the floor.
        for (const auto &step : steps) {
            moveTo(window.get(), origin + QPoint(c.inward.x() * step[0], c.inward.y() * step[1]));
            EXPECT_GE(window->width(), 200);
            EXPECT_GE(window->height(), 300);
        }
        const QRect end = window->geometry();
        EXPECT_EQ(end.size(), QSize(200, 300));
        // The corner opposite the dragged one did not move.
        if (c.inward.x() < 0)
            EXPECT_EQ(end.left(), start.left());
        else
            EXPECT_EQ(end.right(), start.right());
        if (c.inward.y() < 0)
            EXPECT_EQ(end.top(), start.top());
        else
            EXPECT_EQ(end.bottom(), start.bottom());
        // The release carries the original press point, not the cursor's, and the resize still
        // ends.
        release(window.get(), c.pressAt);
        EXPECT_FALSE(window->frame->isResizing());
    }
}

TEST_F(FramelessTest, OneStepBelowTheFloorKeepsTheLastGeometry)
{
    auto window = makeWindow();
    press(window.get(), {795, 595});
    const QPoint origin = window->mapToGlobal(QPoint(795, 595));
    moveTo(window.get(), origin + QPoint(-500, -100));
    const QRect fitted = window->geometry();
    // Moving the bottom-right corner by (−500, −100) from 800 x 600 yields 300 x 500, well above
    // the floor.
    ASSERT_EQ(fitted.size(), QSize(300, 500));
    // Only the width would fall short here, yet the height stays 500 as well: a step below the
    // floor keeps the whole previous geometry instead of clamping the short side.
    moveTo(window.get(), origin + QPoint(-601, -100)); // 199 wide
    EXPECT_EQ(window->geometry(), fitted);
    moveTo(window.get(), origin + QPoint(-600, -301)); // 299 high
    EXPECT_EQ(window->geometry(), fitted);
    moveTo(window.get(), origin + QPoint(-600, -300)); // exactly 200 x 300
    // At exactly 200 x 300 the step is accepted, and the top-left corner stays where it was.
    EXPECT_EQ(window->geometry(), QRect(fitted.topLeft(), QSize(200, 300)));
}

TEST_F(FramelessTest, EdgesMoveByTheCursorFromThePress)
{
    struct Case
    {
        const char *name;
        QPoint pressAt;
        QPoint delta;
        QMargins grow; // left, top, right, bottom growth of the geometry
    };
    // QRect + QMargins pushes each side outward by its margin. The "left" case also moves the
    // cursor 40 down, yet only the left edge grows by 15: an edge takes the cursor's offset along
    // its own axis only. The "top" press at y = 3 is on the title but inside the top band, so it
    // resizes.
    const Case cases[] = {
        {"top-left outward", {5, 5}, {-20, -30}, {20, 30, 0, 0}},
        {"left", {3, 300}, {-15, 40}, {15, 0, 0, 0}},
        {"right", {795, 300}, {25, 40}, {0, 0, 25, 0}},
        {"top", {400, 3}, {40, -20}, {0, 20, 0, 0}},
        {"bottom", {400, 596}, {40, 35}, {0, 0, 0, 35}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto window = makeWindow();
        const QRect start = window->geometry();
        press(window.get(), c.pressAt);
        moveTo(window.get(), window->mapToGlobal(c.pressAt) + c.delta);
        EXPECT_EQ(window->geometry(), start + c.grow);
        release(window.get(), c.pressAt);
    }
}

TEST_F(FramelessTest, TitleDragMovesTheWindowButTheTopBandResizes)
{
    auto window = makeWindow();
    const QRect start = window->geometry();
    press(window.get(), {400, 20});
    // Zone 22 on the title starts a drag and no resize.
    EXPECT_EQ(window->frame->pressZone(), 22);
    EXPECT_TRUE(window->frame->isDragging());
    EXPECT_FALSE(window->frame->isResizing());
    const QPoint origin = window->mapToGlobal(QPoint(400, 20));
    moveTo(window.get(), origin + QPoint(30, 10));
    moveTo(window.get(), origin + QPoint(50, 30));
    // The window follows the cursor's total offset from the press: after moves of (30, 10) and
    // then (50, 30) it lies 50, 30 from the start, not 80, 40.
    EXPECT_EQ(window->geometry(), start.translated(50, 30));
    release(window.get(), {400, 20});
    EXPECT_FALSE(window->frame->isDragging());

    // On the title, inside the top band: the top edge follows, the window
    // does not move.
    const QRect before = window->geometry();
    press(window.get(), {400, 5});
    // y = 5 is inside the top band, so the zone is 12 even though the point is on the title.
    EXPECT_EQ(window->frame->pressZone(), 12);
    EXPECT_FALSE(window->frame->isDragging());
    moveTo(window.get(), window->mapToGlobal(QPoint(400, 5)) + QPoint(0, -20));
    // adjusted(0, −20, 0, 0) raises only the top edge, growing the height from 600 to 620.
    EXPECT_EQ(window->geometry(), before.adjusted(0, -20, 0, 0));
    release(window.get(), {400, 5});
}

TEST_F(FramelessTest, RightBandOfTheTitleDragsRatherThanResizes)
{
    auto window = makeWindow();
    const QRect start = window->geometry();
    press(window.get(), {795, 20});
    EXPECT_EQ(window->frame->pressZone(), 23);
    // The right band of the title reports zone 23 and sets both flags; the move below shows that
    // the drag is what acts.
    EXPECT_TRUE(window->frame->isResizing());
    EXPECT_TRUE(window->frame->isDragging());
    moveTo(window.get(), window->mapToGlobal(QPoint(795, 20)) + QPoint(40, 0));
    // Moving right by 40 shifts the whole window rather than widening it to 840.
    EXPECT_EQ(window->geometry(), start.translated(40, 0));
    release(window.get(), {795, 20});
}

TEST_F(FramelessTest, TitleDoubleClickTogglesMaximised)
{
    auto window = makeWindow();
    // A double click on the interior of the title (zone 22) toggles maximised; the second one
    // restores the normal state.
    doubleClick(window.get(), {400, 20});
    EXPECT_EQ(window->windowState(), Qt::WindowMaximized);
    doubleClick(window.get(), {400, 20});
    EXPECT_EQ(window->windowState(), Qt::WindowNoState);

    // Away from the title's interior a double click changes nothing: the body (zone 22 but below
    // the title), the top band and the left band all leave the state normal.
    doubleClick(window.get(), {400, 300}); // below the title
    EXPECT_EQ(window->windowState(), Qt::WindowNoState);
    doubleClick(window.get(), {400, 5}); // title, top band
    EXPECT_EQ(window->windowState(), Qt::WindowNoState);
    doubleClick(window.get(), {5, 20}); // title, left band
    EXPECT_EQ(window->windowState(), Qt::WindowNoState);
}

TEST_F(FramelessTest, MaximisedWindowKeepsItsCursorOverTheEdges)
{
    auto window = makeWindow();
    // Maximised through the helper directly, then events are flushed so windowState() reports the
    // change.
    window->frame->toggleMaximized();
    QCoreApplication::processEvents();
    ASSERT_EQ(window->windowState(), Qt::WindowMaximized);
    // The arrow is set first, so any other shape after the hover can only have come from it.
    window->setCursor(Qt::ArrowCursor);
    moveTo(window.get(), window->mapToGlobal(QPoint(3, 100)), Qt::NoButton);
    // Hovering the left band at x = 3 gives a horizontal resize cursor on a normal window; once
    // maximised the shape stays the arrow.
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(FramelessTest, ReleaseRestoresTheArrowCursor)
{
    auto window = makeWindow();
    press(window.get(), {795, 595});
    // The corner drag moves the cursor 5 pixels inward, and the diagonal cursor is kept while
    // resizing.
    moveTo(window.get(), window->mapToGlobal(QPoint(790, 590)));
    ASSERT_EQ(window->cursor().shape(), Qt::SizeFDiagCursor);
    // The release is placed where the cursor now is, mapped back into the window after the resize
    // changed its geometry.
    release(window.get(), window->mapFromGlobal(QCursor::pos()));
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(window->frame->isResizing());
    EXPECT_FALSE(window->frame->isDragging());
}

TEST_F(FramelessTest, TitleButtons)
{
    auto window = makeWindow();
    window->btnMax->click();
    EXPECT_EQ(window->windowState(), Qt::WindowMaximized);
    window->btnMax->click();
    EXPECT_EQ(window->windowState(), Qt::WindowNoState);
    window->btnMin->click();
    // Minimising may combine with other state flags, so only the minimised bit is tested.
    EXPECT_TRUE(window->windowState() & Qt::WindowMinimized);
    // Restored before the close so the quit button acts on a normal window.
    window->setWindowState(Qt::WindowNoState);
    window->btnQuit->click();
    EXPECT_FALSE(window->isVisible());
}

// System class 7: the main window's title cannot drag, and a resize takes the
// edges it does not move from the current geometry.
TEST_F(FramelessTest, ClassSevenCancelsTheDragAndResizesFromTheCurrentGeometry)
{
    const framelessWindow::Options options = framelessWindow::mainWindowOptions(7);
    // The class-7 main-window options also switch on debugTrace.
    EXPECT_TRUE(options.debugTrace);
    auto window = makeWindow(options);
    const QRect start = window->geometry();
    press(window.get(), {400, 20});
    moveTo(window.get(), window->mapToGlobal(QPoint(400, 20)) + QPoint(50, 30));
    // A title press in zone 22 followed by a (50, 30) move leaves the window where it was, and
    // isDragging() is false after the move.
    EXPECT_EQ(window->geometry(), start);
    EXPECT_FALSE(window->frame->isDragging());
    release(window.get(), {400, 20});

    struct Case
    {
        framelessWindow::Options options;
        bool fromCurrent;
    };
    const Case cases[] = {{framelessWindow::mainWindowOptions(7), true},
                          {framelessWindow::mainWindowOptions(0), false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fromCurrent);
        auto w = makeWindow(c.options);
        const QRect atPress = w->geometry();
        press(w.get(), {795, 595});
        const QPoint origin = w->mapToGlobal(QPoint(795, 595));
        // The two cases differ only in which top-left corner the resize keeps after this outside
        // move.
        w->move(w->pos() + QPoint(30, 40)); // something else moved the window
        const QRect current = w->geometry();
        moveTo(w.get(), origin + QPoint(-100, -50));
        // Worked case: the window starts at (100, 100)-(899, 699) and the move puts it at (130,
        // 140)-(929, 739). A cursor offset of (−100, −50) then gives a bottom-right of (799, 649)
        // in both classes. The top-left is (130, 140) for class 7 and (100, 100) for class 0.
        const QRect &unmoved = c.fromCurrent ? current : atPress;
        EXPECT_EQ(w->geometry().topLeft(), unmoved.topLeft());
        EXPECT_EQ(w->geometry().bottomRight(), atPress.bottomRight() + QPoint(-100, -50));
        // (695, 545) is the press point after the (−100, −50) move, in window coordinates.
        release(w.get(), {695, 545});
    }
}

TEST_F(FramelessTest, DragOnlyWindowMovesByItsTitleAndNothingElse)
{
    auto window = makeWindow(framelessWindow::dragOnlyOptions());
    const QRect start = window->geometry();

    // Edges give no resize cursor and no resize.
    moveTo(window.get(), window->mapToGlobal(QPoint(3, 300)), Qt::NoButton);
    // Hovering the left band with no button shows the arrow, where a normal window shows a
    // horizontal resize cursor.
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
    press(window.get(), {795, 595});
    moveTo(window.get(), window->mapToGlobal(QPoint(700, 500)));
    // A bottom-right press and move leave both size and place unchanged.
    EXPECT_EQ(window->geometry(), start);
    release(window.get(), {700, 500});

    // On the title's left line, or with the right button: no drag.
    press(window.get(), {0, 20});
    // x = 0 is the title's own left line, which starts no drag, unlike x = 5 below.
    EXPECT_FALSE(window->frame->isDragging());
    release(window.get(), {0, 20});
    press(window.get(), {400, 20}, Qt::RightButton);
    // Only the left button starts a drag.
    EXPECT_FALSE(window->frame->isDragging());
    release(window.get(), {400, 20}, Qt::RightButton);

    // Anywhere strictly inside the title, even in the left band: a drag.
    press(window.get(), {5, 20});
    // x = 5 is in the left band, which on a normal window would be zone 21; here the band plays no
    // part.
    EXPECT_TRUE(window->frame->isDragging());
    moveTo(window.get(), window->mapToGlobal(QPoint(5, 20)) + QPoint(-25, 15));
    EXPECT_EQ(window->geometry(), start.translated(-25, 15));
    release(window.get(), {5, 20}, Qt::RightButton); // any button ends it
    EXPECT_FALSE(window->frame->isDragging());

    doubleClick(window.get(), {400, 20});
    // A title double click leaves the state normal, so this variant has no maximise toggle.
    EXPECT_EQ(window->windowState(), Qt::WindowNoState);
}

// A window of fixed size (tips window, connection window): a resize step can
// only move its top-left corner.
TEST_F(FramelessTest, FixedSizeWindowOnlyMovesByItsTopOrLeftEdge)
{
    auto window = makeWindow();
    // Equal minimum and maximum sizes, so any resize step that changes the size is refused.
    window->setFixedSize(800, 600);
    const QRect start = window->geometry();
    press(window.get(), {795, 595});
    moveTo(window.get(), window->mapToGlobal(QPoint(795, 595)) + QPoint(-100, -80));
    // Dragging bottom-right inward by (100, 80) would need 700 x 520, which the fixed size
    // forbids, so nothing moves.
    EXPECT_EQ(window->geometry(), start);
    release(window.get(), {695, 515});

    press(window.get(), {5, 5});
    moveTo(window.get(), window->mapToGlobal(QPoint(5, 5)) + QPoint(-20, -30));
    // Dragging the top-left outward by (20, 30) would make 820 x 630. The size is kept and the
    // whole window shifts by (−20, −30) instead.
    EXPECT_EQ(window->geometry(), start.translated(-20, -30));
    release(window.get(), {5, 5});
}

TEST_F(FramelessTest, PaintsTheStyleSheetBackground)
{
    auto window = makeWindow();
    // The selector matches the window's object name, so the colour applies to the window itself.
    window->setStyleSheet(QStringLiteral("#framedTestWindow{background-color:rgb(200, 10, 20);}"));
    // grab() renders through paintEvent, which calls paintBackground; the centre pixel (400, 300)
    // is clear of the title and its buttons.
    const QImage image = window->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(400, 300)), QColor(200, 10, 20));
}

TEST_F(FramelessTest, FramelessLookPerSystemClass)
{
    struct Case
    {
        int systemType;
        bool opaqueOnClass7;
        bool translucent;
    };
    // Classes 0 and 1 are translucent and classes 2 and 4 are not. Class 7 is translucent only
    // when opaqueOnClass7 is false. All six rows expect the frameless hint.
    const Case cases[] = {{0, true, true},  {1, true, true},  {2, false, false},
                          {4, false, false}, {7, true, false}, {7, false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.systemType << " " << c.opaqueOnClass7);
        // A bare widget with no helper shows that setFramelessLook alone sets both the attribute
        // and the flag.
        QWidget window;
        framelessWindow::setFramelessLook(&window, c.systemType, c.opaqueOnClass7);
        EXPECT_EQ(window.testAttribute(Qt::WA_TranslucentBackground), c.translucent);
        EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    }
}

TEST(FramelessScaling, ChangeObjectSizeScalesEveryWidgetBelow)
{
    QWidget root;
    auto *child = new QWidget(&root);
    child->setGeometry(10, 10, 101, 41);
    auto *grandChild = new QWidget(child);
    grandChild->setGeometry(4, 4, 20, 20);
    new QTimer(&root); // not a widget: skipped

    // Each widget below the root is scaled by 1.5 horizontally and 1.25 vertically, with fractions
    // dropped. The child goes x 10 → 15, y 10 → 12 (12.5), width 101 → 151 (151.5), height 41 → 51
    // (51.25). The grandchild's parent-relative geometry scales the same way, 4 → 6 and 4 → 5.
    framelessWindow::changeObjectSize(root, 1.5, 1.25);
    EXPECT_EQ(child->geometry(), QRect(15, 12, 151, 51));
    EXPECT_EQ(grandChild->geometry(), QRect(6, 5, 30, 25));

    // With one factor both axes use it, and scaling starts from the current, already scaled
    // geometry: child y 12 → 24 and width 151 → 302, not from the original 10 and 101.
    framelessWindow::changeObjectSize(root, 2.0);
    EXPECT_EQ(child->geometry(), QRect(30, 24, 302, 102));
    EXPECT_EQ(grandChild->geometry(), QRect(12, 10, 60, 50));
}

} // namespace
