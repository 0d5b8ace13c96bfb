// The scan-file worker, which the program builds but never runs, driven
// directly against the simulated device.
#include "protocolTestSupport.h"

#include "common/wekcommon.h"
#include "protocol/devicePort.h"
#include "simdevice.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

using namespace kivsim;

namespace {

// This holds the arguments of one sendScanFinish emission, in order.
struct finishedScan
{
    bool success = false;
    bool isContinue = false;
    QString message;
    QVector<QString> files;
};

// Each test gets a running device reached through the loopback override, a two-page script, and a
// worker built for a network device. The connections record every finish and every time report as
// they are emitted.
class ScanFileWorker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(out.isValid());
        ASSERT_TRUE(device.start());
        // TearDown sets the override back to 0, so later tests do not reach this device's port.
        kivDevicePort::setLoopbackOverride(device.port());
        SimScanScript script;
        script.files = {SimServedFile::fromData(QStringLiteral("page_0001.jpg"), QByteArray(3000, 'a')),
                        SimServedFile::fromData(QStringLiteral("page_0002.jpg"), QByteArray(2000, 'b'))};
        device.setScanScript(script);
        worker = std::make_unique<threadGetScanFile>(QStringLiteral("net;Quelmar.M1.x;127.0.0.1"), nullptr);
        QObject::connect(worker.get(), &threadGetScanFile::sendScanFinish,
                         [this](bool ok, bool isContinue, QString message, QVector<QString> files) {
                             results.append({ok, isContinue, message, files});
                             return true;
                         });
        QObject::connect(worker.get(), &threadGetScanFile::sendThreadScanTime,
                         [this](int size, QString, QString, qlonglong) { timedCounts.append(size); });
    }
    void TearDown() override { kivDevicePort::setLoopbackOverride(0); }

    // This builds a scan-start request from an empty object. It sets only the fields the tests
    // vary, a fixed client version and the file name "page".
    KivMfpScanStartParam request(const char *format, const char *color, const char *source, bool continuous)
    {
        KivMfpScanStartParam param(QStringLiteral("{}"));
        param.ClientVersion = QStringLiteral("host@wek_V6.1.73");
        param.FileFormat = QString::fromLatin1(format);
        param.ColorMode = QString::fromLatin1(color);
        param.OriginalSource = QString::fromLatin1(source);
        param.NextScanDialog = continuous;
        param.FileName = QStringLiteral("page");
        return param;
    }

    QTemporaryDir out;
    SimDevice device;
    std::unique_ptr<threadGetScanFile> worker;
    QVector<finishedScan> results;
    QVector<int> timedCounts;
};

// startThreadTask is called on the test thread, and results is checked straight after it. Both
// scans therefore finish and report before the call returns.
TEST_F(ScanFileWorker, ScansTwiceOverOneLinkAndKeepsTheAskedFormat)
{
    KivMfpScanStartParam param = request("jpeg", "monochrome", "feeder", false);
    ASSERT_TRUE(worker->init(&param, out.path()));
    worker->startThreadTask();

    ASSERT_EQ(results.size(), 1);
    EXPECT_TRUE(results[0].success);
    EXPECT_FALSE(results[0].isContinue);
    EXPECT_EQ(results[0].message, QStringLiteral("运行"));
    ASSERT_EQ(results[0].files.size(), 2);
    for (const QString &file : results[0].files)
        EXPECT_TRUE(QFileInfo(file).absolutePath() == QFileInfo(out.path()).absoluteFilePath()) << file.toStdString();
    // Exactly one time report is made, counting the two pages.
    EXPECT_EQ(timedCounts, QVector<int>({2}));

    // A monochrome JPEG is asked for as a PDF, and reads "jpeg" again afterwards.
    const QVector<SimReceivedFrame> starts = device.receivedFrames(0x0300);
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts[0].jsonString(QStringLiteral("FileFormat")), QStringLiteral("pdf"));
    EXPECT_EQ(starts[0].jsonString(QStringLiteral("ColorMode")), QStringLiteral("monochrome"));
    // The worker's own request reads "jpeg" again after the start frame carried "pdf".
    EXPECT_EQ(threadGetScanFileTestAccess::request(worker.get())->FileFormat, QStringLiteral("jpeg"));

    // The second scan gets a one-page script. The device still counts a single accepted
    // connection, so the worker reused its link.
    device.setScanScript([] {
        SimScanScript again;
        again.files = {SimServedFile::fromData(QStringLiteral("page_0003.jpg"), QByteArray(100, 'c'))};
        return again;
    }());
    worker->startThreadTask();
    ASSERT_EQ(results.size(), 2);
    EXPECT_TRUE(results[1].success);
    EXPECT_EQ(results[1].files.size(), 1);
    EXPECT_EQ(device.acceptedConnections(), 1);
}

// A continuous scan from the feeder finishes as a failure with an empty message, and no start
// frame (type 0x0300) is sent.
TEST_F(ScanFileWorker, ContinuousScanFromTheFeederIsRefusedWithoutAScan)
{
    KivMfpScanStartParam param = request("pdf", "fullcolor", "feeder", true);
    ASSERT_TRUE(worker->init(&param, out.path()));
    worker->startThreadTask();
    ASSERT_EQ(results.size(), 1);
    EXPECT_FALSE(results[0].success);
    EXPECT_FALSE(results[0].isContinue);
    EXPECT_TRUE(results[0].message.isEmpty());
    EXPECT_EQ(device.receivedCount(0x0300), 0);
}

// A continuous scan from the platen reports its first batch as failed, with isContinue set and the
// unknown-error text.
TEST_F(ScanFileWorker, FirstContinuousBatchAsksForTheNext)
{
    KivMfpScanStartParam param = request("pdf", "fullcolor", "platen", true);
    ASSERT_TRUE(worker->init(&param, out.path()));
    worker->startThreadTask();
    ASSERT_EQ(results.size(), 1);
    EXPECT_FALSE(results[0].success);
    EXPECT_TRUE(results[0].isContinue);
    EXPECT_EQ(results[0].message, QStringLiteral("扫描失败、错误未知"));
}

// The device is stopped before init, so the worker reports the offline text and one time report
// with a page count of 0.
TEST_F(ScanFileWorker, DeviceThatCannotBeReachedGivesTheOfflineText)
{
    device.stop();
    KivMfpScanStartParam param = request("pdf", "fullcolor", "feeder", false);
    ASSERT_TRUE(worker->init(&param, out.path()));
    worker->startThreadTask();
    ASSERT_EQ(results.size(), 1);
    EXPECT_FALSE(results[0].success);
    EXPECT_EQ(results[0].message, QStringLiteral("脱机 设备连接失败"));
    EXPECT_EQ(timedCounts, QVector<int>({0}));
}

} // namespace
