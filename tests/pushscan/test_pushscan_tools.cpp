// kiv-simdevice's heartbeat server and push client against kiv-pushhost, the
// program's push-scan host without its window, each a process of its own.
#include "bytePattern.h"
#include "eventwait.h"
#include "fileLimit.h"
#include "qtPrinters.h"
#include "unmakeableFolders.h"
#include "scratchMount.h"
#include "simchildoutput.h"
#include "simcli.h"
#include "simpushclient.h"
#include "simpushflood.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void startChild(QProcess &child, const char *program, const QStringList &args, rlim_t fileLimit = 0)
{
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (fileLimit > 0) {
        ChildFileLimit limit(fileLimit);
        ASSERT_TRUE(limit.isSet());
        child.start(QString::fromLocal8Bit(program), args);
    } else {
        child.start(QString::fromLocal8Bit(program), args);
    }
    ASSERT_TRUE(child.waitForStarted(10000));
}

// A push of `data` named `name` to a push port on this machine.
kivsim::SimPushPlan pushTo(quint16 port, const QString &name, const QByteArray &data)
{
    kivsim::SimPushPlan push;
    push.port = port;
    push.json = kivsim::SimPushPlan::fileNameJson(name);
    push.data = data;
    return push;
}

void stopChild(QProcess &child)
{
    child.terminate();
    if (!child.waitForFinished(5000))
        child.kill();
    child.waitForFinished(5000);
}

} // namespace

// As the README shows it, into an output folder that does not exist yet: the
// host makes it when the push comes, and the file lands there byte for byte.
TEST(PushScanTools, HeartbeatAnnouncesThePortAndTheDevicePushesToIt)
{
    QTemporaryDir tmp;
    const QString out = tmp.filePath(QStringLiteral("pushed/today"));
    const QByteArray page = pattern(100000, 3);
    QFile source(tmp.filePath(QStringLiteral("page.pdf")));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly) && source.write(page) == page.size());
    source.close();
    QProcess device, host;
    startChild(device, KIV_SIMDEVICE_EXE,
               {"--quiet", "--heart", "--push-to", "last", "--push-name", "a/b/scan.pdf", "--push-file",
                source.fileName(), "--push-pieces", "7000", "--lifetime", "180"});
    const QByteArray heartPort = kivsim::waitForChildLine(device, "HEART_PORT ", 10000);
    ASSERT_FALSE(heartPort.isEmpty());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KIV_TEST_HEART_PORT"), QString::fromLatin1(heartPort));
    host.setProcessEnvironment(env);
    startChild(host, KIV_PUSHHOST_EXE, {"--out", out, "--lifetime", "180"});
    const QByteArray listen = kivsim::waitForChildLine(host, "LISTEN ", 10000);
    ASSERT_FALSE(listen.isEmpty());

    // The first report leaves 5 s after connecting; the push follows it (a
    // hang guard: a loaded machine may take a while longer).
    const QString pushed = QString::fromUtf8(kivsim::waitForChildLine(host, "PUSH ", 120000));
    EXPECT_EQ(pushed, QDir(out).filePath(QStringLiteral("scan.pdf")));
    QFile file(pushed);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), page);
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("scan.pdf")});
    stopChild(host);
    stopChild(device);
}

// An output folder that cannot be made is named on the NOT_STORED line, with
// the system's reason.
TEST(PushScanTools, PushHostNamesAnOutputFolderItCannotMake)
{
    QTemporaryDir tmp;
    const UnmakeableFolders unmakeable(tmp.path(), QStringLiteral("pushed"));
    for (const UnmakeableFolders::Place &c : unmakeable.places()) {
        SCOPED_TRACE(c.name);
        const QString &out = c.folder;
        QProcess host;
        startChild(host, KIV_PUSHHOST_EXE, {"--out", out, "--no-heart", "--lifetime", "60"});
        const quint16 port = quint16(kivsim::waitForChildLine(host, "LISTEN ", 10000).toUInt());
        ASSERT_NE(port, 0);
        const kivsim::SimPushPlan push = pushTo(port, QStringLiteral("page.pdf"), pattern(5000, 5));
        kivsim::SimPushClient device;
        ASSERT_TRUE(device.start(push));
        const QString line = QString::fromUtf8(kivsim::waitForChildLine(host, "NOT_STORED ", 15000));
        EXPECT_EQ(line, QStringLiteral("page.pdf: the folder %1 cannot be made: %2").arg(out, QLatin1String(c.reason)));
        EXPECT_FALSE(QFileInfo::exists(out));
        stopChild(host);
    }
}

// Under the usual limit of 1024 open files, more connections from the
// device's address than the limit: kiv-pushhost stays alive and takes the
// next push.
TEST(PushScanTools, PushHostSurvivesMoreConnectionsThanItsFileLimit)
{
    constexpr int kConnections = 1100;
    // The flood holds every connection open at once, in this process.
    if (raiseOwnFileLimit(4096) < rlim_t(kConnections + 300))
        GTEST_SKIP() << "this process may not open " << kConnections << " connections at once";
    QTemporaryDir out;
    QProcess host;
    startChild(host, KIV_PUSHHOST_EXE, {"--out", out.path(), "--no-heart", "--lifetime", "120"}, 1024);
    const quint16 port = quint16(kivsim::waitForChildLine(host, "LISTEN ", 10000).toUInt());
    ASSERT_NE(port, 0);

    kivsim::SimFloodPlan flood;
    flood.port = port;
    flood.connections = kConnections;
    flood.holdMs = 1500;
    kivsim::SimPushFlood device;
    ASSERT_TRUE(device.start(flood));
    ASSERT_TRUE(device.wait(kivsim::SimPushFlood::kMaxRunMs + 10000));
    EXPECT_EQ(device.result().opened, kConnections) << device.result().error.toStdString();
    // Most were closed at once: the host keeps at most its 256 places, 64
    // waiting connections and the 30 its server holds, far below its limit
    // of open files.
    EXPECT_GE(device.result().closedByPeer, kConnections - (256 + 64 + 30));
    ASSERT_EQ(host.state(), QProcess::Running);

    const kivsim::SimPushPlan push = pushTo(port, QStringLiteral("after.pdf"), pattern(7000, 3));
    kivsim::SimPushClient after;
    ASSERT_TRUE(after.start(push));
    const QString pushed = QString::fromUtf8(kivsim::waitForChildLine(host, "PUSH ", 20000));
    EXPECT_EQ(pushed, QDir(out.path()).filePath(QStringLiteral("after.pdf")));
    EXPECT_EQ(QFileInfo(pushed).size(), push.data.size());
    EXPECT_EQ(host.state(), QProcess::Running);
    stopChild(host);
}

// A push the host cannot store is reported with the system's reason, and no
// part of its file stays behind.
TEST(PushScanTools, PushHostNamesWhyAPushCouldNotBeStored)
{
    for (const ScratchMount::Fault &c : ScratchMount::kFaults) {
        SCOPED_TRACE(c.name);
        ScratchMount folder(c);
        if (!folder.isReady()) {
            GTEST_SKIP() << folder.whyNot().toStdString();
        }
        QProcess host;
        startChild(host, KIV_PUSHHOST_EXE, {"--out", folder.path(), "--no-heart", "--lifetime", "60"});
        const quint16 port = quint16(kivsim::waitForChildLine(host, "LISTEN ", 10000).toUInt());
        ASSERT_NE(port, 0);

        const kivsim::SimPushPlan push = pushTo(port, QStringLiteral("page.pdf"), pattern(400 * 1024, 5));
        kivsim::SimPushClient device;
        ASSERT_TRUE(device.start(push));
        const QString line = QString::fromUtf8(kivsim::waitForChildLine(host, "NOT_STORED ", 15000));
        EXPECT_EQ(line, QStringLiteral("page.pdf: ") + QLatin1String(c.reason));
        // Nothing but the file that fills the disk; no temporary file either.
        QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(QStringLiteral(".filler"));
        EXPECT_EQ(left, QStringList()) << "a partial file stayed";
        stopChild(host);
    }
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

// A host killed mid-push leaves its hidden temporary file; the next host
// started on the folder removes it. A host started on a folder where another
// host is writing a push keeps that host's file, and the push lands.
TEST(PushScanTools, ASecondHostClearsWhatAKilledHostLeftAndKeepsWhatALiveOneWrites)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const auto temporaries = [&] {
        return QDir(out.path()).entryList({QStringLiteral(".kivpush-*.part")}, QDir::Files | QDir::Hidden);
    };
    const QStringList args{"--out", out.path(), "--no-heart", "--lifetime", "120"};
    // Two megabytes at about 200 KB/s: about ten seconds in flight.
    const auto slowPush = [](quint16 port, const QString &name) {
        kivsim::SimPushPlan plan = pushTo(port, name, pattern(2 << 20, 5));
        plan.pieces = {10000};
        plan.pieceDelayMs = 50;
        return plan;
    };

    QProcess killed;
    startChild(killed, KIV_PUSHHOST_EXE, args);
    const quint16 killedPort = quint16(kivsim::waitForChildLine(killed, "LISTEN ", 10000).toUInt());
    ASSERT_NE(killedPort, 0);
    kivsim::SimPushClient cut;
    ASSERT_TRUE(cut.start(slowPush(killedPort, QStringLiteral("cut.pdf"))));
    ASSERT_TRUE(waitUntil([&] { return temporaries().size() == 1; }, 10000));
    const QString left = temporaries().value(0);
    killed.kill(); // SIGKILL: nothing of the host runs after it
    ASSERT_TRUE(killed.waitForFinished(5000));
    ASSERT_TRUE(cut.wait(10000));
    EXPECT_EQ(temporaries(), QStringList{left});

    QProcess writer;
    startChild(writer, KIV_PUSHHOST_EXE, args);
    const quint16 writerPort = quint16(kivsim::waitForChildLine(writer, "LISTEN ", 10000).toUInt());
    ASSERT_NE(writerPort, 0);
    EXPECT_EQ(temporaries(), QStringList()) << "left by the killed host: " << left.toStdString();

    kivsim::SimPushClient live;
    ASSERT_TRUE(live.start(slowPush(writerPort, QStringLiteral("live.pdf"))));
    ASSERT_TRUE(waitUntil([&] { return temporaries().size() == 1; }, 10000));
    const QStringList writing = temporaries();
    QProcess second;
    startChild(second, KIV_PUSHHOST_EXE, args);
    ASSERT_NE(kivsim::waitForChildLine(second, "LISTEN ", 10000).toUInt(), 0u);
    EXPECT_EQ(temporaries(), writing) << "the file of a host that runs was removed";
    const QByteArray landed = kivsim::waitForChildLine(writer, "PUSH ", 30000);
    EXPECT_EQ(QString::fromUtf8(landed), QDir(out.path()).filePath(QStringLiteral("live.pdf")));
    EXPECT_TRUE(live.wait(10000));
    EXPECT_TRUE(live.result().complete);
    QFile stored(QDir(out.path()).filePath(QStringLiteral("live.pdf")));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), pattern(2 << 20, 5));
    stopChild(second);
    stopChild(writer);
}
