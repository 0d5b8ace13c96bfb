/*
 * Loopback copy of a folder: serve sends every file, in name order, over one socket, and receive
 * cuts the stream into page files of a fixed size. The child prints its port before waiting, so
 * the parent can connect; no framing marks where files end.
 */
#include "rawcopy.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <cstdio>
#include <unistd.h>

namespace RawCopy {

namespace {
constexpr qint64 Chunk = 256 * 1024;
constexpr int WaitMs = 30000;
} // namespace

int serve(const QString &folder)
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 1;
    // The port is chosen by the system, and stdout is flushed because the parent reads this line
    // from a pipe before connecting.
    std::printf("PORT %u\n", unsigned(server.serverPort()));
    std::fflush(stdout);
    if (!server.waitForNewConnection(WaitMs))
        return 1;
    QTcpSocket *socket = server.nextPendingConnection();
    QByteArray buffer(int(Chunk), Qt::Uninitialized);
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString &name : names) {
        QFile f(QDir(folder).filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        for (qint64 n; (n = f.read(buffer.data(), Chunk)) > 0;) {
            socket->write(buffer.constData(), n);
            // Keeps at most four chunks (1 MiB) waiting in the socket, so the sender's memory
            // stays bounded by the reader's pace.
            while (socket->bytesToWrite() > 4 * Chunk)
                if (!socket->waitForBytesWritten(WaitMs))
                    return 1;
        }
    }
    while (socket->bytesToWrite() > 0)
        if (!socket->waitForBytesWritten(WaitMs))
            return 1;
    socket->disconnectFromHost();
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->waitForDisconnected(WaitMs);
    return 0;
}

qint64 receive(quint16 port, const QString &outFolder, qint64 bytesPerFile, Finish finish)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(WaitMs))
        return -1;
    QFile out;
    int fileNumber = 0;
    qint64 total = 0;
    const auto finishFile = [&] {
        // The flush moves Qt's buffer to the descriptor first; without it, fdatasync would miss
        // the buffered bytes.
        if (out.isOpen() && finish == Finish::SyncThenClose && out.flush())
            ::fdatasync(out.handle());
        out.close();
    };
    const auto store = [&](const char *data, qint64 len) {
        while (len > 0) {
            if (!out.isOpen() || out.size() >= bytesPerFile) {
                finishFile();
                out.setFileName(QDir(outFolder).filePath(QString("page_%1.jpg").arg(++fileNumber)));
                if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    return false;
            }
            // Splits a piece that crosses a file boundary: with 100 KiB left in the current file
            // and a 256 KiB piece, 100 KiB go here and the loop opens the next file for the other
            // 156 KiB.
            const qint64 n = qMin(len, bytesPerFile - out.size());
            if (out.write(data, n) != n)
                return false;
            data += n;
            len -= n;
            total += n;
        }
        return true;
    };
    for (;;) {
        const QByteArray piece = socket.read(Chunk);
        if (!piece.isEmpty()) {
            if (!store(piece.constData(), piece.size()))
                return -1;
            continue;
        }
        // Once the peer has closed, or no data came within WaitMs, what remains is stored and the
        // stream counts as ended, not failed.
        if (socket.state() != QAbstractSocket::ConnectedState || !socket.waitForReadyRead(WaitMs)) {
            const QByteArray rest = socket.readAll();
            if (!store(rest.constData(), rest.size()))
                return -1;
            break;
        }
    }
    finishFile();
    return total;
}

} // namespace RawCopy
