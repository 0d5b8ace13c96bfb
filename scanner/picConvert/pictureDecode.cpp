// PictureReader: pages decoded into the form a caller asked for, each by
// its format's own library as far as it can: TIFF and PNG a row at a time,
// JPEG a row at a time at libjpeg's reduction within the factor, WebP at the
// reduced size, BMP and PNM by Qt (whole, within the bound the headers were
// held to) with their rows converted one at a time.
#include "common/kivLog.h"
#include "jpegDecoder.h"
#include "pageLimits.h"
#include "pageSink.h"
#include "pictureReaderImpl.h"
#include "pngDecoder.h"
#include "rowReducer.h"
#include "webpDecoder.h"

#include <QImageReader>

#include <cstdlib>
#include <cstring>

namespace picconv {

namespace {
// Used when a decoder's own header read disagrees with the size recorded at open, whose checks
// were made against that size.
QString otherSize()
{
    return QStringLiteral("the decoder reads another size than its header gives");
}

// The memory flag only picks the message; callers pass the same flag on to fail.
QString undecoded(bool memory)
{
    return memory ? QStringLiteral("it does not decode: out of memory") : QStringLiteral("it does not decode");
}

// Maps the format a caller wants to the byte order the WebP decoder writes. Any other format
// returns false, and decodeWebp then fails the page rather than convert it.
bool layoutOf(QImage::Format format, WebpDecoder::Layout &layout)
{
    switch (format) {
    case QImage::Format_RGB888:
        layout = WebpDecoder::Layout::Rgb;
        return true;
    case QImage::Format_BGR888:
        layout = WebpDecoder::Layout::Bgr;
        return true;
    case QImage::Format_RGBA8888:
        layout = WebpDecoder::Layout::Rgba;
        return true;
    case QImage::Format_ARGB32: // B, G, R, A in memory
        layout = WebpDecoder::Layout::Bgra;
        return true;
    default:
        return false;
    }
}
} // namespace

// The format in which the decoder hands over rows. TIFF asks its reader page by page, and PNG uses
// the format recorded at open. Other kinds use the page form: alpha gives RGBA8888, grey gives
// Grayscale8, anything else RGB888. An index out of range reads a default form.
QImage::Format PictureReader::Impl::rowFormat(int index) const
{
    if (tiff)
        return tiff->pageFormat(index);
    if (kind == PictureKind::Png)
        return decodedFormat;
    const PageForm form = forms.value(index);
    if (form.alpha)
        return QImage::Format_RGBA8888;
    return form.grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888;
}

// `choose` turns the row format into the page's format, and `into`, when given, is the caller's
// memory the rows are written into. Kinds with no decoder fail here.
QImage PictureReader::Impl::decode(int index, int factor, const PageFormatChoice &choose, bool onWhite, QImage *into)
{
    switch (kind) {
    case PictureKind::Tiff:
        return decodeTiff(index, factor, choose, onWhite, into);
    case PictureKind::Png:
        return decodePng(factor, choose, onWhite, into);
    case PictureKind::Webp:
        return decodeWebp(factor, choose, onWhite, into);
    case PictureKind::Jpeg:
        return decodeJpeg(factor, choose, onWhite, into);
    case PictureKind::Bmp:
    case PictureKind::Pnm:
        return decodeWithQt(factor, choose, onWhite, into);
    default:
        fail(undecoded(false));
        return QImage();
    }
}

// A null page from the sink is a failure, marked as out of memory when the sink says so.
QImage PictureReader::Impl::sinkResult(PageSink &sink)
{
    QImage page = sink.result();
    if (page.isNull())
        fail(undecoded(sink.outOfMemory()), sink.outOfMemory());
    return page;
}

QImage PictureReader::Impl::decodeTiff(int index, int factor, const PageFormatChoice &choose, bool onWhite,
                                        QImage *into)
{
    const QImage::Format rows = rowFormat(index);
    PageSink sink(sizes.value(index), rows, choose(rows), factor, onWhite, into);
    if (!tiff->decodePage(index, sink)) {
        fail(tiff->error(), tiff->outOfMemory());
        return QImage();
    }
    return sinkResult(sink);
}

QImage PictureReader::Impl::decodePng(int factor, const PageFormatChoice &choose, bool onWhite, QImage *into)
{
    PngDecoder png(path);
    if (!png.readHeader()) {
        fail(png.error(), png.outOfMemory());
        return QImage();
    }
    const PngHeader &header = png.header();
    // Both size and format are checked again, since the PageSink below allocates from them, and
    // only the values seen at open were held to the limits.
    if (header.size != sizes.value(0) || header.format != decodedFormat) {
        fail(otherSize());
        return QImage();
    }
    // Declared outside the block so that the sink is destroyed before the resolution is set below.
    QImage page;
    {
        PageSink sink(header.size, header.format, choose(header.format), factor, onWhite, into);
        if (!sink.isValid()) {
            fail(undecoded(sink.outOfMemory()), sink.outOfMemory());
            return QImage();
        }
        if (!png.decode(sink)) {
            fail(png.error(), png.outOfMemory());
            return QImage();
        }
        page = sinkResult(sink);
    }
    // Only once the page is no longer shared with the sink: setting the
    // resolution of a shared page would copy it.
    if (!into && !page.isNull() && header.dotsPerMetreX > 0 && header.dotsPerMetreY > 0) {
        page.setDotsPerMeterX(header.dotsPerMetreX);
        page.setDotsPerMeterY(header.dotsPerMetreY);
    }
    return page;
}

QImage PictureReader::Impl::decodeWebp(int factor, const PageFormatChoice &choose, bool onWhite, QImage *into)
{
    WebpDecoder webp(path);
    if (!webp.readHeader()) {
        fail(webp.error(), webp.outOfMemory());
        return QImage();
    }
    const WebpHeader &header = webp.header();
    if (header.size != sizes.value(0)) {
        fail(otherSize());
        return QImage();
    }
    // With a factor above 1 the WebP decoder itself gives the reduced size, and every size below
    // is that reduced one.
    const QSize size = factor > 1 ? RowReducer::reducedSize(header.size, factor) : header.size;
    const QImage::Format rows = header.alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888;
    const QImage::Format wanted = choose(rows);
    // The file is held while it decodes: a small picture after hundreds of
    // megabytes of metadata is held to the bound with the page it gives.
    const QImage::Format decoded = header.alpha ? QImage::Format_RGBA8888 : wanted;
    const QString held = holdRefusal(webp.heldBytes() + pageRowBytes(size.width(), decoded) * size.height());
    if (!held.isEmpty()) {
        refuse(held);
        return QImage();
    }
    // Only taken when this function owns the page and white is wanted under alpha. Decoding
    // straight to RGB would lose the alpha that the laying on white needs.
    if (onWhite && header.alpha && !into && wanted == QImage::Format_RGB888) {
        // Decoded with alpha, then laid on white in the same memory, each
        // row's RGB taking the start of its RGBA row.
        const qint64 stride = qint64(size.width()) * 4;
        auto *pixels = static_cast<uchar *>(std::malloc(size_t(stride) * size_t(size.height())));
        QImage page = pixels ? QImage(pixels, size.width(), size.height(), int(stride), QImage::Format_RGB888, std::free,
                                      pixels)
                             : QImage();
        // A null page here means the buffer or the image could not be had; freeing a null buffer
        // does nothing.
        if (page.isNull()) {
            std::free(pixels);
            fail(undecoded(true), true);
            return QImage();
        }
        if (!webp.decode(size, WebpDecoder::Layout::Rgba, pixels, stride)) {
            fail(webp.error(), webp.outOfMemory());
            return QImage();
        }
        for (int y = 0; y < size.height(); ++y) {
            uchar *row = pixels + size_t(stride) * size_t(y);
            convertRow(row, QImage::Format_RGBA8888, row, QImage::Format_RGB888, size.width(), true);
        }
        return page;
    }
    WebpDecoder::Layout layout;
    // The decoder writes straight into the caller's bits with their stride, so a caller's image
    // must match the reduced size and the wanted format exactly.
    if (!layoutOf(wanted, layout) || (into && (into->size() != size || into->format() != wanted))) {
        fail(undecoded(false));
        return QImage();
    }
    QImage own;
    if (!into) {
        own = QImage(size, wanted);
        if (own.isNull()) {
            fail(undecoded(true), true);
            return QImage();
        }
    }
    QImage &page = into ? *into : own;
    if (!webp.decode(size, layout, page.bits(), page.bytesPerLine())) {
        fail(webp.error(), webp.outOfMemory());
        return QImage();
    }
    // With `into`, this returns an implicitly shared copy of the caller's image, whose non-null
    // state tells the caller that the rows were written.
    return page;
}

QImage PictureReader::Impl::decodeJpeg(int factor, const PageFormatChoice &choose, bool onWhite, QImage *into)
{
    const QSize size = sizes.value(0);
    QImage::Format rows = rowFormat(0);
    const QImage::Format wanted = choose(rows);
    // libjpeg gives colour in either order itself.
    if (rows == QImage::Format_RGB888 && wanted == QImage::Format_BGR888)
        rows = QImage::Format_BGR888;
    // The page is refused before the file is opened. Its bytes are counted at the reduced size in
    // the wanted format.
    const QSize page = factor > 1 ? RowReducer::reducedSize(size, factor) : size;
    const qint64 pageBytes = pageRowBytes(page.width(), wanted) * page.height();
    const QString held = jpegHoldRefusal(pageBytes);
    if (!held.isEmpty()) {
        refuse(held);
        return QImage();
    }
    JpegDecoder jpegDecoder(path);
    if (!jpegDecoder.readHeader()) {
        fail(jpegDecoder.error(), jpegDecoder.outOfMemory());
        return QImage();
    }
    if (jpegDecoder.header().size != size) {
        fail(otherSize());
        return QImage();
    }
    // libjpeg reduces by its own scale, and the sink reduces whatever remains of the factor. The
    // sink also turns the rows by the Exif orientation.
    const int scale = JpegDecoder::scaleFor(factor);
    PageSink sink(size, rows, wanted, factor, onWhite, into, scale, jpeg.orientation);
    if (!sink.isValid()) {
        fail(undecoded(sink.outOfMemory()), sink.outOfMemory());
        return QImage();
    }
    // The decoder's own allowance is the bound less the page, so the decoder and the page together
    // stay within jpegHoldBound.
    if (!jpegDecoder.decode(sink, rows, scale, jpegHoldBound(need) - pageBytes)) {
        fail(jpegDecoder.error(), jpegDecoder.outOfMemory());
        return QImage();
    }
    return sinkResult(sink);
}

// Reads the whole picture through Qt after checking that Qt reports the size stored at open, so
// nothing larger than what was checked is allocated.
QImage PictureReader::Impl::readWithQt()
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QSize stored = sizes.value(0);
    if (reader.size() != stored) {
        fail(otherSize());
        return QImage();
    }
    QImage picture;
    // When Qt cannot tell the pixel format, the reader allocates the picture itself, and a lack of
    // memory then shows only as a read failure.
    if (reader.imageFormat() != QImage::Format_Invalid) {
        // The picture is made here, so that a want of memory is told from
        // data that does not decode; the reader fills it.
        picture = QImage(stored, reader.imageFormat());
        if (picture.isNull()) {
            fail(undecoded(true), true);
            return QImage();
        }
    }
    if (!reader.read(&picture) || picture.isNull()) {
        fail(QStringLiteral("it does not decode: %1").arg(reader.errorString()));
        return QImage();
    }
    return picture;
}

// Qt decodes the file whole. Each row is then wrapped as a one-row image over the picture's
// memory, converted to the row format, and copied into the sink.
QImage PictureReader::Impl::decodeWithQt(int factor, const PageFormatChoice &choose, bool onWhite, QImage *into)
{
    QImage picture = readWithQt();
    if (picture.isNull())
        return QImage();
    // Kept before the picture is released below, since the page from the sink has no resolution of
    // its own.
    const int dotsPerMetreX = picture.dotsPerMeterX();
    const int dotsPerMetreY = picture.dotsPerMeterY();
    const QImage::Format rows = rowFormat(0);
    QImage page;
    {
        PageSink sink(picture.size(), rows, choose(rows), factor, onWhite, into);
        if (!sink.isValid()) {
            fail(undecoded(sink.outOfMemory()), sink.outOfMemory());
            return QImage();
        }
        const QVector<QRgb> colours = picture.colorTable();
        for (int y = 0; y < picture.height(); ++y) {
            QImage line(picture.constScanLine(y), picture.width(), 1, picture.bytesPerLine(), picture.format());
            // Indexed formats need the table on each one-row image, which has none of its own;
            // without it the conversion cannot map the indices to colours.
            if (!colours.isEmpty())
                line.setColorTable(colours);
            const QImage converted = line.convertToFormat(rows);
            if (converted.isNull()) {
                fail(undecoded(true), true);
                return QImage();
            }
            // Copies the sink's row width in bytes from the converted row, which is in the sink's
            // row format. done(y) tells the sink that row y is complete.
            std::memcpy(sink.row(y), converted.constScanLine(0), size_t(sink.rowBytes()));
            sink.done(y);
        }
        // Qt's whole picture is dropped before the page is taken from the sink, so it is not held
        // alongside the page on return.
        picture = QImage();
        page = sinkResult(sink);
    }
    // The file's resolution, as Qt read it, once the page is no longer
    // shared with the sink.
    if (!into && !page.isNull()) {
        page.setDotsPerMeterX(dotsPerMetreX);
        page.setDotsPerMeterY(dotsPerMetreY);
    }
    return page;
}

} // namespace picconv
