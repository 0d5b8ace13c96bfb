#ifndef LARGEPICTURES_H
#define LARGEPICTURES_H

// Large pictures for the tests that bound what reading them costs, written a
// row at a time, so that making a page of hundreds of megapixels costs the
// test a few megabytes.

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QVector>

namespace largepictures {

// A PNG of one grey value: about 1 MB for 32000 x 32000.
bool writeGreyPng(const QString &path, QSize size, int grey);

// Pictures that cost a decoder far more than their size:
// - a 64 x 64 grey PNG carrying `chunks` compressed text chunks (zTXt, or
//   iTXt when `international`) of `textBytes` of text each (by default
//   about 8 MB, just under what libpng inflates a chunk to: 7.8 KB a chunk;
//   512 MiB of text take 520 KB);
// - a PNG of opaque white, 16 bits a sample RGBA: 2.4 MB for 17320 x 17320;
// - a PNG of white, one bit a pixel grey: 61 KB for 17320 x 17320;
// - a PNG of one palette colour, 8 bits a pixel: 340 KB for 17320 x 17320;
// - a lossless WebP of opaque black in 30 bytes, of any size up to 16384
//   a side;
// - a TIFF of `pages` pages of opaque white, four 16-bit samples a pixel,
//   sharing one Deflate strip: 2.3 MB for 17320 x 17320.
bool writeTextChunkPng(const QString &path, int chunks, bool international, qint64 textBytes = 7999000);
bool writeDeepRgbaPng(const QString &path, QSize size);
bool writeBilevelPng(const QString &path, QSize size);
bool writePalettePng(const QString &path, QSize size);
bool writeTinyLosslessWebp(const QString &path, QSize size);
// The same lossless WebP as the one strip of a TIFF page of RGB (compression
// 50001), which libtiff's codec decodes whole into one buffer.
bool writeWebpStripTiff(const QString &path, QSize size);
// A lossy WebP of one grey in an extended container whose EXIF chunk holds
// `metadataBytes` of zeros (sparse on disk).
bool writeLossyWebpWithMetadata(const QString &path, QSize size, qint64 metadataBytes);
bool writeSharedStripDeepTiff(const QString &path, QSize size, int pages);

// A scan-like colour page: white paper with three lines of dark text
// ("KivScanner 2026 scan of a large page 0123456789") and a coloured block,
// as a baseline JPEG or as a TIFF (LZW, strips of
// `rowsPerStrip` rows; 0 puts the page in one strip).
bool writeColourJpeg(const QString &path, QSize size);
bool writeColourTiff(const QString &path, QSize size, int rowsPerStrip);

// A blank 8-bit grey page in one LZW strip: a small file that a reader
// decoding the strip whole would hold width x height bytes for.
bool writeBlankGreyStripTiff(const QString &path, QSize size);

// A sparse TIFF of one 8-bit grey page whose XMP tag holds `tagBytes` bytes
// of zeros, far into the file: a few kilobytes on disk.
bool writeLargeTagTiff(const QString &path, QSize size, qint64 tagBytes);

// JPEG data inside a TIFF (compression 7):
// - `jpeg`, whose frame is of `size`, as the one strip of each of `pages`
//   pages, as it is and without JPEGTables: grey for one component, YCbCr
//   for three (sampled as `subsampling` says);
// - a scan-like page (see writeColourJpeg) written by libtiff's JPEG codec
//   as devices write one: baseline, its tables in JPEGTables, in strips of
//   `rowsPerStrip` rows (0: one strip), YCbCr with the chroma halved both
//   ways, or grey;
bool writeJpegStripTiff(const QString &path, const QByteArray &jpeg, QSize size, int components, int pages = 1,
                        QSize subsampling = QSize(1, 1));
bool writeJpegTiff(const QString &path, QSize size, bool colour, int rowsPerStrip);
// The scan-like page as a progressive JPEG of libjpeg's own script (ten
// scans in colour), YCbCr 4:4:4 or grey.
QByteArray progressiveJpeg(QSize size, bool colour);
// The scan-like colour page as a baseline JPEG in YCbCr 4:4:4 whose three
// components come in three scans of their own.
QByteArray separateScansJpeg(QSize size);
// The scan-like colour page at 600 dpi on A4 (4960 x 7016) in the two forms
// whose JPEG decoder keeps every coefficient: "progressive.jpg" and
// "separate.jpg" (one scan per component).
struct NamedPicture
{
    const char *name;
    QByteArray bytes;
};
QVector<NamedPicture> a4PagesKeepingCoefficients();

// A PNG of one half-transparent grey, 8 bits a sample RGBA, decoded a row at
// a time: the page the viewer holds at four bytes a pixel.
bool writeRgbaPng(const QString &path, QSize size);

// Pages a decoder holds whole before it gives a row, of one colour:
// - an interlaced PNG, 8 bits a sample RGBA;
// - a 32-bit BMP (BGRA, bottom-up);
// - a PPM of 16-bit samples.
// With `headerOnly` only the header is written: enough for a reader that
// refuses the page from it.
bool writeInterlacedRgbaPng(const QString &path, QSize size);
bool writeBmp32(const QString &path, QSize size, bool headerOnly = false);
bool writePpm16(const QString &path, QSize size, bool headerOnly = false);

} // namespace largepictures

#endif // LARGEPICTURES_H
