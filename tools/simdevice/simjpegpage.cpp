/*
 * Reads and writes JPEG pages through libjpeg, bounding each page's file size, pixels, scans and
 * decoder memory. inspect() reads only the header. decodeRows() opens the page again, requires the
 * header to match what inspect() found, and passes each decoded row to a sink. Both go through
 * run(), which checks the size, calls decode() and turns each Outcome into a text prefixed with
 * the page name. libjpeg errors leave by longjmp to the setjmp in decode() or encode(); heap
 * structures then release the libjpeg objects, the file and the output buffer in their
 * destructors.
 */
#include "simjpegpage.h"

#include <QFile>
#include <QFileInfo>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <memory>

namespace kivsim {
namespace simjpeg {

namespace {

// Decoding memory beyond the rows (a progressive page's coefficients).
constexpr long kMaxDecoderMemory = 1l << 30;

// manager must stay the first member: jumpOut and countScans cast libjpeg's err pointer, which
// points at it, back to Errors.
struct Errors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default error exit, which ends the process: the message is formatted into
// Errors and control jumps back to setjmp.
[[noreturn]] void jumpOut(j_common_ptr info)
{
    Errors *errors = reinterpret_cast<Errors *>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings and trace messages are dropped.
void quiet(j_common_ptr) {}

// A progressive page is decoded once per scan: their number is bounded.
void countScans(j_common_ptr info)
{
    const auto *d = reinterpret_cast<j_decompress_ptr>(info);
    // Only a decompressor is checked. Scan 101 and beyond leave through the same jump, with this
    // file's own message.
    if (!info->is_decompressor || d->input_scan_number <= kMaxScans)
        return;
    Errors *errors = reinterpret_cast<Errors *>(info->err);
    std::snprintf(errors->message, sizeof errors->message, "more than %d scans", kMaxScans);
    std::longjmp(errors->jump, 1);
}

int densityDpi(const jpeg_decompress_struct &d)
{
    int dpi = 0;
    // Unit 1 is dots per inch, unit 2 dots per cm; for example, 118 per cm gives int(299.72 + 0.5)
    // = 300. No JFIF, unit 0, or a result outside 10..4800 gives 0.
    if (d.saw_JFIF_marker && d.density_unit == 1)
        dpi = d.X_density;
    else if (d.saw_JFIF_marker && d.density_unit == 2)
        dpi = int(d.X_density * 2.54 + 0.5);
    return dpi >= 10 && dpi <= 4800 ? dpi : 0;
}

QString pageName(const SimServedFile &page)
{
    return page.name.isEmpty() ? QFileInfo(page.path).fileName() : page.name;
}

// The decoder's state, plain C structures only, on the heap: libjpeg leaves
// a failing call by a jump back into decode(), whose frame holds nothing
// with a destructor and no local changed after setjmp.
struct Decoder
{
    jpeg_decompress_struct info;
    Errors errors;
    jpeg_progress_mgr progress;
    std::FILE *file = nullptr;
    bool created = false;
    int stoppedAt = -1; // the row a sink refused

    ~Decoder()
    {
        // created keeps a jump that comes before jpeg_create_decompress from destroying an
        // uninitialised structure; the file is closed on every outcome.
        if (created)
            jpeg_destroy_decompress(&info);
        if (file)
            std::fclose(file);
    }
};

enum class Outcome { Done, Failed, Unopened, NotGreyOrColour, TooManyPixels, Changed, Stopped };

// With a sink, `out` holds what the page must still be.
Outcome decode(Decoder &d, const SimServedFile &page, Info &out, const RowSink *sink)
{
    std::memset(&d.info, 0, sizeof d.info);
    d.info.err = jpeg_std_error(&d.errors.manager);
    d.errors.manager.error_exit = jumpOut;
    d.errors.manager.output_message = quiet;
    d.errors.message[0] = '\0';
    // Nonzero when jumpOut or countScans jumps back; errors.message then holds the reason.
    if (setjmp(d.errors.jump))
        return Outcome::Failed;
    jpeg_create_decompress(&d.info);
    d.created = true;
    d.info.mem->max_memory_to_use = kMaxDecoderMemory;
    d.progress.progress_monitor = countScans;
    d.info.progress = &d.progress;
    // An empty path means the page is held in memory, in page.data.
    if (page.path.isEmpty()) {
        jpeg_mem_src(&d.info, reinterpret_cast<const unsigned char *>(page.data.constData()),
                     static_cast<unsigned long>(page.data.size()));
    } else {
        d.file = std::fopen(QFile::encodeName(page.path).constData(), "rb");
        if (!d.file)
            return Outcome::Unopened;
        jpeg_stdio_src(&d.info, d.file);
    }
    jpeg_read_header(&d.info, TRUE);

    // With a sink, `out` comes in holding inspect()'s values; they are saved before the header
    // overwrites them.
    const int expectedWidth = out.width, expectedHeight = out.height, expectedComponents = out.components;
    out.width = int(d.info.image_width);
    out.height = int(d.info.image_height);
    out.dpi = densityDpi(d.info);
    const J_COLOR_SPACE space = d.info.jpeg_color_space;
    // Grey gives 1 and YCbCr or RGB give 3; any other space, such as CMYK, gives 0 and is refused.
    out.components = space == JCS_GRAYSCALE ? 1 : (space == JCS_YCbCr || space == JCS_RGB) ? 3 : 0;
    if (out.components == 0)
        return Outcome::NotGreyOrColour;
    // Multiplied in 64 bits; for example, 20000 × 20000 = 400 million is over the 300 million
    // limit.
    if (qint64(out.width) * out.height > kMaxPagePixels)
        return Outcome::TooManyPixels;
    // inspect() stops here, before any decompression.
    if (!sink)
        return Outcome::Done;
    // A page replaced between inspect() and decoding is refused here, before rows of another width
    // reach the sink.
    if (out.width != expectedWidth || out.height != expectedHeight || out.components != expectedComponents)
        return Outcome::Changed;

    // Output is forced to grey or RGB, so each row is width × components bytes.
    d.info.out_color_space = out.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&d.info);
    JSAMPARRAY row = (*d.info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d.info), JPOOL_IMAGE,
                                                 d.info.output_width * JDIMENSION(d.info.output_components), 1);
    while (d.info.output_scanline < d.info.output_height) {
        const int y = int(d.info.output_scanline);
        // A short read or a sink returning false ends the decode; stoppedAt keeps the row.
        if (jpeg_read_scanlines(&d.info, row, 1) != 1 || !(*sink)(row[0], y)) {
            d.stoppedAt = y;
            return Outcome::Stopped;
        }
    }
    return Outcome::Done;
}

// Reads the header (and with a sink every row) of the page; the error text.
QString run(const SimServedFile &page, Info &out, const RowSink *sink)
{
    const qint64 size = page.size();
    QString problem;
    // The size is checked before any opening: 0 or less, or over 256 MiB, is refused.
    if (size <= 0)
        problem = QStringLiteral("empty or unreadable");
    else if (size > kMaxPageBytes)
        problem = QStringLiteral("larger than %1 MiB").arg(kMaxPageBytes >> 20);
    if (!problem.isEmpty())
        return pageName(page) + QStringLiteral(": ") + problem;

    // Held here, outside decode()'s setjmp frame, so its destructor runs on every outcome,
    // including a jump.
    const auto d = std::make_unique<Decoder>();
    switch (decode(*d, page, out, sink)) {
    case Outcome::Done: return QString();
    case Outcome::Failed:
        problem = QStringLiteral("not a readable JPEG picture (%1)").arg(QString::fromLatin1(d->errors.message));
        break;
    case Outcome::Unopened: problem = QStringLiteral("cannot be opened"); break;
    case Outcome::NotGreyOrColour: problem = QStringLiteral("neither grey nor colour (CMYK pages are not taken)"); break;
    case Outcome::TooManyPixels: problem = QStringLiteral("more than %1 Mpixel").arg(kMaxPagePixels / 1000000); break;
    case Outcome::Changed: problem = QStringLiteral("changed while it was read"); break;
    case Outcome::Stopped: problem = QStringLiteral("row %1 not decoded").arg(d->stoppedAt); break;
    }
    return pageName(page) + QStringLiteral(": ") + problem;
}

} // namespace

Info inspect(const SimServedFile &page)
{
    Info info;
    info.error = run(page, info, nullptr);
    return info;
}

Pages inspectAll(const QVector<SimServedFile> &pages)
{
    Pages all;
    // An empty list gets this error, and the loop below does nothing.
    if (pages.isEmpty())
        all.error = QStringLiteral("no pages");
    for (const SimServedFile &page : pages) {
        all.infos.append(inspect(page));
        const Info &info = all.infos.last();
        // Stops at the first failing page, which stays as the last info; the totals count only the
        // pages before it.
        if (!info.error.isEmpty()) {
            all.error = info.error;
            break;
        }
        all.bytes += page.size();
        all.pixels += qint64(info.width) * info.height;
    }
    return all;
}

QString decodeRows(const SimServedFile &page, const Info &expected, const RowSink &row)
{
    // A copy, because run() overwrites the fields with the header it reads.
    Info info = expected;
    return run(page, info, &row);
}

namespace {

struct Encoder
{
    jpeg_compress_struct info;
    Errors errors;
    // jpeg_mem_dest allocates this with malloc when it is null, so the destructor frees it with
    // free.
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    bool created = false;

    ~Encoder()
    {
        if (created)
            jpeg_destroy_compress(&info);
        std::free(buffer);
    }
};

bool encode(Encoder &e, const unsigned char *pixels, int width, int height, int dpi, int quality)
{
    std::memset(&e.info, 0, sizeof e.info);
    e.info.err = jpeg_std_error(&e.errors.manager);
    e.errors.manager.error_exit = jumpOut;
    e.errors.manager.output_message = quiet;
    // Any libjpeg error returns false here, and encodeRgb then gives an empty array.
    if (setjmp(e.errors.jump))
        return false;
    jpeg_create_compress(&e.info);
    e.created = true;
    jpeg_mem_dest(&e.info, &e.buffer, &e.size);
    e.info.image_width = JDIMENSION(width);
    e.info.image_height = JDIMENSION(height);
    e.info.input_components = 3;
    e.info.in_color_space = JCS_RGB;
    // Defaults are set after in_color_space, which they depend on.
    jpeg_set_defaults(&e.info);
    jpeg_set_quality(&e.info, quality, TRUE);
    e.info.write_JFIF_header = TRUE;
    // Unit 1 writes dots per inch, the unit densityDpi reads back unchanged.
    e.info.density_unit = 1;
    e.info.X_density = UINT16(dpi);
    e.info.Y_density = UINT16(dpi);
    jpeg_start_compress(&e.info, TRUE);
    while (e.info.next_scanline < e.info.image_height) {
        // Row y starts at y × width × 3 bytes into the pixels.
        JSAMPROW row = const_cast<JSAMPROW>(pixels + size_t(e.info.next_scanline) * size_t(width) * 3);
        jpeg_write_scanlines(&e.info, &row, 1);
    }
    jpeg_finish_compress(&e.info);
    return true;
}

} // namespace

QByteArray encodeRgb(const unsigned char *pixels, int width, int height, int dpi, int quality)
{
    const auto e = std::make_unique<Encoder>();
    if (!encode(*e, pixels, width, height, dpi, quality))
        return QByteArray();
    // Copies the bytes before the Encoder's destructor frees the buffer.
    return QByteArray(reinterpret_cast<const char *>(e->buffer), int(e->size));
}

} // namespace simjpeg
} // namespace kivsim
