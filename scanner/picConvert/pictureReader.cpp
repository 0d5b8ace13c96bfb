#include "pictureReader.h"

#include "common/kivLog.h"
#include "jpegGate.h"
#include "pageLimits.h"
#include "pageSink.h"
#include "pageTurn.h"
#include "pictureReaderImpl.h"
#include "pngDecoder.h"
#include "rowReducer.h"
#include "webpDecoder.h"

#include <QFile>
#include <QImageReader>
#include <opencv2/core.hpp>

#include <cmath>
#include <new>

namespace picconv {

namespace {
// The most a reducing path reduces a JPEG page of a TIFF to make room for
// what its decoder keeps: beyond, the page is a sliver of what it holds.
constexpr int kMaxTiffJpegReduction = 16;

QString memoryRefusal()
{
    return QStringLiteral("it does not decode: out of memory");
}

// Bytes of a picture of `size` in Qt's `format`, as QImage lays it out.
qint64 qtPictureBytes(const QSize &size, QImage::Format format)
{
    const qint64 bits = QImage::toPixelFormat(format).bitsPerPixel();
    return ((qint64(size.width()) * bits + 31) / 32) * 4 * size.height();
}

// What decoding a page whole holds at once: the decoder's own picture of it
// and the page a caller gets from it at full size, in the rows' format (the
// rows are converted one at a time, so no third copy is made).
qint64 wholeDecodeBytes(qint64 decoderBytes, const QSize &size, QImage::Format rows)
{
    return decoderBytes + qint64(size.height()) * pageRowBytes(size.width(), rows);
}

// Why a decode that holds `bytes` at once, the page with it, is refused;
// nothing when it is within the bound.
QString wholeDecodeRefusal(qint64 bytes)
{
    if (bytes <= kMaxWholeDecodeBytes)
        return QString();
    return tooLargeToRead(QStringLiteral("its decoder would hold %1 bytes of it with the page, beyond %2")
                              .arg(bytes)
                              .arg(kMaxWholeDecodeBytes));
}

// A 1-bit BMP whose two colours are grey. The colour table follows the info
// header: 3 bytes an entry after the old core header, 4 after the others.
bool bmpColoursAreGrey(const QByteArray &head)
{
    if (head.size() < 18)
        return false;
    const int infoSize = uchar(head[14]) | (uchar(head[15]) << 8);
    const int entry = infoSize == 12 ? 3 : 4;
    const int at = 14 + infoSize;
    if (head.size() < at + 2 * entry)
        return false;
    for (int i = 0; i < 2; ++i) {
        const char *bgr = head.constData() + at + i * entry;
        if (bgr[0] != bgr[1] || bgr[1] != bgr[2])
            return false;
    }
    return true;
}
} // namespace

bool PictureReader::Impl::refuse(const QString &why)
{
    problem = why;
    tooLarge = isTooLargeToRead(why);
    KIV_LOG_ERROR("{}: refused before decoding: {}", path, why);
    return false;
}

void PictureReader::Impl::fail(const QString &why, bool memory)
{
    noMemory = memory;
    tooLarge = isTooLargeToRead(why);
    problem = memory && !why.contains(QLatin1String("out of memory")) ? memoryRefusal() : why;
    KIV_LOG_ERROR("{}: {}", path, problem);
}

void PictureReader::Impl::failOnException(std::exception_ptr thrown)
{
    try {
        std::rethrow_exception(thrown);
    } catch (const std::bad_alloc &) {
        fail(memoryRefusal(), true);
    } catch (const cv::Exception &ex) {
        fail(QStringLiteral("it does not decode: %1").arg(QString::fromStdString(ex.what())),
             ex.code == cv::Error::StsNoMem);
    } catch (const std::exception &ex) {
        fail(QStringLiteral("it does not decode: %1").arg(QString::fromStdString(ex.what())));
    } catch (...) {
        fail(QStringLiteral("it does not decode"));
    }
}

bool PictureReader::Impl::withinWholeDecode(qint64 bytes)
{
    const QString beyond = wholeDecodeRefusal(bytes);
    return beyond.isEmpty() || refuse(beyond);
}

QString PictureReader::Impl::capRefusal(int index) const
{
    const QSize size = sizes.value(index);
    const QString enlarged = enlarge > 1 ? QStringLiteral(" enlarged %1 times").arg(enlarge) : QString();
    return QStringLiteral("%1 x %2 pixels%3 beyond the page cap of %4 pixels, %5 a side")
        .arg(size.width())
        .arg(size.height())
        .arg(enlarged)
        .arg(kMaxPagePixels)
        .arg(kMaxPageSide);
}

bool PictureReader::Impl::openTiff()
{
    tiff = std::make_unique<TiffPageReader>(path);
    tiff->setPageNeed(need);
    if (!tiff->open()) {
        noMemory = tiff->outOfMemory();
        return refuse(tiff->error());
    }
    for (const TiffPageHeader &page : tiff->pages()) {
        sizes.append(page.size);
        forms.append({page.grey, page.bilevel, page.alpha, page.storedBytes});
    }
    return true;
}

bool PictureReader::Impl::openJpeg(QFile &file)
{
    file.seek(0);
    const JpegVerdict verdict = judgeJpeg(file, path, enlarge);
    jpeg = verdict.structure;
    if (verdict.refused())
        return refuse(verdict.refusal);
    // What no reduction can read, or what would take too long.
    const QString cost = jpegCostRefusal(jpeg);
    if (!cost.isEmpty())
        return refuse(cost);
    sizes.append(QSize(jpeg.width, jpeg.height));
    forms.append({jpeg.components == 1, false, false, qMax(1, jpeg.components)});
    return true;
}

QString PictureReader::Impl::holdRefusal(qint64 bytes) const
{
    return wholeDecodeRefusal(bytes);
}

QString PictureReader::Impl::jpegHoldRefusal(qint64 pageBytes) const
{
    if (!jpeg.keepsCoefficients())
        return QString();
    const qint64 held = jpeg.coefficientBytes() + pageBytes;
    if (held <= jpegHoldBound(need))
        return QString();
    return tooLargeToRead(QStringLiteral("its JPEG decoder would hold %1 bytes of it with the page, beyond %2")
                              .arg(held)
                              .arg(jpegHoldBound(need)));
}

int PictureReader::Impl::readFactor(int index, int factor) const
{
    factor = qMax(1, factor);
    if (need != PageNeed::Reduced)
        return factor;
    if (kind == PictureKind::Jpeg && index == 0) {
        // The gate let the picture in only when it fits at libjpeg's
        // largest reduction; a factor beyond that reduces the page further
        // still.
        while (factor < kLargestJpegReduction && jpegHeldBytes(jpeg, factor) > jpegHoldBound(need))
            ++factor;
    } else if (tiff && tiff->jpegHeldBytes(index) > 0) {
        // libtiff decodes a JPEG strip at full size: only the page the rows
        // go into shrinks, counted at 3 bytes a pixel (4 with alpha), the
        // most a path takes it in.
        const qint64 held = tiff->jpegHeldBytes(index);
        const QSize size = sizes.value(index);
        const qint64 pixelBytes = forms.value(index).alpha ? 4 : 3;
        const auto page = [&](int f) {
            const QSize reduced = f > 1 ? RowReducer::reducedSize(size, f) : size;
            return qint64(reduced.width()) * reduced.height() * pixelBytes;
        };
        while (factor < kMaxTiffJpegReduction && held + page(factor) > jpegHoldBound(need))
            ++factor;
    }
    return factor;
}

bool PictureReader::Impl::openOther(const QByteArray &head)
{
    const QSize size = storedSize(kind, head);
    if (size.isEmpty())
        return refuse(QStringLiteral("its %1 header is damaged or cut off").arg(kindName(kind)));
    sizes.append(size);
    if (!fitsPixelCap(size, enlarge))
        return refuse(capRefusal(0));
    switch (kind) {
    case PictureKind::Png:
        return openPng();
    case PictureKind::Webp:
        return openWebp();
    default:
        return openWithQt(head);
    }
}

// The decoder reads the header as well: it must see the size the header
// check saw, since a decoder that reads another size would allocate what
// was never checked.
bool PictureReader::Impl::openPng()
{
    PngDecoder png(path);
    if (!png.readHeader()) {
        noMemory = png.outOfMemory();
        return refuse(png.error());
    }
    const PngHeader &header = png.header();
    if (header.size != sizes.value(0))
        return refuse(QStringLiteral("the decoder reads another size than its header gives"));
    if (header.interlaced
        && !withinWholeDecode(wholeDecodeBytes(qtPictureBytes(header.size, header.format), header.size, header.format)))
        return false;
    decodedFormat = header.format;
    const bool grey = header.format == QImage::Format_Mono || header.format == QImage::Format_Grayscale8;
    forms.append({grey, header.format == QImage::Format_Mono, header.format == QImage::Format_RGBA8888,
                  header.storedBytes});
    return true;
}

bool PictureReader::Impl::openWebp()
{
    WebpDecoder webp(path);
    if (!webp.readHeader()) {
        noMemory = webp.outOfMemory();
        return refuse(webp.error());
    }
    const WebpHeader &header = webp.header();
    if (header.size != sizes.value(0))
        return refuse(QStringLiteral("the decoder reads another size than its header gives"));
    const QImage::Format rows = header.alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888;
    // A lossy picture is decoded a band at a time: what it holds with the
    // page is judged when the page's size is known.
    if ((header.lossless || header.alpha) && !withinWholeDecode(wholeDecodeBytes(webp.heldBytes(), header.size, rows)))
        return false;
    forms.append({false, false, header.alpha, header.lossless || header.alpha ? 4 : 3});
    return true;
}

bool PictureReader::Impl::openWithQt(const QByteArray &head)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (reader.size() != sizes.value(0))
        return refuse(QStringLiteral("the decoder reads another size than its header gives"));
    decodedFormat = reader.imageFormat();
    if (decodedFormat == QImage::Format_Invalid)
        return refuse(QStringLiteral("its decoder cannot tell the form of its pixels"));
    const bool mono = decodedFormat == QImage::Format_Mono || decodedFormat == QImage::Format_MonoLSB;
    const bool grey = decodedFormat == QImage::Format_Grayscale8 || decodedFormat == QImage::Format_Grayscale16
                      || (mono && (kind == PictureKind::Pnm || bmpColoursAreGrey(head)));
    const bool alpha = QImage::toPixelFormat(decodedFormat).alphaUsage() == QPixelFormat::UsesAlpha;
    forms.append({grey, false, alpha, qMax(1, QImage::toPixelFormat(decodedFormat).bitsPerPixel() / 8)});
    const QSize size = sizes.value(0);
    return withinWholeDecode(wholeDecodeBytes(qtPictureBytes(size, decodedFormat), size, rowFormat(0)));
}

PictureReader::PictureReader(const QString &path) : d(std::make_unique<Impl>())
{
    d->path = path;
}

PictureReader::~PictureReader() = default;

void PictureReader::setPageNeed(PageNeed need)
{
    d->need = need;
    if (d->tiff)
        d->tiff->setPageNeed(need);
}

bool PictureReader::open(int enlarge)
{
    d->sizes.clear();
    d->forms.clear();
    d->tiff.reset();
    d->jpeg = JpegStructure();
    d->problem.clear();
    d->noMemory = false;
    d->tooLarge = false;
    d->kind = PictureKind::Unknown;
    d->decodedFormat = QImage::Format_Invalid;
    d->enlarge = enlarge;
    d->opened = false;
    if (enlarge < 1)
        return d->refuse(QStringLiteral("no enlargement by %1").arg(enlarge));
    d->opened = d->guarded([this] {
        QFile file(d->path);
        if (!file.open(QIODevice::ReadOnly))
            return d->refuse(file.errorString());
        const QByteArray head = file.read(kPictureHeadBytes);
        d->kind = kindOfContent(head);
        switch (d->kind) {
        case PictureKind::Unknown:
            return d->refuse(QStringLiteral("it is no picture of a kind the program reads"));
        case PictureKind::Tiff:
            file.close();
            return d->openTiff();
        case PictureKind::Jpeg:
            return d->openJpeg(file);
        default:
            return d->openOther(head);
        }
    });
    return d->opened;
}

QString PictureReader::refusal() const
{
    return d->problem;
}

bool PictureReader::memoryFailure() const
{
    return d->noMemory;
}

bool PictureReader::tooLarge() const
{
    return d->tooLarge;
}

int PictureReader::readFactor(int index, int factor) const
{
    return d->readFactor(index, factor);
}

const QString &PictureReader::path() const
{
    return d->path;
}

PictureKind PictureReader::kind() const
{
    return d->kind;
}

int PictureReader::pageCount() const
{
    return d->opened ? d->sizes.size() : 0;
}

QSize PictureReader::pageSize(int index) const
{
    return d->sizes.value(index);
}

QSize PictureReader::uprightSize(int index) const
{
    const QSize stored = pageSize(index);
    return PageTurn(orientation()).upright(stored);
}

int PictureReader::orientation() const
{
    return d->kind == PictureKind::Jpeg ? PageTurn(d->jpeg.orientation).orientation() : 1;
}

bool PictureReader::pageFits(int index) const
{
    return index >= 0 && index < pageCount() && fitsPixelCap(d->sizes.at(index), d->enlarge);
}

PictureReader::PageForm PictureReader::pageForm(int index) const
{
    return d->forms.value(index);
}

const JpegStructure &PictureReader::jpeg() const
{
    return d->jpeg;
}

TiffPageReader *PictureReader::tiff()
{
    return d->tiff.get();
}

QImage PictureReader::readImage(int index, int factor, Alpha alpha)
{
    d->noMemory = false;
    d->tooLarge = false;
    factor = d->readFactor(index, factor);
    if (index < 0 || index >= pageCount()) {
        if (d->problem.isEmpty())
            d->problem = QStringLiteral("it has no page %1").arg(index + 1);
        return QImage();
    }
    if (!pageFits(index)) {
        d->problem = d->capRefusal(index);
        d->tooLarge = true;
        KIV_LOG_ERROR("{}: page {} refused: {}", d->path, index + 1, d->problem);
        return QImage();
    }
    d->problem.clear();
    const bool onWhite = alpha == Alpha::OnWhite;
    return d->guarded([&] {
        // Qt's picture of a BMP or PNM file is the page.
        const bool qtPicture = d->kind == PictureKind::Bmp || d->kind == PictureKind::Pnm;
        if (qtPicture && factor <= 1 && !onWhite)
            return d->readWithQt();
        const auto kept = [onWhite](QImage::Format rows) {
            const bool alphaRows = rows == QImage::Format_RGBA8888 || rows == QImage::Format_RGBA8888_Premultiplied;
            return onWhite && alphaRows ? QImage::Format_RGB888 : rows;
        };
        return d->decode(index, factor, kept, onWhite, nullptr);
    });
}

void PictureReader::noteProblem(const QString &why)
{
    d->problem = why;
    if (!why.isEmpty())
        KIV_LOG_ERROR("{}: {}", d->path, why);
}

QImage readPicture(const QString &path)
{
    PictureReader reader(path);
    return reader.open() ? reader.readImage(0) : QImage();
}

int reductionToFit(const QSize &size, qint64 pixels)
{
    if (size.isEmpty() || pixels < 1)
        return 1;
    int factor = qMax(1, int(std::floor(std::sqrt(double(size.width()) * size.height() / double(pixels)))));
    while (qint64(size.width() / factor) * (size.height() / factor) > pixels)
        ++factor;
    return factor;
}

} // namespace picconv
