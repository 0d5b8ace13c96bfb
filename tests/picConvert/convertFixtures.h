#ifndef CONVERTFIXTURES_H
#define CONVERTFIXTURES_H

// Pictures made for the converter tests, and the external tools that look
// at the results.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <ostream>
#include <tiffio.h>

// Readable QString values in test failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace fixtures {

// A JPEG of one colour (optionally with a band of another colour at the
// bottom) at the given density in dots per inch.
QString writeJpeg(const QString &path, QSize size, QColor colour, int dpi = 300,
                  QColor bottomBand = QColor(), int bandRows = 0);

// A multi-page RGB TIFF, one colour per page, written by OpenCV.
QString writeTiff(const QString &path, const QVector<QSize> &sizes, const QVector<QColor> &colours,
                  int dpi = 300);

// `pages` RGB pages of one colour, LZW-compressed, written page by page and
// row by row by libtiff: a small file of many large pages, made without
// holding a page in memory.
QString writeUniformTiffPages(const QString &path, QSize size, int pages, QColor colour);

// A hand-made little-endian TIFF, one strip per page: by default 8-bit grey
// pages of one value, uncompressed. A page with `claimOnly` states its size
// but has no pixel data in the file; one with `strip` stores those bytes as
// its strip, as they are, under its compression and photometric codes; one
// with `sharesStrip` points at the strip of the page before it.
struct RawTiffPage
{
    QSize size;
    quint8 grey = 128;
    bool claimOnly = false;
    quint16 compression = 1;
    QByteArray strip{};
    quint16 photometric = 1;
    quint16 bitsPerSample = 8;
    QVector<quint16> colourMap{}; // palette pages: all red, then green, then blue values
    bool sharesStrip = false;
    quint16 samples = 1;
    bool jpegInterchange = false; // old-style JPEG: the strip is also the page's whole JPEG stream
};
QString writeRawTiff(const QString &path, const QVector<RawTiffPage> &pages);

// A JPEG stream encoded by libjpeg: one grey component for a Grayscale8
// picture, otherwise YCbCr with the chroma halved both ways (its default).
QByteArray encodeJpeg(const QImage &picture);
// A one-page old-style JPEG TIFF (compression 6), as older scanners wrote
// them: one strip holding a whole JPEG stream that the JPEGInterchangeFormat
// tags point at. libtiff cannot write these.
QString writeOldJpegTiff(const QString &path, const QImage &picture);
// The same tags around the stream of `picture` for a page of `claimed` size.
QString writeOldJpegTiff(const QString &path, const QImage &picture, QSize claimed);

// A libtiff writer for one page of contiguous samples in strips of
// `rowsPerStrip` rows (0: one strip); the caller writes the rows and closes it.
struct TiffPageSpec
{
    QSize size;
    quint16 bitsPerSample = 8;
    quint16 samples = 1;
    quint16 photometric = 1;
    quint16 compression = 1;
    quint32 rowsPerStrip = 0;
};
TIFF *openTiffPageWriter(const QString &path, const TiffPageSpec &spec);

// A blank bilevel page as one CCITT G4 strip, encoded by libtiff: a few
// hundred bytes whatever the size.
QByteArray blankG4Strip(QSize size);
// `pages` blank bilevel G4 pages of the given size that all point at one
// strip: a file of a few kilobytes that claims pages x size pixels.
QString writeSharedStripG4Tiff(const QString &path, QSize size, int pages);
// The largest such page the page bounds take: 65535 x 4577, 300 Mpixel.
inline const QSize kHugeBilevelPage(65535, 4577);

QByteArray readFile(const QString &path);
void writeFile(const QString &path, const QByteArray &bytes);
// Every entry of a folder, hidden ones included, sorted.
QStringList folderEntries(const QString &dir);

// Every value of every quantisation table of a JPEG file.
QVector<int> jpegQuantValues(const QString &path);

// Runs a program; its standard output, or an empty text when it failed.
QString run(const QString &program, const QStringList &args, int *exitCode = nullptr,
            QString *errors = nullptr);
bool haveProgram(const QString &program);

// poppler-utils
QVector<QSizeF> pdfPageSizes(const QString &pdf);
struct PdfImage
{
    QSize size;
    QString colour; // gray, rgb, ...
    int xPpi = 0;
    int yPpi = 0;
    QString encoding;
    int bits = 0;
};
QVector<PdfImage> pdfImages(const QString &pdf);
// Extracted JPEG streams (pdfimages -j), in page order.
QVector<QByteArray> pdfJpegStreams(const QString &pdf, const QString &workDir);
QImage renderPdfPage(const QString &pdf, int page, int dpi, const QString &workDir);

bool near(QColor a, QColor b, int tolerance = 12);

} // namespace fixtures

#endif // CONVERTFIXTURES_H
