/*
 * Implements the ScanTestCase fixture and the helpers the check suites share. SetUp makes a fresh
 * temporary directory current and swaps spdlog's default logger for one that writes to a string
 * stream. TearDown undoes both. check runs scanTest::image_scan_test and returns its result,
 * points, captured standard-output lines and the log of that run only. checkOlder runs the free
 * image_scan_test the same way but collects no log.
 */
#include "scanTestSupport.h"

#include "test/scanTest.h"

#include <opencv2/imgcodecs.hpp>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <QDir>
#include <QFileInfo>

#include <iostream>

namespace scantest {

namespace {

// getline drops each '\n'. A trailing newline adds no empty last entry, and empty text gives an
// empty vector.
std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

// cv::Mat takes rows first, so height comes before width. All three channels get the same value.
cv::Mat greySheet(int width, int height, int value)
{
    return cv::Mat(height, width, CV_8UC3, cv::Scalar(value, value, value));
}

void ScanTestCase::SetUp()
{
    // If either ASSERT fails, SetUp stops there and the test body is skipped. previousDir is saved
    // before the change so TearDown can go back.
    workDir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(workDir->isValid());
    previousDir = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(workDir->path()));

    // The sink keeps a reference to the stream. Holding it in a shared_ptr member keeps it alive
    // for as long as the logger can write to it.
    logStream = std::make_shared<std::ostringstream>();
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(*logStream);
    previousLogger = spdlog::default_logger();
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("scantest", sink));
}

void ScanTestCase::TearDown()
{
    // The logger and directory are restored first. The temporary directory is removed last, after
    // the process has left it.
    spdlog::set_default_logger(previousLogger);
    QDir::setCurrent(previousDir);
    workDir.reset();
}

std::string ScanTestCase::file(const std::string &name) const
{
    return QDir(workDir->path()).filePath(QString::fromStdString(name)).toStdString();
}

bool ScanTestCase::exists(const std::string &name) const
{
    return QFileInfo::exists(QString::fromStdString(file(name)));
}

std::string ScanTestCase::save(const std::string &name, const cv::Mat &picture) const
{
    const std::string path = file(name);
    EXPECT_TRUE(cv::imwrite(path, picture)) << path;
    return path;
}

CheckRun ScanTestCase::check(const std::string &picture, const std::string &configuration,
                             cv::Rect region, int upper, int lower,
                             std::vector<std::vector<cv::Point>> contours)
{
    // These are copies because image_scan_test takes non-const char pointers.
    std::string picturePath = picture;
    std::string result = resultPath();
    std::string config = configuration;
    CheckRun run;
    // Empties the stream so run.log holds only this run's messages.
    logStream->str(std::string());
    ::testing::internal::CaptureStdout();
    scanTest tester;
    run.result = tester.image_scan_test(picturePath.data(), upper, lower, result.data(), region,
                                        contours, run.points, config.data());
    // Flushed before reading the capture so that buffered output is included.
    std::cout.flush();
    run.lines = splitLines(::testing::internal::GetCapturedStdout());
    // Makes sure every message logged so far has reached the stream before it is read.
    spdlog::default_logger()->flush();
    run.log = logStream->str();
    return run;
}

int ScanTestCase::checkOlder(const std::string &picture, std::vector<std::string> &lines)
{
    std::string picturePath = picture;
    ::testing::internal::CaptureStdout();
    const int result = image_scan_test(picturePath.data());
    std::cout.flush();
    lines = splitLines(::testing::internal::GetCapturedStdout());
    return result;
}

} // namespace scantest
