#include "tcpHeartReplyReader.h"

#include "kivmfpframe.h"
#include "kivutil.h"

namespace {
constexpr quint8 kMagic0 = 0xAA;
constexpr quint8 kMagic1 = 0x55;
constexpr quint8 kTrailer0 = 0x55;
constexpr quint8 kTrailer1 = 0xAA;
// Header fields read for one candidate frame.
constexpr int kHeaderSteps = 4;
} // namespace

int tcpHeartReplyReader::nextMagic(int from)
{
    const int size = buffer.size();
    int i = from;
    while (i + 1 < size && !(quint8(buffer[i]) == kMagic0 && quint8(buffer[i + 1]) == kMagic1))
        ++i;
    stepCount += quint64(i - from) + 1;
    if (i + 1 < size)
        return i;
    // A lone 0xAA at the end may be the first half of a magic.
    return i < size && quint8(buffer[i]) == kMagic0 ? i : size;
}

QVector<tcpHeartReplyReader::Reply> tcpHeartReplyReader::feed(const QByteArray &bytes)
{
    using namespace KivMfpFrame;
    buffer.append(bytes);
    stepCount += quint64(bytes.size());
    QVector<Reply> replies;
    // Reads move forward from `pos` and never rescan what lies behind it;
    // the bytes before it are dropped once, at the end.
    int pos = 0;
    for (;;) {
        pos = nextMagic(pos);
        const int left = buffer.size() - pos;
        if (left < HeaderSize)
            break;
        stepCount += kHeaderSteps;
        const quint32 total = KivUtil::GetUint32(buffer, pos + 2);
        const quint16 type = KivUtil::GetUint16(buffer, pos + 6);
        const quint16 encoding = KivUtil::GetUint16(buffer, pos + 8);
        const quint16 jsonLength = KivUtil::GetUint16(buffer, pos + 10);
        if (quint64(total) < quint64(Overhead) + jsonLength || total > quint32(kMaxTotal)) {
            pos += 2; // not a reply after all: look further
            continue;
        }
        if (left < int(total))
            break;
        const int frameStart = pos;
        pos += int(total);
        if (encoding != Plain && encoding != Inverted)
            continue; // cannot be read, so it does not count as an answer

        QByteArray json = buffer.mid(frameStart + HeaderSize, jsonLength);
        stepCount += quint64(json.size());
        if (encoding == Inverted)
            invertBytes(json.data(), json.size());
        const int end = json.indexOf('\0');
        Reply reply;
        reply.type = type;
        reply.json = QString::fromUtf8(end < 0 ? json : json.left(end));
        reply.trailerOk = KivUtil::GetUint8(buffer, frameStart + int(total) - 2) == kTrailer0
                          && KivUtil::GetUint8(buffer, frameStart + int(total) - 1) == kTrailer1;
        replies.append(reply);
    }
    if (pos > 0) {
        stepCount += quint64(buffer.size() - pos);
        buffer.remove(0, pos);
    }
    return replies;
}
