#ifndef TIFFPAGES_H
#define TIFFPAGES_H

// Multi-page TIFF access through libtiff: the page headers (size and
// resolution, read without decoding) and a writer that appends one page at a
// time, so that no more than one page is ever held.

#include <QSize>
#include <QString>
#include <QVector>
#include <memory>

namespace cv {
class Mat;
}

namespace picconv {

struct TiffPageHeader
{
    QSize size;
    bool hasResolution = false;
    float xResolution = 0;
    float yResolution = 0;
    int resolutionUnit = 2; // TIFF's code for inch
    bool palette = false;   // colours from a colour map
};

// Headers of every page in order; empty when the file is not a readable TIFF.
QVector<TiffPageHeader> readTiffPageHeaders(const QString &path);

class TiffPageWriter
{
public:
    explicit TiffPageWriter(const QString &path);
    ~TiffPageWriter();
    TiffPageWriter(const TiffPageWriter &) = delete;
    TiffPageWriter &operator=(const TiffPageWriter &) = delete;

    bool open();
    // Appends an 8-bit page of 1 (grey), 3 (BGR) or 4 (BGRA) channels, LZW
    // compressed, with the given resolution when the header has one.
    bool addPage(const cv::Mat &page, const TiffPageHeader &resolution);
    // Completes the file; false when anything failed on the way.
    bool close();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace picconv

#endif // TIFFPAGES_H
