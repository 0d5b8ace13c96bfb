// Peers that misbehave on purpose: junk for ever, JSON that does not parse,
// bytes that trickle in. Every request ends, with null, within its bounds.
#include "kivmfpclientbase.h"
#include "kivmfpclinet.h"
#include "simdevice.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

using namespace kivsim;

namespace {

// A link whose every read brings one byte of a frame, after a pause.
class TrickleLink : public KivMfpClientBase
{
public:
    explicit TrickleLink(QByteArray bytes, std::shared_ptr<int> given)
        : bytes_(std::move(bytes)), given_(std::move(given))
    {
    }
    QString getDevicePath() override { return QStringLiteral("trickle"); }
    bool setClientExit(bool) override { return true; }
    qint64 WriteData(const char *, qint64 length) override { return length; }
    QByteArray ReadData(qint64 length) override
    {
        if (length < 1 || pos_ >= bytes_.size())
            return QByteArray();
        QThread::msleep(5);
        *given_ = pos_ + 1;
        return bytes_.mid(pos_++, 1);
    }
    bool ConnectDevice() override { return true; }
    bool Disconect() override { return true; }
    bool waitForReadyRead() override { return true; }
    void setTimeOut(int, int, int) override {}

private:
    QByteArray bytes_;
    std::shared_ptr<int> given_;
    int pos_ = 0;
};

} // namespace

class KivMfpClinetTestAccess
{
public:
    static void useLink(KivMfpClinet &c, KivMfpClientBase *link, int deadlineMs)
    {
        delete c.transport;
        c.transport = link;
        link->connected = true;
        c.replyDeadlineMs = deadlineMs;
    }
};

namespace {

std::unique_ptr<KivMfpClinet> connectTo(const SimDevice &device, int family)
{
    QString usb, ip = "127.0.0.1";
    auto c = std::make_unique<KivMfpClinet>(usb, ip, device.port(), 0, family);
    return c->ConnectDevice() ? std::move(c) : nullptr;
}

class BadPeer : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.start());
        client = connectTo(device, GetParam());
        ASSERT_NE(client, nullptr);
    }
    SimDevice device;
    std::unique_ptr<KivMfpClinet> client;
};

TEST_P(BadPeer, JunkForEverEndsWithNullRightAfterTheNoiseLimit)
{
    device.addFault(simtype::kGetState, SimFault::JunkForever, -1);
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<KivMfpGetDeviceStateResult> state(client->GetDeviceState("all", true));
    EXPECT_EQ(state, nullptr);
    // Far below the read waits of any link: the noise limit ended it, not a time-out.
    EXPECT_LT(timer.elapsed(), 20000);
}

TEST_P(BadPeer, ReplyWhoseJsonDoesNotParseIsNull)
{
    device.addFault(simtype::kGetState, SimFault::BadJson);
    EXPECT_EQ(std::unique_ptr<KivMfpGetDeviceStateResult>(client->GetDeviceState("all", true)), nullptr);
    // The link stays usable: the broken reply was read to its end.
    std::unique_ptr<KivMfpGetDeviceStateResult> next(client->GetDeviceState("all", true));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->ErrorCode, 0);
}

TEST_P(BadPeer, ReplyLackingKeysKeepsTheDefaults)
{
    device.queueResponse(simtype::kGetState, SimScriptedResponse::of({SimReplyFrame::of(0x8006, R"({"Other":1})")}));
    std::unique_ptr<KivMfpGetDeviceStateResult> state(client->GetDeviceState("all", true));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->ErrorCode, 0);
    EXPECT_TRUE(state->Description.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Families, BadPeer, ::testing::Values(0, 2, 5),
                         [](const auto &info) { return "family" + std::to_string(info.param); });

TEST(TrickleLink, BytesTricklingInNeverStretchTheReplyDeadline)
{
    // A whole, valid state reply, delivered a byte every 5 ms at best: 2 s
    // in all, more on a busy machine.
    QByteArray json = R"({"ErrorCode":0,"Description":")" + QByteArray(300, 'x') + R"("})";
    const QByteArray frame = KivMfpFrameWriter::encode(0x8006, 0, json);
    QString usb, ip = "127.0.0.1";
    KivMfpClinet client(usb, ip, 1, 0, 0);
    const auto given = std::make_shared<int>(0);
    KivMfpClinetTestAccess::useLink(client, new TrickleLink(frame, given), 300);
    std::unique_ptr<KivMfpMessage> reply(client.Request(MsgGetState, "{}", QString()));
    EXPECT_EQ(reply, nullptr);
    // The deadline ended the read: 300 ms hold about 60 of the bytes at
    // most, however slowly they came, far from the whole frame (counted,
    // not timed, so that a busy machine reads the same).
    EXPECT_GT(*given, 0);
    EXPECT_LT(*given, frame.size() / 2);
}

} // namespace
