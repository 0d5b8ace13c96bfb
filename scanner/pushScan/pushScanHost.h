#ifndef PUSHSCANHOST_H
#define PUSHSCANHOST_H

#include <QHostAddress>
#include <functional>

class QTcpServer;
class QThread;
class thTcpHeart;

// The host side of push scan, shared by the main window and kiv-pushhost:
// the push port and the thread the heartbeat runs on. The connections the
// device opens are pushScanAcceptor's.
namespace pushScanHost {

// Push ports are drawn from 1024 to 65535: never a privileged port.
constexpr int kFirstPort = 1024;
constexpr int kPortEnd = 65536; // one past the last port
// A drawn port may be taken: a few more draws, then the host gives up.
constexpr int kListenAttempts = 5;

// Connections the system holds for the push server until it accepts them
// (the system caps it at its own limit, net.core.somaxconn). A flood from the
// device's address must not fill this queue: the system would drop the
// device's own connection attempts and retry them only after seconds.
constexpr int kListenBacklog = 4096;

// Listens on `address` at `port` with a listen queue of kListenBacklog;
// false when the port cannot be had.
bool listenOn(QTcpServer &server, const QHostAddress &address, quint16 port);

// Listens (listenOn) on `address` at a port drawn at random from kFirstPort to 65535,
// drawing again while listening fails, at most `attempts` times. Returns the
// port listened on, 0 when every attempt failed.
quint16 listenOnDrawnPort(QTcpServer &server, const QHostAddress &address, int attempts = kListenAttempts);

// In-process tests may replace the random draw (an empty function restores
// it); the program never does.
void setPortDrawForTests(std::function<quint16()> draw);

// Moves the heartbeat to `thread` and starts the thread. From then on their
// lifetimes are tied: when the thread finishes, the heartbeat is deleted on
// it, and the thread is deleted once the heartbeat is gone, never while it
// still runs. The caller ends both with quit() and deletes neither.
void runHeartbeat(thTcpHeart *heart, QThread *thread);

} // namespace pushScanHost

#endif // PUSHSCANHOST_H
