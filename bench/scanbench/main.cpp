// kiv-scanbench: scans a large job from the simulated device (a separate
// process, so this process holds only the client) and compares the library's
// receive throughput with ceilings over the same loopback: a plain copy of the
// bytes and, for the R7700 families, the device's framed stream drained by a
// plain read loop. For the R7700 families the common transfer runs in the
// same session too, so the two can be compared.
//
//   kiv-scanbench [--pages 20] [--page-mb 10] [--page-kb N] [--family 0|2|4] [--repeat 3]
#include "framedcopy.h"
#include "benchScanJob.h"
#include "kivmfpclinet.h"
#include "peakRss.h"
#include "rawcopy.h"


#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <memory>
#include <spdlog/spdlog.h>

namespace {

// One scan of the whole job through the library; its duration in ms, or -1.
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
    const qint64 ms = timer.elapsed();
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
    return ms;
}

QString transferOf(int family)
{
    return family == 4 ? QStringLiteral("r7700-multi") : family == 2 ? QStringLiteral("r7700") : QStringLiteral("common");
}

// The framed-stream ceiling of an R7700 family; its duration in ms, or -1.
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
    const qint64 ms = timer.elapsed();
    device.terminate();
    device.waitForFinished(5000);
    if (copied != totalBytes) {
        std::fprintf(stderr, "framed copy failed: %lld of %lld bytes\n", static_cast<long long>(copied),
                     static_cast<long long>(totalBytes));
        return -1;
    }
    return ms;
}

// The ceiling: a plain copy of the same bytes into one file per page; its
// duration in ms, or -1.
qint64 timeRawCopy(const QString &served, const QString &raw, qint64 totalBytes, qint64 pageBytes)
{
    QProcess rawServer;
    const quint16 rawPort = startChildWithPort(rawServer, QCoreApplication::applicationFilePath(), {"--raw-serve", served});
    QElapsedTimer timer;
    timer.start();
    const qint64 copied = rawPort ? RawCopy::receive(rawPort, raw, pageBytes) : -1;
    const qint64 ms = timer.elapsed();
    rawServer.waitForFinished(10000);
    if (copied != totalBytes) {
        std::fprintf(stderr, "plain copy failed\n");
        return -1;
    }
    return ms;
}

double mibPerSecond(qint64 bytes, qint64 ms)
{
    return ms > 0 ? (double(bytes) / (1024.0 * 1024.0)) / (double(ms) / 1000.0) : 0.0;
}

struct Runs {
    QVector<qint64> ms;
    qint64 best() const { return ms.isEmpty() ? -1 : *std::min_element(ms.begin(), ms.end()); }
    qint64 worst() const { return ms.isEmpty() ? -1 : *std::max_element(ms.begin(), ms.end()); }
};

// Runs `measure` `repeats` times into a fresh folder, after one warm-up run
// that is not counted (the first run of a kind pays for cold caches and
// fresh folders); false when one run fails.
template <typename Measure>
bool repeat(int repeats, const QString &folder, Runs &runs, Measure measure)
{
    for (int run = -1; run < repeats; ++run) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        // The write-back of what came before is not this run's cost.
        ::sync();
        const qint64 ms = measure();
        if (ms < 0)
            return false;
        if (run >= 0)
            runs.ms.append(ms);
    }
    return true;
}

void printLine(const char *what, qint64 bytes, const Runs &runs)
{
    QStringList all;
    for (qint64 ms : runs.ms)
        all << QString::number(ms);
    std::printf("%-22s %8.1f MiB/s best (%lld ms; runs %s ms)\n", what, mibPerSecond(bytes, runs.best()),
                static_cast<long long>(runs.best()), qPrintable(all.join(' ')));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption pagesOpt("pages", "Pages in the job.", "n", "20");
    const QCommandLineOption sizeOpt("page-mb", "Size of each page in MiB.", "mib", "10");
    const QCommandLineOption kbOpt("page-kb", "Size of each page in KiB (instead of --page-mb).", "kib");
    const QCommandLineOption familyOpt("family", "Device family: 0 common, 2 R7700, 4 R7700 multi-scan.", "n", "0");
    const QCommandLineOption repeatOpt("repeat", "Runs of each measurement; the best counts.", "n", "3");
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

    // The library runs first, so the peak memory read after them is the client's alone.
    Runs library, common, framed, plain;
    if (!repeat(repeats, out, library,
                [&] { return timeLibraryScan(served, out, transfer, family, pages, totalBytes); }))
        return 1;
    if (r7700 && !repeat(repeats, out, common,
                         [&] { return timeLibraryScan(served, out, transferOf(0), 0, pages, totalBytes); }))
        return 1;
    const double peak = peakRssMiB();
    if (r7700 && !repeat(repeats, raw, framed, [&] { return timeFramedCopy(served, raw, family, pages, totalBytes); }))
        return 1;
    if (!repeat(repeats, raw, plain, [&] { return timeRawCopy(served, raw, totalBytes, pageBytes); }))
        return 1;

    const double lib = mibPerSecond(totalBytes, library.best());
    std::printf("job:                   %d pages x %lld KiB, transfer %s, %d runs each\n", pages,
                static_cast<long long>(pageBytes >> 10), qPrintable(transfer), repeats);
    printLine("library receive:", totalBytes, library);
    if (r7700) {
        printLine("common transfer:", totalBytes, common);
        printLine("framed-stream ceiling:", totalBytes, framed);
    }
    printLine("plain copy:", totalBytes, plain);
    if (r7700) {
        std::printf("of framed ceiling:     %.0f %% (target >= 80 %%)\n",
                    100.0 * lib / mibPerSecond(totalBytes, framed.best()));
        std::printf("of common transfer:    %.0f %% (target >= 70 %%)\n",
                    100.0 * lib / mibPerSecond(totalBytes, common.best()));
    } else {
        std::printf("of plain copy:         %.0f %% (target >= 80 %%)\n",
                    100.0 * lib / mibPerSecond(totalBytes, plain.best()));
    }
    std::printf("slowest library run:   %.2f x the fastest (target <= 2)\n",
                double(library.worst()) / double(qMax<qint64>(1, library.best())));
    std::printf("client peak RSS:       %.1f MiB (target: flat in page size)\n", peak);
    return 0;
}
