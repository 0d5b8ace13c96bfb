// protocolClient: USB devices: first contact, the delayed device-type
// report, the status slots of the USB loops and unplugging.
#include "protocolclient.h"

#include "common/kivLog.h"

#include <QTimer>

#include "kivmfpclinet.h"

bool protocolClient::scanWinUsbInit()
{
    KIV_LOG_INFO("WinUsb Init GetDeviceConfig");
    return false;
}

void protocolClient::slotDoWinUsbInit()
{
    KIV_LOG_INFO("slot do win usb init");
    scanWinUsbInit();
    KIV_LOG_INFO("slot do win usb init finish");
}

void protocolClient::sendUsbDeviceInfo()
{
    // Reports once, when the main window listens.
    if (pUsbInfoTimer) {
        pUsbInfoTimer->stop();
        pUsbInfoTimer->deleteLater();
        pUsbInfoTimer = nullptr;
    }
    emit sendDeviceType(strUsbModeType, iTraySelect);
}

void protocolClient::slotUsbGetCfgTimeout() {}

void protocolClient::usbExit(bool, bool bInsert)
{
    if (bInsert)
        bUsbExit = false;
}

void protocolClient::winUsbGetThScanStatus(KivMfpGetDeviceStateResult *kiv)
{
    KIV_LOG_INFO("get winUsb ThScanStatus...........");
    delete kiv;
}

void protocolClient::linuxLibUsbGetThScanStatus(KivMfpGetDeviceStateResult *kiv, bool)
{
    KIV_LOG_INFO("net doGetThreadSearhScanStatus.....");
    delete kiv;
}

void protocolClient::linuxUsbGetThScanStatus(bool) {}

bool protocolClient::scanLinuxUsbInit()
{
    KIV_LOG_INFO("scan linux usb init");
    return true;
}

void protocolClient::wakeOnLAN(QString) {}
