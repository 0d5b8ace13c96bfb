#include "pushScanAcceptor.h"

#include "common/kivLog.h"
#include "pushScanRecvFile.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace {
// Refusals of a flood are logged as a running count, not one line each.
constexpr qint64 kLogEvery = 100;
// The waiting connections are looked at again a few times per deadline.
constexpr int kRecheckSteps = 4;
constexpr int kMinRecheckMs = 10;
} // namespace

pushScanAcceptor::pushScanAcceptor(QTcpServer *s, const QHostAddress &device, DirSource dir, Prepare prepare)
    : QObject(s), server(s), deviceAddress(pushScanRecvFile::plainAddress(device)), targetDir(std::move(dir)),
      prepareReceiver(std::move(prepare))
{
    connect(server, &QTcpServer::newConnection, this, &pushScanAcceptor::acceptPending);
    connect(server, &QTcpServer::acceptError, this, &pushScanAcceptor::onAcceptError);
    connect(&recheck, &QTimer::timeout, this, &pushScanAcceptor::serveWaiting);
    setLimits(limits);
}

void pushScanAcceptor::setLimits(const pushScanLimits &l)
{
    limits = l;
    recheck.setInterval(qMax(kMinRecheckMs, qMin(limits.yieldAfterMs, limits.waitIdleMs) / kRecheckSteps));
}

void pushScanAcceptor::acceptPending()
{
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        const QHostAddress peer = pushScanRecvFile::plainAddress(socket->peerAddress());
        if (!pushScanRecvFile::isDeviceAddress(peer, deviceAddress)) {
            refuseForeign(socket, peer);
            continue;
        }
        KIV_LOG_INFO("new con  addr {} name {} port {}", peer.toString(), socket->peerName(), socket->peerPort());
        // The server would delete its sockets with itself, under a running
        // receiver; the receiver releases the socket instead.
        socket->setParent(nullptr);
        waiting.add(socket, peer);
        serveWaiting();
    }
}

void pushScanAcceptor::serveWaiting()
{
    if (serving)
        return;
    serving = true;
    while (!waiting.isEmpty()) {
        if (receivers.size() < kMaxReceivers) {
            QHostAddress peer;
            if (QTcpSocket *socket = waiting.takeFirst(&peer))
                startReceiver(socket, peer);
            continue;
        }
        pushScanRecvFile *slow = longestWithoutHead();
        if (!slow)
            break;
        ++givenWay;
        slow->giveWay(); // ends it, and onReceiverEnded frees its place
    }
    closeIdleWaiting();
    serving = false;
    updateAccepting();
}

void pushScanAcceptor::closeIdleWaiting()
{
    while (waiting.size() > kKeepWaiting && waiting.closeLongestIdle(limits.waitIdleMs)) {
        ++pastLimit;
        if (pastLimit % kLogEvery == 1)
            KIV_LOG_WARN("push scan connection closed: it sent nothing while {} pushes are being received already "
                         "and {} wait ({} closed so far)",
                         kMaxReceivers, waiting.size(), pastLimit);
    }
}

void pushScanAcceptor::startReceiver(QTcpSocket *socket, const QHostAddress &peer)
{
    const QString dir = targetDir ? targetDir() : QString();
    KIV_LOG_INFO("file path is {}", dir);
    auto *receiver = new pushScanRecvFile(dir, socket);
    receiver->setPeerAddress(peer);
    receiver->setDeviceAddress(deviceAddress);
    receiver->setLimits(limits);
    receivers.append(receiver);
    ++started;
    connect(receiver, &pushScanRecvFile::sigRecvEnded, this, &pushScanAcceptor::onReceiverEnded);
    connect(receiver, &pushScanRecvFile::sigRecvEnded, receiver, &QObject::deleteLater);
    if (prepareReceiver)
        prepareReceiver(receiver);
    receiver->start();
}

pushScanRecvFile *pushScanAcceptor::longestWithoutHead() const
{
    pushScanRecvFile *found = nullptr;
    for (pushScanRecvFile *r : receivers) {
        // A receiver whose peer has sent what it has not read yet is not
        // idle: its event loop was busy (a burst of pushes, a loaded
        // machine), and the header it waits for may be there already.
        if (r->headComplete() || r->runningMs() < limits.yieldAfterMs || r->hasUnreadBytes())
            continue;
        if (!found || r->runningMs() > found->runningMs())
            found = r;
    }
    return found;
}

void pushScanAcceptor::onReceiverEnded(pushScanRecvFile *receiver)
{
    receivers.removeOne(receiver);
    serveWaiting();
}

void pushScanAcceptor::updateAccepting()
{
    // Newcomers wait in the system's listen queue while too many wait here.
    if (!paused && waiting.size() >= kMaxWaiting) {
        KIV_LOG_WARN("push scan accepts no more connections for now: {} wait for a receiver", waiting.size());
        server->pauseAccepting();
        paused = true;
    } else if (paused && waiting.size() < kMaxWaiting) {
        server->resumeAccepting();
        paused = false;
    }
    const bool watch = paused || !waiting.isEmpty();
    if (watch && !recheck.isActive())
        recheck.start();
    else if (!watch)
        recheck.stop();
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

void pushScanAcceptor::onAcceptError(QAbstractSocket::SocketError error)
{
    // The server stops accepting on such an error; it accepts again later,
    // once handles may have been freed.
    KIV_LOG_ERROR("push scan cannot accept a connection ({}): {}", int(error), server->errorString());
    QTimer::singleShot(kAcceptRetryMs, server, [this] {
        if (!paused)
            server->resumeAccepting();
    });
}
