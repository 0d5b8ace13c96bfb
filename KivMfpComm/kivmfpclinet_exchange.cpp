// Request exchange: one request frame out, one reply frame in. File bytes of a
// get-file reply are streamed into the save folder as they arrive, and the
// reply names the file that this exchange stored.
#include "kivmfpclinet.h"

#include "kivcommlog.h"
#include "kivmfpclientbase.h"
#include "kivreceivedfile.h"
#include "kivstreaminput.h"
#include "kivutil.h"

#include <memory>

namespace {
const QString WaitFailedText = QStringLiteral("net wait for data ready return flase");
constexpr unsigned int UsbFrameBytes = 30720;
} // namespace

// Frames the request with dataSendType and hands each chunk to the transport, where a chunk counts
// as sent only when WriteData returns more than zero. On failure lastExchangeError holds the
// writer's reason, so the caller of Request can tell a lost send from a missing reply.
bool KivMfpClinet::writeRequest(const KivMfpMessage &request)
{
    // Only the type is logged: a scan start carries the PDF password.
    KIVCOMM_LOG_INFO("request type {:#06x}", quint16(request.type));
    QString error;
    const bool ok = KivMfpFrameWriter::write(
        request, quint16(dataSendType),
        [this](const char *data, qint64 len) { return transport->WriteData(data, len) > 0; }, &error);
    if (!ok) {
        lastExchangeError = QStringLiteral("request not sent: %1").arg(error);
        KIVCOMM_LOG_ERROR("request type {:#06x} not sent: {}", quint16(request.type), error.toStdString());
    }
    return ok;
}

// Every reader ends a failed exchange with return failed(...): the reason goes to
// lastExchangeError and the log, and the caller only gets null.
KivMfpMessage *KivMfpClinet::failed(const QString &why)
{
    lastExchangeError = why;
    KIVCOMM_LOG_ERROR("no reply: {}", why.toStdString());
    return nullptr;
}

// Both error strings are cleared first, so afterwards they describe this exchange alone. The reply
// is allocated with new and handed to the caller. A null request returns null with
// lastExchangeError left empty.
KivMfpMessage *KivMfpClinet::Request(KivMfpMessage *request)
{
    lastExchangeError.clear();
    lastStoreError.clear();
    if (!request || !writeRequest(*request))
        return nullptr;
    // Bytes already read ahead are a reply in waiting.
    if ((isLibUsb || input->buffered() == 0) && !transport->waitForReadyRead())
        return failed(QStringLiteral("no reply to type %1").arg(quint16(request->type), 4, 16, QLatin1Char('0')));
    // deviceType 2 on libusb takes the whole reply through readR7700LibUsbReply. On a stream link,
    // readStreamReply itself hands an R7700 get-file reply to readR7700Series.
    KivMfpMessage *reply = nullptr;
    if (isLibUsb)
        reply = deviceType == 2 ? readR7700LibUsbReply() : readLibUsbReply(ReadMode::Request);
    else
        reply = readStreamReply(ReadMode::Request);
    // Only a MsgPushFile reply from an R7700 multi-scan device is acted on. The frame that follows
    // a panel-cancel notice is consumed here, so the next exchange starts on its own reply.
    if (reply && request->type == MsgGetFile)
        dropPanelCancelFollower(*reply);
    return reply;
}

// The request lives only for this call; the reply is built from the bytes read, not from it.
KivMfpMessage *KivMfpClinet::Request(KivMfpMsgType type, const QString &json, const QString &filePath)
{
    KivMfpMessage request(type, json, filePath);
    return Request(&request);
}

// Unlike Request, nothing is sent and nothing is waited for before reading. The argument is
// ignored. OnlyRead keeps readR7700Series from reading past the file.
KivMfpMessage *KivMfpClinet::RequestOnlyRead(KivMfpMessage *)
{
    lastExchangeError.clear();
    lastStoreError.clear();
    return isLibUsb ? readLibUsbReply(ReadMode::OnlyRead) : readStreamReply(ReadMode::OnlyRead);
}

// Head, JSON, file bytes and trailer are read in that order from the shared input. Each step must
// succeed before the next, because the stream position is the only frame boundary.
KivMfpMessage *KivMfpClinet::readStreamReply(ReadMode mode)
{
    using Status = KivStreamInput::Status;
    KivStreamInput &in = *input;
    in.startFrame(*transport, replyDeadlineMs);
    KivStreamInput::Head head;
    if (in.readHead(head, KivMfpFrame::MaxFileBytes) != Status::Ok)
        return failed(in.errorString());
    QByteArray json;
    if (in.readJson(head, &json) != Status::Ok)
        return failed(in.errorString());
    // The wire type is passed through flipReplyBit before it is compared with request types such
    // as MsgGetFile.
    const quint16 type = KivMfpFrame::flipReplyBit(head.wireType);
    if (head.fileLength > 0 && deviceType == 2 && type == MsgGetFile)
        return readR7700Series(head.wireType, head.fileLength, head.encoding, json, mode);

    // Stays null for replies other than get-file, and for a get-file reply whose save file cannot
    // be opened. In both cases readFile still runs with an empty sink, so the file bytes leave the
    // link.
    std::unique_ptr<KivReceivedFile> file;
    if (head.fileLength > 0) {
        KivStreamInput::Sink sink;
        // Only a get-file reply's bytes are kept; others are read off the link and dropped.
        if (type == MsgGetFile) {
            file = std::make_unique<KivReceivedFile>(saveDir, &lastStoreError);
            if (file->open()) {
                sink = [&file](const char *data, qint64 len) { return file->write(data, len); };
            } else {
                KIVCOMM_LOG_ERROR("cannot store the received file: {}", file->errorString().toStdString());
                file.reset();
            }
        } else {
            KIVCOMM_LOG_WARN("reply type {:#06x} carried {} file bytes; dropped", type, head.fileLength);
        }
        // Passes true, unlike the raw R7700 part reads, which pass false.
        if (in.readFile(head, true, sink) != Status::Ok) {
            // In only-read mode a reply that was not being stored still yields a message: type 0
            // with WaitFailedText. The reason is kept in lastExchangeError.
            if (mode == ReadMode::OnlyRead && !file) {
                lastExchangeError = in.errorString();
                return new KivMfpMessage(KivMfpMsgType(0), WaitFailedText);
            }
            return failed(in.errorString());
        }
        // The bytes are consumed, but a get-file reply with nowhere to store them is refused.
        if (type == MsgGetFile && !file)
            return failed(QStringLiteral("the received file could not be stored"));
    }
    if (in.readTrailer() != Status::Ok)
        return failed(in.errorString());
    // file stays owned by the unique_ptr and is released when this returns; finishReply only
    // borrows it.
    return finishReply(type, json, file.get());
}

// The JSON must parse as an object before any message is built. For a get-file reply the file is
// committed under the reply's FileName. An empty path from commit means nothing was stored, so the
// message already built is deleted and null returned.
KivMfpMessage *KivMfpClinet::finishReply(quint16 type, const QByteArray &json, KivReceivedFile *file)
{
    rapidjson::Document doc;
    if (!KivJsonReader::ParseDocument(json, doc) || !doc.IsObject())
        return failed(QStringLiteral("reply type %1 carries JSON that does not parse").arg(type, 4, 16, QLatin1Char('0')));
    auto *reply = new KivMfpMessage(KivMfpMsgType(type), QString::fromUtf8(json));
    KIVCOMM_LOG_INFO("reply type {:#06x}, {} JSON bytes, {} file bytes", type, json.size(), file ? file->size() : 0);
    if (type == MsgGetFile && file) {
        // The name is read as the result objects read it, so the flow sees the name stored here.
        const qint64 bytes = file->size();
        const QString stored = file->commit(KivUtil::GetStringValue(doc, QStringLiteral("FileName"), QString()));
        if (stored.isEmpty()) {
            delete reply;
            return failed(QStringLiteral("received file not stored: %1").arg(file->errorString()));
        }
        reply->filePath = stored;
        KIVCOMM_LOG_INFO("received file stored as {} ({} bytes)", stored.toStdString(), bytes);
    }
    return reply;
}

// Only deviceType 2 in multi-scan mode with a MsgPushFile reply whose PartId reads as 0 qualifies.
// One frame is then read and discarded. A failure is only logged, because the reply itself is
// already complete.
void KivMfpClinet::dropPanelCancelFollower(const KivMfpMessage &reply)
{
    if (deviceType != 2 || !isMultiScan || reply.type != MsgPushFile)
        return;
    if (KivUtil::ParseJsonValue(reply.json, QStringLiteral("PartId")).toInt() != 0)
        return;
    KIVCOMM_LOG_WARN("R7700 scan cancelled on the device's panel; one more frame follows");
    if (isLibUsb) {
        QByteArray data;
        unsigned short frameType = 0;
        // The message and data are thrown away; only consuming the transfer matters.
        std::unique_ptr<KivMfpMessage> dropped(r7700LinuxUsbOnlyRead(data, UsbFrameBytes, frameType));
        return;
    }
    // A fresh deadline is started for the skipped frame.
    input->startFrame(*transport, replyDeadlineMs);
    if (input->skipFrame(KivMfpFrame::MaxFileBytes) != KivStreamInput::Status::Ok)
        KIVCOMM_LOG_WARN("frame after the panel-cancel notice not read: {}", input->errorString().toStdString());
}
