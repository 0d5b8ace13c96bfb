#ifndef PUSHSCANACCEPTOR_H
#define PUSHSCANACCEPTOR_H

#include "pushScanLimits.h"
#include "pushScanWaitingRoom.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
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
// Every connection from the device is read at once while places are free:
// as many receivers as the process's file handles allow (receiverBudget(),
// at most kMaxReceivers), so peers on the device's address that keep any
// steady rate hold no push shut unless they take every one of those places.
// A connection that comes while every place is taken waits for one
// (pushScanWaitingRoom), served in the order it came, whatever it announces.
// It gets its place from a receiver that has had no complete header for a
// short while (pushScanLimits::yieldAfterMs) or, once its header is
// complete, from the receiver measured slowest below a LAN's pace
// (paceBytesPerSecond): a receiver that keeps the pace is never cut while one
// below it (or one too new to tell) holds a place. Only when every receiver
// measures at the pace or more does the one whose file will take longest at
// the rate it comes give way, to the longest-waiting push whose file would
// take less at the pace, once that has waited a while (displaceAfterMs).
// The receivers' own deadlines end slow peers. A waiting connection without
// a complete header is closed after a short while (waitHeadMs) whatever it
// has sent. When kMaxWaiting wait, a newcomer takes the place of the
// longest-waiting one without a complete header (after roomDwellMs), or of
// the longest-waiting one with its header once that has waited long
// (roomKeepMs); otherwise the server stops accepting and the
// system's listen queue, made long enough for a flood
// (pushScanHost::listenOn), holds newcomers in the order they came until a
// place frees. At most kTakesPerLook connections are taken before the
// host's thread is back in its event loop, so a flood queued faster than it
// is taken cannot keep that thread from reading the pushes it has let in.
//
// Every connection taken gets a receiver of its own, which owns the socket
// and deletes itself once it has ended, with or without a file. The
// receivers are the acceptor's children, and the acceptor is a child of its
// owner (the host), not of the server: deleting the server (push scan
// switched off) closes the connections that wait but cuts no transfer short,
// and the acceptor goes once its last transfer has ended; destroying the owner ends every transfer under way
// and removes its temporary file. A folder the acceptor first serves is
// cleared of the temporary files of pushes whose process no longer runs
// (pushScanOutputFile::removeOrphans).
class pushScanAcceptor : public QObject
{
    Q_OBJECT
public:
    // Receivers at a time, at most: each costs a socket, a file while it
    // writes, and a read buffer that fills and empties as it reads.
    static constexpr int kMaxReceivers = 256;
    // Receivers at a time however few file handles there are.
    static constexpr int kMinReceivers = 16;
    // The most connections that may wait for a receiver.
    static constexpr int kMaxWaiting = 64;
    // Connections taken between two returns to the event loop, at most.
    static constexpr int kTakesPerLook = 32;
    // A server that could not accept (no file handle left) tries again
    // after this long instead of giving up for good.
    static constexpr int kAcceptRetryMs = 1000;
    // Refused addresses reported, at most.
    static constexpr int kMaxReportedPeers = 32;

    using DirSource = std::function<QString()>;
    using Prepare = std::function<void(pushScanRecvFile *)>;

    // Takes the connections of `server` for the device at `device`; a child
    // of `owner`. `dir` gives the target folder at each connection;
    // `prepare` sees each receiver before it starts (to connect its signals).
    pushScanAcceptor(QObject *owner, QTcpServer *server, const QHostAddress &device, DirSource dir, Prepare prepare);
    ~pushScanAcceptor() override;

    // Receivers the file handles of this process leave room for: what
    // remains of its limit of open files (RLIMIT_NOFILE) after a reserve for
    // the rest of the program, the waiting connections and the server's own,
    // two handles a receiver (its socket and its file); from kMinReceivers
    // to kMaxReceivers.
    static int receiverBudget();

    // Deadlines for the receivers started from now on, for giving way, and
    // the number of places.
    void setLimits(const pushScanLimits &limits);

    QHostAddress device() const { return deviceAddress; }
    int receiverPlaces() const { return places; }
    int liveReceivers() const { return receivers.size(); }
    int waitingConnections() const { return waiting.size(); }
    // Receivers started so far.
    qint64 receiversStarted() const { return started; }
    // Waiting connections closed: without a complete header too late, or to
    // make room for a newcomer.
    qint64 refusedPastLimit() const { return pastLimit; }
    // Receivers that gave their place to a waiting connection.
    qint64 receiversGivenWay() const { return givenWay; }
    // Of those, receivers with a header that gave their place to a complete
    // push that waited.
    qint64 receiversDisplaced() const { return displaced; }

    // The program ends: every transfer under way ends and removes its
    // temporary file, what waits is closed, no timer of the acceptor runs
    // any more and the server (if it is still there) is asked nothing from
    // now on. The acceptor goes once its receivers have.
    void shutDown();

signals:
    // A connection from `peer`, which is not the device push scan serves,
    // was refused; once for each address.
    void sigForeignPeerRefused(QString peer);

private:
    void acceptPending();
    // Notes on each connection the server holds the address it came from.
    void notePeers();
    void onRecheck();
    void onLoopReturn();
    // Whether a newcomer may wait, closing a waiting connection for it when
    // the room is full and one may go.
    bool makeRoom();
    void closeLateWaiting();
    void countClosedWaiting(int closed, const QString &why);
    // What serving the waiting connections looks at: free places and
    // receivers without a header, or also receivers that may give way to a
    // complete push. The latter only on the recheck, a few times per
    // deadline, not on every connection a flood brings.
    enum class Look { FreePlaces, Displace };
    void serveWaiting(Look look = Look::FreePlaces);
    // Ends a receiver that gives its place to the push that has waited
    // longest, and starts that push; false when none gives way.
    bool displaceForWaitingPush();
    // Ends `receiver` for the longest-waiting complete push that has waited
    // `waitedMs` and whose announced size `fits` (any, when empty), and
    // starts that push.
    void displace(pushScanRecvFile *receiver, const QString &why, int waitedMs,
                  const pushScanWaitingRoom::AnnouncedFits &fits);
    void startReceiver(QTcpSocket *socket, const QHostAddress &peer);
    pushScanRecvFile *longestWithoutHead() const;
    // The receivers' rates against the pace.
    struct PaceCensus
    {
        // The one measured slowest below the pace; null when none is.
        pushScanRecvFile *slowest = nullptr;
        qint64 slowestRate = 0;
        int below = 0;  // measured below the pace
        int untold = 0; // without a header, or too new to be measured
    };
    PaceCensus paceCensus() const;
    // The receiver whose file will take longest at the rate it comes, and
    // how long (`ms`); null before any header.
    pushScanRecvFile *longestToFinish(qint64 *ms) const;
    void onReceiverEnded(pushScanRecvFile *receiver);
    void sweepOnce(const QString &dir);
    void onServerGone();
    // Goes once the server is gone and nothing is left to read.
    void releaseIfDone();
    void setPaused(bool pause);
    // Whether the server is there and listens: a server that was closed is
    // asked nothing (it has no socket left to pause or resume).
    bool serverOpen() const;
    void updateRecheck();
    void refuseForeign(QTcpSocket *socket, const QHostAddress &peer);
    void onAcceptError(QAbstractSocket::SocketError error);

    QPointer<QTcpServer> server;
    QHostAddress deviceAddress;
    DirSource targetDir;
    Prepare prepareReceiver;
    pushScanLimits limits;
    int places = kMinReceivers;
    QList<pushScanRecvFile *> receivers;
    pushScanWaitingRoom waiting;
    // Runs while connections wait or the server is paused: gives way,
    // closes and accepts again as the deadlines pass.
    QTimer recheck;
    bool paused = false;
    bool serving = false;
    bool shut = false;
    int takenSinceLook = 0; // connections taken since the event loop last ran
    qint64 started = 0;
    qint64 pastLimit = 0;
    qint64 givenWay = 0;
    qint64 displaced = 0;
    qint64 foreign = 0;
    QSet<QString> reportedPeers;
    QSet<QString> sweptFolders;
};

#endif // PUSHSCANACCEPTOR_H
