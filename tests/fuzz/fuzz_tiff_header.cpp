// Feeds arbitrary bytes to the converter's TIFF reader. The page headers it
// reads must be what libtiff's own picture decoding sees (size, grey or
// colour, black and white, alpha), every page the reader decodes must be what its header said
// (the PDF writers describe a page by its header before decoding it), and the
// same page read again, after the pages behind it, must be the same picture.
#include "picConvert/tiffPages.h"

#include <QBuffer>
#include <QByteArray>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spdlog/spdlog.h>
#include <tiffio.h>

namespace {
// Pages are decoded only within this many pixels per input, so that an input
// stays fast; their headers are read whatever they claim.
constexpr qint64 kPixelBudget = qint64(1) << 20;
constexpr int kMaxDecodedPages = 8;

[[noreturn]] void mismatch(int page, const char *what)
{
    fprintf(stderr, "page %d differs from its header: %s\n", page + 1, what);
    abort();
}

// libtiff reading the same bytes on its own, from memory.
struct Memory
{
    const uint8_t *data;
    toff_t size;
    toff_t pos;
};

tmsize_t readMemory(thandle_t handle, void *buffer, tmsize_t size)
{
    auto *m = static_cast<Memory *>(handle);
    const toff_t count = m->pos >= m->size ? 0 : std::min<toff_t>(toff_t(size), m->size - m->pos);
    std::memcpy(buffer, m->data + m->pos, size_t(count));
    m->pos += count;
    return tmsize_t(count);
}

tmsize_t writeNothing(thandle_t, void *, tmsize_t)
{
    return -1;
}

toff_t seekMemory(thandle_t handle, toff_t offset, int whence)
{
    auto *m = static_cast<Memory *>(handle);
    const toff_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->size : 0;
    m->pos = base + offset;
    return m->pos;
}

int closeNothing(thandle_t)
{
    return 0;
}

toff_t memorySize(thandle_t handle)
{
    return static_cast<Memory *>(handle)->size;
}

int mapMemory(thandle_t handle, tdata_t *base, toff_t *size)
{
    auto *m = static_cast<Memory *>(handle);
    *base = const_cast<uint8_t *>(m->data);
    *size = m->size;
    return 1;
}

void unmapNothing(thandle_t, tdata_t, toff_t) {}

// Each header against what libtiff's picture decoding makes of that page.
void compareWithLibtiff(const uint8_t *data, size_t size, const QVector<picconv::TiffPageHeader> &pages)
{
    Memory memory{data, toff_t(size), 0};
    TIFF *tiff = TIFFClientOpen("fuzz", "r", &memory, readMemory, writeNothing, seekMemory, closeNothing,
                                memorySize, mapMemory, unmapNothing);
    if (!tiff)
        mismatch(0, "libtiff cannot open what was accepted");
    for (int i = 0; i < pages.size() && i < kMaxDecodedPages; ++i) {
        if (i > 0 && !TIFFReadDirectory(tiff))
            mismatch(i, "libtiff finds fewer pages");
        char why[1024];
        TIFFRGBAImage image;
        if (!TIFFRGBAImageOK(tiff, why) || !TIFFRGBAImageBegin(&image, tiff, 1, why))
            continue;
        const bool grey = (image.photometric == PHOTOMETRIC_MINISBLACK || image.photometric == PHOTOMETRIC_MINISWHITE)
                          && image.alpha == 0;
        // The reader holds sizes beyond int as the largest int: refused by the page bounds.
        const auto side = [](uint32_t v) { return int(std::min<uint32_t>(v, INT_MAX)); };
        const bool sameSize = QSize(side(image.width), side(image.height)) == pages[i].size;
        const bool sameAlpha = (image.alpha != 0) == pages[i].alpha;
        const bool bilevel = grey && image.bitspersample == 1;
        TIFFRGBAImageEnd(&image);
        if (!sameSize)
            mismatch(i, "size");
        if (!sameAlpha)
            mismatch(i, "alpha");
        if (grey != pages[i].grey)
            mismatch(i, "grey");
        if (bilevel != pages[i].bilevel)
            mismatch(i, "bilevel");
    }
    TIFFClose(tiff);
}

QImage::Format formatFor(const picconv::TiffPageHeader &header)
{
    if (header.alpha)
        return QImage::Format_RGBA8888_Premultiplied;
    if (header.bilevel)
        return QImage::Format_Mono;
    return header.grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    spdlog::set_level(spdlog::level::off);
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    picconv::TiffPageReader reader(&device);
    if (!reader.open())
        return 0;
    const QVector<picconv::TiffPageHeader> pages = reader.pages();
    if (pages.isEmpty())
        mismatch(0, "accepted without pages");
    compareWithLibtiff(data, size, pages);
    qint64 budget = kPixelBudget;
    int firstDecoded = -1;
    QImage first;
    for (int i = 0; i < pages.size() && i < kMaxDecodedPages; ++i) {
        const qint64 pixels = qint64(pages[i].size.width()) * pages[i].size.height();
        if (pixels > budget)
            continue;
        budget -= pixels;
        const QImage page = reader.readPage(i);
        if (page.isNull())
            continue;
        if (page.size() != pages[i].size)
            mismatch(i, "size");
        if (page.format() != formatFor(pages[i]))
            mismatch(i, "colour");
        if (firstDecoded < 0) {
            firstDecoded = i;
            first = page;
        }
    }
    if (firstDecoded >= 0 && pages.size() > 1 && reader.readPage(firstDecoded) != first)
        mismatch(firstDecoded, "read again after later pages");
    return 0;
}
