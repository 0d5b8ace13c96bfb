// A device chosen in the connection-choice window after start-up, the USB
// hot-plug monitor that follows libusb devices, and plug events.
#include "bridgeTestAccess.h"
#include "mainwindowFixture.h"
#include "mainwindowTestAccess.h"
#include "pagesTestAccess.h"
#include "protocolTestSupport.h"

#include "common/kivCommonDef.h"
#include "common/wekcommon.h"
#include "linuxUsbHotPlug.h"
#include "protocol/devicePort.h"
#include "simdevice.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QThread>
#include <libusb.h>
#include <thread>

namespace {

using Access = MainWindowBridgeTestAccess;

// Test mode: the controller polls nobody, so nothing but the change itself
// writes the status fields.
const QString kQuietConfig = QStringLiteral("[Devices]\ndeviceType=AUTOFIND\n[Test]\nIsTestModel=Yes\n");
// The text after the last ';' holds vendor and product ids joined by '&', with or without 0x; the
// tests expect 1a2b&0c3d to be watched as 0x1a2b and 0x0c3d.
const QString kUsbA = QStringLiteral("linuxUsbScan;linuxUsbScan;1a2b&0c3d");
const QString kUsbB = QStringLiteral("linuxUsbScan;linuxUsbScan;0x2222&0x3f3f");

template <typename T> T *child(MainWindow &w, const char *name)
{
    return w.findChild<T *>(QString::fromLatin1(name));
}

// A snapshot of the five status fields, compared as a whole to show whether a change reset them or
// left all of them alone.
struct StatusFields
{
    QString work, error, toner, page, tray;
    bool operator==(const StatusFields &o) const
    {
        return work == o.work && error == o.error && toner == o.toner && page == o.page && tray == o.tray;
    }
};

StatusFields statusOf(MainWindow &w)
{
    return {child<QLineEdit>(w, "lineWorkStatus")->text(), child<QLineEdit>(w, "lineErrorStatus")->text(),
            child<QLineEdit>(w, "lineCartridgesStatus")->text(), child<QTextEdit>(w, "tePageSizePlaten")->toPlainText(),
            child<QTextEdit>(w, "teTrayStatus")->toPlainText()};
}

// Each field gets a label and a value, so a reset, which leaves only the label followed by a
// space, can be told apart.
void fillStatus(MainWindow &w)
{
    child<QLineEdit>(w, "lineWorkStatus")->setText(QStringLiteral("DeviceState:run"));
    child<QLineEdit>(w, "lineErrorStatus")->setText(QStringLiteral("ErrState:jam"));
    child<QLineEdit>(w, "lineCartridgesStatus")->setText(QStringLiteral("TonerVolumn:50%"));
    child<QTextEdit>(w, "tePageSizePlaten")->setText(QStringLiteral("Page:A4"));
    child<QTextEdit>(w, "teTrayStatus")->setText(QStringLiteral("PaperSize:A4"));
}

QString laVer(MainWindow &w)
{
    return child<QLabel>(w, "laVer")->text();
}

// libusb reports from its own event thread.
void reportFromLibusbThread(linuxUsbHotPlug *monitor, bool attached)
{
    // Runs on a separate std::thread with null context and device arguments, so the monitor has to
    // pass the event to the window across threads.
    std::thread libusbThread([monitor, attached] {
        linuxUsbHotPlug::hotplugCallback(
            nullptr, nullptr, attached ? LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED : LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT,
            monitor);
    });
    // join returns once the callback has returned; the window sees the effect later, so callers
    // poll with waitUntil.
    libusbThread.join();
}

class ConnectionChange : public ::testing::Test
{
protected:
    std::unique_ptr<MainWindow> make(const QString &deviceInfo, const QString &config = kQuietConfig)
    {
        WindowSetup setup;
        setup.deviceInfo = deviceInfo;
        setup.configText = config;
        bool ok = false;
        // If construction fails, the failure is recorded but the window is still returned to the
        // test.
        auto window = maker.make(setup, &ok);
        EXPECT_TRUE(ok);
        return window;
    }

    // A USB device reports its type a moment after the controller took it;
    // the report rewrites the status line, so tests wait for it first.
    static void waitForTypeReport(MainWindow &w)
    {
        // Gives the type report up to 5000 ms.
        ASSERT_TRUE(waitUntil([&] { return Access::deviceTypeGot(w); }, 5000));
    }

    WindowMaker maker;
    // Records the message boxes shown during the test in boxes.seen, as "tip|text" entries in the
    // checks below.
    BoxAnswerer boxes;
};

} // namespace

TEST_F(ConnectionChange, ANetworkDeviceEmptiesTheWindowAndRetargetsTheController)
{
    auto window = make(QString());
    QTemporaryDir pictures;
    const QString page = pictures.filePath(QStringLiteral("Image_1.jpg"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(page, "JPG"));
    MainWindowPagesTestAccess pages(*window);
    pages.scanFiles() = {page};
    ASSERT_TRUE(pages.load(page));
    ASSERT_EQ(child<QListWidget>(*window, "listWidgetImages")->count(), 1);
    fillStatus(*window);
    // Set beforehand so the test can see the change clear it.
    Access::deviceTypeGot(*window) = true;
    wekCommon::setShowServerVersion(QStringLiteral("S1.0"));

    EXPECT_TRUE(Access::changeDevice(*window, QStringLiteral("AUTOFIND"), QStringLiteral("net"),
                                     QStringLiteral("net;Quelmar.M1.Y7;127.0.0.2"),
                                     QStringLiteral("Quelmar.M1.Y7 127.0.0.2")));

    // Each field keeps its label followed by a space and loses its value.
    EXPECT_TRUE(statusOf(*window) == (StatusFields{QStringLiteral("DeviceState: "), QStringLiteral("ErrState: "),
                                                   QStringLiteral("TonerVolumn: "), QStringLiteral("Page: "),
                                                   QStringLiteral("PaperSize: ")}));
    // M1 comes from the chosen name without its last part, then the address, a fixed client
    // version and an empty service version, since the change cleared it.
    EXPECT_EQ(laVer(*window), QStringLiteral("net M1 127.0.0.2 client version:V6.1.73 Service Version:"));
    EXPECT_EQ(child<QListWidget>(*window, "listWidgetImages")->count(), 0);
    EXPECT_TRUE(pages.mats().isEmpty());
    EXPECT_FALSE(Access::deviceTypeGot(*window));
    EXPECT_TRUE(wekCommon::getServerVersion().isEmpty());
    // The shared state takes the chosen text; the window and the controller
    // the window's parse of it (the last name part is the MAC).
    EXPECT_EQ(wekCommon::getDeviceInfo(), QStringLiteral("net;Quelmar.M1.Y7;127.0.0.2"));
    EXPECT_EQ(Access::deviceInfo(*window), QStringLiteral("net;Quelmar.M1;127.0.0.2"));
    EXPECT_EQ(Access::deviceIp(*window), QStringLiteral("127.0.0.2"));
    protocolClient *controller = MainWindowTestAccess::protocol(*window);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(protocolClientTestAccess::deviceInfo(controller), QStringLiteral("net;Quelmar.M1;127.0.0.2"));
    EXPECT_EQ(protocolClientTestAccess::address(controller), QStringLiteral("127.0.0.2"));
    // A network device makes no hot-plug monitor.
    EXPECT_EQ(Access::monitor(*window), nullptr);
    // The change shows no message box.
    EXPECT_TRUE(boxes.seen.isEmpty()) << boxes.seen.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ConnectionChange, TheControllerPollsTheNewDevice)
{
    kivsim::SimDevice device;
    // Port 0 lets the system pick a free port, which the loopback override then hands to the
    // device port code.
    ASSERT_TRUE(device.start(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    kivDevicePort::setLoopbackOverride(device.port());
    // This config has no [Test] section, so the controller polls.
    auto window = make(QString(), QStringLiteral("[Devices]\ndeviceType=AUTOFIND\n"));
    // Nothing reaches the simulated device before the change.
    EXPECT_EQ(device.receivedCount(), 0);

    EXPECT_TRUE(Access::changeDevice(*window, QStringLiteral("MANUALIP"), QStringLiteral("net"),
                                     QStringLiteral("net;Quelmar.M1.Y7;127.0.0.2"), QStringLiteral("127.0.0.2")));
    // Polling resumed on the new device, which answers during the change
    // (or soon after on a loaded machine): the status line names it as it
    // reported itself.
    EXPECT_TRUE(waitUntil([&] {
        // Waits for at least one request with code 0x0006 and a non-empty server version that the
        // status line already ends with.
        return device.receivedCount(0x0006) >= 1 && !wekCommon::getServerVersion().isEmpty()
               && laVer(*window).endsWith(wekCommon::getServerVersion());
    }, 10000));
    EXPECT_TRUE(laVer(*window).startsWith(QStringLiteral("net ")));
    EXPECT_TRUE(laVer(*window).endsWith(QStringLiteral(" 127.0.0.2 client version:V6.1.73 Service Version:")
                                        + wekCommon::getServerVersion()))
        << laVer(*window).toStdString();
    // Its reports fill the fields again.
    EXPECT_TRUE(waitUntil([&] { return statusOf(*window).work != QStringLiteral("DeviceState: "); }, 10000));
    window->close();
    // Clears the override so that later tests are not redirected to this simulator.
    kivDevicePort::setLoopbackOverride(0);
}

TEST_F(ConnectionChange, UsbToUsbKeepsOneMonitorThatWatchesTheNewIds)
{
    auto window = make(QStringLiteral("net;Quelmar.M1.AB;127.0.0.1"));
    EXPECT_EQ(Access::monitor(*window), nullptr);

    EXPECT_TRUE(Access::changeDevice(*window, QStringLiteral("USB"), LINUX_USB_CONNECT_BY_LIBUSB, kUsbA,
                                     QStringLiteral("linuxUsbScan M7")));
    linuxUsbHotPlug *monitor = Access::monitor(*window);
    ASSERT_NE(monitor, nullptr);
    // The ids are read from the hex text of kUsbA.
    EXPECT_EQ(Access::watchedVid(*window), 0x1a2b);
    EXPECT_EQ(Access::watchedPid(*window), 0x0c3d);
    // The shared state names the model and no address; the controller and
    // the panel take the device's own text.
    EXPECT_EQ(wekCommon::getDeviceInfo(), QStringLiteral("linuxUsbScan;M7;"));
    EXPECT_EQ(protocolClientTestAccess::deviceInfo(MainWindowTestAccess::protocol(*window)), kUsbA);
    // The address is empty, which leaves two spaces between the model and "client version".
    EXPECT_EQ(laVer(*window), QStringLiteral("linuxUsbScan M7  client version:V6.1.73 Service Version:"));

    // A display text without a model leaves the name empty.
    EXPECT_TRUE(Access::changeDevice(*window, QStringLiteral("USB"), LINUX_USB_CONNECT_BY_LIBUSB, kUsbB,
                                     QStringLiteral("linuxUsbScan")));
    // The same monitor object is reused rather than replaced.
    EXPECT_EQ(Access::monitor(*window), monitor);
    EXPECT_EQ(window->findChildren<linuxUsbHotPlug *>().size(), 1);
    EXPECT_EQ(Access::watchedVid(*window), 0x2222);
    EXPECT_EQ(Access::watchedPid(*window), 0x3f3f);
    EXPECT_EQ(wekCommon::getDeviceInfo(), QStringLiteral("linuxUsbScan;;"));
    // Without hotplug support in libusb there is no event thread to check.
    if (libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG)) {
        // Registered again: its event thread runs for the new ids.
        const auto threads = monitor->findChildren<QThread *>();
        ASSERT_EQ(threads.size(), 1);
        EXPECT_TRUE(threads.first()->isRunning());
    }

    // Back to the network and to the first device: still the one monitor.
    EXPECT_TRUE(Access::changeDevice(*window, QStringLiteral("AUTOFIND"), NET_CONNECT,
                                     QStringLiteral("net;Quelmar.M1.AB;127.0.0.1"), QString()));
    EXPECT_TRUE(Access::changeDevice(*window, QStringLiteral("USB"), LINUX_USB_CONNECT_BY_LIBUSB, kUsbA,
                                     QStringLiteral("linuxUsbScan M7")));
    // Switching to the network and back still leaves one monitor.
    EXPECT_EQ(window->findChildren<linuxUsbHotPlug *>().size(), 1);
    EXPECT_EQ(Access::watchedVid(*window), 0x1a2b);

    // The monitor's reports still reach the window.
    QSignalSpy exits(window.get(), &MainWindow::sigUsbExit);
    // An arrival event from the monitor still makes the window emit sigUsbExit after the round
    // trip.
    reportFromLibusbThread(monitor, true);
    ASSERT_TRUE(waitUntil([&] { return exits.size() == 1; }, 20000));
    window->show();
    window->close();
    // Closing the shown window removes the monitor.
    EXPECT_EQ(window->findChild<linuxUsbHotPlug *>(), nullptr);
}

TEST_F(ConnectionChange, PlugEventsOfALibusbDevice)
{
    auto window = make(kUsbA);
    waitForTypeReport(*window);
    linuxUsbHotPlug *monitor = Access::monitor(*window);
    ASSERT_NE(monitor, nullptr);
    const stMainUiLanguageShow &text = MainWindowTestAccess::texts(*window);
    auto *scan = child<QPushButton>(*window, "btnScan");
    ASSERT_EQ(scan->text(), text.strScan);
    QSignalSpy exits(window.get(), &MainWindow::sigUsbExit);
    wekCommon::setShowServerVersion(QStringLiteral("S2"));

    // scanning sets the scan button text before the event; isScan is the expected first argument
    // of sigUsbExit, and attached the expected second.
    struct Case
    {
        const char *name;
        bool attached;
        bool scanning;
        bool isScan;
        const char *work;
        const char *line;
        bool box;
    };
    const Case cases[] = {
        {"unplugged", false, false, false, "DeviceState:disconnect",
         "linuxUsb  client version Device not connected, please connect the device", true},
        {"unplugged while scanning", false, true, true, "DeviceState:disconnect",
         "linuxUsb  client version Device not connected, please connect the device", true},
        {"plugged in", true, false, false, "DeviceState:idle", "linuxUsb  client version V6.1.73 Service Version S2",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exits.clear();
        boxes.seen.clear();
        scan->setText(c.scanning ? text.strScanning : text.strScan);
        reportFromLibusbThread(monitor, c.attached);
        // Both unplug cases show one box; plugging in shows none.
        ASSERT_TRUE(waitUntil([&] { return exits.size() == 1 && boxes.seen.size() == (c.box ? 1 : 0); }, 5000));
        // The first argument is true only when the button showed the scanning text.
        EXPECT_EQ(exits.first().at(0).toBool(), c.isScan);
        EXPECT_EQ(exits.first().at(1).toBool(), c.attached);
        EXPECT_EQ(child<QLineEdit>(*window, "lineWorkStatus")->text(), QString::fromLatin1(c.work));
        EXPECT_EQ(laVer(*window), QString::fromLatin1(c.line));
        EXPECT_EQ(boxes.seen, c.box ? QStringList{QStringLiteral("tip|USB unplugged, please reconnect")} : QStringList());
    }
    // Puts the idle button text back.
    scan->setText(text.strScan);
}

TEST_F(ConnectionChange, PlugEventsOnANetworkLinkLeaveTheFieldsAlone)
{
    auto window = make(kUsbA);
    waitForTypeReport(*window);
    linuxUsbHotPlug *monitor = Access::monitor(*window);
    ASSERT_NE(monitor, nullptr);
    // The monitor made at start-up stays in place after the switch to the network.
    ASSERT_TRUE(Access::changeDevice(*window, QStringLiteral("AUTOFIND"), NET_CONNECT,
                                     QStringLiteral("net;Quelmar.M1.AB;127.0.0.1"), QString()));
    fillStatus(*window);
    const StatusFields before = statusOf(*window);
    const QString line = laVer(*window);
    QSignalSpy exits(window.get(), &MainWindow::sigUsbExit);

    reportFromLibusbThread(monitor, false);
    ASSERT_TRUE(waitUntil([&] { return exits.size() == 1 && boxes.seen.size() == 1; }, 5000));
    EXPECT_EQ(exits.at(0), (QList<QVariant>{false, false}));
    reportFromLibusbThread(monitor, true);
    ASSERT_TRUE(waitUntil([&] { return exits.size() == 2; }, 5000));
    EXPECT_EQ(exits.at(1), (QList<QVariant>{false, true}));
    EXPECT_TRUE(statusOf(*window) == before);
    EXPECT_EQ(laVer(*window), line);
    EXPECT_EQ(boxes.seen, QStringList{QStringLiteral("tip|USB unplugged, please reconnect")});
}

TEST_F(ConnectionChange, OtherDriverMembersThatNothingReaches)
{
    auto window = make(QStringLiteral("net;Quelmar.M1.AB;127.0.0.1"));
    QSignalSpy winUsbInits(window.get(), &MainWindow::sigWinUsbInit);
    Access::initWinUsb(*window);
    // Before registration, initWinUsb emits nothing.
    EXPECT_EQ(winUsbInits.size(), 0);

    // A registration for the other driver makes no monitor, nor does a
    // libusb device chosen afterwards.
    Access::registerUsbDevice(*window);
    EXPECT_TRUE(Access::usbRegistered(*window));
    EXPECT_TRUE(Access::changeDevice(*window, QStringLiteral("USB"), LINUX_USB_CONNECT_BY_LIBUSB, kUsbA,
                                     QStringLiteral("linuxUsbScan M7")));
    // With the other driver registered, choosing a libusb device makes no monitor.
    EXPECT_EQ(Access::monitor(*window), nullptr);
    waitForTypeReport(*window);

    Access::initWinUsb(*window);
    Access::initWinUsb(*window);
    // After registration, each call emits once.
    EXPECT_EQ(winUsbInits.size(), 2);

    // The chosen USB device is absent: the controller's disconnect reports
    // give their warnings beside what is checked here.
    const auto otherBoxes = [&] {
        QStringList other;
        for (const QString &box : boxes.seen)
            if (!box.endsWith(QStringLiteral("DeviceState:disconnet-->please reconnect the device")))
                other << box;
        return other;
    };
    window->show();
    Access::deviceTypeGot(*window) = true;
    Access::initWinUsbCheck(*window);
    // With the type already reported, the check keeps the window visible and shows no box.
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(otherBoxes().isEmpty());
    Access::deviceTypeGot(*window) = false;
    Access::initWinUsbCheck(*window);
    // Without a type report, the check hides the window and shows one box.
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(otherBoxes().size(), 1);
}
