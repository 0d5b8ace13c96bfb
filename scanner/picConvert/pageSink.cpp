/*
 * Builds a page from a decoder's rows, one row at a time: the decoder asks row(y) for a buffer,
 * fills it and calls done(y), then result() gives the page. A row is written straight into the
 * page, handed to the RowReducer when factor is above 1, or passed to place. place converts the
 * row to the page's format, laying transparent pixels on white when asked. For a turned page it
 * gathers rows into a band that turn.placeRows writes out. Pixel conversion is templated on both
 * formats, so a switch picks the pixel loop once per row and not once per pixel.
 */
#include "pageSink.h"

#include "rowReducer.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace picconv {

namespace {
// store writes ARGB32 one byte at a time, in the order a little-endian 32-bit 0xAARRGGBB word
// takes in memory; the build is refused on any other byte order.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "Format_ARGB32 is taken as B, G, R, A in memory");

// A pixel with straight (not premultiplied) alpha.
struct Rgba
{
    // Each channel is 0 to 255.
    uint r, g, b, a;
};

// Formats not named here reach the last branch, which reads RGBA8888_Premultiplied. For Mono,
// pixel 0 is the top bit of byte 0, and a set bit reads as white.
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
        // Undoes premultiplication with rounding. For example, c 64 at a 128 gives (16320 + 64) /
        // 128 = 128. The min clamps a channel that exceeds its alpha.
        const uchar *p = row + 4 * x;
        const uint a = p[3];
        // A fully transparent pixel has no colour to recover, and dividing by a zero alpha would
        // fail.
        if (a == 0)
            return {0, 0, 0, 0};
        const auto straight = [a](uint c) { return std::min(255u, (c * 255u + a / 2) / a); };
        return {straight(p[0]), straight(p[1]), straight(p[2]), a};
    }
}

// Lays channel c at alpha a over white, rounded. For example, c 0 at a 128 gives (32385 + 127) /
// 255 = 127.
inline uint onPaper(uint c, uint a)
{
    return (c * a + 255u * (255u - a) + 127u) / 255u;
}

template <QImage::Format Out>
inline void store(uchar *row, int x, Rgba p, bool onWhite)
{
    // Only pixels that are not fully opaque change, and after flattening every pixel is opaque.
    if (onWhite && p.a != 255) {
        p = {onPaper(p.r, p.a), onPaper(p.g, p.a), onPaper(p.b, p.a), 255};
    }
    if constexpr (Out == QImage::Format_Mono) {
        // Luminance weights 11, 16 and 5 out of 32, taking 128 and above as white. Pure red gives
        // 255 * 11 / 32 = 87, which is black. Only set bits are written, so the row must already
        // be zeroed.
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

// Mono output only ORs in its white bits, so the whole packed row is cleared first.
template <QImage::Format In, QImage::Format Out>
void convertPixels(const uchar *from, uchar *to, int width, bool onWhite)
{
    if constexpr (Out == QImage::Format_Mono)
        std::memset(to, 0, size_t(pageRowBytes(width, Out)));
    for (int x = 0; x < width; ++x)
        store<Out>(to, x, load<In>(from, x), onWhite);
}

// Returns false and leaves `to` untouched for a page format it cannot write.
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

// ARGB32 is accepted as a page format but never as a row format.
bool isPageFormat(QImage::Format format)
{
    return isRowFormat(format) || format == QImage::Format_ARGB32;
}

// Flattening on white is only kept for rows that carry alpha.
bool hasAlpha(QImage::Format format)
{
    return format == QImage::Format_RGBA8888 || format == QImage::Format_RGBA8888_Premultiplied
           || format == QImage::Format_ARGB32;
}
} // namespace

// Bytes of one packed row with no padding; a Mono row of width 10 takes 2. Every copy into a
// QImage scan line uses this count, not the line's padded length.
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

// The formats a decoder may hand rows in.
bool isRowFormat(QImage::Format format)
{
    return format == QImage::Format_Mono || format == QImage::Format_Grayscale8 || format == QImage::Format_RGB888
           || format == QImage::Format_BGR888 || format == QImage::Format_RGBA8888
           || format == QImage::Format_RGBA8888_Premultiplied;
}

// The switch picks the input template and convertFrom picks the output one. A row format not
// listed leaves `to` unchanged.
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
                   bool onWhite, QImage *into, int decodedScale, int orientation)
    : size(size), decoded(RowReducer::decodedSize(size, decodedScale)), rowFormat(rowFormat), pageFormat(pageFormat),
      factor(std::max(factor, 1)), onWhite(onWhite && hasAlpha(rowFormat)), turn(orientation)
{
    // Any refusal here leaves valid false. A Mono page is made only from Mono rows. The rows may
    // come already reduced by decodedScale, which then must not exceed the factor the page is
    // reduced by in all.
    if (size.isEmpty() || !isRowFormat(rowFormat) || !isPageFormat(pageFormat)
        || (pageFormat == QImage::Format_Mono && rowFormat != QImage::Format_Mono)
        || this->factor > RowReducer::kMaxFactor || decodedScale < 1 || (decodedScale > 1 && decodedScale > this->factor))
        return;
    // line holds one decoded row in the row format, at the size the decoder gives.
    line.resize(size_t(pageRowBytes(decoded.width(), rowFormat)));
    // A reduced black-and-white page is grey: so is its page.
    kept = this->factor > 1 && pageFormat == QImage::Format_Mono ? QImage::Format_Grayscale8 : pageFormat;
    // Pixels are turned a byte at a time.
    if (!turn.isUpright() && kept == QImage::Format_Mono)
        return;
    // stored is the page before turning; the page itself is turn.upright(stored).
    stored = this->factor > 1 ? RowReducer::reducedSize(size, this->factor) : size;
    // A page handed in by the caller must already have exactly the turned size and the kept
    // format.
    if (into && (into->size() != turn.upright(stored) || into->format() != kept))
        return;
    if (this->factor > 1) {
        const QImage::Format reduced = RowReducer::reducedFormat(rowFormat);
        // The reducer fills the caller's page itself when nothing is left to
        // do to its rows; otherwise each reduced row is placed as it is done.
        if (reduced == kept && !this->onWhite && turn.isUpright()) {
            page = into;
            reducer = std::make_unique<RowReducer>(size, rowFormat, this->factor, decodedScale, into);
            noMemory = !reducer->isValid();
            valid = !noMemory;
            return;
        }
        // The reducer calls back with each finished row in its own output format, and place
        // converts and turns it.
        reducer = std::make_unique<RowReducer>(size, rowFormat, this->factor, decodedScale,
                                               [this, reduced](int y, const uchar *row) { place(y, row, reduced); });
        if (!reducer->isValid())
            return;
    }
    if (into) {
        page = into;
    } else {
        own = QImage(turn.upright(stored), kept);
        // A null QImage here means the allocation failed, which outOfMemory then reports.
        if (own.isNull()) {
            noMemory = true;
            return;
        }
        page = &own;
    }
    // Index 0 is black and 1 is white, matching the bit store sets for white.
    if (kept == QImage::Format_Mono)
        page->setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    if (!turn.isUpright()) {
        // Turns that swap sides gather up to kBandRows consecutive rows before placing them; other
        // turns place each row alone.
        bandCapacity = turn.swapsSides() ? kBandRows : 1;
        band.resize(size_t(bandCapacity) * size_t(pageRowBytes(stored.width(), kept)));
    }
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

bool PageSink::rowsGoStraightIn() const
{
    // Only then can the decoder write directly into the page's scan line, and done has nothing
    // left to do but count the row.
    return !reducer && page && rowFormat == kept && !onWhite && turn.isUpright();
}

qint64 PageSink::pageBytes() const
{
    // Computed from the constructor's arguments alone, even when the sink is not valid. A reduced
    // Mono page counts as grey.
    if (factor <= 1)
        return pageRowBytes(size.width(), pageFormat) * size.height();
    const QSize reduced = RowReducer::reducedSize(size, factor);
    const QImage::Format format = pageFormat == QImage::Format_Mono ? QImage::Format_Grayscale8 : pageFormat;
    return pageRowBytes(reduced.width(), format) * reduced.height();
}

uchar *PageSink::row(int y)
{
    // In every other case one buffer serves all rows, so each row must be handed to done before
    // the next is asked for.
    return rowsGoStraightIn() ? page->scanLine(y) : line.data();
}

void PageSink::done(int y)
{
    // rowsDone counts accepted calls, and result() takes decoded.height() of them as the whole
    // page.
    if (!valid || y < 0 || y >= decoded.height())
        return;
    ++rowsDone;
    if (reducer)
        reducer->addRow(y, line.data());
    else if (!rowsGoStraightIn())
        place(y, line.data(), rowFormat);
}

void PageSink::place(int y, const uchar *row, QImage::Format from)
{
    const int width = stored.width();
    // y is a row of the stored picture, after any reduction.
    const bool converts = from != kept || onWhite;
    if (turn.isUpright()) {
        if (converts)
            convertRow(row, from, page->scanLine(y), kept, width, onWhite);
        else
            std::memcpy(page->scanLine(y), row, size_t(pageRowBytes(width, kept)));
        return;
    }
    // Rows are gathered into a band of consecutive rows, placed together.
    if (bandRows > 0 && y != bandFirst + bandRows)
        placeBand();
    if (bandRows == 0)
        bandFirst = y;
    const size_t line = size_t(pageRowBytes(width, kept));
    uchar *slot = band.data() + size_t(bandRows) * line;
    if (converts)
        convertRow(row, from, slot, kept, width, onWhite);
    else
        std::memcpy(slot, row, line);
    // A full band is placed at once, which frees the buffer for the next rows.
    if (++bandRows == bandCapacity)
        placeBand();
}

void PageSink::placeBand()
{
    const qint64 line = pageRowBytes(stored.width(), kept);
    turn.placeRows(band.data(), std::ptrdiff_t(line), bandFirst, bandRows, stored, int(pageRowBytes(1, kept)), *page);
    bandRows = 0;
}

QImage PageSink::result()
{
    // Gives an empty image until every row has come and the reducer has finished. A band still
    // partly filled is placed first.
    if (!valid || rowsDone < decoded.height() || (reducer && !reducer->done()))
        return QImage();
    if (bandRows > 0)
        placeBand();
    // page is null only when the reducer fills a page of its own, with no caller page given.
    return page ? *page : reducer->result();
}

} // namespace picconv
