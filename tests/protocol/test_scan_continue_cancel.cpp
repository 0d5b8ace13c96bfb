// Continuous platen scans (pause, continue, end) and the network cancel
// task through the controller against the simulated device.
#include "scanTestSupport.h"

#include <QJsonObject>

using namespace kivsim;

namespace {

// The message types come from the simulator's own table, so the frames the device recorded can be
// counted and filtered by the same numbers it answers to.
constexpr quint16 kScanStart = simtype::kScanStart;
constexpr quint16 kScanQuery = simtype::kScanQuery;
constexpr quint16 kScanEnd = simtype::kScanEnd;
constexpr quint16 kScanContinue = simtype::kScanContinue;
constexpr quint16 kScanCancel = simtype::kScanCancel;
constexpr quint16 kGetState = simtype::kGetState;

class ContinuousScan : public networkScanFixture
{
protected:
    // Starts from the fixture's scan record and sets NextScanDialog, which the first start frame
    // is checked to carry; "first_number" is the name the controller stores at the first batch and
    // sends again with the continue frame.
    KivScannerParam continuousRecord()
    {
        KivScannerParam record = scanRecord();
        record.NextScanDialog = true;
        record.FileName = QStringLiteral("first_number");
        return record;
    }
};

TEST_F(ContinuousScan, BatchesPauseThenContinueAndEndTheSameTask)
{
    const QVector<SimServedFile> served{SimServedFile::fromData("scan_0001.jpg", pageBytes(1, 2000)),
                                        SimServedFile::fromData("scan_0002.jpg", pageBytes(2, 3000))};
    SimScanScript script = servingScript(served);
    // The task goes from QUEUED to SCANNED; the two served files are what the final end step hands
    // back.
    script.steps = {SimTaskStep::of("QUEUED"), SimTaskStep::of("SCANNED", -1)};
    device.setScanScript(script);
    makeController();
    protocolClient *c = controller.get();
    controller->exitWithStopThQuery();
    // Clearing after construction leaves only the scans' events, so the exact event lists compared
    // below hold nothing from start-up.
    recorder->clear();
    KivScannerParam record = continuousRecord();

    // First batch: a new task, paused once the batch is in.
    EXPECT_TRUE(scan(record).isEmpty());
    // With the dialog asked for, the first scan hands back no files and emits only pause(),
    // leaving task-1 open and the controller stopped for the continue step.
    EXPECT_EQ(recorder->events, QStringList({"pause()"}));
    const auto starts = device.receivedFrames(kScanStart);
    ASSERT_EQ(starts.size(), 1);
    EXPECT_TRUE(starts[0].jsonObject().value("NextScanDialog").toBool());
    EXPECT_EQ(protocolClientTestAccess::taskId(c), "task-1");
    EXPECT_EQ(protocolClientTestAccess::continueFileName(c), "first_number");
    EXPECT_TRUE(protocolClientTestAccess::stopped(c));

    // Continue: the stored task and the first batch's file name; polling
    // stays off between batches.
    const int statesBefore = device.receivedCount(kGetState);
    // false answers the dialog with continue; the later true answers it with end.
    controller->getScanContinueUiResult(false);
    // Changing the record's name shows that the continue frame carries the name stored at the
    // first batch, not the current one.
    record.FileName = QStringLiteral("second_number");
    EXPECT_TRUE(scan(record).isEmpty());
    EXPECT_EQ(recorder->events, QStringList({"pause()", "pause()"}));
    const auto continues = device.receivedFrames(kScanContinue);
    ASSERT_EQ(continues.size(), 1);
    EXPECT_EQ(continues[0].jsonString("TaskId"), "task-1");
    EXPECT_EQ(continues[0].jsonString("FileName"), "first_number");
    // Still one start frame: the continue reuses task-1 instead of starting a new task.
    EXPECT_EQ(device.receivedCount(kScanStart), 1);
    // The state query count is sampled before the continue and must not move while the second
    // batch runs.
    EXPECT_EQ(device.receivedCount(kGetState), statesBefore) << "polled between batches";

    // End: the task ends and its files come back; polling resumes.
    controller->getScanContinueUiResult(true);
    // Only this last scan returns files: both served pages, the first byte for byte as the device
    // served it.
    const QVector<QString> files = scan(record);
    const auto ends = device.receivedFrames(kScanEnd);
    ASSERT_FALSE(ends.isEmpty());
    EXPECT_EQ(ends[0].jsonString("TaskId"), "task-1");
    ASSERT_EQ(files.size(), 2) << recorder->all().toStdString();
    EXPECT_EQ(fileBytes(files[0]), served[0].data);
    EXPECT_TRUE(recorder->events.contains("error(run,)"));
    EXPECT_TRUE(recorder->events.contains("time(2)"));
    // Polling is started once, at the end, and the cleared scan mode and continue flag leave the
    // next scan to begin a fresh task.
    EXPECT_EQ(recorder->count("pollingStart()"), 1);
    EXPECT_TRUE(protocolClientTestAccess::scanMode(c).isEmpty());
    EXPECT_FALSE(protocolClientTestAccess::continueScanning(c));
}

// For feeder and auto sources the continuous record is refused before any frame is sent, with the
// same text as an error and a message event; the start count at the end covers both sources.
TEST_F(ContinuousScan, FeederOrAutoSourceIsRefusedWithoutAStart)
{
    makeController();
    for (const QString &source : {QStringLiteral("feeder"), QStringLiteral("auto")}) {
        SCOPED_TRACE(source.toStdString());
        KivScannerParam record = continuousRecord();
        record.OriginalSource = source;
        recorder->clear();
        EXPECT_TRUE(scan(record).isEmpty());
        EXPECT_TRUE(recorder->events.contains("error(none,scan continue: oriSoucre please select platen)"))
            << recorder->all().toStdString();
        EXPECT_TRUE(recorder->events.contains("message(scan continue: oriSoucre please select platen,-1)"));
    }
    EXPECT_EQ(device.receivedCount(kScanStart), 0);
}

class NetworkCancel : public networkScanFixture
{
};

TEST_F(NetworkCancel, CancelsTheRunningTaskOverASecondConnection)
{
    // Holding the task at STARTED keeps the scan running, so there is a task for the cancel to act
    // on.
    SimScanScript held = servingScript({SimServedFile::fromData("scan_0001.jpg", pageBytes(1, 100))});
    held.steps = {SimTaskStep::of("QUEUED"), SimTaskStep::of("STARTED")};
    device.setScanScript(held);
    makeController();
    controller->exitWithStopThQuery();
    protocolClient *c = controller.get();
    KivScannerParam record = scanRecord();
    const QString out = outDir, info = deviceInfo;
    // startScanTh blocks until the task finishes, so it runs on another thread; record is captured
    // by reference and stays alive because the test waits for the future before leaving.
    auto scanning = QtConcurrent::run([c, &record, out, info] { return c->startScanTh(&record, true, out, info); });
    // Waiting for the first query frame means the controller knows the task id before the cancel
    // is sent.
    ASSERT_TRUE(device.waitForFrames(kScanQuery, 1, 10000));

    EXPECT_TRUE(runOnPool([c] { return c->cacelScanWithThread(1); }));

    const auto cancels = device.receivedFrames(kScanCancel);
    ASSERT_EQ(cancels.size(), 1);
    EXPECT_EQ(cancels[0].jsonString("TaskId"), "task-1");
    // A connection id different from the start frame's shows the cancel went over its own
    // connection.
    EXPECT_NE(cancels[0].connectionId, device.receivedFrames(kScanStart).first().connectionId);
    // The second connection is closed again; the scan's is still up or gone.
    EXPECT_TRUE(waitUntil([&] { return device.openConnections() <= 1; }, 5000));

    ASSERT_TRUE(waitUntil([&] { return scanning.isFinished(); }, 20000));
    // Delivers the queued signals from the scan thread so the recorder holds the final message
    // before it is read.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(scanning.result().isEmpty());
    // Exactly one message with that error code, so the cancel is reported once.
    EXPECT_EQ(recorder->events.filter("message(errcode:9 ").size(), 1) << recorder->all().toStdString();
}

TEST_F(NetworkCancel, OperationFailedCountsAsCancelledOnWzDevicesOnly)
{
    // Each case pairs a WZ list with the expected result of a cancel the device answers with an
    // error reply; only the first list makes it count as cancelled, with device type 3 instead of
    // 0.
    const struct
    {
        const char *wzList;
        bool cancelled;
    } cases[] = {{"%Quelmar.M1%", true}, {"WZ-2100%", false}};
    // The device confirms the name it was found under: the family stays.
    device.setReplyFields(simtype::kGetConfig, QJsonObject{{"DeviceName", "M1"}});
    // The global WZ list is saved and put back after the loop so later tests see it unchanged.
    const QString wzBefore = wekCommon::getWz();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.wzList);
        wekCommon::setWz(QString::fromUtf8(c.wzList));
        // One queued error response per controller; the count of two cancel frames at the end
        // shows each controller sent exactly one.
        device.queueResponse(kScanCancel,
                             SimScriptedResponse::of({SimReplyFrame::of(0x8304, R"({"ErrorCode":262,"Description":"fail"})")}));
        makeController();
        controller->exitWithStopThQuery();
        protocolClient *pc = controller.get();
        EXPECT_EQ(runOnPool([pc] { return pc->cacelScanWithThread(1); }), c.cancelled);
        EXPECT_EQ(protocolClientTestAccess::deviceType(pc), c.cancelled ? 3 : 0);
        // After freeing the controller, the loopback override is set to this device's port again
        // so the next makeController connects to it.
        TearDown();
        kivDevicePort::setLoopbackOverride(device.port());
    }
    wekCommon::setWz(wzBefore);
    EXPECT_EQ(device.receivedCount(kScanCancel), 2);
}

TEST_F(NetworkCancel, WithoutADeviceNothingIsSent)
{
    // An empty second argument builds a controller with no device, so the cancel fails locally:
    // false, a single not-connected message, and no frame or connection reaches the simulator.
    makeController(QStringLiteral("english"), QString());
    protocolClient *c = controller.get();
    EXPECT_FALSE(runOnPool([c] { return c->cacelScanWithThread(1); }));
    EXPECT_EQ(recorder->events, QStringList({"message(Scanner not connected ,-1)"}));
    EXPECT_EQ(device.receivedCount(), 0);
    EXPECT_EQ(device.acceptedConnections(), 0);
}

} // namespace
