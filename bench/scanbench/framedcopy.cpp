#include "framedcopy.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <QtEndian>
#include <cstring>

namespace FramedCopy {

namespace {

constexpr int WaitMs = 30000;
constexpr qint64 BlockBytes = 1 << 20;
constexpr quint16 WireFileData = 0x8305;
constexpr quint16 WireTransferEnd = 0x8309;

QByteArray getFileRequest()
{
    const QByteArray json = "{\"FileName\":\"scan\"}";
    QByteArray frame(12, '\0');
    qToLittleEndian<quint16>(0x55AA, frame.data());
    qToLittleEndian<quint32>(quint32(14 + json.size()), frame.data() + 2);
    qToLittleEndian<quint16>(0x0305, frame.data() + 6);
    qToLittleEndian<quint16>(0, frame.data() + 8);
    qToLittleEndian<quint16>(quint16(json.size()), frame.data() + 10);
    frame += json;
    frame += QByteArray("\x55\xAA", 2);
    return frame;
}

class Drain
{
public:
    Drain(QTcpSocket &socket, const QString &folder) : socket_(socket), folder_(folder), buf_(int(BlockBytes), '\0') {}

    // Reads frames until the end-of-transfer frame; false on a broken stream.
    bool untilTransferEnd()
    {
        for (;;) {
            if (!need(12))
                return false;
            const char *h = buf_.constData() + pos_;
            if (quint8(h[0]) != 0xAA || quint8(h[1]) != 0x55)
                return false;
            const quint32 total = qFromLittleEndian<quint32>(h + 2);
            const quint16 wire = qFromLittleEndian<quint16>(h + 6);
            const quint16 json = qFromLittleEndian<quint16>(h + 10);
            qint64 file = qint64(total) - 14 - json;
            pos_ += 12;
            if (!skip(json))
                return false;
            if (file > 0 && wire == WireFileData && !out_.isOpen()) {
                pendingOut_.clear();
                out_.setFileName(QDir(folder_).filePath(QStringLiteral("page_%1.jpg").arg(++page_)));
                if (!out_.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    return false;
            }
            while (file > 0) {
                if (pos_ == end_ && !fill())
                    return false;
                const qint64 n = qMin(file, end_ - pos_);
                // Parts are gathered into large writes, as the library does.
                pendingOut_.append(buf_.constData() + pos_, int(n));
                if (pendingOut_.size() >= BlockBytes && !flushOut())
                    return false;
                bytes_ += n;
                pos_ += n;
                file -= n;
            }
            if (!skip(2))
                return false;
            if (wire == WireFileData && total - 14 - json == 0) {
                if (!flushOut())
                    return false;
                out_.close(); // the frame without a part ends the file
            }
            if (wire == WireTransferEnd)
                return true;
        }
    }
    qint64 bytes() const { return bytes_; }

private:
    bool flushOut()
    {
        const bool ok = out_.write(pendingOut_) == pendingOut_.size();
        pendingOut_.clear();
        return ok;
    }
    bool fill()
    {
        if (pos_ == end_)
            pos_ = end_ = 0;
        if (end_ == buf_.size()) {
            memmove(buf_.data(), buf_.constData() + pos_, size_t(end_ - pos_));
            end_ -= pos_;
            pos_ = 0;
        }
        while (socket_.bytesAvailable() == 0)
            if (!socket_.waitForReadyRead(WaitMs))
                return false;
        const qint64 n = socket_.read(buf_.data() + end_, buf_.size() - end_);
        if (n <= 0)
            return false;
        end_ += n;
        return true;
    }
    bool need(qint64 n)
    {
        while (end_ - pos_ < n) {
            if (pos_ + n > buf_.size()) {
                memmove(buf_.data(), buf_.constData() + pos_, size_t(end_ - pos_));
                end_ -= pos_;
                pos_ = 0;
            }
            if (!fill())
                return false;
        }
        return true;
    }
    bool skip(qint64 n)
    {
        if (!need(n))
            return false;
        pos_ += n;
        return true;
    }

    QTcpSocket &socket_;
    QString folder_;
    QByteArray buf_;
    qint64 pos_ = 0, end_ = 0, bytes_ = 0;
    int page_ = 0;
    QFile out_;
    QByteArray pendingOut_;
};

} // namespace

qint64 receive(quint16 port, const QString &outFolder, int pages, bool multiScan)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(WaitMs))
        return -1;
    Drain drain(socket, outFolder);
    const QByteArray request = getFileRequest();
    for (int i = 0; i < (multiScan ? 1 : pages); ++i) {
        socket.write(request);
        if (!drain.untilTransferEnd())
            return -1;
    }
    return drain.bytes();
}

} // namespace FramedCopy
