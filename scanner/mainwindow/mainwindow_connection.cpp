// Connection changes and USB hot-plug.
#include "mainwindow.h"

#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "linuxUsbHotPlug.h"
#include "protocol/protocolclient.h"
#include "ui_mainwindow.h"

#include <QMessageBox>

namespace {
constexpr int kAnyDeviceClass = -1;
// Lets the re-targeted controller settle before the panel asks about the device.
constexpr int kRetargetSettleMs = 500;
// The port the window's wake-on-LAN packet goes to.
constexpr quint16 kWakeOnLanPort = 4343;

int usbIdValue(const QString &id)
{
    // An id that does not parse counts as 0.
    return id.toInt(nullptr, 16);
}
} // namespace

bool MainWindow::slotGetPortUiResult(QString strUseType, QString strType, QString strOriInfos, QString strShowInfos)
{
    KIV_LOG_INFO("port ui change device use type is: {} device type is: {} ori info is: {} show info is: {}",
                 strUseType, strType, strOriInfos, strShowInfos);
    strDeviceIp.clear();
    bDeviceTypeGot = false;
    wekCommon::setShowServerVersion(QString());
    resetStatusFields();

    strConnectType = strOriInfos.split(QLatin1Char(';'), Qt::KeepEmptyParts).value(0);
    if (strUseType == IS_USE_USB) {
        // A USB device shows as "<kind> <model>": the shared state gets the
        // model as its name and no address. Without a second part the name
        // stays empty.
        const QString model = strShowInfos.split(QLatin1Char(' '), Qt::KeepEmptyParts).value(1);
        wekCommon::setDeviceInfo(strType + QLatin1Char(';') + model + QLatin1Char(';'));
    } else {
        wekCommon::setDeviceInfo(strOriInfos);
    }

    if (!pProtocol)
        pProtocol = protocolClient::getInstance(strOriInfos);
    KIV_LOG_INFO("change device  stop thread query");
    pProtocol->exitWithStopThQuery();
    clearAllPic();
    checkConnectType(strOriInfos);

    if (!bUsbRegistered) {
        if (strConnectType == LINUX_USB_CONNECT_BY_LIBUSB) {
            KIV_LOG_INFO("register linux usb");
            registerLinuxUsbDevice();
        } else if (strConnectType == WIN_USB_CONNECT) {
            KIV_LOG_INFO("register win usb");
            registerUsbDevice();
        }
    } else if (strConnectType == LINUX_USB_CONNECT_BY_LIBUSB && pUsbHotPlug
               && (usbIdValue(strUsbVid) != iUsbWatchVid || usbIdValue(strUsbPid) != iUsbWatchPid)) {
        // The one monitor follows the new device; watching the first one's
        // ids would miss every plug event of this one.
        KIV_LOG_INFO("usb ids changed, register linux usb again");
        registerLinuxUsbDevice();
    }

    pProtocol->init(strDeviceInfo);
    wekCommon::kivSleepMs(kRetargetSettleMs);

    if (!pSetting || !pSetting->init(QString(), strDeviceInfo)) {
        KIV_LOG_WARN("set ui init fail");
        return false;
    }
    ui->laVer->setText(deviceStatusLine());
    return true;
}

QString MainWindow::deviceStatusLine()
{
    QString name = wekCommon::getDeviceName();
    KIV_LOG_INFO("name is {}", name);
    if (name.contains(QLatin1Char('.'))) {
        KIV_LOG_INFO("remove name pre");
        const QStringList parts = name.split(QLatin1Char('.'));
        if (parts.size() == 2) {
            name = parts.at(1);
            KIV_LOG_INFO("device name no pri is {}", name);
        }
    }
    return QStringLiteral("%1 %2 %3 %4:%5 %6:%7")
        .arg(strConnectType, name, strDeviceIp, uiText.strClientVersion, strVersion, uiText.strServiceVersion,
             wekCommon::getServerVersion());
}

// Each status field shows only its label until the controller reports.
void MainWindow::resetStatusFields()
{
    const QString separator = QStringLiteral(": ");
    ui->lineWorkStatus->setText(uiText.strDeviceState + separator);
    ui->lineErrorStatus->setText(uiText.strErrState + separator);
    ui->lineCartridgesStatus->setText(uiText.strTonerVolumn + separator);
    ui->tePageSizePlaten->setText(uiText.strPage + separator);
    ui->teTrayStatus->setText(uiText.strPaperSize + separator);
}

// Nothing connects these two on this platform; they belong to the other
// operating system's USB driver path.
void MainWindow::slotInitWinUsb()
{
    if (strConnectType == NET_CONNECT || !pProtocol)
        return;
    connect(this, &MainWindow::sigWinUsbInit, pProtocol, &protocolClient::slotDoWinUsbInit, Qt::UniqueConnection);
    emit sigWinUsbInit();
    KIV_LOG_INFO("send ui do win usb init");
}

void MainWindow::slotInitWinUsbCheck()
{
    if (bDeviceTypeGot)
        return;
    QMessageBox::warning(nullptr, uiText.strTip, uiText.strNotConnected, QMessageBox::Ok);
    KIV_LOG_INFO("exit...............");
    close();
}

void MainWindow::registerUsbDevice()
{
    KIV_LOG_INFO("register win UsbDevice");
    bUsbRegistered = true;
}

void MainWindow::registerLinuxUsbDevice()
{
    KIV_LOG_INFO("register linux UsbDevice");
    bUsbRegistered = true;
    if (!pUsbHotPlug) {
        pUsbHotPlug = new linuxUsbHotPlug(this);
        // Queued: the monitor reports from libusb's event thread.
        connect(pUsbHotPlug, &linuxUsbHotPlug::deviceHotplugSig, this, &MainWindow::deviceHotplugSlot);
    }
    pUsbHotPlug->deregisterHotplugMonitorService();
    iUsbWatchVid = usbIdValue(strUsbVid);
    iUsbWatchPid = usbIdValue(strUsbPid);
    // Without a monitor the window simply hears of no plug events.
    if (!pUsbHotPlug->registerHotplugMonitorService(kAnyDeviceClass, iUsbWatchVid, iUsbWatchPid))
        KIV_LOG_WARN("usb hot plug monitor not registered");
}

void MainWindow::deviceHotplugSlot(bool isAttached)
{
    if (isAttached) {
        KIV_LOG_INFO("linux usb attached");
        emit sigUsbExit(false, true);
        if (strConnectType != NET_CONNECT) {
            KIV_LOG_INFO("linux usb connect update show");
            ui->laVer->setText(QStringLiteral("%1 %2 %3 %4 %5 %6")
                                   .arg(LINUX_USB_CONNECT, strDeviceName, uiText.strClientVersion, strVersion,
                                        uiText.strServiceVersion, wekCommon::getServerVersion()));
            ui->lineWorkStatus->setText(uiText.strDeviceState + QLatin1Char(':') + uiText.strIdle);
        }
        return;
    }

    KIV_LOG_INFO("linux usb detached disconnect");
    if (strConnectType != NET_CONNECT) {
        KIV_LOG_INFO("linux usb disconnect update show");
        ui->lineWorkStatus->setText(uiText.strDeviceState + QLatin1Char(':') + uiText.strDisconnect);
        ui->laVer->setText(QStringLiteral("%1 %2 %3 %4")
                               .arg(LINUX_USB_CONNECT, strDeviceName, uiText.strClientVersion,
                                    uiText.strNotConnected));
    }
    const bool isScan = ui->btnScan->text() != uiText.strScan;
    emit sigUsbExit(isScan, false);
    QMessageBox::warning(nullptr, uiText.strTip, uiText.strUsbUnplugged, QMessageBox::Ok);
    KIV_LOG_INFO("scan linux usb disconnect show ui finish");
}

void MainWindow::wakeOnLAN(QString mac)
{
    wekCommon::wakeOnLAN(mac, kWakeOnLanPort);
}
