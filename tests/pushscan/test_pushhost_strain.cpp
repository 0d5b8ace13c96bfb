// kiv-pushhost, the program's push host, with its own deadlines, while
// connections from the device's address try to hold every receiver: the
// device's pushes still land, a push at LAN speed is never cut, places are
// shared by what peers do and follow the limit of open files, and a burst of
// pushes is taken in full.
#include "eventwait.h"
#include "fileLimit.h"
#include "pushStrain.h"
#include "qtPrinters.h"
#include "simchildoutput.h"
#include "simpushclient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Connections the test process holds besides the peers.
constexpr rlim_t kOwnHandles = 300;
// Below this many file bytes a second a receiver gives way to a waiting push.
constexpr qint64 kPace = 256 * 1024;

// kiv-pushhost without a heartbeat, its log in a file of the test's own
// folder (a strained host logs a lot); standard output carries LISTEN and
// the PUSH lines.
class PushHostProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(out.isValid());
        ASSERT_TRUE(logDir.isValid());
    }
    void TearDown() override
    {
        host.terminate();
        if (!host.waitForFinished(5000))
            host.kill();
        host.waitForFinished(5000);
    }

    // Starts the host with `fileLimit` open files (0: this process's), its
    // log kept when asked.
    void startHost(rlim_t fileLimit = 0, bool keepLog = false)
    {
        host.setStandardErrorFile(keepLog ? logPath() : QProcess::nullDevice());
        const QStringList args{QStringLiteral("--out"), out.path(), QStringLiteral("--no-heart"),
                               QStringLiteral("--lifetime"), QStringLiteral("600")};
        if (fileLimit > 0) {
            ChildFileLimit limit(fileLimit);
            ASSERT_TRUE(limit.isSet());
            host.start(QStringLiteral(KIV_PUSHHOST_EXE), args);
        } else {
            host.start(QStringLiteral(KIV_PUSHHOST_EXE), args);
        }
        port = quint16(kivsim::waitForChildLine(host, "LISTEN ", 10000).toUInt());
        ASSERT_NE(port, 0);
    }

    QString logPath() const { return logDir.filePath(QStringLiteral("host.log")); }
    QStringList logLines(const QString &containing) const
    {
        QStringList lines;
        QFile log(logPath());
        if (!log.open(QIODevice::ReadOnly))
            return lines;
        while (!log.atEnd()) {
            const QString line = QString::fromUtf8(log.readLine());
            if (line.contains(containing))
                lines << line.trimmed();
        }
        return lines;
    }

    // The hidden temporary files of the transfers under way.
    int temporaries() const
    {
        return QDir(out.path()).entryList({QStringLiteral(".kivpush-*.part")}, QDir::Files | QDir::Hidden).size();
    }

    QTemporaryDir out;
    QTemporaryDir logDir;
    QProcess host;
    quint16 port = 0;
};

class PushHostStrain : public PushHostProcess, public ::testing::WithParamInterface<pushStrain::Case>
{
};

auto eventLoop = [](auto done, int timeoutMs) { return waitUntil(done, timeoutMs); };

// The rates in the host's log lines of receivers that gave their place to a
// waiting push because they measured below the pace.
QList<qint64> belowPaceRates(const QStringList &lines)
{
    static const QRegularExpression measured(QStringLiteral("it measures (\\d+) file bytes/s"));
    QList<qint64> rates;
    for (const QString &line : lines) {
        const QRegularExpressionMatch m = measured.match(line);
        if (m.hasMatch())
            rates << m.captured(1).toLongLong();
    }
    return rates;
}

} // namespace

TEST_P(PushHostStrain, TheDevicesPushesLand)
{
    const pushStrain::Case &c = GetParam();
    if (c.heavy() && pushStrain::kSanitized)
        GTEST_SKIP() << "steady peers measure the host's throughput; a sanitizer build is too slow for them";
    // The holders keep every connection open at once, in this process.
    if (raiseOwnFileLimit(4096) < rlim_t(c.connections) + kOwnHandles)
        GTEST_SKIP() << "this process may not open " << c.connections << " connections at once";
    // Peers that all send below the pace: each receiver that gave way to a
    // push did so for that, and the host's log says so with the rate it
    // measured.
    const bool belowPace = c.bytesPerSecond > 0 && c.bytesPerSecond < kPace;
    startHost(c.fileLimit, belowPace);
    const pushStrain::Outcome o = pushStrain::run(port, out.path(), c, eventLoop);
    EXPECT_EQ(pushStrain::shortfalls(c, o), QStringList());
    EXPECT_EQ(host.state(), QProcess::Running);
    if (!belowPace)
        return;
    const QStringList gaveWay = logLines(QStringLiteral("gave way to a waiting push"));
    const QList<qint64> rates = belowPaceRates(gaveWay);
    ASSERT_FALSE(rates.isEmpty()) << "nobody gave way to a push";
    EXPECT_EQ(rates.size(), gaveWay.size()) << gaveWay.join(QLatin1Char('\n')).toStdString();
    // What a peer sent while it waited comes at once when it gets its place:
    // at most its whole small file, over at least the quarter second the
    // host lets a new file run before it first judges it (a busy machine
    // judges it at any moment after that).
    for (const qint64 rate : rates)
        EXPECT_LE(rate, c.announcedBytes * 4) << "measured for a peer that sends " << c.bytesPerSecond << " bytes/s";
    EXPECT_TRUE(gaveWay.first().contains(QStringLiteral("below the pace of %1 bytes/s (peer 127.0.0.1 port ").arg(kPace)))
        << gaveWay.first().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Holders, PushHostStrain, ::testing::ValuesIn(pushStrain::holderCases(1000)),
                         [](const ::testing::TestParamInfo<pushStrain::Case> &info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Places, PushHostStrain, ::testing::ValuesIn(pushStrain::placeCases()),
                         [](const ::testing::TestParamInfo<pushStrain::Case> &info) { return info.param.name; });

// The host reads as many pushes at once as its limit of open files leaves
// room for: two handles each after 350 kept for the rest, at least 16 and at
// most 256. Under a limit that gives 256 places, 255 steady peers and then
// the device's push are all read at once, nobody giving way; under lower
// limits the same peers get only as many places as those limits give.
TEST_F(PushHostProcess, PlacesFollowTheLimitOfOpenFiles)
{
    constexpr int kPeers = 255;
    if (raiseOwnFileLimit(4096) < rlim_t(kPeers) + kOwnHandles)
        GTEST_SKIP() << "this process may not open " << kPeers << " connections at once";
    const struct
    {
        rlim_t limit;
        int places;
    } cases[] = {{1024, 256}, {512, 81}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.limit);
        startHost(c.limit);
        // Steady below the pace, far above the minimum rate, never ending.
        kivsim::SimHoldPlan hold;
        hold.port = port;
        hold.mode = kivsim::SimHoldPlan::Mode::SlowFile;
        hold.connections = kPeers;
        hold.announcedBytes = pushStrain::kGiB;
        hold.bytesPerSecond = 16000;
        hold.runMs = 60000;
        kivsim::SimPushHolders peers;
        ASSERT_TRUE(peers.start(hold));
        const int expected = qMin(kPeers, c.places);
        int most = 0;
        waitUntil(
            [&] {
                most = qMax(most, temporaries());
                return most >= expected;
            },
            20000);
        // A while longer: no more places than that are given.
        QElapsedTimer watch;
        watch.start();
        waitUntil(
            [&] {
                most = qMax(most, temporaries());
                return watch.elapsed() > 2000;
            },
            5000);
        EXPECT_EQ(most, expected);

        kivsim::SimPushClient device;
        kivsim::SimPushPlan push;
        push.port = port;
        push.json = kivsim::SimPushPlan::fileNameJson(QStringLiteral("device.pdf"));
        push.data = QByteArray(30000, 'd');
        ASSERT_TRUE(device.start(push));
        const QString pushed = QString::fromUtf8(kivsim::waitForChildLine(host, "PUSH ", 15000));
        EXPECT_EQ(pushed, QDir(out.path()).filePath(QStringLiteral("device.pdf")));
        peers.stop();
        ASSERT_TRUE(peers.wait(15000));
        if (c.places > kPeers) {
            EXPECT_EQ(peers.result().closedByPeer, 0) << "a peer gave way though a place was free";
        }
        TearDown();
        QFile::remove(pushed);
    }
}

// Pushes back to back, each started once the previous one has sent its last
// byte and closed, without waiting for the host: every one lands.
TEST_F(PushHostProcess, PushesBackToBackAllLand)
{
    startHost();
    kivsim::SimPushSchedulePlan plan;
    plan.port = port;
    plan.outDir = out.path();
    plan.pushes = 100;
    plan.everyMs = 0;
    plan.fileBytes = 5000;
    kivsim::SimPushSchedule schedule;
    ASSERT_TRUE(schedule.start(plan));
    ASSERT_TRUE(waitUntil([&] { return schedule.isFinished(); }, 120000));
    const kivsim::SimPushScheduleResult r = schedule.result();
    std::printf("back to back: %d of %d pushes stored, slowest in %lld ms\n", r.stored(), plan.pushes,
                static_cast<long long>(r.slowestStoreMs()));
    EXPECT_EQ(r.stored(), plan.pushes);
    for (int i = 0; i < r.pushes.size(); ++i)
        EXPECT_TRUE(r.pushes[i].sent) << i << ": " << r.pushes[i].error.toStdString();
}

// A device on a LAN sends a file at 1 MB/s (a quarter minute) while 16
// connections with valid headers for 1 GiB dribble and reconnect, each
// waiting to take the place of a slow receiver: the push is never taken for
// a slow one, and lands whole. Until it is complete nothing stands under its
// name, and it is seen under its temporary name meanwhile.
TEST_F(PushHostProcess, APushAtLanSpeedIsNeverCutWhileDrippersPress)
{
    startHost();
    pushStrain::LanPush lan(pushStrain::kTestLanPushBytes);
    ASSERT_TRUE(lan.prepare());
    kivsim::SimHoldPlan hold;
    hold.port = port;
    hold.mode = kivsim::SimHoldPlan::Mode::SlowFile;
    hold.connections = 16;
    hold.dripEveryMs = 4000;
    hold.dripBytes = 20 * 1024;
    hold.announcedBytes = pushStrain::kGiB;
    hold.runMs = lan.withinMs() + 30000;
    kivsim::SimPushHolders holders;
    ASSERT_TRUE(holders.start(hold));
    waitUntil([&] { return holders.openNow() >= hold.connections; }, 5000);

    ASSERT_TRUE(lan.start(port, out.path()));
    const bool landed = waitUntil([&] { return lan.look(); }, lan.withinMs());
    holders.stop();
    ASSERT_TRUE(lan.device.wait(10000));
    lan.print();
    EXPECT_TRUE(lan.device.result().complete) << lan.device.result().error.toStdString();
    ASSERT_TRUE(landed);
    EXPECT_FALSE(lan.partialUnderItsName) << "the file stood under its name before it was complete";
    EXPECT_GT(lan.largestHidden, lan.fileBytes / 2) << "the transfer was not seen under its temporary name";
    EXPECT_TRUE(lan.landedWhole());
    EXPECT_TRUE(waitUntil([&] { return holders.isFinished(); }, 10000));
}
