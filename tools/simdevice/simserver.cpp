/*
 * Accepts TCP connections for the simulated device and wraps each socket in a SimConnection that
 * shares the one device core. Connections stay in a set until they emit finished or shutdown
 * aborts them. The accepted and open counts are atomics, refreshed on every change, so another
 * thread can read them while the device thread runs.
 */
#include "simserver.h"

#include "simconnection.h"
#include "simdevicecore.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace kivsim {

SimServer::SimServer(std::shared_ptr<SimDeviceCore> core) : m_core(std::move(core)) {}

quint16 SimServer::listen(const QString &address, quint16 port)
{
    // The server is created once, so calling listen again reuses it instead of making a second
    // socket.
    if (!m_server) {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, &SimServer::onNewConnection);
    }
    // Loopback only (the caller checks); port 0 lets the system choose so
    // tests can run in parallel.
    if (!m_server->isListening() && !m_server->listen(QHostAddress(address), port))
        return 0;
    // When port 0 was asked for, this is the port the system chose. The caller gets 0 only when
    // binding failed.
    return m_server->serverPort();
}

void SimServer::shutdown()
{
    if (m_server)
        m_server->close();
    // The set is copied and cleared first, and each connection is disconnected from this object
    // before deletion, so a finished signal fired during abort cannot reach onFinished and delete
    // the same object a second time.
    const QSet<SimConnection *> open = m_connections;
    m_connections.clear();
    for (SimConnection *c : open) {
        c->disconnect(this);
        c->abort();
        delete c;
    }
    m_open = 0;
}

void SimServer::onNewConnection()
{
    // At most kMaxConnections sockets are taken per signal. Any socket arriving while the set is
    // full is aborted at once rather than queued.
    for (int i = 0; i < SimDeviceCore::kMaxConnections && m_server->hasPendingConnections(); ++i) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        if (m_connections.size() >= SimDeviceCore::kMaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto *c = new SimConnection(socket, m_nextId++, m_core, this);
        connect(c, &SimConnection::finished, this, &SimServer::onFinished);
        m_connections.insert(c);
        ++m_accepted;
        m_open = m_connections.size();
    }
}

void SimServer::onFinished(SimConnection *connection)
{
    m_connections.remove(connection);
    m_open = m_connections.size();
    // The connection is deleted later because this slot runs inside its own finished signal.
    connection->deleteLater();
}

} // namespace kivsim
