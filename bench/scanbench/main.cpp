// kiv-scanbench: scans a large job from the simulated device (a separate
// process, so this process holds only the client) and compares the library's
// receive throughput with a plain loopback copy of the same bytes.
//
//   kiv-scanbench [--pages 20] [--page-mb 10] [--family 0|2|4] [--repeat 3]
#include "kivmfpclinet.h"
#include "benchScanJob.h"
#include "peakRss.h"
#include "rawcopy.h"


#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption pagesOpt("pages", "Pages in the job.", "n", "20");
    const QCommandLineOption sizeOpt("page-mb", "Size of each page in MiB.", "mib", "10");
    const QCommandLineOption familyOpt("family", "Device family: 0 common, 2 R7700, 4 R7700 multi-scan.", "n", "0");
    const QCommandLineOption repeatOpt("repeat", "Runs of each measurement; the best counts.", "n", "3");
    const QCommandLineOption rawServe("raw-serve", "Internal: serve a folder raw.", "folder");
    parser.addOptions({pagesOpt, sizeOpt, familyOpt, repeatOpt, rawServe});
    parser.process(app);
    if (parser.isSet(rawServe))
        return RawCopy::serve(parser.value(rawServe));

    const int pages = qBound(1, parser.value(pagesOpt).toInt(), 300);
    const qint64 pageBytes = qint64(qBound(1, parser.value(sizeOpt).toInt(), 1024)) << 20;
    const int family = parser.value(familyOpt).toInt();
    const int repeats = qBound(1, parser.value(repeatOpt).toInt(), 20);
    const QString transfer = family == 4 ? "r7700-multi" : family == 2 ? "r7700" : "common";

    QTemporaryDir work;
    const QString served = work.filePath("served"), out = work.filePath("out"), raw = work.filePath("raw");
    QDir().mkpath(served);
    QDir().mkpath(out);
    QDir().mkpath(raw);
    if (!writeScanJobPages(served, pages, pageBytes)) {
        std::fprintf(stderr, "cannot write the pages\n");
        return 1;
    }
    const qint64 totalBytes = qint64(pages) * pageBytes;

    // Best of several runs of each. The library runs first, so the peak
    // memory read after them is the client's alone.
    qint64 libraryMs = -1, rawMs = -1;
    for (int run = 0; run < repeats; ++run) {
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        const qint64 ms = timeLibraryScan(served, out, transfer, family, pages, totalBytes);
        if (ms < 0)
            return 1;
        libraryMs = libraryMs < 0 ? ms : qMin(libraryMs, ms);
    }
    const double peak = peakRssMiB();
    for (int run = 0; run < repeats; ++run) {
        const qint64 ms = timeRawCopy(served, raw, totalBytes, pageBytes);
        if (ms < 0)
            return 1;
        rawMs = rawMs < 0 ? ms : qMin(rawMs, ms);
    }

    const double lib = mibPerSecond(totalBytes, libraryMs), ceiling = mibPerSecond(totalBytes, rawMs);
    std::printf("job:             %d pages x %lld MiB, transfer %s\n", pages, static_cast<long long>(pageBytes >> 20),
                qPrintable(transfer));
    std::printf("library receive: %.1f MiB/s (%lld ms)\n", lib, static_cast<long long>(libraryMs));
    std::printf("plain copy:      %.1f MiB/s (%lld ms)\n", ceiling, static_cast<long long>(rawMs));
    std::printf("ratio:           %.0f %% (target >= 80 %%)\n", ceiling > 0 ? 100.0 * lib / ceiling : 0.0);
    std::printf("client peak RSS: %.1f MiB (target: flat in page size)\n", peak);
    return 0;
}
