/*
 * Builds input files and inspection helpers for picture-conversion tests. JPEG and TIFF fixtures
 * are written with a chosen size, colour and resolution through Qt, OpenCV or libtiff.
 * writeRawTiff assembles TIFF bytes by hand, so pages can carry layouts the libraries would not
 * write, such as old-style JPEG, shared strips or strips past the file's end. writeOldJpegTiff and
 * writeSharedStripG4Tiff feed it, the latter with a strip that blankG4Strip takes from a
 * libtiff-written file. Results are read back as raw bytes, JPEG quantisation values, or PDF page
 * sizes, image lists and renders from pdfinfo, pdfimages and pdftoppm, each started through run.
 */
#include "convertFixtures.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <opencv2/imgcodecs.hpp>

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace fixtures {

// Fills the whole picture with colour, then overwrites the last bandRows rows with bottomBand; the
// loop condition skips the band when bandRows is zero or less. Returns path on success, otherwise
// an empty string.
QString writeJpeg(const QString &path, QSize size, QColor colour, int dpi, QColor bottomBand, int bandRows)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    for (int y = size.height() - bandRows; bandRows > 0 && y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        std::fill(line, line + size.width(), bottomBand.rgb());
    }
    // Resolution is stored in dots per metre: 300 dpi gives qRound(300 / 0.0254) = 11811.
    const int dpm = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    QImageWriter writer(path, "jpg");
    writer.setQuality(90);
    return writer.write(image) ? path : QString();
}

// Writes one OpenCV page per size, each filled with its colour; colours needs at least as many
// entries as sizes.
QString writeTiff(const QString &path, const QVector<QSize> &sizes, const QVector<QColor> &colours, int dpi)
{
    std::vector<cv::Mat> pages;
    for (int i = 0; i < sizes.size(); ++i) {
        const QColor c = colours.at(i);
        // cv::Scalar takes blue, green, red in that order, so the QColor's channels are passed
        // reversed.
        pages.emplace_back(sizes[i].height(), sizes[i].width(), CV_8UC3, cv::Scalar(c.blue(), c.green(), c.red()));
    }
    // Resolution unit 2 means inches in TIFF, so both resolutions read as dpi.
    const std::vector<int> params = {cv::IMWRITE_TIFF_RESUNIT, 2, cv::IMWRITE_TIFF_XDPI, dpi,
                                     cv::IMWRITE_TIFF_YDPI, dpi};
    return cv::imwrite(QFile::encodeName(path).toStdString(), pages, params) ? path : QString();
}

// Writes a little-endian TIFF without libtiff, taking each page's tags as given. Pages are
// chained: the four-byte link after the header, and then the one after each directory, is patched
// to point at the next directory. The last link stays 0, which ends the chain.
QString writeRawTiff(const QString &path, const QVector<RawTiffPage> &pages)
{
    // Layout: header, then per page its pixel data and its directory.
    QByteArray out;
    auto put16 = [&out](quint16 v) { out.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto put32 = [&out](quint32 v) {
        for (int i = 0; i < 4; ++i)
            out.append(char((v >> (8 * i)) & 0xFF));
    };
    auto patch32 = [&out](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    out.append("II");
    put16(42);
    // Offset of the link to patch once the next directory is placed: first the header's link,
    // later each directory's trailing one.
    int linkAt = out.size();
    put32(0);
    // Kept across pages: a page with sharesStrip writes no data and reuses the previous page's
    // strip offset. On the first page that offset would be 0.
    quint32 dataAt = 0;
    for (const RawTiffPage &page : pages) {
        const quint32 pixels = quint32(page.size.width()) * quint32(page.size.height());
        // Without given strip bytes the page gets one grey byte per pixel, so a 10 x 4 page has a
        // 40-byte strip.
        const quint32 stripBytes = page.strip.isEmpty() ? pixels : quint32(page.strip.size());
        if (page.claimOnly) {
            dataAt = 0x7FFFFFF0; // far past the end of the file
        } else if (!page.sharesStrip) {
            dataAt = quint32(out.size());
            out.append(page.strip.isEmpty() ? QByteArray(int(pixels), char(page.grey)) : page.strip);
        }
        // Pads to an even offset, since TIFF places directories and tag values on word boundaries.
        if (out.size() % 2)
            out.append('\0');
        // Colour map entries are written as 16-bit values ahead of the directory, and tag 320
        // points at them.
        const quint32 mapAt = quint32(out.size());
        for (quint16 v : page.colourMap)
            put16(v);
        // The previous link now points at this page's directory, which starts here after the strip
        // and colour map.
        patch32(linkAt, quint32(out.size()));
        struct Entry
        {
            quint16 tag;
            quint16 type;
            quint32 count;
            quint32 value;
        };
        // Tags are in the ascending order TIFF requires: width, height, bits per sample,
        // compression, photometric, strip offset, samples per pixel, rows per strip, strip byte
        // count. Type 3 is SHORT and 4 is LONG. Rows per strip equals the height, so each page is
        // one strip.
        QVector<Entry> entries = {{256, 4, 1, quint32(page.size.width())},
                                  {257, 4, 1, quint32(page.size.height())},
                                  {258, 3, 1, page.bitsPerSample},
                                  {259, 3, 1, page.compression},
                                  {262, 3, 1, page.photometric},
                                  {273, 4, 1, dataAt},
                                  {277, 3, 1, page.samples},
                                  {278, 4, 1, quint32(page.size.height())},
                                  {279, 4, 1, stripBytes}};
        if (!page.colourMap.isEmpty())
            entries.append({320, 3, quint32(page.colourMap.size()), mapAt});
        // Old-style JPEG pages also point the JPEG interchange tags 513 and 514 at the same stream
        // as the strip.
        if (page.jpegInterchange) {
            entries.append({513, 4, 1, dataAt});
            entries.append({514, 4, 1, stripBytes});
        }
        put16(quint16(entries.size()));
        for (const Entry &e : entries) {
            put16(e.tag);
            put16(e.type);
            put32(e.count);
            // A single SHORT fills the first two bytes of the four-byte value field, followed by
            // two zero bytes; anything else is written as a full 32-bit value or offset.
            if (e.type == 3 && e.count == 1) {
                put16(quint16(e.value));
                put16(0);
            } else {
                put32(e.value);
            }
        }
        // This page's link starts as 0 and is patched only if another page follows.
        linkAt = out.size();
        put32(0);
    }
    writeFile(path, out);
    return path;
}

// Encodes a picture to JPEG in memory at quality 95. Greyscale8 pictures stay one-component; every
// other format is first converted to RGB888, so each scan line matches three components.
QByteArray encodeJpeg(const QImage &picture)
{
    const bool grey = picture.format() == QImage::Format_Grayscale8;
    const QImage rows = grey ? picture : picture.convertToFormat(QImage::Format_RGB888);
    // A picture in memory always encodes: libjpeg's own error handler (which
    // ends the process) is enough here.
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *data = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer and updates data and size as it writes; the bytes are
    // copied out before std::free releases the buffer.
    jpeg_mem_dest(&info, &data, &size);
    info.image_width = JDIMENSION(rows.width());
    info.image_height = JDIMENSION(rows.height());
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < rows.height(); ++y) {
        JSAMPROW row = const_cast<uchar *>(rows.constScanLine(y));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray stream(reinterpret_cast<const char *>(data), int(size));
    std::free(data);
    return stream;
}

// Stores picture as an old-style JPEG TIFF page. The header claims the size claimed, while the
// embedded JPEG keeps the picture's own size, so the two can be made to disagree. Grey pictures
// become one-sample MinIsBlack pages, others three-sample YCbCr.
QString writeOldJpegTiff(const QString &path, const QImage &picture, QSize claimed)
{
    const bool grey = picture.format() == QImage::Format_Grayscale8;
    RawTiffPage page{claimed, 0, false, COMPRESSION_OJPEG, encodeJpeg(picture)};
    page.photometric = grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_YCBCR;
    page.samples = grey ? 1 : 3;
    page.jpegInterchange = true;
    return writeRawTiff(path, {page});
}

QString writeOldJpegTiff(const QString &path, const QImage &picture)
{
    // Claims the picture's real size.
    return writeOldJpegTiff(path, picture, picture.size());
}

// Opens a TIFF for writing and sets one page's layout tags; a rowsPerStrip of 0 puts the whole
// page in one strip. The caller writes the scan lines and closes the handle. Returns null when the
// file cannot be opened.
TIFF *openTiffPageWriter(const QString &path, const TiffPageSpec &spec)
{
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return nullptr;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(spec.size.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(spec.size.height()));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, spec.bitsPerSample);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, spec.samples);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, spec.photometric);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, spec.compression);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, spec.rowsPerStrip ? spec.rowsPerStrip : uint32_t(spec.size.height()));
    return tiff;
}

// Writes the given number of identical RGB pages of one colour, LZW-compressed at 64 rows per
// strip. Each page ends with its own directory. The first failed scan line or directory stops the
// writing, and the path is returned only when all steps succeeded.
QString writeUniformTiffPages(const QString &path, QSize size, int pages, QColor colour)
{
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return QString();
    std::vector<uint8_t> row(size_t(size.width()) * 3);
    for (size_t x = 0; x < row.size(); x += 3) {
        row[x] = uint8_t(colour.red());
        row[x + 1] = uint8_t(colour.green());
        row[x + 2] = uint8_t(colour.blue());
    }
    bool ok = true;
    for (int page = 0; page < pages && ok; ++page) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(size.width()));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(size.height()));
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 64);
        for (int y = 0; y < size.height() && ok; ++y)
            ok = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) >= 0;
        ok = ok && TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
    return ok ? path : QString();
}

QByteArray blankG4Strip(QSize size)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("blank.tif"));
    // One bit per pixel, MinIsWhite, Group 4: zero bits are white, so the zeroed row makes a blank
    // page. A row of width 10 takes (10 + 7) / 8 = 2 bytes.
    TIFF *tiff = openTiffPageWriter(path, {size, 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4});
    if (!tiff)
        return QByteArray();
    std::vector<uint8_t> white((size_t(size.width()) + 7) / 8, 0);
    bool ok = true;
    for (int y = 0; y < size.height() && ok; ++y)
        ok = TIFFWriteScanline(tiff, white.data(), uint32_t(y), 0) >= 0;
    TIFFClose(tiff);
    // Reopened for reading to take strip 0's compressed bytes as stored. The temporary folder and
    // its file are removed when the function returns, after the bytes have been copied.
    tiff = ok ? TIFFOpen(QFile::encodeName(path).constData(), "r") : nullptr;
    if (!tiff)
        return QByteArray();
    QByteArray strip(int(TIFFRawStripSize(tiff, 0)), '\0');
    // An empty or short read yields an empty array, which callers treat as failure.
    if (strip.isEmpty() || TIFFReadRawStrip(tiff, 0, strip.data(), strip.size()) != strip.size())
        strip.clear();
    TIFFClose(tiff);
    return strip;
}

// Writes blank Group 4 pages whose directories all point at the first page's strip, by setting
// sharesStrip on every page after the first.
QString writeSharedStripG4Tiff(const QString &path, QSize size, int pages)
{
    RawTiffPage page{size, 0, false, COMPRESSION_CCITTFAX4, blankG4Strip(size), PHOTOMETRIC_MINISWHITE, 1};
    if (page.strip.isEmpty())
        return QString();
    QVector<RawTiffPage> all(pages, page);
    for (int i = 1; i < pages; ++i)
        all[i].sharesStrip = true;
    return writeRawTiff(path, all);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened also gives an empty array, which cannot be told apart from an
    // empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Does nothing when the file cannot be opened; the caller gets no error.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

QStringList folderEntries(const QString &dir)
{
    // Lists every entry in the folder, hidden and system ones included, without . and .., sorted
    // by name.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

// Collects the quantisation table values of a JPEG file in stored order. It walks the marker
// segments from offset 2, just past the start marker, and stops at the start of scan, where
// entropy-coded data follows.
QVector<int> jpegQuantValues(const QString &path)
{
    const QByteArray data = readFile(path);
    QVector<int> values;
    int pos = 2;
    auto byteAt = [&data](int i) { return quint8(data.at(i)); };
    while (pos + 4 <= data.size() && byteAt(pos) == 0xFF) {
        const quint8 marker = byteAt(pos + 1);
        // The segment length counts its own two bytes but not the marker, hence the step of 2 +
        // length to the next marker.
        const int length = (byteAt(pos + 2) << 8) | byteAt(pos + 3);
        if (marker == 0xDA)
            break;
        if (marker == 0xDB) {
            int at = pos + 4;
            const int end = pos + 2 + length;
            // One DQT segment may hold several tables. Each starts with a byte whose nonzero high
            // nibble marks 16-bit entries, followed by 64 values.
            while (at < end) {
                const bool wide = (byteAt(at) >> 4) != 0;
                ++at;
                for (int i = 0; i < 64; ++i) {
                    values.append(wide ? ((byteAt(at) << 8) | byteAt(at + 1)) : byteAt(at));
                    at += wide ? 2 : 1;
                }
            }
        }
        pos += 2 + length;
    }
    return values;
}

QString run(const QString &program, const QStringList &args, int *exitCode, QString *errors)
{
    QProcess process;
    process.start(program, args);
    // Waits up to 10 s for the program to start and 120 s for it to end. The exit code is -1 when
    // it did not start, did not finish or crashed. Standard output is returned only when it
    // finished.
    const bool finished = process.waitForStarted(10000) && process.waitForFinished(120000);
    if (exitCode)
        *exitCode = finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (errors)
        *errors = QString::fromUtf8(process.readAllStandardError());
    return finished ? QString::fromUtf8(process.readAllStandardOutput()) : QString();
}

bool haveProgram(const QString &program)
{
    // True when the program is found on the executable search path.
    return !QStandardPaths::findExecutable(program).isEmpty();
}

QVector<QSizeF> pdfPageSizes(const QString &pdf)
{
    QVector<QSizeF> sizes;
    // Asks for pages 1 to 9999 so pdfinfo prints a size line for every page. Each "Page N size: W
    // x H pts" line adds one size in points, in page order. If pdfinfo is absent, no sizes are
    // returned.
    const QString info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                         QStringLiteral("-l"), QStringLiteral("9999"), pdf});
    static const QRegularExpression line(QStringLiteral(R"(Page\s+\d+\s+size:\s+([\d.]+) x ([\d.]+) pts)"));
    auto it = line.globalMatch(info);
    while (it.hasNext()) {
        const auto m = it.next();
        sizes.append(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()));
    }
    return sizes;
}

QVector<PdfImage> pdfImages(const QString &pdf)
{
    QVector<PdfImage> images;
    const QStringList lines = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // pdfimages -list prints two header lines first. In each image row, fields 3 and 4 are width
    // and height, 5 the colour, 7 bits per component, 8 the encoding, and 12 and 13 the horizontal
    // and vertical ppi. Rows with fewer than 14 fields are skipped.
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList f = lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() < 14)
            continue;
        PdfImage image;
        image.size = QSize(f[3].toInt(), f[4].toInt());
        image.colour = f[5];
        image.bits = f[7].toInt();
        image.encoding = f[8];
        image.xPpi = f[12].toInt();
        image.yPpi = f[13].toInt();
        images.append(image);
    }
    return images;
}

QVector<QByteArray> pdfJpegStreams(const QString &pdf, const QString &workDir)
{
    QDir(workDir).mkpath(QStringLiteral("."));
    // With -j, JPEG-encoded images are saved as .jpg files under the img prefix. Only img-*.jpg
    // files are collected, in name order, so other encodings are left out, and matching files
    // already in workDir are read too.
    run(QStringLiteral("pdfimages"), {QStringLiteral("-j"), pdf, workDir + QStringLiteral("/img")});
    QVector<QByteArray> streams;
    for (const QString &name : QDir(workDir).entryList({QStringLiteral("img-*.jpg")}, QDir::Files, QDir::Name))
        streams.append(readFile(workDir + QLatin1Char('/') + name));
    return streams;
}

QImage renderPdfPage(const QString &pdf, int page, int dpi, const QString &workDir)
{
    QDir(workDir).mkpath(QStringLiteral("."));
    const QString stem = workDir + QStringLiteral("/page");
    // -singlefile renders the one page to stem.png without a page number suffix; a missing file
    // yields a null QImage.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                     QString::number(page), QStringLiteral("-l"), QString::number(page),
                                     QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, stem});
    return QImage(stem + QStringLiteral(".png"));
}

bool near(QColor a, QColor b, int tolerance)
{
    // Compares red, green and blue separately, each within tolerance; alpha is ignored.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace fixtures
