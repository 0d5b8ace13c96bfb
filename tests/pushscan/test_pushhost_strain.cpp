// kiv-pushhost, the program's push host, with its own deadlines, while
// connections from the device's address try to hold every receiver: the
// device's pushes still land, and a burst of pushes is taken in full.
#include "eventwait.h"
#include "pushStrain.h"
#include "simchildoutput.h"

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
        host.start(QStringLiteral(KIV_PUSHHOST_EXE),
                   {QStringLiteral("--out"), out.path(), QStringLiteral("--no-heart"), QStringLiteral("--lifetime"),
                    QStringLiteral("300")});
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

    QTemporaryDir out;
    QProcess host;
    quint16 port = 0;
};

class PushHostStrain : public PushHostProcess, public ::testing::WithParamInterface<pushStrain::Case>
{
};

auto eventLoop = [](auto done, int timeoutMs) { return waitUntil(done, timeoutMs); };

} // namespace

TEST_P(PushHostStrain, TheDevicesPushesLand)
{
    const pushStrain::Outcome o = pushStrain::run(port, out.path(), GetParam(), eventLoop);
    ASSERT_EQ(o.pushes.pushes.size(), pushStrain::kPushes);
    EXPECT_GE(o.pushes.pushes.first().storedMs, 0) << "the first push was not stored within 15 s";
    EXPECT_GE(o.pushes.stored(), 9);
    EXPECT_GE(o.holders.opened, GetParam().connections);
    EXPECT_EQ(host.state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(Holders, PushHostStrain, ::testing::ValuesIn(pushStrain::kCases),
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
