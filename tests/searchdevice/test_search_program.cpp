// KivScanner started as a process with its start-up search against the
// simulated device's discovery responder (a child process, on loopback).
#include "programSandbox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

namespace {

// The wall-clock limit passed to each run of the program under test.
constexpr int kRunTimeoutMs = 30000;

// The simulated device as a child process, on loopback; the line that
// starts with portLine gives the port kept.
class SimDeviceChild
{
public:
    SimDeviceChild(const QStringList &arguments, const QByteArray &portLine)
    {
        // The simulated device executable is looked up in the same folder as the scanner
        // executable named by KIV_SCANNER_EXE.
        const QString simdevice = QFileInfo(QStringLiteral(KIV_SCANNER_EXE)).absolutePath() + QStringLiteral("/kiv-simdevice");
        device.start(simdevice, arguments + QStringList{"--lifetime", "120"});
        // If the process never starts, port stays 0. Every test asserts on that before going on.
        if (!device.waitForStarted(10000))
            return;
        QElapsedTimer clock;
        clock.start();
        // Polls for up to 10 s in 100 ms waits and reads whole lines. For the prefix "DISCOVERY ",
        // the line "DISCOVERY 40123" gives port 40123. toUInt gives 0 for text that is not a
        // number, so the loop keeps waiting.
        while (clock.elapsed() < 10000 && !port) {
            device.waitForReadyRead(100);
            while (device.canReadLine()) {
                const QByteArray line = device.readLine().trimmed();
                if (line.startsWith(portLine))
                    port = line.mid(portLine.size()).toUInt();
            }
        }
    }
    // What it has printed since the port line, read until `until` is in it
    // or a few seconds have passed.
    QByteArray output(const QByteArray &until)
    {
        QElapsedTimer clock;
        clock.start();
        // printed builds up over calls, so a later call also returns what earlier calls read.
        // After 5 s the call returns whatever has arrived, whether or not `until` is in it.
        while (clock.elapsed() < 5000 && !printed.contains(until)) {
            device.waitForReadyRead(100);
            printed += device.readAllStandardOutput();
        }
        return printed;
    }
    // Asks the child to end, and kills it if it is still running after 5 s, so no device process
    // outlives its test.
    ~SimDeviceChild()
    {
        device.terminate();
        if (!device.waitForFinished(5000))
            device.kill();
    }

    // Public, so tests can read the port and the process state directly.
    QProcess device;
    uint port = 0;

private:
    QByteArray printed;
};

// The simulated device answering discovery from 127.0.0.2 with one name.
class Responder : public SimDeviceChild
{
public:
    explicit Responder(const char *reply)
        : SimDeviceChild({"--discovery", "--discovery-reply", QStringLiteral("127.0.0.2=%1").arg(reply), "--quiet"},
                         "DISCOVERY ")
    {
    }
    QString targets() const { return QStringLiteral("KIV_TEST_DISCOVERY_TARGETS=127.0.0.1:%1").arg(port); }
};

// Xvfb on a display number it picks itself; empty display when unavailable.
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        // With -displayfd 1, Xvfb picks a free display number itself and writes it to standard
        // output, ended by a newline. That line is what the loop below waits for.
        server.start(xvfb, {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        if (!server.waitForStarted(5000))
            return;
        QElapsedTimer clock;
        clock.start();
        QByteArray out;
        while (clock.elapsed() < 10000 && !out.contains('\n')) {
            server.waitForReadyRead(100);
            out += server.readAllStandardOutput();
        }
        // If no newline arrives within 10 s, display stays empty and the test that uses it skips.
        if (out.contains('\n'))
            display = QStringLiteral(":") + QString::fromLatin1(out.trimmed());
    }
    ~VirtualDisplay()
    {
        server.terminate();
        if (!server.waitForFinished(5000))
            server.kill();
    }
    // Names of the top-level windows the X server knows.
    QString windowTree() const
    {
        QProcess info;
        // xwininfo -tree prints each window's name in double quotes. The call waits up to 10 s and
        // returns whatever was printed.
        info.start(QStringLiteral("xwininfo"), {"-root", "-tree", "-display", display});
        info.waitForFinished(10000);
        return QString::fromUtf8(info.readAllStandardOutput());
    }

    QProcess server;
    QString display;
};

} // namespace

TEST(SearchProgram, AutofindOpensTheMainWindowOnTheOneReply)
{
    Responder responder("Quelmar.M1.A1");
    ASSERT_NE(responder.port, 0u);
    ProgramSandbox box(QStringLiteral("autofind"));
    ASSERT_TRUE(box.isValid());
    box.writeConfig({{"Log", "LogManage", "Yes"}, {"Language", "UiShow", "english"}, {"Devices", "deviceType", "AUTOFIND"}});
    box.writeScanSettings();
    // The responder's target entry is the only extra environment entry, so the one device the
    // program can find is the responder's reply.
    const ProgramRun run = box.run("yes", 300, kRunTimeoutMs, {responder.targets()});
    ASSERT_TRUE(run.finished) << run.err.toStdString();
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    // The record has the form type;name;address. Its name and address come straight from the
    // responder's reply and sender.
    EXPECT_TRUE(run.out.contains(QStringLiteral("dstDeviceInfo: net;Quelmar.M1.A1;127.0.0.2"))) << run.out.toStdString();
    // An "auto-answer:" line on stderr is what a failed search produces, as the last test shows.
    // Its absence means the search succeeded.
    EXPECT_FALSE(run.err.contains(QStringLiteral("auto-answer:"))) << run.err.toStdString();
}

TEST(SearchProgram, TheDeviceInfoSwitchStillSkipsTheSearch)
{
    ProgramSandbox box(QStringLiteral("override"));
    ASSERT_TRUE(box.isValid());
    // An empty type would show the device list: the switch decides first.
    box.writeConfig({{"Log", "LogManage", "Yes"}, {"Language", "UiShow", "english"}, {"Devices", "deviceType", ""}});
    box.writeScanSettings();
    const ProgramRun run = box.run("yes", 300, kRunTimeoutMs,
                                   {QStringLiteral("KIV_TEST_DEVICE_INFO=net;Quelmar.M1.A1;127.0.0.2")});
    ASSERT_TRUE(run.finished) << run.err.toStdString();
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("dstDeviceInfo: net;Quelmar.M1.A1;127.0.0.2"))) << run.out.toStdString();
    // The device list would print this text if it were shown.
    EXPECT_FALSE(run.out.contains(QStringLiteral("show choose device")));
}

// A stored manual address with leading zeros is the decimal address for
// the ping and for the connection alike: 127.000.000.010 is 127.0.0.10 (read
// as octal it would be 127.0.0.8).
TEST(SearchProgram, AStoredManualAddressIsConnectedAsDecimal)
{
    // Port 0 lets the system choose a free port. The device prints it after "PORT ".
    SimDeviceChild device({"--listen", "127.0.0.10:0"}, "PORT ");
    ASSERT_NE(device.port, 0u);
    QTemporaryDir pingFolder;
    ASSERT_TRUE(pingFolder.isValid());
    // A link named ping, placed in a folder that comes first on PATH below, makes the program run
    // the fake ping instead of the system one.
    ASSERT_TRUE(QFile::link(QStringLiteral(KIV_FAKE_PING_EXE), pingFolder.filePath(QStringLiteral("ping"))));
    ProgramSandbox box(QStringLiteral("manualip"));
    ASSERT_TRUE(box.isValid());
    box.writeConfig({{"Log", "LogManage", "Yes"}, {"Language", "UiShow", "english"},
                     {"Devices", "deviceType", "MANUALIP"},
                     {"Devices", "manualIpDevice", "\"net;XXX.BZQ-XXX.XXX;127.000.000.010\""}});
    box.writeScanSettings();
    const ProgramRun run = box.run(
        "yes", 8000, kRunTimeoutMs,
        {QStringLiteral("KIV_TEST_DEVICE_PORT=%1").arg(device.port),
         QStringLiteral("PATH=") + pingFolder.path() + QLatin1Char(':') + qEnvironmentVariable("PATH"),
         QStringLiteral("KIV_FAKE_PING_ALLOW=127.0.0.10"),
         QStringLiteral("KIV_FAKE_PING_LOG=") + pingFolder.filePath(QStringLiteral("calls.log"))});
    ASSERT_TRUE(run.finished) << run.err.toStdString();
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    QFile pings(pingFolder.filePath(QStringLiteral("calls.log")));
    ASSERT_TRUE(pings.open(QIODevice::ReadOnly));
    // Exactly one ping is expected, with two probes and the address already written in decimal.
    EXPECT_EQ(pings.readAll(), QByteArray("-c 2 127.0.0.10\n"));
    EXPECT_TRUE(run.out.contains(QStringLiteral("dstDeviceInfo: net;XXX.BZQ-XXX.XXX;127.0.0.10"))) << run.out.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("auto-answer:"))) << run.err.toStdString();
    // The device listens on 127.0.0.10 only: the program's state polling
    // and first contact reached it there.
    const QString received = QString::fromUtf8(device.output("type=0x0004"));
    EXPECT_TRUE(received.contains(QStringLiteral("type=0x0006"))) << received.toStdString();
    EXPECT_TRUE(received.contains(QStringLiteral("type=0x0004"))) << received.toStdString();
}

TEST(SearchProgram, TheListShowsTheRowOnARealDisplay)
{
    VirtualDisplay x;
    if (x.display.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed; the list on a real display is not checked";
    if (QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
        GTEST_SKIP() << "xwininfo is not installed";
    Responder responder("Quelmar.M1.A1");
    ASSERT_NE(responder.port, 0u);
    ProgramSandbox box(QStringLiteral("xlist"));
    ASSERT_TRUE(box.isValid());
    box.writeConfig({{"Log", "LogManage", "Yes"}, {"Language", "UiShow", "chinese"}, {"Devices", "deviceType", ""}});
    box.writeScanSettings();
    // No answering seam: the list waits for a choice.
    auto program = box.start("none", -1, {}, {responder.targets(), QStringLiteral("QT_QPA_PLATFORM=xcb"),
                                              QStringLiteral("DISPLAY=") + x.display});
    QElapsedTimer clock;
    clock.start();
    QString tree;
    QByteArray out;
    // Each pass reads new output and asks the X server for its window tree. The loop ends once
    // both the list window and the device line are seen, or after 20 s.
    while (clock.elapsed() < 20000) {
        program->waitForReadyRead(200);
        out += program->readAllStandardOutput();
        tree = x.windowTree();
        if (tree.contains(QStringLiteral("设备列表")) && out.contains("get device info is M1 127.0.0.2"))
            break;
    }
    // The quotes match the list's title as a whole window name in xwininfo's output.
    EXPECT_TRUE(tree.contains(QStringLiteral("\"设备列表\""))) << tree.toStdString();
    EXPECT_TRUE(out.contains("get device info is M1 127.0.0.2")) << out.toStdString();
    // The list is still waiting for a choice, so the program must still be running before it is
    // killed.
    EXPECT_EQ(program->state(), QProcess::Running);
    program->kill();
    program->waitForFinished(5000);
}

TEST(SearchProgram, DismissingTheResultOneWindowEndsTheProgram)
{
    // Both answers to the failure message end the program normally with code 0.
    for (const char *answer : {"yes", "no"}) {
        ProgramSandbox box(QStringLiteral("result1"));
        ASSERT_TRUE(box.isValid());
        // Without discovery settings the search cannot start.
        box.writeRawConfig({{"Log", "LogManage", "No"}, {"Language", "UiShow", "english"},
                            {"Devices", "deviceType", "AUTOFIND"}});
        box.writeScanSettings();
        const ProgramRun run = box.run(answer, -1, kRunTimeoutMs);
        ASSERT_TRUE(run.finished) << answer;
        EXPECT_EQ(run.status, QProcess::NormalExit) << answer;
        EXPECT_EQ(run.code, 0) << answer << run.err.toStdString();
        // The same failure line appears whichever answer dismisses the message.
        EXPECT_TRUE(run.err.contains(QStringLiteral("auto-answer: find|Find Configuration Files kivScanConfig.ini fail")))
            << answer << run.err.toStdString();
    }
}
