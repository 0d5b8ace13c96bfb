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
// Where a connection the server accepted keeps the address it came from.
const char *const kPeerProperty = "kivPushPeer";
// Connections taken between two looks at the waiting room, at most: a flood
// that the system queues faster than they can be taken must not keep the
// host's thread from reading the pushes it has let in.
constexpr int kTakesPerLook = 32;
} // namespace

pushScanAcceptor::pushScanAcceptor(QTcpServer *s, const QHostAddress &device, DirSource dir, Prepare prepare)
    : QObject(s), server(s), deviceAddress(pushScanRecvFile::plainAddress(device)), targetDir(std::move(dir)),
      prepareReceiver(std::move(prepare))
{
    connect(server, &QTcpServer::newConnection, this, &pushScanAcceptor::acceptPending);
    connect(server, &QTcpServer::acceptError, this, &pushScanAcceptor::onAcceptError);
    connect(&recheck, &QTimer::timeout, this, &pushScanAcceptor::onRecheck);
    setLimits(limits);
}

pushScanAcceptor::~pushScanAcceptor()
{
    const QList<pushScanRecvFile *> running = receivers;
    receivers.clear();
    for (pushScanRecvFile *receiver : running) {
        receiver->disconnect(this);
        delete receiver;
    }
}

void pushScanAcceptor::setLimits(const pushScanLimits &l)
{
    limits = l;
    const int shortest =
        qMin(qMin(limits.yieldAfterMs, limits.displaceAfterMs), qMin(limits.waitHeadMs, limits.roomDwellMs));
    recheck.setInterval(qMax(kMinRecheckMs, shortest / kRecheckSteps));
}

void pushScanAcceptor::acceptPending()
{
    notePeers();
    for (;;) {
        if (takenSinceLook >= kTakesPerLook || !makeRoom()) {
            setPaused(true);
            break;
        }
        QTcpSocket *socket = server->nextPendingConnection();
        if (!socket) {
            setPaused(false);
            break;
        }
        ++takenSinceLook;
        const QHostAddress peer(socket->property(kPeerProperty).toString());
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
    updateRecheck();
}

void pushScanAcceptor::notePeers()
{
    // The server has just accepted these and nothing has run since, so each
    // still knows its peer; one left with the server while the room is full
    // may see its peer close (a push sent whole) and forget it.
    const auto pending = server->findChildren<QTcpSocket *>(QString(), Qt::FindDirectChildrenOnly);
    for (QTcpSocket *socket : pending) {
        if (!socket->property(kPeerProperty).isValid())
            socket->setProperty(kPeerProperty, pushScanRecvFile::plainAddress(socket->peerAddress()).toString());
    }
}

void pushScanAcceptor::onRecheck()
{
    takenSinceLook = 0;
    serveWaiting();
    if (paused)
        acceptPending();
}

bool pushScanAcceptor::makeRoom()
{
    if (waiting.size() < kMaxWaiting)
        return true;
    if (!waiting.closeLongestHeadless(limits.roomDwellMs))
        return false;
    countClosedWaiting(1);
    return true;
}

void pushScanAcceptor::closeLateWaiting()
{
    countClosedWaiting(waiting.closeHeadless(limits.waitHeadMs));
}

void pushScanAcceptor::countClosedWaiting(int closed)
{
    for (int i = 0; i < closed; ++i) {
        if (++pastLimit % kLogEvery == 1)
            KIV_LOG_WARN("push scan connection closed: no complete header while it waited for one of the {} "
                         "receivers ({} wait, {} closed so far)",
                         kMaxReceivers, waiting.size(), pastLimit);
    }
}

void pushScanAcceptor::serveWaiting()
{
    if (serving)
        return;
    serving = true;
    closeLateWaiting();
    while (!waiting.isEmpty()) {
        if (receivers.size() < kMaxReceivers) {
            QHostAddress peer;
            if (QTcpSocket *socket = waiting.takeNext(&peer))
                startReceiver(socket, peer);
            continue;
        }
        pushScanRecvFile *leaving = receiverToGiveWay();
        if (!leaving)
            break;
        leaving->giveWay(); // ends it, and onReceiverEnded frees its place
    }
    serving = false;
    updateRecheck();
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

pushScanRecvFile *pushScanAcceptor::receiverToGiveWay()
{
    if (pushScanRecvFile *idle = longestWithoutHead()) {
        ++givenWay;
        return idle;
    }
    if (waiting.longestCompleteWaitMs() < limits.displaceAfterMs)
        return nullptr;
    pushScanRecvFile *slow = slowestBelowPace();
    if (slow) {
        ++givenWay;
        ++displaced;
    }
    return slow;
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

pushScanRecvFile *pushScanAcceptor::slowestBelowPace() const
{
    pushScanRecvFile *found = nullptr;
    for (pushScanRecvFile *r : receivers) {
        if (!r->headComplete() || r->keepsPace())
            continue;
        if (!found || r->bytesPerSecond() < found->bytesPerSecond())
            found = r;
    }
    return found;
}

void pushScanAcceptor::onReceiverEnded(pushScanRecvFile *receiver)
{
    receivers.removeOne(receiver);
    serveWaiting();
}

void pushScanAcceptor::setPaused(bool pause)
{
    if (pause) {
        // Newcomers wait in the system's listen queue. Said again each time:
        // taking a connection from the server has it accept again.
        if (!paused)
            KIV_LOG_WARN("push scan accepts no more connections for now: {} wait for a receiver", waiting.size());
        server->pauseAccepting();
    } else if (paused) {
        server->resumeAccepting();
    }
    paused = pause;
}

void pushScanAcceptor::updateRecheck()
{
    const bool watch = paused || !waiting.isEmpty();
    if (watch && !recheck.isActive()) {
        recheck.start();
    } else if (!watch) {
        recheck.stop();
        takenSinceLook = 0; // nothing waits: each was served at once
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
