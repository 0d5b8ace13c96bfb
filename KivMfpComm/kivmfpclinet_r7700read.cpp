// R7700-family get-file replies: the part series inside the request exchange
// (stream link and libusb) and the next-file loop of a multi-scan transfer.
// Each file is streamed into a received file in the save folder and moved to
// the device's plain file name only once its end frame has arrived; a series
// that breaks off leaves nothing behind and yields no reply.
#include "kivmfpclinet.h"

#include "kivcommlog.h"
#include "kivmfpclientbase.h"
#include "kivmfpclinet_r7700series.h"
#include "kivreceivedfile.h"
#include "kivstreaminput.h"
#include "kivutil.h"

namespace {

using Series = KivR7700Series;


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
    int settleMs;
};

// Records what followed a file. False when a multi-file transfer cannot go
// on reliably (the frame after the file was malformed).
bool noteReadAhead(const Series::ReadAhead &next, bool multiScan, bool libUsb, PendingState state)
{
    using Kind = Series::ReadAhead::Kind;
    KIVCOMM_LOG_INFO("R7700 file followed by {}", readAheadName(next.kind));
    if (next.kind != Series::ReadAhead::Kind::TransferEnd && next.kind != Series::ReadAhead::Kind::NextFile)
        KivUtil::SleepMs(state.settleMs);
    if (!multiScan) {
        // One file per request: what follows is read off the link but not used.
        if (next.kind == Kind::Malformed)
            KIVCOMM_LOG_WARN("R7700 frame after the file is malformed; ignored");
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
        KIVCOMM_LOG_WARN("R7700 transfer stopped without announcing a further file (cancelled on the device?): {}",
                     next.json.toStdString());
        state.marker = 0;
        return true;
    case Kind::Malformed:
        break;
    }
    KIVCOMM_LOG_ERROR("R7700 frame after the file is malformed; the transfer cannot go on");
    return false;
}

// Moves a complete file to the device's plain file name (a free variant when
// the name is taken); the reply carries `json` and the stored path. JSON that
// breaks the reading rule makes the reply malformed: null.
KivMfpMessage *storeReceivedFile(KivReceivedFile &file, const QByteArray &json, quint16 type, QString *error)
{
    rapidjson::Document doc;
    if (!KivJsonReader::ParseDocument(json, doc) || !doc.IsObject()) {
        *error = QStringLiteral("R7700 file reply carries JSON that does not parse");
        KIVCOMM_LOG_ERROR("{}", error->toStdString());
        return nullptr;
    }
    const qint64 bytes = file.size();
    const QString stored = file.commit(KivUtil::GetStringValue(doc, QStringLiteral("FileName"), QString()));
    if (stored.isEmpty()) {
        *error = QStringLiteral("R7700 file not stored: %1").arg(file.errorString());
        KIVCOMM_LOG_ERROR("{}", error->toStdString());
        return nullptr;
    }
    KIVCOMM_LOG_INFO("R7700 file stored as {} ({} bytes)", stored.toStdString(), bytes);
    return new KivMfpMessage(KivMfpMsgType(type), QString::fromUtf8(json), stored);
}

} // namespace

KivMfpMessage *KivMfpClinet::readR7700Series(quint16 firstWireType, quint64 firstPartBytes, quint16 encoding,
                                             const QByteArray &firstJson, ReadMode mode)
{
    using Status = KivStreamInput::Status;
    KivStreamInput &in = *input;
    // Without a usable save folder the series is still read off the link, so
    // the next exchange starts at a frame boundary.
    KivReceivedFile file(saveDir, &lastStoreError);
    const bool storing = file.open();
    if (!storing)
        KIVCOMM_LOG_ERROR("cannot store the R7700 file: {}", file.errorString().toStdString());
    Series series(*transport, input.get(), replyDeadlineMs);
    const Series::Sink sink = series.storeInto(storing ? &file : nullptr);

    KivStreamInput::Head head;
    head.wireType = firstWireType;
    head.encoding = encoding;
    head.fileLength = firstPartBytes;
    QByteArray replyJson = firstJson;
    // R7700 parts travel raw, whatever the frame's encoding says.
    if (in.readFile(head, false, sink) != Status::Ok || in.readTrailer() != Status::Ok)
        return failed(QStringLiteral("R7700 file transfer failed: %1").arg(in.errorString()));
    if (!series.receiveParts(qint64(firstPartBytes), replyJson, sink))
        return failed(QStringLiteral("R7700 file transfer failed: %1").arg(series.errorString()));
    // A reply read without a request of its own does not look past the file.
    if (mode == ReadMode::Request
        && !noteReadAhead(series.readAhead(), isMultiScan, false, {lastEndMarkerType, pendingBytes, pendingJson, r7700SettleMs}))
        return failed(QStringLiteral("R7700 frame after the file is malformed: %1").arg(series.errorString()));
    if (!storing)
        return failed(QStringLiteral("the R7700 file could not be stored"));
    return storeReceivedFile(file, replyJson, MsgGetFile, &lastExchangeError);
}

KivMfpMessage *KivMfpClinet::readR7700LibUsbReply()
{
    const QByteArray transfer = transport->ReadData(Series::UsbTransferBytes);
    if (transfer.isEmpty())
        return failed(QStringLiteral("no usb reply"));
    const Series::UsbFrame first = Series::parseUsbFrame(transfer);
    if (!first.magic)
        return new KivMfpMessage(KivMfpMsgType(0), QString::fromUtf8(transfer));
    const quint16 type = KivMfpFrame::flipReplyBit(first.wireType);
    if (type != MsgGetFile) {
        const int between = qMax(0, transfer.size() - KivMfpFrame::Overhead);
        return finishReply(type, first.jsonLength > 0 ? transfer.mid(KivMfpFrame::HeaderSize, between) : QByteArray(),
                           nullptr);
    }

    rapidjson::Document doc;
    if (!KivJsonReader::ParseDocument(first.json, doc) || !doc.IsObject())
        return failed(QStringLiteral("R7700 usb get-file reply carries JSON that does not parse"));
    const QString json = QString::fromUtf8(first.json);
    if (first.fileName.isEmpty() || KivUtil::GetIntValue(doc, QStringLiteral("ErrorCode"), 0) != 0)
        return new KivMfpMessage(MsgGetFile, json);
    if (first.declaredBytes <= 0 || !first.partFits) {
        // A part size of 0 would make every later part look like a full one.
        return failed(QStringLiteral("malformed R7700 get-file reply: FileSize %1 in a transfer of %2 bytes")
                          .arg(first.declaredBytes)
                          .arg(transfer.size()));
    }

    KivReceivedFile file(saveDir, &lastStoreError);
    const bool storing = file.open();
    if (!storing)
        KIVCOMM_LOG_ERROR("cannot store the R7700 file: {}", file.errorString().toStdString());
    Series series(*transport, nullptr, replyDeadlineMs);
    const Series::Sink sink = series.storeInto(storing ? &file : nullptr);
    QByteArray replyJson = first.json;
    if (!sink(first.data.constData(), first.data.size()) || !series.receiveParts(first.data.size(), replyJson, sink))
        return failed(QStringLiteral("R7700 usb file transfer failed: %1").arg(series.errorString()));
    if (!noteReadAhead(series.readAhead(), isMultiScan, true, {lastEndMarkerType, pendingBytes, pendingJson, r7700SettleMs}))
        return failed(QStringLiteral("R7700 frame after the file is malformed"));
    if (!storing)
        return failed(QStringLiteral("the R7700 file could not be stored"));
    return storeReceivedFile(file, replyJson, MsgGetFile, &lastExchangeError);
}

KivMfpMessage *KivMfpClinet::r7700MutiGetNextFiledata(KivMfpMessage *, QByteArray firstData)
{
    lastExchangeError.clear();
    lastStoreError.clear();
    // The read-ahead is used up by this call; it sets the next one when it completes.
    QByteArray replyJson = pendingJson.toUtf8();
    pendingBytes.clear();
    pendingJson.clear();
    if (firstData.isEmpty())
        return failed(QStringLiteral("not get next file data return"));
    KivReceivedFile file(saveDir, &lastStoreError);
    if (!file.open())
        return failed(QStringLiteral("cannot store the next R7700 file: %1").arg(file.errorString()));
    Series series(*transport, isLibUsb ? nullptr : input.get(), replyDeadlineMs);
    const Series::Sink sink = series.storeInto(&file);
    if (!sink(firstData.constData(), firstData.size()) || !series.receiveParts(firstData.size(), replyJson, sink))
        return failed(QStringLiteral("next R7700 file transfer failed: %1").arg(series.errorString()));
    if (!noteReadAhead(series.readAhead(), isMultiScan, isLibUsb, {lastEndMarkerType, pendingBytes, pendingJson, r7700SettleMs}))
        return failed(QStringLiteral("R7700 frame after the file is malformed"));
    KivMfpMessage *reply = storeReceivedFile(file, replyJson, MsgGetFile, &lastExchangeError);
    if (reply)
        dropPanelCancelFollower(*reply);
    return reply;
}
