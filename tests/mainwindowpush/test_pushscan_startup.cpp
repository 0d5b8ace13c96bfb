// The start-up tick: the colour kind of devices on other links, and push scan
// started only for a network device whose configuration says exactly "Yes".
#include "eventwait.h"
#include "mainwindowTestAccess.h"
#include "pushWindowFixture.h"

#include "common/wekcommon.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QThread>

using Access = MainWindowTestAccess;

namespace {

// A device string on a link other than the network one. In the table below, the tick sets the
// colour kind for it and never starts push scan, even when the configuration says "Yes".
const QString kUsbDevice = QStringLiteral("linuxUsbScan;Quelmar.M1.Y7;0x2e8a&0x7701");

// One row of the start-up table: the device chosen, the configured push scan text, the model type
// the tick will read, and what the tick must leave behind.
struct TickCase
{
    const char *name;
    QString device;
    QString openPushScan;
    QString modelType;
    // Expected both as the window's push scan flag and as a listening push server.
    bool pushScan;
    int colourKind; // 0: left as it was
};

} // namespace

TEST_F(PushWindowFixture, StartUpTickDecidesPushScanAndColourKind)
{
    const QString net = kDevice;
    // The three spellings of "yes" show the comparison is case-sensitive. For the USB device,
    // model "R7730C" gives kind 1, "M1" gives 2, and an empty model also gives 1.
    const TickCase cases[] = {
        {"net, Yes", net, QStringLiteral("Yes"), QStringLiteral("M1"), true, 0},
        {"net, yes", net, QStringLiteral("yes"), QStringLiteral("M1"), false, 0},
        {"net, YES", net, QStringLiteral("YES"), QStringLiteral("M1"), false, 0},
        {"net, not set", net, QString(), QStringLiteral("M1"), false, 0},
        {"usb colour model", kUsbDevice, QStringLiteral("Yes"), QStringLiteral("R7730C"), false, 1},
        {"usb monochrome model", kUsbDevice, QStringLiteral("Yes"), QStringLiteral("M1"), false, 2},
        {"usb, model not reported yet", kUsbDevice, QStringLiteral("Yes"), QString(), false, 1},
    };
    // Counts heartbeat connections expected so far. The fixture's heartbeat server lives across
    // all rows, so its accepted count only grows.
    int connections = 0;
    for (const TickCase &c : cases) {
        makeWindow(c.device, c.openPushScan, true);
        wekCommon::setScanModeType(c.modelType);
        // The device type is static and would carry over from the previous row. Resetting it makes
        // an expected 0 mean the tick left it untouched.
        MainWindow::iDeviceType = 0;
        ASSERT_TRUE(Access::hasStartTimer(*window)) << c.name;

        Access::startUpTick(*window);
        // The tick clears its timer, so the timer cannot run the start-up a second time.
        EXPECT_FALSE(Access::hasStartTimer(*window)) << c.name;
        EXPECT_EQ(MainWindow::iDeviceType, c.colourKind) << c.name;
        EXPECT_EQ(Access::isPushScan(*window), c.pushScan) << c.name;
        QTcpServer *server = Access::pushServer(*window);
        // The null check comes first because no server exists when push scan stays off.
        EXPECT_EQ(server != nullptr && server->isListening(), c.pushScan) << c.name;
        if (c.pushScan) {
            ++connections;
            // The heartbeat connects asynchronously, so the test waits up to ten seconds for the
            // count to reach this row's total.
            EXPECT_TRUE(waitUntil([&] { return heart.acceptedConnections() == connections; }, 10000)) << c.name;
        } else {
            EXPECT_EQ(Access::heartThread(*window), nullptr) << c.name;
        }
        // Stopping and destroying the window before the next row keeps its server and heartbeat
        // out of that row's counts.
        stopQuietly();
        window.reset();
    }
    // Running events a while longer lets any late connection show. No row may have shown a message
    // box.
    runEventsFor(200);
    EXPECT_EQ(heart.acceptedConnections(), connections);
    EXPECT_EQ(boxes->seen, QStringList());
}

TEST_F(PushWindowFixture, TheStartUpTimerStartsPushScanAboutThreeSecondsAfterInit)
{
    // Started before the window exists, so the elapsed time covers the whole delay armed inside
    // init.
    QElapsedTimer sinceInit;
    sinceInit.start();
    makeWindow(kDevice, QStringLiteral("Yes"), true);
    // The connection comes only after the timer has fired and push scan has started.
    ASSERT_TRUE(waitUntil([&] { return heart.acceptedConnections() == 1; }, 15000));
    // Armed inside init, after this clock started; a coarse timer may fire a
    // little early.
    EXPECT_GE(sinceInit.elapsed(), 2500);
    EXPECT_FALSE(Access::hasStartTimer(*window));
    EXPECT_TRUE(Access::isPushScan(*window));
}
