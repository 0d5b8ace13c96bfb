// The push-scan host helpers the main window shares with kiv-pushhost: the
// drawn push port and the receivers the connections get.
#include "eventwait.h"
#include "pushWindowFixture.h"

#include "common/wekcommon.h"
#include "pushScan/pushScanHost.h"
#include "pushScan/pushScanRecvFile.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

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
        EXPECT_GE(port, pushScanHost::kFirstPort);
    }
}

// A receiver owns its connection: a host that closes its server meanwhile
// does not cut the transfer short.
TEST(PushScanHost, ATransferOutlivesTheServer)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    wekCommon::setDeviceInfo(QStringLiteral("net;Quelmar.M1.Y7;127.0.0.1"));
    auto *server = new QTcpServer;
    ASSERT_TRUE(server->listen(QHostAddress(QHostAddress::LocalHost), 0));
    QPointer<pushScanRecvFile> receiver;
    QStringList overs;
    QObject::connect(server, &QTcpServer::newConnection, [&] {
        pushScanHost::acceptPushes(*server, out.path() + QLatin1Char('/'), [&](pushScanRecvFile *r) {
            receiver = r;
            QObject::connect(r, &pushScanRecvFile::over, [&](const QString &path) { overs << path; });
        });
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
}
