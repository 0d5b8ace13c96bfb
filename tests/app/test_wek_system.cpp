// System probes, ping and waits of wekCommon.
#include "common/systemProbe.h"
#include "common/wekcommon.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

// Checks the kivprobe helpers (system type from product and kernel text, Kylin and Loongson
// checks, dotted IPv4 validation, ping output parsing and the wake-on-LAN packet), then
// wekCommon::isPingOk and kivSleepMs. The ping tests put a temporary directory first on PATH and
// write a shell script named ping into it. The script logs each argument it gets and then runs a
// body chosen by the test. From that log a test can read both the arguments isPingOk passed and
// whether ping ran at all. TearDown puts the saved PATH back after each fixture test.
TEST(SystemProbe, SystemTypeFromProductAndKernel)
{
    // The rows show that the kernel text can change the result for one product: Astra Linux 1.7
    // gives 7 with 6.1.50-1-generic and with 5.16.0, but 4 with 5.15.0-70. Products that mention
    // Ubuntu give 0, 1 or 3 depending on the rest of the text.
    const struct
    {
        const char *product;
        const char *kernel;
        int type;
    } cases[] = {
        {"Windows 10", "", 0},
        {"Kylin V10 (Ubuntu based)", "", 1},
        {"Ubuntu on Windows", "", 0},
        {"UnionTech OS Desktop 20", "4.19.0", 2},
        {"Ubuntu 22.04.3 LTS", "6.5.0", 3},
        {"Astra Linux 1.7", "6.1.50-1-generic", 7},
        {"Astra Linux 1.7", "5.15.0-70", 4},
        {"Astra Linux 1.7", "5.16.0", 7},
        {"Debian GNU/Linux 12 (bookworm)", "6.1.0", 0},
    };
    for (const auto &c : cases) {
        // Product and kernel go into the failure message so a failing row can be identified.
        EXPECT_EQ(kivprobe::systemTypeFor(QString::fromLatin1(c.product), QString::fromLatin1(c.kernel)),
                  c.type)
            << c.product << " / " << c.kernel;
    }
}

TEST(SystemProbe, KylinAndLoongsonChecks)
{
    EXPECT_TRUE(kivprobe::isKylinV10Sp1For(QStringLiteral("Kylin V10 SP1"), QStringLiteral("5.4.18")));
    // SP1 can be recognised from the kernel text alone when the product name lacks it.
    EXPECT_TRUE(kivprobe::isKylinV10Sp1For(QStringLiteral("Kylin V10"), QStringLiteral("5.4.18-20201125")));
    EXPECT_FALSE(kivprobe::isKylinV10Sp1For(QStringLiteral("kylin V10 SP1"), QStringLiteral("5.4.18")));
    EXPECT_TRUE(kivprobe::isLoongarchFor(QStringLiteral("UnionTech OS 20"), QStringLiteral("4.19.0-loongson-3")));
    EXPECT_FALSE(kivprobe::isLoongarchFor(QStringLiteral("UnionTech OS 20"), QStringLiteral("4.19.0-LOONGSON")));
    EXPECT_FALSE(kivprobe::isLoongarchFor(QStringLiteral("Ubuntu"), QStringLiteral("loongson")));
}

TEST(SystemProbe, OnlyDottedIPv4AddressesAreAccepted)
{
    for (const char *good : {"127.0.0.1", "0.0.0.0", "255.255.255.255", "192.168.1.5"})
        EXPECT_TRUE(kivprobe::isDottedIPv4(QString::fromLatin1(good))) << good;
    // The rejected set covers out-of-range octets, wrong part counts, leading zeros, surrounding
    // spaces, signs, empty parts, host names, IPv6 and text with shell or option syntax.
    for (const char *bad : {"", "256.1.1.1", "1.2.3", "1.2.3.4.5", "01.2.3.4", "1.2.3.4 ", " 1.2.3.4",
                            "-c 1", "1.2.3.4;id", "$(id)", "localhost", "::1", "1.2.3.a", "+1.2.3.4",
                            "1..2.3", "1.2.3.1000"})
        EXPECT_FALSE(kivprobe::isDottedIPv4(QString::fromLatin1(bad))) << bad;
}

TEST(SystemProbe, PingOutputNeedsTtlAndMs)
{
    EXPECT_TRUE(kivprobe::pingAnswered("64 bytes from 10.0.0.1: icmp_seq=1 ttl=64 time=0.05 ms"));
    // This line contains "ms" (in "1001ms") but no "ttl=", so it is not an answer.
    EXPECT_FALSE(kivprobe::pingAnswered("2 packets transmitted, 0 received, 100% packet loss, time 1001ms"));
    EXPECT_FALSE(kivprobe::pingAnswered(""));
}

TEST(SystemProbe, WakeOnLanPacket)
{
    const QByteArray packet = kivprobe::wakeOnLanPacket(QStringLiteral("01:23:45:67:89:AB"));
    // 102 = 6 bytes of 0xFF followed by the 6-byte address repeated 16 times (6 + 16 × 6).
    ASSERT_EQ(packet.size(), 102);
    EXPECT_EQ(packet.left(6), QByteArray(6, char(0xFF)));
    const QByteArray address = QByteArray::fromHex("0123456789AB");
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(packet.mid(6 + 6 * i, 6), address);
    // Only six colon-separated hex pairs are accepted; dashes, five pairs or a non-hex digit each
    // give an empty array.
    EXPECT_TRUE(kivprobe::wakeOnLanPacket(QStringLiteral("01-23-45-67-89-AB")).isEmpty());
    EXPECT_TRUE(kivprobe::wakeOnLanPacket(QStringLiteral("01:23:45:67:89")).isEmpty());
    EXPECT_TRUE(kivprobe::wakeOnLanPacket(QStringLiteral("0G:23:45:67:89:AB")).isEmpty());
}

// A stand-in "ping" first on PATH records how it was called; nothing leaves the machine.
class FakePingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedPath = qgetenv("PATH");
        // The temporary directory comes first, so its ping is found before the system one;
        // /usr/bin and /bin stay on PATH so that commands the script runs, such as sleep, still
        // resolve.
        qputenv("PATH", dir.path().toLocal8Bit() + ":/usr/bin:/bin");
    }
    void TearDown() override { qputenv("PATH", savedPath); }

    void writePing(const QByteArray &body)
    {
        QFile script(dir.filePath(QStringLiteral("ping")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Each argument goes on its own line in args.txt before the body runs, so the file exists
        // only if ping was started.
        script.write("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" + argsPath().toLocal8Bit()
                     + "'\n" + body + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString argsPath() const { return dir.filePath(QStringLiteral("args.txt")); }
    QByteArray recordedArgs() const
    {
        QFile file(argsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QByteArray savedPath;
};

TEST_F(FakePingTest, AnsweringAddressIsPingedTwiceAsOneArgument)
{
    writePing("echo '64 bytes from 10.1.2.3: icmp_seq=1 ttl=64 time=0.04 ms'");
    EXPECT_TRUE(wekCommon::isPingOk(QStringLiteral("10.1.2.3")));
    // Exactly three separate arguments: -c, 2 and the address.
    EXPECT_EQ(recordedArgs(), QByteArray("-c\n2\n10.1.2.3\n"));
}

TEST_F(FakePingTest, SilentAddressIsNotOk)
{
    writePing("echo '2 packets transmitted, 0 received, 100% packet loss, time 1001ms'");
    EXPECT_FALSE(wekCommon::isPingOk(QStringLiteral("10.1.2.4")));
}

TEST_F(FakePingTest, AnythingButAnIPv4AddressNeverRunsPing)
{
    writePing("echo 'ttl=64 time=1 ms'");
    for (const char *bad : {"10.0.0.1 -f", "10.0.0.1;id", "$(id)", "example.com", "-c 1 10.0.0.1", ""}) {
        EXPECT_FALSE(wekCommon::isPingOk(QString::fromLatin1(bad))) << bad;
        // args.txt never appears, so ping was not launched for any of these inputs, even though
        // its body would have reported an answer.
        EXPECT_FALSE(QFile::exists(argsPath())) << bad;
    }
}

TEST_F(FakePingTest, HangingPingIsStopped)
{
    // exec replaces the shell with a 60-second sleep, so isPingOk has to give up on the process
    // and return false.
    writePing("exec sleep 60");
    EXPECT_FALSE(wekCommon::isPingOk(QStringLiteral("10.1.2.5")));
}

TEST(WekWait, SleepDeliversQueuedEventsAndAcceptsNegativeTime)
{
    bool delivered = false;
    QTimer::singleShot(0, [&delivered] { delivered = true; });
    wekCommon::kivSleepMs(0);
    EXPECT_TRUE(delivered);

    delivered = false;
    QTimer::singleShot(0, [&delivered] { delivered = true; });
    wekCommon::kivSleepMs(-5);
    EXPECT_TRUE(delivered);
}
