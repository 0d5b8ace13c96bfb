#ifndef KIVSIM_SIMSERVER_H
#define KIVSIM_SIMSERVER_H

#include <QObject>
#include <QSet>
#include <atomic>
#include <memory>

class QTcpServer;

namespace kivsim {

class SimConnection;
class SimDeviceCore;

// The listening socket on the device thread: accepts connections on
// 127.0.0.1 only and keeps them until they close.
class SimServer : public QObject
{
    Q_OBJECT
public:
    explicit SimServer(std::shared_ptr<SimDeviceCore> core);

    // Both run on the device thread (called through a blocking queued call).
    Q_INVOKABLE quint16 listen(const QString &address, quint16 port);
    Q_INVOKABLE void shutdown();

    int acceptedConnections() const { return m_accepted.load(); }
    int openConnections() const { return m_open.load(); }

private:
    void onNewConnection();
    void onFinished(kivsim::SimConnection *connection);

    std::shared_ptr<SimDeviceCore> m_core;
    QTcpServer *m_server = nullptr;
    QSet<SimConnection *> m_connections;
    int m_nextId = 1;
    std::atomic<int> m_accepted{0};
    std::atomic<int> m_open{0};
};

} // namespace kivsim

#endif
