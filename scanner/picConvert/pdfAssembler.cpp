/*
 * Builds a PDF with one picture per page using qpdf, and writes it to a file. Each page's image
 * stream gets a callback instead of data, and qpdf calls it only during write(), so the pictures
 * are read then rather than held. A JPEG page copies its file's bytes unchanged as a DCTDecode
 * stream and makes the picture upright through the content's matrix. A pixel page loads its
 * picture at write time and encodes its rows, each pixel repeated `repeat` times: Flate for grey
 * or black-and-white, DCT for colour. Pages are added first, then write() sends everything through
 * FileSink, which records the system's write errors; a callback that cannot produce its page sets
 * `failed` and throws.
 */
#include "pdfAssembler.h"

#include "dctRowPipeline.h"
#include "jpegOutput.h"
#include "jpegStructure.h"
#include "pageTurn.h"
#include "common/kivLog.h"

#include <QFile>
#include <QPainter>

#include <qpdf/Pipeline.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFSystemError.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace picconv {

namespace {
// Size of each read from a JPEG file while its bytes are copied into the stream.
constexpr int kCopyChunk = 1 << 16;
// The quality a PDF printer engine commonly uses for colour pictures.
constexpr int kDctQuality = 94;

// The fixed 'f' format never gives exponent notation, which PDF numbers do not allow.
QString number(double value)
{
    return QString::number(value, 'f', 4);
}

// The content's matrix that draws a picture's unit square into `where`
// (PDF space), its stored data turned as `turn` asks, so that it shows
// upright and its data goes in unchanged.
QString drawingMatrix(const QRectF &where, const PageTurn &turn)
{
    const double w = where.width();
    const double h = where.height();
    const double left = where.left();
    // In PDF space y grows upwards, so the rectangle's smallest y, QRectF's top(), is the bottom
    // edge.
    const double bottom = where.top();
    struct
    {
        double a, b, c, d, e, f;
    } m{w, 0, 0, h, left, bottom};
    // For 5 to 8 the matrix swaps the unit square's axes, so the stored width runs along the
    // upright height. Example: orientation 2 with `where` 100 wide at left 10 gives a = -100, e =
    // 110, so u = 0 lands at x = 110 and u = 1 at x = 10, mirrored across.
    switch (turn.orientation()) {
    case 2:
        m = {-w, 0, 0, h, left + w, bottom};
        break;
    case 3:
        m = {-w, 0, 0, -h, left + w, bottom + h};
        break;
    case 4:
        m = {w, 0, 0, -h, left, bottom + h};
        break;
    case 5:
        m = {0, -h, -w, 0, left + w, bottom + h};
        break;
    case 6:
        m = {0, -h, w, 0, left, bottom + h};
        break;
    case 7:
        m = {0, h, w, 0, left, bottom};
        break;
    case 8:
        m = {0, h, -w, 0, left + w, bottom};
        break;
    default:
        break;
    }
    return QStringLiteral("%1 %2 %3 %4 %5 %6").arg(number(m.a), number(m.b), number(m.c), number(m.d), number(m.e),
                                                      number(m.f));
}

// Whether rows of this picture can be taken as they are, or converted one
// pixel at a time.
bool rowsReadable(const QImage &image, bool gray)
{
    // Each case here is one that copyRow handles directly: Grayscale8 only for grey output, RGB888
    // only for colour, RGB32 read as QRgb.
    switch (image.format()) {
    case QImage::Format_RGB32:
        return true;
    case QImage::Format_Grayscale8:
        return gray;
    case QImage::Format_RGB888:
        return !gray;
    // Mono is read bit by bit through its two-colour table.
    case QImage::Format_Mono: // a row of a black-and-white page is an eighth of its grey row
        return !image.hasAlphaChannel();
    default:
        return false;
    }
}

// The picture in a form whose rows can be read; transparency lies on white
// paper.
QImage readableRows(const QImage &image, bool gray)
{
    // Pictures already readable are returned without any copy or conversion.
    if (rowsReadable(image, gray))
        return image;
    QImage base = image;
    // Alpha is flattened by painting onto a white RGB32 image, which is then readable whatever
    // `gray` is.
    if (image.hasAlphaChannel()) {
        base = QImage(image.size(), QImage::Format_RGB32);
        base.fill(Qt::white);
        QPainter painter(&base);
        painter.drawImage(0, 0, image);
        painter.end();
    }
    if (rowsReadable(base, gray))
        return base;
    // Only formats without alpha that rowsReadable refuses reach this conversion.
    return base.convertToFormat(gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
}

// Row y as 8-bit grey or RGB samples.
void copyRow(const QImage &image, int y, bool gray, unsigned char *out)
{
    const uchar *line = image.constScanLine(y);
    // The bytes are copied directly, which relies on readableRows giving Grayscale8 only when gray
    // and RGB888 only when not.
    if (image.format() == QImage::Format_RGB888 || image.format() == QImage::Format_Grayscale8) {
        std::copy(line, line + image.width() * (gray ? 1 : 3), out);
        return;
    }
    const auto put = [gray, &out](QRgb p) {
        if (gray) {
            *out++ = static_cast<unsigned char>(qGray(p));
        } else {
            *out++ = static_cast<unsigned char>(qRed(p));
            *out++ = static_cast<unsigned char>(qGreen(p));
            *out++ = static_cast<unsigned char>(qBlue(p));
        }
    };
    // Bits are most significant first: pixel x = 10 is bit 5 of byte 1.
    if (image.format() == QImage::Format_Mono) {
        const QRgb colours[2] = {image.color(0), image.color(1)};
        for (int x = 0; x < image.width(); ++x)
            put(colours[(line[x / 8] >> (7 - x % 8)) & 1]);
        return;
    }
    const auto *pixels = reinterpret_cast<const QRgb *>(line);
    for (int x = 0; x < image.width(); ++x)
        put(pixels[x]);
}

// Row y of a black-and-white picture as 1-bit samples (0 black), every
// pixel repeated `repeat` times.
void copyBilevelRow(const QImage &image, int y, int repeat, unsigned char *out)
{
    const uchar *line = image.constScanLine(y);
    const int width = image.width();
    // Qt's packed bits are copied directly; isBlackAndWhite has made bit 1 white, which is also
    // what 1-bit DeviceGray uses.
    if (repeat == 1) {
        std::copy(line, line + (width + 7) / 8, out);
        return;
    }
    // The row is cleared first because only set bits are ORed in. Example with repeat 3: a white
    // pixel at x = 2 sets bits 6, 7 and 8, that is 0x02 and 0x01 of byte 0 and 0x80 of byte 1.
    std::fill(out, out + (width * repeat + 7) / 8, 0);
    for (int x = 0, to = 0; x < width; ++x, to += repeat) {
        if (line[x / 8] & (0x80 >> (x % 8))) {
            for (int r = to; r < to + repeat; ++r)
                out[r / 8] |= static_cast<unsigned char>(0x80 >> (r % 8));
        }
    }
}

bool isBlackAndWhite(const QImage &image)
{
    return image.format() == QImage::Format_Mono && image.colorCount() == 2 && image.color(0) == qRgb(0, 0, 0)
           && image.color(1) == qRgb(255, 255, 255);
}

// Without smoothing: every pixel repeated across; `out` holds the repeats.
void repeatPixels(const std::vector<unsigned char> &source, int pixels, int channels, int repeat,
                  std::vector<unsigned char> &out)
{
    // `out` must hold pixels × repeat × channels bytes; writeRows sizes it from the enlarged
    // width.
    unsigned char *dst = out.data();
    const unsigned char *src = source.data();
    for (int x = 0; x < pixels; ++x) {
        for (int r = 0; r < repeat; ++r) {
            std::copy(src, src + channels, dst);
            dst += channels;
        }
        src += channels;
    }
}

[[noreturn]] void fail(bool &failed, const std::string &why)
{
    // `failed` is set before throwing, so write() can afterwards tell that a page failed, whatever
    // exception reaches it.
    failed = true;
    throw std::runtime_error(why);
}

// The picture's rows as the image stream's samples, every row repeated.
void writeRows(const PixelPicture &picture, const QImage &loaded, int width, int height, Pipeline *out)
{
    const int repeat = picture.repeat;
    // `width` and `height` are already enlarged, so each loaded row is expanded once and then
    // written `repeat` times to fill the enlarged height.
    if (picture.bilevel) {
        Pl_Flate encoder("flate", out, Pl_Flate::a_deflate);
        std::vector<unsigned char> line((static_cast<size_t>(width) + 7) / 8);
        for (int y = 0; y < loaded.height(); ++y) {
            copyBilevelRow(loaded, y, repeat, line.data());
            for (int r = 0; r < repeat; ++r)
                encoder.write(line.data(), line.size());
        }
        encoder.finish();
        return;
    }
    // Colour goes through DctRowPipeline, which is given the enlarged size and kDctQuality,
    // because the stream's filter is DCTDecode.
    const QImage rows = readableRows(loaded, picture.gray);
    const int channels = picture.gray ? 1 : 3;
    std::unique_ptr<Pipeline> encoder;
    if (picture.gray)
        encoder = std::make_unique<Pl_Flate>("flate", out, Pl_Flate::a_deflate);
    else
        encoder = std::make_unique<DctRowPipeline>(out, width, height, channels, kDctQuality);
    std::vector<unsigned char> source(static_cast<size_t>(rows.width()) * channels);
    // The enlarged row buffer is allocated only when pixels are repeated.
    std::vector<unsigned char> enlarged(repeat > 1 ? static_cast<size_t>(width) * channels : 0);
    for (int y = 0; y < rows.height(); ++y) {
        copyRow(rows, y, picture.gray, source.data());
        if (repeat > 1)
            repeatPixels(source, rows.width(), channels, repeat, enlarged);
        const std::vector<unsigned char> &line = repeat > 1 ? enlarged : source;
        for (int r = 0; r < repeat; ++r)
            encoder->write(line.data(), line.size());
    }
    encoder->finish();
}

// The document's file, written in blocks with every write checked: a write
// the system refuses (a full disk) is remembered with the system's reason,
// where a buffered stream would pass it over. The writer finishes its
// pipelines in destructors, so nothing is thrown from here: after the first
// refusal the rest of the document is dropped, and the caller asks error().
class FileSink : public Pipeline
{
public:
    // Reserving a whole block up front means inserting into it never reallocates.
    FileSink(const char *name, int fd) : Pipeline(name, nullptr), fd(fd) { block.reserve(kBlockBytes); }

    void write(unsigned char const *data, size_t len) override
    {
        // Once a write has failed, the loop stops taking data, so the rest of the document is
        // dropped.
        while (len > 0 && failure == 0) {
            const size_t take = std::min(len, kBlockBytes - block.size());
            block.insert(block.end(), data, data + take);
            data += take;
            len -= take;
            // A full block is sent at once; finish() sends the partial last one.
            if (block.size() == kBlockBytes)
                drain();
        }
    }
    void finish() override { drain(); }
    // errno of the write the system refused; 0 while every byte went out.
    int error() const { return failure; }

private:
    static constexpr size_t kBlockBytes = 64 * 1024;

    void drain()
    {
        const unsigned char *p = block.data();
        size_t left = failure == 0 ? block.size() : 0;
        while (left > 0) {
            // An interrupted write is retried, and a partial write continues from where it
            // stopped.
            const ssize_t n = ::write(fd, p, left);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // A write that takes nothing without an error: the disk is full.
                failure = n < 0 ? errno : ENOSPC;
                break;
            }
            p += n;
            left -= size_t(n);
        }
        // The block is emptied even after a failure, so later writes do not pile up in memory.
        block.clear();
    }

    int fd;
    std::vector<unsigned char> block;
    int failure = 0;
};

// Closes the descriptor on every early return; write() sets `fd` to -1 before its own close so the
// descriptor is closed once and the close's result can be checked.
struct FdCloser
{
    int fd;
    ~FdCloser()
    {
        if (fd >= 0)
            ::close(fd);
    }
};
} // namespace

struct PdfAssembler::Impl
{
    QPDF pdf;
    // Set by any page callback that could not produce its data; it marks the whole write as
    // failed.
    bool failed = false;
    int writeError = 0;
    // Checked at the start of each page's callback, so a stop request ends the write between
    // pictures.
    std::function<bool()> stopped;

    void failWhenStopped()
    {
        if (stopped && stopped())
            fail(failed, "stopped on request");
    }

    void addPage(QPDFObjectHandle image, const QSizeF &page, const QRectF &where, const PageTurn &turn = PageTurn())
    {
        // The content draws the one image, named /Im0 in this page's own resources, through the
        // matrix, inside q/Q so that the page's graphics state is saved and restored around it.
        const QString content = QStringLiteral("q\n%1 cm\n/Im0 Do\nQ\n").arg(drawingMatrix(where, turn));
        QPDFObjectHandle contents = QPDFObjectHandle::newStream(&pdf, content.toStdString());
        QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
        xobjects.replaceKey("/Im0", image);
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/XObject", xobjects);
        QPDFObjectHandle pageDict = QPDFObjectHandle::newDictionary();
        pageDict.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
        pageDict.replaceKey("/MediaBox",
                            QPDFObjectHandle::newFromRectangle(QPDFObjectHandle::Rectangle(
                                0, 0, page.width(), page.height())));
        pageDict.replaceKey("/Resources", resources);
        pageDict.replaceKey("/Contents", contents);
        // The page dictionary becomes an indirect object and is appended after the pages already
        // added.
        QPDFPageDocumentHelper(pdf).addPage(pdf.makeIndirectObject(pageDict), false);
    }

    // Only the dictionary is set here; the data and filter come later from replaceStreamData.
    QPDFObjectHandle newImage(int width, int height, const char *colourSpace, int bits = 8)
    {
        QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf);
        QPDFObjectHandle dict = image.getDict();
        dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
        dict.replaceKey("/Width", QPDFObjectHandle::newInteger(width));
        dict.replaceKey("/Height", QPDFObjectHandle::newInteger(height));
        dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(bits));
        dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName(colourSpace));
        return image;
    }
};

// Starts from an empty document; qpdf's warnings are suppressed.
PdfAssembler::PdfAssembler() : d(std::make_unique<Impl>())
{
    d->pdf.setSuppressWarnings(true);
    d->pdf.emptyPDF();
}

PdfAssembler::~PdfAssembler() = default;

void PdfAssembler::addJpegPage(const QString &path, const JpegStructure &jpeg, const QSizeF &page,
                               const QRectF &where)
{
    // One component is grey; any other count is declared RGB.
    const char *colourSpace = jpeg.components == 1 ? "/DeviceGray" : "/DeviceRGB";
    QPDFObjectHandle image = d->newImage(jpeg.width, jpeg.height, colourSpace);
    const qint64 expectedSize = jpeg.fileSize;
    bool &failed = d->failed;
    Impl *impl = d.get();
    image.replaceStreamData(
        [path, expectedSize, &failed, impl](Pipeline *out) {
            impl->failWhenStopped();
            QFile file(path);
            // The file was checked before: it must still be that file.
            if (!file.open(QIODevice::ReadOnly) || file.size() != expectedSize)
                fail(failed, "picture changed: " + path.toStdString());
            std::vector<char> chunk(kCopyChunk);
            qint64 got = 0;
            while ((got = file.read(chunk.data(), kCopyChunk)) > 0)
                out->write(reinterpret_cast<unsigned char *>(chunk.data()), static_cast<size_t>(got));
            if (got < 0)
                fail(failed, "cannot read " + path.toStdString());
            // The pipeline is finished only after the whole file has been read without error.
            out->finish();
        },
        QPDFObjectHandle::newName("/DCTDecode"), QPDFObjectHandle::newNull());
    // The page's turn is done by the matrix, so the JPEG data is never re-encoded.
    d->addPage(image, page, where, PageTurn(jpeg.orientation));
}

void PdfAssembler::addPixelPage(const PixelPicture &picture, const QSizeF &page, const QRectF &where)
{
    // The image is declared at the enlarged size that writeRows produces.
    const int width = picture.size.width() * picture.repeat;
    const int height = picture.size.height() * picture.repeat;
    const bool gray = picture.gray || picture.bilevel;
    // A black-and-white page is 1-bit DeviceGray.
    QPDFObjectHandle image = d->newImage(width, height, gray ? "/DeviceGray" : "/DeviceRGB", picture.bilevel ? 1 : 8);
    bool &failed = d->failed;
    Impl *impl = d.get();
    image.replaceStreamData(
        [picture, width, height, &failed, impl](Pipeline *out) {
            impl->failWhenStopped();
            // The picture is loaded only when its page is written. A null result, a size other
            // than the one promised, or a bilevel picture whose colours are not exactly black then
            // white fails the page.
            const QImage loaded = picture.load ? picture.load() : QImage();
            if (loaded.isNull() || loaded.size() != picture.size || (picture.bilevel && !isBlackAndWhite(loaded)))
                fail(failed, picture.failure ? picture.failure() : std::string("picture not readable"));
            writeRows(picture, loaded, width, height, out);
        },
        QPDFObjectHandle::newName(gray ? "/FlateDecode" : "/DCTDecode"), QPDFObjectHandle::newNull());
    // No turn is passed, so pixel pages are drawn as loaded.
    d->addPage(image, page, where);
}

QString PdfAssembler::pixelPageRefusal(const PixelPicture &picture)
{
    // Grey and black-and-white pages use Flate and are never refused; an empty string means
    // accepted.
    if (picture.gray || picture.bilevel)
        return QString();
    // Colour pages are checked against the JPEG encoder's limits at their enlarged size.
    return jpegOutputRefusal(picture.size * picture.repeat);
}

void PdfAssembler::setStopCheck(std::function<bool()> stopped)
{
    d->stopped = std::move(stopped);
}

bool PdfAssembler::write(const QString &path)
{
    // Cleared so that an error from an earlier write is not reported again.
    d->writeError = 0;
    // The writer keeps the name's pointer until it is done.
    const QByteArray fileName = QFile::encodeName(path);
    // The file is truncated or created; 0666 is narrowed by the process's umask.
    FdCloser out{::open(fileName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)};
    if (out.fd < 0) {
        d->writeError = errno;
        KIV_LOG_ERROR("pdf {} not opened: {}", path, std::strerror(d->writeError));
        return false;
    }
    FileSink sink(fileName.constData(), out.fd);
    try {
        QPDFWriter writer(d->pdf);
        writer.setOutputPipeline(&sink);
        // Picture data goes out as it is given: never decoded again.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.write();
    } catch (const QPDFSystemError &ex) {
        // qpdf reports a system error with its own errno, which is kept only when no page failed
        // first.
        KIV_LOG_ERROR("pdf write failed: {}", ex.what());
        // A page that could not be read has failed already; this one is the file's.
        if (!d->failed)
            d->writeError = ex.getErrno();
        return false;
    } catch (const std::exception &ex) {
        KIV_LOG_ERROR("pdf write failed: {}", ex.what());
        // Any other exception, such as a page's fail(), leaves sink.error() as the reason; it is 0
        // when the disk was not at fault.
        if (!d->failed)
            d->writeError = sink.error();
        return false;
    }
    // A failed page makes the write fail even when no exception came out of the writer.
    if (d->failed)
        return false;
    if (sink.error() != 0) {
        d->writeError = sink.error();
        KIV_LOG_ERROR("pdf {} not written: {}", path, std::strerror(d->writeError));
        return false;
    }
    // The descriptor is closed here and checked, because close can report an error in data that
    // was written earlier.
    const int fd = out.fd;
    out.fd = -1;
    if (::close(fd) != 0) {
        d->writeError = errno;
        KIV_LOG_ERROR("pdf {} not written: {}", path, std::strerror(d->writeError));
        return false;
    }
    return true;
}

int PdfAssembler::writeError() const
{
    // The errno of the open, write or close that failed; 0 after success or when only a page
    // failed.
    return d->writeError;
}

} // namespace picconv
