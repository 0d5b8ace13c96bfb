#include "pushScanRecvFile.h"
#include "pushScanWaitingRoom.h"

#include "common/kivLog.h"
#include "common/outputFolder.h"
#include "pushScanName.h"
#include "pushScanOutputFile.h"

#include <QDateTime>
#include <QDir>
#include <QHostAddress>
#include <QTcpSocket>
#include <limits>

namespace {

// File bytes move in pieces of this size, and the socket holds at most a few
// of them, so memory stays flat however large the file.
constexpr qint64 kPieceBytes = 256 * 1024;
constexpr qint64 kSocketBufferBytes = 1024 * 1024;
// A pace is measured over at least this long.
constexpr qint64 kPaceSampleMs = 1000;
// Before that, a peer is told below the pace once its file has come for
// this long at less than this share of the pace: a device on a LAN sends
// many times that from its first moment, a peer that dribbles is told at
// once.
constexpr qint64 kFirstLookMs = 250;
constexpr qint64 kFirstLookShare = 4;

} // namespace

pushScanRecvFile::pushScanRecvFile(QString dir, QTcpSocket *s, QObject *parent)
    : QObject(parent), targetDir(std::move(dir)), socket(s)
{
    // Taken now: a device quick enough to send and close before the receiver
    // starts leaves a socket that no longer knows its peer.
    if (socket)
        peer = socket->peerAddress();
    headTimer.setSingleShot(true);
    connect(&headTimer, &QTimer::timeout, this, [this] {
        abandon(QStringLiteral("no complete header within %1 ms").arg(limits.headDeadlineMs));
    });
    connect(&rateTimer, &QTimer::timeout, this, &pushScanRecvFile::checkRate);
}

pushScanRecvFile::~pushScanRecvFile()
{
    KIV_LOG_DEBUG("del pushScanRecvFile");
    if (stage != Stage::Done)
        discardFile();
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

void pushScanRecvFile::setPeerAddress(const QHostAddress &address)
{
    peer = address;
}

void pushScanRecvFile::setLimits(const pushScanLimits &l)
{
    limits = l;
}

void pushScanRecvFile::start()
{
    if (started)
        return;
    started = true;
    KIV_LOG_INFO("push scan do start rec data");
    clock.start();
    headTimer.start(limits.headDeadlineMs);
    QMetaObject::invokeMethod(this, [this] { beginReceive(); }, Qt::QueuedConnection);
}

bool pushScanRecvFile::hasUnreadBytes() const
{
    return pushScanWaitingRoom::holdsUnreadBytes(socket);
}

qint64 pushScanRecvFile::bytesPerSecond() const
{
    if (stage == Stage::Head)
        return -1;
    const qint64 windowMs = windowClock.elapsed();
    if (windowMs < kPaceSampleMs && lastWindowBytes >= 0)
        return lastWindowBytes * 1000 / qMax(1, limits.rateWindowMs);
    return (count - windowStart) * 1000 / qMax<qint64>(1, windowMs);
}

qint64 pushScanRecvFile::measuredBytesPerSecond() const
{
    if (stage != Stage::File)
        return -1;
    const qint64 fileMs = fileClock.elapsed();
    if (fileMs < kFirstLookMs)
        return -1;
    if (fileMs < kPaceSampleMs) {
        const qint64 below = limits.paceBytesPerSecond / kFirstLookShare;
        if (count * 1000 / fileMs >= below)
            return -1;
        const qint64 rate = (count + pushScanWaitingRoom::unreadBytes(socket)) * 1000 / fileMs;
        return rate < below ? rate : -1;
    }
    const qint64 rate = bytesPerSecond();
    if (rate >= limits.paceBytesPerSecond)
        return rate;
    // Below the pace on what was read: what waits unread counts as come.
    // Only then looked at, so a host with many slow peers asks the system
    // for few of them.
    const qint64 unread = pushScanWaitingRoom::unreadBytes(socket);
    if (unread <= 0)
        return rate;
    const qint64 windowMs = windowClock.elapsed();
    return windowMs < kPaceSampleMs && lastWindowBytes >= 0
               ? (lastWindowBytes + unread) * 1000 / qMax(1, limits.rateWindowMs)
               : (count - windowStart + unread) * 1000 / qMax<qint64>(1, windowMs);
}

qint64 pushScanRecvFile::expectedRemainingMs() const
{
    if (stage == Stage::Head)
        return -1;
    const qint64 left = total - count;
    if (left <= 0)
        return 0;
    const qint64 rate = fileClock.elapsed() < kPaceSampleMs ? limits.paceBytesPerSecond : bytesPerSecond();
    if (rate <= 0)
        return std::numeric_limits<qint64>::max();
    // At most 1 GiB left: no overflow.
    return left * 1000 / rate;
}

void pushScanRecvFile::giveWay(const QString &why)
{
    abandon(QStringLiteral("%1 (peer %2 port %3)")
                .arg(why, peer.toString())
                .arg(socket ? socket->peerPort() : 0));
}

void pushScanRecvFile::beginReceive()
{
    if (ended)
        return;
    if (!socket) {
        abandon(QStringLiteral("the connection is gone"));
        return;
    }
    if (!isDeviceAddress(peer, deviceAddress)) {
        KIV_LOG_WARN("push scan connection from {} refused: not the push-scan device {}", peer.toString(),
                     deviceAddress.toString());
        socket->abort();
        abandon(QStringLiteral("peer refused"));
        return;
    }
    socket->setReadBufferSize(kSocketBufferBytes);
    connect(socket, &QTcpSocket::readyRead, this, &pushScanRecvFile::readData);
    connect(socket, &QTcpSocket::disconnected, this, &pushScanRecvFile::onDisconnected);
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
        abandon(QStringLiteral("frame refused"));
        return false;
    case pushScanFrameReader::Result::HeadDone:
        break;
    }
    headTimer.stop();
    total = frameReader.fileBytes();
    pushName = pushScanName::outputFileName(frameReader.pushedName(), QDateTime::currentDateTime());
    KIV_LOG_INFO("file name is {}", pushName);
    if (!createOutputFile())
        return false;
    KIV_LOG_INFO("push scan file path is {}", outputFolder::pathOf(targetDir, pushName));
    count = 0;
    windowStart = 0;
    stage = Stage::File;
    fileClock.start();
    windowClock.start();
    rateTimer.start(limits.rateWindowMs);
    return writeFileBytes(arrival.mid(used));
}

bool pushScanRecvFile::createOutputFile()
{
    // The default output folder (the desktop) need not exist yet.
    QString reason;
    if (!outputFolder::make(targetDir, &reason)) {
        folderNotMade(QDir::cleanPath(targetDir), reason);
        return false;
    }
    file = std::make_unique<pushScanOutputFile>();
    if (!file->createTemporary(targetDir)) {
        notStored(file->errorString());
        return false;
    }
    return true;
}

bool pushScanRecvFile::publishFile()
{
    QString error;
    if (publishAs(pushName, &error))
        return true;
    // The name cannot be used here (too long for the file system, every
    // numbered form taken, ...): the push takes a time-stamp name instead.
    const QString stamp =
        pushScanName::timeStampName(QDateTime::currentDateTime(), pushScanName::extensionOf(pushName));
    KIV_LOG_WARN("push scan cannot use the name {}: {}; file name err use defalut time {}", pushName, error, stamp);
    if (publishAs(stamp, &error))
        return true;
    notStored(error);
    return false;
}

bool pushScanRecvFile::publishAs(const QString &name, QString *error)
{
    // A name in use gets a number: nothing is replaced and nothing is
    // followed through a link.
    for (int n = 0; n <= pushScanName::kMaxNumber; ++n) {
        const QString path = outputFolder::pathOf(targetDir, pushScanName::numbered(name, n));
        switch (file->publish(path)) {
        case pushScanOutputFile::Named::Yes:
            strFilePath = path;
            return true;
        case pushScanOutputFile::Named::NameTaken:
            continue;
        case pushScanOutputFile::Named::Failed:
            *error = file->errorString();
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
    if (n > 0 && !file->write(bytes.constData(), n)) {
        notStored(file->errorString());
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

void pushScanRecvFile::checkRate()
{
    // The rest of the file may be less than a window's worth.
    const qint64 wanted = qMin(limits.minWindowBytes, total - windowStart);
    const qint64 came = count - windowStart;
    if (came < wanted) {
        abandon(QStringLiteral("too slow: %1 file bytes in %2 ms, %3 wanted").arg(came).arg(limits.rateWindowMs).arg(wanted));
        return;
    }
    lastWindowBytes = came;
    windowStart = count;
    windowClock.restart();
}

void pushScanRecvFile::finishTransfer()
{
    KIV_LOG_INFO("read finish size is {}", total);
    if (!file->close()) {
        notStored(file->errorString());
        return;
    }
    if (!publishFile())
        return;
    stage = Stage::Done;
    file.reset();
    endReceiver();
    emit over(strFilePath);
    emit sigRecvEnded(this);
}

void pushScanRecvFile::notStored(const QString &reason)
{
    KIV_LOG_ERROR("push scan could not store {} in {}: {}", pushName, targetDir, reason);
    if (!reportOnce())
        return;
    emit sigNotStored(pushName, reason);
    abandon(QStringLiteral("the file cannot be stored"));
}

void pushScanRecvFile::folderNotMade(const QString &folder, const QString &reason)
{
    KIV_LOG_ERROR("push scan could not store {}: the folder {} cannot be made: {}", pushName, folder, reason);
    if (!reportOnce())
        return;
    emit sigFolderNotMade(pushName, folder, reason);
    abandon(QStringLiteral("the folder cannot be made"));
}

bool pushScanRecvFile::reportOnce()
{
    if (ended)
        return false;
    // Gone before anyone hears of it.
    discardFile();
    return true;
}

void pushScanRecvFile::abandon(const QString &why)
{
    if (ended)
        return;
    KIV_LOG_WARN("push scan receive ended: {}", why);
    discardFile();
    endReceiver();
    emit sigRecvEnded(this);
}

void pushScanRecvFile::discardFile()
{
    if (file) {
        file->remove(); // only ever a file this receiver created
        file.reset();
    }
}

void pushScanRecvFile::endReceiver()
{
    ended = true;
    headTimer.stop();
    rateTimer.stop();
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
    abandon(stage == Stage::File ? QStringLiteral("connection closed before the file was complete")
                                 : QStringLiteral("connection closed"));
}
