// R7700-family single-frame readers: one frame from a stream link, one frame
// from a libusb transfer, a trailer check and a raw libusb read.
#include "kivmfpclinet.h"

#include "kivlog.h"
#include "kivmfpclientbase.h"
#include "kivmfpclinet_r7700series.h"

#include <QtEndian>

namespace {

QByteArray frameHeader(const KivMfpFrameReader &reader)
{
    char header[KivMfpFrame::HeaderSize];
    qToLittleEndian<quint16>(KivMfpFrame::Magic, header);
    qToLittleEndian<quint32>(reader.totalLength(), header + 2);
    qToLittleEndian<quint16>(reader.wireType(), header + 6);
    qToLittleEndian<quint16>(reader.encoding(), header + 8);
    qToLittleEndian<quint16>(quint16(reader.jsonBytes().size()), header + 10);
    return QByteArray(header, sizeof header);
}

bool endsWithTrailer(const QByteArray &bytes)
{
    return bytes.size() >= 2 && quint8(bytes[bytes.size() - 2]) == 0x55 && quint8(bytes[bytes.size() - 1]) == 0xAA;
}

} // namespace

QByteArray KivMfpClinet::r7700ModelGetFileData(QByteArray &head, unsigned short &type)
{
    // The part is returned in memory, so it is held to the read-ahead bound.
    KivMfpFrameReader reader(quint64(KivR7700Series::MaxReadAheadBytes));
    reader.setDecodeFileBytes(false);
    KivR7700Series series(*transport, KivR7700Series::Link::Stream);
    const KivR7700Series::Frame frame = series.finishStreamFrame(reader);
    if (reader.headerRead())
        type = reader.wireType();
    if (frame.status != KivR7700Series::Frame::Status::Ok) {
        if (frame.status == KivR7700Series::Frame::Status::Malformed)
            KIV_LOG_ERROR("R7700 frame not read: {}", series.errorString().toStdString());
        return QByteArray();
    }
    if (frame.fileBytes == 0)
        return QByteArray();
    head += frameHeader(reader);
    head += reader.jsonBytes();
    return frame.kept;
}

bool KivMfpClinet::r7700ReadLastData(int n)
{
    if (n <= 0)
        return false;
    return endsWithTrailer(transport->ReadData(n));
}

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
        if (!frame.partFits)
            KIV_LOG_WARN("usb frame declares {} file bytes, holds {}", frame.declaredBytes, frame.data.size());
        data = frame.data;
        return new KivMfpMessage(replyType, QString::fromUtf8(frame.json));
    }
    // Everything between header and trailer.
    const int between = qMax(0, transfer.size() - KivMfpFrame::Overhead);
    return new KivMfpMessage(replyType, frame.jsonLength > 0
                                            ? QString::fromUtf8(transfer.mid(KivMfpFrame::HeaderSize, between))
                                            : QString());
}

QByteArray KivMfpClinet::r7700LinuxUsbReadFile(unsigned int n)
{
    QByteArray bytes = transport->ReadData(qint64(n));
    if (endsWithTrailer(bytes))
        bytes.chop(2);
    return bytes;
}
