#ifndef PUSHFLOOD_H
#define PUSHFLOOD_H

// A flood of peers on the device's address that keeps KivScanner's push host
// full, for the test and the benchmark of a close during it.
#include "pushProgram.h"
#include "simpushholders.h"

#include <QDir>
#include <QStringList>
#include <sys/resource.h>

namespace pushFlood {

// The program's limit of open files: (512 - the host's reserve of 350) / 2
// handles a receiver leaves 81 places.
constexpr rlim_t kProgramFiles = 512;
constexpr int kPeers = 300;

// Peers that send a header announcing a large file and then a byte now and
// then: they keep every place and the waiting room full and more
// connections in the listen queue, and each one the host closes comes back.
inline kivsim::SimHoldPlan plan(quint16 port)
{
    kivsim::SimHoldPlan p;
    p.port = port;
    p.mode = kivsim::SimHoldPlan::Mode::SlowFile;
    p.connections = kPeers;
    p.dripEveryMs = 200;
    p.dripBytes = 1;
    p.runMs = 60000;
    return p;
}

// What the program logs when its waiting room is full.
inline QString roomFullLine()
{
    return QStringLiteral("push scan accepts no more connections for now");
}

// The part files of pushes under way in `dir`.
inline QStringList partFiles(const QString &dir)
{
    return QDir(dir).entryList({QStringLiteral(".kivpush-*")}, QDir::Files | QDir::Hidden | QDir::System);
}

// The close button is clicked this long after the window shows: the
// heartbeat starts about 3 s after start-up and the flood then fills the
// room within a second or two.
constexpr int kCloseButtonAtMs = 15000;
// Logged by the main window for every close request that reaches it.
inline QString closeLine()
{
    return QStringLiteral("close event click count is");
}

// Starts the program (its close button clicked kCloseButtonAtMs after its
// window shows, when `byButton`) and floods its push port until the waiting
// room is full and pushes are under way. Empty when done, else what failed.
inline QString startFlooded(PushProgram &run, kivsim::SimPushHolders &flood, bool byButton)
{
    if (byButton)
        run.moreSwitches << QStringLiteral("KIV_TEST_CLICK=btnClose@%1").arg(kCloseButtonAtMs);
    if (!run.start(kProgramFiles))
        return QStringLiteral("the program did not start");
    if (!run.running([&] { return run.heart.reportCount() >= 1; }, 30000))
        return QStringLiteral("no heartbeat:\n") + run.out.right(3000);
    if (!flood.start(plan(run.heart.lastPushFilePort().toUShort())))
        return QStringLiteral("the flood did not start");
    if (!run.running([&] { return run.out.contains(roomFullLine()) && !partFiles(run.outDir).isEmpty(); }, 20000))
        return QStringLiteral("the room never filled:\n") + run.out.right(3000);
    if (run.program->state() != QProcess::Running || run.out.contains(closeLine()))
        return QStringLiteral("closed before the room was full");
    return QString();
}

} // namespace pushFlood

#endif // PUSHFLOOD_H
