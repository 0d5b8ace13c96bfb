#ifndef KIVSIM_SIMDISCOVERY_H
#define KIVSIM_SIMDISCOVERY_H

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

class QThread;

namespace kivsim {

class SimDiscoveryResponder;
struct SimDiscoveryState;

// One scripted answer to a discovery probe: sent from a loopback source
// address (127.0.0.2, 127.0.0.3 ... act as distinct devices) to the probe's
// sender, delayMs after the probe, repeat times.
struct SimDiscoveryReply
{
    QString source = QStringLiteral("127.0.0.2");
    QByteArray payload; // the name as sent: may hold a NUL and junk, or no "."
    int delayMs = 0;
    int repeat = 1;

    static SimDiscoveryReply of(const QString &source, const QByteArray &payload, int delayMs = 0, int repeat = 1);
};

// A flood: count distinct names (nameTemplate with %1 = 1..count) from one
// source, sent back to back after each probe.
struct SimDiscoveryFlood
{
    int count = 0;
    QString source = QStringLiteral("127.0.0.2");
    QString nameTemplate = QStringLiteral("Quelmar.F%1.x");
};

// A probe as it arrived.
struct SimDiscoveryProbe
{
    QHostAddress source;
    quint16 sourcePort = 0;
    QByteArray payload;
    // The kernel's receive time of the datagram: probes that reach two
    // responders can be put back into the order in which they were sent.
    qint64 receivedNs = 0;
};

// The device's discovery side: a UDP responder on a loopback address that
// logs every probe and answers it with the scripted replies. It runs on its
// own thread; every method is thread-safe and configuration applies to
// probes that arrive afterwards.
class SimDiscovery
{
public:
    SimDiscovery();
    ~SimDiscovery();
    SimDiscovery(const SimDiscovery &) = delete;
    SimDiscovery &operator=(const SimDiscovery &) = delete;

    // Listens on address (127.0.0.0/8 only) at port (0: the system picks).
    bool start(const QHostAddress &address = QHostAddress(QHostAddress::LocalHost), quint16 port = 0);
    void stop();
    quint16 port() const { return m_port; }

    void setReplies(const QVector<SimDiscoveryReply> &replies);
    void setFlood(const SimDiscoveryFlood &flood);

    QVector<SimDiscoveryProbe> probes() const;
    bool waitForProbes(int count, int timeoutMs) const;
    void clearProbes();
    // Datagrams sent as replies so far.
    int repliesSent() const;
    // Called on the responder's thread for every probe.
    void setProbeSink(std::function<void(const SimDiscoveryProbe &)> sink);

    static bool isLoopback(const QHostAddress &address);

private:
    std::shared_ptr<SimDiscoveryState> m_state;
    QThread *m_thread = nullptr;
    SimDiscoveryResponder *m_responder = nullptr;
    quint16 m_port = 0;
};

} // namespace kivsim

#endif
