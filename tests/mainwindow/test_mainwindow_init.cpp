// Start-up of the main window: status line, device-info parsing, failures.
#include "mainwindowFixture.h"
#include "mainwindowTestAccess.h"

#include "common/wekcommon.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPushButton>

TEST(MainWindowInit, StatusLineWithoutDeviceIsRedInTheDisplayLanguage)
{
    const struct
    {
        const char *language;
        const char *line;
    } cases[] = {
        {"english", "   client version:V6.1.73 Service Version: Device not connected, please connect the device"},
        {"chinese", "   客户端版本:V6.1.73 服务版本: 设备未连接、请在端口界面连接设备"},
    };
    for (const auto &c : cases) {
        WindowMaker maker;
        WindowSetup setup;
        setup.language = QString::fromLatin1(c.language);
        bool ok = false;
        // make reports a failed start-up through ok rather than by throwing, so the assertion ends
        // only this case's iteration with a clear message.
        auto window = maker.make(setup, &ok);
        ASSERT_TRUE(ok);
        auto *laVer = window->findChild<QLabel *>(QStringLiteral("laVer"));
        EXPECT_EQ(laVer->text(), QString::fromUtf8(c.line));
        // The palette check shows only that red was set; the grab below shows that the label
        // really paints with that colour.
        EXPECT_EQ(laVer->palette().color(QPalette::WindowText), QColor(Qt::red));

        // And it is drawn red, not only set so.
        window->show();
        // The label is widened before grabbing so the whole line is rendered; a narrow label could
        // clip most of the text.
        laVer->resize(600, 60);
        const QImage shot = laVer->grab().toImage();
        int red = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor px = shot.pixelColor(x, y);
                // A pixel counts as red when its red channel is above 150 and green and blue are
                // both below 90; the comparison adds 0 or 1. For example, (255,0,0) counts and a
                // grey (80,80,80) does not. Anti-aliased edges may miss these bounds, so the test
                // asks for more than 20 such pixels, not for every text pixel.
                red += px.red() > 150 && px.green() < 90 && px.blue() < 90;
            }
        EXPECT_GT(red, 20) << c.language;
    }
}

TEST(MainWindowInit, DeviceInfoTextIsParsedByConnectionKind)
{
    WindowMaker maker;
    auto window = maker.make(WindowSetup{});
    MainWindow &w = *window;

    // Network form kind;vendor.model.mac;ip: the third dot-part of the second field, Y7, becomes
    // the MAC, is dropped from the stored info and is also published through wekCommon.
    MainWindowTestAccess::checkConnectType(w, QStringLiteral("net;Quelmar.M1.Y7;192.168.1.5"));
    EXPECT_EQ(MainWindowTestAccess::connectType(w), QStringLiteral("net"));
    EXPECT_EQ(MainWindowTestAccess::deviceIp(w), QStringLiteral("192.168.1.5"));
    EXPECT_EQ(MainWindowTestAccess::deviceMac(w), QStringLiteral("Y7"));
    EXPECT_EQ(MainWindowTestAccess::deviceInfo(w), QStringLiteral("net;Quelmar.M1;192.168.1.5"));
    EXPECT_EQ(wekCommon::getDeviceDstMac(), QStringLiteral("Y7"));

    // USB form: the third field is vid&pid, which is expected back upper-cased (1a2b becomes
    // 1A2B); the stored info keeps the text exactly as given, .X included.
    MainWindowTestAccess::checkConnectType(w, QStringLiteral("linuxUsbScan;Quelmar.M2.X;1a2b&0c3d"));
    EXPECT_EQ(MainWindowTestAccess::connectType(w), QStringLiteral("linuxUsbScan"));
    EXPECT_EQ(MainWindowTestAccess::usbVid(w), QStringLiteral("1A2B"));
    EXPECT_EQ(MainWindowTestAccess::usbPid(w), QStringLiteral("0C3D"));
    EXPECT_EQ(MainWindowTestAccess::deviceInfo(w), QStringLiteral("linuxUsbScan;Quelmar.M2.X;1a2b&0c3d"));

    // Fewer than three fields: nothing changes.
    for (const char *bad : {"", "net;Quelmar.M3.Z", "garbage"}) {
        // Each bad string has fewer than three ;-fields, so every value set by the USB call above
        // must survive; these checks depend on that call coming first.
        MainWindowTestAccess::checkConnectType(w, QString::fromLatin1(bad));
        EXPECT_EQ(MainWindowTestAccess::connectType(w), QStringLiteral("linuxUsbScan")) << bad;
        EXPECT_EQ(MainWindowTestAccess::usbPid(w), QStringLiteral("0C3D")) << bad;
        EXPECT_EQ(MainWindowTestAccess::deviceInfo(w), QStringLiteral("linuxUsbScan;Quelmar.M2.X;1a2b&0c3d"));
    }
}

TEST(MainWindowInit, CancelButtonFollowsTheDeviceFamily)
{
    // The cases pair a device text with whether the cancel button is expected: model R7700 and
    // PIDs 7701 and 7702 hide it, while M1 and PID 1234 show it.
    const struct
    {
        const char *info;
        bool cancelShown;
    } cases[] = {
        {"net;Quelmar.R7700.AB;127.0.0.1", false},
        {"net;Quelmar.M1.AB;127.0.0.1", true},
        {"linuxUsbScan;x;2e8a&7701", false},
        {"linuxUsbScan;x;2e8a&1234", true},
        {"scan-winUsb;x;\\\\?\\usb#vid_2e8a&pid_7702#k", false},
    };
    WindowMaker maker;
    auto window = maker.make(WindowSetup{});
    auto *cancel = window->findChild<QPushButton *>(QStringLiteral("btnCancelScan"));
    // One window is reused, and hidden and shown cases alternate, so a call that failed to reset
    // the button's visibility would break the next case.
    for (const auto &c : cases) {
        MainWindowTestAccess::checkConnectType(*window, QString::fromLatin1(c.info));
        EXPECT_EQ(!cancel->isHidden(), c.cancelShown) << c.info;
    }
}

TEST(MainWindowInit, NetworkDeviceNameShowsInTheStatusLine)
{
    // The device is not there: the window's polling warns in a modal box
    // once its reads have failed.
    BoxAnswerer offlineWarning;
    WindowMaker maker;
    WindowSetup setup;
    setup.deviceInfo = QStringLiteral("net;Quelmar.M1.Y7;127.0.0.1");
    // The device is set both in the setup and in the shared wekCommon state before the window is
    // made.
    wekCommon::setDeviceInfo(setup.deviceInfo);
    bool ok = false;
    auto window = maker.make(setup, &ok);
    ASSERT_TRUE(ok);
    // "Quelmar.M1" has two "."-parts: only the model shows.
    EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("laVer"))->text(),
              QStringLiteral("net M1 127.0.0.1 client version:V6.1.73 Service Version:") + wekCommon::getServerVersion());
    EXPECT_FALSE(window->findChild<QPushButton *>(QStringLiteral("btnCancelScan"))->isHidden());
    // The shared device info is put back to an empty three-field value so that later tests do not
    // see this device.
    wekCommon::setDeviceInfo(QStringLiteral(";;"));
}

TEST(MainWindowInit, MissingFilesFailWithTheirMessage)
{
    {
        WindowMaker maker;
        BoxAnswerer boxes;
        WindowSetup setup;
        // With the scan-settings file left out, start-up must fail with exactly one warning box
        // naming kivScanSetDefault.ini, yet a window is still returned with its settings unfilled.
        setup.scanSettings = false;
        bool ok = true;
        auto window = maker.make(setup, &ok);
        EXPECT_FALSE(ok);
        ASSERT_EQ(boxes.seen.size(), 1);
        EXPECT_TRUE(boxes.seen.first().startsWith(QStringLiteral("warn|open ")));
        EXPECT_TRUE(boxes.seen.first().endsWith(QStringLiteral("kivScanSetDefault.ini fail")));
        EXPECT_EQ(MainWindowTestAccess::scanParam(*window)->Resolution, 0);
    }
    {
        WindowMaker maker;
        BoxAnswerer boxes;
        wekCommon::setLanguageShow(QStringLiteral("english"));
        // The window is built directly so the config path can point at a missing file before init
        // runs; this failure shows a tip box rather than a warning.
        auto window = std::make_unique<MainWindow>();
        wekCommon::setCfgFilePath(maker.dir() + QStringLiteral("/absent.ini"));
        EXPECT_FALSE(window->init(QString()));
        ASSERT_EQ(boxes.seen.size(), 1);
        EXPECT_TRUE(boxes.seen.first().startsWith(QStringLiteral("tip|open ")));
    }
}

TEST(MainWindowInit, ScanSettingsFillBothRecords)
{
    WindowMaker maker;
    bool ok = false;
    auto window = maker.make(WindowSetup{}, &ok);
    ASSERT_TRUE(ok);
    // Both records get the same resolution and file name, while the colour mode is stored in each
    // record's own language.
    const KivScannerParam *en = MainWindowTestAccess::scanParam(*window);
    const KivScannerParam *ch = MainWindowTestAccess::scanParamCh(*window);
    EXPECT_EQ(en->Resolution, 600);
    EXPECT_EQ(en->ColorMode, QStringLiteral("auto"));
    EXPECT_EQ(en->FileName, QStringLiteral("Image"));
    EXPECT_TRUE(en->Impermeability);
    EXPECT_FALSE(en->NextScanDialog);
    EXPECT_TRUE(en->ClientVersion.isEmpty());
    EXPECT_EQ(ch->ColorMode, QStringLiteral("自动"));
    EXPECT_EQ(ch->FileName, QStringLiteral("Image"));
    EXPECT_EQ(ch->Resolution, 600);
}
