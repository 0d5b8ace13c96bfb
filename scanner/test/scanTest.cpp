#include "test/scanTest.h"

#include "common/kivLog.h"
#include "picConvert/pictureReader.h"
#include "test/scanTestSteps.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <fstream>
#include <future>
#include <iostream>
#include <iterator>
#include <system_error>

using namespace scanTestSteps;

namespace {

// Intermediate pictures, written into the working directory under these
// names as they stand.
const std::string kCanvasFile = "..\\bin\\canvas.jpg";
const std::string kGrayFile = "..\\bin\\gray.jpg";
const std::string kBlurFile = "..\\bin\\blur.jpg";
const std::string kColorFile = "..\\bin\\color.jpg";

// A spot is ringed only when it lies farther than this from the last ring,
// so one spot gets one ring rather than one per pixel.
constexpr int kRingSpacing = 65;
constexpr int kInnerRingRadius = 20;
constexpr int kOuterRingRadius = 30;
constexpr int kRingThickness = 5;

struct SpotSearch
{
    int candidates = 0;
    int grayMin = 255;
    int grayMax = 0;
};

// Rings every candidate far enough from the previous ring on `picture`;
// `offset` takes region coordinates to picture coordinates.
SpotSearch searchSpots(const cv::Mat &blurred, const cv::Mat &regionMask, int meanGray, int upper,
                       int lower, cv::Point offset, cv::Mat &picture,
                       std::vector<cv::Point> &points)
{
    SpotSearch search;
    cv::Point lastRing(0, 0);
    for (int r = 0; r < blurred.rows; ++r) {
        const uchar *values = blurred.ptr<uchar>(r);
        const uchar *masked = regionMask.ptr<uchar>(r);
        for (int c = 0; c < blurred.cols; ++c) {
            const int value = values[c];
            search.grayMax = std::max(search.grayMax, value);
            search.grayMin = std::min(search.grayMin, value);
            const int difference = value - meanGray;
            if (!(difference > upper || difference < lower) || masked[c] != 0)
                continue;
            ++search.candidates;
            const double dx = c - lastRing.x;
            const double dy = r - lastRing.y;
            if (cvRound(std::sqrt(dx * dx + dy * dy)) <= kRingSpacing)
                continue;
            const cv::Point centre(c + offset.x, r + offset.y);
            cv::circle(picture, centre, kInnerRingRadius, cv::Scalar(255, 255, 255),
                       kRingThickness, cv::LINE_8);
            cv::circle(picture, centre, kOuterRingRadius, cv::Scalar(0, 0, 0), kRingThickness,
                       cv::LINE_8);
            points.push_back(centre);
            lastRing = cv::Point(c, r);
        }
    }
    return search;
}

// Writes the intermediate pictures beside the check instead of in its path:
// the check runs on the UI thread, and each encode costs about as much as a
// step of the check. All writes have ended when the object goes.
class BackgroundWrites
{
public:
    BackgroundWrites() = default;
    BackgroundWrites(const BackgroundWrites &) = delete;
    BackgroundWrites &operator=(const BackgroundWrites &) = delete;
    ~BackgroundWrites()
    {
        for (std::future<void> &write : writes)
            write.wait();
    }

    // The picture must stay unchanged until the object goes.
    void add(const std::string &name, const cv::Mat &picture)
    {
        try {
            writes.push_back(std::async(std::launch::async,
                                        [name, shared = cv::Mat(picture)]() mutable {
                                            debug(name, shared);
                                        }));
        } catch (const std::system_error &) { // no thread to spare: write it here
            cv::Mat shared = picture;
            debug(name, shared);
        }
    }

private:
    std::vector<std::future<void>> writes;
};

// The ringed picture goes to two files; with the same format it is encoded once.
void writeRingedPicture(const std::string &first, const std::string &second, cv::Mat &picture)
{
    const auto extension = [](const std::string &name) {
        const size_t dot = name.rfind('.');
        std::string text = dot == std::string::npos ? std::string() : name.substr(dot);
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    };
    const std::string format = extension(first);
    std::vector<uchar> encoded;
    if (format.empty() || format != extension(second) || !encodePicture(format, picture, encoded)) {
        debug(first, picture);
        writePicture(second, picture);
        return;
    }
    for (const std::string &name : {first, second}) {
        std::ofstream file(name, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char *>(encoded.data()),
                   static_cast<std::streamsize>(encoded.size()));
        if (!file)
            KIV_LOG_ERROR("scan test could not write {}", name);
    }
}

int runCheck(const char *picturePath, int upper, int lower, const char *resultPath,
             const cv::Rect &region, const std::vector<std::vector<cv::Point>> &contours,
             std::vector<cv::Point> &points, const char *configuration)
{
    int blockMean = 0;
    if (!readBlockMean(configuration, blockMean)) {
        KIV_LOG_ERROR("scan test: the configuration holds no integer blockMean");
        return -1;
    }
    picconv::PictureReader reader(QString::fromUtf8(picturePath));
    cv::Mat read = reader.open() ? reader.readMatrix(0, 1, picconv::PictureReader::Matrix::Unchanged) : cv::Mat();
    if (read.empty()) {
        KIV_LOG_ERROR("scan test: cannot read {}", picturePath);
        return -1;
    }
    // Scanners may deliver grey or four-channel pictures; the colour steps need three.
    cv::Mat picture = toBgr(read);
    if (picture.empty()) {
        KIV_LOG_ERROR("scan test: unsupported picture type {} in {}", read.type(), picturePath);
        return -1;
    }
    cv::Mat mask = cv::Mat::zeros(picture.size(), CV_8UC1);
    // A contour without points encloses nothing (and OpenCV refuses to fill it).
    std::vector<std::vector<cv::Point>> excluded;
    std::copy_if(contours.begin(), contours.end(), std::back_inserter(excluded),
                 [](const std::vector<cv::Point> &contour) { return !contour.empty(); });
    cv::drawContours(mask, excluded, -1, cv::Scalar(255), cv::FILLED, cv::LINE_8);
    BackgroundWrites writes;
    writes.add(kCanvasFile, mask);

    std::cout << "mask.size():" << contours.size() << '\n';
    std::cout << "roi:" << region << '\n';

    const cv::Rect checked = checkedRegion(region, picture.size());
    if (checked.width < kBlockColumns || checked.height < kBlockRows) {
        KIV_LOG_ERROR("scan test: region [{} x {} from ({}, {})] leaves {} x {} of a {} x {} "
                      "picture, under the {} x {} blocks",
                      region.width, region.height, region.x, region.y, checked.width,
                      checked.height, picture.cols, picture.rows, kBlockColumns, kBlockRows);
        std::cout.flush();
        return -1;
    }
    const cv::Mat regionPicture = picture(checked);
    const cv::Mat regionMask = mask(checked);

    cv::Scalar hsvMean;
    {
        cv::Mat hsv;
        cv::cvtColor(picture, hsv, cv::COLOR_BGR2HSV);
        hsvMean = cv::mean(hsv);
    }
    std::cout << "colorName:" << colourName(hsvMean[0], hsvMean[1], hsvMean[2]) << '\n';

    cv::Mat gray;
    cv::cvtColor(regionPicture, gray, cv::COLOR_BGR2GRAY);
    const BlockSpread spread = blockSpread(regionPicture);
    std::cout << "blockMean:" << blockMean << '\n';
    std::cout << "blockMax:" << spread.max << ",blockMin:" << spread.min
              << ",blockDiff:" << spread.diff() << '\n';
    if (spread.diff() >= blockMean) {
        std::cout.flush();
        return -1;
    }

    writes.add(kGrayFile, gray);
    cv::Mat blurred;
    cv::GaussianBlur(gray, blurred, cv::Size(9, 9), 1.2, 1.2);
    const int meanGray = static_cast<int>(cv::mean(blurred)[0]);
    std::cout << "meanGray:" << meanGray << '\n';

    const SpotSearch search = searchSpots(blurred, regionMask, meanGray, upper, lower,
                                          checked.tl(), picture, points);
    std::cout << "grayMin:" << search.grayMin << '\n';
    std::cout << "grayMax:" << search.grayMax << '\n';
    std::cout.flush();

    writes.add(kBlurFile, blurred);
    writeRingedPicture(kColorFile, resultPath, picture);
    return search.candidates == 0 ? 0 : -1;
}

} // namespace

scanTest::scanTest() = default;

int scanTest::image_scan_test(char *picture, int upper, int lower, char *resultPath,
                              cv::Rect &region, std::vector<std::vector<cv::Point>> &contours,
                              std::vector<cv::Point> &points, char *configuration)
{
    if (!picture || !resultPath) {
        KIV_LOG_ERROR("scan test: no picture or result path given");
        return -1;
    }
    // The check runs inside the window's post-scan handling: nothing it meets
    // in a picture may end the program.
    try {
        const int result = runCheck(picture, upper, lower, resultPath, region, contours, points,
                                    configuration);
        KIV_LOG_INFO("scan test of {} gives {}", picture, result);
        return result;
    } catch (const std::exception &ex) { // cv::Exception included
        KIV_LOG_ERROR("scan test of {} failed: {}", picture, ex.what());
    }
    std::cout.flush();
    return -1;
}
