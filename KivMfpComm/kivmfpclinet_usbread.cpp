// Reply reader for the libusb link, where each read returns one bulk transfer.
// The device divides a reply into transfers in a fixed way: a reply without
// file bytes comes whole in one transfer; a get-file reply comes as a first
// transfer with the header and JSON text (for the Wz family followed by the
// first file bytes), then transfers of file bytes, and last the trailer: a
// 2-byte transfer of its own, or for the Wz family the last 2 bytes of the
// first transfer shorter than 4096 bytes. Bytes are taken as received: the
// encoding field is not applied on this link.
#include "kivmfpclinet.h"

#include "kivcommlog.h"
#include "kivmfpclientbase.h"
#include "kivreceivedfile.h"
#include "kivutil.h"

#include <QElapsedTimer>
#include <functional>

namespace {
constexpr qint64 TransferBytes = 4096;
constexpr int TrailerBytes = 2;
// Bounds of one file's transfers: at most the frame's file limit in bytes,
// this many transfers, and this long in all.
constexpr int MaxFileTransfers = 1 << 20;
constexpr qint64 MaxFileTransferMs = 30 * 60 * 1000;

bool isTrailer(const QByteArray &bytes)
{
    return bytes.size() == TrailerBytes && quint8(bytes[0]) == 0x55 && quint8(bytes[1]) == 0xAA;
}

// Takes the file bytes of one get-file reply off the link, transfer by
// transfer, into a received file; without a file (refused name, save folder
// unusable, write error) the bytes are read and dropped so that the link is
// left at the next reply.
class UsbFileTransfer
{
public:
    using Reader = std::function<QByteArray(qint64)>;

    UsbFileTransfer(Reader read, KivReceivedFile *file) : read_(std::move(read)), file_(file) {}

    // Common families: transfers up to a 2-byte trailer transfer.
    bool receiveUntilTrailerTransfer()
    {
        for (;;) {
            QByteArray piece;
            if (!next(&piece))
                return false;
            if (piece.size() == TrailerBytes) {
                if (!isTrailer(piece))
                    KIVCOMM_LOG_WARN("usb file trailer reads {}", piece.toHex(' ').toStdString());
                return true;
            }
            store(piece);
        }
    }

    // Wz family: the file bytes of the first transfer, then full transfers up
    // to one shorter than 4096 bytes, whose last 2 bytes are the trailer. The
    // last 2 bytes seen are held back so that a trailer split over two
    // transfers is dropped too.
    bool receiveUntilShortTransfer(const QByteArray &firstFileBytes, bool firstWasShort)
    {
        storeHoldingBack(firstFileBytes);
        bool last = firstWasShort;
        while (!last) {
            QByteArray piece;
            if (!next(&piece)) {
                // A reply that ended exactly on a transfer boundary.
                return isTrailer(heldBack_);
            }
            storeHoldingBack(piece);
            last = piece.size() < TransferBytes;
        }
        if (!isTrailer(heldBack_))
            KIVCOMM_LOG_WARN("usb file trailer reads {}", heldBack_.toHex(' ').toStdString());
        return true;
    }

    bool storeFailed() const { return storeFailed_; }
    qint64 received() const { return received_; }

private:
    bool next(QByteArray *piece)
    {
        if (!timer_.isValid())
            timer_.start();
        if (++transfers_ > MaxFileTransfers || timer_.elapsed() > MaxFileTransferMs) {
            KIVCOMM_LOG_ERROR("usb file transfer abandoned after {} transfers, {} ms", transfers_, timer_.elapsed());
            return false;
        }
        *piece = read_(TransferBytes);
        if (piece->isEmpty()) {
            KIVCOMM_LOG_ERROR("usb file transfer broke off after {} bytes", received_);
            return false;
        }
        return true;
    }

    void storeHoldingBack(const QByteArray &piece)
    {
        const QByteArray data = heldBack_ + piece;
        const int keep = qMin(TrailerBytes, data.size());
        store(data.left(data.size() - keep));
        heldBack_ = data.right(keep);
    }

    void store(const QByteArray &bytes)
    {
        if (bytes.isEmpty())
            return;
        received_ += bytes.size();
        if (quint64(received_) > KivMfpFrame::MaxFileBytes && !storeFailed_) {
            KIVCOMM_LOG_ERROR("usb file larger than {} bytes: not stored", KivMfpFrame::MaxFileBytes);
            storeFailed_ = true;
        }
        if (!file_ || storeFailed_)
            return;
        if (!file_->write(bytes.constData(), bytes.size())) {
            KIVCOMM_LOG_ERROR("received file not written: {}", file_->errorString().toStdString());
            storeFailed_ = true;
        }
    }

    Reader read_;
    KivReceivedFile *file_;
    QByteArray heldBack_;
    QElapsedTimer timer_;
    int transfers_ = 0;
    qint64 received_ = 0;
    bool storeFailed_ = false;
};
} // namespace

KivMfpMessage *KivMfpClinet::readLibUsbReply(ReadMode mode)
{
    const char *modeName = mode == ReadMode::Request ? "request" : "only read";
    QByteArray first = transport->ReadData(TransferBytes);
    if (first.isEmpty())
        return failed(QStringLiteral("usb %1: no reply").arg(QLatin1String(modeName)));
    if (first.size() < 2 || KivUtil::GetUint16(first, 0) != KivMfpFrame::Magic) {
        KIVCOMM_LOG_WARN("usb {}: {} bytes without the frame magic", modeName, first.size());
        return new KivMfpMessage(KivMfpMsgType(0), QString::fromUtf8(first));
    }
    if (first.size() < KivMfpFrame::HeaderSize)
        return failed(QStringLiteral("usb %1: frame header cut short at %2 bytes").arg(QLatin1String(modeName)).arg(first.size()));
    const auto type = KivMfpMsgType(KivMfpFrame::flipReplyBit(KivUtil::GetUint16(first, 6)));
    if (type != MsgGetFile) {
        // Such a reply comes whole in one transfer: header, JSON, trailer.
        const int jsonBytes = qMax(0, first.size() - KivMfpFrame::Overhead);
        return finishReply(type, first.mid(KivMfpFrame::HeaderSize, jsonBytes), nullptr);
    }

    // The JSON length from the header separates the JSON text from what follows
    // it in the transfer (the Wz family's first file bytes, or the trailer).
    const int jsonEnd = qMin(first.size(), KivMfpFrame::HeaderSize + int(KivUtil::GetUint16(first, 10)));
    const QByteArray json = first.mid(KivMfpFrame::HeaderSize, jsonEnd - KivMfpFrame::HeaderSize);
    const QString deviceName = KivUtil::ParseJsonValue(QString::fromUtf8(json), QStringLiteral("FileName"));
    if (deviceName.isEmpty()) {
        KIVCOMM_LOG_INFO("usb get-file reply without a file");
        return finishReply(MsgGetFile, json, nullptr);
    }

    KivReceivedFile file(saveDir, &lastStoreError);
    bool storing = false;
    if (KivReceivedFile::plainFileName(deviceName).isEmpty())
        KIVCOMM_LOG_ERROR("usb get-file: unusable file name from the device: \"{}\"", deviceName.toStdString());
    else if (!(storing = file.open()))
        KIVCOMM_LOG_ERROR("usb get-file: cannot store the file: {}", file.errorString().toStdString());

    // The Wz layout is the device's, so it applies to every read of a reply.
    UsbFileTransfer transfer([this](qint64 n) { return transport->ReadData(n); }, storing ? &file : nullptr);
    const bool complete = isWzDevice
                              ? transfer.receiveUntilShortTransfer(first.mid(jsonEnd), first.size() < TransferBytes)
                              : transfer.receiveUntilTrailerTransfer();
    if (!storing || !complete || transfer.storeFailed()) {
        // Nothing half-written is left behind, and no file is reported.
        file.discard();
        return failed(QStringLiteral("usb get-file: the file was not received whole"));
    }
    KIVCOMM_LOG_INFO("usb get-file: {} bytes received", transfer.received());
    return finishReply(MsgGetFile, json, &file);
}
