#include "pushhost.h"

#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "pushScan/pushScanRecvFile.h"
#include "pushScan/thTcpHeart.h"

#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {
constexpr int kPortAttempts = 50;
constexpr int kFirstPushPort = 1024;
constexpr int kPortEnd = 65536;
} // namespace

PushHost::PushHost(const Options &o, std::function<void(const QString &)> printer)
    : options(o), print(std::move(printer))
{
}

PushHost::~PushHost()
{
    stopHeart();
}

bool PushHost::start()
{
    if (!listen())
        return false;
    print(QStringLiteral("LISTEN %1").arg(server->serverPort()));
    if (!options.heart)
        return true;

    heartThread = new QThread(this);
    heart = new thTcpHeart(options.device);
    if (options.heartPort > 0)
        heart->setDevicePort(options.heartPort);
    heart->setPort(QString::number(server->serverPort()));
    connect(heartThread, &QThread::finished, heart, &QObject::deleteLater);
    connect(heart, &thTcpHeart::signalTcpHeartConToSer, this, &PushHost::onHeartState);
    connect(heart, &thTcpHeart::signalTcpHeartNotWork, this, &PushHost::onHeartWork);
    heart->moveToThread(heartThread);
    heartThread->start();
    QMetaObject::invokeMethod(heart, &thTcpHeart::connectedToServer, Qt::QueuedConnection);
    return true;
}

bool PushHost::listen()
{
    server = new QTcpServer(this);
    connect(server, &QTcpServer::newConnection, this, &PushHost::onNewConnection);
    // Loopback only: this is a development tool.
    const QHostAddress address(QHostAddress::LocalHost);
    if (options.pushPort > 0)
        return server->listen(address, quint16(options.pushPort));
    for (int i = 0; i < kPortAttempts; ++i)
        if (server->listen(address, quint16(wekCommon::getRandom(kFirstPushPort, kPortEnd))))
            return true;
    return false;
}

void PushHost::onNewConnection()
{
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        KIV_LOG_INFO("push scan connection from {} port {}", socket->peerAddress().toString(), socket->peerPort());
        if (!pushScanRecvFile::isCurrentDevice(socket->peerAddress())) {
            KIV_LOG_WARN("push scan connection from {} refused", socket->peerAddress().toString());
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto *receiver = new pushScanRecvFile(options.outDir + QLatin1Char('/'), socket);
        connect(receiver, &pushScanRecvFile::over, this,
                [this](const QString &path) { print(QStringLiteral("PUSH %1").arg(path)); });
        connect(receiver, &pushScanRecvFile::sigRecvEnded, receiver, &QObject::deleteLater);
        receiver->start();
    }
}

void PushHost::onHeartState(int state)
{
    static const char *const names[] = {"connecting", "failed", "connected"};
    print(QStringLiteral("HEART %1").arg(QLatin1String(state >= 0 && state <= 2 ? names[state] : "unknown")));
}

void PushHost::onHeartWork(bool works, bool tellUser)
{
    if (works) {
        if (!heartWorks)
            print(QStringLiteral("HEART answered"));
        heartWorks = true;
        return;
    }
    print(tellUser ? QStringLiteral("HEART lost") : QStringLiteral("HEART stopped"));
    // As the main window does: push scan goes off with its heartbeat.
    stopHeart();
    server->close();
    emit pushScanOff();
}

void PushHost::stopHeart()
{
    if (!heartThread)
        return;
    QMetaObject::invokeMethod(heart, &thTcpHeart::slotStopTcpHeart, Qt::QueuedConnection);
    heartThread->quit();
    heartThread->wait(); // deletes the heartbeat on its thread as it finishes
    heart = nullptr;
    delete heartThread;
    heartThread = nullptr;
}
