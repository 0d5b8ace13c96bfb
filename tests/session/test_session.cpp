// Session operations against the simulated device, in both body encodings.
#include "kivmfpclinet.h"
#include "simdevice.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace kivsim;

namespace {

// Well under the transports' own read time-outs (45-165 s): a peer that closes
// or sends garbage must be noticed at once, not after a time-out.
constexpr qint64 PromptFailureMs = 15000;

// The parameter is the client's body encoding, passed as the fourth constructor argument.
// encoding() returns it, so tests can compare it with the encoding the device recorded.
class Session : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.start());
        QString usb, ip = "127.0.0.1";
        client = std::make_unique<KivMfpClinet>(usb, ip, device.port(), GetParam(), 0);
        ASSERT_TRUE(client->ConnectDevice());
    }
    // client is null when an ASSERT in SetUp stopped before creating it, hence the check.
    void TearDown() override
    {
        if (client)
            client->Disconect();
    }
    int encoding() const { return GetParam(); }

    SimDevice device;
    std::unique_ptr<KivMfpClinet> client;
};

TEST_P(Session, ConfigurationAndStateComeBack)
{
    // Field names such as SeialNumber are spelled as the result types spell them.
    device.setReplyFields(simtype::kGetConfig, QJsonObject{{"DeviceName", "KIV.M7100.01"}, {"SeialNumber", "SN-42"},
                                                           {"MfpModelType", "M7100"}});
    device.setReplyFields(simtype::kGetState, QJsonObject{{"DeviceState", "idle"}, {"DeviceError", 5}, {"BwTonerVolumn", 80}});

    std::unique_ptr<KivMfpGetConfigResult> config(client->GetDeviceConfig("GetConfig", "host@wek_1.0"));
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->DeviceName, "KIV.M7100.01");
    EXPECT_EQ(config->SeialNumber, "SN-42");
    EXPECT_EQ(config->MfpModelType, "M7100");

    std::unique_ptr<KivMfpGetDeviceStateResult> state(client->GetDeviceState("all", true));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->DeviceState, "idle");
    EXPECT_EQ(state->DeviceError, 5);
    EXPECT_EQ(state->BwTonerVolumn, 80);

    // What went out: the request bodies in the client's encoding.
    const auto configs = device.receivedFrames(simtype::kGetConfig);
    ASSERT_EQ(configs.size(), 1);
    EXPECT_EQ(configs[0].encoding, encoding());
    EXPECT_EQ(configs[0].jsonString("Keywords"), "GetConfig");
    EXPECT_EQ(configs[0].jsonString("ClientVersion"), "host@wek_1.0");
    const auto states = device.receivedFrames(simtype::kGetState);
    ASSERT_EQ(states.size(), 1);
    // The second GetDeviceState argument travels as CheckMachineState.
    EXPECT_EQ(states[0].jsonObject().value("CheckMachineState").toBool(), true);
}

// A stale reply and then injected noise come before the real reply. Each call must skip them and
// return the current "busy" state.
TEST_P(Session, StateReadsPastStaleRepliesAndNoise)
{
    device.setReplyFields(simtype::kGetState, QJsonObject{{"DeviceState", "busy"}});
    device.addFault(simtype::kGetState, SimFault::StaleReply);
    std::unique_ptr<KivMfpGetDeviceStateResult> first(client->GetDeviceState("all", false));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->DeviceState, "busy");

    device.setNoiseBytes(QByteArray::fromHex("12aa00aa00ff"));
    device.addFault(simtype::kGetState, SimFault::Noise);
    std::unique_ptr<KivMfpGetDeviceStateResult> second(client->GetDeviceState("all", false));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->DeviceState, "busy");
    // The link is still in step: a plain exchange works afterwards.
    std::unique_ptr<KivMfpGetDeviceStateResult> third(client->GetDeviceState("all", false));
    EXPECT_NE(third, nullptr);
}

// A non-zero ErrorCode is delivered as a result carrying the device's code and text. Null is kept
// for replies that cannot be read.
TEST_P(Session, DeviceErrorCodesAreResultsNotNull)
{
    device.setReplyFields(simtype::kGetConfig, QJsonObject{{"ErrorCode", 5}, {"Description", "not ready"}});
    std::unique_ptr<KivMfpGetConfigResult> config(client->GetDeviceConfig("GetConfig", ""));
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->ErrorCode, 5);
    EXPECT_EQ(config->Description, "not ready");
}

TEST_P(Session, BrokenRepliesGiveNullPromptly)
{
    const SimFault faults[] = {SimFault::WrongTrailer, SimFault::UnknownEncoding, SimFault::CloseWithoutReply,
                               SimFault::HugeLength};
    for (SimFault fault : faults) {
        SCOPED_TRACE(int(fault));
        device.clearFaults();
        device.addFault(simtype::kGetState, fault, -1);
        // Reuses the link, or reconnects after a failed attempt. The comma operator makes the
        // second ConnectDevice decide the result. The loop disconnects at its end, so each fault
        // normally starts from a fresh connect.
        ASSERT_TRUE(client->ConnectDevice() || (client->Disconect(), client->ConnectDevice()));
        // Only the request is timed. It must fail well inside PromptFailureMs, 15 s, far below the
        // transports' read time-outs.
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<KivMfpGetDeviceStateResult> state(client->GetDeviceState("all", true));
        EXPECT_EQ(state, nullptr);
        EXPECT_LT(timer.elapsed(), PromptFailureMs);
        client->Disconect();
    }
}

// An empty task id still sends both keys, and the body must match byte for byte.
TEST_P(Session, CancelSendsTheTaskIdAndMarksOtherReplyTypes)
{
    std::unique_ptr<KivMfpBaseResult> own(client->CancelScan(""));
    ASSERT_NE(own, nullptr);
    auto cancels = device.receivedFrames(simtype::kScanCancel);
    ASSERT_EQ(cancels.size(), 1);
    EXPECT_EQ(cancels[0].json, QByteArray(R"({"TaskId":"","FileName":""})"));

    // The scripted answer has another frame type than the cancel's own. With the cancel flag set,
    // the client turns it into ErrorCode 0 with its fixed "scan cacel" texts.
    device.queueResponse(simtype::kScanCancel,
                         SimScriptedResponse::of({SimReplyFrame::of(0x8301, R"({"ErrorCode":0,"State":"STARTED"})")}));
    client->setCacelScanFlag(true);
    std::unique_ptr<KivMfpBaseResult> other(client->CancelScan("task-9"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->ErrorCode, 0);
    EXPECT_EQ(other->Description, "scan cacel");
    EXPECT_EQ(other->ErrorDetails, "query ret scan cacel");
}

TEST_P(Session, CopyOperationsPassTheDeviceTextsThrough)
{
    // The device's Description and ErrorDetails must reach the result unchanged.
    device.queueResponse(simtype::kCopyCancel, SimScriptedResponse::of({SimReplyFrame::of(
                                                   0x8104, R"({"ErrorCode":0,"Description":"ok","ErrorDetails":"none"})")}));
    std::unique_ptr<KivMfpBaseResult> cancel(client->CancelCopy("copy-1"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->ErrorCode, 0);
    EXPECT_EQ(cancel->Description, "ok");
    EXPECT_EQ(cancel->ErrorDetails, "none");

    KivMfpCopyStartParam copy;
    copy.Copies = 2;
    std::unique_ptr<KivMfpCopyStartResult> started(client->StartCopy(&copy));
    ASSERT_NE(started, nullptr);
    EXPECT_FALSE(started->TaskId.isEmpty());
    std::unique_ptr<KivMfpBaseResult> cont(client->ContinueCopy(started->TaskId));
    std::unique_ptr<KivMfpBaseResult> end(client->EndScanCopy(started->TaskId));
    EXPECT_NE(cont, nullptr);
    EXPECT_NE(end, nullptr);
    // value(0) yields a default frame when none was received, so a missing copy-start fails the
    // check instead of indexing past the end.
    EXPECT_EQ(device.receivedFrames(simtype::kCopyStart).value(0).jsonObject().value("Copies").toInt(), 2);
}

// char(i) wraps modulo 256, so the 3000 bytes cover every byte value several times. Any encoding
// applied to the raw file bytes would be caught.
TEST_P(Session, PrintSendsTheFileAndPollsUntilFinished)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.pdf");
    QByteArray bytes(3000, 'p');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Two STARTED steps and then FINISHED give exactly three queries: polling stops at the first
    // FINISHED.
    device.setPrintSteps({SimTaskStep::of("STARTED"), SimTaskStep::of("STARTED"), SimTaskStep::of("FINISHED")});
    KivMfpPrintStartParam param(QStringLiteral("{}"));
    std::unique_ptr<KivMfpPrintStartResult> printed(client->PrintFile(&param, path));
    ASSERT_NE(printed, nullptr);
    EXPECT_EQ(printed->ErrorCode, 0);
    const auto starts = device.receivedFrames(simtype::kPrintStart);
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts[0].fileSize, 3000);
    EXPECT_EQ(starts[0].fileBytes, bytes); // request file bytes go raw, whatever the encoding
    EXPECT_EQ(device.receivedCount(simtype::kPrintQuery), 3);
}

TEST_P(Session, PrintStopsOnAStartErrorOrADeadLink)
{
    KivMfpPrintStartParam param(QStringLiteral("{}"));
    // A start reply with ErrorCode 3 ends PrintFile at once. The empty path is never read, and no
    // query is sent.
    device.setReplyFields(simtype::kPrintStart, QJsonObject{{"ErrorCode", 3}});
    std::unique_ptr<KivMfpPrintStartResult> busy(client->PrintFile(&param, QString()));
    ASSERT_NE(busy, nullptr);
    EXPECT_EQ(busy->ErrorCode, 3);
    EXPECT_EQ(device.receivedCount(simtype::kPrintQuery), 0);

    // Lower-case "finished" does not end the poll; a link that dies does.
    device.setReplyFields(simtype::kPrintStart, QJsonObject{{"ErrorCode", 0}});
    device.setPrintSteps({SimTaskStep::of("finished")});
    // Two queries reach the device. The lower-case answer keeps the poll going, and the next query
    // meets a closed link, which ends it. The result still carries the start's ErrorCode 0.
    device.addFault(simtype::kPrintQuery, SimFault::CloseWithoutReply, 1, 1);
    std::unique_ptr<KivMfpPrintStartResult> dead(client->PrintFile(&param, QString()));
    ASSERT_NE(dead, nullptr);
    EXPECT_EQ(dead->ErrorCode, 0);
    EXPECT_EQ(device.receivedCount(simtype::kPrintQuery), 2);
}

INSTANTIATE_TEST_SUITE_P(Encodings, Session, ::testing::Values(0, 1),
                         [](const auto &info) { return info.param ? std::string("inverted") : std::string("plain"); });

// Listening on port 0 gets a free port, which is released when the server leaves scope. Connecting
// there is then expected to be refused, and a request on the unconnected client gives null.
TEST(SessionConnect, RefusedPortFails)
{
    quint16 port;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    QString usb, ip = "127.0.0.1";
    KivMfpClinet client(usb, ip, port, 0, 0);
    EXPECT_FALSE(client.ConnectDevice());
    std::unique_ptr<KivMfpGetDeviceStateResult> state(client.GetDeviceState("all", true));
    EXPECT_EQ(state, nullptr);
}

} // namespace
