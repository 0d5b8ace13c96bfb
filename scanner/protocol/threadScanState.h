#ifndef THREADSCANSTATE_H
#define THREADSCANSTATE_H

#include <QMutex>
#include <QObject>
#include <QString>

// Watches whether the device can be reached (a network device by ping, a USB
// one by its printer device node) every 10 s and reports each change. The
// program watches the device through the status worker instead and never
// builds one.
class threadScanState : public QObject
{
    Q_OBJECT
public:
    static constexpr unsigned int kRoundPauseMs = 10000;

    threadScanState(const QString &deviceInfo, QObject *parent);

    void stopQuery();
    void init();
    void delayMSec(unsigned int ms);

signals:
    void sendDeviceStatus(bool bStatus);

public slots:
    // The polling loop; returns once stopQuery has been called.
    void queryScannerStatus();

private:
    void report(bool present, const char *foundText, const char *lostText);

    bool bStop = false;
    QMutex mutex;
    QString strPingOutput;
    bool bPresent = false;
    QString strDevInfo;
    QString strConnectType;
    QString strAddress;
};

#endif // THREADSCANSTATE_H
