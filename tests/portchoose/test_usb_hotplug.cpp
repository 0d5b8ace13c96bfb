// The USB hot-plug monitor with the real libusb and no USB device attached:
// registration, its failure messages, deregistration time, events delivered
// from another thread, and what destruction leaves behind.
#include "linuxUsbHotPlug.h"

#include "usbeventhandler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <mutex>
#include <thread>

namespace {

std::mutex messagesLock;
QStringList messages;

void keepMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    std::lock_guard<std::mutex> lock(messagesLock);
    messages << text;
}

// Qt debug messages written while it lives.
class DebugMessages
{
public:
    DebugMessages()
    {
        std::lock_guard<std::mutex> lock(messagesLock);
        messages.clear();
        previous = qInstallMessageHandler(keepMessage);
    }
    ~DebugMessages() { qInstallMessageHandler(previous); }
    QStringList all() const
    {
        std::lock_guard<std::mutex> lock(messagesLock);
        return messages;
    }

private:
    QtMessageHandler previous = nullptr;
};

bool spinUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// A registration either works or fails with one of the monitor's messages.
bool registerOrExplain(linuxUsbHotPlug &monitor, const DebugMessages &debug)
{
    if (monitor.registerHotplugMonitorService(-1, 0x1a2b, 0x0c3d))
        return true;
    const QString all = debug.all().join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("libusb_init error:"))
                || all.contains(QStringLiteral("hotplug capabilites are not supported on this platform"))
                || all.contains(QStringLiteral("libusb_hotplug_register_callback error:")))
        << all.toStdString();
    return false;
}

} // namespace

TEST(UsbHotPlug, RegistersAndTwoDeregistrationsAreQuick)
{
    DebugMessages debug;
    linuxUsbHotPlug monitor(nullptr);
    if (!registerOrExplain(monitor, debug)) {
        EXPECT_EQ(monitor.findChild<UsbEventHandler *>(), nullptr);
        GTEST_SKIP() << "no libusb hot-plug here";
    }
    auto *thread = monitor.findChild<UsbEventHandler *>();
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(thread->isRunning());

    // The event thread ended on the stop request: deregistration did not
    // give up on it after its bounded wait (it would still run then).
    for (int round = 0; round < 2; ++round) {
        monitor.deregisterHotplugMonitorService();
        EXPECT_FALSE(thread->isRunning()) << round;
    }
    EXPECT_TRUE(debug.all().filter(QStringLiteral("did not end within")).isEmpty());

    // Registering again starts the same thread object again.
    ASSERT_TRUE(monitor.registerHotplugMonitorService(-1, 0x1a2b, 0x0c3d));
    EXPECT_EQ(monitor.findChildren<UsbEventHandler *>().size(), 1);
    EXPECT_TRUE(thread->isRunning());
    monitor.deregisterHotplugMonitorService();
    EXPECT_FALSE(thread->isRunning());
}

TEST(UsbHotPlug, EventsFromTheLibraryThreadReachAReceiverOnTheUiThread)
{
    linuxUsbHotPlug monitor(nullptr);
    QObject receiver;
    QList<bool> heard;
    QList<QThread *> heardOn;
    QObject::connect(&monitor, &linuxUsbHotPlug::deviceHotplugSig, &receiver, [&](bool attached) {
        heard << attached;
        heardOn << QThread::currentThread();
    });

    int results[2] = {-1, -1};
    std::thread libraryThread([&] {
        results[0] = linuxUsbHotPlug::hotplugCallback(nullptr, nullptr, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED, &monitor);
        results[1] = linuxUsbHotPlug::hotplugCallback(nullptr, nullptr, LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT, &monitor);
    });
    libraryThread.join();
    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(results[1], 0);
    // Queued, not delivered on the library's thread.
    EXPECT_TRUE(heard.isEmpty());
    ASSERT_TRUE(spinUntil([&] { return heard.size() == 2; }, 20000));
    EXPECT_EQ(heard, (QList<bool>{true, false}));
    EXPECT_EQ(heardOn, (QList<QThread *>{QThread::currentThread(), QThread::currentThread()}));
}

TEST(UsbHotPlug, DestructionStopsTheThreadAndLeavesNothingRunning)
{
    DebugMessages debug;
    auto *monitor = new linuxUsbHotPlug(nullptr);
    if (!registerOrExplain(*monitor, debug)) {
        delete monitor;
        GTEST_SKIP() << "no libusb hot-plug here";
    }
    QPointer<UsbEventHandler> thread(monitor->findChild<UsbEventHandler *>());
    ASSERT_TRUE(thread && thread->isRunning());
    delete monitor;
    EXPECT_TRUE(thread.isNull());
    EXPECT_TRUE(debug.all().filter(QStringLiteral("did not end within")).isEmpty());
    EXPECT_TRUE(debug.all().contains(QStringLiteral("del linuxUsbHotPlug")));
}

TEST(UsbHotPlug, DeregisteringWhatWasNeverRegisteredReturnsAtOnce)
{
    DebugMessages debug;
    linuxUsbHotPlug monitor(nullptr);
    monitor.deregisterHotplugMonitorService();
    monitor.deregisterHotplugMonitorService();
    // No thread to wait for.
    EXPECT_EQ(monitor.findChild<UsbEventHandler *>(), nullptr);
    EXPECT_TRUE(debug.all().filter(QStringLiteral("did not end within")).isEmpty());
}
