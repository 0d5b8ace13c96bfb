#ifndef PAGEREDUCTION_H
#define PAGEREDUCTION_H

#include <QString>
#include <opencv2/core.hpp>

namespace kivpages {

// Most pages a page set holds and shows.
inline constexpr int kMaxShownPages = 121;

// How far the page matrices of a scan are reduced against the scanned files
// (per side), from the file kind, the page count and the scan's resolution,
// colour mode and source; 0 for kinds that are not reduced (a PDF), where
// the factor in use stays.
int reductionFactor(const QString &suffix, int pageCount, int resolution, const QString &colorMode,
                    const QString &source);

// The same for the list-only loader, which keeps pictures smaller.
int listOnlyReductionFactor(const QString &suffix, int pageCount, int resolution);

// The page reduced to (columns / factor, rows / factor), linear
// interpolation; the page itself for a factor of 1 or less.
cv::Mat reducedPage(const cv::Mat &page, int factor);

// The picture file at path read in colour (BGR, orientation applied as
// cv::imread does) and reduced like reducedPage. A JPEG reduced by 2 or more
// is decoded at the largest decoder scale (1/8, 1/4, 1/2) that still holds
// the reduced size, then reduced to that same size. An empty matrix when the
// file does not read, or is a JPEG that the JPEG gate refuses (the gate comes
// before any decoding).
cv::Mat readReducedColourPage(const QString &path, int factor);

bool isPictureKind(const QString &suffix);
bool isTiffKind(const QString &suffix);
// "jpg" or "jpeg", as a suffix is written (case-sensitive).
bool isJpegKind(const QString &suffix);
// Kinds whose pages the rotation buttons turn.
bool isRotatableKind(const QString &suffix);

} // namespace kivpages

#endif // PAGEREDUCTION_H
