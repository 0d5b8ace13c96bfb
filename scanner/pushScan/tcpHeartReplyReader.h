#ifndef TCPHEARTREPLYREADER_H
#define TCPHEARTREPLYREADER_H

#include "tcpHeartByteQueue.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// Takes the device's heartbeat replies out of the bytes of one connection,
// however they are cut. Bytes that do not start a frame are skipped; a header
// whose total length contradicts itself or exceeds the largest reply is junk
// too, so the reader never waits without end nor holds more than one reply.
// A reply counts as an answer in encoding 0 or 1 whatever its trailer.
// Its work is linear in the bytes it is handed, whatever they are: it looks
// at each byte a bounded number of times and never goes back to bytes it has
// passed, since a peer may stream look-alike magics ("AA 55 AA 55 ...") for
// ever.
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

    // Appends `bytes` to what is kept from earlier arrivals and returns every
    // answer they complete.
    QVector<Reply> feed(const QByteArray &bytes);
    int bufferedBytes() const { return pending.size(); }

    // Takes every complete answer from the front of `input`, dropping what it
    // has read and what cannot start a reply; an unfinished reply (or a lone
    // 0xAA that may begin one) stays for the next arrival.
    static QVector<Reply> takeReplies(tcpHeartReplyInput &input);

private:
    tcpHeartByteQueue pending;
};

#endif // TCPHEARTREPLYREADER_H
