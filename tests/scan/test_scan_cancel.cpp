// Cancelling a running scan: by the flag from another thread (USB links) and
// by a cancel request on a second connection (network).
#include "scanfixture.h"

#include <QElapsedTimer>
#include <atomic>
#include <thread>

using namespace kivsim;

namespace {

SimScanScript runsForever()
{
    SimScanScript s;
    s.taskId = "task-7";
    s.steps = {SimTaskStep::of("STARTED")};
    return s;
}

TEST_F(ScanFixture, CancelFlagFromAnotherThreadEndsTheScanWithinAPoll)
{
    device.setScanScript(runsForever());
    KivMfpScanStartParam p = param("doc");
    QVector<QString> files;
    client->setCacelScanFlag(true); // set before the call: forgotten at its start

    std::atomic<int> queriesAtCancel{-1};
    std::thread canceller([&] {
        device.waitForFrames(simtype::kScanQuery, 2, 10000);
        queriesAtCancel = device.receivedCount(simtype::kScanQuery);
        client->setCacelScanFlag(true);
    });
    std::unique_ptr<KivMfpGetFileResult> result(client->ScanFile(&p, outDir, files));
    canceller.join();

    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->ErrorCode, 9);
    EXPECT_EQ(result->ErrorDetails, "usb do cacel scan");
    // Within the poll under way, not the whole scan (which never ends here):
    // counted, not timed, so that a busy machine tells the same.
    ASSERT_GE(queriesAtCancel, 2);
    EXPECT_LE(device.receivedCount(simtype::kScanQuery) - queriesAtCancel, 1);
    EXPECT_EQ(device.receivedCount(simtype::kScanCancel), 0); // the flow sends no cancel itself

    // The flag was cleared when honoured: the next scan runs normally.
    SimScanScript done = runsForever();
    done.steps = {SimTaskStep::of("FINISHED", 1)};
    done.files = {SimServedFile::fromData("a.jpg", "a")};
    device.setScanScript(done);
    std::unique_ptr<KivMfpGetFileResult> next(client->ScanFile(&p, outDir, files));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->ErrorCode, 0);
}

TEST_F(ScanFixture, CancelOverASecondConnectionEndsTheTask)
{
    device.setScanScript(runsForever());
    KivMfpScanStartParam p = param("doc");
    QVector<QString> files;

    std::unique_ptr<KivMfpBaseResult> cancelReply;
    std::thread canceller([&] {
        device.waitForFrames(simtype::kScanQuery, 1, 10000);
        auto second = connect();
        if (second) {
            cancelReply.reset(second->CancelScan(client->getScanTaskID()));
            second->Disconect();
        }
    });
    std::unique_ptr<KivMfpGetFileResult> result(client->ScanFile(&p, outDir, files));
    canceller.join();

    ASSERT_NE(cancelReply, nullptr);
    EXPECT_EQ(cancelReply->ErrorCode, 0);
    const auto cancels = device.receivedFrames(simtype::kScanCancel);
    ASSERT_EQ(cancels.size(), 1);
    EXPECT_EQ(cancels[0].jsonString("TaskId"), "task-7");
    EXPECT_NE(cancels[0].connectionId, device.receivedFrames(simtype::kScanStart).value(0).connectionId);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->ErrorCode, 9);
    EXPECT_EQ(result->Description, QString::fromUtf8("取消"));
    EXPECT_TRUE(files.isEmpty());
}

} // namespace

// The exit flag, set from another thread while the flow waits on the device
// (a reply held back), pauses between two polls or before it starts, ends
// the scan within a wait slice, and nothing it received stays in the folder.
// How long the device holds a reply back in these moments.
constexpr int kHeldReplyMs = 20000;

struct ExitMoment
{
    const char *name;
    quint16 slowType; // a request whose reply the device holds back; 0: none
    quint16 waitType; // the flag is set once the device has seen this request
    int waitCount;
};

class ExitFlag : public ScanFixture, public ::testing::WithParamInterface<ExitMoment>
{
};

TEST_P(ExitFlag, EndsTheScanAtOnce)
{
    const ExitMoment moment = GetParam();
    SimScanScript scan = script({SimTaskStep::of("STARTED"), SimTaskStep::of("STARTED"), SimTaskStep::of("SCANNED", 1),
                                 SimTaskStep::of("FINISHED", 1)},
                                1);
    device.setScanScript(scan);
    if (moment.slowType != 0) {
        SimFaultRule slow;
        slow.requestType = moment.slowType;
        slow.fault = SimFault::SlowReply;
        slow.delayMs = kHeldReplyMs;
        slow.times = -1;
        device.addFault(slow);
    }
    KivMfpScanStartParam p = param("doc");
    QVector<QString> files;
    QElapsedTimer sinceExit;
    std::thread stopper([&] {
        if (moment.waitType != 0)
            device.waitForFrames(moment.waitType, moment.waitCount, 10000);
        sinceExit.start();
        client->setClientExitFlag(true);
    });
    if (moment.waitType == 0)
        stopper.join();
    std::unique_ptr<KivMfpGetFileResult> result(client->ScanFile(&p, outDir, files));
    const qint64 lag = sinceExit.elapsed();
    if (stopper.joinable())
        stopper.join();

    // Not when the held reply came, nor at the scan's own end (whose file
    // would be in the folder).
    EXPECT_LT(lag, kHeldReplyMs / 2) << moment.name;
    EXPECT_TRUE(result == nullptr || result->ErrorCode != 0) << moment.name;
    EXPECT_TRUE(files.isEmpty()) << moment.name;
    EXPECT_TRUE(outEntries().isEmpty()) << moment.name << ": " << outEntries().join(',').toStdString();
    // A closing link connects no more.
    client->Disconect();
    EXPECT_FALSE(client->ConnectDevice());
}

INSTANTIATE_TEST_SUITE_P(
    Moments, ExitFlag,
    ::testing::Values(ExitMoment{"before the start", 0, 0, 0},
                      ExitMoment{"start reply held back", simtype::kScanStart, simtype::kScanStart, 1},
                      ExitMoment{"between two polls", 0, simtype::kScanQuery, 2},
                      ExitMoment{"query reply held back", simtype::kScanQuery, simtype::kScanQuery, 1},
                      ExitMoment{"file held back", simtype::kGetFile, simtype::kGetFile, 1}),
    [](const ::testing::TestParamInfo<ExitMoment> &info) {
        QString name = QString::fromLatin1(info.param.name);
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
        return name.toStdString();
    });
