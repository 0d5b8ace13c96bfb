#ifndef PUSHSCAN_PUSHSTRAIN_H
#define PUSHSCAN_PUSHSTRAIN_H

// The device's own pushes while other connections from its address press on
// the push host (kivsim::SimPushHolders): ten pushes, one every 4 s, each to
// be stored within 15 s, and for some attacks a large push at a LAN's speed
// among them. Shared by the runs against kiv-pushhost and against
// KivScanner, which keep the program's own deadlines.
#include "simpushclient.h"
#include "simpushholders.h"
#include "simpushschedule.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <ostream>
#include <vector>

namespace pushStrain {

constexpr int kPushes = 10;
constexpr int kEveryMs = 4000;
constexpr int kStoreWithinMs = 15000;
constexpr int kRunMs = kPushes * kEveryMs + kStoreWithinMs;
// Of the ten, this many must be stored in time.
constexpr int kMustStore = kPushes;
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
    // SlowFile: file bytes at this steady rate instead of the drips.
    qint64 bytesPerSecond = 0;
    // A large push at a LAN's speed (LanPush) among the holders.
    bool lanPush = false;
};

// Whether this build runs under a sanitizer: a host several times slower,
// too slow for peers that send 16 MB/s and more together on a shared
// machine, which the steady cases are about.
constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__)
    true;
#else
    false;
#endif

inline void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

// The attacks, with `flood` connections that send one byte and then
// nothing.
inline std::vector<Case> cases(int flood)
{
    constexpr qint64 kGiB = qint64(1) << 30;
    // Just above the pace below which a receiver gave way before.
    constexpr qint64 kAbovePace = 270 * 1024;
    return {
        {"JunkDrippers", kivsim::SimHoldPlan::Mode::Junk, 20},
        {"SlowFileDrippers", kivsim::SimHoldPlan::Mode::SlowFile, 16},
        {"SilentReconnecters", kivsim::SimHoldPlan::Mode::Silent, 16},
        // A valid header for 1 GiB, then 20 KiB every 4 s: more than the
        // minimum rate, 58 hours for the whole file.
        {"GiBHeaderDrippers", kivsim::SimHoldPlan::Mode::SlowFile, 16, 4000, 20 * 1024, kGiB},
        // One junk byte, then nothing for longer than the run.
        {"OneByteHolders", kivsim::SimHoldPlan::Mode::Junk, flood, 3600 * 1000, 1, 0, true},
        // A valid header for 1 GiB, then a steady rate above the pace: each
        // would hold its place for an hour; a 200 MiB push at 1.05 MB/s
        // goes on among them.
        {"Steady270KiBps16", kivsim::SimHoldPlan::Mode::SlowFile, 16, 5000, 1, kGiB, false, kAbovePace, true},
        {"Steady270KiBps64", kivsim::SimHoldPlan::Mode::SlowFile, 64, 5000, 1, kGiB, false, kAbovePace, true},
        {"Steady1MBps16", kivsim::SimHoldPlan::Mode::SlowFile, 16, 5000, 1, kGiB, false, 1000 * 1000, true},
    };
}

inline QByteArray sha256Of(const QString &path)
{
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return f.open(QIODevice::ReadOnly) && hash.addData(&f) ? hash.result() : QByteArray();
}

// A device on a LAN sending a 200 MiB file at a little over 1 MB/s (three
// minutes and more), watched as it goes: it must land whole, and nothing may
// stand under its name before it is complete.
class LanPush
{
public:
    static constexpr qint64 kFileBytes = qint64(200) << 20;
    static constexpr int kPieceBytes = 105000; // every 100 ms: a little over 1 MB/s
    static constexpr int kPieceDelayMs = 100;
    static constexpr int kWithinMs = 300000;
    static constexpr int kLookEveryMs = 50;
    static QString name() { return QStringLiteral("large.pdf"); }

    // Writes the file to push; false when it cannot.
    bool prepare()
    {
        if (!source.isValid())
            return false;
        QFile f(sourcePath());
        if (!f.open(QIODevice::WriteOnly))
            return false;
        QByteArray block(1 << 20, '\0');
        for (qint64 written = 0; written < kFileBytes; written += block.size()) {
            for (int i = 0; i < block.size(); ++i)
                block[i] = char((written / block.size() * 131 + i * 7) & 0xFF);
            if (f.write(block) != block.size())
                return false;
        }
        return true;
    }

    bool start(quint16 port, const QString &outDir)
    {
        stored = QDir(outDir).filePath(name());
        folder = outDir;
        kivsim::SimPushPlan plan;
        plan.port = port;
        plan.json = kivsim::SimPushPlan::fileNameJson(name());
        plan.filePath = sourcePath();
        plan.pieces = {kPieceBytes};
        plan.pieceDelayMs = kPieceDelayMs;
        clock.start();
        return device.start(plan);
    }

    // Looks at the output folder; true once the file stands whole under its
    // name (the host names it only then).
    bool look()
    {
        if (landedMs >= 0 || (lastLook.isValid() && lastLook.elapsed() < kLookEveryMs))
            return landedMs >= 0;
        lastLook.start();
        const QFileInfo page(stored);
        if (page.exists() && page.size() != kFileBytes)
            partialUnderItsName = true;
        for (const QFileInfo &hidden : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
            if (hidden.fileName().startsWith(QLatin1Char('.')) && hidden.size() <= kFileBytes)
                largestHidden = qMax(largestHidden, hidden.size());
        if (landedMs < 0 && page.exists() && page.size() == kFileBytes)
            landedMs = clock.elapsed();
        return landedMs >= 0;
    }

    bool landedWhole() const { return landedMs >= 0 && sha256Of(stored) == sha256Of(sourcePath()); }

    void print() const
    {
        std::printf("LAN-speed push: %lld bytes %s in %lld ms (%.2f MB/s)\n", static_cast<long long>(kFileBytes),
                    landedMs >= 0 ? "stored" : "not stored", static_cast<long long>(landedMs),
                    landedMs > 0 ? kFileBytes / 1000.0 / landedMs : 0.0);
    }

    kivsim::SimPushClient device;
    QString stored;
    qint64 landedMs = -1;
    bool partialUnderItsName = false;
    // The largest hidden file seen: the push under its temporary name.
    qint64 largestHidden = 0;

private:
    QString sourcePath() const { return source.filePath(name()); }

    QTemporaryDir source;
    QString folder;
    QElapsedTimer clock;
    QElapsedTimer lastLook;
};

struct Outcome
{
    kivsim::SimPushScheduleResult pushes;
    kivsim::SimHoldResult holders;
    // With Case::lanPush: the large push stood whole under its name in
    // time, and nothing partial did before.
    bool lanLandedWhole = false;
    bool lanPartialUnderItsName = false;
    // Entries in the output folder other than the device's stored pushes,
    // once every holder has gone: a partial file left under a page name, or
    // a temporary file not cleared away.
    QStringList strays;
};

// Entries in `outDir` that are not the schedule's pushes (nor the large
// push).
inline QStringList strayEntries(const QString &outDir, const kivsim::SimPushSchedulePlan &plan)
{
    QStringList strays;
    const QStringList names =
        QDir(outDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        bool push = name == LanPush::name();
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
    hold.bytesPerSecond = c.bytesPerSecond;
    hold.reconnect = true;
    hold.runMs = (c.lanPush ? LanPush::kWithinMs : kRunMs) + 30000;
    LanPush lan;
    if (c.lanPush && !lan.prepare())
        return Outcome();
    kivsim::SimPushHolders holders;
    QElapsedTimer held;
    held.start();
    holders.start(hold);
    // The holders take their places before the device pushes.
    running([&] { return holders.openNow() >= c.connections; }, 5000);
    if (c.lanPush)
        lan.start(port, outDir);

    kivsim::SimPushSchedulePlan plan;
    plan.port = port;
    plan.outDir = outDir;
    plan.pushes = kPushes;
    plan.everyMs = kEveryMs;
    plan.storeWithinMs = kStoreWithinMs;
    kivsim::SimPushSchedule schedule;
    schedule.start(plan);
    running([&] { return schedule.isFinished() && (!c.lanPush || lan.look() || lan.device.isFinished()); },
            (c.lanPush ? LanPush::kWithinMs : kRunMs) + 30000);
    // The device has sent every byte: the host stores the file at once.
    if (c.lanPush)
        running([&] { return lan.look(); }, 10000);
    holders.stop();
    const qint64 heldMs = held.elapsed();
    running([&] { return holders.isFinished(); }, 10000);

    Outcome o;
    o.pushes = schedule.result();
    o.holders = holders.result();
    if (c.lanPush) {
        lan.device.wait(10000);
        lan.print();
        o.lanLandedWhole = lan.landedWhole();
        o.lanPartialUnderItsName = lan.partialUnderItsName;
    }
    // The host clears what the holders' connections left once it sees them
    // closed.
    running([&] { return strayEntries(outDir, plan).isEmpty(); }, 10000);
    o.strays = strayEntries(outDir, plan);
    std::printf("%s: %d of %d pushes stored, first in %lld ms, slowest in %lld ms; holders opened %d "
                "connections, %d closed by the host, sent %.1f MB (%.0f KiB/s for each of the %d)\n",
                c.name, o.pushes.stored(), kPushes, static_cast<long long>(o.pushes.pushes.value(0).storedMs),
                static_cast<long long>(o.pushes.slowestStoreMs()), o.holders.opened, o.holders.closedByPeer,
                o.holders.bytesSent / 1e6, o.holders.bytesSent / 1024.0 / qMax<qint64>(1, heldMs) * 1000 / c.connections,
                c.connections);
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
