#include "pushScanRecvFile.h"

#include "common/kivLog.h"
#include "kivmfpframe.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpSocket>

namespace {

constexpr int kHeaderSize = KivMfpFrame::HeaderSize;
constexpr qint64 kOverhead = KivMfpFrame::Overhead;
constexpr quint8 kMagic0 = 0xAA;
constexpr quint8 kMagic1 = 0x55;
// File bytes move in pieces of this size, and the socket holds at most a few
// of them, so memory stays flat however large the file.
constexpr qint64 kPieceBytes = 256 * 1024;
constexpr qint64 kSocketBufferBytes = 1024 * 1024;
// "page.jpg", then "page_1.jpg" ... while names are taken.
constexpr int kMaxNameAttempts = 1000;

QString numbered(const QString &name, int n)
{
    if (n == 0)
        return name;
    const int dot = name.indexOf(QLatin1Char('.'));
    const QString suffix = QStringLiteral("_%1").arg(n);
    return dot < 0 ? name + suffix : name.left(dot) + suffix + name.mid(dot);
}

} // namespace

pushScanRecvFile::pushScanRecvFile(QString dir, QTcpSocket *s, QObject *parent)
    : QThread(parent), targetDir(std::move(dir)), socket(s)
{
    // Taken now: a device quick enough to send and close before the receiver
    // starts leaves a socket that no longer knows its peer.
    if (socket)
        peer = socket->peerAddress();
    idleTimer.setSingleShot(true);
    connect(&idleTimer, &QTimer::timeout, this, [this] { abandon("idle time-out"); });
}

pushScanRecvFile::~pushScanRecvFile()
{
    KIV_LOG_DEBUG("del pushScanRecvFile");
    wait(); // run() only queues the start; it has long returned
    if (stage != Stage::Done && file) {
        file->remove();
        file.reset();
    }
    if (socket) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

void pushScanRecvFile::setIdleTimeoutMs(int ms)
{
    idleTimeoutMs = ms > 0 ? ms : kIdleTimeoutMs;
}

void pushScanRecvFile::run()
{
    KIV_LOG_INFO("push scan do start rec data thread id is 0x{:x}", quintptr(QThread::currentThreadId()));
    // The socket and the file belong to the receiver's own thread: the work
    // happens there.
    QMetaObject::invokeMethod(this, [this] { beginReceive(); }, Qt::QueuedConnection);
}

void pushScanRecvFile::beginReceive()
{
    if (ended)
        return;
    if (!socket) {
        abandon("the connection is gone");
        return;
    }
    if (!isCurrentDevice(peer)) {
        KIV_LOG_WARN("push scan connection from {} refused: not the current device", peer.toString());
        socket->abort();
        abandon("peer refused");
        return;
    }
    socket->setReadBufferSize(kSocketBufferBytes);
    connect(socket, &QTcpSocket::readyRead, this, &pushScanRecvFile::readData);
    connect(socket, &QTcpSocket::disconnected, this, &pushScanRecvFile::onDisconnected);
    idleTimer.start(idleTimeoutMs);
    // Bytes that came before the connections above are read now.
    readData();
    if (!ended && socket && socket->state() == QAbstractSocket::UnconnectedState)
        onDisconnected();
}

void pushScanRecvFile::slotUpdateFileName(QString strName)
{
    KIV_LOG_INFO("update push filename is {}", strName);
    targetDir = strName;
}

void pushScanRecvFile::readData()
{
    if (ended || !socket)
        return;
    idleTimer.start(idleTimeoutMs);
    if (stage == Stage::Header && head.isEmpty())
        KIV_LOG_INFO("read first data");
    // Each pass takes bytes off the socket or returns; the socket holds a
    // bounded amount, so the loop ends.
    while (!ended && socket && socket->bytesAvailable() > 0) {
        bool more = false;
        switch (stage) {
        case Stage::Header: more = takeHeader(); break;
        case Stage::Json: more = takeJson(); break;
        case Stage::File: more = takeFileBytes(); break;
        case Stage::Done: more = false; break;
        }
        if (!more)
            return;
    }
}

bool pushScanRecvFile::takeHeader()
{
    head += socket->read(kHeaderSize - head.size());
    if (head.size() >= 2 && (quint8(head[0]) != kMagic0 || quint8(head[1]) != kMagic1)) {
        dropArrival("check first data error");
        return false;
    }
    if (head.size() < kHeaderSize)
        return true;
    KIV_LOG_INFO("check first data is is {}", QString::fromLatin1(head.left(2).toHex()));
    const quint32 frameTotal = GetUint32(head, 2);
    const quint16 type = GetUint16(head, 6);
    jsonLength = GetUint16(head, 10);
    if (type != kPushFileType) {
        dropArrival("push scan frame of another type");
        return false;
    }
    // A frame that contradicts itself cannot be resynchronised: give up on it.
    if (jsonLength > kMaxJsonBytes || qint64(frameTotal) < kOverhead + jsonLength) {
        KIV_LOG_ERROR("push scan header refused: total {} json {}", frameTotal, jsonLength);
        abandon("bad header");
        return false;
    }
    total = qint64(frameTotal) - kOverhead - jsonLength;
    if (quint64(total) > KivMfpFrame::MaxFileBytes) {
        KIV_LOG_ERROR("push scan file of {} bytes refused", total);
        abandon("file too large");
        return false;
    }
    stage = Stage::Json;
    return jsonLength > 0 || takeJson();
}

bool pushScanRecvFile::takeJson()
{
    head += socket->read(kHeaderSize + jsonLength - head.size());
    if (head.size() < kHeaderSize + jsonLength)
        return true;
    QByteArray json = head.mid(kHeaderSize);
    const int nul = json.indexOf('\0');
    if (nul >= 0)
        json.truncate(nul);
    const QString pushedName = ParseJsonValue(QString::fromUtf8(json), QStringLiteral("FileName"));
    KIV_LOG_INFO("push scan file name temp is {}", pushedName);
    const QString name = outputFileName(pushedName, QDateTime::currentDateTime());
    KIV_LOG_INFO("file name is {}", name);
    if (!createOutputFile(name)) {
        abandon("cannot create the file");
        return false;
    }
    KIV_LOG_INFO("push scan file path is {}", strFilePath);
    count = 0;
    stage = Stage::File;
    if (total == 0) {
        finishTransfer();
        return false;
    }
    return true;
}

bool pushScanRecvFile::createOutputFile(const QString &name)
{
    // New files only: a name in use gets a number, nothing is replaced and
    // nothing is followed through a link.
    const QDir dir(targetDir);
    for (int n = 0; n < kMaxNameAttempts; ++n) {
        const QString path = dir.filePath(numbered(name, n));
        auto candidate = std::make_unique<QFile>(path);
        if (candidate->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file = std::move(candidate);
            strFilePath = path;
            return true;
        }
        const QFileInfo taken(path);
        if (!taken.exists() && !taken.isSymLink()) {
            KIV_LOG_ERROR("push scan cannot create {}: {}", path, candidate->errorString());
            return false;
        }
    }
    KIV_LOG_ERROR("push scan found no free name for {} in {}", name, targetDir);
    return false;
}

bool pushScanRecvFile::takeFileBytes()
{
    const QByteArray piece = socket->read(qMin(total - count, kPieceBytes));
    if (piece.isEmpty())
        return false;
    if (file->write(piece) != piece.size()) {
        KIV_LOG_ERROR("push scan write to {} failed: {}", strFilePath, file->errorString());
        abandon("write failed");
        return false;
    }
    count += piece.size();
    KIV_LOG_DEBUG("read size is {} of {}", count, total);
    if (count == total) {
        finishTransfer();
        return false;
    }
    return true;
}

void pushScanRecvFile::dropArrival(const char *why)
{
    // Not the start of a push frame: drop what came and wait for the next
    // arrival, which may start one.
    KIV_LOG_WARN("{}", why);
    head.clear();
    while (socket && socket->bytesAvailable() > 0 && !socket->read(kPieceBytes).isEmpty()) {
    }
}

void pushScanRecvFile::finishTransfer()
{
    KIV_LOG_INFO("read finish size is {}", total);
    const bool flushed = file->flush();
    file->close();
    if (!flushed || file->error() != QFileDevice::NoError) {
        KIV_LOG_ERROR("push scan could not finish {}: {}", strFilePath, file->errorString());
        abandon("write failed");
        return;
    }
    stage = Stage::Done;
    file.reset();
    // Bytes past the announced length (the trailer, anything after) are dropped.
    endReceiver();
    emit over(strFilePath);
    emit sigRecvEnded(this);
}

void pushScanRecvFile::abandon(const char *why)
{
    if (ended)
        return;
    KIV_LOG_WARN("push scan receive ended: {}", why);
    if (file) {
        file->remove(); // only ever a file this receiver created
        file.reset();
    }
    endReceiver();
    emit sigRecvEnded(this);
}

void pushScanRecvFile::endReceiver()
{
    ended = true;
    idleTimer.stop();
    if (socket) {
        socket->disconnect(this);
        socket->close();
        socket->deleteLater();
        socket = nullptr;
    }
}

void pushScanRecvFile::onDisconnected()
{
    if (ended)
        return;
    readData(); // what arrived before the close
    if (ended)
        return;
    abandon(stage == Stage::File ? "connection closed before the file was complete" : "connection closed");
}
