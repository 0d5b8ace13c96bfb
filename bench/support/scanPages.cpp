/*
 * Builds synthetic scan pages in memory and writes them to disk for the benchmarks. One random
 * generator per page drives the drawing, so a given seed always yields the same page. The JPEG
 * writer saves one page per seed, and the TIFF writer repeats one given page. Both writers leave
 * existing files untouched, so repeated runs reuse earlier output.
 */
#include "scanPages.h"

#include <QFile>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace {
constexpr int kWidth = kA4Width300;
constexpr int kHeight = kA4Height300;
} // namespace

cv::Mat scanLikePage(int seed)
{
    // The seed is spread by a multiplier so neighbouring seeds start the generator far apart; page
    // 0 gets state 1 and page 1 gets state 7920.
    cv::RNG rng(static_cast<uint64_t>(seed) * 7919 + 1);
    cv::Mat page(kHeight, kWidth, CV_8UC3, cv::Scalar(245, 245, 242));
    // Lines of "words".
    for (int y = 200; y < kHeight - 1400; y += 60) {
        int x = 200;
        while (x < kWidth - 300) {
            const int w = rng.uniform(40, 220);
            cv::rectangle(page, cv::Rect(x, y, w, 28), cv::Scalar(30, 30, 30), cv::FILLED);
            x += w + rng.uniform(20, 40);
        }
    }
    // A photo: smooth colours with grain.
    cv::Mat photo(1000, 1600, CV_8UC3);
    for (int y = 0; y < photo.rows; ++y) {
        for (int x = 0; x < photo.cols; ++x)
            photo.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(x * 255 / photo.cols), uchar(y * 255 / photo.rows),
                                                  uchar((x + y + seed * 13) % 256));
    }
    cv::Mat grain(photo.size(), CV_8UC3);
    rng.fill(grain, cv::RNG::NORMAL, 0, 12);
    photo += grain;
    // The photo spans x 440..2039 and y 2258..3257, inside the 2480 × 3508 page.
    photo.copyTo(page(cv::Rect(440, kHeight - 1250, photo.cols, photo.rows)));
    // Paper noise everywhere.
    cv::Mat noise(page.size(), CV_8UC3);
    rng.fill(noise, cv::RNG::UNIFORM, 0, 6);
    page -= noise;
    return page;
}

QStringList writeJpegPages(const QString &dir, int count)
{
    QStringList paths;
    const std::vector<int> params = {cv::IMWRITE_JPEG_QUALITY, 90};
    for (int i = 0; i < count; ++i) {
        const QString path = QStringLiteral("%1/page%2.jpg").arg(dir).arg(i + 1, 3, 10, QLatin1Char('0'));
        // An existing file is kept as it is; a failed write gives an empty list, not a partial
        // one.
        if (!QFile::exists(path) && !cv::imwrite(QFile::encodeName(path).toStdString(), scanLikePage(i), params))
            return {};
        paths.append(path);
    }
    return paths;
}

bool writeTiffPages(const QString &path, int count, const cv::Mat &page)
{
    if (QFile::exists(path))
        return true;
    // The pages share one picture's pixels: only one page is in memory.
    const std::vector<cv::Mat> pages(static_cast<size_t>(count), page);
    const std::vector<int> params = {cv::IMWRITE_TIFF_RESUNIT, 2, cv::IMWRITE_TIFF_XDPI, 300,
                                     cv::IMWRITE_TIFF_YDPI, 300};
    return cv::imwrite(QFile::encodeName(path).toStdString(), pages, params);
}
