#ifndef PAGELIMITS_H
#define PAGELIMITS_H

// Page sizes come from files a device wrote; a page is only decoded or made
// when it stays within these bounds, so a bad header cannot claim gigabytes.

#include <QSize>
#include <QString>
#include <QtGlobal>

namespace picconv {

// Room for an A3 page at 1200 dpi (14032 x 19843 pixels) with some margin.
constexpr qint64 kMaxPagePixels = 300000000;
// The largest side a JPEG file can describe.
constexpr int kMaxPageSide = 65535;
// The largest side libjpeg reads or writes (its JPEG_MAX_DIMENSION): a page
// beyond it cannot be written as JPEG (jpegOutput.h).
constexpr int kMaxJpegSide = 65500;
// What one conversion decodes in all: 500 A4 pages at 600 dpi. Pages that
// compress to almost nothing (a blank bilevel page of 300 Mpixel fits in a
// few hundred bytes, and the pages of a file may share their data) would
// otherwise let a small file ask for hours of decoding.
constexpr qint64 kMaxOperationPixels = qint64(500) * 4960 * 7016;
// What decoding a page costs is counted in bytes: every pixel passes
// through a 32-bit word on its way (libtiff's RGBA raster, Qt's 32-bit
// pixels), or through its stored samples where they are wider (four 16-bit
// samples are 8 bytes). Pages of 8-bit samples thus keep the pixel bound
// above; deeper pages count for what they cost.
constexpr qint64 kMinDecodeBytesPerPixel = 4;
constexpr qint64 kMaxOperationBytes = kMaxOperationPixels * kMinDecodeBytesPerPixel;

// The cost of decoding a page whose pixels take `storedBytes` as stored.
inline qint64 decodeCost(const QSize &size, int storedBytes)
{
    const qint64 pixels = qint64(qMax(size.width(), 0)) * qMax(size.height(), 0);
    return pixels * qMax<qint64>(kMinDecodeBytesPerPixel, storedBytes);
}

// What a page decoded whole rather than by rows may hold at once: the
// decoder's own picture of it (Qt's picture of a BMP or PNM file, libwebp's
// picture of a lossless WebP, an interlaced PNG's page) together with the
// page a caller gets from it at full size. Listing or opening a picture
// adds the program's own memory, the pages listed and the page shown, and
// stays under 600 MB. Larger pages are refused from their headers.
constexpr qint64 kMaxWholeDecodeBytes = qint64(256) << 20;

// A JPEG decoder that keeps every coefficient of a picture (a progressive
// one, or one whose components come in separate scans) holds two bytes a
// coefficient whatever size it outputs, blocks rounded up to the sampling
// factors: an A4 page at 600 dpi (4960 x 7016) in 4:4:4 keeps 199 MiB of
// them, an A3 page (7016 x 9921) 399 MiB (in 4:2:0 half of that). The page
// it gives comes on top, 3 bytes a pixel in colour (an A4 page whole 100
// MiB, an A3 page 199 MiB). What it may hold with that page:
// - on a path that takes the page reduced as far as it must (the page
//   list, opening from disk, the viewer), which raises its reduction until
//   both fit: an A4 page in 4:4:4 fits whole (299 MiB), an A3 page in 4:4:4
//   reduced by 3 (421 MiB; halved it would hold 448.4 MiB, just beyond);
//   listing or opening either then stays under 600 MB;
// - on a path that needs the page at the size it asks (a turn, OCR, a
//   conversion), which otherwise refuses it as too large to read: the same
//   A3 page fits whole in colour (598 MiB), and what the path does with the
//   page after (the coefficients are freed by then) stays under 1.2 GB.
// A picture whose coefficients leave no room within the first bound even
// for its page at libjpeg's largest reduction (1/8) is refused from its
// headers on every path.
constexpr qint64 kMaxReducedJpegHoldBytes = qint64(448) << 20;
constexpr qint64 kMaxWholeJpegHoldBytes = qint64(640) << 20;

// Which of the two a path reads its pages for.
enum class PageNeed {
    Reduced, // the page list, opening from disk, the viewer
    Whole,   // a turn, OCR, a conversion
};

constexpr qint64 jpegHoldBound(PageNeed need)
{
    return need == PageNeed::Reduced ? kMaxReducedJpegHoldBytes : kMaxWholeJpegHoldBytes;
}

// What decoding a JPEG's scans may cost in time, in the coefficient visits
// JpegStructure::scanWork counts: twice what an A3 page at 600 dpi in 4:4:4
// needs with libjpeg's progressive script (262 visits a block position over
// its ten scans), room for encoders that refine in more steps. A file of
// many refining scans within kMaxJpegScans would otherwise keep a decoder
// busy: 100 scans refining 8000 x 8000 grey (137 KB) cost 6.2 G visits,
// 8 s in libjpeg alone and a minute on the page list; within the bound
// libjpeg's scans take under a second. Refused from the headers beyond it.
constexpr qint64 kA3Blocks600Dpi = qint64((7016 + 7) / 8) * ((9921 + 7) / 8);
constexpr qint64 kMaxJpegScanWork = 2 * 262 * kA3Blocks600Dpi;

// How a refusal for the bounds above reads, so that the window can tell the
// user that the picture is too large to read rather than that it failed.
inline QString tooLargeToRead(const QString &why)
{
    return QStringLiteral("too large to read: ") + why;
}

// Whether a refusal is one for the bounds above (the page cap included).
inline bool isTooLargeToRead(const QString &refusal)
{
    return refusal.contains(QLatin1String("too large to read")) || refusal.contains(QLatin1String("beyond the page cap"));
}

// Whether a page of this size, enlarged by the factor, stays within bounds.
inline bool fitsPixelCap(const QSize &size, int factor = 1)
{
    if (factor < 1 || factor > kMaxPageSide || size.width() <= 0 || size.height() <= 0)
        return false;
    const qint64 w = qint64(size.width()) * factor;
    const qint64 h = qint64(size.height()) * factor;
    return w <= kMaxPageSide && h <= kMaxPageSide && w * h <= kMaxPagePixels;
}

// The most scans a JPEG may hold. A progressive decoder walks every block of
// the picture once per scan, so a small file of many tiny scans would keep it
// busy for minutes; encoders write about ten, and libtiff refuses JPEG data
// of more than 100.
constexpr int kMaxJpegScans = 100;

// The most metadata segments (APPn and COM) a JPEG may hold. Encoders write
// a handful; the most a page carries is an ICC profile, which spreads over
// at most 255 segments, and extended XMP, a few hundred more. Decoders that
// keep segments keep them in a list whose cost grows with the square of
// their number: 100,000 tiny ones cost minutes.
constexpr int kMaxJpegSegments = 4000;

} // namespace picconv

#endif // PAGELIMITS_H
