// R7700 get-file series through the request exchange and the next-file loop,
// on a stream link and on libusb, in both encodings: files arrive byte-equal
// under the device's name whatever their size, the read-ahead of a multi-file
// transfer is kept with the JSON that names it, and a broken or malformed
// series leaves nothing behind.
#include "kivmfpframe.h"
#include "r7700client.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace R7700Frames;
using Access = KivMfpClinetTestAccess;
using MessagePtr = std::unique_ptr<KivMfpMessage>;

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Everything in the folder, hidden temporary files included.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QString fileNameOf(const QString &json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object().value("FileName").toString();
}

QString getFileRequest()
{
    return QStringLiteral("{\"FileName\":\"scan\"}");
}

struct LinkCase {
    FakeLink::Kind kind;
    quint16 encoding;
    const char *name;
};

void PrintTo(const LinkCase &c, std::ostream *os)
{
    *os << c.name;
}

class R7700Series : public ::testing::TestWithParam<LinkCase>
{
protected:
    R7700Client make(bool multiScan)
    {
        R7700Client c(GetParam().kind, multiScan, dir.path());
        c.link->slice = 777; // stream bytes trickle in, in odd pieces
        return c;
    }
    quint16 enc() const { return GetParam().encoding; }
    MessagePtr getFile(R7700Client &c) { return MessagePtr(c.client->Request(MsgGetFile, getFileRequest(), {})); }

    QTemporaryDir dir;
};

TEST_P(R7700Series, PlainFileOfAnySizeArrivesWhole)
{
    for (const int size : {1000, 4096, 4097, 8192, 9192}) {
        SCOPED_TRACE(size);
        R7700Client c = make(false);
        const QByteArray bytes = pattern(size, size);
        const QString name = QStringLiteral("img_%1.jpg").arg(size);
        c.link->answer(MsgGetFile, file(name, bytes, 1, enc()) << transferEnd(enc()));

        const MessagePtr reply = getFile(c);
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(quint16(reply->type), MsgGetFile);
        EXPECT_EQ(fileNameOf(reply->json), name);
        EXPECT_EQ(contents(dir.filePath(name)), bytes);
        EXPECT_EQ(Access::marker(*c.client), 0); // a plain device's transfer marks nothing
        EXPECT_TRUE(c.link->drained());
    }
    EXPECT_EQ(entries(dir.path()).size(), 5);
}

TEST_P(R7700Series, MultiScanKeepsEveryFileWithItsName)
{
    // Sizes a multiple of a part and smaller than a part are the ones that
    // used to lose their name in the next-file loop.
    const QVector<int> sizes{8192, 1000, 4097, 4096, 9192};
    QList<QByteArray> frames;
    for (int i = 0; i < sizes.size(); ++i)
        frames += file(QStringLiteral("page%1.jpg").arg(i), pattern(sizes[i], i), sizes.size() - i, enc());
    frames << transferEnd(enc());
    R7700Client c = make(true);
    c.link->answer(MsgGetFile, frames);

    MessagePtr reply = getFile(c);
    for (int i = 0; i < sizes.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(fileNameOf(reply->json), QStringLiteral("page%1.jpg").arg(i));
        EXPECT_EQ(contents(dir.filePath(QStringLiteral("page%1.jpg").arg(i))), pattern(sizes[i], i));
        const bool last = i + 1 == sizes.size();
        EXPECT_EQ(Access::marker(*c.client), last ? 0x8309 : 0x8308);
        if (last) {
            EXPECT_TRUE(Access::pendingBytes(*c.client).isEmpty());
            break;
        }
        EXPECT_EQ(Access::pendingBytes(*c.client), pattern(sizes[i + 1], i + 1).left(4096));
        EXPECT_EQ(fileNameOf(Access::pendingJson(*c.client)), QStringLiteral("page%1.jpg").arg(i + 1));
        reply.reset(c.client->r7700MutiGetNextFiledata(nullptr, Access::pendingBytes(*c.client)));
    }
    EXPECT_TRUE(c.link->drained());
    EXPECT_EQ(entries(dir.path()).size(), sizes.size());
}

TEST_P(R7700Series, SeriesThatBreaksOffLeavesNothing)
{
    R7700Client c = make(false);
    const QList<QByteArray> frames = file("cut.jpg", pattern(9192, 7), 1, enc());
    c.link->answer(MsgGetFile, frames.mid(0, 2)); // two parts, then silence
    EXPECT_EQ(getFile(c), nullptr);
    EXPECT_TRUE(entries(dir.path()).isEmpty());
}

TEST_P(R7700Series, DeviceNamesStayInsideTheSaveFolder)
{
    R7700Client c = make(false);
    c.link->answer(MsgGetFile, file("../../up.jpg", pattern(5000, 1), 1, enc()) << transferEnd(enc()));
    c.link->answer(MsgGetFile, file("..", pattern(5000, 2), 1, enc()) << transferEnd(enc()));

    EXPECT_NE(getFile(c), nullptr);
    EXPECT_EQ(contents(dir.filePath("up.jpg")), pattern(5000, 1));
    EXPECT_EQ(getFile(c), nullptr);
    EXPECT_EQ(entries(dir.path()), QStringList{"up.jpg"});
}

TEST_P(R7700Series, ReadAheadWithoutAPartStopsTheMultiScanTransfer)
{
    // The device stops after a file without announcing another (a cancel on
    // its panel): no read-ahead is kept and the next pass asks the device.
    R7700Client c = make(true);
    c.link->answer(MsgGetFile, file("a.jpg", pattern(5000, 1), 2, enc()) << reply(0x8308, "{\"PartId\":0}", enc()));
    Access::setMarker(*c.client, 0x8308);
    EXPECT_NE(getFile(c), nullptr);
    EXPECT_EQ(Access::marker(*c.client), 0);
    EXPECT_TRUE(Access::pendingBytes(*c.client).isEmpty());
}

TEST_P(R7700Series, SilenceAfterTheLastFile)
{
    // libusb: nothing more means no further file. A stream link leaves it to
    // the next pass to ask the device.
    R7700Client c = make(true);
    c.link->answer(MsgGetFile, file("a.jpg", pattern(5000, 1), 1, enc()));
    EXPECT_NE(getFile(c), nullptr);
    EXPECT_EQ(contents(dir.filePath("a.jpg")), pattern(5000, 1));
    EXPECT_EQ(Access::marker(*c.client), GetParam().kind == FakeLink::Kind::LibUsb ? 0x8309 : 0);
}

TEST_P(R7700Series, MissingSaveFolderFailsButClearsTheLink)
{
    R7700Client c = make(true);
    Access::setSaveDir(*c.client, dir.filePath("gone"));
    c.link->answer(MsgGetFile, file("a.jpg", pattern(9000, 1), 1, enc()) << transferEnd(enc()));
    EXPECT_EQ(getFile(c), nullptr);
    EXPECT_TRUE(c.link->drained());
}

INSTANTIATE_TEST_SUITE_P(Links, R7700Series,
                         ::testing::Values(LinkCase{FakeLink::Kind::Stream, 0, "Stream"},
                                           LinkCase{FakeLink::Kind::Stream, 1, "StreamInverted"},
                                           LinkCase{FakeLink::Kind::LibUsb, 0, "LibUsb"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(R7700StreamSeries, LargePartIsStreamedInBoundedReads)
{
    QTemporaryDir dir;
    R7700Client c(FakeLink::Kind::Stream, false, dir.path());
    const QByteArray bytes = pattern(3 * 1024 * 1024 + 5, 9);
    c.link->answer(MsgGetFile, file("big.jpg", bytes, 1, 0, bytes.size()) << transferEnd(0));
    const MessagePtr reply(c.client->Request(MsgGetFile, getFileRequest(), {}));
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(contents(dir.filePath("big.jpg")), bytes);
    EXPECT_LE(c.link->largestRead, 1024 * 1024);
}

TEST(R7700StreamSeries, ReplyReadWithoutRequestDoesNotLookPastTheFile)
{
    QTemporaryDir dir;
    R7700Client c(FakeLink::Kind::Stream, true, dir.path());
    c.link->preload(file("late.jpg", pattern(6000, 4), 1, 0) << transferEnd(0));
    const MessagePtr reply(c.client->RequestOnlyRead(nullptr));
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(contents(dir.filePath("late.jpg")), pattern(6000, 4));
    EXPECT_EQ(Access::marker(*c.client), 0);
    // The end-of-transfer frame is left for the next read.
    const MessagePtr next(c.client->RequestOnlyRead(nullptr));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->type, KivMfpMsgType(0x0309));
}

struct MalformedUsbCase {
    const char *name;
    int declaredSize;
};

class R7700MalformedUsbReply : public ::testing::TestWithParam<MalformedUsbCase>
{
};

TEST_P(R7700MalformedUsbReply, IsRefusedAtOnce)
{
    // A part size that is 0, or 0 once cut to 16 bits, used to make every
    // later part look like a full one, so the reading never ended.
    QTemporaryDir dir;
    R7700Client c(FakeLink::Kind::LibUsb, true, dir.path());
    const QByteArray json = QStringLiteral("{\"ErrorCode\":0,\"FileName\":\"z.jpg\",\"FileSize\":%1}")
                                .arg(GetParam().declaredSize)
                                .toUtf8();
    c.link->answer(MsgGetFile, {KivMfpFrameWriter::encode(0x8305, 0, json, pattern(4096, 1))});
    c.link->repeatForever(dataFrame("z.jpg", pattern(4096, 2), 1, 2, 0));
    const MessagePtr reply(c.client->Request(MsgGetFile, getFileRequest(), {}));
    EXPECT_EQ(reply, nullptr);
    EXPECT_LE(c.link->reads, 2);
    EXPECT_TRUE(entries(dir.path()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, R7700MalformedUsbReply,
                         ::testing::Values(MalformedUsbCase{"Zero", 0}, MalformedUsbCase{"Wraps16Bits", 65536},
                                           MalformedUsbCase{"Negative", -4096}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(R7700UsbSeries, ErrorReplyIsHandedOverWithoutAFile)
{
    QTemporaryDir dir;
    R7700Client c(FakeLink::Kind::LibUsb, true, dir.path());
    const QString json = "{\"ErrorCode\":9,\"Description\":\"Task Canceled\",\"FileName\":\"a.jpg\",\"FileSize\":3}";
    c.link->answer(MsgGetFile, {KivMfpFrameWriter::encode(0x8305, 0, json.toUtf8(), "abc")});
    const MessagePtr reply(c.client->Request(MsgGetFile, getFileRequest(), {}));
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->json, json);
    EXPECT_TRUE(entries(dir.path()).isEmpty());
    EXPECT_EQ(c.link->reads, 1);
}

} // namespace
