/*
 * Wraps a UsbComm link to the device whose ids match the "vid&pid" text. The constructor splits
 * out the wanted ids, ConnectDevice finds and opens the device and records its actual ids, and
 * reads and writes go to fixed bulk endpoints. Disconect takes the pointer out under the lock and
 * deletes it, so every later call sees null and does nothing.
 */
#include "kivmfpclienthb7linuxusb.h"

#include "kivcommlog.h"
#include "usbcomm.h"

#include <QStringList>
#include <limits>

KivMfpClientHb7LinuxUsb::KivMfpClientHb7LinuxUsb(const QString &text) : usbIdText(text)
{
    // Text without '&' leaves wantedPid empty, since value() gives an empty string for a missing
    // part.
    const QStringList parts = text.split(QLatin1Char('&'));
    wantedVid = parts.value(0);
    wantedPid = parts.value(1);
    usb = new UsbComm();
}

KivMfpClientHb7LinuxUsb::~KivMfpClientHb7LinuxUsb()
{
    Disconect();
}

QString KivMfpClientHb7LinuxUsb::getDevicePath()
{
    return vidText + QLatin1Char('&') + pidText;
}

bool KivMfpClientHb7LinuxUsb::setClientExit(bool exit)
{
    const std::lock_guard<std::mutex> lock(usbLock);
    return usb ? usb->setClientExit(exit) : true;
}

qint64 KivMfpClientHb7LinuxUsb::WriteData(const char *data, qint64 length)
{
    // Lengths beyond int are refused because sendUsbBulkData takes an int.
    if (!usb || length <= 0 || length > std::numeric_limits<int>::max())
        return 0;
    return usb->sendUsbBulkData(BulkOutEndpoint, data, int(length));
}

QByteArray KivMfpClientHb7LinuxUsb::ReadData(qint64 length)
{
    if (!usb || length <= 0)
        return QByteArray();
    // Each read is capped at UsbComm::MaxReadBytes, so a larger request returns fewer bytes.
    return usb->getUsbBulkData(BulkInEndpoint, int(qMin<qint64>(length, UsbComm::MaxReadBytes)));
}

bool KivMfpClientHb7LinuxUsb::ConnectDevice()
{
    if (!usb) {
        KIVCOMM_LOG_ERROR("usb link {} already released", usbIdText.toStdString());
        return false;
    }
    if (!usb->findDstDevice(wantedVid, wantedPid))
        return false;
    vidText = usb->getVid();
    pidText = usb->getPid();
    vid = usb->getVidi();
    pid = usb->getPidi();
    // The device is opened by the ids found, not by the wanted text.
    return usb->openUsbDevice(quint16(vid), quint16(pid), 0);
}

bool KivMfpClientHb7LinuxUsb::Disconect()
{
    UsbComm *released = nullptr;
    {
        const std::lock_guard<std::mutex> lock(usbLock);
        released = usb;
        usb = nullptr;
    }
    // The lock guards only the swap; deletion runs after it is released.
    delete released;
    return true;
}

bool KivMfpClientHb7LinuxUsb::waitForReadyRead()
{
    return true;
}

void KivMfpClientHb7LinuxUsb::setTimeOut(int first, int second, int third)
{
    if (usb)
        usb->setTimeOut(first, second, third);
}
