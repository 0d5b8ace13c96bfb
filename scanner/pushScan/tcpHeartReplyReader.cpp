#include "tcpHeartReplyReader.h"

#include "kivmfpframe.h"
#include "kivutil.h"

namespace {
const QByteArray kMagic("\xAA\x55", 2);
constexpr quint8 kMagic0 = 0xAA;
constexpr quint8 kTrailer0 = 0x55;
constexpr quint8 kTrailer1 = 0xAA;

// Drops everything before the next magic; false when there is none, in which
// case only a last 0xAA (the first half of a magic, perhaps) is kept.
bool skipToMagic(tcpHeartReplyInput &input)
{
    const int at = input.indexOf(kMagic, 0);
    if (at >= 0) {
        input.drop(at);
        return true;
    }
    const int size = input.size();
    const bool halfMagic = size > 0 && quint8(input.mid(size - 1, 1).at(0)) == kMagic0;
    input.drop(halfMagic ? size - 1 : size);
    return false;
}
} // namespace

QVector<tcpHeartReplyReader::Reply> tcpHeartReplyReader::feed(const QByteArray &bytes)
{
    pending.append(bytes);
    return takeReplies(pending);
}

QVector<tcpHeartReplyReader::Reply> tcpHeartReplyReader::takeReplies(tcpHeartReplyInput &input)
{
    using namespace KivMfpFrame;
    QVector<Reply> replies;
    // Every pass starts at the front and drops what it has passed, so no byte
    // is looked at again by a later pass.
    while (skipToMagic(input) && input.size() >= HeaderSize) {
        QByteArray header = input.mid(0, HeaderSize);
        const quint32 total = KivUtil::GetUint32(header, 2);
        const quint16 type = KivUtil::GetUint16(header, 6);
        const quint16 encoding = KivUtil::GetUint16(header, 8);
        const quint16 jsonLength = KivUtil::GetUint16(header, 10);
        if (quint64(total) < quint64(Overhead) + jsonLength || total > quint32(kMaxTotal)) {
            input.drop(2); // not a reply after all: look further
            continue;
        }
        if (input.size() < int(total))
            break;
        if (encoding != Plain && encoding != Inverted) {
            input.drop(int(total)); // cannot be read, so it does not count as an answer
            continue;
        }
        QByteArray json = input.mid(HeaderSize, jsonLength);
        QByteArray trailer = input.mid(int(total) - 2, 2);
        input.drop(int(total));
        if (encoding == Inverted)
            invertBytes(json.data(), json.size());
        const int end = json.indexOf('\0');
        Reply reply;
        reply.type = type;
        reply.json = QString::fromUtf8(end < 0 ? json : json.left(end));
        reply.trailerOk = KivUtil::GetUint8(trailer, 0) == kTrailer0 && KivUtil::GetUint8(trailer, 1) == kTrailer1;
        replies.append(reply);
    }
    return replies;
}
