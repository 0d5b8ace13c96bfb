#ifndef SCANTESTSUPPORT_H
#define SCANTESTSUPPORT_H

// Shared by the self-test suites: sheets drawn with OpenCV, a private working
// directory for the check's intermediate pictures, and a run of the check
// that collects its standard-output lines and its log.

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace spdlog {
class logger;
}

namespace scantest {

inline constexpr int kA4Width = 2480;
inline constexpr int kA4Height = 3508;
// The margin region starts here on every picture large enough.
inline const cv::Point kMarginOffset(75, 150);

// A sheet of one grey value (three channels).
cv::Mat greySheet(int width, int height, int value);

struct CheckRun
{
    int result = 0;
    std::vector<std::string> lines; // standard output, one entry per line
    std::vector<cv::Point> points;
    std::string log;
};

// Each test runs in a fresh temporary working directory and collects the
// log of the code under test instead of printing it.
class ScanTestCase : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Path of a file in the working directory.
    std::string file(const std::string &name) const;
    bool exists(const std::string &name) const;
    // Writes a picture into the working directory and returns its path.
    std::string save(const std::string &name, const cv::Mat &picture) const;

    CheckRun check(const std::string &picture, const std::string &configuration,
                   cv::Rect region = cv::Rect(), int upper = 30, int lower = -30,
                   std::vector<std::vector<cv::Point>> contours = {});
    // The older check; returns its result and fills `lines`.
    int checkOlder(const std::string &picture, std::vector<std::string> &lines);

    std::string resultPath() const { return file(resultName); }
    std::string resultName = "scanTestOut.jpg";

private:
    std::unique_ptr<QTemporaryDir> workDir;
    QString previousDir;
    std::shared_ptr<std::ostringstream> logStream;
    std::shared_ptr<spdlog::logger> previousLogger;
};

} // namespace scantest

#endif // SCANTESTSUPPORT_H
