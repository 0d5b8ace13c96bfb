// kiv-portchoosebench: how long the connection-choice window keeps its UI
// thread from running, and how fast the USB hot-plug monitor stops.
//
//   kiv-portchoosebench [--flood 10000] [--repeat 3]
//
// Each window scenario runs in a child process of its own (offscreen), so
// its peak memory is its own and the discovery target can differ:
// - an automatic search against the simulated device with one reply, then
//   with the reply and a flood of distinct replies: the longest gap of a
//   10 ms timer from the end of the click until the 4000 ms reply window is
//   over, against an idle loop of the same length (target: idle + 50 ms);
//   the click itself runs the synchronous USB probe, whose time is printed
//   apart; the peak memory flooded against quiet (target: quiet + 5 MiB);
// - a typed-address test whose ping (a stand-in on PATH) takes 1 s: the
//   longest gap against an idle loop (target: idle + 50 ms).
// Then, in this process, deregistration of a registered hot-plug monitor
// (target: 200 ms). The three scenarios are interleaved run by run; every
// figure is the median of the runs with the smallest and largest.
#include "benchChild.h"
#include "peakRss.h"
#include "runStats.h"
#include "tickWatch.h"

#include "common/wekcommon.h"
#include "formPortChoose.h"
#include "linuxUsbHotPlug.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <spdlog/spdlog.h>

namespace {

// The search's reply window and a margin for its end step.
constexpr int kSearchWindowMs = 4500;
constexpr int kHotplugRounds = 20;

// Runs the event loop for ms milliseconds.
void runLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Longest timer gap of an idle loop of ms milliseconds.
qint64 idleGap(int ms)
{
    TickWatch ticks;
    ticks.start();
    runLoop(ms);
    return ticks.stop();
}

// A main configuration file in dir with the discovery names, in use.
void useConfig(const QTemporaryDir &dir)
{
    const QString path = dir.filePath("kivScanConfig.ini");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("[Devices]\ndeviceType=AUTOFIND\n[BroadCast]\nQueryRequest=KIVSCAN_QUERY\n"
                   "QueryReponsePre=Quelmar%\n");
    file.close();
    wekCommon::setCfgFilePath(path);
    wekCommon::setLanguageShow("english");
}

// Answers every message box that appears.
void answerBoxes()
{
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                box->accept();
    });
    timer->start(20);
}

// Child: one automatic search. Prints probeMs clickMs searchGap idleGap entries peakMiB.
int childSearch()
{
    QTemporaryDir dir;
    useConfig(dir);
    wekCommon::setUdpSend("KIVSCAN_QUERY");
    // The library's probe for real, with no such device attached.
    wekCommon::setVids("2E8A");
    wekCommon::setPids("7701%");
    answerBoxes();
    formPortChoose window;
    window.slotSetUiShow("AUTOFIND");
    window.show();

    QElapsedTimer clock;
    clock.start();
    window.findLinuxUsbByLibusb();
    const qint64 probeMs = clock.elapsed();

    TickWatch ticks;
    auto *refresh = window.findChild<QPushButton *>("btnAutoFindUpdate");
    clock.restart();
    refresh->click();
    const qint64 clickMs = clock.elapsed();
    ticks.start();
    runLoop(kSearchWindowMs);
    const qint64 searchGap = ticks.stop();
    const int entries = window.findChild<QComboBox *>("comAutoFindDevices")->count();
    const qint64 idle = idleGap(kSearchWindowMs);
    std::printf("%lld %lld %lld %lld %d %.2f\n", static_cast<long long>(probeMs), static_cast<long long>(clickMs),
                static_cast<long long>(searchGap), static_cast<long long>(idle), entries, peakRssMiB());
    return 0;
}

// Child: one typed-address test with a 1 s ping. Prints testMs gap idleGap ok.
int childPing()
{
    QTemporaryDir dir;
    useConfig(dir);
    // A stand-in ping first on PATH that answers after 1 s.
    if (!writeStandInPing(dir.path(), 1000))
        return 1;
    qputenv("PATH", QFile::encodeName(dir.path()) + ':' + qgetenv("PATH"));

    answerBoxes();
    formPortChoose window;
    window.slotSetUiShow("MANUALIP");
    window.findChild<QLineEdit *>("leIp")->setText("127.0.0.7");
    window.show();
    TickWatch ticks;
    QElapsedTimer clock;
    clock.start();
    ticks.start();
    const bool ok = window.bManualIpTest(false);
    const qint64 gap = ticks.stop();
    const qint64 testMs = clock.elapsed();
    const qint64 idle = idleGap(int(testMs));
    std::printf("%lld %lld %lld %d\n", static_cast<long long>(testMs), static_cast<long long>(gap),
                static_cast<long long>(idle), ok ? 1 : 0);
    return 0;
}

// Every figure of every run of one search scenario.
struct SearchFigures
{
    QVector<double> probeMs, clickMs, gapMs, idleMs, entries, peakMiB;
};

bool runSearch(int flood, SearchFigures *f)
{
    const QList<QByteArray> fields = runDiscoveryChild(flood, {"--child-search"}, 6);
    if (fields.isEmpty())
        return false;
    addRunFigures(fields, 0, {&f->probeMs, &f->clickMs, &f->gapMs, &f->idleMs, &f->entries, &f->peakMiB});
    return true;
}

// The deregistration time of each round; empty without hot-plug.
QVector<double> deregistrationMs()
{
    QVector<double> times;
    for (int round = 0; round < kHotplugRounds; ++round) {
        linuxUsbHotPlug monitor(nullptr);
        if (!monitor.registerHotplugMonitorService(-1, 0x2e8a, 0x7701))
            return QVector<double>();
        // Let the event thread settle into its wait.
        QThread::msleep(150);
        QElapsedTimer clock;
        clock.start();
        monitor.deregisterHotplugMonitorService();
        times << double(clock.elapsed());
    }
    return times;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption floodOpt("flood", "Distinct replies of the flood.", "n", "10000");
    const QCommandLineOption repeatOpt("repeat", "Interleaved runs of each scenario; the median counts.", "n", "3");
    const QCommandLineOption searchOpt("child-search", "Internal: run one automatic search.");
    const QCommandLineOption pingOpt("child-ping", "Internal: run one typed-address test.");
    parser.addOptions({floodOpt, repeatOpt, searchOpt, pingOpt});
    parser.process(app);

    // The window's own log lines would be measured too.
    spdlog::set_level(spdlog::level::warn);
    if (parser.isSet(searchOpt))
        return childSearch();
    if (parser.isSet(pingOpt))
        return childPing();

    const int flood = qBound(1, parser.value(floodOpt).toInt(), 1000000);
    const int repeats = qBound(1, parser.value(repeatOpt).toInt(), 20);
    SearchFigures quiet, flooded;
    QVector<double> pingTestMs, pingGapMs, pingIdleMs;
    const auto ping = [&] {
        const QList<QByteArray> figures = runChildFigures({"--child-ping"}, QProcessEnvironment(), 4);
        if (figures.isEmpty() || figures[3] != "1") {
            std::fprintf(stderr, "the typed-address test failed\n");
            return false;
        }
        addRunFigures(figures, 0, {&pingTestMs, &pingGapMs, &pingIdleMs});
        return true;
    };
    std::printf("runs:                          %d interleaved of each, median (min, max)\n", repeats);
    std::printf("machine before:                %s\n", qPrintable(machineLoad()));
    if (!runInterleaved(repeats, {[&] { return runSearch(0, &quiet); }, [&] { return runSearch(flood, &flooded); },
                                  ping}))
        return 1;
    const QVector<double> deregMs = deregistrationMs();
    std::printf("machine after:                 %s\n", qPrintable(machineLoad()));

    const auto ms = [](const QVector<double> &v) { return spreadText(spreadOf(v), "%.0f"); };
    const auto median = [](const QVector<double> &v) { return spreadOf(v).median; };
    std::printf("USB probe (synchronous):       quiet %s ms; flooded %s ms\n", qPrintable(ms(quiet.probeMs)),
                qPrintable(ms(flooded.probeMs)));
    std::printf("whole click:                   quiet %s ms; flooded %s ms\n", qPrintable(ms(quiet.clickMs)),
                qPrintable(ms(flooded.clickMs)));
    const double idle = std::max(median(quiet.idleMs), median(flooded.idleMs));
    std::printf("longest gap, automatic search: quiet %s ms; in a %d-reply flood %s ms; idle %s ms "
                "(target: idle + 50 ms): %s\n",
                qPrintable(ms(quiet.gapMs)), flood, qPrintable(ms(flooded.gapMs)), qPrintable(ms(quiet.idleMs + flooded.idleMs)),
                verdict(std::max(median(quiet.gapMs), median(flooded.gapMs)) <= idle + 50));
    std::printf("entries:                       quiet %s; flooded %s\n", qPrintable(ms(quiet.entries)),
                qPrintable(ms(flooded.entries)));
    std::printf("longest gap, typed address:    %s ms during a %s ms test with a 1 s ping; idle %s ms "
                "(target: idle + 50 ms): %s\n",
                qPrintable(ms(pingGapMs)), qPrintable(ms(pingTestMs)), qPrintable(ms(pingIdleMs)),
                verdict(median(pingGapMs) <= median(pingIdleMs) + 50));
    if (deregMs.isEmpty())
        std::printf("deregistration:                no libusb hot-plug on this machine\n");
    else
        std::printf("deregistration:                %s ms over %d rounds (target <= 200 ms): %s\n",
                    qPrintable(ms(deregMs)), kHotplugRounds, verdict(median(deregMs) <= 200));
    std::printf("peak RSS:                      flooded %s MiB; quiet %s MiB (target: quiet + 5 MiB): %s\n",
                qPrintable(spreadText(spreadOf(flooded.peakMiB))), qPrintable(spreadText(spreadOf(quiet.peakMiB))),
                verdict(median(flooded.peakMiB) <= median(quiet.peakMiB) + 5));
    return 0;
}
