// The cancel button against the simulated device through the real
// controller: the cancel-wait window, the retry timer and its limit.
#include "mainwindowFixture.h"
#include "protocolTestSupport.h"
#include "tipsCancelTestAccess.h"

#include "formCacelScan.h"
#include "protocol/devicePort.h"
#include "simdevice.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrent>
#include <atomic>

namespace {

using Access = MainWindowTipsCancelTestAccess;
using kivsim::simtype::kScanCancel;

// Device string handed to each window; its address is the loopback, where the suite's simulated
// device listens.
const QString kDevice = QStringLiteral("net;Quelmar.M1.Y7;127.0.0.1");
// Test mode: the controller polls nobody; only cancel requests reach the device.
const QString kQuietConfig = QStringLiteral("[Devices]\ndeviceType=AUTOFIND\n[Test]\nIsTestModel=Yes\n");
// Upper bound for waits on the device or on a held answer, so a hang fails the test instead of
// blocking it.
constexpr int kWaitMs = 20000;

class CancelScan : public ::testing::Test
{
protected:
    // One device for the whole program: the controller keeps the port it
    // was first given.
    static void SetUpTestSuite()
    {
        device = new kivsim::SimDevice;
        ASSERT_TRUE(device->start());
        // Every window made afterwards reaches the loopback through this port.
        kivDevicePort::setLoopbackOverride(device->port());
    }
    static void TearDownTestSuite()
    {
        delete device;
        device = nullptr;
        // The override is reset once the device is gone, so no later suite inherits its port.
        kivDevicePort::setLoopbackOverride(0);
    }

    // Each test gets a new window but shares the device, so clearLog and a null frame sink undo
    // what an earlier test recorded or installed.
    void SetUp() override
    {
        WindowSetup setup;
        setup.deviceInfo = kDevice;
        setup.configText = kQuietConfig;
        bool ok = false;
        window = maker.make(setup, &ok);
        ASSERT_TRUE(ok);
        device->clearLog();
        device->setFrameSink(nullptr);
    }
    void TearDown() override
    {
        // The retry timer is stopped and the shared cancel window closed, so one test's attempts
        // cannot run into the next test.
        if (QTimer *timer = Access::cancelTimer(*window))
            timer->stop();
        formCacelScan::getInstance()->close();
    }

    // Sets the scan button to the window's own scanning or idle wording; the cancel click acts
    // differently on these two texts, as the tests below show.
    void showScanning(bool scanning)
    {
        const stMainUiLanguageShow &texts = Access::texts(*window);
        button("btnScan")->setText(scanning ? texts.strScanning : texts.strScan);
    }
    QPushButton *button(const char *name)
    {
        return window->findChild<QPushButton *>(QString::fromLatin1(name));
    }
    static int cancels() { return device->receivedCount(kScanCancel); }

    static kivsim::SimDevice *device;
    WindowMaker maker;
    BoxAnswerer boxes;
    std::unique_ptr<MainWindow> window;
};

kivsim::SimDevice *CancelScan::device = nullptr;

TEST_F(CancelScan, AnIdleClickSendsOneRequestWithoutWindowOrTimer)
{
    showScanning(false);
    Access::clickCancel(*window);
    EXPECT_EQ(cancels(), 1);
    EXPECT_FALSE(formCacelScan::getInstance()->isVisible());
    EXPECT_EQ(Access::cancelTimer(*window), nullptr);
    EXPECT_TRUE(button("btnCancelScan")->isEnabled());
    // The device knows no such task: the attempt counts as failed.
    EXPECT_EQ(Access::cancelFails(*window), 1);
}

TEST_F(CancelScan, AClickDuringAnIdCardScanSendsNothing)
{
    showScanning(true);
    // State 2 is the ID scan between front and back; a click then sends nothing, even after 300 ms
    // of pumping for anything queued.
    Access::idScanState(*window) = 2;
    Access::clickCancel(*window);
    pumpFor(300);
    EXPECT_EQ(cancels(), 0);
    EXPECT_FALSE(formCacelScan::getInstance()->isVisible());
    EXPECT_EQ(Access::cancelTimer(*window), nullptr);
    EXPECT_TRUE(button("btnCancelScan")->isEnabled());
}

TEST_F(CancelScan, TheRetryIntervalFollowsTheLinkAndTheSource)
{
    struct Case
    {
        const char *link;
        const char *source;
        int interval;
    };
    // Net link: feeder waits 4000 ms, platen and auto 3000 ms; the linuxUsbScan link waits 5000 ms
    // with the feeder.
    const Case cases[] = {
        {"net", "feeder", 4000},
        {"net", "platen", 3000},
        {"net", "auto", 3000},
        {"linuxUsbScan", "feeder", 5000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.link + std::string(" ") + c.source);
        device->clearLog();
        // Link and source are set on the window before each click, since the interval is chosen at
        // the click.
        Access::connectType(*window) = QString::fromLatin1(c.link);
        Access::scanParam(*window)->OriginalSource = QString::fromLatin1(c.source);
        showScanning(true);
        Access::clickCancel(*window);
        QTimer *timer = Access::cancelTimer(*window);
        ASSERT_NE(timer, nullptr);
        EXPECT_TRUE(timer->isActive());
        EXPECT_EQ(timer->interval(), c.interval);
        EXPECT_TRUE(formCacelScan::getInstance()->isVisible());
        EXPECT_EQ(cancels(), 1);
        // The scan still runs: the button waits for its end.
        EXPECT_FALSE(button("btnCancelScan")->isEnabled());
        // The controller's request stops the timer only.
        Access::cancelQuit(*window, true);
        EXPECT_FALSE(timer->isActive());
        EXPECT_TRUE(formCacelScan::getInstance()->isVisible());
        // Closed so that the next case starts without the window up.
        formCacelScan::getInstance()->close();
    }
}

TEST_F(CancelScan, OtherLinksOnlyTickAfterTheirOneAttempt)
{
    // All three retry intervals set to 10 ms, so ten ticks come quickly.
    Access::setCancelIntervals(*window, 10, 10, 10);
    Access::connectType(*window) = QStringLiteral("linuxUsbScan");
    showScanning(true);
    Access::clickCancel(*window);
    // After ten ticks the device has still seen one request, while the timer keeps running.
    ASSERT_TRUE(waitUntil([&] { return Access::cancelTicks(*window) >= 10; }, kWaitMs));
    EXPECT_EQ(cancels(), 1);
    EXPECT_TRUE(Access::cancelTimer(*window)->isActive());
}

// With 5 ms ticks the click is attempt 1 and each failed tick adds one; the tick after the 51st
// failure closes the window and stops the timer, with no 52nd request.
TEST_F(CancelScan, TheTickAfterThe51stFailedAttemptGivesUp)
{
    Access::setCancelIntervals(*window, 5, 5, 5);
    showScanning(true);
    Access::clickCancel(*window);
    ASSERT_TRUE(formCacelScan::getInstance()->isVisible());
    ASSERT_TRUE(waitUntil([] { return !formCacelScan::getInstance()->isVisible(); }, 60000));
    EXPECT_EQ(Access::cancelFails(*window), 51);
    EXPECT_EQ(cancels(), 51);
    EXPECT_FALSE(Access::cancelTimer(*window)->isActive());
    EXPECT_TRUE(button("btnCancelScan")->isEnabled());
    // A further 100 ms of pumping shows that no request follows the give-up.
    pumpFor(100);
    EXPECT_EQ(cancels(), 51);
}

TEST_F(CancelScan, NeverTwoAttemptsAtOnce)
{
    // Counts log lines, so attempts can be seen while the device holds its answer.
    logCapture log;
    // The device holds its answer to the first cancel until the test lets go.
    QSemaphore gate;
    std::atomic<bool> held{false};
    // Only the first cancel frame blocks the sink, for up to kWaitMs or until gate.release;
    // exchange lets every later frame through.
    device->setFrameSink([&](const kivsim::SimReceivedFrame &frame) {
        if (frame.type == kScanCancel && !held.exchange(true))
            gate.tryAcquire(1, kWaitMs);
    });
    Access::setCancelIntervals(*window, 10, 10, 10);
    showScanning(true);

    // -1 means not measured, so a watch that never fires fails all three checks.
    int attemptsWhileHeld = -1;
    int tickAttemptsWhileHeld = -1;
    int clicksWhileHeld = -1;
    QTimer watch;
    // Acts once, after ten ticks while the first attempt is still held; a value of
    // attemptsWhileHeld of 0 or more stops it repeating.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (Access::cancelTicks(*window) < 10 || attemptsWhileHeld >= 0)
            return;
        attemptsWhileHeld = log.count(QStringLiteral("do cancel scan with thread counts is"));
        // Ticks neither start nor queue an attempt behind the pending one.
        tickAttemptsWhileHeld = log.count(QStringLiteral("do cacel scan count is"));
        // A second click while the window is up only brings it forward.
        QTimer *timer = Access::cancelTimer(*window);
        Access::clickCancel(*window);
        clicksWhileHeld = log.count(QStringLiteral("do cancel scan with thread counts is"));
        EXPECT_EQ(Access::cancelTimer(*window), timer);
        // The scan ends before the attempt does: its end enables the button.
        showScanning(false);
        gate.release();
    });
    watch.start(20);
    // This click runs the attempt whose answer is held; the checks below need the watch to have
    // fired before the call returns.
    Access::clickCancel(*window);
    watch.stop();
    device->setFrameSink(nullptr);

    EXPECT_EQ(attemptsWhileHeld, 1);
    EXPECT_EQ(tickAttemptsWhileHeld, 0);
    EXPECT_EQ(clicksWhileHeld, 1);
    EXPECT_TRUE(button("btnCancelScan")->isEnabled());
    // The quit request stops the timer, and the wait lets the pending attempt end before teardown.
    Access::cancelQuit(*window, true);
    ASSERT_TRUE(waitUntil([&] { return !Access::attemptRunning(*window); }, kWaitMs));
}

TEST_F(CancelScan, AnAttemptRunsWhileTheScanTaskHoldsTheOnlyPoolThread)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    // One pool thread, taken by a task blocked on a semaphore: the click must still send its
    // request straight away.
    pool->setMaxThreadCount(1);
    QSemaphore release;
    QFuture<void> scanTask = QtConcurrent::run([&release] { release.tryAcquire(1, kWaitMs); });

    showScanning(false);
    Access::clickCancel(*window);
    EXPECT_EQ(cancels(), 1);
    EXPECT_TRUE(scanTask.isRunning());

    release.release();
    scanTask.waitForFinished();
    // The pool's own maximum is restored for later tests.
    pool->setMaxThreadCount(threads);
}

} // namespace
