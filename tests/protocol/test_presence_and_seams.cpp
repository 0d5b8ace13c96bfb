// The device-presence poller with a stand-in ping, the controller's ping
// stub, and the loopback-only test switches of the device link.
#include "protocolTestSupport.h"

#include "common/wekcommon.h"
#include "protocol/devicePort.h"
#include "protocol/threadScanState.h"
#include "testSeam.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <atomic>

namespace {

// A "ping" first on PATH that answers while the file "up" exists.
class FakePing : public ::testing::Test
{
protected:
    // The temporary folder comes first on PATH, so the fake ping wins, while /usr/bin and /bin
    // still supply sh and the other tools.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedPath = qgetenv("PATH");
        qputenv("PATH", dir.path().toLocal8Bit() + ":/usr/bin:/bin");
        QFile script(dir.filePath(QStringLiteral("ping")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Each run appends its arguments to "calls" and prints a reply line only while "up"
        // exists, so calls() shows the exact arguments of every ping.
        script.write("#!/bin/sh\necho \"$@\" >> '" + dir.filePath(QStringLiteral("calls")).toLocal8Bit()
                     + "'\nif [ -e '" + dir.filePath(QStringLiteral("up")).toLocal8Bit()
                     + "' ]; then echo '64 bytes from x: icmp_seq=1 ttl=64 time=0.05 ms'; fi\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void TearDown() override { qputenv("PATH", savedPath); }

    // Opening the file for writing creates it empty, and removing it takes the device down.
    void setUp(bool up)
    {
        QFile flag(dir.filePath(QStringLiteral("up")));
        if (up) {
            ASSERT_TRUE(flag.open(QIODevice::WriteOnly));
        } else {
            flag.remove();
        }
    }
    QByteArray calls() const
    {
        QFile file(dir.filePath(QStringLiteral("calls")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QByteArray savedPath;
};

TEST_F(FakePing, PresencePollerReportsTheFirstAnswerOnceAndStops)
{
    setUp(true);
    threadScanState poller(QStringLiteral("net;Quelmar.M1.x;127.0.0.5"), nullptr);
    QThread thread;
    poller.moveToThread(&thread);
    std::atomic<int> present{0};
    std::atomic<int> lost{0};
    std::atomic<bool> ended{false};
    // Because the receiver is the poller, the lambda runs on the worker thread; that is why the
    // counters are atomic.
    QObject::connect(&poller, &threadScanState::sendDeviceStatus, &poller,
                     [&](bool status) { status ? ++present : ++lost; });
    QThread *const testThread = QThread::currentThread();
    thread.start();
    // A QObject can only be moved from the thread it lives on, so the move back happens inside the
    // worker once queryScannerStatus returns.
    QMetaObject::invokeMethod(&poller, [&] {
        poller.queryScannerStatus();
        // Back to the test's thread, which destroys it.
        poller.moveToThread(testThread);
        ended = true;
    });
    ASSERT_TRUE(waitUntil([&] { return present == 1; }, 8000));
    poller.stopQuery();
    // Honoured at the start of the next round, after the 10 s pause.
    ASSERT_TRUE(waitUntil([&] { return ended.load(); }, int(threadScanState::kRoundPauseMs) + 10000));
    thread.quit();
    thread.wait();
    EXPECT_EQ(present, 1);
    EXPECT_EQ(lost, 0);
    // Exactly one ping ran, so after the first answer the poller asked no more before it stopped.
    EXPECT_EQ(calls(), QByteArray("-c 2 127.0.0.5\n"));
}

TEST_F(FakePing, ControllerPingCountsAnAnswerOnlyForAnIPv4Address)
{
    wekCommon::setDeviceTestMode(QStringLiteral("yes"));
    protocolClient reachable(QStringLiteral("net;Quelmar.M1.x;127.0.0.5"), nullptr);
    setUp(true);
    EXPECT_TRUE(reachable.bPingOk());
    setUp(false);
    EXPECT_FALSE(reachable.bPingOk());

    setUp(true);
    // The address has an extra argument appended.
    protocolClient hostile(QStringLiteral("net;Quelmar.M1.x;127.0.0.5 -f"), nullptr);
    EXPECT_FALSE(hostile.bPingOk());
    // Both lines come from the reachable controller, so the address with the appended argument
    // never reached ping.
    EXPECT_EQ(calls(), QByteArray("-c 2 127.0.0.5\n-c 2 127.0.0.5\n"));
    // The test mode is global, so it is reset for the tests that follow.
    wekCommon::setDeviceTestMode(QStringLiteral("no"));
}

TEST(DevicePortSwitch, OverrideOnlyForLoopbackDevices)
{
    EXPECT_EQ(kivDevicePort::portFor(QStringLiteral("127.0.0.1")), 16002);
    ASSERT_TRUE(kivDevicePort::setLoopbackOverride(40001));
    EXPECT_EQ(kivDevicePort::portFor(QStringLiteral("127.0.0.1")), 40001);
    EXPECT_EQ(kivDevicePort::portFor(QStringLiteral("127.200.3.4")), 40001);
    for (const char *other : {"192.168.1.20", "10.0.0.1", "128.0.0.1", "localhost", "", "127.0.0.01"})
        EXPECT_EQ(kivDevicePort::portFor(QString::fromLatin1(other)), 16002) << other;
    // 70000 is not a port, so it is refused and the earlier override of 40001 stays.
    EXPECT_FALSE(kivDevicePort::setLoopbackOverride(70000));
    EXPECT_EQ(kivDevicePort::portFor(QStringLiteral("127.0.0.1")), 40001);
    ASSERT_TRUE(kivDevicePort::setLoopbackOverride(0));
    EXPECT_EQ(kivDevicePort::portFor(QStringLiteral("127.0.0.1")), 16002);
}

TEST(DevicePortSwitch, EnvironmentValueMustBeAPort)
{
    logCapture log;
    const struct
    {
        const char *value;
        int port;
    } cases[] = {{"40002", 40002}, {"0", 16002}, {"65536", 16002}, {"12ab", 16002}, {"-5", 16002}};
    for (const auto &c : cases) {
        // Clearing before each case stops a refused value from showing the previous case's 40002.
        kivDevicePort::setLoopbackOverride(0);
        qputenv("KIV_TEST_DEVICE_PORT", c.value);
        testSeam::applyDevicePort();
        EXPECT_EQ(kivDevicePort::portFor(QStringLiteral("127.0.0.1")), c.port) << c.value;
    }
    EXPECT_TRUE(log.contains(QStringLiteral("KIV_TEST_DEVICE_PORT refused")));
    qunsetenv("KIV_TEST_DEVICE_PORT");
    kivDevicePort::setLoopbackOverride(0);
    testSeam::applyDevicePort();
    EXPECT_EQ(kivDevicePort::portFor(QStringLiteral("127.0.0.1")), 16002);
}

TEST(DeviceInfoSwitch, TakenOnlyForANetworkDeviceOnLoopback)
{
    logCapture log;
    const struct
    {
        const char *value;
        bool taken;
    } cases[] = {
        {"net;Quelmar.M1.x;127.0.0.1", true},
        {"net;Quelmar.M1.x;127.10.20.30", true},
        {"net;Quelmar.M1.x;192.168.1.20", false},
        {"net;Quelmar.M1.x;localhost", false},
        {"net;Quelmar.M1.x;127.0.0.1;x", false},
        {"net;;127.0.0.1", false},
        {"linuxUsbScan;Quelmar.M1.x;1a2b&3c4d", false},
        {"", false},
    };
    for (const auto &c : cases) {
        // Presetting the stored device and the manual flag shows whether chosenDevice replaced
        // them. When the value is taken, both the returned info and the stored info become the
        // value and the manual flag is cleared; otherwise everything stays as it was and info is
        // empty.
        wekCommon::setDeviceInfo(QStringLiteral("net;before;127.0.0.2"));
        wekCommon::setDeviceIsManual(true);
        qputenv("KIV_TEST_DEVICE_INFO", c.value);
        QString info;
        EXPECT_EQ(testSeam::chosenDevice(info), c.taken) << c.value;
        EXPECT_EQ(info, c.taken ? QString::fromLatin1(c.value) : QString()) << c.value;
        EXPECT_EQ(wekCommon::getDeviceInfo(),
                  c.taken ? QString::fromLatin1(c.value) : QStringLiteral("net;before;127.0.0.2"))
            << c.value;
        EXPECT_EQ(wekCommon::getDeviceIsManual(), !c.taken) << c.value;
    }
    EXPECT_TRUE(log.contains(QStringLiteral("KIV_TEST_DEVICE_INFO refused")));
    qunsetenv("KIV_TEST_DEVICE_INFO");
    // With the variable unset, no device is taken.
    QString info;
    EXPECT_FALSE(testSeam::chosenDevice(info));
}

} // namespace
