#include "pushScanAcceptor.h"

#include "common/kivLog.h"
#include "pushScanRecvFile.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {
// Refusals of a flood are logged as a running count, not one line each.
constexpr qint64 kLogEvery = 100;
} // namespace

pushScanAcceptor::pushScanAcceptor(QTcpServer *s, const QHostAddress &device, DirSource dir, Prepare prepare)
    : QObject(s), server(s), deviceAddress(pushScanRecvFile::plainAddress(device)), targetDir(std::move(dir)),
      prepareReceiver(std::move(prepare))
{
    connect(server, &QTcpServer::newConnection, this, &pushScanAcceptor::acceptPending);
    connect(server, &QTcpServer::acceptError, this, &pushScanAcceptor::onAcceptError);
}

void pushScanAcceptor::acceptPending()
{
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        const QHostAddress peer = pushScanRecvFile::plainAddress(socket->peerAddress());
        if (!pushScanRecvFile::isDeviceAddress(peer, deviceAddress)) {
            refuseForeign(socket, peer);
            continue;
        }
        if (live >= kMaxReceivers) {
            refusePastLimit(socket);
            continue;
        }
        KIV_LOG_INFO("new con  addr {} name {} port {}", peer.toString(), socket->peerName(), socket->peerPort());
        // The server would delete its sockets with itself, under a running
        // receiver; the receiver releases the socket instead.
        socket->setParent(nullptr);
        const QString dir = targetDir ? targetDir() : QString();
        KIV_LOG_INFO("file path is {}", dir);
        auto *receiver = new pushScanRecvFile(dir, socket);
        receiver->setDeviceAddress(deviceAddress);
        ++live;
        connect(receiver, &pushScanRecvFile::sigRecvEnded, this, [this] { --live; });
        connect(receiver, &pushScanRecvFile::sigRecvEnded, receiver, &QObject::deleteLater);
        if (prepareReceiver)
            prepareReceiver(receiver);
        receiver->start();
    }
}

void pushScanAcceptor::refuseForeign(QTcpSocket *socket, const QHostAddress &peer)
{
    socket->abort();
    socket->deleteLater();
    ++foreign;
    const QString address = peer.toString();
    const bool report = !reportedPeers.contains(address) && reportedPeers.size() < kMaxReportedPeers;
    if (report || foreign % kLogEvery == 1)
        KIV_LOG_WARN("push scan connection from {} refused: not the push-scan device {} ({} refused)", address,
                     deviceAddress.toString(), foreign);
    if (!report)
        return;
    reportedPeers.insert(address);
    emit sigForeignPeerRefused(address);
}

void pushScanAcceptor::refusePastLimit(QTcpSocket *socket)
{
    socket->abort();
    socket->deleteLater();
    ++pastLimit;
    if (pastLimit % kLogEvery == 1)
        KIV_LOG_WARN("push scan connection closed: {} pushes are being received already ({} closed so far)",
                     kMaxReceivers, pastLimit);
}

void pushScanAcceptor::onAcceptError(QAbstractSocket::SocketError error)
{
    // The server stops accepting on such an error; it accepts again later,
    // once handles may have been freed.
    KIV_LOG_ERROR("push scan cannot accept a connection ({}): {}", int(error), server->errorString());
    QTimer::singleShot(kAcceptRetryMs, server, [s = server] { s->resumeAccepting(); });
}
