#ifndef KIVMFPCLIENTHB7LINUXUSB_H
#define KIVMFPCLIENTHB7LINUXUSB_H

#include "kivmfpclientbase.h"

// Link over raw libusb bulk transfers, found by vendor and product id (the
// USB id text "vid&pid"). Serves every device family on libusb.
class KIVMFPCOMM_EXPORT KivMfpClientHb7LinuxUsb : public KivMfpClientBase
{
public:
    explicit KivMfpClientHb7LinuxUsb(const QString &usbIdText);
    ~KivMfpClientHb7LinuxUsb() override;

    QString getDevicePath() override;
    bool setClientExit(bool exit) override;
    qint64 WriteData(const char *data, qint64 length) override;
    QByteArray ReadData(qint64 length) override;
    bool ConnectDevice() override;
    bool Disconect() override;
    bool waitForReadyRead() override;
    void setTimeOut(int first, int second, int third) override;

private:
    QString usbIdText;
    QString wantedVid;
    QString wantedPid;
    QString vidText;
    QString pidText;
    int vid = 0;
    int pid = 0;
    int readLimitMs = 45000;
};

#endif // KIVMFPCLIENTHB7LINUXUSB_H
