// The heartbeat at the protocol's own pace: a report every 5000 ms and the
// link declared lost at the fifth silent tick.
#include "eventwait.h"
#include "heartrun.h"
#include "simheartserver.h"

#include "common/wekcommon.h"

#include <QTcpServer>
#include <gtest/gtest.h>

using namespace kivsim;

namespace {
// A moment that must fall on the given tick of the 5000 ms pace. A coarse
// timer may fire up to 5 % early, never earlier; a loaded machine may run it
// late, so the upper side only tells this tick from the next one.
void expectAtTick(qint64 ms, int tick)
{
    constexpr double kPaceMs = 5000.0;
    EXPECT_GE(double(ms), kPaceMs * tick * 0.95) << "tick " << tick;
    EXPECT_LT(double(ms), kPaceMs * (tick + 0.5)) << "tick " << tick;
}
} // namespace

TEST(HeartTiming, ReportsEveryFiveSecondsAndIsLostAfterFourSilentTicks)
{
    SimHeartServer device;
    ASSERT_TRUE(device.start());
    device.setReply(SimHeartReply::silence());

    HeartRun::Options o;
    o.devicePort = device.port();
    o.pushPort = QStringLiteral("40001");
    HeartRun run(o);
    run.start();
    ASSERT_TRUE(run.waitFor(QStringLiteral("lost"), 40000)) << run.events().join(',').toStdString();

    const QVector<SimHeartReport> reports = device.reports();
    ASSERT_EQ(reports.size(), 4);
    const QByteArray expected = expectedReport(wekCommon::getHostName(), wekCommon::getMac(), QStringLiteral("40001"));
    for (int i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].raw.toHex(), expected.toHex()) << "report " << i;
        expectAtTick(reports[i].msSinceAccept, i + 1);
    }
    // Lost at the fifth tick after connecting, having said it was connected first.
    const qint64 connectedAt = run.msAt(QStringLiteral("con2"));
    ASSERT_GE(connectedAt, 0);
    expectAtTick(run.msAt(QStringLiteral("lost")) - connectedAt, 5);
    EXPECT_EQ(run.events().first(), QStringLiteral("con0"));
    EXPECT_EQ(run.count(QStringLiteral("works")), 0);
    const int lost = run.events().indexOf(QStringLiteral("lost"));
    EXPECT_EQ(run.events().mid(lost - 1, 2),
              (QStringList{QStringLiteral("disconnected"), QStringLiteral("lost")}));
}

// Nothing listens: connecting, then the report that push scan must go off,
// and only after it the failed state, on the refusal itself: with the connect
// wait made a minute long, reported well before the wait would end.
TEST(HeartTiming, RefusedConnectionReportsInOrderWithinTheWait)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();

    constexpr int kLongConnectWaitMs = 60000;
    HeartRun::Options o;
    o.devicePort = port;
    o.connectWaitMs = kLongConnectWaitMs;
    HeartRun run(o);
    run.start();
    ASSERT_TRUE(run.waitFor(QStringLiteral("con1"), kLongConnectWaitMs / 2));
    EXPECT_EQ(run.events(), (QStringList{QStringLiteral("con0"), QStringLiteral("disconnected"),
                                         QStringLiteral("lost"), QStringLiteral("con1")}));
}
