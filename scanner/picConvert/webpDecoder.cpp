/*
 * Reads a WebP file whole into memory, takes its features from libwebp's header parse, and decodes
 * it straight into pixel memory the caller provides, scaled by libwebp when asked for a smaller
 * size. readHeader() must run first: it fills the bytes and header that heldBytes() and decode()
 * work from. Each failure records its reason in the shared Impl, which error() and outOfMemory()
 * report for the last call.
 */
#include "webpDecoder.h"

#include "common/kivLog.h"

#include <QByteArray>
#include <QFile>
#include <webp/decode.h>

namespace picconv {

struct WebpDecoder::Impl
{
    QString path;
    QByteArray bytes;
    WebpHeader header;
    QString problem;
    bool noMemory = false;

    // Keeps the reason for error() and logs it, returning false so each failing step can end with
    // one return.
    bool fail(const QString &why)
    {
        problem = why;
        KIV_LOG_ERROR("webp {}: {}", path, why);
        return false;
    }
};

namespace {
WEBP_CSP_MODE modeOf(WebpDecoder::Layout layout)
{
    switch (layout) {
    case WebpDecoder::Layout::Rgb:
        return MODE_RGB;
    case WebpDecoder::Layout::Rgba:
        return MODE_RGBA;
    case WebpDecoder::Layout::Bgr:
        return MODE_BGR;
    case WebpDecoder::Layout::Bgra:
        // Bgra leaves the switch and takes the return below, so every layout yields a mode.
        break;
    }
    return MODE_BGRA;
}

int bytesPerPixel(WebpDecoder::Layout layout)
{
    return layout == WebpDecoder::Layout::Rgb || layout == WebpDecoder::Layout::Bgr ? 3 : 4;
}
} // namespace

WebpDecoder::WebpDecoder(const QString &path) : d(std::make_unique<Impl>())
{
    d->path = path;
}

WebpDecoder::~WebpDecoder() = default;

bool WebpDecoder::readHeader()
{
    QFile file(d->path);
    if (!file.open(QIODevice::ReadOnly))
        return d->fail(file.errorString());
    // Checked before reading, so an oversized file is never loaded into memory.
    if (file.size() > kMaxFileBytes)
        return d->fail(QStringLiteral("a file of more than %1 bytes").arg(kMaxFileBytes));
    d->bytes = file.readAll();
    // A short read would hand libwebp a truncated stream, so anything less than the file's size is
    // refused here.
    if (d->bytes.size() != file.size())
        return d->fail(QStringLiteral("the file does not read whole"));
    WebPBitstreamFeatures features;
    const VP8StatusCode status =
        WebPGetFeatures(reinterpret_cast<const uint8_t *>(d->bytes.constData()), size_t(d->bytes.size()), &features);
    if (status != VP8_STATUS_OK)
        return d->fail(QStringLiteral("its header does not decode (status %1)").arg(int(status)));
    d->header.size = QSize(features.width, features.height);
    d->header.alpha = features.has_alpha != 0;
    // In libwebp's features a format of 2 marks a lossless bitstream, which heldBytes() counts as
    // a whole 32-bit picture.
    d->header.lossless = features.format == 2;
    d->header.animated = features.has_animation != 0;
    // The header is filled before the refusal, so header() still describes an animated file that
    // readHeader() refused.
    if (d->header.animated)
        return d->fail(QStringLiteral("an animation"));
    return true;
}

const WebpHeader &WebpDecoder::header() const
{
    return d->header;
}

qint64 WebpDecoder::heldBytes() const
{
    const qint64 pixels = qint64(d->header.size.width()) * d->header.size.height();
    // The file's bytes (chunks it does not decode, such as metadata, too),
    // a lossless picture as 32-bit pixels whole, an alpha plane a byte a
    // pixel (and as much again while it is decoded).
    return d->bytes.size() + (d->header.lossless ? pixels * 4 : d->header.alpha ? pixels * 2 : 0);
}

bool WebpDecoder::decode(const QSize &size, Layout layout, uchar *pixels, qint64 stride)
{
    // Cleared first, so outOfMemory() speaks only of this call.
    d->noMemory = false;
    // The stride must hold one row: 100 pixels wide in Rgb (3 bytes) needs at least 300 bytes, in
    // Bgra at least 400.
    if (d->bytes.isEmpty() || size.isEmpty() || stride < qint64(size.width()) * bytesPerPixel(layout))
        return d->fail(QStringLiteral("nothing to decode"));
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return d->fail(QStringLiteral("libwebp is of another version"));
    // Scaling is asked for only when the size differs from the picture's own; otherwise libwebp
    // decodes at full size.
    if (size != d->header.size) {
        config.options.use_scaling = 1;
        config.options.scaled_width = size.width();
        config.options.scaled_height = size.height();
    }
    config.output.colorspace = modeOf(layout);
    // External memory makes libwebp write into the caller's rows instead of allocating its own
    // output buffer.
    config.output.is_external_memory = 1;
    config.output.width = size.width();
    config.output.height = size.height();
    config.output.u.RGBA.rgba = pixels;
    config.output.u.RGBA.stride = int(stride);
    config.output.u.RGBA.size = size_t(stride) * size_t(size.height());
    const VP8StatusCode status =
        WebPDecode(reinterpret_cast<const uint8_t *>(d->bytes.constData()), size_t(d->bytes.size()), &config);
    // Runs whatever the status, releasing what libwebp allocated for the output while leaving the
    // caller's pixels alone.
    WebPFreeDecBuffer(&config.output);
    if (status == VP8_STATUS_OUT_OF_MEMORY) {
        d->noMemory = true;
        return d->fail(QStringLiteral("out of memory"));
    }
    if (status != VP8_STATUS_OK)
        return d->fail(QStringLiteral("it does not decode (status %1)").arg(int(status)));
    return true;
}

QString WebpDecoder::error() const
{
    return d->problem;
}

bool WebpDecoder::outOfMemory() const
{
    return d->noMemory;
}

} // namespace picconv
