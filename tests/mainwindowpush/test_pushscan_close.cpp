// The push host at the program's end while a flood from the device's address
// keeps every place and the waiting room full and more connections in the
// listen queue: a server shut under the acceptor is asked nothing more, and
// the acceptor's shut-down ends every transfer, removes its temporary file and
// stops every timer.
#include "acceptorRig.h"
#include "fileLimit.h"
#include "queuedPeers.h"
#include "simframe.h"
#include "simheart.h"

#include <QPointer>
#include <memory>

using namespace kivsim;

namespace {

constexpr int kFloodPlaces = 4;
// More than the places and the waiting room hold together.
constexpr int kFloodPeers = kFloodPlaces + pushScanAcceptor::kMaxWaiting + 40;

// Nothing ends a receiver or a waiting connection by itself here, and no
// receiver gives way: the room stays full until the host ends.
pushScanLimits stuckLimits()
{
    pushScanLimits limits;
    limits.maxReceivers = kFloodPlaces;
    limits.headDeadlineMs = 60000;
    limits.rateWindowMs = 60000;
    limits.minWindowBytes = 1;
    limits.yieldAfterMs = 60000;
    limits.paceBytesPerSecond = 0;
    limits.displaceAfterMs = 60000;
    limits.waitHeadMs = 60000;
    limits.roomKeepMs = 60000;
    return limits;
}

// A host (the window) with its push server and acceptor, flooded by peers
// that each send a header announcing 5000 bytes and 100 of them.
struct FloodedHost
{
    void flood()
    {
        ASSERT_TRUE(out.isValid());
        server = new QTcpServer(host.get());
        ASSERT_TRUE(pushScanHost::listenOn(*server, QHostAddress(QHostAddress::LocalHost), 0));
        acceptor = new pushScanAcceptor(
            host.get(), server, QHostAddress(QStringLiteral("127.0.0.1")),
            [this] { return out.path() + QLatin1Char('/'); }, {});
        acceptor->setLimits(stuckLimits());
        ASSERT_TRUE(peers.open(kFloodPeers, "127.0.0.1", server->serverPort()));
        const QByteArray head = simframe::headAndJson(simheart::kPushFileType, simframe::kEncodingPlain,
                                                      SimPushPlan::fileNameJson(QStringLiteral("page.jpg")), 5000);
        ASSERT_TRUE(peers.sendAll(head + QByteArray(100, 'x')));
        ASSERT_TRUE(waitUntil(
            [&] {
                return acceptor->liveReceivers() == kFloodPlaces
                       && acceptor->waitingConnections() == pushScanAcceptor::kMaxWaiting
                       && pushTemporaries(out.path()).size() == kFloodPlaces;
            },
            15000))
            << acceptor->liveReceivers() << " receivers, " << acceptor->waitingConnections() << " wait";
    }

    QTemporaryDir out;
    std::unique_ptr<QObject> host = std::make_unique<QObject>();
    QPointer<QTcpServer> server;
    QPointer<pushScanAcceptor> acceptor;
    QueuedPeers peers;
};

} // namespace

// The server shut (not deleted) under a full room, as a stop that deletes it
// only later leaves it while the close waits in loops of its own: the
// acceptor's timers keep running and must not pause or resume a server that
// has no socket any more. What waited is closed; the transfers go on until
// the host ends, which removes their files.
TEST(PushScanClose, AServerShutUnderAFullRoomIsAskedNothingMore)
{
    if (raiseOwnFileLimit(4096) < rlim_t(3 * kFloodPeers + 300))
        GTEST_SKIP() << "this process may not open " << 2 * kFloodPeers << " connections";
    FloodedHost flooded;
    ASSERT_NO_FATAL_FAILURE(flooded.flood());

    flooded.server->close();
    // Many rechecks of the acceptor (a few per 50 ms) and its retries.
    runEventsFor(1500);
    ASSERT_FALSE(flooded.acceptor.isNull());
    EXPECT_EQ(flooded.acceptor->waitingConnections(), 0);
    EXPECT_EQ(flooded.acceptor->liveReceivers(), kFloodPlaces);

    flooded.host.reset();
    EXPECT_EQ(pushTemporaries(flooded.out.path()), QStringList());
}

// The program's close: the server deleted at once and the acceptor shut
// down. Every transfer ends now, with its temporary file, the room is
// emptied, the peers see their connections closed, and the acceptor goes by
// itself; nothing of it runs afterwards.
TEST(PushScanClose, ShutDownEndsEveryTransferAndLeavesNoTemporaryFile)
{
    if (raiseOwnFileLimit(4096) < rlim_t(3 * kFloodPeers + 300))
        GTEST_SKIP() << "this process may not open " << 2 * kFloodPeers << " connections";
    FloodedHost flooded;
    ASSERT_NO_FATAL_FAILURE(flooded.flood());

    delete flooded.server.data();
    flooded.acceptor->shutDown();
    EXPECT_EQ(pushTemporaries(flooded.out.path()), QStringList());
    EXPECT_EQ(flooded.acceptor->liveReceivers(), 0);
    EXPECT_EQ(flooded.acceptor->waitingConnections(), 0);
    EXPECT_TRUE(waitUntil([&] { return flooded.acceptor.isNull(); }, 5000));
    EXPECT_TRUE(waitUntil([&] { return flooded.peers.closedByHost() >= kFloodPlaces + pushScanAcceptor::kMaxWaiting; },
                          5000))
        << flooded.peers.closedByHost();
    EXPECT_EQ(QDir(flooded.out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}
