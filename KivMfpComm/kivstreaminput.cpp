/*
 * Reads framed replies from a client link through one fixed buffer of BlockBytes, under a single
 * deadline that startFrame sets. A frame is read in order: readHead finds the magic, decodes the
 * little-endian header and checks the sizes; readJson copies the JSON text; readFile streams the
 * file part to a sink in buffer-sized pieces; readTrailer checks the closing marker. skipFrame
 * runs all four and keeps nothing. pos_ and end_ bound the unread bytes, and a failure leaves its
 * reason in error_.
 */
#include "kivstreaminput.h"

#include "kivmfpclientbase.h"
#include "kivmfpframe.h"

#include <QtEndian>
#include <climits>
#include <cstring>

namespace {
constexpr int MagicBytes = 2;
// The header bytes after the magic, which readHead reads at offsets 0, 4, 6 and 8: total length,
// type, encoding and JSON length.
constexpr int HeaderRest = KivMfpFrame::HeaderSize - MagicBytes;
} // namespace

KivStreamInput::KivStreamInput() : buf_(int(BlockBytes), Qt::Uninitialized) {}

void KivStreamInput::startFrame(KivMfpClientBase &link, int deadlineMs)
{
    link_ = &link;
    deadlineMs_ = deadlineMs;
    // The deadline covers the whole frame, not each read; each fill waits only for what is left of
    // it.
    deadline_.setRemainingTime(deadlineMs);
    error_.clear();
}

KivStreamInput::Status KivStreamInput::fail(Status status, const QString &why)
{
    error_ = why;
    return status;
}

bool KivStreamInput::fill(qint64 readLimit)
{
    if (!link_)
        return false;
    // Compaction happens only once the buffer is full; if all of it is still unread there is no
    // room, and the read fails.
    if (end_ == buf_.size()) {
        // Keep what is unread at the front; the rest of the buffer takes the read.
        const qint64 left = end_ - pos_;
        if (left > 0 && pos_ > 0)
            memmove(buf_.data(), buf_.constData() + pos_, size_t(left));
        pos_ = 0;
        end_ = left;
        if (end_ == buf_.size())
            return false;
    }
    // Reads at most readLimit bytes, but at least 1, and never past the buffer's end.
    const qint64 room = qMin<qint64>(buf_.size() - end_, qMax<qint64>(1, readLimit));
    const qint64 waitMs = deadline_.remainingTime();
    // An expired deadline fails at once, without another read.
    if (waitMs == 0) {
        error_ = QStringLiteral("no complete reply within %1 ms").arg(deadlineMs_);
        return false;
    }
    const qint64 n = link_->ReadAvailable(buf_.data() + end_, room, int(qMin<qint64>(waitMs, INT_MAX)));
    if (n <= 0) {
        error_ = deadline_.hasExpired() ? QStringLiteral("no complete reply within %1 ms").arg(deadlineMs_)
                                        : QStringLiteral("the link delivered nothing more");
        return false;
    }
    end_ += n;
    return true;
}

bool KivStreamInput::ensure(qint64 n, qint64 readLimit)
{
    // Grows the unread span to n bytes, first moving it to the front if it would run past the
    // buffer's end; an n larger than the buffer can never be met and fails once the buffer is
    // full.
    while (end_ - pos_ < n) {
        if (pos_ + n > buf_.size()) {
            const qint64 left = end_ - pos_;
            memmove(buf_.data(), buf_.constData() + pos_, size_t(left));
            pos_ = 0;
            end_ = left;
        }
        // Asks for at least the missing bytes, so one read can complete the span.
        if (!fill(qMax(readLimit, n - (end_ - pos_))))
            return false;
    }
    return true;
}

KivStreamInput::Status KivStreamInput::readHead(Head &head, quint64 maxFileBytes)
{
    // The magic AA 55 is searched block by block; what precedes it is noise.
    qint64 noise = 0;
    // Example: unread bytes 12 AA 00 AA 55. The first AA is followed by 00, so the search resumes
    // after it and stops at offset 3, adding 3 to noise.
    for (;;) {
        const char *base = buf_.constData();
        qint64 i = pos_;
        bool found = false;
        while (i < end_) {
            const void *hit = memchr(base + i, 0xAA, size_t(end_ - i));
            if (!hit) {
                i = end_;
                break;
            }
            i = static_cast<const char *>(hit) - base;
            if (i + 1 >= end_)
                break; // a lone AA at the end: its partner is still to come
            if (quint8(base[i + 1]) == 0x55) {
                found = true;
                break;
            }
            ++i;
        }
        noise += i - pos_;
        pos_ = i;
        if (found)
            break;
        if (noise > MaxNoiseBytes)
            return fail(Status::Malformed, QStringLiteral("no frame start within %1 bytes").arg(MaxNoiseBytes));
        // Never read much further than the noise still allowed.
        const qint64 allowance = MaxNoiseBytes - noise + MagicBytes;
        // Silent means nothing at all arrived for this frame; any byte seen before the failure,
        // even a lone AA, makes it Malformed.
        if (!fill(allowance))
            return noise == 0 && end_ == pos_ ? fail(Status::Silent, error_) : fail(Status::Malformed, error_);
    }
    pos_ += MagicBytes;
    if (!ensure(HeaderRest))
        return fail(Status::Malformed, QStringLiteral("frame header cut short: %1").arg(error_));
    const char *h = buf_.constData() + pos_;
    head.totalLength = qFromLittleEndian<quint32>(h);
    head.wireType = qFromLittleEndian<quint16>(h + 4);
    head.encoding = qFromLittleEndian<quint16>(h + 6);
    head.jsonLength = qFromLittleEndian<quint16>(h + 8);
    pos_ += HeaderRest;
    if (head.encoding != KivMfpFrame::Plain && head.encoding != KivMfpFrame::Inverted)
        return fail(Status::Malformed, QStringLiteral("unknown body encoding %1").arg(head.encoding));
    // Overhead is the share of totalLength that is neither JSON nor file data; comparing in 64
    // bits first keeps the subtraction below from wrapping.
    if (quint64(head.totalLength) < quint64(KivMfpFrame::Overhead) + head.jsonLength)
        return fail(Status::Malformed, QStringLiteral("frame length %1 is shorter than its JSON text (%2 bytes)")
                                           .arg(head.totalLength)
                                           .arg(head.jsonLength));
    head.fileLength = quint64(head.totalLength) - KivMfpFrame::Overhead - head.jsonLength;
    if (head.fileLength > maxFileBytes)
        return fail(Status::Malformed, QStringLiteral("file part of %1 bytes exceeds the limit of %2")
                                           .arg(head.fileLength)
                                           .arg(maxFileBytes));
    return Status::Ok;
}

KivStreamInput::Status KivStreamInput::readJson(const Head &head, QByteArray *out)
{
    const qint64 n = head.jsonLength;
    if (!ensure(n))
        return fail(Status::Malformed, QStringLiteral("JSON text cut short: %1").arg(error_));
    // A null out only steps over the JSON text, as skipFrame does.
    if (out) {
        out->resize(int(n));
        memcpy(out->data(), buf_.constData() + pos_, size_t(n));
        if (head.encoding == KivMfpFrame::Inverted)
            KivMfpFrame::invertBytes(out->data(), n);
    }
    pos_ += n;
    return Status::Ok;
}

KivStreamInput::Status KivStreamInput::readFile(const Head &head, bool decode, const Sink &sink)
{
    quint64 left = head.fileLength;
    const bool invert = decode && head.encoding == KivMfpFrame::Inverted;
    while (left > 0) {
        // File data passes straight through the buffer: once the buffer is drained, reading
        // restarts at offset 0 and takes up to a full block.
        if (end_ == pos_) {
            pos_ = end_ = 0;
            if (!fill(BlockBytes))
                return fail(Status::Malformed, QStringLiteral("file data cut short with %1 bytes to come: %2")
                                                   .arg(left)
                                                   .arg(error_));
        }
        const qint64 n = qint64(qMin<quint64>(left, quint64(end_ - pos_)));
        char *p = buf_.data() + pos_;
        // Bytes are inverted in place in the buffer before the sink sees them; with decode false
        // the sink gets them as sent.
        if (invert)
            KivMfpFrame::invertBytes(p, n);
        // A null sink discards the data; a sink returning false ends the frame as Malformed.
        if (sink && !sink(p, n))
            return fail(Status::Malformed, QStringLiteral("file data could not be stored"));
        pos_ += n;
        left -= quint64(n);
    }
    return Status::Ok;
}

KivStreamInput::Status KivStreamInput::readTrailer()
{
    if (!ensure(2))
        return fail(Status::Malformed, QStringLiteral("frame trailer missing: %1").arg(error_));
    const quint16 trailer = qFromLittleEndian<quint16>(buf_.constData() + pos_);
    pos_ += 2;
    if (trailer != KivMfpFrame::Trailer)
        return fail(Status::Malformed, QStringLiteral("wrong frame trailer"));
    return Status::Ok;
}

KivStreamInput::Status KivStreamInput::skipFrame(quint64 maxFileBytes)
{
    Head head;
    Status s = readHead(head, maxFileBytes);
    if (s == Status::Ok)
        s = readJson(head, nullptr);
    if (s == Status::Ok)
        s = readFile(head, false, nullptr);
    if (s == Status::Ok)
        s = readTrailer();
    return s;
}

// Returns fewer than n bytes when the link stops delivering or the deadline passes; it does not
// look for frame boundaries.
QByteArray KivStreamInput::readRaw(qint64 n)
{
    QByteArray out;
    while (out.size() < n) {
        if (end_ == pos_ && !fill(n - out.size()))
            break;
        const qint64 take = qMin<qint64>(n - out.size(), end_ - pos_);
        out.append(buf_.constData() + pos_, int(take));
        pos_ += take;
    }
    return out;
}
