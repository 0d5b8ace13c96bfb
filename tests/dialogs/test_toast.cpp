// The sliding toast: it starts below its place, rises a pixel per step,
// stays, then fades in ten steps and closes.

#include "smallbubblesMsg.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace {

// Timers are found by object name, so the toast's timers must keep the names timerMove, timerStay
// and timerFade for these lookups to succeed.
QTimer *timer(smallbubblesMsg &toast, const char *name)
{
    return toast.findChild<QTimer *>(QLatin1String(name));
}

TEST(Toast, RisesStaysFadesAndCloses)
{
    smallbubblesMsg toast;
    toast.startLitterMSg();
    toast.show();

    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The end position is the available area's size minus the toast's size. For a 300 x 100 toast
    // on a 1920 x 1040 area it is (1620, 940), and the toast starts one height lower, at (1620,
    // 1040).
    const QPoint end(available.width() - toast.width(), available.height() - toast.height());
    EXPECT_EQ(toast.endPosition(), end);
    EXPECT_EQ(toast.pos(), QPoint(end.x(), end.y() + toast.height()));
    EXPECT_DOUBLE_EQ(toast.windowOpacity(), 1.0);
    ASSERT_NE(timer(toast, "timerMove"), nullptr);
    EXPECT_TRUE(timer(toast, "timerMove")->isActive());

    // The rise: one pixel per step until the end position.
    toast.onMove();
    EXPECT_EQ(toast.pos(), QPoint(end.x(), end.y() + toast.height() - 1));
    EXPECT_TRUE(timer(toast, "timerMove")->isActive());
    int steps = 1;
    // Starting one full height below the end and rising one pixel per step, the rise takes exactly
    // height() steps; the 10000 cap only stops a runaway loop.
    while (timer(toast, "timerMove")->isActive() && steps < 10000) {
        toast.onMove();
        ++steps;
    }
    EXPECT_EQ(steps, toast.height());
    EXPECT_EQ(toast.pos(), end);
    EXPECT_TRUE(timer(toast, "timerStay")->isActive());
    EXPECT_EQ(timer(toast, "timerStay")->interval(), 5000);
    EXPECT_TRUE(toast.isVisible());

    // The stay step ends the stay timer and starts the one-second fade timer.
    toast.onStay();
    EXPECT_FALSE(timer(toast, "timerStay")->isActive());
    EXPECT_TRUE(timer(toast, "timerFade")->isActive());
    EXPECT_EQ(timer(toast, "timerFade")->interval(), 1000);

    // The fade: 0.9, 0.8, ... 0.1, then the tenth step closes.
    for (int i = 1; i <= 9; ++i) {
        toast.onClose();
        EXPECT_NEAR(toast.windowOpacity(), 1.0 - 0.1 * i, 0.01) << i;
        EXPECT_TRUE(toast.isVisible()) << i;
    }
    toast.onClose();
    EXPECT_FALSE(toast.isVisible());
    EXPECT_FALSE(timer(toast, "timerFade")->isActive());
    // The whole cycle runs on the same three timers.
    EXPECT_EQ(toast.findChildren<QTimer *>().size(), 3);
}

TEST(Toast, StartingAgainReusesItsTimers)
{
    smallbubblesMsg toast;
    toast.startLitterMSg();
    toast.startLitterMSg();
    EXPECT_EQ(toast.findChildren<QTimer *>().size(), 3);
    // A second start puts the toast back at its starting height, one height below the end.
    EXPECT_EQ(toast.pos().y(), toast.endPosition().y() + toast.height());
}

} // namespace
