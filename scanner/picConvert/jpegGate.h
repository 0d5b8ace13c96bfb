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

// JPEG content passes when its structure is complete (one frame, at most
// kMaxJpegScans scans and kMaxJpegSegments metadata segments, nothing cut
// off) and its stored size, enlarged by
// factor, stays within the pixel cap (pageLimits.h). A refusal is logged
// with its reason and `name`.
JpegVerdict judgeJpeg(const QString &path, int factor = 1);
// The same for the data from the device's current position to its end.
JpegVerdict judgeJpeg(QIODevice &device, const QString &name, int factor = 1);

} // namespace picconv

#endif // JPEGGATE_H
