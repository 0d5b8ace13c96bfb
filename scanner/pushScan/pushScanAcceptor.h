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
// comes while all are busy waits for a receiver, in the order it came; a
// receiver whose peer has not completed its header after a short while
// (pushScanLimits::yieldAfterMs) gives its place to a waiting connection, and
// the receivers' own deadlines end slow peers, so a few peers that connect and
// dawdle cannot keep the device's next push out. Of the waiting connections
// past the first kKeepWaiting, those that have sent nothing for a while
// (pushScanLimits::waitIdleMs) are closed; at kMaxWaiting the server stops
// accepting (the system's listen queue holds newcomers) until a place frees.
// So a flood of connections costs neither file handles nor memory, and a
// burst of pushes is taken in turn.
//
// Every connection taken gets a receiver of its own, which owns the socket
// (closing the server cuts no transfer short) and deletes itself once it has
// ended, with or without a file.
class pushScanAcceptor : public QObject
{
    Q_OBJECT
public:
    // A device sends one file at a time; this leaves room for overlapping
    // pushes and keeps the handles in use far below any file limit.
    static constexpr int kMaxReceivers = 16;
    // Waiting connections that are left alone however long they wait, and
    // the most that may wait before the server stops accepting.
    static constexpr int kKeepWaiting = 16;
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

    // Deadlines for the receivers started from now on, and for giving way.
    void setLimits(const pushScanLimits &limits);

    QHostAddress device() const { return deviceAddress; }
    int liveReceivers() const { return receivers.size(); }
    int waitingConnections() const { return waiting.size(); }
    // Receivers started so far.
    qint64 receiversStarted() const { return started; }
    // Waiting connections closed, having sent nothing, to make room.
    qint64 refusedPastLimit() const { return pastLimit; }
    // Receivers that gave their place to a waiting connection.
    qint64 receiversGivenWay() const { return givenWay; }

signals:
    // A connection from `peer`, which is not the device push scan serves,
    // was refused; once for each address.
    void sigForeignPeerRefused(QString peer);

private:
    void acceptPending();
    void closeIdleWaiting();
    void serveWaiting();
    void startReceiver(QTcpSocket *socket, const QHostAddress &peer);
    pushScanRecvFile *longestWithoutHead() const;
    void onReceiverEnded(pushScanRecvFile *receiver);
    void updateAccepting();
    void refuseForeign(QTcpSocket *socket, const QHostAddress &peer);
    void onAcceptError(QAbstractSocket::SocketError error);

    QTcpServer *server;
    QHostAddress deviceAddress;
    DirSource targetDir;
    Prepare prepareReceiver;
    pushScanLimits limits;
    QList<pushScanRecvFile *> receivers;
    pushScanWaitingRoom waiting;
    // Runs while connections wait or the server is paused: gives way and
    // accepts again as the deadlines pass.
    QTimer recheck;
    bool paused = false;
    bool serving = false;
    qint64 started = 0;
    qint64 pastLimit = 0;
    qint64 givenWay = 0;
    qint64 foreign = 0;
    QSet<QString> reportedPeers;
};

#endif // PUSHSCANACCEPTOR_H
