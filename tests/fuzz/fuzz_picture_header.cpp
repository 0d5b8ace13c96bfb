// Feeds arbitrary bytes to the picture reader's kind and header readers (PNG,
// BMP, PNM, WebP; JPEG and TIFF have targets of their own). Every read stays
// within the bytes given, and where the reader states a size for a kind that
// Qt reads without plugins, Qt's own decoder must read the same size from
// the same bytes, or not read it at all: the reader holds a picture to its
// page cap by the size it read, so a decoder that read a larger one would
// allocate what was never checked (the reader refuses such a file, and this
// target finds where it would have to).
#include "picConvert/pictureHeader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
const char *qtFormat(picconv::PictureKind kind)
{
    switch (kind) {
    case picconv::PictureKind::Png:
        return "png";
    case picconv::PictureKind::Bmp:
        return "bmp";
    case picconv::PictureKind::Pnm:
        return "ppm";
    default:
        return nullptr;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    const QByteArray head = bytes.left(picconv::kPictureHeadBytes);
    const picconv::PictureKind kind = picconv::kindOfContent(head);
    const QSize stated = picconv::storedSize(kind, head);
    const char *format = qtFormat(kind);
    if (stated.isEmpty() || !format)
        return 0;
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device, format);
    const QSize decoded = reader.size();
    if (decoded.isValid() && decoded != stated) {
        fprintf(stderr, "header %dx%d, Qt reads %dx%d\n", stated.width(), stated.height(), decoded.width(),
                decoded.height());
        abort();
    }
    return 0;
}
