#ifndef KIVMFPCLIENTTCPR7700_H
#define KIVMFPCLIENTTCPR7700_H

#include "kivmfpclienttcp.h"

#include <QElapsedTimer>

// TCP link of the R7700 family: a read collects until it has all it asked for
// or 45 s have passed; after the first empty wait it polls every 30 ms.
class KIVMFPCOMM_EXPORT KivMfpClientTcpR7700 : public KivMfpClientTcp
{
public:
    KivMfpClientTcpR7700(const QString &host, int port);

    QByteArray ReadData(qint64 length) override;
    bool ConnectDevice() override;
    bool waitForReadyRead() override;
    void setTimeOut(int first, int second, int third) override;

    int currentWait() const { return waitTimeoutMs; }

private:
    int waitTimeoutMs;
    int shortWaitMs = 30;
    int readLimitMs = 45000;
    QElapsedTimer readTimer;
};

#endif // KIVMFPCLIENTTCPR7700_H
