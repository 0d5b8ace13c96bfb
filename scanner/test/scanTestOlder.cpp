// The first form of the scan self-test, kept beside the current one. Nothing
// in the program calls it; it judges a sheet by fixed bounds instead of a
// configuration.

#include "test/scanTest.h"

#include "common/kivLog.h"
#include "picConvert/pictureReader.h"
#include "test/scanTestSteps.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <exception>
#include <iostream>

using namespace scanTestSteps;

namespace {

// A clean sheet: neighbour pairs stay this close to the mean grey ...
constexpr double kMaxPairDeviation = 30.0;
// ... no edge is sharper than this (absolute Laplacian) ...
constexpr double kMaxLaplacian = 100.0;
// ... and the white share falls from all to none within this many levels.
constexpr int kMaxTransitionLevels = 40;

// Largest distance from `mean` of the average of two neighbouring pixels,
// pairs taken down the columns and along the rows.
double largestPairDeviation(const cv::Mat &gray, double mean)
{
    cv::Mat pixels;
    gray.convertTo(pixels, CV_32F);
    double largest = 0.0;
    const cv::Mat pairs[] = {
        (pixels.rowRange(0, pixels.rows - 1) + pixels.rowRange(1, pixels.rows)) * 0.5,
        (pixels.colRange(0, pixels.cols - 1) + pixels.colRange(1, pixels.cols)) * 0.5,
    };
    for (const cv::Mat &averaged : pairs) {
        double low = 0.0, high = 0.0;
        cv::minMaxLoc(averaged, &low, &high);
        largest = std::max({largest, mean - low, high - mean});
    }
    return largest;
}

double largestLaplacian(const cv::Mat &gray)
{
    cv::Mat laplacian;
    cv::Laplacian(gray, laplacian, CV_16S);
    double low = 0.0, high = 0.0;
    cv::minMaxLoc(laplacian, &low, &high);
    return std::max(-low, high);
}

// Number of the 256 threshold levels at which the share of pixels above the
// level is neither (almost) all nor (almost) none of the picture.
int transitionLevels(const cv::Mat &gray)
{
    int histogram[256] = {};
    for (int r = 0; r < gray.rows; ++r) {
        const uchar *row = gray.ptr<uchar>(r);
        for (int c = 0; c < gray.cols; ++c)
            ++histogram[row[c]];
    }
    const double total = static_cast<double>(gray.total());
    double above = total;
    int levels = 0;
    for (int level = 0; level < 256; ++level) {
        above -= histogram[level];
        const double whiteShare = above / total;
        if (whiteShare > 0.01 && whiteShare < 0.99)
            ++levels;
    }
    return levels;
}

bool sheetIsClean(const char *picturePath)
{
    picconv::PictureReader reader(QString::fromUtf8(picturePath));
    const cv::Mat picture =
        toBgr(reader.open() ? reader.readMatrix(0, 1, picconv::PictureReader::Matrix::Colour) : cv::Mat());
    if (picture.empty()) {
        KIV_LOG_ERROR("scan test: cannot read {}", picturePath);
        return false;
    }
    const cv::Rect region = checkedRegion(cv::Rect(), picture.size());
    if (region.width < 2 || region.height < 2) {
        KIV_LOG_ERROR("scan test: {} x {} picture has no margin region", picture.cols,
                      picture.rows);
        return false;
    }
    const cv::Mat regionPicture = picture(region);

    cv::Mat hsv;
    cv::cvtColor(regionPicture, hsv, cv::COLOR_BGR2HSV);
    const cv::Scalar hsvMean = cv::mean(hsv);
    std::cout << "colorName:" << colourName(hsvMean[0], hsvMean[1], hsvMean[2], {"red", "green"})
              << '\n';

    cv::Mat gray;
    cv::cvtColor(regionPicture, gray, cv::COLOR_BGR2GRAY);
    const double meanGray = cv::mean(gray)[0];
    const double deviation = largestPairDeviation(gray, meanGray);
    const double laplacian = largestLaplacian(gray);
    const int levels = transitionLevels(gray);
    std::cout << "meanGray:" << meanGray << ",maxDeviation:" << deviation
              << ",laplacianMax:" << laplacian << ",whiteLevels:" << levels << '\n';
    return deviation <= kMaxPairDeviation && laplacian <= kMaxLaplacian
           && levels <= kMaxTransitionLevels;
}

} // namespace

int image_scan_test(char *picture)
{
    bool clean = false;
    if (picture) {
        try {
            clean = sheetIsClean(picture);
        } catch (const std::exception &ex) {
            KIV_LOG_ERROR("scan test of {} failed: {}", picture, ex.what());
        }
    }
    std::cout << (clean ? "scan  is good" : "scan not good") << std::endl;
    return clean ? 0 : -1;
}
