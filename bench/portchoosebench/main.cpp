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
// (target: 200 ms).
#include "benchChild.h"
#include "peakRss.h"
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
    const QString ping = dir.filePath("ping");
    QFile script(ping);
    if (!script.open(QIODevice::WriteOnly))
        return 1;
    script.write("#!/bin/sh\nsleep 1\necho \"64 bytes from $3: icmp_seq=1 ttl=64 time=0.04 ms\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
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

struct SearchFigures
{
    qint64 probeMs = 0, clickMs = 0, gapMs = 0, idleMs = 0;
    int entries = 0;
    double peakMiB = 0;
};

bool runSearch(int flood, SearchFigures *f)
{
    const QList<QByteArray> fields = runDiscoveryChild(flood, {"--child-search"}, 6);
    if (fields.isEmpty())
        return false;
    f->probeMs = std::max(f->probeMs, fields[0].toLongLong());
    f->clickMs = std::max(f->clickMs, fields[1].toLongLong());
    f->gapMs = std::max(f->gapMs, fields[2].toLongLong());
    f->idleMs = std::max(f->idleMs, fields[3].toLongLong());
    f->entries = std::max(f->entries, fields[4].toInt());
    f->peakMiB = std::max(f->peakMiB, fields[5].toDouble());
    return true;
}

// The longest deregistration of a registered monitor; -1 without hot-plug.
qint64 deregistrationMs()
{
    qint64 longest = 0;
    for (int round = 0; round < kHotplugRounds; ++round) {
        linuxUsbHotPlug monitor(nullptr);
        if (!monitor.registerHotplugMonitorService(-1, 0x2e8a, 0x7701))
            return -1;
        // Let the event thread settle into its wait.
        QThread::msleep(150);
        QElapsedTimer clock;
        clock.start();
        monitor.deregisterHotplugMonitorService();
        longest = std::max(longest, clock.elapsed());
    }
    return longest;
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
    const QCommandLineOption repeatOpt("repeat", "Runs of each scenario; the worst counts.", "n", "3");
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
    qint64 pingTestMs = 0, pingGapMs = 0, pingIdleMs = 0;
    for (int run = 0; run < repeats; ++run) {
        if (!runSearch(0, &quiet) || !runSearch(flood, &flooded))
            return 1;
        const QList<QByteArray> ping = runChildFigures({"--child-ping"}, QProcessEnvironment(), 4);
        if (ping.isEmpty() || ping[3] != "1") {
            std::fprintf(stderr, "the typed-address test failed\n");
            return 1;
        }
        pingTestMs = std::max(pingTestMs, ping[0].toLongLong());
        pingGapMs = std::max(pingGapMs, ping[1].toLongLong());
        pingIdleMs = std::max(pingIdleMs, ping[2].toLongLong());
    }
    const qint64 deregMs = deregistrationMs();

    std::printf("runs:                          %d of each, the worst shown\n", repeats);
    std::printf("USB probe (synchronous):       %lld ms; whole click %lld ms quiet, %lld ms flooded\n",
                static_cast<long long>(std::max(quiet.probeMs, flooded.probeMs)),
                static_cast<long long>(quiet.clickMs), static_cast<long long>(flooded.clickMs));
    std::printf("longest gap, automatic search: %lld ms quiet, %lld ms in a %d-reply flood, %lld ms idle "
                "(target: idle + 50 ms)\n",
                static_cast<long long>(quiet.gapMs), static_cast<long long>(flooded.gapMs), flood,
                static_cast<long long>(std::max(quiet.idleMs, flooded.idleMs)));
    std::printf("entries:                       %d quiet, %d flooded\n", quiet.entries, flooded.entries);
    std::printf("longest gap, typed address:    %lld ms during a %lld ms test with a 1 s ping, %lld ms idle "
                "(target: idle + 50 ms)\n",
                static_cast<long long>(pingGapMs), static_cast<long long>(pingTestMs),
                static_cast<long long>(pingIdleMs));
    if (deregMs < 0)
        std::printf("deregistration:                no libusb hot-plug on this machine\n");
    else
        std::printf("deregistration:                %lld ms, longest of %d (target <= 200 ms)\n",
                    static_cast<long long>(deregMs), kHotplugRounds);
    std::printf("peak RSS:                      %.1f MiB flooded, %.1f MiB quiet (target: quiet + 5 MiB)\n",
                flooded.peakMiB, quiet.peakMiB);
    return 0;
}
