// Continuous platen scans: batches pause with 1282, the end fetches the files.
#include "scanfixture.h"

using namespace kivsim;

namespace {

// Scripts a paused platen job. steps, continueSteps and endSteps are the task states the device
// reports in the start, continue and end phases. Page i is served as a_b_i.jpg and holds 100 + i
// copies of the digit i, so page 2 is 102 bytes of '2'.
SimScanScript continuousScript(int pages)
{
    SimScanScript s;
    s.taskId = "task-c";
    s.steps = {SimTaskStep::of("SCANNED", 1)};
    s.continueSteps = {SimTaskStep::of("SCANNED", 2)};
    s.endSteps = {SimTaskStep::of("FINISHED", pages)};
    for (int i = 1; i <= pages; ++i)
        s.files.append(SimServedFile::fromData(QString("a_b_%1.jpg").arg(i), QByteArray(100 + i, char('0' + i))));
    return s;
}

TEST_F(ScanFixture, BatchesPauseWith1282AndTheEndFetchesEveryPage)
{
    device.setScanScript(continuousScript(2));
    KivMfpScanStartParam p = param("scan_number", "jpg", true);
    QVector<QString> files;

    // Start stops at 1282 without fetching any file or sending an end request.
    std::unique_ptr<KivMfpGetFileResult> started(client->ScanFileContinueStart(&p, outDir, files, QString()));
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(started->ErrorCode, 1282);
    EXPECT_EQ(started->Description, KivMfpProtoCol::GetErrDescription(KivMfpErrCode(1282)));
    EXPECT_EQ(client->getScanTaskID(), "task-c");
    EXPECT_TRUE(files.isEmpty());
    EXPECT_EQ(device.receivedCount(simtype::kScanEnd), 0);
    EXPECT_EQ(device.receivedCount(simtype::kGetFile), 0);

    // The pattern is set again before each call, because the client can rewrite p.FileName
    // (EmptyPatternBecomesTemp shows this).
    p.FileName = "scan_number";
    std::unique_ptr<KivMfpGetFileResult> more(client->ScanFileContinue(&p, outDir, files, QString()));
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->ErrorCode, 1282);
    EXPECT_EQ(device.receivedFrames(simtype::kScanContinue).value(0).jsonString("TaskId"), "task-c");

    // The end call passes the task id explicitly, along with a model name outside the Wz family.
    std::unique_ptr<KivMfpGetFileResult> ended(client->ScanFileContinueEnd(&p, outDir, files, "task-c", "M7100"));
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(ended->ErrorCode, 0);
    // End-flow naming: jpg keeps the number after the last underscore.
    EXPECT_EQ(outEntries(), (QStringList{"scan_1.jpg", "scan_2.jpg"}));
    EXPECT_EQ(files.size(), 2);
    EXPECT_EQ(readAll(QDir(outDir).filePath("scan_2.jpg")), QByteArray(102, '2'));
    // A device outside the Wz family is asked for files without a name.
    for (const auto &f : device.receivedFrames(simtype::kGetFile))
        EXPECT_EQ(f.jsonString("FileName"), "");
}

TEST_F(ScanFixture, WzEndRequeriesWithoutRepeatingTheEndRequest)
{
    SimScanScript s = continuousScript(1);
    // The end phase reports SCANNED twice before FINISHED. The client has to query again while
    // still sending only one end request.
    s.endSteps = {SimTaskStep::of("SCANNED", 1), SimTaskStep::of("SCANNED", 1), SimTaskStep::of("FINISHED", 1)};
    device.setScanScript(s);
    KivMfpScanStartParam p = param("scan_number", "pdf", true);
    QVector<QString> files;
    std::unique_ptr<KivMfpGetFileResult> started(client->ScanFileContinueStart(&p, outDir, files, QString()));
    ASSERT_NE(started, nullptr);
    ASSERT_EQ(started->ErrorCode, 1282);

    p.FileName = "scan_number";
    // The task id is empty here and the model is a Wz name. The end still succeeds for the task
    // started above.
    std::unique_ptr<KivMfpGetFileResult> ended(client->ScanFileContinueEnd(&p, outDir, files, QString(), "kiv-wz-9"));
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(ended->ErrorCode, 0);
    EXPECT_EQ(device.receivedCount(simtype::kScanEnd), 1);
    // A Wz device is asked for files by the caller's pattern.
    EXPECT_EQ(device.receivedFrames(simtype::kGetFile).value(0).jsonString("FileName"), "scan_number");
    // One page is saved as scan.jpg, with no number and a .jpg extension even though pdf was asked
    // for.
    EXPECT_EQ(outEntries(), QStringList{"scan.jpg"});
}

TEST_F(ScanFixture, ContinuousGetFileErrorBeforeAnyFileIs1283)
{
    SimScanScript s = continuousScript(1);
    // The first get-file request fails with code 6. Because no file has arrived yet, the end
    // reports 1283 rather than 6.
    s.getFileErrors[1] = {6, "x", "y"};
    device.setScanScript(s);
    KivMfpScanStartParam p = param("doc", "jpg", true);
    QVector<QString> files;
    std::unique_ptr<KivMfpGetFileResult> started(client->ScanFileContinueStart(&p, outDir, files, QString()));
    ASSERT_NE(started, nullptr);
    std::unique_ptr<KivMfpGetFileResult> ended(client->ScanFileContinueEnd(&p, outDir, files, QString(), ""));
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(ended->ErrorCode, 1283);
    EXPECT_EQ(ended->Description, KivMfpProtoCol::GetErrDescription(KivMfpErrCode(1283)));
}

TEST_F(ScanFixture, ContinueWithoutATaskFailsWithoutSending)
{
    KivMfpScanStartParam p = param("doc", "jpg", true);
    QVector<QString> files;
    // Continue is called with no start first, so the client has no task to continue.
    std::unique_ptr<KivMfpGetFileResult> result(client->ScanFileContinue(&p, outDir, files, QString()));
    ASSERT_NE(result, nullptr);
    EXPECT_NE(result->ErrorCode, 0);
    // The call fails in the client, and the device receives no frame of any kind.
    EXPECT_EQ(device.receivedCount(), 0);
}

} // namespace
