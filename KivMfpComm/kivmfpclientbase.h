#ifndef KIVMFPCLIENTBASE_H
#define KIVMFPCLIENTBASE_H

#include "kivmfpcomm_global.h"

#include <QByteArray>
#include <QString>
#include <cstring>

// A link that moves raw bytes between the client and one device. Frames are
// built on top of it by the request exchange; a transport never parses them.
class KIVMFPCOMM_EXPORT KivMfpClientBase
{
public:
    virtual ~KivMfpClientBase() = default;

    virtual QString getDevicePath() = 0;
    virtual bool setClientExit(bool exit) = 0;
    // Bytes accepted, or -1 (0 on libusb) on error.
    virtual qint64 WriteData(const char *data, qint64 length) = 0;
    // At most `length` bytes; empty when nothing arrived within the read time-out.
    virtual QByteArray ReadData(qint64 length) = 0;
    virtual bool ConnectDevice() = 0;
    virtual bool Disconect() = 0;
    virtual bool waitForReadyRead() = 0;
    virtual void setTimeOut(int first, int second, int third) = 0;

    // What the link has now, at most `maxLength` bytes, into `data`; waits at
    // most `waitMs` for the first byte. Returns the count, 0 when nothing
    // came. The stream reader reads in large blocks through this without
    // waiting for a block to fill.
    virtual qint64 ReadAvailable(char *data, qint64 maxLength, int waitMs)
    {
        (void)waitMs;
        const QByteArray bytes = ReadData(maxLength);
        const qint64 n = qMin<qint64>(bytes.size(), maxLength);
        if (n > 0)
            memcpy(data, bytes.constData(), size_t(n));
        return n;
    }

    bool connected = false;
};

#endif // KIVMFPCLIENTBASE_H
