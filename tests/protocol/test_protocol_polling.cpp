// Status polling of a network device as the controller runs it: reports,
// giving up after the third failed read of a run, and stopping.
#include "protocolTestSupport.h"

#include "common/wekcommon.h"
#include "protocol/devicePort.h"
#include "simdevice.h"

#include <gtest/gtest.h>

using namespace kivsim;

namespace {

constexpr quint16 kGetState = 0x0006;
const char *const kDeviceInfo = "net;Quelmar.M1.x;127.0.0.1";
// A stop that waits for a confirmation which never comes gives up only after
// the whole confirmation bound (50 s); one that does not wait returns at once.
// Half the bound tells the two apart on however busy a machine.
constexpr qint64 kNoWaitMs = threadGetScanStatus::kStopConfirmBoundMs / 2;

class Polling : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.start());
        kivDevicePort::setLoopbackOverride(device.port());
        wekCommon::setLanguageShow(QStringLiteral("english"));
        wekCommon::setDeviceTestMode(QStringLiteral("no"));
        wekCommon::setDeviceInfo(QString::fromLatin1(kDeviceInfo));
        // No remembered-device file: the first contact writes nothing.
        wekCommon::setCfgFilePath(QStringLiteral("/nonexistent/kivScanConfig.ini"));
    }
    void TearDown() override { kivDevicePort::setLoopbackOverride(0); }

    void startController()
    {
        controller = std::make_unique<protocolClient>(QString::fromLatin1(kDeviceInfo), nullptr);
        recorder = std::make_unique<controllerRecorder>(controller.get());
    }

    SimDevice device;
    std::unique_ptr<protocolClient> controller;
    std::unique_ptr<controllerRecorder> recorder;
};

// Failures are counted over the run, not in a row.
TEST_F(Polling, ThirdFailedReadOfTheRunEndsPolling)
{
    // Reads 2, 4 and 5 get a frame with a wrong trailer; the link stays open.
    device.addFault(kGetState, SimFault::WrongTrailer, 1, 1);
    device.addFault(kGetState, SimFault::WrongTrailer, 2, 1);
    startController();

    ASSERT_TRUE(waitUntil([this] { return recorder->count(QStringLiteral("error(disconnect")) > 0; }, 40000))
        << recorder->events.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(device.receivedCount(kGetState), 5);
    EXPECT_EQ(recorder->count(QStringLiteral("status(state")), 2);
    EXPECT_EQ(recorder->count(QStringLiteral("status(null")), 0);
    EXPECT_EQ(recorder->events.last(), QStringLiteral("error(disconnect,)"));
    // The worker confirms its end after the report; on a busy machine the
    // report may be handled first.
    EXPECT_TRUE(waitUntil([this] { return protocolClientTestAccess::stopped(controller.get()); }, 10000));
    EXPECT_FALSE(protocolClientTestAccess::hasClient(controller.get()));

    // Polling does not start again by itself.
    pumpFor(10000);
    EXPECT_EQ(device.receivedCount(kGetState), 5);
}

TEST_F(Polling, StopWaitsForTheConfirmationAndReleasesEveryLink)
{
    startController();
    ASSERT_TRUE(waitUntil([this] { return recorder->count(QStringLiteral("status(state")) >= 1; }, 4000));
    ASSERT_TRUE(waitUntil([this] { return device.receivedCount(kGetState) >= 2; }, 6000));
    // During the pause after a read: the pause ends early on the stop.
    pumpFor(500);

    QElapsedTimer timer;
    timer.start();
    controller->exitWithStopThQuery();
    const qint64 stopMs = timer.elapsed();
    EXPECT_TRUE(protocolClientTestAccess::stopped(controller.get()));
    EXPECT_FALSE(protocolClientTestAccess::hasClient(controller.get()));
    EXPECT_LT(stopMs, threadGetScanStatus::kStopConfirmBoundMs);

    const int requests = device.receivedCount(kGetState);
    EXPECT_TRUE(waitUntil([this] { return device.openConnections() == 0; }, 20000)) << device.openConnections();
    pumpFor(4000);
    EXPECT_EQ(device.receivedCount(kGetState), requests);
    EXPECT_EQ(device.openConnections(), 0);

    // Stopped already: the second stop waits for nothing.
    timer.restart();
    controller->exitWithStopThQuery();
    EXPECT_LT(timer.elapsed(), kNoWaitMs);
}

// A stop sent right after a start, before the worker has seen the start,
// still stops: the start does not undo it.
TEST_F(Polling, StopRightAfterStartIsNotUndoneByTheStart)
{
    startController();
    ASSERT_TRUE(waitUntil([this] { return recorder->count(QStringLiteral("status(state")) >= 1; }, 4000));
    controller->exitWithStopThQuery();
    for (int cycle = 0; cycle < 5; ++cycle) {
        controller->startQueryTh();
        QElapsedTimer timer;
        timer.start();
        controller->exitWithStopThQuery();
        EXPECT_LT(timer.elapsed(), kNoWaitMs) << cycle;
        EXPECT_TRUE(protocolClientTestAccess::stopped(controller.get()));
    }
    const int requests = device.receivedCount(kGetState);
    pumpFor(3500);
    EXPECT_EQ(device.receivedCount(kGetState), requests);
}

TEST_F(Polling, StopAndStartFollowTestModeAndTheContinuousScan)
{
    startController();
    ASSERT_TRUE(waitUntil([this] { return recorder->count(QStringLiteral("status(state")) >= 1; }, 4000));
    controller->stopQueryTh();
    EXPECT_TRUE(protocolClientTestAccess::stopped(controller.get()));

    // In self-test mode polling neither starts nor is waited for.
    controller->setTestMode(true);
    controller->startQueryTh();
    EXPECT_TRUE(protocolClientTestAccess::stopped(controller.get()));
    const int requests = device.receivedCount(kGetState);
    QElapsedTimer timer;
    timer.start();
    controller->stopQueryTh();
    EXPECT_LT(timer.elapsed(), kNoWaitMs);

    controller->setTestMode(false);
    controller->startQueryTh();
    EXPECT_FALSE(protocolClientTestAccess::stopped(controller.get()));
    ASSERT_TRUE(waitUntil([&] { return device.receivedCount(kGetState) > requests; }, 4000));

    // Between the batches of a continuous scan polling counts as stopped.
    protocolClientTestAccess::setScanMode(controller.get(), QStringLiteral("continue"));
    controller->stopQueryTh();
    EXPECT_TRUE(protocolClientTestAccess::stopped(controller.get()));
}

} // namespace
