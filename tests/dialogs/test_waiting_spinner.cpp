// The waiting window and the busy spinners.

#include "QProgressIndicator.h"
#include "QProgressWidget.h"
#include "QWaiting.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMovie>
#include <QScreen>
#include <QTimerEvent>

#include <cmath>

namespace {

TEST(Waiting, TextFontAndAnimation)
{
    QWaiting waiting;
    EXPECT_EQ(waiting.size(), QSize(558, 221));
    EXPECT_EQ(waiting.windowModality(), Qt::WindowModal);
    const QSize desktop = QGuiApplication::primaryScreen()->virtualGeometry().size();
    // Centred across the virtual desktop and placed a quarter of the way down: on 1920 x 1080 that
    // is ((1920 − 558) / 2, (1080 − 221) / 4) = (681, 214).
    EXPECT_EQ(waiting.pos(), QPoint((desktop.width() - 558) / 2, (desktop.height() - 221) / 4));

    // The animation is the window's own and comes from the compiled-in file.
    QMovie *movie = waiting.findChild<QMovie *>();
    ASSERT_NE(movie, nullptr);
    // A valid movie with more than one frame shows the resource was found and decoded, not just
    // that a QMovie exists.
    EXPECT_TRUE(movie->isValid());
    EXPECT_GT(movie->frameCount(), 1);
    EXPECT_EQ(movie->state(), QMovie::Running);

    auto *text = waiting.findChild<QLabel *>(QStringLiteral("laShowText"));
    struct Case
    {
        int size;
        int expected;
    };
    // A positive size is used as given; 0 and −3 fall back to 14 points.
    for (const Case &c : {Case{18, 18}, Case{0, 14}, Case{-3, 14}, Case{9, 9}}) {
        waiting.setLabelShow(QStringLiteral("is scan.......(end auto exit)"), c.size, false);
        EXPECT_EQ(text->font().pointSize(), c.expected) << c.size;
    }
    EXPECT_EQ(text->text(), QStringLiteral("is scan.......(end auto exit)"));
    // The red is set both in the active Text role and in the disabled WindowText role.
    EXPECT_EQ(text->palette().color(QPalette::Active, QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(text->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(Qt::red));
    // A false third argument leaves the animation running.
    EXPECT_EQ(movie->state(), QMovie::Running);

    waiting.setLabelShow(QStringLiteral("stopped"), 18, true);
    // true stops the animation; the state is checked only as not Running.
    EXPECT_NE(movie->state(), QMovie::Running);
}

TEST(Spinner, BarGeometry)
{
    struct Case
    {
        int side, outer, inner, length, width, radius;
    };
    // In every row outer is (side − 1) / 2 and length is outer − inner. Side 60 gives 29 and 29 −
    // 11 = 18; side 33 gives 16 and 16 − 6 = 10.
    for (const Case &c : {Case{20, 9, 3, 6, 2, 1}, Case{60, 29, 11, 18, 4, 2}, Case{50, 24, 9, 15, 3, 1},
                          Case{32, 15, 5, 10, 3, 1}, Case{33, 16, 6, 10, 2, 1}}) {
        const QProgressIndicator::BarGeometry bar = QProgressIndicator::barGeometry(c.side);
        EXPECT_EQ(bar.outer, c.outer) << c.side;
        EXPECT_EQ(bar.inner, c.inner) << c.side;
        EXPECT_EQ(bar.length, c.length) << c.side;
        EXPECT_EQ(bar.width, c.width) << c.side;
        EXPECT_EQ(bar.radius, c.radius) << c.side;
    }
}

// Renders a spinner and checks that every painted pixel lies within the
// outer radius (the bar's corners and the antialiased edge add under one
// pixel) and that the bars reach it.
TEST(Spinner, PaintsWithinItsRadius)
{
    struct Case
    {
        QSize size;
        int outer;
    };
    // The 100 x 60 case expects outer 29 = (60 − 1) / 2, so the radius follows the shorter side.
    for (const Case &c : {Case{{20, 20}, 9}, Case{{100, 60}, 29}}) {
        SCOPED_TRACE(c.outer);
        QProgressIndicator spinner;
        spinner.resize(c.size);
        spinner.setDisplayedWhenStopped(true);
        QImage image(c.size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        spinner.render(&image, QPoint(), QRegion(), QWidget::DrawChildren); // bars only

        // Integer division happens before the conversion: a 20-wide image gives cx = 9, not 9.5,
        // and 100 x 60 gives (49, 29).
        const double cx = (c.size.width() - 1) / 2;
        const double cy = (c.size.height() - 1) / 2;
        double farthest = 0;
        int painted = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) == 0)
                    continue;
                ++painted;
                // A touched pixel's centre lies within half a diagonal of
                // the painted shape.
                const double dx = x + 0.5 - cx;
                const double dy = y + 0.5 - cy;
                farthest = std::max(farthest, std::sqrt(dx * dx + dy * dy));
            }
        }
        EXPECT_GT(painted, 0);
        // Both bounds allow one pixel, so the farthest touched pixel must lie within one pixel of
        // the outer radius.
        EXPECT_LE(farthest, c.outer + 1.0);
        EXPECT_GE(farthest, c.outer - 1.0);
    }
}

// Without setDisplayedWhenStopped(true), a spinner that was never started paints no pixel at all.
TEST(Spinner, StoppedAndNotDisplayedPaintsNothing)
{
    QProgressIndicator spinner;
    spinner.resize(40, 40);
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    spinner.render(&image, QPoint(), QRegion(), QWidget::DrawChildren); // bars only
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(qAlpha(image.pixel(x, y)), 0);
}

TEST(Spinner, AnimationControl)
{
    QProgressIndicator spinner;
    EXPECT_EQ(spinner.sizeHint(), QSize(50, 50));
    // Square: the height for any width equals that width.
    EXPECT_EQ(spinner.heightForWidth(37), 37);
    EXPECT_FALSE(spinner.isAnimated());

    spinner.setAnimationDelay(100); // stopped: starts nothing
    EXPECT_FALSE(spinner.isAnimated());
    EXPECT_EQ(spinner.animationDelay(), 100);

    spinner.startAnimation();
    ASSERT_TRUE(spinner.isAnimated());
    // Turning: each step adds 30 degrees, wrapping at 360.
    for (int i = 0; i < 13; ++i) {
        // Timer events sent directly with id 0 advance the angle without waiting for the real
        // timer. 13 steps of 30 degrees are 390, which wraps to 30.
        QTimerEvent step(0);
        QCoreApplication::sendEvent(&spinner, &step);
    }
    EXPECT_EQ(spinner.angle(), 30);
    spinner.startAnimation(); // again: one timer, angle back to 0
    EXPECT_TRUE(spinner.isAnimated());
    EXPECT_EQ(spinner.angle(), 0);

    spinner.setAnimationDelay(20);
    // Changing the delay while running keeps the spinner animated.
    EXPECT_TRUE(spinner.isAnimated());
    spinner.stopAnimation();
    EXPECT_FALSE(spinner.isAnimated());
}

TEST(SearchingWindow, BuildShowHideAndDelete)
{
    {
        QProgressWidget searching;
        // No window exists until createUI() builds it.
        EXPECT_EQ(searching.window(), nullptr);
        searching.createUI();
        QMainWindow *window = searching.window();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle(), QStringLiteral("查找"));
        EXPECT_EQ(window->size(), QSize(300, 180));
        // Equal minimum and maximum sizes mean the window cannot be resized.
        EXPECT_EQ(window->minimumSize(), window->maximumSize());
        ASSERT_NE(searching.indicator(), nullptr);
        EXPECT_TRUE(searching.indicator()->isAnimated());
        const auto labels = window->findChildren<QLabel *>();
        ASSERT_EQ(labels.size(), 1);
        EXPECT_EQ(labels.first()->text(), QStringLiteral("正在查找设备......"));

        searching.hideUI();
        EXPECT_FALSE(window->isVisible());
        searching.showUI();
        EXPECT_TRUE(window->isVisible());
        searching.deleUI();
        // deleUI() resets both the window and the indicator pointers to null.
        EXPECT_EQ(searching.window(), nullptr);
        EXPECT_EQ(searching.indicator(), nullptr);
        searching.deleUI(); // nothing left to delete
    }
    // Destroyed while its window is up: every part is freed once.
    QProgressWidget searching;
    searching.createUI();
}

} // namespace
