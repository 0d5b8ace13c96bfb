// The heartbeat against the simulated device's heartbeat server, with a short
// tick: which answers keep it alive, which count as silence, stopping, the
// reported port, and the test port switch.
#include "eventwait.h"
#include "heartrun.h"
#include "simheartserver.h"

#include "pushScan/thTcpHeart.h"

#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>

using namespace kivsim;

namespace {

// A 100 ms tick makes the 40-tick runs below take 4 s.
constexpr int kTickMs = 100;
constexpr int kConnectWaitMs = 2000;

// Points the heartbeat at the simulated device's port, with a 2 s connect wait and the short tick.
HeartRun::Options shortRun(quint16 port)
{
    HeartRun::Options o;
    o.devicePort = port;
    o.connectWaitMs = kConnectWaitMs;
    o.tickMs = kTickMs;
    return o;
}

// Lets each case change a few fields of a default reply inline.
SimHeartReply reply(std::function<void(SimHeartReply &)> change)
{
    SimHeartReply r;
    change(r);
    return r;
}

// keepsAlive says whether the device answering with this reply should keep the link up.
struct AnswerCase
{
    const char *name;
    SimHeartReply reply;
    bool keepsAlive;
};

// Makes gtest print the case name instead of the struct's raw bytes.
void PrintTo(const AnswerCase &c, std::ostream *os)
{
    *os << c.name;
}

class HeartAnswers : public ::testing::TestWithParam<AnswerCase>
{
};

} // namespace

// 40 ticks without loss (the protocol's 40 s is 8): an answer resets the
// count every time. Answers the reader cannot decode count as silence: the
// link is lost after exactly four reports, each arrival still reported.
TEST_P(HeartAnswers, KeepAliveOrLoss)
{
    const AnswerCase &c = GetParam();
    SimHeartServer device;
    ASSERT_TRUE(device.start());
    device.setReply(c.reply);
    HeartRun run(shortRun(device.port()));
    run.start();

    if (c.keepsAlive) {
        // The bounds are loose on purpose: over 40 ticks, at least 20 reports and 10 "works"
        // events leave room for a slow machine.
        runEventsFor(40 * kTickMs);
        EXPECT_EQ(run.count(QStringLiteral("lost")), 0) << run.events().join(',').toStdString();
        EXPECT_GE(device.reportCount(), 20);
        EXPECT_GE(run.count(QStringLiteral("works")), 10);
    } else {
        // The link must be lost within 40 ticks after exactly four reports; three more ticks then
        // show that the reports stop.
        ASSERT_TRUE(run.waitFor(QStringLiteral("lost"), 40 * kTickMs)) << run.events().join(',').toStdString();
        EXPECT_EQ(device.reportCount(), 4);
        runEventsFor(3 * kTickMs);
        EXPECT_EQ(device.reportCount(), 4); // nothing after the loss
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, HeartAnswers,
    ::testing::Values(
        AnswerCase{"Plain", SimHeartReply(), true},
        AnswerCase{"JunkThenInverted",
                   reply([](SimHeartReply &r) { r.junkBefore = QByteArray("\x00\x13", 2); r.encoding = 1; }), true},
        AnswerCase{"SplitAcrossArrivals", reply([](SimHeartReply &r) { r.splitAt = 7; r.splitDelayMs = 30; }), true},
        AnswerCase{"ExtraBytesAfterJson", reply([](SimHeartReply &r) { r.extraBytes = 3; }), true},
        AnswerCase{"WrongTrailer", reply([](SimHeartReply &r) { r.wrongTrailer = true; }), true},
        AnswerCase{"TwoRepliesAtOnce", reply([](SimHeartReply &r) { r.copies = 2; }), true},
        AnswerCase{"Silence", SimHeartReply::silence(), false},
        AnswerCase{"Encoding2", reply([](SimHeartReply &r) { r.encoding = 2; }), false},
        AnswerCase{"TotalBelowHeader", reply([](SimHeartReply &r) { r.totalOverride = 5; }), false},
        AnswerCase{"TotalOf4GiB", reply([](SimHeartReply &r) { r.totalOverride = 0xFFFFFFF0; }), false}),
    [](const ::testing::TestParamInfo<AnswerCase> &info) { return std::string(info.param.name); });

TEST(HeartLink, EveryArrivalReportsThatTheHeartbeatWorks)
{
    SimHeartServer device;
    ASSERT_TRUE(device.start());
    // An encoding-2 answer cannot be decoded, so it leads to a loss, yet each of its four arrivals
    // still raises "works".
    device.setReply(reply([](SimHeartReply &r) { r.encoding = 2; }));
    HeartRun run(shortRun(device.port()));
    run.start();
    ASSERT_TRUE(run.waitFor(QStringLiteral("lost"), 40 * kTickMs));
    // Four undecodable answers: four arrivals, each one reported.
    EXPECT_EQ(run.count(QStringLiteral("works")), 4);
}

TEST(HeartLink, StopEndsReportsWithoutALossReport)
{
    SimHeartServer device;
    ASSERT_TRUE(device.start());
    HeartRun run(shortRun(device.port()));
    run.start();
    // Two reports show the link is up before stop() is called.
    ASSERT_TRUE(device.waitForReports(2, 5000));
    run.stop();
    // Two ticks let a report already under way arrive; the count after them is the baseline for
    // the next six ticks.
    runEventsFor(2 * kTickMs);
    const int reports = device.reportCount();
    runEventsFor(6 * kTickMs);
    EXPECT_EQ(device.reportCount(), reports);
    EXPECT_EQ(run.count(QStringLiteral("lost")), 0);
    // The long wait covers the time the device needs to notice that the socket has closed.
    EXPECT_TRUE(waitUntil([&] { return device.openConnections() == 0; }, 20000));
}

TEST(HeartLink, StopBeforeConnectingDoesNothing)
{
    HeartRun::Options o;
    HeartRun run(o);
    run.start(false);
    run.stop();
    runEventsFor(200);
    // Stopping straight after start() leaves no event at all, not even a loss.
    EXPECT_TRUE(run.events().isEmpty());
}

TEST(HeartLink, PortNeverSetIsReportedAsEmptyText)
{
    SimHeartServer device;
    ASSERT_TRUE(device.start());
    HeartRun::Options o = shortRun(device.port());
    // With setPort off, the body still carries PushFilePort, as an empty string, and has exactly
    // three keys.
    o.setPort = false;
    HeartRun run(o);
    run.start();
    ASSERT_TRUE(device.waitForReports(1, 5000));
    const QJsonObject body = device.reports().first().frame.jsonObject();
    ASSERT_TRUE(body.value(QStringLiteral("PushFilePort")).isString());
    EXPECT_EQ(body.value(QStringLiteral("PushFilePort")).toString(), QString());
    EXPECT_EQ(body.keys().size(), 3);
}

TEST(HeartLink, TestPortSwitchReplacesTheDefault)
{
    SimHeartServer device;
    ASSERT_TRUE(device.start());
    // The options ask for port 0, so the only way the reports can reach this device is through the
    // environment variable.
    qputenv("KIV_TEST_HEART_PORT", QByteArray::number(device.port()));
    HeartRun::Options o = shortRun(0);
    HeartRun run(o);
    run.start();
    EXPECT_TRUE(device.waitForReports(1, 5000));
    // EXPECT_TRUE does not return on failure, so the variable is always cleared before later tests
    // run.
    qunsetenv("KIV_TEST_HEART_PORT");
}

TEST(HeartLink, BadTestPortKeepsTheDefault)
{
    // 15998 is the default. Zero, non-numbers, values over 65535, negatives and empty text each
    // leave it in place.
    EXPECT_EQ(thTcpHeart(QStringLiteral("127.0.0.1")).devicePortInUse(), 15998);
    for (const char *bad : {"0", "abc", "70000", "-5", ""}) {
        qputenv("KIV_TEST_HEART_PORT", bad);
        EXPECT_EQ(thTcpHeart(QStringLiteral("127.0.0.1")).devicePortInUse(), 15998) << bad;
    }
    qunsetenv("KIV_TEST_HEART_PORT");
}
