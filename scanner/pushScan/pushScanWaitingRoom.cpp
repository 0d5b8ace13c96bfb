#include "pushScanWaitingRoom.h"

#include "pushScanFrameReader.h"

#include <QTcpSocket>
#include <algorithm>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {
void closeSocket(QTcpSocket *socket)
{
    if (!socket)
        return;
    socket->abort();
    socket->deleteLater();
}
} // namespace

pushScanWaitingRoom::~pushScanWaitingRoom()
{
    closeAll();
}

void pushScanWaitingRoom::closeAll()
{
    for (const Waiting &w : waiting)
        closeSocket(w.socket);
    waiting.clear();
}

void pushScanWaitingRoom::add(QTcpSocket *socket, const QHostAddress &peer)
{
    socket->setReadBufferSize(kReadAheadBytes);
    Waiting w;
    w.socket = socket;
    w.peer = peer;
    w.since.start();
    hasHead(w);
    waiting.push_back(w);
}

QTcpSocket *pushScanWaitingRoom::takeNext(QHostAddress *peer)
{
    auto next = firstComplete(0, {});
    if (next == waiting.end())
        next = std::find_if(waiting.begin(), waiting.end(), [](const Waiting &w) { return !w.socket.isNull(); });
    if (next == waiting.end()) {
        waiting.clear(); // only connections already gone were left
        return nullptr;
    }
    return take(next, peer);
}

std::deque<pushScanWaitingRoom::Waiting>::iterator pushScanWaitingRoom::firstComplete(int ms,
                                                                                     const AnnouncedFits &fits)
{
    // In the order they came: the first one that has not waited that long
    // ends the search.
    for (auto it = waiting.begin(); it != waiting.end() && it->since.elapsed() >= ms; ++it) {
        if (it->socket && hasHead(*it) && (!fits || fits(it->announced)))
            return it;
    }
    return waiting.end();
}

bool pushScanWaitingRoom::hasComplete(int ms, const AnnouncedFits &fits)
{
    return firstComplete(ms, fits) != waiting.end();
}

QTcpSocket *pushScanWaitingRoom::takeComplete(int ms, QHostAddress *peer, const AnnouncedFits &fits)
{
    const auto it = firstComplete(ms, fits);
    return it == waiting.end() ? nullptr : take(it, peer);
}

QTcpSocket *pushScanWaitingRoom::take(std::deque<Waiting>::iterator it, QHostAddress *peer)
{
    QTcpSocket *socket = it->socket;
    *peer = it->peer;
    waiting.erase(it);
    return socket;
}

int pushScanWaitingRoom::closeHeadless(int ms)
{
    int closed = 0;
    // The connections are in the order they came: the first one that has
    // not waited that long ends the search.
    for (auto it = waiting.begin(); it != waiting.end() && it->since.elapsed() >= ms;) {
        if (hasHead(*it)) {
            ++it;
            continue;
        }
        closeSocket(it->socket);
        it = waiting.erase(it);
        ++closed;
    }
    return closed;
}

bool pushScanWaitingRoom::closeLongestHeadless(int ms)
{
    for (auto it = waiting.begin(); it != waiting.end() && it->since.elapsed() >= ms; ++it) {
        if (hasHead(*it))
            continue;
        closeSocket(it->socket);
        waiting.erase(it);
        return true;
    }
    return false;
}

bool pushScanWaitingRoom::closeLongestComplete(int ms)
{
    for (auto it = waiting.begin(); it != waiting.end() && it->since.elapsed() >= ms; ++it) {
        if (!hasHead(*it))
            continue;
        closeSocket(it->socket);
        waiting.erase(it);
        return true;
    }
    return false;
}

bool pushScanWaitingRoom::hasHead(Waiting &w)
{
    if (w.announced >= 0 || !w.socket)
        return w.announced >= 0;
    const qint64 buffered = w.socket->bytesAvailable();
    if (buffered == w.bufferedAtLook)
        return false;
    w.bufferedAtLook = buffered;
    w.announced = pushScanFrameReader::announcedFileBytes(peekUnread(w.socket, pushScanFrameReader::kFirstReadSize));
    return w.announced >= 0;
}

QByteArray pushScanWaitingRoom::peekUnread(QTcpSocket *socket, int n)
{
    if (!socket || n <= 0)
        return QByteArray();
    QByteArray bytes = socket->peek(n);
    const qintptr fd = socket->socketDescriptor();
    if (bytes.size() >= n || fd < 0)
        return bytes;
    // The system's bytes follow those the socket has read into its buffer.
    const int before = bytes.size();
    bytes.resize(n);
    const ssize_t got = ::recv(int(fd), bytes.data() + before, size_t(n - before), MSG_PEEK | MSG_DONTWAIT);
    bytes.resize(before + int(qMax<ssize_t>(got, 0)));
    return bytes;
}

bool pushScanWaitingRoom::holdsUnreadBytes(const QTcpSocket *socket)
{
    return unreadBytes(socket) > 0;
}

qint64 pushScanWaitingRoom::unreadBytes(const QTcpSocket *socket)
{
    if (!socket)
        return 0;
    // Bytes the system holds for the socket count too: a waiting connection
    // is read only as far as its small buffer allows, and a busy event loop
    // may not have read a receiver's yet.
    int pending = 0;
    const qintptr fd = socket->socketDescriptor();
    if (fd < 0 || ioctl(int(fd), FIONREAD, &pending) != 0)
        pending = 0;
    return socket->bytesAvailable() + qMax(0, pending);
}
