// The heartbeat's reply reader on its own: resynchronisation, encodings,
// extra bytes, trailers, cuts anywhere, and its bounds.
#include "simheart.h"
#include "simheartlistener.h"

#include "countingHeartInput.h"
#include "pushScan/tcpHeartReplyReader.h"

#include <functional>
#include <gtest/gtest.h>

using namespace kivsim;

namespace {

QByteArray frame(std::function<void(SimHeartReply &)> change = nullptr)
{
    SimHeartReply r;
    if (change)
        change(r);
    return r.bytes();
}

struct ReaderCase
{
    const char *name;
    QByteArray bytes;
    int answers;
};

} // namespace

TEST(HeartReplyReader, CountsAnswersOfEachKindOfReply)
{
    const QByteArray good = frame();
    const ReaderCase cases[] = {
        {"plain", good, 1},
        {"junk first", QByteArray("\x00\x13", 2) + good, 1},
        {"0xAA before the magic", QByteArray("\xAA", 1) + good, 1},
        {"inverted", frame([](SimHeartReply &r) { r.encoding = 1; }), 1},
        {"encoding 2", frame([](SimHeartReply &r) { r.encoding = 2; }), 0},
        {"three extra bytes", frame([](SimHeartReply &r) { r.extraBytes = 3; }), 1},
        {"wrong trailer", frame([](SimHeartReply &r) { r.wrongTrailer = true; }), 1},
        {"two frames", good + good, 2},
        {"total below header, then a reply", frame([](SimHeartReply &r) { r.totalOverride = 13; }) + good, 1},
        {"total of 4 GiB, then a reply", frame([](SimHeartReply &r) { r.totalOverride = 0xFFFFFFFF; }) + good, 1},
        {"junk only", QByteArray(500, '\x13'), 0},
    };
    for (const ReaderCase &c : cases) {
        tcpHeartReplyReader reader;
        EXPECT_EQ(reader.feed(c.bytes).size(), c.answers) << c.name;
        EXPECT_LE(reader.bufferedBytes(), 1) << c.name;
    }
}

TEST(HeartReplyReader, DecodesTheJsonAndNotesTheTrailer)
{
    tcpHeartReplyReader reader;
    const auto replies = reader.feed(frame([](SimHeartReply &r) {
                             r.encoding = 1;
                             r.json = "{\"a\":1}";
                         })
                         + frame([](SimHeartReply &r) { r.wrongTrailer = true; }));
    ASSERT_EQ(replies.size(), 2);
    EXPECT_EQ(replies[0].json, QStringLiteral("{\"a\":1}"));
    EXPECT_EQ(replies[0].type, 0x8010);
    EXPECT_TRUE(replies[0].trailerOk);
    EXPECT_FALSE(replies[1].trailerOk);
}

TEST(HeartReplyReader, AssemblesAReplyCutAnywhere)
{
    const QByteArray bytes = QByteArray("\x00\x13", 2) + frame([](SimHeartReply &r) { r.extraBytes = 3; });
    for (int cut = 1; cut < bytes.size(); ++cut) {
        tcpHeartReplyReader reader;
        EXPECT_EQ(reader.feed(bytes.left(cut)).size(), 0) << cut;
        EXPECT_EQ(reader.feed(bytes.mid(cut)).size(), 1) << cut;
    }
}

// The largest reply a device sends: 14 header and trailer bytes, the largest
// JSON and 64 KiB of room after it. Written out here, not taken from the
// reader, so that a changed bound shows.
constexpr int kLargestReply = 14 + 65535 + 64 * 1024;

TEST(HeartReplyReader, HoldsNoMoreThanOneReply)
{
    // A header announcing the largest reply, or a byte more (junk), then a
    // flood of bytes: the reader takes at most the largest reply's worth.
    for (const qint64 announced : {qint64(kLargestReply), qint64(kLargestReply) + 1}) {
        tcpHeartReplyReader reader;
        reader.feed(frame([&](SimHeartReply &r) { r.totalOverride = announced; }).left(12));
        for (int i = 0; i < 40; ++i) {
            reader.feed(QByteArray(8192, '\x01'));
            EXPECT_LE(reader.bufferedBytes(), kLargestReply) << announced;
        }
    }
    // The largest reply itself is read.
    tcpHeartReplyReader reader;
    const QByteArray largest = frame([](SimHeartReply &r) {
        r.json = "{\"a\":\"" + QByteArray(65535 - 8, 'x') + "\"}";
        r.extraBytes = 64 * 1024;
    });
    ASSERT_EQ(largest.size(), kLargestReply);
    EXPECT_EQ(reader.feed(largest).size(), 1);
}

// A peer that streams bytes which keep looking like the start of a reply
// must not cost more than a few looks per byte, however long it goes on and
// however the bytes are cut: the reader's work is linear in its input, and so
// is the work of the byte queue that holds the bytes for it (a queue that
// moved what is left on every drop would move a 64 KiB arrival's bytes
// thousands of times). The looks are counted by the input the reader reads
// from, the moves by the store the queue writes into: neither by the code
// whose work they are.
TEST(HeartReplyReader, WorkIsLinearInTheBytesWhateverTheyAre)
{
    const QByteArray maxHeader = frame([](SimHeartReply &r) { r.totalOverride = kLargestReply; }).left(12);
    const struct
    {
        const char *name;
        QByteArray unit; // repeated to fill the stream
        int piece;       // bytes per arrival
    } cases[] = {
        {"AA 55 pairs, socket-sized pieces", QByteArray("\xAA\x55", 2), 64 * 1024},
        {"AA 55 pairs, odd pieces", QByteArray("\xAA\x55", 2), 4099},
        {"AA 55 pairs, two bytes at a time", QByteArray("\xAA\x55", 2), 2},
        {"AA 55 pairs, one byte at a time", QByteArray("\xAA\x55", 2), 1},
        {"lone AA bytes", QByteArray("\xAA", 1), 64 * 1024},
        {"largest headers, then filler", maxHeader + QByteArray(kLargestReply - 12, '\x01'), 8192},
        {"replies back to back", frame() + frame([](SimHeartReply &r) { r.extraBytes = 3; }), 777},
    };
    for (const auto &c : cases) {
        quint64 looks[2] = {};
        quint64 writes[2] = {};
        for (const int kilobytes : {256, 1024}) {
            const int size = kilobytes << 10;
            QByteArray stream;
            stream.reserve(size + c.unit.size());
            while (stream.size() < size)
                stream += c.unit;
            // A few looks per byte, and per arrival a few for the bytes of an
            // unfinished header read again when the next piece comes.
            CountingHeartInput input(8, 32);
            for (int pos = 0; pos < stream.size() && !input.overBudget(); pos += c.piece) {
                input.append(QByteArray::fromRawData(stream.constData() + pos, qMin(c.piece, stream.size() - pos)));
                tcpHeartReplyReader::takeReplies(input);
                ASSERT_LE(input.held(), kLargestReply) << c.name;
            }
            EXPECT_FALSE(input.overBudget()) << c.name << ", " << kilobytes << " KiB: " << input.bytesLookedAt()
                                             << " looks and " << input.bytesWritten() << " bytes written for "
                                             << input.bytesHanded() << " bytes";
            looks[kilobytes == 256 ? 0 : 1] = input.bytesLookedAt();
            writes[kilobytes == 256 ? 0 : 1] = input.bytesWritten();
        }
        // Four times the bytes, four times the work (quadratic work would be
        // sixteen times).
        EXPECT_LE(double(looks[1]), 4.5 * double(looks[0])) << c.name;
        EXPECT_LE(double(writes[1]), 4.5 * double(writes[0])) << c.name;
    }
}
