/*
 * Decodes one PNG page through libpng into a PageSink. readHeader opens the file, gives libpng the
 * Impl as its error, memory and read context, caps chunk sizes and page sides, then reads the
 * header and sets the transformations that bring rows to a page format at 8 bits a sample, or
 * packed black and white. decode, allowed once after a successful readHeader, reads rows straight
 * into the sink; an interlaced page is first read whole through all its passes, then copied.
 * libpng errors jump back to the setjmp in small helpers, and every failure ends in fail(), which
 * records why.
 */
#include "pngDecoder.h"

#include "common/kivLog.h"
#include "pageLimits.h"
#include "pageSink.h"

#include <QFile>
#include <png.h>

#include <cstdlib>
#include <cstring>

namespace picconv {

namespace {
// No chunk that is kept (palette, transparency, resolution) comes near this;
// a longer chunk of any kind is refused before it is read.
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t(1) << 20;
// Ancillary chunks libpng would keep a copy of: none is kept here.
constexpr png_uint_32 kMaxCachedChunks = 8;

// Every chunk but the picture's own (IHDR, PLTE, tRNS, IDAT, IEND) is
// skipped unread; the resolution is read as libpng reads it.
const png_byte kReadChunks[] = {'p', 'H', 'Y', 's', '\0'};
} // namespace

// Shared by the libpng callbacks, which reach it through the error, memory and read pointers; it
// owns the read and info structs and destroys them with itself.
struct PngDecoder::Impl
{
    QFile file;
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngHeader header;
    // The last libpng error text, copied in before the jump so fail() can quote it; empty when one
    // of this file's own checks refused the header.
    char message[256] = "";
    bool noMemory = false;
    bool headerRead = false;
    // A palette of greys only: the rows are indices, a byte each, taken to
    // their grey here.
    bool greyIndices = false;
    uchar greys[256] = {};
    QString problem;

    ~Impl()
    {
        // The info pointer is passed only when it was created, since readHeader can fail between
        // creating the two structs.
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }

    static Impl *of(png_structp png) { return static_cast<Impl *>(png_get_error_ptr(png)); }

    static void onError(png_structp png, png_const_charp text)
    {
        Impl *self = of(png);
        // At most 255 bytes are copied, and the last byte is never written, so the text always
        // stays terminated. libpng's error callback must not return, hence the jump back to the
        // helper's setjmp.
        std::strncpy(self->message, text ? text : "", sizeof(self->message) - 1);
        png_longjmp(png, 1);
    }

    static void onWarning(png_structp png, png_const_charp text)
    {
        KIV_LOG_INFO("png {}: {}", of(png)->file.fileName(), text ? text : "");
    }

    static png_voidp allocate(png_structp png, png_alloc_size_t size)
    {
        void *block = std::malloc(size);
        // Flagged so that fail() reports want of memory instead of whatever error libpng raises
        // for the null block.
        if (!block)
            static_cast<Impl *>(png_get_mem_ptr(png))->noMemory = true;
        return block;
    }

    static void release(png_structp, png_voidp block) { std::free(block); }

    static void readData(png_structp png, png_bytep data, size_t length)
    {
        auto *self = static_cast<Impl *>(png_get_io_ptr(png));
        // A short read is a libpng error, so a truncated file fails the decode instead of leaving
        // rows half filled.
        if (self->file.read(reinterpret_cast<char *>(data), qint64(length)) != qint64(length))
            png_error(png, "the file ends early");
    }

    bool fail(const QString &why)
    {
        // Always false, so callers can return it directly; a flagged allocation failure outranks
        // the reason given.
        problem = noMemory ? QStringLiteral("out of memory") : why;
        KIV_LOG_ERROR("png {}: {}", file.fileName(), problem);
        return false;
    }
};

namespace {
// The transformations that bring rows to 8 bits a sample, expanded, and
// the format they then have.
QImage::Format expandRows(png_structp png, int depth, int colour, bool transparent)
{
    if (depth == 16)
        png_set_scale_16(png);
    if (colour == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
        if (transparent)
            png_set_tRNS_to_alpha(png);
        return transparent ? QImage::Format_RGBA8888 : QImage::Format_RGB888;
    }
    // Opaque grey keeps one byte a pixel; one-bit grey stays packed as Mono, its bit already 0
    // black and 1 white.
    if (colour == PNG_COLOR_TYPE_GRAY && !transparent) {
        if (depth == 1)
            return QImage::Format_Mono; // 0 black, 1 white, as Format_Mono here
        if (depth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
        return QImage::Format_Grayscale8;
    }
    if (colour == PNG_COLOR_TYPE_RGB && !transparent)
        return QImage::Format_RGB888;
    // From here every case has alpha: tRNS becomes an alpha channel and grey is widened to RGB, so
    // grey with alpha gives four bytes a pixel.
    if (transparent)
        png_set_tRNS_to_alpha(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) {
        if (depth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
    }
    // Reached without tRNS only by the two alpha colour types or an unknown one; the unknown type
    // gives Format_Invalid, which readInfo refuses.
    if (colour != PNG_COLOR_TYPE_RGB_ALPHA && colour != PNG_COLOR_TYPE_GRAY_ALPHA && !transparent)
        return QImage::Format_Invalid;
    return QImage::Format_RGBA8888;
}

int channelsOf(int colour)
{
    switch (colour) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

// A palette of greys gives grey rows: black and white as they are stored
// (one bit a pixel, 0 black), others as indices expanded to a byte.
QImage::Format greyPalette(png_structp png, png_infop info, int depth, uchar *greys)
{
    png_colorp palette = nullptr;
    int count = 0;
    // Any entry that is not grey gives Format_Invalid, and the caller then expands the palette to
    // colour instead.
    if (!png_get_PLTE(png, info, &palette, &count) || count < 1 || count > 256)
        return QImage::Format_Invalid;
    for (int i = 0; i < count; ++i) {
        if (palette[i].red != palette[i].green || palette[i].green != palette[i].blue)
            return QImage::Format_Invalid;
        greys[i] = palette[i].red;
    }
    // A one-bit palette of black then white matches Format_Mono bit for bit, so its rows stay
    // packed and unmapped.
    if (depth == 1 && count == 2 && greys[0] == 0 && greys[1] == 255)
        return QImage::Format_Mono;
    // Other palettes have their 1-, 2- and 4-bit indices unpacked to a byte each; toGreys later
    // replaces each index with its grey.
    png_set_packing(png);
    return QImage::Format_Grayscale8;
}

// Nothing with a destructor lives in the frames that libpng jumps to.
bool readInfo(png_structp png, png_infop info, PngHeader &header, bool &greyIndices, uchar *greys)
{
    // libpng's error callback jumps back here, making the whole header read return false.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colour = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    if (width > png_uint_32(kMaxPageSide) || height > png_uint_32(kMaxPageSide))
        return false;
    header.size = QSize(int(width), int(height));
    // Rounded up to whole bytes: 16-bit RGBA stores (16 × 4 + 7) / 8 = 8, one-bit grey (1 + 7) / 8
    // = 1.
    header.storedBytes = (depth * channelsOf(colour) + 7) / 8;
    const bool transparent = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // A grey palette is tried only for an opaque palette page; a transparent one is expanded to
    // RGBA.
    header.format = colour == PNG_COLOR_TYPE_PALETTE && !transparent ? greyPalette(png, info, depth, greys)
                                                                     : QImage::Format_Invalid;
    // Only the Grayscale8 result of a grey palette needs its indices mapped; the Mono case keeps
    // its bits as stored.
    greyIndices = header.format == QImage::Format_Grayscale8;
    if (header.format == QImage::Format_Invalid)
        header.format = expandRows(png, depth, colour, transparent);
    header.interlaced = interlace != PNG_INTERLACE_NONE;
    if (header.interlaced)
        png_set_interlace_handling(png);
    png_uint_32 xres = 0;
    png_uint_32 yres = 0;
    int unit = 0;
    // The resolution is taken only when given per metre and at most a million, so it fits an int.
    if (png_get_pHYs(png, info, &xres, &yres, &unit) && unit == PNG_RESOLUTION_METER && xres <= 1000000
        && yres <= 1000000) {
        header.dotsPerMetreX = int(xres);
        header.dotsPerMetreY = int(yres);
    }
    // Applies the chosen transformations, so the row length libpng then reports is that of the
    // rows it will deliver.
    png_read_update_info(png, info);
    // Rows are read straight into the sink's rows, so libpng's row length must equal pageRowBytes
    // for the chosen format: libpng gives 300 bytes for an 8-bit RGB row 100 wide.
    return header.format != QImage::Format_Invalid
           && qint64(png_get_rowbytes(png, info)) == pageRowBytes(header.size.width(), header.format);
}

// Indices past the palette's count map to zero, as greys starts cleared and only the palette's
// entries are filled.
void toGreys(uchar *row, qint64 width, const uchar *greys)
{
    for (qint64 x = 0; x < width; ++x)
        row[x] = greys[row[x]];
}

bool readRows(png_structp png, PageSink &sink, int height, const uchar *greys)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    for (int y = 0; y < height; ++y) {
        uchar *row = sink.row(y);
        png_read_row(png, row, nullptr);
        // The row's byte count serves as its width, each grey index taking one byte.
        if (greys)
            toGreys(row, sink.rowBytes(), greys);
        sink.done(y);
    }
    return true;
}

bool readPasses(png_structp png, QImage &whole)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    // Seven passes for Adam7; each pass reads every row, and libpng writes only that pass's
    // pixels, keeping what earlier passes filled in.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < whole.height(); ++y)
            png_read_row(png, whole.scanLine(y), nullptr);
    }
    return true;
}
} // namespace

PngDecoder::PngDecoder(const QString &path) : d(std::make_unique<Impl>())
{
    d->file.setFileName(path);
}

PngDecoder::~PngDecoder() = default;

bool PngDecoder::readHeader()
{
    if (!d->file.open(QIODevice::ReadOnly))
        return d->fail(d->file.errorString());
    d->png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, d.get(), Impl::onError, Impl::onWarning, d.get(),
                                      Impl::allocate, Impl::release);
    if (!d->png || !(d->info = png_create_info_struct(d->png)))
        return d->fail(QStringLiteral("out of memory"));
    png_set_read_fn(d->png, d.get(), Impl::readData);
    // Chunks are first set to be discarded, then pHYs alone back to libpng's own handling; the
    // order matters, as the later call overrides the earlier for that chunk.
    png_set_keep_unknown_chunks(d->png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_keep_unknown_chunks(d->png, PNG_HANDLE_CHUNK_AS_DEFAULT, kReadChunks, 1);
    // Set before readInfo, so an oversized chunk or side is refused while the header is still
    // being read.
    png_set_chunk_malloc_max(d->png, kMaxChunkBytes);
    png_set_chunk_cache_max(d->png, kMaxCachedChunks);
    png_set_user_limits(d->png, png_uint_32(kMaxPageSide), png_uint_32(kMaxPageSide));
    // With no libpng text, the refusal came from readInfo's own checks: a side past the bound, an
    // unknown colour type or a row length that does not match.
    if (!readInfo(d->png, d->info, d->header, d->greyIndices, d->greys))
        return d->fail(QStringLiteral("its header does not decode: %1")
                           .arg(d->message[0] ? QString::fromLatin1(d->message)
                                              : QStringLiteral("a layout it does not read")));
    d->headerRead = true;
    return true;
}

const PngHeader &PngDecoder::header() const
{
    return d->header;
}

bool PngDecoder::decode(PageSink &sink)
{
    if (!d->headerRead || !sink.isValid())
        return d->fail(sink.outOfMemory() ? QStringLiteral("out of memory") : QStringLiteral("nothing to decode into"));
    // Cleared first, so a second decode is refused once libpng has moved past the rows.
    d->headerRead = false;
    const QSize size = d->header.size;
    if (!d->header.interlaced) {
        if (!readRows(d->png, sink, size.height(), d->greyIndices ? d->greys : nullptr))
            return d->fail(QStringLiteral("it does not decode: %1").arg(QString::fromLatin1(d->message)));
        return true;
    }
    // Interlaced rows come in seven passes over the whole page.
    if (qint64(size.height()) * pageRowBytes(size.width(), d->header.format) > kMaxWholeDecodeBytes)
        return d->fail(QStringLiteral("an interlaced page too large to decode whole"));
    // The page is held whole while its passes fill it in, which is why the check before it bounds
    // it by kMaxWholeDecodeBytes.
    QImage whole(size, d->header.format);
    // A null image is a failed allocation; noMemory makes fail() report it as such.
    if (whole.isNull()) {
        d->noMemory = true;
        return d->fail(QString());
    }
    if (!readPasses(d->png, whole))
        return d->fail(QStringLiteral("it does not decode: %1").arg(QString::fromLatin1(d->message)));
    // The complete page is copied into the sink row by row, grey indices mapped after the copy,
    // each row marked done in order.
    const size_t bytes = size_t(sink.rowBytes());
    for (int y = 0; y < size.height(); ++y) {
        std::memcpy(sink.row(y), whole.constScanLine(y), bytes);
        if (d->greyIndices)
            toGreys(sink.row(y), sink.rowBytes(), d->greys);
        sink.done(y);
    }
    return true;
}

QString PngDecoder::error() const
{
    return d->problem;
}

bool PngDecoder::outOfMemory() const
{
    return d->noMemory;
}

} // namespace picconv
