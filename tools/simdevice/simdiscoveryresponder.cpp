/*
 * A loopback UDP responder: it logs every arriving probe, with the kernel's receive time, into the
 * shared SimDiscoveryState and answers it with the configured replies and flood datagrams.
 * listen() binds a plain non-blocking socket with kernel timestamps enabled, waits until those
 * stamps are real arrival times, and only then hands the socket to a QSocketNotifier that drives
 * readProbes(). Each probe goes to the log, to the sink and to answer(), which sends the replies
 * at once or after their delay from one cached sending socket per reply source. The shared state
 * is read and written only under its mutex, never held while a sink runs.
 */
#include "simdiscoveryresponder.h"

#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kivsim {

namespace {

// Size of the receive buffer; recvmsg cuts a longer datagram to this many bytes.
constexpr int kMaxProbeBytes = 65536;
// Caps the work of one wake-up so the event loop can also run reply timers; datagrams left pending
// keep the socket readable.
constexpr int kMaxProbesPerWake = 1024;

// CLOCK_REALTIME, the same clock as SCM_TIMESTAMPNS stamps, so the two can be compared and the
// fallback time is on the same scale.
qint64 nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// One datagram with its sender and the kernel's receive time (0 when none).
// Returns the payload size, or -1 when nothing is pending.
qint64 receiveOne(int fd, QByteArray *payload, sockaddr_in *from, qint64 *receivedNs)
{
    payload->resize(kMaxProbeBytes);
    iovec iov{payload->data(), size_t(payload->size())};
    // Room for exactly one control message carrying a timespec.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
    msghdr msg{};
    msg.msg_name = from;
    msg.msg_namelen = sizeof(*from);
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof(control);
    // MSG_DONTWAIT makes an empty queue fail at once (EAGAIN) instead of blocking; any failure
    // reads as "nothing pending".
    const ssize_t n = ::recvmsg(fd, &msg, MSG_DONTWAIT);
    if (n < 0)
        return -1;
    payload->resize(int(n));
    *receivedNs = 0;
    // The stamp stays 0 when the kernel attached no SCM_TIMESTAMPNS message.
    for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
            timespec ts{};
            // Copied out because CMSG_DATA need not be aligned for a timespec.
            memcpy(&ts, CMSG_DATA(c), sizeof(ts));
            *receivedNs = qint64(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
        }
    }
    return n;
}

// The kernel stamps arriving datagrams only once some socket asked for it,
// and it may switch that on a moment later; until then the stamp is the time
// of reading. Wait (bounded) until a datagram sent to ourselves carries a
// stamp from before it was read.
void waitForArrivalStamps(int fd, const sockaddr_in &self)
{
    // Without a sending socket the check is skipped and listening goes on at once.
    const int sender = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sender < 0)
        return;
    // At most 50 rounds of about 13 ms each, so the wait is bounded to well under a second.
    for (int attempt = 0; attempt < 50; ++attempt) {
        ::sendto(sender, "x", 1, 0, reinterpret_cast<const sockaddr *>(&self), sizeof(self));
        // The 3 ms pause makes a true arrival stamp at least 3 ms older than the read; the test
        // asks for 1 ms. Example: sent at T, read at T+3 ms, stamp T passes; a read-time stamp is
        // not older than beforeRead and fails.
        QThread::msleep(3);
        const qint64 beforeRead = nowNs();
        QByteArray payload;
        sockaddr_in from{};
        qint64 stamp = 0;
        if (receiveOne(fd, &payload, &from, &stamp) >= 0 && stamp > 0 && stamp < beforeRead - 1000000)
            break;
        QThread::msleep(10);
    }
    ::close(sender);
    // Discards any self-sent "x" still queued so it is never logged as a probe.
    QByteArray drain;
    sockaddr_in from{};
    qint64 stamp = 0;
    while (receiveOne(fd, &drain, &from, &stamp) >= 0) {
    }
}

} // namespace

SimDiscoveryResponder::SimDiscoveryResponder(std::shared_ptr<SimDiscoveryState> state) : m_state(std::move(state)) {}

SimDiscoveryResponder::~SimDiscoveryResponder()
{
    shutdown();
}

quint16 SimDiscoveryResponder::listen(const QString &address, quint16 port)
{
    const QHostAddress host(address);
    // Only loopback addresses, and only one listening socket at a time; 0 means failure.
    if (!SimDiscovery::isLoopback(host) || m_fd >= 0)
        return 0;
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return 0;
    const int on = 1;
    ::setsockopt(m_fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof(on));
    sockaddr_in bindTo{};
    bindTo.sin_family = AF_INET;
    bindTo.sin_port = htons(port);
    bindTo.sin_addr.s_addr = htonl(host.toIPv4Address());
    socklen_t length = sizeof(bindTo);
    // getsockname fetches the port the kernel picked when `port` is 0.
    if (::bind(m_fd, reinterpret_cast<sockaddr *>(&bindTo), sizeof(bindTo)) != 0
        || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&bindTo), &length) != 0) {
        ::close(m_fd);
        m_fd = -1;
        return 0;
    }
    // Runs before the notifier exists, so the self-sent test datagrams never reach readProbes.
    waitForArrivalStamps(m_fd, bindTo);
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SimDiscoveryResponder::readProbes);
    return ntohs(bindTo.sin_port);
}

void SimDiscoveryResponder::shutdown()
{
    // The notifier goes before the descriptor it watches is closed.
    delete m_notifier;
    m_notifier = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    qDeleteAll(m_senders);
    m_senders.clear();
}

void SimDiscoveryResponder::readProbes()
{
    QByteArray payload;
    // Also stops when the socket was closed during the loop.
    for (int i = 0; i < kMaxProbesPerWake && m_fd >= 0; ++i) {
        sockaddr_in from{};
        SimDiscoveryProbe probe;
        if (receiveOne(m_fd, &payload, &from, &probe.receivedNs) < 0)
            break;
        // No kernel stamp: the time of reading stands in.
        if (probe.receivedNs == 0)
            probe.receivedNs = nowNs();
        probe.source = QHostAddress(ntohl(from.sin_addr.s_addr));
        probe.sourcePort = ntohs(from.sin_port);
        probe.payload = payload;
        std::function<void(const SimDiscoveryProbe &)> sink;
        {
            QMutexLocker lock(&m_state->mutex);
            // Past kMaxLoggedProbes the probe is no longer logged but is still passed to the sink
            // and answered.
            if (m_state->probes.size() < SimDiscoveryState::kMaxLoggedProbes)
                m_state->probes.append(probe);
            // The sink is copied under the lock and called after it is released, so a sink may
            // take the mutex itself without deadlocking.
            sink = m_state->sink;
            m_state->probeArrived.wakeAll();
        }
        if (sink)
            sink(probe);
        answer(probe);
    }
}

void SimDiscoveryResponder::answer(const SimDiscoveryProbe &probe)
{
    // A snapshot taken under the lock, released before sending because sendReply takes the same
    // lock.
    QVector<SimDiscoveryReply> replies;
    SimDiscoveryFlood flood;
    {
        QMutexLocker lock(&m_state->mutex);
        replies = m_state->replies;
        flood = m_state->flood;
    }
    const QHostAddress to = probe.source;
    const quint16 port = probe.sourcePort;
    for (const SimDiscoveryReply &reply : replies) {
        // Captures by value, so a delayed send still has the destination after `probe` is gone.
        auto send = [this, reply, to, port] {
            for (int n = 0; n < reply.repeat; ++n)
                sendReply(reply.source, reply.payload, to, port);
        };
        // The timer's context is this object, so a pending delayed reply is dropped if the
        // responder is destroyed first.
        if (reply.delayMs > 0)
            QTimer::singleShot(reply.delayMs, this, send);
        else
            send();
    }
    // Numbers run from 1 to count; with count 3 and a template "dev%1", "dev1", "dev2" and "dev3"
    // go out in that order.
    for (int n = 1; n <= flood.count; ++n)
        sendReply(flood.source, flood.nameTemplate.arg(n).toUtf8(), to, port);
}

QUdpSocket *SimDiscoveryResponder::senderFor(const QString &source)
{
    // Sockets are cached by the source text; a failed bind is not cached and is retried on the
    // next reply.
    if (QUdpSocket *known = m_senders.value(source))
        return known;
    const QHostAddress address(source);
    if (!SimDiscovery::isLoopback(address))
        return nullptr;
    auto *socket = new QUdpSocket(this);
    // Port 0 lets the kernel pick the sending port.
    if (!socket->bind(address, 0)) {
        delete socket;
        return nullptr;
    }
    m_senders.insert(source, socket);
    return socket;
}

void SimDiscoveryResponder::sendReply(const QString &source, const QByteArray &payload, const QHostAddress &to,
                                      quint16 port)
{
    QUdpSocket *socket = senderFor(source);
    // Replies only ever go to loopback destinations.
    if (!socket || !SimDiscovery::isLoopback(to))
        return;
    // Counted before the datagram leaves, so a peer that has received it
    // never reads a count that does not include it yet.
    {
        QMutexLocker lock(&m_state->mutex);
        ++m_state->repliesSent;
    }
    // A failed write takes back its count.
    if (socket->writeDatagram(payload, to, port) < 0) {
        QMutexLocker lock(&m_state->mutex);
        --m_state->repliesSent;
    }
}

} // namespace kivsim
