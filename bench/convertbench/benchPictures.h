#ifndef BENCHPICTURES_H
#define BENCHPICTURES_H

// Scan-like pages for the benchmark: A4 at 300 dpi, text lines and a photo.

#include <QString>
#include <QStringList>

namespace cv {
class Mat;
}

cv::Mat scanLikePage(int seed);
// `count` JPEG files (quality 90) in the folder; their paths in order.
QStringList writeJpegPages(const QString &dir, int count);
// One multi-page TIFF of `count` copies of the page (LZW); an existing file
// is kept.
bool writeTiffPages(const QString &path, int count, const cv::Mat &page);

#endif // BENCHPICTURES_H
