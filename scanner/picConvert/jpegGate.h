#ifndef JPEGGATE_H
#define JPEGGATE_H

// What every JPEG passes before a decoder sees it. A decoder trusts the file:
// it allocates what the frame header claims, walks every block once per scan
// and may keep every metadata segment, so a small file can cost gigabytes or
// minutes. The structure reader tells all of it from the markers alone.

#include "jpegStructure.h"

#include <QImage>
#include <QString>

class QIODevice;

namespace picconv {

struct JpegVerdict
{
    // What the walk found; not a JPEG (isJpeg false): the gate has no say, the
    // file's own reader decides.
    JpegStructure structure;
    // Why the file must not be decoded; empty when it may be.
    QString refusal;

    bool refused() const { return !refusal.isEmpty(); }
};

// libjpeg's largest reduction of a page (1/8 a side).
constexpr int kLargestJpegReduction = 8;

// What libjpeg holds of a picture it keeps whole as coefficients
// (JpegStructure::keepsCoefficients) together with the page it gives reduced
// by `factor` (RowReducer's size), at 3 bytes a pixel, the most a path takes
// a JPEG's page in; 0 for a picture it decodes a row at a time.
qint64 jpegHeldBytes(const JpegStructure &jpeg, int factor);

// Why a JPEG file that passed the gate is too large to read on any path,
// told from its headers; nothing when it is not: its scans cost more than
// kMaxJpegScanWork, or what its decoder keeps does not fit
// kMaxReducedJpegHoldBytes even with the page at the largest reduction. A
// file that passes is read by every path that reduces. (JPEG data in a
// TIFF is held to the same costs by the TIFF page reader, for the page.)
QString jpegCostRefusal(const JpegStructure &jpeg);

// JPEG content passes when its structure is complete (one frame, at most
// kMaxJpegScans scans and kMaxJpegSegments metadata segments, nothing cut
// off) and its stored size, enlarged by factor, stays within the pixel cap
// (pageLimits.h). A refusal is logged with its reason and `name`.
JpegVerdict judgeJpeg(const QString &path, int factor = 1);
// The same for the data from the device's current position to its end.
JpegVerdict judgeJpeg(QIODevice &device, const QString &name, int factor = 1);

} // namespace picconv

#endif // JPEGGATE_H
