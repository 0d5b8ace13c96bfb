/*
 * Builds and parses the link's frames: a little-endian header of magic, total length, type,
 * encoding and JSON length, then the JSON text, optional file bytes and a two-byte trailer.
 * KivMfpFrameWriter::write streams a message through a caller's sink, reading the file part from
 * disk in chunks, while encode builds the same bytes in one buffer. KivMfpFrameReader is an
 * incremental state machine: feed takes any slice of incoming bytes, skips noise until the magic,
 * then fills header, JSON, file and trailer in turn and reports NeedMore, FrameDone or Error. The
 * Inverted encoding flips every bit of the JSON text, and on reading of the file bytes too when
 * decodeFileBytes_ is set.
 */
#include "kivmfpframe.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {

// Little-endian encodings of header fields, matching the qFromLittleEndian reads in the reader.
QByteArray le16(quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    return QByteArray(b, 2);
}

QByteArray le32(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

// Stores the text when the caller asked for it and returns false, so each failure in write is a
// single return statement.
bool setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

// Flips every bit; applying it twice restores the data, so the same call encodes and decodes an
// Inverted body. For example 0x00 becomes 0xFF and 0x41 becomes 0xBE.
void KivMfpFrame::invertBytes(char *data, qint64 len)
{
    for (qint64 i = 0; i < len; ++i)
        data[i] = char(~quint8(data[i]));
}

// Nothing is sent until the encoding, JSON size and total length pass their checks, but a sink
// failure or a changed file midway leaves a partial frame already written.
bool KivMfpFrameWriter::write(const KivMfpMessage &msg, quint16 encoding, const Sink &sink, QString *error)
{
    using namespace KivMfpFrame;
    if (encoding != Plain && encoding != Inverted)
        return setError(error, QStringLiteral("unknown body encoding %1").arg(encoding));

    QByteArray json = msg.json.toUtf8();
    // The JSON length goes out as a 16-bit field, so longer text is refused before any byte is
    // written.
    if (json.size() > MaxJsonBytes)
        return setError(error, QStringLiteral("JSON text of %1 bytes cannot be framed").arg(json.size()));
    // Only the JSON text is inverted here; the file bytes are sent as they are in either encoding.
    if (encoding == Inverted)
        invertBytes(json.data(), json.size());

    QFile file;
    quint64 fileSize = 0;
    // A file path that is empty or does not exist gives a frame with no file part rather than an
    // error.
    if (!msg.filePath.isEmpty() && QFileInfo::exists(msg.filePath)) {
        file.setFileName(msg.filePath);
        if (!file.open(QIODevice::ReadOnly))
            return setError(error, QStringLiteral("cannot open %1: %2").arg(msg.filePath, file.errorString()));
        fileSize = quint64(file.size());
    }
    // The length field counts Overhead plus the JSON and file bytes, and the reader subtracts the
    // same Overhead; for 10 JSON bytes and a 100-byte file it carries Overhead + 110. The field is
    // 32 bits wide, hence the limit below.
    const quint64 total = quint64(Overhead) + quint64(json.size()) + fileSize;
    if (total > 0xFFFFFFFFull)
        return setError(error, QStringLiteral("frame of %1 bytes cannot be framed").arg(total));

    const auto put = [&](const QByteArray &bytes) { return sink(bytes.constData(), bytes.size()); };
    if (!put(le16(Magic)) || !put(le32(quint32(total))) || !put(le16(quint16(msg.type))) || !put(le16(encoding))
        || !put(le16(quint16(json.size()))))
        return setError(error, QStringLiteral("link write failed"));
    if (!json.isEmpty() && !put(json))
        return setError(error, QStringLiteral("link write failed"));

    char chunk[FileChunkBytes];
    quint64 left = fileSize;
    while (left > 0) {
        const qint64 want = qint64(std::min<quint64>(left, FileChunkBytes));
        const qint64 got = file.read(chunk, want);
        // A short read means the file shrank or could not be read after its size was taken; the
        // length field is already sent, so the send stops.
        if (got != want)
            return setError(error, QStringLiteral("file %1 changed while it was sent").arg(msg.filePath));
        if (!sink(chunk, got))
            return setError(error, QStringLiteral("link write failed"));
        left -= quint64(got);
    }
    if (!put(le16(Trailer)))
        return setError(error, QStringLiteral("link write failed"));
    return true;
}

// Builds the same layout as write in one buffer, with the file bytes passed in instead of read
// from disk; only the JSON part is inverted.
QByteArray KivMfpFrameWriter::encode(quint16 type, quint16 encoding, const QByteArray &json, const QByteArray &fileBytes)
{
    using namespace KivMfpFrame;
    QByteArray body = json;
    if (encoding == Inverted)
        invertBytes(body.data(), body.size());
    QByteArray out;
    out.reserve(Overhead + body.size() + fileBytes.size());
    out += le16(Magic);
    out += le32(quint32(Overhead + body.size() + fileBytes.size()));
    out += le16(type);
    out += le16(encoding);
    out += le16(quint16(body.size()));
    out += body;
    out += fileBytes;
    out += le16(Trailer);
    return out;
}

// maxFileBytes bounds the file part a header may announce; a larger one fails at the header,
// before any file byte is taken.
KivMfpFrameReader::KivMfpFrameReader(quint64 maxFileBytes) : maxFileBytes_(maxFileBytes) {}

// Returns the reader to seeking the magic and drops everything gathered for the current frame,
// including a stored error.
void KivMfpFrameReader::reset()
{
    state_ = State::SeekMagic;
    havePrev_ = false;
    headerFill_ = 0;
    totalLength_ = 0;
    wireType_ = 0;
    encoding_ = 0;
    jsonLength_ = 0;
    json_.clear();
    fileSize_ = 0;
    fileRead_ = 0;
    fileInMemory_.clear();
    trailerFill_ = 0;
    noiseBytes_ = 0;
    error_.clear();
}

// Failed is sticky: feed keeps returning Error until reset is called.
KivMfpFrameReader::Result KivMfpFrameReader::fail(const QString &why)
{
    state_ = State::Failed;
    error_ = why;
    return Result::Error;
}

// Decodes the header bytes after the magic: length at offset 0, type at 4, encoding at 6, JSON
// length at 8. The file size is what the length leaves after Overhead and the JSON, so a length
// too short for the JSON would underflow and is refused first.
bool KivMfpFrameReader::validateHeader()
{
    using namespace KivMfpFrame;
    totalLength_ = qFromLittleEndian<quint32>(header_);
    wireType_ = qFromLittleEndian<quint16>(header_ + 4);
    encoding_ = qFromLittleEndian<quint16>(header_ + 6);
    jsonLength_ = qFromLittleEndian<quint16>(header_ + 8);
    if (encoding_ != Plain && encoding_ != Inverted) {
        fail(QStringLiteral("unknown body encoding %1").arg(encoding_));
        return false;
    }
    if (quint64(totalLength_) < quint64(Overhead) + jsonLength_) {
        fail(QStringLiteral("frame length %1 is shorter than its JSON text (%2 bytes)").arg(totalLength_).arg(jsonLength_));
        return false;
    }
    fileSize_ = quint64(totalLength_) - Overhead - jsonLength_;
    if (fileSize_ > maxFileBytes_) {
        fail(QStringLiteral("file part of %1 bytes exceeds the limit of %2").arg(fileSize_).arg(maxFileBytes_));
        return false;
    }
    json_.reserve(jsonLength_);
    return true;
}

// Consumes bytes until a frame completes, the input runs out or an error occurs, and reports in
// consumed how many it took. Input may be split anywhere, even inside a field. A reader in Done
// resets on the next feed, so the finished frame must be read out before feeding more.
KivMfpFrameReader::Result KivMfpFrameReader::feed(const char *data, qint64 len, qint64 *consumed)
{
    using namespace KivMfpFrame;
    qint64 pos = 0;
    const auto done = [&](Result r) {
        if (consumed)
            *consumed = pos;
        return r;
    };
    if (state_ == State::Failed)
        return done(Result::Error);
    if (state_ == State::Done)
        reset();

    while (pos < len) {
        switch (state_) {
        case State::SeekMagic: {
            // Slide a two-byte window one byte at a time until it reads AA 55.
            const quint8 b = quint8(data[pos++]);
            if (havePrev_ && prev_ == 0xAA && b == 0x55) {
                havePrev_ = false;
                state_ = State::Header;
                break;
            }
            if (havePrev_)
                ++noiseBytes_;
            prev_ = b;
            havePrev_ = true;
            break;
        }
        case State::Header: {
            const int n = int(std::min<qint64>(len - pos, qint64(sizeof header_) - headerFill_));
            memcpy(header_ + headerFill_, data + pos, size_t(n));
            headerFill_ += n;
            pos += n;
            if (headerFill_ == int(sizeof header_)) {
                if (!validateHeader())
                    return done(Result::Error);
                // Empty parts are skipped: a frame with no JSON and no file goes straight to the
                // trailer.
                state_ = jsonLength_ > 0 ? State::Json : (fileSize_ > 0 ? State::File : State::Trailer);
            }
            break;
        }
        case State::Json: {
            const int n = int(std::min<qint64>(len - pos, qint64(jsonLength_) - json_.size()));
            const int from = json_.size();
            json_.append(data + pos, n);
            // Only the newly appended bytes are inverted, so a JSON text split across calls is
            // decoded exactly once.
            if (encoding_ == Inverted)
                invertBytes(json_.data() + from, n);
            pos += n;
            if (json_.size() == jsonLength_)
                state_ = fileSize_ > 0 ? State::File : State::Trailer;
            break;
        }
        case State::File: {
            const qint64 n = qint64(std::min<quint64>(quint64(len - pos), fileSize_ - fileRead_));
            // File bytes are inverted only when decodeFileBytes_ is set; otherwise they are kept
            // as received even in an Inverted frame.
            const bool invert = encoding_ == Inverted && decodeFileBytes_;
            // With a sink each piece is passed on and not kept; without one the file part collects
            // in fileInMemory_, bounded by the limit checked at the header.
            if (fileSink_) {
                if (invert) {
                    QByteArray piece(data + pos, int(n));
                    invertBytes(piece.data(), n);
                    if (!fileSink_(piece.constData(), n))
                        return done(fail(QStringLiteral("file data could not be stored")));
                } else if (!fileSink_(data + pos, n)) {
                    return done(fail(QStringLiteral("file data could not be stored")));
                }
            } else {
                const int from = fileInMemory_.size();
                fileInMemory_.append(data + pos, int(n));
                if (invert)
                    invertBytes(fileInMemory_.data() + from, n);
            }
            fileRead_ += quint64(n);
            pos += n;
            if (fileRead_ == fileSize_)
                state_ = State::Trailer;
            break;
        }
        case State::Trailer: {
            // The trailer is taken a byte at a time so it too can be split across calls.
            trailer_[trailerFill_++] = data[pos++];
            if (trailerFill_ == 2) {
                if (qFromLittleEndian<quint16>(trailer_) != Trailer)
                    return done(fail(QStringLiteral("wrong frame trailer")));
                state_ = State::Done;
                // Returning here stops at the frame's end; consumed tells the caller where the
                // unread bytes begin.
                return done(Result::FrameDone);
            }
            break;
        }
        case State::Done:
        case State::Failed:
            return done(Result::Error);
        }
    }
    return done(Result::NeedMore);
}

// The exact count still missing from the current part; in Done it is 2 because the next feed
// starts a new search for the two magic bytes.
qint64 KivMfpFrameReader::bytesNeeded() const
{
    switch (state_) {
    case State::SeekMagic:
        return havePrev_ ? 1 : 2;
    case State::Header:
        return qint64(sizeof header_) - headerFill_;
    case State::Json:
        return qint64(jsonLength_) - json_.size();
    case State::File:
        return qint64(fileSize_ - fileRead_);
    case State::Trailer:
        return 2 - trailerFill_;
    case State::Done:
        return 2;
    case State::Failed:
        return 0;
    }
    return 0;
}

// Builds a message from the finished frame's type and JSON text; the file part is not carried in
// it.
KivMfpMessage KivMfpFrameReader::toMessage() const
{
    KivMfpMessage msg;
    msg.type = KivMfpMsgType(replyType());
    msg.json = jsonText();
    return msg;
}
