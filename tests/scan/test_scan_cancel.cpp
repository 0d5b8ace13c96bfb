// Cancelling a running scan: by the flag from another thread (USB links) and
// by a cancel request on a second connection (network).
#include "scanfixture.h"

#include <QElapsedTimer>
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

    QElapsedTimer sinceCancel;
    std::thread canceller([&] {
        device.waitForFrames(simtype::kScanQuery, 2, 10000);
        sinceCancel.start();
        client->setCacelScanFlag(true);
    });
    std::unique_ptr<KivMfpGetFileResult> result(client->ScanFile(&p, outDir, files));
    const qint64 lag = sinceCancel.elapsed();
    canceller.join();

    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->ErrorCode, 9);
    EXPECT_EQ(result->ErrorDetails, "usb do cacel scan");
    EXPECT_LT(lag, 2500); // about one poll period, not the whole scan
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
