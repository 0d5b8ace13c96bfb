// Request exchange: one request frame out, one reply frame in. File bytes of a
// get-file reply are streamed into the save folder as they arrive.
#include "kivmfpclinet.h"

#include "kivlog.h"
#include "kivmfpclientbase.h"
#include "kivreceivedfile.h"
#include "kivutil.h"

#include <memory>

namespace {
// Largest piece asked of the link at once while file bytes stream in.
constexpr qint64 FileReadChunk = 1024 * 1024;
const QString WaitFailedText = QStringLiteral("net wait for data ready return flase");
} // namespace

bool KivMfpClinet::writeRequest(const KivMfpMessage &request)
{
    // Only the type is logged: a scan start carries the PDF password.
    KIV_LOG_INFO("request type {:#06x}", quint16(request.type));
    QString error;
    const bool ok = KivMfpFrameWriter::write(
        request, quint16(dataSendType),
        [this](const char *data, qint64 len) { return transport->WriteData(data, len) > 0; }, &error);
    if (!ok)
        KIV_LOG_ERROR("request type {:#06x} not sent: {}", quint16(request.type), error.toStdString());
    return ok;
}

KivMfpMessage *KivMfpClinet::Request(KivMfpMessage *request)
{
    if (!request || !writeRequest(*request))
        return nullptr;
    if (!transport->waitForReadyRead()) {
        KIV_LOG_ERROR("no reply to type {:#06x}", quint16(request->type));
        return nullptr;
    }
    if (isLibUsb)
        return deviceType == 2 ? readR7700LibUsbReply() : readLibUsbReply(ReadMode::Request);
    return readStreamReply(ReadMode::Request);
}

KivMfpMessage *KivMfpClinet::Request(KivMfpMsgType type, const QString &json, const QString &filePath)
{
    KivMfpMessage request(type, json, filePath);
    return Request(&request);
}

KivMfpMessage *KivMfpClinet::RequestOnlyRead(KivMfpMessage *)
{
    return isLibUsb ? readLibUsbReply(ReadMode::OnlyRead) : readStreamReply(ReadMode::OnlyRead);
}

KivMfpMessage *KivMfpClinet::readStreamReply(ReadMode mode)
{
    KivMfpFrameReader reader;
    reader.setDecodeFileBytes(true);
    std::unique_ptr<KivReceivedFile> file;
    bool storeFailed = false;
    reader.setFileSink([&](const char *data, qint64 len) {
        // Only a get-file reply's bytes are kept; others are read off the link and dropped.
        if (reader.replyType() != MsgGetFile)
            return true;
        if (!file) {
            file = std::make_unique<KivReceivedFile>(saveDir);
            if (!file->open()) {
                KIV_LOG_ERROR("cannot store received file: {}", file->errorString().toStdString());
                storeFailed = true;
                return false;
            }
        }
        if (!file->write(data, len)) {
            storeFailed = true;
            return false;
        }
        return true;
    });

    for (;;) {
        const bool inFile = reader.inFileData();
        if (inFile && deviceType == 2)
            return readR7700Series(reader, mode);
        if (inFile && !transport->waitForReadyRead()) {
            KIV_LOG_ERROR("link went quiet with {} file bytes outstanding", reader.bytesNeeded());
            if (mode == ReadMode::OnlyRead)
                return new KivMfpMessage(KivMfpMsgType(0), WaitFailedText);
            return nullptr;
        }
        const qint64 want = inFile ? qMin(reader.bytesNeeded(), FileReadChunk) : reader.bytesNeeded();
        const QByteArray piece = transport->ReadData(want);
        if (piece.isEmpty()) {
            if (inFile)
                continue; // the wait above decides when the link is dead
            KIV_LOG_ERROR("reply incomplete: the link delivered nothing more");
            return nullptr;
        }
        qint64 used = 0;
        const auto result = reader.feed(piece, &used);
        if (result == KivMfpFrameReader::Result::Error) {
            KIV_LOG_ERROR("bad reply frame: {}", reader.errorString().toStdString());
            return nullptr;
        }
        if (result == KivMfpFrameReader::Result::FrameDone)
            return finishReply(reader, file.get());
        if (storeFailed)
            return nullptr;
    }
}

KivMfpMessage *KivMfpClinet::finishReply(KivMfpFrameReader &reader, KivReceivedFile *file)
{
    auto *reply = new KivMfpMessage(reader.toMessage());
    KIV_LOG_INFO("reply type {:#06x}, {} JSON bytes, {} file bytes", quint16(reply->type), reader.jsonBytes().size(),
                 reader.fileSize());
    if (reply->type == MsgGetFile && file) {
        const QString name = KivUtil::ParseJsonValue(reply->json, QStringLiteral("FileName"));
        const QString stored = file->commit(name);
        if (stored.isEmpty()) {
            KIV_LOG_ERROR("received file not stored: {}", file->errorString().toStdString());
            delete reply;
            return nullptr;
        }
        KIV_LOG_INFO("received file stored as {}", stored.toStdString());
    }
    return reply;
}
