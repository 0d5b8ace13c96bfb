#ifndef JPEGSTRUCTURE_H
#define JPEGSTRUCTURE_H

// Walks the marker structure of a JPEG file without decoding it: enough to
// tell whether the file is complete, whether a PDF can carry its data
// unchanged and what a decoder will hold of it. Every segment length is
// checked against what is left of the file, and the walk stops at the first
// scan beyond kMaxJpegScans and the first metadata segment beyond
// kMaxJpegSegments (pageLimits.h).

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include <array>

class QIODevice;

namespace picconv {

// A component's sampling factors, as the frame header gives them.
struct JpegSampling
{
    int h = 1;
    int v = 1;
};

struct JpegStructure
{
    static constexpr int kMaxComponents = 10;

    bool isJpeg = false;     // starts with the start-of-image marker
    bool complete = false;   // one frame, 1 to kMaxJpegScans scans, end-of-image reached
    int scans = 0;           // scans walked
    bool tooManyScans = false; // a scan beyond kMaxJpegScans was met
    int segments = 0;        // APPn and COM segments walked
    bool tooManySegments = false; // a segment beyond kMaxJpegSegments was met
    int frameMarker = 0;     // 0xC0..0xCF of the frame header
    int precision = 0;       // bits per sample
    int width = 0;
    int height = 0;
    int components = 0;
    std::array<JpegSampling, kMaxComponents> sampling{};
    int firstScanComponents = 0; // components of the first scan
    // The coefficients the decoder visits in all the scans walked, as
    // visitsPerBlock in the walk counts them: what decoding costs in time
    // beyond what the bytes of the data spell out.
    qint64 scanWork = 0;
    // From the segments before the first scan, as the decoder reads them:
    bool adobe = false;      // an Adobe APP14 segment
    int densityUnit = 0;     // JFIF: 0 none, 1 dots per inch, 2 dots per cm
    int xDensity = 0;
    int yDensity = 0;
    // Exif: how the page is to be turned (1 upright to 8, see pageTurn.h),
    // from the first APP1 segment when it holds Exif, as decoders that turn
    // pages read it.
    int orientation = 1;
    qint64 fileSize = 0;

    // Baseline, extended or progressive Huffman coding with 8-bit samples in
    // grey, RGB/YCbCr or CMYK: what a PDF DCTDecode filter reads as it is.
    bool embeddableInPdf() const;
    bool progressive() const;
    bool arithmetic() const;
    // Whether libjpeg keeps every coefficient of the picture while it
    // decodes: unless it comes in one scan holding every component
    // (progressive pictures, arithmetic-coded ones included, and
    // sequential ones whose components come in separate scans).
    bool keepsCoefficients() const;
    // What libjpeg holds of it then: per component, its blocks across and
    // down (each rounded up to a whole multiple of its sampling factors, as
    // libjpeg allocates them), 64 coefficients of 2 bytes a block, whatever
    // scale it outputs.
    qint64 coefficientBytes() const;
};

JpegStructure inspectJpeg(const QString &path);
// The same for data read from the device's current position to its end.
JpegStructure inspectJpeg(QIODevice &device);

// The stored size from the frame header of JPEG bytes, walking only the
// segments before it: a cheap look for a caller that decodes next. Empty when
// the bytes are no JPEG or the walk breaks off before a frame header.
QSize frameSize(const QByteArray &bytes);

} // namespace picconv

#endif // JPEGSTRUCTURE_H
