// Incremental frame reader: segmentation, noise, encodings and hostile lengths.
#include "kivmfpframe.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// One decoded frame as the reader hands it out: reply type, JSON text and the collected file
// bytes; equality on all three lets whole lists of frames be compared at once.
struct Got {
    quint16 type;
    QString json;
    QByteArray file;
    bool operator==(const Got &o) const { return type == o.type && json == o.json && file == o.file; }
};

// Feeds `stream` in pieces of `step` bytes (0: all at once) and collects frames.
std::vector<Got> readAll(const QByteArray &stream, int step, bool *error = nullptr)
{
    // A single reader spans every piece, so a frame cut across pieces has to be carried over in
    // the reader's own state.
    KivMfpFrameReader reader;
    std::vector<Got> out;
    int pos = 0;
    if (error)
        *error = false;
    while (pos < stream.size()) {
        const int n = step > 0 ? std::min(step, int(stream.size() - pos)) : int(stream.size() - pos);
        QByteArray piece = stream.mid(pos, n);
        qint64 off = 0;
        // feed may stop partway through a piece, for instance at the end of a frame, and reports
        // in used how many bytes it took, so the rest of the same piece is fed again until none is
        // left.
        while (off < piece.size()) {
            qint64 used = 0;
            const auto r = reader.feed(piece.constData() + off, piece.size() - off, &used);
            off += used;
            if (r == KivMfpFrameReader::Result::FrameDone)
                out.push_back({reader.replyType(), reader.jsonText(), reader.fileBytes()});
            if (r == KivMfpFrameReader::Result::Error) {
                if (error)
                    *error = true;
                // After an error the frames read so far are returned, and error tells the caller
                // the stream stopped early.
                return out;
            }
        }
        pos += n;
    }
    return out;
}

const QByteArray stateReply = KivMfpFrameWriter::encode(0x8006, 0, R"({"DeviceState":"idle"})");
const QByteArray fileReply = KivMfpFrameWriter::encode(0x8305, 1, R"({"FileName":"a.jpg"})", QByteArray("\x01\x02\xfe", 3));

TEST(FrameReader, SameMessagesWhateverTheSegmentation)
{
    // Three noise bytes (12 aa 00, the second a stray first magic byte) come before two frames;
    // step 0 feeds everything at once, and the other steps cut the frames at varying offsets.
    const QByteArray stream = QByteArray::fromHex("12aa00aa55").mid(0, 3) + stateReply + fileReply;
    const std::vector<Got> expected{
        {0x0006, R"({"DeviceState":"idle"})", {}},
        // Encoding 1 on a stream link: JSON and file bytes are both complemented back.
        {0x0305, R"({"FileName":"a.jpg"})", QByteArray("\xfe\xfd\x01", 3)},
    };
    for (int step : {0, 1, 2, 3, 7, 13}) {
        SCOPED_TRACE(step);
        EXPECT_EQ(readAll(stream, step), expected);
    }
}

TEST(FrameReader, SkipsNoiseIncludingAStrayMagicByte)
{
    // Each noise prefix comes with the count noiseBytes must report; "aa" and "aaaa" show that a
    // lone magic byte not followed by the second one is skipped rather than taken as a frame
    // start.
    struct Case {
        const char *noiseHex;
        quint64 skipped;
    } cases[] = {{"", 0}, {"12aa00", 3}, {"aa", 1}, {"aaaa", 2}, {"5555aa00", 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.noiseHex);
        KivMfpFrameReader reader;
        const QByteArray stream = QByteArray::fromHex(c.noiseHex) + stateReply;
        qint64 used = 0;
        ASSERT_EQ(reader.feed(stream, &used), KivMfpFrameReader::Result::FrameDone);
        EXPECT_EQ(used, stream.size());
        EXPECT_EQ(reader.noiseBytes(), c.skipped);
        EXPECT_EQ(reader.replyType(), 0x0006);
    }
}

TEST(FrameReader, ReplyBitIsFlippedBothWays)
{
    // Bit 15 of the type is toggled on reading whichever way it is set: 0x8305 is handed out as
    // 0x0305, and 0x0305 as 0x8305.
    for (auto [wire, handed] : std::vector<std::pair<quint16, quint16>>{{0x8305, 0x0305}, {0x0305, 0x8305}, {0x8309, 0x0309}}) {
        KivMfpFrameReader reader;
        qint64 used = 0;
        ASSERT_EQ(reader.feed(KivMfpFrameWriter::encode(wire, 0, "{}"), &used), KivMfpFrameReader::Result::FrameDone);
        EXPECT_EQ(reader.toMessage().type, handed);
        EXPECT_TRUE(reader.toMessage().filePath.isEmpty());
    }
}

TEST(FrameReader, FileBytesStreamToTheSinkAndCanStayRaw)
{
    KivMfpFrameReader reader;
    // With decoding off the sink receives the file bytes exactly as written (01 02 fe) rather than
    // their complement; feeding one byte per call checks the sink is driven across calls, and
    // fileBytes stays empty because the sink took the bytes.
    reader.setDecodeFileBytes(false);
    QByteArray sunk;
    reader.setFileSink([&](const char *d, qint64 n) {
        sunk.append(d, int(n));
        return true;
    });
    bool err = false;
    qint64 used = 0;
    for (char c : fileReply) {
        const auto r = reader.feed(&c, 1, &used);
        err |= r == KivMfpFrameReader::Result::Error;
    }
    EXPECT_FALSE(err);
    EXPECT_EQ(reader.jsonText(), R"({"FileName":"a.jpg"})");
    EXPECT_EQ(sunk, QByteArray("\x01\x02\xfe", 3));
    EXPECT_TRUE(reader.fileBytes().isEmpty());
}

// Builds a bare frame header by hand: magic aa 55, then a little-endian 4-byte total length and
// 2-byte type, encoding and JSON length, so lengths the writer would never produce can be tested.
QByteArray header(quint32 total, quint16 type, quint16 enc, quint16 j)
{
    QByteArray h = QByteArray::fromHex("aa55");
    for (int i = 0; i < 4; ++i)
        h.append(char((total >> (8 * i)) & 0xff));
    h.append(char(type & 0xff)).append(char(type >> 8));
    h.append(char(enc & 0xff)).append(char(enc >> 8));
    h.append(char(j & 0xff)).append(char(j >> 8));
    return h;
}

TEST(FrameReader, MalformedFramesAreErrorsNotAllocations)
{
    QByteArray badTrailer = stateReply;
    // Only the trailer's last byte is overwritten, so the closing mark is the one thing wrong.
    badTrailer[badTrailer.size() - 1] = 0x00;
    // A total of 15 is below the 12-byte header plus 2 JSON bytes plus 2-byte trailer, 16; the
    // gigabyte case announces 0xFFFFFFF0 bytes but sends only header and JSON, and a capacity
    // under 1024 shows nothing was reserved for the announced size.
    struct Case {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"wrong trailer", badTrailer},
        {"unknown encoding", KivMfpFrameWriter::encode(0x8006, 2, "{}")},
        {"total shorter than header+json+trailer", header(15, 0x8006, 0, 2) + "{}" + QByteArray::fromHex("55aa")},
        {"gigabytes announced", header(0xFFFFFFF0u, 0x8305, 0, 2) + "{}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KivMfpFrameReader reader;
        qint64 used = 0;
        EXPECT_EQ(reader.feed(c.bytes, &used), KivMfpFrameReader::Result::Error);
        EXPECT_FALSE(reader.errorString().isEmpty());
        EXPECT_LT(reader.fileBytes().capacity(), 1024);
        // Stays failed until reset, then reads a good frame.
        EXPECT_EQ(reader.feed(stateReply, &used), KivMfpFrameReader::Result::Error);
        reader.reset();
        EXPECT_EQ(reader.feed(stateReply, &used), KivMfpFrameReader::Result::FrameDone);
    }
}

TEST(FrameReader, FileLimitIsConfigurable)
{
    // The constructor argument 2 is below the 3 file bytes of fileReply, so that frame is refused.
    KivMfpFrameReader reader(2);
    qint64 used = 0;
    EXPECT_EQ(reader.feed(fileReply, &used), KivMfpFrameReader::Result::Error);
}

TEST(FrameReader, SinkFailureStopsTheFrame)
{
    KivMfpFrameReader reader;
    // A sink returning false turns the frame into an error instead of being ignored.
    reader.setFileSink([](const char *, qint64) { return false; });
    qint64 used = 0;
    EXPECT_EQ(reader.feed(fileReply, &used), KivMfpFrameReader::Result::Error);
}

} // namespace
