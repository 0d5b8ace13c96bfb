#include "pushScanWaitingRoom.h"

#include <QTcpSocket>
#include <sys/ioctl.h>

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
    for (const Waiting &w : waiting)
        closeSocket(w.socket);
}

void pushScanWaitingRoom::add(QTcpSocket *socket, const QHostAddress &peer)
{
    socket->setReadBufferSize(kReadAheadBytes);
    Waiting w;
    w.socket = socket;
    w.peer = peer;
    w.since.start();
    waiting.push_back(w);
}

QTcpSocket *pushScanWaitingRoom::takeFirst(QHostAddress *peer)
{
    while (!waiting.empty()) {
        const Waiting first = waiting.front();
        waiting.pop_front();
        if (first.socket) {
            *peer = first.peer;
            return first.socket;
        }
    }
    return nullptr;
}

bool pushScanWaitingRoom::holdsUnreadBytes(const QTcpSocket *socket)
{
    if (!socket)
        return false;
    if (socket->bytesAvailable() > 0)
        return true;
    // Bytes the system holds for the socket count too: a waiting connection
    // is read only as far as its small buffer allows, and a busy event loop
    // may not have read a receiver's yet.
    int pending = 0;
    const qintptr fd = socket->socketDescriptor();
    return fd >= 0 && ioctl(int(fd), FIONREAD, &pending) == 0 && pending > 0;
}

bool pushScanWaitingRoom::isIdle(const Waiting &w, int ms)
{
    if (!w.socket)
        return true;
    return w.since.elapsed() >= ms && !holdsUnreadBytes(w.socket);
}

bool pushScanWaitingRoom::closeLongestIdle(int ms)
{
    for (auto it = waiting.begin(); it != waiting.end(); ++it) {
        if (!isIdle(*it, ms))
            continue;
        closeSocket(it->socket);
        waiting.erase(it);
        return true;
    }
    return false;
}
