// KivScanner started as a process with push scan switched on ("Yes") for a
// simulated network device: the heartbeat starts about 3 s after start-up and
// announces a listening port, the device's pushes land, pushes from another
// address do not, and a heartbeat gone silent turns push scan off for good.
#include "bytePattern.h"
#include "eventwait.h"
#include "fileLimit.h"
#include "pushProgram.h"
#include "pushStrain.h"
#include "qtPrinters.h"
#include "simpushclient.h"
#include "simpushflood.h"
#include "pushFlood.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSettings>
#include <csignal>

using namespace kivsim;

namespace {

const QString kWarning = QStringLiteral("auto-answer: tip|Push scan service disconnect, service version");

// The time stamp ("2024-01-01 12:00:00.123 ...") of the first log line that
// contains marker; invalid when none.
QDateTime stampOf(const QString &log, const QString &marker)
{
    for (const QString &line : log.split(QLatin1Char('\n')))
        if (line.contains(marker))
            return QDateTime::fromString(line.left(23), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return QDateTime();
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(ProgramPushScan, PushScanSwitchedOnWithYes)
{
    PushProgram run;
    ASSERT_TRUE(run.start());
    const QString &out = run.out;
    const QString &err = run.err;
    const QString &outDir = run.outDir;
    SimHeartServer &heart = run.heart;

    // The heartbeat: about 3 s after start-up, announcing a listening port
    // (not sooner; how much later a busy machine makes it, only the wait
    // bounds).
    ASSERT_TRUE(run.running([&] { return heart.reportCount() >= 1; }, 30000)) << out.toStdString();
    const QDateTime ready = stampOf(out, QStringLiteral("main ui init finish"));
    const QDateTime started = stampOf(out, QStringLiteral("connectedToServer ip 127.0.0.1"));
    ASSERT_TRUE(ready.isValid() && started.isValid()) << out.toStdString();
    EXPECT_GE(ready.msecsTo(started), 2500);
    EXPECT_EQ(heart.acceptedConnections(), 1);
    const int port = heart.lastPushFilePort().toInt();
    EXPECT_GE(port, 1024);
    EXPECT_LE(port, 65535);

    // From the device: lands byte-equal and is listed.
    const QByteArray page = pattern(6000, 1);
    SimPushClient first;
    ASSERT_TRUE(first.start(run.push(QStringLiteral("page.jpg"), page, QStringLiteral("127.0.0.1"))));
    const QString pagePath = outDir + QStringLiteral("/page.jpg");
    ASSERT_TRUE(run.running([&] { return run.saved(QStringLiteral("page.jpg")); }, 15000))
        << out.toStdString();
    EXPECT_EQ(fileBytes(pagePath), page);

    // From another address: closed, nothing written.
    SimPushClient stranger;
    ASSERT_TRUE(stranger.start(run.push(QStringLiteral("stranger.jpg"), page, QStringLiteral("127.0.0.2"))));
    ASSERT_TRUE(run.running([&] { return stranger.isFinished(); }, 15000));
    EXPECT_TRUE(run.running([&] { return out.contains(QStringLiteral("not the push-scan device 127.0.0.1")); }, 5000));
    EXPECT_FALSE(QFile::exists(outDir + QStringLiteral("/stranger.jpg")));

    // Overlapping pushes both land.
    const QByteArray one = pattern(30000, 2);
    const QByteArray two = pattern(25000, 3);
    SimPushClient pushOne;
    SimPushClient pushTwo;
    ASSERT_TRUE(pushOne.start(run.push(QStringLiteral("one.pdf"), one, QStringLiteral("127.0.0.1"))));
    ASSERT_TRUE(pushTwo.start(run.push(QStringLiteral("two.pdf"), two, QStringLiteral("127.0.0.1"))));
    ASSERT_TRUE(run.running(
        [&] {
            return run.saved(QStringLiteral("one.pdf")) && run.saved(QStringLiteral("two.pdf"));
        },
        15000))
        << out.toStdString();
    EXPECT_EQ(fileBytes(outDir + QStringLiteral("/one.pdf")), one);
    EXPECT_EQ(fileBytes(outDir + QStringLiteral("/two.pdf")), two);

    // The heartbeat falls silent: push scan stops, is switched off in the
    // configuration, and the user is warned once.
    heart.setReply(SimHeartReply::silence());
    ASSERT_TRUE(run.running([&] { return err.contains(kWarning); }, 45000)) << err.toStdString();
    QSettings config(run.box.dir() + QStringLiteral("/kivScanConfig.ini"), QSettings::IniFormat);
    EXPECT_EQ(config.value(QStringLiteral("PushScan/OpenPushScan")).toString(), QStringLiteral("No"));
    SimPushClient late;
    ASSERT_TRUE(late.start(run.push(QStringLiteral("late.jpg"), page, QStringLiteral("127.0.0.1"))));
    ASSERT_TRUE(run.running([&] { return late.isFinished(); }, 15000));
    EXPECT_FALSE(late.result().connected);
    // Another heartbeat period: no second warning, the heartbeat is gone.
    run.running([] { return false; }, 6000);
    EXPECT_EQ(err.count(kWarning), 1) << err.toStdString();
    EXPECT_EQ(heart.openConnections(), 0);
}

// A new user's first push: a fresh home without a desktop folder, the
// configuration as shipped with push scan switched on, and the device pushes
// a page. The desktop folder is made and the page stored in it byte for byte.
TEST(ProgramPushScan, ANewUsersFirstPushIsStoredInTheFolderItMakes)
{
    PushProgram run;
    ASSERT_TRUE(run.startShipped());
    ASSERT_TRUE(run.running([&] { return run.heart.reportCount() >= 1; }, 30000)) << run.out.toStdString();
    ASSERT_FALSE(QFileInfo::exists(run.outDir)) << "the folder is there before the push";

    const QByteArray page = pattern(70000, 9);
    SimPushClient first;
    ASSERT_TRUE(first.start(run.push(QStringLiteral("scan.jpg"), page, QStringLiteral("127.0.0.1"))));
    const QString stored = run.outDir + QStringLiteral("/scan.jpg");
    ASSERT_TRUE(run.running([&] { return first.isFinished() && fileBytes(stored).size() == page.size(); }, 15000))
        << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(fileBytes(stored), page);
    EXPECT_TRUE(QFileInfo(run.outDir).isDir());
    EXPECT_EQ(QDir(run.outDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("scan.jpg")});
    EXPECT_EQ(run.program->state(), QProcess::Running);
}

// Under the usual limit of 1024 open files, more connections from the
// device's address than the limit: the program stays alive, closes what it
// cannot read at once, and takes the next push.
TEST(ProgramPushScan, SurvivesMoreConnectionsThanItsFileLimit)
{
    constexpr int kConnections = 1100;
    // The flood holds every connection open at once, in this process.
    if (raiseOwnFileLimit(4096) < rlim_t(kConnections + 300))
        GTEST_SKIP() << "this process may not open " << kConnections << " connections at once";
    PushProgram run;
    ASSERT_TRUE(run.start(1024));
    ASSERT_TRUE(run.running([&] { return run.heart.reportCount() >= 1; }, 30000)) << run.out.toStdString();

    SimFloodPlan plan;
    plan.port = run.heart.lastPushFilePort().toUShort();
    plan.connections = kConnections;
    plan.holdMs = 1500;
    SimPushFlood flood;
    ASSERT_TRUE(flood.start(plan));
    ASSERT_TRUE(run.running([&] { return flood.isFinished(); }, SimPushFlood::kMaxRunMs + 10000));
    EXPECT_EQ(flood.result().opened, kConnections) << flood.result().error.toStdString();
    ASSERT_EQ(run.program->state(), QProcess::Running) << run.err.toStdString();
    EXPECT_TRUE(run.running([&] { return run.out.contains(QStringLiteral("no complete header while it waited")); }, 30000));

    const QByteArray page = pattern(9000, 4);
    SimPushClient after;
    ASSERT_TRUE(after.start(run.push(QStringLiteral("after.jpg"), page, QStringLiteral("127.0.0.1"))));
    ASSERT_TRUE(run.running([&] { return run.saved(QStringLiteral("after.jpg")); }, 20000)) << run.out.toStdString();
    EXPECT_EQ(fileBytes(run.outDir + QStringLiteral("/after.jpg")), page);
    EXPECT_EQ(run.program->state(), QProcess::Running);
    EXPECT_FALSE(run.err.contains(QStringLiteral("Too many open files"))) << run.err.toStdString();
}

namespace {

// The program with its own deadlines, pushed to while connections from the
// device's address try to hold every receiver.
class ProgramPushStrain : public ::testing::TestWithParam<pushStrain::Case>
{
};

} // namespace

TEST_P(ProgramPushStrain, TheDevicesPushesLand)
{
    const pushStrain::Case &c = GetParam();
    if (c.heavy() && pushStrain::kSanitized)
        GTEST_SKIP() << "steady peers measure the host's throughput; a sanitizer build is too slow for them";
    // The holders keep every connection open at once, in this process.
    if (raiseOwnFileLimit(4096) < rlim_t(c.connections + 300))
        GTEST_SKIP() << "this process may not open " << c.connections << " connections at once";
    PushProgram run;
    ASSERT_TRUE(run.start(c.fileLimit));
    ASSERT_TRUE(run.running([&] { return run.heart.reportCount() >= 1; }, 30000)) << run.out.toStdString();
    const pushStrain::Outcome o =
        pushStrain::run(run.heart.lastPushFilePort().toUShort(), run.outDir, c,
                        [&](auto done, int timeoutMs) { return run.running(done, timeoutMs); });
    EXPECT_EQ(pushStrain::shortfalls(c, o), QStringList());
    EXPECT_EQ(run.program->state(), QProcess::Running);
    EXPECT_FALSE(run.err.contains(QStringLiteral("Too many open files"))) << run.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Holders, ProgramPushStrain, ::testing::ValuesIn(pushStrain::holderCases(1100)),
                         [](const ::testing::TestParamInfo<pushStrain::Case> &info) { return info.param.name; });
// Of the peers that announce small files and send them slowly, those that
// would cut a push at a LAN's speed.
INSTANTIATE_TEST_SUITE_P(Places, ProgramPushStrain, ::testing::Values(pushStrain::placeCases().front()),
                         [](const ::testing::TestParamInfo<pushStrain::Case> &info) { return info.param.name; });

// Pushes back to back, each started once the previous one has sent its last
// byte and closed, without waiting for the program: every one lands.
TEST(ProgramPushScan, PushesBackToBackAllLand)
{
    PushProgram run;
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.running([&] { return run.heart.reportCount() >= 1; }, 30000)) << run.out.toStdString();
    SimPushSchedulePlan plan;
    plan.port = run.heart.lastPushFilePort().toUShort();
    plan.outDir = run.outDir;
    plan.pushes = 100;
    plan.everyMs = 0;
    plan.fileBytes = 5000;
    SimPushSchedule schedule;
    ASSERT_TRUE(schedule.start(plan));
    ASSERT_TRUE(run.running([&] { return schedule.isFinished(); }, 120000));
    const SimPushScheduleResult r = schedule.result();
    std::printf("back to back: %d of %d pushes stored, slowest in %lld ms\n", r.stored(), plan.pushes,
                static_cast<long long>(r.slowestStoreMs()));
    EXPECT_EQ(r.stored(), plan.pushes);
}

namespace {

// How the window is closed during the flood.
enum class FloodClose { Signal, CloseButton };

class ProgramPushFloodClose : public ::testing::TestWithParam<FloodClose>
{
};

} // namespace

// Closed while 300 peers on the device's address keep the push host's places
// and waiting room full: the program ends by itself with status 0 and leaves
// no part file of a push in the output folder, whether a signal or the
// window's close button closes it.
TEST_P(ProgramPushFloodClose, EndsWithStatusZeroAndNoPartFile)
{
    if (raiseOwnFileLimit(4096) < rlim_t(pushFlood::kPeers + 300))
        GTEST_SKIP() << "this process may not open 300 connections at once";
    PushProgram run;
    SimPushHolders flood;
    const bool byButton = GetParam() == FloodClose::CloseButton;
    const QString notReady = pushFlood::startFlooded(run, flood, byButton);
    ASSERT_EQ(notReady, QString());
    const QString closeLogged = pushFlood::closeLine();
    if (!byButton)
        ::kill(pid_t(run.program->processId()), SIGTERM);

    // The process must end by itself; the bound is for a hang, the close's
    // own time is measured in bench/.
    ASSERT_TRUE(run.running([&] { return run.program->state() == QProcess::NotRunning; }, 60000))
        << run.out.right(3000).toStdString();
    flood.stop();
    run.out += QString::fromUtf8(run.program->readAll());
    EXPECT_TRUE(run.out.contains(closeLogged)) << run.out.right(3000).toStdString();
    EXPECT_EQ(run.program->exitStatus(), QProcess::NormalExit) << run.err.right(3000).toStdString();
    EXPECT_EQ(run.program->exitCode(), 0) << run.err.right(3000).toStdString();
    EXPECT_EQ(pushFlood::partFiles(run.outDir), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Flood, ProgramPushFloodClose, ::testing::Values(FloodClose::Signal, FloodClose::CloseButton),
                         [](const ::testing::TestParamInfo<FloodClose> &info) {
                             return std::string(info.param == FloodClose::Signal ? "Sigterm" : "CloseButton");
                         });
