// The main window's side of the connection choice: the window it obtains and
// tells the configured choice, its port button, a confirmed automatic-search
// device, and the hot-plug monitor of a libusb device.
#include "mainwindowFixture.h"

#include "common/wekcommon.h"
#include "formPortChoose.h"
#include "linuxUsbHotPlug.h"
#include "protocol/appconfig.h"
#include "simdiscovery.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

namespace {

// deviceType is written in lower case to check that the window takes the configured choice in any
// letter case. The BroadCast group gives the query text and the reply pattern.
const QString kConfig = QStringLiteral("[Devices]\n"
                                       "deviceType=usb\n"
                                       "manualIpDevice=\n"
                                       "device1=M1&127.0.0.2\n"
                                       "[BroadCast]\n"
                                       "QueryRequest=KIVSCAN_QUERY\n"
                                       "QueryReponsePre=Quelmar.M%\n");

// Sleeps in 20 ms steps with kivSleepMs. It checks done once more after the timeout, so a success
// that lands at the end still counts.
bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        wekCommon::kivSleepMs(20);
    return done();
}

// Opens the file through AppConfig and returns "<no file>" when opening fails, so a missing file
// is told apart from an empty value.
QString devicesEntry(const QString &cfg, const char *key)
{
    AppConfig config(cfg);
    if (!config.iniConfInit(true, false))
        return QStringLiteral("<no file>");
    config.beginGroup(QStringLiteral("Devices"));
    return config.ReadConfig(QString::fromLatin1(key), QString());
}

} // namespace

TEST(PortMainWindow, PortButtonShowsTheWindowAndAConfirmedDeviceIsTakenAndSaved)
{
    kivsim::SimDiscovery responder;
    ASSERT_TRUE(responder.start());
    // Points discovery at the responder's port on loopback.
    qputenv("KIV_TEST_DISCOVERY_TARGETS", QStringLiteral("127.0.0.1:%1").arg(responder.port()).toUtf8());
    responder.setReplies({kivsim::SimDiscoveryReply::of(QStringLiteral("127.0.0.2"), "Quelmar.M1.A1")});
    wekCommon::setVids(QString());
    wekCommon::setUdpSend(QStringLiteral("KIVSCAN_QUERY"));

    // The chosen device is not there: the window's polling warns in a modal
    // box once its reads have failed.
    BoxAnswerer offlineWarning;
    WindowMaker maker;
    WindowSetup setup;
    setup.configText = kConfig;
    bool ok = false;
    auto window = maker.make(setup, &ok);
    ASSERT_TRUE(ok);

    // The single window the main window uses, already told the configured choice while the main
    // window was being made.
    formPortChoose *port = formPortChoose::getInstance();
    // Told the configured choice once, in any letter case.
    EXPECT_TRUE(port->findChild<QCheckBox *>(QStringLiteral("cbUseUsb"))->isChecked());
    EXPECT_FALSE(port->isVisible());
    window->show();
    window->findChild<QPushButton *>(QStringLiteral("btnPort"))->click();
    EXPECT_TRUE(port->isVisible());

    port->findChild<QCheckBox *>(QStringLiteral("cbUseAutoFind"))->click();
    port->findChild<QPushButton *>(QStringLiteral("btnAutoFindUpdate"))->click();
    auto *combo = port->findChild<QComboBox *>(QStringLiteral("comAutoFindDevices"));
    // Up to 8 s for exactly one entry and an enabled combo, which means the search has ended.
    ASSERT_TRUE(waitFor([&] { return combo->count() == 1 && combo->isEnabled(); }, 8000));
    port->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();

    // The main window takes the confirmed record as its device info.
    EXPECT_EQ(wekCommon::getDeviceInfo(), QStringLiteral("net;Quelmar.M1.A1;127.0.0.2"));
    const QString cfg = maker.dir() + QStringLiteral("/kivScanConfig.ini");
    EXPECT_EQ(devicesEntry(cfg, "deviceType"), QStringLiteral("AUTOFIND"));
    EXPECT_EQ(devicesEntry(cfg, "device1"), QStringLiteral("M1&127.0.0.2"));
    EXPECT_FALSE(port->isVisible());
    window->close();
}

TEST(PortMainWindow, UsbChoiceGivesTheModelAsDeviceName)
{
    WindowMaker maker;
    WindowSetup setup;
    setup.configText = kConfig;
    auto window = maker.make(setup);
    BoxAnswerer boxes; // the absent USB device's disconnect warning
    formPortChoose *port = formPortChoose::getInstance();
    // The choice signal is emitted directly, without the window. For USB, the main window stores
    // the model M7 in place of the record's second field and leaves the last field empty.
    emit port->sigSendPortUiResult(QStringLiteral("USB"), QStringLiteral("linuxUsbScan"),
                                   QStringLiteral("linuxUsbScan;linuxUsbScan;1a2b&0c3d"),
                                   QStringLiteral("linuxUsbScan M7"));
    EXPECT_EQ(wekCommon::getDeviceInfo(), QStringLiteral("linuxUsbScan;M7;"));
    EXPECT_EQ(wekCommon::getDeviceName(), QStringLiteral("M7"));
}

TEST(PortMainWindow, LibusbDeviceGetsAMonitorUntilTheWindowCloses)
{
    WindowMaker maker;
    WindowSetup setup;
    setup.configText = kConfig;
    // A linuxUsbScan record makes the main window create a hot-plug monitor as its child.
    setup.deviceInfo = QStringLiteral("linuxUsbScan;linuxUsbScan;1a2b&0c3d");
    auto window = maker.make(setup);
    BoxAnswerer boxes; // the unplug warning
    auto *monitor = window->findChild<linuxUsbHotPlug *>();
    ASSERT_NE(monitor, nullptr);

    int heard = 0;
    QObject::connect(monitor, &linuxUsbHotPlug::deviceHotplugSig, window.get(), [&heard](bool) { ++heard; });
    // The callback is called directly with null context and device. Both a left event and an
    // arrived event emit the signal, and both reach the lambda before the count is checked.
    linuxUsbHotPlug::hotplugCallback(nullptr, nullptr, LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT, monitor);
    linuxUsbHotPlug::hotplugCallback(nullptr, nullptr, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED, monitor);
    EXPECT_EQ(heard, 2);

    window->show();
    window->close();
    // Closing the main window removes the monitor.
    EXPECT_EQ(window->findChild<linuxUsbHotPlug *>(), nullptr);
}
