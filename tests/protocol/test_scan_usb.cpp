// A libusb device through the controller, played by the simulated device on
// the library's USB test bus: the configuration read at start-up and when
// re-targeted, the delayed device-type report, the failure count, a scan, a
// cancel over the scanning client, and unplugging during a scan.
#include "scanTestSupport.h"

#include "simusbbus.h"

#include <QHostInfo>
#include <QJsonObject>

using namespace kivsim;

namespace {

constexpr quint16 kGetConfig = simtype::kGetConfig;
constexpr quint16 kGetState = simtype::kGetState;
constexpr quint16 kScanStart = simtype::kScanStart;
constexpr quint16 kScanQuery = simtype::kScanQuery;
constexpr quint16 kScanCancel = simtype::kScanCancel;
const QString kUsbInfo = QStringLiteral("linuxUsbScan;M9;1a2b&3c4d");

class UsbController : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.start());
        ASSERT_TRUE(dir.isValid());
        bus = std::make_shared<SimUsbBus>(0x1a2b, 0x3c4d, device.port());
        SimUsbBus::install(bus);
        wekCommon::setLanguageShow(QStringLiteral("english"));
        wekCommon::setDeviceTestMode(QStringLiteral("no"));
        wekCommon::setIsIDScan(QStringLiteral("no"));
        wekCommon::setShowAllDevices(QStringLiteral("no"));
        wekCommon::setDeviceInfo(QStringLiteral("linuxUsbScan;Old.name;0000&0000"));
        device.setReplyFields(kGetConfig, QJsonObject{{"DeviceName", ""}, {"MfpModelType", "M9"}, {"TraySelect", 5}});
    }
    void TearDown() override
    {
        recorder.reset();
        controller.reset();
        SimUsbBus::install(nullptr);
    }
    void makeController()
    {
        controller = std::make_unique<protocolClient>(kUsbInfo, nullptr);
        recorder = std::make_unique<scanRecorder>(controller.get());
    }
    QFuture<QVector<QString>> startScan(KivScannerParam &record)
    {
        controller->exitWithStopThQuery();
        protocolClient *c = controller.get();
        const QString out = dir.path();
        return QtConcurrent::run([c, &record, out] { return c->startScanTh(&record, true, out, kUsbInfo); });
    }
    void heldScript()
    {
        SimScanScript held = servingScript({SimServedFile::fromData("scan_0001.jpg", pageBytes(1, 100))});
        held.steps = {SimTaskStep::of("QUEUED"), SimTaskStep::of("STARTED")};
        device.setScanScript(held);
    }

    SimDevice device;
    QTemporaryDir dir;
    std::shared_ptr<SimUsbBus> bus;
    std::unique_ptr<protocolClient> controller;
    std::unique_ptr<scanRecorder> recorder;
};

TEST_F(UsbController, ConfigurationNamesTheDeviceAndTheTypeIsReportedAgainLater)
{
    makeController();

    // Read while the controller was built: published with the maker's
    // prefix, the link released at once.
    EXPECT_EQ(wekCommon::getDeviceInfo(), QStringLiteral("linuxUsbScan;Quelmar.M9;1a2b&3c4d"));
    EXPECT_FALSE(protocolClientTestAccess::hasClient(controller.get()));
    const auto configs = device.receivedFrames(kGetConfig);
    ASSERT_EQ(configs.size(), 1);
    EXPECT_EQ(configs[0].jsonString("ClientVersion"), QHostInfo::localHostName() + QStringLiteral("@wek_V6.1.73"));
    // That read's report went out before anyone listened; the delayed one
    // reaches the window.
    EXPECT_TRUE(recorder->events.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return recorder->count("type(") == 1; }, 5000));
    EXPECT_EQ(recorder->events, QStringList({"type(M9,5)"}));

    // Re-targeted while the window listens: at once, and again later.
    controller->init(kUsbInfo);
    EXPECT_EQ(recorder->events, QStringList({"type(M9,5)", "type(M9,5)"}));
    ASSERT_TRUE(waitUntil([&] { return recorder->count("type(") == 3; }, 5000));
    pumpFor(1500);
    EXPECT_EQ(recorder->count("type("), 3);
}

TEST_F(UsbController, NameThatWouldBreakTheDeviceInfoIsNotPublished)
{
    device.setReplyFields(kGetConfig, QJsonObject{{"DeviceName", "M9;x"}, {"MfpModelType", "M9"}, {"TraySelect", 2}});
    makeController();
    EXPECT_EQ(wekCommon::getDeviceInfo(), QStringLiteral("linuxUsbScan;Old.name;0000&0000"));
    ASSERT_TRUE(waitUntil([&] { return recorder->count("type(") == 1; }, 5000));
    EXPECT_EQ(recorder->events, QStringList({"type(M9,2)"}));
}

TEST_F(UsbController, ClientIsDroppedFromTheThirdFailedReadInARow)
{
    makeController();
    protocolClient *c = controller.get();
    bus->setBroken(true);
    const bool keptAfter[] = {true, true, false, false};
    for (bool kept : keptAfter) {
        EXPECT_FALSE(c->scanWinUsbInit());
        EXPECT_EQ(protocolClientTestAccess::hasClient(c), kept);
    }
    EXPECT_EQ(recorder->count("error(run,Failed to get status)"), 4);

    // A good read starts the count again.
    bus->setBroken(false);
    EXPECT_TRUE(c->scanWinUsbInit());
    bus->setBroken(true);
    EXPECT_FALSE(c->scanWinUsbInit());
    EXPECT_TRUE(protocolClientTestAccess::hasClient(c));
    bus->setBroken(false);
}

TEST_F(UsbController, ScanReadsTheStateFirstAndReleasesItsLink)
{
    const QVector<SimServedFile> served{SimServedFile::fromData("scan_0001.jpg", pageBytes(1, 6000)),
                                        SimServedFile::fromData("scan_0002.jpg", pageBytes(2, 5000))};
    device.setScanScript(servingScript(served));
    makeController();
    KivScannerParam record = scanRecord();
    auto scanning = startScan(record);
    ASSERT_TRUE(waitUntil([&] { return scanning.isFinished(); }, 30000));
    QCoreApplication::sendPostedEvents();

    const QVector<QString> files = scanning.result();
    ASSERT_EQ(files.size(), 2) << recorder->all().toStdString();
    EXPECT_EQ(fileBytes(files[1]), served[1].data);
    const int stateAt = recorder->events.indexOf("status(state,false)");
    ASSERT_GE(stateAt, 0) << recorder->all().toStdString();
    EXPECT_LT(stateAt, recorder->events.indexOf("time(2)"));
    // State read and scan on one link of the scan's own; polling stays off.
    EXPECT_EQ(device.receivedFrames(kGetState).last().connectionId,
              device.receivedFrames(kScanStart).last().connectionId);
    EXPECT_FALSE(protocolClientTestAccess::hasClient(controller.get()));
    EXPECT_EQ(recorder->count("pollingStart()"), 0);
    EXPECT_TRUE(protocolClientTestAccess::stopped(controller.get()));
}

TEST_F(UsbController, CancelGoesOverTheScanningClientOnceTheExchangeEnded)
{
    heldScript();
    makeController();
    KivScannerParam record = scanRecord();
    auto scanning = startScan(record);
    ASSERT_TRUE(device.waitForFrames(kScanQuery, 1, 10000));
    protocolClient *c = controller.get();

    EXPECT_TRUE(runOnPool([c] { return c->cacelScanWithThread(1); }));
    ASSERT_TRUE(waitUntil([&] { return scanning.isFinished(); }, 30000));
    QCoreApplication::sendPostedEvents();

    EXPECT_TRUE(scanning.result().isEmpty());
    const auto cancels = device.receivedFrames(kScanCancel);
    ASSERT_EQ(cancels.size(), 1);
    EXPECT_EQ(cancels[0].jsonString("TaskId"), "task-1");
    EXPECT_EQ(cancels[0].connectionId, device.receivedFrames(kScanStart).last().connectionId);
    // The exchange had ended: no query follows the cancel.
    EXPECT_GT(cancels[0].sequence, device.receivedFrames(kScanQuery).last().sequence);
    EXPECT_FALSE(protocolClientTestAccess::hasClient(c));
    EXPECT_EQ(recorder->events.filter("message(errcode:9 ").size(), 1) << recorder->all().toStdString();
}

TEST_F(UsbController, UnplugDuringAHeldScanWaitsForItsEndAndLaterCancelsFail)
{
    heldScript();
    makeController();
    protocolClient *c = controller.get();
    KivScannerParam record = scanRecord();
    auto scanning = startScan(record);
    ASSERT_TRUE(device.waitForFrames(kScanQuery, 1, 10000));
    // The first USB scan: polling was never marked stopped.
    EXPECT_FALSE(protocolClientTestAccess::stopped(c));

    const logCapture log;
    bus->setBroken(true);
    controller->usbExit(true, false);

    // usbExit returned once the end-of-scan recovery was through.
    EXPECT_TRUE(protocolClientTestAccess::usbExiting(c));
    EXPECT_TRUE(protocolClientTestAccess::stopped(c));
    EXPECT_FALSE(protocolClientTestAccess::scanEndRun(c));
    EXPECT_TRUE(log.contains("usb detach finish"));
    ASSERT_TRUE(waitUntil([&] { return scanning.isFinished(); }, 10000));
    EXPECT_TRUE(scanning.result().isEmpty());
    EXPECT_FALSE(protocolClientTestAccess::hasClient(c));

    EXPECT_FALSE(runOnPool([c] { return c->cacelScanWithThread(1); }));
    EXPECT_TRUE(log.contains("usb is already detached"));
    EXPECT_EQ(device.receivedCount(kScanCancel), 0);

    // Plugged in again: only the mark goes.
    controller->usbExit(false, true);
    EXPECT_FALSE(protocolClientTestAccess::usbExiting(c));
    bus->setBroken(false);
}

// A cancel that never ends must not hold the end of a scan or an unplug for
// ever: each wait gives up after its bound, logs it and goes on.
TEST_F(UsbController, WaitsForACancelAreBounded)
{
    makeController();
    protocolClient *c = controller.get();
    protocolClientTestAccess::setUsbEndBound(c, 300);
    protocolClientTestAccess::setCancelRun(c, true);
    const logCapture log;

    EXPECT_TRUE(runOnPool([c] { return c->scanFailRetWithThreadRestart(false, true); }));
    EXPECT_TRUE(log.contains("end of usb scan waits for the cancel: still not done"));
    EXPECT_FALSE(protocolClientTestAccess::scanEndRun(c));

    controller->usbExit(false, false);
    EXPECT_TRUE(log.contains("usb exit waits for the scan and the cancel: still not done"));
    EXPECT_TRUE(protocolClientTestAccess::usbExiting(c));
    protocolClientTestAccess::setCancelRun(c, false);
}

} // namespace
