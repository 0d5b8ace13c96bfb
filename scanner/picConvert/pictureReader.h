#ifndef PICTUREREADER_H
#define PICTUREREADER_H

// The one way the program reads a picture file. A decoder trusts the file: it
// allocates what the header claims and does the work the data asks for, so
// a file of a few bytes can cost gigabytes or hours. Before anything is
// decoded the reader takes the kind from the content (never from the name),
// reads every page's stored size from the headers and holds the file to the
// bounds of pageLimits.h:
// - a JPEG to the structure rules of the JPEG gate (jpegGate.h);
// - every page to the page cap (refused when it is decoded);
// - a TIFF to what one file may ask to decode in all (tiffPages.h);
// - what a page decoded whole holds with the page it gives
//   (kMaxWholeDecodeBytes);
// - what a JPEG decoder keeps of a picture it holds whole as coefficients
//   (a progressive one, or one whose components come in separate scans),
//   with the page it gives, to the bound of the path's need
//   (jpegHoldBound): a path that reduces gets the page reduced further
//   than it asked where it must (readFactor), a path that needs the page
//   whole is refused beyond the bound.
// Kinds: JPEG, PNG, BMP, TIFF, PNM and WebP; any other content is refused.
// Pages are decoded as the format's own library can, row by row (PNG, TIFF,
// JPEG) and at a reduced size (JPEG, WebP), into the form the caller asked
// for, 8 bits a sample: a page is held once, reduced when a reduction is
// asked. Every path gets a page as picture viewers show it: a JPEG turned or
// mirrored as its Exif orientation asks, each row placed upright as it is
// decoded. A PNG's and a JPEG's metadata are skipped unread. Whatever a decode
// throws or fails to allocate becomes a failed read that says why.

#include "jpegStructure.h"
#include "pageLimits.h"
#include "pictureHeader.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

namespace cv {
class Mat;
}

namespace picconv {

class TiffPageReader;

class PictureReader
{
public:
    explicit PictureReader(const QString &path);
    ~PictureReader();
    PictureReader(const PictureReader &) = delete;
    PictureReader &operator=(const PictureReader &) = delete;

    // How the caller takes the pages it reads (pageLimits.h): reduced as far
    // as the reader must (the page list, opening from disk, the viewer) or
    // at the size it asks. Whole unless set; set before open().
    void setPageNeed(PageNeed need);
    // Reads the kind and the page headers and holds them to the bounds, each
    // page taken as enlarged by `enlarge`. False, with refusal() telling
    // why, when the file cannot be read, is no picture the program reads, or
    // is refused. Nothing is decoded.
    bool open(int enlarge = 1);
    // Why open() or the last read failed; empty when neither did.
    QString refusal() const;
    // Whether the last open or read failed for want of memory.
    bool memoryFailure() const;
    // Whether the last open or read refused the picture as too large to
    // read: beyond the page cap or what its decoder may hold or do
    // (isTooLargeToRead in pageLimits.h).
    bool tooLarge() const;
    // The factor readImage and readMatrix read page `index` at when asked
    // for `factor`: the same, or on a path that takes the page reduced
    // (PageNeed::Reduced) a larger one where a JPEG's decoder would
    // otherwise hold more than its bound. Callers that size what they keep
    // from the factor ask first.
    int readFactor(int index, int factor) const;
    const QString &path() const;

    PictureKind kind() const;
    int pageCount() const;
    // Stored size of a page, as its header gives it (before any orientation
    // the file asks for): what the page caps and decoders count.
    QSize pageSize(int index = 0) const;
    // The size of the page as shown, and as readImage and readMatrix give it
    // at full size: the stored size, its sides swapped when a JPEG's Exif
    // orientation asks for a quarter turn.
    QSize uprightSize(int index = 0) const;
    // The Exif orientation a JPEG's page is made upright from (1 to 8; 1
    // for other kinds): how its stored data is to be drawn as shown.
    int orientation() const;
    // Whether a page's stored size is within the page cap (as enlarged).
    bool pageFits(int index = 0) const;
    // How a page decodes, told from its headers.
    struct PageForm
    {
        bool grey = false;    // grey, or two grey colours
        bool bilevel = false; // readImage gives it black and white (Format_Mono, black 0)
        bool alpha = false;   // it has transparency
        int storedBytes = 1;  // bytes of a pixel's samples as stored, rounded up
    };
    PageForm pageForm(int index = 0) const;
    // JPEG content: what the structure walk found.
    const JpegStructure &jpeg() const;
    // TIFF content: the page reader, with every page header; null otherwise.
    TiffPageReader *tiff();

    // What becomes of a page's transparency.
    enum class Alpha {
        Kept,    // the page keeps it
        OnWhite, // the page is laid on white paper, as a document prints it
    };
    // Page `index` decoded, reduced by `factor` per side when it is 2 or
    // more: 8 bits a sample as its decoder gives it (Format_Mono for black
    // and white, Format_Grayscale8, Format_RGB888, Format_RGBA8888 or
    // Format_RGBA8888_Premultiplied; a BMP or PNM page at full size as Qt's
    // reader gives it), reduced pages grey or in the page's format; upright
    // (of uprightSize, reduced). Null, with refusal() set, when the page is
    // beyond the page cap or does not decode.
    QImage readImage(int index = 0, int factor = 1, Alpha alpha = Alpha::Kept);

    // How the page is laid out in a matrix, as OpenCV's reading flags say.
    enum class Matrix {
        Colour,    // BGR (cv::IMREAD_COLOR)
        AnyColour, // grey stays grey, otherwise BGR (cv::IMREAD_ANYCOLOR)
        Unchanged, // grey, BGR or BGRA as the file holds them (cv::IMREAD_UNCHANGED)
    };
    // Page `index` in a matrix of 8-bit channels, upright as readImage gives
    // it, reduced by `factor` per side when it is 2 or more (rows and
    // columns divided, rounded down, at least one). A reduced JPEG is
    // decoded at the decoder's largest reduction within the factor.
    // Empty, with refusal() set, when the page is refused or does not
    // decode.
    cv::Mat readMatrix(int index, int factor, Matrix layout);

private:
    // Sets refusal(): empty before a decode, the reason after a failed one.
    void noteProblem(const QString &why);
    cv::Mat decodeMatrix(int index, int factor, Matrix layout);

    struct Impl;
    std::unique_ptr<Impl> d;
};

// The picture at path, its first page at full size, read as readImage does;
// null when it cannot be read or is refused.
QImage readPicture(const QString &path);

// The smallest whole factor that brings a page of `size` within `pixels`.
int reductionToFit(const QSize &size, qint64 pixels);

// The page reduced to (columns / factor, rows / factor), at least one pixel a
// side, by linear interpolation; the page itself for a factor of 1 or less.
cv::Mat reducedMatrix(const cv::Mat &page, int factor);

} // namespace picconv

#endif // PICTUREREADER_H
