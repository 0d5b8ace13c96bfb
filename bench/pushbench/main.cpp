// kiv-pushbench: the simulated device pushes one large file into kiv-pushhost
// (the program's push receiver, a separate process so its memory is its own)
// and the time until the host reports the file is compared with a plain
// loopback copy of the same bytes into a file, made durable as the host
// makes a pushed file. The host's peak memory is
// read for a small and a large push. Each push goes into a host of its own;
// the three are interleaved run by run after a warm-up run of each, and every
// figure is the median of the runs with the smallest and largest.
// With --peers, the host also takes a small push while that many connections
// from the device's address each announce 1 GiB and then send at a steady
// rate (each keeping a place of its own), against the same push into an idle
// host: the time until it is stored and the host's peak memory.
//
//   kiv-pushbench [--mb 200] [--small-mb 20] [--repeat 3]
//                 [--peers 64 [--peer-rate 1000000] [--peer-seconds 20]]
#include "peakRss.h"
#include "rawcopy.h"
#include "runStats.h"
#include "simchildoutput.h"
#include "simpushclient.h"
#include "simpushholders.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kWaitMs = 120000;

bool makeFile(const QString &path, qint64 bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 left = bytes; left > 0; left -= block.size()) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        if (f.write(block.constData(), qMin<qint64>(left, block.size())) < 0)
            return false;
    }
    return true;
}

// One contender's runs: times in ms and, for pushes, the host's peak memory.
struct Runs
{
    QVector<double> ms;
    QVector<double> peakMiB;
    QVector<double> peerKiBps; // what each pressing peer kept, on average
};

// Connections that press the host while a push is timed: each announces
// 1 GiB and then sends `rate` bytes a second, for `seconds` before the push.
struct Peers
{
    int count = 0;
    qint64 rate = 0;
    int seconds = 0;
};

// Pushes `file` once into a fresh host, `peers` pressing it, and records the
// time until the host reports it, and the host's peak memory; false on any
// failure.
bool timePush(const QString &file, const QString &out, Runs *runs, const Peers &peers = Peers())
{
    QProcess host;
    // A pressed host logs every connection; only its lines matter here.
    host.setStandardErrorFile(QProcess::nullDevice());
    host.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kiv-pushhost"),
               {QStringLiteral("--out"), out, QStringLiteral("--no-heart"), QStringLiteral("--lifetime"),
                QStringLiteral("900")});
    const quint16 port = quint16(kivsim::waitForChildLine(host, "LISTEN ", 10000).toUInt());
    if (!port) {
        std::fprintf(stderr, "kiv-pushhost did not start\n");
        return false;
    }
    kivsim::SimPushHolders holders;
    QElapsedTimer pressing;
    pressing.start();
    if (peers.count > 0) {
        kivsim::SimHoldPlan hold;
        hold.port = port;
        hold.mode = kivsim::SimHoldPlan::Mode::SlowFile;
        hold.connections = peers.count;
        hold.announcedBytes = qint64(1) << 30;
        hold.bytesPerSecond = peers.rate;
        hold.runMs = peers.seconds * 1000 + kWaitMs;
        if (!holders.start(hold)) {
            std::fprintf(stderr, "the peers could not start\n");
            return false;
        }
        QThread::msleep(quint64(peers.seconds) * 1000);
        if (holders.openNow() < peers.count) {
            std::fprintf(stderr, "only %d of %d peers hold a connection\n", holders.openNow(), peers.count);
            return false;
        }
    }
    kivsim::SimPushPlan plan;
    plan.port = port;
    plan.json = kivsim::SimPushPlan::fileNameJson(QStringLiteral("bench.pdf"));
    plan.filePath = file;
    kivsim::SimPushClient device;
    QElapsedTimer clock;
    clock.start();
    device.start(plan);
    const QString path = QString::fromUtf8(kivsim::waitForChildLine(host, "PUSH ", kWaitMs));
    const double ms = clock.nsecsElapsed() / 1e6;
    device.wait(kWaitMs);
    const bool ok = !path.isEmpty() && QFileInfo(path).size() == QFileInfo(file).size();
    if (!ok)
        std::fprintf(stderr, "push failed: %s\n", qPrintable(device.result().error));
    QFile::remove(path);
    if (runs && ok) {
        runs->ms << ms;
        runs->peakMiB << peakRssMiB(host.processId());
    }
    holders.stop();
    const double pressedMs = pressing.elapsed();
    holders.wait(10000);
    if (runs && ok && peers.count > 0)
        runs->peerKiBps << holders.result().bytesSent / 1024.0 / (pressedMs / 1000.0) / peers.count;
    host.terminate();
    host.waitForFinished(10000);
    return ok;
}

bool timeRawCopy(const QString &folder, const QString &raw, qint64 bytes, Runs *runs)
{
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--raw-serve"), folder});
    const quint16 port = quint16(kivsim::waitForChildLine(server, "PORT ", 10000).toUInt());
    QElapsedTimer clock;
    clock.start();
    // The host makes each pushed file durable before it takes its name; so
    // does the plain copy.
    const qint64 copied = port ? RawCopy::receive(port, raw, bytes, RawCopy::Finish::SyncThenClose) : -1;
    const double ms = clock.nsecsElapsed() / 1e6;
    server.waitForFinished(10000);
    QDir(raw).removeRecursively();
    QDir().mkpath(raw);
    if (copied != bytes) {
        std::fprintf(stderr, "plain copy failed\n");
        return false;
    }
    if (runs)
        runs->ms << ms;
    return true;
}

// Throughputs in MiB/s of runs that moved `bytes` each.
QVector<double> mibPerSecond(qint64 bytes, const QVector<double> &ms)
{
    QVector<double> rates;
    for (const double m : ms)
        rates << (m > 0 ? (double(bytes) / (1024.0 * 1024.0)) / (m / 1000.0) : 0.0);
    return rates;
}

// The small push among `peers` against the same push into an idle host.
bool pressedPush(const QString &file, const QString &out, int repeats, const Peers &peers)
{
    const qint64 bytes = QFileInfo(file).size();
    std::printf("among peers:     %d connections, each a 1 GiB header and then %lld bytes/s, %d s before a %lld "
                "MiB push\n",
                peers.count, static_cast<long long>(peers.rate), peers.seconds, static_cast<long long>(bytes >> 20));
    Runs pressed, idle;
    if (!runInterleaved(repeats, {[&] { return timePush(file, out, &pressed, peers); },
                                  [&] { return timePush(file, out, &idle); }}))
        return false;
    std::printf("machine after:   %s\n", qPrintable(machineLoad()));
    std::printf("peers kept:      %s KiB/s each\n", qPrintable(spreadText(spreadOf(pressed.peerKiBps), "%.0f")));
    std::printf("push stored in:  %s ms among the peers, %s ms into an idle host\n",
                qPrintable(spreadText(spreadOf(pressed.ms), "%.0f")), qPrintable(spreadText(spreadOf(idle.ms), "%.0f")));
    const double growth = spreadOf(pressed.peakMiB).median - spreadOf(idle.peakMiB).median;
    std::printf("host peak RSS:   %s MiB among the peers, %s MiB idle\n",
                qPrintable(spreadText(spreadOf(pressed.peakMiB))), qPrintable(spreadText(spreadOf(idle.peakMiB))));
    std::printf("per peer:        %+.0f KiB (medians; target: within 1 MiB): %s\n", growth * 1024 / peers.count,
                verdict(growth <= peers.count));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption mbOpt(QStringLiteral("mb"), QStringLiteral("Size of the large push in MiB."), QStringLiteral("mib"), QStringLiteral("200"));
    const QCommandLineOption smallOpt(QStringLiteral("small-mb"), QStringLiteral("Size of the small push in MiB."), QStringLiteral("mib"), QStringLiteral("20"));
    const QCommandLineOption repeatOpt(QStringLiteral("repeat"), QStringLiteral("Interleaved runs of each measurement; the median counts."), QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption rawServe(QStringLiteral("raw-serve"), QStringLiteral("Internal: serve a folder raw."), QStringLiteral("folder"));
    const QCommandLineOption peersOpt(QStringLiteral("peers"), QStringLiteral("Also time a small push among this many steady peers."), QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption peerRateOpt(QStringLiteral("peer-rate"), QStringLiteral("Bytes per second of each peer."), QStringLiteral("bytes"), QStringLiteral("1000000"));
    const QCommandLineOption peerSecondsOpt(QStringLiteral("peer-seconds"), QStringLiteral("How long the peers press before the push."), QStringLiteral("s"), QStringLiteral("20"));
    parser.addOptions({mbOpt, smallOpt, repeatOpt, rawServe, peersOpt, peerRateOpt, peerSecondsOpt});
    parser.process(app);
    if (parser.isSet(rawServe))
        return RawCopy::serve(parser.value(rawServe));

    const qint64 large = qint64(qBound(1, parser.value(mbOpt).toInt(), 1000)) << 20;
    const qint64 small = qint64(qBound(1, parser.value(smallOpt).toInt(), 1000)) << 20;
    const int repeats = qBound(1, parser.value(repeatOpt).toInt(), 20);

    QTemporaryDir work;
    const QString smallDir = work.filePath(QStringLiteral("small")), largeDir = work.filePath(QStringLiteral("large"));
    const QString out = work.filePath(QStringLiteral("out")), raw = work.filePath(QStringLiteral("raw"));
    for (const QString &d : {smallDir, largeDir, out, raw})
        QDir().mkpath(d);
    const QString smallFile = QDir(smallDir).filePath(QStringLiteral("page.pdf"));
    const QString largeFile = QDir(largeDir).filePath(QStringLiteral("page.pdf"));
    if (!makeFile(smallFile, small) || !makeFile(largeFile, large)) {
        std::fprintf(stderr, "cannot write the files to push\n");
        return 1;
    }

    Runs smallPush, largePush, plainCopy;
    std::printf("push:            %lld MiB in one file (and %lld MiB for the memory), %d interleaved runs\n",
                static_cast<long long>(large >> 20), static_cast<long long>(small >> 20), repeats);
    std::printf("machine before:  %s\n", qPrintable(machineLoad()));
    // A first run of each warms the caches; it is not counted.
    if (!timePush(largeFile, out, nullptr) || !timePush(smallFile, out, nullptr)
        || !timeRawCopy(largeDir, raw, large, nullptr))
        return 1;
    if (!runInterleaved(repeats, {[&] { return timePush(largeFile, out, &largePush); },
                                  [&] { return timePush(smallFile, out, &smallPush); },
                                  [&] { return timeRawCopy(largeDir, raw, large, &plainCopy); }}))
        return 1;
    std::printf("machine after:   %s\n", qPrintable(machineLoad()));

    const QVector<double> pushed = mibPerSecond(large, largePush.ms), copied = mibPerSecond(large, plainCopy.ms);
    std::printf("push receive:    %s MiB/s; time %s ms\n", qPrintable(spreadText(spreadOf(pushed))),
                qPrintable(spreadText(spreadOf(largePush.ms), "%.0f")));
    std::printf("plain copy:      %s MiB/s; time %s ms\n", qPrintable(spreadText(spreadOf(copied))),
                qPrintable(spreadText(spreadOf(plainCopy.ms), "%.0f")));
    const Spread share = scaled(spreadOf(runRatios(pushed, copied)), 100);
    std::printf("push / plain:    %s %% run by run (target >= 80 %%): %s\n", qPrintable(spreadText(share, "%.0f")),
                verdict(share.median >= 80));
    const double smallPeak = spreadOf(smallPush.peakMiB).median, largePeak = spreadOf(largePush.peakMiB).median;
    std::printf("host peak RSS:   %s MiB after %lld MiB; %s MiB after %lld MiB\n",
                qPrintable(spreadText(spreadOf(smallPush.peakMiB))), static_cast<long long>(small >> 20),
                qPrintable(spreadText(spreadOf(largePush.peakMiB))), static_cast<long long>(large >> 20));
    std::printf("host peak growth: %+.1f MiB (medians; target: within 10 MiB): %s\n", largePeak - smallPeak,
                verdict(qAbs(largePeak - smallPeak) <= 10));

    Peers peers;
    peers.count = qBound(0, parser.value(peersOpt).toInt(), kivsim::SimPushHolders::kMaxConnections);
    peers.rate = qBound<qint64>(1, parser.value(peerRateOpt).toLongLong(), kivsim::SimPushHolders::kMaxBytesPerSecond);
    peers.seconds = qBound(1, parser.value(peerSecondsOpt).toInt(), 600);
    return peers.count > 0 && !pressedPush(smallFile, out, repeats, peers) ? 1 : 0;
}
