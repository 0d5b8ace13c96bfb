#ifndef JPEGSTRUCTURE_H
#define JPEGSTRUCTURE_H

// Walks the marker structure of a JPEG file without decoding it: enough to
// tell whether the file is complete and whether a PDF can carry its data
// unchanged. Every segment length is checked against what is left of the file,
// and the walk stops at the first scan beyond kMaxJpegScans (pageLimits.h).

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QtGlobal>

class QIODevice;

namespace picconv {

struct JpegStructure
{
    bool isJpeg = false;     // starts with the start-of-image marker
    bool complete = false;   // one frame, 1 to kMaxJpegScans scans, end-of-image reached
    int scans = 0;           // scans walked
    bool tooManyScans = false; // a scan beyond kMaxJpegScans was met
    int frameMarker = 0;     // 0xC0..0xCF of the frame header
    int precision = 0;       // bits per sample
    int width = 0;
    int height = 0;
    int components = 0;
    // From the segments before the first scan, as the decoder reads them:
    bool adobe = false;      // an Adobe APP14 segment
    int densityUnit = 0;     // JFIF: 0 none, 1 dots per inch, 2 dots per cm
    int xDensity = 0;
    int yDensity = 0;
    qint64 fileSize = 0;

    // Baseline, extended or progressive Huffman coding with 8-bit samples in
    // grey, RGB/YCbCr or CMYK: what a PDF DCTDecode filter reads as it is.
    bool embeddableInPdf() const;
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
