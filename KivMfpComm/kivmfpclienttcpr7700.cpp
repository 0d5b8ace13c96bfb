/*
 * Reads on this TCP link collect until the asked length arrives. Each wait starts at the connect
 * time-out and drops to a 30 ms poll after the first empty wait. Only ConnectDevice restores the
 * longer wait.
 */
#include "kivmfpclienttcpr7700.h"

#include <QTcpSocket>

KivMfpClientTcpR7700::KivMfpClientTcpR7700(const QString &h, int p)
    : KivMfpClientTcp(h, p, 5000, 0), waitTimeoutMs(5000)
{
}

bool KivMfpClientTcpR7700::ConnectDevice()
{
    waitTimeoutMs = connectTimeoutMs;
    return connectWithin(waitTimeoutMs);
}

bool KivMfpClientTcpR7700::waitForReadyRead()
{
    if (waitReadable(waitTimeoutMs))
        return true;
    // A timed-out wait on a live socket still reports ready, and later waits switch to short
    // polls.
    if (!socket->isOpen() || !socket->isReadable() || socket->state() != QAbstractSocket::ConnectedState)
        return false;
    waitTimeoutMs = shortWaitMs;
    return true;
}

QByteArray KivMfpClientTcpR7700::ReadData(qint64 length)
{
    QByteArray collected;
    if (length < 1)
        return collected;
    readTimer.start();
    while (collected.size() < length) {
        const QByteArray piece = socket->read(length - collected.size());
        if (!piece.isEmpty()) {
            collected.append(piece);
            continue;
        }
        if (waitForSocketData(waitTimeoutMs))
            continue;
        // Once a wait comes up empty, the loop ends only at the 45 s limit, on a lost connection
        // or on exit.
        waitTimeoutMs = shortWaitMs;
        // A peer that has gone away sends nothing more: stop at once.
        if (readTimer.elapsed() > readLimitMs || socket->state() != QAbstractSocket::ConnectedState
            || exitRequested())
            break;
    }
    return collected;
}

void KivMfpClientTcpR7700::setTimeOut(int first, int, int)
{
    waitTimeoutMs = first;
}
