// The push-scan host helpers the main window shares with kiv-pushhost: the
// drawn push port, and the acceptor that gives connections their receivers.
#include "acceptorRig.h"
#include "eventwait.h"
#include "pushWindowFixture.h"

#include "pushScan/pushScanAcceptor.h"
#include "pushScan/pushScanHost.h"
#include "pushScan/pushScanLimits.h"
#include "pushScan/pushScanRecvFile.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace kivsim;

namespace {

struct DrawCase
{
    const char *name;
    int takenDraws;     // draws that hit a port in use before a free one
    bool expectListen;
};

} // namespace

TEST(PushScanHost, DrawsAgainWhileThePortIsTakenAndGivesUpAfterAFew)
{
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress(QHostAddress::LocalHost), 0));
    QTcpServer freeProbe;
    ASSERT_TRUE(freeProbe.listen(QHostAddress(QHostAddress::LocalHost), 0));
    const quint16 freePort = freeProbe.serverPort();
    freeProbe.close();

    const DrawCase cases[] = {
        {"free at once", 0, true},
        {"free at the last attempt", pushScanHost::kListenAttempts - 1, true},
        {"never free", pushScanHost::kListenAttempts, false},
    };
    for (const DrawCase &c : cases) {
        QTcpServer server;
        int draws = 0;
        pushScanHost::setPortDrawForTests([&] { return ++draws <= c.takenDraws ? taken.serverPort() : freePort; });
        const quint16 port = pushScanHost::listenOnDrawnPort(server, QHostAddress(QHostAddress::LocalHost));
        EXPECT_EQ(server.isListening(), c.expectListen) << c.name;
        EXPECT_EQ(port, c.expectListen ? freePort : 0) << c.name;
        EXPECT_EQ(draws, c.expectListen ? c.takenDraws + 1 : pushScanHost::kListenAttempts) << c.name;
    }

    // Port 0 (the system's choice) is never taken as a draw.
    pushScanHost::setPortDrawForTests([] { return quint16(0); });
    QTcpServer server;
    EXPECT_EQ(pushScanHost::listenOnDrawnPort(server, QHostAddress(QHostAddress::LocalHost)), 0);
    EXPECT_FALSE(server.isListening());
    pushScanHost::setPortDrawForTests({});
}

TEST(PushScanHost, DrawnPortsAreUnprivileged)
{
    for (int i = 0; i < 20; ++i) {
        QTcpServer server;
        const quint16 port = pushScanHost::listenOnDrawnPort(server, QHostAddress(QHostAddress::LocalHost));
        ASSERT_NE(port, 0);
        EXPECT_GE(port, 1024); // never a privileged port
    }
}

// A receiver owns its connection: a host that closes its server meanwhile
// (push scan switched off) does not cut the transfer short, and the acceptor
// goes once the transfer has ended.
TEST(PushScanHost, ATransferOutlivesTheServer)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QObject host;
    auto *server = new QTcpServer(&host);
    ASSERT_TRUE(server->listen(QHostAddress(QHostAddress::LocalHost), 0));
    QPointer<pushScanRecvFile> receiver;
    QStringList overs;
    QPointer<pushScanAcceptor> acceptor = new pushScanAcceptor(
        &host, server, QHostAddress(QStringLiteral("127.0.0.1")), [&] { return out.path() + QLatin1Char('/'); },
        [&](pushScanRecvFile *r) {
            receiver = r;
            QObject::connect(r, &pushScanRecvFile::over, [&](const QString &path) { overs << path; });
        });

    const QByteArray data = pattern(20000, 7);
    SimPushPlan plan;
    plan.port = server->serverPort();
    plan.json = SimPushPlan::fileNameJson(QStringLiteral("slow.pdf"));
    plan.data = data;
    plan.pieces = {1000};
    plan.pieceDelayMs = 15;
    SimPushClient push;
    ASSERT_TRUE(push.start(plan));
    ASSERT_TRUE(waitUntil([&] { return !receiver.isNull(); }, 10000));
    delete server;

    ASSERT_TRUE(waitUntil([&] { return push.isFinished() && receiver.isNull(); }, 15000));
    EXPECT_EQ(overs, QStringList{QDir(out.path()).filePath(QStringLiteral("slow.pdf"))});
    QFile file(QDir(out.path()).filePath(QStringLiteral("slow.pdf")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), data);
    EXPECT_TRUE(waitUntil([&] { return acceptor.isNull(); }, 5000));
}


// A push that comes while connections that send nothing hold every receiver
// is not closed: it waits, and the oldest of them gives it its place.
TEST(PushScanAcceptor, SilentConnectionsGiveWayToAPushThatComesWhenEveryReceiverIsBusy)
{
    AcceptorRig rig(quickLimits());
    for (int i = 0; i < kPlaces; ++i)
        rig.open();
    ASSERT_TRUE(waitUntil([&] { return rig.acceptor->liveReceivers() == kPlaces; }, 10000));

    SimPushClient push;
    ASSERT_TRUE(push.start(rig.plan(QStringLiteral("busy.jpg"), pattern(100))));
    ASSERT_TRUE(waitUntil([&] { return push.isFinished() && rig.overs.size() == 1; }, 10000));
    EXPECT_EQ(rig.overs, QStringList{rig.outPath(QStringLiteral("busy.jpg"))});
    // One gave way and sees its close; nothing waits, so the others stay.
    EXPECT_TRUE(waitUntil([&] { return rig.connectedSockets() == kPlaces - 1; }, 10000));
    runEventsFor(3 * quickLimits().yieldAfterMs);
    EXPECT_EQ(rig.acceptor->receiversGivenWay(), 1);
    EXPECT_EQ(rig.connectedSockets(), kPlaces - 1);
    EXPECT_EQ(rig.acceptor->refusedPastLimit(), 0);
    EXPECT_TRUE(rig.refused.isEmpty());
}

// Pushes whose bytes have all come while the host's event loop was busy (a
// burst of pushes on a loaded machine) are not taken for silent peers: no
// receiver gives way to a newcomer while its own push waits to be read, and
// every push lands.
TEST(PushScanAcceptor, AReceiverWhosePushHasComeButIsNotReadYetKeepsItsPlace)
{
    AcceptorRig rig(quickLimits());
    std::vector<QTcpSocket *> pushers;
    for (int i = 0; i < kPlaces; ++i)
        pushers.push_back(rig.open());
    ASSERT_TRUE(waitUntil([&] { return rig.acceptor->liveReceivers() == kPlaces; }, 10000));
    ASSERT_TRUE(waitUntil([&] { return rig.connectedSockets() == kPlaces; }, 10000));

    QStringList expected;
    for (int i = 0; i < kPlaces; ++i) {
        const QString name = QStringLiteral("held%1.jpg").arg(i);
        pushers[size_t(i)]->write(SimPushClient::frameBytes(rig.plan(name, pattern(100, i))));
        ASSERT_TRUE(pushers[size_t(i)]->flush());
        expected << rig.outPath(name);
    }
    SimPushClient newcomer;
    ASSERT_TRUE(newcomer.start(rig.plan(QStringLiteral("newcomer.jpg"), pattern(100))));
    expected << rig.outPath(QStringLiteral("newcomer.jpg"));
    // The host's loop is busy for longer than a silent receiver may keep its
    // place; meanwhile every push and the newcomer's connection have come.
    QThread::msleep(3 * quickLimits().yieldAfterMs);

    ASSERT_TRUE(waitUntil([&] { return rig.overs.size() == expected.size(); }, 15000)) << rig.overs.size();
    rig.overs.sort();
    expected.sort();
    EXPECT_EQ(rig.overs, expected);
    EXPECT_EQ(rig.acceptor->receiversGivenWay(), 0);
    EXPECT_TRUE(waitUntil([&] { return newcomer.isFinished(); }, 10000));
}

// Receivers busy with transfers that have their header but have stalled,
// and more pushes than may wait: the pushes wait, in the room and then in the
// listen queue, the stalled transfers give them their places, and every one
// lands.
TEST(PushScanAcceptor, PushesThatComeWhileEveryReceiverIsBusyWaitAndAllLand)
{
    // Until every push waits, the stalled transfers keep the pace and their
    // places; no window ends them.
    pushScanLimits limits = quickLimits();
    limits.rateWindowMs = 60000;
    limits.paceBytesPerSecond = 1;
    limits.displaceAfterMs = 60000;
    AcceptorRig rig(limits);
    rig.stall(kPlaces, 20000);

    // At most 64 wait (written out here, not taken from the acceptor, so
    // that a changed room shows); kPlaces more than that come.
    constexpr int kRoom = 64;
    constexpr int kPushes = kRoom + kPlaces;
    std::vector<std::unique_ptr<SimPushClient>> pushes;
    QStringList expected;
    for (int i = 0; i < kPushes; ++i) {
        const QString name = QStringLiteral("page%1.jpg").arg(i);
        pushes.push_back(std::make_unique<SimPushClient>());
        ASSERT_TRUE(pushes.back()->start(rig.plan(name, pattern(3000, i))));
        expected << rig.outPath(name);
    }
    // As many wait as may; the rest are held in the listen queue.
    EXPECT_TRUE(waitUntil([&] { return rig.acceptor->waitingConnections() >= kRoom; }, 10000))
        << rig.acceptor->waitingConnections();
    runEventsFor(300);
    EXPECT_EQ(rig.acceptor->waitingConnections(), kRoom);
    EXPECT_EQ(rig.acceptor->receiversGivenWay(), 0);
    // Now they fall below the pace.
    limits.paceBytesPerSecond = 400;
    limits.displaceAfterMs = 1000;
    rig.acceptor->setLimits(limits);
    ASSERT_TRUE(waitUntil([&] { return rig.overs.size() == kPushes; }, 30000)) << rig.overs.size();
    rig.overs.sort();
    expected.sort();
    EXPECT_EQ(rig.overs, expected);
    for (int i = 0; i < kPushes; ++i) {
        QFile f(rig.outPath(QStringLiteral("page%1.jpg").arg(i)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), pattern(3000, i)) << i;
    }
    EXPECT_EQ(rig.acceptor->refusedPastLimit(), 0);
    // Each stalled transfer made way for a push, and left nothing.
    EXPECT_EQ(rig.acceptor->receiversDisplaced(), kPlaces);
    EXPECT_EQ(rig.acceptor->receiversGivenWay(), kPlaces);
    EXPECT_TRUE(waitUntil([&] { return rig.acceptor->liveReceivers() == 0; }, 15000));
    EXPECT_EQ(QDir(rig.out.path()).entryList(QDir::Files | QDir::Hidden).size(), kPushes);
}

// While every receiver is busy, a push whose header has come is served
// before connections that came earlier but have sent no complete header:
// the one place that frees goes to it.
TEST(PushScanAcceptor, ACompleteWaitingPushIsServedBeforeThoseWithoutAHeader)
{
    pushScanLimits limits = quickLimits();
    limits.rateWindowMs = 60000;
    limits.paceBytesPerSecond = 1;  // the stalled transfers keep the pace
    limits.displaceAfterMs = 60000; // and their places
    limits.waitHeadMs = 60000;      // and so do the waiting connections
    limits.yieldAfterMs = 1000;     // one place frees each second
    AcceptorRig rig(limits);
    rig.stall(kPlaces - 1, 5000);
    rig.open(); // the last receiver: silent, it gives way after a while
    ASSERT_TRUE(waitUntil([&] { return rig.acceptor->liveReceivers() == kPlaces; }, 10000));
    constexpr int kHeadless = 10;
    for (int i = 0; i < kHeadless; ++i)
        rig.open()->write("\x13"); // a byte, never a header
    ASSERT_TRUE(waitUntil([&] { return rig.acceptor->waitingConnections() == kHeadless; }, 10000));

    // They take the freed place in turn, one each second; the push, which
    // comes after them, takes the next.
    const int waitingBefore = rig.acceptor->waitingConnections();
    SimPushClient push;
    ASSERT_TRUE(push.start(rig.plan(QStringLiteral("first.jpg"), pattern(300))));
    ASSERT_TRUE(waitUntil([&] { return rig.overs.size() == 1; }, 15000));
    EXPECT_EQ(rig.overs, QStringList{rig.outPath(QStringLiteral("first.jpg"))});
    // In turn it would have come after all ten of them; it came while most
    // still waited (counted, not timed, so that a busy machine, which frees
    // the places as slowly, tells the same).
    EXPECT_GE(rig.acceptor->waitingConnections(), waitingBefore - 5);
}

// While every receiver is busy, a waiting connection that has not sent its
// whole header is closed after a short while, whatever bytes it sends: one
// byte, or a byte every 100 ms.
TEST(PushScanAcceptor, AWaitingConnectionWithoutAHeaderIsClosedWhateverItSends)
{
    pushScanLimits limits = quickLimits();
    limits.rateWindowMs = 60000;
    limits.displaceAfterMs = 60000;
    limits.waitHeadMs = 500;
    AcceptorRig rig(limits);
    // No place frees while the test looks: only the waiting room's limit can
    // close the two.
    rig.stall(kPlaces, 20000);

    QTcpSocket *once = rig.open();
    once->write("\xAA");
    SimPushPlan dribble = rig.plan(QStringLiteral("dribble.jpg"), pattern(100));
    dribble.pieces = {1};
    dribble.pieceDelayMs = 100;
    SimPushClient dribbler;
    ASSERT_TRUE(dribbler.start(dribble));
    ASSERT_TRUE(waitUntil([&] { return rig.acceptor->refusedPastLimit() == 2; }, 15000));
    EXPECT_TRUE(waitUntil([&] { return once->state() == QAbstractSocket::UnconnectedState && dribbler.isFinished(); },
                          15000));
    EXPECT_FALSE(dribbler.result().complete);
    // Cut while its header was still coming (a byte every 100 ms, however
    // busy the machine), not once it had come.
    SimPushPlan headerOnly = dribble;
    headerOnly.data.clear();
    headerOnly.trailer = false;
    EXPECT_LT(dribbler.result().bytesSent, SimPushClient::frameBytes(headerOnly).size());
    EXPECT_EQ(rig.acceptor->waitingConnections(), 0);
    EXPECT_EQ(rig.acceptor->receiversGivenWay(), 0);
}

// A push whose header has come, waiting while every receiver is busy, takes
// the place of the one receiver below the pace; those that keep it keep
// their places and land.
TEST(PushScanAcceptor, ACompletePushTakesThePlaceOfTheReceiverBelowThePace)
{
    AcceptorRig rig(paceLimits(kPlaces));
    rig.steady(kPlaces - 1);
    SimPushPlan slowPlan = rig.plan(QStringLiteral("slow.jpg"), pattern(16000));
    slowPlan.pieces = {100}; // 200 bytes/s
    slowPlan.pieceDelayMs = 500;
    SimPushClient slow;
    ASSERT_TRUE(slow.start(slowPlan));
    ASSERT_TRUE(waitUntil([&] { return rig.acceptor->liveReceivers() == kPlaces; }, 10000));
    runEventsFor(1200); // every receiver's pace can be told

    SimPushClient push;
    ASSERT_TRUE(push.start(rig.plan(QStringLiteral("push.jpg"), pattern(300))));
    ASSERT_TRUE(waitUntil([&] { return rig.overs.contains(rig.outPath(QStringLiteral("push.jpg"))); }, 10000));
    EXPECT_EQ(rig.acceptor->receiversDisplaced(), 1);
    ASSERT_TRUE(waitUntil([&] { return rig.overs.size() == kPlaces; }, 15000));
    EXPECT_FALSE(rig.overs.contains(rig.outPath(QStringLiteral("slow.jpg"))));
    EXPECT_TRUE(waitUntil([&] { return slow.isFinished(); }, 10000));
    EXPECT_FALSE(slow.result().complete);
    EXPECT_EQ(rig.acceptor->receiversDisplaced(), 1);
}

// Many connections that send nothing: the ones past the receivers and the
// waiting places are closed (having waited a while, or given way), the host
// keeps its handles, and a push still lands.
TEST(PushScanAcceptor, AFloodOfSilentConnectionsIsThinnedOutAndAPushStillLands)
{
    AcceptorRig rig(quickLimits());
    constexpr int kConnections = 64 + 2 * kPlaces; // more than the 64 that may wait
    for (int i = 0; i < kConnections; ++i)
        rig.open();
    // Some wait in the listen queue, or to be let in by it, for a while.
    ASSERT_TRUE(waitUntil(
        [&] {
            return rig.acceptor->refusedPastLimit() + rig.acceptor->receiversGivenWay()
                   == kConnections - kPlaces;
        },
        30000))
        << rig.acceptor->refusedPastLimit() << " closed waiting, " << rig.acceptor->receiversGivenWay()
        << " gave way";
    EXPECT_GT(rig.acceptor->refusedPastLimit(), 0);
    EXPECT_TRUE(waitUntil([&] { return rig.connectedSockets() == kPlaces; }, 10000))
        << rig.connectedSockets();
    EXPECT_EQ(rig.acceptor->waitingConnections(), 0);
    EXPECT_EQ(rig.acceptor->liveReceivers(), kPlaces);

    SimPushClient push;
    ASSERT_TRUE(push.start(rig.plan(QStringLiteral("after.jpg"), pattern(100))));
    ASSERT_TRUE(waitUntil([&] { return push.isFinished() && rig.overs.size() == 1; }, 10000));
    EXPECT_EQ(rig.overs, QStringList{rig.outPath(QStringLiteral("after.jpg"))});
}

// Only the device may push; each other address is reported once, however
// often it tries.
TEST(PushScanAcceptor, RefusesOtherAddressesAndReportsEachOnce)
{
    AcceptorRig rig;
    for (const char *source : {"127.0.0.2", "127.0.0.2", "127.0.0.3", "127.0.0.2"})
        rig.open(QString::fromLatin1(source));
    ASSERT_TRUE(waitUntil([&] { return rig.refused.size() == 2 && rig.connectedSockets() == 0; }, 10000));
    runEventsFor(100);
    EXPECT_EQ(rig.refused, (QStringList{QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")}));
    EXPECT_EQ(rig.acceptor->liveReceivers(), 0);
    EXPECT_EQ(rig.acceptor->refusedPastLimit(), 0);
}

// A server that ran out of file handles stops accepting; the acceptor has it
// accept again a moment later instead of staying deaf for good.
TEST(PushScanAcceptor, AcceptsAgainAfterAnAcceptError)
{
    AcceptorRig rig;
    rig.server.pauseAccepting(); // as the server does before it reports the error
    emit rig.server.acceptError(QAbstractSocket::SocketResourceError);
    SimPushClient push;
    ASSERT_TRUE(push.start(rig.plan(QStringLiteral("later.jpg"), pattern(100))));
    ASSERT_TRUE(waitUntil([&] { return push.isFinished() && rig.overs.size() == 1; },
                          pushScanAcceptor::kAcceptRetryMs + 10000));
    EXPECT_EQ(rig.overs, QStringList{QDir(rig.out.path()).filePath(QStringLiteral("later.jpg"))});
}
