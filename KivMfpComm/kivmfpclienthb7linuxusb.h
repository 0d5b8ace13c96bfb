#ifndef KIVMFPCLIENTHB7LINUXUSB_H
#define KIVMFPCLIENTHB7LINUXUSB_H

#include "kivmfpclientbase.h"

#include <mutex>

class UsbComm;

// Link over raw libusb bulk transfers, found by vendor and product id (the
// USB id text "vid&pid"). Serves every device family on libusb. Disconect is
// final: it destroys the USB link, and the client is then made anew.
class KIVMFPCOMM_EXPORT KivMfpClientHb7LinuxUsb : public KivMfpClientBase
{
public:
    explicit KivMfpClientHb7LinuxUsb(const QString &usbIdText);
    ~KivMfpClientHb7LinuxUsb() override;
    KivMfpClientHb7LinuxUsb(const KivMfpClientHb7LinuxUsb &) = delete;
    KivMfpClientHb7LinuxUsb &operator=(const KivMfpClientHb7LinuxUsb &) = delete;

    QString getDevicePath() override;
    bool setClientExit(bool exit) override;
    qint64 WriteData(const char *data, qint64 length) override;
    QByteArray ReadData(qint64 length) override;
    bool ConnectDevice() override;
    bool Disconect() override;
    bool waitForReadyRead() override;
    void setTimeOut(int first, int second, int third) override;

    static constexpr quint8 BulkOutEndpoint = 0x01;
    static constexpr quint8 BulkInEndpoint = 0x81;

private:
    QString usbIdText;
    QString wantedVid;
    QString wantedPid;
    QString vidText;
    QString pidText;
    int vid = 0;
    int pid = 0;
    UsbComm *usb = nullptr;
    // setClientExit may come from another thread while Disconect releases
    // the link: the pointer is read and cleared only under this lock.
    std::mutex usbLock;

    friend class KivMfpClinetTestAccess;
};

#endif // KIVMFPCLIENTHB7LINUXUSB_H
