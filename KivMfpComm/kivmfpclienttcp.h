#ifndef KIVMFPCLIENTTCP_H
#define KIVMFPCLIENTTCP_H

#include "kivmfpclientbase.h"

#include <atomic>

class QTcpSocket;

// TCP link of the common device families: waits of 45 s for the connection
// and for data, reads that wait at most three times (55 s each). Every wait
// is cut into short slices, so that the exit flag, which another thread may
// set while a wait runs, ends it within one slice: the wait then reports
// nothing, and no connection is made or data read until the flag is cleared.
class KIVMFPCOMM_EXPORT KivMfpClientTcp : public KivMfpClientBase
{
public:
    KivMfpClientTcp(const QString &host, int port);
    ~KivMfpClientTcp() override;

    QString getDevicePath() override;
    bool setClientExit(bool exit) override;
    qint64 WriteData(const char *data, qint64 length) override;
    QByteArray ReadData(qint64 length) override;
    bool ConnectDevice() override;
    bool Disconect() override;
    bool waitForReadyRead() override;
    void setTimeOut(int first, int second, int third) override;
    qint64 ReadAvailable(char *data, qint64 maxLength, int waitMs) override;

    int connectTimeout() const { return connectTimeoutMs; }
    int readWait() const { return readWaitMs; }

    // The longest a wait runs before it looks at the exit flag again.
    static constexpr int ExitCheckMs = 50;

protected:
    KivMfpClientTcp(const QString &host, int port, int connectTimeout, int readWait);
    // Closes any earlier connection and connects anew within `timeoutMs`.
    bool connectWithin(int timeoutMs);
    // True once bytes can be read, within `timeoutMs`; false when none came
    // in time or the connection closed or failed.
    bool waitReadable(int timeoutMs);
    qint64 receiveNow(char *data, qint64 maxLength);
    // Qt's wait for readable data (which also sends what Qt still holds to
    // write), in slices; false when none came in time, the connection is
    // gone or the exit flag is set.
    bool waitForSocketData(int timeoutMs);
    bool exitRequested() const { return clientExit.load(); }

    QTcpSocket *socket;
    QString host;
    int port;
    int connectTimeoutMs;
    int readWaitMs;
    std::atomic<bool> clientExit{false};
};

#endif // KIVMFPCLIENTTCP_H
