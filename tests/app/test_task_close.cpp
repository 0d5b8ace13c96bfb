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

#include <gtest/gtest.h>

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
