// KivScanner closed while a background device task runs ends within 5 s with
// exit code 0, quietly: the preview of the settings panel and the scan of a
// test picture in self-test mode, each closed at moments spread over the
// task (before the device's first reply, while it is polled, while the page
// comes, while the page list and the verdict are shown, and after). The
// device answers; the scan takes about four seconds. The preview runs in the
// open settings panel, which the close closes too.
#include "programEnding.h"
#include "shippedProgram.h"

#include "../support/pictureBytes.h"

#include "../documents/docTestUtil.h"
#include "../support/noisePicture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QThread>
#include <csignal>
#include <cstring>
#include <memory>

namespace {

// Start-up up to the close: generous, sanitizer builds start slowly.
constexpr int kStartUpMs = 90000;
// What a close may write to standard error, at most.
constexpr qint64 kStderrBytes = 100 * 1024;
// The task's button is pressed this long after the window shows.
constexpr int kPressMs = 200;

struct CloseCase
{
    const char *task;
    int closeAfterPressMs;
};

std::ostream &operator<<(std::ostream &out, const CloseCase &c)
{
    return out << c.task << "@" << c.closeAfterPressMs;
}

// Moments after the press: before the first state query, during the
// queries (one a second), while the page comes and is listed, and after.
const int kMoments[] = {0, 30, 300, 800, 1400, 2100, 2900, 3600, 4400, 6000};

std::vector<CloseCase> casesOf(const char *task)
{
    std::vector<CloseCase> cases;
    for (int ms : kMoments)
        cases.push_back({task, ms});
    return cases;
}

} // namespace

class TaskClose : public ::testing::TestWithParam<CloseCase>
{
protected:
    // Runs the program, presses the task's button (`opener` first, for a
    // button of a side window) and closes the window (again and again for a
    // scan, whose first nine closes are refused).
    ProgramEnding pressThenClose(ShippedProgram &program, const char *opener, const char *button, bool repeatClose)
    {
        kivsim::SimScanScript script;
        script.steps = {kivsim::SimTaskStep::of("QUEUED"), kivsim::SimTaskStep::of("STARTED"),
                        kivsim::SimTaskStep::of("STARTED"), kivsim::SimTaskStep::of("SCANNED", 1),
                        kivsim::SimTaskStep::of("FINISHED", 1)};
        script.files = {kivsim::SimServedFile::fromData(QStringLiteral("scan_0001.jpg"), whiteA4PageJpeg())};
        program.device.setScanScript(script);
        QStringList switches = program.deviceSwitches();
        QString clicks = QStringLiteral("%1@%2").arg(QLatin1String(button)).arg(kPressMs);
        if (opener)
            clicks.prepend(QStringLiteral("%1@%2,").arg(QLatin1String(opener)).arg(kPressMs / 2));
        switches << QStringLiteral("KIV_TEST_CLICK=") + clicks;
        if (repeatClose)
            switches << QStringLiteral("KIV_TEST_CLOSE_REPEAT=yes");
        const std::unique_ptr<QProcess> process =
            program.box.start("yes", kPressMs + GetParam().closeAfterPressMs, {}, switches);
        return followToTheEnd(*process, kStartUpMs);
    }

    static void expectQuietPromptEnd(const ProgramEnding &ending)
    {
        expectPromptEnd(ending);
        EXPECT_LT(ending.stderrBytes, kStderrBytes) << ending.output.right(3000).toStdString();
        // A socket used from a thread that does not own it.
        EXPECT_FALSE(ending.output.contains(QStringLiteral("QSocketNotifier"))) << ending.output.toStdString();
        EXPECT_FALSE(ending.output.contains(QStringLiteral("still running after"))) << ending.output.toStdString();
    }
};

TEST_P(TaskClose, TheProgramEndsPromptlyAndQuietly)
{
    ShippedProgram program(QStringLiteral("taskclose"), ProgramSandbox::Placement::Private);
    ASSERT_TRUE(program.ready);
    const bool selfTest = QLatin1String(GetParam().task) == QLatin1String("selftest");
    if (selfTest) {
        // Self-test mode (Chinese display, as shipped) with JPEG pages and
        // the check's configuration beside the program.
        ASSERT_TRUE(program.setLine("kivScanConfig.ini", QStringLiteral("IsTestModel=No"),
                                    QStringLiteral("IsTestModel=Yes")));
        ASSERT_TRUE(program.setLine("kivScanSetDefault.ini", QStringLiteral("FileFormat=pdf"),
                                    QStringLiteral("FileFormat=jpeg")));
        QFile check(program.box.dir() + QStringLiteral("/config.json"));
        ASSERT_TRUE(check.open(QIODevice::WriteOnly));
        check.write("{\"blockMean\": 30}");
    }
    // The preview in the settings panel as a user has it: the panel open.
    const ProgramEnding ending = selfTest ? pressThenClose(program, nullptr, "btnScan", true)
                                          : pressThenClose(program, "btnScanSet", "btnGetPreview", false);
    expectQuietPromptEnd(ending);
    RecordProperty("closeToEndMs", int(ending.closeToEndMs));
    RecordProperty("stderrBytes", int(ending.stderrBytes));
    EXPECT_TRUE(ending.output.contains(QStringLiteral("click: ") + QLatin1String(selfTest ? "btnScan" : "btnGetPreview")))
        << ending.output.toStdString();
    EXPECT_GE(program.device.receivedCount(kivsim::simtype::kScanStart), GetParam().closeAfterPressMs >= 300 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Preview, TaskClose, ::testing::ValuesIn(casesOf("preview")));
INSTANTIATE_TEST_SUITE_P(TestPictureScan, TaskClose, ::testing::ValuesIn(casesOf("selftest")));

namespace {

// Pages of the scan the OFD job packs: A4 at 150 dpi, colour noise that
// compresses little, so that the job takes a while.
constexpr int kJobPages = 16;
// The OFD button is pressed this long after the window shows.
constexpr int kOfdPressMs = 12000;

QByteArray noisePageJpeg()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    noisePicture(QSize(1240, 1754), 11).save(&buffer, "JPEG", 90);
    return bytes;
}

struct JobSignal
{
    int signal;
    int afterStartMs; // after the job started
};

std::ostream &operator<<(std::ostream &out, const JobSignal &c)
{
    return out << sigabbrev_np(c.signal) << "@" << c.afterStartMs;
}

// The files in `dir` (its subfolders too) whose names match one of `patterns`.
QStringList filesLike(const QString &dir, const QStringList &patterns)
{
    QStringList found;
    QDirIterator it(dir, patterns, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

} // namespace

class DocumentJobSignal : public ::testing::TestWithParam<JobSignal>
{
};

// A scan of 16 JPEG pages, then the OFD button; SIGTERM or SIGINT while the
// package is made. The program ends by itself with status 0, opens no box
// after the signal, and leaves the package whole or not at all, with nothing
// half made beside it.
TEST_P(DocumentJobSignal, TheProgramEndsAndLeavesTheDocumentWholeOrAbsent)
{
    const JobSignal c = GetParam();
    ShippedProgram program(QStringLiteral("jobsignal"), ProgramSandbox::Placement::Private);
    ASSERT_TRUE(program.ready);
    ASSERT_TRUE(program.setLine("kivScanSetDefault.ini", QStringLiteral("FileFormat=pdf"),
                                QStringLiteral("FileFormat=jpeg")));
    kivsim::SimScanScript script;
    script.steps = {kivsim::SimTaskStep::of("QUEUED"), kivsim::SimTaskStep::of("STARTED"),
                    kivsim::SimTaskStep::of("SCANNED", kJobPages), kivsim::SimTaskStep::of("FINISHED", kJobPages)};
    const QByteArray page = noisePageJpeg();
    for (int i = 1; i <= kJobPages; ++i)
        script.files << kivsim::SimServedFile::fromData(QStringLiteral("scan_%1.jpg").arg(i, 4, 10, QLatin1Char('0')),
                                                       page);
    program.device.setScanScript(script);
    QStringList switches = program.deviceSwitches();
    switches << QStringLiteral("KIV_TEST_CLICK=btnScan@%1,btnOfd@%2").arg(kPressMs).arg(kOfdPressMs);
    const std::unique_ptr<QProcess> process = program.box.start("yes", -1, {}, switches);
    ASSERT_EQ(process->state(), QProcess::Running);

    // The OFD button is pressed once the scan's pages are listed (a scan
    // of 16 pages takes a few seconds); the signal comes once the job has
    // started.
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    const auto take = [&] { out += process->readAllStandardOutput() + process->readAllStandardError(); };
    // The job starts once the button's handler has listed the scan's files.
    while (out.count("ofd src file is") < kJobPages && !out.contains("file not exist")
           && process->state() == QProcess::Running && clock.elapsed() < kStartUpMs) {
        process->waitForReadyRead(10);
        take();
    }
    ASSERT_EQ(out.count("ofd src file is"), kJobPages)
        << "the OFD button came before the scan had ended\n" << out.right(3000).toStdString();
    QThread::msleep(static_cast<unsigned long>(c.afterStartMs));
    const qint64 signalledAt = out.size();
    ::kill(pid_t(process->processId()), c.signal);
    const bool ended = process->waitForFinished(60000); // a bound for a hang; the time is measured in bench/
    take();
    if (!ended) {
        process->kill();
        process->waitForFinished(5000);
    }
    const std::string tail = QString::fromUtf8(out.right(3000)).toStdString();
    ASSERT_TRUE(ended) << tail;
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit) << tail;
    EXPECT_EQ(process->exitCode(), 0) << tail;
    EXPECT_FALSE(out.mid(signalledAt).contains("auto-answer:")) << "a box opened after the signal\n" << tail;
    EXPECT_TRUE(out.contains("exit MainWindow")) << tail;

    const QString desktop = program.home() + QStringLiteral("/Desktop");
    for (const QString &package : filesLike(desktop, {QStringLiteral("*.ofd")})) {
        const ZipListing listing = listZip(package);
        EXPECT_TRUE(listing.ok) << package.toStdString();
        EXPECT_TRUE(listing.names().contains(QStringLiteral("Doc_0/Res/Image_%1.jpg").arg(kJobPages)))
            << package.toStdString();
    }
    EXPECT_EQ(filesLike(desktop, {QStringLiteral(".ofd_work_*"), QStringLiteral("*.ofd.tmp*")}), QStringList());
}

INSTANTIATE_TEST_SUITE_P(DuringTheOfd, DocumentJobSignal,
                         ::testing::Values(JobSignal{SIGTERM, 0}, JobSignal{SIGINT, 0}, JobSignal{SIGTERM, 300},
                                           JobSignal{SIGINT, 800}),
                         [](const ::testing::TestParamInfo<JobSignal> &info) {
                             return std::string(sigabbrev_np(info.param.signal)) + "_"
                                    + std::to_string(info.param.afterStartMs) + "ms";
                         });
