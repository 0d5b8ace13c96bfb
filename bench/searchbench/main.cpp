// kiv-searchbench: the start-up search (searchDevice::startSeacrh) against
// the simulated device's discovery responder, offscreen. Each scenario runs
// in a child process started from a private copy of this program, so that
// the search reads the configuration written beside that copy; a stand-in
// "ping" there (answering after 1 s) comes first on PATH.
//
//   kiv-searchbench
//
// Prints, from one run:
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
#include "tickWatch.h"

#include <QApplication>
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

struct Figures
{
    int result = -9;
    qint64 replyToReturn = -1, idleGap = -1, searchGap = -1, usbMs = -1;
    double bareMiB = -1, idleMiB = -1, searchMiB = -1;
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
    f->result = fields[1].toInt();
    f->replyToReturn = fields[2].toLongLong();
    f->idleGap = fields[3].toLongLong();
    f->searchGap = fields[4].toLongLong();
    f->usbMs = fields[5].toLongLong();
    f->bareMiB = fields[6].toDouble();
    f->idleMiB = fields[7].toDouble();
    f->searchMiB = fields[8].toDouble();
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
    const bool ok = runScenario(folder.path(), "reply", "deviceType=AUTOFIND\n", port, &reply)
                    && runScenario(folder.path(), "ping",
                                   "deviceType=MANUALIP\nmanualIpDevice=\"net;Quelmar.M9.x;127.0.0.9\"\n", port, &ping);
    device.terminate();
    device.waitForFinished(5000);
    if (!ok)
        return 1;

    const int pauseMs = deviceDiscovery::profileOf(discoveryOwner::StartupSearch).pauseMs;
    std::printf("first reply -> startSeacrh return: %lld ms, result %d (target <= %d ms)\n",
                static_cast<long long>(reply.replyToReturn), reply.result, pauseMs + 2000);
    std::printf("longest UI-thread gap, 1 s ping:   %lld ms during the search, %lld ms idle, result %d "
                "(target: idle + 50 ms)\n",
                static_cast<long long>(ping.searchGap), static_cast<long long>(ping.idleGap), ping.result);
    std::printf("longest UI-thread gap, reply:      %lld ms during the search, %lld ms idle\n",
                static_cast<long long>(reply.searchGap), static_cast<long long>(reply.idleGap));
    std::printf("USB probe (library, no device):    %lld ms\n", static_cast<long long>(reply.usbMs));
    std::printf("peak RSS:                          %.1f MiB after the search, %.1f MiB after the idle loop with "
                "the popup (target: + 5 MiB), %.1f MiB after a bare idle loop\n",
                reply.searchMiB, reply.idleMiB, reply.bareMiB);
    return 0;
}
