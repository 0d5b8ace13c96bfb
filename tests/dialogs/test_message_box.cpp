// The auto-closing message box: only CLoseEx ends it; OK, the close button and
// the end of the count-down hide it.

#include "dialogMessagebox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

// lblTitle carries the count-down number; it is empty when the box is shown without one.
QString countText(dialogMessagebox *box)
{
    return box->findChild<QLabel *>(QStringLiteral("lblTitle"))->text();
}

// Calls the timer slot by name through the meta-object, so one step of the count-down runs without
// waiting a second; the ASSERT fails if no invokable member has that name.
void tick(dialogMessagebox *box)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(box, "TimerTimeOut"));
}

// Objects scheduled with deleteLater() die only when their DeferredDelete events are dispatched.
// Sending them here lets the QPointer checks tell a hidden box from a deleted one.
void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(MessageBox, OkAndTheCloseButtonOnlyHide)
{
    // QPointer turns null when the box is destroyed, which is how the test tells CLoseEx from a
    // mere hide.
    QPointer<dialogMessagebox> box = new dialogMessagebox;
    box->Show(0, QStringLiteral("tip"), QStringLiteral("scanning"));
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowTitle(), QStringLiteral("tip"));
    EXPECT_EQ(box->findChild<QLabel *>(QStringLiteral("lblContent"))->text(),
              QStringLiteral("scanning"));
    EXPECT_EQ(box->findChild<QLabel *>(QStringLiteral("lblContent"))->font().pointSize(), 15);
    EXPECT_TRUE(countText(box).isEmpty());
    // A box shown with a count of 0 creates no timer at all.
    EXPECT_TRUE(box->findChildren<QTimer *>().isEmpty());

    box->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    EXPECT_TRUE(box->isHidden());

    box->Show(0, QStringLiteral("tip"), QStringLiteral("again"));
    // close() reports that the close was refused, yet the box ends hidden. WA_DeleteOnClose is set
    // (see CentredOnTheDefaultScreen), but the box survives the deferred deletes below.
    EXPECT_FALSE(box->close());
    runDeferredDeletes();
    ASSERT_FALSE(box.isNull());
    EXPECT_TRUE(box->isHidden());
    EXPECT_TRUE(box->findChildren<QTimer *>().isEmpty());

    // CLoseEx ends it, also while hidden.
    box->CLoseEx();
    runDeferredDeletes();
    EXPECT_TRUE(box.isNull());
}

TEST(MessageBox, CountsDownAndStaysAliveHidden)
{
    QPointer<dialogMessagebox> box = new dialogMessagebox;
    box->Show(3, QStringLiteral("tip"), QStringLiteral("text"));
    EXPECT_EQ(countText(box), QStringLiteral("3"));
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(box->isVisible());
        tick(box);
        seen << countText(box);
    }
    // The label reads 3 before the first tick; each tick lowers it by one, and the tick that
    // reaches 0 also hides the box.
    EXPECT_EQ(seen, QStringList({"2", "1", "0"}));
    EXPECT_TRUE(box->isHidden());
    runDeferredDeletes();
    ASSERT_FALSE(box.isNull());
    // The timer is the box's own, and stopped.
    const QList<QTimer *> timers = box->findChildren<QTimer *>();
    ASSERT_EQ(timers.size(), 1);
    EXPECT_FALSE(timers.first()->isActive());
    box->CLoseEx();
    runDeferredDeletes();
    EXPECT_TRUE(box.isNull());
}

TEST(MessageBox, RealCountDownHidesTheBox)
{
    QPointer<dialogMessagebox> box = new dialogMessagebox;
    box->Show(1, QStringLiteral("tip"), QStringLiteral("text"));
    QElapsedTimer waited;
    waited.start();
    // Spins the event loop in slices of up to 50 ms until the one-second count-down hides the box,
    // giving up after 10 s.
    while (box->isVisible() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(box->isHidden());
    EXPECT_EQ(countText(box), QStringLiteral("0"));
    ASSERT_FALSE(box.isNull());
    // The box is still alive after hiding, so the test deletes it itself.
    delete box;
}

TEST(MessageBox, AnotherShowReusesTheOneTimer)
{
    auto *box = new dialogMessagebox;
    box->Show(5, QStringLiteral("a"), QStringLiteral("a"));
    // A second Show restarts the count from 4 and keeps the existing timer instead of adding one.
    box->Show(4, QStringLiteral("b"), QStringLiteral("b"));
    EXPECT_EQ(countText(box), QStringLiteral("4"));
    ASSERT_EQ(box->findChildren<QTimer *>().size(), 1);
    QTimer *timer = box->findChildren<QTimer *>().first();
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);

    // OK stops a running count-down.
    box->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    EXPECT_FALSE(timer->isActive());

    // A message without count-down is not hidden by an earlier count-down.
    box->Show(2, QStringLiteral("c"), QStringLiteral("c"));
    box->Show(0, QStringLiteral("d"), QStringLiteral("d"));
    // Show(0) stops the timer that Show(2) started and clears the count.
    EXPECT_FALSE(timer->isActive());
    EXPECT_TRUE(countText(box).isEmpty());
    delete box;
}

TEST(MessageBox, NegativeCountNeverHides)
{
    auto *box = new dialogMessagebox;
    box->Show(-1, QStringLiteral("tip"), QStringLiteral("text"));
    for (int i = 0; i < 5; ++i)
        tick(box);
    EXPECT_TRUE(box->isVisible());
    // The count keeps falling past zero without hiding: −1 less five ticks is −6.
    EXPECT_EQ(countText(box), QStringLiteral("-6"));
    delete box;
}

TEST(MessageBox, CentredOnTheDefaultScreen)
{
    auto *box = new dialogMessagebox;
    box->Show(0, QStringLiteral("tip"), QStringLiteral("text"));
    EXPECT_EQ(box->size(), QSize(538, 348));
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // Integer division centres the box's span on the screen's: on a 1920 x 1080 screen, (1919 / 2
    // − 537 / 2, 1079 / 2 − 347 / 2) = (691, 366).
    EXPECT_EQ(box->pos(), QPoint((screen.width() - 1) / 2 - 537 / 2, (screen.height() - 1) / 2 - 347 / 2));
    EXPECT_TRUE(box->testAttribute(Qt::WA_DeleteOnClose));
    delete box;
}

} // namespace

TEST(MessageBox, ALongPathWrapsInsideTheBoxAndIsKeptWhole)
{
    QString path = QStringLiteral("/tmp");
    for (int i = 0; i < 3; ++i)
        path += QStringLiteral("/home-of-a-rather-long-folder-name-%1").arg(i);
    path += QStringLiteral("/Image_2026-12-15_05-46-25_0002.jpg");
    const QString text = QStringLiteral("No PDF was made: this picture cannot be read:\n") + path;
    QPointer<dialogMessagebox> box = new dialogMessagebox;
    box->Show(0, QStringLiteral("warn"), text);
    auto *label = box->findChild<QLabel *>(QStringLiteral("lblContent"));
    // The box keeps its fixed size; the whole text, file name included, fits in the label.
    EXPECT_EQ(box->text(), text);
    EXPECT_LE(label->heightForWidth(label->width()), label->height());
    EXPECT_LE(label->minimumSizeHint().width(), label->width());
    // CLoseEx plus the deferred deletes leave no box behind at the end of the test.
    box->CLoseEx();
    runDeferredDeletes();
}
