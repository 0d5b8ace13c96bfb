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
#include "../support/qtPrinters.h"

#include "../documents/docTestUtil.h"
#include "ofdJobProgram.h"

#include <gtest/gtest.h>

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
        // No box but the refusals of the closes before the last (one each):
        // a box opened after the close would hold the closing program.
        QStringList boxes;
        for (const QString &line : ending.output.split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("auto-answer:")))
                boxes << line;
        EXPECT_EQ(boxes.size(), ending.output.count(QStringLiteral("close event click count is")) - 1)
            << boxes.join(QLatin1Char('\n')).toStdString();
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

struct JobSignal
{
    int signal;
    int afterStartMs; // after the job started
};

std::ostream &operator<<(std::ostream &out, const JobSignal &c)
{
    return out << sigabbrev_np(c.signal) << "@" << c.afterStartMs;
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
    const std::unique_ptr<QProcess> process = ofdJob::start(program);
    ASSERT_TRUE(process && process->state() == QProcess::Running);
    QByteArray out;
    ASSERT_TRUE(ofdJob::waitForJob(*process, out))
        << "the OFD job did not start\n" << out.right(3000).toStdString();
    QThread::msleep(static_cast<unsigned long>(c.afterStartMs));
    const qint64 signalledAt = out.size();
    ::kill(pid_t(process->processId()), c.signal);
    const bool ended = process->waitForFinished(60000); // a bound for a hang; the time is measured in bench/
    out += process->readAllStandardOutput() + process->readAllStandardError();
    if (!ended) {
        process->kill();
        process->waitForFinished(5000);
    }
    const std::string tail = QString::fromUtf8(out.right(3000)).toStdString();
    ASSERT_TRUE(ended) << tail;
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit) << tail;
    EXPECT_EQ(process->exitCode(), 0) << tail;
    EXPECT_TRUE(out.contains("exit MainWindow")) << tail;

    // A job the signal stopped shows nothing; one that had ended first may
    // have opened its box just before (answered just after).
    const QString desktop = program.home() + QStringLiteral("/Desktop");
    const QStringList packages = ofdJob::filesLike(desktop, {QStringLiteral("*.ofd")});
    if (packages.isEmpty()) {
        EXPECT_FALSE(out.mid(signalledAt).contains("auto-answer:")) << "a box opened after the signal\n" << tail;
    }
    for (const QString &package : packages) {
        const ZipListing listing = listZip(package);
        EXPECT_TRUE(listing.ok) << package.toStdString();
        EXPECT_TRUE(listing.names().contains(QStringLiteral("Doc_0/Res/Image_%1.jpg").arg(ofdJob::kPages)))
            << package.toStdString();
    }
    EXPECT_EQ(ofdJob::leftovers(desktop), QStringList());
}

INSTANTIATE_TEST_SUITE_P(DuringTheOfd, DocumentJobSignal,
                         ::testing::Values(JobSignal{SIGTERM, 0}, JobSignal{SIGINT, 0}, JobSignal{SIGTERM, 300},
                                           JobSignal{SIGINT, 800}),
                         [](const ::testing::TestParamInfo<JobSignal> &info) {
                             return std::string(sigabbrev_np(info.param.signal)) + "_"
                                    + std::to_string(info.param.afterStartMs) + "ms";
                         });
