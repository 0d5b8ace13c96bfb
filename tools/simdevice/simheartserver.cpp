/*
 * Owns the heartbeat server: a SimHeartState shared with a SimHeartListener, which runs on a
 * QThread of its own. start() and stop() call listen and shutdown on that thread with blocking
 * queued calls, so both are done when they return. Report and reply methods go straight to the
 * state's locked methods. They work from any thread and keep their data after stop().
 */
#include "simheartserver.h"

#include "simheartlistener.h"

#include <QMetaObject>
#include <QThread>

namespace kivsim {

SimHeartServer::SimHeartServer() : m_state(std::make_shared<SimHeartState>()) {}

SimHeartServer::~SimHeartServer()
{
    stop();
}

bool SimHeartServer::start()
{
    // A repeated start() reports the earlier result and makes no new thread.
    if (m_thread)
        return m_port != 0;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("kiv-simheart"));
    m_listener = new SimHeartListener(m_state);
    m_listener->moveToThread(m_thread);
    m_thread->start();
    quint16 port = 0;
    // listen runs on the new thread, so its QTcpServer is made there; port stays 0 if binding
    // fails.
    QMetaObject::invokeMethod(m_listener, "listen", Qt::BlockingQueuedConnection, Q_RETURN_ARG(quint16, port));
    m_port = port;
    // A failed bind tears the thread down, so a later start() can try again.
    if (m_port == 0)
        stop();
    return m_port != 0;
}

void SimHeartServer::stop()
{
    if (!m_thread)
        return;
    // Links are closed on their own thread before it is told to quit.
    QMetaObject::invokeMethod(m_listener, "shutdown", Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait(10000);
    delete m_listener; // its thread has ended
    delete m_thread;
    m_listener = nullptr;
    m_thread = nullptr;
    m_port = 0;
}

void SimHeartServer::setReply(const SimHeartReply &reply) { m_state->setReply(reply); }
void SimHeartServer::queueReply(const SimHeartReply &reply) { m_state->queueReply(reply); }
QVector<SimHeartReport> SimHeartServer::reports() const { return m_state->reports(); }
int SimHeartServer::reportCount() const { return m_state->count(); }
bool SimHeartServer::waitForReports(int count, int timeoutMs) const { return m_state->waitFor(count, timeoutMs); }

QString SimHeartServer::lastPushFilePort() const
{
    const QVector<SimHeartReport> all = m_state->reports();
    return all.isEmpty() ? QString() : all.last().pushFilePort();
}

// 0 before start() and after stop(), when there is no listener.
int SimHeartServer::acceptedConnections() const { return m_listener ? m_listener->acceptedConnections() : 0; }
int SimHeartServer::openConnections() const { return m_listener ? m_listener->openConnections() : 0; }
void SimHeartServer::setReportSink(std::function<void(const SimHeartReport &)> sink) { m_state->setSink(std::move(sink)); }

} // namespace kivsim
