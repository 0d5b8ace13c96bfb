#ifndef PUSHSCAN_PUSHSTRAIN_H
#define PUSHSCAN_PUSHSTRAIN_H

// The device's own pushes while other connections from its address press on
// the push host (kivsim::SimPushHolders): ten pushes, one every 4 s, each to
// be stored within 15 s. Shared by the runs against kiv-pushhost and against
// KivScanner, which keep the program's own deadlines.
#include "simpushholders.h"
#include "simpushschedule.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <ostream>
#include <vector>

namespace pushStrain {

constexpr int kPushes = 10;
constexpr int kEveryMs = 4000;
constexpr int kStoreWithinMs = 15000;
constexpr int kRunMs = kPushes * kEveryMs + kStoreWithinMs;
// Of the ten, at least this many must be stored in time.
constexpr int kMustStore = 9;
// The usual limit of open files, under which hosts face a flood larger than
// it.
constexpr int kFileLimit = 1024;

struct Case
{
    const char *name;
    kivsim::SimHoldPlan::Mode mode;
    int connections;
    int dripEveryMs = 5000;
    int dripBytes = 1;
    qint64 announcedBytes = 100 << 20;
    // The host runs with kFileLimit open files (and the test raises its own
    // to hold every connection).
    bool underFileLimit = false;
};

inline void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

// The attacks, with `flood` connections that send one byte and then
// nothing.
inline std::vector<Case> cases(int flood)
{
    return {
        {"JunkDrippers", kivsim::SimHoldPlan::Mode::Junk, 20},
        {"SlowFileDrippers", kivsim::SimHoldPlan::Mode::SlowFile, 16},
        {"SilentReconnecters", kivsim::SimHoldPlan::Mode::Silent, 16},
        // A valid header for 1 GiB, then 20 KiB every 4 s: more than the
        // minimum rate, 58 hours for the whole file.
        {"GiBHeaderDrippers", kivsim::SimHoldPlan::Mode::SlowFile, 16, 4000, 20 * 1024, qint64(1) << 30},
        // One junk byte, then nothing for longer than the run.
        {"OneByteHolders", kivsim::SimHoldPlan::Mode::Junk, flood, 3600 * 1000, 1, 0, true},
    };
}

struct Outcome
{
    kivsim::SimPushScheduleResult pushes;
    kivsim::SimHoldResult holders;
    // Entries in the output folder other than the device's stored pushes,
    // once every holder has gone: a partial file left under a page name, or
    // a temporary file not cleared away.
    QStringList strays;
};

// Entries in `outDir` that are not the schedule's pushes.
inline QStringList strayEntries(const QString &outDir, const kivsim::SimPushSchedulePlan &plan)
{
    QStringList strays;
    const QStringList names =
        QDir(outDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        bool push = false;
        for (int i = 0; i < plan.pushes && !push; ++i)
            push = name == kivsim::SimPushSchedule::fileName(plan, i);
        if (!push)
            strays << name;
    }
    return strays;
}

// `running(done, timeoutMs)` runs the caller's event loop (which reads the
// host's output) until done() holds or the time is up.
template <typename Running>
Outcome run(quint16 port, const QString &outDir, const Case &c, Running running)
{
    kivsim::SimHoldPlan hold;
    hold.port = port;
    hold.mode = c.mode;
    hold.connections = c.connections;
    hold.dripEveryMs = c.dripEveryMs;
    hold.dripBytes = c.dripBytes;
    if (c.announcedBytes > 0)
        hold.announcedBytes = c.announcedBytes;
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
    // The host clears what the holders' connections left once it sees them
    // closed.
    running([&] { return strayEntries(outDir, plan).isEmpty(); }, 10000);
    o.strays = strayEntries(outDir, plan);
    std::printf("%s: %d of %d pushes stored, first in %lld ms, slowest in %lld ms; holders opened %d "
                "connections, %d closed by the host\n",
                c.name, o.pushes.stored(), kPushes, static_cast<long long>(o.pushes.pushes.value(0).storedMs),
                static_cast<long long>(o.pushes.slowestStoreMs()), o.holders.opened, o.holders.closedByPeer);
    for (int i = 0; i < o.pushes.pushes.size(); ++i) {
        const kivsim::SimPushOutcome &p = o.pushes.pushes.at(i);
        if (p.storedMs < 0)
            std::printf("  push %d, started at %lld ms: not stored in time; the device %s%s\n", i,
                        static_cast<long long>(p.startedMs), p.sent ? "sent every byte" : "could not send: ",
                        p.sent ? "" : p.error.toUtf8().constData());
    }
    return o;
}

} // namespace pushStrain

#endif
