#include "largePictures.h"

#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPair>
#include <QVector>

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

namespace {
// A PNG whose every row is `value` repeated, written a row at a time with
// the chunks given before its data.
bool writeUniformPng(const QString &path, QSize size, int depth, int colourType, uchar value,
                     const QVector<QPair<QByteArray, QByteArray>> &chunks = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write("\x89PNG\r\n\x1a\n", 8) != 8)
        return false;
    QByteArray header;
    appendBigEndian(header, quint32(size.width()));
    appendBigEndian(header, quint32(size.height()));
    header.append(char(depth)).append(char(colourType)).append(char(0)).append(char(0)).append(char(0));
    if (!writeChunk(file, "IHDR", header))
        return false;
    for (const auto &chunk : chunks) {
        if (!writeChunk(file, chunk.first.constData(), chunk.second))
            return false;
    }
    const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    const size_t rowBytes = (size_t(size.width()) * size_t(depth) * size_t(channels) + 7) / 8;
    z_stream zs{};
    if (deflateInit(&zs, Z_BEST_COMPRESSION) != Z_OK)
        return false;
    std::vector<uchar> line(rowBytes + 1, value);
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

QByteArray deflated(const QByteArray &data)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(int(size), '\0');
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
                  uLong(data.size()), Z_BEST_COMPRESSION)
        != Z_OK)
        return QByteArray();
    out.resize(int(size));
    return out;
}

// Bits written from the lowest bit of each byte up, as WebP's lossless
// format reads them.
class LowFirstBits
{
public:
    void put(quint32 value, int bits)
    {
        for (int i = 0; i < bits; ++i, ++count) {
            if (count % 8 == 0)
                bytes.append('\0');
            if ((value >> i) & 1u)
                bytes[count / 8] = char(uchar(bytes[count / 8]) | (1u << (count % 8)));
        }
    }
    QByteArray bytes;

private:
    int count = 0;
};

void appendLittleEndian(QByteArray &out, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((value >> shift) & 0xff));
}
} // namespace

bool writeGreyPng(const QString &path, QSize size, int grey)
{
    return writeUniformPng(path, size, 8, 0, uchar(grey));
}

bool writeTextChunkPng(const QString &path, int chunks, bool international)
{
    // Just under the 8,000,000 bytes libpng inflates a chunk's text to.
    const QByteArray text = deflated(QByteArray(7999000, 'a'));
    if (text.isEmpty())
        return false;
    const QByteArray keyword("Comment");
    // zTXt: keyword, 0, method 0, text; iTXt: keyword, 0, compressed 1,
    // method 0, an empty language and translated keyword, text.
    const QByteArray data = international ? keyword + QByteArray("\0\x01\0\0\0", 5) + text
                                          : keyword + QByteArray("\0\0", 2) + text;
    const QVector<QPair<QByteArray, QByteArray>> all(chunks, {international ? "iTXt" : "zTXt", data});
    return writeUniformPng(path, QSize(64, 64), 8, 0, 200, all);
}

bool writeDeepRgbaPng(const QString &path, QSize size)
{
    return writeUniformPng(path, size, 16, 6, 0xff);
}

bool writeBilevelPng(const QString &path, QSize size)
{
    return writeUniformPng(path, size, 1, 0, 0xff);
}

bool writePalettePng(const QString &path, QSize size)
{
    const QByteArray palette("\xff\xff\xff\x20\x60\xc0\x00\x00\x00", 9); // white, blue, black
    return writeUniformPng(path, size, 8, 3, 1, {{"PLTE", palette}});
}

bool writeTinyLosslessWebp(const QString &path, QSize size)
{
    LowFirstBits bits;
    bits.put(0x2f, 8); // signature
    bits.put(quint32(size.width() - 1), 14);
    bits.put(quint32(size.height() - 1), 14);
    bits.put(0, 1); // alpha unused
    bits.put(0, 3); // version
    bits.put(0, 1); // no transform
    bits.put(0, 1); // no colour cache
    bits.put(0, 1); // one set of prefix codes
    // Green, red, blue, alpha and distance codes of one symbol each: every
    // pixel is the same opaque black and takes no bits at all.
    for (int code = 0; code < 5; ++code) {
        const bool alpha = code == 3;
        bits.put(1, 1); // simple code
        bits.put(0, 1); // one symbol
        bits.put(alpha ? 1 : 0, 1); // of 8 bits, else of 1
        bits.put(alpha ? 255 : 0, alpha ? 8 : 1);
    }
    QByteArray stream = bits.bytes;
    QByteArray chunk("VP8L");
    appendLittleEndian(chunk, quint32(stream.size()));
    chunk += stream;
    if (stream.size() % 2)
        chunk.append('\0');
    QByteArray file("RIFF");
    appendLittleEndian(file, quint32(4 + chunk.size()));
    file += "WEBP" + chunk;
    QFile out(path);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(file) == file.size();
}

bool writeSharedStripDeepTiff(const QString &path, QSize size, int pages)
{
    // One Deflate strip of opaque white, 16 bits a sample, made a row at a
    // time.
    const size_t rowBytes = size_t(size.width()) * 8;
    std::vector<uchar> row(rowBytes, 0xff);
    z_stream zs{};
    if (deflateInit(&zs, Z_BEST_COMPRESSION) != Z_OK)
        return false;
    QByteArray strip;
    std::vector<uchar> out(1 << 16);
    for (int y = 0; y <= size.height(); ++y) {
        const bool last = y == size.height();
        zs.next_in = last ? nullptr : row.data();
        zs.avail_in = last ? 0 : uInt(rowBytes);
        int status = Z_OK;
        do {
            zs.next_out = out.data();
            zs.avail_out = uInt(out.size());
            status = deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
            strip.append(reinterpret_cast<const char *>(out.data()), int(out.size() - zs.avail_out));
        } while (zs.avail_out == 0 || (last && status != Z_STREAM_END));
    }
    deflateEnd(&zs);
    // Header, the strip, the four sample sizes, then a directory a page,
    // each pointing at the same strip.
    QByteArray file("II\x2a\0", 4);
    appendLittleEndian(file, 0);
    const quint32 stripAt = quint32(file.size());
    file += strip;
    if (file.size() % 2)
        file.append('\0');
    const quint32 bitsAt = quint32(file.size());
    file.append(QByteArray("\x10\0\x10\0\x10\0\x10\0", 8));
    int linkAt = 4;
    const auto put16 = [&file](quint32 v) { file.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
    for (int page = 0; page < pages; ++page) {
        const quint32 here = quint32(file.size());
        for (int i = 0; i < 4; ++i)
            file[linkAt + i] = char((here >> (8 * i)) & 0xff);
        const struct
        {
            quint16 tag, type;
            quint32 count, value;
        } entries[] = {{256, 4, 1, quint32(size.width())}, {257, 4, 1, quint32(size.height())},
                       {258, 3, 4, bitsAt},  {259, 3, 1, 8}, // Deflate
                       {262, 3, 1, 2},       {273, 4, 1, stripAt},
                       {277, 3, 1, 4},       {278, 4, 1, quint32(size.height())},
                       {279, 4, 1, quint32(strip.size())}, {284, 3, 1, 1},
                       {338, 3, 1, 2}}; // unassociated alpha
        put16(quint32(std::size(entries)));
        for (const auto &e : entries) {
            put16(e.tag);
            put16(e.type);
            appendLittleEndian(file, e.count);
            if (e.type == 3 && e.count == 1) {
                put16(e.value);
                put16(0);
            } else {
                appendLittleEndian(file, e.value);
            }
        }
        linkAt = file.size();
        appendLittleEndian(file, 0);
    }
    QFile target(path);
    return target.open(QIODevice::WriteOnly | QIODevice::Truncate) && target.write(file) == file.size();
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
