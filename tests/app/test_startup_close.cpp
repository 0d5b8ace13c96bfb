// KivScanner closed while its start-up work still runs (the device's first
// replies, the settings panel's refresh) ends as a window closed later does:
// by the close switch at several moments after the window appears, and by
// the close a window manager sends on a real X display.
#include "programSandbox.h"
#include "simdevice.h"

#include "../support/virtualDisplay.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <memory>

namespace {

// From the close to the end of the process.
constexpr int kCloseToEndMs = 5000;
// Start-up up to the close: generous, sanitizer builds start slowly.
constexpr int kStartUpMs = 90000;

// Logged by the main window when a close request reaches it.
const QString kCloseLogged = QStringLiteral("close event click count is 1");

struct Ending
{
    bool closed = false;
    bool ended = false;
    qint64 closeToEndMs = -1;
    int code = -1;
    QString output;
};

// Follows the program until it logs the close, then gives it kCloseToEndMs
// to end; a program still running then is killed.
Ending followToTheEnd(QProcess &program)
{
    Ending ending;
    QElapsedTimer clock;
    clock.start();
    qint64 closedAt = -1;
    while (program.state() != QProcess::NotRunning) {
        const qint64 limit = closedAt < 0 ? kStartUpMs : closedAt + kCloseToEndMs;
        if (clock.elapsed() > limit)
            break;
        program.waitForReadyRead(50);
        ending.output += QString::fromUtf8(program.readAllStandardOutput() + program.readAllStandardError());
        if (closedAt < 0 && ending.output.contains(kCloseLogged))
            closedAt = clock.elapsed();
    }
    ending.ended = program.state() == QProcess::NotRunning;
    if (!ending.ended) {
        program.kill();
        program.waitForFinished(5000);
    }
    ending.output += QString::fromUtf8(program.readAllStandardOutput() + program.readAllStandardError());
    ending.closed = ending.output.contains(kCloseLogged);
    if (ending.ended && closedAt >= 0)
        ending.closeToEndMs = clock.elapsed() - closedAt;
    ending.code = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    return ending;
}

void expectPromptEnd(const Ending &ending)
{
    const std::string tail = ending.output.right(3000).toStdString();
    ASSERT_TRUE(ending.closed) << "the window never got the close\n" << tail;
    ASSERT_TRUE(ending.ended) << "still running " << kCloseToEndMs << " ms after the close\n" << tail;
    EXPECT_LE(ending.closeToEndMs, kCloseToEndMs) << tail;
    EXPECT_EQ(ending.code, 0) << tail;
    EXPECT_TRUE(ending.output.contains(QStringLiteral("exit MainWindow"))) << tail;
}

// The shipped configuration files, with a simulated device that answers:
// its first replies arrive while start-up is still under way.
class StartupCloseFixture
{
public:
    StartupCloseFixture() : box(QStringLiteral("startclose"))
    {
        const QString shipped = QFileInfo(QStringLiteral(KIV_SHIPPED_CONFIG)).absolutePath();
        ready = device.start() && box.isValid();
        for (const char *name : {"kivScanConfig.ini", "kivScanSetDefault.ini"}) {
            const QString file = QLatin1String(name);
            ready = ready && QFile::copy(shipped + QLatin1Char('/') + file, box.dir() + QLatin1Char('/') + file);
        }
    }
    QStringList deviceSwitches() const
    {
        QStringList switches{QStringLiteral("KIV_TEST_DEVICE_INFO=net;Quelmar.M1.x;127.0.0.1"),
                             QStringLiteral("KIV_TEST_DEVICE_PORT=%1").arg(device.port())};
#ifdef __SANITIZE_ADDRESS__
        // What is timed is the program's own ending. The sanitizer's leak
        // scan at exit (and the full stacks it needs for Qt's offscreen
        // screen) takes seconds of its own on a loaded machine; the
        // program's leaks are checked by the other program tests.
        switches << QStringLiteral("LSAN_OPTIONS=detect_leaks=0");
#endif
        return switches;
    }

    kivsim::SimDevice device;
    ProgramSandbox box;
    bool ready = false;
};

} // namespace

class StartupCloseBySwitch : public ::testing::TestWithParam<int>
{
};

TEST_P(StartupCloseBySwitch, TheProgramEnds)
{
    StartupCloseFixture fixture;
    ASSERT_TRUE(fixture.ready);
    const std::unique_ptr<QProcess> program = fixture.box.start("yes", GetParam(), {}, fixture.deviceSwitches());
    expectPromptEnd(followToTheEnd(*program));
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
    StartupCloseFixture fixture;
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
    const Ending ending = followToTheEnd(*program);
    if (!closer.waitForFinished(5000))
        closer.kill();
    EXPECT_EQ(closer.exitCode(), 0) << "the close was not sent: " << closer.readAll().toStdString();
    expectPromptEnd(ending);
#endif
}

// Milliseconds from the window's appearing on the display to the close.
INSTANTIATE_TEST_SUITE_P(MomentsAfterTheWindowAppears, StartupCloseByWindowManager, ::testing::Values(0, 100));
