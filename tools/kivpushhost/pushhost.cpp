/*
 * Receives pushed scans without a window. start opens a loopback QTcpServer guarded by a
 * pushScanAcceptor and prints its port. Unless the heartbeat is off, it then runs a thTcpHeart on
 * its own thread and tells it that port. prepareReceiver turns each receiver's signals into PUSH
 * and NOT_STORED lines. When the heartbeat stops working, the host stops it, closes the server and
 * emits pushScanOff. stopHeart serves both that path and the destructor.
 */
#include "pushhost.h"

#include "pushScan/pushScanAcceptor.h"
#include "pushScan/pushScanHost.h"
#include "pushScan/pushScanRecvFile.h"
#include "pushScan/thTcpHeart.h"

#include <QTcpServer>
#include <QThread>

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
    // The heartbeat is told server->serverPort(), so the server must be listening before the
    // heartbeat is made.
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
    connect(heart, &thTcpHeart::signalTcpHeartConToSer, this, &PushHost::onHeartState);
    connect(heart, &thTcpHeart::signalTcpHeartNotWork, this, &PushHost::onHeartWork);
    pushScanHost::runHeartbeat(heart, heartThread);
    // Queued, so connectedToServer runs in the thread heart belongs to, not in the caller's
    // thread.
    QMetaObject::invokeMethod(heart, &thTcpHeart::connectedToServer, Qt::QueuedConnection);
    return true;
}

bool PushHost::listen()
{
    server = new QTcpServer(this);
    // Only peers at options.device are served; any other peer raises sigForeignPeerRefused. The
    // folder text is built on each request, with a trailing slash added.
    auto *acceptor = new pushScanAcceptor(
        this, server, QHostAddress(options.device), [this] { return options.outDir + QLatin1Char('/'); },
        [this](pushScanRecvFile *receiver) { prepareReceiver(receiver); });
    connect(acceptor, &pushScanAcceptor::sigForeignPeerRefused, this,
            [this](const QString &peer) { print(QStringLiteral("REFUSED %1").arg(peer)); });
    // Loopback only: this is a development tool.
    const QHostAddress address(QHostAddress::LocalHost);
    // A port given by the caller is used as it is. Otherwise a port is drawn, and a result of 0
    // means nothing could be opened.
    if (options.pushPort > 0)
        return pushScanHost::listenOn(*server, address, quint16(options.pushPort));
    return pushScanHost::listenOnDrawnPort(*server, address) != 0;
}

void PushHost::prepareReceiver(pushScanRecvFile *receiver)
{
    connect(receiver, &pushScanRecvFile::over, this,
            [this](const QString &path) { print(QStringLiteral("PUSH %1").arg(path)); });
    connect(receiver, &pushScanRecvFile::sigNotStored, this, [this](const QString &name, const QString &reason) {
        print(QStringLiteral("NOT_STORED %1: %2").arg(name, reason));
    });
    connect(receiver, &pushScanRecvFile::sigFolderNotMade, this,
            [this](const QString &name, const QString &folder, const QString &reason) {
                print(QStringLiteral("NOT_STORED %1: the folder %2 cannot be made: %3").arg(name, folder, reason));
            });
}

void PushHost::onHeartState(int state)
{
    static const char *const names[] = {"connecting", "failed", "connected"};
    // States 0 to 2 map to their names; any other number prints "unknown".
    print(QStringLiteral("HEART %1").arg(QLatin1String(state >= 0 && state <= 2 ? names[state] : "unknown")));
}

void PushHost::onHeartWork(bool works, bool tellUser)
{
    // heartWorks makes "HEART answered" print only the first time the heartbeat works.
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
    // The stop is posted to heart's thread, then that thread is told to quit. wait() blocks until
    // the thread has finished.
    QMetaObject::invokeMethod(heart, &thTcpHeart::slotStopTcpHeart, Qt::QueuedConnection);
    heartThread->quit();
    // The heartbeat is deleted on its thread as it finishes, the thread
    // after it (or with this host).
    heartThread->wait();
    // Clearing both pointers makes a second call do nothing. That happens, for example, when the
    // destructor runs after onHeartWork has already stopped the heartbeat.
    heart = nullptr;
    heartThread = nullptr;
}
