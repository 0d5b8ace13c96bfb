/*
 * Helpers for the push listener: drawing a random port, listening on it with a longer queue, and
 * tying a heartbeat's lifetime to its thread. Port draws go through a replaceable function, so
 * tests can choose the port. listenOnDrawnPort draws again after each failure, up to a limit, and
 * returns 0 when every attempt fails.
 */
#include "pushScanHost.h"

#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "thTcpHeart.h"

#include <QTcpServer>
#include <QThread>
#include <cerrno>
#include <sys/socket.h>

namespace pushScanHost {

namespace {
std::function<quint16()> &testDraw()
{
    // A function-local static, so a replacement set once is seen by every later draw.
    static std::function<quint16()> draw;
    return draw;
}

quint16 drawPort()
{
    const std::function<quint16()> &replaced = testDraw();
    return replaced ? replaced() : quint16(wekCommon::getRandom(kFirstPort, kPortEnd));
}
} // namespace

void setPortDrawForTests(std::function<quint16()> draw)
{
    testDraw() = std::move(draw);
}

bool listenOn(QTcpServer &server, const QHostAddress &address, quint16 port)
{
    // If the longer queue cannot be set, listening is kept anyway: a warning is logged and true is
    // still returned.
    if (!server.listen(address, port))
        return false;
    // Qt listens with a queue of 50; listening again on the same socket
    // only lengthens it.
    if (::listen(int(server.socketDescriptor()), kListenBacklog) != 0)
        KIV_LOG_WARN("push scan keeps a listen queue of 50: {}", qt_error_string(errno));
    return true;
}

quint16 listenOnDrawnPort(QTcpServer &server, const QHostAddress &address, int attempts)
{
    for (int i = 0; i < attempts; ++i) {
        const quint16 port = drawPort();
        // Port 0 would let the system choose one outside the push range.
        if (port != 0 && listenOn(server, address, port))
            return server.serverPort();
        KIV_LOG_WARN("push scan cannot listen on port {}: {}", port, server.errorString());
    }
    return 0;
}

void runHeartbeat(thTcpHeart *heart, QThread *thread)
{
    // Both connections are made before the move and the start, so even a thread that finishes at
    // once deletes the heartbeat, and the heartbeat's destruction then deletes the thread.
    QObject::connect(thread, &QThread::finished, heart, &QObject::deleteLater);
    QObject::connect(heart, &QObject::destroyed, thread, &QObject::deleteLater);
    heart->moveToThread(thread);
    thread->start();
}

} // namespace pushScanHost
