#ifndef PUSHSCANACCEPTOR_H
#define PUSHSCANACCEPTOR_H

#include <QAbstractSocket>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

class QTcpServer;
class QTcpSocket;
class pushScanRecvFile;

// Takes the connections a push server accepts, for the main window and
// kiv-pushhost alike. Only the device push scan serves (the one its heartbeat
// reports to) may push: a connection from any other address is closed at
// once, and each such address is reported once. At most kMaxReceivers
// connections are read at a time; later ones are closed at once and logged,
// so a flood of connections costs neither file handles nor memory. Every
// connection taken gets a receiver of its own, which owns the socket
// (closing the server cuts no transfer short) and deletes itself once it has
// ended, with or without a file.
class pushScanAcceptor : public QObject
{
    Q_OBJECT
public:
    // A device sends one file at a time; this leaves room for overlapping
    // pushes and keeps the handles in use far below any file limit.
    static constexpr int kMaxReceivers = 16;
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

    QHostAddress device() const { return deviceAddress; }
    int liveReceivers() const { return live; }
    // Connections closed because kMaxReceivers were being read.
    qint64 refusedPastLimit() const { return pastLimit; }

signals:
    // A connection from `peer`, which is not the device push scan serves,
    // was refused; once for each address.
    void sigForeignPeerRefused(QString peer);

private:
    void acceptPending();
    void refuseForeign(QTcpSocket *socket, const QHostAddress &peer);
    void refusePastLimit(QTcpSocket *socket);
    void onAcceptError(QAbstractSocket::SocketError error);

    QTcpServer *server;
    QHostAddress deviceAddress;
    DirSource targetDir;
    Prepare prepareReceiver;
    int live = 0;
    qint64 pastLimit = 0;
    qint64 foreign = 0;
    QSet<QString> reportedPeers;
};

#endif // PUSHSCANACCEPTOR_H
