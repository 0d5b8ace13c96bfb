#ifndef TIFFJPEGSTRIPS_H
#define TIFFJPEGSTRIPS_H

// What the JPEG data of a TIFF page (compression 7) costs libtiff's JPEG
// codec, told from its markers before anything is decoded. libtiff hands
// every strip or tile to libjpeg as a JPEG stream of its own, after the
// page's JPEGTables, and libjpeg then costs what any JPEG costs: it keeps
// every coefficient of a stream that is not one scan of all its components
// (1.8 GB for a colour page of 17320 x 17320, from a strip of a few hundred
// bytes) and visits the blocks again in every scan that refines them. So
// each strip or tile is walked, tables first, by the JPEG structure reader
// and held to the rules every JPEG file is held to (jpegGate.h).

#include <QString>
#include <QtGlobal>

class QIODevice;
typedef struct tiff TIFF;

namespace picconv {

struct TiffJpegCost
{
    // Why the page's JPEG data must not be decoded (a strip that is no
    // complete JPEG stream or that the JPEG gate refuses); empty when it
    // may be.
    QString refusal;
    // The most one strip's decoder keeps at once besides the page it gives:
    // its coefficients, where it keeps them. Strips are decoded one after
    // the other, each decoder ended before the next starts.
    qint64 heldBytes = 0;
    // The coefficient visits of the strips' scans (JpegStructure::scanWork)
    // beyond one a block of each component, all strips together: what
    // decoding costs in time beyond what the page's pixels cost.
    qint64 rescanWork = 0;
};

// The current page of `tiff`, whose data `file` holds. The walk stops at the
// first strip refused, and once the rescan work passes `workLeft`. `name`
// names the file in the log.
TiffJpegCost jpegStripCost(TIFF *tiff, QIODevice &file, const QString &name, qint64 workLeft);

} // namespace picconv

#endif // TIFFJPEGSTRIPS_H
