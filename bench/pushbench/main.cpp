// kiv-pushbench: the simulated device pushes one large file into kiv-pushhost
// (the program's push receiver, a separate process so its memory is its own)
// and the time until the host reports the file is compared with a plain
// loopback copy of the same bytes into a file. The host's peak memory is
// read for a small and a large push.
//
//   kiv-pushbench [--mb 200] [--small-mb 20] [--repeat 3]
#include "peakRss.h"
#include "rawcopy.h"
#include "simchildoutput.h"
#include "simpushclient.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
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

struct PushFigures
{
    qint64 bestMs = -1;
    double peakMiB = -1;
};

// Pushes `file` `repeats` times into one host; false on any failure.
bool timePushes(const QString &file, const QString &out, int repeats, PushFigures *figures)
{
    QProcess host;
    host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    host.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kiv-pushhost"),
               {QStringLiteral("--out"), out, QStringLiteral("--no-heart"), QStringLiteral("--lifetime"),
                QStringLiteral("900")});
    const quint16 port = quint16(kivsim::waitForChildLine(host, "LISTEN ", 10000).toUInt());
    if (!port) {
        std::fprintf(stderr, "kiv-pushhost did not start\n");
        return false;
    }
    const qint64 bytes = QFileInfo(file).size();
    bool ok = true;
    for (int run = 0; run < repeats && ok; ++run) {
        kivsim::SimPushPlan plan;
        plan.port = port;
        plan.json = kivsim::SimPushPlan::fileNameJson(QStringLiteral("bench.pdf"));
        plan.filePath = file;
        kivsim::SimPushClient device;
        QElapsedTimer clock;
        clock.start();
        device.start(plan);
        const QString path = QString::fromUtf8(kivsim::waitForChildLine(host, "PUSH ", kWaitMs));
        const qint64 ms = clock.elapsed();
        device.wait(kWaitMs);
        ok = !path.isEmpty() && QFileInfo(path).size() == bytes;
        if (!ok)
            std::fprintf(stderr, "push failed: %s\n", qPrintable(device.result().error));
        QFile::remove(path);
        figures->bestMs = figures->bestMs < 0 ? ms : qMin(figures->bestMs, ms);
    }
    figures->peakMiB = peakRssMiB(host.processId());
    host.terminate();
    host.waitForFinished(10000);
    return ok;
}

qint64 timeRawCopy(const QString &folder, const QString &raw, qint64 bytes)
{
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--raw-serve"), folder});
    const quint16 port = quint16(kivsim::waitForChildLine(server, "PORT ", 10000).toUInt());
    QElapsedTimer clock;
    clock.start();
    const qint64 copied = port ? RawCopy::receive(port, raw, bytes) : -1;
    const qint64 ms = clock.elapsed();
    server.waitForFinished(10000);
    QDir(raw).removeRecursively();
    QDir().mkpath(raw);
    return copied == bytes ? ms : -1;
}

double mibPerSecond(qint64 bytes, qint64 ms)
{
    return ms > 0 ? (double(bytes) / (1024.0 * 1024.0)) / (double(ms) / 1000.0) : 0.0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption mbOpt(QStringLiteral("mb"), QStringLiteral("Size of the large push in MiB."), QStringLiteral("mib"), QStringLiteral("200"));
    const QCommandLineOption smallOpt(QStringLiteral("small-mb"), QStringLiteral("Size of the small push in MiB."), QStringLiteral("mib"), QStringLiteral("20"));
    const QCommandLineOption repeatOpt(QStringLiteral("repeat"), QStringLiteral("Runs of each measurement; the best counts."), QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption rawServe(QStringLiteral("raw-serve"), QStringLiteral("Internal: serve a folder raw."), QStringLiteral("folder"));
    parser.addOptions({mbOpt, smallOpt, repeatOpt, rawServe});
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

    PushFigures smallRun, largeRun;
    if (!timePushes(smallFile, out, 1, &smallRun) || !timePushes(largeFile, out, repeats, &largeRun))
        return 1;
    qint64 rawMs = -1;
    for (int run = 0; run < repeats; ++run) {
        const qint64 ms = timeRawCopy(largeDir, raw, large);
        if (ms < 0) {
            std::fprintf(stderr, "plain copy failed\n");
            return 1;
        }
        rawMs = rawMs < 0 ? ms : qMin(rawMs, ms);
    }

    const double pushed = mibPerSecond(large, largeRun.bestMs), ceiling = mibPerSecond(large, rawMs);
    std::printf("push:            %lld MiB in one file\n", static_cast<long long>(large >> 20));
    std::printf("push receive:    %.1f MiB/s (%lld ms)\n", pushed, static_cast<long long>(largeRun.bestMs));
    std::printf("plain copy:      %.1f MiB/s (%lld ms)\n", ceiling, static_cast<long long>(rawMs));
    std::printf("ratio:           %.0f %% (target >= 80 %%)\n", ceiling > 0 ? 100.0 * pushed / ceiling : 0.0);
    std::printf("host peak RSS:   %.1f MiB after %lld MiB, %.1f MiB after %lld MiB (target: within 10 MiB)\n",
                smallRun.peakMiB, static_cast<long long>(small >> 20), largeRun.peakMiB,
                static_cast<long long>(large >> 20));
    return 0;
}
