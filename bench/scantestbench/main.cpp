// kiv-scantestbench: the scan self-test runs on the UI thread, so its time is
// the window's pause. Times the check on a clean and on a spotted 2480 x 3508
// page against a baseline of the same run (decode, HSV and grey conversion,
// 9 x 9 blur, one encode of the picture) and reports the check's peak memory
// against eight decoded copies of the page.
//
//   kiv-scantestbench [--repeat 7]
#include "peakRss.h"
#include "test/scanTest.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <spdlog/spdlog.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 2480;
constexpr int kHeight = 3508;

// A sheet of paper as a scanner delivers it: light grey with a little noise.
cv::Mat cleanPage()
{
    cv::Mat page(kHeight, kWidth, CV_8UC3);
    cv::randn(page, cv::Scalar::all(225), cv::Scalar::all(3));
    return page;
}

// The same with dark dots spread over it.
cv::Mat spottedPage()
{
    cv::Mat page = cleanPage();
    cv::RNG rng(22);
    for (int i = 0; i < 12; ++i)
        cv::circle(page, cv::Point(rng.uniform(200, kWidth - 200), rng.uniform(300, kHeight - 300)),
                   rng.uniform(3, 12), cv::Scalar::all(60), cv::FILLED);
    return page;
}

double baselineMs(const std::string &picture)
{
    QElapsedTimer clock;
    clock.start();
    const cv::Mat decoded = cv::imread(picture, cv::IMREAD_UNCHANGED);
    cv::Mat hsv, gray, blurred;
    cv::cvtColor(decoded, hsv, cv::COLOR_BGR2HSV);
    cv::cvtColor(decoded, gray, cv::COLOR_BGR2GRAY);
    cv::GaussianBlur(gray, blurred, cv::Size(9, 9), 1.2, 1.2);
    cv::imwrite("baseline.jpg", decoded);
    return clock.nsecsElapsed() / 1e6;
}

struct CheckRun
{
    double ms = 0;
    int result = 0;
    size_t rings = 0;
};

// The check prints its diagnostic lines; they are not wanted here.
CheckRun checkMs(const std::string &picture)
{
    std::string picturePath = picture, result = "scanTestOut.jpg",
                config = R"({"blockMean":20})";
    cv::Rect region;
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Point> points;
    std::cout.flush();
    const int saved = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    QElapsedTimer clock;
    clock.start();
    CheckRun run;
    run.result = scanTest().image_scan_test(picturePath.data(), 30, -30, result.data(), region,
                                            contours, points, config.data());
    run.ms = clock.nsecsElapsed() / 1e6;
    std::cout.flush();
    dup2(saved, STDOUT_FILENO);
    close(null);
    close(saved);
    run.rings = points.size();
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"repeat", "timed runs of each kind", "n", "7"});
    parser.process(app);
    const int repeat = std::max(1, parser.value("repeat").toInt());
    spdlog::set_level(spdlog::level::warn);

    QTemporaryDir work;
    if (!work.isValid() || !QDir::setCurrent(work.path())) {
        std::fprintf(stderr, "no working folder\n");
        return 1;
    }
    if (!cv::imwrite("clean.jpg", cleanPage()) || !cv::imwrite("spotted.jpg", spottedPage())) {
        std::fprintf(stderr, "cannot write the pages\n");
        return 1;
    }

    std::vector<double> baseline, clean, spotted;
    CheckRun cleanRun, spottedRun;
    for (int i = 0; i < repeat; ++i) {
        baseline.push_back(baselineMs("clean.jpg"));
        cleanRun = checkMs("clean.jpg");
        clean.push_back(cleanRun.ms);
        spottedRun = checkMs("spotted.jpg");
        spotted.push_back(spottedRun.ms);
    }
    const double base = median(baseline);
    std::printf("page %d x %d, %d runs each, median (best)\n", kWidth, kHeight, repeat);
    std::printf("baseline      %8.1f ms (%.1f)\n", base,
                *std::min_element(baseline.begin(), baseline.end()));
    std::printf("clean check   %8.1f ms (%.1f)  result %d  ratio %.2f (target <= 2.00)\n",
                median(clean), *std::min_element(clean.begin(), clean.end()), cleanRun.result,
                median(clean) / base);
    std::printf("spotted check %8.1f ms (%.1f)  result %d  rings %zu  ratio %.2f\n",
                median(spotted), *std::min_element(spotted.begin(), spotted.end()),
                spottedRun.result, spottedRun.rings, median(spotted) / base);

    const double decodedMiB = double(kWidth) * kHeight * 3 / (1024.0 * 1024.0);
    const bool fresh = resetPeakRss();
    checkMs("clean.jpg");
    checkMs("spotted.jpg");
    const double peak = peakRssMiB();
    std::printf("peak RSS      %8.1f MiB %s(limit: 8 decoded copies = %.1f MiB)\n", peak,
                fresh ? "during the checks " : "of the whole run ", 8 * decodedMiB);
    return 0;
}
