// SIGTERM, SIGINT and SIGHUP end KivScanner, kiv-pushhost, kiv-convert and
// kiv-scantask as their close does, while each is at work: a push from the
// device still coming (KivScanner, kiv-pushhost), a conversion of forty
// pages (kiv-convert), a scan the device is still doing (kiv-scantask). None
// leaves a hidden temporary file in its folder. KivScanner and the push host
// end with 0, as when closed; the two tools whose work was cut short with
// 128 + the signal. A second signal during the close (held open by a test
// switch until it comes) ends at once with its own status, still without
// temporaries; a conversion that was killed leaves its temporaries to the
// next conversion of the same target, which removes them.
#include "convertFixtures.h"
#include "jpegBomb.h"
#include "../support/privateProgram.h"
#include "programSandbox.h"
#include "shippedProgram.h"
#include "simheartserver.h"
#include "simpushclient.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

using namespace kivsim;

namespace {

// Start-up of a program up to the moment it is at work: generous, sanitizer
// builds start slowly.
constexpr int kAtWorkMs = 90000;
// From the signal to the end of the process.
constexpr int kSignalToEndMs = 10000;

struct SignalCase
{
    const char *program;
    int signal;
};

std::ostream &operator<<(std::ostream &out, const SignalCase &c)
{
    return out << c.program << "-" << strsignal(c.signal);
}

// Hidden files of a folder (the temporaries are all hidden).
QStringList hiddenEntries(const QString &dir)
{
    return QDir(dir).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
}

// Waits, in bounded steps, for a hidden file whose name contains `part` to
// appear in the folder.
bool waitForTemporary(const QString &dir, const QString &part, QProcess &program, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs && program.state() == QProcess::Running) {
        for (const QString &name : hiddenEntries(dir)) {
            if (name.contains(part))
                return true;
        }
        program.waitForFinished(50);
    }
    return false;
}

struct Ended
{
    bool ended = false;
    qint64 ms = -1;
    int code = -1; // -1: ended by a signal
    QString output;
};

Ended signalAndWait(QProcess &program, int signal, int again = 0)
{
    Ended result;
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(program.processId()), signal);
    if (again != 0) {
        QThread::msleep(20);
        ::kill(pid_t(program.processId()), again);
    }
    result.ended = program.waitForFinished(kSignalToEndMs);
    result.ms = clock.elapsed();
    if (!result.ended) {
        program.kill();
        program.waitForFinished(5000);
    }
    result.code = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    result.output = QString::fromUtf8(program.readAllStandardOutput() + program.readAllStandardError());
    return result;
}

// A slow push of 20 MB from the device's address to `port`: 200 pieces, one
// every 100 ms.
SimPushPlan slowPush(quint16 port)
{
    SimPushPlan plan;
    plan.port = port;
    plan.json = SimPushPlan::fileNameJson(QStringLiteral("pushed.jpg"));
    plan.data = QByteArray(20 * 1000 * 1000, 'x');
    plan.pieces = {100 * 1000};
    plan.pieceDelayMs = 100;
    return plan;
}

// The tool is run from a folder of its own, so that what it writes beside
// itself (the library's log) stays out of the build tree.
std::unique_ptr<QProcess> startTool(const char *exe, const QStringList &args, const QStringList &extraEnv = {})
{
    static std::map<std::string, std::unique_ptr<PrivateProgram>> programs;
    std::unique_ptr<PrivateProgram> &program = programs[exe];
    if (!program)
        program = std::make_unique<PrivateProgram>(QString::fromLatin1(exe));
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &setting : extraEnv)
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    process->setProcessEnvironment(env);
    process->start(program->isValid() ? program->path() : QString::fromLatin1(exe), args);
    process->waitForStarted(10000);
    return process;
}

// Forty colour A4 pages at 300 dpi, to be cut into JPEG files.
QString fortyPageTiff(const QString &dir)
{
    return fixtures::writeUniformTiffPages(dir + QStringLiteral("/scan.tif"), QSize(2480, 3508), 40,
                                           QColor(200, 120, 40));
}

// kiv-convert cutting the forty pages into JPEG files, caught writing them.
struct ConversionAtWork
{
    QTemporaryDir work{QDir::tempPath() + QStringLiteral("/kivsignal-XXXXXX")};
    QString tiff;
    std::unique_ptr<QProcess> process;

    bool start(const QStringList &extraEnv = {})
    {
        if (!work.isValid())
            return false;
        tiff = fortyPageTiff(work.path());
        process = startTool(KIV_CONVERT_EXE, {QStringLiteral("tiff2jpg"), tiff}, extraEnv);
        return waitForTemporary(work.path(), QStringLiteral(".part"), *process, kAtWorkMs);
    }
    QString folder() const { return work.path(); }
};

// KivScanner receiving a slow push from the device, caught writing it.
struct PushAtWork
{
    ShippedProgram scanner{QStringLiteral("signal"), ProgramSandbox::Placement::Private};
    SimHeartServer heart;
    SimPushClient push;
    std::unique_ptr<QProcess> process;

    bool start(const QStringList &extraEnv = {})
    {
        if (!scanner.ready
            || !scanner.setLine("kivScanConfig.ini", QStringLiteral("OpenPushScan=No"), QStringLiteral("OpenPushScan=Yes"))
            || !heart.start())
            return false;
        process = scanner.box.start("yes", -1, {},
                                    scanner.deviceSwitches() << QStringLiteral("KIV_TEST_HEART_PORT=%1").arg(heart.port())
                                                             << extraEnv);
        return heart.waitForReports(1, kAtWorkMs) && push.start(slowPush(heart.lastPushFilePort().toUShort()))
               && waitForTemporary(folder(), QStringLiteral(".kivpush-"), *process, kAtWorkMs);
    }
    QString folder() const { return scanner.home() + QStringLiteral("/Desktop"); }
};

} // namespace

class ProgramSignal : public ::testing::TestWithParam<SignalCase>
{
protected:
    void expectEnd(const Ended &ended, int code, const QString &folder)
    {
        const std::string output = ended.output.right(3000).toStdString();
        ASSERT_TRUE(ended.ended) << "still running " << kSignalToEndMs << " ms after the signal\n" << output;
        EXPECT_EQ(ended.code, code) << output;
        EXPECT_EQ(hiddenEntries(folder), QStringList()) << output;
    }
};

TEST_P(ProgramSignal, EndsAsItsCloseDoesWithoutTemporaries)
{
    const SignalCase c = GetParam();
    const QString program = QLatin1String(c.program);
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/kivsignal-XXXXXX"));
    ASSERT_TRUE(work.isValid());

    if (program == QLatin1String("KivScanner")) {
        PushAtWork pushing;
        ASSERT_TRUE(pushing.start()) << (pushing.process ? pushing.process->readAll().toStdString() : std::string());
        const Ended ended = signalAndWait(*pushing.process, c.signal);
        expectEnd(ended, 0, pushing.folder());
        EXPECT_TRUE(ended.output.contains(QStringLiteral("exit MainWindow"))) << ended.output.toStdString();
    } else if (program == QLatin1String("kiv-pushhost")) {
        const QString out = work.filePath(QStringLiteral("pushed"));
        const std::unique_ptr<QProcess> process =
            startTool(KIV_PUSHHOST_EXE, {QStringLiteral("--no-heart"), QStringLiteral("--out"), out});
        ASSERT_TRUE(process->waitForReadyRead(kAtWorkMs));
        const QString listen = QString::fromUtf8(process->readLine()).trimmed();
        ASSERT_TRUE(listen.startsWith(QLatin1String("LISTEN "))) << listen.toStdString();
        SimPushClient push;
        ASSERT_TRUE(push.start(slowPush(listen.section(QLatin1Char(' '), 1).toUShort())));
        ASSERT_TRUE(waitForTemporary(out, QStringLiteral(".kivpush-"), *process, kAtWorkMs));
        expectEnd(signalAndWait(*process, c.signal), 0, out);
    } else if (program == QLatin1String("kiv-convert")) {
        ConversionAtWork conversion;
        ASSERT_TRUE(conversion.start());
        const Ended ended = signalAndWait(*conversion.process, c.signal);
        expectEnd(ended, 128 + c.signal, conversion.work.path());
        EXPECT_TRUE(ended.output.contains(QStringLiteral("\"result\":false"))) << ended.output.toStdString();
        EXPECT_EQ(QDir(conversion.work.path()).entryList({QStringLiteral("*.jpg")}, QDir::Files), QStringList());
    } else {
        SimDevice device;
        ASSERT_TRUE(device.start());
        SimScanScript scan;
        scan.steps = {SimTaskStep::of("QUEUED"), SimTaskStep::of("STARTED")};
        device.setScanScript(scan);
        const QString out = work.filePath(QStringLiteral("scans"));
        const std::unique_ptr<QProcess> process =
            startTool(KIV_SCANTASK_EXE, {QStringLiteral("--device-info"), QStringLiteral("net;Quelmar.M1.x;127.0.0.1"),
                                         QStringLiteral("--port"), QString::number(device.port()),
                                         QStringLiteral("--out"), out, QStringLiteral("--set"),
                                         QStringLiteral("FileFormat=jpeg")});
        ASSERT_TRUE(device.waitForFrames(simtype::kScanQuery, 2, kAtWorkMs));
        const Ended ended = signalAndWait(*process, c.signal);
        expectEnd(ended, 128 + c.signal, out);
        // The device's task was cancelled, as a close of the program does.
        EXPECT_GE(device.receivedCount(simtype::kScanCancel), 1) << ended.output.toStdString();
    }
}

std::vector<SignalCase> allCases()
{
    std::vector<SignalCase> cases;
    for (const char *program : {"KivScanner", "kiv-pushhost", "kiv-convert", "kiv-scantask"}) {
        for (int signal : {SIGTERM, SIGINT, SIGHUP})
            cases.push_back({program, signal});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EachProgramAndSignal, ProgramSignal, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<SignalCase> &info) {
                             QString name = QStringLiteral("%1_%2").arg(QLatin1String(info.param.program))
                                                .arg(QLatin1String(sigabbrev_np(info.param.signal)));
                             name.remove(QLatin1Char('-'));
                             return name.toStdString();
                         });

// A scan whose page is a 500 KB JPEG of 100,000 one-byte COM segments, which
// a decoder that gathers them would take minutes over on the window's
// thread: SIGTERM a few seconds after the page came ends the program within
// 5 s, as its close does (the page is refused at once).
TEST(ProgramSignalAfterScan, APageOfAFloodOfSegmentsLeavesTheWindowFreeToEnd)
{
    ShippedProgram scanner(QStringLiteral("flood"), ProgramSandbox::Placement::Private);
    ASSERT_TRUE(scanner.ready);
    SimScanScript scan;
    scan.steps = {SimTaskStep::of("QUEUED"), SimTaskStep::of("STARTED"), SimTaskStep::of("SCANNED", 1),
                  SimTaskStep::of("FINISHED", 1)};
    scan.files = {SimServedFile::fromData(QStringLiteral("scan_0001.jpg"), jpegbomb::manySegments(100000))};
    scanner.device.setScanScript(scan);
    const std::unique_ptr<QProcess> process =
        scanner.box.start("yes", -1, {}, scanner.deviceSwitches() << QStringLiteral("KIV_TEST_CLICK=btnScan@200"));
    QString output;
    const auto readOutput = [&] {
        output += QString::fromUtf8(process->readAllStandardOutput() + process->readAllStandardError());
    };
    const bool fetched = scanner.device.waitForFrames(simtype::kGetFile, 1, kAtWorkMs);
    readOutput();
    ASSERT_TRUE(fetched) << output.right(3000).toStdString();
    // Long enough for the page to be listed, and for a window thread held by
    // it to show; the program must still be there to be ended by the signal.
    QThread::sleep(3);
    readOutput();
    ASSERT_EQ(process->state(), QProcess::Running) << output.right(3000).toStdString();
    QElapsedTimer ending;
    ending.start();
    ::kill(pid_t(process->processId()), SIGTERM);
    const bool ended = process->waitForFinished(5000);
    const qint64 ms = ending.elapsed();
    if (!ended) {
        process->kill();
        process->waitForFinished(5000);
    }
    readOutput();
    ASSERT_TRUE(ended) << "still running 5 s after SIGTERM\n" << output.right(3000).toStdString();
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process->exitCode(), 0) << output.right(3000).toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("exit MainWindow"))) << output.right(3000).toStdString();
    std::printf("ended %lld ms after SIGTERM\n", static_cast<long long>(ms));
}

// The first signal's close is held (KIV_TEST_HOLD_CLOSE_MS) until long after
// the second comes, so the second's own path ends the program: at once, with
// its own status, removing the hidden temporaries the work was writing.
class ProgramSignalTwice : public ::testing::TestWithParam<const char *>
{
};

TEST_P(ProgramSignalTwice, TheSecondEndsAtOnceWithoutTemporaries)
{
    constexpr int kHeldMs = 20000;
    const QStringList held{QStringLiteral("KIV_TEST_HOLD_CLOSE_MS=%1").arg(kHeldMs)};
    std::unique_ptr<ConversionAtWork> conversion;
    std::unique_ptr<PushAtWork> pushing;
    QProcess *process = nullptr;
    QString folder;
    if (QLatin1String(GetParam()) == QLatin1String("KivScanner")) {
        pushing = std::make_unique<PushAtWork>();
        ASSERT_TRUE(pushing->start(held));
        process = pushing->process.get();
        folder = pushing->folder();
    } else {
        conversion = std::make_unique<ConversionAtWork>();
        ASSERT_TRUE(conversion->start(held));
        process = conversion->process.get();
        folder = conversion->folder();
    }
    ASSERT_FALSE(hiddenEntries(folder).isEmpty());
    // Ended within kSignalToEndMs, half the hold: by the second signal.
    const Ended ended = signalAndWait(*process, SIGTERM, SIGINT);
    const std::string output = ended.output.right(3000).toStdString();
    ASSERT_TRUE(ended.ended) << output;
    EXPECT_EQ(ended.code, 128 + SIGINT) << output;
    EXPECT_EQ(hiddenEntries(folder), QStringList()) << output;
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramSignalTwice, ::testing::Values("kiv_convert", "KivScanner"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

TEST(ProgramKilled, TheNextConversionOfTheTargetRemovesWhatItLeft)
{
    ConversionAtWork conversion;
    ASSERT_TRUE(conversion.start());
    ::kill(pid_t(conversion.process->processId()), SIGKILL);
    ASSERT_TRUE(conversion.process->waitForFinished(10000));
    const QTemporaryDir &work = conversion.work;
    const QString &tiff = conversion.tiff;
    const QStringList left = hiddenEntries(work.path());
    ASSERT_FALSE(left.isEmpty());
    // A temporary of a running process (this test's) stays.
    const QString alive = QStringLiteral(".scan_1.jpg.%1-abcdefgh.part").arg(::getpid());
    fixtures::writeFile(work.filePath(alive), "x");

    const std::unique_ptr<QProcess> again = startTool(KIV_CONVERT_EXE, {QStringLiteral("tiff2jpg"), tiff});
    ASSERT_TRUE(again->waitForFinished(kAtWorkMs));
    EXPECT_EQ(again->exitCode(), 0) << again->readAll().toStdString();
    EXPECT_EQ(hiddenEntries(work.path()), QStringList{alive});
    EXPECT_EQ(QDir(work.path()).entryList({QStringLiteral("scan_*.jpg")}, QDir::Files).size(), 40);
}
