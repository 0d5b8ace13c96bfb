// Connection changes and USB hot-plug.
#include "mainwindow.h"

#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "linuxUsbHotPlug.h"

namespace {
constexpr int kAnyDeviceClass = -1;
} // namespace

bool MainWindow::slotGetPortUiResult(QString strUseType, QString strType, QString strOriInfos, QString strShowInfos)
{
    KIV_LOG_INFO("port ui change device use type is: {} device type is: {} ori info is: {} show info is: {}",
                 strUseType, strType, strOriInfos, strShowInfos);
    strConnectType = strOriInfos.split(QLatin1Char(';'), Qt::KeepEmptyParts).value(0);
    if (strUseType == IS_USE_USB) {
        // A USB device shows as "<kind> <model>": the shared state gets the model as its name.
        const QString model = strShowInfos.split(QLatin1Char(' '), Qt::KeepEmptyParts).value(1);
        wekCommon::setDeviceInfo(strType + QLatin1Char(';') + model + QLatin1Char(';'));
    } else {
        wekCommon::setDeviceInfo(strOriInfos);
    }
    return true;
}

void MainWindow::slotInitWinUsb() {}

void MainWindow::slotInitWinUsbCheck() {}

void MainWindow::registerUsbDevice() {}

void MainWindow::registerLinuxUsbDevice()
{
    KIV_LOG_INFO("register linux UsbDevice");
    bUsbRegistered = true;
    pUsbHotPlug = new linuxUsbHotPlug(this);
    connect(pUsbHotPlug, &linuxUsbHotPlug::deviceHotplugSig, this, &MainWindow::deviceHotplugSlot);
    pUsbHotPlug->deregisterHotplugMonitorService();
    // Ids that do not parse count as 0; the result is not needed: without a
    // monitor the window simply hears of no plug events.
    pUsbHotPlug->registerHotplugMonitorService(kAnyDeviceClass, strUsbVid.toInt(nullptr, 16),
                                               strUsbPid.toInt(nullptr, 16));
}

void MainWindow::deviceHotplugSlot(bool isAttached)
{
    if (isAttached)
        KIV_LOG_INFO("linux usb attached");
    else
        KIV_LOG_INFO("linux usb detached disconnect");
}

void MainWindow::wakeOnLAN(QString mac)
{
    Q_UNUSED(mac);
}
