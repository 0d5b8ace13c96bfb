// Client construction: transport choice by address and family, the library
// logger created once per process, and the accessors.
#include "kivmfpclienthb7linuxusb.h"
#include "kivmfpclienttcp.h"
#include "kivmfpclienttcphb7.h"
#include "kivmfpclienttcpr7700.h"
#include "kivmfpclientusb.h"
#include "kivmfpclinet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTcpServer>
#include <gtest/gtest.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>
#include <typeinfo>

// Exposes KivMfpClinet's members to the checks: the chosen transport object and the flags set
// while constructing.
class KivMfpClinetTestAccess
{
public:
    static KivMfpClientBase *transport(KivMfpClinet &c) { return c.transport; }
    static int deviceType(KivMfpClinet &c) { return c.deviceType; }
    static bool isMultiScan(KivMfpClinet &c) { return c.isMultiScan; }
    static bool isWzDevice(KivMfpClinet &c) { return c.isWzDevice; }
    static bool isLibUsb(KivMfpClinet &c) { return c.isLibUsb; }
};

namespace {

using Access = KivMfpClinetTestAccess;

// The first client of this process decides where the library log goes; point
// the temporary folder somewhere private before anything else runs. The test
// programs make the library's logger themselves (libraryLog.h): here the
// library makes its own, under that temporary folder.
class LoggerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Drops any logger already registered under this name, so the first client below creates
        // it.
        spdlog::drop("file_logger_comm");
        ASSERT_TRUE(tmp.isValid());
        // The library's log then goes under this folder, as scan/logs/scanCommon.log.
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        QString usb, ip = "127.0.0.1";
        KivMfpClinet first(usb, ip, 16002, 0, 0, QStringList{"yes"});
        QString usb2, ip2 = "127.0.0.1";
        // The second client's different list does not move the log, as ClientLogger checks.
        KivMfpClinet second(usb2, ip2, 16002, 0, 0, QStringList{"no"});
    }
    // Static, so the folder lives for the whole program and the tests can reach its path.
    static QTemporaryDir tmp;
};
QTemporaryDir LoggerEnvironment::tmp;
// Registered during static initialisation, so its SetUp runs before any test.
const auto *const env = ::testing::AddGlobalTestEnvironment(new LoggerEnvironment);

TEST(ClientLogger, FirstClientCreatesTheLogOnceUnderTheChosenFolder)
{
    const QString expected = LoggerEnvironment::tmp.filePath("scan/logs/scanCommon.log");
    EXPECT_TRUE(QFileInfo::exists(expected));
    auto logger = spdlog::get("file_logger_comm");
    ASSERT_NE(logger, nullptr);
    EXPECT_EQ(logger->level(), spdlog::level::info);
    // The second client asked for the application folder; the log stayed where the first put it.
    ASSERT_EQ(logger->sinks().size(), 1u);
    auto sink = std::dynamic_pointer_cast<spdlog::sinks::rotating_file_sink_mt>(logger->sinks().front());
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(QString::fromStdString(sink->filename()), expected);
}

// storedFamily is the deviceType the client keeps: family 4 is stored as 2 with multiScan set,
// except on a "/dev/usb/lp0" node, which keeps 4.
struct TransportCase {
    const char *name;
    const char *usbName;
    int family;
    const std::type_info &transport;
    int storedFamily;
    bool multiScan;
    bool wz;
    bool libusb;
};

class ClientTransport : public ::testing::TestWithParam<TransportCase> {};

// typeid of the dereferenced pointer gives the transport's dynamic type.
TEST_P(ClientTransport, IsChosenByAddressAndFamily)
{
    const TransportCase &c = GetParam();
    QString usb = c.usbName, ip = "127.0.0.1";
    KivMfpClinet client(usb, ip, 16002, 0, c.family);
    ASSERT_NE(Access::transport(client), nullptr);
    EXPECT_EQ(typeid(*Access::transport(client)), c.transport);
    EXPECT_EQ(Access::deviceType(client), c.storedFamily);
    EXPECT_EQ(Access::isMultiScan(client), c.multiScan);
    EXPECT_EQ(Access::isWzDevice(client), c.wz);
    EXPECT_EQ(Access::isLibUsb(client), c.libusb);
    // Constructing does not connect and sets no task id.
    EXPECT_FALSE(client.IsConnected());
    EXPECT_TRUE(client.getScanTaskID().isEmpty());
}

// Over TCP, family 3 is a plain KivMfpClientTcp without the wz flag; only over libusb does 3 set
// it. The node match is case-sensitive, so "/DEV/USB/LP0" goes the libusb way.
INSTANTIATE_TEST_SUITE_P(
    Choices, ClientTransport,
    ::testing::Values(
        TransportCase{"tcpCommon", "", 0, typeid(KivMfpClientTcp), 0, false, false, false},
        TransportCase{"tcpWzIsCommon", "", 3, typeid(KivMfpClientTcp), 3, false, false, false},
        TransportCase{"tcpR7700", "", 2, typeid(KivMfpClientTcpR7700), 2, false, false, false},
        TransportCase{"tcpMultiScan", "", 4, typeid(KivMfpClientTcpR7700), 2, true, false, false},
        TransportCase{"tcpHb7", "", 5, typeid(KivMfpClientTcpHb7), 5, false, false, false},
        TransportCase{"nodeKeepsFamily4", "/dev/usb/lp0", 4, typeid(KivMfpClientUsb), 4, false, false, false},
        TransportCase{"upperCaseNodeIsUsbId", "/DEV/USB/LP0", 0, typeid(KivMfpClientHb7LinuxUsb), 0, false, false, true},
        TransportCase{"libusbWz", "1a2b&3c4d", 3, typeid(KivMfpClientHb7LinuxUsb), 3, false, true, true},
        TransportCase{"libusbMultiScan", "1a2b&3c4d", 4, typeid(KivMfpClientHb7LinuxUsb), 2, true, false, true},
        TransportCase{"libusbHb7", "1a2b&3c4d", 5, typeid(KivMfpClientHb7LinuxUsb), 5, false, false, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ClientAccessors, StoreAndReturn)
{
    QString usb, ip = "127.0.0.1";
    KivMfpClinet client(usb, ip, 16002, 0, 0);
    EXPECT_EQ(client.setScanTaskID("t-1"), "t-1");
    EXPECT_EQ(client.getScanTaskID(), "t-1");
    EXPECT_EQ(client.setScanFileName("f"), "f");
    // The stored name is returned and the argument is ignored. With no USB name the handle path is
    // the IP address.
    EXPECT_EQ(client.getScanFileName("ignored"), "f");
    EXPECT_EQ(client.getWinUsbHandlePath(), "127.0.0.1");
}

TEST(ClientConnect, RefusedPortFailsAndASecondConnectDoesNoIo)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const int port = server.serverPort();

    QString usb, ip = "127.0.0.1";
    KivMfpClinet client(usb, ip, port, 0, 0);
    // Connected while the server listened.
    EXPECT_TRUE(client.ConnectDevice());
    server.close(); // nobody listens any more: a real connect would now be refused
    // Still true after the server closed, so a second connect while connected makes no new
    // connection.
    EXPECT_TRUE(client.ConnectDevice());
    client.Disconect();
    EXPECT_FALSE(client.IsConnected());
    // After Disconect the closed port is refused, so the connect fails.
    EXPECT_FALSE(client.ConnectDevice());
    EXPECT_FALSE(client.IsConnected());
}

TEST(ClientConnect, PortIsCutTo16Bits)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QString usb, ip = "127.0.0.1";
    // The port is cut to 16 bits: for example 40000 + 65536 = 105536 becomes 40000 again, the
    // listening port.
    KivMfpClinet client(usb, ip, int(server.serverPort()) + 65536, 0, 0);
    EXPECT_TRUE(client.ConnectDevice());
    client.Disconect();
}

} // namespace
