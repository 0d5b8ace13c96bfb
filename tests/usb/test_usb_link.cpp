// The libusb link: the id-matching rule, behaviour with no device present,
// the hot-plug service's start and prompt stop, and the read loop's rules
// (first data wins, exit flag, read limit) through a scripted device.
#include "usbtestaccess.h"
#include "usbeventhandler.h"

#include <atomic>
#include <thread>
#include <QPointer>
#include <QThread>
#include <gtest/gtest.h>
#include <libusb.h>

namespace {

struct IdCase {
    const char *vendorText;
    const char *productText;
    quint16 vid;
    quint16 pid;
    bool matches;
};

void PrintTo(const IdCase &c, std::ostream *os)
{
    *os << c.vendorText << "&" << c.productText;
}

class UsbIdMatching : public ::testing::TestWithParam<IdCase> {};

TEST_P(UsbIdMatching, FollowsTheVendorAndProductRule)
{
    const IdCase &c = GetParam();
    EXPECT_EQ(UsbComm::idsMatch(QString::fromLatin1(c.vendorText), QString::fromLatin1(c.productText), c.vid, c.pid),
              c.matches)
        << c.vendorText << " & " << c.productText;
}

INSTANTIATE_TEST_SUITE_P(
    Table, UsbIdMatching,
    ::testing::Values(
        // The vendor test ignores case and looks for a substring.
        IdCase{"1a2b", "3c4d", 0x1A2B, 0x3C4D, true}, IdCase{"1A2B", "3c4d", 0x1A2B, 0x3C4D, true},
        IdCase{"VID_1A2B", "PID_3c4d", 0x1A2B, 0x3C4D, true}, IdCase{"0x1a2b", "0x3c4d", 0x1A2B, 0x3C4D, true},
        IdCase{"xx1a2bxx", "yy3c4dyy", 0x1A2B, 0x3C4D, true},
        // The product test is case-sensitive: hex letters must be lower case.
        IdCase{"VID_1A2B", "PID_3C4D", 0x1A2B, 0x3C4D, false}, IdCase{"1a2b", "3C4D", 0x1A2B, 0x3C4D, false},
        IdCase{"VID_1A2B", "PID_1234", 0x1A2B, 0x1234, true}, IdCase{"vid_1a2b", "1234", 0x1A2B, 0x1234, true},
        // Ids are compared as 4 zero-padded digits.
        IdCase{"00AB", "0012", 0x00AB, 0x0012, true}, IdCase{"ab", "12", 0x00AB, 0x0012, false},
        // Empty texts match nothing; other ids do not match.
        IdCase{"", "3c4d", 0x1A2B, 0x3C4D, false}, IdCase{"1a2b", "", 0x1A2B, 0x3C4D, false},
        IdCase{"1a2b", "3c4e", 0x1A2B, 0x3C4D, false}, IdCase{"1a2c", "3c4d", 0x1A2B, 0x3C4D, false}));

TEST(UsbIdText, IsFourLowerCaseHexDigits)
{
    EXPECT_EQ(UsbComm::idText(0x1A2B), "1a2b");
    EXPECT_EQ(UsbComm::idText(0x000F), "000f");
}

// Ids that no real device carries, so the real libusb finds nothing.
const QString NoSuchDevice = QStringLiteral("fffe&fffd");

TEST(UsbNoDevice, ConnectFailsCleanlyAndDisconnectIsHarmless)
{
    QString id = NoSuchDevice, ip;
    KivMfpClinet client(id, ip, 0, 0, 0);
    EXPECT_FALSE(client.ConnectDevice());
    EXPECT_FALSE(client.IsConnected());
    EXPECT_EQ(client.getWinUsbHandlePath(), "&");
    // Without a device the request is refused at its first write.
    EXPECT_EQ(client.Request(MsgGetState, QStringLiteral("{}"), QString()), nullptr);
    client.Disconect();
    client.Disconect();
    EXPECT_FALSE(client.IsConnected());
    // The libusb link is gone for good: no reconnect, no data, no crash.
    EXPECT_FALSE(client.ConnectDevice());
    client.setClientExitFlag(true);
    client.setTimeOutMs(20, 0, 100);
    EXPECT_EQ(client.RequestOnlyRead(nullptr), nullptr);
}

TEST(UsbNoDevice, ExitFlagFromAnotherThreadWhileTheLinkIsReleased)
{
    // The cancel path sets the exit flag from another thread at any moment,
    // also while the owner releases the link (a sanitizer build sees a slip).
    for (int round = 0; round < 20; ++round) {
        QString id = NoSuchDevice, ip;
        KivMfpClinet client(id, ip, 0, 0, 0);
        std::atomic<bool> stop{false};
        std::thread canceller([&] {
            for (int i = 0; i < 100000 && !stop; ++i)
                client.setClientExitFlag(i % 2 == 0);
        });
        QThread::usleep(200);
        client.Disconect();
        stop = true;
        canceller.join();
        client.setClientExitFlag(true);
    }
}

TEST(UsbNoDevice, TransportWithoutAmpersandHasNoProductAndFindsNothing)
{
    KivMfpClientHb7LinuxUsb transport(QStringLiteral("1a2b"));
    EXPECT_EQ(transport.getDevicePath(), "&");
    EXPECT_FALSE(transport.ConnectDevice());
    EXPECT_EQ(transport.WriteData("ab", 2), 0);
    EXPECT_TRUE(transport.ReadData(16).isEmpty());
}

TEST(UsbNoDevice, LinkWithoutDeviceNeitherSendsNorReads)
{
    UsbComm usb;
    EXPECT_FALSE(usb.findDstDevice(QStringLiteral("fffe"), QStringLiteral("fffd")));
    EXPECT_FALSE(usb.openUsbDevice(0xFFFE, 0xFFFD));
    EXPECT_EQ(usb.sendUsbBulkData(UsbComm::BulkOutEndpoint, "ab", 2), 0);
    EXPECT_TRUE(usb.getUsbBulkData(UsbComm::BulkInEndpoint, 64).isEmpty());
    EXPECT_FALSE(usb.claimUsbInterface(0));
    usb.findUsbDevices(); // the diagnostic walks whatever the machine has
}

// Whether this machine lets libusb start at all (it does wherever /sys is there).
bool libusbStarts()
{
    libusb_context *ctx = nullptr;
    if (libusb_init(&ctx) != LIBUSB_SUCCESS)
        return false;
    libusb_exit(ctx);
    return true;
}

TEST(UsbHotplug, RegistrationWorksAndDeregistrationIsPrompt)
{
    const bool supported = libusbStarts() && libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG) != 0;
    UsbComm usb;
    const bool registered = usb.registerHotplugMonitorService(LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
                                                              LIBUSB_HOTPLUG_MATCH_ANY);
    EXPECT_EQ(registered, supported);
    UsbEventHandler *const thread = usb.findChild<UsbEventHandler *>();
    EXPECT_EQ(thread != nullptr, supported);
    // Let the event thread settle into a wait before stopping it.
    QThread::msleep(250);
    usb.deregisterHotplugMonitorService();
    // The event thread ended on the stop request: the wait for it was not
    // given up (a thread given up on is left running, detached from the link).
    if (thread) {
        EXPECT_EQ(usb.findChild<UsbEventHandler *>(), thread);
        EXPECT_FALSE(thread->isRunning());
    }
    usb.deregisterHotplugMonitorService();

    // The service can be started again, and destroying the link stops it.
    auto second = std::make_unique<UsbComm>();
    EXPECT_EQ(second->registerHotplugMonitorService(LIBUSB_HOTPLUG_MATCH_ANY, 0xFFFE, 0xFFFD), supported);
    EXPECT_EQ(second->registerHotplugMonitorService(LIBUSB_HOTPLUG_MATCH_ANY, 0xFFFE, 0xFFFD), supported);
    QPointer<UsbEventHandler> secondThread(second->findChild<UsbEventHandler *>());
    EXPECT_EQ(!secondThread.isNull(), supported);
    QThread::msleep(150);
    second.reset();
    // Ended and deleted with the link, not left behind.
    EXPECT_TRUE(secondThread.isNull());
}

TEST(UsbHotplug, EventThreadOnItsOwnContextStopsOnRequest)
{
    libusb_context *ctx = nullptr;
    if (libusb_init(&ctx) != LIBUSB_SUCCESS)
        GTEST_SKIP() << "libusb does not start on this machine";
    {
        UsbEventHandler handler(ctx);
        handler.start();
        QThread::msleep(150);
        EXPECT_TRUE(handler.isRunning());
        EXPECT_TRUE(handler.stopAndWait(1000));
        // It can be started again after clearing the stop.
        handler.clearStop();
        handler.start();
        EXPECT_TRUE(handler.stopAndWait(1000));
    }
    libusb_exit(ctx);
}

// The read loop of the link, with a scripted device behind it.
class UsbLinkRead : public ::testing::Test
{
protected:
    void SetUp() override
    {
        usb.setBulkIoForTesting(std::make_unique<ScriptedBulkIo>(script));
        usb.setTimeOut(2, 0, 150);
    }
    std::shared_ptr<BulkScript> script = std::make_shared<BulkScript>();
    UsbComm usb;
};

TEST_F(UsbLinkRead, ReturnsTheFirstTransferThatBringsData)
{
    script->in = {QByteArray(), QByteArray(), QByteArray("abc")};
    EXPECT_EQ(usb.getUsbBulkData(UsbComm::BulkInEndpoint, 64), QByteArray("abc"));
    EXPECT_EQ(script->inTransfers, 3);
}

TEST_F(UsbLinkRead, ReadsAtMostTheLengthAskedFor)
{
    script->in = {QByteArray(30, 'x')};
    EXPECT_EQ(usb.getUsbBulkData(UsbComm::BulkInEndpoint, 10).size(), 10);
    EXPECT_EQ(usb.getUsbBulkData(UsbComm::BulkInEndpoint, 64).size(), 20);
}

TEST_F(UsbLinkRead, ExitFlagEndsTheReadAfterOneEmptyTransferButKeepsData)
{
    usb.setClientExit(true);
    EXPECT_TRUE(usb.getUsbBulkData(UsbComm::BulkInEndpoint, 64).isEmpty());
    EXPECT_EQ(script->inTransfers, 1);
    script->in = {QByteArray("late")};
    EXPECT_EQ(usb.getUsbBulkData(UsbComm::BulkInEndpoint, 64), QByteArray("late"));
    usb.setClientExit(false);
}

TEST_F(UsbLinkRead, SilentDeviceGivesNothingOnceTheReadLimitPasses)
{
    EXPECT_TRUE(usb.getUsbBulkData(UsbComm::BulkInEndpoint, 64).isEmpty());
    EXPECT_GT(script->inTransfers, 3);
    EXPECT_TRUE(usb.getUsbBulkData(UsbComm::BulkInEndpoint, 0).isEmpty());
}

TEST_F(UsbLinkRead, WritesGoOutWholeOnTheBulkOutEndpoint)
{
    EXPECT_EQ(usb.sendUsbBulkData(UsbComm::BulkOutEndpoint, "hello", 5), 5);
    EXPECT_EQ(script->out, QByteArray("hello"));
    EXPECT_EQ(usb.sendUsbBulkData(UsbComm::BulkOutEndpoint, "x", 0), 0);
}

} // namespace
