// The status worker on a thread of its own: the network loop's stop, and one
// run of each loop the program itself never starts.
#include "protocolTestSupport.h"

#include "common/wekcommon.h"
#include "protocol/devicePort.h"
#include "simdevice.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace kivsim;

namespace {

// A worker moved to its own thread, with its reports counted.
struct runningWorker
{
    explicit runningWorker(const QString &info) : worker(new threadGetScanStatus(info, nullptr))
    {
        worker->moveToThread(&thread);
        QObject::connect(worker, &threadGetScanStatus::netSendthScanStatus, worker,
                         [this](KivMfpGetDeviceStateResult *kiv, bool isConnet) { count(kiv, isConnet); });
        QObject::connect(worker, &threadGetScanStatus::winUsbSendthScanStatus, worker,
                         [this](KivMfpGetDeviceStateResult *kiv) { count(kiv, kiv != nullptr); });
        QObject::connect(worker, &threadGetScanStatus::linuxLibUsbthScanStatus, worker,
                         [this](KivMfpGetDeviceStateResult *kiv, bool isConnet) { count(kiv, isConnet); });
        QObject::connect(worker, &threadGetScanStatus::linuxUsbSendthScanStatus, worker,
                         [this](bool present) { present ? ++goodReports : ++missingReports; });
        QObject::connect(worker, &threadGetScanStatus::sendStopThScanStatusResult, worker,
                         [this](bool) { ++confirmations; });
        thread.start();
        QMetaObject::invokeMethod(worker, [this] {
            worker->queryScanStatus();
            loopEnded = true;
        });
    }
    ~runningWorker()
    {
        worker->stopQueryDeviceStatus();
        thread.quit();
        thread.wait();
        delete worker;
    }
    void count(KivMfpGetDeviceStateResult *kiv, bool isConnet)
    {
        if (kiv && isConnet)
            ++goodReports;
        else
            ++missingReports;
        delete kiv;
    }

    QThread thread;
    threadGetScanStatus *worker;
    std::atomic<int> goodReports{0};
    std::atomic<int> missingReports{0};
    std::atomic<int> confirmations{0};
    std::atomic<bool> loopEnded{false};
};

TEST(StatusWorker, StopDuringThePauseEndsTheRunAndClosesItsLink)
{
    SimDevice device;
    ASSERT_TRUE(device.start());
    kivDevicePort::setLoopbackOverride(device.port());
    runningWorker run(QStringLiteral("net;Quelmar.M1.x;127.0.0.1"));
    ASSERT_TRUE(waitUntil([&] { return run.goodReports >= 1; }, 4000));
    pumpFor(200);

    run.worker->stopQueryDeviceStatus();
    // Only a hang is caught here: the loop ends within the pause it was in.
    ASSERT_TRUE(waitUntil([&] { return run.loopEnded.load(); }, threadGetScanStatus::kNetPauseMs + 30000));
    EXPECT_EQ(run.confirmations, 1);
    EXPECT_EQ(run.missingReports, 0);
    EXPECT_FALSE(threadGetScanStatusTestAccess::hasClients(run.worker));
    EXPECT_TRUE(waitUntil([&] { return device.openConnections() == 0; }, 20000));
    const int requests = device.receivedCount(0x0006);
    pumpFor(500);
    EXPECT_EQ(device.receivedCount(0x0006), requests);
    kivDevicePort::setLoopbackOverride(0);
}

// The two USB loops against a device that is not there: three failed reads,
// one report without a state, the confirmation. Both run at once.
TEST(StatusWorker, UsbLoopsGiveUpAfterTheThirdFailedRead)
{
    runningWorker winUsb(QStringLiteral("scan-winUsb;Quelmar.M1.x;fffe&fffd"));
    runningWorker libUsb(QStringLiteral("linuxUsbScan;Quelmar.M1.x;fffe&fffd"));
    const int bound = 3 * threadGetScanStatus::kUsbPauseMs + 10000;
    ASSERT_TRUE(waitUntil([&] { return winUsb.loopEnded && libUsb.loopEnded; }, bound));
    for (runningWorker *run : {&winUsb, &libUsb}) {
        EXPECT_EQ(run->goodReports, 0);
        EXPECT_EQ(run->missingReports, 1);
        EXPECT_EQ(run->confirmations, 1);
        EXPECT_FALSE(threadGetScanStatusTestAccess::hasClients(run->worker));
    }
}

// The device-node loop reports whether the node exists until it is stopped,
// and sends no stop confirmation.
TEST(StatusWorker, DeviceNodeLoopReportsTheMissingNodeUntilStopped)
{
    runningWorker run(QStringLiteral("linuxUsb;Quelmar.M1.x;/nonexistent/usb/lp9"));
    ASSERT_TRUE(waitUntil([&] { return run.missingReports >= 1; }, 4000));
    run.worker->stopQueryDeviceStatus();
    ASSERT_TRUE(waitUntil([&] { return run.loopEnded.load(); }, threadGetScanStatus::kNetPauseMs + 3000));
    EXPECT_EQ(run.goodReports, 0);
    EXPECT_EQ(run.confirmations, 0);
}

} // namespace
