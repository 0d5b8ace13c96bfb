// The printer-class device node transport over a pseudo-terminal in raw mode
// that stands in for /dev/usb/lpN, bridged to the simulated device: a state
// read and a three-page scan, with the pages byte-equal to what the device
// served.
#include "kivmfpclientusb.h"
#include "kivmfpclinet.h"
#include "ptybridge.h"
#include "simdevice.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace kivsim;

namespace {

QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 13 + seed * 5) & 0xFF);
    return bytes;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A client on "<tmp>/dev/usb/lp0", a link to the terminal that the bridge
// connects to the simulated device.
class DeviceNodeTest : public ::testing::Test
{
protected:
    void SetUp() override { openClient(0); }
    void openClient(int encoding)
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(device.start());
        ASSERT_TRUE(bridge.open());
        ASSERT_TRUE(QDir(tmp.path()).mkpath("dev/usb"));
        ASSERT_TRUE(QDir(tmp.path()).mkpath("out"));
        nodePath = tmp.filePath("dev/usb/lp0");
        ASSERT_TRUE(QFile::link(bridge.slavePath(), nodePath));
        ASSERT_TRUE(bridge.start(device.port()));
        QString ip;
        client = std::make_unique<KivMfpClinet>(nodePath, ip, 0, encoding, 0);
        ASSERT_TRUE(client->ConnectDevice());
    }
    void TearDown() override
    {
        if (client)
            client->Disconect();
        bridge.stop();
    }

    QTemporaryDir tmp;
    SimDevice device;
    PtyBridge bridge;
    QString nodePath;
    std::unique_ptr<KivMfpClinet> client;
};

TEST_F(DeviceNodeTest, ConfigurationAndStateReadOverTheNode)
{
    EXPECT_EQ(client->getWinUsbHandlePath(), nodePath);
    std::unique_ptr<KivMfpGetConfigResult> config(client->GetDeviceConfig(QStringLiteral("GetConfig"), "test"));
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->ErrorCode, 0);
    EXPECT_EQ(device.receivedCount(simtype::kGetConfig), 1);

    device.setReplyFields(simtype::kGetState, QJsonObject{{"DeviceState", "idle"}, {"ScanPages", 42}});
    std::unique_ptr<KivMfpGetDeviceStateResult> state(client->GetDeviceState(QStringLiteral("all"), true));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->ErrorCode, 0);
    EXPECT_EQ(state->DeviceState, "idle");
    EXPECT_EQ(state->ScanPages, 42);
    const QVector<SimReceivedFrame> asked = device.receivedFrames(simtype::kGetState);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(asked.first().json).object().value("Keywords").toString(), "all");
}

// Plain and inverted bodies: with encoding 1 the device complements the JSON
// and the file bytes, and the node's reader undoes both.
class DeviceNodeScan : public DeviceNodeTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override { openClient(GetParam()); }
};

TEST_P(DeviceNodeScan, ThreePagesGiveByteEqualFiles)
{
    const QVector<QByteArray> pages = {pattern(10, 1), pattern(70000, 2), pattern(5000, 3)};
    SimScanScript script;
    script.files = {SimServedFile::fromData("scan_1.jpg", pages[0]), SimServedFile::fromData("scan_2.jpg", pages[1]),
                    SimServedFile::fromData("scan_3.jpg", pages[2])};
    device.setScanScript(script);

    KivMfpScanStartParam param(QStringLiteral("{}"));
    param.FileFormat = QStringLiteral("jpg");
    // A pattern with "number" keeps the device's page numbers apart.
    param.FileName = QStringLiteral("page_number");
    QVector<QString> files;
    std::unique_ptr<KivMfpGetFileResult> result(client->ScanFile(&param, tmp.filePath("out"), files));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->ErrorCode, 0) << result->Description.toStdString();
    ASSERT_EQ(files.size(), pages.size());
    for (int i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(files[i], tmp.filePath("out/page_%1.jpg").arg(i + 1));
        EXPECT_EQ(readFile(files[i]), pages[i]) << "page " << i + 1;
    }
    // Nothing but the pages is left in the folder.
    EXPECT_EQ(QDir(tmp.filePath("out")).entryList(QDir::Files | QDir::Hidden).size(), pages.size());
    EXPECT_EQ(device.scanStatus().filesServed, 3);
}

INSTANTIATE_TEST_SUITE_P(Encodings, DeviceNodeScan, ::testing::Values(0, 1));

TEST_F(DeviceNodeTest, NodeReadsNothingWhenTheDeviceIsSilentAndReopensAfterDisconnect)
{
    auto *node = new KivMfpClientUsb(nodePath);
    std::unique_ptr<KivMfpClientBase> transport(node);
    ASSERT_TRUE(node->ConnectDevice());
    EXPECT_FALSE(node->waitForReadyRead());
    EXPECT_TRUE(node->ReadData(64).isEmpty());
    EXPECT_TRUE(node->Disconect());
    EXPECT_TRUE(node->ReadData(64).isEmpty());
    EXPECT_EQ(node->WriteData("x", 1), -1);
    // The node transport, unlike libusb, opens again.
    client->Disconect();
    EXPECT_FALSE(client->IsConnected());
    EXPECT_TRUE(client->ConnectDevice());
    std::unique_ptr<KivMfpGetDeviceStateResult> state(client->GetDeviceState(QStringLiteral("all"), true));
    EXPECT_NE(state, nullptr);
}

TEST(DeviceNode, MissingNodeDoesNotConnect)
{
    QTemporaryDir tmp;
    QString path = tmp.filePath("dev/usb/lp7"), ip;
    KivMfpClinet client(path, ip, 0, 0, 0);
    EXPECT_FALSE(client.ConnectDevice());
    EXPECT_EQ(client.Request(MsgGetState, QStringLiteral("{}"), QString()), nullptr);
}

} // namespace
