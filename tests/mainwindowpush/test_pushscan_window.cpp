// Push scan switched on and off in the main window: the announced port, the
// pushes the device makes, and the ways push scan ends.
#include "eventwait.h"
#include "mainwindowTestAccess.h"
#include "../bridge/bridgeTestAccess.h"
#include "../protocol/protocolTestSupport.h"
#include "pushWindowFixture.h"
#include "scratchMount.h"
#include "unmakeableFolders.h"

#include "formShowPushScanRet.h"
#include "pushScan/pushScanAcceptor.h"
#include "pushScan/pushScanHost.h"
#include "pushScan/pushScanRecvFile.h"
#include "pushScan/thTcpHeart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTcpServer>
#include <QThread>

using namespace kivsim;
using Access = MainWindowTestAccess;
using BridgeAccess = MainWindowBridgeTestAccess;

namespace {

// A port nothing listens on.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress(QHostAddress::LocalHost), 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

TEST_F(PushWindowFixture, SwitchOnAnnouncesTheListeningPortAndASecondSwitchOnDoesNothing)
{
    makeWindow();
    Access::pushScan(*window, true);
    QTcpServer *server = Access::pushServer(*window);
    ASSERT_NE(server, nullptr);
    EXPECT_TRUE(server->isListening());
    const quint16 port = Access::pushPort(*window);
    EXPECT_EQ(server->serverPort(), port);
    EXPECT_GE(port, 1024);
    QThread *thread = Access::heartThread(*window);

    Access::pushScan(*window, true);
    EXPECT_EQ(Access::pushServer(*window), server);
    EXPECT_EQ(Access::heartThread(*window), thread);
    EXPECT_EQ(Access::pushPort(*window), port);

    ASSERT_TRUE(waitUntil([&] { return heart.reportCount() >= 1; }, 15000));
    EXPECT_EQ(heart.reports().at(0).pushFilePort(), QString::number(port));
    EXPECT_EQ(heart.acceptedConnections(), 1);
    EXPECT_EQ(Access::heartConnect(*window), 2);
    EXPECT_TRUE(Access::isPushScan(*window));
    EXPECT_EQ(panelSwitch->count(), 0);
}

TEST_F(PushWindowFixture, PushesFromTheDeviceLandAndAreListedOthersAreRefused)
{
    makeWindow();
    Access::pushScan(*window, true);
    ASSERT_NE(Access::pushServer(*window), nullptr);

    const QByteArray page = pattern(5000, 1);
    SimPushClient one;
    ASSERT_TRUE(one.start(plan(QStringLiteral("scans/page.jpg"), page)));
    ASSERT_TRUE(waitUntil([&] { return one.isFinished() && listed().size() == 1; }, 15000));
    EXPECT_EQ(outFile(QStringLiteral("page.jpg")), page);
    EXPECT_EQ(listed(), QStringList{out.filePath(QStringLiteral("page.jpg"))});
    EXPECT_TRUE(Access::pushResults(*window)->isVisible());

    // Another address: closed at once, nothing written, and the user is told
    // (once, however often it tries).
    const QString refusal = QStringLiteral("Push from 127.0.0.2 refused: push scan serves 127.0.0.1");
    for (int attempt = 0; attempt < 2; ++attempt) {
        SimPushPlan foreign = plan(QStringLiteral("other.jpg"), page);
        foreign.source = QHostAddress(QStringLiteral("127.0.0.2"));
        foreign.holdOpenMs = 2000;
        SimPushClient stranger;
        ASSERT_TRUE(stranger.start(foreign));
        ASSERT_TRUE(waitUntil([&] { return stranger.isFinished() && listed().size() == 2; }, 15000));
        EXPECT_TRUE(stranger.result().connected);
    }
    runEventsFor(200);
    EXPECT_EQ(outFiles(), QStringList{QStringLiteral("page.jpg")});
    EXPECT_EQ(listed(), (QStringList{out.filePath(QStringLiteral("page.jpg")), refusal}));

    // Two pushes at once, in small pieces: each connection has its own
    // receiver and neither is cut short by the other.
    const QByteArray first = pattern(40000, 2);
    const QByteArray second = pattern(30000, 3);
    SimPushPlan a = plan(QStringLiteral("a.jpg"), first);
    SimPushPlan b = plan(QStringLiteral("b.jpg"), second);
    for (SimPushPlan *p : {&a, &b}) {
        p->pieces = {2000};
        p->pieceDelayMs = 10;
    }
    SimPushClient pushA;
    SimPushClient pushB;
    ASSERT_TRUE(pushA.start(a));
    ASSERT_TRUE(pushB.start(b));
    ASSERT_TRUE(waitUntil([&] { return pushA.isFinished() && pushB.isFinished() && listed().size() == 4; }, 15000));
    EXPECT_EQ(outFile(QStringLiteral("a.jpg")), first);
    EXPECT_EQ(outFile(QStringLiteral("b.jpg")), second);
    EXPECT_EQ(outFiles(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("page.jpg")}));
    EXPECT_TRUE(waitUntil([&] { return Access::pushRecv(*window) == nullptr; }, 5000));
}

TEST_F(PushWindowFixture, AReceiverWhoseConnectionEndsWithoutAFileIsFreed)
{
    makeWindow();
    Access::pushScan(*window, true);
    QPointer<pushScanAcceptor> acceptor = window->findChild<pushScanAcceptor *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_FALSE(acceptor.isNull());
    // Header and name, a few file bytes, then the device goes away. The
    // receiver may come and go between two looks; what it leaves is counted.
    SimPushPlan cut = plan(QStringLiteral("cut.jpg"), pattern(5000, 4));
    cut.stopAfterBytes = 40;
    cut.holdOpenMs = 500;
    SimPushClient push;
    ASSERT_TRUE(push.start(cut));
    EXPECT_TRUE(waitUntil(
        [&] {
            return push.isFinished() && acceptor && acceptor->receiversStarted() == 1
                   && acceptor->liveReceivers() == 0;
        },
        10000));
    EXPECT_EQ(Access::pushRecv(*window), nullptr);
    EXPECT_EQ(outFiles(), QStringList());
    EXPECT_EQ(listed(), QStringList());
}

TEST_F(PushWindowFixture, ALostHeartbeatStopsPushScanAndWarnsOnce)
{
    qputenv("KIV_TEST_HEART_PORT", QByteArray::number(closedPort()));
    makeWindow(kDevice, QStringLiteral("Yes"));
    Access::pushScan(*window, true);
    QPointer<QTcpServer> server = Access::pushServer(*window);
    QPointer<QThread> thread = Access::heartThread(*window);
    const quint16 port = Access::pushPort(*window);
    ASSERT_FALSE(server.isNull());

    ASSERT_TRUE(waitUntil([&] { return pushScanWarnings() == 1; }, 15000));
    EXPECT_FALSE(Access::isPushScan(*window));
    EXPECT_EQ(Access::heartConnect(*window), 1);
    EXPECT_EQ(Access::pushServer(*window), nullptr);
    EXPECT_EQ(Access::heartThread(*window), nullptr);
    // The thread is deleted once it has finished, its heartbeat before it.
    EXPECT_TRUE(waitUntil([&] { return server.isNull() && thread.isNull(); }, 10000));
    ASSERT_EQ(panelSwitch->count(), 1);
    EXPECT_FALSE(panelSwitch->at(0).at(0).toBool());
    EXPECT_EQ(storedOpenPushScan(), QStringLiteral("No"));
    SimPushClient late;
    ASSERT_TRUE(late.start(plan(QStringLiteral("late.jpg"), pattern(100, 5))));
    ASSERT_TRUE(runPushes({&late}));
    EXPECT_FALSE(late.result().connected) << port;

    // A second loss report finds nothing left to stop.
    Access::tcpHeartRet(*window, false, true);
    runEventsFor(300);
    EXPECT_EQ(pushScanWarnings(), 1);
    EXPECT_EQ(panelSwitch->count(), 1);

    // Switched on again, it works with a heartbeat that does.
    qputenv("KIV_TEST_HEART_PORT", QByteArray::number(heart.port()));
    Access::pushScan(*window, true);
    EXPECT_TRUE(waitUntil([&] { return heart.acceptedConnections() == 1; }, 10000));
    EXPECT_TRUE(Access::isPushScan(*window));
}

TEST_F(PushWindowFixture, SwitchedOffWhileConnectingTheStopWaitsForTheReport)
{
    makeWindow(kDevice, QStringLiteral("Yes"));
    Access::pushScan(*window, true);
    // No event has run: the heartbeat's reports are still on their way.
    EXPECT_EQ(Access::heartConnect(*window), 0);
    QPointer<QThread> thread = Access::heartThread(*window);

    Access::pushScan(*window, false);
    EXPECT_EQ(Access::heartConnect(*window), 2);
    EXPECT_FALSE(Access::isPushScan(*window));
    EXPECT_EQ(Access::pushServer(*window), nullptr);
    EXPECT_EQ(Access::heartThread(*window), nullptr);
    EXPECT_EQ(pushScanWarnings(), 1);
    ASSERT_EQ(panelSwitch->count(), 1);
    EXPECT_FALSE(panelSwitch->at(0).at(0).toBool());
    EXPECT_EQ(storedOpenPushScan(), QStringLiteral("No"));
    EXPECT_TRUE(waitUntil([&] { return thread.isNull() && heart.openConnections() == 0; }, 10000));
    EXPECT_EQ(heart.acceptedConnections(), 1);
}

TEST_F(PushWindowFixture, OnAnotherLinkNoHeartbeatStartsAndTheStopDoesNotWait)
{
    makeWindow(QStringLiteral("linuxUsbScan;Quelmar.M1.Y7;0x2e8a&0x7701"));
    Access::pushScan(*window, true);
    ASSERT_NE(Access::pushServer(*window), nullptr);
    EXPECT_TRUE(Access::pushServer(*window)->isListening());
    QPointer<QThread> thread = Access::heartThread(*window);
    QPointer<thTcpHeart> worker = Access::heartWorker(*window);
    ASSERT_FALSE(thread.isNull());
    EXPECT_FALSE(thread->isRunning());

    // Nothing could report: the stop does not wait for a report at all.
    const logCapture log;
    Access::pushScan(*window, false);
    EXPECT_TRUE(log.contains(QStringLiteral("tcp heart is not work then stop")));
    EXPECT_FALSE(log.contains(QStringLiteral("wait tcp thread ret")));
    EXPECT_TRUE(thread.isNull());
    EXPECT_TRUE(worker.isNull());
    EXPECT_EQ(Access::pushServer(*window), nullptr);
    EXPECT_EQ(pushScanWarnings(), 1);
    runEventsFor(300);
    EXPECT_EQ(heart.acceptedConnections(), 0);
}

TEST_F(PushWindowFixture, WhenNoPortOpensPushScanIsReportedOffAndNoHeartbeatStarts)
{
    makeWindow(kDevice, QStringLiteral("Yes"));
    // Every draw hits a port in use.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress(QHostAddress::Any), 0));
    int draws = 0;
    pushScanHost::setPortDrawForTests([&] {
        ++draws;
        return taken.serverPort();
    });
    Access::pushScan(*window, true);
    pushScanHost::setPortDrawForTests({});

    EXPECT_EQ(draws, pushScanHost::kListenAttempts);
    EXPECT_EQ(Access::pushServer(*window), nullptr);
    EXPECT_EQ(Access::heartThread(*window), nullptr);
    EXPECT_FALSE(Access::isPushScan(*window));
    EXPECT_EQ(pushScanWarnings(), 1);
    ASSERT_EQ(panelSwitch->count(), 1);
    EXPECT_FALSE(panelSwitch->at(0).at(0).toBool());
    EXPECT_EQ(storedOpenPushScan(), QStringLiteral("No"));
    runEventsFor(300);
    EXPECT_EQ(heart.acceptedConnections(), 0);
}

// The heartbeat keeps serving the device it was started for when the user
// chooses another one; pushes from that device still land, and a push from
// the newly chosen one is not refused without the user hearing of it.
TEST_F(PushWindowFixture, AfterADeviceChangePushesFromTheHeartbeatsDeviceLand)
{
    extraConfig = QStringLiteral("[Test]\nIsTestModel=Yes\n");
    makeWindow();
    Access::pushScan(*window, true);
    ASSERT_TRUE(waitUntil([&] { return heart.reportCount() >= 1; }, 15000));

    ASSERT_TRUE(BridgeAccess::changeDevice(*window, QStringLiteral("AUTOFIND"), QStringLiteral("net"),
                                           QStringLiteral("net;Quelmar.M2.Y7;127.0.0.9"),
                                           QStringLiteral("Quelmar.M2.Y7 127.0.0.9")));
    ASSERT_EQ(BridgeAccess::deviceIp(*window), QStringLiteral("127.0.0.9"));
    EXPECT_EQ(heart.openConnections(), 1); // still reporting to the first device
    EXPECT_TRUE(Access::isPushScan(*window));

    const QByteArray page = pattern(3000, 6);
    SimPushClient fromHeartbeatDevice;
    ASSERT_TRUE(fromHeartbeatDevice.start(plan(QStringLiteral("after.jpg"), page)));
    ASSERT_TRUE(waitUntil([&] { return fromHeartbeatDevice.isFinished() && listed().size() == 1; }, 15000));
    EXPECT_EQ(outFile(QStringLiteral("after.jpg")), page);

    SimPushPlan fromNewDevice = plan(QStringLiteral("new.jpg"), page);
    fromNewDevice.source = QHostAddress(QStringLiteral("127.0.0.9"));
    SimPushClient newDevice;
    ASSERT_TRUE(newDevice.start(fromNewDevice));
    ASSERT_TRUE(waitUntil([&] { return newDevice.isFinished() && listed().size() == 2; }, 15000));
    EXPECT_EQ(outFiles(), QStringList{QStringLiteral("after.jpg")});
    EXPECT_EQ(listed(), (QStringList{out.filePath(QStringLiteral("after.jpg")),
                                     QStringLiteral("Push from 127.0.0.9 refused: push scan serves 127.0.0.1")}));
    EXPECT_TRUE(Access::pushResults(*window)->isVisible());
}

// A missing output folder is made when a push comes (a new user has no
// desktop folder yet); one that cannot be made is named in the result
// window with the system's reason, not only logged.
TEST_F(PushWindowFixture, AMissingOutputFolderIsMadeAndOneThatCannotBeIsShown)
{
    makeWindow();
    Access::pushScan(*window, true);
    const QString missing = out.filePath(QStringLiteral("home/Desktop"));
    Access::outPutPath(*window) = missing;
    const QByteArray page = pattern(500, 1);
    SimPushClient first;
    ASSERT_TRUE(first.start(plan(QStringLiteral("page.jpg"), page)));
    ASSERT_TRUE(waitUntil([&] { return first.isFinished() && listed().size() == 1; }, 15000));
    EXPECT_EQ(listed(), QStringList{missing + QStringLiteral("/page.jpg")});
    QFile stored(missing + QStringLiteral("/page.jpg"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), page);

    const UnmakeableFolders unmakeable(out.path());
    int shown = 1;
    for (const UnmakeableFolders::Place &c : unmakeable.places()) {
        SCOPED_TRACE(c.name);
        Access::outPutPath(*window) = c.folder;
        SimPushClient push;
        ASSERT_TRUE(push.start(plan(QStringLiteral("page.jpg"), page)));
        ASSERT_TRUE(waitUntil([&] { return push.isFinished() && listed().size() == shown + 1; }, 15000));
        EXPECT_EQ(listed().at(shown), QStringLiteral("Not saved: page.jpg (the folder %1 cannot be made: %2)")
                                          .arg(c.folder, QLatin1String(c.reason)));
        EXPECT_FALSE(QFileInfo::exists(c.folder));
        ++shown;
    }
    EXPECT_TRUE(Access::pushResults(*window)->isVisible());
}

// A full disk or a read-only folder: the result window says so in the
// system's words, and no part of the file stays.
TEST_F(PushWindowFixture, APushIntoAFullOrReadOnlyFolderNamesTheCause)
{
    makeWindow();
    Access::pushScan(*window, true);
    int shown = 0;
    for (const ScratchMount::Fault &c : ScratchMount::kFaults) {
        SCOPED_TRACE(c.name);
        ScratchMount folder(c);
        if (!folder.isReady()) {
            GTEST_SKIP() << folder.whyNot().toStdString();
        }
        Access::outPutPath(*window) = folder.path();
        SimPushClient push;
        ASSERT_TRUE(push.start(plan(QStringLiteral("page.jpg"), pattern(400 * 1024))));
        ASSERT_TRUE(waitUntil([&] { return push.isFinished() && listed().size() == shown + 1; }, 15000));
        EXPECT_EQ(listed().at(shown), QStringLiteral("Not saved: page.jpg (%1)").arg(QLatin1String(c.reason)));
        ++shown;
        EXPECT_TRUE(waitUntil([&] { return Access::pushRecv(*window) == nullptr; }, 5000));
        // Nothing but the file that fills the disk; no temporary file either.
        QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(QStringLiteral(".filler"));
        EXPECT_EQ(left, QStringList()) << "a partial file stayed";
    }
    EXPECT_TRUE(Access::pushResults(*window)->isVisible());
}

// The list shows a pushed name as it is: markup in it is not rendered.
TEST_F(PushWindowFixture, PushedNamesAreListedAsPlainText)
{
    makeWindow();
    Access::pushScan(*window, true);
    SimPushClient push;
    ASSERT_TRUE(push.start(plan(QStringLiteral("a<i>b&lt;.jpg"), pattern(50))));
    ASSERT_TRUE(waitUntil([&] { return push.isFinished() && !listed().isEmpty(); }, 15000));
    EXPECT_EQ(listed(), QStringList{out.filePath(QStringLiteral("a<i>b&lt;.jpg"))});
}
