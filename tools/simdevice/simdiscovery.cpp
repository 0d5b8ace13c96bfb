/*
 * Runs a UDP discovery responder on its own thread, started and stopped with blocking queued calls
 * that mirror the TCP device. Configuration and observations pass through a shared state object
 * that is also handed to the responder. Every accessor here takes that state's mutex. Waiters
 * block on its condition until enough probes have been logged.
 */
#include "simdiscovery.h"

#include "simdiscoveryresponder.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QThread>

namespace kivsim {

SimDiscoveryReply SimDiscoveryReply::of(const QString &source, const QByteArray &payload, int delayMs, int repeat)
{
    SimDiscoveryReply reply;
    reply.source = source;
    reply.payload = payload;
    reply.delayMs = delayMs;
    reply.repeat = repeat;
    return reply;
}

SimDiscovery::SimDiscovery() : m_state(std::make_shared<SimDiscoveryState>()) {}

SimDiscovery::~SimDiscovery()
{
    stop();
}

bool SimDiscovery::isLoopback(const QHostAddress &address)
{
    return address.protocol() == QAbstractSocket::IPv4Protocol && address.isLoopback();
}

// The running check comes first, so a second start with a non-loopback address still returns true
// while the responder is listening.
bool SimDiscovery::start(const QHostAddress &address, quint16 port)
{
    if (m_thread)
        return m_port != 0;
    if (!isLoopback(address))
        return false;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("kiv-simdiscovery"));
    m_responder = new SimDiscoveryResponder(m_state);
    m_responder->moveToThread(m_thread);
    m_thread->start();
    quint16 bound = 0;
    // listen runs on the responder's thread while the caller waits; a bound port of 0 means
    // failure.
    QMetaObject::invokeMethod(m_responder, "listen", Qt::BlockingQueuedConnection, Q_RETURN_ARG(quint16, bound),
                              Q_ARG(QString, address.toString()), Q_ARG(quint16, port));
    m_port = bound;
    if (m_port == 0)
        stop();
    return m_port != 0;
}

void SimDiscovery::stop()
{
    if (!m_thread)
        return;
    QMetaObject::invokeMethod(m_responder, "shutdown", Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait(10000);
    // Both pointers are reset afterwards so that a later start creates a fresh thread.
    delete m_responder; // its thread has ended
    delete m_thread;
    m_responder = nullptr;
    m_thread = nullptr;
    m_port = 0;
}

void SimDiscovery::setReplies(const QVector<SimDiscoveryReply> &replies)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->replies = replies;
}

void SimDiscovery::setFlood(const SimDiscoveryFlood &flood)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->flood = flood;
}

QVector<SimDiscoveryProbe> SimDiscovery::probes() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->probes;
}

// The deadline is fixed before locking, so time spent waiting for the lock counts against it; a
// negative timeout means no limit. The loop re-checks the count after each wake, and a timed-out
// wait returns the final comparison.
bool SimDiscovery::waitForProbes(int count, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&m_state->mutex);
    while (m_state->probes.size() < count) {
        if (!m_state->probeArrived.wait(&m_state->mutex, deadline))
            return m_state->probes.size() >= count;
    }
    return true;
}

void SimDiscovery::clearProbes()
{
    QMutexLocker lock(&m_state->mutex);
    m_state->probes.clear();
    // The reply counter is reset with the probe log, so both count from the same moment.
    m_state->repliesSent = 0;
}

int SimDiscovery::repliesSent() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->repliesSent;
}

void SimDiscovery::setProbeSink(std::function<void(const SimDiscoveryProbe &)> sink)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->sink = std::move(sink);
}

} // namespace kivsim
