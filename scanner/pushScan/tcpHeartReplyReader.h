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

private:
    void skipToMagic();

    QByteArray buffer;
};

#endif // TCPHEARTREPLYREADER_H
