// kiv-scantestbench: the scan self-test runs on the UI thread, so its time is
// the window's pause. Times the check on a clean and on a spotted 2480 x 3508
// page against a baseline of the same run (decode, HSV and grey conversion,
// 9 x 9 blur, one encode of the picture) and reports the check's peak memory
// against eight decoded copies of the page. The three are interleaved run by
// run; every time is the median of the runs with the smallest and largest.
//
//   kiv-scantestbench [--repeat 7]
#include "peakRss.h"
#include "runStats.h"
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

    QVector<double> baseline, clean, spotted;
    CheckRun cleanRun, spottedRun;
    std::printf("page %d x %d, %d interleaved runs of each\n", kWidth, kHeight, repeat);
    std::printf("machine before: %s\n", qPrintable(machineLoad()));
    // A warm-up of each first: the first decode pays for cold caches.
    baselineMs("clean.jpg");
    checkMs("clean.jpg");
    checkMs("spotted.jpg");
    const auto check = [](const char *picture, CheckRun &last, QVector<double> &times) {
        last = checkMs(picture);
        times << last.ms;
        return true;
    };
    runInterleaved(repeat, {[&] {
                                baseline << baselineMs("clean.jpg");
                                return true;
                            },
                            [&] { return check("clean.jpg", cleanRun, clean); },
                            [&] { return check("spotted.jpg", spottedRun, spotted); }});
    std::printf("machine after:  %s\n", qPrintable(machineLoad()));
    std::printf("baseline       %s ms\n", qPrintable(spreadText(spreadOf(baseline))));
    std::printf("clean check    %s ms, result %d\n", qPrintable(spreadText(spreadOf(clean))), cleanRun.result);
    std::printf("spotted check  %s ms, result %d, rings %zu\n", qPrintable(spreadText(spreadOf(spotted))),
                spottedRun.result, spottedRun.rings);
    const double cleanRatio = spreadOf(clean).median / spreadOf(baseline).median;
    std::printf("clean / base   %s (target <= 2.00): %s\n", qPrintable(ratioText(clean, baseline)),
                verdict(cleanRatio <= 2.0));
    std::printf("spotted / base %s\n", qPrintable(ratioText(spotted, baseline)));

    const double decodedMiB = double(kWidth) * kHeight * 3 / (1024.0 * 1024.0);
    const bool fresh = resetPeakRss();
    checkMs("clean.jpg");
    checkMs("spotted.jpg");
    const double peak = peakRssMiB();
    std::printf("peak RSS       %.1f MiB %s(target < 8 decoded copies = %.1f MiB): %s\n", peak,
                fresh ? "during the checks " : "of the whole run ", 8 * decodedMiB, verdict(peak < 8 * decodedMiB));
    return 0;
}
