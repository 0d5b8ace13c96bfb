// kiv-scantask, the command-line driver of the scan and cancel tasks, run as
// a child process against the simulated device in this process.
#include "simdevice.h"

#include "../support/childPeak.h"
#include "../support/privateProgram.h"
#include "../support/scratchMount.h"
#include "jpegBomb.h"

#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kivsim;

namespace {

// The driver run from a folder of its own: the library's log it writes
// beside itself stays out of the build tree.
QStringList runDriver(const QStringList &arguments)
{
    static const PrivateProgram program(QStringLiteral(KIV_SCANTASK_EXE));
    QProcess driver;
    driver.setProcessChannelMode(QProcess::SeparateChannels);
    driver.start(program.path(), arguments);
    if (!driver.waitForFinished(60000)) {
        driver.kill();
        driver.waitForFinished(5000);
        return {QStringLiteral("TIMEOUT")};
    }
    QStringList lines = QString::fromUtf8(driver.readAllStandardOutput()).split(QLatin1Char('\n'));
    lines.removeAll(QString());
    lines << QStringLiteral("EXIT %1").arg(driver.exitCode());
    return lines;
}

QByteArray pageBytes(int page, int size)
{
    return QByteArray(size, char('a' + page));
}

TEST(ScanTaskDriver, PrintsEverySignalAndTheList)
{
    SimDevice device;
    ASSERT_TRUE(device.start());
    SimScanScript script;
    script.taskId = QStringLiteral("task-1");
    script.steps = {SimTaskStep::of("QUEUED"), SimTaskStep::of("FINISHED", -1)};
    script.files = {SimServedFile::fromData("scan_0001.jpg", pageBytes(1, 1000)),
                    SimServedFile::fromData("scan_0002.jpg", pageBytes(2, 1000))};
    device.setScanScript(script);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    const QStringList lines =
        runDriver({"--device-info", "net;Quelmar.M1.x;127.0.0.1", "--port", QString::number(device.port()), "--out",
                   dir.path(), "--language", "english", "--set", "FileName=page_number"});

    const QString all = lines.join(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains("SIGNAL sendScanErrorCode(run,)")) << all.toStdString();
    EXPECT_EQ(lines.filter(QRegularExpression("^SIGNAL sendScanTime\\(2,")).size(), 1) << all.toStdString();
    EXPECT_TRUE(lines.contains("SIGNAL doStartGetScanStatus()"));
    EXPECT_EQ(lines.filter(QRegularExpression("^RESULT 2 ")).size(), 1) << all.toStdString();
    EXPECT_TRUE(lines.contains("LIST " + dir.path() + "/page_0001.jpg"));
    EXPECT_TRUE(lines.contains("LIST " + dir.path() + "/page_0002.jpg"));
    EXPECT_EQ(lines.last(), "EXIT 0");
}

// A folder with room for two of three pages: the task fails, says so and
// names the pages that were stored.
TEST(ScanTaskDriver, PagesThatCannotBeStoredFailTheRun)
{
    ScratchMount disk(20);
    if (!disk.isReady())
        GTEST_SKIP() << disk.whyNot().toStdString();
    constexpr int kPage = 200 * 1024;
    ASSERT_TRUE(disk.fill(2 * kPage + kPage / 2));
    SimDevice device;
    ASSERT_TRUE(device.start());
    SimScanScript script;
    script.taskId = QStringLiteral("task-1");
    script.steps = {SimTaskStep::of("QUEUED"), SimTaskStep::of("FINISHED", -1)};
    for (int i = 1; i <= 3; ++i)
        script.files.append(SimServedFile::fromData(QStringLiteral("scan_000%1.jpg").arg(i), pageBytes(i, kPage)));
    device.setScanScript(script);

    const QStringList lines =
        runDriver({"--device-info", "net;Quelmar.M1.x;127.0.0.1", "--port", QString::number(device.port()), "--out",
                   disk.path(), "--language", "english", "--set", "FileName=page_number"});

    const QString all = lines.join(QLatin1Char('\n'));
    EXPECT_EQ(lines.filter(QRegularExpression("^RESULT ")), QStringList()) << all.toStdString();
    EXPECT_EQ(lines.filter(QRegularExpression("^FAILED 4096 \\d+ms$")).size(), 1) << all.toStdString();
    EXPECT_TRUE(all.contains("Pages stored before it stopped: page_0001.jpg, page_0002.jpg,4096)"))
        << all.toStdString();
    EXPECT_EQ(lines.last(), "EXIT 1");
}

TEST(ScanTaskDriver, CancelWithoutADevice)
{
    const QStringList lines = runDriver({"--device-info", "", "--cancel-only", "--language", "english"});
    EXPECT_EQ(lines, QStringList({"SIGNAL sigSendErrMsgShowUi(Scanner not connected ,-1)", "CANCEL 1 false",
                                  "EXIT 0"}));
}

// One page delivered by the simulated device for a scan to PNG, converted
// by the scan task driver into `out`: its output and its peak, read from
// outside (a hang guard of a minute and a half).
struct ScannedPage
{
    bool ended = false;
    QString output;
    double peak = 0;
};

ScannedPage convertScannedPage(const QByteArray &bytes, const QString &out)
{
    static const PrivateProgram program(QStringLiteral(KIV_SCANTASK_EXE));
    ScannedPage run;
    SimDevice device;
    if (!device.start())
        return run;
    SimScanScript script;
    script.taskId = QStringLiteral("task-1");
    script.steps = {SimTaskStep::of("QUEUED"), SimTaskStep::of("FINISHED", -1)};
    script.files = {SimServedFile::fromData("scan_0001.jpg", bytes)};
    device.setScanScript(script);
    QProcess driver;
    driver.start(program.path(), {"--device-info", "net;Quelmar.M1.x;127.0.0.1", "--port",
                                  QString::number(device.port()), "--out", out, "--language", "english", "--set",
                                  "FileName=page_number", "--set", "FileFormat=png"});
    if (!driver.waitForStarted(10000))
        return run;
    run.peak = childpeak::followPeak(driver, 90000);
    run.ended = driver.state() == QProcess::NotRunning;
    run.output = QString::fromUtf8(driver.readAllStandardOutput());
    return run;
}

// JPEG pages that cost a decoder gigabytes or minutes (coefficients libjpeg
// would keep whole for 17320 x 17320 pictures, 1.8 to 2.4 GB; 100,000 COM
// segments), delivered for a scan to PNG: the conversion refuses each from
// its headers, says so and hands the page back as received, and the
// driver's peak, read from outside, stays small.
TEST(ScanTaskDriver, CostlyJpegPagesAreHandedBackUnconvertedWithinMemory)
{
    const QSize page(17320, 17320);
    QFile arithmetic(QStringLiteral(KIV_TEST_DATA "/flat_17320_arithmetic_progressive.jpg"));
    ASSERT_TRUE(arithmetic.open(QIODevice::ReadOnly));
    const struct
    {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"arithmetic-coded progressive", arithmetic.readAll()},
        {"progressive CMYK", jpegbomb::flatPicture(page, 4, jpegbomb::Scans::Progressive)},
        {"separate scans", jpegbomb::flatPicture(page, 3, jpegbomb::Scans::Separate)},
        {"100,000 COM segments", jpegbomb::manySegments(100000)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const ScannedPage run = convertScannedPage(c.bytes, dir.path());
        ASSERT_TRUE(run.ended);
        const QString &all = run.output;
        const double peak = run.peak;
        EXPECT_TRUE(all.contains("SIGNAL sigSendErrMsgShowUi(")) << all.toStdString();
        EXPECT_TRUE(all.contains("JPEG -> PNG")) << all.toStdString();
        EXPECT_TRUE(all.contains("LIST " + dir.path() + "/page_0001.jpg")) << all.toStdString();
        EXPECT_FALSE(QFile::exists(dir.filePath("page_0001.png")));
        std::printf("%s: peak %.0f MiB\n", c.what, peak);
#ifndef __SANITIZE_ADDRESS__
        EXPECT_GT(peak, 0);
        EXPECT_LT(peak, 300);
#endif
    }
}

// 600-dpi A4 pages whose JPEG decoder keeps every coefficient (199 MiB in
// 4:4:4), progressive and with one scan per component: converted whole, the
// driver's peak under 1.2 GB.
TEST(ScanTaskDriver, A4PagesThatKeepTheirCoefficientsConvertWithinMemory)
{
    const QSize a4(4960, 7016);
    for (const jpegbomb::Scans scans : {jpegbomb::Scans::Progressive, jpegbomb::Scans::Separate}) {
        SCOPED_TRACE(scans == jpegbomb::Scans::Progressive ? "progressive" : "separate scans");
        QTemporaryDir dir;
        const ScannedPage run = convertScannedPage(jpegbomb::flatPicture(a4, 3, scans), dir.path());
        ASSERT_TRUE(run.ended);
        EXPECT_TRUE(run.output.contains("LIST " + dir.path() + "/page_0001.png")) << run.output.toStdString();
        EXPECT_EQ(QImageReader(dir.filePath("page_0001.png")).size(), a4);
        std::printf("peak %.0f MiB\n", run.peak);
#ifndef __SANITIZE_ADDRESS__
        EXPECT_GT(run.peak, 0);
        EXPECT_LT(run.peak, 1200);
#endif
    }
}

TEST(ScanTaskDriver, RefusesAddressesOutsideLoopback)
{
    const QStringList lines = runDriver({"--device-info", "net;Quelmar.M1.x;192.168.1.20", "--out", "/tmp/x"});
    EXPECT_EQ(lines, QStringList({"EXIT 2"}));
}

} // namespace
