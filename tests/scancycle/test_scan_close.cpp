// Closing the main window while a scan call runs, as the program does it:
// the event loop runs, the scan button starts the scan, the tenth close goes
// on, the window closing as the last one ends the loop, and the window is
// destroyed afterwards. Nothing the scan task uses may be freed under it.
#include "scanWindowFixture.h"

#include "protocolTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThreadPool>
#include <QTimer>

using namespace kivsim;
using Access = MainWindowScanTestAccess;

namespace {
constexpr int kRefusals = 9;
// The whole run, should the window never close.
constexpr int kRunBoundMs = 60000;
} // namespace

class ScanClose : public ScanWindowFixture
{
protected:
    // Runs the program's event loop: the scan is clicked, and once the device
    // is being polled the window is asked to close until it does. Returns
    // how many requests it took.
    int clickScanThenCloseUntilClosed()
    {
        int requests = 0;
        bool closed = false;
        window->show();
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (closed || device->receivedCount(simtype::kScanQuery) < 1)
                return;
            closer.stop();
            while (!closed && requests < 20) {
                ++requests;
                closed = window->close();
            }
        });
        closer.start(20);
        QTimer::singleShot(0, window.get(), [this] { Access::clickScan(*window); });
        QTimer::singleShot(kRunBoundMs, [] { QCoreApplication::exit(1); });
        EXPECT_EQ(QApplication::exec(), 0);
        return requests;
    }
};

TEST_F(ScanClose, TheTenthCloseCancelsTheScanAndWaitsForIt)
{
    // The device scans until it is cancelled: STARTED repeats.
    SimScanScript script = jpegScript(2);
    script.steps = {SimTaskStep::of("QUEUED"), SimTaskStep::of("STARTED")};
    device->setScanScript(script);
    EXPECT_EQ(clickScanThenCloseUntilClosed(), kRefusals + 1);

    EXPECT_EQ(boxes->seen.size(), kRefusals);
    EXPECT_EQ(boxes->seen.count(QStringLiteral("warn|scanning..please wait")), kRefusals);
    EXPECT_GE(device->receivedCount(simtype::kScanCancel), 1);
    EXPECT_TRUE(Access::scanTask(*window).isFinished());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(record().FileName, QStringLiteral("Image"));
    // The result of a closing window is not shown.
    EXPECT_TRUE(Access::scanFiles(*window).isEmpty());
    window.reset();
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(30000));
}

// A scan the device's cancel cannot stop is stopped by the close itself: the
// window goes with the task still under way, and the task, told to stop, ends
// within the bound the program's end allows without using what went with the
// window, and keeps no page it had not finished.
TEST_F(ScanClose, AScanTheCancelCannotStopEndsWithTheClose)
{
    device->addFault(simtype::kScanCancel, SimFault::CloseWithoutReply, -1);
    device->setScanScript(jpegScript(2, 4));
    Access::closeScanWaitMs(*window) = 200;
    EXPECT_EQ(clickScanThenCloseUntilClosed(), kRefusals + 1);

    window.reset();
    QElapsedTimer ended;
    ended.start();
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(5000));
    EXPECT_LT(ended.elapsed(), 5000);
    EXPECT_TRUE(outFiles().isEmpty());
}
