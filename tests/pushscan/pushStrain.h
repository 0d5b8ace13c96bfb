#ifndef PUSHSCAN_PUSHSTRAIN_H
#define PUSHSCAN_PUSHSTRAIN_H

// The device's own pushes while other connections from its address press on
// the push host (kivsim::SimPushHolders): a few pushes at a steady pace, each
// to be stored within 15 s, and for some attacks a large push at a LAN's
// speed among them. Shared by the runs against kiv-pushhost and against
// KivScanner, which keep the program's own deadlines, and by the benchmark
// that runs the same attacks for longer (bench/pushstrainbench).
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
#include <sys/resource.h>
#include <vector>

namespace pushStrain {

constexpr int kStoreWithinMs = 15000;
constexpr qint64 kGiB = qint64(1) << 30;
// A push at a LAN's speed: half a minute in the benchmark's forms, a
// quarter minute in the tests' (as long as the device's own pushes go on
// beside it; peers that cut it did so within seconds).
constexpr qint64 kLanPushBytes = 30 * 1000 * 1000;
constexpr qint64 kTestLanPushBytes = 15 * 1000 * 1000;

struct Case
{
    const char *name;
    kivsim::SimHoldPlan::Mode mode;
    int connections;
    int dripEveryMs = 5000;
    int dripBytes = 1;
    qint64 announcedBytes = 100 << 20;
    // SlowFile: file bytes at this steady rate instead of the drips.
    qint64 bytesPerSecond = 0;
    // The host runs with this limit of open files; 0: this process's.
    rlim_t fileLimit = 0;
    // A push of this many bytes at a LAN's speed (LanPush) among the
    // holders; 0: none.
    qint64 lanPushBytes = 0;
    // The device's own pushes of pushBytes each, one every everyMs; of them
    // mustStore (all when negative) within kStoreWithinMs, and every one by
    // the end.
    int pushes = 6;
    int everyMs = 3000;
    int pushBytes = 20000;
    int mustStore = -1;

    Case &drip(int everyMsValue, int bytes)
    {
        dripEveryMs = everyMsValue;
        dripBytes = bytes;
        return *this;
    }
    Case &announce(qint64 bytes)
    {
        announcedBytes = bytes;
        return *this;
    }
    Case &rate(qint64 perSecond)
    {
        bytesPerSecond = perSecond;
        return *this;
    }
    Case &limit(rlim_t files)
    {
        fileLimit = files;
        return *this;
    }
    Case &lanPush(qint64 bytes = kLanPushBytes)
    {
        lanPushBytes = bytes;
        return *this;
    }
    Case &schedule(int count, int every, int bytes, int must)
    {
        pushes = count;
        everyMs = every;
        pushBytes = bytes;
        mustStore = must;
        return *this;
    }
    int mustStoreInTime() const { return mustStore < 0 ? pushes : mustStore; }
    // Peers that together send this much measure the host's throughput.
    bool heavy() const { return bytesPerSecond * connections >= 4 * 1000 * 1000; }
};

// Whether this build runs under a sanitizer: a host several times slower,
// too slow for peers that send 16 MB/s and more together on a shared
// machine, which the heavy cases are about.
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

// Attacks that try to hold every receiver, with `flood` connections that
// send one byte and then nothing.
inline std::vector<Case> holderCases(int flood)
{
    using Mode = kivsim::SimHoldPlan::Mode;
    // Just above the pace below which a receiver gives way.
    constexpr qint64 kAbovePace = 270 * 1024;
    return {
        Case{"JunkDrippers", Mode::Junk, 20},
        Case{"SlowFileDrippers", Mode::SlowFile, 16},
        Case{"SilentReconnecters", Mode::Silent, 16},
        // A valid header for 1 GiB, then 20 KiB every 4 s: more than the
        // minimum rate, 58 hours for the whole file.
        Case{"GiBHeaderDrippers", Mode::SlowFile, 16}.drip(4000, 20 * 1024).announce(kGiB),
        // One junk byte, then nothing for longer than the run, under the
        // usual limit of open files.
        Case{"OneByteHolders", Mode::Junk, flood}.drip(3600 * 1000, 1).announce(0).limit(1024),
        // A valid header for 1 GiB, then a steady rate above the pace: each
        // would hold its place for an hour; a push at a LAN's speed goes on
        // among them.
        Case{"Steady270KiBps16", Mode::SlowFile, 16}.announce(kGiB).rate(kAbovePace).lanPush(kTestLanPushBytes),
        Case{"Steady270KiBps64", Mode::SlowFile, 64}.announce(kGiB).rate(kAbovePace).lanPush(kTestLanPushBytes),
        Case{"Steady1MBps16", Mode::SlowFile, 16}.announce(kGiB).rate(1000 * 1000).lanPush(kTestLanPushBytes),
    };
}

// Peers that announce a small file and then send it slowly, so that each
// would end soon if it were sent whole: places are shared by what peers do,
// not by what they announce. With 16 places (a limit of 256 open files) or
// 256 (1024).
inline std::vector<Case> placeCases()
{
    using Mode = kivsim::SimHoldPlan::Mode;
    return {
        // A push at a LAN's speed among them is never cut for them.
        Case{"Limit256Peers17Announce4KBAt1KBps", Mode::SlowFile, 17}
            .announce(4096)
            .rate(1024)
            .limit(256)
            .lanPush(kTestLanPushBytes),
        Case{"Limit1024Peers300Announce4KBAt1KBps", Mode::SlowFile, 300}
            .announce(4096)
            .rate(1024)
            .limit(1024)
            .lanPush(kTestLanPushBytes),
        // The device's small pushes, just larger than theirs, are not kept
        // waiting for them.
        Case{"Limit256Peers64Announce999BAt200Bps", Mode::SlowFile, 64}
            .announce(999)
            .rate(200)
            .limit(256)
            .schedule(20, 1500, 1000, 18),
    };
}

inline QByteArray sha256Of(const QString &path)
{
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return f.open(QIODevice::ReadOnly) && hash.addData(&f) ? hash.result() : QByteArray();
}

// A device on a LAN sending a file at a little over 1 MB/s, watched as it
// goes: it must land whole, and nothing may stand under its name before it
// is complete.
class LanPush
{
public:
    static constexpr int kPieceBytes = 105000; // every 100 ms: a little over 1 MB/s
    static constexpr int kPieceDelayMs = 100;
    static constexpr int kLookEveryMs = 50;
    static QString name() { return QStringLiteral("large.pdf"); }

    explicit LanPush(qint64 bytes) : fileBytes(bytes) {}

    // How long it may take: at half its speed, and a minute more for a
    // place among the holders.
    int withinMs() const { return int(fileBytes / (kPieceBytes / 2) * kPieceDelayMs) + 60000; }

    // Writes the file to push; false when it cannot.
    bool prepare()
    {
        if (!source.isValid())
            return false;
        QFile f(sourcePath());
        if (!f.open(QIODevice::WriteOnly))
            return false;
        QByteArray block(1 << 20, '\0');
        for (qint64 written = 0; written < fileBytes; written += block.size()) {
            for (int i = 0; i < block.size(); ++i)
                block[i] = char((written / block.size() * 131 + i * 7) & 0xFF);
            const qint64 n = qMin<qint64>(block.size(), fileBytes - written);
            if (f.write(block.constData(), n) != n)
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
        if (page.exists() && page.size() != fileBytes)
            partialUnderItsName = true;
        for (const QFileInfo &hidden : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
            if (hidden.fileName().startsWith(QLatin1Char('.')) && hidden.size() <= fileBytes)
                largestHidden = qMax(largestHidden, hidden.size());
        if (landedMs < 0 && page.exists() && page.size() == fileBytes)
            landedMs = clock.elapsed();
        return landedMs >= 0;
    }

    bool landedWhole() const { return landedMs >= 0 && sha256Of(stored) == sha256Of(sourcePath()); }

    void print() const
    {
        std::printf("LAN-speed push: %lld bytes %s in %lld ms (%.2f MB/s)\n", static_cast<long long>(fileBytes),
                    landedMs >= 0 ? "stored" : "not stored", static_cast<long long>(landedMs),
                    landedMs > 0 ? fileBytes / 1000.0 / landedMs : 0.0);
    }

    const qint64 fileBytes;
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
    bool ran = false;
    kivsim::SimPushScheduleResult pushes;
    // The device's pushes that stood whole under their names at the end.
    int storedAtEnd = 0;
    kivsim::SimHoldResult holders;
    // With a LAN push: it stood whole under its name, when, and whether
    // anything partial did before.
    bool lanLandedWhole = false;
    qint64 lanLandedMs = -1;
    bool lanPartialUnderItsName = false;
    // Entries in the output folder other than the device's stored pushes,
    // once every holder has gone: a partial file left under a page name, or
    // a temporary file not cleared away.
    QStringList strays;
};

// What did not hold in a run of `c`; empty when everything did.
inline QStringList shortfalls(const Case &c, const Outcome &o)
{
    QStringList why;
    if (!o.ran)
        return {QStringLiteral("the run could not start")};
    if (o.pushes.pushes.size() != c.pushes)
        why << QStringLiteral("%1 of %2 pushes ran").arg(o.pushes.pushes.size()).arg(c.pushes);
    if (o.pushes.stored() < c.mustStoreInTime())
        why << QStringLiteral("%1 of %2 pushes stored within %3 ms, %4 wanted")
                   .arg(o.pushes.stored())
                   .arg(c.pushes)
                   .arg(kStoreWithinMs)
                   .arg(c.mustStoreInTime());
    if (o.storedAtEnd != c.pushes)
        why << QStringLiteral("%1 of %2 pushes stored by the end").arg(o.storedAtEnd).arg(c.pushes);
    if (o.holders.opened < c.connections)
        why << QStringLiteral("the holders opened only %1 connections").arg(o.holders.opened);
    if (!o.strays.isEmpty())
        why << QStringLiteral("left under a page name, or not cleared away: ") + o.strays.join(QLatin1Char(' '));
    if (c.lanPushBytes > 0 && !o.lanLandedWhole)
        why << QStringLiteral("the push at a LAN's speed was not stored whole");
    if (c.lanPushBytes > 0 && o.lanPartialUnderItsName)
        why << QStringLiteral("the push at a LAN's speed stood under its name before it was complete");
    return why;
}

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

inline int storedPushes(const kivsim::SimPushSchedulePlan &plan)
{
    int stored = 0;
    for (int i = 0; i < plan.pushes; ++i) {
        QFile f(QDir(plan.outDir).filePath(kivsim::SimPushSchedule::fileName(plan, i)));
        stored += f.open(QIODevice::ReadOnly) && f.readAll() == kivsim::SimPushSchedule::fileBytes(plan, i);
    }
    return stored;
}

// `running(done, timeoutMs)` runs the caller's event loop (which reads the
// host's output) until done() holds or the time is up.
template <typename Running>
Outcome run(quint16 port, const QString &outDir, const Case &c, Running running)
{
    Outcome o;
    LanPush lan(c.lanPushBytes);
    if (c.lanPushBytes > 0 && !lan.prepare())
        return o;
    const int scheduleMs = (c.pushes - 1) * c.everyMs + kStoreWithinMs;
    const int runMs = qMax(scheduleMs, c.lanPushBytes > 0 ? lan.withinMs() : 0);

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
    hold.runMs = runMs + 30000;
    kivsim::SimPushHolders holders;
    QElapsedTimer held;
    held.start();
    if (!holders.start(hold))
        return o;
    o.ran = true;
    // The holders take their places before the device pushes.
    running([&] { return holders.openNow() >= c.connections; }, 5000);
    if (c.lanPushBytes > 0)
        lan.start(port, outDir);

    kivsim::SimPushSchedulePlan plan;
    plan.port = port;
    plan.outDir = outDir;
    plan.pushes = c.pushes;
    plan.everyMs = c.everyMs;
    plan.fileBytes = c.pushBytes;
    plan.storeWithinMs = kStoreWithinMs;
    kivsim::SimPushSchedule schedule;
    schedule.start(plan);
    running([&] { return schedule.isFinished() && (c.lanPushBytes == 0 || lan.look() || lan.device.isFinished()); },
            runMs + 30000);
    // The device has sent every byte: the host stores the file at once.
    if (c.lanPushBytes > 0)
        running([&] { return lan.look(); }, 10000);
    // Pushes not stored in time may still be on their way.
    running([&] { return storedPushes(plan) == plan.pushes; }, kStoreWithinMs);
    holders.stop();
    const qint64 heldMs = held.elapsed();
    running([&] { return holders.isFinished(); }, 10000);

    o.pushes = schedule.result();
    o.storedAtEnd = storedPushes(plan);
    o.holders = holders.result();
    if (c.lanPushBytes > 0) {
        lan.device.wait(10000);
        lan.print();
        o.lanLandedWhole = lan.landedWhole();
        o.lanLandedMs = lan.landedMs;
        o.lanPartialUnderItsName = lan.partialUnderItsName;
    }
    // The host clears what the holders' connections left once it sees them
    // closed.
    running([&] { return strayEntries(outDir, plan).isEmpty(); }, 10000);
    o.strays = strayEntries(outDir, plan);
    std::printf("%s: %d of %d pushes stored within %d ms (%d by the end), first in %lld ms, slowest in %lld ms; "
                "holders opened %d connections, %d closed by the host, sent %.1f MB (%.0f KiB/s for each of the %d)\n",
                c.name, o.pushes.stored(), c.pushes, kStoreWithinMs, o.storedAtEnd,
                static_cast<long long>(o.pushes.pushes.value(0).storedMs),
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
    std::fflush(stdout);
    return o;
}

} // namespace pushStrain

#endif
