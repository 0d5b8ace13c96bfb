/*
 * Builds heartbeat reply frames, keeps the report log and reply settings that the caller's thread
 * and the server's thread share, and runs the loopback listener with its connections.
 * SimHeartListener accepts sockets up to kMaxConnections and wraps each in a SimHeartLink. The
 * link feeds incoming bytes one at a time to a frame decoder and records each decoded frame in
 * SimHeartState as a report; it answers each valid frame with the next queued reply, or the
 * standing one. A link emits finished once, and the listener then forgets it and deletes it later.
 */
#include "simheartlistener.h"

#include "simframe.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace kivsim {

QByteArray SimHeartReply::bytes() const
{
    // A totalOverride of 0 or more writes that length as given; otherwise the length counts
    // overhead, JSON and padding. For example, "{}" with 3 extra bytes gives kOverhead + 5.
    const qint64 total = totalOverride >= 0 ? totalOverride
                                            : simframe::kOverhead + qint64(json.size()) + qMax(0, extraBytes);
    QByteArray frame = simframe::header(quint32(total), type, encoding, quint16(json.size()));
    frame += simframe::encodeJson(json, encoding);
    frame += QByteArray(qMax(0, extraBytes), '\x5A');
    frame += wrongTrailer ? QByteArray(2, '\0') : simframe::trailer();
    // junkBefore goes once, ahead of every copy; copies is clamped to 1..100, so 0 or a negative
    // value still sends one frame.
    QByteArray out = junkBefore;
    for (int i = 0; i < qBound(1, copies, 100); ++i)
        out += frame;
    return out;
}

// --- shared state ---

void SimHeartState::setReply(const SimHeartReply &reply)
{
    QMutexLocker lock(&m_mutex);
    m_reply = reply;
}

void SimHeartState::queueReply(const SimHeartReply &reply)
{
    QMutexLocker lock(&m_mutex);
    // Once kMaxQueuedReplies are waiting, further replies are dropped without notice.
    if (m_queued.size() < kMaxQueuedReplies)
        m_queued.enqueue(reply);
}

SimHeartReply SimHeartState::nextReply()
{
    QMutexLocker lock(&m_mutex);
    // Queued one-shot replies are consumed first; the standing reply is returned without being
    // used up.
    return m_queued.isEmpty() ? m_reply : m_queued.dequeue();
}

void SimHeartState::record(SimHeartReport report)
{
    Sink sink;
    {
        QMutexLocker lock(&m_mutex);
        // Sequences are given under the lock, so they rise in recording order across all
        // connections; the log keeps only the newest kMaxReports.
        report.frame.sequence = m_nextSequence++;
        if (m_reports.size() >= kMaxReports)
            m_reports.removeFirst();
        m_reports.append(report);
        // The sink is copied under the lock and called after it is released, so a sink that reads
        // this state back does not block on the non-recursive mutex.
        sink = m_sink;
    }
    m_arrived.wakeAll();
    if (sink)
        sink(report);
}

QVector<SimHeartReport> SimHeartState::reports() const
{
    QMutexLocker lock(&m_mutex);
    return m_reports;
}

int SimHeartState::count() const
{
    QMutexLocker lock(&m_mutex);
    return m_reports.size();
}

bool SimHeartState::waitFor(int count, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    QMutexLocker lock(&m_mutex);
    // The loop checks again after each wake, because a wake may bring fewer reports than asked
    // for. The time left comes from one timer, so the total wait stays within timeoutMs. A count
    // of 0 or less returns true at once.
    while (m_reports.size() < count) {
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0)
            return false;
        m_arrived.wait(&m_mutex, ulong(left));
    }
    return true;
}

void SimHeartState::setSink(Sink sink)
{
    QMutexLocker lock(&m_mutex);
    m_sink = std::move(sink);
}

// --- one connection ---

SimHeartLink::SimHeartLink(QTcpSocket *socket, int id, std::shared_ptr<SimHeartState> state, QObject *parent)
    : QObject(parent), m_socket(socket), m_id(id), m_state(std::move(state))
{
    m_sinceAccept.start();
    // Parented to the link, so the socket is deleted together with it.
    m_socket->setParent(this);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(m_socket, &QTcpSocket::readyRead, this, &SimHeartLink::onReadyRead);
    // Both a peer disconnect and abort() reach end(), and m_ended makes finished fire only once.
    connect(m_socket, &QTcpSocket::disconnected, this, &SimHeartLink::end);
}

void SimHeartLink::abort()
{
    m_socket->abort();
    end();
}

void SimHeartLink::onReadyRead()
{
    const QByteArray data = m_socket->readAll();
    // Byte by byte, so each report keeps exactly the bytes that made it up.
    for (const char c : data) {
        // Pending bytes grow until a frame completes. A fatal decoder state, or more than
        // kMaxPendingBytes without a frame, drops the connection and the rest of this read.
        m_pending.append(c);
        m_decoder.feed(&c, 1);
        if (m_decoder.isFatal() || m_pending.size() > kMaxPendingBytes) {
            abort();
            return;
        }
        if (!m_decoder.hasFrame())
            continue;
        SimHeartReport report;
        report.frame = m_decoder.takeFrame();
        report.frame.connectionId = m_id;
        report.msSinceAccept = m_sinceAccept.elapsed();
        report.raw = m_pending;
        m_pending.clear();
        const bool valid = report.frame.isValid();
        m_state->record(report);
        // Invalid frames are still recorded but get no answer.
        if (valid)
            answer(m_state->nextReply());
    }
}

void SimHeartLink::answer(const SimHeartReply &reply)
{
    if (reply.silent)
        return;
    const QByteArray bytes = reply.bytes();
    // A splitAt of 0 or less, or of at least the size, sends everything at once. Otherwise, for
    // example, splitAt 5 on 40 bytes sends 5 bytes now and 35 after splitDelayMs, clamped to
    // 0..10000.
    if (reply.splitAt <= 0 || reply.splitAt >= bytes.size()) {
        m_socket->write(bytes);
        return;
    }
    m_socket->write(bytes.left(reply.splitAt));
    m_socket->flush();
    // The socket may disconnect before the timer fires; the state check then skips the write.
    QPointer<QTcpSocket> socket(m_socket);
    const QByteArray rest = bytes.mid(reply.splitAt);
    QTimer::singleShot(qBound(0, reply.splitDelayMs, 10000), this, [socket, rest] {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            socket->write(rest);
    });
}

void SimHeartLink::end()
{
    if (m_ended)
        return;
    m_ended = true;
    emit finished(this);
}

// --- the listening socket ---

SimHeartListener::SimHeartListener(std::shared_ptr<SimHeartState> state) : m_state(std::move(state)) {}

quint16 SimHeartListener::listen()
{
    if (!m_server) {
        // Parented to the listener, so it lives on the listener's thread and is deleted with it.
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, &SimHeartListener::onNewConnection);
    }
    // Port 0 lets the system pick. Later calls return the same port; a failed bind returns 0.
    if (!m_server->isListening() && !m_server->listen(QHostAddress::LocalHost, 0))
        return 0;
    return m_server->serverPort();
}

void SimHeartListener::shutdown()
{
    if (m_server)
        m_server->close();
    // Works on a copy and empties the set first, since aborting a link emits finished.
    // disconnect(this) also stops onFinished from touching the set or calling deleteLater on a
    // link deleted here.
    const QSet<SimHeartLink *> open = m_links;
    m_links.clear();
    for (SimHeartLink *link : open) {
        link->disconnect(this);
        link->abort();
        delete link;
    }
    m_open = 0;
}

void SimHeartListener::onNewConnection()
{
    // Takes at most kMaxConnections sockets per call; sockets over the open-link limit are aborted
    // and deleted at once.
    for (int i = 0; i < kMaxConnections && m_server->hasPendingConnections(); ++i) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        if (m_links.size() >= kMaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto *link = new SimHeartLink(socket, m_nextId++, m_state, this);
        connect(link, &SimHeartLink::finished, this, &SimHeartListener::onFinished);
        m_links.insert(link);
        ++m_accepted;
        // The atomics let other threads read the counts without the listener's thread.
        m_open = m_links.size();
    }
}

void SimHeartListener::onFinished(SimHeartLink *link)
{
    m_links.remove(link);
    m_open = m_links.size();
    // deleteLater, because this runs inside the link's own signal, from disconnected or from
    // abort() in onReadyRead.
    link->deleteLater();
}

} // namespace kivsim
