#ifndef KIVPUSHHOST_PUSHHOST_H
#define KIVPUSHHOST_PUSHHOST_H

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <functional>

class QTcpServer;
class QThread;
class thTcpHeart;
class pushScanRecvFile;

// What the main window does for push scan, without the window: listen on the
// push port (and only then announce it), start the heartbeat that reports the
// port to the device, give every connection from the device a receiver of its
// own (as many at a time as pushScanAcceptor allows) and forget each receiver
// once it has ended. Pushes still under way when the host is destroyed end
// with it, their temporary files removed.
class PushHost : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString device = QStringLiteral("127.0.0.1");
        QString outDir;
        int pushPort = 0;   // 0: a random free port from 1024 to 65535
        int heartPort = 0;  // 0: the heartbeat's own default
        bool heart = true;
    };

    PushHost(const Options &options, std::function<void(const QString &)> print);
    ~PushHost() override;

    // Listens, prints "LISTEN <port>" and starts the heartbeat; false when
    // the push port cannot be opened.
    bool start();

signals:
    // The heartbeat was lost or could not connect: push scan is off.
    void pushScanOff();

private:
    bool listen();
    void prepareReceiver(pushScanRecvFile *receiver);
    void onHeartState(int state);
    void onHeartWork(bool works, bool tellUser);
    void stopHeart();

    Options options;
    std::function<void(const QString &)> print;
    QTcpServer *server = nullptr;
    QThread *heartThread = nullptr;
    thTcpHeart *heart = nullptr;
    bool heartWorks = false;
};

#endif
