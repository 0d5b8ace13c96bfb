#ifndef TCPHEARTREPLYREADER_H
#define TCPHEARTREPLYREADER_H

#include <QByteArray>
#include <QString>
#include <QVector>

// Takes the device's heartbeat replies out of the bytes of one connection,
// however they are cut. Bytes that do not start a frame are skipped; a header
// whose total length contradicts itself or exceeds the largest reply is junk
// too, so the reader never waits without end nor holds more than one reply.
// A reply counts as an answer in encoding 0 or 1 whatever its trailer.
// Its work is linear in the bytes fed, whatever they are: each byte is looked
// at a bounded number of times and moved at most once more than it is fed,
// since a peer may stream look-alike magics ("AA 55 AA 55 ...") for ever.
class tcpHeartReplyReader
{
public:
    // 14 header and trailer bytes, the largest JSON, and room for bytes the
    // device may add after it.
    static constexpr int kMaxTotal = 14 + 65535 + 64 * 1024;

    struct Reply
    {
        quint16 type = 0;
        QString json;          // decoded, up to the first zero byte
        bool trailerOk = false;
    };

    // Appends `bytes` and returns every answer they complete.
    QVector<Reply> feed(const QByteArray &bytes);
    int bufferedBytes() const { return buffer.size(); }
    // Byte steps taken so far: bytes taken in, bytes scanned for a magic,
    // header fields read, JSON bytes copied out and bytes moved to keep the
    // buffer short.
    quint64 steps() const { return stepCount; }

private:
    // First position at or after `from` where a magic starts, or where a lone
    // 0xAA ends the buffer; the buffer's size when there is none.
    int nextMagic(int from);

    QByteArray buffer;
    quint64 stepCount = 0;
};

#endif // TCPHEARTREPLYREADER_H
