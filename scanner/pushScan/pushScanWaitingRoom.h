#ifndef PUSHSCANWAITINGROOM_H
#define PUSHSCANWAITINGROOM_H

#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <deque>

class QTcpSocket;

// Connections from the device that wait for a receiver, first come first
// served. A waiting connection keeps only a small read buffer, so it costs a
// socket and little memory; what it sends meanwhile waits for the receiver it
// gets (in that buffer, then in the system's). The room owns the sockets
// until they are taken; what it closes it aborts and deletes later.
class pushScanWaitingRoom
{
public:
    // Bytes a waiting connection may have read ahead of its receiver: enough
    // for a push frame's header and JSON.
    static constexpr qint64 kReadAheadBytes = 4096;

    // Whether bytes have come on `socket` that nobody has read yet, in its
    // buffer or still with the system: such a peer has sent, whatever its
    // reader has had time to look at.
    static bool holdsUnreadBytes(const QTcpSocket *socket);

    pushScanWaitingRoom() = default;
    ~pushScanWaitingRoom();
    pushScanWaitingRoom(const pushScanWaitingRoom &) = delete;
    pushScanWaitingRoom &operator=(const pushScanWaitingRoom &) = delete;

    // `peer` is the address the connection came from, kept because a socket
    // whose peer has closed meanwhile no longer tells it.
    void add(QTcpSocket *socket, const QHostAddress &peer);
    // The connection that has waited longest, now the caller's, and its
    // peer; null when none waits.
    QTcpSocket *takeFirst(QHostAddress *peer);
    int size() const { return int(waiting.size()); }
    bool isEmpty() const { return waiting.empty(); }

    // Closes the connection that has waited longest of those that have
    // waited at least `ms` without sending a byte; false when there is none.
    bool closeLongestIdle(int ms);

private:
    struct Waiting
    {
        QPointer<QTcpSocket> socket;
        QHostAddress peer;
        QElapsedTimer since;
    };
    static bool isIdle(const Waiting &w, int ms);

    std::deque<Waiting> waiting;
};

#endif // PUSHSCANWAITINGROOM_H
