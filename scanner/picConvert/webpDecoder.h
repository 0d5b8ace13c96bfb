#ifndef WEBPDECODER_H
#define WEBPDECODER_H

// A WebP decoded by libwebp straight into the caller's memory, at the
// page's size or reduced by libwebp's own scaling, 8 bits a sample, so that
// the page is held once. A lossy picture is decoded a band of rows at a
// time; a lossless one (and a lossy picture's alpha plane) libwebp holds
// whole as it decodes, and the file is held whole meanwhile: heldBytes()
// says how much, for the reader to refuse what it cannot hold.

#include <QSize>
#include <QString>
#include <QtGlobal>
#include <memory>

namespace picconv {

struct WebpHeader
{
    QSize size;
    bool alpha = false;
    bool lossless = false;
    bool animated = false;
};

class WebpDecoder
{
public:
    // The most a WebP file may hold: the file is read whole to be decoded.
    static constexpr qint64 kMaxFileBytes = qint64(256) << 20;

    enum class Layout { Rgb, Rgba, Bgr, Bgra }; // 8 bits a sample, straight alpha

    explicit WebpDecoder(const QString &path);
    ~WebpDecoder();
    WebpDecoder(const WebpDecoder &) = delete;
    WebpDecoder &operator=(const WebpDecoder &) = delete;

    // Reads the file and its headers; false, with error(), when they do not
    // read or the file is too large.
    bool readHeader();
    const WebpHeader &header() const;
    // What libwebp holds besides the caller's memory while it decodes.
    qint64 heldBytes() const;
    // The picture at `size` (its own or smaller) into `pixels`, rows of
    // `stride` bytes in `layout`. False, with error(), when it does not
    // decode.
    bool decode(const QSize &size, Layout layout, uchar *pixels, qint64 stride);

    QString error() const;
    bool outOfMemory() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace picconv

#endif // WEBPDECODER_H
