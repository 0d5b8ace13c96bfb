// Feeds arbitrary bytes to the converter's TIFF reader. Every page it decodes
// must be what the page header it read said (size, grey or colour, alpha):
// the PDF writers describe a page by its header before decoding it, and the
// same page read again, after the pages behind it, must be the same picture.
#include "picConvert/tiffPages.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <spdlog/spdlog.h>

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

QImage::Format formatFor(const picconv::TiffPageHeader &header)
{
    if (header.alpha)
        return QImage::Format_RGBA8888_Premultiplied;
    return header.grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    spdlog::set_level(spdlog::level::off);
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
