// Every way a single scan can end, as one table.
#include "scanfixture.h"

#include <QElapsedTimer>
#include <functional>

using namespace kivsim;

namespace {

// The description the table expects when the device reports CANCELED.
const QString kCancelText = QString::fromUtf8("取消");

// One way a scan ends: arrange sets up the device, null means ScanFile must return null and
// nothing else is checked, and pages is how many paths the caller's list must gain.
struct OutcomeCase {
    const char *name;
    std::function<void(SimDevice &)> arrange;
    bool null;
    int code;
    QString description;
    QString details;
    int pages; // paths appended to the caller's list
};

// The bytes of every served file, checked in each listed path.
const QByteArray kFile = "page-bytes";

// One FINISHED step carrying the page count and files scan_1.jpg to scan_N.jpg; zero pages serves
// no file.
SimScanScript finishedWith(int pages)
{
    SimScanScript s;
    s.taskId = "task-1";
    s.steps = {SimTaskStep::of("FINISHED", pages)};
    for (int i = 1; i <= pages; ++i)
        s.files.append(SimServedFile::fromData(QString("scan_%1.jpg").arg(i), kFile));
    return s;
}

// Keeps the task id of finishedWith(0) but no files, with the given step as the only one.
SimScanScript withStep(SimTaskStep step)
{
    SimScanScript s = finishedWith(0);
    s.steps = {step};
    return s;
}

// The table expects the description to join the state, the step's description, "jam" and the
// count, as in "scan error state:ERROR msgno original paper jam 2".
SimTaskStep errorStep(const QString &description)
{
    SimTaskStep step = SimTaskStep::of("ERROR", 2);
    step.description = description;
    step.errorDetails = "jam";
    return step;
}

// A PAUSED step whose wire type is overridden; the table expects 9 for 0x8304 and 269 for 0.
SimTaskStep strangeStep(quint16 wireType)
{
    SimTaskStep step = SimTaskStep::of("PAUSED", 1);
    step.description = "d";
    step.errorDetails = "e";
    step.wireType = wireType;
    return step;
}

// A scripted start reply of one frame; closeAfter drops the connection once it is sent.
SimScriptedResponse startReply(quint16 wire, const QByteArray &json, bool closeAfter = false)
{
    return SimScriptedResponse::of({SimReplyFrame::of(wire, json)}, closeAfter);
}

// Built once and held for the program, so ValuesIn and the name lambda read rows that stay alive.
const std::vector<OutcomeCase> &cases()
{
    static const std::vector<OutcomeCase> all{
        {"noStartReply", [](SimDevice &d) { d.addFault(simtype::kScanStart, SimFault::CloseWithoutReply); }, false, 268,
         "", "ScanFile do ScanStart ret null", 0},
        {"startReplyLost",
         [](SimDevice &d) {
             // The connection closes after a reply of another frame type, which the table expects
             // to end with 268.
             d.queueResponse(simtype::kScanStart, startReply(0x8301, R"({"ErrorCode":0})", true));
         },
         false, 268, "", "ScanFile do ScanStart fail loop read data", 0},
        {"startRefusedWithDeviceTexts",
         [](SimDevice &d) {
             // The device's own Description and ErrorDetails are expected to reach the result
             // unchanged.
             d.queueResponse(simtype::kScanStart,
                             startReply(0x8300, R"({"ErrorCode":254,"Description":"bad","ErrorDetails":"dpi"})"));
         },
         false, 254, "bad", "dpi", 0},
        {"startBusyAtOnce",
         [](SimDevice &d) { d.queueResponse(simtype::kScanStart, startReply(0x8300, R"({"ErrorCode":3})")); }, false, 3,
         "", "do ScanStart ret not ok", 0},
        {"busyReplyOfAnotherType",
         [](SimDevice &d) { d.queueResponse(simtype::kScanStart, startReply(0x8301, R"({"ErrorCode":3,"Description":"busy"})")); },
         false, 3, "busy", "do ScanStart ret not ok", 0},
        {"otherRepliesBeforeTheStartAreSkipped",
         [](SimDevice &d) {
             // Despite a stale reply sent before the start reply, one page is expected with code
             // 0.
             d.setScanScript(finishedWith(1));
             d.addFault(simtype::kScanStart, SimFault::StaleReply);
         },
         false, 0, "", "", 1},
        {"noQueryReply",
         [](SimDevice &d) {
             d.setScanScript(finishedWith(1));
             d.addFault(simtype::kScanQuery, SimFault::CloseWithoutReply);
         },
         true, 0, "", "", 0},
        {"canceledByDevice", [](SimDevice &d) { d.setScanScript(withStep(SimTaskStep::of("CANCELED"))); }, false, 9,
         kCancelText, "", 0},
        {"errorNoOriginal", [](SimDevice &d) { d.setScanScript(withStep(errorStep("no original paper"))); }, false, 263,
         "scan error state:ERROR msgno original paper jam 2", "", 0},
        {"errorOther", [](SimDevice &d) { d.setScanScript(withStep(errorStep("cover open"))); }, false, 267,
         "scan error state:ERROR msgcover open jam 2", "", 0},
        {"cancelReplyInPlaceOfState", [](SimDevice &d) { d.setScanScript(withStep(strangeStep(0x8304))); }, false, 9,
         "usb cacel scan", "", 0},
        {"unknownState", [](SimDevice &d) { d.setScanScript(withStep(strangeStep(0))); }, false, 269,
         "state PAUSED d e msg unkown scan task Description:d ErrorDetails:e State:PAUSED 1", "", 0},
        {"getFileReplyLost",
         [](SimDevice &d) {
             d.setScanScript(finishedWith(1));
             d.addFault(simtype::kGetFile, SimFault::CloseWithoutReply);
         },
         false, 270, "no reply to type 0305", "state: FINISHED scan finish do get file fail", 0},
        {"getFileErrorBeforeAnyFile",
         [](SimDevice &d) {
             // An error on page 1 of 2 ends with code 6 and no page listed.
             SimScanScript s = finishedWith(2);
             s.getFileErrors[1] = {6, "", "file not exist"};
             d.setScanScript(s);
         },
         false, 6, "file not exist", "", 0},
        {"getFileErrorAfterAFile",
         [](SimDevice &d) {
             // An error on page 2 of 3 still ends with code 0 and page 1 kept, so texts are not
             // compared for this row.
             SimScanScript s = finishedWith(3);
             s.getFileErrors[2] = {270, "gone", "x"};
             d.setScanScript(s);
         },
         false, 0, "", "", 1},
        {"complete", [](SimDevice &d) { d.setScanScript(finishedWith(2)); }, false, 0, "", "", 2},
    };
    return all;
}

class ScanOutcome : public ScanFixture, public ::testing::WithParamInterface<OutcomeCase>
{
};

TEST_P(ScanOutcome, EndsAsTheTableSays)
{
    const OutcomeCase &c = GetParam();
    c.arrange(device);
    KivMfpScanStartParam p = param("doc_number");
    QVector<QString> files;
    std::unique_ptr<KivMfpGetFileResult> result(client->ScanFile(&p, outDir, files));
    if (c.null) {
        EXPECT_EQ(result, nullptr);
        return;
    }
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->ErrorCode, c.code);
    // Texts are compared only for failures or empty scans, so a success with pages is not held to
    // empty texts.
    if (c.code != 0 || c.pages == 0) {
        EXPECT_EQ(result->Description, c.description);
        EXPECT_EQ(result->ErrorDetails, c.details);
    }
    EXPECT_EQ(files.size(), c.pages);
    for (const QString &f : files)
        EXPECT_EQ(readAll(f), kFile);
    if (c.pages > 0) {
        // FileName must name the last page listed, not the first.
        EXPECT_EQ(result->FileName, files.last());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ScanOutcome, ::testing::ValuesIn(cases()),
                         [](const auto &info) { return std::string(info.param.name); });

// A busy reply of another frame type is expected to end the scan after one start and before any
// query, with its code 3.
TEST_F(ScanFixture, BusyStartOfAnotherTypeIsNotRepeated)
{
    device.queueResponse(simtype::kScanStart, startReply(0x8301, R"({"ErrorCode":3})"));
    KivMfpScanStartParam p = param("doc");
    QVector<QString> files;
    std::unique_ptr<KivMfpGetFileResult> result(client->ScanFile(&p, outDir, files));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->ErrorCode, 3);
    EXPECT_EQ(device.receivedCount(simtype::kScanStart), 1);
    EXPECT_EQ(device.receivedCount(simtype::kScanQuery), 0);
}

// With three SCANNED polls before FINISHED the device must get exactly three end-task requests, so
// FINISHED sends none.
TEST_F(ScanFixture, EndTaskIsRequestedAtEveryScannedPoll)
{
    SimScanScript s = finishedWith(1);
    s.hold = SimHoldMode::Never;
    s.steps = {SimTaskStep::of("SCANNED", 1), SimTaskStep::of("SCANNED", 1), SimTaskStep::of("SCANNED", 1),
               SimTaskStep::of("FINISHED", 1)};
    device.setScanScript(s);
    KivMfpScanStartParam p = param("doc");
    QVector<QString> files;
    std::unique_ptr<KivMfpGetFileResult> result(client->ScanFile(&p, outDir, files));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->ErrorCode, 0);
    EXPECT_EQ(device.receivedCount(simtype::kScanEnd), 3);
}

} // namespace
