// The self-test result window: the verdict's text and colour, its form, the
// keypad Enter shortcut and release on close.

#include "test/formScanTest.h"

#include "common/wekcommon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// findChild searches children recursively by object name and returns nullptr if none matches.
QPushButton *button(formScanTest *window)
{
    return window->findChild<QPushButton *>(QStringLiteral("btnTest"));
}

// Shortcuts reach a window only while it is the active one.
bool showActive(formScanTest *window)
{
    // Gives activation up to 100 rounds of at most 20 ms each. It returns false if the window
    // never becomes active, for example on a platform without a window manager.
    window->show();
    window->activateWindow();
    for (int i = 0; i < 100 && QApplication::activeWindow() != window; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return QApplication::activeWindow() == window;
}

// Objects scheduled with deleteLater are destroyed only when DeferredDelete events are delivered.
// Sending those events here lets a test see the deletion without running an event loop.
void flushDeletes()
{
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// The window is created before each test body. TearDown deletes whatever is still alive.
class ScanTestWindow : public ::testing::Test
{
protected:
    // Every test starts with Chinese texts, and TearDown restores them, so a test that switches
    // language does not affect later tests.
    void SetUp() override { wekCommon::setLanguageShow(QStringLiteral("chinese")); }
    void TearDown() override
    {
        delete window;
        wekCommon::setLanguageShow(QStringLiteral("chinese"));
    }
    // QPointer becomes null once the form deletes itself. TearDown's delete then acts on null
    // instead of deleting the form twice.
    QPointer<formScanTest> window = new formScanTest;
};

// Checks the state after construction, before init: not modal and not shown.
TEST_F(ScanTestWindow, Form)
{
    EXPECT_EQ(window->objectName(), QStringLiteral("formScanTest"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("测试结果"));
    EXPECT_EQ(window->windowModality(), Qt::NonModal);
    EXPECT_EQ(window->size(), QSize(585, 502));
    QPushButton *btn = button(window);
    ASSERT_NE(btn, nullptr);
    EXPECT_EQ(btn->text(), QStringLiteral("ok"));
    EXPECT_EQ(btn->pos(), QPoint(0, 0));
    EXPECT_EQ(btn->size(), QSize(585, 502));
    EXPECT_EQ(btn->font().pointSize(), 150);
    EXPECT_TRUE(btn->isCheckable());
    EXPECT_TRUE(btn->isChecked());
    EXPECT_TRUE(btn->acceptDrops());
    EXPECT_EQ(btn->shortcut(), QKeySequence(Qt::Key_Enter));
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ScanTestWindow, TitleFollowsTheLanguage)
{
    // The title is taken when the window is built, so the window is rebuilt after the language
    // changes.
    delete window;
    wekCommon::setLanguageShow(QStringLiteral("english"));
    window = new formScanTest;
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Test result"));
}

TEST_F(ScanTestWindow, Verdicts)
{
    struct Case
    {
        int result;
        const char *text;
        const char *style;
        QColor colour;
    };
    // Only 0 gives blue "OK". Every other result tried, including -1 and 7, gives red "NG".
    const Case cases[] = {{0, "OK", "color:rgb(0,0,255)", QColor(0, 0, 255)},
                          {1, "NG", "color:rgb(255,0,0)", QColor(255, 0, 0)},
                          {-1, "NG", "color:rgb(255,0,0)", QColor(255, 0, 0)},
                          {7, "NG", "color:rgb(255,0,0)", QColor(255, 0, 0)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.result);
        formScanTest form;
        form.init(c.result);
        QPushButton *btn = button(&form);
        EXPECT_EQ(btn->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(btn->styleSheet(), QString::fromLatin1(c.style));
        EXPECT_EQ(btn->font().pixelSize(), 200);
        EXPECT_EQ(btn->shortcut(), QKeySequence(Qt::Key_Enter));
        EXPECT_EQ(form.windowModality(), Qt::WindowModal);
        // The second set of hints replaced the first (Qt adds title and menu).
        EXPECT_TRUE(form.windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_EQ(form.styleSheet(), QStringLiteral("background-image:url(:/image/1.png);"));
        // The colour that is painted.
        btn->ensurePolished();
        // Grabs the rendered button and samples every second pixel in each direction. The search
        // stops at the first pixel of the expected colour.
        const QImage shot = btn->grab().toImage();
        bool colourFound = false;
        for (int y = 0; y < shot.height() && !colourFound; y += 2)
            for (int x = 0; x < shot.width() && !colourFound; x += 2)
                colourFound = shot.pixelColor(x, y) == c.colour;
        EXPECT_TRUE(colourFound);
    }
}

TEST_F(ScanTestWindow, ButtonClosesAndReleasesTheWindow)
{
    // Clicking the button must close the window and schedule its deletion; after flushDeletes the
    // QPointer is null.
    window->init(0);
    window->show();
    button(window)->click();
    flushDeletes();
    EXPECT_TRUE(window.isNull());
}

TEST_F(ScanTestWindow, KeypadEnterClosesReturnDoesNot)
{
    window->init(1);
    ASSERT_TRUE(showActive(window));

    // A shortcut clicks its button after a short animation: give it time.
    QTest::keyClick(window, Qt::Key_Return);
    QTest::qWait(400);
    // Return is not the button's shortcut, so the window must still exist and be shown.
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());

    // Qt::Key_Enter with KeypadModifier is the keypad Enter that matches the shortcut. qWaitFor
    // polls for up to 10 s until the window has deleted itself.
    QTest::keyClick(window, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(QTest::qWaitFor([this] { return window.isNull(); }, 10000));
}

} // namespace
