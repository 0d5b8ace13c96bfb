// kiv-scanbench: scans a large job from the simulated device (a separate
// process, so this process holds only the client) and compares the library's
// receive throughput with ceilings over the same loopback: a plain copy of the
// bytes and, for the R7700 families, the device's framed stream drained by a
// plain reader as fast as it can, without storing it. For the R7700 families the common transfer
// runs in the same session too, so the two can be compared. The contenders
// run interleaved, run by run, each timed in microseconds; every figure is
// the median of the runs with the smallest and largest. `--only` runs one
// contender alone, for a profiler.
//
//   kiv-scanbench [--pages 100] [--page-mb 10] [--page-kb N] [--family 0|2|4] [--repeat 5]
//                 [--part-size BYTES] [--only library|common|ceiling|plain]
#include "framedcopy.h"
#include "benchScanJob.h"
#include "kivmfpclinet.h"
#include "peakRss.h"
#include "processCpu.h"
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

// What the simulated device serves: the job's pages, how it sends them.
struct Job
{
    QString served;
    int pages = 0;
    qint64 pageBytes = 0;
    int partSize = 4096; // R7700 families: file bytes per data frame
    qint64 totalBytes() const { return qint64(pages) * pageBytes; }
};

QString transferOf(int family)
{
    return family == 4 ? QStringLiteral("r7700-multi") : family == 2 ? QStringLiteral("r7700") : QStringLiteral("common");
}

// Starts the simulated device for the job in the family's transfer; its port, or 0.
quint16 startDevice(QProcess &device, const Job &job, int family)
{
    const quint16 port = startChildWithPort(
        device, QCoreApplication::applicationDirPath() + "/kiv-simdevice",
        {"--files", job.served, "--transfer", transferOf(family), "--part-size", QString::number(job.partSize),
         "--states", QString("FINISHED:%1").arg(job.pages), "--quiet", "--lifetime", "600"});
    if (!port)
        std::fprintf(stderr, "the simulated device did not start\n");
    return port;
}

// One timed transfer: wall time, and the processor time this process (the
// client) and the sending process used meanwhile; -1 when it failed.
struct Timing
{
    qint64 us = -1;
    double clientCpuMs = -1;
    double deviceCpuMs = -1;
};

// Times `transfer` (true when it succeeded) against the sender `peer`.
Timing timeTransfer(const QProcess &peer, const std::function<bool()> &transfer)
{
    const double client = processCpuMs(), device = processCpuMs(peer.processId());
    QElapsedTimer timer;
    timer.start();
    if (!transfer())
        return Timing();
    Timing t;
    t.us = timer.nsecsElapsed() / 1000;
    t.clientCpuMs = processCpuMs() - client;
    const double deviceNow = processCpuMs(peer.processId());
    t.deviceCpuMs = device >= 0 && deviceNow >= 0 ? deviceNow - device : -1;
    return t;
}

void stopDevice(QProcess &device)
{
    device.terminate();
    device.waitForFinished(5000);
}

// One scan of the whole job through the library.
Timing timeLibraryScan(const Job &job, const QString &out, int family)
{
    QProcess device;
    const quint16 port = startDevice(device, job, family);
    if (!port)
        return Timing();
    QString usb, ip = "127.0.0.1";
    KivMfpClinet client(usb, ip, port, 0, family);
    // Per-exchange log lines would be measured too; keep warnings only.
    spdlog::set_level(spdlog::level::warn);
    if (!client.ConnectDevice()) {
        std::fprintf(stderr, "cannot connect to the simulated device\n");
        return Timing();
    }
    KivMfpScanStartParam param(QStringLiteral("{}"));
    param.FileName = "page_number";
    param.FileFormat = "jpg";
    QVector<QString> files;
    std::unique_ptr<KivMfpGetFileResult> result;
    const Timing t = timeTransfer(device, [&] {
        result.reset(client.ScanFile(&param, out, files));
        return true;
    });
    client.Disconect();
    stopDevice(device);
    qint64 received = 0;
    for (const QString &f : files)
        received += QFileInfo(f).size();
    if (!result || result->ErrorCode != 0 || received != job.totalBytes()) {
        std::fprintf(stderr, "scan failed: code %d, %lld of %lld bytes\n", result ? result->ErrorCode : -1,
                     static_cast<long long>(received), static_cast<long long>(job.totalBytes()));
        return Timing();
    }
    return t;
}

// The framed-stream ceiling of an R7700 family.
Timing timeFramedCopy(const Job &job, int family)
{
    QProcess device;
    const quint16 port = startDevice(device, job, family);
    if (!port)
        return Timing();
    FramedCopy copy;
    if (!copy.connectTo(port)) {
        std::fprintf(stderr, "cannot connect to the simulated device\n");
        return Timing();
    }
    qint64 copied = -1;
    const Timing t = timeTransfer(device, [&] {
        copied = copy.receive(job.pages, family == 4);
        return true;
    });
    stopDevice(device);
    if (copied != job.totalBytes()) {
        std::fprintf(stderr, "framed copy failed: %lld of %lld bytes\n", static_cast<long long>(copied),
                     static_cast<long long>(job.totalBytes()));
        return Timing();
    }
    return t;
}

// A plain copy of the same bytes into one file per page.
Timing timeRawCopy(const Job &job, const QString &raw)
{
    QProcess rawServer;
    const quint16 rawPort = startChildWithPort(rawServer, QCoreApplication::applicationFilePath(), {"--raw-serve", job.served});
    qint64 copied = -1;
    const Timing t = timeTransfer(rawServer, [&] {
        copied = rawPort ? RawCopy::receive(rawPort, raw, job.pageBytes) : -1;
        return true;
    });
    rawServer.waitForFinished(10000);
    if (copied != job.totalBytes()) {
        std::fprintf(stderr, "plain copy failed\n");
        return Timing();
    }
    return t;
}

double mibPerSecond(qint64 bytes, double us)
{
    return us > 0 ? (double(bytes) / (1024.0 * 1024.0)) / (us / 1e6) : 0.0;
}

// One contender: its runs' times in µs, throughputs in MiB/s and the two
// sides' processor times in ms.
struct Contender
{
    const char *key; // for --only
    const char *name;
    std::function<Timing()> measure;
    QString folder;
    QVector<double> us;
    QVector<double> mibs;
    QVector<double> clientCpuMs;
    QVector<double> deviceCpuMs;
};

// One run of the contender into a fresh folder; false when it failed.
bool runOnce(Contender &c, qint64 bytes, bool counted)
{
    QDir(c.folder).removeRecursively();
    QDir().mkpath(c.folder);
    // The write-back of what came before is not this run's cost.
    ::sync();
    const Timing t = c.measure();
    if (t.us < 0)
        return false;
    if (counted) {
        c.us << double(t.us);
        c.mibs << mibPerSecond(bytes, double(t.us));
        c.clientCpuMs << t.clientCpuMs;
        if (t.deviceCpuMs >= 0)
            c.deviceCpuMs << t.deviceCpuMs;
    }
    return true;
}

void printContender(const Contender &c)
{
    std::printf("%-26s %s MiB/s; time %s ms\n", c.name, qPrintable(spreadText(spreadOf(c.mibs))),
                qPrintable(spreadText(scaled(spreadOf(c.us), 1e-3), "%.0f")));
}

// Where a contender's time went: the processor time each side used and its
// share of the run's wall time, run by run. On a quiet machine the side near
// 100 % sets the pace.
void printBusy(const Contender &c)
{
    QVector<double> ms;
    for (const double us : c.us)
        ms << us / 1e3;
    const auto line = [&](const char *side, const QVector<double> &cpuMs) {
        std::printf("  %-24s %s %% of the run; %s ms\n", side,
                    qPrintable(spreadText(scaled(spreadOf(runRatios(cpuMs, ms)), 100), "%.0f")),
                    qPrintable(spreadText(spreadOf(cpuMs), "%.0f")));
    };
    line("client busy:", c.clientCpuMs);
    if (c.deviceCpuMs.size() == c.us.size())
        line("sender busy:", c.deviceCpuMs);
}

// One contender's throughput against another's, run by run, in per cent;
// the median share counts against the target (none when 0).
void printShare(const char *what, const Contender &ours, const Contender &other, int target = 0)
{
    const Spread share = scaled(spreadOf(runRatios(ours.mibs, other.mibs)), 100);
    std::printf("%-26s %s %% run by run; medians %.0f %%", what, qPrintable(spreadText(share, "%.0f")),
                100 * spreadOf(ours.mibs).median / std::max(1e-9, spreadOf(other.mibs).median));
    if (target > 0)
        std::printf(" (target >= %d %%): %s", target, verdict(share.median >= target));
    std::printf("\n");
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
    const QCommandLineOption partOpt("part-size", "R7700 families: file bytes per data frame (the device's 4096).",
                                     "bytes", "4096");
    const QCommandLineOption onlyOpt("only", "Run one contender alone (for a profiler): library, common, ceiling "
                                             "or plain.", "name");
    const QCommandLineOption rawServe("raw-serve", "Internal: serve a folder raw.", "folder");
    parser.addOptions({pagesOpt, sizeOpt, kbOpt, familyOpt, repeatOpt, partOpt, onlyOpt, rawServe});
    parser.process(app);
    if (parser.isSet(rawServe))
        return RawCopy::serve(parser.value(rawServe));

    Job job;
    job.pages = qBound(1, parser.value(pagesOpt).toInt(), 300);
    job.pageBytes = parser.isSet(kbOpt) ? qint64(qBound(1, parser.value(kbOpt).toInt(), 1 << 20)) << 10
                                        : qint64(qBound(1, parser.value(sizeOpt).toInt(), 1024)) << 20;
    job.partSize = qBound(1, parser.value(partOpt).toInt(), 65535);
    const int family = parser.value(familyOpt).toInt();
    const bool r7700 = family == 2 || family == 4;
    const int repeats = qBound(1, parser.value(repeatOpt).toInt(), 20);

    QTemporaryDir work;
    job.served = work.filePath("served");
    const QString out = work.filePath("out"), raw = work.filePath("raw");
    QDir().mkpath(job.served);
    if (!writeScanJobPages(job.served, job.pages, job.pageBytes)) {
        std::fprintf(stderr, "cannot write the pages\n");
        return 1;
    }
    const qint64 totalBytes = job.totalBytes();

    // Every run takes each contender once, in turn, after one warm-up run of
    // each that is not counted (the first run of a kind pays for cold caches).
    std::vector<Contender> all;
    all.push_back({"library", "library receive:", [&] { return timeLibraryScan(job, out, family); }, out, {}, {}, {}, {}});
    if (r7700) {
        all.push_back({"common", "common transfer:", [&] { return timeLibraryScan(job, out, 0); }, out, {}, {}, {}, {}});
        all.push_back({"ceiling", "framed-stream ceiling:", [&] { return timeFramedCopy(job, family); }, raw, {}, {}, {}, {}});
    }
    all.push_back({"plain", "plain copy:", [&] { return timeRawCopy(job, raw); }, raw, {}, {}, {}, {}});
    if (parser.isSet(onlyOpt)) {
        const auto named = [&](const Contender &c) { return parser.value(onlyOpt) == QLatin1String(c.key); };
        all.erase(std::remove_if(all.begin(), all.end(), [&](const Contender &c) { return !named(c); }), all.end());
        if (all.empty()) {
            std::fprintf(stderr, "no contender %s in this job\n", qPrintable(parser.value(onlyOpt)));
            return 1;
        }
    }
    // The client's peak memory: the peak is lowered before each library run
    // and read after it, since the copies run in this process too.
    double peak = 0;
    bool peakKnown = true;
    std::vector<std::function<bool()>> runs;
    for (size_t k = 0; k < all.size(); ++k)
        runs.push_back([&, k] {
            const bool library = all[k].key == QLatin1String("library");
            if (library)
                peakKnown = resetPeakRss() && peakKnown;
            if (!runOnce(all[k], totalBytes, true))
                return false;
            if (library)
                peak = std::max(peak, peakRssMiB());
            return true;
        });
    std::printf("job:                       %d pages x %lld KiB, transfer %s", job.pages,
                static_cast<long long>(job.pageBytes >> 10), qPrintable(transferOf(family)));
    if (r7700)
        std::printf(" in parts of %d bytes", job.partSize);
    std::printf(", %d interleaved runs\n", repeats);
    std::printf("machine before:            %s\n", qPrintable(machineLoad()));
    for (Contender &c : all)
        if (!runOnce(c, totalBytes, false))
            return 1;
    if (!runInterleaved(repeats, runs))
        return 1;
    std::printf("machine after:             %s\n", qPrintable(machineLoad()));

    for (const Contender &c : all) {
        printContender(c);
        printBusy(c);
    }
    if (all.size() == 1)
        return 0;
    const Contender &library = all.front();
    if (r7700) {
        const Contender &common = all[1], &ceiling = all[2];
        printShare("library of the ceiling:", library, ceiling, 80);
        printShare("library of common:", library, common, 70);
        // A ceiling that the library passes measures its reader, not the stream.
        const bool bounds = spreadOf(runRatios(library.mibs, ceiling.mibs)).median <= 1.0;
        std::printf("%-26s %s\n", "ceiling bounds the library:", bounds ? "yes" : "NO (the ceiling is no ceiling)");
        // What the framed stream itself allows: at this share of the common
        // transfer no R7700 client can do better.
        printShare("ceiling of common:", ceiling, common);
    } else {
        printShare("library of the plain copy:", library, all.back(), 80);
    }
    const Spread times = spreadOf(library.us);
    const double swing = times.max / std::max(1.0, times.min);
    std::printf("%-26s %.2f x the fastest (target <= 2): %s\n", "slowest library run:", swing, verdict(swing <= 2));
    if (peakKnown)
        std::printf("%-26s %.1f MiB (target: flat in page size)\n", "client peak RSS:", peak);
    else
        std::printf("%-26s not measured (the kernel does not reset the peak)\n", "client peak RSS:");
    return 0;
}
