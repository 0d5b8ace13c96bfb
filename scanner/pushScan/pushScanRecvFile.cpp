#include "pushScanRecvFile.h"

#include "common/kivLog.h"
#include "pushScanName.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpSocket>

namespace {

// File bytes move in pieces of this size, and the socket holds at most a few
// of them, so memory stays flat however large the file.
constexpr qint64 kPieceBytes = 256 * 1024;
constexpr qint64 kSocketBufferBytes = 1024 * 1024;

} // namespace

pushScanRecvFile::pushScanRecvFile(QString dir, QTcpSocket *s, QObject *parent)
    : QObject(parent), targetDir(std::move(dir)), socket(s)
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

void pushScanRecvFile::setDeviceAddress(const QHostAddress &device)
{
    deviceAddress = device;
}

void pushScanRecvFile::setIdleTimeoutMs(int ms)
{
    idleTimeoutMs = ms > 0 ? ms : kIdleTimeoutMs;
}

void pushScanRecvFile::start()
{
    if (started)
        return;
    started = true;
    KIV_LOG_INFO("push scan do start rec data");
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
    if (!isDeviceAddress(peer, deviceAddress)) {
        KIV_LOG_WARN("push scan connection from {} refused: not the push-scan device {}", peer.toString(),
                     deviceAddress.toString());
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
    if (stage == Stage::Head)
        KIV_LOG_INFO("read first data");
    // Each pass takes bytes off the socket or returns; the socket holds a
    // bounded amount, so the loop ends.
    while (!ended && socket && socket->bytesAvailable() > 0) {
        bool more = false;
        switch (stage) {
        case Stage::Head: more = takeHead(); break;
        case Stage::File: more = takeFileBytes(); break;
        case Stage::Done: more = false; break;
        }
        if (!more)
            return;
    }
}

bool pushScanRecvFile::takeHead()
{
    const QByteArray arrival = socket->read(kFirstReadSize);
    if (arrival.isEmpty()) {
        KIV_LOG_INFO("first read ret null");
        return false;
    }
    int used = 0;
    switch (frameReader.feed(arrival, &used)) {
    case pushScanFrameReader::Result::NeedMore:
        return true;
    case pushScanFrameReader::Result::Refused:
        abandon("frame refused");
        return false;
    case pushScanFrameReader::Result::HeadDone:
        break;
    }
    total = frameReader.fileBytes();
    const QString name = pushScanName::outputFileName(frameReader.pushedName(), QDateTime::currentDateTime());
    KIV_LOG_INFO("file name is {}", name);
    if (!createOutputFile(name))
        return false;
    KIV_LOG_INFO("push scan file path is {}", strFilePath);
    count = 0;
    stage = Stage::File;
    return writeFileBytes(arrival.mid(used));
}

bool pushScanRecvFile::createOutputFile(const QString &name)
{
    QString error;
    if (openNewFile(name, &error))
        return true;
    // The name cannot be used here (too long for the file system, every
    // numbered form taken, ...): the push takes a time-stamp name instead.
    const QString stamp = pushScanName::timeStampName(QDateTime::currentDateTime(), pushScanName::extensionOf(name));
    KIV_LOG_WARN("push scan cannot use the name {}: {}; file name err use defalut time {}", name, error, stamp);
    if (openNewFile(stamp, &error))
        return true;
    notStored(name, error);
    return false;
}

bool pushScanRecvFile::openNewFile(const QString &name, QString *error)
{
    // New files only: a name in use gets a number, nothing is replaced and
    // nothing is followed through a link.
    const QDir dir(targetDir);
    for (int n = 0; n <= pushScanName::kMaxNumber; ++n) {
        const QString path = dir.filePath(pushScanName::numbered(name, n));
        auto candidate = std::make_unique<QFile>(path);
        if (candidate->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file = std::move(candidate);
            strFilePath = path;
            return true;
        }
        const QFileInfo taken(path);
        if (!taken.exists() && !taken.isSymLink()) {
            *error = candidate->errorString();
            return false;
        }
    }
    *error = QStringLiteral("every numbered form of the name is taken");
    return false;
}

bool pushScanRecvFile::takeFileBytes()
{
    const QByteArray piece = socket->read(qMin(total - count, kPieceBytes));
    if (piece.isEmpty())
        return false;
    return writeFileBytes(piece);
}

bool pushScanRecvFile::writeFileBytes(const QByteArray &bytes)
{
    // Bytes past the announced length (the trailer, anything after) are dropped.
    const qint64 n = qMin<qint64>(bytes.size(), total - count);
    if (n > 0 && file->write(bytes.constData(), n) != n) {
        notStored(QFileInfo(strFilePath).fileName(), file->errorString());
        return false;
    }
    count += n;
    KIV_LOG_DEBUG("read size is {} of {}", count, total);
    if (count == total) {
        finishTransfer();
        return false;
    }
    return true;
}

void pushScanRecvFile::finishTransfer()
{
    KIV_LOG_INFO("read finish size is {}", total);
    const bool flushed = file->flush();
    file->close();
    if (!flushed || file->error() != QFileDevice::NoError) {
        notStored(QFileInfo(strFilePath).fileName(), file->errorString());
        return;
    }
    stage = Stage::Done;
    file.reset();
    endReceiver();
    emit over(strFilePath);
    emit sigRecvEnded(this);
}

void pushScanRecvFile::notStored(const QString &name, const QString &reason)
{
    KIV_LOG_ERROR("push scan could not store {} in {}: {}", name, targetDir, reason);
    if (ended)
        return;
    emit sigNotStored(name, reason);
    abandon("the file cannot be stored");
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
