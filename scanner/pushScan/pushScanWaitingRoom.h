#ifndef PUSHSCANWAITINGROOM_H
#define PUSHSCANWAITINGROOM_H

#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <deque>
#include <functional>

class QTcpSocket;

// Connections from the device that wait for a receiver, served in the order
// they came: those whose header and JSON have come (a device sends them at
// once) first, then the others, and those only for a short while: one that
// has not completed its header in time is closed, whatever it has sent. What
// a connection announces gives it no turn before one that has waited longer.
// A waiting connection keeps only a small read buffer, so it costs a socket
// and little memory; what it sends meanwhile waits for the receiver it gets
// (in that buffer, then in the system's), and is looked at, never taken. The
// room owns the sockets until they are taken; what it closes it aborts and
// deletes later.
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
    // How many such bytes there are.
    static qint64 unreadBytes(const QTcpSocket *socket);
    // Up to `n` of the bytes that have come on `socket` and have not been
    // read, oldest first: those in its buffer, then those still with the
    // system. Nothing is taken.
    static QByteArray peekUnread(QTcpSocket *socket, int n);

    pushScanWaitingRoom() = default;
    ~pushScanWaitingRoom();
    pushScanWaitingRoom(const pushScanWaitingRoom &) = delete;
    pushScanWaitingRoom &operator=(const pushScanWaitingRoom &) = delete;

    // `peer` is the address the connection came from, kept because a socket
    // whose peer has closed meanwhile no longer tells it.
    void add(QTcpSocket *socket, const QHostAddress &peer);
    // The connection to serve next, now the caller's, and its peer: the
    // longest-waiting of those with a complete header, else the
    // longest-waiting of the others; null when none waits.
    QTcpSocket *takeNext(QHostAddress *peer);
    int size() const { return int(waiting.size()); }
    bool isEmpty() const { return waiting.empty(); }

    // Which announced sizes a waiting push may have to be taken below.
    using AnnouncedFits = std::function<bool(qint64 announcedBytes)>;
    // Whether a connection with a complete header has waited at least `ms`
    // (and announces a size that `fits`, when given).
    bool hasComplete(int ms, const AnnouncedFits &fits = {});
    // Takes the longest-waiting of those, now the caller's, and its peer;
    // null when there is none.
    QTcpSocket *takeComplete(int ms, QHostAddress *peer, const AnnouncedFits &fits = {});
    // Closes every connection without a complete header that has waited at
    // least `ms`; returns how many.
    int closeHeadless(int ms);
    // Closes the longest-waiting connection without a complete header of
    // those that have waited at least `ms`; false when there is none.
    bool closeLongestHeadless(int ms);
    // Closes the longest-waiting connection with a complete header, if it
    // has waited at least `ms`; false otherwise.
    bool closeLongestComplete(int ms);
    // Closes every waiting connection.
    void closeAll();

private:
    struct Waiting
    {
        QPointer<QTcpSocket> socket;
        QHostAddress peer;
        QElapsedTimer since;
        qint64 announced = -1; // file bytes its header announces, once it has come
        qint64 bufferedAtLook = -1; // what its buffer held when last looked at
    };
    // Whether the connection's header has come, looking again if it had not
    // and its buffer has taken bytes since the last look (or never was
    // looked at), also at what the system holds for it (a busy event loop
    // may not have read it yet). A flood of connections that send nothing
    // costs no system calls at each look.
    static bool hasHead(Waiting &w);
    // Takes the entry at `it`, now the caller's.
    QTcpSocket *take(std::deque<Waiting>::iterator it, QHostAddress *peer);
    std::deque<Waiting>::iterator firstComplete(int ms, const AnnouncedFits &fits);

    std::deque<Waiting> waiting;
};

#endif // PUSHSCANWAITINGROOM_H
