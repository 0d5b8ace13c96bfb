#ifndef SCANPAGES_H
#define SCANPAGES_H

// Scan-like pages for the benchmarks: A4 at 300 dpi, text lines and a
// photo on paper with grain, so they decode and compress like scans.

#include <QString>
#include <QStringList>

namespace cv {
class Mat;
}

inline constexpr int kA4Width300 = 2480;
inline constexpr int kA4Height300 = 3508;

cv::Mat scanLikePage(int seed);
// `count` JPEG files (quality 90) in the folder; their paths in order.
QStringList writeJpegPages(const QString &dir, int count);
// One multi-page TIFF of `count` copies of the page (LZW); an existing file
// is kept.
bool writeTiffPages(const QString &path, int count, const cv::Mat &page);

#endif // SCANPAGES_H
