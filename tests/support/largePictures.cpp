#include "largePictures.h"

#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <jpeglib.h>
#include <tiffio.h>
#include <vector>
#include <zlib.h>

namespace largepictures {

namespace {
// Rows of a scan-like page, made one at a time: white paper, three lines of
// text and a coloured block.
class PageRows
{
public:
    explicit PageRows(QSize size) : size(size), row(size_t(size.width()) * 3)
    {
        const int textHeight = std::max(8, size.height() / 40);
        text = QImage(std::min(size.width() * 3 / 4, 65535), textHeight, QImage::Format_RGB888);
        text.fill(Qt::white);
        QPainter painter(&text);
        QFont font;
        font.setPixelSize(textHeight * 3 / 4);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(text.rect(), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("KivScanner 2026 scan of a large page 0123456789"));
    }

    const uchar *at(int y)
    {
        std::fill(row.begin(), row.end(), uchar(255));
        const int margin = size.width() / 10;
        for (int line = 0; line < 3; ++line) {
            const int top = size.height() / 8 + line * text.height() * 2;
            if (y >= top && y < top + text.height()) {
                const uchar *from = text.constScanLine(y - top);
                const int width = std::min(text.width(), size.width() - margin);
                std::copy(from, from + size_t(width) * 3, row.begin() + ptrdiff_t(margin) * 3);
            }
        }
        const int blockTop = size.height() / 2;
        if (y >= blockTop && y < blockTop + size.height() / 6) {
            for (int x = margin; x < size.width() / 2; ++x) {
                row[size_t(x) * 3] = 40;
                row[size_t(x) * 3 + 1] = 120;
                row[size_t(x) * 3 + 2] = 200;
            }
        }
        return row.data();
    }

private:
    QSize size;
    std::vector<uchar> row;
    QImage text;
};

void appendBigEndian(QByteArray &out, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xff));
}

bool writeChunk(QFile &file, const char *type, const QByteArray &data)
{
    QByteArray chunk;
    appendBigEndian(chunk, quint32(data.size()));
    chunk.append(type, 4);
    chunk.append(data);
    const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(chunk.constData() + 4),
                            uInt(chunk.size() - 4));
    appendBigEndian(chunk, quint32(crc));
    return file.write(chunk) == chunk.size();
}
} // namespace

bool writeGreyPng(const QString &path, QSize size, int grey)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("\x89PNG\r\n\x1a\n", 8) != 8)
        return false;
    QByteArray header;
    appendBigEndian(header, quint32(size.width()));
    appendBigEndian(header, quint32(size.height()));
    header.append(char(8)).append(char(0)).append(char(0)).append(char(0)).append(char(0)); // 8-bit grey
    if (!writeChunk(file, "IHDR", header))
        return false;
    z_stream zs{};
    if (deflateInit(&zs, Z_BEST_COMPRESSION) != Z_OK)
        return false;
    std::vector<uchar> line(size_t(size.width()) + 1, uchar(grey));
    line[0] = 0; // no filter
    std::vector<uchar> out(1 << 16);
    bool ok = true;
    for (int y = 0; y <= size.height() && ok; ++y) {
        const bool last = y == size.height();
        zs.next_in = last ? nullptr : line.data();
        zs.avail_in = last ? 0 : uInt(line.size());
        int status = Z_OK;
        do {
            zs.next_out = out.data();
            zs.avail_out = uInt(out.size());
            status = deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
            const int produced = int(out.size() - zs.avail_out);
            if (produced > 0)
                ok = ok && writeChunk(file, "IDAT", QByteArray(reinterpret_cast<const char *>(out.data()), produced));
        } while (ok && (zs.avail_out == 0 || (last && status != Z_STREAM_END)));
    }
    deflateEnd(&zs);
    return ok && writeChunk(file, "IEND", QByteArray()) && file.flush();
}

bool writeColourJpeg(const QString &path, QSize size)
{
    FILE *out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out)
        return false;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = JDIMENSION(size.width());
    info.image_height = JDIMENSION(size.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 85, TRUE);
    info.density_unit = 1;
    info.X_density = 1200;
    info.Y_density = 1200;
    jpeg_start_compress(&info, TRUE);
    PageRows rows(size);
    for (int y = 0; y < size.height(); ++y) {
        JSAMPROW row = const_cast<JSAMPROW>(rows.at(y));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(out) == 0;
}

namespace {
TIFF *openPage(const QString &path, QSize size, int samples, int rowsPerStrip)
{
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return nullptr;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(size.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(size.height()));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, samples == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(rowsPerStrip > 0 ? rowsPerStrip : size.height()));
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 1200.0F);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 1200.0F);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    return tiff;
}
} // namespace

bool writeColourTiff(const QString &path, QSize size, int rowsPerStrip)
{
    TIFF *tiff = openPage(path, size, 3, rowsPerStrip);
    if (!tiff)
        return false;
    PageRows rows(size);
    bool ok = true;
    for (int y = 0; y < size.height() && ok; ++y)
        ok = TIFFWriteScanline(tiff, const_cast<uchar *>(rows.at(y)), uint32_t(y), 0) >= 0;
    ok = ok && TIFFWriteDirectory(tiff);
    TIFFClose(tiff);
    return ok;
}

bool writeBlankGreyStripTiff(const QString &path, QSize size)
{
    TIFF *tiff = openPage(path, size, 1, 0);
    if (!tiff)
        return false;
    std::vector<uchar> row(size_t(size.width()), uchar(255));
    bool ok = true;
    for (int y = 0; y < size.height() && ok; ++y)
        ok = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) >= 0;
    ok = ok && TIFFWriteDirectory(tiff);
    TIFFClose(tiff);
    return ok;
}

} // namespace largepictures
