// kiv-scantaskbench: scans a large job from the simulated device (a separate
// process) through protocolClient::startScanTh, with status polling running
// before and after as in the program, and through the library's ScanFile on
// a plain client; each measurement runs in a child process of its own, so
// its peak memory is its own. Runs of the two are taken in turn; the best
// time of each counts. The scan task is also run with pages of another size,
// to show that its peak memory does not follow the page size.
//
//   kiv-scantaskbench [--pages 20] [--page-mb 10] [--compare-mb 50] [--repeat 3]
#include "common/wekcommon.h"
#include "benchChild.h"
#include "benchScanJob.h"
#include "peakRss.h"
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
#include <unistd.h>
#include <memory>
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

struct measurement
{
    qint64 ms = -1;
    double peak = -1;
};

measurement runChild(const QString &what, quint16 port, const QString &out, qint64 bytes)
{
    // The previous run's pages are gone and written back before this one
    // starts, so neither side pays for the other's disk traffic.
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    ::sync();
    QThread::msleep(kSettleMs);
    const QList<QByteArray> words = runChildFigures(
        {"--measure", what, "--port", QString::number(port), "--out", out, "--bytes", QString::number(bytes)},
        QProcessEnvironment(), 4, kChildWaitMs);
    measurement m;
    if (words.size() == 4) {
        m.ms = words[1].toLongLong();
        m.peak = words[3].toDouble();
    }
    return m;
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
    const QCommandLineOption repeatOpt("repeat", "Runs of each measurement; the best counts.", "n", "3");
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

    measurement task, library, compareTask;
    for (const int mb : {bigMb, compareMb}) {
        const QString served = work.filePath(QString("served%1").arg(mb));
        QDir().mkpath(served);
        const qint64 bytes = qint64(pages) * (qint64(mb) << 20);
        if (!writeScanJobPages(served, pages, qint64(mb) << 20)) {
            std::fprintf(stderr, "cannot write the pages\n");
            return 1;
        }
        QProcess device;
        const quint16 port =
            startChildWithPort(device, QCoreApplication::applicationDirPath() + "/kiv-simdevice",
                               {"--files", served, "--states", QString("FINISHED:%1").arg(pages), "--quiet",
                                "--lifetime", "3600"});
        if (!port) {
            std::fprintf(stderr, "the simulated device did not start\n");
            return 1;
        }
        // A first run of each warms the device's and the system's caches.
        runChild("task", port, work.filePath("out"), bytes);
        if (mb == bigMb)
            runChild("library", port, work.filePath("out"), bytes);
        for (int run = 0; run < repeats; ++run) {
            const measurement t = runChild("task", port, work.filePath("out"), bytes);
            if (t.ms < 0)
                return 1;
            measurement &best = mb == bigMb ? task : compareTask;
            best.ms = best.ms < 0 ? t.ms : qMin(best.ms, t.ms);
            best.peak = qMax(best.peak, t.peak);
            if (mb != bigMb)
                continue;
            const measurement l = runChild("library", port, work.filePath("out"), bytes);
            if (l.ms < 0)
                return 1;
            library.ms = library.ms < 0 ? l.ms : qMin(library.ms, l.ms);
            library.peak = qMax(library.peak, l.peak);
        }
        device.terminate();
        device.waitForFinished(5000);
        if (device.state() != QProcess::NotRunning) {
            device.kill();
            device.waitForFinished(5000);
        }
        QDir(served).removeRecursively();
        if (bigMb == compareMb)
            break;
    }

    std::printf("job:               %d pages x %d MiB\n", pages, bigMb);
    std::printf("scan task:         %lld ms, peak RSS %.1f MiB\n", static_cast<long long>(task.ms), task.peak);
    std::printf("library ScanFile:  %lld ms, peak RSS %.1f MiB\n", static_cast<long long>(library.ms), library.peak);
    std::printf("ratio:             %.3f (target <= 1.2)\n",
                library.ms > 0 ? double(task.ms) / double(library.ms) : 0.0);
    std::printf("scan task, %d MiB pages: peak RSS %.1f MiB (target: the same as with %d MiB pages)\n", compareMb,
                compareTask.peak, bigMb);
    return 0;
}
