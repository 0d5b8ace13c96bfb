#include "tcpHeartReplyReader.h"

#include "kivmfpframe.h"
#include "kivutil.h"

namespace {
constexpr quint8 kMagic0 = 0xAA;
constexpr quint8 kMagic1 = 0x55;
constexpr quint8 kTrailer0 = 0x55;
constexpr quint8 kTrailer1 = 0xAA;
} // namespace

void tcpHeartReplyReader::skipToMagic()
{
    int i = 0;
    while (i + 1 < buffer.size()
           && !(quint8(buffer[i]) == kMagic0 && quint8(buffer[i + 1]) == kMagic1))
        ++i;
    // A lone 0xAA at the end may be the first half of a magic.
    if (i + 1 >= buffer.size() && !(i < buffer.size() && quint8(buffer[i]) == kMagic0))
        i = buffer.size();
    buffer.remove(0, i);
}

QVector<tcpHeartReplyReader::Reply> tcpHeartReplyReader::feed(const QByteArray &bytes)
{
    using namespace KivMfpFrame;
    buffer.append(bytes);
    QVector<Reply> replies;
    // Every pass drops at least two bytes or ends the loop.
    for (;;) {
        skipToMagic();
        if (buffer.size() < HeaderSize)
            break;
        const quint32 total = KivUtil::GetUint32(buffer, 2);
        const quint16 type = KivUtil::GetUint16(buffer, 6);
        const quint16 encoding = KivUtil::GetUint16(buffer, 8);
        const quint16 jsonLength = KivUtil::GetUint16(buffer, 10);
        if (quint64(total) < quint64(Overhead) + jsonLength || total > quint32(kMaxTotal)) {
            buffer.remove(0, 2); // not a reply after all: look further
            continue;
        }
        if (buffer.size() < int(total))
            break;
        QByteArray frame = buffer.left(int(total));
        buffer.remove(0, int(total));
        if (encoding != Plain && encoding != Inverted)
            continue; // cannot be read, so it does not count as an answer

        QByteArray json = frame.mid(HeaderSize, jsonLength);
        if (encoding == Inverted)
            invertBytes(json.data(), json.size());
        const int end = json.indexOf('\0');
        Reply reply;
        reply.type = type;
        reply.json = QString::fromUtf8(end < 0 ? json : json.left(end));
        reply.trailerOk = KivUtil::GetUint8(frame, int(total) - 2) == kTrailer0
                          && KivUtil::GetUint8(frame, int(total) - 1) == kTrailer1;
        replies.append(reply);
    }
    return replies;
}
