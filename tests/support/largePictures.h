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

// A scan-like colour page: white paper with three lines of dark text
// ("KivScanner 2026 scan of a large page 0123456789") and a coloured block, as a baseline JPEG or as a TIFF (LZW, strips of
// `rowsPerStrip` rows; 0 puts the page in one strip).
bool writeColourJpeg(const QString &path, QSize size);
bool writeColourTiff(const QString &path, QSize size, int rowsPerStrip);

// A blank 8-bit grey page in one LZW strip: a small file that a reader
// decoding the strip whole would hold width x height bytes for.
bool writeBlankGreyStripTiff(const QString &path, QSize size);

} // namespace largepictures

#endif // LARGEPICTURES_H
