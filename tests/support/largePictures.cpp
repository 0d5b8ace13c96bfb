/*
 * Writes test pictures in many formats, some with gigabytes of pixel data, without ever holding a
 * whole large page in memory. PageRows paints a scan-like page one RGB row at a time, and GreyRows
 * turns those rows grey; the JPEG and TIFF writers pull rows from them one by one. RepeatDeflater
 * builds zlib streams for pages made of one repeated row by compressing a run once and reusing its
 * bytes; writeUniformPng and the shared-strip TIFF writer send that output into their files. The
 * other writers assemble PNG, WebP, TIFF and BMP headers and directories byte by byte, and some
 * grow the file with resize so that large regions are never written.
 */
#include "largePictures.h"

#include "libjpegBytes.h"

#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPair>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <jpeglib.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <vector>
#include <zlib.h>

namespace largepictures {

namespace {
// Rows of a scan-like page, made one at a time: white paper, three lines of
// text and a coloured block.
class PageRows
{
public:
    // row holds one RGB row at 3 bytes a pixel. The text strip is drawn once: its height is a
    // fortieth of the page (at least 8), its width three quarters of the page (at most 65535), and
    // its font three quarters of the strip's height.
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

    // Returns a pointer into the one shared row, which is valid only until the next call. Each
    // call repaints from white, so rows can be asked for in any order. Example: at height 7016 the
    // strip is 175 rows tall, the first text line starts at row 877, and each later line starts
    // 350 rows below the one before.
    const uchar *at(int y)
    {
        std::fill(row.begin(), row.end(), uchar(255));
        const int margin = size.width() / 10;
        for (int line = 0; line < 3; ++line) {
            const int top = size.height() / 8 + line * text.height() * 2;
            if (y >= top && y < top + text.height()) {
                const uchar *from = text.constScanLine(y - top);
                // The copy is clipped to the page width minus the left margin, so a strip wider
                // than the room left never runs past the end of the row.
                const int width = std::min(text.width(), size.width() - margin);
                std::copy(from, from + size_t(width) * 3, row.begin() + ptrdiff_t(margin) * 3);
            }
        }
        const int blockTop = size.height() / 2;
        // The block starts at half the page height and runs for a sixth of it, from the margin to
        // half the width, in one fixed colour.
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

// The CRC-32 covers the type and the data but not the 4 length bytes, which is why the sum starts
// 4 bytes into the chunk.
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
// A zlib stream of pieces each repeated many times (the rows of a
// one-colour page: gigabytes), made in a second rather than minutes: a piece
// repeated is deflated once for a run of copies of some megabytes, from a
// fresh start and ended by a full flush, so that its compressed bytes hold
// no reference before them and stand for every such run; the check of the
// data is combined run by run. `sink` gets the compressed bytes in pieces
// of 64 KiB (the last one shorter).
class RepeatDeflater
{
public:
    explicit RepeatDeflater(std::function<bool(const QByteArray &)> sink) : sink(std::move(sink))
    {
        // The raw deflate runs below (window bits -15) have no zlib header of their own, so it is
        // written here once, ahead of all of them; finish adds the trailer.
        pending.append("\x78\xda", 2); // deflate, 32 KiB window, best compression
    }

    bool put(const uchar *data, size_t size, qint64 times = 1)
    {
        if (size == 0 || times <= 0)
            return ok;
        // A run holds about 4 MiB of copies: at least one and never more than times. Example: a
        // 19841-byte row repeated 7016 times gives perRun 211. Thirty-three whole runs reuse one
        // compressed run, and the last 53 rows (7016 - 33 × 211) are deflated on their own.
        const qint64 perRun = std::clamp<qint64>(qint64(kRunBytes / size), 1, times);
        const Run whole = deflated(data, size, perRun);
        // The same bytes can be appended again and again because each run starts from a fresh
        // stream and ends with a full flush, so it points back at nothing outside itself.
        for (qint64 done = 0; ok && done + perRun <= times; done += perRun)
            append(whole);
        const qint64 rest = times % perRun;
        if (ok && rest > 0)
            append(deflated(data, size, rest));
        return ok;
    }

    bool finish()
    {
        pending.append("\x03\x00", 2); // an empty last block
        // The Adler-32 of all the uncompressed data goes last, big-endian, as zlib's trailer
        // requires.
        for (int shift = 24; shift >= 0; shift -= 8)
            pending.append(char((check >> shift) & 0xff));
        return flush(true);
    }

private:
    static constexpr size_t kRunBytes = size_t(4) << 20;
    static constexpr int kPieceBytes = 1 << 16;

    struct Run
    {
        QByteArray bytes;
        uLong check = 0;
        qint64 size = 0;
    };

    // Sends times copies of data through a fresh raw deflate stream. Only the last copy uses
    // Z_FULL_FLUSH, which aligns the output to a byte and resets the history, so the run's bytes
    // can be placed after any other run.
    Run deflated(const uchar *data, size_t size, qint64 times)
    {
        Run run;
        run.check = adler32(0, nullptr, 0);
        z_stream zs{};
        // On a failed init, ok goes false and an empty run comes back. The loops in put check ok,
        // so nothing more is appended and put returns false.
        if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            ok = false;
            return run;
        }
        std::vector<uchar> out(1 << 16);
        for (qint64 i = 0; i < times; ++i) {
            const bool last = i + 1 == times;
            zs.next_in = const_cast<uchar *>(data);
            zs.avail_in = uInt(size);
            do {
                zs.next_out = out.data();
                zs.avail_out = uInt(out.size());
                // The inner loop goes on while the 64 KiB output buffer comes back full, because
                // deflate may still hold more output for the same input.
                deflate(&zs, last ? Z_FULL_FLUSH : Z_NO_FLUSH);
                run.bytes.append(reinterpret_cast<const char *>(out.data()), int(out.size() - zs.avail_out));
            } while (zs.avail_out == 0);
            run.check = adler32(run.check, data, uInt(size));
        }
        deflateEnd(&zs);
        run.size = qint64(size) * times;
        return run;
    }

    void append(const Run &run)
    {
        pending.append(run.bytes);
        // adler32_combine joins the running check with a run's check using only the run's
        // uncompressed length, so reused runs never need hashing again.
        check = adler32_combine(check, run.check, z_off_t(run.size));
        // Only whole 64 KiB pieces go out here; the remainder waits in pending for the next run or
        // for finish.
        flush(false);
    }

    bool flush(bool all)
    {
        // After a sink failure ok stays false, so no later piece is sent.
        while (ok && (pending.size() >= kPieceBytes || (all && !pending.isEmpty()))) {
            const int piece = std::min(int(pending.size()), kPieceBytes);
            ok = sink(pending.left(piece));
            pending.remove(0, piece);
        }
        return ok;
    }

    std::function<bool(const QByteArray &)> sink;
    QByteArray pending;
    uLong check = adler32(0, nullptr, 0);
    bool ok = true;
};

// A PNG whose every row is `value` repeated, written a row at a time with
// the chunks given before its data; interlaced, each of the seven passes'
// rows.
bool writeUniformPng(const QString &path, QSize size, int depth, int colourType, uchar value,
                     const QVector<QPair<QByteArray, QByteArray>> &chunks = {}, bool interlaced = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write("\x89PNG\r\n\x1a\n", 8) != 8)
        return false;
    QByteArray header;
    appendBigEndian(header, quint32(size.width()));
    appendBigEndian(header, quint32(size.height()));
    // IHDR holds width, height, bit depth, colour type, compression 0, filter 0, and the interlace
    // flag as 0 or 1.
    header.append(char(depth)).append(char(colourType)).append(char(0)).append(char(0)).append(char(interlaced));
    if (!writeChunk(file, "IHDR", header))
        return false;
    for (const auto &chunk : chunks) {
        if (!writeChunk(file, chunk.first.constData(), chunk.second))
            return false;
    }
    // Samples per pixel follow the PNG colour type: 2 is RGB, 4 is grey with alpha, 6 is RGBA, and
    // any other type, grey or palette, has one. rowBytes rounds bits up to whole bytes; a
    // 10-pixel, 1-bit grey row takes 2 bytes.
    const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    const auto rowBytes = [&](int width) { return (size_t(width) * size_t(depth) * size_t(channels) + 7) / 8; };
    // Adam7's passes: first column and row, then the steps between them.
    struct Pass
    {
        int x, y, dx, dy;
    };
    const QVector<Pass> passes = interlaced ? QVector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                                           {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                                            : QVector<Pass>{{0, 0, 1, 1}};
    RepeatDeflater data([&file](const QByteArray &bytes) { return writeChunk(file, "IDAT", bytes); });
    // One buffer holds the filter byte and a full-width row of value. Narrower passes use its
    // start, which works because every data byte is the same. Value 0xff makes 16-bit samples
    // 0xffff and sets every bit of a 1-bit row.
    std::vector<uchar> line(rowBytes(size.width()) + 1, value);
    line[0] = 0; // no filter
    bool ok = true;
    for (const Pass &pass : passes) {
        // Counts the columns x, x+dx, and so on that lie inside the width. For width 10, pass {4,
        // 0, 8, 8} gives (10 - 4 + 7) / 8 = 1. A pass that starts beyond the page gets 0 and is
        // skipped entirely.
        const int width = size.width() > pass.x ? (size.width() - pass.x + pass.dx - 1) / pass.dx : 0;
        const int height = size.height() > pass.y ? (size.height() - pass.y + pass.dy - 1) / pass.dy : 0;
        // Each row of the pass, filter byte included, is put height times.
        if (width > 0 && ok)
            ok = data.put(line.data(), rowBytes(width) + 1, height);
    }
    return ok && data.finish() && writeChunk(file, "IEND", QByteArray()) && file.flush();
}

// `count` bytes of `c`, deflated.
QByteArray deflatedRun(char c, qint64 count)
{
    QByteArray out;
    RepeatDeflater deflater([&out](const QByteArray &bytes) {
        out += bytes;
        return true;
    });
    // count is split into whole 1 MiB blocks and a remainder taken from the same block. For 2.5
    // MiB that is two blocks and 524288 bytes. A zero remainder makes put return at once, leaving
    // ok as it was.
    const qint64 blockBytes = 1 << 20;
    const std::vector<uchar> block(static_cast<size_t>(blockBytes), static_cast<uchar>(c));
    const bool ok = deflater.put(block.data(), block.size(), count / blockBytes)
                    && deflater.put(block.data(), size_t(count % blockBytes));
    return ok && deflater.finish() ? out : QByteArray();
}

// Bits written from the lowest bit of each byte up, as WebP's lossless
// format reads them.
class LowFirstBits
{
public:
    // Bits fill the lowest free bit of the last byte, and a new zero byte is added every 8 bits.
    // count is the total number of bits written so far.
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

bool writeTextChunkPng(const QString &path, int chunks, bool international, qint64 textBytes)
{
    // An empty result means deflating failed and is treated as failure. Every one of the chunks
    // carries the same compressed text, on a 64×64 grey page of value 200.
    const QByteArray text = deflatedRun('a', textBytes);
    if (text.isEmpty())
        return false;
    const QByteArray keyword("Comment");
    // zTXt: keyword, 0, method 0, text; iTXt: keyword, 0, compressed 1,
    // method 0, an empty language and translated keyword, text.
    const QByteArray data = international ? keyword + QByteArray("\0\x01\0\0\0", 5) + text
                                          : keyword + QByteArray("\0\0", 2) + text;
    // The QVector constructor with a count fills every entry with the same type and data.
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
    // Each pixel takes index 1, the second palette entry.
    const QByteArray palette("\xff\xff\xff\x20\x60\xc0\x00\x00\x00", 9); // white, blue, black
    return writeUniformPng(path, size, 8, 3, 1, {{"PLTE", palette}});
}

namespace {
QByteArray tinyLosslessWebp(QSize size)
{
    LowFirstBits bits;
    bits.put(0x2f, 8); // signature
    // Width and height are stored minus one in 14 bits each, so each side must be from 1 to 16384.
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
    // RIFF chunks must have even length, so an odd stream gets one pad byte. The RIFF size counts
    // "WEBP" and the padded chunk.
    if (stream.size() % 2)
        chunk.append('\0');
    QByteArray file("RIFF");
    appendLittleEndian(file, quint32(4 + chunk.size()));
    file += "WEBP" + chunk;
    return file;
}
} // namespace

bool writeTinyLosslessWebp(const QString &path, QSize size)
{
    const QByteArray file = tinyLosslessWebp(size);
    QFile out(path);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(file) == file.size();
}

bool writeLossyWebpWithMetadata(const QString &path, QSize size, qint64 metadataBytes)
{
    // Unlike the row-by-row writers, this builds the whole RGB page in memory for the encoder.
    const std::vector<uint8_t> grey(size_t(size.width()) * size_t(size.height()) * 3, 0x80);
    uint8_t *encoded = nullptr;
    const size_t encodedBytes = WebPEncodeRGB(grey.data(), size.width(), size.height(), size.width() * 3, 75, &encoded);
    // WebPEncodeRGB returns 0 when it fails; any result under 20 bytes is refused here.
    if (encodedBytes < 20)
        return false;
    // The encoder's "RIFF size WEBP" is left out: its VP8 chunk follows an
    // extended header that says the file carries EXIF.
    const QByteArray image(reinterpret_cast<const char *>(encoded) + 12, int(encodedBytes - 12));
    WebPFree(encoded);
    QByteArray extended("VP8X");
    // The VP8X payload is 10 bytes: a 4-byte flags field, then width minus one and height minus
    // one in 3 little-endian bytes each.
    appendLittleEndian(extended, 10);
    extended += QByteArray("\x08\0\0\0", 4);
    for (const int side : {size.width() - 1, size.height() - 1}) {
        for (int i = 0; i < 3; ++i)
            extended.append(char((side >> (8 * i)) & 0xff));
    }
    // An odd metadata size gets one pad byte. The RIFF size counts WEBP, VP8X, the image, the
    // 8-byte EXIF chunk header and the padded data. The EXIF data is never written: resize fills
    // the file out with zeros up to the declared length.
    const qint64 padded = metadataBytes + (metadataBytes % 2);
    QByteArray file("RIFF");
    appendLittleEndian(file, quint32(4 + extended.size() + image.size() + 8 + padded));
    file += "WEBP" + extended + image + "EXIF";
    appendLittleEndian(file, quint32(metadataBytes));
    QFile out(path);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(file) == file.size()
           && out.resize(file.size() + padded);
}

bool writeSharedStripDeepTiff(const QString &path, QSize size, int pages)
{
    // One Deflate strip of opaque white, 16 bits a sample.
    const std::vector<uchar> row(size_t(size.width()) * 8, 0xff);
    // The row is width × 8 bytes: four samples of 16 bits, all 0xff. RepeatDeflater gives a full
    // zlib stream, which is what TIFF's Deflate compression holds.
    QByteArray strip;
    RepeatDeflater deflater([&strip](const QByteArray &bytes) {
        strip += bytes;
        return true;
    });
    if (!deflater.put(row.data(), row.size(), size.height()) || !deflater.finish())
        return false;
    // Header, the strip, the four sample sizes, then a directory a page,
    // each pointing at the same strip.
    QByteArray file("II\x2a\0", 4);
    // This 0 is the first directory's offset. The loop below fills it in.
    appendLittleEndian(file, 0);
    const quint32 stripAt = quint32(file.size());
    file += strip;
    // TIFF offsets must be even, so an odd strip is padded before the next block.
    if (file.size() % 2)
        file.append('\0');
    const quint32 bitsAt = quint32(file.size());
    // Four 16-bit sample sizes do not fit in an entry's 4-byte value field, so they live here and
    // tag 258 points at bitsAt.
    file.append(QByteArray("\x10\0\x10\0\x10\0\x10\0", 8));
    // linkAt starts at the header's offset slot and then moves to each directory's next-directory
    // slot. Each page patches the slot before it with its own offset, so the directories form a
    // chain that ends in 0.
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
        // The entries are listed in ascending tag order, as TIFF directories require. Every page
        // points at the same strip and the same sample-size block.
        put16(quint32(std::size(entries)));
        for (const auto &e : entries) {
            put16(e.tag);
            put16(e.type);
            appendLittleEndian(file, e.count);
            // A single SHORT sits in the first half of the value field, padded with a zero short.
            // LONGs and offsets fill the field.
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
    // Density unit 1 means dots per inch, so the file declares 1200 dpi.
    info.density_unit = 1;
    info.X_density = 1200;
    info.Y_density = 1200;
    jpeg_start_compress(&info, TRUE);
    PageRows rows(size);
    for (int y = 0; y < size.height(); ++y) {
        // libjpeg takes rows that are not const. The pointer refers to PageRows's shared buffer,
        // which the next at call repaints.
        JSAMPROW row = const_cast<JSAMPROW>(rows.at(y));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(out) == 0;
}

namespace {
// The fields of a page of 8-bit contiguous samples in strips of
// `rowsPerStrip` rows (0: one strip) at 1200 dpi; grey or RGB unless
// `photometric` says otherwise.
void setPageFields(TIFF *tiff, QSize size, int samples, int rowsPerStrip, uint16_t compression = COMPRESSION_LZW,
                   uint16_t photometric = 0)
{
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(size.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(size.height()));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    // photometric 0 means "choose from the sample count": min-is-black for one sample, RGB
    // otherwise.
    if (photometric == 0)
        photometric = samples == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB;
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    // rowsPerStrip 0 makes the whole page one strip.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(rowsPerStrip > 0 ? rowsPerStrip : size.height()));
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 1200.0F);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 1200.0F);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
}

TIFF *openPage(const QString &path, QSize size, int samples, int rowsPerStrip, uint16_t compression = COMPRESSION_LZW,
               uint16_t photometric = 0)
{
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (tiff)
        setPageFields(tiff, size, samples, rowsPerStrip, compression, photometric);
    return tiff;
}
} // namespace

bool writeWebpStripTiff(const QString &path, QSize size)
{
    // Returns null when TIFFOpen fails. Otherwise the caller writes the page and closes the
    // handle.
    TIFF *tiff = openPage(path, size, 3, 0, COMPRESSION_WEBP);
    if (!tiff)
        return false;
    // The lossless WebP stream goes in as the one strip without passing through libtiff's encoder;
    // it is the single-colour picture tinyLosslessWebp builds, at the page size.
    QByteArray strip = tinyLosslessWebp(size);
    const bool ok = TIFFWriteRawStrip(tiff, 0, strip.data(), strip.size()) == strip.size() && TIFFWriteDirectory(tiff);
    TIFFClose(tiff);
    return ok;
}

bool writeColourTiff(const QString &path, QSize size, int rowsPerStrip)
{
    TIFF *tiff = openPage(path, size, 3, rowsPerStrip);
    if (!tiff)
        return false;
    PageRows rows(size);
    bool ok = true;
    // Writing stops at the first failed scanline, but TIFFClose still runs so the handle is freed.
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

bool writeLargeTagTiff(const QString &path, QSize size, qint64 tagBytes)
{
    // Header, a directory, the strip (present for small pages; a large
    // page's strip lies in the sparse part), the tag's value at 2 GiB.
    const quint32 stripAt = 1024;
    // The tag's value starts at 2 GiB.
    const quint32 tagAt = quint32(1) << 31;
    const qint64 stripBytes = qint64(size.width()) * size.height();
    // A classic TIFF offset is 32 bits, so the tag's end must stay at or below 0xffffffff. The
    // strip must also end before the tag starts.
    if (tagBytes <= 0 || qint64(tagAt) + tagBytes > 0xffffffffLL || stripAt + stripBytes > tagAt)
        return false;
    QByteArray file("II\x2a\0", 4);
    appendLittleEndian(file, 8);
    const auto put16 = [&file](quint32 v) { file.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
    const struct
    {
        quint16 tag, type;
        quint32 count, value;
    } entries[] = {{256, 4, 1, quint32(size.width())},
                   {257, 4, 1, quint32(size.height())},
                   {258, 3, 1, 8},
                   {259, 3, 1, 1}, // no compression
                   {262, 3, 1, 1}, // black is zero
                   {273, 4, 1, stripAt},
                   {277, 3, 1, 1},
                   {278, 4, 1, quint32(size.height())},
                   {279, 4, 1, quint32(stripBytes)},
                   {700, 1, quint32(tagBytes), tagAt}}; // XMP, bytes
    // The file holds the 8-byte header and then the directory of 2 + 10 × 12 + 4 = 126 bytes.
    // Padding to stripAt 1024 adds 890 zero bytes.
    put16(quint32(std::size(entries)));
    for (const auto &e : entries) {
        put16(e.tag);
        put16(e.type);
        appendLittleEndian(file, e.count);
        if (e.type == 3) {
            put16(e.value);
            put16(0);
        } else {
            appendLittleEndian(file, e.value);
        }
    }
    appendLittleEndian(file, 0);
    // Every SHORT entry here has count 1, so it goes in the first half of the value field.
    file.append(QByteArray(int(stripAt) - file.size(), '\0'));
    // Strip bytes are written only up to 1 MiB. A larger strip stays inside the range that resize
    // fills with zeros.
    if (stripBytes <= (qint64(1) << 20))
        file.append(QByteArray(int(stripBytes), char(200)));
    // resize stretches the file to the tag's end, so the large tag value is never written byte by
    // byte.
    QFile target(path);
    return target.open(QIODevice::WriteOnly | QIODevice::Truncate) && target.write(file) == file.size()
           && target.resize(qint64(tagAt) + tagBytes);
}

bool writeRgbaPng(const QString &path, QSize size)
{
    return writeUniformPng(path, size, 8, 6, 0xc0);
}

bool writeInterlacedRgbaPng(const QString &path, QSize size)
{
    return writeUniformPng(path, size, 8, 6, 0xc0, {}, true);
}

namespace {
// The header, then `rowBytes` bytes of `value` for each row (none with
// headerOnly).
bool writeRows(const QString &path, const QByteArray &header, qint64 rowBytes, int rows, uchar value,
               bool headerOnly)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(header) != header.size())
        return false;
    const QByteArray row(static_cast<int>(rowBytes), static_cast<char>(value));
    for (int y = 0; y < rows && !headerOnly; ++y) {
        if (file.write(row) != row.size())
            return false;
    }
    return file.flush();
}
} // namespace

bool writeBmp32(const QString &path, QSize size, bool headerOnly)
{
    // 32-bit pixels make every row a multiple of 4 bytes, so BMP rows need no padding.
    const qint64 rowBytes = qint64(size.width()) * 4;
    const qint64 pixelBytes = rowBytes * size.height();
    QByteArray header("BM");
    // The file-size and image-size fields are 32 bits, so for a very large page they are clamped
    // while width and height stay exact.
    appendLittleEndian(header, quint32(std::min<qint64>(54 + pixelBytes, 0xffffffffLL)));
    appendLittleEndian(header, 0);
    appendLittleEndian(header, 54);
    appendLittleEndian(header, 40); // BITMAPINFOHEADER
    appendLittleEndian(header, quint32(size.width()));
    appendLittleEndian(header, quint32(size.height()));
    header.append(char(1)).append(char(0));  // planes
    header.append(char(32)).append(char(0)); // bits a pixel
    appendLittleEndian(header, 0);            // BI_RGB
    appendLittleEndian(header, quint32(std::min<qint64>(pixelBytes, 0xffffffffLL)));
    // 11811 pixels a metre is the BMP form of the resolution.
    appendLittleEndian(header, 11811); // 300 dpi
    appendLittleEndian(header, 11811);
    appendLittleEndian(header, 0);
    appendLittleEndian(header, 0);
    // A positive height means rows are stored bottom-up. With headerOnly only the 54-byte header
    // is written, so the file declares pixels it does not contain.
    return writeRows(path, header, rowBytes, size.height(), 0xa0, headerOnly);
}

bool writePpm16(const QString &path, QSize size, bool headerOnly)
{
    // A maxval of 65535 means two bytes a sample, so 6 bytes a pixel, every byte 0x80.
    const QByteArray header = QStringLiteral("P6\n%1 %2\n65535\n").arg(size.width()).arg(size.height()).toLatin1();
    return writeRows(path, header, qint64(size.width()) * 6, size.height(), 0x80, headerOnly);
}


namespace {
// Grey rows of a scan-like page, from its colour rows.
class GreyRows
{
public:
    explicit GreyRows(QSize size) : colour(size), row(size_t(size.width())) {}

    const uchar *at(int y)
    {
        const uchar *rgb = colour.at(y);
        // The weights 11, 16 and 5 over 32 mix red, green and blue. White stays 255, and the block
        // colour (40, 120, 200) becomes (440 + 1920 + 1000) / 32 = 105.
        for (size_t x = 0; x < row.size(); ++x)
            row[x] = uchar((rgb[3 * x] * 11 + rgb[3 * x + 1] * 16 + rgb[3 * x + 2] * 5) / 32);
        return row.data();
    }

private:
    PageRows colour;
    std::vector<uchar> row;
};
} // namespace

bool writeJpegStripTiff(const QString &path, const QByteArray &jpeg, QSize size, int components, int pages,
                        QSize subsampling)
{
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return false;
    bool ok = true;
    for (int page = 0; page < pages && ok; ++page) {
        // The fields are set again for every page because TIFFWriteDirectory ends the current
        // directory and the next page starts a new one. One component keeps min-is-black.
        setPageFields(tiff, size, components, 0, COMPRESSION_JPEG, components == 1 ? 0 : PHOTOMETRIC_YCBCR);
        // Colour pages are declared YCbCr with the given subsampling, and every page gets the same
        // caller-supplied JPEG stream as its one raw strip.
        if (components != 1)
            TIFFSetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, uint16_t(subsampling.width()), uint16_t(subsampling.height()));
        ok = TIFFWriteRawStrip(tiff, 0, const_cast<char *>(jpeg.constData()), jpeg.size()) == jpeg.size()
             && TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
    return ok;
}

bool writeJpegTiff(const QString &path, QSize size, bool colour, int rowsPerStrip)
{
    TIFF *tiff = openPage(path, size, colour ? 3 : 1, rowsPerStrip, COMPRESSION_JPEG, colour ? PHOTOMETRIC_YCBCR : 0);
    if (!tiff)
        return false;
    // JPEGCOLORMODE_RGB lets the RGB rows be handed over as they are, with libtiff converting them
    // to the declared YCbCr.
    if (colour)
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    PageRows colourRows(size);
    GreyRows greyRows(size);
    bool ok = true;
    for (int y = 0; y < size.height() && ok; ++y) {
        const uchar *row = colour ? colourRows.at(y) : greyRows.at(y);
        ok = TIFFWriteScanline(tiff, const_cast<uchar *>(row), uint32_t(y), 0) >= 0;
    }
    ok = ok && TIFFWriteDirectory(tiff);
    TIFFClose(tiff);
    return ok;
}

QByteArray progressiveJpeg(QSize size, bool colour)
{
    PageRows colourRows(size);
    GreyRows greyRows(size);
    return libjpegBytes(
        size, colour ? 3 : 1, colour ? JCS_RGB : JCS_GRAYSCALE,
        [&](int y) { return colour ? colourRows.at(y) : greyRows.at(y); },
        [](jpeg_compress_struct &info) {
            // Sampling factors of 1 on the first component keep the chroma at full resolution.
            // jpeg_simple_progression then sets a progressive scan script.
            info.comp_info[0].h_samp_factor = 1;
            info.comp_info[0].v_samp_factor = 1;
            jpeg_simple_progression(&info);
        });
}

QByteArray separateScansJpeg(QSize size)
{
    PageRows rows(size);
    // There are three scans, one component each, covering coefficients 0 to 63 with no successive
    // approximation. Each colour is coded alone rather than interleaved.
    static jpeg_scan_info scans[3];
    for (int c = 0; c < 3; ++c)
        scans[c] = jpeg_scan_info{1, {c, 0, 0, 0}, 0, 63, 0, 0};
    return libjpegBytes(
        size, 3, JCS_RGB, [&](int y) { return rows.at(y); },
        [](jpeg_compress_struct &info) {
            info.comp_info[0].h_samp_factor = 1;
            info.comp_info[0].v_samp_factor = 1;
            info.scan_info = scans;
            info.num_scans = 3;
        });
}

QVector<NamedPicture> a4PagesKeepingCoefficients()
{
    // Both pages are full JPEG encodings held in memory together, each painted row by row from
    // PageRows.
    const QSize a4(4960, 7016);
    return {{"progressive.jpg", progressiveJpeg(a4, true)}, {"separate.jpg", separateScansJpeg(a4)}};
}

} // namespace largepictures
