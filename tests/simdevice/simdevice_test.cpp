// The simulated device over a real loopback socket: default answers, faults,
// scan-task playback and the R7700 transfers.
#include "simdevice.h"
#include "simframe.h"
#include "simtestlink.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kivsim;

namespace {

// An unparsable reply yields an empty object, so lookups fall back to their defaults.
QJsonObject obj(const SimReceivedFrame &f)
{
    return QJsonDocument::fromJson(f.json).object();
}

// Byte i is (i * 7 + seed) & 0xFF; seed 1 starts 1, 8, 15, so files of different seeds or sizes
// differ.
QByteArray pattern(int size, int seed)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 7 + seed) & 0xFF);
    return b;
}

class SimDeviceTest : public ::testing::Test
{
protected:
    // Every test needs a listening device, and port() is only read after this start.
    void SetUp() override { ASSERT_TRUE(device.start()); }

    // Connects lazily on first use and then reuses that connection, so every ask in a test shares
    // it and the device sees it as its first connection.
    SimTestLink &link()
    {
        if (!m_link) {
            m_link = std::make_unique<SimTestLink>();
            EXPECT_TRUE(m_link->connectTo(device.port()));
        }
        return *m_link;
    }

    // Sends one request and reads exactly one reply frame; replies sent in several frames must be
    // read through link() directly.
    SimReceivedFrame ask(quint16 type, const QByteArray &json, quint16 encoding = 0)
    {
        link().send(type, json, encoding);
        return link().read();
    }

    SimDevice device;

private:
    std::unique_ptr<SimTestLink> m_link;
};

} // namespace

TEST_F(SimDeviceTest, AnswersConfigAndStateMirroringTheRequestEncoding)
{
    // Each request type is asked once in each encoding, and the reply must come back in its
    // request's encoding.
    for (quint16 enc : {0, 1}) {
        const SimReceivedFrame state = ask(simtype::kGetState, "{\"Keywords\":\"all\"}", enc);
        ASSERT_TRUE(state.isValid()) << state.error.toStdString();
        EXPECT_EQ(state.type, 0x8006);
        EXPECT_EQ(state.encoding, enc);
        EXPECT_EQ(obj(state).value("ErrorCode").toInt(-1), 0);
        const SimReceivedFrame config = ask(simtype::kGetConfig, "{\"Keywords\":\"GetConfig\"}", enc);
        EXPECT_EQ(config.type, 0x8004);
        EXPECT_EQ(obj(config).value("TraySelect").toInt(), 1);
    }
    // Four requests in order: state and config in encoding 0, then state and config in encoding 1.
    const QVector<SimReceivedFrame> log = device.receivedFrames();
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[1].encoding, 0);
    EXPECT_EQ(log[2].encoding, 1);
    EXPECT_EQ(log[2].jsonString("Keywords"), QStringLiteral("all")); // logged decoded
    EXPECT_EQ(log[0].connectionId, 1);

    // Forcing encoding 1 makes the reply ignore the request's encoding 0. The given fields replace
    // the device's own values, ErrorCode included.
    device.setReplyEncoding(1);
    device.setReplyFields(simtype::kGetState, QJsonObject{{"DeviceState", "error"}, {"ErrorCode", 5}});
    const SimReceivedFrame forced = ask(simtype::kGetState, "{}", 0);
    EXPECT_EQ(forced.encoding, 1);
    EXPECT_EQ(obj(forced).value("DeviceState").toString(), QStringLiteral("error"));
    EXPECT_EQ(obj(forced).value("ErrorCode").toInt(), 5);
}

TEST_F(SimDeviceTest, MisbehavesOnDemand)
{
    struct Case
    {
        SimFault fault;
        const char *name;
    };
    const Case cases[] = {
        {SimFault::Noise, "noise"},
        {SimFault::StaleReply, "stale"},
        {SimFault::WrongTrailer, "wrong trailer"},
        {SimFault::UnknownEncoding, "unknown encoding"},
        {SimFault::CloseWithoutReply, "close"},
        {SimFault::HugeLength, "huge length"},
        {SimFault::TinySegments, "tiny segments"},
        {SimFault::FileWithoutBytes, "no file bytes"},
        {SimFault::DuplicateFileName, "duplicate file name"},
        {SimFault::BadJson, "bad json"},
    };
    // Each case adds its fault and opens a fresh connection, so a fault that closes the socket
    // cannot affect the next case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        device.addFault(simtype::kGetState, c.fault);
        SimTestLink l;
        ASSERT_TRUE(l.connectTo(device.port()));
        l.send(simtype::kGetState, "{}");
        const SimReceivedFrame f = l.read();
        switch (c.fault) {
        case SimFault::Noise:
            EXPECT_TRUE(f.isValid());
            // Eight junk bytes come before the frame; the reader skips and counts them.
            EXPECT_EQ(f.noiseBytesBefore, 8);
            break;
        case SimFault::StaleReply:
            // An unrelated reply type arrives first, then the real state reply.
            EXPECT_EQ(f.type, 0x8301);
            EXPECT_EQ(l.read().type, 0x8006);
            break;
        case SimFault::WrongTrailer:
            EXPECT_EQ(f.error, QStringLiteral("wrong trailer"));
            break;
        case SimFault::UnknownEncoding:
            EXPECT_EQ(f.encoding, 7);
            EXPECT_TRUE(l.waitClosed());
            break;
        case SimFault::CloseWithoutReply:
        case SimFault::HugeLength:
            EXPECT_EQ(f.error, QStringLiteral("closed"));
            // The byte bound shows the device closed without first streaming the large body its
            // length announced.
            EXPECT_LT(l.bytesRead(), 8192);
            break;
        case SimFault::TinySegments:
            EXPECT_TRUE(f.isValid());
            EXPECT_EQ(f.type, 0x8006);
            break;
        case SimFault::FileWithoutBytes:
            EXPECT_TRUE(f.isValid());
            EXPECT_EQ(f.fileSize, 0);
            break;
        case SimFault::DuplicateFileName:
            EXPECT_TRUE(f.isValid());
            // The decoy FileName must open the JSON object.
            EXPECT_TRUE(f.json.startsWith(R"({"FileName":"decoy.jpg",)")) << f.json.toStdString();
            break;
        case SimFault::BadJson:
            EXPECT_TRUE(f.isValid());
            EXPECT_TRUE(QJsonDocument::fromJson(f.json).isNull());
            break;
        case SimFault::JunkForever:
        case SimFault::SlowReply:
            break; // read elsewhere
        }
    }
    // Each fault was one-shot: a new request is answered normally.
    SimTestLink l;
    ASSERT_TRUE(l.connectTo(device.port()));
    l.send(simtype::kGetState, "{}");
    const SimReceivedFrame f = l.read();
    EXPECT_TRUE(f.isValid());
    EXPECT_EQ(f.noiseBytesBefore, 0);
}

TEST_F(SimDeviceTest, SlowReplyIsHeldBackThenWhole)
{
    // The reply is held back by 600 ms but then sent in full.
    SimFaultRule rule;
    rule.requestType = simtype::kGetConfig;
    rule.fault = SimFault::SlowReply;
    rule.delayMs = 600;
    device.addFault(rule);
    SimTestLink l;
    ASSERT_TRUE(l.connectTo(device.port()));
    QElapsedTimer waited;
    waited.start();
    l.send(simtype::kGetConfig, "{}");
    // A 300 ms read must time out, well before the 600 ms delay ends; the 3000 ms read then gets
    // the complete frame.
    EXPECT_EQ(l.read(300).error, QStringLiteral("timeout"));
    const SimReceivedFrame f = l.read(3000);
    EXPECT_GE(waited.elapsed(), 600);
    EXPECT_TRUE(f.isValid());
    EXPECT_EQ(f.type, 0x8004);
}

TEST_F(SimDeviceTest, FaultRulesSkipAndRepeat)
{
    // With these arguments, the first query is answered normally, the next two get the wrong
    // trailer, and the fourth is normal again, as the asks below check.
    device.addFault(simtype::kScanQuery, SimFault::WrongTrailer, 2, 1);
    SimScanScript script;
    script.taskId = "t1";
    device.setScanScript(script);
    // The start creates task t1, so the queries below refer to a live task.
    ask(simtype::kScanStart, "{}");
    EXPECT_TRUE(ask(simtype::kScanQuery, "{\"TaskId\":\"t1\"}").isValid());
    EXPECT_FALSE(ask(simtype::kScanQuery, "{\"TaskId\":\"t1\"}").isValid());
    EXPECT_FALSE(ask(simtype::kScanQuery, "{\"TaskId\":\"t1\"}").isValid());
    EXPECT_TRUE(ask(simtype::kScanQuery, "{\"TaskId\":\"t1\"}").isValid());
}

TEST_F(SimDeviceTest, PlaysASingleScanAndServesFilesInTheReplyEncoding)
{
    SimScanScript script;
    script.taskId = "task-a";
    script.fileName = "dev";
    script.files = {SimServedFile::fromData("p1.jpg", pattern(10, 1)),
                    SimServedFile::fromData("p2.jpg", pattern(20000, 2)),
                    SimServedFile::fromData("p3.jpg", pattern(1, 3))};
    device.setScanScript(script);

    // With PagesPerFile 1 and three script files, three separate get-file replies follow.
    const SimReceivedFrame start = ask(simtype::kScanStart, "{\"NextScanDialog\":false,\"PagesPerFile\":1}", 1);
    EXPECT_EQ(obj(start).value("TaskId").toString(), QStringLiteral("task-a"));
    EXPECT_EQ(obj(start).value("FileName").toString(), QStringLiteral("dev"));

    // The device moves through its default states one per query, then keeps reporting FINISHED
    // once they run out.
    const QStringList expected = {"QUEUED", "STARTED", "SCANNED", "FINISHED", "FINISHED"};
    for (const QString &state : expected) {
        const SimReceivedFrame q = ask(simtype::kScanQuery, "{\"TaskId\":\"task-a\",\"FileName\":\"dev\"}", 1);
        EXPECT_EQ(obj(q).value("State").toString(), state);
    }
    EXPECT_EQ(obj(ask(simtype::kScanEnd, "{\"TaskId\":\"task-a\"}", 1)).value("ErrorCode").toInt(-1), 0);

    // FileCount counts down 3, 2, 1: the files left, including the one in this reply.
    for (int i = 0; i < 3; ++i) {
        const SimReceivedFrame f = ask(simtype::kGetFile, "{\"FileName\":\"dev\"}", 1);
        ASSERT_TRUE(f.isValid());
        EXPECT_EQ(f.type, 0x8305);
        EXPECT_EQ(obj(f).value("FileCount").toInt(), 3 - i);
        EXPECT_EQ(obj(f).value("FileName").toString(), script.files[i].name);
        EXPECT_EQ(simframe::inverted(f.fileBytes), script.files[i].data); // complemented for encoding 1
    }
    // A fourth request finds nothing left; the test expects ErrorCode 6 and no file bytes.
    const SimReceivedFrame after = ask(simtype::kGetFile, "{\"FileName\":\"dev\"}", 1);
    EXPECT_EQ(obj(after).value("ErrorCode").toInt(), 6);
    EXPECT_EQ(after.fileSize, 0);
    EXPECT_EQ(device.scanStatus().filesServed, 3);
    EXPECT_EQ(device.scanStatus().ends, 1);
}

TEST_F(SimDeviceTest, StreamsALargeFileFromDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("big.pdf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // 80 blocks of 64 KiB make 5,242,880 bytes. Each block is hashed as it is written, so the
    // streamed copy can be checked without keeping it.
    for (int i = 0; i < 80; ++i) { // 5 MiB
        const QByteArray block = pattern(64 * 1024, i);
        hash.addData(block);
        file.write(block);
    }
    file.close();
    SimScanScript script;
    // The script holds the folder's one file, big.pdf.
    script.files = SimServedFile::fromFolder(dir.path());
    device.setScanScript(script);

    // A get-file with no scan started is still answered with the script's file.
    const SimReceivedFrame f = ask(simtype::kGetFile, "{}");
    ASSERT_TRUE(f.isValid());
    EXPECT_EQ(f.fileSize, 5 * 1024 * 1024);
    EXPECT_EQ(f.fileSha256, hash.result().toHex());
    EXPECT_EQ(obj(f).value("FileName").toString(), QStringLiteral("big.pdf"));
}

TEST_F(SimDeviceTest, ACancelOnASecondConnectionCancelsTheTask)
{
    SimScanScript script;
    // A single STARTED step keeps the task running until the cancel arrives.
    script.steps = {SimTaskStep::of("STARTED")};
    device.setScanScript(script);
    const QString taskId = obj(ask(simtype::kScanStart, "{}")).value("TaskId").toString();
    const QByteArray body = QJsonDocument(QJsonObject{{"TaskId", taskId}, {"FileName", ""}}).toJson(QJsonDocument::Compact);
    EXPECT_EQ(obj(ask(simtype::kScanQuery, body)).value("State").toString(), QStringLiteral("STARTED"));

    SimTestLink second;
    ASSERT_TRUE(second.connectTo(device.port()));
    // A cancel naming an unknown task is refused with code 12 and leaves the real task running.
    second.send(simtype::kScanCancel, "{\"TaskId\":\"nope\",\"FileName\":\"\"}");
    EXPECT_EQ(obj(second.read()).value("ErrorCode").toInt(), 12);
    second.send(simtype::kScanCancel, body);
    EXPECT_EQ(obj(second.read()).value("ErrorCode").toInt(-1), 0);

    // The first connection sees the cancel: the task reads CANCELED, and a file request then gets
    // code 9.
    EXPECT_EQ(obj(ask(simtype::kScanQuery, body)).value("State").toString(), QStringLiteral("CANCELED"));
    EXPECT_EQ(obj(ask(simtype::kGetFile, "{}")).value("ErrorCode").toInt(), 9);
    // The lazily opened link was connection 1, so this second socket is connection 2.
    EXPECT_EQ(device.receivedFrames(simtype::kScanCancel).last().connectionId, 2);
}

TEST_F(SimDeviceTest, HoldsAContinuousScanBetweenBatches)
{
    SimScanScript script;
    script.taskId = "c1";
    // The FINISHED step with 9 pages is never reported here. While NextScanDialog is true, the
    // queries stay at the last SCANNED state until the client continues or ends.
    script.steps = {SimTaskStep::of("STARTED"), SimTaskStep::of("SCANNED", 1), SimTaskStep::of("FINISHED", 9)};
    script.continueSteps = {SimTaskStep::of("STARTED"), SimTaskStep::of("SCANNED", 2)};
    script.endSteps = {SimTaskStep::of("SCANNED", 2), SimTaskStep::of("FINISHED", 2)};
    device.setScanScript(script);
    ask(simtype::kScanStart, "{\"NextScanDialog\":true}");

    auto state = [&] {
        const QJsonObject q = obj(ask(simtype::kScanQuery, "{\"TaskId\":\"c1\"}"));
        return (q.value("State").toString() + QString::number(q.value("PageCount").toInt())).toStdString();
    };
    EXPECT_EQ(state(), "STARTED0");
    EXPECT_EQ(state(), "SCANNED1");
    EXPECT_EQ(state(), "SCANNED1"); // held until the client decides
    // Continue replays continueSteps from STARTED, with that batch's page count.
    ask(simtype::kScanContinue, "{\"TaskId\":\"c1\"}");
    EXPECT_EQ(state(), "STARTED0");
    EXPECT_EQ(state(), "SCANNED2");
    EXPECT_EQ(state(), "SCANNED2");
    // End plays endSteps, which report SCANNED and then FINISHED with 2 pages.
    ask(simtype::kScanEnd, "{\"TaskId\":\"c1\"}");
    EXPECT_EQ(state(), "SCANNED2");
    EXPECT_EQ(state(), "FINISHED2");
    EXPECT_EQ(device.scanStatus().continues, 1);
}

TEST_F(SimDeviceTest, SendsR7700TransfersInParts)
{
    // An exact multiple of the part size, a file with a short last part, one
    // smaller than a part.
    const QVector<SimServedFile> files = {SimServedFile::fromData("a.jpg", pattern(8192, 1)),
                                          SimServedFile::fromData("b.jpg", pattern(5000, 2)),
                                          SimServedFile::fromData("c.jpg", pattern(100, 3))};
    struct Case
    {
        SimTransferMode mode;
        quint16 encoding;
    };
    // Multi mode is run in encoding 1 and plain mode in encoding 0. File bytes and JSON are
    // checked in both.
    for (const Case &c : {Case{SimTransferMode::R7700Multi, 1}, Case{SimTransferMode::R7700, 0}}) {
        SCOPED_TRACE(int(c.mode));
        SimScanScript script;
        script.files = files;
        script.transfer = c.mode;
        device.setScanScript(script);
        SimTestLink l;
        ASSERT_TRUE(l.connectTo(device.port()));

        // Multi mode answers one request with every file, while plain mode answers one file per
        // request.
        const int requests = c.mode == SimTransferMode::R7700Multi ? 1 : files.size();
        QVector<int> parts;          // file bytes per frame, 0 for an end frame, -1 for 0x8309
        QByteArray received[3];
        int fileIndex = 0;
        for (int r = 0; r < requests; ++r) {
            l.send(simtype::kGetFile, "{\"FileName\":\"scan\"}", c.encoding);
            // Twenty frames is well above what any one request here produces; the bound only stops
            // the loop if no end frame comes.
            for (int guard = 0; guard < 20; ++guard) {
                const SimReceivedFrame f = l.read();
                ASSERT_TRUE(f.isValid()) << f.error.toStdString();
                EXPECT_EQ(f.encoding, c.encoding);
                if (f.type == simtype::kWireTransferEnd) {
                    parts.append(-1);
                    break;
                }
                ASSERT_EQ(f.type, simtype::kWireFileData);
                EXPECT_EQ(obj(f).value("FileSize").toInt(-1), f.fileSize); // JSON readable, so decoded
                parts.append(int(f.fileSize));
                received[fileIndex].append(f.fileBytes); // raw, never complemented
                // A data frame with no bytes ends the current file, so the bytes that follow
                // belong to the next file.
                if (f.fileSize == 0)
                    ++fileIndex;
            }
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(received[i], files[i].data);
        // With 4096-byte parts, 8192 bytes make two full parts, 5000 make 4096 plus 904, and 100
        // fit in one. Each file ends with a 0 frame. The -1 for the transfer end comes once for
        // the whole multi transfer, but after every file in plain mode.
        const QVector<int> multi = {4096, 4096, 0, 4096, 904, 0, 100, 0, -1};
        const QVector<int> plain = {4096, 4096, 0, -1, 4096, 904, 0, -1, 100, 0, -1};
        EXPECT_EQ(parts, c.mode == SimTransferMode::R7700Multi ? multi : plain);
    }
}

TEST_F(SimDeviceTest, CutsR7700PartsFromDiskAcrossItsReadBlocks)
{
    // Parts of 3000 bytes do not divide the 1 MiB blocks the device reads
    // the file in, so parts straddle block ends; the file ends mid-part.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("big.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray bytes;
    // Five chunks of 512 KiB plus 7 bytes total 2,621,475 bytes, a multiple of neither 3000 nor 1
    // MiB.
    for (int i = 0; i < 5; ++i)
        bytes += pattern(512 * 1024 + 7, i);
    file.write(bytes);
    file.close();
    SimScanScript script;
    script.files = SimServedFile::fromFolder(dir.path());
    script.transfer = SimTransferMode::R7700Multi;
    script.partSize = 3000;
    device.setScanScript(script);

    SimTestLink l;
    ASSERT_TRUE(l.connectTo(device.port()));
    l.send(simtype::kGetFile, "{\"FileName\":\"scan\"}");
    QByteArray received;
    QVector<int> sizes;
    for (int guard = 0; guard < 2000; ++guard) {
        const SimReceivedFrame f = l.read();
        ASSERT_TRUE(f.isValid()) << f.error.toStdString();
        if (f.type == simtype::kWireTransferEnd)
            break;
        received += f.fileBytes;
        sizes << int(f.fileSize);
    }
    EXPECT_EQ(received, bytes);
    // For 2,621,475 bytes there are 873 full parts of 3000, then 2475 bytes, then the 0-size end
    // frame. The transfer-end frame breaks the loop and is not counted.
    const int full = bytes.size() / 3000;
    ASSERT_EQ(sizes.size(), full + 2); // the full parts, the short last one, the end frame
    EXPECT_EQ(sizes.count(3000), full);
    EXPECT_EQ(sizes.at(full), bytes.size() % 3000);
    EXPECT_EQ(sizes.last(), 0);
}

TEST_F(SimDeviceTest, LogsPrintFilesAndPlaysThePrintTask)
{
    const QByteArray doc = pattern(3000, 9);
    // Sent raw so the print request can carry the document bytes after its JSON in one frame, in
    // encoding 1.
    link().sendRaw(simframe::encode(simtype::kPrintStart, 1, "{\"Copies\":1}", doc));
    const QString taskId = obj(link().read()).value("TaskId").toString();
    EXPECT_FALSE(taskId.isEmpty());
    const QByteArray body = "{\"TaskId\":\"" + taskId.toUtf8() + "\",\"FileName\":\"\"}";
    // The print task reports STARTED on the first query and FINISHED on the second.
    EXPECT_EQ(obj(ask(simtype::kPrintQuery, body)).value("State").toString(), QStringLiteral("STARTED"));
    EXPECT_EQ(obj(ask(simtype::kPrintQuery, body)).value("State").toString(), QStringLiteral("FINISHED"));

    // The device logs the print request together with the document it carried, byte for byte.
    const SimReceivedFrame logged = device.receivedFrames(simtype::kPrintStart).value(0);
    EXPECT_EQ(logged.fileSize, 3000);
    EXPECT_EQ(logged.fileBytes, doc);
    // Both queries are already logged, so this wait can succeed without further traffic.
    EXPECT_TRUE(device.waitForFrames(simtype::kPrintQuery, 2, 20000));
}

TEST_F(SimDeviceTest, ScriptedResponsesReplaceTheAnswerOnce)
{
    // The queued reply replaces the device's own answer for the next scan start. With the flag
    // set, the test expects the connection to close after it.
    device.queueResponse(simtype::kScanStart,
                         SimScriptedResponse::of({SimReplyFrame::of(0x8306, "{\"ErrorCode\":3}")}, true));
    link().send(simtype::kScanStart, "{}");
    const SimReceivedFrame busy = link().read();
    EXPECT_EQ(busy.type, 0x8306);
    EXPECT_EQ(obj(busy).value("ErrorCode").toInt(), 3);
    EXPECT_TRUE(link().waitClosed());
    EXPECT_EQ(device.scanStatus().starts, 0); // the device's own answer was not run

    SimTestLink again;
    ASSERT_TRUE(again.connectTo(device.port()));
    again.send(simtype::kScanStart, "{}");
    // The queued reply is used up, so a new connection gets the device's normal start reply type.
    EXPECT_EQ(again.read().type, 0x8300);
}
