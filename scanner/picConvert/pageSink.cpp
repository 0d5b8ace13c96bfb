#include "pageSink.h"

#include "rowReducer.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace picconv {

namespace {
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "Format_ARGB32 is taken as B, G, R, A in memory");

// A pixel with straight (not premultiplied) alpha.
struct Rgba
{
    uint r, g, b, a;
};

template <QImage::Format In>
inline Rgba load(const uchar *row, int x)
{
    if constexpr (In == QImage::Format_Mono) {
        const uint v = ((row[x >> 3] >> (7 - (x & 7))) & 1u) * 255u;
        return {v, v, v, 255};
    } else if constexpr (In == QImage::Format_Grayscale8) {
        return {row[x], row[x], row[x], 255};
    } else if constexpr (In == QImage::Format_RGB888) {
        const uchar *p = row + 3 * x;
        return {p[0], p[1], p[2], 255};
    } else if constexpr (In == QImage::Format_BGR888) {
        const uchar *p = row + 3 * x;
        return {p[2], p[1], p[0], 255};
    } else if constexpr (In == QImage::Format_RGBA8888) {
        const uchar *p = row + 4 * x;
        return {p[0], p[1], p[2], p[3]};
    } else {
        const uchar *p = row + 4 * x;
        const uint a = p[3];
        if (a == 0)
            return {0, 0, 0, 0};
        const auto straight = [a](uint c) { return std::min(255u, (c * 255u + a / 2) / a); };
        return {straight(p[0]), straight(p[1]), straight(p[2]), a};
    }
}

inline uint onPaper(uint c, uint a)
{
    return (c * a + 255u * (255u - a) + 127u) / 255u;
}

template <QImage::Format Out>
inline void store(uchar *row, int x, Rgba p, bool onWhite)
{
    if (onWhite && p.a != 255) {
        p = {onPaper(p.r, p.a), onPaper(p.g, p.a), onPaper(p.b, p.a), 255};
    }
    if constexpr (Out == QImage::Format_Mono) {
        if ((p.r * 11 + p.g * 16 + p.b * 5) / 32 >= 128)
            row[x >> 3] |= uchar(0x80 >> (x & 7));
    } else if constexpr (Out == QImage::Format_Grayscale8) {
        row[x] = uchar((p.r * 11 + p.g * 16 + p.b * 5) / 32);
    } else if constexpr (Out == QImage::Format_RGB888) {
        uchar *q = row + 3 * x;
        q[0] = uchar(p.r), q[1] = uchar(p.g), q[2] = uchar(p.b);
    } else if constexpr (Out == QImage::Format_BGR888) {
        uchar *q = row + 3 * x;
        q[0] = uchar(p.b), q[1] = uchar(p.g), q[2] = uchar(p.r);
    } else if constexpr (Out == QImage::Format_ARGB32) {
        uchar *q = row + 4 * x;
        q[0] = uchar(p.b), q[1] = uchar(p.g), q[2] = uchar(p.r), q[3] = uchar(p.a);
    } else if constexpr (Out == QImage::Format_RGBA8888) {
        uchar *q = row + 4 * x;
        q[0] = uchar(p.r), q[1] = uchar(p.g), q[2] = uchar(p.b), q[3] = uchar(p.a);
    } else {
        uchar *q = row + 4 * x;
        const auto times = [&p](uint c) { return uchar((c * p.a + 127u) / 255u); };
        q[0] = times(p.r), q[1] = times(p.g), q[2] = times(p.b), q[3] = uchar(p.a);
    }
}

template <QImage::Format In, QImage::Format Out>
void convertPixels(const uchar *from, uchar *to, int width, bool onWhite)
{
    if constexpr (Out == QImage::Format_Mono)
        std::memset(to, 0, size_t(pageRowBytes(width, Out)));
    for (int x = 0; x < width; ++x)
        store<Out>(to, x, load<In>(from, x), onWhite);
}

template <QImage::Format In>
bool convertFrom(const uchar *from, uchar *to, QImage::Format out, int width, bool onWhite)
{
    switch (out) {
    case QImage::Format_Mono:
        convertPixels<In, QImage::Format_Mono>(from, to, width, onWhite);
        return true;
    case QImage::Format_Grayscale8:
        convertPixels<In, QImage::Format_Grayscale8>(from, to, width, onWhite);
        return true;
    case QImage::Format_RGB888:
        convertPixels<In, QImage::Format_RGB888>(from, to, width, onWhite);
        return true;
    case QImage::Format_BGR888:
        convertPixels<In, QImage::Format_BGR888>(from, to, width, onWhite);
        return true;
    case QImage::Format_ARGB32:
        convertPixels<In, QImage::Format_ARGB32>(from, to, width, onWhite);
        return true;
    case QImage::Format_RGBA8888:
        convertPixels<In, QImage::Format_RGBA8888>(from, to, width, onWhite);
        return true;
    case QImage::Format_RGBA8888_Premultiplied:
        convertPixels<In, QImage::Format_RGBA8888_Premultiplied>(from, to, width, onWhite);
        return true;
    default:
        return false;
    }
}

bool isPageFormat(QImage::Format format)
{
    return isRowFormat(format) || format == QImage::Format_ARGB32;
}

bool hasAlpha(QImage::Format format)
{
    return format == QImage::Format_RGBA8888 || format == QImage::Format_RGBA8888_Premultiplied
           || format == QImage::Format_ARGB32;
}
} // namespace

qint64 pageRowBytes(int width, QImage::Format format)
{
    switch (format) {
    case QImage::Format_Mono:
        return (qint64(width) + 7) / 8;
    case QImage::Format_Grayscale8:
        return width;
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
        return qint64(width) * 3;
    default:
        return qint64(width) * 4;
    }
}

bool isRowFormat(QImage::Format format)
{
    return format == QImage::Format_Mono || format == QImage::Format_Grayscale8 || format == QImage::Format_RGB888
           || format == QImage::Format_BGR888 || format == QImage::Format_RGBA8888
           || format == QImage::Format_RGBA8888_Premultiplied;
}

void convertRow(const uchar *from, QImage::Format rowFormat, uchar *to, QImage::Format pageFormat, int width,
                bool onWhite)
{
    switch (rowFormat) {
    case QImage::Format_Mono:
        convertFrom<QImage::Format_Mono>(from, to, pageFormat, width, onWhite);
        break;
    case QImage::Format_Grayscale8:
        convertFrom<QImage::Format_Grayscale8>(from, to, pageFormat, width, onWhite);
        break;
    case QImage::Format_RGB888:
        convertFrom<QImage::Format_RGB888>(from, to, pageFormat, width, onWhite);
        break;
    case QImage::Format_BGR888:
        convertFrom<QImage::Format_BGR888>(from, to, pageFormat, width, onWhite);
        break;
    case QImage::Format_RGBA8888:
        convertFrom<QImage::Format_RGBA8888>(from, to, pageFormat, width, onWhite);
        break;
    case QImage::Format_RGBA8888_Premultiplied:
        convertFrom<QImage::Format_RGBA8888_Premultiplied>(from, to, pageFormat, width, onWhite);
        break;
    default:
        break;
    }
}

PageSink::PageSink(const QSize &size, QImage::Format rowFormat, QImage::Format pageFormat, int factor,
                   bool onWhite, QImage *into, int decodedScale)
    : size(size), decoded(RowReducer::decodedSize(size, decodedScale)), rowFormat(rowFormat), pageFormat(pageFormat),
      factor(std::max(factor, 1)), onWhite(onWhite && hasAlpha(rowFormat))
{
    if (size.isEmpty() || !isRowFormat(rowFormat) || !isPageFormat(pageFormat)
        || (pageFormat == QImage::Format_Mono && rowFormat != QImage::Format_Mono)
        || this->factor > RowReducer::kMaxFactor || decodedScale < 1 || (decodedScale > 1 && decodedScale > this->factor))
        return;
    line.resize(size_t(pageRowBytes(decoded.width(), rowFormat)));
    if (this->factor > 1) {
        // A reduced black-and-white page is grey: so is its page.
        const QImage::Format reduced = pageFormat == QImage::Format_Mono ? QImage::Format_Grayscale8 : pageFormat;
        if (into && (into->size() != RowReducer::reducedSize(size, this->factor) || into->format() != reduced))
            return;
        page = into;
        // The reducer fills the caller's page itself when no conversion is
        // left to do.
        const bool direct = RowReducer::reducedFormat(rowFormat) == reduced && !this->onWhite;
        reducer = std::make_unique<RowReducer>(size, rowFormat, this->factor, decodedScale, direct ? into : nullptr);
        noMemory = !reducer->isValid();
        valid = !noMemory;
        return;
    }
    if (into) {
        if (into->size() != size || into->format() != pageFormat)
            return;
        page = into;
    } else {
        own = QImage(size, pageFormat);
        if (own.isNull()) {
            noMemory = true;
            return;
        }
        page = &own;
    }
    if (pageFormat == QImage::Format_Mono)
        page->setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    valid = true;
}

PageSink::~PageSink() = default;

bool PageSink::isValid() const
{
    return valid;
}

bool PageSink::outOfMemory() const
{
    return noMemory;
}

qint64 PageSink::rowBytes() const
{
    return qint64(line.size());
}

QSize PageSink::rowsSize() const
{
    return decoded;
}

qint64 PageSink::pageBytes() const
{
    if (factor <= 1)
        return pageRowBytes(size.width(), pageFormat) * size.height();
    const QSize reduced = RowReducer::reducedSize(size, factor);
    const QImage::Format format = pageFormat == QImage::Format_Mono ? QImage::Format_Grayscale8 : pageFormat;
    return pageRowBytes(reduced.width(), format) * reduced.height();
}

uchar *PageSink::row(int y)
{
    const bool direct = !reducer && page && rowFormat == pageFormat && !onWhite;
    return direct ? page->scanLine(y) : line.data();
}

void PageSink::done(int y)
{
    if (!valid || y < 0 || y >= decoded.height())
        return;
    ++rowsDone;
    if (reducer)
        reducer->addRow(y, line.data());
    else if (rowFormat != pageFormat || onWhite)
        convertRow(line.data(), rowFormat, page->scanLine(y), pageFormat, size.width(), onWhite);
}

QImage PageSink::result()
{
    if (!valid || rowsDone < decoded.height())
        return QImage();
    if (!reducer)
        return *page;
    const QImage reduced = reducer->result();
    const QImage::Format wanted = pageFormat == QImage::Format_Mono ? QImage::Format_Grayscale8 : pageFormat;
    if (reduced.isNull() || (reduced.format() == wanted && !onWhite))
        return reduced;
    QImage own;
    if (!page) {
        own = QImage(reduced.size(), wanted);
        if (own.isNull()) {
            noMemory = true;
            return QImage();
        }
    }
    QImage &target = page ? *page : own;
    for (int y = 0; y < reduced.height(); ++y)
        convertRow(reduced.constScanLine(y), reduced.format(), target.scanLine(y), wanted, reduced.width(), onWhite);
    return target;
}

} // namespace picconv
