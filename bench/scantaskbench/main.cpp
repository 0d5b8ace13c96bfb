// kiv-scantaskbench: scans a large job from the simulated device (a separate
// process) through protocolClient::startScanTh, with status polling running
// before and after as in the program, and through the library's ScanFile on
// a plain client; each measurement runs in a child process of its own, so
// its peak memory is its own. The scan task also scans pages of another
// size, to show that its peak memory does not follow the page size. The
// three are interleaved run by run after a warm-up run of each; every figure
// is the median of the runs with the smallest and largest.
//
//   kiv-scantaskbench [--pages 20] [--page-mb 10] [--compare-mb 50] [--repeat 3]
#include "common/wekcommon.h"
#include "benchChild.h"
#include "benchScanJob.h"
#include "peakRss.h"
#include "runStats.h"
#include "protocol/devicePort.h"
#include "protocol/protocolclient.h"

#include "kivmfpclinet.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent>
#include <QThread>
#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>
#include <vector>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace {

const QString kDeviceInfo = QStringLiteral("net;Quelmar.M1.x;127.0.0.1");
// Polling runs a while before the scan, as in the program.
constexpr int kPollingBeforeScanMs = 4000;
constexpr unsigned long kSettleMs = 1000;
constexpr int kChildWaitMs = 600000;

qint64 receivedBytes(const QVector<QString> &files)
{
    qint64 bytes = 0;
    for (const QString &f : files)
        bytes += QFileInfo(f).size();
    return bytes;
}

// Child: one scan through the controller's scan task.
int measureTask(quint16 port, const QString &out, qint64 expectedBytes)
{
    kivDevicePort::setLoopbackOverride(port);
    wekCommon::setLanguageShow("english");
    wekCommon::setDeviceTestMode("no");
    wekCommon::setDeviceInfo(kDeviceInfo);
    protocolClient *controller = protocolClient::getInstance(kDeviceInfo);
    QEventLoop pollingRuns;
    QTimer::singleShot(kPollingBeforeScanMs, &pollingRuns, &QEventLoop::quit);
    pollingRuns.exec();

    KivScannerParam record;
    record.ClientVersion = "wek";
    record.ColorMode = "fullcolor";
    record.OriginalSource = "platen";
    record.Resolution = 300;
    record.FileFormat = "jpeg";
    record.FileName = "page_number";
    controller->exitWithStopThQuery();
    QElapsedTimer timer;
    timer.start();
    QFutureWatcher<QVector<QString>> watcher;
    QEventLoop waiting;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &waiting, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([&] { return controller->startScanTh(&record, true, out, kDeviceInfo); }));
    if (!watcher.isFinished())
        waiting.exec();
    const qint64 ms = timer.elapsed();
    const QVector<QString> files = watcher.result();
    if (receivedBytes(files) != expectedBytes) {
        std::fprintf(stderr, "scan task got %lld of %lld bytes\n", static_cast<long long>(receivedBytes(files)),
                     static_cast<long long>(expectedBytes));
        return 1;
    }
    std::printf("MS %lld PEAK %.1f\n", static_cast<long long>(ms), peakRssMiB());
    std::fflush(stdout);
    controller->shutDown();
    return 0;
}

// Child: the same job through the library on a plain client.
int measureLibrary(quint16 port, const QString &out, qint64 expectedBytes)
{
    QString usb, ip = "127.0.0.1";
    KivMfpClinet client(usb, ip, port, 0, 0);
    if (!client.ConnectDevice())
        return 1;
    KivMfpScanStartParam param(QStringLiteral("{}"));
    param.FileName = "page_number";
    param.FileFormat = "jpeg";
    QVector<QString> files;
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<KivMfpGetFileResult> result(client.ScanFile(&param, out, files));
    const qint64 ms = timer.elapsed();
    client.Disconect();
    if (!result || result->ErrorCode != 0 || receivedBytes(files) != expectedBytes)
        return 1;
    std::printf("MS %lld PEAK %.1f\n", static_cast<long long>(ms), peakRssMiB());
    std::fflush(stdout);
    return 0;
}

// One contender: a kind of scan of one job, its runs' times and peaks.
struct Contender
{
    QString what; // "task" or "library"
    quint16 port = 0;
    qint64 bytes = 0;
    QVector<double> ms;
    QVector<double> peakMiB;
};

bool runChild(Contender &c, const QString &out, bool counted)
{
    // The previous run's pages are gone and written back before this one
    // starts, so neither side pays for the other's disk traffic.
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    ::sync();
    QThread::msleep(kSettleMs);
    const QList<QByteArray> words = runChildFigures({"--measure", c.what, "--port", QString::number(c.port), "--out",
                                                     out, "--bytes", QString::number(c.bytes)},
                                                    QProcessEnvironment(), 4, kChildWaitMs);
    if (words.size() != 4) {
        std::fprintf(stderr, "the %s scan failed\n", qPrintable(c.what));
        return false;
    }
    if (counted) {
        c.ms << words[1].toDouble();
        c.peakMiB << words[3].toDouble();
    }
    return true;
}

// A simulated device serving `pages` pages of `mb` MiB from `served`; its
// port, or 0.
quint16 startDevice(QProcess &device, const QString &served, int pages, int mb)
{
    QDir().mkpath(served);
    if (!writeScanJobPages(served, pages, qint64(mb) << 20)) {
        std::fprintf(stderr, "cannot write the pages\n");
        return 0;
    }
    const quint16 port = startChildWithPort(device, QCoreApplication::applicationDirPath() + "/kiv-simdevice",
                                            {"--files", served, "--states", QString("FINISHED:%1").arg(pages),
                                             "--quiet", "--lifetime", "3600"});
    if (!port)
        std::fprintf(stderr, "the simulated device did not start\n");
    return port;
}

void stopDevice(QProcess &device)
{
    device.terminate();
    device.waitForFinished(5000);
    if (device.state() != QProcess::NotRunning) {
        device.kill();
        device.waitForFinished(5000);
    }
}

void printContender(const char *what, const Contender &c)
{
    std::printf("%-26s %s ms; peak RSS %s MiB\n", what, qPrintable(spreadText(spreadOf(c.ms), "%.0f")),
                qPrintable(spreadText(spreadOf(c.peakMiB))));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption pagesOpt("pages", "Pages in the job.", "n", "20");
    const QCommandLineOption sizeOpt("page-mb", "Size of each page in MiB.", "mib", "10");
    const QCommandLineOption compareOpt("compare-mb", "Page size of the memory comparison run.", "mib", "50");
    const QCommandLineOption repeatOpt("repeat", "Interleaved runs of each measurement; the median counts.", "n", "3");
    const QCommandLineOption measureOpt("measure", "Internal: task or library.", "what");
    const QCommandLineOption portOpt("port", "Internal: device port.", "port");
    const QCommandLineOption outOpt("out", "Internal: output folder.", "dir");
    const QCommandLineOption bytesOpt("bytes", "Internal: bytes expected.", "n");
    parser.addOptions({pagesOpt, sizeOpt, compareOpt, repeatOpt, measureOpt, portOpt, outOpt, bytesOpt});
    parser.process(app);
    // Standard output carries the measurement; the log goes to standard error.
    spdlog::set_default_logger(spdlog::stderr_color_mt("kiv-scantaskbench"));
    spdlog::set_level(spdlog::level::warn);
    if (parser.isSet(measureOpt)) {
        const quint16 port = quint16(parser.value(portOpt).toUInt());
        const qint64 bytes = parser.value(bytesOpt).toLongLong();
        return parser.value(measureOpt) == "task" ? measureTask(port, parser.value(outOpt), bytes)
                                                  : measureLibrary(port, parser.value(outOpt), bytes);
    }

    const int pages = qBound(1, parser.value(pagesOpt).toInt(), 300);
    const int bigMb = qBound(1, parser.value(sizeOpt).toInt(), 1024);
    const int compareMb = qBound(1, parser.value(compareOpt).toInt(), 1024);
    const int repeats = qBound(1, parser.value(repeatOpt).toInt(), 20);
    QTemporaryDir work;
    const QString out = work.filePath("out");

    QProcess bigDevice, compareDevice;
    const quint16 bigPort = startDevice(bigDevice, work.filePath("served-big"), pages, bigMb);
    const quint16 comparePort =
        compareMb == bigMb ? bigPort : startDevice(compareDevice, work.filePath("served-compare"), pages, compareMb);
    std::vector<Contender> all{{"task", bigPort, qint64(pages) * (qint64(bigMb) << 20), {}, {}},
                               {"library", bigPort, qint64(pages) * (qint64(bigMb) << 20), {}, {}},
                               {"task", comparePort, qint64(pages) * (qint64(compareMb) << 20), {}, {}}};
    std::printf("job:            %d pages x %d MiB; the scan task also with %d MiB pages; %d interleaved runs\n",
                pages, bigMb, compareMb, repeats);
    std::printf("machine before: %s\n", qPrintable(machineLoad()));
    bool ok = bigPort && comparePort;
    // A first run of each warms the device's and the system's caches.
    for (size_t k = 0; ok && k < all.size(); ++k)
        ok = runChild(all[k], out, false);
    std::vector<std::function<bool()>> runs;
    for (Contender &c : all)
        runs.push_back([&] { return runChild(c, out, true); });
    ok = ok && runInterleaved(repeats, runs);
    stopDevice(bigDevice);
    if (compareMb != bigMb)
        stopDevice(compareDevice);
    if (!ok)
        return 1;
    std::printf("machine after:  %s\n", qPrintable(machineLoad()));

    const Contender &task = all[0], &library = all[1], &compare = all[2];
    printContender(qPrintable(QString("scan task, %1 MiB pages:").arg(bigMb)), task);
    printContender(qPrintable(QString("library, %1 MiB pages:").arg(bigMb)), library);
    printContender(qPrintable(QString("scan task, %1 MiB pages:").arg(compareMb)), compare);
    const double timeRatio = spreadOf(task.ms).median / spreadOf(library.ms).median;
    std::printf("%-26s %s (target <= 1.20): %s\n", "scan task / library time:", qPrintable(ratioText(task.ms, library.ms)),
                verdict(timeRatio <= 1.2));
    // Pages held whole would add the difference of a page size or more.
    const double growth = spreadOf(compare.peakMiB).median - spreadOf(task.peakMiB).median;
    const int bound = qMin(bigMb, compareMb);
    std::printf("%-26s %+.1f MiB from %d to %d MiB pages (medians; target: below %d MiB, one smaller page): %s\n",
                "scan task peak growth:", growth, bigMb, compareMb, bound, verdict(growth < bound));
    return 0;
}
