// R7700-family single-frame readers: one frame from a stream link, one frame
// from a libusb transfer, a trailer check and a raw libusb read.
#include "kivmfpclinet.h"

#include "kivcommlog.h"
#include "kivmfpclientbase.h"
#include "kivmfpclinet_r7700series.h"
#include "kivstreaminput.h"

#include <QtEndian>

namespace {

// Rebuilds the header of a parsed frame in little-endian order. The magic sits at offset 0, the
// 4-byte total length at 2, the wire type at 6, the encoding at 8 and the JSON length at 10.
QByteArray frameHeader(const KivStreamInput::Head &head)
{
    char header[KivMfpFrame::HeaderSize];
    qToLittleEndian<quint16>(KivMfpFrame::Magic, header);
    qToLittleEndian<quint32>(head.totalLength, header + 2);
    qToLittleEndian<quint16>(head.wireType, header + 6);
    qToLittleEndian<quint16>(head.encoding, header + 8);
    qToLittleEndian<quint16>(head.jsonLength, header + 10);
    return QByteArray(header, sizeof header);
}

// True only when the last two bytes are 0x55 then 0xAA. A read of fewer than two bytes is false.
bool endsWithTrailer(const QByteArray &bytes)
{
    return bytes.size() >= 2 && quint8(bytes[bytes.size() - 2]) == 0x55 && quint8(bytes[bytes.size() - 1]) == 0xAA;
}

} // namespace

// Reads one stream frame and returns its file bytes. The rebuilt header plus JSON is appended to
// head only on success. An empty result covers silence, any read failure and a frame without file
// bytes, and leaves head untouched. type is set as soon as the head is read, so it can hold a
// frame's type even when the result is empty.
QByteArray KivMfpClinet::r7700ModelGetFileData(QByteArray &head, unsigned short &type)
{
    using Status = KivStreamInput::Status;
    KivStreamInput &in = *input;
    in.startFrame(*transport, replyDeadlineMs);
    KivStreamInput::Head h;
    // The part is returned in memory, so it is held to the read-ahead bound.
    Status s = in.readHead(h, quint64(KivR7700Series::MaxReadAheadBytes));
    // Silence is not an error here and is not logged.
    if (s == Status::Silent)
        return QByteArray();
    QByteArray json;
    QByteArray part;
    if (s == Status::Ok) {
        type = h.wireType;
        s = in.readJson(h, &json);
    }
    if (s == Status::Ok) {
        part.reserve(int(h.fileLength));
        s = in.readFile(h, false, [&part](const char *data, qint64 len) {
            part.append(data, int(len));
            return true;
        });
    }
    if (s == Status::Ok)
        s = in.readTrailer();
    if (s != Status::Ok) {
        KIVCOMM_LOG_ERROR("R7700 frame not read: {}", in.errorString().toStdString());
        return QByteArray();
    }
    // A frame without file bytes returns empty, the same as a failure, so callers cannot tell the
    // two apart.
    if (part.isEmpty())
        return QByteArray();
    head += frameHeader(h);
    head += json;
    return part;
}

// Returns false without reading when n is zero or less. On a stream link the read goes through
// input, so bytes already read ahead are used first.
bool KivMfpClinet::r7700ReadLastData(int n)
{
    if (n <= 0)
        return false;
    if (isLibUsb)
        return endsWithTrailer(transport->ReadData(n));
    input->startFrame(*transport, replyDeadlineMs);
    return endsWithTrailer(input->readRaw(n));
}

// Reads one transfer of up to n bytes. An empty read returns null with data cleared and type
// untouched. A transfer without the magic returns a type-0 message carrying the raw bytes as text.
KivMfpMessage *KivMfpClinet::r7700LinuxUsbOnlyRead(QByteArray &data, unsigned int n, unsigned short &type)
{
    data.clear();
    const QByteArray transfer = transport->ReadData(qint64(n));
    if (transfer.isEmpty())
        return nullptr;
    const KivR7700Series::UsbFrame frame = KivR7700Series::parseUsbFrame(transfer);
    if (!frame.magic)
        return new KivMfpMessage(KivMfpMsgType(0), QString::fromUtf8(transfer));
    type = frame.wireType;
    const auto replyType = KivMfpMsgType(KivMfpFrame::flipReplyBit(frame.wireType));
    if (replyType == MsgGetFile && !frame.fileName.isEmpty()) {
        // A short part is still handed back, truncated to what the transfer holds; only the
        // warning marks it.
        if (!frame.partFits)
            KIVCOMM_LOG_WARN("usb frame declares {} file bytes, holds {}", frame.declaredBytes, frame.data.size());
        data = frame.data;
        return new KivMfpMessage(replyType, QString::fromUtf8(frame.json));
    }
    // Everything between header and trailer.
    const int between = qMax(0, transfer.size() - KivMfpFrame::Overhead);
    return new KivMfpMessage(replyType, frame.jsonLength > 0
                                            ? QString::fromUtf8(transfer.mid(KivMfpFrame::HeaderSize, between))
                                            : QString());
}

// Reads up to n raw bytes and chops the two trailer bytes when they end the read.
QByteArray KivMfpClinet::r7700LinuxUsbReadFile(unsigned int n)
{
    QByteArray bytes = transport->ReadData(qint64(n));
    if (endsWithTrailer(bytes))
        bytes.chop(2);
    return bytes;
}
