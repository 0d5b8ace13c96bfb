// Frame-level reading of an R7700-family get-file series, shared by the
// request exchange and the next-file loop, on stream links and on libusb.
#include "kivmfpclinet_r7700series.h"

#include "kivmfpclientbase.h"
#include "kivmfpframe.h"
#include "kivreceivedfile.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QtEndian>

namespace {
constexpr int HeaderBytes = KivMfpFrame::HeaderSize;
constexpr int TrailerBytes = 2;
} // namespace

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

    const QJsonObject json = QJsonDocument::fromJson(f.json).object();
    f.fileName = json.value(QStringLiteral("FileName")).toString();
    const QJsonValue declared = json.value(QStringLiteral("FileSize"));
    if (!declared.isUndefined()) {
        // A size that is not a count of bytes is kept as -1: the part is then malformed.
        const double bytes = declared.toDouble(-1);
        f.declaredBytes = bytes >= 0 && bytes <= double(KivMfpFrame::MaxFileBytes) ? qint64(bytes) : -1;
    }
    if (!f.fileName.isEmpty()) {
        const qint64 available = qMax<qint64>(0, qint64(size) - HeaderBytes - f.jsonLength - TrailerBytes);
        f.partFits = f.declaredBytes >= 0 && f.declaredBytes <= available;
        f.data = transfer.mid(HeaderBytes + f.jsonLength, int(qBound<qint64>(0, f.declaredBytes, available)));
    }
    return f;
}

KivR7700Series::KivR7700Series(KivMfpClientBase &transport, Link link) : transport_(transport), link_(link)
{
    timer_.start();
}

bool KivR7700Series::expired()
{
    if (timer_.elapsed() <= MaxSeriesMs)
        return false;
    error_ = QStringLiteral("the transfer took longer than %1 s").arg(MaxSeriesMs / 1000);
    return true;
}

QByteArray KivR7700Series::readOrWaitOnce(qint64 length)
{
    // A slow device gets one more chance; a silent one ends the read.
    QByteArray piece = transport_.ReadData(length);
    if (piece.isEmpty() && transport_.waitForReadyRead())
        piece = transport_.ReadData(length);
    return piece;
}

KivR7700Series::Frame KivR7700Series::finishStreamFrame(KivMfpFrameReader &reader)
{
    Frame out;
    for (;;) {
        if (expired()) {
            out.status = Frame::Status::Malformed;
            return out;
        }
        if (reader.noiseBytes() > MaxNoiseBytes) {
            error_ = QStringLiteral("no frame start within %1 bytes").arg(MaxNoiseBytes);
            out.status = Frame::Status::Malformed;
            return out;
        }
        const qint64 want = reader.inFileData() ? qMin(reader.bytesNeeded(), StreamChunkBytes) : reader.bytesNeeded();
        const QByteArray piece = readOrWaitOnce(want);
        if (piece.isEmpty()) {
            // Silence before a frame began is "nothing more"; inside one it is a broken frame.
            if (reader.inFrame()) {
                error_ = QStringLiteral("the link went quiet inside a frame");
                out.status = Frame::Status::Malformed;
            } else {
                error_ = QStringLiteral("the link went quiet");
                out.status = Frame::Status::Silent;
            }
            return out;
        }
        qint64 used = 0;
        switch (reader.feed(piece, &used)) {
        case KivMfpFrameReader::Result::Error:
            error_ = sinkError_.isEmpty() ? reader.errorString() : sinkError_;
            out.status = Frame::Status::Malformed;
            return out;
        case KivMfpFrameReader::Result::FrameDone:
            out.status = Frame::Status::Ok;
            out.wireType = reader.wireType();
            out.json = reader.jsonText();
            out.fileBytes = qint64(reader.fileSize());
            out.kept = reader.fileBytes();
            return out;
        case KivMfpFrameReader::Result::NeedMore:
            break;
        }
    }
}

KivR7700Series::Frame KivR7700Series::readUsbFrame(const Sink &sink)
{
    Frame out;
    out.status = Frame::Status::Malformed;
    if (expired())
        return out;
    const QByteArray transfer = readOrWaitOnce(UsbTransferBytes);
    if (transfer.isEmpty()) {
        error_ = QStringLiteral("the link went quiet");
        out.status = Frame::Status::Silent;
        return out;
    }
    const UsbFrame frame = parseUsbFrame(transfer);
    if (!frame.magic) {
        error_ = QStringLiteral("a transfer of %1 bytes does not start a frame").arg(transfer.size());
        return out;
    }
    if (!frame.partFits) {
        error_ = QStringLiteral("a frame declares %1 file bytes in a transfer of %2 bytes")
                     .arg(frame.declaredBytes)
                     .arg(transfer.size());
        return out;
    }
    if (sink && !frame.data.isEmpty() && !sink(frame.data.constData(), frame.data.size())) {
        error_ = sinkError_;
        return out;
    }
    out.status = Frame::Status::Ok;
    out.wireType = frame.wireType;
    out.json = QString::fromUtf8(frame.json);
    out.fileBytes = frame.data.size();
    if (!sink)
        out.kept = frame.data;
    return out;
}

KivR7700Series::Frame KivR7700Series::readFrame(const Sink &sink, qint64 keepLimit)
{
    if (link_ == Link::LibUsb)
        return readUsbFrame(sink);
    // Without a sink the part is kept in memory, so its size is bounded tighter.
    KivMfpFrameReader reader(sink ? KivMfpFrame::MaxFileBytes : quint64(keepLimit));
    reader.setDecodeFileBytes(false);
    if (sink)
        reader.setFileSink(sink);
    return finishStreamFrame(reader);
}

bool KivR7700Series::receiveParts(qint64 partSize, QString &replyJson, const Sink &sink)
{
    if (partSize <= 0) {
        // Nothing would ever count as the last part: refuse instead of reading forever.
        error_ = QStringLiteral("the file's first frame declares no part size");
        return false;
    }
    for (int frames = 0; frames < MaxFramesPerFile; ++frames) {
        const Frame frame = readFrame(sink, 0);
        if (frame.status != Frame::Status::Ok) {
            error_ = QStringLiteral("the file broke off before its end frame: %1").arg(error_);
            return false;
        }
        if (frame.fileBytes == 0) {
            endWireType_ = frame.wireType;
            return true;
        }
        // A shorter part is the file's last: its frame describes the file.
        if (frame.fileBytes < partSize)
            replyJson = frame.json;
    }
    error_ = QStringLiteral("the file did not end within %1 frames").arg(MaxFramesPerFile);
    return false;
}

KivR7700Series::ReadAhead KivR7700Series::readAhead()
{
    ReadAhead out;
    if (endWireType_ == MsgR7700TransferEnd) {
        out.kind = ReadAhead::Kind::TransferEnd;
        return out;
    }
    const Frame frame = readFrame(nullptr, MaxReadAheadBytes);
    switch (frame.status) {
    case Frame::Status::Silent:
        out.kind = ReadAhead::Kind::Silent;
        return out;
    case Frame::Status::Malformed:
        out.kind = ReadAhead::Kind::Malformed;
        return out;
    case Frame::Status::Ok:
        break;
    }
    out.json = frame.json;
    if (frame.wireType == MsgR7700TransferEnd) {
        out.kind = ReadAhead::Kind::TransferEnd;
    } else if (frame.wireType == KivMfpFrame::flipReplyBit(MsgGetFile) && !frame.kept.isEmpty()) {
        out.kind = ReadAhead::Kind::NextFile;
        out.bytes = frame.kept;
    } else {
        out.kind = ReadAhead::Kind::NoFile;
    }
    return out;
}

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
