// The device family chosen from the device-info text and the model lists, by
// the controller and by its status worker, and what construction and
// re-targeting read from the text.
#include "protocolTestSupport.h"

#include "common/wekcommon.h"

#include <gtest/gtest.h>

namespace {

// Each field is one model list in the form the setters take, with every entry ended by "%". The
// two USB lists hold vendor and product ids, which the table below matches whatever their letter
// case.
struct familyLists
{
    const char *r7700 = "Quelmar.TR1%Quelmar.TR2%";
    const char *lq4 = "Quelmar.TR2%Quelmar.LQ9%";
    const char *hb7 = "Quelmar.HB9%Quelmar.TR1%";
    const char *wz = "WZ-9%WZM%";
    const char *r7700Usb = "VID_1A2B&PID_3C4D%VID_1A2B&PID_5E6F%";
    const char *r7700UsbMulti = "VID_1A2B&PID_5E6F%";
};

// Installs every list into the shared wekCommon state, which both the controller and the worker
// read when they are built, so it must run before either is constructed.
void useLists(const familyLists &lists)
{
    wekCommon::setR7700(QString::fromLatin1(lists.r7700));
    wekCommon::setLq4MulitiScan(QString::fromLatin1(lists.lq4));
    wekCommon::setHb7(QString::fromLatin1(lists.hb7));
    wekCommon::setWz(QString::fromLatin1(lists.wz));
    wekCommon::setR7700Usb(QString::fromLatin1(lists.r7700Usb));
    wekCommon::setR7700UsbMultiScan(QString::fromLatin1(lists.r7700UsbMulti));
}

// The device the program currently knows (the Wz test reads it).
void useCurrentDevice(const char *name, const char *modelType)
{
    // The name goes in the middle field of a network device info, which is the field the Wz choice
    // reads along with the model type.
    wekCommon::setDeviceInfo(QStringLiteral("net;%1;127.0.0.1").arg(QString::fromLatin1(name)));
    wekCommon::setScanModeType(QString::fromLatin1(modelType));
}

// Each test gets fresh lists, and leaves test mode and the current device cleared afterwards,
// because all of it is process-wide wekCommon state that later tests would otherwise inherit.
class ControllerFamily : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Self-test mode: nothing is polled, so only the choice is seen.
        wekCommon::setDeviceTestMode(QStringLiteral("yes"));
        useLists(familyLists());
    }
    void TearDown() override
    {
        wekCommon::setDeviceTestMode(QStringLiteral("no"));
        useCurrentDevice("", "");
    }
    // Collects log lines so a test can count or look for a message, such as the one logged when
    // the family lookup fails.
    logCapture log;
};

TEST_F(ControllerFamily, OneTableForControllerAndWorker)
{
    const struct
    {
        const char *what;
        const char *info;
        const char *currentName;
        const char *currentModelType;
        // Family number as the row labels pair them: 0 for none, 2 for R7700, 3 for Wz, 4 for
        // R7700 also in the Lq4 list, and 5 for Hb7.
        int controller;
        int worker; // -1: the worker is not given this kind
    } cases[] = {
        {"R7700", "net;Quelmar.TR1;127.0.0.1", "", "", 2, 2},
        {"R7700 and Lq4", "net;TR2;127.0.0.1", "", "", 4, 4},
        {"Hb7", "net;Quelmar.HB9;127.0.0.1", "", "", 5, 0},
        {"R7700 and Hb7: R7700 first", "net;Quelmar.TR1;127.0.0.1", "", "", 2, 2},
        {"Lq4 list alone", "net;Quelmar.LQ9;127.0.0.1", "", "", 0, 0},
        {"in no list", "net;Quelmar.M1.x;127.0.0.1", "", "", 0, 0},
        {"current name in Wz list", "net;Quelmar.M1;127.0.0.1", "WZ-9", "", 3, 3},
        {"current model type in Wz list", "net;Quelmar.M1;127.0.0.1", "Other", "WZM", 3, 3},
        {"Wz and R7700: controller takes R7700, worker Wz", "net;Quelmar.TR1;127.0.0.1", "WZ-9", "", 2, 3},
        {"model type alone without a name says nothing", "net;Quelmar.M1;127.0.0.1", "", "WZM", 0, 0},
        {"libusb id listed", "linuxUsbScan;x;1a2b&3c4d", "", "", 2, 0},
        {"libusb id in the multi-scan list too", "linuxUsbScan;x;1A2B&5e6f", "", "", 4, 0},
        {"libusb id unlisted", "linuxUsbScan;x;1a2b&0000", "", "", 0, 0},
        {"windows device path", "scan-winUsb;x;\\\\?\\usb#vid_1a2b&pid_3c4d#123#{guid}", "", "", 2, 0},
        {"libusb Wz by current name", "linuxUsbScan;x;ffff&0000", "WZ-9", "", 3, 0},
        {"no device", "", "", "", 0, -1},
        {"no device, current name in Wz list", "", "WZ-9", "", 3, -1},
    };
    // The rows show several rules. A name in both the R7700 and Hb7 lists gives R7700. The Lq4
    // list counts only together with R7700. The bare TR2 still matches entries ending in TR2%. A
    // model type helps only beside a non-empty current name. The worker answers 0 for Hb7 and for
    // every USB text. In the controller R7700 beats a Wz current name, while in the worker the Wz
    // current name wins.
    for (const auto &c : cases) {
        // The current device is set before each build, since the choice reads it during
        // construction.
        useCurrentDevice(c.currentName, c.currentModelType);
        const QString info = QString::fromLatin1(c.info);
        protocolClient controller(info, nullptr);
        EXPECT_EQ(protocolClientTestAccess::deviceType(&controller), c.controller) << c.what;
        if (c.worker >= 0) {
            threadGetScanStatus worker(info, nullptr);
            EXPECT_EQ(threadGetScanStatusTestAccess::deviceType(&worker), c.worker) << c.what;
        }
    }
}

// For each of these three texts the USB id cannot be read. Each one logs the failure once, and the
// family still comes from the Wz current name.
TEST_F(ControllerFamily, UnreadableUsbIdsLogAndKeepTheWzChoice)
{
    for (const char *info : {"linuxUsbScan;x;1a2b", "linuxUsb;x;/dev/usb/lp0", "scan-winUsb;x;no-hash-parts"}) {
        useCurrentDevice("WZ-9", "");
        // Counting before and after each build isolates that build's log line, since the log is
        // shared across iterations.
        const int before = log.count(QStringLiteral("get device type fail"));
        protocolClient controller(QString::fromLatin1(info), nullptr);
        EXPECT_EQ(log.count(QStringLiteral("get device type fail")), before + 1) << info;
        EXPECT_EQ(protocolClientTestAccess::deviceType(&controller), 3) << info;
    }
}

TEST_F(ControllerFamily, DeviceInfoFieldsByKind)
{
    // A network text splits on ";" into connect type, name and address. The model name is the part
    // between the first two dots of the name, and the port for this text is 16002.
    protocolClient net(QStringLiteral("net;Quelmar.M1.x;127.0.0.9"), nullptr);
    EXPECT_EQ(protocolClientTestAccess::connectType(&net), "net");
    EXPECT_EQ(protocolClientTestAccess::deviceNameLocal(&net), "Quelmar.M1.x");
    EXPECT_EQ(protocolClientTestAccess::modelName(&net), "M1");
    EXPECT_EQ(protocolClientTestAccess::address(&net), "127.0.0.9");
    EXPECT_TRUE(protocolClientTestAccess::usbName(&net).isEmpty());
    EXPECT_EQ(protocolClientTestAccess::port(&net), 16002);

    // A name without dots has no model part.
    protocolClient plain(QStringLiteral("net;M1;127.0.0.9"), nullptr);
    EXPECT_TRUE(protocolClientTestAccess::modelName(&plain).isEmpty());

    // An address stored with leading zeros is the decimal address it spells
    // (the library would read it as octal).
    protocolClient zeros(QStringLiteral("net;Quelmar.M1.x;127.000.000.010"), nullptr);
    EXPECT_EQ(protocolClientTestAccess::address(&zeros), "127.0.0.10");
    EXPECT_EQ(protocolClientTestAccess::deviceInfo(&zeros), "net;Quelmar.M1.x;127.0.0.10");
    // init normalises the address the same way, so 011 becomes 11 rather than the octal 9.
    zeros.init(QStringLiteral("net;Quelmar.M2.x;127.0.0.011"));
    EXPECT_EQ(protocolClientTestAccess::address(&zeros), "127.0.0.11");

    // For USB texts the name field becomes the address and the third field becomes the USB name.
    // No status worker runs for this text.
    protocolClient usb(QStringLiteral("linuxUsbScan;Quelmar.M1.x;1a2b&3c4d"), nullptr);
    EXPECT_EQ(protocolClientTestAccess::address(&usb), "Quelmar.M1.x");
    EXPECT_EQ(protocolClientTestAccess::usbName(&usb), "1a2b&3c4d");
    EXPECT_FALSE(protocolClientTestAccess::statusThreadRunning(&usb));

    // An empty text given to the constructor marks the controller as not connected and starts
    // nothing.
    protocolClient none(QString(), nullptr);
    EXPECT_EQ(protocolClientTestAccess::connectType(&none), "not-device-connect");
    EXPECT_FALSE(protocolClientTestAccess::statusThreadRunning(&none));
}

// init moves the controller to a new device. The family follows the new text and the scan mode
// survives, while the finish and cancel flags return to their idle values.
TEST_F(ControllerFamily, InitReTargetsAndKeepsTheScanState)
{
    protocolClient controller(QStringLiteral("net;Quelmar.TR1;127.0.0.1"), nullptr);
    protocolClientTestAccess::setScanMode(&controller, QStringLiteral("continue"));
    protocolClientTestAccess::setScanFinish(&controller, false);
    protocolClientTestAccess::setCancelRun(&controller, true);

    controller.init(QStringLiteral("linuxUsbScan;x;1a2b&5e6f"));
    EXPECT_EQ(protocolClientTestAccess::deviceType(&controller), 4);
    EXPECT_EQ(protocolClientTestAccess::scanMode(&controller), "continue");
    EXPECT_TRUE(protocolClientTestAccess::scanFinish(&controller));
    EXPECT_FALSE(protocolClientTestAccess::cancelRun(&controller));

    // Without "not-device-connect" for an empty text: it takes the path case.
    controller.init(QString());
    EXPECT_TRUE(protocolClientTestAccess::connectType(&controller).isEmpty());
    EXPECT_EQ(protocolClientTestAccess::deviceType(&controller), 0);
}

// After an empty init the worker has no connect type or address. A status query then neither polls
// nor reports, but it still emits its stop confirmation once.
TEST_F(ControllerFamily, WorkerInitWithEmptyTextWarnsAndStartsNoLoop)
{
    threadGetScanStatus worker(QStringLiteral("net;Quelmar.TR1;127.0.0.1"), nullptr);
    EXPECT_EQ(threadGetScanStatusTestAccess::ip(&worker), "127.0.0.1");
    worker.init(QString());
    EXPECT_TRUE(log.contains(QStringLiteral("device info is empty return")));
    EXPECT_TRUE(threadGetScanStatusTestAccess::connectType(&worker).isEmpty());
    EXPECT_TRUE(threadGetScanStatusTestAccess::ip(&worker).isEmpty());

    int confirmations = 0;
    int reports = 0;
    QObject::connect(&worker, &threadGetScanStatus::sendStopThScanStatusResult, [&](bool) { ++confirmations; });
    QObject::connect(&worker, &threadGetScanStatus::netSendthScanStatus,
                     [&](KivMfpGetDeviceStateResult *kiv, bool) {
                         ++reports;
                         delete kiv;
                     });
    worker.queryScanStatus();
    EXPECT_TRUE(log.contains(QStringLiteral("unkown connect type return")));
    EXPECT_EQ(reports, 0);
    // Nothing polls, and a waiting stop learns so at once.
    EXPECT_EQ(confirmations, 1);
}

// getInstance builds the controller only on its first call and ignores the text given to later
// calls. The optional flag tells whether this particular call did the building.
TEST(ControllerInstance, OneControllerPerProcessLaterArgumentsIgnored)
{
    protocolClient *first = protocolClient::getInstance(QString());
    protocolClient *second = protocolClient::getInstance(QStringLiteral("net;Quelmar.TR1;127.0.0.1"));
    EXPECT_EQ(first, second);
    EXPECT_EQ(protocolClientTestAccess::connectType(second), "not-device-connect");
    bool built = true;
    EXPECT_EQ(protocolClient::getInstance(QString(), &built), first);
    EXPECT_FALSE(built);
}

} // namespace
