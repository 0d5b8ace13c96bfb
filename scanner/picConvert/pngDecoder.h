#ifndef PNGDECODER_H
#define PNGDECODER_H

// A PNG decoded by libpng a row at a time into a PageSink: 16-bit samples
// are taken to 8 bits and palette, grey and packed rows expanded per row, so
// that no page in a wider format is ever held. Metadata costs nothing: text
// (tEXt, zTXt, iTXt), ICC profiles and every other chunk but the palette,
// the transparency and the resolution are skipped unread (neither inflated
// nor kept), with libpng's chunk limits set low. An interlaced page can only
// be decoded whole: it is held once in its row format, within
// kMaxWholeDecodeBytes.

#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

namespace picconv {

class PageSink;

struct PngHeader
{
    QSize size;
    // The rows as decoded: Format_Mono (black-and-white grey),
    // Format_Grayscale8, Format_RGB888 or Format_RGBA8888 (straight alpha).
    QImage::Format format = QImage::Format_Invalid;
    bool interlaced = false;
    int storedBytes = 1;   // bytes of a pixel's samples as stored, rounded up
    int dotsPerMetreX = 0; // the resolution, when the file gives it in metres
    int dotsPerMetreY = 0;
};

class PngDecoder
{
public:
    explicit PngDecoder(const QString &path);
    ~PngDecoder();
    PngDecoder(const PngDecoder &) = delete;
    PngDecoder &operator=(const PngDecoder &) = delete;

    // Reads the chunks up to the picture data. False, with error(), when
    // libpng refuses them.
    bool readHeader();
    const PngHeader &header() const;
    // Once, after readHeader: every row into the sink, whose row format is
    // header().format. False, with error(), when the data does not decode.
    bool decode(PageSink &sink);

    QString error() const;
    // Whether the last failure was for want of memory.
    bool outOfMemory() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace picconv

#endif // PNGDECODER_H
