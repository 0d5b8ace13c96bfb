#ifndef KIVMFPFRAME_H
#define KIVMFPFRAME_H

#include "kivmfpcomm_global.h"

#include <QByteArray>
#include <QString>
#include <functional>

// Message type codes of the device protocol. A reply travels with bit 15 set;
// readers flip that bit back, so callers compare replies with request codes.
enum KivMfpMsgType : quint16 {
    MsgGetConfig = 0x0004,
    MsgGetState = 0x0006,
    MsgHeartbeat = 0x0010,
    MsgCopyStart = 0x0100,
    MsgCopyEnd = 0x0102,
    MsgCopyContinue = 0x0103,
    MsgCopyCancel = 0x0104,
    MsgPrintStart = 0x0200,
    MsgPrintQuery = 0x0201,
    MsgScanStart = 0x0300,
    MsgScanQuery = 0x0301,
    MsgScanEnd = 0x0302,
    MsgScanContinue = 0x0303,
    MsgScanCancel = 0x0304,
    MsgGetFile = 0x0305,
    MsgPushFile = 0x0308,
    MsgR7700FileFollows = 0x8308, // R7700: a further file follows / panel cancel notice
    MsgR7700TransferEnd = 0x8309, // R7700: end of a multi-file transfer
};

// One frame as callers see it. On a reply `type` is the wire type with bit 15
// flipped, and `filePath` is where the exchange stored the file bytes of a
// get-file reply (empty when it stored none).
class KIVMFPCOMM_EXPORT KivMfpMessage
{
public:
    KivMfpMessage() = default;
    KivMfpMessage(KivMfpMsgType t, const QString &j, const QString &path = QString())
        : type(t), json(j), filePath(path)
    {
    }

    KivMfpMsgType type = KivMfpMsgType(0);
    QString json;
    QString filePath;
};

namespace KivMfpFrame {
constexpr quint16 Magic = 0x55AA;   // bytes AA 55
constexpr quint16 Trailer = 0xAA55; // bytes 55 AA
constexpr quint16 ReplyBit = 0x8000;
constexpr int HeaderSize = 12;
constexpr int Overhead = 14; // header + trailer
constexpr int MaxJsonBytes = 0xFFFF;
constexpr int FileChunkBytes = 1024;
// Largest file part accepted in one frame: an uncompressed A4 colour page at
// 1200 dpi is about 420 MB, so 1 GiB leaves room without trusting a peer's
// 4 GiB length field.
constexpr quint64 MaxFileBytes = quint64(1) << 30;

enum Encoding : quint16 { Plain = 0, Inverted = 1 };

inline quint16 flipReplyBit(quint16 type) { return quint16(type ^ ReplyBit); }
// Complements every byte in place (encoding 1).
KIVMFPCOMM_EXPORT void invertBytes(char *data, qint64 len);
} // namespace KivMfpFrame

// Writes frames field by field through a byte sink (one call per field, the
// file in pieces of at most 1024 bytes), as the device links expect.
class KIVMFPCOMM_EXPORT KivMfpFrameWriter
{
public:
    using Sink = std::function<bool(const char *data, qint64 len)>;

    // Writes `msg` with the given encoding. Returns false with `error` set, and
    // nothing written, when the message cannot be framed (unknown encoding, JSON
    // over 65535 bytes, frame over 4 GiB); returns false when the sink fails.
    static bool write(const KivMfpMessage &msg, quint16 encoding, const Sink &sink, QString *error = nullptr);

    // The whole frame in memory: for small frames and for tests.
    static QByteArray encode(quint16 type, quint16 encoding, const QByteArray &json,
                             const QByteArray &fileBytes = QByteArray());
};

// Incremental frame reader: feed it bytes as they arrive, in any segmentation.
// It skips noise before the magic, bounds every length from the peer, checks the
// trailer and decodes encoding 1. File bytes go to a sink (or, without one, into
// memory up to the file limit), so a large page never has to be held whole.
class KIVMFPCOMM_EXPORT KivMfpFrameReader
{
public:
    enum class Result { NeedMore, FrameDone, Error };
    using FileSink = std::function<bool(const char *data, qint64 len)>;

    explicit KivMfpFrameReader(quint64 maxFileBytes = KivMfpFrame::MaxFileBytes);

    // Forgets the current frame and any error; the sink and options stay.
    void reset();

    // Consumes bytes until a frame is complete, an error occurs or the input
    // ends; `consumed` tells how many bytes were used. Feeding after FrameDone
    // starts the next frame; after Error, reset() must be called first.
    Result feed(const char *data, qint64 len, qint64 *consumed);
    Result feed(const QByteArray &bytes, qint64 *consumed) { return feed(bytes.constData(), bytes.size(), consumed); }

    void setFileSink(FileSink sink) { fileSink_ = std::move(sink); }
    // Whether encoding 1 also complements the file bytes (true on stream links).
    void setDecodeFileBytes(bool decode) { decodeFileBytes_ = decode; }

    bool inFrame() const { return state_ != State::SeekMagic && state_ != State::Done; }
    bool inFileData() const { return state_ == State::File; }
    // Bytes that complete the current field; reading no more than this never
    // takes bytes of the next frame off the link.
    qint64 bytesNeeded() const;
    bool headerRead() const { return state_ > State::Header; }
    quint16 wireType() const { return wireType_; }
    quint16 replyType() const { return KivMfpFrame::flipReplyBit(wireType_); }
    quint16 encoding() const { return encoding_; }
    quint32 totalLength() const { return totalLength_; }
    quint64 fileSize() const { return fileSize_; }
    quint64 fileBytesRead() const { return fileRead_; }
    quint64 noiseBytes() const { return noiseBytes_; }
    const QByteArray &jsonBytes() const { return json_; }
    QString jsonText() const { return QString::fromUtf8(json_); }
    const QByteArray &fileBytes() const { return fileInMemory_; }
    QString errorString() const { return error_; }

    // A finished frame as a reply record (type flipped, JSON decoded).
    KivMfpMessage toMessage() const;

private:
    enum class State { SeekMagic, Header, Json, File, Trailer, Done, Failed };
    Result fail(const QString &why);
    bool validateHeader();

    State state_ = State::SeekMagic;
    quint64 maxFileBytes_;
    FileSink fileSink_;
    bool decodeFileBytes_ = true;

    bool havePrev_ = false;
    quint8 prev_ = 0;
    char header_[KivMfpFrame::HeaderSize - 2] = {};
    int headerFill_ = 0;
    quint32 totalLength_ = 0;
    quint16 wireType_ = 0;
    quint16 encoding_ = 0;
    quint16 jsonLength_ = 0;
    QByteArray json_;
    quint64 fileSize_ = 0;
    quint64 fileRead_ = 0;
    QByteArray fileInMemory_;
    char trailer_[2] = {};
    int trailerFill_ = 0;
    quint64 noiseBytes_ = 0;
    QString error_;
};

#endif // KIVMFPFRAME_H
