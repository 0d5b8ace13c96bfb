// The result handling of a scan call given its files directly: the crop of
// the first picture, empty results, the self-test; the error display and the
// device state word; the progress bar.
#include "scanWindowFixture.h"

#include "formCacelScan.h"
#include "test/formScanTest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QAbstractButton>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QTimer>

using Access = MainWindowScanTestAccess;

namespace {
// When the style sheet starts with "color:", the seven characters after it are parsed as the
// colour. Otherwise the palette's text colour is used, so both ways of colouring the field compare
// alike.
QColor textColour(QWidget *field)
{
    // The status colour is drawn through the field's own style sheet.
    const QString sheet = field->styleSheet();
    if (sheet.startsWith(QStringLiteral("color:")))
        return QColor(sheet.mid(6, 7));
    return field->palette().color(QPalette::Text);
}

// Counts only the visible self-test windows, so a test compares the count before and after a
// result rather than expecting zero.
int verdictWindows()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<formScanTest *>(w) && w->isVisible())
            ++n;
    return n;
}
} // namespace

// Calls the window's result, error and progress handlers directly, without a scan cycle against
// the simulated device.
class ScanResult : public ScanWindowFixture
{
protected:
    QString outPath(const QString &name) const { return QDir(out.path()).filePath(name); }
};

TEST_F(ScanResult, TheCropRegionCutsTheFirstPictureOnlyWhenACutWasWritten)
{
    struct Case
    {
        // With the 100 x 50 region set below, 300 dpi gives a 300 x 150 cut and 600 dpi gives 600
        // x 300. A resolution of 0 gives 200 x 100, and 75 dpi gives no cut.
        int resolution;
        const char *fileName;
        bool readable;
        QSize cut;               // invalid: no cut, the scan stays
        const char *cutFileName; // in the output folder
    };
    const Case cases[] = {
        {300, "Image", true, QSize(300, 150), "Image-cut.jpg"},
        {0, "Image", true, QSize(200, 100), "Image-cut.jpg"},
        {600, "Image", true, QSize(600, 300), "Image-cut.jpg"},
        // 75 dpi scales the region to nothing.
        {75, "Image", true, QSize(), ""},
        {300, "Image", false, QSize(), ""},
        // A name with folders still cuts into the output folder.
        {300, "../../escape", true, QSize(300, 150), "escape-cut.jpg"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.resolution);
        // Every case reuses the same scan path, so it is removed first and holds only what this
        // case writes.
        const QString scan = outPath(QStringLiteral("scan_1.jpg"));
        QFile::remove(scan);
        if (c.readable) {
            writePicture(scan, 1200, 900, Qt::darkGreen);
        } else {
            QFile broken(scan);
            ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
            // A file that does not decode as a picture can yield no cut, so the scan must stay as
            // it came.
            broken.write("not a picture");
        }
        record().Resolution = c.resolution;
        record().FileName = QString::fromLatin1(c.fileName);
        // The region is set again before each result, because every result clears it, as the check
        // right after the call shows.
        Access::setCut(*window, QRect(10, 20, 100, 50));

        // Two files come back, but only the first is cropped. On success the cut replaces it, so
        // the list shrinks to the cut alone.
        Access::result(*window, {scan, outPath(QStringLiteral("scan_2.jpg"))});
        EXPECT_FALSE(Access::cutSet(*window));
        // Without a cut, the original stays the last output file, both result files stay listed,
        // and no cut file appears.
        if (!c.cut.isValid()) {
            EXPECT_TRUE(QFile::exists(scan));
            EXPECT_EQ(Access::lastOutFile(*window), scan);
            EXPECT_EQ(Access::scanFiles(*window).size(), 2);
            EXPECT_FALSE(QFile::exists(outPath(QStringLiteral("Image-cut.jpg"))));
            continue;
        }
        const QString cut = outPath(QString::fromLatin1(c.cutFileName));
        EXPECT_FALSE(QFile::exists(scan));
        EXPECT_EQ(Access::scanFiles(*window), QVector<QString>{cut});
        EXPECT_EQ(Access::lastOutFile(*window), cut);
        EXPECT_EQ(QImage(cut).size(), c.cut);
        QFile::remove(cut);
    }
    // The record's name never puts a cut two folders above the output folder.
    EXPECT_FALSE(QFile::exists(QDir(out.path()).filePath(QStringLiteral("../../escape-cut.jpg"))));

    // A PDF result drops a waiting region untouched.
    const QString pdf = outPath(QStringLiteral("doc.pdf"));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n");
    file.close();
    Access::setCut(*window, QRect(10, 20, 100, 50));
    Access::result(*window, {pdf});
    EXPECT_FALSE(Access::cutSet(*window));
    EXPECT_EQ(Access::scanFiles(*window), QVector<QString>{pdf});
    // The output folder holds only the PDF, so no cut file was made from it.
    EXPECT_EQ(outFiles(), QStringList{QStringLiteral("doc.pdf")});
}

TEST_F(ScanResult, AnEmptyResultRestoresTheWindowAndRestartsTwoSidedModes)
{
    // The buttons are disabled first, as during a scan, so that the empty result is seen to enable
    // each of them again.
    for (const char *name : {"btnScan", "btnOfd", "btnOcr", "btnPort", "btnScanSet", "btnSet"})
        child<QAbstractButton>(name)->setEnabled(false);
    // Both counters start at 2 and must come back to 1 after an empty result. The failure count
    // must read 0 afterwards.
    Access::idScanState(*window) = 2;
    Access::manualDuplex(*window) = 2;
    Access::lastScanErr(*window) = 5;
    Access::result(*window, {});
    for (const char *name : {"btnScan", "btnOfd", "btnOcr", "btnPort", "btnScanSet", "btnSet"})
        EXPECT_TRUE(child<QAbstractButton>(name)->isEnabled()) << name;
    EXPECT_EQ(child<QPushButton>("btnScan")->text(), QStringLiteral("scan"));
    EXPECT_EQ(Access::idScanState(*window), 1);
    EXPECT_EQ(Access::manualDuplex(*window), 1);
    EXPECT_EQ(Access::createFailCount(*window), 0);
    auto *progress = child<QProgressBar>("progressBarScan");
    EXPECT_EQ(progress->value(), progress->minimum());

    // A link that dropped keeps its status line.
    child<QLineEdit>("lineWorkStatus")->setText(QStringLiteral("DeviceState:disconnect"));
    // A second empty result must leave the disconnect text alone and open no box.
    Access::result(*window, {});
    EXPECT_EQ(child<QLineEdit>("lineWorkStatus")->text(), QStringLiteral("DeviceState:disconnect"));
    EXPECT_TRUE(boxes->seen.isEmpty());
}

TEST_F(ScanResult, TheSelfTestRunsForChineseTestModeJpegResultsOnly)
{
    const QString scan = writePicture(outPath(QStringLiteral("sheet.jpg")), 400, 600, Qt::white);
    QTemporaryDir appDir;
    // The application folder is a fresh temporary one, so the test configuration is missing at
    // first.
    Access::appDir(*window) = appDir.path();
    // The check leaves its working pictures in the current folder.
    const QString workingDir = QDir::currentPath();
    // The current folder is restored at the end so that later tests find their files where they
    // expect them.
    QDir::setCurrent(appDir.path());
    Access::testMode(*window) = QStringLiteral("yes");
    const QString config = appDir.filePath(Access::testCfgName(*window));
    const stMainUiLanguageShow &t = Access::texts(*window);

    // English: no self-test at all.
    Access::result(*window, {scan});
    EXPECT_TRUE(boxes->seen.isEmpty());

    Access::language(*window) = QStringLiteral("chinese");
    Access::result(*window, {scan});
    // In Chinese the check looks for its configuration and reports the full path of the missing
    // file.
    EXPECT_EQ(boxes->seen, QStringList{t.strWarn + QLatin1Char('|') + t.strNoFind + QLatin1Char(' ') + config});

    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Once a configuration exists, the check runs and opens one more verdict window instead of a
    // box.
    file.write("{\"blockMean\": 100}");
    file.close();
    const int before = verdictWindows();
    Access::result(*window, {scan});
    EXPECT_EQ(verdictWindows(), before + 1);
    // Boxes are not cleared after the missing-file box, so a size of 1 means the run with a
    // configuration added none.
    EXPECT_EQ(boxes->seen.size(), 1);
    // The verdict windows are closed so they stay out of the counts of later tests.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<formScanTest *>(w))
            w->close();
    QDir::setCurrent(workingDir);
}

TEST_F(ScanResult, ScanErrorMessagesAndTheParameterErrorSwitch)
{
    // A cancel must emit the enable signal exactly once, with false.
    QSignalSpy continueEnable(window.get(), &MainWindow::sigSetContinueEnable);
    const stMainUiLanguageShow &t = Access::texts(*window);
    auto *progress = child<QProgressBar>("progressBarScan");

    // A cancelled task closes the cancel window and its retry timer, also
    // when the text is not the English one; the message still follows.
    formCacelScan *cancelWindow = formCacelScan::getInstance();
    cancelWindow->show();
    // The retry timer is owned by the window and runs far longer than the test, so only the
    // handler can have stopped it.
    auto *retry = new QTimer(window.get());
    retry->start(100000);
    Access::cancelWait(*window) = cancelWindow;
    Access::cancelTimer(*window) = retry;
    Access::progressTimer(*window)->start(100);
    progress->setValue(50);
    record().NextScanDialog = true;
    Access::errorMessage(*window, QStringLiteral("错误码:9 任务取消"), 9);
    EXPECT_FALSE(cancelWindow->isVisible());
    EXPECT_FALSE(retry->isActive());
    EXPECT_FALSE(Access::progressTimer(*window)->isActive());
    EXPECT_EQ(progress->value(), progress->minimum());
    EXPECT_EQ(boxes->seen, QStringList{t.strTip + QStringLiteral("|错误码:9 任务取消")});
    EXPECT_EQ(continueEnable.size(), 1);
    EXPECT_FALSE(continueEnable.at(0).at(0).toBool());
    EXPECT_EQ(Access::lastScanErr(*window), 9);
    record().NextScanDialog = false;
    // The cancel window and its timer are detached before the cases below, so later errors cannot
    // reach them.
    Access::cancelWait(*window) = nullptr;
    Access::cancelTimer(*window) = nullptr;

    struct Case
    {
        const char *source;
        int code;
        const char *sourceAfter;
        bool box;
    };
    // On an automatic source, codes 254 and 14 switch it to the platen without a box. The same
    // codes on a fixed source, or another code on auto, leave the source alone and show a box.
    const Case cases[] = {
        {"auto", 254, "platen", false},
        {"auto", 14, "platen", false},
        {"feeder", 254, "feeder", true},
        {"platen", 14, "platen", true},
        {"auto", 6, "auto", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source + std::to_string(c.code));
        boxes->seen.clear();
        record().OriginalSource = QString::fromLatin1(c.source);
        Access::errorMessage(*window, QStringLiteral("errcode:%1").arg(c.code), c.code);
        EXPECT_EQ(record().OriginalSource, QString::fromLatin1(c.sourceAfter));
        EXPECT_EQ(Access::lastScanErr(*window), c.code);
        EXPECT_EQ(boxes->seen.size(), c.box ? 1 : 0);
    }
    // The retry timer that the cancel stopped stays stopped through every later error.
    EXPECT_FALSE(retry->isActive());
}

TEST_F(ScanResult, TheDeviceStateWordInTheStatusLine)
{
    auto *status = child<QLineEdit>("lineWorkStatus");
    auto *version = child<QLabel>("laVer");
    auto *scanButton = child<QPushButton>("btnScan");

    struct Case
    {
        const char *device;
        const char *shown; // empty: left as it was
        QColor colour;
    };
    // A running state is shown in black and a fault such as a paper jam in red; "none" leaves the
    // line untouched.
    const Case cases[] = {
        {"run", "DeviceState:run", Qt::black},
        {"paper jam", "DeviceState:paper jam", Qt::red},
        {"none", "", QColor()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.device);
        status->setText(QStringLiteral("before"));
        // The scan button shows its busy text so that each call is seen to set it back to "scan".
        scanButton->setText(QStringLiteral("scanning..please wait"));
        Access::errorCode(*window, QString::fromLatin1(c.device), QString());
        EXPECT_EQ(scanButton->text(), QStringLiteral("scan"));
        if (!*c.shown) {
            EXPECT_EQ(status->text(), QStringLiteral("before"));
            continue;
        }
        EXPECT_EQ(status->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(textColour(status), c.colour);
    }

    // An error code above 0 starts a manual duplex job again from the front.
    Access::manualDuplex(*window) = 2;
    // The error code arrives as text. "12" counts as above 0, so the duplex counter returns to 1
    // without a box.
    Access::errorCode(*window, QStringLiteral("run"), QStringLiteral("12"));
    EXPECT_EQ(Access::manualDuplex(*window), 1);
    EXPECT_TRUE(boxes->seen.isEmpty());

    // The link dropped: warning, red version line, status "disconnect".
    Access::progressTimer(*window)->start(100);
    Access::errorCode(*window, QStringLiteral("disconnect"), QString());
    EXPECT_EQ(boxes->seen, QStringList{QStringLiteral("warn| DeviceState:disconnet-->please reconnect the device")});
    EXPECT_EQ(status->text(), QStringLiteral("DeviceState:disconnect"));
    EXPECT_EQ(version->text(), QStringLiteral("net client version V6.1.73 Device not connected, please connect the device"));
    EXPECT_EQ(version->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(version->font().pointSize(), 10);
    // On a disconnect the page size field is cleared down to its bare label.
    EXPECT_EQ(child<QTextEdit>("tePageSizePlaten")->toPlainText(), QStringLiteral("Page:"));
    EXPECT_FALSE(Access::progressTimer(*window)->isActive());
}

TEST_F(ScanResult, TheProgressBarWaitsTenShortOfItsEnd)
{
    auto *progress = child<QProgressBar>("progressBarScan");
    QTimer *timer = Access::progressTimer(*window);
    progress->setValue(progress->minimum());
    // The timer's interval is long enough that only the handler can stop it. Each stepOne call
    // stands for one tick.
    timer->start(100000);
    // The loop is capped at 200 ticks and ends as soon as the handler stops the timer. The bar
    // must then rest 10 short of its maximum, not at it.
    for (int i = 0; i < 200 && timer->isActive(); ++i)
        Access::stepOne(*window);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(progress->value(), progress->maximum() - 10);
}
