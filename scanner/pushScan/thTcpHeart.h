#ifndef THTCPHEART_H
#define THTCPHEART_H

#include "tcpHeartReplyReader.h"

#include <QObject>
#include <QString>

class QTcpSocket;
class tcpHeart;

// Push scan's heartbeat: one TCP connection to the device's heartbeat port,
// a report of this PC's name, MAC address and push-scan port on every tick,
// and the device's answers. Four unanswered reports, or a connection that
// cannot be made, end it. Built on the UI thread, then moved to a thread of
// its own, started by connectedToServer and deleted on that thread.
class thTcpHeart : public QObject
{
    Q_OBJECT
public:
    // The device's heartbeat port; KIV_TEST_HEART_PORT replaces it in tests.
    static constexpr int kDefaultDevicePort = 15998;
    static constexpr int kConnectWaitMs = 5000;
    // Message type of the report.
    static constexpr quint16 kReportType = 16;

    explicit thTcpHeart(const QString &deviceIp, QObject *parent = nullptr);
    ~thTcpHeart() override;

    // The push-scan listen port that every report carries, as decimal text.
    void setPort(QString port);
    // Writes one report; 0 when it was written, -1 otherwise.
    int sendHeartData(QString hostName, QString mac);

    // For tests, before connectedToServer: another device port, and shorter
    // waits than the protocol's 5000 ms connect wait and tick.
    void setDevicePort(int port);
    void setTimingForTests(int connectWaitMs, int tickMs);
    int devicePortInUse() const { return devicePort; }

public slots:
    void connectedToServer();
    void slotStopTcpHeart();
    void slotHeartBad();
    void slotWriteHeartSocket();
    void slotStatusReadyRead();
    void slotDisConnect();

signals:
    // 0 connecting, 1 failed, 2 connected.
    void signalTcpHeartConToSer(int iConnect);
    // (true, false) on every arrival of reply bytes; (false, true) when the
    // connection cannot be made or the heartbeat is lost.
    void signalTcpHeartNotWork(bool bWork, bool bShowUi);
    void sigHeartBack();
    void signalDisconnectedToServer();

private:
    void stopTicksAndDisconnect();

    QString deviceIp;
    int devicePort;
    QString mac;
    QString hostName;
    QString pushFilePort;
    QTcpSocket *socket = nullptr;
    tcpHeart *heart = nullptr;
    tcpHeartReplyReader replyReader;
    int connectWaitMs = kConnectWaitMs;
    int tickMs;
};

#endif // THTCPHEART_H
