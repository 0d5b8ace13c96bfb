#ifndef PAGEIMAGE_H
#define PAGEIMAGE_H

#include <QImage>
#include <QString>
#include <opencv2/core.hpp>
#include <string>

namespace kivpages {

// A picture over the matrix's own pixels (no copy; the matrix must outlive
// it): 8-bit grey for one channel, 24-bit RGB for three or more (the first
// three bytes of each pixel). Null for an empty matrix, a depth other than
// 8 bits or two channels.
QImage wrapMat(const cv::Mat &mat);

// Swaps blue and red of a three-channel matrix in place; other matrices stay.
void swapRedBlue(cv::Mat &mat);

// A path as OpenCV's file functions take it (local 8-bit encoding).
std::string localPath(const QString &path);

// Writes the picture over path at the given quality, in the format its
// suffix names, through a temporary file in the same folder that replaces
// path only once completely written; path is untouched on failure, and
// `cause`, when given, gets the system's words for why.
bool replaceWithPicture(const QImage &picture, const QString &path, int quality, QString *cause = nullptr);

} // namespace kivpages

#endif // PAGEIMAGE_H
