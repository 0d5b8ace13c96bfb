#include "jpegDecoder.h"

#include "common/kivLog.h"
#include "pageLimits.h"
#include "pageSink.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace picconv {

namespace {
// Bytes read from the file at a time: libjpeg's own file source reads 4 KB,
// which makes decoding a large file markedly slower.
constexpr qint64 kChunkBytes = 64 << 10;
// What libjpeg holds besides the coefficients (Huffman and quantisation
// tables, its pools' headers), on top of its rows, which are counted from
// the page's width.
constexpr qint64 kLibjpegTablesBytes = 1 << 20;
// Row groups of every component libjpeg holds at most at once (context rows
// for smooth upsampling, the rows being upsampled and converted).
constexpr qint64 kLibjpegRowGroups = 4;

// libjpeg's error manager: a failure jumps back to the setjmp of the call
// in progress with libjpeg's message kept; warnings (data that decodes
// with faults) are counted and the first one kept.
struct Failure
{
    jpeg_error_mgr base;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    char firstWarning[JMSG_LENGTH_MAX];
    int code;
    long warnings;
    bool tooManyScans;
};

void onError(j_common_ptr info)
{
    auto *failure = reinterpret_cast<Failure *>(info->err);
    failure->code = info->err->msg_code;
    info->err->format_message(info, failure->message);
    longjmp(failure->jump, 1);
}

void onMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return; // trace messages
    auto *failure = reinterpret_cast<Failure *>(info->err);
    if (failure->warnings++ == 0)
        info->err->format_message(info, failure->firstWarning);
}

// Memory in libjpeg's words: an allocation that failed, or its limit,
// which a picture kept whole would pass (it then asks for a backing store,
// which this libjpeg does not have).
bool isMemoryCode(int code)
{
    return code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE || code == JERR_TFILE_CREATE;
}

// The file, read in large chunks. At its end libjpeg is given an end of
// image and a warning, as its own file source does.
struct Source
{
    jpeg_source_mgr base;
    QFile *file;
    JOCTET buffer[kChunkBytes];
};

void initSource(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr info)
{
    auto *source = reinterpret_cast<Source *>(info->src);
    qint64 got = source->file->read(reinterpret_cast<char *>(source->buffer), kChunkBytes);
    if (got <= 0) {
        WARNMS(info, JWRN_JPEG_EOF);
        source->buffer[0] = JOCTET(0xFF);
        source->buffer[1] = JOCTET(JPEG_EOI);
        got = 2;
    }
    source->base.next_input_byte = source->buffer;
    source->base.bytes_in_buffer = size_t(got);
    return TRUE;
}

void skipInput(j_decompress_ptr info, long count)
{
    auto *source = reinterpret_cast<Source *>(info->src);
    if (count <= 0)
        return;
    if (size_t(count) <= source->base.bytes_in_buffer) {
        source->base.next_input_byte += count;
        source->base.bytes_in_buffer -= size_t(count);
        return;
    }
    const qint64 beyond = qint64(count) - qint64(source->base.bytes_in_buffer);
    source->base.bytes_in_buffer = 0;
    // A seek past the end makes the next read give the end of image.
    source->file->seek(source->file->pos() + beyond);
}

void termSource(j_decompress_ptr) {}

// A picture of many scans is read whole when decoding starts: the scans and
// the coefficients they visit (as JpegStructure::scanWork counts them) are
// counted as they come, so that a file saved over since its structure was
// judged cannot keep the decoder busy for minutes either.
struct ScanCount
{
    jpeg_progress_mgr base;
    Failure *failure;
    int lastScan;
    qint64 work;
};

qint64 visitsPerBlock(const jpeg_decompress_struct &info)
{
    if (!info.progressive_mode)
        return info.arith_code ? 64 : 1;
    if (info.Ss == 0)
        return 1;
    return info.arith_code || info.Ah > 0 ? info.Se - info.Ss + 1 : 1;
}

void onProgress(j_common_ptr common)
{
    auto *count = reinterpret_cast<ScanCount *>(common->progress);
    const auto *info = reinterpret_cast<j_decompress_ptr>(common);
    const auto stop = [count](const char *why) {
        count->failure->tooManyScans = true;
        std::snprintf(count->failure->message, JMSG_LENGTH_MAX, "%s", why);
        longjmp(count->failure->jump, 1);
    };
    if (info->input_scan_number > kMaxJpegScans)
        stop("more scans than a page has");
    if (info->input_scan_number == count->lastScan)
        return;
    count->lastScan = info->input_scan_number;
    for (int i = 0; i < info->comps_in_scan; ++i) {
        const jpeg_component_info *component = info->cur_comp_info[i];
        count->work += qint64(component->width_in_blocks) * component->height_in_blocks * visitsPerBlock(*info);
    }
    if (count->work > kMaxJpegScanWork)
        stop("too large to read: its scans cost more coefficient visits than a page needs");
}

// Four inverted samples (C, M, Y, K as stored) to the colour they show.
void inkToColour(const JSAMPLE *ink, uchar *out, int width, bool bgr)
{
    const int red = bgr ? 2 : 0;
    const int blue = bgr ? 0 : 2;
    for (int x = 0; x < width; ++x, ink += 4, out += 3) {
        const unsigned k = ink[3];
        out[red] = uchar((ink[0] * k + 127) / 255);
        out[1] = uchar((ink[1] * k + 127) / 255);
        out[blue] = uchar((ink[2] * k + 127) / 255);
    }
}
} // namespace

struct JpegDecoder::Impl
{
    QFile file;
    jpeg_decompress_struct info{};
    Failure failure{};
    Source source{};
    ScanCount scans{};
    bool created = false;
    bool headerRead = false;
    JpegHeader header;
    std::vector<JSAMPLE> inkRow;
    QString problem;
    bool noMemory = false;

    ~Impl()
    {
        if (created)
            jpeg_destroy_decompress(&info);
    }

    bool fail(const QString &why)
    {
        problem = why;
        KIV_LOG_ERROR("jpeg {}: {}", file.fileName(), why);
        return false;
    }

    // The failure libjpeg reported, told as memory where it was.
    bool failInLibjpeg(const char *doing)
    {
        noMemory = isMemoryCode(failure.code) && !failure.tooManyScans;
        if (noMemory && failure.code != JERR_OUT_OF_MEMORY)
            return fail(QStringLiteral("out of memory: beyond the decoder's limit of %1 bytes")
                            .arg(qint64(info.mem->max_memory_to_use)));
        if (noMemory)
            return fail(QStringLiteral("out of memory (%1)").arg(QString::fromLatin1(failure.message)));
        return fail(QStringLiteral("%1: %2").arg(QString::fromLatin1(doing), QString::fromLatin1(failure.message)));
    }
};

namespace {
// The calls that libjpeg may jump out of. Nothing with a destructor lives in
// their frames; what they find goes to the caller's objects.
bool createAndReadHeader(jpeg_decompress_struct &info, Failure &failure, Source &source, bool &created)
{
    if (setjmp(failure.jump))
        return false;
    jpeg_create_decompress(&info);
    created = true;
    source.base.init_source = initSource;
    source.base.fill_input_buffer = fillInput;
    source.base.skip_input_data = skipInput;
    source.base.resync_to_restart = jpeg_resync_to_restart;
    source.base.term_source = termSource;
    info.src = &source.base;
    return jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK;
}

bool readRows(jpeg_decompress_struct &info, Failure &failure, PageSink &sink, JSAMPLE *inkRow, bool bgr)
{
    if (setjmp(failure.jump))
        return false;
    jpeg_start_decompress(&info);
    const int width = int(info.output_width);
    while (info.output_scanline < info.output_height) {
        const int y = int(info.output_scanline);
        JSAMPROW row = inkRow ? inkRow : sink.row(y);
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            return false;
        if (inkRow)
            inkToColour(inkRow, sink.row(y), width, bgr);
        sink.done(y);
    }
    jpeg_finish_decompress(&info);
    return true;
}
} // namespace

JpegDecoder::JpegDecoder(const QString &path) : d(std::make_unique<Impl>())
{
    d->file.setFileName(path);
}

JpegDecoder::~JpegDecoder() = default;

int JpegDecoder::scaleFor(int factor)
{
    int scale = 1;
    while (scale < 8 && scale * 2 <= factor)
        scale *= 2;
    return scale;
}

bool JpegDecoder::readHeader()
{
    d->noMemory = false;
    // Read straight into the source's own chunks.
    if (!d->file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return d->fail(d->file.errorString());
    d->info.err = jpeg_std_error(&d->failure.base);
    d->failure.base.error_exit = onError;
    d->failure.base.emit_message = onMessage;
    d->source.file = &d->file;
    if (!createAndReadHeader(d->info, d->failure, d->source, d->created)) {
        if (d->created)
            return d->failInLibjpeg("its header does not decode");
        // Creating the decoder failed: libjpeg had no memory for itself.
        d->noMemory = true;
        return d->fail(QStringLiteral("out of memory"));
    }
    const jpeg_decompress_struct &info = d->info;
    JpegHeader &header = d->header;
    header.size = QSize(int(info.image_width), int(info.image_height));
    header.components = info.num_components;
    if (header.components != 1 && header.components != 3 && header.components != 4)
        return d->fail(QStringLiteral("a picture of %1 components").arg(header.components));
    d->headerRead = true;
    return true;
}

const JpegHeader &JpegDecoder::header() const
{
    return d->header;
}

bool JpegDecoder::decode(PageSink &sink, QImage::Format rowFormat, int scale, qint64 memoryLimit)
{
    d->noMemory = false;
    if (!d->headerRead || !sink.isValid())
        return d->fail(sink.outOfMemory() ? QStringLiteral("out of memory") : QStringLiteral("nothing to decode into"));
    d->headerRead = false;
    jpeg_decompress_struct &info = d->info;
    const bool grey = d->header.components == 1;
    const bool bgr = rowFormat == QImage::Format_BGR888;
    if (grey != (rowFormat == QImage::Format_Grayscale8) || (!grey && !bgr && rowFormat != QImage::Format_RGB888)
        || (scale != 1 && scale != 2 && scale != 4 && scale != 8))
        return d->fail(QStringLiteral("no rows of this kind"));
    info.scale_num = 1;
    info.scale_denom = unsigned(scale);
    info.out_color_space = grey ? JCS_GRAYSCALE : d->header.components == 4 ? JCS_CMYK : bgr ? JCS_EXT_BGR : JCS_RGB;
    jpeg_calc_output_dimensions(&info);
    const QSize rows = sink.rowsSize();
    if (int(info.output_width) != rows.width() || int(info.output_height) != rows.height())
        return d->fail(QStringLiteral("the decoder gives %1 x %2 pixels where %3 x %4 were expected")
                           .arg(info.output_width)
                           .arg(info.output_height)
                           .arg(rows.width())
                           .arg(rows.height()));
    // The limit counts what libjpeg allocates in all; its rows and tables
    // come on top of what the coefficients may take.
    qint64 rowBytes = 0;
    for (int i = 0; i < info.num_components; ++i) {
        const jpeg_component_info &component = info.comp_info[i];
        rowBytes += qint64(component.width_in_blocks) * DCTSIZE * component.v_samp_factor * DCTSIZE;
    }
    rowBytes += qint64(info.output_width) * info.out_color_components * info.max_v_samp_factor * DCTSIZE;
    const qint64 limit = qMax<qint64>(memoryLimit, 0) + rowBytes * kLibjpegRowGroups + kLibjpegTablesBytes;
    info.mem->max_memory_to_use = long(limit);
    d->scans.base.progress_monitor = onProgress;
    d->scans.failure = &d->failure;
    d->scans.lastScan = 0;
    d->scans.work = 0;
    info.progress = &d->scans.base;
    if (d->header.components == 4)
        d->inkRow.resize(size_t(info.output_width) * 4);
    d->failure.warnings = 0;
    const bool decoded =
        readRows(info, d->failure, sink, d->header.components == 4 ? d->inkRow.data() : nullptr, bgr);
    if (d->failure.warnings > 0)
        KIV_LOG_WARN("jpeg {}: {} faults in its data, the first: {}", d->file.fileName(), d->failure.warnings,
                     d->failure.firstWarning);
    if (!decoded)
        return d->failInLibjpeg("it does not decode");
    return true;
}

QString JpegDecoder::error() const
{
    return d->problem;
}

bool JpegDecoder::outOfMemory() const
{
    return d->noMemory;
}

} // namespace picconv
