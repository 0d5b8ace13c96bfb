#ifndef KIVSIM_SIMDISCOVERYRESPONDER_H
#define KIVSIM_SIMDISCOVERYRESPONDER_H

#include "simdiscovery.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QWaitCondition>

class QSocketNotifier;
class QUdpSocket;

namespace kivsim {

// Configuration and probe log, shared by the caller's thread and the
// responder's thread behind one lock.
struct SimDiscoveryState
{
    mutable QMutex mutex;
    mutable QWaitCondition probeArrived;
    QVector<SimDiscoveryReply> replies;
    SimDiscoveryFlood flood;
    QVector<SimDiscoveryProbe> probes;
    std::function<void(const SimDiscoveryProbe &)> sink;
    int repliesSent = 0;

    static constexpr int kMaxLoggedProbes = 100000;
};

// Lives on the responder thread: the listening socket (read with the
// kernel's receive time, so it is a plain socket under a notifier) and one
// sending socket per reply source.
class SimDiscoveryResponder : public QObject
{
    Q_OBJECT
public:
    explicit SimDiscoveryResponder(std::shared_ptr<SimDiscoveryState> state);
    ~SimDiscoveryResponder() override;

    Q_INVOKABLE quint16 listen(const QString &address, quint16 port);
    Q_INVOKABLE void shutdown();

private:
    void readProbes();
    void answer(const SimDiscoveryProbe &probe);
    void sendReply(const QString &source, const QByteArray &payload, const QHostAddress &to, quint16 port);
    QUdpSocket *senderFor(const QString &source);

    std::shared_ptr<SimDiscoveryState> m_state;
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QHash<QString, QUdpSocket *> m_senders;
};

} // namespace kivsim

#endif
