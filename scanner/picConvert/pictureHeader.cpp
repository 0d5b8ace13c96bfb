#include "pictureHeader.h"

#include <QIODevice>

#include <climits>

namespace picconv {

namespace {
quint32 bigEndian32(const QByteArray &b, int at)
{
    return (quint32(uchar(b[at])) << 24) | (quint32(uchar(b[at + 1])) << 16) | (quint32(uchar(b[at + 2])) << 8)
           | quint32(uchar(b[at + 3]));
}

quint32 littleEndian(const QByteArray &b, int at, int bytes)
{
    quint32 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | quint32(uchar(b[at + i]));
    return value;
}

bool has(const QByteArray &head, int at, const char *text, int length)
{
    return head.size() >= at + length && head.mid(at, length) == QByteArray(text, length);
}

// Sides are held as int; anything larger is not a size.
QSize sizeOf(qint64 width, qint64 height)
{
    if (width < 1 || height < 1 || width > INT_MAX || height > INT_MAX)
        return QSize();
    return QSize(int(width), int(height));
}

QSize pngSize(const QByteArray &head)
{
    // The signature, then the IHDR chunk: length 13, type, width, height.
    if (head.size() < 24 || !has(head, 12, "IHDR", 4))
        return QSize();
    return sizeOf(bigEndian32(head, 16), bigEndian32(head, 20));
}

QSize bmpSize(const QByteArray &head)
{
    if (head.size() < 26)
        return QSize();
    // The sides are 16 bits in the old core header, 32 bits in the info
    // headers of 40, 64 (OS/2), 108 and 124 bytes; a decoder reads other
    // header sizes its own way, so they are no size this can state.
    const quint32 infoSize = littleEndian(head, 14, 4);
    if (infoSize == 12)
        return sizeOf(littleEndian(head, 18, 2), littleEndian(head, 20, 2));
    if (infoSize != 40 && infoSize != 64 && infoSize != 108 && infoSize != 124)
        return QSize();
    const qint64 width = qint32(littleEndian(head, 18, 4));
    // A negative height stores the rows from the top.
    const qint64 height = qint32(littleEndian(head, 22, 4));
    return sizeOf(width, height < 0 ? -height : height);
}

// The next decimal number of a PNM header, over white space and comments (a
// comment runs to the end of its line, '\n').
bool pnmNumber(const QByteArray &head, int &at, qint64 &value)
{
    for (;;) {
        if (at >= head.size())
            return false;
        const char c = head[at];
        if (c == '#') {
            while (at < head.size() && head[at] != '\n')
                ++at;
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
            ++at;
        } else {
            break;
        }
    }
    value = 0;
    int digits = 0;
    while (at < head.size() && head[at] >= '0' && head[at] <= '9') {
        if (++digits > 10)
            return false;
        value = value * 10 + (head[at] - '0');
        ++at;
    }
    // A number that runs to the end of what was read may go on beyond it.
    return digits > 0 && at < head.size();
}

QSize pnmSize(const QByteArray &head)
{
    int at = 2;
    qint64 width = 0;
    qint64 height = 0;
    if (!pnmNumber(head, at, width) || !pnmNumber(head, at, height))
        return QSize();
    return sizeOf(width, height);
}

QSize webpSize(const QByteArray &head)
{
    if (head.size() < 30)
        return QSize();
    if (has(head, 12, "VP8 ", 4)) {
        // Frame tag, start code, then 14-bit sides (the top bits scale).
        if (!has(head, 23, "\x9d\x01\x2a", 3))
            return QSize();
        return sizeOf(littleEndian(head, 26, 2) & 0x3fff, littleEndian(head, 28, 2) & 0x3fff);
    }
    if (has(head, 12, "VP8L", 4)) {
        if (uchar(head[20]) != 0x2f)
            return QSize();
        const quint32 bits = littleEndian(head, 21, 4);
        return sizeOf((bits & 0x3fff) + 1, ((bits >> 14) & 0x3fff) + 1);
    }
    if (has(head, 12, "VP8X", 4))
        return sizeOf(littleEndian(head, 24, 3) + 1, littleEndian(head, 27, 3) + 1);
    return QSize();
}
} // namespace

QString kindName(PictureKind kind)
{
    switch (kind) {
    case PictureKind::Jpeg:
        return QStringLiteral("JPEG");
    case PictureKind::Png:
        return QStringLiteral("PNG");
    case PictureKind::Bmp:
        return QStringLiteral("BMP");
    case PictureKind::Tiff:
        return QStringLiteral("TIFF");
    case PictureKind::Pnm:
        return QStringLiteral("PNM");
    case PictureKind::Webp:
        return QStringLiteral("WebP");
    case PictureKind::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

PictureKind kindOfContent(const QByteArray &head)
{
    if (has(head, 0, "\xff\xd8\xff", 3))
        return PictureKind::Jpeg;
    if (has(head, 0, "\x89PNG\r\n\x1a\n", 8))
        return PictureKind::Png;
    if (has(head, 0, "II*\0", 4) || has(head, 0, "MM\0*", 4) || has(head, 0, "II+\0", 4)
        || has(head, 0, "MM\0+", 4))
        return PictureKind::Tiff;
    if (has(head, 0, "BM", 2))
        return PictureKind::Bmp;
    if (has(head, 0, "RIFF", 4) && has(head, 8, "WEBP", 4))
        return PictureKind::Webp;
    if (head.size() >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6'
        && QByteArray(" \t\n\r\v\f#").contains(head[2]))
        return PictureKind::Pnm;
    return PictureKind::Unknown;
}

QSize storedSize(PictureKind kind, const QByteArray &head)
{
    switch (kind) {
    case PictureKind::Png:
        return pngSize(head);
    case PictureKind::Bmp:
        return bmpSize(head);
    case PictureKind::Pnm:
        return pnmSize(head);
    case PictureKind::Webp:
        return webpSize(head);
    default:
        return QSize();
    }
}

QByteArray pictureHead(QIODevice &device)
{
    const qint64 was = device.pos();
    if (!device.seek(0))
        return QByteArray();
    const QByteArray head = device.read(kPictureHeadBytes);
    device.seek(was);
    return head;
}

} // namespace picconv
