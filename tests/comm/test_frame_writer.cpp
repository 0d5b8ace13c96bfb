// Frame writer: golden bytes and the field-by-field write pattern.
#include "kivmfpframe.h"

#include <QTemporaryDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Keeps every sink call as its own entry, so tests can check how the writer splits a frame into
// writes, while all() joins them back into the bytes on the wire.
struct RecordingSink {
    QList<QByteArray> writes;
    QByteArray all() const
    {
        QByteArray out;
        for (const auto &w : writes)
            out += w;
        return out;
    }
    KivMfpFrameWriter::Sink fn()
    {
        return [this](const char *d, qint64 n) {
            writes.append(QByteArray(d, int(n)));
            return true;
        };
    }
};

QByteArray hex(const char *h) { return QByteArray::fromHex(h); }

struct GoldenCase {
    const char *name;
    quint16 type;
    quint16 encoding;
    const char *json;
    const char *expectedHex;
};

class FrameGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(FrameGolden, WriterAndEncoderProduceExactBytes)
{
    const GoldenCase &c = GetParam();
    RecordingSink sink;
    ASSERT_TRUE(KivMfpFrameWriter::write(KivMfpMessage(KivMfpMsgType(c.type), QString::fromUtf8(c.json)), c.encoding,
                                         sink.fn()));
    EXPECT_EQ(sink.all().toHex(' '), hex(c.expectedHex).toHex(' '));
    EXPECT_EQ(KivMfpFrameWriter::encode(c.type, c.encoding, QByteArray(c.json)), hex(c.expectedHex));
}

// "empty" has total 0e = 14, the 12-byte header plus the 2-byte trailer; with encoding 1 the JSON
// "{}" (7b 7d) goes out complemented as 84 82 while its length field stays 02 00. The last
// argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Frames, FrameGolden,
                         ::testing::Values(
                             GoldenCase{"empty", 0x0004, 0, "", "aa550e000000040000000000" "55aa"},
                             GoldenCase{"stateplain", 0x0006, 0, "{}", "aa551000000006000000" "02007b7d55aa"},
                             GoldenCase{"stateinverted", 0x0006, 1, "{}", "aa551000000006000100" "0200848255aa"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(FrameWriter, EachFieldIsOneWriteAndTheFileGoesIn1024BytePieces)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("print.pdf");
    // i * 7 wraps in char, giving a varying pattern, so pieces sent out of order would not compare
    // equal.
    QByteArray fileBytes(3000, '\0');
    for (int i = 0; i < fileBytes.size(); ++i)
        fileBytes[i] = char(i * 7);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(fileBytes);
    f.close();

    const QString json = QString(200 - 2, QLatin1Char('x')).prepend('"').append('"');
    RecordingSink sink;
    // Encoding 1: the JSON is complemented, the request's file bytes are not.
    ASSERT_TRUE(KivMfpFrameWriter::write(KivMfpMessage(MsgPrintStart, json, path), 1, sink.fn()));

    QList<int> sizes;
    for (const auto &w : sink.writes)
        sizes << w.size();
    // Magic, total, type, encoding, JSON length, the 200-byte JSON, then the 3000-byte file as
    // 1024 + 1024 + 952, then the trailer.
    EXPECT_EQ(sizes, (QList<int>{2, 4, 2, 2, 2, 200, 1024, 1024, 952, 2}));
    QByteArray total = sink.writes.at(1);
    // 12 header bytes + 200 JSON + 3000 file + 2 trailer = 3214 = 0x0c8e, written little-endian.
    EXPECT_EQ(total, hex("8e0c0000")); // 3214
    EXPECT_EQ(sink.writes.at(6) + sink.writes.at(7) + sink.writes.at(8), fileBytes);
    EXPECT_EQ(sink.writes.last(), hex("55aa"));
}

TEST(FrameWriter, RefusesWhatCannotBeFramedWithoutWritingAnything)
{
    RecordingSink sink;
    QString error;
    // Encoding 2 is not a known encoding, and 70000 characters cannot fit the 16-bit JSON length;
    // in both cases the sink must receive no bytes at all.
    EXPECT_FALSE(KivMfpFrameWriter::write(KivMfpMessage(MsgGetState, "{}"), 2, sink.fn(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(KivMfpFrameWriter::write(KivMfpMessage(MsgGetState, QString(70000, 'a')), 0, sink.fn(), &error));
    EXPECT_TRUE(sink.writes.isEmpty());
}

TEST(FrameWriter, MissingFileIsSentAsNoFile)
{
    RecordingSink sink;
    // A file path that does not exist yields exactly the bytes of the same message sent with no
    // file.
    ASSERT_TRUE(KivMfpFrameWriter::write(KivMfpMessage(MsgPrintStart, "{}", "/nonexistent/file.pdf"), 0, sink.fn()));
    EXPECT_EQ(sink.all(), KivMfpFrameWriter::encode(MsgPrintStart, 0, "{}"));
}

TEST(FrameWriter, FailingSinkFails)
{
    QString error;
    EXPECT_FALSE(KivMfpFrameWriter::write(KivMfpMessage(MsgGetState, "{}"), 0,
                                          [](const char *, qint64) { return false; }, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
