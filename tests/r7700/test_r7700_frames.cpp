// The R7700 single-frame readers: one frame off a stream link, one libusb
// transfer taken as a frame, the trailer check and the raw libusb read.
#include "kivmfpframe.h"
#include "r7700client.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace R7700Frames;

// Puts x characters between the quotes of the empty "x" value, so the text stays valid JSON. The
// base text is 27 bytes, so bytes must be at least 27; jsonOf(40) adds 13.
QByteArray jsonOf(int bytes)
{
    // A JSON text of exactly `bytes` bytes.
    QByteArray text = "{\"FileName\":\"a.jpg\",\"x\":\"\"}";
    text.insert(text.size() - 2, QByteArray(bytes - text.size(), 'x'));
    return text;
}

class R7700StreamFrame : public ::testing::Test
{
protected:
    // Declared before c, so the folder exists when c is built from its path.
    QTemporaryDir dir;
    R7700Client c{FakeLink::Kind::Stream, true, dir.path()};
};

TEST_F(R7700StreamFrame, SkipsNoiseAndReturnsThePartWithHeaderAndJson)
{
    const QByteArray part = pattern(4096, 1);
    const QByteArray frame = KivMfpFrameWriter::encode(0x8305, 0, jsonOf(40), part);
    // The 4150 bytes are the 4096-byte part, the 40-byte JSON and 14 bytes of framing.
    ASSERT_EQ(frame.size(), 4150);
    // Three noise bytes ahead of the frame, which the reader has to skip.
    c.link->preload({QByteArray("\x00\xAA\x13", 3) + frame});

    QByteArray head = "old";
    unsigned short type = 0;
    EXPECT_EQ(c.client->r7700ModelGetFileData(head, type), part);
    EXPECT_EQ(type, 0x8305);
    // The frame's first 52 bytes are its 12-byte header and the 40-byte JSON. "old" and the noise
    // are both 3 bytes long, so only what follows the first 3 bytes of head is checked.
    ASSERT_EQ(head.size(), 3 + 52);
    EXPECT_EQ(head.mid(3), frame.left(52));
    EXPECT_TRUE(c.link->drained());
}

TEST_F(R7700StreamFrame, FrameWithoutPartLeavesHeadAlone)
{
    c.link->preload({KivMfpFrameWriter::encode(0x8305, 0, jsonOf(40))});
    QByteArray head;
    unsigned short type = 0;
    EXPECT_TRUE(c.client->r7700ModelGetFileData(head, type).isEmpty());
    EXPECT_EQ(type, 0x8305);
    EXPECT_TRUE(head.isEmpty());
}

TEST_F(R7700StreamFrame, EncodingOneDecodesJsonButNotThePart)
{
    const QByteArray part = pattern(100, 2);
    c.link->preload({dataFrame("b.jpg", part, 1, 1, 1)});
    QByteArray head;
    unsigned short type = 0;
    EXPECT_EQ(c.client->r7700ModelGetFileData(head, type), part);
    // Past the 12-byte header the JSON reads as plain text again, with Description first as the
    // sorted keys place it.
    EXPECT_TRUE(head.mid(12).startsWith("{\"Description\""));
}

TEST_F(R7700StreamFrame, SilentLinkGivesNothingAndKeepsTheType)
{
    QByteArray head;
    unsigned short type = 0x1234;
    EXPECT_TRUE(c.client->r7700ModelGetFileData(head, type).isEmpty());
    EXPECT_EQ(type, 0x1234);
}

TEST_F(R7700StreamFrame, TrailerCheck)
{
    c.link->preload({QByteArray("\x55\xAA\xAA\x55", 4)});
    // The first two bytes pass the check and the next two do not; a length of 0 and an emptied
    // link fail too.
    EXPECT_TRUE(c.client->r7700ReadLastData(2));
    EXPECT_FALSE(c.client->r7700ReadLastData(2));
    EXPECT_FALSE(c.client->r7700ReadLastData(0));
    EXPECT_FALSE(c.client->r7700ReadLastData(2)); // nothing left
}

// One libusb transfer and what the read should leave behind: whether a message comes back, its
// type and JSON, the part in data and the wire type in type.
struct UsbReadCase {
    const char *name;
    QByteArray transfer;
    bool message;
    quint16 replyType;
    QString json;
    QByteArray data;
    unsigned short wireType;
};

class R7700UsbFrame : public ::testing::TestWithParam<UsbReadCase>
{
};

TEST_P(R7700UsbFrame, ReadsOneTransferAsOneFrame)
{
    const UsbReadCase &tc = GetParam();
    QTemporaryDir dir;
    R7700Client c(FakeLink::Kind::LibUsb, true, dir.path());
    if (!tc.transfer.isEmpty())
        c.link->preload({tc.transfer});
    QByteArray data = "stale";
    // The stale values show what each row overwrites. data ends empty in every row but the data
    // frame, while type is kept when the transfer is not a frame or is missing.
    unsigned short type = 0xEEEE;
    std::unique_ptr<KivMfpMessage> msg(c.client->r7700LinuxUsbOnlyRead(data, 30720, type));
    ASSERT_EQ(msg != nullptr, tc.message);
    EXPECT_EQ(data, tc.data);
    EXPECT_EQ(type, tc.wireType);
    if (msg) {
        EXPECT_EQ(quint16(msg->type), tc.replyType);
        EXPECT_EQ(msg->json, tc.json);
    }
}

const QByteArray usbPart = pattern(5000, 3);
const QString usbPartJson = QStringLiteral(
    "{\"Description\":\"\",\"ErrorCode\":0,\"ErrorDetails\":\"\",\"FileCount\":1,\"FileName\":\"u.jpg\","
    "\"FileSize\":5000,\"PartId\":1}");

// In these rows the message type is the wire type with its top bit cleared, so 0x8305 becomes
// 0x0305. A transfer that is not a frame comes back as a type-0 message holding the raw text, and
// no transfer gives no message.
INSTANTIATE_TEST_SUITE_P(
    Cases, R7700UsbFrame,
    ::testing::Values(
        UsbReadCase{"DataFrame", dataFrame("u.jpg", usbPart, 1, 1, 0), true, 0x0305, usbPartJson, usbPart, 0x8305},
        UsbReadCase{"EndOfTransfer", transferEnd(0), true, 0x0309, "{\"ErrorCode\":0}", {}, 0x8309},
        UsbReadCase{"NoMagic", "AB", true, 0, "AB", {}, 0xEEEE},
        UsbReadCase{"Nothing", {}, false, 0, {}, {}, 0xEEEE}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(R7700UsbRawRead, DropsTheTrailer)
{
    QTemporaryDir dir;
    R7700Client c(FakeLink::Kind::LibUsb, false, dir.path());
    // The first transfer's last two bytes are dropped as the trailer. The second has no such tail
    // and arrives whole, and a read with nothing left gives nothing.
    c.link->preload({QByteArray("abc\x55\xAA", 5), QByteArray("abc")});
    EXPECT_EQ(c.client->r7700LinuxUsbReadFile(30720), QByteArray("abc"));
    EXPECT_EQ(c.client->r7700LinuxUsbReadFile(30720), QByteArray("abc"));
    EXPECT_TRUE(c.client->r7700LinuxUsbReadFile(30720).isEmpty());
}

} // namespace
