// One scan call from the main window through the real controller to the
// simulated device: the scanning state, the name and identity the device
// gets, the restored window, the refusals before a scan, the one retry after
// a scan parameter error and the continue answers of a continuous scan.
#include "scanWindowFixture.h"

#include "common/wekcommon.h"
#include "formScanContiue.h"
#include "protocolTestSupport.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QAbstractButton>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>

using namespace kivsim;
using Access = MainWindowScanTestAccess;

namespace {
const char *const kScanButtons[] = {"btnScan", "btnOfd", "btnOcr", "btnPort", "btnScanSet", "btnSet"};
} // namespace

class ScanRun : public ScanWindowFixture
{
protected:
    QVector<bool> buttonsEnabled()
    {
        QVector<bool> enabled;
        for (const char *name : kScanButtons)
            enabled << child<QAbstractButton>(name)->isEnabled();
        return enabled;
    }
    QString scanButtonText() { return child<QPushButton>("btnScan")->text(); }
    // A new window: a run of the program counts its own parameter errors.
    void remakeWindow()
    {
        window.reset();
        SetUp();
    }
};

TEST_F(ScanRun, ThreePagesScanWithTheGeneratedNameAndComeBackAsPages)
{
    device->setScanScript(jpegScript(3, 2));
    QString textDuring;
    QVector<bool> enabledDuring;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (textDuring.isEmpty() && device->receivedCount(simtype::kScanQuery) >= 1) {
            textDuring = scanButtonText();
            enabledDuring = buttonsEnabled();
        }
    });
    probe.start(5);
    QSignalSpy counts(window.get(), &MainWindow::sigSetScanCounts);
    Access::clickScan(*window);
    probe.stop();

    EXPECT_EQ(textDuring, QStringLiteral("scanning..please wait"));
    EXPECT_EQ(enabledDuring, QVector<bool>(6, false));
    const auto starts = device->receivedFrames(simtype::kScanStart);
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts[0].jsonString(QStringLiteral("ClientVersion")), wekCommon::getHostName() + QStringLiteral("@wek_V6.1.73"));
    const QString name = starts[0].jsonString(QStringLiteral("FileName"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Image_\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2}_number$")).match(name).hasMatch())
        << name.toStdString();

    EXPECT_EQ(outFiles().size(), 3);
    EXPECT_EQ(Access::scanFiles(*window).size(), 3);
    // One count per picture produced, by its suffix.
    ASSERT_EQ(counts.size(), 3);
    for (const QVariantList &count : counts)
        EXPECT_EQ(count, (QVariantList{QStringLiteral("jpg"), true}));
    EXPECT_EQ(child<QListWidget>("listWidgetImages")->count(), 3);
    EXPECT_EQ(scanButtonText(), QStringLiteral("scan"));
    EXPECT_EQ(buttonsEnabled(), QVector<bool>(6, true));
    auto *progress = child<QProgressBar>("progressBarScan");
    EXPECT_EQ(progress->value(), progress->maximum());
    EXPECT_EQ(child<QLineEdit>("lineWorkStatus")->text(), QStringLiteral("DeviceState:idle"));
    // The generated name stood in the record only while the task ran.
    EXPECT_EQ(record().FileName, QStringLiteral("Image"));
    EXPECT_TRUE(boxes->seen.isEmpty()) << boxes->seen.join(QLatin1Char('\n')).toStdString();
}

// A fresh system may have no desktop folder, the default output folder.
TEST_F(ScanRun, AMissingOutputFolderIsMadeForTheScan)
{
    device->setScanScript(jpegScript(2));
    const QString missing = out.path() + QStringLiteral("/Desktop/scans");
    Access::outPutPath(*window) = missing;
    Access::clickScan(*window);
    EXPECT_EQ(QDir(missing).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(child<QListWidget>("listWidgetImages")->count(), 2);
    EXPECT_TRUE(boxes->seen.isEmpty()) << boxes->seen.join(QLatin1Char('\n')).toStdString();

    // A folder that cannot be made (a file stands in its way) is named, and
    // the device is not asked to scan.
    QFile blocker(out.path() + QStringLiteral("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString impossible = blocker.fileName() + QStringLiteral("/scans");
    Access::outPutPath(*window) = impossible;
    const int startsBefore = device->receivedCount(simtype::kScanStart);
    Access::clickScan(*window);
    EXPECT_EQ(device->receivedCount(simtype::kScanStart), startsBefore);
    EXPECT_EQ(boxes->seen, QStringList{Access::texts(*window).strTip + QStringLiteral("|Cannot create the output folder: ")
                                       + impossible});
    EXPECT_EQ(scanButtonText(), QStringLiteral("scan"));
}

TEST_F(ScanRun, NothingIsSentWhenDisconnectedOrThePdfPasswordBreaksTheRule)
{
    device->setScanScript(jpegScript(1));
    const stMainUiLanguageShow &t = Access::texts(*window);
    auto *status = child<QLineEdit>("lineWorkStatus");

    status->setText(QStringLiteral("DeviceState:disconnect"));
    Access::clickScan(*window);
    EXPECT_EQ(boxes->seen, QStringList{QStringLiteral("message|Device not connected, please connect the device")});
    EXPECT_EQ(record().FileName, QStringLiteral("Image"));
    EXPECT_TRUE(record().ClientVersion.isEmpty());
    EXPECT_EQ(scanButtonText(), QStringLiteral("scan"));

    // The panel wrote the password before it found it bad: the scan start
    // refuses it with the rule.
    status->setText(QStringLiteral("DeviceState:idle"));
    record().FileFormat = QStringLiteral("encrypt_pdf");
    record().PdfPassword = QStringLiteral("no blanks!");
    Access::clickScan(*window);
    EXPECT_EQ(boxes->seen.value(1), t.strWarn + QLatin1Char('|') + t.strPdfPwdRule);
    EXPECT_EQ(boxes->seen.size(), 2);
    EXPECT_EQ(scanButtonText(), QStringLiteral("scan"));
    EXPECT_TRUE(child<QPushButton>("btnScan")->isEnabled());
    EXPECT_EQ(device->receivedCount(simtype::kScanStart), 0);

    // A password that follows the rule goes to the device.
    record().PdfPassword = QStringLiteral("Abc123");
    Access::clickScan(*window);
    EXPECT_EQ(device->receivedCount(simtype::kScanStart), 1);
}

TEST_F(ScanRun, AScanParameterErrorIsRetriedOncePerRun)
{
    struct Case
    {
        const char *source;
        QStringList sources; // of the starts of the first click
        int boxes;
    };
    const Case cases[] = {
        {"auto", {"auto", "platen"}, 1},
        {"feeder", {"feeder", "feeder"}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        remakeWindow();
        SimScanScript script = jpegScript(1);
        script.startError = {254, QStringLiteral("Scan parameter error"), QString()};
        device->setScanScript(script);
        record().OriginalSource = QString::fromLatin1(c.source);

        QSignalSpy counts(window.get(), &MainWindow::sigSetScanCounts);
        Access::clickScan(*window);
        EXPECT_EQ(counts.size(), 0);
        EXPECT_EQ(startSources(), c.sources);
        EXPECT_EQ(boxes->seen.size(), c.boxes);
        EXPECT_EQ(Access::createFailCount(*window), 2);
        EXPECT_EQ(scanButtonText(), QStringLiteral("scan"));
        // After a retried or exhausted parameter error the document buttons
        // keep the state the scan gave them.
        EXPECT_EQ(buttonsEnabled(), (QVector<bool>{true, false, false, true, true, true}));

        // Later in the run: one start, no retry.
        Access::clickScan(*window);
        EXPECT_EQ(startSources().size(), 3);
        EXPECT_EQ(boxes->seen.size(), c.boxes + 1);
    }

    // An empty result with another error gives every button back.
    remakeWindow();
    SimScanScript script = jpegScript(1);
    script.startError = {5, QStringLiteral("busy"), QString()};
    device->setScanScript(script);
    Access::clickScan(*window);
    EXPECT_EQ(startSources().size(), 1);
    EXPECT_EQ(buttonsEnabled(), QVector<bool>(6, true));
    auto *progress = child<QProgressBar>("progressBarScan");
    EXPECT_EQ(progress->value(), progress->minimum());
}

TEST_F(ScanRun, FinishingAContinuousScanAsksTheControllerForTheLastBatch)
{
    SimScanScript script;
    script.taskId = QStringLiteral("task-c");
    script.steps = {SimTaskStep::of("SCANNED", 1)};
    script.endSteps = {SimTaskStep::of("FINISHED", 1)};
    script.files = jpegScript(1).files;
    device->setScanScript(script);
    record().NextScanDialog = true;

    QSignalSpy continueEnable(window.get(), &MainWindow::sigSetContinueEnable);
    int answered = -1;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        formScanContiue *prompt = formScanContiue::getInstance();
        // Answered once the first call has come back, as a user would.
        if (answered < 0 && prompt->isVisible() && scanButtonText() == QStringLiteral("scan")) {
            answered = continueEnable.size();
            prompt->findChild<QPushButton *>(QStringLiteral("btnScanNo"))->click();
        }
    });
    answer.start(10);
    Access::clickScan(*window);
    ASSERT_TRUE(waitUntil([&] { return answered >= 0 && scanButtonText() == QStringLiteral("scan")
                                       && device->receivedCount(simtype::kScanEnd) == 1
                                       && !Access::scanTask(*window).isRunning(); },
                          30000));
    answer.stop();

    // The first call enabled the continue choice; the answer and the final
    // call each disable it.
    ASSERT_GE(answered, 1);
    EXPECT_TRUE(continueEnable.at(0).at(0).toBool());
    QList<bool> afterAnswer;
    for (int i = answered; i < continueEnable.size(); ++i)
        afterAnswer << continueEnable.at(i).at(0).toBool();
    EXPECT_EQ(afterAnswer, (QList<bool>{false, false}));
    EXPECT_EQ(device->receivedCount(simtype::kScanContinue), 0);
    EXPECT_EQ(Access::scanFiles(*window).size(), 1);
    EXPECT_TRUE(boxes->seen.isEmpty()) << boxes->seen.join(QLatin1Char('\n')).toStdString();
}
