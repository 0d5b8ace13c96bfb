#ifndef TIFFPAGES_H
#define TIFFPAGES_H

// Multi-page TIFF access through libtiff: a reader that takes the page
// headers in one walk of the file's directories and then decodes pages in
// order without walking them again, and a writer that appends one page at a
// time, so that no more than one page is ever held.

#include "pageLimits.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QVector>
#include <memory>

class QIODevice;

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
    bool grey = false;      // grey samples only: decoded as 8-bit grey
    bool bilevel = false;   // grey of one bit per pixel: decoded as black and white
    bool alpha = false;     // an alpha sample: decoded with it
    int storedBytes = 1;    // bytes of a pixel's samples as stored, rounded up
};

// Every TIFF page the converter reads goes through this reader, so every
// operation refuses the same files. A page counts as decoded only when
// libtiff reported no error while reading it: strips it cannot decode
// (unknown or absent codec, damaged data) fail the page instead of leaving it
// blank. The file is read through ordinary reads, never mapped, so memory
// does not grow with the pages seen. A page is decoded in bands of rows, also
// when the file holds it in one strip, so memory follows the band.
// JPEG-compressed pages are held to the bounds of a JPEG file, strip by
// strip (tiffJpegStrips.h): what libjpeg keeps of a strip, with the page,
// to what the reader's page need allows (pageLimits.h), and what their
// scans cost in time, over the whole file, to what one JPEG may cost.
class PageSink;

class TiffPageReader
{
public:
    explicit TiffPageReader(const QString &path);
    // A device already open for reading; not owned.
    explicit TiffPageReader(QIODevice *device);
    ~TiffPageReader();
    TiffPageReader(const TiffPageReader &) = delete;
    TiffPageReader &operator=(const TiffPageReader &) = delete;

    // Reads every page header. False when the data is not a TIFF, when its
    // chain of pages cannot be followed to its end, when its pages within
    // the page bounds hold more pixels than one conversion may decode
    // (kMaxOperationPixels), or when their JPEG strips' scans cost more than
    // one JPEG may (kMaxJpegScanWork): such a file is refused from its
    // headers. A page whose JPEG strips are refused is refused when it is
    // read.
    bool open();
    // How the caller takes the pages it reads: a JPEG page's decoder may
    // hold jpegHoldBound(need) with the page. Whole unless set.
    void setPageNeed(PageNeed need);
    const QVector<TiffPageHeader> &pages() const;
    // What the decoder of page `index`'s JPEG strips keeps besides the page
    // (TiffJpegCost::heldBytes): 0 for other pages.
    qint64 jpegHeldBytes(int index) const;
    // Page `index`: Format_Mono (black, white) for bilevel pages,
    // Format_Grayscale8 for other grey pages, Format_RGBA8888_Premultiplied
    // for pages with alpha, Format_RGB888 for the others. Null when the page
    // is beyond the page bounds or cannot be decoded. Pages taken in
    // increasing order cost one walk of the directories in all.
    // With a factor of 2 or more the page is reduced by it (RowReducer) as
    // its rows are decoded, and only the reduced page is held: grey for grey
    // and bilevel pages.
    // With `onWhite` a page with alpha is laid on white paper: RGB888.
    QImage readPage(int index, int factor = 1, bool onWhite = false);
    // The format readPage gives a page at full size.
    QImage::Format pageFormat(int index) const;
    // Page `index` decoded into the sink, whose rows are in pageFormat().
    bool decodePage(int index, PageSink &sink);
    // Whether the last page failed for want of memory.
    bool outOfMemory() const;
    // Why the file, or the last page asked for, was refused or did not
    // decode.
    QString error() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Whether a file starts like a TIFF (classic or big, either byte order).
bool isTiffContent(const QString &path);

class TiffPageWriter
{
public:
    explicit TiffPageWriter(const QString &path);
    ~TiffPageWriter();
    TiffPageWriter(const TiffPageWriter &) = delete;
    TiffPageWriter &operator=(const TiffPageWriter &) = delete;

    bool open();
    // Appends an 8-bit page of 1 (grey), 3 (RGB) or 4 (RGB and premultiplied
    // alpha) channels, as TiffPageReader decodes them, LZW compressed, with
    // the given resolution when the header has one.
    bool addPage(const cv::Mat &page, const TiffPageHeader &resolution);
    // Completes the file; false when anything failed on the way.
    bool close();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace picconv

#endif // TIFFPAGES_H
