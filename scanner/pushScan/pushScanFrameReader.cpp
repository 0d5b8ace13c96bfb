/*
 * Assembles the head of a push frame, a fixed header and then a JSON block, from the arrivals of
 * one connection as they are passed to feed(). The bytes gather in head, first the header and then
 * the JSON, and the file name is parsed from the JSON once it is complete. An arrival that cannot
 * start a frame goes through drop(), which clears the partial head and charges the junk budget. A
 * self-contradicting header, or a spent budget, goes through refuse(), which ends the reader for
 * good. The static checks apply the same header rules to a connection's first bytes without
 * touching any state.
 */
#include "pushScanFrameReader.h"

#include "common/kivLog.h"
#include "kivmfpframe.h"
#include "kivutil.h"

namespace {
constexpr int kHeaderSize = KivMfpFrame::HeaderSize;
constexpr qint64 kOverhead = KivMfpFrame::Overhead;
constexpr quint8 kMagic0 = 0xAA;
constexpr quint8 kMagic1 = 0x55;
} // namespace

pushScanFrameReader::Result pushScanFrameReader::feed(const QByteArray &arrival, int *used)
{
    *used = 0;
    // Once finished, why tells which end was reached: refuse() always sets it, and a completed
    // head leaves it empty.
    if (finished)
        return why.isEmpty() ? Result::HeadDone : Result::Refused;
    int pos = 0;
    if (!headerTaken) {
        // The header may be split across arrivals, so only what is still missing is taken. If an
        // earlier arrival brought 5 bytes, this one supplies at most kHeaderSize - 5.
        const int take = qMin(kHeaderSize - head.size(), arrival.size());
        head += arrival.left(take);
        pos = take;
        // Not the start of a push frame: the whole arrival goes, and the next
        // one may start a frame.
        const bool badMagic = (!head.isEmpty() && quint8(head[0]) != kMagic0)
                              || (head.size() >= 2 && quint8(head[1]) != kMagic1);
        // The magic is checked on every partial head, so a wrong first byte is dropped at once.
        if (badMagic)
            return drop("check first data error", arrival.size() - pos);
        if (head.size() < kHeaderSize)
            return Result::NeedMore;
        KIV_LOG_INFO("check first data is is {}", QString::fromLatin1(head.left(2).toHex()));
        // Fields are read at fixed offsets: the total length at 2, the type at 6 and the JSON
        // length at 10.
        const quint32 frameTotal = KivUtil::GetUint32(head, 2);
        const quint16 type = KivUtil::GetUint16(head, 6);
        jsonLength = KivUtil::GetUint16(head, 10);
        if (type != kPushFileType)
            return drop("push scan frame of another type", arrival.size() - pos);
        // A header that contradicts itself cannot be resynchronised.
        const QString fault = headerFault(frameTotal, jsonLength, &fileLength);
        if (!fault.isEmpty())
            return refuse(fault);
        headerTaken = true;
    }

    // Only bytes up to the end of the JSON are taken; the rest of this arrival stays out of pos
    // and counts as file bytes.
    const int take = qMin(kHeaderSize + jsonLength - head.size(), arrival.size() - pos);
    head += arrival.mid(pos, take);
    pos += take;
    if (head.size() < kHeaderSize + jsonLength)
        return Result::NeedMore;
    QByteArray json = head.mid(kHeaderSize);
    // Cutting at the first zero byte keeps any padding after the JSON out of the parse.
    const int nul = json.indexOf('\0');
    if (nul >= 0)
        json.truncate(nul);
    name = KivUtil::ParseJsonValue(QString::fromUtf8(json), QStringLiteral("FileName"));
    KIV_LOG_INFO("push scan file name temp is {}", name);
    // used is set only here. On NeedMore, every byte of the arrival has already gone into head.
    finished = true;
    *used = pos;
    return Result::HeadDone;
}

QString pushScanFrameReader::headerFault(quint32 total, quint16 json, qint64 *fileBytes)
{
    *fileBytes = qint64(total) - kOverhead - json;
    // A total below the overhead plus the JSON gives a negative file length. It is rejected here,
    // before the unsigned comparison below could read it as a huge size.
    if (json > kMaxJsonBytes || qint64(total) < kOverhead + json)
        return QStringLiteral("header refused: total %1 json %2").arg(total).arg(json);
    if (quint64(*fileBytes) > KivMfpFrame::MaxFileBytes)
        return QStringLiteral("file of %1 bytes refused").arg(*fileBytes);
    return QString();
}

bool pushScanFrameReader::holdsHead(const QByteArray &firstBytes)
{
    return announcedFileBytes(firstBytes) >= 0;
}

qint64 pushScanFrameReader::announcedFileBytes(const QByteArray &firstBytes)
{
    if (firstBytes.size() < kHeaderSize || quint8(firstBytes[0]) != kMagic0 || quint8(firstBytes[1]) != kMagic1)
        return -1;
    QByteArray header = firstBytes.left(kHeaderSize);
    const quint16 json = KivUtil::GetUint16(header, 10);
    qint64 fileBytes = 0;
    const bool head = KivUtil::GetUint16(header, 6) == kPushFileType
                      && headerFault(KivUtil::GetUint32(header, 2), json, &fileBytes).isEmpty()
                      && firstBytes.size() >= kHeaderSize + json;
    return head ? fileBytes : -1;
}

pushScanFrameReader::Result pushScanFrameReader::drop(const char *reason, qint64 bytes)
{
    // The first drop of a connection is worth a warning; a stream of junk
    // would only fill the log.
    if (junk == 0)
        KIV_LOG_WARN("{}", reason);
    else
        KIV_LOG_DEBUG("{}", reason);
    // The held partial head is counted too, so junk covers every byte given up.
    junk += head.size() + bytes;
    head.clear();
    jsonLength = 0;
    if (junk > kJunkBudgetBytes)
        return refuse(QStringLiteral("%1 bytes of junk").arg(junk));
    return Result::NeedMore;
}

pushScanFrameReader::Result pushScanFrameReader::refuse(const QString &reason)
{
    why = reason;
    finished = true;
    // finished is already set, so every later feed() returns Refused at once.
    KIV_LOG_ERROR("push scan frame refused: {}", reason);
    return Result::Refused;
}
