// kiv-simdevice's heartbeat server and push client against kiv-pushhost, the
// program's push-scan host without its window, each a process of its own.
#include "simchildoutput.h"
#include "simcli.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void startChild(QProcess &child, const char *program, const QStringList &args)
{
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromLocal8Bit(program), args);
    ASSERT_TRUE(child.waitForStarted(10000));
}

void stopChild(QProcess &child)
{
    child.terminate();
    if (!child.waitForFinished(5000))
        child.kill();
    child.waitForFinished(5000);
}

} // namespace

TEST(PushScanTools, HeartbeatAnnouncesThePortAndTheDevicePushesToIt)
{
    QTemporaryDir out;
    QProcess device, host;
    startChild(device, KIV_SIMDEVICE_EXE,
               {"--quiet", "--heart", "--push-to", "last", "--push-name", "a/b/scan.pdf", "--push-bytes", "100000",
                "--push-pieces", "7000", "--lifetime", "60"});
    const QByteArray heartPort = kivsim::waitForChildLine(device, "HEART_PORT ", 10000);
    ASSERT_FALSE(heartPort.isEmpty());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KIV_TEST_HEART_PORT"), QString::fromLatin1(heartPort));
    host.setProcessEnvironment(env);
    startChild(host, KIV_PUSHHOST_EXE, {"--out", out.path(), "--lifetime", "60"});
    const QByteArray listen = kivsim::waitForChildLine(host, "LISTEN ", 10000);
    ASSERT_FALSE(listen.isEmpty());

    // The first report leaves 5 s after connecting; the push follows it.
    const QString pushed = QString::fromUtf8(kivsim::waitForChildLine(host, "PUSH ", 20000));
    EXPECT_EQ(pushed, QDir(out.path()).filePath(QStringLiteral("scan.pdf")));
    EXPECT_EQ(QFileInfo(pushed).size(), 100000);
    stopChild(host);
    stopChild(device);
}

TEST(PushScanTools, CommandLineRefusesWhatItCannotDo)
{
    const struct
    {
        QStringList args;
        bool ok;
    } cases[] = {
        {{"--heart", "--push-to", "last", "--push-pieces", "112,488"}, true},
        {{"--push-to", "last"}, false},
        {{"--push-to", "70000"}, false},
        {{"--push-to", "4000", "--push-from", "10.0.0.1"}, false},
        {{"--push-to", "4000", "--push-pieces", "5,0"}, false},
        {{"--heart", "--heart-reply", "junk,enc1,split"}, true},
        {{"--heart", "--heart-reply", "loud"}, false},
    };
    for (const auto &c : cases) {
        const kivsim::SimCliOptions o = kivsim::SimCli::parse(QStringList{"kiv-simdevice"} + c.args);
        EXPECT_EQ(o.error.isEmpty(), c.ok) << c.args.join(' ').toStdString() << ": " << o.error.toStdString();
    }
}
