// The library's USB test bus: finding and opening go to the bus instead of
// libusb, so a libusb client can talk to the simulated device; and the
// simulated device's replies cut into transfers the way a device sends them.
#include "kivmfpclinet.h"
#include "simdevice.h"
#include "simframe.h"
#include "simusbbus.h"
#include "simusbtransfers.h"
#include "usbcomm.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace kivsim;

namespace {

// Fills every byte of the uninitialized array from the index and page, so pages differ. For
// example, page 1 gives byte 1 the value 14.
QByteArray pageBytes(int page, int size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 13 + page) & 0xff);
    return b;
}

// The 777-byte pieces cut across frame borders, yet the expected transfers follow only the frames.
// The 1 << 20 limit is far above any transfer, so take() never shortens one. The seven expected
// transfers are: the state frame whole; the get-file header and JSON; 9000 file bytes as 4096,
// 4096 and 808; the trailer alone; and the no-file frame whole.
TEST(SimUsbTransfers, CutsRepliesTheWayTheDeviceSendsThem)
{
    const QByteArray state = simframe::encode(0x8006, 0, R"({"ErrorCode":0})");
    const QByteArray file = pageBytes(1, 9000);
    const QByteArray getFile = simframe::encode(0x8305, 0, R"({"FileName":"a.jpg"})", file);
    const QByteArray noFile = simframe::encode(0x8305, 0, R"({"ErrorCode":6})");
    SimUsbTransfers transfers;
    // Arriving in odd pieces changes nothing.
    const QByteArray stream = state + getFile + noFile;
    for (int at = 0; at < stream.size(); at += 777)
        transfers.feed(stream.mid(at, 777));

    QVector<QByteArray> got;
    while (transfers.hasTransfer())
        got << transfers.take(1 << 20);
    // Header plus JSON length is where the file bytes begin in the get-file frame, so got[1] must
    // hold nothing past it.
    const int headAndJson = simframe::kHeaderSize + int(QByteArray(R"({"FileName":"a.jpg"})").size());
    ASSERT_EQ(got.size(), 7);
    EXPECT_EQ(got[0], state);
    EXPECT_EQ(got[1], getFile.left(headAndJson));
    EXPECT_EQ(got[2], file.left(4096));
    EXPECT_EQ(got[3], file.mid(4096, 4096));
    EXPECT_EQ(got[4], file.mid(8192));
    EXPECT_EQ(got[5], QByteArray("\x55\xAA", 2));
    EXPECT_EQ(got[6], noFile);
}

// SetUp fails the test if the simulated device does not start. TearDown installs nullptr so that
// later tests reach libusb again.
class SimulatedUsbBus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.start());
        ASSERT_TRUE(dir.isValid());
        bus = std::make_shared<SimUsbBus>(0x1a2b, 0x3c4d, device.port());
        SimUsbBus::install(bus);
    }
    void TearDown() override { SimUsbBus::install(nullptr); }

    // Builds a family-0 client for the given "vendor&product" text, with an empty address.
    std::unique_ptr<KivMfpClinet> client(const QString &ids)
    {
        QString usb = ids, address;
        return std::make_unique<KivMfpClinet>(usb, address, 0, 0, 0);
    }

    SimDevice device;
    QTemporaryDir dir;
    std::shared_ptr<SimUsbBus> bus;
};

TEST_F(SimulatedUsbBus, ClientFindsOpensAndScansThroughTheBus)
{
    SimScanScript script;
    script.taskId = "task-1";
    script.files = {SimServedFile::fromData("scan_0001.jpg", pageBytes(1, 10000)),
                    SimServedFile::fromData("scan_0002.jpg", pageBytes(2, 4096))};
    device.setScanScript(script);
    // Lower-case "3c4d" is needed because the product part is compared case-sensitively against
    // the bus's 0x3c4d.
    auto c = client(QStringLiteral("1a2b&3c4d"));
    ASSERT_TRUE(c->ConnectDevice());
    EXPECT_EQ(c->getWinUsbHandlePath(), "1a2b&3c4d");
    EXPECT_EQ(bus->opens(), 1);

    std::unique_ptr<KivMfpGetConfigResult> config(c->GetDeviceConfig("GetConfig", "me"));
    ASSERT_NE(config, nullptr);
    KivMfpScanStartParam param(QStringLiteral("{}"));
    param.FileName = QStringLiteral("page_number");
    param.FileFormat = QStringLiteral("jpeg");
    QVector<QString> files;
    // The 10000-byte page should arrive as 4096, 4096 and 1808 plus a trailer, and the 4096-byte
    // page as one full transfer. Both end up as files in the temporary folder, listed in files.
    std::unique_ptr<KivMfpGetFileResult> result(c->ScanFile(&param, dir.path(), files));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->ErrorCode, 0);
    ASSERT_EQ(files.size(), 2);
    QFile first(files[0]);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), pageBytes(1, 10000));
    c->Disconect();
}

TEST_F(SimulatedUsbBus, OtherIdsOrNoDeviceAreNotFound)
{
    // The product 3c4e differs from the bus's 3c4d, so nothing is found. In this case and the
    // detached case, no open is reached, so opens() stays 0.
    EXPECT_FALSE(client(QStringLiteral("1a2b&3c4e"))->ConnectDevice());
    bus->setAttached(false);
    EXPECT_FALSE(client(QStringLiteral("1a2b&3c4d"))->ConnectDevice());
    EXPECT_EQ(bus->opens(), 0);
    // Without the bus, libusb is asked again and knows no such device.
    SimUsbBus::install(nullptr);
    bus->setAttached(true);
    EXPECT_FALSE(client(QStringLiteral("1a2b&3c4d"))->ConnectDevice());
}

TEST_F(SimulatedUsbBus, PulledCableFailsTheExchangeAtOnce)
{
    auto c = client(QStringLiteral("1a2b&3c4d"));
    ASSERT_TRUE(c->ConnectDevice());
    // Breaking the bus after a good connect makes the state request return null instead of a
    // reply.
    bus->setBroken(true);
    EXPECT_EQ(c->GetDeviceState(QStringLiteral("all"), true), nullptr);
}

} // namespace
