// Feeds arbitrary bytes to the JPEG structure reader behind the PDF
// pass-through. A file it finds embeddable must read the same in a decoder:
// libjpeg must take its header, see the size, components and colour the
// reader stated (the PDF states them to its viewers), the Adobe and JFIF
// segments it took (those before the first scan, where libjpeg settles colour
// and density), and start decoding.
// The quick frame-size look of the page list must agree with the reader
// wherever both find a frame header. The reader stops at the scan limit, so
// the scans it counts in a file it lets through must be all that libjpeg
// reads: none may hide from it.
#include "picConvert/jpegStructure.h"

#include <QBuffer>
#include <QByteArray>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace {
struct JpegFailure
{
    jpeg_error_mgr base;
    jmp_buf jump;
};

void failJpeg(j_common_ptr info)
{
    longjmp(reinterpret_cast<JpegFailure *>(info->err)->jump, 1);
}

void quiet(j_common_ptr, int) {}

struct DecodedHeader
{
    bool read = false;
    int width = 0;
    int height = 0;
    int components = 0;
    int precision = 0;
    bool progressive = false;
    bool adobe = false;
    int densityUnit = 0; // JFIF, else 0
    int xDensity = 0;
    int yDensity = 0;
    J_COLOR_SPACE space = JCS_UNKNOWN;
    bool started = false; // decoding started, or not tried on a large picture
    int scans = 0;        // scans libjpeg read to start decoding (all of a progressive picture)
};

// Starting to decode a progressive picture reads all of it: kept small.
constexpr unsigned long kStartPixels = 1UL << 20;

// What libjpeg makes of the header, up to the start of decoding. Only plain
// C structures live between setjmp and longjmp; the findings go to the
// caller's object, which a longjmp leaves as it was written.
void decodeHeader(const uint8_t *data, size_t size, DecodedHeader &header)
{
    jpeg_decompress_struct info;
    JpegFailure failure;
    info.err = jpeg_std_error(&failure.base);
    failure.base.error_exit = failJpeg;
    failure.base.emit_message = quiet;
    jpeg_create_decompress(&info);
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        return;
    }
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
        header.width = int(info.image_width);
        header.height = int(info.image_height);
        header.components = info.num_components;
        header.precision = info.data_precision;
        header.progressive = info.progressive_mode;
        header.adobe = info.saw_Adobe_marker;
        if (info.saw_JFIF_marker) {
            header.densityUnit = info.density_unit;
            header.xDensity = info.X_density;
            header.yDensity = info.Y_density;
        }
        header.space = info.jpeg_color_space;
        header.read = true;
        const unsigned long pixels = static_cast<unsigned long>(info.image_width) * info.image_height;
        if (pixels > kStartPixels) {
            header.started = true;
        } else if (jpeg_start_decompress(&info)) {
            header.started = true;
            header.scans = info.input_scan_number;
        }
    }
    jpeg_destroy_decompress(&info);
}

bool sameColour(int components, J_COLOR_SPACE space)
{
    switch (components) {
    case 1:
        return space == JCS_GRAYSCALE;
    case 3:
        return space == JCS_YCbCr || space == JCS_RGB;
    case 4:
        return space == JCS_CMYK || space == JCS_YCCK;
    default:
        return false;
    }
}

[[noreturn]] void mismatch(const char *what)
{
    fprintf(stderr, "reader and decoder differ: %s\n", what);
    abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    const picconv::JpegStructure jpeg = picconv::inspectJpeg(device);
    const QSize quick = picconv::frameSize(bytes);
    if (!quick.isEmpty() && jpeg.width > 0 && jpeg.height > 0 && quick != QSize(jpeg.width, jpeg.height))
        mismatch("frame size");
    if (!jpeg.embeddableInPdf())
        return 0;
    DecodedHeader header;
    decodeHeader(data, size, header);
    if (!header.read)
        mismatch("header not readable");
    if (header.width != jpeg.width || header.height != jpeg.height)
        mismatch("size");
    if (header.components != jpeg.components || !sameColour(jpeg.components, header.space))
        mismatch("components");
    if (header.precision != jpeg.precision || header.progressive != (jpeg.frameMarker == 0xC2))
        mismatch("coding");
    if (header.adobe != jpeg.adobe)
        mismatch("Adobe marker");
    if (header.densityUnit != jpeg.densityUnit || header.xDensity != jpeg.xDensity
        || header.yDensity != jpeg.yDensity)
        mismatch("JFIF density");
    if (!header.started)
        mismatch("decoding does not start");
    if (header.scans > jpeg.scans)
        mismatch("scans");
    return 0;
}
