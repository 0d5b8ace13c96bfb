#include "tiffPages.h"

#include "common/kivLog.h"
#include "pageLimits.h"
#include "pageSink.h"
#include "tiffJpegStrips.h"

#include <QBuffer>
#include <QFile>
#include <opencv2/core.hpp>
#include <tiffio.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace picconv {

namespace {
// Far beyond any scan job; ends a file whose directories never end.
constexpr int kMaxPages = 10000;
// Pages are decoded in bands of this many rows, or of whole strips or tiles
// (at least this many rows) where rows cannot be read one at a time.
constexpr uint32_t kBandRows = 64;
// A band of whole strips or tiles may take this much memory at most, the
// strips or tiles and the band's pixels together.
constexpr qint64 kMaxBandBytes = qint64(256) << 20;
// The most libtiff may allocate at once. A page within the bounds needs no
// larger buffer: a strip or tile decoded whole fits a band, and a strip's
// compressed data, which libtiff holds whole while its rows are read, is as
// large only for a colour page near the page cap in one strip that
// compresses to less than a third. Anything larger (a tag's value, a strip
// claiming gigabytes) is refused by libtiff before it is allocated.
constexpr tmsize_t kMaxTiffAllocation = tmsize_t(kMaxBandBytes);
// What libtiff may read of a file's page headers in one walk of its pages:
// the directories, the values of their tags and the tables of strips and
// tiles. libtiff reads every tag's value whole, and keeps a copy of it, so
// a file of a few bytes on disk (a sparse one) could make it read and hold
// gigabytes of metadata; a tag it cannot read is skipped. A page at the cap
// in tiles of 16 x 16 pixels has tables of 9 MB (19 MB in a BigTIFF); 500
// scanned pages' headers take about 4 MB.
constexpr qint64 kMaxHeaderBytes = qint64(32) << 20;
// A band of rows read one at a time may take this much: 64 rows of the
// widest page of four 16-bit samples take 50 MiB.
constexpr qint64 kMaxRowBandBytes = qint64(64) << 20;

// libtiff's messages on one handle: errors are counted, since an error while
// reading means that the data read is not the picture.
struct TiffMessages
{
    int errors = 0;
    bool noMemory = false;    // an allocation failed
    bool beyondLimit = false; // an allocation beyond kMaxTiffAllocation was refused
};

// libtiff's words where it refuses an allocation beyond the limit.
bool tellsBeyondLimit(const char *text)
{
    return QString::fromLocal8Bit(text).contains(QLatin1String("byte limit"));
}

// libtiff says so in its own words where an allocation fails, and so does
// libjpeg inside a JPEG strip ("Insufficient memory"); a header asking for
// more than the allocation limit is no want of memory.
bool tellsNoMemory(const char *text)
{
    const QString message = QString::fromLocal8Bit(text);
    return !message.contains(QLatin1String("beyond"))
           && (message.contains(QLatin1String("out of memory"), Qt::CaseInsensitive)
               || message.contains(QLatin1String("insufficient memory"), Qt::CaseInsensitive)
               || message.contains(QLatin1String("cannot allocate"), Qt::CaseInsensitive)
               || message.contains(QLatin1String("failed to allocate"), Qt::CaseInsensitive)
               || message.contains(QLatin1String("no space"), Qt::CaseInsensitive));
}

int logTiffError(TIFF *, void *userData, const char *module, const char *format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof(text), format, args);
    auto *messages = static_cast<TiffMessages *>(userData);
    ++messages->errors;
    // An allocation refused for the limit is told as out of memory by the
    // code that asked for it: no want of memory.
    messages->beyondLimit = messages->beyondLimit || tellsBeyondLimit(text);
    messages->noMemory = messages->noMemory || (!messages->beyondLimit && tellsNoMemory(text));
    KIV_LOG_ERROR("tiff {}: {}", module ? module : "", text);
    return 1;
}

int logTiffWarning(TIFF *, void *, const char *module, const char *format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof(text), format, args);
    KIV_LOG_INFO("tiff {}: {}", module ? module : "", text);
    return 1;
}

TIFFOpenOptions *tiffOptions(TiffMessages *messages)
{
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, logTiffError, messages);
    TIFFOpenOptionsSetWarningHandlerExtR(options, logTiffWarning, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxTiffAllocation);
    return options;
}

// libtiff reads through these from a device, at a position of its own: the
// device is never asked to seek past its end. The data is mapped only when
// asked for: a mapped file stays in memory as far as it has been read.
struct DeviceSource
{
    QIODevice *device = nullptr;
    qint64 pos = 0;
    bool mapWhole = false;
    // While libtiff reads page headers: what it may still read, and whether
    // it asked for more (-1: no headers are being read).
    qint64 headerBytesLeft = -1;
    bool headersTooLarge = false;
};

// Page headers are read within kMaxHeaderBytes while this lives.
class HeaderReading
{
public:
    explicit HeaderReading(DeviceSource &source) : source(source)
    {
        source.headerBytesLeft = kMaxHeaderBytes;
        source.headersTooLarge = false;
    }
    ~HeaderReading() { source.headerBytesLeft = -1; }
    HeaderReading(const HeaderReading &) = delete;
    HeaderReading &operator=(const HeaderReading &) = delete;

private:
    DeviceSource &source;
};

tmsize_t readDevice(thandle_t handle, void *buffer, tmsize_t size)
{
    auto *source = static_cast<DeviceSource *>(handle);
    if (size <= 0 || source->pos >= source->device->size())
        return 0;
    // Refused before anything is read into libtiff's buffer: a read error
    // fails the tag or the page.
    if (source->headerBytesLeft >= 0 && size > source->headerBytesLeft) {
        source->headersTooLarge = true;
        return -1;
    }
    if (source->device->pos() != source->pos && !source->device->seek(source->pos))
        return -1;
    const qint64 got = source->device->read(static_cast<char *>(buffer), size);
    if (got < 0)
        return -1;
    source->pos += got;
    if (source->headerBytesLeft >= 0)
        source->headerBytesLeft -= got;
    return got;
}

tmsize_t writeNothing(thandle_t, void *, tmsize_t)
{
    return -1;
}

toff_t seekDevice(thandle_t handle, toff_t offset, int whence)
{
    auto *source = static_cast<DeviceSource *>(handle);
    const qint64 base = whence == SEEK_CUR ? source->pos : whence == SEEK_END ? source->device->size() : 0;
    qint64 target = 0;
    if (__builtin_add_overflow(base, static_cast<qint64>(offset), &target) || target < 0)
        return static_cast<toff_t>(-1);
    source->pos = target;
    return static_cast<toff_t>(target);
}

int closeNothing(thandle_t)
{
    return 0;
}

toff_t deviceSize(thandle_t handle)
{
    return static_cast<toff_t>(static_cast<DeviceSource *>(handle)->device->size());
}

int mapDevice(thandle_t handle, tdata_t *base, toff_t *size)
{
    auto *source = static_cast<DeviceSource *>(handle);
    if (!source->mapWhole)
        return 0;
    if (auto *file = qobject_cast<QFileDevice *>(source->device)) {
        uchar *data = file->map(0, file->size());
        if (!data)
            return 0;
        *base = data;
        *size = static_cast<toff_t>(file->size());
        return 1;
    }
    if (auto *buffer = qobject_cast<QBuffer *>(source->device)) {
        // libtiff only reads what it maps for reading.
        *base = const_cast<char *>(buffer->data().constData());
        *size = static_cast<toff_t>(buffer->data().size());
        return 1;
    }
    return 0;
}

void unmapDevice(thandle_t handle, tdata_t base, toff_t)
{
    if (auto *file = qobject_cast<QFileDevice *>(static_cast<DeviceSource *>(handle)->device))
        file->unmap(static_cast<uchar *>(base));
}

// libtiff 4.5 refuses uncompressed tiles read without a mapping (it compares
// the tile's size with its read buffer, which it rounds up).
bool needsMapping(TIFF *tiff)
{
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    return TIFFIsTiled(tiff) && compression == COMPRESSION_NONE;
}

bool isJpegPage(TIFF *tiff)
{
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    return compression == COMPRESSION_JPEG;
}

bool isGreyPhotometric(uint16_t photometric)
{
    return photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
}

// libtiff reads a strip's or tile's compressed data whole before it decodes
// it. Data takes more room compressed than its samples only by a little
// framing, where it does not compress at all; a count far beyond that (a
// sparse file whose one strip claims hundreds of megabytes for a small page)
// would have those bytes read and held. Such a page is refused from its
// headers, the file's other pages read as they are: why, or nothing.
constexpr uint64_t kCompressedSlackBytes = 64 << 10;

QString oversizedStrip(TIFF *tiff)
{
    const bool tiled = TIFFIsTiled(tiff);
    const uint64_t raw = tiled ? TIFFTileSize64(tiff) : TIFFStripSize64(tiff);
    if (raw == 0)
        return QString(); // a size libtiff cannot tell: the page is beyond the bounds
    const uint64_t most = raw * 2 + kCompressedSlackBytes;
    const uint32_t count = TIFFNumberOfStrips(tiff); // strips or tiles
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t bytes = TIFFGetStrileByteCount(tiff, i);
        if (bytes > most) {
            return QStringLiteral("its %1 %2 claims %3 bytes of compressed data, beyond %4 for %5 bytes of pixels")
                .arg(tiled ? QStringLiteral("tile") : QStringLiteral("strip"))
                .arg(i + 1)
                .arg(bytes)
                .arg(most)
                .arg(raw);
        }
    }
    return QString();
}

// The page header of the current directory. Alpha and the photometric
// default follow libtiff's own picture reading, so that the header tells what
// a decoded page will be.
TiffPageHeader headerOf(TIFF *tiff)
{
    TiffPageHeader page;
    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    page.size = QSize(int(std::min<uint32_t>(width, INT_MAX)), int(std::min<uint32_t>(height, INT_MAX)));
    float xres = 0;
    float yres = 0;
    uint16_t unit = RESUNIT_INCH;
    if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &xres) && TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &yres)
        && xres > 0 && yres > 0) {
        page.hasResolution = true;
        page.xResolution = xres;
        page.yResolution = yres;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
        page.resolutionUnit = unit;
    }
    uint16_t samples = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    uint16_t extraCount = 0;
    uint16_t *extra = nullptr;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    if (extraCount > 0 && extra) {
        page.alpha = extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA
                     || (extra[0] == EXTRASAMPLE_UNSPECIFIED && samples > 3);
    }
    uint16_t photometric = 0;
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric))
        photometric = samples - extraCount == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB;
    uint16_t bits = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    page.palette = photometric == PHOTOMETRIC_PALETTE;
    page.grey = isGreyPhotometric(photometric) && !page.alpha;
    page.bilevel = page.grey && bits == 1;
    page.storedBytes = int(std::max<qint64>(1, (qint64(bits) * samples + 7) / 8));
    return page;
}

// Rows per band read in whole strips or tiles, so that no strip is decoded
// twice.
uint32_t stripBandRows(TIFF *tiff, uint32_t height)
{
    uint32_t unit = 0;
    if (TIFFIsTiled(tiff))
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &unit);
    else
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &unit);
    unit = std::clamp<uint32_t>(unit, 1, height);
    const uint32_t band = unit >= kBandRows ? unit : (kBandRows / unit) * unit;
    return std::min(band, height);
}

// Memory of one band read in whole strips or tiles: libtiff's decoded strip
// or tile (one per plane, up to four, when planes are stored apart) and the
// band's pixels.
qint64 stripBandBytes(TIFF *tiff, const TIFFRGBAImage &image, uint32_t rows)
{
    const uint64_t chunk = TIFFIsTiled(tiff) ? TIFFTileSize64(tiff) : TIFFStripSize64(tiff);
    const uint64_t planes = image.isContig ? 1 : 4;
    const uint64_t pixels = uint64_t(image.width) * rows * sizeof(uint32_t);
    if (chunk > uint64_t(kMaxBandBytes))
        return kMaxBandBytes + 1;
    return qint64(chunk * planes + pixels);
}

// How the file's rows and columns lie against the upright picture; libtiff's
// picture reading flips, it does not turn.
struct Flips
{
    bool vertical = false;
    bool horizontal = false;
};

Flips flipsOf(uint16_t orientation)
{
    switch (orientation) {
    case ORIENTATION_TOPRIGHT:
    case ORIENTATION_RIGHTTOP:
        return {false, true};
    case ORIENTATION_BOTRIGHT:
    case ORIENTATION_RIGHTBOT:
        return {true, true};
    case ORIENTATION_BOTLEFT:
    case ORIENTATION_LEFTBOT:
        return {true, false};
    default:
        return {};
    }
}

void copyRow(const uint32_t *from, uint32_t width, QImage::Format format, uchar *to)
{
    switch (format) {
    case QImage::Format_Mono: // colour 1 is white
        std::fill(to, to + (width + 7) / 8, uchar(0));
        for (uint32_t x = 0; x < width; ++x) {
            if (TIFFGetR(from[x]) >= 128)
                to[x / 8] |= uchar(0x80 >> (x % 8));
        }
        break;
    case QImage::Format_Grayscale8:
        for (uint32_t x = 0; x < width; ++x)
            *to++ = uchar(TIFFGetR(from[x]));
        break;
    case QImage::Format_RGBA8888_Premultiplied:
        for (uint32_t x = 0; x < width; ++x) {
            *to++ = uchar(TIFFGetR(from[x]));
            *to++ = uchar(TIFFGetG(from[x]));
            *to++ = uchar(TIFFGetB(from[x]));
            *to++ = uchar(TIFFGetA(from[x]));
        }
        break;
    default:
        for (uint32_t x = 0; x < width; ++x) {
            *to++ = uchar(TIFFGetR(from[x]));
            *to++ = uchar(TIFFGetG(from[x]));
            *to++ = uchar(TIFFGetB(from[x]));
        }
        break;
    }
}

QImage::Format formatOf(const TiffPageHeader &page)
{
    if (page.alpha)
        return QImage::Format_RGBA8888_Premultiplied;
    if (page.bilevel)
        return QImage::Format_Mono;
    return page.grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888;
}

// Bands of rows, upright, go to the sink.
void storeBand(const uint32_t *raster, uint32_t y, uint32_t rows, bool bottomUp, const QSize &page,
               QImage::Format format, PageSink &sink)
{
    const uint32_t width = uint32_t(page.width());
    // A bottom-up file's band arrives turned upright, for the rows counted
    // from the bottom.
    const uint32_t top = bottomUp ? uint32_t(page.height()) - y - rows : y;
    for (uint32_t r = 0; r < rows; ++r) {
        copyRow(raster + size_t(r) * width, width, format, sink.row(int(top + r)));
        sink.done(int(top + r));
    }
}

TIFF *openTiffForWriting(const QString &path, TiffMessages *messages)
{
    TIFFOpenOptions *options = tiffOptions(messages);
    TIFF *tiff = TIFFOpenExt(QFile::encodeName(path).constData(), "w", options);
    TIFFOpenOptionsFree(options);
    return tiff;
}

struct RgbaImageEnd
{
    TIFFRGBAImage *image;
    ~RgbaImageEnd() { TIFFRGBAImageEnd(image); }
};
} // namespace

struct TiffPageReader::Impl
{
    std::unique_ptr<QFile> file;
    DeviceSource source;
    QString name;
    TiffMessages messages;
    TIFF *tiff = nullptr;
    QVector<TiffPageHeader> pages;
    // What each page's JPEG strips cost; nothing for other pages.
    QVector<TiffJpegCost> jpegCosts;
    // Per page: why its strips' compressed data is refused (oversizedStrip).
    QVector<QString> oversized;
    PageNeed need = PageNeed::Whole;
    int current = -1; // the directory libtiff holds
    QString problem;  // why the file or the last page was refused

    ~Impl() { close(); }

    void close()
    {
        if (tiff)
            TIFFClose(tiff);
        tiff = nullptr;
        current = -1;
    }

    bool refuse(const QString &why)
    {
        KIV_LOG_ERROR("tiff {} refused: {}", name, why);
        problem = why;
        close();
        pages.clear();
        jpegCosts.clear();
        oversized.clear();
        return false;
    }

    // Opens libtiff on the source and reads every page header; notes when
    // the data must be mapped.
    //
    // What every page within the page bounds (the others are never decoded)
    // costs to decode must stay within what one file may ask to decode
    // (kMaxOperationBytes): that bounds the time its pixels take, whatever
    // its size on disk. A JPEG page costs more than its pixels where its
    // strips' scans make the decoder visit the blocks again (progressive and
    // arithmetic-coded data). Those visits are held, over the whole file,
    // to what one JPEG file may cost (kMaxJpegScanWork): however many strips
    // or pages share one small stream of many refining scans, the file adds
    // at most that to the time of its pixels. Real pages hold baseline
    // strips (libtiff and scanners write no other), which cost no such
    // visits; two progressive A3 pages at 600 dpi fit. Pages beyond the
    // budget are not walked: the file is refused for them.
    bool open()
    {
        pages.clear();
        jpegCosts.clear();
        oversized.clear();
        messages.errors = 0;
        messages.noMemory = false;
        messages.beyondLimit = false;
        const HeaderReading reading(source);
        if (!openHandle())
            return refuse(headerProblem(QStringLiteral("not a readable TIFF")));
        qint64 decodeBytes = 0;
        qint64 rescanLeft = kMaxJpegScanWork;
        for (;;) {
            pages.append(headerOf(tiff));
            source.mapWhole = source.mapWhole || needsMapping(tiff);
            const TiffPageHeader &page = pages.last();
            if (fitsPixelCap(page.size))
                decodeBytes += decodeCost(page.size, page.storedBytes);
            jpegCosts.append(TiffJpegCost());
            if (isJpegPage(tiff) && fitsPixelCap(page.size) && decodeBytes <= kMaxOperationBytes) {
                jpegCosts.last() = jpegStripCost(tiff, *source.device, name, rescanLeft);
                rescanLeft -= jpegCosts.last().rescanWork;
                if (rescanLeft < 0)
                    return refuse(QStringLiteral("the scans of its JPEG strips cost more than %1 coefficient "
                                                 "visits beyond one a block")
                                      .arg(kMaxJpegScanWork));
            }
            oversized.append(fitsPixelCap(page.size) ? oversizedStrip(tiff) : QString());
            if (TIFFLastDirectory(tiff))
                break;
            if (pages.size() >= kMaxPages)
                return refuse(QStringLiteral("more than %1 pages").arg(kMaxPages));
            if (!TIFFReadDirectory(tiff))
                return refuse(headerProblem(QStringLiteral("its chain of pages is broken")));
            ++current;
        }
        if (messages.errors > 0)
            return refuse(headerProblem(QStringLiteral("errors in its page headers")));
        if (source.headersTooLarge)
            KIV_LOG_WARN("tiff {}: tags beyond {} bytes of page headers were skipped", name, kMaxHeaderBytes);
        if (decodeBytes > kMaxOperationBytes)
            return refuse(QStringLiteral("its pages cost more than %1 bytes to decode in one conversion")
                              .arg(kMaxOperationBytes));
        return true;
    }

    // Why page `index`, decoded into the sink, is refused for its strips
    // (their compressed data, their JPEG data); nothing when it is not.
    QString stripRefusal(int index, const PageSink &sink) const
    {
        if (!oversized.at(index).isEmpty())
            return QStringLiteral("page %1 is refused: %2").arg(index + 1).arg(oversized.at(index));
        const TiffJpegCost &jpeg = jpegCosts.at(index);
        if (!jpeg.refusal.isEmpty())
            return QStringLiteral("page %1 is refused: %2").arg(index + 1).arg(jpeg.refusal);
        const qint64 held = jpeg.heldBytes + sink.pageBytes();
        if (jpeg.heldBytes == 0 || held <= jpegHoldBound(need))
            return QString();
        return QStringLiteral("page %1 is too large to read: its JPEG decoder would hold %2 bytes of it with the "
                              "page, beyond %3")
            .arg(index + 1)
            .arg(held)
            .arg(jpegHoldBound(need));
    }

    // Why the headers were refused: their size where that was the cause.
    QString headerProblem(const QString &otherwise) const
    {
        if (source.headersTooLarge)
            return QStringLiteral("its page headers (tags, strip or tile tables) take more than %1 bytes")
                .arg(kMaxHeaderBytes);
        if (messages.beyondLimit)
            return QStringLiteral("a tag or table of its page headers takes more than %1 bytes")
                .arg(kMaxTiffAllocation);
        return otherwise;
    }

    // libtiff on the source, at the first page.
    bool openHandle()
    {
        source.pos = 0;
        TIFFOpenOptions *options = tiffOptions(&messages);
        tiff = TIFFClientOpenExt(QFile::encodeName(name).constData(), "r", &source, readDevice, writeNothing,
                                 seekDevice, closeNothing, deviceSize, mapDevice, unmapDevice, options);
        TIFFOpenOptionsFree(options);
        current = tiff ? 0 : -1;
        return tiff != nullptr;
    }

    bool moveTo(int index)
    {
        // libtiff carries some of a page's settings over into the pages it
        // reads after it (the YCbCr subsampling a JPEG page fixed up), so a
        // page is always reached walking forward from the first: read again,
        // it decodes as it did the first time.
        const HeaderReading reading(source);
        if (index < current) {
            close();
            if (!openHandle())
                return false;
        }
        while (current < index) {
            if (!TIFFReadDirectory(tiff))
                return false;
            ++current;
        }
        return true;
    }

    // Decodes the current page into the sink; false when it is not as its
    // header says or libtiff reported an error.
    bool decode(const TiffPageHeader &page, PageSink &sink)
    {
        const int errorsBefore = messages.errors;
        char why[1024] = "";
        TIFFRGBAImage image{};
        if (!TIFFRGBAImageOK(tiff, why) || !TIFFRGBAImageBegin(&image, tiff, 1, why)) {
            KIV_LOG_ERROR("tiff {} page not readable: {}", name, why);
            return false;
        }
        const RgbaImageEnd end{&image};
        const bool grey = isGreyPhotometric(image.photometric) && image.alpha == 0;
        const bool bilevel = grey && image.bitspersample == 1;
        if (QSize(int(image.width), int(image.height)) != page.size || (image.alpha != 0) != page.alpha
            || grey != page.grey || bilevel != page.bilevel) {
            KIV_LOG_ERROR("tiff {} page not as its header says", name);
            return false;
        }
        image.req_orientation = ORIENTATION_TOPLEFT;
        const QImage::Format format = formatOf(page);
        const bool decoded = readsRowByRow(image) ? decodeRows(image, format, sink, errorsBefore)
                                                  : decodeStrips(image, format, sink, errorsBefore);
        return decoded && messages.errors == errorsBefore;
    }

    // Subsampled colour comes in blocks of rows, and planes stored apart in
    // strips of their own: those pages are read in whole strips. So are
    // old-style JPEG pages: libtiff's codec for them takes every read as a
    // whole strip and ends its decoder after the first row read alone.
    bool readsRowByRow(const TIFFRGBAImage &image) const
    {
        uint16_t compression = COMPRESSION_NONE;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
        return !TIFFIsTiled(tiff) && image.isContig && image.photometric != PHOTOMETRIC_YCBCR
               && compression != COMPRESSION_OJPEG && image.put.contig != nullptr;
    }

    // Rows are decoded one after the other, a band at a time, whatever the
    // strips hold: a page held in one strip costs a band, not the strip.
    bool decodeRows(TIFFRGBAImage &image, QImage::Format format, PageSink &sink, int errorsBefore)
    {
        const tmsize_t lineBytes = TIFFScanlineSize(tiff);
        if (lineBytes <= 0)
            return false;
        const Flips flips = flipsOf(image.orientation);
        if (format == QImage::Format_Mono && image.samplesperpixel == 1 && !flips.horizontal)
            return decodeBilevelRows(image, sink, lineBytes, flips.vertical, errorsBefore);
        const QSize size(int(image.width), int(image.height));
        // A row's samples are as wide as the header says (many samples of
        // many bits make a narrow page's row megabytes long): the band is
        // held to the band memory, and a row that alone exceeds it refused.
        const qint64 rowCost = qint64(lineBytes) + qint64(image.width) * qint64(sizeof(uint32_t));
        if (rowCost > kMaxRowBandBytes) {
            KIV_LOG_ERROR("tiff {} page refused: a row of its samples is too large to decode", name);
            return false;
        }
        const uint32_t band = std::min({kBandRows, image.height, uint32_t(kMaxRowBandBytes / rowCost)});
        std::vector<uint8_t> lines(size_t(lineBytes) * band);
        std::vector<uint32_t> raster(size_t(image.width) * band);
        for (uint32_t y = 0; y < image.height; y += band) {
            const uint32_t rows = std::min(band, image.height - y);
            for (uint32_t r = 0; r < rows; ++r) {
                if (TIFFReadScanline(tiff, lines.data() + size_t(r) * size_t(lineBytes), y + r, 0) < 0
                    || messages.errors != errorsBefore)
                    return false;
            }
            // Upright as libtiff's own band reading puts it: a bottom-up
            // band from its last row upwards.
            uint32_t *first = raster.data() + (flips.vertical ? size_t(rows - 1) * image.width : 0);
            const int32_t toskew = flips.vertical ? -int32_t(2 * image.width) : 0;
            image.put.contig(&image, first, 0, y, image.width, rows, 0, toskew, lines.data());
            for (uint32_t r = 0; flips.horizontal && r < rows; ++r) {
                uint32_t *row = raster.data() + size_t(r) * image.width;
                std::reverse(row, row + image.width);
            }
            storeBand(raster.data(), y, rows, flips.vertical, size, format, sink);
        }
        return true;
    }

    // A bilevel row is already the page's row, one bit a pixel; white is
    // 1 in the page.
    bool decodeBilevelRows(const TIFFRGBAImage &image, PageSink &sink, tmsize_t lineBytes, bool bottomUp,
                           int errorsBefore)
    {
        if (lineBytes > sink.rowBytes())
            return false;
        const bool inverted = image.photometric == PHOTOMETRIC_MINISWHITE;
        for (uint32_t y = 0; y < image.height; ++y) {
            const uint32_t upright = bottomUp ? image.height - 1 - y : y;
            uchar *row = sink.row(int(upright));
            if (TIFFReadScanline(tiff, row, y, 0) < 0 || messages.errors != errorsBefore)
                return false;
            if (inverted)
                std::transform(row, row + lineBytes, row, [](uchar bits) { return uchar(~bits); });
            sink.done(int(upright));
        }
        return true;
    }

    bool decodeStrips(TIFFRGBAImage &image, QImage::Format format, PageSink &sink, int errorsBefore)
    {
        const uint32_t band = stripBandRows(tiff, image.height);
        if (stripBandBytes(tiff, image, band) > kMaxBandBytes) {
            KIV_LOG_ERROR("tiff {} page refused: its strips or tiles are too large to decode in bands", name);
            return false;
        }
        const QSize size(int(image.width), int(image.height));
        const bool bottomUp = flipsOf(image.orientation).vertical;
        std::vector<uint32_t> raster(size_t(image.width) * band);
        for (uint32_t y = 0; y < image.height; y += band) {
            const uint32_t rows = std::min(band, image.height - y);
            image.row_offset = int(y);
            image.col_offset = 0;
            if (!TIFFRGBAImageGet(&image, raster.data(), image.width, rows) || messages.errors != errorsBefore)
                return false;
            storeBand(raster.data(), y, rows, bottomUp, size, format, sink);
        }
        return true;
    }
};

TiffPageReader::TiffPageReader(const QString &path) : d(std::make_unique<Impl>())
{
    d->file = std::make_unique<QFile>(path);
    d->source.device = d->file.get();
    d->name = path;
}

TiffPageReader::TiffPageReader(QIODevice *device) : d(std::make_unique<Impl>())
{
    d->source.device = device;
    d->name = QStringLiteral("(data)");
}

TiffPageReader::~TiffPageReader() = default;

bool TiffPageReader::open()
{
    if (d->tiff)
        return true;
    if (d->file && !d->file->isOpen() && !d->file->open(QIODevice::ReadOnly))
        return d->refuse(d->file->errorString());
    d->source.mapWhole = false;
    if (!d->open())
        return false;
    if (d->source.mapWhole) {
        d->close();
        if (!d->open())
            return false;
    }
    return true;
}

void TiffPageReader::setPageNeed(PageNeed need)
{
    d->need = need;
}

const QVector<TiffPageHeader> &TiffPageReader::pages() const
{
    return d->pages;
}

qint64 TiffPageReader::jpegHeldBytes(int index) const
{
    return index >= 0 && index < d->jpegCosts.size() ? d->jpegCosts.at(index).heldBytes : 0;
}

QImage::Format TiffPageReader::pageFormat(int index) const
{
    return formatOf(d->pages.value(index));
}

bool TiffPageReader::decodePage(int index, PageSink &sink)
{
    d->messages.noMemory = false;
    d->messages.beyondLimit = false;
    if (!d->tiff || index < 0 || index >= d->pages.size())
        return false;
    const TiffPageHeader &page = d->pages.at(index);
    if (!fitsPixelCap(page.size)) {
        d->problem = QStringLiteral("page %1 of %2 x %3 pixels is beyond the page cap of %4 pixels")
                         .arg(index + 1)
                         .arg(page.size.width())
                         .arg(page.size.height())
                         .arg(kMaxPagePixels);
        KIV_LOG_ERROR("tiff {}: {}", d->name, d->problem);
        return false;
    }
    d->problem = d->stripRefusal(index, sink);
    if (!d->problem.isEmpty()) {
        KIV_LOG_ERROR("tiff {}: {}", d->name, d->problem);
        return false;
    }
    const int errorsBefore = d->messages.errors;
    if (!d->moveTo(index) || d->messages.errors != errorsBefore) {
        d->problem = QStringLiteral("page %1 cannot be found again").arg(index + 1);
        KIV_LOG_ERROR("tiff {}: {}", d->name, d->problem);
        return false;
    }
    if (!sink.isValid() || !d->decode(page, sink)) {
        d->messages.noMemory = d->messages.noMemory || sink.outOfMemory();
        if (d->messages.noMemory)
            d->problem = QStringLiteral("page %1 does not decode: out of memory").arg(index + 1);
        else if (d->messages.beyondLimit)
            d->problem = QStringLiteral("page %1 does not decode: libtiff would allocate more than %2 bytes at once")
                             .arg(index + 1)
                             .arg(kMaxTiffAllocation);
        else
            d->problem = QStringLiteral("page %1 does not decode").arg(index + 1);
        return false;
    }
    return true;
}

QImage TiffPageReader::readPage(int index, int factor, bool onWhite)
{
    const QImage::Format format = pageFormat(index);
    const QImage::Format kept = onWhite && format == QImage::Format_RGBA8888_Premultiplied ? QImage::Format_RGB888 : format;
    const QSize size = d->pages.value(index).size;
    if (size.isEmpty())
        return QImage();
    PageSink sink(size, format, kept, factor, onWhite);
    if (!decodePage(index, sink))
        return QImage();
    QImage page = sink.result();
    if (page.isNull() && sink.outOfMemory()) {
        d->messages.noMemory = true;
        d->problem = QStringLiteral("page %1 does not decode: out of memory").arg(index + 1);
    }
    return page;
}

bool TiffPageReader::outOfMemory() const
{
    return d->messages.noMemory;
}

QString TiffPageReader::error() const
{
    return d->problem;
}

bool isTiffContent(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    return head == QByteArray("II*\0", 4) || head == QByteArray("MM\0*", 4) || head == QByteArray("II+\0", 4)
           || head == QByteArray("MM\0+", 4);
}

struct TiffPageWriter::Impl
{
    QString path;
    TiffMessages messages;
    TIFF *tiff = nullptr;
    bool failed = false;
};

TiffPageWriter::TiffPageWriter(const QString &path) : d(std::make_unique<Impl>())
{
    d->path = path;
}

TiffPageWriter::~TiffPageWriter()
{
    if (d->tiff)
        TIFFClose(d->tiff);
}

bool TiffPageWriter::open()
{
    d->tiff = openTiffForWriting(d->path, &d->messages);
    return d->tiff != nullptr;
}

bool TiffPageWriter::addPage(const cv::Mat &page, const TiffPageHeader &resolution)
{
    TIFF *tiff = d->tiff;
    const int channels = page.channels();
    if (!tiff || d->failed || page.depth() != CV_8U || (channels != 1 && channels != 3 && channels != 4)) {
        d->failed = true;
        return false;
    }
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(page.cols));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(page.rows));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(channels));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, channels == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    if (channels == 4) {
        const uint16_t extra[] = {EXTRASAMPLE_ASSOCALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), extra);
    }
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    if (resolution.hasResolution) {
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, resolution.xResolution);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, resolution.yResolution);
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, uint16_t(resolution.resolutionUnit));
    }

    // Rows go out as they are: libtiff may encode in place, so from a copy.
    std::vector<uchar> line(size_t(page.cols) * channels);
    for (int y = 0; y < page.rows; ++y) {
        const uchar *src = page.ptr<uchar>(y);
        std::copy(src, src + line.size(), line.begin());
        if (TIFFWriteScanline(tiff, line.data(), uint32_t(y), 0) < 0) {
            d->failed = true;
            return false;
        }
    }
    if (!TIFFWriteDirectory(tiff)) {
        d->failed = true;
        return false;
    }
    return true;
}

bool TiffPageWriter::close()
{
    if (!d->tiff)
        return false;
    const bool flushed = TIFFFlush(d->tiff) != 0;
    TIFFClose(d->tiff);
    d->tiff = nullptr;
    return flushed && !d->failed && d->messages.errors == 0;
}

} // namespace picconv
