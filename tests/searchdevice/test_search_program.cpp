// KivScanner started as a process with its start-up search against the
// simulated device's discovery responder (a child process, on loopback).
#include "programSandbox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

namespace {

constexpr int kRunTimeoutMs = 30000;

// The simulated device answering discovery from 127.0.0.2 with one name.
class Responder
{
public:
    explicit Responder(const char *reply)
    {
        const QString simdevice = QFileInfo(QStringLiteral(KIV_SCANNER_EXE)).absolutePath() + QStringLiteral("/kiv-simdevice");
        device.start(simdevice, {"--discovery", "--discovery-reply", QStringLiteral("127.0.0.2=%1").arg(reply),
                                 "--quiet", "--lifetime", "120"});
        if (!device.waitForStarted(10000))
            return;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000 && !port) {
            device.waitForReadyRead(100);
            while (device.canReadLine()) {
                const QByteArray line = device.readLine().trimmed();
                if (line.startsWith("DISCOVERY "))
                    port = line.mid(10).toUInt();
            }
        }
    }
    ~Responder()
    {
        device.terminate();
        if (!device.waitForFinished(5000))
            device.kill();
    }
    QString targets() const { return QStringLiteral("KIV_TEST_DISCOVERY_TARGETS=127.0.0.1:%1").arg(port); }

    QProcess device;
    uint port = 0;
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
    const ProgramRun run = box.run("yes", 300, kRunTimeoutMs, {responder.targets()});
    ASSERT_TRUE(run.finished) << run.err.toStdString();
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("dstDeviceInfo: net;Quelmar.M1.A1;127.0.0.2"))) << run.out.toStdString();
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
    EXPECT_FALSE(run.out.contains(QStringLiteral("show choose device")));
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
    while (clock.elapsed() < 20000) {
        program->waitForReadyRead(200);
        out += program->readAllStandardOutput();
        tree = x.windowTree();
        if (tree.contains(QStringLiteral("设备列表")) && out.contains("get device info is M1 127.0.0.2"))
            break;
    }
    EXPECT_TRUE(tree.contains(QStringLiteral("\"设备列表\""))) << tree.toStdString();
    EXPECT_TRUE(out.contains("get device info is M1 127.0.0.2")) << out.toStdString();
    EXPECT_EQ(program->state(), QProcess::Running);
    program->kill();
    program->waitForFinished(5000);
}

TEST(SearchProgram, DismissingTheResultOneWindowEndsTheProgram)
{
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
        EXPECT_TRUE(run.err.contains(QStringLiteral("auto-answer: find|Find Configuration Files kivScanConfig.ini fail")))
            << answer << run.err.toStdString();
    }
}
