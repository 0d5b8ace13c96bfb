// kiv-scanbench: scans a large job from the simulated device (a separate
// process, so this process holds only the client) and compares the library's
// receive throughput with ceilings over the same loopback: a plain copy of the
// bytes and, for the R7700 families, the device's framed stream drained by a
// plain read loop. For the R7700 families the common transfer runs in the
// same session too, so the two can be compared. The contenders run
// interleaved, run by run, each timed in microseconds; every figure is the
// median of the runs with the smallest and largest.
//
//   kiv-scanbench [--pages 100] [--page-mb 10] [--page-kb N] [--family 0|2|4] [--repeat 5]
#include "framedcopy.h"
#include "benchScanJob.h"
#include "kivmfpclinet.h"
#include "peakRss.h"
#include "rawcopy.h"
#include "runStats.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <cstdio>
#include <unistd.h>
#include <memory>
#include <spdlog/spdlog.h>

namespace {

// One scan of the whole job through the library; its duration in µs, or -1.
qint64 timeLibraryScan(const QString &served, const QString &out, const QString &transfer, int family, int pages,
                       qint64 totalBytes)
{
    QProcess device;
    const quint16 port = startChildWithPort(device, QCoreApplication::applicationDirPath() + "/kiv-simdevice",
                                    {"--files", served, "--transfer", transfer, "--states",
                                     QString("FINISHED:%1").arg(pages), "--quiet", "--lifetime", "600"});
    if (!port) {
        std::fprintf(stderr, "the simulated device did not start\n");
        return -1;
    }
    QString usb, ip = "127.0.0.1";
    KivMfpClinet client(usb, ip, port, 0, family);
    // Per-exchange log lines would be measured too; keep warnings only.
    spdlog::set_level(spdlog::level::warn);
    if (!client.ConnectDevice()) {
        std::fprintf(stderr, "cannot connect to the simulated device\n");
        return -1;
    }
    KivMfpScanStartParam param(QStringLiteral("{}"));
    param.FileName = "page_number";
    param.FileFormat = "jpg";
    QVector<QString> files;
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<KivMfpGetFileResult> result(client.ScanFile(&param, out, files));
    const qint64 us = timer.nsecsElapsed() / 1000;
    client.Disconect();
    device.terminate();
    device.waitForFinished(5000);
    qint64 received = 0;
    for (const QString &f : files)
        received += QFileInfo(f).size();
    if (!result || result->ErrorCode != 0 || received != totalBytes) {
        std::fprintf(stderr, "scan failed: code %d, %lld of %lld bytes\n", result ? result->ErrorCode : -1,
                     static_cast<long long>(received), static_cast<long long>(totalBytes));
        return -1;
    }
    return us;
}

QString transferOf(int family)
{
    return family == 4 ? QStringLiteral("r7700-multi") : family == 2 ? QStringLiteral("r7700") : QStringLiteral("common");
}

// The framed-stream ceiling of an R7700 family; its duration in µs, or -1.
qint64 timeFramedCopy(const QString &served, const QString &out, int family, int pages, qint64 totalBytes)
{
    QProcess device;
    const quint16 port = startChildWithPort(device, QCoreApplication::applicationDirPath() + "/kiv-simdevice",
                                    {"--files", served, "--transfer", transferOf(family), "--quiet", "--lifetime", "600"});
    if (!port)
        return -1;
    QElapsedTimer timer;
    timer.start();
    const qint64 copied = FramedCopy::receive(port, out, pages, family == 4);
    const qint64 us = timer.nsecsElapsed() / 1000;
    device.terminate();
    device.waitForFinished(5000);
    if (copied != totalBytes) {
        std::fprintf(stderr, "framed copy failed: %lld of %lld bytes\n", static_cast<long long>(copied),
                     static_cast<long long>(totalBytes));
        return -1;
    }
    return us;
}

// The ceiling: a plain copy of the same bytes into one file per page; its
// duration in µs, or -1.
qint64 timeRawCopy(const QString &served, const QString &raw, qint64 totalBytes, qint64 pageBytes)
{
    QProcess rawServer;
    const quint16 rawPort = startChildWithPort(rawServer, QCoreApplication::applicationFilePath(), {"--raw-serve", served});
    QElapsedTimer timer;
    timer.start();
    const qint64 copied = rawPort ? RawCopy::receive(rawPort, raw, pageBytes) : -1;
    const qint64 us = timer.nsecsElapsed() / 1000;
    rawServer.waitForFinished(10000);
    if (copied != totalBytes) {
        std::fprintf(stderr, "plain copy failed\n");
        return -1;
    }
    return us;
}

double mibPerSecond(qint64 bytes, double us)
{
    return us > 0 ? (double(bytes) / (1024.0 * 1024.0)) / (us / 1e6) : 0.0;
}

// One contender: its runs' times in µs and throughputs in MiB/s.
struct Contender
{
    const char *name;
    std::function<qint64()> measure;
    QString folder;
    QVector<double> us;
    QVector<double> mibs;
};

// One run of the contender into a fresh folder; false when it failed.
bool runOnce(Contender &c, qint64 bytes, bool counted)
{
    QDir(c.folder).removeRecursively();
    QDir().mkpath(c.folder);
    // The write-back of what came before is not this run's cost.
    ::sync();
    const qint64 us = c.measure();
    if (us < 0)
        return false;
    if (counted) {
        c.us << double(us);
        c.mibs << mibPerSecond(bytes, double(us));
    }
    return true;
}

void printContender(const Contender &c)
{
    std::printf("%-22s %s MiB/s; time %s ms\n", c.name, qPrintable(spreadText(spreadOf(c.mibs))),
                qPrintable(spreadText(scaled(spreadOf(c.us), 1e-3), "%.2f")));
}

// The library's throughput against another contender's, run by run.
void printShare(const char *what, const Contender &library, const Contender &other, int target)
{
    const Spread share = spreadOf(runRatios(library.mibs, other.mibs));
    std::printf("%-22s %s %% (target >= %d %%)\n", what,
                qPrintable(spreadText(scaled(share, 100), "%.0f")), target);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption pagesOpt("pages", "Pages in the job.", "n", "100");
    const QCommandLineOption sizeOpt("page-mb", "Size of each page in MiB.", "mib", "10");
    const QCommandLineOption kbOpt("page-kb", "Size of each page in KiB (instead of --page-mb).", "kib");
    const QCommandLineOption familyOpt("family", "Device family: 0 common, 2 R7700, 4 R7700 multi-scan.", "n", "0");
    const QCommandLineOption repeatOpt("repeat", "Interleaved runs of each contender; the median counts.", "n", "5");
    const QCommandLineOption rawServe("raw-serve", "Internal: serve a folder raw.", "folder");
    parser.addOptions({pagesOpt, sizeOpt, kbOpt, familyOpt, repeatOpt, rawServe});
    parser.process(app);
    if (parser.isSet(rawServe))
        return RawCopy::serve(parser.value(rawServe));

    const int pages = qBound(1, parser.value(pagesOpt).toInt(), 300);
    const qint64 pageBytes = parser.isSet(kbOpt) ? qint64(qBound(1, parser.value(kbOpt).toInt(), 1 << 20)) << 10
                                                 : qint64(qBound(1, parser.value(sizeOpt).toInt(), 1024)) << 20;
    const int family = parser.value(familyOpt).toInt();
    const bool r7700 = family == 2 || family == 4;
    const int repeats = qBound(1, parser.value(repeatOpt).toInt(), 20);
    const QString transfer = transferOf(family);

    QTemporaryDir work;
    const QString served = work.filePath("served"), out = work.filePath("out"), raw = work.filePath("raw");
    QDir().mkpath(served);
    if (!writeScanJobPages(served, pages, pageBytes)) {
        std::fprintf(stderr, "cannot write the pages\n");
        return 1;
    }
    const qint64 totalBytes = qint64(pages) * pageBytes;

    // Every run takes each contender once, in turn, after one warm-up run of
    // each that is not counted (the first run of a kind pays for cold caches).
    std::vector<Contender> all;
    all.push_back({"library receive:", [&] { return timeLibraryScan(served, out, transfer, family, pages, totalBytes); },
                   out, {}, {}});
    if (r7700) {
        all.push_back({"common transfer:",
                       [&] { return timeLibraryScan(served, out, transferOf(0), 0, pages, totalBytes); }, out, {}, {}});
        all.push_back({"framed-stream ceiling:",
                       [&] { return timeFramedCopy(served, raw, family, pages, totalBytes); }, raw, {}, {}});
    }
    all.push_back({"plain copy:", [&] { return timeRawCopy(served, raw, totalBytes, pageBytes); }, raw, {}, {}});
    // The client's peak memory: the peak is lowered before each library run
    // and read after it, since the copies run in this process too.
    double peak = 0;
    bool peakKnown = true;
    std::vector<std::function<bool()>> runs;
    for (size_t k = 0; k < all.size(); ++k)
        runs.push_back([&, k] {
            const bool library = k == 0;
            if (library)
                peakKnown = resetPeakRss() && peakKnown;
            if (!runOnce(all[k], totalBytes, true))
                return false;
            if (library)
                peak = std::max(peak, peakRssMiB());
            return true;
        });
    std::printf("job:                   %d pages x %lld KiB, transfer %s, %d interleaved runs\n", pages,
                static_cast<long long>(pageBytes >> 10), qPrintable(transfer), repeats);
    std::printf("machine before:        %s\n", qPrintable(machineLoad()));
    for (Contender &c : all)
        if (!runOnce(c, totalBytes, false))
            return 1;
    if (!runInterleaved(repeats, runs))
        return 1;
    std::printf("machine after:         %s\n", qPrintable(machineLoad()));

    for (const Contender &c : all)
        printContender(c);
    const Contender &library = all.front();
    if (r7700) {
        printShare("of framed ceiling:", library, all[2], 80);
        printShare("of common transfer:", library, all[1], 70);
    } else {
        printShare("of plain copy:", library, all.back(), 80);
    }
    const Spread times = spreadOf(library.us);
    std::printf("slowest library run:   %.2f x the fastest (target <= 2)\n", times.max / std::max(1.0, times.min));
    if (peakKnown)
        std::printf("client peak RSS:       %.1f MiB (target: flat in page size)\n", peak);
    else
        std::printf("client peak RSS:       not measured (the kernel does not reset the peak)\n");
    return 0;
}
