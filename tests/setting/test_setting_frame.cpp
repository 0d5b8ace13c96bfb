// The panel's frame: edge bands, drag and resize with the minimum size,
// title buttons, the event filter, and the fit to the screen.
#include "settingFixture.h"
#include "settingTestAccess.h"

#include "common/wekcommon.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

namespace {
// Sends one synthetic mouse event to w; the local position is mapped from the global one, button
// is the one that changed and buttons those held after the event.
void sendMouse(QWidget *w, QEvent::Type type, const QPoint &global, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // The frame reads the cursor itself, so it goes first.
    QCursor::setPos(global);
    // Lets the cursor move be handled before the event arrives.
    QCoreApplication::processEvents();
    QMouseEvent event(type, w->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

class SettingFrame : public PanelTest
{
protected:
    // Builds the panel, lowers its minimum so the geometry is applied exactly as given, and shows
    // it.
    void showAt(const QRect &geometry)
    {
        ASSERT_TRUE(makePanel());
        // The form's layout would hold the panel above its own minimum;
        // the frame's floor is what is tested here.
        panel->setMinimumSize(1, 1);
        panel->setGeometry(geometry);
        panel->show();
        QCoreApplication::processEvents();
    }
    // Positions are panel-local and mapped to global when sent, so once the panel moves the same
    // local point lands somewhere else on the screen.
    void press(const QPoint &local)
    {
        sendMouse(panel.get(), QEvent::MouseButtonPress, panel->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton);
    }
    // The target is the press point plus delta in global coordinates, with the left button held
    // and no button changing.
    void moveBy(const QPoint &local, const QPoint &delta)
    {
        sendMouse(panel.get(), QEvent::MouseMove, panel->mapToGlobal(local) + delta, Qt::NoButton, Qt::LeftButton);
    }
    void release(const QPoint &local)
    {
        sendMouse(panel.get(), QEvent::MouseButtonRelease, panel->mapToGlobal(local), Qt::LeftButton, Qt::NoButton);
    }
};
} // namespace

// The codes read as tens for the row band and units for the column band: x 9 is left (1), x 10 to
// 600 middle (2), x 601 right (3); y 9 is top (1), y 663 middle (2), y 664 bottom (3). So (300, 9)
// gives 12 and (609, 672) gives 33.
TEST_F(SettingFrame, EdgeBandsOfThePanel)
{
    showAt(QRect(100, 100, 610, 673));
    const struct
    {
        QPoint at;
        int zone;
    } cases[] = {{{9, 300}, 21}, {{10, 300}, 22}, {{600, 300}, 22}, {{601, 300}, 23},
                 {{5, 5}, 11},   {{300, 9}, 12},  {{300, 663}, 22}, {{300, 664}, 32}, {{609, 672}, 33}};
    for (const auto &c : cases)
        EXPECT_EQ(settingTestAccess::zone(*panel, c.at), c.zone) << c.at.x() << "," << c.at.y();
}

// The corner press moves left and top by the drag, -20 and -30, while right and bottom stay; after
// release the cursor is an arrow again.
TEST_F(SettingFrame, TopLeftCornerMovesBothEdges)
{
    showAt(QRect(300, 300, 610, 673));
    const QRect start = panel->geometry();
    press(QPoint(5, 5));
    moveBy(QPoint(5, 5), QPoint(-20, -30));
    release(QPoint(5, 5));
    EXPECT_EQ(panel->geometry().left(), start.left() - 20);
    EXPECT_EQ(panel->geometry().top(), start.top() - 30);
    EXPECT_EQ(panel->geometry().right(), start.right());
    EXPECT_EQ(panel->geometry().bottom(), start.bottom());
    EXPECT_EQ(panel->cursor().shape(), Qt::ArrowCursor);
}

// x 605 lies in the right band; the left edge stays at 100, so each moveBy starts from the same
// global point. Width 610 - 411 = 199 is below the floor and ignored; 610 - 410 = 200 is applied.
// Height 673 - 374 = 299 is ignored; 300 is applied.
TEST_F(SettingFrame, ResizeStopsAtTwoHundredByThreeHundred)
{
    showAt(QRect(100, 100, 610, 673));
    const QPoint rightEdge(605, 300);
    press(rightEdge);
    moveBy(rightEdge, QPoint(-411, 0)); // 199 wide: refused
    EXPECT_EQ(panel->width(), 610);
    moveBy(rightEdge, QPoint(-410, 0)); // 200 wide: applied
    EXPECT_EQ(panel->width(), 200);
    release(rightEdge);

    const QPoint bottomEdge(100, 668);
    press(bottomEdge);
    moveBy(bottomEdge, QPoint(0, -374)); // 299 high
    EXPECT_EQ(panel->height(), 673);
    moveBy(bottomEdge, QPoint(0, -373));
    EXPECT_EQ(panel->height(), 300);
    release(bottomEdge);
}

// (200, 20) is inside the title bar; dragging by (40, 25) moves the panel from (100, 100) to (140,
// 125).
TEST_F(SettingFrame, TitleDragButtonsAndClose)
{
    showAt(QRect(100, 100, 610, 673));
    const QPoint inTitle(200, 20);
    press(inTitle);
    moveBy(inTitle, QPoint(40, 25));
    release(inTitle);
    EXPECT_EQ(panel->pos(), QPoint(140, 125));

    auto *maximise = panel->findChild<QPushButton *>(QStringLiteral("btnMax"));
    maximise->click();
    EXPECT_EQ(panel->windowState(), Qt::WindowMaximized);
    maximise->click();
    EXPECT_EQ(panel->windowState(), Qt::WindowNoState);

    // A title double click toggles too, after a press inside the title.
    press(inTitle);
    release(inTitle);
    // The double click is sent after a press and release in the title, as the existing comment
    // requires.
    sendMouse(panel.get(), QEvent::MouseButtonDblClick, panel->mapToGlobal(inTitle), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(panel->windowState(), Qt::WindowMaximized);
    // Resets the state so the minimise check starts from a normal window.
    panel->showNormal();

    panel->findChild<QPushButton *>(QStringLiteral("btnMin"))->click();
    EXPECT_TRUE(panel->windowState() & Qt::WindowMinimized);
    panel->showNormal();

    // The quit button only hides the panel; its children still exist afterwards.
    panel->findChild<QPushButton *>(QStringLiteral("btnQuit"))->click();
    EXPECT_TRUE(panel->isHidden());
    EXPECT_NE(panel->findChild<QWidget *>(QStringLiteral("tabWi")), nullptr);
}

// The page's cursor is first set to a size cursor; a move sent straight to the test page resets it
// to an arrow in Chinese, and in English the size cursor stays.
TEST_F(SettingFrame, ArrowCursorOverTabPagesOnlyInChinese)
{
    for (const char *language : {"chinese", "english"}) {
        SCOPED_TRACE(language);
        PanelSetup setup;
        setup.language = QString::fromLatin1(language);
        ASSERT_TRUE(makePanel(setup));
        QWidget *page = panel->findChild<QWidget *>(QStringLiteral("tabScanTest"));
        panel->setCursor(Qt::SizeHorCursor);
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(page, &move);
        EXPECT_EQ(panel->cursor().shape(),
                  qstrcmp(language, "chinese") == 0 ? Qt::ArrowCursor : Qt::SizeHorCursor);
    }
}

// Size is the 610x673 base times the scale, truncated: 610*96/90 = 650.7 gives 650. The divisor is
// 90 up to dpi 105, 100 at 106 and 120, 115 at 144 and 155 at 200. On a 1024x600 desktop the clamp
// gives 1024*0.6 = 614.4, truncated to 614, and 600*0.75 = 450.
TEST(SettingDpi, ScaleBandsAndClamps)
{
    const struct
    {
        double dpi;
        QSize desktop;
        QSize size;
        double scaleX, scaleY;
    } cases[] = {
        {96, {1920, 1080}, {650, 717}, 96.0 / 90, 96.0 / 90},
        {120, {1920, 1080}, {732, 807}, 1.2, 1.2},
        {144, {1920, 1080}, {763, 842}, 144.0 / 115, 144.0 / 115},
        // Too high for the desktop: 0.6 and 0.75 of it.
        {96, {1024, 600}, {614, 450}, 1024 * 0.6 / 610, 600 * 0.75 / 673},
        {105, {4000, 4000}, {711, 785}, 105.0 / 90, 105.0 / 90},
        {106, {4000, 4000}, {646, 713}, 1.06, 1.06},
        {200, {4000, 4000}, {787, 868}, 200.0 / 155, 200.0 / 155},
        // No desktop size stored yet: scaled, never clamped to nothing.
        {96, {0, 0}, {650, 717}, 96.0 / 90, 96.0 / 90},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dpi);
        const settingTestAccess::DpiFit fit = settingTestAccess::fit(c.dpi, c.desktop, QSize(610, 673));
        EXPECT_EQ(QSize(fit.width, fit.height), c.size);
        EXPECT_NEAR(fit.scaleX, c.scaleX, 1e-9);
        EXPECT_NEAR(fit.scaleY, c.scaleY, 1e-9);
    }
    // The clamped factors are 614.4/610 = 1.0072 and 450/673 = 0.6686.
    EXPECT_NEAR(settingTestAccess::fit(96, {1024, 600}, {610, 673}).scaleX, 1.0072, 1e-4);
    EXPECT_NEAR(settingTestAccess::fit(96, {1024, 600}, {610, 673}).scaleY, 0.6686, 1e-4);
}

TEST_F(SettingFrame, ConstructionFitsTheStoredDesktop)
{
    // Uses the first screen's real dpi, so the expected size is computed with the same helper
    // rather than fixed.
    const double dpi = QGuiApplication::screens().first()->logicalDotsPerInch();
    wekCommon::setPcWidth(1024);
    wekCommon::setPcHeight(600);
    ASSERT_TRUE(makePanel());
    const settingTestAccess::DpiFit fit = settingTestAccess::fit(dpi, {1024, 600}, {610, 673});
    EXPECT_EQ(panel->size(), QSize(fit.width, fit.height));

    // The one-factor form scales both axes of every widget below.
    QWidget *title = panel->findChild<QWidget *>(QStringLiteral("wiTitle"));
    // Both widgets are parented to the panel and are deleted with it.
    QWidget *holder = new QWidget(panel.get());
    QWidget *child = new QWidget(holder);
    child->setGeometry(10, 10, 101, 41);
    // Every geometry value is multiplied by 1.5 and truncated: 101 gives 151.5, stored as 151, and
    // 41 gives 61.5, stored as 61.
    settingTestAccess::scaleChildren(*panel, *holder, 1.5);
    EXPECT_EQ(child->geometry(), QRect(15, 15, 151, 61));
    EXPECT_NE(title, nullptr);
}
