// R7700 scans over TCP against the simulated device: plain and multi-scan
// jobs in both encodings, the pass limit, a task cancelled on the device and
// another device error that stops the task.
#include "kivmfpclinet.h"
#include "simdevice.h"

#include <QDir>
#include <QSet>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace kivsim;
using ResultPtr = std::unique_ptr<KivMfpGetFileResult>;

// Builds deterministic page content. The same size and seed always give the same bytes, so a test
// can regenerate what a page should hold and compare it with the saved file. Each index seeds its
// own stream, so a page saved under the wrong number fails the comparison.
QByteArray pageBytes(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // Adding 1 to the seed keeps seed 0 from starting the state at zero.
    quint32 state = 0x9E3779B9u * quint32(seed + 1);
    for (int i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        // Each byte comes from bits 16 to 23 of the state rather than its lowest bits.
        bytes[i] = char(state >> 16);
    }
    return bytes;
}

// An unreadable file yields a marker instead of an empty array, so a missing page shows up plainly
// in the failure message of a byte comparison.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Each test gets a freshly started simulated device and its own temporary output folder. The files
// list collects every path the client reports across the test's scans.
class R7700Device : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These assertions end the test in SetUp, before any scan, if the folder or the device
        // could not be set up.
        ASSERT_TRUE(out.isValid());
        ASSERT_TRUE(device.start());
    }

    // Connects a client of the family (4: multi-scan variant) and scans.
    ResultPtr scan(int family, int encoding, const QString &pattern)
    {
        // The USB string stays empty, so the client goes over TCP to the simulator on loopback.
        QString usb, ip = QStringLiteral("127.0.0.1");
        KivMfpClinet client(usb, ip, device.port(), encoding, family);
        // A failed connect returns null, and every test asserts on that before reading the result.
        if (!client.ConnectDevice())
            return nullptr;
        KivMfpScanStartParam param(QStringLiteral("{}"));
        param.FileName = pattern;
        // The result is wrapped at once so it is freed on every path. The client appends the saved
        // paths to files, which keeps what was already there.
        ResultPtr result(client.ScanFile(&param, out.path(), files));
        client.Disconect();
        return result;
    }

    // Scripts the device for the next scan. The errors map is keyed by get-file request number,
    // counted from 1. For example, key 3 lets two pages through and then answers the third request
    // with that error.
    void serve(SimTransferMode mode, const QVector<SimServedFile> &served,
               const QMap<int, SimReplyError> &errors = {})
    {
        SimScanScript script;
        // The cancel test below expects this id back in the cancel frame.
        script.taskId = QStringLiteral("r7700-task");
        script.transfer = mode;
        script.files = served;
        script.getFileErrors = errors;
        device.setScanScript(script);
    }

    SimDevice device;
    QTemporaryDir out;
    QVector<QString> files;
};

// name becomes the test-name suffix. multiScan selects client family 4 and the R7700Multi
// transfer. encoding is passed to the client and checked on the wire.
struct JobCase {
    const char *name;
    bool multiScan;
    int encoding;
};

class R7700DeviceJob : public R7700Device, public ::testing::WithParamInterface<JobCase>
{
};

TEST_P(R7700DeviceJob, PagesArriveWholeAndNamed)
{
    const JobCase &tc = GetParam();
    // A page an exact multiple of the 4096-byte part, one smaller than a
    // part, one that ends in a 1-byte part, and a longer one.
    const QVector<int> sizes{8192, 1000, 4097, 3 * 4096 + 777};
    QVector<SimServedFile> served;
    QVector<QString> expected;
    for (int i = 0; i < sizes.size(); ++i) {
        // Multi-scan devices name pages without a number; the flow counts them.
        const QString name = tc.multiScan ? QStringLiteral("page%1.jpg").arg(QChar('a' + i))
                                          : QStringLiteral("img_%1.jpg").arg(i + 1, 4, 10, QChar('0'));
        // Each page's content is seeded by its index, so swapped pages fail.
        served.append(SimServedFile::fromData(name, pageBytes(sizes[i], i)));
        // The pattern "job_number" turns into numbered names. A plain job pads the number to four
        // digits and a multi-scan job does not, so the third page is job_0003.jpg or job_3.jpg.
        expected.append(out.filePath(tc.multiScan ? QStringLiteral("job_%1.jpg").arg(i + 1)
                                                  : QStringLiteral("job_%1.jpg").arg(i + 1, 4, 10, QChar('0'))));
    }
    serve(tc.multiScan ? SimTransferMode::R7700Multi : SimTransferMode::R7700, served);

    // Family 2 is used for plain jobs and family 4 for multi-scan jobs.
    const ResultPtr result = scan(tc.multiScan ? 4 : 2, tc.encoding, QStringLiteral("job_number"));
    ASSERT_NE(result, nullptr);
    // The description and details are streamed so that a failure can be read without the device
    // log.
    EXPECT_EQ(result->ErrorCode, 0) << result->Description.toStdString() << " " << result->ErrorDetails.toStdString();
    EXPECT_EQ(files, expected);
    // The loop is also bounded by files.size(), so a short list cannot index out of range. The
    // list comparison above already reports the mismatch.
    for (int i = 0; i < sizes.size() && i < files.size(); ++i)
        EXPECT_EQ(contents(files[i]), pageBytes(sizes[i], i)) << "page " << i;
    // Hidden files are counted too, so any extra file the client leaves in the folder breaks the
    // equality with the page count.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), sizes.size());
    // A multi-scan job fetches all four pages with one get-file request. A plain job makes one
    // request per page, which is four here.
    EXPECT_EQ(device.scanStatus().getFileRequests, tc.multiScan ? 1 : sizes.size());
    EXPECT_FALSE(device.scanStatus().canceled);
    // This is asserted before first() so that an empty list ends the test.
    ASSERT_FALSE(device.receivedFrames(simtype::kGetFile).isEmpty());
    // The encoding the client was built with must be the one seen on the wire.
    EXPECT_EQ(device.receivedFrames(simtype::kGetFile).first().encoding, tc.encoding);
}

INSTANTIATE_TEST_SUITE_P(Jobs, R7700DeviceJob,
                         ::testing::Values(JobCase{"Plain", false, 0}, JobCase{"PlainInverted", false, 1},
                                           JobCase{"Multi", true, 0}, JobCase{"MultiInverted", true, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(R7700Device, PassLimitStopsTheTask)
{
    // One past the client's maximum: requests must stop at exactly this count.
    const int passes = KivMfpClinet::MaxScanPasses + 1;
    QVector<SimServedFile> served;
    // Nine pages more than that are served, so the device never runs out and the stop must come
    // from the client.
    for (int i = 0; i < passes + 9; ++i)
        served.append(SimServedFile::fromData(QStringLiteral("img.jpg"), pageBytes(64, i)));
    serve(SimTransferMode::R7700, served);

    const ResultPtr result = scan(2, 0, QStringLiteral("many"));
    ASSERT_NE(result, nullptr);
    // Hitting the limit ends in code 6 with "scan no file", and the device records the task as
    // cancelled.
    EXPECT_EQ(result->ErrorCode, 6);
    EXPECT_EQ(result->Description, "scan no file");
    EXPECT_EQ(device.scanStatus().getFileRequests, passes);
    EXPECT_TRUE(device.scanStatus().canceled);
    // Every page keeps its own name; the last one is kept and listed.
    ASSERT_EQ(files.size(), passes);
    EXPECT_EQ(QSet<QString>(files.begin(), files.end()).size(), passes);
    // "many" has no _number part, yet the last page is saved as many_<passes>.jpg.
    EXPECT_EQ(files.last(), out.filePath(QStringLiteral("many_%1.jpg").arg(passes)));
    // Seeds start at 0, so the last page served is seed passes - 1.
    EXPECT_EQ(contents(files.last()), pageBytes(64, passes - 1));
}

TEST_F(R7700Device, TaskCanceledOnTheDeviceRemovesThisScansPages)
{
    // A file from an earlier scan is listed in files and must survive this one.
    const QString earlier = out.filePath("earlier.jpg");
    QFile f(earlier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("from an earlier scan");
    f.close();
    files.append(earlier);
    serve(SimTransferMode::R7700,
          {SimServedFile::fromData("img_0001.jpg", pageBytes(5000, 1)),
           SimServedFile::fromData("img_0002.jpg", pageBytes(5000, 2)),
           SimServedFile::fromData("img_0003.jpg", pageBytes(5000, 3))},
          {{3, SimReplyError{9, QStringLiteral("Task Canceled"), QStringLiteral("panel")}}});

    const ResultPtr result = scan(2, 1, QStringLiteral("c_number"));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->ErrorCode, 9);
    // The description stays empty even though the device sent "Task Canceled".
    EXPECT_TRUE(result->Description.isEmpty());
    EXPECT_EQ(result->ErrorDetails, "panel");
    // The list still holds all three entries, even though this scan's two pages are gone from
    // disk.
    ASSERT_EQ(files.size(), 3);
    EXPECT_TRUE(QFile::exists(earlier));
    EXPECT_FALSE(QFile::exists(files[1]));
    EXPECT_FALSE(QFile::exists(files[2]));
    // The device already ended the task, so the client sends no cancel.
    EXPECT_EQ(device.receivedCount(simtype::kScanCancel), 0);
}

TEST_F(R7700Device, OtherErrorStopsTheTaskAndKeepsThePages)
{
    serve(SimTransferMode::R7700,
          {SimServedFile::fromData("img_0001.jpg", pageBytes(4096, 1)),
           SimServedFile::fromData("img_0002.jpg", pageBytes(4096, 2))},
          {{2, SimReplyError{270, QStringLiteral("fail"), QStringLiteral("paper jam")}}});

    const ResultPtr result = scan(2, 0, QStringLiteral("e_number"));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->ErrorCode, 270);
    EXPECT_EQ(result->Description, "fail");
    EXPECT_EQ(result->ErrorDetails, "paper jam");
    // The test waits up to 20 seconds for the cancel frame rather than counting it at once, so the
    // check does not depend on when the frame reaches the device.
    ASSERT_TRUE(device.waitForFrames(simtype::kScanCancel, 1, 20000));
    EXPECT_EQ(device.receivedFrames(simtype::kScanCancel).first().jsonString("TaskId"), "r7700-task");
    // The first page is kept under the pattern name: "e_number" gives e_0001.jpg.
    EXPECT_EQ(files, QVector<QString>{out.filePath("e_0001.jpg")});
    EXPECT_EQ(contents(files.value(0)), pageBytes(4096, 1));
}

} // namespace
