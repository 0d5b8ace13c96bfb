#include "pushScanAcceptor.h"

#include "common/kivLog.h"
#include "pushScanOutputFile.h"
#include "pushScanRecvFile.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <sys/resource.h>

namespace {
// Refusals of a flood are logged as a running count, not one line each.
constexpr qint64 kLogEvery = 100;
// The waiting connections are looked at again a few times per deadline.
constexpr int kRecheckSteps = 4;
constexpr int kMinRecheckMs = 10;
// Where a connection the server accepted keeps the address it came from.
const char *const kPeerProperty = "kivPushPeer";
// File handles left to the rest of the program (its windows, logs, the
// device link, files it converts), and those the server holds for
// connections accepted but not taken yet (QTcpServer's default).
constexpr qint64 kReservedHandles = 256;
constexpr qint64 kServerPendingHandles = 30;
constexpr qint64 kHandlesPerReceiver = 2;
} // namespace

pushScanAcceptor::pushScanAcceptor(QObject *owner, QTcpServer *s, const QHostAddress &device, DirSource dir,
                                   Prepare prepare)
    : QObject(owner), server(s), deviceAddress(pushScanRecvFile::plainAddress(device)), targetDir(std::move(dir)),
      prepareReceiver(std::move(prepare))
{
    connect(server, &QTcpServer::newConnection, this, &pushScanAcceptor::acceptPending);
    connect(server, &QTcpServer::acceptError, this, &pushScanAcceptor::onAcceptError);
    connect(server, &QObject::destroyed, this, &pushScanAcceptor::onServerGone);
    connect(&recheck, &QTimer::timeout, this, &pushScanAcceptor::onRecheck);
    setLimits(limits);
    if (targetDir)
        sweepOnce(targetDir());
}

int pushScanAcceptor::receiverBudget()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return kMinReceivers;
    if (limit.rlim_cur == RLIM_INFINITY)
        return kMaxReceivers;
    const qint64 spare = qint64(qMin<rlim_t>(limit.rlim_cur, 1 << 20)) - kReservedHandles - kMaxWaiting
                         - kServerPendingHandles;
    return int(qBound<qint64>(kMinReceivers, spare / kHandlesPerReceiver, kMaxReceivers));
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
    places = limits.maxReceivers > 0 ? limits.maxReceivers : receiverBudget();
    const int shortest =
        qMin(qMin(limits.yieldAfterMs, limits.displaceAfterMs), qMin(limits.waitHeadMs, limits.roomDwellMs));
    recheck.setInterval(qMax(kMinRecheckMs, shortest / kRecheckSteps));
}

void pushScanAcceptor::acceptPending()
{
    if (!serverOpen())
        return;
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
        // The server takes connections in a loop of its own, calling this
        // for each: the count restarts only once the event loop has run.
        if (takenSinceLook++ == 0)
            QMetaObject::invokeMethod(this, &pushScanAcceptor::onLoopReturn, Qt::QueuedConnection);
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
    if (!serverOpen()) {
        // Shut without being deleted yet: what waits is never read.
        onServerGone();
        return;
    }
    serveWaiting(Look::Displace);
    if (paused)
        acceptPending();
}

void pushScanAcceptor::onLoopReturn()
{
    // The receivers have had their turn since the last connection was taken.
    takenSinceLook = 0;
    if (paused)
        acceptPending();
}

bool pushScanAcceptor::makeRoom()
{
    if (waiting.size() < kMaxWaiting)
        return true;
    if (waiting.closeLongestHeadless(limits.roomDwellMs)) {
        countClosedWaiting(1, QStringLiteral("no complete header while it waited for a receiver"));
        return true;
    }
    if (waiting.closeLongestComplete(limits.roomKeepMs)) {
        countClosedWaiting(1, QStringLiteral("its header came, but no receiver gave it a place in %1 ms (%2 of "
                                             "the %3 receivers measure below the pace of %4 bytes/s)")
                                  .arg(limits.roomKeepMs)
                                  .arg(paceCensus().below)
                                  .arg(receivers.size())
                                  .arg(limits.paceBytesPerSecond));
        return true;
    }
    return false;
}

void pushScanAcceptor::closeLateWaiting()
{
    const int closed = waiting.closeHeadless(limits.waitHeadMs);
    if (closed > 0)
        countClosedWaiting(closed, QStringLiteral("no complete header while it waited for a receiver"));
}

void pushScanAcceptor::countClosedWaiting(int closed, const QString &why)
{
    for (int i = 0; i < closed; ++i) {
        if (++pastLimit % kLogEvery == 1)
            KIV_LOG_WARN("push scan connection closed: {} ({} receivers, {} wait, {} closed so far)", why,
                         receivers.size(), waiting.size(), pastLimit);
    }
}

void pushScanAcceptor::serveWaiting(Look look)
{
    if (serving)
        return;
    serving = true;
    closeLateWaiting();
    while (!waiting.isEmpty()) {
        if (receivers.size() < places) {
            QHostAddress peer;
            if (QTcpSocket *socket = waiting.takeNext(&peer))
                startReceiver(socket, peer);
            continue;
        }
        if (pushScanRecvFile *idle = longestWithoutHead()) {
            ++givenWay;
            // Ends it, and onReceiverEnded frees its place.
            idle->giveWay(QStringLiteral("gave way to a waiting connection: no complete header after %1 ms")
                              .arg(idle->runningMs()));
            continue;
        }
        if (look == Look::FreePlaces || !displaceForWaitingPush())
            break;
    }
    serving = false;
    updateRecheck();
    releaseIfDone();
}

bool pushScanAcceptor::displaceForWaitingPush()
{
    // Whatever it announces, the push that has waited longest goes first;
    // it takes the place of a receiver below the pace at once.
    if (!waiting.hasComplete(0))
        return false;
    const PaceCensus census = paceCensus();
    if (census.slowest) {
        displace(census.slowest,
                 QStringLiteral("gave way to a waiting push: it measures %1 file bytes/s, the slowest of %2 "
                                "receivers below the pace of %3 bytes/s")
                     .arg(census.slowestRate)
                     .arg(census.below)
                     .arg(limits.paceBytesPerSecond),
                 0, {});
        return true;
    }
    // One too new to tell may be below the pace: it is told within a second.
    if (census.untold > 0)
        return false;
    // Every receiver keeps the pace. One that will hold its place longer
    // than a waiting push would take at the pace gives way to the
    // longest-waiting such push, once that has waited a while.
    qint64 longestMs = 0;
    pushScanRecvFile *longest = longestToFinish(&longestMs);
    const qint64 pace = qMax<qint64>(1, limits.paceBytesPerSecond);
    const pushScanWaitingRoom::AnnouncedFits sooner = [=](qint64 announced) {
        return announced * 1000 / pace < longestMs;
    };
    if (!longest || !waiting.hasComplete(limits.displaceAfterMs, sooner))
        return false;
    displace(longest,
             QStringLiteral("gave way to a waiting push: every receiver measures at the pace of %1 bytes/s or "
                            "more, and at %2 bytes/s the %3 file bytes it has left take longest (%4 ms)")
                 .arg(limits.paceBytesPerSecond)
                 .arg(longest->bytesPerSecond())
                 .arg(longest->announcedBytes() - longest->receivedBytes())
                 .arg(longestMs),
             limits.displaceAfterMs, sooner);
    return true;
}

void pushScanAcceptor::displace(pushScanRecvFile *receiver, const QString &why, int waitedMs,
                                const pushScanWaitingRoom::AnnouncedFits &fits)
{
    ++givenWay;
    ++displaced;
    receiver->giveWay(why);
    QHostAddress peer;
    if (QTcpSocket *socket = waiting.takeComplete(waitedMs, &peer, fits))
        startReceiver(socket, peer);
}

void pushScanAcceptor::startReceiver(QTcpSocket *socket, const QHostAddress &peer)
{
    const QString dir = targetDir ? targetDir() : QString();
    KIV_LOG_INFO("file path is {}", dir);
    sweepOnce(dir);
    auto *receiver = new pushScanRecvFile(dir, socket, this);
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

pushScanAcceptor::PaceCensus pushScanAcceptor::paceCensus() const
{
    PaceCensus census;
    for (pushScanRecvFile *r : receivers) {
        const qint64 rate = r->measuredBytesPerSecond();
        if (rate < 0) {
            ++census.untold;
            continue;
        }
        if (rate >= limits.paceBytesPerSecond)
            continue;
        ++census.below;
        if (!census.slowest || rate < census.slowestRate) {
            census.slowest = r;
            census.slowestRate = rate;
        }
    }
    return census;
}

pushScanRecvFile *pushScanAcceptor::longestToFinish(qint64 *ms) const
{
    pushScanRecvFile *found = nullptr;
    *ms = 0;
    for (pushScanRecvFile *r : receivers) {
        const qint64 left = r->expectedRemainingMs(); // -1 before the header
        if (left > *ms) {
            *ms = left;
            found = r;
        }
    }
    return found;
}

void pushScanAcceptor::onReceiverEnded(pushScanRecvFile *receiver)
{
    receivers.removeOne(receiver);
    serveWaiting();
}

void pushScanAcceptor::sweepOnce(const QString &dir)
{
    if (dir.isEmpty() || sweptFolders.contains(dir))
        return;
    sweptFolders.insert(dir);
    const int removed = pushScanOutputFile::removeOrphans(dir);
    if (removed > 0)
        KIV_LOG_WARN("push scan removed {} temporary files of pushes cut short by an ended process in {}", removed,
                     dir);
}

void pushScanAcceptor::onServerGone()
{
    // Push scan is off: what waits is not read; what is read goes on.
    waiting.closeAll();
    recheck.stop();
    paused = false;
    releaseIfDone();
}

void pushScanAcceptor::shutDown()
{
    if (shut)
        return;
    shut = true;
    KIV_LOG_INFO("push scan host shut down: {} transfers ended, {} waiting connections closed", receivers.size(),
                 waiting.size());
    if (server)
        server->disconnect(this);
    server = nullptr;
    waiting.closeAll();
    recheck.stop();
    paused = false;
    const QList<pushScanRecvFile *> running = receivers;
    for (pushScanRecvFile *receiver : running)
        receiver->giveWay(QStringLiteral("the program ends"));
    releaseIfDone();
}

bool pushScanAcceptor::serverOpen() const
{
    return server && server->isListening();
}

void pushScanAcceptor::releaseIfDone()
{
    if (!server && !serving && receivers.isEmpty() && waiting.isEmpty())
        deleteLater();
}

void pushScanAcceptor::setPaused(bool pause)
{
    if (!serverOpen())
        return;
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
    if (paused || !waiting.isEmpty()) {
        if (!recheck.isActive())
            recheck.start();
    } else {
        recheck.stop();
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
    if (!serverOpen())
        return;
    KIV_LOG_ERROR("push scan cannot accept a connection ({}): {}", int(error), server->errorString());
    QTimer::singleShot(kAcceptRetryMs, server, [this] {
        if (serverOpen() && !paused)
            server->resumeAccepting();
    });
}
