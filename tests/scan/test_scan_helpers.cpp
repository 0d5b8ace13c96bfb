// The get-file half on its own (ScanFileTest) and copyFileToPath.
#include "scanfixture.h"

using namespace kivsim;

namespace {

// ScanFileTest takes no folder. It saves into the folder set by the last ScanFile, so a full scan
// has to run first.
TEST_F(ScanFixture, ScanFileTestFetchesIntoTheLastFolderAndNumbersPages)
{
    // A first scan sets the client's save folder.
    SimScanScript first;
    first.steps = {SimTaskStep::of("FINISHED", 1)};
    first.files = {SimServedFile::fromData("a_1.jpg", "first")};
    device.setScanScript(first);
    KivMfpScanStartParam p = param("doc");
    QVector<QString> files;
    std::unique_ptr<KivMfpGetFileResult> scanned(client->ScanFile(&p, outDir, files));
    ASSERT_NE(scanned, nullptr);

    // Files without a page number get the count within the call.
    device.queueResponse(simtype::kGetFile,
                         SimScriptedResponse::of({SimReplyFrame::of(0x8305, R"({"FileName":"x.jpg","FileCount":2})", "one")}));
    device.queueResponse(simtype::kGetFile,
                         SimScriptedResponse::of({SimReplyFrame::of(0x8305, R"({"FileName":"y.jpg","FileCount":1})", "two")}));
    KivMfpScanStartParam test = param("test_number");
    QVector<QString> testFiles;
    std::unique_ptr<KivMfpGetFileResult> result(client->ScanFileTest(&test, testFiles));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->ErrorCode, 0);
    // x.jpg and y.jpg carry no number, so the count within this call gives test_1 and test_2.
    EXPECT_EQ(testFiles, (QVector<QString>{QDir(outDir).filePath("test_1.jpg"), QDir(outDir).filePath("test_2.jpg")}));
    EXPECT_EQ(readAll(testFiles[1]), QByteArray("two"));
    // mid(1) skips the first scan's request. The test call asks for files by the pattern prefix
    // "test".
    for (const auto &f : device.receivedFrames(simtype::kGetFile).mid(1))
        EXPECT_EQ(f.jsonString("FileName"), "test");

    // A connection closed without a reply makes the test fetch fail with 270 and a detail naming
    // that state.
    device.addFault(simtype::kGetFile, SimFault::CloseWithoutReply);
    std::unique_ptr<KivMfpGetFileResult> lost(client->ScanFileTest(&test, testFiles));
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->ErrorCode, 270);
    EXPECT_EQ(lost->ErrorDetails, "state: scan test scan finish do get file fail");
}

TEST_F(ScanFixture, CopyFileToPathFollowsItsRules)
{
    const QString src = QDir(outDir).filePath("src.jpg");
    const QString existing = QDir(outDir).filePath("existing.jpg");
    const QString folder = parent.filePath("into");
    QDir().mkpath(folder);
    for (const auto &[path, text] : {std::pair{src, "source"}, std::pair{existing, "kept"}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // cover allows an existing target to be replaced, and expected is copyFileToPath's return
    // value. When checkPath is set, its bytes are checked after the copy. A folder target receives
    // the source's own name, and a target whose folder is missing fails.
    struct Case {
        QString src, dst;
        bool cover, expected;
        QString checkPath;
        QByteArray checkBytes;
    } cases[] = {
        {QDir(outDir).filePath("missing.jpg"), folder, true, false, {}, {}},
        {src, src, true, true, src, "source"},                 // same file: nothing to do
        {src, existing, false, false, existing, "kept"},       // kept without cover
        {src, existing, true, true, existing, "source"},       // replaced with cover
        {src, folder, false, true, folder + "/src.jpg", "source"},
        {src, parent.filePath("nowhere/x.jpg"), true, false, {}, {}},
        {src, QString(folder).replace('/', '\\'), false, true, folder + "/src.jpg", "source"},
    };
    for (const auto &c : cases) {
        // Each failure is labelled with the case's target.
        SCOPED_TRACE(c.dst.toStdString());
        EXPECT_EQ(client->copyFileToPath(c.src, c.dst, c.cover), c.expected);
        // Cases where nothing should be written leave checkPath empty and skip the read.
        if (!c.checkPath.isEmpty()) {
            EXPECT_EQ(readAll(c.checkPath), c.checkBytes);
        }
    }
}

} // namespace
