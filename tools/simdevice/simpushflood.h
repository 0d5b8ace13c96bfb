#ifndef KIVSIM_SIMPUSHFLOOD_H
#define KIVSIM_SIMPUSHFLOOD_H

#include "simjobthread.h"

#include <QHostAddress>
#include <QString>

namespace kivsim {

// Many connections to a push port from one loopback address, as a broken or
// hostile device may open them: opened in batches (so the listen queue never
// overflows), all held open together for a while, then closed. Nothing is
// sent. The caller's own limit of open files must allow them.
struct SimFloodPlan
{
    quint16 port = 0;
    QHostAddress target = QHostAddress(QHostAddress::LocalHost); // loopback only
    QHostAddress source = QHostAddress(QHostAddress::LocalHost); // any 127.x.y.z
    int connections = 1100;
    int batch = 40;        // connections opened before waiting for them
    int holdMs = 500;      // all held this long once the last one is open
};

struct SimFloodResult
{
    int opened = 0;        // connections the system established
    int closedByPeer = 0;  // of those, closed by the other side while held
    QString error;
};

// Runs on a thread of its own, so the caller's event loop keeps running; the
// destructor waits for the flood to end.
class SimPushFlood
{
public:
    // Connections at most, and the time a flood may take at most.
    static constexpr int kMaxConnections = 10000;
    static constexpr int kMaxRunMs = 120000;

    // False when a flood is still running or the plan is refused (not
    // loopback, no port, too many connections).
    bool start(const SimFloodPlan &plan);
    bool isFinished() const;
    bool wait(int timeoutMs);
    SimFloodResult result() const;

private:
    SimJob<SimFloodResult> m_job;
};

} // namespace kivsim

#endif
