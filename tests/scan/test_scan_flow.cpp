// Single scans: pages land byte-equal under the caller's naming pattern.
#include "scanfixture.h"

#include <QSet>

using namespace kivsim;

namespace {

// The parameter is the link encoding, 0 or 1.
class ScanFlow : public ScanFixture, public ::testing::WithParamInterface<int>
{
};

TEST_P(ScanFlow, ThreePagesArriveByteEqualAndNamedByThePattern)
{
    // This replaces the fixture's encoding-0 client with one using the parameter's encoding.
    client = connect(GetParam());
    ASSERT_NE(client, nullptr);
    device.setScanScript(script({SimTaskStep::of("QUEUED"), SimTaskStep::of("SCANNED", 3), SimTaskStep::of("FINISHED", 3)}, 3));
    KivMfpScanStartParam p = param("page_number");
    // An entry from before must stay first, since the scan only appends.
    QVector<QString> files{"/kept/from/before.jpg"};

    std::unique_ptr<KivMfpGetFileResult> result(client->ScanFile(&p, outDir, files));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->ErrorCode, 0);
    EXPECT_EQ(client->getScanTaskID(), "task-1");
    // The device serves scan_0001.jpg and so on, and "page_number" takes that four-digit number,
    // giving page_0001.jpg.
    const QStringList expected{"page_0001.jpg", "page_0002.jpg", "page_0003.jpg"};
    ASSERT_EQ(files.size(), 4);
    EXPECT_EQ(files[0], "/kept/from/before.jpg");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(files[i + 1], QDir(outDir).filePath(expected[i]));
        // Page n is n-seeded and 1000 + n * 517 bytes long, matching what script() serves.
        EXPECT_EQ(readAll(files[i + 1]), pageBytes(i + 1, 1000 + (i + 1) * 517));
    }
    // The result names the last page saved.
    EXPECT_EQ(result->FileName, files.last());
    EXPECT_EQ(outEntries(), expected); // nothing else left behind
    // With pages scanned and no further batch wanted, the task was ended.
    EXPECT_GE(device.scanStatus().ends, 1);
}

INSTANTIATE_TEST_SUITE_P(Encodings, ScanFlow, ::testing::Values(0, 1));

TEST_F(ScanFixture, EmptyPatternBecomesTemp)
{
    device.setScanScript(script({SimTaskStep::of("FINISHED", 1)}, 1));
    KivMfpScanStartParam p = param("");
    QVector<QString> files;
    std::unique_ptr<KivMfpGetFileResult> result(client->ScanFile(&p, outDir, files));
    ASSERT_NE(result, nullptr);
    // The caller's parameter is rewritten from the empty pattern to "temp".
    EXPECT_EQ(p.FileName, "temp");
    EXPECT_EQ(outEntries(), QStringList{"temp.jpg"});
    // The start request itself went out with the empty name.
    EXPECT_EQ(device.receivedFrames(kivsim::simtype::kScanStart).value(0).jsonString("FileName"), "");
}

TEST_F(ScanFixture, HostileDeviceNamesStayInsideTheOutputFolder)
{
    SimScanScript s = script({SimTaskStep::of("FINISHED", 2)}, 0);
    // One served name climbs out of the folder with "../" and the other is absolute. Both must
    // land in outDir.
    s.files = {SimServedFile::fromData("../../outside_1.jpg", "one"), SimServedFile::fromData("/tmp/abs_2.jpg", "two")};
    device.setScanScript(s);
    KivMfpScanStartParam p = param("page_number");
    QVector<QString> files;
    std::unique_ptr<KivMfpGetFileResult> result(client->ScanFile(&p, outDir, files));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->ErrorCode, 0);
    // The private parent still holds only "out", so nothing was written beside or above it.
    EXPECT_EQ(QDir(parent.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"out"});
    // Only the number after the last underscore is used: outside_1.jpg becomes page_1.jpg.
    EXPECT_EQ(outEntries(), (QStringList{"page_1.jpg", "page_2.jpg"}));
}

TEST_F(ScanFixture, AnExistingTargetIsReplacedOtherFilesStay)
{
    writeOut("doc.jpg", "an older scan");
    // The output folder is the desktop by default: a tmp.dat there is the user's.
    writeOut("tmp.dat", "the user's own notes");
    device.setScanScript(script({SimTaskStep::of("FINISHED", 1)}, 1));
    KivMfpScanStartParam p = param("doc");
    QVector<QString> files;
    std::unique_ptr<KivMfpGetFileResult> result(client->ScanFile(&p, outDir, files));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->ErrorCode, 0);
    // The replaced file now holds page 1 of the script: 1000 + 517 = 1517 bytes.
    EXPECT_EQ(readAll(QDir(outDir).filePath("doc.jpg")), pageBytes(1, 1517));
    // A file with a different name in the same folder is left untouched.
    EXPECT_EQ(readAll(QDir(outDir).filePath("tmp.dat")), QByteArray("the user's own notes"));
    EXPECT_EQ(outEntries(), (QStringList{"doc.jpg", "tmp.dat"}));
}

TEST_F(ScanFixture, FetchingStopsAfterTheMaximumNumberOfFiles)
{
    SimScanScript s = script({SimTaskStep::of("FINISHED", 1)}, 0);
    device.setScanScript(s);
    // A device that never says "last file".
    for (int i = 0; i < KivMfpClinet::MaxScanPasses + 5; ++i)
        device.queueResponse(simtype::kGetFile,
                             SimScriptedResponse::of({SimReplyFrame::of(0x8305, R"({"FileName":"p.jpg","FileCount":7})", "x")}));
    KivMfpScanStartParam p = param("doc");
    QVector<QString> files;
    std::unique_ptr<KivMfpGetFileResult> result(client->ScanFile(&p, outDir, files));
    // As in the R7700 flow: the last page is kept, the task cancelled, and the result a failure.
    const int passes = KivMfpClinet::MaxScanPasses + 1;
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->ErrorCode, 6);
    EXPECT_EQ(result->Description, "scan no file");
    EXPECT_EQ(device.receivedCount(simtype::kGetFile), passes);
    ASSERT_TRUE(device.waitForFrames(simtype::kScanCancel, 1, 20000));
    EXPECT_EQ(device.receivedFrames(simtype::kScanCancel).first().jsonString("TaskId"), "task-1");
    ASSERT_EQ(files.size(), passes);
    // Each saved path is distinct even though every reply names p.jpg.
    EXPECT_EQ(QSet<QString>(files.begin(), files.end()).size(), passes);
    EXPECT_EQ(result->FileName, files.last());
}

TEST_F(ScanFixture, QueryTimeOutCancelsTheTaskAndFails)
{
    device.setScanScript(script({SimTaskStep::of("STARTED")}, 1));
    // The poll limit is lowered to 2 because a task that stays STARTED would never finish.
    KivMfpClinetTestAccess::setMaxQueryPolls(*client, 2);
    KivMfpScanStartParam p = param("doc");
    QVector<QString> files;
    std::unique_ptr<KivMfpGetFileResult> result(client->ScanFile(&p, outDir, files));
    ASSERT_NE(result, nullptr);
    // After exactly two queries the scan fails with 269, the task is cancelled on the device, and
    // no file is saved.
    EXPECT_EQ(result->ErrorCode, 269);
    EXPECT_EQ(device.receivedCount(simtype::kScanQuery), 2);
    ASSERT_TRUE(device.waitForFrames(simtype::kScanCancel, 1, 20000));
    EXPECT_TRUE(device.scanStatus().canceled);
    EXPECT_TRUE(files.isEmpty());
}

} // namespace
