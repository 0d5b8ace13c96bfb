#include "simpushschedule.h"

#include "simpushclient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <memory>
#include <vector>

namespace kivsim {

namespace {

constexpr int kPollMs = 5;
constexpr int kClientWaitMs = 30000;
// A schedule ends after this long whatever is left; pushes not started by
// then count as not stored.
constexpr qint64 kMaxRunMs = 900000;

bool isStored(const SimPushSchedulePlan &plan, int n)
{
    return QFileInfo(QDir(plan.outDir).filePath(SimPushSchedule::fileName(plan, n))).size() == plan.fileBytes;
}

bool storedBytesMatch(const SimPushSchedulePlan &plan, int n)
{
    QFile f(QDir(plan.outDir).filePath(SimPushSchedule::fileName(plan, n)));
    return f.open(QIODevice::ReadOnly) && f.readAll() == SimPushSchedule::fileBytes(plan, n);
}

bool isDue(const SimPushSchedulePlan &plan, int next, qint64 now,
           const std::vector<std::unique_ptr<SimPushClient>> &clients)
{
    if (next >= plan.pushes)
        return false;
    if (plan.everyMs > 0)
        return now >= qint64(next) * plan.everyMs;
    return next == 0 || clients[size_t(next - 1)]->isFinished();
}

void runSchedule(const SimPushSchedulePlan &plan, SimPushScheduleResult *r)
{
    QElapsedTimer clock;
    clock.start();
    r->pushes.resize(plan.pushes);
    std::vector<std::unique_ptr<SimPushClient>> clients(size_t(plan.pushes));
    int next = 0;
    for (;;) {
        const qint64 now = clock.elapsed();
        if (isDue(plan, next, now, clients)) {
            SimPushPlan push;
            push.port = plan.port;
            push.target = plan.target;
            push.source = plan.source;
            push.json = SimPushPlan::fileNameJson(SimPushSchedule::fileName(plan, next));
            push.data = SimPushSchedule::fileBytes(plan, next);
            clients[size_t(next)] = std::make_unique<SimPushClient>();
            clients[size_t(next)]->start(push);
            r->pushes[next].startedMs = now;
            ++next;
        }
        bool waiting = false;
        for (int i = 0; i < next; ++i) {
            SimPushOutcome &o = r->pushes[i];
            if (o.storedMs >= 0)
                continue;
            if (isStored(plan, i))
                o.storedMs = now - o.startedMs;
            else if (now - o.startedMs < plan.storeWithinMs)
                waiting = true;
        }
        if ((next == plan.pushes && !waiting) || now > kMaxRunMs)
            break;
        QThread::msleep(kPollMs);
    }
    for (int i = 0; i < plan.pushes; ++i) {
        SimPushOutcome &o = r->pushes[i];
        if (!clients[size_t(i)])
            continue;
        clients[size_t(i)]->wait(kClientWaitMs);
        const SimPushResult sent = clients[size_t(i)]->result();
        o.sent = sent.complete;
        o.error = sent.error;
        if (o.storedMs >= 0 && !storedBytesMatch(plan, i)) {
            o.storedMs = -1;
            o.error = QStringLiteral("the stored file differs from the pushed one");
        }
    }
}

} // namespace

int SimPushScheduleResult::stored() const
{
    int n = 0;
    for (const SimPushOutcome &o : pushes)
        n += o.storedMs >= 0;
    return n;
}

qint64 SimPushScheduleResult::slowestStoreMs() const
{
    qint64 slowest = -1;
    for (const SimPushOutcome &o : pushes)
        slowest = qMax(slowest, o.storedMs);
    return slowest;
}

QString SimPushSchedule::fileName(const SimPushSchedulePlan &plan, int n)
{
    return QStringLiteral("%1%2.jpg").arg(plan.prefix).arg(n);
}

QByteArray SimPushSchedule::fileBytes(const SimPushSchedulePlan &plan, int n)
{
    QByteArray b(plan.fileBytes, '\0');
    for (int i = 0; i < b.size(); ++i)
        b[i] = char((i * 31 + n * 7 + 1) & 0xFF);
    return b;
}

bool SimPushSchedule::start(const SimPushSchedulePlan &plan)
{
    // The simulated device pushes only inside this machine.
    if (!SimPushClient::isLoopback(plan.target) || !SimPushClient::isLoopback(plan.source) || plan.port == 0
        || plan.outDir.isEmpty() || plan.pushes < 1 || plan.pushes > kMaxPushes || plan.everyMs < 0
        || plan.fileBytes < 0 || plan.storeWithinMs < 0)
        return false;
    return m_job.start([plan](SimPushScheduleResult *r) { runSchedule(plan, r); });
}

bool SimPushSchedule::isFinished() const
{
    return m_job.isFinished();
}

bool SimPushSchedule::wait(int timeoutMs)
{
    return m_job.wait(qMax(0, timeoutMs));
}

SimPushScheduleResult SimPushSchedule::result() const
{
    return m_job.result();
}

} // namespace kivsim
