// kiv-pushhost, the program's push host, with its own deadlines, while
// connections from the device's address try to hold every receiver: the
// device's pushes still land, a push at LAN speed is never cut, and a burst
// of pushes is taken in full.
#include "eventwait.h"
#include "fileLimit.h"
#include "pushStrain.h"
#include "simchildoutput.h"
#include "simpushclient.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// kiv-pushhost without a heartbeat, its log thrown away (a strained host logs
// a lot); standard output carries LISTEN and the PUSH lines.
class PushHostProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(out.isValid());
        host.setStandardErrorFile(QProcess::nullDevice());
        const QStringList args{QStringLiteral("--out"), out.path(), QStringLiteral("--no-heart"),
                               QStringLiteral("--lifetime"), QStringLiteral("600")};
        if (underFileLimit()) {
            ChildFileLimit limit(pushStrain::kFileLimit);
            ASSERT_TRUE(limit.isSet());
            host.start(QStringLiteral(KIV_PUSHHOST_EXE), args);
        } else {
            host.start(QStringLiteral(KIV_PUSHHOST_EXE), args);
        }
        port = quint16(kivsim::waitForChildLine(host, "LISTEN ", 10000).toUInt());
        ASSERT_NE(port, 0);
    }
    void TearDown() override
    {
        host.terminate();
        if (!host.waitForFinished(5000))
            host.kill();
        host.waitForFinished(5000);
    }
    virtual bool underFileLimit() const { return false; }

    QTemporaryDir out;
    QProcess host;
    quint16 port = 0;
};

class PushHostStrain : public PushHostProcess, public ::testing::WithParamInterface<pushStrain::Case>
{
protected:
    bool underFileLimit() const override { return GetParam().underFileLimit; }
};

auto eventLoop = [](auto done, int timeoutMs) { return waitUntil(done, timeoutMs); };

} // namespace

TEST_P(PushHostStrain, TheDevicesPushesLand)
{
    if (GetParam().bytesPerSecond > 0 && pushStrain::kSanitized)
        GTEST_SKIP() << "steady peers measure the host's throughput; a sanitizer build is too slow for them";
    // The holders keep every connection open at once, in this process.
    if (GetParam().underFileLimit && raiseOwnFileLimit(4096) < rlim_t(GetParam().connections + 300))
        GTEST_SKIP() << "this process may not open " << GetParam().connections << " connections at once";
    const pushStrain::Outcome o = pushStrain::run(port, out.path(), GetParam(), eventLoop);
    ASSERT_EQ(o.pushes.pushes.size(), pushStrain::kPushes);
    EXPECT_GE(o.pushes.pushes.first().storedMs, 0) << "the first push was not stored within 15 s";
    EXPECT_GE(o.pushes.stored(), pushStrain::kMustStore);
    EXPECT_GE(o.holders.opened, GetParam().connections);
    EXPECT_EQ(o.strays, QStringList()) << "left under a page name, or not cleared away";
    if (GetParam().lanPush) {
        EXPECT_TRUE(o.lanLandedWhole) << "the push at a LAN's speed was not stored whole";
        EXPECT_FALSE(o.lanPartialUnderItsName) << "the file stood under its name before it was complete";
    }
    EXPECT_EQ(host.state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(Holders, PushHostStrain, ::testing::ValuesIn(pushStrain::cases(1000)),
                         [](const ::testing::TestParamInfo<pushStrain::Case> &info) { return info.param.name; });

// Pushes back to back, each started once the previous one has sent its last
// byte and closed, without waiting for the host: every one lands.
TEST_F(PushHostProcess, PushesBackToBackAllLand)
{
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

// A device on a LAN sends a 200 MiB file at 1 MB/s (over three minutes)
// while 16 connections with valid headers for 1 GiB dribble and reconnect,
// each waiting to take the place of a slow receiver: the push is never taken
// for a slow one, and lands whole. Until it is complete nothing stands under
// its name.
TEST_F(PushHostProcess, APushAtLanSpeedIsNeverCutWhileDrippersPress)
{
    pushStrain::LanPush lan;
    ASSERT_TRUE(lan.prepare());
    kivsim::SimHoldPlan hold;
    hold.port = port;
    hold.mode = kivsim::SimHoldPlan::Mode::SlowFile;
    hold.connections = 16;
    hold.dripEveryMs = 4000;
    hold.dripBytes = 20 * 1024;
    hold.announcedBytes = qint64(1) << 30;
    hold.runMs = 330000;
    kivsim::SimPushHolders holders;
    ASSERT_TRUE(holders.start(hold));
    waitUntil([&] { return holders.openNow() >= hold.connections; }, 5000);

    ASSERT_TRUE(lan.start(port, out.path()));
    const bool landed = waitUntil([&] { return lan.look(); }, pushStrain::LanPush::kWithinMs);
    holders.stop();
    ASSERT_TRUE(lan.device.wait(10000));
    lan.print();
    EXPECT_TRUE(lan.device.result().complete) << lan.device.result().error.toStdString();
    ASSERT_TRUE(landed);
    EXPECT_FALSE(lan.partialUnderItsName) << "the file stood under its name before it was complete";
    EXPECT_GT(lan.largestHidden, pushStrain::LanPush::kFileBytes / 2)
        << "the transfer was not seen under its temporary name";
    EXPECT_TRUE(lan.landedWhole());
    EXPECT_TRUE(waitUntil([&] { return holders.isFinished(); }, 10000));
}
