#ifndef KIVMFPCLIENTUSB_H
#define KIVMFPCLIENTUSB_H

#include "kivmfpclientbase.h"

#include <poll.h>

// Link over the USB printer-class device node (/dev/usb/lpN) with POSIX calls:
// each read is one poll of at most 1000 ms followed by at most one read.
class KIVMFPCOMM_EXPORT KivMfpClientUsb : public KivMfpClientBase
{
public:
    explicit KivMfpClientUsb(const QString &devicePath);
    ~KivMfpClientUsb() override;

    QString getDevicePath() override;
    bool setClientExit(bool exit) override;
    qint64 WriteData(const char *data, qint64 length) override;
    QByteArray ReadData(qint64 length) override;
    qint64 ReadAvailable(char *data, qint64 maxLength, int waitMs) override;
    bool ConnectDevice() override;
    bool Disconect() override;
    bool waitForReadyRead() override;
    void setTimeOut(int first, int second, int third) override;

private:
    bool pollReadable(int timeoutMs);

    QString devicePath;
    pollfd pollFd{-1, 0, 0};
};

#endif // KIVMFPCLIENTUSB_H
