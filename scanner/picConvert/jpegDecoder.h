#ifndef JPEGDECODER_H
#define JPEGDECODER_H

// A JPEG decoded by libjpeg a row at a time into a PageSink, at the page's
// size or reduced by libjpeg's own DCT scaling, 8 bits a sample: grey stays
// grey, colour comes as RGB or BGR (libjpeg orders it itself), and a
// four-component picture (CMYK or YCCK) is taken as its samples are stored,
// inverted, as Adobe's encoders write them and picture viewers show them.
// No metadata segment is kept. What libjpeg holds besides its rows is held
// to a limit by its own memory manager: a picture it must keep whole as
// coefficients (a progressive one, or one whose components come in separate
// scans) beyond the limit stops with an error before anything is allocated
// for them. A failure keeps libjpeg's message and tells a want of memory
// (outOfMemory()) from data that does not decode.

#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

namespace picconv {

class PageSink;

struct JpegHeader
{
    QSize size;
    int components = 0; // 1 (grey), 3 (YCbCr or RGB) or 4 (CMYK or YCCK)
};

class JpegDecoder
{
public:
    explicit JpegDecoder(const QString &path);
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder &) = delete;
    JpegDecoder &operator=(const JpegDecoder &) = delete;

    // The largest of libjpeg's reductions (1, 2, 4 or 8 per side) not
    // beyond a reduction by `factor`.
    static int scaleFor(int factor);

    // Reads the headers up to the first scan. False, with error(), when
    // libjpeg refuses them or the picture is of a colour it does not give.
    bool readHeader();
    const JpegHeader &header() const;
    // Once, after readHeader: every row of the picture decoded at 1/scale
    // (sides rounded up, as the sink takes them from a decoded scale of
    // `scale`) into the sink, in `rowFormat`: Format_Grayscale8 for a grey
    // picture, Format_RGB888 or Format_BGR888 for the others. libjpeg holds
    // at most `memoryLimit` bytes for the coefficients it keeps, besides its
    // rows and tables. False, with error(), when the data does not decode
    // or memory runs out (the limit reached included).
    bool decode(PageSink &sink, QImage::Format rowFormat, int scale, qint64 memoryLimit);

    QString error() const;
    // Whether the last failure was for want of memory: an allocation that
    // failed or the limit that was reached.
    bool outOfMemory() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace picconv

#endif // JPEGDECODER_H
