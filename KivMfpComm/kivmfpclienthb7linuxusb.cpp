// Placeholder until the libusb link lands: finds no device.
#include "kivmfpclienthb7linuxusb.h"

#include <QStringList>

KivMfpClientHb7LinuxUsb::KivMfpClientHb7LinuxUsb(const QString &text) : usbIdText(text)
{
    const QStringList parts = text.split(QLatin1Char('&'));
    wantedVid = parts.value(0);
    wantedPid = parts.value(1);
}

KivMfpClientHb7LinuxUsb::~KivMfpClientHb7LinuxUsb() = default;
QString KivMfpClientHb7LinuxUsb::getDevicePath() { return vidText + QLatin1Char('&') + pidText; }
bool KivMfpClientHb7LinuxUsb::setClientExit(bool) { return true; }
qint64 KivMfpClientHb7LinuxUsb::WriteData(const char *, qint64) { return 0; }
QByteArray KivMfpClientHb7LinuxUsb::ReadData(qint64) { return QByteArray(); }
bool KivMfpClientHb7LinuxUsb::ConnectDevice() { return false; }
bool KivMfpClientHb7LinuxUsb::Disconect() { return true; }
bool KivMfpClientHb7LinuxUsb::waitForReadyRead() { return true; }
void KivMfpClientHb7LinuxUsb::setTimeOut(int, int, int third)
{
    if (third > 0)
        readLimitMs = third;
}
