#ifndef PUSHSCAN_PUSHSTRAIN_H
#define PUSHSCAN_PUSHSTRAIN_H

// The device's own pushes while other connections from its address press on
// the push host (kivsim::SimPushHolders): ten pushes, one every 4 s, each to
// be stored within 15 s. Shared by the runs against kiv-pushhost and against
// KivScanner, which keep the program's own deadlines.
#include "simpushholders.h"
#include "simpushschedule.h"

#include <QString>
#include <cstdio>
#include <ostream>

namespace pushStrain {

constexpr int kPushes = 10;
constexpr int kEveryMs = 4000;
constexpr int kStoreWithinMs = 15000;
constexpr int kRunMs = kPushes * kEveryMs + kStoreWithinMs;

struct Case
{
    const char *name;
    kivsim::SimHoldPlan::Mode mode;
    int connections;
};

inline void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

inline const Case kCases[] = {
    {"JunkDrippers", kivsim::SimHoldPlan::Mode::Junk, 20},
    {"SlowFileDrippers", kivsim::SimHoldPlan::Mode::SlowFile, 16},
    {"SilentReconnecters", kivsim::SimHoldPlan::Mode::Silent, 16},
};

struct Outcome
{
    kivsim::SimPushScheduleResult pushes;
    kivsim::SimHoldResult holders;
};

// `running(done, timeoutMs)` runs the caller's event loop (which reads the
// host's output) until done() holds or the time is up.
template <typename Running>
Outcome run(quint16 port, const QString &outDir, const Case &c, Running running)
{
    kivsim::SimHoldPlan hold;
    hold.port = port;
    hold.mode = c.mode;
    hold.connections = c.connections;
    hold.dripEveryMs = 5000;
    hold.reconnect = true;
    hold.runMs = kRunMs + 30000;
    kivsim::SimPushHolders holders;
    holders.start(hold);
    // The holders take their places before the device pushes.
    running([&] { return holders.openNow() >= c.connections; }, 5000);

    kivsim::SimPushSchedulePlan plan;
    plan.port = port;
    plan.outDir = outDir;
    plan.pushes = kPushes;
    plan.everyMs = kEveryMs;
    plan.storeWithinMs = kStoreWithinMs;
    kivsim::SimPushSchedule schedule;
    schedule.start(plan);
    running([&] { return schedule.isFinished(); }, kRunMs + 30000);
    holders.stop();
    running([&] { return holders.isFinished(); }, 10000);

    Outcome o;
    o.pushes = schedule.result();
    o.holders = holders.result();
    std::printf("%s: %d of %d pushes stored, slowest in %lld ms; holders opened %d connections, %d closed by "
                "the host\n",
                c.name, o.pushes.stored(), kPushes, static_cast<long long>(o.pushes.slowestStoreMs()),
                o.holders.opened, o.holders.closedByPeer);
    return o;
}

} // namespace pushStrain

#endif
