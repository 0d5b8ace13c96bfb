#ifndef KIVSIM_SIMPUSHSCHEDULE_H
#define KIVSIM_SIMPUSHSCHEDULE_H

#include "simjobthread.h"

#include <QHostAddress>
#include <QString>
#include <QVector>

namespace kivsim {

// The device's own pushes at a steady pace (or back to back, each as soon as
// the previous one has sent its last byte and closed, without waiting for the
// host), and for each, when the host had stored it: the file, named
// "<prefix><n>.jpg" with bytes of its own, complete in the host's output
// folder. For runs where the host is under strain.
struct SimPushSchedulePlan
{
    quint16 port = 0;
    QHostAddress target = QHostAddress(QHostAddress::LocalHost); // loopback only
    QHostAddress source = QHostAddress(QHostAddress::LocalHost); // any 127.x.y.z
    QString outDir;          // where the host stores pushed files
    QString prefix = QStringLiteral("push");
    int pushes = 10;
    int everyMs = 4000;      // between starts; 0: back to back
    int fileBytes = 20000;
    int storeWithinMs = 15000; // a push not stored this long after it started counts as lost
};

struct SimPushOutcome
{
    qint64 startedMs = -1;   // from the start of the schedule
    qint64 storedMs = -1;    // after startedMs; -1: not stored in time
    bool sent = false;       // the device sent every byte
    QString error;           // the device's, when it could not send
};

struct SimPushScheduleResult
{
    QVector<SimPushOutcome> pushes;
    int stored() const;
    // The longest time a stored push took, in ms; -1 when none was stored.
    qint64 slowestStoreMs() const;
};

// Runs on a thread of its own, so the caller's event loop keeps running; the
// destructor waits for the schedule to end.
class SimPushSchedule
{
public:
    static constexpr int kMaxPushes = 1000;

    // False when a schedule still runs or the plan is refused (not loopback,
    // no port or folder, too many pushes).
    bool start(const SimPushSchedulePlan &plan);
    bool isFinished() const;
    bool wait(int timeoutMs);
    SimPushScheduleResult result() const;
    // The file of push n and its bytes.
    static QString fileName(const SimPushSchedulePlan &plan, int n);
    static QByteArray fileBytes(const SimPushSchedulePlan &plan, int n);

private:
    SimJob<SimPushScheduleResult> m_job;
};

} // namespace kivsim

#endif
