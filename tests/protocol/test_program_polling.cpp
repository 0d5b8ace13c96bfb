// KivScanner started as a process with the loopback test switches: it polls
// the simulated device, and closing its window ends polling and the process.
#include "../app/programEnding.h"
#include "../app/programSandbox.h"
#include "simdevice.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <QVector>
#include <memory>

using namespace kivsim;

namespace {

constexpr quint16 kGetConfig = 0x0004;
constexpr quint16 kGetState = 0x0006;
constexpr int kCloseAfterMs = 8000;

struct arrival
{
    quint16 type;
    qint64 atMs;
};

TEST(ProgramPolling, PollsTheChosenDeviceUntilTheWindowCloses)
{
    SimDevice device;
    ASSERT_TRUE(device.start());
    QElapsedTimer clock;
    QMutex mutex;
    QVector<arrival> arrivals;
    clock.start();
    device.setFrameSink([&](const SimReceivedFrame &frame) {
        QMutexLocker lock(&mutex);
        arrivals.append({frame.type, clock.elapsed()});
    });

    ProgramSandbox box(QStringLiteral("poll"));
    ASSERT_TRUE(box.isValid());
    box.writeConfig({{"Log", "LogManage", "No"},
                     {"Language", "UiShow", "english"},
                     {"Devices", "deviceType", "AUTOFIND"},
                     {"Devices", "device1", "Old&127.0.0.1"}});
    box.writeScanSettings();
    const std::unique_ptr<QProcess> program =
        box.start("yes", kCloseAfterMs, {},
                  {QStringLiteral("KIV_TEST_DEVICE_INFO=net;Quelmar.M1.x;127.0.0.1"),
                   QStringLiteral("KIV_TEST_DEVICE_PORT=%1").arg(device.port())});
    ASSERT_EQ(program->state(), QProcess::Running);
    // The window closes kCloseAfterMs after it is shown; how long start-up
    // takes is the machine's matter (a hang guard), the end of polling and
    // of the process is counted from the close.
    const ProgramEnding ending = followToTheEnd(*program, 60000);
    device.setFrameSink(nullptr);
    expectPromptEnd(ending);

    QMutexLocker lock(&mutex);
    QVector<qint64> states;
    qint64 configAt = -1;
    for (const arrival &a : arrivals) {
        if (a.type == kGetState)
            states.append(a.atMs);
        else if (a.type == kGetConfig && configAt < 0)
            configAt = a.atMs;
    }
    ASSERT_GE(configAt, 0) << "no configuration request";
    EXPECT_EQ(device.receivedCount(kGetConfig), 1);
    ASSERT_GE(states.size(), 2);
    // The first contact follows the first report. (How long start-up takes
    // after it, and so how many polls come first, is the machine's matter.)
    EXPECT_GT(configAt, states[0]);
    for (int i = 1; i < states.size(); ++i) {
        const qint64 gap = states[i] - states[i - 1];
        // Every 3 s; the upper bound only catches a stalled poll.
        EXPECT_GE(gap, 2500) << i;
        EXPECT_LE(gap, 10000) << i;
    }
    // Nothing is left open, and nothing is asked once the program has gone.
    lock.unlock();
    QElapsedTimer wait;
    wait.start();
    while (device.openConnections() > 0 && wait.elapsed() < 3000)
        QThread::msleep(50);
    EXPECT_EQ(device.openConnections(), 0);
    const int stateRequests = device.receivedCount(kGetState);
    QThread::msleep(3500);
    EXPECT_EQ(device.receivedCount(kGetState), stateRequests);
}

} // namespace

namespace {

// Start-up fails for a missing scan-settings file after polling has begun:
// polling is stopped, the links are closed and the program ends with 3.
TEST(ProgramPolling, FailedStartStopsPollingAndEnds)
{
    SimDevice device;
    ASSERT_TRUE(device.start());
    ProgramSandbox box(QStringLiteral("nosettings"));
    ASSERT_TRUE(box.isValid());
    box.writeConfig({{"Log", "LogManage", "No"}, {"Language", "UiShow", "english"}, {"Devices", "deviceType", "AUTOFIND"}});
    const ProgramRun run = box.run("yes", -1, 60000,
                                   {QStringLiteral("KIV_TEST_DEVICE_INFO=net;Quelmar.M1.x;127.0.0.1"),
                                    QStringLiteral("KIV_TEST_DEVICE_PORT=%1").arg(device.port())});
    ASSERT_TRUE(run.finished) << run.err.toStdString();
    EXPECT_EQ(run.status, QProcess::NormalExit) << run.err.toStdString();
    EXPECT_EQ(run.code, 3) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("kivScanSetDefault.ini fail"))) << run.err.toStdString();
    QElapsedTimer wait;
    wait.start();
    while (device.openConnections() > 0 && wait.elapsed() < 3000)
        QThread::msleep(50);
    EXPECT_EQ(device.openConnections(), 0);
}

} // namespace
