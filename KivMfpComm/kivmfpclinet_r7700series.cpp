// Frame-level reading of an R7700-family get-file series, shared by the
// request exchange and the next-file loop, on stream links and on libusb.
#include "kivmfpclinet_r7700series.h"

#include "kivmfpclientbase.h"
#include "kivmfpframe.h"
#include "kivreceivedfile.h"
#include "kivstreaminput.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QtEndian>

namespace {
// TrailerBytes is the two bytes after each frame's file data. WireFileData is the only wire type
// that readAhead accepts as the start of a next file.
constexpr int HeaderBytes = KivMfpFrame::HeaderSize;
constexpr int TrailerBytes = 2;
constexpr quint16 WireFileData = 0x8305;
} // namespace

// Never fails outright: fields missing from a short transfer keep UsbFrame's defaults. The first
// two bytes must be 0xAA then 0x55. The wire type needs 8 bytes and the JSON length needs
// HeaderBytes. mid clamps a JSON length that runs past the end.
KivR7700Series::UsbFrame KivR7700Series::parseUsbFrame(const QByteArray &transfer)
{
    UsbFrame f;
    const int size = transfer.size();
    if (size < 2 || quint8(transfer[0]) != 0xAA || quint8(transfer[1]) != 0x55)
        return f;
    f.magic = true;
    if (size >= 8)
        f.wireType = qFromLittleEndian<quint16>(transfer.constData() + 6);
    if (size >= HeaderBytes)
        f.jsonLength = qFromLittleEndian<quint16>(transfer.constData() + 10);
    f.json = transfer.mid(HeaderBytes, f.jsonLength);

    // JSON that does not parse gives an empty object, so fileName stays empty and no part data is
    // taken.
    const QJsonObject json = QJsonDocument::fromJson(f.json).object();
    f.fileName = json.value(QStringLiteral("FileName")).toString();
    const QJsonValue declared = json.value(QStringLiteral("FileSize"));
    if (!declared.isUndefined()) {
        // A size that is not a count of bytes is kept as -1: the part is then malformed.
        const double bytes = declared.toDouble(-1);
        f.declaredBytes = bytes >= 0 && bytes <= double(KivMfpFrame::MaxFileBytes) ? qint64(bytes) : -1;
    }
    if (!f.fileName.isEmpty()) {
        // Example: a transfer of header + JSON + 500 + 2 bytes that declares FileSize 600 gives
        // available 500. partFits is then false, and data holds the 500 bytes that are there.
        const qint64 available = qMax<qint64>(0, qint64(size) - HeaderBytes - f.jsonLength - TrailerBytes);
        f.partFits = f.declaredBytes >= 0 && f.declaredBytes <= available;
        // qBound turns a declared -1 into zero bytes taken, and an oversized declaration into the
        // bytes available.
        f.data = transfer.mid(HeaderBytes + f.jsonLength, int(qBound<qint64>(0, f.declaredBytes, available)));
    }
    return f;
}

// A null input selects the libusb readers. The timer starts here, so MaxSeriesMs is counted across
// every receive loop of this series.
KivR7700Series::KivR7700Series(KivMfpClientBase &transport, KivStreamInput *input, int frameDeadlineMs)
    : transport_(transport), input_(input), frameDeadlineMs_(frameDeadlineMs)
{
    timer_.start();
}

bool KivR7700Series::expired()
{
    if (timer_.elapsed() <= MaxSeriesMs)
        return false;
    // Integer division: the message shows whole seconds.
    error_ = QStringLiteral("the transfer took longer than %1 s").arg(MaxSeriesMs / 1000);
    return true;
}

// Reads at most twice. If the second read is empty too, the empty result is returned.
QByteArray KivR7700Series::readOrWaitOnce(qint64 length)
{
    // A slow device gets one more chance; a silent one ends the read.
    QByteArray piece = transport_.ReadData(length);
    if (piece.isEmpty() && transport_.waitForReadyRead())
        piece = transport_.ReadData(length);
    return piece;
}

// partSize is the first part's length. A later data frame shorter than that is taken as the file's
// last part, and its JSON replaces replyJson. A frame with no file bytes ends the file, and its
// wire type is kept for readAhead.
bool KivR7700Series::receiveParts(qint64 partSize, QByteArray &replyJson, const Sink &sink)
{
    if (partSize <= 0) {
        // Nothing would ever count as the last part: refuse instead of reading forever.
        error_ = QStringLiteral("the file's first frame declares no part size");
        return false;
    }
    return input_ ? receiveStreamParts(partSize, replyJson, sink) : receiveUsbParts(partSize, replyJson, sink);
}

bool KivR7700Series::receiveStreamParts(qint64 partSize, QByteArray &replyJson, const Sink &sink)
{
    using Status = KivStreamInput::Status;
    KivStreamInput &in = *input_;
    for (int frames = 0; frames < MaxFramesPerFile; ++frames) {
        if (expired())
            return false;
        in.startFrame(transport_, frameDeadlineMs_);
        KivStreamInput::Head head;
        Status s = in.readHead(head, KivMfpFrame::MaxFileBytes);
        // Example: with partSize 4096, a 1000-byte frame is last and its JSON is kept. A 4096-byte
        // frame has its JSON read and discarded.
        const bool last = head.fileLength > 0 && qint64(head.fileLength) < partSize;
        if (s == Status::Ok)
            s = in.readJson(head, last ? &replyJson : nullptr);
        // Parts travel raw, whatever the frame's encoding says.
        if (s == Status::Ok)
            s = in.readFile(head, false, sink);
        if (s == Status::Ok)
            s = in.readTrailer();
        if (s != Status::Ok) {
            // A sink refusal surfaces as a failed readFile, so the sink's own reason is preferred.
            error_ = QStringLiteral("the file broke off before its end frame: %1")
                         .arg(sinkError_.isEmpty() ? in.errorString() : sinkError_);
            return false;
        }
        // The empty frame's wire type decides whether readAhead reports the transfer's end without
        // reading more.
        if (head.fileLength == 0) {
            endWireType_ = head.wireType;
            return true;
        }
    }
    error_ = QStringLiteral("the file did not end within %1 frames").arg(MaxFramesPerFile);
    return false;
}

bool KivR7700Series::receiveUsbParts(qint64 partSize, QByteArray &replyJson, const Sink &sink)
{
    for (int frames = 0; frames < MaxFramesPerFile; ++frames) {
        if (expired())
            return false;
        const QByteArray transfer = readOrWaitOnce(UsbTransferBytes);
        if (transfer.isEmpty()) {
            error_ = QStringLiteral("the file broke off before its end frame: the link went quiet");
            return false;
        }
        const UsbFrame frame = parseUsbFrame(transfer);
        if (!frame.magic || !frame.partFits) {
            error_ = QStringLiteral("the file broke off before its end frame: a malformed transfer of %1 bytes")
                         .arg(transfer.size());
            return false;
        }
        // parseUsbFrame fills data only for frames that name a file, so such a frame, like any
        // frame with an empty part, ends the file.
        if (frame.data.isEmpty()) {
            endWireType_ = frame.wireType;
            return true;
        }
        if (!sink(frame.data.constData(), frame.data.size())) {
            error_ = sinkError_;
            return false;
        }
        // A shorter part is the file's last: its frame describes the file.
        if (frame.data.size() < partSize)
            replyJson = frame.json;
    }
    error_ = QStringLiteral("the file did not end within %1 frames").arg(MaxFramesPerFile);
    return false;
}

// Call only after receiveParts has succeeded. An end frame of type MsgR7700TransferEnd needs no
// further read; otherwise exactly one more frame is read.
KivR7700Series::ReadAhead KivR7700Series::readAhead()
{
    if (endWireType_ == MsgR7700TransferEnd) {
        ReadAhead out;
        out.kind = ReadAhead::Kind::TransferEnd;
        return out;
    }
    return input_ ? streamReadAhead() : usbReadAhead();
}

KivR7700Series::ReadAhead KivR7700Series::streamReadAhead()
{
    using Status = KivStreamInput::Status;
    ReadAhead out;
    KivStreamInput &in = *input_;
    in.startFrame(transport_, frameDeadlineMs_);
    KivStreamInput::Head head;
    Status s = in.readHead(head, KivMfpFrame::MaxFileBytes);
    if (s == Status::Silent) {
        out.kind = ReadAhead::Kind::Silent;
        return out;
    }
    QByteArray json;
    const bool nextFile = head.wireType == WireFileData && head.fileLength > 0;
    // An oversized first part is refused before its JSON is read and is reported as Malformed.
    if (s == Status::Ok && nextFile && head.fileLength > quint64(MaxReadAheadBytes)) {
        error_ = QStringLiteral("the next file's first part of %1 bytes is too large").arg(head.fileLength);
        s = Status::Malformed;
    }
    if (s == Status::Ok)
        s = in.readJson(head, &json);
    if (s == Status::Ok) {
        if (nextFile)
            out.bytes.reserve(int(head.fileLength));
        // The file bytes of other frames are read and dropped so the trailer can be reached.
        s = in.readFile(head, false, [&](const char *data, qint64 len) {
            if (nextFile)
                out.bytes.append(data, int(len));
            return true;
        });
    }
    if (s == Status::Ok)
        s = in.readTrailer();
    if (s != Status::Ok) {
        // An earlier, more specific reason such as the size refusal is kept.
        if (error_.isEmpty())
            error_ = in.errorString();
        out.kind = ReadAhead::Kind::Malformed;
        out.bytes.clear();
        return out;
    }
    out.json = QString::fromUtf8(json);
    // The raw wire type is compared here, without flipReplyBit.
    if (head.wireType == MsgR7700TransferEnd)
        out.kind = ReadAhead::Kind::TransferEnd;
    else if (nextFile)
        out.kind = ReadAhead::Kind::NextFile;
    else
        out.kind = ReadAhead::Kind::NoFile;
    return out;
}

KivR7700Series::ReadAhead KivR7700Series::usbReadAhead()
{
    ReadAhead out;
    const QByteArray transfer = readOrWaitOnce(UsbTransferBytes);
    if (transfer.isEmpty()) {
        out.kind = ReadAhead::Kind::Silent;
        return out;
    }
    const UsbFrame frame = parseUsbFrame(transfer);
    if (!frame.magic || !frame.partFits) {
        error_ = QStringLiteral("a malformed transfer of %1 bytes after the file").arg(transfer.size());
        out.kind = ReadAhead::Kind::Malformed;
        return out;
    }
    out.json = QString::fromUtf8(frame.json);
    if (frame.wireType == MsgR7700TransferEnd) {
        out.kind = ReadAhead::Kind::TransferEnd;
    } else if (frame.wireType == WireFileData && !frame.data.isEmpty()) {
        out.kind = ReadAhead::Kind::NextFile;
        out.bytes = frame.data;
    } else {
        out.kind = ReadAhead::Kind::NoFile;
    }
    return out;
}

// stored_ counts every byte of the series against MaxFileBytes before anything is written. With a
// null file the bytes are counted but not written, so a series can be read off the link without
// storing it. The lambda captures this, so it must not outlive the series.
KivR7700Series::Sink KivR7700Series::storeInto(KivReceivedFile *file)
{
    return [this, file](const char *data, qint64 len) {
        if (stored_ + quint64(len) > KivMfpFrame::MaxFileBytes) {
            sinkError_ = QStringLiteral("the file exceeds %1 bytes").arg(KivMfpFrame::MaxFileBytes);
            return false;
        }
        stored_ += quint64(len);
        if (file && !file->write(data, len)) {
            sinkError_ = QStringLiteral("cannot store the file: %1").arg(file->errorString());
            return false;
        }
        return true;
    };
}
