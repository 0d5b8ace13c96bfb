#ifndef PUSHSCANACCEPTOR_H
#define PUSHSCANACCEPTOR_H

#include "pushScanLimits.h"
#include "pushScanWaitingRoom.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <functional>

class QTcpServer;
class QTcpSocket;
class pushScanRecvFile;

// Takes the connections a push server accepts, for the main window and
// kiv-pushhost alike. Only the device push scan serves (the one its heartbeat
// reports to) may push: a connection from any other address is closed at
// once, and each such address is reported once.
//
// At most kMaxReceivers connections are read at a time. A connection that
// comes while all are busy waits for a receiver (pushScanWaitingRoom): those
// whose header and JSON have come are served first, in the order they came.
// A waiting connection gets its place from a receiver that has had no
// complete header for a short while (pushScanLimits::yieldAfterMs) and, once
// it has waited a while with its header complete (displaceAfterMs), from the
// slowest receiver whose file comes slower than a device on a LAN sends it
// (paceBytesPerSecond); the receivers' own deadlines end slow peers. A
// waiting connection without a complete header is closed after a short
// while (waitHeadMs) whatever it has sent. When kMaxWaiting wait, a newcomer
// takes the place of the longest-waiting one without a complete header
// (after roomDwellMs); when none can make room, the server stops accepting
// and the system's listen queue, made long enough for a flood
// (pushScanHost::listenOn), holds newcomers in the order they came until a
// place frees. So a flood of connections costs neither file handles nor
// memory, a burst of pushes is taken in turn, and peers on the device's
// address that connect and dawdle, or send a valid header and then dribble,
// cannot keep the device's next push out.
//
// Every connection taken gets a receiver of its own, which owns the socket
// (closing the server cuts no transfer short) and deletes itself once it has
// ended, with or without a file. Receivers still running when the acceptor
// goes (with its server, when the program closes) go with it, each removing
// the file it had not completed.
class pushScanAcceptor : public QObject
{
    Q_OBJECT
public:
    // A device sends one file at a time; this leaves room for overlapping
    // pushes and keeps the handles in use far below any file limit.
    static constexpr int kMaxReceivers = 16;
    // The most connections that may wait for a receiver.
    static constexpr int kMaxWaiting = 64;
    // A server that could not accept (no file handle left) tries again
    // after this long instead of giving up for good.
    static constexpr int kAcceptRetryMs = 1000;
    // Refused addresses reported, at most.
    static constexpr int kMaxReportedPeers = 32;

    using DirSource = std::function<QString()>;
    using Prepare = std::function<void(pushScanRecvFile *)>;

    // Becomes a child of `server` and ends with it. `dir` gives the target
    // folder at each connection; `prepare` sees each receiver before it
    // starts (to connect its signals).
    pushScanAcceptor(QTcpServer *server, const QHostAddress &device, DirSource dir, Prepare prepare);
    ~pushScanAcceptor() override;

    // Deadlines for the receivers started from now on, and for giving way.
    void setLimits(const pushScanLimits &limits);

    QHostAddress device() const { return deviceAddress; }
    int liveReceivers() const { return receivers.size(); }
    int waitingConnections() const { return waiting.size(); }
    // Receivers started so far.
    qint64 receiversStarted() const { return started; }
    // Waiting connections closed without a complete header: too late, or
    // to make room for a newcomer.
    qint64 refusedPastLimit() const { return pastLimit; }
    // Receivers that gave their place to a waiting connection.
    qint64 receiversGivenWay() const { return givenWay; }
    // Of those, receivers with a header whose file came too slowly, ended
    // for a complete push that waited.
    qint64 receiversDisplaced() const { return displaced; }

signals:
    // A connection from `peer`, which is not the device push scan serves,
    // was refused; once for each address.
    void sigForeignPeerRefused(QString peer);

private:
    void acceptPending();
    // Notes on each connection the server holds the address it came from.
    void notePeers();
    void onRecheck();
    // Whether a newcomer may wait, closing a waiting connection for it when
    // the room is full and one may go.
    bool makeRoom();
    void closeLateWaiting();
    void countClosedWaiting(int closed);
    void serveWaiting();
    void startReceiver(QTcpSocket *socket, const QHostAddress &peer);
    // The receiver that gives its place to a waiting connection now, if any.
    pushScanRecvFile *receiverToGiveWay();
    pushScanRecvFile *longestWithoutHead() const;
    pushScanRecvFile *slowestBelowPace() const;
    void onReceiverEnded(pushScanRecvFile *receiver);
    void setPaused(bool pause);
    void updateRecheck();
    void refuseForeign(QTcpSocket *socket, const QHostAddress &peer);
    void onAcceptError(QAbstractSocket::SocketError error);

    QTcpServer *server;
    QHostAddress deviceAddress;
    DirSource targetDir;
    Prepare prepareReceiver;
    pushScanLimits limits;
    QList<pushScanRecvFile *> receivers;
    pushScanWaitingRoom waiting;
    // Runs while connections wait or the server is paused: gives way,
    // closes and accepts again as the deadlines pass.
    QTimer recheck;
    bool paused = false;
    bool serving = false;
    int takenSinceLook = 0; // connections taken since the last recheck
    qint64 started = 0;
    qint64 pastLimit = 0;
    qint64 givenWay = 0;
    qint64 displaced = 0;
    qint64 foreign = 0;
    QSet<QString> reportedPeers;
};

#endif // PUSHSCANACCEPTOR_H
