#ifndef KIVMFPCOMM_INTERNAL_R7700SERIES_H
#define KIVMFPCOMM_INTERNAL_R7700SERIES_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <functional>

class KivMfpClientBase;
class KivReceivedFile;
class KivStreamInput;

// Reading of one R7700-family get-file series. The device sends a file as
// data frames (wire 0x8305) that each carry one part, ends it with a frame
// without file bytes, and then sends either the next file's first frame or
// the end-of-transfer frame (wire 0x8309). Parts go to a sink as they arrive,
// so a page is never held whole; only the frame read after the file (the
// next file's first part) is kept in memory, and it is bounded. Every read is
// bounded in count, bytes and time: a device that goes quiet or sends
// nonsense ends the series instead of stalling it. On a stream link each
// part is taken straight from the client's read buffer: no allocation, no
// log line and no flush per part.
class KivR7700Series
{
public:
    using Sink = std::function<bool(const char *data, qint64 len)>;

    // What the frame after a file announced.
    struct ReadAhead {
        enum class Kind {
            NextFile,    // the first part of a further file (in `bytes`, named by `json`)
            TransferEnd, // the end-of-transfer frame
            NoFile,      // a frame without a part: the device stopped (for example cancelled on its panel)
            Silent,      // nothing arrived
            Malformed,
        };
        Kind kind = Kind::Silent;
        QByteArray bytes;
        QString json;
    };

    // One libusb transfer taken as one whole frame; nothing is decoded.
    struct UsbFrame {
        bool magic = false;
        quint16 wireType = 0;
        int jsonLength = 0;
        QByteArray json;          // bytes [12, 12 + J)
        QString fileName;         // "FileName" of the JSON text
        qint64 declaredBytes = 0; // "FileSize": the part's byte count; -1 when unusable
        QByteArray data;          // the part, when "FileName" is set and the transfer holds it
        bool partFits = true;     // false when the transfer holds fewer bytes than declared
    };
    static UsbFrame parseUsbFrame(const QByteArray &transfer);

    // `input` is the client's stream buffer; null on libusb.
    KivR7700Series(KivMfpClientBase &transport, KivStreamInput *input, int frameDeadlineMs);

    // Reads the part frames that follow a file's first part (of `partSize`
    // bytes) up to the frame without file bytes that ends the file. A shorter
    // part is the file's last one: its JSON text replaces `replyJson`. False
    // when the series broke off before the end frame.
    bool receiveParts(qint64 partSize, QByteArray &replyJson, const Sink &sink);

    // Reads the frame after a file (unless the file's end frame already ended
    // the transfer).
    ReadAhead readAhead();

    // A sink that stores into `file` (null: the bytes are dropped) and refuses
    // a file larger than the library's file limit.
    Sink storeInto(KivReceivedFile *file);

    QString errorString() const { return error_; }

    static constexpr int MaxFramesPerFile = 1 << 20;
    static constexpr qint64 MaxSeriesMs = 30 * 60 * 1000;
    // The first part of the next file is held until the next-file loop runs.
    static constexpr qint64 MaxReadAheadBytes = 8 * 1024 * 1024;
    static constexpr qint64 UsbTransferBytes = 30720;

private:
    bool receiveStreamParts(qint64 partSize, QByteArray &replyJson, const Sink &sink);
    bool receiveUsbParts(qint64 partSize, QByteArray &replyJson, const Sink &sink);
    ReadAhead streamReadAhead();
    ReadAhead usbReadAhead();
    QByteArray readOrWaitOnce(qint64 length);
    bool expired();

    KivMfpClientBase &transport_;
    KivStreamInput *input_;
    int frameDeadlineMs_;
    QElapsedTimer timer_;
    quint16 endWireType_ = 0;
    quint64 stored_ = 0;
    QString error_;
    QString sinkError_;
};

#endif // KIVMFPCOMM_INTERNAL_R7700SERIES_H
