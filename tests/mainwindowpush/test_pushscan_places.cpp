// The push acceptor's places: how many pushes are read at once, who gives
// way when every place is taken, how many queued connections it takes before
// its event loop runs again, and what a host destroyed mid-push leaves.
#include "acceptorRig.h"
#include "fileLimit.h"
#include "queuedPeers.h"
#include "qtPrinters.h"
#include "simframe.h"
#include "simheart.h"

#include "pushScan/pushScanOutputFile.h"

#include <QPointer>
#include <QRegularExpression>
#include <QThread>

using namespace kivsim;

// Peers on the device's address that keep a steady rate and announce a
// large file take places of their own: a push that comes meanwhile is read
// at once, nobody gives way and every transfer goes on.
TEST(PushScanPlaces, EveryPushIsReadAtOnceWhilePlacesAreFree)
{
    AcceptorRig rig; // the program's own limits and places
    ASSERT_GE(rig.acceptor->receiverPlaces(), 16); // the fewest the host keeps
    // More than the 16 places the host once had.
    const int steadyCount = qMin(20, rig.acceptor->receiverPlaces() - 1);
    std::vector<std::unique_ptr<SimPushClient>> steady;
    for (int i = 0; i < steadyCount; ++i) {
        SimPushPlan p = rig.plan(QStringLiteral("steady%1.pdf").arg(i), pattern(2 << 20, i));
        p.pieces = {5000}; // about 100 KB/s: twenty seconds
        p.pieceDelayMs = 50;
        steady.push_back(std::make_unique<SimPushClient>());
        ASSERT_TRUE(steady.back()->start(p));
    }
    ASSERT_TRUE(waitUntil([&] { return rig.acceptor->liveReceivers() == steadyCount; }, 10000));

    SimPushClient push;
    ASSERT_TRUE(push.start(rig.plan(QStringLiteral("device.jpg"), pattern(30000))));
    ASSERT_TRUE(waitUntil([&] { return rig.overs.contains(rig.outPath(QStringLiteral("device.jpg"))); }, 15000));
    EXPECT_EQ(rig.acceptor->liveReceivers(), steadyCount);
    EXPECT_EQ(rig.acceptor->receiversGivenWay(), 0);
    EXPECT_EQ(rig.acceptor->waitingConnections(), 0);
}

// When every place is taken by pushes that keep the pace, a waiting push
// that announces more than they have left to send does not cut them: it
// waits, and lands once a place frees.
TEST(PushScanPlaces, APushAtPaceIsNotCutForOneThatAnnouncesMore)
{
    AcceptorRig rig(paceLimits(2));
    rig.steady(2);
    runEventsFor(1200);

    // 100 s at the pace: longer than either has left.
    SimPushClient large;
    ASSERT_TRUE(large.start(rig.plan(QStringLiteral("large.pdf"), pattern(200000, 9))));
    ASSERT_TRUE(waitUntil([&] { return rig.overs.size() == 3; }, 20000)) << rig.overs.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(rig.overs.contains(rig.outPath(QStringLiteral("steady0.jpg"))));
    EXPECT_TRUE(rig.overs.contains(rig.outPath(QStringLiteral("steady1.jpg"))));
    // It took the first place that freed.
    EXPECT_NE(rig.overs.first(), rig.outPath(QStringLiteral("large.pdf")));
    EXPECT_EQ(rig.acceptor->receiversDisplaced(), 0);
    EXPECT_EQ(rig.acceptor->receiversGivenWay(), 0);
}

// A waiting push takes the place of a receiver below the pace, never of one
// that keeps it, even when the one below the pace would end sooner.
TEST(PushScanPlaces, AReceiverAtThePaceKeepsItsPlaceWhileOneBelowItHoldsOne)
{
    AcceptorRig rig(paceLimits(2));
    // Five times the pace, eight seconds in all.
    SimPushPlan fastPlan = rig.plan(QStringLiteral("fast.pdf"), pattern(80000, 1));
    fastPlan.pieces = {1000};
    fastPlan.pieceDelayMs = 100;
    // A tenth of the pace, but a small file: three seconds in all.
    SimPushPlan slowPlan = rig.plan(QStringLiteral("slow.jpg"), pattern(600, 2));
    slowPlan.pieces = {100};
    slowPlan.pieceDelayMs = 500;
    SimPushClient fast;
    SimPushClient slow;
    ASSERT_TRUE(fast.start(fastPlan));
    ASSERT_TRUE(slow.start(slowPlan));
    ASSERT_TRUE(waitUntil([&] { return rig.acceptor->liveReceivers() == 2; }, 10000));
    runEventsFor(1200); // both rates can be told

    SimPushClient push;
    ASSERT_TRUE(push.start(rig.plan(QStringLiteral("device.jpg"), pattern(300))));
    ASSERT_TRUE(waitUntil([&] { return rig.overs.contains(rig.outPath(QStringLiteral("device.jpg"))); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return slow.isFinished(); }, 10000));
    EXPECT_FALSE(slow.result().complete) << "the receiver below the pace kept its place";
    EXPECT_FALSE(fast.isFinished()) << "the receiver at the pace was cut";
    EXPECT_EQ(rig.acceptor->receiversDisplaced(), 1);
    EXPECT_EQ(rig.acceptor->liveReceivers(), 1);
}

// Two receivers below the pace at different rates: a waiting push takes the
// place of the slower of them, measured by what each has sent, whichever
// came first.
TEST(PushScanPlaces, OfTwoReceiversBelowThePaceTheSlowerGivesWay)
{
    for (bool slowerFirst : {true, false}) {
        SCOPED_TRACE(slowerFirst ? "the slower came first" : "the slower came second");
        AcceptorRig rig(paceLimits(2));
        // Half the pace: four seconds in all.
        SimPushPlan slowPlan = rig.plan(QStringLiteral("slow.pdf"), pattern(4000, 1));
        slowPlan.pieces = {100};
        slowPlan.pieceDelayMs = 100;
        // A tenth of the pace: five seconds in all.
        SimPushPlan slowerPlan = rig.plan(QStringLiteral("slower.pdf"), pattern(1000, 2));
        slowerPlan.pieces = {20};
        slowerPlan.pieceDelayMs = 100;
        SimPushClient slow;
        SimPushClient slower;
        ASSERT_TRUE((slowerFirst ? slower : slow).start(slowerFirst ? slowerPlan : slowPlan));
        ASSERT_TRUE(waitUntil([&] { return rig.acceptor->liveReceivers() == 1; }, 10000));
        ASSERT_TRUE((slowerFirst ? slow : slower).start(slowerFirst ? slowPlan : slowerPlan));
        ASSERT_TRUE(waitUntil([&] { return rig.acceptor->liveReceivers() == 2; }, 10000));
        runEventsFor(1200); // both rates can be told

        SimPushClient push;
        ASSERT_TRUE(push.start(rig.plan(QStringLiteral("device.jpg"), pattern(300))));
        ASSERT_TRUE(waitUntil([&] { return rig.overs.contains(rig.outPath(QStringLiteral("device.jpg"))); }, 10000));
        ASSERT_TRUE(slower.wait(10000));
        EXPECT_FALSE(slower.result().complete) << "the slower receiver kept its place";
        ASSERT_TRUE(slow.wait(10000));
        EXPECT_TRUE(slow.result().complete);
        EXPECT_TRUE(waitUntil([&] { return rig.overs.contains(rig.outPath(QStringLiteral("slow.pdf"))); }, 10000))
            << "the faster of the two was cut";
        EXPECT_EQ(rig.acceptor->receiversDisplaced(), 1);
    }
}

// A receiver's rate counts the bytes its peer has sent that it has not read
// yet (its thread was busy): a peer well above the pace whose bytes wait
// unread is not measured below it, neither in the first second of its file
// nor later.
TEST(PushScanPlaces, BytesComeButNotReadYetCountInTheRate)
{
    pushScanLimits limits = paceLimits(1);
    for (int idleMs : {300, 1200}) {
        SCOPED_TRACE(idleMs);
        QTemporaryDir out;
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress(QHostAddress::LocalHost), 0));
        QueuedPeers peer;
        ASSERT_TRUE(peer.open(1, "127.0.0.1", server.serverPort()));
        ASSERT_TRUE(server.waitForNewConnection(5000));
        const QHostAddress device(QStringLiteral("127.0.0.1"));
        auto receiver = std::make_unique<pushScanRecvFile>(out.path() + QLatin1Char('/'),
                                                           server.nextPendingConnection());
        receiver->setDeviceAddress(device);
        receiver->setPeerAddress(device);
        receiver->setLimits(limits);
        receiver->start();
        const QByteArray head = simframe::headAndJson(simheart::kPushFileType, simframe::kEncodingPlain,
                                                      SimPushPlan::fileNameJson(QStringLiteral("page.pdf")), 1000000);
        ASSERT_TRUE(peer.sendAll(head + pattern(100)));
        ASSERT_TRUE(waitUntil([&] { return receiver->receivedBytes() == 100; }, 10000));

        // This thread is busy; meanwhile the peer sends thirty seconds' worth
        // at the pace, which nobody reads.
        QThread::msleep(static_cast<unsigned long>(idleMs));
        ASSERT_TRUE(peer.sendAll(pattern(60000)));
        EXPECT_LT(receiver->bytesPerSecond(), limits.paceBytesPerSecond) << "read so far";
        const qint64 measured = receiver->measuredBytesPerSecond();
        EXPECT_TRUE(measured < 0 || measured >= limits.paceBytesPerSecond) << measured;
    }
}

// Of the pushes that wait, the one that came first takes the place that
// frees, whether a receiver without a header gives it up or one below the
// pace, though one that came after it announces far less.
TEST(PushScanPlaces, TheLongestWaitingPushGoesFirstWhateverItAnnounces)
{
    const struct
    {
        const char *name;
        bool headless; // else a transfer that falls below the pace
    } cases[] = {{"a receiver without a header gives way", true}, {"a receiver below the pace gives way", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        pushScanLimits limits = paceLimits(1);
        limits.yieldAfterMs = 1000; // both pushes wait before a place frees
        AcceptorRig rig(limits);
        if (c.headless) {
            rig.open();
            ASSERT_TRUE(waitUntil([&] { return rig.acceptor->liveReceivers() == 1; }, 10000));
        } else {
            // Half a second's worth at once, then nothing: too much to be
            // told below the pace early, below it once a second tells.
            SimPushPlan fading = rig.plan(QStringLiteral("fading.pdf"), pattern(50000, 2));
            fading.stopAfterBytes = 1000;
            fading.holdOpenMs = 20000;
            rig.stalled.push_back(std::make_unique<SimPushClient>());
            ASSERT_TRUE(rig.stalled.back()->start(fading));
            ASSERT_TRUE(waitUntil([&] { return rig.acceptor->liveReceivers() == 1; }, 10000));
        }
        // 25 s at the pace, then a tenth of a second's worth.
        SimPushClient first;
        ASSERT_TRUE(first.start(rig.plan(QStringLiteral("first.pdf"), pattern(50000, 3))));
        ASSERT_TRUE(waitUntil([&] { return rig.acceptor->waitingConnections() == 1; }, 10000));
        SimPushClient second;
        ASSERT_TRUE(second.start(rig.plan(QStringLiteral("second.jpg"), pattern(100, 4))));
        ASSERT_TRUE(waitUntil([&] { return rig.overs.size() == 2; }, 10000)) << rig.overs.size();
        EXPECT_EQ(rig.overs.join(QLatin1Char(' ')),
                  rig.outPath(QStringLiteral("first.pdf")) + QLatin1Char(' ') + rig.outPath(QStringLiteral("second.jpg")));
        EXPECT_EQ(rig.acceptor->receiversGivenWay(), 1);
    }
}

// When every receiver keeps the pace, the one that will take longest gives
// way to the longest-waiting push that would take less at the pace than it
// has left; a push that came earlier but would take longer waits for the
// place that frees next (the one the short push frees once it has landed).
TEST(PushScanPlaces, WhenEveryReceiverKeepsThePaceTheOneThatWillTakeLongestGivesWay)
{
    AcceptorRig rig(paceLimits(2));
    rig.steady(1); // four seconds
    SimPushPlan longPlan = rig.plan(QStringLiteral("long.pdf"), pattern(400000, 5));
    longPlan.pieces = {1000}; // as fast, forty seconds
    longPlan.pieceDelayMs = 100;
    SimPushClient longPush;
    ASSERT_TRUE(longPush.start(longPlan));
    ASSERT_TRUE(waitUntil([&] { return rig.acceptor->liveReceivers() == 2; }, 10000));
    runEventsFor(1200);

    // 100 s at the pace: longer than either has left.
    SimPushClient large;
    ASSERT_TRUE(large.start(rig.plan(QStringLiteral("large.pdf"), pattern(200000, 6))));
    ASSERT_TRUE(waitUntil([&] { return rig.acceptor->waitingConnections() == 1; }, 10000));
    SimPushClient small;
    ASSERT_TRUE(small.start(rig.plan(QStringLiteral("small.jpg"), pattern(300, 7))));
    ASSERT_TRUE(waitUntil([&] { return rig.overs.size() == 3; }, 20000)) << rig.overs.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(rig.overs.join(QLatin1Char(' ')), QStringList({rig.outPath(QStringLiteral("small.jpg")),
                                                             rig.outPath(QStringLiteral("large.pdf")),
                                                             rig.outPath(QStringLiteral("steady0.jpg"))})
                                                     .join(QLatin1Char(' ')));
    EXPECT_EQ(rig.acceptor->receiversDisplaced(), 1);
    ASSERT_TRUE(waitUntil([&] { return longPush.isFinished(); }, 10000));
    EXPECT_FALSE(longPush.result().complete);
}

// Every place taken by a push that keeps the pace, and as many complete
// pushes waiting as may, each announcing more than that push has left: a
// newcomer is not kept in the listen queue for good. Once the oldest has
// waited long it makes room for the newcomer, which then waits its turn
// (those that came before it have gone meanwhile) and takes the place that
// frees next.
TEST(PushScanPlaces, WaitingPushesThatCannotBeServedDoNotKeepANewcomerOut)
{
    pushScanLimits limits = paceLimits(1);
    limits.displaceAfterMs = 60000; // nobody is cut here
    limits.waitHeadMs = 60000;      // nor closed while its header is on its way
    limits.roomKeepMs = 500;
    AcceptorRig rig(limits);
    rig.steady(1, 120000); // twelve seconds: the waiting ones come meanwhile

    const QByteArray head = simframe::headAndJson(simheart::kPushFileType, 0,
                                                  SimPushPlan::fileNameJson(QStringLiteral("held.pdf")), 1000000);
    auto held = std::make_unique<QueuedPeers>(); // each header there before the host takes the connection
    constexpr int kRoom = 64; // the most that may wait
    ASSERT_TRUE(held->open(kRoom, "127.0.0.1", rig.server.serverPort()));
    ASSERT_TRUE(held->sendAll(head));
    ASSERT_TRUE(waitUntil([&] { return rig.acceptor->waitingConnections() == kRoom; }, 10000));

    SimPushClient newcomer;
    ASSERT_TRUE(newcomer.start(rig.plan(QStringLiteral("newcomer.jpg"), pattern(300))));
    ASSERT_TRUE(waitUntil([&] { return rig.acceptor->refusedPastLimit() >= 1; }, 10000));
    EXPECT_EQ(rig.overs, QStringList());
    held.reset();
    ASSERT_TRUE(waitUntil([&] { return rig.overs.size() == 2; }, 30000));
    EXPECT_EQ(rig.overs, (QStringList{rig.outPath(QStringLiteral("steady0.jpg")), rig.outPath(QStringLiteral("newcomer.jpg"))}));
    EXPECT_EQ(rig.acceptor->receiversDisplaced(), 0);
}

// Connections the system queued while the host's thread was busy, faster
// than the host takes them: the host takes a few dozen, then lets its event
// loop run (where the pushes it has let in are read) before it takes more,
// whether they come from another address (refused at once) or from the
// device's (they wait, or take the place of one that has waited).
TEST(PushScanPlaces, QueuedConnectionsAreTakenAFewAtATime)
{
    constexpr int kQueued = 600;
    if (raiseOwnFileLimit(4096) < rlim_t(2 * kQueued + 300))
        GTEST_SKIP() << "this process may not open " << 2 * kQueued << " connections";
    for (const char *source : {"127.0.0.2", "127.0.0.1"}) {
        SCOPED_TRACE(source);
        pushScanLimits limits = quickLimits();
        limits.roomDwellMs = 0; // a newcomer may close a waiting one at once
        AcceptorRig rig(limits);
        QueuedPeers peers;
        ASSERT_TRUE(peers.open(kQueued, source, rig.server.serverPort()));

        // Looked at as soon as the event loop runs after the first take.
        int takenAtLoop = -1;
        bool posted = false;
        auto observe = [&] {
            if (posted)
                return;
            posted = true;
            QMetaObject::invokeMethod(
                rig.acceptor,
                [&] {
                    takenAtLoop = int(rig.acceptor->receiversStarted()) + rig.acceptor->waitingConnections()
                                  + peers.closedByHost();
                },
                Qt::QueuedConnection);
        };
        // After the acceptor's own handler: the first connection is taken.
        QObject::connect(&rig.server, &QTcpServer::newConnection, observe);
        ASSERT_TRUE(waitUntil([&] { return takenAtLoop >= 0; }, 10000));
        EXPECT_GT(takenAtLoop, 0);
        // A stretch of 32 and the server's own pending connections, at most:
        // far fewer than were queued.
        EXPECT_LE(takenAtLoop, 4 * 32) << "of " << kQueued << " queued";
        // All of them are taken in the end.
        EXPECT_TRUE(waitUntil(
            [&] {
                return rig.acceptor->receiversStarted() + rig.acceptor->waitingConnections()
                           + rig.acceptor->refusedPastLimit()
                       == kQueued
                       || peers.closedByHost() == kQueued;
            },
            20000));
    }
}

// A host destroyed while pushes are under way (the program ends) ends each
// transfer and removes each temporary file; the peers see their connections
// closed.
TEST(PushScanPlaces, AHostDestroyedMidPushLeavesNoTemporaryFile)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    auto host = std::make_unique<QObject>();
    auto *server = new QTcpServer(host.get());
    ASSERT_TRUE(pushScanHost::listenOn(*server, QHostAddress(QHostAddress::LocalHost), 0));
    QPointer<pushScanAcceptor> acceptor = new pushScanAcceptor(
        host.get(), server, QHostAddress(QStringLiteral("127.0.0.1")), [&] { return out.path() + QLatin1Char('/'); },
        {});
    constexpr int kPushes = 3;
    std::vector<std::unique_ptr<SimPushClient>> pushes;
    for (int i = 0; i < kPushes; ++i) {
        SimPushPlan p;
        p.port = server->serverPort();
        p.json = SimPushPlan::fileNameJson(QStringLiteral("page%1.jpg").arg(i));
        p.data = pattern(200000, i);
        p.stopAfterBytes = 50000;
        p.holdOpenMs = 20000;
        pushes.push_back(std::make_unique<SimPushClient>());
        ASSERT_TRUE(pushes.back()->start(p));
    }
    ASSERT_TRUE(waitUntil([&] { return pushTemporaries(out.path()).size() == kPushes; }, 10000))
        << pushTemporaries(out.path()).join(QLatin1Char(' ')).toStdString();

    host.reset();
    EXPECT_TRUE(acceptor.isNull());
    EXPECT_EQ(pushTemporaries(out.path()), QStringList());
    EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    for (auto &p : pushes) {
        EXPECT_TRUE(p->wait(10000));
        EXPECT_FALSE(p->result().complete);
    }
}
