#include "simpushflood.h"

#include "simpushclient.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>
#include <vector>

namespace kivsim {

namespace {

constexpr int kConnectWaitMs = 10000;
constexpr int kMaxHoldMs = 60000;

void flood(const SimFloodPlan &plan, SimFloodResult *r)
{
    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    sockets.reserve(size_t(plan.connections));
    const int batch = qMax(1, plan.batch);
    for (int first = 0; first < plan.connections && clock.elapsed() < SimPushFlood::kMaxRunMs; first += batch) {
        const int last = qMin(first + batch, plan.connections);
        for (int i = first; i < last; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            if (!socket->bind(plan.source, 0)) {
                r->error = QStringLiteral("cannot bind: ") + socket->errorString();
                break;
            }
            socket->connectToHost(plan.target, plan.port);
            sockets.push_back(std::move(socket));
        }
        for (size_t i = size_t(first); i < sockets.size(); ++i) {
            if (sockets[i]->waitForConnected(kConnectWaitMs))
                ++r->opened;
            else if (r->error.isEmpty())
                r->error = QStringLiteral("cannot connect: ") + sockets[i]->errorString();
        }
        if (!r->error.isEmpty())
            break;
    }
    QThread::msleep(ulong(qBound(0, plan.holdMs, kMaxHoldMs)));
    for (const auto &socket : sockets) {
        // Takes in a close the other side made meanwhile, without waiting.
        if (socket->state() == QAbstractSocket::ConnectedState)
            socket->waitForReadyRead(0);
        if (socket->state() != QAbstractSocket::ConnectedState
            && socket->error() == QAbstractSocket::RemoteHostClosedError)
            ++r->closedByPeer;
        socket->abort();
    }
}

} // namespace

bool SimPushFlood::start(const SimFloodPlan &plan)
{
    // The simulated device floods only inside this machine.
    if (!SimPushClient::isLoopback(plan.target) || !SimPushClient::isLoopback(plan.source) || plan.port == 0
        || plan.connections < 1 || plan.connections > kMaxConnections)
        return false;
    return m_job.start([plan](SimFloodResult *r) { flood(plan, r); });
}

bool SimPushFlood::isFinished() const
{
    return m_job.isFinished();
}

bool SimPushFlood::wait(int timeoutMs)
{
    return m_job.wait(qMax(0, timeoutMs));
}

SimFloodResult SimPushFlood::result() const
{
    return m_job.result();
}

} // namespace kivsim
