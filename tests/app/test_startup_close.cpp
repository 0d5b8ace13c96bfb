// KivScanner closed while its start-up work still runs (the device's first
// replies, the settings panel's refresh) ends as a window closed later does:
// by the close switch at several moments after the window appears, and by
// the close a window manager sends on a real X display. SIGINT and SIGTERM
// during the start-up device search end it the same way, whether a device
// answers or not, without a wait of the search turning on the spot.
#include "programEnding.h"
#include "shippedProgram.h"
#include "simdiscovery.h"

#include "../support/virtualDisplay.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

// Start-up up to the close: generous, sanitizer builds start slowly.
constexpr int kStartUpMs = 90000;
// The device's discovery reply comes this long after the probe.
constexpr int kReplyDelayMs = 2500;
// What the program may write to standard error over the whole run.
constexpr qint64 kSearchStderrBytes = 10 * 1024;
// The search's wait loop looks at its state at least this long apart.
constexpr int kStateLookMs = 2000;
// A remembered device's ping that outlasts the close by far: the close must
// stop it, not wait for it.
constexpr int kSlowPingMs = 30000;
#ifdef __SANITIZE_ADDRESS__
// The sanitizer's own work at exit.
constexpr qint64 kEndingCpuMs = 3000;
#else
constexpr qint64 kEndingCpuMs = 600;
#endif

// CPU time the process has used so far, in ms; -1 when it is gone.
qint64 cpuMsOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command's closing parenthesis: state first, then
    // user time as the 12th and system time as the 13th.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const qint64 ticks = fields.at(11).toLongLong() + fields.at(12).toLongLong();
    return ticks * 1000 / ::sysconf(_SC_CLK_TCK);
}

struct SearchSignal
{
    int signal;
    bool deviceAnswers;
    const char *deviceType; // AUTOFIND (shipped) takes the one device; empty lists it, or asks
    int atMs;               // after the program is up; < 0: when `moment` is logged
    const char *moment;
    bool slowRemembered = false; // three remembered devices, each ping taking kSlowPingMs
};

std::ostream &operator<<(std::ostream &out, const SearchSignal &c)
{
    out << sigabbrev_np(c.signal) << (c.deviceAnswers ? "-device" : "-nodevice") << "-";
    if (c.atMs >= 0)
        return out << c.atMs << "ms";
    return out << c.moment;
}

std::vector<SearchSignal> searchSignalCases()
{
    std::vector<SearchSignal> cases;
    for (int signal : {SIGINT, SIGTERM}) {
        for (bool device : {true, false}) {
            for (int ms : {500, 1500, 3000})
                cases.push_back({signal, device, "AUTOFIND", ms, nullptr});
        }
    }
    // The device list window, waiting for a choice; the question whether to
    // add a device by hand, waiting for its answer.
    cases.push_back({SIGTERM, true, "", -1, "show choose device"});
    cases.push_back({SIGINT, false, "", -1, "not find device then show ui manaul add"});
    // The check of the remembered devices, its first ping under way.
    cases.push_back({SIGTERM, false, "AUTOFIND", -1, "find it then do ping test", true});
    return cases;
}

} // namespace

class StartupSearchSignal : public ::testing::TestWithParam<SearchSignal>
{
};

// From the signal the program has 5 s to end by itself, with status 0, and
// the time it takes is not spent turning a loop: its CPU time stays well
// below the time it takes, and the search's wait logs at its own pace.
TEST_P(StartupSearchSignal, TheProgramEndsPromptlyWithoutSpinning)
{
    const SearchSignal c = GetParam();
    ShippedProgram fixture(QStringLiteral("searchsig"));
    ASSERT_TRUE(fixture.ready);
    ASSERT_TRUE(fixture.setLine("kivScanConfig.ini", QStringLiteral("deviceType=AUTOFIND"),
                                QStringLiteral("deviceType=") + QLatin1String(c.deviceType)));
    kivsim::SimDiscovery responder;
    ASSERT_TRUE(responder.start());
    if (c.deviceAnswers)
        responder.setReplies({kivsim::SimDiscoveryReply::of(QStringLiteral("127.0.0.2"), "Quelmar.M1.A1", kReplyDelayMs)});
    QStringList env{QStringLiteral("HOME=") + fixture.home(),
                    QStringLiteral("KIV_TEST_DISCOVERY_TARGETS=127.0.0.1:%1").arg(responder.port())};
    QTemporaryDir pingFolder;
    if (c.slowRemembered) {
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(fixture.setLine("kivScanConfig.ini", QStringLiteral("device%1=\n").arg(i),
                                        QStringLiteral("device%1=M%1&127.0.0.%2\n").arg(i).arg(i + 4)));
        ASSERT_TRUE(QFile::link(QStringLiteral(KIV_FAKE_PING_EXE), pingFolder.filePath(QStringLiteral("ping"))));
        env << QStringLiteral("PATH=") + pingFolder.path() + QLatin1Char(':') + qEnvironmentVariable("PATH")
            << QStringLiteral("KIV_FAKE_PING_SLEEP_MS=%1").arg(kSlowPingMs);
    }
    // Nobody answers the boxes: the signal has to end them.
    const std::unique_ptr<QProcess> program = fixture.box.start("none", -1, {}, env);
    ASSERT_EQ(program->state(), QProcess::Running);
    const qint64 pid = program->processId();

    QByteArray out;
    qint64 errBytes = 0;
    const auto take = [&] {
        out += program->readAllStandardOutput();
        errBytes += program->readAllStandardError().size();
    };
    QElapsedTimer clock;
    clock.start();
    qint64 upAt = -1;
    const QByteArray moment = c.moment ? QByteArray(c.moment) : QByteArray();
    while (program->state() == QProcess::Running && clock.elapsed() < kStartUpMs) {
        take();
        if (upAt < 0 && out.contains("ini path is"))
            upAt = clock.elapsed();
        if (upAt >= 0 && (c.atMs >= 0 ? clock.elapsed() >= upAt + c.atMs : out.contains(moment)))
            break;
        program->waitForReadyRead(10);
    }
    ASSERT_EQ(program->state(), QProcess::Running) << out.toStdString();
    ASSERT_GE(upAt, 0) << out.toStdString();

    // Once the search is signalled, no window opens any more.
    const bool windowBefore = out.contains("dstDeviceInfo");
    const qint64 signalledAt = clock.elapsed();
    const qint64 cpuAtSignal = cpuMsOf(pid);
    ::kill(pid_t(pid), c.signal);
    qint64 cpuLast = cpuAtSignal;
    while (program->state() == QProcess::Running && clock.elapsed() < signalledAt + kCloseToEndMs) {
        program->waitForFinished(20);
        const qint64 cpu = cpuMsOf(pid);
        if (cpu >= 0 && program->state() == QProcess::Running)
            cpuLast = cpu;
        take();
    }
    const qint64 signalToEnd = clock.elapsed() - signalledAt;
    const bool ended = program->state() == QProcess::NotRunning;
    if (!ended) {
        program->kill();
        program->waitForFinished(5000);
    }
    take();
    const std::string tail = QString::fromUtf8(out.right(3000)).toStdString();
    ASSERT_TRUE(ended) << "still running " << kCloseToEndMs << " ms after the signal\n" << tail;
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit) << tail;
    EXPECT_EQ(program->exitCode(), 0) << tail;
    EXPECT_LT(errBytes, kSearchStderrBytes);
    EXPECT_LT(cpuLast - cpuAtSignal, signalToEnd / 2 + kEndingCpuMs)
        << signalToEnd << " ms from the signal to the end\n" << tail;
    EXPECT_LE(out.count("wait..........."), clock.elapsed() / kStateLookMs + 2) << tail;
    if (!windowBefore) {
        EXPECT_FALSE(out.contains("dstDeviceInfo")) << tail;
    }
    // The ping under way was stopped by the close.
    if (c.slowRemembered) {
        EXPECT_TRUE(out.contains("stopped, the program ends")) << tail;
    }
    RecordProperty("signalToEndMs", int(signalToEnd));
    RecordProperty("cpuAfterSignalMs", int(cpuLast - cpuAtSignal));
}

INSTANTIATE_TEST_SUITE_P(DuringTheSearch, StartupSearchSignal, ::testing::ValuesIn(searchSignalCases()),
                         [](const ::testing::TestParamInfo<SearchSignal> &info) {
                             const SearchSignal &c = info.param;
                             std::string name = std::string(sigabbrev_np(c.signal)) + (c.deviceAnswers ? "_Device_" : "_NoDevice_");
                             if (c.atMs >= 0)
                                 return name + std::to_string(c.atMs) + "ms";
                             if (c.slowRemembered)
                                 return name + "RememberedPing";
                             return name + (c.deviceAnswers ? "DeviceList" : "ManualAddQuestion");
                         });

class StartupCloseBySwitch : public ::testing::TestWithParam<int>
{
};

TEST_P(StartupCloseBySwitch, TheProgramEnds)
{
    ShippedProgram fixture(QStringLiteral("startclose"));
    ASSERT_TRUE(fixture.ready);
    const std::unique_ptr<QProcess> program = fixture.box.start("yes", GetParam(), {}, fixture.deviceSwitches());
    expectPromptEnd(followToTheEnd(*program, kStartUpMs));
}

// Milliseconds from the window's showing to the close.
INSTANTIATE_TEST_SUITE_P(MomentsAfterTheWindowShows, StartupCloseBySwitch, ::testing::Values(1, 50, 200, 1000));

class StartupCloseByWindowManager : public ::testing::TestWithParam<int>
{
};

TEST_P(StartupCloseByWindowManager, TheProgramEnds)
{
#ifndef KIV_XCLOSE_EXE
    GTEST_SKIP() << "the X close helper was not built (no xcb development files)";
#else
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    VirtualDisplay display;
    ASSERT_FALSE(display.name.isEmpty()) << "Xvfb did not start";
    ShippedProgram fixture(QStringLiteral("startclose"));
    ASSERT_TRUE(fixture.ready);
    const QStringList onDisplay{QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("DISPLAY=") + display.name};
    const std::unique_ptr<QProcess> program =
        fixture.box.start("yes", -1, {}, fixture.deviceSwitches() + onDisplay);

    // The close goes out as soon as the window is on the screen (after the
    // delay of the case), while the device's first replies are handled.
    QProcess closer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.name);
    closer.setProcessEnvironment(env);
    closer.start(QStringLiteral(KIV_XCLOSE_EXE), {QString::number(program->processId()),
                                                  QString::number(kStartUpMs), QString::number(GetParam())});
    const ProgramEnding ending = followToTheEnd(*program, kStartUpMs);
    if (!closer.waitForFinished(5000))
        closer.kill();
    EXPECT_EQ(closer.exitCode(), 0) << "the close was not sent: " << closer.readAll().toStdString();
    expectPromptEnd(ending);
#endif
}

// Milliseconds from the window's appearing on the display to the close.
INSTANTIATE_TEST_SUITE_P(MomentsAfterTheWindowAppears, StartupCloseByWindowManager, ::testing::Values(0, 100));
