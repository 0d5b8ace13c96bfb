// kiv-searchbench: the start-up search (searchDevice::startSeacrh) against
// the simulated device's discovery responder, offscreen. Each scenario runs
// in a child process started from a private copy of this program, so that
// the search reads the configuration written beside that copy; a stand-in
// "ping" there (answering after 1 s) comes first on PATH.
//
//   kiv-searchbench [--repeat 3]
//
// The two scenarios are interleaved run by run; every figure is the median
// of the runs with the smallest and largest. Prints:
//   first reply -> startSeacrh return ("AUTOFIND", one reply; target: the
//   1000 ms pause + 2000 ms at most);
//   the longest gap of a 10 ms UI-thread timer while the search pings a
//   stored address with a 1 s ping, against an idle loop in the same process
//   (target: idle + 50 ms);
//   the USB probe's duration (the library's libusb probe, no device here);
//   peak RSS after the search against after an idle loop that shows the same
//   searching popup (target: + 5 MiB): a program's first window alone costs
//   several MiB (backing store, font engine, CJK glyphs), which is not the
//   search's; the figure against a bare idle loop is printed as well.
#include "dialogSearchDevice.h"
#include "searchDevice/deviceDiscovery.h"
#include "searchDevice/searchDevice.h"
#include "searchDevice/usbProbe.h"

#include "benchChild.h"
#include "peakRss.h"
#include "runStats.h"
#include "tickWatch.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <spdlog/spdlog.h>

namespace {

constexpr int kIdleMs = 1500;
constexpr int kPingDelayMs = 1000;
const QString kAnswering = QStringLiteral("127.0.0.9");

// One scenario in the child: idle loop, USB probe, then the search.
int runChild(const QString &scenario)
{
    spdlog::set_level(spdlog::level::warn); // the search's own log lines would be measured too
    TickWatch ticks;
    QEventLoop loop;

    QTimer::singleShot(kIdleMs / 3, &loop, &QEventLoop::quit);
    loop.exec();
    const double bareMiB = peakRssMiB();
    auto *popup = new dialogSearchDevice(nullptr);
    popup->show();
    ticks.start();
    QTimer::singleShot(kIdleMs, &loop, &QEventLoop::quit);
    loop.exec();
    const qint64 idleGap = ticks.stop();
    delete popup;
    const double idleMiB = peakRssMiB();

    QElapsedTimer usbClock;
    usbClock.start();
    usbProbe::findLibusbDevice(QStringLiteral("2E8A"), QStringLiteral("7701%"), usbProbe::clientOptions(),
                               usbProbe::kStartupSearch);
    const qint64 usbMs = usbClock.elapsed();

    auto *search = new searchDevice(nullptr);
    QElapsedTimer sinceFirstReply;
    QObject::connect(search->findChild<deviceDiscovery *>(), &deviceDiscovery::readingStarted, [&] {
        if (!sinceFirstReply.isValid())
            sinceFirstReply.start();
    });
    QString info;
    ticks.start();
    const int result = search->startSeacrh(info);
    const qint64 searchGap = ticks.stop();
    const qint64 replyToReturn = sinceFirstReply.isValid() ? sinceFirstReply.elapsed() : -1;
    delete search;
    std::printf("%s %d %lld %lld %lld %lld %.2f %.2f %.2f\n", scenario.toUtf8().constData(), result,
                static_cast<long long>(replyToReturn), static_cast<long long>(idleGap),
                static_cast<long long>(searchGap), static_cast<long long>(usbMs), bareMiB, idleMiB, peakRssMiB());
    return 0;
}

// Every figure of every run of one scenario.
struct Figures
{
    QVector<double> result, replyToReturn, idleGap, searchGap, usbMs, bareMiB, idleMiB, searchMiB;
};

bool writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// Runs one scenario in the copy at folder; false when it did not report.
bool runScenario(const QString &folder, const QString &scenario, const QByteArray &devices, quint16 port, Figures *f)
{
    const QByteArray ini = "[Language]\nUiShow=english\n[Devices]\n" + devices
                           + "[BroadCast]\nQueryRequest=KIVSCAN_QUERY\nQueryReponsePre=Quelmar%\n"
                             "[LinuxUsb]\nVid=2E8A\nPids=7701&R7700%\n";
    if (!writeText(folder + "/kivScanConfig.ini", ini))
        return false;
    QProcessEnvironment env;
    env.insert("KIV_TEST_DISCOVERY_TARGETS", QStringLiteral("127.0.0.1:%1").arg(port));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TMPDIR", folder);
    env.insert("PATH", folder + ":" + QProcessEnvironment::systemEnvironment().value("PATH"));
    const QString copy = folder + "/" + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QList<QByteArray> fields = runChildFigures({"--child", scenario}, env, 9, 60000, copy);
    if (fields.isEmpty() || fields[0] != scenario.toUtf8()) {
        std::fprintf(stderr, "scenario %s did not report\n", scenario.toUtf8().constData());
        return false;
    }
    addRunFigures(fields, 1,
                  {&f->result, &f->replyToReturn, &f->idleGap, &f->searchGap, &f->usbMs, &f->bareMiB, &f->idleMiB,
                   &f->searchMiB});
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0) {
        QApplication app(argc, argv);
        return runChild(QString::fromLatin1(argv[2]));
    }

    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption repeatOpt("repeat", "Interleaved runs of each scenario; the median counts.", "n", "3");
    parser.addOption(repeatOpt);
    parser.process(app);
    const int repeats = qBound(1, parser.value(repeatOpt).toInt(), 20);
    QTemporaryDir folder;
    const QString self = QCoreApplication::applicationFilePath();
    const QString copy = folder.filePath(QFileInfo(self).fileName());
    bool ready = folder.isValid() && QFile::copy(self, copy);
    for (const QString &lib : QDir(QCoreApplication::applicationDirPath()).entryList({"libKivMfpComm.so*"}))
        ready = ready && QFile::copy(QCoreApplication::applicationDirPath() + "/" + lib, folder.filePath(lib));
    ready = ready && writeStandInPing(folder.path(), kPingDelayMs, kAnswering);
    QProcess device;
    const quint16 port = ready ? startDiscoveryResponder(device, {"--discovery-reply", "127.0.0.2=Quelmar.M1.A1"}) : 0;
    if (!port) {
        std::fprintf(stderr, "could not prepare the copy or start the simulated device\n");
        return 1;
    }

    Figures reply, ping;
    std::printf("runs:                              %d interleaved of each, median (min, max)\n", repeats);
    std::printf("machine before:                    %s\n", qPrintable(machineLoad()));
    const bool ok = runInterleaved(
        repeats, {[&] { return runScenario(folder.path(), "reply", "deviceType=AUTOFIND\n", port, &reply); },
                  [&] {
                      return runScenario(folder.path(), "ping",
                                         "deviceType=MANUALIP\nmanualIpDevice=\"net;Quelmar.M9.x;127.0.0.9\"\n",
                                         port, &ping);
                  }});
    device.terminate();
    device.waitForFinished(5000);
    if (!ok)
        return 1;
    std::printf("machine after:                     %s\n", qPrintable(machineLoad()));

    const auto ms = [](const QVector<double> &v) { return spreadText(spreadOf(v), "%.0f"); };
    const auto mib = [](const QVector<double> &v) { return spreadText(spreadOf(v)); };
    const auto median = [](const QVector<double> &v) { return spreadOf(v).median; };
    const int pauseMs = deviceDiscovery::profileOf(discoveryOwner::StartupSearch).pauseMs;
    std::printf("first reply -> startSeacrh return: %s ms, results %s (target <= %d ms): %s\n",
                qPrintable(ms(reply.replyToReturn)), qPrintable(ms(reply.result)), pauseMs + 2000,
                verdict(median(reply.replyToReturn) <= pauseMs + 2000));
    std::printf("longest UI-thread gap, 1 s ping:   %s ms during the search; idle %s ms; results %s "
                "(target: idle + 50 ms): %s\n",
                qPrintable(ms(ping.searchGap)), qPrintable(ms(ping.idleGap)), qPrintable(ms(ping.result)),
                verdict(median(ping.searchGap) <= median(ping.idleGap) + 50));
    std::printf("longest UI-thread gap, reply:      %s ms during the search; idle %s ms\n",
                qPrintable(ms(reply.searchGap)), qPrintable(ms(reply.idleGap)));
    std::printf("USB probe (library, no device):    %s ms\n", qPrintable(ms(reply.usbMs)));
    std::printf("peak RSS:                          %s MiB after the search; %s MiB after the idle loop with "
                "the popup (target: + 5 MiB): %s; %s MiB after a bare idle loop\n",
                qPrintable(mib(reply.searchMiB)), qPrintable(mib(reply.idleMiB)),
                verdict(median(reply.searchMiB) <= median(reply.idleMiB) + 5), qPrintable(mib(reply.bareMiB)));
    return 0;
}
