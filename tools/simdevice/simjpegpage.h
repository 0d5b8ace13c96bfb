#ifndef KIVSIM_SIMJPEGPAGE_H
#define KIVSIM_SIMJPEGPAGE_H

#include "simservedfile.h"

#include <QString>
#include <QVector>
#include <functional>

// The device's own JPEG handling (libjpeg), for the documents it makes of
// its pages and for the sample pages it draws. Everything read is bounded:
// a page file's size, its pixels and, while decoding, its scans and memory.
namespace kivsim {
namespace simjpeg {

constexpr qint64 kMaxPageBytes = 256ll << 20;
constexpr qint64 kMaxPagePixels = 300ll * 1000 * 1000;
constexpr int kMaxScans = 100;

struct Info
{
    int width = 0;
    int height = 0;
    int components = 0; // 1 grey, 3 colour
    int dpi = 0;        // from the JFIF header; 0 when it gives none
    QString error;      // not empty: the page cannot be used
};

// The page's stored size and colour, from its header; a page that is no
// JPEG, too large, or neither grey nor colour (CMYK) gets an error.
Info inspect(const SimServedFile &page);

// Every page looked at before a document is made of them: their headers,
// their bytes and pixels in all, and the first page's error.
struct Pages
{
    QVector<Info> infos;
    qint64 bytes = 0;
    qint64 pixels = 0;
    QString error; // not empty: no document can be made of them
};
Pages inspectAll(const QVector<SimServedFile> &pages);

// Decodes the page row by row into `row` (components bytes a pixel); the
// error, or an empty text. The page must still be what inspect() found;
// `row` returns false to stop with an error.
using RowSink = std::function<bool(const unsigned char *row, int y)>;
QString decodeRows(const SimServedFile &page, const Info &expected, const RowSink &row);

// A baseline JPEG of rows given top to bottom (3 bytes a pixel, RGB), with
// its density in the JFIF header.
QByteArray encodeRgb(const unsigned char *pixels, int width, int height, int dpi, int quality);

} // namespace simjpeg
} // namespace kivsim

#endif
