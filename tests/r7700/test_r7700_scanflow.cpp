// The R7700 scan flow over a scripted fake link: whole jobs of several files
// arrive byte-equal and named from the pattern, plain and multi-scan, on both
// links and in both encodings; the pass limit, a task cancelled on the device
// and other device errors each end the scan as the device family expects.
#include "kivmfpframe.h"
#include "r7700client.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace R7700Frames;
using ResultPtr = std::unique_ptr<KivMfpGetFileResult>;

// The task id that the scan-start reply carries; the cancel request and getScanTaskID are checked
// against it.
const char *const TaskId = "t-7";

// An unreadable file reads as "<missing>", so a comparison with expected bytes fails instead of
// matching empty data.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Counts every logged request of one wire type over the whole run.
int countSent(const FakeLink &link, quint16 type)
{
    return int(std::count_if(link.sent.begin(), link.sent.end(), [type](const auto &s) { return s.type == type; }));
}

QByteArray getFileError(int code, const QString &description, const QString &details, quint16 encoding = 0)
{
    // Description and details go into the JSON unescaped, so they must not hold quotes or
    // backslashes. FileName is left empty, and 0x8305 is also the wire type of the file frames.
    return reply(0x8305, QStringLiteral("{\"ErrorCode\":%1,\"Description\":\"%2\",\"ErrorDetails\":\"%3\",\"FileName\":\"\"}")
                             .arg(code)
                             .arg(description, details),
                 encoding);
}

class R7700Scan
{
public:
    // dir is declared before c, so its path is ready when c is built.
    R7700Scan(FakeLink::Kind kind, bool multiScan, quint16 encoding = 0) : c(kind, multiScan, dir.path()), enc(encoding)
    {
        // Stream reads arrive in pieces of at most 1500 bytes.
        c.link->slice = 1500;
        // Only one scan-start and one cancel are answered; a second request of either type meets
        // silence.
        c.link->answer(MsgScanStart,
                       {reply(0x8300, QStringLiteral("{\"ErrorCode\":0,\"TaskId\":\"%1\",\"FileName\":\"scan\"}").arg(TaskId),
                              encoding)});
        c.link->answer(MsgScanCancel, {reply(0x8304, "{\"ErrorCode\":0}", encoding)});
    }

    ResultPtr run(const QString &pattern)
    {
        KivMfpScanStartParam param(QStringLiteral("{}"));
        param.FileName = pattern;
        // The caller owns the result, and files gathers the saved page paths over the run.
        return ResultPtr(c.client->ScanFile(&param, dir.path(), files));
    }

    QTemporaryDir dir;
    R7700Client c;
    quint16 enc;
    QVector<QString> files;
};

struct JobCase {
    const char *name;
    FakeLink::Kind kind;
    quint16 encoding;
    bool multiScan;
    QVector<int> sizes;
};

void PrintTo(const JobCase &c, std::ostream *os)
{
    *os << c.name;
}

class R7700Job : public ::testing::TestWithParam<JobCase>
{
};

TEST_P(R7700Job, EveryFileArrivesWholeAndNamedFromThePattern)
{
    const JobCase &tc = GetParam();
    R7700Scan scan(tc.kind, tc.multiScan, tc.encoding);
    const int n = tc.sizes.size();
    // Multi-scan names carry no page number, so the flow numbers them; plain
    // devices number their own.
    const auto deviceName = [&](int i) {
        // Multi-scan device names are pa.jpg, pb.jpg and so on; plain ones are img_0001.jpg,
        // img_0002.jpg and so on.
        return tc.multiScan ? QStringLiteral("p%1.jpg").arg(char('a' + i)) : QStringLiteral("img_%1.jpg").arg(i + 1, 4, 10, QChar('0'));
    };
    const auto pageName = [&](int i) {
        // The pages are scan_1.jpg onward for multi-scan and scan_0001.jpg onward for plain scans,
        // with the pattern's number replaced either way.
        return tc.multiScan ? QStringLiteral("scan_%1.jpg").arg(i + 1) : QStringLiteral("scan_%1.jpg").arg(i + 1, 4, 10, QChar('0'));
    };
    QList<QByteArray> all;
    for (int i = 0; i < n; ++i) {
        // FileCount counts down and reaches 1 on the last file.
        const QList<QByteArray> frames = file(deviceName(i), pattern(tc.sizes[i], i), n - i, tc.encoding);
        // A multi-scan job comes as one answer to a single get-file. A plain job answers each
        // get-file with one file and its own transfer end.
        if (tc.multiScan)
            all += frames;
        else
            scan.c.link->answer(MsgGetFile, frames + QList<QByteArray>{transferEnd(tc.encoding)});
    }
    if (tc.multiScan)
        scan.c.link->answer(MsgGetFile, all << transferEnd(tc.encoding));

    const ResultPtr result = scan.run(QStringLiteral("scan_number"));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->ErrorCode, 0) << result->Description.toStdString() << result->ErrorDetails.toStdString();
    QVector<QString> expected;
    for (int i = 0; i < n; ++i)
        expected.append(scan.dir.filePath(pageName(i)));
    EXPECT_EQ(scan.files, expected);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(contents(expected[i]), pattern(tc.sizes[i], i)) << "page " << i;
    EXPECT_EQ(result->FileName, expected.last());
    // Hidden files count too, so a leftover temporary file fails this check.
    EXPECT_EQ(QDir(scan.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), n); // nothing else left
    // Multi-scan sends one get-file for the whole job, and a plain scan sends one per page.
    EXPECT_EQ(countSent(*scan.c.link, MsgGetFile), tc.multiScan ? 1 : n);
    EXPECT_EQ(countSent(*scan.c.link, MsgScanQuery), 0);
    EXPECT_EQ(countSent(*scan.c.link, MsgScanCancel), 0);
    EXPECT_EQ(scan.c.client->getScanTaskID(), TaskId);
}

// 4097 bytes end in a 1-byte part, whose "FileSize" 1 must not end the scan.
const QVector<int> jobSizes{8192, 1000, 4097, 9192};

// MultiSingleFile is a one-file job made of exactly one part.
INSTANTIATE_TEST_SUITE_P(
    Jobs, R7700Job,
    ::testing::Values(JobCase{"PlainStream", FakeLink::Kind::Stream, 0, false, jobSizes},
                      JobCase{"PlainStreamInverted", FakeLink::Kind::Stream, 1, false, jobSizes},
                      JobCase{"PlainLibUsb", FakeLink::Kind::LibUsb, 0, false, jobSizes},
                      JobCase{"MultiStream", FakeLink::Kind::Stream, 0, true, jobSizes},
                      JobCase{"MultiStreamInverted", FakeLink::Kind::Stream, 1, true, jobSizes},
                      JobCase{"MultiLibUsb", FakeLink::Kind::LibUsb, 0, true, jobSizes},
                      JobCase{"MultiSingleFile", FakeLink::Kind::Stream, 0, true, {4096}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(R7700ScanFlow, StopsTheTaskAfterThePassLimit)
{
    R7700Scan scan(FakeLink::Kind::Stream, false);
    // Five answers more than the pass count are queued, so the stop comes from the limit and not
    // from running out of answers. FileCount 5 keeps the device announcing further files.
    const int passes = KivMfpClinet::MaxScanPasses + 1;
    for (int i = 0; i < passes + 5; ++i)
        scan.c.link->answer(MsgGetFile, file("img.jpg", pattern(10, i), 5, 0) << transferEnd(0));

    const ResultPtr result = scan.run(QStringLiteral("report"));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->ErrorCode, 6);
    EXPECT_EQ(result->Description, "scan no file");
    EXPECT_EQ(countSent(*scan.c.link, MsgGetFile), passes);
    ASSERT_EQ(countSent(*scan.c.link, MsgScanCancel), 1);
    // The cancel is the last request sent, and it names the task.
    EXPECT_TRUE(scan.c.link->sent.last().json.contains(TaskId));
    // The last file is kept and listed; no page replaced another.
    ASSERT_EQ(scan.files.size(), passes);
    // "report" has no number, so the first page is report.jpg.
    EXPECT_EQ(scan.files.first(), scan.dir.filePath("report.jpg"));
    EXPECT_EQ(contents(scan.files.last()), pattern(10, passes - 1));
}

TEST(R7700ScanFlow, CancelOnTheDeviceRemovesOnlyThisScansPages)
{
    R7700Scan scan(FakeLink::Kind::Stream, false);
    const QString earlier = scan.dir.filePath("earlier.jpg");
    QFile f(earlier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("kept");
    f.close();
    // The earlier file is listed before the run, so the run's pages follow it in files.
    scan.files.append(earlier);
    scan.c.link->answer(MsgGetFile, file("img_0001.jpg", pattern(5000, 1), 3, 0) << transferEnd(0));
    scan.c.link->answer(MsgGetFile, file("img_0002.jpg", pattern(5000, 2), 2, 0) << transferEnd(0));
    // The third get-file meets a cancel on the device with error 9.
    scan.c.link->answer(MsgGetFile, {getFileError(9, "Task Canceled", "on panel")});

    const ResultPtr result = scan.run(QStringLiteral("scan_number"));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->ErrorCode, 9);
    // The error reply's Description is empty, and the result carries it over unchanged.
    EXPECT_EQ(result->Description, "");
    EXPECT_EQ(result->ErrorDetails, "on panel");
    ASSERT_EQ(scan.files.size(), 3);
    EXPECT_TRUE(QFile::exists(earlier));
    // Error 9 deletes only the pages this run saved, leaves their paths listed and sends no
    // cancel.
    EXPECT_FALSE(QFile::exists(scan.files[1]));
    EXPECT_FALSE(QFile::exists(scan.files[2]));
    EXPECT_EQ(countSent(*scan.c.link, MsgScanCancel), 0);
}

TEST(R7700ScanFlow, OtherDeviceErrorStopsTheTaskAndKeepsThePages)
{
    for (const auto kind : {FakeLink::Kind::Stream, FakeLink::Kind::LibUsb}) {
        R7700Scan scan(kind, false);
        scan.c.link->answer(MsgGetFile, file("img_0001.jpg", pattern(5000, 1), 2, 0) << transferEnd(0));
        scan.c.link->answer(MsgGetFile, {getFileError(270, "fail", "jam")});

        const ResultPtr result = scan.run(QStringLiteral("doc"));
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->ErrorCode, 270);
        EXPECT_EQ(result->Description, "fail");
        EXPECT_EQ(result->ErrorDetails, "jam");
        // Any other error sends one cancel naming the task and keeps the pages saved so far. "doc"
        // has no number, so the single page is doc.jpg.
        ASSERT_EQ(countSent(*scan.c.link, MsgScanCancel), 1);
        EXPECT_TRUE(scan.c.link->sent.last().json.contains(TaskId));
        EXPECT_EQ(scan.files, QVector<QString>{scan.dir.filePath("doc.jpg")});
        EXPECT_EQ(contents(scan.files[0]), pattern(5000, 1));
    }
}

TEST(R7700ScanFlow, MissingReplyEndsTheScan)
{
    for (const auto kind : {FakeLink::Kind::Stream, FakeLink::Kind::LibUsb}) {
        R7700Scan scan(kind, true);
        // No get-file answer is queued, so the first get-file meets silence.
        const ResultPtr result = scan.run(QStringLiteral("doc"));
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->ErrorCode, 270);
        EXPECT_EQ(result->Description, "scan fail ret null ");
        EXPECT_EQ(result->ErrorDetails, "get file over time");
        EXPECT_TRUE(scan.files.isEmpty());
    }
}

TEST(R7700ScanFlow, PanelCancelNoticeIsFollowedByOneFrameToDrop)
{
    for (const auto kind : {FakeLink::Kind::Stream, FakeLink::Kind::LibUsb}) {
        R7700Scan scan(kind, true);
        // A stale error frame follows the 0x8308 notice, and the flow must drop it before asking
        // again. Reading it would put 77 in the result in place of the 9 from the second get-file.
        scan.c.link->answer(MsgGetFile, {reply(0x8308, "{\"ErrorCode\":0,\"PartId\":0}"),
                                         getFileError(77, "stale", "must be dropped")});
        scan.c.link->answer(MsgGetFile, {getFileError(9, "Task Canceled", "panel")});
        const ResultPtr result = scan.run(QStringLiteral("doc"));
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->ErrorCode, 9);
        EXPECT_EQ(result->ErrorDetails, "panel");
        EXPECT_EQ(countSent(*scan.c.link, MsgGetFile), 2);
        EXPECT_TRUE(scan.files.isEmpty());
    }
}

TEST(R7700ScanFlow, CancelFlagStopsBeforeTheNextFile)
{
    R7700Scan scan(FakeLink::Kind::Stream, false);
    KivMfpScanStartParam param(QStringLiteral("{}"));
    // The start result is built straight from JSON, and ScanFileR7700Modle is called directly
    // instead of going through ScanFile.
    KivMfpScanStartResult start(QStringLiteral("{\"TaskId\":\"t-9\",\"FileName\":\"scan\"}"));
    scan.c.client->setCacelScanFlag(true);
    const ResultPtr result(scan.c.client->ScanFileR7700Modle(start, &param, scan.files));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->ErrorCode, 9);
    EXPECT_EQ(result->ErrorDetails, "usb do cacel scan");
    EXPECT_EQ(countSent(*scan.c.link, MsgGetFile), 0);
    // Even when stopped by the flag, the flow sets param's FileName to "temp".
    EXPECT_EQ(param.FileName, "temp");
}

struct KeepCase {
    const char *name;
    const char *pattern;
    bool blockTarget; // a folder occupies the pattern's name
};

class R7700PageKeepsDeviceName : public ::testing::TestWithParam<KeepCase>
{
};

// The page keeps the device name img.jpg when the pattern's name would lead out of the folder or
// onto a folder.
TEST_P(R7700PageKeepsDeviceName, WhenThePatternNameCannotBeUsed)
{
    R7700Scan scan(FakeLink::Kind::Stream, false);
    if (GetParam().blockTarget) {
        // A folder named report.jpg takes the name that the "report" pattern would give.
        ASSERT_TRUE(QDir(scan.dir.path()).mkdir("report.jpg"));
    }
    scan.c.link->answer(MsgGetFile, file("img.jpg", pattern(300, 1), 1, 0) << transferEnd(0));
    const ResultPtr result = scan.run(QString::fromLatin1(GetParam().pattern));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->ErrorCode, 0);
    EXPECT_EQ(scan.files, QVector<QString>{scan.dir.filePath("img.jpg")});
    EXPECT_EQ(contents(scan.files[0]), pattern(300, 1));
    EXPECT_EQ(result->FileName, scan.files[0]);
}

INSTANTIATE_TEST_SUITE_P(Cases, R7700PageKeepsDeviceName,
                         ::testing::Values(KeepCase{"PatternLeavesTheFolder", "../outside", false},
                                           KeepCase{"TargetIsAFolder", "report", true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
