// R7700-family get-file replies: the part series inside the request exchange
// (stream link and libusb) and the next-file loop of a multi-scan transfer.
// Each file is streamed into a received file in the save folder and moved to
// the device's plain file name only once its end frame has arrived; a series
// that breaks off leaves nothing behind and yields no reply.
#include "kivmfpclinet.h"

#include "kivlog.h"
#include "kivmfpclientbase.h"
#include "kivmfpclinet_r7700series.h"
#include "kivreceivedfile.h"
#include "kivutil.h"

namespace {

using Series = KivR7700Series;

// The device is given a moment after each file before the next request.
constexpr int SettleMs = 50;

const char *readAheadName(Series::ReadAhead::Kind kind)
{
    switch (kind) {
    case Series::ReadAhead::Kind::NextFile:
        return "next file";
    case Series::ReadAhead::Kind::TransferEnd:
        return "end of transfer";
    case Series::ReadAhead::Kind::NoFile:
        return "a frame without file data";
    case Series::ReadAhead::Kind::Silent:
        return "nothing";
    case Series::ReadAhead::Kind::Malformed:
        break;
    }
    return "a malformed frame";
}

// The reception state a multi-scan client keeps between files.
struct PendingState {
    quint16 &marker;
    QByteArray &bytes;
    QString &json;
};

// Records what followed a file. False when a multi-file transfer cannot go
// on reliably (the frame after the file was malformed).
bool noteReadAhead(const Series::ReadAhead &next, bool multiScan, bool libUsb, PendingState state)
{
    using Kind = Series::ReadAhead::Kind;
    KIV_LOG_INFO("R7700 file followed by {}", readAheadName(next.kind));
    if (!multiScan) {
        // One file per request: what follows is read off the link but not used.
        if (next.kind == Kind::Malformed)
            KIV_LOG_WARN("R7700 frame after the file is malformed; ignored");
        return true;
    }
    state.bytes.clear();
    state.json.clear();
    switch (next.kind) {
    case Kind::NextFile:
        state.marker = MsgR7700FileFollows;
        state.bytes = next.bytes;
        state.json = next.json;
        return true;
    case Kind::TransferEnd:
        state.marker = MsgR7700TransferEnd;
        return true;
    case Kind::Silent:
        // libusb: a device that sends nothing more has no further file. On a
        // stream link the next pass asks the device how the task stands.
        state.marker = libUsb ? quint16(MsgR7700TransferEnd) : quint16(0);
        return true;
    case Kind::NoFile:
        KIV_LOG_WARN("R7700 transfer stopped without announcing a further file (cancelled on the device?): {}",
                     next.json.toStdString());
        state.marker = 0;
        return true;
    case Kind::Malformed:
        break;
    }
    KIV_LOG_ERROR("R7700 frame after the file is malformed; the transfer cannot go on");
    return false;
}

// Moves a complete file to the device's plain file name; the reply carries `json`.
KivMfpMessage *storeReceivedFile(KivReceivedFile &file, const QString &json)
{
    const qint64 bytes = file.size();
    const QString stored = file.commit(KivUtil::ParseJsonValue(json, QStringLiteral("FileName")));
    if (stored.isEmpty()) {
        KIV_LOG_ERROR("R7700 file not stored: {}", file.errorString().toStdString());
        return nullptr;
    }
    KIV_LOG_INFO("R7700 file stored as {} ({} bytes)", stored.toStdString(), bytes);
    KivUtil::SleepMs(SettleMs);
    return new KivMfpMessage(MsgGetFile, json);
}

} // namespace

KivMfpMessage *KivMfpClinet::readR7700Series(KivMfpFrameReader &first, ReadMode mode)
{
    // R7700 parts travel raw, whatever the frame's encoding says.
    first.setDecodeFileBytes(false);
    Series series(*transport, Series::Link::Stream);

    if (first.replyType() != MsgGetFile) {
        first.setFileSink([](const char *, qint64) { return true; });
        const Series::Frame frame = series.finishStreamFrame(first);
        if (frame.status != Series::Frame::Status::Ok) {
            KIV_LOG_ERROR("reply type {:#06x} incomplete: {}", first.replyType(), series.errorString().toStdString());
            return nullptr;
        }
        KIV_LOG_WARN("reply type {:#06x} carried {} file bytes; dropped", first.replyType(), frame.fileBytes);
        return new KivMfpMessage(first.toMessage());
    }

    // Without a usable save folder the series is still read off the link, so
    // the next exchange starts at a frame boundary.
    KivReceivedFile file(saveDir);
    const bool storing = file.open();
    if (!storing)
        KIV_LOG_ERROR("cannot store the R7700 file: {}", file.errorString().toStdString());
    const Series::Sink sink = series.storeInto(storing ? &file : nullptr);
    first.setFileSink(sink);

    const Series::Frame head = series.finishStreamFrame(first);
    QString replyJson = head.json;
    if (head.status != Series::Frame::Status::Ok || !series.receiveParts(head.fileBytes, replyJson, sink)) {
        KIV_LOG_ERROR("R7700 file transfer failed: {}", series.errorString().toStdString());
        return nullptr;
    }
    // A reply read without a request of its own does not look past the file.
    if (mode == ReadMode::Request
        && !noteReadAhead(series.readAhead(), isMultiScan, false, {lastEndMarkerType, pendingBytes, pendingJson}))
        return nullptr;
    return storing ? storeReceivedFile(file, replyJson) : nullptr;
}

KivMfpMessage *KivMfpClinet::readR7700LibUsbReply()
{
    const QByteArray transfer = transport->ReadData(Series::UsbTransferBytes);
    if (transfer.isEmpty()) {
        KIV_LOG_ERROR("no usb reply");
        return nullptr;
    }
    const Series::UsbFrame first = Series::parseUsbFrame(transfer);
    if (!first.magic)
        return new KivMfpMessage(KivMfpMsgType(0), QString::fromUtf8(transfer));
    const quint16 type = KivMfpFrame::flipReplyBit(first.wireType);
    if (type != MsgGetFile) {
        const int between = qMax(0, transfer.size() - KivMfpFrame::Overhead);
        return new KivMfpMessage(KivMfpMsgType(type),
                                 first.jsonLength > 0 ? QString::fromUtf8(transfer.mid(KivMfpFrame::HeaderSize, between))
                                                      : QString());
    }

    const QString json = QString::fromUtf8(first.json);
    const int errorCode = KivUtil::ParseJsonValue(json, QStringLiteral("ErrorCode")).toInt();
    if (first.fileName.isEmpty() || errorCode != 0)
        return new KivMfpMessage(MsgGetFile, json);
    if (first.declaredBytes <= 0 || !first.partFits) {
        // A part size of 0 would make every later part look like a full one.
        KIV_LOG_ERROR("malformed R7700 get-file reply: FileSize {} in a transfer of {} bytes", first.declaredBytes,
                      transfer.size());
        return nullptr;
    }

    KivReceivedFile file(saveDir);
    const bool storing = file.open();
    if (!storing)
        KIV_LOG_ERROR("cannot store the R7700 file: {}", file.errorString().toStdString());
    Series series(*transport, Series::Link::LibUsb);
    const Series::Sink sink = series.storeInto(storing ? &file : nullptr);
    QString replyJson = json;
    if (!sink(first.data.constData(), first.data.size())
        || !series.receiveParts(first.data.size(), replyJson, sink)) {
        KIV_LOG_ERROR("R7700 usb file transfer failed: {}", series.errorString().toStdString());
        return nullptr;
    }
    if (!noteReadAhead(series.readAhead(), isMultiScan, true, {lastEndMarkerType, pendingBytes, pendingJson}))
        return nullptr;
    return storing ? storeReceivedFile(file, replyJson) : nullptr;
}

KivMfpMessage *KivMfpClinet::r7700MutiGetNextFiledata(KivMfpMessage *, QByteArray firstData)
{
    // The read-ahead is used up by this call; it sets the next one when it completes.
    QString replyJson = pendingJson;
    pendingBytes.clear();
    pendingJson.clear();
    if (firstData.isEmpty()) {
        KIV_LOG_WARN("not get next file data return");
        return nullptr;
    }
    KivReceivedFile file(saveDir);
    if (!file.open()) {
        KIV_LOG_ERROR("cannot store the next R7700 file: {}", file.errorString().toStdString());
        return nullptr;
    }
    Series series(*transport, isLibUsb ? Series::Link::LibUsb : Series::Link::Stream);
    const Series::Sink sink = series.storeInto(&file);
    if (!sink(firstData.constData(), firstData.size()) || !series.receiveParts(firstData.size(), replyJson, sink)) {
        KIV_LOG_ERROR("next R7700 file transfer failed: {}", series.errorString().toStdString());
        return nullptr;
    }
    if (!noteReadAhead(series.readAhead(), isMultiScan, isLibUsb, {lastEndMarkerType, pendingBytes, pendingJson}))
        return nullptr;
    return storeReceivedFile(file, replyJson);
}
