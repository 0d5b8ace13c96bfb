#ifndef LARGEPICTURES_H
#define LARGEPICTURES_H

// Large pictures for the tests that bound what reading them costs, written a
// row at a time, so that making a page of hundreds of megapixels costs the
// test a few megabytes.

#include <QSize>
#include <QString>

namespace largepictures {

// A PNG of one grey value: about 1 MB for 32000 x 32000.
bool writeGreyPng(const QString &path, QSize size, int grey);

// Pictures that cost a decoder far more than their size:
// - a 64 x 64 grey PNG carrying `chunks` compressed text chunks (zTXt, or
//   iTXt when `international`) of about 8 MB of text each, just under what
//   libpng inflates a chunk to: 7.8 KB a chunk;
// - a PNG of opaque white, 16 bits a sample RGBA: 2.3 MB for 17320 x 17320;
// - a PNG of white, one bit a pixel grey: 58 KB for 17320 x 17320;
// - a PNG of one palette colour, 8 bits a pixel: 290 KB for 17320 x 17320;
// - a lossless WebP of opaque black in 30 bytes, of any size up to 16384
//   a side;
// - a TIFF of `pages` pages of opaque white, four 16-bit samples a pixel,
//   sharing one Deflate strip: 2.3 MB for 17320 x 17320.
bool writeTextChunkPng(const QString &path, int chunks, bool international);
bool writeDeepRgbaPng(const QString &path, QSize size);
bool writeBilevelPng(const QString &path, QSize size);
bool writePalettePng(const QString &path, QSize size);
bool writeTinyLosslessWebp(const QString &path, QSize size);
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

} // namespace largepictures

#endif // LARGEPICTURES_H
